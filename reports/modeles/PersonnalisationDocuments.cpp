/*
 * Reads and writes the document choices of the firm or of one client file, and edits or deletes
 * their custom models in document management. OuvrirCabinet or OuvrirDossier has to run first:
 * they set the client code and the linked client file that the other methods use to pick settings,
 * store and file names. An edit looks for the stored model, fetches it or copies a starting one to
 * the temporary folder, runs the editor passed in, saves on a change and reports whether a model
 * now exists. Choices travel separately, as a TChoixDocuments read and written whole.
 */
#include "reports/modeles/PersonnalisationDocuments.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString Fonction = QStringLiteral("TPersonnalisationDocuments");

} // namespace

// Rows have to follow the order of TTypeModele, because Modele() uses the enum value as the index:
// a row out of place would give one kind the identifier and file name of another. The array also
// accepts too few rows without an error and fills the rest with empty values, so a new kind needs
// its row here.
const std::array<TDescriptionModele, NombreTypesModele>& TPersonnalisationDocuments::Modeles()
{
    static const QString certificat = QStringLiteral("Certificat de travail");
    // The contracts tab is named by each window.
    static const QString contrats = QStringLiteral("Contrat de travail");
    static const std::array<TDescriptionModele, NombreTypesModele> modeles = {{
        {TTypeModele::SoldeToutCompte, QStringLiteral("Solde de tout compte"), QStringLiteral("Solde de tout compte"),
         QStringLiteral("SOLDE_TOUT_COMPTE"), QStringLiteral("Modele_Solde_Tout_Compte"), QStringLiteral("Solde")},
        {TTypeModele::CertificatSansPorta, certificat, QStringLiteral("Sans portabilité"),
         QStringLiteral("CERTIFICAT_TVL_SANS_PORT"), QStringLiteral("Modele_Certificat_Sans_Portabilite"),
         QStringLiteral("SansPorta")},
        {TTypeModele::CertificatMutuPrevo, certificat, QStringLiteral("Portabilité mutuelle et prévoyance"),
         QStringLiteral("CERTIFICAT_TVL"), QStringLiteral("Modele_Certificat_Tvl_Prevoyance_Mutuelle"),
         QStringLiteral("MutuPrevo")},
        {TTypeModele::CertificatMutu, certificat, QStringLiteral("Portabilité mutuelle uniquement"),
         QStringLiteral("CERTIFICAT_TVL_MUT"), QStringLiteral("Modele_Certificat_Tvl_Mutuelle"),
         QStringLiteral("Mutu")},
        {TTypeModele::CertificatPrevo, certificat, QStringLiteral("Portabilité prevoyance uniquement"),
         QStringLiteral("CERTIFICAT_TVL_PREV"), QStringLiteral("Modele_Certificat_Tvl_Prevoyance"),
         QStringLiteral("Prevo")},
        {TTypeModele::ContratCdiTempsPlein, contrats, QStringLiteral("CDI Temps plein"),
         QStringLiteral("CONTRAT_CDI_TEMPS_PLEIN"), QStringLiteral("Modele_Contrat_Duree_Inder_Temps_Plein"),
         QStringLiteral("CdiTempsPlein")},
        {TTypeModele::ContratCdiTempsPartiel, contrats, QStringLiteral("CDI Temps partiel"),
         QStringLiteral("CONTRAT_CDI_TEMPS_PARTIEL"), QStringLiteral("Modele_Contrat_Duree_Inder_Temps_Partiel"),
         QStringLiteral("CdiTempsPartiel")},
        {TTypeModele::ContratCddTempsPlein, contrats, QStringLiteral("CDD Temps plein"),
         QStringLiteral("CONTRAT_CDD_TEMPS_PLEIN"), QStringLiteral("Modele_Contrat_Duree_Der_Temps_Plein"),
         QStringLiteral("CddTempsPlein")},
        {TTypeModele::ContratCddTempsPartiel, contrats, QStringLiteral("CDD Temps partiel"),
         QStringLiteral("CONTRAT_CDD_TEMPS_PARTIEL"), QStringLiteral("Modele_Contrat_Duree_Der_Temps_Partiel"),
         QStringLiteral("CddTempsPartiel")},
        {TTypeModele::CourrierReprise, QStringLiteral("Courrier de reprise"), QStringLiteral("Courrier de reprise"),
         QStringLiteral("COURRIER_REPRISE"), QStringLiteral("Modele_Courrier_Reprise"),
         QStringLiteral("CourrierReprise")},
    }};
    return modeles;
}

// The reference points into a static table and stays valid. A value outside the table makes at()
// throw.
const TDescriptionModele& TPersonnalisationDocuments::Modele(TTypeModele Type)
{
    return Modeles().at(size_t(Type));
}

