/*
 * Wraps a QELConnexion proxy and turns the objects it hands out into plain records and string
 * lists. Methods that reach the proxy test FConnexion first and otherwise give a neutral result:
 * false, 0, an empty value or null. Lists are read in two steps, a call that takes the criteria
 * and returns a count, then one call per index, so the first must come before the others.
 * Operations that go through ValiderCodeProduit do so before the proxy test, and a bad product
 * code raises even without a proxy.
 */
#include "clientbridge/wrappers/ConnexionBase.h"

#include "foundation/log/QELLog.h"

TIConnexionBase::TIConnexionBase() : FConnexion(std::make_unique<QELConnexion>())
{
    // The proxy is built in the initialiser list, so it already exists when LierTrace runs.
    LierTrace();
}

TIConnexionBase::~TIConnexionBase()
{
    if (!FConnexion)
        return;
    // A component that fails while closing must not stop the program's own
    // shutdown: the failure is logged.
    try {
        // The five closings share one try: the first that raises ends the sequence, and those
        // after it are not made.
        FConnexion->Deconnect();
        FConnexion->SupprimerConnexionsEnAttente();
        FConnexion->SupprimerConnexionOrsaEnAttente();
        FConnexion->DeconnectMaintenance();
        FConnexion->SupprimerConnexionSystemeEnAttente();
    } catch (const Exception& e) {
        QELLog::SignalerSansEchec(Classe + QStringLiteral(".Destroy() : ") + e.Message());
    }
}

QString TIConnexionBase::MessageErreur() const
{
    // The base class's message stands only when there is no proxy; otherwise the component's text
    // replaces it, even when that text is empty.
    QString message = TDialogueOrsaClient::MessageErreur();
    if (FConnexion)
        message = FConnexion->errmsg();
    return message;
}

QString TIConnexionBase::MessageErreurComplet() const
{
    // Same rule as MessageErreur, with the component's full text.
    QString message = TDialogueOrsaClient::MessageErreurComplet();
    if (FConnexion)
        message = FConnexion->errmsgcomplet();
    return message;
}

bool TIConnexionBase::ActiverLog(const QString& Fichier, bool Reinitialiser)
{
    // Without a proxy the answer is false, as when the component refuses the file.
    return FConnexion && FConnexion->setLog(Fichier, Reinitialiser);
}

void TIConnexionBase::ActiverLog(const QString& CheminFichier)
{
    // This overload passes true where the other one passes Reinitialiser, and drops the result.
    if (FConnexion)
        FConnexion->setLog(CheminFichier, true);
}

TCodeProduitOrsa TIConnexionBase::ValiderCodeProduit(int CodeProduit)
{
    // The bounds are tested before the cast because static_cast checks nothing: 1 and 12 pass, 0
    // and 13 raise ERangeError.
    if (CodeProduit < 1 || CodeProduit > 12)
        throw ERangeError(TexteCodeProduitIncorrect);
    return static_cast<TCodeProduitOrsa>(CodeProduit);
}

// Connection and account.

bool TIConnexionBase::Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                                const QString& NomBase)
{
    if (!FConnexion)
        return false;
    const bool connecte = FConnexion->Connect(Utilisateur, MotDePasse, Adresse, NomBase);
    // Read after Connect and whatever its result, so the flag follows the latest attempt. Without
    // a proxy the method has already returned and the flag keeps its former value.
    FBaseOrsaClientNomade = FConnexion->isConnexionNomade();
    if (FBaseOrsaClientNomade)
        QELLog::Signaler(QStringLiteral("TIConnexionBaseBase:OrsaClientNomade=OUI"));
    return connecte;
}

bool TIConnexionBase::ConnecterService(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                                       const QString& NomBase)
{
    // Unlike Connecter, the service, maintenance and window connections leave
    // FBaseOrsaClientNomade as it was.
    return FConnexion && FConnexion->ConnectService(Utilisateur, MotDePasse, Adresse, NomBase);
}

bool TIConnexionBase::ConnectMaintenance(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse)
{
    return FConnexion && FConnexion->ConnectMaintenance(Utilisateur, MotDePasse, Adresse);
}

