/*
 * Gives every wrapper a common way to bind the component's trace, report its errors and be built
 * without a failure reaching the caller. Creer runs the constructor it is handed; that constructor
 * may call LierTrace, whose exception then lands back in Creer and becomes a log entry. The trace
 * flag and the error window are shared by the whole process, so one wrapper's success or one
 * registration affects the others.
 */
#include "clientbridge/wrappers/DialogueOrsaClient.h"

#include "foundation/files/QELChemin.h"
#include "foundation/log/QELLog.h"

#include <QDir>

#include <atomic>
#include <mutex>

namespace {

// Set only once the component has accepted the file, so after a refusal the next wrapper still
// asks for a fresh one.
std::atomic<bool> TraceDemarree{false};

std::mutex VerrouFenetre;
TDialogueOrsaClient::TFenetreErreur FenetreErreur;

const QString ModeleOrsaClient =
    QStringLiteral("Configuration incorrecte : impossible de dialoguer avec OrsaClient !\r\n"
                   "Vérifiez que OrsaClient est bien à jour puis redémarrez l'application.\r\n%1");
const QString ModeleGed = QStringLiteral("Configuration incorrecte : impossible de dialoguer avec la GED !\r\n"
                                         "Vérifiez que la GED est bien à jour puis redémarrez l'application.\r\n%1");

} // namespace

void TDialogueOrsaClient::LierTrace()
{
    if (!QELLog::EstActive())
        return;
    const QString chemin = QDir(QELChemin::GetCheminTemp()).filePath(NomFichierTrace);
    if (!ActiverLog(chemin, !TraceDemarree))
        throw EQELException(NomClasse() + QStringLiteral(".Create()"), TexteEchecTrace);
    TraceDemarree = true;
}

void TDialogueOrsaClient::AfficherErreurAvance(const QString& LibErreurBase) const
{
    const QString complet = MessageErreurComplet();
    const QString court = MessageErreur();
    TFenetreErreur fenetre;
    {
        // The callback is copied under the lock and run outside it: a window that registers
        // another one, or shows a further error, would otherwise block on this non-recursive
        // mutex.
        std::lock_guard garde(VerrouFenetre);
        fenetre = FenetreErreur;
    }
    if (fenetre)
        fenetre(LibErreurBase, court, complet);
    else
        QELLog::Signaler(LibErreurBase + QStringLiteral(" : ") + (complet.trimmed().isEmpty() ? court : complet));
}

void TDialogueOrsaClient::EnregistrerFenetreErreur(TFenetreErreur Fenetre)
{
    std::lock_guard garde(VerrouFenetre);
    FenetreErreur = std::move(Fenetre);
}

void TDialogueOrsaClient::OublierTraceDemarree()
{
    TraceDemarree = false;
}

void TDialogueOrsaClient::Creer(const QString& NomClasse, bool EstOrsaClient, bool Silencieux,
                                const std::function<void()>& Construire)
{
    QELLog::Ecrire(QStringLiteral("Dialogue avec OrsaClient \"%1\"").arg(NomClasse));
    try {
        Construire();
        return;
    } catch (const std::exception& e) {
        // Exception carries its text as a QString; other standard exceptions only offer bytes,
        // decoded here with the local encoding.
        const Exception* exception = dynamic_cast<const Exception*>(&e);
        const QString message = exception ? exception->Message() : QString::fromLocal8Bit(e.what());
        if (message.contains(QStringLiteral("(sandbox)")))
            throw;
        // The cause would otherwise be lost: the caller only sees no wrapper.
        QELLog::SignalerSansEchec(QStringLiteral("Création de \"%1\" impossible : %2").arg(NomClasse, message));
    }
    // Reached only after a swallowed failure, since success returns inside the try.
    if (Silencieux)
        QELLog::SignalerSansEchec((EstOrsaClient ? ModeleOrsaClient : ModeleGed).arg(QString()));
}
