/*
 * Reports a client file's production for one period to the progress tracking of the
 * client-management component. Envoyer opens a session through the wrapper, declares the families
 * and codes, queues the counts from the file's base and from the DSN facade, then applies them
 * together. The steps share the wrapper, the period and its last day, so the Envoyer methods for
 * each kind of document work only between a successful Ouvrir and the final reset. Counts go out
 * per establishment, identified by its NIC, apart from the work-stoppage DSN, which are counted
 * for the whole file.
 */
#include "console/gestion/AvancementProduction.h"

#include "console/gestion/BasesGestion.h"
#include "dsn/bridge/facade/GestionDsnCom.h"
#include "console/gestion/GestionPeriode.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/dates/QELDateHeure.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELValSQL.h"

namespace {

// One production code to declare. Famille must be the Code of an entry in Familles, and Code must
// match the literal that the sending methods pass to Valeur.
struct TCodeProduction
{
    const char* Famille;
    const char* Code;
    const char* Libelle;
    const char* Description;
};

struct TFamilleProduction
{
    const char* Code;
    const char* Libelle;
};

const TFamilleProduction Familles[] = {
    {"AP_BULL", "QEL Paie Bulletins"},
    {"AP_DSN", "QEL Paie DSN"},
    {"AP_DOC", "QEL Paie Documents"},
};

// A code added here is only declared; it gets a value only if one of the sending methods also
// queues one for it.
const TCodeProduction Codes[] = {
    {"AP_BULL", "AP_BULL", "Nombre de bulletins", "Bulletins"},
    {"AP_BULL", "AP_BULL_RATT", "Nombre de bulletins de rattachement", "Bulletins de rattachement"},
    {"AP_DSN", "AP_DSN_MENS", "Nombre de DSN mensuelle", "DSN Mensuelle"},
    {"AP_DSN", "AP_DSN_MENS_AR", "Nombre de DSN mensuelle annule et remplace", "DSN Mensuelle Annule et Remplace"},
    {"AP_DSN", "AP_DSN_FC", "Nombre de DSN fin de contrat", "DSN Fin de Contrat"},
    {"AP_DSN", "AP_DSN_AT", "Nombre de DSN AT hors accident", "DSN AT"},
    {"AP_DSN", "AP_DSN_AT_ACC", "Nombre de DSN AT accident", "DSN AT Accident"},
    {"AP_DSN", "AP_DSN_NEANT", "Nombre de DSN normal sans indiv", "DSN à Néant"},
    {"AP_DOC", "AP_DOC_DPAE", "Nombre de déclaration préalable à l’embauche", "DPAE"},
};

// The labels in the tables hold accented letters, so they must be decoded as UTF-8 and not as
// Latin-1.
QString U(const char* Texte)
{
    return QString::fromUtf8(Texte);
}

QString Champ(TQELQuery& Query, const char* Nom)
{
    return Query.FieldByName(QLatin1String(Nom))->AsString();
}

// An empty sum counts 0.
int Nombre(TQELQuery& Query, const char* Nom)
{
    const TField* champ = Query.FieldByName(QLatin1String(Nom));
    return champ->IsNull() ? 0 : champ->AsInteger();
}

// Traiter receives no argument: it reads the current row through the query it has captured. An
// empty result never calls it, so nothing is sent for an establishment without rows.
template <class F>
void Parcourir(TQELQuery& Query, F Traiter)
{
    for (Query.First(); !Query.Eof(); Query.Next())
        Traiter();
}

} // namespace

TAvancementProduction::TAvancementProduction(const QString& CodeDossier, const QString& Periode)
    : FCodeDossier(CodeDossier), FPeriode(Periode)
{
    // Text that is not a number raises here, before the range test. That test still needs the
    // size: "20243" would otherwise pass as month 3 of 2024.
    const int annee = StrToInt(Periode.left(4));
    const int mois = StrToInt(Periode.mid(4, 2));
    if (Periode.size() != 6 || mois < 1 || mois > 12 || annee < 1)
        throw EConvertError(QStringLiteral("'%1' n'est pas une période correcte").arg(Periode));
    // The day is padded to two digits after the period: "202402" gives "20240229", 2024 being a
    // leap year.
    FDernierJour = Periode + QString::number(QELDateHeure::NbJoursMois(mois, annee)).rightJustified(2, u'0');
}

TAvancementProduction::~TAvancementProduction() = default;

void TAvancementProduction::TraiterAvancementProduction(const QString& CodeDossier, const QString& Periode)
{
    TAvancementProduction avancement(CodeDossier, Periode);
    avancement.Envoyer();
}

void TAvancementProduction::PousserProductionDossier(const QString& CodeDossier)
{
    // An empty period means the file has none open, and nothing is created or sent.
    const QString periode = TGestionAD::PeriodeEnCoursDossier(CodeDossier);
    if (!periode.isEmpty())
        TraiterAvancementProduction(CodeDossier, periode);
}

