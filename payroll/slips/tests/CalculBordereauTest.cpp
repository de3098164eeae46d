// The slip engine over small tables of payslip lines: the rows expected
// are worked out by hand from the rules, not by running the engine.
#include "console/paie/bulletins/FichierBulletin.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"
#include "payroll/slips/calcul/CalculBordereau.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <map>

namespace {

Currency C(double V)
{
    return Currency::FromDouble(V);
}

// One payslip line: rubric and the amount columns it fills (1-based).
struct TLigneBul
{
    int Contrat;
    int Rubrique;
    // Keyed by the n of LB_R_MT_n: {2, 6.9} means F2 = 6.9. Columns not listed are stored as 0 by
    // TDonnees::Ligne.
    std::map<int, double> Montants;
};

struct TContrat
{
    int Id;
    // Holds the fields a test cares about; the others stay unset on the row.
    QHash<QString, QString> Champs;
};

// The input of one computation: one establishment, an empty employee table, and the contracts and
// payslip lines a test adds before calling Calculer. The engine receives pointers to these tables,
// so the object has to outlive the call, and a test can check afterwards in which state they come
// back.
class TDonnees
{
public:
    // The default postal code lies outside the departments of EstEtablissementAlsaceMoselle, so
    // 4921 goes under 992 unless a test passes another.
    TDonnees(const QString& CodePostal = QStringLiteral("75001"))
    {
        Etab.FieldDefs().Add(QStringLiteral("ETAB_ID"), ftInteger);
        Etab.FieldDefs().Add(QStringLiteral("ETAB_CODE_INSEE"), ftString, 5);
        Etab.FieldDefs().Add(QStringLiteral("ETAB_CODE_POSTAL"), ftString, 5);
        Etab.AddIndex(QStringLiteral("ETAB_ID"), QStringLiteral("ETAB_ID"), ixPrimary | ixUnique);
        Etab.CreateTable();
        Etab.SetIndexName(QStringLiteral("ETAB_ID"));
        // Establishment 1 is the only one, and its INSEE code 75056 is what the 900 line is
        // expected to show.
        Etab.AppendRecord({1, QStringLiteral("75056"), CodePostal});
        Etab.First();

        Ctt.FieldDefs().Add(QStringLiteral("CTT_ID"), ftInteger);
        Ctt.FieldDefs().Add(QStringLiteral("ETAB_ID"), ftInteger);
        // The text fields read by the dictionary lookup and the rules' predicates. A predicate on
        // a further field needs that field here too.
        for (const char* c :
             {"CTT_CPLT_REGIME_OBLIG", "PP_CODE", "CTT_TYPE_EXO", "CTT_CODE_PCS", "CTT_DISPOSITIF_PUBLIC",
              "CTT_NATURE_CONTRAT", "CTT_RISQUE_REGIME_MAL", "CTT_RISQUE_REGIME_VIEILL"})
            Ctt.FieldDefs().Add(QLatin1String(c), ftString, 10);
        Ctt.CreateTable();

        Sal.FieldDefs().Add(QStringLiteral("SAL_ID"), ftInteger);
        Sal.CreateTable();
        // Created by TFichierBulletin rather than field by field, so the tests follow the layout
        // it gives to payslip lines.
        Bull = TFichierBulletin::CreerTableResultat();
    }

    void Contrat(const TContrat& C, int EtabId = 1)
    {
        Ctt.Append();
        Ctt.FieldByName(QStringLiteral("CTT_ID"))->SetAsInteger(C.Id);
        Ctt.FieldByName(QStringLiteral("ETAB_ID"))->SetAsInteger(EtabId);
        for (auto i = C.Champs.cbegin(); i != C.Champs.cend(); ++i)
            Ctt.FieldByName(i.key())->SetAsString(i.value());
        Ctt.Post();
    }

