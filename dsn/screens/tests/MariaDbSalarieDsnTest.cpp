// The employee frame and its securities frame on a declared employee of the
// stand-in's builder, through the bridge data service: the identity copied
// back to DECLARATION_SALARIE (read with the mariadb client), the address
// and EU coding of natures 01 and 07 only, a code the combo box does not
// list kept, the birth-country label and country rules, the change rows and
// titles stored only once something is typed in them, the titles routed to
// their grid by their type text, and a read-only declaration left as stored.
#include "dsn/screens/frames/FrameSalarie.h"
#include "dsn/screens/frames/FrameTitreDsn.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/controls/EditDate.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleTheme.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fixture for tests that prepare rows by SQL, call Charger to build a frame on one employee, drive
// its widgets and Valider, then mostly check the stored columns with a fresh query. Ds and Sal,
// set by SetUp, name the employee in both the queries and the load.
class MariaDbSalarieDsn : public qeltest::FenetreDsnEssai
{
public:
    void SetUp() override
    {
        FenetreDsnEssai::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the queries below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // Short code lists for the controls. The tests pick their codes from these, and "99" is in
        // none of them, which the kept-code test relies on.
        DefinirListePhases(QStringLiteral("S21.G00.30.005"), {"01", "02"});
        DefinirListePhases(QStringLiteral("S21.G00.30.013"), {"01", "02"});
        DefinirListePhases(QStringLiteral("S21.G00.30.022"), {"01", "02", "03"});
        DefinirListePhases(QStringLiteral("S21.G00.30.023"), {"01", "02"});
        DefinirListePhases(QStringLiteral("S21.G00.30.011"), {"BE", "FR", "RE"});
        DefinirListePhases(QStringLiteral("S21.G00.30.015"), {"BE", "FR", "RE"});
        // Common starting state. Tests that need nature 02 or state 20 update the row again and
        // only then call Charger.
        Sql(QStringLiteral("UPDATE DSN SET DSN_I_PHASE = 3, DSN_I_ETAT = 10, DSN_NATURE = '01' WHERE DSN_ID = %1")
                .arg(DsnId));
        // MIN gives the same employee whatever the row order. When the declaration has none it
        // yields NULL, so the assertion stops before a query is built on an empty id.
        Ds = Valeur(QStringLiteral("SELECT MIN(DS_ID) FROM DECLARATION_SALARIE WHERE DSN_ID = %1").arg(DsnId));
        ASSERT_FALSE(Ds.isEmpty());
        Sal = Valeur(QStringLiteral("SELECT SAL_ID FROM DECLARATION_SALARIE WHERE DS_ID = %1").arg(Ds));
    }
    void TearDown() override
    {
        // Frame belongs to this class and would outlive the base TearDown, although it was loaded
        // with the Cache and Dsn held by the fixture. It has to go first.
        Frame.reset();
        FenetreDsnEssai::TearDown();
    }

