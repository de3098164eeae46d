/*
 * Builds the component through which the program reads the directory: .NET types are registered
 * with lambdas that answer their members from the base's rows. A service object holds a session;
 * the connection service limits its client-file lists to the firms that session sees and wraps
 * rows in TLigneNet or TDossierNet. Lists take two calls: one fills a cursor of the session and
 * gives its length, the next reads it by position. Services for connection strings, support
 * addresses and web sessions follow the same layout. Creer declares everything into one component,
 * which Enregistrer hands to TMiddle.
 */
#include "clientbridge/standin/composant/ComposantAnnuaire.h"

#include "bridge/runtime/DeclarationTypeNet.h"
#include "bridge/runtime/Middle.h"
#include "bridge/runtime/TypesSysteme.h"
#include "clientbridge/standin/composant/LienPaieAnnuaire.h"
#include "clientbridge/standin/composant/ServiceNet.h"
#include "clientbridge/standin/composant/ServicesNet.h"
#include "clientbridge/standin/composant/ValeursNet.h"
#include "clientbridge/standin/composant/SessionAnnuaire.h"
#include "clientbridge/standin/securite/ChaineConnexionAES.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "data/bdd/CryptageMotDePasse.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "data/engines/web/CryptageAES.h"

#include <QDate>
#include <QUrl>
#include <QUuid>

#include <openssl/crypto.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// These names serve twice: the types are registered under them, and CopieLigne compares them to
// tell one kind of row object from another.
const QString TypeConnexion = u"QELOrsaClientCOM.Connexion.QELConnexion"_s;
const QString TypeDossier = u"QELOrsaClientCOM.Connexion.Dossier"_s;
const QString TypeSociete = u"QELOrsaClientCOM.Connexion.Societe"_s;
const QString TypeBanque = u"QELOrsaClientCOM.Connexion.Banque"_s;
const QString TypeCollaborateur = u"QELOrsaClientCOM.Connexion.Collaborateur"_s;
const QString TypeExercice = u"QELOrsaClientCOM.Connexion.Exercice"_s;
const QString TypeSysteme = u"QELOrsaClientCOM.Connexion.ConnexionSysteme"_s;
const QString TypeERP = u"QELOrsaClientCOM.ERP.QELERP"_s;
const QString TypeChaine = u"QELOrsaClientCOM.ERP.QELChaineCnxAES128"_s;
const QString TypeZendesk = u"QELOrsaClientCOM.Zendesk.QELZendesk"_s;
const QString TypeTovela = u"QELOrsaClientCOM.Tovela.QELTovela"_s;
// "Correpondant" is the registered spelling; writing it otherwise here would register the type
// under another name.
const QString TypeCorrespondant = u"QELOrsaClientCOM.Connexion.Correpondant"_s;
const QString TypeRelationCorrespondant = u"QELOrsaClientCOM.Connexion.QELRelationCorrespondant"_s;
const QString TypeRelationDossier = u"QELOrsaClientCOM.Connexion.QELRelationDossier"_s;
const QString TypeSecurite = u"QELOrsaClientCOM.Connexion.Securite"_s;
const QString TypeActivite = u"QELOrsaClientCOM.Connexion.Activite"_s;
const QString TypeEnvironnement = u"QELOrsaClientCOM.Production.QELEnvironnement"_s;
const QString TypeFiltreDossier = u"QELOrsaClientCOM.Dossier.QELFiltreDossier"_s;

// The product code: an enumeration without type information.
enum class TProduit : quint8
{ };

// Each entry is both a property of the client file and the column it reads. The letter case need
// not match the base's: a name not found as given is searched again in lower case.
const QStringList TextesDossier = {u"adresse1"_s,
                                   u"adresse1Fact"_s,
                                   u"adresse2"_s,
                                   u"adresse2Fact"_s,
                                   u"adresse3"_s,
                                   u"adresse3Fact"_s,
                                   u"adrid"_s,
                                   u"anneeOGA"_s,
                                   u"code"_s,
                                   u"codeA2Pays"_s,
                                   u"codeA2PaysFact"_s,
                                   u"codeA2PaysNaissance"_s,
                                   u"codeActivite"_s,
                                   u"codeCDI"_s,
                                   u"codeDareze"_s,
                                   u"codeGenre"_s,
                                   u"codeGesCom"_s,
                                   u"codeGroupe"_s,
                                   u"codeINSEE"_s,
                                   u"codeINSEENaissance"_s,
                                   u"codeJuridique"_s,
                                   u"codeNAF"_s,
                                   u"codePaie"_s,
                                   u"codePays"_s,
                                   u"codePaysFact"_s,
                                   u"codePaysNaissance"_s,
                                   u"codePostal"_s,
                                   u"codePostalFact"_s,
                                   u"codeRegion"_s,
                                   u"codeReglement"_s,
                                   u"codeTarif"_s,
                                   u"codeTitre"_s,
                                   u"codeTitreFact"_s,
                                   u"codeTVAClient"_s,
                                   u"codeVentilation"_s,
                                   u"collaborateurCreat"_s,
                                   u"collaborateurModif"_s,
                                   u"collectif"_s,
                                   u"communeNaissance"_s,
                                   u"dateCreat"_s,
                                   u"dateEntree"_s,
                                   u"dateHeureModif"_s,
                                   u"dateModif"_s,
                                   u"dateNaissance"_s,
                                   u"dateOGA"_s,
                                   u"dateSortie"_s,
                                   u"departementNaissance"_s,
                                   u"depenseRecette"_s,
                                   u"email"_s,
                                   u"fax"_s,
                                   u"formeJuridiqueAssujettiUnique"_s,
                                   u"FRP"_s,
                                   u"INSP"_s,
                                   u"integrationFiscale"_s,
                                   u"jourFacturationAuto"_s,
                                   u"jourFindemois"_s,
                                   u"jurCodeInsee"_s,
                                   u"libActivite"_s,
                                   u"libGenre"_s,
                                   u"libPays"_s,
                                   u"libPaysFact"_s,
                                   u"libPaysNaissance"_s,
                                   u"libRegion"_s,
                                   u"libTitre"_s,
                                   u"libTitreLong"_s,
                                   u"memo1"_s,
                                   u"memo2"_s,
                                   u"memo3"_s,
                                   u"motifSortie"_s,
                                   u"nif"_s,
                                   u"nom"_s,
                                   u"nomFact"_s,
                                   u"nomMarital"_s,
                                   u"nomPhonique"_s,
                                   u"numeroAdherentOGA"_s,
                                   u"numeroAgrementOGA"_s,
                                   u"numeroCompte"_s,
                                   u"numeroTVA"_s,
                                   u"numeroTVAFact"_s,
                                   u"NUMRC"_s,
                                   u"numTvaIntraAssujettiUnique"_s,
                                   u"prenom"_s,
                                   u"profession"_s,
                                   u"qualite"_s,
                                   u"regimeFiscal"_s,
                                   u"regimeImposition"_s,
                                   u"regimeTva"_s,
                                   u"regimeTvaAssujettiUnique"_s,
                                   u"SIRET"_s,
                                   u"telephone1"_s,
                                   u"telephone2"_s,
                                   u"tenue"_s,
                                   u"typeIntegrationFiscale"_s,
                                   u"typeRegimeFiscal"_s,
                                   u"ville"_s,
                                   u"villeFact"_s,
                                   u"web"_s};
// Read as whole numbers. A column the row does not have reads as an empty text, and so as 0; this
// holds for the two getNbRel entries as for the others.
const QStringList EntiersDossier = {u"arretActivite"_s,      u"delaiReglement"_s,          u"getNbRelCorrespondant"_s,
                                    u"getNbRelDossier"_s,    u"nombreEcheanceReglement"_s, u"periodeReglement"_s,
                                    u"typeAssujettiUnique"_s};
const QStringList BooleensDossier = {
    u"isDravo"_s, u"morale"_s, u"reglementDecadaire"_s, u"reglementFindemois"_s, u"sortieAssujettiUnique"_s, u"SSF"_s};

const QStringList TextesSociete = {u"adresse1"_s,
                                   u"adresse2"_s,
                                   u"adresse3"_s,
                                   u"code"_s,
                                   u"codeJuridique"_s,
                                   u"codeNAF"_s,
                                   u"codePostal"_s,
                                   u"codeProductionDareze"_s,
                                   u"codeProductionGi"_s,
                                   u"codeProductionPaie"_s,
                                   u"codeTitre"_s,
                                   u"email"_s,
                                   u"EnvProdCpta"_s,
                                   u"EnvProdPaie"_s,
                                   u"fax"_s,
                                   u"memo"_s,
                                   u"nom"_s,
                                   u"NumeroTVA"_s,
                                   u"NUMRC"_s,
                                   u"responsable"_s,
                                   u"SIRET"_s,
                                   u"telephone1"_s,
                                   u"telephone2"_s,
                                   u"ville"_s,
                                   u"web"_s};
const QStringList TextesBanque = {u"adresse1"_s,       u"adresse2"_s,  u"adresse3"_s, u"BIC"_s,
                                  u"codePostal"_s,     u"dDateFrst"_s, u"dDateRum"_s, u"domiciliation"_s,
                                  u"IBAN"_s,           u"libelle"_s,   u"pays"_s,     u"RelTypeCode"_s,
                                  u"RelTypeLibelle"_s, u"RIB"_s,       u"RUM"_s,      u"ville"_s};
// MotpasseCrypte is not in this list: it is no plain column but a value getCollab computes, and
// Creer adds its property apart.
const QStringList TextesCollaborateur = {
    u"Code"_s,      u"CodeSecuDareze"_s, u"CodeSecuGesCom"_s,  u"CodeSecuPaie"_s, u"Email"_s,
    u"Fax"_s,       u"FonctionCode"_s,   u"FonctionLibelle"_s, u"Nom"_s,          u"Poste"_s,
    u"Prenom"_s,    u"ServiceCode"_s,    u"ServiceLibelle"_s,  u"SocieteCode"_s,  u"SocieteLibelle"_s,
    u"Telephone"_s, u"TitreCode"_s,      u"TitreLibelle"_s};
const QStringList TextesExercice = {u"code"_s, u"codePrecedent"_s, u"dateCloture"_s, u"dateDebut"_s, u"dateFin"_s};

// An object of the directory: its type and the snapshot of its row.
class TLigneNet : public TObjetNet
{
public:
    // The row is taken by value, so the object keeps answering after its query, its cursor or its
    // session has moved on.
    TLigneNet(QString Type, TLigneAnnuaire Ligne) : FType(std::move(Type)), FLigne(std::move(Ligne)) { }
    QString NomTypeNet() const override { return FType; }
    const TLigneAnnuaire& Ligne() const { return FLigne; }

private:
    QString FType;
    TLigneAnnuaire FLigne;
};

std::shared_ptr<TLigneNet> Objet(const QString& Type, const TLigneAnnuaire& Ligne)
{
    // An empty row becomes null, which is how "not found" reaches the program. It also covers
    // positions outside a list: QList::value gives an empty row there, and that row ends here as
    // null.
    return Ligne.EstVide() ? nullptr : std::make_shared<TLigneNet>(Type, Ligne);
}

// A copy of an object of the directory of that type (the constructors that
// take one); any other object is refused as .NET refuses an argument.
std::shared_ptr<TLigneNet> CopieLigne(const QString& Type, const std::shared_ptr<TObjetNet>& Source)
{
    // The cast of a null source gives null, so a missing argument is refused like a wrong one. The
    // name is compared as well because TLigneNet serves many types: a firm and a bank are the same
    // C++ class.
    const auto* ligne = dynamic_cast<const TLigneNet*>(Source.get());
    if (!ligne || ligne->NomTypeNet() != Type)
        throw EExceptionNet(u"System.ArgumentException"_s, u"Un objet %1 est attendu."_s.arg(Type));
    return std::make_shared<TLigneNet>(Type, ligne->Ligne());
}

