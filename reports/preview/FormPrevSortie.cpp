// The preview window's outputs: the choices of the document dialog (or the
// automatic ones) run in the order print, filing (automatic, manual),
// e-mail, PDF file; each runs the selected states to its destination, then
// seals, files or mails the PDF.
//
// Every run writes its own files ("GED.PDF", "defaut.pdf", the mailed file,
// "ExportPDF") in a fresh private folder of the temporary folder, removed
// with the window rather than at the end of the run: the mail program that
// "xdg-email" starts reads its attachment later. A run gives the shared PDF
// writer back its password as it found it.
#include "reports/preview/FormPrev.h"

#include "foundation/files/QELFichier.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/process/QELExecuter.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/engine/ChargerVEQ.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/output/ChoixSortie.h"
#include "reports/output/QELMail.h"
#include "reports/output/SignOriel.h"
#include "reports/pdf/QELPDF.h"
#include "reports/preview/FormChoixEtats.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "ui/macro/QELMacro.h"
#include "ui/wait/QELProgressBar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// The outputs in the order they run.
constexpr TChoixUtilImpression OrdreSorties[] = {cuiImprimer, cuiGEDAuto, cuiGEDManuelle, cuiEMail, cuiPDF};

// Name of the subfolder that ExporterPDFParEtat fills inside a run folder and that ViderExportsPDF
// empties.
const QString ExportPDF = QStringLiteral("ExportPDF");

bool EstGED(TChoixUtilImpressions Choix)
{
    return Choix.Contient(cuiGEDAuto) || Choix.Contient(cuiGEDManuelle) || Choix.Contient(cuiGEDParam);
}

// The mailed file: the cleaned title whose text after its last "." is
// taken for an extension.
QString NomFichierMail(const QString& TitreNettoye)
{
    // An empty title would leave a bare extension, hence the fixed name. Otherwise a title such as
    // "Devis v1.2" is mailed as "Devis v1.pdf".
    if (TitreNettoye.isEmpty())
        return QStringLiteral("Document.PDF");
    return ChangeFileExt(TitreNettoye, QStringLiteral(".pdf"));
}

} // namespace

// ---- The run folders --------------------------------------------------------------------------

void TFormPrev::NouveauRepertoireSortie()
{
    // QDir::tempPath() has no final separator, so one is added; RepertoireTemporaire() is used as
    // it stands and has to end with its own. QTemporaryDir replaces the XXXXXX to make the name
    // unique.
    const QString racine = RepertoireTemporaire().isEmpty() ? QDir::tempPath() + u'/' : RepertoireTemporaire();
    auto dossier = std::make_unique<QTemporaryDir>(racine + QStringLiteral("sortie-XXXXXX"));
    if (!dossier->isValid())
        throw EMoteurImpression(ceEcritureImpossible, dossier->path());
    FRepertoireSortie = IncludeTrailingPathDelimiter(dossier->path());
    // QTemporaryDir deletes its folder when destroyed, so this list is what keeps the files of
    // earlier runs on disk. FRepertoireSortie names only the latest folder.
    FRepertoiresSortie.push_back(std::move(dossier));
}

void TFormPrev::ViderExportsPDF()
{
    // The export subfolder is emptied in every run folder still held, not only in the current one.
    for (const auto& d : FRepertoiresSortie)
        QELFichier::SupprimerFichiers(d->filePath(ExportPDF), QStringLiteral("*.*"), false);
}

// ---- Imprimer ------------------------------------------------------------------------------------

