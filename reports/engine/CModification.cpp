/*
 * Runs the window in which a user fills in the fields of a loaded report. Loading attaches the
 * components, then Initialisation fits the page to the window and sorts the children into fields
 * and two kinds of calculation; selection, keyboard moves and access by code all work from those
 * lists. One selector at a time holds the current cell and its edit. Keys pass through the
 * caller's hooks before the window acts on them. Closing commits an open edit, decides whether to
 * save, and ends the local event loop if Executer started one.
 */
#include "reports/engine/CModification.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CBouton.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CCellule.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CEdit.h"
#include "reports/engine/CLabelCourt.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <cmath>
#include <typeinfo>
#include <utility>

namespace {

// False for null and for anything but a field, since the cast then yields null.
bool Selectionnable(const TCComposant* C)
{
    const auto* r = dynamic_cast<const TCRubrique*>(C);
    return r && (r->NiveauTab() == ntInter || r->NiveauTab() == ntModif);
}

// Lets callers write a code as "[A12]" or "A12".
QString SansCrochets(QString Code)
{
    return Code.remove(u'[').remove(u']');
}

int Multiplier(int V, int Numerateur, int Denominateur)
{
    // The product is taken as a double, so it cannot overflow an int, then rounded to the nearest:
    // 101 at 80/100 is 80.8 and gives 81.
    return static_cast<int>(std::lround(static_cast<double>(V) * Numerateur / Denominateur));
}

} // namespace

TCModification::TCModification(QWidget* Parent) : TCFenetre(Parent)
{
    MAJTitre();
    // Brings the canvas's events to eventFilter, which needs its double clicks.
    Canevas()->installEventFilter(this);
}

TCModification::~TCModification()
{
    // The selector refers to a cell of the page, so it goes first, while the base class still
    // exists.
    FSelecteur.reset();
    FListeRubriques.ToutEffacer();
    FListeCalculDynas.ToutEffacer();
    FListeCalcul.ToutEffacer();
}

bool TCModification::EtatModifie() const
{
    // Components are counted from 1 here and in the other loops of this class.
    for (int i = 1; i <= FondDePage().NbComposants(); ++i)
        if (FondDePage().LComposant(i)->Modifie())
            return true;
    return false;
}

void TCModification::MAJTitre()
{
    setWindowTitle(QStringLiteral("Modification d'état"));
}

// ---- Loading ----------------------------------------------------------------------------------

void TCModification::RecupererSurFeuille(const QString& NomFichierPhysique)
{
    // The selector and lists point at components of the current page, so they are emptied before
    // FeuilleVierge clears it.
    FSelecteur.reset();
    FListeRubriques.ToutEffacer();
    FListeCalculDynas.ToutEffacer();
    FListeCalcul.ToutEffacer();
    FeuilleVierge();
    TCFenetre::RecupererSurFeuille(NomFichierPhysique);
    Initialisation();
}

void TCModification::AffilierComposant(TCComposant* C)
{
    TCFenetre::AffilierComposant(C);
    const TCComposant& composant = *C;
    // typeid matches the exact class, so classes derived from these labels and fields do not
    // qualify, unlike with the casts below.
    const std::type_info& classe = typeid(composant);
    auto* label = dynamic_cast<TCLabel*>(C);
    auto* rubrique = dynamic_cast<TCRubrique*>(C);
    const bool montrer = classe == typeid(TCLabel) || classe == typeid(TCLabelCourt)
        || (classe == typeid(TCRubrique) && rubrique->NiveauTab() == ntModif);
    // A text whose colour is its background's shows all the same.
    if (montrer && label->Invisible())
        label->SetFontColor(QColor(0, 128, 0));
    // The hooks are read at this moment: set them before loading, as a later assignment does not
    // reach components already attached.
    if (auto* bouton = dynamic_cast<TCBouton*>(C); bouton && SurClickBoutons)
        bouton->SurClick = SurClickBoutons;
    if (!rubrique)
        return;
    if (rubrique->NiveauTab() == ntModif) {
        // Without this the editable colour would not be seen, because a transparent label does not
        // fill its background.
        rubrique->SetTransparent(false);
        rubrique->SetColor(CouleurVEQ(TCRubrique::CouleurEditable));
    }
    // Called last, so the hook sees the colours just set and may replace them.
    if (SurAffilierRubrique)
        SurAffilierRubrique(*this, *rubrique);
}

