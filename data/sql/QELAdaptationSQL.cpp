/*
 * Rewrites SQL written for Jet into what MySQL or SQLite accepts, working directly on the
 * statement's text. QELAdaptationSQL holds the rules used for several engines, and its
 * RemplacerAppels drives most function rewrites: FinAppel delimits a call, ArgumentsAppel cuts it
 * and a callback builds the new text. Jet2MySQL::Transformer runs a complete chain, whereas the
 * Jet2SQLite steps are called one by one. DATEVALUE is first turned into DATESERIAL, which each
 * engine then converts its own way. The TLitteraux argument must match the way the literals are
 * written in the text at that moment. Calls that a rule cannot convert faithfully raise an
 * Exception.
 */
#include "data/sql/QELAdaptationSQL.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

const QString MsgFermetureLike =
    QStringLiteral("AdapterDeclarationLike: Caractère de fermeture pour la déclaration LIKE non trouvé !");
const QString MsgTimeSerial = QStringLiteral("Utilisation d'opérateurs dans la fonction TimeSerial non géré !");
const QString MsgDateSerial = QStringLiteral("Utilisation d'opérateurs dans la fonction DateSerial non géré !");
const QString MsgMid = QStringLiteral("Utilisation de la fonction MID sans paramètre non gérée !");
const QString MsgDateValue =
    QStringLiteral("La fonction DateValue attend une date littérale jour/mois/année en chiffres : %1 !");
const QString MsgReecriture = QStringLiteral("Réécriture de la requête interrompue : appels %1 sans fin !");

// A-Z or 0-9 after upper-casing: the character before a parenthesis that
// makes it a function call.
bool EstAlphaNum(QChar C)
{
    const char16_t u = C.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// A character that may form one token with a sign beside it: quotes,
// comment starts, operators.
bool EstSigneAccolable(QChar C)
{
    return QStringView(u"'\"`-/*#=<>!|&").contains(C);
}

// Converts the wildcards of the LIKE pattern between the quotes at Ouverture
// and Fermeture; returns the new index of the closing quote.
qsizetype AdapterDeclarationLike(QString& S, qsizetype Ouverture, qsizetype Fermeture, bool MoteurSQLite)
{
    // For SQLite, '[A]*' with its quotes at 0 and 5 loses both brackets and becomes 'A%', and 3 is
    // returned. The caller resumes its scan from that index, so it must follow each removal.
    qsizetype i = Ouverture + 1;
    while (i < Fermeture) {
        const QChar c = S.at(i);
        if (c == u'*')
            S[i] = u'%';
        else if (c == u'?')
            S[i] = u'_';
        else if (MoteurSQLite && (c == u'[' || c == u']')) {
            S.remove(i, 1);
            --Fermeture;
            // The next character has moved into position i, which therefore must not advance.
            continue;
        }
        ++i;
    }
    return Fermeture;
}

// Two-digit (or wider) zero-padded decimal text.
QString Chiffres(qint64 Valeur, int Largeur)
{
    // The sign is put before the padding: -5 on two digits gives "-05".
    const QString t = QString::number(Valeur < 0 ? -Valeur : Valeur).rightJustified(Largeur, u'0');
    return Valeur < 0 ? u'-' + t : t;
}

bool TroisEntiers(const QStringList& Args)
{
    return Args.size() == 3 && QELTexteSQL::EstEntierDecimal(Args.at(0)) && QELTexteSQL::EstEntierDecimal(Args.at(1))
        && QELTexteSQL::EstEntierDecimal(Args.at(2));
}

} // namespace

// ---- QELAdaptationSQL -----------------------------------------------------------

qsizetype QELAdaptationSQL::FinAppel(const QString& S, qsizetype Ouvrante, TLitteraux Mode)
{
    // The parenthesis lies outside the literals: the reader starts there.
    TLecteurLitteraux lecteur(S, Mode);
    // The count rises to 1 on the opening parenthesis itself, and the one that brings it back to 0
    // is the match. An unclosed call gives -1, on which the callers stop rewriting.
    int profondeur = 0;
    for (qsizetype i = Ouvrante; i < S.size(); ++i) {
        if (lecteur.Lire(i))
            continue;
        if (S.at(i) == u'(')
            ++profondeur;
        else if (S.at(i) == u')' && --profondeur == 0)
            return i;
    }
    return -1;
}

