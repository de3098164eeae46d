/*
 * Ties a proxy's life to its link: TRight creates the .NET object, and destroying a still linked
 * proxy calls ObjectDestroy.
 */
#include "bridge/runtime/CTBaseObject.h"

#include "bridge/runtime/Right.h"

TCTBaseObject::~TCTBaseObject()
{
    Release();
}

void TCTBaseObject::Creer(const QString& NomType, quint32 IdConstructeur, std::unique_ptr<TCTStreamWriter> Arguments)
{
    TRight::ObjectCreate(this, NomType, IdConstructeur, std::move(Arguments));
}

void TCTBaseObject::Release() noexcept
{
    if (FNet)
        TRight::ObjectDestroy(this);
}
