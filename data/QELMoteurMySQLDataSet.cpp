// The MySQL engine's work on in-memory datasets.
#include "data/QELMoteurMySQL.h"

#include "data/QELDataBase.h"

namespace {

// Raises TQELDALException with the operation's name and the engine's name in its two "%s" places.
// Being [[noreturn]], it lets the value-returning methods below end on a call to it without a
// return statement.
[[noreturn]] void NonDisponible(const char* Operation)
{
    throw TQELDALException(QStringLiteral("\"%s\" - n'est pas géré par le moteur \"%s\" !"),
                           {QString::fromLatin1(Operation), QStringLiteral("TQELMoteurMySQL")});
}

} // namespace

// The answer does not depend on the dataset, which is not even read, so a null pointer is accepted
// here as well.
bool TQELMoteurMySQL::RequeteAAdapter(TQELDataSet*)
{
    return false;
}

bool TQELMoteurMySQL::AutoIncARenseigner(TQELDataSet*)
{
    return false;
}

// An empty body that agrees with AutoIncARenseigner: that method answers false for every dataset.
void TQELMoteurMySQL::EcrireAutoInc(TQELDataSet*, qint64) {}

// The index tables are cached by the linked database, not by the engine; an engine linked to none
// has nothing to forget.
void TQELMoteurMySQL::OublierTable(const QString& Table)
{
    if (TQELDataBase* Base = QELDataBaseReliee())
        Base->SupprimerTableIndexEnCache(Table);
}

// This operation and those that follow raise instead of returning an empty result, so a caller
// cannot take a refused operation for a dataset without rows.
void TQELMoteurMySQL::RemplirDataSet(TQELDataSet*, bool) { NonDisponible("RemplirDataSet"); }
void TQELMoteurMySQL::DetruireTable(TQELDataSet*) { NonDisponible("DetruireTable"); }
void TQELMoteurMySQL::OuvrirTable(TQELDataSet*) { NonDisponible("OuvrirTable"); }
void TQELMoteurMySQL::Ajouter(TQELDataSet*, const TValeursChamps&) { NonDisponible("Ajouter"); }
void TQELMoteurMySQL::Modifier(TQELDataSet*, const QString&, const QStringList&, const TValeursChamps&)
{
    NonDisponible("Modifier");
}
void TQELMoteurMySQL::Supprimer(TQELDataSet*) { NonDisponible("Supprimer"); }
TQELDataSet* TQELMoteurMySQL::ObtenirDataSetReference(TQELDataSet*, const QString&)
{
    NonDisponible("ObtenirDataSetReference");
}
void TQELMoteurMySQL::RenseignerTableDetail(TQELDataSet*, const QString&, const QVariantList&)
{
    NonDisponible("RenseignerTableDetail");
}
void TQELMoteurMySQL::RecupererEnregistrements(TQELDataSet*, TQELDataSet*, const QString&, const QStringList&)
{
    NonDisponible("RecupererEnregistrements");
}
bool TQELMoteurMySQL::ChargerEnregistrement(TQELDataSet*, const QString&, const QVariantList&)
{
    NonDisponible("ChargerEnregistrement");
}
QVariant TQELMoteurMySQL::ObtenirValeurChamp(TQELDataSet*, TQELDataSet*, int, int)
{
    NonDisponible("ObtenirValeurChamp");
}
