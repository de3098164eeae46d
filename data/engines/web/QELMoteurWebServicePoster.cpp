// The web-service engine's posts: one routine for every action that may meet
// a failing server, the connection request and the reconnection after the
// server's cache error.
#include "data/engines/web/QELMoteurWebService.h"

#include "data/journal/QELDALJournal.h"
#include "data/engines/web/WebPostService.h"
#include "foundation/log/QELFinApplication.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"

#include <QJsonDocument>

namespace {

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

int TQELMoteurWebService::DelaiApresEchec(int DelaiActuel, int Essai) const
{
    const TDelaisWebService& D = Delais();
    if (DelaiActuel == D.Normal)
        return D.Relance;
    if (Essai == TFormErreurServeur::MaxEssaisParDefaut)
        return D.Long;
    if (Essai == 3)
        return DelaiActuel == D.Relance ? D.Troisieme : D.Long;
    return DelaiActuel;
}

TQELMoteurWebService::TRetourPost TQELMoteurWebService::Poster(const QString& Action, const QString& Corps,
                                                               bool Synchrone, bool ParProprietaire, int Delai)
{
    std::lock_guard G(SCPoster);
    // A failure of a write nobody waited for goes to the owner, once.
    if (ParProprietaire)
        LeverErreurAsynchrone();
    if (Synchrone && Action.toUpper() == u"SELECT" && !DernierMessage.isEmpty() && Corps == DernierMessage)
        return {DernierResultat, false, false};
    DernierMessage = Corps;
    TWebPostService& W = Synchrone ? *WebPostSynchrone : *WebPostAsynchrone;
    Tracer(QStringLiteral("Poster"), QStringLiteral("Serveur: ") + W.Server());
    W.SetAction(ActionWebPost + Action);
    W.SetMethode(TMethode::POST);
    const int DelaiInitial = W.TimeOut();
    if (QELLog::EstActive() && !W.UrlParams().toUpper().contains(QLatin1String("LOG=")))
        W.SetUrlParams(W.UrlParams().isEmpty() ? QStringLiteral("?LOG=1") : W.UrlParams() + QStringLiteral("&LOG=1"));
    if (Delai > 0)
        W.SetTimeOut(Delai);
    if (VolumeImportantActif || BlocTransactionnelActif())
        W.SetTimeOut(Delais().Long);

    bool ErreurCacheVue = false;
    try {
        for (;;) {
            W.SetBody(Corps);
            try {
                W.Execute();
                break;
            } catch (const std::exception& E) {
                DernierMessage.clear();
                const QString Reponse = W.PostResult();
                if (EstErreurCache(Reponse)) {
                    if (ErreurCacheVue) {
                        if (EstThreadPrincipal())
                            AfficherErreurFatale(Reponse);
                        break;
                    }
                    ErreurCacheVue = true;
                    ReinitialiserConnexion();
                    continue;
                }
                // An answer of the server is final: the caller reads it.
                if (W.StatusCode() != u"-1" || EstErreurTLS(Reponse))
                    break;
                if (PremiereConnexion) {
                    PremiereConnexion = false;
                    continue;
                }
                // Reads raise at once; the transaction thread retries itself.
                if (!Synchrone || Action.toUpper() == u"SELECT" || !EstThreadPrincipal())
                    break;
                GererErreurConnexion(MessageDe(E),
                                     Reponse.contains(QLatin1String("Erreur de socket n° 10061"), Qt::CaseInsensitive));
            }
        }
    } catch (...) {
        W.SetTimeOut(DelaiInitial);
        throw;
    }
    W.SetTimeOut(DelaiInitial);
    if (EstThreadPrincipal() && FFormErreurServeur)
        FFormErreurServeur->Reinitialiser();
    PremiereConnexion = false;
    TRetourPost R;
    R.Reponse = W.PostResult();
    R.Echec = W.PostErreur();
    R.SansReponse = R.Echec && W.StatusCode() == u"-1";
    if (R.Echec)
        DernierMessage.clear();
    else
        DernierResultat = R.Reponse;
    return R;
}

void TQELMoteurWebService::GererErreurConnexion(const QString& Message, bool ConnexionRefusee)
{
    if (!EstThreadPrincipal() || !FFormErreurServeur)
        throw TQELDALException(Message);
    IFormErreurServeur& Form = *FFormErreurServeur;
    // Inside a block the caller gets the failure and the block is undone;
    // the program goes on.
    if (BlocTransactionnelActif())
        throw TQELDALException(Message);
    if (!ConnexionRefusee && Form.NbEssai() > Form.MaxEssais())
        AfficherErreurFatale(Message);
    const TDelaisWebService& D = Delais();
    const int Delai = TimeOutSynchrone();
    if (Delai == D.Normal) {
        SetTimeOutMs(D.Relance);
        return;
    }
    if (Form.NbEssai() == Form.MaxEssais())
        SetTimeOutMs(D.Long);
    else if (Form.NbEssai() == 3)
        SetTimeOutMs(Delai == D.Relance ? D.Troisieme : D.Long);
    if (Form.ShowModal(Message) == TFormErreurServeur::ResultatFermerApplication)
        QELFinApplication::Terminer(1, Message);
}

void TQELMoteurWebService::AfficherErreurFatale(const QString& Message)
{
    if (EstThreadPrincipal())
        QelMessageDlg::Afficher(Message, mtError, TMsgDlgButtons(mbOK));
    QELFinApplication::Terminer(1, Message);
}

void TQELMoteurWebService::ReinitialiserConnexion()
{
    // A held failure of a queued write stays for the owner.
    // What the post under way had set on both connections.
    struct TEtat
    {
        QString Action, Corps;
        int Delai;
    };
    const TEtat Sync{WebPostSynchrone->Action(), WebPostSynchrone->Body(), WebPostSynchrone->TimeOut()};
    const TEtat Async{WebPostAsynchrone->Action(), WebPostAsynchrone->Body(), WebPostAsynchrone->TimeOut()};
    // Whatever happens, both connections get back what the post had set.
    const auto Restaurer = [this, &Sync, &Async] {
        ReinitialisationConnexion = false;
        for (auto [W, E] : {std::pair{WebPostSynchrone.get(), &Sync}, std::pair{WebPostAsynchrone.get(), &Async}}) {
            W->SetAction(E->Action);
            W->SetBody(E->Corps);
            W->SetTimeOut(E->Delai);
        }
    };
    ReinitialisationConnexion = true;
    try {
        FermerConnexion();
        OuvrirConnexion();
    } catch (...) {
        Restaurer();
        throw;
    }
    Restaurer();
}

void TQELMoteurWebService::OuvrirConnexion()
{
    if (Connecte())
        return;
    std::lock_guard G(SCPoster);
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
    TWebPostService& W = *WebPostSynchrone;
    const TDelaisWebService& D = Delais();
    try {
        W.SetAction(ActionWebPost + QStringLiteral("OuvrirConnexion"));
        W.SetMethode(TMethode::POST);
        W.SetBody(CorpsOuverture());
        SetTimeOutMs(D.Connexion);
        bool Premier = true;
        for (;;) {
            try {
                W.Execute();
                break;
            } catch (const std::exception& E) {
                // An answer of the server (a refused key...) is not retried.
                if (W.StatusCode() != u"-1" || EstErreurTLS(W.PostResult()))
                    throw;
                if (Premier) {
                    Premier = false;
                    continue;
                }
                if (!FAffichageErreurConnexion) {
                    SetTimeOutMs(D.Normal);
                    return;
                }
                GererErreurConnexion(MessageDe(E), true);
            }
        }
        if (Trim(W.PostResult()).isEmpty())
            throw TQELDALException(QStringLiteral("Impossible d'effectuer la connexion au serveur !"));
        SetTimeOutMs(D.Normal);
    } catch (const EFinApplication&) {
        SetTimeOutMs(D.Normal);
        throw;
    } catch (const std::exception& E) {
        SetTimeOutMs(D.Normal);
        const QString Message = QStringLiteral("Impossible d'effectuer la connexion au serveur !\r\n") + W.PostResult()
            + QStringLiteral("\r\n\r\nL'application va se fermer !");
        // Off the main thread (a reconnection of the transaction thread) the
        // post under way fails and is tried again later.
        if (!EstThreadPrincipal())
            throw TQELDALException(Message);
        QelMessageDlg::Afficher(Message, mtError, TMsgDlgButtons(mbOK));
        QELFinApplication::Terminer(1, Message);
    }
    const QJsonObject Reponse = QJsonDocument::fromJson(W.PostResult().toUtf8()).object();
    FBaseMySQL = Reponse.value(QStringLiteral("typeMoteurStr")).toString().toUpper() == u"MYSQL";
    const QString Msg = Reponse.value(QStringLiteral("Msg")).toString();
    if (!ReinitialisationConnexion && Msg.contains(QStringLiteral("mise à jour"), Qt::CaseInsensitive))
        QelMessageDlg::Afficher(Msg, mtWarning, TMsgDlgButtons(mbOK));
    {
        std::lock_guard L(SCConnecte);
        FConnecte = true;
    }
    if (!ReinitialisationConnexion && !ThreadTransaction.joinable()) {
        {
            std::lock_guard L(FSCTransaction);
            FTerminer = false;
            FAbandon = false;
            FThreadSuspendu = true;
        }
        ThreadTransaction = std::thread([this] { ExecuterThread(); });
    }
}

void TQELMoteurWebService::FermerConnexionService()
{
    if (!Connecte())
        return;
    AttendreFileVide();
    std::lock_guard G(SCPoster);
    DernierMessage.clear();
    WebPostSynchrone->SetAction(ActionWebPost + QStringLiteral("FermerConnexion"));
    WebPostSynchrone->SetBody(QString());
    try {
        WebPostSynchrone->Execute();
    } catch (const std::exception&) {
        const QString Message = QStringLiteral("Impossible d'effectuer la connexion au serveur !");
        if (EstThreadPrincipal())
            QelMessageDlg::Afficher(Message, mtError, TMsgDlgButtons(mbOK));
        QELFinApplication::Terminer(1, Message);
    }
}
