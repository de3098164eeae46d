// The designer's files: new templates, opening (with the password and a
// newer recovery copy), saving, closing, the two text exports, the
// automatic recovery copy, and the test print on the printer or the
// preview.
#include "reports/designer/FormEdition.h"

#include "foundation/archive/QELZip.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/process/QELParametre.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/designer/AssistantsEdition.h"
#include "reports/designer/DialoguesEdition.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CLabelCourt.h"
#include "reports/engine/CXLabel.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/engine/UtilitairesEditeur.h"
#include "reports/preview/Previsualisation.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "ui/wait/FeuilleProgression.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

namespace {

// The test print's copies print on the shared PDF writer.
class TMoteurTest : public IMoteurComposants
{
public:
    TWPPDFPrinterOrientable* PDFPropre() const override { return nullptr; }
};

} // namespace

// ---- New templates --------------------------------------------------------------------------

bool TFormEdition::NouveauFDP(int Orientation)
{
    return NouveauModele(true, Orientation);
}

bool TFormEdition::NouvelEtatComplexe(int Orientation)
{
    return NouveauModele(false, Orientation);
}

// A negative orientation means not chosen yet: the hook is asked, and portrait is taken when there
// is no hook. The result is false when the user gives up, either here or while closing the open
// template.
bool TFormEdition::NouveauModele(bool FondDePage_, int Orientation_)
{
    if (Orientation_ < 0)
        Orientation_ = CrochetsEdition().Orientation ? CrochetsEdition().Orientation(*this) : 0;
    // Still negative after the hook: the choice was abandoned. This is settled before
    // FermerModele, so the template on the sheet is left untouched.
    if (Orientation_ < 0) {
        MAJRuban();
        return false;
    }
    if (!FermerModele())
        return false;
    // The grid the user works with outlives the template.
    const int grille = TailleGrille();
    ReinitialiserInformations();
    SetTailleGrille(grille);
    FEnregistre = true;
    // An empty path and the untitled name go together: they make Enregistrer pass through
    // EnregistrerSous, and they keep EnregistrementAutomatique from writing a copy for a template
    // without a file.
    FChemin.clear();
    SetNomFichier(SansTitre());
    // Only 1 gives landscape; another accepted value, such as 2, falls back to 0. This must come
    // before the bands are created, because they take their width and height from Orientation().
    SetOrientation(static_cast<quint8>(Orientation_ == 1 ? 1 : 0));
    if (FondDePage_)
        CreerFDP();
    else
        CreerEtatComplexe();
    MAJRupture();
    InformationsModele();
    MAJFenetre();
    return true;
}

void TFormEdition::CreerFDP()
{
    // The single tbFDP band covers the whole page, shifted by Decalage on both axes.
    TCBande* b = InsererBande(1, HauteurPage(Orientation()), false, tbFDP);
    b->SetBounds(Decalage, Decalage, LargeurPage(Orientation()), HauteurPage(Orientation()));
    b->SetGrille(FOptions.GrilleCentimetrique);
    SetBandeActive(b);
}

void TFormEdition::CreerEtatComplexe()
{
    // The order of this list is the order of the bands, since each one is inserted after the last.
    // The local band serves only to read the height that belongs to its type.
    for (TTypeBande t : {tbHautDePage, tbDetail, tbBasDePage}) {
        TCBande modele;
        modele.SetTypeBande(t);
        InsererBande(FondDePage().NbComposants() + 1, modele.Height(), false, t);
    }
    // Positions count from 1, so this is the page header. It receives the page width and keeps its
    // own height.
    FondDePage().LComposant(1)->SetBounds(Decalage, Decalage, LargeurPage(Orientation()),
                                          FondDePage().LComposant(1)->Height());
    FondDePage().RecalculerHauteurBandes();
    SetBandeActive(FondDePage().LComposant(1));
}

// ---- Opening --------------------------------------------------------------------------------

