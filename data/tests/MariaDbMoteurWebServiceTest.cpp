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

namespace {

using qeltest::BaseMariaDb;
using qeltest::EcrireOctets;
using qeltest::ProcessusServeur;

// The rows of a read on the engine's base, values joined by "|".
QStringList Lire(TQELDAL* M, const QString& Requete)
{
    TQELDataSet D;
    M->ExecuterSQL(&D, Requete, true, false, false, true);
    QStringList Lignes;
    for (D.First(); !D.Eof(); D.Next()) {
        QStringList Valeurs;
        for (int i = 0; i < D.FieldCount(); ++i)
            Valeurs.append(D.Fields(i)->AsString());
        Lignes.append(Valeurs.join(u'|'));
    }
    return Lignes;
}

const QString PhraseSecondaire = QStringLiteral("Cle-Secondaire16");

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
        QELDALJournal::SetRecepteur([this](bool, const QString& Methode, const QString& Texte) {
            QMutexLocker G(&FVerrou);
            FLignes.append(Methode + QStringLiteral(" | ") + Texte);
        });
    }
    ~TJournalCapture() { QELDALJournal::SetRecepteur({}); }
    QStringList Lignes() const
    {
        QMutexLocker G(&FVerrou);
        return FLignes;
    }
    // The delays of the tries that got no answer, in order.
    QList<int> DelaisEssaisSansReponse() const
    {
        static const QRegularExpression Essai(
            QStringLiteral("essai \\d+ sans réponse du serveur \\(délai (\\d+) ms\\)"));
        QList<int> D;
        for (const QString& L : Lignes()) {
            const auto M = Essai.match(L);
            if (M.hasMatch())
                D.append(M.captured(1).toInt());
        }
        return D;
    }
    // Waits (with a deadline) until N tries got no answer.
    bool AttendreEssais(int N) const
    {
        const QDeadlineTimer Limite(60000);
        while (!Limite.hasExpired()) {
            if (DelaisEssaisSansReponse().size() >= N)
                return true;
            QThread::yieldCurrentThread();
        }
        return false;
    }

private:
    mutable QMutex FVerrou;
    QStringList FLignes;
};

class MariaDbMoteurWebService : public BaseMariaDb
{
protected:
    void SetUp() override
    {
        BaseMariaDb::SetUp();
        ASSERT_TRUE(Dossier.isValid());
        QELFinApplication::Reinitialiser();
        // Short time-outs; the retry form decides at once.
        TDelaisWebService& D = TQELMoteurWebService::Delais();
        D.Connexion = 3000;
        D.Normal = 1000;
        D.Relance = 1500;
        D.Troisieme = 2000;
        D.Long = 3000;
        D.PauseEntreEssais = 0;
        D.DecompteSecondes = 0;
        TQELMoteurWebService::EnregistrerClasse();
        TQELMoteurMySQL::EnregistrerClasse();
        Journal = Dossier.filePath(QStringLiteral("service.log"));
        Config = EcrireConfig(PhraseSecondaire);
        NouvelleConnexion()->Executer(Schema);
        DemarrerService();
    }
    void TearDown() override
    {
        Service.reset();
        BaseMariaDb::TearDown();
    }

