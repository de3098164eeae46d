#pragma once
// veqtool's command over the report engine:
//   veqtool render STATE [--alias NAME=FILE.sqlite | NAME=mariadb:BASE]...
//                  [--portee "A;B"] [--nb-pages-avant N] [--style FILE]
//                  [--log FILE] --dest pdf|count|pages|prevu|emf|print [--out PATH]
//                  [--printer NAME]
//       The state loaded, bound to its data and printed; prints "pages=N".
//       A workbook (.xls, .xlsx, .xlsm) or a Word document (.doc, .docx)
//       prints as the PDF LibreOffice makes of it.
//       STATE is a file (a template, a document, a comment file) or a
//       fixed-layout report "*TClasse|param" ("*TIQRDemo|N": the demo
//       report over N rows).
//       Each alias opens a logical database of that name: an SQLite file
//       (its structure file "DB_<NAME>.STRUCT", when there is one, beside
//       it), or a base of the MariaDB server that the file named by
//       QEL_MARIADB_ENV describes (the account never on the command line). Destinations:
//       pdf     the PDF file PATH;
//       count   the hidden recorder (PATH, when given, receives the label
//               picture as PNG);
//       pages   the page files PATH.veq1 ... PATH.veqN;
//       prevu   the visible recorder (PATH, when given: each page as
//               PATH_pgN.png at 96 dpi);
//       emf     the visible recorder's pages as PATH_pgN.svg;
//       print   the program's printer: the queue NAME, or without one a PDF
//               file PATH of the printer's pages.
//       STATE is a band-report template or a PDF file.

#include <QStringList>

#include <memory>

class TQELDataBase;

int RenduVEQ(const QStringList& Arguments);

// An alias "NAME=FILE.sqlite" or "NAME=mariadb:BASE" opened as render does.
// A MariaDB base looks for its structure file in RepertoireStructure when
// one is given (an SQLite file's is beside it).
std::unique_ptr<TQELDataBase> OuvrirAliasRendu(const QString& Alias, const QString& RepertoireStructure = {});

// The engine's picture cache, for as long as a command runs.
struct CacheImagesRendu
{
    CacheImagesRendu();
    ~CacheImagesRendu();
    CacheImagesRendu(const CacheImagesRendu&) = delete;
    CacheImagesRendu& operator=(const CacheImagesRendu&) = delete;
};