bool TIConnexionBase::ConnectMaintenanceAvecIHM(const QString& Serveur, const QString& TitreFenetre)
{
    return FConnexion && FConnexion->ConnectMaintenanceavecIHM(Serveur, TitreFenetre);
}

bool TIConnexionBase::ConnectAvecIHM(const QString& Utilisateur, const QString& Serveur, const QString& Base,
                                     const QString& TitreFenetre)
{
    // Takes a window title and no password, unlike Connecter.
    return FConnexion && FConnexion->ConnectavecIHM(Utilisateur, Serveur, Base, TitreFenetre);
}

bool TIConnexionBase::CreerUtilisateur(const QString& Utilisateur, const QString& MotDePasse)
{
    return FConnexion && FConnexion->creerUtilisateur(Utilisateur, MotDePasse);
}

QString TIConnexionBase::GetServeur()
{
    return FConnexion ? FConnexion->getServer() : QString();
}

QString TIConnexionBase::GetDatabase()
{
    return FConnexion ? FConnexion->getDatabase() : QString();
}

std::unique_ptr<Collaborateur> TIConnexionBase::GetCollab()
{
    // The caller owns the object returned, and must expect null when there is no proxy.
    return FConnexion ? FConnexion->getCollab() : nullptr;
}

QString TIConnexionBase::RecupererPhotoCollaborateur()
{
    return FConnexion ? FConnexion->RecupererPhotoCollaborateur() : QString();
}

TQELConnexionSysteme TIConnexionBase::GetCompteQELSys(const QString& authentification)
{
    // An empty record is the answer both without a proxy and when the component gives no account,
    // so the caller cannot tell the two cases apart.
    TQELConnexionSysteme compte;
    if (!FConnexion)
        return compte;
    // The system account object lives only for this block; login and password are copied into the
    // record before it is freed.
    if (const std::unique_ptr<ConnexionSysteme> systeme = FConnexion->getCompteQELSys(authentification)) {
        compte.Login = systeme->login();
        compte.Password = systeme->password();
    }
    return compte;
}

bool TIConnexionBase::MySqlAccessible(const QString& AdresseServeurOrsa)
{
    return FConnexion && FConnexion->isMySQLAccessible(AdresseServeurOrsa);
}

bool TIConnexionBase::IsMariaDb()
{
    return FConnexion && FConnexion->isMariaDb();
}

// Client files.

TArrayOfIDossier TIConnexionBase::LectureCourte(qint32 Nombre,
                                                const std::function<std::unique_ptr<Dossier>(qint32)>& Element,
                                                bool AvecNumeroCompte)
{
    TArrayOfIDossier dossiers;
    // A negative count is brought to 0 for the reservation, and the loop below then does not run:
    // -1 gives an empty list.
    dossiers.reserve(qMax(Nombre, 0));
    for (qint32 i = 0; i < Nombre; ++i) {
        // Element uses FConnexion without testing it, so callers must have checked the proxy
        // before coming here.
        const std::unique_ptr<Dossier> dossier = Element(i);
        // Filled in place: the record is large, a move would touch it twice.
        TypeIDossier& enreg = dossiers.emplaceBack();
        // A null item leaves a blank record in place instead of being skipped. The list keeps
        // Nombre entries, and entry i stays the component's item i.
        if (dossier) {
            enreg.Nom = dossier->nom();
            enreg.Code = dossier->code();
            enreg.AdrId = dossier->adrid();
            enreg.Societe = dossier->societe();
            enreg.CodePaie = dossier->codePaie();
            enreg.CodeDareze = dossier->codeDareze();
            // The account number is read only for the two portfolio lists; in the other lists the
            // field keeps its initial value.
            if (AvecNumeroCompte)
                enreg.NumeroCompte = dossier->numeroCompte();
        }
    }
    return dossiers;
}

TArrayOfIDossier TIConnexionBase::ListeDeCodes(std::unique_ptr<StringArray> Codes)
{
    TArrayOfIDossier dossiers;
    // A null array and an empty one give the same empty list.
    if (!Codes)
        return dossiers;
    // Only Code is filled in these records. Codes belongs to this call, so the array stays alive
    // for the whole loop.
    for (const QString& code : Codes->Valeurs()) {
        TypeIDossier enreg;
        enreg.Code = code;
        dossiers << std::move(enreg);
    }
    return dossiers;
}

