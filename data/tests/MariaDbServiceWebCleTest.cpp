// The stand-in SQL web service checks the key before any field of a post:
// posts without it or with a wrong one (future and replayed request
// numbers, "AnnulerBloc", a block's last post) change nothing, and the real
// write still runs; so do posts made of fields copied off the wire, which
// do not prove the session the connection opened; a block left idle is rolled back on time with no other
// request, releasing its row locks. A read's answer is compact JSON. Posts
// are made with curl, the base is read with the server's own connection.
#include "BaseMariaDbTest.h"
#include "data/engines/web/CryptageAES.h"
#include "data/engines/web/QELMoteurWebService.h"
#include "testsupport/OutilsProcessus.h"
#include "testsupport/RepertoireSource.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <optional>

using namespace Qt::StringLiterals;
using qeltest::BaseMariaDb;

namespace {

const QString PhraseSecondaire = u"Cle-Secondaire16"_s;
const QString AutrePhrase = u"Autre-Cle-16car."_s;

class MariaDbServiceWebCle : public BaseMariaDb
{
protected:
    void SetUp() override
    {
        BaseMariaDb::SetUp();
        ASSERT_TRUE(Dossier.isValid());
        NouvelleConnexion()->Executer(u"CREATE TABLE T (ID INT PRIMARY KEY, N INT NOT NULL) ENGINE=InnoDB"_s);
        NouvelleConnexion()->Executer(u"INSERT INTO T VALUES (1, 0)"_s);
    }
    void TearDown() override
    {
        Service.reset();
        BaseMariaDb::TearDown();
    }
    void Demarrer(int AbandonBlocMs)
    {
        const QString config = Dossier.filePath(u"service.conf"_s);
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(u"hote=%1\nport=%2\nutilisateur=%3\nmotdepasse=%4\nphrasefixe=%5\nphrasesecondaire=%6\n"
                "abandonblocms=%7\n"_s.arg(Serveur.Host)
                    .arg(Serveur.Port)
                    .arg(Serveur.User, Serveur.Password, TQELMoteurWebService::PhraseFixeParDefaut, PhraseSecondaire)
                    .arg(AbandonBlocMs)
                    .toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Service = std::make_unique<qeltest::ProcessusServeur>(qeltest::ExecutableServiceSQLWeb(),
                                                              QStringList{u"--config"_s, config, u"--port"_s, u"0"_s},
                                                              QRegularExpression(u"^Port: (\\d+)$"_s));
        Port = Service->Capture().toInt();
        ASSERT_GT(Port, 0);
    }
    static QString Chiffrer(const QString& Texte, const QString& Phrase = PhraseSecondaire)
    {
        HCRYPTPROV c1 = 0, c2 = 0;
        HCRYPTKEY k1 = 0, k2 = 0;
        CryptageAES::CreerCle(TQELMoteurWebService::PhraseFixeParDefaut, c1, k1);
        CryptageAES::CreerCle(Phrase, c2, k2);
        const QString r = CryptageAES::EncrypterDouble(k1, k2, Texte);
        CryptageAES::LibererCle(c1, k1);
        CryptageAES::LibererCle(c2, k2);
        return r;
    }
    // The session's proof of a post, as the client makes it.
    QByteArray Preuve(const QString& Action, const QJsonObject& Corps) const
    {
        return IdSession.toLatin1() + ' '
            + CryptageAES::SignatureSession(SecretSession, Action, QJsonDocument(Corps).toJson(QJsonDocument::Compact));
    }
    // The status and the answer's text; the post proves the session opened
    // (or carries Preuve as given, none when empty).
    std::pair<int, QString> Poster(const QString& Action, const QJsonObject& Corps,
                                   std::optional<QByteArray> PreuveDonnee = std::nullopt) const
    {
        const QByteArray preuve = PreuveDonnee ? *PreuveDonnee : Preuve(Action, Corps);
        QStringList arguments{u"-sS"_s,
                              u"-w"_s,
                              u"\n%{http_code}"_s,
                              u"--data-binary"_s,
                              u"@-"_s,
                              u"-H"_s,
                              u"Content-Type: application/json"_s};
        if (!preuve.trimmed().isEmpty())
            arguments << u"-H"_s << QString::fromLatin1(CryptageAES::EnteteSession + ": " + preuve);
        arguments << u"http://127.0.0.1:%1/ServiceQelProd.svc/%2"_s.arg(Port).arg(Action);
        const QString sortie = QString::fromUtf8(
            qeltest::ExecuterCommande(u"curl"_s, arguments, QJsonDocument(Corps).toJson(QJsonDocument::Compact)));
        const qsizetype fin = sortie.lastIndexOf(u'\n');
        return {sortie.mid(fin + 1).toInt(), sortie.left(fin)};
    }
    void Ouvrir()
    {
        const auto r = Poster(u"OuvrirConnexion"_s, {{u"Db"_s, Chiffrer(Base)}, {u"Erc"_s, u"false"_s}});
        ASSERT_EQ(r.first, 200) << r.second.toStdString();
        // The session's identifier and secret, which only the key decrypts.
        HCRYPTPROV c1 = 0, c2 = 0;
        HCRYPTKEY k1 = 0, k2 = 0;
        CryptageAES::CreerCle(TQELMoteurWebService::PhraseFixeParDefaut, c1, k1);
        CryptageAES::CreerCle(PhraseSecondaire, c2, k2);
        const QString ss = CryptageAES::DecrypterDouble(
            k1, k2, QJsonDocument::fromJson(r.second.toUtf8()).object().value(u"Ss"_s).toString());
        CryptageAES::LibererCle(c1, k1);
        CryptageAES::LibererCle(c2, k2);
        IdSession = ss.section(u':', 0, 0);
        SecretSession = QByteArray::fromHex(ss.section(u':', 1).toLatin1());
        ASSERT_FALSE(IdSession.isEmpty());
        ASSERT_EQ(SecretSession.size(), 32);
    }
    QJsonObject Ecriture(const QString& Numero, const QString& Phrase = PhraseSecondaire) const
    {
        QJsonObject o{{u"Nr"_s, Numero}, {u"Dbr"_s, u"false"_s}};
        if (!Phrase.isEmpty()) {
            o.insert(u"Rq"_s, Chiffrer(u"UPDATE T SET N = N + 1 WHERE ID = 1"_s, Phrase));
            o.insert(u"Db"_s, Chiffrer(Base, Phrase));
            o.insert(u"Tb"_s, Chiffrer(u"T"_s, Phrase));
        }
        return o;
    }
    QJsonObject Bloc(const QString& Numero, int No, bool Fin, const QString& Requete,
                     const QString& Phrase = PhraseSecondaire) const
    {
        return Bloc(Numero, No, Fin, Requete.isEmpty() ? QStringList() : QStringList{Requete}, Phrase);
    }
    QJsonObject Bloc(const QString& Numero, int No, bool Fin, const QStringList& Requetes,
                     const QString& Phrase = PhraseSecondaire) const
    {
        QJsonArray ordres;
        for (const QString& requete : Requetes)
            ordres.append(QJsonObject{{u"Od"_s, ordres.size() + 1},
                                      {u"Rq"_s,
                                       QString::fromUtf8(QJsonDocument(QJsonObject{{u"Rq"_s, Chiffrer(requete, Phrase)},
                                                                                   {u"Db"_s, Chiffrer(Base, Phrase)}})
                                                             .toJson(QJsonDocument::Compact))}});
        QJsonObject o{{u"Bl"_s, Numero}, {u"No"_s, No}, {u"Fin"_s, Fin ? u"true"_s : u"false"_s}, {u"Tr"_s, ordres}};
        if (!Phrase.isEmpty())
            o.insert(u"Db"_s, Chiffrer(Base, Phrase));
        return o;
    }
    QString N() const { return LireLignes(u"SELECT N FROM T WHERE ID = 1"_s).value(0); }
    QString Nombre() const { return LireLignes(u"SELECT COUNT(*) FROM T"_s).value(0); }

    QTemporaryDir Dossier;
    std::unique_ptr<qeltest::ProcessusServeur> Service;
    int Port = 0;
    QString IdSession;
    QByteArray SecretSession;
};

TEST_F(MariaDbServiceWebCle, NumerosDeRequeteSansLaCleSansEffet)
{
    Demarrer(300000);
    Ouvrir();
    const QString numero = QUuid::createUuid().toString(QUuid::WithoutBraces) + u"-7"_s;
    const struct
    {
        const char* Nom;
        QString Action;
        QJsonObject Corps;
    } avant[] = {
        {"numéro futur sans clé", u"Update"_s, Ecriture(numero, QString())},
        {"numéro futur sans clé, action qui échoue", u"Executer"_s, Ecriture(numero, QString())},
        {"numéro futur sur la fermeture", u"FermerConnexion"_s, Ecriture(numero, QString())},
        {"numéro futur, mauvaise clé", u"Update"_s, Ecriture(numero, AutrePhrase)},
        {"numéro futur, un seul champ bien chiffré", u"Update"_s,
         [&] {
             QJsonObject o = Ecriture(numero);
             o.insert(u"Rq"_s, Chiffrer(u"UPDATE T SET N = 99"_s, AutrePhrase));
             return o;
         }()},
    };
    for (const auto& c : avant) {
        SCOPED_TRACE(c.Nom);
        const auto r = Poster(c.Action, c.Corps);
        EXPECT_EQ(r.first, 400) << r.second.toStdString();
        EXPECT_EQ(N(), u"0"_s);
    }
    // The real write with that number runs, and its number is kept as the
    // SHA-256 of the base and the number (what a service restarted on an
    // older table finds again).
    const auto vraie = Poster(u"Update"_s, Ecriture(numero));
    EXPECT_EQ(vraie, std::make_pair(200, u"1"_s));
    EXPECT_EQ(N(), u"1"_s);
    const QString garde = QString::fromLatin1(
        QCryptographicHash::hash((Base.toLower() + u'\n' + numero).toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(LireLignes(u"SELECT COUNT(*) FROM qel_service_ws.requetes WHERE NR = '%1'"_s.arg(garde)),
              QStringList{u"1"_s});
    // Replayed without the key, its answer is not given.
    for (const QString& phrase : {QString(), AutrePhrase}) {
        SCOPED_TRACE(phrase.isEmpty() ? "rejoué sans clé" : "rejoué avec une mauvaise clé");
        const auto r = Poster(u"Update"_s, Ecriture(numero, phrase));
        EXPECT_EQ(r.first, 400);
        EXPECT_NE(r.second, u"1"_s);
    }
    // With the key it is given again and not run twice.
    EXPECT_EQ(Poster(u"Update"_s, Ecriture(numero)), std::make_pair(200, u"1"_s));
    EXPECT_EQ(N(), u"1"_s);
}

// A read's answer is the compact JSON Qt's writer makes of the same
// document, whatever its texts hold; NULL stays null, dates read day first.
TEST_F(MariaDbServiceWebCle, UneLectureRepondEnJSONCompact)
{
    NouvelleConnexion()->Executer(
        u"CREATE TABLE L (ID INT NOT NULL PRIMARY KEY, TXT TEXT, QUAND DATETIME, M DECIMAL(10,2)) "
        "CHARACTER SET utf8mb4"_s);
    const QString texte = u"guillemet \" barre \\ tab \t ligne \n contrôle \x01 été 😀 </balise>"_s;
    auto c = NouvelleConnexion();
    c->Executer(u"INSERT INTO L VALUES (1, %1, '2026-03-01 10:20:30', 12.5), (2, NULL, '2026-03-02 00:00:00', NULL),"
                " (3, '', NULL, -0.5)"_s.arg(c->Litteral(texte)));
    Demarrer(300000);
    Ouvrir();
    const auto r =
        Poster(u"Select"_s,
               {{u"Rq"_s, Chiffrer(u"SELECT ID, TXT, QUAND, M FROM L ORDER BY ID"_s)}, {u"Db"_s, Chiffrer(Base)}});
    ASSERT_EQ(r.first, 200) << r.second.toStdString();
    const QJsonDocument d = QJsonDocument::fromJson(r.second.toUtf8());
    ASSERT_TRUE(d.isObject()) << r.second.toStdString();
    EXPECT_EQ(r.second.toUtf8(), d.toJson(QJsonDocument::Compact));
    const QJsonObject o = d.object();
    EXPECT_EQ(o.value(u"C"_s).toArray(), (QJsonArray{u"ID"_s, u"TXT"_s, u"QUAND"_s, u"M"_s}));
    const QJsonArray p = o.value(u"P"_s).toArray();
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(
        p[0].toObject(),
        (QJsonObject{{u"Dl"_s, u"ID"_s}, {u"Dt"_s, u"INTEGER"_s}, {u"Fn"_s, u"ID"_s}, {u"Rq"_s, true}, {u"Sz"_s, 0}}));
    EXPECT_EQ(p[1].toObject().value(u"Rq"_s), QJsonValue(false));
    EXPECT_EQ(p[2].toObject().value(u"Dt"_s), QJsonValue(u"DATETIME"_s));
    EXPECT_EQ(o.value(u"V"_s).toArray(),
              (QJsonArray{QJsonArray{u"1"_s, texte, u"01/03/2026 10:20:30"_s, u"12.50"_s},
                          QJsonArray{u"2"_s, QJsonValue::Null, u"02/03/2026"_s, QJsonValue::Null},
                          QJsonArray{u"3"_s, u""_s, QJsonValue::Null, u"-0.50"_s}}));
}

TEST_F(MariaDbServiceWebCle, BlocSansLaCleIntouche)
{
    Demarrer(300000);
    Ouvrir();
    const QString bloc = QUuid::createUuid().toString(QUuid::WithoutBraces) + u"-1"_s;
    ASSERT_EQ(Poster(u"BlocTransactionnel"_s, Bloc(bloc, 0, false, u"INSERT INTO T VALUES (2, 0)"_s)).first, 200);
    const struct
    {
        const char* Nom;
        QString Action;
        QJsonObject Corps;
    } cas[] = {
        {"AnnulerBloc sans clé", u"AnnulerBloc"_s, {{u"Bl"_s, bloc}}},
        {"AnnulerBloc, mauvaise clé", u"AnnulerBloc"_s, {{u"Bl"_s, bloc}, {u"Db"_s, Chiffrer(Base, AutrePhrase)}}},
        {"dernier post sans clé", u"BlocTransactionnel"_s, Bloc(bloc, 1, true, QString(), QString())},
        {"dernier post, mauvaise clé", u"BlocTransactionnel"_s,
         Bloc(bloc, 1, true, u"INSERT INTO T VALUES (3, 0)"_s, AutrePhrase)},
        {"post du bloc, un ordre d'une mauvaise clé", u"BlocTransactionnel"_s,
         [&] {
             QJsonObject o = Bloc(bloc, 1, false, u"INSERT INTO T VALUES (4, 0)"_s, AutrePhrase);
             o.insert(u"Db"_s, Chiffrer(Base));
             return o;
         }()},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto r = Poster(c.Action, c.Corps);
        EXPECT_EQ(r.first, 400) << r.second.toStdString();
        // Still open, still uncommitted.
        EXPECT_EQ(Nombre(), u"1"_s);
    }
    // The block goes on and commits with the key.
    const auto fin = Poster(u"BlocTransactionnel"_s, Bloc(bloc, 1, true, u"INSERT INTO T VALUES (5, 0)"_s));
    EXPECT_EQ(fin.first, 200) << fin.second.toStdString();
    EXPECT_EQ(LireLignes(u"SELECT ID FROM T ORDER BY ID"_s), (QStringList{u"1"_s, u"2"_s, u"5"_s}));
}

// The orders of one post run in order, each as it would alone, however
// their texts end: a comment or a semicolon inside a literal is the order's
// own, and an order left open fails instead of taking the next one in.
TEST_F(MariaDbServiceWebCle, LesOrdresDUnPostSExecutentChacunCommeSeul)
{
    Demarrer(300000);
    Ouvrir();
    const struct
    {
        const char* Nom;
        QStringList Ordres;
        int Statut;
        QStringList Lignes;
    } cas[] = {
        {"commentaires en fin d'ordre",
         {u"INSERT INTO T VALUES (2, 0) -- deux"_s, u"INSERT INTO T VALUES (3, 0) # trois"_s,
          u"INSERT INTO T VALUES (4, 0) /* quatre */"_s, u"INSERT INTO T VALUES (5, 0) --"_s},
         200,
         {u"1|0"_s, u"2|0"_s, u"3|0"_s, u"4|0"_s, u"5|0"_s}},
        {"point-virgule et quotes dans les littéraux",
         {u"INSERT INTO T VALUES (2, LENGTH('a;b'))"_s, u"INSERT INTO T VALUES (3, LENGTH('l\\'a;'))"_s,
          u"INSERT INTO `T` VALUES (4, LENGTH(\"x\"\"y\"))"_s},
         200,
         {u"1|0"_s, u"2|3"_s, u"3|4"_s, u"4|3"_s}},
        {"littéral ouvert que l'ordre suivant refermerait",
         {u"INSERT INTO T VALUES (2, LENGTH('x"_s, u"y'))"_s},
         500,
         {u"1|0"_s}},
        {"commentaire ouvert que l'ordre suivant refermerait",
         {u"INSERT INTO T VALUES (2, 0) /*"_s, u"*/ INSERT INTO T VALUES (3, 0)"_s},
         500,
         {u"1|0"_s}},
        {"un ordre en échec au milieu",
         {u"INSERT INTO T VALUES (2, 0)"_s, u"INSERT INTO T VALUES (2, 1)"_s, u"INSERT INTO T VALUES (3, 0)"_s},
         500,
         {u"1|0"_s}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        NouvelleConnexion()->Executer(u"DELETE FROM T WHERE ID > 1"_s);
        const QString bloc = QUuid::createUuid().toString(QUuid::WithoutBraces) + u"-1"_s;
        const auto r = Poster(u"BlocTransactionnel"_s, Bloc(bloc, 0, true, c.Ordres));
        EXPECT_EQ(r.first, c.Statut) << r.second.toStdString();
        EXPECT_EQ(LireLignes(u"SELECT ID, N FROM T ORDER BY ID"_s), c.Lignes);
    }
}

// A client that dies inside a block leaves its row lock; the service rolls
// the block back on its own after the idle delay, with no other request.
TEST_F(MariaDbServiceWebCle, BlocInactifAnnuleSansAutreRequete)
{
    Demarrer(300);
    Ouvrir();
    const QString bloc = QUuid::createUuid().toString(QUuid::WithoutBraces) + u"-1"_s;
    ASSERT_EQ(Poster(u"BlocTransactionnel"_s, Bloc(bloc, 0, false, u"UPDATE T SET N = 42 WHERE ID = 1"_s)).first, 200);
    auto autre = NouvelleConnexion();
    autre->Executer(u"SET SESSION innodb_lock_wait_timeout = 1"_s);
    bool libre = false;
    const QDeadlineTimer limite(30000);
    while (!libre && !limite.hasExpired()) {
        try {
            autre->DebutTransaction();
            autre->Executer(u"UPDATE T SET N = N + 10 WHERE ID = 1"_s);
            autre->Valider();
            libre = true;
        } catch (const std::exception&) {
            try {
                autre->Annuler();
            } catch (const std::exception&) { }
        }
    }
    ASSERT_TRUE(libre) << "le verrou du bloc inactif n'a pas été rendu";
    // The block's update was rolled back, not committed.
    EXPECT_EQ(N(), u"10"_s);
}

// Posts copied off the wire and changed (the fields of the key copied as
// they were, which encryption leaves the same): a future request number, a
// block's cancel or its early commit, with the captured proof or without
// any, are refused and change nothing; sent again unchanged, a write is
// answered from its number and a post of an ended block refused. The
// client's own posts go on and are written.
TEST_F(MariaDbServiceWebCle, PostsRejouesSansLaSessionSansEffet)
{
    Demarrer(300000);
    Ouvrir();
    const QString prefixe = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QJsonObject capture = Ecriture(prefixe + u"-1"_s);
    const QByteArray preuveCapturee = Preuve(u"Update"_s, capture);
    ASSERT_EQ(Poster(u"Update"_s, capture), std::make_pair(200, u"1"_s));
    const QString bloc = prefixe + u"-2"_s;
    const QJsonObject debutBloc = Bloc(bloc, 0, false, u"INSERT INTO T VALUES (2, 0)"_s);
    const QByteArray preuveBloc = Preuve(u"BlocTransactionnel"_s, debutBloc);
    ASSERT_EQ(Poster(u"BlocTransactionnel"_s, debutBloc).first, 200);

    const QJsonObject futur = Ecriture(prefixe + u"-3"_s);
    const QJsonObject annulation{{u"Bl"_s, bloc}, {u"Db"_s, Chiffrer(Base)}};
    const QJsonObject finAnticipee = Bloc(bloc, 1, true, QStringList());
    const struct
    {
        const char* Nom;
        QString Action;
        QJsonObject Corps;
        QByteArray Preuve;
        int Statut;
    } cas[] = {
        {"numéro futur, preuve capturée", u"Update"_s, futur, preuveCapturee, 400},
        {"numéro futur, sans preuve", u"Update"_s, futur, QByteArray(), 400},
        {"numéro futur, session inventée", u"Update"_s, futur, "0123456789abcdef " + preuveCapturee.split(' ')[1], 500},
        {"annulation du bloc, preuve capturée", u"AnnulerBloc"_s, annulation, preuveBloc, 400},
        {"annulation du bloc, sans preuve", u"AnnulerBloc"_s, annulation, QByteArray(), 400},
        {"validation anticipée, preuve capturée", u"BlocTransactionnel"_s, finAnticipee, preuveBloc, 400},
        {"validation anticipée, sans preuve", u"BlocTransactionnel"_s, finAnticipee, QByteArray(), 400},
        {"écriture rejouée telle quelle", u"Update"_s, capture, preuveCapturee, 200},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto r = Poster(c.Action, c.Corps, c.Preuve);
        EXPECT_EQ(r.first, c.Statut) << r.second.toStdString();
        EXPECT_EQ(N(), u"1"_s);
        // The block still open: its row not committed, not rolled back.
        EXPECT_EQ(Nombre(), u"1"_s);
    }
    // The client's own posts: the block goes on and commits, the next write runs.
    const auto fin = Poster(u"BlocTransactionnel"_s, Bloc(bloc, 1, true, u"INSERT INTO T VALUES (3, 0)"_s));
    EXPECT_EQ(fin.first, 200) << fin.second.toStdString();
    EXPECT_EQ(LireLignes(u"SELECT ID FROM T ORDER BY ID"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(Poster(u"Update"_s, futur), std::make_pair(200, u"1"_s));
    EXPECT_EQ(N(), u"2"_s);
    // The ended block's first post sent again unchanged opens nothing.
    const auto rejoue = Poster(u"BlocTransactionnel"_s, debutBloc, preuveBloc);
    EXPECT_EQ(rejoue.first, 400) << rejoue.second.toStdString();
    EXPECT_EQ(Nombre(), u"3"_s);
}

} // namespace
