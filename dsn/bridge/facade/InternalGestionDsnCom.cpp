/*
 * Carries out DSN operations on a client file, each starting at Preambule, which fills the
 * settings common to the files, refreshes the structure files and finds or makes the environment
 * stored under the address id. The operation then takes DSNs from that environment, stored data
 * from its service and control results from its cache, and leaves the windows to IFenetresDsn. The
 * common settings are read a single time, so the console must have registered its services before
 * the first operation. The environments are built with the firm and collaborator owned here, which
 * fixes the order of creation and of destruction.
 */
#include "dsn/bridge/facade/InternalGestionDsnCom.h"

#include "data/database/QelTableVersionBase.h"
#include "data/database/QELDataSet.h"
#include "dsn/bridge/facade/FenetresDsn.h"
#include "dsn/bridge/facade/ServicesConsoleDsn.h"
#include "dsn/bridge/service/ServiceQelPaieCT.h"
#include "dsn/model/cache/CacheQelPaie.h"
#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELChaine.h"

namespace {

// The default factory, used when the constructor receives none. It dereferences Cabinet and
// Collaborateur, so both must be set in the connection; InitialiserDossier fills them from what
// InitialiserCommun made.
std::unique_ptr<TServiceQelPaieAbstrait> ServiceComposant(const TConnexionServiceDsn& C,
                                                          const TClientPrevisualisation* ClientEdition)
{
    return TServiceQelPaieCT::CreateMySql(C.RepVEQ, C.AutoriserMajControleDsn, C.GenererUnFichierParDecl, C.SrvMySql,
                                          C.NomSchemaCommun, C.NomSchemaDossier, C.UtilisateurMySql, C.MdpMySql,
                                          C.IniDossier, C.StructDossier, *C.Cabinet, *C.Collaborateur, C.CodeDossier,
                                          ClientEdition);
}

// The stoppage motive of a declaration, read as an integer (a text that is
// not one raises the number parser's error).
int Motif(const TDeclarationArretTravail& D)
{
    return QELChaine::ConvertirEnEntier(D.MotifDeb(), true);
}

} // namespace

// An empty std::function tests false and is replaced by ServiceComposant, so FFabrique can be
// called in either case. A caller that passes its own factory decides which data service every
// environment gets.
TInternalGestionDsnCom::TInternalGestionDsnCom(TFabriqueServiceDsn Fabrique)
    : FFabrique(Fabrique ? std::move(Fabrique) : TFabriqueServiceDsn(&ServiceComposant))
{ }

// The environments (their services and connections) before the firm and
// the collaborator they were made with.
TInternalGestionDsnCom::~TInternalGestionDsnCom()
{
    // Members are destroyed in reverse order of declaration and the map is declared before
    // FCabinet and FCollaborateur, so without this line it would be the last of the three to go.
    FListeEvtDossier.clear();
}

// --- Environments -------------------------------------------------------------

void TInternalGestionDsnCom::InitialiserCommun()
{
    // Later calls stop here, so a change of server, schema or collaborator in the console after
    // the first operation does not reach this object.
    if (FCommunInitialise || FCabinet)
        return;
    IServicesConsoleDsn& console = IServicesConsoleDsn::Instance();
    FVeqRepertoire = console.RepertoireEtats();
    FControleurAutoriserMiseAJour = true;
    FBddServeur = console.AdresseServeurDossiers();
    FBddCommunSchema = console.SchemaCommun();

    // Both objects are built in locals and moved into the members once nothing is left to ask of
    // the console. If a call above or SetCode raises, the members stay null, the flag stays false
    // and the next operation starts again.
    auto cabinet = std::make_unique<TCabinet>();
    cabinet->SetValidationVersementAuto(true);
    // The DSN component needs no password of the collaborator's: none is
    // handed over.
    auto collaborateur = std::make_unique<TCollaborateur>();
    collaborateur->SetCode(console.CodeCollaborateur());
    FCabinet = std::move(cabinet);
    FCollaborateur = std::move(collaborateur);
    FCommunInitialise = true;
}

