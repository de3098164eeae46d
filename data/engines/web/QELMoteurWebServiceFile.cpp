// The web-service engine's write queue, its transaction thread and the
// transactional blocks.
#include "data/engines/web/QELMoteurWebService.h"

#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "data/engines/web/WebPostService.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString MessageErreurServeur = QStringLiteral("Le serveur à renvoyé une erreur: \r\n\"%s\"");

} // namespace

qint64 TQELMoteurWebService::AjouterTransaction(const QString& Ordre, const QString& Json, bool Synchrone, bool AutoInc)
{
    const QString O = Ordre.toUpper();
    if (O != u"INSERT" && O != u"UPDATE" && O != u"DELETE" && O != u"REQUETE")
        throw TQELDALException(QStringLiteral("Ordre de transaction inconnu ou non autorisé pour ce type de moteur !"));
    // Inside a block every write, synchronous or not, belongs to the block.
    if (BlocTransactionnelActif()) {
        if (FBlocAnnule)
            throw TQELDALException(MessageErreurServeur, {FErreurBloc});
        FFileBloc.append({Ordre, Json});
        if (FFileBloc.size() >= NbMaxRequetesParBloc)
            EnvoyerBloc(false);
        return 0;
    }
    if (Synchrone && !AutoInc) {
        // Everything queued before goes first; this one's failure is the
        // caller's at once.
        AttendreFileVide();
        const TRetourPost R = Poster(Ordre, Json, true);
        if (R.Echec)
            throw TQELDALException(MessageErreurServeur, {R.Reponse});
        return 0;
    }
    LeverErreurAsynchrone();
    std::lock_guard L(FSCTransaction);
    const qint64 Code = ++FDernierCode;
    FFile.push_back({Code, Ordre, Json, AutoInc});
    Tracer(QStringLiteral("AjouterTransaction - ") + QString::number(Code));
    // A new write starts a new round of tries after the thread gave up.
    FAbandon = false;
    FReveilThread.notify_all();
    return Code;
}

void TQELMoteurWebService::ExecuterThread()
{
    int Essai = 0;
    int Delai = 0;
    for (;;) {
        TTransaction T;
        {
            std::unique_lock L(FSCTransaction);
            for (;;) {
                if (!FFile.empty() && !FAbandon)
                    break;
                if (FTerminer)
                    return;
                FThreadSuspendu = FFile.empty();
                FFileChangee.notify_all();
                FReveilThread.wait(L);
            }
            FThreadSuspendu = false;
            T = FFile.front();
        }
        const int DelaiEssai = Delai > 0 ? Delai : TimeOutAsynchrone();
        QELDALJournal::Ecrire(QStringLiteral("QELMoteurWebService.ExecuterTransaction (demande - %1)").arg(T.Code),
                              QStringLiteral("%1 (délai %2 ms)").arg(T.Ordre).arg(DelaiEssai));
        TRetourPost R;
        try {
            R = Poster(T.Ordre, T.Json, false, false, Delai);
        } catch (const std::exception& E) {
            // A reconnection that failed: the server is still away.
            R.Reponse = MessageDe(E);
            R.Echec = true;
            R.SansReponse = true;
        }
        QELDALJournal::Ecrire(
            QStringLiteral("QELMoteurWebService.ExecuterTransaction (retour serveur - %1)").arg(T.Code), R.Reponse);
        if (R.SansReponse) {
            // No answer: the write stays at the head of the queue.
            ++Essai;
            QELDALJournal::Signaler(
                QStringLiteral("QELMoteurWebService : essai %1 sans réponse du serveur (délai %2 ms) : %3")
                    .arg(Essai)
                    .arg(DelaiEssai)
                    .arg(R.Reponse));
            std::unique_lock L(FSCTransaction);
            if (R.Reponse.startsWith(QLatin1String("Erreur TLS")) || Essai > TFormErreurServeur::MaxEssaisParDefaut) {
                FAbandon = true;
                FErreurAbandon = R.Reponse;
                Essai = 0;
                Delai = 0;
                FFileChangee.notify_all();
                continue;
            }
            Delai = DelaiApresEchec(DelaiEssai, Essai);
            FReveilThread.wait_for(L, std::chrono::milliseconds(Delais().PauseEntreEssais),
                                   [this] { return FTerminer && FAbandon; });
            continue;
        }
        Essai = 0;
        std::lock_guard L(FSCTransaction);
        if (!FFile.empty() && FFile.front().Code == T.Code)
            FFile.pop_front();
        if (T.AutoInc)
            FResultats[T.Code] =
                R.Echec ? TResultat{-2, R.Reponse} : TResultat{Trim(R.Reponse).toLongLong(), QString()};
        else if (R.Echec)
            FErreurAsynchrone =
                FErreurAsynchrone.isEmpty() ? R.Reponse : FErreurAsynchrone + QStringLiteral("\r\n") + R.Reponse;
        FFileChangee.notify_all();
    }
}

void TQELMoteurWebService::LeverEcrituresNonEnvoyees(std::unique_lock<std::mutex>& Verrou)
{
    const int N = static_cast<int>(FFile.size());
    const QString Cause = FErreurAbandon;
    Verrou.unlock();
    throw TQELDALException(QStringLiteral("Le serveur ne répond pas : %d écriture(s) en attente n'ont pas pu lui être "
                                          "envoyée(s). Elles restent en attente.\r\n%s"),
                           {N, Cause});
}

