#pragma once
// The edit box of an entry cell. It filters what is typed by the field's
// display format, offers the choice list of a field bound to a table of
// possible values, works as a calculator on request, converts and commits
// the value into the field and, when the value changed, tells the host,
// copies the value to the fields of the same code and updates the page's
// calculations and charts.
//
// Four kinds of field: text (tcAlphaNum), choice list (tcPersonnalise with
// a mask "@BASE;TABLE;FIELD"), date (tcDate1, tcDate2 or a custom date
// mask) and number (every other format). Numbers and dates are read and
// written with the program's fixed French settings, never the host's: "."
// types the decimal comma.
//
// The choice list's table and field come from the template: both are
// checked against the base before any statement is built, and quoted as
// names; an unknown one gives a message and no statement. A calculator
// formula that fails gives a message at the cell; the field keeps the text
// typed.

#include "reports/engine/CModification.h"

#include <QLineEdit>

class TCRubrique;

class TCEdit : public QLineEdit
{
public:
    enum TGenre
    {
        geTexte,
        geChoix,
        geDate,
        geNombre
    };

    explicit TCEdit(TCModification& Page);
    ~TCEdit() override;

    TCRubrique* Fils() const { return FFils; }
    void SetFils(TCRubrique* F);
    TCModification& FeuilleMere() const { return FFeuille; }
    TGenre Genre() const;
    bool ModeCalc() const { return FModeCalc; }
    void SetModeCalc(bool M) { FModeCalc = M; }
    // The field's raw value when the edit was entered.
    QString AncienneValeur;
    TCEditEvnt SurValider;
    TCEditHintEvnt SurHint;

    // The edit takes the field's value (formatted for a date), all of it
    // selected; once until it is left.
    void Entrer();
    // The calculator's result, then the host told and the page updated when
    // the value changed.
    void Quitter();
    // The filter of one typed character: false when it is dropped (C may
    // change, "." into the decimal comma).
    bool FiltrerCaractere(QChar& C);
    // Commits the text into the field (Enter, Tab, arrows), then what the
    // key does next.
    void Valider(int Cle = Qt::Key_Return, Qt::KeyboardModifiers Modificateurs = Qt::NoModifier);
    // Hidden without commit.
    void Abandonner();
    // The picker of the field's possible values, searching from Premier.
    void ChoixPossibles(QChar Premier);
    // The cell is going: nothing more reaches the page.
    void Detacher();
    // The hint shown above the edit, if any.
    QString TexteBulle() const { return FTexteBulle; }

protected:
    bool event(QEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void focusOutEvent(QFocusEvent* E) override;

private:
    void ToucheClavier(QKeyEvent* E);
    void Convertir();
    void Montrer();
    void RecalculerCalculs();
    void PropagerValeur();

    TCModification& FFeuille;
    TCRubrique* FFils = nullptr;
    bool FModeCalc = false;
    bool FEntre = false;
    bool FDetache = false;
    QString FTexteBulle;
    class QLabel* FBulle = nullptr;
};
