// The synthesis editions dialog and the short-time-work window on the
// stand-in's report service (the private MariaDB server): the reports are
// real PDF files read back with pdfinfo and pdftotext, against the test's
// own SQL; the declaration window and the facade open them.
#include "dsn/bridge/tests/FacadeDsnEssai.h"
#include "dsn/model/service/PrevisualisationDsn.h"
#include "dsn/screens/activite/FormSaisieActivitePartielle.h"
#include "dsn/screens/editions/FormEditionSyntheseDsn.h"
#include "dsn/screens/fenetre/FenetresDsnEcrans.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "foundation/log/QELLog.h"
#include "reports/tests/OutilsPDF.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace {

// Joins the pages with a form feed so that one contains() searches the whole document, while a
// match still cannot run across a page break.
QString TextePdf(const QString& Chemin)
{
    return qeltest::PagesTexte(Chemin).join(u'\f');
}

// A report counts as valid when pdfinfo finds at least one page in it.
bool PdfValide(const QString& Chemin)
{
    return qeltest::NbPagesPdfinfo(Chemin) > 0;
}

// Adds a recording preview to the declaration window fixture, so that a test can check which
// report reached the preview and not only that a PDF was written.
class MariaDbEditionsActivitePartielle : public qeltest::FenetreDsnEssai
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be
        // tested here before going on.
        qeltest::FenetreDsnEssai::SetUp();
        if (HasFatalFailure())
            return;
        // The factory hands ownership of each preview to its caller and keeps a plain pointer to
        // the latest one. The pointer stays null until some code asks for a preview, which is why
        // the tests assert it before reading the executions.
        EnregistrerPrevisualisationDsn([this] {
            auto p = std::make_unique<TPrevisualisationDsnEnregistreuse>();
            Previsualisation = p.get();
            return p;
        });
    }
    void TearDown() override
    {
        // The registered lambda holds this fixture's address, so it is replaced by an empty
        // function before the fixture goes away.
        EnregistrerPrevisualisationDsn({});
        qeltest::FenetreDsnEssai::TearDown();
    }

    // Not owned: it is valid only while the code that asked for the preview keeps it alive.
    TPrevisualisationDsnEnregistreuse* Previsualisation = nullptr;
};

// The cumulated URSSAF report of the declaration's month prints, for each
// aggregated contribution code, the sum SQL makes of the same rows.
TEST_F(MariaDbEditionsActivitePartielle, BordereauUrssafCumuleEgalALaSommeSql)
{
    // Gives every body of the declaration the type that the query below filters on, so all their
    // aggregated contributions enter the expected sums.
    Sql(QStringLiteral("UPDATE DECLARATION_CAISSE SET DC_TYPE_CAISSE = '14' WHERE DSN_ID = %1").arg(DsnId));
    const QString mois = Valeur(QStringLiteral("SELECT DSN_DATE_MOIS FROM DSN WHERE DSN_ID = %1").arg(DsnId));
    // An entered amount takes the place of the calculated one. The sums cover every declaration of
    // the same establishment, month and DSN_CHAMP, not just this one, with one row per code and
    // qualifier.
    const QStringList sommes =
        Sql(QStringLiteral("SELECT FORMAT(SUM(COALESCE(ca.COAG_R_COT_MONTANT_SAISI, ca.COAG_R_COT_MONTANT_CALC)), 2, "
                           "'en_US') FROM COTISATION_AGREGEE ca JOIN BORDEREAU_COTISATION bc ON bc.BC_ID = ca.BC_ID "
                           "JOIN DECLARATION_CONTRAT_CAISSE dcc ON dcc.DCC_ID = bc.DCC_ID JOIN DECLARATION_CAISSE dc "
                           "ON dc.DC_ID = dcc.DC_ID JOIN DSN d ON d.DSN_ID = dc.DSN_ID WHERE d.ETA_ID = (SELECT "
                           "ETA_ID FROM DSN WHERE DSN_ID = %1) AND d.DSN_DATE_MOIS = '%2' AND dc.DC_TYPE_CAISSE = "
                           "'14' AND d.DSN_CHAMP = (SELECT DSN_CHAMP FROM DSN WHERE DSN_ID = %1) GROUP BY "
                           "ca.COAG_CODE, ca.COAG_ASS_QUAL")
                .arg(DsnId)
                .arg(mois));
    // With no sums the loop over them would check nothing and pass.
    ASSERT_FALSE(sommes.isEmpty()) << "aucune cotisation agrégée URSSAF ce mois";
    TCacheQelPaie& cache = Connecter();
    std::unique_ptr<TDsnDossier> dsn = Service->RecupDsnDossier(DsnId);
    TFormEditionSyntheseDsn dialogue;
    dialogue.Preparer(cache, dsn.get(), QString(), false);
    dialogue.Case(QStringLiteral("CheckBoxTotalisationURSSAFCumul"))->click();
    dialogue.BoutonImprimer()->click();
    EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'|').toStdString();
    ASSERT_EQ(dialogue.ListeEditionsPeriode().size(), 1);
    const TParamEdition& e = dialogue.ListeEditionsPeriode()[0];
    EXPECT_TRUE(e.Nom.startsWith(QStringLiteral("Bordereau URSSAF cumulé du 01/"))) << e.Nom.toStdString();
    EXPECT_TRUE(PdfValide(e.Fichier)) << e.Fichier.toStdString();
    const QString texte = TextePdf(e.Fichier);
    // FORMAT writes thousands separators and the report is searched without them: "1,234.50"
    // becomes "1234.50". The loop variable is a copy because remove() changes the string in place.
    for (QString s : sommes)
        EXPECT_TRUE(texte.contains(s.remove(u','))) << s.toStdString() << "\n" << texte.toStdString();
    ASSERT_NE(Previsualisation, nullptr);
    ASSERT_EQ(Previsualisation->Executions().size(), 1);
    // value(0) gives a default element when the list is empty, so a missing report fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(Previsualisation->Executions()[0].Etats.value(0).Etat, e.Fichier);
}

