/*
 * Writes demo rows in multi-row INSERT statements and guards a transaction by scope. Ajouter turns
 * each row into SQL text and sends a batch when it is full; the destructor sends the rest.
 * TTransactionDemo must therefore outlive the insertion objects, and Valider must come after they
 * are destroyed, or their last rows miss the commit.
 */
#include "demo/generateur/InsertionsDemo.h"

#include "data/engines/mysql/QELConnexionMySQL.h"
#include "foundation/runtime/Exception.h"

#include <exception>

namespace {

const int TailleLot = 500;

// Amounts are whole ten-thousandths, written without floating point: -12345 gives "-1.2345". The
// sign is set apart because -5000 / 10000 is 0 and would lose it; the result is "-0.5000".
QString Litteral(TQELConnexionMySQL& Cnx, const QVariant& V)
{
    if (V.metaType() == QMetaType::fromType<TMontant>()) {
        const qint64 m = V.value<TMontant>().DixMilliemes;
        const qint64 a = m < 0 ? -m : m;
        return (m < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10000) + u'.'
            + QStringLiteral("%1").arg(a % 10000, 4, 10, QChar(u'0'));
    }
    // An invalid QVariant is the way to write NULL; an empty string stays a string.
    if (!V.isValid())
        return QStringLiteral("NULL");
    switch (V.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return QString::number(V.toLongLong());
    // True is stored as -1, not 1.
    case QMetaType::Bool: return V.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::QString: return Cnx.Litteral(V.toString());
    default: throw Exception(QStringLiteral("Valeur de type %1 non prévue").arg(QString::fromLatin1(V.typeName())));
    }
}

} // namespace

TInsertionsDemo::TInsertionsDemo(TQELConnexionMySQL& Connexion, const QString& Base, const QString& Table,
                                 const QStringList& Colonnes)
    : FConnexion(Connexion),
      FDebut(
          QStringLiteral("INSERT INTO `%1`.`%2` (%3) VALUES ").arg(Base, Table, Colonnes.join(QStringLiteral(", ")))),
      FNbColonnes(static_cast<int>(Colonnes.size()))
{ }

// Declared noexcept(false) because sending the last batch can fail, and the caller must learn of
// it.
TInsertionsDemo::~TInsertionsDemo() noexcept(false)
{
    // An exception already on its way wins; the rows are lost with its
    // transaction anyway.
    if (std::uncaught_exceptions() == 0)
        Envoyer();
}

void TInsertionsDemo::Ajouter(const QVariantList& Valeurs)
{
    if (Valeurs.size() != FNbColonnes)
        throw Exception(
            QStringLiteral("%1 valeurs pour %2 colonnes : %3").arg(Valeurs.size()).arg(FNbColonnes).arg(FDebut));
    QStringList l;
    for (const QVariant& v : Valeurs)
        l.append(Litteral(FConnexion, v));
    FLignes.append(u'(' + l.join(QStringLiteral(", ")) + u')');
    if (FLignes.size() >= TailleLot)
        Envoyer();
}

void TInsertionsDemo::Envoyer()
{
    if (FLignes.isEmpty())
        return;
    const QString requete = FDebut + FLignes.join(QStringLiteral(", "));
    // Cleared before the query runs, so that a failed batch is not sent again by the destructor.
    FLignes.clear();
    FConnexion.Executer(requete);
}

TTransactionDemo::TTransactionDemo(TQELConnexionMySQL& Connexion) : FConnexion(Connexion)
{
    FConnexion.DebutTransaction();
}

// Leaving the scope without Valider rolls back.
TTransactionDemo::~TTransactionDemo()
{
    // Already failing: a rollback that fails too must not end the program.
    try {
        if (FConnexion.EnTransaction())
            FConnexion.Annuler();
    } catch (const std::exception&) { }
}

void TTransactionDemo::Valider()
{
    FConnexion.Valider();
}
