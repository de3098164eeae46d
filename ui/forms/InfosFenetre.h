#pragma once
// Small window services: values remembered per window class in the table
// INFOS_FENETRE of a base (what the user last entered in chosen edits and
// check boxes), focus moves in tab order, and the taskbar's height.
//
// A window's values are one text of name=value pairs separated by ";". A
// pair holding a blank, a double quote, "," or ";" is written between double
// quotes (inner quotes doubled), where "," is stored as ";" and ";" as ","
// — rows written before ";" was quoted never hold a bare "," and read as
// they always did. The class name and the texts reach the base as query
// parameters, never pasted into the statement.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

class QELInfosFenetre
{
public:
    QELInfosFenetre() = delete;

    // The value saved under Parametre for the window's class.
    static bool RecupererValeurParam(const QString& Base, QWidget* Fenetre, QString& Valeur, const QString& Parametre);
    // Parametre=Valeur in the window's list (added at the end when absent);
    // the row is written only when the list changed.
    static void SauverValeurParam(const QString& Base, QWidget* Fenetre, const QString& Valeur,
                                  const QString& Parametre);
    // An edit's text or a check box's mark, under the control's name, for
    // the nearest window among the control and its parents.
    static bool RestaurerValeurControle(const QString& Base, QWidget* Control);
    // True only when every control was restored (an empty list: true).
    static bool RestaurerValeursControles(const QString& Base, const QList<QWidget*>& Controles);
    static void SauverValeurControle(const QString& Base, QWidget* Control);
    static void SauverValeursControles(const QString& Base, const QList<QWidget*>& Controles);

    // The next (or previous) control of the window's tab order that can take
    // the focus, focused; null when there is none.
    static QWidget* FocaliserSuivant(QWidget* Form, bool GoForward);
    // The taskbar's height on the primary screen.
    static int ObtenirHauteurBarreDeTache();
    // From a screen's whole and available areas: what the available area
    // leaves out at the top or bottom; 30 for a panel on a side; -1 when
    // nothing is left out.
    static int HauteurBarreDeTache(const QRect& Ecran, const QRect& Disponible);
    // Nothing to do here; record-editing windows call it after each show.
    static void ActiverFenetre(QWidget* Form);

    // The list text of pairs and back.
    static QString EcrireListe(const QStringList& Paires);
    static QStringList LireListe(const QString& Texte);
};
