#include "reports/output/FormChoixImpression.h"

#include "foundation/files/QELChemin.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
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
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

void Avertir(const QString& Texte)
{
    QelMessageDlg::Afficher(Texte, mtWarning, mbOK);
}

// Nothing may leave a Qt handler: a failure is logged and shown here.
void Proteger(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(QStringLiteral("Génération de document : ") + MessageDe(e));
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
    }
}

} // namespace

TFormChoixImpression::TFormChoixImpression(QWidget* Parent)
    : TFicheMacro(Parent), FRegistre(std::make_unique<TRegistre>())
{
    setObjectName(QStringLiteral("FormChoixImpression"));
    setWindowTitle(QStringLiteral("Génération de document"));
    Construire();
    FPrintDialog.Assembler = true;
    FPrintDialog.Copies = 1;
    FPrintDialog.AvertirEcrasement = true;
    FPrintDialog.Imprimante.setCollateCopies(true);
    FPrintDialog.Imprimante.setCopyCount(1);
    FBadge->setVisible(false);
    FCheminEtats.clear();
    FLabelEmail->clear();
    SetGEDDisponible(false);
}

TFormChoixImpression::~TFormChoixImpression() = default;

void TFormChoixImpression::Construire()
{
    auto* principal = new QVBoxLayout(this);

    auto* ligneNom = new QHBoxLayout;
    ligneNom->addWidget(new QLabel(QStringLiteral("Nom du document"), this));
    FEditNomDocument = new QLineEdit(this);
    FEditNomDocument->setObjectName(QStringLiteral("EditNomDocument"));
    ligneNom->addWidget(FEditNomDocument, 1);
    principal->addLayout(ligneNom);

    auto* groupeImpression = new QGroupBox(this);
    auto* impression = new QHBoxLayout(groupeImpression);
    FCheckImprimer = new QCheckBox(QStringLiteral("Imprimer"), groupeImpression);
    FCheckImprimer->setObjectName(QStringLiteral("CheckBoxImprimer"));
    FComboImprimantes = new QComboBox(groupeImpression);
    FComboImprimantes->setObjectName(QStringLiteral("ComboBoxImprimantes"));
    FComboImprimantes->setEditable(false);
    FBoutonConfiguration = new QPushButton(QStringLiteral("Configuration"), groupeImpression);
    FBoutonConfiguration->setObjectName(QStringLiteral("ButtonConfiguration"));
    FBadge = new TContexte(groupeImpression);
    FBadge->setObjectName(QStringLiteral("ContexteImprimante"));
    FBadge->setToolTip(QStringLiteral("L'impression n'est pas disponible car aucune imprimante n'a été détectée. Veuillez "
                                      "résoudre ce problème afin d'avoir accès à l'impression de vos documents."));
    impression->addWidget(FCheckImprimer);
    impression->addWidget(FComboImprimantes, 1);
    impression->addWidget(FBoutonConfiguration);
    impression->addWidget(FBadge);
    principal->addWidget(groupeImpression);

    auto* groupePDF = new QGroupBox(this);
    auto* pdf = new QGridLayout(groupePDF);
    FCheckPDF = new QCheckBox(QStringLiteral("Enregistrer au format PDF"), groupePDF);
    FCheckPDF->setObjectName(QStringLiteral("CheckBoxPDF"));
    FLabelCheminPDF = new QLabel(QStringLiteral("Sélectionner les nom et chemin d'enregistrement du fichier"), groupePDF);
    FEditCheminPDF = new QLineEdit(groupePDF);
    FEditCheminPDF->setObjectName(QStringLiteral("EditCheminPDF"));
    FEditCheminPDF->setMinimumWidth(360);
    FBoutonParcourir = new QToolButton(groupePDF);
    FBoutonParcourir->setObjectName(QStringLiteral("ButtonParcourir"));
    FBoutonParcourir->setText(QStringLiteral("..."));
    FCheckOuvrirPDF = new QCheckBox(QStringLiteral("Ouvrir le fichier après génération"), groupePDF);
    FCheckOuvrirPDF->setObjectName(QStringLiteral("CheckBoxOuvrirPDF"));
    pdf->addWidget(FCheckPDF, 0, 0, 1, 2);
    pdf->addWidget(FLabelCheminPDF, 1, 0, 1, 2);
    pdf->addWidget(FEditCheminPDF, 2, 0);
    pdf->addWidget(FBoutonParcourir, 2, 1);
    pdf->addWidget(FCheckOuvrirPDF, 3, 0, 1, 2);
    principal->addWidget(groupePDF);

    auto* groupeGED = new QGroupBox(this);
    auto* ged = new QHBoxLayout(groupeGED);
    FCheckGED = new QCheckBox(QStringLiteral("Classer le document dans la GED"), groupeGED);
    FCheckGED->setObjectName(QStringLiteral("CheckBoxGED"));
    FRadioAuto = new QRadioButton(QStringLiteral("Automatique"), groupeGED);
    FRadioAuto->setObjectName(QStringLiteral("RadioButtonAuto"));
    FRadioAuto->setChecked(true);
    FRadioManuel = new QRadioButton(QStringLiteral("Manuel"), groupeGED);
    FRadioManuel->setObjectName(QStringLiteral("RadioButtonManuel"));
    ged->addWidget(FCheckGED, 1);
    ged->addWidget(FRadioAuto);
    ged->addWidget(FRadioManuel);
    principal->addWidget(groupeGED);

    auto* groupeMail = new QGroupBox(this);
    auto* mail = new QHBoxLayout(groupeMail);
    FCheckMail = new QCheckBox(QStringLiteral("Envoyer par e-mail"), groupeMail);
    FCheckMail->setObjectName(QStringLiteral("CheckBoxEMail"));
    FLabelEmail = new QLabel(groupeMail);
    FLabelEmail->setObjectName(QStringLiteral("LabelEMail"));
    mail->addWidget(FCheckMail);
    mail->addWidget(FLabelEmail, 1);
    principal->addWidget(groupeMail);

    auto* groupeSceau = new QGroupBox(this);
    auto* sceau = new QHBoxLayout(groupeSceau);
    FCheckSceller = new QCheckBox(QStringLiteral("Sceller les documents"), groupeSceau);
    FCheckSceller->setObjectName(QStringLiteral("CheckBoxCertifier"));
    sceau->addWidget(FCheckSceller);
    principal->addWidget(groupeSceau);

    auto* ligneMdp = new QHBoxLayout;
    ligneMdp->addWidget(new QLabel(QStringLiteral("Mot de passe (vide = pas de mot de passe) :"), this));
    FEditMotDePasse = new QLineEdit(this);
    FEditMotDePasse->setObjectName(QStringLiteral("EditMotDePasse"));
    FEditMotDePasse->setEchoMode(QLineEdit::Password);
    ligneMdp->addWidget(FEditMotDePasse, 1);
    principal->addLayout(ligneMdp);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    FBoutonAnnuler = new QPushButton(QStringLiteral("&Annuler"), this);
    FBoutonAnnuler->setObjectName(QStringLiteral("ButtonAnnuler"));
    FBoutonGenerer = new QPushButton(QStringLiteral("Générer"), this);
    FBoutonGenerer->setObjectName(QStringLiteral("ButtonGenerer"));
    FBoutonGenerer->setDefault(true);
    boutons->addWidget(FBoutonAnnuler);
    boutons->addWidget(FBoutonGenerer);
    principal->addLayout(boutons);

    connect(FComboImprimantes, &QComboBox::activated, this, [this](int Index) {
        if (FComboImprimantes->isEnabled())
            FPrintDialog.Imprimante.setPrinterName(FComboImprimantes->itemText(Index));
    });
    connect(FBoutonConfiguration, &QPushButton::clicked, this, [this] { Proteger([this] { Configurer(); }); });
    connect(FBoutonParcourir, &QToolButton::clicked, this, [this] { Proteger([this] { Parcourir(); }); });
    connect(FCheckPDF, &QCheckBox::clicked, this, &TFormChoixImpression::SuivreCasePDF);
    connect(FCheckOuvrirPDF, &QCheckBox::clicked, this, &TFormChoixImpression::SuivreCasePDF);
    connect(FEditNomDocument, &QLineEdit::textEdited, this, &TFormChoixImpression::NomDocumentModifie);
    connect(FEditCheminPDF, &QLineEdit::textEdited, this, &TFormChoixImpression::CheminPDFModifie);
    connect(FBoutonAnnuler, &QPushButton::clicked, this, &TFormChoixImpression::Annuler);
    connect(FBoutonGenerer, &QPushButton::clicked, this, [this] {
        Proteger([this] {
            if (Generer())
                accept();
        });
    });
}

