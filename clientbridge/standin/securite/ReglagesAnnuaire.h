#pragma once
// The stand-in component's own settings (current user's registry key
// CleReglages): the MariaDB account it opens its directory base with, the
// key that encrypts the stored password of the system account, the key of
// launch strings decoded without one, the account a restore makes its
// temporary account with, and the PBKDF2 iterations given to a new password. None of them is ever traced.

#include <QString>
#include <QStringList>

class ReglagesAnnuaire
{
public:
    ReglagesAnnuaire() = delete;

    static inline const QString CleReglages = QStringLiteral("Software\\Telmaro\\OrsaClientStandin");
    static inline const QString ValeurUtilisateur = QStringLiteral("Utilisateur");
    static inline const QString ValeurMotDePasse = QStringLiteral("MotDePasse");
    static inline const QString ValeurCleCompteSysteme = QStringLiteral("CleCompteSysteme");
    static inline const QString ValeurIterations = QStringLiteral("IterationsMotDePasse");
    static inline const QString ValeurCleChaineConnexion = QStringLiteral("CleChaineConnexion");
    static inline const QString ValeurUrlFormulaire = QStringLiteral("UrlFormulaireAssistance");
    static inline const QString ValeurUrlSuiteWeb = QStringLiteral("UrlSuiteWeb");
    static inline const QString ValeurTokensQuenby = QStringLiteral("TokensQuenby");
    static inline const QString ValeurBaseSuperviseur = QStringLiteral("BaseSuperviseur");
    static inline const QString ValeurDossierGed = QStringLiteral("DossierGed");
    static inline const QString ValeurFichierStructurePaie = QStringLiteral("FichierStructurePaie");
    static inline const QString ValeurCleGed = QStringLiteral("CleGed");
    static inline const QString ValeurDossierQuenby = QStringLiteral("DossierQuenby");
    static inline const QString ValeurPrefixeBases = QStringLiteral("PrefixeBases");

    static inline const QString CleCompteSystemeParDefaut = QStringLiteral("OrsaClient-CompteSysteme-2026");
    static constexpr int IterationsParDefaut = 100000;
    static inline const QString CleChaineConnexionParDefaut = QStringLiteral("OrsaClient-ChaineConnexion-2026");
    static inline const QString UrlFormulaireParDefaut = QStringLiteral("https://assistance.telmaro.example/demande");
    // Where the calculation service's stand-in (standins/calcservice) listens
    // by default: the console's watchdog asks it for the state.
    static inline const QString UrlSuiteWebParDefaut = QStringLiteral("http://127.0.0.1:8089/");
    static inline const QString BaseSuperviseurParDefaut = QStringLiteral("c_zovivivazud_paie");

    static QString Utilisateur();
    static QString MotDePasse();
    // The key of the system account's stored password.
    static QString CleCompteSysteme();
    // At least 10,000.
    static int Iterations();
    // The component's own key of launch strings.
    static QString CleChaineConnexion();
    // The support request form's address, without query.
    static QString UrlFormulaire();
    // The web suite's page address, without query.
    static QString UrlSuiteWeb();
    // The tokens the outside document service accepts (the setting, one
    // list separated by ";"); none by default.
    static QStringList TokensQuenby();
    // The console's supervisor base, where a validated token is recorded.
    static QString BaseSuperviseur();
    // The folder of the document store's files; by default "ged" in the
    // private temporary folder.
    static QString DossierGed();
    // The pass phrase of the documents stored encrypted; none by default,
    // and then nothing is filed encrypted.
    static QString CleGed();
    // The program's structure file of the client files' payroll bases; by
    // default "DB_PAIE.STRUCT" beside the program.
    static QString FichierStructurePaie();
    // Where the outside document service's documents wait, one folder per
    // establishment id; by default "quenby" in the private temporary folder.
    static QString DossierQuenby();
    // What the names of the client files' bases begin with before "paie_"
    // or "dsn_" (tests put several sets of bases on one server); none by
    // default, as in the program. Letters, digits and "_" only, else none.
    static QString PrefixeBases();
};