    void Ligne(const TLigneBul& L)
    {
        Bull->Append();
        Bull->FieldByName(QStringLiteral("CTT_ID"))->SetAsInteger(L.Contrat);
        Bull->FieldByName(QStringLiteral("RUB_ID"))->SetAsInteger(L.Rubrique);
        // The period is January 2025 whatever month is asked of Calculer; the test of a second run
        // computes February from lines dated like this.
        Bull->FieldByName(QStringLiteral("BUL_DATE_DEB"))->SetAsString(QStringLiteral("20250101"));
        Bull->FieldByName(QStringLiteral("BUL_DATE_FIN"))->SetAsString(QStringLiteral("20250131"));
        for (const char* c : {"LB_I_CODE_CLARIFIE", "ETAB_ID", "SAL_ID", "AFF_ID"})
            Bull->FieldByName(QLatin1String(c))->SetAsInteger(1);
        // All ten columns get 0 first and the given ones overwrite it, so no amount is left null.
        for (int c = 1; c <= 10; ++c)
            Bull->FieldByName(QStringLiteral("LB_R_MT_%1").arg(c))->SetAsFloat(0);
        for (const auto& [c, v] : L.Montants)
            Bull->FieldByName(QStringLiteral("LB_R_MT_%1").arg(c))->SetAsFloat(v);
        Bull->Post();
    }

    std::unique_ptr<TQELMemTable> Calculer(TCalculBordereau& Calc, int Annee = 2025, int Mois = 1)
    {
        return Calc.Calculer(nullptr, nullptr, &Etab, &Sal, &Ctt, Bull.get(), Annee, Mois);
    }

    TQELMemTable Etab, Ctt, Sal;
    std::unique_ptr<TQELMemTable> Bull;
};

struct TLigneAttendue
{
    QString Ctp, Qualif;
    int Contrat, Rubrique;
    // Same order as the values of AjouterLigne, so a row of expectations reads like a call.
    Currency Base, TauxSal, TauxPat, TauxDecl, MontantSal, MontantPat;
    QString Insee = QString();
};

// Indexes the slip by code, contract and rubric, for instance "100/920 1 2100", so that the
// comparison does not depend on row order. Of rows sharing a key, the last is kept.
std::map<QString, TLigneAttendue> Lire(TQELMemTable& T)
{
    std::map<QString, TLigneAttendue> lignes;
    for (T.First(); !T.Eof(); T.Next()) {
        auto v = [&](const char* n) { return T.FieldByName(QLatin1String(n))->AsCurrency(); };
        TLigneAttendue l{T.FieldByName(QStringLiteral("CTP"))->AsString(),
                         T.FieldByName(QStringLiteral("QUALIF"))->AsString(),
                         T.FieldByName(QStringLiteral("CTT_ID"))->AsInteger(),
                         T.FieldByName(QStringLiteral("RUB_ID"))->AsInteger(),
                         v("BASE"),
                         v("TAUX_SAL"),
                         v("TAUX_PAT"),
                         v("TAUX_DECL"),
                         v("MONTANT_SAL"),
                         v("MONTANT_PAT"),
                         T.FieldByName(QStringLiteral("INSEE"))->AsString()};
        // The callers compute January 2025; a test of another month has to read DATE itself.
        EXPECT_EQ(T.FieldByName(QStringLiteral("DATE"))->AsString(), u"202501");
        lignes[QStringLiteral("%1/%2 %3 %4").arg(l.Ctp, l.Qualif).arg(l.Contrat).arg(l.Rubrique)] = l;
    }
    return lignes;
}

// With equal sizes and each expected key found, the two sets match, so a line that no expectation
// names fails the test too.
void Comparer(const std::map<QString, TLigneAttendue>& Obtenues, const std::vector<TLigneAttendue>& Attendues)
{
    EXPECT_EQ(Obtenues.size(), Attendues.size());
    for (const TLigneAttendue& a : Attendues) {
        const QString cle = QStringLiteral("%1/%2 %3 %4").arg(a.Ctp, a.Qualif).arg(a.Contrat).arg(a.Rubrique);
        const auto o = Obtenues.find(cle);
        // Stops before the iterator is read when the line is missing. It leaves this function
        // only, and the calling test goes on.
        ASSERT_NE(o, Obtenues.end()) << cle.toStdString();
        EXPECT_EQ(o->second.Base, a.Base) << cle.toStdString();
        EXPECT_EQ(o->second.TauxSal, a.TauxSal) << cle.toStdString();
        EXPECT_EQ(o->second.TauxPat, a.TauxPat) << cle.toStdString();
        EXPECT_EQ(o->second.TauxDecl, a.TauxDecl) << cle.toStdString();
        EXPECT_EQ(o->second.MontantSal, a.MontantSal) << cle.toStdString();
        EXPECT_EQ(o->second.MontantPat, a.MontantPat) << cle.toStdString();
        EXPECT_EQ(o->second.Insee, a.Insee) << cle.toStdString();
    }
}

} // namespace

