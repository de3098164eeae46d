/*
 * Carries out the payroll service's operations through three .NET component services: FAcces for
 * stored data, FMetier for DSN checks and generation, FEdition for reports. CreateMySql builds and
 * connects them in that order, and the other methods rely on it. An entity goes out as a converted
 * proxy kept for the length of the call; a row comes back as a proxy that is converted, then
 * released. Sets are opened, counted and read by index, so their state sits in the component
 * between those calls. Report methods compute a path, have the component write there and answer
 * the path.
 */
#include "dsn/bridge/service/ServiceQelPaieCT.h"

#include "dsn/bridge/convertisseurs/ConvertirClasseCT.h"
#include "dsn/bridge/module/ModuleQelDsn.h"
#include "dsn/bridge/service/ComposantCT.h"
#include "dsn/model/valeurs/DatesDsn.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QELLog.h"
#include "foundation/platform/QELSysteme.h"
#include "foundation/runtime/Exception.h"

#include <QFileInfo>

#include <optional>
#include <type_traits>

using namespace NetQelDsn;

namespace {

// A component set already opened and counted, read element by element in
// order, each converted and its object released at once.
template <class Liste, class Element, class Convertir>
std::unique_ptr<Liste> LireEnsemble(qint32 Nombre, const Element& Lire, const Convertir& Conversion)
{
    auto liste = std::make_unique<Liste>(true);
    // Positions start at 0: a count of 3 reads 0, 1 and 2. A count of 0 gives an empty list, not a
    // null one, so callers can loop over the result without a test.
    for (qint32 i = 0; i < Nombre; ++i) {
        // A missing element raises instead of being skipped, since a shorter list would look
        // complete. The position in the message is the zero-based one: if the last of 3 is
        // missing, it reads "Élément 2 sur 3". The elements already converted are released with
        // the list.
        const auto objet = Lire(i);
        if (!objet)
            throw Exception(
                QStringLiteral("Élément %1 sur %2 absent de la liste du composant DSN.").arg(i).arg(Nombre));
        liste->Add(Conversion(objet.get()));
    }
    return liste;
}

// A named component set (RecupS, CompterS, RecupSParIndex) with the opening's
// arguments, read into an owning list of entities of class C.
#define QEL_ENSEMBLE_CT(Liste, Conversion, Ensemble, ...)                                                              \
    [&] {                                                                                                              \
        FAcces->Recup##Ensemble(__VA_ARGS__);                                                                          \
        return LireEnsemble<Liste>(                                                                                    \
            FAcces->Compter##Ensemble(), [&](qint32 I) { return FAcces->Recup##Ensemble##ParIndex(I); },               \
            [](auto* P) { return TConvertirClasseCT::Conversion(P); });                                                \
    }()

// Reads the whole set of a class. The grid's names come from TComposantCT, so one body serves all
// the classes that have a row there.
template <class C>
std::unique_ptr<TListeEntiteQelPaie<C>> LireListeFichier(MetierPaieAccesDonneesCT& S)
{
    using K = TComposantCT<C>;
    // Opening must come before the first element read: it makes the component load the set that
    // ElementFichier then reads by position.
    const qint32 nombre = K::OuvrirFichier(S);
    return LireEnsemble<TListeEntiteQelPaie<C>>(
        nombre, [&S](qint32 I) { return K::ElementFichier(S, I); }, &K::Depuis);
}

// Same path as LireListeFichier, limited to the rows of one DSN. It compiles only for a class
// whose row names a real set in its ParDsn column, because OuvrirDsn and ElementDsn are
// instantiated here.
template <class C>
std::unique_ptr<TListeEntiteQelPaie<C>> LireListeDsn(MetierPaieAccesDonneesCT& S, qint64 DsnId)
{
    using K = TComposantCT<C>;
    const qint32 nombre = K::OuvrirDsn(S, DsnId);
    return LireEnsemble<TListeEntiteQelPaie<C>>(
        nombre, [&S](qint32 I) { return K::ElementDsn(S, I); }, &K::Depuis);
}

// Puts a value into a message text that carries a printf-style mark, %d or %s, which QString::arg
// would not recognise.
QString Formater(const QString& Texte, const QString& Valeur, const char* Marque)
{
    // Works on a copy, as replace changes the string it is called on. Every occurrence of the mark
    // is replaced: "Aucun salarié existant avec le code %s" with the value 0042 ends in "le code
    // 0042".
    return QString(Texte).replace(QLatin1StringView(Marque), Valeur);
}

// Reads one row by id. TexteAbsent decides what an unknown id means: with an empty text the caller
// gets null and must test for it, with any other text an exception is raised and the result is
// never null for that reason.
template <class C>
std::unique_ptr<C> LireParId(MetierPaieAccesDonneesCT& S, qint64 Id, const QString& TexteAbsent)
{
    using K = TComposantCT<C>;
    const auto objet = K::Lire(S, Id);
    if (!objet) {
        if (TexteAbsent.isEmpty())
            return nullptr;
        // The text comes from the grid with a %d mark, which takes the id that was looked for.
        throw Exception(Formater(TexteAbsent, QString::number(Id), "%d"));
    }
    // The entity is built from the proxy before the proxy is released at the end of the method, so
    // the caller holds no link to the .NET object.
    return K::Depuis(objet.get());
}

// Saves without reporting anything back: E is const and keeps the values it had, even if the
// component changed some while storing. AjouterCT is the one to use when the caller needs the
// stored row.
template <class C>
void SauverCT(MetierPaieAccesDonneesCT& S, const C& E)
{
    using K = TComposantCT<C>;
    // Owned here until the call returns; Sauver receives a plain pointer and does not take it
    // over.
    const auto objet = K::Vers(E);
    // The stored object the component answers is not read.
    (void)K::Sauver(S, objet.get());
}

// Saves through the same component operation as SauverCT, then brings the stored row back into E.
// The caller's object therefore changes, which is why it is not const.
template <class C>
void AjouterCT(MetierPaieAccesDonneesCT& S, C& E)
{
    using K = TComposantCT<C>;
    const auto objet = K::Vers(E);
    const auto stocke = K::Sauver(S, objet.get());
    // Checked before E is touched: without a stored row there is no Id to give it, and the entity
    // keeps its former values.
    if (!stocke)
        throw Exception(QStringLiteral("Le composant DSN n'a rendu aucun enregistrement pour %1.")
                            .arg(QString::fromUtf8(C::Descripteur().Nom)));
    // The entity takes every field of the stored row: its new Id, the values
    // the component computed, and a clear modified mark.
    const auto relue = K::Depuis(stocke.get());
    // Copies into the caller's existing object instead of replacing it, so pointers and lists that
    // refer to it stay valid.
    E.Assigner(relue.get());
}

} // namespace

