/*
 * Takes payslips through validation, filing and diffusion, and back through devalidation,
 * recalculation or reopened entry, for named contracts or a whole establishment. The state is held
 * in CONTRAT.CTT_I_ETAT and followed per period in DONNEES_ZOVIVIVAZUD_BULLETIN, so both are
 * changed in one transaction. Updates to the payroll base made here go through Transaction, which
 * can run its work again after a lock conflict. Contract operations widen the given ids to their
 * chain and lock those rows first. Documents to file are prepared before the transaction;
 * declarations, filing, the recalculation request and the removal of stored documents wait for the
 * commit, since a rollback could not undo them.
 */
#include "payroll/payslips/cycle/GestionBulletin.h"

#include "console/gestion/ChainesContrats.h"
#include "console/gestion/GestionDSD.h"
#include "console/gestion/GestionPeriode.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/serveur/QELPaieDatabase.h"
#include "console/serveur/RepriseConflits.h"
#include "console/serveur/ServeurQELPaie.h"
#include "console/serveur/VerrouRestauration.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"
#include "payroll/payslips/documents/EditionsBulletin.h"
#include "payroll/payslips/edition/GestionEditionBulletin.h"
#include "reports/output/ServicesGedEdition.h"

#include <QDate>
#include <QFile>
#include <QScopeGuard>

#include <functional>

