// A client file's view on a small file of the test's own: the employees
// grid of each period and payslip filter (rows, merged chains, images by
// name, dates, counts, comments, date columns shown or not), the period
// navigation and its closing, the refresh, the closing of the view, the
// sort kept in the registry, the node states and the search. With nothing
// saved, the grid is sorted on the code within each establishment. Every value
// expected is the test's own data, written with the mariadb client.
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/ModeleGrilleSalaries.h"
#include "dsn/bridge/facade/GestionDsnCom.h"
#include "console/gestion/ReinitialisationPeriode.h"
#include "console/gestion/ServicesVueDossier.h"
#include "console/base/InstallationBases.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "console/tests/DossierEssaiMariaDb.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "console/tests/services/GestionDsnComEssai.h"
#include "testsupport/MessagesCaptures.h"
#include "demo/generateur/PartieReinitialisationDemo.h"
#include "ui/dialogs/FormErreurs.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using M = TModeleGrilleSalaries;

// Records the calls the view makes to the DSN facade. The fixture registers one before any view
// opens, so the test on closing the tab can read which address ids were released.
class TGestionDsnComTemoin : public qeltest::TGestionDsnComEssai
{
public:
    // Appending, not overwriting, makes a second call for the same file visible as a second entry.
    // The base implementation is not called.
    void FermerDossier(qint64 AdrId) override { Fermes << AdrId; }
    QList<qint64> Fermes;
};

// Each test gets freshly installed databases, filled by Remplir with the same small file, then
// opens views over them with Ouvrir. The tests change data behind the view's back through Paie,
// Sup and Client, so a view already open shows a change only after ChargerGrilles or
// ActionRafraichir.
class MariaDbVueDossier : public qeltest::FenetresConsoleMariaDb
{
protected:
    // Registry root given to every view the fixture opens. The view keeps its settings under this
    // root followed by its class name, so two views opened in the same test share their saved
    // sort.
    static inline const QString Racine = u"Software\\Essai\\Fenetres"_s;

    void SetUp() override
    {
        FenetresConsoleMariaDb::SetUp();
        // A fatal assertion only leaves the function it stands in, so a failure inside the base
        // SetUp comes back here as a normal return. Without this test the installation would go on
        // over databases that are not ready.
        if (HasFatalFailure())
            return;
        Installer({u"DOS001"_s});
        if (HasFatalFailure())
            return;
        // The rows go into the databases that Installer has just created, hence the order.
        Remplir();
        // The callback writes into this fixture's list, so it must be withdrawn in TearDown: the
        // registration is static and would otherwise outlive the object it captures.
        TFrameZovivivazudDossier::EnregistrerRapportProduction(
            [this](const QString& Code, const QString& Periode) { Rapports << Code + u'|' + Periode; });
        TGestionDsnCom::Enregistrer(&Dsn);
    }
    // The registrations are global to the process, while Dsn and the report callback belong to
    // this fixture. They are withdrawn before the base class takes its environment down, so the
    // next test starts with none of them.
    void TearDown() override
    {
        // SetUp does not register a factory. The tests that open the view inside a window do it
        // themselves, and this withdraws theirs, even after a fatal assertion has cut the test
        // short.
        TFabriqueVueDossier::Enregistrer({});
        TFrameZovivivazudDossier::EnregistrerRapportProduction({});
        TGestionDsnCom::Enregistrer(nullptr);
        FenetresConsoleMariaDb::TearDown();
    }

    // Runs a statement on the payroll database of DOS001 outside the program's own connection. A
    // result row comes back as one string with its columns separated by '|', as the refresh test
    // expects it; the demo fixture further down splits its rows on tabs instead.
    QStringList Paie(const QString& Requete) { return Client(Nom(u"paie_dos001"_s), Requete); }

    // Three periods, March 2024 open; two establishments, the second
    // without a tracked contract; a chain (12 then 13), a contract entering
    // in March (11), a recalled one (14).
    void Remplir()
    {
        // The two earlier periods are written as closed; the boolean is what tells the open period
        // from them.
        for (const char* p : {"202401", "202402"})
            Avancement(1001, QLatin1String(p), false, 3, 3, 3, 3, 3, 3, 1, 1);
        Avancement(1001, u"202403"_s, true, 5, 5, 3, 1, 5, 1, 0, 0);
        // The payroll rows come from a shared helper that only knows how to issue statements; the
        // callback decides which database receives them. The address id must be the one given to
        // Avancement, since the view joins both sides through it.
        qeltest::RemplirPaieEssai([this](const QString& R) { Paie(R); }, 1001);
    }

    // The caller owns the view, and leaving the scope destroys it. The sort test relies on this to
    // close one view, read the registry and open the next.
    std::unique_ptr<TFrameZovivivazudDossier> Ouvrir()
    {
        // The factory returns the general view type. The cast needs no run-time check because this
        // is the class's own creation function.
        return std::unique_ptr<TFrameZovivivazudDossier>(
            static_cast<TFrameZovivivazudDossier*>(TFrameZovivivazudDossier::Creer(u"DOS001"_s, Racine)));
    }

    // A row as the grid shows it: code, name, job, entry, exit, the
    // images of code, entry, calculation, payslips, validation and
    // transfer, the validation and transfer dates, the payslip count, the
    // contract and the comment.
    static QString Rendu(const TModeleGrilleSalaries& G, int L)
    {
        const auto texte = [&](int C) { return G.index(L, C).data().toString(); };
        // Images are compared by their name, read through the model's own role, so no pixmap has
        // to be drawn or compared.
        const auto image = [&](int C) { return G.index(L, C).data(M::RoleImage).toString(); };
        // Sixteen fields, always in this order, empty ones included. For contract 11 in March:
        // code S002, name, job, entry 05/03/2024, no exit, images Salariee_presente, Sablier and
        // MiseAJour, five empty fields, then 0 payslips, contract 11 and no comment. A field added
        // here shifts every expected row below.
        QStringList r{
            texte(M::ColMATRICULE),   texte(M::ColSALARIE),   texte(M::ColEMPLOI),      texte(M::ColDATE_ENTREE),
            texte(M::ColDATE_SORTIE), image(M::ColMATRICULE), image(M::ColDATE_ENTREE), image(M::ColCALCUL_BUL),
            image(M::ColVOIR_BUL),    image(M::ColVALID_BUL), image(M::ColGENER_VIR),   texte(M::ColVALID_BUL),
            texte(M::ColGENER_VIR),   texte(M::ColNB_BUL),    texte(M::ColCTT_ID),      texte(M::ColINFOS)};
        return r.join(u'|');
    }
    // Goes through the model's rows, not the widget's, so rows folded away and hidden columns are
    // rendered too. With one string per row, a failed comparison points at the row that differs.
    static QStringList Rendu(const TFrameZovivivazudDossier& V)
    {
        QStringList r;
        for (int l = 0; l < V.ModeleSalaries()->rowCount(); ++l)
            r << Rendu(*V.ModeleSalaries(), l);
        return r;
    }

