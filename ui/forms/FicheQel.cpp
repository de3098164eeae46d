/*
 * Keeps a window's place and size from one showing to the next, and handles its keys before its
 * controls do. showEvent centres the window the first time, then lets RestaurerGeometrie apply the
 * values that SauverGeometrie wrote when the window was last hidden; both use the section named
 * after the class, so value names and formats must agree between them. Both classes here filter
 * events at application level and keep only key presses meant for the focused control of their own
 * window. TGestionClavier turns those keys into moves in a dataset or a tree.
 */
#include "ui/forms/FicheQel.h"

#include "data/datasets/DataSource.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/Exception.h"
#include "ui/dialogs/AideEnLigne.h"
#include "ui/forms/InfosFenetre.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>

#include <cmath>

namespace {

// A missing value, or one that is not a whole number such as "abc", gives Defaut, so the callers
// need no error case of their own.
int LireEntier(const QString& Cle, const QString& Nom, int Defaut)
{
    const QVariant v = QELRegistre::LireValeur(HKEY_CURRENT_USER, Cle, Nom);
    bool ok = false;
    const int valeur = v.toInt(&ok);
    return v.isValid() && ok ? valeur : Defaut;
}

} // namespace

TFicheQel::TFicheQel(QWidget* Parent) : TQELFormAbstraite(Parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // The form sees the keys of its controls first.
    qApp->installEventFilter(this);
}

Qt::Key TFicheQel::ToucheActivation()
{
    static const Qt::Key touche =
        EstSessionDistante(QProcessEnvironment::systemEnvironment()) ? Qt::Key_F12 : Qt::Key_F2;
    return touche;
}

bool TFicheQel::EstSessionDistante(const QProcessEnvironment& Environnement)
{
    // Only the presence of a variable counts, so one that is set but empty also marks a remote
    // session.
    return Environnement.contains(QStringLiteral("SSH_CONNECTION"))
        || Environnement.contains(QStringLiteral("XRDP_SESSION"));
}

bool TFicheQel::EstSurEcran(const QRect& Rectangle, const QList<QRect>& ZonesTravail)
{
    // Sharing part of one area is enough. With an area of 1920 x 1080 at (0, 0), a window 800 wide
    // at x = 1800 passes, as its left part shows; at x = 2000 it fails, since 2000 is beyond 1920.
    // This is what rejects a position saved on a screen since unplugged. An empty list gives
    // false.
    for (const QRect& zone : ZonesTravail) {
        // The edges are computed by hand because QRect::bottom() and right() give one less than
        // position plus size.
        const int bas = zone.y() + zone.height();
        const int droite = zone.x() + zone.width();
        if (Rectangle.y() <= bas && Rectangle.x() <= droite && zone.y() < Rectangle.y() + Rectangle.height()
            && zone.x() < Rectangle.x() + Rectangle.width())
            return true;
    }
    return false;
}

QString TFicheQel::Section() const
{
    // The name is that of the real class, not of TFicheQel, provided the descendant carries
    // Q_OBJECT; without it, it would share its parent's section. Two windows of the same class
    // share one section, and the last one hidden decides what is kept.
    return CleFenetres + u'\\' + QString::fromUtf8(metaObject()->className());
}

