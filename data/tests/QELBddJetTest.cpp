// Compaction of the Access bases (kept in SQLite files).
#include "data/datasets/DataSet.h"
#include "data/bdd/QELBddJet.h"
#include "data/engines/sqlite/QELConnexionSQLite.h"
#include "data/database/QELDataBase.h"
#include "testsupport/data/MoteurFactice.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class QELBddJetCompactage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        Base = Dossier.filePath(QStringLiteral("PAIE.MDB"));
        TQELConnexionSQLite C;
        C.Ouvrir(Base, true);
        C.Executer(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, TEXTE VARCHAR(200))"));
        C.DebutTransaction();
        for (int i = 0; i < 5000; ++i)
            C.Executer(QStringLiteral("INSERT INTO T (TEXTE) VALUES ('%1')").arg(QString(150, u'x')));
        C.Valider();
        C.Executer(QStringLiteral("DELETE FROM T WHERE ID > 10"));
        C.Fermer();
    }

    qint64 Taille() const { return QFileInfo(Base).size(); }
    QList<QVariantList> Lignes() const
    {
        TQELConnexionSQLite C;
        C.Ouvrir(Base);
        return C.Lignes(QStringLiteral("SELECT ID, TEXTE FROM T ORDER BY ID"));
    }

    QTemporaryDir Dossier;
    QString Base;
};

TEST_F(QELBddJetCompactage, LeFichierRetrouveSaTailleUtileEtGardeSesDonnees)
{
    const qint64 Avant = Taille();
    const auto Donnees = Lignes();
    ASSERT_EQ(Donnees.size(), 10);
    QELBddJet::CompacterBase(Base, QString());
    EXPECT_LT(Taille(), Avant / 10);
    EXPECT_EQ(Lignes(), Donnees);
    // The working copy beside the base is the compacted file.
    EXPECT_EQ(QFileInfo(Dossier.filePath(QStringLiteral("PAIE.AOK"))).size(), Taille());
    EXPECT_FALSE(QFile::exists(Dossier.filePath(QStringLiteral("PAIE.AER"))));
}

TEST_F(QELBddJetCompactage, UneBaseIllisibleResteIntacteEtSaCopieEstGardee)
{
    QFile F(Base);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(QByteArray(4096, 'z'));
    F.close();
    EXPECT_THROW(QELBddJet::CompacterBase(Base, QString()), std::exception);
    QFile Relue(Base);
    ASSERT_TRUE(Relue.open(QIODevice::ReadOnly));
    EXPECT_EQ(Relue.readAll(), QByteArray(4096, 'z'));
    EXPECT_TRUE(QFile::exists(Dossier.filePath(QStringLiteral("PAIE.AER"))));
    EXPECT_FALSE(QFile::exists(Dossier.filePath(QStringLiteral("PAIE.AOK"))));
}

TEST_F(QELBddJetCompactage, UneBaseConnecteeEstReconnecteeApres)
{
    qeltest::TQELMoteurFactice::Enregistrer(gmJet);
    auto Db = QELBddJet::CreerConnexion(Base, QString(), Dossier.path(), QString(), true);
    EXPECT_EQ(Db->NomFichierStruct(), QStringLiteral("DB_PAIE.STRUCT"));
    auto* Moteur = dynamic_cast<qeltest::TQELMoteurFactice*>(Db->Moteur());
    ASSERT_NE(Moteur, nullptr);
    const qint64 Avant = Taille();
    QELBddJet::CompacterBase(Db.get(), QString());
    EXPECT_LT(Taille(), Avant);
    EXPECT_TRUE(Db->Connected());
    EXPECT_EQ(Moteur->NbConnexions, 2);
    Db.reset();
    qeltest::TQELMoteurFactice::RetirerTous();
}

} // namespace