namespace {

const QString Classe = QStringLiteral("TGestionBulletin.%1()");

QString Source(const char* Methode)
{
    // Source("Deposer") gives "TGestionBulletin.Deposer()", the origin carried by the exceptions
    // raised here.
    return Classe.arg(QLatin1String(Methode));
}

QString Aujourdhui()
{
    // Year first and fixed width, so that dates kept as text compare in calendar order: 5 March
    // 2024 is "20240305".
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

TQELPaieDossier& BasePaie(const QString& CodeDossier)
{
    // A file that is not open raises an exception here, which lets callers use the reference
    // without testing it.
    TQELPaieDossier* d = ObtenirServeurQELPaie().GetDossier(CodeDossier);
    if (!d)
        throw EQELException(Source("GetDossier"), QStringLiteral("Le dossier %1 n'est pas ouvert.").arg(CodeDossier));
    return *d;
}

TCZovivivazud& Superviseur()
{
    TCZovivivazud* s = ObtenirServeurQELPaie().BaseCZovivivazud();
    if (!s)
        throw EQELException(Source("BaseCZovivivazud"), QStringLiteral("Les bases communes ne sont pas ouvertes."));
    return *s;
}

// The ids of a comma list, checked as whole numbers (blanks and empty
// items left out).
QList<int> Ids(const QString& Liste)
{
    QList<int> ids;
    // "12, 15,,18" gives 12, 15 and 18: the empty piece is skipped and the space trimmed. One bad
    // item such as "12,x" rejects the whole list, so callers that parse before opening their
    // transaction have written nothing by then.
    for (const QString& morceau : Liste.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = morceau.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' n'est pas un identifiant de contrat valide").arg(morceau));
        ids << id;
    }
    return ids;
}

QList<int> Ids(const QStringList& Liste)
{
    // Joined and then split again, so an element that is itself a comma list, as ContratsEtab
    // returns, is read as several ids.
    return Ids(Liste.join(u','));
}

// ":P0, :P1, ..." bound to the ids (appended to Params); "NULL" for none,
// which no row matches.
QString Marques(const QList<int>& Liste, const QString& Prefixe, TParametresSQL& Params)
{
    if (Liste.isEmpty())
        return QStringLiteral("NULL");
    // With prefix "C" and ids 12 and 15 the text is ":C0, :C1", and Params gains C0 = 12 and C1 =
    // 15. The text is only valid with the Params it was built with, and the prefix must not
    // produce a name already present there.
    QStringList marques;
    for (qsizetype i = 0; i < Liste.size(); ++i) {
        const QString nom = Prefixe + QString::number(i);
        marques << u':' + nom;
        Params.append({nom, Liste.at(i)});
    }
    return marques.join(QStringLiteral(", "));
}

// One transaction on the file's payroll base, the restore lock checked in
// it; lock conflicts run it again from the start.
void Transaction(const QString& Operation, const QString& CodeDossier,
                 const std::function<void(TQELPaieDossier&)>& Travail)
{
    TQELPaieDossier& d = BasePaie(CodeDossier);
    // Travail may run several times, each time in a new transaction. It must therefore keep its
    // effects in the base, or reset whatever it sets outside, as DevaliderContrat does with its
    // flag.
    qelserveur::ReprendreSurConflit(Operation, CodeDossier, [&] {
        d.Base()->BlocTransactionnel([&] {
            TVerrouRestauration::Verifier(d.Base());
            Travail(d);
        });
    });
}

// The payslip plan's tree id; -1 raises Message before anything is written.
int VerifierPlan(const QString& Message)
{
    // The validations call this only for the check and drop the id; DiffuserBulletinsEtab uses the
    // id as the node to file under.
    const int noeud = TGestionEditionBulletin::RecupKemogedIdDocuments(TGestionBulletin::PlanClassement);
    if (noeud == -1)
        throw EQELException(Source("VerifierPlan"), Message);
    return noeud;
}

struct TContrat
{
    // Tells a missing row from a contract really in state 0, the state InvaliderContrat writes.
    bool Trouve = false;
    int Etat = 0;
    int Etab = 0;
    QString ModaliteFin, Nature, MotifFin, MotifExclusion;
};

// The contract's own row (not whichever row of its chain comes first),
// under its lock when called in a transaction with Verrouiller.
TContrat LireContrat(TQELPaieDossier& D, int IdContrat, bool Verrouiller)
{
    const auto q =
        D.CreerQuery(QStringLiteral("SELECT CTT_I_ETAT, ETAB_ID, CTT_MODALITE_FIN, CTT_NATURE_CONTRAT, CTT_MOTIF_FIN, "
                                    "CTT_MOTIF_EXCLUSION_DSN FROM CONTRAT WHERE CTT_ID = :CTT")
                         + (Verrouiller ? QStringLiteral(" FOR UPDATE") : QString()),
                     {{QStringLiteral("CTT"), IdContrat}});
    TContrat c;
    if (q->IsEmpty())
        return c;
    const auto texte = [&q](const char* Champ) { return q->FieldByName(QLatin1String(Champ))->AsString(); };
    c.Trouve = true;
    c.Etat = q->FieldByName(QStringLiteral("CTT_I_ETAT"))->AsInteger();
    c.Etab = q->FieldByName(QStringLiteral("ETAB_ID"))->AsInteger();
    c.ModaliteFin = texte("CTT_MODALITE_FIN");
    c.Nature = texte("CTT_NATURE_CONTRAT");
    c.MotifFin = texte("CTT_MOTIF_FIN");
    c.MotifExclusion = texte("CTT_MOTIF_EXCLUSION_DSN");
    return c;
}

// The chain's contract rows locked, in id order (the order every writer
// takes them in).
void VerrouillerContrats(TQELPaieDossier& D, const QList<int>& Chaine)
{
    TParametresSQL p;
    const QString in = Marques(Chaine, QStringLiteral("C"), p);
    // The result is not read: the query serves to hold the rows until the transaction ends, so it
    // has to run inside one. With a common order, two operations on overlapping chains wait for
    // one another instead of deadlocking. An empty chain becomes IN (NULL) and locks nothing.
    D.CreerQuery(QStringLiteral("SELECT CTT_ID FROM CONTRAT WHERE CTT_ID IN (") + in
                     + QStringLiteral(") ORDER BY CTT_ID FOR UPDATE"),
                 p);
}

QString PeriodeEnCours(int IdAdresse)
{
    return TGestionAD::PeriodeEnCoursDossier(IdAdresse);
}

int AdresseDossier(const QString& CodeDossier)
{
    TOrsaClientZovivivazud* orsa = ObtenirOrsaClient();
    // No client, or no record for the file, gives address 0 rather than an error.
    const std::unique_ptr<::Dossier> fiche = orsa ? orsa->RecupererDossierComplet(CodeDossier) : nullptr;
    return fiche ? StrToInt(fiche->adrid()) : 0;
}

// The rows of the events of the named contracts processed for the period,
// and their reduced-working-time rows.
void SupprimerEvenementsEtRTT(TQELPaieDossier& D, const QString& Periode, const QList<int>& Nommes)
{
    // ETR_I_PERIODE is compared with a month number alone, so the start date is what keeps out the
    // same month of earlier years. For "202403" the month is 3 and, with "202402" as the previous
    // period, rows starting from "20240201" are taken, which includes events begun the month
    // before.
    TParametresSQL p{{QStringLiteral("DEBUT"), QString(TGestionPeriode::PeriodePrecedente(Periode) + u"01")},
                     {QStringLiteral("MOIS"), Periode.mid(4, 2).toInt()}};
    const QString in = Marques(Nommes, QStringLiteral("C"), p);
    D.ExecuterSQLParametre(QStringLiteral("DELETE FROM EVENEMENT_TRAITE WHERE ETR_DATE_DEB >= :DEBUT AND "
                                          "ETR_I_PERIODE = :MOIS AND EVTS_ID IN (SELECT EVTS_ID FROM EVENEMENTS WHERE "
                                          "CTT_ID IN (")
                               + in + QStringLiteral("))"),
                           p);
    // A second parameter list, because this statement filters on the full period and has neither
    // the month nor the start date.
    TParametresSQL r{{QStringLiteral("PERIODE"), Periode}};
    const QString inR = Marques(Nommes, QStringLiteral("C"), r);
    D.ExecuterSQLParametre(
        QStringLiteral("DELETE FROM RTT_SUIVI WHERE RS_PERIODE = :PERIODE AND CTT_ID IN (") + inR + u')', r);
}

// The period's payslips of the chain deleted with their lines, the advances
// they refunded given back, the effective hours not changed by hand too
// unless GarderHeures.
void SupprimerBulletinsPeriode(TQELPaieDossier& D, const QString& Periode, bool GarderHeures, const QList<int>& Chaine,
                               const QList<int>& Nommes)
{
    // Parsing the first day checks the period before anything is deleted, and gives the length of
    // the month: "202402" runs from "20240201" to "20240229". A month has at least 28 days, so the
    // day number always has two digits.
    const QDate debut = QDate::fromString(Periode + u"01", QStringLiteral("yyyyMMdd"));
    if (!debut.isValid())
        throw EQELException(Source("SupprimerBulletinsPeriode"), QStringLiteral("Période invalide : %1").arg(Periode));
    const QString premier = Periode + u"01";
    const QString dernier = Periode + QString::number(debut.daysInMonth());
    const TParametresSQL jours{{QStringLiteral("DEBUT"), premier}, {QStringLiteral("FIN"), dernier}};

    // Each advance refunded by the period's ordinary payslip of a named
    // contract gets its amount back (an advance refunded only on a
    // regularisation payslip, or on a chain contract not named, keeps it).
    TParametresSQL a = jours;
    const QString inN = Marques(Nommes, QStringLiteral("N"), a);
    // Has to run before the deletions below, since the amounts are read from the payslip lines
    // about to go. Lines are summed per advance, so one refunded by lines of 50 and 30 is updated
    // once with 80. The sum is added with the sign it is stored with.
    const auto avances = D.CreerQuery(
        QStringLiteral("SELECT LB.LB_I_ID_TABLE_LIEE AS ASS_ID, SUM(LB.LB_R_MT_3) AS MONTANT FROM LIGNE_BULLETIN LB "
                       "INNER JOIN BULLETIN B ON B.BUL_ID = LB.BUL_ID WHERE LB.LB_I_TABLE_LIEE = 1 AND B.CTT_ID IN (")
            + inN
            + QStringLiteral(") AND (B.BUL_PERIODE_REGUL = '' OR B.BUL_PERIODE_REGUL IS NULL) AND B.BUL_DATE_DEB >= "
                             ":DEBUT AND B.BUL_DATE_FIN <= :FIN GROUP BY LB.LB_I_ID_TABLE_LIEE ORDER BY 1"),
        a);
    for (avances->First(); !avances->Eof(); avances->Next())
        D.ExecuterSQLParametre(
            QStringLiteral("UPDATE AVANCE_SAISIE_SALAIRE SET ASS_R_MTT_REMBOURSE = ASS_R_MTT_REMBOURSE + :MONTANT "
                           "WHERE ASS_ID = :ASS"),
            {{QStringLiteral("MONTANT"), avances->FieldByName(QStringLiteral("MONTANT"))->AsCurrency().ToDouble()},
             {QStringLiteral("ASS"), avances->FieldByName(QStringLiteral("ASS_ID"))->AsInteger()}});

    TParametresSQL c = jours;
    const QString inC = Marques(Chaine, QStringLiteral("C"), c);
    // Used as a subquery to find the lines, which is why the lines go before the payslips: once
    // the payslips were deleted it would select nothing and the lines would remain. Unlike the
    // advances query, it covers the whole chain and does not leave out regularisation payslips.
    const QString bulletins = QStringLiteral("SELECT BUL_ID FROM BULLETIN WHERE CTT_ID IN (") + inC
        + QStringLiteral(") AND BUL_DATE_DEB >= :DEBUT AND BUL_DATE_FIN <= :FIN");
    D.ExecuterSQLParametre(QStringLiteral("DELETE FROM LIGNE_BULLETIN WHERE BUL_ID IN (") + bulletins + u')', c);
    D.ExecuterSQLParametre(QStringLiteral("DELETE FROM BULLETIN WHERE CTT_ID IN (") + inC
                               + QStringLiteral(") AND BUL_DATE_DEB >= :DEBUT AND BUL_DATE_FIN <= :FIN"),
                           c);
    // Recalculation keeps the hours and reopened entry removes them. "202403%" matches the days of
    // March 2024 in yyyyMMdd text, and the HEFF_B_MODIFIER test spares the rows changed by hand.
    if (!GarderHeures) {
        TParametresSQL h{{QStringLiteral("MOIS"), QString(Periode + u'%')}};
        const QString inH = Marques(Chaine, QStringLiteral("C"), h);
        D.ExecuterSQLParametre(QStringLiteral("DELETE FROM HEURES_EFFECTIVES WHERE CTT_ID IN (") + inH
                                   + QStringLiteral(") AND HEFF_DATE LIKE :MOIS AND HEFF_B_MODIFIER = 0"),
                               h);
    }
}

// The regularisation rows of the chain for the period.
void SupprimerRegularisations(TQELPaieDossier& D, const QString& Periode, const QList<int>& Chaine)
{
    TParametresSQL p{{QStringLiteral("PERIODE"), Periode}};
    const QString in = Marques(Chaine, QStringLiteral("C"), p);
    // Only rows that name a regularised period are deleted. Callers do this before
    // ReinitialiserSuivi, which then resets the period's ordinary rows and has no regularisation
    // rows left to touch.
    D.ExecuterSQLParametre(QStringLiteral("DELETE FROM DONNEES_ZOVIVIVAZUD_BULLETIN WHERE CTT_ID IN (") + in
                               + QStringLiteral(") AND DSB_PERIODE = :PERIODE AND DSB_PERIODE_REGUL <> '' AND "
                                                "DSB_PERIODE_REGUL IS NOT NULL"),
                           p);
}

// The tracking rows of the chain for the period back to "no payslip".
void ReinitialiserSuivi(TQELPaieDossier& D, const QString& Periode, const QList<int>& Chaine)
{
    TParametresSQL p{{QStringLiteral("PERIODE"), Periode}};
    const QString in = Marques(Chaine, QStringLiteral("C"), p);
    // The rows stay but lose their link to the payslips, which callers have deleted just before.
    // With BUL_ID at 0 the establishment-wide validation and read mark pass over them, and with an
    // empty validation date EstEtabValide counts them as still to validate.
    D.ExecuterSQLParametre(
        QStringLiteral("UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_I_BUL_ETAT = 0, DSB_DATE_BUL_VALIDATION = '', "
                       "DSB_DATE_BUL_DIFFUSION = '', BUL_ID = 0, DSB_B_BUL_VU = 0, DSB_DATE_BUL_VIREMENT = NULL WHERE "
                       "CTT_ID IN (")
            + in + QStringLiteral(") AND DSB_PERIODE = :PERIODE"),
        p);
}

// The stored payslips of the chain and the establishment's bundle.
void SupprimerDocuments(const QString& CodeDossier, const QString& Periode, const QList<int>& Chaine, int Etab)
{
    // Nothing is removed when there is no client. These calls act outside the payroll transaction,
    // so callers make them after the commit; a rollback could not bring the documents back. The
    // bundle is removed too because it contains payslips of the contracts concerned.
    TOrsaClientZovivivazud* orsa = ObtenirOrsaClient();
    if (!orsa)
        return;
    for (int id : Chaine)
        orsa->SupprimerBulletins(CodeDossier, Periode, id);
    orsa->SupprimerBulletinsEtab(CodeDossier, Periode, Etab);
}

int EtabContrat(TQELPaieDossier& D, int IdContrat)
{
    const auto q = D.CreerQuery(QStringLiteral("SELECT ETAB_ID FROM CONTRAT WHERE CTT_ID = :CTT"),
                                {{QStringLiteral("CTT"), IdContrat}});
    return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("ETAB_ID"))->AsInteger();
}

} // namespace

