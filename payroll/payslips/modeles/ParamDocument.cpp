/*
 * Finds the document model to use for a contract, a work certificate, a final settlement or a
 * return letter, and lets a contract's copy be edited and stored. The search goes from the model
 * kept for the contract, to the client file's choice, to the firm's choice, to the default file in
 * the report folder. Certificates, settlements and letters come back as copies in the temporary
 * folder, while contract models come back as the path found. The replaceable editor is the only
 * state shared between calls.
 */
#include "payroll/payslips/modeles/ParamDocument.h"

#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/tables/QELQuery.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/runtime/QELException.h"
#include "reports/modeles/PersonnalisationDocuments.h"
#include "reports/output/ServicesGedEdition.h"
#include "reports/richtext/FormEditeurRTFEtendu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace {

const QString Classe = QStringLiteral("TParamDocument");

// A function-local static is built on first use, so the editor can be set at any point of the
// program's start. It stays empty until DefinirEditeur is called.
TParamDocument::TEditeur& Editeur()
{
    static TParamDocument::TEditeur editeur;
    return editeur;
}

bool EditerDansLaFenetre(const QString& Chemin)
{
    auto editeur = std::make_unique<TFormEditeurRTFEtendu>();
    editeur->SetDocument(Chemin);
    editeur->exec();
    // The result tells Editer's caller whether the document changed, and so whether it must be
    // stored.
    return editeur->DocModifie();
}

IServicesModelesDocuments& Services()
{
    return TServicesModelesDocuments::Services();
}

// The store's answer counts as a document only with an identifier that is neither empty nor "0".
bool Existe(const TQELDocument& Document)
{
    return !Document.KemogedId.isEmpty() && Document.KemogedId != QStringLiteral("0");
}

// A model of the store downloaded to its local file; none when it has no file.
std::optional<QString> Telecharger(const TQELDocument& Document, const QString& CodeDossier)
{
    if (!Existe(Document))
        return std::nullopt;
    const QString chemin = Services().RecupererFichierGED(Document, CodeDossier);
    if (chemin.isEmpty())
        return std::nullopt;
    return chemin;
}

// Client-file choices: 0 follow the firm, 1 the default model, 2 its own.
// Firm choices: 0 the default model, 1 its own.
constexpr int DossierSuitCabinet = 0;
constexpr int DossierDefaut = 1;
constexpr int DossierPropre = 2;
constexpr int CabinetDefaut = 0;
constexpr int CabinetPropre = 1;

} // namespace

// Replaces the editor for the whole program; passing an empty function brings the built-in window
// back.
void TParamDocument::DefinirEditeur(TEditeur Nouveau)
{
    Editeur() = std::move(Nouveau);
}

bool TParamDocument::Editer(const QString& Chemin)
{
    const TEditeur& editer = Editeur();
    return editer ? editer(Chemin) : EditerDansLaFenetre(Chemin);
}

QString TParamDocument::Identifiant(TTypeModele Type)
{
    return TPersonnalisationDocuments::Modele(Type).Identifiant;
}

// Only builds the path, without checking that the file exists.
QString TParamDocument::FichierParDefaut(TTypeModele Type)
{
    return QDir(Services().RepEtat())
        .filePath(TPersonnalisationDocuments::Modele(Type).BaseNom + QStringLiteral(".cmt"));
}

TTypeModele TParamDocument::TypeModele(TTMonCMT Type)
{
    switch (Type) {
    case TTMonCMT::SoldeToutCompte: return TTypeModele::SoldeToutCompte;
    case TTMonCMT::CertificatTravail: return TTypeModele::CertificatMutuPrevo;
    case TTMonCMT::CertificatTravailPrevo: return TTypeModele::CertificatPrevo;
    case TTMonCMT::CertificatTravailMutu: return TTypeModele::CertificatMutu;
    case TTMonCMT::CertificatTravailSansPorta: return TTypeModele::CertificatSansPorta;
    case TTMonCMT::CourrierReprise: return TTypeModele::CourrierReprise;
    }
    return TTypeModele::SoldeToutCompte;
}

