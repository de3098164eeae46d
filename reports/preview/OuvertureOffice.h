#pragma once
// A workbook or a document opened for the user in LibreOffice ("soffice"
// on the PATH), from an argument list (no shell), with a profile of its
// own in the private temporary folder (the conversions keep theirs).
//
// A workbook is awaited: a wait window ("AttenteOffice") stays up, the
// event loop running, until LibreOffice ends (QProcess::finished) or the
// user presses Cancel, which ends LibreOffice too. A document is left open
// beside the program.

#include <QString>

class QWidget;

class TOuvertureOffice
{
public:
    TOuvertureOffice() = delete;

    // The program LibreOffice runs as; empty when it is not installed.
    static QString Programme();
    // True when LibreOffice ended by itself, false when the wait was
    // cancelled. Without LibreOffice, or when it cannot start, raises
    // EMoteurImpression ceInteractionImpossible naming the file.
    static bool OuvrirClasseur(const QString& Fichier, QWidget* Parent);
    // Started and left running; the same failures.
    static void OuvrirDocument(const QString& Fichier);
};
