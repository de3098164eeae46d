/*
 * Builds an SQL statement over payslips, their lines and contracts, runs it on the client base and
 * loads the rows into an indexed memory table. The public Creer methods differ in their condition
 * alone; each formats its identifiers and month range, then hands over to Creer, which gets the
 * statement from Requete and the empty table from CreerTableResultat. Columns are matched by name
 * between query and table, so one table layout serves every grouping. The common payroll base is
 * consulted during loading just to filter rubrics, through a module kept for the object's life.
 */
#include "console/paie/bulletins/FichierBulletin.h"

#include "console/paie/variables/ChampsPaie.h"
#include "console/paie/variables/QelModuleInfosVariables.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/Exception.h"

#include <QHash>

#include <algorithm>

namespace {

// Inner joins, so a payslip without lines or without its contract yields no row. CTT_ID exists in
// both B and C, and conditions or column lists must qualify it.
const QString Source = QStringLiteral("(BULLETIN B INNER JOIN LIGNE_BULLETIN LB ON B.BUL_ID = LB.BUL_ID) INNER JOIN "
                                      "CONTRAT C ON C.CTT_ID = B.CTT_ID");

const QString ColonnesLignes = QStringLiteral(
    "C.CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE_REGUL, RUB_ID, C.ETAB_ID, LB_LIBELLE, LB_MEMO_LIB, LB_B_CRDS, "
    "LB_B_FORF_SOC, LB_I_CODE_CLARIFIE, SAL_ID, AFF_ID, LB_DATE_VERS_ORIGINE,LB_DATE_RAT_DEB, LB_DATE_RAT_FIN");
const QString Montants = QStringLiteral(
    "LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, LB_R_MT_8, LB_R_MT_9, LB_R_MT_10");
// Each sum takes back the name of the column it adds up. Creer pairs fields by name, so without
// these aliases the amounts of a grouped statement would find no destination.
const QString SommesMontants = QStringLiteral(
    "SUM(LB_R_MT_1) as LB_R_MT_1, SUM(LB_R_MT_2) as LB_R_MT_2, SUM(LB_R_MT_3) as LB_R_MT_3, SUM(LB_R_MT_4) as "
    "LB_R_MT_4, SUM(LB_R_MT_5) as LB_R_MT_5, SUM(LB_R_MT_6) as LB_R_MT_6, SUM(LB_R_MT_7) as LB_R_MT_7, "
    "SUM(LB_R_MT_8) as LB_R_MT_8, SUM(LB_R_MT_9) as LB_R_MT_9, SUM(LB_R_MT_10) as LB_R_MT_10");

// The end of the range condition, from the first day of the first month to
// the last day of the last (29 in a leap February).
QString FinCondition(int MoisFin, int AnneeFin)
{
    // The end day is formatted first, which leaves four placeholders for the caller: start year,
    // start month, end year, end month. With MoisFin 2 and AnneeFin 2024 the text ends in 29, and
    // the values 2023, 11, 2024, 2 then give "20231101" and "20240229". Such zero-padded dates
    // sort as text in calendar order. The parameters here are month then year, the opposite of the
    // callers' order, and both are int.
    return QStringLiteral("(BUL_DATE_DEB >= \"%4.4d%2.2d01\") AND (BUL_DATE_FIN <= \"%4.4d%2.2d")
        + Format(QStringLiteral("%2.2d"), {DaysInAMonth(AnneeFin, MoisFin)}) + QStringLiteral("\")");
}

// One column of the result table. Taille is the length of a string column and 0 for the other
// types; DefautZero asks for 0 when the statement does not supply the column.
struct TColonne
{
    const char* Nom;
    TFieldType Type;
    int Taille;
    bool DefautZero;
};

// The statements never select BUL_DATE_REGL, BUL_B_MIGRATION, LB_B_CALCUL_PERIODE_PREC,
// LB_I_TABLE_LIEE or LB_I_ID_TABLE_LIEE; the last two therefore hold their default 0 in every row.
// A name must match the query's column name exactly for its values to be copied.
const TColonne Colonnes[] = {
    {"CTT_ID", ftInteger, 0, true},
    {"BUL_DATE_DEB", ftString, 8, false},
    {"BUL_DATE_FIN", ftString, 8, false},
    {"BUL_PERIODE_REGUL", ftString, 6, false},
    {"BUL_DATE_REGL", ftString, 8, false},
    {"BUL_B_MIGRATION", ftBoolean, 0, false},
    {"RUB_ID", ftInteger, 0, false},
    {"LB_LIBELLE", ftString, 100, false},
    {"LB_MEMO_LIB", ftMemo, 0, false},
    {"LB_B_CRDS", ftBoolean, 0, false},
    {"LB_B_FORF_SOC", ftBoolean, 0, false},
    {"LB_I_CODE_CLARIFIE", ftInteger, 0, true},
    {"ETAB_ID", ftInteger, 0, true},
    {"LB_R_MT_1", ftFloat, 0, false},
    {"LB_R_MT_2", ftFloat, 0, false},
    {"LB_R_MT_3", ftFloat, 0, false},
    {"LB_R_MT_4", ftFloat, 0, false},
    {"LB_R_MT_5", ftFloat, 0, false},
    {"LB_R_MT_6", ftFloat, 0, false},
    {"LB_R_MT_7", ftFloat, 0, false},
    {"LB_R_MT_8", ftFloat, 0, false},
    {"LB_R_MT_9", ftFloat, 0, false},
    {"LB_R_MT_10", ftFloat, 0, false},
    {"SAL_ID", ftInteger, 0, true},
    {"AFF_ID", ftInteger, 0, true},
    {"LB_DATE_VERS_ORIGINE", ftString, 8, false},
    {"LB_DATE_RAT_DEB", ftString, 8, false},
    {"LB_DATE_RAT_FIN", ftString, 8, false},
    {"LB_B_CALCUL_PERIODE_PREC", ftBoolean, 0, false},
    {"LB_I_TABLE_LIEE", ftInteger, 0, true},
    {"LB_I_ID_TABLE_LIEE", ftInteger, 0, true},
};

} // namespace

