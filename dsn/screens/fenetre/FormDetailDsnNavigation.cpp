// The declaration window's navigation from a control result to its field.

#include "dsn/screens/fenetre/FormDetailDsn.h"

#include "dsn/model/widgets/AdaptateurListeEntites.h"
#include "dsn/screens/fenetre/PanelResultatsCtrl.h"
#include "dsn/screens/frames/FrameBlocDsn.h"
#include "dsn/screens/navigation/SegmentComposant.h"
#include "dsn/screens/resultats/InfosResultatCtrl.h"
#include "ui/stringgrids/QELCustomStringGrid.h"
#include "ui/theme/Couleur.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The first of the object's descendants of that name, the case of letters
// aside, in the order findChildren lists them (each child, then its own
// descendants): the walk stops there instead of listing every object of a
// frame of hundreds.
template <class T>
T* PremierParNom(const QObject& Parent, const QString& Nom)
{
    for (QObject* o : Parent.children()) {
        // Class and name must both match: an object of the right name but of another class is
        // passed over, yet its own descendants are still searched.
        if (T* t = qobject_cast<T*>(o); t && o->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
            return t;
        if (T* t = PremierParNom<T>(*o, Nom))
            return t;
    }
    return nullptr;
}

// A frame's own object of that name, the case of letters aside.
template <class T>
T* TrouverParNom(QObject& Frame, const QString& Nom)
{
    // Qt objects have an empty name by default, so an empty search name would match the first
    // unnamed T; it has to give null instead.
    return Nom.isEmpty() ? nullptr : PremierParNom<T>(Frame, Nom);
}

// The theme's red on a caption (the frames' validation takes it off).
void PeindreEnRouge(QWidget& W)
{
    // A copy of the widget's own palette is changed, so its other colours stay. Two roles are set
    // because the class and style of a widget decide which one draws its text.
    QPalette p = W.palette();
    p.setColor(QPalette::WindowText, VersQColor(QELUtilsTheme::ObtenirCouleurMontantNegatif()));
    p.setColor(QPalette::Text, VersQColor(QELUtilsTheme::ObtenirCouleurMontantNegatif()));
    W.setPalette(p);
}

// Every tab sheet between the control and the frame panel becomes its tab
// widget's current page, and the frame's page change runs even when the
// page was current already, so that the frame loads it as on a click.
void MontrerOnglets(QWidget& Controle, const QWidget* Panel)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so a sheet is recognised by its
    // parent being a stack whose parent is a tab widget. The walk goes upwards, so with nested
    // tabs the inner page is set before the outer one.
    for (QWidget* w = &Controle; w && w != Panel; w = w->parentWidget()) {
        auto* pile = qobject_cast<QStackedWidget*>(w->parentWidget());
        auto* onglets = pile ? qobject_cast<QTabWidget*>(pile->parentWidget()) : nullptr;
        const int index = onglets ? onglets->indexOf(w) : -1;
        if (index < 0)
            continue;
        // setCurrentIndex emits nothing when the index does not change, hence the signal sent by
        // hand here.
        if (onglets->currentIndex() == index)
            emit onglets->currentChanged(index);
        else
            onglets->setCurrentIndex(index);
    }
}

// The tree's nodes by entity, in tree order, kept by the tree itself: made
// at the first search once the tree changed, so that a navigation in a tree
// of thousands of nodes does not walk them all.
class TIndexNoeuds : public QObject
{
public:
    // Finds the tree's index among its children or creates it at the first call. The class has no
    // Q_OBJECT macro, so dynamic_cast does the test. The tree is the parent of the index and
    // deletes it.
    static TIndexNoeuds& De(QTreeWidget& Arbre)
    {
        for (QObject* o : Arbre.children())
            if (auto* index = dynamic_cast<TIndexNoeuds*>(o))
                return *index;
        return *new TIndexNoeuds(Arbre);
    }

    // The key is the entity's address, not its id: another object with the same id finds nothing
    // and gives an empty list. Nodes without an entity are gathered under the null key. The kind
    // is not indexed, callers read it from the node, so SetGenre needs no rebuild.
    QList<TNoeudDsn*> Noeuds(const TEntiteBase* Donnee)
    {
        if (!FAJour) {
            FNoeuds.clear();
            for (QTreeWidgetItemIterator i(&FArbre); *i; ++i) {
                // The cast is unchecked: every item put in this tree must be a TNoeudDsn.
                auto* noeud = static_cast<TNoeudDsn*>(*i);
                FNoeuds[noeud->Donnee()].append(noeud);
            }
            FAJour = true;
        }
        return FNoeuds.value(Donnee);
    }

private:
    explicit TIndexNoeuds(QTreeWidget& Arbre) : QObject(&Arbre), FArbre(Arbre)
    {
        // A change of the tree only lowers the flag, so inserting thousands of nodes costs one
        // rebuild at the next search. Pointers to removed nodes stay in the hash until that
        // rebuild clears it. Sorting counts too, through layoutChanged, because the lists follow
        // tree order.
        const auto perime = [this] { FAJour = false; };
        QAbstractItemModel* modele = Arbre.model();
        connect(modele, &QAbstractItemModel::rowsInserted, this, perime);
        connect(modele, &QAbstractItemModel::rowsRemoved, this, perime);
        connect(modele, &QAbstractItemModel::rowsMoved, this, perime);
        connect(modele, &QAbstractItemModel::modelReset, this, perime);
        connect(modele, &QAbstractItemModel::layoutChanged, this, perime);
    }

