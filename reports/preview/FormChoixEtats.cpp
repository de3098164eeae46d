/*
 * Runs the dialog where the user ticks the documents to produce and sets printer, copies,
 * watermark, password and outputs. The constructor arranges the panels around a shared output
 * panel, which is asked to check, store and restore its own choices. Showing the dialog resets the
 * fields, calls the SurAfficher hook, restores the stored choices and adjusts the height. The
 * Générer button closes it only once Generer has accepted the entries and filled
 * FChoixUtilImpression; done stores the choices. The ticks and the select-all box follow each
 * other, with the list's signals blocked while code changes it.
 */
#include "reports/preview/FormChoixEtats.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/output/ChoixSortie.h"
#include "reports/output/PanneauSortie.h"
#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "ui/macro/QELMacro.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns false so that a check can warn and fail in one statement, as Generer does.
bool Avertir(const QString& Texte)
{
    QelMessageDlg::Afficher(Texte, mtWarning, mbOK);
    return false;
}

QWidget* Panel(QWidget* Parent, const char* Nom)
{
    auto* p = new QWidget(Parent);
    p->setObjectName(QString::fromLatin1(Nom));
    return p;
}

} // namespace

TFormChoixEtats::TFormChoixEtats(QWidget* Parent) : TFicheMacro(Parent)
{
    setObjectName(QStringLiteral("FormChoixEtats"));
    setWindowTitle(QStringLiteral("Génération de document"));
    // Created before the other panels: ConstruireImprimer takes the printer row from it and
    // ConstruireNomDoc binds the name field to it.
    FPanelPrincipal =
        new TPanneauSortie({TRangeeSortie::Mail, TRangeeSortie::Ged, TRangeeSortie::Sceau, TRangeeSortie::Pdf}, this);
    FPanelPrincipal->setObjectName(QStringLiteral("PanelPrincipal"));
    // A function rather than a stored reference, so the panel gets the program's printer as soon
    // as that one is initialised, even if the local one served before.
    FPanelPrincipal->Imprimante = [this]() -> QPrinter& { return Imprimante(); };
    auto* principal = new QVBoxLayout(this);
    // AjusterHauteur adds up the panels' heights alone; a margin or spacing set here would have to
    // be counted there too.
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    principal->addWidget(ConstruireListe(), 1);
    principal->addWidget(ConstruireImprimer());
    principal->addWidget(FPanelPrincipal);
    principal->addWidget(ConstruireNomDoc());
    principal->addWidget(ConstruireOptions());
    principal->addWidget(ConstruireMotDePasse());
    principal->addWidget(ConstruireBoutons());
    resize(520, HauteurAvecListe);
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
    // itemChanged also fires for changes made by code, so the methods that fill or tick the list
    // block its signals.
    connect(FCheckListBoxEtats, &QListWidget::itemChanged, this, &TFormChoixEtats::LigneCochee);
    return FPanelListeEtats;
}

QWidget* TFormChoixEtats::ConstruireImprimer()
{
    FPanelImprimer = Panel(this, "PanelImprimer");
    auto* l = new QVBoxLayout(FPanelImprimer);
    // This row belongs to the output panel's set but is shown here, above the number of copies.
    l->addWidget(FPanelPrincipal->Rangee(TRangeeSortie::Imprimante));
    auto* copies = new QHBoxLayout;
    copies->addWidget(new QLabel(QStringLiteral("Nombre d'éditions pour l'impression"), FPanelImprimer));
    FEditNbCopies = new QLineEdit(QStringLiteral("1"), FPanelImprimer);
    FEditNbCopies->setObjectName(QStringLiteral("EditNbCopies"));
    FEditNbCopies->setMaxLength(3);
    FEditNbCopies->setFixedWidth(48);
    // The pattern accepts an empty field, so the user can clear it before typing; Generer refuses
    // the 0 that an empty field gives.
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
    l->addLayout(copies);

    connect(FPanelPrincipal->BoutonImprimantes(), &QPushButton::clicked, this,
            [this] { QELChoixSortie::Proteger([this] { Configurer(); }); });
    connect(FBoutonCopiePlus, &QToolButton::clicked, this, [this] { ChangerCopies(1); });
    connect(FBoutonCopieMoins, &QToolButton::clicked, this, [this] { ChangerCopies(-1); });
    return FPanelImprimer;
}

