/*
 * Applies the contribution rules to the current contract. AppliquerReglesBordereau walks the
 * static list built from ReglesBordereau.def: a rule with its own function is called, while a
 * plain rule tests each of its rubrics against the contract's dictionary code and sends the
 * matching ones to AjouterLigne as formula texts. The predicates at the end serve the rules with
 * their own function. They read the contract and establishment tables at their current row, so the
 * engine has to place both before the rules run.
 */
#include "payroll/slips/regles/CalculBordereauAbstrait.h"

#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "payroll/slips/dictionnaire/RubriquesBordereaux.h"
#include "payroll/slips/regles/ReglesSpeciales.h"

#include <QStringList>

#include <charconv>

namespace {

QString Champ(TQELMemTable* Table, const QString& Nom)
{
    return Table->FieldByName(Nom)->AsString();
}

QString ChampContrat(TCalculBordereauAbstrait& Calc, const char* Nom)
{
    return Champ(Calc.GetTableCtt(), QLatin1String(Nom));
}

// The engine takes base, the two rates, declared rate, then the two amounts, hence the column
// order 1, 2, 5 and then 3, 6. A swap would still compile, since they all have the same type.
void AjouterLigneStandard(TCalculBordereauAbstrait& Calc, const QString& CTP, const QString& Qualifiant, int Rubrique,
                          const TValeurLigne& TauxDecl)
{
    Calc.AjouterLigne(CTP, Qualifiant, Rubrique, JetonColonne(1, Rubrique), JetonColonne(2, Rubrique),
                      JetonColonne(5, Rubrique), TauxDecl, JetonColonne(3, Rubrique), JetonColonne(6, Rubrique));
}

// A plain rule's rubrics, read once from its text ("2100 2140*": the star
// declares the sum of the rubric's rates).
struct TRubriqueRegle
{
    int Rubrique;
    bool TauxCumule;
};

// "2100 2140*" gives {2100, false} and {2140, true}. Repeated spaces are skipped, and a word that
// is no number becomes rubric 0 without an error.
std::vector<TRubriqueRegle> LireRubriques(const char* Texte)
{
    std::vector<TRubriqueRegle> rubriques;
    for (const QString& mot : QString::fromLatin1(Texte).split(u' ', Qt::SkipEmptyParts)) {
        const bool cumule = mot.endsWith(u'*');
        rubriques.push_back({cumule ? mot.chopped(1).toInt() : mot.toInt(), cumule});
    }
    return rubriques;
}

// A plain rule: each listed rubric the dictionary declares under the rule's
// code gets its standard line.
void AppliquerRegleSimple(TCalculBordereauAbstrait& Calc, const TRegleBordereau& Regle,
                          const std::vector<TRubriqueRegle>& Rubriques)
{
    const QString ctp = TexteCTP(Regle.CTP);
    const QString qualifiant = QString::number(Regle.Qualifiant);
    for (const TRubriqueRegle& r : Rubriques) {
        if (!RubriqueSousCode(Calc, r.Rubrique, Regle.CTP, Regle.Qualifiant))
            continue;
        if (r.TauxCumule)
            AjouterLigneRubriqueTauxCumule(Calc, ctp, qualifiant, r.Rubrique);
        else
            AjouterLigneRubrique(Calc, ctp, qualifiant, r.Rubrique);
    }
}

} // namespace

QString JetonColonne(int Colonne, int Rubrique)
{
    // Written for every standard line of every contract: one allocation,
    // no formatting machinery.
    char texte[32];
    // Two ints take at most 11 characters each, sign included, plus three fixed ones: 25 of the 32
    // bytes at the limit, so to_chars cannot run short.
    char* fin = texte + sizeof texte;
    char* p = texte;
    *p++ = 'F';
    p = std::to_chars(p, fin, Colonne).ptr;
    *p++ = '[';
    p = std::to_chars(p, fin, Rubrique).ptr;
    *p++ = ']';
    return QString::fromLatin1(texte, p - texte);
}

QString TexteCTP(int CTP)
{
    // Pads but does not cut: 3 gives "003", 100 stays "100".
    return QStringLiteral("%1").arg(CTP, 3, 10, QLatin1Char('0'));
}

const std::vector<TRegleBordereau>& ReglesBordereau()
{
    // The two macros fill the same struct, so an entry has either Rubriques or Speciale and the
    // other is null. The order of the .def is the run order, and a special rule listed there needs
    // its function defined.
    static const std::vector<TRegleBordereau> regles = {
#define QEL_REGLE(ctp, qualifiant, rubriques) {ctp, qualifiant, rubriques, nullptr},
#define QEL_REGLE_SPECIALE(ctp, qualifiant, fonction) {ctp, qualifiant, nullptr, &fonction},
#include "payroll/slips/regles/ReglesBordereau.def"
#undef QEL_REGLE
#undef QEL_REGLE_SPECIALE
    };
    return regles;
}

