#include "reports/preview/FormChoixEtats.h"

#include "foundation/files/QELChemin.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/output/ChoixSortie.h"
#include "reports/output/SignOriel.h"
#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "ui/dialogs/FormHintFenetre.h"
#include "ui/macro/QELMacro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool Avertir(const QString& Texte)
{
    QelMessageDlg::Afficher(Texte, mtWarning, mbOK);
    return false;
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

QWidget* Panel(QWidget* Parent, const char* Nom)
{
    auto* p = new QWidget(Parent);
    p->setObjectName(QString::fromLatin1(Nom));
    return p;
}

} // namespace

TFormChoixEtats::TFormChoixEtats(QWidget* Parent) : TFicheMacro(Parent), FRegistre(std::make_unique<TRegistre>())
{
    setObjectName(QStringLiteral("FormChoixEtats"));
    setWindowTitle(QStringLiteral("Génération de document"));
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    principal->addWidget(ConstruireListe(), 1);
    principal->addWidget(ConstruireImprimer());
    principal->addWidget(ConstruirePrincipal());
    principal->addWidget(ConstruireNomDoc());
    principal->addWidget(ConstruireOptions());
    principal->addWidget(ConstruireMotDePasse());
    principal->addWidget(ConstruireBoutons());
    resize(520, HauteurAvecListe);
    FBadge->hide();
    FLabelMail->clear();
    SetGEDDisponible(false);
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        Imprimante().setCollateCopies(true);
        Imprimante().setCopyCount(1);
    }
}

TFormChoixEtats::~TFormChoixEtats() = default;

// ---- Controls ------------------------------------------------------------------------

QWidget* TFormChoixEtats::ConstruireListe()
{
    FPanelListeEtats = Panel(this, "PanelListeEtats");
    auto* l = new QVBoxLayout(FPanelListeEtats);
    l->addWidget(new QLabel(QStringLiteral("Liste des états à imprimer"), FPanelListeEtats));
    FCheckListBoxEtats = new QListWidget(FPanelListeEtats);
    FCheckListBoxEtats->setObjectName(QStringLiteral("CheckListBoxEtats"));
    l->addWidget(FCheckListBoxEtats, 1);
    connect(FCheckListBoxEtats, &QListWidget::itemChanged, this, &TFormChoixEtats::LigneCochee);
    return FPanelListeEtats;
}

