/*
 * Declares the C++ side of the connection service and of the entities reached through it. A caller
 * starts from QELConnexion, asks it for a client file, a firm or a collaborator, and reads further
 * objects from that answer, such as the banks or years of a Dossier. Lists are mostly read as a
 * count followed by one call per position, a few as a whole StringArray. Text, numbers and objects
 * keep the type given in each declaration, and that type belongs to the contract with the
 * component.
 */
#pragma once
// Proxies of the namespace QELOrsaClientCOM.Connexion: the connection
// service and the directory's entities. Every entity property is read-only.

#include "clientbridge/proxies/ProxyService.h"

// Declared ahead because the signatures below name these types by pointer before their definition.
// QELEnvironnement and QELFiltreDossier get no definition in this header, so code that uses their
// members needs it from elsewhere.
class Activite;
class Collaborateur;
class ConnexionSysteme;
class Dossier;
class QELEnvironnement;
class QELFiltreDossier;
class QELRelationCorrespondant;
class QELRelationDossier;
class Securite;
class Societe;

// The component's product code: an enumeration without type information,
// carried as an Integer holding the code.
enum class TCodeProduitOrsa : quint8
{ };

// The entry point to the other proxies. Many of its methods differ only in name while sharing a
// parameter list, so the compiler does not notice when one is called for another.
class QELConnexion : public TProxyService
{
    CT_PROXY(QELConnexion, TProxyService, "QELOrsaClientCOM.Connexion.QELConnexion")
    CT_CREATION(QELConnexion)

    CT_LECTURE(isConnexionNomade, bool);
    // An Integer property, read without arguments; the activities themselves come one at a time
    // from RecupererActivite.
    CT_LECTURE(NbListeActivites, qint32);

    // Connection and login.
    CT_METHODE(ConnectavecIHM, bool(QString, QString, QString, QString));
    // Three texts here and two in the next method, against four in ConnectavecIHM. As they share
    // one type, swapped arguments still compile and give the same signature identifier.
    CT_METHODE(ConnectMaintenance, bool(QString, QString, QString));
    CT_METHODE(ConnectMaintenanceavecIHM, bool(QString, QString));
    CT_METHODE(creerUtilisateur, bool(QString, QString));
    CT_METHODE(getServer, QString());
    CT_METHODE(getDatabase, QString());
    CT_METHODE(isMariaDb, bool());
    // Answers an object holding a login and a password, not a Boolean as the connection methods
    // do.
    CT_METHODE(getCompteQELSys, ConnexionSysteme*(QString));

    // Collaborator.
    CT_METHODE(getCollab, Collaborateur*());
    CT_METHODE(RecupererPhotoCollaborateur, QString());
    CT_METHODE(RecupererTerminologie, QString(QString, bool));
    // Answers an Integer and takes the criteria; the method after it takes a single Integer and
    // answers one collaborator.
    CT_METHODE(RecupererListeCollabAvecNiveauCodeProdGI, qint32(qint32, QString));
    CT_METHODE(RecupererCollabAvecNiveauCodeProdGI, Collaborateur*(qint32));

