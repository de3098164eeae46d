#pragma once
// The report designer: a window over the design surface in which a user
// edits one band-report template at a time, lays components out on its
// bands, test-prints it and saves it. Above the sheet: the ribbon and the
// top ruler; on its left the other ruler; below it the status bar. The
// selection handles and the rubber bands are drawn on an overlay above the
// canvas, so a drag repaints only the band's outline.
//
// FormEdition() is the current designer: the last one created or activated,
// none once it is destroyed. The clipboard and the one-step undo list are
// process-wide.
//
// Changes from the window the designer reproduces, each for a fault:
// - the auto-save timer copies a modified, named template to a recovery
//   file of the private temporary folder (never over the template); saving
//   or closing removes it, and opening a template with a newer copy offers
//   it;
// - a cancelled colour dialog changes nothing;
// - typing into a label takes every printable character;
// - a wrong or cancelled password leaves no template on the sheet;
// - answering Oui on an untitled template, then cancelling its save dialog,
//   keeps the template open.

#include "reports/designer/ClassesComposants.h"
#include "reports/designer/OptionsEdition.h"
#include "reports/designer/Selecteur.h"
#include "reports/engine/CFenetre.h"
#include "reports/engine/Destinations.h"
#include "reports/engine/ListeCopierColler.h"

#include <QKeySequence>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <memory>

class IDialoguesEdition;
class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QStatusBar;
class QTimer;
class TQELMenuConteneur;
class TQELMenuRuban;
class TPrevisualisationGenerique;
class TRegle;

enum TTypeEnglobe
{
    teAucun,
    teEnglobe,
    teDimBande
};

class TFormEdition : public TCFenetre
{
public:
    // The tabs of the ribbon.
    enum
    {
        OngletAccueil,
        OngletFichier,
        OngletEdition,
        OngletAffichage,
        OngletInserer,
        OngletOutils,
        OngletAide
    };
    static constexpr int LargeurPortrait = 748;
    static constexpr int HauteurPortrait = 1078;

    explicit TFormEdition(QWidget* Parent = nullptr);
    ~TFormEdition() override;

    // The process-wide clipboard and undo list.
    static TListeCopierColler& PressePapiers();
    static TListeCopierColler& ListeAnnuler();

    // The dialogs asked (the window's own Qt dialogs by default; not owned).
    void SetDialogues(IDialoguesEdition* D);
    IDialoguesEdition& Dialogues() const;

    TCSelecteurs& Selecteurs() { return FSelecteurs; }
    bool Enregistre() const { return FEnregistre; }
    void SetEnregistre(bool E) { FEnregistre = E; }
    bool GrilleMagnetiqueActive() const { return FGrilleMagnetiqueActive; }
    void SetGrilleMagnetiqueActive(bool A);
    TCClass TypeCreationComposant() const { return FTypeCreationComposant; }
    void SetTypeCreationComposant(TCClass C) { FTypeCreationComposant = C; }
    TTypeEnglobe Englobe() const { return Englobe_; }
    QRect AncRect() const { return FAncRect; }
    const TOptionsEdition& Options() const { return FOptions; }
    // After the options changed in the registry.
    void RelireOptions();

    TQELMenuRuban* Ruban() const { return FRuban; }
    TRegle* RegleX() const { return FRegleX; }
    TRegle* RegleY() const { return FRegleY; }
    QString TexteStatut(int Panneau) const;
    // The window's command of that caption ("&Ouvrir", "Co&pier"...).
    QAction* Action(const QString& Legende) const;
    // The pop-up menu of that name ("PopupMenuAssistantLabel"...).
    QMenu* Menu(const QString& Nom) const;
    QTimer* Timer() const { return FTimer; }
    // The overlay above the canvas (handles, rubber bands).
    QWidget* Calque() const { return FCalque; }

