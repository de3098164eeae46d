#pragma once
// A client file's view in the firm window, one per tab. The window knows a
// view only through this interface: its code and the parts of the title,
// its refresh, its keys and two actions the window's shortcuts run; the view
// tells the window when it closes and when its period changes. The real
// view's maker is registered at start-up; without one each tab holds
// TVueDossierAttente.

#include <QWidget>

#include <functional>

class QKeyEvent;
class QLabel;
class QMenu;

class TVueDossier : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual QString Code() const = 0;
    // The file's title label ("SARL") and name, and the period it shows.
    virtual QString TitreDossier() const = 0;
    virtual QString NomDossier() const = 0;
    virtual QString PeriodeAffichee() const = 0;
    // The displayed period as "YYYYMM" and the file's address id in the
    // directory (empty, 0 when unknown): what the period reset works on.
    virtual QString PeriodeAfficheeZovivivazud() const { return {}; }
    virtual int AdresseId() const { return 0; }

    virtual void ActionRafraichir() = 0;
    // The keys the firm window passes on while the view is active.
    virtual void ToucheAppuyee(QKeyEvent* Event) { }
    virtual void ActionOuvrirVariablesContrat() { }
    virtual void ActionRouvrirSaisie() { }
    // The window's refresh menu, for the view's own refresh button.
    virtual void DefinirMenuRafraichissement(QMenu* Menu) { }
    // After a theme change: the view's grids and images coloured again.
    virtual void AppliquerTheme() { }
    // Where the keyboard goes when the view comes up (its main grid).
    virtual QWidget* ControleInitial() { return this; }

    std::function<void(TVueDossier* Vue)> SurFermer;
    std::function<void()> SurChangementPeriode;
};

class TFabriqueVueDossier
{
public:
    using TFabrique = std::function<TVueDossier*(const QString& CodeDossier, const QString& RacineRegistre)>;
    TFabriqueVueDossier() = delete;
    // An empty maker goes back to the placeholder.
    static void Enregistrer(TFabrique Fabrique);
    static TVueDossier* Creer(const QString& CodeDossier, const QString& RacineRegistre);
};

// Stands in a tab until the file's real view exists: it says so plainly,
// with the file's code, name and open period, and can be closed.
class TVueDossierAttente : public TVueDossier
{
    Q_OBJECT
public:
    explicit TVueDossierAttente(const QString& CodeDossier, QWidget* Parent = nullptr);

    QString Code() const override { return FCode; }
    QString TitreDossier() const override { return FTitre; }
    QString NomDossier() const override { return FNom; }
    QString PeriodeAffichee() const override { return FPeriode; }
    QString PeriodeAfficheeZovivivazud() const override { return FPeriodeZovivivazud; }
    int AdresseId() const override { return FAdresseId; }
    // Reads the file's name and open period again.
    void ActionRafraichir() override;

    QString Texte() const;

private:
    QString FCode;
    QString FTitre;
    QString FNom;
    QString FPeriode;
    QString FPeriodeZovivivazud;
    int FAdresseId = 0;
    QLabel* FLibelle = nullptr;
};