    QTreeWidget& FArbre;
    QHash<const TEntiteBase*, QList<TNoeudDsn*>> FNoeuds;
    bool FAJour = false;
};

} // namespace

void TFormDetailDsn::EnregistrerAllerAuResultat()
{
    EnregistrerNavigation([](TFormDetailDsn& Fenetre, const TResultatCtrl& Resultat) {
        // The result list is loaded again as the node changes: the row is
        // read before.
        const QString segment = Resultat.SegmentCdc();
        const qint64 cible = Resultat.CibleId();
        // The lambda holds references to the window and to the local segment, so Executer has to
        // run it before returning; a deferred run would need copies.
        Fenetre.Executer([&Fenetre, &segment, cible] { Fenetre.AllerAuResultat(segment, cible); });
    });
}

// The kind is needed besides the entity because several nodes can share one: an employee is looked
// up both as Salarie and as ArretsTravail. Only the first node of that kind is tried, even when
// its selection is refused.
bool TFormDetailDsn::SelectionnerNoeud(int Genre, const TEntiteBase* Donnee)
{
    // A copy: the node change may rebuild the tree.
    const QList<TNoeudDsn*> noeuds = TIndexNoeuds::De(*FTree).Noeuds(Donnee);
    for (TNoeudDsn* noeud : noeuds)
        if (noeud->Genre() == Genre) {
            SelectionnerNoeud(noeud);
            // Selecting can be refused, so success is read from the tree's current item. The node
            // is only compared by address here, never dereferenced, since the change may have
            // deleted it.
            return FTree->currentItem() == noeud;
        }
    return false;
}

bool TFormDetailDsn::SelectionnerNoeudContrat(const TDeclarationContrat* Contrat)
{
    // A null key would return the nodes without an entity, so it is refused first; callers can
    // therefore pass a contract without testing it.
    if (!Contrat)
        return false;
    const QList<TNoeudDsn*> noeuds = TIndexNoeuds::De(*FTree).Noeuds(Contrat);
    for (TNoeudDsn* noeud : noeuds)
        if (noeud->Genre() == GenreNoeudDsn::Contrat || noeud->Genre() == GenreNoeudDsn::ContratFinDeclaree
            || noeud->Genre() == GenreNoeudDsn::ContratExclu) {
            SelectionnerNoeud(noeud);
            return FTree->currentItem() == noeud;
        }
    return false;
}

TFrameBlocDsn* TFormDetailDsn::FrameVisible() const
{
    // The search order, which differs from the slot order. All fourteen slots are listed; a new
    // slot missing here would never be found as the visible frame.
    static constexpr TEmplacement ordre[] = {FrameContrat,      FrameSal,
                                             FrameEtab,         FrameBordereauCotisations,
                                             FrameEnt,          FrameGestionArretTravails,
                                             FrameArretTravail, FrameVersement,
                                             FrameContactDsn,   FrameDeclDestinataire,
                                             FrameVersementOPS, FrameOrganismeProtection,
                                             FrameFiscalDsn,    FrameHonoraires};
    for (TEmplacement e : ordre)
        if (TFrameBlocDsn* f = FEmplacements[e].Frame; f && !f->isHidden())
            return f;
    return nullptr;
}

// Searches the visible frame only, so the node must have been selected before. The result true
// means that the list exists, not that the entity's row was found: an unknown id falls back on the
// first row. A null entity, or one that is not a TEntiteId, gives false.
bool TFormDetailDsn::Positionner(const QString& NomListe, const TEntiteBase* Entite)
{
    const auto* entite = dynamic_cast<const TEntiteId*>(Entite);
    TFrameBlocDsn* frame = FrameVisible();
    auto* adaptateur = frame && entite ? TrouverParNom<TAdaptateurListeEntites>(*frame, NomListe) : nullptr;
    if (!adaptateur)
        return false;
    if (!adaptateur->Locate(QStringLiteral("Id"), QVariant::fromValue<qint64>(entite->Id())))
        adaptateur->First();
    return true;
}

