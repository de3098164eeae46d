#pragma once
// The engine of the data layer for bases held in a local SQLite file (the
// logical database chooses it for a file with the extension ".DB").
// Statements arrive in the program's Access dialect and are rewritten by the
// SQLite chains; the engine creates tables and indexes from dataset
// definitions, turns the Access way of declaring a primary key (an index
// "WITH PRIMARY") into a rebuild of the table, and reads the structure of
// changed tables back from the SQLite catalogue into the logical database.

#include "data/engines/sqlite/QELMoteurFichierSQLite.h"

#include <memory>

class TQELMoteurSQLite : public TQELMoteurFichierSQLite
{
    Q_OBJECT

public:
    explicit TQELMoteurSQLite(QObject* Owner = nullptr);
    ~TQELMoteurSQLite() override;

    QString ClassName() const override { return QStringLiteral("TQELMoteurSQLite"); }
    TGenreMoteur Genre() const override { return gmSQLite; }
    QString NomMoteur() const override { return QStringLiteral("SQLite"); }

    // Makes the logical databases create this engine for SQLite bases.
    static void EnregistrerClasse();

    // The name of the database (kept, not used to connect).
    QString NomBaseDeDonnees() const { return FNomBaseDeDonnees; }
    void SetNomBaseDeDonnees(const QString& Nom) { FNomBaseDeDonnees = Nom; }
    void SetSource(const QString& Source) override;
    void Configurer(const TConfigurationMoteur& Configuration) override;

    // The SQL type of a field type: VARCHAR(n), SMALLINT, INTEGER (integers
    // and auto-increments), BYTES, BIT, FLOAT, TEXT (BCD and memos),
    // DATETIME; any other type raises "%s n'est pas un DataType connue !".
    static QString TypeSQL(TFieldType Type, int Taille);

    // ---- Contract -----------------------------------------------------------------
    // Refused, as the form that fills a list: the engine runs no
    // server-level statement.
    int Executer(const QString& Requete) override;
    using TQELMoteurFichierSQLite::Executer;
    // DATETIME('yyyy-mm-dd hh:nn:ss') with a date; a time alone on
    // 30/12/1899; "0" with neither.
    QString DateHeureVersSQL(int Annee, int Mois, TDateTime DateHeure, int Jour) override;
    void FermerConnexion() override;
    bool ConnexionOuverte() const override { return FConnexion && FConnexion->Ouverte(); }
    void ViderTable(const QString& NomTable) override;
    void Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs) override;
    // Refused: nothing sends parameterised statements to this engine.
    void EnvoyerRequeteParametree(const TQELQueryInfos& Infos) override;

protected:
    TQELConnexionSQLite& ObtenirConnexion() override;
    TMoteurSQL DialecteSQL() const override { return TMoteurSQL::SQLite; }
    QString DefinitionColonne(const QString& Nom, TFieldType Type, int Taille) const override;
    // The primary key is declared in the CREATE TABLE; each index is named
    // after its table.
    void CreerTableEtIndex(const QString& Table, const QStringList& Colonnes, const TIndexDefs& Index,
                           bool AjouterIndex) override;
    // CREATE INDEX: the index is named after its table; with WITH PRIMARY
    // the (empty) table is rebuilt with the key instead.
    void PreparerDDL(QString& Requete) override;

private:
    std::unique_ptr<TQELConnexionSQLite> FConnexion;
    QString FNomBaseDeDonnees;
};
