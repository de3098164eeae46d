#include "dsn/bridge/standin/controle/ControleurDsn.h"

#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/donnees/LignesDsn.h"
#include "dsn/bridge/standin/fichier/StructureFichierDsn.h"

#include <QHash>
#include <QSet>

namespace {

using TEntite = TAccesDonneesDsn::TEntite;
using LignesDsn::Exclue;
using LignesDsn::Id;
using LignesDsn::Par;
using LignesDsn::TLignes;

// The DSN's rows read once, by the links the blocks follow.
class TDeclarationLue
{
public:
    TDeclarationLue(TAccesDonneesDsn& Acces, qint64 DsnId) : FAcces(Acces), FDsnId(DsnId) { }

    TLignes ParDsn(const char16_t* Classe) { return FAcces.LireParDsn(*TablesBaseDsn::Table(Classe), FDsnId); }
    TEntite Recup(const char16_t* Classe, qint64 Id) { return FAcces.Recup(*TablesBaseDsn::Table(Classe), Id); }
    TEntite RecupPar(const char16_t* Classe, QStringView Propriete, qint64 Valeur)
    {
        const TTableDsn& t = *TablesBaseDsn::Table(Classe);
        return FAcces.RecupPar(t, {{t.Colonne(Propriete), QVariant::fromValue(Valeur)}});
    }

private:
    TAccesDonneesDsn& FAcces;
    qint64 FDsnId;
};

// A stored value in the file's form; a stored date that is none is
// controlled as it is stored.
QString ValeurFichier(const TEntiteNet& E, const TRubriqueFichierDsn& R)
{
    const QVariant v = E.Valeur(R.Indice);
    try {
        return StructureFichierDsn::Forme(R, v);
    } catch (const EExceptionNet&) {
        return v.toString().trimmed();
    }
}

// The blocks the file writes for one record, from its own properties: its
// first block, the others (a contract's end) under it when they hold a
// value.
TBlocControle Blocs(const TEntite& E)
{
    const QString classe = QString::fromLatin1(E->Classe().Nom);
    TBlocControle principal;
    for (const TBlocFichierDsn& b : StructureFichierDsn::Blocs()) {
        if (b.Classe != classe)
            continue;
        TBlocControle bloc;
        bloc.Bloc = b.Code;
        bloc.CibleId = Id(E);
        for (const TRubriqueFichierDsn& r : b.Rubriques)
            if (r.Source == TSourceRubriqueDsn::Propriete && r.Classe.isEmpty())
                if (const QString valeur = ValeurFichier(*E, r); !valeur.isEmpty())
                    bloc.Valeurs.insert(r.Code, valeur);
        if (principal.Bloc.isEmpty())
            principal = std::move(bloc);
        else if (!bloc.Valeurs.isEmpty())
            principal.Enfants.push_back(std::move(bloc));
    }
    return principal;
}

// Each record not excluded, as its blocks, under Parent; Sous adds its own
// children.
template <typename F>
void Ajouter(TBlocControle& Parent, const TLignes& Lignes, F&& Sous)
{
    for (const TEntite& e : Lignes) {
        if (Exclue(e))
            continue;
        TBlocControle b = Blocs(e);
        Sous(e, b);
        Parent.Enfants.push_back(std::move(b));
    }
}

void Ajouter(TBlocControle& Parent, const TLignes& Lignes)
{
    Ajouter(Parent, Lignes, [](const TEntite&, TBlocControle&) {});
}

class TLecture
{
public:
    TLecture(TAccesDonneesDsn& Acces, qint64 DsnId, const TEntite& Dsn) : FLues(Acces, DsnId), FDsn(Dsn) { }

    TBlocControle Arbre()
    {
        TBlocControle racine = Blocs(FDsn);
        Ajouter(racine, FLues.ParDsn(u"ContactDsn"));
        Ajouter(racine, FLues.ParDsn(u"DeclarationDestinataire"));
        const qint64 etablissementId = Id(FDsn, u"EtablissementId");
        const TEntite etablissement = FLues.Recup(u"Etablissement", etablissementId);
        const TEntite entreprise = FLues.RecupPar(u"Entreprise", u"EtablissementId", etablissementId);
        TBlocControle etab;
        if (etablissement)
            etab = Blocs(etablissement);
        else
            etab.Bloc = QStringLiteral("S21.G00.11");
        AjouterOrganismes(etab);
        AjouterSalaries(etab);
        if (entreprise) {
            TBlocControle e = Blocs(entreprise);
            e.Enfants.push_back(std::move(etab));
            racine.Enfants.push_back(std::move(e));
        } else {
            racine.Enfants.push_back(std::move(etab));
        }
        return racine;
    }

