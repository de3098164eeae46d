/*
 * Builds the rows of output choices for an owning form and turns the ticked boxes into a set of
 * choices. Restoring looks at which boxes are enabled, so the printers and the filing permissions
 * have to be settled before RestaurerChoix. The document name and the PDF path are kept in step by
 * two handlers, each muting the field it writes. For generating, VerifierChoix judges the
 * combination and AjouterChoix collects the flags; EnregistrerChoix stores the state through the
 * same registry object that restoring uses.
 */
#include "reports/output/PanneauSortie.h"

#include "foundation/files/QELChemin.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/output/ChoixSortie.h"
#include "reports/output/SignOriel.h"
#include "ui/dialogs/FormHintFenetre.h"
#include "ui/macro/QELMacro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns false so that a check can warn and refuse in a single return statement.
bool Avertir(const QString& Texte)
{
    QelMessageDlg::Afficher(Texte, mtWarning, mbOK);
    return false;
}

template <class T>
T* Controle(T* C, const char* Nom)
{
    C->setObjectName(QString::fromLatin1(Nom));
    return C;
}

} // namespace

TPanneauSortie::TPanneauSortie(std::initializer_list<TRangeeSortie> Rangees, QWidget* Parent)
    : QWidget(Parent), FRegistre(std::make_unique<TRegistre>())
{
    // The five rows are all built, whatever Rangees asks for, so the control pointers are set and
    // the other methods need no null checks on them. Rangees decides which rows enter the layout
    // and in what order.
    FRangees = {{TRangeeSortie::Imprimante, ConstruireImprimante()},
                {TRangeeSortie::Mail, ConstruireMail()},
                {TRangeeSortie::Ged, ConstruireGed()},
                {TRangeeSortie::Sceau, ConstruireSceau()},
                {TRangeeSortie::Pdf, ConstruirePdf()}};
    auto* l = new QVBoxLayout(this);
    for (const TRangeeSortie r : Rangees)
        l->addWidget(Rangee(r));
    FBadge->hide();
    FLabelMail->clear();
    SetGEDDisponible(false);
}

TPanneauSortie::~TPanneauSortie() = default;

// ---- The rows ---------------------------------------------------------------------------------

QWidget* TPanneauSortie::ConstruireImprimante()
{
    auto* rangee = new QWidget(this);
    auto* l = new QHBoxLayout(rangee);
    l->setContentsMargins(0, 0, 0, 0);
    FCheckBoxImprimer = Controle(new QCheckBox(QStringLiteral("Imprimer"), rangee), "CheckBoxImprimer");
    FComboBoxListPrinters = Controle(new QComboBox(rangee), "ComboBoxListPrinters");
    FBoutonImprimantes = Controle(new QPushButton(QStringLiteral("Configuration"), rangee), "XPBitBtnImprimantes");
    FBadge = Controle(new TContexte(rangee), "ContexteImprimante");
    FBadge->setToolTip(
        QStringLiteral("L'impression n'est pas disponible car aucune imprimante n'a été détectée. Veuillez "
                       "résoudre ce problème afin d'avoir accès à l'impression de vos documents."));
    l->addWidget(FCheckBoxImprimer);
    l->addWidget(FComboBoxListPrinters, 1);
    l->addWidget(FBoutonImprimantes);
    l->addWidget(FBadge);
    // activated comes from the user's choice and not from setCurrentIndex(), so preselecting an
    // entry by code does not change the printer. The Imprimante callback is tested because the
    // owner may not have set it.
    connect(FComboBoxListPrinters, &QComboBox::activated, this, [this](int Index) {
        if (FComboBoxListPrinters->isEnabled() && Imprimante)
            Imprimante().setPrinterName(FComboBoxListPrinters->itemText(Index));
    });
    return rangee;
}

QWidget* TPanneauSortie::ConstruireMail()
{
    auto* rangee = new QWidget(this);
    auto* l = new QHBoxLayout(rangee);
    l->setContentsMargins(0, 0, 0, 0);
    FCheckBoxMail = Controle(new QCheckBox(QStringLiteral("Envoyer par e-mail"), rangee), "CheckBoxMail");
    FLabelMail = Controle(new QLabel(rangee), "LabelMail");
    l->addWidget(FCheckBoxMail);
    l->addWidget(FLabelMail, 1);
    return rangee;
}