TResultatImpression TFormPrev::Imprimer()
{
    TFormChoixEtats& dialogue = *FFormChoixEtats;
    for (int i = 0; i < NbEtats(); ++i)
        dialogue.SetCoche(i, FListeImpressionVEQ.ImprimerEtat(i));
    dialogue.SetNomDocument(FTitreEtat);
    dialogue.SetEmailDossier(FAdresseEMailDest);
    // An empty automatic choice means that the user decides. The flag is a member because
    // TraiterChoixImpression reads it later to know whether the dialog's ticks must be copied back
    // to the list.
    FChoixDepuisDialogue = FChoixAutoImpression.EstVide();
    if (FChoixDepuisDialogue)
        dialogue.exec();
    else
        dialogue.Initialisation(FChoixAutoImpression);
    FTitreEtat = dialogue.NomDocument();
    const TChoixUtilImpressions choix = FChoixDepuisDialogue ? dialogue.ChoixUtilImpression() : FChoixAutoImpression;
    // The result of exec() is not consulted: the choice reported by the dialog decides. Leaving
    // here, before the folder is created and the writer touched, means there is nothing to undo.
    if (choix.EstVide() || choix == TChoixUtilImpressions{cuiAucun})
        return riRienAImprimer;

    NouveauRepertoireSortie();
    // The writer is shared by the whole program: the next run starts from
    // what this one found (file and password), not from this run's.
    TWPPDFPrinterOrientable& pdf = QELImprimantes::PDFPartage();
    // This must be taken before any output renames the writer's file. It serves both to restore
    // the writer and as the destination FichierSortie falls back on for an automatic PDF.
    FFichierPDFInitial = pdf.FileName();
    const QString motDePasseAvant = pdf.MotDePasse();
    const auto restaurer = qScopeGuard([this, &pdf, motDePasseAvant] {
        pdf.SetMotDePasse(motDePasseAvant);
        pdf.SetFileName(FFichierPDFInitial);
    });

    TResultatImpression resultat = riRienAImprimer;
    // Each output is a complete run of its own, passed on as a set of one member. The value
    // returned is that of the last output run, so a later output replaces the result of an earlier
    // one.
    for (const TChoixUtilImpression membre : OrdreSorties) {
        if (!choix.Contient(membre))
            continue;
        const bool impression = membre == cuiImprimer;
        // Printing is never sealed, and only the dialog can ask for sealing of the other outputs.
        resultat =
            TraiterChoixImpression({membre}, !impression && dialogue.Certifier(), impression || FChoixDepuisDialogue);
        // The name is still this run's here, because the guard restores the old one only on
        // return. The PDF output comes last in OrdreSorties, so no other output has renamed the
        // file since.
        if (membre == cuiPDF && resultat == riDocImprimes && dialogue.OuvrirPDF() && FChoixDepuisDialogue)
            QELExecuter::LancePrg(pdf.FileName(), {}, false);
    }
    return resultat;
}

QString TFormPrev::FichierSortie(TChoixUtilImpressions Choix, bool DepuisDialogue, bool& Destination)
{
    // Destination becomes false when the choice has no file or the user refuses to overwrite one;
    // the caller then answers riRienAImprimer.
    Destination = true;
    const QString titre = QELFichier::SupprimerCaracteresInterdit(FTitreEtat);
    if (Choix.Contient(cuiGEDAuto) || Choix.Contient(cuiGEDManuelle))
        return FRepertoireSortie + QStringLiteral("GED.PDF");
    if (Choix.Contient(cuiEMail))
        return FRepertoireSortie + NomFichierMail(titre);
    if (!Choix.Contient(cuiPDF)) {
        Destination = false;
        return {};
    }
    QString fichier;
    // A file name given by a running macro takes precedence over the dialog. Every "/" becomes
    // "-", so it cannot separate folders: with the title "Bilan", "#TITREETAT 1/2.pdf" becomes
    // "Bilan 1-2.pdf" before PathToNative.
    if (MacroEnCours() && LireInstructionMacro(QStringLiteral("IMPRIMERPDF"), fichier) && !fichier.isEmpty()) {
        fichier.replace(QStringLiteral("#TITREETAT"), titre);
        fichier.replace(u'/', u'-');
        return PathToNative(fichier);
    }
    if (DepuisDialogue) {
        fichier = QELChoixSortie::FichierPDF(FFormChoixEtats->CheminNomDuPDF());
        // The name is returned even after a refusal; it is Destination that keeps the caller from
        // deleting the existing file.
        if (QFileInfo::exists(fichier)
            && QelMessageDlg::Afficher(
                   QStringLiteral("Le fichier \"%1\" existe déjà !\r\nVoulez-vous le remplacer ?").arg(fichier),
                   mtConfirmation, mbYesNo)
                != mrYes)
            Destination = false;
        return fichier;
    }
    // With separate documents this is only a starting name, since ImprimerEtatSelectionne points
    // the writer to a file per state.
    if (FDissocierLesDocumentsPDF)
        return FRepertoireSortie + QStringLiteral("defaut.pdf");
    return FFichierPDFInitial;
}

