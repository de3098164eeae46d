#pragma once
// The base form of the windows that show and edit database records.
//
// It finds the data components placed on it (a search of its children, done
// before the first show or when RechercherComposants is called), opens its
// tables when shown, posts them and closes its queries and in-memory tables
// when hidden; it remembers its placement in the registry under a root the
// caller gives; it offers adding, deleting, posting and cancelling with the
// program's confirmations; a data grid entered posts its master record
// first, the mouse wheel moves a focused data grid by rows, F1 opens the
// form's PDF help, Ctrl+C copies a focused data grid.
//
// The integer property "Tag" of a component (a dynamic Qt property; a data
// grid's own Tag) gives it a role here:
//   -1  table   not opened by the plain OuvrirTables
//   -2  table   keeps its base in ChangerDataBase
//   -2  query, in-memory table   stays open when the form hides
//   -2  panel   size saved and restored with the placement
//   -3  query   keeps its base in ChangerDataBaseRequete
//
// Registry layout of the placement: key RacineBaseRegistre + "\" + the
// form's name, integers "Top", "Left", "Width", "Height" and "WindowState"
// (0 normal, 2 maximised); each saved panel has a key of its own below it
// with "Width" and "Height".

#include "ui/forms/FicheMacro.h"
#include "ui/report/QRTexte.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <vector>

class IFormPrevisuGen;
class TDBEdit;
class TDBGrid;
class TDataSet;
class TDataSource;
class TQELDataSet;
class TQELMemTable;
class TQELQuery;
class TQELTable;

using TSurPrevisualiserEvnt = std::function<void(IFormPrevisuGen&)>;

class TFicheBDD : public TFicheMacro
{
    Q_OBJECT
public:
    explicit TFicheBDD(QWidget* Parent = nullptr);
    ~TFicheBDD() override;

    // ---- Properties ----------------------------------------------------------
    // "." typed as ",".
    bool GererTouchePoint() const { return FGererTouchePoint; }
    void SetGererTouchePoint(bool Valeur) { FGererTouchePoint = Valeur; }
    // The single-monitor fit rule applies.
    bool TestTaille() const { return FTestTaille; }
    void SetTestTaille(bool Valeur) { FTestTaille = Valeur; }
    // True while Ctrl+C copies a data grid.
    bool CopierCollerEnCours() const { return FCopierCollerEnCours; }
    bool AutoriserCopierDBGrid() const { return FAutoriserCopierDBGrid; }
    void SetAutoriserCopierDBGrid(bool Valeur) { FAutoriserCopierDBGrid = Valeur; }
    // The form runs as an independent top-level window.
    bool MultiFenetrage() const { return FMultiFenetrage; }
    // The form is docked inside another window.
    bool FenetreAncree() const { return FFenetreAncree; }
    void SetFenetreAncree(bool Valeur) { FFenetreAncree = Valeur; }
    // Centred on that window when shown.
    QWidget* CentrerSurFenetre() const { return FCentrerSurFenetre; }
    void SetCentrerSurFenetre(QWidget* Fenetre) { FCentrerSurFenetre = Fenetre; }
    // Registry key of the saved placement; empty: none saved or restored.
    const QString& RacineBaseRegistre() const { return FRacineBaseRegistre; }
    void SetRacineBaseRegistre(const QString& Valeur) { FRacineBaseRegistre = Valeur; }
    const QString& ContexteTraductionQR() const { return FContexteTraductionQR; }
    void SetContexteTraductionQR(const QString& Valeur) { FContexteTraductionQR = Valeur; }
    quint8 Langue() const { return FLangue; }
    void SetLangue(quint8 Valeur) { FLangue = Valeur; }
    // The PDF opened by F1.
    const QString& AidePDF() const { return FAidePDF; }
    void SetAidePDF(const QString& Valeur) { FAidePDF = Valeur; }

    // Handed to the report preview.
    std::function<void()> SurGEDClick;
    std::function<void()> SurMailClick;
    TSurPrevisualiserEvnt SurPrevisualiser;

    // ---- Components found on the form (none owned) -----------------------------
    void RechercherComposants();
    // Those still alive: a descendant may free its own components first.
    QList<TQELTable*> Tables() const;
    QList<TDataSource*> DataSources() const;
    QList<TQELQuery*> Requetes() const;
    QList<TQELMemTable*> KbmMemTables() const;
    QList<QWidget*> PanelsRedim() const;
    QTabWidget* PageControl() const { return FPageControl; }
    TQRTexte* QuickRep() const { return FQuickRep; }
    // A component's "Tag" (0 when it has none).
    static int Tag(const QObject* Composant);
    static void SetTag(QObject* Composant, int Valeur);

