// The demo's DOS001 in the declaration window: every contract node of its
// open March declaration opens in the contract frame without a message,
// shows the demo's public-service, live-show and end-of-contract fields,
// and an exclusion and a cancel act on the window as a user sees them.
#include "dsn/bridge/service/ServiceQelPaieCT.h"
#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "dsn/screens/fenetre/FormDetailDsn.h"
#include "dsn/screens/frames/FrameContrat.h"
#include "dsn/screens/resultats/FiltreResultatsCtrl.h"
#include "dsn/screens/tests/DemoEcransDsnMariaDb.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/dsn/ServiceCTEssai.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTreeWidgetItemIterator>

using namespace Qt::StringLiterals;

namespace {

class MariaDbDemoContrats : public qeltest::DemoEcransDsnMariaDb
{ };

TEST_F(MariaDbDemoContrats, LesContratsDeDOS001SOuvrentSExcluentEtSAnnulent)
{
    const QString p = GenererEcransDsn();
    const QString dsn = p + u"dsn_dos001"_s;
    const QString commune = p + u"c_paieqel"_s;
    const qint64 id = Valeur(u"SELECT MIN(DSN_ID) FROM `%1`.DSN WHERE DSN_NATURE = '01' AND DSN_I_ETAT = 10 AND "
                             "LEFT(DSN_DATE_MOIS, 6) = '202403'"_s.arg(dsn))
                          .toLongLong();
    ASSERT_GT(id, 0);
    // The included contracts hold a job code, which no control shows, and
    // their True as -1, as other writers leave them.
    Banc.Cnx.Executer(u"UPDATE `%1`.DECLARATION_CONTRAT SET DECO_CODE_METIER = 'CodeMetier 105', DECO_B_INCLURE = -1 "
                      "WHERE DSN_ID = %2 AND DECO_B_INCLURE <> 0"_s.arg(dsn)
                          .arg(id));

    QTemporaryFile ini;
    ASSERT_TRUE(ini.open());
    ini.write("2\r\n");
    ini.flush();
    TCabinet cabinet;
    cabinet.SetCode(u"CAB1"_s);
    TCollaborateur collaborateur;
    collaborateur.SetCode(u"C1"_s);
    const qeltest::MariaDbServer& s = Banc.Serveur;
    std::unique_ptr<TServiceQelPaieCT> service = TServiceQelPaieCT::CreateMySql(
        QString(), false, false, s.Host + u':' + QString::number(s.Port), commune, dsn, s.User, s.Password,
        ini.fileName(), qeltest::RepertoireSource() + u"/console/base/DSN.STRUCT"_s, cabinet, collaborateur,
        u"DOS001"_s, nullptr);
    TCacheQelPaie cache(service.get(), false);
    const std::unique_ptr<TDsnDossier> declaration = service->RecupDsnDossier(id);

    qeltest::MessagesCaptures messages(mrOk);
    TFormDetailDsn fenetre;
    ASSERT_EQ(fenetre.AfficherFeuille(cache, declaration.get(), false), 0);
    auto* frame = static_cast<TFrameContrat*>(fenetre.Frame(TFormDetailDsn::FrameContrat));
    QList<TNoeudDsn*> noeuds;
    for (QTreeWidgetItemIterator it(fenetre.TreeViewDecl()); *it; ++it) {
        auto* n = static_cast<TNoeudDsn*>(*it);
        if (n->Genre() == GenreNoeudDsn::Contrat || n->Genre() == GenreNoeudDsn::ContratFinDeclaree
            || n->Genre() == GenreNoeudDsn::ContratExclu)
            noeuds << n;
    }
    ASSERT_GE(noeuds.size(), 4);
    // Every stored column of the declaration's contracts.
    const QString requeteContrats =
        u"SELECT * FROM `%1`.DECLARATION_CONTRAT WHERE DSN_ID = %2 ORDER BY DECO_ID"_s.arg(dsn).arg(id);
    const QStringList contratsStockes = Lignes(requeteContrats);
    QSet<QString> vus;
    for (TNoeudDsn* n : noeuds) {
        SCOPED_TRACE(n->text(0).toStdString());
        fenetre.TreeViewDecl()->setCurrentItem(n);
        ASSERT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'|').toStdString();
        ASSERT_FALSE(frame->isHidden());
        EXPECT_EQ(frame->CheckBoxExclureContrat()->isChecked(), n->Genre() == GenreNoeudDsn::ContratExclu);
        // Every combo of the frame shows its stored code, listed.
        for (const auto& l : TFrameContrat::Liaisons())
            if (l.Sorte == TFrameContrat::TSorte::Combo && !frame->CheckBoxExclureContrat()->isChecked()) {
                auto* c = static_cast<QComboBox*>(frame->Controle(QLatin1String(l.Controle)));
                EXPECT_NE(c->currentIndex(), -1) << l.Controle;
            }
        if (frame->Controle(u"ComboBoxStatutOrg"_s)
            && ValeurComboBox(*static_cast<QComboBox*>(frame->Controle(u"ComboBoxStatutOrg"_s))) == u"01")
            vus << u"spectacle"_s;
        if (static_cast<QLineEdit*>(frame->Controle(u"EditNumIntEmpl"_s))->text() == u"EP-0042")
            vus << u"fonction publique"_s;
        if (frame->OngletVisible(u"TabSheetFinContrat"_s))
            vus << u"fin de contrat"_s;
    }
    EXPECT_EQ(vus, (QSet<QString>{u"spectacle"_s, u"fonction publique"_s, u"fin de contrat"_s}));
    // Going through the contracts without typing wrote nothing, the last
    // one left too.
    fenetre.TreeViewDecl()->setCurrentItem(fenetre.TreeViewDecl()->topLevelItem(0));
    EXPECT_EQ(Lignes(requeteContrats), contratsStockes);

    // An included contract excluded, then the typing cancelled.
    TNoeudDsn* inclus = nullptr;
    for (TNoeudDsn* n : noeuds)
        // Without an end date: unticking makes it kind 4 again.
        if (n->Genre() == GenreNoeudDsn::Contrat && static_cast<TDeclarationContrat*>(n->Donnee())->DateFin() == 0)
            inclus = n;
    ASSERT_NE(inclus, nullptr);
    fenetre.TreeViewDecl()->setCurrentItem(inclus);
    frame->CheckBoxExclureContrat()->click();
    EXPECT_EQ(inclus->Genre(), GenreNoeudDsn::ContratExclu);
    auto* emploi = static_cast<QLineEdit*>(frame->Controle(u"EditEmploi"_s));
    const QString stocke = emploi->text();
    emploi->setText(u"Emploi saisi"_s);
    frame->ActionAnnulerSaisie()->trigger();
    EXPECT_EQ(emploi->text(), stocke);
    EXPECT_FALSE(frame->CheckBoxExclureContrat()->isChecked());
    EXPECT_EQ(inclus->Genre(), GenreNoeudDsn::Contrat);
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'|').toStdString();
    fenetre.close();
}

} // namespace
