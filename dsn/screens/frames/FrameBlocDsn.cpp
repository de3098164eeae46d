/*
 * Shared plumbing for the block frames: it builds grids, actions, buttons and menus, and applies
 * one read-only rule to them. A grid made by CreerGrille is recorded in FGrilles, the list that
 * Charger walks to set editability and Valider walks to post pending rows. Grids therefore have to
 * exist before Charger runs to receive their editable state from it. Commands made by CreerAction
 * run through Executer, which turns exceptions into a message box, whereas Valider lets them reach
 * its caller.
 */
#include "dsn/screens/frames/FrameBlocDsn.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleImage.h"

#include <QHeaderView>
#include <QLayout>
#include <QStyle>
#include <QToolButton>

TFrameBlocDsn::TFrameBlocDsn(QWidget* Parent) : QFrame(Parent)
{
    // The shared pictures are made before the first button asks for one.
    TDataModuleImage::ObtenirInstance();
}

namespace {

TFrameBlocDsn::TOuvrirLieuxTravail& OuvertureLieuxTravail()
{
    // Built on first call, so registration works whatever the initialisation order of other
    // statics. The single instance serves all frames.
    static TFrameBlocDsn::TOuvrirLieuxTravail ouvrir;
    return ouvrir;
}

} // namespace

void TFrameBlocDsn::EnregistrerGestionLieuxTravail(TOuvrirLieuxTravail Ouvrir)
{
    // Replaces the previous opening; an empty function turns the dialog off again.
    OuvertureLieuxTravail() = std::move(Ouvrir);
}

void TFrameBlocDsn::OuvrirGestionLieuxTravail()
{
    // Does nothing without a registered opening, or before Charger has set both pointers.
    if (OuvertureLieuxTravail() && FCache && FDsn)
        OuvertureLieuxTravail()(*this, *FCache, *FDsn);
}

bool TFrameBlocDsn::LectureSeule() const
{
    // The null test comes first: a frame not yet loaded is read-only rather than dereferencing
    // FDsn.
    return !FDsn || FDsn->Etat() != EtatModifiable;
}

void TFrameBlocDsn::Charger(TCacheQelPaie& Cache, TDsnDossier& Dsn)
{
    FCache = &Cache;
    FDsn = &Dsn;
    // Has to follow the assignment of FDsn, which LectureSeule reads.
    for (const TGrilleBloc& g : FGrilles)
        g.Grille->SetEditable(!LectureSeule());
}

void TFrameBlocDsn::Valider()
{
    // Grids post in creation order; an exception from one leaves the later ones unposted.
    for (const TGrilleBloc& g : FGrilles)
        g.Adaptateur->PosChanging();
}

TQELLiveGrid* TFrameBlocDsn::CreerGrille(QWidget* Parent, const QString& NomGrille, const QString& NomAdaptateur,
                                         const TDescripteurClasse& Classe, TAdaptateurListeEntites*& Adaptateur,
                                         int NbColonnesEditables)
{
    // Adaptateur is a reference to the caller's pointer, so the frame gets its adapter here. The
    // frame is passed as its parent.
    Adaptateur = new TAdaptateurListeEntites(Classe, this);
    Adaptateur->setObjectName(NomAdaptateur);
    return CreerGrille(Parent, NomGrille, Adaptateur, NbColonnesEditables);
}

TQELLiveGrid* TFrameBlocDsn::CreerGrille(QWidget* Parent, const QString& NomGrille, TAdaptateurListeEntites* Adaptateur,
                                         int NbColonnesEditables)
{
    auto* grille = new TQELLiveGrid(Parent);
    grille->setObjectName(NomGrille);
    // Without a parent layout the grid is only a child widget, and the caller has to place it.
    if (Parent && Parent->layout())
        Parent->layout()->addWidget(grille);
    FGrilles.push_back({grille, Adaptateur, NbColonnesEditables});
    TAdaptateurListeEntites* adaptateur = Adaptateur;
    grille->SurGetLectureSeule = [this, adaptateur, NbColonnesEditables](TQELCustomStringGrid&, int ACol, int,
                                                                         bool& LectureSeuleCellule) {
        // Evaluated on each query, so it follows a newly loaded declaration or a changed row
        // count. With NbColonnesEditables at 3, columns 0 to 2 can be edited and column 3 cannot.
        LectureSeuleCellule = LectureSeule() || adaptateur->Count() == 0 || ACol >= NbColonnesEditables;
    };
    return grille;
}

QAction* TFrameBlocDsn::CreerAction(const QString& Nom, const QString& Texte, const QString& Bulle, int Image,
                                    const std::function<void()>& Traitement)
{
    auto* action = new QAction(Texte, this);
    action->setObjectName(Nom);
    action->setToolTip(Bulle);
    ChangerImage(*action, Image);
    // Executer keeps an exception of the command from escaping into Qt's event loop.
    connect(action, &QAction::triggered, this, [this, Traitement] { Executer(Traitement); });
    return action;
}

QToolButton* TFrameBlocDsn::CreerBouton(QWidget* Parent, const QString& Nom, QAction* Action)
{
    auto* bouton = new QToolButton(Parent);
    bouton->setObjectName(Nom);
    bouton->setDefaultAction(Action);
    bouton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bouton->setAutoRaise(true);
    bouton->setIconSize(QSize(20, 20));
    // A tool button does not follow its action's visibility by itself.
    connect(Action, &QAction::changed, bouton, [Action, bouton] { bouton->setVisible(Action->isVisible()); });
    if (Parent && Parent->layout())
        Parent->layout()->addWidget(bouton);
    return bouton;
}