// ---- Validation -----------------------------------------------------------------------------------------

void TGestionBulletin::Deposer(TGestionEditionBulletin& Edition)
{
    // Both validations call this after their commit, so a failure leaves the payslips validated.
    // The cause is wrapped in the filing message, which separates it from a failed validation.
    try {
        Edition.DeposerPrepares();
    } catch (const std::exception& e) {
        throw EQELException(Source("Deposer"), MessageClassement.arg(MessageDe(e)));
    }
}

void TGestionBulletin::ValiderContrat(const QString& CodeDossier, int IdAdresse, int IdEtablissement, int IdContrat,
                                      const QString& Periode, bool DsdBloquer)
{
    // The id is not needed yet; a missing plan must stop the validation before any state changes.
    VerifierPlan(MessagePlanContrat);
    TQELPaieDossier& d = BasePaie(CodeDossier);
    const QList<int> chaine = Ids(ListeContratsChaines(CodeDossier, IdContrat));
    const TContrat contrat = LireContrat(d, IdContrat, false);
    const QString enCours = PeriodeEnCours(IdAdresse);
    // -1 stands for nothing to validate. With "202403" as the current period, "202403" requires
    // state 40 and "202404" requires state 140; any other pair skips the block and goes straight
    // to the diffusion attempt at the end.
    int avant = -1;
    if (contrat.Trouve && Periode == enCours && contrat.Etat == 40)
        avant = 40;
    else if (contrat.Trouve && Periode == TGestionPeriode::PeriodeSuivante(enCours) && contrat.Etat == 140)
        avant = 140;
    if (avant != -1) {
        // The documents and their PDFs first: a failure there writes nothing.
        const std::unique_ptr<TGestionEditionBulletin> edition =
            TGestionEditionBulletin::PreparerDepot(CodeDossier, IdAdresse, IdEtablissement, Periode, IdContrat);
        if (SurDocumentsPrepares)
            SurDocumentsPrepares();
        Transaction(QStringLiteral("La validation du bulletin"), CodeDossier, [&](TQELPaieDossier& D) {
            VerrouillerContrats(D, chaine);
            // The first read was made without a lock and preparing the documents takes time. Read
            // again under the lock, a contract validated meanwhile shows 100 instead of 40 and is
            // refused before any update.
            if (LireContrat(D, IdContrat, false).Etat != avant)
                throw EQELException(Source("ValiderContrat"), MessageDejaValide);
            TParametresSQL p{{QStringLiteral("PERIODE"), Periode}};
            const QString in = Marques(chaine, QStringLiteral("C"), p);
            // Only the first update uses the day, so it gets its own copy of the parameters; the
            // second reuses the shorter list with the same id markers.
            TParametresSQL j = p;
            j.append({QStringLiteral("JOUR"), Aujourdhui()});
            // Rows already dated keep their first validation date. The next update sets state 5 on
            // all the chain's rows for the period, dated or not.
            D.ExecuterSQLParametre(QStringLiteral("UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_DATE_BUL_VALIDATION = "
                                                  ":JOUR WHERE CTT_ID IN (")
                                       + in
                                       + QStringLiteral(") AND DSB_PERIODE = :PERIODE AND (DSB_DATE_BUL_VALIDATION = "
                                                        "'' OR DSB_DATE_BUL_VALIDATION IS NULL)"),
                                   j);
            D.ExecuterSQLParametre(QStringLiteral("UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_I_BUL_ETAT = 5 WHERE "
                                                  "CTT_ID IN (")
                                       + in + QStringLiteral(") AND DSB_PERIODE = :PERIODE"),
                                   p);
            TParametresSQL e{{QStringLiteral("AVANT"), avant}};
            const QString inE = Marques(chaine, QStringLiteral("C"), e);
            // Adding 60 turns 40 into 100 and 140 into 200, so one statement serves both periods.
            // The test on the earlier state leaves alone a chained contract that is at another
            // stage.
            D.ExecuterSQLParametre(QStringLiteral("UPDATE CONTRAT SET CTT_I_ETAT = CTT_I_ETAT + 60 WHERE CTT_ID IN (")
                                       + inE + QStringLiteral(") AND CTT_I_ETAT = :AVANT"),
                                   e);
        });
        // Committed: the DSN tracking, then the filing.
        if (EstEtabValide(CodeDossier, Periode, IdEtablissement))
            TGestionDSD::CreerDSNMensuelle(CodeDossier, IdEtablissement, Periode, IdAdresse, DsdBloquer, false);
        // An end-of-contract declaration requires an exit in this period and the agreement of
        // VerifierFCTUEnAuto. The end reasons passed to it are those read before the transaction.
        if (EstSortieDansPeriode(CodeDossier, Periode, IdContrat)
            && TGestionDSD::VerifierFCTUEnAuto(contrat.ModaliteFin, contrat.Nature, contrat.MotifFin,
                                               contrat.MotifExclusion))
            TGestionDSD::CreerDSNFinContrat(CodeDossier, IdEtablissement, IdContrat, Periode, IdAdresse,
                                            TEntDSD::dsdtNormale);
        Deposer(*edition);
    }
    // Also reached when nothing was validated above. The call returns by itself while a payslip of
    // the establishment still waits for validation. No edition is passed, because the one prepared
    // here covers a single contract and the bundle needs the whole establishment.
    DiffuserBulletinsEtab(CodeDossier, Periode, IdEtablissement, nullptr, IdAdresse);
}

