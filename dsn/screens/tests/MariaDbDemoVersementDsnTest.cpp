// The demo's DOS001 in the payment frame: on its open March declaration the
// first payment's contract has two service lines (adding a remuneration
// asks which), a produced remuneration entered otherwise shows its marker,
// the grids and pickers have their codes, a payment entered by hand shows
// no calculated amount; its end-of-contract declaration shows the FCTU
// month. Validating without an edit writes nothing.
#include "dsn/bridge/service/ServiceQelPaieCT.h"
#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/screens/frames/FrameVersementDsn.h"
#include "dsn/screens/tests/DemoEcransDsnMariaDb.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/RepertoireSource.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTemporaryFile>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Opens payments of the demo in the payment frame, one after another, and verifies what each shows
// and that validating leaves the database as it was. The test sets the database names, then calls
// the loader for each payment; the first call builds the service and cache, and later calls reuse
// them while replacing the declaration and the frame. A reference returned by the loader therefore
// lives only until the next call. Stored payments and remunerations are read once before the first
// frame and once after the last is destroyed.
class MariaDbDemoVersementDsn : public qeltest::DemoEcransDsnMariaDb
{
protected:
    // The frame on a payment of DOS001's demo declaration.
    TFrameVersementDsn& Charger(qint64 Dsn, qint64 Versement)
    {
        // Runs on the first call only, and needs Base and Commune already filled in by the test,
        // since both are passed to the service here.
        if (!Service) {
            // EXPECT and not ASSERT, here and below: a fatal assertion returns without a value,
            // which a function returning a reference does not allow.
            EXPECT_TRUE(Ini.open());
            Ini.write("2\r\n");
            Ini.flush();
            Cabinet.SetCode(u"CAB1"_s);
            Collaborateur.SetCode(u"C1"_s);
            const qeltest::MariaDbServer& s = Banc.Serveur;
            Service = TServiceQelPaieCT::CreateMySql(QString(), false, false, s.Host + u':' + QString::number(s.Port),
                                                     Commune, Base, s.User, s.Password, Ini.fileName(),
                                                     qeltest::RepertoireSource() + u"/console/base/DSN.STRUCT"_s,
                                                     Cabinet, Collaborateur, u"DOS001"_s, nullptr);
            Cache = std::make_unique<TCacheQelPaie>(Service.get(), false);
        }
        // The previous frame was loaded with the declaration replaced on the next line, so it must
        // go before that object is destroyed.
        Frame.reset();
        Declaration = Service->RecupDsnDossier(Dsn);
        TVersement* v = Cache->GetVersements(Dsn).Trouver(Versement);
        EXPECT_NE(v, nullptr);
        Frame = std::make_unique<TFrameVersementDsn>();
        Frame->ChargerFrame(*Cache, *v, *Declaration, false);
        // A child widget counts as visible only once its parents are shown; without this the
        // isVisible checks in the test would be false for every control.
        Frame->show();
        return *Frame;
    }
    void TearDown() override
    {
        // Torn down from user to used: the frame works on the cache, and the cache holds a plain
        // pointer to the service. The base fixture comes last, once the service is gone.
        Frame.reset();
        Cache.reset();
        Service.reset();
        DemoEcransDsnMariaDb::TearDown();
    }

    QString Base, Commune;
    QTemporaryFile Ini;
    TCabinet Cabinet;
    TCollaborateur Collaborateur;
    std::unique_ptr<TServiceQelPaieCT> Service;
    std::unique_ptr<TCacheQelPaie> Cache;
    std::unique_ptr<TDsnDossier> Declaration;
    std::unique_ptr<TFrameVersementDsn> Frame;
};