TResultatImpression TFormPrev::TraiterChoixImpression(TChoixUtilImpressions Choix, bool Certifier, bool DepuisDialogue)
{
    bool aDestination = false;
    TDestinationImpression destination = diNeant;
    QString fichier;
    if (Choix.Contient(cuiImprimer)) {
        aDestination = true;
        destination = diImprimante;
    } else {
        fichier = FichierSortie(Choix, DepuisDialogue, aDestination);
        destination = diPDF;
    }
    TWPPDFPrinterOrientable& pdf = QELImprimantes::PDFPartage();
    QString motDePasse = FFormChoixEtats->MotDePasse();
    if (aDestination && destination == diPDF) {
        // The old file is removed before anything is generated, so one that cannot be deleted
        // stops the output at once and not after all the states have run.
        if (QFileInfo::exists(fichier) && !QFile::remove(fichier))
            throw EMoteurImpression(ceEcritureImpossible, fichier);
        // Only an automatic output lets the handler change the password; in the other case the one
        // typed in the dialog stands.
        if (!DepuisDialogue && SurDefinirMotDePasse)
            SurDefinirMotDePasse(*this, ExtractFileName(fichier), motDePasse);
        AppliquerMotDePassePDF(motDePasse);
        pdf.SetFileName(fichier);
    }
    // The ticks are copied before the early returns, so they are kept even if the user declines to
    // overwrite the file. An automatic run leaves the list's selection alone.
    if (FChoixDepuisDialogue)
        for (int i = 0; i < NbEtats(); ++i)
            FListeImpressionVEQ.SetImprimerEtat(i, FFormChoixEtats->Coche(i));
    if (!aDestination)
        return riRienAImprimer;
    if (SurApresChoixEtats)
        SurApresChoixEtats(*this, destination, Choix);
    // Both branches above set another destination, so diNeant here can only come from the handler,
    // which can cancel the output this way.
    if (destination == diNeant)
        return riRienAImprimer;

    const QString tampon = FFormChoixEtats->Tampon();
    // The guard exists before the first stamp is placed, so stamps are taken off even if placing
    // them or running the states throws. Only temporary ones go; a watermark the user put on the
    // state stays.
    const auto retirer = qScopeGuard([this, &tampon] {
        if (!tampon.isEmpty())
            for (int i = 0; i < NbEtats(); ++i)
                RetirerTampons(i, true);
    });
    if (!tampon.isEmpty())
        for (int i = 0; i < NbEtats(); ++i)
            if (const TFormatEtat f = Moteur(i).FormatEtat(); f == feVEQ || f == fePDF)
                DeposerTampon(i, tampon, true);
    // The flag makes ImprimerEtatSelectionne write one file per state. It holds for this output
    // only and is lowered again by the guard below.
    FUnFichierParEtat = Choix.Contient(cuiPDF) && FChoixAutoImpression.Contient(cuiPDF) && FDissocierLesDocumentsPDF;
    const auto unSeul = qScopeGuard([this] { FUnFichierParEtat = false; });
    const TResultatImpression resultat = ImprimerEtats(destination, FAfficherProgression);
    bool certifie = false;
    // Sealing needs the finished file and comes before filing or mailing, so that the sealed
    // version is what leaves. A failure is logged without stopping the output, and the filing
    // handler learns of it through certifie.
    if (Certifier) {
        try {
            certifie = ScellerDocumentPDF(pdf.FileName(), QELPDF::MotDePasseProprietaire(), motDePasse.trimmed());
        } catch (const std::exception& e) {
            QELLog::SignalerSansEchec(QStringLiteral("Scellement de \"%1\" : %2").arg(pdf.FileName(), MessageDe(e)));
        }
    }
    if (EstGED(Choix)) {
        if (FSurAppelGED)
            FSurAppelGED(pdf.FileName(), Choix, certifie, FAfficherMessage);
    } else if (Choix.Contient(cuiEMail)) {
        // A mail handler replaces the built-in sending entirely.
        if (SurAppelMail) {
            SurAppelMail(FAdresseEMailDest, pdf.FileName());
        } else {
            TQELMail::EnvoyerEditionMAPI(FAdresseEMailDest, pdf.FileName());
        }
    }
    return resultat;
}