QStringList QELAdaptationSQL::ArgumentsAppel(const QString& Appel, TLitteraux Mode)
{
    // Appel must end with the call's own closing parenthesis, which is cut off with everything up
    // to the opening one. "DATESERIAL(2020,MONTH(d),1)" gives "2020", "MONTH(d)" and "1".
    const qsizetype ouvrante = Appel.indexOf(u'(');
    // Cut twice at a comma that is neither in a literal nor in a nested call:
    // a literal argument always stays one whole argument. The third keeps any
    // further comma.
    const QString reste = Appel.mid(ouvrante + 1, Appel.size() - ouvrante - 2);
    QStringList args;
    TLecteurLitteraux lecteur(reste, Mode);
    int profondeur = 0;
    qsizetype debut = 0;
    for (qsizetype i = 0; i < reste.size() && args.size() < 2; ++i) {
        if (lecteur.Lire(i))
            continue;
        const QChar c = reste.at(i);
        if (c == u'(')
            ++profondeur;
        else if (c == u')')
            --profondeur;
        else if (c == u',' && profondeur == 0) {
            args << Trim(reste.mid(debut, i - debut));
            debut = i + 1;
        }
    }
    args << Trim(reste.mid(debut));
    // Missing arguments become empty strings, so callers can read indexes 0 to 2 without checking
    // the size.
    while (args.size() < 3)
        args << QString();
    return args;
}

// Replaces every call that starts with Motif by what Construire returns for its full text, name
// and parentheses included. Motif must end with the opening parenthesis, since FinAppel starts
// from its last character. A call that is not closed ends the work and leaves the rest of the
// statement as it stands.
void QELAdaptationSQL::RemplacerAppels(QString& S, const QString& Motif, TLitteraux Mode,
                                       const std::function<QString(const QString&)>& Construire)
{
    // Each rewrite consumes one call of the text: more rewrites than the text
    // has characters means a rule feeds itself.
    const qsizetype limite = S.size();
    qsizetype depuis = 0;
    for (qsizetype n = 0;; ++n) {
        const qsizetype p = QELTexteSQL::Chercher(S, Motif, depuis, true, Mode);
        if (p < 0)
            return;
        const qsizetype fin = FinAppel(S, p + Motif.size() - 1, Mode);
        if (fin < 0)
            return;
        if (n > limite)
            throw Exception(MsgReecriture.arg(Motif));
        S.replace(p, fin - p + 1, Construire(S.mid(p, fin - p + 1)));
        // Calls nested in the arguments are rewritten in their turn.
        depuis = p + 1;
    }
}

// Turns DATEVALUE('25/12/2020') into DATESERIAL(2020,12,25), so it has to run before the
// DATESERIAL rules. The lengths 10 and 11 are those of the name with its opening parenthesis,
// without and with the closing one.
void QELAdaptationSQL::RemplacerDateValue(QString& S, TLitteraux Mode)
{
    RemplacerAppels(S, QStringLiteral("DATEVALUE("), Mode, [Mode](const QString& Appel) -> QString {
        // The argument must be one literal, day/month/year in digits: its
        // parts are written into the statement without quotes.
        const QString arg = Trim(Appel.mid(10, Appel.size() - 11));
        const qsizetype fermeture =
            !arg.isEmpty() && QELTexteSQL::EstQuote(arg.front()) ? QELTexteSQL::FinLitteral(arg, 0, Mode, true) : -1;
        // The closing quote must be the last character of the argument. In '1/2/2020' & X it is
        // not, the list stays empty and the call is refused below.
        const QStringList parties =
            fermeture == arg.size() - 1 ? Trim(arg.mid(1, arg.size() - 2)).split(u'/') : QStringList();
        if (parties.size() != 3 || !std::all_of(parties.cbegin(), parties.cend(), QELTexteSQL::EstEntierDecimal))
            throw Exception(MsgDateValue.arg(Appel));
        return QStringLiteral("DATESERIAL(") + Trim(parties.at(2)) + u',' + Trim(parties.at(1)) + u','
            + Trim(parties.at(0)) + u')';
    });
}

