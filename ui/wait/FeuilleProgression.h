#pragma once
// A counted loop behind a modal progress window: the value runs from 1 to
// ValeurMaxi, the step event runs at each value, and the cancel button (when
// shown) stops the loop after the step in progress. A step's failure is
// shown and ends the loop; it does not reach the caller.

#include <QDialog>
#include <QObject>

#include <functional>

class QFrame;
class QLabel;
class TFormProgression;
class TQELProgressBar;
class TXPBitBtn;

class TFeuilleProgression : public QObject
{
    Q_OBJECT
public:
    explicit TFeuilleProgression(QObject* Owner = nullptr);
    ~TFeuilleProgression() override;

    // Called at each value with the component.
    std::function<void(TFeuilleProgression*)> SurIncrementationValeur;

    QString Titre() const { return FTitre; }
    void SetTitre(const QString& Valeur);
    QString Texte() const { return FTexte; }
    void SetTexte(const QString& Valeur);
    bool BoutonAnnuler() const { return FBoutonAnnuler; }
    void SetBoutonAnnuler(bool Valeur);
    // Also brings the value back to 0.
    int ValeurMaxi() const { return FValeurMaxi; }
    void SetValeurMaxi(int Valeur);
    int Valeur() const { return FValeur; }
    void SetValeur(int Valeur);
    bool Annule() const { return FAnnuler; }

    // Nothing when ValeurMaxi is 0 or less.
    void Executer();
    void Rafraichir();

    TFormProgression* Forme() const { return FForme; }

private:
    void Boucler();

    QString FTitre = QStringLiteral("Patientez...");
    QString FTexte;
    bool FBoutonAnnuler = false;
    int FValeurMaxi = 0;
    int FValeur = 0;
    bool FAnnuler = false;
    bool EnCours = false;
    TFormProgression* FForme = nullptr;
};

class TFormProgression : public QDialog
{
    Q_OBJECT
public:
    explicit TFormProgression(QWidget* Parent = nullptr);

    QFrame* PanelAnnuler;
    TXPBitBtn* BitBtnAnnuler;
    QFrame* PanelProgression;
    QLabel* LabelInfos;
    TQELProgressBar* QelProgressBar;

    // Runs once, from the window's own event loop, once it is shown.
    std::function<void()> SurPremiereActivation;
    // The loop ended: the window may close.
    void Terminer();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    bool FActive = false;
    bool FTermine = false;
};
