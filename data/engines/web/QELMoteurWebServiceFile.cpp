// The web-service engine's write queue, its transaction thread and the
// transactional blocks.
#include "data/engines/web/QELMoteurWebService.h"

#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "data/engines/web/ChaineJSON.h"
#include "data/engines/web/WebPostService.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString MessageErreurServeur = QStringLiteral("Le serveur à renvoyé une erreur: \r\n\"%s\"");

} // namespace

qint64 TQELMoteurWebService::AjouterTransaction(const QString& Ordre, const QString& Json, bool Synchrone, bool AutoInc)
{
    const QString o = Ordre.toUpper();
    if (o != u"INSERT" && o != u"UPDATE" && o != u"DELETE" && o != u"REQUETE")
        throw TQELDALException(QStringLiteral("Ordre de transaction inconnu ou non autorisé pour ce type de moteur !"));
    // Inside a block every write belongs to the block. One forced
    // synchronous is posted at once with the writes held before it, as a
    // post of the block's own transaction: its failure is the caller's at
    // once, and the block stays all or nothing.
    if (BlocTransactionnelActif()) {
        if (FBlocAnnule)
            throw TQELDALException(MessageErreurServeur, {FErreurBloc});
        FFileBloc.append({Ordre, Json});
        if (FFileBloc.size() >= NbMaxRequetesParBloc || (Synchrone && !AutoInc))
            EnvoyerBloc(false);
        return 0;
    }
    if (Synchrone && !AutoInc) {
        // Everything queued before goes first; this one's failure is the
        // caller's at once.
        AttendreFileVide();
        const TRetourPost r = Poster(Ordre, Json, true);
        if (r.Echec)
            throw TQELDALException(MessageErreurServeur, {r.Reponse});
        return 0;
    }
    LeverErreurAsynchrone();
    qint64 code = 0;
    {
        std::lock_guard l(FSCTransaction);
        code = ++FDernierCode;
        FFile.push_back({code, Ordre, Json, AutoInc});
        Tracer(QStringLiteral("AjouterTransaction - ") + QString::number(code));
        // A new write starts a new round of tries after the thread gave up.
        FAbandon = false;
    }
    // The caller of an auto-increment insert waits for its value at once and
    // posts it itself; the thread is woken only if that post goes unanswered.
    // Woken after the lock is let go, the thread does not wait for it.
    if (!AutoInc)
        FReveilThread.notify_all();
    return code;
}

void TQELMoteurWebService::ExecuterThread()
{
    std::unique_lock l(FSCTransaction);
    for (;;) {
        if (FPauseDue) {
            FPauseDue = false;
            FReveilThread.wait_for(l, std::chrono::milliseconds(Delais().PauseEntreEssais),
                                   [this] { return FTerminer && FAbandon; });
            continue;
        }
        if (!FFile.empty() && !FAbandon && !FEnVol) {
            FThreadSuspendu = false;
            EssayerTete(l);
            l.unlock();
            FFileChangee.notify_all();
            l.lock();
            continue;
        }
        if (FTerminer)
            return;
        FThreadSuspendu = FFile.empty();
        FFileChangee.notify_all();
        FReveilThread.wait(l);
    }
}

bool TQELMoteurWebService::TeteLibrePourProprietaire() const
{
    return !FFile.empty() && !FEnVol && !FAbandon && FEssai == 0 && !FPauseDue;
}

void TQELMoteurWebService::EssayerTete(std::unique_lock<std::mutex>& Verrou)
{
    FEnVol = true;
    const TTransaction t = FFile.front();
    // Only the one try in flight changes the round's count and time-out.
    const int essai = FEssai + 1;
    const int delai = FDelai;
    const int delaiEssai = delai > 0 ? delai : TimeOutAsynchrone();
    Verrou.unlock();
    QELDALJournal::Ecrire(QStringLiteral("QELMoteurWebService.ExecuterTransaction (demande - %1)").arg(t.Code),
                          QStringLiteral("%1 (délai %2 ms)").arg(t.Ordre).arg(delaiEssai));
    TRetourPost r;
    try {
        r = Poster(t.Ordre, t.Json, false, false, delai);
    } catch (const std::exception& e) {
        // A reconnection that failed: the server is still away.
        r.Reponse = MessageDe(e);
        r.Echec = true;
        r.SansReponse = true;
    }
    QELDALJournal::Ecrire(QStringLiteral("QELMoteurWebService.ExecuterTransaction (retour serveur - %1)").arg(t.Code),
                          r.Reponse);
    if (r.SansReponse)
        QELDALJournal::Signaler(
            QStringLiteral("QELMoteurWebService : essai %1 sans réponse du serveur (délai %2 ms) : %3")
                .arg(essai)
                .arg(delaiEssai)
                .arg(r.Reponse));
    Verrou.lock();
    FEnVol = false;
    if (r.SansReponse) {
        // No answer: the write stays at the head of the queue, and the
        // thread goes on with the round of tries.
        FEssai = essai;
        if (r.Reponse.startsWith(QLatin1String("Erreur TLS")) || FEssai > TFormErreurServeur::MaxEssaisParDefaut) {
            FAbandon = true;
            FErreurAbandon = r.Reponse;
            FEssai = 0;
            FDelai = 0;
            FFileChangee.notify_all();
            return;
        }
        FDelai = DelaiApresEchec(delaiEssai, FEssai);
        FPauseDue = true;
        FReveilThread.notify_all();
        return;
    }
    FEssai = 0;
    FDelai = 0;
    if (!FFile.empty() && FFile.front().Code == t.Code)
        FFile.pop_front();
    if (t.AutoInc)
        FResultats[t.Code] = r.Echec ? TResultat{-2, r.Reponse} : TResultat{Trim(r.Reponse).toLongLong(), QString()};
    else if (r.Echec)
        FErreurAsynchrone =
            FErreurAsynchrone.isEmpty() ? r.Reponse : FErreurAsynchrone + QStringLiteral("\r\n") + r.Reponse;
    // What the owner posted, the thread would have: it takes the rest.
    if (!FFile.empty())
        FReveilThread.notify_all();
}

