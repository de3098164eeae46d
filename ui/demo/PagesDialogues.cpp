/*
 * Builds three demo pages that hold the kit's dialogs, progress bars and amount edits, filled with
 * sample data. The functions share no state: a call allocates a fresh widget tree and returns its
 * root without a parent, so the caller owns it and frees the rest through Qt's parent links. Forms
 * made to be separate windows are turned into plain child widgets before they go into a layout.
 */
#include "ui/demo/PagesDialogues.h"

#include "ui/controls/DBEditMonnaie.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/dialogs/FormErreurs.h"
#include "ui/dialogs/FormHintFenetre.h"
#include "ui/wait/Attente.h"
#include "ui/wait/FeuilleProgression.h"
#include "ui/wait/QELProgressBar.h"

#include "data/datasets/QELMemTable.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

QWidget* PageAttente()
{
    auto* page = new QWidget;
    page->setWindowTitle(QStringLiteral("Attente et progression"));
    auto* principal = new QVBoxLayout(page);
    auto* fenetres = new QHBoxLayout;
    principal->addLayout(fenetres);

    // The windows are embedded in the page instead of opening modally.
    auto* attente = new TAttente(page);
    auto* formeAttente = new TFormAttente(attente);
    // Qt::Widget clears the window flags; with them the form would stay a separate top-level
    // window instead of taking its place in the layout.
    formeAttente->setParent(page, Qt::Widget);
    formeAttente->LabelAttente->setText(QStringLiteral("Copie des bulletins de mars..."));
    // 120 out of 200 puts the bar at 60 %.
    formeAttente->QelProgressBar->SetMax(200);
    formeAttente->QelProgressBar->SetPosition(120);
    // The box starts without a parent. Adding the form to its layout moves the form from the page
    // to the box, and adding the box to fenetres gives the box to the page.
    auto* cadreAttente = new QGroupBox(QStringLiteral("Patientez"));
    (new QVBoxLayout(cadreAttente))->addWidget(formeAttente);
    fenetres->addWidget(cadreAttente);

    auto* formeProgression = new TFormProgression;
    // Created without a parent, so this call both attaches it to the page and removes its window
    // flags.
    formeProgression->setParent(page, Qt::Widget);
    formeProgression->LabelInfos->setText(QStringLiteral("Calcul des cotisations"));
    formeProgression->QelProgressBar->SetMax(5);
    formeProgression->QelProgressBar->SetPosition(2);
    auto* cadreProgression = new QGroupBox(QStringLiteral("Patientez..."));
    (new QVBoxLayout(cadreProgression))->addWidget(formeProgression);
    fenetres->addWidget(cadreProgression);

    auto* barres = new QGroupBox(QStringLiteral("Barres de progression"));
    auto* couche = new QVBoxLayout(barres);
    // No maximum is set on these bars, so the positions are read against the default range of the
    // control.
    for (int position : {0, 33, 50, 100}) {
        auto* barre = new TQELProgressBar;
        barre->SetPosition(position);
        couche->addWidget(barre);
    }
    auto* texte = new TQELProgressBar;
    // The text is fixed and does not follow the position: "3 sur 7" has to be changed together
    // with the maximum and the position set below.
    texte->SetTexte(QStringLiteral("Envoi au serveur : 3 sur 7"));
    texte->SetMax(7);
    texte->SetPosition(3);
    couche->addWidget(texte);
    principal->addWidget(barres);
    page->setMinimumWidth(760);
    return page;
}

