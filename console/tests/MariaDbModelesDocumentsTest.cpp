// The document model settings on the demo firm: the choices read from and
// written to the firm's and the client files' settings, the custom models
// edited on working copies and filed in the stand-in's document store (rows
// read with the mariadb client), their deletion, and the firm window's and
// the settings windows' buttons.
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/FormesEditionCabinetRapports.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/MoteurEditionRapports.h"
#include "console/fenetres/RubanDossier.h"
#include "console/gestion/ServicesModelesConsole.h"
#include "console/tests/CapturesFenetres.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "reports/editions/GroupeRadio.h"
#include "reports/modeles/FormOutilPersonnalisationDocumentsCabinet.h"
#include "reports/modeles/FormChoixModeleBull.h"
#include "reports/modeles/FormOutilPersonnalisationDocumentsDossier.h"
#include "reports/richtext/FormEditeurRTFEtendu.h"
#include "reports/richtext/RichTextEdit.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/forms/CreerFiches.h"
#include "ui/theme/DataModuleTheme.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The console's services, with folders of the test's own.
class ServicesModelesEssai : public TServicesModelesConsole
{
public:
    // The working copies of the edited models are created here, one file a model and owner.
    QString RepTemp() override { return Temp; }
    // The default models and the payslip templates are read from this folder.
    QString RepEtat() override { return Etats; }
    QString Temp;
    QString Etats;
};

// The fixture gives the settings windows a set of default models whose content tells them apart,
// and registers its services in place of the console's. Tests read the results back from the
// settings tables, the document store and the working copies.
class MariaDbModelesDocuments : public qeltest::DemoCabinetGedMariaDb
{
protected:
    void SetUp() override
    {
        DemoCabinetGedMariaDb::SetUp();
        // A fatal failure in the base only ends the base's SetUp(), so this one has to stop by
        // itself.
        if (HasFatalFailure())
            return;
        for (const char* d : {"etats", "temp"})
            ASSERT_TRUE(QDir(Travail.path()).mkpath(QString::fromLatin1(d)));
        Services.Etats = Travail.filePath(u"etats"_s);
        Services.Temp = Travail.filePath(u"temp"_s);
        // Each default model contains its own base name as text, so a test that reads a copy can
        // tell which default it came from.
        for (const TDescriptionModele& m : TPersonnalisationDocuments::Modeles())
            Ecrire(Services.Etats + u'/' + m.BaseNom + u".cmt"_s, Rtf(m.BaseNom.toLatin1()));
        Ecrire(Services.Etats + u"/bulletin_clarifie.veq"_s, "modele clarifie");
        Ecrire(Services.Etats + u"/bulletin_detaille.veq"_s, "modele detaille");
        // Does not start with "bulletin_" as the two templates above do; the windows must list
        // those two only.
        Ecrire(Services.Etats + u"/autre.veq"_s, "pas un bulletin");
        // Done last, once the folders are set and filled. The services are held by address, and
        // TearDown() withdraws them before this fixture goes.
        TServicesModelesDocuments::Enregistrer(&Services);
    }
    void TearDown() override
    {
        TServicesModelesDocuments::Enregistrer(nullptr);
        LibererCreateurFiches();
        DemoCabinetGedMariaDb::TearDown();
    }

