/*
 * Rewrites Access (Jet) SQL into SQL for SQLite and reads key and column declarations out of SQL
 * text. The work rests on Decouper, which cuts a statement into tokens that keep their offsets, so
 * a rewrite splices the original string and leaves the rest as written. Traduire is the entry for
 * a whole statement: quotes first, then index, table and counter declarations, then the rewrites
 * of expressions and of SELECT and DELETE. Offsets are good only for the string that was cut, so a
 * method that changes it either cuts again or builds its result beside it. Forms that cannot be
 * translated raise TQELDALException.
 */
#include "data/engines/sqlite/QELDialecteJet.h"

#include "data/sql/QELAdaptationSQL.h"
#include "data/journal/QELDALException.h"
#include "foundation/runtime/SysUtils.h"

#include <QList>

namespace {

// ---- Tokens of a statement ------------------------------------------------------------------

enum class TGenreJeton
{
    Blanc,
    Mot,      // a word: name or keyword
    Nom,      // a name between square brackets
    Litteral, // between quotes
    Nombre,
    Symbole
};

// A slice of the statement. Debut and Fin index the string given to Decouper and mean nothing once
// that string has changed.
struct TJeton
{
    TGenreJeton Genre;
    qsizetype Debut;
    qsizetype Fin; // exclusive
    QString Texte; // words upper-cased (a to z); names without brackets; others as written