TEST_F(MariaDbDemoVersementDsn, LesVersementsDeDOS001)
{
    const QString p = GenererEcransDsn();
    Base = p + u"dsn_dos001"_s;
    Commune = p + u"c_paieqel"_s;
    // Only the end of a statement, from the table name and its alias onwards, to be put after a
    // FROM.
    const QString ouverte = u"`%1`.DSN d WHERE d.DSN_I_ETAT = 10 AND d.DSN_NATURE = '01' AND LEFT(d.DSN_DATE_MOIS, "
                            "6) = '202403'"_s.arg(Base);
    const qint64 dsn = Lignes(u"SELECT MIN(d.DSN_ID) FROM "_s + ouverte).value(0).toLongLong();
    // An absent row converts to 0, which stands for "not found" here and for the payment below.
    ASSERT_NE(dsn, 0) << "pas de DSN ouverte en mars";
    const qint64 premier =
        Lignes(u"SELECT MIN(VER_ID) FROM `%1`.VERSEMENT WHERE DSN_ID = %2"_s.arg(Base).arg(dsn)).value(0).toLongLong();
    // The payment entered by hand is recognised by its number 1 and by two calculated amounts
    // equal to zero.
    const qint64 saisi = Lignes(u"SELECT VER_ID FROM `%1`.VERSEMENT WHERE DSN_ID = %2 AND VER_I_NUMERO = 1 AND "
                                "VER_R_NET_VERSE_CALC = 0 AND VER_R_NET_FISCAL_CALC = 0"_s.arg(Base)
                                    .arg(dsn))
                             .value(0)
                             .toLongLong();
    ASSERT_NE(saisi, 0) << "pas de versement saisi";
    // Takes both tables whole, with no filter on the declaration, so the snapshot also covers the
    // end-of-contract payment opened last. Ordering inside GROUP_CONCAT keeps the text identical
    // as long as the rows are.
    const QString lignesDsn = u"SELECT (SELECT GROUP_CONCAT(CONCAT_WS(',', VER_ID, VER_DATE, VER_R_TAUX_PAS, "
                              "VER_R_NET_VERSE_SAISI, VER_MOIS_RATTACHE_FCTU) ORDER BY VER_ID) FROM `%1`.VERSEMENT), "
                              "(SELECT GROUP_CONCAT(CONCAT_WS(',', REM_ID, REM_R_MONTANT_SAISI, REM_B_EXCLURE) ORDER "
                              "BY REM_ID) FROM `%1`.REMUNERATION)"_s.arg(Base);
    const QStringList avant = Lignes(lignesDsn);
    qeltest::MessagesCaptures messages(mrYes);

    // The first payment: two service lines to choose from, its produced
    // remuneration entered otherwise marked.
    TFrameVersementDsn& f = Charger(dsn, premier);
    TListeVersementDsn& r = f.Remunerations();
    EXPECT_FALSE(r.Grille().isColumnHidden(10));
    int marquees = 0;
    for (int i = 0; i < r.Adaptateur().Count(); ++i)
        marquees += r.Marque(i) ? 1 : 0;
    EXPECT_EQ(marquees, 1);
    QStringList proposees;
    // Must be set before the trigger: the choice dialog is modal and holds up trigger() until it
    // closes. The timer fires inside the dialog's own event loop, copies the first column of its
    // grid and closes it. Should no such dialog be active, the assertion leaves the lambda only,
    // and the list stays empty for the size check after the trigger.
    QTimer::singleShot(0, [&proposees] {
        auto* choix = qobject_cast<TFormChoixListe*>(QApplication::activeModalWidget());
        ASSERT_NE(choix, nullptr);
        QAbstractItemModel* m = choix->Grille()->model();
        for (int l = 0; l < m->rowCount(); ++l)
            proposees << m->index(l, 0).data().toString();
        // Refusing the choice means no remuneration is added, which the comparison with the stored
        // count then confirms.
        choix->reject();
    });
    f.findChild<QAction*>(u"MenuItemAjoutRemLigneService"_s)->trigger();
    EXPECT_GE(proposees.size(), 2) << proposees.join(u',').toStdString();
    EXPECT_EQ(
        r.Adaptateur().Count(),
        Lignes(u"SELECT COUNT(*) FROM `%1`.REMUNERATION WHERE VER_ID = %2"_s.arg(Base).arg(premier)).value(0).toInt());
    // Every code list of the payment's grids and pickers has its values.
    const std::pair<TListeVersementDsn*, int> grilles[] = {
        {&r, 0},
        {&f.Primes(), 0},
        {&f.RevenusBruts(), 0},
        {&f.RevenusNets(), 0},
        {&f.RegularisationsPas(), 1},
        {&f.BasesAssujetties(), 0},
        {&f.CpltsBasesAssujetties(), 0},
        {&f.BasesRetraiteATort(), 0},
        {&f.BasesRegVieillATort(), 0},
    };
    // The second member of each pair is the column holding the code: 1 for the withholding-tax
    // adjustments, 0 for the other grids.
    for (const auto& [liste, colonne] : grilles)
        EXPECT_FALSE(liste->Grille().Colonnes()[colonne].ListeValeurs.isEmpty())
            << liste->Grille().objectName().toStdString();
    EXPECT_FALSE(f.QELEditChoixListeTypeTauxPas()->Liste().isEmpty());
    f.Valider();

    // The payment entered by hand: no calculated amount, labels without
    // "saisi".
    TFrameVersementDsn& g = Charger(dsn, saisi);
    EXPECT_FALSE(g.EditMonnaie(u"EditMonnaieVerseCalc"_s)->isVisible());
    EXPECT_EQ(g.Libelle(u"LabelVerse"_s)->text(), u"Rémunération nette versée"_s);
    EXPECT_EQ(g.EditMonnaie(u"EditMonnaieVerse"_s)->text(), u"420,00"_s);
    EXPECT_EQ(g.EditMonnaie(u"EditMonnaieFiscal"_s)->text(), u"435,50"_s);
    g.Valider();

    // The end-of-contract declaration's payment: the FCTU month.
    const QStringList fctu = Lignes(u"SELECT v.DSN_ID, v.VER_ID FROM `%1`.VERSEMENT v JOIN `%1`.DSN d ON d.DSN_ID = "
                                    "v.DSN_ID WHERE d.DSN_NATURE = '07' ORDER BY v.VER_ID LIMIT 1"_s.arg(Base))
                                 .value(0)
                                 .split(u'|');
    // With no such payment the split gives a single empty element, and the test stops before using
    // fctu[1].
    ASSERT_EQ(fctu.size(), 2) << "pas de versement de fin de contrat";
    TFrameVersementDsn& h = Charger(fctu[0].toLongLong(), fctu[1].toLongLong());
    EXPECT_TRUE(h.QELEditChoixListeMoisRattacheFCTU()->isVisible());
    EXPECT_FALSE(h.QELEditChoixListeMoisRattacheFCTU()->Liste().isEmpty());
    EXPECT_FALSE(h.QELEditChoixListeMoisRattacheFCTU()->Code().isEmpty());
    // Destroyed before the second snapshot, so that anything written while the frame closes would
    // show in the comparison.
    Frame.reset();

    EXPECT_EQ(Lignes(lignesDsn), avant);
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'|').toStdString();
}

} // namespace