// Moves Jet's row count to the end of the statement: "SELECT DISTINCT TOP 5 NOM FROM T;" becomes
// "SELECT DISTINCT NOM FROM T LIMIT 5;". An INSERT INTO is left alone, and so is a text without
// FROM or TOP.
void QELAdaptationSQL::RemplacerTopEnLimit(QString& S)
{
    if (QELTexteSQL::CommencePar(S, 0, QStringLiteral("INSERT INTO "), true))
        return;
    QELTexteSQL::RemplacerSur(S, QStringLiteral("\r\nTOP "), QStringLiteral("\r\n TOP "));
    // The head ends at the first FROM written in capitals.
    const qsizetype from = QELTexteSQL::Chercher(S, QStringLiteral(" FROM "), 0, false);
    if (from < 0)
        return;
    // Only the part before FROM is searched, so a TOP in a later subquery is not taken for that of
    // the main statement.
    const qsizetype top = QELTexteSQL::Chercher(S.left(from), QStringLiteral(" TOP "));
    if (top < 0)
        return;
    // The first word ends at a blank outside the literals: trimming what
    // follows must never reach inside a literal.
    const qsizetype blanc = QELTexteSQL::Chercher(S, QStringLiteral(" "));
    const QString premier = S.left(blanc);
    // Words between the first word and TOP (DISTINCT) are kept.
    const QString entre = Trim(S.mid(blanc, top - blanc));
    const QString reste = TrimLeft(S.mid(top + 5));
    // The count is digits followed by a blank; anything else (a literal, an
    // expression) is left for the server to refuse rather than cut apart.
    qsizetype fin = 0;
    while (fin < reste.size() && reste.at(fin) >= u'0' && reste.at(fin) <= u'9')
        ++fin;
    if (fin == 0 || fin == reste.size() || reste.at(fin) != u' ')
        return;
    const QString n = reste.left(fin);
    QString suite = TrimLeft(reste.mid(fin));
    // LIMIT goes before a closing semicolon, not after it.
    const bool pointVirgule = TrimRight(suite).endsWith(u';');
    if (pointVirgule)
        suite = TrimRight(suite).chopped(1);
    S = premier + u' ' + (entre.isEmpty() ? QString() : entre + u' ') + suite + QStringLiteral(" LIMIT ") + n
        + (pointVirgule ? QStringLiteral(";") : QString());
}

// Turns CONCAT(a,b) into (a&b), keeping the parentheses. Each pass removes one CONCAT, so nested
// ones are handled by later passes and the loop ends: CONCAT(a,CONCAT(b,c)) gives (a&CONCAT(b,c)),
// then (a&(b&c)).
void QELAdaptationSQL::RemplacerConcat(QString& S)
{
    for (;;) {
        const qsizetype p = QELTexteSQL::Chercher(S, QStringLiteral("CONCAT("));
        if (p < 0)
            return;
        S.remove(p, 6);
        int profondeur = 0;      // plain parentheses, the one left by CONCAT first
        int profondeurAppel = 0; // parentheses of a nested function call
        // Commas inside a nested call separate that call's own arguments and are kept. A
        // parenthesis counts as a call when a letter or digit stands right before it; the one at p
        // is excluded, since what precedes it does not belong to this expression.
        for (qsizetype i = p; i < S.size(); ++i) {
            const QChar c = S.at(i);
            if (QELTexteSQL::EstQuote(c)) {
                i = QELTexteSQL::FinLitteral(S, i);
                if (i < 0)
                    break;
            } else if (c == u'(') {
                if (profondeurAppel > 0)
                    ++profondeurAppel;
                else if (i > p && EstAlphaNum(S.at(i - 1)))
                    profondeurAppel = 1;
                else
                    ++profondeur;
            } else if (c == u')') {
                if (profondeurAppel > 0)
                    --profondeurAppel;
                else
                    --profondeur;
            } else if (c == u',' && profondeurAppel == 0)
                S[i] = u'&';
            if (profondeur == 0)
                break;
        }
    }
}

// Later rules look for forms such as "= NULL" with a single blank, so runs of blanks are reduced
// first. Literals keep all of theirs, as they are data. Tabs and line breaks inside the statement
// are not touched.
void QELAdaptationSQL::CompacterEspaces(QString& S, TLitteraux Mode)
{
    S = Trim(S);
    if (!S.contains(QStringLiteral("  ")))
        return;
    QString r;
    r.reserve(S.size());
    TLecteurLitteraux lecteur(S, Mode);
    bool blancAvant = false;
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S.at(i);
        if (lecteur.Lire(i))
            blancAvant = false;
        else if (c == u' ') {
            if (blancAvant)
                continue;
            blancAvant = true;
        } else
            blancAvant = false;
        r += c;
    }
    S = r;
}

// The position counts from 1, and 0 means not found: the search's -1 becomes 0.
int QELAdaptationSQL::PosHorsChaines(const QString& Motif, const QString& S, TLitteraux Mode)
{
    return static_cast<int>(QELTexteSQL::Chercher(S, Motif, 0, true, Mode)) + 1;
}

// Works only from the first WHERE on, because "=NULL" before it may be an assignment. "UPDATE T
// SET A=NULL WHERE B=NULL" becomes "UPDATE T SET A=NULL WHERE B IS NULL". The blanks are reduced
// even when there is no WHERE.
void QELAdaptationSQL::RemplacerConditionNull(QString& S, TLitteraux Mode)
{
    CompacterEspaces(S, Mode);
    QELTexteSQL::RemplacerSur(S, QStringLiteral("\r\nWHERE "), QStringLiteral("\r\n WHERE "), true, Mode);
    const int p = PosHorsChaines(QStringLiteral(" WHERE "), S, Mode);
    if (p == 0)
        return;
    // p counts from 1 and points to the blank before WHERE; used as an index from 0 it designates
    // the W, so the remainder starts with the word itself.
    const QString tete = Trim(S.left(p));
    QString reste = S.mid(p);
    for (const QString& motif : {QStringLiteral("<>NULL"), QStringLiteral("<> NULL")})
        QELTexteSQL::RemplacerSur(reste, motif, QStringLiteral(" IS NOT NULL"), true, Mode);
    for (const QString& motif : {QStringLiteral("=NULL"), QStringLiteral("= NULL")})
        QELTexteSQL::RemplacerSur(reste, motif, QStringLiteral(" IS NULL"), true, Mode);
    S = tete.isEmpty() ? reste : tete + u' ' + reste;
}