    // Client files.
    CT_METHODE(CodesDossiersAutorises, StringArray*());
    // The count and the access by position are two calls, whereas CodesDossiersAutorises answers
    // the codes in one object, without a proxy for each file.
    CT_METHODE(getNbDossiersAutorises, qint32());
    CT_METHODE(getDossierAutorise, Dossier*(qint32));
    CT_METHODE(isDossierAutorise, bool(QString));
    // A separate question from isDossierAutorise: one asks whether the file exists, the other
    // whether it is authorised.
    CT_METHODE(isDossierExiste, bool(QString));
    CT_METHODE(getDossier, Dossier*(QString));
    // Wants a 64-bit integer, while Dossier::adrid and QELRelationDossier::AdrId are text, so a
    // caller holding one of those must convert it first.
    CT_METHODE(getDossierParAdrId, Dossier*(qint64));
    // Text and not a number: a SIRET has 14 digits and may begin with 0, which an integer would
    // lose.
    CT_METHODE(getDossierParSIRET, Dossier*(QString));
    CT_METHODE(RecupererDossierCabinet, Dossier*(QString));
    // The filter is given here alone. GetDossierFiltre takes no filter, only an Integer.
    CT_METHODE(GetNbDossierFiltre, qint32(QELFiltreDossier*));
    CT_METHODE(GetDossierFiltre, Dossier*(qint32));
    // Takes an Integer, unlike the other counts without a product code, which take nothing, a text
    // or a filter object.
    CT_METHODE(GetNbDossierListeOrsa, qint32(qint32));
    CT_METHODE(GetDossierListeOrsa, Dossier*(qint32));
    CT_METHODE(getNbDossierQVZ, qint32());
    CT_METHODE(getDossierQVZ, Dossier*(qint32));
    CT_METHODE(isDossierQVZ, bool(QString));
    CT_METHODE(isDossierNetEntreprise, bool(QString));
    CT_METHODE(IsDravo, bool(QString));
    CT_METHODE(getNbDossiersDRAVO, qint32());
    CT_METHODE(RecupererCodesDossiersDRAVO, StringArray*());
    // Answers nothing, so there is no result to test after the call.
    CT_METHODE(SupprimerAncienParamQELDRAVO, void());

    // Firms.
    CT_METHODE(getNbCabinetsAutorises, qint32());
    CT_METHODE(getCabinetAutorises, Societe*(qint32));
    CT_METHODE(getCabinetParCodeDossier, Societe*(QString));
    // The text criterion goes to this method, and RecupererCabinietAurorise then takes only an
    // Integer.
    CT_METHODE(RecupererListeSocieteAutorisesCollab, qint32(QString));
    CT_METHODE(RecupererCabinietAurorise, Societe*(qint32));
    CT_METHODE(VerifierPresenceCabinet, bool(QString));

    // Production, by product code.
    CT_METHODE(CodesDossierAutorisesProduction, StringArray*(TCodeProduitOrsa, QString));
    // Product code and text are given to the count; DossierAutoriseProduction takes neither.
    CT_METHODE(getNbDossierAutorisesProduction, qint32(TCodeProduitOrsa, QString));
    CT_METHODE(DossierAutoriseProduction, Dossier*(qint32));
    CT_METHODE(getNbDossiersPortefeuilleProduction, qint32(TCodeProduitOrsa, QString));
    // Takes the product neither first nor as TCodeProduitOrsa: its list is two texts and an
    // Integer, unlike the method above.
    CT_METHODE(getNbDossiersPortefeuilleProductionCollaborateur, qint32(QString, QString, qint32));
    CT_METHODE(getPortefeuilleProductionAvecParcours, Dossier*(qint32));
    // The text comes first and the product code second, the reverse of the other methods that take
    // both.
    CT_METHODE(getDossierProduction, Dossier*(QString, TCodeProduitOrsa));
    CT_METHODE(RecupererListeSocietesProduction, qint32(TCodeProduitOrsa));
    CT_METHODE(RecupererSocieteProduction, Societe*(qint32));
    CT_METHODE(getVersionProduit, QString(TCodeProduitOrsa));
    CT_METHODE(setVersionProduit, void(TCodeProduitOrsa, QString));
    CT_METHODE(getValeurParametre, QString(TCodeProduitOrsa, QString));
    // Takes a plain Integer where getValeurParametre takes TCodeProduitOrsa. Both give the same
    // signature identifier, but a scoped enumeration does not convert by itself, so a C++ caller
    // must cast.
    CT_METHODE(setParametre, void(qint32, QString, QString));

    // Environments, parameters and databases.
    CT_METHODE(RecupererEnvironnementParSociete, QELEnvironnement*(QString));
    CT_METHODE(RecupererEnvironnementParDossier, QELEnvironnement*(QString));
    CT_METHODE(RecupererActivite, Activite*(qint32));
    // Takes one text more than RecupererParamMemo and answers nothing.
    CT_METHODE(setParamMemo, void(QString, QString, QString));
    CT_METHODE(RecupererParamMemo, QString(QString, QString));
    CT_METHODE(isMajNecessaire, bool(QString, QString));
    // Three texts, against two for isMajNecessaire, and the same list as creeBDD: a mistaken name
    // would still compile.
    CT_METHODE(majBDD, bool(QString, QString, QString));
    CT_METHODE(creeBDD, bool(QString, QString, QString));
    CT_METHODE(getUrlTovela, QString(qint32, QString, bool));

