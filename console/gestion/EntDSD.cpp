/*
 * Turns a DSN tracking row into a plain object and back, and translates its enumerations into
 * codes, message words and labels. The code tables are arrays indexed by enumeration value, so two
 * small templates serve both directions for the enumerations. Loading and saving pass the coded
 * columns through them and need an assigned dataset. Labels take another path: each call queries
 * the common payroll base, which must be open.
 */
#include "console/gestion/EntDSD.h"

#include "console/serveur/ServeurQELPaie.h"
#include "data/datasets/DataSet.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"

#include <array>

namespace {

// The position is the enumeration value: "04" sits at index 4 and is dsdnArretTravail. A new
// enumerator needs its entry at the same position, in the codes and in the names below.
constexpr std::array<const char*, 9> CodesNature = {"", "01", "02", "03", "04", "05", "06", "07", "08"};
constexpr std::array<const char*, 9> NomsNature = {
    "",        "mensuelle", "fin de contrat", "", "arrêt de travail", "reprise de travail", "", "fin de contrat unique",
    "amorçage"};
constexpr std::array<const char*, 6> CodesType = {"", "01", "02", "03", "04", "05"};
constexpr std::array<const char*, 6> NomsType = {"non défini",         "normale", "normale sans individu",
                                                 "annule et remplace", "annule",  "annule et remplace sans individu"};
constexpr std::array<const char*, 4> CodesChamp = {"", "01", "02", "03"};
constexpr std::array<const char*, 3> CodesDepot = {"", "01", "02"};
// Value 0 has a code of its own here, "00", whereas the other code tables give an empty text for
// 0.
constexpr std::array<const char*, 8> CodesEvt = {"00", "01", "02", "03", "04", "05", "06", "07"};

// A negative value or one past the end gives an empty text instead of a read outside the array.
template <std::size_t N>
QString Code(const std::array<const char*, N>& Table, int Valeur)
{
    return Valeur >= 0 && static_cast<std::size_t>(Valeur) < N ? QString::fromUtf8(Table[Valeur]) : QString();
}

// From the highest entry down, the first equal code; none gives 0.
template <std::size_t N>
int Valeur(const std::array<const char*, N>& Table, const QString& Code)
{
    // "05" looked up in CodesNature stops at index 5; "09" matches nothing and runs through to the
    // 0 below. No code appears twice in a table, so the direction does not change the result.
    for (int i = static_cast<int>(N) - 1; i >= 0; --i)
        if (Code == QString::fromUtf8(Table[i]))
            return i;
    return 0;
}

void ExigerEnreg(const TDataSet* Enreg, const char* Operation)
{
    if (!Enreg)
        throw EQELException(QStringLiteral("TEntDSD.") + QLatin1String(Operation) + QStringLiteral("()"),
                            QStringLiteral("L'enregistrement donné doit être assigné."));
}

QString Libelle(const QString& Segment, const QString& Code, int Phase, const char* Introuvable)
{
    TQELPaieDatabase* commune = ObtenirServeurQELPaie().BaseCPaieQEL();
    if (!commune)
        throw Exception(QStringLiteral("Les bases communes ne sont pas ouvertes."));
    // dsn_controle gives the data type that the segment uses in that phase, and liste_dsn holds
    // the values and labels of that type. The same code can therefore carry another label under
    // another segment or phase.
    auto q = commune->CreerQuery(
        QStringLiteral("select ld.* from liste_dsn as ld join dsn_controle on DC_DATATYPE = LD_DATATYPE and "
                       "DC_I_PHASE = LD_I_PHASE where DC_SEGMENT = :SEGMENT and DC_I_PHASE = :PHASE and "
                       "LD_VALEUR = :VALEUR"),
        {{QStringLiteral("SEGMENT"), Segment}, {QStringLiteral("PHASE"), Phase}, {QStringLiteral("VALEUR"), Code}});
    // The missing code takes the place of %s in the caller's message.
    if (q->IsEmpty())
        throw Exception(Format(QString::fromUtf8(Introuvable), {Code}));
    return Code + QStringLiteral(" - ") + q->FieldByName(QStringLiteral("LD_LIB"))->AsString();
}

} // namespace