QWidget* PageErreurs()
{
    auto* forme = new TFormErreurs;
    // Here the form is itself the page. This replaces the dialog flags set by its constructor, so
    // that it can be embedded.
    forme->setWindowFlags(Qt::Widget);
    forme->setWindowTitle(QStringLiteral("Contrôles des bulletins"));
    // The constructor leaves "&Continuer" hidden; the page shows the variant with both choices.
    forme->SetBoutonContinuer(true);
    // No links are given for these lines, so a double click finds an empty entry and opens
    // nothing.
    forme->ListBoxErreurs->addItems(
        {QStringLiteral("Salarié 0012 DURAND Paul : RIB absent, virement impossible"),
         QStringLiteral("Salarié 0040 MARTIN Claire : NIR incohérent avec la date de naissance (1 85 03 75 112 233)"),
         QStringLiteral("Salarié 0041 PETIT Anne : contrat à durée déterminée échu le 28/02/2026"),
         QStringLiteral("Établissement 00021 : taux AT absent pour la période 03/2026")});
    // Rows count from 0: this selects the second line.
    forme->ListBoxErreurs->setCurrentRow(1);
    return forme;
}

QWidget* PageInformationEtMontants()
{
    auto* page = new QWidget;
    page->setWindowTitle(QStringLiteral("Information et montants"));
    auto* principal = new QHBoxLayout(page);

    auto* aide = new QGroupBox(QStringLiteral("Information"));
    auto* coucheAide = new QVBoxLayout(aide);
    auto* badge = new TContexte;
    badge->setToolTip(QStringLiteral("Cliquez pour l'aide"));
    coucheAide->addWidget(badge);
    // Without a control the constructor centres the pop-up on the desktop, and false keeps it from
    // showing as a window of its own before it is embedded. The lines are separated by "\r\n"
    // because the constructor splits on that to measure them.
    auto* pop = new TFormHintFenetre(nullptr,
                                     QStringLiteral("Net à payer avant impôt : 1 834,20\r\nPrélèvement à la source "
                                                    "(taux personnalisé 4,5 %) : 82,54\r\nNet payé : 1 751,66"),
                                     false, QStringLiteral("Information"), QString(), QString());
    // The constructor asks for deletion on close. Cleared here, a key press or the close button
    // merely hides the pop-up and the page keeps a valid child.
    pop->setAttribute(Qt::WA_DeleteOnClose, false);
    pop->setParent(aide, Qt::Widget);
    coucheAide->addWidget(pop);
    coucheAide->addStretch();
    principal->addWidget(aide);

    auto* montants = new QGroupBox(QStringLiteral("Montants"));
    auto* formulaire = new QFormLayout(montants);
    auto* positif = new TEditMonnaie;
    positif->SetMontant(Currency::FromDouble(1234.5));
    formulaire->addRow(QStringLiteral("Salaire de base :"), positif);
    auto* negatif = new TEditMonnaie;
    negatif->SetMontant(Currency::FromDouble(-82.54));
    formulaire->addRow(QStringLiteral("Retenue :"), negatif);
    auto* taux = new TEditMonnaie;
    taux->SetQuatreDecimales(true);
    taux->SetMontant(Currency::FromDouble(4.5));
    formulaire->addRow(QStringLiteral("Taux :"), taux);
    auto* calcul = new TEditMonnaie;
    calcul->SetModeOp(true);
    // The expression goes in as text, as a user would type it, and not as an amount; it is worth
    // 40.
    calcul->setText(QStringLiteral("12*3+4"));
    formulaire->addRow(QStringLiteral("Calculatrice :"), calcul);
    auto* inactif = new TEditMonnaie;
    inactif->SetMontant(Currency::FromInt(150));
    inactif->setEnabled(false);
    formulaire->addRow(QStringLiteral("Inactif :"), inactif);
    // The table and the source are created with the page, to last as long as the edit bound to
    // them. The field is declared before Open, and the single record supplies the -12.5 that the
    // edit reads through "NET".
    auto* table = new TQELMemTable(page);
    table->AjouterChamp(ftCurrency, QStringLiteral("NET"));
    table->Open();
    table->AppendRecord({-12.5});
    auto* source = new TDataSource(page);
    source->SetDataSet(table);
    auto* lie = new TDBEditMonnaie;
    lie->SetDataSource(source);
    lie->SetDataField(QStringLiteral("NET"));
    formulaire->addRow(QStringLiteral("Champ lié :"), lie);
    principal->addWidget(montants);
    page->setMinimumWidth(760);
    return page;
}