// Several contracts in one run, so that a line or value carried over from one to the next would
// show up in the comparison. Rules that add lines without a condition, such as 695 or 937, are in
// the rule set too, and no line is expected from them for rubrics without payslip amounts.
TEST(CalculBordereau, LignesDeContratsTypes)
{
    TDonnees d;
    // 1: an unknown profile: 2100 under 100/920 only.
    d.Contrat({1, {{"PP_CODE", "ZZZ"}}});
    d.Ligne({1, 2100, {{1, 3000}, {2, 6.9}, {3, 207}, {5, 8.55}, {6, 256.5}}});
    // 2: nature 80: the 863 lines, and nothing under 100, 430 or 635.
    d.Contrat({2, {{"PP_CODE", "ZZZ"}, {"CTT_NATURE_CONTRAT", "80"}}});
    // No rates here, yet amounts of 100 and 120 are expected: the standard line takes them from
    // the payslip, not from base times rate.
    d.Ligne({2, 2100, {{1, 1500}, {3, 100}, {6, 120}}});
    d.Ligne({2, 2101, {{1, 1500}, {6, 30}}});
    // Rates 1 and 2 have to come out as declared rate 3, since 863920 declares the sum for 2140.
    d.Ligne({2, 2140, {{1, 1500}, {2, 1}, {5, 2}, {3, 15}, {6, 30}}});
    // 3: a deduction rubric (above 5000) is declared negative, another not;
    // 6415 at 0 gives no line; 4920 with an employer rate of 1 goes to 971.
    d.Contrat({3, {{"PP_CODE", "ZZZ"}}});
    d.Ligne({3, 5010, {{1, 1000}, {3, 12.34}}});
    d.Ligne({3, 4990, {{1, 1000}, {3, 12.34}}});
    d.Ligne({3, 6415, {{3, 0}}});
    d.Ligne({3, 4920, {{1, 100}, {5, 1}, {6, 1}}});
    // 4: 6415 at 50 always gets its 510 line; 4920 at rate 0 goes to 959;
    // the 900 contribution carries the commune.
    d.Contrat({4, {{"PP_CODE", "ZZZ"}}});
    d.Ligne({4, 6415, {{3, 50}}});
    d.Ligne({4, 4920, {{1, 100}, {6, 3}}});
    d.Ligne({4, 2170, {{1, 2000}, {6, 20}}});
    // 5: another establishment's contract without lines gives nothing.
    d.Contrat({5, {{"PP_CODE", "ZZZ"}}}, 2);

    TCalculBordereau calc;
    auto resultat = d.Calculer(calc);
    const Currency z;
    Comparer(Lire(*resultat),
             {
                 {"100", "920", 1, 2100, C(3000), C(6.9), C(8.55), z, C(207), C(256.5)},
                 {"863", "920", 2, 2100, C(1500), z, z, z, C(100), C(120)},
                 {"863", "920", 2, 2101, C(1500), z, z, z, z, C(30)},
                 {"863", "920", 2, 2140, C(1500), C(1), C(2), C(3), C(15), C(30)},
                 {"626", "920", 3, 5010, C(1000), z, z, z, C(-12.34), z},
                 {"108", "920", 3, 4990, C(1000), z, z, z, C(12.34), z},
                 {"971", "920", 3, 4920, C(100), z, C(1), z, z, C(1)},
                 {"510", "920", 4, 6415, C(50), z, z, z, z, z},
                 {"959", "920", 4, 4920, C(100), z, z, z, z, C(3)},
                 {"900", "921", 4, 2170, C(2000), z, z, z, z, C(20), "75056"},
             });
}

TEST(CalculBordereau, ChaqueContratDuMoisALesCodesDeSonProfilEtDeSonRegime)
{
    // Profiles and schemes that change from one contract to the next, and
    // back: each contract's 2100 line goes under its own code.
    TDonnees d;
    const struct
    {
        int Contrat;
        const char* Profil;
        const char* Regime;
    } contrats[] = {{1, "GCEI", "01"}, {2, "GCEI", ""}, {3, "ZZZ", "01"}, {4, "EJ", ""}, {5, "GCEI", "03"}};
    // A base of 1000 times the contract number shows which contract a line came from. GCEI gives
    // 131 under schemes 01 and 03 but 130 without one, while ZZZ stays at 100 under 01, so profile
    // and scheme both decide. A code remembered from contract 1 would put contract 2 under 131.
    for (const auto& c : contrats) {
        d.Contrat({c.Contrat, {{"PP_CODE", c.Profil}, {"CTT_CPLT_REGIME_OBLIG", c.Regime}}});
        d.Ligne({c.Contrat, 2100, {{1, 1000.0 * c.Contrat}}});
    }
    TCalculBordereau calc;
    auto resultat = d.Calculer(calc);
    const Currency z;
    Comparer(Lire(*resultat),
             {
                 {"131", "920", 1, 2100, C(1000), z, z, z, z, z},
                 {"130", "920", 2, 2100, C(2000), z, z, z, z, z},
                 {"100", "920", 3, 2100, C(3000), z, z, z, z, z},
                 {"110", "920", 4, 2100, C(4000), z, z, z, z, z},
                 {"131", "920", 5, 2100, C(5000), z, z, z, z, z},
             });
}

