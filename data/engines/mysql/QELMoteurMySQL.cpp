/*
 * Runs the SQL of a data layer on a MySQL server. A text is rewritten for MySQL where needed, then
 * sent through a connection object that several engines may share, under the lock and opening done
 * by ObtenirRequete. Inside a transactional block changes are queued in ListeTransactions and
 * leave in batches; reads, parameterised statements and inserts that must return their id push the
 * queue out first, so the server sees the changes in the order they were made.
 * DebutBlocTransactionnel opens the transaction and FinBlocTransactionnel or
 * AnnulerBlocTransactionnel ends it. A batch that fails rolls the whole block back and sets
 * FBlocAnnule, after which further statements are refused until the block ends.
 */
#include "data/engines/mysql/QELMoteurMySQL.h"

#include "data/sql/QELAdaptationMoteur.h"
#include "data/sql/QELTexteSQL.h"
#include "data/database/QELClassesMoteur.h"
#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "foundation/text/QELValSQL.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

TQELMoteurMySQL::TQELMoteurMySQL(QObject* Owner) : TQELDAL(Owner)
{
    SetNbEnregLecture(50);
}

TQELMoteurMySQL::~TQELMoteurMySQL()
{
    // FermerConnexion throws when statements are still queued. A destructor is implicitly
    // noexcept, so letting that exception out would terminate the program.
    try {
        FermerConnexion();
    } catch (const std::exception&) {
        // The statements left in the queue were reported to the log by the
        // exception itself; nothing more can be done for them here.
    }
}

void TQELMoteurMySQL::EnregistrerClasse()
{
    // The registry receives a factory, so an engine is built when the lambda is called and not at
    // registration.
    QELClassesMoteur::Enregistrer(gmMySQL, [] { return std::make_unique<TQELMoteurMySQL>(); });
}

void TQELMoteurMySQL::Tracer(const QString& Operation, const QString& Detail) const
{
    QELDALJournal::Ecrire(QStringLiteral("TQELMoteurMySQL.") + Operation, Detail);
}

void TQELMoteurMySQL::Configurer(const TConfigurationMoteur& Configuration)
{
    TQELDAL::Configurer(Configuration);
    // An empty text or an absent port leaves the present setting alone, so a partial configuration
    // can be laid over an earlier one. It also means that a value cannot be cleared from here; the
    // setters do that.
    if (!Configuration.MotDePasse.isEmpty())
        SetMotDePasse(Configuration.MotDePasse);
    if (!Configuration.Hote.isEmpty())
        SetHost(Configuration.Hote);
    if (Configuration.Port)
        SetPort(*Configuration.Port);
    if (!Configuration.NomBaseDeDonnees.isEmpty())
        SetNomBaseDeDonnees(Configuration.NomBaseDeDonnees);
    if (!Configuration.Utilisateur.isEmpty())
        SetNomUtilisateur(Configuration.Utilisateur);
}

// ---- Connection properties -----------------------------------------------------------

void TQELMoteurMySQL::SetHost(const QString& Host)
{
    // The field serves the connections built later, and the existing object is updated as well.
    // That object may be shared: the other engines then see the change on their connection while
    // their own fields keep the old value. The setters below work the same way.
    FHost = Host;
    if (FMySQLDataBase)
        FMySQLDataBase->SetHote(Host);
}

void TQELMoteurMySQL::SetPort(int Port)
{
    FPort = Port;
    if (FMySQLDataBase)
        FMySQLDataBase->SetPort(Port);
}

void TQELMoteurMySQL::SetNomUtilisateur(const QString& Nom)
{
    FNomUtilisateur = Nom;
    if (FMySQLDataBase)
        FMySQLDataBase->SetUtilisateur(Nom);
}

void TQELMoteurMySQL::SetMotDePasse(const QString& MotDePasse)
{
    FMotDePasse = MotDePasse;
    if (FMySQLDataBase)
        FMySQLDataBase->SetMotDePasse(MotDePasse);
}

void TQELMoteurMySQL::SetNomBaseDeDonnees(const QString& Nom)
{
    // MySQLDataBase compares this field with the base of the connection object, so both are
    // changed together. An engine that shares the object but keeps another name here will build a
    // connection of its own at its next operation.
    FNomBaseDeDonnees = Nom;
    if (FMySQLDataBase)
        FMySQLDataBase->SetBaseDeDonnees(Nom);
}

// ---- Connection object --------------------------------------------------------------