QWidget* TFormChoixEtats::ConstruireImprimer()
{
    FPanelImprimer = Panel(this, "PanelImprimer");
    auto* g = new QGridLayout(FPanelImprimer);
    FCheckBoxImprimer = new QCheckBox(QStringLiteral("Imprimer"), FPanelImprimer);
    FCheckBoxImprimer->setObjectName(QStringLiteral("CheckBoxImprimer"));
    FComboBoxListPrinters = new QComboBox(FPanelImprimer);
    FComboBoxListPrinters->setObjectName(QStringLiteral("ComboBoxListPrinters"));
    FBoutonImprimantes = new QPushButton(QStringLiteral("Configuration"), FPanelImprimer);
    FBoutonImprimantes->setObjectName(QStringLiteral("XPBitBtnImprimantes"));
    FBadge = new TContexte(FPanelImprimer);
    FBadge->setObjectName(QStringLiteral("ContexteImprimante"));
    FBadge->setToolTip(
        QStringLiteral("L'impression n'est pas disponible car aucune imprimante n'a été détectée. Veuillez "
                       "résoudre ce problème afin d'avoir accès à l'impression de vos documents."));
    g->addWidget(FCheckBoxImprimer, 0, 0);
    g->addWidget(FComboBoxListPrinters, 0, 1);
    g->addWidget(FBoutonImprimantes, 0, 2);
    g->addWidget(FBadge, 0, 3);
    auto* copies = new QHBoxLayout;
    copies->addWidget(new QLabel(QStringLiteral("Nombre d'éditions pour l'impression"), FPanelImprimer));
    FEditNbCopies = new QLineEdit(QStringLiteral("1"), FPanelImprimer);
    FEditNbCopies->setObjectName(QStringLiteral("EditNbCopies"));
    FEditNbCopies->setMaxLength(3);
    FEditNbCopies->setFixedWidth(48);
    FEditNbCopies->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), FEditNbCopies));
    copies->addWidget(FEditNbCopies);
    auto* fleches = new QVBoxLayout;
    fleches->setSpacing(0);
    FBoutonCopiePlus = new QToolButton(FPanelImprimer);
    FBoutonCopiePlus->setObjectName(QStringLiteral("UpDownNbCopiesPlus"));
    FBoutonCopiePlus->setArrowType(Qt::UpArrow);
    FBoutonCopieMoins = new QToolButton(FPanelImprimer);
    FBoutonCopieMoins->setObjectName(QStringLiteral("UpDownNbCopiesMoins"));
    FBoutonCopieMoins->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {FBoutonCopiePlus, FBoutonCopieMoins}) {
        b->setFixedSize(18, 12);
        fleches->addWidget(b);
    }
    copies->addLayout(fleches);
    copies->addStretch(1);
    g->addLayout(copies, 1, 0, 1, 4);
    g->setColumnStretch(1, 1);

    connect(FComboBoxListPrinters, &QComboBox::activated, this, [this](int Index) {
        if (FComboBoxListPrinters->isEnabled())
            Imprimante().setPrinterName(FComboBoxListPrinters->itemText(Index));
    });
    connect(FBoutonImprimantes, &QPushButton::clicked, this, [this] { Proteger([this] { Configurer(); }); });
    connect(FBoutonCopiePlus, &QToolButton::clicked, this, [this] { ChangerCopies(1); });
    connect(FBoutonCopieMoins, &QToolButton::clicked, this, [this] { ChangerCopies(-1); });
    return FPanelImprimer;
}

