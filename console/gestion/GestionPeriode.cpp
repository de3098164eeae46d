#include "console/gestion/GestionPeriode.h"

#include "console/gestion/BasesGestion.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/serveur/RepriseConflits.h"
#include "console/serveur/VerrouRestauration.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELException.h"
#include "foundation/text/QELChaine.h"
#include "foundation/text/QELValSQL.h"

#include <QSet>

namespace {

QString Lit(const QString& Texte)
{
    return QELValSQLJet::Texte(Texte);
}

QString Id(int Valeur)
{
    return QString::number(Valeur);
}

// Every row of a query, in order.
template <class F>
void Parcourir(TQELQuery& Query, F Traiter)
{
    for (Query.First(); !Query.Eof(); Query.Next())
        Traiter();
}

int Entier(TQELQuery& Query, const char* Champ)
{
    return Query.FieldByName(QLatin1String(Champ))->AsInteger();
}

} // namespace

using namespace qelgestion;
using qelserveur::ReprendreSurConflit;

void TGestionPeriode::AnneeMois(const QString& PeriodeEnCoursDossier, int& Mois, int& Annee)
{
    Annee = QELChaine::ConvertirEnEntier(PeriodeEnCoursDossier.mid(0, 4), true);
    Mois = QELChaine::ConvertirEnEntier(PeriodeEnCoursDossier.mid(4, 2), true);
}

QString TGestionPeriode::PeriodePrecedente(const QString& Periode)
{
    int mois = 0, annee = 0;
    AnneeMois(Periode, mois, annee);
    if (--mois == 0) {
        mois = 12;
        --annee;
    }
    return Format(QStringLiteral("%.4d%.2d"), {annee, mois});
}

QString TGestionPeriode::PeriodeSuivante(const QString& Periode)
{
    int mois = 0, annee = 0;
    AnneeMois(Periode, mois, annee);
    if (++mois > 12) {
        mois = 1;
        ++annee;
    }
    return Format(QStringLiteral("%.4d%.2d"), {annee, mois});
}

QString TGestionPeriode::DateFormatAffichage(const QString& PeriodeEnCoursDossier)
{
    int mois = 0, annee = 0;
    AnneeMois(PeriodeEnCoursDossier, mois, annee);
    return FormatDateTime(QStringLiteral("mmmm yyyy"), EncodeDate(annee, mois, 1));
}

bool TGestionPeriode::TesterPeriodeExiste(int IdAdresse, const QString& PeriodeATester)
{
    return Superviseur().NbEnreg(QStringLiteral("select * from AVANCEMENT_DOSSIER where ADR_ID = ") + Id(IdAdresse)
                                 + QStringLiteral(" and AD_PERIODE = ") + Lit(PeriodeATester) + u';')
        > 0;
}

void TGestionPeriode::InsererAvancement(int IdAdresse, const QString& Periode)
{
    // The period goes as a number: checked as one first.
    const QString nombre = QString::number(StrToInt(Periode));
    Superviseur().ExecuterSQL(QStringLiteral("insert into AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE) values (")
                              + Id(IdAdresse) + QStringLiteral(", ") + nombre + QStringLiteral(");"));
}

void TGestionPeriode::CreerPeriode(const QString& CodeDossier, int IdAdresse, const QString& PeriodeACreer)
{
    // The tracking rows first, in a transaction that checks the restore
    // lock and may run again; the progress row, once they are there.
    ReprendreSurConflit(QStringLiteral("La création de la période ") + PeriodeACreer, CodeDossier, [&] {
        TQELPaieDossier& dossier = BaseDossier(CodeDossier);
        dossier.Base()->BlocTransactionnel([&] {
            TVerrouRestauration::Verifier(dossier.Base());
            InsererSuiviPeriode(CodeDossier, PeriodeACreer);
        });
    });
    InsererAvancement(IdAdresse, PeriodeACreer);
}

