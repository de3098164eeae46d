/*
 * The public entry loads the declared body and hands it to a calculation object that lives for
 * that one call. Its constructor reads the DSN and the body's contract links, which then decide
 * from memory which slips and contributions belong to the body. The body's type selects one way of
 * summing, and the sums are finished before the transaction opens. Inside it the payment is saved
 * first, because its components are stored under its id.
 */
#include "dsn/bridge/standin/versements/CalculVersementsOps.h"

#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/donnees/LignesDsn.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>

#include <tuple>

namespace {

using TEntite = TAccesDonneesDsn::TEntite;
using LignesDsn::Exclue;
using LignesDsn::Id;
using LignesDsn::TLignes;

constexpr int AgircArrco = 1;
constexpr int Complementaire = 9;
constexpr int Dgfip = 10;

// A component's key: population type, allocation code, period.
using TCleComposant = std::tuple<QString, QString, QString>;

// The order of the three parts must match the key built in Composants. Otherwise a stored
// component would no longer be recognised as the computed one and would be replaced instead of
// updated.
TCleComposant Cle(const TEntite& Composant)
{
    return {Composant->Valeur(u"TypePop").toString(), Composant->Valeur(u"CodeAff").toString(),
            Composant->Valeur(u"PerAffectation").toString()};
}

// Valeur raises System.FormatException when the entered text of a derived amount is not a number.
// The sums run before the transaction, so such a row stops the calculation with nothing stored.
double Effectif(const TEntite& E, QStringView Montant)
{
    return E->Valeur(Montant).toDouble();
}

class TCalcul
{
public:
    TCalcul(TAccesDonneesDsn& Acces, const TEntite& Organisme)
        : FAcces(Acces), FOrganisme(Organisme), FDsnId(Id(Organisme, u"DsnId"))
    {
        // An empty type is accepted as 0 and ends in the slip total, like any type without a
        // branch of its own. " 10 " is trimmed and reads as 10, while "1A" raises the exception.
        const QString type = Organisme->Valeur(u"TypeCaisse").toString().trimmed();
        bool ok = type.isEmpty();
        FType = ok ? 0 : type.toInt(&ok);
        if (!ok)
            throw EExceptionNet(QStringLiteral("System.FormatException"),
                                QStringLiteral("\"%1\" n'est pas un type de caisse valide.").arg(type));
        FDsn = Acces.Recup(Table(u"Dsn"), FDsnId);
        if (!FDsn)
            throw EExceptionNet(QStringLiteral("System.ArgumentException"),
                                QStringLiteral("La DSN %1 de l'organisme déclaré %2 n'existe pas.")
                                    .arg(FDsnId)
                                    .arg(Id(Organisme)));
        // Holds this body's links only, so a link id not found here belongs to another body or to
        // none.
        for (const TEntite& dcc : Lire(u"DeclarationContratCaisse", u"DeclarationCaisseId", Id(Organisme)))
            FLiens.insert(Id(dcc), dcc);
    }

    void Calculer()
    {
        QMap<TCleComposant, double> composants;
        double montant = 0;
        // The tax is summed over the whole DSN, without looking at the body's contract links.
        if (FType == Dgfip) {
            for (const TEntite& v : FAcces.LireParDsn(Table(u"Versement"), FDsnId))
                montant += v->Valeur(u"MttPas").toDouble();
            // The corrections of past months are owed with them.
            for (const TEntite& r : FAcces.LireParDsn(Table(u"RegularisationPas"), FDsnId))
                montant += r->Valeur(u"Mtt").toDouble();
        } else if (FType == Complementaire) {
            // Only this branch fills the map that Stocker receives; for the other types it stays
            // empty.
            composants = Composants();
            for (const double m : composants)
                montant += m;
        } else if (FType == AgircArrco) {
            // Its contributions' sum, without components.
            for (const double m : Composants())
                montant += m;
        } else {
            montant = TotalBordereaux();
        }
        FAcces.TransactionDossier([&] { Stocker(montant, composants); });
    }

private:
    static const TTableDsn& Table(QStringView Classe) { return *TablesBaseDsn::Table(Classe); }