// Checks how a wholly or partly exempted gross is split between codes: the exempted base F1[4995]
// goes under 423 and 726 or 727, the part above it under 100 and 772. Brut is the base of 2100,
// Exonere that of 4995, and Autres holds further payslip lines of the case.
TEST(CalculBordereau, DispositifPublicSurBaseExoneree)
{
    struct TCas
    {
        const char* Regime;
        double Brut, Exonere;
        std::vector<TLigneAttendue> Attendues;
        std::vector<TLigneBul> Autres = {};
    };
    const Currency z;
    // The whole gross exempted: nothing under 100/920, 726 lines on the
    // exempted base (an employer amount only where a rate is).
    const std::vector<TLigneAttendue> exonere = {
        {"726", "920", 1, 2100, C(2000), z, C(8.55), z, z, C(171)},
        {"726", "920", 1, 2122, C(2000), z, z, z, z, z},
        {"726", "920", 1, 2144, C(2000), z, z, z, z, z},
        {"726", "920", 1, 2155, C(2000), z, z, z, z, z},
        {"726", "920", 1, 2160, C(2000), z, z, z, z, z},
        {"726", "921", 1, 2200, C(2000), z, z, z, z, z},
        {"423", "920", 1, 2606, C(2000), z, z, z, z, z},
    };
    // Rule 381920 has its own base: 2105 at 3000 less 2000 exempted gives 1000, and 1.9 % of that
    // is 19. The other lines stay those of the full exemption.
    std::vector<TLigneAttendue> avec2105 = exonere;
    avec2105.push_back({"381", "920", 1, 2105, C(1000), z, C(1.9), z, z, C(19)});
    const std::vector<TCas> cas = {
        {"", 2000, 2000, exonere},
        // Scheme 01: 727 instead of 726; the gross above the exempted part
        // is X = 1234.565, declared on a base rounded to the cent, amounts
        // that base times the rates.
        {"01",
         3234.565,
         2000,
         {
             {"727", "920", 1, 2100, C(2000), C(6.9), C(8.55), z, C(138), C(171)},
             {"727", "920", 1, 2122, C(2000), z, z, z, z, z},
             {"727", "920", 1, 2144, C(2000), z, z, z, z, z},
             {"727", "920", 1, 2155, C(2000), z, z, z, z, z},
             {"727", "920", 1, 2160, C(2000), z, z, z, z, z},
             {"727", "921", 1, 2200, C(2000), z, z, z, z, z},
             {"423", "920", 1, 2606, C(2000), z, z, z, z, z},
             // 1234.57 x 6.9 / 100 = 85.18533 -> 85.1853; x 8.55 / 100 = 105.555735 -> 105.5557
             {"100", "920", 1, 2100, C(1234.57), C(6.9), C(8.55), z, C(85.1853), C(105.5557)},
             {"100", "920", 1, 2122, C(1234.57), z, z, z, z, z},
             {"100", "920", 1, 2144, C(1234.57), z, z, z, z, z},
             {"100", "920", 1, 2155, C(1234.57), z, z, z, z, z},
             {"100", "920", 1, 2160, C(1234.57), z, z, z, z, z},
             {"772", "920", 1, 2606, C(1234.57), z, z, z, z, z},
         }},
        // 2105 above the exempted part: declared on the difference (the
        // evaluator's conditional form decides).
        {"", 2000, 2000, avec2105, {{1, 2105, {{1, 3000}, {5, 1.9}}}}},
    };
    for (const TCas& c : cas) {
        TDonnees d;
        // 65 is one of the codes EstDispositifPublicExonere accepts; the scheme then chooses
        // between 726 and 727.
        d.Contrat({1, {{"PP_CODE", "ZZZ"}, {"CTT_DISPOSITIF_PUBLIC", "65"}, {"CTT_CPLT_REGIME_OBLIG", c.Regime}}});
        // Rates are given but no amounts, so the amounts expected can only come from a base times
        // a rate.
        d.Ligne({1, 2100, {{1, c.Brut}, {2, 6.9}, {5, 8.55}}});
        d.Ligne({1, 4995, {{1, c.Exonere}}});
        for (const TLigneBul& l : c.Autres)
            d.Ligne(l);
        TCalculBordereau calc;
        auto resultat = d.Calculer(calc);
        SCOPED_TRACE(c.Regime);
        Comparer(Lire(*resultat), c.Attendues);
    }
}

