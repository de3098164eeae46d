// The web-service engine's posts: one routine for every action that may meet
// a failing server, the connection request and the reconnection after the
// server's cache error.
#include "data/engines/web/QELMoteurWebService.h"

#include "data/journal/QELDALJournal.h"
#include "data/engines/web/WebPostService.h"
#include "foundation/log/QELFinApplication.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelAttente.h"
#include "foundation/log/QelMessageDlg.h"

#include <QJsonDocument>

namespace {

// The text is looked for anywhere in the answer and in any letter case, while the TLS test below
// wants its words at the very start.
bool EstErreurCache(const QString& Reponse)
{
    return Reponse.toUpper().contains(QLatin1String("ERREUR CACHE"));
}

// A certificate the client refuses will not be accepted by trying again.
bool EstErreurTLS(const QString& Reponse)
{
    return Reponse.startsWith(QLatin1String("Erreur TLS"));
}

} // namespace

// Gives the time-out for the next try from that of the try that just failed and the number of
// failures so far. Starting at Normal, with a maximum above 4, failure 1 gives Relance, failure 2
// keeps it, failure 3 gives Troisieme, and the failure that reaches the maximum gives Long. The
// test on Normal comes first, so it wins whatever the count.
int TQELMoteurWebService::DelaiApresEchec(int DelaiActuel, int Essai) const
{
    const TDelaisWebService& d = Delais();
    if (DelaiActuel == d.Normal)
        return d.Relance;
    if (Essai == TFormErreurServeur::MaxEssaisParDefaut)
        return d.Long;
    if (Essai == 3)
        return DelaiActuel == d.Relance ? d.Troisieme : d.Long;
    return DelaiActuel;
}

// Sends one action and reports the outcome in TRetourPost rather than by exception when the server
// answers with an error. It throws for a held asynchronous error, a failed reconnection or a
// failure raised by GererErreurConnexion. Callers tell a refusal from silence by SansReponse:
// EssayerTete drops a refused write from the queue but keeps an unanswered one at its head.
TQELMoteurWebService::TRetourPost TQELMoteurWebService::Poster(const QString& Action, const QString& Corps,
                                                               bool Synchrone, bool ParProprietaire, int Delai)
{
    // The mutex has to be recursive: on a cache error this routine calls ReinitialiserConnexion,
    // and OuvrirConnexion locks SCPoster again on the same thread.
    std::lock_guard g(SCPoster);
    // A failure of a write nobody waited for goes to the owner, once.
    if (ParProprietaire)
        LeverErreurAsynchrone();
    // A SELECT whose body equals that of the last post is answered from DernierResultat without a
    // request. Any other post in between replaces DernierMessage, so a read that follows a write
    // goes to the server again.
    if (Synchrone && Action.toUpper() == u"SELECT" && !DernierMessage.isEmpty() && Corps == DernierMessage)
        return {DernierResultat, false, false};
    DernierMessage = Corps;
    TWebPostService& w = Synchrone ? *WebPostSynchrone : *WebPostAsynchrone;
    Tracer(QStringLiteral("Poster"), QStringLiteral("Serveur: ") + w.Server());
    w.SetAction(ActionWebPost + Action);
    w.SetMethode(TMethode::POST);
    // Kept so that the time-outs set below last for this post only; it is put back both on the
    // normal way out and when an exception passes through.
    const int delaiInitial = w.TimeOut();
    if (QELLog::EstActive() && !w.UrlParams().toUpper().contains(QLatin1String("LOG=")))
        w.SetUrlParams(w.UrlParams().isEmpty() ? QStringLiteral("?LOG=1") : w.UrlParams() + QStringLiteral("&LOG=1"));
    if (Delai > 0)
        w.SetTimeOut(Delai);
    // Set after Delai on purpose: under a large volume or inside a block, Long replaces the
    // time-out the caller asked for.
    if (VolumeImportantActif || BlocTransactionnelActif())
        w.SetTimeOut(Delais().Long);

    // Allows one reconnection per post. A second cache error ends the program on the main thread;
    // on another thread the loop stops and the failure is returned.
    bool erreurCacheVue = false;
    try {
        for (int passage = 0;; ++passage) {
            w.SetBody(Corps);
            try {
                // A synchronous post tried again shows the wait window.
                if (passage > 0 && Synchrone)
                    ExecuterAvecAttente(w);
                else
                    w.Execute();
                break;
            } catch (const std::exception& e) {
                // Forgets the body at the first failure, so an identical SELECT cannot be served
                // an older result. It stays forgotten even if a later pass succeeds, and the next
                // identical read is sent.
                DernierMessage.clear();
                const QString reponse = w.PostResult();
                if (EstErreurCache(reponse)) {
                    if (erreurCacheVue) {
                        if (EstThreadPrincipal())
                            AfficherErreurFatale(reponse);
                        break;
                    }
                    erreurCacheVue = true;
                    ReinitialiserConnexion();
                    continue;
                }
                // An answer of the server is final: the caller reads it.
                if (w.StatusCode() != u"-1" || EstErreurTLS(reponse))
                    break;
                // The first post after an opening gets one more try at once, before any error
                // handling, and this holds for reads and for the transaction thread too.
                if (PremiereConnexion) {
                    PremiereConnexion = false;
                    continue;
                }
                // Reads raise at once; the transaction thread retries itself.
                if (!Synchrone || Action.toUpper() == u"SELECT" || !EstThreadPrincipal())
                    break;
                // Returning from this call means another try; giving up comes out of it as an
                // exception. The refused-connection text matters because it lifts the limit on the
                // number of tries.
                GererErreurConnexion(MessageDe(e),
                                     reponse.contains(QLatin1String("Erreur de socket n° 10061"), Qt::CaseInsensitive));
            }
        }
    } catch (...) {
        w.SetTimeOut(delaiInitial);
        throw;
    }
    w.SetTimeOut(delaiInitial);
    if (EstThreadPrincipal() && FFormErreurServeur)
        FFormErreurServeur->Reinitialiser();
    PremiereConnexion = false;
    TRetourPost r;
    r.Reponse = w.PostResult();
    r.Echec = w.PostErreur();
    // Status -1 alone is not enough: the post must also have failed. A failure with any other
    // status is an answer from the server.
    r.SansReponse = r.Echec && w.StatusCode() == u"-1";
    if (r.Echec)
        DernierMessage.clear();
    else
        DernierResultat = r.Reponse;
    return r;
}