QWidget* TFormChoixEtats::ConstruirePrincipal()
{
    FPanelPrincipal = Panel(this, "PanelPrincipal");
    auto* l = new QVBoxLayout(FPanelPrincipal);
    auto* mail = new QHBoxLayout;
    FCheckBoxMail = new QCheckBox(QStringLiteral("Envoyer par e-mail"), FPanelPrincipal);
    FCheckBoxMail->setObjectName(QStringLiteral("CheckBoxMail"));
    FLabelMail = new QLabel(FPanelPrincipal);
    FLabelMail->setObjectName(QStringLiteral("LabelMail"));
    mail->addWidget(FCheckBoxMail);
    mail->addWidget(FLabelMail, 1);
    l->addLayout(mail);

    auto* ged = new QHBoxLayout;
    FCheckBoxGed = new QCheckBox(QStringLiteral("Classer le document dans la GED"), FPanelPrincipal);
    FCheckBoxGed->setObjectName(QStringLiteral("CheckBoxGed"));
    FRadioButtonGedAuto = new QRadioButton(QStringLiteral("Automatique"), FPanelPrincipal);
    FRadioButtonGedAuto->setObjectName(QStringLiteral("RadioButtonGedAuto"));
    FRadioButtonGedAuto->setChecked(true);
    FRadioButtonGedManuel = new QRadioButton(QStringLiteral("Manuel"), FPanelPrincipal);
    FRadioButtonGedManuel->setObjectName(QStringLiteral("RadioButtonGedManuel"));
    ged->addWidget(FCheckBoxGed, 1);
    ged->addWidget(FRadioButtonGedAuto);
    ged->addWidget(FRadioButtonGedManuel);
    l->addLayout(ged);

    auto* sceau = new QGroupBox(QStringLiteral("Sceller les documents"), FPanelPrincipal);
    auto* s = new QHBoxLayout(sceau);
    FCheckBoxCertifier = new QCheckBox(QStringLiteral("Sceller les documents"), sceau);
    FCheckBoxCertifier->setObjectName(QStringLiteral("CheckBoxCertifier"));
    s->addWidget(FCheckBoxCertifier);
    l->addWidget(sceau);

    auto* groupePdf = new QGroupBox(FPanelPrincipal);
    auto* pdf = new QGridLayout(groupePdf);
    FCheckBoxPdf = new QCheckBox(QStringLiteral("Enregistrer au format PDF"), groupePdf);
    FCheckBoxPdf->setObjectName(QStringLiteral("CheckBoxPdf"));
    FLabelCheminPDF =
        new QLabel(QStringLiteral("Sélectionner les nom et chemin d'enregistrement du fichier"), groupePdf);
    FEditCheminNomPDF = new QLineEdit(groupePdf);
    FEditCheminNomPDF->setObjectName(QStringLiteral("EditCheminNomPDF"));
    FBoutonCheminPDF = new QToolButton(groupePdf);
    FBoutonCheminPDF->setObjectName(QStringLiteral("XPBitBtnCheminPDF"));
    FBoutonCheminPDF->setText(QStringLiteral("..."));
    FCheckBoxOuvrirPDF = new QCheckBox(QStringLiteral("Ouvrir le fichier après génération"), groupePdf);
    FCheckBoxOuvrirPDF->setObjectName(QStringLiteral("CheckBoxOuvrirPDF"));
    pdf->addWidget(FCheckBoxPdf, 0, 0, 1, 2);
    pdf->addWidget(FLabelCheminPDF, 1, 0, 1, 2);
    pdf->addWidget(FEditCheminNomPDF, 2, 0);
    pdf->addWidget(FBoutonCheminPDF, 2, 1);
    pdf->addWidget(FCheckBoxOuvrirPDF, 3, 0, 1, 2);
    l->addWidget(groupePdf);

    connect(FCheckBoxPdf, &QCheckBox::toggled, this, &TFormChoixEtats::SuivreCasePDF);
    connect(FBoutonCheminPDF, &QToolButton::clicked, this, [this] { Proteger([this] { Parcourir(); }); });
    connect(FEditCheminNomPDF, &QLineEdit::textChanged, this, &TFormChoixEtats::CheminPDFModifie);
    return FPanelPrincipal;
}

QWidget* TFormChoixEtats::ConstruireNomDoc()
{
    FPanelNomDoc = Panel(this, "PanelNomDoc");
    auto* l = new QHBoxLayout(FPanelNomDoc);
    l->addWidget(new QLabel(QStringLiteral("Nom du document"), FPanelNomDoc));
    FEditNomDoc = new QLineEdit(FPanelNomDoc);
    FEditNomDoc->setObjectName(QStringLiteral("EditNomDoc"));
    l->addWidget(FEditNomDoc, 1);
    connect(FEditNomDoc, &QLineEdit::textChanged, this, &TFormChoixEtats::NomDocumentModifie);
    return FPanelNomDoc;
}

