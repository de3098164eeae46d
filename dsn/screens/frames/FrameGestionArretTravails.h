#pragma once
// One declared employee's work stoppages in a DSN: a read-only grid of
// their start reasons and last days worked, with the detail frame of the
// current one below it. Leaving a stoppage validates the detail frame; a
// refusal shows as a warning and cancels the move, the add or the window's
// change of node. A new stoppage is a draft, listed at once but stored only
// when the detail frame's check passes.

#include "dsn/screens/frames/FrameBlocDsn.h"

#include <memory>

class TFrameArretTravail;

class TFrameGestionArretTravails : public TFrameBlocDsn
{
    Q_OBJECT

public:
    using TNotificationArret = TQelListe<TDeclarationArretTravail>::Notification;
    static inline const QString QuestionSuppression = QStringLiteral("Êtes-vous sûr de vouloir supprimer cet arrêt ?");

    explicit TFrameGestionArretTravails(QWidget* Parent = nullptr);
    ~TFrameGestionArretTravails() override;

    // An employee of another declaration raises the detail frame's
    // MessageDsnIncoherente. SurAjoutSupprArret hears of every stoppage the
    // list gains or loses.
    void ChargerFrame(TCacheQelPaie& Cache, TDeclarationSalarie& Salarie, TDsnDossier& Dsn,
                      TNotificationArret SurAjoutSupprArret);
    // A new stoppage, current; while the frame is hidden it waits for the
    // next load.
    void AjouterAccident();
    void Valider() override;
    void MajBoutons() override;
    void SupprimerArret();

    // The window's part when the last stoppage went: its node leaves the
    // tree, the parent selected.
    std::function<void()> SurDernierArretSupprime;

    TFrameArretTravail* FrameArretTravail() const { return FFrameArretTravail; }
    const TQelListe<TDeclarationArretTravail>* ArretTravails() const { return FArretTravails.get(); }
    bool AjoutEnAttente() const { return FAjoutAccidentSurCharger; }
    TQELLiveGrid* Grille() const { return FGrille; }
    TAdaptateurListeEntites* Adaptateur() const { return FAdaptateur; }
    QWidget* PanelBoutons() const { return FPanelBoutons; }
    QAction* ActionAjout() const { return FActionAjout; }
    QAction* ActionSupprimer() const { return FActionSupprimer; }

private:
    // The detail frame's check and save; a refusal shows as a warning and
    // raises EAbort.
    void ValiderDetail();
    // The detail frame shown with the current stoppage, hidden without one.
    void AfficherDetail();
    // The grid shows the list again, the detail frame left as it is.
    void RafraichirSansDetail();
    // The detail frame's typing reaches the current row.
    void TraitementApresModif(TFrameArretTravail& Frame);

    bool FAjoutAccidentSurCharger = false;
    TDeclarationSalarie* FDeclSalarie = nullptr;
    TFrameArretTravail* FFrameArretTravail;
    std::unique_ptr<TQelListe<TDeclarationArretTravail>> FArretTravails;
    bool FSansRechargement = false;
    bool FValidationSuspendue = false;

    QWidget* FPanelBoutons;
    TQELLiveGrid* FGrille;
    TAdaptateurListeEntites* FAdaptateur = nullptr;
    QAction* FActionAjout;
    QAction* FActionSupprimer;
};
