/*
 * Gives the console's windows their view of the client-management component. A call starts in
 * ObtenirOrsaClientCabinet, which returns the server's own object when that already implements the
 * interface, and otherwise an adapter over the loaded facade. The adapter forwards the questions
 * and converts the component's records into the windows' plain structures. The base-class defaults
 * at the end serve implementations that have no full directory record, no stored DSN or no outside
 * document service.
 */
#include "console/fenetres/OrsaClientCabinet.h"

#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/serveur/ServeurQELPaie.h"
#include "foundation/runtime/Exception.h"

namespace {

// The braces fill TDossierCabinet by position, so the order here must follow its declaration:
// code, address id, name, title. An empty list gives an empty list.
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
    // Keeps a reference and owns nothing: the facade must outlive the adapter.
    explicit TOrsaClientCabinetFacade(TOrsaClientZovivivazud& Facade) : F(Facade) { }

    QString CodeCabinetEnCours() const override { return F.CodeCabinetEnCours(); }
    TListeDossiersCabinet GetDossiersAutorises() override { return Dossiers(F.GetDossiersAutorises()); }
    TListeDossiersCabinet RecupererPortefeuilleProduction() override
    {
        return Dossiers(F.RecupererPortefeuilleProduction());
    }
    // Fetches the whole record just to see whether there is one, so it costs as much as
    // RecupererDossierComplet.
    bool DossierExiste(const QString& CodeDossier) override
    {
        return F.RecupererDossierComplet(CodeDossier) != nullptr;
    }
    std::optional<TFicheDossierCabinet> RecupererDossierComplet(const QString& CodeDossier) override
    {
        // The record belongs to this call and is freed on return, so what the window needs is
        // copied into the structure.
        const std::unique_ptr<Dossier> d = F.RecupererDossierComplet(CodeDossier);
        if (!d)
            return std::nullopt;
        TFicheDossierCabinet f;
        f.Dossier = {d->code(), d->adrid(), d->nom(), d->libTitre()};
        // Marks the contact details as really read from the directory. Without it the
        // establishments would not take them from this record.
        f.AvecCoordonnees = true;
        TCoordonneesDossier& c = f.Coordonnees;
        c.Nom = d->nom();
        c.CodePostal = d->codePostal();
        c.Ville = d->ville();
        c.Telephone1 = d->telephone1();
        c.Telephone2 = d->telephone2();
        c.Fax = d->fax();
        c.Email = d->email();
        c.Pays = d->libPays();
        c.Adresse1 = d->adresse1();
        c.Titre = d->libTitre();
        c.Siret = d->SIRET();
        return f;
    }
    void CreerOuMajBasePaie(const QString& CodeDossier) override { F.CreerOuMajBasePaie(CodeDossier); }
    QStringList RecupererDocumentCritereCTTQELPAIE(const QString& CodeDossier, const QString& TypeDoc) override
    {
        return F.RecupererDocumentCritereCTTQELPAIE(CodeDossier, TypeDoc);
    }
    bool EstConnecterTeledeclaration(const QString& AdrId) override { return F.EstConnecterTeledeclaration(AdrId); }
    void DeplacerFichierDsnDansHistoDepot(const QString& CodeDossier, int DsnId) override
    {
        F.DeplacerFichierDsnDansHistoDepot(CodeDossier, DsnId);
    }
    QString RecupererDSN(const QString& CodeDossier, qint64 IdDsn) override
    {
        return F.RecupererDSN(CodeDossier, IdDsn);
    }
    TCollaborateurConnecte Collaborateur() const override
    {
        // With no collaborator logged in the three fields come back empty rather than the call
        // failing.
        if (!F.Collab())
            return {};
        return {F.Collab()->Code(), F.Collab()->Prenom(), F.Collab()->Nom()};
    }
    QString MotDePasse() const override { return F.MotDePasse(); }
    QString GetAdresseOrsa() const override { return F.GetAdresseOrsa(); }
    QString GetBaseOrsa() const override { return F.GetBaseOrsa(); }
    QString GetURLDossier(const QString& CodeDossier) override { return F.GetURLDossier(CodeDossier); }
    QString GetUrlAssist() override { return F.GetUrlAssist(); }
    QString GetURLEtablissement(const QString& CodeDossier, int IdEtablissement) override
    {
        return F.GetURLEtablissement(CodeDossier, IdEtablissement);
    }
    QString GetURLSalarie(const QString& CodeDossier, int IdSalarie) override
    {
        return F.GetURLSalarie(CodeDossier, IdSalarie);
    }
    QString GetURLContrat(const QString& CodeDossier, int IdContrat) override
    {
        return F.GetURLContrat(CodeDossier, IdContrat);
    }
    QString GetUrlVariablesContrat(const QString& CodeDossier, int IdContrat) override
    {
        return F.GetUrlVariablesContrat(CodeDossier, IdContrat);
    }
    QStringList RecupererDocumentDaaIdAvecCritereCTTQELPAIE(const QString& CodeDossier, const QString& TypeDoc,
                                                            int IdContrat) override
    {
        return F.RecupererDocumentDaaIdAvecCritereCTTQELPAIE(CodeDossier, TypeDoc, IdContrat);
    }
    void SupprimerDocumentGed(int DaaId, const QString& CodeDossier) override
    {
        F.SupprimerDocumentGed(DaaId, CodeDossier);
    }
    QString TelechargerDocumentsEtabQuenby(const QString& CodeDossier, int IdEtab, int PlanClass) override
    {
        return F.TelechargerDocumentsEtabQuenby(CodeDossier, IdEtab, PlanClass);
    }
    QString VersionTovela() override { return F.VersionTovela(); }
    QString VersionService() override { return F.VersionService(); }
    QString VersionParam() override { return F.VersionParam(); }
    bool ValiderTokenAsync(const QString& Token) override { return F.ValiderTokenAsync(Token); }

