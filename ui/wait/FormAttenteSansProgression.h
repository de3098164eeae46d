#pragma once
// Work on a worker thread while the GUI thread waits: short work shows no
// window at all; work that takes longer than three seconds shows a small
// modal window with an activity indicator until it ends. One call at a time
// per process (a second caller waits for the first to return). The work must
// not touch windows; a failure of the work is raised again in the caller as
// an Exception with the same message.

#include "ui/forms/FicheMacro.h"

#include <functional>

class QLabel;
class QProgressBar;

class TFormAttenteSansProgression : public TFicheMacro
{
    Q_OBJECT
public:
    explicit TFormAttenteSansProgression(QWidget* Parent = nullptr);

    // 1 when the work ended normally. Called off the GUI thread, the caller
    // waits for the work without any window.
    static int ExecuterAttendre(const std::function<void()>& Process, const QString& Titre, const QString& Libelle);
    // A work is running under ExecuterAttendre: timed work of the GUI
    // thread that would share the worker's objects skips its turn.
    static bool EnCours();
    // Shows the window modally with that caption and label.
    int AfficherFeuille(const QString& Titre, const QString& Libelle);

    // How long the GUI thread waits before showing the window (3000 ms).
    static constexpr int DelaiAvantFenetreMs = 3000;

    QLabel* LabelLibelle;
    QProgressBar* ActivityIndicator;

    // Escape and the close box do nothing while the work runs: the window
    // closes when the work ends, and only then.
    void reject() override;

private:
    bool FTermine = false;
};