QWidget* TPanneauSortie::ConstruireGed()
{
    auto* rangee = new QWidget(this);
    auto* l = new QHBoxLayout(rangee);
    l->setContentsMargins(0, 0, 0, 0);
    FCheckBoxGed = Controle(new QCheckBox(QStringLiteral("Classer le document dans la GED"), rangee), "CheckBoxGed");
    FRadioButtonGedAuto = Controle(new QRadioButton(QStringLiteral("Automatique"), rangee), "RadioButtonGedAuto");
    // The two radio buttons exclude each other because they share this parent; SetChoixGedPermis
    // and RestaurerChoix rely on it when they check one to uncheck the other.
    FRadioButtonGedAuto->setChecked(true);
    FRadioButtonGedManuel = Controle(new QRadioButton(QStringLiteral("Manuel"), rangee), "RadioButtonGedManuel");
    l->addWidget(FCheckBoxGed, 1);
    l->addWidget(FRadioButtonGedAuto);
    l->addWidget(FRadioButtonGedManuel);
    return rangee;
}

QWidget* TPanneauSortie::ConstruireSceau()
{
    // The box names the group: a title would only repeat its caption.
    auto* groupe = new QGroupBox(this);
    auto* l = new QHBoxLayout(groupe);
    FCheckBoxCertifier = Controle(new QCheckBox(QStringLiteral("Sceller les documents"), groupe), "CheckBoxCertifier");
    l->addWidget(FCheckBoxCertifier);
    return groupe;
}

QWidget* TPanneauSortie::ConstruirePdf()
{
    auto* groupe = new QGroupBox(this);
    auto* g = new QGridLayout(groupe);
    FCheckBoxPdf = Controle(new QCheckBox(QStringLiteral("Enregistrer au format PDF"), groupe), "CheckBoxPdf");
    FLabelCheminPDF = new QLabel(QStringLiteral("Sélectionner les nom et chemin d'enregistrement du fichier"), groupe);
    FEditCheminNomPDF = Controle(new QLineEdit(groupe), "EditCheminNomPDF");
    FEditCheminNomPDF->setMinimumWidth(360);
    FBoutonCheminPDF = Controle(new QToolButton(groupe), "XPBitBtnCheminPDF");
    FBoutonCheminPDF->setText(QStringLiteral("..."));
    FCheckBoxOuvrirPDF =
        Controle(new QCheckBox(QStringLiteral("Ouvrir le fichier après génération"), groupe), "CheckBoxOuvrirPDF");
    g->addWidget(FCheckBoxPdf, 0, 0, 1, 2);
    g->addWidget(FLabelCheminPDF, 1, 0, 1, 2);
    g->addWidget(FEditCheminNomPDF, 2, 0);
    g->addWidget(FBoutonCheminPDF, 2, 1);
    g->addWidget(FCheckBoxOuvrirPDF, 3, 0, 1, 2);
    connect(FCheckBoxPdf, &QCheckBox::toggled, this, &TPanneauSortie::SuivreCasePDF);
    connect(FBoutonCheminPDF, &QToolButton::clicked, this,
            [this] { QELChoixSortie::Proteger([this] { Parcourir(); }); });
    return groupe;
}

// ---- The boxes --------------------------------------------------------------------------------

void TPanneauSortie::Reinitialiser()
{
    for (QCheckBox* c : {FCheckBoxImprimer, FCheckBoxGed, FCheckBoxMail, FCheckBoxPdf, FCheckBoxCertifier})
        c->setChecked(false);
    FRadioButtonGedAuto->setChecked(true);
    // Called by hand because unticking a box that was already unticked emits no toggled.
    SuivreCasePDF();
    FCheckBoxCertifier->setEnabled(SignatureDisponible());
}