// Converts Jet's wildcards * and ? to % and _ in the patterns that follow LIKE, and there only: a
// star elsewhere, as in SELECT *, is left alone. A pattern may be a literal, a parenthesised
// expression or a CONCAT call; a column or a parameter is passed over unchanged.
void QELAdaptationSQL::RemplacerConditionLike(QString& S, bool MoteurSQLite)
{
    QELTexteSQL::RemplacerSur(S, QStringLiteral("\r\nLIKE "), QStringLiteral("\r\n LIKE "));
    qsizetype depuis = 0;
    for (;;) {
        const qsizetype p = QELTexteSQL::Chercher(S, QStringLiteral(" LIKE "), depuis);
        if (p < 0)
            return;
        qsizetype q = p + 6;
        qsizetype k = q;
        while (k < S.size() && S.at(k).unicode() <= 0x20)
            ++k;
        // With the blanks gone, q falls exactly on the first character of the pattern, which the
        // tests below examine.
        S.remove(q, k - q);
        if (q >= S.size())
            return;
        if (QELTexteSQL::CommencePar(S, q, QStringLiteral("CONCAT"), true))
            q += 6;
        // Set before the pattern is examined, so that the search moves on even when no branch
        // below applies.
        depuis = q;
        if (q >= S.size())
            return;
        if (QELTexteSQL::EstQuote(S.at(q))) {
            const qsizetype fermeture = QELTexteSQL::FinLitteral(S, q, TLitteraux::Jet, true);
            if (fermeture < 0)
                throw Exception(MsgFermetureLike);
            depuis = AdapterDeclarationLike(S, q, fermeture, MoteurSQLite) + 1;
        } else if (S.at(q) == u'(') {
            // A parenthesised pattern: every literal up to the matching
            // parenthesis is a pattern.
            int profondeur = 0;
            qsizetype i = q;
            for (; i < S.size(); ++i) {
                const QChar c = S.at(i);
                if (QELTexteSQL::EstQuote(c)) {
                    const qsizetype fermeture = QELTexteSQL::FinLitteral(S, i, TLitteraux::Jet, true);
                    if (fermeture < 0)
                        break;
                    // The scan resumes at the closing quote, whose index may have moved back;
                    // parentheses inside the pattern are thus not counted.
                    i = AdapterDeclarationLike(S, i, fermeture, MoteurSQLite);
                } else if (c == u'(')
                    ++profondeur;
                else if (c == u')')
                    --profondeur;
                if (profondeur == 0)
                    break;
            }
            depuis = i + 1;
        }
    }
}

void QELAdaptationSQL::RemplacerLen(QString& S)
{
    if (!QELTexteSQL::CommencePar(TrimLeft(S), 0, QStringLiteral("SELECT"), true))
        return;
    // Jet counts characters; MySQL's LENGTH counts bytes ("é" is two).
    QELTexteSQL::RemplacerSur(S, QStringLiteral("LEN("), QStringLiteral("CHAR_LENGTH("));
}

// ---- Jet2MySQL -------------------------------------------------------------------

void Jet2MySQL::Transformer(QString& S)
{
    // The order of this chain matters. Trimming comes first so that a final semicolon is seen and
    // taken off before LIMIT is added at the end. RemplacerConditionNull reduces the blanks of the
    // whole statement, which lets RemplacerEgalBooleens find "= TRUE" even where several blanks
    // were written.
    S = Trim(S);
    if (S.isEmpty())
        return;
    if (S.endsWith(u';'))
        S.chop(1);
    QELTexteSQL::RemplacerSur(S, QStringLiteral("iif("), QStringLiteral("if("));
    RetirerEtoileDelete(S);
    RetirerCrochets(S);
    RemplacerConditionLike(S, false);
    RemplacerTopEnLimit(S);
    RemplacerLen(S);
    RemplacerConditionNull(S);
    RemplacerEgalBooleens(S);
    RemplacerDateSerial(S);
    RemplacerTimeSerial(S);
}

