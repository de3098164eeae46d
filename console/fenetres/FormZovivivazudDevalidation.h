#pragma once
// The reset utility of a client file's displayed period: reset the period,
// go back to the previous one, or restart at a chosen period. Nothing is
// offered while the next period holds calculated payslips or while the file
// is being restored (each action checks both again when it runs). Each action runs
// behind the wait window; a failure leaves the dialog open without the
// success box, and running the action again completes it.

#include "ui/forms/QELFormAbstraite.h"

#include <functional>

class QPushButton;
class TContexte;
class TFormChoixPeriode;

class TFormZovivivazudDevalidation : public TQELForm
{
    Q_OBJECT
public:
    TFormZovivivazudDevalidation(QWidget* AOwner, const QString& CodeDossier, int IdAdresse, const QString& Periode);
    ~TFormZovivivazudDevalidation() override;

    static inline const QString TexteBlocage =
        QStringLiteral("La dévalidation de la période est bloquée en raison de la présence de bulletins sur la "
                       "période suivante.");

    void ButtonInvalPeriodeClick();
    void ButtonPeriodePrecClick();
    void ButtonChoixPeriodeClick();

    const QString& CodeDossier() const { return FCodeDossier; }
    int IdAdresse() const { return FIdAdresse; }
    const QString& Periode() const { return FPeriode; }
    QPushButton* ButtonInvalPeriode() const { return FButtonInvalPeriode; }
    QPushButton* ButtonPeriodePrec() const { return FButtonPeriodePrec; }
    QPushButton* ButtonChoixPeriode() const { return FButtonChoixPeriode; }
    TContexte* ContexteInfoDevalidation() const { return FContexteInfoDevalidation; }
    // The period-choice dialog, made at its first use and reused.
    TFormChoixPeriode* FormChoixPeriode();

private:
    // The work behind the wait window; false when it failed (already shown).
    bool Executer(const QString& Titre, const QString& Texte, const std::function<void()>& Travail);

    QString FCodeDossier;
    int FIdAdresse = 0;
    QString FPeriode;
    // The file's open period as the dialog showed it: each action is
    // refused when another collaborator moved it meanwhile.
    QString FPeriodeOuverte;
    QPushButton* FButtonInvalPeriode = nullptr;
    QPushButton* FButtonPeriodePrec = nullptr;
    QPushButton* FButtonChoixPeriode = nullptr;
    TContexte* FContexteInfoDevalidation = nullptr;
    TFormChoixPeriode* FFormChoixPeriode = nullptr;
};
