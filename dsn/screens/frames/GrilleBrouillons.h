#pragma once
// A grid of a block frame whose new rows are drafts: "Ajouter" appends a row
// that reaches the base only at the first post that finds something typed
// in it (a bound column showing other than on a new row); a draft left
// without anything (another row chosen, another row added, the frame
// validated) is dropped, never stored. A stored row is saved at each post
// that finds it modified. Deleting asks first, deletes a stored row in the
// data service, and the row leaves the grid and the cache's list.
//
// The grid's adapter holds a filtered copy of the cache's list (the copy's
// entities are the cache's): a new row joins the cache's list once stored.
// A read-only declaration stores and deletes nothing.
//
// A grid may name a code its rows need: a draft is stored only once its code
// is set, and leaving a row that holds something but no code warns, puts the
// cursor on the code's cell and refuses the move. A grid may also store its
// rows only when asked (StockerLignes), never at a post.

#include "dsn/screens/frames/FrameBlocDsn.h"

#include <memory>

class TQELLiveGrid;

class TGrilleBrouillons
{
public:
    struct TOperations
    {
        std::function<void(TEntiteBase&)> Sauver;
        // A new row: it receives its id.
        std::function<void(TEntiteBase&)> Ajouter;
        std::function<void(const TEntiteBase&)> Supprimer;
        // The cache's list gains the stored row of the copy, or loses it.
        std::function<void(TEntiteBase&)> AjouterAuCache;
        std::function<std::shared_ptr<void>(const TEntiteBase&)> RetirerDuCache;
    };

    // The operations of entities T, the cache's list of the declaration
    // Liste(DsnId), the copy as the adapter last received it.
    template <class T, class L>
    static TOperations Operations(TFrameBlocDsn& Frame, L& (TCacheQelPaie::*Liste)(qint64),
                                  void (TServiceQelPaieAbstrait::*Sauver)(const T&),
                                  void (TServiceQelPaieAbstrait::*Ajouter)(T&),
                                  void (TServiceQelPaieAbstrait::*Supprimer)(const T&), TQelListe<T>*& Copie)
    {
        TOperations o;
        TFrameBlocDsn* f = &Frame;
        o.Sauver = [f, Sauver](TEntiteBase& E) { (f->Cache()->Service().*Sauver)(static_cast<T&>(E)); };
        o.Ajouter = [f, Ajouter](TEntiteBase& E) { (f->Cache()->Service().*Ajouter)(static_cast<T&>(E)); };
        o.Supprimer = [f, Supprimer](const TEntiteBase& E) {
            (f->Cache()->Service().*Supprimer)(static_cast<const T&>(E));
        };
        o.AjouterAuCache = [f, Liste, &Copie](TEntiteBase& E) {
            const int i = Copie ? Copie->IndexOf(static_cast<T*>(&E)) : -1;
            if (i >= 0)
                (f->Cache()->*Liste)(f->Dsn()->Id()).Add(Copie->Partage(i));
        };
        o.RetirerDuCache = [f, Liste](const TEntiteBase& E) -> std::shared_ptr<void> {
            return (f->Cache()->*Liste)(f->Dsn()->Id()).Extract(static_cast<const T*>(&E));
        };
        return o;
    }

    // The code a row needs, the warning when it is missing, the grid whose
    // cell then takes the cursor, and what shows the grid (its tab).
    struct TCode
    {
        QString Propriete;
        QString Message;
        TQELLiveGrid* Grille = nullptr;
        std::function<void()> Montrer;
    };

    // Takes the adapter's after-post, before-scroll, after-scroll and
    // after-refresh hooks.
    TGrilleBrouillons(TFrameBlocDsn& Frame, TAdaptateurListeEntites& Adaptateur, TOperations Operations);

    void SetCode(TCode Code) { FCode = std::move(Code); }
    // False: a post stores nothing, StockerLignes does.
    bool SauverAuPost = true;

    // Whether a bound column of the row shows other than on a new row.
    bool TientUneValeur(const TEntiteBase& Ligne) const;
    // A new draft at the end, made current; Defauts fills what it takes
    // from its parent. False when the pending row could not be left.
    bool Ajouter(const std::function<void(TEntiteBase&)>& Defauts);
    // Asks Question about the current row; on Yes deletes it (true).
    bool Supprimer(const QString& Question);
    // After the Yes, before the row is deleted (its children go first).
    std::function<void(const TEntiteBase&)> SurAvantSuppression;
    // Posts the pending row (which stores it) and drops an empty draft;
    // a row left without its code warns and raises EAbort.
    void Valider();
    // Every row of the copy: a stored one saved again, modified or not; a
    // draft holding something added. Posts the pending row first.
    void StockerLignes();
    // Whether the row's code is set (true when the grid names none).
    bool CodeRenseigne(const TEntiteBase& Ligne) const;

    // After each post, move, refresh and deletion: the frame's buttons.
    std::function<void()> SurChangement;

private:
    void Sauver();
    void OterBrouillonVide();
    // Before the current row is left: an empty draft goes, a row without
    // its code stops the move.
    void Quitter();
    void ControlerCode();
    void Changement() const;

    TFrameBlocDsn& FFrame;
    TAdaptateurListeEntites& FAdaptateur;
    TOperations FOperations;
    TCode FCode;
};
