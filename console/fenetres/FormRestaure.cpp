/*
 * Lets the user replace one client file's data with the contents of a ".aps" archive. Preparer
 * fills the file list and the path; the combo box and path slots then keep FAdresseIdDossier and
 * the archive path in step with what is shown. ButtonOkClick checks the choice, takes the lock
 * through PrendreVerrou and hands over to Restaurer, which unpacks into a temporary folder, runs
 * the restore and gives the lock back. Preparer has to run before the form is used, since the
 * slots read the FDossierOuvert, FNomFichier and FTableauDossier it sets.
 */
#include "console/fenetres/FormRestaure.h"

#include "console/gestion/GestionRestauration.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "foundation/files/QELChemin.h"
#include "foundation/files/QELFichier.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

void Informer(const QString& Message)
{
    QelMessageDlg::Afficher(Message, mtInformation, TMsgDlgButtons(mbOK));
}

} // namespace

TFormRestaure::TFormRestaure(QWidget* Parent) : TQELForm(Parent)
{
    setObjectName(QStringLiteral("FormRestaure"));
    setWindowTitle(QStringLiteral("Restauration"));
    auto* disposition = new QVBoxLayout(this);
    FBarre = new QProgressBar(this);
    FBarre->setObjectName(QStringLiteral("AdvProgressBar"));
    // The bar counts steps, not percent: Restaurer passes each Etape straight to setValue, and
    // QProgressBar ignores a value outside its range.
    FBarre->setRange(0, 4);
    FBarre->setValue(0);
    disposition->addWidget(FBarre);

    FGroupeChemin = new QGroupBox(QStringLiteral("Sélectionner le chemin du fichier de sauvegarde "), this);
    FGroupeChemin->setObjectName(QStringLiteral("GroupBoxChemin"));
    auto* ligne = new QHBoxLayout(FGroupeChemin);
    FEditChemin = new QLineEdit(FGroupeChemin);
    FEditChemin->setObjectName(QStringLiteral("EditCheminFichierSauvegarde"));
    FEditChemin->setMaxLength(250);
    // The path is never typed. It changes only through setText, which emits textChanged even on a
    // disabled field, so the completion slot still runs.
    FEditChemin->setEnabled(false);
    FEditChemin->setMinimumWidth(360);
    ligne->addWidget(FEditChemin, 1);
    FButtonChoixChemin = new QPushButton(QStringLiteral("..."), FGroupeChemin);
    FButtonChoixChemin->setObjectName(QStringLiteral("ButtonChoixChemin"));
    FButtonChoixChemin->setMaximumWidth(48);
    ligne->addWidget(FButtonChoixChemin);
    auto* aide = new QLabel(QStringLiteral("(?)"), FGroupeChemin);
    aide->setObjectName(QStringLiteral("ContexteChemin"));
    aide->setToolTip(AideContexte);
    ligne->addWidget(aide);
    disposition->addWidget(FGroupeChemin);

    auto* groupeDossier = new QGroupBox(QStringLiteral("Sélection du dossier"), this);
    auto* ligneDossier = new QHBoxLayout(groupeDossier);
    FCombo = new QComboBox(groupeDossier);
    FCombo->setObjectName(QStringLiteral("ComboBoxChoixDossier"));
    ligneDossier->addWidget(FCombo, 1);
    disposition->addWidget(groupeDossier);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    FButtonOk = new QPushButton(QStringLiteral("&OK"), this);
    FButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    FButtonOk->setDefault(true);
    boutons->addWidget(FButtonOk);
    FButtonFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    FButtonFermer->setObjectName(QStringLiteral("ButtonFermer"));
    boutons->addWidget(FButtonFermer);
    disposition->addLayout(boutons);

    // Connected once all the widgets exist, so no slot can run on a half-built form.
    connect(FButtonOk, &QPushButton::clicked, this, &TFormRestaure::ButtonOkClick);
    connect(FButtonFermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(FButtonChoixChemin, &QPushButton::clicked, this, &TFormRestaure::ButtonChoixCheminClick);
    connect(FCombo, &QComboBox::currentIndexChanged, this, &TFormRestaure::ComboBoxChoixDossierChange);
    connect(FEditChemin, &QLineEdit::textChanged, this, &TFormRestaure::EditCheminFichierSauvegardeChange);
}

// Resets all that an earlier display left behind. The file list comes before the path, because the
// path's slot completes it with the FNomFichier found in the list.
void TFormRestaure::Preparer(const QString& AdresseDossier)
{
    FNomFichier.clear();
    FAdresseIdDossier.clear();
    FDossierOuvert = !AdresseDossier.isEmpty();
    FBarre->setRange(0, 4);
    FBarre->setValue(0);
    {
        // An empty combo box selects the first item added to it. Without the blocker that would
        // call ComboBoxChoixDossierChange and store the address of a file nobody chose.
        const QSignalBlocker bloqueur(FCombo);
        FCombo->clear();
        FCombo->setEnabled(true);
        TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
        // With no client the list is empty, nothing can be selected and OK asks for a file.
        FTableauDossier = facade ? facade->GetDossiersAutorises() : TArrayOfIDossier();
        for (const TypeIDossier& d : FTableauDossier) {
            FCombo->addItem(d.Code);
            // The calling tab's file is selected and the box disabled, so the target cannot
            // change. For the code "ABC" the expected archive name becomes "ABC.aps". With no
            // match FAdresseIdDossier stays empty and ButtonOkClick refuses to go on.
            if (FDossierOuvert && d.AdrId == AdresseDossier) {
                FCombo->setCurrentIndex(FCombo->count() - 1);
                FCombo->setEnabled(false);
                FNomFichier = d.Code + QStringLiteral(".aps");
                FAdresseIdDossier = AdresseDossier;
            }
        }
        // Undoes the automatic selection of the first item: the user has to name the file to
        // overwrite.
        if (!FDossierOuvert)
            FCombo->setCurrentIndex(-1);
    }
    QString chemin;
    try {
        chemin = QELRegistre::Lire(HKEY_CURRENT_USER, CleRegistre, ValeurChemin);
    } catch (const std::exception&) {
        // A value of another type counts as none.
    }
    if (chemin.isEmpty())
        chemin = IncludeTrailingPathDelimiter(QELChemin::CheminBureau());
    // QLineEdit signals only a text that differs. If the field already held "C:\S\" from a display
    // without a fixed file, setting "C:\S\" again would not run the slot that appends the archive
    // name, so the field is emptied first.
    FEditChemin->setText(QString());
    FEditChemin->setText(chemin);
}

int TFormRestaure::AfficherFeuille(const QString& AdresseDossier)
{
    Preparer(AdresseDossier);
    return exec();
}

// Completes a bare folder with the fixed file's archive name: "C:\S\" becomes "C:\S\ABC.aps". The
// setText calls this slot again, but the text then has a file name and the recursion ends there.
void TFormRestaure::EditCheminFichierSauvegardeChange(const QString& Texte)
{
    if (FDossierOuvert && !FNomFichier.isEmpty() && ExtractFileName(Texte).isEmpty())
        FEditChemin->setText(Texte + FNomFichier);
}

void TFormRestaure::ComboBoxChoixDossierChange(int Index)
{
    // A fixed file keeps the address set by Preparer, and index -1 means that no item is selected.
    if (FDossierOuvert || Index < 0)
        return;
    const QString code = FCombo->itemText(Index);
    for (const TypeIDossier& d : FTableauDossier)
        if (d.Code == code) {
            FAdresseIdDossier = d.AdrId;
            return;
        }
}

void TFormRestaure::ButtonChoixCheminClick()
{
    const QString dossier = ExtractFilePath(FEditChemin->text());
    const QString choisi = QFileDialog::getOpenFileName(
        this, QString(), QFileInfo(dossier).isDir() ? dossier : QELChemin::CheminDocuments(),
        QStringLiteral("Sauvegarde dossier (*.aps)"));
    // A cancelled dialog returns an empty name and leaves the field as it was.
    if (!choisi.isEmpty())
        FEditChemin->setText(ExcludeTrailingPathDelimiter(choisi));
}

QString TFormRestaure::CodeChoisi() const
{
    return FCombo->currentIndex() >= 0 ? FCombo->currentText() : QString();
}

// Tries the lock, and tries once more if the user agrees to clear one whose process has ended. The
// holder's note is written only after the lock is obtained, so a refused attempt never overwrites
// the name of the real holder.
bool TFormRestaure::PrendreVerrou(const QString& Code)
{
    TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    const QString collaborateur = facade ? facade->CodeCollab() : QString();
    if (TGestionRestauration::PrendreAccesRestau(Code)) {
        TRestaure::EcrireDetenteur(Code, collaborateur);
        return true;
    }
    const TRestaure::TDetenteur detenteur = TRestaure::LireDetenteur(Code);
    if (detenteur.ProcessusTermine()) {
        const QString question =
            Format(QStringLiteral("La restauration du dossier %s lancée par %s ne s'exécute plus.\r\nLibérer le "
                                  "dossier et lancer la restauration ?"),
                   {Code, detenteur.Texte()});
        // Any answer but Yes leaves the lock and its note untouched.
        if (QelMessageDlg::Afficher(question, mtWarning, TMsgDlgButtons(mbYes) | mbNo, 0, mbNo) != mrYes)
            return false;
        // Clearing does not grant the lock. It is taken again in the ordinary way, and if another
        // restore gets in between the two calls, this one falls through to the refusal.
        TGestionRestauration::LibererAccesRestau(Code);
        if (TGestionRestauration::PrendreAccesRestau(Code)) {
            TRestaure::EcrireDetenteur(Code, collaborateur);
            return true;
        }
    }
    // Read again because the holder may have changed since the first reading, while the question
    // was open.
    const TRestaure::TDetenteur actuel = TRestaure::LireDetenteur(Code);
    QString message = QStringLiteral("Une restauration est déjà en cours !");
    if (actuel.Connu())
        message += QStringLiteral("\r\n(") + actuel.Texte() + u')';
    Informer(message);
    return false;
}

void TFormRestaure::ButtonOkClick()
{
    const QString code = CodeChoisi();
    // Both are needed: the code names the lock, the address id goes to the restore.
    if (code.isEmpty() || FAdresseIdDossier.isEmpty()) {
        Informer(QStringLiteral("Veuillez sélectionner un dossier !"));
        return;
    }
    try {
        const QString valeur = TGestionRestauration::RecupValeurAccesRestau(code);
        // Only an empty value, "0" or "1" leads on to PrendreVerrou; with another one, such as
        // "2", the form closes as cancelled.
        if (!valeur.isEmpty() && valeur != QLatin1String("0") && valeur != QLatin1String("1")) {
            reject();
            return;
        }
        // PrendreVerrou has already told the user why it refused.
        if (!PrendreVerrou(code))
            return;
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, TMsgDlgButtons(mbOK));
        return;
    }
    // From here the lock is held. Restaurer's guard gives it back during unwinding, so it is free
    // before the error message below waits for the user. The form stays open for another try.
    try {
        Restaurer(code, FEditChemin->text());
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(
            Format(QStringLiteral("Erreur lors de la restauration du dossier (%s) !"), {MessageDe(e)}), mtError,
            TMsgDlgButtons(mbOK));
    }
}