// Runs the post behind the wait window and turns a failure back into an exception, so Poster's
// catch handles a repeated post just as it does a first one.
void TQELMoteurWebService::ExecuterAvecAttente(TWebPostService& WebPost)
{
    TOptionsAttente options;
    options.Titre = QStringLiteral("Envoi au serveur");
    options.Texte = QStringLiteral("Veuillez patienter...");
    // The outcome is read from the connection, whatever the window did.
    QelAttente::Executer(options, [&WebPost](IProgressionAttente&) {
        try {
            WebPost.Execute();
        } catch (const std::exception&) { }
    });
    if (WebPost.PostErreur())
        throw TQELDALException(WebPost.PostResult());
}

// Decides what follows an unanswered synchronous post: throw, end the program, or return so that
// the caller tries again, possibly with a longer time-out. The block test stands before the fatal
// one, so a failure inside a block reaches the caller instead of closing the program.
void TQELMoteurWebService::GererErreurConnexion(const QString& Message, bool ConnexionRefusee)
{
    if (!EstThreadPrincipal() || !FFormErreurServeur)
        throw TQELDALException(Message);
    IFormErreurServeur& form = *FFormErreurServeur;
    // Inside a block the caller gets the failure and the block is undone;
    // the program goes on.
    if (BlocTransactionnelActif())
        throw TQELDALException(Message);
    // A refused connection is exempt from the limit, so the user may go on trying until they
    // choose to close the application.
    if (!ConnexionRefusee && form.NbEssai() > form.MaxEssais())
        AfficherErreurFatale(Message);
    const TDelaisWebService& d = Delais();
    const int delai = TimeOutSynchrone();
    // The first failure at the Normal time-out only lengthens it to Relance and tries again
    // without showing the form.
    if (delai == d.Normal) {
        SetTimeOutMs(d.Relance);
        return;
    }
    if (form.NbEssai() == form.MaxEssais())
        SetTimeOutMs(d.Long);
    else if (form.NbEssai() == 3)
        SetTimeOutMs(delai == d.Relance ? d.Troisieme : d.Long);
    if (form.ShowModal(Message) == TFormErreurServeur::ResultatFermerApplication)
        QELFinApplication::Terminer(1, Message);
}

