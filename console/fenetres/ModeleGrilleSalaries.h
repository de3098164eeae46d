#pragma once
// The table behind a client file's employees grid: the rows of one period as
// the grid service built them, each cell worked out when the view asks for
// it (dates formatted, images found by name in the theme). Sorting keeps
// each establishment row at the head of its own rows and sorts only those
// (sorting by groups); it reorders a vector of row numbers and leaves the
// rows in place.

#include "console/gestion/GrilleSalaries.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QSet>

class TModeleGrilleSalaries : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The grid's columns; the first carries the node buttons, those from
    // ColCTT_ID on are technical and always hidden.
    enum TColonne
    {
        ColNoeud,
        ColMATRICULE,
        ColSALARIE,
        ColEMPLOI,
        ColDATE_ENTREE,
        ColDATE_SORTIE,
        ColCALCUL_BUL,
        ColVOIR_BUL,
        ColVALID_BUL,
        ColGENER_VIR,
        ColINFOS,
        ColCTT_ID,
        ColBUL_ID,
        ColETA_ID,
        ColBUL_ETAT,
        ColID,
        ColBUL_VU,
        ColSAL_ID,
        ColNB_BUL,
        ColRAPPELE,
        ColETAT_CONTRAT,
        NbColonnes
    };
    // The theme's name of a cell's image (empty: none).
    static constexpr int RoleImage = Qt::UserRole + 10;

    explicit TModeleGrilleSalaries(QObject* Parent = nullptr);

    // The rows in their loaded order; the previous sort is forgotten.
    void Remplir(TGrilleSalariesChargee Grille);
    const TGrilleSalariesChargee& Grille() const { return FGrille; }
    // The row shown at Ligne, and its place in the loaded order.
    const TLigneGrilleSalaries& Ligne(int Ligne) const;
    int RangReel(int Ligne) const;
    // The row shown for a place in the loaded order, -1 when none.
    int LigneDuRang(int Rang) const;
    QString Texte(int Ligne, int Colonne) const;
    // The image number of a cell, -1 for none.
    int Image(int Ligne, int Colonne) const;
    QString Entete(int Colonne) const;
    // The node column's header image: all collapsed or not.
    void SetTousReplies(bool Replies);
    bool TousReplies() const { return FTousReplies; }
    // The images drawn again in the theme's present set.
    void ChangerTheme();
    // The establishments whose node is folded: their node cell shows it.
    void DefinirReplies(const QSet<int>& EtabIds);
    bool EstReplie(int EtabId) const { return FReplies.contains(EtabId); }
    // An establishment row with rows of its own under it.
    bool EstNoeud(int Ligne) const;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    // Texts without regard to case, dates and numbers as such; within each
    // establishment.
    void sort(int Colonne, Qt::SortOrder Ordre = Qt::AscendingOrder) override;

private:
    QIcon Icone(int Image) const;
    QString Bulle(const TLigneGrilleSalaries& L, int Colonne) const;

    TGrilleSalariesChargee FGrille;
    std::vector<int> FOrdre;
    bool FTousReplies = false;
    QSet<int> FReplies;
    mutable QHash<int, QIcon> FIcones;
};