// Both codes must be known, otherwise there is no type and RecupererDocumentContrat refuses the
// contract. The comparison is exact, hence the trimming done by that caller. For example, "01"
// with "10" gives the full-time CDI model, and "02" with "20" the part-time CDD one.
std::optional<TTypeModele> TParamDocument::TypeContrat(const QString& Nature, const QString& ModaliteExercice)
{
    static const QStringList cdi = {QStringLiteral("01"), QStringLiteral("07"), QStringLiteral("09"),
                                    QStringLiteral("82"), QStringLiteral("91")};
    static const QStringList cdd = {QStringLiteral("02"), QStringLiteral("10"), QStringLiteral("60"),
                                    QStringLiteral("92")};
    // "10" is also in the fixed-term list above, but the two lists are matched against different
    // columns and must stay separate.
    static const QStringList plein = {QStringLiteral("10"), QStringLiteral("99")};
    static const QStringList partiel = {QStringLiteral("20"), QStringLiteral("41"), QStringLiteral("42")};
    const bool estCdi = cdi.contains(Nature);
    const bool estCdd = cdd.contains(Nature);
    const bool estPlein = plein.contains(ModaliteExercice);
    const bool estPartiel = partiel.contains(ModaliteExercice);
    if ((!estCdi && !estCdd) || (!estPlein && !estPartiel))
        return std::nullopt;
    if (estCdi)
        return estPlein ? TTypeModele::ContratCdiTempsPlein : TTypeModele::ContratCdiTempsPartiel;
    return estPlein ? TTypeModele::ContratCddTempsPlein : TTypeModele::ContratCddTempsPartiel;
}

std::optional<QString> TParamDocument::ModeleNiveauContrat(const QString& Identifiant, const QString& CodeDossier,
                                                           int IdContrat)
{
    return Telecharger(TServicesGedEdition::Services().RecupererModeleContrat(CodeDossier, Identifiant, IdContrat),
                       CodeDossier);
}

// Errors of the store reach the caller here, unlike at the firm level, which turns them into its
// own message.
std::optional<QString> TParamDocument::ModeleNiveauDossier(const QString& Identifiant, const QString& CodeDossier)
{
    return Telecharger(Services().RecupererModeleDossier(CodeDossier, Identifiant), CodeDossier);
}

// A missing link to the firm's client file and any standard exception from the services end in the
// same message for the user. A firm that simply has no stored model is not an error: the result is
// then none.
std::optional<QString> TParamDocument::ModeleNiveauCabinet(const QString& Identifiant)
{
    try {
        const std::optional<TDossierLie> lie = Services().RecupererDossierCabinet(Services().CodeCabinetEnCours());
        if (!lie)
            throw EQELException(Classe + QStringLiteral(".ModeleNiveauCabinet()"), MessageCabinet);
        // Downloaded under the linked file's code, where the firm's settings store it.
        return Telecharger(Services().RecupererModeleCabinet(lie->AdrId, Identifiant), lie->Code);
    } catch (const std::exception&) {
        throw EQELException(Classe + QStringLiteral(".ModeleNiveauCabinet()"), MessageCabinet);
    }
}

// None means that the firm's own model has no file or that the setting holds an unknown value;
// both callers then fall back to the default file.
std::optional<QString> TParamDocument::ChoixCabinet(TTypeModele Type)
{
    switch (Services().ParametresCabinet()->Type(Type)) {
    case CabinetDefaut: return FichierParDefaut(Type);
    case CabinetPropre: return ModeleNiveauCabinet(Identifiant(Type));
    default: return std::nullopt;
    }
}

// The copy keeps the source's file name, so a later copy of the same name replaces it. The folder
// and the name are joined as they are, so the folder must end with a separator.
QString TParamDocument::CopieTemporaire(const QString& Source)
{
    return CopierVers(Source, RepertoireTemporaire() + QFileInfo(Source).fileName());
}

