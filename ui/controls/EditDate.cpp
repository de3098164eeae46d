/*
 * Keeps a date text in step with its ten-character mask by rewriting the whole text at each key.
 * keyPressEvent finds the current character with Position, builds the new text through Taper,
 * Effacer or its own cases, stores it with SetText and selects the next character with Placer.
 * That last step must follow SetText, because setting the text moves the caret to the end. Leaving
 * for another control of the window runs Valider.
 */
#include "ui/controls/EditDate.h"

#include "foundation/log/QelMessageDlg.h"

#include <QApplication>
#include <QKeyEvent>

TEditDate::TEditDate(QWidget* Parent) : QLineEdit(Parent)
{
    // The length of the mask; Taper relies on it to refuse a character past the end.
    setMaxLength(10);
    SetText(Masque);
    resize(73, height());
}

QString TEditDate::Text() const
{
    const QString t = text();
    if (t == Masque || t.trimmed().isEmpty() || t == u"30/12/1899")
        return DateVide;
    return t;
}

void TEditDate::SetText(const QString& Valeur)
{
    // 30/12/1899 is how the day number 0 is written, so SetDate(0) shows an empty date.
    const QString& texte =
        Valeur == Masque || Valeur.trimmed().isEmpty() || Valeur == u"30/12/1899" ? DateVide : Valeur;
    // The same text again would only be laid out again; an edit the user
    // touched still gets it, its modified state cleared.
    if (texte != text() || isModified())
        setText(texte);
}

TDateTime TEditDate::Date() const
{
    TDateTime resultat = 0;
    return TryStrToDate(Text(), resultat) ? resultat : 0;
}

void TEditDate::SetDate(TDateTime Valeur)
{
    try {
        SetText(FormatDateTime(QStringLiteral("dd/mm/yyyy"), Valeur));
    } catch (const Exception&) {
        // A value that is no date leaves the edit as it was.
    }
}

bool TEditDate::EstDate() const
{
    TDateTime lue = 0;
    return TryStrToDate(Text(), lue);
}

bool TEditDate::Valider()
{
    // "12/03" becomes "12/03/____", which EstDate then judges. A text without a digit becomes the
    // mask, which SetText turns into DateVide and the next line accepts.
    SetText(CompleterMasque(text()));
    if (Text() == DateVide || EstDate())
        return true;
    QelMessageDlg::Afficher(QStringLiteral("Date incorrecte !"), mtWarning, mbOK);
    return false;
}

int TEditDate::Position() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

QString TEditDate::CompleterMasque(const QString& Texte)
{
    QString resultat = Texte.trimmed();
    if (!std::any_of(resultat.cbegin(), resultat.cend(), [](QChar c) { return c.isDigit(); }))
        return Masque;
    // Takes the mask from the same index on, so the separators stay in place: "12/0" gets "_/____"
    // and gives "12/0_/____".
    if (resultat.size() < Masque.size())
        resultat += Masque.mid(resultat.size());
    return resultat;
}

QString TEditDate::RetirerFinMasque(const QString& Texte)
{
    QString resultat = Texte;
    while (!resultat.isEmpty() && (resultat.endsWith(u'_') || resultat.endsWith(u'/')))
        resultat.chop(1);
    return resultat;
}

void TEditDate::Placer(int Position)
{
    const int p = std::clamp(Position, 0, static_cast<int>(text().size()));
    // At the end of the text nothing is selected and the caret stands after the last character.
    setSelection(p, p < text().size() ? 1 : 0);
}

void TEditDate::keyPressEvent(QKeyEvent* Event)
{
    const int p = Position();
    switch (Event->key()) {
    case Qt::Key_Escape:
        // The key still goes to the base class afterwards, whether or not the text was reset.
        if (!EstDate()) {
            SetText(DateVide);
            Placer(p);
        }
        QLineEdit::keyPressEvent(Event);
        return;
    case Qt::Key_Delete:
        if (p < text().size()) {
            QString t = text();
            // Indexes 2 and 5 hold the separators, so Delete puts "/" back there and "_"
            // elsewhere, without shifting the rest.
            const QChar vide = (p == 2 || p == 5) ? u'/' : u'_';
            if (t.at(p) != vide) {
                t[p] = vide;
                SetText(t);
            }
            Placer(p);
        }
        return;
    // The arrows jump over a separator: right from 1 goes to 3, left from 6 goes to 4.
    case Qt::Key_Right: Placer(p == 1 || p == 4 ? p + 2 : p + 1); return;
    case Qt::Key_Left: Placer(p == 3 || p == 6 ? p - 2 : p - 1); return;
    case Qt::Key_Backspace: Effacer(p); return;
    default: break;
    }
    const QString caracteres = Event->text();
    if (caracteres.size() != 1 || !caracteres.at(0).isPrint() || (Event->modifiers() & Qt::ControlModifier)) {
        // Keys that type nothing (tab, home, shortcuts) keep their usual role.
        QLineEdit::keyPressEvent(Event);
        return;
    }
    const QChar c = caracteres.at(0);
    // isDigit also accepts the digits of other scripts; the bound keeps 0 to 9.
    if (c.isDigit() && c.unicode() < 128)
        Taper(p, c);
    else if (c == u'/' && (p == 2 || p == 5))
        Taper(p, c);
    // Any other character is dropped.
}

void TEditDate::Effacer(int P)
{
    QString t = text();
    // Just after a separator, the digit before it is erased and the separator kept: at 3,
    // "12/03/2024" becomes "1_/03/2024" with the caret at 1.
    if (P == 3 || P == 6) {
        t.replace(P - 2, 2, QStringLiteral("_/"));
        SetText(t);
        Placer(P - 2);
    } else if (P > 0 && t.size() <= maxLength()) {
        t[P - 1] = u'_';
        SetText(t);
        Placer(P - 1);
    }
}

void TEditDate::Taper(int P, QChar Caractere)
{
    // The piece carries the separator next to the digit, and the caret moves by its length. Typing
    // 3 at index 1 of "00/00/0000" writes "3/" over "0/" and gives "03/00/0000" with the caret at
    // 3. At index 2 the digit goes after the separator.
    QString piece;
    if (Caractere == u'/')
        piece = QStringLiteral("/");
    else if (P == 1 || P == 4)
        piece = QString(Caractere) + u'/';
    else if (P == 2 || P == 5)
        piece = QStringLiteral("/") + Caractere;
    else
        piece = QString(Caractere);
    QString t = text();
    t.remove(P, piece.size());
    // With the caret past the tenth character nothing was removed, so the piece does not fit and
    // is dropped.
    if (t.size() + piece.size() <= maxLength())
        t.insert(P, piece);
    // The unfilled end is stripped and rebuilt from the mask, which brings a shortened text back
    // to full length.
    SetText(CompleterMasque(RetirerFinMasque(t)));
    Placer(P + static_cast<int>(piece.size()));
}

void TEditDate::focusOutEvent(QFocusEvent* Event)
{
    // Only a move to another control of the window checks the date: going
    // to another window (Alt+Tab) or opening a pop-up menu over a
    // half-typed date must not complain.
    const QWidget* suivant = QApplication::focusWidget();
    // The result of Valider is not used: a wrong date is reported but does not hold the focus.
    if (Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason && suivant != nullptr
        && suivant != this && suivant->window() == window())
        Valider();
    QLineEdit::focusOutEvent(Event);
}
