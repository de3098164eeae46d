#include "data/bdd/MoteurDAO.h"

#include "data/engines/sqlite/QELConnexionSQLite.h"
#include "data/engines/jet/QELMoteurJet.h"
#include "data/datasets/DataSet.h"

void TMoteurDAO::CompactDataBase(const QString& Source, const QString& Cible)
{
    TQELConnexionSQLite Connexion;
    Connexion.Ouvrir(Source);
    auto Requete = Connexion.Preparer(QStringLiteral("VACUUM INTO ?1"));
    Requete->Lier(1, Cible);
    Requete->Executer();
}

void TMoteurDAO::RepairDataBase(const QString& Fichier)
{
    TQELConnexionSQLite Connexion;
    Connexion.Ouvrir(Fichier);
    const QString Resultat = Connexion.Valeur(QStringLiteral("PRAGMA integrity_check")).toString();
    if (Resultat != QStringLiteral("ok"))
        throw EDatabaseError(QStringLiteral("La base \"") + Fichier + QStringLiteral("\" est endommagée : ")
                             + Resultat);
}

int TMoteurDAO::LongueurChamp(const QString& CheminBase, const QString& Table, const QString& Champ)
{
    TQELMoteurJet Moteur;
    Moteur.SetSource(CheminBase);
    return Moteur.ProprietesChamp(Table, Champ).Taille;
}
