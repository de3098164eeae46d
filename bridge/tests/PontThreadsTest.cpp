// Two threads create, call and free their own proxies at once, as the
// watchdog's worker does while the GUI thread uses others. Run as well under
// helgrind (see CMakeLists.txt), which reports any unguarded access.
#include "bridge/tests/ComposantEcho.h"

#include <thread>

using namespace Qt::StringLiterals;

TEST_F(PontTest, DeuxThreadsEnMemeTemps)
{
    // The unwinder sets itself up once, under a pthread_once that helgrind
    // does not follow: one exception on this thread before the two start.
    try {
        Echo().Lever();
    } catch (const ECTRightException&) { }
    const int lies = TRight::NombreObjetsLies();
    const int vivants = TEchoNet::Vivants;
    std::atomic<int> erreurs{0};
    auto travail = [&](const QString& Prefixe) {
        for (int i = 0; i < 100; ++i) {
            Echo echo;
            const QString texte = Prefixe + QString::number(i);
            if (echo.EchoChaine(texte) != texte)
                ++erreurs;
            std::unique_ptr<Echo> nouveau = echo.Nouveau();
            std::unique_ptr<Echo> commun = echo.Commun();
            if (!nouveau || !commun || nouveau->EchoInt64(qint64(i) << 33) != qint64(i) << 33)
                ++erreurs;
            try {
                echo.Lever();
                ++erreurs;
            } catch (const ECTRightException&) { }
        }
    };
    std::thread gui(travail, u"gui-"_s);
    std::thread veille(travail, u"veille-"_s);
    gui.join();
    veille.join();
    EXPECT_EQ(erreurs, 0);
    EXPECT_EQ(TRight::NombreObjetsLies(), lies);
    EXPECT_EQ(TEchoNet::Vivants, vivants);
}