TPersonnalisationDocuments::TPersonnalisationDocuments(IServicesModelesDocuments& Services) : FServices(Services) { }

// The linked client file may be absent. That does not stop the opening: VerifierDossierLie warns
// later, when a model is edited or deleted.
void TPersonnalisationDocuments::OuvrirCabinet()
{
    FCodeDossier.clear();
    FDossierLie = FServices.RecupererDossierCabinet(FServices.CodeCabinetEnCours());
}

// The linked client file matters to the firm only, so one left by an earlier firm opening is
// dropped.
void TPersonnalisationDocuments::OuvrirDossier(const QString& CodeDossier)
{
    FCodeDossier = CodeDossier;
    FDossierLie.reset();
}

// The client code is kept; only the linked file goes, so firm model actions need OuvrirCabinet
// again.
void TPersonnalisationDocuments::Fermer()
{
    FDossierLie.reset();
}

// FListeVEQ has to be filled beforehand, since the stored template name is turned into its
// position in that list. With templates A and B and "B" stored, Bulletin becomes bDefaut and
// IndexModele 1.
TChoixDocuments TPersonnalisationDocuments::LireChoix()
{
    const auto parametres = EstCabinet() ? FServices.ParametresCabinet() : FServices.ParametresDossier(FCodeDossier);
    TChoixDocuments choix;
    for (const TDescriptionModele& m : Modeles())
        choix.Types[size_t(m.Type)] = parametres->Type(m.Type);
    // The kind is stored as text. Empty means 0 for the firm, but the firm's value for a client
    // file, where "-1" means the same.
    const QString typeBulletin = parametres->TypeEditionBulletin();
    if (EstCabinet())
        choix.TypeEditionBulletin = typeBulletin.isEmpty() ? 0 : StrToInt(typeBulletin);
    else
        choix.TypeEditionBulletin = typeBulletin.isEmpty() || typeBulletin == QStringLiteral("-1")
                                        ? IndexValeurCabinet
                                        : StrToInt(typeBulletin);
    // An empty name makes a client file follow the firm. A name that fits none of the three cases
    // leaves Bulletin at its initial value.
    const QString nom = parametres->ModeleBulletin();
    const int index = int(FListeVEQ.indexOf(nom));
    if (nom.isEmpty() && !EstCabinet())
        choix.Bulletin = TChoixDocuments::bCabinet;
    else if (index >= 0)
        choix.Bulletin = TChoixDocuments::bDefaut;
    else if (nom == IdentifiantBulletin)
        choix.Bulletin = TChoixDocuments::bPersonnalise;
    // The combo shows the stored template, else the first one (a client
    // file's unknown name shows none).
    const bool nomModele = !nom.isEmpty() && nom != IdentifiantBulletin;
    // With two templates in the list and an unknown name stored, a client file gets -1 and the
    // firm gets 0. A client file with no name, or with the custom template, also gets 0, so the
    // combo has a template ready.
    if (!EstCabinet() && nomModele)
        choix.IndexModele = index;
    else
        choix.IndexModele = index >= 0 ? index : (FListeVEQ.isEmpty() ? -1 : 0);
    return choix;
}

// Mirrors LireChoix and needs the same mode and the same FListeVEQ, as IndexModele is turned back
// into a name through that list.
void TPersonnalisationDocuments::EcrireChoix(const TChoixDocuments& Choix)
{
    const auto parametres = EstCabinet() ? FServices.ParametresCabinet() : FServices.ParametresDossier(FCodeDossier);
    for (const TDescriptionModele& m : Modeles())
        parametres->SetType(m.Type, Choix.Types[size_t(m.Type)]);
    // The firm's value is written as an empty text, which LireChoix reads back as
    // IndexValeurCabinet. A client file that held "-1" therefore ends up with an empty text if the
    // choice is unchanged.
    if (!EstCabinet() && Choix.TypeEditionBulletin == IndexValeurCabinet)
        parametres->SetTypeEditionBulletin(QString());
    else
        parametres->SetTypeEditionBulletin(QString::number(Choix.TypeEditionBulletin));
    switch (Choix.Bulletin) {
    // An empty name means "as the firm" for a client file only, so in firm mode this choice writes
    // nothing.
    case TChoixDocuments::bCabinet:
        if (!EstCabinet())
            parametres->SetModeleBulletin(QString());
        break;
    case TChoixDocuments::bDefaut:
        // No template to name (an empty report folder): left as it was.
        if (Choix.IndexModele >= 0 && Choix.IndexModele < FListeVEQ.size())
            parametres->SetModeleBulletin(FListeVEQ.at(Choix.IndexModele));
        break;
    case TChoixDocuments::bPersonnalise:
        parametres->SetModeleBulletin(IdentifiantBulletin);
        break;
    // Any other value leaves the stored template name untouched.
    default:
        break;
    }
}

