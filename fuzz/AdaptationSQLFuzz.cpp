// The rewriting chains of the three engines on arbitrary statements: each
// ends with a statement or with one of the program's exceptions, never a
// crash or a hang; and a literal of the program's statement comes out of the
// chain as the same literal (read as the engine reads it), so that no value
// can change what a statement does. The first byte chooses the chain.
#include "data/sql/QELAdaptationMoteur.h"
#include "foundation/runtime/Exception.h"

#include <QHash>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

enum class Lecture
{
    Jet,
    MySQL
};

// The contents of the literals of S, as the engine reads them; false when
// a literal is not closed. Jet: a doubled quote stands for one; MySQL: a
// backslash escapes the next character as well.
bool Litteraux(const QString& S, Lecture Mode, QStringList& Contenus)
{
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar q = S.at(i);
        if (q != u'\'' && q != u'"')
            continue;
        QString contenu;
        qsizetype k = i + 1;
        for (;; ++k) {
            if (k >= S.size())
                return false;
            const QChar c = S.at(k);
            if (Mode == Lecture::MySQL && c == u'\\' && k + 1 < S.size()) {
                const QChar e = S.at(++k);
                switch (e.unicode()) {
                case u'0': contenu += QChar(0); break;
                case u'n': contenu += u'\n'; break;
                case u'r': contenu += u'\r'; break;
                case u't': contenu += u'\t'; break;
                case u'b': contenu += u'\b'; break;
                case u'Z': contenu += QChar(26); break;
                case u'%':
                case u'_':
                    contenu += u'\\';
                    contenu += e;
                    break;
                default: contenu += e;
                }
            } else if (c == q) {
                if (k + 1 < S.size() && S.at(k + 1) == q) {
                    contenu += q;
                    ++k;
                } else {
                    break;
                }
            } else {
                contenu += c;
            }
        }
        Contenus << contenu;
        i = k;
    }
    return true;
}

// Literals that a rule may rightly change: LIKE patterns (wildcards and, for
// SQLite, brackets) and the dates DATEVALUE reads.
bool PeutChanger(const QString& Contenu)
{
    // Parts are trimmed of every character below U+0021, as the rules trim.
    static const QRegularExpression date(
        QStringLiteral("^[\\x00-\\x20]*[+-]?[0-9]+[\\x00-\\x20]*/[\\x00-\\x20]*[+-]?[0-9]+[\\x00-\\x20]*/"
                       "[\\x00-\\x20]*[+-]?[0-9]+[\\x00-\\x20]*$"));
    return Contenu.contains(u'*') || Contenu.contains(u'?') || Contenu.contains(u'[') || Contenu.contains(u']')
        || date.match(Contenu).hasMatch();
}

// Control characters written as \xNN, so that a finding shows its whole text.
QByteArray Visible(const QString& S)
{
    QByteArray r;
    for (const char c : S.toUtf8()) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            r += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        else
            r += c;
    }
    return r;
}

void Verifier(const QString& Entree, const QString& Sortie, Lecture Mode)
{
    QStringList avant, apres;
    if (!Litteraux(Entree, Lecture::Jet, avant) || !Litteraux(Sortie, Mode, apres))
        return;
    QHash<QString, int> restants;
    for (const QString& c : apres)
        ++restants[c];
    for (const QString& c : avant) {
        if (PeutChanger(c))
            continue;
        if (restants.value(c) == 0) {
            std::fprintf(stderr, "littéral perdu : [%s]\nentrée : %s\nsortie : %s\n", Visible(c).constData(),
                         Visible(Entree).constData(), Visible(Sortie).constData());
            std::abort();
        }
        --restants[c];
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const QString entree = QString::fromUtf8(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
    QString s = entree;
    try {
        switch (Data[0] % 6) {
        case 0:
            QELAdaptationMoteur::AdapterRequete(TMoteurSQL::MySQL, s);
            Verifier(entree, s, Lecture::MySQL);
            break;
        case 1:
            QELAdaptationMoteur::AdapterRequete(TMoteurSQL::SQLite, s);
            Verifier(entree, s, Lecture::Jet);
            break;
        case 2:
            QELAdaptationMoteur::AdapterRequete(TMoteurSQL::Access, s);
            Verifier(entree, s, Lecture::Jet);
            break;
        case 3: QELAdaptationMoteur::AdapterCondition(TMoteurSQL::MySQL, s); break;
        case 4: QELAdaptationMoteur::AdapterCondition(TMoteurSQL::SQLite, s); break;
        default: QELAdaptationMoteur::AdapterCondition(TMoteurSQL::Access, s); break;
        }
    } catch (const Exception&) {
        // A statement a rule cannot rewrite is refused before it is sent.
    }
    return 0;
}