TFichierBulletin::TFichierBulletin(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaieQel)
    : FBaseDossier(BaseDossier), FBaseCPaieQel(BaseCPaieQel)
{
    FBaseCPaieQel->Open();
}

// Defined here because the header only forward-declares TQelModuleInfosVariables, and unique_ptr
// needs the complete type to delete it.
TFichierBulletin::~TFichierBulletin() = default;

TQelModuleInfosVariables& TFichierBulletin::InfosVar()
{
    // Built on the first printable check and then kept, so a caller that never asks for
    // RubImprimer does not pay for it. It works on the borrowed common base, which must outlive
    // this object.
    if (!FInfosVar)
        FInfosVar = std::make_unique<TQelModuleInfosVariables>(FBaseCPaieQel);
    return *FInfosVar;
}

std::unique_ptr<TQELMemTable> TFichierBulletin::CreerTableResultat()
{
    auto t = std::make_unique<TQELMemTable>();
    for (const TColonne& c : Colonnes)
        t->FieldDefs().Add(QString::fromLatin1(c.Nom), c.Type, c.Taille);
    // The key has no ETAB_ID. Rows summed by establishment stay unique because each public
    // method's condition fixes one contract or one establishment; a condition spanning several
    // would produce the same key twice.
    t->AddIndex(QStringLiteral("PrimaryKey"),
                QStringLiteral("CTT_ID;BUL_DATE_DEB;BUL_DATE_FIN;BUL_PERIODE_REGUL;RUB_ID"), ixPrimary | ixUnique);
    t->AddIndex(QStringLiteral("RUB_ID"), QStringLiteral("RUB_ID"), 0);
    t->CreateTable();
    for (const TColonne& c : Colonnes)
        if (c.DefautZero)
            t->FieldByName(QString::fromLatin1(c.Nom))->SetDefaultExpression(QStringLiteral("0"));
    t->SetIndexName(QStringLiteral("PrimaryKey"));
    return t;
}

