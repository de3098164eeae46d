#pragma once
// The wizards of the drawn components: the shapes' pattern and pen, the
// size of the selection or of a band, and the chart with its series (live,
// with a snapshot brought back by "Annuler").

#include "reports/designer/FormAssistant.h"
#include "reports/engine/CChart.h"
#include "reports/engine/EnregistrementsVEQ.h"

#include <QColor>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QTabWidget;

class TFormAssistantShape : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantShape(QWidget* Parent = nullptr);

    // The brush style (as stored) of each pattern, in the dialog's order.
    static constexpr quint8 StylesMotifs[8] = {5, 1, 6, 7, 4, 2, 0, 3};

protected:
    void Montrer() override;
    void Valider() override;

private:
    QRadioButton* FMotifs[8];
    QSpinBox* FLargeur;
    QColor FCouleur;
};

class TFormAssistantComposant : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantComposant(QWidget* Parent = nullptr);

    // Heights below this are raised to it.
    static constexpr int HauteurMinimaleBande = 5;

protected:
    void Montrer() override;
    void Valider() override;

private:
    bool Centimetres() const;
    void Afficher(QLineEdit* E, int Pixels, int Ppp) const;
    // Raises EConvertError on a text that is no number.
    int Pixels(const QLineEdit* E, int Ppp) const;
    void UniteModifiee();

    QLineEdit* FLargeur;
    QLineEdit* FHauteur;
    QComboBox* FUnite;
    int FLargeurPx = 0;
    int FHauteurPx = 0;
};

class TFormAssistantGraph : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantGraph(QWidget* Parent = nullptr);

protected:
    void Montrer() override;
    void Valider() override;
    void Abandonner() override;
    void Fermer() override;

private:
    TCChart& Graphique() const;
    void RemplirSeries();
    void ChargerSerie(const QString& Nom);
    void StockerSerie();
    void AjouterPoint();
    void NouvelleSerie();
    void SupprimerSerie();
    void RenommerSerie();
    void ChoisirCouleur(const std::function<QColor()>& Lire, const std::function<void(const QColor&)>& Ecrire);
    void Rafraichir();

    QTabWidget* FOnglets;
    QLineEdit* FTitre;
    QScrollBar* FPourcentage;
    QLabel* FPourcentageTexte;
    QCheckBox* FLegende;
    QListWidget* FDonnees;
    QComboBox* FSeries;
    QListWidget* FListeSeries;
    QListWidget* FPoints;
    QComboBox* FType;
    QCheckBox* FMarques;
    QString FSerieEnCours;
    TCSerie FSerie;
    std::optional<TEnregVEQ> FInstantane;
    bool FChargement = false;
};
