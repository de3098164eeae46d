/*
 * Recolours widgets for the active style through one event filter on the application. Polish and
 * enabled changes, and the two Definir methods, lead to Appliquer, which reads the widget's colour
 * properties, asks the rule for its kind and has Peindre write the result to the palette. The
 * rules in QELStyleHooks only compute colours or a rectangle and touch no widget. Windows receive
 * the logo as their icon when shown. Installer needs an existing application object; Actualiser
 * brings widgets that already exist to a new theme.
 */
#include "ui/theme/StyleHooks.h"

#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/GestionCouleur.h"
#include "ui/theme/QELConvertir.h"
#include "ui/theme/QELUtilsStyle.h"
#include "ui/theme/QELUtilsTheme.h"
#include "ui/theme/StyleTheme.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace QELStyleHooks {

bool EstCouleurPropre(TColor Couleur)
{
    // A plain RGB colour is always the control's own: read as a system
    // colour index, its red byte would hand a green or blue background to
    // the theme.
    return !EstCouleurSysteme(Couleur) || GetSysColor(static_cast<int>(Couleur & 0xFF)) == 0;
}

TCouleursHook CouleursEdit(TColor Couleur, TColor CouleurPolice, bool Actif, bool EditMonnaie, const TStyleTheme* Style)
{
    TCouleursHook c;
    if (!Style || EstCouleurPropre(Couleur))
        c = {Couleur, CouleurPolice};
    else if (EditMonnaie)
        c = {Style->GetStyleColor(Actif ? scEdit : scEditDisabled), CouleurPolice};
    else
        c = {Style->GetStyleColor(Actif ? scEdit : scEditDisabled),
             Style->GetStyleFontColor(Actif ? sfEditBoxTextNormal : sfEditBoxTextDisabled)};
    // A control's own background passes through here as well, unlike in CouleursMemo.
    c.Fond = TGestionCouleur::AdapterCouleurTheme(c.Fond);
    return c;
}

TCouleursHook CouleursMemo(TColor Couleur, TColor CouleurPolice, bool Actif, const TStyleTheme* Style)
{
    if (!Style || EstCouleurPropre(Couleur))
        return {Couleur, CouleurPolice};
    return {Style->GetStyleColor(Actif ? scEdit : scEditDisabled),
            Style->GetStyleFontColor(Actif ? sfEditBoxTextNormal : sfEditBoxTextDisabled)};
}

TCouleursHook CouleursListView(TColor Couleur, TColor CouleurPolice, bool Actif, const TStyleTheme* Style)
{
    if (!Style)
        return {Couleur, CouleurPolice};
    TColor fond = Couleur;
    // A list with its own background keeps it even when disabled; only its text is then adjusted.
    if (!EstCouleurPropre(Couleur)) {
        if (!Actif)
            return {Style->GetStyleColor(scEditDisabled), Style->GetStyleFontColor(sfEditBoxTextDisabled)};
        fond = Style->GetStyleColor(scEdit);
    }
    return {fond, QELUtilsTheme::ObtenirCouleurTexteAuto(fond, CouleurPolice)};
}

TCouleursHook CouleursTexteStatique(TColor Couleur, TColor CouleurPolice, bool Transparent, bool StylePolice,
                                    const TStyleTheme* Style)
{
    if (!Style)
        return {Couleur, CouleurPolice};
    // Behind a transparent label the window shows, so contrast is judged against the window
    // colour.
    const TColor fond = Transparent ? Style->GetStyleColor(scWindow) : TGestionCouleur::AdapterCouleurTheme(Couleur);
    if (!StylePolice)
        return {fond, CouleurPolice};
    // The families are tested before contrast, because ObtenirCouleurTexteAuto could return a
    // general light shade in place of the theme's amount colour.
    if (QELUtilsStyle::EstCouleurBleu(CouleurPolice))
        return {fond, QELUtilsTheme::ObtenirCouleurMontantPositif()};
    if (QELUtilsStyle::EstCouleurRouge(CouleurPolice))
        return {fond, QELUtilsTheme::ObtenirCouleurMontantNegatif()};
    return {fond, QELUtilsTheme::ObtenirCouleurTexteAuto(fond, CouleurPolice)};
}

QRect RectangleTitreGroupBox(int LargeurTexte, int HauteurTexte, int Largeur, bool DroiteAGauche)
{
    // A QRect made of two points includes both corners, hence the -1: a width of 200 and a text of
    // 50 give 141 to 190, leaving 9 pixels free on the right.
    if (DroiteAGauche)
        return QRect(QPoint(Largeur - LargeurTexte - 9, 0), QPoint(Largeur - 9 - 1, HauteurTexte - 1));
    return QRect(9, 0, LargeurTexte, HauteurTexte);
}

} // namespace QELStyleHooks

