/*
 * Edits the declared company, its December headcount, its OETH complements and its head office on
 * one page. ChargerFrame copies the entities into the controls and decides which groups show;
 * Valider copies the controls back and saves what changed, so typed company data reaches the
 * entities at that point and not before. The OETH grid follows another path: its adapter works on
 * the cached list and a posted row is saved from the adapter's callback. The head office is
 * delegated to a nested establishment frame, loaded and validated along with this one.
 */
#include "dsn/screens/frames/FrameEntreprise.h"

#include "dsn/model/widgets/ListeValeurDsn.h"
#include "dsn/screens/frames/FrameEtablissement.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

TFrameEntreprise::TFrameEntreprise(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameEntreprise"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);

    auto* entete = new QWidget(this);
    entete->setObjectName(QStringLiteral("PanelEntete"));
    auto* miseEntete = new QHBoxLayout(entete);
    miseEntete->setContentsMargins(0, 0, 0, 0);
    FLabelEntete = new QLabel(QStringLiteral("Entreprise"), entete);
    FLabelEntete->setObjectName(QStringLiteral("LabelEntete"));
    QFont police = FLabelEntete->font();
    police.setBold(true);
    FLabelEntete->setFont(police);
    miseEntete->addWidget(FLabelEntete, 1);
    // Cancelling is a reload: the controls are filled again from the entity, which typed text has
    // not touched since Valider is what writes it. FEntreprise is read at the click, so the action
    // follows the company last loaded.
    FActionAnnuler =
        CreerAction(QStringLiteral("ActionAnnulerSaisie"), QStringLiteral("Annuler la saisie"),
                    QStringLiteral("Annuler la saisie"), 34, [this] { ChargerFrame(*Cache(), Dsn(), FEntreprise); });
    CreerBouton(entete, QStringLiteral("XPBitBtnAnnulerSaisie"), FActionAnnuler);
    mise->addWidget(entete);

    FGroupBoxEntreprise = new QGroupBox(QStringLiteral("Signalétique"), this);
    FGroupBoxEntreprise->setObjectName(QStringLiteral("GroupBoxEntreprise"));
    auto* forme = new QFormLayout(FGroupBoxEntreprise);
    FEditSiren = new QLineEdit(FGroupBoxEntreprise);
    FEditSiren->setObjectName(QStringLiteral("EditSIREN"));
    FEditSiren->setMaxLength(9);
    FComboImplantation = new QComboBox(FGroupBoxEntreprise);
    FComboImplantation->setObjectName(QStringLiteral("ComboBoxImplantation"));
    FCodeConv = new TQELEditChoixListe(FGroupBoxEntreprise);
    FCodeConv->setObjectName(QStringLiteral("QELEditChoixCodeConv"));
    FCodeConv->SetNomFenetre(QStringLiteral("Sélection"));
    // Named captions: the navigation from a control result marks them.
    const auto ligne = [&](const QString& Nom, const QString& Texte, QWidget* Controle) {
        auto* libelle = new QLabel(Texte, FGroupBoxEntreprise);
        libelle->setObjectName(Nom);
        libelle->setBuddy(Controle);
        forme->addRow(libelle, Controle);
    };
    ligne(QStringLiteral("LabelSIREN"), QStringLiteral("SIREN"), FEditSiren);
    ligne(QStringLiteral("LabelImplantation"), QStringLiteral("Implantation"), FComboImplantation);
    ligne(QStringLiteral("LabelConvColl"), QStringLiteral("Conv. Collective"), FCodeConv);
    mise->addWidget(FGroupBoxEntreprise);

    FGroupBoxEff = new QGroupBox(QStringLiteral("Effectif moyen au 31/12"), this);
    FGroupBoxEff->setObjectName(QStringLiteral("GroupBoxEff"));
    auto* miseEff = new QHBoxLayout(FGroupBoxEff);
    FEditEff = new QLineEdit(FGroupBoxEff);
    FEditEff->setObjectName(QStringLiteral("EditEff"));
    FEditEff->setMaximumWidth(120);
    miseEff->addWidget(FEditEff);
    miseEff->addStretch();
    mise->addWidget(FGroupBoxEff);

    // CreerOeth creates FGroupBoxCpltOeth, so it has to run before the group is placed in the
    // layout.
    CreerOeth();
    mise->addWidget(FGroupBoxCpltOeth, 1);

    FGroupBoxEtabPrincipal = new QGroupBox(QStringLiteral("Établissement siège"), this);
    FGroupBoxEtabPrincipal->setObjectName(QStringLiteral("GroupBoxEtabPrincipal"));
    auto* miseSiege = new QVBoxLayout(FGroupBoxEtabPrincipal);
    miseSiege->setContentsMargins(2, 2, 2, 2);
    FFrameEtablissement = new TFrameEtablissement(FGroupBoxEtabPrincipal);
    miseSiege->addWidget(FFrameEtablissement);
    mise->addWidget(FGroupBoxEtabPrincipal);
    mise->addStretch();
}

