// The establishment frame's two grids: the establishment contributions
// (block S21.G00.82) and the specific bank details (block S21.G00.12).
#include "dsn/model/cache/Dsn.h"
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "dsn/screens/frames/FrameEtablissement.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleImage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// The bodies that may carry establishment contributions: paid-leave funds,
// complementary bodies, MSA and URSSAF.
bool CaisseCotisationEtablissement(const TDeclarationCaisse& Caisse)
{
    // Compared by number: type 9 passes, type 10 does not. A body refused here also loses its
    // contracts and their contributions in the grid, because ChargerCotisations filters those from
    // this first subset.
    const int type = static_cast<int>(Caisse.TypeCaisse());
    return type == 2 || type == 9 || type == 12 || type == 14;
}

} // namespace

// Builds the group once, without data; ChargerCotisations later supplies the rows. The grid works
// by row and column numbers and the adapter by entities, and the handlers set here translate
// between the two.
void TFrameEtablissement::CreerCotisations()
{
    FGroupBoxCotisations = new QGroupBox(QStringLiteral("Cotisations établissement"), this);
    FGroupBoxCotisations->setObjectName(QStringLiteral("GroupBoxCotisationEtablissement"));
    auto* mise = new QVBoxLayout(FGroupBoxCotisations);
    FPanelBoutonsCotisations =
        PanelBoutons(FGroupBoxCotisations, QStringLiteral("PanelBoutonsCotisationEtablissement"));
    FActionAjoutCotisation = CreerAction(QStringLiteral("MenuItemAjoutCotisEtab"), QStringLiteral("Ajouter"),
                                         QStringLiteral("Ajouter"), 44, [this] { AjouterCotisation(); });
    FActionSupprimerCotisation = CreerAction(QStringLiteral("MenuItemSupprCotisEtab"), QStringLiteral("Supprimer"),
                                             QStringLiteral("Supprimer"), 31, [this] { SupprimerCotisation(); });
    CreerBouton(FPanelBoutonsCotisations, QStringLiteral("XPBitBtnAjouterCotisationEtablissement"),
                FActionAjoutCotisation);
    CreerBouton(FPanelBoutonsCotisations, QStringLiteral("XPBitBtnSupprCotisationEtablissement"),
                FActionSupprimerCotisation);
    // The cast holds as long as PanelBoutons gives its panel a QHBoxLayout; another layout type
    // there would make this call undefined.
    static_cast<QHBoxLayout*>(FPanelBoutonsCotisations->layout())->addStretch();
    mise->addWidget(FPanelBoutonsCotisations);

    auto* panelGrille = new QWidget(FGroupBoxCotisations);
    panelGrille->setLayout(new QVBoxLayout);
    panelGrille->layout()->setContentsMargins(0, 0, 0, 0);
    FGrilleCotisations =
        CreerGrille(panelGrille, QStringLiteral("QelLiveGridCotisEtab"), QStringLiteral("AdapterBindSourceCotisEtab"),
                    TCotisationEtablissement::Descripteur(), FAdaptateurCotisations, NbColonnesCotisation);
    mise->addWidget(panelGrille, 1);
    TAdaptateurListeEntites& a = *FAdaptateurCotisations;
    // These calls must follow the order of the column enum, from ColCaisse (0) to ColMontantCalc
    // (6), because the grid's column types and the handlers below address the columns by those
    // indexes.
    a.AjouterColonne(QStringLiteral("DeclarationContratCaisseId"), QStringLiteral("Caisse"), 275);
    a.AjouterColonne(QStringLiteral("Code"), QStringLiteral("Code"), 150);
    a.AjouterColonne(QStringLiteral("DateDebRatt"), QStringLiteral("Date de début"), 90);
    a.AjouterColonne(QStringLiteral("DateFinRatt"), QStringLiteral("Date de fin"), 90);
    a.AjouterColonne(QStringLiteral("IdCrmReg"), QStringLiteral("ID CRM"), 80);
    a.AjouterColonne(QStringLiteral("Montant"), QStringLiteral("Montant"), 100, Qt::AlignRight | Qt::AlignVCenter);
    a.AjouterColonne(QStringLiteral("MontantCalc"), QStringLiteral(" "), 22);
    // Code and the two dates refuse an empty cell, in line with what SauverCotisation requires
    // before it stores a row.
    FGrilleCotisations->AjouterColonne(ColCode, ncChoix).CelluleVideAutorisee = false;
    FGrilleCotisations->AjouterColonne(ColDateDeb, ncDate).CelluleVideAutorisee = false;
    FGrilleCotisations->AjouterColonne(ColDateFin, ncDate).CelluleVideAutorisee = false;
    FGrilleCotisations->AjouterColonne(ColMontant, ncMontant);
    FGrilleCotisations->AjouterColonne(ColMontantCalc, ncImage);
    LierGrilleAdaptateur(*FGrilleCotisations, a);
    // Editing is decided cell by cell, since two rows may differ on the same column: the code can
    // be changed on a user's row and not on a produced one.
    FGrilleCotisations->SurGetLectureSeule = [this](TQELCustomStringGrid&, int ACol, int ARow, bool& LectureSeule) {
        LectureSeule = !CelluleCotisationModifiable(ACol, ARow);
    };
    // The cell's value is the contract's id, so the label is put in its place at display time.
    // Grid rows count the header and adapter rows do not: with one fixed row, grid row 3 is
    // element 2.
    FGrilleCotisations->SurGetTexteAffichage = [this](TQELCustomStringGrid& Grille, int ACol, int ARow,
                                                      QString& Texte) {
        if (ACol != ColCaisse || ARow < Grille.FixedRows())
            return;
        const auto* c =
            dynamic_cast<const TCotisationEtablissement*>(FAdaptateurCotisations->Element(ARow - Grille.FixedRows()));
        Texte = c ? LibelleContratCaisse(c->DeclarationContratCaisseId()) : QString();
    };
    // An excluded row reads in red.
    FGrilleCotisations->SurGetCouleurTexte = [this](TQELCustomStringGrid& Grille, int, int ARow, TColor& Couleur) {
        const TEntiteBase* e =
            ARow >= Grille.FixedRows() ? FAdaptateurCotisations->Element(ARow - Grille.FixedRows()) : nullptr;
        if (e && LireBooleen(*e, "Exclure"))
            Couleur = clRed;
    };
    // The column is bound to the computed amount but shows an image at most. The 16-pixel icon is
    // centred in the cell: in a width of 22 it starts (22 - 16) / 2 = 3 pixels from the left.
    FGrilleCotisations->SurCellDrawImage = [this](TQELCustomStringGrid& Grille, QPainter& Canvas, int, int ARow,
                                                  const QRect& R) {
        if (!MarqueSaisie(ARow - Grille.FixedRows()))
            return;
        const QPixmap image = ImageListGlob().Icone(34).pixmap(16, 16);
        Canvas.drawPixmap(R.x() + (R.width() - 16) / 2, R.y() + (R.height() - 16) / 2, image);
    };
    FGrilleCotisations->SurCellClicImage = [this](TQELCustomStringGrid& Grille, int ACol, int ARow) {
        if (ACol == ColMontantCalc)
            Executer([this, &Grille, ARow] { ReprendreMontantCalcule(ARow - Grille.FixedRows()); });
    };
    // Storing hangs on the adapter's post, so whatever posts a row, be it the user,
    // AjouterCotisation or ValiderCotisations, goes through SauverCotisation.
    a.SurApresPost = [this](TAdaptateurListeEntites&) { SauverCotisation(); };
    a.SurApresDefilement = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    a.SurApresRafraichir = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    FMenuCotisations = MenuGrille(this, FGrilleCotisations, QStringLiteral("PopupMenuCotisEtab"),
                                  {FActionAjoutCotisation, FActionSupprimerCotisation});
}