TArrayOfIDossier TIConnexionBase::DossiersAutorises()
{
    if (!FConnexion)
        return {};
    // The count is an argument, so it is evaluated before LectureCourte starts asking for items.
    return LectureCourte(
        FConnexion->getNbDossiersAutorises(), [this](qint32 I) { return FConnexion->getDossierAutorise(I); }, false);
}

TArrayOfIDossier TIConnexionBase::CodesDossiersAutorises()
{
    // Cheaper in calls than DossiersAutorises: one request brings back the codes, with no name,
    // firm or other field.
    return FConnexion ? ListeDeCodes(FConnexion->CodesDossiersAutorises()) : TArrayOfIDossier();
}

TArrayOfIDossier TIConnexionBase::RecupererDossiersFiltre(TQELFiltreDossier* Filtre)
{
    if (!FConnexion)
        return {};
    // Filtre goes to the count call alone; items are then asked for by index only.
    return LectureCourte(
        FConnexion->GetNbDossierFiltre(Filtre), [this](qint32 I) { return FConnexion->GetDossierFiltre(I); }, false);
}

TArrayOfIDossier TIConnexionBase::RecupererDossiersListeOrsa(int IdListe)
{
    if (!FConnexion)
        return {};
    // IdListe too is given once, with the count, and does not appear in the item calls.
    return LectureCourte(
        FConnexion->GetNbDossierListeOrsa(IdListe), [this](qint32 I) { return FConnexion->GetDossierListeOrsa(I); },
        false);
}

TArrayOfIDossier TIConnexionBase::ListeDossiersQVZ()
{
    if (!FConnexion)
        return {};
    return LectureCourte(
        FConnexion->getNbDossierQVZ(), [this](qint32 I) { return FConnexion->getDossierQVZ(I); }, false);
}

TArrayOfIDossier TIConnexionBase::DossiersAutorisesProduction(int CodeProduit, const QString& CodeSociete)
{
    // Validated ahead of the proxy test: code 13 raises ERangeError rather than returning an empty
    // list.
    const TCodeProduitOrsa code = ValiderCodeProduit(CodeProduit);
    if (!FConnexion)
        return {};
    return LectureCourte(
        FConnexion->getNbDossierAutorisesProduction(code, CodeSociete),
        [this](qint32 I) { return FConnexion->DossierAutoriseProduction(I); }, false);
}

TArrayOfIDossier TIConnexionBase::CodesDossierAutorisesProduction(int CodeProduit, const QString& CodeSociete)
{
    const TCodeProduitOrsa code = ValiderCodeProduit(CodeProduit);
    return FConnexion ? ListeDeCodes(FConnexion->CodesDossierAutorisesProduction(code, CodeSociete))
                      : TArrayOfIDossier();
}

TArrayOfIDossier TIConnexionBase::PortefeuilleProduction(int CodeProduit, const QString& CodeSociete)
{
    const TCodeProduitOrsa code = ValiderCodeProduit(CodeProduit);
    if (!FConnexion)
        return {};
    // The item call takes only an index and also serves PortefeuilleProductionCollaborateur. The
    // criteria are given in the count call alone, so another portfolio request must not come
    // between the count and the items.
    return LectureCourte(
        FConnexion->getNbDossiersPortefeuilleProduction(code, CodeSociete),
        [this](qint32 I) { return FConnexion->getPortefeuilleProductionAvecParcours(I); }, true);
}

TArrayOfIDossier TIConnexionBase::PortefeuilleProductionCollaborateur(const QString& CodeSocieteGI,
                                                                      const QString& CodeCollab, int NiveauCollab)
{
    if (!FConnexion)
        return {};
    // Differs from PortefeuilleProduction by its count call; the items come through the same
    // indexed call, and account numbers are read as well.
    return LectureCourte(
        FConnexion->getNbDossiersPortefeuilleProductionCollaborateur(CodeSocieteGI, CodeCollab, NiveauCollab),
        [this](qint32 I) { return FConnexion->getPortefeuilleProductionAvecParcours(I); }, true);
}

