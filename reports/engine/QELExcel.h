#pragma once
// What the program asks of Microsoft Excel, on a machine without Excel.
//
// Excel's automation server never connects here (TExcelApplication), so the
// program's macro add-in can be neither listed, installed, reloaded nor
// removed: those operations change nothing, run no server executable (with
// or without "/INSTALLER_MACRO") and answer as Excel would for an add-in it
// does not list. Workbooks become PDF through LibreOffice (DocumentsOffice.h)
// instead of Excel's own export.

#include <QString>

// Excel's automation server as the callers hand it over. Connecting always
// fails with TexteIndisponible.
class TExcelApplication
{
public:
    // Raises Exception with TexteIndisponible.
    void Connect();
    bool Connecte() const { return false; }

    static QString TexteIndisponible();
};

class QELExcel
{
public:
    QELExcel() = delete;

    // The add-in's position (from 1) in Excel's list: -1, none is listed.
    static int ExcelMacroComplInstalle(TExcelApplication& Excel, const QString& FichierXLA);
    // True: the add-in was not listed before the call (it stays unlisted).
    static bool ExcelActiverMacroCompl(TExcelApplication& Excel, const QString& FichierXLA,
                                       const QString& FichierEXE);
    static void ExcelDesinstallerComplement(TExcelApplication& Excel, const QString& FichierXLA,
                                            const QString& FichierEXE);
    // No workbook is open in Excel: no print-area name to rename.
    static void ExcelRenommerPrintAreaTitles(TExcelApplication& Excel);
    // Shows MsgException (Excel's failure text when empty) as a warning and
    // answers False.
    static bool ExcelLancerConnexion(TExcelApplication& Excel, const QString& MsgException);
    // The workbook as PDF in the private temporary folder, named after the
    // part of its file name before the last dot (an older file of that name
    // replaced); empty on failure, logged, never raised.
    static QString EnregistrerFichierExcelEnPdf(const QString& FichierExcel);
};
