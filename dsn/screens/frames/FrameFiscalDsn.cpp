/*
 * Shows a declaration's tax liabilities in a grid that edits the cache's own list. The constructor
 * hooks the adapter's events: a posted row goes to the service, and a move or a refresh brings the
 * buttons up to date. ChargerFrame comes before the add and delete actions, which work on the
 * cache and declaration it was given. Deletion has two paths, chosen by where the row came from,
 * and both end in a refresh that renews the buttons.
 */
#include "dsn/screens/frames/FrameFiscalDsn.h"

#include "dsn/model/widgets/ListeValeurDsn.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleImage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

TFrameFiscalDsn::TFrameFiscalDsn(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameFiscalDsn"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);

    AjouterEntete(mise, QStringLiteral("Données fiscales"));

    auto* groupe = new QGroupBox(QStringLiteral("Assujettissement fiscal"), this);
    groupe->setObjectName(QStringLiteral("GroupBoxAssujettissement"));
    auto* miseGroupe = new QVBoxLayout(groupe);
    mise->addWidget(groupe, 1);

    FPanelBoutons = new QWidget(groupe);
    FPanelBoutons->setObjectName(QStringLiteral("PanelBoutonsAssujettissement"));
    auto* boutons = new QHBoxLayout(FPanelBoutons);
    boutons->setContentsMargins(0, 0, 0, 0);
    FActionAjout = CreerAction(QStringLiteral("MenuItemAjouterAssujettissement"), QStringLiteral("Ajouter"),
                               QStringLiteral("Ajouter"), 44, [this] { AjouterAssujettissement(); });
    FActionSupprimer = CreerAction(QStringLiteral("MenuItemSupprimerAssujettissement"), QStringLiteral("Supprimer"),
                                   QStringLiteral("Supprimer"), 31, [this] { SupprimerAssujettissement(); });
    // No row is current before the first load; MajBoutons decides from then on.
    FActionSupprimer->setEnabled(false);
    CreerBouton(FPanelBoutons, QStringLiteral("XPBitBtnAjouterAssujettissement"), FActionAjout);
    CreerBouton(FPanelBoutons, QStringLiteral("XPBitBtnSupprimerAssujettissement"), FActionSupprimer);
    boutons->addStretch();
    miseGroupe->addWidget(FPanelBoutons);

    auto* panelGrille = new QWidget(groupe);
    panelGrille->setLayout(new QVBoxLayout);
    panelGrille->layout()->setContentsMargins(0, 0, 0, 0);
    // NbColonnesEditables equals ColMarque, which is 4, so columns 0 to 3 can be edited and the
    // marker column cannot.
    FGrille = CreerGrille(panelGrille, QStringLiteral("QELLiveGridAssujettissement"),
                          QStringLiteral("AdapterBindSourceAssujettissement"), TAssujettissementFiscal::Descripteur(),
                          FAdaptateur, NbColonnesEditables);
    miseGroupe->addWidget(panelGrille, 1);
    // The columns are added in the order of the Col constants. The grid's column kinds, the marker
    // and CelluleModifiable address them by that index, so a column inserted here needs its
    // constant at the same place.
    FAdaptateur->AjouterColonne(QStringLiteral("Code"), QStringLiteral("Code"), 300);
    FAdaptateur->AjouterColonne(QStringLiteral("Montant"), QStringLiteral("Montant"), 100,
                                Qt::AlignRight | Qt::AlignVCenter);
    FAdaptateur->AjouterColonne(QStringLiteral("Millesime"), QStringLiteral("Millésime"), 70);
    FAdaptateur->AjouterColonne(QStringLiteral("MotifNonAssuj"), QStringLiteral("Motif non assujetissement"), 180);
    // No property and no heading: the column only carries the marker, and its width of 22 leaves
    // room for a 16 pixel image.
    FAdaptateur->AjouterColonne(QString(), QString(), 22);
    FGrille->AjouterColonne(ColCode, ncChoix);
    FGrille->AjouterColonne(ColMontant, ncMontant);
    FGrille->AjouterColonne(ColMotif, ncChoix);
    FGrille->AjouterColonne(ColMarque, ncImage);
    LierGrilleAdaptateur(*FGrille, *FAdaptateur);
    // An excluded row is locked as well.
    FGrille->SurGetLectureSeule = [this](TQELCustomStringGrid&, int ACol, int ARow, bool& LectureSeuleCellule) {
        // The hook asks the opposite question, hence the negation.
        LectureSeuleCellule = !CelluleModifiable(ACol, ARow);
    };
    // ARow counts the heading rows while MarqueSaisie counts data rows from 0: with one fixed row,
    // grid row 3 is data row 2.
    FGrille->SurCellDrawImage = [this](TQELCustomStringGrid& Grille, QPainter& Canvas, int, int ARow, const QRect& R) {
        if (!MarqueSaisie(ARow - Grille.FixedRows()))
            return;
        const QPixmap image = ImageListGlob().Icone(34).pixmap(16, 16);
        // Centres the image: in a cell 22 wide and 20 high it starts 3 pixels in and 2 down.
        Canvas.drawPixmap(R.x() + (R.width() - 16) / 2, R.y() + (R.height() - 16) / 2, image);
    };
    // A cell edit reaches the service through this hook, when the adapter posts the row.
    FAdaptateur->SurApresPost = [this](TAdaptateurListeEntites&) { SauverAssujettissement(); };
    FAdaptateur->SurApresDefilement = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    FAdaptateur->SurApresRafraichir = [this](TAdaptateurListeEntites&) { MajBoutons(); };

    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("PopupMenuAssujettissement"));
    FMenu->addAction(FActionAjout);
    FMenu->addAction(FActionSupprimer);
    FGrille->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is relative to the grid's viewport, so it is the viewport that maps
    // it to the screen.
    connect(FGrille, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Position) { FMenu->popup(FGrille->viewport()->mapToGlobal(Position)); });
}

