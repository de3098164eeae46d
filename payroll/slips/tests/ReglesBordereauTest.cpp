// The rule set: its order and extent, its agreement with the dictionary,
// and what it emits for contracts of every profile, through an engine that
// records the lines instead of evaluating them.
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "payroll/slips/dictionnaire/RubriquesBordereaux.h"
#include "payroll/slips/regles/CalculBordereauAbstrait.h"

#include <gtest/gtest.h>

#include <QHash>

#include <map>
#include <set>
#include <tuple>

namespace {

// Codes come as the dictionary stores them, code times 1000 plus qualifier, so 100/920 is 100920.
// A set keeps one copy of a code that several rows share.
std::set<int> CodesDuDictionnaire()
{
    std::set<int> codes;
    for (const auto& e : TRubriquesBordereaux::Entrees())
        codes.insert(e.Code);
    return codes;
}

// A contract and an establishment, and every formula worth a value.
class TCalculEnregistreur : public TCalculBordereauAbstrait
{
public:
    // Formules holds the six values in the parameter order of AjouterLigne: index 0 is the base, 1
    // to 3 the rates, 4 and 5 the employee and employer amounts. It stays empty when
    // GarderFormules is off.
    struct TLigne
    {
        QString CTP, Qualifiant;
        int Rubrique;
        QStringList Formules;
    };

    // Each table gets its field definitions before CreateTable, then one blank record. Contrat and
    // CodePostal edit that record and never append another.
    TCalculEnregistreur()
    {
        for (const char* c :
             {"CTT_CPLT_REGIME_OBLIG", "PP_CODE", "CTT_TYPE_EXO", "CTT_CODE_PCS", "CTT_DISPOSITIF_PUBLIC",
              "CTT_NATURE_CONTRAT", "CTT_RISQUE_REGIME_MAL", "CTT_RISQUE_REGIME_VIEILL"})
            FContrat.FieldDefs().Add(QLatin1String(c), ftString, 10);
        FContrat.CreateTable();
        FContrat.Append();
        FContrat.Post();
        FEtab.FieldDefs().Add(QStringLiteral("ETAB_CODE_POSTAL"), ftString, 5);
        FEtab.CreateTable();
        FEtab.Append();
        FEtab.Post();
    }

    // Rewrites every field of the one contract record. A field missing from Valeurs receives a
    // null string, so nothing of the previous contract leaks into the next.
    void Contrat(const QHash<QString, QString>& Valeurs)
    {
        FContrat.Edit();
        for (int i = 0; i < FContrat.FieldCount(); ++i)
            FContrat.Fields(i)->SetAsString(Valeurs.value(FContrat.Fields(i)->FieldName()));
        FContrat.Post();
    }

    // Contrat leaves the establishment alone, so the postcode stays as last set here, or blank if
    // this was never called.
    void CodePostal(const QString& Code)
    {
        FEtab.Edit();
        FEtab.FieldByName(QStringLiteral("ETAB_CODE_POSTAL"))->SetAsString(Code);
        FEtab.Post();
    }

    // Keeps the text of a formula and replaces any other kind of value with "<valeur>". A test can
    // then tell an amount already computed from a text still to be evaluated.
    void AjouterLigne(const QString& CTP, const QString& Qualifiant, int Rubrique, const TValeurLigne& Base,
                      const TValeurLigne& TauxSal, const TValeurLigne& TauxPat, const TValeurLigne& TauxDecl,
                      const TValeurLigne& MontantSal, const TValeurLigne& MontantPat) override
    {
        QStringList f;
        if (GarderFormules)
            for (const TValeurLigne* v : {&Base, &TauxSal, &TauxPat, &TauxDecl, &MontantSal, &MontantPat})
                f << (v->Genre() == TValeurLigne::TGenre::Formule ? v->Texte() : QStringLiteral("<valeur>"));
        Lignes.push_back({CTP, Qualifiant, Rubrique, f});
    }
    TQELMemTable* GetTableCtt() override { return &FContrat; }
    TQELMemTable* GetTableEtab() override { return &FEtab; }
    // A formula absent from Valeurs is worth 1000, a non-zero default. The lookup is by exact
    // text: a rule whose formula changes by one space no longer meets the value a case prepared
    // for it.
    Currency EvaluerFormule(const QString& Formule) override { return Valeurs.value(Formule, Currency::FromInt(1000)); }