// Same construction as the contributions group, with one more handler that runs before the current
// row is left.
void TFrameEtablissement::CreerCoordsBancaires()
{
    FGroupBoxCoords = new QGroupBox(QStringLiteral("Coordonnées bancaires spécifiques"), this);
    FGroupBoxCoords->setObjectName(QStringLiteral("GroupBoxCoordsBancairesSpec"));
    auto* mise = new QVBoxLayout(FGroupBoxCoords);
    FPanelBoutonsCoords = PanelBoutons(FGroupBoxCoords, QStringLiteral("PanelBoutonsCoordsBancairesSpec"));
    FActionAjoutCoords = CreerAction(QStringLiteral("ActionAjouterCoordsBancairesSpec"), QStringLiteral("Ajouter"),
                                     QStringLiteral("Ajouter"), 44, [this] { AjouterCoordsBancaires(); });
    FActionSupprimerCoords =
        CreerAction(QStringLiteral("ActionSupprimerCoordsBancairesSpec"), QStringLiteral("Supprimer"),
                    QStringLiteral("Supprimer"), 31, [this] { SupprimerCoordsBancaires(); });
    CreerBouton(FPanelBoutonsCoords, QStringLiteral("XPBitBtnAjouterCoordsBancairesSpec"), FActionAjoutCoords);
    CreerBouton(FPanelBoutonsCoords, QStringLiteral("XPBitBtnSupprimerCoordsBancairesSpec"), FActionSupprimerCoords);
    static_cast<QHBoxLayout*>(FPanelBoutonsCoords->layout())->addStretch();
    mise->addWidget(FPanelBoutonsCoords);

    auto* panelGrille = new QWidget(FGroupBoxCoords);
    panelGrille->setLayout(new QVBoxLayout);
    panelGrille->layout()->setContentsMargins(0, 0, 0, 0);
    FGrilleCoords = CreerGrille(panelGrille, QStringLiteral("QELLiveGridCoordsBancairesSpec"),
                                QStringLiteral("AdapterBindSourceCoordsBancairesSpec"),
                                TCoordsBancairesSpec::Descripteur(), FAdaptateurCoords, 3);
    mise->addWidget(panelGrille, 1);
    // The usage must stay the first column: the choice list, the cell focused after an addition
    // and the one reopened by VerifierTypeUsage all use index 0.
    FAdaptateurCoords->AjouterColonne(QStringLiteral("TypeUsage"), QStringLiteral("Type usage"), 300);
    FAdaptateurCoords->AjouterColonne(QStringLiteral("Bic"), QStringLiteral("BIC"), 100);
    FAdaptateurCoords->AjouterColonne(QStringLiteral("Iban"), QStringLiteral("IBAN"), 250);
    FGrilleCoords->AjouterColonne(0, ncChoix);
    LierGrilleAdaptateur(*FGrilleCoords, *FAdaptateurCoords);
    // VerifierTypeUsage raises to keep the user on the row, so this must be the handler that runs
    // before the move; after it, the row would already be left.
    FAdaptateurCoords->SurAvantDefilement = [this](TAdaptateurListeEntites&) { VerifierTypeUsage(); };
    FAdaptateurCoords->SurApresPost = [this](TAdaptateurListeEntites& A) {
        SauverCoordsBancaires(A.CourantDe<TCoordsBancairesSpec>());
        MajBoutons();
    };
    FAdaptateurCoords->SurApresDefilement = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    FAdaptateurCoords->SurApresRafraichir = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    FMenuCoords = MenuGrille(this, FGrilleCoords, QStringLiteral("PopupMenuCoordsBancairesSpec"),
                             {FActionAjoutCoords, FActionSupprimerCoords});
}

