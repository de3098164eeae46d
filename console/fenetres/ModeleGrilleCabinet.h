#pragma once
// The table behind each grid of the firm view: the rows as they were read
// (a few texts and counts each), every cell worked out when the view asks
// for it, so that a refresh of a large firm makes no object per cell.
// Sorting reorders a vector of row numbers and leaves the rows in place;
// it is stable, so rows that compare equal keep their order.

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <vector>

// What a column shows of its row.
struct TColonneGrille
{
    enum TGenre
    {
        cgVide,       // nothing
        cgTexte,      // Textes[Champ]
        cgPeriode,    // Textes[Champ] "YYYYMM" shown "MM/YYYY", sorted as stored
        cgNombre,     // Nombres[Champ]
        cgProgression // Nombres[Champ] over Nombres[ChampTotal], drawn as a bar
    };
    TGenre Genre = cgVide;
    int Champ = 0;
    int ChampTotal = 0;
};

struct TLigneGrille
{
    static constexpr int NbTextes = 5;
    static constexpr int NbNombres = 9;
    std::array<QString, NbTextes> Textes;
    std::array<qint64, NbNombres> Nombres{};
    // A row that shows nothing in any column.
    bool Vide = false;
};

class TModeleGrilleCabinet : public QAbstractTableModel
{
    Q_OBJECT
public:
    TModeleGrilleCabinet(std::vector<TColonneGrille> Colonnes, const QStringList& Entetes, QObject* Parent = nullptr);

    // The rows in their given order; the previous sort is forgotten.
    void Remplir(std::vector<TLigneGrille> Lignes);
    void AjouterLigneVide();
    // The row shown at Ligne.
    const TLigneGrille& Ligne(int Ligne) const;
    // What the cell shows.
    QString Texte(int Ligne, int Colonne) const;
    // A stored period "YYYYMM" as the grids show it, "MM/YYYY".
    static QString PeriodeAffichee(const QString& Periode);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    // Texts without regard to case; periods as stored; counts as numbers;
    // progress by percentage, an empty one first.
    void sort(int Colonne, Qt::SortOrder Ordre = Qt::AscendingOrder) override;

private:
    // The percentage a progress cell shows, -1 without a total.
    int Pourcentage(const TLigneGrille& L, const TColonneGrille& C) const;

    std::vector<TColonneGrille> FColonnes;
    QStringList FEntetes;
    std::vector<TLigneGrille> FLignes;
    // The row of FLignes shown at each place.
    std::vector<int> FOrdre;
};
