/*
 * Finds the code of a rubric in two hash tables made from the same rows, one keyed by a joined
 * text, the other by a number and two texts. Both are built on first use from Entrees, which
 * expands the .def file through a macro. The two lookups try the same four keys in the same order,
 * and a change to one must be made in the other or their answers will differ.
 */
#include "payroll/slips/dictionnaire/RubriquesBordereaux.h"

#include <QHash>

namespace {

// Used both to fill the table and to search it, so the two sides cannot disagree on order or
// separator: rubric 12, profile A and scheme B give "12_A_B".
QString Cle(const QString& Rub, const QString& Profil, const QString& Regime)
{
    return Rub + u'_' + Profil + u'_' + Regime;
}

const QHash<QString, int>& Table()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        const auto& entrees = TRubriquesBordereaux::Entrees();
        t.reserve(static_cast<qsizetype>(entrees.size()));
        // insert replaces the value of an existing key, so the last of two rows with the same key
        // wins, here and in TableParNumero.
        for (const auto& e : entrees)
            t.insert(Cle(QString::number(e.Rubrique), QLatin1String(e.Profil), QLatin1String(e.Regime)), e.Code);
        return t;
    }();
    return table;
}

// The same table keyed by number and texts apart, for the rules, which
// ask it for every rubric of every contract.
struct TCle
{
    int Rubrique;
    QString Profil;
    QString Regime;
    bool operator==(const TCle& Autre) const
    {
        return Rubrique == Autre.Rubrique && Profil == Autre.Profil && Regime == Autre.Regime;
    }
};

// Must cover no field that operator== leaves out, or equal keys could hash apart and be missed.
size_t qHash(const TCle& Cle, size_t Graine = 0)
{
    return qHashMulti(Graine, Cle.Rubrique, Cle.Profil, Cle.Regime);
}

const QHash<TCle, int>& TableParNumero()
{
    static const QHash<TCle, int> table = [] {
        QHash<TCle, int> t;
        const auto& entrees = TRubriquesBordereaux::Entrees();
        t.reserve(static_cast<qsizetype>(entrees.size()));
        for (const auto& e : entrees)
            t.insert({e.Rubrique, QLatin1String(e.Profil), QLatin1String(e.Regime)}, e.Code);
        return t;
    }();
    return table;
}

} // namespace

const std::vector<TRubriquesBordereaux::TEntree>& TRubriquesBordereaux::Entrees()
{
    // Each QEL_CTP line of the included file becomes one braced row of this list.
    static const std::vector<TEntree> entrees = {
#define QEL_CTP(rubrique, profil, regime, code) {rubrique, profil, regime, code},
#include "payroll/slips/dictionnaire/RubriquesBordereaux.def"
#undef QEL_CTP
    };
    return entrees;
}

// Rub must be in plain decimal form, as the keys come from QString::number: "012" does not find
// rubric 12.
int TRubriquesBordereaux::TrouverCtpRubrique(const QString& Rub, const QString& PPCode,
                                             const QString& CpltRegimeObligatoire)
{
    static const QString defaut = QStringLiteral("DEFAUT");
    const QHash<QString, int>& table = Table();
    for (const QString& cle : {Cle(Rub, PPCode, CpltRegimeObligatoire), Cle(Rub, PPCode, defaut),
                               Cle(Rub, defaut, CpltRegimeObligatoire), Cle(Rub, defaut, defaut)}) {
        const auto trouve = table.constFind(cle);
        if (trouve != table.cend())
            return trouve.value();
    }
    return 0;
}

int TRubriquesBordereaux::TrouverCtpRubrique(int Rub, const QString& PPCode, const QString& CpltRegimeObligatoire)
{
    static const QString defaut = QStringLiteral("DEFAUT");
    const QHash<TCle, int>& table = TableParNumero();
    for (const TCle& cle : {TCle{Rub, PPCode, CpltRegimeObligatoire}, TCle{Rub, PPCode, defaut},
                            TCle{Rub, defaut, CpltRegimeObligatoire}, TCle{Rub, defaut, defaut}}) {
        const auto trouve = table.constFind(cle);
        // Presence decides, not the value: a row whose code is 0 would end the search before the
        // less specific keys.
        if (trouve != table.cend())
            return trouve.value();
    }
    return 0;
}