QString TFichierBulletin::Requete(TRegroupementLigne Regroupement, const QString& Condition)
{
    // Argument 0 is used twice, so the selected columns and the GROUP BY list cannot drift apart.
    // The condition is inserted as a value, which keeps any percent sign in it from being read as
    // a placeholder.
    const QString groupe = QStringLiteral("SELECT %0:s, %1:s FROM %2:s WHERE (%3:s) GROUP BY %0:s");
    switch (Regroupement) {
    case rlAucun:
        return Format(QStringLiteral("SELECT %s, %s FROM %s WHERE (%s)"),
                      {ColonnesLignes, Montants, Source, Condition});
    case rlContrat:
        return Format(groupe,
                      {QStringLiteral("C.CTT_ID, RUB_ID, C.ETAB_ID, SAL_ID"), SommesMontants, Source, Condition});
    case rlEtablissement:
        return Format(groupe, {QStringLiteral("RUB_ID, C.ETAB_ID"), SommesMontants, Source, Condition});
    case rlEtablissementPeriode:
        return Format(
            groupe,
            {QStringLiteral("BUL_DATE_DEB, BUL_DATE_FIN, RUB_ID, C.ETAB_ID"), SommesMontants, Source, Condition});
    case rlContratPeriode:
        return Format(groupe,
                      {QStringLiteral("C.CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, RUB_ID, C.ETAB_ID, SAL_ID"),
                       SommesMontants, Source, Condition});
    }
    // Reached for a value outside the enumeration, since each case above returns. A new grouping
    // needs its own case.
    throw Exception(Format(QStringLiteral("Le regroupement %d n'est pas géré"), {static_cast<int>(Regroupement)}));
}

std::unique_ptr<TQELMemTable> TFichierBulletin::Creer(const QString& Condition, bool RubImprimer,
                                                      TRegroupementLigne Regroupement)
{
    const QString requete = Requete(Regroupement, Condition);
    std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(FBaseDossier, requete, true);
    std::unique_ptr<TQELMemTable> resultat = CreerTableResultat();

    // Destination field -> source field, by name.
    std::vector<std::pair<TField*, const TField*>> correspondances;
    // For rlEtablissement this pairs RUB_ID, ETAB_ID and the ten amounts; the remaining columns
    // have no source and are left out of the list.
    for (int i = 0; i < resultat->FieldCount(); ++i) {
        TField* d = resultat->Fields(i);
        if (const TField* s = q->FindField(d->FieldName()))
            correspondances.emplace_back(d, s);
    }
    // Each statement of Requete selects RUB_ID, and the printable filter below relies on it.
    const TField* rubrique = q->FindField(QStringLiteral("RUB_ID"));
    // Rows are stored as they are read, without Append and Post (the table
    // is ours and nothing watches it): the columns the statement leaves out
    // take their default, the others the query's stored values, shared
    // when stored alike, else converted as SetValue converts them. The
    // indexes are sorted once at the end, which refuses a key taken twice
    // as Post would; a row refused on the way goes through Post, which says
    // why.
    std::vector<std::pair<size_t, QVariant>> defauts;
    // Converted once here rather than for each row. Under rlEtablissement, for example, CTT_ID,
    // SAL_ID and AFF_ID are among the columns that get 0.
    for (const TColonne& c : Colonnes) {
        TField* f = resultat->FieldByName(QString::fromLatin1(c.Nom));
        if (c.DefautZero && std::none_of(correspondances.begin(), correspondances.end(), [f](const auto& m) {
                return m.first == f;
            }))
            defauts.emplace_back(static_cast<size_t>(f->Index()), f->ConvertirPourStockage(f->DefaultExpression()));
    }
    // Whether a rubric prints, looked up once per rubric.
    QHash<int, bool> imprimables;
    resultat->SetEnableIndexes(false);
    for (q->First(); !q->Eof(); q->Next()) {
        if (RubImprimer) {
            // Only the rubrics of the rubric table marked printable.
            const int rub = rubrique->AsInteger();
            // TrouverRubrique has to run before the field is read, as it finds the rubric whose
            // RUB_B_IMPRIMER is wanted. The answer is cached as a plain bool, so a rubric present
            // on 500 lines is searched once.
            auto imprimable = imprimables.constFind(rub);
            if (imprimable == imprimables.cend())
                imprimable = imprimables.insert(
                    rub,
                    ChampsPaie::Booleen(InfosVar().TrouverRubrique(rub)
                                            ? InfosVar().TableRubrique().FindField(QStringLiteral("RUB_B_IMPRIMER"))
                                            : nullptr));
            if (!*imprimable)
                continue;
        }
        TLigneMem& ligne = resultat->LigneChargee();
        for (const auto& [i, v] : defauts)
            ligne.Ecrire(i, v);
        // The row is added only if all its values were copied. When either step fails, the same
        // query row is entered again below through the ordinary field path, so it is neither lost
        // nor stored twice.
        if (q->CopierValeursCourantes(ligne, correspondances) && resultat->AjouterLigneChargee(ligne))
            continue;
        resultat->Append();
        for (const auto& [d, s] : correspondances)
            d->SetValue(s->Value());
        resultat->Post();
    }
    // Must come after the last row and before First, which then stands on the first row in primary
    // key order.
    resultat->SetEnableIndexes(true);
    resultat->First();
    return resultat;
}