// Narrows in three steps: the bodies by type, the contracts by those bodies, the contributions by
// those contracts. Each filter looks up the result of the one before, so the order cannot change.
void TFrameEtablissement::ChargerCotisations()
{
    TDsnDossier& dsn = *Dsn();
    // The bank details below have a wider condition: a declaration of nature 08 in phase 3 shows
    // them but not the contributions.
    const bool visible = !FNiveauEntreprise && dsn.Phase() > 2 && dsn.Nature() == u"01";
    FGroupBoxCotisations->setVisible(visible);
    FContratsCaisse.reset();
    FCaisses.reset();
    if (!visible) {
        FAdaptateurCotisations->Vider();
        // The adapter owned the list behind this pointer, so it must not outlive the emptying.
        FVueCotisations = nullptr;
        return;
    }
    // The subsets are made again at each load: bodies and contracts may
    // have changed in between.
    FCaisses = FiltrerListeEntites<TDeclarationCaisse>(Cache()->GetDeclarationsCaisses(dsn.Id()),
                                                       CaisseCotisationEtablissement);
    FContratsCaisse = FiltrerListeEntites<TDeclarationContratCaisse>(
        Cache()->GetDeclarationsContratsCaisses(dsn.Id()),
        [this](const TDeclarationContratCaisse& C) { return FCaisses->Trouver(C.DeclarationCaisseId()) != nullptr; });
    auto vue = FiltrerListeEntites<TCotisationEtablissement>(
        Cache()->GetCotisationsEtablissements(dsn.Id()), [this](const TCotisationEtablissement& C) {
            return FContratsCaisse->Trouver(C.DeclarationContratCaisseId()) != nullptr;
        });
    // The pointer is taken before the move, as the adapter owns the list afterwards.
    // SauverCotisation needs it to find the shared pointer of a new row.
    FVueCotisations = vue.get();
    FAdaptateurCotisations->SetListe(std::unique_ptr<TQelListe<TCotisationEtablissement>>(std::move(vue)));
    try {
        TListeValeurDSN::ChargerListeLiveGrid(*FGrilleCotisations, ColCode, *Cache(), RubriqueCodeCotisation,
                                              dsn.Phase());
    } catch (const Exception&) {
        // A reference without the rubric's values: the codes show as they are.
    }
}

