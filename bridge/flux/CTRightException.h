#pragma once
// The bridge's exception. A failure inside a component reaches the caller
// with the text of the .NET exception chain (one message per line, the
// reflection wrappers left out), the .NET class of the first exception and
// the bridge's status code; the bridge's own refusals (unknown type or
// member, a value of another type than the one declared, a version
// mismatch) carry their own status.

#include "foundation/runtime/Exception.h"

#include <QList>

enum class TStatutCT : qint32
{
    ExceptionComposant = 1,
    TypeInconnu = 2,
    MembreInconnu = 3,
    TypeDonnee = 4,
    Version = 5,
    ObjetNonLie = 6,
    Assembly = 7,
};

class ECTRightException : public Exception
{
public:
    static inline const QString TexteInconnu = QStringLiteral("Unknown Error");
    static inline const QString TexteTypeDonnee = QStringLiteral("DataType mismatch. Expected: ");
    static inline const QString ClasseEnveloppe = QStringLiteral("System.Reflection.TargetInvocationException");

    ECTRightException(const QString& Message, TStatutCT Statut, const QString& ClasseNet = QString());

    // One link of a .NET exception chain, outermost first.
    struct TMaillon
    {
        QString ClasseNet;
        QString Message;
    };
    // The exception of a failed component call: the messages of the chain
    // without the reflection wrappers, one per line; "Unknown Error" when
    // nothing is left.
    static ECTRightException DepuisChaine(const QList<TMaillon>& Chaine);
    // "DataType mismatch. Expected: <code>, found: <code>".
    static ECTRightException TypeDonnee(int Attendu, int Trouve);

    QString ClassName() const override { return QStringLiteral("ECTRightException"); }
    TStatutCT Statut() const { return FStatut; }
    const QString& ClasseNet() const { return FClasseNet; }

private:
    TStatutCT FStatut;
    QString FClasseNet;
};