    // Lines pile up from one application of the rules to the next, so a test that applies them
    // repeatedly must clear this first.
    std::vector<TLigne> Lignes;
    bool GarderFormules = true;
    QHash<QString, Currency> Valeurs;

private:
    TQELMemTable FContrat;
    TQELMemTable FEtab;
};

} // namespace

TEST(ReglesBordereau, LeJeuCompteSesReglesDansLOrdreDesCodes)
{
    const auto& regles = ReglesBordereau();
    EXPECT_EQ(regles.size(), 246u);
    int speciales = 0;
    std::set<int> codes;
    for (size_t i = 0; i < regles.size(); ++i) {
        const TRegleBordereau& r = regles[i];
        // Comparing two booleans with != is an exclusive or: a rule has a rubric list or a special
        // function, never both and never neither.
        EXPECT_TRUE((r.Rubriques == nullptr) != (r.Speciale == nullptr)) << r.CTP;
        speciales += r.Speciale ? 1 : 0;
        codes.insert(r.CTP * 1000 + r.Qualifiant);
        if (i > 0) {
            // The strict comparison checks the order and also rules out two rules with the same
            // code and qualifier, so the set ends the loop with one entry per rule.
            EXPECT_LT(regles[i - 1].CTP * 1000 + regles[i - 1].Qualifiant, r.CTP * 1000 + r.Qualifiant) << r.CTP;
        }
    }
    // Two rules cover a second code each.
    codes.insert(971920);
    // 246 rules plus these two make the 248 expected below, which also proves that neither code
    // already had a rule of its own.
    codes.insert(993920);
    EXPECT_EQ(speciales, 28);
    EXPECT_EQ(codes.size(), 248u);

    // Every code of the dictionary but 000/920 is a rule's; the rule codes
    // the dictionary lacks are those of rules that emit without asking it.
    std::set<int> dictionnaire = CodesDuDictionnaire();
    // 920 is code 000 with qualifier 920: 0 * 1000 + 920.
    dictionnaire.erase(920);
    std::set<int> absents;
    for (const int c : codes)
        if (!dictionnaire.count(c))
            absents.insert(c);
    // An exact set rather than a count: a newly missing code fails here even if another one is
    // added to the dictionary at the same time.
    EXPECT_EQ(absents, (std::set<int>{937920, 959920, 971920, 993920}));
    for (const int c : dictionnaire)
        EXPECT_TRUE(codes.count(c)) << c;
}

TEST(ReglesBordereau, ChaqueRubriqueDUneRegleSimpleEstAuDictionnaireSousSonCode)
{
    // Profile and scheme are left out: a rubric only has to appear under the rule's code in some
    // row.
    std::set<std::pair<int, int>> couples;
    for (const auto& e : TRubriquesBordereaux::Entrees())
        couples.emplace(e.Rubrique, e.Code);
    for (const TRegleBordereau& r : ReglesBordereau()) {
        if (!r.Rubriques)
            continue;
        // The list is text separated by spaces. Each word is taken by copy because the star may be
        // cut from it.
        for (QString mot : QString::fromLatin1(r.Rubriques).split(u' ', Qt::SkipEmptyParts)) {
            // The trailing star is a mark and not part of the number. Left in place, it would make
            // toInt return 0 and the pair would not be found.
            if (mot.endsWith(u'*'))
                mot.chop(1);
            EXPECT_TRUE(couples.count({mot.toInt(), r.CTP * 1000 + r.Qualifiant}))
                << mot.toStdString() << " sous " << r.CTP << '/' << r.Qualifiant;
        }
    }
}

