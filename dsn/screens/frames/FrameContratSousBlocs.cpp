// The contract's sub-blocks in the contract frame: the provident and
// supplementary-pension affiliations with the wrongful affiliations of the
// current pension row, the suspensions, notices, seniority, hardship factors
// and service lines. Each grid works on a filtered copy of the DSN's cache
// list; a stored row is saved at each post that finds it modified.
//
// Rows that would otherwise be stored empty are drafts until they hold
// something: wrongful affiliations and seniority also need their code, and
// suspensions their motif, before they are stored. Hardship rows are stored
// only when the contract is validated.
#include "dsn/screens/frames/FrameContrat.h"

#include "dsn/model/cache/Dsn.h"
#include "dsn/model/cache/BindableDeclCtCaisse.h"
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "dsn/screens/frames/GrilleBrouillons.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleImage.h"

#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The organism types of the provident affiliations, and of the
// supplementary-pension ones.
constexpr int TypeComplementaire = 9;
// These are exactly the types that TypesRetraiteComp can return, taken together. The two must stay
// in step: with a type returned there but absent here, ChoisirRetraiteComp would store an
// affiliation that ChargerRetraiteComp then filters out, so the user would not see the row just
// added.
const QSet<int> TypesRetraite = {1, 7, 8, 11, 12, 21};

// Most of these rubrics serve twice: for the values a cell offers (ListesValeursSousBlocs) and for
// the label a cell shows in place of its code (ColonnesSousBlocs). Both uses must name the same
// rubric, or a chosen code would be looked up in the wrong list.
const QString RubriqueMotifSuspension = QStringLiteral("S21.G00.65.001");
const QString RubriquePositionDetachement = QStringLiteral("S21.G00.65.004");
const QString RubriqueTypePreavis = QStringLiteral("S21.G00.63.001");
const QString RubriqueTypeAnciennete = QStringLiteral("S21.G00.86.001");
const QString RubriqueUniteAnciennete = QStringLiteral("S21.G00.86.002");
// Used only for the values offered: the hardship grid gets no label handler in ColonnesSousBlocs.
const QString RubriqueFacteurPenibilite = QStringLiteral("S21.G00.34.001");
const QString RubriqueGenreNavigation = QStringLiteral("S21.G00.40.067");
const QString RubriqueUniteQuotite = QStringLiteral("S21.G00.40.011");
const QString RubriqueModalite = QStringLiteral("S21.G00.40.014");
const QString RubriqueCategorieService = QStringLiteral("S21.G00.40.056");

// The service lines' work-place column.
constexpr int ColonneLieuTravail = 12;

// The text of a bound column of a row.
QString TexteColonne(const TAdaptateurListeEntites& A, const TEntiteBase& E, int Colonne)
{
    // A column beyond the bound ones gives an empty text, which the callers treat as "no code" and
    // show as an empty cell.
    if (Colonne < 0 || Colonne >= static_cast<int>(A.Colonnes().size()))
        return QString();
    // The text is read from the entity's member and not from the grid, so a caller that replaces
    // the displayed text still gets the raw code.
    const TDescripteurPropriete* p = A.Colonnes()[static_cast<std::size_t>(Colonne)].Propriete;
    return p ? TAdaptateurListeEntites::LireTexte(E, *p).toString() : QString();
}

// The row of a grid cell, nil on the titles or past the rows.
const TEntiteBase* LigneDeCellule(const TAdaptateurListeEntites& A, const TQELLiveGrid& G, int ARow)
{
    // Grid rows count the titles, adapter rows do not: with one title row, grid row 3 is element
    // 2, and grid row 0 gives -1, hence nil. Every display handler goes through this conversion.
    const int ligne = ARow - G.FixedRows();
    return ligne >= 0 && ligne < A.Count() ? A.Element(ligne) : nullptr;
}

// A command of a sub-block: its button and its context item share it.
QAction* Commande(QObject* Parent, const QString& Nom, const QString& Texte, int Image)
{
    auto* action = new QAction(Texte, Parent);
    action->setObjectName(Nom);
    action->setToolTip(Texte);
    action->setIcon(ImageListGlob().Icone(Image));
    // The image number is kept beside the icon, since a QAction gives back its icon but not the
    // number it was made from.
    action->setProperty("ImageIndex", Image);
    return action;
}

} // namespace

// ---- Creation ---------------------------------------------------------------------

TFrameContrat::TSousBloc& TFrameContrat::CreerSousBloc(TSousBloc& Bloc, QWidget* Hote, const QString& Panel,
                                                       const QString& Grille, const QString& Adaptateur,
                                                       const TDescripteurClasse& Classe, int NbEditables,
                                                       const QString& NomAjout, const QString& NomSuppression)
{
    // The layout is installed on Hote itself, so Hote must be a new widget without a layout;
    // hoteGroupe and hoteOnglet in CreerSousBlocs make one for each call. The button panel goes in
    // first and therefore stands above the grid.
    auto* mise = new QVBoxLayout(Hote);
    mise->setContentsMargins(0, 0, 0, 0);
    Bloc.Panel = new QWidget(Hote);
    Bloc.Panel->setObjectName(Panel);
    auto* boutons = new QHBoxLayout(Bloc.Panel);
    boutons->setContentsMargins(0, 0, 0, 0);
    mise->addWidget(Bloc.Panel);
    // CreerGrille also hands back the adapter through Bloc.Adaptateur, which the columns, the
    // drafts and the loaders all use afterwards. Nothing may touch the adapter before this call.
    Bloc.Grille = CreerGrille(Hote, Grille, Adaptateur, Classe, Bloc.Adaptateur, NbEditables);
    Bloc.Grille->setMinimumHeight(120);
    // An empty NomAjout makes a block that can only delete: Ajout stays null. MajBoutonsSousBlocs
    // allows for that, but the loop of CreerSousBlocs that fills the context menus uses Ajout
    // untested, so such a block must stay out of it.
    if (!NomAjout.isEmpty()) {
        // The action's name is the button's with its first eight characters, "XPBitBtn", replaced:
        // "XPBitBtnAjoutSusp" gives "ActionAjoutSusp". A button name with another prefix would be
        // cut in the wrong place.
        Bloc.Ajout = Commande(this, QStringLiteral("Action") + NomAjout.mid(8), QStringLiteral("Ajouter"), 44);
        CreerBouton(Bloc.Panel, NomAjout, Bloc.Ajout);
    }
    // Same naming rule as for the add command: "XPBitBtnSupprIp" gives "ActionSupprIp". Each block
    // has a delete command, so Suppression is used later without a null test.
    Bloc.Suppression =
        Commande(this, QStringLiteral("Action") + NomSuppression.mid(8), QStringLiteral("Supprimer"), 31);
    CreerBouton(Bloc.Panel, NomSuppression, Bloc.Suppression);
    // The stretch pushes the buttons to the left and must end the layout. CreerSousBlocs counts on
    // its being the last item when it adds one more button to the service lines' panel.
    boutons->addStretch();
    // The grid's context menu: the twins of the buttons.
    Bloc.Grille->setContextMenuPolicy(Qt::ActionsContextMenu);
    return Bloc;
}