void TGestionBulletin::ValiderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement,
                                   int IdAdresse, bool DsdBloquer)
{
    VerifierPlan(MessagePlanEtab);
    // The documents to file first (those not yet diffused).
    const std::unique_ptr<TGestionEditionBulletin> edition =
        TGestionEditionBulletin::PreparerDepot(CodeDossier, IdAdresse, IdEtablissement, Periode, 0);
    if (SurDocumentsPrepares)
        SurDocumentsPrepares();
    Transaction(QStringLiteral("La validation des bulletins"), CodeDossier, [&](TQELPaieDossier& D) {
        const TParametresSQL etab{{QStringLiteral("ETAB"), IdEtablissement}};
        // Locks the establishment's contracts for the two updates that follow; the rows returned
        // are not used.
        D.CreerQuery(QStringLiteral("SELECT CTT_ID FROM CONTRAT WHERE ETAB_ID = :ETAB ORDER BY CTT_ID FOR UPDATE"),
                     etab);
        // Must come before the update of CONTRAT: its subquery picks contracts in state 40 or 140,
        // and the next statement moves them to 100 or 200, after which no row would match. Rows
        // with no payslip or already dated are left as they are.
        D.ExecuterSQLParametre(
            QStringLiteral("UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_I_BUL_ETAT = 5, DSB_DATE_BUL_VALIDATION = "
                           ":JOUR WHERE DSB_PERIODE = :PERIODE AND BUL_ID <> 0 AND (DSB_DATE_BUL_VALIDATION = '' OR "
                           "DSB_DATE_BUL_VALIDATION IS NULL) AND CTT_ID IN (SELECT CTT_ID FROM CONTRAT WHERE ETAB_ID = "
                           ":ETAB AND CTT_I_ETAT IN (40, 140))"),
            {{QStringLiteral("JOUR"), Aujourdhui()},
             {QStringLiteral("PERIODE"), Periode},
             {QStringLiteral("ETAB"), IdEtablissement}});
        D.ExecuterSQLParametre(QStringLiteral("UPDATE CONTRAT SET CTT_I_ETAT = CTT_I_ETAT + 60 WHERE ETAB_ID = :ETAB "
                                              "AND CTT_I_ETAT IN (40, 140)"),
                               etab);
    });
    // Runs before the monthly declaration and does not depend on its result.
    CreerDSNFinContratsEtab(CodeDossier, Periode, IdAdresse, IdEtablissement);
    // A false result ends the method with the states already committed, but with nothing filed and
    // no bundle diffused.
    if (!TGestionDSD::CreerDSNMensuelle(CodeDossier, IdEtablissement, Periode, IdAdresse, DsdBloquer, false))
        return;
    const auto q = Superviseur().CreerQuery(
        QStringLiteral(
            "SELECT AD_NB_BUL_VALIDER FROM AVANCEMENT_DOSSIER WHERE ADR_ID = :ADR AND AD_PERIODE = :PERIODE"),
        {{QStringLiteral("ADR"), IdAdresse}, {QStringLiteral("PERIODE"), Periode}});
    // No row counts as 0. At 0 the prepared edition also serves for the bundle; otherwise null is
    // passed and the bundle is generated anew, since the prepared edition leaves out payslips
    // already diffused.
    const int valides = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("AD_NB_BUL_VALIDER"))->AsInteger();
    Deposer(*edition);
    DiffuserBulletinsEtab(CodeDossier, Periode, IdEtablissement, valides == 0 ? edition.get() : nullptr, IdAdresse);
}

