// The web-service engine without a server: its settings, its refusals
// before any request, and a refused connection that ends in asking the
// application to close (never the process ending under the caller); then,
// against a small peer that keeps what it receives, the bodies' bytes and
// the reading of an answer's field descriptions.
#include "data/database/QELDataSet.h"
#include "data/datasets/Field.h"
#include "data/engines/web/ChaineJSON.h"
#include "data/engines/web/QELMoteurWebService.h"
#include "data/engines/web/WebPostService.h"
#include "data/tests/OutilsDonnees.h"
#include "data/tests/ServeurHttpEssai.h"
#include "testsupport/OutilsProcessus.h"
#include "foundation/log/QELFinApplication.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A request body's texts are written as Qt's own JSON writer writes them,
// escapes and all: the service's peers may read the text itself.
TEST(ChaineJSON, EcritCommeLeRedacteurJSONDeQt)
{
    const QString textes[] = {
        QString(),
        QStringLiteral("UPDATE T SET N = 'a' WHERE X = \"b\""),
        QStringLiteral("C:\\Paie\\DOS001\\"),
        QStringLiteral("ligne\r\nsuivante\ttab\bretour\farrêt"),
        QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f) + QChar(0) + u'/',
        QStringLiteral("Élodie Müller — 10 € ✓ 😀"),
        QString(QChar(0xd83d)) + u'x' + QChar(0xde00), // lone surrogates, each way round
        QString(QChar(0xdbff)),
        QStringLiteral("AbC+/=0123456789"),
    };
    const auto commeQt = [](const QString& T) {
        const QByteArray qt = QJsonDocument(QJsonArray{T}).toJson(QJsonDocument::Compact);
        EXPECT_EQ(QELJSON::Chaine(T), QString::fromUtf8(qt.mid(1, qt.size() - 2))) << T.toStdString();
    };
    for (const QString& t : textes)
        commeQt(t);
    // Long texts are scanned several characters at a time: each character
    // that counts at every place of a run of plain ones, a pair astride two
    // steps included.
    const QString speciaux[] = {
        QStringLiteral("\""),   QStringLiteral("\\"),   QStringLiteral("\n"), QString(QChar(0x1f)),
        QString(QChar(0xdc00)), QString(QChar(0xd800)), QStringLiteral("😀"),  QStringLiteral("é€\x7f "),
    };
    for (const QString& special : speciaux)
        for (int place = 0; place <= 20; ++place)
            commeQt(QString(24, u'x').insert(place, special));
    QString suite = QStringLiteral("{");
    QELJSON::AjouterChaine(suite, u"Rq");
    EXPECT_EQ(suite, QStringLiteral("{\"Rq\""));
}

TEST(MoteurWebService, CleEncryptageDeSeizeCaracteresSeulement)
{
    TQELMoteurWebService m;
    try {
        m.SetCleEncryptage(QStringLiteral("quinze-caracter"));
        ADD_FAILURE() << "une clé de 15 caractères aurait dû être refusée";
    } catch (const TQELDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La clé de chiffrement ne correspond pas à une clé de 128 bits !"));
    }
    m.SetCleEncryptage(QStringLiteral("seize-caracteres"));
}

TEST(MoteurWebService, UrlEtService)
{
    TQELMoteurWebService m;
    m.SetUrl(QStringLiteral("https://hote.exemple/p?k=v"));
    EXPECT_EQ(m.Url(), QStringLiteral("https://hote.exemple/p/"));
    EXPECT_EQ(m.ParamsUrl(), QStringLiteral("?k=v"));
    m.SetUrl(QStringLiteral("http://hote:8080"));
    EXPECT_EQ(m.Url(), QStringLiteral("http://hote:8080/"));
    EXPECT_TRUE(m.ParamsUrl().isEmpty());
    EXPECT_EQ(m.Service(), QStringLiteral("ServiceQelProd.svc/"));
    m.SetService(QStringLiteral("Autre.svc"));
    EXPECT_EQ(m.Service(), QStringLiteral("Autre.svc/"));
}

TEST(MoteurWebService, NbEnregFindKeyEntreDixEtCinquante)
{
    const struct
    {
        int Enregistrements, Attendu;
    } cas[] = {{0, 10}, {95, 10}, {105, 10}, {115, 12}, {250, 25}, {1000, 50}};
    TQELMoteurWebService m;
    EXPECT_EQ(m.NbEnregFindKey(nullptr), 10);
    for (const auto& c : cas) {
        TQELDataSet d;
        d.AjouterChamp(ftInteger, QStringLiteral("N"));
        d.Open();
        for (int i = 0; i < c.Enregistrements; ++i)
            d.AppendRecord({i});
        EXPECT_EQ(m.NbEnregFindKey(&d), c.Attendu) << c.Enregistrements;
    }
}

