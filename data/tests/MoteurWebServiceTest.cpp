// The web-service engine without a server: its settings, its refusals
// before any request, and a refused connection that ends in asking the
// application to close (never the process ending under the caller).
#include "data/database/QELDataSet.h"
#include "data/engines/web/QELMoteurWebService.h"
#include "data/tests/OutilsDonnees.h"
#include "testsupport/OutilsProcessus.h"
#include "foundation/log/QELFinApplication.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