    TLignes Lire(QStringView Classe, QStringView Propriete, qint64 Valeur)
    {
        const TTableDsn& t = Table(Classe);
        return FAcces.LirePar(t, {{t.Colonne(Propriete), QVariant::fromValue(Valeur)}});
    }

    // Works in two passes: it first collects the ids of the slips attached to one of the body's
    // links, then adds the aggregated contributions that name one of those slips.
    double TotalBordereaux()
    {
        QSet<qint64> bordereaux;
        for (const TEntite& b : FAcces.LireParDsn(Table(u"BordereauCotisation"), FDsnId))
            if (FLiens.contains(Id(b, u"DeclarationContratCaisseId")))
                bordereaux.insert(Id(b));
        double total = 0;
        for (const TEntite& ca : FAcces.LireParDsn(Table(u"CotisationAgregee"), FDsnId))
            if (bordereaux.contains(Id(ca, u"BordereauCotisationId")))
                total += Effectif(ca, u"CotMontant");
        return total;
    }

    // Resolves each contribution to a link of the body and groups the amounts by key. For example,
    // a contribution without a link on base 7, whose affiliation 3 names link 12, counts under
    // link 12. A broken step in that chain reads as 0, for which no link is expected, and the
    // contribution is skipped.
    QMap<TCleComposant, double> Composants()
    {
        QSet<qint64> basesExclues;
        // A contribution naming no link is its base's affiliation's.
        QHash<qint64, qint64> liensAffiliations;
        for (const TEntite& a : FAcces.LireParDsn(Table(u"AffiliationPrev"), FDsnId))
            liensAffiliations.insert(Id(a), Id(a, u"DeclarationContratCaisseId"));
        QHash<qint64, qint64> liensBases;
        for (const TEntite& b : FAcces.LireParDsn(Table(u"BaseAssujettie"), FDsnId)) {
            // The excluded base still gets its link below; its contributions are dropped later by
            // this set, even those that name a link themselves.
            if (Exclue(b))
                basesExclues.insert(Id(b));
            liensBases.insert(Id(b), liensAffiliations.value(Id(b, u"AffiliationPrevId")));
        }
        // Keeps year and month: 20240301 gives 202403.
        const QString periode = FDsn->Valeur(u"DateMois").toString().left(6);
        QMap<TCleComposant, double> composants;
        for (const TEntite& cp : FAcces.LireParDsn(Table(u"CotisationProportionnelle"), FDsnId)) {
            const qint64 propre = Id(cp, u"DeclarationContratCaisseId");
            // The base's link is used only when the contribution names none. One that names
            // another body's link is skipped, not tried again through its base.
            const TEntite lien = FLiens.value(propre != 0 ? propre : liensBases.value(Id(cp, u"BaseAssujettieId")));
            if (!lien || Exclue(cp) || basesExclues.contains(Id(cp, u"BaseAssujettieId")))
                continue;
            // A new key starts at 0. Two links with the same population type and reference share
            // one component: 40 and 60 give 100.
            composants[TCleComposant{lien->Valeur(u"TypePop").toString(), lien->Valeur(u"Reference").toString(), periode}] +=
                Effectif(cp, u"CotMontant");
        }
        return composants;
    }

