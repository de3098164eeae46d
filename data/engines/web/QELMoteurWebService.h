#pragma once
// The engine of the data layer for bases reached through the SQL web
// service: every operation is a small JSON action posted over HTTP(S);
// statements, tables and base names travel encrypted twice (the fixed key,
// then the second key that only the client and its server share).
//
// Reads are answered at once. Writes go into a queue that a transaction
// thread posts one by one, oldest first, on the asynchronous connection;
// every write, queued or direct, reaches the server in program order, and a
// read waits until the queue is empty. A write whose post got no answer stays
// queued and is tried again with longer time-outs; after the last try the
// owner's next call reports how many writes wait. A failure the server
// answered is raised once to the owner at its next call. Writes carry a
// request number the server remembers, so a post sent again after a
// time-out never runs twice.
//
// Inside a transactional block, writes are held and posted by 300 as one
// numbered block; the server commits at the block's last post and rolls
// everything back on a failure, on AnnulerBlocTransactionnel or when the
// block is abandoned.
//
// The data layer never ends the process: where the connection cannot be
// kept, the engine shows its box, asks the application to end with code 1
// (QELFinApplication) and unwinds.

#include "data/engines/web/ArbreJSON.h"
#include "data/engines/web/CryptageAES.h"
#include "data/engines/web/FormErreurServeur.h"
#include "data/database/QELDAL.h"
#include "foundation/log/QelMessageDlg.h"

#include <QJsonArray>
#include <QJsonObject>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class TWebPostService;

// The engine's time-outs and waits in one place (milliseconds), so that
// tests can scale them down.
struct TDelaisWebService
{
    int Connexion = 30000;       // the connection request
    int Normal = 10000;          // every post once connected
    int Relance = 30000;         // after a failure at Normal
    int Troisieme = 60000;       // at the third try, from Relance
    int Long = 90000;            // the last tries, blocks, large volumes, Executer
    int PauseEntreEssais = 2000; // the transaction thread between two failed tries
    int DecompteSecondes = 30;   // the retry form's countdown
};

struct TTempsTransmission
{
    int TpsClientVersServeur = 0;
    int TpsServeurVersService = 0;
};

class TQELMoteurWebService : public TQELDAL
{
    Q_OBJECT

public:
    explicit TQELMoteurWebService(QObject* Owner = nullptr);
    ~TQELMoteurWebService() override;

    static void EnregistrerClasse();

    // Settings of the current user: the fixed pass phrase and the private
    // file (0600) holding the second one.
    static inline const QString CleReglages = QStringLiteral("Software\\VORNE-SELKA\\WebService");
    static inline const QString ValeurPhraseFixe = QStringLiteral("PhraseFixe");
    static inline const QString ValeurFichierCle = QStringLiteral("FichierCle");
    // Shared with the service; a setting replaces it.
    static inline const QString PhraseFixeParDefaut = QStringLiteral("Qel!DalWS#2016@k");
    static constexpr int NbMaxRequetesParBloc = 300;
    // The agent and headers of every post. Each post goes at once: an empty
    // "Expect:" waits for no "100 Continue", which the service does not send.
    static inline const QString AgentWebPost = QStringLiteral("QelDalWS");
    static inline const QString EntetesWebPost =
        QStringLiteral("Content-Type: application/json\r\nAccept-Encoding: gzip\r\nExpect:");

    static TDelaisWebService& Delais();

    QString ClassName() const override { return QStringLiteral("TQELMoteurWebService"); }
    TGenreMoteur Genre() const override { return gmWebService; }
    QString NomMoteur() const override { return QStringLiteral("WS"); }
    void Configurer(const TConfigurationMoteur& Configuration) override;

