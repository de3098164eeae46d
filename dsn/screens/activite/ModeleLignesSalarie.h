#pragma once
// The short-time-work lines as the grid shows them: one row per line, the
// nine texts in the grid's column order, then the line's problems and the
// column of their marker. An edit reaches the line at once. The lines
// belong to the window; the model only borrows them.

#include "dsn/screens/activite/LigneSalarie.h"

#include <QAbstractTableModel>

class TModeleLignesSalarie : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TColonne
    {
        ColNir,
        ColNom,
        ColPrenom,
        ColCsp,
        ColTxHoraire,
        ColDuree,
        ColQuotite,
        ColAmenagement,
        ColHeuresAvant,
        ColErreurs,
        ColBtnErreurs,
        NombreColonnes
    };

    TModeleLignesSalarie(TLignesSalarie& Lignes, QObject* Parent = nullptr);

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Valeur, int Role = Qt::EditRole) override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

    // The lines made again from the facade's list.
    void Remplir(const TListeLigneActivitePartielle& Liste);
    // A new empty line at Position (0 to the count).
    void InsererLigne(int Position);
    void SupprimerLigne(int Position);
    TLigneSalarie* Ligne(int Position) const;

    // The text of a line behind a column of the nine; nil for the others.
    static QString* Champ(TLigneSalarie& Ligne, int Colonne);

private:
    TLignesSalarie& FLignes;
};