QString TParamDocument::CopierVers(const QString& Source, const QString& Destination)
{
    const QString& destination = Destination;
    QFile source(Source);
    if (!source.open(QIODevice::ReadOnly))
        throw EQELException(
            Classe + QStringLiteral(".CopieTemporaire()"),
            QStringLiteral("Impossible de lire %1 : %2").arg(QDir::toNativeSeparators(Source), source.errorString()));
    // Written whole under a temporary name, then renamed over the old copy.
    QSaveFile copie(destination);
    // The steps run in order and stop at the first failure. Until commit succeeds, an earlier file
    // at the destination is left untouched.
    if (!copie.open(QIODevice::WriteOnly) || copie.write(source.readAll()) < 0 || !copie.commit())
        throw EQELException(Classe + QStringLiteral(".CopieTemporaire()"),
                            QStringLiteral("Impossible d'écrire %1 : %2")
                                .arg(QDir::toNativeSeparators(destination), copie.errorString()));
    return destination;
}

// Gives a private copy, so that filling in or editing the document leaves the model itself alone.
// The contract's own model wins over any setting.
QString TParamDocument::RecupererDocument(TTypeModele Type, const QString& CodeDossier, int IdContrat)
{
    const QString identifiant = Identifiant(Type);
    std::optional<QString> modele = ModeleNiveauContrat(identifiant, CodeDossier, IdContrat);
    if (!modele) {
        switch (Services().ParametresDossier(CodeDossier)->Type(Type)) {
        case DossierSuitCabinet: modele = ChoixCabinet(Type); break;
        // A client file set to its own model but with none stored goes to the default file below,
        // without asking the firm.
        case DossierPropre: modele = ModeleNiveauDossier(identifiant, CodeDossier); break;
        default: break;
        }
    }
    // Choice 1, unknown choices and models not found all arrive here empty and take the default
    // file.
    return CopieTemporaire(modele.value_or(FichierParDefaut(Type)));
}

QString TParamDocument::RecupererDocumentCertificat(const QString& CodeDossier, int TypeDeCertificat, int IdContrat)
{
    // The position in this array is the certificate number callers pass, and it differs from the
    // order of TTMonCMT. RecupererDocumentParDefaut relies on it: CertificatTravailPrevo passes 2,
    // which gives CertificatPrevo. Reordering the entries would hand out the wrong certificate.
    static const TTypeModele certificats[] = {TTypeModele::CertificatMutuPrevo, TTypeModele::CertificatSansPorta,
                                              TTypeModele::CertificatPrevo, TTypeModele::CertificatMutu};
    if (TypeDeCertificat < 0 || TypeDeCertificat > 3)
        return QString();
    return RecupererDocument(certificats[TypeDeCertificat], CodeDossier, IdContrat);
}

QString TParamDocument::RecupererDocumentSolde(const QString& CodeDossier, int IdContrat)
{
    return RecupererDocument(TTypeModele::SoldeToutCompte, CodeDossier, IdContrat);
}

QString TParamDocument::RecupererDocumentReprise(const QString& CodeDossier, int IdContrat)
{
    return RecupererDocument(TTypeModele::CourrierReprise, CodeDossier, IdContrat);
}

QString TParamDocument::RecupererDocumentParDefaut(TTMonCMT Type, const QString& CodeDossier, int IdContrat)
{
    switch (Type) {
    case TTMonCMT::SoldeToutCompte: return RecupererDocumentSolde(CodeDossier, IdContrat);
    case TTMonCMT::CertificatTravail: return RecupererDocumentCertificat(CodeDossier, 0, IdContrat);
    case TTMonCMT::CertificatTravailPrevo: return RecupererDocumentCertificat(CodeDossier, 2, IdContrat);
    case TTMonCMT::CertificatTravailMutu: return RecupererDocumentCertificat(CodeDossier, 3, IdContrat);
    case TTMonCMT::CertificatTravailSansPorta: return RecupererDocumentCertificat(CodeDossier, 1, IdContrat);
    case TTMonCMT::CourrierReprise: return RecupererDocumentReprise(CodeDossier, IdContrat);
    }
    return QString();
}