TEST(CalculBordereau, AlsaceMoselle)
{
    // 75067 contains 67 but starts with 75, so it checks that the department is read from the
    // first two digits. 4976, the other rubric of the rule, has no payslip line and none is
    // expected for it.
    for (const auto& [codePostal, ctp] : {std::pair{"67000", "993"}, std::pair{"75067", "992"}}) {
        TDonnees d{QLatin1String(codePostal)};
        d.Contrat({1, {{"PP_CODE", "ZZZ"}}});
        d.Ligne({1, 4921, {{1, 100}, {6, 5}}});
        TCalculBordereau calc;
        auto resultat = d.Calculer(calc);
        const Currency z;
        Comparer(Lire(*resultat), {{ctp, "920", 1, 4921, C(100), z, z, z, z, C(5)}});
    }
}

TEST(CalculBordereau, FormulesReconnues)
{
    // Evaluated while a computation runs: the rules' 510 rule asks for
    // F3[6415], which this engine answers; every other formula form is read
    // through a subclass hook at the first line added.
    class TSonde : public TCalculBordereau
    {
    public:
        void AjouterLigne(const QString& CTP, const QString& Qualifiant, int Rubrique, const TValeurLigne& Base,
                          const TValeurLigne& TauxSal, const TValeurLigne& TauxPat, const TValeurLigne& TauxDecl,
                          const TValeurLigne& MontantSal, const TValeurLigne& MontantPat) override
        {
            // The first call fills the map and later ones skip this, so the formulas are evaluated
            // once.
            if (Valeurs.empty()) {
                for (const char* f :
                     {"0", "100", "F3[4996]", "f3[4996]", "F3[4996] ", "F3[4996]*2", "F1[2100] - F1[4995]", "F3[9999]"})
                    Valeurs[QLatin1String(f)] = EvaluerFormule(QLatin1String(f));
                // Three digits of column: no token, and no column of that number.
                EXPECT_THROW(EvaluerFormule(QStringLiteral("F103[1]")), Exception);
            }
            TCalculBordereau::AjouterLigne(CTP, Qualifiant, Rubrique, Base, TauxSal, TauxPat, TauxDecl, MontantSal,
                                           MontantPat);
        }
        std::map<QString, Currency> Valeurs;
    };
    TDonnees d;
    d.Contrat({1, {{"PP_CODE", "ZZZ"}}});
    // F3[4996] = 12.5 makes the product 25, and 3000 less 1000 the difference 2000. Rubric 9999
    // has no line and must give 0.
    d.Ligne({1, 4996, {{1, 500}, {3, 12.5}}});
    d.Ligne({1, 2100, {{1, 3000}}});
    d.Ligne({1, 4995, {{1, 1000}}});
    TSonde calc;
    d.Calculer(calc);
    const std::map<QString, Currency> attendues = {
        {"0", Currency{}},
        {"100", C(100)},
        {"F3[4996]", C(12.5)},
        {"f3[4996]", C(12.5)},
        {"F3[4996] ", C(12.5)},
        {"F3[4996]*2", C(25)},
        {"F1[2100] - F1[4995]", C(2000)},
        {"F3[9999]", Currency{}},
    };
    // Also fails if no line was added, since the map would then be empty.
    EXPECT_EQ(calc.Valeurs, attendues);
}