void TFrameEtablissement::ChargerCoordsBancaires()
{
    TDsnDossier& dsn = *Dsn();
    const bool visible = !FNiveauEntreprise && dsn.Phase() >= 3 && (dsn.Nature() == u"01" || dsn.Nature() == u"08");
    FGroupBoxCoords->setVisible(visible);
    if (!visible) {
        FAdaptateurCoords->Vider();
        return;
    }
    // The adapter is given the cache's own list here, not a filtered copy, so rows added or
    // deleted in the grid need no second update as contributions do.
    FAdaptateurCoords->SetListe(&Cache()->GetCoordsBancairesSpecs(dsn.Id()));
    try {
        TListeValeurDSN::ChargerListeLiveGrid(*FGrilleCoords, 0, *Cache(), RubriqueTypeUsage, dsn.Phase());
    } catch (const Exception&) {
        // A reference without the rubric's values: the codes show as they are.
    }
}

// Run after a load, a scroll or a post, because the buttons depend on the current row as well as
// on the read-only state.
void TFrameEtablissement::MajBoutons()
{
    const bool modifiable = !LectureSeule();
    FActionAjoutCotisation->setEnabled(modifiable);
    int image = 31;
    // For the current row, TexteSuppression gives the wording of the action and may replace the
    // image number. The tool tip set from it is more than decoration: SupprimerCotisation reads it
    // back to word its question.
    const QString texte = TexteSuppression(FAdaptateurCotisations->Courant(), &image);
    FActionSupprimerCotisation->setText(texte);
    FActionSupprimerCotisation->setToolTip(texte);
    ChangerImage(*FActionSupprimerCotisation, image);
    FActionSupprimerCotisation->setEnabled(modifiable && FAdaptateurCotisations->Courant() != nullptr);
    FActionAjoutCoords->setEnabled(modifiable);
    FActionSupprimerCoords->setEnabled(modifiable && FAdaptateurCoords->Courant() != nullptr);
}

QString TFrameEtablissement::LibelleContratCaisse(qint64 DeclarationContratCaisseId) const
{
    const TDeclarationContratCaisse* contrat =
        FContratsCaisse ? FContratsCaisse->Trouver(DeclarationContratCaisseId) : nullptr;
    const TDeclarationCaisse* caisse =
        contrat && FCaisses ? FCaisses->Trouver(contrat->DeclarationCaisseId()) : nullptr;
    // A body is found through its contract, so past this test the contract is not null either. An
    // unknown id, or subsets not loaded, gives an empty label.
    if (!caisse)
        return {};
    return contrat->Reference().isEmpty() ? caisse->Libelle() : caisse->Libelle() + u" - " + contrat->Reference();
}

bool TFrameEtablissement::MarqueSaisie(int Ligne) const
{
    // Ligne is negative for a header row, since the draw handler subtracts the fixed rows; the
    // range is checked before the element is read.
    if (LectureSeule() || Ligne < 0 || Ligne >= FAdaptateurCotisations->Count())
        return false;
    const auto& c = static_cast<const TCotisationEtablissement&>(*FAdaptateurCotisations->Element(Ligne));
    // Marks a produced row whose amount was changed: 120 against a computed 100 is marked, 100
    // against 100 is not. A user's own row and an excluded one never are.
    return c.OrigineProd() && !c.Exclure() && c.Montant() != c.MontantCalc();
}

