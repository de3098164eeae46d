#pragma once
// The dataset navigator: four buttons that move the dataset of its data
// source to the first, previous, next and last record. Its hints are the
// buttons' tool tips (in that order) and show only with ShowHint, as the
// record-editing form sets them ("Premier (Shift + F7)" ...).

#include "data/datasets/DataSource.h"

#include <QStringList>
#include <QToolButton>
#include <QWidget>

class TDBNavigator : public QWidget, private TDataLink
{
    Q_OBJECT
public:
    enum TBoutonNavigation
    {
        nbFirst,
        nbPrior,
        nbNext,
        nbLast
    };

    explicit TDBNavigator(QWidget* Parent = nullptr);

    TDataSource* DataSource() const { return TDataLink::DataSource(); }
    void SetDataSource(TDataSource* Source);
    const QStringList& Hints() const { return FHints; }
    void SetHints(const QStringList& Hints);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Montrer);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Plat);

    QToolButton* Bouton(TBoutonNavigation Bouton) const { return FBoutons[Bouton]; }
    void BtnClick(TBoutonNavigation Bouton);

private:
    void DataEvent(TDataEvent Evenement, TField* Champ) override;
    void MettreAJour();

    QToolButton* FBoutons[4] = {};
    QStringList FHints;
    bool FShowHint = false;
    bool FFlat = false;
};
