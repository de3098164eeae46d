/*
 * Takes the console from its launch parameters to the firm window and turns the outcome into an
 * exit status. Demarrer connects, silently when the parameters allow it and otherwise through a
 * window, then settles the current firm from the client file, from the firm parameter or by asking
 * the user. Both routes meet in DemarrerConsole, which checks the base versions before it makes
 * the window and enters the event loop. Exceptions raised on the way end in Executer.
 */
#include "console/demarrage/DemarrageConsole.h"

#include "console/demarrage/ArretConsole.h"
#include "console/demarrage/FormChoixCabinet.h"
#include "console/lancement/ParamLancement.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/serveur/ServeurQELPaie.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/process/QELParametre.h"
#include "foundation/runtime/QELException.h"

#include <QApplication>
#include <QWidget>

#include <mutex>

namespace {

std::mutex VerrouCreateur;
TDemarrageConsole::TCreateurFenetreCabinet CreateurFenetre;
QString MotDePasse;

TOrsaClientZovivivazud& Orsa()
{
    // A missing component becomes an exception, so callers can use the reference without a test.
    TOrsaClientZovivivazud* orsa = ObtenirOrsaClient();
    if (!orsa)
        throw EQELException(QStringLiteral("TDemarrageConsole.Executer()"),
                            QStringLiteral("Le composant de gestion des clients n'est pas disponible."));
    return *orsa;
}

} // namespace

void TDemarrageConsole::EnregistrerFenetreCabinet(TCreateurFenetreCabinet Createur)
{
    std::lock_guard garde(VerrouCreateur);
    CreateurFenetre = std::move(Createur);
}

const QString& TDemarrageConsole::MotDePasseLancement()
{
    return MotDePasse;
}

void TDemarrageConsole::Terminer()
{
    MotDePasse.fill(u'\0');
    MotDePasse.clear();
}

int TDemarrageConsole::Executer()
{
    try {
        return Demarrer();
    } catch (const std::exception& e) {
        // The program's own exceptions carry their text as a QString; the others only give bytes
        // in the local encoding.
        const Exception* exception = dynamic_cast<const Exception*>(&e);
        const QString message = exception ? exception->Message() : QString::fromLocal8Bit(e.what());
        QELLog::SignalerSansEchec(QStringLiteral("Erreur au démarrage : ") + message);
        QelMessageDlg::Afficher(message, mtError, mbOK);
        return SortieErreur;
    }
}

int TDemarrageConsole::Demarrer()
{
    TParamLancement::LireChaineCrypteeConnexion();
    TServeurQELPaie& serveur = ObtenirServeurQELPaie();
    TServeurQELPaie::TEtatConnexion etat = TServeurQELPaie::ecEchec;
    const QString collab = TParamLancement::GetCollaborateur();
    const QString motDePasse = TParamLancement::GetMotDePasse();
    const QString passCrypte = TParamLancement::GetPassCrypte();
    if (!collab.isEmpty() && (!motDePasse.isEmpty() || !passCrypte.isEmpty())) {
        // The plain password wins when both are given; the encrypted one is passed on as it
        // stands. The value is kept for MotDePasseLancement until Terminer.
        MotDePasse = !motDePasse.isEmpty() ? motDePasse : passCrypte;
        etat = serveur.Connecter(collab, MotDePasse, TParamLancement::GetAdresseServeur(),
                                 TParamLancement::GetNomBaseOrsa());
    }
    // The window opens only when the silent connection was not tried or did not succeed. Its
    // failure ends the program with status 0, not as an error.
    if (etat != TServeurQELPaie::ecSucces
        && serveur.ConnecterAvecIHM(collab, TParamLancement::GetAdresseServeur(), TParamLancement::GetNomBaseOrsa())
            == TServeurQELPaie::ecEchec)
        return 0;

    TOrsaClientZovivivazud& orsa = Orsa();
    const QString cabinet = TParamLancement::GetCabinet();
    const QString codeDossier = TParamLancement::GetCodeDossier();
    if (cabinet.isEmpty() && codeDossier.isEmpty())
        return ChoisirCabinetPuisDemarrer();
    // The client file takes precedence over the firm parameter: with both given, the latter is not
    // used, even if the file is unknown.
    if (!codeDossier.isEmpty()) {
        // The file's firm, when the directory knows the file.
        if (const std::unique_ptr<Dossier> dossier = orsa.RecupererDossierComplet(codeDossier))
            if (const std::unique_ptr<Societe> societe = dossier->societe())
                orsa.SetCodeCabinetEnCours(societe->code());
    } else {
        orsa.SetCodeCabinetEnCours(cabinet);
    }
    // A firm that is empty or not found is no error: the user is asked to choose one.
    if (!orsa.CodeCabinetEnCours().isEmpty() && orsa.VerifierPresenceCabinet(orsa.CodeCabinetEnCours()))
        return DemarrerConsole();
    return ChoisirCabinetPuisDemarrer();
}

int TDemarrageConsole::ChoisirCabinetPuisDemarrer()
{
    TFormChoixCabinet form;
    if (form.ChoisirCabinet() == TFormChoixCabinet::CabinetChoisi)
        return DemarrerConsole();
    return 0;
}

int TDemarrageConsole::DemarrerConsole()
{
    if (ObtenirServeurQELPaie().ControlerBaseApresConnexion() == TServeurQELPaie::ecErrVerBase)
        return SortieVersions;
    // A termination signal during start-up: no window any more.
    if (TArretConsole::Demande())
        return 0;
    // Copied under the lock but called outside it, so that a creator which registers another one
    // does not block on the mutex.
    TCreateurFenetreCabinet createur;
    {
        std::lock_guard garde(VerrouCreateur);
        createur = CreateurFenetre;
    }
    const std::unique_ptr<QWidget> fenetre = createur ? createur() : nullptr;
    if (!fenetre) {
        QELLog::SignalerSansEchec(QStringLiteral("Aucune fenêtre du cabinet n'est disponible."));
        return 0;
    }
    fenetre->show();
    // With this switch the window is made and shown, then destroyed on return without entering the
    // event loop.
    if (QELParametre::Existe(SwitchQuitter))
        return 0;
    return QApplication::exec();
}
