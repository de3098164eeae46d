#pragma once
// The bridge's operations, as the proxies call them: object creation by
// .NET type name, member calls by name and signature identifier with typed
// argument streams, property reads and writes, object release, and the
// version check of a proxy set.
//
// Ownership: every argument writer passed in belongs to the bridge from the
// call on and is freed on every path; a call's result holder belongs to the
// caller; a failed call leaves no holder. The table of linked objects is
// guarded: any thread may create, call and free its own proxies while other
// threads use theirs (a proxy itself is used by one thread at a time).

#include "bridge/runtime/Box.h"
#include "bridge/runtime/CTBaseObject.h"
#include "bridge/runtime/CTStream.h"
#include "bridge/runtime/ObjetNet.h"

#include <QString>

#include <functional>
#include <memory>

// The result of one call: the values the member answered, written by the
// member straight into the holder the caller gets.
class TCallRight
{
public:
    TCallRight() = default;
    // The reader points into the holder itself.
    TCallRight(const TCallRight&) = delete;
    TCallRight& operator=(const TCallRight&) = delete;
    TCTStreamReader& Results() { return FResults; }
    // Where the member writes, before anything is read.
    TCTStreamWriter& Valeurs() { return FValeurs; }

private:
    TCTStreamWriter FValeurs;
    TCTStreamReader FResults{FValeurs};
};

class TRight
{
public:
    TRight() = delete;

    static inline const QString Version = QStringLiteral("2.0.31");

    // Raises ECTRightException when the proxy set was made for another
    // version of the bridge.
    static void CheckVersion(const QString& Module, const QString& VersionModule);

    static void ObjectCreate(TCTBaseObject* Objet, const QString& NomType, quint32 IdConstructeur,
                             std::unique_ptr<TCTStreamWriter> Arguments);
    static std::unique_ptr<TCallRight> MethodCall(TCTBaseObject* Objet, const QString& NomClasse,
                                                  const QString& NomMembre, quint32 IdSignature,
                                                  std::unique_ptr<TCTStreamWriter> Arguments);
    static std::unique_ptr<TCallRight> GetPropValue(TCTBaseObject* Objet, const QString& NomClasse,
                                                    const QString& NomPropriete,
                                                    std::unique_ptr<TCTStreamWriter> Index = nullptr);
    // The same two calls answering into a holder the caller keeps: the
    // proxies' own calls, which read their one value at once, make no holder
    // on the heap. Arguments: read during the call only; none when null.
    static void AppelerDans(TCTBaseObject* Objet, const QString& NomMembre, quint32 IdSignature,
                            const TCTStreamWriter* Arguments, TCallRight& Resultat);
    static void LireProprieteDans(TCTBaseObject* Objet, const QString& NomPropriete, TCallRight& Resultat);
    static void SetPropValue(TCTBaseObject* Objet, const QString& NomClasse, const QString& NomPropriete,
                             std::unique_ptr<TCTBox> Valeur, std::unique_ptr<TCTStreamWriter> Arguments);
    // An object value: the proxy is passed, not freed.
    static void SetPropValue(TCTBaseObject* Objet, const QString& NomClasse, const QString& NomPropriete,
                             const TCTBaseObject* Valeur, std::unique_ptr<TCTStreamWriter> Arguments);
    // Drops the link of a proxy; never raises.
    static void ObjectDestroy(TCTBaseObject* Objet) noexcept;

    // Links a proxy to a .NET object (objects read from results).
    static void Lier(TCTBaseObject& Objet, std::shared_ptr<TObjetNet> Net);
    // The .NET object a proxy stands for; raises for a proxy not linked.
    static std::shared_ptr<TObjetNet> ObjetNetLie(const TCTBaseObject& Objet);
    static int NombreObjetsLies();

    // What the bridge routes, for tests and traces.
    enum class TGenreAppel
    {
        Creation,
        Appel,
        LecturePropriete,
        EcriturePropriete,
        Destruction
    };
    struct TAppelRoute
    {
        TGenreAppel Genre;
        QString Type;
        QString Membre;
        quint32 Identifiant = 0;
    };
    // Called for every routed operation, before it runs; empty to stop.
    static void DefinirObservateur(std::function<void(const TAppelRoute&)> Observateur);
};