QString TFormChoixImpression::NomDocument() const
{
    return FEditNomDocument->text();
}

void TFormChoixImpression::SetNomDocument(const QString& Valeur)
{
    FEditNomDocument->setText(Valeur);
}

void TFormChoixImpression::SetEmailDossier(const QString& Valeur)
{
    FLabelEmail->setText(Valeur);
}

bool TFormChoixImpression::Certifier() const
{
    return FCheckSceller->isChecked();
}

QString TFormChoixImpression::CheminNomDuPDF() const
{
    return FEditCheminPDF->text();
}

bool TFormChoixImpression::OuvrirPDF() const
{
    return FCheckOuvrirPDF->isChecked();
}

void TFormChoixImpression::SetGEDDisponible(bool Valeur)
{
    FCheckGED->setEnabled(Valeur);
    FRadioAuto->setEnabled(Valeur);
    FRadioManuel->setEnabled(Valeur);
    if (!Valeur)
        FCheckGED->setChecked(false);
}

QString TFormChoixImpression::NomFichierPDF(const QString& NomDocument)
{
    return QELChoixSortie::NomFichierPDF(NomDocument);
}

QStringList TFormChoixImpression::Imprimantes() const
{
    return QPrinterInfo::availablePrinterNames();
}

void TFormChoixImpression::showEvent(QShowEvent* Event)
{
    Preparer();
    TFicheMacro::showEvent(Event);
}

