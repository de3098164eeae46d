// The preview window: interaction with the state shown (its own handler,
// typing into a page-background state's page, its workbook or document
// opened in LibreOffice) and its comment document.
#include "reports/preview/FormPrev.h"

#include "foundation/log/QelMessageDlg.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CCommentaire.h"
#include "reports/engine/DocumentsOffice.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/ModificationFDP.h"
#include "reports/engine/QELExcel.h"
#include "reports/preview/OuvertureOffice.h"
#include "reports/preview/SaisieFondDePage.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/richtext/EditeurCommentaires.h"
#include "ui/wait/QELProgressBar.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QScopeGuard>

#include <algorithm>

// ---- Interaction -------------------------------------------------------------------------------

void TFormPrev::Interaction()
{
    // Both conditions come before Moteur(FNumeroEtat) is read, because with no state there is no
    // engine to ask.
    if (NbEtats() == 0 || !PanneauCommandesVisible())
        return;
    // ApresInteraction raises the bar's maximum to NbEtats() - 1. The guard brings it back to 0 on
    // every way out, including the early return below and an exception from an editor or a
    // conversion.
    const auto barre = qScopeGuard([this] { FQelProgressBar->SetMax(0); });
    TImpressionVEQ& moteur = Moteur(FNumeroEtat);
    if (SurAvantInteraction)
        SurAvantInteraction(*this, FNumeroEtat);
    // A state with its own handler skips the built-in interaction completely, whatever its format,
    // but still goes through ApresInteraction so that links and preview follow the change.
    if (moteur.SurInteraction) {
        moteur.SurInteraction(moteur);
        ApresInteraction();
        return;
    }
    switch (moteur.FormatEtat()) {
    case feVEQ: InteractionFondDePage(moteur); break;
    case feExcel: InteractionOffice(moteur, true); break;
    case feWord: InteractionOffice(moteur, false); break;
    default: throw EMoteurImpression(ceInteractionImpossible, moteur.FichierSource());
    }
}

void TFormPrev::InteractionFondDePage(TImpressionVEQ& Moteur)
{
    // The page window has to exist already, as nothing here creates it. Its absence is reported in
    // the same way as a format that cannot be edited.
    if (!FFenetreFDP)
        throw EMoteurImpression(ceInteractionImpossible, Moteur.FichierSource());
    const auto preparer = [this](TFormModificationFDP& Feuille) {
        // The page's comment zones and calculations ask this window as the
        // state's own did.
        for (int i = 1; i <= Feuille.FondDePage().NbComposants(); ++i) {
            // Component lists are numbered from 1 to NbComposants() inclusive, unlike states,
            // which start at 0.
            const TListeComposants& l = Feuille.FondDePage().LComposant(i)->ComposantsEnfants();
            for (int j = 1; j <= l.NbComposants(); ++j) {
                if (auto* zone = dynamic_cast<TCCommentaire*>(l.LComposant(j))) {
                    // The handler is attached before ChargerFichierRTF, so it is in place if
                    // loading meets dynamic fields. It tests SurEvaluerDynas when called, so a
                    // callback set or cleared later is taken into account.
                    zone->SetSurCodeCommentaire([this](TCChampDynamique& C) {
                        if (SurEvaluerDynas)
                            SurEvaluerDynas(*this, C);
                    });
                    zone->ChargerFichierRTF();
                } else if (auto* calcul = dynamic_cast<TCCalcul*>(l.LComposant(j))) {
                    // Without a callback an unknown reference counts as 0.0 and does not raise an
                    // error.
                    calcul->SurRefNonTrouvee = [this](const QString& Valeur) {
                        return SurRefsNonTrouvees ? SurRefsNonTrouvees(Valeur) : 0.0;
                    };
                }
            }
        }
    };
    TSaisieFondDePage::Executer(Moteur, *FFenetreFDP, 1, preparer, [](TFormModificationFDP& F) { F.Executer(); });
    ApresInteraction();
    const TDirection direction = FFenetreFDP->Feuille().Direction();
    if (direction == dAucune)
        return;
    // On to the next (previous) state that can be filled in, whose own
    // entry then opens.
    const int pas = direction == dSuivant ? 1 : -1;
    // Inaccessible states are stepped over and there is no wrap-around. With 5 states, from state
    // 1 going forward, 2 is tried, then 3, then 4; from state 0 going back, i starts at -1 and the
    // loop does not run.
    for (int i = FNumeroEtat + pas; i >= 0 && i < NbEtats(); i += pas) {
        // The this-> is required, since the parameter Moteur hides the method of the same name.
        if (!this->Moteur(i).Accessible())
            continue;
        AfficherEtat(i, true);
        // Posting lets this call return to the event loop before the next entry opens, so filling
        // in a series of states does not nest one call inside another. Qt takes ownership of the
        // event.
        QApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
        return;
    }
}