TEST(MoteurWebService, ConfigurationIncompleteRefuseeAvantToutEnvoi)
{
    const struct
    {
        const char* Url;
        const char* Base;
        QString Message;
    } cas[] = {
        {"http://127.0.0.1:1/", "",
         QStringLiteral("Nom de la base de données n'a pas été indiqué pour l'QELMoteurWebService !")},
        {"", "PAIE", QStringLiteral("L'url du service n'a pas été renseigné !")},
    };
    for (const auto& c : cas) {
        TQELMoteurWebService m;
        m.SetCleEncryptage(QStringLiteral("seize-caracteres"));
        if (*c.Url)
            m.SetUrl(QString::fromUtf8(c.Url));
        m.SetNomBaseDeDonnees(QString::fromUtf8(c.Base));
        try {
            m.OuvrirConnexion();
            ADD_FAILURE() << c.Url;
        } catch (const TQELDALException& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST(MoteurWebService, UneConnexionRefuseeAbandonneApresLeDernierEssaiSansQuitter)
{
    TDelaisWebService& d = TQELMoteurWebService::Delais();
    const TDelaisWebService avant = d;
    d.DecompteSecondes = 0;
    QELFinApplication::Reinitialiser();
    qeltest::PortFerme ferme;
    {
        TQELMoteurWebService m;
        m.SetUrl(QStringLiteral("http://127.0.0.1:%1/").arg(ferme.Port()));
        m.SetNomBaseDeDonnees(QStringLiteral("PAIE"));
        m.SetCleEncryptage(QStringLiteral("seize-caracteres"));
        try {
            m.OuvrirConnexion();
            ADD_FAILURE() << "la connexion aurait dû être abandonnée";
        } catch (const EFinApplication& e) {
            EXPECT_EQ(e.Code(), 1);
            EXPECT_TRUE(e.Message().contains(QStringLiteral("10061"))) << e.Message().toStdString();
        }
        // Every try the form allows was made before giving up.
        EXPECT_EQ(m.FormErreurServeur()->NbEssai(), m.FormErreurServeur()->MaxEssais() + 1);
        EXPECT_FALSE(m.Connecte());
    }
    EXPECT_TRUE(QELFinApplication::Demandee());
    EXPECT_EQ(QELFinApplication::Code(), 1);
    QELFinApplication::Reinitialiser();
    d = avant;
}

// ---- Against a peer that keeps what it receives ------------------------------------------------

const QString PhraseEssai = QStringLiteral("seize-caracteres");

class MoteurWebServiceCorps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Moteur.SetUrl(QStringLiteral("http://127.0.0.1:%1/ws/").arg(Serveur.Port()));
        Moteur.SetNomBaseDeDonnees(QStringLiteral("PAIE"));
        Moteur.SetCleEncryptage(PhraseEssai);
    }

    // A path of the peer, posted with a body; its answer.
    QString Demander(const QString& Chemin, const QString& Corps = QString()) const
    {
        TWebPostService c;
        c.SetServer(QStringLiteral("127.0.0.1"));
        c.SetPort(Serveur.Port());
        c.SetAction(Chemin);
        c.SetGenererExceptionPost(false);
        c.SetTimeOut(20000);
        c.SetBody(Corps);
        c.Execute();
        return c.PostResult();
    }
    // The [action, body] pairs the peer kept, in order.
    QList<QPair<QString, QString>> Corps() const
    {
        QList<QPair<QString, QString>> corps;
        for (const QJsonValue& v : QJsonDocument::fromJson(Demander(QStringLiteral("/ws-corps")).toUtf8()).array())
            corps.append({v.toArray().at(0).toString(), v.toArray().at(1).toString()});
        return corps;
    }
    // A text encrypted as the engine must send it (fixed key, then the second).
    static QString Chiffre(const QString& Texte)
    {
        HCRYPTPROV contexteFixe = 0, contexteSecondaire = 0;
        HCRYPTKEY cleFixe = 0, cleSecondaire = 0;
        CryptageAES::CreerCle(TQELMoteurWebService::PhraseFixeParDefaut, contexteFixe, cleFixe);
        CryptageAES::CreerCle(PhraseEssai, contexteSecondaire, cleSecondaire);
        const QString c = CryptageAES::EncrypterDouble(cleFixe, cleSecondaire, Texte);
        CryptageAES::LibererCle(contexteFixe, cleFixe);
        CryptageAES::LibererCle(contexteSecondaire, cleSecondaire);
        return c;
    }

    qeltest::ServeurHttp Serveur;
    TQELMoteurWebService Moteur;
};

// A peer that reads the text itself gets each field where the protocol puts
// it; the auto-increment insert goes in the server's dialect.
TEST_F(MoteurWebServiceCorps, ChaqueCorpsEstEcritDansLOrdreDeSesChamps)
{
    Moteur.OuvrirConnexion();
    EXPECT_TRUE(Moteur.BaseDeDonneesExiste(QStringLiteral("AUTRE")));
    EXPECT_EQ(Moteur.Executer(QStringLiteral("UPDATE T SET A = 1")), 0);
    EXPECT_EQ(
        Moteur.ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO [CONTRAT] ([LIBELLE]) VALUES (\"x\")"), true), 7);
    {
        TQELDataSet d;
        Moteur.ExecuterSQL(&d, QStringLiteral("SELECT A FROM T"), {.CreerChampsPersistants = true});
    }
    QStringList liste;
    Moteur.Executer(QStringLiteral("SELECT B FROM T"), liste);

    const QList<QPair<QString, QString>> corps = Corps();
    ASSERT_EQ(corps.size(), 6);
    const QString paie = Chiffre(QStringLiteral("PAIE"));
    // The request number of the insert is the engine's own.
    const QString numero =
        QJsonDocument::fromJson(corps.at(3).second.toUtf8()).object().value(QStringLiteral("Nr")).toString();
    EXPECT_FALSE(numero.isEmpty());
    const QList<QPair<QString, QString>> attendus = {
        {"OuvrirConnexion", QStringLiteral(R"({"Db":"%1","Dbf":"","Erc":"false","Dbr":"false"})").arg(paie)},
        {"Existe", QStringLiteral(R"({"Db":"%1","Dbr":"false"})").arg(Chiffre(QStringLiteral("AUTRE")))},
        {"Executer",
         QStringLiteral(R"({"Rq":"%1","Dbr":"false","Db":""})").arg(Chiffre(QStringLiteral("UPDATE T SET A = 1")))},
        {"Insert",
         QStringLiteral(R"({"Rq":"%1","Db":"%2","Tb":"","Dbr":"false","Nr":"%3", "Cai":"ID"})")
             .arg(Chiffre(QStringLiteral("INSERT INTO CONTRAT (LIBELLE) VALUES (\"x\")")), paie, numero)},
        {"Select",
         QStringLiteral(R"({"Ric":"true","Rq":"%1","Tb":"","Db":"%2","Dbr":"false"})")
             .arg(Chiffre(QStringLiteral("SELECT A FROM T")), paie)},
        {"Select",
         QStringLiteral(R"({"Ric":0,"Dbr":"false","Rq":"%1","Tb":"","Db":""})")
             .arg(Chiffre(QStringLiteral("SELECT B FROM T")))},
    };
    for (qsizetype i = 0; i < attendus.size(); ++i) {
        SCOPED_TRACE(attendus.at(i).first.toStdString());
        EXPECT_EQ(corps.at(i).first, attendus.at(i).first);
        EXPECT_EQ(corps.at(i).second, attendus.at(i).second);
    }
}