    // Wraps a text in a small RTF document. The text goes in as it is, so it must not contain
    // braces, backslashes or accented letters.
    static QByteArray Rtf(const QByteArray& Texte)
    {
        return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs22 " + Texte
               + "\\par}";
    }
    // Replaces the whole file. An assertion needs a function returning void and leaves only this
    // helper, so the calling test goes on after a failure.
    static void Ecrire(const QString& Chemin, const QByteArray& Octets)
    {
        QFile f(Chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Octets);
    }
    // An unreadable file gives the same empty result as an empty one, so a comparison with an
    // expected content fails in both cases.
    static QByteArray Lire(const QString& Chemin)
    {
        QFile f(Chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The payroll database's name is in lower case whatever the case of the client file's code:
    // DOS001 gives a name ending in "paie_dos001".
    QString Paie(const QString& Code) const { return (Prefixe + u"paie_"_s + Code).toLower(); }
    // The firm's settings, or a client file's: "KEY=value" by key.
    QStringList Parametres(const QString& CodeDossier = QString())
    {
        // Without a code the firm's table is read, with one the client file's. The filter keeps
        // the document kinds, the payslip type and the payslip template, and leaves other settings
        // out of the comparisons.
        if (CodeDossier.isEmpty())
            return Sql(u"SELECT CONCAT(PC_CLE, '=', PC_VALEUR) FROM `%1`.PARAM_CABINET WHERE PC_CLE LIKE 'TYPE%' OR PC_CLE = 'MODELE_BULLETIN' ORDER BY PC_CLE"_s.arg(
                Superviseur()));
        return Sql(u"SELECT CONCAT(PD_CLE, '=', PD_VALEUR) FROM `%1`.PARAM_DOSSIER WHERE PD_CLE LIKE 'TYPE%' OR PD_CLE = 'MODELE_BULLETIN' ORDER BY PD_CLE"_s.arg(
            Paie(CodeDossier)));
    }
    // The store's models: level, file code, identifier.
    QStringList Modeles()
    {
        // The inner joins make a model count only if its document and its client file exist too,
        // so an orphan row does not show in the list.
        return Sql(u"SELECT CONCAT(m.NIVEAU, '|', d.code, '|', m.IDENTIFIANT) FROM `%1`.MODELE_PAIE m JOIN "
                   "`%1`.DOSSIER d ON d.adrid = m.ADRID JOIN `%1`.GED_DOCUMENT g ON g.DAA_ID = m.DAA_ID ORDER BY m.NIVEAU, d.code, m.IDENTIFIANT"_s.arg(BaseAnnuaire));
    }
    // The ten kinds' keys at "0" but for those of Types ("KEY=value"), and
    // the other rows, sorted as Parametres() gives them.
    static QStringList Attendus(const QStringList& Autres, const QStringList& Types = {})
    {
        QStringList lignes = Autres;
        // The keys are written out here instead of being taken from Modeles(), so a key that
        // changed in the program would show as a difference.
        for (const char* cle : {"TYPE_DE_DOCUMENT_COURRIER_REPRISE", "TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU",
                                "TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU_PREVO", "TYPE_DOCUMENT_CERTIFICAT_TVL_PREVO",
                                "TYPE_DOCUMENT_CERTIFICAT_TVL_SANS_PORTA", "TYPE_DOCUMENT_CONTRAT_CDD_TEMPS_PARTIEL",
                                "TYPE_DOCUMENT_CONTRAT_CDD_TEMPS_PLEIN", "TYPE_DOCUMENT_CONTRAT_CDI_TEMPS_PARTIEL",
                                "TYPE_DOCUMENT_CONTRAT_CDI_TEMPS_PLEIN", "TYPE_DOCUMENT_SOLDE"}) {
            const QString prefixe = QString::fromLatin1(cle) + u'=';
            // The prefix ends with '=' and is anchored at the start: the key ending in MUTU
            // therefore does not pick up the value meant for the one ending in MUTU_PREVO.
            const QStringList donne = Types.filter(QRegularExpression(u'^' + QRegularExpression::escape(prefixe)));
            lignes << (donne.isEmpty() ? prefixe + u'0' : donne.first());
        }
        // The comparison is exact, so the order must be that of the query. '=' sorts before '_',
        // which puts a short key before a longer one that begins with it, as ordering by key does.
        lignes.sort();
        return lignes;
    }

    // Runs Action on the settings window once it shows, then closes it.
    template <class TFenetre>
    static void PendantFenetre(std::function<void(TFenetre&)> Action)
    {
        // To be called before the window is opened. The timer fires only once events are
        // processed, which happens in the window's own modal loop while the call that opened it is
        // still waiting.
        QTimer::singleShot(0, [Action] {
            auto* f = qobject_cast<TFenetre*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            Action(*f);
            // Closing through the button is what stores the choices and lets the opening call
            // return, so even a test that only looks at the window writes settings.
            f->XPBitBtnFermer->click();
        });
    }
    // Collects the choice shown for each kind, in the order of Modeles(), so that one comparison
    // covers them together.
    static QList<int> IndexGroupes(const TFormOutilPersonnalisationDocuments& F)
    {
        QList<int> index;
        for (const TDescriptionModele& m : TPersonnalisationDocuments::Modeles())
            index << F.Controles(m.Type).Groupe->ItemIndex();
        return index;
    }
    // Counts the enabled delete buttons, the payslip's included; 0 means that the window found no
    // custom model to delete.
    static int SupprimerActifs(const TFormOutilPersonnalisationDocuments& F)
    {
        int n = F.XPBitBtnSupprModeleBull->isEnabled() ? 1 : 0;
        for (const TDescriptionModele& m : TPersonnalisationDocuments::Modeles())
            n += F.Controles(m.Type).Supprimer->isEnabled() ? 1 : 0;
        return n;
    }

    ServicesModelesEssai Services;
    // Lives as long as the fixture, so a message shown at any moment of the test is captured and
    // the answer set last stays in force.
    qeltest::MessagesCaptures Messages;
};

// Opens and closes each window on empty settings. What it shows must match the defaults, and
// closing must write them out even though nothing was changed.
TEST_F(MariaDbModelesDocuments, RienStockeLesChoixAffichesPuisEcritsALaFermeture)
{
    // The firm: "Modèle par défaut" everywhere, no payslip template,
    // "Clarifié"; closing stores 0, "0" and no template name.
    {
        TFormOutilPersonnalisationDocumentsCabinet f;
        PendantFenetre<TFormOutilPersonnalisationDocumentsCabinet>([](TFormOutilPersonnalisationDocumentsCabinet& F) {
            // The parentheses matter: this builds NombreTypesModele zeros, where braces would make
            // a list of two numbers.
            EXPECT_EQ(IndexGroupes(F), QList<int>(NombreTypesModele, 0));
            EXPECT_EQ(F.Controles(TTypeModele::SoldeToutCompte).Groupe->Items(),
                      QStringList({u"Modèle par défaut"_s, u"Modèle personnalisé"_s}));
            // With no template stored neither button is checked, which also leaves the list of
            // templates disabled although it already shows its first entry.
            EXPECT_FALSE(F.RadioButtonModeleDefautBull->isChecked());
            EXPECT_FALSE(F.RadioButtonModelePersoBull->isChecked());
            EXPECT_EQ(F.RadioGroupTypeBulletin->ItemIndex(), 0);
            EXPECT_EQ(F.ComboBoxModeleBull->currentText(), u"bulletin_clarifie"_s);
            // Three .veq files were written, but autre.veq is not offered.
            EXPECT_EQ(F.ComboBoxModeleBull->count(), 2);
            EXPECT_FALSE(F.ComboBoxModeleBull->isEnabled());
            EXPECT_EQ(SupprimerActifs(F), 0);
        });
        f.AfficherFeuilleCabinet();
    }
    // No MODELE_BULLETIN row is expected for the firm, while the client file below gets one with
    // an empty value.
    EXPECT_EQ(Parametres(), Attendus({u"TYPE_EDITION_BULLETIN=0"_s}));
    // A client file: the firm's choices everywhere; closing stores 0, and
    // empty texts.
    {
        TFormOutilPersonnalisationDocumentsDossier f;
        PendantFenetre<TFormOutilPersonnalisationDocumentsDossier>([](TFormOutilPersonnalisationDocumentsDossier& F) {
            EXPECT_EQ(IndexGroupes(F), QList<int>(NombreTypesModele, 0));
            EXPECT_EQ(F.Controles(TTypeModele::ContratCddTempsPartiel).Groupe->Items().first(), u"Modèle cabinet"_s);
            EXPECT_TRUE(F.RadioButtonModeleCabinetBull->isChecked());
            // A client file has a fourth choice, index 3, which takes the firm's value. It is
            // stored as an empty text and not as 3.
            EXPECT_EQ(F.RadioGroupTypeBulletin->ItemIndex(), 3);
            EXPECT_EQ(F.RadioGroupTypeBulletin->Bouton(3)->text(), u"Récupérer la valeur du cabinet"_s);
            EXPECT_EQ(SupprimerActifs(F), 0);
        });
        f.AfficherFeuilleDossier(u"DOS001"_s);
    }
    EXPECT_EQ(Parametres(u"DOS001"_s),
              Attendus({u"MODELE_BULLETIN="_s, u"TYPE_EDITION_BULLETIN="_s}));
    EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'\n').toStdString();
}

// Checks the way in and the way out for stored values: the window must show them, and closing
// without a change must write back the same, but for a payslip type of -1.
TEST_F(MariaDbModelesDocuments, ValeursStockeesAfficheesEtRendues)
{
    // A payslip type and template as stored, what the window shows for them, and what closing
    // writes.
    struct Cas
    {
        const char* Nom;
        QString TypeBulletin;
        QString Modele;
        // The payslip type's position in the window: -1 is shown as 3, the firm's value, whereas 1
        // and 2 are their own positions.
        int Index;
        int Bouton; // the payslip radio button checked, -1 none
        // Empty for the first case: the -1 that was read comes back as the empty text that stands
        // for the firm's value.
        QString TypeEcrit;
        // The template's name comes back unchanged in each case, even "disparu.veq", which is not
        // in the folder and checks no button.
        QString ModeleEcrit;
    } cas[] = {
        {"moins un", u"-1"_s, u"bulletin_detaille.veq"_s, 3, TChoixDocuments::bDefaut, QString(),
         u"bulletin_detaille.veq"_s},
        {"détaillé, personnalisé", u"1"_s, u"-1.veq"_s, 1, TChoixDocuments::bPersonnalise, u"1"_s, u"-1.veq"_s},
        {"modèle inconnu", u"2"_s, u"disparu.veq"_s, 2, TChoixDocuments::bAucun, u"2"_s, u"disparu.veq"_s},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // REPLACE because from the second case on the rows already exist, written when the
        // previous window closed.
        Sql(u"REPLACE INTO `%1`.PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('TYPE_EDITION_BULLETIN', '%2'), "
            "('MODELE_BULLETIN', '%3'), ('TYPE_DOCUMENT_SOLDE', '2')"_s.arg(Paie(u"DOS001"_s), c.TypeBulletin,
                                                                         c.Modele));
        TFormOutilPersonnalisationDocumentsDossier f;
        PendantFenetre<TFormOutilPersonnalisationDocumentsDossier>([&](TFormOutilPersonnalisationDocumentsDossier& F) {
            EXPECT_EQ(F.RadioGroupTypeBulletin->ItemIndex(), c.Index);
            EXPECT_EQ(F.RadioButtonModeleCabinetBull->isChecked(), c.Bouton == TChoixDocuments::bCabinet);
            EXPECT_EQ(F.RadioButtonModeleDefautBull->isChecked(), c.Bouton == TChoixDocuments::bDefaut);
            EXPECT_EQ(F.RadioButtonModelePersoBull->isChecked(), c.Bouton == TChoixDocuments::bPersonnalise);
            // The list serves a default template and the edit button a custom one, so at most one
            // of the two is enabled, and neither for the unknown template.
            EXPECT_EQ(F.ComboBoxModeleBull->isEnabled(), c.Bouton == TChoixDocuments::bDefaut);
            EXPECT_EQ(F.XPBitBtnModifierModeleBull->isEnabled(), c.Bouton == TChoixDocuments::bPersonnalise);
            // A client file's choices begin with "Modèle cabinet", so the custom model is 2 here
            // where it is 1 in the firm's window.
            EXPECT_EQ(F.Controles(TTypeModele::SoldeToutCompte).Groupe->ItemIndex(), 2);
            EXPECT_TRUE(F.Controles(TTypeModele::SoldeToutCompte).Modifier->isEnabled());
            // No model stored yet.
            EXPECT_FALSE(F.Controles(TTypeModele::SoldeToutCompte).Supprimer->isEnabled());
        });
        f.AfficherFeuilleDossier(u"DOS001"_s);
        EXPECT_EQ(Parametres(u"DOS001"_s),
                  Attendus({u"MODELE_BULLETIN="_s + c.ModeleEcrit, u"TYPE_EDITION_BULLETIN="_s + c.TypeEcrit},
                           {u"TYPE_DOCUMENT_SOLDE=2"_s}));
    }
}

// A firm with no client file linked to it: each lookup of a custom model
// (opening, a radio click, an edit) warns and finds nothing, every delete
// button stays disabled, and closing stores the radio choices all the same.
TEST_F(MariaDbModelesDocuments, SansDossierLieAvertitEtStockeLesChoix)
{
    // The component reads the firm's row when the collaborator connects.
    Sql(u"UPDATE `%1`.SOCIETE SET ADRID_DOSSIER = 0 WHERE code = 'CAB1'"_s.arg(BaseAnnuaire));
    // The change made to the firm's row would not be seen without this new connection; the current
    // firm is then set again.
    ASSERT_TRUE(Facade().Connecter(u"C1"_s, MdpCollab, AdresseServeur, BaseAnnuaire));
    Facade().SetCodeCabinetEnCours(u"CAB1"_s);
    // Two document kinds and the payslip are set to their custom model. Each looks its model up
    // when the window opens, which explains the three warnings expected.
    Sql(u"INSERT INTO `%1`.PARAM_CABINET (PC_CLE, PC_VALEUR) VALUES ('TYPE_DOCUMENT_SOLDE', '1'), "
        "('TYPE_DE_DOCUMENT_COURRIER_REPRISE', '1'), ('MODELE_BULLETIN', '-1.veq')"_s.arg(Superviseur()));
    const QString& avertissement = TPersonnalisationDocuments::MessageSansDossierLie;
    // Filled inside the window and checked after it has closed. The starting values, -1 and false,
    // would fail those checks if the window had not opened.
    QStringList vus;
    int actifs = -1;
    bool modifierActif = false;
    TFormOutilPersonnalisationDocumentsCabinet f;
    PendantFenetre<TFormOutilPersonnalisationDocumentsCabinet>([&](TFormOutilPersonnalisationDocumentsCabinet& F) {
        // One warning a kind on "Modèle personnalisé", the payslip's last.
        vus = Messages.Messages;
        actifs = SupprimerActifs(F);
        modifierActif = F.Controles(TTypeModele::SoldeToutCompte).Modifier->isEnabled();
        // The warnings of the opening are kept in vus; from here the list counts those of the
        // three actions below.
        Messages.Effacer();
        // An edit opens nothing (a window it would open is noted and
        // closed); a kind set to "Modèle personnalisé" looks its model up.
        QString ouverte;
        QTimer garde;
        // A window opened by mistake would hold the click in its modal loop. The timer still runs
        // inside that loop, notes the title and closes the window, so the test fails instead of
        // hanging.
        QObject::connect(&garde, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            // The settings window is itself modal and must not be closed by the guard.
            if (w && w != &F) {
                ouverte = w->windowTitle();
                w->close();
            }
        });
        garde.start(20);
        F.Controles(TTypeModele::SoldeToutCompte).Modifier->click();
        F.XPBitBtnModifierModeleBull->click();
        garde.stop();
        EXPECT_TRUE(ouverte.isEmpty()) << qPrintable(ouverte);
        // Button 1 is the firm's custom model. Choosing it looks the model up, which gives the
        // third warning after those of the two edit buttons.
        F.Controles(TTypeModele::CertificatMutu).Groupe->Bouton(1)->click();
        // Three copies of the same text: one warning for each action, and no other message.
        EXPECT_EQ(Messages.Messages, QStringList(3, avertissement));
        EXPECT_EQ(SupprimerActifs(F), 0);
    });
    f.AfficherFeuilleCabinet();
    EXPECT_EQ(vus, QStringList(3, avertissement));
    ASSERT_FALSE(Messages.Details.isEmpty());
    EXPECT_EQ(Messages.Details.first().Type, mtWarning);
    EXPECT_EQ(Messages.Details.first().Boutons.Bits(), TMsgDlgButtons(mbOK).Bits());
    EXPECT_EQ(actifs, 0);
    // The edit button depends on the choice alone, so it is enabled although no model can be
    // found; the delete button needs a stored model.
    EXPECT_TRUE(modifierActif);
    // The two kinds set beforehand keep their 1, and the one clicked in the window is stored as 1
    // too. Attendus() sorts, so the order given here is free.
    EXPECT_EQ(Parametres(), Attendus({u"MODELE_BULLETIN=-1.veq"_s, u"TYPE_EDITION_BULLETIN=0"_s},
                                      {u"TYPE_DOCUMENT_SOLDE=1"_s, u"TYPE_DE_DOCUMENT_COURRIER_REPRISE=1"_s,
                                       u"TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU=1"_s}));
    EXPECT_TRUE(Modeles().isEmpty());
    // The lookups and refused edits must not leave a working copy behind either.
    EXPECT_TRUE(QDir(Services.Temp).isEmpty());
}

