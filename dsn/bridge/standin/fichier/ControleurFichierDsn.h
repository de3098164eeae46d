#pragma once
// ControlerFichier of the stand-in's business service: a DSN file read the
// way the program's reader reads it (TBlocLuDsn) and checked against the
// rules that need nothing but the file:
// - every line "<rubric>,'<value>'" ending in CR LF, the bytes read as
//   ISO-8859-1 (a UTF-8 byte-order mark is an error), no empty value;
// - the tree starting at S10.G00.00 and taking every line (a block out of
//   its place ends what the program would read), the rubrics of a block in
//   rising order;
// - the values of the rubrics the component writes in their form (amounts,
//   whole numbers, yes/no codes, the real/test flag);
// - S90.G00.90.001 the line count, S90.G00.90.002 the declarations' count.
// The blocks read are then handed, as the tree the generation builds
// (BlocControle.h), to the rules the caller gives: the same rules as the
// control of a stored declaration (dates, keys, lists, usages, totals).
// Nothing is stored: the errors are the message of the exception raised.

#include "dsn/bridge/standin/fichier/BlocControle.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// What a control reads and keeps, against hostile files. Read from the
// settings (key CleReglages, values in brackets) with these defaults: the
// DSN of a large firm stays well below 256 MiB, and no one reads past the
// first thousand errors of a file.
struct TLimitesControleFichierDsn
{
    static inline const QString CleReglages = QStringLiteral("Software\\VORNE-SELKA\\DSN\\ControleFichier");
    qint64 TailleMax = qint64(256) << 20; // ("TailleMaxMo", in MiB)
    qsizetype ErreursMax = 1000;          // errors kept ("ErreursMax")

    static TLimitesControleFichierDsn Reglages();
};

class TControleurFichierDsn
{
public:
    TControleurFichierDsn() = delete;

    // Most errors listed in the message; the others are counted.
    static constexpr int ErreursCitees = 100;

    // Adds the errors of the rules over the file's blocks, "Ligne <n> : ...",
    // to those of the file.
    using TRegles = std::function<void(const TBlocControle& Racine, TErreursBornees& Erreurs)>;

    // Raises EExceptionNet: System.IO.IOException when the file cannot be
    // read or is larger than the settings allow (refused before it is
    // read), System.IO.InvalidDataException listing the errors found.
    static void Controler(const QString& Fichier, const TRegles& Regles = {});
    // The errors of the file's bytes, "Ligne <n> : ..." (1-based lines):
    // its own, then those of the rules; past ErreursMax they are counted.
    static TErreursBornees Erreurs(const QByteArray& Octets, const TRegles& Regles, qsizetype ErreursMax);
    // The same, with the default cap.
    static QStringList Erreurs(const QByteArray& Octets, const TRegles& Regles = {});
};
