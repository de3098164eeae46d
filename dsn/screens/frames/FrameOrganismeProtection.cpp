/*
 * Shows the contracts with protection bodies attached to one declaration in two grids, one for
 * complementary bodies and one for the others except Urssaf. A row wraps a contract link shared
 * with the cache. Adding and deleting go to the data service at once; the frame then repeats the
 * effect in the cached lists and in the grid instead of reloading, so the steps in the cache must
 * match what the service does. ChargerFrame comes first, since it sets the cache and declaration
 * the rest relies on.
 */
#include "dsn/screens/frames/FrameOrganismeProtection.h"

#include "dsn/model/cache/Dsn.h"
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Asks for the list currently held, null meaning not loaded, so that callers can leave unloaded
// lists alone. An unknown property name also gives false: a misspelt one would silently skip the
// clean-up it stands for.
bool ListeChargee(TCacheDsnDossier& Cache, const char* Propriete)
{
    for (const TListeCacheDsn& l : TCacheDsnDossier::Listes())
        if (qstrcmp(l.Propriete, Propriete) == 0)
            return l.Tenue(Cache) != nullptr;
    return false;
}

// Removes the matching items and returns their ids, which the caller uses to find the children of
// what was removed.
template <class L, class F>
QSet<qint64> RetirerSi(L& Liste, F&& Predicat)
{
    QSet<qint64> retires;
    // Runs backwards because a deletion shifts the items after it: with matches at 1 and 2,
    // deleting 1 on the way up would move the second match to 1 and step over it.
    for (int i = Liste.Count() - 1; i >= 0; --i)
        if (Predicat(*Liste.Items(i))) {
            // The id is read first, as the item may not outlive its removal from the list.
            retires.insert(Liste.Items(i)->Id());
            Liste.Delete(i);
        }
    return retires;
}

} // namespace

TFrameOrganismeProtection::TFrameOrganismeProtection(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameOrganismeProtection"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);
    AjouterEntete(mise, QStringLiteral("Organismes de protection"));

    // Both groups are created before the columns, since CreerGroupe sets the grid and adapter
    // members used below.
    FGroupeOP = CreerGroupe(QStringLiteral(" Organismes de protection (Hors organismes complémentaires) "),
                            QStringLiteral("OP"), false);
    FGroupeOC = CreerGroupe(QStringLiteral(" Organismes complémentaires "), QStringLiteral("OC"), true);
    mise->addWidget(FGroupeOP.Boite, 1);
    mise->addWidget(FGroupeOC.Boite, 1);

    const Qt::Alignment gauche = Qt::AlignLeft | Qt::AlignVCenter;
    FAdaptateurOP->AjouterColonne(QStringLiteral("Libelle"), QStringLiteral("Libellé"), 250, gauche);
    FAdaptateurOP->AjouterColonne(QStringLiteral("OpsId"), QStringLiteral("Identifiant"), 100, gauche);
    FAdaptateurOP->AjouterColonne(QStringLiteral("Reference"), QStringLiteral("Référence"), 250, gauche);
    LierGrilleAdaptateur(*FGrilleOP, *FAdaptateurOP);

    const Qt::Alignment centre = Qt::AlignCenter;
    FAdaptateurOC->AjouterColonne(QStringLiteral("Libelle"), QStringLiteral("Caisse"), 250, centre);
    FAdaptateurOC->AjouterColonne(QStringLiteral("LibelleDeclCtCaisse"), QStringLiteral("Contrat"), 200, centre);
    FAdaptateurOC->AjouterColonne(QStringLiteral("OpsId"), QStringLiteral("Identifiant"), 100, centre);
    FAdaptateurOC->AjouterColonne(QStringLiteral("Reference"), QStringLiteral("Référence"), 250, centre);
    FAdaptateurOC->AjouterColonne(QStringLiteral("Delegataire"), QStringLiteral("Délégataire"), 250, centre);
    FAdaptateurOC->AjouterColonne(QStringLiteral("PersonnelCouvert"), QStringLiteral("Personnel couvert"), 150, centre);
    // Column 5 is PersonnelCouvert, the sixth added above, counting from 0. ChargerFrame fills its
    // choices by the same number, so a change in the column order has to be carried over to both
    // places.
    FGrilleOC->AjouterColonne(5, ncChoix);
    LierGrilleAdaptateur(*FGrilleOC, *FAdaptateurOC);

    // A move, a refresh or a post can change whether there is a current row, on which the delete
    // actions depend.
    for (TAdaptateurListeEntites* a : {FAdaptateurOP, FAdaptateurOC}) {
        const auto maj = [this](TAdaptateurListeEntites&) { MajBoutons(); };
        a->SurApresDefilement = maj;
        a->SurApresRafraichir = maj;
        a->SurApresPost = maj;
    }
}