    // Rebuilds service, cache and frame, so what the frame shows comes from the database and not
    // from objects left by an earlier save. The next call destroys the returned frame: references
    // to it, its grids or its adapters are then invalid, while Edit, Combo and Choix follow the
    // new one.
    TFrameSalarie& Charger()
    {
        // The frame is dropped before the cache it was loaded from, and before Dsn is replaced
        // below.
        Frame.reset();
        Cache.reset();
        Service.reset();
        Connecter();
        Dsn = Service->RecupDsnDossier(DsnId);
        Frame = std::make_unique<TFrameSalarie>();
        Frame->ChargerFrame(*Cache, Dsn.get(), Cache->GetDeclarationsSalaries(DsnId).Trouver(Ds.toLongLong()));
        Frame->resize(1000, 720);
        Frame->show();
        return *Frame;
    }
    // Looks the control up by property name in the current frame. The cast gives null for a
    // control of another class, and callers dereference the result directly, so the name must be
    // that of a line edit. Combo and Choix work the same way for their types.
    QLineEdit* Edit(const char* Propriete) const
    {
        return qobject_cast<QLineEdit*>(Frame->Controle(QLatin1String(Propriete)));
    }
    QComboBox* Combo(const char* Propriete) const
    {
        return qobject_cast<QComboBox*>(Frame->Controle(QLatin1String(Propriete)));
    }
    TQELEditChoixListe* Choix(const char* Propriete) const
    {
        return qobject_cast<TQELEditChoixListe*>(Frame->Controle(QLatin1String(Propriete)));
    }
    // Selects the item whose text starts with the code and " - ", so "02" matches "02 - label" but
    // not a longer code. With no match the selection stays as it was and nothing is reported.
    static void ChoisirCode(QComboBox& C, const QString& Code)
    {
        for (int i = 0; i < C.count(); ++i)
            if (C.itemText(i).startsWith(Code + QStringLiteral(" - ")))
                C.setCurrentIndex(i);
    }
    // Joins the columns in the order asked. CONCAT_WS skips NULL but keeps empty strings:
    // "03||19800615" therefore proves an empty string was stored, as a NULL would give
    // "03|19800615".
    QString Colonnes(const QString& Liste)
    {
        return Valeur(
            QStringLiteral("SELECT CONCAT_WS('|', %1) FROM DECLARATION_SALARIE WHERE DS_ID = %2").arg(Liste, Ds));
    }
    // One "type|number" text per title, such as "88|12". The order by TIT_ID puts a newly inserted
    // title last, so tests can append it to the earlier list.
    QStringList Titres()
    {
        return Sql(
            QStringLiteral("SELECT TIT_TYPE_TITRE, TIT_I_NOMBRE FROM TITRE WHERE DS_ID = %1 ORDER BY TIT_ID").arg(Ds));
    }

    QString Ds, Sal;
    std::unique_ptr<TFrameSalarie> Frame;
};

TEST_F(MariaDbSalarieDsn, IdentityAndAddressGoBackToTheDeclaredEmployee)
{
    TFrameSalarie& f = Charger();
    EXPECT_EQ(f.LabelEntete()->text(), f.Salarie()->LibAffichage());
    EXPECT_EQ(f.PageControl()->currentWidget(), f.TabSignaletique());
    EXPECT_FALSE(f.GroupBoxAdresse()->isHidden());
    Edit("NomFam")->setText(QStringLiteral("DUPONT"));
    Edit("Prenom")->setText(QStringLiteral("Anne"));
    Edit("Nir")->setText(QStringLiteral("2800675123456"));
    ChoisirCode(*Combo("Civilite"), QStringLiteral("02"));
    ChoisirCode(*Combo("CodeUe"), QStringLiteral("02"));
    ChoisirCode(*Combo("StatutEtr"), QStringLiteral("03"));
    // The first item stands for no choice here: it is expected back as the empty field between
    // "03" and the birth date.
    Combo("Embauche")->setCurrentIndex(0);
    // Typed as day/month/year, stored as year, month, day: 15/06/1980 becomes 19800615.
    qobject_cast<TEditDate*>(f.Controle(QStringLiteral("NaissanceDate")))->SetText(QStringLiteral("15/06/1980"));
    Choix("NaissancePays")->SetCode(QStringLiteral("BE"));
    Edit("LibNaissance")->setText(QStringLiteral("Belgique"));
    Edit("LibVoie")->setText(QStringLiteral("3 rue Neuve"));
    // The country is set before the postcode because changing it can clear that field, as the
    // country rules test shows with BE.
    Choix("Pays")->SetCode(QStringLiteral("FR"));
    Edit("CodePostal")->setText(QStringLiteral("18000"));
    Edit("Localite")->setText(QStringLiteral("Bourges"));
    f.Valider();
    const QString colonnes = QStringLiteral(
        "DS_NOM_FAM, DS_PRENOM, DS_NIR, DS_CIVILITE, DS_CODE_UE, DS_STATUT_ETR, DS_EMBAUCHE, DS_NAISSANCE_DATE, "
        "DS_NAISSANCE_PAYS, DS_LIB_NAISSANCE, DS_LIB_VOIE, DS_PAYS, DS_CODE_POSTAL, DS_LOCALITE");
    const QString attendu =
        QStringLiteral("DUPONT|Anne|2800675123456|02|02|03||19800615|BE|Belgique|3 rue Neuve|FR|18000|Bourges");
    EXPECT_EQ(Colonnes(colonnes), attendu);
    // Shown again as stored, and saved again unchanged.
    TFrameSalarie& g = Charger();
    EXPECT_EQ(Edit("NomFam")->text(), QStringLiteral("DUPONT"));
    EXPECT_TRUE(Combo("Civilite")->currentText().startsWith(QStringLiteral("02")));
    EXPECT_EQ(qobject_cast<TEditDate*>(g.Controle(QStringLiteral("NaissanceDate")))->Text(),
              QStringLiteral("15/06/1980"));
    // Nothing is touched between this load and this save, so any difference would come from a
    // value lost while filling or reading the controls.
    g.Valider();
    EXPECT_EQ(Colonnes(colonnes), attendu);
}

