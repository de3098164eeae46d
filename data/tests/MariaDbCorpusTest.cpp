// Every statement of the corpus, rewritten by the MySQL chains, is accepted
// by the real server (prepared against tables made for it); text values
// survive the MySQL chains byte for byte.
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "testsupport/RepertoireSource.h"
#include "data/engines/mysql/QELStructureBase.h"
#include "data/tests/CorpusSQL.h"

#include "testsupport/MariaDbTestServer.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>
#include <mysql.h>

#include <iostream>

namespace {

// The error text, empty on success.
QString Executer(MYSQL* M, const QString& S)
{
    const QByteArray texte = S.toUtf8();
    if (mysql_real_query(M, texte.constData(), static_cast<unsigned long>(texte.size())) != 0)
        return QString::fromUtf8(mysql_error(M));
    if (MYSQL_RES* r = mysql_store_result(M))
        mysql_free_result(r);
    return QString();
}

// Prepares each statement of the text in turn (the server prepares one at a
// time); the first error text, empty when all were accepted.
QString Preparer(MYSQL* M, const QString& S)
{
    for (const QString& instruction : corpus::Instructions(S, TLitteraux::MySQL)) {
        MYSQL_STMT* stmt = mysql_stmt_init(M);
        const QByteArray texte = instruction.toUtf8();
        const bool ok = mysql_stmt_prepare(stmt, texte.constData(), static_cast<unsigned long>(texte.size())) == 0;
        const QString erreur = ok ? QString() : QString::fromUtf8(mysql_stmt_error(stmt));
        mysql_stmt_close(stmt);
        if (!ok)
            return erreur;
    }
    return QString();
}

// The first column of the first row, read as UTF-8.
QString Valeur(MYSQL* M, const QString& S, QString& Erreur)
{
    const QByteArray texte = S.toUtf8();
    if (mysql_real_query(M, texte.constData(), static_cast<unsigned long>(texte.size())) != 0) {
        Erreur = QString::fromUtf8(mysql_error(M));
        return QString();
    }
    MYSQL_RES* r = mysql_store_result(M);
    if (!r) {
        Erreur = QStringLiteral("aucun résultat");
        return QString();
    }
    QString v;
    MYSQL_ROW ligne = mysql_fetch_row(r);
    if (ligne && ligne[0])
        v = QString::fromUtf8(ligne[0], static_cast<qsizetype>(mysql_fetch_lengths(r)[0]));
    else
        Erreur = QStringLiteral("aucune ligne");
    mysql_free_result(r);
    return v;
}

class MariaDbCorpusSQL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FServeur = qeltest::MariaDbServer::FromEnvironment();
        ASSERT_TRUE(FServeur.Valid()) << "QEL_MARIADB_ENV ne désigne aucun serveur démarré";
        FBase = FServeur.CreateScratchDatabase(QStringLiteral("corpus"));
        ASSERT_FALSE(FBase.isEmpty());
        QString erreur;
        FConnexion = FServeur.Connect(FBase, &erreur);
        ASSERT_NE(FConnexion, nullptr) << erreur.toStdString();
    }
    void TearDown() override
    {
        if (FConnexion)
            mysql_close(FConnexion);
        FServeur.DropDatabase(FBase);
    }

    qeltest::MariaDbServer FServeur;
    QString FBase;
    MYSQL* FConnexion = nullptr;
};

