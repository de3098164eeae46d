#pragma once
// The record picker: the user chooses one record of a data set in a modal
// window and the caller's data set is left on it.
//
// In the sorting mode the records are copied into an in-memory table with
// one index per column ("IDX_n"), so that a click on a title sorts and
// searches on that column; in the direct mode the grid shows the caller's
// data set itself. The search box moves to the first record starting with
// what is typed; the advanced mode filters the records on words that must
// all occur in the searched column (lower case a to z and the French
// accents folded on both sides). The mode and the words are kept in the
// registry under CleFenetre.

#include "data/datasets/DataSource.h"
#include "data/datasets/QELMemTable.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/controls/DBEdit.h"
#include "ui/fiches/FicheBDD.h"
#include "ui/grids/DBGrid.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <memory>
#include <optional>

class TFormChoixEnreg : public TFicheBDD
{
    Q_OBJECT
    Q_PROPERTY(bool PremierEnreg READ PremierEnreg WRITE SetPremierEnreg)
    Q_PROPERTY(bool Dimensionnable READ Dimensionnable WRITE SetDimensionnable)
    Q_PROPERTY(QString ChampRech READ ChampRech WRITE SetChampRech)
    Q_PROPERTY(QString ChampAffZoneDeSaisie READ ChampAffZoneDeSaisie WRITE SetChampAffZoneDeSaisie)
    Q_PROPERTY(QString ChampInfo READ ChampInfo WRITE SetChampInfo)
    Q_PROPERTY(bool TriColonne READ TriColonne WRITE SetTriColonne)
    Q_PROPERTY(int ColonneAvancee READ ColonneAvancee WRITE SetColonneAvancee)
    Q_PROPERTY(int ColonneDimensionnable READ ColonneDimensionnable WRITE SetColonneDimensionnable)
    Q_PROPERTY(QString CleFenetre READ CleFenetre WRITE SetCleFenetre)
    Q_PROPERTY(QString CptSelect READ CptSelect WRITE SetCptSelect)
public:
    explicit TFormChoixEnreg(QWidget* Parent = nullptr);
    ~TFormChoixEnreg() override;

    bool PremierEnreg() const { return FPremierEnreg; }
    void SetPremierEnreg(bool Valeur) { FPremierEnreg = Valeur; }
    bool Dimensionnable() const { return FDimensionnable; }
    // Also the border: sizeable or dialog.
    void SetDimensionnable(bool Valeur);
    const QString& ChampRech() const { return FChampRech; }
    void SetChampRech(const QString& Valeur) { FChampRech = Valeur; }
    const QString& ChampAffZoneDeSaisie() const { return FChampAffZoneDeSaisie; }
    void SetChampAffZoneDeSaisie(const QString& Valeur) { FChampAffZoneDeSaisie = Valeur; }
    const QString& ChampInfo() const { return FChampInfo; }
    void SetChampInfo(const QString& Valeur) { FChampInfo = Valeur; }
    bool TriColonne() const { return FTriColonne; }
    void SetTriColonne(bool Valeur) { FTriColonne = Valeur; }
    int ColonneAvancee() const { return FColonneAvancee; }
    void SetColonneAvancee(int Valeur) { FColonneAvancee = Valeur; }
    int ColonneDimensionnable() const { return FColonneDim; }
    void SetColonneDimensionnable(int Valeur) { FColonneDim = Valeur; }
    const QString& CleFenetre() const { return FCleFenetre; }
    void SetCleFenetre(const QString& Valeur) { FCleFenetre = Valeur; }
    const QString& CptSelect() const { return FCptSelect; }
    void SetCptSelect(const QString& Valeur) { FCptSelect = Valeur; }

    // The direct mode's caller filter, kept while the window filters.
    TFilterRecordEvent FormFilterOrigine;
    // The search box's case.
    TEditCharCase CasseRecherche = ecNormal;

