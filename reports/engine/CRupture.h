#pragma once
// A break band: records sharing the value of a dataset field are framed by
// a start band (printed before the group) and an end band (after it).
// Only the start band's field counts.

#include "reports/engine/CBande.h"

class TCRupture : public TCBande
{
public:
    TCRupture();

    TTypeEnreg TypeEnreg() const override { return teRupture; }
    TEnregVEQ Copier() const override;
    void Coller(const TEnregVEQ& Enreg) override;

    // The field whose value makes a group ("RIEN" for a new break); at most
    // 128 characters are stored.
    QString Champ() const { return FChamp; }
    void SetChamp(const QString& C) { FChamp = C; }
    // The start band takes the group's first record: the detail band starts
    // at the second.
    bool Lecture() const { return FLecture; }
    void SetLecture(bool L) { FLecture = L; }
    // Each group but the first starts a page.
    bool NouvellePage() const { return FNouvellePage; }
    void SetNouvellePage(bool N) { FNouvellePage = N; }

    QString NomChampRupture() const override { return FChamp; }

private:
    QString FChamp = QStringLiteral("RIEN");
    bool FLecture = false;
    bool FNouvellePage = false;
};