// Builds the eight blocks, binds their columns, then creates the draft rows, the hooks and the
// commands. The tabs, the groups with their grid layouts, and FActionLieux must exist already. The
// FCopie pointers are still null at this point: each loader sets its own when it gives the adapter
// a list, so nothing here may use their target.
void TFrameContrat::CreerSousBlocs()
{
    // Adds a host across the four columns of a group's grid layout, at the given row: row 1 in the
    // provident group, row 0 in the others. The group's name must be a known one, as value() gives
    // null for any other and the layout is used at once.
    const auto hoteGroupe = [this](const char* Groupe, int Ligne) {
        auto* hote = new QWidget(FGroupes.value(QLatin1String(Groupe)));
        FGrillesGroupes.value(QLatin1String(Groupe))->addWidget(hote, Ligne, 0, 1, 4);
        return hote;
    };
    // The tab counterpart of hoteGroupe: the host is appended to the tab's own layout, so the tab
    // must be registered in FOnglets and already have a layout.
    const auto hoteOnglet = [this](const char* Onglet) {
        QWidget* onglet = FOnglets.value(QLatin1String(Onglet));
        auto* hote = new QWidget(onglet);
        onglet->layout()->addWidget(hote);
        return hote;
    };

    // The number in each call is the count of columns that ColonnesSousBlocs binds for that grid,
    // here 11. A column added there has to be counted here too. The provident grid's organism
    // column is locked separately, by its read-only handler.
    CreerSousBloc(FPrev, hoteGroupe("GroupBoxPrev", 1), QStringLiteral("PanelBtnPrev"),
                  QStringLiteral("QELLiveGridPrev"), QStringLiteral("AdapterBindSourcePrev"),
                  TAffiliationPrev::Descripteur(), 11, QStringLiteral("XPBitBtnAjouterPrev"),
                  QStringLiteral("XPBitBtnSupprIp"));
    // The count is 0 although two columns are bound: a pension row is not edited in its cells. It
    // is created through the menu of codes and otherwise only deleted.
    CreerSousBloc(FRetraiteComp, hoteGroupe("GroupBoxRetraiteComp", 0), QStringLiteral("PanelBtnRetraiteComp"),
                  QStringLiteral("QELLiveGridRetraiteComp"), QStringLiteral("AdapterBindSourceRetraiteComp"),
                  TAffiliationPrev::Descripteur(), 0, QStringLiteral("XPBitBtnAjouterRetraiteComp"),
                  QStringLiteral("XPBitBtnSupprRetraiteComp"));
    CreerSousBloc(FATort, hoteGroupe("GroupBoxAffilRetraiteATort", 0), QStringLiteral("PanelBtnAffilRetraiteATort"),
                  QStringLiteral("QELLiveGridAffilRetraiteATort"),
                  QStringLiteral("AdapterBindSourceAffilRetraiteATort"), TAffilRetraiteATort::Descripteur(), 2,
                  QStringLiteral("XPBitBtnAjouterAffilRetraiteATort"),
                  QStringLiteral("XPBitBtnSupprAffilRetraiteATort"));
    CreerSousBloc(FSuspension, hoteOnglet("TabSheetSuspension"), QStringLiteral("PanelBtnSuspension"),
                  QStringLiteral("QELLiveGridSuspension"), QStringLiteral("AdapterBindSourceSuspension"),
                  TDeclarationSuspensionTravail::Descripteur(), 5, QStringLiteral("XPBitBtnAjoutSusp"),
                  QStringLiteral("XPBitBtnSupprSusp"));
    CreerSousBloc(FPreavis, hoteOnglet("TabSheetPreavis"), QStringLiteral("PanelBtnPreavis"),
                  QStringLiteral("QELLiveGridPreavis"), QStringLiteral("AdapterBindSourcePreavis"),
                  TPreavis::Descripteur(), 3, QStringLiteral("XPBitBtnAjoutPreavis"),
                  QStringLiteral("XPBitBtnSupprPreavis"));
    CreerSousBloc(FAnciennete, hoteOnglet("TabSheetAnciennete"), QStringLiteral("PanelBtnAnc"),
                  QStringLiteral("QELLiveGridAnc"), QStringLiteral("AdapterBindSourceAnciennete"),
                  TAnciennete::Descripteur(), 3, QStringLiteral("XPBitBtnAjoutAnc"),
                  QStringLiteral("XPBitBtnSupprAnc"));
    CreerSousBloc(FPenibilite, hoteGroupe("GroupBoxPenibilite", 0), QStringLiteral("PanelBtnPenibilite"),
                  QStringLiteral("QELLiveGridPenibilite"), QStringLiteral("AdapterBindSourcePenibilite"),
                  TPenibilite::Descripteur(), 2, QStringLiteral("XPBitBtnAjoutPenibilite"),
                  QStringLiteral("XPBitBtnSupprPenibilite"));
    CreerSousBloc(FLignesService, hoteOnglet("TabSheetLigneService"), QStringLiteral("PanelBtnLigneService"),
                  QStringLiteral("QELLiveGridLigneService"), QStringLiteral("AdapterBindSourceLigneService"),
                  TLigneService::Descripteur(), 14, QStringLiteral("XPBitBtnAjouterLigneService"),
                  QStringLiteral("XPBitBtnSupprimerLigneService"));
    // The same action object as the frame's work-place command, so enabling or disabling it acts
    // on this button too.
    CreerBouton(FLignesService.Panel, QStringLiteral("XPBitBtnLsLieuTravail"), FActionLieux);
    // The stretch stays last.
    if (auto* boutons = static_cast<QHBoxLayout*>(FLignesService.Panel->layout())) {
        // The new button has landed after the stretch: add, delete, stretch, work places. Taking
        // the last item twice gives the button, then the stretch, and putting them back in that
        // order leaves the stretch at the end. takeAt does not delete the items, so they can be
        // added again.
        QLayoutItem* bouton = boutons->takeAt(boutons->count() - 1);
        QLayoutItem* ressort = boutons->takeAt(boutons->count() - 1);
        boutons->addItem(bouton);
        boutons->addItem(ressort);
    }

    // The menu starts empty; ChargerMenuRetraiteComp fills it once a declaration is known, as its
    // entries depend on the cache and the phase.
    FMenuRetraiteComp = new QMenu(this);
    FMenuRetraiteComp->setObjectName(QStringLiteral("PopupMenuListeRetraiteComp"));
    FMenuRetraiteComp->setToolTipsVisible(true);

    // The context menus: the provident and pension grids only delete.
    FPrev.Grille->addAction(FPrev.Suppression);
    FRetraiteComp.Grille->addAction(FRetraiteComp.Suppression);
    // Button and context item share the action, so both take the new caption; the tooltip set by
    // Commande stays "Supprimer".
    FATort.Suppression->setText(QStringLiteral("Supprimer..."));
    for (TSousBloc* b : {&FATort, &FSuspension, &FPreavis, &FAnciennete, &FPenibilite, &FLignesService}) {
        b->Grille->addAction(b->Ajout);
        b->Grille->addAction(b->Suppression);
    }

    // The columns are bound before the hooks below are set, and before any list is given to an
    // adapter: the loaders run later, once a contract is chosen.
    ColonnesSousBlocs();

    using S = TServiceQelPaieAbstrait;
    using C = TCacheQelPaie;
    FPrev.Lignes =
        std::make_unique<TGrilleBrouillons>(*this, *FPrev.Adaptateur,
                                            TGrilleBrouillons::Operations<TAffiliationPrev>(
                                                *this, &C::GetAffiliationsPrevs, &S::SauverAffiliationPrev,
                                                &S::AjouterAffiliationPrev, &S::SupprimerAffiliationPrev, FCopiePrev));
    // Same cache list and same service calls as the provident grid: both kinds of affiliation are
    // TAffiliationPrev, told apart by the type of organism their link leads to. Only the filtered
    // copy differs.
    FRetraiteComp.Lignes = std::make_unique<TGrilleBrouillons>(
        *this, *FRetraiteComp.Adaptateur,
        TGrilleBrouillons::Operations<TAffiliationPrev>(*this, &C::GetAffiliationsPrevs, &S::SauverAffiliationPrev,
                                                        &S::AjouterAffiliationPrev, &S::SupprimerAffiliationPrev,
                                                        FCopieRetraiteComp));
    FATort.Lignes = std::make_unique<TGrilleBrouillons>(
        *this, *FATort.Adaptateur,
        TGrilleBrouillons::Operations<TAffilRetraiteATort>(*this, &C::GetAffilRetraitesATort,
                                                           &S::SauverAffilRetraiteATort, &S::AjouterAffilRetraiteATort,
                                                           &S::SupprimerAffilRetraiteATort, FCopieATort));
    FSuspension.Lignes = std::make_unique<TGrilleBrouillons>(
        *this, *FSuspension.Adaptateur,
        TGrilleBrouillons::Operations<TDeclarationSuspensionTravail>(
            *this, &C::GetDeclarationsSuspensions, &S::SauverDeclarationSuspension, &S::AjouterDeclarationSuspension,
            &S::SupprimerDeclarationSuspension, FCopieSuspension));
    FPreavis.Lignes = std::make_unique<TGrilleBrouillons>(
        *this, *FPreavis.Adaptateur,
        TGrilleBrouillons::Operations<TPreavis>(*this, &C::GetPreavis, &S::SauverPreavis, &S::AjouterPreavis,
                                                &S::SupprimerPreavis, FCopiePreavis));
    FAnciennete.Lignes = std::make_unique<TGrilleBrouillons>(
        *this, *FAnciennete.Adaptateur,
        TGrilleBrouillons::Operations<TAnciennete>(*this, &C::GetAnciennetes, &S::SauverAnciennete,
                                                   &S::AjouterAnciennete, &S::SupprimerAnciennete, FCopieAnciennete));
    FPenibilite.Lignes = std::make_unique<TGrilleBrouillons>(
        *this, *FPenibilite.Adaptateur,
        TGrilleBrouillons::Operations<TPenibilite>(*this, &C::GetPenibilites, &S::SauverPenibilite,
                                                   &S::AjouterPenibilite, &S::SupprimerPenibilite, FCopiePenibilite));
    {
        // The service lines are deleted by id.
        TGrilleBrouillons::TOperations o = TGrilleBrouillons::Operations<TLigneService>(
            *this, &C::GetLigneServices, &S::SauverLigneService, &S::AjouterLigneService, nullptr, FCopieLignesService);
        // Null was passed above for the delete operation, since this service call takes an id
        // where the others take the entity. The function must be set before o is moved into the
        // TGrilleBrouillons below. The cast holds because this adapter only receives lists of
        // TLigneService.
        o.Supprimer = [this](const TEntiteBase& E) {
            Cache()->Service().SupprimerLigneService(static_cast<const TLigneService&>(E).Id());
        };
        FLignesService.Lignes = std::make_unique<TGrilleBrouillons>(*this, *FLignesService.Adaptateur, std::move(o));
    }
    // Hardship rows wait for the contract's validation.
    FPenibilite.Lignes->SauverAuPost = false;

    // Gives, for a tab name, a function that brings that tab forward. Nom is kept as a bare
    // pointer, which is valid later only because the callers pass string literals.
    const auto onglet = [this](const char* Nom) { return [this, Nom] { MontrerOngletSousBloc(QLatin1String(Nom)); }; };
    // The wrongful affiliation is refused while its Option is empty; the last argument shows the
    // tab that holds the grid, so that the user sees the cell the message is about. Notices,
    // service lines and hardship rows get no such code.
    FATort.Lignes->SetCode({QStringLiteral("Option"), MessageCodeATort, FATort.Grille, onglet("TabSheetOrganisme")});
    FSuspension.Lignes->SetCode(
        {QStringLiteral("Motif"), MessageMotif, FSuspension.Grille, onglet("TabSheetSuspension")});
    FAnciennete.Lignes->SetCode(
        {QStringLiteral("TypeAnc"), MessageTypeAnciennete, FAnciennete.Grille, onglet("TabSheetAnciennete")});

    // The pension block is left out because its own hook, set next, also reloads the wrongful
    // affiliations. The notices' hook set here is replaced further down by one that records the
    // type as well.
    for (TSousBloc* b : {&FPrev, &FATort, &FSuspension, &FPreavis, &FAnciennete, &FPenibilite, &FLignesService})
        b->Lignes->SurChangement = [this] { MajBoutonsSousBlocs(); };
    // The wrongful affiliations shown are always those of the current
    // pension row.
    FRetraiteComp.Lignes->SurChangement = [this] {
        // The buttons follow the new current row first; ChargerAffilRetraiteATort then changes the
        // wrongful list and updates them again for it.
        MajBoutonsSousBlocs();
        ChargerAffilRetraiteATort();
    };
    // A pension affiliation's wrongful affiliations go with it.
    FRetraiteComp.Lignes->SurAvantSuppression = [this](const TEntiteBase& E) {
        // A row with id 0 has not been stored, so no wrongful affiliation can point to it. Going
        // on with 0 would also pick up any cached row whose AffiliationPrevId is 0.
        const qint64 id = static_cast<const TAffiliationPrev&>(E).Id();
        if (id == 0)
            return;
        // The wrongful grid is emptied before its rows leave the cache, so it no longer shows rows
        // that are about to be removed.
        FATort.Adaptateur->Vider();
        auto& liste = Cache()->GetAffilRetraitesATort(Dsn()->Id());
        // The search starts again after each removal instead of walking a list that shrinks under
        // the loop. With two matching rows it finds one, then the other, and the third search
        // returns null and ends it. Extract must therefore run on every pass, or the loop would
        // not finish.
        while (const TAffilRetraiteATort* a =
                   liste.Trouver([id](const TAffilRetraiteATort& A) { return A.AffiliationPrevId() == id; })) {
            // A row with id 0 is unknown to the service and only has to leave the cache list.
            if (a->Id() != 0)
                Cache()->Service().SupprimerAffilRetraiteATort(*a);
            // Extracted after the service call, which still reads the row. If the service raises,
            // the row stays in the cache as it stays in storage.
            liste.Extract(a);
        }
    };
    // A notice whose type became 60 or 90 has no dates.
    FPreavis.Lignes->SurChangement = [this] {
        // Remembers the type of the row that has just become current or been posted; the hook
        // below compares with it to tell a changed type from an unchanged one. With no current row
        // the type is empty.
        const auto* p = FPreavis.Adaptateur->CourantDe<TPreavis>();
        FTypePreavisAvant = p ? p->TypePreavis() : QString();
        MajBoutonsSousBlocs();
    };
    // Dates are cleared only when the type has changed since FTypePreavisAvant was recorded. A row
    // whose type was already 60 keeps the dates it holds when it is posted again, while one moved
    // from another code to 60 loses both.
    FPreavis.Adaptateur->SurAvantPost = [this](TAdaptateurListeEntites&) {
        auto* p = FPreavis.Adaptateur->CourantDe<TPreavis>();
        if (!p || p->TypePreavis() == FTypePreavisAvant)
            return;
        if (p->TypePreavis() == u"60" || p->TypePreavis() == u"90") {
            // 0 stands for "no date", as it does in the frame's date controls. This is done before
            // the post, so the row is stored without dates in the same save.
            p->SetDateDeb(0);
            p->SetDateFin(0);
        }
    };

    // The commands.
    connect(FPrev.Ajout, &QAction::triggered, this, [this] {
        // The provident affiliation has no code, hence the empty option. AjouterAffiliation adds
        // to the DSN's cache list and not to the grid's filtered copy, so the copy has to be
        // rebuilt to show the new row; after a cancelled choice the reload finds the same rows.
        Executer([this] {
            AjouterAffiliation({TypeComplementaire}, QString());
            ChargerPrevoyances();
        });
    });
    connect(FPrev.Suppression, &QAction::triggered, this, [this] { Executer([this] { SupprimerPrevoyance(); }); });
    // popup() returns at once, before anything is chosen. The choice comes later through the menu
    // item's own signal, which is why ChargerMenuRetraiteComp wraps that handler in Executer as
    // well.
    connect(FRetraiteComp.Ajout, &QAction::triggered, this, [this] {
        Executer([this] {
            ChargerMenuRetraiteComp();
            FMenuRetraiteComp->popup(QCursor::pos());
        });
    });
    connect(FRetraiteComp.Suppression, &QAction::triggered, this,
            [this] { Executer([this] { SupprimerRetraiteComp(); }); });
    connect(FATort.Ajout, &QAction::triggered, this, [this] { Executer([this] { AjouterAffilRetraiteATort(); }); });
    connect(FATort.Suppression, &QAction::triggered, this, [this] {
        Executer([this] { FATort.Lignes->Supprimer(QStringLiteral("Voulez-vous supprimer l'affiliation à tort ?")); });
    });
    connect(FSuspension.Ajout, &QAction::triggered, this, [this] {
        Executer([this] {
            // The period is worked out before the row is created and copied into the initialiser.
            // A new suspension thus covers the whole declared period until the user narrows it;
            // its motif is left for the user, who must give one before the row is stored.
            const TPeriode periode = PeriodeDeclaration(*Cache(), *Dsn());
            FSuspension.Lignes->Ajouter([this, periode](TEntiteBase& E) {
                auto& s = static_cast<TDeclarationSuspensionTravail&>(E);
                s.SetDsnId(Dsn()->Id());
                // Suspensions and notices hang on the contract's ContratId together with the DSN's
                // id, whereas seniority, hardship rows and service lines hang on the declared
                // contract's own Id. ChargerSuspension filters on the same member: with the other
                // id, the row would vanish from the grid at the next load.
                s.SetContratId(FDeclarationContrat->ContratId());
                s.SetDateDeb(periode.Deb);
                s.SetDateFin(periode.Fin);
            });
        });
    });
    connect(FSuspension.Suppression, &QAction::triggered, this, [this] {
        Executer([this] {
            FSuspension.Lignes->Supprimer(QStringLiteral("Voulez vous supprimer cette suspension de contrat ?"));
        });
    });
    connect(FPreavis.Ajout, &QAction::triggered, this, [this] {
        Executer([this] {
            // The dates proposed are those of the declared period, with the start moved up to the
            // contract's when that is later. With a period from day 45292 and a contract from day
            // 45306, the notice starts on 45306; a contract from 40000 leaves 45292. floor drops
            // any fraction of a day before the comparison.
            const TPeriode periode = PeriodeDeclaration(*Cache(), *Dsn());
            FPreavis.Lignes->Ajouter([this, periode](TEntiteBase& E) {
                auto& p = static_cast<TPreavis&>(E);
                p.SetContratId(FDeclarationContrat->ContratId());
                p.SetDsnId(Dsn()->Id());
                // Not before the contract starts.
                p.SetDateDeb(std::max(std::floor(FDeclarationContrat->DateDeb()), std::floor(periode.Deb)));
                p.SetDateFin(periode.Fin);
            });
        });
    });
    // Tells the user when there is no current row, and otherwise asks the question and deletes.
    // The handlers below copy this lambda, since it is local and they run long after the method
    // has returned; the blocks passed by reference are members of the frame.
    const auto supprimerSiLigne = [this](TSousBloc& Bloc, const QString& Aucun, const QString& Question) {
        if (!Bloc.Adaptateur->Courant()) {
            QelMessageDlg::Afficher(Aucun, mtInformation, mbOK, 0, 0, this);
            return;
        }
        Bloc.Lignes->Supprimer(Question);
    };
    connect(FPreavis.Suppression, &QAction::triggered, this, [this, supprimerSiLigne] {
        Executer([this, supprimerSiLigne] {
            supprimerSiLigne(FPreavis, QStringLiteral("Aucun préavis à supprimer."),
                             QStringLiteral("Voulez vous supprimer ce préavis ?"));
        });
    });
    connect(FAnciennete.Ajout, &QAction::triggered, this, [this] {
        Executer([this] {
            // The first cell is opened only if Ajouter really added a row; when it declines, the
            // focus stays where it is.
            if (FAnciennete.Lignes->Ajouter([this](TEntiteBase& E) {
                    static_cast<TAnciennete&>(E).SetDeclarationContratId(FDeclarationContrat->Id());
                }))
                EditerDerniereLigne(FAnciennete);
        });
    });
    connect(FAnciennete.Suppression, &QAction::triggered, this, [this, supprimerSiLigne] {
        Executer([this, supprimerSiLigne] {
            supprimerSiLigne(FAnciennete, QStringLiteral("Aucune ancienneté à supprimer."),
                             QStringLiteral("Voulez vous supprimer cette ancienneté ?"));
        });
    });
    connect(FPenibilite.Ajout, &QAction::triggered, this, [this] {
        Executer([this] {
            // The new row is tied to the declared contract but waits in the grid: with
            // SauverAuPost false, it is stored only by ValiderPenibilite.
            FPenibilite.Lignes->Ajouter([this](TEntiteBase& E) {
                static_cast<TPenibilite&>(E).SetDeclarationContratId(FDeclarationContrat->Id());
            });
        });
    });
    connect(FPenibilite.Suppression, &QAction::triggered, this, [this, supprimerSiLigne] {
        Executer([this, supprimerSiLigne] {
            supprimerSiLigne(FPenibilite, QStringLiteral("Aucun facteur de pénibilité à supprimer."),
                             QStringLiteral("Voulez-vous supprimer ce facteur de pénibilité ?"));
        });
    });
    connect(FLignesService.Ajout, &QAction::triggered, this, [this] {
        Executer([this] {
            // Only the link to the declared contract is preset. ChargerLignesService filters on
            // that member, so a row without it would not be found again.
            if (FLignesService.Lignes->Ajouter([this](TEntiteBase& E) {
                    static_cast<TLigneService&>(E).SetDeclarationContratId(FDeclarationContrat->Id());
                }))
                EditerDerniereLigne(FLignesService);
        });
    });
    connect(FLignesService.Suppression, &QAction::triggered, this, [this] {
        Executer([this] {
            FLignesService.Lignes->Supprimer(QStringLiteral("Voulez vous supprimer cette ligne de service ?"));
        });
    });
    // The work places are offered again as the column is entered.
    connect(FLignesService.Grille->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& Courant) {
                // The index is invalid when the grid has no current cell, and there is no cache
                // before the first load, which ChargerListeLieuxTravail does not test for itself.
                // Qt ties this connection to the selection model the grid has now: giving the grid
                // another model would silently lose it.
                if (Courant.isValid() && Courant.column() == ColonneLieuTravail && Cache())
                    ChargerListeLieuxTravail();
            });
}

