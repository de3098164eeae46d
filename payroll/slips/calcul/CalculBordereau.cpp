/*
 * Walks the contracts of one month and lets the slip rules call back into the engine for the
 * contract under the cursor. Calculer prepares the work table, the evaluator and the result
 * fields; for a contract that has lines it copies them, sums them by rubric and runs the rules,
 * whose calls to AjouterLigne evaluate six values and append a row. The position of the contract
 * table is the shared state: contract number, profile and formula results follow it. Parsed
 * formulas and dictionary codes survive from one call of Calculer to the next, while the sums and
 * the evaluator are dropped at its end.
 */
#include "payroll/slips/calcul/CalculBordereau.h"

#include "console/paie/regroupements/QelCalculRegroupementPaie.h"
#include "data/datasets/Field.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/GardeSortie.h"
#include "payroll/slips/dictionnaire/RubriquesBordereaux.h"

#include <QRegularExpression>

namespace {

// One payslip-column token and nothing else ("F3[4996]", "f3[4996]").
const QRegularExpression& MotifJeton()
{
    // The anchors refuse a token inside a larger expression, so "F3[4996]+1" is left to the
    // groupings evaluator. The digits between the brackets may be absent: "F3[]" matches too.
    static const QRegularExpression motif(QStringLiteral("^F([0-9]{1,2})\\[([0-9]*)\\]$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return motif;
}

struct TChampResultat
{
    const char* Nom;
    TFieldType Type;
    int Taille;
    bool Requis;
};

// EnregistrerLigne writes by position, 0 to 6 for the identifying columns and 7 to 12 for the
// values, so a column moved here has to be moved there as well.
const TChampResultat ChampsResultat[] = {
    {"CTP", ftString, 3, true},
    {"QUALIF", ftString, 3, true},
    {"CTT_ID", ftInteger, 0, true},
    {"ETAB_ID", ftInteger, 0, true},
    {"RUB_ID", ftInteger, 0, true},
    {"DATE", ftString, 6, true},
    {"INSEE", ftString, 5, true},
    {"BASE", ftCurrency, 0, false},
    {"TAUX_SAL", ftCurrency, 0, false},
    {"TAUX_PAT", ftCurrency, 0, false},
    {"TAUX_DECL", ftCurrency, 0, false},
    {"MONTANT_SAL", ftCurrency, 0, false},
    {"MONTANT_PAT", ftCurrency, 0, false},
};

// Spells out, for the error message, the calculation EvaluerTracee makes: a Montant of 50 on
// "F3[4996]" reads "50 * F3[4996] / 100".
QString TexteValeur(const TValeurLigne& Valeur)
{
    switch (Valeur.Genre()) {
    case TValeurLigne::TGenre::Formule: return Valeur.Texte();
    case TValeurLigne::TGenre::Valeur: return CurrToStr(Valeur.Nombre());
    case TValeurLigne::TGenre::Montant: break;
    }
    return CurrToStr(Valeur.Nombre()) + QStringLiteral(" * ") + Valeur.Texte() + QStringLiteral(" / 100");
}

} // namespace

TCalculBordereau::TCalculBordereau() : FKbmResult(CreerTableResultatBordereau()), FTableBullCalc(new TQELMemTable)
{ }

// Defined here, where the evaluator's type is complete: the header merely declares it, and the
// unique_ptr holding it needs the full type to delete it.
TCalculBordereau::~TCalculBordereau() = default;

std::unique_ptr<TQELMemTable> TCalculBordereau::CreerTableResultatBordereau()
{
    auto t = std::make_unique<TQELMemTable>();
    for (const TChampResultat& c : ChampsResultat)
        t->FieldDefs().Add(QLatin1String(c.Nom), c.Type, c.Taille, c.Requis);
    // The rubric is part of the key, so one contract may have several lines for the same code and
    // qualifier as long as their rubrics differ.
    t->AddIndex(QStringLiteral("Primary"), QStringLiteral("CTP;QUALIF;CTT_ID;RUB_ID;DATE;INSEE"), ixPrimary | ixUnique);
    t->CreateTable();
    t->SetIndexName(QStringLiteral("Primary"));
    return t;
}

std::unique_ptr<TQELMemTable> TCalculBordereau::Calculer(TQelModuleInfosVariables* ModuleInfosVar,
                                                         TQELDataBase* DataBaseCPaieQEL, TQELMemTable* TableEtab,
                                                         TQELMemTable* TableSal, TQELMemTable* TableCtt,
                                                         TQELMemTable* TableBull, int Annee, int Mois)
{
    // The work table takes the structure of the payslip lines, empty.
    FTableBullCalc = std::make_unique<TQELMemTable>();
    for (int i = 0; i < TableBull->FieldCount(); ++i) {
        const TField* f = TableBull->Fields(i);
        FTableBullCalc->FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), false);
    }
    FTableBullCalc->CreateTable();

