#pragma once
// Unique names in the temporary folder, and the folders and arguments that
// the program fixes once at start: the upper-cased command line, the
// program's folder and the user's temporary folder.

#include <QString>
#include <QStringList>

// Set once by InitialiserRepertoiresDivers at start-up. Before that (in
// tests) they are taken from the running application on first use.
// Every argument, the program path first, upper-cased.
const QStringList& ParametresLancement();
// The program's folder with a trailing separator.
const QString& RepertoireApplication();
// The user's private temporary folder with a trailing separator; empty when
// there is none.
const QString& RepertoireTemporaire();

// Start-up: Arguments is the whole command line, the program path first.
void InitialiserRepertoiresDivers(const QStringList& Arguments);
void FinaliserRepertoiresDivers();

class TQelGestionFichier
{
public:
    TQelGestionFichier() = delete;

    // A path in RepertoireTemporaire made of the parts joined by "_" (blanks
    // become "_", "__" becomes "_") and the extension ("pdf" or ".pdf").
    // With SupprimerSiExiste that file is deleted and its path returned;
    // otherwise the first free name numbered "(1)", "(2)", ... is created
    // empty (so that no one else takes it) and returned.
    // No part: Exception "Le nom de fichier ne peut être vide".
    static QString CreerFichierTemporaire(const QStringList& Params, const QString& Ext, bool SupprimerSiExiste);
    static QString CreerFichierTemporaire(const QString& Param, const QString& Ext, bool SupprimerSiExiste);
    static QString CreerFichierTemporaire(const QString& Param, bool SupprimerSiExiste);
};
