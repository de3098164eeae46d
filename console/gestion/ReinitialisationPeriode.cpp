/*
 * Deletes the computed production of a client file, for one period or for all of it, and realigns
 * the supervisor's progress rows. ReinitialiserPeriode and RetourPeriodePrecedente both go through
 * Purger and differ in the two callbacks they hand it; ChoisirPeriode has its own, unfiltered
 * sequence. In each, the supervisor transaction is the outer one and Revendiquer locks the
 * progress rows first, so the payroll transaction nested inside runs entirely under that lock. The
 * payroll work ends before the supervisor's closing statements, and those end with the lock.
 */
#include "console/gestion/ReinitialisationPeriode.h"

#include "console/gestion/BasesGestion.h"
#include "console/gestion/GestionDSD.h"
#include "console/gestion/GestionPeriode.h"
#include "console/serveur/RepriseConflits.h"
#include "console/serveur/VerrouRestauration.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELException.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

using namespace qelgestion;
using qelserveur::ReprendreSurConflit;

namespace {

QString Jour(const QDate& Date)
{
    return Date.toString(QStringLiteral("yyyyMMdd"));
}

// Called before a lock or a transaction is taken; Operation only names the caller in the
// exception's source.
void VerifierPeriode(const QString& Periode, const char* Operation)
{
    if (!TReinitialisationPeriode::PeriodeValide(Periode))
        throw EQELException(QStringLiteral("TReinitialisationPeriode.") + QLatin1String(Operation) + u"()",
                            TReinitialisationPeriode::MessagePeriodeInvalide);
}

} // namespace

bool TReinitialisationPeriode::PeriodeValide(const QString& Periode)
{
    // The two branches bound the month: "202412" passes through 1[0-2], while "202400" and
    // "202413" fit neither.
    static const QRegularExpression motif(QStringLiteral("^[0-9]{4}(0[1-9]|1[0-2])$"));
    return motif.match(Periode).hasMatch();
}

// Qt numbers Monday 1 to Sunday 7, so stepping back dayOfWeek - 1 days lands on Monday. For
// "202405", 1 May 2024 is a Wednesday (3): 1 - 3 = -2 days gives 29 April. The period must have
// been validated before, since its parts are converted unchecked.
QDate TReinitialisationPeriode::DebutPurgeHeures(const QString& Periode)
{
    const QDate premier(Periode.left(4).toInt(), Periode.mid(4, 2).toInt(), 1);
    return premier.addDays(1 - premier.dayOfWeek());
}

// The modulo turns Sunday's 7 into 0, so a month ending on a Sunday keeps its last day. For
// "202405", 31 May 2024 is a Friday (5) and the result is 26 May. The next period's purge starts
// on 27 May, so successive purges neither overlap nor leave a gap.
QDate TReinitialisationPeriode::FinPurgeHeures(const QString& Periode)
{
    const QDate premier(Periode.left(4).toInt(), Periode.mid(4, 2).toInt(), 1);
    const QDate dernier = premier.addDays(premier.daysInMonth() - 1);
    return dernier.addDays(-(dernier.dayOfWeek() % 7));
}

// Nothing here is undone by a rollback of the payroll transaction, which is why Purger calls it
// before opening that one. It needs the period's rows of DONNEES_ZOVIVIVAZUD_DSN still in place,
// because they hold the identifiers to delete.
void TReinitialisationPeriode::PurgerHorsBase(const QString& CodeDossier, int IdAdresse, const QString& Periode)
{
    // The period's DSN go through the facade, one by one: a failure leaves
    // the rows not yet reached, so running again finishes the work.
    struct TDsn
    {
        // The order matters: the rows below are filled by position, DSN_ID first, whereas
        // SupprimerDsn takes Dsd before Dsn.
        int Dsn, Dsd, Evts;
    };
    // The list is copied out and the query closed with its block before the first deletion. Rows
    // whose DSN_ID is 0 have nothing to delete through the facade; PurgerBaseDossier removes them
    // with the rest of the period.
    std::vector<TDsn> dsn;
    {
        auto q = BaseDossier(CodeDossier)
                     .CreerQuery(QStringLiteral("SELECT DSN_ID, DSD_ID, EVTS_ID from DONNEES_ZOVIVIVAZUD_DSN where "
                                                "DSD_PERIODE = :P"),
                                 {{QStringLiteral("P"), Periode}});
        for (q->First(); !q->Eof(); q->Next())
            if (q->FieldByName(QStringLiteral("DSN_ID"))->AsInteger() != 0)
                dsn.push_back({q->FieldByName(QStringLiteral("DSN_ID"))->AsInteger(),
                               q->FieldByName(QStringLiteral("DSD_ID"))->AsInteger(),
                               q->FieldByName(QStringLiteral("EVTS_ID"))->AsInteger()});
    }
    for (const TDsn& d : dsn)
        TGestionDSD::SupprimerDsn(CodeDossier, Periode, IdAdresse, d.Dsd, d.Dsn, d.Evts);
    // The hook may be unset, and calling an empty std::function would throw.
    if (SupprimerDocumentsBulletins)
        SupprimerDocumentsBulletins(CodeDossier, Periode);
}

