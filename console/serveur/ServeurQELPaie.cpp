/*
 * Holds the process-wide server object and the bases opened through it. SetDllOrsa must come
 * first, since login, addresses and the system account are all asked of the facade. After login,
 * ControlerBaseApresConnexion compares structure versions, opens the two shared bases and notes
 * the structure file that GetDossier and GetDossierDsn need to open client bases on demand. Those
 * two share one lock with OublierDossier, which drops a client's entries.
 */
#include "console/serveur/ServeurQELPaie.h"

#include "console/base/InstallationBases.h"
#include "console/lancement/ConfigZovivivazud.h"
#include "data/database/QELFichierStructure.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::unique_ptr<TServeurQELPaie> Instance;

} // namespace

// The listed base of the file, else a new one listed once it is open on
// its structure file.
template <class T>
T* TServeurQELPaie::OuvrirListe(std::map<QString, std::unique_ptr<T>>& Liste, const QString& CodeDossier,
                                const QString& FichierStruct)
{
    // Only the key is lowered; the base name keeps the spelling of the request that opened it.
    // After "AB1", a request for "ab1" gets the base opened as "paie_AB1". The caller must hold
    // FVerrouDossiers.
    const QString cle = CodeDossier.toLower();
    const auto trouve = Liste.find(cle);
    if (trouve != Liste.end())
        return trouve->second.get();
    // The constructor connects, still under the caller's lock, so other threads asking for a
    // client base wait until it is done.
    auto base = std::make_unique<T>(CodeDossier, ConnexionServeur(FDLLOrsa->AdresseServeurDossiers()), FichierStruct,
                                    FPrefixeBases);
    // The map owns the object through a pointer, so the address handed out stays the same when
    // further files are added.
    return Liste.emplace(cle, std::move(base)).first->second.get();
}

TServeurQELPaie::TServeurQELPaie() = default;

// The order in which the bases go: supervisor base, facade, common base,
// then every client file's bases.
TServeurQELPaie::~TServeurQELPaie()
{
    // Spelled out because members left to themselves would go in reverse order of declaration, the
    // client bases first.
    FBaseCZovivivazud.reset();
    FDLLOrsa.reset();
    FBaseCPaieQEL.reset();
    FListeDossier.clear();
    FListeDossierDSN.clear();
}

TServeurQELPaie& TServeurQELPaie::GetInstance()
{
    if (!Instance)
        Instance = std::make_unique<TServeurQELPaie>();
    return *Instance;
}

void TServeurQELPaie::Liberer()
{
    // A later GetInstance makes a new object without facade, prefix or open bases, so the start-up
    // calls have to be made again.
    Instance.reset();
}

void TServeurQELPaie::SetDllOrsa(std::unique_ptr<IOrsaClientServeur> DllOrsa)
{
    FDLLOrsa = std::move(DllOrsa);
}

TServeurQELPaie::TEtatConnexion TServeurQELPaie::Connecter(const QString& UserName, const QString& Password,
                                                           const QString& Adresse, const QString& NomBaseOrsa)
{
    // An open session wins: the arguments are then ignored, even if they name another user or
    // server.
    if (FDLLOrsa->EstConnecte())
        return ecSucces;
    const TQELBddConnexion cnx = TQELBddConnexion::CreateDepuisAdresse(Adresse, UserName, Password, PortParDefaut);
    if (FDLLOrsa->Connecter(UserName, Password, cnx.GetAdresse(), NomBaseOrsa))
        return ecSucces;
    QelMessageDlg::Afficher(QStringLiteral("Connexion impossible avec les identifiants renseignés."), mtWarning, mbOK);
    return ecEchec;
}

TServeurQELPaie::TEtatConnexion TServeurQELPaie::ConnecterAvecIHM(const QString& UserName, const QString& Adresse,
                                                                  const QString& NomBaseOrsa)
{
    // The login dialog appears only if no session is open. A failure gets no further message here,
    // unlike in Connecter.
    if (FDLLOrsa->EstConnecte() || FDLLOrsa->ConnecterAvecIHM(UserName, Adresse, NomBaseOrsa))
        return ecSucces;
    return ecEchec;
}

TServeurQELPaie::TEtatConnexion TServeurQELPaie::ControlerBaseApresConnexion()
{
    QString nomBase;
    // Only a version mismatch returns false and leads to the warning. A failed connection raises
    // instead and passes through to the caller, who also has to act on ecErrVerBase, as nothing
    // here closes the application.
    if (ConnecterBasesCommunes(nomBase))
        return ecSucces;
    QelMessageDlg::Afficher(QStringLiteral("Une mise à jour de l'application est nécessaire.\n"
                                           "(Non concordance des versions de la base ")
                                + nomBase + QStringLiteral(")\nL'application ne peut pas continuer et va se fermer."),
                            mtWarning, mbOK);
    return ecErrVerBase;
}

TQELBddConnexion TServeurQELPaie::ConnexionServeur(const QString& Adresse) const
{
    return TQELBddConnexion::CreateDepuisAdresse(Adresse, FDLLOrsa->LoginQelSys(), FDLLOrsa->PasswordQelSys(),
                                                 PortParDefaut);
}

