// The DSN panel of a client file's view on a small file of the test's own:
// the rows of every filter combination against the test's own selection,
// the labels of each nature, the images and hints of each state, a row
// naming a missing contract, the head establishment's window, the context
// menu and each of its commands. The DSN facade, the DSN screens and the
// client-management facade are doubles that record their calls; rows are
// written and read with the mariadb client.
// Then the same panel on the demo's first file, through the console's
// facade over the stand-in component and its document store: the demo's
// rows and filed files, the state change that moves a DSN's files, the
// saving of the newest file, the deletions that lower the period's count,
// and a deposited DSN's return reports in their window.
#include "clientbridge/standin/annuaire/NoeudsGed.h"
#include "console/base/InstallationBases.h"
#include "console/fenetres/FormModifEtatDecl.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/ModeleGrilleDSN.h"
#include "console/fenetres/PanneauDSN.h"
#include "dsn/bridge/facade/GestionDsnCom.h"
#include "dsn/screens/ecrans/EcransDsnFenetres.h"
#include "dsn/screens/retours/FormLectureCRMs.h"
#include "console/gestion/GestionRestauration.h"
#include "console/orsa/EcransDsn.h"
#include "console/tests/CapturesFenetres.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "console/tests/DossierEssaiMariaDb.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "console/tests/services/GestionDsnComEssai.h"
#include "demo/generateur/PartieDsnDemo.h"
#include "demo/generateur/PartieSuiviDsnDemo.h"
#include "foundation/files/QELChemin.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/dialogs/FormHintFenetre.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using M = TModeleGrilleDSN;

// The DSN facade's double: its calls in order; the control counts it
// gives; it may refuse a deletion; the work-stoppage check fails for one
// DSN.
class TFacadeDsnTemoin : public qeltest::TGestionDsnComEssai
{
public:
    void AfficherDsn(const QString& Schema, const QString& Code, const QString& Periode, qint64 AdrId, qint64 DsnId,
                     const std::function<void()>& SurFermeture) override
    {
        // Only the last two parts of the schema name are kept, in lower case, so that the expected
        // text does not depend on the prefix of the test's bases: a name ending in _dsn_dos001 is
        // recorded as dsn_dos001. The three texts are filled in by one call, so a percent sign in
        // one of them is not taken for a later marker.
        Appels << u"AfficherDsn %1 %2 %3 %4 %5"_s.arg(Schema.section(u'_', -2).toLower(), Code, Periode)
                      .arg(AdrId)
                      .arg(DsnId);
        // Calls back at once, as if the user had closed the DSN window immediately. What the panel
        // does on closing, such as asking for the control counts, is therefore done before its
        // opening command returns, and the tests can check it on the next line.
        SurFermeture();
    }
    void SupprimerDsn(const QString&, const QString&, const QString& Periode, qint64 AdrId, qint64 DsnId) override
    {
        // Recorded before the possible refusal, so that a deletion that fails still leaves its
        // call in the list. The demo's deletion test relies on this to tell a refused call from
        // one never made.
        Appels << u"SupprimerDsn %1 %2 %3"_s.arg(Periode).arg(AdrId).arg(DsnId);
        if (DsnId == DsnEnEchec)
            throw Exception(u"Le module DSN a refusé."_s);
    }
    void ObtenirResultCtrl(const QString&, const QString&, const QString& Periode, qint64, qint64 DsnId,
                           qint64& NbErreurs, qint64& NbAverts) override
    {
        // The counts given back are the two fields below, which a test sets before opening a DSN.
        // With their default of zero the controller has found nothing.
        Appels << u"ObtenirResultCtrl %1 %2"_s.arg(Periode).arg(DsnId);
        NbErreurs = Erreurs;
        NbAverts = Averts;
    }
    void MajEtatDsn(const QString&, const QString& Code, const QString& Periode, qint64 AdrId, qint64 DsnId,
                    int Etat) override
    {
        // The period is kept exactly as received, because its form is part of what the tests
        // check: opening a DSN sends 202403, while the state dialog sends mars 2024.
        Appels << u"MajEtatDsn %1 %2 %3 %4 %5"_s.arg(Code, Periode).arg(AdrId).arg(DsnId).arg(Etat);
    }
    bool VerifierSiDsnAtCorrect(TQELDataSet*, qint64, qint64 DsnId, const QString&, const QString&,
                                const QString&) override
    {
        // False makes the panel add its warning about differing elements to the row's comment.
        // With the default, that is DSN 104, the work stoppage of the small file.
        return DsnId != DsnAtIncorrecte;
    }

    // Calls in the order received, shared by all the methods. Tests clear it just before the
    // command under test, so that calls made by earlier steps do not mix in.
    QStringList Appels;
    qint64 Erreurs = 0;
    qint64 Averts = 0;
    // The DSN whose deletion throws. The default of -1 matches none of the rows.
    qint64 DsnEnEchec = -1;
    // The small file's work-stoppage DSN. The demo fixture sets it to -1, since there no row is
    // meant to carry the warning.
    qint64 DsnAtIncorrecte = 104;
};

class TEcransTemoin : public IEcransDsn
{
public:
    // Forwards to the static function of TEcransDsn instead of giving a canned answer, so the
    // tests see its real mapping.
    TEtatEnvoiDeclaration RecupererEtatEnvoi(const QString& Cle) override { return TEcransDsn::EtatEnvoi(Cle); }
    TTypeCR RecupererTypeCRNature(const QString&) override { return TTypeCR::tcrAucun; }
    void AfficherLectureCRMs(QWidget*, const QString& Code, qint64 IdDsd, const QString& Lib) override
    {
        // The number is the id of the tracking row, not that of the DSN: for DSN 102 in row 2 the
        // tests expect DOS001|2|.
        Appels << u"%1|%2|%3"_s.arg(Code).arg(IdDsd).arg(Lib);
    }
    int AfficherImportDSN(qint64, TQELPaieDossier*, const QString&, const QString&, const QString&,
                          const QString&) override
    {
        return 0;
    }
    QStringList Appels;
};

// The windows' facade, with what the DSN commands ask of it.
class TCabinetDsn : public qeltest::TOrsaClientCabinetFactice
{
public:
    bool EstConnecterTeledeclaration(const QString& AdrId) override
    {
        // Records the question with the file's directory id, 1001 for DOS001, then answers with
        // the flag. The menu test sets the flag to see the state command disabled.
        Appels << u"Teledeclaration "_s + AdrId;
        return Teledeclaration;
    }
    void DeplacerFichierDsnDansHistoDepot(const QString& Code, int DsnId) override
    {
        // Only notes the request, no document is moved here. The real move is checked on the demo
        // file further down.
        Appels << u"Deplacer %1 %2"_s.arg(Code).arg(DsnId);
    }
    QString RecupererDSN(const QString& Code, qint64 IdDsn) override
    {
        Appels << u"RecupererDSN %1 %2"_s.arg(Code).arg(IdDsn);
        // Gives the path a test has put in FichierDsn, which the panel then copies to the chosen
        // place.
        return FichierDsn;
    }
    bool Teledeclaration = false;
    QString FichierDsn;
    QStringList Appels;
};

class MariaDbGrilleDsn : public qeltest::FenetresConsoleMariaDb
{
protected:
    static inline const QString Racine = u"Software\\Essai\\Fenetres"_s;

    void SetUp() override
    {
        FenetresConsoleMariaDb::SetUp();
        // A fatal assertion in the base set-up only leaves that function, not this one. Without
        // this test the lines below would use a facade that may not exist.
        if (HasFatalFailure())
            return;
        // The new facade takes over the connection settings of the one the base class installed.
        // They are copied before SetDllOrsa replaces it.
        auto cabinet = std::make_unique<TCabinetDsn>();
        cabinet->Adresse = Facade->Adresse;
        cabinet->Login = Facade->Login;
        cabinet->Password = Facade->Password;
        // Three plain pointers to one object, taken before the move hands its ownership to the
        // server. CabinetDsn gives the tests the derived type, while the two inherited pointers
        // keep the base class's helpers working on the facade now in use.
        CabinetDsn = cabinet.get();
        Cabinet = cabinet.get();
        Facade = cabinet.get();
        ObtenirServeurQELPaie().SetDllOrsa(std::move(cabinet));
        Installer({u"DOS001"_s});
        if (HasFatalFailure())
            return;
        // The DSN base is added after the file's own installation, which has its own check for a
        // fatal failure just above.
        TInstallationBases::InstallerBaseDsn(Cnx, DossierStructures(), u"DOS001"_s, Prefixe);
        // Progress rows for two months of file 1001. March is the month the panel shows and the
        // one whose request flags the tests read back.
        Avancement(1001, u"202402"_s, false, 3, 3, 3, 3, 3, 3, 1, 1);
        Avancement(1001, u"202403"_s, true, 5, 5, 3, 1, 5, 1, 8, 0);
        qeltest::RemplirPaieEssai([this](const QString& R) { Paie(R); }, 1001);
        Remplir();
        TFrameZovivivazudDossier::EnregistrerRapportProduction([](const QString&, const QString&) {});
        // The registries keep the address of members of this fixture. TearDown has to withdraw
        // them before the fixture is destroyed. They are registered before any test opens the
        // view, whose first load already calls them.
        TGestionDsnCom::Enregistrer(&Dsn);
        TEcransDsn::Enregistrer(&Ecrans);
    }
    void TearDown() override
    {
        TPanneauDSN::EnregistrerChoixFichier({});
        TFrameZovivivazudDossier::EnregistrerRapportProduction({});
        TGestionDsnCom::Enregistrer(nullptr);
        TEcransDsn::Enregistrer(nullptr);
        // Hint windows are top-level, so destroying the view does not have to remove them. Left
        // open, they could be counted by a later test that looks through the top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormHintFenetre*>(w))
                w->close();
        FenetresConsoleMariaDb::TearDown();
    }

    // Runs a query on the payroll base of DOS001 and returns one text per row, its columns joined
    // by a bar. The demo fixture's Sql joins them with a tab instead.
    QStringList Paie(const QString& Requete) { return Client(Nom(u"paie_dos001"_s), Requete); }
    QStringList Commune(const QString& Requete) { return Client(Nom(u"c_paieqel"_s), Requete); }

