/*
 * Runs the Access file operations on SQLite files; each method opens its own connection or engine,
 * released on return or when an error is raised.
 */
#include "data/bdd/MoteurDAO.h"

#include "data/engines/sqlite/QELConnexionSQLite.h"
#include "data/engines/jet/QELMoteurJet.h"
#include "data/datasets/DataSet.h"

void TMoteurDAO::CompactDataBase(const QString& Source, const QString& Cible)
{
    TQELConnexionSQLite connexion;
    connexion.Ouvrir(Source);
    // The target path is bound as a parameter, so quotes in it need no escaping.
    auto requete = connexion.Preparer(QStringLiteral("VACUUM INTO ?1"));
    requete->Lier(1, Cible);
    requete->Executer();
}

void TMoteurDAO::RepairDataBase(const QString& Fichier)
{
    TQELConnexionSQLite connexion;
    connexion.Ouvrir(Fichier);
    // SQLite answers "ok" for a sound file, else a description of the damage, which goes into the
    // message.
    const QString resultat = connexion.Valeur(QStringLiteral("PRAGMA integrity_check")).toString();
    if (resultat != QStringLiteral("ok"))
        throw EDatabaseError(QStringLiteral("La base \"") + Fichier + QStringLiteral("\" est endommagée : ")
                             + resultat);
}

int TMoteurDAO::LongueurChamp(const QString& CheminBase, const QString& Table, const QString& Champ)
{
    TQELMoteurJet moteur;
    moteur.SetSource(CheminBase);
    return moteur.ProprietesChamp(Table, Champ).Taille;
}
