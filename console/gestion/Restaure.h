#pragma once
// The restore of a backup archive (TSauve) into a client file of the firm:
// its payroll and DSN bases replaced by the archived dumps (loaded through
// the component's SQL maintenance service, which refuses an existing base),
// its progress rows by the archived ones. The archive is examined first (no
// encrypted entry, names that stay in the extraction folder, structure
// versions not newer than the installation's, progress rows whose columns
// the table has, the user's confirmation) and nothing is replaced before.
//
// The file's restore lock (TVerrouRestauration) is taken by the caller for
// the whole restore; beside it, the key CleDetenteur says who holds it, so
// that a refusal names the holder and a lock left by a process of this
// computer that no longer runs may be cleared.

#include "foundation/runtime/SysUtils.h"

#include <QString>

#include <functional>

class TRestaure
{
public:
    static inline const QString CleDetenteur = QStringLiteral("BLOQUE_ACCES_RESTAU_DETENTEUR");

    // Who holds a file's lock, as the key CleDetenteur records it.
    struct TDetenteur
    {
        QString Collaborateur;
        QString Poste;
        qint64 Processus = 0;
        QString Debut; // "yyyy/mm/dd hh:nn:ss"
        bool Connu() const { return Processus > 0; }
        // "C1 sur le poste P (processus 123) depuis le ..."; empty when
        // unknown.
        QString Texte() const;
        // A process of this computer that no longer runs.
        bool ProcessusTermine() const;
    };

    // The lock's value written with bound values on the file's payroll base.
    void ChangerValeurAccesRestau(const QString& CodeDossier, const QString& Valeur);
    // Records this process (collaborator, computer, process, now) as the
    // holder; Effacer removes the record.
    static void EcrireDetenteur(const QString& CodeDossier, const QString& Collaborateur);
    static void EffacerDetenteur(const QString& CodeDossier);
    static TDetenteur LireDetenteur(const QString& CodeDossier);

    // The restore proper; Progression gets 1 to 4 as the stages end.
    // CheminDecompression must end with a separator. False when the archive
    // cannot be extracted, the user declines or a load fails; raises when
    // the archive is refused (messages in French).
    bool RestaurationDossier(const QString& NomCheminFichier, const QString& CheminDecompression,
                             const QString& CodeDossier, const QString& AdresseIdDossier,
                             const std::function<void(int)>& Progression = nullptr);
    // The extracted members removed from CheminDecompression.
    void SupprimerFichierDansTemp(const QString& NomCheminFichier, const QString& CheminDecompression);

    // The client-file code the archive was made for: the name of its first
    // ".svd" member. Raises "Aucun fichier dans la sauvegarde : ..." or
    // "Aucun fichier .svd dans la sauvegarde : ...".
    static QString CodeDossierSauvegarde(const QString& NomCheminFichier);

    // Called with the file's code after its cached bases were forgotten and
    // before they are dropped, and once the restore ended (the open views
    // of the file reload then).
    std::function<void(const QString& CodeDossier)> SurBasesRemplacees;

private:
    // Replaces the file's progress rows by those of the ".svd" member, in
    // one transaction of the supervisor base.
    bool RestaurerAvancement(const QString& FichierSvd, const QString& AdresseIdDossier);
    // Checks the ".svd" member before anything is replaced: rows present,
    // every column one of the table's. Raises when refused.
    static void VerifierAvancement(const QString& FichierSvd);
    // Checks a dump extracted from Archive for Base: only what a backup of
    // this program holds (see TFiltreDumpSQL). Raises when refused.
    static void VerifierDump(const QString& Archive, const QString& Dump, const QString& Base);
    // Checks the version member against the installation; the archive's
    // SIREN (empty when it gave none) and whether it is the file's.
    void VerifierVersions(const QString& FichierVer, const QString& CodeDossier, QString& SirenArchive,
                          bool& SirenIdentique);
};