// Opens no transaction of its own and relies on the caller's, so that a failure undoes all the
// statements together. The advances have to be corrected before the payslip lines go, and the
// lines before the payslips, since each step finds its rows through the next table.
void TReinitialisationPeriode::PurgerBaseDossier(const QString& CodeDossier, const QString& Periode,
                                                 const QString& PeriodeOuverte, bool RetourPeriodePrec)
{
    TQELPaieDossier& base = BaseDossier(CodeDossier);
    const auto executer = [&](const QString& Requete, const TParametresSQL& Params = {}) {
        base.ExecuterSQLParametre(Requete, Params);
    };
    // BUL_DATE_DEB begins with year and month, so "202405%" takes every payslip starting in May
    // 2024.
    const QString motif = QString(Periode + u'%');

    // Contract states.
    if (!PeriodeOuverte.isEmpty() && Periode == TGestionPeriode::PeriodeSuivante(PeriodeOuverte)) {
        // The purged period is the one after the open one: states up to 100 are left as they are.
        executer(QStringLiteral("update CONTRAT set CTT_I_ETAT = 100 where CTT_I_ETAT > 100"));
    } else if (RetourPeriodePrec) {
        // Going back puts every contract at 100, including those below it.
        executer(QStringLiteral("update CONTRAT set CTT_I_ETAT = 100"));
    } else {
        // This update must come before the next one. States 40, 100 and 250 become 0, 0 and 100;
        // in the reverse order the 250, first brought to 100, would fall to 0 as well.
        executer(QStringLiteral("update CONTRAT set CTT_I_ETAT = 0 where CTT_I_ETAT <= 100"));
        executer(QStringLiteral("update CONTRAT set CTT_I_ETAT = 100 where CTT_I_ETAT > 100"));
    }
    // The advances refunded by the period's payslips get their refunds
    // back: only the advances those lines name, with the sum of their lines.
    const QString lignesAvance =
        QStringLiteral("from LIGNE_BULLETIN where BUL_ID in (select BUL_ID from BULLETIN where BUL_PERIODE_REGUL IS "
                       "NULL AND BUL_DATE_DEB like :MOTIF) and LB_I_TABLE_LIEE = 1");
    // An advance at 100 whose lines carry 30 and 20 goes to 150. The lines added up here are
    // deleted just below in the same transaction, so running the purge again cannot add them
    // twice. Payslips with a BUL_PERIODE_REGUL are left out of the sum.
    executer(QStringLiteral("update AVANCE_SAISIE_SALAIRE set ASS_R_MTT_REMBOURSE = ASS_R_MTT_REMBOURSE + (select "
                            "COALESCE(SUM(LB_R_MT_3), 0) ")
                 + lignesAvance
                 + QStringLiteral(" and LB_I_ID_TABLE_LIEE = ASS_ID) where ASS_ID in (select LB_I_ID_TABLE_LIEE ")
                 + lignesAvance + u')',
             {{QStringLiteral("MOTIF"), motif}});
    // Wider than the refund above: the lines of payslips with a BUL_PERIODE_REGUL are deleted too.
    executer(QStringLiteral("delete from LIGNE_BULLETIN where BUL_ID in (select BUL_ID from BULLETIN where "
                            "BUL_DATE_DEB like :MOTIF)"),
             {{QStringLiteral("MOTIF"), motif}});
    executer(QStringLiteral("delete from BULLETIN where BUL_DATE_DEB like :MOTIF"), {{QStringLiteral("MOTIF"), motif}});
    executer(QStringLiteral("delete from VARIABLE where VAR_PERIODE = :P"), {{QStringLiteral("P"), Periode}});
    executer(QStringLiteral("delete from VALEUR_REFERENCE where VR_PERIODE = :P"), {{QStringLiteral("P"), Periode}});
    // Hours changed by hand stay.
    executer(QStringLiteral("delete from HEURES_EFFECTIVES where HEFF_DATE >= :DEBUT and HEFF_DATE <= :FIN and "
                            "HEFF_B_MODIFIER = False"),
             {{QStringLiteral("DEBUT"), Jour(DebutPurgeHeures(Periode))},
              {QStringLiteral("FIN"), Jour(FinPurgeHeures(Periode))}});
    // Must follow PurgerHorsBase, which reads the DSN identifiers from these rows.
    executer(QStringLiteral("delete from DONNEES_ZOVIVIVAZUD_DSN where DSD_PERIODE = :P"),
             {{QStringLiteral("P"), Periode}});
    executer(QStringLiteral("DELETE FROM DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE = :P"),
             {{QStringLiteral("P"), Periode}});
    // ETR_I_PERIODE holds a month number without its year, so the start date keeps out the same
    // month of earlier years. For "202401" the bounds are "20231201" and month 1.
    executer(QStringLiteral("DELETE FROM EVENEMENT_TRAITE WHERE ETR_DATE_DEB >= :DEBUT AND ETR_I_PERIODE = :MOIS"),
             {{QStringLiteral("DEBUT"), QString(TGestionPeriode::PeriodePrecedente(Periode) + QStringLiteral("01"))},
              {QStringLiteral("MOIS"), Periode.mid(4, 2).toInt()}});
    executer(QStringLiteral("DELETE FROM RTT_SUIVI WHERE RS_PERIODE = :P"), {{QStringLiteral("P"), Periode}});
}

