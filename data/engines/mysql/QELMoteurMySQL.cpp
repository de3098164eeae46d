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
    try {
        FermerConnexion();
    } catch (const std::exception&) {
        // The statements left in the queue were reported to the log by the
        // exception itself; nothing more can be done for them here.
    }
}

void TQELMoteurMySQL::EnregistrerClasse()
{
    QELClassesMoteur::Enregistrer(gmMySQL, [] { return std::make_unique<TQELMoteurMySQL>(); });
}

void TQELMoteurMySQL::Tracer(const QString& Operation, const QString& Detail) const
{
    QELDALJournal::Ecrire(QStringLiteral("TQELMoteurMySQL.") + Operation, Detail);
}

void TQELMoteurMySQL::Configurer(const TConfigurationMoteur& Configuration)
{
    TQELDAL::Configurer(Configuration);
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
    FNomBaseDeDonnees = Nom;
    if (FMySQLDataBase)
        FMySQLDataBase->SetBaseDeDonnees(Nom);
}

// ---- Connection object --------------------------------------------------------------

TQELConnexionMySQL* TQELMoteurMySQL::MySQLDataBase()
{
    if (FMySQLDataBase && FMySQLDataBase->BaseDeDonnees() == FNomBaseDeDonnees)
        return FMySQLDataBase.get();
    auto C = std::make_shared<TQELConnexionMySQL>();
    C->SetHote(FHost);
    C->SetPort(FPort);
    C->SetUtilisateur(FNomUtilisateur);
    C->SetMotDePasse(FMotDePasse);
    C->SetBaseDeDonnees(FNomBaseDeDonnees);
    FMySQLDataBase = std::move(C);
    Createur = true;
    return FMySQLDataBase.get();
}

std::shared_ptr<TQELConnexionMySQL> TQELMoteurMySQL::ObtenirConnexion()
{
    MySQLDataBase();
    std::shared_ptr<TQELConnexionMySQL> C = FMySQLDataBase;
    C->Connecter();
    return C;
}

TQELMoteurMySQL::TVerrouRequete TQELMoteurMySQL::ObtenirRequete()
{
    MySQLDataBase();
    TVerrouRequete V;
    V.Connexion = FMySQLDataBase;
    V.Verrou = std::unique_lock<QELVerrousMySQL::TVerrou>(V.Connexion->Verrou());
    V.Connexion->Connecter();
    return V;
}

std::unique_ptr<TQELConnexionMySQL> TQELMoteurMySQL::ConnexionServeur() const
{
    auto C = std::make_unique<TQELConnexionMySQL>();
    C->SetHote(FHost);
    C->SetPort(FPort);
    C->SetUtilisateur(FNomUtilisateur);
    C->SetMotDePasse(FMotDePasse);
    return C;
}

void TQELMoteurMySQL::PartagerConnexion(TQELDAL* Reference)
{
    auto* R = qobject_cast<TQELMoteurMySQL*>(Reference);
    if (!R) {
        TQELDAL::PartagerConnexion(Reference);
        return;
    }
    R->MySQLDataBase();
    // The same server and base as the reference, so that the shared
    // connection is the one this engine keeps using.
    FHost = R->FHost;
    FPort = R->FPort;
    FNomUtilisateur = R->FNomUtilisateur;
    FMotDePasse = R->FMotDePasse;
    FNomBaseDeDonnees = R->FNomBaseDeDonnees;
    FMySQLDataBase = R->FMySQLDataBase;
    Createur = false;
}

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
    if (!ListeTransactions.isEmpty()) {
        const TQELDataBase* Base = QELDataBaseReliee();
        throw TQELDALException(QStringLiteral("%s - %d transactions n'ont pas été envoyées au serveur de données !"),
                               {Base ? Base->DatabaseName() : QString(), static_cast<int>(ListeTransactions.size())});
    }
}

void TQELMoteurMySQL::Rafraichir()
{
    if (!FMySQLDataBase || FMySQLDataBase->EnTransaction())
        return;
    auto V = ObtenirRequete();
    V.Connexion->Deconnecter();
    V.Connexion->Connecter();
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
    int Heures = 0, Minutes = 0, Secondes = 0, Millis = 0;
    DecodeTime(DateHeure, Heures, Minutes, Secondes, Millis);
    const bool DateNulle = Annee == 0 && Mois == 0 && Jour == 0;
    const bool HeureNulle = Heures == 0 && Minutes == 0 && Secondes == 0;
    if (DateNulle && HeureNulle)
        return QStringLiteral("DATE(0-0-0)");
    if (DateNulle)
        return QStringLiteral("'0-0-0 %1:%2:%3'").arg(Heures).arg(Minutes).arg(Secondes);
    return QStringLiteral("TIMESTAMP('%1-%2-%3 %4:%5:%6')")
        .arg(Annee)
        .arg(Mois)
        .arg(Jour)
        .arg(Heures)
        .arg(Minutes)
        .arg(Secondes);
}