void TCModification::Initialisation()
{
    QFont police = font();
    police.setPointSize(8);
    setFont(police);
    // The window's size, known before it shows (the viewport is laid out
    // only then).
    const int largeur = maximumViewportSize().width();
    if (largeur > 0)
        Echelle(largeur, LargeurPageMarges);
    // Taken after the fit to the window: this height is the reference for the zoom limits of F3
    // and F4.
    FHauteurModif = FondDePage().NbComposants() > 0 ? FondDePage().LComposant(1)->Height() : 0;
    FListeRubriques.ToutEffacer();
    FListeCalculDynas.ToutEffacer();
    FListeCalcul.ToutEffacer();
    for (int i = 1; i <= FondDePage().NbComposants(); ++i) {
        const TListeComposants& l = FondDePage().LComposant(i)->ComposantsEnfants();
        for (int j = 1; j <= l.NbComposants(); ++j) {
            TCComposant* c = l.LComposant(j);
            // Tested before TCCalcul because a TCCalculDyna is one too and would land in the wrong
            // list. One without a response field goes into no list at all.
            if (auto* dyna = dynamic_cast<TCCalculDyna*>(c)) {
                if (!dyna->ChampDeReponse().isEmpty())
                    FListeCalculDynas.Ajoute(c);
            } else if (dynamic_cast<TCCalcul*>(c)) {
                FListeCalcul.Ajoute(c);
            } else if (Selectionnable(c)) {
                FListeRubriques.Ajoute(c);
            }
        }
    }
    // Starts on an ntModif field, and on an ntInter one only if there is none.
    if (!FocaliserAvecTabulation(nullptr, FListeRubriques, ntModif, false))
        FocaliserAvecTabulation(nullptr, FListeRubriques, ntInter, false);
}

void TCModification::Echelle(int Numerateur, int Denominateur)
{
    // Also keeps a zero denominator out of Multiplier.
    if (Numerateur <= 0 || Denominateur <= 0)
        return;
    const auto echelonner = [&](TCComposant& C) {
        const QRect r = C.BoundsRect();
        // Both edges are scaled and the size is their difference, so touching cells stay touching.
        // At 80/100, left 3 and width 3 give edges 2 and 5, hence width 3, and a neighbour
        // starting at 6 moves to 5. Scaling the width alone would give 2 and open a gap.
        const int gauche = Multiplier(r.left(), Numerateur, Denominateur);
        const int haut = Multiplier(r.top(), Numerateur, Denominateur);
        C.SetBounds(gauche, haut, Multiplier(r.left() + r.width(), Numerateur, Denominateur) - gauche,
                    Multiplier(r.top() + r.height(), Numerateur, Denominateur) - haut);
        if (auto* l = dynamic_cast<TCLabel*>(&C)) {
            // The font follows in whichever unit it was set, and a pixel size never drops below 1.
            // Scaling starts from current values, so successive calls multiply.
            QFont f = l->Font();
            if (f.pixelSize() > 0)
                f.setPixelSize(std::max(1, Multiplier(f.pixelSize(), Numerateur, Denominateur)));
            else if (f.pointSizeF() > 0)
                f.setPointSizeF(f.pointSizeF() * Numerateur / Denominateur);
            l->SetFont(f);
        }
    };
    int droite = 0, bas = 0;
    for (int i = 1; i <= FondDePage().NbComposants(); ++i) {
        TCBande* b = FondDePage().LComposant(i);
        echelonner(*b);
        const TListeComposants& l = b->ComposantsEnfants();
        for (int j = 1; j <= l.NbComposants(); ++j)
            echelonner(*l.LComposant(j));
        droite = std::max(droite, b->Left() + b->Width());
        bas = std::max(bas, b->Top() + b->Height());
    }
    // The canvas reaches the farthest band edges plus Decalage; with no band its size is left
    // alone.
    if (FondDePage().NbComposants() > 0)
        Canevas()->resize(droite + Decalage, bas + Decalage);
    // The open edit has to follow its cell, whose bounds have just changed.
    if (FSelecteur)
        FSelecteur->MAJPosEdition();
    Canevas()->update();
}

// ---- Selection ----------------------------------------------------------------------------