    // The head establishment (1) reports payments; two events of contract
    // 14, the second without a last worked day; the labels of the codes;
    // March's rows in every nature, a February row.
    void Remplir()
    {
        // Establishment 1 becomes the head office and number 2 stays an ordinary one. This is what
        // gives the rows of establishment 1 their second image and their window on a click.
        Paie(u"UPDATE ETABLISSEMENT SET ETAB_B_ENTREPRISE = 1 WHERE ETAB_ID = 1"_s);
        Paie(u"INSERT INTO INFO_PAIEMENT (IP_ID, ETAB_ID, IP_I_REMONTEE_DSN) VALUES (1, 1, 1), (2, 2, 0)"_s);
        // Event 2 has an empty last worked day, to bring out the text "date non renseignée" in the
        // label of row 5.
        Paie(u"INSERT INTO evenements (EVTS_ID, CTT_ID, EVTS_DATE_DERNIER_JOUR_TRAVAIL, EVTS_DATE_FIN, EVTS_I_ETAT) "
             "VALUES (1, 14, '20240305', '20240320', 3), (2, 14, '', '20240328', 3)"_s);
        Commune(u"INSERT INTO DSN_CONTROLE (DC_DATATYPE, DC_I_PHASE, DC_SEGMENT) VALUES ('NAT', 3, "
                "'S20.G00.05.001'), ('TYP', 3, 'S20.G00.05.002'), ('CHP', 3, 'S20.G00.05.008')"_s);
        Commune(u"INSERT INTO LISTE_DSN (LD_DATATYPE, LD_I_PHASE, LD_VALEUR, LD_LIB) VALUES "
                "('NAT', 3, '01', 'DSN mensuelle'), ('NAT', 3, '02', 'Fin du contrat'), "
                "('NAT', 3, '03', 'Nature trois'), ('NAT', 3, '04', 'Arrêt de travail'), "
                "('NAT', 3, '05', 'Reprise'), ('NAT', 3, '07', 'FCTU'), ('NAT', 3, '08', 'Amorçage'), "
                "('TYP', 3, '01', 'Normale'), ('TYP', 3, '03', 'Annule et remplace'), "
                "('CHP', 3, '01', 'Totale'), ('CHP', 3, '02', 'Partielle agricole'), "
                "('CHP', 3, '03', 'Partielle générale')"_s);
        // DSN ids are the row id plus 100, so that a mix-up of the two shows at once. Rows 5 and 7
        // have DSN id 0, meaning no DSN yet. Seen is stored as -1, which is why queries compare it
        // with zero. Row 9 belongs to February and must stay out of the March grid.
        Paie(u"INSERT INTO donnees_zovivivazud_dsn (DSD_ID, DSD_PERIODE, ETAB_ID, CTT_ID, EVTS_ID, DSN_ID, "
             "DSD_I_ETAT, DSD_NATURE, DSD_CHAMP, DSD_TYPE, DSD_B_VISUALISEE, DSD_MEMO_COMMENTAIRE) VALUES "
             "(1, '202403', 1, 0, 0, 101, 30, '01', '01', '01', 0, ''), "
             "(2, '202403', 2, 0, 0, 102, 120, '01', '01', '01', -1, 'Acceptée'), "
             "(3, '202403', 1, 12, 0, 103, 90, '07', '01', '03', -1, ''), "
             "(4, '202403', 1, 14, 1, 104, 40, '04', '01', '01', 0, 'Contrôle'), "
             "(5, '202403', 1, 14, 2, 0, 10, '05', '01', '01', 0, ''), "
             "(6, '202403', 1, 10, 0, 106, 50, '08', '01', '01', -1, ''), "
             "(7, '202403', 2, 0, 0, 0, 20, '03', '01', '01', 0, ''), "
             "(8, '202403', 1, 11, 0, 108, 60, '02', '01', '01', -1, ''), "
             "(9, '202402', 1, 0, 0, 109, 120, '01', '01', '01', -1, '')"_s);
    }

    std::unique_ptr<TFrameZovivivazudDossier> Ouvrir()
    {
        // The caller owns the view. Held in a local variable of the test, it is destroyed before
        // TearDown withdraws the doubles it uses. The cast is unchecked and relies on Creer
        // building this very type.
        return std::unique_ptr<TFrameZovivivazudDossier>(
            static_cast<TFrameZovivivazudDossier*>(TFrameZovivivazudDossier::Creer(u"DOS001"_s, Racine)));
    }

    // A row as the grid shows it: nature, label, image before and after
    // it, calculation image and hint, sending image and hint, comment, and
    // the hidden ID, ETAT, DSN_ID, ETAB_ID, CTT_ID, EVTS_ID, CHAMP, TYPE.
    static QString Rendu(const TModeleGrilleDSN& G, int L)
    {
        // Two small readers keep the list below legible: one takes the displayed text of a cell,
        // the other any role of it, such as an image name or a tooltip.
        const auto texte = [&](int C) { return G.index(L, C).data().toString(); };
        const auto role = [&](int C, int R) { return G.index(L, C).data(R).toString(); };
        QStringList r{texte(M::ColLibNature),
                      texte(M::ColLibEtabSalCtt),
                      role(M::ColLibEtabSalCtt, M::RoleImage),
                      role(M::ColLibEtabSalCtt, M::RoleImageApres),
                      role(M::ColIconeValid, M::RoleImage),
                      role(M::ColIconeValid, Qt::ToolTipRole),
                      role(M::ColIconeEnvoi, M::RoleImage),
                      role(M::ColIconeEnvoi, Qt::ToolTipRole),
                      texte(M::ColLibInfos)};
        // Runs to the last column, so a hidden column added to the model changes each expected
        // text. For row 1 this part gives 1|30|101|1|0|0|01|01.
        for (int c = M::ColID; c < M::NbColonnes; ++c)
            r << texte(c);
        return r.join(u'|');
    }
    static QStringList Rendu(const TModeleGrilleDSN& G)
    {
        QStringList r;
        for (int l = 0; l < G.rowCount(); ++l)
            r << Rendu(G, l);
        return r;
    }
    static QStringList Ids(const TModeleGrilleDSN& G)
    {
        QStringList r;
        for (int l = 0; l < G.rowCount(); ++l)
            r << G.index(l, M::ColID).data().toString();
        return r;
    }
    // The row of a tracking row's id in the grid.
    static int LigneDe(const TModeleGrilleDSN& G, int Id)
    {
        // Searches by tracking id because the position of a row changes with the filters and after
        // a reload. The result is -1 when the row is not loaded, so it should be asked for again
        // after each load.
        for (int l = 0; l < G.rowCount(); ++l)
            if (G.Ligne(l).Id == Id)
                return l;
        return -1;
    }
    QString Etat(int Id)
    {
        // Reads the base rather than the model, to prove that a command has really written its
        // state. The text is empty if the row has been deleted.
        return Paie(u"SELECT DSD_I_ETAT FROM donnees_zovivivazud_dsn WHERE DSD_ID = %1"_s.arg(Id)).value(0);
    }

    TFacadeDsnTemoin Dsn;
    TEcransTemoin Ecrans;
    // Not owned: the server holds the object. It is null until SetUp has installed the facade.
    TCabinetDsn* CabinetDsn = nullptr;
};

TEST_F(MariaDbGrilleDsn, LabelsImagesAndHintsOfEachRow)
{
    auto vue = Ouvrir();
    TPanneauDSN& p = *vue->PanneauDSN();
    EXPECT_TRUE(p.Grille()->isEnabled());
    // An empty label, the row image and no second image, as the row belongs to establishment 2. It
    // sits between the nature and the calculation image of row 7.
    const QString atelier = u"|Paie\\DSN||"_s;
    const QStringList attendu{
        u"01 - DSN mensuelle | 01 - Normale|Siège (E01) 01 - Totale|Paie\\DSN|Infobulle|Paie\\DSN_creee|"
        "Calculée (non visualisée)|||"
        "|1|30|101|1|0|0|01|01"_s,
        u"01 - DSN mensuelle | 01 - Normale|Atelier () 01 - Totale|Paie\\DSN||Valide|Validée|Valide|DSN acceptée|"
        "Acceptée|2|120|102|2|0|0|01|01"_s,
        // The exit date of the first contract of the chain; the type.
        u"07 - FCTU | 03 - Annule et remplace|Stagiaire (01/01/2023 - 10/03/2024) / Petit Chloé|Paie\\DSN|Infobulle|"
        "Valide|Validée|En_attente|Générée, en attente de statut (acceptée ou refusée)|"
        "|3|90|103|1|12|0|01|03"_s,
        // The facade finds the declaration and the event apart.
        u"04 - Arrêt de travail | 01 - Normale|Roux Denis (05/03/2024 - 20/03/2024)|Paie\\DSN|Infobulle|"
        "Erreur_de_calcul|Calculée et contrôlée avec erreur(s) (non visualisée)|||Contrôle\r\nDes éléments "
        "diffèrent entre la déclaration évènementielle arrêt de travail de la DSN et l'évènement dossier. "
        "Veuillez recalculer la DSN ou effectuer une A/R.|4|40|104|1|14|1|01|01"_s,
        // Waiting for its calculation: never checked against the event.
        u"05 - Reprise | 01 - Normale|Roux Denis (date non renseignée - 28/03/2024)|Paie\\DSN|Infobulle|En_attente|"
        "En attente de calcul||||5|10|0|1|14|2|01|01"_s,
        u"08 - Amorçage | 01 - Normale|Comptable (01/01/2020 - ) / Martin Alice|Paie\\DSN|Infobulle|Erreur_de_calcul|"
        "Calculée et contrôlée avec avertissment(s)||||6|50|106|1|10|0|01|01"_s,
        // A nature without a label.
        u"03 - Nature trois | 01 - Normale|"_s + atelier + u"Erreur_de_calcul|Erreur de calcul||||7|20|0|2|0|0|01|01"_s,
        u"02 - Fin du contrat | 01 - Normale|Vendeur (05/03/2024 - ) / Dupont Bob|Paie\\DSN|Infobulle|Valide|Validée|"
        "Sablier|Validée, en cours de génération||8|60|108|1|11|0|01|01"_s};
    // The lists are compared whole, so the number of rows and their order by id are checked along
    // with the texts.
    EXPECT_EQ(Rendu(*p.Modele()), attendu);
    // The hidden columns, found by name.
    for (const char* nom : {"ID", "ETAT", "DSN_ID", "ETAB_ID", "CTT_ID", "EVTS_ID", "CHAMP", "TYPE"}) {
        SCOPED_TRACE(nom);
        const int c = TModeleGrilleDSN::ColonneDSN(QLatin1String(nom));
        // ColonneDSN answers -1 for an unknown name. The test stops here rather than ask the grid
        // about a column that does not exist.
        ASSERT_GT(c, 0);
        EXPECT_TRUE(p.Grille()->isColumnHidden(c));
        EXPECT_EQ(p.Modele()->headerData(c, Qt::Horizontal).toString(), QLatin1String(nom));
    }
    EXPECT_EQ(TModeleGrilleDSN::ColonneDSN(u"LibNature"_s), M::ColLibNature);
    EXPECT_EQ(TModeleGrilleDSN::ColonneDSN(u"IconeEnvoi"_s), M::ColIconeEnvoi);
    EXPECT_EQ(TModeleGrilleDSN::ColonneDSN(u"Autre"_s), -1);
    // Seen, the calculated DSN shows its other image and a plain hint.
    Paie(u"UPDATE donnees_zovivivazud_dsn SET DSD_B_VISUALISEE = -1 WHERE DSD_ID IN (1, 4)"_s);
    // The update went through the database client, behind the model's back, so the grid must be
    // reloaded to show it. Rows 1 and 4 are still at positions 0 and 3.
    vue->ChargerGrilleDSN();
    EXPECT_EQ(p.Modele()->index(0, M::ColIconeValid).data(M::RoleImage).toString(), u"Paie\\DSN_visualisee"_s);
    EXPECT_EQ(p.Modele()->index(0, M::ColIconeValid).data(Qt::ToolTipRole).toString(), u"Calculée"_s);
    EXPECT_EQ(p.Modele()->index(3, M::ColIconeValid).data(Qt::ToolTipRole).toString(),
              u"Calculée et contrôlée avec erreur(s)"_s);
    // An event that is gone: the employee still named, the load complete.
    Paie(u"UPDATE donnees_zovivivazud_dsn SET EVTS_ID = 99 WHERE DSD_ID = 5"_s);
    // The row keeps its contract 14, through which the employee is still named. A missing event
    // does not stop the load, unlike the missing contract tested further down.
    vue->ChargerGrilleDSN();
    EXPECT_EQ(p.Modele()->index(LigneDe(*p.Modele(), 5), M::ColLibEtabSalCtt).data().toString(),
              u"Roux Denis (événement introuvable)"_s);
    EXPECT_TRUE(p.Grille()->isEnabled());
}