// The filter of client files: kept as the program sets it; an unset array
// or date is no condition.
class TFiltreDossierNet : public TObjetNet
{
public:
    QString NomTypeNet() const override { return TypeFiltreDossier; }
    // 0 stands for no condition, as an empty text does for the codes below.
    qint64 AdrId = 0;
    QString CodeGroupe;
    QString EtabCode;
    QString GenreCode;
    std::shared_ptr<TTableauChainesNet> CodesMissions;
    std::shared_ptr<TTableauChainesNet> CollaborateursLies;
    std::shared_ptr<TTableauChainesNet> TabEtabCode;
    // A pointer, so that "no limit" is null and needs no special date.
    std::shared_ptr<TDateTimeNet> DateSortieLimite;
};

// A date of the directory's texts: "yyyyMMdd", "yyyy-MM-dd" or "dd/MM/yyyy".
QDate DateAnnuaire(const QString& Texte)
{
    // The text is cut to the length of the format before it is read, so a time after the date does
    // no harm: "2024-03-31 10:15:00" fails the first format and is read by the second as 31 March
    // 2024.
    for (const QString& format : {u"yyyyMMdd"_s, u"yyyy-MM-dd"_s, u"dd/MM/yyyy"_s}) {
        const QDate d = QDate::fromString(Texte.trimmed().left(format.size()), format);
        if (d.isValid())
            return d;
    }
    // An empty or unreadable text gives an invalid date, which Filtrer takes as "has not left".
    return QDate();
}

// A client file: its row, its firm's row, and the base for its banks and
// years, read when first asked. A file of a list comes with the columns the
// lists read; its whole row is read the first time another is asked.
class TDossierNet : public TObjetNet
{
public:
    // Complet tells whether Ligne holds the whole DOSSIER row. Element passes false, because its
    // rows hold only the columns of a list.
    TDossierNet(TLigneAnnuaire Ligne, TLigneAnnuaire Societe, std::shared_ptr<TBaseAnnuaire> Base, bool Complet)
        : FLigne(std::move(Ligne)), FSociete(std::move(Societe)), FBase(std::move(Base)), FComplet(Complet)
    { }
    QString NomTypeNet() const override { return TypeDossier; }
    // The reference is to FLigne itself. A later call that completes the row changes what it
    // refers to, so read the value at once, as the callers here do.
    const TLigneAnnuaire& Ligne(const QString& Colonne)
    {
        // On a file taken from a list, "code" is answered from the row in hand, while "codeNAF"
        // causes the whole row to be read.
        if (!FComplet && !FLigne.Contient(Colonne)) {
            const TLigneAnnuaire complete = FBase->Ligne(u"SELECT * FROM DOSSIER WHERE adrid = %1"_s.arg(Adrid()));
            // If the file has been deleted meanwhile, the columns already known are kept.
            if (!complete.EstVide())
                FLigne = complete;
            // Set whether or not a row came back, so an unknown column or a deleted file costs one
            // query and not one per property read.
            FComplet = true;
        }
        return FLigne;
    }
    // A text column, found once when the row holds it.
    QString Texte(const QString& Colonne)
    {
        // The text is copied straight from the row; only when the column is absent is Ligne
        // called, which may replace the row.
        if (const QString* valeur = FLigne.Valeur(Colonne))
            return *valeur;
        return Ligne(Colonne).Texte(Colonne);
    }
    // The firm's row was read when this object was made, so this causes no query. It is null when
    // that row was empty.
    std::shared_ptr<TLigneNet> Societe() const { return Objet(TypeSociete, FSociete); }

    const QList<TLigneAnnuaire>& Banques()
    {
        // The optional tells "not read yet" from "read, and no bank": a file without banks is not
        // queried again at every nbBanques or banque.
        if (!FBanques)
            FBanques = FBase->Lignes(u"SELECT * FROM BANQUE WHERE adrid = %1 ORDER BY BQ_ORDRE"_s.arg(Adrid()));
        return *FBanques;
    }
    std::shared_ptr<TLigneNet> Exercice(const QString& Condition)
    {
        // Condition goes into the statement as it is, so the caller must have put its values
        // through the literal. Nothing is kept here: each call reads the base.
        return Objet(TypeExercice,
                     FBase->Ligne(u"SELECT * FROM EXERCICE WHERE adrid = %1 AND %2"_s.arg(Adrid(), Condition)));
    }
    std::shared_ptr<TBaseAnnuaire> Base() const { return FBase; }
    std::shared_ptr<TDossierNet> Copie() const
    {
        // The copy starts from the current row, with the values set by the program, and shares the
        // base. The banks already read do not follow; the copy reads its own when asked.
        return std::make_shared<TDossierNet>(FLigne, FSociete, FBase, FComplet);
    }
    // A value the program sets on this object; the directory keeps it not.
    void Definir(const QString& Colonne, const QString& Valeur)
    {
        // Completes a list row before the value is set. If regimeTva were set on a partial row,
        // the first later read of an absent column would replace the row and lose it. The columns
        // that have a setter are not in ColonnesListe, so this call does complete the row.
        Ligne(Colonne);
        FLigne.Definir(Colonne, Valeur);
    }

private:
    // Passing through a number puts digits only into the statements, and 0 when the row has no
    // adrid.
    QString Adrid() const { return QString::number(FLigne.Entier64(u"adrid"_s)); }

    TLigneAnnuaire FLigne;
    TLigneAnnuaire FSociete;
    std::shared_ptr<TBaseAnnuaire> FBase;
    bool FComplet;
    std::optional<QList<TLigneAnnuaire>> FBanques;
};

const QString TexteSansDescriptionIni =
    u"Les bases décrites par un fichier INI ne sont pas tenues par ce composant : le programme tient la structure de "
    "ses bases."_s;
const QString TexteSansUrlConnexion =
    u"Adresse de connexion chiffrée non disponible : une adresse ne porte aucun identifiant."_s;

// The columns a client-file list reads.
const QString ColonnesListe = u"d.adrid, d.code, d.nom, d.codePaie, d.codeDareze, d.numeroCompte, d.SOC_CODE"_s;

class TConnexionNet : public TServiceNet
{
public:
    QString NomTypeNet() const override { return TypeConnexion; }

    std::shared_ptr<TDossierNet> Dossier(const TLigneAnnuaire& Ligne, bool Complet = true)
    {
        if (Ligne.EstVide())
            return nullptr;
        // The firm's row comes from the session by the file's SOC_CODE, so the query behind Ligne
        // must select that column; the lists do so through ColonnesListe.
        return std::make_shared<TDossierNet>(Ligne, Session.LigneCabinet(Ligne.Texte(u"SOC_CODE"_s)), Session.Base(),
                                             Complet);
    }
    // The visible client file meeting the condition Condition(base) gives.
    template <class F>
    std::shared_ptr<TDossierNet> DossierOu(const QString& Membre, const QString& Argument, F Condition)
    {
        // Condition is a function and not a text because quoting a value needs the base, which is
        // at hand only inside this work.
        return Session.Connecte(Membre, {Argument}, std::shared_ptr<TDossierNet>(), [&](TBaseAnnuaire& B) {
            // Both texts go in through one call of arg, which replaces in a single pass: a "%1" or
            // "%2" inside a quoted value is not taken for a place to fill.
            return Dossier(B.Ligne(
                u"SELECT * FROM DOSSIER WHERE SOC_CODE %1 AND %2"_s.arg(Session.FiltreCabinets(), Condition(B))));
        });
    }
    std::shared_ptr<TDossierNet> DossierParCode(const QString& Membre, const QString& Code)
    {
        return DossierOu(Membre, Code, [&](TBaseAnnuaire& B) -> QString { return u"code = "_s + B.Litteral(Code); });
    }
    std::shared_ptr<TDossierNet> DossierParAdrId(const QString& Membre, const QString& AdrId)
    {
        // The identifier is turned into a number first; a text that is no number becomes 0.
        return DossierOu(Membre, AdrId,
                         [&](TBaseAnnuaire&) -> QString { return u"adrid = %1"_s.arg(AdrId.toLongLong()); });
    }
    // Fills the client-file cursor; its length.
    qint32 Curseur(const QString& Membre, const QStringList& Arguments, const QString& Requete)
    {
        // Emptied before anything can fail, so that after a failed call Element finds nothing
        // instead of the previous list.
        Session.CurseurDossiers.clear();
        return Session.Connecte(Membre, Arguments, qint32(0), [&](TBaseAnnuaire& B) {
            // One cursor serves all the client-file lists of the session. After
            // getNbDossiersAutorises then GetNbDossierFiltre, getDossierAutorise(0) reads the
            // first file of the filter's list.
            Session.CurseurDossiers = B.Lignes(Requete);
            return qint32(Session.CurseurDossiers.size());
        });
    }
    std::shared_ptr<TDossierNet> Element(qint32 Position)
    {
        // Positions run from 0 to the length minus one; outside them the answer is null and no
        // error is recorded.
        if (Position < 0 || Position >= Session.CurseurDossiers.size())
            return nullptr;
        // Marked as partial, so a property outside the list's columns makes the file read its
        // whole row.
        return Dossier(Session.CurseurDossiers.at(Position), false);
    }
    // The client files the collaborator has a right on, for one product or
    // any, in the visible firms, optionally in one firm.
    QString RequeteDroits(const QString& Colonnes, const QString& Table, const QString& Conditions)
    {
        // The usual case: the rights of the collaborator logged in. RequeteDroitsDe takes another
        // collaborator.
        return RequeteDroitsDe(Session.Collaborateur(), Colonnes, Table, Conditions);
    }
    QString RequeteDroitsDe(const QString& Collaborateur, const QString& Colonnes, const QString& Table,
                            const QString& Conditions)
    {
        // The base is used without a test. A caller building the request outside Connecte must
        // check EstConnecte first, as the counting members do.
        TBaseAnnuaire& b = *Session.Base();
        // EXISTS gives a file once however many rights match, where a join would repeat it and
        // falsify the counts. Conditions is glued right after the collaborator's code, so it is
        // either empty or starts with " AND "; it may use d for the file and r for the right.
        return u"SELECT %1 FROM DOSSIER d WHERE d.SOC_CODE %2 AND EXISTS (SELECT 1 FROM %3 r WHERE r.adrid = d.adrid "
               "AND r.COL_CODE = %4%5) ORDER BY d.code"_s.arg(Colonnes, Session.FiltreCabinets(), Table,
                                                              b.Litteral(Collaborateur), Conditions);
    }
    // The visible client files meeting a condition, ordered by code.
    QString RequeteVisibles(const QString& Colonnes, const QString& Condition)
    {
        // Condition follows an AND directly, so one that contains OR needs its own parentheses, as
        // in RecupererEnvironnementParDossier.
        return u"SELECT %1 FROM DOSSIER d WHERE d.SOC_CODE %2 AND %3 ORDER BY d.code"_s.arg(
            Colonnes, Session.FiltreCabinets(), Condition);
    }
    // Fills the client-file cursor with the files the filter finds.
    qint32 Filtrer(const std::shared_ptr<TFiltreDossierNet>& Filtre)
    {
        Session.CurseurDossiers.clear();
        return Session.Connecte(u"GetNbDossierFiltre"_s, {}, qint32(0), [&](TBaseAnnuaire& B) {
            // TRUE keeps the joined text valid when no condition is set; a null or empty filter
            // thus gives the visible files.
            QStringList conditions{u"TRUE"_s};
            if (Filtre && Filtre->AdrId != 0)
                conditions << u"d.adrid = %1"_s.arg(Filtre->AdrId);
            if (Filtre && !Filtre->CodeGroupe.isEmpty())
                conditions << u"d.codeGroupe = "_s + B.Litteral(Filtre->CodeGroupe);
            if (Filtre && !Filtre->GenreCode.isEmpty())
                conditions << u"d.codeGenre = "_s + B.Litteral(Filtre->GenreCode);
            // One match is enough: with collaborators A and B a file is kept when either has a
            // right on it. An empty array counts as no condition, which also avoids an empty IN
            // list.
            if (Filtre && Filtre->CollaborateursLies && !Filtre->CollaborateursLies->Valeurs().isEmpty()) {
                QStringList collaborateurs;
                for (const QString& c : Filtre->CollaborateursLies->Valeurs())
                    collaborateurs << B.Litteral(c);
                conditions << u"EXISTS (SELECT 1 FROM DROIT_DOSSIER r WHERE r.adrid = d.adrid AND r.COL_CODE IN "
                              "(%1))"_s.arg(collaborateurs.join(u", "_s));
            }
            // dateSortie is selected besides the list columns and compared in code, since the
            // directory's dates are texts in several formats that SQL could not order.
            QList<TLigneAnnuaire> lignes =
                B.Lignes(RequeteVisibles(ColonnesListe + u", d.dateSortie"_s, conditions.join(u" AND "_s)));
            // A file that left before the limit is not one of them.
            if (Filtre && Filtre->DateSortieLimite) {
                const QDate limite = Filtre->DateSortieLimite->Valeur().date();
                // With a limit of 31/12/2023, a file that left on 30/12/2023 is removed and one
                // that left on 31/12/2023 stays. A file without a readable leaving date stays too.
                lignes.removeIf([&](const TLigneAnnuaire& L) {
                    const QDate sortie = DateAnnuaire(L.Texte(u"dateSortie"_s));
                    return sortie.isValid() && sortie < limite;
                });
            }
            // Stored after the removal, so the positions Element accepts match the count returned.
            Session.CurseurDossiers = lignes;
            return qint32(lignes.size());
        });
    }
    // An environment of a visible firm: its payroll servers and production
    // codes; none for a firm not visible.
    std::shared_ptr<TValeursNet> Environnement(TBaseAnnuaire& B, const QString& Cabinet)
    {
        // An empty code gets null here as well; RecupererEnvironnementParDossier relies on it when
        // it finds no file.
        if (Cabinet.isEmpty() || !Session.VoitCabinet(Cabinet))
            return nullptr;
        const TLigneAnnuaire societe = Session.LigneCabinet(Cabinet);
        // A firm without a row in PARAM_PAIE still gets its environment, with empty server
        // addresses.
        const TLigneAnnuaire parametres =
            B.Ligne(u"SELECT * FROM PARAM_PAIE WHERE SOC_CODE = %1"_s.arg(B.Litteral(societe.Texte(u"code"_s))));
        auto e = std::make_shared<TValeursNet>(TypeEnvironnement);
        e->Definir(u"code"_s, societe.Texte(u"EnvProdPaie"_s));
        e->Definir(u"libelle"_s, societe.Texte(u"nom"_s));
        e->Definir(u"srvCommun"_s, parametres.Texte(u"AdresseServeurCommuns"_s));
        e->Definir(u"srvData"_s, parametres.Texte(u"AdresseServeurDossiers"_s));
        // The same two addresses are given under both pairs of names.
        e->Definir(u"srvCommunQELPaie"_s, parametres.Texte(u"AdresseServeurCommuns"_s));
        e->Definir(u"srvDataQELPaie"_s, parametres.Texte(u"AdresseServeurDossiers"_s));
        // The production codes are given twice, here as texts and below as numbers: "12" becomes
        // 12, and a code that is no number stays readable here but is 0 there.
        e->Definir(u"codeCabinetDareze"_s, societe.Texte(u"codeProductionDareze"_s));
        e->Definir(u"codeCabinetPaie"_s, societe.Texte(u"codeProductionPaie"_s));
        e->Definir(u"codeProductionDareze"_s, societe.Entier(u"codeProductionDareze"_s));
        e->Definir(u"codeProductionPaie"_s, societe.Entier(u"codeProductionPaie"_s));
        return e;
    }
    // Starts with AND and speaks of r, so it fits only the Conditions of RequeteDroits and
    // RequeteDroitsDe.
    QString Produit(TProduit P) { return u" AND r.PRODUIT = %1"_s.arg(int(P)); }
    QString DansCabinet(const QString& Cabinet)
    {
        // Narrows to one firm but does not widen: the request keeps its filter on visible firms,
        // so a firm not visible gives an empty list.
        return u" AND d.SOC_CODE = %1"_s.arg(Session.Base()->Litteral(Cabinet));
    }

