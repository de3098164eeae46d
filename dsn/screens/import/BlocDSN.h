#pragma once
// A DSN declaration file read into the tree of its blocks: one TBlocDSN per
// occurrence of a block code, with its rubrics in file order and the blocks
// nested under it, as the norm nests them (sending, declaration, company,
// establishment, employee, contract, pay records...). The importer walks the
// tree and picks the rubrics it needs; nothing is written back.
//
// The file is read strictly, so that no line is dropped or misread without
// a word:
// - at most TailleMax bytes of a regular file (LectureSure);
// - a UTF-8 byte-order mark gives UTF-8; without one, text that is valid
//   UTF-8 is read as such, anything else as Windows-1252;
// - lines end in CR, LF or CR LF; blank lines are skipped;
// - every other line is "<rubric>,'<value>'", the rubric S99.G99.99.999 and
//   the value running to the line's last apostrophe (inner apostrophes and
//   commas belong to it, "''" is the empty value);
// - every line must find its place in the tree, which starts at
//   S10.G00.00: a repeated rubric starts a sibling block of the same code,
//   a block the tree does not take where it stands fails the file.
// Failures raise ELecture with the line number (from 1) in French.

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

struct TRubriqueDSN
{
    // The whole rubric code, e.g. "S21.G00.30.001".
    QString Nom;
    // The value between the apostrophes.
    QString Valeur;
    // Its line in the file (from 1).
    int NumeroLigne = 0;
};

// One line of the file as read.
struct TLigneDSN
{
    QString Nom;
    QString Valeur;
    // Its number in the file, from 1 (blank lines counted).
    int NumeroLigne = 0;
};

class TBlocDSN
{
public:
    static constexpr qint64 TailleMax = 512LL * 1024 * 1024;

    // Reads the whole file; ELecture (or LectureSure's failure) otherwise.
    explicit TBlocDSN(const QString& NomFichier);
    // The same from a file's bytes.
    static std::unique_ptr<TBlocDSN> DepuisOctets(const QByteArray& Octets);
    ~TBlocDSN();
    TBlocDSN(const TBlocDSN&) = delete;
    TBlocDSN& operator=(const TBlocDSN&) = delete;

    // The block code, e.g. "S21.G00.30".
    const QString& Bloc() const { return FBloc; }
    // Index (from 0) of the block's first line among the file's non-blank
    // lines, and of the first line after the block and its children.
    int LnDeb() const { return FLnDeb; }
    int LnFin() const { return FLnFin; }
    // The file line of the block's first rubric (from 1).
    int NumeroLigne() const { return FNumeroLigne; }
    const std::vector<TRubriqueDSN>& Rubriques() const { return FRubriques; }
    // The value of a rubric of this block by its whole code; empty when absent.
    QString Valeur(QStringView Rubrique) const;
    // The rubric by its 3-digit number within the block ("001"); none when absent.
    const TRubriqueDSN* Rubrique(QStringView Segment) const;
    bool ContientRubrique(QStringView Rubrique) const;
    QString ValeurSegment(QStringView Segment) const;
    const std::vector<std::unique_ptr<TBlocDSN>>& BlocEnfants() const { return FBlocEnfants; }
    // The block that read this one; none for the root.
    TBlocDSN* BlocParent() const { return FBlocParent; }

    // Whether the norm nests block Enfant directly under block Parent
    // (exact codes, case-sensitive).
    static bool EstBlocEnfant(QStringView Parent, QStringView Enfant);

    // The file's text by the rule above.
    static QString DecoderTexte(const QByteArray& Octets);
    // The non-blank lines of a text, each checked; ELecture otherwise.
    static std::vector<TLigneDSN> LireLignes(const QString& Texte);

private:
    struct TRacine
    { };
    TBlocDSN(TRacine, const std::vector<TLigneDSN>& Lignes);
    TBlocDSN(const std::vector<TLigneDSN>& Lignes, int& Ln, TBlocDSN* Parent);
    void LireBloc(const std::vector<TLigneDSN>& Lignes);

    int FLnDeb = 0;
    int FLnFin = 0;
    int FNumeroLigne = 0;
    QString FBloc;
    std::vector<TRubriqueDSN> FRubriques;
    std::vector<std::unique_ptr<TBlocDSN>> FBlocEnfants;
    TBlocDSN* FBlocParent = nullptr;
};
