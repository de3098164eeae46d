/*
 * Connects and releases the service's own data access, and notes each connection's server, base
 * and user through Definir.
 */
#include "dsn/bridge/standin/editions/ServiceEditionDsn.h"

void TServiceEditionDsn::ConnecterCommun(const QString& Serveur, const QString& Base, const QString& Utilisateur,
                                         const QString& MotDePasse)
{
    FAcces.ConnecterCommun(Serveur, Base, Utilisateur, MotDePasse);
    // Reached once the connection call has returned without throwing; the password is left out of
    // what is noted.
    Definir(QStringLiteral("InitialiserStandardMySql"), QStringList{Serveur, Base, Utilisateur});
}

void TServiceEditionDsn::ConnecterDossier(const QString& Serveur, const QString& Base, const QString& Utilisateur,
                                          const QString& MotDePasse)
{
    FAcces.ConnecterDossier(Serveur, Base, Utilisateur, MotDePasse, QString(), QString());
    Definir(QStringLiteral("InitialiserDossierMySql"), QStringList{Serveur, Base, Utilisateur});
}

void TServiceEditionDsn::Deconnecter()
{
    FAcces.Deconnecter();
}
