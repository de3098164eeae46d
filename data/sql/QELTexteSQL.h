#pragma once
// Searching and replacing in SQL text while leaving its quoted literals alone.
// The rewriting rules search for fixed words; a word inside a literal is data
// and must never be touched.

#include <QString>

#include <functional>

// How the literals of a text are written.
enum class TLitteraux
{
    // The program's own dialect: a literal opened by an apostrophe or a double
    // quote ends at the next same quote (a doubled quote closes and reopens
    // it); a backslash is an ordinary character.
    Jet,
    // Already escaped for MySQL: inside a literal a backslash escapes the
    // character that follows it.
    MySQL
};

// Walks a text from its start and tells, character by character, whether it
// lies inside a literal; the quotes themselves count as inside.
class TLecteurLitteraux
{
public:
    explicit TLecteurLitteraux(const QString& S, TLitteraux Mode = TLitteraux::Jet) : FS(S), FMode(Mode) { }

    // Reads the next character, which must be the one at I.
    bool Lire(qsizetype I)
    {
        const char16_t c = FS.at(I).unicode();
        if (FEchappe) {
            FEchappe = false;
            return true;
        }
        if (FQuote == 0) {
            if (c == u'\'' || c == u'"') {
                FQuote = c;
                return true;
            }
            return false;
        }
        if (c == u'\\' && FMode == TLitteraux::MySQL)
            FEchappe = true;
        else if (c == FQuote)
            FQuote = 0;
        return true;
    }

private:
    const QString& FS;
    TLitteraux FMode;
    char16_t FQuote = 0;
    bool FEchappe = false;
};

class QELTexteSQL
{
public:
    QELTexteSQL() = delete;

    static bool EstQuote(QChar C) { return C == u'\'' || C == u'"'; }
    // Letters (accented ones included), digits and the underscore.
    static bool EstCaractereNom(QChar C) { return C == u'_' || C.isLetterOrNumber(); }
    // Equality after upper-casing a to z only.
    static bool MemeLettre(QChar A, QChar B);
    // Motif found at Position (0-based) of S, compared as MemeLettre does when
    // IgnorerCasse.
    static bool CommencePar(const QString& S, qsizetype Position, const QString& Motif, bool IgnorerCasse);
    // 0-based index of the first occurrence of Motif at or after Depuis,
    // literals or not; -1 when none.
    static qsizetype Trouver(const QString& S, const QString& Motif, qsizetype Depuis, bool IgnorerCasse);

    // 0-based index of the quote that closes the literal opened at Ouverture,
    // -1 when the literal is not closed. With QuotesDoublees, a doubled quote
    // belongs to the literal instead of closing and reopening it.
    static qsizetype FinLitteral(const QString& S, qsizetype Ouverture, TLitteraux Mode = TLitteraux::Jet,
                                 bool QuotesDoublees = false);

    // 0-based index of the first occurrence of Motif at or after Depuis that
    // lies outside the literals, -1 when none. With MotEntier, a motif that
    // begins (ends) with a letter, digit or underscore must not be preceded
    // (followed) by one, so that NULL does not match inside NULLIF.
    static qsizetype Chercher(const QString& S, const QString& Motif, qsizetype Depuis = 0, bool IgnorerCasse = true,
                              TLitteraux Mode = TLitteraux::Jet, bool MotEntier = true);

    // Every occurrence outside the literals replaced, left to right.
    static QString Remplacer(const QString& S, const QString& Ancien, const QString& Nouveau, bool IgnorerCasse = true,
                             TLitteraux Mode = TLitteraux::Jet, bool MotEntier = true);
    static void RemplacerSur(QString& S, const QString& Ancien, const QString& Nouveau, bool IgnorerCasse = true,
                             TLitteraux Mode = TLitteraux::Jet, bool MotEntier = true)
    {
        S = Remplacer(S, Ancien, Nouveau, IgnorerCasse, Mode, MotEntier);
    }

    // Every literal of S (program's dialect) replaced, quotes included, by
    // what Nouveau makes of its quote and content; an unclosed literal stays
    // as it is. QuotesDoublees as for FinLitteral.
    static QString TransformerLitteraux(const QString& S, bool QuotesDoublees,
                                        const std::function<QString(QChar Quote, QStringView Contenu)>& Nouveau);

    // The order word of a statement: leading blanks and control characters
    // removed, then each leading "(", then the text up to the first blank,
    // upper-cased (a to z). An empty statement gives an empty word.
    static QString ExtraireOrdre(const QString& Requete);

    // True when the text (trimmed) is a whole number written in decimal with
    // an optional sign.
    static bool EstEntierDecimal(const QString& S);
};
