#pragma once
// Small DSN routines around the entities: the codes of DSN natures and
// types, the next free technical identifier of an adhesion or affiliation
// to a complementary body, the last declaration of a chain of linked
// declarations, and a filter of entity lists. They only read the cache.

#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/model/cache/ValeursDsn.h"
#include "dsn/model/valeurs/QelDates.h"

enum class TNatureDsn : qint32
{
    Nature01 = 1,
    Nature02 = 2,
    Nature04 = 4,
    Nature05 = 5,
    Nature06 = 6,
    Nature07 = 7,
    Nature08 = 8
};

enum class TTypeDsn : qint32
{
    Type01,
    Type02,
    Type03,
    Type04,
    Type05
};

QString NatureDsnVersCode(TNatureDsn Nature);
// Exact codes only ("01", "02", "04" to "08"); anything else raises
// "<texte> n'est pas une nature de DSN correcte.".
TNatureDsn CodeVersNatureDsn(const QString& Code);
// "01" to "05"; anything else raises "<texte> n'est pas un type de DSN
// correct.".
TTypeDsn CodeVersTypeDsn(const QString& Code);

// The next free technical identifier of a new adhesion to a complementary
// body in the DSN, and of a new affiliation of the employee in the DSN.
QString IdentifiantTechniqueAdhesion(TCacheQelPaie& Cache, qint64 DsnId);
QString IdentifiantTechniqueAffiliation(TCacheQelPaie& Cache, qint64 DsnId, qint64 SalId);

// The reference period of the DSN by its nature: the month of DateMois
// (01, 02, 07, 08), the last day worked of its first declared stoppage (04),
// or from that day to the stoppage's end (05). Nature 06 raises
// "Nature de déclaration inconnue."; a nature 04 or 05 DSN without a
// declared stoppage raises a French message.
TPeriode PeriodeDeclaration(TCacheQelPaie& Cache, const TDsnDossier& Dsn);

// The label the declaration screens show for the DSN: its type's label,
// then by nature the field and fraction (01, 06), the nature and the
// triggering event (08), or the nature and the end of its period (02, 04,
// 05, 07; "00/00/0000" when open); " (Phase n)" outside phase 3. Raises what
// CodeVersNatureDsn and PeriodeDeclaration raise.
QString LibelleDeclaration(TCacheQelPaie& Cache, const TDsnDossier& Dsn);

// The last declaration of the chain that starts at D (each next one links
// to the one before through DsnLieeId); nil for nil. A chain that comes back
// to a declaration already passed ends there.
TDsnDossier* TrouverDerniereDeclLiee(TDsnDossier* D, const TQelListeAbstraite<TDsnDossier>& Liste);

// A view (no ownership) of the items for which F is true, in list order.
template <class T>
std::unique_ptr<TListeEntiteQelPaie<T>> FiltrerListeEntites(const TQelListeAbstraite<T>& Liste,
                                                            const std::function<bool(const T&)>& F)
{
    auto vue = std::make_unique<TListeEntiteQelPaie<T>>(false);
    for (const auto& e : Liste)
        if (F(*e))
            vue->Add(e);
    return vue;
}