// Relies on the enum's order: ColIdCrm, ColMontant and ColMontantCalc come after ColDateFin (3)
// and pass on any row that is not excluded, while ColCode, ColDateDeb and ColDateFin need a row
// that was not produced. ReprendreMontantCalcule applies the same rule to its click.
bool TFrameEtablissement::CelluleCotisationModifiable(int ACol, int ARow) const
{
    if (LectureSeule() || FAdaptateurCotisations->Count() == 0 || ACol == ColCaisse)
        return false;
    const auto* c = dynamic_cast<const TCotisationEtablissement*>(
        FAdaptateurCotisations->Element(ARow - FGrilleCotisations->FixedRows()));
    if (!c || c->Exclure())
        return false;
    // Code and dates belong to the user's rows; the rest to every row.
    return ACol > ColDateFin || !c->OrigineProd();
}

// Stores the current row after a post. While the user is typing, an incomplete row is simply left
// unstored and can be finished later; when Valider posts it, a row still without an id raises
// instead.
void TFrameEtablissement::SauverCotisation()
{
    auto* c = FAdaptateurCotisations->CourantDe<TCotisationEtablissement>();
    if (!c)
        return;
    // The amount is not part of the test: a contribution of zero is complete once it has its
    // contract, code and both dates.
    const bool complete =
        c->DeclarationContratCaisseId() != 0 && c->DateDebRatt() != 0 && c->DateFinRatt() != 0 && !c->Code().isEmpty();
    if (c->EstModifie() && complete) {
        try {
            if (c->Id() != 0) {
                Cache()->Service().SauverCotisationEtablissement(*c);
            } else {
                Cache()->Service().AjouterCotisationEtablissement(*c);
                // The grid shows a subset: the cache's list gets the new row.
                auto& liste = Cache()->GetCotisationsEtablissements(Dsn()->Id());
                // The row's shared pointer is looked up in the grid's subset so that the cache's
                // list shares the same object rather than a copy. The Contains test prevents a
                // duplicate.
                for (const auto& p : *FVueCotisations)
                    if (p.get() == c && !liste.Contains(c))
                        liste.Add(p);
            }
            // Reached when the service has accepted the row; after a failure the flag stays set,
            // and ValiderCotisations will post the row again.
            c->SetEstModifie(false);
        } catch (const Exception&) {
            if (FErreurSiIdAZero)
                throw Exception(MessageCotisationIncomplete);
            throw;
        }
        // Comes after the store and outside the try, so an error in the calculation keeps its own
        // message instead of being reported as an incomplete contribution.
        RecalculerCaisse(c->DeclarationContratCaisseId());
    }
    MajBoutons();
    // Catches the new row that was skipped above for want of a code, a date or a contract: its id
    // is still 0.
    if (FErreurSiIdAZero && c->Id() == 0)
        throw Exception(MessageCotisationIncomplete);
}

void TFrameEtablissement::RecalculerCaisse(qint64 DeclarationContratCaisseId)
{
    // The flag comes from ChargerFrame; without it the contribution is stored and the payments are
    // left as they were.
    if (!FAutoriserCalculCaisse)
        return;
    const TDeclarationContratCaisse* contrat =
        FContratsCaisse ? FContratsCaisse->Trouver(DeclarationContratCaisseId) : nullptr;
    const TDeclarationCaisse* caisse =
        contrat && FCaisses ? FCaisses->Trouver(contrat->DeclarationCaisseId()) : nullptr;
    if (!caisse)
        return;
    Cache()->Service().CalculerVersementsOpsDeclarationCaisse(*caisse);
    // The calculation changes the payments behind the cache, so the cached ones are dropped once
    // it is done.
    Cache()->InvaliderVersementsOps(Dsn()->Id());
}