void TGestionPeriode::MiseAJourAvancementDossier(int IdAdresse, const QString& Periode)
{
    Superviseur().ExecuterSQL(QStringLiteral("UPDATE AVANCEMENT_DOSSIER SET AD_B_EN_COURS = (AD_PERIODE = ")
                              + Lit(Periode) + QStringLiteral(") WHERE (ADR_ID = ") + Id(IdAdresse)
                              + QStringLiteral(");"));
}

void TGestionPeriode::DiminuerNbDSNTotal(int IdAdresse, const QString& Periode)
{
    Superviseur().ExecuterSQL(
        QStringLiteral("UPDATE AVANCEMENT_DOSSIER SET AD_NB_DSN_TOTAL = AD_NB_DSN_TOTAL - 1 WHERE (ADR_ID = ")
        + Id(IdAdresse) + QStringLiteral(") and (AD_PERIODE = ") + Lit(Periode) + QStringLiteral(");"));
}

int TGestionPeriode::RemplirStringListPeriode(int IdAdresse, QStringList& ListePeriode)
{
    ListePeriode.clear();
    auto q =
        Superviseur().CreerQuery(QStringLiteral("select distinct AD_PERIODE from AVANCEMENT_DOSSIER where ADR_ID = ")
                                 + Id(IdAdresse) + QStringLiteral(" order by AD_PERIODE asc"));
    Parcourir(*q, [&] { ListePeriode.append(q->FieldByName(QStringLiteral("AD_PERIODE"))->AsString()); });
    const QString enCours = TGestionAD::PeriodeEnCoursDossier(IdAdresse);
    const qsizetype index = enCours.isEmpty() ? -1 : ListePeriode.indexOf(enCours);
    if (index < 0)
        throw EQELException(QStringLiteral("TGestionPeriode.RemplirStringListPeriode()"),
                            QStringLiteral("La période courante du dossier n'a pas été trouvée dans l'avancement "
                                           "du dossier"));
    return static_cast<int>(index);
}

namespace {

// The contracts of period P (a literal) that have no tracking row for it.
QString SansSuiviPeriode(const QString& P)
{
    return QStringLiteral(" from CONTRAT where ((CTT_DATE_ENTREE <= ") + P
        + QStringLiteral(") and (CTT_DATE_ENTREE <> \"\")) and (CTT_DATE_SORTIE >= ") + P
        + QStringLiteral(" or CTT_DATE_SORTIE = \"\" or CTT_ID in (select CTT_ID from BULLETINS_ANNULES_OU_OUBLIES "
                         "where BAO_PERIODE_BULLETIN_ANNULATION = ")
        + P + QStringLiteral(")) and CTT_ID not in(select CTT_ID from DONNEES_ZOVIVIVAZUD_BULLETIN where DSB_PERIODE = ")
        + P + u')';
}

// Tracking rows whose contract is gone or never entered.
const QString SuiviOrphelin = QStringLiteral(
    " from DONNEES_ZOVIVIVAZUD_BULLETIN where CTT_ID not in(select CTT_ID from CONTRAT where CTT_DATE_ENTREE <> \"\")");

} // namespace

void TGestionPeriode::InsererSuiviPeriode(const QString& CodeDossier, const QString& Periode)
{
    const QString p = Lit(Periode);
    BaseDossier(CodeDossier)
        .ExecuterSQL(QStringLiteral("insert into DONNEES_ZOVIVIVAZUD_BULLETIN (DSB_PERIODE, CTT_ID) select ") + p
                     + QStringLiteral(", CTT_ID") + SansSuiviPeriode(p) + u';');
}

void TGestionPeriode::SupprimerSuiviOrphelin(const QString& CodeDossier)
{
    BaseDossier(CodeDossier).ExecuterSQL(QStringLiteral("delete") + SuiviOrphelin + u';');
}