TQELConnexionMySQL* TQELMoteurMySQL::MySQLDataBase()
{
    // The object is reused only while it points at the base this engine wants. Otherwise a new one
    // replaces it here, and engines sharing the former one keep it. Nothing is opened at this
    // point: the callers connect.
    if (FMySQLDataBase && FMySQLDataBase->BaseDeDonnees() == FNomBaseDeDonnees)
        return FMySQLDataBase.get();
    auto c = std::make_shared<TQELConnexionMySQL>();
    c->SetHote(FHost);
    c->SetPort(FPort);
    c->SetUtilisateur(FNomUtilisateur);
    c->SetMotDePasse(FMotDePasse);
    c->SetBaseDeDonnees(FNomBaseDeDonnees);
    FMySQLDataBase = std::move(c);
    Createur = true;
    return FMySQLDataBase.get();
}

// Unlike ObtenirRequete, this takes no lock. The returned pointer shares ownership, so the
// connection outlives a FermerConnexion of this engine.
std::shared_ptr<TQELConnexionMySQL> TQELMoteurMySQL::ObtenirConnexion()
{
    MySQLDataBase();
    std::shared_ptr<TQELConnexionMySQL> c = FMySQLDataBase;
    c->Connecter();
    return c;
}

// The caller holds the connection for as long as it keeps the returned object. Connecting comes
// after locking, so that two threads cannot open the same connection at once. ExecuterSQL keeps
// its lock while EnvoyerFileDuBloc calls this method again, so the lock has to accept a second
// locking by the thread that holds it.
TQELMoteurMySQL::TVerrouRequete TQELMoteurMySQL::ObtenirRequete()
{
    MySQLDataBase();
    TVerrouRequete v;
    v.Connexion = FMySQLDataBase;
    v.Verrou = std::unique_lock<QELVerrousMySQL::TVerrou>(v.Connexion->Verrou());
    v.Connexion->Connecter();
    return v;
}

// Builds a separate connection with no base selected. It belongs to the caller alone and shares
// neither the lock nor the transaction of FMySQLDataBase.
std::unique_ptr<TQELConnexionMySQL> TQELMoteurMySQL::ConnexionServeur() const
{
    auto c = std::make_unique<TQELConnexionMySQL>();
    c->SetHote(FHost);
    c->SetPort(FPort);
    c->SetUtilisateur(FNomUtilisateur);
    c->SetMotDePasse(FMotDePasse);
    return c;
}

void TQELMoteurMySQL::PartagerConnexion(TQELDAL* Reference)
{
    // The cast gives null for a null reference as well as for an engine of another type; both are
    // left to the base class.
    auto* r = qobject_cast<TQELMoteurMySQL*>(Reference);
    if (!r) {
        TQELDAL::PartagerConnexion(Reference);
        return;
    }
    // Makes sure the reference has a connection object for its current base before the pointer is
    // copied; without this, a reference that has not been used yet would hand over a null pointer.
    r->MySQLDataBase();
    // The same server and base as the reference, so that the shared
    // connection is the one this engine keeps using.
    FHost = r->FHost;
    FPort = r->FPort;
    FNomUtilisateur = r->FNomUtilisateur;
    FMotDePasse = r->FMotDePasse;
    FNomBaseDeDonnees = r->FNomBaseDeDonnees;
    FMySQLDataBase = r->FMySQLDataBase;
    Createur = false;
}

// Connects only when there is no connection object yet. An object that exists but is not connected
// is left as it is, since ObtenirRequete connects it on demand.
void TQELMoteurMySQL::OuvrirConnexion()
{
    if (!FMySQLDataBase) {
        MySQLDataBase()->Connecter();
        return;
    }
    // An idle connection is released: the next operation opens a fresh one.
    // One that is reading, or that carries the open block's transaction,
    // is kept.
    if (FMySQLDataBase->Connecte() && !FMySQLDataBase->LectureEnCours() && !FMySQLDataBase->EnTransaction()
        && !BlocTransactionnelActif())
        FermerConnexion();
}

void TQELMoteurMySQL::FermerConnexion()
{
    // Engines that share the connection keep it; the last one closes it.
    FMySQLDataBase.reset();
    Createur = false;
    // The check comes after the release, so the connection is given up even when this throws. The
    // queue is not emptied here, and a second call would throw again.
    if (!ListeTransactions.isEmpty()) {
        const TQELDataBase* base = QELDataBaseReliee();
        throw TQELDALException(QStringLiteral("%s - %d transactions n'ont pas été envoyées au serveur de données !"),
                               {base ? base->DatabaseName() : QString(), static_cast<int>(ListeTransactions.size())});
    }
}

void TQELMoteurMySQL::Rafraichir()
{
    // Reconnecting would end the session and lose its open transaction, so nothing is done while
    // there is one.
    if (!FMySQLDataBase || FMySQLDataBase->EnTransaction())
        return;
    auto v = ObtenirRequete();
    v.Connexion->Deconnecter();
    v.Connexion->Connecter();
}

