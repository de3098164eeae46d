#pragma once
// Which band-report template prints one payslip. The name is looked for on
// the payslip, its contract, its establishment (the client file's payroll
// base), then in the client file's and the firm's settings, then the
// report folder's "Bulletin.veq", then its first "*bulletin*.veq"; the
// first name that gives an existing file wins. The name "-1.veq" stands
// for the custom template that the client file or the firm keeps in
// document management, fetched into a local file.
//
// The settings, the report folder and the custom templates go through the
// document model services the console registers (the same keys the
// personalisation windows write). A custom template that cannot be
// fetched only counts as absent (logged); database errors reach the
// caller.

#include <QString>
#include <QStringList>

#include <optional>

class TGestionVEQBulletin
{
public:
    TGestionVEQBulletin() = delete;

    static inline const QString ModeleGed = QStringLiteral("-1.veq");
    static inline const QString ModeleParDefaut = QStringLiteral("Bulletin.veq");
    static inline const QString MessageAucunModele =
        QStringLiteral("Echec de récupération d'un modèle de bulletin valide");

    // The template file of that payslip (EQELException when none).
    static QString GetFichierVEQ(const QString& CodeDossier, int IdEtablissement, int IdContrat, int IdBulletin);

    static QString GetVEQDossier(const QString& CodeDossier);
    static QString GetVEQCabinet();
    static void SetVEQDossier(const QString& NomFichierVEQ, const QString& CodeDossier);
    static void SetVEQCabinet(const QString& NomFichierVEQ);
    // The report folder's "*bulletin*.veq" names, case-insensitive order.
    static QStringList GetListeVEQRepEtat();

    static QString LireModeleBulletinBulletin(const QString& CodeDossier, int IdBulletin);
    static QString LireModeleBulletinContrat(const QString& CodeDossier, int IdContrat);
    static QString LireModeleBulletinEtablissement(const QString& CodeDossier, int IdEtablissement);

private:
    // The custom templates: the path of a fetched existing file, or none.
    static std::optional<QString> RecupererModeleGedDossier(const QString& CodeDossier);
    static std::optional<QString> RecupererModeleGedCabinet();
    static std::optional<QString> RecupererModeleGedSelonParametres(const QString& CodeDossier);
    static QString LireColonne(const QString& CodeDossier, const QString& Requete, int Id);
    static std::optional<QString> FichierDuRepEtat(const QString& Nom);
};
