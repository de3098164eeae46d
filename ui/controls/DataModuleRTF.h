#pragma once
// The French texts of Qt's own editors and dialogs (context menus of text
// edits, standard buttons): Qt's French catalogue installed once per process
// before any window opens. A missing catalogue is logged; texts stay English.

#include <QString>

#include <memory>

class QTranslator;

class TDataModuleRTF
{
public:
    ~TDataModuleRTF();

    static TDataModuleRTF* ObtenirInstance();
    static void LibererInstance();

    // Installs the catalogue of the language "FR"; false when none was found.
    bool Initialiser();
    // Where the catalogue is looked for: Qt's translations folder.
    static QString FichierCatalogue();

private:
    TDataModuleRTF() = default;
    std::unique_ptr<QTranslator> FTraducteur;
};

TDataModuleRTF* ObtenirDataModuleRTF();