// Must run inside a supervisor transaction, because the row locks last only until its end. The
// open period is worked out again from the locked rows and compared with the one the caller saw,
// so a change made in between is caught here, before a deletion.
void TReinitialisationPeriode::Revendiquer(int IdAdresse, const QString& Periode, const QString& PeriodeOuverte,
                                           const TRevendication& Attendu, const char* Operation)
{
    // Every progress row of the file locked until the supervisor's commit:
    // a closing, which locks the row of its period, or another tool waits
    // here, and reads afterwards what this one changed.
    auto q = Superviseur().CreerQuery(
        QStringLiteral("select AD_PERIODE, AD_B_EN_COURS, AD_NB_BUL_CALCULER from AVANCEMENT_DOSSIER where ADR_ID = "
                       ":ADR for update"),
        {{QStringLiteral("ADR"), IdAdresse}});
    QString ouverte;
    QSet<QString> periodes;
    int calculesSuivante = 0;
    const QString suivante = TGestionPeriode::PeriodeSuivante(Periode);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString p = q->FieldByName(QStringLiteral("AD_PERIODE"))->AsString();
        periodes.insert(p);
        // Several rows may be flagged; the latest period wins. Comparing the texts is enough,
        // since "YYYYMM" sorts in date order. With no flagged row, ouverte stays empty and matches
        // only an empty PeriodeOuverte.
        if (q->FieldByName(QStringLiteral("AD_B_EN_COURS"))->AsInteger() != 0 && (ouverte.isEmpty() || p > ouverte))
            ouverte = p;
        if (p == suivante)
            calculesSuivante = q->FieldByName(QStringLiteral("AD_NB_BUL_CALCULER"))->AsInteger();
    }
    const QString source = QStringLiteral("TReinitialisationPeriode.") + QLatin1String(Operation) + u"()";
    // True at once when the caller does not ask for the previous period, so only a return can be
    // refused on this ground.
    const bool precedentePresente =
        !Attendu.PrecedentePresente || periodes.contains(TGestionPeriode::PeriodePrecedente(Periode));
    if (ouverte != PeriodeOuverte || !precedentePresente)
        throw EQELException(source,
                            Format(QStringLiteral("La période %s n'est plus la période en cours du dossier %s."),
                                   {Attendu.PeriodeMessage, Attendu.CodeDossier}));
    // Tested after the open period, so a file that has moved on gets that message rather than this
    // one.
    if (Attendu.SansBulletinSuivant && calculesSuivante > 0)
        throw EQELException(source, MessageBulletinsSuivants);
}