    // Mot must be given in capitals, since the text of a word is stored upper-cased. A bracketed
    // name never matches, so [Select] stays a name while Select is a keyword.
    bool EstMot(const char* Mot) const { return Genre == TGenreJeton::Mot && Texte == QLatin1String(Mot); }
    bool EstSymbole(const char* S) const { return Genre == TGenreJeton::Symbole && Texte == QLatin1String(S); }
    // Keywords pass this test too, as they are words like the others; callers that care test the
    // keyword with EstMot.
    bool EstNom() const { return Genre == TGenreJeton::Mot || Genre == TGenreJeton::Nom; }
};

bool DebutMot(QChar C)
{
    return C == u'_' || C.isLetter();
}

bool SuiteMot(QChar C)
{
    return C == u'_' || C.isLetterOrNumber();
}

// Cuts S into tokens that touch each other and cover it from end to end, blanks included, so each
// Fin is the next Debut. Quotes and brackets are read before symbols, which is why a parenthesis,
// a comma or an & inside a literal or a bracketed name is never taken for syntax.
QList<TJeton> Decouper(const QString& S)
{
    QList<TJeton> jetons;
    qsizetype i = 0;
    const qsizetype n = S.size();
    while (i < n) {
        const QChar c = S.at(i);
        const qsizetype debut = i;
        if (c.unicode() <= 32) {
            while (i < n && S.at(i).unicode() <= 32)
                ++i;
            jetons.append({TGenreJeton::Blanc, debut, i, S.mid(debut, i - debut)});
        } else if (c == u'\'' || c == u'"') {
            ++i;
            // A literal keeps its quotes and its doubled quotes: 'l''an' is one token of seven
            // characters. Without a closing quote it runs to the end of the text.
            while (i < n) {
                if (S.at(i) == c) {
                    // A doubled quote stays inside the literal.
                    if (i + 1 < n && S.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            jetons.append({TGenreJeton::Litteral, debut, i, S.mid(debut, i - debut)});
        } else if (c == u'[') {
            // Without a closing bracket the name takes the rest of the text. Debut and Fin include
            // the brackets, Texte does not: [Ma table] gives Ma table.
            const qsizetype fin = S.indexOf(u']', i + 1);
            i = fin < 0 ? n : fin + 1;
            jetons.append({TGenreJeton::Nom, debut, i, S.mid(debut + 1, (fin < 0 ? n : fin) - debut - 1)});
        } else if (DebutMot(c)) {
            while (i < n && SuiteMot(S.at(i)))
                ++i;
            // Only the stored text is upper-cased; the word as it was written is still found in S
            // between Debut and Fin, which is how LireNom gets it back.
            jetons.append({TGenreJeton::Mot, debut, i, UpperCase(S.mid(debut, i - debut))});
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && S.at(i + 1).isDigit())) {
            // A dot starts a number only when a digit follows, so .5 is one number while T.Nom
            // gives a word, a symbol and a word.
            while (i < n && (S.at(i).isDigit() || S.at(i) == u'.'))
                ++i;
            jetons.append({TGenreJeton::Nombre, debut, i, S.mid(debut, i - debut)});
        } else {
            ++i;
            if (i < n) {
                // Two-character operators must stay whole, or <> would be read as two separate
                // comparisons.
                const QString deux = S.mid(debut, 2);
                if (deux == u"<>" || deux == u"<=" || deux == u">=" || deux == u"!=" || deux == u"||")
                    ++i;
            }
            jetons.append({TGenreJeton::Symbole, debut, i, S.mid(debut, i - debut)});
        }
    }
    return jetons;
}

// The next (previous) token that is not blank, from index I excluded; -1 when none.
qsizetype Suivant(const QList<TJeton>& J, qsizetype I)
{
    // Starting from -1 gives the first token of the statement that is not blank.
    for (qsizetype k = I + 1; k < J.size(); ++k)
        if (J[k].Genre != TGenreJeton::Blanc)
            return k;
    return -1;
}

qsizetype Precedent(const QList<TJeton>& J, qsizetype I)
{
    for (qsizetype k = I - 1; k >= 0; --k)
        if (J[k].Genre != TGenreJeton::Blanc)
            return k;
    return -1;
}

// Index of the parenthesis closing the one at I; -1 when none.
qsizetype Fermante(const QList<TJeton>& J, qsizetype I)
{
    int profondeur = 0;
    for (qsizetype k = I; k < J.size(); ++k) {
        if (J[k].EstSymbole("("))
            ++profondeur;
        else if (J[k].EstSymbole(")") && --profondeur == 0)
            return k;
    }
    return -1;
}

// A token that ends an operand of & (Jet binds & tighter than comparisons
// and logic, looser than arithmetic).
bool BorneOperande(const TJeton& T)
{
    // Parentheses are not bounds here because RemplacerEsperluette counts their depth itself.
    // Arithmetic signs are left out on purpose, so that in a + 1 & b the first operand is a + 1.
    if (T.Genre == TGenreJeton::Symbole) {
        static const QStringList symboles = {QStringLiteral(","),  QStringLiteral(";"),  QStringLiteral("="),
                                             QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("<>"),
                                             QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("!=")};
        return symboles.contains(T.Texte);
    }
    // Bracketed names, literals and numbers belong to an operand, even a name such as [From].
    if (T.Genre != TGenreJeton::Mot)
        return false;
    static const QStringList mots = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"),  QStringLiteral("WHERE"),   QStringLiteral("AND"),
        QStringLiteral("OR"),     QStringLiteral("NOT"),   QStringLiteral("XOR"),     QStringLiteral("LIKE"),
        QStringLiteral("IS"),     QStringLiteral("IN"),    QStringLiteral("BETWEEN"), QStringLiteral("AS"),
        QStringLiteral("ON"),     QStringLiteral("SET"),   QStringLiteral("THEN"),    QStringLiteral("ELSE"),
        QStringLiteral("WHEN"),   QStringLiteral("END"),   QStringLiteral("CASE"),    QStringLiteral("ORDER"),
        QStringLiteral("GROUP"),  QStringLiteral("BY"),    QStringLiteral("HAVING"),  QStringLiteral("VALUES"),
        QStringLiteral("ASC"),    QStringLiteral("DESC"),  QStringLiteral("UNION"),   QStringLiteral("JOIN"),
        QStringLiteral("INNER"),  QStringLiteral("OUTER"), QStringLiteral("INTO"),    QStringLiteral("DISTINCT"),
        QStringLiteral("TOP"),    QStringLiteral("LIMIT"), QStringLiteral("EXISTS"),  QStringLiteral("ESCAPE"),
        QStringLiteral("COLLATE")};
    return mots.contains(T.Texte);
}

// Raises the French message followed by the statement. Callers pass the text as rewritten so far,
// which may differ from what Traduire was given.
[[noreturn]] void Refuser(const QString& Message, const QString& Requete)
{
    throw TQELDALException(QStringLiteral("%s\r\nRequête : %s"), {Message, Requete});
}

// Takes off blanks and any run of final semicolons, so "x ; ;" gives "x". TraduireCreateIndex
// relies on it: what follows the field list is copied as a clause, and a semicolon left there
// would be copied too.
QString SansPointVirgule(QString S)
{
    S = Trim(S);
    while (S.endsWith(u';'))
        S = Trim(S.chopped(1));
    return S;
}

} // namespace

// ---- Names ------------------------------------------------------------------------------------

QString QELDialecteJet::Identifiant(const QString& Nom)
{
    // A double quote inside the name is doubled so that it does not end the identifier early: a"b
    // is written "a""b".
    QString n = Nom;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

// In SQLite an index name is unique in the whole database, while Jet only wants it unique within
// its table. Putting the table in front lets two tables each have an index Nom, stored as
// Clients_Nom and Villes_Nom. Creating and dropping must both go through here.
QString QELDialecteJet::NomIndexStocke(const QString& Table, const QString& Index)
{
    return Table + u'_' + Index;
}

QString QELDialecteJet::NomDeclencheurCompteur(const QString& Table, const QString& Colonne)
{
    return QStringLiteral("QEL_COMPTEUR_") + Table + u'_' + Colonne;
}

QString QELDialecteJet::DeclencheurCompteur(const QString& Table, const QString& Colonne)
{
    // Rows inserted without a value get the next number; reading back the
    // row by its rowid gives the value to the inserting connection.
    const QString t = Identifiant(Table), c = Identifiant(Colonne);
    // The trigger runs after the insert, so the new row is already in the table with a null that
    // MAX ignores. With 1, 2 and 7 present the row gets 8; as the first row it gets 1, through
    // IFNULL. A row inserted with its own value does not meet the WHEN and keeps it. Deleting the
    // highest row frees its number for the next insert.
    return QStringLiteral("CREATE TRIGGER ") + Identifiant(NomDeclencheurCompteur(Table, Colonne))
        + QStringLiteral(" AFTER INSERT ON ") + t + QStringLiteral(" FOR EACH ROW WHEN NEW.") + c
        + QStringLiteral(" IS NULL BEGIN UPDATE ") + t + QStringLiteral(" SET ") + c
        + QStringLiteral(" = (SELECT IFNULL(MAX(") + c + QStringLiteral("), 0) + 1 FROM ") + t
        + QStringLiteral(") WHERE rowid = NEW.rowid; END");
}

// ---- Single rewrites --------------------------------------------------------------------------

void QELDialecteJet::RemplacerGuillemets(QString& S)
{
    Jet2SQLite::RemplacerGuillemets(S);
}

// Merges a date and a time added together into one call: DATESERIAL(2024, 1, 2) + TIMESERIAL(3, 4,
// 5) becomes QEL_DATEHEURE(2024, 1, 2, 3, 4, 5). A DATESERIAL without that exact sequel is left
// alone.
void QELDialecteJet::RemplacerDateHeure(QString& S)
{
    for (bool change = true; change;) {
        change = false;
        // The text is cut again after each replacement because the offsets have moved. The loop
        // ends because each pass that changes something removes one DATESERIAL.
        const QList<TJeton> j = Decouper(S);
        for (qsizetype k = 0; k < j.size(); ++k) {
            if (!j[k].EstMot("DATESERIAL"))
                continue;
            const qsizetype ouvre = Suivant(j, k);
            if (ouvre < 0 || !j[ouvre].EstSymbole("("))
                continue;
            const qsizetype ferme = Fermante(j, ouvre);
            const qsizetype plus = ferme < 0 ? -1 : Suivant(j, ferme);
            if (plus < 0 || !j[plus].EstSymbole("+"))
                continue;
            const qsizetype heure = Suivant(j, plus);
            if (heure < 0 || !j[heure].EstMot("TIMESERIAL"))
                continue;
            const qsizetype ouvre2 = Suivant(j, heure);
            if (ouvre2 < 0 || !j[ouvre2].EstSymbole("("))
                continue;
            const qsizetype ferme2 = Fermante(j, ouvre2);
            if (ferme2 < 0)
                continue;
            // The arguments are copied as written between the parentheses, so calls nested in them
            // are kept and are looked at on the next pass.
            const QString date = S.mid(j[ouvre].Fin, j[ferme].Debut - j[ouvre].Fin);
            const QString temps = S.mid(j[ouvre2].Fin, j[ferme2].Debut - j[ouvre2].Fin);
            S = S.left(j[k].Debut) + QStringLiteral("QEL_DATEHEURE(") + date + QStringLiteral(", ") + temps + u')'
                + S.mid(j[ferme2].Fin);
            change = true;
            break;
        }
    }
}

// LEFT and RIGHT are join keywords as well as Jet functions, so only the function calls are
// renamed: LEFT(Nom, 3) becomes JET_LEFT(Nom, 3), while LEFT JOIN stays.
void QELDialecteJet::RenommerFonctions(QString& S)
{
    const QList<TJeton> j = Decouper(S);
    QString r;
    // Start of the part of S not yet copied to r. S itself is untouched until the end, so one cut
    // is enough for all the calls.
    qsizetype copie = 0;
    for (qsizetype k = 0; k < j.size(); ++k) {
        if (!j[k].EstMot("LEFT") && !j[k].EstMot("RIGHT"))
            continue;
        const qsizetype apres = Suivant(j, k);
        const qsizetype avant = Precedent(j, k);
        // A call needs a parenthesis after the word. A dot before it makes it a field of a table,
        // as in T.Left, which must keep its name.
        if (apres < 0 || !j[apres].EstSymbole("(") || (avant >= 0 && j[avant].EstSymbole(".")))
            continue;
        r += S.mid(copie, j[k].Debut - copie) + QStringLiteral("JET_") + j[k].Texte;
        copie = j[k].Fin;
    }
    S = r + S.mid(copie);
}

// Turns each chain of & into one call, the leftmost chain first: SELECT a & b & c FROM t becomes
// SELECT QEL_CONCAT(a, b, c) FROM t. An & inside parentheses, as in a & f(b & c), stays in the
// copied operand and is handled by a later pass, until no & symbol is left.
void QELDialecteJet::RemplacerEsperluette(QString& S)
{
    for (;;) {
        const QList<TJeton> j = Decouper(S);
        qsizetype et = -1;
        for (qsizetype k = 0; k < j.size() && et < 0; ++k)
            if (j[k].EstSymbole("&"))
                et = k;
        if (et < 0)
            return;
        // The first operand runs back to a bound of the same depth.
        qsizetype debut = et;
        // Going backwards, a closing parenthesis goes one level deeper and an opening one comes
        // back up. An opening one at depth 0 encloses the whole expression, so the operand starts
        // after it.
        int profondeur = 0;
        for (qsizetype k = et - 1; k >= 0; --k) {
            const TJeton& t = j[k];
            if (t.EstSymbole(")"))
                ++profondeur;
            else if (t.EstSymbole("(")) {
                if (profondeur == 0)
                    break;
                --profondeur;
            } else if (profondeur == 0 && BorneOperande(t))
                break;
            // Blanks do not move the start, so debut ends on a real token, or stays on et when
            // nothing stands before the operator.
            if (t.Genre != TGenreJeton::Blanc)
                debut = k;
        }
        // The chain a & b & c ... runs forward to a bound of the same depth.
        QStringList operandes;
        if (debut < et)
            operandes << Trim(S.mid(j[debut].Debut, j[et].Debut - j[debut].Debut));
        // courant is the token where the current operand starts, fin the last token of the chain
        // that is not blank.
        qsizetype courant = et + 1, fin = -1;
        profondeur = 0;
        qsizetype k = et + 1;
        for (; k < j.size(); ++k) {
            const TJeton& t = j[k];
            if (t.EstSymbole("("))
                ++profondeur;
            else if (t.EstSymbole(")")) {
                if (profondeur == 0)
                    break;
                --profondeur;
            } else if (profondeur == 0 && t.EstSymbole("&")) {
                // Another & at the same depth closes the current operand and opens the next. Two &
                // in a row give an empty operand here, which is refused below.
                operandes << Trim(S.mid(j[courant].Debut, j[k].Debut - j[courant].Debut));
                courant = k + 1;
                continue;
            } else if (profondeur == 0 && BorneOperande(t))
                break;
            if (t.Genre != TGenreJeton::Blanc)
                fin = k;
        }
        // When the text stops right after an &, fin is still behind courant, or still -1. The
        // empty string added then marks the missing operand.
        if (fin >= courant)
            operandes << Trim(S.mid(j[courant].Debut, j[fin].Fin - j[courant].Debut));
        else
            operandes << QString();
        // This test must come before the splice, which reads j[debut] and j[fin]: past it, both
        // are known to be real tokens.
        if (debut == et || operandes.contains(QString()))
            Refuser(QStringLiteral("Opérande manquant pour l'opérateur & !"), S);
        S = S.left(j[debut].Debut) + QStringLiteral("QEL_CONCAT(") + operandes.join(QStringLiteral(", ")) + u')'
            + S.mid(j[fin].Fin);
    }
}

// Moves Jet's row limit to where SQLite wants it: SELECT TOP 5 a FROM t ORDER BY b becomes SELECT
// a FROM t ORDER BY b LIMIT 5. DISTINCTROW, unknown to SQLite, becomes DISTINCT. Each pass makes
// one change, then cuts the text again; an outer SELECT is rewritten before its subqueries.
void QELDialecteJet::RemplacerTop(QString& S)
{
    for (bool change = true; change;) {
        change = false;
        const QList<TJeton> j = Decouper(S);
        for (qsizetype k = 0; k < j.size(); ++k) {
            if (!j[k].EstMot("SELECT"))
                continue;
            qsizetype m = Suivant(j, k);
            qsizetype distinctRow = -1;
            if (m >= 0 && (j[m].EstMot("DISTINCT") || j[m].EstMot("DISTINCTROW") || j[m].EstMot("ALL"))) {
                if (j[m].EstMot("DISTINCTROW"))
                    distinctRow = m;
                m = Suivant(j, m);
            }
            // DISTINCTROW without TOP is replaced here; with TOP, both words are replaced together
            // further down.
            if (distinctRow >= 0 && (m < 0 || !j[m].EstMot("TOP"))) {
                S = S.left(j[distinctRow].Debut) + QStringLiteral("DISTINCT") + S.mid(j[distinctRow].Fin);
                change = true;
                break;
            }
            if (m < 0 || !j[m].EstMot("TOP"))
                continue;
            const qsizetype n = Suivant(j, m);
            if (n < 0 || j[n].Genre != TGenreJeton::Nombre)
                Refuser(QStringLiteral("TOP doit être suivi d'un nombre !"), S);
            const qsizetype pourcent = Suivant(j, n);
            if (pourcent >= 0 && j[pourcent].EstMot("PERCENT"))
                Refuser(QStringLiteral("TOP ... PERCENT n'est pas pris en charge par le moteur Access !"), S);
            // The LIMIT closes the SELECT: before the parenthesis that ends
            // a subquery, else at the end of the statement.
            int profondeur = 0;
            // Without a closing parenthesis or semicolon at the depth of the SELECT, the LIMIT
            // goes at the very end. For x IN (SELECT TOP 1 y FROM u) it goes before the last
            // parenthesis, the first one met at depth 0.
            qsizetype fin = S.size();
            for (qsizetype f = n + 1; f < j.size(); ++f) {
                if (j[f].EstSymbole("("))
                    ++profondeur;
                else if (j[f].EstSymbole(")") && profondeur-- == 0) {
                    fin = j[f].Debut;
                    break;
                } else if (j[f].EstSymbole(";") && profondeur == 0) {
                    fin = j[f].Debut;
                    break;
                }
            }
            QString tete = S.left(j[m].Debut);
            if (distinctRow >= 0)
                tete = S.left(j[distinctRow].Debut) + QStringLiteral("DISTINCT ");
            // Skips the blank after the number, since tete already ends with one. The comparison
            // with the last token comes first because j[n + 1] does not exist when the number ends
            // the text.
            const qsizetype apresN =
                j[n].Fin < j.last().Fin && j[n + 1].Genre == TGenreJeton::Blanc ? j[n + 1].Fin : j[n].Fin;
            S = tete + TrimRight(S.mid(apresN, fin - apresN)) + QStringLiteral(" LIMIT ") + j[n].Texte + S.mid(fin);
            change = true;
            break;
        }
    }
}

// SQLite's DELETE takes no field list, so DELETE * FROM T and DELETE T.* FROM T both become DELETE
// FROM T. Anything else is left as it is.
void QELDialecteJet::RetirerEtoileDelete(QString& S)
{
    const QList<TJeton> j = Decouper(S);
    const qsizetype premier = Suivant(j, -1);
    if (premier < 0 || !j[premier].EstMot("DELETE"))
        return;
    qsizetype k = Suivant(j, premier);
    const qsizetype debut = k;
    // In a plain DELETE FROM T the word FROM passes for a name here, but no dot follows it, so the
    // method leaves without a change.
    if (k >= 0 && j[k].EstNom()) {
        const qsizetype point = Suivant(j, k);
        if (point < 0 || !j[point].EstSymbole("."))
            return;
        k = Suivant(j, point);
    }
    if (k < 0 || !j[k].EstSymbole("*"))
        return;
    const qsizetype from = Suivant(j, k);
    if (from < 0 || !j[from].EstMot("FROM"))
        return;
    // Cuts from the first token after DELETE up to FROM, table prefix included.
    S = S.left(j[debut].Debut) + S.mid(j[from].Debut);
}

// ---- Statement --------------------------------------------------------------------------------

namespace {

// DROP INDEX ix ON t: the index is named after its table here.
void TraduireDropIndex(QString& S, const QList<TJeton>& J, qsizetype Index)
{
    const qsizetype nom = Suivant(J, Index);
    const qsizetype on = nom < 0 ? -1 : Suivant(J, nom);
    const qsizetype table = on < 0 ? -1 : Suivant(J, on);
    // DROP INDEX Nom ON [Clients] becomes DROP INDEX "Clients_NOM": words come upper-cased,
    // bracketed names as written. This still finds the index because SQLite ignores the case of
    // ASCII letters in names. Without the ON part the text is unchanged.
    if (table >= 0 && J[nom].EstNom() && J[on].EstMot("ON") && J[table].EstNom())
        S = QStringLiteral("DROP INDEX ")
            + QELDialecteJet::Identifiant(QELDialecteJet::NomIndexStocke(J[table].Texte, J[nom].Texte));
}

// CREATE [UNIQUE] INDEX ix ON t (champs) [WITH ...]; WITH PRIMARY makes the
// statement a primary key.
void TraduireCreateIndex(TInstructionJet& I, const QList<TJeton>& J, qsizetype Mot)
{
    QString& s = I.Texte;
    const bool unique = J[Mot].EstMot("UNIQUE");
    const qsizetype index = unique ? Suivant(J, Mot) : Mot;
    if (index < 0 || !J[index].EstMot("INDEX"))
        return;
    const qsizetype nom = Suivant(J, index);
    const qsizetype on = nom < 0 ? -1 : Suivant(J, nom);
    const qsizetype table = on < 0 ? -1 : Suivant(J, on);
    const qsizetype ouvre = table < 0 ? -1 : Suivant(J, table);
    if (ouvre < 0 || !J[nom].EstNom() || !J[on].EstMot("ON") || !J[table].EstNom() || !J[ouvre].EstSymbole("("))
        return;
    const qsizetype ferme = Fermante(J, ouvre);
    if (ferme < 0)
        return;
    // Must be read before s is assigned below, as the offsets of J belong to the present text.
    const QString champs = Trim(s.mid(J[ouvre].Fin, J[ferme].Debut - J[ouvre].Fin));
    const qsizetype with = Suivant(J, ferme);
    QString suite;
    if (with >= 0 && J[with].EstMot("WITH")) {
        const qsizetype option = Suivant(J, with);
        if (option >= 0 && J[option].EstMot("PRIMARY")) {
            // For a primary key the text is left alone; the table, the index name and the fields
            // are handed over in I, and Traduire stops on this kind.
            I.Genre = TInstructionJet::ClePrimaire;
            I.Table = J[table].Texte;
            I.NomIndex = J[nom].Texte;
            I.Champs = champs;
            return;
        }
        // WITH DISALLOW NULL, WITH IGNORE NULL: SQLite has no such
        // option; the index stays plain.
    } else if (with >= 0) {
        // Another clause after the field list is kept as written.
        suite = u' ' + s.mid(J[with].Debut);
    }
    s = (unique ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX "))
        + QELDialecteJet::Identifiant(QELDialecteJet::NomIndexStocke(J[table].Texte, J[nom].Texte))
        + QStringLiteral(" ON ") + QELDialecteJet::Identifiant(J[table].Texte) + QStringLiteral(" (") + champs + u')'
        + suite;
}

// ALTER TABLE t ADD CONSTRAINT c PRIMARY KEY|UNIQUE (champs); any other
// constraint is refused.
void TraduireAjoutContrainte(TInstructionJet& I, const QList<TJeton>& J, const QString& Table, qsizetype Contrainte)
{
    // s is the text that J was cut from, so the fields are read from it before it is replaced.
    QString& s = I.Texte;
    const qsizetype nomContrainte = Suivant(J, Contrainte);
    const qsizetype genre = nomContrainte < 0 ? -1 : Suivant(J, nomContrainte);
    if (genre < 0 || !J[nomContrainte].EstNom())
        return;
    qsizetype ouvre = Suivant(J, genre);
    // PRIMARY is followed by KEY, so the parenthesis is one token further than after UNIQUE.
    if (J[genre].EstMot("PRIMARY") && ouvre >= 0 && J[ouvre].EstMot("KEY"))
        ouvre = Suivant(J, ouvre);
    const qsizetype ferme = ouvre < 0 || !J[ouvre].EstSymbole("(") ? -1 : Fermante(J, ouvre);
    const QString champs = ferme < 0 ? QString() : Trim(s.mid(J[ouvre].Fin, J[ferme].Debut - J[ouvre].Fin));
    if (J[genre].EstMot("PRIMARY") && ferme >= 0) {
        I.Genre = TInstructionJet::ClePrimaire;
        I.Table = Table;
        I.NomIndex = J[nomContrainte].Texte;
        I.Champs = champs;
        return;
    }
    // SQLite cannot add a constraint to an existing table, but a unique index has the same effect.
    // Its stored name is built from the constraint's, and DROP CONSTRAINT rebuilds that same name.
    if (J[genre].EstMot("UNIQUE") && ferme >= 0) {
        s = QStringLiteral("CREATE UNIQUE INDEX ")
            + QELDialecteJet::Identifiant(QELDialecteJet::NomIndexStocke(Table, J[nomContrainte].Texte))
            + QStringLiteral(" ON ") + QELDialecteJet::Identifiant(Table) + QStringLiteral(" (") + champs + u')';
        return;
    }
    Refuser(QStringLiteral("Cette contrainte ne peut pas être ajoutée à une table existante par le moteur "
                           "Access !"),
            s);
}

// ALTER TABLE t ...: the constraint forms are translated here; for
// ADD [COLUMN] the token after which the column declaration starts, else -1.
qsizetype TraduireAlterTable(TInstructionJet& I, const QList<TJeton>& J, qsizetype Nom)
{
    QString& s = I.Texte;
    // Nom may be -1 when nothing follows ALTER TABLE; the statement then goes on unchanged.
    const qsizetype action = Nom < 0 ? -1 : Suivant(J, Nom);
    if (action < 0 || !J[Nom].EstNom())
        return -1;
    const QString table = J[Nom].Texte;
    const qsizetype objet = Suivant(J, action);
    if (J[action].EstMot("ALTER"))
        Refuser(QStringLiteral("La modification d'une colonne (ALTER COLUMN) n'est pas prise en charge par le "
                               "moteur Access !"),
                s);
    // The counterpart of ADD CONSTRAINT ... UNIQUE, which stored the constraint as an index.
    if (J[action].EstMot("DROP") && objet >= 0 && J[objet].EstMot("CONSTRAINT")) {
        const qsizetype contrainte = Suivant(J, objet);
        if (contrainte >= 0 && J[contrainte].EstNom())
            s = QStringLiteral("DROP INDEX ")
                + QELDialecteJet::Identifiant(QELDialecteJet::NomIndexStocke(table, J[contrainte].Texte));
        return -1;
    }
    if (!J[action].EstMot("ADD") || objet < 0)
        return -1;
    if (J[objet].EstMot("CONSTRAINT")) {
        TraduireAjoutContrainte(I, J, table, objet);
        return -1;
    }
    // The column's name is the token after the one returned: after COLUMN in ADD COLUMN Id
    // COUNTER, after ADD in ADD Id COUNTER. The text has not been changed on this path, so the
    // caller may go on using J.
    return J[objet].EstMot("COLUMN") ? objet : action;
}

// COUNTER and AUTOINCREMENT columns become the engine's COUNTER, their
// names kept for numbering. Each declaration starts after the opening
// parenthesis or a comma of the first depth (for ALTER TABLE, after
// ADD [COLUMN], DebutColonnes).
void TraduireCompteurs(TInstructionJet& I, const QList<TJeton>& J, qsizetype DebutColonnes, bool Alter,
                       const QString& Table)
{
    QString& s = I.Texte;
    QList<qsizetype> debuts;
    if (Alter)
        debuts << DebutColonnes;
    else {
        int profondeur = 0;
        // Only the commas at depth 1 separate declarations. In (Id COUNTER, Prix DECIMAL(10, 2))
        // the starts are the first parenthesis and the comma after COUNTER; the one between 10 and
        // 2 is at depth 2.
        for (qsizetype k = DebutColonnes; k < J.size(); ++k) {
            if (J[k].EstSymbole("(")) {
                if (++profondeur == 1)
                    debuts << k;
            } else if (J[k].EstSymbole(")"))
                --profondeur;
            else if (profondeur == 1 && J[k].EstSymbole(","))
                debuts << k;
        }
    }
    QString r;
    qsizetype copie = 0;
    for (const qsizetype d : std::as_const(debuts)) {
        const qsizetype nom = Suivant(J, d);
        const qsizetype type = nom < 0 ? -1 : Suivant(J, nom);
        if (type < 0 || !J[nom].EstNom() || !(J[type].EstMot("COUNTER") || J[type].EstMot("AUTOINCREMENT")))
            continue;
        // These words open a table constraint, not a column, so a constraint that happens to be
        // named Counter is not taken for one. A column written [Unique] is a bracketed name and
        // passes.
        if (J[nom].Genre == TGenreJeton::Mot
            && (J[nom].EstMot("CONSTRAINT") || J[nom].EstMot("PRIMARY") || J[nom].EstMot("UNIQUE")))
            continue;
        // COUNTER(seed, increment): the seed and step are Jet's; numbering
        // here always continues after the highest value.
        qsizetype finType = type;
        const qsizetype ouvre = Suivant(J, type);
        if (ouvre >= 0 && J[ouvre].EstSymbole("(")) {
            const qsizetype ferme = Fermante(J, ouvre);
            if (ferme >= 0)
                finType = ferme;
        }
        // Everything between two counters is copied as written. Id AUTOINCREMENT(1, 1) becomes Id
        // COUNTER, with copie moved past the closing parenthesis.
        r += s.mid(copie, J[type].Debut - copie) + QStringLiteral("COUNTER");
        copie = J[finType].Fin;
        I.Compteurs << J[nom].Texte;
    }
    s = r + s.mid(copie);
    // Table is set only when a counter was found. As with Compteurs, an unbracketed name is given
    // in capitals.
    if (!I.Compteurs.isEmpty())
        I.Table = Table;
}

// The statements that carry index or column declarations.
void TraduireDDL(TInstructionJet& I)
{
    // All the branches share this one cut, and at most one rewrite of the text happens per
    // statement. A statement of another kind, or one too short to tell, is left untouched.
    const QList<TJeton> j = Decouper(I.Texte);
    const qsizetype t0 = Suivant(j, -1);
    if (t0 < 0)
        return;
    const qsizetype t1 = Suivant(j, t0);
    if (t1 < 0)
        return;
    if (j[t0].EstMot("DROP") && j[t1].EstMot("INDEX")) {
        TraduireDropIndex(I.Texte, j, t1);
    } else if (j[t0].EstMot("CREATE") && (j[t1].EstMot("INDEX") || j[t1].EstMot("UNIQUE"))) {
        TraduireCreateIndex(I, j, t1);
    } else if (j[t0].EstMot("CREATE") && j[t1].EstMot("TABLE")) {
        const qsizetype nom = Suivant(j, t1);
        const qsizetype ouvre = nom < 0 ? -1 : Suivant(j, nom);
        if (ouvre >= 0 && j[nom].EstNom() && j[ouvre].EstSymbole("("))
            TraduireCompteurs(I, j, ouvre, false, j[nom].Texte);
    } else if (j[t0].EstMot("ALTER") && j[t1].EstMot("TABLE")) {
        const qsizetype nom = Suivant(j, t1);
        const qsizetype debutColonnes = TraduireAlterTable(I, j, nom);
        // A result of 0 or more also means that TraduireAlterTable has changed nothing, so j still
        // matches the text.
        if (debutColonnes >= 0)
            TraduireCompteurs(I, j, debutColonnes, true, j[nom].Texte);
    }
}

} // namespace

// Translates one statement. The result is either a text to run or, for a primary key, a
// description whose Genre tells the caller to build the key from Table, NomIndex and Champs.
// Raises TQELDALException for a form that is refused.
TInstructionJet QELDialecteJet::Traduire(const QString& Requete)
{
    TInstructionJet instruction;
    QString& s = instruction.Texte;
    s = SansPointVirgule(Requete);
    // Comes before TraduireDDL, which writes double-quoted identifiers of its own into the text.
    RemplacerGuillemets(s);
    TraduireDDL(instruction);
    // A primary key has no text to run, so the other rewrites have nothing to do.
    if (instruction.Genre != TInstructionJet::Requete)
        return instruction;
    RemplacerDateHeure(s);
    RenommerFonctions(s);
    RemplacerEsperluette(s);
    RemplacerTop(s);
    RetirerEtoileDelete(s);
    return instruction;
}

// ---- Keys of a table --------------------------------------------------------------------------

namespace {

// A name token: a word, a bracketed name or a double-quoted identifier.
bool LireNom(const QString& S, const TJeton& T, QString& Nom)
{
    // The written case matters here because the name is given back to the caller, not compared
    // with a keyword.
    if (T.Genre == TGenreJeton::Mot || T.Genre == TGenreJeton::Nom) {
        // Words as written, not upper-cased.
        Nom = T.Genre == TGenreJeton::Mot ? S.mid(T.Debut, T.Fin - T.Debut) : T.Texte;
        return true;
    }
    if (T.Genre == TGenreJeton::Litteral && T.Texte.startsWith(u'"')) {
        // Takes off the outer quotes and undoubles the inner ones, the reverse of Identifiant. A
        // literal in single quotes is not a name.
        Nom = T.Texte.mid(1, T.Texte.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return true;
    }
    return false;
}

// "A, B DESC" between the parentheses at Ouvre and Ferme.
void LireColonnesCle(const QString& S, const QList<TJeton>& J, qsizetype Ouvre, qsizetype Ferme, TCleDeclaree& Cle)
{
    // For (A, B DESC) the result is Champs "A;B" and Ordres "C;D;": one order per field, each
    // closed by a semicolon, while the fields are only separated by one.
    QStringList champs;
    QString ordres;
    bool nouveau = true;
    for (qsizetype k = Ouvre + 1; k < Ferme; ++k) {
        const TJeton& t = J[k];
        if (t.Genre == TGenreJeton::Blanc)
            continue;
        if (t.EstSymbole(",")) {
            nouveau = true;
            continue;
        }
        QString nom;
        // Only the first name after a comma is a field; words that follow it, such as ASC or a
        // collation, are passed over.
        if (nouveau && LireNom(S, t, nom)) {
            champs << nom;
            ordres += QStringLiteral("C;");
            nouveau = false;
        } else if (!nouveau && t.EstMot("DESC")) {
            // The field was noted as "C;" when its name was read; those two characters are
            // replaced.
            ordres.chop(2);
            ordres += QStringLiteral("D;");
        }
    }
    Cle.Champs = champs.join(u';');
    Cle.Ordres = ordres;
}

} // namespace

// Finds the primary and unique keys in the text of a CREATE TABLE, whether declared on a column or
// for the table. Gives an empty list when the text has no complete pair of parentheses.
QList<TCleDeclaree> QELDialecteJet::ClesDeclarees(const QString& CreerTable)
{
    QList<TCleDeclaree> cles;
    const QString& s = CreerTable;
    const QList<TJeton> j = Decouper(s);
    qsizetype ouvre = -1;
    for (qsizetype k = 0; k < j.size() && ouvre < 0; ++k)
        if (j[k].EstSymbole("("))
            ouvre = k;
    const qsizetype ferme = ouvre < 0 ? -1 : Fermante(j, ouvre);
    if (ferme < 0)
        return cles;
    // The elements between the commas of the first depth.
    QList<QPair<qsizetype, qsizetype>> elements;
    qsizetype debut = ouvre + 1;
    int profondeur = 0;
    // Goes up to the closing parenthesis included, as it ends the last element. Each pair holds
    // the first token and the one just past the end.
    for (qsizetype k = ouvre + 1; k <= ferme; ++k) {
        if (j[k].EstSymbole("("))
            ++profondeur;
        else if (j[k].EstSymbole(")") && k != ferme)
            --profondeur;
        if ((profondeur == 0 && j[k].EstSymbole(",")) || k == ferme) {
            elements.append({debut, k});
            debut = k + 1;
        }
    }
    for (const auto& [de, a] : std::as_const(elements)) {
        // Indexes into j of the tokens that are not blank, so that p + 1 is really the next word.
        QList<qsizetype> mots;
        for (qsizetype k = de; k < a; ++k)
            if (j[k].Genre != TGenreJeton::Blanc)
                mots << k;
        if (mots.isEmpty())
            continue;
        TCleDeclaree cle;
        qsizetype p = 0;
        QString nomContrainte;
        const bool table =
            j[mots[0]].EstMot("CONSTRAINT") || j[mots[0]].EstMot("PRIMARY") || j[mots[0]].EstMot("UNIQUE");
        QString colonne;
        // FOREIGN KEY (A) REFERENCES B (C) goes through as if FOREIGN were a column, and gives no
        // key because neither PRIMARY KEY nor UNIQUE appears in it.
        if (!table && !LireNom(s, j[mots[0]], colonne))
            continue;
        if (!table)
            p = 1;
        // A table constraint is read from its first word, a column from the one after its name.
        // The loop stops at the first key word, so an element gives at most one key.
        for (; p < mots.size(); ++p) {
            const TJeton& t = j[mots[p]];
            // The name is kept until the key word is met: CONSTRAINT pk PRIMARY KEY gives a key
            // named pk.
            if (t.EstMot("CONSTRAINT") && p + 1 < mots.size()) {
                LireNom(s, j[mots[p + 1]], nomContrainte);
                ++p;
                continue;
            }
            const bool primaire = t.EstMot("PRIMARY") && p + 1 < mots.size() && j[mots[p + 1]].EstMot("KEY");
            const bool unique = t.EstMot("UNIQUE");
            if (!primaire && !unique)
                continue;
            cle.Prop = primaire ? QStringLiteral("P") : QStringLiteral("U");
            cle.Nom = nomContrainte;
            if (table) {
                // The field list is two words after PRIMARY, because of KEY, and one after UNIQUE.
                const qsizetype o =
                    primaire ? (p + 2 < mots.size() ? mots[p + 2] : -1) : (p + 1 < mots.size() ? mots[p + 1] : -1);
                if (o < 0 || !j[o].EstSymbole("("))
                    break;
                const qsizetype f = Fermante(j, o);
                if (f < 0)
                    break;
                LireColonnesCle(s, j, o, f, cle);
            } else {
                // A key declared on a column has that column as its only field; the order may
                // follow, as in Id INTEGER PRIMARY KEY DESC, which gives "D;".
                cle.Champs = colonne;
                const qsizetype apres = primaire ? p + 2 : p + 1;
                cle.Ordres =
                    apres < mots.size() && j[mots[apres]].EstMot("DESC") ? QStringLiteral("D;") : QStringLiteral("C;");
            }
            if (cle.Nom.isEmpty()) {
                if (!primaire)
                    break; // an unnamed unique constraint has no name to read back
                cle.Nom = QStringLiteral("PrimaryKey");
            }
            if (!cle.Champs.isEmpty())
                cles << cle;
            break;
        }
    }
    return cles;
}

// Tells whether the statement declares a TEXT column without a length: true for (A TEXT(20), B
// TEXT), because of B, and false for (A TEXT(20)). The statement is only read.
bool QELDialecteJet::TexteSansTaille(const QString& Requete)
{
    const QList<TJeton> j = Decouper(Requete);
    for (qsizetype k = 0; k < j.size(); ++k) {
        if (!j[k].EstMot("TEXT"))
            continue;
        // A type follows the column's name, which follows "(", "," or the
        // words ADD and COLUMN.
        const qsizetype nom = Precedent(j, k);
        const qsizetype avant = nom < 0 ? -1 : Precedent(j, nom);
        // In SELECT A, Text FROM T the token before Text is a comma, not a name, so a field called
        // Text is not taken for a type.
        if (avant < 0 || !j[nom].EstNom())
            continue;
        if (!(j[avant].EstSymbole("(") || j[avant].EstSymbole(",") || j[avant].EstMot("ADD")
              || j[avant].EstMot("COLUMN")))
            continue;
        const qsizetype taille = Suivant(j, k);
        // A negative index means that TEXT ends the statement, so it has no length either.
        if (taille < 0 || !j[taille].EstSymbole("("))
            return true;
    }
    return false;
}