// The order of the AjouterColonne calls on an adapter fixes the column numbers, counted from 0.
// The grid settings, the label handlers, the read-only rules, ListesValeursSousBlocs and
// ColonneLieuTravail all refer to columns by these numbers, so inserting a column means shifting
// each of them.
void TFrameContrat::ColonnesSousBlocs()
{
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment droite = Qt::AlignRight | Qt::AlignVCenter;
    {
        TAdaptateurListeEntites& a = *FPrev.Adaptateur;
        // The member holds the id of a link, not a name; the display handler further down turns it
        // into the organism's label and reference.
        a.AjouterColonne(QStringLiteral("DeclarationContratCaisseId"), QStringLiteral("Organisme"), 300);
        a.AjouterColonne(QStringLiteral("Option"), QStringLiteral("Option"), 100);
        a.AjouterColonne(QStringLiteral("Population"), QStringLiteral("Population"), 100);
        a.AjouterColonne(QStringLiteral("NbEnfant"), QStringLiteral("Nb. enfants à charge"), 140);
        a.AjouterColonne(QStringLiteral("NbAd"), QStringLiteral("Nb. ayants-droit attachés contrat"), 100);
        a.AjouterColonne(QStringLiteral("NbAdAdulte"), QStringLiteral("Nb. ayants-droit conj. / conc"), 100);
        a.AjouterColonne(QStringLiteral("NbAdEnfant"), QStringLiteral("Nb. adh. enfants"), 100);
        a.AjouterColonne(QStringLiteral("NbAdAutre"), QStringLiteral("Nb. autres adh."), 100);
        a.AjouterColonne(QStringLiteral("IdTech"), QStringLiteral("Id. technique"), 90, droite);
        a.AjouterColonne(QStringLiteral("DateDeb"), QStringLiteral("Date de début"), 110, centre);
        a.AjouterColonne(QStringLiteral("DateFin"), QStringLiteral("Date de fin"), 110, centre);
        // Column 9 is DateDeb and column 10 DateFin, IdTech being column 8. The columns given no
        // kind here stay plain text.
        FPrev.Grille->AjouterColonne(9, ncDate);
        FPrev.Grille->AjouterColonne(10, ncDate);
    }
    {
        TAdaptateurListeEntites& a = *FRetraiteComp.Adaptateur;
        // The code comes first and the organism second, the reverse of the provident grid: a
        // handler copied from one grid to the other has to swap its column numbers.
        a.AjouterColonne(QStringLiteral("Option"), QStringLiteral("Code"), 512);
        a.AjouterColonne(QStringLiteral("DeclarationContratCaisseId"), QStringLiteral("Caisse"), 320);
    }
    {
        TAdaptateurListeEntites& a = *FATort.Adaptateur;
        a.AjouterColonne(QStringLiteral("Option"), QStringLiteral("Code"), 512);
        a.AjouterColonne(QStringLiteral("RefAdheEmployeur"), QStringLiteral("Ref. adh. emp."), 100);
        // The code is picked from the rubric's values. Column 1 is typed freely, and
        // ChargerAffilRetraiteATort hides it according to the DSN's year.
        FATort.Grille->AjouterColonne(0, ncChoix);
    }
    {
        TAdaptateurListeEntites& a = *FSuspension.Adaptateur;
        a.AjouterColonne(QStringLiteral("Motif"), QStringLiteral("Motif"), 150);
        a.AjouterColonne(QStringLiteral("DateDeb"), QStringLiteral("Date de début"), 110, centre);
        a.AjouterColonne(QStringLiteral("DateFin"), QStringLiteral("Date de fin"), 110, centre);
        a.AjouterColonne(QStringLiteral("NbJourSusFrac"), QStringLiteral("Nb. jrs. frac."), 80, droite);
        a.AjouterColonne(QStringLiteral("FpPosDetach"), QStringLiteral("[FP] Pos. de détach."), 200);
        FSuspension.Grille->AjouterColonne(0, ncChoix);
        FSuspension.Grille->AjouterColonne(1, ncDate);
        FSuspension.Grille->AjouterColonne(2, ncDate);
        FSuspension.Grille->AjouterColonne(3, ncMontant);
        FSuspension.Grille->AjouterColonne(4, ncChoix);
    }
    {
        TAdaptateurListeEntites& a = *FPreavis.Adaptateur;
        a.AjouterColonne(QStringLiteral("TypePreavis"), QStringLiteral("Type"), 80);
        a.AjouterColonne(QStringLiteral("DateDeb"), QStringLiteral("Date de début"), 110);
        a.AjouterColonne(QStringLiteral("DateFin"), QStringLiteral("Date de fin"), 110);
        FPreavis.Grille->AjouterColonne(0, ncChoix);
        FPreavis.Grille->AjouterColonne(1, ncDate);
        FPreavis.Grille->AjouterColonne(2, ncDate);
    }
    {
        TAdaptateurListeEntites& a = *FAnciennete.Adaptateur;
        a.AjouterColonne(QStringLiteral("TypeAnc"), QStringLiteral("Type"), 80);
        a.AjouterColonne(QStringLiteral("Unite"), QStringLiteral("Unité"), 120);
        a.AjouterColonne(QStringLiteral("Valeur"), QStringLiteral("Valeur"), 80, droite);
        FAnciennete.Grille->AjouterColonne(0, ncChoix);
        FAnciennete.Grille->AjouterColonne(1, ncChoix);
    }
    {
        TAdaptateurListeEntites& a = *FPenibilite.Adaptateur;
        a.AjouterColonne(QStringLiteral("Facteur"), QStringLiteral("Facteur d'exposition"), 200);
        a.AjouterColonne(QStringLiteral("AnneeRatt"), QStringLiteral("Année de rattachement"), 140, droite);
        // Only the factor is picked from a list; the year is typed.
        FPenibilite.Grille->AjouterColonne(0, ncChoix);
    }
    {
        TAdaptateurListeEntites& a = *FLignesService.Adaptateur;
        a.AjouterColonne(QStringLiteral("DateDebut"), QStringLiteral("Début"), 110, centre);
        a.AjouterColonne(QStringLiteral("DateFin"), QStringLiteral("Fin"), 110, centre);
        a.AjouterColonne(QStringLiteral("GenreNavigation"), QStringLiteral("Genre de navigation"), 200);
        a.AjouterColonne(QStringLiteral("QuotTrav"), QStringLiteral("Unité de quotité de travail"), 200);
        a.AjouterColonne(QStringLiteral("TpsTvl"), QStringLiteral("Quotité de travail"), 120, droite);
        a.AjouterColonne(QStringLiteral("TpsTvlRef"), QStringLiteral("Quotité travail de réf."), 120, droite);
        a.AjouterColonne(QStringLiteral("Modalite"), QStringLiteral("Modalité"), 150);
        a.AjouterColonne(QStringLiteral("CatClass"), QStringLiteral("Cat. de classement"), 120);
        a.AjouterColonne(QStringLiteral("CatService"), QStringLiteral("Catégorie de service"), 200);
        a.AjouterColonne(QStringLiteral("LibEmploi"), QStringLiteral("Libellé d'emploi"), 200);
        a.AjouterColonne(QStringLiteral("Numero"), QStringLiteral("Numéro"), 76);
        a.AjouterColonne(QStringLiteral("CpNonPris"), QStringLiteral("CP non pris"), 76, droite);
        a.AjouterColonne(QStringLiteral("LieuTravailId"), QStringLiteral("Lieu de travail"), 100);
        a.AjouterColonne(QStringLiteral("DateFinPrev"), QStringLiteral("Fin prévisionnelle"), 110, centre);
        TQELLiveGrid& g = *FLignesService.Grille;
        g.AjouterColonne(0, ncDate);
        g.AjouterColonne(1, ncDate);
        g.AjouterColonne(2, ncChoix);
        g.AjouterColonne(3, ncChoix);
        g.AjouterColonne(4, ncMontant);
        g.AjouterColonne(5, ncMontant);
        g.AjouterColonne(6, ncChoix);
        g.AjouterColonne(8, ncChoix);
        g.AjouterColonne(11, ncMontant);
        // ColonneLieuTravail has to remain the position of LieuTravailId, the thirteenth column
        // and so number 12. ZeroVide is for rows without a work place, whose id is 0.
        g.AjouterColonne(ColonneLieuTravail, ncChoix).ZeroVide = true;
        g.AjouterColonne(13, ncDate);
    }
    for (TSousBloc* b :
         {&FPrev, &FRetraiteComp, &FATort, &FSuspension, &FPreavis, &FAnciennete, &FPenibilite, &FLignesService}) {
        // Done once the columns are complete: the grid is first tied to its adapter, then the
        // columns are widened to their titles.
        LierGrilleAdaptateur(*b->Grille, *b->Adaptateur);
        ElargirColonnesAuxTitres(*b->Grille, *b->Adaptateur);
    }

    // The cells that show other than their member's text.
    LibellesCodes(FSuspension, {{0, RubriqueMotifSuspension}, {4, RubriquePositionDetachement}}, false);
    LibellesCodes(FPreavis, {{0, RubriqueTypePreavis}}, false);
    // Seniority labels are looked up in phase 3 at least: phase 2 is raised to 3, phase 4 stays 4.
    // ListesValeursSousBlocs applies the same floor to the values offered, so that each code
    // offered also finds its label.
    LibellesCodes(FAnciennete, {{0, RubriqueTypeAnciennete}, {1, RubriqueUniteAnciennete}}, true);
    LibellesCodes(
        FLignesService,
        {{2, RubriqueGenreNavigation}, {3, RubriqueUniteQuotite}, {6, RubriqueModalite}, {8, RubriqueCategorieService}},
        false);
    // Only the organism column is replaced; in the others Texte keeps the value it came with. On
    // the title row there is no entity, so the title is left alone.
    FPrev.Grille->SurGetTexteAffichage = [this](TQELCustomStringGrid&, int ACol, int ARow, QString& Texte) {
        const auto* a = static_cast<const TAffiliationPrev*>(LigneDeCellule(*FPrev.Adaptateur, *FPrev.Grille, ARow));
        if (a && ACol == 0)
            Texte = LibelleLienCaisse(a->DeclarationContratCaisseId(), true);
    };
    FRetraiteComp.Grille->SurGetTexteAffichage = [this](TQELCustomStringGrid&, int ACol, int ARow, QString& Texte) {
        const auto* a = static_cast<const TAffiliationPrev*>(
            LigneDeCellule(*FRetraiteComp.Adaptateur, *FRetraiteComp.Grille, ARow));
        // The grid can be painted before a contract is loaded, when there is no cache or DSN to
        // look labels up in.
        if (!a || !Cache() || !Dsn())
            return;
        if (ACol == 0) {
            Texte = a->Option().isEmpty()
                ? QString()
                : LibelleDsnSegment(*Cache(), RubriqueRetraiteComp, a->Option(), Dsn()->Phase());
        } else if (ACol == 1) {
            // The link's id is the text shown if the search below fails, because the link or its
            // organism is not in the lists. The list itself is null until ChargerRetraiteComp has
            // run once.
            Texte = QString::number(a->DeclarationContratCaisseId());
            const qint64 lien = a->DeclarationContratCaisseId();
            const TDeclarationContratCaisse* dcc = FListeContratRetraite
                ? FListeContratRetraite->Trouver([lien](const TDeclarationContratCaisse& D) { return D.Id() == lien; })
                : nullptr;
            if (!dcc)
                return;
            // FListeCaisseRetraite is used without a null test: a link was found, so
            // ChargerRetraiteComp has run, and it sets the organism list before the link list.
            const qint64 caisse = dcc->DeclarationCaisseId();
            if (const TDeclarationCaisse* dc =
                    FListeCaisseRetraite->Trouver([caisse](const TDeclarationCaisse& D) { return D.Id() == caisse; }))
                Texte = dc->LibAffichage();
        }
    };
    // This grid needs two kinds of lookup in one handler: the work place by its id and the four
    // code columns by their rubrics.
    FLignesService.Grille->SurGetTexteAffichage = [this](TQELCustomStringGrid& G, int ACol, int ARow, QString& Texte) {
        const TEntiteBase* e = LigneDeCellule(*FLignesService.Adaptateur, *FLignesService.Grille, ARow);
        if (!e || !Cache() || !Dsn())
            return;
        if (ACol == ColonneLieuTravail) {
            // The number before the text's first blank is the place's id.
            const QString texte = G.Cells(ACol, ARow).section(u' ', 0, 0);
            // Text that does not start with a number converts to 0, which is handled like "no work
            // place". "42" and "42 - x" both give 42.
            const qint64 id = texte.toLongLong();
            // Cleared before the search, so a place that is no longer in the cache's list shows an
            // empty cell and not its bare id. The stored id is not touched.
            Texte.clear();
            if (id != 0)
                if (const auto* l =
                        Cache()->LieuxTravail().Trouver([id](const TLieuTravail& L) { return L.Id() == id; }))
                    Texte = l->LibAffichage();
            return;
        }
        // The columns and rubrics must be the same as this grid's rows in ListesValeursSousBlocs.
        // The table is static and holds pointers, which is possible because the rubrics are
        // constants that live as long as the program.
        static const std::pair<int, const QString*> rubriques[] = {{2, &RubriqueGenreNavigation},
                                                                   {3, &RubriqueUniteQuotite},
                                                                   {6, &RubriqueModalite},
                                                                   {8, &RubriqueCategorieService}};
        for (const auto& [colonne, rubrique] : rubriques)
            if (colonne == ACol) {
                // The code comes from the row's member, not from the displayed text, which may
                // already be a label. An empty code gives an empty cell without a lookup.
                const QString code = TexteColonne(*FLignesService.Adaptateur, *e, ACol);
                Texte = code.isEmpty() ? QString() : LibelleDsnSegment(*Cache(), *rubrique, code, Dsn()->Phase());
            }
    };

    // The provident grid's organism column is read-only.
    FPrev.Grille->SurGetLectureSeule = [this](TQELCustomStringGrid&, int ACol, int, bool& LectureSeuleCellule) {
        // An empty grid is locked too, as there is no row for an edit to go to.
        LectureSeuleCellule = LectureSeule() || FPrev.Adaptateur->Count() == 0 || ACol == 0;
    };
    // The employer's reference only for IRCANTEC.
    FATort.Grille->SurGetLectureSeule = [this](TQELCustomStringGrid&, int ACol, int ARow, bool& LectureSeuleCellule) {
        const auto* a =
            static_cast<const TAffilRetraiteATort*>(LigneDeCellule(*FATort.Adaptateur, *FATort.Grille, ARow));
        // The test uses the row's own code, so two rows may differ: with "IRCANTEC" the reference
        // can be typed, with "RETA" it is locked. Column 0 stays open on every row of an editable
        // declaration. The title row and the space past the last row have no entity and are
        // locked.
        LectureSeuleCellule = LectureSeule() || !a || ACol > 1 || (ACol == 1 && a->Option() != u"IRCANTEC");
    };
}