bool TPanneauSortie::RemplirImprimantes(const QStringList& Imprimantes)
{
    // Imprimante must be set by now: it is called here, and in SelectionnerImprimante, without a
    // test.
    const bool disponibles = QELChoixSortie::RemplirImprimantes(FComboBoxListPrinters, Imprimante(), Imprimantes);
    FCheckBoxImprimer->setEnabled(disponibles);
    // Disabling is not enough: VerifierChoix reads isChecked() alone and would still count the
    // tick of a disabled box.
    if (!disponibles)
        FCheckBoxImprimer->setChecked(false);
    FBoutonImprimantes->setVisible(disponibles);
    FBadge->setVisible(!disponibles);
    return disponibles;
}

void TPanneauSortie::SelectionnerImprimante()
{
    const int index = FComboBoxListPrinters->findText(Imprimante().printerName());
    if (index >= 0)
        FComboBoxListPrinters->setCurrentIndex(index);
}

void TPanneauSortie::SetGEDDisponible(bool Valeur)
{
    SetChoixGedPermis(Valeur, Valeur, Valeur);
}

// Refusing filing unticks the box and leaves the radio buttons where they are. Otherwise a checked
// mode that is no longer permitted hands over to the other one. If neither is permitted, the two
// tests in turn end on Automatique: with it checked, the first moves to Manuel and the second
// moves back.
void TPanneauSortie::SetChoixGedPermis(bool Ged, bool Automatique, bool Manuel)
{
    FCheckBoxGed->setEnabled(Ged);
    FRadioButtonGedAuto->setEnabled(Automatique);
    FRadioButtonGedManuel->setEnabled(Manuel);
    if (!Ged) {
        FCheckBoxGed->setChecked(false);
        return;
    }
    if (!FRadioButtonGedAuto->isEnabled() && FRadioButtonGedAuto->isChecked())
        FRadioButtonGedManuel->setChecked(true);
    if (!FRadioButtonGedManuel->isEnabled() && FRadioButtonGedManuel->isChecked())
        FRadioButtonGedAuto->setChecked(true);
}

void TPanneauSortie::SetEmailDossier(const QString& Valeur)
{
    FLabelMail->setText(Valeur);
}

bool TPanneauSortie::Certifier() const
{
    return FCheckBoxCertifier->isChecked();
}

QString TPanneauSortie::CheminNomDuPDF() const
{
    return FEditCheminNomPDF->text();
}

bool TPanneauSortie::OuvrirPDF() const
{
    return FCheckBoxOuvrirPDF->isChecked();
}

void TPanneauSortie::SuivreCasePDF()
{
    const bool pdf = FCheckBoxPdf->isChecked();
    FEditCheminNomPDF->setEnabled(pdf);
    FBoutonCheminPDF->setEnabled(pdf);
    FCheckBoxOuvrirPDF->setEnabled(pdf);
    FLabelCheminPDF->setEnabled(pdf);
}

// ---- The name and the path ------------------------------------------------------------------------

void TPanneauSortie::LierNomDocument(QLineEdit* Nom, TSuiviNom Suivi)
{
    // Stored without taking ownership, for the handlers connected below. Frappe listens to
    // textEdited, that is to typing; the other mode uses textChanged and so also follows
    // setText(). Linking a second time would add connections to the earlier ones.
    FEditNomDoc = Nom;
    if (Suivi == TSuiviNom::Frappe) {
        connect(Nom, &QLineEdit::textEdited, this, &TPanneauSortie::NomDocumentModifie);
        connect(FEditCheminNomPDF, &QLineEdit::textEdited, this, &TPanneauSortie::CheminPDFModifie);
    } else {
        connect(Nom, &QLineEdit::textChanged, this, &TPanneauSortie::NomDocumentModifie);
        connect(FEditCheminNomPDF, &QLineEdit::textChanged, this, &TPanneauSortie::CheminPDFModifie);
    }
}

void TPanneauSortie::NomDocumentModifie()
{
    // Each field's handler holds the other's back while it writes.
    const QSignalBlocker garde(FEditCheminNomPDF);
    // Keeps the folder and replaces the file name: with C:\Docs\Old.pdf in the path and the name
    // Bulletin, the path becomes C:\Docs\Bulletin.pdf.
    FEditCheminNomPDF->setText(ExtractFilePath(FEditCheminNomPDF->text())
                               + QELChoixSortie::NomFichierPDF(FEditNomDoc->text()) + QStringLiteral(".pdf"));
}