void TIConnexionBase::RecupererListeDossierCollaborateurOrsaClientSQL(int TypeCollaborateur,
                                                                      const QString& CodeCollaborateur,
                                                                      const QString& Cabinet, QStringList& ListeDossier,
                                                                      bool CompteDarezeble, const QString& CabinetRatt,
                                                                      QStringList* ListeCptCab)
{
    // The parameters change order here: firm, collaborator code, then TypeCollaborateur, which is
    // passed as the level. The results are appended, so whatever ListeDossier already held is
    // kept.
    const TArrayOfIDossier dossiers =
        PortefeuilleProductionCollaborateur(Cabinet, CodeCollaborateur, TypeCollaborateur);
    for (const TypeIDossier& dossier : dossiers) {
        // With CompteDarezeble the list receives account numbers. Otherwise it receives
        // CodeDareze, or Code when CodeDareze is empty: a file with Code "D1" and no CodeDareze
        // gives "D1".
        if (CompteDarezeble) {
            ListeDossier << dossier.NumeroCompte;
            // ListeCptCab is optional. Nothing separates the account from the firm code: account
            // "411", firm "C1" named "Nord" gives "411C1-Nord". A file without a firm adds no
            // entry, so this list can be shorter than ListeDossier and their indexes need not
            // match.
            if (ListeCptCab && dossier.Societe)
                *ListeCptCab << dossier.NumeroCompte + dossier.Societe->code() + u'-' + dossier.Societe->nom();
        } else
            ListeDossier << (dossier.CodeDareze.isEmpty() ? dossier.Code : dossier.CodeDareze);
    }
}

TypeIDossier TIConnexionBase::LireDossier(std::unique_ptr<Dossier> ProxyDossier, bool AvecSociete)
{
    TypeIDossier enreg;
    // The caller gets a blank record when the component found nothing, and has to test a field
    // such as Code to notice it.
    if (!ProxyDossier)
        return enreg;
    enreg.Code = ProxyDossier->code();
    enreg.AdrId = ProxyDossier->adrid();
    enreg.CodePaie = ProxyDossier->codePaie();
    enreg.CodeDareze = ProxyDossier->codeDareze();
    // The options come as an object that may be null; OptionTovela then stays as the new record
    // has it. LectureCourte does not read this field.
    if (const std::unique_ptr<StringArray> options = ProxyDossier->optionTovela())
        enreg.OptionTovela = options->Valeurs();
    enreg.Nom = ProxyDossier->nom();
    // The firm is fetched only on request; otherwise Societe keeps its initial value.
    if (AvecSociete)
        enreg.Societe = ProxyDossier->societe();
    return enreg;
}

TypeIDossier TIConnexionBase::GetDossier(const QString& AdrCode)
{
    // The Dossier object is moved into LireDossier and freed when that call ends; the record is
    // what remains.
    return FConnexion ? LireDossier(FConnexion->getDossier(AdrCode), true) : TypeIDossier();
}

TypeIDossier TIConnexionBase::RecupererDossierParSIRET(const QString& CodeSiret)
{
    // The search by SIRET asks for no firm, so a caller that needs Societe must go through
    // GetDossier.
    return FConnexion ? LireDossier(FConnexion->getDossierParSIRET(CodeSiret), false) : TypeIDossier();
}

std::unique_ptr<Dossier> TIConnexionBase::RecupererDossierComplet(const QString& AdrCode)
{
    // Hands over the component's own object instead of a record. The caller owns it and must test
    // for null.
    return FConnexion ? FConnexion->getDossier(AdrCode) : nullptr;
}

std::unique_ptr<Dossier> TIConnexionBase::RecupererDossierProduction(const QString& CodeDossierProd, int CodeProduit)
{
    // A bad product code raises here, whereas a missing proxy gives null.
    const TCodeProduitOrsa code = ValiderCodeProduit(CodeProduit);
    return FConnexion ? FConnexion->getDossierProduction(CodeDossierProd, code) : nullptr;
}