    // The collaborator's login as an encrypted connection string, on a
    // visible client file when a code is given. Never traced.
    QString ChaineConnexion(const QString& Membre, const QString& Code)
    {
        return Session.Connecte(Membre, {Code}, QString(), [&](TBaseAnnuaire& B) -> QString {
            QString dossier;
            if (!Code.isEmpty()) {
                // A code that leads to no file ends with an empty text; without a code the string
                // is made with an empty file part. The code used is the one of the row, not the
                // caller's text.
                dossier = Session.ChoisirDossier(Code).Texte(u"code"_s);
                if (dossier.isEmpty())
                    return QString();
            }
            // Login, password, server, base, file: the same order as in CrypterChaineConnexion.
            // The key is the one DecrypterChaineConnexionSansCle uses, so that member can read the
            // result back.
            return ChaineConnexionAES::Chiffrer(
                {Session.Collaborateur(), Session.MotDePasse(), B.Serveur(), B.Base(), dossier},
                ReglagesAnnuaire::CleChaineConnexion());
        });
    }

    std::shared_ptr<TTableauChainesNet> Codes(const QString& Requete)
    {
        QStringList codes;
        // Reads the column named "code", so the request must select it under that name.
        for (const TLigneAnnuaire& l : Session.Base()->Lignes(Requete))
            codes << l.Texte(u"code"_s);
        return std::make_shared<TTableauChainesNet>(codes);
    }
};