    TGestionDsnComTemoin Dsn;
    QStringList Rapports;
};

// The establishment rows' and contract rows' expected texts.
const QString Siege = u"00011-(E01) Siège|||||Etablissement||"_s;
// A complete row of sixteen fields, since this establishment never shows an action image. The text
// for Siège stops just before the calculation image, and each case adds the nine fields that
// follow. Having no registration code, Atelier shows nothing between the dash and the space.
const QString Atelier = u"00022- Atelier|||||Etablissement||||||||||"_s;

TEST_F(MariaDbVueDossier, GridOfEachPeriodAndFilter)
{
    // No expected row carries contract 99, so at first no contract shown has a stored document and
    // S002's entry keeps its Sablier image. The second half of the test names contract 11 instead
    // and expects Valide there.
    Cabinet->ContratsAvecDocument.insert(u"DOS001"_s, {u"99"_s});
    auto vue = Ouvrir();
    ASSERT_EQ(vue->PeriodeAfficheeZovivivazud(), u"202403"_s);
    // Opening the view brings the file's payroll database up to date, and does so once: a repeated
    // call would add a second entry.
    EXPECT_EQ(Cabinet->BasesMisesAJour, QStringList{u"DOS001"_s});
    const QString mars = u"Bulletin du 01/03/2024 au 31/03/2024 Prime\r\n"_s;
    // The leading line break is the one that joins the two comments of a chain. It is there
    // although contract 12 has no comment; contract 13 shown alone, in the error case, has the
    // same text without it.
    const QString chaine = u"\r\nBulletin du 11/03/2024 au 31/03/2024 Taux\r\n"_s;
    const struct
    {
        const char* Nom;
        // Position in the view's list of periods, not a period code: 2 is March 2024 and 1 is
        // February.
        int Periode;
        // Position in the payslip combo: 0 shows every contract, 1 those in error, 2 those
        // calculated, 3 those validated.
        int Filtre;
        QStringList Lignes;
        // Whether the entry date column must be visible, which follows the rows shown: it appears
        // as soon as one of them has an entry date. Under the error filter, S003 is reduced to
        // contract 13, which enters on 11/03/2024 and has no exit, so entry is shown and exit
        // hidden.
        bool Entree;
        bool Sortie;
    } cas[] = {
        {"mars, tous",
         2,
         0,
         {Siege
              + u"MiseAJour|Previsualisation_bulletin_pdf|Valider_les_bulletins|Paie\\Virement_salaire_effectue|||||"_s,
          u"S001|Martin Alice|Comptable|||Salarie_present||Valide|Previsualisation_bulletin_pdf|||28/03/2024|"
          "30/03/2024|1|10|"_s
              + mars,
          u"S002|Dupont Bob|Vendeur|05/03/2024||Paie\\Salariee_presente|Sablier|MiseAJour||||||0|11|"_s,
          // The chain: the second contract's job and id, both payslips, its
          // state and comment; the first one's exit.
          u"S003|Petit Chloé|Assistante||10/03/2024|Paie\\Salariee_presente||Erreur_de_calcul|"
          "Previsualisation_bulletin_pdf|||||2|13|"_s
              + chaine,
          u"S004|Roux Denis|Magasinier|||Paie\\Salarie_sorti||Valide|Previsualisation_bulletin_pdf|||||1|14|"_s,
          Atelier},
         true,
         true},
        {"mars, en erreur",
         2,
         1,
         {Siege + u"||||||||"_s,
          u"S003|Petit Chloé|Assistante|11/03/2024||Paie\\Salariee_presente|Sablier|Erreur_de_calcul||||||1|13|"
          "Bulletin du 11/03/2024 au 31/03/2024 Taux\r\n"_s,
          Atelier},
         true,
         false},
        {"mars, calculés",
         2,
         2,
         {Siege + u"|Previsualisation_bulletin_pdf|Valider_les_bulletins||||||"_s,
          u"S003|Petit Chloé|Stagiaire||10/03/2024|Paie\\Salariee_presente||Valide|Previsualisation_bulletin_pdf|||"
          "||1|12|"_s,
          u"S004|Roux Denis|Magasinier|||Paie\\Salarie_sorti||Valide|Previsualisation_bulletin_pdf|||||1|14|"_s,
          Atelier},
         false,
         true},
        {"mars, validés",
         2,
         3,
         {Siege + u"|Previsualisation_bulletin_pdf||Paie\\Virement_salaire_effectue|||||"_s,
          u"S001|Martin Alice|Comptable|||Salarie_present||Valide|Previsualisation_bulletin_pdf|||28/03/2024|"
          "30/03/2024|1|10|"_s
              + mars,
          Atelier},
         false,
         false},
        // Before the exit and the recall's period: present employees
        // waiting for their payslips; no date column.
        {"février, tous",
         1,
         0,
         {Siege + u"||||||||"_s, u"S001|Martin Alice|Comptable|||Salarie_present||En_attente||||||0|10|"_s,
          u"S003|Petit Chloé|Stagiaire|||Salarie_present||En_attente||||||0|12|"_s,
          u"S004|Roux Denis|Magasinier|||Salarie_present||En_attente||||||0|14|"_s, Atelier},
         false,
         false},
    };
    // One view serves all the cases, so each also checks that nothing remains of the previous one,
    // such as a merged chain or a date column that should have gone again.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        vue->ComboBulCalc()->setCurrentIndex(c.Filtre);
        vue->NaviguerPeriode(c.Periode);
        // The explicit load is needed to be sure the filter is applied: the first four cases stay
        // on period 2, where only the combo changes.
        vue->ChargerGrilles();
        EXPECT_EQ(Rendu(*vue), c.Lignes);
        EXPECT_EQ(vue->GrilleSalaries()->isColumnHidden(M::ColDATE_ENTREE), !c.Entree);
        EXPECT_EQ(vue->GrilleSalaries()->isColumnHidden(M::ColDATE_SORTIE), !c.Sortie);
        // From the contract id on, the columns only carry data for the program and must stay
        // hidden. Rendu still reads them, since it asks the model.
        for (int col = M::ColCTT_ID; col < M::NbColonnes; ++col)
            EXPECT_TRUE(vue->GrilleSalaries()->isColumnHidden(col)) << col;
    }

    // A stored contract document; the colours of an establishment and of a
    // payslip seen; the hints.
    Cabinet->ContratsAvecDocument.insert(u"DOS001"_s, {u"11"_s});
    // Back to the full March grid, because the row numbers below count on its six rows: 0 Siège, 1
    // S001, 2 S002, 3 S003, 4 S004, 5 Atelier.
    vue->ComboBulCalc()->setCurrentIndex(0);
    vue->NaviguerPeriode(2);
    vue->ChargerGrilles();
    const TModeleGrilleSalaries& g = *vue->ModeleSalaries();
    EXPECT_EQ(g.index(2, M::ColDATE_ENTREE).data(M::RoleImage).toString(), u"Valide"_s);
    EXPECT_EQ(g.index(2, M::ColDATE_ENTREE).data(Qt::ToolTipRole).toString(), u"Contrat généré"_s);
    // The hidden contract state column agrees with the image: 1 once the document exists.
    EXPECT_EQ(g.index(2, M::ColETAT_CONTRAT).data().toString(), u"1"_s);
    EXPECT_EQ(g.index(0, M::ColSALARIE).data(Qt::BackgroundRole).value<QColor>(), QColor(0xAD, 0xD3, 0xBF));
    EXPECT_EQ(g.index(1, M::ColVOIR_BUL).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFE, 0xEC, 0xCB));
    // S004 has a payslip to preview, like S001, but gets no colour: the background marks a payslip
    // that was seen, not one that exists.
    EXPECT_FALSE(g.index(4, M::ColVOIR_BUL).data(Qt::BackgroundRole).isValid());
    // Row 3 is the chain of contracts 12 and 13. Contract 12 is calculated without error, so the
    // hint shows that the second contract's state is the one kept.
    EXPECT_EQ(g.index(3, M::ColCALCUL_BUL).data(Qt::ToolTipRole).toString(), u"En erreur"_s);
    // The same column has two hints: the plural on an establishment's row, where the action covers
    // its payslips, and the singular on a contract's row.
    EXPECT_EQ(g.index(0, M::ColVOIR_BUL).data(Qt::ToolTipRole).toString(), u"Edition des bulletins"_s);
    EXPECT_EQ(g.index(1, M::ColVOIR_BUL).data(Qt::ToolTipRole).toString(), u"Edition d'un bulletin"_s);
    EXPECT_EQ(g.index(0, M::ColVALID_BUL).data(Qt::ToolTipRole).toString(), u"Validation"_s);
    EXPECT_EQ(g.index(0, M::ColGENER_VIR).data(Qt::ToolTipRole).toString(), u"Virements"_s);
    // The establishment's label over its three first columns; the
    // establishment without a contract is no node.
    EXPECT_EQ(vue->GrilleSalaries()->columnSpan(0, M::ColMATRICULE), 3);
    EXPECT_TRUE(g.EstNoeud(0));
    EXPECT_FALSE(g.EstNoeud(5));
}

