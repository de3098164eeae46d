#pragma once
// What the filter and sort dialogs of an edition run share: "&Valider" and
// "&Annuler" on the right of their button row, the refusal of absent
// parameters, and being shown modally for the ordinary editions or the
// paid-leave ones. "&Valider" takes the choices into the parameters and
// closes with OK; a failure is said in a box and the dialog stays open.

#include "reports/editions/MoteurEditions.h"
#include "ui/forms/QELFormAbstraite.h"

#include <functional>

class QHBoxLayout;
class QPushButton;
class TParamsEditionCp;
class TParamsEditionGen;

class TFormTrisFiltresBase : public TQELForm
{
    Q_OBJECT
public:
    static inline const QString MessageParamsAbsents = QStringLiteral("Le paramétrage de l'édition est absent");

    explicit TFormTrisFiltresBase(QWidget* Parent = nullptr);
    ~TFormTrisFiltresBase() override;

    // Preparer, then shown modally; true on OK.
    bool AfficherFeuille(TParamsEditionGen* Params, const TMoteurEditions::TEditions& Editions);
    bool AfficherFeuilleCp(TParamsEditionCp* ParamsCp);
    // The same without showing (tests, and the two above); absent
    // parameters raise MessageParamsAbsents.
    virtual void Preparer(TParamsEditionGen* Params, const TMoteurEditions::TEditions& Editions) = 0;
    // The paid-leave editions: as an empty set of ordinary ones.
    virtual void PreparerCp(TParamsEditionCp* ParamsCp);
    // The choices into the parameters.
    virtual void Valider() = 0;

    QPushButton* ButtonValider() const { return FValider; }
    QPushButton* ButtonAnnuler() const { return FAnnuler; }

protected:
    // The dialog adds it below its contents, its own buttons before
    // "&Valider" and "&Annuler".
    QHBoxLayout* LigneBoutons() const { return FBoutons; }
    // Absent parameters raise, the dialog's class named as the source.
    static void ExigerParams(const TParamsEditionGen* Params, const QString& Classe);
    // Corps, a failure said in a box.
    void Action(const std::function<void()>& Corps);

private:
    QHBoxLayout* FBoutons = nullptr;
    QPushButton* FValider = nullptr;
    QPushButton* FAnnuler = nullptr;
};
