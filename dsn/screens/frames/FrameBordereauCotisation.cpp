/*
 * Shows the contribution slips of one contract in a first grid and, in a second, the contributions
 * of the slip that is current there, and stores what the user edits. Both grids work on filtered
 * views that share their objects with the cache, so an addition or a removal has to reach the view
 * and the cache alike. Adapter hooks drive the flow: leaving a slip runs the validation passes,
 * arriving on one reloads its contributions, and posting a row sends it to the service and has the
 * payments calculated again. Code that moves rows itself suspends the hook that would get in its
 * way. ChargerFrame must run before the other operations, as they read the contract, the cache and
 * the file it supplies.
 */
#include "dsn/screens/frames/FrameBordereauCotisation.h"

#include "dsn/model/cache/Dsn.h"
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
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The column of the contribution grid selected last, shared by the frames.
int DerniereColonne = 0;

// Runs a hook-free stretch: the hook is put back whatever happens.
template <class F>
void SansCrochet(TAdaptateurListeEntites::Crochet& Crochet, F&& Action)
{
    TAdaptateurListeEntites::Crochet garde = std::move(Crochet);
    // The move alone is not relied on to empty the hook; the explicit null makes sure the adapter
    // finds none while Action runs.
    Crochet = nullptr;
    // The passes throw from inside Action when they refuse a row. Without the guard such a refusal
    // would leave the adapter without its hook from then on.
    const auto remettre = qScopeGuard([&] { Crochet = std::move(garde); });
    Action();
}

} // namespace

