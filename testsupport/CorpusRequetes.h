#pragma once
// The corpus of statements that the program sends to its bases
// (data/tests/corpus-requetes.txt) and the tables that let an engine prepare
// them (data/tests/corpus-schema.sql), read for the tests and the benchmarks.

#include <QList>
#include <QString>
#include <QStringList>

namespace qeltest {

struct TRequeteCorpus
{
    int Ligne = 0;
    QString Texte;
    // Why an engine cannot prepare the statement; empty when it can.
    QString RaisonMariaDb;
    QString RaisonSQLite;
    // The data layer's own statements (sELECT, iNSERT...), which the engines
    // rewrite with their condition chain; the others go through the
    // statement chain.
    bool Generee = false;
};

// Raises std::runtime_error when a file cannot be read.
QList<TRequeteCorpus> ChargerCorpusRequetes();
QStringList ChargerSchemaCorpus();

} // namespace qeltest