void TFormPrev::AppliquerMotDePassePDF(const QString& MotDePasse)
{
    // A user password encrypts the file; without one the program's own
    // settings decide (see QELPDF).
    QELImprimantes::PDFPartage().SetMotDePasse(MotDePasse.trimmed());
}

// ---- Running the states --------------------------------------------------------------------------

TResultatImpression TFormPrev::ImprimerEtats(TDestinationImpression Destination, bool AvecProgression)
{
    for (int i = 0; i < NbEtats(); ++i) {
        Moteur(i).SetDestImp(Destination);
        Moteur(i).SetBarreDeProgression(Destination == diPrevu ? FQelProgressBar : nullptr);
    }
    // Whatever happens, the states go back to the screen.
    const auto retour = qScopeGuard([this] {
        for (int i = 0; i < NbEtats(); ++i) {
            Moteur(i).SetDestImp(diPrevu);
            Moteur(i).SetBarreDeProgression(FQelProgressBar);
        }
    });
    if (SurAvantImprimerLesEtats)
        SurAvantImprimerLesEtats(*this, Destination);
    // diNeant means pagination alone: every state is displayed in turn, ticked or not. With 5
    // states of which 2 are ticked, the loop has 5 steps when paginating and 2 for an output.
    const bool pagination = Destination == diNeant;
    const bool imprimante = Destination == diImprimante;
    const bool sortie = imprimante || Destination == diPDF;
    const int maximum = pagination ? NbEtats() : FListeImpressionVEQ.NbSelectionnes();
    // Each copy is a document of its own on the printer.
    const int passes = imprimante ? std::max(1, FFormChoixEtats->NbCopies()) : 1;
    // Copies come from repeating the whole loop, so the printer itself must stay at 1. Left at 3
    // with 3 passes, it would print 9 copies.
    if (imprimante)
        QELImprimantes::Imprimante().SetCopies(1);
    TResultatImpression resultat = riDocImprimes;
    for (int passe = 1; passe <= passes; ++passe) {
        QString texte =
            pagination ? QStringLiteral("Pagination en cours...") : QStringLiteral("Génération en cours...");
        if (imprimante) {
            QELImprimantes::Imprimante().SetOrientation(QPageLayout::Portrait);
            texte = QStringLiteral("Impression en cours (%1/%2)...").arg(passe).arg(passes);
        }
        // Boucler hands over step numbers counted from 1. They become a state index when
        // paginating and a rank among the ticked states otherwise.
        const bool annule = Boucler(maximum, texte, AvecProgression, [this, pagination](int N) {
            if (pagination)
                AfficherEtat(N - 1, true);
            else
                ImprimerEtatSelectionne(N);
        });
        if (annule) {
            if (sortie)
                AbandonnerDestination(Destination);
            resultat = riImpressionAnnulee;
        } else {
            // There may be no open document left to close: with one file per state,
            // ImprimerEtatSelectionne has already ended each of them.
            if (sortie && ImpressionEnCoursDestination(Destination))
                FinDocumentDestination(Destination);
            resultat = riDocImprimes;
        }
    }
    if (SurApresImprimerLesEtats)
        SurApresImprimerLesEtats(*this, Destination);
    return resultat;
}