// Only builds widgets, columns and hooks; the data comes with ChargerFrame. The calls to
// AjouterColonne must follow the order of the column enums, because the handlers compare ACol with
// those constants.
TFrameBordereauCotisation::TFrameBordereauCotisation(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameBordereauCotisation"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);
    AjouterEntete(mise, QStringLiteral("URSSAF"));

    // The slips.
    FGroupBoxBordereaux = new QGroupBox(QStringLiteral("Bordereaux"), this);
    FGroupBoxBordereaux->setObjectName(QStringLiteral("GroupBoxBordereaux"));
    auto* miseB = new QVBoxLayout(FGroupBoxBordereaux);
    FPanelBordereaux = PanelBoutons(FGroupBoxBordereaux, QStringLiteral("PanelCommandesBordereau"));
    FActionAjoutBordereau = CreerAction(QStringLiteral("MenuItemAjouterBordereau"), QStringLiteral("Ajouter"),
                                        QStringLiteral("Ajouter"), 44, [this] { AjouterBordereau(); });
    FActionSupprBordereau = CreerAction(QStringLiteral("MenuItemSupprimerBordereau"), QStringLiteral("Supprimer"),
                                        QStringLiteral("Supprimer"), 31, [this] { SupprimerBordereau(); });
    FActionSupprBordereau->setEnabled(false);
    CreerBouton(FPanelBordereaux, QStringLiteral("XPBitBtnAjouterBordereau"), FActionAjoutBordereau);
    CreerBouton(FPanelBordereaux, QStringLiteral("XPBitBtnSupprimerBordereau"), FActionSupprBordereau);
    // The cast is unchecked: it holds only as long as PanelBoutons gives the panel a QHBoxLayout.
    static_cast<QHBoxLayout*>(FPanelBordereaux->layout())->addStretch();
    miseB->addWidget(FPanelBordereaux);
    auto* panelB = new QWidget(FGroupBoxBordereaux);
    panelB->setLayout(new QVBoxLayout);
    panelB->layout()->setContentsMargins(0, 0, 0, 0);
    // The adapter pointer is null until this call fills it, so the columns and hooks can only be
    // set afterwards.
    FGrilleBordereaux =
        CreerGrille(panelB, QStringLiteral("QELLiveGridBordereaux"), QStringLiteral("AdapterBindSourceBordereaux"),
                    TBordereauCotisation::Descripteur(), FAdaptateurBordereaux, ColTotal);
    miseB->addWidget(panelB, 1);
    mise->addWidget(FGroupBoxBordereaux, 1);
    TAdaptateurListeEntites& b = *FAdaptateurBordereaux;
    b.AjouterColonne(QStringLiteral("DateDebRatt"), QStringLiteral("Date début"), 150, Qt::AlignCenter);
    b.AjouterColonne(QStringLiteral("DateFinRatt"), QStringLiteral("Date fin"), 150, Qt::AlignCenter);
    b.AjouterColonne(QStringLiteral("IdCrmReg"), QStringLiteral("ID CRM"), 80);
    // The field bound here only gives the column a place in the grid: SurGetTexteAffichage
    // replaces its text with the slip's total on the data rows.
    b.AjouterColonne(QStringLiteral("DeclarationContratCaisseId"), QStringLiteral("Montant total"), 200,
                     Qt::AlignRight | Qt::AlignVCenter);
    b.AjouterColonne(QStringLiteral("Id"), QStringLiteral(" "), -2);
    b.AjouterColonne(QString(), QString(), 0);
    // Both dates are needed, since SauverBordereau does not store a slip while one of them is 0.
    FGrilleBordereaux->AjouterColonne(ColDateDeb, ncDate).CelluleVideAutorisee = false;
    FGrilleBordereaux->AjouterColonne(ColDateFin, ncDate).CelluleVideAutorisee = false;
    LierGrilleAdaptateur(*FGrilleBordereaux, b);
    FGrilleBordereaux->SurGetTexteAffichage = [this](TQELCustomStringGrid& Grille, int ACol, int ARow, QString& Texte) {
        // Fixed rows keep their captions. Below them the grid row is shifted to get the element:
        // with one fixed row, grid row 1 is element 0.
        if (ARow < Grille.FixedRows())
            return;
        const auto* bordereau =
            dynamic_cast<const TBordereauCotisation*>(FAdaptateurBordereaux->Element(ARow - Grille.FixedRows()));
        // A slip with Id 0 is not stored yet, so it shows a zero total without a search of the
        // cache. For the date columns, 30/12/1899 is how a date of 0 reads, and it is shown as an
        // empty cell.
        if (ACol == ColTotal)
            Texte = TexteTotal(bordereau && bordereau->Id() != 0 ? TotalBordereau(bordereau->Id()) : Currency());
        else if ((ACol == ColDateDeb || ACol == ColDateFin) && Texte == QLatin1String("30/12/1899"))
            Texte.clear();
    };
    // The first hook can stop the move by throwing, the second runs once the new slip is current,
    // and the third stores a slip after its row is posted.
    b.SurAvantDefilement = [this](TAdaptateurListeEntites&) { VerifierAvantDefilement(); };
    b.SurApresDefilement = [this](TAdaptateurListeEntites&) { ApresDefilementBordereaux(); };
    b.SurApresPost = [this](TAdaptateurListeEntites&) { SauverBordereau(); };
    FMenuBordereaux = MenuGrille(this, FGrilleBordereaux, QStringLiteral("PopupMenuBordereaux"),
                                 {FActionAjoutBordereau, FActionSupprBordereau});

    // The aggregated contributions of the current slip.
    FGroupBoxCotisations = new QGroupBox(QStringLiteral("Cotisations agrégées"), this);
    FGroupBoxCotisations->setObjectName(QStringLiteral("GroupBoxCotisAgregees"));
    auto* miseC = new QVBoxLayout(FGroupBoxCotisations);
    FPanelCotisations = PanelBoutons(FGroupBoxCotisations, QStringLiteral("PanelCotisAgregees"));
    FActionAjoutCotisation = CreerAction(QStringLiteral("MenuItemAjouterCotisAgregee"), QStringLiteral("Ajouter"),
                                         QStringLiteral("Ajouter"), 44, [this] { AjouterCotisation(); });
    FActionSupprCotisation = CreerAction(QStringLiteral("MenuItemSupprimerCotisAgregee"), QStringLiteral("Supprimer"),
                                         QStringLiteral("Supprimer"), 31, [this] { SupprimerCotisation(); });
    FActionSupprCotisation->setEnabled(false);
    CreerBouton(FPanelCotisations, QStringLiteral("XPBitBtnAjouterCotisAgregee"), FActionAjoutCotisation);
    CreerBouton(FPanelCotisations, QStringLiteral("XPBitBtnSupprimerCotisAgregee"), FActionSupprCotisation);
    static_cast<QHBoxLayout*>(FPanelCotisations->layout())->addStretch();
    miseC->addWidget(FPanelCotisations);
    auto* panelC = new QWidget(FGroupBoxCotisations);
    panelC->setLayout(new QVBoxLayout);
    panelC->layout()->setContentsMargins(0, 0, 0, 0);
    FGrilleCotisations = CreerGrille(panelC, QStringLiteral("QELLiveGridCotisAgregees"),
                                     QStringLiteral("AdapterBindSourceCotisAgregees"),
                                     TCotisationAgregee::Descripteur(), FAdaptateurCotisations, ColAssMontantCalc);
    miseC->addWidget(panelC, 1);
    mise->addWidget(FGroupBoxCotisations, 2);
    TAdaptateurListeEntites& c = *FAdaptateurCotisations;
    const Qt::Alignment droite = Qt::AlignRight | Qt::AlignVCenter;
    c.AjouterColonne(QStringLiteral("Code"), QString(), 400);
    c.AjouterColonne(QStringLiteral("AssQual"), QStringLiteral("Qualifiant Assiette"), 135);
    c.AjouterColonne(QStringLiteral("Insee"), QStringLiteral("Code INSEE"), 70);
    c.AjouterColonne(QStringLiteral("IdCrmReg"), QStringLiteral("ID CRM"), 70);
    c.AjouterColonne(QStringLiteral("AssMontant"), QStringLiteral("Montant ass."), 80, droite);
    c.AjouterColonne(QStringLiteral("CotTaux"), QStringLiteral("Taux"), 80, droite);
    c.AjouterColonne(QStringLiteral("TauxDeclare"), QStringLiteral("Taux déclaré"), 70, droite);
    c.AjouterColonne(QStringLiteral("CotMontant"), QStringLiteral("Montant cot."), 80, droite);
    c.AjouterColonne(QStringLiteral("AssMontantCalc"), QStringLiteral("   "), 20);
    c.AjouterColonne(QStringLiteral("CotMontantCalc"), QStringLiteral("  "), -2);
    c.AjouterColonne(QStringLiteral("OrigineProd"), QStringLiteral("  "), 0);
    FGrilleCotisations->AjouterColonne(ColCode, ncChoix).CelluleVideAutorisee = false;
    FGrilleCotisations->AjouterColonne(ColAssQual, ncChoix).CelluleVideAutorisee = false;
    for (int col : {ColAssMontant, ColCotTaux, ColTauxDeclare, ColCotMontant})
        FGrilleCotisations->AjouterColonne(col, ncMontant);
    FGrilleCotisations->AjouterColonne(ColAssMontantCalc, ncImage);
    LierGrilleAdaptateur(*FGrilleCotisations, c);
    // The grid asks whether the cell is read-only, the opposite of what
    // CelluleCotisationModifiable answers.
    FGrilleCotisations->SurGetLectureSeule = [this](TQELCustomStringGrid&, int ACol, int ARow, bool& LectureSeule) {
        LectureSeule = !CelluleCotisationModifiable(ACol, ARow);
    };
    FGrilleCotisations->SurCellDrawImage = [this](TQELCustomStringGrid& Grille, QPainter& Canvas, int ACol, int ARow,
                                                  const QRect& R) {
        if (ACol != ColAssMontantCalc || !MarqueSaisie(ARow - Grille.FixedRows()))
            return;
        const QPixmap image = ImageListGlob().Icone(34).pixmap(16, 16);
        // Centres the 16-pixel image in the cell: a cell 20 wide leaves (20 - 16) / 2 = 2 pixels
        // on each side.
        Canvas.drawPixmap(R.x() + (R.width() - 16) / 2, R.y() + (R.height() - 16) / 2, image);
    };
    // A click is passed on even where no image is drawn; ReprendreValeursCalculees decides for
    // itself whether there is something to restore.
    FGrilleCotisations->SurCellClicImage = [this](TQELCustomStringGrid& Grille, int ACol, int ARow) {
        if (ACol == ColAssMontantCalc)
            Executer([this, &Grille, ARow] { ReprendreValeursCalculees(ARow - Grille.FixedRows()); });
    };
    // Leaving a base or rate cell shows the amount computed from them.
    connect(
        FGrilleCotisations->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
        [this](const QModelIndex& Nouvelle, const QModelIndex&) {
            // DerniereColonne still holds the column being left, as it is updated only at the end.
            // Going from ColAssMontant (4) to ColCotTaux (5), the test sees 4 and refreshes the
            // row, then 5 is kept for the next move.
            if ((DerniereColonne == ColAssMontant || DerniereColonne == ColCotTaux || DerniereColonne == ColTauxDeclare)
                && FAdaptateurCotisations->Courant())
                Executer([this] {
                    FAdaptateurCotisations->PosChanging();
                    FAdaptateurCotisations->Refresh();
                });
            DerniereColonne = Nouvelle.column();
        });
    // Serves both after a move and after a refresh: in both cases the current row or its values
    // may differ, so the retained base and rate must be taken again. The slip row is signalled too
    // because its total is computed for display and not held in the slip.
    const auto majCotisations = [this](TAdaptateurListeEntites&) {
        MajBoutons();
        RetenirValeurs();
        FAdaptateurBordereaux->LigneChangee();
    };
    c.SurApresDefilement = majCotisations;
    c.SurApresRafraichir = majCotisations;
    // The amount is computed before the post and the row stored after it, so what reaches the
    // service already carries the new amount.
    c.SurAvantPost = [this](TAdaptateurListeEntites&) { CalculerMontant(); };
    c.SurApresPost = [this](TAdaptateurListeEntites&) { SauverCotisation(); };
    FMenuCotisations = MenuGrille(this, FGrilleCotisations, QStringLiteral("PopupMenuCotisAgregees"),
                                  {FActionAjoutCotisation, FActionSupprCotisation});
}