    QString EcrireConfig(const QString& Phrase, const QString& Nom = QStringLiteral("service.conf"))
    {
        const QString Chemin = Dossier.filePath(Nom);
        EcrireOctets(Chemin,
                     QStringLiteral("hote=%1\nport=%2\nutilisateur=%3\nmotdepasse=%4\nphrasefixe=%5\n"
                                    "phrasesecondaire=%6\njournal=%7\nfichiers=%8\n")
                         .arg(Serveur.Host)
                         .arg(Serveur.Port)
                         .arg(Serveur.User, Serveur.Password, TQELMoteurWebService::PhraseFixeParDefaut, Phrase,
                              Journal, Dossier.filePath(QStringLiteral("fichiers")))
                         .toUtf8());
        QFile::setPermissions(Chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return Chemin;
    }

    void DemarrerService(int PortDemande = 0, const QStringList& Autres = {})
    {
        Service = std::make_unique<ProcessusServeur>(
            qeltest::ExecutableServiceSQLWeb(),
            QStringList{QStringLiteral("--config"), Config, QStringLiteral("--port"), QString::number(PortDemande)}
                + Autres,
            QRegularExpression(QStringLiteral("^Port: (\\d+)$")));
        Port = Service->Capture().toInt();
    }
    void Signal(int Numero) const { ::kill(static_cast<pid_t>(Service->Pid()), Numero); }

    QString Url(const QString& Schema = QStringLiteral("http")) const
    {
        return Schema + QStringLiteral("://127.0.0.1:") + QString::number(Port) + u'/';
    }

    // A logical database named Nom on Base through the web service.
    std::unique_ptr<TQELDataBase> BaseWeb(const QString& Nom, const QString& Base, bool Ouvrir = true,
                                          const QString& Cle = PhraseSecondaire, const QString& Adresse = {})
    {
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_") + Nom + QStringLiteral(".STRUCT")), Structure);
        auto Db = std::make_unique<TQELDataBase>();
        Db->SetDatabaseName(Nom);
        Db->SetRepertoireStructure(Dossier.path());
        Db->CreerMoteur(QELClassesMoteur::Classe(gmWebService), Adresse.isEmpty() ? Url() : Adresse, QString(), Base);
        if (!Cle.isEmpty())
            Moteur(*Db)->SetCleEncryptage(Cle);
        if (Ouvrir)
            Db->Open();
        return Db;
    }
    static TQELMoteurWebService* Moteur(TQELDataBase& Db) { return static_cast<TQELMoteurWebService*>(Db.Moteur()); }

    QStringList LignesJournal() const
    {
        QFile F(Journal);
        if (!F.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(F.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The base's rows as mariadb-dump writes them (no comments, no dates).
    QString Dump(const QString& NomBase) const
    {
        const QString Options = Dossier.filePath(QStringLiteral("client.cnf"));
        EcrireOctets(Options, "[client]\npassword=" + Serveur.Password.toUtf8() + "\n");
        QFile::setPermissions(Options, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess P;
        P.start(QStringLiteral("mariadb-dump"),
                {QStringLiteral("--defaults-file=") + Options, QStringLiteral("--skip-comments"),
                 QStringLiteral("--skip-dump-date"), QStringLiteral("-h"), Serveur.Host, QStringLiteral("-P"),
                 QString::number(Serveur.Port), QStringLiteral("-u"), Serveur.User, NomBase});
        if (!P.waitForFinished(60000) || P.exitCode() != 0)
            return QStringLiteral("échec de mariadb-dump : ") + QString::fromUtf8(P.readAllStandardError());
        return QString::fromUtf8(P.readAllStandardOutput());
    }

    QTemporaryDir Dossier;
    QString Journal;
    QString Config;
    std::unique_ptr<ProcessusServeur> Service;
    int Port = 0;
};

// ---- One session through both engines ------------------------------------------------------

// What a user's session does to its base; returns what it read, one line
// per row, so that the two engines' reads can be compared too.
QStringList Session(TQELDataBase* Db)
{
    QStringList Lu;
    TQELDAL* M = Db->Moteur();
    {
        TQELTable T;
        T.SetDataBase(Db);
        T.SetTableName(QStringLiteral("SALARIE"));
        T.SetIndexFieldNames(QStringLiteral("MATRICULE"));
        T.Open();
        const QList<QVariantList> Lignes = {
            {QStringLiteral("M001"), QStringLiteral("D'Artagnan \"le\" Gascon"), QStringLiteral("C:\\dossier\\"),
             QDateTime(QDate(2020, 1, 2), QTime(8, 30, 0)), 12.5},
            {QStringLiteral("M002"), QStringLiteral("Hélène Çà œuvre"), QVariant(), QDate(1999, 12, 31), QVariant()},
            {QStringLiteral("M003"), QStringLiteral("NULL"), QStringLiteral("a\\'b"), QVariant(), -0.25},
            {QStringLiteral("M004"), QStringLiteral("Petit"), QStringLiteral("ligne\r\nsuite"), QVariant(), 3.0},
        };
        for (const QVariantList& L : Lignes)
            T.AppendRecord(L);
        // A key change and a delete, written keyed on the old key.
        if (!T.Locate(QStringLiteral("MATRICULE"), QStringLiteral("M002")))
            throw std::runtime_error("M002 introuvable");
        T.Edit();
        T.FieldByName(QStringLiteral("MATRICULE"))->SetAsString(QStringLiteral("M020"));
        T.FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("clé changée"));
        T.Post();
        if (!T.Locate(QStringLiteral("MATRICULE"), QStringLiteral("M004")))
            throw std::runtime_error("M004 introuvable");
        T.Delete();
    }
    {
        TQELTable C;
        C.SetDataBase(Db);
        C.SetTableName(QStringLiteral("CONTRAT"));
        C.SetIndexFieldNames(QStringLiteral("NUM"));
        C.Open();
        for (const QString& Libelle : {QStringLiteral("CDI"), QStringLiteral("CDD « été »")}) {
            C.Append();
            C.FieldByName(QStringLiteral("MATRICULE"))->SetAsString(QStringLiteral("M001"));
            C.FieldByName(QStringLiteral("LIBELLE"))->SetAsString(Libelle);
            C.Post();
            // The new auto-increment value is in the record.
            Lu.append(QStringLiteral("NUM=") + C.FieldByName(QStringLiteral("NUM"))->AsString());
        }
    }
    const int Id = QELBdd::ExecuterSQLInsert(
        Db->DatabaseName(), QStringLiteral("INSERT INTO CONTRAT (MATRICULE, LIBELLE) VALUES (\"M020\", \"Intérim\")"),
        true);
    Lu.append(QStringLiteral("ID=") + QString::number(Id));
    M->EnvoyerRequete(QStringLiteral("UPDATE SALARIE SET TAUX = TAUX * 2 WHERE MATRICULE = \"M001\""));
    M->DebutBlocTransactionnel();
    for (int i = 0; i < 5; ++i)
        M->EnvoyerRequete(
            QStringLiteral("INSERT INTO CONTRAT (MATRICULE, LIBELLE) VALUES (\"M003\", \"Bloc %1\")").arg(i));
    M->EnvoyerRequete(QStringLiteral("DELETE FROM CONTRAT WHERE LIBELLE = \"Bloc 2\""));
    M->FinBlocTransactionnel();
    {
        auto Q = QELBdd::CreerRequete(Db,
                                      QStringLiteral("SELECT S.MATRICULE, S.NOM, S.NOTE, S.ENTREE, S.TAUX, C.LIBELLE "
                                                     "FROM SALARIE S LEFT JOIN CONTRAT C ON C.MATRICULE = S.MATRICULE "
                                                     "ORDER BY S.MATRICULE, C.NUM"),
                                      true);
        for (Q->First(); !Q->Eof(); Q->Next()) {
            QStringList Valeurs;
            for (int i = 0; i < Q->FieldCount(); ++i)
                Valeurs.append(Q->Fields(i)->IsNull() ? QStringLiteral("<null>") : Q->Fields(i)->AsString());
            Lu.append(Valeurs.join(u'|'));
        }
    }
    return Lu;
}

TEST_F(MariaDbMoteurWebService, UneSessionLaisseLaMemeBaseQueLeMoteurMySQL)
{
    const QString BaseMySQL = Serveur.CreateScratchDatabase(QStringLiteral("qelws"));
    {
        auto C = NouvelleConnexion(BaseMySQL);
        C->Executer(Schema);
    }
    QStringList LuMySQL, LuWeb;
    {
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_MY.STRUCT")), Structure);
        TQELDataBase Db;
        Db.SetDatabaseName(QStringLiteral("MY"));
        Db.SetRepertoireStructure(Dossier.path());
        Db.CreerMoteur(QELClassesMoteur::Classe(gmMySQL), Serveur.Host + u':' + QString::number(Serveur.Port),
                       Serveur.Password, BaseMySQL, QString(), Serveur.User);
        Db.Open();
        LuMySQL = Session(&Db);
    }
    {
        auto Db = BaseWeb(QStringLiteral("WEB"), Base);
        LuWeb = Session(Db.get());
        Db->Close();
    }
    EXPECT_EQ(LuWeb, LuMySQL);
    EXPECT_GE(LuWeb.size(), 8);
    const QString DumpMySQL = Dump(BaseMySQL);
    EXPECT_TRUE(DumpMySQL.contains(QStringLiteral("INSERT INTO `salarie`"), Qt::CaseInsensitive))
        << DumpMySQL.toStdString();
    EXPECT_EQ(Dump(Base), DumpMySQL);
    Serveur.DropDatabase(BaseMySQL);
}

// ---- Blocks ----------------------------------------------------------------------------------

TEST_F(MariaDbMoteurWebService, UnBlocDe650EcrituresVaEnTroisPostsToutOuRien)
{
    struct TCas
    {
        const char* Nom;
        int Fautive; // index of the statement that breaks the key, -1: none
    };
    const TCas Cas[] = {{"sans erreur", -1}, {"erreur au premier post", 10}, {"erreur au dernier post", 640}};
    auto Db = BaseWeb(QStringLiteral("PAIE"), Base);
    TQELDAL* M = Db->Moteur();
    for (const TCas& C : Cas) {
        SCOPED_TRACE(C.Nom);
        NouvelleConnexion()->Executer(QStringLiteral("DELETE FROM SALARIE"));
        QFile::resize(Journal, 0);
        M->DebutBlocTransactionnel();
        QString Erreur;
        try {
            for (int i = 0; i < 650; ++i)
                M->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"B%1\", \"n\")")
                                      .arg(i == C.Fautive ? 0 : i));
            M->FinBlocTransactionnel();
        } catch (const std::exception& E) {
            Erreur = MessageDe(E);
            M->AnnulerBlocTransactionnel();
        }
        const QStringList Lignes = LireLignes(QStringLiteral("SELECT COUNT(*) FROM SALARIE"));
        QStringList Posts;
        for (const QString& L : LignesJournal()) {
            if (L.startsWith(QLatin1String("BlocTransactionnel")))
                Posts.append(L.section(u' ', 2));
        }
        if (C.Fautive < 0) {
            EXPECT_TRUE(Erreur.isEmpty()) << Erreur.toStdString();
            EXPECT_EQ(Lignes, QStringList{"650"});
            EXPECT_EQ(Posts, (QStringList{"300", "300", "50 fin"}));
        } else {
            EXPECT_TRUE(Erreur.startsWith(QStringLiteral("Le serveur à renvoyé une erreur"))) << Erreur.toStdString();
            EXPECT_TRUE(Erreur.contains(QStringLiteral("B0"))) << Erreur.toStdString();
            EXPECT_EQ(Lignes, QStringList{"0"});
        }
        EXPECT_FALSE(M->BlocTransactionnelActif());
    }
    // The program goes on: the base still takes writes.
    M->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE) VALUES (\"APRES\")"));
    Db->Close();
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT MATRICULE FROM SALARIE")), QStringList{"APRES"});
    EXPECT_FALSE(QELFinApplication::Demandee());
}

