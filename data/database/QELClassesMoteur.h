#pragma once
// The engine classes the logical database can create. Each kind of engine
// has one class slot, always the same object, that the engine of that kind
// fills at start-up with the function that creates it; a logical database
// given a class creates its engine through the slot. Nothing registers
// itself: start-up (or a test) registers the engines it wants.

#include "data/database/QELDAL.h"

#include <functional>
#include <memory>

using TCreateurMoteur = std::function<std::unique_ptr<TQELDAL>()>;

class TClasseMoteurQEL
{
public:
    TGenreMoteur Genre() const { return FGenre; }
    // TQELMoteurJet, TQELMoteurMySQL, TQELMoteurSQLite or TQELMoteurWebService.
    QString NomClasse() const;
    bool Disponible() const;

private:
    friend class QELClassesMoteur;
    explicit TClasseMoteurQEL(TGenreMoteur Genre) : FGenre(Genre) { }
    TGenreMoteur FGenre;
};

// A reference to an engine class (none: the default class).
using TTypeMoteurQEL = const TClasseMoteurQEL*;

class QELClassesMoteur
{
public:
    QELClassesMoteur() = delete;

    // The class slot of a kind of engine.
    static TTypeMoteurQEL Classe(TGenreMoteur Genre);
    // The default class: the Access engine.
    static TTypeMoteurQEL ClasseParDefaut() { return Classe(gmJet); }

    // Replaces the creating function of a kind; an empty one withdraws it.
    static void Enregistrer(TGenreMoteur Genre, TCreateurMoteur Createur);
    static void Retirer(TGenreMoteur Genre) { Enregistrer(Genre, {}); }

    // A new engine of the class, with no owner. Raises "Le moteur \"%s\"
    // n'est pas disponible !" when no engine of that kind is registered.
    static std::unique_ptr<TQELDAL> Creer(TTypeMoteurQEL Classe);
};
