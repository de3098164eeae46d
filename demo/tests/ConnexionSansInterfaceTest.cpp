// In a program without a desktop (this test program has no QApplication),
// the component's login dialog cannot show: the login answers false with
// the reason, and nothing waits on a window.
#include "clientbridge/standin/composant/ComposantAnnuaire.h"
#include "clientbridge/tests/ChargerComposant.h"
#include "clientbridge/wrappers/ConnexionBase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

TEST(ConnexionSansInterface, DialogueDeConnexionRefuse)
{
    ASSERT_FALSE(qobject_cast<QApplication*>(QCoreApplication::instance()));
    QTemporaryDir manifeste;
    ChargerComposant(ComposantAnnuaire::Creer(), manifeste);
    {
        TIConnexionBase connexion;
        EXPECT_FALSE(connexion.ConnectAvecIHM(QStringLiteral("C1"), QStringLiteral("127.0.0.1:1"),
                                              QStringLiteral("orsa_demo"), QStringLiteral("Choix collaborateur")));
        EXPECT_TRUE(connexion.MessageErreur().contains(QStringLiteral("aucune interface graphique")))
            << connexion.MessageErreur().toStdString();
        EXPECT_FALSE(connexion.GetCollab());
    }
    TMiddle::Reinitialiser();
}