void TGestionBulletin::CreerDSNFinContratsEtab(const QString& CodeDossier, const QString& Periode, int IdAdresse,
                                               int IdEtablissement)
{
    // A contract can have several tracking rows for one period, such as regularisations; DISTINCT
    // makes sure it is examined once.
    const auto q =
        BasePaie(CodeDossier)
            .CreerQuery(
                QStringLiteral(
                    "SELECT DISTINCT C.CTT_ID, C.CTT_MODALITE_FIN, C.CTT_NATURE_CONTRAT, C.CTT_MOTIF_FIN, "
                    "C.CTT_MOTIF_EXCLUSION_DSN FROM DONNEES_ZOVIVIVAZUD_BULLETIN D INNER JOIN CONTRAT C ON "
                    "C.CTT_ID = D.CTT_ID WHERE D.DSB_PERIODE = :PERIODE AND C.ETAB_ID = :ETAB ORDER BY C.CTT_ID"),
                {{QStringLiteral("PERIODE"), Periode}, {QStringLiteral("ETAB"), IdEtablissement}});
    for (q->First(); !q->Eof(); q->Next()) {
        const auto texte = [&q](const char* Champ) { return q->FieldByName(QLatin1String(Champ))->AsString(); };
        const int ctt = q->FieldByName(QStringLiteral("CTT_ID"))->AsInteger();
        // The tests run in this order and stop at the first refusal: exit in the period, no
        // end-of-contract declaration found yet, then the rules on the end reasons. The second
        // test is what keeps a repeated validation from creating another declaration.
        if (EstSortieDansPeriode(CodeDossier, Periode, ctt)
            && !TGestionDSD::GetEntDerniereDSN(CodeDossier, IdEtablissement, ctt, 0, Periode, dsdnFinContratUnique,
                                               TEntDSD::dsdcNonDefini)
            && TGestionDSD::VerifierFCTUEnAuto(texte("CTT_MODALITE_FIN"), texte("CTT_NATURE_CONTRAT"),
                                               texte("CTT_MOTIF_FIN"), texte("CTT_MOTIF_EXCLUSION_DSN")))
            TGestionDSD::CreerDSNFinContrat(CodeDossier, IdEtablissement, ctt, Periode, IdAdresse,
                                            TEntDSD::dsdtNormale);
    }
}

bool TGestionBulletin::EstSortieDansPeriode(const QString& CodeDossier, const QString& Periode, int IdContrat)
{
    const auto q = BasePaie(CodeDossier)
                       .CreerQuery(QStringLiteral("SELECT CTT_DATE_SORTIE FROM CONTRAT WHERE CTT_ID = :CTT"),
                                   {{QStringLiteral("CTT"), IdContrat}});
    const QString sortie = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("CTT_DATE_SORTIE"))->AsString();
    // Only year and month count: an exit on "20240315" falls in period "202403". A missing
    // contract or an empty exit date answers false.
    return !sortie.isEmpty() && sortie.left(6) == Periode.left(6);
}

void TGestionBulletin::DiffuserBulletinsEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement,
                                             TGestionEditionBulletin* Edition, int IdAdresse)
{
    // The bundle waits for the last payslip of the establishment, so validating contracts one by
    // one files it only once none is left to validate.
    if (!EstEtabValide(CodeDossier, Periode, IdEtablissement))
        return;
    // "202403" is written "03/2024" in the file name and in the filing criteria.
    const QString libelle = Periode.mid(4, 2) + u'/' + Periode.left(4);
    const auto q = BasePaie(CodeDossier)
                       .CreerQuery(QStringLiteral("SELECT ETAB_MATRICULE FROM ETABLISSEMENT WHERE ETAB_ID = :ETAB"),
                                   {{QStringLiteral("ETAB"), IdEtablissement}});
    const QString matricule = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("ETAB_MATRICULE"))->AsString();
    // Owns the edition generated here until the method ends, because Edition is only a plain
    // pointer to it. An edition given by the caller stays the caller's.
    std::unique_ptr<TGestionEditionBulletin> propre;
    if (!Edition) {
        TOptionsGenerationBulletins options;
        propre =
            TGestionEditionBulletin::GenererBulletins(CodeDossier, IdAdresse, IdEtablissement, Periode, 0, options);
        Edition = propre.get();
    }
    const QString pdf = Edition->ImprimerUnPDFBulletins();
    // Placed before the plan check, which can throw, so the printed file is removed on failure as
    // well as after filing.
    const auto menage = qScopeGuard([&pdf] { QFile::remove(pdf); });
    const int noeud = VerifierPlan(MessagePlanDiffusion);
    // Establishment 7 in March 2024 gives "ETAB=7;TYPEDOC=BULLETINS ETAB;PERIODE=03/2024;".
    const QString criteres =
        QStringLiteral("ETAB=%1;TYPEDOC=BULLETINS ETAB;PERIODE=%2;").arg(IdEtablissement).arg(libelle);
    TServicesGedEdition::Services().FichierDansGED(CodeDossier, pdf, QString::number(noeud),
                                                   matricule + QStringLiteral(" (") + libelle
                                                       + QStringLiteral(") - Bulletins établissement.pdf"),
                                                   QStringLiteral("PAIE"), Periode.left(6), criteres);
}