bool TFormEdition::Ouvrir()
{
    // The dialog starts in the folder held by the /RepEtat parameter. Cancelling it returns before
    // anything is closed.
    const QString dossier = QELParametre::Lire(QStringLiteral("/RepEtat"), u'=', u' ');
    const QString f = Dialogues().FichierOuvrir(this, dossier, QStringLiteral("Tous (*)"));
    if (f.isEmpty())
        return false;
    // One step, one file; the sheet shows a failure itself.
    bool ouvert = false;
    // The progress sheet runs the opening through its callback, and the result comes back through
    // the captured variable. It stays false when OuvrirFichier refuses or does not reach its end.
    TFeuilleProgression feuille;
    feuille.SetTexte(QStringLiteral("Ouverture des fichiers..."));
    feuille.SetValeurMaxi(1);
    feuille.SurIncrementationValeur = [&](TFeuilleProgression*) { ouvert = OuvrirFichier(f); };
    feuille.Executer();
    // A file that failed to load leaves a blank sheet.
    if (!ouvert)
        MAJFenetre();
    return ouvert;
}

// Derives the copy's name from the SHA-1 of the absolute path, so two templates with the same name
// in different folders keep separate copies. Writing, looking up and deleting must all go through
// this method, as the name cannot be turned back into a path.
QString TFormEdition::FichierRecuperation(const QString& Chemin)
{
    const QString base = RepertoireTemporaire().isEmpty() ? QDir::tempPath() : RepertoireTemporaire();
    const QByteArray cle =
        QCryptographicHash::hash(QFileInfo(Chemin).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(base).filePath(QStringLiteral("recuperation/") + QString::fromLatin1(cle) + QStringLiteral(".veq"));
}

bool TFormEdition::OuvrirFichier(const QString& Fichier)
{
    // Closing comes before the recovery copy is looked for. Reopening the template already on the
    // sheet therefore finds no copy, because FermerModele has just deleted it.
    if (!FermerModele())
        return false;
    QString source = Fichier;
    const QString recuperation = FichierRecuperation(Fichier);
    const QFileInfo infoRecup(recuperation), infoModele(Fichier);
    bool repris = false;
    // The question is asked only if both files exist and the copy is strictly newer; equal times
    // count as no copy. Answering no leaves the copy on disk until the template is next saved or
    // closed.
    if (infoRecup.isFile() && infoModele.isFile() && infoRecup.lastModified() > infoModele.lastModified()
        && QelMessageDlg::Afficher(QStringLiteral("Une copie de récupération de ") + Fichier
                                       + QStringLiteral(" plus récente que le fichier existe (")
                                       + infoRecup.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                       + QStringLiteral("). Voulez-vous la reprendre ?"),
                                   mtConfirmation, mbYesNo)
               == mrYes) {
        source = recuperation;
        repris = true;
    }
    RecupererSurFeuille(source);
    // The path stays that of the requested file even when the content came from the copy, so that
    // saving writes the real template and not the recovery folder.
    FChemin = Fichier;
    SetNomFichier(Fichier);
    MAJRupture();
    // Content taken from the copy differs from the file, so it counts as unsaved and closing will
    // offer to write it.
    FEnregistre = !repris;
    if (Informations().UtiliserMDP()) {
        // The prompt can only come after loading, because the protection setting is read from the
        // template itself. Cancelling the prompt is treated like a wrong password.
        const std::optional<QString> mdp =
            Dialogues().Saisie(this, QStringLiteral("Saisie"), QStringLiteral("Mot de passe:"), QString(), true);
        if (!mdp || *mdp != MasquerMotDePasse(Informations().MDP())) {
            QelMessageDlg::Afficher(QStringLiteral("Mot de passe incorrect !"), mtInformation, mbOK);
            // The template is protected: nothing of it stays on the sheet.
            ViderSelection();
            FeuilleVierge();
            ReinitialiserInformations();
            FChemin.clear();
            SetNomFichier(QString());
            FEnregistre = true;
            MAJFenetre();
            return false;
        }
    }
    if (CrochetsEdition().ApresChargement)
        CrochetsEdition().ApresChargement(*this);
    MAJStatutGrille();
    MAJFenetre();
    // The test is on Fichier and not on source: with a recovery copy on the sheet, the caption
    // still tells how the original is stored.
    if (QELZip::EstFichierZip(Fichier))
        setWindowTitle(windowTitle() + QStringLiteral(" fichier compressé"));
    return true;
}

// ---- Saving ---------------------------------------------------------------------------------

void TFormEdition::EnregistrerFeuille(const QString& NomFichierPhysique)
{
    // An index is written when the option asks for it, or when an .idx file already stands beside
    // the template, so that an existing index follows the new content.
    SetIndexer(FOptions.Index || QFile::exists(PathToNative(ChangeFileExt(NomFichierPhysique, QStringLiteral(".idx")))));
    TCFenetre::EnregistrerFeuille(NomFichierPhysique);
    // Path and state change only once the write has returned. If it throws, the template keeps its
    // former path and still counts as modified.
    FChemin = NomFichierPhysique;
    FEnregistre = true;
}

bool TFormEdition::Enregistrer()
{
    if (!ModelePresent())
        return false;
    // Without a file of its own the template needs a name first. The false of a cancelled dialog
    // travels back to FermerModele, which then keeps the template open.
    if (NomFichier() == SansTitre() || FChemin.isEmpty())
        return EnregistrerSous();
    EnregistrerFeuille(FChemin);
    // Reached only after a completed write, so an exception while saving leaves the recovery copy
    // in place.
    SupprimerRecuperation();
    if (CrochetsEdition().ApresSauvegarde)
        CrochetsEdition().ApresSauvegarde(*this);
    return true;
}

bool TFormEdition::EnregistrerSous()
{
    if (!ModelePresent())
        return false;
    const QString f = Dialogues().FichierEnregistrer(this, FChemin.isEmpty() ? NomFichier() : FChemin,
                                                     QStringLiteral("Etats standard (*.veq);;Tous (*)"),
                                                     QStringLiteral("veq"));
    if (f.isEmpty())
        return false;
    // The question also comes up when the chosen file is the template's own. An answer other than
    // yes counts as nothing saved.
    if (QFileInfo::exists(f)
        && QelMessageDlg::Afficher(QStringLiteral("Voulez-vous écraser ") + f + QStringLiteral(" ?"), mtConfirmation,
                                   mbYes | mbCancel)
               != mrYes)
        return false;
    // The copy's name is derived from FChemin, which EnregistrerFeuille is about to replace with
    // the new path. Afterwards the copy of the former file could no longer be found.
    SupprimerRecuperation();
    EnregistrerFeuille(f);
    if (CrochetsEdition().ApresSauvegarde)
        CrochetsEdition().ApresSauvegarde(*this);
    MAJTitre();
    return true;
}

void TFormEdition::SupprimerRecuperation()
{
    // A copy that does not exist is no error: the removal just fails and its result is ignored.
    if (!FChemin.isEmpty())
        QFile::remove(FichierRecuperation(FChemin));
}

void TFormEdition::EnregistrementAutomatique()
{
    // There is nothing to do without changes, and nothing to derive the copy's name from without a
    // path.
    if (!ModelePresent() || FChemin.isEmpty() || FEnregistre)
        return;
    const QString copie = FichierRecuperation(FChemin);
    QDir().mkpath(QFileInfo(copie).absolutePath());
    // The template's name, caption, compression and index stay as they are:
    // only the copy is written.
    const QString chemin = FChemin, titre = windowTitle();
    const bool compresser = CompresserVEQ(), indexer = Indexer();
    SetCompresserVEQ(false);
    SetIndexer(false);
    // The guard puts the settings back even if the write throws. The caption comes last, so that
    // whatever the renaming does to it is undone.
    const auto restaurer = qScopeGuard([&] {
        SetCompresserVEQ(compresser);
        SetIndexer(indexer);
        SetNomFichier(chemin);
        setWindowTitle(titre);
    });
    // The base class is called directly, because this class's own version would make the copy the
    // current file and mark the template as saved. FEnregistre stays false, so closing still asks.
    TCFenetre::EnregistrerFeuille(copie);
}

// ---- Closing --------------------------------------------------------------------------------

bool TFormEdition::FermerModele()
{
    // True means the caller may go on, which includes the case where no template was open.
    if (!ModelePresent())
        return true;
    if (!FEnregistre) {
        const int r = QelMessageDlg::Afficher(windowTitle() + QStringLiteral(" a été modifié, voulez-vous l'enregistrer ?"),
                                              mtWarning, mbYesNoCancel);
        if (r == mrCancel)
            return false;
        // Nothing written (a cancelled save dialog): the template stays.
        if (r == mrYes && !Enregistrer())
            return false;
    }
    // This also applies when the user declined to save: the dropped changes must not be offered
    // again at the next opening. It has to precede the clearing of FChemin, from which the copy's
    // name is built.
    SupprimerRecuperation();
    // The selectors refer to components of the sheet, so they go before the sheet is emptied.
    ViderSelection();
    FeuilleVierge();
    FChemin.clear();
    SetNomFichier(QString());
    FEnregistre = true;
    return true;
}

bool TFormEdition::Fermer()
{
    if (!FermerModele())
        return false;
    // FermerModele does not refresh the window, since its other callers go on to load or create
    // something and refresh afterwards.
    MAJFenetre();
    return true;
}

void TFormEdition::Quitter()
{
    // This only confirms the wish to leave. close() then leads to closeEvent, where unsaved
    // changes raise their own question.
    if (QelMessageDlg::Afficher(QStringLiteral("Etes-vous sûr de vouloir quitter ?"), mtWarning, mbYesNo) == mrYes)
        close();
}

void TFormEdition::closeEvent(QCloseEvent* E)
{
    // Starting from false keeps the window open if the closing is interrupted before it gives an
    // answer.
    bool fermer = false;
    Proteger([&] { fermer = FermerModele(); });
    if (!fermer) {
        E->ignore();
        return;
    }
    TCFenetre::closeEvent(E);
}

// ---- Text exports ---------------------------------------------------------------------------

QString TFormEdition::DemanderFichierTexte()
{
    // An empty result stands both for a cancelled dialog and for a refused overwrite.
    const QString f = Dialogues().FichierEnregistrer(this, QString(), QStringLiteral("Fichiers texte (*.txt)"),
                                                     QStringLiteral("txt"));
    if (f.isEmpty())
        return {};
    if (QFileInfo::exists(f)
        && QelMessageDlg::Afficher(QStringLiteral("Voulez-vous écraser ") + f + QStringLiteral(" ?"), mtConfirmation,
                                   mbYes | mbCancel)
               != mrYes)
        return {};
    return f;
}

void TFormEdition::EcrireTexte(const QString& Fichier, const QStringList& Lignes)
{
    // Every line is terminated, the last one included: "A" and "B" give A, CR, LF, B, CR, LF, six
    // bytes.
    QByteArray octets;
    for (const QString& l : Lignes)
        octets += AnsiEncoder(l) + "\r\n";
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failure
    // leaves an earlier export as it was.
    QSaveFile f(PathToNative(Fichier));
    if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit())
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier ") + Fichier);
}