// ---- Outages with writes queued --------------------------------------------------------------

TEST_F(MariaDbMoteurWebService, PannesAvecEcrituresEnAttente)
{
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
    const TCas Cas[] = {{"service suspendu puis repris", Suspendu},
                        {"service tué puis relancé", TueEtRelance},
                        {"service laissé arrêté", ResteArrete}};
    for (const TCas& C : Cas) {
        SCOPED_TRACE(C.Nom);
        NouvelleConnexion()->Executer(QStringLiteral("DELETE FROM SALARIE"));
        if (!Service)
            DemarrerService(Port);
        TJournalCapture Capture;
        auto Db = BaseWeb(QStringLiteral("PAIE"), Base);
        TQELDAL* M = Db->Moteur();
        M->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"AVANT\", \"a\")"));
        QStringList Lu;
        Lu = Lire(M, QStringLiteral("SELECT MATRICULE FROM SALARIE"));
        ASSERT_EQ(Lu, QStringList{"AVANT"});

        const int PortService = Port;
        if (C.Panne == Suspendu)
            Signal(SIGSTOP);
        else
            Service.reset();
        for (int i = 1; i <= 3; ++i)
            M->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"P%1\", \"p\")").arg(i));
        M->EnvoyerRequete(QStringLiteral("UPDATE SALARIE SET NOM = \"changé\" WHERE MATRICULE = \"P2\""));

        if (C.Panne == ResteArrete) {
            Lu.clear();
            try {
                Lu = Lire(M, QStringLiteral("SELECT MATRICULE FROM SALARIE"));
                ADD_FAILURE() << "la lecture aurait dû échouer";
            } catch (const TQELDALException& E) {
                EXPECT_TRUE(
                    E.Message().startsWith(QStringLiteral("Le serveur ne répond pas : 4 écriture(s) en attente")))
                    << E.Message().toStdString();
            }
            EXPECT_EQ(Moteur(*Db)->NbEcrituresEnAttente(), 4);
            // Closing reports them again and keeps them.
            EXPECT_THROW(Db->Close(), TQELDALException);
            EXPECT_FALSE(QELFinApplication::Demandee());
            continue;
        }
        ASSERT_TRUE(Capture.AttendreEssais(2));
        if (C.Panne == Suspendu)
            Signal(SIGCONT);
        else
            DemarrerService(PortService);
        Lu.clear();
        Lu = Lire(M, QStringLiteral("SELECT CONCAT(MATRICULE, '=', NOM) FROM SALARIE ORDER BY MATRICULE"));
        EXPECT_EQ(Lu, (QStringList{"AVANT=a", "P1=p", "P2=changé", "P3=p"}));
        const QList<int> Delais = Capture.DelaisEssaisSansReponse();
        ASSERT_GE(Delais.size(), 2);
        if (C.Panne == Suspendu) {
            EXPECT_EQ(Delais.mid(0, 2), (QList<int>{1000, 1500}));
        }
        Db->Close();
        EXPECT_FALSE(QELFinApplication::Demandee());
    }
}