void TFrameBordereauCotisation::ChargerFrame(TCacheQelPaie& Cache, TDeclarationContratCaisse& Dcc, TDsnDossier& Dsn,
                                             bool AutoriserCalculCaisse)
{
    // The base frame gets the cache and the file first, because the methods called further down
    // reach them through Cache() and Dsn().
    Charger(Cache, Dsn);
    // Only the address is kept, so the caller's contract must stay alive as long as the frame
    // works on it.
    FDeclarationContratCaisse = &Dcc;
    FAutoriserCalculCaisse = AutoriserCalculCaisse;
    FDeclarationCaisse = Cache.GetDeclarationsCaisses(Dsn.Id()).Trouver(Dcc.DeclarationCaisseId());
    // Another frame may have left its own column here. 0 is ColCode, which triggers no refresh at
    // the first change of column.
    DerniereColonne = 0;
    // The try is inside the loop so that a failure on the code column does not deprive the
    // qualifier column of its list.
    for (const auto& [col, rubrique] : {std::pair{int(ColCode), RubriqueCode}, {int(ColAssQual), RubriqueQualifiant}})
        try {
            TListeValeurDSN::ChargerListeLiveGrid(*FGrilleCotisations, col, Cache, rubrique, Dsn.Phase());
        } catch (const Exception&) {
            // A reference without the rubric's values: the codes show as they are.
        }
    const bool modifiable = !LectureSeule();
    FPanelBordereaux->setEnabled(modifiable);
    FPanelCotisations->setEnabled(modifiable);
    ChargerBordereaux();
}