// Installs a display handler that shows labels for the listed columns of one grid. It takes the
// place of any handler the grid had, so all the columns of a grid must be given in one call. The
// pairs are copied into the handler, and only a pointer to the block is kept, which must therefore
// be a member of the frame.
void TFrameContrat::LibellesCodes(TSousBloc& Bloc, std::vector<std::pair<int, QString>> Colonnes, bool PhaseAuMoins3)
{
    TSousBloc* bloc = &Bloc;
    Bloc.Grille->SurGetTexteAffichage = [this, bloc, Colonnes, PhaseAuMoins3](TQELCustomStringGrid&, int ACol, int ARow,
                                                                              QString& Texte) {
        const TEntiteBase* e = LigneDeCellule(*bloc->Adaptateur, *bloc->Grille, ARow);
        if (!e || !Cache() || !Dsn())
            return;
        for (const auto& [colonne, rubrique] : Colonnes)
            if (colonne == ACol) {
                const QString code = TexteColonne(*bloc->Adaptateur, *e, ACol);
                // The phase is read at each display, so the labels follow the DSN that is loaded
                // at that moment.
                const qint32 phase = PhaseAuMoins3 ? std::max<qint32>(3, Dsn()->Phase()) : Dsn()->Phase();
                Texte = code.isEmpty() ? QString() : LibelleDsnSegment(*Cache(), rubrique, code, phase);
            }
    };
}

