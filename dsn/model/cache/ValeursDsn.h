#pragma once
// The closed value lists of the DSN rubrics and the labels of their codes,
// from the three reference lists of the session cache: the rubric
// definitions (a rubric's data type, per phase of the norm), the value rows
// (the codes of a data type, per phase) and the personnel type codes (the
// codes of the rubrics of data type "DSN_CodeCotis", in every phase).
//
// Nothing here writes. The lists handed back are views: their rows stay the
// cache's (shared, so a holder keeps them alive past a drop of the cache).

#include "dsn/model/cache/CacheQelPaie.h"

#include <QStringList>

#include <optional>

// The data type whose codes are the personnel type codes.
inline const QString DatatypeCodeCotis = QStringLiteral("DSN_CodeCotis");

// "<code> - <label>" of the code in the rubric, in that phase; "" for an
// empty code of a known rubric; "<code> - Segment non trouvé (<rubric>)"
// when the rubric has no definition in the phase; "<code> - Valeur DSN
// incorrecte" for a code outside its list. Above 0, TailleMax shortens a
// longer text at a word to at most that many characters ending in "...".
QString LibelleDsnSegment(TCacheQelPaie& Cache, const QString& Segment, const QString& Valeur, qint32 Phase,
                          qint32 TailleMax = 0);

// The value rows of the rubric in that phase, in the reference list's
// order; nil when the rubric has no definition in the phase.
std::unique_ptr<TListeEntiteQelPaie<TListeDsn>> ListeValeurDSN(TCacheQelPaie& Cache, const QString& Rubrique,
                                                               qint32 Phase);

// Every personnel type code, in the reference list's order.
std::unique_ptr<TListeEntiteQelPaie<TCodeTypePers>> ListeCodeTypePers(TCacheQelPaie& Cache);

// "code=label" entries of the rubric's values, sorted by the French
// collation without regard to case, an entry equal to one already there
// dropped. A rubric of data type "DSN_CodeCotis" lists every personnel type
// code whatever the phase. Raises "\"<rubric>\" n'est pas une rubrique DSN
// valide." for a rubric with no definition in any phase, and EListError
// "Les valeurs de la rubrique \"<rubric>\" sont introuvables" for one with
// none in that phase.
QStringList StringListeValeurDSN(TCacheQelPaie& Cache, const QString& RubriqueDsn, qint32 Phase);
// The same entries, or nothing where StringListeValeurDSN raises (no
// definition in any phase, or no values in that phase): for the screens
// that then show the codes as they are, which meet such rubrics on every
// load and should not pay for an exception each time.
std::optional<QStringList> TrouverStringListeValeurDSN(TCacheQelPaie& Cache, const QString& RubriqueDsn, qint32 Phase);

// The list error of a rubric without values in the phase asked for.
[[noreturn]] void ErreurValeursIntrouvables(const QString& Rubrique);