TEST(ReglesBordereau, AucuneLigneEnDoublePourUnContrat)
{
    // "DEFAUT" is kept here as one more profile value, beside the named ones.
    std::set<QString> profils;
    for (const auto& e : TRubriquesBordereaux::Entrees())
        profils.insert(QLatin1String(e.Profil));
    // No predicate, then each alone (exemption type 17 acts in every rule
    // exactly as nature 80 does, and scheme "03" as "01": the dictionary
    // gives both the same codes, which its own test checks).
    const std::vector<QHash<QString, QString>> predicats = {
        {},
        {{"CTT_CODE_PCS", "354f"}},
        {{"CTT_DISPOSITIF_PUBLIC", "65"}},
        {{"CTT_NATURE_CONTRAT", "80"}},
        {{"CTT_RISQUE_REGIME_MAL", "140"}},
    };
    TCalculEnregistreur calc;
    // Only code, qualifier and rubric are compared, so the six texts per line are not built over
    // this long sweep.
    calc.GarderFormules = false;
    size_t lignes = 0;
    for (const QString& profil : profils)
        for (const char* regime : {"", "01"})
            for (QHash<QString, QString> contrat : predicats) {
                // contrat is a copy of the predicate, so these insertions do not alter the list
                // for the next profile.
                contrat.insert(QStringLiteral("PP_CODE"), profil);
                contrat.insert(QStringLiteral("CTT_CPLT_REGIME_OBLIG"), QLatin1String(regime));
                calc.Contrat(contrat);
                calc.Lignes.clear();
                AppliquerReglesBordereau(calc);
                // The set is new for each contract: the same line may come back for another
                // contract, but not twice for one.
                std::set<std::tuple<QString, QString, int>> vus;
                for (const auto& l : calc.Lignes)
                    EXPECT_TRUE(vus.emplace(l.CTP, l.Qualifiant, l.Rubrique).second)
                        << l.CTP.toStdString() << '/' << l.Qualifiant.toStdString() << ' ' << l.Rubrique << " pour "
                        << profil.toStdString() << ' ' << regime;
                lignes += calc.Lignes.size();
            }
    // Without this, a rule set that emitted nothing would pass, having no duplicates.
    EXPECT_GT(lignes, 0u);
}