std::unique_ptr<Dossier> TIConnexionBase::RecupererDossierCabinet(const QString& CodeSociete)
{
    return FConnexion ? FConnexion->RecupererDossierCabinet(CodeSociete) : nullptr;
}

std::unique_ptr<Societe> TIConnexionBase::GetCabinetParCodeDossier(const QString& codeDossier)
{
    return FConnexion ? FConnexion->getCabinetParCodeDossier(codeDossier) : nullptr;
}

bool TIConnexionBase::CodeDossierAutorise(const QString& IAdrId)
{
    return FConnexion && FConnexion->isDossierAutorise(IAdrId);
}

bool TIConnexionBase::DossierExiste(const QString& AdrCode)
{
    return FConnexion && FConnexion->isDossierExiste(AdrCode);
}

bool TIConnexionBase::isConnecterTeledeclaration(const QString& AdrId)
{
    if (!FConnexion)
        return false;
    // The second question is asked only when the first answers no; one yes is enough.
    return FConnexion->isDossierQVZ(AdrId) || FConnexion->isDossierNetEntreprise(AdrId);
}

void TIConnexionBase::LibererTypeIDossier(TypeIDossier& RecordDossier)
{
    // Empties the options and drops the linked objects, while the plain fields such as Code and
    // Nom keep their values. It needs no proxy, and calling it twice on a record does no harm.
    RecordDossier.OptionTovela.clear();
    RecordDossier.Societe.reset();
    RecordDossier.Prescripteur.reset();
    RecordDossier.SocieteMere.reset();
    RecordDossier.SIE.reset();
    RecordDossier.Conseil.reset();
    RecordDossier.OGA.reset();
    RecordDossier.ExerciceCourant.reset();
    RecordDossier.DossierAssujettiUnique.reset();
}

bool TIConnexionBase::DravoActif(const QString& AdrCode)
{
    return FConnexion && FConnexion->IsDravo(AdrCode);
}

int TIConnexionBase::NbDossiersDRAVO()
{
    return FConnexion ? FConnexion->getNbDossiersDRAVO() : 0;
}

std::unique_ptr<StringArray> TIConnexionBase::DossiersDRAVO()
{
    // Null means there is no proxy here, so it must be tested before the codes are read.
    return FConnexion ? FConnexion->RecupererCodesDossiersDRAVO() : nullptr;
}

void TIConnexionBase::SupprimerAncienParamQELDRAVO()
{
    if (FConnexion)
        FConnexion->SupprimerAncienParamQELDRAVO();
}

// Firms and collaborators.

TArrayOfQELSociete TIConnexionBase::ListeCabinetsAutorises()
{
    TArrayOfQELSociete cabinets;
    if (!FConnexion)
        return cabinets;
    const qint32 nombre = FConnexion->getNbCabinetsAutorises();
    for (qint32 i = 0; i < nombre; ++i) {
        TQELSociete enreg;
        // A firm that comes back null still adds a blank entry, which keeps the positions equal to
        // the component's indexes.
        if (const std::unique_ptr<Societe> societe = FConnexion->getCabinetAutorises(i)) {
            enreg.Nom = societe->nom();
            enreg.Code = societe->code();
            enreg.CodeProductionDareze = societe->codeProductionDareze();
        }
        cabinets << enreg;
    }
    return cabinets;
}

void TIConnexionBase::RecupererListeSocieteAutorisesCollab(const QString& CodeCollab,
                                                           QStringList& ListeCodeEtNomARemplir,
                                                           QStringList& ListeCodeARemplir)
{
    // Both lists are emptied before the tests, so an empty collaborator code or a missing proxy
    // leaves them empty and not with former contents.
    ListeCodeEtNomARemplir.clear();
    ListeCodeARemplir.clear();
    if (CodeCollab.isEmpty() || !FConnexion)
        return;
    // This call takes the collaborator and gives the count; RecupererCabinietAurorise then
    // receives only an index.
    const qint32 nombre = FConnexion->RecupererListeSocieteAutorisesCollab(CodeCollab);
    for (qint32 i = 0; i < nombre; ++i)
        if (const std::unique_ptr<Societe> societe = FConnexion->RecupererCabinietAurorise(i)) {
            // Both lists grow together and a null firm is skipped in both, so one index serves the
            // two: "12-Nord" in the first stands beside "12" in the second.
            ListeCodeEtNomARemplir << societe->code() + u'-' + societe->nom();
            ListeCodeARemplir << societe->code();
        }
}

