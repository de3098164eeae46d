/*
 * Adds contributions, an entered amount and undeclared contracts to an existing declaration, and
 * supplies three value lists. Completer works on what the declaration already holds: it reads
 * bases, links and slips through Lire, and new rows take their amounts and ids from them. A
 * missing payment, link or slip just leaves out the rows that depend on it. It does not look for
 * rows of an earlier call, so it is meant to run once for a declaration.
 */
#include "demo/generateur/OrganismesEcransDsnDemo.h"

#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/objets/EntiteNet.h"

#include <cmath>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using TValeursEntite = std::initializer_list<std::pair<QStringView, QVariant>>;

// A null entity gives 0, which lets Completer pass the result of LienVers straight in and test the
// number.
qint64 Id(const TAccesDonneesDsn::TEntite& E)
{
    return E ? E->Valeur(u"Id").value<qint64>() : 0;
}

// Fields are set by property name, so a name must exist in the class. The id comes from the entity
// that Acces.Sauver returns, not from the local one.
qint64 Sauver(TAccesDonneesDsn& Acces, QStringView Classe, TValeursEntite Valeurs)
{
    const TTableDsn& t = *TablesBaseDsn::Table(Classe);
    TEntiteNet e(*t.Classe);
    for (const auto& [nom, valeur] : Valeurs)
        e.Definir(nom, valeur);
    return Id(Acces.Sauver(t, e));
}

std::vector<TAccesDonneesDsn::TEntite> Lire(TAccesDonneesDsn& Acces, QStringView Classe, qint64 Dsn)
{
    return Acces.LireParDsn(*TablesBaseDsn::Table(Classe), Dsn);
}

// The declaration's first link towards a body of that type.
TAccesDonneesDsn::TEntite LienVers(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Type)
{
    // A body of the right type without a link does not end the search: the next one is tried. Null
    // means that no such body is linked.
    for (const auto& c : Lire(Acces, u"DeclarationCaisse", Dsn))
        if (c->Valeur(u"TypeCaisse").toString() == Type)
            for (const auto& l : Lire(Acces, u"DeclarationContratCaisse", Dsn))
                if (l->Valeur(u"DeclarationCaisseId").value<qint64>() == Id(c))
                    return l;
    return nullptr;
}

// A second contract in the client file with the body of the declared link,
// in the declaration's establishment (the protection bodies offer no other).
void ContratNonDeclare(TAccesDonneesDsn& Acces, const QVariant& Etablissement, const TAccesDonneesDsn::TEntite& Lien,
                       const QString& Reference, const QString& Libelle)
{
    if (!Lien)
        return;
    const auto contrat = Acces.Recup(*TablesBaseDsn::Table(u"ContratCaisse"),
                                     Lien->Valeur(u"ContratCaisseId").value<qint64>());
    if (!contrat)
        return;
    // The body, payment frequency and population are copied from the declared contract, so the new
    // one differs by its reference and label. It stays undeclared because no link to it is
    // created.
    Sauver(Acces, u"ContratCaisse",
           {{u"CaisseId", contrat->Valeur(u"CaisseId")},
            {u"EtablissementId", Etablissement},
            {u"Libelle", Libelle},
            {u"Reference", Reference},
            {u"PeriodicitePaiment", contrat->Valeur(u"PeriodicitePaiment")},
            {u"TypePop", contrat->Valeur(u"TypePop")}});
}

// Rounds to two decimals, halves away from zero: 1234.56 at 1.5 % is 18.5184 and becomes 18.52.
double Centimes(double Montant)
{
    return std::round(Montant * 100) / 100;
}

} // namespace

const std::vector<TListeEcranDsnDemo>& TOrganismesEcransDsnDemo::Listes()
{
    static const std::vector<TListeEcranDsnDemo> l = {
        {"S21.G00.23.001", "Code de cotisation", {{"100", "RG cas général"}, {"260", "CSG/CRDS régime général"}}},
        {"S21.G00.23.002", "Qualifiant d'assiette", {{"920", "Autre assiette"}, {"921", "Assiette plafonnée"}}},
        {"S21.G00.15.004", "Personnel couvert", {{"01", "Ensemble du personnel"}, {"02", "Une partie du personnel"}}},
    };
    return l;
}