// Takes one document through its life at both levels: edited without a change, changed, edited
// again, deletion refused then accepted, and edited once more from the default.
TEST_F(MariaDbModelesDocuments, UnModeleNEstStockeQueChangeEtRepartDuDefautApresSuppression)
{
    // Both passes share one database. The client file's model is deleted at the end of its pass,
    // and the prefix in niveau keeps the checks of each level apart.
    for (const bool cabinet : {false, true}) {
        SCOPED_TRACE(cabinet ? "cabinet" : "dossier");
        TPersonnalisationDocuments p(Services);
        if (cabinet)
            p.OuvrirCabinet();
        else
            p.OuvrirDossier(u"DOS001"_s);
        const QString niveau = cabinet ? u"CABINET|CAB1|"_s : u"DOSSIER|DOS001|"_s;
        QByteArray vu;
        // Stands for the editor: it receives the working copy's path, notes the content found and
        // returns whether the copy was changed.
        const auto sansChangement = [&](const QString& Chemin) {
            vu = Lire(Chemin);
            return false;
        };
        // Notes the content before overwriting it, then reports a change, which is what gets the
        // copy filed in the store.
        const auto avecChangement = [&](const QString& Chemin) {
            vu = Lire(Chemin);
            Ecrire(Chemin, Rtf("Solde de tout compte du cabinet"));
            return true;
        };
        // The default written by SetUp(), recognised by the base name it contains.
        const QByteArray defaut = Rtf("Modele_Solde_Tout_Compte");
        // Unchanged: nothing filed, the working copy left from the default.
        EXPECT_EQ(p.ModifierModeleDocument(TTypeModele::SoldeToutCompte, sansChangement), false);
        EXPECT_EQ(vu, defaut);
        EXPECT_EQ(Lire(p.CheminCopie(TTypeModele::SoldeToutCompte)), defaut);
        EXPECT_FALSE(Modeles().contains(niveau + u"SOLDE_TOUT_COMPTE"_s));
        // Changed: filed once.
        EXPECT_EQ(p.ModifierModeleDocument(TTypeModele::SoldeToutCompte, avecChangement), true);
        // One row for this owner: the filter takes its level and code, whatever the document.
        EXPECT_EQ(Modeles().filter(niveau).size(), 1);
        EXPECT_TRUE(Modeles().contains(niveau + u"SOLDE_TOUT_COMPTE"_s));
        // The next edit starts from the stored model (downloaded).
        EXPECT_EQ(p.ModifierModeleDocument(TTypeModele::SoldeToutCompte, sansChangement), true);
        // The edit returned true although nothing was changed this time. The result tells whether
        // a custom model is stored, not whether this edit modified it; the first edit gave false
        // for lack of one.
        EXPECT_EQ(vu, Rtf("Solde de tout compte du cabinet"));
        // Deletion: asked, then gone; the next edit starts from the
        // default again.
        Messages.Repondre(mrNo);
        // The deletion answers the same question: still stored after a No, so true, and false once
        // the Yes has removed it.
        EXPECT_TRUE(p.SupprimerModeleDocument(u"SOLDE_TOUT_COMPTE"_s));
        Messages.Repondre(mrYes);
        EXPECT_FALSE(p.SupprimerModeleDocument(u"SOLDE_TOUT_COMPTE"_s));
        // The wording depends on the level, firm or client file, so the two passes expect
        // different texts.
        EXPECT_EQ(Messages.Messages.last(), cabinet ? TPersonnalisationDocuments::MessageSuppressionCabinet
                                                     : TPersonnalisationDocuments::MessageSuppressionDossier);
        EXPECT_FALSE(Modeles().contains(niveau + u"SOLDE_TOUT_COMPTE"_s));
        EXPECT_EQ(p.ModifierModeleDocument(TTypeModele::SoldeToutCompte, sansChangement), false);
        // The working copy held the changed text until the deletion. Finding the default again
        // shows that the old copy is not reused.
        EXPECT_EQ(vu, defaut);
        p.Fermer();
    }
}

