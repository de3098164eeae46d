/*
 * Edits the masks and filing plans of functions in a grid that mirrors FPlans. The lines in FPlans
 * are the data; the cells are a display, tied to them by an index kept in the hidden first column.
 * A menu action finds its line through LigneCourante, changes it in memory and has AfficherLigne
 * redraw the row, while Filtrer hides rows without touching the lines. The save happens in done()
 * when the window closes, and an error there is held until AfficherFeuille can throw it to its
 * caller.
 */
#include "reports/output/FormParamPlanClassementFonction.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/output/FormChoixMasqueDocument.h"
#include "reports/output/ServicesGedEdition.h"
#include "ui/forms/CreerFiches.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The line's index in the functions, kept on its row's first cell.
constexpr int RoleIndex = Qt::UserRole + 1;

} // namespace

TFormParamPlanClassementFonction::TFormParamPlanClassementFonction(QWidget* Parent) : TFicheBDD(Parent)
{
    setObjectName(QStringLiteral("FormParamPlanClassementFonction"));
    setWindowTitle(Titre);
    resize(920, 560);
    auto* disposition = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout();
    auto* filtre = new QGroupBox(QStringLiteral("Filtre (Fonction / Libellé)"), this);
    auto* dispoFiltre = new QHBoxLayout(filtre);
    EditRecherche = new QLineEdit(filtre);
    EditRecherche->setObjectName(QStringLiteral("EditRecherche"));
    EditRecherche->setMaxLength(20);
    EditRecherche->setToolTip(QStringLiteral("Entrer un code fonction à rechercher"));
    dispoFiltre->addWidget(EditRecherche);
    haut->addWidget(filtre, 1);
    auto* afficher = new QGroupBox(QStringLiteral("Afficher"), this);
    auto* dispoAfficher = new QHBoxLayout(afficher);
    RadioToutes = new QRadioButton(QStringLiteral("toutes les fonctions"), afficher);
    RadioToutes->setObjectName(QStringLiteral("RadioToutes"));
    RadioAvecPlan = new QRadioButton(QStringLiteral("avec plan de classement"), afficher);
    RadioAvecPlan->setObjectName(QStringLiteral("RadioAvecPlan"));
    RadioSansPlan = new QRadioButton(QStringLiteral("sans plan de classement"), afficher);
    RadioSansPlan->setObjectName(QStringLiteral("RadioSansPlan"));
    RadioToutes->setChecked(true);
    for (QRadioButton* r : {RadioToutes, RadioAvecPlan, RadioSansPlan})
        dispoAfficher->addWidget(r);
    haut->addWidget(afficher);
    disposition->addLayout(haut);

    Grille = new QTableWidget(0, 5, this);
    Grille->setObjectName(QStringLiteral("Grille"));
    Grille->setHorizontalHeaderLabels({QStringLiteral("KEMOGED_ID"), QStringLiteral("Fonction"),
                                       QStringLiteral("Libellé"), QStringLiteral("Masque"),
                                       QStringLiteral("Plan de classement")});
    const char* noms[] = {"KEMOGED_ID", "FONCTION", "LIBELLE", "MASQUE", "PLAN_CLASSEMENT"};
    // The technical name goes under Qt::UserRole, so the visible title can differ from it. noms,
    // the titles and TColonne must keep the same order.
    for (int c = 0; c < 5; ++c)
        Grille->horizontalHeaderItem(c)->setData(Qt::UserRole, QString::fromLatin1(noms[c]));
    Grille->setColumnHidden(colKemogedId, true);
    Grille->setColumnWidth(colFonction, 100);
    Grille->setColumnWidth(colLibelle, 260);
    Grille->setColumnWidth(colMasque, 208);
    Grille->setColumnWidth(colPlanClassement, 300);
    Grille->horizontalHeader()->setStretchLastSection(true);
    Grille->verticalHeader()->setVisible(false);
    Grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grille->setSelectionMode(QAbstractItemView::SingleSelection);
    Grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grille->setContextMenuPolicy(Qt::CustomContextMenu);
    disposition->addWidget(Grille, 1);

    auto* bas = new QHBoxLayout();
    bas->addStretch();
    BoutonFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    BoutonFermer->setObjectName(QStringLiteral("BoutonFermer"));
    bas->addWidget(BoutonFermer);
    disposition->addLayout(bas);

    MenuGrille = new QMenu(this);
    MenuGrille->setObjectName(QStringLiteral("MenuGrille"));
    QMenu* plan = MenuGrille->addMenu(QStringLiteral("Plan de classement"));
    ActionAjouter = plan->addAction(QStringLiteral("Ajouter..."));
    ActionSupprimer = plan->addAction(QStringLiteral("Supprimer..."));
    ActionCopier = plan->addAction(QStringLiteral("Copier"));
    ActionColler = plan->addAction(QStringLiteral("Coller"));
    QMenu* masque = MenuGrille->addMenu(QStringLiteral("Masque de document"));
    ActionModifierMasque = masque->addAction(QStringLiteral("Modifier..."));
    ActionReinitialiserMasque = masque->addAction(QStringLiteral("Réinitialiser..."));

    // Connects a menu action to a method through Proteger, since an exception must not escape from
    // a slot into Qt's event loop. Methode is captured by value because the connection outlives
    // this call.
    const auto relier = [this](QAction* Action, void (TFormParamPlanClassementFonction::*Methode)()) {
        connect(Action, &QAction::triggered, this,
                [this, Methode] { Proteger([this, Methode] { (this->*Methode)(); }); });
    };
    relier(ActionAjouter, &TFormParamPlanClassementFonction::AjouterPlan);
    relier(ActionSupprimer, &TFormParamPlanClassementFonction::SupprimerPlan);
    relier(ActionCopier, &TFormParamPlanClassementFonction::CopierPlan);
    relier(ActionColler, &TFormParamPlanClassementFonction::CollerPlan);
    relier(ActionModifierMasque, &TFormParamPlanClassementFonction::ModifierMasque);
    relier(ActionReinitialiserMasque, &TFormParamPlanClassementFonction::ReinitialiserMasque);

    // The table sends this position in viewport coordinates, hence the mapping through viewport()
    // and not through the grid itself, which would be off by the header's height.
    connect(Grille, &QWidget::customContextMenuRequested, this, [this](const QPoint& Position) {
        if (PreparerMenu())
            MenuGrille->popup(Grille->viewport()->mapToGlobal(Position));
    });
    connect(EditRecherche, &QLineEdit::textEdited, this, [this](const QString& Texte) {
        // Upper case, as typed codes are.
        const int curseur = EditRecherche->cursorPosition();
        // setText() moves the caret to the end, so it is put back for typing in the middle of a
        // code. It emits textChanged, which filters, but not textEdited, so this handler does not
        // call itself.
        EditRecherche->setText(Texte.toUpper());
        EditRecherche->setCursorPosition(curseur);
    });
    connect(EditRecherche, &QLineEdit::textChanged, this, &TFormParamPlanClassementFonction::Filtrer);
    for (QRadioButton* r : {RadioToutes, RadioAvecPlan, RadioSansPlan})
        connect(r, &QRadioButton::toggled, this, [this](bool Coche) {
            // A change of choice toggles two buttons, the one left and the one taken; reacting to
            // the checked one filters once.
            if (Coche)
                Filtrer();
        });
    // accept() goes through the overridden done(), as Escape does through reject(), so both ways
    // of closing save.
    connect(BoutonFermer, &QPushButton::clicked, this, &QDialog::accept);
}