// ---- Loading ---------------------------------------------------------------------

void TFrameContrat::ListesValeursSousBlocs()
{
    const qint32 phase = Dsn()->Phase();
    // One entry for each column declared ncChoix in ColonnesSousBlocs, except the work places,
    // which do not come from a rubric and are filled at the end. A new choice column needs its row
    // here, or it will offer nothing.
    const std::tuple<TQELLiveGrid*, int, QString, qint32> listes[] = {
        {FATort.Grille, 0, RubriqueRetraiteComp, phase},
        {FSuspension.Grille, 0, RubriqueMotifSuspension, phase},
        {FSuspension.Grille, 4, RubriquePositionDetachement, phase},
        {FPreavis.Grille, 0, RubriqueTypePreavis, phase},
        {FAnciennete.Grille, 0, RubriqueTypeAnciennete, std::max<qint32>(3, phase)},
        {FAnciennete.Grille, 1, RubriqueUniteAnciennete, std::max<qint32>(3, phase)},
        {FPenibilite.Grille, 0, RubriqueFacteurPenibilite, phase},
        {FLignesService.Grille, 2, RubriqueGenreNavigation, phase},
        {FLignesService.Grille, 3, RubriqueUniteQuotite, phase},
        {FLignesService.Grille, 6, RubriqueModalite, phase},
        {FLignesService.Grille, 8, RubriqueCategorieService, phase},
    };
    for (const auto& [grille, colonne, rubrique, p] : listes) {
        // Emptied first because the fill may find nothing: the values of the DSN shown before,
        // perhaps in another phase, would otherwise still be offered.
        grille->Colonnes()[static_cast<std::size_t>(colonne)].ListeValeurs.clear();
        // A rubric without values in the phase: the codes show as they are.
        TListeValeurDSN::EssayerChargerListeLiveGrid(*grille, colonne, *Cache(), rubrique, p);
    }
    ChargerListeLieuxTravail();
}

