#pragma once
// One in-memory table of the DSN file importer: typed columns built from a
// definition array, rows of values, a key index and a current row (the row
// the last handler found or added, which the value methods that link tables
// read). A copy is a full, independent copy: a file is read into copies and
// merged only once all of it was read.

#include "foundation/runtime/SysUtils.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

// One column: its name, its type ("string", "integer", "boolean", "date",
// "float"), the 3-digit rubric it is read from and the value method that
// gives it instead (neither: filled by the dialog).
struct TDefinitionChamp
{
    QString Nom;
    QString TypeChamp;
    QString Segment;
    QString Fonction;
};

class TTableImportDSN
{
public:
    TTableImportDSN(const QString& Nom, const std::vector<TDefinitionChamp>& Definitions);

    const QString& Nom() const { return FNom; }
    const std::vector<TDefinitionChamp>& Definitions() const { return *FDefinitions; }
    int NbColonnes() const { return static_cast<int>(FDefinitions->size()); }
    int NbLignes() const { return static_cast<int>(FLignes.size()); }
    bool EstVide() const { return FLignes.empty(); }
    // The column's position; -1 when the table has none of that name.
    int Colonne(QStringView Nom) const;

    // Strings hold a QString, integers an int, Booleans a bool, dates a
    // TDateTime (0 for none) and floats a double.
    const QVariant& Valeur(int Ligne, int Colonne) const { return FLignes.at(Ligne).at(Colonne); }
    // By name; an unknown column raises.
    const QVariant& Valeur(int Ligne, QStringView Nom) const;
    QString Texte(int Ligne, QStringView Nom) const { return Valeur(Ligne, Nom).toString(); }
    int Entier(int Ligne, QStringView Nom) const { return Valeur(Ligne, Nom).toInt(); }
    TDateTime Date(int Ligne, QStringView Nom) const { return Valeur(Ligne, Nom).toDouble(); }
    void SetValeur(int Ligne, int Colonne, const QVariant& Valeur);
    void SetValeur(int Ligne, QStringView Nom, const QVariant& Valeur);

    // The current row, -1 before the first handler.
    int Courante() const { return FCourante; }
    // The first row of that key made current; -1 (and no current row change)
    // when there is none.
    int Chercher(const QString& Cle);
    // A new row of empty values under that key, made current.
    int Ajouter(const QString& Cle);
    // The next import number: one more than the highest of the first column.
    int NouveauNumero() const;
    void Vider();

private:
    int ColonneObligatoire(QStringView Nom) const;

    QString FNom;
    const std::vector<TDefinitionChamp>* FDefinitions;
    std::vector<std::vector<QVariant>> FLignes;
    QHash<QString, int> FIndex;
    int FCourante = -1;
    // The highest whole number set in the first column.
    int FNumeroMax = 0;
};