// The written file's report, made by the stand-in from the file, lists its
// elements and reaches the preview under the file's name.
TEST_F(MariaDbEditionsActivitePartielle, RapportDuFichierDActivitePartielle)
{
    TCacheQelPaie& cache = Connecter();
    QTemporaryDir dossier;
    // The base name, space included, is what the preview must show as its label once the folder
    // and the extension are dropped.
    const QString fichier = dossier.filePath(QStringLiteral("activite mars.xml"));
    TFormSaisieActivitePartielle fenetre;
    fenetre.Preparer(cache,
                     {{QStringLiteral("1840375123456"), QStringLiteral("Martin"), QStringLiteral("Anne"),
                       QStringLiteral("02"), 12.5, -1, 151.67, -1, QStringLiteral("HORSAM")}},
                     fichier);
    // Shown with show() and not run as a modal loop, so the click on OK does all its work before
    // the next line and needs no timer.
    fenetre.show();
    fenetre.BoutonOk()->click();
    EXPECT_FALSE(fenetre.isVisible());
    ASSERT_NE(Previsualisation, nullptr);
    ASSERT_EQ(Previsualisation->Executions().size(), 1);
    // value(0) returns a temporary; binding it to a const reference keeps it alive to the end of
    // the test.
    const auto& etat = Previsualisation->Executions()[0].Etats.value(0);
    EXPECT_EQ(etat.Libelle, QStringLiteral("activite mars"));
    EXPECT_TRUE(PdfValide(etat.Etat));
    const QString texte = TextePdf(etat.Etat);
    EXPECT_TRUE(texte.contains(QStringLiteral("FICHIER/LISTESALARIE/SALARIE/SALNOM"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("151.67")));
    // An absence proves something only on a text that could be read, which the two checks above
    // have just established.
    EXPECT_FALSE(texte.contains(QStringLiteral("QUOTITE")));
}

// The declaration window's synthesis button opens the program's one
// dialog, prepared for its declaration.
TEST_F(MariaDbEditionsActivitePartielle, LeBoutonDeSyntheseOuvreLeDialogue)
{
    TFormEditionSyntheseDsn::EnregistrerDansFenetreDsn();
    // The guard undoes the registration on every way out, including an early return from a failed
    // ASSERT.
    const auto retirer = qScopeGuard([] { TFormEditionSyntheseDsn::RetirerDeFenetreDsn(); });
    TFormDetailDsn& fenetre = Ouvrir();
    const QString mois = FormatDateTime(QStringLiteral("mmmm yyyy"), Dsn->DateMois());
    QString vu;
    // Queued before the trigger because the modal dialog blocks the trigger until it closes. The
    // lambda runs inside the dialog's own event loop, reads the end month and rejects the dialog
    // to let the test continue.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TFormEditionSyntheseDsn*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        vu = d->ComboBoxFin()->currentText();
        d->reject();
    });
    fenetre.Action(QStringLiteral("XPBitBtnImpSynthese"))->trigger();
    // If the dialog never opened, vu is still empty and this fails too.
    EXPECT_EQ(vu, mois);
    EXPECT_FALSE(Messages.Messages.contains(TFormDetailDsn::MessageSyntheseIndisponible));
}