void TInternalGestionDsnCom::MettreAJourStructureDsn(const QString& RepTemp)
{
    // The common base is asked for at every operation and not kept. When the console has none
    // open, the operation stops here, before an environment is made.
    TQELDataBase* base = IServicesConsoleDsn::Instance().BaseCommune();
    if (!base)
        throw Exception(MessageBaseCommuneAbsente);
    TQelTableVersionBase versions(base, RepTemp);
    const int version = versions.GetVersionBase(tbDsn);
    // Both conditions count: the same version with a deleted file still leads to a new write.
    // FVersionStructureDsn starts at -1, so a first call that reads version 7 writes the files,
    // and the next one returns here as long as both exist.
    if (version == FVersionStructureDsn && FileExists(FIniDossier) && FileExists(FStructDossier))
        return;
    QString ini, sql;
    versions.GetFichierStructureQelSql(tbDsn, ini, sql);
    // The paths and the version are recorded after the files are written. If the writing raises,
    // the old version number remains and the next call does not take the files for current.
    FIniDossier = ini;
    FStructDossier = sql;
    FVersionStructureDsn = version;
}

void TInternalGestionDsnCom::InitialiserDossier(const QString& Schema, const QString& CodeDossier,
                                                const QString& Periode, qint64 AdrId)
{
    // The address id alone is the key. For a file already open, the Schema, CodeDossier and
    // Periode of this call are not used to connect again; FermerDossier must come first to get a
    // new connection.
    if (FListeEvtDossier.contains(AdrId))
        return;
    // The system account as the console holds it now, for this connection
    // only.
    const TCompteSystemeDsn compte = IServicesConsoleDsn::Instance().CompteSysteme();
    TConnexionServiceDsn c;
    c.RepVEQ = FVeqRepertoire;
    c.AutoriserMajControleDsn = FControleurAutoriserMiseAJour;
    c.GenererUnFichierParDecl = true;
    c.SrvMySql = FBddServeur;
    c.NomSchemaCommun = FBddCommunSchema;
    c.NomSchemaDossier = Schema;
    c.UtilisateurMySql = compte.Login;
    c.MdpMySql = compte.MotDePasse;
    c.IniDossier = FIniDossier;
    c.StructDossier = FStructDossier;
    // Plain pointers, with ownership staying in the facade. They are non-null because Preambule
    // runs InitialiserCommun before this method.
    c.Cabinet = FCabinet.get();
    c.Collaborateur = FCollaborateur.get();
    // A failed connection registers nothing: the next call tries again.
    auto environnement = std::make_unique<TEnvironnementDossier>(AdrId, CodeDossier, Periode, FFabrique, c);
    FListeEvtDossier.emplace(AdrId, std::move(environnement));
}

TEnvironnementDossier& TInternalGestionDsnCom::Preambule(const QString& Schema, const QString& CodeDossier,
                                                         const QString& Periode, qint64 AdrId)
{
    // The order matters: the connection made by InitialiserDossier takes the firm and collaborator
    // from the first step and the structure file paths from the second. The reference returned
    // stays valid until FermerDossier erases the entry, since opening other files does not move
    // the environment.
    InitialiserCommun();
    MettreAJourStructureDsn(IServicesConsoleDsn::Instance().RepertoireTemporaire());
    InitialiserDossier(Schema, CodeDossier, Periode, AdrId);
    TEnvironnementDossier& e = EnvironnementExistant(AdrId);
    // Reports of this call are filed under its period.
    e.ClientEdition().SetPeriode(Periode);
    return e;
}

TEnvironnementDossier* TInternalGestionDsnCom::Environnement(qint64 AdrId) const
{
    const auto it = FListeEvtDossier.find(AdrId);
    return it == FListeEvtDossier.end() ? nullptr : it->second.get();
}

TEnvironnementDossier& TInternalGestionDsnCom::EnvironnementExistant(qint64 AdrId) const
{
    TEnvironnementDossier* e = Environnement(AdrId);
    if (!e)
        throw Exception(MessageDossierNonInitialise);
    return *e;
}

void TInternalGestionDsnCom::FermerDossier(qint64 AdrId)
{
    // Erasing an id that is not in the map does nothing, so a file that never had an environment
    // can be closed too.
    FListeEvtDossier.erase(AdrId);
}

// --- Declarations ---------------------------------------------------------------

