#pragma once
// Which control results the declaration window lists under a tree node, how
// it counts them, and what their first two columns show: the rules of the
// result panel without its widgets.
//
// A tree node carries a kind, which is also its picture in the shared
// image list, and the entity it stands for (none for the group nodes).

#include "dsn/screens/resultats/InfosResultatCtrl.h"

#include <memory>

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

// The "Code" column of a result: the label of the record it is about, else
// its rubric path.
QString LibelleCibleResultat(TCacheQelPaie& Cache, const TInfosResultatCtrl& Infos, const QString& Segment);
// The picture of the block a result is about (an index of the shared
// image list), -1 for none.
int ImageBlocResultat(const TInfosResultatCtrl& Infos);
// The filter text of the printed list: "segment=id;" for each row.
QString TexteFiltreEdition(const TQelListeAbstraite<TResultatCtrl>& Resultats);
