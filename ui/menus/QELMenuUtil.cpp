/*
 * Gives ribbon parts names unused in their owner's object tree, builds ribbon buttons and picks
 * the colours menu drawing uses. The naming functions that take an owner go through one search,
 * which compares a candidate with the descendants' names. Colours are worked out again at every
 * call from the style then active, so nothing is cached here and a style change needs no reset.
 */
#include "ui/menus/QELMenuUtil.h"

#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuRuban.h"

#include <QAction>
#include <QObject>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>

namespace {

// Searches descendants at every depth, but not AOwner itself. Without an owner no name counts as
// taken.
bool NomPris(const QObject* AOwner, const QString& Nom)
{
    if (!AOwner)
        return false;
    const QList<QObject*> objets = AOwner->findChildren<QObject*>();
    return std::any_of(objets.begin(), objets.end(),
                       [&](const QObject* o) { return o->objectName().compare(Nom, Qt::CaseInsensitive) == 0; });
}

} // namespace

QString TQELMenuUtil::ObtenirNom(const QObject* AOwner, const QString& Nom)
{
    if (!NomPris(AOwner, Nom))
        return Nom;
    // With "X" and "X1" taken, the result is "X2". The name is not reserved: give it to an object
    // under AOwner before asking again, or the same one comes back.
    for (int i = 1;; ++i) {
        const QString candidat = Nom + QString::number(i);
        if (!NomPris(AOwner, candidat))
            return candidat;
    }
}

QString TQELMenuUtil::ObtenirNomConteneurH(int Index)
{
    // Unlike its neighbours, this name is not checked against existing objects; the caller keeps
    // Index distinct.
    return QStringLiteral("QELMenuConteneurHorizontal") + QString::number(Index);
}

QString TQELMenuUtil::ObtenirNomConteneurV(const QObject* AOwner)
{
    return ObtenirNom(AOwner, QStringLiteral("QELMenuConteneurVertical"));
}

QString TQELMenuUtil::ObtenirNomSeparateur(const QObject* AOwner)
{
    return ObtenirNom(AOwner, QStringLiteral("QELMenuSeparateur"));
}

QString TQELMenuUtil::ObtenirNomBouton(const QObject* AOwner, const QString& NomAction)
{
    QString action = NomAction;
    // "ActionQELBoutonImprimer" gives "QELMenuBoutonImprimer", then "QELMenuBoutonImprimer1" if
    // that is taken. An empty action name leaves the bare prefix.
    action.remove(QStringLiteral("ActionQELBouton"), Qt::CaseInsensitive);
    return ObtenirNom(AOwner, QStringLiteral("QELMenuBouton") + action);
}

TQELMenuBouton* TQELMenuUtil::CreerBouton(QWidget* Conteneur, QAction* Act)
{
    auto* conteneur = qobject_cast<TQELMenuConteneur*>(Conteneur);
    auto* bouton = new TQELMenuBouton(Conteneur);
    // The search covers the whole window, not just the container, so buttons of two containers in
    // one window get different names.
    bouton->setObjectName(
        ObtenirNomBouton(Conteneur ? Conteneur->window() : nullptr, Act ? Act->objectName() : QString()));
    // A parent that is not a ribbon container gets the large layout too, and the button is then
    // returned without being appended anywhere.
    bouton->SetDisposition(conteneur && conteneur->Orientation() == Qt::Vertical ? TQELMenuBouton::diGauche
                                                                                 : TQELMenuBouton::diHaut);
    bouton->SetAction(Act);
    if (conteneur)
        conteneur->Ajouter(bouton);
    return bouton;
}

void TQELMenuUtil::DessinerSeparateur(QPainter& Canvas, const QPoint& TopLeft, const QPoint& BottomRight,
                                      const QWidget* Composant)
{
    Canvas.save();
    Canvas.setPen(QPen(CouleursMenu(Composant).Bordure, 1));
    Canvas.drawLine(TopLeft, BottomRight);
    Canvas.restore();
}

const TStyleTheme* TQELMenuUtil::StyleMenu()
{
    const TStyleTheme* actif = TStyleManager::ActiveStyle();
    if (!actif)
        return nullptr;
    const TStyleTheme* menu = TStyleManager::Style(actif->Nom + QStringLiteral("_Menu"));
    return menu ? menu : actif;
}

TCouleursMenu TQELMenuUtil::CouleursMenu(const QWidget* Composant)
{
    // Composant matters only when no style is active; a null one then falls back to the default
    // palette.
    TCouleursMenu c;
    if (const TStyleTheme* style = StyleMenu()) {
        c.Fond = VersQColor(style->Element(ttPane).Fond);
        c.Texte = VersQColor(style->Element(tcbButtonNormal).Texte);
        c.Survol = VersQColor(style->Element(tcbButtonHot).Fond);
        c.Enfonce = VersQColor(style->Element(tcbButtonSelected).Fond);
        c.Bordure = VersQColor(style->GetStyleColor(scBorder));
        c.Surbrillance = VersQColor(style->Surbrillance);
        return c;
    }
    const QPalette p = Composant ? Composant->palette() : QPalette();
    c.Fond = p.color(QPalette::Window);
    c.Texte = p.color(QPalette::WindowText);
    c.Survol = p.color(QPalette::Midlight);
    c.Enfonce = p.color(QPalette::Mid);
    c.Bordure = p.color(QPalette::Mid);
    c.Surbrillance = p.color(QPalette::Highlight);
    return c;
}
