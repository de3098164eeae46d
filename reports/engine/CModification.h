#pragma once
// The data-entry page: one page of a template (usually a page-background
// state already filled with values) on which the operator moves between
// the merge fields and types new values, written back when the page
// closes. Only merge fields marked for interaction (ntInter: selectable)
// or for modification (ntModif: selectable and editable) take part; the
// selected one is framed by an entry cell (CCellule.h).
//
// Closing decides on the write-back by FermeOp. A write-back that fails
// (a key not found, a table that cannot be opened) keeps the page open:
// Fermer raises it to its caller; a close asked by a key or the window's
// frame shows it through the message dialog, since it must not cross the
// event handler.

#include "reports/engine/CFenetre.h"

#include <QCloseEvent>

#include <exception>
#include <functional>
#include <memory>

class TCBouton;
class TCCase;
class TCRubrique;
class TCModification;

enum TFermeOp : quint8
{
    foValider,
    foDemander,
    foJamaisValider
};

enum TDirection : quint8
{
    dAucune,
    dSuivant,
    dPrecedent
};

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TModificationEvnt = std::function<void(TCModification& Feuille)>;
using TCloseEvent = std::function<void(TCModification& Feuille, bool& Accepter)>;
using TCaseEvnt = std::function<void(TCCase& Selecteur)>;
using TCaseKeyPressEvnt = std::function<void(TCCase* Selecteur, QChar& Cle)>;
using TCaseKeyDownEvnt = std::function<void(TCCase* Selecteur, int& Cle, Qt::KeyboardModifiers Modificateurs)>;
using TCaseMouseDownEvnt =
    std::function<void(TCCase& Selecteur, Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs, int X, int Y)>;
using TSurAffilierRubriqueEvnt = std::function<void(TCModification& Feuille, TCRubrique& Composant)>;
// A field's value changed (from AncienneValeur).
using TCEditEvnt = std::function<void(TCRubrique& Composant, const QString& AncienneValeur)>;
// The hint of a field's cell; empty for none.
using TCEditHintEvnt = std::function<QString(TCRubrique& Composant)>;

class TCModification : public TCFenetre
{
public:
    // The page's width with its two margins: the page is fitted to the
    // window on it.
    static constexpr int LargeurPageMarges = 788;

    explicit TCModification(QWidget* Parent = nullptr);
    ~TCModification() override;

    TFermeOp FermeOp() const { return FFermeOp; }
    void SetFermeOp(TFermeOp F) { FFermeOp = F; }
    TDirection Direction() const { return FDirection; }
    void SetDirection(TDirection D) { FDirection = D; }
    int HauteurModif() const { return FHauteurModif; }
    bool Enregistre() const { return FEnregistre; }
    void SetEnregistre(bool E) { FEnregistre = E; }
    // Some band holds a changed field.
    bool EtatModifie() const;

    TCCase* Selecteur() const { return FSelecteur.get(); }
    TListeComposants& ListeRubriques() { return FListeRubriques; }
    TListeComposants& ListeCalculDynas() { return FListeCalculDynas; }
    TListeComposants& ListeCalcul() { return FListeCalcul; }

    TNotifyEvent SurFormShow;
    TModificationEvnt SurRafraichissement;
    TCloseEvent SurFormClose;
    TCaseEvnt SurCaseDblClick;
    TCaseKeyPressEvnt SurCaseKeyPress;
    TCaseKeyDownEvnt SurCaseKeyDown;
    TCaseMouseDownEvnt SurCaseMouseDown;
    TSurAffilierRubriqueEvnt SurAffilierRubrique;
    TCEditEvnt SurCaseValider;
    TCEditHintEvnt SurEditHint;
    std::function<void(TCBouton&)> SurClickBoutons;

    void MAJTitre() override;
    void RecupererSurFeuille(const QString& NomFichierPhysique) override;
    void AffilierComposant(TCComposant* C) override;
    void ChangerSelection(TCComposant* CC, bool Multi) override;
    void CreationComposantMouseDown(TCComposant* C, Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs,
                                    const QPoint& Point) override;
    void BandeMouseDown(TCBande* B, Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs,
                        const QPoint& Point) override;
    void FondDePageMouseMove(TCComposant* C, Qt::KeyboardModifiers Modificateurs, const QPoint& Point) override;
    void FormKeyDown(int Cle, Qt::KeyboardModifiers Modificateurs) override;
    void FormKeyPress(QChar Caractere) override;
    void FormShow() override;
    void Touche(int Cle) override;
    void ToucheCtrl(int Cle) override;

    // The Tab order among the selectable fields (Ctrl: the ntInter ones).
    void RaccourciTabulation(bool Ctrl, bool Shift);
    // Every calculation computed afresh, the plain ones first.
    void LancerCalculs();
    // The value of the first field of that code ("[CODE]" or "CODE"), 0
    // when none has it.
    double ValeurDecimalRubrique(const QString& CodeRub);
    void EnDecimalRubrique(const QString& CodeRub, double ValeurRub, bool Ajout);
    void EnChaineRubrique(const QString& CodeRub, const QString& ValeurRub);
    // Every bound and font of the page times Numerateur / Denominateur.
    void Echelle(int Numerateur, int Denominateur);

    // Writes the changes back.
    virtual void EnregistrerModifications() = 0;
    // After loading: fitted to the window, lists rebuilt, first field
    // selected.
    virtual void Initialisation();

    // Runs the work of a key or a click: a failure is shown through the
    // message dialog, never thrown out of the event handler.
    static void Proteger(const std::function<void()>& Travail);

    // Shows the page modally until it closes.
    void Executer();
    // Closes the page as its frame does; false when the closing was
    // cancelled. A failed write-back is raised here, the page kept open.
    bool Fermer();

protected:
    bool event(QEvent* E) override;
    // The canvas's double clicks on the selected cell.
    bool eventFilter(QObject* O, QEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void closeEvent(QCloseEvent* E) override;
    void PeindreSurCanevas(QPainter& P) const override;

    // The closing's decision: false keeps the page open. Write-back
    // failures are raised.
    virtual bool DecisionFermeture();

private:
    void ToucheClavier(QKeyEvent* E);

    TFermeOp FFermeOp = foDemander;
    int FHauteurModif = 0;
    TDirection FDirection = dAucune;
    bool FEnregistre = false;
    std::unique_ptr<TCCase> FSelecteur;
    TListeComposants FListeRubriques;
    TListeComposants FListeCalculDynas;
    TListeComposants FListeCalcul;
    // The failure of the closing Fermer asked for, raised again there.
    std::exception_ptr FErreurFermeture;
    bool FFermetureDemandee = false;
    class QEventLoop* FBoucle = nullptr;
};
