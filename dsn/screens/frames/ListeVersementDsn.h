#pragma once
// One list of the payment frame (bonuses, gross and net income,
// withholding-tax corrections...): its grid over a filtered copy of the
// DSN's cache list, its add and remove commands, the check of a row before
// it is left (its code), the save of a posted row, the exclusion of a
// production row instead of its deletion, and the marker of an entered
// amount that a click puts back to the calculated one.
//
// A list whose new rows are drafts stores a new row only once a post finds
// its code set; until then the row is kept current by the leave check, and
// nothing of it reaches the base. A read-only declaration checks, stores and
// marks nothing.

#include "dsn/screens/frames/FrameBlocDsn.h"

#include <memory>
#include <vector>

class QTabWidget;
class QWidget;

class TListeVersementDsn
{
public:
    struct TOptions
    {
        // The tab the list sits in (shown again when its check fails).
        QWidget* Onglet = nullptr;
        // The code column's property and its check message (empty: no check).
        QString ProprieteCode;
        QString MessageCode;
        // The remove question, %1 the remove button's hint in lower case.
        QString QuestionSuppression;
        int NbEditables = 0;
        // Columns 0 .. NbVerrouilleesProd - 1 are locked on a production row.
        int NbVerrouilleesProd = 0;
        // The marker column (-1: none) and whether a row entered by hand may
        // have its calculated amount back too.
        int ColMarque = -1;
        bool RestaurerSaisies = false;
        // New rows stay drafts until their code is set.
        bool Brouillon = false;
    };
    // A cell the leave check wants set after the code (a date's zero reads
    // empty): property, message, column.
    struct TControle
    {
        QString Propriete;
        QString Message;
        int Colonne = 0;
    };

    // The typed operations of the list's entity.
    struct TOperations
    {
        std::function<void(TEntiteBase&)> Sauver;
        std::function<void(TEntiteBase&)> Ajouter;
        std::function<void(const TEntiteBase&)> Supprimer;
        // The cache's list gains or loses the entity (the copy shares it).
        std::function<void(TEntiteBase&)> AjouterAuCache;
        std::function<std::shared_ptr<void>(const TEntiteBase&)> RetirerDuCache;
    };

    TListeVersementDsn(TFrameBlocDsn& Frame, TQELLiveGrid& Grille, TAdaptateurListeEntites& Adaptateur, QAction& Ajout,
                       QAction& Suppression, TOptions Options);

    template <class T, class L>
    static TOperations Operations(TCacheQelPaie*& Cache, qint64& DsnId,
                                  void (TServiceQelPaieAbstrait::*Sauver)(const T&),
                                  void (TServiceQelPaieAbstrait::*Ajouter)(T&),
                                  void (TServiceQelPaieAbstrait::*Supprimer)(const T&),
                                  L& (TCacheQelPaie::*Liste)(qint64), std::shared_ptr<TQelListe<T>>& Copie)
    {
        TOperations o;
        o.Sauver = [&Cache, Sauver](TEntiteBase& E) { (Cache->Service().*Sauver)(static_cast<T&>(E)); };
        o.Ajouter = [&Cache, Ajouter](TEntiteBase& E) { (Cache->Service().*Ajouter)(static_cast<T&>(E)); };
        o.Supprimer = [&Cache, Supprimer](const TEntiteBase& E) {
            (Cache->Service().*Supprimer)(static_cast<const T&>(E));
        };
        o.AjouterAuCache = [&Cache, &DsnId, Liste, &Copie](TEntiteBase& E) {
            const int i = Copie->IndexOf(static_cast<T*>(&E));
            if (i >= 0)
                (Cache->*Liste)(DsnId).Add(Copie->Partage(i));
        };
        o.RetirerDuCache = [&Cache, &DsnId, Liste](const TEntiteBase& E) -> std::shared_ptr<void> {
            return (Cache->*Liste)(DsnId).Extract(static_cast<const T*>(&E));
        };
        return o;
    }