// Builds one of the two groups; Complementaire decides which grid and adapter members it fills and
// which of them its actions work on. The suffix keeps the object names of the two groups distinct.
TFrameOrganismeProtection::TGroupe TFrameOrganismeProtection::CreerGroupe(const QString& Titre, const QString& Suffixe,
                                                                          bool Complementaire)
{
    TGroupe g;
    g.Boite = new QGroupBox(Titre, this);
    g.Boite->setObjectName(QStringLiteral("GroupBox") + Suffixe);
    auto* mise = new QVBoxLayout(g.Boite);
    g.PanelBoutons = new QWidget(g.Boite);
    g.PanelBoutons->setObjectName(QStringLiteral("PanelBoutons") + Suffixe);
    auto* boutons = new QHBoxLayout(g.PanelBoutons);
    boutons->setContentsMargins(0, 0, 0, 0);
    g.Ajouter = CreerAction(QStringLiteral("MenuItemAjouter") + Suffixe, QStringLiteral("Ajouter"),
                            QStringLiteral("Ajouter"), 44, [this, Complementaire] { Ajouter(Complementaire); });
    // The adapter is looked up when the action runs, not when the lambda is made: at this point
    // the member has not been set yet.
    g.Supprimer = CreerAction(
        QStringLiteral("MenuItemSupprimer") + Suffixe, QStringLiteral("Supprimer"), QStringLiteral("Supprimer"), 31,
        [this, Complementaire] { SupprimerEnregistrement(Complementaire ? *FAdaptateurOC : *FAdaptateurOP); });
    g.Supprimer->setEnabled(false);
    CreerBouton(g.PanelBoutons, QStringLiteral("XPBitBtnAjouter") + Suffixe, g.Ajouter);
    CreerBouton(g.PanelBoutons, QStringLiteral("XPBitBtnSupprimer") + Suffixe, g.Supprimer);
    boutons->addStretch();
    mise->addWidget(g.PanelBoutons);

    auto* panelGrille = new QWidget(g.Boite);
    panelGrille->setLayout(new QVBoxLayout);
    panelGrille->layout()->setContentsMargins(0, 0, 0, 0);
    auto* adaptateur = new TAdaptateurListeEntites(TBindableDeclCtCaisse::Proprietes(), this);
    adaptateur->setObjectName(QStringLiteral("AdapterBindSource") + Suffixe);
    // Every column of the complementary grid is editable, the choice column
    // the last of them.
    TQELLiveGrid* grille =
        CreerGrille(panelGrille, QStringLiteral("QELLiveGrid") + Suffixe, adaptateur, Complementaire ? 6 : 3);
    mise->addWidget(panelGrille, 1);
    (Complementaire ? FGrilleOC : FGrilleOP) = grille;
    (Complementaire ? FAdaptateurOC : FAdaptateurOP) = adaptateur;

    // The menu uses the same actions as the buttons, so enabling or disabling one of them in
    // MajBoutons acts on both.
    g.Menu = new QMenu(this);
    g.Menu->setObjectName(QStringLiteral("PopupMenu") + Suffixe);
    g.Menu->addAction(g.Ajouter);
    g.Menu->addAction(g.Supprimer);
    grille->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in the coordinates of its viewport, which is why the
    // viewport and not the grid maps it to the screen.
    connect(grille, &QWidget::customContextMenuRequested, this, [grille, menu = g.Menu](const QPoint& Position) {
        menu->popup(grille->viewport()->mapToGlobal(Position));
    });
    return g;
}

