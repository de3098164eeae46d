/*
 * Writes partial-activity test data in two transactions. The first adds rubrics 5030 and 5031 and
 * the two agreement values to the shared base, and the second puts lines on payslips of the first
 * client file that has payroll. The contract counter i drives every choice, through cycles of
 * different lengths (2, 3, 7 and 10), so a full combination comes back only after 210 contracts.
 * The client bases and their payslips must already exist, since the second step reads them.
 */
#include "demo/generateur/PartieActivitePartielleDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/InsertionsDemo.h"

#include <algorithm>

namespace {

// Takes ten-thousandths, the scale of every amount here: 1516700 is 151.67 and 350000 is 35.
QVariant Mt(qint64 DixMilliemes)
{
    return QVariant::fromValue(TMontant{DixMilliemes});
}

const QVariant Nul;

// The public schemes that the category table maps, one per contract in turn.
const char* const Dispositifs[] = {"61", "31", "03", "05", "07", "99", "64", "04", "06", ""};

} // namespace

// Periodes must not be empty, because the fallback indexes it without a check. With 12 periods it
// takes index 6, the seventh.
QString TPartieActivitePartielleDemo::Mois(const std::vector<QString>& Periodes)
{
    if (std::find(Periodes.begin(), Periodes.end(), QStringLiteral("202403")) != Periodes.end())
        return QStringLiteral("202403");
    return Periodes[Periodes.size() / 2];
}

void TPartieActivitePartielleDemo::Generer(TContexteDemo& C)
{
    TQELConnexionMySQL& cnx = C.Connexion;
    const TOptionsDemo& o = C.Options;
    const QString mois = Mois(C.Periodes);
    const int annee = mois.left(4).toInt();
    const int m = mois.mid(4, 2).toInt();
    const QString commune = (o.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
    {
        TTransactionDemo t(cnx);
        TInsertionsDemo rub(cnx, commune, QStringLiteral("RUBRIQUE"),
                            {"RUB_ID", "RUB_LIB", "RUB_LIB_LONG", "RUB_B_IMPRIMER"});
        rub.Ajouter({5030, QStringLiteral("Aménagement activité partielle"),
                     QStringLiteral("Forme d'aménagement de l'activité partielle"), 0});
        rub.Ajouter({5031, QStringLiteral("Taux horaire activité partielle"),
                     QStringLiteral("Taux horaire de l'activité partielle"), 0});
        // Variable 33: a monthly duration on one agreement, a weekly one on
        // the other, whose monthly base is written 0 so that the general
        // value's base does not show through; without agreement the general
        // value's 151.67 hours a month.
        TInsertionsDemo vc(cnx, commune, QStringLiteral("VARIABLE_CONVENTIONNELLE"),
                           {"PC_CODE", "TB_CODE", "VC_I_CODE", "VC_I_ANNEE", "VC_I_MOIS", "VC_B_CRDS", "VC_R_BASE_SAL",
                            "VC_R_TX_SAL"});
        vc.Ajouter({ConvMens, QString(), 33, annee, m, 0, Mt(1516700), Nul});
        vc.Ajouter({ConvHebdo, QString(), 33, annee, m, 0, Mt(0), Mt(350000)});
        t.Valider();
    }
    for (const TDossierDemo& d : C.Dossiers) {
        // i restarts with each file, but only Index 0 passes, so the contract cycles run once.
        if (d.Index != 0 || !d.AvecPaie)
            continue;
        const QString base = (o.Prefixe + TInstallationBases::NomBaseDossier(d.Code)).toLower();
        TTransactionDemo t(cnx);
        // Ordering by contract puts a contract's payslips side by side, which the duplicate test
        // below relies on. The lowest BUL_ID comes first and is the one kept.
        const QList<QStringList> bulletins =
            cnx.Lignes(QStringLiteral("SELECT B.BUL_ID, B.CTT_ID, C.SAL_ID FROM `%1`.BULLETIN B JOIN `%1`.CONTRAT C ON "
                                      "C.CTT_ID = B.CTT_ID WHERE B.BUL_PERIODE = '%2' ORDER BY B.CTT_ID, B.BUL_ID")
                           .arg(base, mois));
        TInsertionsDemo lig(cnx, base, QStringLiteral("LIGNE_BULLETIN"),
                            {"BUL_ID", "RUB_ID", "LB_LIBELLE", "LB_R_MT_2", "LB_R_MT_7"});
        int i = -1;
        QString dernier;
        for (const QStringList& b : bulletins) {
            if (b[1] == dernier)
                continue; // one payslip per contract carries the lines
            dernier = b[1];
            // Advances only for a kept payslip, so i counts contracts and agrees with
            // CodeAmenagement and Croise.
            ++i;
            const int code = CodeAmenagement(i);
            const qint64 taux = 116500 + qint64(i) * 2500; // 11.65 € and up
            // For i = 1 the code 4 goes to rubric 5031 as 40000, and the rate 119000 (11.90) goes
            // to 5030.
            const bool croise = Croise(i);
            // The arrangement on one rubric, the rate on the other.
            lig.Ajouter(
                {b[0].toInt(), croise ? 5031 : 5030, QStringLiteral("Aménagement"), Nul, Mt(qint64(code) * 10000)});
            lig.Ajouter({b[0].toInt(), croise ? 5030 : 5031, QStringLiteral("Taux horaire"), Mt(taux), Nul});
            const char* dispositif = Dispositifs[static_cast<std::size_t>(i) % std::size(Dispositifs)];
            // Contracts 0, 3, 6 take the monthly agreement, 1, 4, 7 the weekly one, and 2, 5, 8
            // none.
            const QString conv = i % 3 == 2 ? QString() : (i % 3 == 1 ? ConvHebdo : ConvMens);
            cnx.Executer(
                QStringLiteral("UPDATE `%1`.CONTRAT SET CTT_DISPOSITIF_PUBLIC = %2, PC_CODE = %3 WHERE CTT_ID = %4")
                    .arg(base, cnx.Litteral(QString::fromLatin1(dispositif)), cnx.Litteral(conv), b[1]));
            if (i == 0)
                cnx.Executer(
                    QStringLiteral("UPDATE `%1`.SALARIE SET SAL_NIR = '%2', SAL_TITRE = 'Mme' WHERE SAL_ID = %3")
                        .arg(base, PlaceholderNir, b[2]));
        }
        t.Valider();
    }
}
