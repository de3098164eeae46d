/*
 * Keeps the rows of one import table as QVariant vectors in the column order of the definitions,
 * with a hash from key to row position. Ajouter fills a row with the empty value of each column
 * type and indexes its key; Chercher finds it by that key, and both move the current row.
 * SetValeur also maintains the maximum from which NouveauNumero takes the next number.
 */
#include "dsn/screens/import/TableImportDSN.h"

#include "foundation/runtime/Exception.h"

namespace {

QVariant ValeurVide(const QString& Type)
{
    if (Type == u"integer")
        return 0;
    if (Type == u"boolean")
        return false;
    if (Type == u"date" || Type == u"float")
        return 0.0;
    return QString();
}

} // namespace

// Only the address of the definitions is kept, so the vector must outlive the table and its
// copies.
TTableImportDSN::TTableImportDSN(const QString& Nom, const std::vector<TDefinitionChamp>& Definitions)
    : FNom(Nom), FDefinitions(&Definitions)
{ }

int TTableImportDSN::Colonne(QStringView Nom) const
{
    for (int i = 0; i < NbColonnes(); ++i)
        if ((*FDefinitions)[i].Nom == Nom)
            return i;
    return -1;
}

int TTableImportDSN::ColonneObligatoire(QStringView Nom) const
{
    const int c = Colonne(Nom);
    if (c < 0)
        throw Exception(QStringLiteral("La table %1 n'a pas de colonne %2").arg(FNom, Nom));
    return c;
}

const QVariant& TTableImportDSN::Valeur(int Ligne, QStringView Nom) const
{
    return Valeur(Ligne, ColonneObligatoire(Nom));
}

void TTableImportDSN::SetValeur(int Ligne, int Colonne, const QVariant& Valeur)
{
    FLignes.at(Ligne).at(Colonne) = Valeur;
    // Only a QVariant holding an int counts here: a number stored as text leaves the maximum
    // unchanged.
    if (Colonne == 0 && Valeur.typeId() == QMetaType::Int)
        FNumeroMax = std::max(FNumeroMax, Valeur.toInt());
}

void TTableImportDSN::SetValeur(int Ligne, QStringView Nom, const QVariant& Valeur)
{
    SetValeur(Ligne, ColonneObligatoire(Nom), Valeur);
}

int TTableImportDSN::Chercher(const QString& Cle)
{
    const auto it = FIndex.constFind(Cle);
    if (it == FIndex.cend())
        return -1;
    FCourante = *it;
    return FCourante;
}

int TTableImportDSN::Ajouter(const QString& Cle)
{
    std::vector<QVariant> ligne;
    ligne.reserve(FDefinitions->size());
    for (const TDefinitionChamp& d : *FDefinitions)
        ligne.push_back(ValeurVide(d.TypeChamp));
    FLignes.push_back(std::move(ligne));
    FCourante = NbLignes() - 1;
    FIndex.insert(Cle, FCourante);
    return FCourante;
}

int TTableImportDSN::NouveauNumero() const
{
    // After numbers 3 and 7 this gives 8, and gives 8 again until SetValeur stores it.
    return FNumeroMax + 1;
}

void TTableImportDSN::Vider()
{
    FLignes.clear();
    FIndex.clear();
    FCourante = -1;
    FNumeroMax = 0;
}