void TGestionPeriode::MiseAJourDSB(const QString& CodeDossier, const QString& Periode)
{
    ReprendreSurConflit(QStringLiteral("La mise à jour du suivi des bulletins"), CodeDossier, [&] {
        TQELPaieDossier& dossier = BaseDossier(CodeDossier);
        dossier.Base()->BlocTransactionnel([&] {
            TVerrouRestauration::Verifier(dossier.Base());
            InsererSuiviPeriode(CodeDossier, Periode);
            SupprimerSuiviOrphelin(CodeDossier);
        });
    });
}

void TGestionPeriode::MiseAJourDSB(const QString& CodeDossier)
{
    ReprendreSurConflit(QStringLiteral("La mise à jour du suivi des bulletins"), CodeDossier,
                        [&] { MiseAJourSuivi(CodeDossier); });
}

void TGestionPeriode::MiseAJourSuivi(const QString& CodeDossier)
{
    TQELPaieDossier& dossier = BaseDossier(CodeDossier);
    dossier.Base()->BlocTransactionnel([&] {
        TVerrouRestauration::Verifier(dossier.Base());
        // A recount mostly finds the tracking rows complete. The insert and
        // the delete lock every row they scan until the commit, so that many
        // sessions recounting one file would queue behind each other: plain
        // reads, which lock nothing, look first, and only what they find
        // missing or orphaned is written (the writes check again under
        // their locks).
        auto q = dossier.CreerQuery(QStringLiteral("select distinct DSB_PERIODE from DONNEES_ZOVIVIVAZUD_BULLETIN;"));
        Parcourir(*q, [&] {
            const QString periode = q->FieldByName(QStringLiteral("DSB_PERIODE"))->AsString();
            if (!dossier.CreerQuery(QStringLiteral("select 1") + SansSuiviPeriode(Lit(periode))
                                    + QStringLiteral(" limit 1;"))
                     ->IsEmpty())
                InsererSuiviPeriode(CodeDossier, periode);
        });
        if (!dossier.CreerQuery(QStringLiteral("select 1") + SuiviOrphelin + QStringLiteral(" limit 1;"))->IsEmpty())
            SupprimerSuiviOrphelin(CodeDossier);
    });
}

void TGestionPeriode::MajAVANCMENT_DOSSIER(const QString& CodeDossier, int IdAdresse, bool AppelDepuisErreur)
{
    ReprendreSurConflit(QStringLiteral("La mise à jour de l'avancement"), CodeDossier,
                        [&] { MajAvancement(CodeDossier, IdAdresse, AppelDepuisErreur); });
}