TEST(GrilleDSN, ImagesEtBullesParEtat)
{
    // One line per state, checked without a server since the functions are static. The seen flag
    // changes the hint of states 30 to 50 and the image of state 30. The facade's state is 10
    // except for 60, 90, 110 and 120, which give 15, 20, 30 and 40: a DSN in state 120 is passed
    // on as 40.
    const struct
    {
        int Etat;
        bool Vue;
        const char* Calcul;
        const char* BulleCalcul;
        const char* Statut;
        const char* BulleStatut;
        int Facade;
    } cas[] = {
        {0, false, "", "", "", "", 10},
        {10, false, "En_attente", "En attente de calcul", "", "", 10},
        {20, false, "Erreur_de_calcul", "Erreur de calcul", "", "", 10},
        {30, false, "Paie\\DSN_creee", "Calculée (non visualisée)", "", "", 10},
        {30, true, "Paie\\DSN_visualisee", "Calculée", "", "", 10},
        {40, true, "Erreur_de_calcul", "Calculée et contrôlée avec erreur(s)", "", "", 10},
        {50, false, "Erreur_de_calcul", "Calculée et contrôlée avec avertissment(s) (non visualisée)", "", "", 10},
        {60, false, "Valide", "Validée", "Sablier", "Validée, en cours de génération", 15},
        {70, false, "Valide", "En cours de génération", "Sablier", "Validée, en cours de génération", 10},
        {80, false, "Erreur_de_calcul", "Validée", "", "", 10},
        {90, false, "Valide", "Validée", "En_attente", "Générée, en attente de statut (acceptée ou refusée)", 20},
        {100, false, "", "", "", "", 10},
        {110, false, "Valide", "Validée", "Erreur_de_calcul", "DSN refusée", 30},
        {120, false, "Valide", "Validée", "Valide", "DSN acceptée", 40},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Etat);
        // An empty text in the table stands for no image. QString treats null and empty as equal,
        // so either answer of the functions passes.
        EXPECT_EQ(TGrilleDSN::NomImage(TGrilleDSN::ImageCalcul(c.Etat, c.Vue)), QString::fromUtf8(c.Calcul));
        EXPECT_EQ(TGrilleDSN::BulleCalcul(c.Etat, c.Vue), QString::fromUtf8(c.BulleCalcul));
        EXPECT_EQ(TGrilleDSN::NomImage(TGrilleDSN::ImageStatut(c.Etat)), QString::fromUtf8(c.Statut));
        EXPECT_EQ(TGrilleDSN::BulleStatut(c.Etat), QString::fromUtf8(c.BulleStatut));
        EXPECT_EQ(TGrilleDSN::EtatFacade(c.Etat), c.Facade);
    }
}

TEST_F(MariaDbGrilleDsn, RowsOfEveryFilter)
{
    auto vue = Ouvrir();
    TPanneauDSN& p = *vue->PanneauDSN();
    // "Tous", then the two establishments in table order.
    ASSERT_EQ(p.ComboEtablissements()->count(), 3);
    EXPECT_EQ(p.ComboEtablissements()->itemText(0), u"Tous"_s);
    EXPECT_EQ(p.ComboEtablissements()->itemText(1), u"Siège (E01)"_s);
    EXPECT_EQ(p.ComboEtablissements()->itemText(2), u"Atelier ()"_s);
    // Each box goes with the entry of the same position in the list of natures: the second box,
    // for instance, covers both 02 and 07. Nature 03 has no box, so row 7 stays even with all four
    // unticked.
    QCheckBox* cases[] = {p.CaseMensuelle(), p.CaseFinContrat(), p.CaseAmorcage(), p.CaseArretReprise()};
    const char* natures[] = {"'01'", "'02','07'", "'08'", "'04','05'"};
    for (int etab = 0; etab < 3; ++etab)
        for (int masque = 0; masque < 16; ++masque) {
            // The trace shows the four boxes as binary digits, the last digit being the first box.
            SCOPED_TRACE(u"établissement %1, cases %2"_s.arg(etab).arg(masque, 4, 2, QChar(u'0')).toStdString());
            // Every change reloads the grid.
            p.ComboEtablissements()->setCurrentIndex(etab);
            QStringList exclues;
            for (int b = 0; b < 4; ++b) {
                // Bit b of the mask is box b. Mask 5, or 0101, ticks the first and third boxes, so
                // 02, 07, 04 and 05 are excluded. With establishment 1 chosen, rows 1 and 6 are
                // left.
                const bool coche = (masque >> b & 1) != 0;
                cases[b]->setChecked(coche);
                if (!coche)
                    exclues << QLatin1String(natures[b]);
            }
            // The expected rows come from a query built here from the same choices, not from the
            // panel's own, so the two selections check each other.
            QString sql = u"SELECT DSD_ID FROM donnees_zovivivazud_dsn WHERE DSD_PERIODE = '202403'"_s;
            // The position in the list doubles as the establishment's id, which holds because the
            // fixture has just establishments 1 and 2 in that order. Position 0 means no
            // restriction.
            if (etab > 0)
                sql += u" AND ETAB_ID = %1"_s.arg(etab);
            // With all the boxes ticked there is nothing to exclude, and NOT IN with an empty list
            // would be a syntax error.
            if (!exclues.isEmpty())
                sql += u" AND DSD_NATURE NOT IN (%1)"_s.arg(exclues.join(u','));
            EXPECT_EQ(Ids(*p.Modele()), Paie(sql + u" ORDER BY DSD_ID"_s));
            EXPECT_TRUE(p.Grille()->isEnabled());
        }
}

TEST_F(MariaDbGrilleDsn, MissingContractStopsTheLoad)
{
    auto vue = Ouvrir();
    TPanneauDSN& p = *vue->PanneauDSN();
    // Written after the view's first load, which was complete. Row 20 names contract 99, which
    // does not exist. Row 21 is sound but comes after it, which shows whether the load goes on
    // past the failure.
    Paie(u"INSERT INTO donnees_zovivivazud_dsn (DSD_ID, DSD_PERIODE, ETAB_ID, CTT_ID, DSN_ID, DSD_I_ETAT, "
         "DSD_NATURE, DSD_CHAMP, DSD_TYPE) VALUES (20, '202403', 1, 99, 120, 10, '07', '01', '01'), "
         "(21, '202403', 1, 0, 0, 10, '01', '01', '01')"_s);
    qeltest::MessagesCaptures messages;
    // Through a filter's change, as the user would.
    p.CaseAmorcage()->setChecked(false);
    EXPECT_EQ(messages.Messages, QStringList{u"Le contrat #99 référencé par la DSN #120 est introuvable"_s});
    // Row 6 is missing because its box was just unticked, rows 20 and 21 because the load stopped
    // at row 20. The rows read before it stay displayed, in a disabled grid.
    EXPECT_EQ(Ids(*p.Modele()), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"7"_s, u"8"_s}));
    EXPECT_FALSE(p.Grille()->isEnabled());
    // Each missing row of its own message; a complete load enables the grid.
    // Contract 50's employee does not exist.
    Paie(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_LIBELLE_EMPLOI) VALUES "
         "(50, 77, 1, '20240305', 'Cariste')"_s);
    // Each write changes row 20 from where the one before left it, so the cases cannot be
    // reordered. The second keeps establishment 7 from the first, and the third sets it to 1 so
    // that the search gets as far as the missing employee. Contract 50 itself is in establishment
    // 1, yet the message names number 7: the establishment comes from the DSN row. A contract
    // reached through an event shows its entry date as stored, 20240305.
    const struct
    {
        const char* Nom;
        const char* Ecriture;
        const char* Message;
    } cas[] = {
        {"establishment of a monthly DSN",
         "UPDATE donnees_zovivivazud_dsn SET CTT_ID = 0, ETAB_ID = 7, "
         "DSD_NATURE = '01' WHERE DSD_ID = 20",
         "L'établissement #7 référencé par la DSN est introuvable"},
        {"establishment of a contract",
         "UPDATE donnees_zovivivazud_dsn SET CTT_ID = 50, DSD_NATURE = '02' "
         "WHERE DSD_ID = 20",
         "L'établissement #7 référencé par le contrat \"Cariste (05/03/2024 - )\" est introuvable"},
        {"employee of a contract", "UPDATE donnees_zovivivazud_dsn SET ETAB_ID = 1 WHERE DSD_ID = 20",
         "Le salarié #77 référencé pour le contrat \"Cariste (05/03/2024 - )\" est introuvable"},
        {"contract of an event",
         "UPDATE donnees_zovivivazud_dsn SET CTT_ID = 98, EVTS_ID = 1, DSD_NATURE = '04' "
         "WHERE DSD_ID = 20",
         "Le contrat #98 référencé par l'événement du \"05/03/2024 - 20/03/2024\" est introuvable"},
        {"establishment of an event's contract",
         "UPDATE donnees_zovivivazud_dsn SET CTT_ID = 50, ETAB_ID = 7, "
         "EVTS_ID = 9 WHERE DSD_ID = 20",
         "L'établissement #7 référencé par le contrat \"Cariste (20240305 - )\" est introuvable"},
        {"employee of an event's contract", "UPDATE donnees_zovivivazud_dsn SET ETAB_ID = 1 WHERE DSD_ID = 20",
         "Le salarié #77 référencé pour le contrat \"Cariste (20240305 - )\" est introuvable"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Paie(QString::fromUtf8(c.Ecriture));
        // Emptied just before the reload, so that the list holds this load's message and nothing
        // from the case before.
        messages.Effacer();
        // Ticking or unticking is only a way to reload. Whether row 6 is shown makes no
        // difference, as row 20 comes later and still stops the load.
        p.CaseAmorcage()->setChecked(!p.CaseAmorcage()->isChecked());
        EXPECT_EQ(messages.Messages, QStringList{QString::fromUtf8(c.Message)});
        EXPECT_FALSE(p.Grille()->isEnabled());
    }
    Paie(u"DELETE FROM donnees_zovivivazud_dsn WHERE DSD_ID = 20"_s);
    // Six cases toggle the box six times, which brings it back to unticked. With an odd number of
    // cases the next line would change nothing and no reload would follow.
    ASSERT_FALSE(p.CaseAmorcage()->isChecked());
    p.CaseAmorcage()->setChecked(true);
    EXPECT_TRUE(p.Grille()->isEnabled());
    // Rows 1 to 8 and row 21, which is reached now that row 20 is gone.
    EXPECT_EQ(p.Modele()->rowCount(), 9);
}

