#include "ui/menus/LettresMenu.h"

#include <QAction>
#include <QMenu>

namespace LettresMenu {

QChar Lettre(const QString& Texte)
{
    for (qsizetype i = 0; i + 1 < Texte.size(); ++i) {
        if (Texte[i] != u'&')
            continue;
        if (Texte[i + 1] == u'&') {
            ++i;
            continue;
        }
        return Texte[i + 1].toUpper();
    }
    return {};
}

namespace {

bool Libre(QChar C, const QSet<QChar>& Prises)
{
    // Letters and digits a keyboard types without a dead key.
    return C.unicode() < 128 && C.isLetterOrNumber() && !Prises.contains(C.toUpper());
}

} // namespace

QString AvecLettre(const QString& Texte, QSet<QChar>& Prises)
{
    if (const QChar l = Lettre(Texte); !l.isNull()) {
        Prises.insert(l);
        return Texte;
    }
    qsizetype choisi = -1;
    // A word's first letter first, then any other.
    for (qsizetype i = 0; i < Texte.size() && choisi < 0; ++i)
        if ((i == 0 || !Texte[i - 1].isLetterOrNumber()) && Libre(Texte[i], Prises))
            choisi = i;
    for (qsizetype i = 0; i < Texte.size() && choisi < 0; ++i)
        if (Libre(Texte[i], Prises))
            choisi = i;
    if (choisi < 0)
        return Texte;
    Prises.insert(Texte[choisi].toUpper());
    return Texte.left(choisi) + u'&' + Texte.mid(choisi);
}

void Attribuer(QMenu* Menu)
{
    const QList<QAction*> actions = Menu->actions();
    QSet<QChar> prises;
    // Letters chosen by hand first, so that none is given away before.
    for (QAction* a : actions)
        if (const QChar l = Lettre(a->text()); !l.isNull() && a->isVisible() && !a->isSeparator())
            prises.insert(l);
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible() || a->text().isEmpty())
            continue;
        const QString texte = AvecLettre(a->text(), prises);
        if (texte != a->text())
            a->setText(texte);
        if (QMenu* sous = a->menu())
            Attribuer(sous);
    }
}

void AttribuerAChaqueOuverture(QMenu* Menu)
{
    // Only an open menu answers its letters: the captions stay as given
    // until then. Once per menu, however often it is handed over.
    if (Menu->property("LettresMenu").toBool())
        return;
    Menu->setProperty("LettresMenu", true);
    QObject::connect(Menu, &QMenu::aboutToShow, Menu, [Menu] { Attribuer(Menu); });
}

} // namespace LettresMenu
