#include "dsn/screens/resultats/FiltreResultatsCtrl.h"

#include "dsn/model/cache/GenerationCaches.h"
#include "dsn/model/entites/EcrituresEntites.h"
#include "dsn/screens/resultats/IndexEntitesDsn.h"

#include <QHash>
#include <QScopeGuard>

#include <optional>

namespace {

bool Parmi(int Bloc, std::initializer_list<int> Blocs)
{
    for (int b : Blocs)
        if (b == Bloc)
            return true;
    return false;
}

// Kinds whose node lists the messages that resolve to what it stands for;
// any other kind lists every message.
bool GenreFiltrant(int Genre)
{
    switch (Genre) {
    case GenreNoeudDsn::Etablissement:
    case GenreNoeudDsn::Salarie:
    case GenreNoeudDsn::ContratFinDeclaree:
    case GenreNoeudDsn::Contrat:
    case GenreNoeudDsn::ContratExclu:
    case GenreNoeudDsn::BordereauUrssaf:
    case GenreNoeudDsn::Versement:
    case GenreNoeudDsn::Destinataires:
    case GenreNoeudDsn::VersementsOps:
    case GenreNoeudDsn::OrganismesProtection:
    case GenreNoeudDsn::DonneesFiscales:
    case GenreNoeudDsn::Honoraires:
    case GenreNoeudDsn::ArretTravail:
    case GenreNoeudDsn::ArretsTravail: return true;
    default: return false;
    }
}

QString LibelleCaisse(const TInfosResultatCtrl& Infos)
{
    if (!Infos.DeclarationCaisse())
        return QString();
    QString libelle = Infos.DeclarationCaisse()->Libelle();
    if (Infos.DeclarationContratCaisse() && !Infos.DeclarationContratCaisse()->Reference().isEmpty())
        libelle += QStringLiteral(" - ") + Infos.DeclarationContratCaisse()->Reference();
    return libelle;
}

// A resolved record as the node filter compares it: its address and
// identity taken when it was resolved, so that the comparison reads no
// record again.
struct TCible
{
    const TEntiteBase* Entite = nullptr;
    qint64 Id = 0;
    const TDescripteurClasse* Classe = nullptr;

    explicit TCible(const TEntiteId* E = nullptr)
        : Entite(E), Id(E ? E->Id() : 0), Classe(E ? &E->DescripteurClasse() : nullptr)
    { }
};

// What a resolved message is about, for the node filter.
struct TCibles
{
    TCible Etab, Sal, CT, Vers, DeclAT;
    bool Honoraire = false;

    explicit TCibles(const TInfosResultatCtrl& I)
        : Etab(I.Etab()), Sal(I.Sal()), CT(I.CT()), Vers(I.Vers()), DeclAT(I.DeclAT()),
          Honoraire(I.BeneficiaireHonoraire() != nullptr)
    { }
    TCibles() = default;
};

// The node's record, read once per filter.
struct TNoeud
{
    const TEntiteBase* Donnee = nullptr;
    const TEntiteId* AvecId = nullptr;
    qint64 Id = 0;
    const TDescripteurClasse* Classe = nullptr;

