#pragma once
// The retry dialog of the web-service engine on screen: it asks the user to
// wait, counts down on its retry button and retries by itself at zero, and
// offers to close the application (confirmed first, however the close is
// asked: button, Escape or the title bar).

#include "data/engines/web/FormErreurServeur.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class TFormErreurServeurFenetre : public QDialog, public IFormErreurServeur
{
    Q_OBJECT
public:
    explicit TFormErreurServeurFenetre(QWidget* Parent = nullptr);

    int NbEssai() const override { return FNbEssai; }
    int MaxEssais() const override { return FMaxEssais; }
    void SetMaxEssais(int MaxEssais) override { FMaxEssais = MaxEssais; }
    void Reinitialiser() override { FNbEssai = 1; }
    int ShowModal(const QString& Detail) override;

    int TempsRestant() const { return FTempsRestant; }
    QPushButton* BoutonReessayer() const { return XPBitBtnReessayer; }
    QPushButton* BoutonAnnuler() const { return XPBitBtnAnnuler; }
    QTimer* Minuterie() const { return Timer; }

    // The countdown's tick (1000 ms); tests shorten it.
    static void DefinirIntervalle(int Ms);
    // The factory the kit registers: the window on the main thread, the
    // headless form elsewhere.
    static std::unique_ptr<IFormErreurServeur> Creer();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void reject() override;

private:
    void XPBitBtnReessayerClick();
    void TimerTimer();
    // Asks before closing the application; true when confirmed.
    bool ConfirmerFermeture();

    QLabel* LabelPatientez;
    QPushButton* XPBitBtnReessayer;
    QPushButton* XPBitBtnAnnuler;
    QTimer* Timer;
    bool AutoriserFermeture = false;
    int FNbEssai = 1;
    int FMaxEssais = TFormErreurServeur::MaxEssaisParDefaut;
    int FTempsRestant = TFormErreurServeur::SecondesAvantNouvelEssai;
};