// Escapes the content of one literal, without its quotes: C:\new becomes C:\\new, as MySQL would
// otherwise read \n as a line break. Both kinds of quote are escaped whichever one surrounds the
// text. Applying it twice would double the backslashes, so the text must come in unescaped.
QString Jet2MySQL::EchapperTexte(QStringView Texte)
{
    QString r;
    r.reserve(Texte.size() + 8);
    for (const QChar d : Texte) {
        switch (d.unicode()) {
        case u'\'': r += QStringLiteral("\\'"); break;
        case u'"': r += QStringLiteral("\\\""); break;
        case u'\\': r += QStringLiteral("\\\\"); break;
        case u'\t': r += QStringLiteral("\\t"); break;
        case u'\n': r += QStringLiteral("\\n"); break;
        case u'\r': r += QStringLiteral("\\r"); break;
        case 0: r += QStringLiteral("\\0"); break;
        default: r += d;
        }
    }
    return r;
}

void Jet2MySQL::GererCaractereEchappement(QString& S)
{
    // A doubled quote closes and reopens the literal: it stays as it is,
    // which MySQL reads as one quote.
    S = QELTexteSQL::TransformerLitteraux(
        S, false, [](QChar Quote, QStringView Contenu) -> QString { return Quote + EchapperTexte(Contenu) + Quote; });
}

// Removes the star of Jet's "DELETE * FROM T". Only a statement whose first word is DELETE is
// changed, and only before its first FROM, so a star in the condition is kept.
void Jet2MySQL::RetirerEtoileDelete(QString& S)
{
    const qsizetype blanc = S.indexOf(u' ');
    if (UpperCase(blanc < 0 ? S : S.left(blanc)) != u"DELETE")
        return;
    QELTexteSQL::RemplacerSur(S, QStringLiteral("\r\nFROM "), QStringLiteral("\r\n FROM "));
    const qsizetype from = QELTexteSQL::Chercher(S, QStringLiteral(" FROM "));
    if (from < 0)
        return;
    QString tete = S.left(from);
    // "DELETE T.* FROM" names the table to delete from, a form MySQL knows too, and is kept.
    if (!tete.contains(u'*') || tete.contains(QStringLiteral(".*")))
        return;
    S = QELTexteSQL::Remplacer(tete, QStringLiteral("*"), QString(), true, TLitteraux::Jet, false) + S.mid(from);
}

void Jet2MySQL::RetirerCrochets(QString& S, TLitteraux Mode)
{
    if (!S.contains(u'['))
        return;
    QString r;
    r.reserve(S.size());
    TLecteurLitteraux lecteur(S, Mode);
    // True from a removed bracket up to the next character kept; it limits the added blank to
    // places where a bracket stood.
    bool retire = false;
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S.at(i);
        if (!lecteur.Lire(i) && (c == u'[' || c == u']')) {
            retire = true;
            continue;
        }
        // A bracket taken away between two signs must not join them into
        // another token: "a"["b" into one literal, -[- into a comment.
        if (retire && !r.isEmpty() && EstSigneAccolable(r.back()) && EstSigneAccolable(c))
            r += u' ';
        retire = false;
        r += c;
    }
    S = r;
}

// The forms searched hold one blank or none, so the blanks must have been reduced beforehand; both
// chains run RemplacerConditionNull first.
void Jet2MySQL::RemplacerEgalBooleens(QString& S, TLitteraux Mode)
{
    for (const QString& motif : {QStringLiteral("= FALSE"), QStringLiteral("=FALSE")})
        QELTexteSQL::RemplacerSur(S, motif, QStringLiteral("= 0"), true, Mode);
    for (const QString& motif : {QStringLiteral("= TRUE"), QStringLiteral("=TRUE")})
        QELTexteSQL::RemplacerSur(S, motif, QStringLiteral("= 1"), true, Mode);
}

