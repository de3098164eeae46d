#pragma once
// The console's working folders: images for reports, report templates, the
// common files (with the bases' structure files) and the executables, from
// a configuration file of name=value lines, or derived from the program's
// location when there is none; and the console's own temporary folder.
//
// The singleton is made on first use; when the configuration lacks a
// folder, the constructor raises and the next use tries again.

#include <QString>

class TConfigZovivivazud
{
public:
    static inline const QString NomFichierConfig = QStringLiteral("QELPaieZovivivazud.Config");
    // The largest configuration file read.
    static constexpr qint64 TailleMaxFichierConfig = 1024 * 1024;

    TConfigZovivivazud();

    const QString& RepCommun() const { return FRepCommun; }
    const QString& RepEtat() const { return FRepEtat; }
    const QString& RepBMP() const { return FRepBMP; }
    const QString& RepExe() const { return FRepExe; }
    // RepCommun, a separator, "base": where the structure files lie.
    QString RepCommunBase() const;
    // The user's private temporary folder, "QELPaie" and a separator; the
    // folder is made again (owner only) at each read when it is missing.
    static QString RepertoireTempQELPaie();

private:
    void LireFichier(const QString& Chemin);
    void DeduireDuProgramme();

    QString FRepCommun;
    QString FRepEtat;
    QString FRepBMP;
    QString FRepExe;
};

TConfigZovivivazud& ObtenirConfigZovivivazud();
// Program end (and tests): the next use reads the configuration again.
void LibererConfigZovivivazud();