TEST_F(MariaDbSalarieDsn, ACodeTheComboDoesNotListIsKeptAndNature02HasNoAddress)
{
    Sql(QStringLiteral("UPDATE DECLARATION_SALARIE SET DS_CODE_UE = '99', DS_LIB_VOIE = '1 rue Haute' WHERE DS_ID = %1")
            .arg(Ds));
    // Nature 01: the combo shows nothing, the code stays.
    TFrameSalarie& f = Charger();
    // No item is selected, so the save must tell "not listed" from "emptied by the user" or it
    // would overwrite 99.
    EXPECT_EQ(Combo("CodeUe")->currentIndex(), -1);
    Edit("Prenom")->setText(QStringLiteral("Jeanne"));
    f.Valider();
    EXPECT_EQ(Colonnes(QStringLiteral("DS_PRENOM, DS_CODE_UE")), QStringLiteral("Jeanne|99"));

    // Nature 02: identity only, the address and EU coding untouched.
    Sql(QStringLiteral("UPDATE DSN SET DSN_NATURE = '02' WHERE DSN_ID = %1").arg(DsnId));
    TFrameSalarie& g = Charger();
    EXPECT_TRUE(g.OngletVisible(g.TabSignaletique()));
    EXPECT_FALSE(g.OngletVisible(g.TabModifSal()));
    EXPECT_FALSE(g.OngletVisible(g.TabActionnariat()));
    EXPECT_TRUE(g.GroupBoxAdresse()->isHidden());
    // Both controls are changed by code although the address group is hidden. The stored 99 and "1
    // rue Haute" must survive, which shows that the nature decides what is copied, not the content
    // of the controls.
    ChoisirCode(*Combo("CodeUe"), QStringLiteral("01"));
    Edit("LibVoie")->setText(QStringLiteral("ailleurs"));
    Edit("Prenom")->setText(QStringLiteral("Léa"));
    g.Valider();
    EXPECT_EQ(Colonnes(QStringLiteral("DS_PRENOM, DS_CODE_UE, DS_LIB_VOIE")), QStringLiteral("Léa|99|1 rue Haute"));
}

