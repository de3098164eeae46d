#pragma once
// What a host holds to let the operator fill in a page: TModification and
// TModificationFDP keep and configure a data-entry page and show it;
// TFormModificationFDP is that page for a page-background template, which
// writes its changes back through a table of the template's base (alias
// and table of its header, on the key index) and scrolls with the wheel
// while it shows: its wheel component ("MSWheel") is made when the page
// shows and goes when it closes.

#include "reports/engine/CModification.h"

#include <QObject>

#include <functional>
#include <memory>
#include <utility>

class TMSWheel;

class TFormModificationFDP : public TCModification
{
public:
    explicit TFormModificationFDP(QWidget* Parent = nullptr);
    ~TFormModificationFDP() override;

    // Each field and dynamic calculation writes its value into the record
    // of its key (or the current one) when it differs; errors are raised.
    void EnregistrerModifications() override;
    void FormShow() override;

    // The wheel component; none while the page is not shown.
    TMSWheel* MSWheel() const { return FMSWheel.get(); }

protected:
    void closeEvent(QCloseEvent* E) override;

private:
    std::unique_ptr<TMSWheel> FMSWheel;
};

class TModification : public QObject
{
public:
    explicit TModification(QObject* AOwner = nullptr);
    ~TModification() override;

    virtual TCModification& Feuille() const = 0;
    bool EtatModifie() const { return Feuille().EtatModifie(); }
    bool Enregistre() const { return Feuille().Enregistre(); }
    void SetEnregistre(bool E) { Feuille().SetEnregistre(E); }
    // Shows the page modally.
    void Executer() { Feuille().Executer(); }
    bool Fermer() { return Feuille().Fermer(); }
};

class TModificationFDP : public TModification
{
public:
    // The page made without owner, its client area the screen's size.
    explicit TModificationFDP(QObject* AOwner = nullptr);
    ~TModificationFDP() override;

    TFormModificationFDP& Feuille() const override { return *FFeuille; }

    // The page's events, held here for the host: each reads and writes the
    // page's own.
    TCaseEvnt SurCaseDblClick() const { return FFeuille->SurCaseDblClick; }
    void SetSurCaseDblClick(TCaseEvnt E) { FFeuille->SurCaseDblClick = std::move(E); }
    TCaseKeyPressEvnt SurCaseKeyPress() const { return FFeuille->SurCaseKeyPress; }
    void SetSurCaseKeyPress(TCaseKeyPressEvnt E) { FFeuille->SurCaseKeyPress = std::move(E); }
    TCaseMouseDownEvnt SurCaseMouseDown() const { return FFeuille->SurCaseMouseDown; }
    void SetSurCaseMouseDown(TCaseMouseDownEvnt E) { FFeuille->SurCaseMouseDown = std::move(E); }
    TCaseKeyDownEvnt SurCaseKeyDown() const { return FFeuille->SurCaseKeyDown; }
    void SetSurCaseKeyDown(TCaseKeyDownEvnt E) { FFeuille->SurCaseKeyDown = std::move(E); }
    TNotifyEvent SurFormShow() const { return FFeuille->SurFormShow; }
    void SetSurFormShow(TNotifyEvent E) { FFeuille->SurFormShow = std::move(E); }
    TCloseEvent SurFormClose() const { return FFeuille->SurFormClose; }
    void SetSurFormClose(TCloseEvent E) { FFeuille->SurFormClose = std::move(E); }
    TModificationEvnt SurRafraichissement() const { return FFeuille->SurRafraichissement; }
    void SetSurRafraichissement(TModificationEvnt E) { FFeuille->SurRafraichissement = std::move(E); }
    TSurAffilierRubriqueEvnt SurAffilierRubrique() const { return FFeuille->SurAffilierRubrique; }
    void SetSurAffilierRubrique(TSurAffilierRubriqueEvnt E) { FFeuille->SurAffilierRubrique = std::move(E); }
    TCEditEvnt SurCaseValider() const { return FFeuille->SurCaseValider; }
    void SetSurCaseValider(TCEditEvnt E) { FFeuille->SurCaseValider = std::move(E); }
    TCEditHintEvnt SurEditHint() const { return FFeuille->SurEditHint; }
    void SetSurEditHint(TCEditHintEvnt E) { FFeuille->SurEditHint = std::move(E); }
    std::function<void(TCBouton&)> SurClickBoutons() const { return FFeuille->SurClickBoutons; }
    void SetSurClickBoutons(std::function<void(TCBouton&)> E) { FFeuille->SurClickBoutons = std::move(E); }

    // Writing True never writes back; False asks.
    bool JamaisValider() const { return FFeuille->FermeOp() == foJamaisValider; }
    void SetJamaisValider(bool J) { FFeuille->SetFermeOp(J ? foJamaisValider : foDemander); }
    TFermeOp FermeOp() const { return FFeuille->FermeOp(); }
    void SetFermeOp(TFermeOp F) { FFeuille->SetFermeOp(F); }

private:
    std::unique_ptr<TFormModificationFDP> FFeuille;
};