TEST_F(MariaDbVueDossier, NavigationAndTheClosingButtonFollowThePeriod)
{
    auto vue = Ouvrir();
    // Checked first and fatally, because the cases below move along this list and count on exactly
    // three periods.
    ASSERT_EQ(vue->ListePeriode(), (QStringList{u"202401"_s, u"202402"_s, u"202403"_s}));
    // The closing needs every DSN accepted and every contract validated.
    Sup(u"UPDATE AVANCEMENT_DOSSIER SET AD_NB_DSN_TOTAL = 1, AD_NB_DSN_ACCEPTER = 1"_s);
    Paie(u"UPDATE CONTRAT SET CTT_I_ETAT = 100"_s);
    // The view read the counters and contract states when it opened; without a reload the closing
    // button would still reflect the old ones.
    vue->ChargerGrilles();
    // The cases form one walk and cannot be reordered: each starts on the period the one before it
    // left, from March down to January and back. The attempts beyond an end must leave the period
    // unchanged. Before January the handler is called directly, because clicking a disabled button
    // does nothing and would not exercise its own limit.
    const struct
    {
        const char* Nom;
        std::function<void()> Action;
        QString Periode;
        QString Texte;
        // Premier holds for the first and previous buttons, Suivant for the next and last ones,
        // since each pair reaches its end on the same period. Validation tells whether the closing
        // button is offered, which happens on the open period only.
        bool Premier, Suivant, Validation;
    } cas[] = {
        {"ouverture", [] {}, u"202403"_s, u"mars 2024"_s, true, false, true},
        {"suivante sur la dernière", [&] { vue->BoutonSuivant()->click(); }, u"202403"_s, u"mars 2024"_s, true, false,
         true},
        {"précédente", [&] { vue->BoutonPrecedent()->click(); }, u"202402"_s, u"février 2024"_s, true, true, false},
        {"première", [&] { vue->BoutonPremier()->click(); }, u"202401"_s, u"janvier 2024"_s, false, true, false},
        {"précédente sur la première", [&] { vue->XPBitBtnPrecedentClick(); }, u"202401"_s, u"janvier 2024"_s, false,
         true, false},
        {"dernière", [&] { vue->BoutonDernier()->click(); }, u"202403"_s, u"mars 2024"_s, true, false, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        c.Action();
        EXPECT_EQ(vue->PeriodeAfficheeZovivivazud(), c.Periode);
        EXPECT_EQ(vue->PeriodeAffichee(), c.Texte);
        EXPECT_EQ(vue->EditPeriode()->text(), c.Texte);
        EXPECT_EQ(vue->BoutonPremier()->isEnabled(), c.Premier);
        EXPECT_EQ(vue->BoutonPrecedent()->isEnabled(), c.Premier);
        EXPECT_EQ(vue->BoutonSuivant()->isEnabled(), c.Suivant);
        EXPECT_EQ(vue->BoutonDernier()->isEnabled(), c.Suivant);
        // isVisibleTo answers for the button's own state, whether or not the view has been shown
        // on screen; isVisible would also depend on the view.
        EXPECT_EQ(vue->BoutonOuverturePeriode()->isVisibleTo(vue.get()), c.Validation);
        if (c.Validation) {
            EXPECT_TRUE(vue->BoutonOuverturePeriode()->isEnabled());
        }
    }
    // A contract not validated keeps the period from closing.
    Paie(u"UPDATE CONTRAT SET CTT_I_ETAT = 50 WHERE CTT_ID = 10"_s);
    vue->ChargerGrilles();
    // The walk ended on March, the open period, so the button is still offered. A contract that is
    // not validated disables it and does not hide it.
    EXPECT_TRUE(vue->BoutonOuverturePeriode()->isVisibleTo(vue.get()));
    EXPECT_FALSE(vue->BoutonOuverturePeriode()->isEnabled());
    // Navigating starts from the first contract row.
    vue->GrilleSalaries()->setCurrentIndex(vue->ModeleSalaries()->index(4, M::ColMATRICULE));
    // Row 4 was current in March. In February that position holds Atelier, so keeping the old
    // number would land on an establishment; the current row must instead be 1, the first
    // contract.
    vue->BoutonPrecedent()->click();
    EXPECT_EQ(vue->GrilleSalaries()->currentIndex().row(), 1);
}

// Closing March with the JEI/JEU check: the lines it finds are shown, the
// period closes whatever the answer, the view and the window's title show
// April.
TEST_F(MariaDbVueDossier, ClosingThePeriodShowsTheCheckAndTheNextPeriod)
{
    // Both conditions of the closing, as in the navigation test. If one is missing, the button
    // stays disabled and the assertion before the click stops the test.
    Sup(u"UPDATE AVANCEMENT_DOSSIER SET AD_NB_DSN_TOTAL = 1, AD_NB_DSN_ACCEPTER = 1"_s);
    Paie(u"UPDATE CONTRAT SET CTT_I_ETAT = 100"_s);
    // Sets the ceiling the check reads. A monthly 1000 makes 12000 a year, and five times that is
    // 60000. The two amounts below sit on either side: 60000 is accepted, and 60001 is reported
    // because the limit must be passed, not just reached.
    Client(Nom(u"c_paieqel"_s),
           u"INSERT INTO variable (var_i_code, var_i_annee, var_i_mois, VAR_R_BASE_SAL) "
           "VALUES (1, 2024, 1, 1000)"_s);
    const struct
    {
        const char* Nom;
        qint64 Montant; // year to date, in euros
        QStringList Lignes;
    } cas[] = {
        {"sous le plafond", 60000, {}},
        {"au-dessus",
         60001,
         {u"La limite d'exonération JEI / JEU (5 fois le plafond annuel de la Sécurité Sociale sur l'année "
          "civile) est dépassée pour Siège. Nous vous conseillons de neutraliser temporairement l'exonération "
          "JEI / JEU sur les contrats concernées jusqu'à la fin de l'année civile en cours"_s}},
    };
    // The first pass really closes March, so each pass puts the file back: April's rows are
    // removed, March is open again and every contract is validated.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Sup(u"DELETE FROM AVANCEMENT_DOSSIER WHERE AD_PERIODE > '202403'"_s);
        // The comparison yields 1 for March and 0 for every other period, so a single statement
        // opens the one and closes the rest.
        Sup(u"UPDATE AVANCEMENT_DOSSIER SET AD_B_EN_COURS = (AD_PERIODE = '202403')"_s);
        Paie(u"DELETE FROM DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE > '202403'"_s);
        Paie(u"UPDATE CONTRAT SET CTT_I_ETAT = 100"_s);
        // Contract 10 belongs to Siège, the establishment the expected message names. It is given
        // an exemption type because the check is about exempted contracts.
        Paie(u"UPDATE CONTRAT SET CTT_TYPE_EXO = '57' WHERE CTT_ID = 10"_s);
        // With every other line gone, the year's total is exactly the amount of the case.
        Paie(u"DELETE FROM LIGNE_BULLETIN"_s);
        Paie(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_9) VALUES (100, 2360, %1)"_s.arg(c.Montant));
        // Must come before the window is built: its constructor creates the file's view through
        // this factory, and the view is then the second one, at index 1.
        TFabriqueVueDossier::Enregistrer(&TFrameZovivivazudDossier::Creer);
        TFormZovivivazudCabinet f(u"DOS001"_s);
        ASSERT_EQ(f.NbVues(), 2);
        auto* vue = qobject_cast<TFrameZovivivazudDossier*>(f.Vue(1));
        ASSERT_NE(vue, nullptr);
        EXPECT_TRUE(f.Titre().endsWith(u"Période en cours mars 2024"_s)) << f.Titre().toStdString();
        QStringList montrees;
        bool formulaire = false;
        QTimer minuterie;
        // The click below does not return while the list of errors is open, since that is a modal
        // form with its own event loop. The timer keeps firing inside that loop, copies the lines
        // and then dismisses the form; without it the test would wait for ever.
        QObject::connect(&minuterie, &QTimer::timeout, [&] {
            if (auto* erreurs = qobject_cast<TFormErreurs*>(QApplication::activeModalWidget())) {
                formulaire = true;
                EXPECT_EQ(erreurs->windowTitle(), u"Contrôles"_s);
                for (int i = 0; i < erreurs->ListBoxErreurs->count(); ++i)
                    montrees << erreurs->ListBoxErreurs->item(i)->text();
                // Comes after the copy of the lines. Refusing the form does not cancel the
                // closing, as the checks after the click show.
                erreurs->reject();
            }
        });
        minuterie.start(20);
        // A click on a disabled button is silently ignored, so this makes an unmet condition fail
        // here instead of showing up as a wrong period later.
        ASSERT_TRUE(vue->BoutonOuverturePeriode()->isEnabled());
        vue->BoutonOuverturePeriode()->click();
        minuterie.stop();
        // The form must not appear at all when there is nothing to report; comparing the lines
        // alone would not tell an empty form from none.
        EXPECT_EQ(formulaire, !c.Lignes.isEmpty());
        EXPECT_EQ(montrees, c.Lignes);
        // A list of exactly one period shows both that April is open and that March no longer is.
        EXPECT_EQ(Sup(u"SELECT AD_PERIODE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 1001 AND AD_B_EN_COURS = 1"_s),
                  QStringList{u"202404"_s});
        // The same view object moves on to the new period by itself, without being opened again.
        EXPECT_EQ(vue->PeriodeAfficheeZovivivazud(), u"202404"_s);
        EXPECT_EQ(vue->PeriodeAffichee(), u"avril 2024"_s);
        EXPECT_TRUE(f.Titre().endsWith(u"Période en cours avril 2024"_s)) << f.Titre().toStdString();
        f.close();
    }
}