void TFicheQel::RestaurerGeometrie()
{
    // A window of fixed size has nothing restored, not even its check boxes; SauverGeometrie has
    // the same test and saves nothing for it.
    if (!Redimensionnable() || !FSauverComposant)
        return;
    const QString cle = Section();
    const int etat = LireEntier(cle, QStringLiteral("WindowState"), 0);
    // 2 is the value written for a maximised window. Position and size are then not read, as they
    // would be those of the full screen.
    if (etat == 2) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        // The same window object may still be maximised from an earlier show.
        setWindowState(windowState() & ~Qt::WindowMaximized);
        const int largeur = LireEntier(cle, QStringLiteral("Width"), 0);
        const int hauteur = LireEntier(cle, QStringLiteral("Height"), 0);
        const int haut = LireEntier(cle, QStringLiteral("Top"), 0);
        const int gauche = LireEntier(cle, QStringLiteral("Left"), 0);
        QList<QRect> zones;
        for (const QScreen* ecran : QGuiApplication::screens())
            zones.append(ecran->availableGeometry());
        // On a first run nothing is stored, so width and height read as 0 and the window is
        // centred instead. The same happens when the saved rectangle touches no present screen.
        if (largeur != 0 && hauteur != 0 && EstSurEcran(QRect(gauche, haut, largeur, hauteur), zones)) {
            move(gauche, haut);
            resize(largeur, hauteur);
            RetenirTailleDesign();
        } else {
            const QScreen* ecran = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
            // The fixed size stands in when Qt reports no screen at all.
            const QRect g = ecran != nullptr ? ecran->geometry() : QRect(0, 0, 1024, 768);
            move(static_cast<int>(std::lround((g.width() - width()) / 2.0)),
                 static_cast<int>(std::lround((g.height() - height()) / 2.0)));
        }
    }
    // The list holds guarded pointers, so a box deleted meanwhile reads as null and is passed
    // over. A box with no stored value reads 0 and is unchecked. A changed state emits toggled, so
    // handlers connected to it run during the restoration.
    for (QCheckBox* caseACocher : ListeComposantSavChecked)
        if (caseACocher != nullptr)
            caseACocher->setChecked(LireEntier(cle, caseACocher->objectName(), 0) != 0);
    for (const QString& nom : QELRegistre::NomsValeurs(HKEY_CURRENT_USER, cle)) {
        // The colon tells the size of a control from the other values: "Top" or a check box name
        // has none and is skipped. "Liste:Width" gives the control Liste and the dimension Width.
        const qsizetype deuxPoints = nom.indexOf(u':');
        if (deuxPoints < 0)
            continue;
        auto* controle = findChild<QWidget*>(nom.left(deuxPoints));
        if (controle == nullptr) {
            // The control is gone from the window: so is its size.
            QELRegistre::SupprimerValeur(HKEY_CURRENT_USER, cle, nom);
            continue;
        }
        const int valeur = LireEntier(cle, nom, 0);
        const QString dimension = nom.mid(deuxPoints + 1).toUpper();
        // A missing or unreadable number reads as 0 and leaves the control as it is. Each value
        // changes one dimension and keeps the other, so the order in which the names come does not
        // matter.
        if (dimension == u"WIDTH" && valeur >= 1)
            controle->resize(valeur, controle->height());
        else if (dimension == u"HEIGHT" && valeur > 0)
            controle->resize(controle->width(), valeur);
    }
}

void TFicheQel::SauverGeometrie()
{
    // A minimised window has no useful size to store, so the values from the previous save stay in
    // place.
    if (!Redimensionnable() || isMinimized() || !FSauverComposant || width() <= 0 || height() <= 0)
        return;
    QList<QPair<QString, QVariant>> valeurs = {
        {QStringLiteral("Top"), y()},
        {QStringLiteral("Left"), x()},
        {QStringLiteral("Width"), width()},
        {QStringLiteral("Height"), height()},
        {QStringLiteral("WindowState"), isMaximized() ? 2 : 0},
    };
    // A control with an empty width or height is left out, which keeps its last good size in the
    // registry.
    for (QWidget* controle : ListeComposantSavDim)
        if (controle != nullptr && controle->width() > 0 && controle->height() > 0) {
            // RestaurerGeometrie finds the control again by this name, so the control needs an
            // object name that is its own and holds no colon.
            valeurs.append({controle->objectName() + QStringLiteral(":Width"), controle->width()});
            valeurs.append({controle->objectName() + QStringLiteral(":Height"), controle->height()});
        }
    for (QCheckBox* caseACocher : ListeComposantSavChecked)
        if (caseACocher != nullptr)
            valeurs.append({caseACocher->objectName(), caseACocher->isChecked() ? 1 : 0});
    // The values are gathered first and handed over in a single call.
    QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, Section(), valeurs);
}

void TFicheQel::showEvent(QShowEvent* Event)
{
    // Centring and the choice of the initial control happen once. The centring comes before the
    // restoration, so it shows only when nothing is restored, as for a window of fixed size.
    if (FPremierAffichage) {
        FPremierAffichage = false;
        if (FActiveControlInitial == nullptr)
            FActiveControlInitial = focusWidget();
        const QScreen* ecran = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
        if (ecran != nullptr)
            move(ecran->geometry().center() - rect().center());
    }
    // Nothing may leave an event handler.
    try {
        RestaurerGeometrie();
    } catch (const std::exception& E) {
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
    }
    // Done before the focus is given, so that the test below sees the final state: an initial
    // control that is also in this list is disabled and does not get the focus.
    for (QWidget* controle : FListeComposantCtlrF2)
        if (controle != nullptr)
            controle->setEnabled(false);
    if (FActiveControlInitial != nullptr && FActiveControlInitial->isEnabled())
        FActiveControlInitial->setFocus();
    TQELFormAbstraite::showEvent(Event);
    if (FTraitementApresAffichage) {
        // The function is taken out of the field before it runs. It can therefore show the window
        // again without being run twice, and it can set a new function for the next show, which
        // would be lost if the field were cleared afterwards.
        const auto traitement = std::move(FTraitementApresAffichage);
        FTraitementApresAffichage = nullptr;
        traitement(*this);
    }
}

