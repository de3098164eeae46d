#pragma once
// The text of a report's pages as ";"-separated quoted cells, one row per
// line of text: texts whose tops lie less than 6 units apart belong to one
// row, read from left to right; rows go from top to bottom; each page ends
// with a line break. The file is in code page 1252 with CR LF line ends (a
// character the code page lacks becomes "?"), written under a temporary
// name and renamed by Finish; a non-breaking space, "ÿ" and ";" inside a
// text become blanks so that a cell never splits.

#include "foundation/runtime/Exception.h"
#include "reports/quickrep/PageQR.h"

#include <QList>
#include <QSaveFile>
#include <QString>

#include <memory>

// Raised when the file cannot be written.
class EExportTexte : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EExportTexte"); }
};

class TTexteExportFilter : public IFiltreExportQR
{
public:
    static constexpr double EcartLigne = 6;

    explicit TTexteExportFilter(const QString& FileName);
    ~TTexteExportFilter() override;

    void Start() override;
    void NewPage() override;
    void TextOut(double X, double Y, const QString& Texte) override;
    void EndPage() override;
    void Finish() override;

    // Pages begun.
    int NbPages() const { return FNbPages; }

private:
    void Ecrire(const QByteArray& Octets);

    QString FFileName;
    int FNbPages = 0;
    std::unique_ptr<QSaveFile> FFicTxt;
    QList<TTexteQR> FListeTextes;
};
