#pragma once
// A button of the template: the host interprets its instructions when it
// is clicked on a data-entry page (where a real push button stands in its
// place). It prints nothing.

#include "reports/engine/CComposant.h"

#include <functional>

class TCBouton;
using TCBoutonEvnt = std::function<void(TCBouton&)>;

class TCBouton : public TCComposant
{
public:
    TCBouton();

    TTypeEnreg TypeEnreg() const override { return teBouton; }
    TEnregVEQ Copier() const override;
    void Coller(const TEnregVEQ& Enreg) override;

    // "..." until set; at most 64 characters are stored.
    QString Libelle() const { return FLibelle; }
    void SetLibelle(const QString& L) { FLibelle = L; }
    // Free text for the host; at most 255 characters are stored.
    QString Instructions() const { return FInstructions; }
    void SetInstructions(const QString& I) { FInstructions = I; }
    TCBoutonEvnt SurClick;
    // What a click of the page's button does.
    void Click();

    // A flat button, in the designer only.
    void Paint(QPainter& P) const override;

private:
    QString FLibelle = QStringLiteral("...");
    QString FInstructions;
};
