#pragma once
// A long task behind a modal wait window: a caption, a text, an optional
// progress bar and an optional cancel button. The task starts once the
// window is shown and the window closes as soon as it ends. A failure is
// shown once and reaches the caller as the silent EAbort, so that callers
// stop quietly. Off the GUI thread the task simply runs, with no window, and
// its exceptions reach the caller unchanged.

#include "foundation/log/QelAttente.h"
#include "ui/forms/FicheMacro.h"

#include <QObject>

#include <functional>

class QFrame;
class QLabel;
class TFormAttente;
class TQELProgressBar;
class TXPBitBtn;

class TAttente : public QObject
{
    Q_OBJECT
public:
    explicit TAttente(QObject* Owner = nullptr);
    ~TAttente() override;

    // The task; it receives the component.
    std::function<void(TAttente*)> SurTraitement;

    QString Titre() const { return FTitre; }
    void SetTitre(const QString& Valeur);
    QString Texte() const { return FTexte; }
    void SetTexte(const QString& Valeur);
    // The bar shows only when its maximum is above 0.
    int ValeurMax() const { return FValeurMax; }
    void SetValeurMax(int Valeur);
    int Position() const { return FPosition; }
    void SetPosition(int Valeur);
    bool AfficherBoutonAnnuler() const { return FAfficherBoutonAnnuler; }
    void SetAfficherBoutonAnnuler(bool Valeur);
    // The user pressed the cancel button (false when no window shows).
    bool ValeurBoutonAnnuler() const;

    // Runs the task behind the window; nothing without a task. A task
    // calling Executer on its own component raises Exception.
    void Executer();
    // Lets the window show what changed and see the cancel button.
    void Rafraichir();

    // The window, while Executer runs.
    TFormAttente* Forme() const { return FForme; }

private:
    QString FTitre = QStringLiteral("Patientez");
    QString FTexte = QStringLiteral("Traitement en cours...");
    int FValeurMax = 0;
    int FPosition = 0;
    bool FAfficherBoutonAnnuler = false;
    TFormAttente* FForme = nullptr;
};

class TFormAttente : public TFicheMacro
{
    Q_OBJECT
public:
    // Owner must be a TAttente.
    explicit TFormAttente(QObject* Owner);

    QFrame* PanelAttente;
    QLabel* LabelAttente;
    TQELProgressBar* QelProgressBar;
    QFrame* PanelBoutonAnnuler;
    TXPBitBtn* XPBitBtnAnnuler;

    bool Erreur() const { return FErreur; }
    bool TraitementAnnule() const { return FTraitementAnnule; }

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void Traiter();

    TAttente* FAttente;
    bool FErreur = false;
    bool FTraitementEnCours = false;
    bool FTraitementAnnule = false;
    bool FDemarre = false;
    bool FTermine = false;
};

// The wait window behind the lower layers' QelAttente, registered by the
// kit at start-up.
class TAttenteFenetre : public IQelAttente
{
public:
    void Executer(const TOptionsAttente& Options, const TTraitementAttente& Traitement) override;
};
