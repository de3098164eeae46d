// The charges tables on the demo's payroll bases: bodies and memberships
// planted in DOS002 (each test takes its rows back out), the three editions
// of March 2024 on DOS001 against what the mariadb client sums from the
// same payslip lines, their pages and CSV files.
#include "console/paie/tests/DemoPaieMariaDb.h"
#include "data/datasets/Field.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/QELException.h"
#include "payroll/slips/charges/FormTabCharges.h"
#include "payroll/slips/organismes/GestionOrgs.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/preview/FormPrevisuGen.h"
#include "reports/quickrep/PageQR.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>

namespace {

using TE = TEditionTabCharges;

// Statements run now, their undoing run when the guard goes.
class TPlantation
{
public:
    // The executor is copied into the guard and called again from the destructor, so whatever it
    // captures must outlive the guard. The lambdas used here capture nothing and read only the
    // fixture's static members.
    TPlantation(std::function<void(const QString&)> Executer) : FExecuter(std::move(Executer)) { }
    ~TPlantation()
    {
        // Last planted, first undone: a link row in ADHESION_ETAB goes before the ADHESION row it
        // names.
        for (auto i = FDefaire.rbegin(); i != FDefaire.rend(); ++i)
            FExecuter(*i);
    }
    void Planter(const QString& Faire, const QString& Defaire)
    {
        // The undo is recorded only once the statement has run, so a statement that throws leaves
        // nothing to undo for itself while the earlier ones are still taken back.
        FExecuter(Faire);
        FDefaire.push_back(Defaire);
    }

private:
    // Decides which base the statements reach; one guard serves one base, and a test that plants
    // in two bases holds two guards.
    std::function<void(const QString&)> FExecuter;
    std::vector<QString> FDefaire;
};

// Adds a second client file, DOS002, to the demo bases opened by the parent fixture, along with
// the helpers that load an edition and turn its table into plain maps. Tests that plant rows do so
// in DOS002 or the common base, and read DOS001 as it stands.
class MariaDbTabCharges : public qeltest::DemoPaieMariaDb
{
protected:
    // The parent goes first because Serveur and Prefixe are read just after it. Without a valid
    // server the method stops there and Dossier2 stays null.
    static void SetUpTestSuite()
    {
        DemoPaieMariaDb::SetUpTestSuite();
        if (!Serveur.Valid())
            return;
        // Kept as a name as well as an open connection: the client statements address the base by
        // this name, while the code under test goes through Dossier2.
        BaseDossier2 = (Prefixe + QStringLiteral("paie_dos002")).toLower();
        Dossier2 = Ouvrir(BaseDossier2, QStringLiteral("DB_PAIE.STRUCT"));
    }
    static void TearDownTestSuite()
    {
        // Dossier2 is static and would otherwise live until the program ends; it is closed before
        // the parent takes down what it set up.
        Dossier2.reset();
        DemoPaieMariaDb::TearDownTestSuite();
    }

    // The lines the client returns are dropped, so this is for statements run for their effect;
    // queries go through the Sql helpers.
    static void Executer(const QString& Base, const QString& Sql) { qeltest::LignesSqlMariaDb(Serveur, Base, Sql); }
    // The guard is built directly in the caller's variable. Do not copy one that has planted
    // something: the copy would hold the same undo list and run it a second time.
    static TPlantation PlantationDossier2()
    {
        return TPlantation([](const QString& S) { Executer(BaseDossier2, S); });
    }

    // The period runs from the first to the last day of the month: 3 gives 01/03/2024 to
    // 31/03/2024, 9 gives 01/09/2024 to 30/09/2024. The labels are fixed, so an edition loaded
    // from DOS002 also carries D001 and Boulangerie Durand.
    static std::unique_ptr<TParamsEdition> Params(TQELDataBase* Dossier, int Mois = 3)
    {
        auto p = std::make_unique<TParamsEdition>(
            Dossier, Commune.get(), nullptr,
            TInfosEdition::Create(QString(), QString(), QString(), QStringLiteral("CAB"),
                                  QStringLiteral("Cabinet de démonstration"), QStringLiteral("D001"),
                                  QStringLiteral("Boulangerie Durand")),
            TPeriode::Create(EncodeDate(2024, Mois, 1), EncodeDate(2024, Mois, DaysInAMonth(2024, Mois))));
        return p;
    }

    // The rows of an edition: one map of column to display value a row.
    static std::vector<std::map<QString, QString>> Lignes(TFormTabCharges& F)
    {
        std::vector<std::map<QString, QString>> r;
        // Walks the form's own table and leaves its cursor at the end. The maps hold copies, so
        // they stay usable after the form is destroyed.
        TQELMemTable& t = *F.GetKbmMemTable();
        for (t.First(); !t.Eof(); t.Next()) {
            std::map<QString, QString> l;
            // Values are taken as text, so amounts keep their decimal comma and must go through
            // Nombre before any arithmetic, and an empty field is an empty string.
            for (int i = 0; i < t.FieldCount(); ++i)
                l[t.Fields(i)->FieldName()] = t.Fields(i)->AsString();
            r.push_back(l);
        }
        return r;
    }

