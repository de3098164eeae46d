#pragma once
// Where the data layer writes its error lines and trace lines. Everything the
// data layer logs goes through these two functions, so that the program's log
// receives it in one place.

#include <QString>

#include <functional>

class QELDALJournal
{
public:
    QELDALJournal() = delete;

    // An error line (always written).
    static void Signaler(const QString& Texte);
    // A trace line: a label (the operation) and a detail.
    static void Ecrire(const QString& Methode, const QString& Texte);

    // Receives every line as well (Erreur: written by Signaler); tests use it
    // to see what was logged. An empty function removes the receiver.
    using TRecepteur = std::function<void(bool Erreur, const QString& Methode, const QString& Texte)>;
    static void SetRecepteur(TRecepteur Recepteur);
};