bool TFormEdition::ExporterTextes()
{
    const QString f = DemanderFichierTexte();
    if (f.isEmpty())
        return false;
    QStringList lignes = {QStringLiteral("Editeur: fonction d'exportation de textes."),
                          QStringLiteral("Fichier : \"") + NomFichier() + u'"', QString()};
    // The three classes are looked up once, ahead of the loops. A class added to the test must
    // derive from TCLabel, because the caption is read through a static_cast.
    const TCClass simple = ClassesComposants::Classe(QStringLiteral("TCLabel"));
    const TCClass oriente = ClassesComposants::Classe(QStringLiteral("TCXLabel"));
    const TCClass court = ClassesComposants::Classe(QStringLiteral("TCLabelCourt"));
    // Lines come out band by band in the order of each band's children, which need not be their
    // order on the page.
    for (int i = 1; i <= FondDePage().NbComposants(); ++i) {
        const TListeComposants& l = FondDePage().LComposant(i)->ComposantsEnfants();
        for (int j = 1; j <= l.NbComposants(); ++j) {
            const TCComposant& c = *l.LComposant(j);
            if (ClassesComposants::EstDeClasse(c, simple) || ClassesComposants::EstDeClasse(c, oriente)
                || ClassesComposants::EstDeClasse(c, court))
                lignes << static_cast<const TCLabel&>(c).Caption();
        }
    }
    EcrireTexte(f, lignes);
    return true;
}