void TFormChoixImpression::Preparer()
{
    FChoixUtilImpression = TChoixUtilImpressions{cuiAucun};
    FCheckImprimer->setChecked(false);
    FCheckGED->setChecked(false);
    FCheckMail->setChecked(false);
    FCheckPDF->setChecked(false);
    FCheckSceller->setChecked(false);
    FRadioAuto->setChecked(true);
    SuivreCasePDF();
    if (!MacroEnCours() && !FCheminEtats.isEmpty())
        RestaurerChoix();
    RemplirImprimantes();
    FCheckSceller->setEnabled(SignatureDisponible());
}

void TFormChoixImpression::RestaurerChoix()
{
    QString dossier;
    try {
        FRegistre->SetChemin(FCheminEtats);
        FRegistre->Charger();
        FCheckImprimer->setChecked(FRegistre->Champ(QStringLiteral("Imprimer"), false)->AsBoolean());
        FCheckGED->setChecked(FCheckGED->isEnabled() && FRegistre->Champ(QStringLiteral("Ged"), false)->AsBoolean());
        FRadioAuto->setChecked(FRegistre->Champ(QStringLiteral("GedAuto"), true)->AsBoolean());
        FRadioManuel->setChecked(FRegistre->Champ(QStringLiteral("GedManu"), false)->AsBoolean());
        FCheckMail->setChecked(FRegistre->Champ(QStringLiteral("Mail"), false)->AsBoolean());
        FCheckPDF->setChecked(FRegistre->Champ(QStringLiteral("Pdf"), false)->AsBoolean());
        FCheckOuvrirPDF->setChecked(FRegistre->Champ(QStringLiteral("OuvrirPdf"), false)->AsBoolean());
        dossier = ExcludeTrailingPathDelimiter(
            FRegistre->Champ(QStringLiteral("CheminPDF"), QELChemin::CheminBureau())->AsString());
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(QStringLiteral("Choix d'impression illisibles sous \"%1\" : %2")
                                      .arg(FCheminEtats, MessageDe(e)));
    }
    if (dossier.isEmpty())
        dossier = ExcludeTrailingPathDelimiter(QELChemin::CheminBureau());
    const QSignalBlocker garde(FEditCheminPDF);
    FEditCheminPDF->setText(dossier + PathDelim + NomFichierPDF(NomDocument()) + QStringLiteral(".pdf"));
    SuivreCasePDF();
}

void TFormChoixImpression::RemplirImprimantes()
{
    const bool disponibles =
        QELChoixSortie::RemplirImprimantes(FComboImprimantes, FPrintDialog.Imprimante, Imprimantes());
    FCheckImprimer->setEnabled(disponibles);
    if (!disponibles)
        FCheckImprimer->setChecked(false);
    FBoutonConfiguration->setVisible(disponibles);
    FBadge->setVisible(!disponibles);
}

void TFormChoixImpression::Configurer()
{
    QPrintDialog dialogue(&FPrintDialog.Imprimante, this);
    dialogue.setOption(QAbstractPrintDialog::PrintPageRange, FPrintDialog.PlageAutorisee);
    if (FPrintDialog.PlageAutorisee) {
        dialogue.setMinMax(FPrintDialog.MinPage, FPrintDialog.MaxPage);
        FPrintDialog.Imprimante.setFromTo(FPrintDialog.De, FPrintDialog.A);
    }
    if (ExecuterDialogueImpression(&dialogue)) {
        FPrintDialog.PlageChoisie = FPrintDialog.Imprimante.printRange() == QPrinter::PageRange;
        if (FPrintDialog.PlageChoisie) {
            FPrintDialog.De = FPrintDialog.Imprimante.fromPage();
            FPrintDialog.A = FPrintDialog.Imprimante.toPage();
        }
        FPrintDialog.Copies = FPrintDialog.Imprimante.copyCount();
    }
    const int index = FComboImprimantes->findText(FPrintDialog.Imprimante.printerName());
    if (index >= 0)
        FComboImprimantes->setCurrentIndex(index);
}

