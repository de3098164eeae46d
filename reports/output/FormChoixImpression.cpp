/*
 * Lets the user choose what becomes of a document: printing, PDF and the other outputs offered by
 * the panel. Each showing goes through Preparer, which resets the choices, lists the printers and
 * then restores the remembered ones. Générer checks the panel, builds the set of choices and
 * closes the dialog only on success; the caller then reads the result from FChoixUtilImpression,
 * FMotDePasse and the print settings. The panel and the system print dialog work on the same
 * printer object, held in FPrintDialog.
 */
#include "reports/output/FormChoixImpression.h"

#include "reports/output/ChoixSortie.h"
#include "reports/output/PanneauSortie.h"
#include "ui/macro/QELMacro.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

TFormChoixImpression::TFormChoixImpression(QWidget* Parent) : TFicheMacro(Parent)
{
    setObjectName(QStringLiteral("FormChoixImpression"));
    setWindowTitle(QStringLiteral("Génération de document"));
    Construire();
    FPrintDialog.Assembler = true;
    FPrintDialog.Copies = 1;
    FPrintDialog.AvertirEcrasement = true;
    FPrintDialog.Imprimante.setCollateCopies(true);
    FPrintDialog.Imprimante.setCopyCount(1);
    FCheminEtats.clear();
}

TFormChoixImpression::~TFormChoixImpression() = default;

// The panel has to exist before its button can be connected and before the accessors below are
// used, since they call FPanneau without testing it.
void TFormChoixImpression::Construire()
{
    auto* principal = new QVBoxLayout(this);

    auto* ligneNom = new QHBoxLayout;
    ligneNom->addWidget(new QLabel(QStringLiteral("Nom du document"), this));
    FEditNomDocument = new QLineEdit(this);
    FEditNomDocument->setObjectName(QStringLiteral("EditNomDocument"));
    ligneNom->addWidget(FEditNomDocument, 1);
    principal->addLayout(ligneNom);

    FPanneau = new TPanneauSortie(
        {TRangeeSortie::Imprimante, TRangeeSortie::Pdf, TRangeeSortie::Ged, TRangeeSortie::Mail, TRangeeSortie::Sceau},
        this);
    FPanneau->layout()->setContentsMargins(0, 0, 0, 0);
    // Returns a reference, not a copy: a printer picked in the panel and one configured in
    // Configurer change the same object.
    FPanneau->Imprimante = [this]() -> QPrinter& { return FPrintDialog.Imprimante; };
    FPanneau->LierNomDocument(FEditNomDocument, TSuiviNom::Frappe);
    principal->addWidget(FPanneau);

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

    connect(FPanneau->BoutonImprimantes(), &QPushButton::clicked, this,
            [this] { QELChoixSortie::Proteger([this] { Configurer(); }); });
    connect(FBoutonAnnuler, &QPushButton::clicked, this, &TFormChoixImpression::Annuler);
    // A refused check or an exception leaves the dialog open with the user's entries, because
    // accept is reached only when Generer returns true.
    connect(FBoutonGenerer, &QPushButton::clicked, this, [this] {
        QELChoixSortie::Proteger([this] {
            if (Generer())
                accept();
        });
    });
}

QString TFormChoixImpression::NomDocument() const
{
    return FEditNomDocument->text();
}

// To be set before the dialog is shown: Preparer hands the field's text to RestaurerChoix along
// with the remembered choices.
void TFormChoixImpression::SetNomDocument(const QString& Valeur)
{
    FEditNomDocument->setText(Valeur);
}

void TFormChoixImpression::SetEmailDossier(const QString& Valeur)
{
    FPanneau->SetEmailDossier(Valeur);
}

bool TFormChoixImpression::Certifier() const
{
    return FPanneau->Certifier();
}

QString TFormChoixImpression::CheminNomDuPDF() const
{
    return FPanneau->CheminNomDuPDF();
}

bool TFormChoixImpression::OuvrirPDF() const
{
    return FPanneau->OuvrirPDF();
}

void TFormChoixImpression::SetGEDDisponible(bool Valeur)
{
    FPanneau->SetGEDDisponible(Valeur);
}

QString TFormChoixImpression::NomFichierPDF(const QString& NomDocument)
{
    return QELChoixSortie::NomFichierPDF(NomDocument);
}

// Asked again at each showing, so a printer added in the meantime appears.
QStringList TFormChoixImpression::Imprimantes() const
{
    return QPrinterInfo::availablePrinterNames();
}

// The state is prepared before the base class handles the event, so whatever that class does on
// showing finds the fields already filled.
void TFormChoixImpression::showEvent(QShowEvent* Event)
{
    Preparer();
    TFicheMacro::showEvent(Event);
}

void TFormChoixImpression::Preparer()
{
    // cuiAucun stays in place until Generer runs, so a dialog closed without pressing Générer
    // reads as no output.
    FChoixUtilImpression = TChoixUtilImpressions{cuiAucun};
    FPanneau->Reinitialiser();
    // The printers first: a remembered "Imprimer" stays unticked without one.
    FPanneau->RemplirImprimantes(Imprimantes());
    // While a macro runs, the remembered choices are neither restored here nor saved by Generer.
    // An empty FCheminEtats also turns both off, as there is no key to file them under.
    if (!MacroEnCours() && !FCheminEtats.isEmpty())
        FPanneau->RestaurerChoix(FCheminEtats, NomDocument());
}

// Opens the system dialog directly on the shared printer and copies its answers back into
// FPrintDialog only when it is accepted. With De = 2 and A = 5, choosing pages 3 to 4 gives
// PlageChoisie true, De = 3 and A = 4. Choosing all pages sets PlageChoisie to false and leaves 2
// and 5 in place, so PlageChoisie has to be read before the bounds.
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
    // Done after a cancel too, outside the test above.
    FPanneau->SelectionnerImprimante();
}

// The choices are gathered in a local set and published only once both panel calls have agreed. A
// refusal therefore leaves FChoixUtilImpression empty, never half filled.
bool TFormChoixImpression::Generer()
{
    // Taken before the checks, so it follows the field even when they refuse; an empty text means
    // no password.
    FMotDePasse = FEditMotDePasse->text();
    FChoixUtilImpression = TChoixUtilImpressions();
    if (!FPanneau->VerifierChoix())
        return false;
    TChoixUtilImpressions choix;
    if (FPanneau->CheckBoxImprimer()->isChecked())
        choix.Ajouter(cuiImprimer);
    if (!FPanneau->AjouterChoix(choix, {cuiGEDAutreDossier}))
        return false;
    FChoixUtilImpression = choix;
    // Saved last, so a combination refused by the checks is not offered again at the next showing.
    if (!MacroEnCours() && !FCheminEtats.isEmpty())
        FPanneau->EnregistrerChoix(FCheminEtats);
    return true;
}

// Sets cuiAucun again because an attempt refused by Generer has replaced it with an empty set.
void TFormChoixImpression::Annuler()
{
    FChoixUtilImpression = TChoixUtilImpressions{cuiAucun};
    reject();
}