void TFrameBordereauCotisation::ChargerBordereaux()
{
    const qint64 lien = FDeclarationContratCaisse->Id();
    auto vue = FiltrerListeEntites<TBordereauCotisation>(
        Cache()->GetBordereauxCotisations(Dsn()->Id()),
        [lien](const TBordereauCotisation& B) { return B.DeclarationContratCaisseId() == lien; });
    // The check of the move is no use while the list is replaced.
    SansCrochet(FAdaptateurBordereaux->SurAvantDefilement, [&] {
        // The raw pointer is taken before the move, while vue still holds the list; afterwards the
        // adapter owns it. Only the before-move hook is suspended, so the after-move hook can
        // still load the contributions.
        FVueBordereaux = vue.get();
        FAdaptateurBordereaux->SetListe(std::unique_ptr<TQelListe<TBordereauCotisation>>(std::move(vue)));
    });
}

void TFrameBordereauCotisation::ChargerCotisAgregees(const TBordereauCotisation* Bordereau)
{
    // No current slip: the adapter is emptied and the view pointer cleared with it, since it would
    // otherwise point to a list the adapter no longer holds.
    if (!Bordereau) {
        FAdaptateurCotisations->Vider();
        FVueCotisations = nullptr;
        FGroupBoxCotisations->hide();
        MajBoutons();
        return;
    }
    FGroupBoxCotisations->show();
    const qint64 id = Bordereau->Id();
    auto vue = FiltrerListeEntites<TCotisationAgregee>(
        Cache()->GetCotisationsAgregees(Dsn()->Id()),
        [id](const TCotisationAgregee& C) { return C.BordereauCotisationId() == id; });
    std::vector<std::shared_ptr<TCotisationAgregee>> tries;
    for (int i = 0; i < vue->Count(); ++i)
        tries.push_back(vue->Partage(i));
    // Orders by code, then by qualifier, comparing text and not numbers: "100" comes before "27".
    // Rows equal on both keep the order they had in the cache.
    std::stable_sort(tries.begin(), tries.end(), [](const auto& A, const auto& B) {
        const int code = QString::compare(A->Code(), B->Code(), Qt::CaseSensitive);
        return code != 0 ? code < 0 : QString::compare(A->AssQual(), B->AssQual(), Qt::CaseSensitive) < 0;
    });
    auto liste = std::make_unique<TQelListe<TCotisationAgregee>>(false);
    for (auto& c : tries)
        liste->Add(std::move(c));
    // As for the slips, the address is read before ownership passes to the adapter.
    // SauverCotisation and SupprimerCotisation need this view to get a shared pointer to a row.
    FVueCotisations = liste.get();
    FAdaptateurCotisations->SetListe(std::move(liste));
    MajBoutons();
}