void TQELMoteurWebService::AttendreFileVide()
{
    {
        std::unique_lock L(FSCTransaction);
        if (!ThreadTransaction.joinable())
            return;
        // After the thread gave up, the owner's call starts another round.
        if (FAbandon && !FFile.empty()) {
            FAbandon = false;
            FReveilThread.notify_all();
        }
        FFileChangee.wait(L, [this] { return FFile.empty() || FAbandon; });
        if (!FFile.empty())
            LeverEcrituresNonEnvoyees(L);
    }
    LeverErreurAsynchrone();
}

qint64 TQELMoteurWebService::AttendreResultat(qint64 Code, QString& Message)
{
    std::unique_lock L(FSCTransaction);
    for (;;) {
        const auto It = FResultats.find(Code);
        if (It != FResultats.end()) {
            const TResultat R = It->second;
            FResultats.erase(It);
            Message = R.Message;
            return R.Valeur;
        }
        const bool EnFile =
            std::any_of(FFile.cbegin(), FFile.cend(), [Code](const TTransaction& T) { return T.Code == Code; });
        if (!EnFile)
            return -1;
        if (FAbandon)
            LeverEcrituresNonEnvoyees(L);
        FFileChangee.wait(L);
    }
}

void TQELMoteurWebService::LeverErreurAsynchrone()
{
    QString Erreur;
    {
        std::lock_guard L(FSCTransaction);
        Erreur.swap(FErreurAsynchrone);
    }
    if (!Erreur.isEmpty())
        throw TQELDALException(MessageErreurServeur, {Erreur});
}

void TQELMoteurWebService::ArreterThread()
{
    {
        std::lock_guard L(FSCTransaction);
        FTerminer = true;
        FReveilThread.notify_all();
    }
    if (ThreadTransaction.joinable())
        ThreadTransaction.join();
}

void TQELMoteurWebService::TracerNonEnvoyees()
{
    const QString Base = QELDataBaseReliee() ? QELDataBaseReliee()->DatabaseName() : FNomBaseDeDonnees;
    std::lock_guard L(FSCTransaction);
    for (const TTransaction& T : FFile)
        QELDALJournal::Signaler(QStringLiteral("%1 - Transaction non envoyée : %2 %3").arg(Base, T.Ordre, T.Json));
}

void TQELMoteurWebService::FermerConnexion()
{
    if (!Connecte())
        return;
    if (ReinitialisationConnexion) {
        std::lock_guard L(SCConnecte);
        FConnecte = false;
        return;
    }
    if (BlocTransactionnelActif())
        AnnulerBlocTransactionnel();
    // What is queued is sent first; what cannot be is reported and kept.
    {
        std::unique_lock L(FSCTransaction);
        if (FAbandon && !FFile.empty()) {
            FAbandon = false;
            FReveilThread.notify_all();
        }
        FFileChangee.wait(L, [this] { return FFile.empty() || FAbandon || !ThreadTransaction.joinable(); });
        if (!FFile.empty())
            LeverEcrituresNonEnvoyees(L);
    }
    ArreterThread();
    {
        std::lock_guard L(SCConnecte);
        FConnecte = false;
    }
    {
        std::lock_guard L(FSCTransaction);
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
    QJsonArray Ordres;
    const qsizetype N = std::min<qsizetype>(FFileBloc.size(), NbMaxRequetesParBloc);
    for (qsizetype i = 0; i < N; ++i)
        Ordres.append(
            QJsonObject{{QStringLiteral("Od"), FFileBloc.at(i).first}, {QStringLiteral("Rq"), FFileBloc.at(i).second}});
    FFileBloc.remove(0, N);
    const QString Corps = Json({{QStringLiteral("Bl"), FNumeroBloc},
                                {QStringLiteral("No"), FNbPostsBloc},
                                {QStringLiteral("Fin"), Dernier ? QStringLiteral("true") : QStringLiteral("false")},
                                {QStringLiteral("Nr"), NumeroRequete()},
                                {QStringLiteral("Db"), NomBaseDeDonneesEncrypte},
                                {QStringLiteral("Tr"), Ordres}});
    TRetourPost R;
    try {
        R = Poster(QStringLiteral("BlocTransactionnel"), Corps, true);
    } catch (const std::exception& E) {
        R.Echec = true;
        R.SansReponse = true;
        R.Reponse = MessageDe(E);
    }
    ++FNbPostsBloc;
    if (!R.Echec && Trim(R.Reponse).isEmpty())
        return;
    // The server has rolled the block back; nothing more of it is sent.
    FBlocAnnule = true;
    FErreurBloc = R.Reponse;
    FFileBloc.clear();
    if (R.SansReponse)
        try {
            Poster(QStringLiteral("AnnulerBloc"), Json({{QStringLiteral("Bl"), FNumeroBloc}}), true, false);
        } catch (const std::exception&) {
            // An idle block is rolled back by the server anyway.
        }
    throw TQELDALException(MessageErreurServeur, {R.Reponse});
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
            Poster(QStringLiteral("AnnulerBloc"), Json({{QStringLiteral("Bl"), FNumeroBloc}}), true, false);
        } catch (const std::exception&) {
            // An idle block is rolled back by the server anyway.
        }
    DesactiverBlocTransactionnel();
}