void TIConnexionBase::RecupererCabinetsRattacherCollaborateur(const QString& CodeCollab, QStringList& ListeARemplir)
{
    ListeARemplir.clear();
    // The fixed entry comes first even without a proxy, so the list is never empty and the firms
    // start at index 1.
    ListeARemplir << QStringLiteral("Tous les cabinets rattachés");
    if (!FConnexion)
        return;
    // Shares its count and item calls with RecupererListeSocieteAutorisesCollab, so the two
    // readings must not be interleaved. An empty CodeCollab is passed on here, not stopped.
    const qint32 nombre = FConnexion->RecupererListeSocieteAutorisesCollab(CodeCollab);
    for (qint32 i = 0; i < nombre; ++i)
        if (const std::unique_ptr<Societe> societe = FConnexion->RecupererCabinietAurorise(i))
            ListeARemplir << societe->code() + u'-' + societe->nom();
}

void TIConnexionBase::RecupererCollaborateursParSocGIEtNiveau(int NiveauCollab, const QString& SocieteGI,
                                                              QStringList& ListeARemplir)
{
    // A level of 0 or less leaves ListeARemplir untouched. In the other cases entries are added
    // after the existing ones, because the list is not cleared here.
    if (NiveauCollab <= 0 || !FConnexion)
        return;
    // Level and firm go in with the count. Items then come by index, null ones are skipped, and
    // the others read as "Code-Nom-Prenom".
    const qint32 nombre = FConnexion->RecupererListeCollabAvecNiveauCodeProdGI(NiveauCollab, SocieteGI);
    for (qint32 i = 0; i < nombre; ++i)
        if (const std::unique_ptr<Collaborateur> collab = FConnexion->RecupererCollabAvecNiveauCodeProdGI(i))
            ListeARemplir << collab->Code() + u'-' + collab->Nom() + u'-' + collab->Prenom();
}

void TIConnexionBase::RecupererTerminologieCollaborateur(QStringList& ListeARemplir)
{
    ListeARemplir.clear();
    // This entry takes index 0, so the term for COLLAB_N1 is at index 1 and the one for COLLAB_N4
    // at index 4. Without a proxy it is the only entry.
    ListeARemplir << QStringLiteral("Aucune sélection");
    if (!FConnexion)
        return;
    for (int n = 1; n <= 4; ++n)
        ListeARemplir << FConnexion->RecupererTerminologie(QStringLiteral("COLLAB_N%1").arg(n), false);
}

int TIConnexionBase::RecupererListeSocietesProduction(int CodeProduit)
{
    const TCodeProduitOrsa code = ValiderCodeProduit(CodeProduit);
    // The product is given here and nowhere in RecupererSocieteProduction, which takes a position
    // alone, so this call has to come first.
    return FConnexion ? FConnexion->RecupererListeSocietesProduction(code) : 0;
}

TQELSociete TIConnexionBase::RecupererSocieteProduction(int Position)
{
    TQELSociete enreg;
    // Position goes to the component unchecked. A null firm gives the same blank record as a
    // missing proxy.
    if (FConnexion)
        if (const std::unique_ptr<Societe> societe = FConnexion->RecupererSocieteProduction(Position))
            ConvertirSocieteEnEnreg(*societe, enreg);
    return enreg;
}

bool TIConnexionBase::VerifierPresenceCabinet(const QString& CodeSociete)
{
    return FConnexion && FConnexion->VerifierPresenceCabinet(CodeSociete);
}

TArrayOfActivite TIConnexionBase::RecupererListeActivites()
{
    TArrayOfActivite activites;
    if (!FConnexion)
        return activites;
    const qint32 nombre = FConnexion->NbListeActivites();
    for (qint32 i = 0; i < nombre; ++i) {
        TypeActivite enreg;
        // A null activity still takes its place as a blank entry, so entry i remains activity i.
        if (const std::unique_ptr<Activite> activite = FConnexion->RecupererActivite(i)) {
            enreg.Code = activite->Code();
            enreg.Libelle = activite->Libelle();
        }
        activites << enreg;
    }
    return activites;
}