void TFrameFiscalDsn::ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn)
{
    Charger(Cache, Dsn);
    // The adapter receives the address of the cache's list, not a copy, so rows added or removed
    // in the grid change the cache as well.
    FAdaptateur->SetListe(&Cache.GetAssujettissementsFiscaux(Dsn.Id()));
    // Each column has its own try, so a failure on the codes still lets the reasons load.
    for (const auto& [colonne, rubrique] : {std::pair{int(ColCode), RubriqueCode}, {int(ColMotif), RubriqueMotif}}) {
        try {
            TListeValeurDSN::ChargerListeLiveGrid(*FGrille, colonne, Cache, rubrique, Dsn.Phase());
        } catch (const Exception&) {
            // A reference without the rubric's values: the codes show as they are.
        }
    }
    // Disabling the panel does not reach the context menu; MajBoutons disables the actions, which
    // the menu and the buttons share.
    FPanelBoutons->setEnabled(!LectureSeule());
    MajBoutons();
}

// The range test comes before Element is dereferenced; it also turns away the heading row, which
// arrives here as -1.
bool TFrameFiscalDsn::MarqueSaisie(int Ligne) const
{
    if (LectureSeule() || Ligne < 0 || Ligne >= FAdaptateur->Count())
        return false;
    const TEntiteBase& e = *FAdaptateur->Element(Ligne);
    return LireBooleen(e, "OrigineProd") && !LireBooleen(e, "Exclure")
        && ValeurSaisieDifferente(e, QStringLiteral("Montant"));
}

// An excluded row refuses edits until it is included again. Element's result is tested because the
// row number is not checked against the list here.
bool TFrameFiscalDsn::CelluleModifiable(int ACol, int ARow) const
{
    if (LectureSeule() || ACol >= NbColonnesEditables || FAdaptateur->Count() == 0)
        return false;
    const TEntiteBase* e = FAdaptateur->Element(ARow - FGrille->FixedRows());
    return e && !LireBooleen(*e, "Exclure");
}

// One action serves to delete, exclude and include, so its text, tooltip and image follow the
// current row. Image 31 is the starting value, which TexteSuppression can replace through the
// pointer.
void TFrameFiscalDsn::MajBoutons()
{
    const bool modifiable = !LectureSeule();
    FActionAjout->setEnabled(modifiable);
    int image = 31;
    const QString texte = TexteSuppression(FAdaptateur->Courant(), &image);
    FActionSupprimer->setText(texte);
    FActionSupprimer->setToolTip(texte);
    ChangerImage(*FActionSupprimer, image);
    FActionSupprimer->setEnabled(modifiable && FAdaptateur->Courant() != nullptr);
}

// SauverLigne receives both the save and the add method of the service, so one call covers stored
// and new rows. Without a current row only the buttons are renewed.
void TFrameFiscalDsn::SauverAssujettissement()
{
    if (auto* a = FAdaptateur->CourantDe<TAssujettissementFiscal>())
        SauverLigne<TAssujettissementFiscal>(*a, &TServiceQelPaieAbstrait::SauverAssujettissementFiscal,
                                             &TServiceQelPaieAbstrait::AjouterAssujettissementFiscal,
                                             Cache()->Service());
    MajBoutons();
}

void TFrameFiscalDsn::AjouterAssujettissement()
{
    if (!FAdaptateur->Append())
        return;
    // The new row gets its declaration before anything can post it, since the post hook stores the
    // row as it stands.
    FAdaptateur->CourantDe<TAssujettissementFiscal>()->SetDsnId(Dsn()->Id());
    FAdaptateur->LigneChangee();
    FGrille->setFocus();
    // Puts the cursor on the code of the last row, where the appended one is expected, ready for
    // entry.
    FGrille->setCurrentIndex(FGrille->model()->index(FGrille->model()->rowCount() - 1, ColCode));
}

// The question takes its verb from the text shown on the button, in lower case, so both name the
// same operation.
void TFrameFiscalDsn::SupprimerAssujettissement()
{
    auto* a = FAdaptateur->CourantDe<TAssujettissementFiscal>();
    if (!a)
        return;
    const QString question =
        QStringLiteral("Êtes-vous sûr de vouloir %1 l'assujettissement fiscal ?").arg(TexteSuppression(a).toLower());
    if (QelMessageDlg::Afficher(question, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    // A payroll row stays in the list with its exclusion flipped. It is saved at once and its
    // modified flag cleared, so the change does not remain pending.
    if (a->OrigineProd()) {
        a->SetExclure(!a->Exclure());
        Cache()->Service().SauverAssujettissementFiscal(*a);
        a->SetEstModifie(false);
    } else {
        // Id 0 marks a row the service never stored: it just leaves the list.
        if (a->Id() != 0)
            Cache()->Service().SupprimerAssujettissementFiscal(*a);
        FAdaptateur->Delete();
    }
    // Needed after a flip too: the current row has not moved, yet the button must change its
    // wording.
    FAdaptateur->Refresh();
}