// --- Construction and lifetime ------------------------------------------------

TServiceQelPaieCT::TServiceQelPaieCT(const TClientPrevisualisation* ClientPrevisualisation,
                                     bool AutoriserMajControleDsn, bool GenererUnFichierParDecl)
    : TServiceQelPaieAbstrait(ClientPrevisualisation), FAutoriserMajControleDsn(AutoriserMajControleDsn),
      FGenererUnFichierParDecl(GenererUnFichierParDecl)
{ }

// Builds a service that is ready for use, or raises. The steps depend on one another: the
// assemblies come before any proxy, the connections of FAcces before FMetier that works through
// it, and FEdition last with connections of its own.
std::unique_ptr<TServiceQelPaieCT> TServiceQelPaieCT::CreateMySql(
    const QString& RepVEQ, bool AutoriserMajControleDsn, bool GenererUnFichierParDecl, const QString& SrvMySql,
    const QString& NomSchemaCommun, const QString& NomSchemaDossier, const QString& UtilisateurMySql,
    const QString& MdpMySql, const QString& IniDossier, const QString& StructDossier, const TCabinet& Cabinet,
    const TCollaborateur& Collaborateur, const QString& CodeDossier,
    const TClientPrevisualisation* ClientPrevisualisation)
{
    // Owned from the start, because the destructor is what cleans up a service that is only partly
    // set up.
    std::unique_ptr<TServiceQelPaieCT> service(
        new TServiceQelPaieCT(ClientPrevisualisation, AutoriserMajControleDsn, GenererUnFichierParDecl));
    TServiceQelPaieCT& s = *service;
    // On failure the wait raises the message here and the service, with the
    // component services made so far, is released on the way out.
    s.Attendre(TitreConnexion, [&] {
        // The path of the program serves twice: its folder locates the assemblies, and its file
        // name identifies the caller to the business service further down.
        const QFileInfo executable(QELSysteme::CheminExecutable());
        // Must precede the first make_unique below: constructing a proxy creates its .NET object,
        // whose type is found in these assemblies. For a second service in the same process this
        // returns at once.
        ModuleQelDsn::ChargerAssembliesDsn(executable.absolutePath());

        s.FAcces = std::make_unique<MetierPaieAccesDonneesCT>();
        {
            // The cabinet and collaborator are handed over as temporary proxies. The block
            // releases both as soon as they have been set, before the connections are opened.
            const auto cabinet = TConvertirClasseCT::ToCabinetCT(&Cabinet);
            s.FAcces->CabinetEnCours.Set(cabinet.get());
            const auto collaborateur = TConvertirClasseCT::ToCollaborateurCT(&Collaborateur);
            s.FAcces->CollaborateurEnCours.Set(collaborateur.get());
        }
        s.FAcces->CodeDossierEnCours.Set(CodeDossier);
        // Two connections on the same server with the same user: the common schema first, then the
        // schema of the dossier. Only the second takes the ini and structure arguments.
        s.FAcces->CreerConnexionMySqlCommunStd(SrvMySql, NomSchemaCommun, UtilisateurMySql, MdpMySql);
        s.FAcces->CreerConnexionMySqlDossier(SrvMySql, NomSchemaDossier, UtilisateurMySql, MdpMySql, IniDossier,
                                             StructDossier);

        s.FMetier = std::make_unique<MetierDSNCT>();
        // The file name keeps its extension and is put in capitals: a program called paie.exe is
        // announced as PAIE.EXE.
        s.FMetier->ProgAppelant.Set(UpperCase(executable.fileName()));
        // Lends the data service to the business service. FAcces remains the owner of the proxy,
        // and its context and connections are already in place at this point.
        s.FMetier->InitialiserMetierDSN(s.FAcces.get());

        s.FEdition = std::make_unique<MetierEditionPaieCT>();
        // The report service is not given FAcces, so it receives the server, schemas and
        // credentials again for its own standard and dossier access.
        s.FEdition->InitialiserStandardMySql(SrvMySql, NomSchemaCommun, UtilisateurMySql, MdpMySql);
        s.FEdition->InitialiserDossierMySql(SrvMySql, NomSchemaDossier, UtilisateurMySql, MdpMySql);
        // The firm's name and the VEQ folder have to be set before DefinirRepVeqCabinetRs, which
        // takes no argument and can work only from what the service already holds.
        s.FEdition->CabinetRs.Set(Cabinet.Rs());
        s.FEdition->RepertoireVeq.Set(RepVEQ);
        s.FEdition->DefinirRepVeqCabinetRs();
    });
    // Reached only when all the steps succeeded, so a caller never receives a service with one of
    // its three parts missing.
    return service;
}

