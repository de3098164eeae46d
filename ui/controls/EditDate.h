#pragma once
// A one-line edit for a day date "dd/mm/yyyy", typed over the mask
// "__/__/____" in overwrite mode: the caret always selects one character,
// digits replace it, the separators are skipped or inserted by themselves,
// and an empty date shows "00/00/0000". The keys are handled here rather
// than by an input mask, whose rules differ from what users of the program
// are used to.

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QLineEdit>

class TEditDate : public QLineEdit
{
    Q_OBJECT
public:
    static inline const QString Masque = QStringLiteral("__/__/____");
    static inline const QString DateVide = QStringLiteral("00/00/0000");

    explicit TEditDate(QWidget* Parent = nullptr);

    // The mask, a blank text and "30/12/1899" all read and show as
    // "00/00/0000".
    QString Text() const;
    void SetText(const QString& Valeur);
    // 0 when the text is no date.
    TDateTime Date() const;
    void SetDate(TDateTime Valeur);
    // Completes the mask; an empty date or a real one is accepted, anything
    // else shows "Date incorrecte !" and is refused.
    bool Valider();

    // The caret: the start of the selected character.
    int Position() const;

    static QString CompleterMasque(const QString& Texte);
    static QString RetirerFinMasque(const QString& Texte);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void Placer(int Position);
    void Effacer(int P);
    void Taper(int P, QChar Caractere);
    bool EstDate() const;
};
