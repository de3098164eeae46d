/*
 * Checks and completes the PDF path typed by the user, fills the list of printers and runs button
 * actions under a common error handler. The path functions share the same trimming, folder
 * extraction and name cleaning, so the file checked by VerifierCheminPDF is the one FichierPDF
 * builds from the same text.
 */
#include "reports/output/ChoixSortie.h"

#include "foundation/files/QELChemin.h"
#include "foundation/files/QELFichier.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Returns false so that a check can warn and refuse in a single return statement.
bool Avertir(const QString& Texte)
{
    QelMessageDlg::Afficher(Texte, mtWarning, mbOK);
    return false;
}

} // namespace

// " /tmp/paie.pdf " gives "/tmp"; a bare "paie.pdf" gives an empty text, which VerifierCheminPDF
// refuses.
QString QELChoixSortie::DossierDe(const QString& Chemin)
{
    return ExtractFileDir(Trim(Chemin));
}

QString QELChoixSortie::NomFichierPDF(const QString& NomDocument)
{
    return QELFichier::SupprimerCaracteresInterdit(NomDocument);
}

// Only the last part is cleaned: cleaning the whole path would also strip its separators. No
// extension is added.
QString QELChoixSortie::FichierPDF(const QString& Chemin)
{
    const QString chemin = Trim(Chemin);
    return IncludeTrailingPathDelimiter(ExtractFileDir(chemin)) + NomFichierPDF(ExtractFileName(chemin));
}

// The checks stop at the first refusal, and their order matters: the write test needs a folder
// that exists and a name that is not empty after cleaning.
bool QELChoixSortie::VerifierCheminPDF(const QString& Chemin)
{
    const QString chemin = Trim(Chemin);
    const QString dossier = DossierDe(chemin);
    if (dossier.isEmpty())
        return Avertir(QStringLiteral("Vous devez renseigner le chemin d'enregistrement du fichier PDF !"));
    if (!DirectoryExists(dossier))
        return Avertir(QStringLiteral("Le chemin d'enregistrement du fichier PDF n'existe pas !"));
    const QString nom = NomFichierPDF(ExtractFileName(chemin));
    if (nom.isEmpty())
        return Avertir(QStringLiteral("Vous devez renseigner le nom du fichier PDF !"));
    const QString fichier = IncludeTrailingPathDelimiter(dossier) + nom;
    if (!QELChemin::CheminEstAccessible(fichier, true))
        return Avertir(QStringLiteral("Impossible d'enregistrer le fichier \"%1\" !").arg(fichier));
    return true;
}

bool QELChoixSortie::ParcourirPDF(QWidget* Parent, QLineEdit* Champ)
{
    const QString dossier = DossierDe(Champ->text());
    const QString depart = !dossier.isEmpty() && DirectoryExists(dossier) ? dossier : QELChemin::CheminBureau();
    QFileDialog dialogue(Parent, QString(), PathToNative(depart), QStringLiteral("Fichiers pdf (*.pdf)"));
    dialogue.setAcceptMode(QFileDialog::AcceptSave);
    // Completes a name typed without an extension; the text set through the field itself gets no
    // such help.
    dialogue.setDefaultSuffix(QStringLiteral("pdf"));
    dialogue.selectFile(NomFichierPDF(ExtractFileName(Trim(Champ->text()))));
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty())
        return false;
    Champ->setText(dialogue.selectedFiles().first());
    return true;
}

bool QELChoixSortie::RemplirImprimantes(QComboBox* Liste, QPrinter& Imprimante, const QStringList& Imprimantes)
{
    Liste->clear();
    // An earlier call without printers may have left the list disabled.
    Liste->setEnabled(true);
    if (Imprimantes.isEmpty()) {
        Liste->addItem(AucuneImprimante);
        Liste->setCurrentIndex(0);
        Liste->setEnabled(false);
        return false;
    }
    Liste->addItems(Imprimantes);
    // The printer may name a device that is not in the list, and so may the system's default; both
    // are tested, so the final indexOf always finds an entry.
    QString courante = Imprimante.printerName();
    if (!Imprimantes.contains(courante)) {
        courante = QPrinterInfo::defaultPrinterName();
        if (!Imprimantes.contains(courante))
            courante = Imprimantes.first();
        Imprimante.setPrinterName(courante);
    }
    Liste->setCurrentIndex(int(Imprimantes.indexOf(courante)));
    return true;
}

void QELChoixSortie::Proteger(const std::function<void()>& Action)
{
    // EAbort is caught ahead of the general handler, so a deliberate abort is not reported as an
    // error.
    try {
        Action();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(QStringLiteral("Génération de document : ") + MessageDe(e));
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
    }
}