void TQELMoteurWebService::AfficherErreurFatale(const QString& Message)
{
    if (EstThreadPrincipal())
        QelMessageDlg::AfficherBoutonPersonnalise(Message, mtError, BoutonErreurFatale());
    QELFinApplication::Terminer(1, Message);
}

TBoutonPersonnalise TQELMoteurWebService::BoutonErreurFatale()
{
    return {mbOK, QStringLiteral("Fermer l'application"), 120};
}

// Reopens the session in the middle of a post. The flag makes FermerConnexion do no more than
// clear FConnecte, and makes OuvrirConnexion skip the settings checks, the creation of the
// connections and the thread start. A full close would wait for the queue to empty, while the post
// under way may be the head of that queue.
void TQELMoteurWebService::ReinitialiserConnexion()
{
    // A held failure of a queued write stays for the owner.
    // What the post under way had set on both connections.
    struct TEtat
    {
        QString Action, Corps;
        int Delai;
    };
    // OuvrirConnexion writes its own action, body and time-out on the synchronous connection;
    // without this copy Poster's next pass would send the wrong action.
    const TEtat sync{WebPostSynchrone->Action(), WebPostSynchrone->Body(), WebPostSynchrone->TimeOut()};
    const TEtat async{WebPostAsynchrone->Action(), WebPostAsynchrone->Body(), WebPostAsynchrone->TimeOut()};
    // Whatever happens, both connections get back what the post had set.
    const auto restaurer = [this, &sync, &async] {
        ReinitialisationConnexion = false;
        for (auto [W, E] : {std::pair{WebPostSynchrone.get(), &sync}, std::pair{WebPostAsynchrone.get(), &async}}) {
            W->SetAction(E->Action);
            W->SetBody(E->Corps);
            W->SetTimeOut(E->Delai);
        }
    };
    ReinitialisationConnexion = true;
    try {
        // The close must come first, because OuvrirConnexion returns at once while Connecte() is
        // true.
        FermerConnexion();
        OuvrirConnexion();
    } catch (...) {
        restaurer();
        throw;
    }
    restaurer();
}