TEST(CalculBordereau, UneErreurDeConversionEstTraceeEtArreteLeCalcul)
{
    QTemporaryDir dossier;
    // Opened before the computation so that the engine's error trace lands in a file of the
    // temporary folder, read back below.
    ASSERT_TRUE(QELLog::CreerFichierLog(dossier.path(), QStringLiteral("bordereau.rpt"), true));
    TDonnees d;
    // X times the rate does not fit an amount: the line's conversion fails.
    d.Contrat({1, {{"PP_CODE", "ZZZ"}, {"CTT_DISPOSITIF_PUBLIC", "64"}}});
    // Code 64 leads rule 100920 to LigneSurBase. With no 4995 line X is 5e14, and the employee
    // amount, 5e14 x 1000000 / 100 = 5e18, is too large.
    d.Ligne({1, 2100, {{1, 500000000000000.0}, {2, 1000000}}});
    TCalculBordereau calc;
    QString message;
    // Without an exception the message stays empty and the first check below fails, so no explicit
    // failure is needed.
    try {
        d.Calculer(calc);
    } catch (const EConvertError& e) {
        message = e.Message();
    }
    EXPECT_TRUE(message.startsWith(u"CTP : 100 | Qualifiant : 920 | Rubrique : 2100 | Formule : "))
        << message.toStdString();
    EXPECT_TRUE(message.contains(u" | Erreur : ")) << message.toStdString();
    QFile log(QELLog::ObtenirNomFichierErreurEnCours());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Exactly one trace: an error logged again on its way up would count twice.
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(message), 1);
    // The caller's lines as they were given.
    EXPECT_FALSE(d.Bull->Filtered());
    EXPECT_TRUE(d.Bull->Filter().isEmpty());
}

// Each result is a table of its own: emptying the source and computing again with the same engine
// must leave the first one as it was.
TEST(CalculBordereau, UnSecondCalculLaisseLePremierResultatIntact)
{
    TDonnees d;
    d.Contrat({1, {{"PP_CODE", "ZZZ"}}});
    d.Ligne({1, 2100, {{1, 3000}, {3, 207}}});
    TCalculBordereau calc;
    auto premier = d.Calculer(calc);
    EXPECT_FALSE(d.Bull->Filtered());
    EXPECT_TRUE(d.Bull->Filter().isEmpty());
    d.Bull->EmptyTable();
    d.Ligne({1, 2100, {{1, 10}, {3, 1}}});
    d.Ligne({1, 4990, {{1, 10}, {3, 1}}});
    // The month passed here sets the DATE of the result, although the lines are dated January.
    auto second = d.Calculer(calc, 2025, 2);
    EXPECT_EQ(premier->RecordCount(), 1);
    premier->First();
    EXPECT_EQ(premier->FieldByName(QStringLiteral("BASE"))->AsCurrency(), C(3000));
    EXPECT_EQ(second->RecordCount(), 2);
    second->First();
    EXPECT_EQ(second->FieldByName(QStringLiteral("DATE"))->AsString(), u"202502");
}

// Lines of two contracts given out of order: each contract's slip line sums
// its own lines only, and the caller's table comes back with its ordering
// and every line.
TEST(CalculBordereau, LesLignesEntremeleesDeDeuxContratsEtLaTableRendueTelleQuelle)
{
    TDonnees d;
    d.Contrat({1, {{"PP_CODE", "ZZZ"}}});
    d.Contrat({2, {{"PP_CODE", "ZZZ"}}});
    // The contracts alternate on purpose: if their lines were mixed, 2100 would show 4000 instead
    // of 3000 and 1000.
    d.Ligne({2, 2100, {{1, 1000}, {3, 69}}});
    d.Ligne({1, 2100, {{1, 3000}, {3, 207}}});
    d.Ligne({2, 2200, {{1, 500}, {3, 34.5}}});
    d.Ligne({1, 2200, {{1, 2500}, {3, 172.5}}});
    // Taken before the run, to be compared with the index in force once the engine has finished.
    const QString index = d.Bull->IndexName();
    TCalculBordereau calc;
    auto r = d.Calculer(calc);
    std::map<std::pair<int, int>, Currency> bases; // contract, rubric
    for (r->First(); !r->Eof(); r->Next())
        bases[{r->FieldByName(QStringLiteral("CTT_ID"))->AsInteger(),
               r->FieldByName(QStringLiteral("RUB_ID"))->AsInteger()}] =
            r->FieldByName(QStringLiteral("BASE"))->AsCurrency();
    EXPECT_EQ(bases,
              (std::map<std::pair<int, int>, Currency>{
                  {{1, 2100}, C(3000)}, {{1, 2200}, C(2500)}, {{2, 2100}, C(1000)}, {{2, 2200}, C(500)}}));
    EXPECT_EQ(d.Bull->IndexName(), index);
    // The order of a table can be set by index name or by field names, so both are checked.
    EXPECT_TRUE(d.Bull->IndexFieldNames().isEmpty());
    EXPECT_EQ(d.Bull->RecordCount(), 4);
}