// Also runs for a service whose creation stopped halfway, hence the null tests before the closing
// calls. Each closing call is guarded on its own, so a failure in one does not prevent the next
// steps.
TServiceQelPaieCT::~TServiceQelPaieCT()
{
    // A destructor raises nothing: a failure of the component here is only
    // written to the error log.
    const auto sansEchec = [](const char* Etape, const std::function<void()>& Travail) {
        try {
            Travail();
        } catch (const Exception& e) {
            // The bridge's exception carries a QString message, while a standard one carries bytes
            // in the local encoding. The two handlers differ only in that conversion, and the
            // step's name tells the log entries apart.
            QELLog::SignalerSansEchec(
                QStringLiteral("TServiceQelPaieCT (%1) : %2").arg(QLatin1StringView(Etape), e.Message()));
        } catch (const std::exception& e) {
            QELLog::SignalerSansEchec(QStringLiteral("TServiceQelPaieCT (%1) : %2")
                                          .arg(QLatin1StringView(Etape), QString::fromLocal8Bit(e.what())));
        }
    };
    // The disconnection is a call on the data service, so it has to come before the reset that
    // releases the proxy. FAcces is null if creation failed while the assemblies were being
    // registered.
    if (FAcces)
        sansEchec("Deconnecter", [this] { FAcces->Deconnecter(); });
    FAcces.reset();
    // Same pattern for the report service: a last call while the proxy exists, then its release,
    // whether the call succeeded or not.
    if (FEdition)
        sansEchec("InitialiserStandardJet", [this] { FEdition->InitialiserStandardJet(QStringLiteral("C:")); });
    FEdition.reset();
    // The business service gets no closing call; releasing the proxy is enough here, and reset
    // does nothing on a null pointer.
    FMetier.reset();
}

// --- The entity grid ----------------------------------------------------------

#define QEL_CT_DEFINIR_ParId(C, ParId, Fichier, ParDsn, Sauver, QS, PS, Ajouter, QA, PA, Supprimer, QR, PR, Texte)     \
    std::unique_ptr<C> TServiceQelPaieCT::ParId(qint64 Id)                                                             \
    {                                                                                                                  \
        return LireParId<C>(*FAcces, Id, QStringLiteral(Texte));                                                       \
    }
// The grid passes a whole row to whichever macro it is given. Each macro names the columns up to
// the last one it uses and lets the variable part absorb the rest, so the order of columns must
// match the grid's.
#define QEL_CT_DEFINIR_Fichier(C, ParId, Fichier, ...)                                                                 \
    std::unique_ptr<TListeEntiteQelPaie<C>> TServiceQelPaieCT::Fichier()                                               \
    {                                                                                                                  \
        return LireListeFichier<C>(*FAcces);                                                                           \
    }
// Used only for the classes whose operation list asks for this column, which keeps LireListeDsn
// from being instantiated for a class without a set of one DSN.
#define QEL_CT_DEFINIR_ParDsn(C, ParId, Fichier, ParDsn, ...)                                                          \
    std::unique_ptr<TListeEntiteQelPaie<C>> TServiceQelPaieCT::ParDsn(qint64 DsnId)                                    \
    {                                                                                                                  \
        return LireListeDsn<C>(*FAcces, DsnId);                                                                        \
    }
