#pragma once
// The base version table VERSION_BASE of the common payroll server: the
// latest structure version of each base type, with the structure texts of
// that version (structure file, INI description, SQL script), written into a
// working folder for the console.

#include <QString>

#include <memory>

class TQELDataBase;
class TQELDataSet;

enum TypeBdd
{
    tbInconnu,
    tbDsn,
    tbPaie,
    tbCPaieQel,
    tbZovivivazud
};

class TQelTableVersionBase
{
public:
    // Opens its own connection (freed with the object): database string
    // DataBase (host:port for the common server), base Nom.
    TQelTableVersionBase(const QString& DataBase, const QString& Nom, const QString& Mdp, const QString& Utilisateur,
                         const QString& RepTemp);
    // Uses an open database, not freed.
    TQelTableVersionBase(TQELDataBase* Connexion, const QString& RepTemp);
    ~TQelTableVersionBase();

    // The latest version of the type; raises "Structure de base de données
    // de type %d introuvable" when the table has none.
    int GetVersionBase(TypeBdd T);
    // Writes the latest structure file of the type; returns its path.
    QString GetFichierStructureDal(TypeBdd T);
    // Writes the latest INI description and SQL script of the type.
    void GetFichierStructureQelSql(TypeBdd T, QString& FichierIni, QString& FichierSql);
    // The type's file base name ("DB_PAIE"...) followed by Suffixe.
    static QString GetNomFichier(TypeBdd T, const QString& Suffixe);

    TQELDataBase* Connexion() const { return FConnexion; }
    // The folder receiving the files (ends with "Struct" and a separator).
    const QString& RepFichiers() const { return FRepFichiers; }

private:
    void DefinirRepertoire(const QString& RepTemp);
    std::unique_ptr<TQELDataSet> Ouvrir(const QString& Requete, TypeBdd T);
    QString Ecrire(const QString& Texte, const QString& Nom);

    // The connection opened by the object itself, none when given.
    std::unique_ptr<TQELDataBase> FConnexionPropre;
    TQELDataBase* FConnexion = nullptr;
    QString FRepFichiers;
};