    // Reachable from ObtenirOrsaClientCabinet, which compares its address with that of the present
    // facade.
    TOrsaClientZovivivazud& F;
};

} // namespace

// Searches the authorised files and ignores case, so "ab12" finds "AB12". AvecCoordonnees stays
// false because the list holds just a name and a title: writing the blank address fields to the
// establishments would wipe theirs.
std::optional<TFicheDossierCabinet> IOrsaClientCabinet::RecupererDossierComplet(const QString& CodeDossier)
{
    for (const TDossierCabinet& d : GetDossiersAutorises())
        if (d.Code.compare(CodeDossier, Qt::CaseInsensitive) == 0) {
            TFicheDossierCabinet f;
            f.Dossier = d;
            f.Coordonnees.Nom = d.Nom;
            f.Coordonnees.Titre = d.LibTitre;
            return f;
        }
    return std::nullopt;
}

// Raises instead of returning an empty path, so a caller that gets a value can open it as a file.
QString IOrsaClientCabinet::RecupererDSN(const QString&, qint64 IdDsn)
{
    throw Exception(QStringLiteral("Erreur, aucun document DSN en GED pour la DSN : %1 ").arg(IdDsn));
}

QString IOrsaClientCabinet::TelechargerDocumentsEtabQuenby(const QString&, int, int)
{
    throw Exception(QStringLiteral("Le service de documents Quenby n'est pas disponible."));
}

IOrsaClientCabinet& ObtenirOrsaClientCabinet()
{
    IOrsaClientServeur* dll = ObtenirServeurQELPaie().DllOrsa();
    // The cast yields null both for another kind of object and for a null pointer, so both cases
    // go on to the facade below.
    if (auto* propre = dynamic_cast<IOrsaClientCabinet*>(dll))
        return *propre;
    TOrsaClientZovivivazud& facade = ObtenirOrsaClientCharge(QStringLiteral("ObtenirOrsaClientCabinet()"));
    // One adapter for the facade the singleton holds now.
    static std::unique_ptr<TOrsaClientCabinetFacade> adaptateur;
    // Rebuilt when the singleton holds a different facade, otherwise the adapter would go on
    // calling the former one. The replaced adapter is destroyed at that moment, so callers should
    // ask again rather than store the returned reference.
    if (!adaptateur || &adaptateur->F != &facade)
        adaptateur = std::make_unique<TOrsaClientCabinetFacade>(facade);
    return *adaptateur;
}
