#pragma once
// What every block frame of the declaration window shares: the cache and
// the declaration it edits (neither owned), the read-only rule (only a
// declaration in state 10 may change), the grids bound to the cache's lists
// through the list adapter with their read-only cells, the buttons (each a
// QAction that its popup-menu twin shares, so caption, hint and enabled
// state are one), the save of a posted row, and the deletion that excludes
// or includes a production row instead of deleting it.
//
// The window creates each frame once, hidden; loads it each time its node
// is selected (ChargerFrame) and validates it before leaving it (Valider:
// posts the pending rows, saves, checks; a refusal is an exception whose
// French message the window shows).

#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/model/widgets/AdaptateurListeEntites.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <vector>

class QMenu;
class QToolButton;
class TQELLiveGrid;

class TFrameBlocDsn : public QFrame
{
    Q_OBJECT

public:
    // The state in which a declaration may be changed.
    static constexpr int EtatModifiable = 10;

    explicit TFrameBlocDsn(QWidget* Parent = nullptr);

    TCacheQelPaie* Cache() const { return FCache; }
    TDsnDossier* Dsn() const { return FDsn; }
    // The work-place dialog belongs to the windows above the frames: they
    // give the frames its opening (none: the frames only offer the places
    // again).
    using TOuvrirLieuxTravail = std::function<void(QWidget& Parent, TCacheQelPaie& Cache, TDsnDossier& Dsn)>;
    static void EnregistrerGestionLieuxTravail(TOuvrirLieuxTravail Ouvrir);

    // Read-only exactly when the declaration's state is not 10 (or no
    // declaration is loaded).
    bool LectureSeule() const;

    // Posts the pending edits of the frame's grids (which saves them).
    virtual void Valider();
    // Enables the buttons for the current row and the declaration's state.
    virtual void MajBoutons() { }

    // The frame's grids with their adapters, in creation order.
    struct TGrilleBloc
    {
        TQELLiveGrid* Grille;
        TAdaptateurListeEntites* Adaptateur;
        // Columns 0 .. NbColonnesEditables - 1 are editable.
        int NbColonnesEditables;
    };
    const std::vector<TGrilleBloc>& Grilles() const { return FGrilles; }

    // The text of a production row's delete button, and its image: a user
    // row (or none) "Supprimer" 31, a production row "Exclure" 32, an
    // excluded production row "Inclure" 33.
    static QString TexteSuppression(const TEntiteBase* Ligne, int* Image = nullptr);
    // A Boolean property read by name (false when the class has none).
    static bool LireBooleen(const TEntiteBase& Entite, const char* Propriete);
    // Whether a cell of a produced/entered pair shows another value than
    // the production one (the marker of an entered value).
    static bool ValeurSaisieDifferente(const TEntiteBase& Entite, const QString& Propriete);

protected:
    // Stores the cache and the declaration and sets the read-only state.
    void Charger(TCacheQelPaie& Cache, TDsnDossier& Dsn);

    // A grid bound to a new adapter of entities of Classe, both named, in
    // Parent's layout; its cells read-only when the frame is, when it has
    // no row, and from column NbColonnesEditables on.
    TQELLiveGrid* CreerGrille(QWidget* Parent, const QString& NomGrille, const QString& NomAdaptateur,
                              const TDescripteurClasse& Classe, TAdaptateurListeEntites*& Adaptateur,
                              int NbColonnesEditables);
    // The same over an adapter made by the frame (rows read by name).
    TQELLiveGrid* CreerGrille(QWidget* Parent, const QString& NomGrille, TAdaptateurListeEntites* Adaptateur,
                              int NbColonnesEditables);
    // Each shown column of the grid at least as wide as its title, which
    // then reads whole.
    static void ElargirColonnesAuxTitres(TQELLiveGrid& Grille, const TAdaptateurListeEntites& Adaptateur);
    // A command named Nom (its button and menu item share it), its hint,
    // its picture from the shared image list.
    QAction* CreerAction(const QString& Nom, const QString& Texte, const QString& Bulle, int Image,
                         const std::function<void()>& Traitement);
    // A flat button that shows the action, named Nom.
    QToolButton* CreerBouton(QWidget* Parent, const QString& Nom, QAction* Action);
    // Changes an action's image.
    static void ChangerImage(QAction& Action, int Image);
    // The frame's bold title, named "PanelEntete", added to Mise.
    QLabel* AjouterEntete(QBoxLayout* Mise, const QString& Titre);
    // A row of command buttons, named Nom, without margins.
    static QWidget* PanelBoutons(QWidget* Parent, const QString& Nom);
    // The grid's pop-up menu, named Nom, holding Actions.
    static QMenu* MenuGrille(QWidget* Parent, TQELLiveGrid* Grille, const QString& Nom,
                             std::initializer_list<QAction*> Actions);

    // Step of the pattern after a post: a modified row is stored (Sauver
    // when it has an id, else Ajouter, which gives it its id), then its mark
    // is cleared.
    template <class T>
    static void SauverLigne(T& Ligne, void (TServiceQelPaieAbstrait::*Sauver)(const T&),
                            void (TServiceQelPaieAbstrait::*Ajouter)(T&), TServiceQelPaieAbstrait& Service)
    {
        if (!Ligne.EstModifie())
            return;
        if (Ligne.Id() != 0)
            (Service.*Sauver)(Ligne);
        else
            (Service.*Ajouter)(Ligne);
        Ligne.SetEstModifie(false);
    }

    // Opens the work-place dialog on the frame's declaration, when the
    // window gave its opening.
    void OuvrirGestionLieuxTravail();

    // Runs Action and shows its error in the message box; false on error
    // (EAbort is silent).
    bool Executer(const std::function<void()>& Action);

private:
    TCacheQelPaie* FCache = nullptr;
    TDsnDossier* FDsn = nullptr;
    std::vector<TGrilleBloc> FGrilles;
};
