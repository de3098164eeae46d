#include "data/engines/web/ChaineJSON.h"

#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace QELJSON {

namespace {

// Written as it is: neither a control, a quote, a backslash nor a surrogate.
inline bool TelQuel(char16_t U)
{
    return U >= 0x20 && U != u'"' && U != u'\\' && !QChar::isSurrogate(U);
}

// The first position from I on that holds a character not written as it
// is, N when none: a statement's body is long and holds few of them.
qsizetype SuiteTelleQuelle(const char16_t* Texte, qsizetype I, qsizetype N)
{
#ifdef __SSE2__
    // Eight characters at a time: controls (below 0x20 unsigned), quotes,
    // backslashes and surrogates (0xd800 to 0xdfff).
    const __m128i signe = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i controle = _mm_set1_epi16(static_cast<short>(0x20 ^ 0x8000));
    const __m128i guillemet = _mm_set1_epi16(u'"');
    const __m128i barre = _mm_set1_epi16(u'\\');
    const __m128i masqueSubstitut = _mm_set1_epi16(static_cast<short>(0xf800));
    const __m128i substitut = _mm_set1_epi16(static_cast<short>(0xd800));
    for (; I + 8 <= N; I += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Texte + I));
        const __m128i a = _mm_or_si128(_mm_cmplt_epi16(_mm_xor_si128(v, signe), controle),
                                       _mm_or_si128(_mm_cmpeq_epi16(v, guillemet), _mm_cmpeq_epi16(v, barre)));
        const __m128i b = _mm_cmpeq_epi16(_mm_and_si128(v, masqueSubstitut), substitut);
        if (const int masque = _mm_movemask_epi8(_mm_or_si128(a, b)))
            return I + std::countr_zero(static_cast<unsigned>(masque)) / 2;
    }
#endif
    while (I < N && TelQuel(Texte[I]))
        ++I;
    return I;
}

// A surrogate pair is written as it is; a lone surrogate is escaped.
inline bool PaireEn(const char16_t* Texte, qsizetype I, qsizetype N)
{
    return QChar::isHighSurrogate(Texte[I]) && I + 1 < N && QChar::isLowSurrogate(Texte[I + 1]);
}

// The short escapes; 0 for the characters written as \uxxxx.
inline char EchappementCourt(char16_t U)
{
    switch (U) {
    case u'"': return '"';
    case u'\\': return '\\';
    case 0x8: return 'b';
    case 0xc: return 'f';
    case 0xa: return 'n';
    case 0xd: return 'r';
    case 0x9: return 't';
    default: return 0;
    }
}

} // namespace

void AjouterChaine(QString& Sortie, QStringView Texte)
{
    static constexpr char Hex[] = "0123456789abcdef";
    const char16_t* const source = Texte.utf16();
    const qsizetype n = Texte.size();
    // The written length first, so that the text grows once, however many
    // escapes a block's statements hold.
    qsizetype longueur = n + 2;
    for (qsizetype i = SuiteTelleQuelle(source, 0, n); i < n; i = SuiteTelleQuelle(source, i, n)) {
        if (PaireEn(source, i, n)) {
            i += 2;
            continue;
        }
        longueur += EchappementCourt(source[i++]) ? 1 : 5;
    }
    const qsizetype debut = Sortie.size();
    Sortie.resize(debut + longueur);
    char16_t* sortie = reinterpret_cast<char16_t*>(Sortie.data()) + debut;
    *sortie++ = u'"';
    // Runs of characters written as they are are copied in one go.
    qsizetype suite = 0;
    const auto copierSuite = [&](qsizetype Fin) {
        if (Fin == suite)
            return;
        std::memcpy(sortie, source + suite, static_cast<size_t>(Fin - suite) * sizeof(char16_t));
        sortie += Fin - suite;
    };
    for (qsizetype i = SuiteTelleQuelle(source, 0, n); i < n; i = SuiteTelleQuelle(source, i, n)) {
        if (PaireEn(source, i, n)) {
            i += 2;
            continue;
        }
        const char16_t u = source[i];
        copierSuite(i);
        suite = ++i;
        *sortie++ = u'\\';
        if (const char court = EchappementCourt(u)) {
            *sortie++ = static_cast<char16_t>(court);
            continue;
        }
        // Other controls, and a lone surrogate, which has no UTF-8.
        *sortie++ = u'u';
        for (int decalage = 12; decalage >= 0; decalage -= 4)
            *sortie++ = static_cast<char16_t>(Hex[(u >> decalage) & 0xf]);
    }
    copierSuite(n);
    *sortie = u'"';
}

QString Chaine(QStringView Texte)
{
    QString s;
    AjouterChaine(s, Texte);
    return s;
}

} // namespace QELJSON
