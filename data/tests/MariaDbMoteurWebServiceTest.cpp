// The web-service engine against the stand-in service (started here on a
// free port, on the private server): one session compared with the MySQL
// engine through mariadb-dump, blocks, outages with writes queued, errors
// held for the owner, the key checks and TLS.
#include "BaseMariaDbTest.h"
#include "data/datasets/Field.h"
#include "data/bdd/QELBdd.h"
#include "data/journal/QELDALJournal.h"
#include "data/tables/QELQuery.h"
#include "data/tables/QELTable.h"
#include "data/engines/web/WebPostService.h"
#include "data/engines/web/QELMoteurWebService.h"
#include "data/tests/OutilsDonnees.h"
#include "testsupport/OutilsProcessus.h"
#include "foundation/log/QELFinApplication.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/AttentesCaptures.h"
#include "testsupport/RepertoireSource.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <thread>

namespace {

using qeltest::BaseMariaDb;
using qeltest::EcrireOctets;
using qeltest::ProcessusServeur;

// The rows of a read on the engine's base, values joined by "|".
QStringList Lire(TQELDAL* M, const QString& Requete)
{
    // Filled for this one read and destroyed with it. Nulls are not marked in the result, unlike
    // in Session.
    TQELDataSet d;
    M->ExecuterSQL(&d, Requete, {.CreerChampsPersistants = true, .ForcerEnvoi = true});
    QStringList lignes;
    for (d.First(); !d.Eof(); d.Next()) {
        QStringList valeurs;
        for (int i = 0; i < d.FieldCount(); ++i)
            valeurs.append(d.Fields(i)->AsString());
        lignes.append(valeurs.join(u'|'));
    }
    return lignes;
}

// Given both to the service, through its configuration, and to the engine: the two must agree for
// a connection to be accepted.
const QString PhraseSecondaire = QStringLiteral("Cle-Secondaire16");

// Describes to the client the two tables that Schema creates on the server. A column added to one
// must be added to the other.
const QByteArray Structure = "#STRUCTURE - VERSION:1\n"
                             "SALARIE;MATRICULE;VARCHAR;10;N;O;\n"
                             "SALARIE;NOM;VARCHAR;40;O;N;\n"
                             "SALARIE;NOTE;MEMO;0;O;N;\n"
                             "SALARIE;ENTREE;DATETIME;8;O;N;\n"
                             "SALARIE;TAUX;FLOAT;8;O;N;\n"
                             "CONTRAT;NUM;AUTOINC;4;N;O;\n"
                             "CONTRAT;MATRICULE;VARCHAR;10;N;N;\n"
                             "CONTRAT;LIBELLE;VARCHAR;60;O;N;\n"
                             "#INDEX\n"
                             "SALARIE;PK_SALARIE;P;MATRICULE;A\n"
                             "CONTRAT;PK_CONTRAT;P;NUM;A\n"
                             "#TABLES\n"
                             "SALARIE\n"
                             "CONTRAT\n";

// LIBELLE is unique here, which Structure does not say, so each contract a test inserts needs a
// label of its own.
const QString Schema =
    QStringLiteral("CREATE TABLE SALARIE (MATRICULE VARCHAR(10) NOT NULL PRIMARY KEY, NOM VARCHAR(40), NOTE TEXT,"
                   " ENTREE DATETIME, TAUX DOUBLE);"
                   "CREATE TABLE CONTRAT (NUM INT AUTO_INCREMENT PRIMARY KEY, MATRICULE VARCHAR(10) NOT NULL,"
                   " LIBELLE VARCHAR(60), UNIQUE KEY UK_LIB (LIBELLE))");

// Every trace and error line of the data layer, kept while it lives.
class TJournalCapture
{
public:
    TJournalCapture()
    {
        // The engine's transaction thread traces as well as the test's, so lines are added under
        // the lock.
        QELDALJournal::SetRecepteur([this](bool, const QString& Methode, const QString& Texte) {
            QMutexLocker g(&FVerrou);
            FLignes.append(Methode + QStringLiteral(" | ") + Texte);
        });
    }
    // Removes the receiver, which holds the address of this object, before the list and the lock
    // disappear.
    ~TJournalCapture() { QELDALJournal::SetRecepteur({}); }
    // Returns a copy made under the lock, so callers can go through it while new lines arrive.
    QStringList Lignes() const
    {
        QMutexLocker g(&FVerrou);
        return FLignes;
    }
    // The delays of the tries that got no answer, in order.
    QList<int> DelaisEssaisSansReponse() const
    {
        // Tied to the exact words of the engine's trace: if that text changes, no try is found any
        // more and the waits below run to their deadline.
        static const QRegularExpression essai(
            QStringLiteral("essai \\d+ sans réponse du serveur \\(délai (\\d+) ms\\)"));
        QList<int> d;
        // Lignes takes the lock itself. Holding it here as well would block for ever, since this
        // kind of mutex cannot be taken twice by the same thread.
        for (const QString& l : Lignes()) {
            const auto m = essai.match(l);
            if (m.hasMatch())
                d.append(m.captured(1).toInt());
        }
        return d;
    }
    // Waits (with a deadline) until N tries got no answer.
    bool AttendreEssais(int N) const
    {
        // One minute at the most. At the deadline the result is false and no failure is recorded,
        // so the caller decides what it means.
        const QDeadlineTimer limite(60000);
        while (!limite.hasExpired()) {
            if (DelaisEssaisSansReponse().size() >= N)
                return true;
            QThread::yieldCurrentThread();
        }
        return false;
    }

private:
    // Mutable so that the const readers can take it.
    mutable QMutex FVerrou;
    QStringList FLignes;
};

// Each test has a service process of its own, with its configuration, journal and files in a
// temporary folder. Statements travel from the engine through the service to the base, while
// LireLignes reads the base directly, so a test can tell what really arrived.
class MariaDbMoteurWebService : public BaseMariaDb
{
protected:
    void SetUp() override
    {
        BaseMariaDb::SetUp();
        // Without the folder there is neither configuration nor journal; the assertion leaves
        // SetUp before anything is started.
        ASSERT_TRUE(Dossier.isValid());
        // Clears a request to end the application left by an earlier test, since several tests
        // check that none was made.
        QELFinApplication::Reinitialiser();
        // Short time-outs; the retry form decides at once.
        TDelaisWebService& d = TQELMoteurWebService::Delais();
        // These are milliseconds, in settings shared by all the engines of the process. Normal is
        // the delay of a first try and Relance that of the second, which is why the traces of an
        // outage show 1000 and then 1500.
        d.Connexion = 3000;
        d.Normal = 1000;
        d.Relance = 1500;
        d.Troisieme = 2000;
        d.Long = 3000;
        d.PauseEntreEssais = 0;
        d.DecompteSecondes = 0;
        // CreerMoteur is given a class looked up by kind, so both engines must be registered
        // before a base is built.
        TQELMoteurWebService::EnregistrerClasse();
        TQELMoteurMySQL::EnregistrerClasse();
        // The order counts from here: the configuration contains the journal's path, and the
        // service is started with the configuration.
        Journal = Dossier.filePath(QStringLiteral("service.log"));
        Config = EcrireConfig(PhraseSecondaire);
        // The tables are created by a direct connection, so the service finds them ready and its
        // journal starts without them.
        NouvelleConnexion()->Executer(Schema);
        DemarrerService();
    }
    void TearDown() override
    {
        // The process is stopped before the base class cleans up, so it no longer holds
        // connections to the base at that point.
        Service.reset();
        BaseMariaDb::TearDown();
    }