void TFormChoixImpression::SuivreCasePDF()
{
    const bool pdf = FCheckPDF->isChecked();
    FEditCheminPDF->setEnabled(pdf);
    FBoutonParcourir->setEnabled(pdf);
    FCheckOuvrirPDF->setEnabled(pdf);
    FLabelCheminPDF->setEnabled(pdf);
}

void TFormChoixImpression::NomDocumentModifie()
{
    const QSignalBlocker garde(FEditCheminPDF);
    FEditCheminPDF->setText(ExtractFilePath(FEditCheminPDF->text()) + NomFichierPDF(NomDocument())
                            + QStringLiteral(".pdf"));
}

void TFormChoixImpression::CheminPDFModifie()
{
    const QSignalBlocker garde(FEditNomDocument);
    const QString nom = ExtractFileName(FEditCheminPDF->text());
    const QString extension = ExtractFileExt(nom);
    FEditNomDocument->setText(nom.left(nom.size() - extension.size()));
}

void TFormChoixImpression::Parcourir()
{
    if (QELChoixSortie::ParcourirPDF(this, FEditCheminPDF))
        CheminPDFModifie();
}

bool TFormChoixImpression::Generer()
{
    FMotDePasse = FEditMotDePasse->text();
    FChoixUtilImpression = TChoixUtilImpressions();
    const bool imprimer = FCheckImprimer->isChecked();
    const bool autres = FCheckGED->isChecked() || FCheckMail->isChecked() || FCheckPDF->isChecked();
    if (!imprimer && !autres) {
        Avertir(QStringLiteral("Vous devez au moins sélectionner un choix !"));
        return false;
    }
    if (imprimer && !autres && FCheckSceller->isChecked()) {
        Avertir(QStringLiteral("L'option \"Certifier/Signer\" est compatible avec les sélections \"Classer dans la GED - "
                               "Envoyer par e-mail - Enregister au format PDF\" !"));
        return false;
    }
    if (imprimer && autres
        && QelMessageDlg::Afficher(QStringLiteral("Attention ! Votre sélection inclut l'option \"Imprimer\", êtes-vous "
                                                  "sûr de vouloir continuer ?"),
                                   mtConfirmation, mbYesNo)
            != mrYes)
        return false;
    TChoixUtilImpressions choix;
    if (imprimer)
        choix.Ajouter(cuiImprimer);
    if (FCheckGED->isChecked()) {
        choix.Ajouter(cuiGEDAutreDossier);
        if (FRadioAuto->isChecked())
            choix.Ajouter(cuiGEDAuto);
        if (FRadioManuel->isChecked())
            choix.Ajouter(cuiGEDManuelle);
    }
    if (FCheckMail->isChecked())
        choix.Ajouter(cuiEMail);
    if (FCheckPDF->isChecked()) {
        if (!MacroEnCours() && !QELChoixSortie::VerifierCheminPDF(FEditCheminPDF->text()))
            return false;
        choix.Ajouter(cuiPDF);
    }
    FChoixUtilImpression = choix;
    if (!MacroEnCours() && !FCheminEtats.isEmpty())
        EnregistrerChoix();
    return true;
}

void TFormChoixImpression::EnregistrerChoix()
{
    try {
        FRegistre->SetChemin(FCheminEtats);
        FRegistre->Champ(QStringLiteral("Imprimer"), false)->SetAsBoolean(FCheckImprimer->isChecked());
        FRegistre->Champ(QStringLiteral("Ged"), false)->SetAsBoolean(FCheckGED->isChecked());
        FRegistre->Champ(QStringLiteral("GedAuto"), false)->SetAsBoolean(FRadioAuto->isChecked());
        FRegistre->Champ(QStringLiteral("GedManu"), false)->SetAsBoolean(FRadioManuel->isChecked());
        FRegistre->Champ(QStringLiteral("Mail"), false)->SetAsBoolean(FCheckMail->isChecked());
        FRegistre->Champ(QStringLiteral("Pdf"), false)->SetAsBoolean(FCheckPDF->isChecked());
        FRegistre->Champ(QStringLiteral("OuvrirPdf"), false)->SetAsBoolean(FCheckOuvrirPDF->isChecked());
        FRegistre->Champ(QStringLiteral("CheminPDF"), QString())->SetAsString(QELChoixSortie::DossierDe(FEditCheminPDF->text()));
        FRegistre->Enregistrer();
    } catch (const std::exception& e) {
        // The document is still made; only the remembered choices are lost.
        QELLog::SignalerSansEchec(QStringLiteral("Choix d'impression non enregistrés sous \"%1\" : %2")
                                      .arg(FCheminEtats, MessageDe(e)));
    }
}

void TFormChoixImpression::Annuler()
{
    FChoixUtilImpression = TChoixUtilImpressions{cuiAucun};
    reject();
}