// Charger comes first because Remplir reads the declaration and the cache through the frame.
// AutoriserCalculCaisse is kept for SupprimerEnregistrement, which recalculates a body's payments
// only when it is set.
void TFrameOrganismeProtection::ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn, bool AutoriserCalculCaisse)
{
    Charger(Cache, Dsn);
    FAutoriserCalculCaisse = AutoriserCalculCaisse;
    Remplir(FListeOC, *FAdaptateurOC, [](TTypeCaisse T) { return T == TypeComplementaire; });
    Remplir(FListeOP, *FAdaptateurOP, [](TTypeCaisse T) { return T != TypeComplementaire && T != TypeUrssaf; });
    try {
        // The choices depend on the declaration's phase, so they are loaded here with each
        // declaration and not once in the constructor.
        TListeValeurDSN::ChargerListeLiveGrid(*FGrilleOC, 5, Cache, RubriquePersonnelCouvert, Dsn.Phase());
    } catch (const Exception&) {
        // A reference without the rubric's values: the codes show as they are.
    }
    // Disabling the panels covers the buttons; the context menu lies outside them and is covered
    // by MajBoutons through the actions.
    const bool modifiable = !LectureSeule();
    FGroupeOP.PanelBoutons->setEnabled(modifiable);
    FGroupeOC.PanelBoutons->setEnabled(modifiable);
    MajBoutons();
}

// Joins in two steps: first the ids of the declared bodies whose type passes the filter, then the
// links pointing to one of them. If body 7 is complementary and body 8 is Urssaf, a link to 7
// shows in the second grid and a link to 8 in neither.
void TFrameOrganismeProtection::Remplir(TQelListe<TBindableDeclCtCaisse>& Liste, TAdaptateurListeEntites& Adaptateur,
                                        const std::function<bool(TTypeCaisse)>& Filtre)
{
    const qint64 dsnId = Dsn()->Id();
    QSet<qint64> caisses;
    for (const auto& c : Cache()->GetDeclarationsCaisses(dsnId))
        if (Filtre(c->TypeCaisse()))
            caisses.insert(c->Id());
    // The adapter lets go of the rows before the list drops them; the other way round it would
    // still refer to rows already gone.
    Adaptateur.Vider();
    Liste.Clear();
    // A row gets the cached link itself through Partage, so what is edited in the grid changes the
    // object the cache holds.
    const auto& liens = Cache()->GetDeclarationsContratsCaisses(dsnId);
    for (int i = 0; i < liens.Count(); ++i)
        if (caisses.contains(liens.Items(i)->DeclarationCaisseId()))
            Liste.Add(std::make_shared<TBindableDeclCtCaisse>(*Cache(), liens.Partage(i), dsnId));
    Adaptateur.SetLignes(&Liste);
    Adaptateur.First();
}

void TFrameOrganismeProtection::MajBoutons()
{
    const bool modifiable = !LectureSeule();
    for (const auto& [groupe, adaptateur] : {std::pair{&FGroupeOP, FAdaptateurOP}, {&FGroupeOC, FAdaptateurOC}}) {
        groupe->Ajouter->setEnabled(modifiable);
        // An index below zero means that no row is current, so there is nothing to delete.
        groupe->Supprimer->setEnabled(modifiable && adaptateur->ItemIndex() >= 0);
    }
}