// F5 writes the directory's record byte for byte into every establishment,
// then shows what the mariadb client changed meanwhile.
// The current row takes the theme's selection colours in each theme, a
// light one after a dark one included (the grids' palettes go from theme to
// theme: a colour set once stayed).
TEST_F(MariaDbVueDossier, TheCurrentRowTakesEachThemesSelectionColours)
{
    auto vue = Ouvrir();
    // Has the view take the theme already set on the application, then compares its two grids with
    // the application's palette. It must run after the theme module has been switched, since the
    // view only picks up what is current.
    const auto verifier = [&](const char* Theme) {
        SCOPED_TRACE(Theme);
        vue->AppliquerTheme();
        // The DSN grid has no accessor, so it is found by its object name; the null check catches
        // a renamed grid.
        for (const QTableView* g : {vue->GrilleSalaries(), vue->findChild<QTableView*>(u"AdvColumnGridDSN"_s)}) {
            ASSERT_NE(g, nullptr);
            for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
                EXPECT_EQ(g->palette().color(QPalette::Active, role).name(),
                          QApplication::palette().color(QPalette::Active, role).name())
                    << g->objectName().toStdString();
        }
    };
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
    verifier("light");
    // Kept before going dark, to compare with the colour found after coming back.
    const QColor clair = vue->GrilleSalaries()->palette().color(QPalette::Highlight);
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, true, false);
    verifier("dark");
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
    verifier("light again");
    // Comparing with the palette alone would accept a light theme whose own colour had changed on
    // the way; this requires the very colour of the first pass.
    EXPECT_EQ(vue->GrilleSalaries()->palette().color(QPalette::Highlight), clair);
}