// The connection service's members beyond the client files' reads: the
// directory answers what it keeps, and for what it keeps not the
// component's "nothing" (empty, none, false with the reason in errmsg).
void DeclarerConnexionSuite(TDeclarationTypeNet<TConnexionNet>& Connexion)
{
    using C = TConnexionNet;
    using PD = std::shared_ptr<TDossierNet>;
    using PL = std::shared_ptr<TLigneNet>;
    using PT = std::shared_ptr<TTableauChainesNet>;
    using PV = std::shared_ptr<TValeursNet>;
    // Common end of the members this directory does not offer: the reason goes into the session's
    // error and the answer is false. The lambdas capture it by copy, since they are called long
    // after this function has returned.
    const auto refus = [](C& O, const QString& Membre, const QStringList& Arguments, const QString& Raison) {
        return O.Session.Connecte(Membre, Arguments, false, [&](TBaseAnnuaire&) {
            O.Session.Echec(Raison);
            return false;
        });
    };
    Connexion
        .Fonction<bool(QString, QString, QString)>(
            u"ConnectMaintenance"_s,
            [](C& O, const QString& U, const QString& M, const QString& S) {
                O.Session.Tracer(u"ConnectMaintenance"_s, {U, TSessionAnnuaire::Masque, S});
                try {
                    // A connection of its own, gone at the end of the block: the member only
                    // proves that the login works and leaves the session's connection as it was.
                    TQELConnexionMySQL maintenance;
                    maintenance.SetHote(S.section(u':', 0, 0).trimmed());
                    // Without a port after the colon, the connection keeps its own.
                    if (!S.section(u':', 1).trimmed().isEmpty())
                        maintenance.SetPort(S.section(u':', 1).trimmed().toInt());
                    maintenance.SetUtilisateur(U);
                    maintenance.SetMotDePasse(M);
                    maintenance.SetDelaiConnexion(5);
                    maintenance.Connecter();
                    O.Session.EffacerErreur();
                    return true;
                } catch (const std::exception& e) {
                    // A failed login is an answer and not an exception: false, with the message as
                    // the error's detail.
                    O.Session.Echec(u"Connexion de maintenance impossible."_s, MessageDe(e));
                    return false;
                }
            })
        .Fonction<bool(QString, QString)>(u"ConnectMaintenanceavecIHM"_s,
                                          [](C& O, const QString& S, const QString& Titre) {
                                              O.Session.Tracer(u"ConnectMaintenanceavecIHM"_s, {S, Titre});
                                              O.Session.Echec(u"Connexion de maintenance par fenêtre non disponible : "
                                                              "utilisez ConnectMaintenance."_s);
                                              return false;
                                          })
        .Fonction<bool(QString, QString)>(u"creerUtilisateur"_s,
                                          [refus](C& O, const QString& Login, const QString&) {
                                              // The second argument is dropped and shown in the
                                              // trace as the mask.
                                              return refus(
                                                  O, u"creerUtilisateur"_s, {Login, TSessionAnnuaire::Masque},
                                                  u"Création d'utilisateur non disponible dans cet annuaire."_s);
                                          })
        // No photo is kept.
        .Fonction<QString()>(u"RecupererPhotoCollaborateur"_s,
                             [](C& O) {
                                 return O.Session.Connecte(u"RecupererPhotoCollaborateur"_s, {}, QString(),
                                                           [](TBaseAnnuaire&) { return QString(); });
                             })
        // The firm's words, kept as parameters of product 0.
        .Fonction<QString(QString, bool)>(
            u"RecupererTerminologie"_s,
            [](C& O, const QString& Cle, bool Pluriel) {
                return O.Session.Connecte(
                    u"RecupererTerminologie"_s, {Cle, Pluriel ? u"True"_s : u"False"_s}, QString(),
                    [&](TBaseAnnuaire& B) {
                        // The plural has an entry of its own: the key "DOSSIER" is read as
                        // "DOSSIER" or "DOSSIER_PLURIEL". A word not recorded gives an empty text.
                        return B
                            .Ligne(u"SELECT VALEUR FROM PARAMETRE WHERE PRODUIT = 0 AND ENTREE = %1"_s.arg(
                                B.Litteral(Pluriel ? QString(Cle + u"_PLURIEL"_s) : Cle)))
                            .Texte(u"VALEUR"_s);
                    });
            })
        // No collaborator level is kept: an empty list.
        .Fonction<qint32(qint32, QString)>(u"RecupererListeCollabAvecNiveauCodeProdGI"_s,
                                           [](C& O, qint32 Niveau, const QString& Societe) {
                                               return O.Session.Connecte(u"RecupererListeCollabAvecNiveauCodeProdGI"_s,
                                                                         {QString::number(Niveau), Societe}, qint32(0),
                                                                         [](TBaseAnnuaire&) { return qint32(0); });
                                           })
        .Fonction<PL(qint32)>(u"RecupererCollabAvecNiveauCodeProdGI"_s, [](C&, qint32) { return PL(); })
        .Fonction<PD(qint64)>(
            u"getDossierParAdrId"_s,
            [](C& O, qint64 AdrId) { return O.DossierParAdrId(u"getDossierParAdrId"_s, QString::number(AdrId)); })
        .Fonction<qint32(std::shared_ptr<TFiltreDossierNet>)>(
            u"GetNbDossierFiltre"_s, [](C& O, const std::shared_ptr<TFiltreDossierNet>& F) { return O.Filtrer(F); })
        .Fonction<PD(qint32)>(u"GetDossierFiltre"_s, [](C& O, qint32 I) { return O.Element(I); })
        // The component's own lists are not kept: empty.
        .Fonction<qint32(qint32)>(
            u"GetNbDossierListeOrsa"_s,
            [](C& O, qint32 Id) {
                // The condition FALSE sends the member through the same path as real lists: the
                // cursor is emptied and the length is 0. The request is an argument, so it is
                // built before Curseur is entered; hence the test on the connection.
                return O.Curseur(u"GetNbDossierListeOrsa"_s, {QString::number(Id)},
                                 O.Session.EstConnecte() ? O.RequeteVisibles(ColonnesListe, u"FALSE"_s) : QString());
            })
        .Fonction<PD(qint32)>(u"GetDossierListeOrsa"_s, [](C& O, qint32 I) { return O.Element(I); })
        .Fonction<qint32()>(u"getNbDossierQVZ"_s,
                            [](C& O) {
                                // "<> 0" accepts both -1 and 1 as true, as Booleen does for a row
                                // already read.
                                return O.Curseur(u"getNbDossierQVZ"_s, {},
                                                 O.Session.EstConnecte()
                                                     ? O.RequeteVisibles(ColonnesListe, u"d.QVZ <> 0"_s)
                                                     : QString());
                            })
        .Fonction<PD(qint32)>(u"getDossierQVZ"_s, [](C& O, qint32 I) { return O.Element(I); })
        .Fonction<bool(QString)>(u"IsDravo"_s,
                                 [](C& O, const QString& Code) {
                                     // A code unknown or outside the visible firms gives a null
                                     // file, and so false.
                                     const PD d = O.DossierParCode(u"IsDravo"_s, Code);
                                     // Ligne receives the column's name so that it can complete
                                     // the row if needed; the value is then read from the row it
                                     // returns.
                                     return d && d->Ligne(u"isDravo"_s).Booleen(u"isDravo"_s);
                                 })
        .Fonction<qint32()>(
            u"getNbDossiersDRAVO"_s,
            [](C& O) {
                return O.Session.Connecte(u"getNbDossiersDRAVO"_s, {}, qint32(0), [&](TBaseAnnuaire& B) {
                    // Counts the rows read; unlike the cursor members, this leaves the session's
                    // current list alone.
                    return qint32(B.Lignes(O.RequeteVisibles(u"d.code"_s, u"d.isDravo <> 0"_s)).size());
                });
            })
        .Fonction<PT()>(u"RecupererCodesDossiersDRAVO"_s,
                        [](C& O) {
                            return O.Session.Connecte(u"RecupererCodesDossiersDRAVO"_s, {}, PT(), [&](TBaseAnnuaire&) {
                                // The same condition as the count above, so both speak of the same
                                // files.
                                return O.Codes(O.RequeteVisibles(u"d.code"_s, u"d.isDravo <> 0"_s));
                            });
                        })
        // No former parameter of that option is kept.
        .Fonction<void()>(u"SupprimerAncienParamQELDRAVO"_s,
                          [](C& O) { O.Session.Tracer(u"SupprimerAncienParamQELDRAVO"_s); })
        .Fonction<qint32(QString, QString, qint32)>(
            u"getNbDossiersPortefeuilleProductionCollaborateur"_s,
            [](C& O, const QString& Collab, const QString& Cabinet, qint32 Produit) {
                const QStringList arguments{Collab, Cabinet, QString::number(Produit)};
                // Must leave before the request is built, which needs the base. Curseur is still
                // called, so the call is handled as usual and the old list does not remain.
                if (!O.Session.EstConnecte())
                    return O.Curseur(u"getNbDossiersPortefeuilleProductionCollaborateur"_s, arguments, QString());
                // The rights are those of Collab, but the firms remain those the logged-in
                // collaborator sees.
                return O.Curseur(u"getNbDossiersPortefeuilleProductionCollaborateur"_s, arguments,
                                 O.RequeteDroitsDe(Collab, ColonnesListe, u"PORTEFEUILLE"_s,
                                                   O.Produit(TProduit(quint8(Produit))) + O.DansCabinet(Cabinet)));
            })
        .Fonction<PD(QString, TProduit)>(
            u"getDossierProduction"_s,
            [](C& O, const QString& Code, TProduit P) {
                return O.Session.Connecte(
                    u"getDossierProduction"_s, {Code, QString::number(int(P))}, PD(), [&](TBaseAnnuaire& B) {
                        // "d.*" brings the whole row, which is why Dossier may be called with its
                        // default of a complete file.
                        return O.Dossier(B.Ligne(O.RequeteDroits(
                            u"d.*"_s, u"DROIT_DOSSIER"_s, O.Produit(P) + u" AND d.code = "_s + B.Litteral(Code))));
                    });
            })
        .Fonction<qint32(TProduit)>(u"RecupererListeSocietesProduction"_s,
                                    [](C& O, TProduit P) {
                                        // Firms have a cursor apart from client files, so a
                                        // program can walk both lists at once. The firm lists
                                        // share this one, and the last filled wins.
                                        O.Session.CurseurSocietes.clear();
                                        return O.Session.Connecte(
                                            u"RecupererListeSocietesProduction"_s, {QString::number(int(P))}, qint32(0),
                                            [&](TBaseAnnuaire&) {
                                                // The firms are the visible ones whatever the
                                                // product, which appears only in the trace.
                                                for (const QString& code : O.Session.Cabinets())
                                                    O.Session.CurseurSocietes << O.Session.LigneCabinet(code);
                                                return qint32(O.Session.CurseurSocietes.size());
                                            });
                                    })
        .Fonction<PL(qint32)>(u"RecupererSocieteProduction"_s,
                              [](C& O, qint32 I) { return Objet(TypeSociete, O.Session.CurseurSocietes.value(I)); })
        .Fonction<void(TProduit, QString)>(
            u"setVersionProduit"_s,
            [](C& O, TProduit P, const QString& Version) {
                // The member returns nothing, so the true or false of this work is dropped; after
                // a failure the session's error is where to look.
                O.Session.Connecte(
                    u"setVersionProduit"_s, {QString::number(int(P)), Version}, false, [&](TBaseAnnuaire& B) {
                        B.Connexion().ExecuterParametree(
                            u"REPLACE INTO VERSION_PRODUIT (PRODUIT, VERSION) VALUES (?, ?)"_s, {int(P), Version});
                        return true;
                    });
            })
        .Fonction<void(qint32, QString, QString)>(
            u"setParametre"_s,
            [](C& O, qint32 Produit, const QString& Entree, const QString& Valeur) {
                // The trace receives the product and the entry, not the value.
                O.Session.Connecte(u"setParametre"_s, {QString::number(Produit), Entree}, false, [&](TBaseAnnuaire& B) {
                    B.Connexion().ExecuterParametree(
                        u"REPLACE INTO PARAMETRE (PRODUIT, ENTREE, VALEUR) VALUES (?, ?, ?)"_s,
                        {Produit, Entree, Valeur});
                    return true;
                });
            })
        .Fonction<PV(QString)>(u"RecupererEnvironnementParSociete"_s,
                               [](C& O, const QString& Cabinet) {
                                   return O.Session.Connecte(
                                       u"RecupererEnvironnementParSociete"_s, {Cabinet}, PV(),
                                       [&](TBaseAnnuaire& B) { return O.Environnement(B, Cabinet); });
                               })
        .Fonction<PV(QString)>(
            u"RecupererEnvironnementParDossier"_s,
            [](C& O, const QString& Code) {
                return O.Session.Connecte(u"RecupererEnvironnementParDossier"_s, {Code}, PV(), [&](TBaseAnnuaire& B) {
                    // Accepts the payroll code or the file's own code. When both match different
                    // files, the request's order by d.code decides and Ligne keeps the first.
                    const TLigneAnnuaire dossier = B.Ligne(O.RequeteVisibles(
                        u"d.SOC_CODE"_s, u"(d.codePaie = %1 OR d.code = %1)"_s.arg(B.Litteral(Code))));
                    // With no file found SOC_CODE reads empty, and Environnement answers null.
                    return O.Environnement(B, dossier.Texte(u"SOC_CODE"_s));
                });
            })
        // No activity list is kept: none.
        .Propriete<qint32>(u"NbListeActivites"_s, [](C&) { return qint32(0); })
        .Fonction<PL(qint32)>(u"RecupererActivite"_s, [](C&, qint32) { return PL(); })
        .Fonction<void(QString, QString, QString)>(
            u"setParamMemo"_s,
            [](C& O, const QString& Section, const QString& Cle, const QString& Memo) {
                // As with setParametre, the text itself stays out of the trace.
                O.Session.Connecte(u"setParamMemo"_s, {Section, Cle}, false, [&](TBaseAnnuaire& B) {
                    B.Connexion().ExecuterParametree(
                        u"REPLACE INTO PARAM_MEMO (SECTION, CLE, VALEUR) VALUES (?, ?, ?)"_s, {Section, Cle, Memo});
                    return true;
                });
            })
        .Fonction<QString(QString, QString)>(
            u"RecupererParamMemo"_s,
            [](C& O, const QString& Section, const QString& Cle) {
                return O.Session.Connecte(u"RecupererParamMemo"_s, {Section, Cle}, QString(), [&](TBaseAnnuaire& B) {
                    return B
                        .Ligne(u"SELECT VALEUR FROM PARAM_MEMO WHERE SECTION = %1 AND CLE = %2"_s.arg(
                            B.Litteral(Section), B.Litteral(Cle)))
                        .Texte(u"VALEUR"_s);
                });
            })
        // Bases described by INI files are not this component's: the
        // program keeps its bases' structure itself.
        .Fonction<bool(QString, QString)>(
            u"isMajNecessaire"_s,
            [refus](C& O, const QString& Base, const QString& Ini) {
                return refus(O, u"isMajNecessaire"_s, {Base, Ini}, TexteSansDescriptionIni);
            })
        .Fonction<bool(QString, QString, QString)>(
            u"majBDD"_s,
            [refus](C& O, const QString& Base, const QString& Ini, const QString& Dump) {
                return refus(O, u"majBDD"_s, {Base, Ini, Dump}, TexteSansDescriptionIni);
            })
        .Fonction<bool(QString, QString, QString)>(
            u"creeBDD"_s,
            [refus](C& O, const QString& Base, const QString& Ini, const QString& Dump) {
                return refus(O, u"creeBDD"_s, {Base, Ini, Dump}, TexteSansDescriptionIni);
            })
        // The web suite's page of a visible client file, as a session of
        // the collaborator.
        .Fonction<QString(qint32, QString, bool)>(
            u"getUrlTovela"_s,
            [](C& O, qint32 Option, const QString& Code, bool) {
                return O.Session.Connecte(
                    u"getUrlTovela"_s, {QString::number(Option), Code}, QString(), [&](TBaseAnnuaire& B) -> QString {
                        // Looks the file up before anything is recorded; a code that leads to no
                        // file gives an empty address and no session row.
                        const TLigneAnnuaire dossier = O.Session.ChoisirDossier(Code);
                        if (dossier.EstVide())
                            return QString();
                        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
                        // The row is written before the address is returned, so the identifier is
                        // known by the time the page is opened. The e-mail and variables are left
                        // empty; TTovelaNet is the service that fills them.
                        B.Connexion().ExecuterParametree(
                            u"INSERT INTO SESSION_TOVELA (UUID, COL_CODE, ADR_CODE, EMAIL, VARIABLES) "
                            "VALUES (?, ?, ?, '', '')"_s,
                            {uuid, O.Session.Collaborateur(), dossier.Texte(u"code"_s)});
                        return ReglagesAnnuaire::UrlSuiteWeb() + u"?UUID="_s + uuid;
                    });
            })
        .Fonction<QString()>(u"RecupererDateHeureServeur"_s,
                             [](C& O) {
                                 return O.Session.Connecte(u"RecupererDateHeureServeur"_s, {}, QString(),
                                                           [](TBaseAnnuaire& B) {
                                                               // The server formats its own clock, so the
                                                               // workstation's time and settings play no part: for
                                                               // example "05/03/2024 14:07:09".
                                                               return B
                                                                   .Ligne(u"SELECT DATE_FORMAT(NOW(), "
                                                                          "'%d/%m/%Y %H:%i:%s') AS D"_s)
                                                                   .Texte(u"D"_s);
                                                           });
                             })
        .Fonction<QString()>(u"CreerChaineConnexionCryptee"_s,
                             [](C& O) { return O.ChaineConnexion(u"CreerChaineConnexionCryptee"_s, QString()); })
        .Fonction<QString(QString)>(u"CreerChaineConnexionCrypteeParAdrCode"_s,
                                    [](C& O, const QString& Code) {
                                        return O.ChaineConnexion(u"CreerChaineConnexionCrypteeParAdrCode"_s, Code);
                                    })
        // A login never travels in an address.
        .Fonction<QString()>(u"CreerUrlConnexionCryptee"_s,
                             [refus](C& O) {
                                 // The false of refus is dropped: this member answers a text, so
                                 // the refusal shows as an empty one with the reason in the error.
                                 refus(O, u"CreerUrlConnexionCryptee"_s, {}, TexteSansUrlConnexion);
                                 return QString();
                             })
        .Fonction<QString(QString)>(u"CreerUrlConnexionCrypteeParAdrCode"_s, [refus](C& O, const QString& Code) {
            refus(O, u"CreerUrlConnexionCrypteeParAdrCode"_s, {Code}, TexteSansUrlConnexion);
            return QString();
        });
}