// Offers the contracts of the declaration's establishment that suit the group and are not yet in
// its grid, then declares the chosen one. The body's declaration is found or created first,
// because the link to the contract needs its id.
void TFrameOrganismeProtection::Ajouter(bool Complementaire)
{
    Valider();
    TQelListe<TBindableDeclCtCaisse>& lignes = Complementaire ? FListeOC : FListeOP;
    TAdaptateurListeEntites& adaptateur = Complementaire ? *FAdaptateurOC : *FAdaptateurOP;
    const qint64 dsnId = Dsn()->Id();
    auto& organismes = Cache()->Caisses();
    auto& contrats = Cache()->ContratsCaisses();
    QStringList choix;
    for (const auto& contrat : contrats) {
        const TCaisse* caisse = organismes.Trouver([&](const TCaisse& C) { return C.Id() == contrat->CaisseId(); });
        if (!caisse || contrat->EtablissementId() != Dsn()->EtablissementId())
            continue;
        const TTypeCaisse type = caisse->TypeCaisse();
        // Mirrors the two filters of ChargerFrame. They have to agree, or a contract added here
        // would be missing from the grid after the next loading.
        if (Complementaire ? type != TypeComplementaire : type == TypeComplementaire || type == TypeUrssaf)
            continue;
        if (lignes.Any(
                [&](const TBindableDeclCtCaisse& L) { return L.DeclCtCaisse().ContratCaisseId() == contrat->Id(); }))
            continue;
        // The contract's id stands before the equals sign: id 15, body "Caisse A" and reference
        // "R1" give "15=Caisse A R1". Label and reference are filled in by one call, so a "%3"
        // inside a label is not replaced in its turn.
        QString ligne = QStringLiteral("%1=%2 %3").arg(contrat->Id()).arg(caisse->Libelle(), contrat->Reference());
        if (Complementaire)
            ligne += u' ' + contrat->Libelle();
        choix << ligne;
    }
    TFormChoixListe forme(this);
    forme.setWindowTitle(QStringLiteral("Sélectionner"));
    if (forme.AfficherFeuille(choix, true) != QDialog::Accepted)
        return;
    // Text that is not a number gives 0; when no contract has the id read, the addition ends
    // without a change.
    const qint64 contratId = forme.Valeur().toLongLong();
    const TContratCaisse* contrat = contrats.Trouver([&](const TContratCaisse& C) { return C.Id() == contratId; });
    if (!contrat)
        return;
    const TCaisse* caisse = organismes.Trouver([&](const TCaisse& C) { return C.Id() == contrat->CaisseId(); });
    if (!caisse)
        return;

    // A body is declared once per declaration however many of its contracts are added, so an
    // existing declaration is reused.
    auto& declarees = Cache()->GetDeclarationsCaisses(dsnId);
    TDeclarationCaisse* declaree = declarees.Trouver(
        [&](const TDeclarationCaisse& D) { return D.DsnId() == dsnId && D.CaisseId() == caisse->Id(); });
    if (!declaree) {
        auto nouvelle = std::make_shared<TDeclarationCaisse>();
        nouvelle->SetLibelle(caisse->Libelle());
        nouvelle->SetTypeCaisseStr(caisse->TypeCaisseStr());
        nouvelle->SetOpsId(caisse->OpsId());
        nouvelle->SetDelegataire(caisse->Delegataire());
        nouvelle->SetCaisseId(caisse->Id());
        nouvelle->SetDsnId(dsnId);
        // The service comes before the cache: if it throws, the cached list has not changed. The
        // flag is then reset because the object has just been stored as it is.
        Cache()->Service().AjouterDeclarationCaisse(*nouvelle);
        nouvelle->SetEstModifie(false);
        declarees.Add(nouvelle);
        // The plain pointer remains valid after this block because the cached list now shares
        // ownership of the new object.
        declaree = nouvelle.get();
    }

    auto lien = std::make_shared<TDeclarationContratCaisse>();
    lien->SetEntite(contrat->Entite());
    lien->SetPeriodicitePaiment(contrat->PeriodicitePaiment());
    lien->SetReference(contrat->Reference());
    lien->SetTypePop(contrat->TypePop());
    // This id is what the duplicate test above compares, so the contract is no longer offered once
    // its row exists.
    lien->SetContratCaisseId(contrat->Id());
    lien->SetDeclarationCaisseId(declaree->Id());
    // These fields are set for complementary contracts alone. The personnel code starts at 01 and
    // can be changed in the choice column of that grid.
    if (Complementaire) {
        lien->SetIdTech(IdentifiantTechniqueAdhesion(*Cache(), dsnId));
        lien->SetPersonnelCouvert(QStringLiteral("01"));
        lien->SetLibelle(contrat->Libelle());
    }
    Cache()->Service().AjouterDeclarationContratCaisse(*lien);
    lien->SetEstModifie(false);
    // The cached list and the new row share this one link, as they do after a loading by Remplir.
    Cache()->GetDeclarationsContratsCaisses(dsnId).Add(lien);
    lignes.Add(std::make_shared<TBindableDeclCtCaisse>(*Cache(), lien, dsnId));
    // The refresh makes the adapter take in the row just added to its list; going to the last one
    // then makes it current.
    adaptateur.Refresh();
    adaptateur.Last();
}