void TInternalGestionDsnCom::AfficherDsn(const QString& Schema, const QString& CodeDossier, const QString& Periode,
                                         qint64 AdrId, qint64 DsnId,
                                         const std::function<void()>& SurFermetureFenetre)
{
    TEnvironnementDossier& e = Preambule(Schema, CodeDossier, Periode, AdrId);
    // The name joins both ids, so address 12 and DSN 345 give FenetreDsn_12_345, and two DSNs of
    // one file get different names.
    const QString nom = QStringLiteral("FenetreDsn_%1_%2").arg(AdrId).arg(DsnId);
    TDsnDossier& dsn = e.TrouverDsn(DsnId);
    IFenetresDsn::Instance().AfficherDetailDsn(nom, e.Cache(), dsn);
    // Runs after the window call has returned, and not at all if that call raises. An empty
    // function is accepted.
    if (SurFermetureFenetre)
        SurFermetureFenetre();
}

void TInternalGestionDsnCom::SupprimerDsn(const QString& Schema, const QString& CodeDossier, const QString& Periode,
                                          qint64 AdrId, qint64 DsnId)
{
    TEnvironnementDossier& e = Preambule(Schema, CodeDossier, Periode, AdrId);
    // The presence test comes first, so an id the service does not hold ends the call without
    // TrouverDsn being asked for it.
    if (e.Service().PresenceDsn(DsnId))
        e.Service().SupprimerDsn(e.TrouverDsn(DsnId));
}

std::unique_ptr<IDeclarationContratDsn> TInternalGestionDsnCom::RecupDeclarationContratParIndex(
    const QString& Schema, const QString& CodeDossier, const QString& Periode, qint64 ContratId, qint64 AdrId,
    qint64 DsnId)
{
    TEnvironnementDossier& e = Preambule(Schema, CodeDossier, Periode, AdrId);
    std::unique_ptr<TDeclarationContrat> d = e.Service().RecupDeclarationContratParIndex(ContratId, DsnId);
    // The null test has to precede the wrapping: TDeclarationContratDsn::Declaration dereferences
    // its pointer, and the console takes a non-null result to mean that the contract is declared.
    if (!d)
        return nullptr;
    return std::make_unique<TDeclarationContratDsn>(std::move(d));
}

void TInternalGestionDsnCom::ObtenirResultCtrl(const QString& Schema, const QString& CodeDossier,
                                               const QString& Periode, qint64 AdrId, qint64 DsnId,
                                               qint64& NbErreurs, qint64& NbAverts)
{
    TEnvironnementDossier& e = Preambule(Schema, CodeDossier, Periode, AdrId);
    e.Service().ControlerDsn(e.TrouverDsn(DsnId));
    // The control has just run, so results cached earlier for this DSN are dropped before they are
    // read again; otherwise the counts could be those of a previous control. Messages of other
    // types enter neither count.
    e.Cache().InvaliderResultatsCtrl(DsnId);
    const auto& resultats = e.Cache().GetResultatsCtrl(DsnId);
    NbErreurs = resultats.Compter([](const TResultatCtrl& r) { return r.TypeMsg() == TResultatCtrl::TType::Erreur; });
    NbAverts =
        resultats.Compter([](const TResultatCtrl& r) { return r.TypeMsg() == TResultatCtrl::TType::Avertissement; });
}

void TInternalGestionDsnCom::MajEtatDsn(const QString& Schema, const QString& CodeDossier, const QString& Periode,
                                        qint64 AdrId, qint64 DsnId, int Etat)
{
    TEnvironnementDossier& e = Preambule(Schema, CodeDossier, Periode, AdrId);
    // The state is checked before the DSN is looked up: 25, for example, raises with nothing
    // changed or saved. The file's environment has been made by then and stays open.
    switch (Etat) {
    case 10:
    case 15:
    case 20:
    case 30:
    case 40: break;
    default: throw Exception(Format(MessageEtatIncorrect, {Etat}));
    }
    TDsnDossier& dsn = e.TrouverDsn(DsnId);
    dsn.SetEtat(Etat);
    e.Service().SauverDsnDossier(dsn);
}

// --- Short-time work --------------------------------------------------------------