void TFormDetailDsn::AllerAuResultat(const QString& Segment, qint64 Cible)
{
    if (!FCache || !FDsn || Cible == 0 || Segment.trimmed().isEmpty())
        return;
    // The records behind the result are looked up before any node is selected; NaviguerVers then
    // only reads them from infos.
    TInfosResultatCtrl infos(*FCache, &FPanelResultat->Index());
    infos.TrouverEntiteSegment(Segment, Cible, *FDsn);
    NaviguerVers(infos);
}

// The block number chooses the path: first the node, whose frame holds the lists, then the rows,
// then the field. For block 53 the payment node is selected, then the Rem row, then the Act row,
// and only then is the field activated. The && chains stop at the first failure, leaving what was
// already selected. An unlisted number does nothing.
void TFormDetailDsn::NaviguerVers(const TInfosResultatCtrl& I)
{
    using namespace GenreNoeudDsn;
    const auto activer = [this, &I] { ActiverComposantRubrique(I); };
    // Each step goes on only when the one before succeeded.
    const auto versement = [this, &I] { return SelectionnerNoeud(Versement, I.Vers()); };
    switch (I.BlocInt()) {
    case 6:
        if (SelectionnerNoeud(Entreprise, &FCache->Entreprise()))
            activer();
        break;
    case 7:
        // The contacts node stands for the declaration itself, so it is searched with FDsn,
        // whereas group nodes such as Destinataires are searched with nullptr.
        if (SelectionnerNoeud(Contacts, FDsn) && Positionner(QStringLiteral("AdapterBindSourceContact"), I.Contact()))
            activer();
        break;
    case 8:
        if (SelectionnerNoeud(Destinataires, nullptr))
            activer();
        break;
    case 11:
    case 82:
        // Without this test a null entity would search among the nodes that have none. The payment
        // and employee cases test theirs for the same reason.
        if (I.Etab() && SelectionnerNoeud(Etablissement, I.Etab()))
            activer();
        break;
    case 15:
        if (SelectionnerNoeud(OrganismesProtection, nullptr))
            activer();
        break;
    case 20:
    case 55:
        if (SelectionnerNoeud(VersementsOps, nullptr))
            activer();
        break;
    case 22:
    case 23:
        if (I.DeclarationContratCaisse() && SelectionnerNoeud(BordereauUrssaf, I.DeclarationContratCaisse()))
            activer();
        break;
    case 30:
    case 87:
    case 88:
    case 89:
        if (I.Sal() && SelectionnerNoeud(Salarie, I.Sal()))
            activer();
        break;
    case 31:
        if (I.Sal() && SelectionnerNoeud(Salarie, I.Sal())
            && Positionner(QStringLiteral("AdapterBindSourceModif"), I.ModifSal()))
            activer();
        break;
    case 32:
    case 33:
    case 35:
    case 43:
        if (SelectionnerNoeud(Honoraires, nullptr))
            activer();
        break;
    case 34:
        if (SelectionnerNoeudContrat(I.CT()) && Positionner(QStringLiteral("AdapterBindSourcePenibilite"), I.Pen()))
            activer();
        break;
    case 40:
    case 41:
    case 62:
    case 70:
    case 71:
    case 85:
        if (!SelectionnerNoeudContrat(I.CT()))
            break;
        // The number alone does not settle this case, so the full block name is compared:
        // S21.G93.40 also needs its service line's row, the other blocks go straight to the field.
        if (I.Rubrique().Bloc().compare(QLatin1String("S21.G93.40"), Qt::CaseInsensitive) == 0
            && !Positionner(QStringLiteral("AdapterBindSourceLigneService"), I.LigneService()))
            break;
        activer();
        break;
    case 42:
    case 44:
        if (SelectionnerNoeud(DonneesFiscales, nullptr))
            activer();
        break;
    case 50:
        if (I.Vers() && versement())
            activer();
        break;
    case 51:
        if (I.Vers() && versement() && Positionner(QStringLiteral("AdapterBindSourceRem"), I.Rem()))
            activer();
        break;
    case 52:
        if (I.Vers() && versement() && Positionner(QStringLiteral("AdapterBindSourcePrime"), I.Prime()))
            activer();
        break;
    case 53:
        if (I.Vers() && versement() && Positionner(QStringLiteral("AdapterBindSourceRem"), I.Rem())
            && Positionner(QStringLiteral("AdapterBindSourceActivite"), I.Act()))
            activer();
        break;
    case 54:
        if (I.Vers() && versement() && Positionner(QStringLiteral("AdapterBindSourceRevenu"), I.RB()))
            activer();
        break;
    case 56:
        if (I.Vers() && versement()
            && Positionner(QStringLiteral("AdapterBindSourceRegularisationPas"), I.RegularisationPas()))
            activer();
        break;
    case 60:
    case 66:
        if (!I.DeclAT())
            break;
        // The stoppage's own node is preferred. When it does not exist or its selection is
        // refused, the employee's stoppage list is tried, with the stoppage made current in it.
        if (SelectionnerNoeud(ArretTravail, I.DeclAT())) {
            activer();
        } else if (I.Sal() && SelectionnerNoeud(ArretsTravail, I.Sal())
                   && Positionner(QStringLiteral("AdapterBindSourceArretTravails"), I.DeclAT())) {
            activer();
        }
        break;
    case 63:
        if (SelectionnerNoeudContrat(I.CT()) && Positionner(QStringLiteral("AdapterBindSourcePreavis"), I.Preavis()))
            activer();
        break;
    case 65:
        if (SelectionnerNoeudContrat(I.CT()) && Positionner(QStringLiteral("AdapterBindSourceSuspension"), I.ST()))
            activer();
        break;
    case 78:
        // The contract is the fallback only when there is no payment or its node could not be
        // selected. Once on the payment, a missing BA ends the navigation without trying the
        // contract.
        if (I.Vers() && versement()) {
            if (Positionner(QStringLiteral("AdapterBindSourceBaseAssujettie"), I.BA()))
                activer();
        } else if (SelectionnerNoeudContrat(I.CT())) {
            activer();
        }
        break;
    case 79:
        if (!I.Vers() || !versement() || !Positionner(QStringLiteral("AdapterBindSourceBaseAssujettie"), I.BA()))
            break;
        // CBA is optional: without one the BA row is enough, but when there is one its list must
        // be found too.
        if (I.CBA() && !Positionner(QStringLiteral("AdapterBindSourceCpltBA"), I.CBA()))
            break;
        activer();
        break;
    case 81:
        if (I.Vers() && versement() && Positionner(QStringLiteral("AdapterBindSourceBaseAssujettie"), I.BA())
            && Positionner(QStringLiteral("AdapterBindSourceCotPro"), I.CotPro()))
            activer();
        break;
    case 86:
        if (SelectionnerNoeudContrat(I.CT()) && Positionner(QStringLiteral("AdapterBindSourceAnciennete"), I.Anc()))
            activer();
        break;
    default: break;
    }
}

