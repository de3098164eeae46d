#pragma once
// Shared pieces of the data layer's tests: recording engines registered for
// every kind, log capture and the structure fixtures.

#include "data/journal/QELDALJournal.h"
#include "testsupport/RepertoireSource.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "testsupport/data/MoteurFactice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qeltest {

inline QString DossierFixtures()
{
    return qeltest::RepertoireSource() + QStringLiteral("/data/tests/fixtures");
}

inline QByteArray LireOctets(const QString& Chemin)
{
    QFile f(Chemin);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline void EcrireOctets(const QString& Chemin, const QByteArray& Octets)
{
    QFile f(Chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << Chemin.toStdString();
    f.write(Octets);
}

// The message of the exception the action raises.
inline QString MessageDe(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<aucune exception>");
}

// A dataset reading one table of the base.
class TDataSetTable : public TQELDataSet
{
public:
    explicit TDataSetTable(const QString& Table) : FTable(Table) { }
    QString NomTable(bool) const override { return FTable; }

private:
    QString FTable;
};

// Error lines written to the data layer's log while it lives.
class TCaptureJournal
{
public:
    TCaptureJournal()
    {
        QELDALJournal::SetRecepteur([this](bool Erreur, const QString& Methode, const QString& Texte) {
            (Erreur ? Erreurs : Traces) << (Methode.isEmpty() ? Texte : Methode + u'|' + Texte);
        });
    }
    ~TCaptureJournal() { QELDALJournal::SetRecepteur({}); }
    QStringList Erreurs;
    QStringList Traces;
};

// Every kind of engine creates recording engines; the ones made are listed.
class TestAvecMoteursFactices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQELMoteurFactice::EnregistrerTous([this](TQELMoteurFactice* m) { Crees << m; });
    }
    void TearDown() override { TQELMoteurFactice::RetirerTous(); }

    // A database of that name on a new recording engine of the kind.
    std::unique_ptr<TQELDataBase> NouvelleBase(const QString& Nom, TGenreMoteur Genre = gmMySQL)
    {
        auto base = std::make_unique<TQELDataBase>();
        base->SetName(Nom);
        base->SetDatabaseName(Nom);
        base->SetRepertoireStructure(Dossier.path());
        base->CreerMoteur(QELClassesMoteur::Classe(Genre), QStringLiteral("serveur"));
        return base;
    }
    static TQELMoteurFactice* Factice(TQELDataBase& Base) { return static_cast<TQELMoteurFactice*>(Base.Moteur()); }

    QTemporaryDir Dossier;
    QList<QPointer<TQELMoteurFactice>> Crees;
};

// An open database "paie" whose structure file is the fixture DB_ESSAI.STRUCT.
class TestAvecStructure : public TestAvecMoteursFactices
{
protected:
    void SetUp() override
    {
        TestAvecMoteursFactices::SetUp();
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_PAIE.STRUCT")),
                     LireOctets(DossierFixtures() + QStringLiteral("/DB_ESSAI.STRUCT")));
        Base = NouvelleBase(QStringLiteral("paie"));
        Base->Open();
    }
    std::unique_ptr<TQELDataBase> Base;
};

} // namespace qeltest
