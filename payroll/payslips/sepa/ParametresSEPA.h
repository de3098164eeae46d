#pragma once
// The SEPA transfer settings of the process: the variant chosen for an
// ordering account and the extra data each variant needs. One object lives
// as long as the payslip module's services; the SEPA conversion and the
// transfer dialog read its fields, and the settings dialog edits them.
//
// What the user typed last is remembered in the current user's registry
// (key "Software\Telmaro\SEPA", section "Virement Sepa"); the variant of
// each account can also be remembered in "Sepa.qel" of a bank folder, one
// line "account=variant" per account. That file comes from outside: it is
// read only when it is a regular file of a reasonable size, and a file
// that cannot be read leaves the defaults (and says why in the log).

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TParametresSEPA
{
public:
    enum TVariante
    {
        vsFR02,
        vsFR03,
        vsDE03,
        vsGB02,
        vsFP03
    };
    static inline const QStringList CodesVariantes{QStringLiteral("FR_001.001.02"), QStringLiteral("FR_001.001.03"),
                                                   QStringLiteral("DE_001.002.03"), QStringLiteral("GB_001.001.02"),
                                                   QStringLiteral("FP_001.001.03")};
    static inline const QString CleRegistre = QStringLiteral("Software\\Telmaro\\SEPA");
    static inline const QString SectionRegistre = QStringLiteral("Virement Sepa");
    static inline const QString NomFichier = QStringLiteral("Sepa.qel");
    static constexpr qint64 TailleMaxFichier = 1024 * 1024;
    static inline const QString SeparateurReference = QStringLiteral("-DFT-SCT-");

    // The registry's values and their defaults.
    static inline const QString ValIbanTG = QStringLiteral("IBAN TG/RF");
    static inline const QString ValBicTG = QStringLiteral("BIC TG/RF");
    static inline const QString ValLibBanque = QStringLiteral("Libellé Banque");
    static inline const QString ValCodique = QStringLiteral("Codique");
    static inline const QString ValModeCompta = QStringLiteral("Mode de comptabilisation");
    static inline const QString ValSiret = QStringLiteral("Siret");
    static inline const QString ValIdentifiant = QStringLiteral("Identifiant Message");
    static inline const QString DefautIbanTG = QStringLiteral("FRXX99999XXXXXXXXX0000000XX");
    static inline const QString DefautCodique = QStringLiteral("1D0000000");

    // Set by the caller before the dialog.
    QString FIbanSwift;       // IBAN + " - " + BIC: the account, and the key of its variant
    QString FSiretDossier;    // proposed as the client reference of variant GB
    QString FCheminFicBanque; // the folder of "Sepa.qel"; empty: none
    // Chosen in the dialog.
    QString FFormatSepa;
    int FModeDareze = 0; // 0 none, 1 global, 2 per transaction
    QString FRefClient;  // GB: the client reference; FP: the technical reference
    QString FIbanTG_RF;
    QString FBicTG_RF;
    QString FLibBqe;
    QString FCodique;
    bool FResultTraitement = false;
    // "account=variant" lines of "Sepa.qel".
    QStringList ListeBqeSEPA;

    // What the registry holds (its defaults when absent).
    struct TRegistreSEPA
    {
        QString IbanTG = DefautIbanTG;
        QString BicTG;
        QString LibBanque;
        QString Codique = DefautCodique;
        int ModeCompta = 0;
        QString Siret;
        QString Identifiant;
    };
    static TRegistreSEPA LireRegistre();
    // Writes the values of that variant's section: batch booking for FR and
    // DE, the client reference for GB, the treasury data for FP.
    static void EcrireRegistre(TVariante Variante, const TRegistreSEPA& Valeurs);

    // "Sepa.qel" of the bank folder; empty without one.
    QString FichierSepa() const;
    // Loads the per-account list (emptied first); false, logged, when the
    // file is missing or cannot be read.
    bool ChargerListe();
    // Writes it under a temporary name, then renames it; false, logged, when
    // it cannot be written.
    bool SauverListe() const;
    // The variant remembered for the account, FR_001.001.02 when none or unknown.
    TVariante VarianteCompte(const QString& Compte) const;
    void SetVarianteCompte(const QString& Compte, const QString& Code);

    // "XXXXXXXX-DFT-SCT-AAQQQ-XXX": year and day of the year of Jour, and
    // the transfer identifier when there is one.
    static QString ReferenceTechnique(const QDate& Jour, const QString& Identifiant);
    // The identifier of a technical reference (its part before
    // "-DFT-SCT-"); empty when it has none.
    static QString IdentifiantReference(const QString& Reference);

    // Today, unless a test says otherwise.
    std::function<QDate()> Aujourdhui = [] { return QDate::currentDate(); };
};
