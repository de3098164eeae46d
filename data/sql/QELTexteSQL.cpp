/*
 * Searches and rewrites SQL text while telling quoted literals from the code around them. Trouver
 * finds raw matches; Chercher and Remplacer pass them through a literal reader that is fed
 * characters in order from index 0, and drop matches that start inside quotes.
 * TransformerLitteraux does the reverse: it rewrites the literals, bounded by FinLitteral, and
 * copies the rest. Positions are 0-based and -1 means not found. Case is folded for ASCII letters
 * alone.
 */
#include "data/sql/QELTexteSQL.h"

#include "foundation/runtime/SysUtils.h"

#include <algorithm>

namespace {

char16_t Majuscule(char16_t C)
{
    return (C >= u'a' && C <= u'z') ? static_cast<char16_t>(C - 32) : C;
}

// A side is tested only when the motif's own edge there is a name character, so a motif such as
// "LEN(" is refused after a name character. The start and end of S count as boundaries.
bool BornesMot(const QString& S, qsizetype Position, qsizetype Longueur, const QString& Motif)
{
    if (QELTexteSQL::EstCaractereNom(Motif.front()) && Position > 0 && QELTexteSQL::EstCaractereNom(S.at(Position - 1)))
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

bool QELTexteSQL::MemeLettre(QChar A, QChar B)
{
    return Majuscule(A.unicode()) == Majuscule(B.unicode());
}

// An empty motif matches at any position from 0 to S.size(); a motif that would run past the end
// fails before any character is read.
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

// Ouverture must be the index of the opening quote, since the character there decides which quote
// closes. Returns -1 when the literal never closes.
qsizetype QELTexteSQL::FinLitteral(const QString& S, qsizetype Ouverture, TLitteraux Mode, bool QuotesDoublees)
{
    const QChar quote = S.at(Ouverture);
    for (qsizetype i = Ouverture + 1; i < S.size(); ++i) {
        const QChar c = S.at(i);
        // The character after a backslash is skipped, so in 'a\'b' the middle apostrophe does not
        // close.
        if (Mode == TLitteraux::MySQL && c == u'\\')
            ++i;
        else if (c == quote) {
            // For 'it''s' starting at 0, the pair at 3 and 4 is stepped over and 6 is returned;
            // without QuotesDoublees the result is 3.
            if (QuotesDoublees && i + 1 < S.size() && S.at(i + 1) == quote)
                ++i;
            else
                return i;
        }
    }
    return -1;
}

qsizetype QELTexteSQL::Trouver(const QString& S, const QString& Motif, qsizetype Depuis, bool IgnorerCasse)
{
    const qsizetype m = Motif.size();
    if (m == 0)
        return -1;
    const char16_t* d = reinterpret_cast<const char16_t*>(S.constData());
    const char16_t* motif = reinterpret_cast<const char16_t*>(Motif.constData());
    // The scan looks for the motif's first letter, rarer in SQL text than the
    // blanks, commas and signs that begin many motifs.
    qsizetype ancre = 0;
    while (ancre < m
           && !((motif[ancre] >= u'A' && motif[ancre] <= u'Z') || (motif[ancre] >= u'a' && motif[ancre] <= u'z')))
        ++ancre;
    // A motif without ASCII letters is searched by its first character.
    if (ancre == m)
        ancre = 0;
    const char16_t haut = IgnorerCasse ? Majuscule(motif[ancre]) : motif[ancre];
    const char16_t bas = (IgnorerCasse && haut >= u'A' && haut <= u'Z') ? static_cast<char16_t>(haut + 32) : haut;
    const QStringView texte(S);
    // Last index where the anchor can stand. With 10 characters and "= NULL" (m = 6, ancre = 2) it
    // is 6, so a match starts at 4 at the latest, which keeps the comparison below inside S. A
    // motif longer than S makes it smaller than ancre, and the first candidate ends the search.
    const qsizetype fin = S.size() - m + ancre;
    // Next occurrences of the anchor in each case (the library's search is
    // vectorised).
    qsizetype prochainHaut = texte.indexOf(QChar(haut), std::max<qsizetype>(Depuis, 0) + ancre);
    qsizetype prochainBas = bas == haut ? -1 : texte.indexOf(QChar(bas), std::max<qsizetype>(Depuis, 0) + ancre);
    for (;;) {
        qsizetype i;
        // Takes the nearer of the two candidates, so positions are tried in ascending order and
        // the leftmost match is returned.
        if (prochainHaut >= 0 && (prochainBas < 0 || prochainHaut < prochainBas)) {
            i = prochainHaut;
            prochainHaut = texte.indexOf(QChar(haut), i + 1);
        } else if (prochainBas >= 0) {
            i = prochainBas;
            prochainBas = texte.indexOf(QChar(bas), i + 1);
        } else
            return -1;
        if (i > fin)
            return -1;
        const qsizetype debut = i - ancre;
        qsizetype k = 0;
        if (IgnorerCasse)
            while (k < m && Majuscule(d[debut + k]) == Majuscule(motif[k]))
                ++k;
        else
            while (k < m && d[debut + k] == motif[k])
                ++k;
        if (k == m)
            return debut;
    }
}

qsizetype QELTexteSQL::Chercher(const QString& S, const QString& Motif, qsizetype Depuis, bool IgnorerCasse,
                                TLitteraux Mode, bool MotEntier)
{
    // A motif holding a quote is refused, because its own characters would change the literal
    // state.
    if (Motif.isEmpty() || !SansQuote(Motif))
        return -1;
    TLecteurLitteraux lecteur(S, Mode);
    qsizetype lu = 0;
    bool dedans = false;
    for (qsizetype p = Trouver(S, Motif, Depuis, IgnorerCasse); p >= 0; p = Trouver(S, Motif, p + 1, IgnorerCasse)) {
        // Reading starts at 0 even when Depuis is larger, since whether p is quoted depends on
        // everything before it. lu persists between candidates, so S is read once.
        while (lu <= p)
            dedans = lecteur.Lire(lu++);
        if (!dedans && (!MotEntier || BornesMot(S, p, Motif.size(), Motif)))
            return p;
    }
    return -1;
}

QString QELTexteSQL::Remplacer(const QString& S, const QString& Ancien, const QString& Nouveau, bool IgnorerCasse,
                               TLitteraux Mode, bool MotEntier)
{
    if (Ancien.isEmpty() || !SansQuote(Ancien))
        return S;
    qsizetype p = Trouver(S, Ancien, 0, IgnorerCasse);
    if (p < 0)
        return S;
    QString r;
    TLecteurLitteraux lecteur(S, Mode);
    qsizetype lu = 0;    // characters read so far
    qsizetype copie = 0; // characters copied (or replaced) so far
    bool dedans = false;
    for (; p >= 0; p = Trouver(S, Ancien, p, IgnorerCasse)) {
        while (lu <= p)
            dedans = lecteur.Lire(lu++);
        if (dedans || (MotEntier && !BornesMot(S, p, Ancien.size(), Ancien))) {
            // Moves on by one character only, as an accepted match may overlap the rejected one.
            ++p;
            continue;
        }
        if (r.isEmpty())
            r.reserve(S.size() + 16);
        // Copies the untouched text since the last replacement. The search runs on S and not on r,
        // so Nouveau is never searched again, even if it contains Ancien.
        r += QStringView(S).mid(copie, p - copie);
        r += Nouveau;
        // The motif holds no quote and starts outside: its characters are all
        // outside and leave the reader's state as it is.
        p += Ancien.size();
        copie = lu = p;
    }
    // Ancien is not empty, so any replacement leaves copie above 0; 0 means that every match was
    // rejected.
    if (copie == 0)
        return S;
    r += QStringView(S).mid(copie);
    return r;
}

// Nouveau receives the quote and the raw content, with doubled quotes still doubled, and must
// return the whole replacement, including any quotes it needs. Backslashes are ordinary characters
// here.
QString QELTexteSQL::TransformerLitteraux(const QString& S, bool QuotesDoublees,
                                          const std::function<QString(QChar, QStringView)>& Nouveau)
{
    QString r;
    r.reserve(S.size() + 16);
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S.at(i);
        if (!EstQuote(c)) {
            r += c;
            continue;
        }
        const qsizetype fermeture = FinLitteral(S, i, TLitteraux::Jet, QuotesDoublees);
        // An unclosed literal is copied unchanged up to the end of S.
        if (fermeture < 0) {
            r += QStringView(S).mid(i);
            break;
        }
        r += Nouveau(c, QStringView(S).mid(i + 1, fermeture - i - 1));
        i = fermeture;
    }
    return r;
}

// Accepts "-12" but not "" or a lone sign. The value's range is not checked, so a true result does
// not promise that it fits an int.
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

QString QELTexteSQL::ExtraireOrdre(const QString& Requete)
{
    qsizetype i = 0;
    while (i < Requete.size() && Requete.at(i).unicode() <= 0x20)
        ++i;
    while (i < Requete.size() && Requete.at(i) == u'(')
        ++i;
    const qsizetype blanc = Requete.indexOf(u' ', i);
    // For "  (select a", i is 3 and blanc 9, which gives "SELECT". Without a later space, the
    // length -1 takes the rest.
    return UpperCase(Requete.mid(i, blanc < 0 ? -1 : blanc - i));
}
