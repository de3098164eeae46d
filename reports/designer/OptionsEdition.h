#pragma once
// The designer's options as the user's registry keeps them, under
// "Software\YRNEditeur" (Booleans as integers 0 or 1); a missing value is
// written with its default when the options are read.

#include <QColor>
#include <QList>

struct TOptionsEdition
{
    static constexpr int DelaisMinutes[] = {1, 2, 3, 4, 5, 10, 15, 30, 60};

    bool GrilleCentimetrique = false;
    bool GrilleMagnetique = false;
    bool EnregistrementAutomatique = false;
    // An index into DelaisMinutes.
    int DelaiEnregistrement = 7;
    bool AncrageComposantStyle = true;
    bool Compression = false;
    bool Index = false;

    // Minutes between two automatic saves.
    int MinutesEnregistrement() const;

    static TOptionsEdition Lire();
    void Ecrire() const;

    // The colour dialogs' custom colours ("CouleurPerso", value
    // "CreationComposant"): "ColorA=RRGGBB,ColorB=..." as text.
    static QList<QColor> LireCouleursPerso();
    static void EcrireCouleursPerso(const QList<QColor>& Couleurs);
    static QString CouleursEnTexte(const QList<QColor>& Couleurs);
    static QList<QColor> TexteEnCouleurs(const QString& Texte);
};