    // The stored-only checks.
    void ControlerLignes(QList<TMessageControle>& Sortie)
    {
        QHash<qint64, double> individuelles;
        QSet<qint64> liees;
        for (const TEntite& cp : FCotisationsIndividuelles) {
            const qint64 dcc = Id(cp, u"DeclarationContratCaisseId");
            if (dcc == 0)
                continue;
            liees.insert(dcc);
            individuelles[dcc] += cp->Valeur(u"CotMontant").toDouble();
        }
        for (const TEntite& b : FBordereaux) {
            const qint64 dcc = Id(b, u"DeclarationContratCaisseId");
            if (!liees.contains(dcc))
                continue;
            double total = 0;
            for (const TEntite& ca : FAgregees.value(Id(b)))
                total += ca->Valeur(u"CotMontant").toDouble();
            if (!TReglesControleDsn::MontantsEgaux(total, individuelles.value(dcc)))
                Sortie.append({QStringLiteral("S21.G00.22.005"), Id(b), TReglesControleDsn::Erreur,
                               QStringLiteral("Le total du bordereau (%1) diffère de la somme des cotisations "
                                              "individuelles de son contrat (%2).")
                                   .arg(TReglesControleDsn::TexteMontant(total),
                                        TReglesControleDsn::TexteMontant(individuelles.value(dcc)))});
        }
        for (const TEntite& v : FVersementsOps) {
            const QString libelle = FOrganismes.value(Id(v, u"DeclarationCaisseId"));
            if (Exclue(v)) {
                Sortie.append({QStringLiteral("S21.G00.20.005"), Id(v), TReglesControleDsn::Information,
                               QStringLiteral("Le versement à l'organisme %1 est exclu de la déclaration.")
                                   .arg(libelle)});
                continue;
            }
            const double calcule = v->Valeur(u"MontantCalc").toDouble();
            const double montant = v->Valeur(u"Montant").toDouble();
            if (!v->Valeur(u"MontantSaisi").toString().trimmed().isEmpty() && calcule != 0
                && !TReglesControleDsn::MontantsEgaux(calcule, montant))
                Sortie.append({QStringLiteral("S21.G00.20.005"), Id(v), TReglesControleDsn::Avertissement,
                               QStringLiteral("Le montant saisi du versement à l'organisme %1 (%2) diffère du "
                                              "montant calculé (%3).")
                                   .arg(libelle, TReglesControleDsn::TexteMontant(montant),
                                        TReglesControleDsn::TexteMontant(calcule))});
        }
    }

private:
    void AjouterOrganismes(TBlocControle& Etab)
    {
        for (const TEntite& dc : FLues.ParDsn(u"DeclarationCaisse"))
            FOrganismes.insert(Id(dc), dc->Valeur(u"Libelle").toString());
        Ajouter(Etab, FLues.ParDsn(u"DeclarationContratCaisse"));
        FVersementsOps = FLues.ParDsn(u"VersementOps");
        const QHash<qint64, TLignes> composants = Par(FLues.ParDsn(u"ComposantVersement"), u"VersementOpsId");
        Ajouter(Etab, FVersementsOps,
                [&](const TEntite& v, TBlocControle& B) { Ajouter(B, composants.value(Id(v))); });
        FAgregees = Par(FLues.ParDsn(u"CotisationAgregee"), u"BordereauCotisationId");
        FBordereaux = FLues.ParDsn(u"BordereauCotisation");
        Ajouter(Etab, FBordereaux, [&](const TEntite& b, TBlocControle& B) { Ajouter(B, FAgregees.value(Id(b))); });
    }

