#pragma once
// What the files of the table share and nobody else sees.

#include "data/tables/QELTable.h"
#include "data/database/QELDataBase.h"
#include "foundation/platform/QELSysteme.h"
#include "foundation/runtime/GardeSortie.h"

#include <QPointer>

namespace QELTableInterne {

inline const QString SeparateurCle = QStringLiteral("£¤");
inline const QString ChangementEnComplet = QStringLiteral("Changement du mode de chargement en mcComplet");

inline QList<QPointer<TQELTable>>& ListeTablesAncrees()
{
    static QList<QPointer<TQELTable>> liste;
    return liste;
}

inline bool EstMemoOuBlob(const TField* F)
{
    return EstTypeMemo(F->DataType()) || EstTypeBlob(F->DataType()) || F->DataType() == ftBlob;
}

// The key text of one value: "Vrai"/"Faux" for a Boolean field, else its
// text without trailing blanks and controls.
inline QString TexteCle(const TField* F, const QVariant& Stocke)
{
    if (F->DataType() == ftBoolean)
        return !Stocke.isNull() && Stocke.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    QString t = F->TexteDeStockage(Stocke);
    qsizetype n = t.size();
    while (n > 0 && t[n - 1] <= QChar(u' '))
        --n;
    return t.left(n);
}

// Checks meant for the developer only run under a debugger (asked once).
inline bool SousDebogueur()
{
    static const bool debogueur = QELSysteme::EstTorvaneEnExecution(false);
    return debogueur;
}

inline QStringList NomsChamps(const QString& Liste)
{
    QStringList noms;
    for (const QString& n : Liste.split(u';'))
        if (!Trim(n).isEmpty())
            noms << Trim(n);
    return noms;
}

// Equal for the purpose of a re-read: a null base value against an empty
// memory memo counts as equal.
inline bool ValeursEgales(const TField* F, const QVariant& Base, const QVariant& Memoire)
{
    if (Base.isNull() || Memoire.isNull()) {
        if (Base.isNull() && Memoire.isNull())
            return true;
        if (EstTypeMemo(F->DataType())) {
            const QVariant& autre = Base.isNull() ? Memoire : Base;
            return autre.toString().isEmpty();
        }
        return false;
    }
    return ComparerValeursStockees(Base, Memoire) == 0;
}

// Runs Travail with the dataset's events saved and cleared, and the filling flag set.
template <typename F>
void EnAlimentationSansEvenements(TQELDataSet& D, F&& Travail)
{
    auto evenements = D.DesactiverEvenements();
    const bool alimentation = D.EnAlimentation;
    D.EnAlimentation = true;
    const auto restaurer = GardeSortie([&] {
        D.EnAlimentation = alimentation;
        D.RestaurerEvenements(std::move(evenements));
    });
    Travail();
}

} // namespace QELTableInterne