TEST_F(MariaDbSalarieDsn, BirthCountryLabelAndAddressCountryRules)
{
    TFrameSalarie& f = Charger();
    struct Cas
    {
        const char* Pays;
        const char* Dep;
        bool Active;
    };
    // FR with department 75 disables and empties the label; FR with 99, or BE with no department,
    // leaves it enabled with its text.
    for (const Cas& c : {Cas{"FR", "75", false}, Cas{"FR", "99", true}, Cas{"BE", "", true}}) {
        SCOPED_TRACE(std::string(c.Pays) + "/" + c.Dep);
        // The FR/75 case leaves the label disabled and empty, so each turn restores it. The text
        // also makes the emptiness check meaningful.
        Edit("LibNaissance")->setEnabled(true);
        Edit("LibNaissance")->setText(QStringLiteral("Ailleurs"));
        Choix("NaissancePays")->SetCode(QLatin1String(c.Pays));
        Edit("NaissanceDep")->setText(QLatin1String(c.Dep));
        f.EnableLibNaissance();
        EXPECT_EQ(f.EditLibPaysNaissance()->isEnabled(), c.Active);
        EXPECT_EQ(f.EditLibPaysNaissance()->text().isEmpty(), !c.Active);
    }
    // Filled first so that the empty text after switching to BE proves a clearing. "B-1000" plays
    // the same part for the way back.
    f.EditCP()->setText(QStringLiteral("18000"));
    Choix("Pays")->SetCode(QStringLiteral("BE"));
    EXPECT_TRUE(f.EditCP()->isHidden());
    EXPECT_TRUE(f.EditCP()->text().isEmpty());
    EXPECT_FALSE(f.EditDistributionEtranger()->isHidden());
    f.EditDistributionEtranger()->setText(QStringLiteral("B-1000"));
    // The overseas codes are France.
    Choix("Pays")->SetCode(QStringLiteral("RE"));
    EXPECT_FALSE(f.EditCP()->isHidden());
    EXPECT_TRUE(f.EditDistributionEtranger()->text().isEmpty());
}

TEST_F(MariaDbSalarieDsn, ChangeRowsAreStoredOnceTyped)
{
    // Reads the table directly, in id order, so a new row comes last and lists can be compared
    // whole.
    const auto lignes = [this] {
        return Sql(QStringLiteral("SELECT DMS_NOM_FAM FROM DECLARATION_MODIF_SALARIE WHERE SAL_ID = %1 AND DSN_ID = %2 "
                                  "ORDER BY DMS_ID")
                       .arg(Sal)
                       .arg(DsnId));
    };
    const QStringList avant = lignes();
    TFrameSalarie& f = Charger();
    EXPECT_TRUE(f.OngletVisible(f.TabModifSal()));
    const int n = f.AdaptateurModif()->Count();
    EXPECT_EQ(n, avant.size());
    // An empty draft: nothing stored, dropped at validation.
    f.ActionAjouterModif()->trigger();
    EXPECT_EQ(f.AdaptateurModif()->Count(), n + 1);
    f.Valider();
    EXPECT_EQ(lignes(), avant);
    EXPECT_EQ(f.AdaptateurModif()->Count(), n);
    // Typed: stored once.
    f.ActionAjouterModif()->trigger();
    // Grid rows include the fixed ones, while n is the zero-based index of the draft after the n
    // existing rows.
    f.GrilleModif()->EcrireTexteEdition(2, f.GrilleModif()->FixedRows() + n, QStringLiteral("ANCIEN"));
    EXPECT_EQ(lignes(), avant);
    // The second call checks that the stored draft is no longer taken as new; otherwise "ANCIEN"
    // would appear twice.
    f.Valider();
    f.Valider();
    EXPECT_EQ(lignes(), avant + QStringList{"ANCIEN"});
    // Deleted.
    f.AdaptateurModif()->Last();
    f.ActionSupprimerModif()->trigger();
    EXPECT_EQ(Messages.Messages.last(), TFrameSalarie::QuestionSuppressionModif);
    EXPECT_EQ(lignes(), avant);
    EXPECT_EQ(f.AdaptateurModif()->Count(), n);
}