void TQELMoteurMySQL::SetTimeOutMs(int)
{
    // The MySQL engine has no request time-out.
}

// ---- Rewriting ------------------------------------------------------------------------

void TQELMoteurMySQL::AdapterRequete(QString& Requete)
{
    AdapterRequeteMySQL(Requete, true);
}

void TQELMoteurMySQL::AdapterCondition(QString& Requete)
{
    QELAdaptationMoteur::AdapterCondition(TMoteurSQL::MySQL, Requete);
}

QString TQELMoteurMySQL::DateHeureVersSQL(int Annee, int Mois, TDateTime DateHeure, int Jour)
{
    return DateHeureMySQL(Annee, Mois, DateHeure, Jour);
}

QString TQELMoteurMySQL::DateHeureMySQL(int Annee, int Mois, TDateTime DateHeure, int Jour)
{
    // The date comes from Annee, Mois and Jour, and only the time is taken from DateHeure.
    // Milliseconds are dropped, so half a second past midnight counts as a null time. Numbers are
    // not padded: 2024, 3, 5 at 14:07:09 gives TIMESTAMP('2024-3-5 14:7:9'). A real date at
    // midnight also takes this last form, with 0:0:0.
    int heures = 0, minutes = 0, secondes = 0, millis = 0;
    DecodeTime(DateHeure, heures, minutes, secondes, millis);
    const bool dateNulle = Annee == 0 && Mois == 0 && Jour == 0;
    const bool heureNulle = heures == 0 && minutes == 0 && secondes == 0;
    if (dateNulle && heureNulle)
        return QStringLiteral("DATE(0-0-0)");
    if (dateNulle)
        return QStringLiteral("'0-0-0 %1:%2:%3'").arg(heures).arg(minutes).arg(secondes);
    return QStringLiteral("TIMESTAMP('%1-%2-%3 %4:%5:%6')")
        .arg(Annee)
        .arg(Mois)
        .arg(Jour)
        .arg(heures)
        .arg(minutes)
        .arg(secondes);
}

// ---- Server-level statements ----------------------------------------------------------

int TQELMoteurMySQL::Executer(const QString& Requete)
{
    // The statement runs on a session of its own, so an open block does not cover it: it is not
    // queued, and cancelling the block does not undo it.
    Tracer(QStringLiteral("Executer"), Requete);
    QString s = Requete;
    AdapterRequete(s);
    // Outside any database: the statement may concern a base that does not
    // exist yet.
    return static_cast<int>(ConnexionServeur()->Executer(s));
}

// Each row becomes one line, its columns joined by the separator: 7 and Paul give 7£¤Paul. Lines
// are added after those already in Liste, and the result is the number of rows read.
int TQELMoteurMySQL::Executer(const QString& Requete, QStringList& Liste)
{
    Tracer(QStringLiteral("Executer"), Requete);
    QString s = Requete;
    AdapterRequete(s);
    auto c = ConnexionServeur();
    auto l = c->Ouvrir(s);
    while (l->Suivant()) {
        QString ligne;
        for (int i = 0; i < l->NbColonnes(); ++i) {
            if (!ligne.isEmpty())
                ligne += QStringLiteral("£¤");
            ligne += l->Texte(i);
        }
        Liste.append(ligne);
    }
    const int nombre = static_cast<int>(l->NbLignesLues());
    l->Terminer();
    return nombre;
}

bool TQELMoteurMySQL::BaseDeDonneesExiste(const QString& NomBase)
{
    // The number returned by Executer serves as the answer. The text passes through the adaptation
    // there, unlike the one in ObtenirListeTables, which goes straight to the connection.
    return Executer(QStringLiteral("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = ")
                    + QELValSQLJet::Texte(NomBase))
        > 0;
}

void TQELMoteurMySQL::ObtenirListeTables(QStringList& Liste)
{
    // Names are added to what Liste already holds. INFORMATION_SCHEMA.TABLES also contains views,
    // so they are listed too.
    auto v = ObtenirRequete();
    const QString s = QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = ")
        + v.Connexion->Litteral(FNomBaseDeDonnees.toLower());
    for (const QStringList& ligne : v.Connexion->Lignes(s))
        Liste.append(ligne.value(0));
}

void TQELMoteurMySQL::ViderTable(const QString& NomTable)
{
    Tracer(QStringLiteral("ViderTable"), NomTable);
    auto v = ObtenirRequete();
    // A DELETE stays within an open transaction, whereas MySQL commits the transaction on a
    // TRUNCATE.
    v.Connexion->Executer(QStringLiteral("DELETE FROM ") + NomQuote(NomTable));
}