    // ---- Tables ----------------------------------------------------------------------
    void OuvrirTable(TQELTable* Table);
    void OuvrirTables(bool ToutOuvrir = false);
    void FermerTables();
    void FermerRequetes();
    void FermerKbmMemTables();
    void ChangerDataBase(const QString& NomDB);
    void ChangerDataBaseTable(const QString& NomDB) { ChangerDataBase(NomDB); }
    void ChangerDataBaseRequete(const QString& NomDB);
    void ChangerDataBaseTblReq(const QString& NomDB);

    // ---- Records ---------------------------------------------------------------------
    void Valider(TDataSet* Table);
    void ModeEdition(TDataSet* Table);
    void Annuler(TDataSet* Table);
    void ToutValider();
    // Asks the key of a new record (TFormAjoutEnreg); an existing key on an
    // index field warns "Code déjà existant !" and leaves the table on it;
    // otherwise a new record is started with that key. With UtiliserFiltre,
    // the key is looked for among the records the table's filter lets
    // through. The key reaches the base as a parameter.
    bool Ajouter(TQELTable* Table, TDBEdit* DBEdit, const QString& LibCle, bool Diese, const QString& ValDefaut,
                 bool UtiliserFiltre);
    bool Ajouter(TQELTable* Table, TDBEdit* DBEdit, bool UtiliserFiltre)
    {
        return Ajouter(Table, DBEdit, QString(), false, QString(), UtiliserFiltre);
    }
    bool AjouterPremierEnreg(TQELTable* Table, TDBEdit* DBEdit, bool Diese);
    bool Supprimer(TDataSet* Table, const QString& Msg = QString());
    bool SupprimerEtFermer(TDataSet* Table, const QString& Msg = QString());
    // Caption up to its first " - ", then " - " and S when S is not empty.
    void MAJTitre(const QString& S);

    // The SQL condition of a dataset filter text, each value written again
    // as a literal of the program's dialect and each name checked against
    // the table's fields; a text it cannot read raises EQELException.
    static QString TraduireFiltre(const QString& Filtre, const TDataSet& Table);

    // ---- Placement -------------------------------------------------------------------
    void ChargerCoordonnees(bool TesterHorsEcran);
    void SauvegarderCoordonnees();
    // A normal window at this rectangle is off the desktop.
    static bool EstHorsEcran(const QRect& Bureau, const QRect& Fenetre);

    // ---- Windows ---------------------------------------------------------------------
    // Shows the form as an independent top-level window with its own
    // taskbar entry.
    void AfficherFenetreIndependante();
    // The preview of the report placed on the form (QuickRep).
    void Previsualiser();
    // A docked form of this window was hidden (called from the event loop).
    virtual void FicheAncreeCachee(QWidget* Fiche) { }

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool eventFilter(QObject* Objet, QEvent* Event) override;

private:
    void Placer();

    // One wheel notch, in eighths of a degree.
    static constexpr int PasMolette = 120;
    // What the wheel moved towards the next row.
    int FCumulMolette = 0;
    void EntreeGrilleDetail(TDBGrid* Grille);
    bool ToucheAvantControle(QWidget* Cible, QKeyEvent* Touche);
    // The key field is the current index's, or the primary key's.
    static bool EstChampIndex(TQELTable* Table, const QString& Champ);

    bool FGererTouchePoint = false;
    bool FTestTaille = true;
    bool FCopierCollerEnCours = false;
    bool FAutoriserCopierDBGrid = true;
    bool FMultiFenetrage = false;
    bool FFenetreAncree = false;
    bool FComposantsTrouves = false;
    QPointer<QWidget> FCentrerSurFenetre;
    QString FRacineBaseRegistre;
    QString FContexteTraductionQR;
    quint8 FLangue = 0;
    QString FAidePDF;
    Qt::WindowStates WindowStateOrigine;
    QIcon IconMF;

    QList<QPointer<TQELTable>> FTables;
    QList<QPointer<TDataSource>> FDataSources;
    QList<QPointer<TQELQuery>> FRequetes;
    QList<QPointer<TQELMemTable>> FKbmMemTables;
    QList<QPointer<QWidget>> FPanelsRedim;
    QList<QPointer<TDBGrid>> FGrillesDetail;
    QPointer<QTabWidget> FPageControl;
    QPointer<TQRTexte> FQuickRep;
    std::vector<std::unique_ptr<IFormPrevisuGen>> FPrevisualisations;
};
