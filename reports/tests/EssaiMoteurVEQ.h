#pragma once
// What the engine's tests share: the program's printer, PDF writer and page
// recorders made fresh for each test, the SQLite engine registered, a base
// "ETATS" made by sqlite3 in the test's folder, and the log's lines.

#include "data/database/QELClassesMoteur.h"
#include "data/database/QELDataBase.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "foundation/log/QELLog.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "testsupport/OutilsProcessus.h"
#include "testsupport/RepertoireSource.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace qeltest {

// The veqtool program of this build.
inline QString Veqtool()
{
    return QDir(RepertoireConstruction()).filePath(QStringLiteral("reports/veqtool/veqtool"));
}

// A log file for the test.
class JournalMoteur
{
public:
    JournalMoteur()
    {
        QELLog::Initialiser();
        EXPECT_TRUE(QELLog::CreerFichierLog(Dossier.path(), QStringLiteral("moteur.rpt")));
    }
    ~JournalMoteur() { QELLog::Finaliser(); }
    QString Fichier() const { return Dossier.filePath(QStringLiteral("moteur.rpt")); }
    // The lines holding the text.
    QStringList Lignes(const QString& Contenant) const
    {
        QFile f(Fichier());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QStringList l =
            QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        return l.filter(Contenant);
    }

private:
    QTemporaryDir Dossier;
};

class EssaiMoteurVEQ : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QELImprimantes::Initialiser();
        TPrinterPrevu::Initialiser();
        TListeImages::Initialiser();
        TQELMoteurSQLite::EnregistrerClasse();
    }
    void TearDown() override
    {
        Base.reset();
        QELClassesMoteur::Retirer(gmSQLite);
        TListeImages::Finaliser();
        TPrinterPrevu::Finaliser();
        QELImprimantes::Finaliser();
    }
    QString Chemin(const QString& Nom) const { return Dossier.filePath(Nom); }
    QString FichierBase() const { return Chemin(QStringLiteral("etats.db")); }

    // The base "ETATS" on an SQLite file made by sqlite3 from Sql, with its
    // structure file when given (tables read whole need one).
    void CreerBase(const QByteArray& Sql, const QByteArray& Structure = {})
    {
        ExecuterCommande(QStringLiteral("sqlite3"), {FichierBase()}, Sql);
        if (!Structure.isEmpty()) {
            QFile f(Chemin(QStringLiteral("DB_ETATS.STRUCT")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(Structure);
        }
        Base = std::make_unique<TQELDataBase>();
        Base->SetDatabaseName(QStringLiteral("ETATS"));
        Base->SetRepertoireStructure(Dossier.path());
        Base->CreerMoteur(ChoisirClasseMoteur(FichierBase()), FichierBase());
        Base->Open();
    }
    // sqlite3's answer on the base, one row a line, "|" between columns.
    QString Sqlite(const QString& Requete) const
    {
        return QString::fromUtf8(ExecuterCommande(QStringLiteral("sqlite3"), {FichierBase(), Requete})).trimmed();
    }

    QTemporaryDir Dossier;
    std::unique_ptr<TQELDataBase> Base;
};

} // namespace qeltest