// Integer arguments give a date literal: DATESERIAL(2020,1,5) becomes DATE('2020-1-5'). Anything
// else is assembled by the server, so DATESERIAL(A,M,1) becomes DATE(CONCAT(A, '-', M, '-', 1)).
// This differs from the SQLite rule, which refuses expressions.
void Jet2MySQL::RemplacerDateSerial(QString& S, TLitteraux Mode)
{
    RemplacerDateValue(S, Mode);
    const QString maxDate = QStringLiteral("MAX(DATESERIAL(");
    const qsizetype limite = S.size();
    qsizetype depuis = 0;
    for (qsizetype n = 0;; ++n) {
        qsizetype p = QELTexteSQL::Chercher(S, QStringLiteral("DATESERIAL("), depuis, true, Mode);
        if (p < 0)
            return;
        if (n > limite)
            throw Exception(MsgReecriture.arg(QStringLiteral("DATESERIAL(")));
        // The 4 is the length of "MAX(". MAX(DATESERIAL(A,M,1)) becomes
        // DATE(MAX(DATESERIAL(A,M,1))) here, and the inner call is then converted as usual.
        if (p >= 4 && QELTexteSQL::CommencePar(S, p - 4, maxDate, true)) {
            // DATE( goes around MAX(...) so that the maximum stays a date.
            S.insert(p - 4, QStringLiteral("DATE("));
            // The five inserted characters push the call to the right; p must point to DATESERIAL
            // again for the replacement below.
            p += 5;
            int profondeur = 0;
            // The scan starts just after "DATESERIAL(", so the first closing parenthesis met at
            // depth 0 is the one of that call.
            for (qsizetype i = p + maxDate.size() - 4; i < S.size(); ++i) {
                const QChar c = S.at(i);
                if (QELTexteSQL::EstQuote(c)) {
                    i = QELTexteSQL::FinLitteral(S, i, Mode);
                    if (i < 0)
                        break;
                } else if (c == u'(')
                    ++profondeur;
                else if (c == u')' && profondeur-- == 0) {
                    S.insert(i, u')');
                    break;
                }
            }
        }
        const qsizetype fin = FinAppel(S, p + 10, Mode);
        if (fin < 0)
            return;
        QStringList args = ArgumentsAppel(S.mid(p, fin - p + 1), Mode);
        QString remplacement;
        if (TroisEntiers(args)) {
            // 30/12/1899, the day zero that carries times alone, is written as MySQL's zero date:
            // DATE('0000-00-00').
            if (args.at(0) == u"1899" && args.at(1) == u"12" && args.at(2) == u"30")
                args = {QStringLiteral("0000"), QStringLiteral("00"), QStringLiteral("00")};
            remplacement =
                QStringLiteral("DATE('") + args.at(0) + u'-' + args.at(1) + u'-' + args.at(2) + QStringLiteral("')");
        } else
            remplacement = QStringLiteral("DATE(CONCAT(") + args.at(0) + QStringLiteral(", '-', ") + args.at(1)
                + QStringLiteral(", '-', ") + args.at(2) + QStringLiteral("))");
        S.replace(p, fin - p + 1, remplacement);
        depuis = p + 1;
    }
}

// TIMESERIAL(8,30,0) becomes the literal '0-0-0 8:30:0'. The parts are placed between quotes as
// they are, so an expression could not be evaluated there and raises an exception.
void Jet2MySQL::RemplacerTimeSerial(QString& S, TLitteraux Mode)
{
    RemplacerAppels(S, QStringLiteral("TIMESERIAL("), Mode, [Mode](const QString& Appel) -> QString {
        const QStringList args = ArgumentsAppel(Appel, Mode);
        if (!TroisEntiers(args))
            throw Exception(MsgTimeSerial);
        return QStringLiteral("'0-0-0 ") + args.at(0) + u':' + args.at(1) + u':' + args.at(2) + u'\'';
    });
}

// ---- Jet2SQLite ------------------------------------------------------------------

void Jet2SQLite::RemplacerGuillemets(QString& S)
{
    // Rewrites double-quoted literals with apostrophes: "L'eau" becomes 'L''eau', and a doubled
    // double quote inside becomes a single one. Literals already between apostrophes are copied
    // whole, so a double quote inside them is not taken for an opening one.
    if (!S.contains(u'"'))
        return;
    QString r;
    r.reserve(S.size() + 16);
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S.at(i);
        const qsizetype fermeture =
            QELTexteSQL::EstQuote(c) ? QELTexteSQL::FinLitteral(S, i, TLitteraux::Jet, true) : -1;
        if (!QELTexteSQL::EstQuote(c) || (c == u'\'' && fermeture >= 0)) {
            const qsizetype fin = fermeture < 0 ? i : fermeture;
            r += QStringView(S).mid(i, fin - i + 1);
            i = fin;
            continue;
        }
        // The end of this literal is unknown: the remainder is copied unchanged for the engine to
        // judge.
        if (fermeture < 0) {
            r += QStringView(S).mid(i);
            break;
        }
        QString contenu = S.mid(i + 1, fermeture - i - 1);
        contenu.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        contenu.replace(QStringLiteral("'"), QStringLiteral("''"));
        // A literal written right against an apostrophe literal stays apart
        // from it: side by side, two apostrophe literals read as one.
        if (r.endsWith(u'\''))
            r += u' ';
        r += u'\'' + contenu + u'\'';
        if (fermeture + 1 < S.size() && S.at(fermeture + 1) == u'\'')
            r += u' ';
        i = fermeture;
    }
    S = r;
}

