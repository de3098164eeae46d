#pragma once
// The short label, a label with a smaller record (a caption of at most 64
// characters), and the conversions between a font and a template's font
// record.

#include "reports/engine/CLabel.h"

// The record of a font: styles, name (cut to 32 characters), size in
// points and colour.
TEnregFonte FonteVersEnreg(const QFont& Police, const QColor& Couleur);
// A font and its colour from a record (sizes in points at 96 pixels per
// inch, whole pixels).
void EnregVersFonte(const TEnregFonte& Enreg, QFont& Police, QColor& Couleur);

class TCLabelCourt : public TCLabel
{
public:
    TTypeEnreg TypeEnreg() const override { return teLabelCourt; }
    TEnregVEQ Copier() const override;
    void Coller(const TEnregVEQ& Enreg) override;
};