// Opens the session, then starts the transaction thread if none is running. It can return without
// an exception and without being connected, when FAffichageErreurConnexion is false and the server
// gives no answer, so a caller that depends on the connection has to test Connecte().
void TQELMoteurWebService::OuvrirConnexion()
{
    if (Connecte())
        return;
    std::lock_guard g(SCPoster);
    // The transaction thread may have reconnected meanwhile.
    if (Connecte())
        return;
    PremiereConnexion = true;
    if (!ReinitialisationConnexion) {
        if (Trim(FNomBaseDeDonnees).isEmpty())
            throw TQELDALException(
                QStringLiteral("Nom de la base de données n'a pas été indiqué pour l'QELMoteurWebService !"));
        if (Trim(FService).isEmpty())
            throw TQELDALException(QStringLiteral("Le service du WebServie n'a pas été renseigné !"));
        if (Trim(FUrl).isEmpty() || Trim(FUrl) == u"/")
            throw TQELDALException(QStringLiteral("L'url du service n'a pas été renseigné !"));
        // Without the second key no request could be read by the server.
        if (CleCryptageAESUuid == 0)
            ChargerCleSecondaire();
        NomBaseDeDonneesEncrypte = Encrypter(FNomBaseDeDonnees);
        // Connections left by an earlier opening are used again, with their configuration.
        if (!WebPostSynchrone) {
            WebPostSynchrone = std::make_unique<TWebPostService>(nullptr, true);
            ConfigurerWebPost(*WebPostSynchrone);
            WebPostSynchrone->SetWaitResponse(true);
        }
        if (!WebPostAsynchrone) {
            WebPostAsynchrone = std::make_unique<TWebPostService>(nullptr, true);
            ConfigurerWebPost(*WebPostAsynchrone);
            WebPostAsynchrone->SetWaitResponse(false);
        }
    }
    TWebPostService& w = *WebPostSynchrone;
    const TDelaisWebService& d = Delais();
    try {
        w.SetAction(ActionWebPost + QStringLiteral("OuvrirConnexion"));
        w.SetMethode(TMethode::POST);
        w.SetBody(CorpsOuverture());
        SetTimeOutMs(d.Connexion);
        bool premier = true;
        for (;;) {
            try {
                w.Execute();
                break;
            } catch (const std::exception& e) {
                // An answer of the server (a refused key...) is not retried.
                if (w.StatusCode() != u"-1" || EstErreurTLS(w.PostResult()))
                    throw;
                // One unanswered try is repeated silently; only the next one reaches the error
                // form or the quiet return.
                if (premier) {
                    premier = false;
                    continue;
                }
                if (!FAffichageErreurConnexion) {
                    SetTimeOutMs(d.Normal);
                    return;
                }
                // Passing true exempts the opening from the limit on tries.
                GererErreurConnexion(MessageDe(e), true);
            }
        }
        if (Trim(w.PostResult()).isEmpty())
            throw TQELDALException(QStringLiteral("Impossible d'effectuer la connexion au serveur !"));
        // The Connexion time-out serves the opening only, so each way out of this block goes back
        // to Normal.
        SetTimeOutMs(d.Normal);
    } catch (const EFinApplication&) {
        SetTimeOutMs(d.Normal);
        throw;
    } catch (const std::exception& e) {
        SetTimeOutMs(d.Normal);
        const QString message = QStringLiteral("Impossible d'effectuer la connexion au serveur !\r\n") + w.PostResult()
            + QStringLiteral("\r\n\r\nL'application va se fermer !");
        // Off the main thread (a reconnection of the transaction thread) the
        // post under way fails and is tried again later.
        if (!EstThreadPrincipal())
            throw TQELDALException(message);
        QelMessageDlg::Afficher(message, mtError, TMsgDlgButtons(mbOK));
        QELFinApplication::Terminer(1, message);
    }
    // An answer that is not a JSON object yields an empty one: FBaseMySQL becomes false, the
    // session text is empty and no message is shown.
    const QJsonObject reponse = QJsonDocument::fromJson(w.PostResult().toUtf8()).object();
    FBaseMySQL = reponse.value(QStringLiteral("typeMoteurStr")).toString().toUpper() == u"MYSQL";
    RetenirSessionService(reponse.value(QStringLiteral("Ss")).toString());
    const QString msg = reponse.value(QStringLiteral("Msg")).toString();
    if (!ReinitialisationConnexion && msg.contains(QStringLiteral("mise à jour"), Qt::CaseInsensitive))
        QelMessageDlg::Afficher(msg, mtWarning, TMsgDlgButtons(mbOK));
    {
        std::lock_guard l(SCConnecte);
        FConnecte = true;
    }
    // Assigning to a std::thread that is still joinable would terminate the program, hence the
    // test.
    if (!ReinitialisationConnexion && !ThreadTransaction.joinable()) {
        {
            std::lock_guard l(FSCTransaction);
            // ArreterThread leaves FTerminer true; unless it is cleared before the start, the new
            // thread would return as soon as it found the queue empty.
            FTerminer = false;
            FAbandon = false;
            FThreadSuspendu = true;
        }
        ThreadTransaction = std::thread([this] { ExecuterThread(); });
    }
}

// Tells the server that the session ends. FConnecte and the transaction thread are left as they
// are; FermerConnexion deals with those.
void TQELMoteurWebService::FermerConnexionService()
{
    if (!Connecte())
        return;
    // Must come before SCPoster is taken: the transaction thread needs that mutex to post, so
    // waiting for it with the mutex held could block both threads.
    AttendreFileVide();
    std::lock_guard g(SCPoster);
    DernierMessage.clear();
    WebPostSynchrone->SetAction(ActionWebPost + QStringLiteral("FermerConnexion"));
    WebPostSynchrone->SetBody(QString());
    try {
        WebPostSynchrone->Execute();
    } catch (const std::exception&) {
        const QString message = QStringLiteral("Impossible d'effectuer la connexion au serveur !");
        if (EstThreadPrincipal())
            QelMessageDlg::Afficher(message, mtError, TMsgDlgButtons(mbOK));
        QELFinApplication::Terminer(1, message);
    }
}