// The parameter's name comes from the row too (PS here, PA and PR below). The entity is const, in
// line with SauverCT, which copies nothing back.
#define QEL_CT_DEFINIR_Sauver(C, ParId, Fichier, ParDsn, Sauver, QS, PS, ...)                                          \
    void TServiceQelPaieCT::Sauver(const C& PS)                                                                        \
    {                                                                                                                  \
        SauverCT<C>(*FAcces, PS);                                                                                      \
    }
// Takes the entity by non-const reference: after the call it holds the stored row, including its
// new Id.
#define QEL_CT_DEFINIR_Ajouter(C, ParId, Fichier, ParDsn, Sauver, QS, PS, Ajouter, QA, PA, ...)                        \
    void TServiceQelPaieCT::Ajouter(C& PA)                                                                             \
    {                                                                                                                  \
        AjouterCT<C>(*FAcces, PA);                                                                                     \
    }
// A DSN goes with all its rows: the long deletion runs under its wait.
#define QEL_CT_DEFINIR_Supprimer(C, ParId, Fichier, ParDsn, Sauver, QS, PS, Ajouter, QA, PA, Supprimer, QR, PR, ...)   \
    void TServiceQelPaieCT::Supprimer(const C& PR)                                                                     \
    {                                                                                                                  \
        const qint64 id = PR.Id();                                                                                     \
        if constexpr (std::is_same_v<C, TDsnDossier>)                                                                  \
            Attendre(TitreSuppression, [this, id] { TComposantCT<C>::Retirer(*FAcces, id); });                         \
        else                                                                                                           \
            TComposantCT<C>::Retirer(*FAcces, id);                                                                     \
    }
// Picks one column of one class: the pair TDsnDossier, ParId becomes
// QEL_GRILLE_TDsnDossier(QEL_CT_DEFINIR_ParId), which defines that single method from the class's
// row.
#define QEL_CT_DEFINIR_G(C, Colonne) QEL_GRILLE_##C(QEL_CT_DEFINIR_##Colonne)
// Operations outside the grid expand to nothing here, since they follow no common pattern. One
// listed this way needs a body written by hand, or the link fails when it is used.
#define QEL_CT_DEFINIR_M(Resultat, Nom, Parametres, TexteParametres, TexteResultat)

// Defines the grid methods by running through the service's list of operations. An operation added
// there as a grid entry gets its body here without further code.
QEL_OPERATIONS_SERVICE(QEL_CT_DEFINIR_G, QEL_CT_DEFINIR_M)

// --- Reference lists -----------------------------------------------------------

void TServiceQelPaieCT::ViderListeDsns()
{
    FAcces->ViderListeDsns();
}

void TServiceQelPaieCT::SauverListeDsns(const TQelListe<TListeDsn>& Liste)
{
    // One save per element, in list order, with no clearing beforehand: emptying the component's
    // list is the separate call ViderListeDsns. An exception stops the loop, with the earlier
    // elements already sent.
    for (const auto& e : Liste)
        SauverCT<TListeDsn>(*FAcces, *e);
}

void TServiceQelPaieCT::ViderDsnControles()
{
    FAcces->ViderDsnControles();
}

void TServiceQelPaieCT::SauverDsnControles(const TQelListe<TDsnControle>& Liste)
{
    // As for SauverListeDsns, the former rows are not removed here. A caller that wants to replace
    // them calls ViderDsnControles first.
    for (const auto& e : Liste)
        SauverCT<TDsnControle>(*FAcces, *e);
}

// --- DSN queries and presence --------------------------------------------------

std::unique_ptr<TListeEntiteQelPaie<TDsnDossier>> TServiceQelPaieCT::RecupDsnDossiersAnnee(qint32 Annee)
{
    // The set's name gives the three calls: RecupDsnsAnnee(Annee) opens it, CompterDsnsAnnee()
    // counts it and RecupDsnsAnneeParIndex(I) reads each element.
    return QEL_ENSEMBLE_CT(TListeEntiteQelPaie<TDsnDossier>, FromDsnDossierCT, DsnsAnnee, Annee);
}

std::unique_ptr<TListeEntiteQelPaie<TDsnDossier>> TServiceQelPaieCT::RecupDsnDossierAGenerer()
{
    // This opening has no argument, so the macro's variable part stays empty and the first call is
    // RecupDsnAGenerer().
    return QEL_ENSEMBLE_CT(TListeEntiteQelPaie<TDsnDossier>, FromDsnDossierCT, DsnAGenerer);
}

std::unique_ptr<TListeEntiteQelPaie<TDsnDossier>> TServiceQelPaieCT::RecupDsnsMensuellesEtablissementMois(
    qint64 EtablissementId, TDateTime DateMois)
{
    // The component expects the month as text in the DSN date format, not as a TDateTime.
    const QString mois = DateVersChaineDsn(DateMois, FormatDsnDate);
    return QEL_ENSEMBLE_CT(TListeEntiteQelPaie<TDsnDossier>, FromDsnDossierCT, DsnsMensuellesEtablissementMois,
                           EtablissementId, mois);
}