// A block's posts, byte for byte: each write's own body travels as a JSON
// string inside the post's array, its quotes escaped; 301 writes make a full
// first post and a last one, numbered in the order the writes were made.
TEST_F(MoteurWebServiceCorps, LesPostsDUnBlocSontEcritsOctetPourOctet)
{
    struct TEcriture
    {
        QString Ordre, Requete;
    };
    QList<TEcriture> ecritures;
    for (int i = 1; i <= 301; ++i)
        ecritures.append(
            i % 3 == 0
                ? TEcriture{QStringLiteral("Delete"), QStringLiteral("DELETE FROM T WHERE ID = %1").arg(i)}
                : TEcriture{QStringLiteral("Update"),
                            QStringLiteral("UPDATE T SET N = 'l''été \\\\ \"%1\"\r\n€ 😀' WHERE ID = %1").arg(i)});
    Moteur.OuvrirConnexion();
    Moteur.DebutBlocTransactionnel();
    for (const TEcriture& e : ecritures)
        Moteur.ExecuterSQL(nullptr, e.Requete, {});
    Moteur.FinBlocTransactionnel();

    QList<QPair<QString, QString>> corps = Corps();
    ASSERT_EQ(corps.size(), 3);
    EXPECT_EQ(corps.at(0).first, QStringLiteral("OuvrirConnexion"));
    // The block's number is the first of the engine's own request numbers
    // it uses; every later one follows it.
    const QString bloc =
        QJsonDocument::fromJson(corps.at(1).second.toUtf8()).object().value(QStringLiteral("Bl")).toString();
    const qsizetype tiret = bloc.lastIndexOf(u'-');
    ASSERT_GT(tiret, 0) << bloc.toStdString();
    const QString session = bloc.left(tiret);
    qint64 numero = bloc.mid(tiret + 1).toLongLong();
    const auto suivant = [&]() -> QString { return session + u'-' + QString::number(++numero); };

    const QString paie = Chiffre(QStringLiteral("PAIE"));
    QStringList tableaux[2];
    QString numeroPremierPost;
    for (qsizetype i = 0; i < ecritures.size(); ++i) {
        QString ecriture = QStringLiteral(R"({"Rq":"%1","Db":"%2","Tb":"","Dbr":"false","Nr":"%3"})")
                               .arg(Chiffre(ecritures.at(i).Requete), paie, suivant());
        ecriture.replace(QStringLiteral("\""), QStringLiteral("\\\""));
        tableaux[i < 300 ? 0 : 1].append(
            QStringLiteral(R"({"Od":"%1","Rq":"%2"})").arg(ecritures.at(i).Ordre, ecriture));
        // The first post goes when the 300th write is held.
        if (i == 299)
            numeroPremierPost = suivant();
    }
    const QString attendus[2] = {
        QStringLiteral(R"({"Bl":"%1","No":0,"Fin":"false","Nr":"%2","Db":"%3","Tr":[%4]})")
            .arg(bloc, numeroPremierPost, paie, tableaux[0].join(u',')),
        QStringLiteral(R"({"Bl":"%1","No":1,"Fin":"true","Nr":"%2","Db":"%3","Tr":[%4]})")
            .arg(bloc, suivant(), paie, tableaux[1].join(u',')),
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(corps.at(i + 1).first, QStringLiteral("BlocTransactionnel"));
        EXPECT_EQ(corps.at(i + 1).second, attendus[i]);
    }
}