    // The evaluator receives the work table as a raw pointer, so the table is built first. The
    // exit guard frees the evaluator, which lets a later call replace the table.
    FCalculRegroup = std::make_unique<TQelCalculRegroupementPaie>(FTableBullCalc.get(), TableCtt, TableEtab, TableSal,
                                                                  nullptr, ModuleInfosVar, DataBaseCPaieQEL);
    // Each contract's lines are a range of the caller's table ordered by
    // contract (ties keep their order): a filter per contract read every
    // line of the establishment's month once per contract.
    const QString indexAvant = TableBull->IndexName(), champsIndexAvant = TableBull->IndexFieldNames();
    // Set up after the index names are saved and before the index changes, so an exception in the
    // loop below restores them too.
    const auto liberer = GardeSortie([&] {
        FCalculRegroup.reset();
        FSommesRubriques.clear();
        FCodesContrat = nullptr;
        // The caller's table as it was given, whichever way we leave.
        TableBull->CancelRange();
        if (!champsIndexAvant.isEmpty())
            TableBull->SetIndexFieldNames(champsIndexAvant);
        else
            TableBull->SetIndexName(indexAvant);
    });
    // SetRange takes its bounds on the active index, so CTT_ID has to be active before the loop
    // starts.
    TableBull->SetIndexFieldNames(QStringLiteral("CTT_ID"));
    auto resultat = CreerTableResultatBordereau();
    FTableEtab = TableEtab;
    FTableCtt = TableCtt;
    FModuleInfosVar = ModuleInfosVar;
    // Runs from the first to the last day of the month: year 2024 and month 2 give 1 to 29
    // February.
    FPeriodeCalc =
        TPeriode{EncodeDate(Annee, Mois, 1), EncodeDate(Annee, Mois, QELDateHeure::NbJoursMois(Mois, Annee))};
    FKbmResult->EmptyTable();
    // Compares the number of columns with the header's array; a change in their order would go
    // unnoticed.
    static_assert(std::size(ChampsResultat) == std::tuple_size_v<decltype(FChampsResultat)>);
    for (size_t i = 0; i < FChampsResultat.size(); ++i)
        FChampsResultat[i] = FKbmResult->FieldByName(QLatin1String(ChampsResultat[i].Nom));
    FChampContrat = TableCtt->FieldByName(QStringLiteral("CTT_ID"));
    // Forgotten at the start of a call because TableCtt may be another table; EnregistrerLigne
    // looks the field up again at the first line it stores.
    FChampEtabContrat = nullptr;
    FMoisTexte = QStringLiteral("%1%2").arg(Annee, 4, 10, QLatin1Char('0')).arg(Mois, 2, 10, QLatin1Char('0'));

    TableCtt->First();
    while (!TableCtt->Eof()) {
        TableBull->SetRange({ContratCourant()}, {ContratCourant()});
        FTableBullCalc->LoadFromDataSet(TableBull, 0);
        if (!FTableBullCalc->IsEmpty()) {
            // The sums must be ready before the rules run, since column tokens are answered from
            // them. Clearing FCodesContrat makes CodeRubrique read the new contract's profile
            // instead of answering with the previous one's codes.
            IndexerLignesContrat();
            FCodesContrat = nullptr;
            AppliquerReglesBordereau(*this);
        }
        TableCtt->Next();
    }
    resultat->LoadFromDataSet(FKbmResult.get(), mtcpoAppend);
    return resultat;
}

int TCalculBordereau::ContratCourant()
{
    return FChampContrat->AsInteger();
}