std::unique_ptr<TListeEntiteQelPaie<TDsnDossier>> TServiceQelPaieCT::RecupDsnDossierFinContrat(qint64 ContratId)
{
    return QEL_ENSEMBLE_CT(TListeEntiteQelPaie<TDsnDossier>, FromDsnDossierCT, DsnFinContrat, ContratId);
}

bool TServiceQelPaieCT::PresenceDsn(qint64 DsnId)
{
    // Presence is deduced from a fetch: the component answers no proxy for an unknown id. When
    // there is one, it is released at the end of the expression and none of its fields are read.
    return FAcces->RecupDsn(DsnId) != nullptr;
}

bool TServiceQelPaieCT::PresenceDsnFinContrat(qint64 ContratId)
{
    return FAcces->PresenceDsnFinContrat(ContratId);
}

bool TServiceQelPaieCT::PresenceDsnFinContratGeneree(qint64 ContratId)
{
    return FAcces->PresenceDsnFinContratGeneree(ContratId);
}

bool TServiceQelPaieCT::PresenceDsnArretTravail(qint64 ContratId, qint32 Annee, qint32 Mois)
{
    return FAcces->PresenceDsnArretTravail(ContratId, Annee, Mois);
}

QString TServiceQelPaieCT::CreerNumeroOrdreDsn()
{
    return FAcces->CreerNumeroOrdreDsn();
}

// --- Entity reads outside the grid ---------------------------------------------

std::unique_ptr<TEntreprise> TServiceQelPaieCT::RecupEntreprise()
{
    // Takes no key, so an absent row is treated as an error and not as a possible answer: the
    // result is never null on that account.
    const auto objet = FAcces->RecupEntreprise();
    if (!objet)
        throw Exception(QStringLiteral("Erreur lors de la récupération de l'entreprise."));
    return TConvertirClasseCT::FromEntrepriseCT(objet.get());
}

std::unique_ptr<TEtablissement> TServiceQelPaieCT::RecupEtablissement(const QString& Code)
{
    // Despite its suffix, this call takes the establishment's code, not a position in an opened
    // set. No opening is needed before it.
    const auto objet = FAcces->RecupEtablissementParIndex(Code);
    if (!objet)
        throw Exception(Formater(QStringLiteral("Aucun Etablissement existant avec le code %s"), Code, "%s"));
    return TConvertirClasseCT::FromEtablissementCT(objet.get());
}

std::unique_ptr<TSalarie> TServiceQelPaieCT::RecupSalarie(const QString& Code)
{
    // Again a lookup by code, in one call. An unknown code raises with the code in the message, so
    // the caller has no null to test for.
    const auto objet = FAcces->RecupSalarieParIndex(Code);
    if (!objet)
        throw Exception(Formater(QStringLiteral("Aucun salarié existant avec le code %s"), Code, "%s"));
    return TConvertirClasseCT::FromSalarieCT(objet.get());
}

std::unique_ptr<TListeEntiteQelPaie<TEtablissementMillesime>> TServiceQelPaieCT::RecupEtablissementMillesimes(
    qint64 EtabId)
{
    return QEL_ENSEMBLE_CT(TListeEntiteQelPaie<TEtablissementMillesime>, FromEtablissementMillesimeCT,
                           EtablissementMillesimesParEtablissementId, EtabId);
}

std::unique_ptr<TListeEntiteQelPaie<TContactDsn>> TServiceQelPaieCT::RecupListeRechercheContactDsn()
{
    return QEL_ENSEMBLE_CT(TListeEntiteQelPaie<TContactDsn>, FromContactDsnCT, ListeRechercheContactDsn);
}

std::unique_ptr<TListeEntiteQelPaie<TBeneficiaireHonoraire>> TServiceQelPaieCT::
    RecupListeRechercheBeneficiaireHonoraire()
{
    // Follows the common open, count and read sequence; the opening takes no filter, so choosing
    // among the results is left to the caller.
    return QEL_ENSEMBLE_CT(TListeEntiteQelPaie<TBeneficiaireHonoraire>, FromBeneficiaireHonoraireCT,
                           ListeRechercheBeneficiaireHonoraire);
}

std::unique_ptr<TDeclarationContrat> TServiceQelPaieCT::RecupDeclarationContratParIndex(qint64 ContratId, qint64 DsnId)
{
    // The index here is the pair of contract and DSN ids, fetched in a single call.
    const auto objet = FAcces->RecupDeclarationContratParIndex(ContratId, DsnId);
    // Unlike the reads by code above, a missing declaration is an ordinary answer: the caller
    // receives null and must test for it.
    return objet ? TConvertirClasseCT::FromDeclarationContratCT(objet.get()) : nullptr;
}

