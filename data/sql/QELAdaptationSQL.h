#pragma once
// Rewriting of the program's Access (Jet) dialect into the dialects of the
// engines that serve its bases. The rules are textual: each one searches for
// fixed words and rewrites around them, in place; none of them changes the
// text of a quoted literal (except the patterns that follow LIKE, whose
// wildcards are the point of the LIKE rule). A rule that cannot rewrite raises
// Exception with a French message before anything is sent.

#include "data/sql/QELTexteSQL.h"

#include <QString>
#include <QStringList>

#include <functional>

class QELAdaptationSQL
{
public:
    QELAdaptationSQL() = delete;

    // SELECT TOP n ... becomes SELECT ... LIMIT n. INSERT INTO ... SELECT TOP
    // and statements whose FROM is not written in capitals keep their TOP.
    static void RemplacerTopEnLimit(QString& S);
    // CONCAT(a, b, ...) becomes (a& b& ...); commas of nested calls stay.
    static void RemplacerConcat(QString& S);
    // After WHERE, "= NULL" becomes " IS NULL" and "<> NULL" " IS NOT NULL";
    // runs of blanks are compacted first. Mode says how the literals of S are
    // written.
    static void RemplacerConditionNull(QString& S, TLitteraux Mode = TLitteraux::Jet);
    // In the literals that follow LIKE, * becomes % and ? becomes _; for
    // SQLite square brackets are removed as well.
    static void RemplacerConditionLike(QString& S, bool MoteurSQLite);

    // Trims S, then keeps one blank of every run of blanks outside literals.
    static void CompacterEspaces(QString& S, TLitteraux Mode = TLitteraux::Jet);
    // 1-based position of Motif outside literals (case ignored), 0 when none.
    static int PosHorsChaines(const QString& Motif, const QString& S, TLitteraux Mode = TLitteraux::Jet);
    // In a SELECT, LEN( becomes CHAR_LENGTH(.
    static void RemplacerLen(QString& S);
    // The date inside a DATEVALUE call, as DATESERIAL(year,month,day). The
    // argument must be one literal day/month/year in digits; anything else is
    // refused, since its parts are written into the statement unquoted.
    static void RemplacerDateValue(QString& S, TLitteraux Mode = TLitteraux::Jet);

protected:
    // Index of the parenthesis that closes the one at Ouvrante, literals and
    // nested parentheses skipped; -1 when none.
    static qsizetype FinAppel(const QString& S, qsizetype Ouvrante, TLitteraux Mode);
    // The three arguments of a call's text (from the function name to its
    // closing parenthesis), cut at the commas outside literals and nested
    // calls, trimmed; the third keeps any further comma, missing ones are
    // empty.
    static QStringList ArgumentsAppel(const QString& Appel, TLitteraux Mode);
    // Every call found by Motif (searched again after each rewrite, nested
    // calls included), up to its closing parenthesis, replaced by what
    // Construire makes of its text; a call without its closing parenthesis
    // stops the rewriting.
    static void RemplacerAppels(QString& S, const QString& Motif, TLitteraux Mode,
                                const std::function<QString(const QString&)>& Construire);
};

class Jet2MySQL : public QELAdaptationSQL
{
public:
    // The whole Jet-to-MySQL chain.
    static void Transformer(QString& S);
    // The content of every literal escaped as the MySQL client does.
    static void GererCaractereEchappement(QString& S);
    // A text escaped as the MySQL client does: a backslash before the
    // apostrophe, the double quote and the backslash; tab, line feed,
    // carriage return and NUL as \t, \n, \r and \0.
    static QString EchapperTexte(QStringView Texte);
    // DELETE * FROM becomes DELETE FROM.
    static void RetirerEtoileDelete(QString& S);
    // DATEVALUE and DATESERIAL (also under MAX) become the MySQL DATE function.
    static void RemplacerDateSerial(QString& S, TLitteraux Mode = TLitteraux::Jet);
    // TIMESERIAL(h, m, s) becomes the literal '0-0-0 h:m:s'.
    static void RemplacerTimeSerial(QString& S, TLitteraux Mode = TLitteraux::Jet);
    // Square brackets outside literals removed.
    static void RetirerCrochets(QString& S, TLitteraux Mode = TLitteraux::Jet);
    // "= FALSE" becomes "= 0", then "= TRUE" "= 1".
    static void RemplacerEgalBooleens(QString& S, TLitteraux Mode = TLitteraux::Jet);
};

// The SQLite engine's rules.
class Jet2SQLite : public QELAdaptationSQL
{
public:
    // Double-quoted literals become single-quoted ones: SQLite would read a
    // double-quoted word as a column name when such a column exists.
    static void RemplacerGuillemets(QString& S);
    // Jet column types (COUNTER, LONG, BYTE, MEMO, DATE...) of CREATE and
    // ALTER statements become SQLite types.
    static void AdapterTypesColonnes(QString& S);
    // DATEVALUE, DATESERIAL and TIMESERIAL become SQLite DATETIME literals.
    static void RemplacerFonctionsDate(QString& S);
    // MID(a, b, c) becomes SUBSTR(a,b,c).
    static void RemplacerMid(QString& S);
    // CONCAT and the ampersand become SQLite's || operator.
    static void RemplacerConcatenation(QString& S);
    static void RetirerEtoileDelete(QString& S) { Jet2MySQL::RetirerEtoileDelete(S); }
    // DROP INDEX ix ON t becomes DROP INDEX ix.
    static void RetirerTableDropIndex(QString& S);
    // TRUE and FALSE in comparisons and lists become 1 and 0.
    static void RemplacerBooleens(QString& S);

private:
    static void RemplacerTypeColonne(QString& S, const QString& Ancien, const QString& Nouveau);
    static void RemplacerFonction(QString& S, const QString& Motif, const QString& Remplacement);
};