    // The page body in pixels: 748 × 1078, or 1078 × 748 in landscape (1).
    static int LargeurPage(int Orientation);
    static int HauteurPage(int Orientation);
    // Every component of every band, band by band in page order and in
    // list order.
    void PourChaqueComposant(const std::function<void(TCComposant*)>& Faire) const;
    // The page origin: band 1's corner, (20, 20) without bands.
    QPoint OriginePage() const;
    // Snaps a point to the grid from the page origin.
    void AppliquerGrille(int& X, int& Y) const;
    // A rubber band moved from Ancien to Nouveau (canvas coordinates).
    void RedessinerBande(const QRect& Ancien, const QRect& Nouveau);
    void SetCurseur(Qt::CursorShape C);
    void CommencerGlissement();
    void FinirGlissement();

    // ---- Window -----------------------------------------------------------
    void SelectionAssistant(bool PrevoirAnnuler);
    void FonteClick();
    void MAJHtBandesEtPosComposants(int Debut, int Largeur);
    void InitialiserTimer();
    // The ribbon's enabled commands after a tab or selection change.
    void MAJRuban();
    // Tabs and groups for a template present or not.
    void MAJFenetre();
    void MAJRupture();
    void AppliquerOptions();

    // ---- Editing on the sheet ---------------------------------------------
    TCComposant* CreerComposantSurFeuille(int X, int Y, TTypeEnreg Type) override;
    TCComposant* CreerComposantSurFeuille(int X, int Y, TCClass Classe);
    void ChangerSelection(TCComposant* CC, bool Multi) override;
    void AffilierComposant(TCComposant* C) override;
    // A component moved onto another band joins that band's list.
    void ReaffilierComposant(TCComposant* C);
    void Copier(TListeCopierColler& Liste);
    void Couper(TListeCopierColler& Liste);
    void Coller();
    void Annuler();
    void EffacerContenus(bool Focaliser);
    // No selection, no undo.
    void ViderSelection();
    void InsertionBandesDeRuptures();
    void InsertionBandeEnfant();
    void SuppressionBandesDeRuptures();
    void SupprimerBandeActive();
    void NommerBande();
    int RepositionnerComposantsPerdus();
    int SelectionTypeComposant(TCClass Classe);
    int SelectionComposantsStyle();
    void SelectionPopUp();
    void AvantPlan();
    void ArrierePlan();
    // Font flag: a label's font colour ("&Couleur de fonte avancée...").
    void Couleurs(bool Fonte);
    void CouleurBande();
    void FonteParDefaut();
    void TransformerChamp();
    void BasculerTransparent();
    void BasculerTailleAutomatique();
    void BasculerTransparence();
    void BasculerTailleAutomatiqueOle();
    void BasculerGrilleCentimetrique();
    void BasculerAlignerGrille();
    // Moves every selected component by (Dx, Dy), snapping when the step is
    // the grid's.
    void DeplacerSelection(int Dx, int Dy);
    void RedimensionnerSelection(int Dl, int Dh);

    void SetTailleGrille(int T) override;
    void BandeMouseDown(TCBande* B, Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs,
                        const QPoint& Point) override;
    void BandeMouseUp(TCBande* B, Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs,
                      const QPoint& Point) override;
    void CreationComposantMouseDown(TCComposant* C, Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs,
                                    const QPoint& Point) override;
    void FondDePageMouseMove(TCComposant* C, Qt::KeyboardModifiers Modificateurs, const QPoint& Point) override;
    void ToucheCtrl(int Touche) override;
    void ToucheMaj(int Touche) override;
    void ToucheAlt(int Touche) override;
    void Touche(int Touche) override;
    void FormKeyPress(QChar Caractere) override;
    void FormActivate() override;
    void ScrollingXY(int X, int Y) override;

