/*
 * Keeps the program's PDF settings in one static record and builds from it the options of a new
 * file. Initialiser fills the record from the command line and the registry, the getters call it
 * themselves when it has not run, and Finaliser puts the defaults back.
 */
#include "reports/pdf/QELPDF.h"

#include "foundation/platform/QELRegistre.h"
#include "foundation/process/QELParametre.h"
#include "foundation/runtime/SysUtils.h"

namespace {

struct TReglages
{
    bool Initialises = false;
    bool Crypter = true;
    bool Compresser = true;
    QString MotDePasseProprietaire;
};

TReglages& Reglages()
{
    static TReglages reglages;
    return reglages;
}

// The settings as they stand: read at start-up, else (tools and tests that
// skip it) from the command line and the registry as they are now.
const TReglages& ReglagesCourants()
{
    if (!Reglages().Initialises)
        QELPDF::Initialiser();
    return Reglages();
}

} // namespace

void QELPDF::Initialiser()
{
    TReglages& r = Reglages();
    r.Crypter = !QELParametre::Existe(SansCryptage);
    r.Compresser = !QELParametre::Existe(SansCompression);
    QString mdp;
    try {
        mdp = QELRegistre::Lire(HKEY_CURRENT_USER, CleReglages, ValeurMotDePasseProprietaire);
    } catch (const std::exception&) {
        // A value of another type: the default.
    }
    r.MotDePasseProprietaire = mdp.isEmpty() ? MotDePasseProprietaireParDefaut : mdp;
    // Set even when the registry could not be read, so the getters do not try again at each call.
    r.Initialises = true;
}

void QELPDF::Finaliser()
{
    TReglages& r = Reglages();
    r.MotDePasseProprietaire.fill(QChar(u'\0'));
    // Initialises goes back to false here, so a getter called later would read the settings again.
    r = TReglages();
}

bool QELPDF::Crypter()
{
    return ReglagesCourants().Crypter;
}

bool QELPDF::Compresser()
{
    return ReglagesCourants().Compresser;
}

TPermissionsPDF QELPDF::Permissions()
{
    return TPermissionsPDF();
}

QString QELPDF::MotDePasseProprietaire()
{
    return ReglagesCourants().MotDePasseProprietaire;
}

TOptionsPDF QELPDF::Options(const QString& MotDePasseUtilisateur)
{
    TOptionsPDF options;
    options.MotDePasseUtilisateur = Trim(MotDePasseUtilisateur);
    // Tested after trimming: a password of two blanks becomes empty and leaves the choice to the
    // switch.
    options.Crypter = !options.MotDePasseUtilisateur.isEmpty() || Crypter();
    options.MotDePasseProprietaire = MotDePasseProprietaire();
    options.Permissions = Permissions();
    options.Compresser = Compresser();
    return options;
}

QString QELPDF::Producteur()
{
    return QStringLiteral("Console de supervision de la paie " QEL_VERSION);
}