    QString EcrireConfig(const QString& Phrase, const QString& Nom = QStringLiteral("service.conf"))
    {
        const QString chemin = Dossier.filePath(Nom);
        // The port is a number and needs its own arg call. The texts go in together, in one pass,
        // so a percent sign inside the password is not taken for a place to fill.
        EcrireOctets(chemin,
                     QStringLiteral("hote=%1\nport=%2\nutilisateur=%3\nmotdepasse=%4\nphrasefixe=%5\n"
                                    "phrasesecondaire=%6\njournal=%7\nfichiers=%8\n")
                         .arg(Serveur.Host)
                         .arg(Serveur.Port)
                         .arg(Serveur.User, Serveur.Password, TQELMoteurWebService::PhraseFixeParDefaut, Phrase,
                              Journal, Dossier.filePath(QStringLiteral("fichiers")))
                         .toUtf8());
        // The file holds the server's password and both phrases, so only its owner may read it.
        QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return chemin;
    }

    // With port 0 the system picks a free port; a test that simulates a restart passes the old
    // port instead.
    void DemarrerService(int PortDemande = 0, const QStringList& Autres = {})
    {
        // The new process is built before the assignment destroys the old one. To start again on
        // the same port, Service must therefore be reset first, as the tests do, or the port would
        // still be taken.
        Service = std::make_unique<ProcessusServeur>(
            qeltest::ExecutableServiceSQLWeb(),
            QStringList{QStringLiteral("--config"), Config, QStringLiteral("--port"), QString::number(PortDemande)}
                + Autres,
            QRegularExpression(QStringLiteral("^Port: (\\d+)$")));
        // The service announces its port on a line such as "Port: 40123", and the expression keeps
        // the digits.
        Port = Service->Capture().toInt();
    }
    // A suspended process keeps its port open: clients can still connect but get no answer, which
    // is how the tests provoke a time-out rather than a refused connection.
    void Signal(int Numero) const { ::kill(static_cast<pid_t>(Service->Pid()), Numero); }

    // The parameter is the URL's scheme, http or https, and hides the table definitions of the
    // same name inside this method.
    QString Url(const QString& Schema = QStringLiteral("http")) const
    {
        return Schema + QStringLiteral("://127.0.0.1:") + QString::number(Port) + u'/';
    }

    // A logical database named Nom on Base through the web service.
    std::unique_ptr<TQELDataBase> BaseWeb(const QString& Nom, const QString& Base, bool Ouvrir = true,
                                          const QString& Cle = PhraseSecondaire, const QString& Adresse = {})
    {
        // The structure is looked up under the logical name, as in DB_PAIE.STRUCT, so the file
        // must be in place before the base is opened.
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_") + Nom + QStringLiteral(".STRUCT")), Structure);
        auto db = std::make_unique<TQELDataBase>();
        db->SetDatabaseName(Nom);
        db->SetRepertoireStructure(Dossier.path());
        db->CreerMoteur(QELClassesMoteur::Classe(gmWebService), Adresse.isEmpty() ? Url() : Adresse, QString(), Base);
        // With an empty Cle the engine is left without a key and has to find one through the
        // settings, as one of the tests requires.
        if (!Cle.isEmpty())
            Moteur(*db)->SetCleEncryptage(Cle);
        // A test that expects the opening to fail passes false and opens inside its own try block.
        if (Ouvrir)
            db->Open();
        return db;
    }
    // The cast is not checked at run time: it holds only for a base whose engine was made by
    // BaseWeb.
    static TQELMoteurWebService* Moteur(TQELDataBase& Db) { return static_cast<TQELMoteurWebService*>(Db.Moteur()); }