// A synchronous post that got no answer is tried again behind the wait
// window; the service comes back while the window shows.
TEST_F(MariaDbMoteurWebService, UnEnvoiSynchroneReprisMontreLaFenetreDAttente)
{
    auto Db = BaseWeb(QStringLiteral("PAIE"), Base);
    TQELMoteurWebService* moteur = Moteur(*Db);
    ASSERT_TRUE(moteur->BaseDeDonneesExiste(Base));
    TAttentesCaptures attentes;
    attentes.AvantTache = [this] { Signal(SIGCONT); };
    Signal(SIGSTOP);
    EXPECT_TRUE(moteur->BaseDeDonneesExiste(Base));
    ASSERT_EQ(attentes.Attentes.size(), 1);
    EXPECT_EQ(attentes.Attentes[0].Options.Titre, QStringLiteral("Envoi au serveur"));
    EXPECT_EQ(attentes.Attentes[0].Options.Texte, QStringLiteral("Veuillez patienter..."));
    // The first try had no window.
    EXPECT_TRUE(moteur->BaseDeDonneesExiste(Base));
    EXPECT_EQ(attentes.Attentes.size(), 1);
    EXPECT_FALSE(QELFinApplication::Demandee());
}

// A write posted again after the service restarted, its answer lost, is
// answered from the service's own base, not run twice.
TEST_F(MariaDbMoteurWebService, UneEcritureRenvoyeeApresUnRedemarrageNeSExecutePasDeuxFois)
{
    NouvelleConnexion()->Executer(QStringLiteral("INSERT INTO SALARIE (MATRICULE, TAUX) VALUES ('R', 0)"));
    HCRYPTPROV contexteFixe = 0, contexteSecondaire = 0;
    HCRYPTKEY cleFixe = 0, cleSecondaire = 0;
    CryptageAES::CreerCle(TQELMoteurWebService::PhraseFixeParDefaut, contexteFixe, cleFixe);
    CryptageAES::CreerCle(PhraseSecondaire, contexteSecondaire, cleSecondaire);
    const auto chiffre = [&](const QString& texte) {
        return CryptageAES::EncrypterDouble(cleFixe, cleSecondaire, texte);
    };
    const auto poster = [&](const QString& action, const QJsonObject& corps) {
        return QString::fromUtf8(qeltest::ExecuterCommande(
            QStringLiteral("curl"),
            {QStringLiteral("-sS"), QStringLiteral("--data-binary"), QStringLiteral("@-"), QStringLiteral("-H"),
             QStringLiteral("Content-Type: application/json"), Url() + QStringLiteral("ServiceQelProd.svc/") + action},
            QJsonDocument(corps).toJson(QJsonDocument::Compact)));
    };
    const QJsonObject ouverture{{QStringLiteral("Db"), chiffre(Base)},
                                {QStringLiteral("Dbf"), QString()},
                                {QStringLiteral("Erc"), QStringLiteral("false")},
                                {QStringLiteral("Dbr"), QStringLiteral("false")}};
    const auto ecriture = [&](const QString& numero) {
        return QJsonObject{{QStringLiteral("Rq"), chiffre(QStringLiteral("UPDATE SALARIE SET TAUX = TAUX + 1"))},
                           {QStringLiteral("Db"), chiffre(Base)},
                           {QStringLiteral("Tb"), chiffre(QStringLiteral("SALARIE"))},
                           {QStringLiteral("Dbr"), QStringLiteral("false")},
                           {QStringLiteral("Nr"), numero}};
    };
    const QString numero = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("-1");
    poster(QStringLiteral("OuvrirConnexion"), ouverture);
    EXPECT_EQ(poster(QStringLiteral("Update"), ecriture(numero)), QStringLiteral("1"));
    const int port = Port;
    Service.reset();
    DemarrerService(port);
    poster(QStringLiteral("OuvrirConnexion"), ouverture);
    EXPECT_EQ(poster(QStringLiteral("Update"), ecriture(numero)), QStringLiteral("1"));
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT CAST(TAUX AS SIGNED) FROM SALARIE")), QStringList{"1"});
    // Another number runs.
    EXPECT_EQ(poster(QStringLiteral("Update"), ecriture(numero + u'0')), QStringLiteral("1"));
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT CAST(TAUX AS SIGNED) FROM SALARIE")), QStringList{"2"});
    CryptageAES::LibererCle(contexteFixe, cleFixe);
    CryptageAES::LibererCle(contexteSecondaire, cleSecondaire);
}