void AppliquerReglesBordereau(TCalculBordereauAbstrait& Calc)
{
    const std::vector<TRegleBordereau>& regles = ReglesBordereau();
    // Kept in step with regles by index: a rule with its own function gets an empty list, so that
    // rubriques[i] still belongs to regles[i].
    static const std::vector<std::vector<TRubriqueRegle>> rubriques = [&] {
        std::vector<std::vector<TRubriqueRegle>> r;
        for (const TRegleBordereau& regle : regles)
            r.push_back(regle.Rubriques ? LireRubriques(regle.Rubriques) : std::vector<TRubriqueRegle>());
        return r;
    }();
    for (size_t i = 0; i < regles.size(); ++i) {
        if (regles[i].Speciale)
            regles[i].Speciale(Calc);
        else
            AppliquerRegleSimple(Calc, regles[i], rubriques[i]);
    }
}

void AjouterLigneRubrique(TCalculBordereauAbstrait& Calc, const QString& CTP, const QString& Qualifiant, int Rubrique)
{
    AjouterLigneStandard(Calc, CTP, Qualifiant, Rubrique, "0");
}

void AjouterLigneRubriqueTauxCumule(TCalculBordereauAbstrait& Calc, const QString& CTP, const QString& Qualifiant,
                                    int Rubrique)
{
    // For 2140 the declared rate is F2[2140]+F5[2140]: rates 1 and 2 declare 3.
    AjouterLigneStandard(Calc, CTP, Qualifiant, Rubrique,
                         QString(JetonColonne(2, Rubrique) + u'+' + JetonColonne(5, Rubrique)));
}

int TCalculBordereauAbstrait::CodeRubrique(int Rubrique)
{
    // Asks the dictionary at each call. The code depends on the contract's profile and scheme, so
    // an override that remembers it must forget it when the contract changes.
    return TRubriquesBordereaux::TrouverCtpRubrique(Rubrique, ChampContrat(*this, "PP_CODE"),
                                                    ChampContrat(*this, "CTT_CPLT_REGIME_OBLIG"));
}

bool RubriqueSousCode(TCalculBordereauAbstrait& Calc, int Rubrique, int CTP, int Qualifiant)
{
    // Codes are packed as CTP times 1000 plus qualifier: 3 and 921 make 3921. An undeclared rubric
    // has code 0, which cannot equal a pair of positive numbers.
    return Calc.CodeRubrique(Rubrique) == CTP * 1000 + Qualifiant;
}

bool EstRegimeComplementaire0103(TCalculBordereauAbstrait& Calc)
{
    const QString regime = ChampContrat(Calc, "CTT_CPLT_REGIME_OBLIG");
    return regime == u"01" || regime == u"03";
}

bool EstTypeExo17(TCalculBordereauAbstrait& Calc)
{
    return ChampContrat(Calc, "CTT_TYPE_EXO") == u"17";
}

bool EstEtablissementAlsaceMoselle(TCalculBordereauAbstrait& Calc)
{
    // The department is the first two characters of the postal code: 67000 qualifies, 75067 does
    // not.
    const QString departement = Champ(Calc.GetTableEtab(), QStringLiteral("ETAB_CODE_POSTAL")).left(2);
    return departement == u"57" || departement == u"67" || departement == u"68";
}

bool EstCodePcsSpecifique(TCalculBordereauAbstrait& Calc)
{
    // Exact texts: a code written with an upper-case letter is not one of them.
    static const QStringList codes = {QStringLiteral("354f"), QStringLiteral("353b"), QStringLiteral("353c"),
                                      QStringLiteral("354b"), QStringLiteral("354c"), QStringLiteral("354e"),
                                      QStringLiteral("465b"), QStringLiteral("637c"), QStringLiteral("352a")};
    return codes.contains(ChampContrat(Calc, "CTT_CODE_PCS"));
}

bool EstDispositifPublicExonere(TCalculBordereauAbstrait& Calc)
{
    const QString dispositif = ChampContrat(Calc, "CTT_DISPOSITIF_PUBLIC");
    return dispositif == u"64" || dispositif == u"65" || dispositif == u"81";
}

bool EstNatureContrat80(TCalculBordereauAbstrait& Calc)
{
    return ChampContrat(Calc, "CTT_NATURE_CONTRAT") == u"80";
}

bool EstRisqueRegime140(TCalculBordereauAbstrait& Calc)
{
    return ChampContrat(Calc, "CTT_RISQUE_REGIME_MAL") == u"140"
        || ChampContrat(Calc, "CTT_RISQUE_REGIME_VIEILL") == u"140";
}