// Ancien is replaced where a blank precedes it and a blank, a comma, a semicolon or a closing
// parenthesis follows, so LONG does not match the start of LONGTEXT on the same line. At the start
// of a line the new type also receives the blank that the later searches expect.
void Jet2SQLite::RemplacerTypeColonne(QString& S, const QString& Ancien, const QString& Nouveau)
{
    QELTexteSQL::RemplacerSur(S, QStringLiteral("\r\n") + Ancien, QStringLiteral("\r\n ") + Nouveau);
    for (const QChar fin : {u' ', u';', u','})
        QELTexteSQL::RemplacerSur(S, u' ' + Ancien + fin, u' ' + Nouveau + fin);
    QELTexteSQL::RemplacerSur(S, u' ' + Ancien + u')', u' ' + Nouveau + u')', false);
}

// Translates Jet column types, in CREATE and ALTER statements only; elsewhere a word such as DATE
// may be a column name.
void Jet2SQLite::AdapterTypesColonnes(QString& S)
{
    const QString ordre = QELTexteSQL::ExtraireOrdre(S);
    if (ordre != u"CREATE" && ordre != u"ALTER")
        return;
    // A temporary semicolon gives a type at the very end of the text the following character that
    // the searches need. The last line of the method takes it off again.
    S += u';';
    RemplacerTypeColonne(S, QStringLiteral("COUNTER"), QStringLiteral("INTEGER"));
    RemplacerTypeColonne(S, QStringLiteral("AUTOINC"), QStringLiteral("INTEGER"));
    RemplacerTypeColonne(S, QStringLiteral("BYTE"), QStringLiteral("INTEGER"));
    RemplacerTypeColonne(S, QStringLiteral("LONG"), QStringLiteral("INTEGER"));
    RemplacerTypeColonne(S, QStringLiteral("DATE"), QStringLiteral("DATETIME"));
    QELTexteSQL::RemplacerSur(S, QStringLiteral("\r\nTEXT"), QStringLiteral("\r\n TEXT"));
    // TEXT must become VARCHAR before LONGTEXT and MEMO become TEXT, otherwise those would end up
    // as VARCHAR too. "A TEXT(50), B MEMO" gives "A VARCHAR(50), B TEXT".
    QELTexteSQL::RemplacerSur(S, QStringLiteral(" TEXT "), QStringLiteral(" VARCHAR "));
    QELTexteSQL::RemplacerSur(S, QStringLiteral(" TEXT("), QStringLiteral(" VARCHAR("), false);
    RemplacerTypeColonne(S, QStringLiteral("LONGTEXT"), QStringLiteral("TEXT"));
    RemplacerTypeColonne(S, QStringLiteral("MEMO"), QStringLiteral("TEXT"));
    S.chop(1);
}

// DATESERIAL(2020,1,5) becomes DATETIME('2020-01-05 00:00:00'). The zeros are needed because
// SQLite reads only years of four digits and months and days of two. Expressions cannot be placed
// inside that literal and raise an exception.
void Jet2SQLite::RemplacerFonctionsDate(QString& S)
{
    RemplacerDateValue(S);
    RemplacerAppels(S, QStringLiteral("DATESERIAL("), TLitteraux::Jet, [](const QString& Appel) -> QString {
        const QStringList args = ArgumentsAppel(Appel, TLitteraux::Jet);
        if (!TroisEntiers(args))
            throw Exception(MsgDateSerial);
        return QStringLiteral("DATETIME('") + Chiffres(args.at(0).toLongLong(), 4) + u'-'
            + Chiffres(args.at(1).toLongLong(), 2) + u'-' + Chiffres(args.at(2).toLongLong(), 2)
            + QStringLiteral(" 00:00:00')");
    });
    RemplacerAppels(S, QStringLiteral("TIMESERIAL("), TLitteraux::Jet, [](const QString& Appel) -> QString {
        const QStringList args = ArgumentsAppel(Appel, TLitteraux::Jet);
        // Jet's arguments are 16-bit integers.
        if (!TroisEntiers(args) || std::any_of(args.cbegin(), args.cend(), [](const QString& a) {
                bool ok = false;
                const qint64 v = a.toLongLong(&ok);
                return !ok || v < -32768 || v > 32767;
            }))
            throw Exception(MsgTimeSerial);
        // A time alone lies on the program's day zero, 30/12/1899, as the
        // engine stores it (SQLite's own default day is 01/01/2000); hours
        // past 23 and negative parts carry over into the days, as in Jet.
        const qint64 secondes = args.at(0).toLongLong() * 3600 + args.at(1).toLongLong() * 60 + args.at(2).toLongLong();
        // The division rounds down, also below zero, so that reste stays between 0 and 86399.
        // TIMESERIAL(25,0,0) is 90000 seconds: one day and 3600 left, 1899-12-31 01:00:00.
        // TIMESERIAL(-1,0,0) is -3600: day -1 and 82800 left, 1899-12-29 23:00:00.
        const qint64 jours = secondes >= 0 ? secondes / 86400 : -((-secondes + 86399) / 86400);
        const qint64 reste = secondes - jours * 86400;
        return QStringLiteral("DATETIME('") + QDate(1899, 12, 30).addDays(jours).toString(QStringLiteral("yyyy-MM-dd"))
            + u' ' + Chiffres(reste / 3600, 2) + u':' + Chiffres(reste / 60 % 60, 2) + u':' + Chiffres(reste % 60, 2)
            + QStringLiteral("')");
    });
}