void DeclarerConnexion(TComposantNet& Composant)
{
    using C = TConnexionNet;
    using PD = std::shared_ptr<TDossierNet>;
    using PL = std::shared_ptr<TLigneNet>;
    using PT = std::shared_ptr<TTableauChainesNet>;
    // One declaration is filled in two steps: the members below, then those DeclarerConnexionSuite
    // adds to the same object at the end.
    TDeclarationTypeNet<C> connexion(Composant.AjouterType(TypeConnexion));
    DeclarerMembresService(connexion)
        .Constructeur([] { return std::make_shared<C>(); })
        .Propriete<QString>(u"errmsg"_s, [](C& O) { return O.Session.Erreur(); })
        .Propriete<QString>(u"errmsgcomplet"_s, [](C& O) { return O.Session.ErreurComplete(); })
        .Propriete<bool>(u"isConnexionNomade"_s, [](C&) { return false; })
        .Propriete<bool>(u"isNomade"_s, [](C&) { return false; })
        .Fonction<bool(QString, bool)>(u"setLog"_s,
                                       [](C& O, const QString& Fichier, bool Reinit) {
                                           // The trace is set before the call is traced, so this
                                           // line already goes where the new setting says.
                                           const bool ok = O.Session.DefinirTrace(Fichier, Reinit);
                                           O.Session.Tracer(u"setLog"_s, {Fichier, Reinit ? u"True"_s : u"False"_s});
                                           return ok;
                                       })
        .Fonction<bool(QString, QString, QString, QString)>(
            u"Connect"_s,
            [](C& O, const QString& U, const QString& M, const QString& S, const QString& B) {
                // The mask takes the password's place, which keeps the number and order of the
                // arguments readable.
                O.Session.Tracer(u"Connect"_s, {U, TSessionAnnuaire::Masque, S, B});
                return O.Session.Connecter(U, M, S, B);
            })
        .Fonction<bool(QString, QString, QString, QString)>(
            u"ConnectavecIHM"_s,
            [](C& O, const QString& U, const QString& S, const QString& B, const QString& T) {
                O.Session.Tracer(u"ConnectavecIHM"_s, {U, S, B, T});
                return O.Session.ConnecterAvecIHM(U, S, B, T);
            })
        .Fonction<void()>(u"Deconnect"_s,
                          [](C& O) {
                              O.Session.Tracer(u"Deconnect"_s);
                              O.Session.Deconnecter();
                          })
        .Fonction<void()>(u"DeconnectMaintenance"_s, [](C&) {})
        .Fonction<void()>(u"SupprimerConnexionsEnAttente"_s, [](C&) {})
        .Fonction<void()>(u"SupprimerConnexionOrsaEnAttente"_s, [](C&) {})
        .Fonction<void()>(u"SupprimerConnexionSystemeEnAttente"_s, [](C&) {})
        .Fonction<QString()>(u"getServer"_s,
                             [](C& O) { return O.Session.Base() ? O.Session.Base()->Serveur() : QString(); })
        .Fonction<QString()>(u"getDatabase"_s,
                             [](C& O) { return O.Session.Base() ? O.Session.Base()->Base() : QString(); })
        .Fonction<bool()>(u"isMariaDb"_s, [](C& O) { return bool(O.Session.Base()); })
        .Fonction<PL()>(u"getCollab"_s,
                        [](C& O) {
                            return O.Session.Connecte(u"getCollab"_s, {}, PL(), [&](TBaseAnnuaire& B) {
                                // The row is a copy that can be changed: one more column is set on
                                // it, and neither the base nor any other row sees it.
                                TLigneAnnuaire l = B.Ligne(u"SELECT * FROM COLLABORATEUR WHERE Code = %1"_s.arg(
                                    B.Litteral(O.Session.Collaborateur())));
                                // Only the collaborator of this connection,
                                // and only his password as typed at login.
                                l.Definir(u"MotpasseCrypte"_s,
                                          CrypterMotDePasse(O.Session.MotDePasse(),
                                                            ReglagesComposantClient::CleLancement(), false));
                                return Objet(TypeCollaborateur, l);
                            });
                        })
        .Fonction<PL(QString)>(
            u"getCompteQELSys"_s,
            [](C& O, const QString& Phrase) {
                return O.Session.Connecte(u"getCompteQELSys"_s, {TSessionAnnuaire::Masque}, PL(), [&](TBaseAnnuaire& B) {
                    const QByteArray attendue = ReglagesComposantClient::PhraseCompteSysteme().toUtf8();
                    const QByteArray recue = Phrase.toUtf8();
                    // The lengths are compared first because CRYPTO_memcmp reads as many bytes
                    // from both sides. It takes the same time wherever the texts differ, unlike an
                    // ordinary comparison that stops at the first difference.
                    if (attendue.size() != recue.size()
                        || CRYPTO_memcmp(attendue.constData(), recue.constData(), size_t(attendue.size())) != 0) {
                        O.Session.Echec(u"Authentification du compte système refusée."_s);
                        return PL();
                    }
                    // One account is expected and one row taken. Its password is stored encrypted
                    // and decrypted only once the phrase has matched.
                    const TLigneAnnuaire compte = B.Ligne(u"SELECT LOGIN, MDP_CHIFFRE FROM COMPTE_SYSTEME LIMIT 1"_s);
                    if (compte.EstVide()) {
                        O.Session.Echec(u"Aucun compte système n'est enregistré."_s);
                        return PL();
                    }
                    // A fresh row with just the two columns the system account type exposes, so
                    // the encrypted form does not go along.
                    TLigneAnnuaire l;
                    l.Definir(u"login"_s, compte.Texte(u"LOGIN"_s));
                    l.Definir(
                        u"password"_s,
                        CryptageAES::Decrypter(ReglagesAnnuaire::CleCompteSysteme(), compte.Texte(u"MDP_CHIFFRE"_s)));
                    return Objet(TypeSysteme, l);
                });
            })
        // Firms.
        .Fonction<qint32()>(u"getNbCabinetsAutorises"_s,
                            [](C& O) {
                                // Emptied outside the work, like the client-file cursor, so a
                                // failure leaves no older list to read.
                                O.Session.CurseurSocietes.clear();
                                return O.Session.Connecte(u"getNbCabinetsAutorises"_s, {}, qint32(0), [&](TBaseAnnuaire&) {
                                    for (const QString& code : O.Session.Cabinets())
                                        O.Session.CurseurSocietes << O.Session.LigneCabinet(code);
                                    // getCabinetAutorises accepts the positions below this number
                                    // and answers null for others.
                                    return qint32(O.Session.CurseurSocietes.size());
                                });
                            })
        .Fonction<PL(qint32)>(u"getCabinetAutorises"_s,
                              [](C& O, qint32 I) { return Objet(TypeSociete, O.Session.CurseurSocietes.value(I)); })
        .Fonction<qint32(QString)>(
            u"RecupererListeSocieteAutorisesCollab"_s,
            [](C& O, const QString& Collab) {
                O.Session.CurseurSocietes.clear();
                return O.Session.Connecte(
                    u"RecupererListeSocieteAutorisesCollab"_s, {Collab}, qint32(0), [&](TBaseAnnuaire& B) {
                        // Gives the firms both collaborators have in common: those recorded for
                        // Collab, narrowed to those the session sees. The rows themselves come
                        // from the session.
                        for (const TLigneAnnuaire& l :
                             B.Lignes(u"SELECT SOC_CODE FROM COLLAB_CABINET WHERE COL_CODE = %1 AND SOC_CODE %2 "
                                      "ORDER BY SOC_CODE"_s.arg(B.Litteral(Collab), O.Session.FiltreCabinets())))
                            O.Session.CurseurSocietes << O.Session.LigneCabinet(l.Texte(u"SOC_CODE"_s));
                        return qint32(O.Session.CurseurSocietes.size());
                    });
            })
        .Fonction<PL(qint32)>(u"RecupererCabinietAurorise"_s,
                              [](C& O, qint32 I) { return Objet(TypeSociete, O.Session.CurseurSocietes.value(I)); })
        .Fonction<bool(QString)>(u"VerifierPresenceCabinet"_s,
                                 [](C& O, const QString& Code) {
                                     return O.Session.Connecte(u"VerifierPresenceCabinet"_s, {Code}, false,
                                                       [&](TBaseAnnuaire&) { return O.Session.VoitCabinet(Code); });
                                 })
        .Fonction<PL(QString)>(u"getCabinetParCodeDossier"_s,
                               [](C& O, const QString& Code) {
                                   // Goes through the client file, so the firm is given only when
                                   // the file itself is visible.
                                   const PD d = O.DossierParCode(u"getCabinetParCodeDossier"_s, Code);
                                   return d ? d->Societe() : PL();
                               })
        // Client files.
        .Fonction<PD(QString)>(u"getDossier"_s,
                               [](C& O, const QString& Code) { return O.DossierParCode(u"getDossier"_s, Code); })
        .Fonction<PD(QString)>(u"getDossierParSIRET"_s,
                               [](C& O, const QString& Siret) {
                                   // The number is compared as given. If several files carry it,
                                   // the first row the server returns is the answer, as no order
                                   // is asked.
                                   return O.DossierOu(u"getDossierParSIRET"_s, Siret, [&](TBaseAnnuaire& B) -> QString {
                                       return u"SIRET = "_s + B.Litteral(Siret);
                                   });
                               })
        .Fonction<PD(QString)>(
            u"RecupererDossierCabinet"_s,
            [](C& O, const QString& Cabinet) {
                return O.DossierOu(u"RecupererDossierCabinet"_s, Cabinet, [&](TBaseAnnuaire&) -> QString {
                    // FALSE makes the query match nothing, so a firm that is not visible ends as a
                    // null file like any other miss.
                    if (!O.Session.VoitCabinet(Cabinet))
                        return u"FALSE"_s;
                    // The firm's own client file is found by the identifier kept in the firm's
                    // row.
                    return u"adrid = %1"_s.arg(O.Session.LigneCabinet(Cabinet).Entier64(u"ADRID_DOSSIER"_s));
                });
            })
        // Whether the file exists at all, whichever firm it belongs to.
        .Fonction<bool(QString)>(
            u"isDossierExiste"_s,
            [](C& O, const QString& Code) {
                return O.Session.Connecte(u"isDossierExiste"_s, {Code}, false, [&](TBaseAnnuaire& B) {
                    // The one client-file lookup here without the filter on firms: it answers
                    // whether the code is taken, and gives nothing else of the file.
                    return !B.Ligne(u"SELECT code FROM DOSSIER WHERE code = %1"_s.arg(B.Litteral(Code.trimmed())))
                                .EstVide();
                });
            })
        .Fonction<bool(QString)>(u"isDossierAutorise"_s,
                                 [](C& O, const QString& AdrId) {
                                     return O.Session.Connecte(u"isDossierAutorise"_s, {AdrId}, false, [&](TBaseAnnuaire& B) {
                                         // The condition is on r.adrid, which the request ties to
                                         // d.adrid: the answer is true when the logged-in
                                         // collaborator has at least one right on that file and
                                         // its firm is visible.
                                         return !B.Lignes(
                                                      O.RequeteDroits(u"d.code"_s, u"DROIT_DOSSIER"_s,
                                                                      u" AND r.adrid = %1"_s.arg(AdrId.toLongLong())))
                                                     .isEmpty();
                                     });
                                 })
        .Fonction<bool(QString)>(u"isDossierQVZ"_s,
                                 [](C& O, const QString& AdrId) {
                                     // Takes the file's identifier, where IsDravo takes its code.
                                     // A null file gives false.
                                     const PD d = O.DossierParAdrId(u"isDossierQVZ"_s, AdrId);
                                     return d && d->Ligne(u"QVZ"_s).Booleen(u"QVZ"_s);
                                 })
        .Fonction<bool(QString)>(u"isDossierNetEntreprise"_s,
                                 [](C& O, const QString& AdrId) {
                                     const PD d = O.DossierParAdrId(u"isDossierNetEntreprise"_s, AdrId);
                                     return d && d->Ligne(u"NET_ENTREPRISE"_s).Booleen(u"NET_ENTREPRISE"_s);
                                 })
        .Fonction<qint32()>(u"getNbDossiersAutorises"_s,
                            [](C& O) {
                                // Both branches go through Curseur, so the old list is emptied
                                // even without a connection; only the building of the request,
                                // which needs the base, is avoided.
                                return O.Session.EstConnecte()
                                    ? O.Curseur(u"getNbDossiersAutorises"_s, {},
                                                O.RequeteDroits(ColonnesListe, u"DROIT_DOSSIER"_s, QString()))
                                    : O.Curseur(u"getNbDossiersAutorises"_s, {}, QString());
                            })
        .Fonction<PD(qint32)>(u"getDossierAutorise"_s, [](C& O, qint32 I) { return O.Element(I); })
        .Fonction<PT()>(u"CodesDossiersAutorises"_s,
                        [](C& O) {
                            return O.Session.Connecte(u"CodesDossiersAutorises"_s, {}, PT(), [&](TBaseAnnuaire&) {
                                // Built inside the work, where the base is present, so no test on
                                // the connection is needed as in the counting members.
                                return O.Codes(O.RequeteDroits(u"d.code"_s, u"DROIT_DOSSIER"_s, QString()));
                            });
                        })
        // Production, by product code.
        .Fonction<qint32(TProduit, QString)>(
            u"getNbDossierAutorisesProduction"_s,
            [](C& O, TProduit P, const QString& Cabinet) {
                const QStringList arguments{QString::number(int(P)), Cabinet};
                if (!O.Session.EstConnecte())
                    return O.Curseur(u"getNbDossierAutorisesProduction"_s, arguments, QString());
                // The two conditions can simply be joined because each begins with its own AND:
                // product 3 in firm "C1" gives " AND r.PRODUIT = 3 AND d.SOC_CODE = 'C1'".
                return O.Curseur(
                    u"getNbDossierAutorisesProduction"_s, arguments,
                    O.RequeteDroits(ColonnesListe, u"DROIT_DOSSIER"_s, O.Produit(P) + O.DansCabinet(Cabinet)));
            })
        .Fonction<PD(qint32)>(u"DossierAutoriseProduction"_s, [](C& O, qint32 I) { return O.Element(I); })
        .Fonction<PT(TProduit, QString)>(
            u"CodesDossierAutorisesProduction"_s,
            [](C& O, TProduit P, const QString& Cabinet) {
                return O.Session.Connecte(u"CodesDossierAutorisesProduction"_s, {QString::number(int(P)), Cabinet}, PT(),
                                  [&](TBaseAnnuaire&) {
                                      // The same conditions as the count above, but given at once
                                      // as an array; the session's list does not change.
                                      return O.Codes(O.RequeteDroits(u"d.code"_s, u"DROIT_DOSSIER"_s,
                                                                     O.Produit(P) + O.DansCabinet(Cabinet)));
                                  });
            })
        .Fonction<qint32(TProduit, QString)>(
            u"getNbDossiersPortefeuilleProduction"_s,
            [](C& O, TProduit P, const QString& Cabinet) {
                const QStringList arguments{QString::number(int(P)), Cabinet};
                if (!O.Session.EstConnecte())
                    return O.Curseur(u"getNbDossiersPortefeuilleProduction"_s, arguments, QString());
                // The same request on PORTEFEUILLE instead of DROIT_DOSSIER: the files in the
                // collaborator's portfolio, not all those he has a right on.
                return O.Curseur(
                    u"getNbDossiersPortefeuilleProduction"_s, arguments,
                    O.RequeteDroits(ColonnesListe, u"PORTEFEUILLE"_s, O.Produit(P) + O.DansCabinet(Cabinet)));
            })
        .Fonction<PD(qint32)>(u"getPortefeuilleProductionAvecParcours"_s, [](C& O, qint32 I) { return O.Element(I); })
        .Fonction<QString(TProduit)>(u"getVersionProduit"_s,
                                     [](C& O, TProduit P) {
                                         return O.Session.Connecte(u"getVersionProduit"_s, {QString::number(int(P))}, QString(),
                                                           [&](TBaseAnnuaire& B) {
                                                               // A product without a recorded version gives an
                                                               // empty text; setVersionProduit writes the row read
                                                               // here.
                                                               return B
                                                                   .Ligne(u"SELECT VERSION FROM VERSION_PRODUIT "
                                                                          "WHERE PRODUIT = %1"_s.arg(int(P)))
                                                                   .Texte(u"VERSION"_s);
                                                           });
                                     })
        .Fonction<QString(TProduit, QString)>(u"getValeurParametre"_s, [](C& O, TProduit P, const QString& Entree) {
            return O.Session.Connecte(
                u"getValeurParametre"_s, {QString::number(int(P)), Entree}, QString(), [&](TBaseAnnuaire& B) {
                    // The number goes in first and the quoted entry last. Chained calls of arg
                    // scan the text anew each time, so a "%" in an entry placed first could be
                    // taken for a place to fill.
                    return B
                        .Ligne(u"SELECT VALEUR FROM PARAMETRE WHERE PRODUIT = %1 AND ENTREE = %2"_s.arg(int(P)).arg(
                            B.Litteral(Entree)))
                        .Texte(u"VALEUR"_s);
                });
        });
    // Passed by reference, so the remaining members join the same type.
    DeclarerConnexionSuite(connexion);
}

