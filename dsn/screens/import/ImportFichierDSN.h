#pragma once
// Reads a client file's monthly DSN declaration files into six in-memory
// tables (company, establishments, employees, contracts, work places, pay
// records), from which the import dialog writes the chosen establishments
// into the payroll base. Files of one series accumulate: a row found again
// by its key is updated by the later file and keeps its import number.
//
// Each file is read into its block tree, walked from the root; a handler per
// block code finds or adds its row and fills its columns from the block's
// rubrics after the column definitions. The tables' current rows link them:
// an employee takes the establishment read last, a contract and a pay record
// the employee read last, a work place the last establishment of the file.
//
// Keys, so that no two rows are confused and no row is split:
// - an employee is its NIR, else its NTT (rubric 020), in the lookup and in
//   every table that joins it (the SAL_NIR columns hold that key);
// - a contract is its employee and its start; a pay record its employee,
//   contract number, start, end and type.
// A file is read into a copy of the tables and merged only when all of it
// was read: a failing file leaves the tables as they were. A file that
// holds an establishment already read in the series is refused unless its
// month, fraction and order number (compared in that order) come after
// those of the file the establishment was read from.

#include "dsn/screens/import/TableImportDSN.h"

#include <memory>

class TBlocDSN;

class TImportFichierDSN
{
public:
    // The six tables, each with its current row.
    struct TTables
    {
        TTables();
        TTableImportDSN ENTREPRISE;
        TTableImportDSN ETABLISSEMENT;
        TTableImportDSN SALARIE;
        TTableImportDSN ACTIVITE;
        TTableImportDSN LIEU_TRAVAIL;
        TTableImportDSN REMUNERATION;
    };

    TImportFichierDSN();
    ~TImportFichierDSN();

    // Empties the six tables before a new series of files.
    void Raz();
    // Reads one file into the tables; raises EFichier, ELecture or a value's
    // failure (French messages, with the line) and changes nothing then.
    void ImporterFichier(const QString& CheminFichier, TDateTime Date);

    TDateTime DateEnCours() const { return FDateEnCours; }
    TTables& Tables() { return FTables; }
    const TTables& Tables() const { return FTables; }
    TTableImportDSN& TableKbmENTREPRISE() { return FTables.ENTREPRISE; }
    TTableImportDSN& TableKbmETABLISSEMENT() { return FTables.ETABLISSEMENT; }
    TTableImportDSN& TableKbmSALARIE() { return FTables.SALARIE; }
    TTableImportDSN& TableKbmACTIVITE() { return FTables.ACTIVITE; }
    TTableImportDSN& TableKbmLIEU_TRAVAIL() { return FTables.LIEU_TRAVAIL; }
    TTableImportDSN& TableKbmREMUNERATION() { return FTables.REMUNERATION; }

    // The key of an employee row (and of the SAL_NIR that joins it): its
    // NIR, else its NTT.
    static QString CleSalarie(const QString& Nir, const QString& Ntt);

    // The readers of the five column types, from the rubric Segment of the
    // block (an absent rubric reads empty).
    // The value trimmed of blanks and control characters.
    static QString RecupererValeurString(const TBlocDSN& Bloc, const QString& Segment);
    // Empty gives 0; anything but a whole number raises EConvertError.
    static int RecupererValeurInteger(const TBlocDSN& Bloc, const QString& Segment);
    // True for "01" only.
    static bool RecupererValeurBooleen(const TBlocDSN& Bloc, const QString& Segment);
    // DDMMYYYY read as such; a text of another length is no date (0); eight
    // characters that are not a real date raise EConvertError.
    static TDateTime RecupererValeurDate(const TBlocDSN& Bloc, const QString& Segment);
    // An amount with a point for its decimals (blanks ignored), exact to
    // four decimals; empty gives 0, another text raises EConvertError.
    static double RecupererValeurCurrency(const TBlocDSN& Bloc, const QString& Segment);
    static TDateTime LireDate(const QString& Texte);
    static double LireMontant(const QString& Texte);

    static const QString MessageExtension;
    static const QString MessageNonMensuelle;
    static const QString MessagePlusRecent;

private:
    class TLecteur;

    TTables FTables;
    TDateTime FDateEnCours = 0;
};