TFormParamPlanClassementFonction::~TFormParamPlanClassementFonction() = default;

void TFormParamPlanClassementFonction::Proteger(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, TMsgDlgButtons(mbOK));
    }
}

// The warning does not stop the load: FPlans is loaded with the bases as they stand and the grid
// is rebuilt to match it. An exception from the load goes to the caller.
void TFormParamPlanClassementFonction::Charger()
{
    IServicesGedEdition& services = TServicesGedEdition::Services();
    if (!services.BaseCPaie())
        QelMessageDlg::Afficher(QStringLiteral("Les bases de la paie ne sont pas ouvertes : aucune fonction à "
                                               "paramétrer."),
                                mtWarning, TMsgDlgButtons(mbOK));
    FPlans.Charger(services.BaseCPaie(), services.BaseZovivivazud());
    RemplirGrille();
}

// The window is reused, so the plan copied during the last showing is dropped first; -1 and an
// empty path stand for no plan. An error of the save is thrown from here, after exec(), because
// done() runs inside Qt's event loop.
void TFormParamPlanClassementFonction::AfficherFeuille()
{
    FPlanClassmentCopier.clear();
    FKemogedIdCopier = -1;
    FErreurFermeture = nullptr;
    {
        const QSignalBlocker bloqueur(EditRecherche);
        EditRecherche->clear();
    }
    RadioToutes->setChecked(true);
    Charger();
    exec();
    if (FErreurFermeture)
        std::rethrow_exception(std::exchange(FErreurFermeture, nullptr));
}