void TFormPrev::ImprimerEtatSelectionne(int N)
{
    int etat = -1;
    // Finds the N-th ticked state. With ticks on states 1 and 3 only, N = 2 gives state 3; the
    // counter advances only on ticked states because && stops at an unticked one.
    for (int i = 0, vus = 0; i < NbEtats() && etat < 0; ++i)
        if (FListeImpressionVEQ.ImprimerEtat(i) && ++vus == N)
            etat = i;
    if (etat < 0)
        return;
    const bool unParEtat = FUnFichierParEtat;
    if (unParEtat) {
        const QString dossier = FRepertoireSortie + FRepertoirePDF;
        // Only the first step creates the folder, which the following ones reuse.
        if (N == 1 && !QDir().mkpath(dossier))
            throw EMoteurImpression(ceEcritureImpossible, dossier);
        const QString fichier = FichierPDFEtat(N, etat);
        // The password starts again from the dialog's value for each file, so what the handler
        // sets for one state does not carry over to the next.
        QString motDePasse = FFormChoixEtats->MotDePasse();
        if (SurDefinirMotDePasse)
            SurDefinirMotDePasse(*this, ExtractFileName(fichier), motDePasse);
        AppliquerMotDePassePDF(motDePasse);
        QELImprimantes::PDFPartage().SetFileName(fichier);
    }
    // The state goes to the destination ImprimerEtats gave its engine, so the file name and
    // password have to be set before this call. Ending the document straight afterwards makes the
    // next state start a new file.
    AfficherEtat(etat, true);
    if (unParEtat && ImpressionEnCoursDestination(diPDF))
        FinDocumentDestination(diPDF);
}

QString TFormPrev::FichierPDFEtat(int N, int Etat) const
{
    // Only what follows the last "/" or "\" is kept, so "Compta/Annexes\Bilan" gives "Bilan". The
    // rank in front keeps states with the same label apart, as in "1-Bilan.pdf" and "2-Bilan.pdf".
    const QString libelle = FNomEtats.value(Etat).section(u'/', -1).section(u'\\', -1);
    return IncludeTrailingPathDelimiter(FRepertoireSortie + FRepertoirePDF) + QStringLiteral("%1-%2.pdf").arg(N).arg(libelle);
}

bool TFormPrev::ExporterPDFParEtat(QStringList& Fichiers)
{
    TWPPDFPrinterOrientable& pdf = QELImprimantes::PDFPartage();
    // The init captures copy the writer's name and password at this point, before the run changes
    // them for each state.
    const auto restaurer = qScopeGuard([&pdf, fichier = pdf.FileName(), motDePasse = pdf.MotDePasse()] {
        pdf.SetMotDePasse(motDePasse);
        pdf.SetFileName(fichier);
    });
    // An existing run folder is used again, hence the emptying below, which keeps files of a
    // previous export from mixing with the new ones.
    if (FRepertoireSortie.isEmpty())
        NouveauRepertoireSortie();
    FRepertoirePDF = ExportPDF;
    ViderExportsPDF();
    FUnFichierParEtat = true;
    const auto unSeul = qScopeGuard([this] { FUnFichierParEtat = false; });
    const bool faits = ImprimerEtats(diPDF, FAfficherProgression) == riDocImprimes;
    Fichiers.clear();
    // The list has one entry per state, empty for those not ticked, so its index is the state's. n
    // advances only on ticked states, as the loop's step number does: ticks on states 0 and 2 give
    // a "1-" file, an empty entry and a "2-" file.
    for (int i = 0, n = 0; i < NbEtats(); ++i)
        Fichiers << (FListeImpressionVEQ.ImprimerEtat(i) ? FichierPDFEtat(++n, i) : QString());
    return faits;
}