int TCalculBordereau::CodeRubrique(int Rubrique)
{
    if (!FCodesContrat) {
        FProfil = FTableCtt->FieldByName(QStringLiteral("PP_CODE"))->AsString();
        FRegime = FTableCtt->FieldByName(QStringLiteral("CTT_CPLT_REGIME_OBLIG"))->AsString();
        // A std::map leaves its elements in place when others are inserted, so this pointer stays
        // valid as new profiles arrive; a QHash would not guarantee that.
        FCodesContrat = &FCodesParProfil[{FProfil, FRegime}];
    }
    const auto trouve = FCodesContrat->constFind(Rubrique);
    if (trouve != FCodesContrat->cend())
        return *trouve;
    const int code = TRubriquesBordereaux::TrouverCtpRubrique(Rubrique, FProfil, FRegime);
    // Stored whatever its value, so the dictionary is asked once per rubric for a given profile
    // and scheme, even across contracts.
    FCodesContrat->insert(Rubrique, code);
    return code;
}

// Two lines of rubric 4996 with 10 and 15 in LB_R_MT_3 leave 25 at index 2 of that rubric's array.
// A column the table lacks, or a null amount, adds nothing.
void TCalculBordereau::IndexerLignesContrat()
{
    FSommesRubriques.clear();
    TField* rubrique = FTableBullCalc->FieldByName(QStringLiteral("RUB_ID"));
    std::array<TField*, 10> montants{};
    for (int c = 0; c < 10; ++c)
        montants[static_cast<size_t>(c)] = FTableBullCalc->FindField(QStringLiteral("LB_R_MT_%1").arg(c + 1));
    for (FTableBullCalc->First(); !FTableBullCalc->Eof(); FTableBullCalc->Next()) {
        std::array<Currency, 10>& sommes = FSommesRubriques[rubrique->AsInteger()];
        for (size_t c = 0; c < montants.size(); ++c)
            if (montants[c] && !montants[c]->IsNull())
                sommes[c] = sommes[c] + montants[c]->AsCurrency();
    }
}

TCalculBordereau::TFormule TCalculBordereau::Compiler(const QString& Formule)
{
    TFormule f;
    if (TryStrToCurr(Formule, f.Nombre)) {
        f.Genre = TFormule::TGenre::Nombre;
        return f;
    }
    const QRegularExpressionMatch jeton = MotifJeton().match(Formule);
    if (!jeton.hasMatch())
        return f;
    const int colonne = jeton.captured(1).toInt();
    // "F3[4996]" becomes column index 2 and rubric 4996. "F12[4996]" and "F3[]" match the pattern
    // but fail this test, and go on as Jeton.
    if (colonne >= 1 && colonne <= 10 && !jeton.captured(2).isEmpty()) {
        f.Genre = TFormule::TGenre::Colonne;
        f.Colonne = static_cast<size_t>(colonne - 1);
        f.Rubrique = jeton.captured(2).toInt();
        return f;
    }
    f.Genre = TFormule::TGenre::Jeton;
    f.Texte = Formule;
    // The pattern ignores case; the stored token gets a capital F, so "f3[]" is handed on as
    // "F3[]".
    f.Texte[0] = u'F';
    return f;
}

// A parsed formula holds nothing of the contract, so it is cached by its exact text and reused;
// the result itself is worked out again at each call.
Currency TCalculBordereau::EvaluerFormule(const QString& Formule)
{
    auto compilee = FFormules.constFind(Formule);
    if (compilee == FFormules.cend())
        compilee = FFormules.insert(Formule, Compiler(Formule));
    const TFormule& f = *compilee;
    switch (f.Genre) {
    case TFormule::TGenre::Nombre: return f.Nombre;
    case TFormule::TGenre::Colonne: {
        // A rubric the contract has no line for counts as 0 and is not an error.
        const auto trouve = FSommesRubriques.constFind(f.Rubrique);
        return trouve == FSommesRubriques.cend() ? Currency{} : (*trouve)[f.Colonne];
    }
    case TFormule::TGenre::Jeton:
        // Anything the index cannot answer is read as the line functions read it.
        return TQelCalculRegroupementPaie::CalculExpression(FTableBullCalc.get(), f.Texte, ContratCourant(),
                                                            FPeriodeCalc, FModuleInfosVar);
    case TFormule::TGenre::Autre: break;
    }
    // The original text is passed because Compiler leaves Texte empty for this kind.
    return FCalculRegroup->Calculer(Formule, FPeriodeCalc, ContratCourant());
}