std::unique_ptr<TQELMemTable> TFichierBulletin::CreerKbmContrat(int ContratId, int AnneeDebut, int MoisDebut,
                                                                int AnneeFin, int MoisFin, bool RubImprimer,
                                                                TRegroupementLigne Regroupement)
{
    // Values follow the placeholders from left to right: the identifier first, then the four of
    // FinCondition. Contract 12 from January to February 2024 gives C.CTT_ID = 12 with the bounds
    // "20240101" and "20240229".
    const QString condition = Format(QStringLiteral("(C.CTT_ID = %d) AND ") + FinCondition(MoisFin, AnneeFin),
                                     {ContratId, AnneeDebut, MoisDebut, AnneeFin, MoisFin});
    return Creer(condition, RubImprimer, Regroupement);
}

std::unique_ptr<TQELMemTable> TFichierBulletin::CreerKbmEtablissement(int EtabId, int AnneeDebut, int MoisDebut,
                                                                      int AnneeFin, int MoisFin, bool RubImprimer,
                                                                      TRegroupementLigne Regroupement)
{
    return CreerKbmEtablissementAvecClauseWhere(EtabId, AnneeDebut, MoisDebut, AnneeFin, MoisFin, RubImprimer,
                                                QString(), Regroupement);
}

std::unique_ptr<TQELMemTable> TFichierBulletin::CreerKbmEtablissementAvecClauseWhere(int EtabId, int AnneeDebut,
                                                                                     int MoisDebut, int AnneeFin,
                                                                                     int MoisFin, bool RubImprimer,
                                                                                     const QString& ClauseWhere,
                                                                                     TRegroupementLigne Regroupement)
{
    QString format = QStringLiteral("(C.ETAB_ID = %d) AND ") + FinCondition(MoisFin, AnneeFin);
    TVarRecs valeurs{EtabId, AnneeDebut, MoisDebut, AnneeFin, MoisFin};
    if (!ClauseWhere.isEmpty()) {
        // The parentheses keep an OR inside the clause from escaping the establishment and date
        // limits. The clause travels as a value, appended last to match its placeholder, so a LIKE
        // pattern containing percent signs passes through unchanged.
        format += QStringLiteral(" AND (%s)");
        valeurs << ClauseWhere;
    }
    return Creer(Format(format, valeurs), RubImprimer, Regroupement);
}

std::unique_ptr<TQELMemTable> TFichierBulletin::CreerKbmSalarie(int SalId, int EtabId, int AnneeDebut, int MoisDebut,
                                                                int AnneeFin, int MoisFin, bool RubImprimer,
                                                                TRegroupementLigne Regroupement)
{
    // Both identifiers are required, so an employee's contracts in another establishment are left
    // out. SalId must precede EtabId in the values; swapped, they would still format without
    // error.
    const QString condition =
        Format(QStringLiteral("(C.SAL_ID = %d) AND (C.ETAB_ID = %d) AND  ") + FinCondition(MoisFin, AnneeFin),
               {SalId, EtabId, AnneeDebut, MoisDebut, AnneeFin, MoisFin});
    return Creer(condition, RubImprimer, Regroupement);
}