QWidget* TFormChoixEtats::ConstruireOptions()
{
    FPanelOptions = Panel(this, "PanelOptions");
    auto* l = new QHBoxLayout(FPanelOptions);
    FBoutonTampon = new QPushButton(QStringLiteral("Filigrane..."), FPanelOptions);
    FBoutonTampon->setObjectName(QStringLiteral("BitBtnTampon"));
    FLabelTampon = new QLabel(SansTampon, FPanelOptions);
    FLabelTampon->setObjectName(QStringLiteral("LabelTampon"));
    FBoutonRAZTampon = new QToolButton(FPanelOptions);
    FBoutonRAZTampon->setObjectName(QStringLiteral("BitBtnRAZTampon"));
    FBoutonRAZTampon->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
    FBoutonRAZTampon->setText(QStringLiteral("X"));
    FBoutonRAZTampon->setToolTip(QStringLiteral("Aucun filigrane"));
    FCheckBoxPaginerSelection = new QCheckBox(QStringLiteral("Paginer en fonction de la sélection"), FPanelOptions);
    FCheckBoxPaginerSelection->setObjectName(QStringLiteral("CheckBoxPaginerSelection"));
    FCheckBoxSelTout = new QCheckBox(QStringLiteral("Sélectionner tout"), FPanelOptions);
    FCheckBoxSelTout->setObjectName(QStringLiteral("CheckBoxSelTout"));
    l->addWidget(FBoutonTampon);
    l->addWidget(FLabelTampon);
    l->addWidget(FBoutonRAZTampon);
    l->addStretch(1);
    l->addWidget(FCheckBoxPaginerSelection);
    l->addWidget(FCheckBoxSelTout);
    connect(FBoutonTampon, &QPushButton::clicked, this, [this] { Proteger([this] { ChoisirTampon(); }); });
    connect(FBoutonRAZTampon, &QToolButton::clicked, this, [this] { FLabelTampon->setText(SansTampon); });
    connect(FCheckBoxSelTout, &QCheckBox::clicked, this, [this] {
        if (FSelToutBranche)
            CliquerSelTout();
    });
    return FPanelOptions;
}

QWidget* TFormChoixEtats::ConstruireMotDePasse()
{
    FPanelMotDePasse = Panel(this, "PanelMotDePasse");
    auto* l = new QHBoxLayout(FPanelMotDePasse);
    l->addWidget(new QLabel(QStringLiteral("Mot de passe (vide = pas de mot de passe) :"), FPanelMotDePasse));
    FEditMDP = new QLineEdit(FPanelMotDePasse);
    FEditMDP->setObjectName(QStringLiteral("EditMDP"));
    FEditMDP->setEchoMode(QLineEdit::Password);
    l->addWidget(FEditMDP, 1);
    return FPanelMotDePasse;
}

QWidget* TFormChoixEtats::ConstruireBoutons()
{
    FPanelBoutons = Panel(this, "PanelBoutons");
    auto* l = new QHBoxLayout(FPanelBoutons);
    l->addStretch(1);
    FBoutonAnnuler = new QPushButton(QStringLiteral("&Annuler"), FPanelBoutons);
    FBoutonAnnuler->setObjectName(QStringLiteral("ButtonAnnuler"));
    FBoutonGenerer = new QPushButton(QStringLiteral("Générer"), FPanelBoutons);
    FBoutonGenerer->setObjectName(QStringLiteral("ButtonGenerer"));
    FBoutonGenerer->setDefault(true);
    l->addWidget(FBoutonAnnuler);
    l->addWidget(FBoutonGenerer);
    connect(FBoutonAnnuler, &QPushButton::clicked, this, &TFormChoixEtats::Annuler);
    connect(FBoutonGenerer, &QPushButton::clicked, this, [this] {
        Proteger([this] {
            if (Generer())
                done(mrOk);
        });
    });
    return FPanelBoutons;
}

// ---- The states' list ------------------------------------------------------------------

void TFormChoixEtats::RemplirCheckListBox(const QStringList& SL)
{
    const QSignalBlocker bloque(FCheckListBoxEtats);
    FCheckListBoxEtats->clear();
    for (const QString& s : SL) {
        auto* ligne = new QListWidgetItem(s, FCheckListBoxEtats);
        ligne->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        ligne->setCheckState(Qt::Unchecked);
    }
}

QStringList TFormChoixEtats::Lignes() const
{
    QStringList l;
    for (int i = 0; i < FCheckListBoxEtats->count(); ++i)
        l << FCheckListBoxEtats->item(i)->text();
    return l;
}

bool TFormChoixEtats::Coche(int Ligne) const
{
    const QListWidgetItem* l = FCheckListBoxEtats->item(Ligne);
    return l != nullptr && l->checkState() == Qt::Checked;
}