// A client folder's files kept in step with the service's copy: written
// at closing, compared (MD5, size, kinds) at opening, fetched one by one.
TEST_F(MariaDbMoteurWebService, LesFichiersDUnDossierSeSynchronisentAvecLeService)
{
    auto Db = BaseWeb(QStringLiteral("PAIE"), Base);
    TQELMoteurWebService* moteur = Moteur(*Db);
    const QString dossierClient = QStringLiteral("C:\\Paie\\DOSSIER1");
    const QString contenu = QStringLiteral("{\\rtf1 Été}\r\nligne 2 ✓");
    moteur->EnvoyerFichiers(dossierClient, QString(), QStringLiteral("bulletin.rtf"), contenu);
    moteur->EnvoyerFichiers(dossierClient, QString(), QStringLiteral("autre.rtf"), QStringLiteral("x"));
    moteur->EnvoyerFichiers(dossierClient, QString(), QStringLiteral("trace.log"), QStringLiteral("y"));
    const QString copie = Dossier.filePath(QStringLiteral("fichiers/") + Base + QStringLiteral("/DOSSIER1/"));
    QFile bulletin(copie + QStringLiteral("bulletin.rtf"));
    ASSERT_TRUE(bulletin.open(QIODevice::ReadOnly));
    EXPECT_EQ(bulletin.readAll(), contenu.toUtf8());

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
    EXPECT_EQ(nonTrouves, QStringLiteral("absent.rtf;"));
    // A different hash or size: fetched too.
    EXPECT_EQ(moteur->ObtenirFichiersModifies(dossierClient, lignes(QStringLiteral("bulletin.rtf"), md5),
                                              lignes(QStringLiteral("bulletin.rtf"), QStringLiteral("1")),
                                              {QStringLiteral(".rtf")}, nonTrouves),
              QStringLiteral("DOSSIER1\\autre.rtf;DOSSIER1\\bulletin.rtf;"));
    EXPECT_EQ(nonTrouves, QString());
    EXPECT_EQ(moteur->RecevoirFichier(QStringLiteral("DOSSIER1\\bulletin.rtf")), contenu);

    moteur->EnvoyerFichiers(dossierClient, QStringLiteral("autre.rtf;trace.log"), QString(), QString());
    EXPECT_FALSE(QFile::exists(copie + QStringLiteral("autre.rtf")));
    EXPECT_FALSE(QFile::exists(copie + QStringLiteral("trace.log")));
    EXPECT_TRUE(QFile::exists(copie + QStringLiteral("bulletin.rtf")));

    // A name that would leave the base's folder is refused, nothing written;
    // a file that cannot be fetched gives an empty text.
    EXPECT_THROW(moteur->EnvoyerFichiers(dossierClient, QStringLiteral("bulletin.rtf"),
                                         QStringLiteral("..\\..\\evasion.txt"), QStringLiteral("z")),
                 TQELDALException);
    EXPECT_TRUE(QFile::exists(copie + QStringLiteral("bulletin.rtf")));
    EXPECT_TRUE(QDir(Dossier.filePath(QStringLiteral("fichiers"))).entryList({QStringLiteral("evasion*")}).isEmpty());
    EXPECT_EQ(moteur->RecevoirFichier(QStringLiteral("..\\..\\service.conf")), QString());
    EXPECT_EQ(moteur->RecevoirFichier(QStringLiteral("DOSSIER1\\absent.rtf")), QString());
}