void TGestionPeriode::MajAvancement(const QString& CodeDossier, int IdAdresse, bool AppelDepuisErreur)
{
    MiseAJourSuivi(CodeDossier);
    TQELPaieDossier& dossier = BaseDossier(CodeDossier);
    // The counters are the file's too: not while it is being restored.
    TVerrouRestauration::VerifierSansTransaction(dossier.Base());

    // Only the file's progress rows are read, so the cost follows the file,
    // not the firm; an in-memory index on the key finds a period among them.
    std::unique_ptr<TQELQuery> avancement;
    const auto ouvrir = [&] {
        avancement = QELBdd::CreerRequete(
            Superviseur().Base(), QStringLiteral("select * from AVANCEMENT_DOSSIER where ADR_ID = ") + Id(IdAdresse),
            false);
        avancement->SetRequestLive(true);
        avancement->Open();
        avancement->AddIndex(QStringLiteral("KEY"), QStringLiteral("ADR_ID;AD_PERIODE"), 0);
        avancement->SetIndexName(QStringLiteral("KEY"));
    };
    ouvrir();

    // A row that cannot be written: the whole update runs again once from
    // fresh rows, then this loop goes on with its next row; a failure
    // during that second run goes to the caller.
    const auto ecrire = [&](const QString& Periode, const std::function<void()>& Affecter) {
        if (!avancement->FindKey({IdAdresse, Periode}))
            return;
        try {
            avancement->Edit();
            Affecter();
            avancement->Post();
        } catch (const std::exception&) {
            if (AppelDepuisErreur)
                throw;
            avancement->Cancel();
            MajAvancement(CodeDossier, IdAdresse, true);
            ouvrir();
        }
    };
    const auto affecter = [&](const char* Champ, int Valeur) {
        avancement->FieldByName(QLatin1String(Champ))->SetAsInteger(Valeur);
    };

    auto bulletins = dossier.CreerQuery(QStringLiteral(
        "select DSB_PERIODE as PERIODE, (select count(*) from DONNEES_ZOVIVIVAZUD_BULLETIN where DSB_PERIODE = PERIODE "
        "and DSB_PERIODE_REGUL = \"\") as NB_SAL, (select count(*) from DONNEES_ZOVIVIVAZUD_BULLETIN where DSB_PERIODE "
        "= PERIODE) as NB_BUL_TOTAL,(select count(*) from DONNEES_ZOVIVIVAZUD_BULLETIN where DSB_I_BUL_ETAT >= 4 and "
        "DSB_PERIODE = PERIODE) as NB_BUL_CALC, (select count(*) from DONNEES_ZOVIVIVAZUD_BULLETIN where "
        "DSB_DATE_BUL_VALIDATION <> \"\" and DSB_PERIODE = PERIODE) as NB_BUL_VALID, (select count(*) from "
        "DONNEES_ZOVIVIVAZUD_BULLETIN where DSB_DATE_BUL_VIREMENT <> \"\" and DSB_PERIODE = PERIODE) as NB_BUL_VIR "
        "from DONNEES_ZOVIVIVAZUD_BULLETIN group by DSB_PERIODE;"));
    Parcourir(*bulletins, [&] {
        ecrire(bulletins->FieldByName(QStringLiteral("PERIODE"))->AsString(), [&] {
            affecter("AD_I_NB_SAL", Entier(*bulletins, "NB_SAL"));
            affecter("AD_NB_BUL_TOTAL", Entier(*bulletins, "NB_BUL_TOTAL"));
            affecter("AD_NB_BUL_CALCULER", Entier(*bulletins, "NB_BUL_CALC"));
            affecter("AD_NB_BUL_VALIDER", Entier(*bulletins, "NB_BUL_VALID"));
            affecter("AD_NB_BUL_VIRER", Entier(*bulletins, "NB_BUL_VIR"));
            affecter("AD_NB_BUL_A_VIRER", Entier(*bulletins, "NB_BUL_TOTAL"));
        });
    });

    ouvrir();
    auto dsn = dossier.CreerQuery(QStringLiteral(
        "Select DSD_PERIODE as PERIODE, (select count(*) from donnees_zovivivazud_dsn where DSD_I_ETAT = 120 and "
        "DSD_PERIODE = PERIODE and DSN_ID not in (select DSN_LIEE_ID from donnees_zovivivazud_dsn)) as NB_DSN_ACPT , "
        "(select count(*) from donnees_zovivivazud_dsn where DSD_PERIODE = PERIODE AND DSD_TYPE <> 03) as "
        "NB_DSN_TOTAL FROM donnees_zovivivazud_dsn group by DSD_PERIODE;"));
    Parcourir(*dsn, [&] {
        ecrire(dsn->FieldByName(QStringLiteral("PERIODE"))->AsString(), [&] {
            affecter("AD_NB_DSN_ACCEPTER", Entier(*dsn, "NB_DSN_ACPT"));
            affecter("AD_NB_DSN_TOTAL", Entier(*dsn, "NB_DSN_TOTAL"));
        });
    });
}