// ModeleContrat receives the identifier of the model type, under which an edited copy can be
// stored, and stays empty when the contract is missing or its codes are unknown.
// IgnorerNiveauContrat skips the contract's own model, to get back to the one the settings
// designate.
QString TParamDocument::RecupererDocumentContrat(TQELDataBase& BaseDossier, const QString& CodeDossier,
                                                 QString& ModeleContrat, int IdContrat, bool IgnorerNiveauContrat)
{
    ModeleContrat.clear();
    const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(
        &BaseDossier,
        QStringLiteral("SELECT CTT_NATURE_CONTRAT, CTT_MODALITE_EXERCICE FROM CONTRAT WHERE CTT_ID = %1")
            .arg(IdContrat),
        true);
    std::optional<TTypeModele> type;
    if (!q->IsEmpty())
        type = TypeContrat(q->FieldByName(QStringLiteral("CTT_NATURE_CONTRAT"))->AsString().trimmed(),
                           q->FieldByName(QStringLiteral("CTT_MODALITE_EXERCICE"))->AsString().trimmed());
    std::optional<QString> modele;
    if (type) {
        ModeleContrat = Identifiant(*type);
        if (!IgnorerNiveauContrat)
            modele = ModeleNiveauContrat(ModeleContrat, CodeDossier, IdContrat);
        if (!modele) {
            switch (Services().ParametresDossier(CodeDossier)->Type(*type)) {
            case DossierSuitCabinet: modele = ChoixCabinet(*type).value_or(FichierParDefaut(*type)); break;
            case DossierDefaut: modele = FichierParDefaut(*type); break;
            // Here a client file's own model that is not found leaves the result empty and ends in
            // the exception below, where RecupererDocument would take the default file.
            case DossierPropre: modele = ModeleNiveauDossier(ModeleContrat, CodeDossier); break;
            default: break;
            }
        }
    }
    if (!modele)
        throw EQELException(Classe + QStringLiteral(".RecupererDocumentContrat()"), MessageFusion);
    // This is the file found, not a copy. It can be the report folder's default, shared by other
    // contracts, so copy it before changing it.
    return *modele;
}

QString TParamDocument::SauvegarderContratDocument(const QString& FichierCMT, const QString& TypeDeModele,
                                                   const QString& CodeDossier, int IdContrat)
{
    const QFileInfo info(FichierCMT);
    // A bare file name is taken from the temporary folder; a name with any directory part, even
    // "./", is used as given.
    const QString source = info.path() == QStringLiteral(".") && !FichierCMT.contains(u'/')
        ? RepertoireTemporaire() + FichierCMT
        : FichierCMT;
    // The client file code and contract id keep copies for different contracts apart: "Solde.cmt"
    // for file "D1" and contract 12 becomes "Solde_D1_12.cmt".
    const QString nom =
        info.completeBaseName() + u'_' + CodeDossier + u'_' + QString::number(IdContrat) + QStringLiteral(".cmt");
    const QString chemin = CopierVers(source, RepertoireTemporaire() + nom);
    // The model is stored for the contract only if the editor reports a change; the copy's path is
    // returned either way.
    if (Editer(chemin))
        TServicesGedEdition::Services().SauverModeleContrat(CodeDossier, TypeDeModele, chemin, IdContrat);
    return chemin;
}

TEditionCMT::TSurAvantSauvegarde TParamDocument::SurAvantSauvegarde(const QString& CodeDossier, int IdContrat)
{
    // The code and the id are captured by value because the function is called after this one has
    // returned. It points the edition at the contract's copy. The identifier is the one
    // ModeleNiveauContrat searches by, so a stored change is found first the next time.
    return [CodeDossier, IdContrat](TEditionCMT& Edition) {
        Edition.SetFichierCMT(SauvegarderContratDocument(
            Edition.FichierCMT(), Identifiant(TypeModele(Edition.TypeDeCMT())), CodeDossier, IdContrat));
    };
}
