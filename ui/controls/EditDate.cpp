#include "ui/controls/EditDate.h"

#include "foundation/log/QelMessageDlg.h"

#include <QKeyEvent>

TEditDate::TEditDate(QWidget* Parent) : QLineEdit(Parent)
{
    setMaxLength(10);
    SetText(Masque);
    resize(73, height());
}

QString TEditDate::Text() const
{
    const QString T = text();
    if (T == Masque || T.trimmed().isEmpty() || T == u"30/12/1899")
        return DateVide;
    return T;
}

void TEditDate::SetText(const QString& Valeur)
{
    if (Valeur == Masque || Valeur.trimmed().isEmpty() || Valeur == u"30/12/1899")
        setText(DateVide);
    else
        setText(Valeur);
}

TDateTime TEditDate::Date() const
{
    TDateTime Resultat = 0;
    return TryStrToDate(Text(), Resultat) ? Resultat : 0;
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
    TDateTime Lue = 0;
    return TryStrToDate(Text(), Lue);
}

bool TEditDate::Valider()
{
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
    QString Resultat = Texte.trimmed();
    if (!std::any_of(Resultat.cbegin(), Resultat.cend(), [](QChar c) { return c.isDigit(); }))
        return Masque;
    if (Resultat.size() < Masque.size())
        Resultat += Masque.mid(Resultat.size());
    return Resultat;
}

QString TEditDate::RetirerFinMasque(const QString& Texte)
{
    QString Resultat = Texte;
    while (!Resultat.isEmpty() && (Resultat.endsWith(u'_') || Resultat.endsWith(u'/')))
        Resultat.chop(1);
    return Resultat;
}

void TEditDate::Placer(int Position)
{
    const int P = std::clamp(Position, 0, static_cast<int>(text().size()));
    setSelection(P, P < text().size() ? 1 : 0);
}

void TEditDate::keyPressEvent(QKeyEvent* Event)
{
    const int P = Position();
    switch (Event->key()) {
    case Qt::Key_Escape:
        if (!EstDate()) {
            SetText(DateVide);
            Placer(P);
        }
        QLineEdit::keyPressEvent(Event);
        return;
    case Qt::Key_Delete:
        if (P < text().size()) {
            QString T = text();
            const QChar Vide = (P == 2 || P == 5) ? u'/' : u'_';
            if (T.at(P) != Vide) {
                T[P] = Vide;
                SetText(T);
            }
            Placer(P);
        }
        return;
    case Qt::Key_Right: Placer(P == 1 || P == 4 ? P + 2 : P + 1); return;
    case Qt::Key_Left: Placer(P == 3 || P == 6 ? P - 2 : P - 1); return;
    case Qt::Key_Backspace: Effacer(P); return;
    default: break;
    }
    const QString Caracteres = Event->text();
    if (Caracteres.size() != 1 || !Caracteres.at(0).isPrint() || (Event->modifiers() & Qt::ControlModifier)) {
        // Keys that type nothing (tab, home, shortcuts) keep their usual role.
        QLineEdit::keyPressEvent(Event);
        return;
    }
    const QChar C = Caracteres.at(0);
    if (C.isDigit() && C.unicode() < 128)
        Taper(P, C);
    else if (C == u'/' && (P == 2 || P == 5))
        Taper(P, C);
    // Any other character is dropped.
}

void TEditDate::Effacer(int P)
{
    QString T = text();
    if (P == 3 || P == 6) {
        T.replace(P - 2, 2, QStringLiteral("_/"));
        SetText(T);
        Placer(P - 2);
    } else if (P > 0 && T.size() <= maxLength()) {
        T[P - 1] = u'_';
        SetText(T);
        Placer(P - 1);
    }
}

void TEditDate::Taper(int P, QChar Caractere)
{
    QString Piece;
    if (Caractere == u'/')
        Piece = QStringLiteral("/");
    else if (P == 1 || P == 4)
        Piece = QString(Caractere) + u'/';
    else if (P == 2 || P == 5)
        Piece = QStringLiteral("/") + Caractere;
    else
        Piece = QString(Caractere);
    QString T = text();
    T.remove(P, Piece.size());
    if (T.size() + Piece.size() <= maxLength())
        T.insert(P, Piece);
    SetText(CompleterMasque(RetirerFinMasque(T)));
    Placer(P + static_cast<int>(Piece.size()));
}

void TEditDate::focusOutEvent(QFocusEvent* Event)
{
    Valider();
    QLineEdit::focusOutEvent(Event);
}