// Three owners open the same document at once. Their working copies must have distinct names, or
// the second edit would overwrite the first one's file.
TEST_F(MariaDbModelesDocuments, DeuxDossiersOntChacunLeurCopieDeTravail)
{
    TPersonnalisationDocuments un(Services), deux(Services), cabinet(Services);
    un.OuvrirDossier(u"DOS001"_s);
    deux.OuvrirDossier(u"DOS002"_s);
    cabinet.OuvrirCabinet();
    const QString temp = Services.Temp + u'/';
    // The owner is added after the base name: the firm's code, then the client file's if there is
    // one. The payslip's copy carries them in front instead, as in CAB1_DOS001_-1.veq.
    EXPECT_EQ(un.CheminCopie(TTypeModele::CertificatPrevo), temp + u"Modele_Certificat_Tvl_Prevoyance_CAB1_DOS001.cmt"_s);
    EXPECT_EQ(deux.CheminCopie(TTypeModele::CertificatPrevo), temp + u"Modele_Certificat_Tvl_Prevoyance_CAB1_DOS002.cmt"_s);
    EXPECT_EQ(cabinet.CheminCopie(TTypeModele::CertificatPrevo), temp + u"Modele_Certificat_Tvl_Prevoyance_CAB1.cmt"_s);
    EXPECT_EQ(un.CheminCopieBulletin(), temp + u"CAB1_DOS001_-1.veq"_s);
    EXPECT_EQ(cabinet.CheminCopieBulletin(), temp + u"CAB1_-1.veq"_s);
    // Builds an editor that writes the given text and reports a change. The text is captured by
    // value because the returned function outlives the call.
    const auto ecrire = [](const QByteArray& Texte) {
        return [Texte](const QString& Chemin) {
            Ecrire(Chemin, Rtf(Texte));
            return true;
        };
    };
    EXPECT_EQ(un.ModifierModeleDocument(TTypeModele::CertificatPrevo, ecrire("un")), true);
    EXPECT_EQ(deux.ModifierModeleDocument(TTypeModele::CertificatPrevo, ecrire("deux")), true);
    EXPECT_EQ(Modeles(), QStringList({u"DOSSIER|DOS001|CERTIFICAT_TVL_PREV"_s, u"DOSSIER|DOS002|CERTIFICAT_TVL_PREV"_s}));
    // Read after both edits, so the second has not altered the first client file's copy.
    EXPECT_EQ(Lire(un.CheminCopie(TTypeModele::CertificatPrevo)), Rtf("un"));
    EXPECT_EQ(Lire(deux.CheminCopie(TTypeModele::CertificatPrevo)), Rtf("deux"));
}