QWidget* TFormChoixEtats::ConstruireNomDoc()
{
    FPanelNomDoc = Panel(this, "PanelNomDoc");
    auto* l = new QHBoxLayout(FPanelNomDoc);
    l->addWidget(new QLabel(QStringLiteral("Nom du document"), FPanelNomDoc));
    FEditNomDoc = new QLineEdit(FPanelNomDoc);
    FEditNomDoc->setObjectName(QStringLiteral("EditNomDoc"));
    l->addWidget(FEditNomDoc, 1);
    FPanelPrincipal->LierNomDocument(FEditNomDoc, TSuiviNom::Changement);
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
    connect(FBoutonTampon, &QPushButton::clicked, this,
            [this] { QELChoixSortie::Proteger([this] { ChoisirTampon(); }); });
    connect(FBoutonRAZTampon, &QToolButton::clicked, this, [this] { FLabelTampon->setText(SansTampon); });
    // clicked is used because setChecked does not emit it: SuivreSelTout can then update the box
    // without starting CliquerSelTout. The flag limits the reaction to the time between
    // Initialisation and done.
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
        // When Generer returns false the dialog stays open with the entries in place.
        QELChoixSortie::Proteger([this] {
            if (Generer())
                done(mrOk);
        });
    });
    return FPanelBoutons;
}

// ---- The states' list ------------------------------------------------------------------

