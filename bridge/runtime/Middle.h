#pragma once
// The bridge's registry of components and assemblies. The program registers
// its components at start-up (never from a static initialiser); a
// component's types answer once an assembly naming it has been added. An
// assembly file is a small manifest whose line "Composant=<name>" names the
// registered component it stands for. The bridge's own types (System.Object,
// the string and 64-bit integer arrays, System.Type) always answer.
// Thread-safe.

#include "bridge/runtime/TypeNet.h"

#include <QString>
#include <QStringList>

#include <memory>

class TMiddle
{
public:
    TMiddle() = delete;

    static inline const QString CleComposant = QStringLiteral("Composant");

    static void EnregistrerComposant(std::shared_ptr<const TComposantNet> Composant);
    // Traces the path, reads the manifest and makes its component answer.
    // Raises ECTRightException when the file cannot be read or names no
    // registered component.
    static void AddAssembly(const QString& Chemin);
    static QStringList Assemblies();

    // The answering type of that name, or null.
    static std::shared_ptr<const TTypeNet> TrouverType(const QString& NomType);
    // Changes whenever the answering types may change (an assembly added,
    // the registry forgotten): what was found before may be kept until then.
    static quint64 Generation();

    // Forgets every component and assembly (shutdown and tests).
    static void Reinitialiser();
};