// Each case names lines that must appear and lines that must not; other emitted lines are ignored.
TEST(ReglesBordereau, CasDesReglesParticulieres)
{
    struct TCas
    {
        const char* Nom;
        QHash<QString, QString> Contrat;
        QString CodePostal;
        QHash<QString, Currency> Valeurs;
        // (code/qualifier, rubric) expected, and those that must not be.
        std::set<std::pair<QString, int>> Presentes;
        std::set<std::pair<QString, int>> Absentes;
    };
    // Neighbouring cases change one thing. Postcode 67000 selects 993/920, while 75067, which has
    // 67 at its end, stays with 992/920, so the digits must be read from the start. "354f" removes
    // 668/921 for rubric 2561 and "354F" does not. A value of 1 for "F5[4920]" gives 971/920, and
    // 0 gives 959/920.
    const std::vector<TCas> cas = {
        {"profil inconnu: 2100 sous 100/920 seulement",
         {{"PP_CODE", "ZZZ"}},
         "75001",
         {},
         {{"100/920", 2100}},
         {{"104/920", 2100}, {"312/920", 2100}, {"726/920", 2100}, {"863/920", 2100}}},
        {"dispositif 65 sans complémentaire: X nul",
         {{"PP_CODE", "ZZZ"}, {"CTT_DISPOSITIF_PUBLIC", "65"}},
         "75001",
         {{"F1[2100] - F1[4995]", Currency{}}},
         {{"726/920", 2100}, {"726/920", 2144}, {"726/921", 2200}, {"423/920", 2606}},
         {{"100/920", 2100}, {"727/920", 2100}, {"772/920", 2606}}},
        {"dispositif 65, régime 01",
         {{"PP_CODE", "ZZZ"}, {"CTT_DISPOSITIF_PUBLIC", "65"}, {"CTT_CPLT_REGIME_OBLIG", "01"}},
         "75001",
         {},
         {{"727/920", 2160}, {"727/921", 2200}, {"100/920", 2100}, {"100/920", 2144}, {"772/920", 2606}},
         {{"726/920", 2100}, {"772/920", 2800}}},
        {"nature 80",
         {{"PP_CODE", "ZZZ"}, {"CTT_NATURE_CONTRAT", "80"}},
         "75001",
         {},
         {{"863/920", 2100}, {"863/920", 2140}, {"863/921", 2200}},
         {{"100/920", 2100}, {"100/921", 2200}, {"430/920", 2124}, {"635/920", 2101}}},
        {"Alsace-Moselle",
         {{"PP_CODE", "ZZZ"}},
         "67000",
         {},
         {{"993/920", 4921}, {"993/920", 4976}},
         {{"992/920", 4921}}},
        {"hors Alsace-Moselle", {{"PP_CODE", "ZZZ"}}, "75067", {}, {{"992/920", 4976}}, {{"993/920", 4976}}},
        {"taux 4920 à 1", {}, "75001", {{"F5[4920]", Currency::FromInt(1)}}, {{"971/920", 4920}}, {{"959/920", 4920}}},
        {"taux 4920 à 0", {}, "75001", {{"F5[4920]", Currency{}}}, {{"959/920", 4920}}, {{"971/920", 4920}}},
        {"PCS en majuscule n'est pas particulier",
         {{"PP_CODE", "A1"}, {"CTT_CODE_PCS", "354F"}},
         "75001",
         {},
         {{"668/921", 2561}},
         {}},
        {"PCS particulier", {{"PP_CODE", "A1"}, {"CTT_CODE_PCS", "354f"}}, "75001", {}, {}, {{"668/921", 2561}}},
        {"F9 à 1 écarte la rubrique de 772",
         {},
         "75001",
         {{"F9[2801]", Currency::FromInt(1)}},
         {{"772/920", 2800}, {"772/920", 2805}},
         {{"772/920", 2801}}},
    };
    TCalculEnregistreur calc;
    for (const TCas& c : cas) {
        // One recorder serves all cases, so contract, postcode, values and lines are all replaced
        // before the rules run.
        calc.Contrat(c.Contrat);
        calc.CodePostal(c.CodePostal);
        calc.Valeurs = c.Valeurs;
        calc.Lignes.clear();
        AppliquerReglesBordereau(calc);
        std::set<std::pair<QString, int>> emises;
        for (const auto& l : calc.Lignes)
            emises.emplace(l.CTP + u'/' + l.Qualifiant, l.Rubrique);
        for (const auto& p : c.Presentes)
            EXPECT_TRUE(emises.count(p)) << c.Nom << ": " << p.first.toStdString() << ' ' << p.second;
        for (const auto& p : c.Absentes)
            EXPECT_FALSE(emises.count(p)) << c.Nom << ": " << p.first.toStdString() << ' ' << p.second;
    }
}

TEST(ReglesBordereau, UneBaseCalculeeArriveEnValeurJamaisDansUnTexte)
{
    TCalculEnregistreur calc;
    calc.Contrat({{"PP_CODE", "ZZZ"}, {"CTT_DISPOSITIF_PUBLIC", "64"}});
    // The digits 1234 survive a rounding to cents (1234.57), so the search at the end would find
    // the amount in a text either way.
    calc.Valeurs = {{"F1[2100] - F1[4995]", Currency::FromDouble(1234.565)}};
    AppliquerReglesBordereau(calc);
    bool vue = false;
    for (const auto& l : calc.Lignes) {
        if (l.CTP != u"100" || l.Qualifiant != u"920")
            continue;
        vue = true;
        // Base and both amounts must arrive as values; the rates between them are not checked.
        EXPECT_EQ(l.Formules[0], u"<valeur>");
        EXPECT_EQ(l.Formules[4], u"<valeur>");
        EXPECT_EQ(l.Formules[5], u"<valeur>");
    }
    // Fails if no 100/920 line was emitted, in which case the checks in the loop would never have
    // run.
    EXPECT_TRUE(vue);
    for (const auto& l : calc.Lignes)
        for (const QString& f : l.Formules)
            EXPECT_FALSE(f.contains(u"1234")) << f.toStdString();
}