    void AjouterSalaries(TBlocControle& Etab)
    {
        const QHash<qint64, TLignes> contrats = Par(FLues.ParDsn(u"DeclarationContrat"), u"SalarieId");
        const QHash<qint64, TLignes> versements = Par(FLues.ParDsn(u"Versement"), u"ContratId");
        const QHash<qint64, TLignes> remunerations = Par(FLues.ParDsn(u"Remuneration"), u"VersementId");
        const QHash<qint64, TLignes> activites = Par(FLues.ParDsn(u"Activite"), u"RemunerationId");
        const QHash<qint64, TLignes> primes = Par(FLues.ParDsn(u"Prime"), u"VersementId");
        const QHash<qint64, TLignes> revenus = Par(FLues.ParDsn(u"RevenuBrut"), u"VersementId");
        const TLignes bases = FLues.ParDsn(u"BaseAssujettie");
        const QHash<qint64, TLignes> basesPar = Par(bases, u"VersementId");
        QSet<qint64> basesExclues;
        for (const TEntite& b : bases)
            if (Exclue(b))
                basesExclues.insert(Id(b));
        const TLignes cotisations = FLues.ParDsn(u"CotisationProportionnelle");
        for (const TEntite& cp : cotisations)
            if (!Exclue(cp) && !basesExclues.contains(Id(cp, u"BaseAssujettieId")))
                FCotisationsIndividuelles.push_back(cp);
        const QHash<qint64, TLignes> cotisationsPar = Par(cotisations, u"BaseAssujettieId");

        const auto versement = [&](const TEntite& v, TBlocControle& B) {
            Ajouter(B, remunerations.value(Id(v)),
                    [&](const TEntite& r, TBlocControle& R) { Ajouter(R, activites.value(Id(r))); });
            Ajouter(B, primes.value(Id(v)));
            Ajouter(B, revenus.value(Id(v)));
            Ajouter(B, basesPar.value(Id(v)),
                    [&](const TEntite& b, TBlocControle& Base) { Ajouter(Base, cotisationsPar.value(Id(b))); });
        };
        Ajouter(Etab, FLues.ParDsn(u"DeclarationSalarie"), [&](const TEntite& s, TBlocControle& S) {
            const TLignes siens = contrats.value(Id(s, u"SalarieId"));
            Ajouter(S, siens);
            for (const TEntite& c : siens)
                Ajouter(S, versements.value(Id(c, u"ContratId")), versement);
        });
    }

    TDeclarationLue FLues;
    TEntite FDsn;
    QHash<qint64, QString> FOrganismes;
    TLignes FVersementsOps;
    TLignes FBordereaux;
    QHash<qint64, TLignes> FAgregees;
    TLignes FCotisationsIndividuelles;
};

} // namespace

QList<TMessageControle> TControleurDsn::Controler(qint64 DsnId)
{
    const TTableDsn& tableDsn = *TablesBaseDsn::Table(u"Dsn");
    const TEntite dsn = FAcces.Recup(tableDsn, DsnId);
    if (!dsn)
        throw EExceptionNet(QStringLiteral("System.ArgumentException"),
                            QStringLiteral("La DSN %1 n'existe pas.").arg(DsnId));
    const TReglesControleDsn regles(FAcces, dsn->Valeur(u"Phase").toInt());
    TLecture lecture(FAcces, DsnId, dsn);
    QList<TMessageControle> messages = regles.Controler(lecture.Arbre(), dsn->Valeur(u"Nature").toString());
    lecture.ControlerLignes(messages);

    const TTableDsn& resultats = *TablesBaseDsn::Table(u"ResultatCtrl");
    TLignes lignes;
    for (const TMessageControle& m : messages) {
        TEntiteNet& r = *lignes.emplace_back(std::make_shared<TEntiteNet>(*resultats.Classe));
        r.Definir(u"DsnId", QVariant::fromValue(DsnId));
        r.Definir(u"Segment", m.Segment);
        r.Definir(u"SegmentCdc", m.Segment);
        r.Definir(u"CibleId", QVariant::fromValue(m.CibleId));
        r.Definir(u"TypeMsg", QVariant::fromValue(qint32(m.TypeMsg)));
        r.Definir(u"Msg", m.Msg);
    }
    FAcces.TransactionDossier([&] {
        FAcces.SupprimerPar(resultats, {{resultats.ReferenceVers(tableDsn), QVariant::fromValue(DsnId)}});
        FAcces.AjouterTous(resultats, lignes);
    });
    return messages;
}