void TQELMoteurWebService::LeverEcrituresNonEnvoyees(std::unique_lock<std::mutex>& Verrou)
{
    const int n = static_cast<int>(FFile.size());
    const QString cause = FErreurAbandon;
    Verrou.unlock();
    throw TQELDALException(QStringLiteral("Le serveur ne répond pas : %d écriture(s) en attente n'ont pas pu lui être "
                                          "envoyée(s). Elles restent en attente.\r\n%s"),
                           {n, cause});
}

void TQELMoteurWebService::AttendreFileVide()
{
    {
        std::unique_lock l(FSCTransaction);
        if (!ThreadTransaction.joinable())
            return;
        // After the thread gave up, the owner's call starts another round.
        if (FAbandon && !FFile.empty()) {
            FAbandon = false;
            FReveilThread.notify_all();
        }
        // Waiting anyway, the owner posts what the thread has not taken
        // yet: the same post, without the hand-offs between the threads.
        while (!FFile.empty() && !FAbandon) {
            if (TeteLibrePourProprietaire())
                EssayerTete(l);
            else
                FFileChangee.wait(l);
        }
        if (!FFile.empty())
            LeverEcrituresNonEnvoyees(l);
    }
    LeverErreurAsynchrone();
}

qint64 TQELMoteurWebService::AttendreResultat(qint64 Code, QString& Message)
{
    std::unique_lock l(FSCTransaction);
    for (;;) {
        const auto it = FResultats.find(Code);
        if (it != FResultats.end()) {
            const TResultat r = it->second;
            FResultats.erase(it);
            Message = r.Message;
            return r.Valeur;
        }
        const bool enFile =
            std::any_of(FFile.cbegin(), FFile.cend(), [Code](const TTransaction& T) { return T.Code == Code; });
        if (!enFile)
            return -1;
        if (FAbandon)
            LeverEcrituresNonEnvoyees(l);
        if (TeteLibrePourProprietaire())
            EssayerTete(l);
        else
            FFileChangee.wait(l);
    }
}

void TQELMoteurWebService::LeverErreurAsynchrone()
{
    QString erreur;
    {
        std::lock_guard l(FSCTransaction);
        erreur.swap(FErreurAsynchrone);
    }
    if (!erreur.isEmpty())
        throw TQELDALException(MessageErreurServeur, {erreur});
}

void TQELMoteurWebService::ArreterThread()
{
    {
        std::lock_guard l(FSCTransaction);
        FTerminer = true;
        FReveilThread.notify_all();
    }
    if (ThreadTransaction.joinable())
        ThreadTransaction.join();
}

void TQELMoteurWebService::TracerNonEnvoyees()
{
    const QString base = QELDataBaseReliee() ? QELDataBaseReliee()->DatabaseName() : FNomBaseDeDonnees;
    std::lock_guard l(FSCTransaction);
    for (const TTransaction& t : FFile)
        QELDALJournal::Signaler(QStringLiteral("%1 - Transaction non envoyée : %2 %3").arg(base, t.Ordre, t.Json));
}

void TQELMoteurWebService::FermerConnexion()
{
    if (!Connecte())
        return;
    if (ReinitialisationConnexion) {
        std::lock_guard l(SCConnecte);
        FConnecte = false;
        return;
    }
    if (BlocTransactionnelActif())
        AnnulerBlocTransactionnel();
    // What is queued is sent first; what cannot be is reported and kept.
    {
        std::unique_lock l(FSCTransaction);
        if (FAbandon && !FFile.empty()) {
            FAbandon = false;
            FReveilThread.notify_all();
        }
        FFileChangee.wait(l, [this] { return FFile.empty() || FAbandon || !ThreadTransaction.joinable(); });
        if (!FFile.empty())
            LeverEcrituresNonEnvoyees(l);
    }
    ArreterThread();
    {
        std::lock_guard l(SCConnecte);
        FConnecte = false;
    }
    {
        std::lock_guard l(FSCTransaction);
        FResultats.clear();
    }
    LeverErreurAsynchrone();
}

