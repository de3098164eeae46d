#pragma once
// One row of the grid of a DSN's organisms and their declared contracts: a
// declared contract joined with its declared organism, as one flat set of
// properties a grid reads and writes. Every write is saved at once through
// the session cache's data service.
//
// The row holds its two entities by shared pointer: dropping the DSN's lists
// in the cache cannot leave it on freed entities (the screen then rebuilds
// its rows from the reloaded lists).

#include "dsn/model/cache/CacheQelPaie.h"

#include <QAbstractTableModel>
#include <QStringList>

class TBindableDeclCtCaisse
{
public:
    // Finds the contract's declared organism among the DSN's (first with
    // that Id); raises a French message when the DSN does not declare it.
    TBindableDeclCtCaisse(TCacheQelPaie& Cache, std::shared_ptr<TDeclarationContratCaisse> Dcc, qint64 DsnId);

    QString Libelle() const { return FDeclCaisse->Libelle(); }
    void SetLibelle(const QString& Valeur);
    QString LibelleDeclCtCaisse() const { return FDeclCtCaisse->Libelle(); }
    void SetLibelleDeclCtCaisse(const QString& Valeur);
    QString OpsId() const { return FDeclCaisse->OpsId(); }
    void SetOpsId(const QString& Valeur);
    QString Reference() const { return FDeclCtCaisse->Reference(); }
    void SetReference(const QString& Valeur);
    QString Delegataire() const { return FDeclCaisse->Delegataire(); }
    void SetDelegataire(const QString& Valeur);
    QString PersonnelCouvert() const { return FDeclCtCaisse->PersonnelCouvert(); }
    void SetPersonnelCouvert(const QString& Valeur);
    QString TypeCaisseStr() const { return FDeclCaisse->TypeCaisseStr(); }
    void SetTypeCaisseStr(const QString& Valeur);
    qint64 DeclCtCaisseId() const { return FDeclCtCaisse->Id(); }
    TDeclarationCaisse& DeclCaisse() const { return *FDeclCaisse; }
    TDeclarationContratCaisse& DeclCtCaisse() const { return *FDeclCtCaisse; }
    TTypeCaisse GetTypeCaisse() const { return FDeclCaisse->TypeCaisse(); }

    // The properties a grid binds, in their order; the last three read-only.
    static const QStringList& Proprietes();
    QVariant Lire(const QString& Propriete) const;
    // False for an unknown or read-only property; a failing save raises.
    bool Ecrire(const QString& Propriete, const QString& Valeur);

    // Saves the organism, then the contract, each only when marked
    // modified, clearing its flag once saved. A failing save leaves the
    // flag set, so the next write saves it again.
    void SauverModifs();

private:
    std::shared_ptr<TDeclarationCaisse> FDeclCaisse;
    std::shared_ptr<TDeclarationContratCaisse> FDeclCtCaisse;
    TCacheQelPaie* FCache;
};

// The rows shown in a grid by property name: one column a property.
class TModeleBindableDeclCtCaisse : public QAbstractTableModel
{
public:
    explicit TModeleBindableDeclCtCaisse(QObject* Parent = nullptr);

    // Replaces the rows (after the cache's lists were reloaded).
    void Remplir(std::vector<std::unique_ptr<TBindableDeclCtCaisse>> Lignes);
    TBindableDeclCtCaisse* Ligne(int Index) const;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    // The save's error passes on to the editor that wrote.
    bool setData(const QModelIndex& Index, const QVariant& Valeur, int Role = Qt::EditRole) override;

private:
    std::vector<std::unique_ptr<TBindableDeclCtCaisse>> FLignes;
};
