/*
 * Holds a client file and its bank accounts as records that can be stored and passed around
 * without asking the component again for each text. ConvertirDossierEnTypeIDossier fills a
 * TypeIDossier from a Dossier proxy, and ConvertirBanquesEnTableau fills a list of TypeBanque from
 * the same kind of proxy. Most fields are plain values, but linked objects stay proxies behind
 * shared pointers, so copies of a record share them.
 */
#pragma once
// A client file and its banks as plain records, copied from the component's
// proxies. The proxies a record keeps (the firm, the related files, the
// current year) are its own: freeing the record, or LibererTypeIDossier,
// releases them. Dates stay texts in the component's own form.

#include "clientbridge/proxies/QELOrsaClientCOM.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Holds values only, so two copies are fully independent.
struct TypeBanque
{
    QString Libelle;
    QString Domiciliation;
    QString RIB;
    QString IBAN;
    QString BIC;
    QString Ville;
    // The flags and RelationId have initial values because bool and integer members would
    // otherwise start indeterminate, and the comparison below would read them.
    bool IsDefaut = false;
    bool IsBanqueClient = false;
    QString Adresse1;
    QString Adresse2;
    QString Adresse3;
    QString CodePostal;
    QString RelTypeLibelle;
    QString RelTypeCode;
    QString RUM;
    QString DDateRum;
    QString DDateFrst;
    QString Pays;
    qint64 RelationId = 0;

    // Compares every field, so a field added later takes part by itself. Two entries for the same
    // account differ as soon as one text, such as Libelle, differs.
    bool operator==(const TypeBanque&) const = default;
};
using TArrayOfQelTypeBanque = QList<TypeBanque>;

// Copying a record copies its pointers, not the objects behind them: a linked proxy is released
// when the last copy holding it goes, and a change made through one copy is seen through the
// others.
struct TypeIDossier
{
    QString Code;
    QString AdrId;
    QString CodePaie;
    QString CodeDareze;
    QStringList OptionTovela;
    bool Morale = false;
    QString CodeGesCom;
    // The leading :: is needed because the member has the same name as the class; it makes the
    // type lookup start in the global namespace, not in this struct.
    std::shared_ptr<::Societe> Societe;
    QString CodeTitre;
    QString LibTitre;
    QString Nom;
    QString Prenom;
    QString NomPhonique;
    QString CodeGenre;
    QString LibGenre;
    QString Adresse1;
    QString Adresse2;
    QString Adresse3;
    QString Ville;
    QString CodePostal;
    QString CodePays;
    QString CodeA2Pays;
    QString LibPays;
    QString CodeRegion;
    QString LibRegion;
    // A linked file is kept as a proxy, not as a nested record, and its own fields are read
    // through the pointer. The pointer starts null, so test it before use; the same holds for the
    // other linked files below.
    std::shared_ptr<Dossier> Prescripteur;
    QString Telephone1;
    QString Telephone2;
    QString Fax;
    QString Email;
    QString Web;
    QString Memo1;
    QString Memo2;
    QString Memo3;
    QString CodeActivite;
    QString LibActivite;
    QString CodeNAF;
    QString CodeJuridique;
    QString SIRET;
    QString NUMRC;
    QString NumeroTVA;
    QString NumeroCompte;
    QString CodeTarif;
    QString CodeTVAClient;
    // Zero is the starting value, so the field alone cannot tell "not filled yet" from a zero
    // given by the component.
    qint32 PeriodeReglement = 0;
    qint32 DelaiReglement = 0;
    bool ReglementFindemois = false;
    QString JourFindemois;
    qint32 NombreEcheanceReglement = 0;
    bool ReglementDecadaire = false;
    QString JourFacturationAuto;
    QString CodeReglement;
    // A list of values: changing a bank in one copy of the record leaves the other copies alone,
    // unlike a change made through a shared pointer.
    TArrayOfQelTypeBanque Banques;
    QString Collectif;
    // Comparing two date texts with < follows the characters, not the calendar: in a day-first
    // form, "05/01/2025" sorts before "31/12/2024".
    QString DateEntree;
    QString DateSortie;
    QString MotifSortie;
    QString CodeVentilation;
    QString CodeGroupe;
    // The fields ending in Fact are a second title, name, address and VAT number. The record does
    // not fall back from an empty one to its main counterpart; a reader that wants this must do
    // it.
    QString CodeTitreFact;
    QString NomFact;
    QString Adresse1Fact;
    QString Adresse2Fact;
    QString Adresse3Fact;
    QString VilleFact;
    QString CodePostalFact;
    QString CodePaysFact;
    QString CodeA2PaysFact;
    QString LibPaysFact;
    QString NumeroTVAFact;
    QString CollaborateurCreat;
    QString CollaborateurModif;
    QString DateCreat;
    QString DateModif;
    QString RegimeImposition;
    QString RegimeFiscal;
    QString TypeRegimeFiscal;
    QString FRP;
    QString CodeCDI;
    QString INSP;
    QString TypeIntegrationFiscale;
    std::shared_ptr<Dossier> SocieteMere;
    bool SSF = false;
    std::shared_ptr<Dossier> SIE;
    std::shared_ptr<Dossier> Conseil;
    std::shared_ptr<Dossier> OGA;
    QString NumeroAdherentOGA;
    QString AnneeOGA;
    QString DateOGA;
    QString NumeroAgrementOGA;
    QString RegimeTva;
    QString Qualite;
    QString DateHeureModif;
    QString Profession;
    // A double, so a fractional value such as 2.5 is kept.
    double NombrePart = 0;
    QString CodeINSEE;
    QString NomMarital;
    QString DepartementNaissance;
    QString CommuneNaissance;
    QString CodeINSEENaissance;
    QString DateNaissance;
    QString CodePaysNaissance;
    QString CodeA2PaysNaissance;
    QString LibPaysNaissance;
    qint32 ArretActivite = 0;
    // A proxy like the linked files, but of type Exercice; it too is null until filled.
    std::shared_ptr<Exercice> ExerciceCourant;
    QString Tenue;
    QString DepenseRecette;
    QString IntegrationFiscale;
    bool IsDravo = false;
    QString JurCodeInsee;
    QString Nif;
    QString AssujettiUnique;
    QString NumTvaIntraAssujettiUnique;
    QString RegimeTvaIntraAssujettiUnique;
    bool SortieAssujettiUnique = false;
    qint32 TypeAssujettiUnique = 0;
    std::shared_ptr<Dossier> DossierAssujettiUnique;
    QString formeJuridiqueAssujettiUnique;
};
using TArrayOfIDossier = QList<TypeIDossier>;

// The file's properties in record order, each read once; the proxies it
// answers become the record's. OptionTovela, IsDravo, Nif, AssujettiUnique
// and formeJuridiqueAssujettiUnique are left as they are.
void ConvertirDossierEnTypeIDossier(Dossier& ProxyDossier, TypeIDossier& Enreg);
// Positions 0 to nbBanques - 1; no bank, no call of banque.
void ConvertirBanquesEnTableau(Dossier& ProxyDossier, TArrayOfQelTypeBanque& Banques);