TEST_F(MariaDbVueDossier, RefreshWritesTheRecordAndShowsChangedRows)
{
    auto vue = Ouvrir();
    TCoordonneesDossier c;
    // The apostrophe, double quotes, backslash and accented letters are there to break a statement
    // that escapes badly or changes encoding.
    c.Nom = u"L'Atelier \"du\" C\\oin ÿ"_s;
    c.Ville = u"Saint-Jean-d'Angély \\ \"Sud\""_s;
    c.CodePostal = u"17400"_s;
    c.Adresse1 = u"2 rue de l'Église"_s;
    // Stored in two parts: the first nine digits, 123456789, as the SIREN and the last five,
    // 00011, as the NIC.
    c.Siret = u"12345678900011"_s;
    // Given to the directory after the view has opened, so only the refresh can have written these
    // values.
    Cabinet->Coordonnees.insert(u"DOS001"_s, c);
    Paie(u"UPDATE SALARIE SET SAL_NOM_NAISSANCE = 'Martinez' WHERE SAL_ID = 1"_s);
    // An establishment of another address, to show that the refresh limits its writing to the
    // file's own address id.
    Paie(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_LIBELLE) VALUES (3, 9999, 'Autre')"_s);
    vue->ActionRafraichir();
    // Text is compared in hexadecimal so that neither the client's escaping of backslashes nor its
    // character set can alter it. MariaDB's HEX gives capital letters, hence toUpper on the
    // expected side.
    EXPECT_EQ(
        Paie(u"SELECT ETAB_ID, HEX(ETAB_LIBELLE), HEX(ETAB_VILLE), ETAB_CODE_POSTAL, HEX(ETAB_NUM_LIB_VOIE), "
             "ETAB_SIREN, ETAB_NIC FROM ETABLISSEMENT WHERE ADR_ID = 1001 ORDER BY ETAB_ID"_s),
        (QStringList{
            u"1|%1|%2|17400|%3|123456789|00011"_s.arg(QString::fromLatin1(c.Nom.toUtf8().toHex().toUpper()),
                                                      QString::fromLatin1(c.Ville.toUtf8().toHex().toUpper()),
                                                      QString::fromLatin1(c.Adresse1.toUtf8().toHex().toUpper())),
            u"2|%1|%2|17400|%3|123456789|00011"_s.arg(QString::fromLatin1(c.Nom.toUtf8().toHex().toUpper()),
                                                      QString::fromLatin1(c.Ville.toUtf8().toHex().toUpper()),
                                                      QString::fromLatin1(c.Adresse1.toUtf8().toHex().toUpper()))}));
    EXPECT_EQ(Paie(u"SELECT ETAB_LIBELLE FROM ETABLISSEMENT WHERE ETAB_ID = 3"_s), QStringList{u"Autre"_s});
    const QStringList rendu = Rendu(*vue);
    // The establishment of another address shows too, untouched.
    ASSERT_EQ(rendu.size(), 7);
    // The label combines the refreshed name and NIC with the code E01, which the directory's
    // record leaves alone.
    EXPECT_TRUE(rendu[0].startsWith(u"00011-(E01) L'Atelier \"du\" C\\oin ÿ|"_s)) << rendu[0].toStdString();
    EXPECT_TRUE(rendu[1].startsWith(u"S001|Martinez Alice|"_s)) << rendu[1].toStdString();
}

TEST_F(MariaDbVueDossier, ClosingTheTabSendsTheReportAndDropsTheDsnEnvironment)
{
    TFabriqueVueDossier::Enregistrer(&TFrameZovivivazudDossier::Creer);
    TFormZovivivazudCabinet f(u"DOS001"_s);
    ASSERT_EQ(f.NbVues(), 2);
    auto* vue = qobject_cast<TFrameZovivivazudDossier*>(f.Vue(1));
    ASSERT_NE(vue, nullptr);
    // Becomes null by itself when the view is destroyed, so it can be tested afterwards, whereas
    // the plain pointer could not.
    const QPointer<TFrameZovivivazudDossier> garde(vue);
    // Shows January before closing, so that the period shown differs from the open one. The report
    // must still name March, the open period.
    vue->BoutonPremier()->click();
    vue->ActionFermerVue()->trigger();
    EXPECT_EQ(Rapports, QStringList{u"DOS001|202403"_s});
    EXPECT_EQ(Dsn.Fermes, QList<qint64>{1001});
    // The window drops the view at once, while the object itself is only freed later: the action
    // that closes the view belongs to it and is still running.
    EXPECT_EQ(f.NbVues(), 1);
    // Freed once the event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(garde.isNull());
    f.close();
}

TEST_F(MariaDbVueDossier, SortSavedRestoredAndAnUnknownDirectionLeavesTheGridUnsorted)
{
    const QString cle = Racine + u"\\TFrameZovivivazudDossier"_s;
    // Five characters are enough to recognise a row: an establishment's label is cut down to its
    // NIC, and an employee code of four is kept whole.
    const auto codes = [](const TFrameZovivivazudDossier& V) {
        QStringList r;
        for (int l = 0; l < V.ModeleSalaries()->rowCount(); ++l)
            r << V.ModeleSalaries()->index(l, M::ColMATRICULE).data().toString().left(5);
        return r;
    };
    // The order in which the rows are loaded, by name within the establishment: Dupont, Martin,
    // Petit, Roux. It differs from the order of the codes, which lets an unsorted grid be told
    // from the default sort.
    const QStringList charge{u"00011"_s, u"S002"_s, u"S001"_s, u"S003"_s, u"S004"_s, u"00022"_s};
    {
        auto vue = Ouvrir();
        // Nothing saved: ascending on the code, inside the establishment.
        EXPECT_EQ(codes(*vue), (QStringList{u"00011"_s, u"S001"_s, u"S002"_s, u"S003"_s, u"S004"_s, u"00022"_s}));
        vue->TrierSurColonne(M::ColSALARIE);
        // Sorting again on the same column reverses it, giving Roux, Petit, Martin, Dupont. The
        // establishments stay in place, 00011 first and 00022 last: only the contracts inside each
        // one move.
        vue->TrierSurColonne(M::ColSALARIE);
        EXPECT_EQ(codes(*vue), (QStringList{u"00011"_s, u"S004"_s, u"S003"_s, u"S001"_s, u"S002"_s, u"00022"_s}));
        // The payslip and comment columns refuse the sort.
        vue->TrierSurColonne(M::ColVOIR_BUL);
        // A refused column leaves the previous sort in force instead of clearing it.
        EXPECT_EQ(vue->ColonneTri(), M::ColSALARIE);
    }
    EXPECT_EQ(QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, u"AdvColumnGridSalairesTri"_s).toInt(), M::ColSALARIE);
    // The direction is saved as -1 for descending, next to the column number.
    EXPECT_EQ(QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, u"AdvColumnGridSalairesOrdreTri"_s).toInt(), -1);
    {
        auto vue = Ouvrir();
        EXPECT_EQ(codes(*vue), (QStringList{u"00011"_s, u"S004"_s, u"S003"_s, u"S001"_s, u"S002"_s, u"00022"_s}));
        // A reload keeps the sort.
        vue->ActionRafraichir();
        EXPECT_EQ(codes(*vue), (QStringList{u"00011"_s, u"S004"_s, u"S003"_s, u"S001"_s, u"S002"_s, u"00022"_s}));
    }
    // 5 is no direction the view knows. The saved column remains valid, yet the grid must fall
    // back to its loading order, not to the default sort on the code.
    QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, cle, {{u"AdvColumnGridSalairesOrdreTri"_s, 5}});
    {
        auto vue = Ouvrir();
        EXPECT_FALSE(vue->Trie());
        EXPECT_EQ(codes(*vue), charge);
    }
}