    // ---- Files and test print ---------------------------------------------
    // False when the current template could not be closed or the file not
    // opened.
    bool OuvrirFichier(const QString& Fichier);
    bool Ouvrir();
    // Landscape when Orientation is 1 (asked through the hook when -1).
    bool NouveauFDP(int Orientation = -1);
    bool NouvelEtatComplexe(int Orientation = -1);
    void CreerFDP();
    void CreerEtatComplexe();
    // False when nothing was written.
    bool Enregistrer();
    bool EnregistrerSous();
    void EnregistrerFeuille(const QString& NomFichierPhysique) override;
    // False when the user cancelled.
    bool Fermer();
    void Quitter();
    bool ExporterTextes();
    bool ExporterRubriques();
    void TransfererFeuille(TDestinationImpression DestImp);
    void Apercu();
    // The preview the test print shows in; none before the first one.
    TPrevisualisationGenerique* Previsualisation() const;
    void Imprimer();
    // The file the template was read from or last saved to (the name
    // shown is upper-cased); empty for an untitled template.
    QString Chemin() const { return FChemin; }
    // The recovery copy of a template file, in the private temporary folder.
    static QString FichierRecuperation(const QString& Chemin);
    void EnregistrementAutomatique();

    // A template is on the sheet.
    bool ModelePresent() const { return !NomFichier().isEmpty(); }
    static QString SansTitre() { return QStringLiteral("SANSTITRE.VEQ"); }

    // The overlay's painting of that zone.
    void PeindreCalque(QPainter& P, const QRect& Zone) const;
    // The canvas's mouse, handles first.
    bool SourisCanevas(QEvent* E);

protected:
    bool eventFilter(QObject* Objet, QEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    // The sheet scrolls down by the wheel's delta in pixels.
    void wheelEvent(QWheelEvent* E) override;
    void closeEvent(QCloseEvent* E) override;

private:
    void CreerActions();
    void CreerRuban();
    void CreerMenus();
    void CreerDisposition();
    QAction* NouvelleAction(const QString& Legende, const QKeySequence& Raccourci, std::function<void()> Effet);
    void ArmerOutil(TCClass Classe);
    void Placer();
    void MAJRegles();
    void MAJStatutGrille();
    void MAJSeparateurs();
    void OuvrirAssistantClasse(TCComposant& C);
    void InformationsModele();
    void RecreerListe(const TListeCopierColler& Liste, int Decalage, bool Borner);
    TCComposant* ComposantPrincipal() const;
    void Proteger(const std::function<void()>& Travail);
    bool FermerModele();
    bool NouveauModele(bool FondDePage, int Orientation);
    void SupprimerRecuperation();
    void EcrireTexte(const QString& Fichier, const QStringList& Lignes);
    QString DemanderFichierTexte();

    TCSelecteurs FSelecteurs{*this};
    QString FChemin;
    QPointer<TPrevisualisationGenerique> FPrevisualisation;
    // During a drag the overlay shows a picture of the visible canvas taken
    // when the button went down: a move repaints the rubber bands' outlines
    // from it, never the components below.
    QPixmap FInstantane;
    QPoint FInstantaneOrigine;
    TOptionsEdition FOptions;
    std::unique_ptr<IDialoguesEdition> FDialoguesQt;
    IDialoguesEdition* FDialogues = nullptr;
    bool FGrilleMagnetiqueActive = false;
    bool FEnregistre = true;
    int AncienScrollX = 0;
    int AncienScrollY = 0;
    int DepX = 0;
    int DepY = 0;
    QRect FAncRect;
    TTypeEnglobe Englobe_ = teAucun;
    TCClass FTypeCreationComposant = nullptr;
    // The handle or band that has the mouse while a button is held.
    TCSelecteur* FCapture = nullptr;
    TCBande* FBandeCapture = nullptr;
    QPoint FDernierPoint;

    TQELMenuRuban* FRuban = nullptr;
    QList<TQELMenuConteneur*> FGroupesModele;
    QList<TQELMenuConteneur*> FGroupesCaches;
    // The tools tab's group of commands on the selection.
    TQELMenuConteneur* FGroupeSelection = nullptr;
    TRegle* FRegleX = nullptr;
    TRegle* FRegleY = nullptr;
    QWidget* FCadreRegleX = nullptr;
    QWidget* FCadreRegleY = nullptr;
    QScrollBar* FDefilH = nullptr;
    QScrollBar* FDefilV = nullptr;
    QStatusBar* FStatut = nullptr;
    QLabel* FPanneaux[4] = {};
    QWidget* FCalque = nullptr;
    QTimer* FTimer = nullptr;
};

// The current designer window, or none.
TFormEdition* FormEdition();
