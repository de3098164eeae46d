/*
 * Searches, replaces and compares SQL text while leaving quoted literals alone. TLecteurLitteraux
 * is given the characters in order and tells which belong to a literal; Chercher and Remplacer
 * join that answer to CommencePar for the match and BornesMot for whole words. The reader's state
 * passes from one call to the next, so a scan must feed it each position once, even those it does
 * not test.
 */
#include "data/QELTexteSQL.h"

#include "foundation/SysUtils.h"

namespace {

// Only a to z change; accented letters keep their case, so comparisons that ignore case still tell
// them apart.
char16_t Majuscule(char16_t C)
{
    return (C >= u'a' && C <= u'z') ? static_cast<char16_t>(C - 32) : C;
}

// A side is tested only when the motif itself has a name character there: a motif such as "="
// matches anywhere. Motif must not be empty, as its first and last characters are read.
bool BornesMot(const QString& S, qsizetype Position, qsizetype Longueur, const QString& Motif)
{
    if (QELTexteSQL::EstCaractereNom(Motif.front()) && Position > 0
        && QELTexteSQL::EstCaractereNom(S.at(Position - 1)))
        return false;
    const qsizetype apres = Position + Longueur;
    if (QELTexteSQL::EstCaractereNom(Motif.back()) && apres < S.size() && QELTexteSQL::EstCaractereNom(S.at(apres)))
        return false;
    return true;
}

bool SansQuote(const QString& Motif)
{
    for (QChar c : Motif)
        if (QELTexteSQL::EstQuote(c))
            return false;
    return true;
}

} // namespace

// True for the quotes as well as for what they enclose. A doubled quote closes the literal and
// reopens it at once, so both characters still count as inside.
bool TLecteurLitteraux::Lire(qsizetype I)
{
    const QChar c = FS.at(I);
    if (FEchappe) {
        FEchappe = false;
        return true;
    }
    if (FQuote.isNull()) {
        if (QELTexteSQL::EstQuote(c)) {
            FQuote = c;
            return true;
        }
        return false;
    }
    // The backslash takes the next character with it, so in MySQL mode \' does not close the
    // literal.
    if (FMode == TLitteraux::MySQL && c == u'\\')
        FEchappe = true;
    else if (c == FQuote)
        FQuote = QChar();
    return true;
}

bool QELTexteSQL::MemeLettre(QChar A, QChar B)
{
    return Majuscule(A.unicode()) == Majuscule(B.unicode());
}

bool QELTexteSQL::CommencePar(const QString& S, qsizetype Position, const QString& Motif, bool IgnorerCasse)
{
    if (Position < 0 || Position + Motif.size() > S.size())
        return false;
    for (qsizetype k = 0; k < Motif.size(); ++k) {
        const QChar a = S.at(Position + k), b = Motif.at(k);
        if (IgnorerCasse ? !MemeLettre(a, b) : a != b)
            return false;
    }
    return true;
}

// Ouverture must be the index of the opening quote; -1 means the literal is never closed. For
// 'it''s' opened at 0, the answer is 6 with QuotesDoublees and 3 without.
qsizetype QELTexteSQL::FinLitteral(const QString& S, qsizetype Ouverture, TLitteraux Mode, bool QuotesDoublees)
{
    const QChar quote = S.at(Ouverture);
    for (qsizetype i = Ouverture + 1; i < S.size(); ++i) {
        const QChar c = S.at(i);
        if (Mode == TLitteraux::MySQL && c == u'\\')
            ++i;
        else if (c == quote) {
            if (QuotesDoublees && i + 1 < S.size() && S.at(i + 1) == quote)
                ++i;
            else
                return i;
        }
    }
    return -1;
}

qsizetype QELTexteSQL::Chercher(const QString& S, const QString& Motif, qsizetype Depuis, bool IgnorerCasse,
                                TLitteraux Mode, bool MotEntier)
{
    if (Motif.isEmpty() || !SansQuote(Motif))
        return -1;
    TLecteurLitteraux lecteur(S, Mode);
    for (qsizetype i = 0; i < S.size(); ++i) {
        // The reader is called first, even before Depuis, so that a literal opened earlier is
        // known when the search begins.
        if (lecteur.Lire(i) || i < Depuis)
            continue;
        if (CommencePar(S, i, Motif, IgnorerCasse) && (!MotEntier || BornesMot(S, i, Motif.size(), Motif)))
            return i;
    }
    return -1;
}

QString QELTexteSQL::Remplacer(const QString& S, const QString& Ancien, const QString& Nouveau, bool IgnorerCasse,
                               TLitteraux Mode, bool MotEntier)
{
    if (Ancien.isEmpty() || !SansQuote(Ancien) || !S.contains(Ancien, IgnorerCasse ? Qt::CaseInsensitive : Qt::CaseSensitive))
        return S;
    QString r;
    r.reserve(S.size() + 16);
    TLecteurLitteraux lecteur(S, Mode);
    for (qsizetype i = 0; i < S.size();) {
        if (!lecteur.Lire(i) && CommencePar(S, i, Ancien, IgnorerCasse)
            && (!MotEntier || BornesMot(S, i, Ancien.size(), Ancien))) {
            // The result is not scanned again, so Nouveau may contain Ancien without looping.
            r += Nouveau;
            // The motif holds no quote: the characters skipped are all outside.
            for (qsizetype k = 1; k < Ancien.size(); ++k)
                lecteur.Lire(i + k);
            i += Ancien.size();
            continue;
        }
        r += S.at(i);
        ++i;
    }
    return r;
}

// One sign is allowed: " -7 " passes, "-" and an empty text do not. The length is not limited, so
// an accepted text may still exceed an int.
bool QELTexteSQL::EstEntierDecimal(const QString& S)
{
    const QString t = Trim(S);
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+'))
        ++i;
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i)
        if (t.at(i) < u'0' || t.at(i) > u'9')
            return false;
    return true;
}