    QStringList LignesJournal() const
    {
        QFile f(Journal);
        // A journal not yet created counts as an empty one.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The base's rows as mariadb-dump writes them (no comments, no dates).
    QString Dump(const QString& NomBase) const
    {
        const QString options = Dossier.filePath(QStringLiteral("client.cnf"));
        // The password goes through a file because a command line can be read in the list of
        // processes.
        EcrireOctets(options, "[client]\npassword=" + Serveur.Password.toUtf8() + "\n");
        QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess p;
        // The options file has to be the first argument, or the client programs of the server do
        // not accept it.
        p.start(QStringLiteral("mariadb-dump"),
                {QStringLiteral("--defaults-file=") + options, QStringLiteral("--skip-comments"),
                 QStringLiteral("--skip-dump-date"), QStringLiteral("-h"), Serveur.Host, QStringLiteral("-P"),
                 QString::number(Serveur.Port), QStringLiteral("-u"), Serveur.User, NomBase});
        // A failure, including a program that could not be started, comes back as text. The
        // comparison then shows the reason instead of two unequal dumps.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QStringLiteral("échec de mariadb-dump : ") + QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Declared before Service, so it is destroyed after it: the process is gone when its folder is
    // removed.
    QTemporaryDir Dossier;
    QString Journal;
    QString Config;
    std::unique_ptr<ProcessusServeur> Service;
    // Keeps its value while the service is stopped, which is what lets a test restart it on the
    // same port.
    int Port = 0;
};

// ---- One session through both engines ------------------------------------------------------

// What a user's session does to its base; returns what it read, one line
// per row, so that the two engines' reads can be compared too.
QStringList Session(TQELDataBase* Db)
{
    QStringList lu;
    TQELDAL* m = Db->Moteur();
    {
        // The table lives in its own scope, so it is closed before the statements that follow
        // touch the same rows.
        TQELTable t;
        t.SetDataBase(Db);
        t.SetTableName(QStringLiteral("SALARIE"));
        t.SetIndexFieldNames(QStringLiteral("MATRICULE"));
        t.Open();
        // The values follow the column order of Structure. They cover what is easily damaged on
        // the way: both quotes, a final backslash, accents, a line break, the text NULL beside
        // real nulls, and a plain date in a date-time column.
        const QList<QVariantList> lignes = {
            {QStringLiteral("M001"), QStringLiteral("D'Artagnan \"le\" Gascon"), QStringLiteral("C:\\dossier\\"),
             QDateTime(QDate(2020, 1, 2), QTime(8, 30, 0)), 12.5},
            {QStringLiteral("M002"), QStringLiteral("Hélène Çà œuvre"), QVariant(), QDate(1999, 12, 31), QVariant()},
            {QStringLiteral("M003"), QStringLiteral("NULL"), QStringLiteral("a\\'b"), QVariant(), -0.25},
            {QStringLiteral("M004"), QStringLiteral("Petit"), QStringLiteral("ligne\r\nsuite"), QVariant(), 3.0},
        };
        for (const QVariantList& l : lignes)
            t.AppendRecord(l);
        // A key change and a delete, written keyed on the old key.
        if (!t.Locate(QStringLiteral("MATRICULE"), QStringLiteral("M002")))
            throw std::runtime_error("M002 introuvable");
        // The update must look for M002 while writing M020; looking for the new key would find no
        // row.
        t.Edit();
        t.FieldByName(QStringLiteral("MATRICULE"))->SetAsString(QStringLiteral("M020"));
        t.FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("clé changée"));
        t.Post();
        if (!t.Locate(QStringLiteral("MATRICULE"), QStringLiteral("M004")))
            throw std::runtime_error("M004 introuvable");
        // Leaves M001, M003 and M020.
        t.Delete();
    }
    {
        TQELTable c;
        c.SetDataBase(Db);
        c.SetTableName(QStringLiteral("CONTRAT"));
        c.SetIndexFieldNames(QStringLiteral("NUM"));
        c.Open();
        // These two contracts take the numbers 1 and 2, the next insert takes 3 and the one with
        // brackets 4.
        for (const QString& libelle : {QStringLiteral("CDI"), QStringLiteral("CDD « été »")}) {
            c.Append();
            c.FieldByName(QStringLiteral("MATRICULE"))->SetAsString(QStringLiteral("M001"));
            c.FieldByName(QStringLiteral("LIBELLE"))->SetAsString(libelle);
            c.Post();
            // The new auto-increment value is in the record.
            lu.append(QStringLiteral("NUM=") + c.FieldByName(QStringLiteral("NUM"))->AsString());
        }
    }
    const int id = QELBdd::ExecuterSQLInsert(
        Db->DatabaseName(), QStringLiteral("INSERT INTO CONTRAT (MATRICULE, LIBELLE) VALUES (\"M020\", \"Intérim\")"),
        true);
    lu.append(QStringLiteral("ID=") + QString::number(id));
    // The program's own dialect, with its brackets, as every other statement.
    const int idCrochets = QELBdd::ExecuterSQLInsert(
        Db->DatabaseName(),
        QStringLiteral("INSERT INTO [CONTRAT] ([MATRICULE], [LIBELLE]) VALUES (\"M003\", \"Crochets\")"), true);
    lu.append(QStringLiteral("ID[]=") + QString::number(idCrochets));
    // 12.5 becomes 25, computed by the server and not by the client.
    m->EnvoyerRequete(QStringLiteral("UPDATE SALARIE SET TAUX = TAUX * 2 WHERE MATRICULE = \"M001\""));
    m->DebutBlocTransactionnel();
    for (int i = 0; i < 5; ++i)
        m->EnvoyerRequete(
            QStringLiteral("INSERT INTO CONTRAT (MATRICULE, LIBELLE) VALUES (\"M003\", \"Bloc %1\")").arg(i));
    // Finds its row only if the inserts queued before it run first, so the block must keep its
    // order. Four of the five rows remain.
    m->EnvoyerRequete(QStringLiteral("DELETE FROM CONTRAT WHERE LIBELLE = \"Bloc 2\""));
    m->FinBlocTransactionnel();
    {
        // Gives eight rows: two for M001, five for M003 (Crochets and four of the block) and one
        // for M020. Sorting on NUM as well fixes the order within an employee, so the two engines'
        // lists can be compared line by line.
        auto q = QELBdd::CreerRequete(Db,
                                      QStringLiteral("SELECT S.MATRICULE, S.NOM, S.NOTE, S.ENTREE, S.TAUX, C.LIBELLE "
                                                     "FROM SALARIE S LEFT JOIN CONTRAT C ON C.MATRICULE = S.MATRICULE "
                                                     "ORDER BY S.MATRICULE, C.NUM"),
                                      true);
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList valeurs;
            // Nulls are spelt out, so that they differ both from an empty text and from the name
            // NULL of M003.
            for (int i = 0; i < q->FieldCount(); ++i)
                valeurs.append(q->Fields(i)->IsNull() ? QStringLiteral("<null>") : q->Fields(i)->AsString());
            lu.append(valeurs.join(u'|'));
        }
    }
    return lu;
}

TEST_F(MariaDbMoteurWebService, UneSessionLaisseLaMemeBaseQueLeMoteurMySQL)
{
    // The MySQL engine gets a base of its own. Both start empty, with the same schema, so that the
    // automatic numbers match as well.
    const QString baseMySql = Serveur.CreateScratchDatabase(QStringLiteral("qelws"));
    {
        auto c = NouvelleConnexion(baseMySql);
        c->Executer(Schema);
    }
    QStringList luMySql, luWeb;
    {
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_MY.STRUCT")), Structure);
        TQELDataBase db;
        db.SetDatabaseName(QStringLiteral("MY"));
        db.SetRepertoireStructure(Dossier.path());
        // For this engine the address is host:port, followed by the server's password, with the
        // user at the end. BaseWeb passes a URL and no password, because there it is the service
        // that logs on.
        db.CreerMoteur(QELClassesMoteur::Classe(gmMySQL), Serveur.Host + u':' + QString::number(Serveur.Port),
                       Serveur.Password, baseMySql, QString(), Serveur.User);
        db.Open();
        luMySql = Session(&db);
    }
    {
        auto db = BaseWeb(QStringLiteral("WEB"), Base);
        luWeb = Session(db.get());
        // Closed before the dumps are taken, so no write is still on its way.
        db->Close();
    }
    EXPECT_EQ(luWeb, luMySql);
    EXPECT_GE(luWeb.size(), 8);
    // The bracketed insert's id is its row's, on each base.
    EXPECT_TRUE(luWeb.contains(QStringLiteral("ID[]=4"))) << luWeb.join(u'\n').toStdString();
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT NUM, MATRICULE FROM CONTRAT WHERE LIBELLE = 'Crochets'")),
              QStringList{"4|M003"});
    const QString dumpMySql = Dump(baseMySql);
    // Two failed or empty dumps could also be equal; this makes sure that there are rows in what
    // is compared. The letter case is ignored because the server may store table names in lower
    // case.
    EXPECT_TRUE(dumpMySql.contains(QStringLiteral("INSERT INTO `salarie`"), Qt::CaseInsensitive))
        << dumpMySql.toStdString();
    // The dump includes the definition of each table with its next automatic number, so using up
    // an extra value on one side would show too.
    EXPECT_EQ(Dump(Base), dumpMySql);
    Serveur.DropDatabase(baseMySql);
}

// ---- Blocks ----------------------------------------------------------------------------------