// Posts the rows still to be stored, one after the other, by making each the current one, since
// SauverCotisation works on the current row. The first refusal raises and ends the loop; rows
// stored before it stay stored.
void TFrameEtablissement::ValiderCotisations()
{
    TAdaptateurListeEntites& a = *FAdaptateurCotisations;
    FErreurSiIdAZero = true;
    // Walking through the rows would otherwise run MajBoutons at each move. The handler is set to
    // null explicitly because a moved-from std::function has no guaranteed state.
    auto apresDefilement = std::move(a.SurApresDefilement);
    a.SurApresDefilement = nullptr;
    // Restores the flag and the handler on the error path too. It is declared after
    // apresDefilement and so destroyed first, while the variable it refers to still exists.
    const auto garde = qScopeGuard([this, &a, &apresDefilement] {
        FErreurSiIdAZero = false;
        a.SurApresDefilement = std::move(apresDefilement);
    });
    for (int i = 0; i < a.Count(); ++i) {
        const TEntiteBase* e = a.Element(i);
        // Unchanged stored rows are skipped. A row with id 0 is posted even when unchanged, so
        // that a new contribution left incomplete is refused rather than forgotten.
        if (!e->EstModifie() && static_cast<const TEntiteId*>(e)->Id() != 0)
            continue;
        a.SetItemIndex(i);
        // The row may not be in edit at this point; Edit followed by Post is what makes
        // SurApresPost, and with it SauverCotisation, run.
        a.Edit();
        a.Post();
        // A refused post leaves the row in edit; the error goes on.
        if (a.Etat() == TAdaptateurListeEntites::TEtat::Edition
            || a.Etat() == TAdaptateurListeEntites::TEtat::Insertion)
            throw Exception(MessageCotisationIncomplete);
    }
}

// Offers the contracts as "id=label" lines and reads the id back from the choice: "42=..." gives
// contract 42. The list comes from the filtered contracts, so a new row always belongs to a body
// the grid can show.
void TFrameEtablissement::AjouterCotisation()
{
    QStringList lignes;
    if (FContratsCaisse)
        for (const auto& c : *FContratsCaisse)
            if (FCaisses->Trouver(c->DeclarationCaisseId()))
                lignes << QString::number(c->Id()) + u'=' + LibelleContratCaisse(c->Id());
    if (lignes.isEmpty()) {
        QelMessageDlg::Afficher(MessageSansOrganisme, mtInformation, mbOK, 0, 0, this);
        return;
    }
    QString choisi;
    if (!TFormChoixListe::AfficherFeuille(lignes, choisi, QStringLiteral("Sélection"), true))
        return;
    // Append can refuse; nothing has been created yet, so leaving here undoes nothing.
    if (!FAdaptateurCotisations->Append())
        return;
    // Set before the post, so the row already has its contract. This first post stores nothing
    // because code and dates are missing; it happens outside Valider, so no error is raised
    // either.
    FAdaptateurCotisations->CourantDe<TCotisationEtablissement>()->SetDeclarationContratCaisseId(choisi.toLongLong());
    FAdaptateurCotisations->Post();
    FAdaptateurCotisations->LigneChangee();
    FGrilleCotisations->setFocus();
    // Puts the cursor on the code, the next value the row needs.
    FGrilleCotisations->setCurrentIndex(
        FGrilleCotisations->model()->index(FAdaptateurCotisations->ItemIndex(), ColCode));
}