    // Not called by the program.
    CT_METHODE(RecupererDateHeureServeur, QString());
    CT_METHODE(CreerUrlConnexionCrypteeParAdrCode, QString(QString));
    CT_METHODE(CreerUrlConnexionCryptee, QString());
    CT_METHODE(CreerChaineConnexionCrypteeParAdrCode, QString(QString));
    CT_METHODE(CreerChaineConnexionCryptee, QString());
};

// Reached through Dossier::banque, with nbBanques for the count. It declares no constructor for
// creating one on the .NET side.
class Banque : public TProxyNet
{
    CT_PROXY(Banque, TProxyNet, "QELOrsaClientCOM.Connexion.Banque")
    CT_LECTURE(adresse1, QString);
    CT_LECTURE(adresse2, QString);
    CT_LECTURE(adresse3, QString);
    CT_LECTURE(BIC, QString);
    // Text keeps a leading zero: "01000" as a number would become 1000.
    CT_LECTURE(codePostal, QString);
    CT_LECTURE(dDateFrst, QString);
    CT_LECTURE(dDateRum, QString);
    CT_LECTURE(domiciliation, QString);
    CT_LECTURE(IBAN, QString);
    CT_LECTURE(isBanqueClient, bool);
    CT_LECTURE(isDefaut, bool);
    CT_LECTURE(libelle, QString);
    CT_LECTURE(pays, QString);
    // The only number in this class, and 64 bits wide; storing it in an int could cut it.
    CT_LECTURE(relationId, qint64);
    CT_LECTURE(RelTypeCode, QString);
    CT_LECTURE(RelTypeLibelle, QString);
    CT_LECTURE(RIB, QString);
    CT_LECTURE(RUM, QString);
    CT_LECTURE(ville, QString);
};

// Answered by QELConnexion::getCollab among others, and by Dossier::getcollaborateur. Its titles,
// functions, services and firm come as pairs of code and label.
class Collaborateur : public TProxyNet
{
    CT_PROXY(Collaborateur, TProxyNet, "QELOrsaClientCOM.Connexion.Collaborateur")
    CT_LECTURE(Code, QString);
    CT_LECTURE(CodeSecuDareze, QString);
    CT_LECTURE(CodeSecuGesCom, QString);
    CT_LECTURE(CodeSecuPaie, QString);
    CT_LECTURE(Email, QString);
    CT_LECTURE(Fax, QString);
    CT_LECTURE(FonctionCode, QString);
    CT_LECTURE(FonctionLibelle, QString);
    // A property in spite of its name, so it is read as one and not called as a method.
    CT_LECTURE(getNbsecuriteOrsa, qint32);
    CT_LECTURE(MotpasseCrypte, QString);
    CT_LECTURE(Nom, QString);
    CT_LECTURE(Poste, QString);
    CT_LECTURE(Prenom, QString);
    CT_LECTURE(ServiceCode, QString);
    CT_LECTURE(ServiceLibelle, QString);
    CT_LECTURE(SocieteCode, QString);
    CT_LECTURE(SocieteLibelle, QString);
    CT_LECTURE(Telephone, QString);
    CT_LECTURE(TitreCode, QString);
    CT_LECTURE(TitreLibelle, QString);
    // Takes an Integer and answers an object, so each entry costs one call and one proxy.
    CT_METHODE(getSecurite, Securite*(qint32));
};

