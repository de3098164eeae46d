#pragma once
// The path of a DSN structure element at one of its four levels: section
// (S21), group (S21.G00), block (S21.G00.40) or rubric (S21.G00.40.001).
// Only a path of one of those shapes is ever stored; paths compare without
// regard to the case of letters.

#include <QString>

class TRubriqueDsn
{
public:
    TRubriqueDsn() = default;
    // Raises EArgumentException ("\"<texte>\" n'est pas une rubrique DSN
    // correcte.") for any other shape.
    TRubriqueDsn(const QString& Rubrique);
    TRubriqueDsn(const char* Rubrique) : TRubriqueDsn(QString::fromUtf8(Rubrique)) { }

    operator QString() const { return FRubrique; }

    // The leading part at that level; a shorter path is given whole.
    QString Section() const { return FRubrique.left(3); }
    QString Groupe() const { return FRubrique.left(7); }
    QString Bloc() const { return FRubrique.left(10); }

    friend bool operator==(const TRubriqueDsn& A, const TRubriqueDsn& B)
    {
        return A.FRubrique.compare(B.FRubrique, Qt::CaseInsensitive) == 0;
    }
    friend bool operator==(const TRubriqueDsn& A, const QString& B)
    {
        return A.FRubrique.compare(B, Qt::CaseInsensitive) == 0;
    }
    friend bool operator==(const QString& A, const TRubriqueDsn& B) { return B == A; }

private:
    QString FRubrique;
};