void DeclarerDossier(TComposantNet& Composant)
{
    using D = TDossierNet;
    // Texts, numbers and flags come from the three name lists. Eight of the texts, from
    // depenseRecette to typeRegimeFiscal, are declared again further down with a setter as well.
    TDeclarationTypeNet<D> declaration(Composant.AjouterType(TypeDossier));
    // The name is captured by copy: the lambda is called long after the loop variable is gone.
    for (const QString& nom : TextesDossier)
        declaration.Propriete<QString>(nom, [nom](D& O) { return O.Texte(nom); });
    // The name appears twice on purpose: Ligne uses it to decide whether the row must be
    // completed, Entier to read the value.
    for (const QString& nom : EntiersDossier)
        declaration.Propriete<qint32>(nom, [nom](D& O) { return O.Ligne(nom).Entier(nom); });
    for (const QString& nom : BooleensDossier)
        declaration.Propriete<bool>(nom, [nom](D& O) { return O.Ligne(nom).Booleen(nom); });
    // Related files are not kept by this directory: none.
    for (const QString& nom :
         {u"Conseil"_s, u"dossierAssujettiUnique"_s, u"OGA"_s, u"prescripteur"_s, u"SIE"_s, u"societeMere"_s})
        declaration.Propriete<std::shared_ptr<D>>(nom, [](D&) { return std::shared_ptr<D>(); });
    declaration.Propriete<double>(u"nombrePart"_s, [](D& O) { return O.Ligne(u"nombrePart"_s).Reel(u"nombrePart"_s); })
        .Propriete<std::shared_ptr<TLigneNet>>(u"societe"_s, [](D& O) { return O.Societe(); })
        .Propriete<std::shared_ptr<TLigneNet>>(u"exerciceCourant"_s, [](D& O) { return O.Exercice(u"courant <> 0"_s); })
        .Propriete<std::shared_ptr<TTableauChainesNet>>(
            u"optionTovela"_s,
            [](D& O) {
                // Empty parts are dropped: "A;;B" gives "A" and "B", and an empty column gives an
                // array without elements instead of one empty text.
                return std::make_shared<TTableauChainesNet>(
                    O.Ligne(u"OPTION_TOVELA"_s).Texte(u"OPTION_TOVELA"_s).split(u';', Qt::SkipEmptyParts));
            })
        .Fonction<qint32()>(u"nbBanques"_s, [](D& O) { return qint32(O.Banques().size()); })
        .Fonction<std::shared_ptr<TLigneNet>(qint32)>(
            u"banque"_s, [](D& O, qint32 I) { return Objet(TypeBanque, O.Banques().value(I)); })
        .Fonction<std::shared_ptr<TLigneNet>(QString)>(u"RecupererExerciceParCode"_s, [](D& O, const QString& Code) {
            // Exercice adds the condition as it is, so the code is quoted here.
            return O.Exercice(u"code = %1"_s.arg(O.Base()->Litteral(Code)));
        });
    // Set by the program on this object only.
    for (const QString& nom : {u"depenseRecette"_s, u"integrationFiscale"_s, u"jurCodeInsee"_s, u"regimeFiscal"_s,
                               u"regimeImposition"_s, u"regimeTva"_s, u"tenue"_s, u"typeRegimeFiscal"_s})
        declaration.Propriete<QString>(
            nom, [nom](D& O) { return O.Ligne(nom).Texte(nom); },
            [nom](D& O, const QString& Valeur) { O.Definir(nom, Valeur); });
    using PL = std::shared_ptr<TLigneNet>;
    // Correspondents, related files, their collaborators and countries are
    // not kept by this directory: none, or empty.
    declaration
        .Constructeur<std::shared_ptr<TObjetNet>, std::shared_ptr<TObjetNet>>(
            [](const std::shared_ptr<TObjetNet>& Dossier, const std::shared_ptr<TObjetNet>&) {
                // The cast answers null both for no object and for one of another type, and both
                // are refused alike. The second argument is accepted and not used.
                const auto* source = dynamic_cast<const D*>(Dossier.get());
                if (!source)
                    throw EExceptionNet(u"System.ArgumentException"_s, u"Un objet %1 est attendu."_s.arg(TypeDossier));
                // The new object has its own row: a value set on it afterwards does not reach the
                // source, nor the other way round.
                return source->Copie();
            })
        .Fonction<PL(qint32)>(u"getRelCorrespondant"_s, [](D&, qint32) { return PL(); })
        .Fonction<PL(qint32)>(u"getRelDossier"_s, [](D&, qint32) { return PL(); })
        .Fonction<qint32(qint32)>(u"getNbCorrespondant"_s, [](D&, qint32) { return qint32(0); })
        .Fonction<PL(qint32)>(u"getCorrespondantPosition"_s, [](D&, qint32) { return PL(); })
        .Fonction<PL(QString)>(u"getcorrespondant"_s, [](D&, const QString&) { return PL(); })
        .Fonction<PL(QString)>(u"getcorrespondantRelation"_s, [](D&, const QString&) { return PL(); })
        .Fonction<PL(QString, QString, QString, QString)>(
            u"getcorrespondantCivilite"_s,
            [](D&, const QString&, const QString&, const QString&, const QString&) { return PL(); })
        .Fonction<std::shared_ptr<D>(QString)>(u"getdossierRelation"_s,
                                               [](D&, const QString&) { return std::shared_ptr<D>(); })
        .Fonction<PL(qint32)>(u"getcollaborateur"_s, [](D&, qint32) { return PL(); })
        .Fonction<std::shared_ptr<TTableauChainesNet>(QString)>(
            u"RecupererExoCodeDossier"_s,
            [](D& O, const QString&) {
                // The argument is not used: the years are those of this very file, oldest start
                // first, and they are read again at each call.
                QStringList codes;
                for (const TLigneAnnuaire& l :
                     O.Base()->Lignes(u"SELECT code FROM EXERCICE WHERE adrid = %1 ORDER BY "
                                      "dateDebut"_s.arg(O.Ligne(u"adrid"_s).Entier64(u"adrid"_s))))
                    codes << l.Texte(u"code"_s);
                return std::make_shared<TTableauChainesNet>(codes);
            })
        .Fonction<QString(QString)>(u"GetLibPays"_s, [](D&, const QString&) { return QString(); })
        .Fonction<QString(QString)>(u"GetCodePays2"_s, [](D&, const QString&) { return QString(); })
        .Fonction<QString(QString)>(u"GetLibPays2"_s, [](D&, const QString&) { return QString(); })
        // Nothing is synchronised elsewhere.
        .Fonction<bool(qint32)>(u"isSynchroNecessaire"_s, [](D&, qint32) { return false; })
        .Fonction<void(qint32)>(u"MajSynchro"_s, [](D&, qint32) {});
}

