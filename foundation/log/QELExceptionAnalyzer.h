#pragma once
// Turns a text of code addresses (a captured call stack) into routine names
// with the help of the linker's map file of the executable.

#include "foundation/log/FichierMap.h"

#include <QString>

#include <memory>

class TQELExceptionAnalyzer
{
public:
    // Raises Exception when the map file does not exist.
    explicit TQELExceptionAnalyzer(const QString& FichierMap);

    // One line "name : $displacement" (with the lines when the map has them)
    // per address that falls in a known routine; addresses are separated by
    // blanks or line breaks, written in decimal or as "$" + hexadecimal.
    QString ObtenirPileAppel(const QString& Pile) const;

private:
    std::unique_ptr<TFichierMap> FMap;
};