TEST_F(MariaDbMoteurWebService, UnBlocDe650EcrituresVaEnTroisPostsToutOuRien)
{
    struct TCas
    {
        const char* Nom;
        int Fautive; // index of the statement that breaks the key, -1: none
    };
    // Index 10 falls in the first post of 300 and index 640 in the last one, when two posts have
    // already been accepted.
    const TCas cas[] = {{"sans erreur", -1}, {"erreur au premier post", 10}, {"erreur au dernier post", 640}};
    // The same open base serves the three cases, so each also shows that the engine has recovered
    // from the one before.
    auto db = BaseWeb(QStringLiteral("PAIE"), Base);
    TQELDAL* m = db->Moteur();
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        NouvelleConnexion()->Executer(QStringLiteral("DELETE FROM SALARIE"));
        // Emptied for each case, so that only the posts of this block are counted.
        QFile::resize(Journal, 0);
        m->DebutBlocTransactionnel();
        QString erreur;
        try {
            // The faulty statement takes the number 0 again and repeats the key B0 of the very
            // first insert.
            for (int i = 0; i < 650; ++i)
                m->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"B%1\", \"n\")")
                                      .arg(i == c.Fautive ? 0 : i));
            m->FinBlocTransactionnel();
        } catch (const std::exception& e) {
            // The error may come from a statement that fills a batch or from the end of the block.
            // Both lead here, and the block is then cancelled as a caller would do.
            erreur = MessageDe(e);
            m->AnnulerBlocTransactionnel();
        }
        const QStringList lignes = LireLignes(QStringLiteral("SELECT COUNT(*) FROM SALARIE"));
        QStringList posts;
        // A journal line starts with the action and one more word. What follows them is the number
        // of statements, with "fin" on the post that closes the block.
        for (const QString& l : LignesJournal()) {
            if (l.startsWith(QLatin1String("BlocTransactionnel")))
                posts.append(l.section(u' ', 2));
        }
        if (c.Fautive < 0) {
            EXPECT_TRUE(erreur.isEmpty()) << erreur.toStdString();
            EXPECT_EQ(lignes, QStringList{"650"});
            EXPECT_EQ(posts, (QStringList{"300", "300", "50 fin"}));
        } else {
            EXPECT_TRUE(erreur.startsWith(QStringLiteral("Le serveur à renvoyé une erreur"))) << erreur.toStdString();
            EXPECT_TRUE(erreur.contains(QStringLiteral("B0"))) << erreur.toStdString();
            // Also true for index 640: the 600 inserts of the first two posts were waiting in the
            // transaction and went with it.
            EXPECT_EQ(lignes, QStringList{"0"});
        }
        EXPECT_FALSE(m->BlocTransactionnelActif());
    }
    // The program goes on: the base still takes writes.
    m->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE) VALUES (\"APRES\")"));
    // Closing waits for the write just queued, so the direct read below finds it.
    db->Close();
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT MATRICULE FROM SALARIE")), QStringList{"APRES"});
    EXPECT_FALSE(QELFinApplication::Demandee());
}

// A write forced synchronous inside a block is posted at once with the
// writes held before it, inside the block's transaction: its failure comes
// at once, and the block stays all or nothing.
TEST_F(MariaDbMoteurWebService, UneEcritureSynchroneDansUnBlocPartAussitotSansCasserLeBloc)
{
    auto db = BaseWeb(QStringLiteral("PAIE"), Base);
    TQELDAL* m = db->Moteur();
    TQELTable t;
    t.SetDataBase(db.get());
    t.SetTableName(QStringLiteral("SALARIE"));
    t.SetIndexFieldNames(QStringLiteral("MATRICULE"));
    // Makes this table's writes wait for the service's answer, whereas those sent with
    // EnvoyerRequete are held until the block sends them.
    t.SetForcerOrdreSynchrone(true);
    t.Open();
    const auto postsDeBloc = [this] {
        QStringList posts;
        for (const QString& l : LignesJournal())
            if (l.startsWith(QLatin1String("BlocTransactionnel")))
                posts.append(l.section(u' ', 2));
        return posts;
    };

    // Accepted: sent at once, seen by nobody until the block ends.
    QFile::resize(Journal, 0);
    m->DebutBlocTransactionnel();
    // Held by the engine: no post leaves for it yet.
    m->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"S1\", \"tenu\")"));
    t.AppendRecord({QStringLiteral("S2"), QStringLiteral("synchrone")});
    // One post with both writes, S1 before S2, and no "fin": the block is still open on the
    // service.
    EXPECT_EQ(postsDeBloc(), QStringList{"2"});
    // The service has run both inserts but has not committed them.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT COUNT(*) FROM SALARIE")), QStringList{"0"});
    m->FinBlocTransactionnel();
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT MATRICULE FROM SALARIE ORDER BY MATRICULE")),
              (QStringList{"S1", "S2"}));

    // Refused: the caller hears of it before the block ends, and nothing of
    // the block stays.
    m->DebutBlocTransactionnel();
    m->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"S3\", \"tenu\")"));
    try {
        // S1 was committed by the block above, so the server rejects this insert while S3, sent
        // just before it in the same post, was fine.
        t.AppendRecord({QStringLiteral("S1"), QStringLiteral("doublon")});
        ADD_FAILURE() << "le doublon aurait dû être refusé aussitôt";
    } catch (const TQELDALException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Le serveur à renvoyé une erreur")))
            << e.Message().toStdString();
    }
    // The failed record is still being entered in the table; it has to be given up before the
    // table can be used or closed.
    t.Cancel();
    // A refusal does not close the block by itself. The caller still has to end it, here with a
    // cancel that also removes S3.
    EXPECT_TRUE(m->BlocTransactionnelActif());
    m->AnnulerBlocTransactionnel();
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT MATRICULE FROM SALARIE ORDER BY MATRICULE")),
              (QStringList{"S1", "S2"}));
    db->Close();
}

// ---- Outages with writes queued --------------------------------------------------------------

TEST_F(MariaDbMoteurWebService, PannesAvecEcrituresEnAttente)
{
    // A suspended service lets the time-outs run, a killed one refuses connections until it is
    // started again, and the last kind does not come back at all.
    enum TPanne
    {
        Suspendu,
        TueEtRelance,
        ResteArrete
    };
    struct TCas
    {
        const char* Nom;
        TPanne Panne;
    };
    const TCas cas[] = {{"service suspendu puis repris", Suspendu},
                        {"service tué puis relancé", TueEtRelance},
                        {"service laissé arrêté", ResteArrete}};
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        NouvelleConnexion()->Executer(QStringLiteral("DELETE FROM SALARIE"));
        // A case that leaves the service stopped would otherwise deprive the next one of it. The
        // old port is asked for again.
        if (!Service)
            DemarrerService(Port);
        // Declared before the base, so it is still there to receive the traces of the base's
        // thread until that base is destroyed.
        TJournalCapture capture;
        auto db = BaseWeb(QStringLiteral("PAIE"), Base);
        TQELDAL* m = db->Moteur();
        m->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"AVANT\", \"a\")"));
        QStringList lu;
        lu = Lire(m, QStringLiteral("SELECT MATRICULE FROM SALARIE"));
        // A read waits for the writes queued before it, so the queue is empty when the outage
        // begins and the numbers below count only later writes.
        ASSERT_EQ(lu, QStringList{"AVANT"});

        // Kept because starting the service writes Port again.
        const int portService = Port;
        if (c.Panne == Suspendu)
            Signal(SIGSTOP);
        else
            Service.reset();
        // These return without an answer from the service: the writes are queued and the caller
        // goes on.
        for (int i = 1; i <= 3; ++i)
            m->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"P%1\", \"p\")").arg(i));
        // Depends on the insert of P2, so it would change nothing if the queue were sent out of
        // order.
        m->EnvoyerRequete(QStringLiteral("UPDATE SALARIE SET NOM = \"changé\" WHERE MATRICULE = \"P2\""));

        if (c.Panne == ResteArrete) {
            lu.clear();
            try {
                // The read cannot overtake the queue, so it is the read that reports the outage:
                // three inserts and one update make the four writes of the message.
                lu = Lire(m, QStringLiteral("SELECT MATRICULE FROM SALARIE"));
                ADD_FAILURE() << "la lecture aurait dû échouer";
            } catch (const TQELDALException& e) {
                EXPECT_TRUE(
                    e.Message().startsWith(QStringLiteral("Le serveur ne répond pas : 4 écriture(s) en attente")))
                    << e.Message().toStdString();
            }
            // The failed read has removed nothing from the queue.
            EXPECT_EQ(Moteur(*db)->NbEcrituresEnAttente(), 4);
            // Closing reports them again and keeps them.
            EXPECT_THROW(db->Close(), TQELDALException);
            // An outage is reported as an exception and does not ask the program to end.
            EXPECT_FALSE(QELFinApplication::Demandee());
            continue;
        }
        // The service stays away until two tries have failed, so the writes get through on a
        // repeated try and not on the first one.
        ASSERT_TRUE(capture.AttendreEssais(2));
        if (c.Panne == Suspendu)
            Signal(SIGCONT);
        else
            DemarrerService(portService);
        lu.clear();
        // Waits for the whole queue, so no pause is needed after the service is back.
        lu = Lire(m, QStringLiteral("SELECT CONCAT(MATRICULE, '=', NOM) FROM SALARIE ORDER BY MATRICULE"));
        // Each row is there once, though its write may have been posted more than once, and P2 has
        // its new name.
        EXPECT_EQ(lu, (QStringList{"AVANT=a", "P1=p", "P2=changé", "P3=p"}));
        const QList<int> delais = capture.DelaisEssaisSansReponse();
        ASSERT_GE(delais.size(), 2);
        if (c.Panne == Suspendu) {
            // The first try uses the normal delay and the second the longer one for a retry, both
            // as set in SetUp.
            EXPECT_EQ(delais.mid(0, 2), (QList<int>{1000, 1500}));
        }
        db->Close();
        EXPECT_FALSE(QELFinApplication::Demandee());
    }
}

