/*
 * Builds the tree by recursive descent in one forward pass: a block takes its own rubric lines,
 * then lets its children read on from where it stopped.
 */
#include "dsn/bridge/standin/fichier/BlocLuDsn.h"

#include "dsn/bridge/standin/fichier/StructureFichierDsn.h"

std::unique_ptr<TBlocLuDsn> TBlocLuDsn::Lire(const QStringList& Lignes)
{
    if (Lignes.isEmpty())
        return nullptr;
    int ligne = 0;
    return std::unique_ptr<TBlocLuDsn>(new TBlocLuDsn(Lignes, ligne, nullptr));
}

TBlocLuDsn::TBlocLuDsn(const QStringList& Lignes, int& Ligne, const TBlocLuDsn* Parent)
    : FBloc(Lignes[Ligne].left(10)), FLnDeb(Ligne), FLnFin(Ligne), FParent(Parent)
{
    const int n = static_cast<int>(Lignes.size());
    // The first line passes both tests, as FIndex is still empty, so a block takes at least one
    // line and the recursion moves forward.
    while (FLnFin < n) {
        const QString& l = Lignes[FLnFin];
        if (QStringView(l).left(10) != FBloc)
            break;
        const qsizetype virgule = l.indexOf(u',');
        const QString nom = virgule < 0 ? l : l.left(virgule);
        if (FIndex.contains(nom))
            break;
        QString brute = virgule < 0 ? QString() : l.mid(virgule + 1);
        if (const qsizetype apostrophe = brute.indexOf(u'\''); apostrophe >= 0)
            brute.remove(apostrophe, 1);
        FIndex.insert(nom, FRubriques.size());
        FRubriques.push_back({nom, brute, FLnFin});
        ++FLnFin;
    }
    // The child receives FLnFin by reference and sets it past its own subtree, which is what moves
    // this loop on.
    while (FLnFin < n && StructureFichierDsn::EstBlocEnfant(FBloc, QStringView(Lignes[FLnFin]).left(10)))
        FEnfants.push_back(std::unique_ptr<TBlocLuDsn>(new TBlocLuDsn(Lignes, FLnFin, this)));
    Ligne = FLnFin;
}

const TRubriqueLueDsn* TBlocLuDsn::Rubrique(const QString& Nom) const
{
    const auto it = FIndex.constFind(Nom);
    return it == FIndex.cend() ? nullptr : &FRubriques[*it];
}
