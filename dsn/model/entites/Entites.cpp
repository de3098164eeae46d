#include "dsn/model/entites/Entites.h"

#include "dsn/model/entites/EcrituresEntites.h"

#include "foundation/runtime/Exception.h"

#include <atomic>
#include <typeinfo>

namespace {

std::atomic<quint64> GEcritures{0};

void NoterEcriture()
{
    GEcritures.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

quint64 EcrituresEntites()
{
    return GEcritures.load(std::memory_order_relaxed);
}

const TDescripteurClasse& TEntiteBase::Descripteur()
{
    static const TDescripteurClasse descripteur{
        "TEntiteBase", nullptr, {}, []() -> std::unique_ptr<TEntiteBase> { return std::make_unique<TEntiteBase>(); }};
    return descripteur;
}

QString TEntiteBase::LibAffichage() const
{
    return NomClasse();
}

void TEntiteBase::SetEstModifie(bool Valeur)
{
    if (FInitalisationEnCours)
        return;
    FModifie = Valeur;
    if (Valeur)
        NoterEcriture();
}

void TEntiteBase::Initialiser(bool B)
{
    if (B)
        SetEstModifie(false);
    FInitalisationEnCours = B;
}

void TEntiteBase::Assigner(const TEntiteBase* Entite)
{
    if (!Entite)
        throw EArgumentNilException(QStringLiteral("Impossible d'affecter une entité nil !"));
    // The exact class: an ancestor or a descendant lacks or adds fields.
    if (typeid(*Entite) != typeid(*this))
        throw EArgumentException(QStringLiteral("Impossible d'afecter %1 à %2").arg(NomClasse(), Entite->NomClasse()));
    // An entity being initialised is no entity of a list yet (a copy kept
    // to cancel an edit): nothing that was read from the lists changes.
    const bool initialisation = FInitalisationEnCours;
    CopierChamps(*Entite);
    if (!initialisation)
        NoterEcriture();
}

const TDescripteurClasse& TEntiteId::Descripteur()
{
    static const TDescripteurClasse descripteur{
        "TEntiteId", &TEntiteBase::Descripteur(), {}, []() -> std::unique_ptr<TEntiteBase> {
            return std::make_unique<TEntiteId>();
        }};
    return descripteur;
}

QString TEntiteId::LibAffichage() const
{
    return NomClasse() % QStringLiteral("(Id: ") % QString::number(Id()) % u')';
}
