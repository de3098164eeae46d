#pragma once
// The macro player's state and file. Started with "/MACRO=file", the program
// plays, each time a window becomes active, the section of the file written
// for that window (see TFicheMacro); other parts read macro lines of their
// own here (print dialogs, message dialog) and test MacroEnCours to skip
// interactive steps. A report of what happened is collected and printed at
// the end. Main thread only.
//
// A macro runs SQL statements and programs: a file is played only when it is
// a regular file of the current user that neither group nor others may
// write; any other file is refused with a log line.

#include "ui/report/QRTexte.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPrintDialog;

struct TEtatMacro
{
    // The loaded lines, none when no macro is loaded.
    std::optional<QStringList> LignesMacro;
    int LigneMacro = 0;
    // Pause after each component action, in milliseconds.
    int DelaiMacro = 100;
    bool NomsActifs = false;
    // Created at the first load, kept to the end.
    std::unique_ptr<TQRTexte> CompteRenduMacro;
};

TEtatMacro& EtatMacro();

// Reads "/NOMS", deletes the control file and goes back to the first line;
// with an empty name the file comes from "/MACRO=". No file, a missing one or
// one refused for its rights: no macro loaded.
void LireFichierMacro(const QString& FileName = QString());
// A file that may be played: regular (not a link), the current user's, not
// writable by group or others, at most TailleMaxMacro bytes. Loading opens
// the file once and checks and reads that same descriptor.
inline constexpr qint64 TailleMaxMacro = 4 * 1024 * 1024;
bool FichierMacroSur(const QString& FileName, QString& Raison);
// The lines as loading keeps them: trimmed, blank and ";" lines dropped,
// upper-cased except the text after "DEBUT", "FIN" and "MESSAGE" (at most
// 255 characters) and after "LANCEPRG".
QStringList NormaliserLignesMacro(const QStringList& Lignes);
bool MacroEnCours();
// The current line when it begins with Instruction: Valeur is the rest up to
// the first ";", trimmed, and the line is consumed.
bool LireInstructionMacro(const QString& Instruction, QString& Valeur);
// Plays an "IMPRIMANTE printer;copies" line on the dialog, else runs it.
bool ExecuterDialogueImpression(QPrintDialog* Dialogue);

// The current line, and it split into its first word and the rest.
QString LigneMacroEnCours();
void DecouperLigne(const QString& Ligne, QString& PremierMot, QString& Reste);
void PasserLigneSuivante();

// The report: a text without its double quotes; then printed.
void AjouterCompteRendu(const QString& Texte);
void ImprimerCompteRendu();
// Adds the text to the report and jumps to the last line (normally a
// "FINCR"), which still plays.
void ArreterMacro(const QString& Texte);
// Skips the section of a window that did not open, nested sections
// included.
void PasserSection();

// The control file "MACRO.LPS" of the temporary folder: "PAUSE" waits (the
// main thread blocks) until it holds "LECTURE"; "STOP" deletes it and
// answers true.
QString FichierControleMacro();
bool ControlerArret();
// The pause loop's period (500 ms); tests shorten it.
void DefinirPeriodePause(int Ms);

// Objects an "EXECUTER class" line creates and runs: a registry of classes
// by name. The program registers none of its own.
class TObjetMacro
{
public:
    virtual ~TObjetMacro() = default;
    virtual void Executer() = 0;
};

class TClassesMacro
{
public:
    TClassesMacro() = delete;
    using TFabrique = std::function<std::unique_ptr<TObjetMacro>()>;
    // Names compared without case; an empty function removes the name.
    static void Enregistrer(const QString& Nom, TFabrique Fabrique);
    // Runs the class registered under Nom; false when there is none.
    static bool Executer(const QString& Nom);
};

// The end of the process: the lines and the report freed.
void LibererMacro();