bool TGestionPeriode::TesterValidationPeriodePossible(const QString& CodeDossier, int IdAdresse,
                                                      const QString& PeriodeActuelle)
{
    if (Superviseur().NbEnreg(QStringLiteral("select * from AVANCEMENT_DOSSIER where (ADR_ID = ") + Id(IdAdresse)
                              + QStringLiteral(") and (AD_PERIODE = ") + Lit(PeriodeActuelle)
                              + QStringLiteral(") and (AD_NB_DSN_ACCEPTER = AD_NB_DSN_TOTAL) and (AD_NB_DSN_TOTAL "
                                               "<> 0);"))
        == 0)
        return false;
    return BaseDossier(CodeDossier)
               .NbEnreg(QStringLiteral("select * from CONTRAT where CTT_I_ETAT < 100 and CTT_DATE_ENTREE <= ")
                        + Lit(PeriodeActuelle + QStringLiteral("31")) + QStringLiteral(" and (CTT_DATE_SORTIE >= ")
                        + Lit(PeriodeActuelle + QStringLiteral("01")) + QStringLiteral(" or CTT_DATE_SORTIE = \"\");"))
        == 0;
}

void TGestionPeriode::ValiderPeriode(const QString& CodeDossier, int IdAdresse, const QString& Periode)
{
    ReprendreSurConflit(QStringLiteral("La clôture de la période ") + Periode, CodeDossier,
                        [&] { Cloturer(CodeDossier, IdAdresse, Periode, false); });
}

void TGestionPeriode::ValiderPeriodeAffichee(const QString& CodeDossier, int IdAdresse, const QString& Periode)
{
    ReprendreSurConflit(QStringLiteral("La clôture de la période ") + Periode, CodeDossier,
                        [&] { Cloturer(CodeDossier, IdAdresse, Periode, true); });
}

bool TGestionPeriode::RevendiquerCloture(int IdAdresse, const QString& Periode)
{
    // A locking read of the row of P by its whole key: a second closing, or
    // a period tool (which locks every row of the file, P's among them),
    // waits here until the first ends, then reads the mark the first moved.
    // The whole key locks that row alone; a read of every row of the file
    // would also lock the gap before the file's first row, where the closing
    // of the file before it inserts its next period, so that the closings of
    // a firm would commit one after the other.
    auto q = Superviseur().CreerQuery(QStringLiteral("select AD_B_EN_COURS from AVANCEMENT_DOSSIER where ADR_ID = :ADR "
                                                     "and AD_PERIODE = :PERIODE for update"),
                                      {{QStringLiteral("ADR"), IdAdresse}, {QStringLiteral("PERIODE"), Periode}});
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("AD_B_EN_COURS"))->AsInteger() != 0;
}

QStringList TGestionPeriode::PeriodesMarquees(int IdAdresse, const QString& Periode)
{
    // Read under the claim: the marks of a file change only under the lock
    // of its open row (the closing's claim, or a period tool's lock of every
    // row), so the rows read here stay as read until the commit.
    QStringList marquees{Periode};
    auto q = Superviseur().CreerQuery(
        QStringLiteral("select AD_PERIODE from AVANCEMENT_DOSSIER where ADR_ID = :ADR and AD_B_EN_COURS <> 0"),
        {{QStringLiteral("ADR"), IdAdresse}});
    Parcourir(*q, [&] {
        const QString p = q->FieldByName(QStringLiteral("AD_PERIODE"))->AsString();
        if (!marquees.contains(p))
            marquees << p;
    });
    return marquees;
}

void TGestionPeriode::DeplacerMarqueEnCours(int IdAdresse, const QStringList& Marquees, const QString& Suivante)
{
    // Only the rows whose mark changes are written, each by its whole key: a
    // statement over every row of the file would lock the gap after them,
    // as a claim of every row would.
    const QString maj = QStringLiteral(
        "UPDATE AVANCEMENT_DOSSIER SET AD_B_EN_COURS = :MARQUE WHERE ADR_ID = :ADR AND AD_PERIODE = :PERIODE");
    for (const QString& p : Marquees)
        if (p != Suivante)
            Superviseur().ExecuterSQLParametre(
                maj,
                {{QStringLiteral("MARQUE"), 0}, {QStringLiteral("ADR"), IdAdresse}, {QStringLiteral("PERIODE"), p}});
    Superviseur().ExecuterSQLParametre(
        maj,
        {{QStringLiteral("MARQUE"), 1}, {QStringLiteral("ADR"), IdAdresse}, {QStringLiteral("PERIODE"), Suivante}});
}