void TFormParamPlanClassementFonction::done(int Resultat)
{
    // However the window closes, every line is written back, shown or not.
    {
        const QSignalBlocker bloqueur(EditRecherche);
        EditRecherche->clear();
    }
    RadioToutes->setChecked(true);
    // Called explicitly: the clearing above is silent, and setChecked() emits nothing when
    // RadioToutes was already checked.
    Filtrer();
    try {
        FPlans.Enregistrer(TServicesGedEdition::Services().BaseZovivivazud());
    } catch (...) {
        // Kept for AfficherFeuille, so that the base done() below still closes the window when the
        // save fails.
        FErreurFermeture = std::current_exception();
    }
    TFicheBDD::done(Resultat);
}

// Brings the grid to one row per line of FPlans, reusing the cells that exist. RoleIndex must be
// set before AfficherLigne and Filtrer run, as both look the line up through it and not through
// the row number.
void TFormParamPlanClassementFonction::RemplirGrille()
{
    const auto& lignes = FPlans.Lignes();
    Grille->setRowCount(static_cast<int>(lignes.size()));
    for (int r = 0; r < Grille->rowCount(); ++r) {
        for (int c = 0; c < Grille->columnCount(); ++c)
            if (!Grille->item(r, c))
                Grille->setItem(r, c, new QTableWidgetItem());
        Grille->item(r, colKemogedId)->setData(RoleIndex, r);
        AfficherLigne(r);
    }
    Filtrer();
    if (Grille->rowCount() > 0)
        Grille->setCurrentCell(0, colFonction);
}

void TFormParamPlanClassementFonction::AfficherLigne(int Rangee)
{
    const TLigneFonction& l = FPlans.Lignes().at(Grille->item(Rangee, colKemogedId)->data(RoleIndex).toInt());
    Grille->item(Rangee, colKemogedId)->setText(QString::number(l.KemogedId));
    Grille->item(Rangee, colFonction)->setText(l.Code);
    Grille->item(Rangee, colLibelle)->setText(l.Libelle);
    Grille->item(Rangee, colMasque)->setText(l.Masque);
    Grille->item(Rangee, colPlanClassement)->setText(l.Plan);
}

// Rows are hidden, not removed, so the stored indexes stay valid. The search text and the radio
// choice are both handed to Visible, which decides. The current row may end up hidden, which
// LigneCourante allows for.
void TFormParamPlanClassementFonction::Filtrer()
{
    TPlansClassementFonctions::TAffichage affichage = TPlansClassementFonctions::TAffichage::afToutes;
    if (RadioAvecPlan->isChecked())
        affichage = TPlansClassementFonctions::TAffichage::afAvecPlan;
    else if (RadioSansPlan->isChecked())
        affichage = TPlansClassementFonctions::TAffichage::afSansPlan;
    for (int r = 0; r < Grille->rowCount(); ++r) {
        const TLigneFonction& l = FPlans.Lignes().at(Grille->item(r, colKemogedId)->data(RoleIndex).toInt());
        Grille->setRowHidden(r, !TPlansClassementFonctions::Visible(l, EditRecherche->text(), affichage));
    }
}

// Exact, case-sensitive comparison on the displayed code; hidden rows are searched too and the
// first match wins.
int TFormParamPlanClassementFonction::RangeeDe(const QString& Code) const
{
    for (int r = 0; r < Grille->rowCount(); ++r)
        if (Grille->item(r, colFonction)->text() == Code)
            return r;
    return -1;
}

// currentRow() is -1 when nothing is current, and a row hidden by the filter counts as none, so an
// action does not change a line the user cannot see. The pointer leads into FPlans, the data that
// done() saves, and should not be kept across Charger.
TLigneFonction* TFormParamPlanClassementFonction::LigneCourante()
{
    const int r = Grille->currentRow();
    if (r < 0 || r >= Grille->rowCount() || Grille->isRowHidden(r))
        return nullptr;
    return &FPlans.Lignes().at(Grille->item(r, colKemogedId)->data(RoleIndex).toInt());
}