// Follows where a custom payslip template starts from: the file picked in the chooser, or the
// firm's template if the user agrees. The counter tells which way was taken.
TEST_F(MariaDbModelesDocuments, UnBulletinPersonnaliseParLeChoixPuisLeConcepteur)
{
    TPersonnalisationDocuments p(Services);
    p.OuvrirDossier(u"DOS001"_s);
    // Number of times the chooser was called, whether it gave a file or was cancelled.
    int choix = 0;
    // The return type is spelled out so that both choosers have the same one; the cancelling
    // lambda would otherwise return the bare type of nullopt.
    const auto choisir = [&]() -> std::optional<QString> {
        ++choix;
        return Services.Etats + u"/bulletin_detaille.veq"_s;
    };
    const auto annuler = [&]() -> std::optional<QString> {
        ++choix;
        return std::nullopt;
    };
    QByteArray vu;
    // Notes the template it is given and appends a word to the copy. As vu is read before that, it
    // shows the untouched starting content.
    const auto concepteur = [&](const QString& Chemin) {
        vu = Lire(Chemin);
        Ecrire(Chemin, vu + " modifie");
        return true;
    };
    // Cancelled in the chooser: nothing opened, nothing stored.
    EXPECT_FALSE(p.ModifierModeleBulletin(annuler, concepteur).has_value());
    // The designer was not reached: it is the only one to fill vu.
    EXPECT_TRUE(vu.isEmpty());
    // The firm has no template: the chooser, without a question.
    EXPECT_EQ(p.ModifierModeleBulletin(choisir, concepteur), true);
    EXPECT_EQ(vu, "modele detaille");
    // One cancelled call and one that gave a file.
    EXPECT_EQ(choix, 2);
    EXPECT_TRUE(Messages.Messages.isEmpty());
    EXPECT_EQ(Modeles(), QStringList({u"DOSSIER|DOS001|-1.veq"_s}));

    // The firm's template taken up on Yes, for a file without a custom one.
    Sql(u"INSERT INTO `%1`.PARAM_CABINET (PC_CLE, PC_VALEUR) VALUES ('MODELE_BULLETIN', 'bulletin_clarifie.veq')"_s.arg(
        Superviseur()));
    // The same object passes to another client file, one with no custom template yet, which is the
    // condition for the question.
    p.OuvrirDossier(u"DOS002"_s);
    Messages.Repondre(mrYes);
    // The cancelling chooser is passed on purpose: had it been called, the edit would have given
    // no value and the counter would have moved.
    EXPECT_EQ(p.ModifierModeleBulletin(annuler, concepteur), true);
    EXPECT_EQ(Messages.Messages, QStringList({TPersonnalisationDocuments::MessageRepriseCabinet}));
    EXPECT_EQ(vu, "modele clarifie");
    // Still 2: the firm's template, bulletin_clarifie.veq, was taken without the chooser.
    EXPECT_EQ(choix, 2);
    EXPECT_EQ(Modeles(), QStringList({u"DOSSIER|DOS001|-1.veq"_s, u"DOSSIER|DOS002|-1.veq"_s}));

    // The firm itself: always the chooser.
    p.OuvrirCabinet();
    // The firm's setting still names bulletin_clarifie.veq, but the content seen is that of the
    // file picked in the chooser.
    EXPECT_EQ(p.ModifierModeleBulletin(choisir, concepteur), true);
    EXPECT_EQ(vu, "modele detaille");
    EXPECT_EQ(choix, 3);
    // The same identifier as for the client files; the level and code tell the three stored
    // templates apart.
    EXPECT_TRUE(Modeles().contains(u"CABINET|CAB1|-1.veq"_s));
}