TEST_F(MariaDbVueDossier, NodeStatesSurviveAReloadAndAnotherPeriod)
{
    // Gives Atelier a contract to fold. An entry in 2020 keeps it present in both February and
    // March.
    Paie(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_I_ETAT) VALUES "
         "(20, 1, 2, '20200101', 100)"_s);
    // A contract is listed in a period only through its row here, so both periods need one.
    Paie(u"INSERT INTO DONNEES_ZOVIVIVAZUD_BULLETIN (DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT) VALUES ('202403', 20, 0), "
         "('202402', 20, 0)"_s);
    auto vue = Ouvrir();
    QTableView* grille = vue->GrilleSalaries();
    // The rows hidden in the widget, in ascending order. The model still counts them, which is why
    // rowCount does not change when a node is folded.
    const auto cachees = [&] {
        QList<int> r;
        for (int l = 0; l < vue->ModeleSalaries()->rowCount(); ++l)
            if (grille->isRowHidden(l))
                r << l;
        return r;
    };
    // The usual six March rows plus the new contract: Atelier is row 5 and its contract row 6.
    ASSERT_EQ(vue->ModeleSalaries()->rowCount(), 7);
    ASSERT_TRUE(vue->ModeleSalaries()->EstNoeud(5));
    vue->DeplierNoeud(5, false);
    EXPECT_EQ(cachees(), QList<int>{6});
    EXPECT_EQ(vue->ModeleSalaries()->index(5, M::ColNoeud).data(M::RoleImage).toString(), u"Commun\\Noeud_plus"_s);
    // The refresh loads the rows again, so the folded state must be put back afterwards.
    vue->ActionRafraichir();
    EXPECT_EQ(cachees(), QList<int>{6});
    // In February the second establishment stands lower: its node stays
    // folded all the same.
    vue->BoutonPrecedent()->click();
    ASSERT_EQ(vue->ModeleSalaries()->rowCount(), 6);
    // February has no S002, so Atelier moves up to row 4 and its contract to row 5. The folded
    // state therefore has to follow the establishment and not the row number.
    EXPECT_EQ(cachees(), QList<int>{5});
    // The header's node cell folds and unfolds every node.
    vue->TrierSurColonne(M::ColNoeud);
    // With one node open and the other folded, the first use folds everything: S001, S003 and S004
    // under Siège, and the contract under Atelier.
    EXPECT_EQ(cachees(), (QList<int>{1, 2, 3, 5}));
    vue->TrierSurColonne(M::ColNoeud);
    EXPECT_TRUE(cachees().isEmpty());
}

TEST_F(MariaDbVueDossier, SearchFindsTheCodeThenTheNameOnAContractRow)
{
    auto vue = Ouvrir();
    // The searches follow one another without resetting the current row. The last case depends on
    // this: finding nothing, it must stay on row 0, where the one before it stopped.
    const struct
    {
        const char* Texte;
        // The row expected in the grid sorted by code: 0 Siège, 1 S001, 2 S002, 3 S003, 4 S004, 5
        // Atelier. "bob" finds row 2 through the middle of Dupont Bob, so the start of the name is
        // not required.
        int Ligne;
    } cas[] = {
        {"s003", 3},  // a code, whatever the case
        {"bob", 2},   // no code: the name
        {"Siège", 0}, // an establishment only: it stays there
        {"0001", 0},  // no contract row has it: the last match
        {"zzz", 0},   // nothing: the current row stays
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Texte);
        // Changing the text is enough to launch the search; no key or button is involved. The
        // conversion from UTF-8 keeps the accent of Siège.
        vue->EditRechercheSalarie()->setText(QString::fromUtf8(c.Texte));
        EXPECT_EQ(vue->GrilleSalaries()->currentIndex().row(), c.Ligne);
    }
}

} // namespace

namespace {

// The view on the demo firm through the console's facade over the stand-in
// component, as `scripts/run DOSSIER=DOS001` opens it.
class MariaDbVueDossierDemo : public qeltest::DemoConsoleMariaDb
{
protected:
    void SetUp() override
    {
        DemoConsoleMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        // The demo databases must exist before the connection below, which logs in as one of the
        // demo's users.
        Generer(true);
        ASSERT_TRUE(Facade().Connecter(u"C1"_s, MdpCollab, AdresseServeur, BaseAnnuaire));
        Facade().SetCodeCabinetEnCours(u"CAB1"_s);
        // The payroll databases are checked once the connection and the current office are set, as
        // the console does. A fatal assertion, because no view could be trusted to open on
        // databases that fail it.
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
        TFabriqueVueDossier::Enregistrer(&TFrameZovivivazudDossier::Creer);
        // These tests do not look at the production report, so it is received and dropped.
        TFrameZovivivazudDossier::EnregistrerRapportProduction([](const QString&, const QString&) {});
        Paie = (Prefixe + TInstallationBases::NomBaseDossier(u"DOS001"_s)).toLower();
        Superviseur = (Prefixe + TInstallationBases::NomBaseZovivivazud()).toLower();
    }
    void TearDown() override
    {
        // The wait comes first, so the registrations and the databases are taken away only once it
        // has returned.
        qeltest::AttendreFinVerification();
        TFabriqueVueDossier::Enregistrer({});
        TFrameZovivivazudDossier::EnregistrerRapportProduction({});
        DemoConsoleMariaDb::TearDown();
    }