bool TServeurQELPaie::ControlerVersionStruct(TQelTableVersionBase& Versions, const QString& Fichier, TypeBdd Type) const
{
    const QStringList lignes = QELFichierStructure::ChargerFichier(Fichier);
    // The version stands in the file's first line; value(0) yields an empty text for a file
    // without lines instead of reading out of range. The versions must be equal, so a base newer
    // than the file is refused too.
    return TInstallationBases::ExtraireVersionStruct(lignes.value(0)) == Versions.GetVersionBase(Type);
}

bool TServeurQELPaie::ConnecterBasesCommunes(QString& NomBaseEnEchec)
{
    try {
        const TConfigZovivivazud& config = ObtenirConfigZovivivazud();
        const TQELBddConnexion cnx = ConnexionServeur(FDLLOrsa->AdresseServeurCommuns());
        // All three expected versions are read through this one object, set on the common payroll
        // base, so that base is needed even for the supervisor base's check.
        TQelTableVersionBase versions(cnx.GetAdresse(), FPrefixeBases + TInstallationBases::NomBaseCPaieQel(),
                                      cnx.MotDePasse, cnx.Utilisateur, TConfigZovivivazud::RepertoireTempQELPaie());
        const QString repertoire = config.RepCommunBase();
        const auto fichier = [&](TypeBdd T) {
            return QDir(repertoire).filePath(TQelTableVersionBase::GetNomFichier(T, QStringLiteral(".STRUCT")));
        };

        if (!ControlerVersionStruct(versions, fichier(tbZovivivazud), tbZovivivazud)) {
            NomBaseEnEchec = TInstallationBases::NomBaseZovivivazud();
            return false;
        }
        // Opened only after its own check. It stays open if a later check fails, so a false result
        // can leave one or both shared bases connected.
        FBaseCZovivivazud = std::make_unique<TCZovivivazud>(cnx, fichier(tbZovivivazud), FPrefixeBases);

        if (!ControlerVersionStruct(versions, fichier(tbCPaieQel), tbCPaieQel)) {
            NomBaseEnEchec = TInstallationBases::NomBaseCPaieQel();
            return false;
        }
        FBaseCPaieQEL = std::make_unique<TQELPaieDatabase>(FPrefixeBases + TInstallationBases::NomBaseCPaieQel(), cnx,
                                                           fichier(tbCPaieQel));

        // No client base is opened here: one check covers them all, hence the pattern in place of
        // a name.
        if (!ControlerVersionStruct(versions, fichier(tbPaie), tbPaie)) {
            NomBaseEnEchec = QStringLiteral("paie_*");
            return false;
        }
        // Set only once all three checks have passed; until then GetDossier would have no
        // structure file to give.
        FStructDossier = fichier(tbPaie);
        return true;
    } catch (const std::exception& e) {
        // The line break, a blank, then the first error's message.
        throw Exception(QStringLiteral("Erreur lors de la connexion aux bases : \n ") + MessageDe(e));
    }
}

TQELPaieDossier* TServeurQELPaie::GetDossier(const QString& CodeDossier)
{
    const std::lock_guard verrou(FVerrouDossiers);
    return OuvrirListe(FListeDossier, CodeDossier, FStructDossier);
}

TQELPaieDossierDSN* TServeurQELPaie::GetDossierDsn(const QString& CodeDossier)
{
    const std::lock_guard verrou(FVerrouDossiers);
    // The DSN base has its own structure file, beside the payroll one.
    return OuvrirListe(FListeDossierDSN, CodeDossier,
                       QFileInfo(FStructDossier)
                           .dir()
                           .filePath(TQelTableVersionBase::GetNomFichier(tbDsn, QStringLiteral(".STRUCT"))));
}

QString TServeurQELPaie::GetSchemaDossier(const QString& CodeDossier)
{
    // Opens the payroll base if it is not listed yet, so asking for a name can connect and can
    // raise. The lock is not taken here because GetDossier takes it, and a std::mutex must not be
    // locked twice by one thread.
    return GetDossier(CodeDossier)->Schema();
}

// With prefix "t_" and schema "t_paie_0012", mid(2 + 5) leaves "0012" and the result is
// "t_dsn_0012". This opens the payroll base, not the DSN one, and follows the spelling under which
// the payroll base was opened.
QString TServeurQELPaie::GetSchemaDsn(const QString& CodeDossier)
{
    // "dsn_" and the payroll schema without its "paie_".
    return FPrefixeBases + QStringLiteral("dsn_") + GetSchemaDossier(CodeDossier).mid(FPrefixeBases.size() + 5);
}

void TServeurQELPaie::OublierDossier(const QString& CodeDossier)
{
    const std::lock_guard verrou(FVerrouDossiers);
    // Erasing destroys the object and with it the connection. A code that is not listed is simply
    // ignored, so a file with only one of its two bases open needs no special case.
    FListeDossier.erase(CodeDossier.toLower());
    FListeDossierDSN.erase(CodeDossier.toLower());
}
