// The firm window's closing on the demo firm through the console's facade:
// the production of every file with a button in the view selector is
// reported once, none of the overflow menu's, and a file whose report
// fails shows its error without keeping the others from being reported,
// the settings from being saved or the window from closing.
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/gestion/AvancementProduction.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "testsupport/MessagesCaptures.h"
#include "console/base/InstallationBases.h"
#include "foundation/platform/QELRegistre.h"
#include "ui/menus/QELMenuSelecteur.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class MariaDbFermetureCabinet : public qeltest::DemoConsoleMariaDb
{
protected:
    void TearDown() override
    {
        Fenetre.reset();
        TFormZovivivazudCabinet::EnregistrerPousserProduction({});
        qeltest::AttendreFinVerification();
        DemoConsoleMariaDb::TearDown();
    }
    std::unique_ptr<TFormZovivivazudCabinet> Fenetre;
};

TEST_F(MariaDbFermetureCabinet, ChaqueDossierDuSelecteurRapporteUneFoisMalgreUnEchec)
{
    Generer(true, 5, false, QString(), 5);
    ASSERT_TRUE(Facade().Connecter(u"C1"_s, MdpCollab, AdresseServeur, BaseAnnuaire));
    Facade().SetCodeCabinetEnCours(u"CAB1"_s);
    ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    const QString paie = (Prefixe + TInstallationBases::NomBaseDossier(u"DOS001"_s)).toLower();
    const QString periode = Sql(u"SELECT MAX(DSB_PERIODE) FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN"_s.arg(paie)).value(0);
    ASSERT_EQ(periode.size(), 6);

    QStringList rapportes;
    TFormZovivivazudCabinet::EnregistrerPousserProduction([&](const QString& Code) {
        rapportes << Code;
        TAvancementProduction::TraiterAvancementProduction(Code, periode);
    });
    qeltest::MessagesCaptures messages;
    Fenetre = std::make_unique<TFormZovivivazudCabinet>();
    TFormZovivivazudCabinet& f = *Fenetre;
    // Home, three file buttons and the overflow menu with two files (home
    // and overflow carry no code).
    f.ZoneSelecteur()->setFixedHeight(5 * 72 + 20);
    ASSERT_EQ(f.CapaciteSelecteur(), 5);
    for (const QString& c : {u"DOS003"_s, u"DOS001"_s, u"DOS002"_s, u"DOS004"_s, u"DOS005"_s})
        f.OuvrirVueDossier(c);
    ASSERT_EQ(f.NbVues(), 6);
    QStringList boutons;
    for (const TBoutonGroupe& b : f.Selecteur()->Boutons())
        boutons << b.Caption;
    ASSERT_EQ(boutons, (QStringList{QString(), u"DOS003"_s, u"DOS001"_s, u"DOS002"_s, QString()}));
    ASSERT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
    // The first file's payroll base becomes unreachable.
    ObtenirServeurQELPaie().OublierDossier(u"DOS003"_s);
    Serveur.DropDatabase((Prefixe + TInstallationBases::NomBaseDossier(u"DOS003"_s)).toLower());

    f.show();
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(rapportes, (QStringList{u"DOS003"_s, u"DOS001"_s, u"DOS002"_s}));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages[0].contains(u"dos003"_s, Qt::CaseInsensitive)) << messages.Messages[0].toStdString();
    // The two other files' values reached the component.
    EXPECT_EQ(Sql(u"SELECT DISTINCT ADR_CODE FROM `%1`.AVC_VALEUR WHERE AAAAMM = '%2' ORDER BY ADR_CODE"_s.arg(
                  BaseAnnuaire, periode)),
              (QStringList{u"DOS001"_s, u"DOS002"_s}));
    // The settings were saved after the failure.
    EXPECT_TRUE(
        QELRegistre::LireValeur(HKEY_CURRENT_USER,
                                TFormZovivivazudCabinet::RacineRegistre + u'\\' + TFormZovivivazudCabinet::Section,
                                "IntervalleRafraichir")
            .isValid());
}

} // namespace