void TGestionPeriode::Cloturer(const QString& CodeDossier, int IdAdresse, const QString& Periode, bool VerifierPossible)
{
    const QString suivante = PeriodeSuivante(Periode);
    TQELPaieDossier& dossier = BaseDossier(CodeDossier);
    TCZovivivazud& superviseur = Superviseur();
    // The supervisor's transaction holds the row of P from the claim to the
    // end: the payroll base's transaction commits inside it, and the next
    // period's row and the open mark are written with the supervisor's
    // commit, which comes last.
    superviseur.Base()->BlocTransactionnel([&] {
        if (!RevendiquerCloture(IdAdresse, Periode))
            throw EQELException(QStringLiteral("TGestionPeriode.ValiderPeriode()"),
                                Format(QStringLiteral("La période %s n'est plus la période en cours du dossier %s."),
                                       {Periode, CodeDossier}));
        // Read under the claim: a reset committed meanwhile shows here.
        if (VerifierPossible && !TesterValidationPeriodePossible(CodeDossier, IdAdresse, Periode))
            throw EQELException(QStringLiteral("TGestionPeriode.ValiderPeriode()"),
                                Format(QStringLiteral("La période %s du dossier %s ne peut plus être clôturée : un "
                                                      "autre collaborateur l'a modifiée."),
                                       {Periode, CodeDossier}));
        const QStringList marquees = PeriodesMarquees(IdAdresse, Periode);
        bool suiviACreer = false;
        if (!TesterPeriodeExiste(IdAdresse, suivante)) {
            // The block sends its writes at its commit, after the payroll
            // base's: a row another program made meanwhile is kept rather
            // than failing there.
            superviseur.ExecuterSQLParametre(
                QStringLiteral("insert into AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE) values (:ADR, :PERIODE) on "
                               "duplicate key update ADR_ID = ADR_ID"),
                {{QStringLiteral("ADR"), IdAdresse}, {QStringLiteral("PERIODE"), suivante}});
            suiviACreer = true;
        } else {
            // A progress row made by hand may have no tracking rows.
            suiviACreer =
                dossier.NbEnreg(QStringLiteral("select CTT_ID from DONNEES_ZOVIVIVAZUD_BULLETIN where DSB_PERIODE = ")
                                + Lit(suivante))
                == 0;
        }
        DeplacerMarqueEnCours(IdAdresse, marquees, suivante);
        dossier.Base()->BlocTransactionnel([&] {
            TVerrouRestauration::Verifier(dossier.Base());
            if (suiviACreer)
                InsererSuiviPeriode(CodeDossier, suivante);
            dossier.ExecuterSQL(QStringLiteral("update CONTRAT set CTT_I_ETAT = 0 where CTT_I_ETAT <= 100;"
                                               "update CONTRAT set CTT_I_ETAT = 100 where CTT_I_ETAT > 100;"
                                               "update CONTRAT set CTT_B_RAPPELE = 0 where CTT_B_RAPPELE = 1;"));
            GestionTaxeApprentiExo(CodeDossier, Periode);
            CalculerEtSauvegarderMasseSalariale(CodeDossier, Periode);
            ReporterValeursReferencesMaintenues(CodeDossier, Periode);
        });
    });
}

