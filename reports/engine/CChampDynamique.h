#pragma once
// The base of the data fields of a template: a label whose text comes from
// a code (a merge field, a host value, a calculation) when the page is
// printed. The lists index these fields by their code.

#include "reports/engine/CLabel.h"

class TCChampDynamique : public TCLabel
{
public:
    TTypeEnreg TypeEnreg() const override { return teDyna; }
    TEnregVEQ Copier() const override;
    void Coller(const TEnregVEQ& Enreg) override;

    // At most 128 characters, as stored.
    QString Code() const { return FCode; }
    void SetCode(const QString& C) { FCode = C.left(128); }
    TTypeChamp TypeChamp() const { return FTypeChamp; }
    void SetTypeChamp(TTypeChamp T) { FTypeChamp = T; }

    // Computes the field's text for the page being printed.
    virtual void Evaluer() { }

private:
    QString FCode;
    TTypeChamp FTypeChamp = tcAlphaNum;
};