// --- Change histories of declared contracts, payment validations ----------------

std::unique_ptr<TQelListe<TListeDeclarationModifContrat>> TServiceQelPaieCT::RecupListeDeclarationModifContratsParDsnId(
    qint64 DsnId)
{
    // The elements go into a plain TQelListe and not a TListeEntiteQelPaie; the reading itself is
    // the same, as the list type is a parameter of the macro.
    return QEL_ENSEMBLE_CT(TQelListe<TListeDeclarationModifContrat>, FromListeDeclarationModifContratCT,
                           ListeDeclarationModifContratsParDsnId, DsnId);
}

void TServiceQelPaieCT::SauverListeDeclarationModifContrats(const TQelListe<TListeDeclarationModifContrat>& L)
{
    // In order; the first failure stops the list and reaches the caller.
    for (const auto& e : L) {
        // The expression &*e yields a plain pointer from the list's element, and the converter
        // makes a new proxy from it. That proxy is released at the end of each turn, before the
        // next element is converted.
        const auto objet = TConvertirClasseCT::ToListeDeclarationModifContratCT(&*e);
        FAcces->SauverListeDeclarationModifContrats(objet.get());
    }
}

void TServiceQelPaieCT::SupprimerListeDeclarationModifContrat(const TDeclarationContrat& Dc)
{
    (void)FAcces->SupprimerListeDeclarationModifContrat(Dc.Id());
}

void TServiceQelPaieCT::AjouterValidationVersementOps(
    const TListeEntiteQelPaie<TValidationVersementOps>& ValidationVersementOps)
{
    // Nothing is copied back into the elements.
    for (const auto& e : ValidationVersementOps) {
        // One proxy and one save per element. If a save raises, the elements before it have
        // already been sent and those after it are not.
        const auto objet = TConvertirClasseCT::ToValidationVersementOpsCT(&*e);
        (void)FAcces->SauverValidationVersementOps(objet.get());
    }
}

void TServiceQelPaieCT::SupprimerLigneService(qint64 Id)
{
    (void)FAcces->SupprimerLigneService(Id);
}

void TServiceQelPaieCT::SupprimerCoordsBancairesSpec(qint64 Id)
{
    (void)FAcces->SupprimerCoordsBancairesSpec(Id);
}

void TServiceQelPaieCT::SupprimerCpltOeth(qint64 Id)
{
    (void)FAcces->SupprimerCpltOeth(Id);
}

// --- DSN work of the business service -------------------------------------------

qint32 TServiceQelPaieCT::VersionControleurDsn(qint32 Phase)
{
    return FMetier->VersionControleur(Phase);
}

void TServiceQelPaieCT::ControlerFichiersDsn(const QStringList& ListeFichiers)
{
    // Supplies only the check of one file; going through the list is left to
    // ControlerListeFichiers. The update permission is the one given when the service was created,
    // the same for every file.
    ControlerListeFichiers(ListeFichiers,
                           [this](const QString& F) { FMetier->ControlerFichier(F, FAutoriserMajControleDsn); });
}

void TServiceQelPaieCT::ControlerFichierDsn(const QString& Fichier)
{
    // Capturing the file name by reference is sound because Attendre comes back only when the work
    // is over, while the parameter is still alive.
    Attendre(TitreControles, [this, &Fichier] { FMetier->ControlerFichier(Fichier, FAutoriserMajControleDsn); });
}

void TServiceQelPaieCT::ControlerDsn(const TDsnDossier& Dsn)
{
    // The component checks the DSN as it is stored, from its id. Changes made to the entity but
    // not saved are therefore not seen by the check.
    const qint64 id = Dsn.Id();
    // The work captures the number and not the entity. The temporary folder is asked for inside
    // the wait, so an error in finding it is reported like one from the check.
    Attendre(TitreControles,
             [this, id] { FMetier->ControlerDsn(id, RepertoireTemporaire(), FAutoriserMajControleDsn); });
}

// Generates the DSNs one after another and answers the component's results joined, each with ";"
// in front. Results A and B give ";A;B", so splitting the answer yields an empty first part. An
// empty list gives an empty answer.
QString TServiceQelPaieCT::GenererDsns(const TQelListe<TDsnDossier>& Dsns, bool EnvoiReel, const QString& Repertoire)
{
    // The answer lists the files after ";": a folder holding one could not
    // be told from two files.
    if (Repertoire.contains(u';'))
        throw Exception(
            QStringLiteral("Le dossier de sortie des fichiers DSN ne doit pas contenir de « ; » : %1").arg(Repertoire));
    // An empty list returns before Attendre is called, so no wait is started for nothing.
    QString reponse;
    if (Dsns.Count() == 0)
        return reponse;
    // The first failure stops the loop; it is raised once the wait is over,
    // and the files written before it stay.
    std::optional<QString> echec;
    // The handlers are inside the work, so the wait ends normally even after a failure, and the
    // message is carried out through echec.
    Attendre(TitreGeneration, [&] {
        try {
            for (const auto& dsn : Dsns) {
                const auto objet = TConvertirClasseCT::ToDsnDossierCT(&*dsn);
                // GenererDsn receives the converted entity, not an id, so it works from the values
                // held by the list's element.
                reponse += u';' + FMetier->GenererDsn(objet.get(), Repertoire, EnvoiReel);
            }
        } catch (const Exception& e) {
            echec = e.Message();
        } catch (const std::exception& e) {
            echec = QString::fromLocal8Bit(e.what());
        }
    });
    // Only the message survives: the caller gets an Exception whatever type was caught. The
    // results gathered in reponse are lost to the caller in that case.
    if (echec)
        throw Exception(*echec);
    return reponse;
}