// "Rq" of a field description must be a Boolean: anything else is refused
// with the reader's conversion error, never read as false.
TEST_F(MoteurWebServiceCorps, UnRqNonBooleenEstUneErreurDeConversion)
{
    const struct
    {
        const char* Nom;
        const char* Rq;     // the member as the peer writes it; empty: absent
        const char* Erreur; // empty: accepted
        bool Requis;
    } cas[] = {
        {"vrai", R"(,"Rq":true)", "", true},
        {"faux", R"(,"Rq":false)", "", false},
        {"texte", R"(,"Rq":"true")", "La conversion de TJSONString en Boolean n'est pas supportée", false},
        {"nombre", R"(,"Rq":1)", "La conversion de TJSONNumber en Boolean n'est pas supportée", false},
        {"null", R"(,"Rq":null)", "La conversion de TJSONNull en Boolean n'est pas supportée", false},
        {"absent", "", "La conversion de TJSONValue en Boolean n'est pas supportée", false},
    };
    Moteur.OuvrirConnexion();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Demander(QStringLiteral("/ws-reponse/Select"),
                 QStringLiteral(R"({"C":["A"],"P":[{"Fn":"A","Dl":"A","Dt":"VARCHAR","Sz":10%1}],"V":[["x"]]})")
                     .arg(QString::fromUtf8(c.Rq)));
        TQELDataSet d;
        try {
            Moteur.ExecuterSQL(&d, QStringLiteral("SELECT A FROM T"),
                               {.CreerChampsPersistants = true, .ForcerEnvoi = true});
            EXPECT_STREQ(c.Erreur, "");
            ASSERT_NE(d.FindField(QStringLiteral("A")), nullptr);
            EXPECT_EQ(d.FindField(QStringLiteral("A"))->Required(), c.Requis);
            EXPECT_EQ(d.FindField(QStringLiteral("A"))->AsString(), QStringLiteral("x"));
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Erreur));
        }
    }
}

} // namespace