// A synchronous post that got no answer is tried again behind the wait
// window; the service comes back while the window shows.
TEST_F(MariaDbMoteurWebService, UnEnvoiSynchroneReprisMontreLaFenetreDAttente)
{
    auto db = BaseWeb(QStringLiteral("PAIE"), Base);
    TQELMoteurWebService* moteur = Moteur(*db);
    // The service answers this one, so the connection is already in place when it is suspended.
    ASSERT_TRUE(moteur->BaseDeDonneesExiste(Base));
    TAttentesCaptures attentes;
    // Runs just before the task behind the window, so the service wakes when the retry begins. It
    // must be set before the suspension, as nothing else would wake the service.
    attentes.AvantTache = [this] { Signal(SIGCONT); };
    Signal(SIGSTOP);
    // The answer is still the right one: the caller does not notice the failed first try, apart
    // from the window.
    EXPECT_TRUE(moteur->BaseDeDonneesExiste(Base));
    // One window stands for one round of retries, and the first retry succeeded.
    ASSERT_EQ(attentes.Attentes.size(), 1);
    EXPECT_EQ(attentes.Attentes[0].Options.Titre, QStringLiteral("Envoi au serveur"));
    EXPECT_EQ(attentes.Attentes[0].Options.Texte, QStringLiteral("Veuillez patienter..."));
    // The first try had no window.
    EXPECT_TRUE(moteur->BaseDeDonneesExiste(Base));
    EXPECT_EQ(attentes.Attentes.size(), 1);
    EXPECT_FALSE(QELFinApplication::Demandee());
}

