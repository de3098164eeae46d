#pragma once
// A list of 32-bit integers, as the older parts of the program pass them
// around (identifiers to process, selected rows).

#include <QChar>
#include <QList>
#include <QString>

class TListeEntier
{
public:
    int Count() const { return static_cast<int>(FElements.size()); }
    qint32 LElements(int Idx) const { return FElements.at(Idx); }
    void EElements(int Idx, qint32 Value) { FElements[Idx] = Value; }
    void Ajouter(qint32 Value) { FElements.append(Value); }
    // Dest emptied, then every integer appended in order.
    void Copier(TListeEntier& Dest) const { Dest.FElements = FElements; }
    // The index of the first equal integer, -1 when absent.
    int Trouver(qint32 Value) const { return static_cast<int>(FElements.indexOf(Value)); }
    void ToutSupprimer() { FElements.clear(); }
    // "1;2;3"; empty for an empty list.
    QString EnChaine(QChar Separateur) const;

private:
    QList<qint32> FElements;
};