void TInternalGestionDsnCom::AfficherActivitePartielle(const TListeLigneActivitePartielle& Liste,
                                                       const QString& NomFichier, const QString& BddDossierSchema,
                                                       const QString& CodeDossier, const QString& Periode,
                                                       qint64 AdrId)
{
    Preambule(BddDossierSchema, CodeDossier, Periode, AdrId);
    // The environment's list is emptied before the copy, so a second call shows its own lines and
    // not those of the first as well. The window receives this copy, not the caller's list.
    EnvironnementExistant(AdrId).ActPartListe().clear();
    EnvironnementExistant(AdrId).ActPartListe().append(Liste);
    TEnvironnementDossier& e = EnvironnementExistant(AdrId);
    IFenetresDsn::Instance().AfficherSaisieActivitePartielle(e.Cache(), e.ActPartListe(), NomFichier);
}

// --- Work stoppages -----------------------------------------------------------------

int TInternalGestionDsnCom::CodeEvtDepuisMotifArret(int Motif)
{
    // The codes follow no single formula, so each motive is listed: 2 to 7 and 9 add 7 (3 gives
    // 10), 1 gives 4, 19 gives 119 and 99 gives 125. Motive 8 raises like any other value not
    // listed.
    switch (Motif) {
    case 1: return 4;
    case 2: return 9;
    case 3: return 10;
    case 4: return 11;
    case 5: return 12;
    case 6: return 13;
    case 7: return 14;
    case 9: return 16;
    case 19: return 119;
    case 99: return 125;
    default: throw Exception(MessageMotifInconnu);
    }
}

bool TInternalGestionDsnCom::VerifierSiDsnAtCorrect(TQELDataSet* EnregEvt, qint64 AdrId, qint64 DsnId,
                                                    const QString& Schema, const QString& CodeDossier,
                                                    const QString& Periode)
{
    TEnvironnementDossier& e = Preambule(Schema, CodeDossier, Periode, AdrId);
    const auto liste = e.Service().RecupDeclarationArretsParDsnId(DsnId);
    // With no stoppage declared there is nothing to contradict the event, so the answer is true.
    if (!liste || liste->Count() == 0)
        return true;
    // When the DSN holds several stoppages, the last of the list is the one compared.
    const TDeclarationArretTravail& d = *liste->Items(liste->Count() - 1);
    // An event whose code or dates are not filled in (no code yet, a
    // stoppage without its end) differs from the declaration: the console
    // warns on its row rather than failing to open the file.
    bool codeLu = false;
    const int code = EnregEvt->FieldByName(QStringLiteral("ET_CODE"))->AsString().trimmed().toInt(&codeLu);
    // The motive is converted first, so an unknown one raises even when the event has no code.
    // With motive 3 the event must carry code 10; an empty or non-numeric ET_CODE gives false.
    if (CodeEvtDepuisMotifArret(Motif(d)) != code || !codeLu)
        return false;
    const auto memeDate = [EnregEvt](const char* Champ, TDateTime Declaree) {
        const QString texte = EnregEvt->FieldByName(QLatin1StringView(Champ))->AsString();
        // A text that is not 8 characters long, such as an empty date, counts as different and is
        // never converted. Both dates are compared as displayed text, so a time of day in the
        // declaration plays no part.
        return texte.size() == 8 && QELDateHeure::ConvertirChaineBaseEnChaineDate(texte) == DateToStr(Declaree);
    };
    return memeDate("EVTS_DATE_DERNIER_JOUR_TRAVAIL", d.DateDjtp()) && memeDate("EVTS_DATE_FIN", d.DateFinPrev());
}

bool TInternalGestionDsnCom::CompterDsnAt(const QString& Schema, const QString& CodeDossier, const QString& Periode,
                                          int& NbDsnAt, int& NbDsnAtAcc, qint64 AdrId)
{
    // Set before Preambule, so the caller finds zeros even if preparing the environment raises.
    NbDsnAt = 0;
    NbDsnAtAcc = 0;
    TEnvironnementDossier& e = Preambule(Schema, CodeDossier, Periode, AdrId);
    const auto liste = e.Service().RecupDeclarationArrets();
    if (!liste || liste->Count() == 0)
        return false;
    for (const auto& d : *liste) {
        // Motives 1, 4, 6 and 19 give NbDsnAt 2 and NbDsnAtAcc 2. A number in neither group, 99
        // included, is passed over, whereas a motive that is not a number raises and ends the
        // count.
        switch (Motif(*d)) {
        case 4:
        case 6: ++NbDsnAtAcc; break;
        case 1:
        case 2:
        case 3:
        case 5:
        case 7:
        case 9:
        case 19: ++NbDsnAt; break;
        default: break;
        }
    }
    return true;
}
