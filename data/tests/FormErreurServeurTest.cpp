// The retry dialog's interface and its headless form.
#include "data/engines/web/FormErreurServeur.h"

#include <gtest/gtest.h>

namespace {

class FormeEnregistree : public TFormErreurServeurSansFenetre
{
public:
    int ShowModal(const QString&) override { return TFormErreurServeur::ResultatFermerApplication; }
};

TEST(FormErreurServeur, LaFormeSansFenetreReessaieEtCompteLesEssais)
{
    TFormErreurServeurSansFenetre f;
    // Without a wait between tries, the test does not sleep.
    f.SetAttenteMs(0);
    EXPECT_EQ(f.NbEssai(), 1);
    EXPECT_EQ(f.MaxEssais(), 5);
    EXPECT_NE(f.ShowModal(QStringLiteral("délai dépassé")), TFormErreurServeur::ResultatFermerApplication);
    EXPECT_NE(f.ShowModal(QStringLiteral("délai dépassé")), TFormErreurServeur::ResultatFermerApplication);
    // The count starts at 1 and grows with each call: two calls give 3.
    EXPECT_EQ(f.NbEssai(), 3);
    f.Reinitialiser();
    EXPECT_EQ(f.NbEssai(), 1);
}

TEST(FormErreurServeur, LaFormeSansFenetreAbandonneApresLeDernierEssai)
{
    TFormErreurServeurSansFenetre f;
    f.SetAttenteMs(0);
    for (int i = 1; i <= f.MaxEssais(); ++i)
        EXPECT_EQ(f.ShowModal(QStringLiteral("connexion refusée")), TFormErreurServeur::ResultatReessayer) << i;
    // With a maximum of 5, calls 1 to 5 ask to retry and the sixth gives up.
    EXPECT_EQ(f.ShowModal(QStringLiteral("connexion refusée")), TFormErreurServeur::ResultatFermerApplication);
}

TEST(FormErreurServeur, LaFenetreEnregistreeRemplaceLaFormeSansFenetre)
{
    EXPECT_NE(dynamic_cast<TFormErreurServeurSansFenetre*>(TFormErreurServeur::Creer().get()), nullptr);
    TFormErreurServeur::EnregistrerFabrique([] { return std::make_unique<FormeEnregistree>(); });
    const auto f = TFormErreurServeur::Creer();
    EXPECT_EQ(f->ShowModal(QString()), TFormErreurServeur::ResultatFermerApplication);
    // The factory is shared by the whole process. An empty one brings back the default form;
    // otherwise later tests would receive FormeEnregistree.
    TFormErreurServeur::EnregistrerFabrique({});
    EXPECT_EQ(dynamic_cast<FormeEnregistree*>(TFormErreurServeur::Creer().get()), nullptr);
}

} // namespace