// ---- Devalidation, recalculation, invalidation -------------------------------------------------------------

void TGestionBulletin::DevaliderContrat(const QString& CodeDossier, const QString& Periode, const QString& IdContrat)
{
    // Two lists are kept throughout: the contracts named by the caller and those same contracts
    // with their chains. States and tracking rows follow the chain, while events and
    // reduced-working-time rows are removed for the named contracts only.
    const QList<int> nommes = Ids(IdContrat);
    if (nommes.isEmpty())
        return;
    const QList<int> chaine = Ids(ChainerContrats(CodeDossier, IdContrat));
    const int adresse = AdresseDossier(CodeDossier);
    const QString enCours = PeriodeEnCours(adresse);
    bool fait = false;
    int etab = 0;
    Transaction(QStringLiteral("La dévalidation du bulletin"), CodeDossier, [&](TQELPaieDossier& D) {
        // Reset on each run, since a lock conflict starts the work again and an abandoned attempt
        // must not count as done.
        fait = false;
        VerrouillerContrats(D, chaine);
        // The first named contract decides for the whole list. Its state must be 100 for the
        // current period or 200 for the next one; otherwise nothing is written and the stored
        // documents are kept.
        const TContrat c = LireContrat(D, nommes.first(), false);
        etab = c.Etab;
        if (!c.Trouve
            || !((Periode == enCours && c.Etat == 100)
                 || (Periode == TGestionPeriode::PeriodeSuivante(enCours) && c.Etat == 200)))
            return;
        TParametresSQL p;
        const QString in = Marques(chaine, QStringLiteral("C"), p);
        D.ExecuterSQLParametre(QStringLiteral("UPDATE CONTRAT SET CTT_I_ETAT = CASE WHEN CTT_I_ETAT > 100 THEN 100 "
                                              "ELSE 40 END WHERE CTT_ID IN (")
                                   + in + u')',
                               p);
        TParametresSQL s{{QStringLiteral("PERIODE"), Periode}};
        const QString inS = Marques(chaine, QStringLiteral("C"), s);
        // The rows go back to state 4 and lose their dates but keep BUL_ID, because devalidation
        // does not delete the payslip. State 4 is also what RecalculerEtab and InvaliderEtab look
        // for, so an establishment can be devalidated and then recalculated or reopened.
        D.ExecuterSQLParametre(
            QStringLiteral("UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_I_BUL_ETAT = 4, DSB_DATE_BUL_VALIDATION = '', "
                           "DSB_DATE_BUL_DIFFUSION = '', DSB_DATE_BUL_VIREMENT = NULL WHERE CTT_ID IN (")
                + inS + QStringLiteral(") AND DSB_PERIODE = :PERIODE"),
            s);
        SupprimerEvenementsEtRTT(D, Periode, nommes);
        fait = true;
    });
    // Removed only when the transaction really changed something, with the establishment read
    // under the lock.
    if (fait)
        SupprimerDocuments(CodeDossier, Periode, chaine, etab);
}

void TGestionBulletin::RecalculContrat(const QString& CodeDossier, const QString& Periode,
                                       const QString& ListeIdContrat, int AdresseId)
{
    const QList<int> nommes = Ids(ListeIdContrat);
    if (nommes.isEmpty()) {
        // An empty request is reported to the user here, whereas devalidation and reopened entry
        // return silently. RecalculerEtab reaches this point when no payslip is in state 4.
        QelMessageDlg::Afficher(MessageAucunARecalculer, mtWarning, mbOK);
        return;
    }
    const QList<int> chaine = Ids(ChainerContrats(CodeDossier, ListeIdContrat));
    Transaction(QStringLiteral("La demande de recalcul"), CodeDossier, [&](TQELPaieDossier& D) {
        VerrouillerContrats(D, chaine);
        // The hours are kept, as the new calculation starts from the same entry. The order of the
        // steps matters: payslips first, then regularisation rows, and the remaining tracking rows
        // are reset once their payslips are gone.
        SupprimerBulletinsPeriode(D, Periode, true, chaine, nommes);
        SupprimerRegularisations(D, Periode, chaine);
        // Day 31 serves as an upper bound for text comparison and need not exist: "20240231" still
        // sorts after each day of February 2024.
        TParametresSQL p{{QStringLiteral("FIN"), QString(Periode + u"31")},
                         {QStringLiteral("DEBUT"), QString(Periode + u"01")},
                         {QStringLiteral("PERIODE"), Periode}};
        const QString in = Marques(chaine, QStringLiteral("C"), p);
        // A contract goes to 10, or to 110 when it was above 100, that is, already in the
        // following period. Only contracts present during the period change, or those listed for
        // it in BULLETINS_ANNULES_OU_OUBLIES. For "202403", a chained contract that ended on
        // "20240115" keeps its state unless it is listed.
        D.ExecuterSQLParametre(
            QStringLiteral("UPDATE CONTRAT SET CTT_I_ETAT = CASE WHEN CTT_I_ETAT > 100 THEN 110 ELSE 10 END WHERE "
                           "CTT_ID IN (")
                + in
                + QStringLiteral(") AND ((CTT_DATE_ENTREE <= :FIN AND (CTT_DATE_SORTIE IS NULL OR CTT_DATE_SORTIE = "
                                 "'' OR CTT_DATE_SORTIE >= :DEBUT)) OR CTT_ID IN (SELECT CTT_ID FROM "
                                 "BULLETINS_ANNULES_OU_OUBLIES WHERE BAO_PERIODE_BULLETIN_ANNULATION = :PERIODE))"),
            p);
        ReinitialiserSuivi(D, Periode, chaine);
        SupprimerEvenementsEtRTT(D, Periode, nommes);
    });
    // The payroll base committed: the calculation service's request, then
    // the stored documents.
    Superviseur().ExecuterSQLParametre(
        QStringLiteral("UPDATE AVANCEMENT_DOSSIER SET AD_BULLETIN_A_CALCULER = -1 WHERE AD_PERIODE = :PERIODE AND "
                       "ADR_ID = :ADR"),
        {{QStringLiteral("PERIODE"), Periode}, {QStringLiteral("ADR"), AdresseId}});
    // The establishment is that of the first contract in the chain. value(0) gives id 0 for an
    // empty chain, where first() would not be allowed.
    SupprimerDocuments(CodeDossier, Periode, chaine, EtabContrat(BasePaie(CodeDossier), chaine.value(0)));
}