TEST_F(MariaDbGrilleDsn, HeadOfficeWindowForItsOwnRowsOnly)
{
    // Both labels start with "Site": the words cannot tell them apart.
    Paie(u"UPDATE ETABLISSEMENT SET ETAB_LIBELLE = 'Site Nord' WHERE ETAB_ID = 1"_s);
    // Taken as a LIKE pattern, this label also matches "Site Nord", since the underscore stands
    // for one character and the percent sign for the rest. A panel that looked up the
    // establishment by its label could thus pick the wrong one.
    Paie(u"UPDATE ETABLISSEMENT SET ETAB_LIBELLE = 'Site_%' WHERE ETAB_ID = 2"_s);
    auto vue = Ouvrir();
    TPanneauDSN& p = *vue->PanneauDSN();
    // Counts visible windows only, because a closed one can remain among the top-level widgets
    // until it is deleted.
    const auto fenetres = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormHintFenetre*>(w) && w->isVisible())
                ++n;
        return n;
    };
    const struct
    {
        int Id;
        bool Fenetre;
    } cas[] = {{2, false}, {7, false}, {1, true}, {3, true}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Id);
        // Closes the windows of the case before, so that the count after the click is due to this
        // click alone.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormHintFenetre*>(w))
                w->close();
        const int ligne = LigneDe(*p.Modele(), c.Id);
        ASSERT_GE(ligne, 0);
        p.CliquerCellule(ligne, M::ColLibEtabSalCtt, QPoint(10, 10));
        EXPECT_EQ(fenetres(), c.Fenetre ? 1 : 0);
    }
}

