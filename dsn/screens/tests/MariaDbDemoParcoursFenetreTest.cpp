// The demo's DOS001 in the declaration window: a user who only looks, node
// after node, twice over, changes nothing. Each node left is validated; a
// frame that reads back a value differently from how it loaded it would
// write that value, and mark an entity written, which also makes the results
// panel resolve its messages again at every node.
#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/model/entites/EcrituresEntites.h"
#include "dsn/screens/fenetre/FormDetailDsn.h"
#include "dsn/screens/tests/DemoEcransDsnMariaDb.h"
#include "testsupport/MessagesCaptures.h"

#include <QTreeWidgetItemIterator>

using namespace Qt::StringLiterals;

namespace {

class MariaDbDemoParcoursFenetre : public qeltest::DemoEcransDsnMariaDb
{
protected:
    // One line a row, to tell which rows changed.
    QList<QByteArray> Rangs(const QString& Base)
    {
        const qeltest::TResultatClient r = qeltest::ExecuterClientMariaDb(
            Banc.Serveur, u"mariadb-dump"_s,
            {u"--skip-dump-date"_s, u"--skip-comments"_s, u"--skip-extended-insert"_s, u"--no-create-info"_s, Base});
        EXPECT_EQ(r.Code, 0) << r.Erreurs.toStdString();
        return r.Sortie.split('\n');
    }
};

TEST_F(MariaDbDemoParcoursFenetre, ParcourirChaqueNoeudDeuxFoisNEcritRien)
{
    const QString p = GenererEcransDsn();
    const QString dsn = p + u"dsn_dos001"_s;
    const qint64 id = Valeur(u"SELECT MIN(DSN_ID) FROM `%1`.DSN WHERE DSN_NATURE = '01' AND DSN_I_ETAT = 10 AND "
                             "LEFT(DSN_DATE_MOIS, 6) = '202403'"_s.arg(dsn))
                          .toLongLong();
    ASSERT_GT(id, 0);
    const QList<QByteArray> avant = Rangs(dsn);

    const auto service = ServiceDOS001(p);
    {
        TCacheQelPaie cache(service.get(), false);
        const std::unique_ptr<TDsnDossier> declaration = service->RecupDsnDossier(id);
        qeltest::MessagesCaptures messages(mrOk);
        TFormDetailDsn fenetre;
        ASSERT_EQ(fenetre.AfficherFeuille(cache, declaration.get(), false), 0);
        QList<QTreeWidgetItem*> noeuds;
        for (QTreeWidgetItemIterator it(fenetre.TreeViewDecl()); *it; ++it)
            noeuds << *it;
        ASSERT_GT(noeuds.size(), 10);
        quint64 ecritures = 0;
        for (int tour = 0; tour < 2; ++tour) {
            ecritures = EcrituresEntites();
            for (QTreeWidgetItem* n : noeuds) {
                SCOPED_TRACE(n->text(0).toStdString());
                fenetre.TreeViewDecl()->setCurrentItem(n);
                ASSERT_EQ(fenetre.TreeViewDecl()->currentItem(), n) << "noeud refusé";
            }
            fenetre.TreeViewDecl()->setCurrentItem(noeuds.first());
        }
        EXPECT_EQ(EcrituresEntites(), ecritures) << "une entité marquée écrite au second parcours";
        EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'|').toStdString();
        fenetre.close();
    }
    const QList<QByteArray> apres = Rangs(dsn);
    QStringList changes;
    for (int i = 0; i < std::max(avant.size(), apres.size()); ++i)
        if (avant.value(i) != apres.value(i))
            changes << QString::fromUtf8(avant.value(i)) + u"\n=> "_s + QString::fromUtf8(apres.value(i));
    EXPECT_TRUE(changes.isEmpty()) << changes.mid(0, 10).join(u'\n').toStdString();
}

} // namespace