// The class name and the .NET type name share this spelling and must go on matching the component.
class Correpondant : public TProxyNet
{
    CT_PROXY(Correpondant, TProxyNet, "QELOrsaClientCOM.Connexion.Correpondant")
    CT_LECTURE(adresse1, QString);
    CT_LECTURE(adresse2, QString);
    CT_LECTURE(adresse3, QString);
    // Declared long double, the type the signature tests list as Decimal, and not double as
    // Dossier::nombrePart is.
    CT_LECTURE(chiffre1, long double);
    CT_LECTURE(chiffre2, long double);
    CT_LECTURE(code, QString);
    CT_LECTURE(codeInseeNaissance, QString);
    CT_LECTURE(codePays, QString);
    CT_LECTURE(codePaysNaissance, QString);
    CT_LECTURE(codePostal, QString);
    CT_LECTURE(codeTitre, QString);
    CT_LECTURE(date1, QString);
    CT_LECTURE(date2, QString);
    CT_LECTURE(dateNaissance, QString);
    CT_LECTURE(departementNaissance, QString);
    CT_LECTURE(email, QString);
    CT_LECTURE(fax, QString);
    CT_LECTURE(gsm, QString);
    CT_LECTURE(id, QString);
    CT_LECTURE(liste1, QString);
    CT_LECTURE(liste2, QString);
    CT_LECTURE(liste3, QString);
    CT_LECTURE(liste4, QString);
    CT_LECTURE(memo, QString);
    CT_LECTURE(nif, QString);
    CT_LECTURE(nom, QString);
    CT_LECTURE(nomMarital, QString);
    CT_LECTURE(prenom, QString);
    CT_LECTURE(tel1, QString);
    CT_LECTURE(tel2, QString);
    CT_LECTURE(texte1, QString);
    CT_LECTURE(texte2, QString);
    CT_LECTURE(texte3, QString);
    CT_LECTURE(texte4, QString);
    CT_LECTURE(urlWeb, QString);
    CT_LECTURE(ville, QString);
    CT_LECTURE(villeNaissance, QString);
};

// Obtained from Dossier::exerciceCourant or, by its code, from Dossier::RecupererExerciceParCode.
class Exercice : public TProxyNet
{
    CT_PROXY(Exercice, TProxyNet, "QELOrsaClientCOM.Connexion.Exercice")
    CT_LECTURE(cloture, bool);
    CT_LECTURE(code, QString);
    // The preceding year is given as a code, not as an object, so stepping back takes another call
    // to RecupererExerciceParCode.
    CT_LECTURE(codePrecedent, QString);
    CT_LECTURE(courant, bool);
    // Like the two dates below, it is text: comparing years by date depends on the format the
    // component writes.
    CT_LECTURE(dateCloture, QString);
    CT_LECTURE(dateDebut, QString);
    CT_LECTURE(dateFin, QString);
};

// Answered by the firm methods of QELConnexion and by Dossier::societe. Member names here begin in
// lower case where Collaborateur has capitals, so code, not Code.
class Societe : public TProxyNet
{
    CT_PROXY(Societe, TProxyNet, "QELOrsaClientCOM.Connexion.Societe")
    CT_LECTURE(adresse1, QString);
    CT_LECTURE(adresse2, QString);
    CT_LECTURE(adresse3, QString);
    CT_LECTURE(code, QString);
    CT_LECTURE(codeJuridique, QString);
    CT_LECTURE(codeNAF, QString);
    CT_LECTURE(codePostal, QString);
    CT_LECTURE(codeProductionDareze, QString);
    CT_LECTURE(codeProductionGi, QString);
    CT_LECTURE(codeProductionPaie, QString);
    CT_LECTURE(codeTitre, QString);
    CT_LECTURE(email, QString);
    CT_LECTURE(EnvProdCpta, QString);
    CT_LECTURE(EnvProdPaie, QString);
    CT_LECTURE(fax, QString);
    CT_LECTURE(memo, QString);
    CT_LECTURE(nom, QString);
    CT_LECTURE(NumeroTVA, QString);
    CT_LECTURE(NUMRC, QString);
    CT_LECTURE(responsable, QString);
    CT_LECTURE(SIRET, QString);
    CT_LECTURE(telephone1, QString);
    CT_LECTURE(telephone2, QString);
    CT_LECTURE(ville, QString);
    CT_LECTURE(web, QString);
};