    // Builds the payment in memory only; Stocker sets its amount and saves it.
    TEntite NouveauVersement()
    {
        auto v = std::make_shared<TEntiteNet>(*Table(u"VersementOps").Classe);
        v->Definir(u"DeclarationCaisseId", QVariant::fromValue(Id(FOrganisme)));
        const QDate mois = QDate::fromString(FDsn->Valeur(u"DateMois").toString().left(8), QStringLiteral("yyyyMMdd"));
        if (FType == Complementaire) {
            v->Definir(u"DateDeb", QStringLiteral("20000101"));
            v->Definir(u"DateFin", QStringLiteral("20000101"));
        } else if (FType == Dgfip) {
            v->Definir(u"Entite", QStringLiteral("DGFIP_PAS"));
        } else if (mois.isValid()) {
            v->Definir(u"DateDeb", mois.toString(QStringLiteral("yyyyMMdd")));
            // Gives the month's last day when the DSN's date is the first: 1 February 2024 becomes
            // 1 March, then 29 February.
            v->Definir(u"DateFin", mois.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd")));
        }
        const TTableDsn& parametrage = Table(u"ParametrageOps");
        const TEntite p = FAcces.RecupPar(
            parametrage,
            {{parametrage.Colonne(u"EtablissementId"), QVariant::fromValue(Id(FDsn, u"EtablissementId"))},
             {parametrage.Colonne(u"CaisseId"), QVariant::fromValue(Id(FOrganisme, u"CaisseId"))}});
        // Without settings for this establishment and body, the bank and payment mode keep the
        // defaults of a new object.
        if (p) {
            v->Definir(u"BanqueId", p->Valeur(u"BanqueId"));
            v->Definir(u"ModePaiment", p->Valeur(u"ModePaiment"));
        }
        return v;
    }

    void Stocker(double Montant, const QMap<TCleComposant, double>& Composants)
    {
        const TTableDsn& tableVersements = Table(u"VersementOps");
        const TLignes versements = Lire(u"VersementOps", u"DeclarationCaisseId", Id(FOrganisme));
        // Avoids creating an empty payment. Components of 50 and -50 sum to 0 but still get one,
        // and a payment already stored is brought down to 0 instead of being left with its old
        // amount.
        if (versements.empty() && Montant == 0 && Composants.isEmpty())
            return;
        TEntite versement = versements.empty() ? NouveauVersement() : versements.front();
        versement->Definir(u"MontantCalc", Montant);
        // The saved entity replaces the local one because the components need its id, which a new
        // payment does not have before this call.
        versement = FAcces.Sauver(tableVersements, *versement, false);
        if (FType == Complementaire)
            StockerComposants(Id(versement), Composants);
    }

    // Starts from a copy of the computed components and removes each key once a stored row has
    // taken it; what remains is new. With A, B and C stored, B entered by the user, and A and D
    // computed, A is updated, B gets 0, C is deleted and D is added.
    void StockerComposants(qint64 VersementId, const QMap<TCleComposant, double>& Composants)
    {
        const TTableDsn& table = Table(u"ComposantVersement");
        QMap<TCleComposant, double> restants = Composants;
        // If two stored rows share a key, the first takes the amount. The second finds the key
        // gone and is treated as no longer computed, so the amount is not stored twice.
        for (const TEntite& c : Lire(u"ComposantVersement", u"VersementOpsId", VersementId)) {
            const auto calcule = restants.constFind(Cle(c));
            const bool saisi = !c->Valeur(u"MontantSaisi").toString().trimmed().isEmpty();
            if (calcule == restants.constEnd() && !saisi) {
                FAcces.Supprimer(table, Id(c));
                continue;
            }
            c->Definir(u"MontantCalc", calcule == restants.constEnd() ? 0.0 : *calcule);
            FAcces.Sauver(table, *c, false);
            // Erasing invalidates the iterator, so this must come after its value has been read.
            if (calcule != restants.constEnd())
                restants.erase(calcule);
        }
        for (auto it = restants.cbegin(); it != restants.cend(); ++it) {
            TEntiteNet c(*table.Classe);
            c.Definir(u"VersementOpsId", QVariant::fromValue(VersementId));
            c.Definir(u"TypePop", std::get<0>(it.key()));
            c.Definir(u"CodeAff", std::get<1>(it.key()));
            c.Definir(u"PerAffectation", std::get<2>(it.key()));
            c.Definir(u"MontantCalc", it.value());
            FAcces.Sauver(table, c);
        }
    }

    TAccesDonneesDsn& FAcces;
    TEntite FOrganisme;
    qint64 FDsnId;
    int FType = 0;
    TEntite FDsn;
    QHash<qint64, TEntite> FLiens;
};

} // namespace

// Nothing is kept from one call to the next, so each calculation starts from the rows as they are
// stored at that moment.
void TCalculVersementsOps::Calculer(qint64 DeclarationCaisseId)
{
    const TEntite organisme = FAcces.Recup(*TablesBaseDsn::Table(u"DeclarationCaisse"), DeclarationCaisseId);
    if (!organisme)
        throw EExceptionNet(QStringLiteral("System.ArgumentException"),
                            QStringLiteral("L'organisme déclaré %1 n'existe pas.").arg(DeclarationCaisseId));
    TCalcul(FAcces, organisme).Calculer();
}