// Id, IdDsn, Etat, Commentaire and Visualisee are not parameters and keep their declared defaults,
// so the object starts without an identifier and in state dsdeNonDefini.
TEntDSD::TEntDSD(int IdEtab_, int IdCtt_, int IdEvt_, const QString& PeriodeDsn_, TDsdNature NatureDsn_,
                 TDsdChamp ChampDsn_, TDsdType TypeDsn_, TDsdPointDepot PointDepot_, TDsdEvtDecl EvtDecl_,
                 const QString& DernierSiretConnu_, int IdDsnLiee_)
    : IdEtab(IdEtab_), IdCtt(IdCtt_), IdEvt(IdEvt_), PeriodeDsn(PeriodeDsn_), NatureDsn(NatureDsn_),
      ChampDsn(ChampDsn_), TypeDsn(TypeDsn_), PointDepot(PointDepot_), IdDsnLiee(IdDsnLiee_), EvtDecl(EvtDecl_),
      DernierSiretConnu(DernierSiretConnu_)
{ }

TEntDSD::TEntDSD(TDataSet* Enreg)
{
    ChargerPropsDepuisEnreg(Enreg);
}

void TEntDSD::ChargerPropsDepuisEnreg(TDataSet* Enreg)
{
    ExigerEnreg(Enreg, "ChargerPropsDepuisEnreg");
    const auto entier = [&](const char* Champ) { return Enreg->FieldByName(QLatin1String(Champ))->AsInteger(); };
    const auto texte = [&](const char* Champ) { return Enreg->FieldByName(QLatin1String(Champ))->AsString(); };
    Id = entier("DSD_ID");
    IdEtab = entier("ETAB_ID");
    IdCtt = entier("CTT_ID");
    IdEvt = entier("EVTS_ID");
    IdDsn = entier("DSN_ID");
    PeriodeDsn = texte("DSD_PERIODE");
    const int etat = entier("DSD_I_ETAT");
    // 121 or -1 becomes dsdeNonDefini, while 35 survives the cast though no enumerator has it,
    // because the enumeration has int as its fixed underlying type.
    Etat = etat >= 0 && etat <= 120 ? static_cast<TDsdEtat>(etat) : dsdeNonDefini;
    // A code outside the table becomes 0 here, so saving the object afterwards writes the code of
    // 0 and not the text that was read.
    NatureDsn = GetNatureDepuisCode(texte("DSD_NATURE"));
    ChampDsn = GetChampDepuisCode(texte("DSD_CHAMP"));
    TypeDsn = GetTypeDepuisCode(texte("DSD_TYPE"));
    PointDepot = GetPointDepotDepuisCode(texte("DSD_DEPOT"));
    IdDsnLiee = entier("DSN_LIEE_ID");
    Commentaire = texte("DSD_MEMO_COMMENTAIRE");
    Visualisee = Enreg->FieldByName(QStringLiteral("DSD_B_VISUALISEE"))->AsBoolean();
    EvtDecl = GetEvtDeclDepuisCode(texte("DSD_EVT_DECLENCHEUR"));
    DernierSiretConnu = texte("DSD_DERNIER_SIRET_CONNU");
}