void TGestionPeriode::GestionTaxeApprentiExo(const QString& CodeDossier, const QString& Periode)
{
    TQELPaieDossier& dossier = BaseDossier(CodeDossier);
    const int debut = StrToInt(Periode + QStringLiteral("01"));
    const int fin = StrToInt(Periode + QStringLiteral("31"));
    auto etablissements = dossier.CreerQuery(QStringLiteral("SELECT ETAB_ID FROM ETABLISSEMENT"));
    Parcourir(*etablissements, [&] {
        const int etab = Entier(*etablissements, "ETAB_ID");
        if (dossier.NbEnreg(Format(QStringLiteral("SELECT B.BUL_ID FROM BULLETIN B INNER JOIN CONTRAT C ON (B.CTT_ID "
                                                  "= C.CTT_ID) WHERE (C.ETAB_ID = %d) AND (BUL_DATE_DEB >= %d) AND "
                                                  "(BUL_DATE_FIN <= %d)"),
                                   {etab, debut, fin}))
            > 0)
            dossier.ExecuterSQL(QStringLiteral("UPDATE TAXE SET TAX_B_EXO_APP_FORCE = FALSE WHERE (ETAB_ID = %d) AND "
                                               "(RUB_ID IN (4915, 4921))"),
                                {etab});
    });
}

void TGestionPeriode::CalculerEtSauvegarderMasseSalariale(const QString& CodeDossier, const QString& Periode)
{
    TQELPaieDossier& dossier = BaseDossier(CodeDossier);
    int mois = 0, annee = 0;
    AnneeMois(Periode, mois, annee);
    Currency effectif;
    {
        auto q = dossier.CreerQuery(
            Format(QStringLiteral("SELECT IF(EFFANN_R_VAL_GLOBAL_SAISIE > -1, EFFANN_R_VAL_GLOBAL_SAISIE, "
                                  "EFFANN_R_VAL_GLOBAL_CALCUL) AS Effectif FROM EFFECTIF_ANNUEL WHERE ETAB_ID = 0 AND "
                                  "EFFANN_DATE_ANNEE = %d"),
                   {annee}));
        if (!q->IsEmpty())
            effectif = q->FieldByName(QStringLiteral("Effectif"))->AsCurrency();
    }
    const QString precedente = PeriodePrecedente(Periode);
    const QString debut = precedente + QStringLiteral("01");
    QString requete = Format(
        QStringLiteral(
            "SELECT SUM(LB_R_MT_1) AS MTT FROM (LIGNE_BULLETIN INNER JOIN BULLETIN ON LIGNE_BULLETIN.BUL_ID = "
            "BULLETIN.BUL_ID) INNER JOIN CONTRAT ON BULLETIN.CTT_ID = CONTRAT.CTT_ID WHERE (RUB_ID IN (2100, 2141, "
            "2243, 2344, 2360, 2364)) AND (BUL_DATE_DEB LIKE \"%%%s%%\") AND ((CTT_DATE_SORTIE >= \"%s\") OR "
            "(CTT_DATE_SORTIE = 0)) AND ((SELECT COUNT(CTT_ID) FROM CONTRAT WHERE (CTT_DISPOSITIF_PUBLIC IN "
            "(\"64\",\"65\")) AND ((CTT_DATE_SORTIE >= \"%s\") OR (CTT_DATE_SORTIE = 0))) > 0) "),
        {precedente, debut, debut});
    // Below eleven employees the apprentices' own pay is left out.
    if (effectif < Currency::FromInt(11))
        requete = Format(QStringLiteral("%s %s"),
                         {requete, QStringLiteral(" AND (CTT_DISPOSITIF_PUBLIC NOT IN (\"64\", \"65\"))")});
    Currency masse;
    {
        auto q = dossier.CreerQuery(requete);
        if (!q->IsEmpty())
            masse = q->FieldByName(QStringLiteral("MTT"))->AsCurrency();
    }
    // The program's fixed French format, whatever the host's locale.
    dossier.ExecuterSQLParametre(
        QStringLiteral("insert into param_dossier values (\"MASSE_SALARIALE\", :VAL) on duplicate key update "
                       "PD_VALEUR = :VAL"),
        {{QStringLiteral("VAL"), Format(QStringLiteral("%0:f"), {masse.ToDouble()})}});
}