TEST_F(MariaDbSalarieDsn, TitlesByTypeTextStoredOnceTypedAndDeleted)
{
    using F = TFrameTitreDsn;
    // The four numbers differ, so a title in the wrong grid is recognised. "089" equals 89 as a
    // number, so comparing types numerically would put two rows in the Bspce grid.
    Sql(QStringLiteral("DELETE FROM TITRE WHERE DS_ID = %1; INSERT INTO TITRE (DS_ID, TIT_TYPE_TITRE, TIT_I_NOMBRE) "
                       "VALUES (%1, '88', 2), (%1, '87', 1), (%1, '089', 7), (%1, '89', 3)")
            .arg(Ds));
    TFrameSalarie& f = Charger();
    TFrameTitreDsn& t = *f.FrameTitreDsn();
    // Loaded when their tab becomes current, not before.
    EXPECT_EQ(t.Salarie(), nullptr);
    f.PageControl()->setCurrentWidget(f.TabActionnariat());
    ASSERT_EQ(t.Salarie(), f.Salarie());
    // Each type in its grid only; the odd "089" in none.
    struct Cas
    {
        F::TGroupe Groupe;
        const char* Nombre;
    };
    for (const Cas& c : {Cas{F::ActionsGratuites, "1"}, Cas{F::StockOptions, "2"}, Cas{F::Bspce, "3"}}) {
        SCOPED_TRACE(c.Groupe);
        TAdaptateurListeEntites& a = *t.Adaptateur(c.Groupe);
        ASSERT_EQ(a.Count(), 1);
        EXPECT_EQ(a.Valeur(0, a.IndexColonne(QStringLiteral("Nombre"))).toString(), QLatin1String(c.Nombre));
        EXPECT_TRUE(t.ActionSupprimer(c.Groupe)->isEnabled());
    }
    // "Ajouter" stores nothing until a value, then one title of that type.
    const QStringList avant = Titres();
    // Untouched draft: validation must leave the table alone and bring the grid back to its single
    // title.
    t.ActionAjouter(F::StockOptions)->trigger();
    TQELLiveGrid& g = *t.Grille(F::StockOptions);
    t.Valider();
    EXPECT_EQ(Titres(), avant);
    EXPECT_EQ(t.Adaptateur(F::StockOptions)->Count(), 1);
    t.ActionAjouter(F::StockOptions)->trigger();
    // The existing title takes the first data row, so the draft is at FixedRows() + 1.
    g.EcrireTexteEdition(1, g.FixedRows() + 1, QStringLiteral("12"));
    // Validated through the employee frame this time, which shows that it passes the save on to
    // the titles frame.
    f.Valider();
    EXPECT_EQ(Titres(), avant + QStringList{"88|12"});
    // Deleted with the shares' question.
    Messages.Effacer();
    t.Adaptateur(F::StockOptions)->Last();
    t.ActionSupprimer(F::StockOptions)->trigger();
    // The whole list is compared, so exactly one question must have been asked since Effacer.
    EXPECT_EQ(Messages.Messages, QStringList{F::QuestionSuppressionAction});
    EXPECT_EQ(Titres(), avant);
    Messages.Effacer();
    t.ActionSupprimer(F::Bspce)->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{F::QuestionSuppressionBon});
    // That was the only title of the grid; with no row left, the delete action must be disabled.
    EXPECT_FALSE(t.ActionSupprimer(F::Bspce)->isEnabled());
    EXPECT_FALSE(Titres().contains(QStringLiteral("89|3")));
}