    // The grid as the test renders it from its own query: each
    // establishment, then its contracts in the query's order, a contract
    // whose previous activity is the row above it joining that row (last
    // job and contract, payslips added).
    QStringList Attendu(const QString& Periode, const QString& Condition)
    {
        QStringList r;
        // Two columns separated by a tab: the id, used to attach the contracts, and the label
        // built like the grid's, with the code in brackets only when there is one.
        const QStringList etabs = Sql(u"SELECT ETAB_ID, CONCAT(ETAB_NIC, '-', IF(ETAB_MATRICULE <> '', "
                                      "CONCAT('(', ETAB_MATRICULE, ')'), ''), ' ', ETAB_LIBELLE) FROM `%1`.ETABLISSEMENT "
                                      "ORDER BY ETAB_ID"_s.arg(Paie));
        // One row per contract, whatever its number of payslips, which the sum counts; a contract
        // without one gives 0. A contract entering after the period is left out by its first six
        // date digits. The filter applies to the payslip state through HAVING, since E is an alias
        // of the selection.
        const QStringList suivis = Sql(
            u"SELECT c.ETAB_ID, c.CTT_ID, c.CTT_I_ACT_PREC, s.SAL_MATRICULE, CONCAT(IF(SAL_NOM_USAGE <> '', "
            "SAL_NOM_USAGE, SAL_NOM_NAISSANCE), ' ', SAL_PRENOM) AS NOM, c.CTT_LIBELLE_EMPLOI, d.DSB_I_BUL_ETAT AS E, "
            "c.CTT_I_ETAT, SUM(IF(d.BUL_ID > 0, 1, 0)) FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN d JOIN `%1`.CONTRAT c ON "
            "c.CTT_ID = d.CTT_ID JOIN `%1`.SALARIE s ON s.SAL_ID = c.SAL_ID WHERE d.DSB_PERIODE = '%2' AND "
            "LEFT(c.CTT_DATE_ENTREE, 6) <= '%2' GROUP BY c.CTT_ID HAVING E %3 ORDER BY c.ETAB_ID, NOM, s.SAL_ID, "
            "c.CTT_DATE_ENTREE"_s.arg(Paie, Periode, Condition));
        for (const QString& e : etabs) {
            const QString id = e.section(u'\t', 0, 0);
            // An establishment is reduced to its label, with dashes for contract and count. Rendu
            // writes the same pattern, so its images are not compared here.
            r << e.section(u'\t', 1) + u"|||-|-"_s;
            // Starts afresh for each establishment, so that a chain never joins across two of
            // them. No contract has the id -1.
            QString precedent = u"-1"_s;
            for (const QString& s : suivis) {
                const QStringList c = s.split(u'\t');
                if (c[0] != id)
                    continue;
                const int etat = c[6].toInt();
                const int etatCtt = c[7].toInt();
                // The contract continues the row above when that row's last contract is its
                // previous activity. With 10 on the row and 11 naming 10, no row is added: the row
                // takes the job and id of 11, and one payslip each makes 2. Zero stands for no
                // previous activity and never joins.
                if (c[2] == precedent && c[2] != u"0"_s) {
                    QStringList l = r.last().split(u'|');
                    l[2] = c[5];
                    l[3] = c[1];
                    l[4] = QString::number(l[4].toInt() + c[8].toInt());
                    r.last() = l.join(u'|');
                } else {
                    // The image follows the payslip state: 3 is an error, 4 and 5 are valid. With
                    // 0 the contract state decides: from 20 to 39 it is MiseAJour, otherwise
                    // En_attente, so 19 and 40 both wait. Other states have no image.
                    const QString image = etat == 3 ? u"Erreur_de_calcul"_s
                        : etat == 4 || etat == 5    ? u"Valide"_s
                        : etat == 0 ? (etatCtt < 20 || etatCtt >= 40 ? u"En_attente"_s : u"MiseAJour"_s)
                                    : QString();
                    r << QStringList{c[3], c[4], c[5], c[1], c[8], image}.join(u'|');
                }
                // Updated after a joined contract too, so a third contract naming the second one
                // still goes into the same row.
                precedent = c[1];
            }
        }
        return r;
    }
    // The six fields of Attendu, in the same order: code, name, job, contract, payslip count and
    // calculation image.
    static QStringList Rendu(const TFrameZovivivazudDossier& V)
    {
        const TModeleGrilleSalaries& g = *V.ModeleSalaries();
        QStringList r;
        for (int l = 0; l < g.rowCount(); ++l) {
            const auto texte = [&](int C) { return g.index(l, C).data().toString(); };
            if (g.Ligne(l).Etablissement)
                r << texte(M::ColMATRICULE) + u"|||-|-"_s;
            else
                r << QStringList{texte(M::ColMATRICULE), texte(M::ColSALARIE), texte(M::ColEMPLOI),
                                 texte(M::ColCTT_ID), texte(M::ColNB_BUL),
                                 g.index(l, M::ColCALCUL_BUL).data(M::RoleImage).toString()}
                         .join(u'|');
        }
        return r;
    }

    QString Paie;
    QString Superviseur;
};

TEST_F(MariaDbVueDossierDemo, TheLaunchCodeOpensTheRealViewOnTheOpenPeriod)
{
    TFormZovivivazudCabinet f(u"DOS001"_s);
    ASSERT_EQ(f.NbVues(), 2);
    auto* vue = qobject_cast<TFrameZovivivazudDossier*>(f.Vue(1));
    ASSERT_NE(vue, nullptr);
    // The open period is read straight from the databases, through the directory's code and
    // address id, so it does not depend on what the console computed.
    const QString ouverte = Sql(u"SELECT MAX(AD_PERIODE) FROM `%1`.AVANCEMENT_DOSSIER a JOIN `%2`.DOSSIER d ON "
                                "d.adrid = a.ADR_ID WHERE d.code = 'DOS001' AND a.AD_B_EN_COURS = 1"_s.arg(Superviseur,
                                                                                                         BaseAnnuaire))
                                .value(0);
    // An empty result gives an empty string here, so this stops the test before two empty periods
    // could be found equal.
    ASSERT_EQ(ouverte.size(), 6);
    EXPECT_EQ(vue->PeriodeAfficheeZovivivazud(), ouverte);
    EXPECT_TRUE(f.Titre().startsWith(u"DOS001 - "_s)) << f.Titre().toStdString();
    EXPECT_TRUE(f.Titre().endsWith(u"Période en cours "_s + vue->PeriodeAffichee())) << f.Titre().toStdString();
    EXPECT_GT(vue->ModeleSalaries()->rowCount(), 1);
    f.close();
}

TEST_F(MariaDbVueDossierDemo, TheGridOfEveryPeriodAndFilterIsTheDemosQuery)
{
    // Unsorted: the rows in the query's order.
    QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, u"Software\\Essai\\TFrameZovivivazudDossier"_s,
                               {{u"AdvColumnGridSalairesOrdreTri"_s, 5}});
    // The root must be the one of the key written above: the view adds its class name to it and
    // finds the saved direction.
    std::unique_ptr<TFrameZovivivazudDossier> vue(
        static_cast<TFrameZovivivazudDossier*>(TFrameZovivivazudDossier::Creer(u"DOS001"_s, u"Software\\Essai"_s)));
    // If the saved direction were not read, the default sort would reorder the rows and every
    // comparison below would fail for the wrong reason.
    ASSERT_FALSE(vue->Trie());
    // Indexed by the position in the payslip combo: all, in error, calculated, validated. The last
    // is open-ended, so states beyond 5 count as validated too.
    const char* conditions[] = {">= 0", "= 3", "= 4", ">= 5"};
    int lignes = 0;
    for (int p = 0; p < vue->ListePeriode().size(); ++p)
        for (int filtre = 0; filtre < 4; ++filtre) {
            SCOPED_TRACE(vue->ListePeriode()[p].toStdString() + " " + conditions[filtre]);
            vue->ComboBulCalc()->setCurrentIndex(filtre);
            vue->NaviguerPeriode(p);
            vue->ChargerGrilles();
            const QStringList attendu = Attendu(vue->ListePeriode()[p], QLatin1String(conditions[filtre]));
            EXPECT_EQ(Rendu(*vue), attendu);
            lignes += static_cast<int>(attendu.size());
        }
    // Establishment rows come even when no contract passes a filter: two of them over four filters
    // already give 8 for one period. The total must go past that, so the comparisons cannot have
    // been over almost nothing.
    EXPECT_GT(lignes, 8);
}