QString TServiceQelPaieCT::PointDepotParDefaut(qint64 EtablissementId, TDateTime DateMois)
{
    // The month goes over as text in the same DSN date format as for the queries on FAcces.
    return FMetier->PointDepotParDefaut(EtablissementId, DateVersChaineDsn(DateMois, FormatDsnDate));
}

void TServiceQelPaieCT::CalculerVersementsOpsDeclarationCaisse(const TDeclarationCaisse& DeclCaisse)
{
    // The calculation is given a temporary proxy. What it changes there is not copied back, so
    // DeclCaisse keeps its values, as its const type says.
    const auto objet = TConvertirClasseCT::ToDeclarationCaisseCT(&DeclCaisse);
    FMetier->CalculerVersementsOpsDeclarationCaisse(objet.get());
}

std::unique_ptr<TQelListe<TValidationVersementOps>> TServiceQelPaieCT::ValiderFichierDsn(const QString& NomFichier,
                                                                                         bool ValidationVersementAuto)
{
    // Plays the part of the opening: the call validates the file and leaves its results in the
    // business service, to be counted and read next. QEL_ENSEMBLE_CT does not fit, since it works
    // on FAcces and expects an opening that starts with Recup.
    FMetier->ValiderFichierDsn(NomFichier, ValidationVersementAuto);
    // The count is evaluated before LireEnsemble starts, and the elements are read from FMetier,
    // where the validation left them. No result gives an empty list.
    return LireEnsemble<TQelListe<TValidationVersementOps>>(
        FMetier->CompterValiderFichierDsn(), [this](qint32 I) { return FMetier->RecupValiderFichierDsnParIndex(I); },
        [](auto* P) { return TConvertirClasseCT::FromValidationVersementOpsCT(P); });
}

// --- Reports of the report service ------------------------------------------------
// Each writes its PDF at the temporary path of its name parts (an earlier
// file of that name deleted) and answers that path.

QString TServiceQelPaieCT::CreerEditionErreursDsn(qint64 DsnId, const QString& Filtres)
{
    // The path is fixed before the report is made, because the component is told where to write
    // and the caller is given the very same path.
    const QString fichier = FichierEditionErreursDsn(DsnId);
    FEdition->EditerDsnErreurs(DsnId, fichier, Filtres);
    return fichier;
}

QString TServiceQelPaieCT::CreerEditionFichierDsn(const QString& FichierDSN, qint64 Phase)
{
    // FichierDSN is the file to report on and fichier the PDF to produce. Both are strings and
    // stand side by side in the call below, so swapping them would compile.
    const QString fichier = FichierEditionFichierDsn(FichierDSN);
    FEdition->EditerDsnFichier(FichierDSN, fichier, Phase);
    return fichier;
}

QString TServiceQelPaieCT::CreerEditionSyntheseDsn(qint64 DsnId, bool SecVersement, bool SecRemuneration,
                                                   bool SecRevenuNet, bool SecPrime, bool SecActivite,
                                                   bool SecAutreRevenu, bool SecBaseAssujettie,
                                                   bool SecCompltBaseAssujettie, bool SecCotisationIndiv,
                                                   bool SecDeclarationAT, bool SecAutreSuspContrat, bool SecEntree,
                                                   bool SecSortie, bool SecChangIndiv, bool SecChangContrat)
{
    const QString fichier = FichierEditionSyntheseDsn(DsnId);
    // The fifteen section flags are passed by position, in the order of the method's own
    // parameters. As they are all booleans, two exchanged flags would compile and simply print the
    // wrong sections.
    FEdition->EditionSynthese(DsnId, fichier, SecVersement, SecRemuneration, SecRevenuNet, SecPrime, SecActivite,
                              SecAutreRevenu, SecBaseAssujettie, SecCompltBaseAssujettie, SecCotisationIndiv,
                              SecDeclarationAT, SecAutreSuspContrat, SecEntree, SecSortie, SecChangIndiv,
                              SecChangContrat);
    return fichier;
}

namespace {

// Gives the report service its period bounds as text. The reports below go through it for both
// dates, so the format is chosen in one place.
QString DateEdition(TDateTime D)
{
    return DateVersChaineDsn(D, FormatDsnDate);
}

} // namespace