void TQELMoteurMySQL::CreerTable(bool, TQELDataSet*, TQELDataSet*)
{
    throw TQELDALException(QStringLiteral("Le moteur MySQL ne crée pas de table : les tables d'une base MySQL sont "
                                          "créées par son script de structure !"));
}

int TQELMoteurMySQL::NbEnregFindKey(TQELDataSet*)
{
    return 1;
}

// ---- Synchronisation --------------------------------------------------------------------

void TQELMoteurMySQL::Synchroniser(const std::function<void(TQELDAL*)>& Envoi)
{
    TQELDataBase* synchro = QELDatabaseSynchro();
    TQELDAL* moteur = synchro ? synchro->Moteur() : nullptr;
    // A synchronisation base without an engine is an error and not a reason to skip the step:
    // going on would change one base and not the other.
    if (!moteur)
        throw TQELDALException(
            QStringLiteral("Erreur de synchronisation : la base de synchronisation n'a pas de moteur !"));
    try {
        Envoi(moteur);
    } catch (const std::exception& e) {
        // Both bases must stay in step: the change is not made here either.
        throw TQELDALException(QStringLiteral("Erreur de synchronisation : ") + MessageDe(e));
    }
}

void TQELMoteurMySQL::SynchroniserRequete(const QString& Requete)
{
    Synchroniser([&](TQELDAL* Moteur) { Moteur->EnvoyerRequete(Requete); });
}

// ---- Statements ----------------------------------------------------------------------------

void TQELMoteurMySQL::EnvoyerRequete(const QString& Requete)
{
    Tracer(QStringLiteral("EnvoyerRequete"), Requete);
    // The other base gets the text as it was written; the MySQL rewriting is applied to the copy
    // below. This send comes first because its exception must stop the local change.
    if (BlocSynchronisationActif())
        SynchroniserRequete(Requete);
    QString s = Requete;
    AdapterRequete(s);
    auto v = ObtenirRequete();
    if (BlocTransactionnelActif())
        MettreEnFile(s, v);
    else
        v.Connexion->Executer(s);
}

void TQELMoteurMySQL::EnvoyerRequeteScript(const QString& Requete)
{
    // The flag makes EnvoyerRequeteSansAdaptation send the text untouched. The guard puts back the
    // previous value, and not simply false, so a call made while the flag was already set leaves
    // it set, even after an exception.
    const bool dejaAdaptee = RequeteDejaAdaptee();
    SetRequeteDejaAdaptee(true);
    const auto restaurer = qScopeGuard([&] { SetRequeteDejaAdaptee(dejaAdaptee); });
    EnvoyerRequeteSansAdaptation(Requete);
}

void TQELMoteurMySQL::EnvoyerRequeteSansAdaptation(const QString& Requete)
{
    Tracer(QStringLiteral("EnvoyerRequete"), Requete);
    if (BlocSynchronisationActif())
        SynchroniserRequete(Requete);
    QString s = Requete;
    if (!RequeteDejaAdaptee())
        AdapterRequeteMySQL(s, false);
    auto v = ObtenirRequete();
    if (BlocTransactionnelActif())
        MettreEnFile(s, v);
    else
        v.Connexion->Executer(s);
}

void TQELMoteurMySQL::EnvoyerRequeteParametree(const TQELQueryInfos& Infos)
{
    Tracer(QStringLiteral("EnvoyerRequeteParametree"), Infos.Chaine);
    // Names are collected once per marker, repeats included: a text with :x twice gives two
    // entries, and the value of x is passed twice. The limit below therefore counts markers, not
    // distinct names.
    QStringList noms;
    const QString texte = MarqueursParametres(Infos.Chaine, noms);
    if (noms.size() > 1024)
        throw TQELDALException(QStringLiteral("Trop de paramètres (%d) dans la requête !"),
                               {static_cast<int>(noms.size())});
    // Each parameter takes the value of the first entry of its name, looked
    // up at every call: the entries may come in another order each time.
    QVariantList valeurs;
    for (const QString& nom : noms) {
        const auto it = std::find_if(Infos.ChampsValeurs.cbegin(), Infos.ChampsValeurs.cend(),
                                     [&](const TChampValeur& C) { return C.Parametre == nom; });
        // A name without a value stops the call before the block or the server is touched. An
        // entry that no marker uses is ignored.
        if (it == Infos.ChampsValeurs.cend())
            throw TQELDALException(QStringLiteral("Le paramètre \"%s\" n'a pas de valeur !"), {nom});
        valeurs.append(it->Valeur);
    }
    // Inside a block the statements queued before it go first, so that the
    // changes reach the server in the order they were made.
    if (BlocTransactionnelActif()) {
        if (FBlocAnnule)
            ErreurBlocAnnule();
        RefuserValidationImplicite(texte);
        while (!ListeTransactions.isEmpty())
            EnvoyerBlocOuAnnuler();
    }
    auto v = ObtenirRequete();
    v.Connexion->ExecuterParametree(texte, valeurs);
}