// Expects the node and the rows to be current already. The rubric gives the name of the control
// and, in LabelComp, that of its caption; without the control nothing is shown, focused or
// painted.
void TFormDetailDsn::ActiverComposantRubrique(const TInfosResultatCtrl& Infos)
{
    const TComposantRC composant = ObtenirComposantRC(Infos.Rubrique());
    TFrameBlocDsn* frame = FrameVisible();
    QWidget* controle = frame ? TrouverParNom<QWidget>(*frame, composant.Composant) : nullptr;
    if (!controle)
        return;
    // Tabs come first: a control on a hidden page is not visible and would fail the focus test
    // below.
    MontrerOnglets(*controle, FPanelFrame);
    // Laid out in its tab sheet just shown, the field is scrolled into the
    // frame's view, and a grid's current row into the grid's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    FDefilementFrame->ensureWidgetVisible(controle, 0, 0);
    if (controle->isVisible() && controle->isEnabled() && controle->focusPolicy() != Qt::NoFocus)
        controle->setFocus(Qt::OtherFocusReason);
    if (auto* grille = qobject_cast<TQELCustomStringGrid*>(controle)) {
        bool ok = false;
        // For a grid LabelComp carries a column number instead of a caption's name: "3" gives
        // column 3, text that is no number gives column 0. The row stays the one Positionner made
        // current.
        const int colonne = composant.LabelComp.toInt(&ok);
        grille->SetCelluleCourante(ok ? colonne : 0, grille->Row());
        // The row, in the grid's view and in the frame's.
        const QModelIndex courant = grille->currentIndex();
        grille->scrollTo(courant);
        // visualRect answers in the coordinates of the grid's viewport, while the scroll area
        // needs those of the frame panel.
        const QRect ligne =
            grille->visualRect(courant).translated(grille->viewport()->mapTo(FPanelFrame, QPoint(0, 0)));
        // Centre plus a margin of one row height covers the whole row: with top 300 and height 20
        // the centre is 309, so 289 to 329 is brought into view.
        FDefilementFrame->ensureVisible(ligne.left(), ligne.center().y(), 0, ligne.height());
    }
    if (QWidget* label = TrouverParNom<QWidget>(*frame, composant.LabelComp))
        PeindreEnRouge(*label);
    // A check box draws its own caption, so it is painted itself, besides any label found above.
    if (qobject_cast<QCheckBox*>(controle))
        PeindreEnRouge(*controle);
}