    explicit TNoeud(const TEntiteBase* D) : Donnee(D), AvecId(dynamic_cast<const TEntiteId*>(D))
    {
        if (AvecId) {
            Id = AvecId->Id();
            Classe = &AvecId->DescripteurClasse();
        }
    }
};

// The resolved record is the node's: the same object, or the same stored
// record of the same class (a node built from another read of the list).
bool Meme(const TCible& Resolu, const TNoeud& Noeud)
{
    if (!Resolu.Entite || !Noeud.Donnee)
        return false;
    if (Resolu.Entite == Noeud.Donnee)
        return true;
    return Noeud.AvecId && Resolu.Id != 0 && Noeud.Id == Resolu.Id && Noeud.Classe == Resolu.Classe;
}

// The node filter of a message on block Bloc that passes the block filter.
bool PasseCibles(int Bloc, const TCibles& C, int Genre, const TNoeud& Noeud)
{
    switch (Genre) {
    case GenreNoeudDsn::Etablissement: return Bloc == 82 || Meme(C.Etab, Noeud);
    case GenreNoeudDsn::Salarie: return Meme(C.Sal, Noeud);
    case GenreNoeudDsn::ContratFinDeclaree:
    case GenreNoeudDsn::Contrat:
    case GenreNoeudDsn::ContratExclu: return Meme(C.CT, Noeud);
    case GenreNoeudDsn::Versement: return Meme(C.Vers, Noeud);
    case GenreNoeudDsn::Honoraires: return C.Honoraire;
    // A stoppage list stands for its employee: the stoppages' messages
    // (blocks 60 and 66) resolved to that employee; a stoppage node, those
    // resolved to that stoppage.
    case GenreNoeudDsn::ArretsTravail: return Meme(C.Sal, Noeud);
    case GenreNoeudDsn::ArretTravail: return Meme(C.DeclAT, Noeud);
    default: return true;
    }
}

// A message's rubric path read, or nothing for a path that is no DSN
// rubric.
std::optional<TInfosResultatCtrl::TSegmentLu> LireSegment(const QString& Segment)
{
    try {
        return TInfosResultatCtrl::LireSegment(Segment);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

} // namespace

bool PasseFiltreBloc(int Genre, int Bloc)
{
    switch (Genre) {
    case GenreNoeudDsn::Etablissement: return Bloc == 11 || Bloc == 82;
    case GenreNoeudDsn::Salarie: return Parmi(Bloc, {30, 31, 87, 88, 89});
    case GenreNoeudDsn::ContratFinDeclaree:
    case GenreNoeudDsn::Contrat:
    case GenreNoeudDsn::ContratExclu: return Parmi(Bloc, {40, 41, 62, 63, 65, 70, 71});
    case GenreNoeudDsn::BordereauUrssaf: return Bloc == 22 || Bloc == 23;
    case GenreNoeudDsn::Destinataires: return Bloc == 8;
    case GenreNoeudDsn::VersementsOps: return Bloc == 20 || Bloc == 55;
    case GenreNoeudDsn::OrganismesProtection: return Bloc == 15;
    case GenreNoeudDsn::DonneesFiscales: return Bloc == 42 || Bloc == 44;
    case GenreNoeudDsn::ArretsTravail:
    case GenreNoeudDsn::ArretTravail: return Parmi(Bloc, {60, 66});
    default: return true;
    }
}

bool PasseFiltreNoeud(const TInfosResultatCtrl& I, int Genre, const TEntiteBase* Donnee)
{
    const int bloc = I.BlocInt();
    return PasseFiltreBloc(Genre, bloc) && PasseCibles(bloc, TCibles(I), Genre, TNoeud(Donnee));
}

std::unique_ptr<TQelListe<TResultatCtrl>> FiltrerResultatsCtrl(TCacheQelPaie& Cache, TIndexEntitesDsn* Index,
                                                               const TDsnDossier& Dsn, int Genre,
                                                               const TEntiteBase* Donnee,
                                                               const TOptionsFiltreResultats& Options,
                                                               TCompteursResultats& Compteurs)
{
    TResultatsResolus resolus(Index);
    return resolus.Filtrer(Cache, Dsn, Genre, Donnee, Options, Compteurs);
}

// One message of the declaration (never one on a block of S10), its path
// read and its records resolved when a node first needs them.
struct TResultatsResolus::TEntree
{
    static constexpr int NonLu = -2;
    static constexpr int Illisible = -1;
    enum class TEtat : quint8
    {
        NonResolu,
        Resolu,
        // The resolution raised: the message passes no filtering node.
        Echec
    };

    std::shared_ptr<TResultatCtrl> Resultat;
    // The rank of its path in FSegments, or one of the two values above.
    int Segment = NonLu;
    int Bloc = 0;
    TEtat Etat = TEtat::NonResolu;
    TCibles Cibles;
};

// What the kept resolutions came from. Equal at the next filter: nothing
// they depend on may have changed.
struct TResultatsResolus::TEtatSources
{
    const TCacheQelPaie* Cache = nullptr;
    quint64 Generation = 0;
    const TDsnDossier* Dsn = nullptr;
    qint64 DsnId = 0;
    const void* Resultats = nullptr;
    int Nombre = 0;
    quint64 Changements = 0;
    quint64 Ecritures = 0;

    bool operator==(const TEtatSources&) const = default;
};

TResultatsResolus::TResultatsResolus(TIndexEntitesDsn* Index) : FIndex(Index)
{ }

TResultatsResolus::~TResultatsResolus() = default;

void TResultatsResolus::Oublier()
{
    FSources.reset();
    FEntrees.clear();
    FSegments.clear();
    FRangs.clear();
}

TResultatsResolus::TEtatSources TResultatsResolus::Sources(TCacheQelPaie& Cache, const TDsnDossier& Dsn,
                                                           const TQelListe<TResultatCtrl>& Resultats) const
{
    TEtatSources e;
    e.Cache = &Cache;
    e.Generation = GenerationCaches();
    e.Dsn = &Dsn;
    e.DsnId = Dsn.Id();
    e.Resultats = &Resultats;
    e.Nombre = Resultats.Count();
    e.Changements = FIndex->Changements();
    e.Ecritures = EcrituresEntites();
    return e;
}

void TResultatsResolus::Reprendre(TQelListe<TResultatCtrl>& Resultats)
{
    Oublier();
    FEntrees.reserve(Resultats.Count());
    for (const auto& r : Resultats) {
        if (r->Segment().contains(QLatin1String("S10")))
            continue;
        FEntrees.emplace_back();
        FEntrees.back().Resultat = r;
    }
}

void TResultatsResolus::LireSegmentEntree(TEntree& Entree)
{
    const QString& segment = Entree.Resultat->Segment();
    auto rang = FRangs.constFind(segment);
    if (rang == FRangs.cend()) {
        FSegments.push_back(LireSegment(segment));
        rang = FRangs.insert(segment, int(FSegments.size()) - 1);
    }
    if (FSegments[*rang]) {
        Entree.Segment = *rang;
        Entree.Bloc = FSegments[*rang]->Bloc;
    } else {
        Entree.Segment = TEntree::Illisible;
    }
}

void TResultatsResolus::Resoudre(TEntree& Entree, TInfosResultatCtrl& Infos, const TDsnDossier& Dsn)
{
    ++FResolutions;
    try {
        Infos.TrouverEntite(*FSegments[Entree.Segment], Entree.Resultat->CibleId(), Dsn);
        Entree.Cibles = TCibles(Infos);
        Entree.Etat = TEntree::TEtat::Resolu;
    } catch (const Exception&) {
        Entree.Etat = TEntree::TEtat::Echec;
    }
}

std::unique_ptr<TQelListe<TResultatCtrl>> TResultatsResolus::Filtrer(TCacheQelPaie& Cache, const TDsnDossier& Dsn,
                                                                     int Genre, const TEntiteBase* Donnee,
                                                                     const TOptionsFiltreResultats& Options,
                                                                     TCompteursResultats& Compteurs)
{
    Compteurs = TCompteursResultats();
    auto& resultats = Cache.GetResultatsCtrl(Dsn.Id());
    std::optional<TEtatSources> sources;
    if (FIndex) {
        FIndex->Suivre(resultats);
        sources = Sources(Cache, Dsn, resultats);
    }
    if (!sources || !FSources || !(*sources == *FSources))
        Reprendre(resultats);
    // Set before resolving: a resolution that raises leaves the entries
    // consistent all the same.
    if (sources)
        FSources = std::make_unique<TEtatSources>(*sources);
    // What this filter loads and indexes as it resolves is no change to
    // what it kept.
    const auto garder = qScopeGuard([&] {
        if (FSources)
            *FSources = Sources(Cache, Dsn, resultats);
    });

    auto liste = std::make_unique<TQelListe<TResultatCtrl>>(false);
    TInfosResultatCtrl infos(Cache, FIndex);
    const TNoeud noeud(Donnee);
    const bool filtrant = GenreFiltrant(Genre);
    // A declaration's thousands of messages name a few dozen rubrics: each
    // rubric's block is read once, and only the messages on a block the node
    // lists are resolved (a node change would otherwise walk the records of
    // every message).
    for (TEntree& e : FEntrees) {
        if (filtrant) {
            if (e.Segment == TEntree::NonLu)
                LireSegmentEntree(e);
            if (e.Segment < 0 || !PasseFiltreBloc(Genre, e.Bloc))
                continue;
            if (e.Etat == TEntree::TEtat::NonResolu)
                Resoudre(e, infos, Dsn);
            if (e.Etat == TEntree::TEtat::Echec || !PasseCibles(e.Bloc, e.Cibles, Genre, noeud))
                continue;
        }
        const TResultatCtrl& r = *e.Resultat;
        const bool vu = r.Tag() != 0;
        if (vu)
            ++Compteurs.CptCorrig;
        bool coche = false;
        switch (r.TypeMsg()) {
        case TResultatCtrl::TType::Erreur:
            ++Compteurs.CptErr;
            coche = Options.Erreurs;
            break;
        case TResultatCtrl::TType::Avertissement:
            ++Compteurs.CptAvert;
            coche = Options.Avertissements;
            break;
        default:
            ++Compteurs.CptInfo;
            coche = Options.Informations;
            break;
        }
        if (coche && !(vu && Options.MasquerVus))
            liste->Add(e.Resultat);
    }
    return liste;
}

QString LibelleCibleResultat(TCacheQelPaie& Cache, const TInfosResultatCtrl& I, const QString& Segment)
{
    QString texte;
    switch (I.BlocInt()) {
    case 6:
        if (const TEtablissement* e = Cache.Etablissements().Trouver(Cache.Entreprise().EtablissementId()))
            texte = e->Rs();
        break;
    case 7:
        if (I.Contact())
            texte = I.Contact()->Nom();
        break;
    case 11:
        if (I.Etab())
            texte = I.Etab()->LibAffichage();
        break;
    case 15:
    case 20:
    case 22:
    case 23:
    case 55:
    case 82: texte = LibelleCaisse(I); break;
    case 32:
    case 33:
    case 35:
    case 43:
        if (I.BeneficiaireHonoraire())
            texte = I.BeneficiaireHonoraire()->LibAffichage();
        break;
    case 71: texte = I.Sal() ? I.Sal()->LibAffichage() : LibelleCaisse(I); break;
    default:
        if (I.Sal())
            texte = I.Sal()->LibAffichage();
        break;
    }
    return texte.isEmpty() ? Segment : texte;
}

int ImageBlocResultat(const TInfosResultatCtrl& I)
{
    const int bloc = I.BlocInt();
    switch (bloc) {
    case 6: return 0;
    case 11: return 1;
    case 15:
    case 20:
    case 22:
    case 23:
    case 55:
    case 82:
        if (!I.DeclarationCaisse())
            return -1;
        switch (TCaisse::StringToTypeCaisse(I.DeclarationCaisse()->TypeCaisseStr())) {
        case 1: return 7;
        case 2: return 13;
        case 9: return 16;
        case 12: return 12;
        case 13: return 14;
        case 14: return 8;
        default: return 17;
        }
    case 30: return 2;
    case 32:
    case 33:
    case 35:
    case 43: return 21;
    case 40:
    case 41:
    case 62:
    case 65:
    case 70: return 4;
    case 60: return 5;
    case 71:
        if (I.CT())
            return 4;
        return I.DeclarationContratCaisse() ? 7 : -1;
    case 87:
    case 88:
    case 89: return 20;
    default: return 9;
    }
}

QString TexteFiltreEdition(const TQelListeAbstraite<TResultatCtrl>& Resultats)
{
    QString texte;
    for (const auto& r : Resultats)
        texte += r->Segment() + u'=' + QString::number(r->CibleId()) + u';';
    return texte;
}
