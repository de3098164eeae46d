/*
 * Keeps an ordered list of index definitions and a counter that rises whenever the list may have
 * changed, so an ordering built at an older count can be recognised as stale. Add refuses a name
 * already present, ignoring case. Find raises when nothing matches, while GetIndexForFields
 * returns null.
 */
#include "data/datasets/IndexDefs.h"

#include "data/datasets/DataSet.h"

TIndexDef& TIndexDefs::Add(const QString& Nom, const QString& Champs, TIndexOptions Options)
{
    if (IndexOf(Nom) >= 0)
        throw EDatabaseError(QStringLiteral("Nom d'index en double : '%1'").arg(Nom));
    ++FVersion;
    FDefs.push_back(TIndexDef{Nom, Champs, Options, QString(), QString()});
    // The reference points into the vector, so a later Add or Delete may invalidate it.
    return FDefs.back();
}

TIndexDef& TIndexDefs::operator[](int i)
{
    // The caller may change the definition: the tables rebuild from it.
    ++FVersion;
    return FDefs.at(static_cast<size_t>(i));
}

int TIndexDefs::IndexOf(const QString& Nom) const
{
    for (size_t i = 0; i < FDefs.size(); ++i)
        if (SameText(FDefs[i].Name, Nom))
            return static_cast<int>(i);
    return -1;
}

const TIndexDef& TIndexDefs::Find(const QString& Nom) const
{
    const int i = IndexOf(Nom);
    if (i < 0)
        throw EDatabaseError(QStringLiteral("Index '%1' introuvable").arg(Nom));
    return FDefs[static_cast<size_t>(i)];
}

const TIndexDef* TIndexDefs::GetIndexForFields(const QString& Champs, bool SansCasse) const
{
    for (const TIndexDef& def : FDefs) {
        if (!SameText(def.Fields, Champs))
            continue;
        // Both sides must agree: a case-sensitive request skips an ixCaseInsensitive index on the
        // same fields, and the reverse.
        if (SansCasse != ((def.Options & ixCaseInsensitive) != 0))
            continue;
        return &def;
    }
    return nullptr;
}

void TIndexDefs::Delete(int i)
{
    ++FVersion;
    FDefs.erase(FDefs.begin() + i);
}

void TIndexDefs::Clear()
{
    ++FVersion;
    FDefs.clear();
}

void TIndexDefs::Assign(const TIndexDefs& Source)
{
    ++FVersion;
    FDefs = Source.FDefs;
}