void TFrameContrat::ChargerListeLieuxTravail()
{
    QStringList lieux;
    // Each entry is "id=caption", for example "42=A1 - Rue Haute": the part before the equals sign
    // is what the row keeps, and the display handler later finds the place again by that id.
    for (const auto& l : Cache()->LieuxTravail())
        lieux << QString::number(l->Id()) + u'=' + l->Code() + QStringLiteral(" - ") + l->LibVoie();
    // The whole list is replaced, so places added or removed since the last call are followed.
    FLignesService.Grille->Colonnes()[static_cast<std::size_t>(ColonneLieuTravail)].ListeValeurs = lieux;
}

// Needs the cache, the DSN and FDeclarationContrat to be set, as most of the loaders use them
// untested. The values offered are filled before the rows, and the pension rows come before the
// wrongful affiliations, which depend on the current pension row. Hardship rows are not part of
// this and have their own loader.
void TFrameContrat::ChargerSousBlocs()
{
    ListesValeursSousBlocs();
    ChargerLignesService();
    ChargerSuspension();
    ChargerPreavis();
    ChargerAnciennete();
    ChargerMenuRetraiteComp();
    ChargerRetraiteComp();
    ChargerAffilRetraiteATort();
    ChargerPrevoyances();
    MajBoutonsSousBlocs();
}

// An affiliation does not carry the type of its organism, so it is found in two steps: the
// organisms of type 9, then the links towards them. If organism 5 has type 9 and link 31 leads to
// it, the contract's affiliations on link 31 are kept.
void TFrameContrat::ChargerPrevoyances()
{
    const qint64 dsnId = Dsn()->Id();
    const qint64 contrat = FDeclarationContrat->Id();
    // The DSN's links towards a complementary organism.
    QSet<qint64> caisses;
    for (const auto& c : Cache()->GetDeclarationsCaisses(dsnId))
        if (c->TypeCaisse() == TypeComplementaire)
            caisses.insert(c->Id());
    QSet<qint64> liens;
    for (const auto& l : Cache()->GetDeclarationsContratsCaisses(dsnId))
        if (caisses.contains(l->DeclarationCaisseId()))
            liens.insert(l->Id());
    auto copie = Cache()->GetAffiliationsPrevs(dsnId).SousEnsemble([contrat, &liens](const TAffiliationPrev& A) {
        return A.DeclarationContratId() == contrat && liens.contains(A.DeclarationContratCaisseId());
    });
    // The pointer is taken before the move, which leaves copie empty. The adapter owns the list
    // from then on, so FCopiePrev is valid only until the adapter is given another list; the other
    // loaders follow the same order.
    FCopiePrev = copie.get();
    FPrev.Adaptateur->SetListe(std::move(copie));
    // The label and the grid exclude each other, so this has to be decided again after each change
    // in the number of rows.
    const bool lignes = FPrev.Adaptateur->Count() > 0;
    FLabelSansPrevoyance->setVisible(!lignes);
    FPrev.Grille->setVisible(lignes);
    FPrev.Panel->setVisible(lignes);
    // A row is made current before the buttons are updated, because the delete command is enabled
    // only when there is one.
    FPrev.Adaptateur->First();
    MajBoutonsSousBlocs();
}

// Same path from organisms to links to affiliations as in ChargerPrevoyances, with the pension
// types. The two intermediate lists are kept in members because the grid's display handler looks
// up the organism's name in them at each painting.
void TFrameContrat::ChargerRetraiteComp()
{
    const qint64 dsnId = Dsn()->Id();
    const qint64 contrat = FDeclarationContrat->Id();
    FListeCaisseRetraite = Cache()->GetDeclarationsCaisses(dsnId).SousEnsemble(
        [](const TDeclarationCaisse& C) { return TypesRetraite.contains(C.TypeCaisse()); });
    QSet<qint64> caisses;
    for (int i = 0; i < FListeCaisseRetraite->Count(); ++i)
        caisses.insert(FListeCaisseRetraite->Items(i)->Id());
    // The organism list has to be rebuilt first: the links kept are those leading to one of its
    // organisms.
    FListeContratRetraite = Cache()->GetDeclarationsContratsCaisses(dsnId).SousEnsemble(
        [&caisses](const TDeclarationContratCaisse& L) { return caisses.contains(L.DeclarationCaisseId()); });
    QSet<qint64> liens;
    for (int i = 0; i < FListeContratRetraite->Count(); ++i)
        liens.insert(FListeContratRetraite->Items(i)->Id());
    // The organism's type decides which grid shows an affiliation. One whose link is missing, or
    // leads to a type that is neither 9 nor in TypesRetraite, appears in neither grid and simply
    // stays in the cache.
    auto copie = Cache()->GetAffiliationsPrevs(dsnId).SousEnsemble([contrat, &liens](const TAffiliationPrev& A) {
        return A.DeclarationContratId() == contrat && liens.contains(A.DeclarationContratCaisseId());
    });
    FCopieRetraiteComp = copie.get();
    FRetraiteComp.Adaptateur->SetListe(std::move(copie));
    MajBoutonsSousBlocs();
    // The pension list has just been replaced, so the wrongful rows on screen may belong to a row
    // that is no longer current.
    ChargerAffilRetraiteATort();
}