// A write posted again after the service restarted, its answer lost, is
// answered from the service's own base, not run twice: a plain count, an
// auto-increment value, the count of the last of several statements, a
// change of structure, an insert of a given key. A write that failed
// recorded nothing: posted again, it runs again.
TEST_F(MariaDbMoteurWebService, UneEcritureRenvoyeeApresUnRedemarrageNeSExecutePasDeuxFois)
{
    // TAUX starts at 0 and serves as a counter: each update that really runs leaves its mark on
    // it.
    NouvelleConnexion()->Executer(QStringLiteral("INSERT INTO SALARIE (MATRICULE, TAUX) VALUES ('R', 0)"));
    HCRYPTPROV contexteFixe = 0, contexteSecondaire = 0;
    HCRYPTKEY cleFixe = 0, cleSecondaire = 0;
    // The same two phrases as in the service's configuration, so the service can read what is
    // encrypted here.
    CryptageAES::CreerCle(TQELMoteurWebService::PhraseFixeParDefaut, contexteFixe, cleFixe);
    CryptageAES::CreerCle(PhraseSecondaire, contexteSecondaire, cleSecondaire);
    // The fixed key is passed first and the secondary one second, in the same order as for the
    // decryption below.
    const auto chiffre = [&](const QString& texte) {
        return CryptageAES::EncrypterDouble(cleFixe, cleSecondaire, texte);
    };
    // Each post proves the session the last opening gave, as the engine does.
    QString idSession;
    QByteArray secretSession;
    // Posts with curl and not through the engine, because the test has to repeat a write with the
    // same number at a moment of its choosing.
    const auto poster = [&](const QString& action, const QJsonObject& corps) {
        // Serialised once: the signature covers these very bytes, so the body that is sent must
        // not be built a second time.
        const QByteArray octets = QJsonDocument(corps).toJson(QJsonDocument::Compact);
        // The body is read from the standard input, and data-binary sends it without touching it,
        // as the signature requires.
        QStringList arguments{QStringLiteral("-sS"), QStringLiteral("--data-binary"), QStringLiteral("@-"),
                              QStringLiteral("-H"), QStringLiteral("Content-Type: application/json")};
        // There is no session before the first opening, so that post goes without the header.
        if (!idSession.isEmpty())
            arguments << QStringLiteral("-H")
                      << QString::fromLatin1(CryptageAES::EnteteSession + ": " + idSession.toLatin1() + ' '
                                             + CryptageAES::SignatureSession(secretSession, action, octets));
        arguments << Url() + QStringLiteral("ServiceQelProd.svc/") + action;
        const QString reponse = QString::fromUtf8(qeltest::ExecuterCommande(QStringLiteral("curl"), arguments, octets));
        // The answer to an opening carries the session, encrypted: an identifier, a colon, then
        // the secret in hexadecimal. The posts after it are signed with that secret.
        if (action == u"OuvrirConnexion") {
            const QString ss = CryptageAES::DecrypterDouble(
                cleFixe, cleSecondaire,
                QJsonDocument::fromJson(reponse.toUtf8()).object().value(QStringLiteral("Ss")).toString());
            idSession = ss.section(u':', 0, 0);
            secretSession = QByteArray::fromHex(ss.section(u':', 1).toLatin1());
        }
        return reponse;
    };
    const QJsonObject ouverture{{QStringLiteral("Db"), chiffre(Base)},
                                {QStringLiteral("Dbf"), QString()},
                                {QStringLiteral("Erc"), QStringLiteral("false")},
                                {QStringLiteral("Dbr"), QStringLiteral("false")}};
    // Nr is the number by which a repeated write is recognised: the same one means the same write.
    // Cai is added only when the automatic value is wanted as the answer in place of a count.
    const auto ecriture = [&](const QString& requete, const QString& numero, bool autoInc) {
        QJsonObject o{{QStringLiteral("Rq"), chiffre(requete)},
                      {QStringLiteral("Db"), chiffre(Base)},
                      {QStringLiteral("Tb"), chiffre(QStringLiteral("SALARIE"))},
                      {QStringLiteral("Dbr"), QStringLiteral("false")},
                      {QStringLiteral("Nr"), numero}};
        if (autoInc)
            o.insert(QStringLiteral("Cai"), QStringLiteral("NUM"));
        return o;
    };
    // A new process has none of the memory of the old one, so only what is stored in the base can
    // tell it that a write was done. It also needs a new session before it accepts posts.
    const auto redemarrer = [&]() {
        const int port = Port;
        Service.reset();
        DemarrerService(port);
        poster(QStringLiteral("OuvrirConnexion"), ouverture);
    };
    struct Cas
    {
        const char* Nom;
        QString Action;
        QString Requete;
        bool AutoInc;
        // Query read directly on the base, to be compared with UneFois after the first post and
        // again after the second.
        QString Controle;
        QStringList UneFois;
        QString Reponse; // none: the new auto-increment value, read back by
        QString RequeteValeur = QString();
    };
    // The order matters. TAUX goes from 0 to 1, then to 11, so the second statement of that case,
    // for values above 100, touches no row and the answer is 0. The table RENVOI made by one case
    // is used by the last.
    const Cas cas[] = {
        {"un compte",
         QStringLiteral("Update"),
         QStringLiteral("UPDATE SALARIE SET TAUX = TAUX + 1"),
         false,
         QStringLiteral("SELECT CAST(TAUX AS SIGNED) FROM SALARIE"),
         {"1"},
         QStringLiteral("1")},
        {"une valeur auto-incrémentée",
         QStringLiteral("Insert"),
         QStringLiteral("INSERT INTO CONTRAT (MATRICULE, LIBELLE) VALUES ('R', 'Renvoi')"),
         true,
         QStringLiteral("SELECT COUNT(*) FROM CONTRAT WHERE LIBELLE = 'Renvoi'"),
         {"1"},
         QString(),
         QStringLiteral("SELECT NUM FROM CONTRAT WHERE LIBELLE = 'Renvoi'")},
        // Run again, these would fail on the key they inserted the first time.
        {"une clé donnée",
         QStringLiteral("Insert"),
         QStringLiteral("INSERT INTO CONTRAT (NUM, MATRICULE, LIBELLE) VALUES (700, 'R', 'Clé')"),
         false,
         QStringLiteral("SELECT COUNT(*) FROM CONTRAT WHERE NUM = 700"),
         {"1"},
         QStringLiteral("1")},
        {"une valeur auto-incrémentée donnée",
         QStringLiteral("Insert"),
         QStringLiteral("INSERT INTO CONTRAT (NUM, MATRICULE, LIBELLE) VALUES (500, 'R', 'Donnée')"),
         true,
         QStringLiteral("SELECT COUNT(*) FROM CONTRAT WHERE NUM = 500"),
         {"1"},
         QStringLiteral("500")},
        {"plusieurs valeurs auto-incrémentées, la première rendue",
         QStringLiteral("Insert"),
         QStringLiteral("INSERT INTO CONTRAT (MATRICULE, LIBELLE) VALUES ('R', 'Lot 1'), ('R', 'Lot 2')"),
         true,
         QStringLiteral("SELECT COUNT(*) FROM CONTRAT WHERE LIBELLE LIKE 'Lot %'"),
         {"2"},
         QString(),
         QStringLiteral("SELECT MIN(NUM) FROM CONTRAT WHERE LIBELLE LIKE 'Lot %'")},
        {"plusieurs instructions",
         QStringLiteral("Requete"),
         QStringLiteral("UPDATE SALARIE SET TAUX = TAUX + 10; UPDATE SALARIE SET NOM = 'Renvoi' WHERE TAUX > 100"),
         false,
         QStringLiteral("SELECT CAST(TAUX AS SIGNED) FROM SALARIE"),
         {"11"},
         QStringLiteral("0")},
        {"un changement de structure",
         QStringLiteral("Requete"),
         QStringLiteral("CREATE TABLE RENVOI (X INT)"),
         false,
         QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"
                        " AND TABLE_NAME = 'RENVOI'"),
         {"1"},
         QStringLiteral("0")},
        // No auto-increment column, no key: no value made, the answer is 0,
        // and the insert run again is rolled back.
        {"une valeur demandée sans colonne auto-incrémentée",
         QStringLiteral("Insert"),
         QStringLiteral("INSERT INTO RENVOI (X) VALUES (1)"),
         true,
         QStringLiteral("SELECT COUNT(*) FROM RENVOI"),
         {"1"},
         QStringLiteral("0")},
    };
    poster(QStringLiteral("OuvrirConnexion"), ouverture);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A fresh number for each case, kept for both of its posts.
        const QString numero = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("-1");
        const QString premiere = poster(c.Action, ecriture(c.Requete, numero, c.AutoInc));
        EXPECT_EQ(LireLignes(c.Controle), c.UneFois);
        // Stands for the lost answer: the write is done, then the service disappears before the
        // client could know.
        redemarrer();
        // The client must get the very answer it missed, whether that is a count or an automatic
        // value.
        EXPECT_EQ(poster(c.Action, ecriture(c.Requete, numero, c.AutoInc)), premiere);
        EXPECT_EQ(LireLignes(c.Controle), c.UneFois);
        // A null Reponse means that the value could not be known beforehand and is read back from
        // the table. An empty text would not do, since isNull tells the two apart.
        EXPECT_EQ(premiere, c.Reponse.isNull() ? LireLignes(c.RequeteValeur).value(0) : c.Reponse);
    }
    // Another number runs.
    EXPECT_EQ(poster(QStringLiteral("Update"),
                     ecriture(QStringLiteral("UPDATE SALARIE SET TAUX = TAUX + 1"),
                              QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("-2"), false)),
              QStringLiteral("1"));
    // 11 from the cases above plus one: the same text under another number is another write.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT CAST(TAUX AS SIGNED) FROM SALARIE")), QStringList{"12"});
    // The write's own duplicate key is its failure, not a sign that it ran:
    // nothing is recorded and, posted again, it fails again.
    const QString doublon = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("-3");
    // R has been in the table since the start of the test, so this insert fails each time it is
    // run.
    const QString insertion = QStringLiteral("INSERT INTO SALARIE (MATRICULE, TAUX) VALUES ('R', 5)");
    const QString echec = poster(QStringLiteral("Insert"), ecriture(insertion, doublon, false));
    EXPECT_TRUE(echec.contains(QStringLiteral("Duplicate entry"))) << qPrintable(echec);
    redemarrer();
    EXPECT_EQ(poster(QStringLiteral("Insert"), ecriture(insertion, doublon, false)), echec);
    // Neither failed post added a row.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT COUNT(*) FROM SALARIE")), QStringList{"1"});
    // These handles are not released by an object's destructor, so each pair has to be given back
    // here.
    CryptageAES::LibererCle(contexteFixe, cleFixe);
    CryptageAES::LibererCle(contexteSecondaire, cleSecondaire);
}