void TFrameBordereauCotisation::ApresDefilementBordereaux()
{
    ChargerCotisAgregees(FAdaptateurBordereaux->CourantDe<TBordereauCotisation>());
    MajBoutons();
}

// Everything depends on the frame being editable. Beyond that, adding a contribution needs a
// current slip, whereas deleting one needs a current contribution.
void TFrameBordereauCotisation::MajBoutons()
{
    const bool modifiable = !LectureSeule();
    const bool bordereau = FAdaptateurBordereaux->Courant() != nullptr;
    FActionAjoutBordereau->setEnabled(modifiable);
    FActionSupprBordereau->setEnabled(modifiable && bordereau);
    FActionAjoutCotisation->setEnabled(modifiable && bordereau);
    FActionSupprCotisation->setEnabled(modifiable && FAdaptateurCotisations->Courant() != nullptr);
}

bool TFrameBordereauCotisation::CelluleCotisationModifiable(int ACol, int ARow) const
{
    // The columns from ColAssMontantCalc on hold the image and technical values, so only those
    // before it can be typed in.
    if (LectureSeule() || FAdaptateurCotisations->Count() == 0 || ACol >= ColAssMontantCalc || ACol < 0)
        return false;
    // A contribution that comes from production keeps its code and qualifier, while its base,
    // rates and amount stay editable. Other rows can change all of them.
    if (ACol == ColCode || ACol == ColAssQual) {
        const TEntiteBase* e = FAdaptateurCotisations->Element(ARow - FGrilleCotisations->FixedRows());
        return !(e && LireBooleen(*e, "OrigineProd"));
    }
    return true;
}

bool TFrameBordereauCotisation::MarqueSaisie(int Ligne) const
{
    // A row without an element fails the cast and gets no mark. Otherwise the mark needs an
    // editable frame, a production row, and a typed base or amount that differs.
    const auto* c = dynamic_cast<const TCotisationAgregee*>(FAdaptateurCotisations->Element(Ligne));
    return c && !LectureSeule() && c->OrigineProd()
        && (ValeurSaisieDifferente(*c, QStringLiteral("AssMontant"))
            || ValeurSaisieDifferente(*c, QStringLiteral("CotMontant")));
}

Currency TFrameBordereauCotisation::MontantCotisation(double Assiette, double Taux)
{
    // Both doubles become Currency before the product, so the rounding works on decimal amounts. A
    // base of 1000 at 7.35 gives 73.5, rounded to 74.
    return (Currency::FromDouble(Assiette) * Currency::FromDouble(Taux) / Currency::FromInt(100)).Arrondi(0);
}

Currency TFrameBordereauCotisation::TotalBordereau(qint64 BordereauId) const
{
    Currency total;
    // Reads the whole cache and not the contribution view, because the slip grid shows totals for
    // slips other than the current one. A contribution not stored yet is not in the cache and does
    // not count.
    for (const auto& c : Cache()->GetCotisationsAgregees(Dsn()->Id()))
        if (c->BordereauCotisationId() == BordereauId)
            total = total + Currency::FromDouble(c->CotMontant());
    return total.Arrondi(2);
}