void TGestionBulletin::InvaliderContrat(const QString& CodeDossier, const QString& Periode,
                                        const QString& ListeIdContrat)
{
    const QList<int> nommes = Ids(ListeIdContrat);
    if (nommes.isEmpty())
        return;
    const QList<int> chaine = Ids(ChainerContrats(CodeDossier, ListeIdContrat));
    Transaction(QStringLiteral("La réouverture de la saisie"), CodeDossier, [&](TQELPaieDossier& D) {
        VerrouillerContrats(D, chaine);
        // Reopening entry also deletes the effective hours, except those changed by hand.
        SupprimerBulletinsPeriode(D, Periode, false, chaine, nommes);
        SupprimerRegularisations(D, Periode, chaine);
        TParametresSQL p;
        const QString in = Marques(chaine, QStringLiteral("C"), p);
        // States above 100 belong to the following period, so 140 falls back to 100, where that
        // period starts, and 40 falls back to 0. Unlike recalculation, no presence dates are
        // tested: the whole chain is moved.
        D.ExecuterSQLParametre(QStringLiteral("UPDATE CONTRAT SET CTT_I_ETAT = CASE WHEN CTT_I_ETAT > 100 THEN 100 "
                                              "ELSE 0 END WHERE CTT_ID IN (")
                                   + in + u')',
                               p);
        ReinitialiserSuivi(D, Periode, chaine);
        SupprimerEvenementsEtRTT(D, Periode, nommes);
    });
    SupprimerDocuments(CodeDossier, Periode, chaine, EtabContrat(BasePaie(CodeDossier), chaine.value(0)));
}

QStringList TGestionBulletin::ContratsEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement,
                                           int EtatBulletin)
{
    const auto q =
        BasePaie(CodeDossier)
            .CreerQuery(
                QStringLiteral(
                    "SELECT D.CTT_ID FROM DONNEES_ZOVIVIVAZUD_BULLETIN D INNER JOIN CONTRAT C ON C.CTT_ID = "
                    "D.CTT_ID WHERE D.DSB_I_BUL_ETAT = :ETAT AND D.DSB_PERIODE = :PERIODE AND C.ETAB_ID = :ETAB "
                    "ORDER BY D.CTT_ID"),
                {{QStringLiteral("ETAT"), EtatBulletin},
                 {QStringLiteral("PERIODE"), Periode},
                 {QStringLiteral("ETAB"), IdEtablissement}});
    const QString liste = CreationListeCttID(*q);
    // The list has at most one element, which holds all the ids: contracts 12 and 15 give
    // {"12,15"}. An empty list stays empty, so that its join gives an empty string and not a blank
    // id.
    return liste.isEmpty() ? QStringList() : QStringList{liste};
}

void TGestionBulletin::DevaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement)
{
    // State 5 is the one validation writes. The ids come in ascending order and DevaliderContrat
    // tests the first, so the lowest one decides for the establishment.
    DevaliderContrat(CodeDossier, Periode, ContratsEtab(CodeDossier, Periode, IdEtablissement, 5).join(u','));
}

void TGestionBulletin::RecalculerEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement,
                                      int AdresseId)
{
    // State 4 selects payslips that are not validated; those in state 5 have to be devalidated
    // first.
    RecalculContrat(CodeDossier, Periode, ContratsEtab(CodeDossier, Periode, IdEtablissement, 4).join(u','), AdresseId);
}

void TGestionBulletin::InvaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement)
{
    InvaliderContrat(CodeDossier, Periode, ContratsEtab(CodeDossier, Periode, IdEtablissement, 4).join(u','));
}

QString TGestionBulletin::CreationListeCttID(TQELQuery& QueryContrat)
{
    QStringList ids;
    // Starts from the first row whatever the position of the query, and leaves it at the end.
    for (QueryContrat.First(); !QueryContrat.Eof(); QueryContrat.Next())
        ids << QueryContrat.FieldByName(QStringLiteral("CTT_ID"))->AsString();
    return ids.join(u',');
}

// ---- Marks -----------------------------------------------------------------------------------------------

namespace {

void MarquerVu(const QString& CodeDossier, const QString& Periode, const QList<int>& Contrats, int Vu)
{
    Transaction(QStringLiteral("La marque de lecture"), CodeDossier, [&](TQELPaieDossier& D) {
        TParametresSQL p{{QStringLiteral("VU"), Vu}, {QStringLiteral("PERIODE"), Periode}};
        // An empty list gives IN (NULL), so no row is marked.
        const QString in = Marques(Contrats, QStringLiteral("C"), p);
        D.ExecuterSQLParametre(QStringLiteral("UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_B_BUL_VU = :VU WHERE "
                                              "DSB_PERIODE = :PERIODE AND CTT_ID IN (")
                                   + in + u')',
                               p);
    });
}

void MarquerEtabVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement, int Vu)
{
    Transaction(QStringLiteral("La marque de lecture"), CodeDossier, [&](TQELPaieDossier& D) {
        // Marking as read is limited to rows that have a payslip, while removing the mark covers
        // all the establishment's rows for the period.
        D.ExecuterSQLParametre(
            QStringLiteral("UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_B_BUL_VU = :VU WHERE DSB_PERIODE = :PERIODE "
                           "AND CTT_ID IN (SELECT CTT_ID FROM CONTRAT WHERE ETAB_ID = :ETAB)")
                + (Vu != 0 ? QStringLiteral(" AND BUL_ID > 0") : QString()),
            {{QStringLiteral("VU"), Vu},
             {QStringLiteral("PERIODE"), Periode},
             {QStringLiteral("ETAB"), IdEtablissement}});
    });
}

} // namespace

void TGestionBulletin::BulletinVu(const QString& CodeDossier, const QString& Periode, int IdContrat)
{
    // The mark is set on the whole chain, so contracts that follow one another show the same
    // reading state.
    MarquerVu(CodeDossier, Periode, Ids(ListeContratsChaines(CodeDossier, IdContrat)), 1);
}

void TGestionBulletin::BulletinNonVu(const QString& CodeDossier, const QString& Periode, const QString& IdContrat)
{
    MarquerVu(CodeDossier, Periode, Ids(ChainerContrats(CodeDossier, IdContrat)), 0);
}