    // 1 simple, 0 advanced.
    int Mode() const { return XPBitBtnAvance->property("Tag").toInt(); }
    void ChoisirMode(bool Simple);
    void SelectionnerColonne(int Colonne);
    void DBGridTitleClick(int Colonne);
    void DBGridCellClick();
    void BitBtnOKClick();
    void BitBtnAnnulerClick();
    // The word filter on a record of the grid's data set.
    void kbmMemTableFilterRecord(TDataSet& DataSet, bool& Accept);
    // The searched field: the sorted column, else ChampRech, else the first.
    TField* ChampRecherche() const;
    TDataSet* DataSetGrille() const;

    // The French accents folded as the filter does.
    static QString RetirerAccents(const QString& Texte);
    // Whether every word of Mots (cut at each blank) occurs in Valeur, both
    // lower-cased a to z and folded; an empty word occurs nowhere.
    static bool MotsPresents(const QString& Mots, const QString& Valeur);
    // The new width of column C (negative: the last) for a client width W,
    // -1 when it stays.
    static int LargeurColonneDimensionnee(const QList<int>& Largeurs, int C, int W);

    QWidget* PanelHaut;
    QLabel* VirtualImage;
    QGroupBox* GroupBoxNomChamp;
    QLineEdit* EditIdent;
    TXPBitBtn* XPBitBtnAvance;
    QWidget* PanelFiltre;
    QLabel* LabelFiltre;
    QPlainTextEdit* MemoFiltre;
    QWidget* PanelResultat;
    TDBGrid* DBGrid;
    TXPBitBtn* BitBtnOK;
    TXPBitBtn* BitBtnAnnuler;
    TQELMemTable* kbmMemTable;
    TDataSource* DataSourceKbmTable;

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Objet, QEvent* Event) override;

public:
    void done(int Resultat) override;
    void reject() override;

private:
    void FormShow();
    void ChargerDonnees();
    void EditIdentChange();
    bool EditIdentKeyPress(QChar& Touche);
    void MemoFiltreChange();
    void DBGridMouseUp(const QPoint& Position);
    void PanelResultatResize();

    // What one filtering pass of MemoFiltreChange reads once rather than
    // once per record: the words typed and, for the data set filtered, the
    // field searched.
    struct TPassageFiltre
    {
        QString Mots;
        const TDataSet* DataSet = nullptr;
        const TField* Champ = nullptr;
    };
    std::optional<TPassageFiltre> FPassageFiltre;

    TBookmark Signet = 0;
    QString FChampRech;
    QString FChampInfo;
    QString CleOrg;
    QString FChampAffZoneDeSaisie;
    QString FCleFenetre;
    QString FCptSelect;
    bool FPremierEnreg = true;
    bool FTriColonne = true;
    bool FDimensionnable = false;
    int FColonneAvancee = 1;
    int FColonneDim = -1;
    QPointer<TDataSet> DataSetOrg;
    bool FDejaPasse = false;
    bool FAffiche = false;
    bool FCelluleEnCours = false;
};

class TChoixEnreg : public QObject
{
    Q_OBJECT
public:
    explicit TChoixEnreg(QObject* AOwner = nullptr);

    QString Titre = QStringLiteral("Sélection");
    QString NomChamp;
    QString ChampRech;
    QString ChampInfo;
    QString ChampAffZoneDeSaisie;
    QString CleFenetre;
    QString CptSelect;
    TEditCharCase Majuscule = ecNormal;
    int NbCar = 0;
    int ColonneAvancee = 1;
    int ColonneDimensionnable = -1;
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Source) { FDataSource = Source; }
    bool TitreGrille = true;
    bool PremierEnreg = true;
    bool TriColonne = true;
    bool Dimensionnable = false;
    QChar PremierCar = u' ';

    using TFabriqueFenetre = std::function<std::unique_ptr<TFormChoixEnreg>()>;
    // A window of another class, and "name=value" settings of its Qt
    // properties (the list is not copied: it must outlive the calls).
    void AffecterFormClass(TFabriqueFenetre Fabrique, const QStringList* ValeursProps);

    // The window shown modally; true when the user confirmed.
    bool Executer();
    // Called with the window once it is made, before it shows (tests,
    // macros).
    std::function<void(TFormChoixEnreg&)> SurCreationFenetre;

private:
    QPointer<TDataSource> FDataSource;
    TFabriqueFenetre FFabrique;
    const QStringList* FListeProprietesForm = nullptr;
};