void TFicheQel::hideEvent(QHideEvent* Event)
{
    // Saved on hiding, not on destruction, while the controls still exist and have their sizes.
    SauverGeometrie();
    TQELFormAbstraite::hideEvent(Event);
}

bool TFicheQel::eventFilter(QObject* Objet, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress)
        return TQELFormAbstraite::eventFilter(Objet, Event);
    auto* w = qobject_cast<QWidget*>(Objet);
    // Once, for the control that has the focus, in this window.
    QWidget* focus = QApplication::focusWidget();
    // A key that a control ignores is sent on to its parents, and the filter sees it each time;
    // keeping only the focused widget makes one press count once. The window itself is accepted
    // when nothing has the focus. Other windows' keys pass untouched.
    if (w == nullptr || w->window() != this || (w != focus && !(w == this && focus == nullptr)))
        return false;
    auto* touche = static_cast<QKeyEvent*>(Event);
    if (touche->key() == Qt::Key_F1 && touche->modifiers() == Qt::NoModifier) {
        try {
            TAideEnLigne::AppelAide(objectName());
        } catch (const std::exception& E) {
            QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
        }
        // The key is consumed even when the help failed, so the focused control does not react to
        // F1 as well.
        return true;
    }
    // The comparison is exact: Ctrl with Shift or Alt does not enable the controls. They stay
    // enabled until the next show disables them again.
    if (touche->key() == ToucheActivation() && touche->modifiers() == Qt::ControlModifier) {
        for (QWidget* controle : FListeComposantCtlrF2)
            if (controle != nullptr)
                controle->setEnabled(true);
        return false;
    }
    // A Tab leaves a data-bound grid only from its last cell, which then
    // goes back to its first cell.
    if (touche->key() == Qt::Key_Tab && touche->modifiers() == Qt::NoModifier)
        if (auto* grille = qobject_cast<TQELLiveGrid*>(w)) {
            // Inside the grid the key is left to the grid, which handles Tab itself.
            if (!grille->EstDerniereCell())
                return false;
            grille->SetCelluleCourante(0, grille->FixedRows());
            focusNextChild();
            return true;
        }
    return false;
}

// ---- Keyboard helper -------------------------------------------------------------------

TGestionClavier::TGestionClavier(QWidget* AOwner) : QObject(AOwner), FOwner(AOwner)
{
    // The filter sits on the application because keys go to the focused child, not to the owner.
    // Qt calls the filter installed last first, so a helper created after the window's own filter
    // sees the keys before it. As a child of the owner, the helper is destroyed with it.
    qApp->installEventFilter(this);
}

void TGestionClavier::Deplacer(TTypeDeplacement Deplacement)
{
    // The caller has already checked that there is a data source with an active dataset; nothing
    // is tested again here.
    TDataSet* donnees = FDataSource->DataSet();
    if (SurAvantDeplacementEnreg)
        SurAvantDeplacementEnreg(this, Deplacement);
    switch (Deplacement) {
    case tdFirst: donnees->First(); break;
    case tdPrior: donnees->Prior(); break;
    case tdNext: donnees->Next(); break;
    case tdLast: donnees->Last(); break;
    }
    // An exception raised by the move skips this call and is reported by eventFilter.
    if (SurApresDeplacementEnreg)
        SurApresDeplacementEnreg(this, Deplacement);
}

namespace {

// The last node under Noeud (itself when it has no child), folded
// branches included.
QModelIndex DernierDescendant(const QAbstractItemModel& Modele, QModelIndex Noeud)
{
    // Goes down by the last child at each level: if A holds A1 and A2, and A2 holds X, the result
    // for A is X.
    while (Modele.rowCount(Noeud) > 0)
        Noeud = Modele.index(Modele.rowCount(Noeud) - 1, 0, Noeud);
    return Noeud;
}

} // namespace