    void SetOperations(TOperations Operations) { FOperations = std::move(Operations); }

    // The row of the list's buttons (enabled with its tab).
    QWidget* Boutons = nullptr;
    // An excluded row's first column reads "La ligne <code> est exclue !".
    bool TexteExclue = false;
    // Amount columns shown with their thousands separated ("1 800,00"), and
    // those shown so with three decimals (a rate, a contribution's amount).
    std::vector<int> ColonnesMilliers;
    std::vector<int> ColonnesMilliers3;
    std::vector<TControle> Controles;

    // Runs after a row is stored (New: it was added).
    std::function<void(TEntiteBase&, bool Nouveau)> SurApresSauver;
    // Runs after a production row was excluded or included again and
    // stored (by default SurApresSauver runs).
    std::function<void(TEntiteBase&)> SurApresExclusion;
    // Runs after a stored row was deleted (the row still alive).
    std::function<void(const TEntiteBase&)> SurApresSuppression;
    // Whether a row is complete enough to be stored (by default: a draft
    // needs its code); an incomplete one stays as it is, marked.
    std::function<bool(const TEntiteBase&)> SurComplete;
    // The message of a row still not stored when the rows are validated.
    QString MessageIncomplet;
    // After the code check of the row left passed (the children checked).
    std::function<void()> SurControleSuite;
    // A cell locked beside the list's rules (column, row's entity).
    std::function<bool(int ACol, const TEntiteBase&)> SurCelluleVerrouillee;
    // The defaults of a new row.
    std::function<void(TEntiteBase&)> SurDefauts;
    // Before a row is appended: false appends nothing (a parent not stored).
    std::function<bool()> SurAvantAjout;
    // Whether adding is allowed beside the frame being editable (a parent
    // row current).
    std::function<bool()> SurAjoutPermis;
    // After the current row moved, was stored, refreshed or removed (the
    // child list follows).
    std::function<void()> SurApresMouvement;
    // The marker's rule and its restore, where a row has more than one
    // calculated value: whether it differs, then the question's values and
    // the restore itself.
    std::function<bool(const TEntiteBase&)> SurDiffereProduction;
    std::function<QString(const TEntiteBase&)> SurTexteValeursCalculees;
    std::function<void(TEntiteBase&)> SurRestaurer;

    // From now on the grid leaves a key alone while the list has no
    // current row (it goes on to the frame); Tab still leaves the grid and
    // Shift+F10 still opens its menu.
    void IgnorerTouchesSansLigne();
    // A new row with its defaults, current; posted at once when Poster.
    void Ajouter(bool Poster);
    void Supprimer();
    // The leave check of the current row; raises EAbort after its warning.
    void Controler();
    // Every row modified or not stored yet is stored when complete; the
    // first that cannot be raises MessageIncomplet (an Exception).
    void ValiderLignes();
    void MajBoutons();
    // Whether a cell (grid coordinates) is read-only.
    bool CelluleLectureSeule(int ACol, int ARow) const;
    // Whether a row shows the marker of an entered amount.
    bool Marque(int Ligne) const;
    // The calculated amount back, after the question (a marker click).
    void RestaurerMontant();

    TQELLiveGrid& Grille() const { return FGrille; }
    TAdaptateurListeEntites& Adaptateur() const { return FAdaptateur; }

private:
    void Sauver();
    void SauverEntite(TEntiteBase& E);
    QString Texte(const TEntiteBase& E, const QString& Propriete) const;
    QString Code(const TEntiteBase& E) const { return Texte(E, FOptions.ProprieteCode); }
    bool Exclue(int Ligne) const;
    void Mouvement();

    TFrameBlocDsn& FFrame;
    TQELLiveGrid& FGrille;
    TAdaptateurListeEntites& FAdaptateur;
    QAction& FAjout;
    QAction& FSuppression;
    TOptions FOptions;
    TOperations FOperations;
    bool FErreurSiIdAZero = false;
};
