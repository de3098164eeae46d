#pragma once
// The tests' PDF source: three pages made by a script of its own (page 2
// landscape, a black bar along each page's top edge, Helvetica and Courier
// text).

#include "testsupport/OutilsProcessus.h"
#include "testsupport/RepertoireSource.h"

#include <QDir>
#include <QString>

namespace qeltest {

inline void EcrireSourcePDF(const QString& Chemin)
{
    ExecuterCommande(QStringLiteral("python3"),
                     {QDir(RepertoireSource()).filePath(QStringLiteral("reports/tests/pdf/pdf_source.py")), Chemin});
}

} // namespace qeltest
