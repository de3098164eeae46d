#pragma once
// The stand-in's directory base: one MariaDB base ("BASE=" on the server of
// "SERVEUR=") opened with the stand-in's own account, made or completed from
// the structure file beside this class the first time this process opens
// it. Reads come back as rows of texts keyed by lower-case column name;
// every value put in a statement goes through the connection's literal.

#include "data/engines/mysql/QELConnexionMySQL.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One row: the text of each column by lower-case name (null reads empty).
// The rows of one read share their column index, so a row costs its values
// only; a column set on one row alone gives that row an index of its own.
class TLigneAnnuaire
{
public:
    using TIndexColonnes = QHash<QString, qsizetype>;
    // Index finds Nom's column at Place by its lower-case name and, without
    // lower-casing a caller's name, by the name as given.
    static void IndexerColonne(TIndexColonnes& Index, const QString& Nom, qsizetype Place)
    {
        Index.insert(Nom.toLower(), Place);
        Index.insert(Nom, Place);
    }

    TLigneAnnuaire() = default;
    // A row of Index's columns, their values in the index's order.
    TLigneAnnuaire(std::shared_ptr<const TIndexColonnes> Index, QStringList Valeurs)
        : FIndex(std::move(Index)), FValeurs(std::move(Valeurs))
    {
    }

    QString Texte(const QString& Colonne) const
    {
        const QString* valeur = Valeur(Colonne);
        return valeur ? *valeur : QString();
    }
    // The column's value, or null when the row has no such column.
    const QString* Valeur(const QString& Colonne) const
    {
        const qsizetype i = Position(Colonne);
        return i < 0 ? nullptr : &FValeurs.at(i);
    }
    qint32 Entier(const QString& Colonne) const { return Texte(Colonne).toInt(); }
    qint64 Entier64(const QString& Colonne) const { return Texte(Colonne).toLongLong(); }
    // The program writes -1 for true, MariaDB 1: any value but 0 is true.
    bool Booleen(const QString& Colonne) const
    {
        const QString t = Texte(Colonne);
        return !t.isEmpty() && t != u"0";
    }
    double Reel(const QString& Colonne) const { return Texte(Colonne).toDouble(); }
    void Definir(const QString& Colonne, const QString& Valeur);
    bool Contient(const QString& Colonne) const { return Position(Colonne) >= 0; }
    bool EstVide() const { return FValeurs.isEmpty(); }

private:
    qsizetype Position(const QString& Colonne) const;

    std::shared_ptr<const TIndexColonnes> FIndex;
    QStringList FValeurs;
};

class TBaseAnnuaire
{
public:
    // The lines of the structure file.
    static QStringList LignesStructure();
    // Makes or completes the base from the structure lines.
    static void Preparer(TQELConnexionMySQL& Connexion, const QString& Base,
                         const QStringList& Lignes = LignesStructure());
    // Opens Base on Serveur ("host" or "host:port") with the account of the
    // settings, preparing it once per process. Raises on failure.
    static std::shared_ptr<TBaseAnnuaire> Ouvrir(const QString& Serveur, const QString& Base);
    // A connection to Serveur ("host" or "host:port") with the account of
    // the settings, no base chosen. Raises on failure.
    static std::unique_ptr<TQELConnexionMySQL> ConnexionServeur(const QString& Serveur);
    // Forgets the structure version recorded for the payroll base NomBase
    // (on any server) in every directory this process has open: the base was
    // dropped or replaced, so its next check must look at it again. Raises
    // when a directory cannot be reached.
    static void OublierVersionBasePaie(const QString& NomBase);

    TBaseAnnuaire(const TBaseAnnuaire&) = delete;
    TBaseAnnuaire& operator=(const TBaseAnnuaire&) = delete;

    const QString& Serveur() const { return FServeur; }
    const QString& Base() const { return FBase; }
    TQELConnexionMySQL& Connexion() { return FConnexion; }

    QString Litteral(const QString& Texte) { return FConnexion.Litteral(Texte); }
    QList<TLigneAnnuaire> Lignes(const QString& Requete);
    // The first row, or an empty one.
    TLigneAnnuaire Ligne(const QString& Requete);

private:
    TBaseAnnuaire(const QString& Serveur, const QString& Base) : FServeur(Serveur), FBase(Base) { }

    QString FServeur;
    QString FBase;
    TQELConnexionMySQL FConnexion;
};