TEST_F(MariaDbGrilleDsn, MemoWindowByDsn)
{
    auto vue = Ouvrir();
    TPanneauDSN& p = *vue->PanneauDSN();
    const int ligne = LigneDe(*p.Modele(), 2);
    // Two clicks on the same comment must lead to a single window: the second finds the one
    // already open for this DSN. The count below checks it.
    p.CliquerCellule(ligne, M::ColLibInfos, QPoint());
    p.CliquerCellule(ligne, M::ColLibInfos, QPoint());
    TFormMemoZovivivazud* memo = nullptr;
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TFormMemoZovivivazud*>(w); m && m->isVisible()) {
            memo = m;
            ++n;
        }
    ASSERT_EQ(n, 1);
    EXPECT_EQ(memo->windowTitle(), u"DSN - Atelier () 01 - Totale"_s);
    // The windows are filed under the DSN's id, 102, not under the row's id 2.
    EXPECT_TRUE(p.ListeMemoDSN().Afficher(u"102"_s));
    memo->close();
    // Deferred deletions wait for an event loop that this test does not run. Sending them by hand
    // destroys the closed window now, while the view still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MariaDbGrilleDsn, MenuFollowsTheRowAndTheRestoreLock)
{
    auto vue = Ouvrir();
    TPanneauDSN& p = *vue->PanneauDSN();
    // Writes the menu as one mark per command, in the order of the enumeration: -- for hidden, V-
    // for visible but disabled, VA for visible and enabled.
    const auto rendu = [&] {
        QStringList r;
        for (int c = 0; c < TMenuDSN::NbCommandes; ++c) {
            QAction* a = p.Action(static_cast<TMenuDSN::TCommande>(c));
            r << (!a->isVisible() ? u"--"_s : a->isEnabled() ? u"VA"_s : u"V-"_s);
        }
        return r.join(u' ');
    };
    // The rows are in states 30, 120, 50 and 60. States 30 and 50 show the second command and hide
    // the third, state 60 does the reverse and state 120 hides both. The last command appears on
    // row 6 alone, the one of nature 08, and is disabled there.
    const struct
    {
        int Id;
        const char* Attendu;
    } cas[] = {{1, "VA VA -- V- V- V- VA --"},
               {2, "VA -- -- VA VA VA VA --"},
               {6, "VA VA -- V- V- V- VA V-"},
               {8, "VA -- VA V- V- V- VA --"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Id);
        const int ligne = LigneDe(*p.Modele(), c.Id);
        p.AfficherMenuDSN(ligne, QPoint(5, 5));
        EXPECT_TRUE(p.Menu()->isVisible());
        EXPECT_EQ(p.LigneCourante(), ligne);
        EXPECT_EQ(rendu(), QLatin1String(c.Attendu));
        // Closed before the next row, so that the visibility check of the next case speaks of a
        // newly opened menu.
        p.Menu()->close();
    }
    // Connected to tele-declaration, or a later DSN linked: no state change.
    CabinetDsn->Teledeclaration = true;
    p.AfficherMenuDSN(LigneDe(*p.Modele(), 2), QPoint(5, 5));
    EXPECT_FALSE(p.Action(TMenuDSN::ModifierEtat)->isEnabled());
    EXPECT_EQ(CabinetDsn->Appels.last(), u"Teledeclaration 1001"_s);
    p.Menu()->close();
    CabinetDsn->Teledeclaration = false;
    // The link is made by DSN id: row 30 names 102, the DSN of row 2. It lies in April, outside
    // the grid. The panel is not reloaded before the menu opens, so the link has to be looked up
    // at that moment.
    Paie(u"INSERT INTO donnees_zovivivazud_dsn (DSD_ID, DSD_PERIODE, ETAB_ID, DSN_ID, DSN_LIEE_ID, DSD_I_ETAT, "
         "DSD_NATURE, DSD_CHAMP, DSD_TYPE) VALUES (30, '202404', 2, 130, 102, 10, '01', '01', '03')"_s);
    p.AfficherMenuDSN(LigneDe(*p.Modele(), 2), QPoint(5, 5));
    EXPECT_FALSE(p.Action(TMenuDSN::ModifierEtat)->isEnabled());
    p.Menu()->close();

    // The restore lock (taken here, as a restore of this session would):
    // no menu, but a double click on Calcul still opens the DSN and the
    // data-seeding DSN are still generated.
    ASSERT_TRUE(TGestionRestauration::PrendreAccesRestau(u"DOS001"_s));
    // Gives the lock back on any way out of the test, including an assertion that stops it, so
    // that the file does not stay locked.
    const auto rendre = qScopeGuard([] { TGestionRestauration::RendreAccesRestau(u"DOS001"_s); });
    // The lock is a setting in the file's own base, which is why the panel can see it. Checking it
    // first makes sure that the missing menu below is due to the lock.
    ASSERT_EQ(Paie(u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'BLOQUE_ACCES_RESTAU'"_s), QStringList{u"1"_s});
    qeltest::MessagesCaptures messages;
    p.AfficherMenuDSN(LigneDe(*p.Modele(), 1), QPoint(5, 5));
    EXPECT_FALSE(p.Menu()->isVisible());
    EXPECT_EQ(messages.Messages, QStringList{TPanneauDSN::MessageRestauration});
    EXPECT_EQ(messages.Details.value(0).Type, mtInformation);
    // Clears the calls of the earlier steps, so that the opening found below can come only from
    // this double click.
    Dsn.Appels.clear();
    p.DoubleCliquerCellule(LigneDe(*p.Modele(), 2), M::ColIconeValid);
    EXPECT_TRUE(Dsn.Appels.contains(u"AfficherDsn dsn_dos001 DOS001 mars 2024 1001 102"_s))
        << Dsn.Appels.join(u'\n').toStdString();
    EXPECT_TRUE(p.BoutonAmorcage()->isVisibleTo(vue.get()));
    // Row 6 is the one DSN of nature 08 in March and is in state 50, so warnings do not hold it
    // back. Once it reaches 60 no such DSN is left to generate, and the button hides.
    QTest::mouseClick(p.BoutonAmorcage(), Qt::LeftButton);
    EXPECT_EQ(Etat(6), u"60"_s);
    EXPECT_FALSE(p.BoutonAmorcage()->isVisibleTo(vue.get()));
}

TEST_F(MariaDbGrilleDsn, OpeningADsn)
{
    auto vue = Ouvrir();
    TPanneauDSN& p = *vue->PanneauDSN();
    // The facade's own state for each row's state.
    const struct
    {
        int Id;
        int Facade;
    } etats[] = {{1, 10}, {2, 40}, {3, 20}, {8, 15}};
    for (const auto& c : etats) {
        SCOPED_TRACE(c.Id);
        Dsn.Appels.clear();
        // The panel's commands take no row and act on the grid's current one, so the tests choose
        // a row before each command.
        p.Grille()->setCurrentIndex(p.Modele()->index(LigneDe(*p.Modele(), c.Id), M::ColLibNature));
        const int dsn = p.Modele()->Ligne(LigneDe(*p.Modele(), c.Id)).DsnId;
        p.ActionOuvrirDSN();
        // Must stop the test, as the lines below read the first three entries. Their order is the
        // contract: the facade is told the state, the DSN is shown, and the control counts are
        // asked for once its window has closed.
        ASSERT_GE(Dsn.Appels.size(), 3);
        EXPECT_EQ(Dsn.Appels[0], u"MajEtatDsn DOS001 202403 1001 %1 %2"_s.arg(dsn).arg(c.Facade));
        EXPECT_EQ(Dsn.Appels[1], u"AfficherDsn dsn_dos001 DOS001 mars 2024 1001 %1"_s.arg(dsn));
        EXPECT_EQ(Dsn.Appels[2], u"ObtenirResultCtrl mars 2024 %1"_s.arg(dsn));
    }
    // The controller's counts on a calculated DSN never seen: errors win,
    // both lines in the comment, the seen mark set.
    Dsn.Erreurs = 2;
    Dsn.Averts = 1;
    p.Grille()->setCurrentIndex(p.Modele()->index(LigneDe(*p.Modele(), 1), M::ColLibNature));
    p.ActionOuvrirDSN();
    // With two errors and one warning the state becomes 40, not 50. The comment holds both lines,
    // separated by a line break that REPLACE turns into a slash so that the client returns a
    // single line.
    EXPECT_EQ(Paie(u"SELECT DSD_I_ETAT, DSD_B_VISUALISEE <> 0, REPLACE(DSD_MEMO_COMMENTAIRE, '\\r\\n', '/') "
                   "FROM donnees_zovivivazud_dsn WHERE DSD_ID = 1"_s),
              QStringList{u"40|1|Le contrôleur DSN a remonté 2 erreur(s)/Le contrôleur DSN a remonté 1 "
                          "avertissement(s) non bloquant(s)"_s});
    const int ligne = LigneDe(*p.Modele(), 1);
    EXPECT_EQ(p.Modele()->index(ligne, M::ColIconeValid).data(Qt::ToolTipRole).toString(),
              u"Calculée et contrôlée avec erreur(s)"_s);
    // Without a DSN nothing opens, even on a double click.
    Dsn.Appels.clear();
    // Row 5 has DSN id 0, so there is nothing to show and the facade must not be called at all.
    p.DoubleCliquerCellule(LigneDe(*p.Modele(), 5), M::ColIconeValid);
    EXPECT_TRUE(Dsn.Appels.isEmpty());
    // A double click elsewhere than on Calcul only selects.
    p.DoubleCliquerCellule(LigneDe(*p.Modele(), 2), M::ColLibNature);
    EXPECT_TRUE(Dsn.Appels.isEmpty());
    EXPECT_EQ(p.LigneCourante(), LigneDe(*p.Modele(), 2));
}

TEST_F(MariaDbGrilleDsn, ValidationAndItsCancelling)
{
    auto vue = Ouvrir();
    TPanneauDSN& p = *vue->PanneauDSN();
    p.Grille()->setCurrentIndex(p.Modele()->index(LigneDe(*p.Modele(), 1), M::ColLibNature));
    p.ActionValiderDSN();
    // Validation moves the row from 30 to 60 and raises the month's generation flag in the
    // supervision base. Cancelling below brings the row back to 30 and removes the sending image.
    EXPECT_EQ(Etat(1), u"60"_s);
    EXPECT_EQ(Sup(u"SELECT AD_DSN_A_GENERER FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 1001 AND AD_PERIODE = '202403'"_s),
              QStringList{u"1"_s});
    const int ligne = LigneDe(*p.Modele(), 1);
    EXPECT_EQ(p.Modele()->index(ligne, M::ColIconeEnvoi).data(M::RoleImage).toString(), u"Sablier"_s);
    // Chosen again before the second command. The position is still good because validating
    // changes a row's state without adding or removing rows.
    p.Grille()->setCurrentIndex(p.Modele()->index(ligne, M::ColLibNature));
    p.ActionAnnulerValidationDSN();
    EXPECT_EQ(Etat(1), u"30"_s);
    EXPECT_EQ(p.Modele()->index(ligne, M::ColIconeEnvoi).data(M::RoleImage).toString(), QString());
}

TEST_F(MariaDbGrilleDsn, StateDialog)
{
    auto vue = Ouvrir();
    TPanneauDSN& p = *vue->PanneauDSN();
    // The dialog answered with an item, or cancelled (-1).
    const auto repondre = [](int Item) {
        QTimer::singleShot(0, [Item] {
            auto* f = qobject_cast<TFormModifEtatDecl*>(QApplication::activeModalWidget());
            if (!f)
                return;
            if (Item < 0) {
                // Called through QDialog, where the method is public. The call is virtual, so an
                // override in the derived class is still the one that runs.
                static_cast<QDialog*>(f)->reject();
                return;
            }
            f->Item(Item)->setChecked(true);
            f->accept();
        });
    };
    // Items 0 to 3 stand for states 30, 90, 120 and 110. Only a change to accepted or refused is
    // passed to the facade, as 40 or 30, and only then are the files moved to the deposit history.
    // Going back to calculated changes the row alone, and choosing the current state or cancelling
    // does nothing.
    const struct
    {
        const char* Nom;
        int Id;
        int EtatInitial;
        int Item;
        const char* Etat;
        QStringList Facade;
        QStringList Cabinet;
    } cas[] = {
        {"accepted", 3, 90, 2, "120", {u"MajEtatDsn DOS001 mars 2024 1001 103 40"_s}, {u"Deplacer DOS001 103"_s}},
        {"refused", 2, 120, 3, "110", {u"MajEtatDsn DOS001 mars 2024 1001 102 30"_s}, {u"Deplacer DOS001 102"_s}},
        {"back to calculated", 2, 110, 0, "30", {}, {}},
        {"the same state", 3, 90, 1, "90", {}, {}},
        {"cancelled", 4, 40, -1, "40", {}, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The starting state is written directly to the base, so each case stands by itself. The
        // reload must follow, as the dialog works from the row the grid holds, and the calls are
        // cleared after it to leave out those of the load.
        Paie(u"UPDATE donnees_zovivivazud_dsn SET DSD_I_ETAT = %1 WHERE DSD_ID = %2"_s.arg(c.EtatInitial).arg(c.Id));
        vue->ChargerGrilleDSN();
        Dsn.Appels.clear();
        CabinetDsn->Appels.clear();
        p.Grille()->setCurrentIndex(p.Modele()->index(LigneDe(*p.Modele(), c.Id), M::ColLibNature));
        repondre(c.Item);
        p.ActionModifierEtatDecl();
        EXPECT_EQ(Etat(c.Id), QLatin1String(c.Etat));
        EXPECT_EQ(Dsn.Appels, c.Facade);
        EXPECT_EQ(CabinetDsn->Appels, c.Cabinet);
        // The model must agree with the base after the command. The row is looked up again because
        // the command may have reloaded the grid.
        EXPECT_EQ(p.Modele()->Ligne(LigneDe(*p.Modele(), c.Id)).Etat, QString::fromLatin1(c.Etat).toInt());
    }
}

TEST_F(MariaDbGrilleDsn, DeletionFailureIsLoggedThenShown)
{
    auto vue = Ouvrir();
    TPanneauDSN& p = *vue->PanneauDSN();
    QTemporaryDir journal;
    ASSERT_TRUE(QELLog::CreerFichierLog(journal.path(), u"test.rpt"_s, true));
    // Declared after the temporary directory and so run before its removal: the log is closed
    // while its directory still exists.
    const auto fin = qScopeGuard([] { QELLog::Finaliser(); });
    // Answers yes to whatever is asked. The single message expected below is the error itself, so
    // the failure comes before any question.
    qeltest::MessagesCaptures messages(mrYes);
    // Without the client-management component the current period cannot be
    // read: the deletion stops before anything is deleted.
    p.Grille()->setCurrentIndex(p.Modele()->index(LigneDe(*p.Modele(), 1), M::ColLibNature));
    p.Action(TMenuDSN::Supprimer)->trigger();
    ASSERT_EQ(messages.Messages.size(), 1);
    const QString message = messages.Messages[0];
    EXPECT_TRUE(message.contains(u"Le composant de gestion des clients n'est pas disponible."_s))
        << message.toStdString();
    EXPECT_EQ(Etat(1), u"30"_s);
    // The DSN module was never asked to delete, so its DSN and the tracking row, still in state
    // 30, remain consistent.
    EXPECT_FALSE(Dsn.Appels.join(u'\n').contains(u"SupprimerDsn"_s));
    QFile f(QELLog::ObtenirNomFichierErreurEnCours());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll())
                    .contains(u"TFrameZovivivazudDossier.ActionSupprimerDSNExecute(): Echec de suppression ("_s
                              + message + u')'));
}

TEST_F(MariaDbGrilleDsn, SavingTheDsnFile)
{
    auto vue = Ouvrir();
    TPanneauDSN& p = *vue->PanneauDSN();
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    // The newest stored file, with bytes of every value.
    QByteArray contenu;
    // Seven has no common factor with 256, so each run of 256 bytes holds all the values once,
    // among them zero, carriage return and line feed. A copy made in text mode or stopped at a
    // zero byte would differ. The length is above 64 KiB, which also covers a copy made in blocks
    // of that size.
    for (int i = 0; i < 70000; ++i)
        contenu.append(static_cast<char>(i * 7 % 256));
    const QString source = dossier.filePath(u"DSN_DOS001_202403.txt"_s);
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
    }
    CabinetDsn->FichierDsn = source;
    const QString cible = dossier.filePath(u"copie.dsn"_s);
    {
        QFile f(cible);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The target exists beforehand, as when the user agrees to replace a file. The copy has to
        // overwrite it, which QFile::copy alone refuses to do.
        f.write("un fichier plus ancien et plus long que rien");
    }
    QString propose;
    // Stands in for the file dialog: notes the proposed path and answers with the target. It holds
    // references to local variables, so it must not be called once the test has ended. TearDown
    // withdraws it.
    TPanneauDSN::EnregistrerChoixFichier([&](QWidget*, const QString& P) {
        propose = P;
        return cible;
    });
    p.Grille()->setCurrentIndex(p.Modele()->index(LigneDe(*p.Modele(), 3), M::ColLibNature));
    p.ActionEnregistrerDSN();
    EXPECT_EQ(CabinetDsn->Appels, QStringList{u"RecupererDSN DOS001 103"_s});
    EXPECT_TRUE(propose.endsWith(u"/DSN_DOS001_202403.txt"_s)) << propose.toStdString();
    // An outside program compares the files byte by byte, and exit code 0 means they are
    // identical. The cmp command must be installed, otherwise the wait fails.
    QProcess cmp;
    cmp.start(u"cmp"_s, {source, cible});
    ASSERT_TRUE(cmp.waitForFinished(30000));
    EXPECT_EQ(cmp.exitCode(), 0);
    // Cancelled: nothing written.
    TPanneauDSN::EnregistrerChoixFichier([](QWidget*, const QString&) { return QString(); });
    // The earlier copy is removed first, so that a file found afterwards could only come from the
    // cancelled command.
    QFile::remove(cible);
    p.ActionEnregistrerDSN();
    EXPECT_FALSE(QFile::exists(cible));
}

