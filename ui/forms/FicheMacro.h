#pragma once
// The macro-playing base form. Each time such a window becomes active it
// plays the section of the macro file written for it ("#" and its name):
// keys, values, clicks, list choices, SQL, programs and answers, until the
// window closes or the file ends (see ui/macro/QELMacro.h). Under "/NOMS"
// tool tips and menu captions show the components' names and F10 shows and
// copies the window's name, so that macro authors can find them.

#include "ui/forms/QELFormAbstraite.h"

class TFicheMacro : public TQELForm
{
    Q_OBJECT
public:
    explicit TFicheMacro(QWidget* Parent = nullptr);

    // The window plays its section when activated.
    bool GererMacros() const { return FGererMacros; }
    void SetGererMacros(bool Valeur) { FGererMacros = Valeur; }

    // Plays the current section when it is this window's. HandleYRNMacro:
    // a process to end once the last line is read (0: none).
    void ExecuterMacro(qint64 HandleYRNMacro = 0);

    // The forced colour on panels and group boxes, and names in tool tips
    // and menu captions under "/NOMS", for every component of Racine.
    static void AppliquerCouleurEtNoms(QWidget* Racine);

    // What the private message 0x0500 does: a queued end of the modal loop
    // with that result.
    void PosterResultatModal(int Resultat);

protected:
    bool event(QEvent* Event) override;

private:
    // One line of the section; false when it stopped the playback.
    void ExecuterLigne(const QString& Ligne, qint64 HandleYRNMacro);
    void ExecuterCommandeComposant(QObject* Composant, const QString& Verbe, const QString& Valeur);
    QObject* TrouverComposant(const QString& Nom) const;
    void AfficherNom();

    bool FGererMacros = true;
    bool Activation = false;
};
