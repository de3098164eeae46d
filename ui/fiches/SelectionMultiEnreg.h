#pragma once
// The multi-record picker: a modal list of a data set's records with a
// check box on each row, a quick search on the first column, an advanced
// word filter and buttons that tick or untick every row. It returns the
// first field's text of the ticked rows (ListeCoche); some first-field
// values can be left out of the list (ValeurFiltre, "3;7").

#include "ui/buttons/XPBitBtn.h"
#include "ui/stringgrids/QELStringGrid.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <memory>

class TDataSource;

class TFormSelectionMultiEnreg : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSelectionMultiEnreg(QWidget* Parent = nullptr);

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Source) { FDataSource = Source; }
    QString TitreRecherche;
    QString TitreFenetre;
    QString ValeurFiltre;
    bool RechAvance = false;
    bool BoutonSelection = true;
    bool CacherColID = false;
    int ColonneFocus = 1;
    QStringList ListeCoche;

    // 0 simple, 1 advanced.
    int Mode() const { return FMode; }
    void XPBitBtnAvanceClick();
    void FiltrerLignes();

    QGroupBox* GroupBoxRecherche;
    QLineEdit* EditRecherche;
    TXPBitBtn* XPBitBtnAvance;
    QWidget* PanelFiltre;
    QLabel* LabelFiltre;
    QPlainTextEdit* MemoFiltre;
    QLabel* LabelAucunResultat;
    TQELStringGrid* QELStringGrid;
    QWidget* PanelFonc;
    TXPBitBtn* XPBitBtnSelect;
    TXPBitBtn* XPBitBtnDeselect;
    TXPBitBtn* XPBitBtnOk;
    TXPBitBtn* XPBitBtnAnnuler;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void ChargerLignes();
    void EditRechercheChange();
    void Cocher(bool Coche);
    void XPBitBtnOkClick();

    QPointer<TDataSource> FDataSource;
    int FMode = 0;
};

class TSelectionMultiEnreg : public QObject
{
    Q_OBJECT
public:
    explicit TSelectionMultiEnreg(QObject* AOwner = nullptr);
    ~TSelectionMultiEnreg() override;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Source) { FDataSource = Source; }
    QString TitreRecherche;
    QString TitreFenetre;
    QString ValeurFiltre;
    bool RechAvance = false;
    bool BoutonSelection = true;
    bool CacherColID = false;
    int ColonneFocus = 1;

    // The ticked values, each followed by ";" ("A;B;"); written: each
    // non-empty part between ";".
    QString Coche() const;
    void SetCoche(const QString& Valeur);
    const QStringList& ListeCoche() const { return FListeCoche; }
    void SetListeCoche(const QStringList& Valeur) { FListeCoche = Valeur; }

    // The list shown modally; true on OK, ListeCoche then holds the ticked
    // rows' values in grid order.
    bool Executer();
    TFormSelectionMultiEnreg* Fenetre() const { return FFormSelectionMultiEnreg.get(); }

private:
    std::unique_ptr<TFormSelectionMultiEnreg> FFormSelectionMultiEnreg;
    QPointer<TDataSource> FDataSource;
    QStringList FListeCoche;
};