// Run at each opening, because one action serves for adding and modifying and its caption depends
// on whether the current line has a plan now. Removal is enabled under the same condition.
bool TFormParamPlanClassementFonction::PreparerMenu()
{
    const TLigneFonction* ligne = LigneCourante();
    if (!ligne)
        return false;
    ActionAjouter->setText(ligne->AvecPlan() ? QStringLiteral("Modifier...") : QStringLiteral("Ajouter..."));
    ActionAjouter->setIcon(
        QIcon::fromTheme(ligne->AvecPlan() ? QStringLiteral("document-edit") : QStringLiteral("list-add")));
    ActionSupprimer->setEnabled(ligne->AvecPlan());
    return true;
}

void TFormParamPlanClassementFonction::AjouterPlan()
{
    TLigneFonction* ligne = LigneCourante();
    if (!ligne)
        return;
    IServicesGedEdition& services = TServicesGedEdition::Services();
    const auto [id, chemin] = services.DemanderPlanDeClassement(services.CodeCollab(), services.MotDePasse(),
                                                                services.BaseOrsa(), services.AdresseOrsa());
    bool entier = false;
    // The identifier comes as text. "4512" is taken as node 4512 with its path; a text that is not
    // a whole number, an empty one included, leaves the line with -1 and an empty path.
    const qint64 noeud = id.trimmed().toLongLong(&entier);
    if (entier) {
        ligne->KemogedId = noeud;
        ligne->Plan = chemin;
    } else {
        ligne->KemogedId = -1;
        ligne->Plan.clear();
    }
    AfficherLigne(Grille->currentRow());
}

void TFormParamPlanClassementFonction::SupprimerPlan()
{
    TLigneFonction* ligne = LigneCourante();
    if (!ligne)
        return;
    // An answer other than Yes leaves the line as it was. The removal itself is made in memory and
    // goes to the save when the window closes.
    if (QelMessageDlg::AfficherFMT(QStringLiteral("Voulez-vous supprimer le plan de classement de la fonction %s ?"),
                                   {ligne->Code}, mtConfirmation, mbYesNo)
        != mrYes)
        return;
    ligne->KemogedId = -1;
    ligne->Plan.clear();
    AfficherLigne(Grille->currentRow());
}

void TFormParamPlanClassementFonction::CopierPlan()
{
    // Path and identifier are copied together into members, not to the system clipboard, so the
    // copy lasts for one showing of the window.
    if (const TLigneFonction* ligne = LigneCourante()) {
        FPlanClassmentCopier = ligne->Plan;
        FKemogedIdCopier = ligne->KemogedId;
    }
}

void TFormParamPlanClassementFonction::CollerPlan()
{
    TLigneFonction* ligne = LigneCourante();
    if (!ligne)
        return;
    // The mask is left alone. Pasting the copy of a line emptied by SupprimerPlan (-1, empty path)
    // empties the target's plan too.
    ligne->Plan = FPlanClassmentCopier;
    ligne->KemogedId = FKemogedIdCopier;
    AfficherLigne(Grille->currentRow());
}

void TFormParamPlanClassementFonction::ModifierMasque()
{
    TLigneFonction* ligne = LigneCourante();
    if (!ligne)
        return;
    ObtenirCreateurFiches()->CreerFiche(FFormMasque);
    const QString masque = FFormMasque->AfficherFeuille(ligne->Code, ligne->Masque);
    // Empty means cancelled or confirmed with an empty field; in both cases the present mask
    // stays, so a mask cannot be erased this way.
    if (masque.isEmpty())
        return;
    ligne->Masque = masque;
    AfficherLigne(Grille->currentRow());
}

void TFormParamPlanClassementFonction::ReinitialiserMasque()
{
    TLigneFonction* ligne = LigneCourante();
    if (!ligne)
        return;
    // The code is bound, never pasted into the statement: it may hold any
    // character.
    const QString masque =
        TPlansClassementFonctions::MasqueReference(TServicesGedEdition::Services().BaseCPaie(), ligne->Code);
    // The reference mask is read before the question, so the user sees the very text that will
    // replace the present one.
    if (QelMessageDlg::AfficherFMT(QStringLiteral("Voulez-vous utiliser \"%s\" comme masque de la fonction %s ?"),
                                   {masque, ligne->Code}, mtConfirmation, mbYesNo)
        != mrYes)
        return;
    ligne->Masque = masque;
    AfficherLigne(Grille->currentRow());
}