// ---- Errors of queued writes, keys, order -----------------------------------------------------

TEST_F(MariaDbMoteurWebService, UneEcritureRefuseeEstLeveeUneFoisEtLesSuivantesArrivent)
{
    auto Db = BaseWeb(QStringLiteral("PAIE"), Base);
    TQELDAL* M = Db->Moteur();
    M->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE) VALUES (\"K1\")"));
    M->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE) VALUES (\"K1\")"));
    M->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE) VALUES (\"K2\")"));
    QStringList Lu;
    try {
        Lu = Lire(M, QStringLiteral("SELECT MATRICULE FROM SALARIE"));
        ADD_FAILURE() << "l'erreur de la deuxième écriture aurait dû être levée";
    } catch (const TQELDALException& E) {
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Le serveur à renvoyé une erreur")))
            << E.Message().toStdString();
        EXPECT_TRUE(E.Message().contains(QStringLiteral("K1"))) << E.Message().toStdString();
    }
    // Raised once; the write after the failed one was sent.
    M->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE) VALUES (\"K3\")"));
    Lu.clear();
    Lu = Lire(M, QStringLiteral("SELECT MATRICULE FROM SALARIE ORDER BY MATRICULE"));
    EXPECT_EQ(Lu, (QStringList{"K1", "K2", "K3"}));
}

