#pragma once
// The stand-in DSN component: its entity assembly (the sixty-seven entity
// classes as property bags built from the proxy table) and its service
// assembly, each a component of its own that the manifests "QelDsn.Entites.dll"
// and "QelDsn.Metier.dll" of the executable's QELDSN folder name. main
// registers both at start-up, so that a real bridge could replace them
// without touching the proxies.
//
// Refusals carry a .NET class name: a value of another type than the
// property's raises System.ArgumentException, an entered amount that is not
// a number System.FormatException; the bridge itself refuses unknown names
// (System.MissingMemberException) and writes to read-only properties
// (System.ArgumentException).

#include "bridge/runtime/TypeNet.h"

#include <QString>

#include <memory>

class ComposantDsn
{
public:
    ComposantDsn() = delete;

    // The names the shipped manifests give (qel_composant_dsn_a_cote).
    static inline const QString NomComposantEntites = QStringLiteral("QelDsn.Entites.Standin");
    static inline const QString NomComposantMetier = QStringLiteral("QelDsn.Metier.Standin");

    static std::shared_ptr<TComposantNet> CreerEntites();
    static std::shared_ptr<TComposantNet> CreerMetier();
    // Registers both components in the bridge (main, at start-up).
    static void Enregistrer();
};