void TQELMoteurMySQL::ExecuterSQL(TQELDataSet* DataSet, const QString& Requete, TOptionsExecution Options)
{
    auto v = ObtenirRequete();
    Tracer(QStringLiteral("ExecuterSQL"), Trim(Requete));
    const QString ordre = QELTexteSQL::ExtraireOrdre(Requete);
    // SynchroEffectuee suppresses this send for a single call: it is cleared just below whatever
    // the statement is, reads included.
    if (BlocSynchronisationActif() && ordre != u"SELECT" && ordre != u"SHOW" && !SynchroEffectuee)
        SynchroniserRequete(Requete);
    SynchroEffectuee = false;

    QString texte = Requete;
    if (Options.ForcerAdaptation || RequeteAAdapter(DataSet)) {
        QString adaptee = Requete;
        AdapterRequete(adaptee);
        // A difference limited to the surrounding blanks does not count as an adaptation: the text
        // stays as received and no second trace is written.
        if (Trim(adaptee) != Trim(texte)) {
            texte = adaptee;
            Tracer(QStringLiteral("ExecuterSQL (adaptée au moteur)"), TrimRight(adaptee));
        }
    }

    if (ordre == u"SELECT" || ordre == u"SHOW") {
        // Inside a block a read sees the block's own changes.
        EnvoyerFileDuBloc();
        FTexteRequete = texte;
        RemplirDataSetProtege(DataSet, Options.CreerChampsPersistants);
        return;
    }

    const bool autoInc = ordre == u"INSERT" && AutoIncARenseigner(DataSet);
    if (BlocTransactionnelActif()) {
        // FInsertionAvecId is set by ExecuterSQLInsert. The id exists only once the insert has
        // run, so this one cannot wait in the queue: the queue is sent, then the insert, within
        // the transaction. The lock in v is still held when the id is read, so no other user of
        // the connection can insert in between.
        if (ordre == u"INSERT" && FInsertionAvecId) {
            ExecuterDansLeBloc(texte);
            FDernierIdInsere = v.Connexion->DernierIdInsere();
            return;
        }
        // A queued insert has no id yet, so the field of the data set could not be filled. With
        // ChampAutoAIgnorer set, the insert is queued and the field is left alone.
        if (autoInc && !ChampAutoAIgnorer)
            throw TQELDALException(QStringLiteral(
                "Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
        MettreEnFile(texte, v);
        return;
    }
    if (ordre == u"INSERT") {
        v.Connexion->Executer(texte);
        FDernierIdInsere = v.Connexion->DernierIdInsere();
        if (autoInc)
            EcrireAutoInc(DataSet, FDernierIdInsere);
    } else if (ordre == u"UPDATE" || ordre == u"DELETE") {
        v.Connexion->Executer(texte);
    } else if (ordre == u"DROP" && texte.contains(QLatin1String(" TABLE "))) {
        // The tables the statement names are the ones dropped.
        Tracer(QStringLiteral("DetruireTable"), texte);
        v.Connexion->Executer(texte);
        // The work on the server is over, so the lock is released before the table names are
        // processed.
        v.Verrou.unlock();
        for (const QString& table : TablesDropTable(texte))
            OublierTable(table);
    } else {
        throw TQELDALException(QStringLiteral("Ordre SQL non reconnu !"));
    }
}

qint64 TQELMoteurMySQL::ExecuterSQLInsert(TQELDataSet* DataSet, const QString& Requete, bool RetournerAutoInc)
{
    Tracer(QStringLiteral("ExecuterSQLInsert"), Requete);
    // Cleared first so that the id of an earlier insert cannot be returned by mistake. The guard
    // resets the request for an id even when ExecuterSQL throws; otherwise the next plain insert
    // of a block would bypass the queue.
    FDernierIdInsere = 0;
    FInsertionAvecId = RetournerAutoInc;
    const auto fin = qScopeGuard([this] { FInsertionAvecId = false; });
    ExecuterSQL(DataSet, Requete, {});
    // The value the server gave this connection for this insert: another
    // connection inserting at the same time cannot change it.
    return RetournerAutoInc ? FDernierIdInsere : -1;
}

// ---- Blocks ---------------------------------------------------------------------------------

void TQELMoteurMySQL::DebutBlocTransactionnel()
{
    Tracer(QStringLiteral("DebutBlocTransactionnel"));
    ActiverBlocTransactionnel();
    FBlocAnnule = false;
    FErreurBloc.clear();
    try {
        auto v = ObtenirRequete();
        v.Connexion->DebutTransaction();
    } catch (...) {
        // Without a transaction the block must not stay active, or later statements would be
        // queued with nothing able to undo them.
        DesactiverBlocTransactionnel();
        throw;
    }
}

void TQELMoteurMySQL::ErreurBlocAnnule() const
{
    throw TQELDALException(QStringLiteral("Le bloc transactionnel a été annulé après une erreur, aucune de ses "
                                          "modifications n'a été enregistrée :\r\n%s"),
                           {FErreurBloc});
}

// Does nothing without a connection or a transaction, so the end of a block may call it again
// after a failed batch already has. It is noexcept because handlers call it before rethrowing, and
// an error of its own would hide the first one.
void TQELMoteurMySQL::AnnulerTransaction() noexcept
{
    if (!FMySQLDataBase || !FMySQLDataBase->EnTransaction())
        return;
    try {
        std::lock_guard garde(FMySQLDataBase->Verrou());
        FMySQLDataBase->Annuler();
    } catch (...) {
        // Without its session the server rolls the transaction back.
        FMySQLDataBase->Deconnecter();
    }
}

// Returns the first statement of the text that would end the transaction, or an empty string if
// there is none. For INSERT INTO t VALUES('a;b'); DROP TABLE t the semicolon inside the literal
// does not cut, and the result is DROP TABLE t.
QString TQELMoteurMySQL::InstructionValidantTransaction(const QString& Requete)
{
    // Statements after which MariaDB has committed (or ended) the open
    // transaction; the later ones of a block would then run on their own.
    static const QStringList ordres = {
        QStringLiteral("ALTER"),     QStringLiteral("CREATE"),  QStringLiteral("DROP"),   QStringLiteral("RENAME"),
        QStringLiteral("TRUNCATE"),  QStringLiteral("LOCK"),    QStringLiteral("UNLOCK"), QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),    QStringLiteral("BEGIN"),   QStringLiteral("START"),  QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"),  QStringLiteral("ANALYZE"), QStringLiteral("CHECK"),  QStringLiteral("OPTIMIZE"),
        QStringLiteral("REPAIR"),    QStringLiteral("FLUSH"),   QStringLiteral("RESET"),  QStringLiteral("INSTALL"),
        QStringLiteral("UNINSTALL"), QStringLiteral("XA"),      QStringLiteral("CACHE")};
    // The text is cut into statements at the semicolons outside literals.
    TLecteurLitteraux lecteur(Requete, TLitteraux::MySQL);
    qsizetype debut = 0;
    // The index goes one past the last character so that a final statement without a semicolon is
    // examined too. Lire is called for each character in turn, before the semicolon test, which
    // lets the reader follow the literals as they open and close.
    for (qsizetype i = 0; i <= Requete.size(); ++i) {
        if (i < Requete.size() && (lecteur.Lire(i) || Requete.at(i) != u';'))
            continue;
        QString instruction = Trim(Requete.mid(debut, i - debut));
        debut = i + 1;
        // Words are separated by any blank here, not only by a space.
        instruction.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        const QString ordre = QELTexteSQL::ExtraireOrdre(instruction);
        const QString mots = UpperCase(instruction.left(40));
        // MySQL does not commit when a temporary table is created or dropped, so these two forms
        // are allowed in a block.
        const bool temporaire =
            (ordre == u"CREATE" || ordre == u"DROP") && mots.startsWith(ordre + QStringLiteral(" TEMPORARY "));
        const bool setValidant = ordre == u"SET"
            && (mots.contains(QStringLiteral("AUTOCOMMIT")) || mots.contains(QStringLiteral("PASSWORD")));
        if ((ordres.contains(ordre) && !temporaire) || setValidant)
            return instruction;
    }
    return QString();
}

void TQELMoteurMySQL::RefuserValidationImplicite(const QString& Requete)
{
    const QString instruction = InstructionValidantTransaction(Requete);
    if (instruction.isEmpty())
        return;
    // The text is checked before it is sent, so the transaction is still open and can be rolled
    // back entirely. The message is stored first because ErreurBlocAnnule, which throws at the
    // end, takes it from FErreurBloc.
    FErreurBloc = Format(QStringLiteral("L'instruction \"%s\" valide implicitement la transaction : elle est "
                                        "interdite dans un bloc transactionnel !"),
                         {instruction.left(200)});
    FBlocAnnule = true;
    ListeTransactions.clear();
    AnnulerTransaction();
    ErreurBlocAnnule();
}

void TQELMoteurMySQL::MettreEnFile(const QString& Requete, TVerrouRequete& Verrou)
{
    // The statement is only stored here, so an error it causes on the server appears at a later
    // statement or at the end of the block.
    if (FBlocAnnule)
        ErreurBlocAnnule();
    RefuserValidationImplicite(Requete);
    ListeTransactions.append(Requete);
    // The lock is given back before a batch goes out, since EnvoyerDansLaTransaction takes its
    // own. The caller must not use the connection through this object afterwards.
    Verrou.Verrou.unlock();
    if (ListeTransactions.size() >= NbMaxRequetesParBloc)
        EnvoyerBlocOuAnnuler();
}

void TQELMoteurMySQL::EnvoyerFileDuBloc()
{
    if (!BlocTransactionnelActif())
        return;
    if (FBlocAnnule)
        ErreurBlocAnnule();
    // One call sends at most one batch, hence the loop. It cannot repeat a failed batch, because a
    // failure empties the queue and throws.
    while (!ListeTransactions.isEmpty())
        EnvoyerBlocOuAnnuler();
}

void TQELMoteurMySQL::ExecuterDansLeBloc(const QString& Requete)
{
    EnvoyerFileDuBloc();
    RefuserValidationImplicite(Requete);
    EnvoyerOuAnnuler([&] { EnvoyerDansLaTransaction(Requete); });
}

void TQELMoteurMySQL::EnvoyerBlocOuAnnuler()
{
    EnvoyerOuAnnuler([this] { EnvoyerBloc(); });
}

// The caller that triggered the failure gets the original exception. Later statements of the block
// get the one from ErreurBlocAnnule, which repeats the message kept here.
void TQELMoteurMySQL::EnvoyerOuAnnuler(const std::function<void()>& Envoi)
{
    try {
        Envoi();
    } catch (const std::exception& e) {
        // Part of the block may have run: all of it is undone now, and the
        // block refuses everything until it ends.
        FBlocAnnule = true;
        FErreurBloc = MessageDe(e);
        ListeTransactions.clear();
        AnnulerTransaction();
        throw;
    }
}

void TQELMoteurMySQL::EnvoyerDansLaTransaction(const QString& Texte)
{
    auto v = ObtenirRequete();
    // ObtenirRequete may have just opened a new session in place of a lost one. That session has
    // no transaction, so the text would be committed on its own while the earlier part of the
    // block is gone.
    if (!v.Connexion->EnTransaction())
        throw TQELDALException(QStringLiteral("La connexion au serveur de données a été perdue pendant le bloc "
                                              "transactionnel : ses modifications n'ont pas été enregistrées !"));
    v.Connexion->Executer(Texte);
}

void TQELMoteurMySQL::EnvoyerBloc()
{
    Tracer(QStringLiteral("EnvoyerBloc"));
    static const QString finLigne = QStringLiteral("\r\n");
    QString texte;
    int nombre = 0;
    while (!ListeTransactions.isEmpty() && nombre < NbMaxRequetesParBloc) {
        // The first statement is accepted whatever its length. With a limit of 1000, 900
        // characters gathered and 150 to come, the next one waits for another batch. The semicolon
        // and line ending added below are not counted, so a batch can pass the limit by up to
        // three characters.
        if (nombre > 0 && texte.size() + ListeTransactions.first().size() > TailleMaxBloc)
            break;
        // A statement longer than a whole batch goes alone.
        QString requete = Trim(ListeTransactions.takeFirst());
        // The batch travels as one text, so each statement needs its own terminator; one that
        // already has it does not get a second, which would form an empty statement.
        if (!requete.endsWith(u';'))
            requete += u';';
        texte += requete + finLigne;
        ++nombre;
    }
    if (nombre == 0)
        return;
    EnvoyerDansLaTransaction(texte);
}

void TQELMoteurMySQL::FinBlocTransactionnel()
{
    Tracer(QStringLiteral("FinBlocTransactionnel"));
    if (!BlocTransactionnelActif())
        return;
    // Whatever fails in here, the transaction is rolled back, the block is closed and the
    // exception goes on to the caller. A block cancelled earlier also ends this way, so its caller
    // learns that nothing was saved.
    try {
        if (FBlocAnnule)
            ErreurBlocAnnule();
        // EnvoyerBloc is called directly, since the handler below does the cancelling.
        while (!ListeTransactions.isEmpty())
            EnvoyerBloc();
        auto v = ObtenirRequete();
        // Needed even though EnvoyerBloc makes the same test: the queue may have been empty, and
        // the session may have been lost since the last batch. Committing on a new session would
        // report a success for changes that no longer exist.
        if (!v.Connexion->EnTransaction())
            throw TQELDALException(QStringLiteral("La connexion au serveur de données a été perdue pendant le bloc "
                                                  "transactionnel : ses modifications n'ont pas été enregistrées !"));
        v.Connexion->Valider();
    } catch (...) {
        ListeTransactions.clear();
        AnnulerTransaction();
        FBlocAnnule = false;
        DesactiverBlocTransactionnel();
        throw;
    }
    DesactiverBlocTransactionnel();
}

void TQELMoteurMySQL::AnnulerBlocTransactionnel()
{
    if (!BlocTransactionnelActif())
        return;
    Tracer(QStringLiteral("AnnulerBlocTransactionnel"));
    // Queued statements are dropped without being sent. A block already cancelled by an error ends
    // quietly here, whereas FinBlocTransactionnel would throw.
    ListeTransactions.clear();
    AnnulerTransaction();
    FBlocAnnule = false;
    DesactiverBlocTransactionnel();
}

// ---- Text helpers -----------------------------------------------------------------------------

QString TQELMoteurMySQL::NomQuote(const QString& Nom)
{
    // A name that starts with a backquote is taken as already quoted. Square brackets mark a
    // single name, so [a.b] is quoted as one piece, while a.b is cut at the dot and each part
    // quoted separately. A backquote inside a part is doubled.
    const QString n = Trim(Nom);
    if (n.startsWith(u'`'))
        return n;
    auto quoter = [](QString Partie) -> QString { return u'`' + Partie.replace(u'`', QStringLiteral("``")) + u'`'; };
    if (n.startsWith(u'[') && n.endsWith(u']'))
        return quoter(n.mid(1, n.size() - 2));
    QStringList parties;
    for (const QString& partie : n.split(u'.'))
        parties.append(quoter(partie));
    return parties.join(u'.');
}

QString TQELMoteurMySQL::MarqueursParametres(const QString& Chaine, QStringList& Noms)
{
    QString resultat;
    resultat.reserve(Chaine.size());
    // Null while outside a literal; otherwise it holds the character that will close the current
    // one. Thus a = :nom AND b = ':x' becomes a = ? AND b = ':x', with nom as the only name.
    QChar quote;
    auto caractereNom = [](QChar C) { return C == u'_' || C.isLetterOrNumber(); };
    for (qsizetype i = 0; i < Chaine.size(); ++i) {
        const QChar c = Chaine.at(i);
        if (!quote.isNull()) {
            resultat += c;
            // A backslash escapes the next character in single and double quotes, but not in
            // backquoted names. Copying both at once keeps an escaped quote from ending the
            // literal.
            if (c == u'\\' && quote != u'`' && i + 1 < Chaine.size())
                resultat += Chaine.at(++i);
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
            resultat += c;
        } else if (c == u':' && i + 1 < Chaine.size() && Chaine.at(i + 1) == u':') {
            // A doubled colon stands for a plain one: ::x comes out as :x and is not a parameter.
            // A colon followed by something other than a name character, as in :=, is copied
            // unchanged.
            resultat += u':';
            ++i;
        } else if (c == u':' && i + 1 < Chaine.size() && caractereNom(Chaine.at(i + 1))) {
            qsizetype fin = i + 1;
            while (fin < Chaine.size() && caractereNom(Chaine.at(fin)))
                ++fin;
            Noms.append(Chaine.mid(i + 1, fin - i - 1));
            resultat += u'?';
            // The loop adds one, so reading resumes on the first character after the name.
            i = fin - 1;
        } else {
            resultat += c;
        }
    }
    return resultat;
}

QStringList TQELMoteurMySQL::TablesDropTable(const QString& Requete)
{
    const QString majuscules = UpperCase(Requete);
    const qsizetype table = majuscules.indexOf(QLatin1String(" TABLE "));
    if (table < 0)
        return {};
    // Seven is the length of the searched word with its two spaces, and ten, below, that of IF
    // EXISTS with its final space. So DROP TABLE IF EXISTS a, b CASCADE; gives a and b.
    QString reste = Trim(Requete.mid(table + 7));
    if (UpperCase(reste).startsWith(QLatin1String("IF EXISTS ")))
        reste = Trim(reste.mid(10));
    const qsizetype pointVirgule = reste.indexOf(u';');
    if (pointVirgule >= 0)
        reste = reste.left(pointVirgule);
    QStringList tables;
    for (const QString& element : reste.split(u',')) {
        // Keeping the first word drops an option such as CASCADE or RESTRICT after the last name.
        QString nom = Trim(element).section(u' ', 0, 0);
        nom.remove(u'`');
        nom.remove(u'[');
        nom.remove(u']');
        if (!nom.isEmpty())
            tables.append(nom);
    }
    return tables;
}
