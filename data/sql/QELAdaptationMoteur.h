#pragma once
// The rewriting chains that the engines run on the statements they receive.
// AdapterRequete is applied to the statements the programs write;
// AdapterCondition to the statements the data layer builds itself from key
// values (record loading, generated INSERT, UPDATE and DELETE). On a MySQL
// base the literals of the latter are already escaped for MySQL.

#include <QString>

enum class TMoteurSQL
{
    Access,
    SQLite,
    MySQL
};

class QELAdaptationMoteur
{
public:
    QELAdaptationMoteur() = delete;

    // The three chains of the engine base.
    static void AdapterRequeteJet(QString& S);
    static void AdapterRequeteSQLite(QString& S);
    // Transformer: run the Jet-to-MySQL chain first (false for statements
    // already written for MySQL). GestionCaractereEchappement: escape the
    // literals as the MySQL client does (the engine's setting, on by default).
    static void AdapterRequeteMySQL(QString& S, bool Transformer, bool GestionCaractereEchappement = true);

    // What each engine runs.
    static void AdapterRequete(TMoteurSQL Moteur, QString& S);
    static void AdapterCondition(TMoteurSQL Moteur, QString& S);

    // The same, returning the rewritten text.
    static QString Requete(TMoteurSQL Moteur, QString S)
    {
        AdapterRequete(Moteur, S);
        return S;
    }
    static QString Condition(TMoteurSQL Moteur, QString S)
    {
        AdapterCondition(Moteur, S);
        return S;
    }

private:
    static void ReglesSQLite(QString& S);
    // Duplicated qualified column names of a SELECT list get their Jet name
    // as alias (S.ID AS 'S.ID'), under which the programs read them.
    static void AliaserColonnes(QString& S);
};