void TPanneauSortie::CheminPDFModifie()
{
    // Parcourir can come here without a linked name field.
    if (!FEditNomDoc)
        return;
    const QSignalBlocker garde(FEditNomDoc);
    const QString nom = ExtractFileName(FEditCheminNomPDF->text());
    // Drops the extension with its dot: Bulletin.pdf has 12 characters and the extension 4, so the
    // first 8 remain. With several dots just the last part goes, and a name without an extension
    // is kept whole.
    FEditNomDoc->setText(nom.left(nom.size() - ExtractFileExt(nom).size()));
}

void TPanneauSortie::Parcourir()
{
    // In Frappe mode a text set by code emits no textEdited, so the name is brought in line here.
    // A false answer leaves it alone.
    if (QELChoixSortie::ParcourirPDF(window(), FEditCheminNomPDF))
        CheminPDFModifie();
}

// ---- "Générer" ------------------------------------------------------------------------------------

bool TPanneauSortie::VerifierChoix() const
{
    const bool imprimer = FCheckBoxImprimer->isChecked();
    const bool autres = FCheckBoxGed->isChecked() || FCheckBoxMail->isChecked() || FCheckBoxPdf->isChecked();
    // The seal is not an output, so ticking it alone is refused as no choice.
    if (!imprimer && !autres)
        return Avertir(QStringLiteral("Vous devez au moins sélectionner un choix !"));
    // The seal applies to a filed, mailed or saved document, so it is refused with printing alone;
    // printing plus one of those passes this test.
    if (imprimer && !autres && FCheckBoxCertifier->isChecked())
        return Avertir(
            QStringLiteral("L'option \"Certifier/Signer\" est compatible avec les sélections \"Classer dans la "
                           "GED - Envoyer par e-mail - Enregister au format PDF\" !"));
    // The short circuit asks the question in one case, printing together with another output.
    // Printing alone, or the others without printing, is accepted without asking.
    return !imprimer || !autres
        || QelMessageDlg::Afficher(QStringLiteral("Attention ! Votre sélection inclut l'option \"Imprimer\", "
                                                  "êtes-vous sûr de vouloir continuer ?"),
                                   mtConfirmation, mbYesNo)
        == mrYes;
}

// Adds to Choix without emptying it. When the PDF path is refused, the filing and mail choices are
// already in, so the caller should not use the set after false. Printing and the seal are not
// added here.
bool TPanneauSortie::AjouterChoix(TChoixUtilImpressions& Choix, TChoixUtilImpressions AvecGed) const
{
    if (FCheckBoxGed->isChecked()) {
        // AvecGed holds extra choices that count when filing is ticked. The loop tries the enum
        // values from cuiAucun to cuiGEDAutreDossier; one beyond that bound would not be carried
        // over.
        for (int c = cuiAucun; c <= cuiGEDAutreDossier; ++c)
            if (AvecGed.Contient(TChoixUtilImpression(c)))
                Choix.Ajouter(TChoixUtilImpression(c));
        if (FRadioButtonGedAuto->isChecked())
            Choix.Ajouter(cuiGEDAuto);
        if (FRadioButtonGedManuel->isChecked())
            Choix.Ajouter(cuiGEDManuelle);
    }
    if (FCheckBoxMail->isChecked())
        Choix.Ajouter(cuiEMail);
    if (FCheckBoxPdf->isChecked()) {
        // While a macro runs, the test stops at MacroEnCours() and the path is taken as it stands.
        if (!MacroEnCours() && !QELChoixSortie::VerifierCheminPDF(FEditCheminNomPDF->text()))
            return false;
        Choix.Ajouter(cuiPDF);
    }
    return true;
}

// ---- The registry ---------------------------------------------------------------------------------