    // The type is set before the form is initialised and loaded. Exceptions from these calls pass
    // straight to the caller, which the refusal tests rely on, and the form is freed on the way. P
    // is handed over by address, so callers keep it alive as long as the form.
    static std::unique_ptr<TFormTabCharges> Charger(TE::TTypeEdition Type, TParamsEdition& P)
    {
        auto f = std::make_unique<TFormTabCharges>();
        f->SetTypeEdition(Type);
        f->Initialiser(&P, {}, nullptr);
        f->Charger();
        return f;
    }

    // A value as the table shows it ("1234,56").
    static double Nombre(QString Texte) { return Texte.replace(u',', u'.').toDouble(); }

    // Adds one column over the rows the filter keeps. No row kept gives 0, and so does an empty
    // cell, which is why callers check separately that an amount is not zero. A column name absent
    // from the row throws from at() instead of counting as 0.
    static double Somme(const std::vector<std::map<QString, QString>>& Lignes,
                        const std::function<bool(const std::map<QString, QString>&)>& Garder, const char* Colonne)
    {
        double s = 0;
        for (const auto& l : Lignes)
            if (Garder(l))
                s += Nombre(l.at(QLatin1String(Colonne)));
        return s;
    }

    // Shared by the whole suite: a row left behind by one test would be seen by the next, hence
    // the planting guards.
    static inline QString BaseDossier2;
    static inline std::unique_ptr<TQELDataBase> Dossier2;
};

// ---- Bodies and memberships -------------------------------------------------------

TEST_F(MariaDbTabCharges, LesOrganismesDuDossierSeulSontTrouvesEtDeuxAdhesionsDUnOrganismeFontUneLigne)
{
    const QString etab = Sql(BaseDossier2, QStringLiteral("SELECT MIN(ETAB_ID) FROM ETABLISSEMENT")).value(0);
    // Finds the body of type 14 already attached to this establishment through a membership, so
    // that the membership planted below is a second one to the same body.
    const QString urssaf = Sql(BaseDossier2,
                               QStringLiteral("SELECT O.ORG_ID FROM ORGANISME O JOIN ADHESION A ON A.ORG_ID = O.ORG_ID "
                                              "JOIN ADHESION_ETAB E ON E.ADH_ID = A.ADH_ID WHERE O.ORG_TYPE = '14' AND "
                                              "E.ETAB_ID = %1")
                                   .arg(etab))
                               .value(0);
    // The id is pasted into the INSERT below; an empty one would make a malformed statement.
    ASSERT_FALSE(urssaf.isEmpty());
    // The common base holds no body: the demo's are the client file's.
    ASSERT_EQ(SqlCommune(QStringLiteral("SELECT COUNT(*) FROM ORGANISME")), QStringList{"0"});
    // Declared before the managers and the parameters, so the rows go back out after those are
    // destroyed, and also when an ASSERT leaves the test early.
    auto p = PlantationDossier2();
    p.Planter(QStringLiteral("INSERT INTO ADHESION (ADH_ID, ORG_ID, ADH_LIBELLE) VALUES (9001, %1, 'seconde')").arg(urssaf),
              QStringLiteral("DELETE FROM ADHESION WHERE ADH_ID = 9001"));
    p.Planter(QStringLiteral("INSERT INTO ADHESION_ETAB (ADH_ID, ETAB_ID) VALUES (9001, %1)").arg(etab),
              QStringLiteral("DELETE FROM ADHESION_ETAB WHERE ADH_ID = 9001"));
    {
        // The block ends this manager's life before the second body is planted; a new one is built
        // afterwards, so nothing read here can answer for the later state.
        TGestionOrgs g(Commune.get(), Dossier2.get());
        auto orgs = g.ObtenirOrgsEtabSelonType(etab.toInt(), TGestionOrgs::toURSSAF);
        // Bodies are counted once however many memberships lead to them: two memberships, one row
        // here, two rows in the membership table below.
        ASSERT_EQ(orgs->GetRecordCount(), 1);
        EXPECT_EQ(orgs->FieldByName("ORG_ID")->AsString(), urssaf);
        auto adhs = g.ObtenirAdhsEtabSelonTypeOrg(etab.toInt(), TGestionOrgs::toURSSAF);
        EXPECT_EQ(adhs->GetRecordCount(), 2);
        // Left on the last membership: of one body, the higher id.
        EXPECT_EQ(adhs->FieldByName("ADH_ID")->AsInteger(), 9001);
        // A type without membership gives an empty table, whereas an unknown body number gives a
        // null pointer: callers have to test the two differently.
        EXPECT_EQ(g.ObtenirAdhsEtabSelonTypeOrg(etab.toInt(), TGestionOrgs::toCNBF)->GetRecordCount(), 0);
        EXPECT_EQ(g.SelectionnerOrg(987654), nullptr);
    }
    // A second URSSAF body: two rows, and the charges tables refuse it.
    p.Planter(QStringLiteral("INSERT INTO ORGANISME (ORG_ID, ORG_TYPE, ORG_CODE, ORG_LIBELLE) VALUES (9002, '14', "
                             "'U99', 'URSSAF bis')"),
              QStringLiteral("DELETE FROM ORGANISME WHERE ORG_ID = 9002"));
    // Moves the planted membership to the new body, which leaves the establishment with two URSSAF
    // bodies of one membership each. No undo is needed, since the deletion of row 9001 is already
    // recorded.
    p.Planter(QStringLiteral("UPDATE ADHESION SET ORG_ID = 9002 WHERE ADH_ID = 9001"), QString());
    TGestionOrgs g(Commune.get(), Dossier2.get());
    EXPECT_EQ(g.ObtenirOrgsEtabSelonType(etab.toInt(), TGestionOrgs::toURSSAF)->GetRecordCount(), 2);
    auto params = Params(Dossier2.get());
    // Limits the edition to the establishment that now has two bodies, the one whose number the
    // message must end with.
    params->Etabs().IdsSel = QStringList{etab};
    for (TE::TTypeEdition type : {TE::teDetaillee, TE::teGlobale, TE::teBordereau}) {
        try {
            // Loading itself must throw. ADD_FAILURE does not leave the test, so the remaining
            // types are still tried when one is accepted.
            Charger(type, *params);
            ADD_FAILURE() << "aucune exception pour " << type;
        } catch (const EQELException& E) {
            EXPECT_EQ(E.Details(), QStringLiteral("Il y a plus d'une caisse URSSAF rattachée à l'établissement #") + etab);
        }
    }
}

// Covers two broken references: a membership naming a body that does not exist, then the same body
// number present in both bases. Each must be reported with the number needed to find the row.
TEST_F(MariaDbTabCharges, UnOrganismeInconnuOuEnDoubleEstSignaleParSonNumero)
{
    const QString etab = Sql(BaseDossier2, QStringLiteral("SELECT MIN(ETAB_ID) FROM ETABLISSEMENT")).value(0);
    auto p = PlantationDossier2();
    // No body 9999 is planted, so the reference leads nowhere; the membership still has to be tied
    // to the establishment below for the search by establishment to meet it.
    p.Planter(QStringLiteral("INSERT INTO ADHESION (ADH_ID, ORG_ID) VALUES (9003, 9999)"),
              QStringLiteral("DELETE FROM ADHESION WHERE ADH_ID = 9003"));
    p.Planter(QStringLiteral("INSERT INTO ADHESION_ETAB (ADH_ID, ETAB_ID) VALUES (9003, %1)").arg(etab),
              QStringLiteral("DELETE FROM ADHESION_ETAB WHERE ADH_ID = 9003"));
    try {
        TGestionOrgs g(Commune.get(), Dossier2.get());
        g.ObtenirAdhsEtabSelonTypeOrg(etab.toInt(), TGestionOrgs::toURSSAF);
        FAIL() << "aucune exception";
    } catch (const EQELException& E) {
        EXPECT_EQ(E.Details(), QStringLiteral("L'organisme #9999 référencé par l'adhésion #9003 est introuvable"));
    }

    // A body of the common base under the number of one of the file's.
    const QString idOrg = Sql(BaseDossier2, QStringLiteral("SELECT MIN(ORG_ID) FROM ORGANISME")).value(0);
    // The common base needs its own guard. Its row must be gone at the end of the test, because
    // another test asserts that this base holds no body at all.
    TPlantation commune([](const QString& S) { Executer(BaseCommune, S); });
    commune.Planter(QStringLiteral("INSERT INTO ORGANISME (ORG_ID, ORG_TYPE, ORG_CODE) VALUES (%1, '9', 'X')").arg(idOrg),
                    QStringLiteral("DELETE FROM ORGANISME WHERE ORG_ID = %1").arg(idOrg));
    try {
        // Membership 9003 is still planted at this point, so ObtenirOrgs has to report the
        // duplicate body while that dangling reference exists.
        TGestionOrgs g(Commune.get(), Dossier2.get());
        g.ObtenirOrgs();
        FAIL() << "aucune exception";
    } catch (const EQELException& E) {
        // Only the beginning is compared, enough to prove that the message names the duplicated
        // number.
        EXPECT_TRUE(E.Details().startsWith(QStringLiteral("L'organisme #%1 du dossier").arg(idOrg))) << E.Details().toStdString();
    }
    // The client file's base is mandatory: a null one is refused by the constructor, before any
    // search.
    EXPECT_THROW(TGestionOrgs(Commune.get(), nullptr), EQELException);
}

// ---- The editions on the demo ------------------------------------------------------

TEST_F(MariaDbTabCharges, LesTroisEditionsDeMarsRejoignentLesSommesDuClientMariaDb)
{
    auto p = Params(Dossier.get());
    auto det = Charger(TE::teDetaillee, *p);
    auto glob = Charger(TE::teGlobale, *p);
    auto bord = Charger(TE::teBordereau, *p);
    const auto lDet = Lignes(*det), lGlob = Lignes(*glob), lBord = Lignes(*bord);
    // The loops over the rows further down would pass without checking anything on an empty table.
    ASSERT_FALSE(lDet.empty());
    EXPECT_EQ(det->GetKbmMemTable()->FieldCount(), 21);
    EXPECT_EQ(glob->GetKbmMemTable()->FieldCount(), 10);

    // Builds a row filter for one body type; the maps hold text, so the type is converted back to
    // a number for the comparison.
    const auto type = [](int T) { return [T](const auto& L) { return L.at("OrgType").toInt() == T; }; };
    // The tax office's rows: minus the month's tax lines, printable rubrics.
    const QString impots = SqlDossier(
        QStringLiteral("SELECT COALESCE(SUM(L.LB_R_MT_3 + L.LB_R_MT_6), 0) FROM LIGNE_BULLETIN L JOIN BULLETIN B ON "
                       "B.BUL_ID = L.BUL_ID WHERE B.BUL_DATE_DEB >= '20240301' AND B.BUL_DATE_FIN <= '20240331' AND "
                       "L.AFF_ID = 0 AND L.RUB_ID IN (5105, 5108, 5109, 5111, 5112, 5113, 5114) AND L.RUB_ID IN "
                       "(SELECT RUB_ID FROM `%1`.RUBRIQUE WHERE RUB_B_IMPRIMER <> 0)")
            .arg(BaseCommune))
                               .value(0);
    // With a zero sum the two comparisons below would also hold for tables without any tax row.
    ASSERT_NE(impots.toDouble(), 0.0);
    // The table shows the opposite sign of the payslip lines: a client sum of -150.25 must appear
    // as 150.25. Half a cent of tolerance absorbs floating point noise but not a missing cent.
    EXPECT_NEAR(Somme(lDet, type(TGestionOrgs::toDGFIP), "MontantGlob"), -impots.toDouble(), 0.005);
    EXPECT_NEAR(Somme(lGlob, type(TGestionOrgs::toDGFIP), "MontantGlob"), -impots.toDouble(), 0.005);
    // Empty global and employee rates on the tax office's rows.
    for (const auto& l : lDet)
        if (l.at("OrgType").toInt() == TGestionOrgs::toDGFIP) {
            EXPECT_EQ(l.at("TauxGlob"), QString());
            EXPECT_EQ(l.at("TauxSal"), QString());
        }

    // Per establishment, the global URSSAF row is the sum of the detailed
    // URSSAF rows, and of the slip's.
    std::map<QString, double> parEtab;
    // Totals are kept per establishment, so an amount placed under the wrong establishment is
    // caught even when the grand total is right.
    for (const auto& l : lDet)
        if (l.at("OrgType").toInt() == TGestionOrgs::toURSSAF && !l.at("CTP").isEmpty())
            parEtab[l.at("EtabId")] += Nombre(l.at("MontantGlob"));
    ASSERT_FALSE(parEtab.empty());
    for (const auto& [Etab, Montant] : parEtab) {
        // E is a copy of the key because a C++17 lambda cannot capture a structured binding by
        // name.
        const auto deEtab = [&, E = Etab](const auto& L) {
            return L.at("EtabId") == E && L.at("OrgType").toInt() == TGestionOrgs::toURSSAF;
        };
        EXPECT_NEAR(Somme(lGlob, deEtab, "MontantGlob"), Montant, 0.005) << Etab.toStdString();
        EXPECT_NEAR(Somme(lBord, deEtab, "MontantGlob"), Montant, 0.005) << Etab.toStdString();
    }
    // Every row carries its subtotal group and display order, the global
    // URSSAF row as the others.
    for (const auto* lignes : {&lDet, &lGlob, &lBord})
        for (const auto& l : *lignes) {
            // The expected values come from the edition class's own functions, so this checks that
            // each row agrees with its type, not that the groups or orders themselves are right.
            EXPECT_EQ(l.at("GrpSTotal").toInt(), TE::ObtenirGrpSTotal(l.at("OrgType").toInt()));
            EXPECT_EQ(l.at("OrdreAff").toInt(), TE::ObtenirOrdreAff(l.at("OrgType").toInt()));
        }

    // The pension and provident bodies have rows; the URSSAF body none but
    // the slip's (its lines name no membership).
    EXPECT_NE(Somme(lDet, type(TGestionOrgs::toAGIRC_ARRCO), "MontantGlob"), 0.0);
    EXPECT_NE(Somme(lDet, type(TGestionOrgs::toOrgComp), "MontantGlob"), 0.0);
    for (const auto& l : lDet) {
        if (l.at("OrgType").toInt() == TGestionOrgs::toURSSAF) {
            // The code is what tells a URSSAF row built from the slip's codes from one built from
            // a membership.
            EXPECT_FALSE(l.at("CTP").isEmpty());
        }
    }
}

// DOS002's employees of the charges cases (the demo's own, one a contract):
// their codes in March under each establishment's URSSAF body, the amounts
// and counts those of their payslip lines as the mariadb client sums them,
// the rates of a contract's rubrics added in the detailed table and apart on
// the slip.
TEST_F(MariaDbTabCharges, LesCasDuSecondDossierDonnentLeursCodesAvecLesSommesDuClientMariaDb)
{
    const QString premier = Sql(BaseDossier2, QStringLiteral("SELECT MIN(ETAB_ID) FROM ETABLISSEMENT")).value(0);
    // Found by postal code and INSEE code rather than by id, so the test does not depend on the
    // order in which the demo creates its establishments.
    const QString moselle = Sql(BaseDossier2,
                                QStringLiteral("SELECT ETAB_ID FROM ETABLISSEMENT WHERE ETAB_CODE_POSTAL "
                                               "= '57000' AND ETAB_CODE_INSEE = '57463'"))
                                .value(0);
    ASSERT_FALSE(moselle.isEmpty());
    // Were they the same, the per-establishment filters below would no longer separate the cases.
    ASSERT_NE(moselle, premier);
    auto params = Params(Dossier2.get());
    // The form lives only until the end of this statement; the rows are copies and outlive it.
    const auto lDet = Lignes(*Charger(TE::teDetaillee, *params));
    const auto lGlob = Lignes(*Charger(TE::teGlobale, *params));
    const auto lBord = Lignes(*Charger(TE::teBordereau, *params));

    // Per code: the March lines of its rubrics for its employees.
    const QString metz = QStringLiteral("'TC004', 'TC005', 'TC006', 'TC007'");
    // One expected code and qualifier at one establishment. For 993/920, the lines of rubrics 4921
    // and 4976 for the four Metz employees must give one detailed row at 0,53, that is 0,44 +
    // 0,09, and two slip rows at 0,44 and 0,09, both sides adding up to the same client sum.
    const struct
    {
        const char* Ctp;
        const char* Qualif;
        // Chooses the establishment searched and also the body code expected on the row, U57 or
        // U59.
        bool Moselle;
        const char* Rubriques;
        // Pasted as is into an SQL IN list, so each number carries its own quotes.
        QString Matricules;
        // Compared as displayed text, without conversion: a rate of two is "2", not "2,00".
        QString TauxDetaille;
        QStringList TauxBordereau;
    } cas[] = {
        // The local apprenticeship taxes, lower in Moselle, both rubrics of a
        // contract on one base: one detailed row at their sum.
        {"993", "920", true, "4921, 4976", metz, "0,53", {"0,44", "0,09"}},
        {"992", "920", false, "4921, 4976", "'TC003'", "0,68", {"0,59", "0,09"}},
        // The mobility contributions of the Moselle commune.
        {"900", "921", true, "2170, 2171", metz, "2,25", {"2", "0,25"}},
        {"901", "921", true, "2172", metz, "0,15", {"0,15"}},
        // V1 with scheme "01"; one of the profiles of rubrics 2584/2585.
        {"300", "920", true, "2103", "'TC004'", "0,3", {"0,3"}},
        {"381", "920", true, "2105", "'TC004'", "0,45", {"0,45"}},
        {"451", "920", true, "2584", "'TC006'", "0,1", {"0,1"}},
        {"452", "920", true, "2585", "'TC006'", "0,05", {"0,05"}},
        // The company officer (nature 80) under 863 and not under 100, where
        // V1 and the profile the dictionary does not name are.
        {"863", "920", true, "2100", "'TC007'", "9,42", {"9,42"}},
        {"863", "921", true, "2200", "'TC007'", "15,45", {"15,45"}},
        {"100", "920", true, "2100", "'TC004', 'TC005', 'TC006'", "9,42", {"9,42"}},
        {"100", "921", true, "2200", "'TC004', 'TC005', 'TC006'", "15,45", {"15,45"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.Ctp) + "/" + c.Qualif);
        const QString etab = c.Moselle ? moselle : premier;
        // Contracts are counted with DISTINCT because one contract can have several lines for the
        // same code: an employee with both 4921 and 4976 counts once, while both amounts enter the
        // sum.
        const QStringList client =
            Sql(BaseDossier2,
                QStringLiteral(
                    "SELECT COUNT(DISTINCT B.CTT_ID), COALESCE(SUM(L.LB_R_MT_3 + L.LB_R_MT_6), 0) FROM "
                    "LIGNE_BULLETIN L JOIN BULLETIN B ON B.BUL_ID = L.BUL_ID JOIN CONTRAT C ON C.CTT_ID = "
                    "B.CTT_ID JOIN SALARIE S ON S.SAL_ID = C.SAL_ID WHERE B.BUL_PERIODE = '202403' AND C.ETAB_ID "
                    "= %1 AND L.RUB_ID IN (%2) AND S.SAL_MATRICULE IN (%3)")
                    .arg(etab, QLatin1String(c.Rubriques), c.Matricules));
        // An aggregate without GROUP BY returns one line even when nothing matches, so this proves
        // only that the query ran; the non-zero amount below proves that lines were found.
        ASSERT_EQ(client.size(), 1);
        const QString nbSal = client[0].section(u'|', 0, 0);
        const double montant = client[0].section(u'|', 1, 1).toDouble();
        ASSERT_NE(montant, 0.0);
        // The qualifier is part of the key: 863 and 100 each appear under both 920 and 921, with
        // different rates and amounts.
        const auto duCode = [&](const auto& L) {
            return L.at("EtabId") == etab && L.at("CTP") == QLatin1String(c.Ctp)
                && L.at("Qualif") == QLatin1String(c.Qualif);
        };
        std::vector<std::map<QString, QString>> det, bord;
        std::copy_if(lDet.begin(), lDet.end(), std::back_inserter(det), duCode);
        std::copy_if(lBord.begin(), lBord.end(), std::back_inserter(bord), duCode);
        // ASSERT rather than EXPECT, since det[0] is read right after; it also rejects a code
        // split over several detailed rows.
        ASSERT_EQ(det.size(), 1u);
        EXPECT_EQ(det[0].at("OrgType").toInt(), TGestionOrgs::toURSSAF);
        EXPECT_EQ(det[0].at("OrgCode"), c.Moselle ? QStringLiteral("U57") : QStringLiteral("U59"));
        EXPECT_EQ(det[0].at("NbSal"), nbSal);
        EXPECT_EQ(det[0].at("TauxGlob"), c.TauxDetaille);
        EXPECT_NEAR(Nombre(det[0].at("MontantGlob")), montant, 0.005);
        QStringList taux, attendus = c.TauxBordereau;
        for (const auto& l : bord)
            taux << l.at("TauxGlob");
        // Both lists are sorted as text, so the order of the slip's rows is not checked, but a
        // missing, extra or repeated rate is.
        taux.sort();
        attendus.sort();
        EXPECT_EQ(taux, attendus);
        EXPECT_NEAR(Somme(
                        bord, [](const auto&) { return true; }, "MontantGlob"),
                    montant, 0.005);
    }

    // The apprentices (device 64): with scheme "01" under 727, without under
    // 726, on their exempted base (line 4995) at the employer's rate of 2100
    // (and the employee's with the scheme); 100 on the rest of their gross.
    const struct
    {
        const char* Ctp;
        const char* Matricule;
        // A percentage. 9.02 is the employer's share alone and 9.42 adds the employee's 0.40,
        // which matches the full rate of rubric 2100 in the cases above.
        double Taux;
    } apprentis[] = {{"727", "TC001", 9.42}, {"726", "TC002", 9.02}};
    for (const auto& a : apprentis) {
        SCOPED_TRACE(a.Ctp);
        const double exoneree =
            Sql(BaseDossier2,
                QStringLiteral("SELECT L.LB_R_MT_1 FROM LIGNE_BULLETIN L JOIN BULLETIN B ON B.BUL_ID = "
                               "L.BUL_ID JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID JOIN SALARIE S ON S.SAL_ID "
                               "= C.SAL_ID WHERE B.BUL_PERIODE = '202403' AND L.RUB_ID = 4995 AND "
                               "S.SAL_MATRICULE = '%1'")
                    .arg(QLatin1String(a.Matricule)))
                .value(0)
                .toDouble();
        // A missing line gives an empty text, hence 0, and stops here instead of comparing against
        // a zero base.
        ASSERT_GT(exoneree, 0.0);
        std::vector<std::map<QString, QString>> det;
        std::copy_if(lDet.begin(), lDet.end(), std::back_inserter(det), [&](const auto& L) {
            return L.at("EtabId") == premier && L.at("CTP") == QLatin1String(a.Ctp) && L.at("Qualif") == u"920";
        });
        ASSERT_EQ(det.size(), 1u);
        EXPECT_EQ(det[0].at("NbSal"), QStringLiteral("1"));
        EXPECT_NEAR(Nombre(det[0].at("Base")), exoneree, 0.005);
        // The tolerance is tighter than elsewhere because the amount must not be rounded to cents:
        // a base of 1234.56 at 9.02 gives 111.357312, and 111.36 would fail.
        EXPECT_NEAR(Nombre(det[0].at("MontantGlob")), exoneree * a.Taux / 100, 0.0001);
    }

    // Each establishment's global URSSAF row, the Moselle one's under its
    // own body, is the sum of its detailed URSSAF rows.
    for (const QString& etab : {premier, moselle}) {
        const auto urssaf = [&](const auto& L) {
            return L.at("EtabId") == etab && L.at("OrgType").toInt() == TGestionOrgs::toURSSAF;
        };
        const double detaille = Somme(lDet, urssaf, "MontantGlob");
        ASSERT_NE(detaille, 0.0);
        EXPECT_NEAR(Somme(lGlob, urssaf, "MontantGlob"), detaille, 0.005) << etab.toStdString();
        // The sum alone would not show a global amount split over two rows.
        EXPECT_EQ(std::count_if(lGlob.begin(), lGlob.end(), urssaf), 1) << etab.toStdString();
    }
}

// Checks that lines whose membership line cannot be found are neither dropped nor fatal: they are
// gathered in one ERREUR row that keeps a label and a head count but carries no amount.
TEST_F(MariaDbTabCharges, UneLigneDAdhesionInconnueVaSousErreurSansMontantAvecSonLibelleEtSonNombre)
{
    // Two contracts' provident lines of March name a membership line that
    // does not exist.
    const QStringList bulletins = Sql(
        BaseDossier2, QStringLiteral("SELECT L.LB_ID FROM LIGNE_BULLETIN L JOIN BULLETIN B ON B.BUL_ID = L.BUL_ID WHERE "
                                     "B.BUL_DATE_DEB = '20240301' AND L.RUB_ID = 3500 ORDER BY B.CTT_ID LIMIT 2"));
    ASSERT_EQ(bulletins.size(), 2);
    auto p = PlantationDossier2();
    const QString ids = bulletins.join(u',');
    // The original values are read before the first update, so that each line gets its own
    // membership line back.
    const QStringList anciens = Sql(BaseDossier2, QStringLiteral("SELECT LB_ID, AFF_ID FROM LIGNE_BULLETIN WHERE LB_ID "
                                                                 "IN (%1)")
                                                      .arg(ids));
    for (const QString& a : anciens) {
        const QStringList c = a.split(u'|');
        // Each client line is "LB_ID|AFF_ID", so c[0] selects the row and c[1] is the value the
        // undo restores.
        p.Planter(QStringLiteral("UPDATE LIGNE_BULLETIN SET AFF_ID = 99999 WHERE LB_ID = %1").arg(c[0]),
                  QStringLiteral("UPDATE LIGNE_BULLETIN SET AFF_ID = %1 WHERE LB_ID = %2").arg(c[1], c[0]));
    }
    auto params = Params(Dossier2.get());
    auto det = Charger(TE::teDetaillee, *params);
    std::vector<std::map<QString, QString>> erreurs;
    for (const auto& l : Lignes(*det))
        if (l.at("OrgCode") == QStringLiteral("ERREUR"))
            erreurs.push_back(l);
    // The two lines share one row, and the count of 2 below shows that both contracts are in it.
    ASSERT_EQ(erreurs.size(), 1u);
    EXPECT_EQ(erreurs[0].at("OrgLibelle"), QStringLiteral("Adhésion non trouvé"));
    EXPECT_EQ(erreurs[0].at("OrgType"), QStringLiteral("0"));
    EXPECT_EQ(Nombre(erreurs[0].at("MontantGlob")), 0.0);
    EXPECT_EQ(erreurs[0].at("NbSal"), QStringLiteral("2"));
    EXPECT_FALSE(erreurs[0].at("Libelle").isEmpty());
    auto glob = Charger(TE::teGlobale, *params);
    int erreursGlobales = 0;
    for (const auto& l : Lignes(*glob))
        erreursGlobales += l.at("OrgCode") == QStringLiteral("ERREUR");
    EXPECT_EQ(erreursGlobales, 1);
}

// Prepares the pages of each edition and inspects the recorded traces rather than an image, then
// generates the detailed and global editions through their export classes.
TEST_F(MariaDbTabCharges, LesPagesPortentTotauxEtCouleursEtLeCsvSesColonnes)
{
    auto p = Params(Dossier.get());
    QTemporaryDir dossier;
    // Set before any export; the directory and the CSV written in it disappear with the
    // QTemporaryDir at the end of the test.
    p->SetCheminExport(dossier.path());
    const struct
    {
        TE::TTypeEdition Type;
        // Whether the pages must show a total per code; true for the slip alone.
        bool TotalCode;
        int Colonnes;
    } cas[] = {{TE::teDetaillee, false, 21}, {TE::teGlobale, false, 10}, {TE::teBordereau, true, 21}};
    for (const auto& c : cas) {
        auto f = Charger(c.Type, *p);
        bool imprimer = true;
        TQuickRep& r = *f->QuickRep();
        // Called by hand ahead of Preparer, and the pages are read only once both have run.
        f->QuickRepBeforePrint(r, imprimer);
        r.Preparer();
        QStringList textes;
        bool rouge = false, bleu = false;
        for (int i = 0; i < r.NbPages(); ++i)
            for (const TTraceQR& trace : r.Page(i).Traces)
                if (const auto* t = std::get_if<TTraceTexteQR>(&trace)) {
                    textes << t->Texte;
                    // Red counts only on a text starting with a minus sign, so a red heading could
                    // not satisfy the check.
                    rouge = rouge || (t->Couleur == QColor(Qt::red) && t->Texte.startsWith(u'-'));
                    bleu = bleu || t->Couleur == TFormTabCharges::BleuRapport;
                }
        // Joined with line breaks so that a searched text cannot be found across two neighbouring
        // traces.
        const QString tout = textes.join(u'\n');
        EXPECT_TRUE(tout.contains(QStringLiteral("TOTAL ÉTABLISSEMENT"))) << c.Type;
        EXPECT_TRUE(tout.contains(QStringLiteral("Sous-Total"))) << c.Type;
        EXPECT_TRUE(tout.contains(QStringLiteral("Période du 01/03/2024 au 31/03/2024"))) << c.Type;
        EXPECT_TRUE(tout.contains(QStringLiteral("D001 - Boulangerie Durand"))) << c.Type;
        // The trailing space keeps a longer code such as 1000 from matching.
        EXPECT_EQ(tout.contains(QStringLiteral("Total 100 ")), c.TotalCode) << c.Type;
        // The global table prints no detail line: no employee count.
        EXPECT_EQ(tout.contains(QStringLiteral("RG CAS GENERAL")), c.Type != TE::teGlobale) << c.Type;
        EXPECT_TRUE(bleu) << c.Type;
        if (c.Type != TE::teGlobale) {
            EXPECT_TRUE(rouge) << "réduction générale négative en rouge " << c.Type;
        }
    }
    // The CSV files: every column, technical ones included, under the
    // edition's name, the file's code and the period.
    TListeIntegrationQR::Initialiser();
    // Finalises the list on every way out of the test. Declared before the two editions, it is
    // destroyed after them, so they never outlive the list.
    struct TFin
    {
        ~TFin() { TListeIntegrationQR::Finaliser(); }
    } fin;
    TGenererEditionTabChargesDetaille det;
    det.Charger(p.get(), {}, nullptr);
    const QString fichier = det.ExporterCSV();
    // The name takes D001 from the parameters and 03.2024 from the start of the period.
    EXPECT_EQ(QFileInfo(fichier).fileName(), QStringLiteral("Tableau des charges détaillé (D001 03.2024).csv"));
    QList<QStringList> lignes;
    det.ObtenirLignesCSV(lignes);
    // value(0) gives an empty row when the list is empty, so a missing export fails on the size
    // instead of crashing.
    EXPECT_EQ(lignes.value(0).size(), 21);
    TGenererEditionTabChargesGlobal glob;
    glob.Charger(p.get(), {}, nullptr);
    // The list is reused; without this the first row could still be the detailed edition's, with
    // its 21 columns.
    lignes.clear();
    glob.ObtenirLignesCSV(lignes);
    EXPECT_EQ(lignes.value(0).size(), 10);
    EXPECT_EQ(glob.GetPlanClassCode(), QStringLiteral("PECG"));
}

// Loads an edition with logging off, then looks for diagnostic copies of the table by name in the
// places searched below.
TEST_F(MariaDbTabCharges, SansTraceAucuneCopieDeDiagnosticNEstEcrite)
{
    // The expectation holds only without logging; with the log active the test stops here rather
    // than judge files that may be legitimate.
    ASSERT_FALSE(QELLog::EstActive());
    auto p = Params(Dossier.get());
    Charger(TE::teDetaillee, *p);
    for (const QString& dossier : {RepertoireTemporaire(), QDir::tempPath(), QDir::currentPath()}) {
        // An empty path would make Qt look in the current directory, which is already in the list.
        if (dossier.isEmpty())
            continue;
        // Only the top level of each directory is searched, and by name alone: a matching file
        // left there by something else also fails the test.
        QDirIterator it(dossier, {QStringLiteral("KbmDonnees*"), QStringLiteral("KbmMemTable*")}, QDir::Files);
        EXPECT_FALSE(it.hasNext()) << dossier.toStdString();
    }
}

// A month without pay must end in the dedicated exception while loading, not in an empty report.
TEST_F(MariaDbTabCharges, RienAImprimerHorsDesMoisPayes)
{
    auto p = Params(Dossier.get(), 9);
    EXPECT_THROW(Charger(TE::teDetaillee, *p), ERienAImprimerException);
}

// The first page of each edition in the report engine's preview, light and
// dark (the pages keep their paper colours), for DOS001 and for DOS002 with
// the charges cases.
TEST_F(MariaDbTabCharges, Captures)
{
    auto p = Params(Dossier.get());
    auto p2 = Params(Dossier2.get());
    QTemporaryDir dossier;
    const struct
    {
        TE::TTypeEdition Type;
        const char* Nom;
        // Borrowed from p or p2, which both live until the end of the test.
        TParamsEdition* Params;
    } cas[] = {{TE::teDetaillee, "tableau_charges_detaille", p.get()},
               {TE::teGlobale, "tableau_charges_global", p.get()},
               {TE::teBordereau, "tableau_charges_bordereau", p.get()},
               {TE::teDetaillee, "tableau_charges_detaille_dos002", p2.get()},
               {TE::teBordereau, "tableau_charges_bordereau_dos002", p2.get()}};
    for (const bool sombre : {false, true}) {
        // The theme belongs to a shared instance and is applied before the form and the window of
        // this pass are created.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        for (const auto& c : cas) {
            auto f = Charger(c.Type, *c.Params);
            bool imprimer = true;
            f->QuickRepBeforePrint(*f->QuickRep(), imprimer);
            // Declared after the form, so the window is destroyed first and never holds a pointer
            // to a report already freed.
            reports::TFormPrevisuGen fenetre;
            fenetre.ListeQuickReports().append(f->QuickRep());
            fenetre.SetQuickRepActif(f->QuickRep());
            fenetre.resize(1280, 900);
            fenetre.show();
            // The zoom is computed once the window is shown at its final size of 1280 by 900.
            fenetre.ZoomAutomatique();
            // The suffix keeps the two themes apart: five cases in two themes give ten distinct
            // names, such as tableau_charges_global and tableau_charges_global_sombre.
            qeltest::CapturerFenetre(fenetre, QLatin1String(c.Nom) + (sombre ? QStringLiteral("_sombre") : QString()),
                                     dossier.path());
        }
    }
    // The last pass leaves the shared theme dark; the light one is put back for whatever runs next
    // in the process.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