QString TFrameBordereauCotisation::TexteTotal(Currency Total)
{
    return CurrToStrF(Total, TFloatFormat::ffNumber, 2);
}

void TFrameBordereauCotisation::RetenirValeurs()
{
    const auto* c = FAdaptateurCotisations->CourantDe<TCotisationAgregee>();
    // This pointer only serves to recognise the row later; CalculerMontant compares it and does
    // not read through it.
    FCotisationRetenue = c;
    FAssietteRetenue = c ? c->AssMontant() : 0;
    FTauxRetenu = c ? c->CotTaux() : 0;
}

void TFrameBordereauCotisation::CalculerMontant()
{
    auto* c = FAdaptateurCotisations->CourantDe<TCotisationAgregee>();
    if (!c)
        return;
    // On the retained row, an unchanged base and rate mean that an amount typed by hand is kept:
    // with 1000 at 5, typing 55 leaves 55, but changing the rate to 6 gives 60. The row can differ
    // from the retained one when PasseCotisations moves with the after-move hook suspended; a zero
    // base and rate then leave the amount alone.
    const bool meme = c == FCotisationRetenue;
    if (meme && c->AssMontant() == FAssietteRetenue && c->CotTaux() == FTauxRetenu)
        return;
    if (!meme && c->AssMontant() == 0 && c->CotTaux() == 0)
        return;
    c->SetCotMontant(MontantCotisation(c->AssMontant(), c->CotTaux()).ToDouble());
}

void TFrameBordereauCotisation::RecalculerVersements()
{
    // Without this permission, given to ChargerFrame, changes are stored but the payments stay as
    // they are.
    if (!FAutoriserCalculCaisse)
        return;
    TDeclarationCaisse* caisse =
        Cache()->GetDeclarationsCaisses(Dsn()->Id()).Trouver(FDeclarationContratCaisse->DeclarationCaisseId());
    if (!caisse)
        return;
    Cache()->Service().CalculerVersementsOpsDeclarationCaisse(*caisse);
    // Payments cached before the calculation are out of date once it has run, so they are dropped
    // after it.
    Cache()->InvaliderVersementsOps(Dsn()->Id());
}

void TFrameBordereauCotisation::SauverBordereau()
{
    TBordereauCotisation* b = FAdaptateurBordereaux->CourantDe<TBordereauCotisation>();
    if (!b)
        return;
    // An incomplete slip is not sent: with a start date but no end date, a new one keeps Id 0 and
    // its modified flag, and a later post tries again.
    if (b->EstModifie() && b->DeclarationContratCaisseId() != 0 && b->DateDebRatt() != 0 && b->DateFinRatt() != 0) {
        if (b->Id() != 0) {
            Cache()->Service().SauverBordereauCotisation(*b);
        } else {
            Cache()->Service().AjouterBordereauCotisation(*b);
            // The cache shares the very object the grid shows.
            Cache()->GetBordereauxCotisations(Dsn()->Id()).Add(FVueBordereaux->Partage(FVueBordereaux->IndexOf(b)));
        }
        // Cleared only once the service call has returned. If that call throws, the flag stays set
        // and the next pass takes the row again.
        b->SetEstModifie(false);
        RecalculerVersements();
    }
    // An ordinary post lets an unfinished new slip stay in the grid; the same slip is refused when
    // the post comes from a pass, which sets the flag.
    if (FErreurSiIdAZero && b->Id() == 0)
        throw Exception(MessageBordereau);
    MajBoutons();
}

void TFrameBordereauCotisation::SauverCotisation()
{
    TCotisationAgregee* c = FAdaptateurCotisations->CourantDe<TCotisationAgregee>();
    if (!c)
        return;
    // The same principle as for slips, with other conditions: a contribution needs a stored slip,
    // a code and a qualifier before it is sent.
    if (c->EstModifie() && c->BordereauCotisationId() != 0 && !c->Code().isEmpty() && !c->AssQual().isEmpty()) {
        if (c->Id() != 0) {
            Cache()->Service().SauverCotisationAgregee(*c);
        } else {
            Cache()->Service().AjouterCotisationAgregee(*c);
            // The view's own shared pointer goes into the cache, so later edits in the grid are
            // seen by TotalBordereau without a copy.
            Cache()->GetCotisationsAgregees(Dsn()->Id()).Add(FVueCotisations->Partage(FVueCotisations->IndexOf(c)));
        }
        c->SetEstModifie(false);
        RecalculerVersements();
    }
    // The values just posted become the reference for the next edit. This is done before the
    // possible refusal, so it holds in both cases.
    RetenirValeurs();
    if (FErreurSiIdAZero && c->Id() == 0)
        throw Exception(MessageCotisation);
    MajBoutons();
    FAdaptateurBordereaux->LigneChangee();
}

