#pragma once
// Checks a dump, as the mariadb client will split it, before the client runs
// any of it. A backup of a payroll base holds only what mariadb-dump writes:
// SET, DROP, CREATE, ALTER, INSERT, LOCK and UNLOCK statements and DELIMITER
// changes. Anything else (LOAD DATA, SELECT … INTO, the client's own commands
// SYSTEM, SOURCE, TEE or "\!", USE of another base, a change of the SQL mode
// that would change how the client splits the text) comes from a hand that
// is not ours, and the whole dump is refused.
//
// The text is read in pieces, in one pass and constant memory, so that the
// restore can check a dump of several gigabytes while it streams it.

#include <QByteArray>
#include <QList>
#include <QString>

class TFiltreDumpSQL
{
public:
    // Base: the base the dump is loaded into (the only one USE may name).
    explicit TFiltreDumpSQL(const QString& Base);

    // Reads the next bytes of the dump; false from the first refused
    // statement on (nothing more is read then).
    bool Lire(const char* Octets, qsizetype Taille);
    bool Lire(const QByteArray& Octets) { return Lire(Octets.constData(), Octets.size()); }
    // The end of the dump: a last statement without delimiter is checked.
    bool Terminer();
    // "ligne 12 : LOAD DATA" once refused, empty before.
    const QString& Refus() const { return FRefus; }

    // The whole gzip file Fichier checked; the refusal (empty when
    // accepted). Raises Exception when the file cannot be read or inflated.
    static QString RefusFichierGz(const QString& Fichier, const QString& Base);

private:
    enum class TEtat
    {
        Code,
        Chaine,      // inside ' " or `
        Echappement, // after a backslash inside ' or "
        CommentaireLigne,
        CommentaireBloc,
        Barre,       // "/" seen in code
        DebutBloc,   // "/*" seen
        DebutBlocM,  // "/*M" seen
        VersionBloc, // digits after "/*!"
        EtoileBloc,  // "*" inside a comment
        Tiret,       // "-" seen in code
        TiretTiret,  // "--" seen in code
        Etoile,      // "*" seen in code inside an executable comment
        Antislash,   // a backslash seen in code
        Bac,         // the words of mariadb-dump's sandbox comment
        ArgumentDelimiteur,
        Refuse
    };

    void Caractere(char C);
    void CaractereCode(char C);
    void FinMot(char Suivant);
    void FinInstruction();
    void Refuser(const QString& Quoi);
    void AjouterTexte(char C);

    QByteArray FBase;
    QByteArray FDelimiteur = ";";
    TEtat FEtat = TEtat::Code;
    char FGuillemet = 0;
    bool FExecutable = false; // inside /*! … */: code for the server
    QByteArray FVersion;      // the executable comment's version
    QByteArray FBac;          // the sandbox comment's words
    bool FParenthese = false; // the statement holds a "(" outside literals
    qsizetype FDelimiteurLu = 0;
    qint64 FLigne = 1;
    qint64 FLigneInstruction = 1;
    QByteArray FMot;         // the word being read
    QByteArray FIdentifiant; // the `quoted` name being read
    QList<QByteArray> FMots; // the statement's first words
    bool FPrecedentInto = false;
    QByteArray FTexte; // the statement's text, for SET (bounded)
    bool FTexteTronque = false;
    QByteArray FArgument; // DELIMITER's argument
    QString FRefus;
};