void TFormChoixEtats::SetCoche(int Ligne, bool Valeur)
{
    if (QListWidgetItem* l = FCheckListBoxEtats->item(Ligne)) {
        const QSignalBlocker bloque(FCheckListBoxEtats);
        l->setCheckState(Valeur ? Qt::Checked : Qt::Unchecked);
    }
    SuivreSelTout();
}

void TFormChoixEtats::ToutCocher()
{
    for (int i = 0; i < FCheckListBoxEtats->count(); ++i)
        SetCoche(i, true);
}

int TFormChoixEtats::NbSelectionnes() const
{
    int n = 0;
    for (int i = 0; i < FCheckListBoxEtats->count(); ++i)
        n += Coche(i) ? 1 : 0;
    return n;
}

void TFormChoixEtats::LigneCochee(QListWidgetItem* Ligne)
{
    // Ticking a line moves on to the next one.
    const int suivante = FCheckListBoxEtats->row(Ligne) + 1;
    if (suivante < FCheckListBoxEtats->count())
        FCheckListBoxEtats->setCurrentRow(suivante);
    SuivreSelTout();
}

void TFormChoixEtats::SuivreSelTout()
{
    const bool tout = FCheckListBoxEtats->count() > 0 && NbSelectionnes() == FCheckListBoxEtats->count();
    FCheckBoxSelTout->setChecked(tout);
    FCheckBoxSelTout->setText(tout ? QStringLiteral("Désélectionner tout") : QStringLiteral("Sélectionner tout"));
}

void TFormChoixEtats::CliquerSelTout()
{
    const bool cocher = FCheckBoxSelTout->isChecked();
    for (int i = 0; i < FCheckListBoxEtats->count(); ++i)
        SetCoche(i, cocher);
    SuivreSelTout();
}

// ---- Properties ----------------------------------------------------------------------------

QString TFormChoixEtats::NomDocument() const
{
    return FEditNomDoc->text();
}

void TFormChoixEtats::SetNomDocument(const QString& Valeur)
{
    FEditNomDoc->setText(Valeur);
}

int TFormChoixEtats::NbCopies() const
{
    return FEditNbCopies->text().toInt();
}

void TFormChoixEtats::SetNbCopies(int Valeur)
{
    FEditNbCopies->setText(QString::number(Valeur));
}

void TFormChoixEtats::SetTampon(const QString& Code)
{
    FLabelTampon->setText(Code.isEmpty() ? SansTampon : Code);
}

QString TFormChoixEtats::Tampon() const
{
    return FLabelTampon->text() == SansTampon ? QString() : FLabelTampon->text();
}

void TFormChoixEtats::SetEmailDossier(const QString& Valeur)
{
    FLabelMail->setText(Valeur);
}

bool TFormChoixEtats::Certifier() const
{
    return FCheckBoxCertifier->isChecked();
}

QString TFormChoixEtats::CleRegistre() const
{
    return FCheminEtats.isEmpty() ? TRegistre::CheminDefaut : FCheminEtats;
}

bool TFormChoixEtats::PaginerSelection() const
{
    return FCheckBoxPaginerSelection->isChecked();
}

void TFormChoixEtats::SetPaginerSelection(bool Valeur)
{
    FCheckBoxPaginerSelection->setChecked(Valeur);
}

QString TFormChoixEtats::CheminNomDuPDF() const
{
    return FEditCheminNomPDF->text();
}

bool TFormChoixEtats::OuvrirPDF() const
{
    return FCheckBoxOuvrirPDF->isChecked();
}

QPrinter& TFormChoixEtats::Imprimante()
{
    if (QELImprimantes::Initialise())
        return QELImprimantes::Imprimante().Printer();
    if (!FImprimanteLocale)
        FImprimanteLocale = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    return *FImprimanteLocale;
}