// Goes through the real windows, from the firm window's action to the text editor and back, and
// checks that the typed text ends up in the store. Two modal windows are open one above the other.
TEST_F(MariaDbModelesDocuments, LaFenetreCabinetOuvreLeParametrageEtLEditeur)
{
    TFormesEditionCabinetRapports formes;
    TFormesEditionCabinet::Enregistrer(&formes);
    // Runs on leaving the test, even through a failed assertion. It is declared after formes and
    // before the window: the window goes first, then the registration, then the object registered.
    const auto retour = qScopeGuard([] {
        TFormesEditionCabinet::Enregistrer(nullptr);
        qeltest::AttendreFinVerification();
    });
    // 1 is the custom model for the firm, and the edit button clicked below works only with that
    // choice.
    Sql(u"INSERT INTO `%1`.PARAM_CABINET (PC_CLE, PC_VALEUR) VALUES ('TYPE_DOCUMENT_SOLDE', '1')"_s.arg(
        Superviseur()));
    TFormZovivivazudCabinet f;
    // Found by its object name, which ties the test to the name given in the window.
    QAction* documents = f.findChild<QAction*>(u"PersonnalisationDesDocuments"_s);
    ASSERT_NE(documents, nullptr);
    EXPECT_TRUE(documents->isEnabled());
    bool supprimerActif = false;
    QString titre;
    PendantFenetre<TFormOutilPersonnalisationDocumentsCabinet>([&](TFormOutilPersonnalisationDocumentsCabinet& F) {
        titre = F.windowTitle();
        // The editor on the working copy: a word typed, saved on closing.
        QTimer::singleShot(0, [] {
            // Scheduled before the click, as the click does not return while the editor is open.
            // By then the editor is the active modal window, above the settings one.
            auto* editeur = qobject_cast<TFormEditeurRTFEtendu*>(QApplication::activeModalWidget());
            ASSERT_NE(editeur, nullptr);
            editeur->RichText()->insertPlainText(u"Reçu pour solde "_s);
            editeur->close();
        });
        // Answers the question that closing the modified editor asks about saving.
        Messages.Repondre(mrYes);
        F.Controles(TTypeModele::SoldeToutCompte).Modifier->click();
        // Read after the click has returned, so after the editor closed and the model was filed:
        // the delete button must follow without reopening the window.
        supprimerActif = F.Controles(TTypeModele::SoldeToutCompte).Supprimer->isEnabled();
    });
    // Blocks until the settings window is closed; the function scheduled above does its work
    // during this call.
    documents->trigger();
    EXPECT_EQ(titre, u"Paramétrage des documents"_s);
    EXPECT_TRUE(supprimerActif);
    EXPECT_EQ(Modeles(), QStringList({u"CABINET|CAB1|SOLDE_TOUT_COMPTE"_s}));
    // RTF writes the "ç" as \'e7, its code in the Windows-1252 set. The working copy is still in
    // the folder after the edit.
    EXPECT_TRUE(Lire(Services.Temp + u"/Modele_Solde_Tout_Compte_CAB1.cmt"_s).contains("Re\\'e7u pour solde"));
    f.close();
}

