#pragma once
// The common base of the payroll and DSN entity classes.

#include "dsn/model/entites/Entites.h"

class TEntiteQelPaie : public TEntiteId
{
public:
    static const TDescripteurClasse& Descripteur();
    const TDescripteurClasse& DescripteurClasse() const override { return Descripteur(); }

protected:
    void CopierChamps(const TEntiteBase& Entite) override { *this = static_cast<const TEntiteQelPaie&>(Entite); }
};
