/*
 * Gives the closing check and the period reset their cases: exemption lines, salary advances with
 * refund lines and effective hours in the first client file with payroll, then a shortened
 * progress table for the second. All of it runs in one transaction. The open payslips met while
 * the exemption lines are written go into a list, which later decides where the refunds and the
 * hours land. Contracts and payslips are looked up, not created, so they must already be in the
 * file's base.
 */
#include "demo/generateur/PartieReinitialisationDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/InsertionsDemo.h"
#include "demo/generateur/PaieDossierDemo.h"

namespace {

// Amounts are counted in ten-thousandths of a euro: 150 euros become 1500000.
QVariant Euros(qint64 Euros)
{
    return QVariant::fromValue(TMontant{Euros * 10000});
}

// The first contract of the establishment with a payslip in the period, 0
// when none.
int PremierContrat(TQELConnexionMySQL& Cnx, const QString& Base, int EtabId, const QString& Periode)
{
    // The join leaves out contracts without a payslip in the period. Taking the lowest id makes
    // the choice the same on each run over the same rows.
    const QList<QStringList> l =
        Cnx.Lignes(QStringLiteral("SELECT c.CTT_ID FROM `%1`.CONTRAT c JOIN `%1`.BULLETIN b ON b.CTT_ID = c.CTT_ID "
                                  "WHERE c.ETAB_ID = %2 AND b.BUL_PERIODE = '%3' ORDER BY c.CTT_ID LIMIT 1")
                       .arg(Base)
                       .arg(EtabId)
                       .arg(Periode));
    return l.isEmpty() ? 0 : l.first().value(0).toInt();
}

} // namespace