void TPanneauSortie::RestaurerChoix(const QString& Cle, const QString& NomDocument,
                                    const std::function<void(TRegistre&)>& Autres)
{
    QString dossier;
    // A std::exception in here is logged and not passed on. What was restored before it stays, the
    // rest keeps its state, and a folder not yet read gets the fallback below.
    try {
        TRegistre& r = *FRegistre;
        r.SetChemin(Cle);
        r.Charger();
        // A box that cannot be used now stays unticked.
        FCheckBoxImprimer->setChecked(FCheckBoxImprimer->isEnabled()
                                      && r.Champ(QStringLiteral("Imprimer"), false)->AsBoolean());
        FCheckBoxGed->setChecked(FCheckBoxGed->isEnabled() && r.Champ(QStringLiteral("Ged"), false)->AsBoolean());
        // The defaults, true here and false for Manuel, give Automatique when nothing is stored.
        // If both are stored as true and enabled, the second test comes last and Manuel wins.
        if (FRadioButtonGedAuto->isEnabled() && r.Champ(QStringLiteral("GedAuto"), true)->AsBoolean())
            FRadioButtonGedAuto->setChecked(true);
        if (FRadioButtonGedManuel->isEnabled() && r.Champ(QStringLiteral("GedManu"), false)->AsBoolean())
            FRadioButtonGedManuel->setChecked(true);
        FCheckBoxMail->setChecked(r.Champ(QStringLiteral("Mail"), false)->AsBoolean());
        FCheckBoxPdf->setChecked(r.Champ(QStringLiteral("Pdf"), false)->AsBoolean());
        FCheckBoxOuvrirPDF->setChecked(r.Champ(QStringLiteral("OuvrirPdf"), false)->AsBoolean());
        dossier = ExcludeTrailingPathDelimiter(r.Champ(QStringLiteral("CheminPDF"), QString())->AsString());
        if (Autres)
            Autres(r);
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(
            QStringLiteral("Choix de génération illisibles sous \"%1\" : %2").arg(Cle, MessageDe(e)));
    }
    if (dossier.isEmpty())
        dossier = ExcludeTrailingPathDelimiter(QELChemin::CheminBureau());
    // Blocked so that CheminPDFModifie does not write the cleaned file name back over the document
    // name.
    const QSignalBlocker garde(FEditCheminNomPDF);
    FEditCheminNomPDF->setText(dossier + PathDelim + QELChoixSortie::NomFichierPDF(NomDocument)
                               + QStringLiteral(".pdf"));
    SuivreCasePDF();
}

void TPanneauSortie::EnregistrerChoix(const QString& Cle, const std::function<void(TRegistre&)>& Autres)
{
    // As in RestaurerChoix, a std::exception is logged and goes no further, so the caller carries
    // on when the preferences cannot be stored.
    try {
        TRegistre& r = *FRegistre;
        r.SetChemin(Cle);
        r.Champ(QStringLiteral("Imprimer"), false)->SetAsBoolean(FCheckBoxImprimer->isChecked());
        r.Champ(QStringLiteral("Ged"), false)->SetAsBoolean(FCheckBoxGed->isChecked());
        r.Champ(QStringLiteral("GedAuto"), false)->SetAsBoolean(FRadioButtonGedAuto->isChecked());
        r.Champ(QStringLiteral("GedManu"), false)->SetAsBoolean(FRadioButtonGedManuel->isChecked());
        r.Champ(QStringLiteral("Mail"), false)->SetAsBoolean(FCheckBoxMail->isChecked());
        r.Champ(QStringLiteral("Pdf"), false)->SetAsBoolean(FCheckBoxPdf->isChecked());
        r.Champ(QStringLiteral("OuvrirPdf"), false)->SetAsBoolean(FCheckBoxOuvrirPDF->isChecked());
        // The folder alone is stored; the file name is made again from the document name on
        // restoring.
        r.Champ(QStringLiteral("CheminPDF"), QString())
            ->SetAsString(QELChoixSortie::DossierDe(FEditCheminNomPDF->text()));
        // The owner's own values are set before Enregistrer(), so that they are part of the same
        // save.
        if (Autres)
            Autres(r);
        r.Enregistrer();
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(
            QStringLiteral("Choix de génération non enregistrés sous \"%1\" : %2").arg(Cle, MessageDe(e)));
    }
}