// The facade shows the short-time-work window with the file's lines; the
// traced default no longer runs.
TEST(MariaDbActivitePartielleFacade, LaFacadeOuvreLaFenetre)
{
    TFacadeDsnEssai e;
    ASSERT_TRUE(e.Preparer()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
    // Traces go to the ring of recent lines while no log file is on.
    const bool actif = QELLog::EstActive();
    QELLog::Desactiver();
    // Restores the log state and the registered windows even when an ASSERT returns early. It is
    // declared after e, so it runs while e.Fenetres still exists.
    const auto remettre = qScopeGuard([&] {
        QELLog::DefinirSiActive(actif);
        IFenetresDsn::Enregistrer(&e.Fenetres);
    });
    // Rejecting the window asks for confirmation; the captured answer Yes lets it close.
    qeltest::MessagesCaptures messages(mrYes);
    const TListeLigneActivitePartielle lignes{
        {QStringLiteral("1840375123456"), QStringLiteral("Martin"), QStringLiteral("Anne"), QStringLiteral("02"), 12.5,
         -1, 151.67, 1, QStringLiteral("HORSAM")},
        {QStringLiteral("2850275123457"), QStringLiteral("Durand"), QStringLiteral("Léa"), QStringLiteral("03"), 20, -1,
         151.67, -1, QStringLiteral("FMENS")}};
    // Counts the recent lines that name the default method. The ring may already hold some, so the
    // test compares counts with the starting value and never expects a fixed number.
    const auto trace = [] {
        QStringList l;
        QELLog::RetournerFinTracer(l, QELLog::TailleCache);
        return l.filter(QStringLiteral("IFenetresDsn.AfficherSaisieActivitePartielle")).size();
    };
    // The headless default leaves its line: the check below can fail.
    IFenetresDsn::Enregistrer(nullptr);
    const qsizetype avant = trace();
    e.Facade->AfficherActivitePartielle(lignes, QStringLiteral("/tmp/ap.xml"), e.Schema(12),
                                        TFacadeDsnEssai::CodeDossier, "202403", 12);
    ASSERT_EQ(trace(), avant + 1);

    TFenetresDsnEcrans ecrans;
    IFenetresDsn::Enregistrer(&ecrans);
    QString classe;
    qsizetype nombre = 0;
    QString champ;
    // Queued first, since the facade call below returns only once the modal window is closed.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TFormSaisieActivitePartielle*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        classe = QString::fromLatin1(w->metaObject()->className());
        nombre = static_cast<qsizetype>(w->Lignes().size());
        champ = w->EditFichier()->text();
        w->reject();
    });
    e.Facade->AfficherActivitePartielle(lignes, QStringLiteral("/tmp/ap2.xml"), e.Schema(12),
                                        TFacadeDsnEssai::CodeDossier, "202403", 12);
    EXPECT_EQ(classe, QStringLiteral("TFormSaisieActivitePartielle"));
    EXPECT_EQ(nombre, 2);
    EXPECT_EQ(champ, QStringLiteral("/tmp/ap2.xml"));
    // Still one more than at the start: the first call left its line and the second, with real
    // windows registered, added none.
    EXPECT_EQ(trace(), avant + 1);
    EXPECT_EQ(messages.Messages, QStringList{TFormSaisieActivitePartielle::QuestionAnnuler});
}

} // namespace