namespace {

TColor Propriete(const QWidget* W, const char* Nom, TColor Defaut)
{
    const QVariant v = W->property(Nom);
    // Testing validity tells an unset property from a stored 0, which is black.
    return v.isValid() ? static_cast<TColor>(v.toUInt()) : Defaut;
}

void Peindre(QWidget* W, QPalette::ColorRole RoleFond, QPalette::ColorRole RoleTexte, const TCouleursHook& C)
{
    QPalette p = W->palette();
    // The disabled group gets the same colours, since the rules have already allowed for the
    // enabled state.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, RoleFond, VersQColor(C.Fond));
        p.setColor(g, RoleTexte, VersQColor(C.Texte));
    }
    if (p != W->palette())
        W->setPalette(p);
    // A scroll area paints its background on its viewport, which does not
    // always follow a later change of its parent's palette (a theme switched
    // while the window exists): it is painted as well.
    if (auto* zone = qobject_cast<QAbstractScrollArea*>(W); zone && zone->viewport())
        Peindre(zone->viewport(), RoleFond, RoleTexte, C);
}

// The single filter, null before Installer and again once the application has destroyed it.
TQELStyleHooks* Instance = nullptr;

// A window without an icon of its own shows the application logo.
void DonnerIconeFenetre(QWidget* Fenetre)
{
    // Qt sets this attribute when a window is given an icon of its own, and such an icon is left
    // alone.
    if (!Fenetre->isWindow() || Fenetre->testAttribute(Qt::WA_SetWindowIcon))
        return;
    TDataModuleTheme* theme = ObtenirThemeDataModule();
    if (!theme->EstThemeActif())
        return;
    QImage logo(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before the logo is drawn.
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    theme->DessinerLogoApp(p, logo.rect(), true, clDefault);
    p.end();
    Fenetre->setWindowIcon(QELConvertir::ConvertirBitmapEnIcone(logo, 32, 32));
    // Set by the hook, not by the form: a later theme may draw it again.
    Fenetre->setAttribute(Qt::WA_SetWindowIcon, false);
}

} // namespace

void TQELStyleHooks::Installer()
{
    if (Instance)
        return;
    Instance = new TQELStyleHooks(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(Instance);
    // The application owns the filter and deletes it; without this reset the pointer would dangle
    // and Installe would still answer true.
    QObject::connect(Instance, &QObject::destroyed, [] { Instance = nullptr; });
}

bool TQELStyleHooks::Installe()
{
    return Instance != nullptr;
}

void TQELStyleHooks::Actualiser()
{
    // Hidden widgets are included. Window icons are not redrawn here and follow at the next Show.
    for (QWidget* w : QApplication::allWidgets())
        Appliquer(w);
}

void TQELStyleHooks::DefinirCouleur(QWidget* Widget, TColor Couleur)
{
    // Stored on the widget, so that later theme and enabled changes start again from this colour.
    Widget->setProperty("Couleur", static_cast<uint>(Couleur));
    Appliquer(Widget);
}

void TQELStyleHooks::DefinirCouleurPolice(QWidget* Widget, TColor Couleur)
{
    Widget->setProperty("CouleurPolice", static_cast<uint>(Couleur));
    Appliquer(Widget);
}

void TQELStyleHooks::Appliquer(QWidget* W)
{
    using namespace QELStyleHooks;
    TDataModuleTheme* theme = ObtenirThemeDataModule();
    const TStyleTheme* style = theme->EstThemeActif() ? theme->StyleEnCours() : nullptr;
    const TColor couleur = Propriete(W, "Couleur", clWindow);
    const TColor police = Propriete(W, "CouleurPolice", clWindowText);
    // Kept apart from the values, because a colour set to clWindow reads the same as the default.
    const bool proprietes = W->property("Couleur").isValid() || W->property("CouleurPolice").isValid();
    // Without a style and without colours of its own a widget keeps the
    // application palette.
    if (!style && !proprietes)
        return;
    if (qobject_cast<QLineEdit*>(W)) {
        // The class name is tested through the meta-object, so derived classes match and their
        // headers are not needed.
        const bool monnaie = W->inherits("TDBEditMonnaie") || W->inherits("TEditMonnaie");
        Peindre(W, QPalette::Base, QPalette::Text, CouleursEdit(couleur, police, W->isEnabled(), monnaie, style));
    } else if (qobject_cast<QTextEdit*>(W) || qobject_cast<QPlainTextEdit*>(W)) {
        Peindre(W, QPalette::Base, QPalette::Text, CouleursMemo(couleur, police, W->isEnabled(), style));
    } else if (qobject_cast<QListView*>(W)) {
        // Tables and trees are not list views and are left untouched here.
        Peindre(W, QPalette::Base, QPalette::Text, CouleursListView(couleur, police, W->isEnabled(), style));
    } else if (qobject_cast<QLabel*>(W) && proprietes) {
        const bool transparent = !W->autoFillBackground();
        Peindre(W, QPalette::Window, QPalette::WindowText,
                CouleursTexteStatique(couleur, police, transparent, true, style));
    }
}

bool TQELStyleHooks::eventFilter(QObject* Objet, QEvent* Evenement)
{
    switch (Evenement->type()) {
    // Polish arrives before a widget is first shown. EnabledChange counts because edits, memos and
    // lists have other colours when disabled.
    case QEvent::Polish:
    case QEvent::EnabledChange:
        if (Objet->isWidgetType())
            Appliquer(static_cast<QWidget*>(Objet));
        break;
    case QEvent::Show:
        if (Objet->isWidgetType())
            DonnerIconeFenetre(static_cast<QWidget*>(Objet));
        break;
    default: break;
    }
    // False lets the event go on to its object.
    return false;
}