void TPartieReinitialisationDemo::Generer(TContexteDemo& C)
{
    TQELConnexionMySQL& cnx = C.Connexion;
    const TOptionsDemo& o = C.Options;
    // The open period is the last of the list, which must not be empty. For 202503 the year starts
    // at 20250101.
    const QString periode = C.Periodes.back();
    const QString debutAnnee = periode.left(4) + QStringLiteral("0101");
    const qint64 plafond = PlafondDemo(periode.left(4).toInt());
    // These point into C.Dossiers, so that list must not change while they are used. Its order
    // decides which file is the first and which the second.
    std::vector<const TDossierDemo*> paie;
    for (const TDossierDemo& d : C.Dossiers)
        if (d.AvecPaie)
            paie.push_back(&d);
    // Leaves before the transaction is opened, so without a payroll file nothing is written.
    if (paie.empty())
        return;
    const TDossierDemo& d = *paie.front();
    const QString base = (o.Prefixe + TInstallationBases::NomBaseDossier(d.Code)).toLower();

    TTransactionDemo t(cnx);
    std::vector<int> bulletinsOuverts;
    {
        // The block ends this batch before another one, with other columns, is opened on the same
        // table further down.
        TInsertionsDemo lignes(cnx, base, QStringLiteral("LIGNE_BULLETIN"),
                               {"BUL_ID", "RUB_ID", "LB_LIBELLE", "LB_R_MT_9"});
        for (size_t e = 0; e < d.Etablissements.size() && e < 2; ++e) {
            const int contrat = PremierContrat(cnx, base, d.Etablissements[e].Id, periode);
            if (contrat == 0)
                continue;
            // The type follows the establishment's position, not the contracts found: when the
            // first establishment has none, the second still gets 58.
            const bool jei = e == 0;
            cnx.Executer(QStringLiteral("UPDATE `%1`.CONTRAT SET CTT_TYPE_EXO = '%2' WHERE CTT_ID = %3")
                             .arg(base, jei ? QStringLiteral("57") : QStringLiteral("58"))
                             .arg(contrat));
            for (const QStringList& b : cnx.Lignes(QStringLiteral("SELECT BUL_ID, BUL_PERIODE FROM `%1`.BULLETIN "
                                                                  "WHERE CTT_ID = %2 AND BUL_DATE_DEB >= '%3' AND "
                                                                  "BUL_DATE_DEB <= '%4' ORDER BY BUL_ID")
                                                       .arg(base)
                                                       .arg(contrat)
                                                       .arg(debutAnnee, periode + QStringLiteral("31")))) {
                // With a ceiling of 4000, the open JEI month gets 4000 * 5 * 12 + 1000 = 241000
                // euros and the earlier ones 100 each; JEU months get 500.
                const bool ouvert = b.value(1) == periode;
                if (ouvert)
                    bulletinsOuverts.push_back(b.value(0).toInt());
                // The JEI establishment's open month takes it over the year's
                // limit on its own.
                const qint64 montant = jei ? (ouvert ? plafond * 5 * 12 + 1000 : 100) : 500;
                lignes.Ajouter({b.value(0).toInt(), jei ? 2360 : 2364,
                                jei ? QStringLiteral("Exonération JEI") : QStringLiteral("Exonération JEU"),
                                Euros(montant)});
            }
        }
    }
    // Without an open payslip there is nothing to carry a refund, so advances and hours are left
    // out too; the progress rows below are still handled.
    if (!bulletinsOuverts.empty()) {
        {
            TInsertionsDemo avances(cnx, base, QStringLiteral("AVANCE_SAISIE_SALAIRE"),
                                    {"ASS_ID", "ASS_R_MTT_REMBOURSE"});
            // The 150 euros equal the two refund lines below, 100 and 50. The ids 1 and 2 are
            // fixed, so the table must not hold them yet.
            avances.Ajouter({1, Euros(RembourseAvanceLignes)});
            avances.Ajouter({2, Euros(RembourseAvanceSeule)});
        }
        // Both refund lines name the first advance.
        TInsertionsDemo lignes(
            cnx, base, QStringLiteral("LIGNE_BULLETIN"),
            {"BUL_ID", "RUB_ID", "LB_LIBELLE", "LB_I_TABLE_LIEE", "LB_I_ID_TABLE_LIEE", "LB_R_MT_3"});
        // With one open payslip in the list, front and back are the same and both refund lines go
        // on it.
        const int premier = bulletinsOuverts.front();
        const int second = bulletinsOuverts.back();
        lignes.Ajouter({premier, 2400, QStringLiteral("Remboursement d'avance"), 1, 1, Euros(RemboursementLigne1)});
        lignes.Ajouter({second, 2400, QStringLiteral("Remboursement d'avance"), 1, 1, Euros(RemboursementLigne2)});
        lignes.Envoyer();
        // The month's own payslips, as the calculation service writes them.
        cnx.Executer(QStringLiteral("UPDATE `%1`.BULLETIN SET BUL_PERIODE_REGUL = NULL WHERE BUL_ID IN (%2, %3)")
                         .arg(base)
                         .arg(premier)
                         .arg(second));
        TInsertionsDemo heures(cnx, base, QStringLiteral("HEURES_EFFECTIVES"),
                               {"CTT_ID", "HEFF_DATE", "HEFF_B_MODIFIER"});
        // The list kept payslip ids, not contracts, so the contract is read back from the payslip.
        const int contrat =
            cnx.Lignes(QStringLiteral("SELECT CTT_ID FROM `%1`.BULLETIN WHERE BUL_ID = %2").arg(base).arg(premier))
                .value(0)
                .value(0)
                .toInt();
        heures.Ajouter({contrat, QString(periode + QStringLiteral("05")), 1});
        heures.Ajouter({contrat, QString(periode + QStringLiteral("06")), 0});
    }
    if (paie.size() >= 2) {
        const QString superviseur = (o.Prefixe + TInstallationBases::NomBaseZovivivazud()).toLower();
        // Rows marked as in progress stay, which leaves this file its open period.
        cnx.Executer(QStringLiteral("DELETE FROM `%1`.AVANCEMENT_DOSSIER WHERE ADR_ID = %2 AND AD_B_EN_COURS = 0")
                         .arg(superviseur)
                         .arg(paie[1]->AdrId));
    }
    // The batch for the hours has gone out of scope by now, ahead of the commit.
    t.Valider();
}