void TFormChoixEtats::SetGEDDisponible(bool Valeur)
{
    FCheckBoxGed->setEnabled(Valeur);
    FRadioButtonGedAuto->setEnabled(Valeur);
    FRadioButtonGedManuel->setEnabled(Valeur);
    if (!Valeur)
        FCheckBoxGed->setChecked(false);
}

void TFormChoixEtats::SetFiligraneAutorise(bool Valeur)
{
    FBoutonTampon->setEnabled(Valeur);
    FBoutonRAZTampon->setEnabled(Valeur);
}

QStringList TFormChoixEtats::Imprimantes() const
{
    return QPrinterInfo::availablePrinterNames();
}

// ---- A run -------------------------------------------------------------------------------------

void TFormChoixEtats::Initialisation(TChoixUtilImpressions Choix)
{
    FChoixUtilImpression = Choix;
    for (QCheckBox* c : {FCheckBoxImprimer, FCheckBoxGed, FCheckBoxMail, FCheckBoxPdf, FCheckBoxOuvrirPDF})
        c->setChecked(false);
    FCheckBoxCertifier->setChecked(false);
    FRadioButtonGedAuto->setChecked(true);
    SuivreCasePDF();
    const bool liste = FCheckListBoxEtats->count() > 1;
    FPanelListeEtats->setVisible(liste);
    FCheckBoxPaginerSelection->setVisible(liste && FPaginer);
    FCheckBoxSelTout->setVisible(liste);
    FCheckBoxCertifier->setEnabled(SignatureDisponible());
    RemplirImprimantes();
    SuivreSelTout();
    FSelToutBranche = true;
    FLabelTampon->setText(SansTampon);
    FEditNbCopies->setText(QStringLiteral("1"));
    if (SurAfficher)
        SurAfficher();
}

void TFormChoixEtats::RemplirImprimantes()
{
    const bool disponibles = QELChoixSortie::RemplirImprimantes(FComboBoxListPrinters, Imprimante(), Imprimantes());
    FCheckBoxImprimer->setEnabled(disponibles);
    if (!disponibles)
        FCheckBoxImprimer->setChecked(false);
    FBoutonImprimantes->setVisible(disponibles);
    FBadge->setVisible(!disponibles);
    FEditNbCopies->setEnabled(disponibles);
    FBoutonCopiePlus->setEnabled(disponibles);
    FBoutonCopieMoins->setEnabled(disponibles);
}

void TFormChoixEtats::showEvent(QShowEvent* Event)
{
    Initialisation({});
    if (!MacroEnCours())
        RestaurerChoix();
    AjusterHauteur();
    TFicheMacro::showEvent(Event);
}

void TFormChoixEtats::AjusterHauteur()
{
    if (FPanelListeEtats->isVisibleTo(this)) {
        resize(width(), HauteurAvecListe);
        return;
    }
    int hauteur = 0;
    for (QWidget* p : {FPanelBoutons, FPanelNomDoc, FPanelImprimer, FPanelPrincipal, FPanelOptions, FPanelMotDePasse})
        hauteur += p->sizeHint().height();
    resize(width(), hauteur);
}

