// The firm window on the demo firm through the console's facade over the
// stand-in component: the files the directory authorises, with their names,
// and the logged-in collaborator in the status bar.
#include "console/fenetres/FormAProposZovivivazud.h"
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/ModeleGrilleCabinet.h"
#include "console/fenetres/VueDossier.h"
#include "console/service/ServiceCalculQELPaie.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "console/tests/FenetresConsoleMariaDb.h"

#include <QComboBox>
#include <QLabel>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Checks what the firm window shows on generated demo data against a direct SQL selection from the
// directory base. The order matters: the demo is generated, the facade connected, the firm chosen
// and the base checked before the window is built. The test then compares the file grid, reads the
// status panel, opens one file's view and finally reads the about box.
class MariaDbFenetreFacade : public qeltest::DemoConsoleMariaDb
{
protected:
    void TearDown() override
    {
        qeltest::AttendreFinVerification();
        DemoConsoleMariaDb::TearDown();
    }
};

TEST_F(MariaDbFenetreFacade, TheDemoFirmsAuthorisedFilesWithTheirNamesAndTheCollaborator)
{
    Generer(true, 4);
    ASSERT_TRUE(Facade().Connecter(u"C1"_s, MdpCollab, AdresseServeur, BaseAnnuaire));
    Facade().SetCodeCabinetEnCours(u"CAB1"_s);
    ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    TFormZovivivazudCabinet f;
    f.ComboDossier()->setCurrentIndex(1);
    QStringList lignes;
    for (int l = 0; l < f.ModeleDossiers()->rowCount(); ++l)
        lignes << f.ModeleDossiers()->index(l, TFormZovivivazudCabinet::ColCODE_DOS).data().toString() + u'|'
                + f.ModeleDossiers()->index(l, TFormZovivivazudCabinet::ColDOSSIER).data().toString();
    // The grid's own order is not under test. Both sides start with the file code, so sorting the
    // joined text gives the order of the query's ORDER BY.
    lignes.sort();
    QStringList attendues =
        Sql(u"SELECT d.code, d.nom FROM `%1`.DOSSIER d JOIN `%1`.DROIT_DOSSIER r ON r.adrid = d.adrid WHERE "
            "r.COL_CODE = 'C1' AND r.PRODUIT = 4 AND d.SOC_CODE = 'CAB1' ORDER BY d.code"_s.arg(BaseAnnuaire));
    for (QString& l : attendues)
        l.replace(u'\t', u'|');
    // Two empty lists would compare equal, so a demo without any right for C1 must fail here.
    ASSERT_FALSE(attendues.isEmpty());
    EXPECT_EQ(lignes, attendues);

    f.AfficherInfosConnexion();
    const QString infos = f.PanneauInfosConnexion()->text();
    EXPECT_TRUE(infos.startsWith(u"C1 - "_s)) << infos.toStdString();
    EXPECT_TRUE(infos.endsWith(u"   Cabinet : CAB1"_s)) << infos.toStdString();
    EXPECT_TRUE(infos.contains(u" dans "_s + BaseAnnuaire)) << infos.toStdString();

    f.OuvrirVueDossier(u"DOS001"_s);
    // View 0 exists before anything is opened, so the file just opened is view 1.
    ASSERT_EQ(f.NbVues(), 2);
    EXPECT_EQ(f.Vue(1)->NomDossier(), attendues.value(0).section(u'|', 1));
    EXPECT_FALSE(f.Vue(1)->PeriodeAffichee().isEmpty());

    TFormAProposZovivivazud apropos;
    apropos.show();
    EXPECT_TRUE(apropos.RichEditRensClient()->toPlainText().contains(u"Tovela version 5.2.1"_s));
}

} // namespace