void TFormChoixEtats::RemplirCheckListBox(const QStringList& SL)
{
    // Without this, preparing the lines would call LigneCochee and move the current row. The
    // select-all box is not refreshed here; Initialisation does it when the dialog is shown.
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

// A row outside the list has no item and counts as unticked.
bool TFormChoixEtats::Coche(int Ligne) const
{
    const QListWidgetItem* l = FCheckListBoxEtats->item(Ligne);
    return l != nullptr && l->checkState() == Qt::Checked;
}

void TFormChoixEtats::SetCoche(int Ligne, bool Valeur)
{
    if (QListWidgetItem* l = FCheckListBoxEtats->item(Ligne)) {
        // Keeps LigneCochee from moving the current row when code does the ticking; SuivreSelTout,
        // which it would have called, is called directly below.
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

// Answers the user's tick or untick, never SetCoche, which blocks the signal. On the last line the
// current row stays where it is.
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
    // An empty list does not count as fully ticked. With three lines, three ticks check the box
    // and two leave it unchecked.
    const bool tout = FCheckListBoxEtats->count() > 0 && NbSelectionnes() == FCheckListBoxEtats->count();
    FCheckBoxSelTout->setChecked(tout);
    FCheckBoxSelTout->setText(tout ? QStringLiteral("Désélectionner tout") : QStringLiteral("Sélectionner tout"));
}

void TFormChoixEtats::CliquerSelTout()
{
    // Read once before the loop, because SetCoche updates this very box. With three unticked
    // lines, a click gives true; after the first line only one of three is ticked and the box is
    // unchecked again, yet the kept value still ticks the other two.
    const bool cocher = FCheckBoxSelTout->isChecked();
    for (int i = 0; i < FCheckListBoxEtats->count(); ++i)
        SetCoche(i, cocher);
    // Needed for an empty list, where the loop does nothing and the box would stay checked by the
    // click.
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
    // An empty field gives 0, which Generer refuses and ChangerCopies brings back into range.
    return FEditNbCopies->text().toInt();
}

void TFormChoixEtats::SetNbCopies(int Valeur)
{
    FEditNbCopies->setText(QString::number(Valeur));
}

void TFormChoixEtats::SetTampon(const QString& Code)
{
    // The label itself stores the watermark, with SansTampon standing for none. An empty code
    // shows that text, and Tampon turns it back into an empty string.
    FLabelTampon->setText(Code.isEmpty() ? SansTampon : Code);
}

QString TFormChoixEtats::Tampon() const
{
    return FLabelTampon->text() == SansTampon ? QString() : FLabelTampon->text();
}

void TFormChoixEtats::SetEmailDossier(const QString& Valeur)
{
    FPanelPrincipal->SetEmailDossier(Valeur);
}

bool TFormChoixEtats::Certifier() const
{
    return FPanelPrincipal->Certifier();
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
    return FPanelPrincipal->CheminNomDuPDF();
}

bool TFormChoixEtats::OuvrirPDF() const
{
    return FPanelPrincipal->OuvrirPDF();
}

QPrinter& TFormChoixEtats::Imprimante()
{
    // Asked at each call, so the program's printer takes over from the local one once it is
    // initialised.
    if (QELImprimantes::Initialise())
        return QELImprimantes::Imprimante().Printer();
    // Made at the first need and then kept, so that settings such as collation are still there at
    // the next call.
    if (!FImprimanteLocale)
        FImprimanteLocale = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    return *FImprimanteLocale;
}

void TFormChoixEtats::SetGEDDisponible(bool Valeur)
{
    FPanelPrincipal->SetGEDDisponible(Valeur);
}

void TFormChoixEtats::SetChoixGedPermis(bool Ged, bool Automatique, bool Manuel)
{
    FPanelPrincipal->SetChoixGedPermis(Ged, Automatique, Manuel);
}

void TFormChoixEtats::SetFiligraneAutorise(bool Valeur)
{
    // Only the buttons change: a watermark already in the label stays and is still returned by
    // Tampon.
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
    FPanelPrincipal->Reinitialiser();
    FPanelPrincipal->CheckBoxOuvrirPDF()->setChecked(false);
    // With one document or none there is nothing to choose, so the list and its boxes are hidden,
    // and Generer then skips its test on the selection.
    const bool liste = FCheckListBoxEtats->count() > 1;
    FPanelListeEtats->setVisible(liste);
    FCheckBoxPaginerSelection->setVisible(liste && FPaginer);
    FCheckBoxSelTout->setVisible(liste);
    RemplirImprimantes();
    SuivreSelTout();
    FSelToutBranche = true;
    FLabelTampon->setText(SansTampon);
    FEditNbCopies->setText(QStringLiteral("1"));
    // Called after the resets, so the hook can set the copies or the watermark for this showing;
    // values given before it have just been overwritten.
    if (SurAfficher)
        SurAfficher();
}

void TFormChoixEtats::RemplirImprimantes()
{
    // The panel's answer on whether printers are available governs the copies field and both
    // arrows together.
    const bool disponibles = FPanelPrincipal->RemplirImprimantes(Imprimantes());
    FEditNbCopies->setEnabled(disponibles);
    FBoutonCopiePlus->setEnabled(disponibles);
    FBoutonCopieMoins->setEnabled(disponibles);
}

void TFormChoixEtats::showEvent(QShowEvent* Event)
{
    // Comes first because it resets the fields that the stored choices then fill, and because the
    // hook it calls may change the document name or the registry key read below.
    Initialisation({});
    // A macro neither reads the stored choices here nor saves its own in done, so a run does not
    // depend on the user's last entries.
    if (!MacroEnCours())
        FPanelPrincipal->RestaurerChoix(CleRegistre(), NomDocument(), [this](TRegistre& R) {
            // isVisibleTo tells whether the box is shown within the dialog, whatever the state of
            // the dialog itself. A hidden box keeps its value and is not saved by done either.
            if (FCheckBoxPaginerSelection->isVisibleTo(this))
                FCheckBoxPaginerSelection->setChecked(R.Champ(QStringLiteral("Paginer"), false)->AsBoolean());
        });
    // Has to follow Initialisation, which decides whether the list is visible and so which height
    // applies.
    AjusterHauteur();
    TFicheMacro::showEvent(Event);
}

void TFormChoixEtats::AjusterHauteur()
{
    if (FPanelListeEtats->isVisibleTo(this)) {
        resize(width(), HauteurAvecListe);
        return;
    }
    // Without the list, the height is the sum of what the six remaining panels ask for; two panels
    // of 40 and 60 would add 100.
    int hauteur = 0;
    for (QWidget* p : std::initializer_list<QWidget*>{FPanelBoutons, FPanelNomDoc, FPanelImprimer, FPanelPrincipal,
                                                      FPanelOptions, FPanelMotDePasse})
        hauteur += p->sizeHint().height();
    resize(width(), hauteur);
}

void TFormChoixEtats::done(int Resultat)
{
    // Annuler comes through here as well, so the choices are stored after a cancel too. They are
    // saved before the base class ends the dialog.
    if (!MacroEnCours())
        FPanelPrincipal->EnregistrerChoix(CleRegistre(), [this](TRegistre& R) {
            if (FCheckBoxPaginerSelection->isVisibleTo(this))
                R.Champ(QStringLiteral("Paginer"), false)->SetAsBoolean(FCheckBoxPaginerSelection->isChecked());
        });
    FSelToutBranche = false;
    TFicheMacro::done(Resultat);
}

// Returns true when the entries can be used. The checks run in order, selection, output panel,
// copies, and the first failure returns false.
bool TFormChoixEtats::Generer()
{
    // Starts from an empty set at each attempt, so choices left by a refused one do not add up.
    FChoixUtilImpression = TChoixUtilImpressions();
    FMotDePasse = FEditMDP->text();
    if (FPanelListeEtats->isVisibleTo(this) && NbSelectionnes() == 0)
        return Avertir(QStringLiteral("Vous n'avez sélectionné aucun état !"));
    if (!FPanelPrincipal->VerifierChoix())
        return false;
    if (FPanelPrincipal->CheckBoxImprimer()->isChecked()) {
        // Covers both a typed 0 and an empty field. The field is put back to 1 with the focus, so
        // the user can simply try again.
        if (NbCopies() <= 0) {
            Avertir(QStringLiteral("Vous devez au moins indiquer une copie !"));
            FEditNbCopies->setFocus();
            FEditNbCopies->setText(QStringLiteral("1"));
            return false;
        }
        FChoixUtilImpression.Ajouter(cuiImprimer);
    }
    // The panel adds its own choices last and can still refuse, which keeps the dialog open.
    return FPanelPrincipal->AjouterChoix(FChoixUtilImpression);
}

void TFormChoixEtats::Annuler()
{
    // Emptied before closing, so that no choice from an earlier attempt remains after a cancel.
    FChoixUtilImpression = TChoixUtilImpressions();
    done(mrCancel);
}

void TFormChoixEtats::Configurer()
{
    QPrintDialog dialogue(&Imprimante(), this);
    ExecuterDialogueImpression(&dialogue);
    // Done whatever the dialog's result, so the row is brought up to date after a cancel as well.
    FPanelPrincipal->SelectionnerImprimante();
}

void TFormChoixEtats::Parcourir()
{
    FPanelPrincipal->Parcourir();
}

// ---- Watermark and copies ----------------------------------------------------------------------

void TFormChoixEtats::ChoisirTampon()
{
    QString code;
    // Without a hook, or when it returns false or an empty code, the current watermark stays;
    // removing it is left to the button beside it.
    if (SurChoisirTampon && SurChoisirTampon(code) && !code.isEmpty())
        SetTampon(code);
}

void TFormChoixEtats::ChangerCopies(int Pas)
{
    // Clamped so the arrows cannot leave the range 1 to MaxCopies: 1 - 1 gives 0 and comes back to
    // 1, and an empty field, read as 0, becomes 1 with either arrow.
    FEditNbCopies->setText(QString::number(std::clamp(NbCopies() + Pas, 1, MaxCopies)));
}