TEST_F(MariaDbGrilleDsn, ReturnReportsAndCancellingADataSeedingDsn)
{
    auto vue = Ouvrir();
    TPanneauDSN& p = *vue->PanneauDSN();
    p.Grille()->setCurrentIndex(p.Modele()->index(LigneDe(*p.Modele(), 2), M::ColLibNature));
    p.ActionLectureCRMs();
    EXPECT_EQ(Ecrans.Appels, QStringList{u"DOS001|2|Atelier () 01 - Totale"_s});
    // Row 6 is made an accepted DSN, the starting point for cancelling it. The reload brings the
    // new state into the grid before the command reads it.
    Paie(u"UPDATE donnees_zovivivazud_dsn SET DSD_I_ETAT = 120 WHERE DSD_ID = 6"_s);
    vue->ChargerGrilleDSN();
    p.Grille()->setCurrentIndex(p.Modele()->index(LigneDe(*p.Modele(), 6), M::ColLibNature));
    p.ActionAnnulerDecl();
    // A cancelling row linked to the DSN, asked for calculation.
    EXPECT_EQ(Paie(u"SELECT ETAB_ID, CTT_ID, DSD_NATURE, DSD_TYPE, DSN_LIEE_ID, DSD_I_ETAT FROM "
                   "donnees_zovivivazud_dsn WHERE DSD_ID > 9"_s),
              QStringList{u"1|10|08|04|106|10"_s});
    EXPECT_EQ(Sup(u"SELECT AD_DSN_A_CALCULER FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 1001 AND AD_PERIODE = '202403'"_s),
              QStringList{u"1"_s});
}

TEST_F(MariaDbGrilleDsn, CalculationRequests)
{
    auto vue = Ouvrir();
    TPanneauDSN& p = *vue->PanneauDSN();
    qeltest::MessagesCaptures messages(mrYes);
    // A monthly DSN for the workshop: its accepted DSN asks to be
    // replaced; the new row asks for a calculation.
    Paie(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_RISQUE_REGIME_MAL) VALUES "
         "(30, 1, 2, '20240101', '300'), (31, 2, 2, '20240101', '200')"_s);
    // The first argument is the establishment. The single message is answered with yes by the
    // capture set up above.
    p.ActionCalculerDSN(2, false);
    // Agricultural and general contracts: one partial DSN of each scope,
    // the accepted one kept.
    EXPECT_EQ(messages.Messages.size(), 1);
    // The two requests differ in scope, 03 and 02, and also in deposit number, 01 then 02. Both
    // start in state 10, waiting for calculation.
    EXPECT_EQ(Paie(u"SELECT DSD_PERIODE, DSD_NATURE, DSD_CHAMP, DSD_DEPOT, DSD_TYPE, DSD_I_ETAT FROM "
                   "donnees_zovivivazud_dsn WHERE ETAB_ID = 2 AND DSD_ID > 9 ORDER BY DSD_ID"_s),
              (QStringList{u"202403|01|03|01|01|10"_s, u"202403|01|02|02|01|10"_s}));
    EXPECT_EQ(Etat(2), u"120"_s);
    EXPECT_EQ(LigneDe(*p.Modele(), 10) >= 0 || LigneDe(*p.Modele(), 11) >= 0, true);
    EXPECT_EQ(Sup(u"SELECT AD_DSN_A_CALCULER FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 1001 AND AD_PERIODE = '202403'"_s),
              QStringList{u"1"_s});

    // An end-of-contract DSN for a contract that left in February: the
    // February DSN is checked, the request made in March, type 3 since
    // February's was accepted.
    Paie(u"INSERT INTO donnees_zovivivazud_dsn (DSD_ID, DSD_PERIODE, ETAB_ID, CTT_ID, DSN_ID, DSD_I_ETAT, "
         "DSD_NATURE, DSD_CHAMP, DSD_TYPE) VALUES (40, '202402', 1, 14, 140, 120, '07', '01', '01')"_s);
    // The message of the monthly request is dropped, so that the count below is that of the
    // end-of-contract request.
    messages.Effacer();
    p.ActionCalculerFCT(1, 14, u"15/02/2024"_s);
    EXPECT_EQ(messages.Messages.size(), 1);
    // Row 40 is left out since the test itself put it there. The exit date, 15/02/2024, leads to
    // the February DSN, whose state 120 is what makes the new request a replacement.
    EXPECT_EQ(Paie(u"SELECT DSD_PERIODE, ETAB_ID, CTT_ID, DSD_NATURE, DSD_TYPE, DSD_I_ETAT FROM "
                   "donnees_zovivivazud_dsn WHERE CTT_ID = 14 AND DSD_NATURE = '07' AND DSD_ID <> 40"_s),
              QStringList{u"202403|1|14|07|03|10"_s});
    // Never accepted before: a normal one.
    Paie(u"DELETE FROM donnees_zovivivazud_dsn WHERE CTT_ID = 14 AND DSD_NATURE = '07'"_s);
    // Same contract and same date as before. Only the accepted DSN is gone, which alone changes
    // the type from 03 to 01.
    p.ActionCalculerFCT(1, 14, u"15/02/2024"_s);
    EXPECT_EQ(Paie(u"SELECT DSD_PERIODE, DSD_TYPE FROM donnees_zovivivazud_dsn WHERE CTT_ID = 14 AND "
                   "DSD_NATURE = '07'"_s),
              QStringList{u"202403|01"_s});
}

// Pictures of the DSN panel and of its menu on the generated DSN of the
// current period, light then dark: the dark ones after the view's theme
// change, which colours the grid again.
class MariaDbCapturesDsn : public MariaDbGrilleDsn
{
protected:
    // Where the capture helpers are told to write. The directory is removed with its contents when
    // the fixture is destroyed.
    QTemporaryDir Images;
};

TEST_F(MariaDbCapturesDsn, PanelAndMenuLightAndDark)
{
    // The theme belongs to the one instance shared by the whole program. It is put back to light
    // on any way out, after the view declared below has been destroyed, so that later tests start
    // from a known state.
    const auto fin = qScopeGuard([] { TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false); });
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
    auto vue = Ouvrir();
    vue->AppliquerTheme();
    vue->resize(1300, 760);
    vue->show();
    TPanneauDSN& p = *vue->PanneauDSN();
    // The grid's background in the light turn, kept for comparison. The light turn must come
    // first, or the dark one would be compared with an unset colour.
    QColor claire;
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre);
        const QString theme = sombre ? u"-sombre"_s : u"-clair"_s;
        if (sombre) {
            TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, true, false);
            vue->AppliquerTheme();
            EXPECT_NE(p.Grille()->palette().color(QPalette::Base), claire);
        } else
            claire = p.Grille()->palette().color(QPalette::Base);
        qeltest::CapturerFenetre(*vue, u"console-dsn"_s + theme, Images.path());
        // The menu drawn over the view where it opened, the picture grown
        // to hold it.
        const QModelIndex cellule = p.Modele()->index(LigneDe(*p.Modele(), 2), M::ColLibEtabSalCtt);
        // The menu opens at a screen position, so the centre of the cell is converted from the
        // grid's viewport, whose coordinates visualRect uses.
        p.AfficherMenuDSN(cellule.row(), p.Grille()->viewport()->mapToGlobal(p.Grille()->visualRect(cellule).center()));
        ASSERT_TRUE(p.Menu()->isVisible());
        QCoreApplication::processEvents();
        // The menu is a window of its own, placed in screen coordinates, and grabbing the view
        // does not include it. Its rectangle is brought into the view's coordinates to draw it
        // where it opened.
        const QRect menu(vue->mapFromGlobal(p.Menu()->geometry().topLeft()), p.Menu()->size());
        const QRect zone = vue->rect().united(menu);
        QImage image(zone.size(), QImage::Format_ARGB32);
        // A new QImage has undefined content, so the parts that neither the view nor the menu
        // covers need a colour.
        image.fill(vue->palette().color(QPalette::Window));
        {
            // The zone may begin at negative coordinates, so both drawings are shifted by its
            // corner: with a menu 20 pixels left of the view, the view is drawn at 20 and the menu
            // at 0. The block ends the painter before the picture is handed on.
            QPainter peintre(&image);
            peintre.drawPixmap(-zone.topLeft(), vue->grab());
            peintre.drawPixmap(menu.topLeft() - zone.topLeft(), p.Menu()->grab());
        }
        qeltest::CapturerImage(image, Images.path(), u"console-dsn-menu"_s + theme);
        p.Menu()->close();
    }
}

