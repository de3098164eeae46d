/*
 * Builds the exception's chain by copying the inner one's links, so it never refers back to it.
 */
#include "bridge/runtime/ObjetNet.h"

EExceptionNet::EExceptionNet(const QString& ClasseNet, const QString& Message)
    : Exception(Message), FChaine{{ClasseNet, Message}}
{ }

EExceptionNet::EExceptionNet(const QString& ClasseNet, const QString& Message, const EExceptionNet& Interne)
    : EExceptionNet(ClasseNet, Message)
{
    FChaine << Interne.Chaine();
}
