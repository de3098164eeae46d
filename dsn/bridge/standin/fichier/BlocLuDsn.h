#pragma once
// A DSN file read into its tree of blocks the way the program's own reader
// reads it: a block is one occurrence of a block code with the rubric lines
// that follow it (a repeated rubric starts the next block of the same code)
// and then the blocks nested under it (StructureFichierDsn::EstBlocEnfant).
// A line that fits nowhere ends the tree; the lines after it are not read.
// A raw value is what follows the first comma, less its first apostrophe.

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct TRubriqueLueDsn
{
    // "S21.G00.30.001": the text before the first comma.
    QString Nom;
    QString Brute;
    // Index (from 0) of its line.
    int Ligne = 0;
};

class TBlocLuDsn
{
public:
    // The tree rooted at line 0; null for no line.
    static std::unique_ptr<TBlocLuDsn> Lire(const QStringList& Lignes);

    const QString& Bloc() const { return FBloc; }
    int LnDeb() const { return FLnDeb; }
    // The first line after the block's rubrics and its children.
    int LnFin() const { return FLnFin; }
    const std::vector<TRubriqueLueDsn>& Rubriques() const { return FRubriques; }
    const TRubriqueLueDsn* Rubrique(const QString& Nom) const;
    const std::vector<std::unique_ptr<TBlocLuDsn>>& Enfants() const { return FEnfants; }
    const TBlocLuDsn* Parent() const { return FParent; }

private:
    TBlocLuDsn(const QStringList& Lignes, int& Ligne, const TBlocLuDsn* Parent);

    QString FBloc;
    int FLnDeb = 0;
    int FLnFin = 0;
    std::vector<TRubriqueLueDsn> FRubriques;
    // Each rubric's index in FRubriques: a hostile block may hold thousands.
    QHash<QString, std::size_t> FIndex;
    std::vector<std::unique_ptr<TBlocLuDsn>> FEnfants;
    const TBlocLuDsn* FParent = nullptr;
};