// A type whose properties read the columns of the same names.
TDeclarationTypeNet<TLigneNet> DeclarerLigne(TComposantNet& Composant, const QString& Type, const QStringList& Textes,
                                             const QStringList& Booleens = {}, const QStringList& Entiers64 = {})
{
    using L = TLigneNet;
    // Works for a type whose object is only its row. A column missing from the row gives an empty
    // text, false or 0, so a type may declare more names than the base holds.
    TDeclarationTypeNet<L> declaration(Composant.AjouterType(Type));
    for (const QString& nom : Textes)
        declaration.Propriete<QString>(nom, [nom](L& O) { return O.Ligne().Texte(nom); });
    for (const QString& nom : Booleens)
        declaration.Propriete<bool>(nom, [nom](L& O) { return O.Ligne().Booleen(nom); });
    for (const QString& nom : Entiers64)
        declaration.Propriete<qint64>(nom, [nom](L& O) { return O.Ligne().Entier64(nom); });
    // Returned so that the caller can go on declaring, as Creer does for collaborators and the
    // system account.
    return declaration;
}

// A type of the directory made as a copy of an object of the same type.
void ConstruirePar(TDeclarationTypeNet<TLigneNet>& Declaration, const QString& Type)
{
    // Type is captured by copy for the later calls; it is both the type demanded of the source and
    // the type of the copy.
    Declaration.Constructeur<std::shared_ptr<TObjetNet>>(
        [Type](const std::shared_ptr<TObjetNet>& Source) { return CopieLigne(Type, Source); });
}

// The types the directory declares but keeps no row of (correspondents,
// relations, securities, activities), the filter of client files and the
// environment.
void DeclarerAutresTypes(TComposantNet& Composant)
{
    using L = TLigneNet;
    // Declared so that the program finds the type and its properties, although the members that
    // would give a correspondent answer null.
    auto correspondant = DeclarerLigne(Composant, TypeCorrespondant,
                                       {u"adresse1"_s,
                                        u"adresse2"_s,
                                        u"adresse3"_s,
                                        u"code"_s,
                                        u"codeInseeNaissance"_s,
                                        u"codePays"_s,
                                        u"codePaysNaissance"_s,
                                        u"codePostal"_s,
                                        u"codeTitre"_s,
                                        u"date1"_s,
                                        u"date2"_s,
                                        u"dateNaissance"_s,
                                        u"departementNaissance"_s,
                                        u"email"_s,
                                        u"fax"_s,
                                        u"gsm"_s,
                                        u"id"_s,
                                        u"liste1"_s,
                                        u"liste2"_s,
                                        u"liste3"_s,
                                        u"liste4"_s,
                                        u"memo"_s,
                                        u"nif"_s,
                                        u"nom"_s,
                                        u"nomMarital"_s,
                                        u"prenom"_s,
                                        u"tel1"_s,
                                        u"tel2"_s,
                                        u"texte1"_s,
                                        u"texte2"_s,
                                        u"texte3"_s,
                                        u"texte4"_s,
                                        u"urlWeb"_s,
                                        u"ville"_s,
                                        u"villeNaissance"_s});
    // Read as double and widened, because the row has no reader for long double.
    for (const QString& nom : {u"chiffre1"_s, u"chiffre2"_s})
        correspondant.Propriete<long double>(nom,
                                             [nom](L& O) { return static_cast<long double>(O.Ligne().Reel(nom)); });
    DeclarerLigne(Composant, TypeRelationCorrespondant, {u"CorId"_s, u"NbParts"_s});
    DeclarerLigne(Composant, TypeRelationDossier, {u"AdrId"_s, u"NbParts"_s});
    auto securite = DeclarerLigne(Composant, TypeSecurite, {u"Code"_s, u"Libelle"_s});
    // Securities and activities can be built from an object of the same type; the two relation
    // types above get no constructor.
    ConstruirePar(securite, TypeSecurite);
    auto activite = DeclarerLigne(Composant, TypeActivite, {u"Code"_s, u"Libelle"_s});
    ConstruirePar(activite, TypeActivite);

    using F = TFiltreDossierNet;
    using PT = std::shared_ptr<TTableauChainesNet>;
    // The setters only store what they receive, and Filtrer reads it when the count is asked.
    // Arrays and the date are shared, not copied: a change the program makes to the array later
    // counts at the next filtering.
    TDeclarationTypeNet<F>(Composant.AjouterType(TypeFiltreDossier))
        .Constructeur([] { return std::make_shared<F>(); })
        .Propriete<qint64>(
            u"adrId"_s, [](F& O) { return O.AdrId; }, [](F& O, qint64 V) { O.AdrId = V; })
        .Propriete<QString>(
            u"CodeGroupe"_s, [](F& O) { return O.CodeGroupe; }, [](F& O, const QString& V) { O.CodeGroupe = V; })
        .Propriete<QString>(
            u"sEtabCode"_s, [](F& O) { return O.EtabCode; }, [](F& O, const QString& V) { O.EtabCode = V; })
        .Propriete<QString>(
            u"sGenreCode"_s, [](F& O) { return O.GenreCode; }, [](F& O, const QString& V) { O.GenreCode = V; })
        .Propriete<PT>(
            u"CodesMissions"_s, [](F& O) { return O.CodesMissions; }, [](F& O, const PT& V) { O.CodesMissions = V; })
        .Propriete<PT>(
            u"CollaborateursLies"_s, [](F& O) { return O.CollaborateursLies; },
            [](F& O, const PT& V) { O.CollaborateursLies = V; })
        .Propriete<PT>(
            u"tabEtabCode"_s, [](F& O) { return O.TabEtabCode; }, [](F& O, const PT& V) { O.TabEtabCode = V; })
        .Propriete<std::shared_ptr<TDateTimeNet>>(
            u"DateSortieLimite"_s, [](F& O) { return O.DateSortieLimite; },
            [](F& O, const std::shared_ptr<TDateTimeNet>& V) { O.DateSortieLimite = V; });

    // The names must match those Environnement defines on the object it returns.
    auto environnement = DeclarerValeurs(Composant, TypeEnvironnement);
    AjouterProprietes<QString>(environnement,
                               {u"code"_s, u"libelle"_s, u"srvCommun"_s, u"srvData"_s, u"srvCommunQELPaie"_s,
                                u"srvDataQELPaie"_s, u"codeCabinetDareze"_s, u"codeCabinetPaie"_s,
                                u"cheminEnvOrsaPaie"_s, u"jsnSup"_s});
    // Declared as integers because Environnement stores these two through Entier; their text forms
    // are the codeCabinet properties above.
    AjouterProprietes<qint32>(environnement, {u"codeProductionDareze"_s, u"codeProductionPaie"_s});
}

// The connection-string service: no connection needed; its trace masks the
// strings, the keys and the passwords.
class TERPNet : public TServiceNet
{
public:
    QString NomTypeNet() const override { return TypeERP; }

    std::shared_ptr<TLigneNet> Decrypter(const QString& Membre, const QString& Chaine, const QString& Cle,
                                         const QStringList& Trace)
    {
        // The caller gives the trace ready-made, since its two members have different arguments
        // and both hide theirs behind the mask.
        Session.Tracer(Membre, Trace);
        QString erreur;
        // Without a result, erreur holds the detail. The program gets null and reads the reason in
        // the error texts instead of receiving an exception.
        const std::optional<TChaineConnexion> chaine = ChaineConnexionAES::Dechiffrer(Chaine, Cle, erreur);
        if (!chaine) {
            Session.Echec(u"Chaîne de connexion illisible."_s, erreur);
            return nullptr;
        }
        Session.EffacerErreur();
        // Five columns named like the properties DeclarerERP gives the type; a name changed here
        // alone would make its property read empty.
        TLigneAnnuaire l;
        l.Definir(u"login"_s, chaine->Login);
        l.Definir(u"motDePasse"_s, chaine->MotDePasse);
        l.Definir(u"serveur"_s, chaine->Serveur);
        l.Definir(u"bDD"_s, chaine->BDD);
        l.Definir(u"codeDossier"_s, chaine->CodeDossier);
        return std::make_shared<TLigneNet>(TypeChaine, l);
    }
};

void DeclarerERP(TComposantNet& Composant)
{
    using E = TERPNet;
    using PL = std::shared_ptr<TLigneNet>;
    // A copy for the lambdas below, which put it wherever an argument must not be written out.
    const QString masque = TSessionAnnuaire::Masque;
    TDeclarationTypeNet<E> erp(Composant.AjouterType(TypeERP));
    DeclarerMembresService(erp)
        .Constructeur([] { return std::make_shared<E>(); })
        .Propriete<QString>(u"errmsg"_s, [](E& O) { return O.Session.Erreur(); })
        .Propriete<QString>(u"errmsgcomplet"_s, [](E& O) { return O.Session.ErreurComplete(); })
        .Fonction<bool(QString, bool)>(
            u"setLog"_s,
            [](E& O, const QString& Fichier, bool Reinit) { return O.Session.DefinirTrace(Fichier, Reinit); })
        .Fonction<void()>(u"Deconnect"_s, [](E&) {})
        .Fonction<PL(QString, QString)>(
            u"DecrypterChaineConnexion"_s,
            [masque](E& O, const QString& Chaine, const QString& Cle) {
                // Two masks, as both the string and the key are hidden; the member without a key
                // has one argument and passes one.
                return O.Decrypter(u"DecrypterChaineConnexion"_s, Chaine, Cle, {masque, masque});
            })
        .Fonction<PL(QString)>(u"DecrypterChaineConnexionSansCle"_s,
                               [masque](E& O, const QString& Chaine) {
                                   // Uses the key of the settings, the same that encrypts in
                                   // CrypterChaineConnexion: what that member makes can be read
                                   // here without giving a key.
                                   return O.Decrypter(u"DecrypterChaineConnexionSansCle"_s, Chaine,
                                                      ReglagesAnnuaire::CleChaineConnexion(), {masque});
                               })
        .Fonction<QString(QString, QString, QString, QString, QString)>(
            u"CrypterChaineConnexion"_s,
            [masque](E& O, const QString& Login, const QString& Mdp, const QString& Serveur, const QString& Bdd,
                     const QString& Dossier) {
                // Login, server, base and file are traced as they are; the password appears as the
                // mask, and the resulting string is not traced.
                O.Session.Tracer(u"CrypterChaineConnexion"_s, {Login, masque, Serveur, Bdd, Dossier});
                O.Session.EffacerErreur();
                return ChaineConnexionAES::Chiffrer({Login, Mdp, Serveur, Bdd, Dossier},
                                                    ReglagesAnnuaire::CleChaineConnexion());
            });
    TDeclarationTypeNet<TLigneNet> chaine(Composant.AjouterType(TypeChaine));
    chaine.Constructeur<QString, QString, QString, QString, QString>([](const QString& Login, const QString& MotDePasse,
                                                                        const QString& Serveur, const QString& Base,
                                                                        const QString& Dossier) {
        // The same columns as in TERPNet::Decrypter, so an object the program builds and one it
        // gets by decrypting read alike.
        TLigneAnnuaire l;
        l.Definir(u"login"_s, Login);
        l.Definir(u"motDePasse"_s, MotDePasse);
        l.Definir(u"serveur"_s, Serveur);
        l.Definir(u"bDD"_s, Base);
        l.Definir(u"codeDossier"_s, Dossier);
        return std::make_shared<TLigneNet>(TypeChaine, l);
    });
    for (const QString& nom : {u"bDD"_s, u"codeDossier"_s, u"login"_s, u"motDePasse"_s, u"serveur"_s})
        chaine.Propriete<QString>(nom, [nom](TLigneNet& O) { return O.Ligne().Texte(nom); });
}

