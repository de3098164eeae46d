#pragma once
// Small readings of the records the data access answers, shared by the
// component's business members: an id property, whether a row is declared,
// and the rows grouped by the parent they name.

#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"

#include <QHash>

namespace LignesDsn {

using TLignes = std::vector<TAccesDonneesDsn::TEntite>;

inline qint64 Id(const TAccesDonneesDsn::TEntite& E, QStringView Propriete = u"Id")
{
    return E->Valeur(Propriete).value<qint64>();
}

// A production line the user left out of the declaration.
inline bool Exclue(const TAccesDonneesDsn::TEntite& E)
{
    return E->Valeur(u"Exclure").toBool();
}

// The one rule of what a declaration declares, for its file, its control
// and its reports: a row the user excluded (Exclure) or a declared contract
// not included (Inclure) is left out, and so is everything under it.
inline bool Declaree(const TEntiteNet& E)
{
    if (E.Valeur(u"Exclure").toBool())
        return false;
    return !E.Classe().Trouver(u"Inclure") || E.Valeur(u"Inclure").toBool();
}

// The rows by the id one of their properties names, each group in the
// rows' order.
inline QHash<qint64, TLignes> Par(const TLignes& Lignes, QStringView Propriete)
{
    QHash<qint64, TLignes> par;
    for (const TAccesDonneesDsn::TEntite& e : Lignes)
        par[Id(e, Propriete)].push_back(e);
    return par;
}

} // namespace LignesDsn