void TOrganismesEcransDsnDemo::Completer(TAccesDonneesDsn& Acces, qint64 Dsn)
{
    const auto versements = Lire(Acces, u"Versement", Dsn);
    if (!versements.empty()) {
        const qint64 premier = Id(versements.front());
        // Stays 0 when the declaration has no link to a body of type 01, and the second branch
        // below is then skipped.
        const qint64 agircArrco = Id(LienVers(Acces, Dsn, u"01"_s));
        for (const auto& b : Lire(Acces, u"BaseAssujettie", Dsn)) {
            if (b->Valeur(u"VersementId").value<qint64>() != premier)
                continue;
            const double assiette = b->Valeur(u"MontantCalc").toDouble();
            // Tested first, so a base with an affiliation never receives the pair of contributions
            // below, even with code 02.
            if (b->Valeur(u"AffiliationPrevId").value<qint64>() != 0) {
                // The provident base names its body: its contribution none.
                Sauver(Acces, u"CotisationProportionnelle",
                       {{u"BaseAssujettieId", Id(b)},
                        {u"Code", u"072"_s},
                        {u"AssMontantCalc", assiette},
                        {u"TxCotCalc", 1.5},
                        {u"CotMontantCalc", Centimes(assiette * 0.015)},
                        {u"DeclarationContratCaisseId", 0}});
            } else if (agircArrco && b->Valeur(u"Code").toString() == u"02") {
                // Two contributions on the same base, both naming the link. A base of 2000.00
                // gives 63.00 at 3.15 % and 17.20 at 0.86 %.
                for (const auto& [code, taux] : {std::pair{u"076"_s, 3.15}, std::pair{u"075"_s, 0.86}})
                    Sauver(Acces, u"CotisationProportionnelle",
                           {{u"BaseAssujettieId", Id(b)},
                            {u"Code", code},
                            {u"AssMontantCalc", assiette},
                            {u"TxCotCalc", taux},
                            {u"CotMontantCalc", Centimes(assiette * taux / 100)},
                            {u"DeclarationContratCaisseId", agircArrco}});
            }
        }
    }

    // The URSSAF slip's first aggregated contribution, entered otherwise.
    const TTableDsn& agregees = *TablesBaseDsn::Table(u"CotisationAgregee");
    // Slips without aggregated contributions are passed over, and the loop stops after the first
    // one that has some.
    for (const auto& bordereau : Lire(Acces, u"BordereauCotisation", Dsn)) {
        const auto cotisations =
            Acces.LirePar(agregees, {{TAccesDonneesDsn::Colonne(agregees, u"BordereauCotisationId"_s), Id(bordereau)}});
        if (cotisations.empty())
            continue;
        const auto& c = cotisations.front();
        // The entered amount is a text with a decimal comma, 12 above the computed one: 1250.50
        // becomes "1262,50". The computed amount is kept, so the two can be compared.
        c->Definir(u"CotMontantSaisi",
                   QString::number(c->Valeur(u"CotMontantCalc").toDouble() + 12, 'f', 2).replace(u'.', u','));
        Acces.Sauver(agregees, *c);
        break;
    }

    const auto dsn = Acces.Recup(*TablesBaseDsn::Table(u"Dsn"), Dsn);
    if (!dsn)
        return;
    const QVariant etablissement = dsn->Valeur(u"EtablissementId");
    ContratNonDeclare(Acces, etablissement, LienVers(Acces, Dsn, u"09"_s), ReferenceComplementaire(),
                      u"Prévoyance cadres"_s);
    ContratNonDeclare(Acces, etablissement, LienVers(Acces, Dsn, u"01"_s), ReferenceAutre(), u"AGIRC-ARRCO cadres"_s);
}