    // ---- Properties -------------------------------------------------------------------
    QString Service() const { return FService; }
    void SetService(const QString& Service);
    QString Url() const { return FUrl; }
    void SetUrl(const QString& Url);
    QString ParamsUrl() const { return FParamsUrl; }
    QString NomBaseDeDonnees() const { return FNomBaseDeDonnees; }
    void SetNomBaseDeDonnees(const QString& Nom) { FNomBaseDeDonnees = Nom; }
    QString BaseDeReference() const { return FBaseDeReference; }
    void SetBaseDeReference(const QString& Base) { FBaseDeReference = Base; }
    bool NomBaseRenomme() const { return FNomBaseRenomme; }
    void SetNomBaseRenomme(bool V) { FNomBaseRenomme = V; }
    bool EnregistrerRequetesEnCache() const { return FEnregistrerRequetesEnCache; }
    void SetEnregistrerRequetesEnCache(bool V) { FEnregistrerRequetesEnCache = V; }
    bool AffichageErreurConnexion() const { return FAffichageErreurConnexion; }
    void SetAffichageErreurConnexion(bool V) { FAffichageErreurConnexion = V; }
    // The second pass phrase: exactly 16 characters.
    void SetCleEncryptage(const QString& Cle);
    // Raises "La base de données n'est pas connectée !" when not connected.
    bool BaseMySQL() const;
    bool Connecte() const;
    bool TransactionsBloquees() const;
    // True drops every queued write.
    void SetTransactionsBloquees(bool V);
    QString ErreurAsynchrone() const;
    // Writes queued and not yet answered.
    int NbEcrituresEnAttente() const;
    // The time-out of the synchronous and asynchronous connections.
    int TimeOutSynchrone() const;
    int TimeOutAsynchrone() const;
    IFormErreurServeur* FormErreurServeur() const { return FFormErreurServeur.get(); }

    // ---- The contract -----------------------------------------------------------------
    void SetTimeOutMs(int Ms) override;
    int Executer(const QString& Requete) override;
    int Executer(const QString& Requete, QStringList& Liste) override;
    void AdapterRequete(QString& Requete) override;
    void RemplirDataSet(TQELDataSet* DataSet, bool CreerChamps) override;
    void AdapterCondition(QString& Requete) override;
    QString DateHeureVersSQL(int Annee, int Mois, TDateTime DateHeure, int Jour) override;
    void DebutBlocTransactionnel() override;
    void FinBlocTransactionnel() override;
    void AnnulerBlocTransactionnel() override;
    void Rafraichir() override { }
    void OuvrirConnexion() override;
    void FermerConnexion() override;
    void CreerTable(bool AjouterIndex, TQELDataSet* Source, TQELDataSet* Destination) override;
    void DetruireTable(TQELDataSet* DataSet) override;
    void OuvrirTable(TQELDataSet* DataSet) override;
    void ViderTable(const QString& NomTable) override;
    void Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs) override;
    void Modifier(TQELDataSet* DataSet, const QString& ChampsModifies, const QStringList& ChampsClePrimaireModifies,
                  const TValeursChamps& Valeurs) override;
    void Supprimer(TQELDataSet* DataSet) override;
    void EnvoyerRequete(const QString& Requete) override;
    void EnvoyerRequeteSansAdaptation(const QString& Requete);
    void EnvoyerRequeteParametree(const TQELQueryInfos& Infos) override;
    void ExecuterSQL(TQELDataSet* DataSet, const QString& Requete, TOptionsExecution Options) override;
    qint64 ExecuterSQLInsert(TQELDataSet* DataSet, const QString& Requete, bool RetournerAutoInc) override;
    TQELDataSet* ObtenirDataSetReference(TQELDataSet* DataSet, const QString& ChampsCle) override;
    bool BaseDeDonneesExiste(const QString& NomBase) override;
    void ObtenirListeTables(QStringList& Liste) override;
    void RenseignerTableDetail(TQELDataSet* DataSet, const QString& ChampsCle, const QVariantList& ValeursCle) override;
    void RecupererEnregistrements(TQELDataSet* DataSet, TQELDataSet* Reference, const QString& ChampsCle,
                                  const QStringList& ValeursCles) override;
    bool ChargerEnregistrement(TQELDataSet* DataSet, const QString& ChampsIndex, const QVariantList& Valeurs) override;
    QVariant ObtenirValeurChamp(TQELDataSet* DataSet, TQELDataSet* Reference, int NumChamp,
                                int NumChampReference) override;
    int NbEnregFindKey(TQELDataSet* DataSet) override;

    // ---- The engine's own operations ---------------------------------------------------------
    // The single button of the last-resort box, after which the application
    // ends.
    static TBoutonPersonnalise BoutonErreurFatale();
    // Tells the service the client is leaving (after the queue is sent).
    void FermerConnexionService();
    static QString RepertoireDossier(const QString& Chemin);
    TTempsTransmission RecupererTempsTransmission(const QString& Requete);
    // ---- Files of a client folder, kept in step with the server's copy ----
    // At opening: HashFichiers and TaillesFichiers hold "path=value" lines
    // of the client's files, Extensions the kinds kept in step (".rtf").
    // Returns the names to fetch (RecevoirFichier), each followed by ';';
    // NonTrouves gets the listed files the server lacks, likewise.
    QString ObtenirFichiersModifies(const QString& Dossier, const QStringList& HashFichiers,
                                    const QStringList& TaillesFichiers, const QStringList& Extensions,
                                    QString& NonTrouves);
    // A file's text from the server; empty, after a warning, on failure.
    QString RecevoirFichier(const QString& Fichier);
    // At closing: deletes the ';'-separated files of the folder on the
    // server, then writes the named file (none when NomFichier is empty).
    void EnvoyerFichiers(const QString& Dossier, const QString& FichiersASupprimer, const QString& NomFichier,
                         const QString& ContenuFichier);
    // The text at a '.'-separated path of a JSON value (empty path: the value).
    static QString ValeurChaineJSON(const QJsonValue& Valeur, const QString& Chemin);
    // The Boolean at a path; any other value (absent included) raises
    // EConvertError "La conversion de … en Boolean n'est pas supportée".
    static bool ValeurBooleenneJSON(const QJsonValue& Valeur, const QString& Chemin);

