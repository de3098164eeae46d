/*
 * Keeps one creating function per kind of engine in a table guarded by a mutex, and makes engines
 * from it on request. Enregistrer fills or empties a slot, Disponible tests it, and Creer calls
 * the function it holds. Classes are passed around as pointers to static objects, so comparing two
 * pointers compares two kinds.
 */
#include "data/database/QELClassesMoteur.h"

#include <QMutex>

#include <array>

namespace {

struct TRegistre
{
    QMutex Verrou;
    // Indexed by the value of TGenreMoteur, so a fifth kind needs a larger array.
    std::array<TCreateurMoteur, 4> Createurs;
};

TRegistre& Registre()
{
    static TRegistre registre;
    return registre;
}

TCreateurMoteur CreateurDe(TGenreMoteur Genre)
{
    TRegistre& r = Registre();
    QMutexLocker verrou(&r.Verrou);
    // Returns a copy, so the lock is released before Creer runs the function, which may then use
    // the registry itself without blocking.
    return r.Createurs[static_cast<size_t>(Genre)];
}

} // namespace

QString TClasseMoteurQEL::NomClasse() const
{
    switch (FGenre) {
    case gmJet: return QStringLiteral("TQELMoteurJet");
    case gmMySQL: return QStringLiteral("TQELMoteurMySQL");
    case gmSQLite: return QStringLiteral("TQELMoteurSQLite");
    case gmWebService: return QStringLiteral("TQELMoteurWebService");
    }
    return QString();
}

bool TClasseMoteurQEL::Disponible() const
{
    return static_cast<bool>(CreateurDe(FGenre));
}

TTypeMoteurQEL QELClassesMoteur::Classe(TGenreMoteur Genre)
{
    // Friend access: the slots are made here once, for the whole run.
    struct TSlots
    {
        TClasseMoteurQEL Jet{gmJet}, MySQL{gmMySQL}, SQLite{gmSQLite}, WebService{gmWebService};
    };
    static const TSlots classes;
    switch (Genre) {
    case gmJet: return &classes.Jet;
    case gmMySQL: return &classes.MySQL;
    case gmSQLite: return &classes.SQLite;
    case gmWebService: return &classes.WebService;
    }
    return &classes.Jet;
}

void QELClassesMoteur::Enregistrer(TGenreMoteur Genre, TCreateurMoteur Createur)
{
    TRegistre& r = Registre();
    QMutexLocker verrou(&r.Verrou);
    r.Createurs[static_cast<size_t>(Genre)] = std::move(Createur);
}

std::unique_ptr<TQELDAL> QELClassesMoteur::Creer(TTypeMoteurQEL Classe)
{
    if (!Classe)
        Classe = ClasseParDefaut();
    const TCreateurMoteur createur = CreateurDe(Classe->Genre());
    if (!createur)
        throw TQELDALException(QStringLiteral("Le moteur \"%s\" n'est pas disponible !"), {Classe->NomClasse()});
    std::unique_ptr<TQELDAL> moteur = createur();
    // A function that returns nothing, or an engine of another kind than its slot, is reported
    // like an empty slot.
    if (!moteur || moteur->Genre() != Classe->Genre())
        throw TQELDALException(QStringLiteral("Le moteur \"%s\" n'est pas disponible !"), {Classe->NomClasse()});
    return moteur;
}