// The client-file view's "&Paramètrage documents..." with the engine the
// console registers: the client file's window, on that file's choices.
TEST_F(MariaDbModelesDocuments, LaVueDossierOuvreSonParametrage)
{
    // Registered by address, like the view factory's function next to it. The guard below
    // withdraws both before this object is destroyed.
    TMoteurEditionRapports moteur;
    IMoteurEdition::Enregistrer(&moteur);
    TFabriqueVueDossier::Enregistrer(&TFrameZovivivazudDossier::Creer);
    TFrameZovivivazudDossier::EnregistrerRapportProduction([](const QString&, const QString&) {});
    // Withdraws the registrations in the reverse order, after the window declared further down has
    // been destroyed.
    const auto retour = qScopeGuard([] {
        qeltest::AttendreFinVerification();
        TFrameZovivivazudDossier::EnregistrerRapportProduction({});
        TFabriqueVueDossier::Enregistrer({});
        IMoteurEdition::Enregistrer(nullptr);
    });
    Sql(u"INSERT INTO `%1`.PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('TYPE_DOCUMENT_SOLDE', '1')"_s.arg(
        Paie(u"DOS001"_s)));
    TFormZovivivazudCabinet f(u"DOS001"_s);
    // The view is taken at index 1, so the count is settled before: giving the code to the
    // constructor opened that client file's view beside the first one.
    ASSERT_EQ(f.NbVues(), 2);
    auto* vue = qobject_cast<TFrameZovivivazudDossier*>(f.Vue(1));
    ASSERT_NE(vue, nullptr);
    QMenu* menu = vue->RubanDossier()->MenuParam();
    QAction* documents = nullptr;
    // The action is found by its exact caption, accelerator and spelling included.
    for (QAction* a : menu->actions())
        if (a->text() == u"&Paramètrage documents..."_s)
            documents = a;
    ASSERT_NE(documents, nullptr);
    // The menu is not really shown here, so its signal is sent by hand: whatever is updated on
    // opening is then in place before the action's state is read.
    emit menu->aboutToShow();
    EXPECT_TRUE(documents->isEnabled());
    QString titre;
    // -1 would remain if the window had not opened; the stored 1 must come back as the position.
    int solde = -1;
    PendantFenetre<TFormOutilPersonnalisationDocumentsDossier>([&](TFormOutilPersonnalisationDocumentsDossier& F) {
        titre = F.windowTitle();
        solde = F.Controles(TTypeModele::SoldeToutCompte).Groupe->ItemIndex();
    });
    documents->trigger();
    EXPECT_EQ(titre, u"Paramètrage des documents"_s);
    EXPECT_EQ(solde, 1);
    // Closing wrote the untouched choices back: the 1 is kept, the other kinds get 0 and the
    // payslip's two settings an empty text.
    EXPECT_EQ(Parametres(u"DOS001"_s),
              Attendus({u"MODELE_BULLETIN="_s, u"TYPE_EDITION_BULLETIN="_s}, {u"TYPE_DOCUMENT_SOLDE=1"_s}));
    f.close();
}

