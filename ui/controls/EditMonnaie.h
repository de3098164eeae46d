#pragma once
// A one-line edit for an amount: only a well-formed amount can be typed
// (digits, one decimal comma, the monetary decimals at most, a minus sign in
// front), the text is right-aligned and coloured by sign, and F12 turns it
// into a pocket calculator whose formula is evaluated on Enter or on
// leaving the edit.

#include "foundation/runtime/SysUtils.h"

#include <QLineEdit>

#include <limits>

class TEditMonnaie : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEditMonnaie(QWidget* Parent = nullptr);

    // The "no amount" marker of GestionVide: the largest amount.
    static constexpr Currency MontantVide = Currency::FromRaw(std::numeric_limits<qint64>::max());
    static inline const QString AideCalculatrice = QStringLiteral("Appuyez sur F12 pour activer le mode calculatrice");

    Currency Montant() const { return FMontant; }
    // Leaves calculator mode, colours and formats the text.
    void SetMontant(Currency Valeur);
    // Nothing shown for a zero amount.
    bool VideAZero() const { return FVideAZero; }
    void SetVideAZero(bool Valeur);
    // Four decimals instead of the monetary ones.
    bool QuatreDecimales() const { return FQuatreDecimales; }
    void SetQuatreDecimales(bool Valeur);
    // An empty text is no amount (MontantVide) instead of 0.
    bool GestionVide() const { return FGestionVide; }
    void SetGestionVide(bool Valeur) { FGestionVide = Valeur; }
    // Decimals shown and accepted.
    bool AffCentimes() const { return FAffCentimes; }
    void SetAffCentimes(bool Valeur);
    // Calculator mode: a formula of numbers, operators and parentheses.
    bool ModeOp() const { return FModeOp; }
    void SetModeOp(bool Valeur);

    // The text trimmed, without any blank.
    QString TexteSansFormat() const;
    // The amount being typed, before validation: separators of thousands
    // and stray characters dropped, the decimal comma read as such.
    Currency MontantEnCoursSaisie();
    QString TexteNumeriqueEnCoursSaisie() const { return FTexteNumeriqueEnCoursSaisie; }

    // The text becomes the amount (the formula's result in calculator
    // mode); a wrong text is reported and changes nothing, a wrong formula
    // gives 0.
    void Valider();

    // What the character filter does with a typed character.
    enum TFiltre
    {
        fRefuse,
        fAccepte,
        fConsomme // handled by the filter itself
    };
    // The filter shared by the amount edits. A decimal point becomes the
    // decimal comma in Touche.
    static TFiltre FiltrerCaractere(QChar& Touche, bool QuatreDecimales, bool Decimales, bool ModeOp, QLineEdit* Edit);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void AppliquerCouleur();
    void Afficher();

    Currency FMontant;
    bool FVideAZero = false;
    bool FQuatreDecimales = false;
    bool FGestionVide = false;
    bool FAffCentimes = true;
    bool FModeOp = false;
    QString FTexteNumeriqueEnCoursSaisie;
};