// The demo's first file in its open period, through the console's facade
// over the stand-in component and its document store.
class MariaDbGrilleDsnDemo : public qeltest::DemoConsoleMariaDb
{
protected:
    void SetUp() override
    {
        DemoConsoleMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Ged.isValid());
        // A small demo of two files over three periods, generated with the same prefix and
        // passwords as the fixture uses to connect.
        TOptionsDemo o;
        o.NbDossiers = 2;
        o.NbDossiersPaie = 2;
        o.NbPeriodes = 3;
        o.MotDePasseCollaborateurs = MdpCollab;
        o.MotDePasseSysteme = MdpSysteme;
        o.Prefixe = Prefixe;
        o.DossierStructures = qeltest::RepertoireSource() + u"/console/base"_s;
        o.DossierGed = Ged.path();
        TGenerateurDemo g(o);
        g.Ajouter(std::make_unique<TPartieAnnuaireDemo>());
        g.Ajouter(std::make_unique<TPartiePaieDemo>());
        g.Ajouter(std::make_unique<TPartieGedDemo>());
        g.Ajouter(std::make_unique<TPartieDsnDemo>());
        g.Ajouter(std::make_unique<TPartieSuiviDsnDemo>());
        // The directory is given the same folder as the generator, so that the files the component
        // looks for are those the generator writes.
        ReglerAnnuaire(ReglagesAnnuaire::ValeurDossierGed, Ged.path());
        g.Executer(Cnx);
        BaseAnnuaire = TPartieAnnuaireDemo::NomBase(o);
        // The last generated period is the open one, the month the panel displays. The expected
        // texts below take it to be March 2024.
        Periode = PeriodesDemo(o).back();
        AdrId = DossiersDemo(o).front().AdrId;
        // Base names are compared and queried in lower case, with the prefix in front, as the
        // queries below write them in full.
        BasePaie = (Prefixe + TInstallationBases::NomBaseDossier(u"DOS001"_s)).toLower();
        Superviseur = (Prefixe + TInstallationBases::NomBaseZovivivazud()).toLower();
        ASSERT_TRUE(Facade().Connecter(u"C1"_s, MdpCollab, AdresseServeur, BaseAnnuaire));
        Facade().SetCodeCabinetEnCours(u"CAB1"_s);
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
        TFrameZovivivazudDossier::EnregistrerRapportProduction([](const QString&, const QString&) {});
        // With the double's default of 104, a generated DSN that happened to bear that id would
        // get a warning of its own.
        Dsn.DsnAtIncorrecte = -1;
        TGestionDsnCom::Enregistrer(&Dsn);
        TEcransDsn::Enregistrer(&Ecrans);
        // Created last, because its first load already goes through the connected server, the DSN
        // facade and the screens set up above.
        Vue.reset(
            static_cast<TFrameZovivivazudDossier*>(TFrameZovivivazudDossier::Creer(u"DOS001"_s, u"Software\\Essai"_s)));
        ASSERT_NE(Vue, nullptr);
    }
    void TearDown() override
    {
        // The view goes first, while the facades and bases it uses still exist. The registrations
        // are then withdrawn before the fixture's members, to which they point, are destroyed.
        Vue.reset();
        qeltest::AttendreFinVerification();
        TPanneauDSN::EnregistrerChoixFichier({});
        TFrameZovivivazudDossier::EnregistrerRapportProduction({});
        TGestionDsnCom::Enregistrer(nullptr);
        TEcransDsn::Enregistrer(nullptr);
        DemoConsoleMariaDb::TearDown();
    }

    TPanneauDSN& Panneau() { return *Vue->PanneauDSN(); }
    // The grid's row of the open period's row of this nature and state.
    int LigneDe(int Nature, int Etat)
    {
        // Returns the first match, so it identifies a DSN only where the demo has a single one of
        // that nature and state. It gives -1 when none is loaded, as after the last deletion.
        const TModeleGrilleDSN& m = *Panneau().Modele();
        for (int l = 0; l < m.rowCount(); ++l)
            if (m.Ligne(l).Nature == Nature && m.Ligne(l).Etat == Etat)
                return l;
        return -1;
    }
    void Choisir(int Ligne) { Panneau().Grille()->setCurrentIndex(Panneau().Modele()->index(Ligne, M::ColLibNature)); }
    QString Noeud(const QString& Special)
    {
        return Sql(u"SELECT MIN(KEMOGED_ID) FROM `%1`.GED_NOEUD WHERE SPECIAL = '%2'"_s.arg(BaseAnnuaire, Special))
            .value(0);
    }
    QStringList Documents()
    {
        // A picture of the whole document table, one line per document with its columns separated
        // by tabs. Compared before and after a command, it shows moved documents as well as
        // untouched ones.
        return Sql(
            u"SELECT DAA_ID, KEMOGED_ID, DOC_NOM, FICHIER FROM `%1`.GED_DOCUMENT ORDER BY DAA_ID"_s.arg(BaseAnnuaire));
    }
    QString NbDsnTotal()
    {
        // The month's number of DSN is kept in the supervision base, apart from the tracking rows,
        // so a deletion has to update both.
        return Sql(u"SELECT AD_NB_DSN_TOTAL FROM `%1`.AVANCEMENT_DOSSIER WHERE ADR_ID = %2 AND AD_PERIODE = '%3'"_s
                       .arg(Superviseur)
                       .arg(AdrId)
                       .arg(Periode))
            .value(0);
    }

    QTemporaryDir Ged;
    QString Periode;
    int AdrId = 0;
    QString BasePaie;
    QString Superviseur;
    TFacadeDsnTemoin Dsn;
    TEcransTemoin Ecrans;
    // Held by the fixture rather than by each test, so that TearDown decides when it is destroyed.
    std::unique_ptr<TFrameZovivivazudDossier> Vue;
};

TEST_F(MariaDbGrilleDsnDemo, TheOpenPeriodShowsEveryStateAndNatureWithTheDsnFiles)
{
    TPanneauDSN& p = Panneau();
    ASSERT_TRUE(p.Grille()->isEnabled());
    const TModeleGrilleDSN& m = *p.Modele();
    QSet<int> etats, natures;
    const QString siege =
        Sql(u"SELECT ETAB_ID FROM `%1`.ETABLISSEMENT WHERE ETAB_B_ENTREPRISE <> 0"_s.arg(BasePaie)).value(0);
    // Without a head office the comparison in the loop would ask for no marks at all and prove
    // nothing about them.
    ASSERT_FALSE(siege.isEmpty());
    for (int l = 0; l < m.rowCount(); ++l) {
        SCOPED_TRACE(m.Texte(l, M::ColLibEtabSalCtt).toStdString());
        etats << m.Ligne(l).Etat;
        natures << m.Ligne(l).Nature;
        // Every event found; the head office's rows marked, and only they.
        EXPECT_FALSE(m.Texte(l, M::ColLibEtabSalCtt).contains(u"introuvable"_s));
        // Checks both directions at once: the image is required on the head office's rows and must
        // be absent on the others.
        EXPECT_EQ(m.index(l, M::ColLibEtabSalCtt).data(M::RoleImageApres).toString(),
                  QString::number(m.Ligne(l).EtabId) == siege ? u"Infobulle"_s : QString());
    }
    for (int e : {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120})
        EXPECT_TRUE(etats.contains(e)) << e;
    for (int n : {1, 2, 4, 5, 7, 8})
        EXPECT_TRUE(natures.contains(n)) << n;
    EXPECT_TRUE(p.BoutonAmorcage()->isVisibleTo(Vue.get()));
    // The part's five work-stoppage and return rows name both dates of
    // their event.
    const QString dates = u"(09/%1/%2 - 23/%1/%2)"_s.arg(Periode.mid(4, 2), Periode.left(4));
    int arrets = 0;
    for (int l = 0; l < m.rowCount(); ++l)
        if ((m.Ligne(l).Nature == dsdnArretTravail || m.Ligne(l).Nature == dsdnRepriseTravail)
            && m.Texte(l, M::ColLibEtabSalCtt).endsWith(dates))
            ++arrets;
    EXPECT_EQ(arrets, 5);

    // The generated DSN waiting for its deposit: two files, 9 then 10,
    // waiting, and the portal's receipt among the return reports.
    const int attente = LigneDe(dsdnFinContrat, 90);
    ASSERT_GE(attente, 0);
    const QString dsn = QString::number(m.Ligne(attente).DsnId);
    // The criterion DSN_ID ties documents to a DSN. The receipt is the newest document of the
    // store, hence the MAX, and it lies in another node than the two files waiting for deposit.
    EXPECT_EQ(Sql(u"SELECT d.DAA_ID, d.KEMOGED_ID FROM `%1`.GED_DOCUMENT d JOIN `%1`.GED_CRITERE c ON c.DAA_ID = "
                  "d.DAA_ID WHERE c.CODE = 'DSN_ID' AND c.VALEUR = '%2' ORDER BY d.DAA_ID"_s.arg(BaseAnnuaire, dsn)),
              (QStringList{u"9\t"_s + Noeud(NoeudsGed::DsnADeposer), u"10\t"_s + Noeud(NoeudsGed::DsnADeposer),
                           Sql(u"SELECT MAX(DAA_ID) FROM `%1`.GED_DOCUMENT"_s.arg(BaseAnnuaire)).value(0) + u'\t'
                               + Noeud(NoeudsGed::RetoursCrm)}));
    // The closed month before: a refused DSN and the one that replaces it.
    const QStringList precedent =
        Sql(u"SELECT DSD_I_ETAT, DSD_TYPE, DSN_LIEE_ID = (SELECT DSN_ID FROM "
            "`%1`.donnees_zovivivazud_dsn WHERE DSD_I_ETAT = 110 AND DSD_PERIODE < '%2' AND "
            "DSD_NATURE = '02') FROM `%1`.donnees_zovivivazud_dsn WHERE DSD_PERIODE < '%2' "
            "AND DSD_NATURE = '02' AND DSD_I_ETAT IN (90, 110) ORDER BY DSD_ID"_s.arg(BasePaie, Periode));
    // The last column tells whether the row is linked to the refused DSN: 0 for the refused one
    // itself, 1 for its replacement, which has type 03.
    EXPECT_EQ(precedent, (QStringList{u"110\t01\t0"_s, u"90\t03\t1"_s}));
}