TEST_F(MariaDbMoteurWebService, AucuneLectureNeDepasseUneEcriture)
{
    auto Db = BaseWeb(QStringLiteral("PAIE"), Base);
    TQELDAL* M = Db->Moteur();
    M->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE, TAUX) VALUES (\"O\", 0)"));
    for (int Tour = 1; Tour <= 5; ++Tour) {
        for (int i = 0; i < 40; ++i)
            M->EnvoyerRequete(QStringLiteral("UPDATE SALARIE SET TAUX = TAUX + 1 WHERE MATRICULE = \"O\""));
        QStringList Lu;
        Lu = Lire(M, QStringLiteral("SELECT CAST(TAUX AS SIGNED) FROM SALARIE"));
        EXPECT_EQ(Lu, QStringList{QString::number(Tour * 40)});
    }
}

TEST_F(MariaDbMoteurWebService, UneMauvaiseCleSecondaireEchoueAussitot)
{
    TJournalCapture Capture;
    auto Db = BaseWeb(QStringLiteral("PAIE"), Base, false, QStringLiteral("Mauvaise-cle-16c"));
    try {
        Db->Open();
        ADD_FAILURE() << "la connexion aurait dû être refusée";
    } catch (const std::exception& E) {
        EXPECT_TRUE(MessageDe(E).contains(QStringLiteral("clé de chiffrement refusée"))) << MessageDe(E).toStdString();
    }
    // Refused by the server at the first request, not tried again.
    EXPECT_TRUE(Capture.DelaisEssaisSansReponse().isEmpty());
    EXPECT_EQ(LignesJournal().filter(QStringLiteral("OuvrirConnexion")).size(), 0);
    EXPECT_FALSE(Moteur(*Db)->Connecte());
}