void TFrameBordereauCotisation::PasseCotisations()
{
    FErreurSiIdAZero = true;
    // A refusal leaves by an exception; without the guard, later ordinary posts would refuse
    // unfinished rows too.
    const auto fin = qScopeGuard([this] { FErreurSiIdAZero = false; });
    TAdaptateurListeEntites& a = *FAdaptateurCotisations;
    if (!a.Actif())
        return;
    // Suspended because each step would otherwise update the buttons, the retained values and the
    // slip row.
    SansCrochet(a.SurApresDefilement, [&] {
        for (int i = 0; i < a.Count(); ++i) {
            const auto* c = static_cast<const TCotisationAgregee*>(a.Element(i));
            // Stored and unmodified rows are skipped. A row with Id 0 is taken even if unmodified,
            // so that SauverCotisation can refuse it.
            if (!c->EstModifie() && c->Id() != 0)
                continue;
            // An edit followed at once by a post changes nothing by itself but runs the post hooks
            // on that row, which compute and store it. If one throws, the refused row stays
            // current.
            a.SetItemIndex(i);
            a.Edit();
            a.Post();
        }
    });
}

void TFrameBordereauCotisation::PasseBordereaux()
{
    FErreurSiIdAZero = true;
    const auto fin = qScopeGuard([this] { FErreurSiIdAZero = false; });
    TAdaptateurListeEntites& a = *FAdaptateurBordereaux;
    if (!a.Actif())
        return;
    // VerifierAvantDefilement calls this pass, and its own moves would call
    // VerifierAvantDefilement again. The after-move hook stays active, so the contributions follow
    // the slip being checked.
    SansCrochet(a.SurAvantDefilement, [&] {
        for (int i = 0; i < a.Count(); ++i) {
            const auto* b = static_cast<const TBordereauCotisation*>(a.Element(i));
            if (!b->EstModifie() && b->Id() != 0)
                continue;
            a.SetItemIndex(i);
            a.Edit();
            a.Post();
        }
    });
}

void TFrameBordereauCotisation::VerifierAvantDefilement()
{
    try {
        // Contributions go first: the slip pass may change the current slip and reload the second
        // grid from the cache, which would lose rows not stored yet.
        PasseCotisations();
        PasseBordereaux();
    } catch (const EAbort&) {
        // An abort passes through without a message. Another refusal is shown here, then turned
        // into an abort so that the move still stops.
        throw;
    } catch (const Exception& e) {
        QelMessageDlg::Afficher(e.Message(), mtWarning, mbOK, 0, 0, this);
        throw EAbort(QString());
    }
}

void TFrameBordereauCotisation::Valider()
{
    // Unlike VerifierAvantDefilement, this shows no message: a refusal reaches the caller as an
    // exception.
    TFrameBlocDsn::Valider();
    PasseCotisations();
    PasseBordereaux();
}

void TFrameBordereauCotisation::AjouterBordereau()
{
    // A refusal throws here, before a new row is added.
    Valider();
    if (!FAdaptateurBordereaux->Append())
        return;
    // The link must be set on the new row, since SauverBordereau does not store a slip whose
    // contract id is 0.
    FAdaptateurBordereaux->CourantDe<TBordereauCotisation>()->SetDeclarationContratCaisseId(
        FDeclarationContratCaisse->Id());
    FAdaptateurBordereaux->LigneChangee();
    FGrilleBordereaux->setFocus();
}