bool TAvancementProduction::Ouvrir()
{
    // Logs the reason and returns false, so each failed step can leave Ouvrir with a single
    // return.
    const auto refus = [&](const QString& Message) {
        // Nothing is shown to the user closing a tab, but the lost report
        // must leave a trace.
        QELLog::SignalerSansEchec(QStringLiteral("%1 : avancement de production du dossier %2 (%3) non envoyé : %4")
                                      .arg(Classe, FCodeDossier, FPeriode, Message));
        return false;
    };
    AvancementOrsaClient = TDialogueOrsaClient::CreerObjetDialogue<TAvancementOrsaClientBase>(true, true);
    if (!AvancementOrsaClient)
        return refus(QStringLiteral("le suivi d'avancement du composant n'a pas pu être créé."));
    TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    if (!facade)
        return refus(QStringLiteral("le composant de gestion des clients n'est pas chargé."));
    // The order matters: the file code is set only after the login succeeds, thanks to the
    // short-circuit, and MessageErreur then describes whichever of the two calls failed.
    if (!AvancementOrsaClient->Connecter(facade->CodeCollab(), facade->MotDePasse(), facade->GetAdresseOrsa(),
                                         facade->GetBaseOrsa())
        || !AvancementOrsaClient->DefinirCodeDossier(FCodeDossier))
        return refus(AvancementOrsaClient->MessageErreur());
    return true;
}

void TAvancementProduction::Envoyer()
{
    // The wrapper is freed in every case: here, or with the instance when a
    // database error goes to the caller.
    if (Ouvrir()) {
        // Declarations come before the values that use their codes, and Applique comes last. A
        // database error in between leaves the method before Applique, so the values already
        // queued are not applied.
        DeclarerFamillesEtCodes();
        EnvoyerBulletins();
        EnvoyerDsn();
        EnvoyerDsnAt();
        EnvoyerDocuments();
        AvancementOrsaClient->Applique();
    }
    AvancementOrsaClient.reset();
}

// The answers of the declarations are not tested: the component decides
// how repeated ones merge, and the report goes on.
void TAvancementProduction::DeclarerFamillesEtCodes()
{
    // Families first, since each code names the family it belongs to.
    for (const TFamilleProduction& f : Familles)
        AvancementOrsaClient->AjouterFamille(U(f.Code), U(f.Libelle), TypeFamille, SousTypeFamille);
    for (const TCodeProduction& c : Codes)
        AvancementOrsaClient->AjouterCode(U(c.Famille), U(c.Code), U(c.Libelle), U(c.Description), true, false);
}

void TAvancementProduction::Valeur(const QString& CodeProd, const QString& Nic, int Nombre, const QString& DatePrevue)
{
    // The period is the same for every value of the report; only the code, the establishment, the
    // count and the date vary.
    AvancementOrsaClient->AjouterValeur(CodeProd, FPeriode, Nic, QString(), Nombre, DatePrevue, QString(), QString(), 0,
                                        0, QString(), 0);
}

void TAvancementProduction::EnvoyerBulletins()
{
    // A payslip counts as normal when its state is 5 and its regularisation period is empty, and
    // as a regularisation as soon as that period is filled in, whatever its state. Three rows,
    // state 5 without a period, state 3 without one and state 3 with "202401", give 1 and 1: the
    // second counts nowhere.
    const auto q =
        qelgestion::BaseDossier(FCodeDossier)
            .CreerQuery(QStringLiteral("select BUL_DATE_FIN, E.ETAB_ID, E.ETAB_NIC, sum(CASE WHEN DSB_I_BUL_ETAT = 5 "
                                       "and DSB_PERIODE_REGUL = '' THEN 1 ELSE 0 END) as NB_BULL, sum(CASE WHEN "
                                       "DSB_PERIODE_REGUL != '' THEN 1 ELSE 0 END) as NB_BULL_RATT from "
                                       "DONNEES_ZOVIVIVAZUD_BULLETIN as DSB inner join BULLETIN as B on DSB.BUL_ID = "
                                       "B.BUL_ID inner join CONTRAT as CTT on CTT.CTT_ID = DSB.CTT_ID inner join "
                                       "ETABLISSEMENT as E on CTT.ETAB_ID = E.ETAB_ID where DSB.DSB_PERIODE=")
                        + QELValSQLJet::Texte(FPeriode) + QStringLiteral(" group by CTT.ETAB_ID;"));
    Parcourir(*q, [&] {
        const QString nic = Champ(*q, "ETAB_NIC");
        // Payslips are dated by their own end date, whereas the other counts use the last day of
        // the period.
        const QString date = Champ(*q, "BUL_DATE_FIN");
        Valeur(QStringLiteral("AP_BULL"), nic, Nombre(*q, "NB_BULL"), date);
        Valeur(QStringLiteral("AP_BULL_RATT"), nic, Nombre(*q, "NB_BULL_RATT"), date);
    });
}