void TFormChoixEtats::RestaurerChoix()
{
    QString dossier;
    try {
        FRegistre->SetChemin(CleRegistre());
        FRegistre->Charger();
        FCheckBoxImprimer->setChecked(FCheckBoxImprimer->isEnabled()
                                      && FRegistre->Champ(QStringLiteral("Imprimer"), false)->AsBoolean());
        // Filing stays unticked where the owner cannot file.
        FCheckBoxGed->setChecked(FCheckBoxGed->isEnabled()
                                 && FRegistre->Champ(QStringLiteral("Ged"), false)->AsBoolean());
        FRadioButtonGedAuto->setChecked(FRegistre->Champ(QStringLiteral("GedAuto"), true)->AsBoolean());
        FRadioButtonGedManuel->setChecked(FRegistre->Champ(QStringLiteral("GedManu"), false)->AsBoolean());
        FCheckBoxMail->setChecked(FRegistre->Champ(QStringLiteral("Mail"), false)->AsBoolean());
        FCheckBoxPdf->setChecked(FRegistre->Champ(QStringLiteral("Pdf"), false)->AsBoolean());
        FCheckBoxOuvrirPDF->setChecked(FRegistre->Champ(QStringLiteral("OuvrirPdf"), false)->AsBoolean());
        dossier = ExcludeTrailingPathDelimiter(FRegistre->Champ(QStringLiteral("CheminPDF"), QString())->AsString());
        if (FCheckBoxPaginerSelection->isVisibleTo(this))
            FCheckBoxPaginerSelection->setChecked(FRegistre->Champ(QStringLiteral("Paginer"), false)->AsBoolean());
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(
            QStringLiteral("Choix de génération illisibles sous \"%1\" : %2").arg(CleRegistre(), MessageDe(e)));
    }
    if (dossier.isEmpty())
        dossier = ExcludeTrailingPathDelimiter(QELChemin::CheminBureau());
    const QSignalBlocker garde(FEditCheminNomPDF);
    FEditCheminNomPDF->setText(dossier + PathDelim + QELChoixSortie::NomFichierPDF(NomDocument())
                               + QStringLiteral(".pdf"));
    SuivreCasePDF();
}

void TFormChoixEtats::EnregistrerChoix()
{
    try {
        FRegistre->SetChemin(CleRegistre());
        FRegistre->Champ(QStringLiteral("Imprimer"), false)->SetAsBoolean(FCheckBoxImprimer->isChecked());
        FRegistre->Champ(QStringLiteral("Ged"), false)->SetAsBoolean(FCheckBoxGed->isChecked());
        FRegistre->Champ(QStringLiteral("GedAuto"), false)->SetAsBoolean(FRadioButtonGedAuto->isChecked());
        FRegistre->Champ(QStringLiteral("GedManu"), false)->SetAsBoolean(FRadioButtonGedManuel->isChecked());
        FRegistre->Champ(QStringLiteral("Mail"), false)->SetAsBoolean(FCheckBoxMail->isChecked());
        FRegistre->Champ(QStringLiteral("Pdf"), false)->SetAsBoolean(FCheckBoxPdf->isChecked());
        FRegistre->Champ(QStringLiteral("OuvrirPdf"), false)->SetAsBoolean(FCheckBoxOuvrirPDF->isChecked());
        FRegistre->Champ(QStringLiteral("CheminPDF"), QString())
            ->SetAsString(QELChoixSortie::DossierDe(FEditCheminNomPDF->text()));
        if (FCheckBoxPaginerSelection->isVisibleTo(this))
            FRegistre->Champ(QStringLiteral("Paginer"), false)->SetAsBoolean(FCheckBoxPaginerSelection->isChecked());
        FRegistre->Enregistrer();
    } catch (const std::exception& e) {
        // The documents are still made; only the remembered boxes are lost.
        QELLog::SignalerSansEchec(
            QStringLiteral("Choix de génération non enregistrés sous \"%1\" : %2").arg(CleRegistre(), MessageDe(e)));
    }
}

void TFormChoixEtats::done(int Resultat)
{
    if (!MacroEnCours())
        EnregistrerChoix();
    FSelToutBranche = false;
    TFicheMacro::done(Resultat);
}