void TCModification::ChangerSelection(TCComposant* CC, bool)
{
    // Anything but a field, null included, leaves the present selection in place.
    auto* rubrique = dynamic_cast<TCRubrique*>(CC);
    if (!rubrique)
        return;
    // The edit of the cell going commits nothing: a commit came first.
    FSelecteur.reset();
    SetBandeActive(rubrique->BandeMere());
    FSelecteur = std::make_unique<TCCase>(*this, *rubrique);
    TCEdit* edit = FSelecteur->Edit();
    // Each selection makes a new selector, so the hooks are handed over again every time.
    if (SurCaseValider)
        edit->SurValider = SurCaseValider;
    if (SurEditHint) {
        edit->SurHint = SurEditHint;
        FSelecteur->SetHint(SurEditHint(*rubrique));
        if (!FSelecteur->Hint().isEmpty())
            Canevas()->setToolTip(FSelecteur->Hint());
    }
    const QRect r = FSelecteur->Bounds();
    // Margins of half the cell plus 10 pixels around its centre bring the whole cell into view,
    // not just its middle.
    ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 10, r.height() / 2 + 10);
    Canevas()->update();
}

void TCModification::CreationComposantMouseDown(TCComposant* C, Qt::MouseButton Bouton,
                                                Qt::KeyboardModifiers Modificateurs, const QPoint& Point)
{
    // A press in the cell already selected belongs to its selector; selecting it again would
    // destroy the edit in progress.
    if (FSelecteur && C == FSelecteur->Contenu()) {
        FSelecteur->MouseDown(Bouton, Modificateurs, Point);
        return;
    }
    if (Bouton == Qt::LeftButton && Selectionnable(C))
        ChangerSelection(C, false);
}

// A press on a band does nothing, so the selection stays.
void TCModification::BandeMouseDown(TCBande*, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&)
{ }

void TCModification::FondDePageMouseMove(TCComposant* C, Qt::KeyboardModifiers, const QPoint&)
{
    const auto* r = dynamic_cast<const TCRubrique*>(C);
    Canevas()->setCursor(!r                              ? Qt::ArrowCursor
                             : r->NiveauTab() == ntDispo ? Qt::ForbiddenCursor
                                                         : Qt::PointingHandCursor);
}

void TCModification::PeindreSurCanevas(QPainter& P) const
{
    if (FSelecteur)
        FSelecteur->Paint(P);
}

// ---- Keys ---------------------------------------------------------------------------------

bool TCModification::event(QEvent* E)
{
    // Tab moves between the fields, not through the focus chain.
    if (E->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(E);
        // QWidget::event would use these keys to move the focus before keyPressEvent saw them.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return TCFenetre::event(E);
}

bool TCModification::eventFilter(QObject* O, QEvent* E)
{
    // A double click on the selected cell is the cell's: the canvas would
    // take it for one more press.
    if (O == Canevas() && E->type() == QEvent::MouseButtonDblClick && FSelecteur) {
        const auto* m = static_cast<QMouseEvent*>(E);
        // The bounds and the event position are both in canvas coordinates; a double click
        // elsewhere goes on to the base class.
        if (m->button() == Qt::LeftButton && FSelecteur->Bounds().contains(m->position().toPoint())) {
            Proteger([this] { FSelecteur->DblClick(); });
            return true;
        }
    }
    return TCFenetre::eventFilter(O, E);
}

void TCModification::Proteger(const std::function<void()>& Travail)
{
    // EAbort ends the work silently, while other standard exceptions are shown. Both stop here
    // because Qt does not support exceptions leaving an event handler.
    try {
        Travail();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
    }
}

void TCModification::keyPressEvent(QKeyEvent* E)
{
    // Accepted whatever follows, so the key does not travel on to a parent widget.
    E->accept();
    Proteger([this, E] { ToucheClavier(E); });
}

void TCModification::ToucheClavier(QKeyEvent* E)
{
    const int cle = E->key();
    if (cle == Qt::Key_Tab || cle == Qt::Key_Backtab) {
        // The hook gets its own variable, so cle still tells which key was pressed.
        int k = cle;
        if (SurCaseKeyDown)
            SurCaseKeyDown(FSelecteur.get(), k, E->modifiers());
        // Tested after the hook has run, so it sees any change the hook made to the selection.
        // While a cell is being edited, Tab does not leave it from here.
        if (!FSelecteur || !FSelecteur->ModeEdition())
            RaccourciTabulation(E->modifiers().testFlag(Qt::ControlModifier),
                                cle == Qt::Key_Backtab || E->modifiers().testFlag(Qt::ShiftModifier));
        return;
    }
    FormKeyDown(cle, E->modifiers());
    // Shortcuts stop at the key-down stage and never type a character into a cell.
    if (E->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier))
        return;
    // The text of Return and Escape is not printable and would be dropped by the loop below, so
    // both are sent by hand.
    if (cle == Qt::Key_Return || cle == Qt::Key_Enter)
        FormKeyPress(QChar(u'\r'));
    else if (cle == Qt::Key_Escape)
        FormKeyPress(QChar(0x1B));
    else
        for (const QChar c : E->text())
            if (c.isPrint())
                FormKeyPress(c);
}

