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
    TQELMoteurWebService M;
    try {
        M.SetCleEncryptage(QStringLiteral("quinze-caracter"));
        ADD_FAILURE() << "une clé de 15 caractères aurait dû être refusée";
    } catch (const TQELDALException& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("La clé de chiffrement ne correspond pas à une clé de 128 bits !"));
    }
    M.SetCleEncryptage(QStringLiteral("seize-caracteres"));
}

TEST(MoteurWebService, UrlEtService)
{
    TQELMoteurWebService M;
    M.SetUrl(QStringLiteral("https://hote.exemple/p?k=v"));
    EXPECT_EQ(M.Url(), QStringLiteral("https://hote.exemple/p/"));
    EXPECT_EQ(M.ParamsUrl(), QStringLiteral("?k=v"));
    M.SetUrl(QStringLiteral("http://hote:8080"));
    EXPECT_EQ(M.Url(), QStringLiteral("http://hote:8080/"));
    EXPECT_TRUE(M.ParamsUrl().isEmpty());
    EXPECT_EQ(M.Service(), QStringLiteral("ServiceQelProd.svc/"));
    M.SetService(QStringLiteral("Autre.svc"));
    EXPECT_EQ(M.Service(), QStringLiteral("Autre.svc/"));
}

TEST(MoteurWebService, NbEnregFindKeyEntreDixEtCinquante)
{
    const struct
    {
        int Enregistrements, Attendu;
    } Cas[] = {{0, 10}, {95, 10}, {105, 10}, {115, 12}, {250, 25}, {1000, 50}};
    TQELMoteurWebService M;
    EXPECT_EQ(M.NbEnregFindKey(nullptr), 10);
    for (const auto& C : Cas) {
        TQELDataSet D;
        D.AjouterChamp(ftInteger, QStringLiteral("N"));
        D.Open();
        for (int i = 0; i < C.Enregistrements; ++i)
            D.AppendRecord({i});
        EXPECT_EQ(M.NbEnregFindKey(&D), C.Attendu) << C.Enregistrements;
    }
}

TEST(MoteurWebService, ConfigurationIncompleteRefuseeAvantToutEnvoi)
{
    const struct
    {
        const char* Url;
        const char* Base;
        QString Message;
    } Cas[] = {
        {"http://127.0.0.1:1/", "",
         QStringLiteral("Nom de la base de données n'a pas été indiqué pour l'QELMoteurWebService !")},
        {"", "PAIE", QStringLiteral("L'url du service n'a pas été renseigné !")},
    };
    for (const auto& C : Cas) {
        TQELMoteurWebService M;
        M.SetCleEncryptage(QStringLiteral("seize-caracteres"));
        if (*C.Url)
            M.SetUrl(QString::fromUtf8(C.Url));
        M.SetNomBaseDeDonnees(QString::fromUtf8(C.Base));
        try {
            M.OuvrirConnexion();
            ADD_FAILURE() << C.Url;
        } catch (const TQELDALException& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
    }
}

TEST(MoteurWebService, UneConnexionRefuseeAbandonneApresLeDernierEssaiSansQuitter)
{
    TDelaisWebService& D = TQELMoteurWebService::Delais();
    const TDelaisWebService Avant = D;
    D.DecompteSecondes = 0;
    QELFinApplication::Reinitialiser();
    qeltest::PortFerme Ferme;
    {
        TQELMoteurWebService M;
        M.SetUrl(QStringLiteral("http://127.0.0.1:%1/").arg(Ferme.Port()));
        M.SetNomBaseDeDonnees(QStringLiteral("PAIE"));
        M.SetCleEncryptage(QStringLiteral("seize-caracteres"));
        try {
            M.OuvrirConnexion();
            ADD_FAILURE() << "la connexion aurait dû être abandonnée";
        } catch (const EFinApplication& E) {
            EXPECT_EQ(E.Code(), 1);
            EXPECT_TRUE(E.Message().contains(QStringLiteral("10061"))) << E.Message().toStdString();
        }
        // Every try the form allows was made before giving up.
        EXPECT_EQ(M.FormErreurServeur()->NbEssai(), M.FormErreurServeur()->MaxEssais() + 1);
        EXPECT_FALSE(M.Connecte());
    }
    EXPECT_TRUE(QELFinApplication::Demandee());
    EXPECT_EQ(QELFinApplication::Code(), 1);
    QELFinApplication::Reinitialiser();
    D = Avant;
}

} // namespace
