#pragma once
// The one pass every PDF of the program goes through after Qt's writer:
// qpdf reads the file Qt wrote and writes the final one with the producer,
// the dates and the title, the outlines, the encryption and permissions of
// the options, and (when compression is off) every stream decoded. The
// final file is written under a temporary name beside it and renamed once
// complete, so a reader never sees half a file and a failure leaves an
// earlier file untouched.

#include "reports/pdf/QELPDF.h"

#include "foundation/runtime/Exception.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class EFinitionPDF : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EFinitionPDF"); }
};

// An outline entry: its title and the page it opens (from 0).
struct TSignetPDF
{
    QString Titre;
    int Page = 0;
};

// A page of another PDF laid under what was drawn on a page of the document,
// as the source holds it (its text stays text, its fonts come along): the
// document's page (from 0), the source file and its page (from 0), and the
// rectangle in 96-dpi units from the paper's top-left corner, where the
// source page keeps its proportions, centred.
struct TPageImporteePDF
{
    int Page = 0;
    QString Fichier;
    int PageSource = 0;
    QRectF Cible;
};

// One file cut out of a longer document: its destination and its pages
// (from 0) in the source.
struct TPartiePDF
{
    QString Destination;
    int Premiere = 0;
    int NbPages = 0;
};

class TFinisseurPDF
{
public:
    TFinisseurPDF() = delete;

    // Raises EFinitionPDF with a French message when Source cannot be read
    // or Destination written. Tailles gives, page by page, an exact size in
    // points for pages whose size is not whole (Qt's writer rounds it);
    // an empty size keeps the page as written. The top-left corner stays
    // where the drawing expects it. A source page that cannot be read fails
    // the whole file.
    static void Finir(const QString& Source, const QString& Destination, const TOptionsPDF& Options,
                      const QList<TSignetPDF>& Signets = {}, const QList<QSizeF>& Tailles = {},
                      const QList<TPageImporteePDF>& Importees = {});

    // Writes each part of Source as a file of its own, finished as Finir
    // does (no outline, pages as written). Many small documents drawn by
    // one writer share its work, the fonts above all; a file carries only
    // the resources of its own pages. Raises EFinitionPDF at the first part
    // that cannot be written (those before it are written).
    static void Decouper(const QString& Source, const QList<TPartiePDF>& Parties, const TOptionsPDF& Options);
};