void TCModification::FormKeyDown(int Cle, Qt::KeyboardModifiers Modificateurs)
{
    if (SurCaseKeyDown)
        SurCaseKeyDown(FSelecteur.get(), Cle, Modificateurs);
    TCFenetre::FormKeyDown(Cle, Modificateurs);
}

void TCModification::FormKeyPress(QChar Caractere)
{
    if (SurCaseKeyPress)
        SurCaseKeyPress(FSelecteur.get(), Caractere);
    if (Caractere.unicode() == 0x1B) {
        // Escape closes the window with or without a selected cell, so it comes before the test on
        // FSelecteur.
        close();
        return;
    }
    // Keys meant for a cell do nothing without one.
    if (!FSelecteur)
        return;
    // Return opens the edit with a null character, as F2 does; a printable key hands itself over
    // as the first one.
    if (Caractere.unicode() == u'\r')
        FSelecteur->Edition(QChar());
    else if (Caractere.isPrint())
        // Every printable character, accented letters included.
        FSelecteur->Edition(Caractere);
}

void TCModification::Touche(int Cle)
{
    switch (Cle) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (FSelecteur)
            FocaliserComposant(FSelecteur->Contenu(), FListeRubriques, Cle);
        return;
    case Qt::Key_F2:
        if (FSelecteur)
            FSelecteur->Edition(QChar());
        return;
    case Qt::Key_F3:
        // The limit is tested before the step, so the last one may pass it. From a height of 100,
        // F3 gives about 80, 64, 51 and 41, then stops, since 41 is under half of 100.
        if (FondDePage().NbComposants() > 0 && FHauteurModif / 2.0 < FondDePage().LComposant(1)->Height())
            Echelle(80, 100);
        return;
    case Qt::Key_F4:
        // From 100, F4 gives about 125, 156, 195 and 244, then stops at twice the reference or
        // more.
        if (FondDePage().NbComposants() > 0 && FondDePage().LComposant(1)->Height() < 2 * FHauteurModif)
            Echelle(125, 100);
        return;
    case Qt::Key_F7:
        // Set before close(), so the closing hooks already see which way the user is going.
        FDirection = dPrecedent;
        close();
        return;
    case Qt::Key_F8:
        FDirection = dSuivant;
        close();
        return;
    case Qt::Key_F12:
        if (FSelecteur)
            FSelecteur->Calculatrice();
        return;
    default: TCFenetre::Touche(Cle); return;
    }
}

void TCModification::ToucheCtrl(int)
{ }

void TCModification::RaccourciTabulation(bool Ctrl, bool Shift)
{
    if (!FSelecteur)
        return;
    TCRubrique* courant = FSelecteur->Contenu();
    // Ctrl+Tab visits the ntInter fields. Plain Tab looks for an ntModif field and falls back to
    // ntInter only when none is found and the current field is itself ntInter.
    if (Ctrl) {
        FocaliserAvecTabulation(courant, FListeRubriques, ntInter, Shift);
        return;
    }
    if (!FocaliserAvecTabulation(courant, FListeRubriques, ntModif, Shift) && courant->NiveauTab() == ntInter)
        FocaliserAvecTabulation(courant, FListeRubriques, ntInter, Shift);
}

void TCModification::FormShow()
{
    // Each showing starts without a direction, so one left from an earlier F7 or F8 is not read
    // again.
    FDirection = dAucune;
    if (SurFormShow)
        SurFormShow(this);
}

// ---- Calculations and fields by code -------------------------------------------------------------

void TCModification::LancerCalculs()
{
    // All results are invalidated before any is computed, so no calculation can pick up another's
    // old value. The casts hold because Initialisation puts only TCCalcul objects in these two
    // lists.
    for (TListeComposants* l : {&FListeCalcul, &FListeCalculDynas})
        for (int i = 1; i <= l->NbComposants(); ++i)
            static_cast<TCCalcul*>(l->LComposant(i))->InvaliderResultat();
    for (TListeComposants* l : {&FListeCalcul, &FListeCalculDynas})
        for (int i = 1; i <= l->NbComposants(); ++i)
            static_cast<TCCalcul*>(l->LComposant(i))->Calculer(false);
    Canevas()->update();
}