// Called on each change of the pension row as well as during a load, so it can come when no
// contract is set; it then leaves the grid as it is.
void TFrameContrat::ChargerAffilRetraiteATort()
{
    if (!Cache() || !Dsn() || !FDeclarationContrat)
        return;
    const auto* retraite = FRetraiteComp.Adaptateur->CourantDe<TAffiliationPrev>();
    // 0 stands both for no pension row and for one not stored yet. Either way the grid gets an
    // empty list, instead of the cached rows whose AffiliationPrevId would happen to be 0.
    const qint64 id = retraite ? retraite->Id() : 0;
    std::unique_ptr<TQelListe<TAffilRetraiteATort>> copie = id != 0
        ? Cache()->GetAffilRetraitesATort(Dsn()->Id()).SousEnsemble([id](const TAffilRetraiteATort& A) {
              return A.AffiliationPrevId() == id;
          })
        : std::make_unique<TQelListe<TAffilRetraiteATort>>(false);
    FCopieATort = copie.get();
    FATort.Adaptateur->SetListe(std::move(copie));
    // The employer's reference is declared up to 2024.
    int annee = 0, mois = 0, jour = 0;
    // Only the year of the DSN's month counts: December 2024 still shows the reference column,
    // January 2025 hides it. Hiding does not change the references already stored.
    DecodeDate(Dsn()->DateMois(), annee, mois, jour);
    const bool reference = annee <= 2024;
    FATort.Grille->setColumnHidden(1, !reference);
    if (reference)
        FATort.Grille->setColumnWidth(1, 100);
    MajBoutonsSousBlocs();
}

void TFrameContrat::ChargerSuspension()
{
    // This is the contract's ContratId, not the Id of the declared contract that the seniority and
    // service-line loaders use; it matches what the add command writes.
    const qint64 contrat = FDeclarationContrat->ContratId();
    auto copie =
        Cache()
            ->GetDeclarationsSuspensions(Dsn()->Id())
            .SousEnsemble([contrat](const TDeclarationSuspensionTravail& S) { return S.ContratId() == contrat; });
    FCopieSuspension = copie.get();
    FSuspension.Adaptateur->SetListe(std::move(copie));
    MajBoutonsSousBlocs();
}

void TFrameContrat::ChargerPreavis()
{
    const qint64 contrat = FDeclarationContrat->ContratId();
    const qint64 dsnId = Dsn()->Id();
    auto copie = Cache()->GetPreavis(dsnId).SousEnsemble(
        [contrat, dsnId](const TPreavis& P) { return P.ContratId() == contrat && P.DsnId() == dsnId; });
    FCopiePreavis = copie.get();
    FPreavis.Adaptateur->SetListe(std::move(copie));
    const auto* p = FPreavis.Adaptateur->CourantDe<TPreavis>();
    // Recorded here so that the first edit after a load is compared with the stored type. A type
    // left over from another contract would look like a change and could clear the dates of a 60
    // or 90 notice.
    FTypePreavisAvant = p ? p->TypePreavis() : QString();
    MajBoutonsSousBlocs();
}

void TFrameContrat::ChargerAnciennete()
{
    const qint64 contrat = FDeclarationContrat->Id();
    auto copie = Cache()->GetAnciennetes(Dsn()->Id()).SousEnsemble([contrat](const TAnciennete& A) {
        return A.DeclarationContratId() == contrat;
    });
    FCopieAnciennete = copie.get();
    FAnciennete.Adaptateur->SetListe(std::move(copie));
    MajBoutonsSousBlocs();
}

void TFrameContrat::ChargerPenibilite()
{
    // Unlike the seniority and service-line loaders, this one tests its context itself and does
    // nothing without a contract.
    if (!Cache() || !Dsn() || !FDeclarationContrat)
        return;
    const qint64 contrat = FDeclarationContrat->Id();
    auto copie = Cache()->GetPenibilites(Dsn()->Id()).SousEnsemble([contrat](const TPenibilite& P) {
        return P.DeclarationContratId() == contrat;
    });
    FCopiePenibilite = copie.get();
    FPenibilite.Adaptateur->SetListe(std::move(copie));
    MajBoutonsSousBlocs();
}

void TFrameContrat::ChargerLignesService()
{
    const qint64 contrat = FDeclarationContrat->Id();
    auto copie = Cache()->GetLigneServices(Dsn()->Id()).SousEnsemble([contrat](const TLigneService& L) {
        return L.DeclarationContratId() == contrat;
    });
    FCopieLignesService = copie.get();
    FLignesService.Adaptateur->SetListe(std::move(copie));
    MajBoutonsSousBlocs();
}

// Sets the state of all the sub-blocks' commands from two facts: whether the declaration is
// editable and whether the grid has a current row. It is called after each load and each change of
// row, and can be repeated freely.
void TFrameContrat::MajBoutonsSousBlocs()
{
    // The change hooks and the draft rows are set up late in CreerSousBlocs; until FPrev.Lignes
    // exists the blocks are incomplete and there is nothing to update.
    if (!FPrev.Lignes)
        return;
    const bool modifiable = !LectureSeule();
    for (TSousBloc* b :
         {&FPrev, &FRetraiteComp, &FATort, &FSuspension, &FPreavis, &FAnciennete, &FPenibilite, &FLignesService}) {
        if (b->Ajout)
            b->Ajout->setEnabled(modifiable);
        b->Suppression->setEnabled(modifiable && b->Adaptateur->Courant() != nullptr);
    }
    // A wrongful affiliation hangs on the current pension row.
    const auto* retraite = FRetraiteComp.Adaptateur->CourantDe<TAffiliationPrev>();
    // Must come after the loop, which has just enabled this command on the declaration alone. The
    // pension row has to be stored already, since its id is what the wrongful affiliation will
    // keep.
    FATort.Ajout->setEnabled(modifiable && retraite && retraite->Id() != 0);
    FAnciennete.Panel->setEnabled(modifiable);
    // The whole panel is switched because it also holds the work-place button, whose action the
    // loop above does not handle.
    FLignesService.Panel->setEnabled(modifiable);
}

// ---- Pension codes and affiliations ----------------------------------------------

QStringList TFrameContrat::ListeCodesRetraiteComp(QStringList Codes)
{
    // Only the first occurrence goes: "90000", "RETA", "90000" becomes "RETA", "90000". A list
    // without it comes back unchanged, and the caller's own list is not altered since Codes is a
    // copy.
    if (const qsizetype i = Codes.indexOf(CodeSansRetraiteComp); i >= 0)
        Codes.removeAt(i);
    return Codes;
}

QStringList TFrameContrat::CodesRubriqueRetraiteComp(TCacheQelPaie& Cache, qint32 Phase)
{
    QStringList codes;
    // A rubric without values in this phase gives a null list, and so an empty result, not an
    // error.
    if (const auto liste = ListeValeurDSN(Cache, RubriqueRetraiteComp, Phase))
        for (int i = 0; i < liste->Count(); ++i)
            codes << liste->Items(i)->Valeur();
    return codes;
}

// The comparison is exact, upper and lower case included. A code that the rubric offers but that
// is not listed here still appears in the menu and raises when chosen, so a new pension code needs
// a line here, and any new type an entry in TypesRetraite.
QSet<int> TFrameContrat::TypesRetraiteComp(const QString& Code, const QString& Libelle)
{
    if (Code == u"RETA" || Code == u"RETC" || Code == u"RUAA")
        return {1, 12};
    if (Code == u"CNBF")
        return {21};
    if (Code == u"CRPCEN")
        return {7};
    if (Code == u"CRPNPAC")
        return {8};
    if (Code == u"IRCANTEC")
        return {11};
    throw Exception(MessageMenuInconnu.arg(Libelle));
}

void TFrameContrat::ChargerMenuRetraiteComp()
{
    // Built once per frame.
    if (!FMenuRetraiteComp->actions().isEmpty() || !Cache() || !Dsn())
        return;
    // Without values the menu stays empty, and as the test above looks for existing entries, the
    // next call tries again.
    const auto liste = ListeValeurDSN(*Cache(), RubriqueRetraiteComp, Dsn()->Phase());
    if (!liste)
        return;
    std::vector<const TListeDsn*> entrees;
    bool sans = false;
    for (int i = 0; i < liste->Count(); ++i) {
        // The first "90000" is no affiliation.
        if (!sans && liste->Items(i)->Valeur() == CodeSansRetraiteComp) {
            // The flag limits the exclusion to the first occurrence, the same rule as in
            // ListeCodesRetraiteComp; a second "90000" would get its menu item.
            sans = true;
            continue;
        }
        // These pointers belong to liste and are good only while it is held, that is within this
        // method.
        entrees.push_back(liste->Items(i));
    }
    // From the last entry to the first.
    for (auto e = entrees.rbegin(); e != entrees.rend(); ++e) {
        // Code and label are copied out because the item's handler keeps them and runs long after
        // the list of values may have gone.
        const QString code = (*e)->Valeur();
        const QString libelle = (*e)->LibAffichage();
        QAction* item = FMenuRetraiteComp->addAction(libelle);
        item->setToolTip(code);
        item->setData(code);
        connect(item, &QAction::triggered, this,
                [this, code, libelle] { Executer([this, code, libelle] { ChoisirRetraiteComp(code, libelle); }); });
    }
}