void TFrameBlocDsn::ChangerImage(QAction& Action, int Image)
{
    Action.setIcon(ImageListGlob().Icone(Image));
    // A QIcon does not give back the number it came from, so the property keeps it readable.
    Action.setProperty("ImageIndex", Image);
}

QLabel* TFrameBlocDsn::AjouterEntete(QBoxLayout* Mise, const QString& Titre)
{
    auto* entete = new QLabel(Titre, this);
    entete->setObjectName(QStringLiteral("PanelEntete"));
    QFont police = entete->font();
    police.setBold(true);
    entete->setFont(police);
    Mise->addWidget(entete);
    return entete;
}

QWidget* TFrameBlocDsn::PanelBoutons(QWidget* Parent, const QString& Nom)
{
    auto* panel = new QWidget(Parent);
    panel->setObjectName(Nom);
    auto* boutons = new QHBoxLayout(panel);
    boutons->setContentsMargins(0, 0, 0, 0);
    return panel;
}

QMenu* TFrameBlocDsn::MenuGrille(QWidget* Parent, TQELLiveGrid* Grille, const QString& Nom,
                                 std::initializer_list<QAction*> Actions)
{
    auto* menu = new QMenu(Parent);
    menu->setObjectName(Nom);
    for (QAction* a : Actions)
        menu->addAction(a);
    Grille->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position is in viewport coordinates, hence the mapping through viewport(). With menu as
    // context object, the connection ends when the menu is destroyed.
    QObject::connect(Grille, &QWidget::customContextMenuRequested, menu, [menu, Grille](const QPoint& Position) {
        menu->popup(Grille->viewport()->mapToGlobal(Position));
    });
    return menu;
}

bool TFrameBlocDsn::Executer(const std::function<void()>& Action)
{
    // EAbort is caught first, so a cancelled command returns false without a message.
    try {
        Action();
        return true;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        QelMessageDlg::Afficher(e.Message(), mtError, mbOK, 0, 0, this);
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(QString::fromUtf8(e.what()), mtError, mbOK, 0, 0, this);
    }
    return false;
}

bool TFrameBlocDsn::LireBooleen(const TEntiteBase& Entite, const char* Propriete)
{
    const TDescripteurPropriete* p =
        TAdaptateurListeEntites::TrouverPropriete(Entite.DescripteurClasse(), QLatin1String(Propriete));
    if (!p)
        return false;
    // get_if yields null when the property is not a bool, which then reads as false, like a
    // missing reader.
    const auto* a = std::get_if<TAccesseur<bool>>(&p->Accesseurs);
    return a && a->Lire && a->Lire(Entite);
}

QString TFrameBlocDsn::TexteSuppression(const TEntiteBase* Ligne, int* Image)
{
    int image = 31;
    QString texte = QStringLiteral("Supprimer");
    // A class without OrigineProd reads as false here, so its rows keep the plain deletion text.
    if (Ligne && LireBooleen(*Ligne, "OrigineProd")) {
        const bool exclue = LireBooleen(*Ligne, "Exclure");
        image = exclue ? 33 : 32;
        texte = exclue ? QStringLiteral("Inclure") : QStringLiteral("Exclure");
    }
    if (Image)
        *Image = image;
    return texte;
}

bool TFrameBlocDsn::ValeurSaisieDifferente(const TEntiteBase& Entite, const QString& Propriete)
{
    const TDescripteurClasse& classe = Entite.DescripteurClasse();
    const TDescripteurPropriete* visible = TAdaptateurListeEntites::TrouverPropriete(classe, Propriete);
    // The pair is found by name: "Montant" is compared with "MontantCalc". If either is missing or
    // not a double, no difference is reported.
    const TDescripteurPropriete* calc = TAdaptateurListeEntites::TrouverPropriete(classe, Propriete + "Calc");
    if (!visible || !calc)
        return false;
    const auto* v = std::get_if<TAccesseur<double>>(&visible->Accesseurs);
    const auto* c = std::get_if<TAccesseur<double>>(&calc->Accesseurs);
    // Exact comparison without tolerance: 100.00 against 100.01 counts as different.
    return v && c && v->Lire && c->Lire && v->Lire(Entite) != c->Lire(Entite);
}

void TFrameBlocDsn::ElargirColonnesAuxTitres(TQELLiveGrid& Grille, const TAdaptateurListeEntites& Adaptateur)
{
    const QHeaderView& entete = *Grille.horizontalHeader();
    // Header margin on both sides plus 8 pixels: a style margin of 4 gives 16.
    const int marge = 2 * entete.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &entete) + 8;
    const auto& colonnes = Adaptateur.Colonnes();
    for (std::size_t c = 0; c < colonnes.size(); ++c) {
        const int colonne = static_cast<int>(c);
        const int voulue = entete.fontMetrics().horizontalAdvance(colonnes[c].Entete) + marge;
        // Columns are only widened: with a wanted width of 106, one of 80 grows to 106 and one of
        // 120 stays. A column whose Largeur is 0 is left alone.
        if (colonnes[c].Largeur > 0 && Grille.columnWidth(colonne) < voulue)
            Grille.setColumnWidth(colonne, voulue);
    }
}