// The support service: a collaborator's login, then the form's address with
// its four values as percent-encoded query parameters.
class TZendeskNet : public TServiceNet
{
public:
    QString NomTypeNet() const override { return TypeZendesk; }
};

void DeclarerZendesk(TComposantNet& Composant)
{
    using Z = TZendeskNet;
    // The error, trace and login members repeat those of the connection service: each service
    // object has its own session, so it logs in and keeps its error separately.
    TDeclarationTypeNet<Z> zendesk(Composant.AjouterType(TypeZendesk));
    DeclarerMembresService(zendesk)
        .Constructeur([] { return std::make_shared<Z>(); })
        .Propriete<QString>(u"errmsg"_s, [](Z& O) { return O.Session.Erreur(); })
        .Propriete<QString>(u"errmsgcomplet"_s, [](Z& O) { return O.Session.ErreurComplete(); })
        .Fonction<bool(QString, bool)>(
            u"setLog"_s,
            [](Z& O, const QString& Fichier, bool Reinit) { return O.Session.DefinirTrace(Fichier, Reinit); })
        .Fonction<bool(QString, QString, QString, QString)>(
            u"Connect"_s,
            [](Z& O, const QString& U, const QString& M, const QString& S, const QString& B) {
                O.Session.Tracer(u"Connect"_s, {U, TSessionAnnuaire::Masque, S, B});
                return O.Session.Connecter(U, M, S, B);
            })
        .Fonction<void()>(u"Deconnect"_s, [](Z& O) { O.Session.Deconnecter(); })
        .Fonction<QString(qint32, QString, QString, QString)>(
            u"ObtenirUrlFormulaire"_s,
            [](Z& O, qint32 Logiciel, const QString& Version, const QString& Sujet,
               const QString& Description) -> QString {
                // Only the software and version are traced; the subject and the description, typed
                // by a person, are not.
                O.Session.Tracer(u"ObtenirUrlFormulaire"_s, {QString::number(Logiciel), Version});
                // Checked by hand because the address is built without reading the base. An empty
                // text is the refusal, with the reason in the error.
                if (!O.Session.EstConnecte()) {
                    O.Session.Echec(TSessionAnnuaire::TexteNonConnecte);
                    return QString();
                }
                O.Session.EffacerErreur();
                QStringList parametres;
                // Encoding each value keeps its signs from acting on the address: the subject
                // "A&B" is sent as "sujet=A%26B" and does not start a new parameter. The names are
                // fixed texts and need no encoding.
                for (const auto& [nom, valeur] :
                     {std::pair{u"logiciel"_s, QString::number(Logiciel)}, std::pair{u"version"_s, Version},
                      std::pair{u"sujet"_s, Sujet}, std::pair{u"description"_s, Description}})
                    parametres << nom + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(valeur));
                return ReglagesAnnuaire::UrlFormulaire() + u'?' + parametres.join(u'&');
            });
}

// The web suite's sessions: each one is recorded (identifier, collaborator,
// client file or e-mail, the variables set before it) and answered as the
// suite's address with the identifier as "UUID". Each object has its own
// connection, so a worker thread may hold one of its own.
class TTovelaNet : public TServiceNet
{
public:
    QString NomTypeNet() const override { return TypeTovela; }
    // The file for sessions opened on a collaborator or an e-mail. A session opened on a file
    // records that file instead.
    QString CodeDossier;
    // "name=value" texts in the order added. They go into every session generated from then on,
    // until supprimeVariablesSession empties them.
    QStringList Variables;

    // A session opens only for the collaborator logged in, or on a client
    // file of his firms.
    bool ValeurAutorisee(const QString& Colonne, const QString& Valeur)
    {
        // Case and outer spaces are ignored, so " dupont " is accepted for the login "DUPONT".
        if (Colonne == u"COL_CODE" && Valeur.trimmed().compare(Session.Collaborateur(), Qt::CaseInsensitive) != 0) {
            Session.Echec(u"Collaborateur inconnu ou non autorisé : %1"_s.arg(Valeur));
            return false;
        }
        // Accepted when the session can choose this file; the choice is made through the same
        // ChoisirDossier as in SetCodeDossier.
        if (Colonne == u"ADR_CODE")
            return !Session.ChoisirDossier(Valeur).EstVide();
        return true;
    }

    QString Generer(const QString& Membre, const QString& Colonne, const QString& Valeur)
    {
        // Colonne names the column that Valeur fills, and the others take their defaults. For
        // genereSessionDossier with "D12" the row holds the logged-in collaborator, "D12" and no
        // e-mail; for genereSessionCollab it holds the collaborator given and the file chosen by
        // SetCodeDossier.
        Session.Tracer(Membre, {Valeur});
        if (!Session.EstConnecte()) {
            Session.Echec(TSessionAnnuaire::TexteNonConnecte);
            return QString();
        }
        try {
            // Decided before an identifier is made or a row written, so a refusal leaves no trace
            // in SESSION_TOVELA.
            if (!ValeurAutorisee(Colonne, Valeur))
                return QString();
        } catch (const Exception& e) {
            // A failed read becomes an empty answer with its message as the detail; the next block
            // does the same for a failed write, under another text.
            Session.Echec(u"Lecture de l'annuaire impossible."_s, e.Message());
            return QString();
        }
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        try {
            TBaseAnnuaire& b = *Session.Base();
            // The address is returned only after this insert has succeeded, so it never carries an
            // identifier without a row. The variables are stored as one text, one per line.
            b.Connexion().ExecuterParametree(
                u"INSERT INTO SESSION_TOVELA (UUID, COL_CODE, ADR_CODE, EMAIL, VARIABLES) VALUES (?, ?, ?, ?, ?)"_s,
                {uuid, Colonne == u"COL_CODE" ? Valeur : Session.Collaborateur(),
                 Colonne == u"ADR_CODE" ? Valeur : CodeDossier, Colonne == u"EMAIL" ? Valeur : QString(),
                 Variables.join(u'\n')});
        } catch (const Exception& e) {
            Session.Echec(u"Enregistrement de la session impossible."_s, e.Message());
            return QString();
        }
        // Only at the very end: the early returns above must leave the error they recorded.
        Session.EffacerErreur();
        return ReglagesAnnuaire::UrlSuiteWeb() + u"?UUID="_s + uuid;
    }
};

void DeclarerTovela(TComposantNet& Composant)
{
    using T = TTovelaNet;
    TDeclarationTypeNet<T> tovela(Composant.AjouterType(TypeTovela));
    DeclarerMembresService(tovela)
        .Constructeur([] { return std::make_shared<T>(); })
        .Propriete<QString>(u"errmsg"_s, [](T& O) { return O.Session.Erreur(); })
        .Propriete<QString>(u"errmsgcomplet"_s, [](T& O) { return O.Session.ErreurComplete(); })
        .Fonction<bool(QString, bool)>(
            u"setLog"_s,
            [](T& O, const QString& Fichier, bool Reinit) { return O.Session.DefinirTrace(Fichier, Reinit); })
        .Fonction<bool(QString, QString, QString, QString)>(
            u"Connect"_s,
            [](T& O, const QString& U, const QString& M, const QString& S, const QString& B) {
                O.Session.Tracer(u"Connect"_s, {U, TSessionAnnuaire::Masque, S, B});
                return O.Session.Connecter(U, M, S, B);
            })
        .Fonction<void()>(u"Deconnect"_s, [](T& O) { O.Session.Deconnecter(); })
        .Fonction<void()>(u"SupprimerConnexionsEnAttente"_s, [](T&) {})
        .Fonction<bool(QString)>(u"SetCodeDossier"_s,
                                 [](T& O, const QString& Code) {
                                     O.Session.Tracer(u"SetCodeDossier"_s, {Code});
                                     // Cleared before the search, so after a failed choice later
                                     // sessions carry no file instead of the previous one.
                                     O.CodeDossier.clear();
                                     try {
                                         const TLigneAnnuaire dossier = O.Session.ChoisirDossier(Code);
                                         if (dossier.EstVide())
                                             return false;
                                         // Keeps the code as the directory writes it; Generer puts
                                         // it in ADR_CODE.
                                         O.CodeDossier = dossier.Texte(u"code"_s);
                                         return true;
                                     } catch (const Exception& e) {
                                         // ChoisirDossier may raise; the program gets false here,
                                         // and the message as the error's detail.
                                         O.Session.Echec(u"Lecture de l'annuaire impossible."_s, e.Message());
                                         return false;
                                     }
                                 })
        .Fonction<bool(QString, QString)>(u"ajouteVariableSession"_s,
                                          [](T& O, const QString& Variable, const QString& Valeur) {
                                              // Kept in the object only, so variables may be added
                                              // before logging in. Nothing replaces an earlier
                                              // one: the same name twice gives two lines.
                                              O.Variables << Variable + u'=' + Valeur;
                                              return true;
                                          })
        .Fonction<bool()>(u"supprimeVariablesSession"_s,
                          [](T& O) {
                              O.Variables.clear();
                              return true;
                          })
        .Fonction<QString(QString)>(
            u"genereSessionCollab"_s,
            [](T& O, const QString& C) { return O.Generer(u"genereSessionCollab"_s, u"COL_CODE"_s, C); })
        .Fonction<QString(QString)>(
            u"genereSessionDossier"_s,
            [](T& O, const QString& C) { return O.Generer(u"genereSessionDossier"_s, u"ADR_CODE"_s, C); })
        .Fonction<QString(QString)>(u"genereSessionUser"_s, [](T& O, const QString& C) {
            // The e-mail fills its own column; the session still records the logged-in
            // collaborator and the chosen file.
            return O.Generer(u"genereSessionUser"_s, u"EMAIL"_s, C);
        });
}

} // namespace

std::shared_ptr<TComposantNet> ComposantAnnuaire::Creer()
{
    // One component receives all the declarations below, those of this service and those other
    // parts add to the same object.
    auto composant = std::make_shared<TComposantNet>(NomComposant);
    DeclarerConnexion(*composant);
    DeclarerDossier(*composant);
    DeclarerLigne(*composant, TypeSociete, TextesSociete);
    // isBanqueClient and isDefaut are read as flags and relationId as a 64-bit number, apart from
    // the texts.
    DeclarerLigne(*composant, TypeBanque, TextesBanque, {u"isBanqueClient"_s, u"isDefaut"_s}, {u"relationId"_s});
    // No security of a collaborator is kept: none.
    DeclarerLigne(*composant, TypeCollaborateur, TextesCollaborateur + QStringList{u"MotpasseCrypte"_s})
        .Propriete<qint32>(u"getNbsecuriteOrsa"_s, [](TLigneNet&) { return qint32(0); })
        .Fonction<std::shared_ptr<TLigneNet>(qint32)>(u"getSecurite"_s,
                                                      [](TLigneNet&, qint32) { return std::shared_ptr<TLigneNet>(); });
    // "courant" is also the column TDossierNet::Exercice is asked about to find the current year.
    DeclarerLigne(*composant, TypeExercice, TextesExercice, {u"cloture"_s, u"courant"_s});
    DeclarerLigne(*composant, TypeSysteme, {u"login"_s, u"password"_s})
        .Constructeur<QString, QString>([](const QString& Login, const QString& MotDePasse) {
            // Gives the same two columns as getCompteQELSys, so an account made by the program
            // reads like one from the directory.
            TLigneAnnuaire l;
            l.Definir(u"login"_s, Login);
            l.Definir(u"password"_s, MotDePasse);
            return std::make_shared<TLigneNet>(TypeSysteme, l);
        });
    DeclarerAutresTypes(*composant);
    DeclarerERP(*composant);
    DeclarerZendesk(*composant);
    DeclarerTovela(*composant);
    // The payroll link, the progress service, the SQL tools and GED declare their own types into
    // this same component.
    LienPaieAnnuaire::Declarer(*composant);
    DeclarerAvancement(*composant);
    DeclarerOutilsSql(*composant);
    DeclarerGed(*composant);
    return composant;
}

void ComposantAnnuaire::Enregistrer()
{
    // Each call builds a new component and hands it over; nothing is kept on this side.
    TMiddle::EnregistrerComposant(Creer());
}