// Both settings windows on the demo firm, each on its payslip tab and on
// its certificates tab, and the template chooser, light and dark, for
// scripts/screenshots.
using MariaDbCapturesModelesDocuments = MariaDbModelesDocuments;

// Opens the real windows on chosen settings in both themes and captures the tabs one after the
// other.
TEST_F(MariaDbCapturesModelesDocuments, ParametragesClairEtSombre)
{
    QTemporaryDir images;
    // The firm and the client file both use a custom certificate, 1 at the firm and 2 in the file.
    // Their payslip templates differ, a default one and a custom one, so the captures show both
    // states.
    Sql(u"INSERT INTO `%1`.PARAM_CABINET (PC_CLE, PC_VALEUR) VALUES ('TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU_PREVO', '1'), "
        "('MODELE_BULLETIN', 'bulletin_detaille.veq'), ('TYPE_EDITION_BULLETIN', '2')"_s.arg(Superviseur()));
    Sql(u"INSERT INTO `%1`.PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU_PREVO', '2'), "
        "('MODELE_BULLETIN', '-1.veq')"_s.arg(Paie(u"DOS001"_s)));
    for (const bool sombre : {false, true}) {
        const QString theme = sombre ? u"-sombre"_s : u"-clair"_s;
        // Applied before the windows are created, so that each is built under the theme it is
        // captured in.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString dossier = images.path();
        {
            TFormOutilPersonnalisationDocumentsCabinet f;
            PendantFenetre<TFormOutilPersonnalisationDocumentsCabinet>([&](TFormOutilPersonnalisationDocumentsCabinet& F) {
                // The tabs are chosen by position: 1 for the certificates and 4 for the payslip,
                // in both windows.
                F.PageControl->setCurrentIndex(1);
                qeltest::CapturerFenetre(F, u"modeles-cabinet-certificats"_s + theme, dossier);
                F.PageControl->setCurrentIndex(4);
                qeltest::CapturerFenetre(F, u"modeles-cabinet-bulletin"_s + theme, dossier);
            });
            f.AfficherFeuilleCabinet();
        }
        {
            TFormOutilPersonnalisationDocumentsDossier f;
            PendantFenetre<TFormOutilPersonnalisationDocumentsDossier>([&](TFormOutilPersonnalisationDocumentsDossier& F) {
                F.PageControl->setCurrentIndex(1);
                qeltest::CapturerFenetre(F, u"modeles-dossier-certificats"_s + theme, dossier);
                F.PageControl->setCurrentIndex(4);
                qeltest::CapturerFenetre(F, u"modeles-dossier-bulletin"_s + theme, dossier);
            });
            f.AfficherFeuilleDossier(u"DOS001"_s);
        }
        TFormChoixModeleBull choix;
        // Shown without a modal loop, so it can be captured directly, with no timer to reach it.
        choix.show();
        qeltest::CapturerFenetre(choix, u"modeles-choix-bulletin"_s + theme, dossier);
    }
    // The theme belongs to one shared instance: without this the tests run afterwards in the same
    // process would start in dark.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