void TGestionBulletin::BulletinEtabVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement)
{
    MarquerEtabVu(CodeDossier, Periode, IdEtablissement, 1);
}

void TGestionBulletin::BulletinEtabNonVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement)
{
    MarquerEtabVu(CodeDossier, Periode, IdEtablissement, 0);
}

void TGestionBulletin::VirerListe(const QString& CodeDossier, const QList<int>& ListeSal)
{
    // No transaction is opened for an empty list.
    if (ListeSal.isEmpty())
        return;
    Transaction(QStringLiteral("La date de virement"), CodeDossier, [&](TQELPaieDossier& D) {
        TParametresSQL p{{QStringLiteral("JOUR"), Aujourdhui()}};
        const QString in = Marques(ListeSal, QStringLiteral("S"), p);
        // The ids are those of tracking rows (DSB_ID), not of contracts. A transfer date already
        // present is replaced by today's.
        D.ExecuterSQLParametre(
            QStringLiteral("UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_DATE_BUL_VIREMENT = :JOUR WHERE DSB_ID IN (")
                + in + u')',
            p);
    });
}

void TGestionBulletin::Diffuser(const QString& CodeDossier, int IdBulletin, bool VerifValidation, bool bulDetaille)
{
    // Filled inside the transaction and used after it, so the document's visibility changes only
    // once the diffusion date is committed.
    QString document;
    Transaction(QStringLiteral("La diffusion du bulletin"), CodeDossier, [&](TQELPaieDossier& D) {
        // VerifValidation chooses between two opposite sets: true dates only payslips already
        // validated, false only those not validated yet.
        D.ExecuterSQLParametre(
            QStringLiteral("UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_DATE_BUL_DIFFUSION = :JOUR WHERE BUL_ID = :BUL "
                           "AND ")
                + (VerifValidation
                       ? QStringLiteral("DSB_DATE_BUL_VALIDATION <> ''")
                       : QStringLiteral("(DSB_DATE_BUL_VALIDATION = '' OR DSB_DATE_BUL_VALIDATION IS NULL)")),
            {{QStringLiteral("JOUR"), Aujourdhui()}, {QStringLiteral("BUL"), IdBulletin}});
        const auto q =
            D.CreerQuery(QStringLiteral("SELECT DAA_ID, BUL_DAA_ID_BUL_CLARIFIE FROM BULLETIN WHERE BUL_ID = :BUL"),
                         {{QStringLiteral("BUL"), IdBulletin}});
        // A payslip can have two stored documents; bulDetaille selects the one in DAA_ID,
        // otherwise the one in BUL_DAA_ID_BUL_CLARIFIE is taken. A missing payslip leaves the id
        // empty and no document is touched.
        if (!q->IsEmpty())
            document =
                q->FieldByName(bulDetaille ? QStringLiteral("DAA_ID") : QStringLiteral("BUL_DAA_ID_BUL_CLARIFIE"))
                    ->AsString();
    });
    if (TOrsaClientZovivivazud* orsa = ObtenirOrsaClient(); orsa && !document.isEmpty())
        orsa->ModifierDiffusibiliteDocument(CodeDossier, document, true);
}

// ---- Questions -------------------------------------------------------------------------------------------

bool TGestionBulletin::EstContratValide(const QString& CodeDossier, int IdContrat)
{
    const auto q = BasePaie(CodeDossier)
                       .CreerQuery(QStringLiteral("SELECT CTT_I_ETAT FROM CONTRAT WHERE CTT_ID = :CTT"),
                                   {{QStringLiteral("CTT"), IdContrat}});
    // Any state other than 0 answers true, so 10 and 40 count as well as 100 and 200. A missing
    // contract answers false.
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("CTT_I_ETAT"))->AsInteger() != 0;
}

namespace {

// The period's tracking rows of the establishment's contracts matching Condition.
int CompterSuiviEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement, const QString& Condition)
{
    // Condition is inserted as SQL text and not bound, so it must be a fixed expression; it refers
    // to the tracking row as D and to the contract as C.
    const auto q =
        BasePaie(CodeDossier)
            .CreerQuery(
                QStringLiteral(
                    "SELECT COUNT(*) AS NB FROM DONNEES_ZOVIVIVAZUD_BULLETIN D INNER JOIN CONTRAT C ON C.CTT_ID = "
                    "D.CTT_ID WHERE D.DSB_PERIODE = :PERIODE AND C.ETAB_ID = :ETAB AND ")
                    + Condition,
                {{QStringLiteral("PERIODE"), Periode}, {QStringLiteral("ETAB"), IdEtablissement}});
    return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("NB"))->AsInteger();
}

} // namespace

bool TGestionBulletin::EstEtabValide(const QString& CodeDossier, const QString& Periode, int IdEtablissement)
{
    // Counts the rows still without a validation date, so an establishment with no tracking row
    // for the period also answers true. PossedeEnregValider tells that case apart.
    return CompterSuiviEtab(CodeDossier, Periode, IdEtablissement,
                            QStringLiteral("(D.DSB_DATE_BUL_VALIDATION = '' OR D.DSB_DATE_BUL_VALIDATION IS NULL)"))
        == 0;
}

bool TGestionBulletin::PossedeEnregValider(const QString& CodeDossier, const QString& Periode, int IdEtablissement)
{
    // One validated row is enough, even when others are still waiting.
    return CompterSuiviEtab(CodeDossier, Periode, IdEtablissement, QStringLiteral("D.DSB_DATE_BUL_VALIDATION <> ''"))
        > 0;
}

int TGestionBulletin::VerifierPresenceBulletinPeriodeSuivante(int IdAdresse, const QString& PeriodeSuivante)
{
    const auto q = Superviseur().CreerQuery(
        QStringLiteral("SELECT COUNT(*) AS NB_LIGNE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = :ADR AND AD_NB_BUL_CALCULER "
                       "> 0 AND AD_PERIODE = :PERIODE"),
        {{QStringLiteral("ADR"), IdAdresse}, {QStringLiteral("PERIODE"), PeriodeSuivante}});
    // The result is the number of progress rows that report calculated payslips, not the number of
    // payslips: a single row reporting 25 gives 1.
    return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("NB_LIGNE"))->AsInteger();
}