void TFrameBordereauCotisation::SupprimerBordereau()
{
    TAdaptateurListeEntites& a = *FAdaptateurBordereaux;
    TBordereauCotisation* b = a.CourantDe<TBordereauCotisation>();
    if (!a.Actif() || !b)
        return;
    if (QelMessageDlg::Afficher(QuestionSuppressionBordereau, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    // Keeps the slip alive until the method ends, while the cache and then the view let go of it.
    std::shared_ptr<TBordereauCotisation> garde = FVueBordereaux->Partage(FVueBordereaux->IndexOf(b));
    // A slip with Id 0 is known neither to the service nor to the cache, so removing it from the
    // grid is enough.
    if (b->Id() != 0) {
        Cache()->Service().SupprimerBordereauCotisation(*b);
        // The service took the slip's contributions with it: the cache
        // forgets them too.
        const qint64 id = b->Id();
        auto& cotisations = Cache()->GetCotisationsAgregees(Dsn()->Id());
        // Goes backwards because a deletion shifts the following items: with matches at 2 and 3,
        // going forwards would delete 2, move the other into its place and step over it.
        for (int i = cotisations.Count() - 1; i >= 0; --i)
            if (cotisations.Items(i)->BordereauCotisationId() == id)
                cotisations.Delete(i);
        Cache()->GetBordereauxCotisations(Dsn()->Id()).Extract(b);
        RecalculerVersements();
    }
    // With the hook in place, the passes could refuse the very slip being deleted and block its
    // removal.
    SansCrochet(a.SurAvantDefilement, [&] { a.Delete(); });
    // Called directly so that the second grid matches whichever slip is now current, and is hidden
    // if none is left.
    ApresDefilementBordereaux();
}

void TFrameBordereauCotisation::AjouterCotisation()
{
    const TBordereauCotisation* b = FAdaptateurBordereaux->CourantDe<TBordereauCotisation>();
    if (!b)
        return;
    // The slip must be stored first, since the contribution needs its id. A slip that is still
    // incomplete throws here and nothing is added.
    PasseCotisations();
    PasseBordereaux();
    // Read again because the passes may have made another row current.
    b = FAdaptateurBordereaux->CourantDe<TBordereauCotisation>();
    if (!b || !FAdaptateurCotisations->Append())
        return;
    FAdaptateurCotisations->CourantDe<TCotisationAgregee>()->SetBordereauCotisationId(b->Id());
    FAdaptateurCotisations->LigneChangee();
    FGrilleCotisations->setFocus();
}

void TFrameBordereauCotisation::SupprimerCotisation()
{
    TAdaptateurListeEntites& a = *FAdaptateurCotisations;
    TCotisationAgregee* c = a.CourantDe<TCotisationAgregee>();
    if (!a.Actif() || !c)
        return;
    if (QelMessageDlg::Afficher(QuestionSuppressionCotisation, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    // Holds the contribution while the cache and the view release it, as for a slip.
    std::shared_ptr<TCotisationAgregee> garde = FVueCotisations->Partage(FVueCotisations->IndexOf(c));
    if (c->Id() != 0) {
        Cache()->Service().SupprimerCotisationAgregee(*c);
        Cache()->GetCotisationsAgregees(Dsn()->Id()).Extract(c);
        RecalculerVersements();
    }
    a.Delete();
    MajBoutons();
    // The contribution has already left the cache, so the totals shown after this refresh no
    // longer include it.
    FAdaptateurBordereaux->Refresh();
}

void TFrameBordereauCotisation::ReprendreValeursCalculees(int Ligne)
{
    auto* c = dynamic_cast<TCotisationAgregee*>(FAdaptateurCotisations->Element(Ligne));
    // Without a typed base or a typed amount there is nothing to replace, so no question is asked.
    if (!c || LectureSeule() || (!c->AssMontantSaisi().ContientValeur() && !c->CotMontantSaisi().ContientValeur()))
        return;
    const QString question = QStringLiteral("Voulez-vous reprendre les valeurs calculées ?\r\nMontant d'assiette : "
                                            "%1\r\nMontant de cotisation : %2")
                                 .arg(Format(QStringLiteral("%2.2f"), {c->AssMontantCalc()}),
                                      Format(QStringLiteral("%2.2f"), {c->CotMontantCalc()}));
    if (QelMessageDlg::Afficher(question, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    // The values are set and stored directly, without a post: a post would run CalculerMontant,
    // which could replace the production amount with base × rate.
    c->SetAssMontant(c->AssMontantCalc());
    c->SetCotMontant(c->CotMontantCalc());
    Cache()->Service().SauverCotisationAgregee(*c);
    // The row is already stored, so the passes can skip it. The refresh then runs the hook that
    // retains the restored base and rate and signals the slip's total.
    c->SetEstModifie(false);
    FAdaptateurCotisations->Refresh();
}