// Parameters, versions, environments and bases.

QString TIConnexionBase::RecupererVersionProduit(int CodeProduit)
{
    const TCodeProduitOrsa code = ValiderCodeProduit(CodeProduit);
    // The empty text for a missing proxy differs from a bad product code, which has already raised
    // on the line above.
    return FConnexion ? FConnexion->getVersionProduit(code) : QString();
}

void TIConnexionBase::AjouterVersionProduit(int CodeProduit, const QString& Version)
{
    const TCodeProduitOrsa code = ValiderCodeProduit(CodeProduit);
    // Without a proxy the new version is dropped silently, as no result is returned.
    if (FConnexion)
        FConnexion->setVersionProduit(code, Version);
}

QString TIConnexionBase::RecupererParmetres(int CodeProduit, const QString& Entree)
{
    const TCodeProduitOrsa code = ValiderCodeProduit(CodeProduit);
    return FConnexion ? FConnexion->getValeurParametre(code, Entree) : QString();
}

void TIConnexionBase::ModifierParametres(int CodeProduit, const QString& Entree, const QString& Valeur)
{
    if (FConnexion)
        FConnexion->setParametre(CodeProduit, Entree, Valeur);
}

QString TIConnexionBase::RecupererParamMemo(const QString& SectionParam, const QString& CleParam)
{
    return FConnexion ? FConnexion->RecupererParamMemo(SectionParam, CleParam) : QString();
}

void TIConnexionBase::ModifierParamMemo(const QString& SectionParam, const QString& CleParam, const QString& MemoParam)
{
    if (FConnexion)
        FConnexion->setParamMemo(SectionParam, CleParam, MemoParam);
}

bool TIConnexionBase::MajNecessaire(const QString& NomBaseDeDonnees, const QString& FichierDescription)
{
    return FConnexion && FConnexion->isMajNecessaire(NomBaseDeDonnees, FichierDescription);
}

bool TIConnexionBase::MettreAJourBaseSQL(const QString& NomBaseDeDonnees, const QString& FichierDescription,
                                         const QString& FichierDumpSQL)
{
    // False can mean a missing proxy as well as a failed update.
    return FConnexion && FConnexion->majBDD(NomBaseDeDonnees, FichierDescription, FichierDumpSQL);
}

bool TIConnexionBase::CreerBaseDeDonneesSQL(const QString& NomBaseDeDonnees, const QString& FichierDescription,
                                            const QString& FichierDumpSQL)
{
    return FConnexion && FConnexion->creeBDD(NomBaseDeDonnees, FichierDescription, FichierDumpSQL);
}

TQELEnvironnement TIConnexionBase::LireEnvironnement(std::unique_ptr<QELEnvironnement> Environnement)
{
    TQELEnvironnement enreg;
    // Takes ownership of the proxy object and frees it on return; a null one gives a blank record.
    if (Environnement)
        ConvertirEnvironnementEnEnreg(*Environnement, enreg);
    return enreg;
}

TQELEnvironnement TIConnexionBase::RecupererEnvironnementParSociete(const QString& CodeSocieteOrsa)
{
    // The search by firm and the search by client file differ only in the component call; both end
    // in LireEnvironnement.
    return FConnexion ? LireEnvironnement(FConnexion->RecupererEnvironnementParSociete(CodeSocieteOrsa))
                      : TQELEnvironnement();
}

TQELEnvironnement TIConnexionBase::RecupererEnvironnementParDossier(const QString& CodeDossierProd)
{
    return FConnexion ? LireEnvironnement(FConnexion->RecupererEnvironnementParDossier(CodeDossierProd))
                      : TQELEnvironnement();
}

QString TIConnexionBase::RecupererURLTovela(const QString& Adrcode)
{
    // The first and last arguments are fixed here, so the caller chooses only the client file's
    // code.
    return FConnexion ? FConnexion->getUrlTovela(-1, Adrcode, true) : QString();
}
