// The demo's DOS001 in the employee frame: on its open March declaration,
// the employee holding securities shows his identity with the codes his
// combo boxes list, his change rows and one title in each of the three
// grids; validating without an edit stores nothing new.
#include "bench/DemoBanc.h"
#include "dsn/bridge/service/ServiceQelPaieCT.h"
#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/screens/frames/FrameSalarie.h"
#include "dsn/screens/frames/FrameTitreDsn.h"
#include "dsn/screens/tests/DemoEcransDsnMariaDb.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/dsn/ServiceCTEssai.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace {

// Checks the demo's employee screen and its titles update against a freshly generated database.
// The first test reads an employee through the service and cache, loads the frame, validates it
// untouched and compares the stored rows before and after. The second degrades the titles to an
// older state with SQL, runs the update twice and counts rows, since only the first run may change
// anything. Both go through the fixture's connection and start by generating their own demo, whose
// prefix names the databases.
class MariaDbDemoSalarieDsn : public qeltest::DemoEcransDsnMariaDb
{ };

TEST_F(MariaDbDemoSalarieDsn, LeSalarieAvecSesTitresDeDOS001)
{
    const QString p = GenererEcransDsn();
    const QString dsn = p + u"dsn_dos001"_s;
    const QString commune = p + u"c_paieqel"_s;
    const QString requete = u"SELECT s.DSN_ID, s.DS_ID FROM `%1`.TITRE t JOIN `%1`.DECLARATION_SALARIE s ON s.DS_ID = "
                            "t.DS_ID JOIN `%1`.DSN d ON d.DSN_ID = s.DSN_ID WHERE d.DSN_I_ETAT = 10 AND "
                            "LEFT(d.DSN_DATE_MOIS, 6) = '202403' LIMIT 1"_s.arg(dsn);
    // The row comes back as one string with its columns joined by '|': ids[0] is the declaration,
    // ids[1] the employee. With no matching row, value(0) is an empty string and split still
    // yields one element, so the size check stops the test.
    const QStringList ids = Lignes(requete).value(0).split(u'|');
    ASSERT_EQ(ids.size(), 2) << "aucun salarié avec des titres";
    // Queries afresh at each call, so the same lambda gives the state before and after. The
    // employee row is compared on all its columns, the titles on their number and identifiers.
    const auto lignes = [&] {
        return Lignes(u"SELECT * FROM `%1`.DECLARATION_SALARIE WHERE DS_ID = %2"_s.arg(dsn, ids[1]))
            + Lignes(u"SELECT COUNT(*), GROUP_CONCAT(TIT_ID) FROM `%1`.TITRE WHERE DS_ID = %2"_s.arg(dsn, ids[1]));
    };
    const QStringList avant = lignes();

    QTemporaryFile ini;
    ASSERT_TRUE(ini.open());
    ini.write("2\r\n");
    // The service opens the file by name, so the buffered bytes must reach the disk first.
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
    const std::unique_ptr<TDsnDossier> declaration = service->RecupDsnDossier(ids[0].toLongLong());
    TDeclarationSalarie* salarie = cache.GetDeclarationsSalaries(declaration->Id()).Trouver(ids[1].toLongLong());
    ASSERT_NE(salarie, nullptr);

    qeltest::MessagesCaptures messages(mrYes);
    TFrameSalarie f;
    f.ChargerFrame(cache, declaration.get(), salarie);
    // A combo box with nothing selected has index -1, so 0 or more means the employee's code
    // matched a listed entry.
    EXPECT_GE(qobject_cast<QComboBox*>(f.Controle(u"Civilite"_s))->currentIndex(), 0);
    EXPECT_GE(f.AdaptateurModif()->Count(), 1);
    f.PageControl()->setCurrentWidget(f.TabActionnariat());
    for (const auto g : {TFrameTitreDsn::ActionsGratuites, TFrameTitreDsn::StockOptions, TFrameTitreDsn::Bspce})
        EXPECT_EQ(f.FrameTitreDsn()->Adaptateur(g)->Count(), 1) << g;
    f.Valider();
    EXPECT_EQ(lignes(), avant);
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'|').toStdString();
}

// A demo made before held every declaration's titles as type "01", which
// the securities frame refuses, and none of the other two types: the update
// makes them free shares and gives the employee his other two, once.
TEST_F(MariaDbDemoSalarieDsn, LaMiseAJourRendDesTitresDeTypesConnus)
{
    const QString p = GenererEcransDsn();
    const QString dsn = p + u"dsn_dos001"_s;
    // The parameter is taken by value because replace works in place: the caller's text stays as
    // it was.
    const auto sql = [&](QString Requete) { return Requete.replace(u"{D}"_s, dsn); };
    const QString salarie = Valeur(sql(u"SELECT MIN(DS_ID) FROM `{D}`.TITRE WHERE TIT_TYPE_TITRE = '88'"_s));
    ASSERT_FALSE(salarie.isEmpty());
    const QString types =
        sql(u"SELECT TIT_TYPE_TITRE FROM `{D}`.TITRE WHERE DS_ID = "_s + salarie + u" ORDER BY TIT_TYPE_TITRE"_s);
    ASSERT_EQ(Lignes(types), (QStringList{u"87"_s, u"88"_s, u"89"_s}));
    // Leaves the chosen employee one title of his three; the UPDATE has no WHERE, so every title
    // left in the database becomes '01'.
    Banc.Cnx.Executer(sql(u"DELETE FROM `{D}`.TITRE WHERE TIT_TYPE_TITRE IN ('88', '89'); UPDATE `{D}`.TITRE SET "
                          "TIT_TYPE_TITRE = '01'"_s));
    const int anciens = Valeur(sql(u"SELECT COUNT(*) FROM `{D}`.TITRE"_s)).toInt();
    // The employee now accounts for one title only, so more than one means the update must also
    // reach titles held elsewhere.
    ASSERT_GT(anciens, 1);

    TOptionsDemo maj;
    maj.Prefixe = p;
    // The result counts retyped and added titles together: with 5 left it must be 7, the 5
    // corrected plus the employee's 2 missing ones. The table count at the end must agree.
    EXPECT_EQ(TPartieEcransDsnDemo::MettreAJourTitres(Banc.Cnx, maj), anciens + 2);
    EXPECT_EQ(Lignes(types), (QStringList{u"87"_s, u"88"_s, u"89"_s}));
    EXPECT_EQ(Lignes(sql(u"SELECT DISTINCT TIT_TYPE_TITRE FROM `{D}`.TITRE ORDER BY 1"_s)),
              (QStringList{u"87"_s, u"88"_s, u"89"_s}));
    EXPECT_EQ(TPartieEcransDsnDemo::MettreAJourTitres(Banc.Cnx, maj), 0);
    EXPECT_EQ(Valeur(sql(u"SELECT COUNT(*) FROM `{D}`.TITRE"_s)).toInt(), anciens + 2);
}

} // namespace
