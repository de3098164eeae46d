#include "console/fenetres/OrsaClientCabinet.h"

#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/serveur/ServeurQELPaie.h"

namespace {

TListeDossiersCabinet Dossiers(const TArrayOfIDossier& Liste)
{
    TListeDossiersCabinet r;
    r.reserve(Liste.size());
    for (const TypeIDossier& d : Liste)
        r.append({d.Code, d.AdrId, d.Nom, d.LibTitre});
    return r;
}

// The windows' questions answered by the console's facade.
class TOrsaClientCabinetFacade : public IOrsaClientCabinet
{
public:
    explicit TOrsaClientCabinetFacade(TOrsaClientZovivivazud& Facade) : F(Facade) { }

    QString CodeCabinetEnCours() const override { return F.CodeCabinetEnCours(); }
    TListeDossiersCabinet GetDossiersAutorises() override { return Dossiers(F.GetDossiersAutorises()); }
    TListeDossiersCabinet RecupererPortefeuilleProduction() override
    {
        return Dossiers(F.RecupererPortefeuilleProduction());
    }
    bool DossierExiste(const QString& CodeDossier) override
    {
        return F.RecupererDossierComplet(CodeDossier) != nullptr;
    }
    TCollaborateurConnecte Collaborateur() const override
    {
        if (!F.Collab())
            return {};
        return {F.Collab()->Code(), F.Collab()->Prenom(), F.Collab()->Nom()};
    }
    QString MotDePasse() const override { return F.MotDePasse(); }
    QString GetAdresseOrsa() const override { return F.GetAdresseOrsa(); }
    QString GetBaseOrsa() const override { return F.GetBaseOrsa(); }
    QString GetURLDossier(const QString& CodeDossier) override { return F.GetURLDossier(CodeDossier); }
    QString GetUrlAssist() override { return F.GetUrlAssist(); }
    QString VersionTovela() override { return F.VersionTovela(); }
    QString VersionService() override { return F.VersionService(); }
    QString VersionParam() override { return F.VersionParam(); }
    bool ValiderTokenAsync(const QString& Token) override { return F.ValiderTokenAsync(Token); }

    TOrsaClientZovivivazud& F;
};

} // namespace

IOrsaClientCabinet& ObtenirOrsaClientCabinet()
{
    IOrsaClientServeur* dll = ObtenirServeurQELPaie().DllOrsa();
    if (auto* propre = dynamic_cast<IOrsaClientCabinet*>(dll))
        return *propre;
    TOrsaClientZovivivazud& facade = ObtenirOrsaClientCharge(QStringLiteral("ObtenirOrsaClientCabinet()"));
    // One adapter for the facade the singleton holds now.
    static std::unique_ptr<TOrsaClientCabinetFacade> adaptateur;
    if (!adaptateur || &adaptateur->F != &facade)
        adaptateur = std::make_unique<TOrsaClientCabinetFacade>(facade);
    return *adaptateur;
}
