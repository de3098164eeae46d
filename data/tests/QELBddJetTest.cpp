// Compaction of the Access bases (kept in SQLite files).
#include "data/datasets/DataSet.h"
#include "data/bdd/QELBddJet.h"
#include "data/engines/sqlite/QELConnexionSQLite.h"
#include "data/database/QELDataBase.h"
#include "data/bdd/MoteurDAO.h"
#include "data/journal/QELDALException.h"
#include "data/engines/jet/QELMoteurJet.h"
#include "data/tests/OutilsDonnees.h"
#include "testsupport/OutilsProcessus.h"
#include "testsupport/AttentesCaptures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// PAIE.MDB is a SQLite file despite its extension. It is swollen with rows and then nearly
// emptied, so that compaction has free pages to give back. Its path and content are rebuilt for
// each test in a temporary directory of its own.
class QELBddJetCompactage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        // The program registers the Access engine at start-up.
        TQELMoteurJet::EnregistrerClasse();
        Base = Dossier.filePath(QStringLiteral("PAIE.MDB"));
        TQELConnexionSQLite c;
        // The second argument lets Ouvrir create the file; Lignes opens without it because the
        // base exists by then.
        c.Ouvrir(Base, true);
        c.Executer(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, TEXTE VARCHAR(200))"));
        // One transaction around the loop: otherwise SQLite would commit each of the 5000 inserts
        // to disk separately.
        c.DebutTransaction();
        for (int i = 0; i < 5000; ++i)
            c.Executer(QStringLiteral("INSERT INTO T (TEXTE) VALUES ('%1')").arg(QString(150, u'x')));
        c.Valider();
        // IDs are assigned from 1, so rows 1 to 10 remain: about 1500 characters of text out of
        // 750000. SQLite keeps the freed pages in the file, so its size does not fall yet.
        c.Executer(QStringLiteral("DELETE FROM T WHERE ID > 10"));
        c.Fermer();
    }

    // The engine registration outlives the fixture, so it is withdrawn here to keep it from
    // leaking into the next test.
    void TearDown() override { QELClassesMoteur::Retirer(gmJet); }

    qint64 Taille() const { return QFileInfo(Base).size(); }
    // Uses a short-lived connection of its own. ORDER BY makes the lists read before and after
    // compaction comparable element by element.
    QList<QVariantList> Lignes() const
    {
        TQELConnexionSQLite c;
        c.Ouvrir(Base);
        return c.Lignes(QStringLiteral("SELECT ID, TEXTE FROM T ORDER BY ID"));
    }

    QTemporaryDir Dossier;
    QString Base;
};

TEST_F(QELBddJetCompactage, LeFichierRetrouveSaTailleUtileEtGardeSesDonnees)
{
    const qint64 avant = Taille();
    const auto donnees = Lignes();
    // Fatal on purpose: if the base were empty, comparing two empty lists further down would prove
    // nothing.
    ASSERT_EQ(donnees.size(), 10);
    QELBddJet::CompacterBase(Base, QString());
    EXPECT_LT(Taille(), avant / 10);
    EXPECT_EQ(Lignes(), donnees);
    // The working copy beside the base is the compacted file.
    EXPECT_EQ(QFileInfo(Dossier.filePath(QStringLiteral("PAIE.AOK"))).size(), Taille());
    // PAIE.AER is the copy kept after a failure, so a success must not leave one.
    EXPECT_FALSE(QFile::exists(Dossier.filePath(QStringLiteral("PAIE.AER"))));
}

TEST_F(QELBddJetCompactage, UneBaseIllisibleResteIntacteEtSaCopieEstGardee)
{
    QFile f(Base);
    // WriteOnly truncates the file, so the base becomes 4096 letters z with no SQLite header and
    // cannot be opened as a base.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z'));
    f.close();
    EXPECT_THROW(QELBddJet::CompacterBase(Base, QString()), std::exception);
    QFile relue(Base);
    ASSERT_TRUE(relue.open(QIODevice::ReadOnly));
    EXPECT_EQ(relue.readAll(), QByteArray(4096, 'z'));
    EXPECT_TRUE(QFile::exists(Dossier.filePath(QStringLiteral("PAIE.AER"))));
    EXPECT_FALSE(QFile::exists(Dossier.filePath(QStringLiteral("PAIE.AOK"))));
}

TEST_F(QELBddJetCompactage, UnEchecEstJournaliseAvecSaCauseSurUneLigneASoi)
{
    QFile f(Base);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z'));
    f.close();
    // The capture has to exist before the call, or the logged errors would be missed.
    qeltest::TCaptureJournal journal;
    EXPECT_THROW(QELBddJet::CompacterBase(Base, QString()), std::exception);
    // The logged messages name the .AOK working copy, in double quotes, and not the .MDB file.
    const QString chemin = u'"' + Dossier.filePath(QStringLiteral("PAIE.AOK")) + u'"';
    const qsizetype ligne =
        journal.Erreurs.indexOf(QStringLiteral("Compactage de la base ") + chemin + QStringLiteral(" en échec"));
    ASSERT_GE(ligne, 0) << journal.Erreurs.join(u'\n').toStdString();
    // At least two entries must follow the heading: the cause right after it and the closing
    // message at the end. Being fatal, this check also protects the indexing by ligne + 1.
    ASSERT_GT(journal.Erreurs.size(), ligne + 2);
    EXPECT_FALSE(journal.Erreurs[ligne + 1].isEmpty());
    EXPECT_FALSE(journal.Erreurs[ligne + 1].contains(QStringLiteral("Compactage")));
    EXPECT_EQ(journal.Erreurs.last(), QStringLiteral("Echec de réparation puis compactage de la base ") + chemin);
}