void TAvancementProduction::EnvoyerDsn()
{
    // Every tracking row counts, superseded ones included.
    const auto q =
        qelgestion::BaseDossier(FCodeDossier)
            .CreerQuery(QStringLiteral("select DSD_PERIODE as PERIODE, E.ETAB_ID, E.ETAB_NIC, sum(CASE WHEN "
                                       "DSD_NATURE = 01 THEN 1 ELSE NULL END) as NB_DSN_MENS, sum(CASE WHEN "
                                       "DSD_NATURE = 01 and DSD_TYPE = 03 THEN 1 ELSE NULL END) as NB_DSN_MENS_AR, "
                                       "sum(CASE WHEN DSD_NATURE = 02 or DSD_NATURE = 07 THEN 1 ELSE NULL END) as "
                                       "NB_DSN_FC, sum(CASE WHEN DSD_TYPE = 02 THEN 1 ELSE NULL END) as NB_DSN_NEANT "
                                       "from DONNEES_ZOVIVIVAZUD_DSN as DSD inner join ETABLISSEMENT as E on "
                                       "DSD.ETAB_ID = E.ETAB_ID where DSD.DSD_PERIODE=")
                        + QELValSQLJet::Texte(FPeriode) + QStringLiteral(" group by E.ETAB_ID;"));
    // The counts overlap: a row of nature 01 and type 03 adds to both the monthly count and the
    // cancel-and-replace one, and type 02 counts as nil whatever its nature. Rows (01, 01), (01,
    // 03) and (07, 01) give 2 monthly, 1 replacement, 1 end of contract and 0 nil. A sum with no
    // match is null, which Nombre turns into 0.
    Parcourir(*q, [&] {
        const QString nic = Champ(*q, "ETAB_NIC");
        Valeur(QStringLiteral("AP_DSN_MENS"), nic, Nombre(*q, "NB_DSN_MENS"), FDernierJour);
        Valeur(QStringLiteral("AP_DSN_MENS_AR"), nic, Nombre(*q, "NB_DSN_MENS_AR"), FDernierJour);
        Valeur(QStringLiteral("AP_DSN_FC"), nic, Nombre(*q, "NB_DSN_FC"), FDernierJour);
        Valeur(QStringLiteral("AP_DSN_NEANT"), nic, Nombre(*q, "NB_DSN_NEANT"), FDernierJour);
    });
}

void TAvancementProduction::EnvoyerDsnAt()
{
    TOrsaClientZovivivazud& facade = ObtenirOrsaClientCharge(Classe + QStringLiteral(".EnvoyerDsnAt()"));
    const std::unique_ptr<Dossier> dossier = facade.RecupererDossierComplet(FCodeDossier);
    // Without the full file record there is neither SIRET nor address id, so these two values are
    // left out and the rest of the report goes on.
    if (!dossier)
        return;
    const QString siret = dossier->SIRET();
    int nbAt = 0;
    int nbAtAcc = 0;
    // The counts are filled through nbAt and nbAtAcc, and a refusal queues nothing rather than two
    // zeros. An address id that is not a number raises from StrToInt64 and ends the whole report.
    if (!TGestionDsnCom::GetInstance().CompterDsnAt(ObtenirServeurQELPaie().GetSchemaDsn(FCodeDossier), FCodeDossier,
                                                 FPeriode, nbAt, nbAtAcc, StrToInt64(dossier->adrid())))
        return;
    // The NIC is the last five digits of the SIRET: "12345678900012" gives "00012". The whole
    // file's count is therefore attached to the establishment of the file's own SIRET.
    const QString nic = siret.right(5);
    Valeur(QStringLiteral("AP_DSN_AT"), nic, nbAt, FDernierJour);
    Valeur(QStringLiteral("AP_DSN_AT_ACC"), nic, nbAtAcc, FDernierJour);
}

void TAvancementProduction::EnvoyerDocuments()
{
    // Only contracts with a payslip row in the period are looked at, through the join. The
    // declaration flag is summed as a number, and a null sum is sent as 0.
    const auto q =
        qelgestion::BaseDossier(FCodeDossier)
            .CreerQuery(QStringLiteral("select sum(CTT_B_DPAE_EFFECTUEE) as NB_DPAE, E.ETAB_ID, E.ETAB_NIC from "
                                       "DONNEES_ZOVIVIVAZUD_BULLETIN as DSB inner join CONTRAT as CTT on CTT.CTT_ID "
                                       "= DSB.CTT_ID inner join ETABLISSEMENT as E on CTT.ETAB_ID = E.ETAB_ID where "
                                       "DSB.DSB_PERIODE=")
                        + QELValSQLJet::Texte(FPeriode) + QStringLiteral(" group by E.ETAB_ID;"));
    Parcourir(
        *q, [&] { Valeur(QStringLiteral("AP_DOC_DPAE"), Champ(*q, "ETAB_NIC"), Nombre(*q, "NB_DPAE"), FDernierJour); });
}
