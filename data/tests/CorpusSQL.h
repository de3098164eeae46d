#pragma once
// Helpers of the corpus tests: the engines' chains on a statement of the
// corpus, and generated text values for the literal tests.

#include "data/sql/QELAdaptationMoteur.h"
#include "data/sql/QELTexteSQL.h"
#include "testsupport/CorpusRequetes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace corpus {

// The chain an engine runs on the statement; an exception of a rule becomes
// Erreur (and an empty result).
QString Adapter(TMoteurSQL Moteur, const qeltest::TRequeteCorpus& Requete, QString& Erreur);

// The statements of a text, cut at the semicolons outside literals.
QStringList Instructions(const QString& Texte, TLitteraux Mode);

// Values holding quotes, backslashes, tabs, line breaks, accented letters and
// the words the rewriting rules look for; always the same list.
QStringList ValeursGenerees();

// The literal forms the program writes: between double quotes with inner
// double quotes doubled; between apostrophes with inner ones doubled; and, on
// a MySQL base, between apostrophes escaped as the MySQL client does.
QString LitteralGuillemets(const QString& Valeur);
QString LitteralApostrophes(const QString& Valeur);
QString LitteralMySQL(const QString& Valeur);

// Shortens a text for a failure message.
std::string Apercu(const QString& Texte);

// Rewrites every statement of the corpus with the engine's chain and hands
// the result to Preparer (which gives the engine's error text, empty when it
// accepts). A statement without a reason for this engine must be accepted;
// one with a reason must be refused, so that a stale reason is noticed.
// Returns one line per refused statement with its reason and the error.
QStringList VerifierCorpus(TMoteurSQL Moteur, QString qeltest::TRequeteCorpus::*Raison,
                           const std::function<QString(const QString&)>& Preparer);

using TForme = QString (*)(const QString&);
// Writes each generated value in each literal form into each model (%1
// stands for the literal), rewrites it with Chaine and reads the statement's
// first value with Lire (which fills its error text). Returns the statements
// whose value did not come back unchanged.
QStringList VerifierLitteraux(const std::function<void(QString&)>& Chaine, const QList<TForme>& Formes,
                              const QStringList& Modeles, const std::function<QString(const QString&, QString&)>& Lire);

} // namespace corpus
