#pragma once
// Which control results the declaration window lists under a tree node, how
// it counts them, and what their first two columns show: the rules of the
// result panel without its widgets.
//
// A tree node carries a kind, which is also its picture in the shared
// image list, and the entity it stands for (none for the group nodes).

#include "dsn/screens/resultats/InfosResultatCtrl.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

// The kinds of the declaration window's tree nodes.
namespace GenreNoeudDsn {
constexpr int Entreprise = 0;
constexpr int Etablissement = 1;
constexpr int Salarie = 2;
constexpr int ContratFinDeclaree = 3;
constexpr int Contrat = 4;
constexpr int ArretTravail = 5;
constexpr int ContratExclu = 6;
constexpr int BordereauUrssaf = 8;
constexpr int Versement = 9;
constexpr int Destinataires = 11;
constexpr int VersementsOps = 15;
constexpr int OrganismesProtection = 17;
constexpr int Contacts = 18;
constexpr int DonneesFiscales = 19;
constexpr int Honoraires = 21;
constexpr int ArretsTravail = 51;
// No node selected.
constexpr int Aucun = -1;
} // namespace GenreNoeudDsn

struct TCompteursResultats
{
    int CptErr = 0;
    int CptAvert = 0;
    int CptInfo = 0;
    // Shown already (their tag is not 0).
    int CptCorrig = 0;

    int Total() const { return CptErr + CptAvert + CptInfo + CptCorrig; }
};

struct TOptionsFiltreResultats
{
    bool Erreurs = true;
    bool Avertissements = true;
    bool Informations = true;
    // Hide the messages seen already.
    bool MasquerVus = false;
};

// Whether a resolved message passes the filter of a node of kind Genre
// whose entity is Donnee (nil for a group node or no node).
bool PasseFiltreNoeud(const TInfosResultatCtrl& Infos, int Genre, const TEntiteBase* Donnee);
// Whether a message on block Bloc may pass that filter at all, before its
// records are looked up: the blocks a node of kind Genre lists.
bool PasseFiltreBloc(int Genre, int Bloc);

// The results of the declaration listed under the node, in the cache's
// order (a list of the cache's messages, owned, not its messages), with the
// counts of those that pass the node filter. A message on a block of S10 is
// never listed or counted; one whose rubric path cannot be resolved passes
// only the nodes that list every message.
std::unique_ptr<TQelListe<TResultatCtrl>> FiltrerResultatsCtrl(TCacheQelPaie& Cache, TIndexEntitesDsn* Index,
                                                               const TDsnDossier& Dsn, int Genre,
                                                               const TEntiteBase* Donnee,
                                                               const TOptionsFiltreResultats& Options,
                                                               TCompteursResultats& Compteurs);

// The same filter for a window that changes node again and again: each
// message is resolved once, when a node first needs it, and what it is
// about is kept while nothing it was resolved from may have changed. Any
// addition or removal in a list the index watches, any write to an entity,
// any drop of the cache's lists, another cache or declaration: everything
// is resolved again.
//
// What is kept only compares addresses and identities: no record it names
// is read again, so a record freed before the next check does no harm.
class TResultatsResolus
{
public:
    // Without an index nothing can be watched: every filter resolves again.
    explicit TResultatsResolus(TIndexEntitesDsn* Index);
    ~TResultatsResolus();
    TResultatsResolus(const TResultatsResolus&) = delete;
    TResultatsResolus& operator=(const TResultatsResolus&) = delete;

    // As FiltrerResultatsCtrl.
    std::unique_ptr<TQelListe<TResultatCtrl>> Filtrer(TCacheQelPaie& Cache, const TDsnDossier& Dsn, int Genre,
                                                      const TEntiteBase* Donnee, const TOptionsFiltreResultats& Options,
                                                      TCompteursResultats& Compteurs);
    // Everything kept goes (the next filter resolves again).
    void Oublier();

    // How many messages were resolved since the start, for the tests of the
    // upkeep.
    int Resolutions() const { return FResolutions; }

private:
    struct TEntree;
    struct TEtatSources;
    TEtatSources Sources(TCacheQelPaie& Cache, const TDsnDossier& Dsn, const TQelListe<TResultatCtrl>& Resultats) const;
    void Reprendre(TQelListe<TResultatCtrl>& Resultats);
    void LireSegmentEntree(TEntree& Entree);
    void Resoudre(TEntree& Entree, TInfosResultatCtrl& Infos, const TDsnDossier& Dsn);

    TIndexEntitesDsn* FIndex;
    std::unique_ptr<TEtatSources> FSources;
    std::vector<TEntree> FEntrees;
    // Each distinct rubric path read once; entries point into it by rank.
    std::vector<std::optional<TInfosResultatCtrl::TSegmentLu>> FSegments;
    QHash<QString, int> FRangs;
    int FResolutions = 0;
};

// The "Code" column of a result: the label of the record it is about, else
// its rubric path.
QString LibelleCibleResultat(TCacheQelPaie& Cache, const TInfosResultatCtrl& Infos, const QString& Segment);
// The picture of the block a result is about (an index of the shared
// image list), -1 for none.
int ImageBlocResultat(const TInfosResultatCtrl& Infos);
// The filter text of the printed list: "segment=id;" for each row.
QString TexteFiltreEdition(const TQelListeAbstraite<TResultatCtrl>& Resultats);
