#pragma once
// Helpers of the corpus tests: the engines' chains on a statement of the
// corpus, and generated text values for the literal tests.

#include "data/QELAdaptationMoteur.h"
#include "data/QELTexteSQL.h"
#include "testsupport/CorpusRequetes.h"

#include <QList>
#include <QString>
#include <QStringList>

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

} // namespace corpus