bool TFormEdition::ExporterRubriques()
{
    if (FSelecteurs.Count() == 0) {
        QelMessageDlg::Afficher(QStringLiteral("Aucun élément sélectionné !"), mtWarning, mbOK);
        return false;
    }
    const QString f = DemanderFichierTexte();
    if (f.isEmpty())
        return false;
    QStringList lignes;
    // Captions follow the order of the selection, and other selected components are passed over.
    // If none qualifies, the file is written empty.
    for (TCComposant* c : FSelecteurs.Composants())
        if (dynamic_cast<TCRubrique*>(c) || dynamic_cast<TCCalculDyna*>(c))
            lignes << static_cast<TCLabel*>(c)->Caption();
    EcrireTexte(f, lignes);
    return true;
}

// ---- Test print -----------------------------------------------------------------------------

void TFormEdition::TransfererFeuille(TDestinationImpression DestImp)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto curseur = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The printer is checked for both destinations, so a preview is also refused while a print job
    // is running.
    if (ImpressionEnCoursDestination(diImprimante)) {
        QelMessageDlg::Afficher(QStringLiteral("Imprimante occupée, réessayez ultérieurement !"), mtWarning, mbOK);
        return;
    }
    // Refused before a document is begun, so there is nothing to end on this path.
    if (DestImp != diImprimante && DestImp != diPrevu)
        throw EMoteurImpression(ceAutreErreur,
                                QStringLiteral("Erreur: impossible de transférer sur \"%1\" !").arg(static_cast<int>(DestImp)));
    ScrollingXY(0, 0);
    const QPageLayout::Orientation orientation = Orientation() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (DestImp == diPrevu)
        TPrinterPrevu::Visible().SetOrientation(orientation);
    DebutDocumentDestination(DestImp, orientation, DestImp == diImprimante ? NomFichier() : QString());
    TMoteurTest moteur;
    TListeComposants liste;
    // Set up once the document has begun, this guard ends it even if a component throws while
    // printing. Declared after the list, it runs while the list still exists.
    const auto fin = qScopeGuard([&] {
        liste.ToutEffacer();
        FinDocumentDestination(DestImp);
    });
    ClasserComposants(liste, true, FondDePage(), &HorsBandes());
    for (int i = 1; i <= liste.NbComposants(); ++i) {
        const TCComposant& c = *liste.LComposant(i);
        // A fresh copy at its page place: the sheet's component stays as it is.
        std::unique_ptr<TCComposant> copie = ClassesComposants::Creer(ClassesComposants::ClasseDe(c));
        copie->SetImpressionVEQ(&moteur);
        // The content is pasted first and the bounds are set afterwards, so the page position wins
        // over the one that came with the content.
        copie->Coller(c.Copier());
        const QRect r = RectFenetreVersPage(c.BoundsRect());
        copie->SetBounds(r.left(), r.top(), r.width(), r.height());
        copie->SetModeConception(true);
        // The hook receives the copy, so what it changes for printing does not reach the template.
        if (dynamic_cast<TCChampDynamique*>(copie.get()) && CrochetsEdition().AvantImprimerChampDyn)
            CrochetsEdition().AvantImprimerChampDyn(*copie);
        QRect imprime;
        copie->Imprime(DestImp, imprime);
    }
}

void TFormEdition::Apercu()
{
    // The preview shows the recorder's pages as the test print leaves them:
    // no state of its own, no commands.
    if (!FPrevisualisation) {
        // Created at the first preview and kept for the following ones.
        FPrevisualisation = new TPrevisualisationGenerique(this);
        FPrevisualisation->Moniteur().SetPanneauCommandesVisible(false);
    }
    TransfererFeuille(diPrevu);
    // Maximised once shown: showing restores the window's stored place.
    FPrevisualisation->Afficher();
    FPrevisualisation->SetWindowState(Qt::WindowMaximized);
    FPrevisualisation->SetZoom(-1);
}

TPrevisualisationGenerique* TFormEdition::Previsualisation() const
{
    return FPrevisualisation;
}

void TFormEdition::Imprimer()
{
    // Cancelling the printer setup prints nothing.
    if (!Dialogues().ConfigurerImprimante(this))
        return;
    TransfererFeuille(diImprimante);
}