TEST_F(MariaDbCorpusSQL, ChaqueRequetePasseLaPreparation)
{
    // Two statements name the common bases by name; they are made on this
    // private server (and kept: another run may be using them).
    for (const char* base : {"c_paieqel", "c_zovivivazud_paie"})
        ASSERT_EQ(
            Executer(
                FConnexion,
                QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4").arg(QString::fromUtf8(base))),
            QString());
    for (const QString& s : qeltest::ChargerSchemaCorpus())
        ASSERT_EQ(Executer(FConnexion, s), QString()) << s.toStdString();

    const QStringList nonPreparees =
        corpus::VerifierCorpus(TMoteurSQL::MySQL, &qeltest::TRequeteCorpus::RaisonMariaDb,
                               [this](const QString& S) { return Preparer(FConnexion, S); });
    std::cout << "Requêtes que MariaDB ne prépare pas, avec leur raison :\n"
              << nonPreparees.join(u'\n').toStdString() << std::endl;
}

// The program's own bases, made from their structure files: every statement
// on their tables prepares on one of them. The others name tables of bases
// made elsewhere, listed here with where they live.
TEST_F(MariaDbCorpusSQL, ChaqueRequetePrepareeSurLesBasesDuProgramme)
{
    const QString Prefixe = FBase + u'_';
    const QStringList Bases = {"c_zovivivazud_paie", "c_paieqel", "paie_dos001"};
    const QStringList fichiers = {"DB_C_ZOVIVIVAZUD_PAIE", "DB_C_PAIEQEL", "DB_PAIE"};
    TQELConnexionMySQL cnx;
    qeltest::ReglerConnexion(cnx, FServeur);
    QList<MYSQL*> connexions;
    auto fermer = qScopeGuard([&] {
        for (MYSQL* m : connexions)
            mysql_close(m);
        for (const QString& b : Bases)
            FServeur.DropDatabase(Prefixe + b);
    });
    for (qsizetype i = 0; i < Bases.size(); ++i) {
        QELStructureBase::CreerOuCompleterFichier(cnx, Prefixe + Bases[i],
                                                  qeltest::RepertoireSource() + QStringLiteral("/console/base/")
                                                      + fichiers[i] + QStringLiteral(".STRUCT"));
        QString erreur;
        connexions << FServeur.Connect(Prefixe + Bases[i], &erreur);
        ASSERT_NE(connexions.last(), nullptr) << erreur.toStdString();
    }

    const QList<std::pair<QString, QString>> ailleurs = {
        {"DECLARATION_CAISSE", "base DSN du dossier, faite par le composant DSN"},
        {"VERSEMENT_OPS", "base DSN du dossier, faite par le composant DSN"},
        {"INFOS_FENETRE", "réglages des fenêtres, base locale du poste"},
        {"PERSONNE", "table des essais du moteur"},
        {"VERSION", "table des essais du moteur"},
        {"TMP_EXPORT_SAL", "table temporaire faite par le programme"},
        {"TMP_IMPORT", "table temporaire faite par le programme"},
        {"TMP_NOUVELLE", "table temporaire faite par le programme"},
    };
    QStringList ecartees;
    for (const qeltest::TRequeteCorpus& r : qeltest::ChargerCorpusRequetes()) {
        if (!r.RaisonMariaDb.isEmpty())
            continue;
        QString erreur;
        QString s = corpus::Adapter(TMoteurSQL::MySQL, r, erreur);
        ASSERT_TRUE(erreur.isEmpty()) << erreur.toStdString();
        for (const QString& b : Bases.mid(0, 2))
            s.replace(QRegularExpression(QStringLiteral("\\b%1\\.").arg(b), QRegularExpression::CaseInsensitiveOption),
                      Prefixe + b + u'.');
        QString raison;
        for (const auto& [Table, Ou] : ailleurs)
            if (s.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(Table),
                                              QRegularExpression::CaseInsensitiveOption)))
                raison = Table + QStringLiteral(" : ") + Ou;
        QStringList erreurs;
        for (MYSQL* m : connexions)
            erreurs << Preparer(m, s);
        const bool preparee = erreurs.contains(QString());
        if (raison.isEmpty())
            EXPECT_TRUE(preparee) << "ligne " << r.Ligne << " : " << corpus::Apercu(s) << "\n  "
                                  << erreurs.join(QStringLiteral("\n  ")).toStdString();
        else
            ecartees << QStringLiteral("  ligne %1 (%2)").arg(r.Ligne).arg(raison);
    }
    std::cout << "Requêtes sur d'autres bases :\n" << ecartees.join(u'\n').toStdString() << std::endl;
}

// Each generated value, written as the program writes literals (Jet forms for
// the statements of the programs, MySQL-escaped for the data layer's own),
// comes back unchanged from SELECT on the server after the MySQL chains.
TEST_F(MariaDbCorpusSQL, LitterauxIntactsApresLesChainesMySQL)
{
    ASSERT_EQ(Executer(FConnexion, QStringLiteral("CREATE TABLE UNE_LIGNE (X INTEGER, Y VARCHAR(10))")), QString());
    ASSERT_EQ(Executer(FConnexion, QStringLiteral("INSERT INTO UNE_LIGNE VALUES (1, NULL)")), QString());
    const QStringList modeles = {
        QStringLiteral("SELECT %1 AS V"),
        QStringLiteral("SELECT %1 AS V FROM UNE_LIGNE WHERE X = 1 AND Y = NULL AND %1 = %1"),
        // Only the statements of the programs use TOP.
        QStringLiteral("SELECT TOP 1 %1 AS V FROM UNE_LIGNE WHERE X = 1"),
    };
    const auto lire = [this](const QString& S, QString& Erreur) { return Valeur(FConnexion, S, Erreur); };
    QStringList echecs =
        corpus::VerifierLitteraux([](QString& S) { QELAdaptationMoteur::AdapterRequete(TMoteurSQL::MySQL, S); },
                                  {corpus::LitteralGuillemets, corpus::LitteralApostrophes}, modeles, lire);
    echecs += corpus::VerifierLitteraux([](QString& S) { QELAdaptationMoteur::AdapterCondition(TMoteurSQL::MySQL, S); },
                                        {corpus::LitteralMySQL}, modeles.mid(0, 2), lire);
    EXPECT_TRUE(echecs.isEmpty()) << echecs.size() << " littéraux altérés, dont\n"
                                  << echecs.mid(0, 8).join(u'\n').toStdString();
}

} // namespace
