#include "dsn/screens/resultats/FiltreResultatsCtrl.h"

#include <QHash>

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

// The resolved record is the node's: the same object, or the same stored
// record of the same class (a node built from another read of the list).
bool Meme(const TEntiteId* Resolu, const TEntiteBase* Donnee)
{
    if (!Resolu || !Donnee)
        return false;
    if (Resolu == Donnee)
        return true;
    const auto* autre = dynamic_cast<const TEntiteId*>(Donnee);
    return autre && Resolu->Id() != 0 && autre->Id() == Resolu->Id()
        && &autre->DescripteurClasse() == &Resolu->DescripteurClasse();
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
    if (!PasseFiltreBloc(Genre, bloc))
        return false;
    switch (Genre) {
    case GenreNoeudDsn::Etablissement: return bloc == 82 || Meme(I.Etab(), Donnee);
    case GenreNoeudDsn::Salarie: return Meme(I.Sal(), Donnee);
    case GenreNoeudDsn::ContratFinDeclaree:
    case GenreNoeudDsn::Contrat:
    case GenreNoeudDsn::ContratExclu: return Meme(I.CT(), Donnee);
    case GenreNoeudDsn::Versement: return Meme(I.Vers(), Donnee);
    case GenreNoeudDsn::Honoraires: return I.BeneficiaireHonoraire() != nullptr;
    // A stoppage list stands for its employee: the stoppages' messages
    // (blocks 60 and 66) resolved to that employee; a stoppage node, those
    // resolved to that stoppage.
    case GenreNoeudDsn::ArretsTravail: return Meme(I.Sal(), Donnee);
    case GenreNoeudDsn::ArretTravail: return Meme(I.DeclAT(), Donnee);
    default: return true;
    }
}

std::unique_ptr<TQelListe<TResultatCtrl>> FiltrerResultatsCtrl(TCacheQelPaie& Cache, TIndexEntitesDsn* Index,
                                                               const TDsnDossier& Dsn, int Genre,
                                                               const TEntiteBase* Donnee,
                                                               const TOptionsFiltreResultats& Options,
                                                               TCompteursResultats& Compteurs)
{
    Compteurs = TCompteursResultats();
    auto liste = std::make_unique<TQelListe<TResultatCtrl>>(false);
    TInfosResultatCtrl infos(Cache, Index);
    // A declaration's thousands of messages name a few dozen rubrics: each
    // rubric's block is read once, and only the messages on a block the node
    // lists are resolved (a node change would otherwise walk the records of
    // every message).
    QHash<QString, std::optional<TInfosResultatCtrl::TSegmentLu>> segments;
    for (const auto& r : Cache.GetResultatsCtrl(Dsn.Id())) {
        if (r->Segment().contains(QLatin1String("S10")))
            continue;
        if (GenreFiltrant(Genre)) {
            auto lu = segments.constFind(r->Segment());
            if (lu == segments.cend())
                lu = segments.insert(r->Segment(), LireSegment(r->Segment()));
            if (!*lu || !PasseFiltreBloc(Genre, (*lu)->Bloc))
                continue;
            bool passe = false;
            try {
                infos.TrouverEntite(**lu, r->CibleId(), Dsn);
                passe = PasseFiltreNoeud(infos, Genre, Donnee);
            } catch (const Exception&) {
                passe = false;
            }
            if (!passe)
                continue;
        }
        const bool vu = r->Tag() != 0;
        if (vu)
            ++Compteurs.CptCorrig;
        bool coche = false;
        switch (r->TypeMsg()) {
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
            liste->Add(r);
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
