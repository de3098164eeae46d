#pragma once
// The process-wide error and trace log: one plain-text file per program in
// the user's private temporary folder, made anew at every start. Errors are
// written with Signaler; trace lines with Ecrire reach the file only while
// tracing is on, and otherwise go to a ring of the last 30 lines kept in
// memory. Any thread may log. Passwords and keys are masked in every line.
//
// Start-up calls Initialiser, then CreerFichierLog; shutdown calls
// Finaliser. Without them (in tests) the log starts empty: no file, tracing
// off, an empty ring.

#include <QString>
#include <QStringList>

class QELLog
{
public:
    QELLog() = delete;

    static constexpr int TailleCache = 30;
    static constexpr int TailleMaxDetails = 256;
    static inline const QString FormatHorodatage = QStringLiteral("dd/mm/yyyy hh:nn:ss:zzz");

    // No log file, tracing off, an empty ring.
    static void Initialiser();
    static void Finaliser();

    // Repertoire + "/" + NomFichier, or "erreurs_<program>.rpt" when no name
    // is given, created empty with its header line. Never raises: a failure
    // leaves the log off. Returns whether a log file is active.
    static bool CreerFichierLog(const QString& Repertoire, const QString& NomFichier = QString(), bool Forcer = false);
    // One log line: time stamp, blank, the text on one line. Does nothing
    // without a log file; a file deleted meanwhile is made again with a
    // warning line first. A failed write raises EFOpenError.
    static void Signaler(const QString& Chaine);
    // Signaler for callers that are already reporting another failure: a
    // failed write goes to the standard error output instead of raising.
    static void SignalerSansEchec(const QString& Chaine) noexcept;
    // One trace line: Methode + " -> " + Chaine (Chaine cut at 256
    // characters, its line breaks written "<CRLF>"), to the file while
    // tracing is on, else to the ring.
    static void Ecrire(const QString& Methode, const QString& Chaine = QString());
    // The program's version, path and file date.
    static void EcrireInfoAppli();

    static void Activer();
    static void Desactiver();
    static void DefinirSiActive(bool Valeur);
    static bool EstActive();
    static bool EstFichierErreurActif();
    static QString ObtenirNomFichierErreurEnCours();

    // Appends the ring's lines, oldest first.
    static void AjouterErreursEnCache(QStringList& Liste);
    // The end of the trace in Liste (emptied first): from the file while
    // tracing is on, else from the ring.
    static void RetournerFinTracer(QStringList& Liste, int Limite);

    // The values of the password and key parameters ("MDP=", "PASSCRYPTE=",
    // "-CONNEXION=", "-QELID=", in any case), up to the next blank, replaced
    // by "****".
    static QString MasquerSecrets(const QString& Texte);
    // The bytes this process's allocator reports as in use.
    static qint64 OctetsAlloues();
};