// A title added in a grid is stored with that grid's type, and shows in
// that grid only.
TEST_F(MariaDbSalarieDsn, EachTitleGridAddsTitlesOfItsOwnType)
{
    using F = TFrameTitreDsn;
    // Starting from no titles, a count of 1 can only be the title added by this test.
    Sql(QStringLiteral("DELETE FROM TITRE WHERE DS_ID = %1").arg(Ds));
    TFrameSalarie& f = Charger();
    f.PageControl()->setCurrentWidget(f.TabActionnariat());
    TFrameTitreDsn& t = *f.FrameTitreDsn();
    struct Cas
    {
        F::TGroupe Groupe;
        const char* Type;
        const char* Nombre;
    };
    const Cas cas[] = {{F::ActionsGratuites, "87", "5"}, {F::StockOptions, "88", "6"}, {F::Bspce, "89", "7"}};
    QStringList attendus;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Type);
        t.ActionAjouter(c.Groupe)->trigger();
        TAdaptateurListeEntites& a = *t.Adaptateur(c.Groupe);
        ASSERT_EQ(a.Count(), 1);
        // Adding must make the new row current, since the number is written at ItemIndex.
        ASSERT_GE(a.ItemIndex(), 0);
        ASSERT_TRUE(
            a.setData(a.index(a.ItemIndex(), a.IndexColonne(QStringLiteral("Nombre"))), QLatin1String(c.Nombre)));
        f.Valider();
        // Saved on each turn, so the expected list grows: "87|5", then "87|5" and "88|6", and so
        // on. Earlier titles must be neither changed nor inserted again.
        attendus << QLatin1String(c.Type) + u'|' + QLatin1String(c.Nombre);
        EXPECT_EQ(Titres(), attendus);
    }
    // Read back from a fresh cache: one title in each grid.
    TFrameSalarie& g = Charger();
    g.PageControl()->setCurrentWidget(g.TabActionnariat());
    for (const Cas& c : cas) {
        TAdaptateurListeEntites& a = *g.FrameTitreDsn()->Adaptateur(c.Groupe);
        ASSERT_EQ(a.Count(), 1) << c.Type;
        EXPECT_EQ(a.Valeur(0, a.IndexColonne(QStringLiteral("Nombre"))).toString(), QLatin1String(c.Nombre)) << c.Type;
    }
}

TEST_F(MariaDbSalarieDsn, AReadOnlyDeclarationWritesNothing)
{
    Sql(QStringLiteral("UPDATE DSN SET DSN_I_ETAT = 20 WHERE DSN_ID = %1").arg(DsnId));
    const QString avant = Colonnes(QStringLiteral("DS_NOM_FAM, DS_PRENOM, DS_CODE_UE, DS_LIB_NAISSANCE"));
    TFrameSalarie& f = Charger();
    EXPECT_FALSE(f.ActionAnnulerSaisie()->isVisible());
    EXPECT_FALSE(f.PanelIdentification()->isEnabled());
    EXPECT_FALSE(f.PanelBoutonsModif()->isEnabled());
    EXPECT_FALSE(f.ActionAjouterModif()->isEnabled());
    // setText works even inside a disabled panel, so this reaches Valider with a changed value and
    // checks that the save itself refuses to write.
    Edit("NomFam")->setText(QStringLiteral("CHANGE"));
    f.PageControl()->setCurrentWidget(f.TabActionnariat());
    for (const auto g : {TFrameTitreDsn::ActionsGratuites, TFrameTitreDsn::StockOptions, TFrameTitreDsn::Bspce}) {
        EXPECT_FALSE(f.FrameTitreDsn()->PanelBoutons(g)->isEnabled());
        EXPECT_TRUE(f.FrameTitreDsn()->Grille(g)->EstLectureSeule(0, f.FrameTitreDsn()->Grille(g)->FixedRows()));
    }
    f.Valider();
    EXPECT_EQ(Colonnes(QStringLiteral("DS_NOM_FAM, DS_PRENOM, DS_CODE_UE, DS_LIB_NAISSANCE")), avant);
}