// One action with two effects: a produced row has its exclusion switched, so a second use takes it
// back, while a user's row is removed from the database, the cache and the grid.
void TFrameEtablissement::SupprimerCotisation()
{
    auto* c = FAdaptateurCotisations->CourantDe<TCotisationEtablissement>();
    if (!c)
        return;
    // With the tool tip "Supprimer" the question reads "Êtes-vous sûr de vouloir supprimer la
    // ligne de cotisation ?", so it follows the wording MajBoutons chose for the row.
    const QString question = QStringLiteral("Êtes-vous sûr de vouloir %1 la ligne de cotisation ?")
                                 .arg(FActionSupprimerCotisation->toolTip().toLower());
    if (QelMessageDlg::Afficher(question, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    if (c->OrigineProd()) {
        // A produced row is left out or taken back, never deleted; the
        // payments do not follow an exclusion.
        c->SetExclure(!c->Exclure());
        Cache()->Service().SauverCotisationEtablissement(*c);
        c->SetEstModifie(false);
    } else {
        // Contract and stored state are read now, because the row must not be used once it is
        // deleted, and the recalculation still needs the contract.
        const qint64 contrat = c->DeclarationContratCaisseId();
        const bool stockee = c->Id() != 0;
        if (stockee)
            Cache()->Service().SupprimerCotisationEtablissement(*c);
        // The row is in two lists, the cache's and the grid's subset, and has to leave both. The
        // extracted pointer is held to the end of the block, so the object outlives the adapter's
        // Delete.
        const auto garde = Cache()->GetCotisationsEtablissements(Dsn()->Id()).Extract(c);
        FAdaptateurCotisations->Delete();
        // A row that was never stored had no part in the payments, so its removal recomputes
        // nothing.
        if (stockee)
            RecalculerCaisse(contrat);
    }
    FAdaptateurCotisations->Refresh();
}

void TFrameEtablissement::ReprendreMontantCalcule(int Ligne)
{
    // Ligne counts data rows and the test expects a grid row, hence the fixed rows added back. A
    // header click, a read-only declaration or an excluded row ends here without a question.
    if (!CelluleCotisationModifiable(ColMontantCalc, Ligne + FGrilleCotisations->FixedRows()))
        return;
    // The rest works on the current row, so the clicked one must become current first; if the move
    // is refused, nothing is changed.
    if (!FAdaptateurCotisations->SetItemIndex(Ligne))
        return;
    auto* c = FAdaptateurCotisations->CourantDe<TCotisationEtablissement>();
    if (!c)
        return;
    const QString question = QuestionMontantCalcule + u'\n' + Format(QStringLiteral("%2.2f"), {c->MontantCalc()});
    if (QelMessageDlg::Afficher(question, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    c->SetMontant(c->MontantCalc());
    // A row without an id takes the amount in memory only and stays marked as modified, so a later
    // post can add it with its other values.
    if (c->EstModifie() && c->Id() != 0) {
        Cache()->Service().SauverCotisationEtablissement(*c);
        c->SetEstModifie(false);
    }
    FAdaptateurCotisations->Refresh();
}

// Called before the current row is left. It warns, puts the user back on the usage cell, and
// raises so that the move does not take place.
void TFrameEtablissement::VerifierTypeUsage()
{
    auto* c = FAdaptateurCoords->CourantDe<TCoordsBancairesSpec>();
    if (!c || !c->TypeUsage().isEmpty())
        return;
    QelMessageDlg::Afficher(MessageTypeUsage, mtWarning, mbOK, 0, 0, this);
    FGrilleCoords->setFocus();
    const QModelIndex cellule = FGrilleCoords->model()->index(FAdaptateurCoords->ItemIndex(), 0);
    FGrilleCoords->setCurrentIndex(cellule);
    // Qt's edit() fails with a console warning on a cell that cannot be edited, hence the test on
    // the flags.
    if (FGrilleCoords->isVisible() && (cellule.flags() & Qt::ItemIsEditable))
        FGrilleCoords->edit(cellule);
    throw EAbort(QString());
}

// Unlike a contribution, the new row is not posted here: it stays open on its usage cell, and
// SauverCoordsBancaires stores it at the post that follows.
void TFrameEtablissement::AjouterCoordsBancaires()
{
    if (!FAdaptateurCoords->Append())
        return;
    // The row gets its declaration now, because nothing on screen supplies it and the store needs
    // to know which declaration it belongs to.
    FAdaptateurCoords->CourantDe<TCoordsBancairesSpec>()->SetDsnId(Dsn()->Id());
    FAdaptateurCoords->LigneChangee();
    FGrilleCoords->setFocus();
    FGrilleCoords->setCurrentIndex(FGrilleCoords->model()->index(FAdaptateurCoords->ItemIndex(), 0));
}

void TFrameEtablissement::SupprimerCoordsBancaires()
{
    auto* c = FAdaptateurCoords->CourantDe<TCoordsBancairesSpec>();
    if (!c)
        return;
    if (QelMessageDlg::Afficher(QuestionSuppressionCoords, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    // A row never stored has id 0 and nothing to delete in the database; it just leaves the list.
    if (c->Id() != 0)
        Cache()->Service().SupprimerCoordsBancairesSpec(c->Id());
    FAdaptateurCoords->Delete();
    MajBoutons();
    FAdaptateurCoords->Refresh();
}

void TFrameEtablissement::SauverCoordsBancaires(TCoordsBancairesSpec* Coords)
{
    // A row without usage is never stored: it waits on its row (the check
    // before leaving it) until the user gives one or deletes it.
    if (!Coords || Coords->TypeUsage().isEmpty())
        return;
    // Both service methods are passed because the row may be already stored or new.
    SauverLigne<TCoordsBancairesSpec>(*Coords, &TServiceQelPaieAbstrait::SauverCoordsBancairesSpec,
                                      &TServiceQelPaieAbstrait::AjouterCoordsBancairesSpec, Cache()->Service());
}