// One of the few entities here that the program can build itself, from a login and a password.
class ConnexionSysteme : public TProxyNet
{
    CT_PROXY(ConnexionSysteme, TProxyNet, "QELOrsaClientCOM.Connexion.ConnexionSysteme")
    ConnexionSysteme(const QString& Login, const QString& Password)
    {
        // The list of types is written out rather than deduced, so it names a constructor of two
        // strings whatever the qualifiers of the arguments.
        CreerAvec<QString, QString>(NomTypeNet(), Login, Password);
    }
    CT_LECTURE(login, QString);
    CT_LECTURE(password, QString);
};

// A client file. The program never creates one; every related object it
// answers (firm, banks, years, correspondents, related files) is a new proxy.
class Dossier : public TProxyNet
{
    CT_PROXY(Dossier, TProxyNet, "QELOrsaClientCOM.Connexion.Dossier")
    // From the component's two objects of a client file.
    Dossier(const TCTBaseObject* Objet1, const TCTBaseObject* Objet2)
    {
        // The arguments are pointers to const, but the list names the plain pointer type, which
        // stands for an object parameter.
        CreerAvec<TCTBaseObject*, TCTBaseObject*>(NomTypeNet(), Objet1, Objet2);
    }

    // Text.
    CT_LECTURE(adresse1, QString);
    // The names ending in Fact form a second address beside the main one; a change that reads one
    // set must not mix in fields of the other.
    CT_LECTURE(adresse1Fact, QString);
    CT_LECTURE(adresse2, QString);
    CT_LECTURE(adresse2Fact, QString);
    CT_LECTURE(adresse3, QString);
    CT_LECTURE(adresse3Fact, QString);
    CT_LECTURE(adrid, QString);
    CT_LECTURE(anneeOGA, QString);
    CT_LECTURE(code, QString);
    CT_LECTURE(codeA2Pays, QString);
    CT_LECTURE(codeA2PaysFact, QString);
    CT_LECTURE(codeA2PaysNaissance, QString);
    CT_LECTURE(codeActivite, QString);
    CT_LECTURE(codeCDI, QString);
    CT_LECTURE(codeDareze, QString);
    CT_LECTURE(codeGenre, QString);
    CT_LECTURE(codeGesCom, QString);
    CT_LECTURE(codeGroupe, QString);
    CT_LECTURE(codeINSEE, QString);
    CT_LECTURE(codeINSEENaissance, QString);
    CT_LECTURE(codeJuridique, QString);
    CT_LECTURE(codeNAF, QString);
    CT_LECTURE(codePaie, QString);
    CT_LECTURE(codePays, QString);
    CT_LECTURE(codePaysFact, QString);
    CT_LECTURE(codePaysNaissance, QString);
    CT_LECTURE(codePostal, QString);
    CT_LECTURE(codePostalFact, QString);
    CT_LECTURE(codeRegion, QString);
    CT_LECTURE(codeReglement, QString);
    CT_LECTURE(codeTarif, QString);
    CT_LECTURE(codeTitre, QString);
    CT_LECTURE(codeTitreFact, QString);
    CT_LECTURE(codeTVAClient, QString);
    CT_LECTURE(codeVentilation, QString);
    CT_LECTURE(collaborateurCreat, QString);
    CT_LECTURE(collaborateurModif, QString);
    CT_LECTURE(collectif, QString);
    CT_LECTURE(communeNaissance, QString);
    CT_LECTURE(dateCreat, QString);
    CT_LECTURE(dateEntree, QString);
    CT_LECTURE(dateHeureModif, QString);
    CT_LECTURE(dateModif, QString);
    CT_LECTURE(dateNaissance, QString);
    CT_LECTURE(dateOGA, QString);
    CT_LECTURE(dateSortie, QString);
    CT_LECTURE(departementNaissance, QString);
    // One of eight text properties of this class that can also be written: this one,
    // integrationFiscale, jurCodeInsee, regimeFiscal, regimeImposition, regimeTva, tenue and
    // typeRegimeFiscal. The others are read-only.
    CT_PROPRIETE(depenseRecette, QString, TAccesCT::LectureEcriture);
    CT_LECTURE(email, QString);
    CT_LECTURE(fax, QString);
    CT_LECTURE(formeJuridiqueAssujettiUnique, QString);
    CT_LECTURE(FRP, QString);
    CT_LECTURE(INSP, QString);
    CT_PROPRIETE(integrationFiscale, QString, TAccesCT::LectureEcriture);
    CT_LECTURE(jourFacturationAuto, QString);
    CT_LECTURE(jourFindemois, QString);
    CT_PROPRIETE(jurCodeInsee, QString, TAccesCT::LectureEcriture);
    CT_LECTURE(libActivite, QString);
    CT_LECTURE(libGenre, QString);
    CT_LECTURE(libPays, QString);
    CT_LECTURE(libPaysFact, QString);
    CT_LECTURE(libPaysNaissance, QString);
    CT_LECTURE(libRegion, QString);
    CT_LECTURE(libTitre, QString);
    CT_LECTURE(libTitreLong, QString);
    CT_LECTURE(memo1, QString);
    CT_LECTURE(memo2, QString);
    CT_LECTURE(memo3, QString);
    CT_LECTURE(motifSortie, QString);
    CT_LECTURE(nif, QString);
    CT_LECTURE(nom, QString);
    CT_LECTURE(nomFact, QString);
    CT_LECTURE(nomMarital, QString);
    CT_LECTURE(nomPhonique, QString);
    CT_LECTURE(numeroAdherentOGA, QString);
    CT_LECTURE(numeroAgrementOGA, QString);
    CT_LECTURE(numeroCompte, QString);
    CT_LECTURE(numeroTVA, QString);
    CT_LECTURE(numeroTVAFact, QString);
    CT_LECTURE(NUMRC, QString);
    CT_LECTURE(numTvaIntraAssujettiUnique, QString);
    CT_LECTURE(prenom, QString);
    CT_LECTURE(profession, QString);
    CT_LECTURE(qualite, QString);
    CT_PROPRIETE(regimeFiscal, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(regimeImposition, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(regimeTva, QString, TAccesCT::LectureEcriture);
    CT_LECTURE(regimeTvaAssujettiUnique, QString);
    CT_LECTURE(SIRET, QString);
    CT_LECTURE(telephone1, QString);
    CT_LECTURE(telephone2, QString);
    CT_PROPRIETE(tenue, QString, TAccesCT::LectureEcriture);
    CT_LECTURE(typeIntegrationFiscale, QString);
    CT_PROPRIETE(typeRegimeFiscal, QString, TAccesCT::LectureEcriture);
    CT_LECTURE(ville, QString);
    CT_LECTURE(villeFact, QString);
    CT_LECTURE(web, QString);
    // 32-bit integers.
    CT_LECTURE(arretActivite, qint32);
    CT_LECTURE(delaiReglement, qint32);
    // This count and the next are properties without arguments, while getNbCorrespondant below is
    // a method that takes an Integer.
    CT_LECTURE(getNbRelCorrespondant, qint32);
    CT_LECTURE(getNbRelDossier, qint32);
    CT_LECTURE(nombreEcheanceReglement, qint32);
    CT_LECTURE(periodeReglement, qint32);
    CT_LECTURE(typeAssujettiUnique, qint32);
    // Booleans.
    CT_LECTURE(isDravo, bool);
    CT_LECTURE(morale, bool);
    CT_LECTURE(reglementDecadaire, bool);
    CT_LECTURE(reglementFindemois, bool);
    CT_LECTURE(sortieAssujettiUnique, bool);
    CT_LECTURE(SSF, bool);
    CT_LECTURE(nombrePart, double);
    // Objects: new proxies owned by the reader, or none.
    CT_LECTURE(societe, Societe*);
    CT_LECTURE(exerciceCourant, Exercice*);
    // This property and the five below that answer a Dossier lead from file to file, so a loop
    // that follows them must stop at none and free each proxy on the way.
    CT_LECTURE(Conseil, Dossier*);
    CT_LECTURE(dossierAssujettiUnique, Dossier*);
    CT_LECTURE(OGA, Dossier*);
    CT_LECTURE(prescripteur, Dossier*);
    CT_LECTURE(SIE, Dossier*);
    CT_LECTURE(societeMere, Dossier*);
    // Answers an object holding several texts, so it needs the same test for none and the same
    // release as a Dossier.
    CT_LECTURE(optionTovela, StringArray*);

    // A method, unlike the relation counts above, so it is called with parentheses.
    CT_METHODE(nbBanques, qint32());
    CT_METHODE(banque, Banque*(qint32));
    // Answers the link, with its CorId and NbParts, and not the correspondent, which comes from
    // the getcorrespondant methods.
    CT_METHODE(getRelCorrespondant, QELRelationCorrespondant*(qint32));
    CT_METHODE(getRelDossier, QELRelationDossier*(qint32));
    CT_METHODE(getNbCorrespondant, qint32(qint32));
    // Takes one Integer, the same list as getNbCorrespondant, but answers an object and not a
    // count.
    CT_METHODE(getCorrespondantPosition, Correpondant*(qint32));
    CT_METHODE(getcorrespondant, Correpondant*(QString));
    CT_METHODE(getcorrespondantRelation, Correpondant*(QString));
    // Four texts in a row: their order is not checked by the compiler.
    CT_METHODE(getcorrespondantCivilite, Correpondant*(QString, QString, QString, QString));
    CT_METHODE(getdossierRelation, Dossier*(QString));
    CT_METHODE(getcollaborateur, Collaborateur*(qint32));
    CT_METHODE(RecupererExerciceParCode, Exercice*(QString));
    // Answers texts in one object, where RecupererExerciceParCode answers a single year as a
    // proxy.
    CT_METHODE(RecupererExoCodeDossier, StringArray*(QString));
    CT_METHODE(GetLibPays, QString(QString));
    CT_METHODE(GetCodePays2, QString(QString));
    CT_METHODE(GetLibPays2, QString(QString));
    // Takes an Integer as MajSynchro does, but answers a Boolean, while MajSynchro answers
    // nothing.
    CT_METHODE(isSynchroNecessaire, bool(qint32));
    CT_METHODE(MajSynchro, void(qint32));
};

// A pair of code and label, reached through Collaborateur::getSecurite. The constructor is
// explicit so that a pointer to a component object does not turn into a Securite by itself.
class Securite : public TProxyNet
{
    CT_PROXY(Securite, TProxyNet, "QELOrsaClientCOM.Connexion.Securite")
    explicit Securite(const TCTBaseObject* Objet) { CreerAvec<TCTBaseObject*>(NomTypeNet(), Objet); }
    CT_LECTURE(Code, QString);
    CT_LECTURE(Libelle, QString);
};

// Describes the link between a client file and a correspondent, not the correspondent's own data.
class QELRelationCorrespondant : public TProxyNet
{
    CT_PROXY(QELRelationCorrespondant, TProxyNet, "QELOrsaClientCOM.Connexion.QELRelationCorrespondant")
    CT_LECTURE(CorId, QString);
    // Text here, while Dossier::nombrePart is a double; a caller that adds up shares must convert.
    CT_LECTURE(NbParts, QString);
};

// The counterpart of QELRelationCorrespondant for a link to another client file, with AdrId in
// place of CorId.
class QELRelationDossier : public TProxyNet
{
    CT_PROXY(QELRelationDossier, TProxyNet, "QELOrsaClientCOM.Connexion.QELRelationDossier")
    CT_LECTURE(AdrId, QString);
    CT_LECTURE(NbParts, QString);
};

// Answered by QELConnexion::RecupererActivite. It has the members of Securite but is a separate
// type, so one cannot be passed for the other.
class Activite : public TProxyNet
{
    CT_PROXY(Activite, TProxyNet, "QELOrsaClientCOM.Connexion.Activite")
    explicit Activite(const TCTBaseObject* Objet) { CreerAvec<TCTBaseObject*>(NomTypeNet(), Objet); }
    CT_LECTURE(Code, QString);
    CT_LECTURE(Libelle, QString);
};