// A client folder's files kept in step with the service's copy: written
// at closing, compared (MD5, size, kinds) at opening, fetched one by one.
TEST_F(MariaDbMoteurWebService, LesFichiersDUnDossierSeSynchronisentAvecLeService)
{
    auto db = BaseWeb(QStringLiteral("PAIE"), Base);
    TQELMoteurWebService* moteur = Moteur(*db);
    // A Windows path on the client. On the service only its last part, DOSSIER1, is kept, under a
    // folder named after the base.
    const QString dossierClient = QStringLiteral("C:\\Paie\\DOSSIER1");
    // The accents and the tick take several bytes each, so sizes and hashes must be taken from the
    // UTF-8 form and not from the number of characters.
    const QString contenu = QStringLiteral("{\\rtf1 Été}\r\nligne 2 ✓");
    // The arguments are the folder, the names to remove, then the name and content of the file to
    // write. Here nothing is removed.
    moteur->EnvoyerFichiers(dossierClient, QString(), QStringLiteral("bulletin.rtf"), contenu);
    moteur->EnvoyerFichiers(dossierClient, QString(), QStringLiteral("autre.rtf"), QStringLiteral("x"));
    moteur->EnvoyerFichiers(dossierClient, QString(), QStringLiteral("trace.log"), QStringLiteral("y"));
    const QString copie = Dossier.filePath(QStringLiteral("fichiers/") + Base + QStringLiteral("/DOSSIER1/"));
    QFile bulletin(copie + QStringLiteral("bulletin.rtf"));
    ASSERT_TRUE(bulletin.open(QIODevice::ReadOnly));
    EXPECT_EQ(bulletin.readAll(), contenu.toUtf8());

    // Builds one entry of the form path=value, as both lists expect: one gives the hash of each
    // file and the other its size.
    const auto lignes = [&](const QString& nom, const QString& valeur) {
        return QStringList{dossierClient + u'\\' + nom + u'=' + valeur};
    };
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(contenu.toUtf8(), QCryptographicHash::Md5).toHex());
    const QString taille = QString::number(contenu.toUtf8().size());
    QString nonTrouves;
    // The client holds bulletin.rtf as it is and a file the service lacks;
    // autre.rtf is to fetch; trace.log is of another kind.
    EXPECT_EQ(moteur->ObtenirFichiersModifies(
                  dossierClient,
                  lignes(QStringLiteral("bulletin.rtf"), md5) + lignes(QStringLiteral("absent.rtf"), md5),
                  lignes(QStringLiteral("bulletin.rtf"), taille) + lignes(QStringLiteral("absent.rtf"), taille),
                  {QStringLiteral(".rtf")}, nonTrouves),
              QStringLiteral("DOSSIER1\\autre.rtf;"));
    // The service cannot judge a file it does not have: it returns the name alone, ended by a
    // semicolon.
    EXPECT_EQ(nonTrouves, QStringLiteral("absent.rtf;"));
    // A different hash or size: fetched too.
    EXPECT_EQ(moteur->ObtenirFichiersModifies(dossierClient, lignes(QStringLiteral("bulletin.rtf"), md5),
                                              lignes(QStringLiteral("bulletin.rtf"), QStringLiteral("1")),
                                              {QStringLiteral(".rtf")}, nonTrouves),
              QStringLiteral("DOSSIER1\\autre.rtf;DOSSIER1\\bulletin.rtf;"));
    // The result of the earlier call has been replaced and not added to.
    EXPECT_EQ(nonTrouves, QString());
    // The name comes in the form that the comparison returned, relative to the base's folder.
    EXPECT_EQ(moteur->RecevoirFichier(QStringLiteral("DOSSIER1\\bulletin.rtf")), contenu);

    // With no name to write, the call only removes files. The semicolon separates the names.
    moteur->EnvoyerFichiers(dossierClient, QStringLiteral("autre.rtf;trace.log"), QString(), QString());
    EXPECT_FALSE(QFile::exists(copie + QStringLiteral("autre.rtf")));
    EXPECT_FALSE(QFile::exists(copie + QStringLiteral("trace.log")));
    EXPECT_TRUE(QFile::exists(copie + QStringLiteral("bulletin.rtf")));

    // A name that would leave the base's folder is refused, nothing written;
    // a file that cannot be fetched gives an empty text.
    EXPECT_THROW(moteur->EnvoyerFichiers(dossierClient, QStringLiteral("bulletin.rtf"),
                                         QStringLiteral("..\\..\\evasion.txt"), QStringLiteral("z")),
                 TQELDALException);
    // The same call asked for this file to be removed. It is still there, so the bad name is
    // refused before any part of the request is carried out.
    EXPECT_TRUE(QFile::exists(copie + QStringLiteral("bulletin.rtf")));
    // Going up twice from DOSSIER1 leads to this folder, where the file would have landed.
    EXPECT_TRUE(QDir(Dossier.filePath(QStringLiteral("fichiers"))).entryList({QStringLiteral("evasion*")}).isEmpty());
    // This path leads to the service's own configuration, which does exist: the empty text comes
    // from the refusal and not from a missing file.
    EXPECT_EQ(moteur->RecevoirFichier(QStringLiteral("..\\..\\service.conf")), QString());
    EXPECT_EQ(moteur->RecevoirFichier(QStringLiteral("DOSSIER1\\absent.rtf")), QString());
}

// ---- Errors of queued writes, keys, order -----------------------------------------------------

TEST_F(MariaDbMoteurWebService, UneEcritureRefuseeEstLeveeUneFoisEtLesSuivantesArrivent)
{
    auto db = BaseWeb(QStringLiteral("PAIE"), Base);
    TQELDAL* m = db->Moteur();
    // All three calls return at once. The second write repeats a key, but nobody is waiting for
    // its answer at that moment.
    m->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE) VALUES (\"K1\")"));
    m->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE) VALUES (\"K1\")"));
    m->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE) VALUES (\"K2\")"));
    QStringList lu;
    try {
        // The read is the first call that waits for the queue, so it raises the error kept from
        // the second insert instead of giving rows.
        lu = Lire(m, QStringLiteral("SELECT MATRICULE FROM SALARIE"));
        ADD_FAILURE() << "l'erreur de la deuxième écriture aurait dû être levée";
    } catch (const TQELDALException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Le serveur à renvoyé une erreur")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("K1"))) << e.Message().toStdString();
    }
    // Raised once; the write after the failed one was sent.
    m->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE) VALUES (\"K3\")"));
    lu.clear();
    // This read works, so the error is no longer held, and K2 is there although it was queued
    // behind the failed write.
    lu = Lire(m, QStringLiteral("SELECT MATRICULE FROM SALARIE ORDER BY MATRICULE"));
    EXPECT_EQ(lu, (QStringList{"K1", "K2", "K3"}));
}

TEST_F(MariaDbMoteurWebService, AucuneLectureNeDepasseUneEcriture)
{
    auto db = BaseWeb(QStringLiteral("PAIE"), Base);
    TQELDAL* m = db->Moteur();
    m->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE, TAUX) VALUES (\"O\", 0)"));
    // Each round queues 40 updates and reads at once. The expected values are 40, 80 and so on up
    // to 200; a read that passed even one update would show less.
    for (int tour = 1; tour <= 5; ++tour) {
        for (int i = 0; i < 40; ++i)
            m->EnvoyerRequete(QStringLiteral("UPDATE SALARIE SET TAUX = TAUX + 1 WHERE MATRICULE = \"O\""));
        QStringList lu;
        lu = Lire(m, QStringLiteral("SELECT CAST(TAUX AS SIGNED) FROM SALARIE"));
        EXPECT_EQ(lu, QStringList{QString::number(tour * 40)});
    }
}