QString TServiceQelPaieCT::CreerEditionTotalCotisations(const TEtablissement& Etablissement, TDateTime DateDeb,
                                                        TDateTime DateFin, const QString& Champ, TTypeCaisse TypeCaisse)
{
    // The leading title keeps this report apart from the detail report, which can be asked for
    // with exactly the same establishment, period, field and fund type.
    const QString fichier = FichierEditionCotisations(QStringLiteral("Total_Cotisations"), Etablissement, DateDeb,
                                                      DateFin, Champ, TypeCaisse);
    // The establishment is passed as its id and the fund type as text, whereas the path above is
    // built from the entity and the enumeration value.
    FEdition->EditerTotalCotisations(Etablissement.Id(), DateEdition(DateDeb), DateEdition(DateFin), Champ,
                                     TCaisse::TypeCaisseToString(TypeCaisse), fichier);
    return fichier;
}

QString TServiceQelPaieCT::CreerEditionDetailCotisations(const TEtablissement& Etablissement, TDateTime DateDeb,
                                                         TDateTime DateFin, const QString& Champ,
                                                         TTypeCaisse TypeCaisse)
{
    const QString fichier = FichierEditionCotisations(QStringLiteral("Detail_Cotisations"), Etablissement, DateDeb,
                                                      DateFin, Champ, TypeCaisse);
    // Same arguments as the total report; the difference lies in the component operation and in
    // the title used for the path.
    FEdition->EditerDetailCotisations(Etablissement.Id(), DateEdition(DateDeb), DateEdition(DateFin), Champ,
                                      TCaisse::TypeCaisseToString(TypeCaisse), fichier);
    return fichier;
}

QString TServiceQelPaieCT::CreerEditionCotisationsParSalarie(const TEtablissement& Etablissement, TDateTime DateDeb,
                                                             TDateTime DateFin, const QString& Champ,
                                                             TTypeCaisse TypeCaisse, bool TriParNom)
{
    // The sort order is not among the name parts. Asking for the same report sorted the other way
    // therefore produces the same path, and the new file takes the place of the earlier one.
    const QString fichier = FichierEditionCotisations(QStringLiteral("Cotisations_par_Salarie"), Etablissement, DateDeb,
                                                      DateFin, Champ, TypeCaisse);
    FEdition->EditerCotisationsParSalarie(Etablissement.Id(), DateEdition(DateDeb), DateEdition(DateFin), Champ,
                                          TCaisse::TypeCaisseToString(TypeCaisse), TriParNom, fichier);
    return fichier;
}

QString TServiceQelPaieCT::CreerEditionRemunerationAnnuelle(const TEtablissement& Etablissement, qint64 SalarieId,
                                                            qint32 Annee)
{
    const QString fichier = FichierEditionRemunerationAnnuelle(Etablissement, SalarieId, Annee);
    // The year is passed as a number, so no date conversion is needed here.
    FEdition->EditerRemunerationAnnuelle(Etablissement.Id(), SalarieId, Annee, fichier);
    return fichier;
}

QString TServiceQelPaieCT::CreerEditionVersementsOPS(qint64 DsnId)
{
    const QString fichier = FichierEditionVersementsOPS(DsnId);
    // The report service calls this report EditerPaiementsDeclaration; the path, on the other
    // hand, follows the name used by this class.
    FEdition->EditerPaiementsDeclaration(DsnId, fichier);
    return fichier;
}

QString TServiceQelPaieCT::CreerEditionPrelevementALaSource(const TEtablissement& Etablissement, TDateTime DateDeb,
                                                            TDateTime DateFin, const QString& Champ, bool TriParNom)
{
    // No fund type among the name parts, and again no sort order: both sort orders share one path.
    const QString fichier = FichierEditionPrelevementALaSource(Etablissement, DateDeb, DateFin, Champ);
    FEdition->EditerPrelevementALaSource(Etablissement.Id(), DateEdition(DateDeb), DateEdition(DateFin), Champ,
                                         TriParNom, fichier);
    return fichier;
}

QString TServiceQelPaieCT::CreerEditionHonoraires(qint64 DsnId)
{
    const QString fichier = FichierEditionHonoraires(DsnId);
    // Only the DSN's id is passed, so the content comes from what the report service reads in the
    // database.
    FEdition->EditerHonoraires(DsnId, fichier);
    return fichier;
}

QString TServiceQelPaieCT::CreerEditionXmlActivitePartielle(const QString& FichierXml)
{
    // The output path is derived from the path of the XML file.
    const QString fichier = FichierEditionXmlActivitePartielle(FichierXml);
    // The XML is not opened here: the component receives its path and reads it, so the file must
    // still exist at the time of the call.
    FEdition->EditerXmlActivitePartielle(FichierXml, fichier);
    return fichier;
}
