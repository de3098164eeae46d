#include "dsn/bridge/facade/ServicesConsoleDsn.h"

#include "foundation/runtime/Exception.h"

namespace {

// Without a console: no folders, no bases, no document management.
class TServicesConsoleDsnSansConsole : public IServicesConsoleDsn
{
public:
    QString RepertoireEtats() override { return {}; }
    QString RepertoireTemporaire() override { return {}; }
    QString AdresseServeurDossiers() override { return {}; }
    TCompteSystemeDsn CompteSysteme() override { return {}; }
    QString CodeCollaborateur() override { return {}; }
    QString SchemaCommun() override { return {}; }
    // This null is what makes TInternalGestionDsnCom raise MessageBaseCommuneAbsente instead of
    // preparing an environment.
    TQELDataBase* BaseCommune() override { return nullptr; }
    TQELDataBase* BaseSuperviseur() override { return nullptr; }
    QString FichierDansGED(const QString&, const QString&, const QString&, const QString&, const QString&,
                           const QString&, const QString&) override
    {
        throw Exception(MessageGedIndisponible);
    }
    QString DemanderPlanDeClassement() override { return {}; }
};

TServicesConsoleDsnSansConsole sansConsole;
IServicesConsoleDsn* enregistres = nullptr;

} // namespace

IServicesConsoleDsn& IServicesConsoleDsn::Instance()
{
    // Chosen at each call, so a registration takes effect at the next request.
    return enregistres ? *enregistres : sansConsole;
}

void IServicesConsoleDsn::Enregistrer(IServicesConsoleDsn* Services)
{
    // Only the address is kept: the object must outlive its registration, or nullptr be passed
    // before it is destroyed.
    enregistres = Services;
}