// Deletes the current link, and the declared body with it when no other link uses it. With links A
// and B to one body, deleting A keeps the body, and deleting B afterwards removes both. The
// children held in the cache follow, and the row goes last.
void TFrameOrganismeProtection::SupprimerEnregistrement(TAdaptateurListeEntites& Adaptateur)
{
    TBindableDeclCtCaisse* ligne = Adaptateur.LigneDe<TBindableDeclCtCaisse>(Adaptateur.ItemIndex());
    if (!ligne)
        return;
    if (QelMessageDlg::Afficher(QuestionSuppression, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    const qint64 dsnId = Dsn()->Id();
    TServiceQelPaieAbstrait& service = Cache()->Service();
    TDeclarationCaisse& organisme = ligne->DeclCaisse();
    TDeclarationContratCaisse& lien = ligne->DeclCtCaisse();
    auto& liens = Cache()->GetDeclarationsContratsCaisses(dsnId);
    // The link being deleted is excluded by its address; another link to the same body is enough
    // to keep that body.
    const bool dernier = !liens.Any(
        [&](const TDeclarationContratCaisse& L) { return &L != &lien && L.DeclarationCaisseId() == organisme.Id(); });
    // What the service deletes with the link is found before it goes: a
    // loaded list of children needs its parents' ids.
    TCacheDsnDossier& cacheDsn = Cache()->TrouverCacheDsn(dsnId);
    // Calling the accessor is enough to load the parents. Without it OublierEnfantsLiens would
    // have no affiliation ids to match, and the loaded children would stay in the cache.
    if (ListeChargee(cacheDsn, "AffilRetraitesATort"))
        cacheDsn.AffiliationsPrevs();
    // Needed for the last link only, since contributions are forgotten just in that case.
    if (dernier && ListeChargee(cacheDsn, "CotisationsAgregees"))
        cacheDsn.BordereauxCotisations();
    if (dernier) {
        // One call covers both the body and its last link; the cache then has to drop the two
        // separately.
        service.SupprimerDeclarationCaisse(organisme);
        OublierEnfantsLiens({lien.Id()}, true);
        Cache()->GetDeclarationsCaisses(dsnId).Extract(&organisme);
        liens.Extract(&lien);
    } else {
        const TTypeCaisse type = organisme.TypeCaisse();
        service.SupprimerDeclarationContratCaisse(lien);
        OublierEnfantsLiens({lien.Id()}, false);
        liens.Extract(&lien);
        // Runs after the link is gone, so that the payments are worked out for the contracts the
        // body has left. It takes the caller's permission and one of these two body types.
        if (FAutoriserCalculCaisse && (type == TypeAgircArrco || type == TypeComplementaire))
            service.CalculerVersementsOpsDeclarationCaisse(organisme);
    }
    // Both branches can affect the payments to the bodies, so the cached ones are dropped.
    Cache()->InvaliderVersementsOps(dsnId);
    // Comes last because the row provides the references to the link and the body used up to here.
    Adaptateur.Delete();
    MajBoutons();
}

// Repeats in the cache, without calling the service, the removal of what hangs on the given links.
// It works downwards through the ids: removing link 4 takes out its affiliation 9, and 9 then
// selects the entries of AffilRetraitesATort to remove. Lists not loaded are skipped.
void TFrameOrganismeProtection::OublierEnfantsLiens(const QSet<qint64>& Liens, bool AvecCotisations)
{
    TCacheDsnDossier& cache = Cache()->TrouverCacheDsn(Dsn()->Id());
    if (ListeChargee(cache, "AffiliationsPrevs")) {
        const QSet<qint64> affiliations = RetirerSi(cache.AffiliationsPrevs(), [&](const TAffiliationPrev& A) {
            return Liens.contains(A.DeclarationContratCaisseId());
        });
        if (ListeChargee(cache, "AffilRetraitesATort"))
            RetirerSi(cache.AffilRetraitesATort(),
                      [&](const TAffilRetraiteATort& A) { return affiliations.contains(A.AffiliationPrevId()); });
    }
    // While the body keeps another link, its contributions stay; the affiliations above go in
    // either case.
    if (!AvecCotisations)
        return;
    if (ListeChargee(cache, "CotisationsProportionnelles"))
        RetirerSi(cache.CotisationsProportionnelles(),
                  [&](const TCotisationProportionnelle& C) { return Liens.contains(C.DeclarationContratCaisseId()); });
    // The aggregated contributions know only their slip, not the link, so the slips must be loaded
    // for them to be found; SupprimerEnregistrement sees to that before it calls the service.
    if (ListeChargee(cache, "BordereauxCotisations")) {
        const QSet<qint64> bordereaux = RetirerSi(cache.BordereauxCotisations(), [&](const TBordereauCotisation& B) {
            return Liens.contains(B.DeclarationContratCaisseId());
        });
        if (ListeChargee(cache, "CotisationsAgregees"))
            RetirerSi(cache.CotisationsAgregees(),
                      [&](const TCotisationAgregee& C) { return bordereaux.contains(C.BordereauCotisationId()); });
    }
}