bool TFormChoixEtats::Generer()
{
    FChoixUtilImpression = TChoixUtilImpressions();
    FMotDePasse = FEditMDP->text();
    if (FPanelListeEtats->isVisibleTo(this) && NbSelectionnes() == 0)
        return Avertir(QStringLiteral("Vous n'avez sélectionné aucun état !"));
    const bool imprimer = FCheckBoxImprimer->isChecked();
    const bool autres = FCheckBoxGed->isChecked() || FCheckBoxMail->isChecked() || FCheckBoxPdf->isChecked();
    if (!imprimer && !autres)
        return Avertir(QStringLiteral("Vous devez au moins sélectionner un choix !"));
    if (imprimer && !autres && FCheckBoxCertifier->isChecked())
        return Avertir(
            QStringLiteral("L'option \"Certifier/Signer\" est compatible avec les sélections \"Classer dans la "
                           "GED - Envoyer par e-mail - Enregister au format PDF\" !"));
    if (imprimer && autres
        && QelMessageDlg::Afficher(QStringLiteral("Attention ! Votre sélection inclut l'option \"Imprimer\", êtes-vous "
                                                  "sûr de vouloir continuer ?"),
                                   mtConfirmation, mbYesNo)
            != mrYes)
        return false;
    if (imprimer) {
        if (NbCopies() <= 0) {
            Avertir(QStringLiteral("Vous devez au moins indiquer une copie !"));
            FEditNbCopies->setFocus();
            FEditNbCopies->setText(QStringLiteral("1"));
            return false;
        }
        FChoixUtilImpression.Ajouter(cuiImprimer);
    }
    if (FCheckBoxGed->isChecked()) {
        if (FRadioButtonGedAuto->isChecked())
            FChoixUtilImpression.Ajouter(cuiGEDAuto);
        if (FRadioButtonGedManuel->isChecked())
            FChoixUtilImpression.Ajouter(cuiGEDManuelle);
    }
    if (FCheckBoxMail->isChecked())
        FChoixUtilImpression.Ajouter(cuiEMail);
    if (FCheckBoxPdf->isChecked()) {
        if (!MacroEnCours() && !QELChoixSortie::VerifierCheminPDF(FEditCheminNomPDF->text()))
            return false;
        FChoixUtilImpression.Ajouter(cuiPDF);
    }
    return true;
}

void TFormChoixEtats::Annuler()
{
    FChoixUtilImpression = TChoixUtilImpressions();
    done(mrCancel);
}

void TFormChoixEtats::Configurer()
{
    QPrintDialog dialogue(&Imprimante(), this);
    ExecuterDialogueImpression(&dialogue);
    const int index = FComboBoxListPrinters->findText(Imprimante().printerName());
    if (index >= 0)
        FComboBoxListPrinters->setCurrentIndex(index);
}

void TFormChoixEtats::Parcourir()
{
    QELChoixSortie::ParcourirPDF(this, FEditCheminNomPDF);
}

// ---- Linked fields -----------------------------------------------------------------------------

void TFormChoixEtats::SuivreCasePDF()
{
    const bool pdf = FCheckBoxPdf->isChecked();
    FEditCheminNomPDF->setEnabled(pdf);
    FBoutonCheminPDF->setEnabled(pdf);
    FCheckBoxOuvrirPDF->setEnabled(pdf);
    FLabelCheminPDF->setEnabled(pdf);
}

void TFormChoixEtats::NomDocumentModifie()
{
    // Each field's handler holds the other's back while it writes.
    const QSignalBlocker garde(FEditCheminNomPDF);
    FEditCheminNomPDF->setText(ExtractFilePath(FEditCheminNomPDF->text()) + QELChoixSortie::NomFichierPDF(NomDocument())
                               + QStringLiteral(".pdf"));
}

void TFormChoixEtats::CheminPDFModifie()
{
    const QSignalBlocker garde(FEditNomDoc);
    const QString nom = ExtractFileName(FEditCheminNomPDF->text());
    FEditNomDoc->setText(nom.left(nom.size() - ExtractFileExt(nom).size()));
}

void TFormChoixEtats::ChoisirTampon()
{
    QString code;
    if (SurChoisirTampon && SurChoisirTampon(code) && !code.isEmpty())
        SetTampon(code);
}

void TFormChoixEtats::ChangerCopies(int Pas)
{
    FEditNbCopies->setText(QString::number(std::clamp(NbCopies() + Pas, 1, MaxCopies)));
}