void TGestionPeriode::ReporterValeursReferencesMaintenues(const QString& CodeDossier, const QString& Periode)
{
    TQELPaieDossier& dossier = BaseDossier(CodeDossier);
    const QString suivante = PeriodeSuivante(Periode);
    QSet<int> sortants;
    {
        auto q = dossier.CreerQuery(QStringLiteral("select CTT_ID from CONTRAT where CTT_DATE_SORTIE >= ")
                                    + Lit(Periode + QStringLiteral("01")) + QStringLiteral(" AND CTT_DATE_SORTIE <=")
                                    + Lit(Periode + QStringLiteral("31")));
        Parcourir(*q, [&] { sortants.insert(Entier(*q, "CTT_ID")); });
    }
    // True is stored -1 (and 1 by other writers): "= true" would miss the former.
    auto valeurs = dossier.CreerQuery(QStringLiteral("select * from VALEUR_REFERENCE where VR_PERIODE = ")
                                      + Lit(Periode) + QStringLiteral(" AND VR_B_MAINTIEN <> 0"));
    const auto texte = [&](const char* Champ) { return valeurs->FieldByName(QLatin1String(Champ))->AsString(); };
    Parcourir(*valeurs, [&] {
        const int contrat = Entier(*valeurs, "CTT_ID");
        if (contrat == 0 || sortants.contains(contrat))
            return;
        // The values are carried as read, as bound parameters; a value the
        // next period holds already for the contract stays as it is.
        dossier.ExecuterSQLParametre(
            QStringLiteral("insert into VALEUR_REFERENCE (REF_ID,VR_PERIODE,CTT_ID,VR_VALEUR,VR_REF_LIBELLE,PC_CODE,"
                           "VR_DATE_DEB,VR_DATE_FIN,VR_B_MAINTIEN) values (:REF_ID,:PERIODE,:CTT_ID,:VALEUR,:LIBELLE,"
                           ":PC_CODE,:DEB,:FIN,1) on duplicate key update REF_ID = REF_ID"),
            {{QStringLiteral("REF_ID"), Entier(*valeurs, "REF_ID")},
             {QStringLiteral("PERIODE"), suivante},
             {QStringLiteral("CTT_ID"), contrat},
             {QStringLiteral("VALEUR"), texte("VR_VALEUR")},
             {QStringLiteral("LIBELLE"), texte("VR_REF_LIBELLE")},
             {QStringLiteral("PC_CODE"), texte("PC_CODE")},
             {QStringLiteral("DEB"), texte("VR_DATE_DEB")},
             {QStringLiteral("FIN"), texte("VR_DATE_FIN")}});
    });
}

QString TGestionAD::PeriodeEnCoursDossier(int IdAdresse)
{
    auto q = Superviseur().CreerQuery(Format(QStringLiteral("SELECT AD_PERIODE FROM AVANCEMENT_DOSSIER WHERE (ADR_ID = "
                                                            "%d) AND (AD_B_EN_COURS = 1) order by AD_PERIODE desc;"),
                                             {IdAdresse}));
    if (q->IsEmpty())
        return QString();
    q->First();
    return q->FieldByName(QStringLiteral("AD_PERIODE"))->AsString();
}

QString TGestionAD::PeriodeEnCoursDossier(const QString& CodeDossier)
{
    const QString source = QStringLiteral("TGestionAD.PeriodeEnCoursDossier()");
    TOrsaClientZovivivazud* orsa = ObtenirOrsaClient();
    if (!orsa)
        throw EQELException(source, QStringLiteral("Le composant de gestion des clients n'est pas disponible."));
    const std::unique_ptr<Dossier> dossier = orsa->RecupererDossierComplet(CodeDossier);
    if (!dossier)
        throw EQELException(source, QStringLiteral("Le dossier %1 est inconnu de l'annuaire.").arg(CodeDossier));
    return PeriodeEnCoursDossier(QELChaine::ConvertirEnEntier(dossier->adrid(), true));
}