// The types are worked out before anything else, so an unknown code raises before any dialog opens
// or row is created. The code itself becomes the affiliation's option. The reload brings the new
// row into the grid's copy.
void TFrameContrat::ChoisirRetraiteComp(const QString& Code, const QString& Libelle)
{
    const QSet<int> types = TypesRetraiteComp(Code, Libelle);
    AjouterAffiliation(types, Code);
    ChargerRetraiteComp();
}

QStringList TFrameContrat::CreerListeRechercheCaisse(const QSet<int>& Types) const
{
    QStringList liste;
    const qint64 dsnId = Dsn()->Id();
    const auto& liens = Cache()->GetDeclarationsContratsCaisses(dsnId);
    const auto& caisses = Cache()->GetDeclarationsCaisses(dsnId);
    for (int i = 0; i < liens.Count(); ++i) {
        const qint64 caisse = liens.Items(i)->DeclarationCaisseId();
        // A link whose organism the DSN does not declare is not offered.
        if (!caisses.Any([caisse](const TDeclarationCaisse& C) { return C.Id() == caisse; }))
            continue;
        // Joins a link with its organism to give the type, label and reference together; the link
        // itself carries only the organism's id.
        const TBindableDeclCtCaisse ligne(*Cache(), liens.Partage(i), dsnId);
        const int type = ligne.GetTypeCaisse();
        if (!Types.contains(type))
            continue;
        // The id before the equals sign is what AjouterAffiliation reads back from the user's
        // choice. Link 31 gives "31=" and the label, followed by a blank and the reference for
        // type 9, where several links may lead to the same organism.
        QString entree = QString::number(ligne.DeclCtCaisseId()) + u'=' + ligne.Libelle();
        if (type == TypeComplementaire)
            entree += u' ' + ligne.Reference();
        liste << entree;
    }
    return liste;
}

void TFrameContrat::AjouterAffiliation(const QSet<int>& Types, const QString& Option)
{
    // Tested here as well as on the buttons, because the method is public and can be called
    // without going through a command.
    if (!FDeclarationContrat || LectureSeule())
        return;
    const QStringList liste = CreerListeRechercheCaisse(Types);
    if (liste.isEmpty()) {
        QelMessageDlg::Afficher(MessageAucuneAffiliation, mtWarning, mbOK, 0, 0, this);
        return;
    }
    QString choix;
    if (!TFormChoixListe::AfficherFeuille(liste, choix, QStringLiteral("Sélection"), true))
        return;
    bool ok = false;
    // The choice comes back as text. If it is not a whole number, nothing is created, where an
    // unchecked conversion would tie the affiliation to link 0.
    const qint64 lien = choix.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    auto a = std::make_shared<TAffiliationPrev>();
    // The technical id is worked out for the employee within this DSN, before the new row joins
    // the cache list.
    a->SetIdTech(IdentifiantTechniqueAffiliation(*Cache(), Dsn()->Id(), FDeclarationContrat->SalarieId()));
    a->SetDeclarationContratId(FDeclarationContrat->Id());
    a->SetDeclarationContratCaisseId(lien);
    a->SetOption(Option);
    // Stored first, cached after: if the service raises, the cache does not gain a row that
    // storage does not have.
    Cache()->Service().AjouterAffiliationPrev(*a);
    // The row matches what was just stored. Left marked as modified, it would be saved a second
    // time by the next post that finds it so.
    a->SetEstModifie(false);
    // Only the DSN's list receives the row. The grids work on filtered copies, so the callers
    // reload theirs to show it.
    Cache()->GetAffiliationsPrevs(Dsn()->Id()).Add(a);
}

// Follows the link to its organism within the current DSN. A missing link or organism gives an
// empty text, where the pension grid falls back on the link's id. With a reference the result is
// the label, " - " and the reference; without one, the label alone.
QString TFrameContrat::LibelleLienCaisse(qint64 LienId, bool AvecReference) const
{
    if (!Cache() || !Dsn())
        return QString();
    const qint64 dsnId = Dsn()->Id();
    const TDeclarationContratCaisse* lien = Cache()->GetDeclarationsContratsCaisses(dsnId).Trouver(
        [LienId](const TDeclarationContratCaisse& L) { return L.Id() == LienId; });
    if (!lien)
        return QString();
    const qint64 caisse = lien->DeclarationCaisseId();
    const TDeclarationCaisse* dc = Cache()->GetDeclarationsCaisses(dsnId).Trouver(
        [caisse](const TDeclarationCaisse& C) { return C.Id() == caisse; });
    if (!dc)
        return QString();
    if (!AvecReference || lien->Reference().isEmpty())
        return dc->Libelle();
    return dc->Libelle() + QStringLiteral(" - ") + lien->Reference();
}

void TFrameContrat::SupprimerPrevoyance()
{
    if (!FPrev.Adaptateur->Courant()) {
        QelMessageDlg::Afficher(QStringLiteral("Aucune affialiation à un organisme complémentaire à supprimer."),
                                mtInformation, mbOK, 0, 0, this);
        return;
    }
    // Reloaded only after a real deletion: when the last row has gone, ChargerPrevoyances puts the
    // "no organism" label in place of the grid.
    if (FPrev.Lignes->Supprimer(
            QStringLiteral("Voulez vous supprimer cette affiliation à un organisme complémentaire ?")))
        ChargerPrevoyances();
}

void TFrameContrat::SupprimerRetraiteComp()
{
    if (!FRetraiteComp.Adaptateur->Courant())
        return;
    // The pension row's wrongful affiliations are removed during this call, by the
    // SurAvantSuppression hook set in CreerSousBlocs.
    FRetraiteComp.Lignes->Supprimer(
        QStringLiteral("Voulez-vous supprimer le rattachement à cet organisme de retraite ?"));
    // Done whatever the answer was, so the wrongful grid matches the pension row that is current
    // now.
    ChargerAffilRetraiteATort();
}

// The draft gets the id of the current pension row and nothing else; it is stored once its code is
// given. The conditions are those that enable the button, tested again because the row may have
// changed since.
void TFrameContrat::AjouterAffilRetraiteATort()
{
    const auto* retraite = FRetraiteComp.Adaptateur->CourantDe<TAffiliationPrev>();
    if (!retraite || retraite->Id() == 0)
        return;
    // The id is copied so that the initialiser does not depend on the pension row's pointer.
    const qint64 id = retraite->Id();
    if (FATort.Lignes->Ajouter([id](TEntiteBase& E) { static_cast<TAffilRetraiteATort&>(E).SetAffiliationPrevId(id); }))
        EditerDerniereLigne(FATort);
}

void TFrameContrat::EditerDerniereLigne(TSousBloc& Bloc)
{
    Bloc.Grille->setFocus();
    // Relies on the row just added being the adapter's current one: the position comes from
    // ItemIndex, not from the row count. Index 2 under one title row is grid row 3.
    Bloc.Grille->SetCelluleCourante(0, Bloc.Adaptateur->ItemIndex() + Bloc.Grille->FixedRows());
}

void TFrameContrat::MontrerOngletSousBloc(const QString& Nom)
{
    // A name that matches no tab leaves the current tab in place.
    if (QWidget* onglet = Onglet(Nom))
        FPageControl->setCurrentWidget(onglet);
}

// ---- Saving ---------------------------------------------------------------------

void TFrameContrat::PosterSousBlocs()
{
    // The hardship adapter is handled apart and is not in the loop below, whose rows are validated
    // and stored now, while hardship rows wait for ValiderPenibilite.
    FPenibilite.Adaptateur->PosChanging();
    // A row left without its code stops the validation on its cell.
    for (TSousBloc* b : {&FPrev, &FATort, &FRetraiteComp, &FPreavis, &FSuspension, &FLignesService, &FAnciennete})
        if (b->Adaptateur->Actif())
            b->Lignes->Valider();
}

// With SauverAuPost set to false, posting a hardship row does not store it; this call does.
// Without it, the hardship rows entered in the grid would be lost at the end of the validation.
void TFrameContrat::ValiderPenibilite()
{
    if (FPenibilite.Adaptateur->Actif())
        FPenibilite.Lignes->StockerLignes();
}