double TCModification::ValeurDecimalRubrique(const QString& CodeRub)
{
    const QString code = SansCrochets(CodeRub);
    // The first field with the code answers. Only fields the user can select are searched, and an
    // unknown code gives 0, just like a field worth zero.
    for (int i = 1; i <= FListeRubriques.NbComposants(); ++i)
        if (auto* r = static_cast<TCRubrique*>(FListeRubriques.LComposant(i)); r->Code() == code)
            return r->EnDecimal();
    return 0;
}

void TCModification::EnDecimalRubrique(const QString& CodeRub, double ValeurRub, bool Ajout)
{
    const QString code = SansCrochets(CodeRub);
    for (int i = 1; i <= FListeRubriques.NbComposants(); ++i)
        if (auto* r = static_cast<TCRubrique*>(FListeRubriques.LComposant(i)); r->Code() == code) {
            // Every field with the code is changed, each from its own value: with 5, a field at 10
            // becomes 15 when Ajout is set and 5 otherwise.
            r->SetEnDecimal(Ajout ? r->EnDecimal() + ValeurRub : ValeurRub);
            // Marked by hand, as the change did not come from the cell's edit.
            r->SetModifie(true);
        }
    Canevas()->update();
}

void TCModification::EnChaineRubrique(const QString& CodeRub, const QString& ValeurRub)
{
    const QString code = SansCrochets(CodeRub);
    for (int i = 1; i <= FListeRubriques.NbComposants(); ++i)
        if (auto* r = static_cast<TCRubrique*>(FListeRubriques.LComposant(i)); r->Code() == code) {
            // As in EnDecimalRubrique, all fields sharing the code take the text, and an unknown
            // code changes nothing.
            r->SetEnChaine(ValeurRub);
            r->SetModifie(true);
        }
    Canevas()->update();
}

// ---- Closing ------------------------------------------------------------------------------

bool TCModification::DecisionFermeture()
{
    // Cleared on each attempt, and set again only after the save has returned without an
    // exception.
    FEnregistre = false;
    const bool modifie = EtatModifie();
    // foValider saves without asking and foDemander asks; with another value, changes are dropped
    // and the window may close.
    bool ecrire = modifie && FFermeOp == foValider;
    if (modifie && FFermeOp == foDemander) {
        const int reponse = QelMessageDlg::Afficher(QStringLiteral("Voulez-vous valider les modifications ?"),
                                                    mtConfirmation, mbYesNoCancel, 0, 0, this);
        // Dismissing the question counts as Cancel: nothing is written and SurFormClose is not
        // called.
        if (reponse == mrCancel || reponse == mrNone)
            return false;
        ecrire = reponse == mrYes;
    }
    if (ecrire) {
        EnregistrerModifications();
        FEnregistre = true;
        if (SurRafraichissement)
            SurRafraichissement(*this);
    }
    bool accepter = true;
    // The hook may still refuse the closing, even though the changes are already written by then.
    if (SurFormClose)
        SurFormClose(*this, accepter);
    return accepter;
}

void TCModification::closeEvent(QCloseEvent* E)
{
    bool accepter = false;
    try {
        // A field being typed in is committed first, as leaving it does.
        if (FSelecteur && FSelecteur->ModeEdition())
            FSelecteur->Valider();
        accepter = DecisionFermeture();
    } catch (const std::exception& e) {
        // When Fermer asked for the closing, its caller gets the exception; it is kept here
        // because it must not cross close(). Otherwise the user sees the message. Either way the
        // window stays open.
        if (FFermetureDemandee)
            FErreurFermeture = std::current_exception();
        else
            QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK, 0, 0, this);
        accepter = false;
    }
    if (!accepter) {
        E->ignore();
        return;
    }
    E->accept();
    // Null unless Executer is waiting, since the window can also be shown without it.
    if (FBoucle)
        FBoucle->quit();
}

void TCModification::Executer()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop boucle;
    // Puts the previous pointer back on every way out, so closeEvent never reaches a loop that has
    // been destroyed.
    const QScopedValueRollback<QEventLoop*> enCours(FBoucle, &boucle);
    boucle.exec();
}

bool TCModification::Fermer()
{
    FErreurFermeture = nullptr;
    bool ferme = false;
    {
        // Raised for the duration of close() only, so that a later closing by the user shows its
        // errors again.
        const QScopedValueRollback<bool> demandee(FFermetureDemandee, true);
        ferme = close();
    }
    if (FErreurFermeture)
        std::rethrow_exception(std::exchange(FErreurFermeture, nullptr));
    return ferme;
}