// The caller of an auto-increment insert posts it itself while it waits for
// the value. When that post gets no answer, the transaction thread carries
// the round of tries on, and the value comes once the service is back, the
// insert made once.
TEST_F(MariaDbMoteurWebService, UneInsertionAutoIncrementeeSansReponseEstRepriseParLeThread)
{
    // Declared before the base, so that it outlives the thread whose traces it collects.
    TJournalCapture capture;
    auto db = BaseWeb(QStringLiteral("PAIE"), Base);
    TQELDAL* m = db->Moteur();
    // Also makes sure that the connection works and nothing is queued before the service is
    // suspended.
    ASSERT_EQ(Lire(m, QStringLiteral("SELECT COUNT(*) FROM CONTRAT")), QStringList{"0"});
    Signal(SIGSTOP);
    // The insert below blocks this thread until it has its value, so another one must wake the
    // service.
    std::thread reprise([this, &capture] {
        // The caller's own try, then one of the thread's.
        capture.AttendreEssais(2);
        // Sent even when the wait for two tries reached its deadline, or the insert would be left
        // without a service.
        Signal(SIGCONT);
    });
    qint64 id = -1;
    try {
        id = m->ExecuterSQLInsert(
            nullptr, QStringLiteral("INSERT INTO CONTRAT (MATRICULE, LIBELLE) VALUES (\"A\", \"repris\")"), true);
    } catch (...) {
        // Destroying a thread that has not been joined ends the whole program, so it is joined
        // before the exception goes on.
        reprise.join();
        throw;
    }
    reprise.join();
    // 1000 is the delay of the caller's own try, 1500 that of the thread's.
    EXPECT_EQ(capture.DelaisEssaisSansReponse().mid(0, 2), (QList<int>{1000, 1500}));
    EXPECT_GT(id, 0);
    // Exactly one row, with the number returned: the suspended service may still hold the first
    // post and receive the second after waking, yet the insert is made once.
    EXPECT_EQ(Lire(m, QStringLiteral("SELECT NUM FROM CONTRAT")), QStringList{QString::number(id)});
    db->Close();
    EXPECT_FALSE(QELFinApplication::Demandee());
}

TEST_F(MariaDbMoteurWebService, UneMauvaiseCleSecondaireEchoueAussitot)
{
    TJournalCapture capture;
    // The wrong phrase is as long as the right one, 16 characters, so it is refused for its
    // content and not for its length.
    auto db = BaseWeb(QStringLiteral("PAIE"), Base, false, QStringLiteral("Mauvaise-cle-16c"));
    try {
        db->Open();
        ADD_FAILURE() << "la connexion aurait dû être refusée";
    } catch (const std::exception& e) {
        EXPECT_TRUE(MessageDe(e).contains(QStringLiteral("clé de chiffrement refusée"))) << MessageDe(e).toStdString();
    }
    // Refused by the server at the first request, not tried again.
    EXPECT_TRUE(capture.DelaisEssaisSansReponse().isEmpty());
    // The opening was turned away before the service noted it as an action.
    EXPECT_EQ(LignesJournal().filter(QStringLiteral("OuvrirConnexion")).size(), 0);
    EXPECT_FALSE(Moteur(*db)->Connecte());
}

TEST_F(MariaDbMoteurWebService, SansFichierDeCleLaConnexionEstRefuseeAvantToutEnvoi)
{
    // Points the settings at an empty folder inside the temporary one, so no key file is named and
    // the settings of the machine play no part.
    QELRegistre::DefinirRepertoire(Dossier.filePath(QStringLiteral("registre")));
    auto db = BaseWeb(QStringLiteral("PAIE"), Base, false, QString());
    try {
        db->Open();
        ADD_FAILURE() << "la connexion aurait dû être refusée";
    } catch (const TQELDALException& e) {
        // The message names the setting to fill in.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("FichierCle"))) << e.Message().toStdString();
    }
    // No request reached the service, which shows that the key is checked on the client first.
    EXPECT_TRUE(LignesJournal().isEmpty());

    // The key file named in the settings, readable by its owner alone.
    const QString fichier = Dossier.filePath(QStringLiteral("cle.txt"));
    // The line end is not part of the phrase; the last opening works, so it is left out when the
    // file is read.
    EcrireOctets(fichier, PhraseSecondaire.toUtf8() + '\n');
    // Being readable by the group is enough for the file to be refused, even though its content is
    // right.
    QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TQELMoteurWebService::CleReglages, TQELMoteurWebService::ValeurFichierCle,
                        fichier);
    auto db2 = BaseWeb(QStringLiteral("PAIE"), Base, false, QString());
    EXPECT_THROW(db2->Open(), TQELDALException);
    // Only the permissions change between the two openings; the setting and the content stay the
    // same.
    QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto db3 = BaseWeb(QStringLiteral("PAIE"), Base, false, QString());
    db3->Open();
    QStringList lu;
    lu = Lire(db3->Moteur(), QStringLiteral("SELECT COUNT(*) FROM SALARIE"));
    EXPECT_EQ(lu, QStringList{"0"});
    // The redirection holds for the whole process, so it is undone for the tests that follow.
    QELRegistre::DefinirRepertoire(QString());
}

TEST_F(MariaDbMoteurWebService, TlsRefuseSansSonAutoriteEtAccepteAvec)
{
    // A certificate for 127.0.0.1 made here; its own CA is itself.
    const auto [Certificat, Cle] = qeltest::CreerCertificatAutoSigne(Dossier.path());
    // The plain service started by SetUp is stopped, so the one using TLS is the only one running
    // and Port is its port.
    Service.reset();
    DemarrerService(0, {QStringLiteral("--certificat"), Certificat, QStringLiteral("--cle"), Cle});
    QELRegistre::DefinirRepertoire(Dossier.filePath(QStringLiteral("registre")));

    TJournalCapture capture;
    // The address is passed explicitly because BaseWeb uses http when none is given.
    auto refusee = BaseWeb(QStringLiteral("PAIE"), Base, false, PhraseSecondaire, Url(QStringLiteral("https")));
    try {
        refusee->Open();
        ADD_FAILURE() << "le certificat aurait dû être refusé";
    } catch (const std::exception& e) {
        EXPECT_TRUE(MessageDe(e).contains(QStringLiteral("Erreur TLS"))) << MessageDe(e).toStdString();
    }
    EXPECT_FALSE(Moteur(*refusee)->Connecte());
    // The client gives up during the TLS exchange, so no statement and no opening is sent to a
    // server it does not trust.
    EXPECT_TRUE(LignesJournal().isEmpty());

    // The certificate signed itself, so naming it as the authority is enough to have it accepted.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TWebPostService::CleReglages, QStringLiteral("FichierCA"), Certificat);
    auto acceptee = BaseWeb(QStringLiteral("PAIE"), Base, true, PhraseSecondaire, Url(QStringLiteral("https")));
    acceptee->Moteur()->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE) VALUES (\"TLS\")"));
    QStringList lu;
    // Waits for the queued insert, so both a write and a read have gone through the encrypted
    // connection.
    lu = Lire(acceptee->Moteur(), QStringLiteral("SELECT MATRICULE FROM SALARIE"));
    EXPECT_EQ(lu, QStringList{"TLS"});
    // The base is closed while the settings it was opened with are still in place.
    acceptee.reset();
    QELRegistre::DefinirRepertoire(QString());
}

} // namespace