// Builds the OETH group: buttons, grid, adapter callbacks and context menu. It is called once, by
// the constructor, and MajBoutons relies on it having run, because it reads the adapter and both
// actions without a null test.
void TFrameEntreprise::CreerOeth()
{
    FGroupBoxCpltOeth = new QGroupBox(QStringLiteral("Complément OETH"), this);
    FGroupBoxCpltOeth->setObjectName(QStringLiteral("GroupBoxCpltOeth"));
    auto* mise = new QVBoxLayout(FGroupBoxCpltOeth);
    FPanelBoutonsOeth = new QWidget(FGroupBoxCpltOeth);
    FPanelBoutonsOeth->setObjectName(QStringLiteral("PanelBoutonsCpltOeth"));
    auto* boutons = new QHBoxLayout(FPanelBoutonsOeth);
    boutons->setContentsMargins(0, 0, 0, 0);
    FActionAjoutOeth = CreerAction(QStringLiteral("ActionAjouterCpltOeth"), QStringLiteral("Ajouter"),
                                   QStringLiteral("Ajouter un complément OETH"), 44, [this] { AjouterCpltOeth(); });
    FActionSupprimerOeth =
        CreerAction(QStringLiteral("ActionSupprimerCpltOeth"), QStringLiteral("Supprimer"),
                    QStringLiteral("Supprimer le complément OETH"), 31, [this] { SupprimerCpltOeth(); });
    CreerBouton(FPanelBoutonsOeth, QStringLiteral("XPBitBtnAjoutCpltOeth"), FActionAjoutOeth);
    CreerBouton(FPanelBoutonsOeth, QStringLiteral("XPBitBtnSupprCpltOeth"), FActionSupprimerOeth);
    boutons->addStretch();
    mise->addWidget(FPanelBoutonsOeth);

    auto* panelGrille = new QWidget(FGroupBoxCpltOeth);
    panelGrille->setLayout(new QVBoxLayout);
    panelGrille->layout()->setContentsMargins(0, 0, 0, 0);
    FGrilleOeth =
        CreerGrille(panelGrille, QStringLiteral("QELLiveGridCpltOeth"), QStringLiteral("AdapterBindSourceCpltOeth"),
                    TCpltOeth::Descripteur(), FAdaptateurOeth, 4);
    mise->addWidget(panelGrille, 1);
    FAdaptateurOeth->AjouterColonne(QStringLiteral("AccordOeth"), QStringLiteral("Accord"), 200);
    FAdaptateurOeth->AjouterColonne(QStringLiteral("TypeBoeth"), QStringLiteral("Type BOETH"), 200);
    FAdaptateurOeth->AjouterColonne(QStringLiteral("NbBoeth"), QStringLiteral("Nb boeth ext."), 100,
                                    Qt::AlignRight | Qt::AlignVCenter);
    FAdaptateurOeth->AjouterColonne(QStringLiteral("MilRattache"), QStringLiteral("Mill. Ratt."), 80);
    // Grid columns are addressed by the order in which the adapter received them: 0 is the
    // agreement, 1 the BOETH type, 2 the number. ChargerFrame uses the same indexes 0 and 1 to
    // attach the value lists, so reordering the columns means changing both places.
    FGrilleOeth->AjouterColonne(0, ncChoix);
    FGrilleOeth->AjouterColonne(1, ncChoix);
    FGrilleOeth->AjouterColonne(2, ncMontant);
    LierGrilleAdaptateur(*FGrilleOeth, *FAdaptateurOeth);
    // A posted row is stored right here, without waiting for the frame's Valider. SauverLigne
    // receives two service calls, one for saving an existing row and one for adding a new one. The
    // buttons are updated afterwards even when no row is current.
    FAdaptateurOeth->SurApresPost = [this](TAdaptateurListeEntites& A) {
        if (auto* c = A.CourantDe<TCpltOeth>())
            SauverLigne<TCpltOeth>(*c, &TServiceQelPaieAbstrait::SauverCpltOeth,
                                   &TServiceQelPaieAbstrait::AjouterCpltOeth, Cache()->Service());
        MajBoutons();
    };
    FAdaptateurOeth->SurApresDefilement = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    FAdaptateurOeth->SurApresRafraichir = [this](TAdaptateurListeEntites&) { MajBoutons(); };

    // The menu holds the same action objects as the buttons, so the enabled state set by
    // MajBoutons applies to both.
    FMenuOeth = new QMenu(this);
    FMenuOeth->setObjectName(QStringLiteral("PopupMenuCpltOeth"));
    FMenuOeth->addAction(FActionAjoutOeth);
    FMenuOeth->addAction(FActionSupprimerOeth);
    FGrilleOeth->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt gives the position in viewport coordinates, hence the mapping through
    // viewport() rather than the grid itself.
    connect(FGrilleOeth, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Position) { FMenuOeth->popup(FGrilleOeth->viewport()->mapToGlobal(Position)); });
}