// ---- Blocks ---------------------------------------------------------------------------

void TQELMoteurWebService::DebutBlocTransactionnel()
{
    Tracer(QStringLiteral("DebutBlocTransactionnel"));
    if (Connecte())
        AttendreFileVide();
    ActiverBlocTransactionnel();
    FFileBloc.clear();
    FNbPostsBloc = 0;
    FBlocAnnule = false;
    FErreurBloc.clear();
    FNumeroBloc = NumeroRequete();
}

void TQELMoteurWebService::EnvoyerBloc(bool Dernier)
{
    Tracer(QStringLiteral("EnvoyerBloc"));
    const qsizetype n = std::min<qsizetype>(FFileBloc.size(), NbMaxRequetesParBloc);
    QString corps = Json({{QStringLiteral("Bl"), FNumeroBloc},
                          {QStringLiteral("No"), FNbPostsBloc},
                          {QStringLiteral("Fin"), Dernier ? QStringLiteral("true") : QStringLiteral("false")},
                          {QStringLiteral("Nr"), NumeroRequete()},
                          {QStringLiteral("Db"), NomBaseDeDonneesEncrypte}});
    // The writes go last, as an array of {"Od", "Rq"} objects, each written
    // straight into the body: a block's body is large, and every copy of it
    // shows. Room is made once for the writes and their escaped quotes.
    qsizetype taille = corps.size() + 8;
    for (qsizetype i = 0; i < n; ++i)
        taille += FFileBloc.at(i).first.size() + FFileBloc.at(i).second.size() * 9 / 8 + 20;
    corps.reserve(taille);
    corps.chop(1);
    corps += QLatin1StringView(",\"Tr\":[");
    for (qsizetype i = 0; i < n; ++i) {
        corps += QLatin1StringView(i == 0 ? "{\"Od\":" : ",{\"Od\":");
        QELJSON::AjouterChaine(corps, FFileBloc.at(i).first);
        corps += QLatin1StringView(",\"Rq\":");
        QELJSON::AjouterChaine(corps, FFileBloc.at(i).second);
        corps += u'}';
    }
    corps += QLatin1StringView("]}");
    FFileBloc.remove(0, n);
    TRetourPost r;
    try {
        r = Poster(QStringLiteral("BlocTransactionnel"), corps, true);
    } catch (const std::exception& e) {
        r.Echec = true;
        r.SansReponse = true;
        r.Reponse = MessageDe(e);
    }
    ++FNbPostsBloc;
    if (!r.Echec && Trim(r.Reponse).isEmpty())
        return;
    // The server has rolled the block back; nothing more of it is sent.
    FBlocAnnule = true;
    FErreurBloc = r.Reponse;
    FFileBloc.clear();
    if (r.SansReponse)
        try {
            Poster(QStringLiteral("AnnulerBloc"),
                   Json({{QStringLiteral("Bl"), FNumeroBloc}, {QStringLiteral("Db"), NomBaseDeDonneesEncrypte}}), true,
                   false);
        } catch (const std::exception&) {
            // An idle block is rolled back by the server anyway.
        }
    throw TQELDALException(MessageErreurServeur, {r.Reponse});
}

void TQELMoteurWebService::FinBlocTransactionnel()
{
    Tracer(QStringLiteral("FinBlocTransactionnel"));
    if (!BlocTransactionnelActif())
        throw TQELDALException(QStringLiteral("Bloc transactionnel n'est pas activé !"));
    try {
        if (FBlocAnnule)
            throw TQELDALException(MessageErreurServeur, {FErreurBloc});
        while (FFileBloc.size() > NbMaxRequetesParBloc)
            EnvoyerBloc(false);
        if (!FFileBloc.isEmpty() || FNbPostsBloc > 0)
            EnvoyerBloc(true);
    } catch (...) {
        FFileBloc.clear();
        DesactiverBlocTransactionnel();
        throw;
    }
    DesactiverBlocTransactionnel();
}

void TQELMoteurWebService::AnnulerBlocTransactionnel()
{
    if (!BlocTransactionnelActif())
        return;
    Tracer(QStringLiteral("AnnulerBlocTransactionnel"));
    FFileBloc.clear();
    if (FNbPostsBloc > 0 && !FBlocAnnule)
        try {
            Poster(QStringLiteral("AnnulerBloc"),
                   Json({{QStringLiteral("Bl"), FNumeroBloc}, {QStringLiteral("Db"), NomBaseDeDonneesEncrypte}}), true,
                   false);
        } catch (const std::exception&) {
            // An idle block is rolled back by the server anyway.
        }
    DesactiverBlocTransactionnel();
}