// Holds the order shared by the reset and the return: claim, restoration check, deletions outside
// the base, payroll transaction, supervisor statements. If a step after the outside deletions
// fails, those stay done, and a new run has to find the remaining work by itself.
void TReinitialisationPeriode::Purger(const QString& CodeDossier, int IdAdresse, const QString& Periode,
                                      const QString& PeriodeOuverte, bool RetourPeriodePrec, const char* Operation,
                                      const std::function<void()>& SuiteDossier,
                                      const std::function<void()>& SuiteSuperviseur)
{
    VerifierPeriode(Periode, Operation);
    // Only a null text means "read it now"; an empty one is kept as what the window showed. The
    // value is fixed outside the repeatable body, so a second attempt is still compared with the
    // first view instead of accepting a newer state.
    const QString vue = PeriodeOuverte.isNull() ? TGestionAD::PeriodeEnCoursDossier(IdAdresse) : PeriodeOuverte;
    ReprendreSurConflit(
        RetourPeriodePrec ? QStringLiteral("Le retour sur la période précédente")
                          : QStringLiteral("La réinitialisation de la période ") + Periode,
        CodeDossier, [&] {
            TQELPaieDossier& base = BaseDossier(CodeDossier);
            Superviseur().Base()->BlocTransactionnel([&] {
                // The previous period's row is demanded only for a return, the absence of
                // calculated payslips in the next period in both cases.
                Revendiquer(IdAdresse, Periode, vue, {CodeDossier, Periode, RetourPeriodePrec, true}, Operation);
                // Checked before the outside deletions, which cannot be rolled back, and again
                // inside the payroll transaction, as a restoration could begin in between.
                TVerrouRestauration::VerifierSansTransaction(base.Base());
                PurgerHorsBase(CodeDossier, IdAdresse, Periode);
                // This block ends before SuiteSuperviseur runs. A failure there leaves the payroll
                // base purged and the progress rows unchanged, a state from which the operation
                // can be run again.
                base.Base()->BlocTransactionnel([&] {
                    TVerrouRestauration::Verifier(base.Base());
                    PurgerBaseDossier(CodeDossier, Periode, vue, RetourPeriodePrec);
                    SuiteDossier();
                });
                SuiteSuperviseur();
            });
        });
}

void TReinitialisationPeriode::ReinitialiserPeriode(const QString& CodeDossier, int IdAdresse, const QString& Periode,
                                                    const QString& PeriodeOuverte)
{
    Purger(
        CodeDossier, IdAdresse, Periode, PeriodeOuverte, false, "ReinitialiserPeriode", [] {},
        [&] {
            // AD_B_EN_COURS is not touched, which is what keeps the period open.
            Superviseur().ExecuterSQLParametre(
                QStringLiteral("update AVANCEMENT_DOSSIER set AD_BULLETIN_A_CALCULER = 0, AD_DSN_A_CALCULER = 0, "
                               "AD_DSN_A_GENERER = 0, AD_COMMENTAIRE = null where ADR_ID = :ADR and AD_PERIODE = :P"),
                {{QStringLiteral("ADR"), IdAdresse}, {QStringLiteral("P"), Periode}});
        });
}

