#pragma once
// What the console asks of the DSN declaration screens: the send state and
// the report kind of a DSN return report (the facade uses both when it
// lists a DSN's reports), the return-report window of one DSN tracking row
// and the DSN file import dialog.
//
// The DSN screens register theirs at start-up (the caller stays the owner).
// Until then the headless default answers from the three send states, gives
// no report kind to any nature, and says in a box that the two windows are
// not available yet; the import dialog answers Cancel.

#include "ui/theme/Couleur.h"

#include <QString>

class QWidget;
class TQELPaieDossier;

// The kind of a return report, which decides how it is read and shown.
enum class TTypeCR
{
    tcrDSN,
    tcrOC,
    tcrAA,
    tcrPDF,
    tcrAucun
};

enum class TEnumEtatEnvoiDeclaration
{
    Ok,
    Ko,
    Ano,
    Inconnu
};

// A send state; an unknown key gives empty texts on the button-face colour.
struct TEtatEnvoiDeclaration
{
    QString Cle;
    QString Libelle;
    // Blue-green-red, red in the low byte.
    TColor Couleur = clBtnFace;
    TEnumEtatEnvoiDeclaration Etat = TEnumEtatEnvoiDeclaration::Inconnu;

    bool operator==(const TEtatEnvoiDeclaration&) const = default;
};

class IEcransDsn
{
public:
    virtual ~IEcransDsn() = default;

    // The state of the key in upper case.
    virtual TEtatEnvoiDeclaration RecupererEtatEnvoi(const QString& Cle) = 0;
    // Nature codes are compared as exact texts.
    virtual TTypeCR RecupererTypeCRNature(const QString& Nature) = 0;
    // The return reports of one DSN tracking row in their window.
    virtual void AfficherLectureCRMs(QWidget* Proprietaire, const QString& CodeDossier, qint64 IdDsd,
                                     const QString& LibDetailDsn) = 0;
    // The DSN file import dialog for the client file (its payroll base,
    // period "YYYYMM", head office's NIC, code and name); mrOk when
    // confirmed.
    virtual int AfficherImportDSN(qint64 AdrId, TQELPaieDossier* Dossier, const QString& Periode,
                                  const QString& SiegeNic, const QString& SiegeCode, const QString& SiegeRs) = 0;
};

class TEcransDsn
{
public:
    TEcransDsn() = delete;
    // The caller stays the owner; nullptr goes back to the default.
    static void Enregistrer(IEcransDsn* Ecrans);
    static IEcransDsn& Ecrans();
    // The headless answers, whatever is registered (for an implementation
    // that keeps some of them).
    static IEcransDsn& SansModule();

    // The three send states, shared with the screens' own table.
    static TEtatEnvoiDeclaration EtatEnvoi(const QString& Cle);

    static inline const QString MessageLectureCRMsIndisponible =
        QStringLiteral("La fenêtre des comptes rendus de DSN n'est pas encore disponible.");
    static inline const QString MessageImportDsnIndisponible =
        QStringLiteral("L'import de fichiers DSN n'est pas encore disponible.");
};
