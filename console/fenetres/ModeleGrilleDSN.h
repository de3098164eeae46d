#pragma once
// The table behind a client file's DSN grid: the tracking rows of one
// period as the grid service built them, each cell worked out when the view
// asks for it (images and hints by state, found by name in the theme). A
// left margin column comes first; the columns after it are found by name
// (ColonneDSN), those from ID on are technical and always hidden.

#include "console/gestion/GrilleDSN.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

#include <vector>

class TModeleGrilleDSN : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColonne
    {
        ColMarge,
        ColLibNature,
        ColLibEtabSalCtt,
        ColIconeValid,
        ColIconeEnvoi,
        ColLibInfos,
        ColID,
        ColETAT,
        ColDSN_ID,
        ColETAB_ID,
        ColCTT_ID,
        ColEVTS_ID,
        ColCHAMP,
        ColTYPE,
        NbColonnes
    };
    // The theme's name of a cell's image (empty: none), and of the image
    // drawn after a label.
    static constexpr int RoleImage = Qt::UserRole + 10;
    static constexpr int RoleImageApres = Qt::UserRole + 11;

    // The grid column of a name among the thirteen (LibNature ... TYPE);
    // -1 for another name.
    static int ColonneDSN(const QString& Nom);

    explicit TModeleGrilleDSN(QObject* Parent = nullptr);

    void Vider();
    // Rows added at the end (a load adds what it read, even when it stops).
    void Ajouter(std::vector<TLigneGrilleDSN> Lignes);
    const TLigneGrilleDSN& Ligne(int Ligne) const { return FLignes[static_cast<size_t>(Ligne)]; }
    QString Texte(int Ligne, int Colonne) const;
    // The image number of a cell, -1 for none.
    int Image(int Ligne, int Colonne) const;
    QString Bulle(int Ligne, int Colonne) const;
    QString Entete(int Colonne) const;
    // The images drawn again in the theme's present set.
    void ChangerTheme();
    QIcon Icone(int Image) const;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
    std::vector<TLigneGrilleDSN> FLignes;
    mutable QHash<int, QIcon> FIcones;
};