// Firm models are filed under the linked client file, so they need one; a client file always
// passes. CodeGed, RechercherModele and Sauver dereference FDossierLie in firm mode without
// testing it, so this check comes before them. It shows the warning itself, and callers just stop.
bool TPersonnalisationDocuments::VerifierDossierLie()
{
    if (!EstCabinet() || FDossierLie)
        return true;
    QelMessageDlg::Afficher(MessageSansDossierLie, mtWarning, mbOK);
    return false;
}

QString TPersonnalisationDocuments::CodeGed() const
{
    return EstCabinet() ? FDossierLie->Code : FCodeDossier;
}

// A document with an empty KemogedId means that no model is stored. Errors are left to the caller.
TQELDocument TPersonnalisationDocuments::RechercherModele(const QString& Identifiant)
{
    if (EstCabinet())
        return FServices.RecupererModeleCabinet(FDossierLie->AdrId, Identifiant);
    return FServices.RecupererModeleDossier(FCodeDossier, Identifiant);
}

// Empty when there is no linked client file, no stored model, or the lookup failed. KemogedId
// tells whether a model is stored, but DaaId is returned, the number the deletion works with.
QString TPersonnalisationDocuments::IdDocumentModele(const QString& Identifiant)
{
    if (!VerifierDossierLie())
        return QString();
    try {
        const TQELDocument document = RechercherModele(Identifiant);
        return document.KemogedId.isEmpty() ? QString() : document.DaaId;
    } catch (const std::exception&) {
        return QString();
    }
}

// A name such as "a/b.cmt" is refused because its file name part, "b.cmt", differs from the whole.
// The backslash is tested separately, since Qt treats it as a separator on Windows only.
QString TPersonnalisationDocuments::CopieDeTravail(const QString& Nom) const
{
    // The codes come from the directory: a name that would leave the
    // temporary folder is refused.
    if (QFileInfo(Nom).fileName() != Nom || Nom.contains(u'\\'))
        throw EQELException(Fonction + QStringLiteral(".CopieDeTravail()"),
                            QStringLiteral("Nom de copie de travail incorrect : %1").arg(Nom));
    return QDir(FServices.RepTemp()).filePath(Nom);
}

// For firm C1 the final pay copy is Modele_Solde_Tout_Compte_C1.cmt, and for its client file D2
// Modele_Solde_Tout_Compte_C1_D2.cmt. The codes keep one owner's working copy from replacing
// another's.
QString TPersonnalisationDocuments::CheminCopie(TTypeModele Type) const
{
    QString nom = Modele(Type).BaseNom + u'_' + FServices.CodeCabinetEnCours();
    if (!EstCabinet())
        nom += u'_' + FCodeDossier;
    return CopieDeTravail(nom + QStringLiteral(".cmt"));
}

// The codes come first here and the name ends with IdentifiantBulletin: C1_D2_ and the identifier
// for client file D2 of firm C1.
QString TPersonnalisationDocuments::CheminCopieBulletin() const
{
    QString nom = FServices.CodeCabinetEnCours() + u'_';
    if (!EstCabinet())
        nom += FCodeDossier + u'_';
    return CopieDeTravail(nom + IdentifiantBulletin);
}

void TPersonnalisationDocuments::Copier(const QString& Source, const QString& Destination)
{
    // A model the installation did not ship is the user's to mend: say
    // which file and where, rather than the system's copy error.
    const QFileInfo source(Source);
    if (!source.isFile())
        throw EQELException(Fonction + QStringLiteral(".Copier()"),
                            QStringLiteral("Le modèle « %1 » est introuvable dans le dossier des états « %2 ». "
                                           "Réinstallez les modèles de documents du programme dans ce dossier, ou "
                                           "demandez-les à votre administrateur.")
                                .arg(source.fileName(), QDir::toNativeSeparators(source.absolutePath())));
    // QFile::copy never overwrites, so a working copy left by an earlier edit has to go first. If
    // it cannot be removed, the copy fails and the error below is thrown.
    QFile::remove(Destination);
    QFile fichier(Source);
    if (!fichier.copy(Destination))
        throw EQELException(
            Fonction + QStringLiteral(".Copier()"),
            QStringLiteral("Impossible de copier %1 vers %2 : %3")
                .arg(QDir::toNativeSeparators(Source), QDir::toNativeSeparators(Destination), fichier.errorString()));
}