// An Access base opened through its logical database, holding a version
// table of three rows.
class QELBddJetBaseOuverte : public QELBddJetCompactage
{
protected:
    void SetUp() override
    {
        QELBddJetCompactage::SetUp();
        TQELConnexionSQLite c;
        c.Ouvrir(Base);
        // The highest version, 7, sits between 3 and 5, so keeping merely the first or the last
        // row would fail the tests. VER_DATE stays null.
        c.Executer(QStringLiteral("CREATE TABLE VERSION (VER_NUM INTEGER, VER_DATE DATETIME);"
                                  "INSERT INTO VERSION (VER_NUM) VALUES (3), (7), (5);"
                                  "CREATE TABLE SALARIE (MATRICULE VARCHAR(10), NOM VARCHAR(40), AGE LONG)"));
        c.Fermer();
        Db = QELBddJet::CreerConnexion(Base, QString(), Dossier.path(), QString(), true);
    }
    void TearDown() override
    {
        // The open database goes first, while the engine is still registered and the temporary
        // directory still exists.
        Db.reset();
        QELBddJetCompactage::TearDown();
    }

    // Reads the file through the sqlite3 command-line tool, which must be installed, so the answer
    // does not depend on Db. Several rows would print several lines, so equality with "7" also
    // shows that a single row is left.
    QString Versions() const
    {
        return QString::fromUtf8(qeltest::ExecuterCommande(QStringLiteral("sqlite3"),
                                                           {Base, QStringLiteral("SELECT VER_NUM FROM VERSION")}))
            .trimmed();
    }

    std::unique_ptr<TQELDataBase> Db;
};

TEST_F(QELBddJetBaseOuverte, LeCompactageNeGardeQueLaVersionLaPlusHauteEtReconnecteLaBase)
{
    const qint64 avant = Taille();
    QELBddJet::CompacterBase(Db.get(), QString());
    EXPECT_LT(Taille(), avant / 10);
    EXPECT_EQ(Versions(), QStringLiteral("7"));
    EXPECT_TRUE(Db->Connected());
    // A single row is left as it is.
    QELBddJet::CompacterBase(Db.get(), QString());
    EXPECT_EQ(Versions(), QStringLiteral("7"));
}

TEST_F(QELBddJetBaseOuverte, LeCompactageAvecAttenteMontreLeNomDuFichierEtDitSIlAReussi)
{
    TAttentesCaptures attentes;
    EXPECT_TRUE(QELBddJet::CompacterBaseAvecAttente(Db.get(), QString()));
    ASSERT_EQ(attentes.Attentes.size(), 1);
    EXPECT_EQ(attentes.Attentes[0].Options.Texte, QStringLiteral("Compactage de la base \"PAIE.MDB\"..."));
    EXPECT_EQ(Versions(), QStringLiteral("7"));

    // A base whose file went missing: logged, False, and the base still usable.
    Db->SetConnected(false);
    // With the connection closed and the file renamed, the compaction finds nothing at the path it
    // knows.
    ASSERT_TRUE(QFile::rename(Base, Base + QStringLiteral(".ailleurs")));
    qeltest::TCaptureJournal journal;
    EXPECT_FALSE(QELBddJet::CompacterBaseAvecAttente(Db.get(), QString()));
    // The failed attempt displays its wait too, which makes two in all.
    EXPECT_EQ(attentes.Attentes.size(), 2);
    EXPECT_FALSE(journal.Erreurs.isEmpty());
    EXPECT_FALSE(Db->Connected());
}

TEST_F(QELBddJetBaseOuverte, LaLongueurDUnChampEstCelleQueDeclareSaColonne)
{
    EXPECT_EQ(QELBddJet::RecupererLongueurChamp(Base, QStringLiteral("SALARIE"), QStringLiteral("NOM")), 40);
    EXPECT_EQ(QELBddJet::RecupererLongueurChamp(Base, QStringLiteral("SALARIE"), QStringLiteral("matricule")), 10);
    // A column that declares no length gives 0, whereas an unknown column raises an error.
    EXPECT_EQ(QELBddJet::RecupererLongueurChamp(Base, QStringLiteral("SALARIE"), QStringLiteral("AGE")), 0);
    EXPECT_THROW(QELBddJet::RecupererLongueurChamp(Base, QStringLiteral("SALARIE"), QStringLiteral("ABSENT")),
                 TQELDALException);

    // Once the engine is withdrawn, creating it fails with the message shown to the user.
    QELClassesMoteur::Retirer(gmJet);
    EXPECT_EQ(qeltest::MessageDe([] { QELBddJet::CreerMoteur(); }), QStringLiteral("DAO non accessible !"));
}

} // namespace
