#pragma once
// What the two document dialogs share (the output choice dialog and the
// preview's document generation dialog) below their rows of outputs
// (PanneauSortie.h): the checks of the PDF path field, the save dialog that
// fills it, the list of the system's printers, and how their buttons run.

#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QPrinter;
class QWidget;

class QELChoixSortie
{
public:
    QELChoixSortie() = delete;

    static inline const QString AucuneImprimante = QStringLiteral("Aucune imprimante disponible");

    // The folder of a path as typed (trimmed), without its trailing separator.
    static QString DossierDe(const QString& Chemin);
    // A document name without the characters a file name cannot hold.
    static QString NomFichierPDF(const QString& NomDocument);
    // The path as typed made the file to write: the trimmed folder, "/" and
    // the cleaned name.
    static QString FichierPDF(const QString& Chemin);
    // The path field's checks, each refusal shown as its warning: a folder,
    // an existing one, a name, a file that can be written there.
    static bool VerifierCheminPDF(const QString& Chemin);
    // The save dialog in the path's folder (the desktop when it does not
    // exist), proposing the cleaned name; the chosen file goes into Champ.
    // False when nothing was chosen.
    static bool ParcourirPDF(QWidget* Parent, QLineEdit* Champ);
    // Fills Liste with the printers and selects the printer's, else the
    // system's default, else the first (which the printer then takes).
    // Without printers: the single entry "Aucune imprimante disponible",
    // selected and disabled, and false.
    static bool RemplirImprimantes(QComboBox* Liste, QPrinter& Imprimante, const QStringList& Imprimantes);
    // A button's action: nothing may leave a Qt handler, so a failure is
    // logged and shown here (a silent abort is neither).
    static void Proteger(const std::function<void()>& Action);
};
