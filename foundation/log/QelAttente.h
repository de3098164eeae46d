#pragma once
// Long tasks run behind a wait window: a caption, a text, an optional
// progress bar and an optional cancel button. The lower layers describe the
// task and call QelAttente::Executer without knowing the window system; the
// desktop UI kit registers the implementation that shows the window at
// start-up. Until then, in tools and tests, and on any thread other than the
// main one, the task simply runs where it was called and its exceptions
// reach the caller unchanged.

#include <QString>

#include <functional>

// What a task sees of its window: it moves the bar, changes the text and
// learns whether the user asked to stop (it decides itself when to stop).
class IProgressionAttente
{
public:
    virtual ~IProgressionAttente() = default;
    virtual void SetTexte(const QString& Texte) = 0;
    // The bar shows only when its maximum is above 0.
    virtual void SetValeurMax(int ValeurMax) = 0;
    virtual void SetPosition(int Position) = 0;
    virtual int Position() const = 0;
    virtual bool ValeurBoutonAnnuler() const = 0;

    void Avancer() { SetPosition(Position() + 1); }
};

struct TOptionsAttente
{
    QString Titre = QStringLiteral("Patientez");
    QString Texte = QStringLiteral("Traitement en cours...");
    int ValeurMax = 0;
    int Position = 0;
    bool AfficherBoutonAnnuler = false;
};

using TTraitementAttente = std::function<void(IProgressionAttente&)>;

// What shows the window. An implementation runs the task once, behind its
// window, and returns when the task ends; a task's failure is the
// implementation's to report (the UI kit shows it, then raises the silent
// EAbort).
class IQelAttente
{
public:
    virtual ~IQelAttente() = default;
    virtual void Executer(const TOptionsAttente& Options, const TTraitementAttente& Traitement) = 0;
};

class QelAttente
{
public:
    QelAttente() = delete;

    // Nothing without a task. On a worker thread, or without a registered
    // implementation, the task runs at once with no window.
    static void Executer(const TOptionsAttente& Options, const TTraitementAttente& Traitement);

    // The UI kit registers its implementation at start-up and removes it
    // (nullptr) at shutdown; it stays the owner.
    static void EnregistrerImplementation(IQelAttente* Implementation);
    static IQelAttente* Implementation();
};