// ---- Server-level statements ----------------------------------------------------------

int TQELMoteurMySQL::Executer(const QString& Requete)
{
    Tracer(QStringLiteral("Executer"), Requete);
    QString S = Requete;
    AdapterRequete(S);
    // Outside any database: the statement may concern a base that does not
    // exist yet.
    return static_cast<int>(ConnexionServeur()->Executer(S));
}

int TQELMoteurMySQL::Executer(const QString& Requete, QStringList& Liste)
{
    Tracer(QStringLiteral("Executer"), Requete);
    QString S = Requete;
    AdapterRequete(S);
    auto C = ConnexionServeur();
    auto L = C->Ouvrir(S);
    while (L->Suivant()) {
        QString Ligne;
        for (int i = 0; i < L->NbColonnes(); ++i) {
            if (!Ligne.isEmpty())
                Ligne += QStringLiteral("£¤");
            Ligne += L->Texte(i);
        }
        Liste.append(Ligne);
    }
    const int Nombre = static_cast<int>(L->NbLignesLues());
    L->Terminer();
    return Nombre;
}

bool TQELMoteurMySQL::BaseDeDonneesExiste(const QString& NomBase)
{
    return Executer(QStringLiteral("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = ")
                    + QELValSQLJet::Texte(NomBase))
        > 0;
}

void TQELMoteurMySQL::ObtenirListeTables(QStringList& Liste)
{
    auto V = ObtenirRequete();
    const QString S = QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = ")
        + V.Connexion->Litteral(FNomBaseDeDonnees.toLower());
    for (const QStringList& Ligne : V.Connexion->Lignes(S))
        Liste.append(Ligne.value(0));
}

