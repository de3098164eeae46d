#pragma once
// The table model of a data grid: a data link on a data source that shows
// the dataset's records as rows and the grid's columns as columns. Rows are
// read in blocks as the view asks for them, by walking the dataset's cursor
// with its controls disabled, and kept until the dataset changes; the
// model follows the dataset's events (changes, scrolls, layout).

#include "data/datasets/DataSource.h"
#include "ui/theme/Couleur.h"

#include <QAbstractTableModel>
#include <QHash>

#include <vector>

// One column of a data grid.
struct TColumn
{
    QString FieldName;
    QString Title;  // empty: the field's display label
    int Width = -1; // pixels; -1: from the field's display width
    bool Visible = true;
    TAlignment Alignment = taLeftJustify;
    TAlignment TitleAlignment = taLeftJustify;
    TColor Color = clDefault; // clDefault: the grid's colour
    TColor FontColor = clDefault;
    bool TitleBold = false;
};

class TDBGridModele : public QAbstractTableModel, public TDataLink
{
    Q_OBJECT

public:
    static constexpr int TailleBloc = 200;
    // Roles beyond Qt's: the field's raw value, the record's bookmark.
    enum
    {
        RoleValeur = Qt::UserRole + 1,
        RoleSignet
    };

    explicit TDBGridModele(QObject* Parent = nullptr);
    ~TDBGridModele() override;

    // Binds the model to a data source (none: empty).
    void Lier(TDataSource* Source);

    // The columns shown: the grid's own, or one per visible field when it
    // has none.
    const std::vector<TColumn>& Colonnes() const { return FColonnes; }
    void SetColonnes(const std::vector<TColumn>& Colonnes);
    bool ColonnesParDefaut() const { return FColonnesParDefaut; }
    // The field of a shown column, or null.
    TField* Champ(int Colonne) const;
    // The shown columns (visible ones), as indexes into Colonnes().
    int ColonneVisible(int Colonne) const { return FVisibles[static_cast<size_t>(Colonne)]; }

    // The row of the dataset's current record, -1 when none.
    int LigneCourante() const;
    // Moves the dataset to a row (no event back to the view).
    void AllerALigne(int Ligne);
    TBookmark Signet(int Ligne) const;
    // Runs a walk over the dataset that no control sees and that the model
    // ignores; the dataset comes back to its record.
    void Parcourir(const std::function<void()>& Parcours) const;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& Parent) const override;
    void fetchMore(const QModelIndex& Parent) override;

    void DataEvent(TDataEvent Evenement, TField* Champ) override;

    // The text a cell shows: the field's display text, Booleans as "Oui"
    // and "Non", amounts in the program's money format.
    static QString TexteAffiche(const TField* Champ);

    // Called with the row the dataset moved to.
    std::function<void(int)> SurDeplacement;

private:
    struct TLigne
    {
        TBookmark Signet = 0;
        QStringList Textes;
        QVariantList Valeurs;
    };
    const TLigne* Ligne(int Ligne) const;
    void LireBloc(int Premiere) const;
    void LireBlocCurseur(int Premiere) const;
    void Reinitialiser();
    void RelireLigneCourante();
    int NombreEnregistrements() const;

    std::vector<TColumn> FColonnes;
    std::vector<int> FVisibles;
    bool FColonnesParDefaut = true;
    bool FColonnesDefinies = false;
    int FLignesChargees = 0;
    mutable QHash<int, TLigne> FCache;
    mutable bool FLecture = false;
};
