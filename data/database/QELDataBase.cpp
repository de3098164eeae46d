/*
 * Ties a database to its engine: opens and closes the two together, keeps the table structure
 * beside the connection, and passes statements and transaction blocks on to the engine. The engine
 * may be owned or merely linked, and the pointer that follows it can become null, hence the tests
 * before it is used. Open loads the structure before connecting the engine, and Close rolls back a
 * running block before disconnecting. During loading, SetConnected only records the wanted state,
 * which Loaded then carries out. Each object also enters a mutex-guarded registry, where it can be
 * found by name.
 */
#include "data/database/QELDataBase.h"

#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataSet.h"
#include "data/datasets/QELMemTable.h"
#include "data/database/TableIntegrite.h"
#include "foundation/runtime/SysUtils.h"

#include <QCoreApplication>
#include <QMutex>

namespace {

// ---- Registry ------------------------------------------------------------------

struct TRegistreBases
{
    // Held around every access to Bases. It protects the list only, not the databases it points
    // to.
    QMutex Verrou;
    // Pointers without ownership: the constructor adds the object and the destructor takes it out.
    QList<TQELDataBase*> Bases;
};

TRegistreBases& Registre()
{
    // Created on first use, so a database built during static initialisation still finds it ready;
    // the language makes this creation safe between threads.
    static TRegistreBases registre;
    return registre;
}

// Sorted lists compared without regard to case.
void TrierSansCasse(QStringList& Liste)
{
    // The stable sort leaves names that differ only in case in the order they were given.
    std::stable_sort(Liste.begin(), Liste.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

QString NomSansExtension(const QString& Chemin)
{
    return ChangeFileExt(ExtractFileName(Chemin), QString());
}

bool CommencePar(const QString& S, const QString& Prefixe)
{
    return S.startsWith(Prefixe, Qt::CaseInsensitive);
}

} // namespace

// Hands out a copy made under the lock, so the caller can walk it while other databases register.
// The copy doesn't keep the objects alive.
QList<TQELDataBase*> ListeQELDataBase()
{
    TRegistreBases& r = Registre();
    QMutexLocker verrou(&r.Verrou);
    return r.Bases;
}

// Returns the first match in order of registration, ignoring case, or null when there is none.
TQELDataBase* TrouverBaseParNom(const QString& Nom)
{
    TRegistreBases& r = Registre();
    QMutexLocker verrou(&r.Verrou);
    for (TQELDataBase* base : std::as_const(r.Bases))
        if (base->DatabaseName().compare(Nom, Qt::CaseInsensitive) == 0)
            return base;
    return nullptr;
}

// Web addresses are tested before paths because their slashes would make them look like files. A
// path ending in .db, in any case, gives SQLite and another path gives Jet; text without a slash
// is taken as a host, so "serveur:3307" gives MySQL.
TGenreMoteur ChoisirGenreMoteur(const QString& S)
{
    const QString s = Trim(S);
    if (s.isEmpty())
        return gmJet;
    if (CommencePar(s, QStringLiteral("http://")) || CommencePar(s, QStringLiteral("https://")))
        return gmWebService;
    if (s.contains(u'\\') || s.contains(u'/'))
        return UpperCase(ExtractFileExt(s)) == QStringLiteral(".DB") ? gmSQLite : gmJet;
    return gmMySQL;
}

TTypeMoteurQEL ChoisirClasseMoteur(const QString& S)
{
    return QELClassesMoteur::Classe(ChoisirGenreMoteur(S));
}

// ---- Construction ------------------------------------------------------------------

TQELDataBase::TQELDataBase(QObject* Owner) : QObject(Owner)
{
    TRegistreBases& r = Registre();
    QMutexLocker verrou(&r.Verrou);
    // Registration comes before any name is set, so a search may meet this object with its name
    // still empty.
    r.Bases.append(this);
}

TQELDataBase::~TQELDataBase()
{
    FDestruction = true;
    try {
        // Close must run while the engine is still there, since it rolls back and disconnects
        // through it; LibererMoteur comes only afterwards.
        if (FConnected)
            Close();
    } catch (const std::exception& e) {
        // A destructor must not raise: the failure is only logged.
        QELDALJournal::Signaler(QString::fromUtf8(e.what()));
    }
    FBaseSynchronisation.reset();
    FRelationsIntegrites.reset();
    ViderCache();
    LibererMoteur();

    // The lock is taken for the removal alone. QMutex isn't recursive, so holding it during Close
    // would block a registry search made there by the same thread.
    TRegistreBases& r = Registre();
    QMutexLocker verrou(&r.Verrou);
    if (!r.Bases.removeOne(this))
        QELDALJournal::Signaler(Format(QStringLiteral("Problème de suppression d'index dans: \"%s\" !"),
                                       {QStringLiteral("ListeQELDataBase")}));
}

// ---- Engine --------------------------------------------------------------------------

void TQELDataBase::ErreurSansMoteur() const
{
    throw TQELDALException(QStringLiteral("Aucun moteur d'assigné pour la base de données \"%s\" !"), {FDatabaseName});
}

// Leaves the database without an engine in all three cases: already destroyed, owned, or only
// linked.
void TQELDataBase::LibererMoteur()
{
    TQELDAL* moteur = FMoteur.data();
    // Cleared before anything is destroyed, so a call to MoteurDetruit during the engine's
    // destruction finds no match and does nothing.
    FMoteur.clear();
    if (!moteur) {
        // Already destroyed elsewhere: nothing left to free.
        (void)FMoteurPossede.release();
        return;
    }
    // The engine may be linked to another database of the same name, which SetMoteur accepts; that
    // link must be left alone.
    if (moteur->QELDataBaseReliee() == this)
        moteur->SetQELDataBaseReliee(nullptr);
    // For an engine that was only linked, the owning pointer is empty and nothing is deleted.
    FMoteurPossede.reset();
}

void TQELDataBase::SetMoteur(TQELDAL* Moteur)
{
    // Assigning the current engine again must do nothing, or LibererMoteur would delete an owned
    // engine just before it was put back.
    if (Moteur == FMoteur.data())
        return;
    if (Moteur) {
        TQELDataBase* reliee = Moteur->QELDataBaseReliee();
        // An engine already linked elsewhere is accepted only when both databases bear the same
        // name, and it then keeps its first link. The test precedes the release, so a refusal
        // leaves the current engine in place.
        if (reliee && reliee != this && reliee->DatabaseName() != FDatabaseName)
            throw TQELDALException(QStringLiteral("Le moteur \"%s\" a déjà une base de données reliée !"),
                                   {Moteur->Name()});
        // The engine we owned goes; one we did not own is only unlinked.
        LibererMoteur();
        if (!reliee)
            Moteur->SetQELDataBaseReliee(this);
    } else {
        LibererMoteur();
    }
    // Set last because LibererMoteur clears it. This method takes no ownership; CreerMoteur adds
    // that itself.
    FMoteur = Moteur;
}

// Meant for an engine that is already being destroyed: ownership is given up without deleting,
// which would otherwise destroy it twice. An engine other than the current one is ignored.
void TQELDataBase::MoteurDetruit(TQELDAL* Moteur)
{
    if (FMoteur.data() == Moteur) {
        FMoteur.clear();
        (void)FMoteurPossede.release();
    }
}

void TQELDataBase::CreerMoteur(TTypeMoteurQEL TypeMoteurQEL, const QString& CheminBase, const QString& Mdp,
                               const QString& NomBase, const QString& BaseReference, const QString& User)
{
    if (!TypeMoteurQEL)
        TypeMoteurQEL = QELClassesMoteur::ClasseParDefaut();
    // The new engine is created and configured in a local pointer, so a failure in either step
    // frees it and leaves the present engine untouched.
    std::unique_ptr<TQELDAL> moteur = QELClassesMoteur::Creer(TypeMoteurQEL);
    const QString mdp = Mdp.isEmpty() ? FPassword : Mdp;

    TConfigurationMoteur c;
    c.MotDePasse = mdp;
    // The meaning of CheminBase depends on the engine: a source for Jet and SQLite, a host with an
    // optional port for MySQL, an address for a web service.
    switch (TypeMoteurQEL->Genre()) {
    case gmJet: c.Source = CheminBase; break;
    case gmMySQL: {
        // "serveur:3307" gives the host serveur and port 3307. When no number follows the colon,
        // the configuration keeps its default port.
        const qsizetype p = CheminBase.indexOf(u':');
        c.Hote = p < 0 ? CheminBase : CheminBase.left(p);
        int port = 0;
        if (p >= 0 && TryStrToInt(CheminBase.mid(p + 1), port))
            c.Port = port;
        c.NomBaseDeDonnees = NomSansExtension(NomBase);
        c.Utilisateur = User;
        break;
    }
    case gmSQLite:
        c.Source = CheminBase;
        if (!NomBase.isEmpty())
            c.NomBaseDeDonnees = NomSansExtension(NomBase);
        break;
    case gmWebService:
        c.Url = CheminBase;
        c.NomBaseDeDonnees = NomSansExtension(NomBase);
        c.BaseReference = BaseReference;
        break;
    }
    moteur->Configurer(c);

    // The previous engine goes first (freed only when it was ours).
    LibererMoteur();
    // Ownership is stored only after this call, because SetMoteur goes through LibererMoteur,
    // which empties FMoteurPossede; an engine put there earlier would lose its owner.
    SetMoteur(moteur.get());
    FMoteurPossede = std::move(moteur);
}

void TQELDataBase::CreerMoteurReference(TTypeMoteurQEL TypeMoteurQEL, TQELDataBase* Reference,
                                        bool UtiliserMemeConnexion)
{
    // Without a connected reference there is nothing to share, so an engine is created with the
    // default arguments.
    if (!Reference || !Reference->Connected()) {
        CreerMoteur(TypeMoteurQEL);
        return;
    }
    TQELDAL* moteurReference = Reference->Moteur();
    if (!moteurReference)
        Reference->ErreurSansMoteur();
    // A web service passes on the name of its database as BaseReference instead of sharing a
    // connection.
    if (moteurReference->Genre() == gmWebService) {
        CreerMoteur(TypeMoteurQEL, QString(), QString(), QString(), moteurReference->Configuration().NomBaseDeDonnees);
        return;
    }
    CreerMoteur(TypeMoteurQEL);
    // The connection is shared only when requested and when the reference runs on MySQL; otherwise
    // the new engine keeps its own.
    if (UtiliserMemeConnexion && moteurReference->Genre() == gmMySQL)
        FMoteur->PartagerConnexion(moteurReference);
}

// ---- Properties ----------------------------------------------------------------------

void TQELDataBase::SetConnected(bool Connecte)
{
    // While loading, the engine and the structure may not be set yet, so the state is only noted
    // for Loaded to act on.
    if (FChargement) {
        FConnected = Connecte;
        return;
    }
    if (Connecte && !FConnected)
        Open();
    else if (!Connecte)
        Close();
    FConnected = Connecte;
}

void TQELDataBase::SetDatabaseName(const QString& Nom)
{
    if (Nom == FDatabaseName)
        return;
    // NomFichierStruct may derive the structure file from this name, so it has to stay fixed while
    // the database is open.
    if (FConnected)
        throw TQELDALException(
            QStringLiteral("Impossible de modifier le nom de la base de données si celle-ci est ouverte !"));
    FDatabaseName = Nom;
}

void TQELDataBase::SetRepertoireStructure(const QString& Repertoire)
{
    FRepertoireStructure = ExcludeTrailingPathDelimiter(Repertoire);
}

void TQELDataBase::SetNomFichierStruct(const QString& Nom)
{
    FNomFichierStruct = Trim(Nom);
}

// An explicit name wins, and .STRUCT is added only when an extension is missing. Otherwise the
// database name serves: BASE gives BASE.STRUCT, and BASE.MDB gives DB_BASE.STRUCT.
QString TQELDataBase::NomFichierStruct() const
{
    QString nom = FNomFichierStruct;
    if (nom.isEmpty()) {
        nom = FDatabaseName;
        if (!ExtractFileExt(nom).isEmpty())
            nom = QStringLiteral("DB_") + NomSansExtension(nom);
    }
    if (ExtractFileExt(nom).isEmpty())
        nom += QStringLiteral(".STRUCT");
    return nom;
}

void TQELDataBase::SetTablesPasMettreEnCache(const QStringList& Liste)
{
    FTablesPasMettreEnCache = Liste;
    TrierSansCasse(FTablesPasMettreEnCache);
}

void TQELDataBase::SetTablesChargeesEnComplet(const QStringList& Liste)
{
    FTablesChargeesEnComplet = Liste;
    TrierSansCasse(FTablesChargeesEnComplet);
}

void TQELDataBase::SetTablesSansFastOpen(const QStringList& Liste)
{
    FTablesSansFastOpen = Liste;
    TrierSansCasse(FTablesSansFastOpen);
}

void TQELDataBase::SetRelationsIntegrites(std::unique_ptr<TIntegritesBase> Relations)
{
    // The object now owns the relations, and the previous ones are destroyed by the assignment.
    FRelationsIntegrites = std::move(Relations);
}

// ---- State -------------------------------------------------------------------------------

void TQELDataBase::Open()
{
    // Both conditions are needed: SetConnected can set FConnected during loading while the
    // structure is still closed.
    if (FConnected && TableStruct.Active())
        return;
    if (!FChargement && !FMoteur)
        throw TQELDALException(QStringLiteral("Aucun moteur d'attribué pour %s !"), {Name()});
    // Set before the work starts, so the calls below already see a connected database; both
    // handlers take it back on failure.
    FConnected = true;
    try {
        DefinirTablesStructure();
        ChargerStructure();
        // During loading only the structure is opened.
        if (!FChargement)
            FMoteur->OuvrirConnexion();
    } catch (const Exception& e) {
        QELDALJournal::Ecrire(QStringLiteral("TQELDataBase.Open"), e.Message());
        FConnected = false;
        throw;
    } catch (...) {
        FConnected = false;
        throw;
    }
}

void TQELDataBase::Close()
{
    // An engine that isn't linked to any database is neither rolled back nor disconnected here.
    if (TQELDAL* moteur = FMoteur.data(); moteur && moteur->QELDataBaseReliee()) {
        // Closing never leaves a block half done: what it held is rolled back.
        if (moteur->BlocTransactionnelActif())
            AnnulerBlocTransactionnel();
        moteur->FermerConnexion();
    }
    // These steps don't depend on the engine, so a database whose engine has gone can still be
    // closed.
    SupprimerQELDataSetRelie();
    ViderCache();
    FConnected = false;
    FermerStructure();
    FRelationsIntegrites.reset();
}

void TQELDataBase::Loaded()
{
    const bool chargement = FChargement;
    // Cleared before Open, which wouldn't connect the engine while it is set. The saved copy makes
    // a second call do nothing.
    FChargement = false;
    if (chargement && FConnected) {
        // Open connects the engine itself.
        if (!TableStruct.Active())
            Open();
        else if (FMoteur)
            FMoteur->OuvrirConnexion();
    }
}

// ---- Blocks ---------------------------------------------------------------------------------

void TQELDataBase::AnnulerApresEchec() noexcept
{
    // The first failure is the one the caller sees; this one is only logged.
    try {
        AnnulerBlocTransactionnel();
    } catch (const std::exception& e) {
        QELDALJournal::Signaler(QString::fromUtf8(e.what()));
    }
}

bool TQELDataBase::BlocTransactionnelActif() const
{
    return FMoteur && FMoteur->BlocTransactionnelActif();
}

void TQELDataBase::DebutBlocTransactionnel(bool IgnorerRecupChampAuto)
{
    if (!FMoteur)
        throw TQELDALException(QStringLiteral("Aucun moteur est relié à la base de données \"%s\" !"), {FDatabaseName});
    // A closed database is opened on demand, so callers needn't connect before starting a block.
    if (!FConnected)
        Open();
    TQELDAL* moteur = FMoteur.data();
    // The open block keeps its own setting.
    if (moteur->BlocTransactionnelActif())
        throw TQELDALException(QStringLiteral("Bloc transactionnel est déjà actif !"));
    // Set before the engine starts the block, and reset if the start fails, so the setting never
    // outlives a block that didn't begin.
    moteur->ChampAutoAIgnorer = IgnorerRecupChampAuto;
    try {
        moteur->DebutBlocTransactionnel();
    } catch (...) {
        moteur->ChampAutoAIgnorer = false;
        throw;
    }
}

void TQELDataBase::FinBlocTransactionnel()
{
    if (!FMoteur)
        throw TQELDALException(QStringLiteral("Aucun moteur est relié à la base de données \"%s\" !"), {FDatabaseName});
    TQELDAL* moteur = FMoteur.data();
    try {
        moteur->FinBlocTransactionnel();
    } catch (...) {
        // Whatever the engine left, no part of the block stays.
        try {
            // The engine may have ended the block itself while failing, so the rollback is made
            // only if it is still active.
            if (moteur->BlocTransactionnelActif())
                moteur->AnnulerBlocTransactionnel();
        } catch (const std::exception& e) {
            QELDALJournal::Signaler(QString::fromUtf8(e.what()));
        }
        moteur->ChampAutoAIgnorer = false;
        // The inner handler has finished by now, so this raises the engine's first failure again,
        // not that of the rollback.
        throw;
    }
    moteur->ChampAutoAIgnorer = false;
}

void TQELDataBase::AnnulerBlocTransactionnel()
{
    TQELDAL* moteur = FMoteur.data();
    if (!moteur)
        return;
    // Reset before the rollback, so it is cleared even when the rollback raises. Without an engine
    // or an active block the method has no further effect, which lets it serve for cleanup.
    moteur->ChampAutoAIgnorer = false;
    if (moteur->BlocTransactionnelActif())
        moteur->AnnulerBlocTransactionnel();
}

void TQELDataBase::BlocTransactionnel(const std::function<void()>& Travail, bool IgnorerRecupChampAuto)
{
    // Kept outside the try: if a block is already active this raises, and the handler below would
    // otherwise roll back that outer block. Calls therefore can't be nested.
    DebutBlocTransactionnel(IgnorerRecupChampAuto);
    try {
        Travail();
    } catch (...) {
        AnnulerApresEchec();
        throw;
    }
    // Outside the try as well, because FinBlocTransactionnel does its own rollback when it fails.
    FinBlocTransactionnel();
}

void TQELDataBase::DebutBlocSynchronisation(const QString& CheminBase, const QString& MdpBase,
                                            const QString& CheminStruct, const QString& FichierStruct)
{
    // A missing file isn't an error: the method returns without starting a block.
    if (!FileExists(CheminBase))
        return;
    TQELDAL* moteur = FMoteur.data();
    if (!moteur)
        ErreurSansMoteur();
    // An open block keeps its database.
    if (moteur->Genre() == gmMySQL && moteur->BlocSynchronisationActif())
        throw TQELDALException(QStringLiteral("Le bloc de synchronisation est déjà actif !"));

    // Built in a local pointer and stored only once it is open, so a failure destroys it and
    // leaves the members as they were.
    auto base = std::make_unique<TQELDataBase>();
    try {
        const QString nomFichier = ExtractFileName(CheminBase);
        // Cuts at the first dot, so CLIENTS.V2.DB is named CLIENTS_SYNCHRO.
        const qsizetype point = nomFichier.indexOf(u'.');
        base->SetDatabaseName((point < 0 ? nomFichier : nomFichier.left(point)) + QStringLiteral("_SYNCHRO"));
        base->SetRepertoireStructure(CheminStruct);
        base->SetNomFichierStruct(FichierStruct);
        base->SetPassword(MdpBase);
        base->CreerMoteur(ChoisirClasseMoteur(CheminBase), CheminBase, MdpBase, base->DatabaseName());
        base->Open();
    } catch (const std::exception&) {
        throw TQELDALException(QStringLiteral("Impossible de créer la base de synchronisation !"));
    }
    FBaseSynchronisation = std::move(base);
    // The engine receives a plain pointer while FBaseSynchronisation keeps ownership, so the
    // object must live until FinBlocSynchronisation withdraws it.
    moteur->SetQELDatabaseSynchro(FBaseSynchronisation.get());
    moteur->ActiverBlocSynchronisation();
}

void TQELDataBase::FinBlocSynchronisation()
{
    TQELDAL* moteur = FMoteur.data();
    if (!moteur)
        ErreurSansMoteur();
    // The destructor of this local runs even if the engine raises below. It withdraws the engine's
    // pointer before destroying the database it refers to.
    struct TLiberation
    {
        TQELDataBase* Base;
        TQELDAL* Moteur;
        ~TLiberation()
        {
            Moteur->SetQELDatabaseSynchro(nullptr);
            Base->FBaseSynchronisation.reset();
        }
    } liberation{this, moteur};
    moteur->DesactiverBlocSynchronisation();
}

// ---- Statements ----------------------------------------------------------------------------

int TQELDataBase::Executer(const QString& Requete)
{
    if (!FMoteur)
        ErreurSansMoteur();
    return FMoteur->Executer(Requete);
}

int TQELDataBase::Executer(const QString& Requete, QStringList& Liste)
{
    if (!FMoteur)
        ErreurSansMoteur();
    return FMoteur->Executer(Requete, Liste);
}

void TQELDataBase::GetTableNames(QStringList& Liste, bool LireFichierStruct)
{
    // The structure's own list answers here, so this path needs no engine.
    if (LireFichierStruct) {
        Liste = ListeTables;
        return;
    }
    if (!FMoteur)
        ErreurSansMoteur();
    FMoteur->ObtenirListeTables(Liste);
}

// ---- Instantiation guard ----------------------------------------------------------------------

void TQELDataBase::InterdireInstanciationTable(const QString& Table)
{
    const QString nom = UpperCase(Table);
    // Names are stored once and in capitals, so case doesn't matter and bans aren't counted: a
    // single withdrawal lifts a table banned twice.
    if (!ListeInstanciationsInterdites.contains(nom))
        ListeInstanciationsInterdites.append(nom);
}

void TQELDataBase::RetirerInterdireInstanciationTable(const QString& Table)
{
    ListeInstanciationsInterdites.removeAll(UpperCase(Table));
}

bool TQELDataBase::InstanciationInterdite(const QString& Table) const
{
    return ListeInstanciationsInterdites.contains(UpperCase(Table));
}

// ---- Cache and integrity -------------------------------------------------------------------------

bool TQELDataBase::AutoriserCache(const QString& Table) const
{
    // A "*" entry in the list keeps every table out of the cache; otherwise names are compared
    // without regard to case.
    return !FTablesPasMettreEnCache.contains(Table, Qt::CaseInsensitive)
        && !FTablesPasMettreEnCache.contains(QStringLiteral("*"));
}

bool TQELDataBase::AutoriserGestionRelations() const
{
    // The method never returns false: a closed database raises instead, so callers must be ready
    // for the exception.
    if (!FConnected)
        throw TQELDALException(QStringLiteral("La base de données n'est pas connectée !"));
    return true;
}