void TFormPrev::InteractionOffice(TImpressionVEQ& Moteur, bool Classeur)
{
    const QString fichier = Moteur.FichierSource();
    if (Classeur) {
        TExcelApplication excel;
        // The macro runs before the workbook is opened for the user, and the conversion to PDF
        // comes last so that it picks up what was changed.
        Moteur.ExecuterMacroXLS(excel, true);
        TOuvertureOffice::OuvrirClasseur(fichier, this);
        // The viewer lets go of the old PDF; the workbook is converted again
        // under the name the engine prints from.
        Moteur.LibererPrevisualisateurPDF();
        QELExcel::EnregistrerFichierExcelEnPdf(fichier);
    } else {
        TOuvertureOffice::OuvrirDocument(fichier);
        // The conversion waits until this box is closed, which leaves the user time to edit and
        // save the document. As with the workbook, the viewer drops its PDF before a new one is
        // made.
        QelMessageDlg::Afficher(QStringLiteral("Cliquez sur OK pour rafraichir l'aperçu."), mtInformation, mbOK, 0, 0,
                                this);
        Moteur.LibererPrevisualisateurPDF();
        TConversionOffice::PDFTemporaire(fichier);
    }
    ApresInteraction();
}

void TFormPrev::ApresInteraction()
{
    // The handler runs before the refresh, so whatever it changes is already visible in the
    // redrawn preview.
    if (SurApresInteraction)
        SurApresInteraction(*this, FNumeroEtat);
    FQelProgressBar->SetMax(NbEtats() - 1);
    for (int i = 0; i < NbEtats(); ++i) {
        // Positions are capped at the maximum: 3 states give a maximum of 2 and positions 1, 2, 2.
        // Links are refreshed in all the states, not just the one shown.
        FQelProgressBar->SetPosition(std::min(i + 1, NbEtats() - 1));
        Moteur(i).RafraichirLiensOLE();
    }
    RafraichirApercu();
}

// ---- Comments ---------------------------------------------------------------------------------

void TFormPrev::Commentaires()
{
    if (NbEtats() == 0 || !PanneauCommandesVisible())
        return;
    TImpressionVEQ& moteur = Moteur(FNumeroEtat);
    QString rep = moteur.Header().CheminCom();
    QString fichier = moteur.Header().FichierCom();
    QString document;
    bool enregistre = false;
    try {
        // Whatever the handler leaves in rep and fichier is written to the engine before the path
        // is built, so the state and the editor refer to the same document.
        if (SurAvantModifCommentaire)
            SurAvantModifCommentaire(*this, rep, fichier);
        moteur.ModifierCheminCommentaire(rep);
        moteur.ModifierFichierCommentaire(fichier);
        // A folder "com" and a file "note.rtf" give "com/note.rtf". An empty folder leaves the
        // file name as it is, and QDir::filePath also returns an absolute file name unchanged.
        document = rep.isEmpty() ? fichier : QDir(rep).filePath(fichier);
        std::optional<TPoliceCommentaire> police;
        // A font is passed only when the state has both a comment zone font and a style file;
        // otherwise the editor receives an empty optional.
        if (const auto zone = moteur.FontZoneCommentaire(); zone && !moteur.FichierStyle().isEmpty())
            police = TPoliceCommentaire{zone->Nom, zone->Points, zone->Couleur};
        enregistre = EditeurCommentaires::Editer(document, police, this);
    } catch (const std::exception&) {
        // The document is declared outside the try so that it can be named here. It is still empty
        // if the failure came before the path was built, and the text of the first exception is
        // not carried over.
        throw EMoteurImpression(ceErreurCommentaires, document);
    }
    if (SurApresModifCommentaire) {
        // This handler is called even when nothing was saved, with enregistre telling the two
        // cases apart, and the path it leaves is stored again. Only a save redraws the preview.
        SurApresModifCommentaire(*this, enregistre, rep, fichier);
        moteur.ModifierCheminCommentaire(rep);
        moteur.ModifierFichierCommentaire(fichier);
    }
    if (enregistre)
        RafraichirApercu();
}