TEST_F(MariaDbMoteurWebService, SansFichierDeCleLaConnexionEstRefuseeAvantToutEnvoi)
{
    QELRegistre::DefinirRepertoire(Dossier.filePath(QStringLiteral("registre")));
    auto Db = BaseWeb(QStringLiteral("PAIE"), Base, false, QString());
    try {
        Db->Open();
        ADD_FAILURE() << "la connexion aurait dû être refusée";
    } catch (const TQELDALException& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("FichierCle"))) << E.Message().toStdString();
    }
    EXPECT_TRUE(LignesJournal().isEmpty());

    // The key file named in the settings, readable by its owner alone.
    const QString Fichier = Dossier.filePath(QStringLiteral("cle.txt"));
    EcrireOctets(Fichier, PhraseSecondaire.toUtf8() + '\n');
    QFile::setPermissions(Fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TQELMoteurWebService::CleReglages, TQELMoteurWebService::ValeurFichierCle,
                        Fichier);
    auto Db2 = BaseWeb(QStringLiteral("PAIE"), Base, false, QString());
    EXPECT_THROW(Db2->Open(), TQELDALException);
    QFile::setPermissions(Fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto Db3 = BaseWeb(QStringLiteral("PAIE"), Base, false, QString());
    Db3->Open();
    QStringList Lu;
    Lu = Lire(Db3->Moteur(), QStringLiteral("SELECT COUNT(*) FROM SALARIE"));
    EXPECT_EQ(Lu, QStringList{"0"});
    QELRegistre::DefinirRepertoire(QString());
}

TEST_F(MariaDbMoteurWebService, TlsRefuseSansSonAutoriteEtAccepteAvec)
{
    // A certificate for 127.0.0.1 made here; its own CA is itself.
    const auto [Certificat, Cle] = qeltest::CreerCertificatAutoSigne(Dossier.path());
    Service.reset();
    DemarrerService(0, {QStringLiteral("--certificat"), Certificat, QStringLiteral("--cle"), Cle});
    QELRegistre::DefinirRepertoire(Dossier.filePath(QStringLiteral("registre")));

    TJournalCapture Capture;
    auto Refusee = BaseWeb(QStringLiteral("PAIE"), Base, false, PhraseSecondaire, Url(QStringLiteral("https")));
    try {
        Refusee->Open();
        ADD_FAILURE() << "le certificat aurait dû être refusé";
    } catch (const std::exception& E) {
        EXPECT_TRUE(MessageDe(E).contains(QStringLiteral("Erreur TLS"))) << MessageDe(E).toStdString();
    }
    EXPECT_FALSE(Moteur(*Refusee)->Connecte());
    EXPECT_TRUE(LignesJournal().isEmpty());

    QELRegistre::Ecrire(HKEY_CURRENT_USER, TWebPostService::CleReglages, QStringLiteral("FichierCA"), Certificat);
    auto Acceptee = BaseWeb(QStringLiteral("PAIE"), Base, true, PhraseSecondaire, Url(QStringLiteral("https")));
    Acceptee->Moteur()->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE) VALUES (\"TLS\")"));
    QStringList Lu;
    Lu = Lire(Acceptee->Moteur(), QStringLiteral("SELECT MATRICULE FROM SALARIE"));
    EXPECT_EQ(Lu, QStringList{"TLS"});
    Acceptee.reset();
    QELRegistre::DefinirRepertoire(QString());
}

} // namespace