// Refreshing the view writes the directory's record into the company
// establishment only: every other one keeps its own name, SIREN and NIC.
TEST_F(MariaDbVueDossierDemo, ARefreshKeepsEachEstablishmentsOwnIdentity)
{
    // Whether the establishment is the company's comes second, as 0 or 1, so the loop below can
    // read it from the text of the row.
    const QString etablissements =
        u"SELECT ETAB_ID, ETAB_B_ENTREPRISE <> 0, ETAB_LIBELLE, ETAB_SIREN, ETAB_NIC, ETAB_VILLE FROM "
        "`%1`.ETABLISSEMENT ORDER BY ETAB_ID"_s.arg(Paie);
    // Read before the name is spoiled, so the other establishments can be compared whole, field by
    // field, after the refresh.
    const QStringList avant = Sql(etablissements);
    ASSERT_GE(avant.size(), 2);
    // Without a wrong name to replace, a refresh that writes nothing would look like a correct
    // one.
    Sql(u"UPDATE `%1`.ETABLISSEMENT SET ETAB_LIBELLE = 'Ancien nom' WHERE ETAB_B_ENTREPRISE <> 0"_s.arg(Paie));
    {
        std::unique_ptr<TFrameZovivivazudDossier> vue(
            static_cast<TFrameZovivivazudDossier*>(TFrameZovivivazudDossier::Creer(u"DOS001"_s, u"Software\\Essai"_s)));
        vue->ActionRafraichir();
    }
    const QStringList apres = Sql(etablissements);
    ASSERT_EQ(apres.size(), avant.size());
    int entreprises = 0;
    for (int i = 0; i < avant.size(); ++i) {
        SCOPED_TRACE(avant[i].toStdString());
        if (avant[i].section(u'\t', 1, 1) == u"0"_s) {
            EXPECT_EQ(apres[i], avant[i]);
        } else {
            // Counted so that the test fails if there is no company establishment, in which case
            // the check on the name would never run.
            ++entreprises;
            // The directory's record reached the company establishment.
            EXPECT_NE(apres[i].section(u'\t', 2, 2), u"Ancien nom"_s);
        }
    }
    EXPECT_EQ(entreprises, 1);
    // As many distinct NICs as establishments: the company's number was not copied to another one.
    EXPECT_EQ(Sql(u"SELECT COUNT(DISTINCT ETAB_NIC) FROM `%1`.ETABLISSEMENT"_s.arg(Paie)),
              QStringList{QString::number(avant.size())});
}

// The demo's material for the closing check and the reset: the JEI
// establishment over the year's limit and the JEU one under it, the
// advances and hours a reset of the open period gives back or keeps, and a
// file with a single period.
TEST_F(MariaDbVueDossierDemo, TheResetPartGivesTheCheckTheResetAndASinglePeriodFile)
{
    // The options only serve to work out the files and periods the part runs on; the databases
    // already exist from SetUp. Prefix and passwords must be those of the fixture for the part to
    // reach them.
    TOptionsDemo o;
    o.NbDossiers = 4;
    o.NbDossiersPaie = 2;
    o.NbPeriodes = 2;
    o.MotDePasseCollaborateurs = MdpCollab;
    o.MotDePasseSysteme = MdpSysteme;
    o.Prefixe = Prefixe;
    o.DossierStructures = qeltest::RepertoireSource() + u"/console/base"_s;
    TContexteDemo c{o, Cnx, DossiersDemo(o), PeriodesDemo(o), {}};
    // This part alone is run, over the demo already generated.
    TPartieReinitialisationDemo().Generer(c);
    const QString periode = c.Periodes.back();

    // Exactly two contracts carry an exemption, one type in the first establishment and one in the
    // second, as the order by establishment shows.
    EXPECT_EQ(Sql(u"SELECT CTT_TYPE_EXO FROM `%1`.CONTRAT WHERE CTT_TYPE_EXO <> '' ORDER BY ETAB_ID"_s.arg(Paie)),
              (QStringList{u"57"_s, u"58"_s}));
    const QStringList etabs = Sql(u"SELECT ETAB_LIBELLE FROM `%1`.ETABLISSEMENT ORDER BY ETAB_ID"_s.arg(Paie));
    ASSERT_EQ(etabs.size(), 2);
    // The service is called directly, without closing the period, so the data stays as the part
    // left it for the reset further down.
    const QStringList depassements = TServicesVueDossier::CalculerDepassementExoJeiJeu(u"DOS001"_s, periode);
    ASSERT_EQ(depassements.size(), 1);
    EXPECT_TRUE(depassements[0].contains(etabs[0])) << depassements[0].toStdString();
    // The second establishment is exempted too but under the limit, so it must not be named.
    EXPECT_FALSE(depassements[0].contains(etabs[1])) << depassements[0].toStdString();

    {
        std::unique_ptr<TFrameZovivivazudDossier> vue(
            static_cast<TFrameZovivivazudDossier*>(TFrameZovivivazudDossier::Creer(u"DOS002"_s, u"Software\\Essai"_s)));
        // With a single period the view stands on the first and the last at once, so all four
        // navigation buttons are disabled.
        EXPECT_EQ(vue->ListePeriode(), QStringList{periode});
        EXPECT_FALSE(vue->BoutonPremier()->isEnabled());
        EXPECT_FALSE(vue->BoutonPrecedent()->isEnabled());
        EXPECT_FALSE(vue->BoutonSuivant()->isEnabled());
        EXPECT_FALSE(vue->BoutonDernier()->isEnabled());
    }

    const int adr = Sql(u"SELECT adrid FROM `%1`.DOSSIER WHERE code = 'DOS001'"_s.arg(BaseAnnuaire)).value(0).toInt();
    // Comes last because it changes the payroll data of DOS001 that the checks above read.
    TReinitialisationPeriode::ReinitialiserPeriode(u"DOS001"_s, adr, periode);
    // Both lines' refunds back to the advance they name; the other one as
    // it was; the hours changed by hand kept.
    EXPECT_EQ(
        Sql(u"SELECT ASS_ID, ROUND(ASS_R_MTT_REMBOURSE) FROM `%1`.AVANCE_SAISIE_SALAIRE ORDER BY ASS_ID"_s.arg(Paie)),
        (QStringList{u"1\t300"_s, u"2\t300"_s}));
    // A single row, dated the fifth day of the period: for 202403 it would read 20240305, then 1,
    // the mark of hours changed by hand.
    EXPECT_EQ(Sql(u"SELECT HEFF_DATE, HEFF_B_MODIFIER FROM `%1`.HEURES_EFFECTIVES"_s.arg(Paie)),
              QStringList{periode + u"05\t1"_s});
}

} // namespace