// Uses the same owner keys as RechercherModele, AdrId for the firm and the client code otherwise,
// so that a later search finds what was saved.
void TPersonnalisationDocuments::Sauver(const QString& Identifiant, const QString& Chemin)
{
    if (EstCabinet())
        FServices.SauverModeleCabinet(FDossierLie->AdrId, Identifiant, Chemin);
    else
        FServices.SauverModeleDossier(FCodeDossier, Identifiant, Chemin);
}

// No value means that nothing was opened for lack of a linked client file. Otherwise the result
// tells whether a custom model is stored after the edit, not whether this edit changed it.
std::optional<bool> TPersonnalisationDocuments::ModifierModeleDocument(TTypeModele Type, const TEditeur& Editer)
{
    if (!VerifierDossierLie())
        return std::nullopt;
    const TDescriptionModele& modele = Modele(Type);
    // Not caught: an error of the store must not start from the default.
    const TQELDocument stocke = RechercherModele(modele.Identifiant);
    QString chemin;
    if (!stocke.KemogedId.isEmpty()) {
        chemin = FServices.RecupererFichierGED(stocke, CodeGed());
        if (chemin.isEmpty())
            throw EQELException(Fonction + QStringLiteral(".ModifierModeleDocument()"),
                                QStringLiteral("Le modèle %1 n'a pas pu être récupéré de la GED.")
                                    .arg(modele.Identifiant));
    } else {
        // The editor works on a copy in the temporary folder, so the default model in the report
        // folder stays as it is for the next edit.
        chemin = CheminCopie(Type);
        Copier(QDir(FServices.RepEtat()).filePath(modele.BaseNom + QStringLiteral(".cmt")), chemin);
    }
    // When the editor reports no change, nothing is sent to document management: a default opened
    // and closed untouched does not become a custom model.
    if (Editer(chemin))
        Sauver(modele.Identifiant, chemin);
    return ModeleExiste(modele.Identifiant);
}

// A stored template goes straight to the designer; the question about the firm's template and the
// chooser come up only when a new one is started.
std::optional<bool> TPersonnalisationDocuments::ModifierModeleBulletin(const TChoixModele& Choisir,
                                                                        const TEditeur& Concepteur)
{
    if (!VerifierDossierLie())
        return std::nullopt;
    const TQELDocument stocke = [&] {
        try {
            return RechercherModele(IdentifiantBulletin);
        } catch (const std::exception&) {
            return TQELDocument();
        }
    }();
    QString chemin;
    if (!stocke.KemogedId.isEmpty()) {
        chemin = FServices.RecupererFichierGED(stocke, CodeGed());
        if (chemin.isEmpty())
            throw EQELException(Fonction + QStringLiteral(".ModifierModeleBulletin()"),
                                QStringLiteral("Le modèle de bulletin n'a pas pu être récupéré de la GED."));
    } else {
        chemin = CheminCopieBulletin();
        // A client file may start from the firm's template: a template of
        // the report folder. The firm's custom template or no template at
        // all goes through the chooser, as No does.
        QString source;
        if (!EstCabinet()) {
            const QString cabinet = FServices.ParametresCabinet()->ModeleBulletin();
            if (!cabinet.isEmpty() && cabinet != IdentifiantBulletin
                && QelMessageDlg::Afficher(MessageRepriseCabinet, mtConfirmation, mbYesNo) == mrYes)
                source = QDir(FServices.RepEtat()).filePath(cabinet);
        }
        // Giving up in the chooser returns no value before any copy is made, which the caller can
        // tell from false, "no custom template stored".
        if (source.isEmpty()) {
            const std::optional<QString> choisi = Choisir();
            if (!choisi)
                return std::nullopt;
            source = *choisi;
        }
        Copier(source, chemin);
    }
    if (Concepteur(chemin))
        Sauver(IdentifiantBulletin, chemin);
    return ModeleExiste(IdentifiantBulletin);
}

// Returns whether a model is still stored, not whether the deletion took place: answering No with
// a model in place gives true.
bool TPersonnalisationDocuments::SupprimerModeleDocument(const QString& Identifiant)
{
    const QString& question = EstCabinet() ? MessageSuppressionCabinet : MessageSuppressionDossier;
    if (QelMessageDlg::Afficher(question, mtWarning, mbYesNo) != mrYes)
        return ModeleExiste(Identifiant);
    const QString id = IdDocumentModele(Identifiant);
    // The id is also empty for a firm without a linked client file, so CodeGed below is not
    // reached without one.
    if (id.isEmpty())
        return false;
    FServices.SupprimerDocumentGed(StrToInt(id), CodeGed());
    // Asks the store again rather than assuming that the deletion left nothing.
    return ModeleExiste(Identifiant);
}