Currency TCalculBordereau::EvaluerTracee(const QString& CTP, const QString& Qualifiant, int Rubrique,
                                         const TValeurLigne& Valeur)
{
    try {
        switch (Valeur.Genre()) {
        case TValeurLigne::TGenre::Formule: return EvaluerFormule(Valeur.Texte());
        case TValeurLigne::TGenre::Valeur: return Valeur.Nombre();
        case TValeurLigne::TGenre::Montant: break;
        }
        // A Montant is a percentage of its formula: 50 on a formula worth 2000 gives 1000.
        return Valeur.Nombre() * EvaluerFormule(Valeur.Texte()) / Currency::FromInt(100);
    } catch (const EConvertError& e) {
        const QString texte =
            Format(QStringLiteral("CTP : %s | Qualifiant : %s | Rubrique : %d | Formule : %s | Erreur : %s"),
                   {CTP, Qualifiant, Rubrique, TexteValeur(Valeur), e.Message()});
        QELLog::Signaler(texte);
        throw EConvertError(texte);
    }
}

void TCalculBordereau::AjouterLigne(const QString& CTP, const QString& Qualifiant, int Rubrique,
                                    const TValeurLigne& Base, const TValeurLigne& TauxSal, const TValeurLigne& TauxPat,
                                    const TValeurLigne& TauxDecl, const TValeurLigne& MontantSal,
                                    const TValeurLigne& MontantPat)
{
    std::array<Currency, 6> valeurs;
    const TValeurLigne* formules[] = {&Base, &TauxSal, &TauxPat, &TauxDecl, &MontantSal, &MontantPat};
    // The six values are evaluated before a row is appended, so a formula that fails leaves no
    // half-filled row behind.
    for (size_t i = 0; i < valeurs.size(); ++i)
        valeurs[i] = EvaluerTracee(CTP, Qualifiant, Rubrique, *formules[i]);
    EnregistrerLigne(CTP, Qualifiant, Rubrique, valeurs);
}

void TCalculBordereau::EnregistrerLigne(const QString& CTP, const QString& Qualifiant, int Rubrique,
                                        const std::array<Currency, 6>& Valeurs)
{
    const Currency zero;
    // Positions 0, 4 and 5 are the base and the two amounts: a line with a rate of 1.5 and zeros
    // there is not stored.
    if (Valeurs[0] == zero && Valeurs[4] == zero && Valeurs[5] == zero)
        return;
    const int contrat = ContratCourant();
    if (!FChampEtabContrat)
        FChampEtabContrat = FTableCtt->FieldByName(QStringLiteral("ETAB_ID"));
    const int etablissement = FChampEtabContrat->AsInteger();
    QString insee;
    // Code 900 reads the row TableEtab stands on, while 901 first moves the table to the
    // contract's own establishment. For other codes, or when that key is not found, the text stays
    // empty.
    if (CTP == u"900")
        insee = FTableEtab->FieldByName(QStringLiteral("ETAB_CODE_INSEE"))->AsString();
    else if (CTP == u"901" && FTableEtab->FindKey({etablissement}))
        insee = FTableEtab->FieldByName(QStringLiteral("ETAB_CODE_INSEE"))->AsString();

    // The fields in the order of ChampsResultat.
    FKbmResult->Append();
    FChampsResultat[0]->SetAsString(CTP);
    FChampsResultat[1]->SetAsString(Qualifiant);
    FChampsResultat[2]->SetAsInteger(contrat);
    FChampsResultat[3]->SetAsInteger(etablissement);
    FChampsResultat[4]->SetAsInteger(Rubrique);
    FChampsResultat[5]->SetAsString(FMoisTexte);
    FChampsResultat[6]->SetAsString(insee);
    // Deductions (rubrics above 5000) are declared as negative amounts.
    const bool retenue = Rubrique > 5000;
    // Value i goes to column 7 + i. For rubric 5100 a salary amount of 12.50 is stored as -12.50,
    // while base and rates keep their sign; rubric 5000 itself is not negated.
    for (size_t i = 0; i < Valeurs.size(); ++i) {
        const Currency v = (retenue && i >= 4) ? -Valeurs[i] : Valeurs[i];
        FChampsResultat[7 + i]->SetAsCurrency(v);
    }
    FKbmResult->Post();
}