void TReinitialisationPeriode::RetourPeriodePrecedente(const QString& CodeDossier, int IdAdresse,
                                                       const QString& Periode, const QString& PeriodeOuverte)
{
    Purger(
        CodeDossier, IdAdresse, Periode, PeriodeOuverte, true, "RetourPeriodePrecedente",
        [&] {
            // Computed headcounts of the period we go back to; entered ones
            // stay.
            const QString precedente = TGestionPeriode::PeriodePrecedente(Periode);
            TQELPaieDossier& base = BaseDossier(CodeDossier);
            base.ExecuterSQLParametre(
                QStringLiteral(
                    "delete from EFFECTIF_MENSUEL where EFFMEN_DATE_PERIODE = :Q AND EFFMEN_VAL_SAISIE = -1"),
                {{QStringLiteral("Q"), precedente}});
            // Only a return from a January crosses into another year: from "202401" the previous
            // period is "202312" and the year marked is 2022.
            if (Periode.mid(4, 2) == QLatin1String("01"))
                base.ExecuterSQLParametre(
                    QStringLiteral(
                        "update EFFECTIF_ANNUEL set EFFANN_R_VAL_SS_CALCUL = -1, EFFANN_R_VAL_GLOBAL_CALCUL = "
                        "-1 where EFFANN_DATE_ANNEE = :ANNEE"),
                    {{QStringLiteral("ANNEE"), QString::number(precedente.left(4).toInt() - 1)}});
        },
        [&] {
            // The row leaves before the previous period's progress is updated, both in the
            // transaction that holds the claim.
            Superviseur().ExecuterSQLParametre(
                QStringLiteral("delete from AVANCEMENT_DOSSIER where ADR_ID = :ADR and AD_PERIODE = :P"),
                {{QStringLiteral("ADR"), IdAdresse}, {QStringLiteral("P"), Periode}});
            TGestionPeriode::MiseAJourAvancementDossier(IdAdresse, TGestionPeriode::PeriodePrecedente(Periode));
        });
}

// Periode is the new start and is only validated; the claim bears on the period now open. No purge
// outside the payroll base takes place, so a single restoration check inside the transaction is
// enough.
void TReinitialisationPeriode::ChoisirPeriode(const QString& CodeDossier, int IdAdresse, const QString& Periode,
                                              const QString& PeriodeOuverte)
{
    VerifierPeriode(Periode, "ChoisirPeriode");
    const QString vue = PeriodeOuverte.isNull() ? TGestionAD::PeriodeEnCoursDossier(IdAdresse) : PeriodeOuverte;
    ReprendreSurConflit(QStringLiteral("Le choix de la période de départ"), CodeDossier, [&] {
        TQELPaieDossier& base = BaseDossier(CodeDossier);
        Superviseur().Base()->BlocTransactionnel([&] {
            // Both conditions are off: a restart needs neither a previous period nor an empty next
            // one, only an unchanged open period.
            Revendiquer(IdAdresse, vue, vue, {CodeDossier, vue, false, false}, "ChoisirPeriode");
            base.Base()->BlocTransactionnel([&] {
                TVerrouRestauration::Verifier(base.Base());
                // None of the deletions is filtered, so hours changed by hand and entered
                // headcounts go too, unlike in the period purge. The advances themselves are
                // deleted, hence no refund to give back.
                for (const char* requete :
                     {"UPDATE CONTRAT SET CTT_I_ETAT = 0 WHERE CTT_I_ETAT <= 100",
                      "UPDATE CONTRAT SET CTT_I_ETAT = 100 WHERE CTT_I_ETAT > 100", "DELETE FROM AVANCE_SAISIE_SALAIRE",
                      "DELETE FROM LIGNE_BULLETIN", "DELETE FROM BULLETIN", "DELETE FROM VARIABLE",
                      "DELETE FROM VALEUR_REFERENCE", "DELETE FROM HEURES_EFFECTIVES",
                      "DELETE FROM DONNEES_ZOVIVIVAZUD_DSN", "DELETE FROM DONNEES_ZOVIVIVAZUD_BULLETIN",
                      "UPDATE CONTRAT SET CTT_I_ETAT = 0", "DELETE FROM EFFECTIF_MENSUEL"})
                    base.ExecuterSQL(QString::fromLatin1(requete));
            });
            // All rows go before the insert, so the chosen period ends up with a single fresh row
            // even if it had one; the update that follows then finds it.
            Superviseur().ExecuterSQLParametre(QStringLiteral("DELETE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = :ADR"),
                                               {{QStringLiteral("ADR"), IdAdresse}});
            Superviseur().ExecuterSQLParametre(
                QStringLiteral("INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE) VALUES (:ADR, :P)"),
                {{QStringLiteral("ADR"), IdAdresse}, {QStringLiteral("P"), Periode}});
            TGestionPeriode::MiseAJourAvancementDossier(IdAdresse, Periode);
        });
    });
}
