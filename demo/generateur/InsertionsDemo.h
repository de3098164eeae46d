#pragma once
// Rows of one table sent as multi-row INSERT statements of a few hundred
// rows, so that a firm of thousands of files fills in minutes. Values are
// given as they must be stored; texts become literals of the connection.

#include <QString>
#include <QStringList>
#include <QVariant>

class TQELConnexionMySQL;

class TInsertionsDemo
{
public:
    TInsertionsDemo(TQELConnexionMySQL& Connexion, const QString& Base, const QString& Table,
                    const QStringList& Colonnes);
    ~TInsertionsDemo() noexcept(false);
    TInsertionsDemo(const TInsertionsDemo&) = delete;
    TInsertionsDemo& operator=(const TInsertionsDemo&) = delete;

    // One row, in the order of the columns: QString texts, integers,
    // amounts as qint64 counts of ten-thousandths (TMontant), and an invalid
    // QVariant for NULL.
    void Ajouter(const QVariantList& Valeurs);
    // Sends what is waiting.
    void Envoyer();

private:
    TQELConnexionMySQL& FConnexion;
    QString FDebut;
    QStringList FLignes;
    int FNbColonnes;
};

// One transaction, rolled back unless Valider was reached.
class TTransactionDemo
{
public:
    explicit TTransactionDemo(TQELConnexionMySQL& Connexion);
    ~TTransactionDemo();
    TTransactionDemo(const TTransactionDemo&) = delete;
    TTransactionDemo& operator=(const TTransactionDemo&) = delete;
    void Valider();

private:
    TQELConnexionMySQL& FConnexion;
};

// An amount in ten-thousandths, written with its four decimals.
struct TMontant
{
    qint64 DixMilliemes = 0;
};
Q_DECLARE_METATYPE(TMontant)
