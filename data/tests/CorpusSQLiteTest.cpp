// Every statement of the corpus, rewritten by the SQLite chains, is accepted
// by SQLite; text values survive the SQLite and Access chains byte for byte.
#include "data/tests/CorpusSQL.h"

#include "data/engines/sqlite/QELSQLite.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <iostream>

namespace {

// An in-memory base. Without the double-quoted-string compatibility, a
// double-quoted word is a column name only: the rewriting alone must turn the
// program's double-quoted literals into literals.
class TBaseSQLite
{
public:
    explicit TBaseSQLite(bool GuillemetsChaines)
    {
        sqlite3_open(":memory:", &FBase);
        if (GuillemetsChaines)
            QELSQLite::ActiverChainesGuillemets(FBase);
        else {
            sqlite3_db_config(FBase, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
            sqlite3_db_config(FBase, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        }
    }
    ~TBaseSQLite() { sqlite3_close(FBase); }
    TBaseSQLite(const TBaseSQLite&) = delete;
    TBaseSQLite& operator=(const TBaseSQLite&) = delete;

    // The error text, empty on success.
    QString Executer(const QString& S)
    {
        char* erreur = nullptr;
        if (sqlite3_exec(FBase, S.toUtf8().constData(), nullptr, nullptr, &erreur) == SQLITE_OK)
            return QString();
        const QString r = QString::fromUtf8(erreur);
        sqlite3_free(erreur);
        return r;
    }

    // Prepares every statement of the text in turn; the first error text,
    // empty when all were accepted.
    QString Preparer(const QString& S)
    {
        const QByteArray texte = S.toUtf8();
        const char* reste = texte.constData();
        const char* fin = reste + texte.size();
        while (reste < fin) {
            sqlite3_stmt* instruction = nullptr;
            const char* suite = nullptr;
            if (sqlite3_prepare_v2(FBase, reste, static_cast<int>(fin - reste), &instruction, &suite) != SQLITE_OK)
                return QString::fromUtf8(sqlite3_errmsg(FBase));
            sqlite3_finalize(instruction);
            if (!instruction || suite == reste)
                break;
            reste = suite;
        }
        return QString();
    }

    // The first column of the first row, as UTF-8 text.
    QString Valeur(const QString& S, QString& Erreur)
    {
        sqlite3_stmt* instruction = nullptr;
        if (sqlite3_prepare_v2(FBase, S.toUtf8().constData(), -1, &instruction, nullptr) != SQLITE_OK) {
            Erreur = QString::fromUtf8(sqlite3_errmsg(FBase));
            return QString();
        }
        QString r;
        if (sqlite3_step(instruction) == SQLITE_ROW)
            r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(instruction, 0)),
                                  sqlite3_column_bytes(instruction, 0));
        else
            Erreur = QStringLiteral("aucune ligne");
        sqlite3_finalize(instruction);
        return r;
    }

private:
    sqlite3* FBase = nullptr;
};

void CreerSchema(TBaseSQLite& Base)
{
    for (const char* autre : {"ATTACH ':memory:' AS c_paieqel", "ATTACH ':memory:' AS c_zovivivazud_paie"})
        ASSERT_EQ(Base.Executer(QString::fromUtf8(autre)), QString());
    for (const QString& s : qeltest::ChargerSchemaCorpus())
        ASSERT_EQ(Base.Executer(s), QString()) << s.toStdString();
}

} // namespace

TEST(CorpusSQL, SQLiteAccepteChaqueRequete)
{
    TBaseSQLite base(false);
    ASSERT_NO_FATAL_FAILURE(CreerSchema(base));
    const QStringList nonPreparees = corpus::VerifierCorpus(TMoteurSQL::SQLite, &qeltest::TRequeteCorpus::RaisonSQLite,
                                                            [&base](const QString& S) { return base.Preparer(S); });
    std::cout << "Requêtes que SQLite ne prépare pas, avec leur raison :\n"
              << nonPreparees.join(u'\n').toStdString() << std::endl;
}

// Each generated value, written as the program writes literals, comes back
// unchanged from SELECT on SQLite after the SQLite chains, and after the Access
// chains (whose text keeps the Jet dialect; SQLite then reads double-quoted
// words as strings).
TEST(CorpusSQL, LitterauxIntactsApresLesChainesSQLiteEtAccess)
{
    const QStringList modeles = {
        QStringLiteral("SELECT %1 AS V"),
        QStringLiteral("SELECT %1 AS V FROM UNE_LIGNE WHERE X = 1 AND Y = NULL AND %1 = %1"),
        QStringLiteral("SELECT TOP 1 %1 AS V FROM UNE_LIGNE WHERE X = 1"),
    };
    const struct
    {
        const char* Nom;
        TMoteurSQL Moteur;
        bool Condition;
        bool GuillemetsChaines;
        int NbModeles; // Access keeps TOP, which SQLite does not know
    } chaines[] = {
        {"SQLite requête", TMoteurSQL::SQLite, false, false, 3},
        {"SQLite condition", TMoteurSQL::SQLite, true, false, 3},
        {"Access requête", TMoteurSQL::Access, false, true, 2},
        {"Access condition", TMoteurSQL::Access, true, true, 2},
    };
    for (const auto& chaine : chaines) {
        TBaseSQLite base(chaine.GuillemetsChaines);
        ASSERT_EQ(base.Executer(QStringLiteral("CREATE TABLE UNE_LIGNE (X INTEGER, Y VARCHAR(10));"
                                               "INSERT INTO UNE_LIGNE VALUES (1, NULL)")),
                  QString());
        const QStringList echecs = corpus::VerifierLitteraux(
            [&chaine](QString& S) {
                chaine.Condition ? QELAdaptationMoteur::AdapterCondition(chaine.Moteur, S)
                                 : QELAdaptationMoteur::AdapterRequete(chaine.Moteur, S);
            },
            {corpus::LitteralGuillemets, corpus::LitteralApostrophes}, modeles.mid(0, chaine.NbModeles),
            [&base](const QString& S, QString& Erreur) { return base.Valeur(S, Erreur); });
        EXPECT_TRUE(echecs.isEmpty()) << chaine.Nom << " : " << echecs.size() << " littéraux altérés, dont\n"
                                      << echecs.mid(0, 8).join(u'\n').toStdString();
    }
}

TEST(CorpusSQL, GuillemetsChainesActivesSurSQLite)
{
    TBaseSQLite base(true);
    QString erreur;
    EXPECT_EQ(base.Valeur(QStringLiteral("SELECT \"l'été\""), erreur), QStringLiteral("l'été"));
    EXPECT_EQ(erreur, QString());
    ASSERT_EQ(base.Executer(QStringLiteral("CREATE TABLE T (A VARCHAR(5) DEFAULT \"x\")")), QString());
}
