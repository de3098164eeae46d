#pragma once
// The clarified payslip: the contribution lines of a payslip grouped under
// fixed headings. Each line carries its category index
// (LB_I_CODE_CLARIFIE, 0: not on the clarified payslip); the lines of a
// category are summed into one record per base, then per pair of rates,
// except the gross (30), the bottom of the payslip (310) and the other
// rubrics (327), which keep one record per rubric. A merged record takes
// the label, rubric and rates of its lowest rubric, and its amounts are
// summed exactly.
//
// The records are then reshaped for print: the signs of the CSG and
// reductions turned, repeated categories printed once, the employer-only
// contributions of "other contributions" summed into one record, headings
// inserted before their first sub-category with a base, and long labels
// added as lines of their own.
//
// Record columns: 0 RUB_ID, 1 label, 2 base, 3 employee rate, 4 employee
// amount, 5 fourth amount, 6 employer rate, 7 employer amount, 8 net
// amount, 9 explanation, 10 long label, 11 ninth amount, 12 category index.

#include "foundation/procedural/ListeEnregistrement.h"

#include <QString>

#include <memory>
#include <optional>

class TCChampDynamique;
class TDataSet;
class TQELMemTable;

enum TColonneClarifiee : int
{
    ccRubId,
    ccLibelle,
    ccBase,
    ccTauxSal,
    ccMontantSal,
    ccMt4,
    ccTauxPat,
    ccMontantPat,
    ccMt7,
    ccExplication,
    ccLibelleLong,
    ccMt9,
    ccCategorie,
    ccNbColonnes
};

struct TCategorieClarifiee
{
    QString Code;
    QString Libelle;
    int Index = 0;
    bool Gras = false;
};

class TBulletinClarifie
{
public:
    TBulletinClarifie();
    ~TBulletinClarifie();
    TBulletinClarifie(const TBulletinClarifie&) = delete;
    TBulletinClarifie& operator=(const TBulletinClarifie&) = delete;

    static inline const QString SelectionLignes = QStringLiteral(
        "SELECT RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, "
        "LB_MEMO_EXPL, LB_MEMO_LIB, LB_R_MT_9, LB_I_CODE_CLARIFIE, LB_ID FROM LIGNE_BULLETIN "
        "WHERE BUL_ID = :BUL AND LB_I_CODE_CLARIFIE <> 0 ORDER BY LB_I_CODE_CLARIFIE, RUB_ID, LB_ID");

    // The categories (BC_CODE, BC_LIB, BC_INDEX, BC_FAMILLES_AUTORISEES,
    // BC_FAMILLES_INTERDITES, BC_GRAS), current index "INDEX" on BC_INDEX.
    TQELMemTable& Categories() const { return *FCategories; }
    // The category of an index, nullopt when there is none.
    std::optional<TCategorieClarifiee> Categorie(int Index) const;
    std::optional<TCategorieClarifiee> CategorieCode(const QString& Code) const;

    // The categorised lines of a payslip read by SelectionLignes, merged.
    static void Regrouper(TDataSet& Lignes, TListeEnregistrement& Resultat);
    // The merged records reshaped for print.
    void Remanier(TListeEnregistrement& Lignes) const;
    // Both; a payslip without categorised line raises "Impossible
    // d'éditer un bulletin qui ne contient aucune ligne (ID : n).".
    void Charger(TDataSet& Lignes, int BulId, TListeEnregistrement& Resultat) const;

    // What LIB_L prints for a record.
    QString LibelleLigneClarifiee(const QStringList& Ligne) const;
    // Whether the code is a clarified line field this handler fills
    // (LIB_L, BASE_L, TAUX_L, MTSAL_L, TXPAT_L, MTPAT_L).
    static bool EstChampLigne(const QString& Code);
    // Fills a clarified line field of page Page; false when its kind is
    // not one of the above.
    bool RemplirChamp(TCChampDynamique& Champ, int Page, int LignesParPage, const TListeEnregistrement& Lignes) const;

private:
    std::unique_ptr<TQELMemTable> FCategories;
};