void TQELMoteurMySQL::ViderTable(const QString& NomTable)
{
    Tracer(QStringLiteral("ViderTable"), NomTable);
    auto V = ObtenirRequete();
    V.Connexion->Executer(QStringLiteral("DELETE FROM ") + NomQuote(NomTable));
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
    TQELDataBase* Synchro = QELDatabaseSynchro();
    TQELDAL* Moteur = Synchro ? Synchro->Moteur() : nullptr;
    if (!Moteur)
        throw TQELDALException(
            QStringLiteral("Erreur de synchronisation : la base de synchronisation n'a pas de moteur !"));
    try {
        Envoi(Moteur);
    } catch (const std::exception& E) {
        // Both bases must stay in step: the change is not made here either.
        throw TQELDALException(QStringLiteral("Erreur de synchronisation : ") + MessageDe(E));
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
    if (BlocSynchronisationActif())
        SynchroniserRequete(Requete);
    QString S = Requete;
    AdapterRequete(S);
    auto V = ObtenirRequete();
    if (BlocTransactionnelActif())
        MettreEnFile(S, V);
    else
        V.Connexion->Executer(S);
}

void TQELMoteurMySQL::EnvoyerRequeteScript(const QString& Requete)
{
    const bool DejaAdaptee = RequeteDejaAdaptee();
    SetRequeteDejaAdaptee(true);
    const auto restaurer = qScopeGuard([&] { SetRequeteDejaAdaptee(DejaAdaptee); });
    EnvoyerRequeteSansAdaptation(Requete);
}

void TQELMoteurMySQL::EnvoyerRequeteSansAdaptation(const QString& Requete)
{
    Tracer(QStringLiteral("EnvoyerRequete"), Requete);
    if (BlocSynchronisationActif())
        SynchroniserRequete(Requete);
    QString S = Requete;
    if (!RequeteDejaAdaptee())
        AdapterRequeteMySQL(S, false);
    auto V = ObtenirRequete();
    if (BlocTransactionnelActif())
        MettreEnFile(S, V);
    else
        V.Connexion->Executer(S);
}

void TQELMoteurMySQL::EnvoyerRequeteParametree(const TQELQueryInfos& Infos)
{
    Tracer(QStringLiteral("EnvoyerRequeteParametree"), Infos.Chaine);
    QStringList Noms;
    const QString Texte = MarqueursParametres(Infos.Chaine, Noms);
    if (Noms.size() > 1024)
        throw TQELDALException(QStringLiteral("Trop de paramètres (%d) dans la requête !"),
                               {static_cast<int>(Noms.size())});
    // Each parameter takes the value of the first entry of its name, looked
    // up at every call: the entries may come in another order each time.
    QVariantList Valeurs;
    for (const QString& Nom : Noms) {
        const auto It = std::find_if(Infos.ChampsValeurs.cbegin(), Infos.ChampsValeurs.cend(),
                                     [&](const TChampValeur& C) { return C.Parametre == Nom; });
        if (It == Infos.ChampsValeurs.cend())
            throw TQELDALException(QStringLiteral("Le paramètre \"%s\" n'a pas de valeur !"), {Nom});
        Valeurs.append(It->Valeur);
    }
    // Inside a block the statements queued before it go first, so that the
    // changes reach the server in the order they were made.
    if (BlocTransactionnelActif()) {
        if (FBlocAnnule)
            ErreurBlocAnnule();
        RefuserValidationImplicite(Texte);
        while (!ListeTransactions.isEmpty())
            EnvoyerBlocOuAnnuler();
    }
    auto V = ObtenirRequete();
    V.Connexion->ExecuterParametree(Texte, Valeurs);
}

void TQELMoteurMySQL::ExecuterSQL(TQELDataSet* DataSet, const QString& Requete, bool CreerChampsPersistants,
                                  bool ForcerAdaptation, bool, bool)
{
    auto V = ObtenirRequete();
    Tracer(QStringLiteral("ExecuterSQL"), Trim(Requete));
    const QString Ordre = QELTexteSQL::ExtraireOrdre(Requete);
    if (BlocSynchronisationActif() && Ordre != u"SELECT" && Ordre != u"SHOW" && !SynchroEffectuee)
        SynchroniserRequete(Requete);
    SynchroEffectuee = false;

    QString Texte = Requete;
    if (ForcerAdaptation || RequeteAAdapter(DataSet)) {
        QString Adaptee = Requete;
        AdapterRequete(Adaptee);
        if (Trim(Adaptee) != Trim(Texte)) {
            Texte = Adaptee;
            Tracer(QStringLiteral("ExecuterSQL (adaptée au moteur)"), TrimRight(Adaptee));
        }
    }

    if (Ordre == u"SELECT" || Ordre == u"SHOW") {
        FTexteRequete = Texte;
        RemplirDataSetProtege(DataSet, CreerChampsPersistants);
        return;
    }

    const bool AutoInc = Ordre == u"INSERT" && AutoIncARenseigner(DataSet);
    if (BlocTransactionnelActif()) {
        if (AutoInc && !ChampAutoAIgnorer)
            throw TQELDALException(QStringLiteral(
                "Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
        MettreEnFile(Texte, V);
        return;
    }
    if (Ordre == u"INSERT") {
        V.Connexion->Executer(Texte);
        FDernierIdInsere = V.Connexion->DernierIdInsere();
        if (AutoInc)
            EcrireAutoInc(DataSet, FDernierIdInsere);
    } else if (Ordre == u"UPDATE" || Ordre == u"DELETE") {
        V.Connexion->Executer(Texte);
    } else if (Ordre == u"DROP" && Texte.contains(QLatin1String(" TABLE "))) {
        // The tables the statement names are the ones dropped.
        Tracer(QStringLiteral("DetruireTable"), Texte);
        V.Connexion->Executer(Texte);
        V.Verrou.unlock();
        for (const QString& Table : TablesDropTable(Texte))
            OublierTable(Table);
    } else {
        throw TQELDALException(QStringLiteral("Ordre SQL non reconnu !"));
    }
}

qint64 TQELMoteurMySQL::ExecuterSQLInsert(TQELDataSet* DataSet, const QString& Requete, bool RetournerAutoInc)
{
    Tracer(QStringLiteral("ExecuterSQLInsert"), Requete);
    if (RetournerAutoInc && BlocTransactionnelActif())
        throw TQELDALException(
            QStringLiteral("Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
    FDernierIdInsere = 0;
    ExecuterSQL(DataSet, Requete, false, false, false, false);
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
        auto V = ObtenirRequete();
        V.Connexion->DebutTransaction();
    } catch (...) {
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

void TQELMoteurMySQL::AnnulerTransaction() noexcept
{
    if (!FMySQLDataBase || !FMySQLDataBase->EnTransaction())
        return;
    try {
        std::lock_guard Garde(FMySQLDataBase->Verrou());
        FMySQLDataBase->Annuler();
    } catch (...) {
        // Without its session the server rolls the transaction back.
        FMySQLDataBase->Deconnecter();
    }
}

QString TQELMoteurMySQL::InstructionValidantTransaction(const QString& Requete)
{
    // Statements after which MariaDB has committed (or ended) the open
    // transaction; the later ones of a block would then run on their own.
    static const QStringList Ordres = {
        QStringLiteral("ALTER"),     QStringLiteral("CREATE"),  QStringLiteral("DROP"),   QStringLiteral("RENAME"),
        QStringLiteral("TRUNCATE"),  QStringLiteral("LOCK"),    QStringLiteral("UNLOCK"), QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),    QStringLiteral("BEGIN"),   QStringLiteral("START"),  QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"),  QStringLiteral("ANALYZE"), QStringLiteral("CHECK"),  QStringLiteral("OPTIMIZE"),
        QStringLiteral("REPAIR"),    QStringLiteral("FLUSH"),   QStringLiteral("RESET"),  QStringLiteral("INSTALL"),
        QStringLiteral("UNINSTALL"), QStringLiteral("XA"),      QStringLiteral("CACHE")};
    // The text is cut into statements at the semicolons outside literals.
    TLecteurLitteraux Lecteur(Requete, TLitteraux::MySQL);
    qsizetype Debut = 0;
    for (qsizetype i = 0; i <= Requete.size(); ++i) {
        if (i < Requete.size() && (Lecteur.Lire(i) || Requete.at(i) != u';'))
            continue;
        QString Instruction = Trim(Requete.mid(Debut, i - Debut));
        Debut = i + 1;
        // Words are separated by any blank here, not only by a space.
        Instruction.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        const QString Ordre = QELTexteSQL::ExtraireOrdre(Instruction);
        const QString Mots = UpperCase(Instruction.left(40));
        const bool Temporaire =
            (Ordre == u"CREATE" || Ordre == u"DROP") && Mots.startsWith(Ordre + QStringLiteral(" TEMPORARY "));
        const bool SetValidant = Ordre == u"SET"
            && (Mots.contains(QStringLiteral("AUTOCOMMIT")) || Mots.contains(QStringLiteral("PASSWORD")));
        if ((Ordres.contains(Ordre) && !Temporaire) || SetValidant)
            return Instruction;
    }
    return QString();
}

void TQELMoteurMySQL::RefuserValidationImplicite(const QString& Requete)
{
    const QString Instruction = InstructionValidantTransaction(Requete);
    if (Instruction.isEmpty())
        return;
    FErreurBloc = Format(QStringLiteral("L'instruction \"%s\" valide implicitement la transaction : elle est "
                                        "interdite dans un bloc transactionnel !"),
                         {Instruction.left(200)});
    FBlocAnnule = true;
    ListeTransactions.clear();
    AnnulerTransaction();
    ErreurBlocAnnule();
}

void TQELMoteurMySQL::MettreEnFile(const QString& Requete, TVerrouRequete& Verrou)
{
    if (FBlocAnnule)
        ErreurBlocAnnule();
    RefuserValidationImplicite(Requete);
    ListeTransactions.append(Requete);
    Verrou.Verrou.unlock();
    if (ListeTransactions.size() >= NbMaxRequetesParBloc)
        EnvoyerBlocOuAnnuler();
}

void TQELMoteurMySQL::EnvoyerBlocOuAnnuler()
{
    try {
        EnvoyerBloc();
    } catch (const std::exception& E) {
        // Part of the block may have run: all of it is undone now, and the
        // block refuses everything until it ends.
        FBlocAnnule = true;
        FErreurBloc = MessageDe(E);
        ListeTransactions.clear();
        AnnulerTransaction();
        throw;
    }
}

void TQELMoteurMySQL::EnvoyerBloc()
{
    Tracer(QStringLiteral("EnvoyerBloc"));
    static const QString FinLigne = QStringLiteral("\r\n");
    QString Texte;
    int Nombre = 0;
    while (!ListeTransactions.isEmpty() && Nombre < NbMaxRequetesParBloc) {
        if (Nombre > 0 && Texte.size() + ListeTransactions.first().size() > TailleMaxBloc)
            break;
        // A statement longer than a whole batch goes alone.
        QString Requete = Trim(ListeTransactions.takeFirst());
        if (!Requete.endsWith(u';'))
            Requete += u';';
        Texte += Requete + FinLigne;
        ++Nombre;
    }
    if (Nombre == 0)
        return;
    auto V = ObtenirRequete();
    if (!V.Connexion->EnTransaction())
        throw TQELDALException(QStringLiteral("La connexion au serveur de données a été perdue pendant le bloc "
                                              "transactionnel : ses modifications n'ont pas été enregistrées !"));
    V.Connexion->Executer(Texte);
}

void TQELMoteurMySQL::FinBlocTransactionnel()
{
    Tracer(QStringLiteral("FinBlocTransactionnel"));
    if (!BlocTransactionnelActif())
        return;
    try {
        if (FBlocAnnule)
            ErreurBlocAnnule();
        while (!ListeTransactions.isEmpty())
            EnvoyerBloc();
        auto V = ObtenirRequete();
        if (!V.Connexion->EnTransaction())
            throw TQELDALException(QStringLiteral("La connexion au serveur de données a été perdue pendant le bloc "
                                                  "transactionnel : ses modifications n'ont pas été enregistrées !"));
        V.Connexion->Valider();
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
    ListeTransactions.clear();
    AnnulerTransaction();
    FBlocAnnule = false;
    DesactiverBlocTransactionnel();
}

// ---- Text helpers -----------------------------------------------------------------------------

QString TQELMoteurMySQL::NomQuote(const QString& Nom)
{
    const QString N = Trim(Nom);
    if (N.startsWith(u'`'))
        return N;
    auto Quoter = [](QString Partie) -> QString { return u'`' + Partie.replace(u'`', QStringLiteral("``")) + u'`'; };
    if (N.startsWith(u'[') && N.endsWith(u']'))
        return Quoter(N.mid(1, N.size() - 2));
    QStringList Parties;
    for (const QString& Partie : N.split(u'.'))
        Parties.append(Quoter(Partie));
    return Parties.join(u'.');
}

QString TQELMoteurMySQL::MarqueursParametres(const QString& Chaine, QStringList& Noms)
{
    QString Resultat;
    Resultat.reserve(Chaine.size());
    QChar Quote;
    auto CaractereNom = [](QChar C) { return C == u'_' || C.isLetterOrNumber(); };
    for (qsizetype i = 0; i < Chaine.size(); ++i) {
        const QChar C = Chaine.at(i);
        if (!Quote.isNull()) {
            Resultat += C;
            if (C == u'\\' && Quote != u'`' && i + 1 < Chaine.size())
                Resultat += Chaine.at(++i);
            else if (C == Quote)
                Quote = QChar();
            continue;
        }
        if (C == u'\'' || C == u'"' || C == u'`') {
            Quote = C;
            Resultat += C;
        } else if (C == u':' && i + 1 < Chaine.size() && Chaine.at(i + 1) == u':') {
            Resultat += u':';
            ++i;
        } else if (C == u':' && i + 1 < Chaine.size() && CaractereNom(Chaine.at(i + 1))) {
            qsizetype Fin = i + 1;
            while (Fin < Chaine.size() && CaractereNom(Chaine.at(Fin)))
                ++Fin;
            Noms.append(Chaine.mid(i + 1, Fin - i - 1));
            Resultat += u'?';
            i = Fin - 1;
        } else {
            Resultat += C;
        }
    }
    return Resultat;
}

QStringList TQELMoteurMySQL::TablesDropTable(const QString& Requete)
{
    const QString Majuscules = UpperCase(Requete);
    const qsizetype Table = Majuscules.indexOf(QLatin1String(" TABLE "));
    if (Table < 0)
        return {};
    QString Reste = Trim(Requete.mid(Table + 7));
    if (UpperCase(Reste).startsWith(QLatin1String("IF EXISTS ")))
        Reste = Trim(Reste.mid(10));
    const qsizetype PointVirgule = Reste.indexOf(u';');
    if (PointVirgule >= 0)
        Reste = Reste.left(PointVirgule);
    QStringList Tables;
    for (const QString& Element : Reste.split(u',')) {
        QString Nom = Trim(Element).section(u' ', 0, 0);
        Nom.remove(u'`');
        Nom.remove(u'[');
        Nom.remove(u']');
        if (!Nom.isEmpty())
            Tables.append(Nom);
    }
    return Tables;
}