// Motif and Remplacement both carry the character before the name and the opening parenthesis. The
// call is cut from the last character of Motif because "(MID(" starts with a parenthesis of its
// own, which ArgumentsAppel would take for the call's. All three arguments must be present.
void Jet2SQLite::RemplacerFonction(QString& S, const QString& Motif, const QString& Remplacement)
{
    RemplacerAppels(S, Motif, TLitteraux::Jet, [&](const QString& Appel) -> QString {
        // The arguments follow the motif, whatever the case of the name.
        const QStringList args = ArgumentsAppel(Appel.mid(Motif.size() - 1), TLitteraux::Jet);
        if (args.at(0).isEmpty() || args.at(1).isEmpty() || args.at(2).isEmpty())
            throw Exception(MsgMid);
        return Remplacement + args.at(0) + u',' + args.at(1) + u',' + args.at(2) + u')';
    });
}

// The character before MID is part of each form, so a longer name ending in MID is not rewritten.
void Jet2SQLite::RemplacerMid(QString& S)
{
    RemplacerFonction(S, QStringLiteral(" MID("), QStringLiteral(" SUBSTR("));
    RemplacerFonction(S, QStringLiteral(",MID("), QStringLiteral(",SUBSTR("));
    RemplacerFonction(S, QStringLiteral("=MID("), QStringLiteral("=SUBSTR("));
    RemplacerFonction(S, QStringLiteral("(MID("), QStringLiteral("(SUBSTR("));
}

// CONCAT calls first become Jet's & operator, then all & become || together, those the program
// wrote included: CONCAT(a,b) gives (a&b), then (a||b).
void Jet2SQLite::RemplacerConcatenation(QString& S)
{
    RemplacerConcat(S);
    if (S.contains(u'&'))
        QELTexteSQL::RemplacerSur(S, QStringLiteral("&"), QStringLiteral("||"));
}

void Jet2SQLite::RetirerTableDropIndex(QString& S)
{
    // Only "DROP INDEX ix ON table" loses its table: a statement that goes
    // on after the table name keeps everything, for the engine to refuse.
    static const QRegularExpression table(
        QStringLiteral("^[\\x00-\\x20]*(\\[[^\\]]*\\]|`[^`]*`|\"[^\"]*\"|'[^']*'|[\\w.]+)[\\x00-\\x20]*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    if (QELTexteSQL::Chercher(TrimLeft(S), QStringLiteral("DROP INDEX"), 0, false) != 0)
        return;
    // "DROP INDEX IX ON T" becomes "DROP INDEX IX", as SQLite finds an index by its name alone.
    // The expression accepts a single name after ON, bare or quoted, with nothing but blanks
    // around it.
    const qsizetype on = QELTexteSQL::Chercher(S, QStringLiteral(" ON "), 0, false);
    if (on >= 0 && table.match(S.mid(on + 4)).hasMatch())
        S.truncate(on);
}

// SQLite stores booleans as numbers, so TRUE and FALSE become 1 and 0 beside an equal sign or a
// comma. The pairs are applied in turn: "(TRUE, FALSE)" first becomes "(TRUE, 0)", then "(1 , 0)".
// A word with neither sign beside it is left as written.
void Jet2SQLite::RemplacerBooleens(QString& S)
{
    const struct
    {
        const char16_t* Ancien;
        const char16_t* Nouveau;
    } paires[] = {
        {u"= TRUE", u"= 1"}, {u"=TRUE", u"= 1"},  {u"= FALSE", u"= 0"}, {u"=FALSE", u"= 0"},
        {u", TRUE", u", 1"}, {u",TRUE", u", 1"},  {u", FALSE", u", 0"}, {u",FALSE", u", 0"},
        {u"TRUE,", u"1 ,"},  {u"TRUE ,", u"1 ,"}, {u"FALSE,", u"0 ,"},  {u"FALSE ,", u"0 ,"},
    };
    if (QELTexteSQL::Trouver(S, QStringLiteral("TRUE"), 0, true) < 0
        && QELTexteSQL::Trouver(S, QStringLiteral("FALSE"), 0, true) < 0)
        return;
    for (const auto& p : paires)
        QELTexteSQL::RemplacerSur(S, QString::fromUtf16(p.Ancien), QString::fromUtf16(p.Nouveau));
}