TEST_F(MariaDbSalarieDsn, ChargingChecksTheDeclaration)
{
    // Charger is not used because it always pairs the employee with its own declaration; here the
    // two must differ.
    Connecter();
    Dsn = Service->RecupDsnDossier(DsnId);
    TFrameSalarie f;
    const QString autre =
        Valeur(QStringLiteral("SELECT MIN(DS_ID) FROM DECLARATION_SALARIE WHERE DSN_ID = %1").arg(AutreDsnId));
    // An existing employee of the other declaration, checked as non-null so that the refusal comes
    // from the mismatch and not from a missing object.
    TDeclarationSalarie* s = Cache->GetDeclarationsSalaries(AutreDsnId).Trouver(autre.toLongLong());
    ASSERT_NE(s, nullptr);
    // A try block rather than EXPECT_THROW, because the message must carry both ids, the requested
    // declaration first.
    try {
        f.ChargerFrame(*Cache, Dsn.get(), s);
        ADD_FAILURE() << "salarié d'une autre déclaration accepté";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), TFrameSalarie::MessageDsnIncoherente.arg(DsnId).arg(AutreDsnId));
    }
    EXPECT_THROW(f.ChargerFrame(*Cache, Dsn.get(), nullptr), Exception);
}

// Pictures of the three tabs, light and dark (scripts/screenshots).
TEST_F(MariaDbSalarieDsn, Captures)
{
    DefinirListePhases(QStringLiteral("S89.G00.87.001"), {"01", "02"});
    DefinirListePhases(QStringLiteral("S89.G00.88.001"), {"01", "02"});
    // Fixed values for the fields shown, so the pictures do not depend on the builder's data.
    Sql(QStringLiteral("UPDATE DECLARATION_SALARIE SET DS_CIVILITE = '02', DS_NOM_FAM = 'MARTIN', DS_NOM_USAGE = '', "
                       "DS_PRENOM = 'Anne', DS_NAISSANCE_PAYS = 'FR', DS_NAISSANCE_DEP = '18', DS_NAISSANCE_LIEU = "
                       "'Bourges', DS_LIB_NAISSANCE = '', DS_NAISSANCE_DATE = '19850412', DS_PAYS = 'FR', "
                       "DS_CODE_POSTAL = '18000', DS_LOCALITE = 'Bourges', DS_LIB_VOIE = '3 rue Moyenne', "
                       "DS_CPLT_LOC = '', DS_SERVICE_DISTRIB = '', DS_CODE_DISTRIB = '', DS_CODE_UE = '01', "
                       "DS_STATUT_ETR = '01', DS_EMBAUCHE = '02', DS_NIV_DIPLOME = 'BE', DS_NIVEAU_FORMATION = 'FR', "
                       "DS_MAIL = 'anne.martin@exemple.fr', DS_NTT = '' WHERE DS_ID = %1")
            .arg(Ds));
    // One title of each type, so that none of the three grids is empty in the picture.
    Sql(QStringLiteral("INSERT INTO TITRE (DS_ID, TIT_TYPE_TITRE, TIT_CODE_CTX, TIT_I_NOMBRE, TIT_R_MONTANT_UNITAIRE, "
                       "TIT_R_PRIX_SOUSCRIPTION, TIT_DATE_ACQUISITION, TIT_I_DUREE_EXERCICE) VALUES (%1, '88', '01', "
                       "150, 18.4, 15, '20240305', 0), (%1, '89', '', 40, 5, 3.5, '20240305', 10), (%1, '87', '02', "
                       "20, 12.5, 0, '20240305', 0)")
            .arg(Ds));
    QTemporaryDir images;
    for (const bool sombre : {false, true}) {
        // The theme is applied before Charger, so the frame is built under it.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        TFrameSalarie& f = Charger();
        // A window not yet exposed may not have been painted, which would spoil the capture.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        const QString suffixe = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        for (const auto& [onglet, nom] : {std::pair{f.TabSignaletique(), QStringLiteral("signaletique")},
                                          std::pair{f.TabModifSal(), QStringLiteral("modifications")},
                                          std::pair{f.TabActionnariat(), QStringLiteral("actionnariat")}}) {
            f.PageControl()->setCurrentWidget(onglet);
            // Gives names such as "dsn-salarie-signaletique-clair", one per tab and theme, six in
            // all.
            qeltest::CapturerFenetre(f, QStringLiteral("dsn-salarie-") + nom + suffixe, images.path());
        }
    }
    // The theme object is shared by the whole process, so the light theme is put back for the
    // tests that follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