// Only fills the fields: putting the row in edit state and posting it stay with the caller, who
// gets the same dataset back.
TDataSet* TEntDSD::ChargerEnregDepuisProps(TDataSet* Enreg) const
{
    ExigerEnreg(Enreg, "ChargerEnregDepuisProps");
    const auto entier = [&](const char* Champ, int V) { Enreg->FieldByName(QLatin1String(Champ))->SetAsInteger(V); };
    const auto texte = [&](const char* Champ, const QString& V) {
        Enreg->FieldByName(QLatin1String(Champ))->SetAsString(V);
    };
    entier("DSD_ID", Id);
    entier("ETAB_ID", IdEtab);
    entier("CTT_ID", IdCtt);
    entier("EVTS_ID", IdEvt);
    entier("DSN_ID", IdDsn);
    texte("DSD_PERIODE", PeriodeDsn);
    entier("DSD_I_ETAT", Etat);
    texte("DSD_NATURE", CodeNatureDsn());
    texte("DSD_DEPOT", CodePointDepot());
    texte("DSD_CHAMP", CodeChampDsn());
    texte("DSD_TYPE", CodeTypeDsn());
    entier("DSN_LIEE_ID", IdDsnLiee);
    texte("DSD_MEMO_COMMENTAIRE", Commentaire);
    Enreg->FieldByName(QStringLiteral("DSD_B_VISUALISEE"))->SetAsBoolean(Visualisee);
    return Enreg;
}

QString TEntDSD::CodeNature(TDsdNature Nature)
{
    return Code(CodesNature, Nature);
}
QString TEntDSD::CodeChamp(TDsdChamp Champ)
{
    return Code(CodesChamp, Champ);
}
QString TEntDSD::CodeType(TDsdType Type)
{
    return Code(CodesType, Type);
}
QString TEntDSD::CodeDepot(TDsdPointDepot Depot)
{
    return Code(CodesDepot, Depot);
}
QString TEntDSD::CodeEvt(TDsdEvtDecl Evt)
{
    return Code(CodesEvt, Evt);
}
TDsdNature TEntDSD::GetNatureDepuisCode(const QString& C)
{
    // Valeur yields only positions of the array, so the cast lands on a declared enumerator. The
    // four conversions below depend on the same match between array and enumeration.
    return static_cast<TDsdNature>(Valeur(CodesNature, C));
}
TEntDSD::TDsdChamp TEntDSD::GetChampDepuisCode(const QString& C)
{
    return static_cast<TDsdChamp>(Valeur(CodesChamp, C));
}
TEntDSD::TDsdType TEntDSD::GetTypeDepuisCode(const QString& C)
{
    return static_cast<TDsdType>(Valeur(CodesType, C));
}
TEntDSD::TDsdPointDepot TEntDSD::GetPointDepotDepuisCode(const QString& C)
{
    return static_cast<TDsdPointDepot>(Valeur(CodesDepot, C));
}
TEntDSD::TDsdEvtDecl TEntDSD::GetEvtDeclDepuisCode(const QString& C)
{
    return static_cast<TDsdEvtDecl>(Valeur(CodesEvt, C));
}
QString TEntDSD::GetNomNature(TDsdNature Nature)
{
    return Code(NomsNature, Nature);
}
QString TEntDSD::GetNomType(TDsdType Type)
{
    return Code(NomsType, Type);
}

// C goes to the query as given, without passing through CodesNature, so a code unknown to the
// enumeration still gets its label if the base lists it.
QString TEntDSD::ObtenirLibelleNatureDepuisCode(const QString& C, int Phase)
{
    return Libelle(QStringLiteral("S20.G00.05.001"), C, Phase,
                   "La valeur %s pour la nature de la déclaration DSN est introuvable.");
}
QString TEntDSD::ObtenirLibelleTypeDepuisCode(const QString& C, int Phase)
{
    return Libelle(QStringLiteral("S20.G00.05.002"), C, Phase,
                   "La valeur %s pour le type de la déclaration DSN est introuvable.");
}
QString TEntDSD::ObtenirLibelleChampDepuisCode(const QString& C, int Phase)
{
    return Libelle(QStringLiteral("S20.G00.05.008"), C, Phase,
                   "La valeur %s pour le champ de la déclaration DSN est introuvable.");
}
