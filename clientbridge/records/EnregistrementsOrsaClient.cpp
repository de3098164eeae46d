/*
 * Copies what the component's proxies answer into plain records that no longer depend on them.
 * Each function reads the properties one by one and assigns them to the matching field, whose name
 * sometimes differs. The two Convertir functions fill a record the caller supplies, while
 * TQELDocument::Create builds and returns a new one.
 */
#include "clientbridge/records/EnregistrementsOrsaClient.h"

// Assigns without clearing the record first. If one record is reused for companies A and then B,
// it holds B's twenty texts but still the CodeProductionDareze it had for A.
void ConvertirSocieteEnEnreg(Societe& ProxySociete, TQELSociete& Enreg)
{
    Enreg.Code = ProxySociete.code();
    Enreg.CodeTitre = ProxySociete.codeTitre();
    Enreg.Nom = ProxySociete.nom();
    Enreg.Adresse1 = ProxySociete.adresse1();
    Enreg.Adresse2 = ProxySociete.adresse2();
    Enreg.Adresse3 = ProxySociete.adresse3();
    Enreg.CodePostal = ProxySociete.codePostal();
    Enreg.Ville = ProxySociete.ville();
    Enreg.Responsable = ProxySociete.responsable();
    Enreg.Telephone1 = ProxySociete.telephone1();
    Enreg.Telephone2 = ProxySociete.telephone2();
    Enreg.Fax = ProxySociete.fax();
    Enreg.Email = ProxySociete.email();
    Enreg.Web = ProxySociete.web();
    Enreg.Memo = ProxySociete.memo();
    Enreg.CodeNAF = ProxySociete.codeNAF();
    Enreg.CodeJuridique = ProxySociete.codeJuridique();
    Enreg.Siret = ProxySociete.SIRET();
    Enreg.NUMRC = ProxySociete.NUMRC();
    Enreg.NumeroTVA = ProxySociete.NumeroTVA();
}

void ConvertirEnvironnementEnEnreg(QELEnvironnement& ProxyEnvironnement, TQELEnvironnement& Enreg)
{
    // The environment's code becomes Numero and stays a text, so no conversion can fail here.
    Enreg.Numero = ProxyEnvironnement.code();
    Enreg.Libelle = ProxyEnvironnement.libelle();
    Enreg.SrvSQLCommuns = ProxyEnvironnement.srvCommun();
    Enreg.SrvSQLDossiers = ProxyEnvironnement.srvData();
    Enreg.CodeCabDareze = ProxyEnvironnement.codeCabinetDareze();
    Enreg.CodeCabPaie = ProxyEnvironnement.codeCabinetPaie();
    Enreg.OrsaPaieCheminEnv = ProxyEnvironnement.cheminEnvOrsaPaie();
}

TQELDocument TQELDocument::Create(QELDocument* Proxy)
{
    TQELDocument document;
    // A null proxy gives the default record: empty texts, Diffusable false and ITypeSignature 0.
    // It compares equal to Create() without arguments.
    if (!Proxy)
        return document;
    document.KemogedId = Proxy->KemogedId();
    document.Chiffre = Proxy->Chiffre();
    // CodeCollab is stored as ColCode. The criteria of the document are not copied; they stay
    // reachable only through the proxy.
    document.ColCode = Proxy->CodeCollab();
    document.Commentaire = Proxy->Commentaire();
    document.DaaId = Proxy->DaaId();
    document.DateCreation = Proxy->DateCreation();
    document.Diffusable = Proxy->Diffusable();
    document.DocNom = Proxy->DocNom();
    document.ExoCode = Proxy->ExoCode();
    document.ITypeSignature = Proxy->iTypeSignature();
    document.MotsClefs = Proxy->MotsClefs();
    document.NiveauArchive = Proxy->NiveauArchive();
    document.Origine = Proxy->Origine();
    document.Sujet = Proxy->Sujet();
    return document;
}