// Fills the page for one company and one declaration. A null argument throws before any state
// changes. The location list is read for phase 3 at least: a phase 2 declaration uses the list of
// phase 3, a phase 4 one its own.
void TFrameEntreprise::ChargerFrame(TCacheQelPaie& Cache, TDsnDossier* Dsn, TEntreprise* Ent)
{
    if (!Dsn || !Ent)
        throw Exception(MessageArguments);
    Charger(Cache, *Dsn);
    FEntreprise = Ent;
    // The previous headcount row is forgotten here because ChargerMillesime does not run for each
    // declaration; a pointer left over would make Valider write the old text into another year's
    // row.
    FEntrepriseMillesime = nullptr;
    const bool modifiable = !LectureSeule();
    // A combo box without its values cannot show the code: the node is
    // refused.
    ChargerComboBox(Cache, RubriqueImplantation, *FComboImplantation, std::max(Dsn->Phase(), 3), true);
    try {
        TListeValeurDSN::ChargerListeEditChoixListe(*FCodeConv, Cache, RubriqueCodeConv, Dsn->Phase());
    } catch (const Exception&) {
        // A picker without its values shows the code as it is.
    }
    FGroupBoxEntreprise->setEnabled(modifiable);
    FGroupBoxEff->setEnabled(modifiable);
    FGroupBoxEtabPrincipal->setEnabled(modifiable);
    FActionAnnuler->setVisible(modifiable);
    // The month comes from the declaration's own date: one dated in December shows the headcount,
    // one dated in November hides it and leaves FEntrepriseMillesime null.
    int annee = 0, mois = 0, jour = 0;
    DecodeDate(Dsn->DateMois(), annee, mois, jour);
    FGroupBoxEff->setVisible(mois == 12);

    // The head office may not be found: the title then falls back to the company's label, and the
    // nested frame is hidden, which also makes Valider skip it.
    TEtablissement* siege = Cache.Etablissements().Trouver(Ent->EtablissementId());
    FLabelEntete->setText(siege ? siege->Rs() : Ent->LibAffichage());
    FEditSiren->setText(Ent->Siren());
    FCodeConv->SetCode(Ent->CodeConv());
    FComboImplantation->setCurrentIndex(IndexValeurComboBox(Ent->Implantation(), *FComboImplantation));

    if (siege)
        FFrameEtablissement->ChargerFrame(Cache, Dsn, siege, true, false);
    FFrameEtablissement->setVisible(siege != nullptr);
    // isHidden reports the explicit choice made above. isVisible would also be false while a
    // parent is not yet on screen, and the headcount would then not be loaded.
    if (!FGroupBoxEff->isHidden())
        ChargerMillesime();

    const bool oeth = Dsn->Phase() >= 3 && Dsn->Nature() == u"01";
    FGroupBoxCpltOeth->setVisible(oeth);
    if (oeth) {
        FGroupBoxCpltOeth->setEnabled(modifiable);
        FAdaptateurOeth->SetListe(&Cache.GetCpltOeths(Dsn->Id()));
        // The try block sits inside the loop, so a missing list for one column does not keep the
        // other from getting its labels.
        for (const auto& [colonne, rubrique] : {std::pair{0, RubriqueAccordOeth}, {1, RubriqueTypeBoeth}}) {
            try {
                TListeValeurDSN::ChargerListeLiveGrid(*FGrilleOeth, colonne, Cache, rubrique, Dsn->Phase());
            } catch (const Exception&) {
                // A reference without the rubric's values: the codes show as they are.
            }
        }
    } else {
        // Emptying the adapter lets go of the previous declaration's rows, which the buttons and
        // the ApplyUpdates in Valider would otherwise still reach.
        FAdaptateurOeth->Vider();
    }
    MajBoutons();
}

