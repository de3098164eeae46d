#pragma once
// The designer's clipboard and one-step undo list: copies of component
// records with the class each was copied from. The list owns its items and
// their records; an item read is a copy.

#include "reports/engine/EnregistrementsVEQ.h"

#include <QList>
#include <QString>

struct TCopierColler
{
    // The class name of the copied component ("TCLabel", "TCCercle"...),
    // from which the designer makes the component again.
    QString Typologie;
    TEnregVEQ Enreg{teIndefini};
};

class TListeCopierColler
{
public:
    int Count() const { return static_cast<int>(FElements.size()); }
    void Add(const TCopierColler& Element) { FElements.append(Element); }
    // From 0.
    TCopierColler LElements(int Index) const { return FElements.at(Index); }
    void EElements(int Index, const TCopierColler& Element) { FElements[Index] = Element; }
    void ToutEffacer() { FElements.clear(); }

private:
    QList<TCopierColler> FElements;
};
