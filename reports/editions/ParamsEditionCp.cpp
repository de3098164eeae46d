/*
 * Supplies what the paid-leave editions need on top of the general parameters: the labels of the
 * detail kinds and two database lookups. The closing month is read for the establishments selected
 * in the inherited filter list, so that selection must be settled before the call. The check for
 * the previous year reads another base and takes no account of the selection. Neither lookup keeps
 * its result; each call queries again.
 */
#include "reports/editions/ParamsEditionCp.h"

#include "data/bdd/QELBdd.h"
#include "data/tables/QELQuery.h"

#include <algorithm>
#include <vector>

// The name goes down as an argument because the base constructor already uses it in its error
// messages.
TParamsEditionCp::TParamsEditionCp(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie, TQELDataBase* BaseZovivivazud,
                                   const QString& RepTemp, const QString& RepCommun, const QString& RepBaseRef,
                                   const QString& CodeCabinet, const QString& RaisonSocCabinet,
                                   const QString& CodeDossier, const QString& RaisonSocDossier, const TPeriode& Periode,
                                   int IdEtabCourant)
    : TParamsEditionGen(QStringLiteral("TParamsEditionCp"), BaseDossier, BaseCPaie, BaseZovivivazud, RepTemp, RepCommun,
                        RepBaseRef, CodeCabinet, RaisonSocCabinet, CodeDossier, RaisonSocDossier, Periode,
                        IdEtabCourant)
{ }

const QStringList& TParamsEditionCp::LibellesPeriodesCp()
{
    static const QStringList libelles{QStringLiteral("Solde"), QStringLiteral("Détail (N, N-1 et solde)"),
                                      QStringLiteral("N-1 uniquement")};
    return libelles;
}

int TParamsEditionCp::ObtenirMoisCloture(bool& EstMoisClotureDifferent) const
{
    // An empty selection would leave "IN ()" in the statement, which is not valid standard SQL.
    if (!Etabs().PossedeFiltre())
        return 0;
    // Both columns in the establishments' order, the distinct months found
    // here: grouping on the month alone while ordering on the establishment
    // is refused under ONLY_FULL_GROUP_BY and names no first row.
    const auto requete = QELBdd::CreerRequete(
        BaseDossier(),
        QStringLiteral("SELECT ETAB_ID, PE_I_MOIS_CLOTURE FROM param_evenement WHERE ET_CODE = 1 AND ETAB_ID IN (%1) "
                       "ORDER BY ETAB_ID ASC")
            .arg(IdsEtabsSel()),
        true);
    // Kept in order of discovery, so the front is the month of the lowest ETAB_ID: 5, 12, 5 gives
    // {5, 12}, hence the flag set and 5 returned.
    std::vector<int> mois;
    TField* champ = requete->FieldByName(QStringLiteral("PE_I_MOIS_CLOTURE"));
    for (requete->First(); !requete->Eof(); requete->Next()) {
        const int m = champ->AsInteger();
        if (std::find(mois.begin(), mois.end(), m) == mois.end())
            mois.push_back(m);
    }
    if (mois.size() > 1)
        EstMoisClotureDifferent = true;
    if (!mois.empty())
        return mois.front();

    // Reached only when no selected establishment has a row with ET_CODE 1.
    const auto dossier = QELBdd::CreerRequete(
        BaseDossier(),
        QStringLiteral("SELECT PE_I_MOIS_CLOTURE FROM param_evenement WHERE ET_CODE = 1 AND ETAB_ID = 0"), true);
    dossier->First();
    return dossier->Eof() ? 0 : dossier->FieldByName(QStringLiteral("PE_I_MOIS_CLOTURE"))->AsInteger();
}

bool TParamsEditionCp::VerifierSiAnneeMoins1Existe(quint16 Annee, int AdresseDossier) const
{
    // AD_PERIODE is matched on its beginning: Annee 2024 gives LIKE "2023%", the last % being the
    // SQL wildcard.
    const auto requete = QELBdd::CreerRequete(
        BaseZovivivazud(),
        QStringLiteral("SELECT AD_ID FROM avancement_dossier WHERE ADR_ID = %1 AND AD_PERIODE LIKE \"%2%\"")
            .arg(AdresseDossier)
            .arg(int(Annee) - 1),
        true);
    requete->First();
    return !requete->Eof();
}