// The nodes in the tree's own order, folded branches included, for all four
// keys alike; the node reached is unfolded into view.
QModelIndex TGestionClavier::NoeudVoisin(const QAbstractItemModel& Modele, const QModelIndex& Noeud, bool Suivant)
{
    if (!Noeud.isValid())
        return {};
    // Take A with children A1 and A2, followed by B. Going forward, A gives its first child A1, A1
    // gives its sibling A2, and A2 climbs to A, whose next sibling is B. From B the climb runs out
    // and the result is invalid.
    if (Suivant) {
        if (Modele.rowCount(Noeud) > 0)
            return Modele.index(0, 0, Noeud);
        for (QModelIndex n = Noeud; n.isValid(); n = n.parent()) {
            // At the top level the parent is an invalid index, for which rowCount gives the number
            // of top-level nodes, so the same test serves at each level.
            const QModelIndex parent = n.parent();
            if (n.row() + 1 < Modele.rowCount(parent))
                return Modele.index(n.row() + 1, 0, parent);
        }
        return {};
    }
    // Going back in the same tree, B gives A2, the deepest last node under its previous sibling A,
    // and A1, being first, gives its parent A. The first top-level node has an invalid parent,
    // which marks the start.
    if (Noeud.row() > 0)
        return DernierDescendant(Modele, Modele.index(Noeud.row() - 1, 0, Noeud.parent()));
    return Noeud.parent();
}

void TGestionClavier::DeplacerNoeud(bool Suivant, bool Extremite)
{
    const QAbstractItemModel* modele = FTreeView->model();
    QModelIndex cible;
    // The user may have clicked in another column, but the walk through the nodes is made in
    // column 0.
    const QModelIndex courant = FTreeView->currentIndex().siblingAtColumn(0);
    if (!Extremite)
        cible = NoeudVoisin(*modele, courant, Suivant);
    else if (modele->rowCount() > 0)
        cible = Suivant ? DernierDescendant(*modele, modele->index(modele->rowCount() - 1, 0)) : modele->index(0, 0);
    // At either end of the tree the selection stays where it is.
    if (!cible.isValid())
        return;
    FTreeView->setCurrentIndex(cible);
    FTreeView->scrollTo(cible);
}

bool TGestionClavier::eventFilter(QObject* Objet, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress || FOwner == nullptr)
        return false;
    auto* w = qobject_cast<QWidget*>(Objet);
    QWidget* focus = QApplication::focusWidget();
    // The same single handling as in TFicheQel, except that windows are compared through window(),
    // so the owner may also be a panel inside a window.
    if (w == nullptr || w->window() != FOwner->window() || (w != focus && !(w == FOwner && focus == nullptr)))
        return false;
    auto* touche = static_cast<QKeyEvent*>(Event);
    const bool majuscule = touche->modifiers() & Qt::ShiftModifier;
    const int code = touche->key();
    try {
        // The dataset must be open for a move. When both a data source and a tree are set, one
        // press moves both. Apart from an error, F7 and F8 are not consumed and still reach the
        // focused control.
        if ((code == Qt::Key_F7 || code == Qt::Key_F8) && FDataSource != nullptr && FDataSource->DataSet() != nullptr
            && FDataSource->DataSet()->Active()) {
            if (code == Qt::Key_F7)
                Deplacer(majuscule ? tdFirst : tdPrior);
            else
                Deplacer(majuscule ? tdLast : tdNext);
        }
        // A tree with no current node does not move, even for first and last; a valid current
        // index also ensures that DeplacerNoeud finds a model.
        if ((code == Qt::Key_F7 || code == Qt::Key_F8) && FTreeView != nullptr && FTreeView->currentIndex().isValid())
            DeplacerNoeud(code == Qt::Key_F8, majuscule);
    } catch (const std::exception& E) {
        // An exception must not travel through Qt's event delivery, so it ends here as a message,
        // and the key is consumed.
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
        return true;
    }
    if ((code == Qt::Key_Return || code == Qt::Key_Enter) && FEntree) {
        QWidget* actif = QApplication::focusWidget();
        // Text editors keep Enter for a new line and buttons keep it as a press; elsewhere it
        // moves the focus on and is consumed, so it does not also trigger a dialog's default
        // button.
        if (qobject_cast<QTextEdit*>(actif) == nullptr && qobject_cast<QPlainTextEdit*>(actif) == nullptr
            && qobject_cast<QAbstractButton*>(actif) == nullptr) {
            QELInfosFenetre::FocaliserSuivant(FOwner->window(), true);
            return true;
        }
    }
    return false;
}