// The caller must hold the lock for Code. A false result is reported here, while exceptions go up
// to ButtonOkClick.
void TFormRestaure::Restaurer(const QString& Code, const QString& Archive)
{
    // The lock goes back to "0" whatever happens, before any message.
    bool rendu = false;
    auto rendre = [&] {
        if (rendu)
            return;
        // Set before the work, so that the guard's later call does nothing, even when this one
        // threw.
        rendu = true;
        try {
            TRestaure::EffacerDetenteur(Code);
        } catch (const std::exception&) {
            // The lock itself matters; its holder's note may stay.
        }
        TGestionRestauration::RendreAccesRestau(Code);
        // The file's open tabs reload once the lock is given back: while it
        // is held they would only wait for the end of the restore.
        if (SurBasesRemplacees)
            SurBasesRemplacees(Code);
    };
    // Covers the exits by exception. Nothing may escape from it, since an exception leaving a
    // scope guard's destructor ends the program.
    const auto garde = qScopeGuard([&] {
        try {
            rendre();
        } catch (const std::exception&) {
            // Already unwinding: the first error is the one shown.
        }
    });
    if (!QELFichier::Existe(Archive)) {
        rendre();
        Informer(QStringLiteral("Le fichier spécifié n'existe pas !"));
        return;
    }
    // Declared outside the block so that the block can end first: controls are restored and the
    // temporary folder is gone before the lock is given back and the result shown.
    bool resultat = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FButtonOk->setEnabled(false);
        FButtonFermer->setEnabled(false);
        FGroupeChemin->setEnabled(false);
        // The archive goes into a fresh folder of the owner's alone, removed
        // with what it holds.
        QTemporaryDir dossier(IncludeTrailingPathDelimiter(QELChemin::GetCheminTemp())
                              + QStringLiteral("restauration-XXXXXX"));
        // Declared after dossier, hence run before its destructor, while the folder still exists.
        const auto retablir = qScopeGuard([&] {
            QApplication::restoreOverrideCursor();
            FButtonOk->setEnabled(true);
            FButtonFermer->setEnabled(true);
            FGroupeChemin->setEnabled(true);
            FBarre->setValue(0);
            if (dossier.isValid())
                Restauration.SupprimerFichierDansTemp(Archive, IncludeTrailingPathDelimiter(dossier.path()));
        });
        if (!dossier.isValid())
            throw EInOutError(
                QStringLiteral("Impossible de créer le répertoire de décompression : %1").arg(dossier.errorString()));
        // ExtractFilePath keeps the trailing separator, which the completion in
        // EditCheminFichierSauvegardeChange relies on at the next opening: "C:\S\ABC.aps" is
        // remembered as "C:\S\".
        QELRegistre::Ecrire(HKEY_CURRENT_USER, CleRegistre, ValeurChemin, ExtractFilePath(Archive));
        resultat = Restauration.RestaurationDossier(Archive, IncludeTrailingPathDelimiter(dossier.path()), Code,
                                                    FAdresseIdDossier, [this](int Etape) { FBarre->setValue(Etape); });
    }
    // Given back before the message, otherwise other users would stay blocked until this one
    // closes it.
    rendre();
    if (resultat) {
        Informer(QStringLiteral("Restauration du dossier effectuée !"));
        accept();
    } else
        Informer(QStringLiteral("Echec de la restauration !"));
}