protected:
    bool EstConnecte() const override { return Connecte(); }
    bool EstSurBaseMySQL() const override { return FBaseMySQL; }

private:
    // One queued write.
    struct TTransaction
    {
        qint64 Code = 0;
        QString Ordre;
        QString Json;
        bool AutoInc = false;
    };
    struct TResultat
    {
        qint64 Valeur = -1;
        QString Message;
    };
    // What a post gave: its answer, and whether it failed and why.
    struct TRetourPost
    {
        QString Reponse;
        bool Echec = false;
        // The server never answered (time-out, refused, reset, TLS).
        bool SansReponse = false;
    };

    void Tracer(const QString& Operation, const QString& Detail = QString()) const;
    void TracerAdaptee(const QString& Operation, const QString& Avant, const QString& Apres) const;
    QString Encrypter(const QString& Texte) const;
    void DefinirCleEncryptage(const QString& PhraseSecrete, bool CleSecondaire);
    void ChargerCleSecondaire();
    void ConfigurerWebPost(TWebPostService& WebPost);
    QString CorpsOuverture() const;
    QString PreparerTransaction(const QString& Requete, const QString& Table, const QString& ChampAutoInc);
    QString NumeroRequete();
    // A member of a request body. Bodies are written member by member in the
    // order given, compact, as the service's other clients write them: a
    // peer may read the text itself, and a JSON object would sort them.
    struct TMembreJSON
    {
        TMembreJSON(const QString& Nom, const QString& Valeur);
        TMembreJSON(const QString& Nom, int Valeur);
        TMembreJSON(const QString& Nom, const QJsonArray& Valeur);
        // A value already written as JSON (an ordered object, an array of them).
        static TMembreJSON Brut(const QString& Nom, const QString& TexteJSON);

        QString Nom;
        // A text value as it is, escaped only as the body is written.
        QString Texte;
        bool EstChaine = false;

    private:
        TMembreJSON() = default;
    };
    static QString Json(std::initializer_list<TMembreJSON> Membres);
    // Texts already written as JSON, as one array.
    static QString TableauJSON(const QStringList& Elements);
    static bool EstThreadPrincipal();

    // ---- Posting and recovery ----
    // Delai: the time-out of this post (0: the connection's).
    TRetourPost Poster(const QString& Action, const QString& Corps, bool Synchrone, bool ParProprietaire = true,
                       int Delai = 0);
    // One more try of a synchronous post, behind the wait window; a failed
    // post raises its answer.
    void ExecuterAvecAttente(TWebPostService& WebPost);
    void GererErreurConnexion(const QString& Message, bool ConnexionRefusee);
    [[noreturn]] void AfficherErreurFatale(const QString& Message);
    void ReinitialiserConnexion();
    // The escalation of a time-out after a failed try.
    int DelaiApresEchec(int DelaiActuel, int Essai) const;

    // ---- Queue and thread ----
    qint64 AjouterTransaction(const QString& Ordre, const QString& Json, bool Synchrone, bool AutoInc);
    void ExecuterThread();
    // One try of the queue's head, by the thread or by the owner waiting for
    // it; called and left with the lock held, which it drops while posting.
    void EssayerTete(std::unique_lock<std::mutex>& Verrou);
    // The owner may post the head itself: nobody is posting it and no round
    // of tries after a server that did not answer is under way.
    bool TeteLibrePourProprietaire() const;
    // Waits until every queued write is answered; raises when the thread
    // gave up on the server, and the held error of a failed write.
    void AttendreFileVide();
    qint64 AttendreResultat(qint64 Code, QString& Message);
    void LeverErreurAsynchrone();
    // Posts an action once on the synchronous connection, without retry;
    // false when the post failed (Reponse then holds its answer).
    bool PosterSansReprise(const QString& Action, const QString& Corps, QString& Reponse);
    [[noreturn]] void LeverEcrituresNonEnvoyees(std::unique_lock<std::mutex>& Verrou);
    void ArreterThread();
    void TracerNonEnvoyees();
    void EnvoyerBloc(bool Dernier);

    // ---- Reads ----
    void ExecuterSelect(const QString& Requete, const QString& Table, bool CreerChamps);
    void CreerChampsDepuisJSON(TQELDataSet* DataSet, const QELJSON::TNoeudJSON& Reponse);
    void RemplirDepuisJSON(TQELDataSet* DataSet, const QELJSON::TNoeudJSON& Reponse);
    // The last read's answer, which must be a JSON object.
    void LireReponse(QELJSON::TArbreJSON& Arbre) const;
    TQELDataBase* BaseDe(TQELDataSet* DataSet) const;

    // Configuration
    QString FService;
    QString FUrl;
    QString FParamsUrl;
    QString FNomBaseDeDonnees;
    QString FBaseDeReference;
    QString ActionWebPost;
    bool FNomBaseRenomme = false;
    bool FEnregistrerRequetesEnCache = false;
    bool FAffichageErreurConnexion = true;
    bool FBaseMySQL = true;
    bool VolumeImportantActif = false;

    // Keys
    QString FCleEncryptage;
    HCRYPTPROV ContexteCryptageAES = 0, ContexteCryptageAESUuid = 0;
    HCRYPTKEY CleCryptageAES = 0, CleCryptageAESUuid = 0;
    QString NomBaseDeDonneesEncrypte;

    // Connections
    std::unique_ptr<TWebPostService> WebPostSynchrone;
    std::unique_ptr<TWebPostService> WebPostAsynchrone;
    int TempsTimeOut = 0;
    std::unique_ptr<IFormErreurServeur> FFormErreurServeur;
    bool PremiereConnexion = false;
    bool ReinitialisationConnexion = false;
    QString DernierMessage;
    QString DernierResultat;
    QString JSON;
    QString FSession;
    quint64 FNumeroRequete = 0;
    // The service's session, from the answer to the connection ("Ss",
    // encrypted): every later post carries its proof (EnteteSession). None
    // with a service that gives none.
    std::mutex FSCSessionService;
    QString FIdSessionService;
    QByteArray FSecretSessionService;
    QByteArray EnteteSession(const QString& Action, const QByteArray& Corps);
    void RetenirSessionService(const QString& Ss);
    mutable std::mutex SCConnecte;
    bool FConnecte = false;
    // Every post, from start to end.
    std::recursive_mutex SCPoster;

    // Queue, results and the thread (under FSCTransaction)
    mutable std::mutex FSCTransaction;
    std::condition_variable FReveilThread;
    std::condition_variable FFileChangee;
    std::deque<TTransaction> FFile;
    std::map<qint64, TResultat> FResultats;
    qint64 FDernierCode = 0;
    bool FThreadSuspendu = true;
    // The head is being posted, by the thread or by the owner.
    bool FEnVol = false;
    // The current round of tries of the head after no answer: the tries
    // made, the time-out of the next one, and the pause owed before it.
    int FEssai = 0;
    int FDelai = 0;
    bool FPauseDue = false;
    bool FTerminer = false;
    // The thread gave up on the server for now; the owner's next wait
    // starts another round of tries.
    bool FAbandon = false;
    QString FErreurAbandon;
    QString FErreurAsynchrone;
    bool FTransactionsBloquees = false;
    std::thread ThreadTransaction;

    // The open block: its writes held, its number and the posts sent.
    QList<QPair<QString, QString>> FFileBloc;
    QString FNumeroBloc;
    int FNbPostsBloc = 0;
    bool FBlocAnnule = false;
    QString FErreurBloc;
};