TEST_F(MariaDbGrilleDsnDemo, AcceptedByHandTheDsnFilesGoToTheDepositHistory)
{
    TPanneauDSN& p = Panneau();
    const int ligne = LigneDe(dsdnFinContrat, 90);
    ASSERT_GE(ligne, 0);
    // Noted before the command: once accepted, the row can no longer be found by its state 90, and
    // the loop below looks for it by this id.
    const int dsn = p.Modele()->Ligne(ligne).DsnId;
    QStringList avant = Documents();
    Dsn.Appels.clear();
    Choisir(ligne);
    // Posted first so that it runs inside the modal dialog. Item 2 is the accepted state.
    QTimer::singleShot(0, [] {
        if (auto* f = qobject_cast<TFormModifEtatDecl*>(QApplication::activeModalWidget())) {
            f->Item(2)->setChecked(true);
            f->accept();
        }
    });
    p.ActionModifierEtatDecl();
    EXPECT_EQ(Dsn.Appels, QStringList{u"MajEtatDsn DOS001 mars 2024 %1 %2 40"_s.arg(AdrId).arg(dsn)});
    int etat = 0;
    for (int l = 0; l < p.Modele()->rowCount(); ++l)
        if (p.Modele()->Ligne(l).DsnId == dsn)
            etat = p.Modele()->Ligne(l).Etat;
    EXPECT_EQ(etat, 120);
    // Both files of the DSN moved; the receipt and every other document
    // where they were.
    const QString attente = Noeud(NoeudsGed::DsnADeposer);
    const QString histo = Noeud(NoeudsGed::DsnHistoDepot);
    for (QString& d : avant)
        if (d.startsWith(u"9\t"_s) || d.startsWith(u"10\t"_s)) {
            ASSERT_EQ(d.section(u'\t', 1, 1), attente);
            // Builds the expected table from the earlier one by replacing the node alone. The id
            // in front and the name and file behind are kept, so a change to either would fail the
            // comparison.
            d = d.section(u'\t', 0, 0) + u'\t' + histo + u'\t' + d.section(u'\t', 2);
        }
    EXPECT_EQ(Documents(), avant);
}

TEST_F(MariaDbGrilleDsnDemo, SavingCopiesTheNewestStoredFile)
{
    TPanneauDSN& p = Panneau();
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString cible = dossier.filePath(u"envoi.dsn"_s);
    {
        QFile f(cible);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Filler that must vanish entirely. If the stored file is shorter than 5000 bytes, a copy
        // that failed to truncate would leave a tail of it.
        f.write(QByteArray(5000, 'x'));
    }
    QString propose;
    TPanneauDSN::EnregistrerChoixFichier([&](QWidget*, const QString& P) {
        propose = P;
        return cible;
    });
    Choisir(LigneDe(dsdnFinContrat, 90));
    p.ActionEnregistrerDSN();
    EXPECT_EQ(QFileInfo(propose).absolutePath(), QFileInfo(QELChemin::CheminBureau()).absoluteFilePath());
    // Document 10, the later one, though "9" sorts after "10" as a text.
    const QString recent =
        Ged.filePath(Sql(u"SELECT FICHIER FROM `%1`.GED_DOCUMENT WHERE DAA_ID = 10"_s.arg(BaseAnnuaire)).value(0));
    QProcess cmp;
    cmp.start(u"cmp"_s, {recent, cible});
    ASSERT_TRUE(cmp.waitForFinished(30000));
    EXPECT_EQ(cmp.exitCode(), 0) << cmp.readAllStandardOutput().toStdString();
    // No temporary file left beside it.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files), QStringList{u"envoi.dsn"_s});
}

TEST_F(MariaDbGrilleDsnDemo, DeletionRefusedKeptOrDoneLowersTheCount)
{
    TPanneauDSN& p = Panneau();
    QTemporaryDir journal;
    ASSERT_TRUE(QELLog::CreerFichierLog(journal.path(), u"test.rpt"_s, true));
    const auto fin = qScopeGuard([] { QELLog::Finaliser(); });
    // The count is read from the base rather than fixed here, so the test does not depend on how
    // many DSN the demo contains.
    const int total = NbDsnTotal().toInt();
    // The DSN that the last three cases share. Its id is kept because its row is gone by the end.
    const int calculee = p.Modele()->Ligne(LigneDe(dsdnFinContrat, 30)).DsnId;
    ASSERT_GT(calculee, 0);
    // The order matters: the last three cases use the same row, which must survive the refusal and
    // the failure before it is deleted. The first two show that a yes does not help for a DSN that
    // is accepted or being generated.
    const struct
    {
        const char* Nom;
        int Nature;
        int Etat;
        int Reponse;
        bool Echec;
        const char* Message;
        bool Supprimee;
    } cas[] = {
        {"accepted", dsdnFinContrat, 120, mrYes, false, "La DSN est acceptée.\r\nLa suppression est impossible.",
         false},
        {"being generated", dsdnFinContratUnique, 70, mrYes, false,
         "DSN en cours d'acceptation ou de refus : suppression impossible.", false},
        {"answered no", dsdnFinContrat, 30, mrNo, false, "Souhaitez-vous supprimer la DSN ?", false},
        {"the DSN module fails", dsdnFinContrat, 30, mrYes, true, "Le module DSN a refusé.", false},
        {"deleted", dsdnFinContrat, 30, mrYes, false, "Souhaitez-vous supprimer la DSN ?", true},
    };
    int attendu = total;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const int ligne = LigneDe(c.Nature, c.Etat);
        ASSERT_GE(ligne, 0);
        const int id = p.Modele()->Ligne(ligne).Id;
        Dsn.Appels.clear();
        // Set again for each case, so that the failure of one does not carry over to the deletion
        // that follows.
        Dsn.DsnEnEchec = c.Echec ? calculee : -1;
        qeltest::MessagesCaptures messages(c.Reponse);
        Choisir(ligne);
        p.Action(TMenuDSN::Supprimer)->trigger();
        ASSERT_FALSE(messages.Messages.isEmpty());
        // Only the last message counts: in the failing case the question comes first and the
        // module's error after it.
        EXPECT_EQ(messages.Messages.last(), QString::fromUtf8(c.Message));
        const bool reste =
            !Sql(u"SELECT 1 FROM `%1`.donnees_zovivivazud_dsn WHERE DSD_ID = %2"_s.arg(BasePaie).arg(id)).isEmpty();
        EXPECT_EQ(reste, !c.Supprimee);
        if (c.Supprimee)
            --attendu;
        // Checked after each case, so a refused or failed deletion that lowered the count would
        // show, and not just a missing decrease at the end.
        EXPECT_EQ(NbDsnTotal().toInt(), attendu);
        const bool facade = Dsn.Appels.contains(u"SupprimerDsn mars 2024 %1 %2"_s.arg(AdrId).arg(calculee));
        // The module is called in the failing case too, since the double records the call before
        // it throws. The tracking row nevertheless stays, which shows that it is removed only
        // after the module has agreed.
        EXPECT_EQ(facade, c.Echec || c.Supprimee) << Dsn.Appels.join(u'\n').toStdString();
    }
    EXPECT_EQ(LigneDe(dsdnFinContrat, 30), -1);
    QFile f(QELLog::ObtenirNomFichierErreurEnCours());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll())
                    .contains(u"TFrameZovivivazudDossier.ActionSupprimerDSNExecute(): Echec de suppression (Le "
                              "module DSN a refusé.)"_s));
}

TEST_F(MariaDbGrilleDsnDemo, ReturnReportsOfADepositedDsnInTheirWindow)
{
    TEcransDsnFenetres ecrans;
    // Replaces the recording double by the real screens for this test, as the window itself is to
    // be read.
    TEcransDsn::Enregistrer(&ecrans);
    EXPECT_EQ(TEcransDsn::Ecrans().RecupererTypeCRNature(u"71"_s), TTypeCR::tcrAA);
    // A deposited DSN with reports filed.
    const QStringList deposees = Sql(
        u"SELECT DISTINCT c.VALEUR FROM `%1`.GED_CRITERE c JOIN `%1`.GED_DOCUMENT d ON d.DAA_ID = c.DAA_ID "
        "WHERE d.ADR_CODE = 'DOS001' AND d.KEMOGED_ID = %2 AND c.CODE = 'DSN_ID' AND d.DOC_NOM LIKE 'Retour 71%'"_s.arg(
            BaseAnnuaire, Noeud(NoeudsGed::RetoursCrm)));
    ASSERT_FALSE(deposees.isEmpty());
    // Its tracking row lies in a closed month, out of the panel's grid: the
    // window is opened as the panel's command opens it.
    const QString dsd =
        Sql(u"SELECT DSD_ID FROM `%1`.donnees_zovivivazud_dsn WHERE DSN_ID = %2"_s.arg(BasePaie, deposees.first()))
            .value(0);
    ASSERT_FALSE(dsd.isEmpty());
    QStringList natures, etats;
    QString titre, texteAA;
    // The window is modal, so everything read from it is collected here, inside its event loop.
    // Closing it at the end lets the call below return and the checks run.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TFormLectureCRMs*>(QApplication::activeModalWidget());
        if (!f)
            return;
        titre = f->windowTitle();
        const QAbstractItemModel& m = *f->Grille->model();
        for (int l = 0; l < m.rowCount(); ++l) {
            // The panel shows one report at a time, so each row is selected before its details are
            // read.
            f->SelectionnerLigne(l);
            natures << m.index(l, 0).data().toString();
            // Found by object name and possibly absent, depending on the report. A missing or
            // hidden box adds an empty text, which keeps the states aligned with the natures.
            auto* boite = f->AdvPanelCRM->findChild<QLineEdit*>(u"AdvEditNivAcceptEnvoi"_s);
            etats << (boite && boite->isVisible() ? boite->text() : QString());
            if (f->CRMCourant()->CodeNature() == u"71"_s)
                texteAA = f->AdvPanelCRM->findChild<QPlainTextEdit*>()->toPlainText();
        }
        f->reject();
    });
    qeltest::MessagesCaptures messages;
    // Takes the id of the tracking row, as the recording double also shows, not that of the DSN.
    TEcransDsn::Ecrans().AfficherLectureCRMs(&Panneau(), u"DOS001"_s, dsd.toLongLong(), u"Siège"_s);
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
    EXPECT_TRUE(titre.startsWith(u"DSN "_s)) << titre.toStdString();
    // Sorted by nature; the URSSAF receipt (60) is not listed.
    EXPECT_EQ(
        natures,
        (QStringList{u"Accusé d'enregistrement / Avis de rejet"_s, u"Certificat de conformité / Bilan d'anomalies"_s,
                     u"AERs CDDU-D"_s, u"CR métier"_s, u"Compte-rendu métier"_s}));
    EXPECT_EQ(etats, (QStringList{u"OK"_s, u"OK"_s, u"KO"_s, u"Anomalie"_s, u"OK"_s}));
    // The ligature œ does not exist in Latin-1, so finding it shows that the report's text came
    // through in the right encoding.
    EXPECT_TRUE(texteAA.contains(u"œuvres"_s)) << texteAA.toStdString();
}

} // namespace