// Finds the headcount row by company and year, and needs FEntreprise and the declaration to be
// set. For an editable declaration without such a row, one is created with a headcount of 0 and
// stored during the display itself, before the user types anything.
void TFrameEntreprise::ChargerMillesime()
{
    int annee = 0, mois = 0, jour = 0;
    DecodeDate(Dsn()->DateMois(), annee, mois, jour);
    auto& millesimes = Cache()->EntreprisesMillesimes();
    FEntrepriseMillesime = millesimes.Trouver([this, annee](const TEntrepriseMillesime& M) {
        return M.EntrepriseId() == FEntreprise->Id() && M.Millesime() == annee;
    });
    // A read-only declaration stores nothing: without its year's row the
    // headcount shows empty.
    if (!FEntrepriseMillesime && !LectureSeule()) {
        auto millesime = std::make_shared<TEntrepriseMillesime>();
        millesime->SetEntrepriseId(FEntreprise->Id());
        millesime->SetEffectif(0);
        millesime->SetMillesime(annee);
        Cache()->Service().AjouterEntrepriseMillesime(*millesime);
        // The row has just been stored, so the flag is cleared; otherwise Valider would save it
        // again without any change.
        millesime->SetEstModifie(false);
        millesimes.Add(millesime);
        // The raw pointer outlives the local shared pointer, and it is the cached list that keeps
        // the object alive.
        FEntrepriseMillesime = millesime.get();
    }
    FEditEff->setText(FEntrepriseMillesime ? QString::number(FEntrepriseMillesime->Effectif()) : QString());
}

void TFrameEntreprise::MajBoutons()
{
    const bool modifiable = !LectureSeule();
    const bool courant = FAdaptateurOeth->Courant() != nullptr;
    FActionAjoutOeth->setEnabled(modifiable);
    FActionSupprimerOeth->setEnabled(modifiable && courant);
}

void TFrameEntreprise::AjouterCpltOeth()
{
    if (!FAdaptateurOeth->Append())
        return;
    // The new row gets its declaration's identifier before it is posted, since the post callback
    // is what stores it.
    FAdaptateurOeth->CourantDe<TCpltOeth>()->SetDsnId(Dsn()->Id());
    FAdaptateurOeth->LigneChangee();
    FGrilleOeth->setFocus();
    // The first cell of the new row becomes current, ready for input.
    FGrilleOeth->setCurrentIndex(FGrilleOeth->model()->index(FAdaptateurOeth->ItemIndex(), 0));
}

void TFrameEntreprise::SupprimerCpltOeth()
{
    auto* c = FAdaptateurOeth->CourantDe<TCpltOeth>();
    if (!c)
        return;
    if (QelMessageDlg::Afficher(QuestionSuppressionOeth, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    // A row that was added but never stored has an Id of 0; there is nothing to delete through the
    // service.
    if (c->Id() != 0)
        Cache()->Service().SupprimerCpltOeth(c->Id());
    FAdaptateurOeth->Delete();
    FAdaptateurOeth->Refresh();
}

// Works in two passes: the controls are copied into the entities, the head office is validated,
// and then the company and its headcount are saved. An exception in the first pass or in the
// nested frame thus comes before either of these saves. Without a loaded company or declaration it
// does nothing.
void TFrameEntreprise::Valider()
{
    if (!FEntreprise || !Dsn())
        return;
    if (!LectureSeule()) {
        TEntreprise& e = *FEntreprise;
        e.SetSiren(FEditSiren->text());
        e.SetCodeConv(FCodeConv->Code());
        // A stored code the list does not hold is kept rather than emptied.
        if (FComboImplantation->currentIndex() >= 0)
            e.SetImplantation(ValeurComboBox(*FComboImplantation));
        // A null row means no headcount is on display. Text that is not an integer makes StrToInt
        // throw, so the headcount is not replaced by a made-up number.
        if (FEntrepriseMillesime)
            FEntrepriseMillesime->SetEffectif(StrToInt(FEditEff->text()));
    }
    // The nested frame is validated even for a read-only declaration; it applies its own read-only
    // test.
    if (!FFrameEtablissement->isHidden())
        FFrameEtablissement->Valider();
    if (!LectureSeule()) {
        if (FEntreprise->EstModifie()) {
            Cache()->Service().SauverEntreprise(*FEntreprise);
            FEntreprise->SetEstModifie(false);
        }
        if (FEntrepriseMillesime && FEntrepriseMillesime->EstModifie()) {
            Cache()->Service().SauverEntrepriseMillesime(*FEntrepriseMillesime);
            FEntrepriseMillesime->SetEstModifie(false);
        }
    }
    FAdaptateurOeth->ApplyUpdates();
}
