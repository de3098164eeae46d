// The payslip life cycle on the demo's DOS001: the state machine of
// devalidation, recalculation and invalidation as one table (contract and
// tracking states, dates, rows deleted or kept, advances given back, the
// calculation request), the validation of a contract and of an
// establishment (states, filing, the bundle and its criteria), a state
// claimed meanwhile by another collaborator, a plan or template missing
// (every base unchanged) and a store failing half-way; two collaborators'
// processes validating one contract at once, and the preview's Valider;
// the demo's leavers of the open month with their exit documents. The
// truth comes from the mariadb client.
#include "payroll/payslips/cycle/GestionBulletin.h"
#include "payroll/payslips/apercu/FormPrevisuBulletin.h"
#include "payroll/payslips/edition/GestionEditionBulletin.h"
#include "payroll/payslips/module/ServicesBulletinPaie.h"
#include "payroll/payslips/tests/BulletinsDemoMariaDb.h"

#include "console/gestion/GestionPeriode.h"
#include "console/tests/session/SessionsConsole.h"
#include "demo/generateur/PartiePaieDemo.h"
#include "testsupport/AttentesCaptures.h"
#include "testsupport/MessagesCaptures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QRegularExpression>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

int PagesPDF(const QString& Fichier)
{
    QProcess p;
    p.start(u"pdfinfo"_s, {Fichier});
    p.waitForFinished(60000);
    const QRegularExpressionMatch m =
        QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class MariaDbCycleBulletins : public qeltest::BulletinsDemoMariaDb
{
protected:
    void SetUp() override
    {
        BulletinsDemoMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        PreparerBulletinsDemo();
        Sql(u"UPDATE `%1`.BULLETIN SET BUL_MODELE = 'Bulletin.veq'"_s.arg(BasePaie()));
        Adresse = Sql(u"SELECT adrid FROM `%1`.DOSSIER WHERE code = 'DOS001'"_s.arg(BaseAnnuaire)).value(0).toInt();
        ASSERT_GT(Adresse, 0);
        Periode = Sql(u"SELECT AD_PERIODE FROM `%1`.AVANCEMENT_DOSSIER WHERE ADR_ID = %2 AND AD_B_EN_COURS <> 0"_s
                          .arg(Superviseur())
                          .arg(Adresse))
                      .value(0);
        ASSERT_EQ(Periode.size(), 6);
        Suivante = TGestionPeriode::PeriodeSuivante(Periode);
        // A contract alone in its chain, with a payslip of the open period.
        const QStringList l =
            Sql(u"SELECT C.CTT_ID, C.ETAB_ID FROM `%1`.CONTRAT C JOIN `%1`.BULLETIN B ON B.CTT_ID = C.CTT_ID WHERE "
                "B.BUL_PERIODE = '%2' AND C.CTT_I_ACT_PREC = 0 AND C.CTT_ID NOT IN (SELECT CTT_I_ACT_PREC FROM "
                "`%1`.CONTRAT) ORDER BY C.CTT_ID LIMIT 1"_s.arg(BasePaie(), Periode))
                .value(0)
                .split(u'\t');
        ASSERT_EQ(l.size(), 2);
        Contrat = l[0].toInt();
        Etab = l[1].toInt();
    }
    void TearDown() override
    {
        LibererImpression();
        BulletinsDemoMariaDb::TearDown();
    }

    QString Paie(QString Requete) { return Sql(Requete.replace(u"§"_s, u'`' + BasePaie() + u'`')).join(u'\n'); }

    // The contract's rows of period P as a case wants them: its state and
    // dates, one payslip with a refund line of advance 1 (refunded 50 so
    // far, the line -30), its tracking row and a regularisation row, two
    // effective hours (one changed by hand), a processed event, an RTT row,
    // and a cancelled payslip when asked.
    void Preparer(const QString& P, int Etat, int EtatDsb, bool Present, bool Annule)
    {
        const QString c = QString::number(Contrat);
        const QString fin = P + QString::number(QDate::fromString(P + u"01"_s, u"yyyyMMdd"_s).daysInMonth());
        QStringList t;
        for (const char* table : {"DONNEES_ZOVIVIVAZUD_BULLETIN", "HEURES_EFFECTIVES", "EVENEMENT_TRAITE", "EVENEMENTS",
                                  "RTT_SUIVI", "BULLETINS_ANNULES_OU_OUBLIES"})
            t << u"DELETE FROM §.%1 WHERE CTT_ID = %2"_s.arg(QLatin1String(table), c);
        t << u"DELETE FROM §.LIGNE_BULLETIN WHERE BUL_ID IN (SELECT BUL_ID FROM §.BULLETIN WHERE CTT_ID = %1)"_s.arg(c)
          << u"DELETE FROM §.BULLETIN WHERE CTT_ID = %1"_s.arg(c)
          << u"DELETE FROM §.AVANCE_SAISIE_SALAIRE WHERE ASS_ID = 900001"_s
          << u"UPDATE §.CONTRAT SET CTT_I_ETAT = %1, CTT_DATE_ENTREE = '20200101', CTT_DATE_SORTIE = '%2' WHERE "
             "CTT_ID = %3"_s.arg(Etat)
                 .arg(Present ? QString() : TGestionPeriode::PeriodePrecedente(P) + u"15"_s)
                 .arg(c)
          << u"INSERT INTO §.BULLETIN (CTT_ID, BUL_PERIODE, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE_REGUL) VALUES "
             "(%1, '%2', '%2' '01', '%3', '')"_s.arg(c, P, fin)
          << u"SET @bul = LAST_INSERT_ID()"_s
          << u"INSERT INTO §.LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3, LB_I_TABLE_LIEE, "
             "LB_I_ID_TABLE_LIEE) VALUES (@bul, 6900, 'Remboursement acompte', -30, 1, 900001), (@bul, 2000, "
             "'Base', 2000, 0, 0)"_s
          << u"INSERT INTO §.AVANCE_SAISIE_SALAIRE (ASS_ID, ASS_R_MTT_REMBOURSE) VALUES (900001, 50)"_s
          << u"INSERT INTO §.DONNEES_ZOVIVIVAZUD_BULLETIN (CTT_ID, DSB_PERIODE, DSB_PERIODE_REGUL, BUL_ID, "
             "DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_DIFFUSION, DSB_DATE_BUL_VIREMENT, DSB_B_BUL_VU) "
             "VALUES (%1, '%2', '', @bul, %3, '%4', '%4', '%4', -1), (%1, '%2', '%5', 0, 4, '', '', '', 0)"_s.arg(c, P)
                 .arg(EtatDsb)
                 .arg(EtatDsb == 5 ? u"20240105"_s : QString(), TGestionPeriode::PeriodePrecedente(P))
          << u"INSERT INTO §.HEURES_EFFECTIVES (CTT_ID, HEFF_DATE, HEFF_B_MODIFIER) VALUES (%1, '%2' '02', 0), "
             "(%1, '%2' '03', -1)"_s.arg(c, P)
          << u"INSERT INTO §.EVENEMENTS (CTT_ID, ET_CODE, EVTS_DATE_FIN) VALUES (%1, '01', '%2' '10')"_s.arg(c, P)
          << u"INSERT INTO §.EVENEMENT_TRAITE (CTT_ID, EVTS_ID, ETR_DATE_DEB, ETR_I_PERIODE) VALUES (%1, "
             "LAST_INSERT_ID(), '%2' '05', %3)"_s.arg(c, P)
                 .arg(P.mid(4, 2).toInt())
          << u"INSERT INTO §.RTT_SUIVI (CTT_ID, RS_PERIODE) VALUES (%1, '%2')"_s.arg(c, P);
        if (Annule)
            t << u"INSERT INTO §.BULLETINS_ANNULES_OU_OUBLIES (CTT_ID, BAO_PERIODE_BULLETIN_ANNULATION) VALUES "
                 "(%1, '%2')"_s.arg(c, P);
        t << u"UPDATE `%1`.AVANCEMENT_DOSSIER SET AD_BULLETIN_A_CALCULER = 0 WHERE ADR_ID = %2"_s.arg(Superviseur())
                 .arg(Adresse);
        Paie(t.join(u";\n"_s));
    }

    // What the bases hold for the contract and period P, one line per fact.
    QString Etat(const QString& P)
    {
        const QString c = QString::number(Contrat);
        const QString faits =
            u"SELECT CONCAT_WS('\\n', "
            "CONCAT('contrat ', (SELECT CTT_I_ETAT FROM §.CONTRAT WHERE CTT_ID = %1)), "
            "CONCAT('suivi ', IFNULL((SELECT CONCAT_WS('/', DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION <> '', "
            "DSB_DATE_BUL_DIFFUSION <> '', IFNULL(DSB_DATE_BUL_VIREMENT, 'NULL'), BUL_ID <> 0, DSB_B_BUL_VU <> 0) "
            "FROM §.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE CTT_ID = %1 AND DSB_PERIODE = '%2' AND DSB_PERIODE_REGUL = "
            "''), '')), "
            "CONCAT('regul ', (SELECT COUNT(*) FROM §.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE_REGUL <> '' AND "
            "CTT_ID = %1)), "
            "CONCAT('bulletins ', (SELECT COUNT(*) FROM §.BULLETIN WHERE CTT_ID = %1)), "
            "CONCAT('lignes ', (SELECT COUNT(*) FROM §.LIGNE_BULLETIN L JOIN §.BULLETIN B ON B.BUL_ID = L.BUL_ID "
            "WHERE B.CTT_ID = %1)), "
            "CONCAT('heures ', (SELECT COUNT(*) FROM §.HEURES_EFFECTIVES WHERE CTT_ID = %1)), "
            "CONCAT('evenements ', (SELECT COUNT(*) FROM §.EVENEMENT_TRAITE WHERE CTT_ID = %1)), "
            "CONCAT('rtt ', (SELECT COUNT(*) FROM §.RTT_SUIVI WHERE CTT_ID = %1)), "
            "CONCAT('avance ', IFNULL((SELECT ASS_R_MTT_REMBOURSE FROM §.AVANCE_SAISIE_SALAIRE WHERE ASS_ID = "
            "900001), '')), "
            "CONCAT('a calculer ', (SELECT AD_BULLETIN_A_CALCULER <> 0 FROM `%3`.AVANCEMENT_DOSSIER WHERE ADR_ID = "
            "%4 AND AD_PERIODE = '%5')))"_s.arg(c, P, Superviseur())
                .arg(Adresse)
                .arg(Periode);
        return Paie(faits).replace(u"\\n"_s, u"\n"_s);
    }

    // The establishment's contracts calculated for the open period and not
    // yet validated nor diffused; the others left as the demo has them.
    void EtabCalcule()
    {
        Paie(u"UPDATE §.CONTRAT SET CTT_I_ETAT = 40 WHERE ETAB_ID = %1;\n"
             "UPDATE §.DONNEES_ZOVIVIVAZUD_BULLETIN D JOIN §.CONTRAT C ON C.CTT_ID = D.CTT_ID SET "
             "D.DSB_I_BUL_ETAT = IF(D.BUL_ID <> 0, 4, 0), D.DSB_DATE_BUL_VALIDATION = '', "
             "D.DSB_DATE_BUL_DIFFUSION = '' WHERE C.ETAB_ID = %1 AND D.DSB_PERIODE = '%2';\n"
             // Rows without a payslip stand validated, so that the
             // establishment is once its payslips are.
             "UPDATE §.DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_DATE_BUL_VALIDATION = '20240101' WHERE BUL_ID = 0;\n"
             "DELETE FROM §.donnees_zovivivazud_dsn WHERE DSD_PERIODE = '%2'"_s.arg(Etab)
                 .arg(Periode));
    }
    // Every table of the payroll base and the progress rows, checksummed.
    QString Sommes()
    {
        const QStringList tables = Sql(u"SELECT GROUP_CONCAT(CONCAT('`', TABLE_SCHEMA, '`.`', TABLE_NAME, '`')) FROM "
                                       "information_schema.TABLES WHERE TABLE_SCHEMA = '%1'"_s.arg(BasePaie()));
        return Sql(u"CHECKSUM TABLE %1, `%2`.AVANCEMENT_DOSSIER"_s.arg(tables.value(0), Superviseur())).join(u'\n');
    }
    QString Suivi(const QString& Champs, int IdContrat)
    {
        return Paie(u"SELECT %1 FROM §.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE CTT_ID = %2 AND DSB_PERIODE = '%3' AND "
                    "DSB_PERIODE_REGUL = ''"_s.arg(Champs)
                        .arg(IdContrat)
                        .arg(Periode));
    }
    QString EtatContrat(int IdContrat)
    {
        return Paie(u"SELECT CTT_I_ETAT FROM §.CONTRAT WHERE CTT_ID = %1"_s.arg(IdContrat));
    }

    int Adresse = 0, Contrat = 0, Etab = 0;
    QString Periode, Suivante;
};

// Devalidation, recalculation and invalidation, each from the states that
// matter, for the open period and the next one.
TEST_F(MariaDbCycleBulletins, MachineAEtats)
{
    enum TOperation
    {
        Devalider,
        Recalculer,
        Invalider
    };
    struct TCas
    {
        const char* Nom;
        TOperation Operation;
        bool PeriodeSuivante;
        int Etat, EtatDsb;
        bool Present, Annule;
        const char* Attendu;
    };
    // Untouched rows: the payslip and its lines, both hours, the event and
    // the RTT row kept, the advance at 50.
    const char* const Intact = "bulletins 1\nlignes 2\nheures 2\nevenements 1\nrtt 1\navance 50.0000\na calculer 0";
    const TCas cas[] = {
        {"dévalider un bulletin validé de la période", Devalider, false, 100, 5, true, false,
         "contrat 40\nsuivi 4/0/0/NULL/1/1\nregul 1\nbulletins 1\nlignes 2\nheures 2\nevenements 0\nrtt 0\navance "
         "50.0000\na calculer 0"},
        {"dévalider la période suivante", Devalider, true, 200, 5, true, false,
         "contrat 100\nsuivi 4/0/0/NULL/1/1\nregul 1\nbulletins 1\nlignes 2\nheures 2\nevenements 0\nrtt 0\navance "
         "50.0000\na calculer 0"},
        {"dévalider un bulletin calculé ne fait rien", Devalider, false, 40, 4, true, false, nullptr},
        {"dévalider 200 sur la période en cours ne fait rien", Devalider, false, 200, 5, true, false, nullptr},
        {"recalculer un contrat présent", Recalculer, false, 40, 4, true, false,
         "contrat 10\nsuivi 0/0/0/NULL/0/0\nregul 0\nbulletins 0\nlignes 0\nheures 2\nevenements 0\nrtt 0\navance "
         "20.0000\na calculer 1"},
        {"recalculer au-delà de 100", Recalculer, true, 140, 4, true, false,
         "contrat 110\nsuivi 0/0/0/NULL/0/0\nregul 0\nbulletins 0\nlignes 0\nheures 2\nevenements 0\nrtt 0\navance "
         "20.0000\na calculer 1"},
        {"recalculer un contrat sorti avant la période garde son état", Recalculer, false, 40, 4, false, false,
         "contrat 40\nsuivi 0/0/0/NULL/0/0\nregul 0\nbulletins 0\nlignes 0\nheures 2\nevenements 0\nrtt 0\navance "
         "20.0000\na calculer 1"},
        {"recalculer un contrat sorti mais au bulletin annulé", Recalculer, false, 40, 4, false, true,
         "contrat 10\nsuivi 0/0/0/NULL/0/0\nregul 0\nbulletins 0\nlignes 0\nheures 2\nevenements 0\nrtt 0\navance "
         "20.0000\na calculer 1"},
        {"invalider efface les heures non modifiées", Invalider, false, 40, 4, true, false,
         "contrat 0\nsuivi 0/0/0/NULL/0/0\nregul 0\nbulletins 0\nlignes 0\nheures 1\nevenements 0\nrtt 0\navance "
         "20.0000\na calculer 0"},
        {"invalider au-delà de 100", Invalider, true, 140, 4, false, false,
         "contrat 100\nsuivi 0/0/0/NULL/0/0\nregul 0\nbulletins 0\nlignes 0\nheures 1\nevenements 0\nrtt 0\navance "
         "20.0000\na calculer 0"},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString p = c.PeriodeSuivante ? Suivante : Periode;
        Preparer(p, c.Etat, c.EtatDsb, c.Present, c.Annule);
        const QString avant = Etat(p);
        const QString code = Dossier;
        const QString liste = QString::number(Contrat);
        switch (c.Operation) {
        case Devalider: TGestionBulletin::DevaliderContrat(code, p, liste); break;
        case Recalculer:
            // The request flag is the open period's row.
            TGestionBulletin::RecalculContrat(code, Periode, liste, Adresse);
            if (p != Periode)
                TGestionBulletin::RecalculContrat(code, p, liste, Adresse);
            break;
        case Invalider: TGestionBulletin::InvaliderContrat(code, p, liste); break;
        }
        EXPECT_EQ(Etat(p).toStdString(), c.Attendu ? std::string(c.Attendu) : avant.toStdString());
        if (!c.Attendu) {
            EXPECT_TRUE(avant.endsWith(QLatin1String(Intact))) << avant.toStdString();
        }
    }
}

// An empty list: the recalculation says so and writes nothing; the others
// do nothing; a list that is not made of ids is refused before any write.
TEST_F(MariaDbCycleBulletins, ListesVidesOuInvalides)
{
    Preparer(Periode, 40, 4, true, false);
    const QString avant = Etat(Periode);
    qeltest::MessagesCaptures messages;
    TGestionBulletin::RecalculContrat(Dossier, Periode, QString(), Adresse);
    TGestionBulletin::InvaliderContrat(Dossier, Periode, QString());
    TGestionBulletin::DevaliderContrat(Dossier, Periode, QString());
    TGestionBulletin::VirerListe(Dossier, {});
    EXPECT_EQ(messages.Messages, QStringList{TGestionBulletin::MessageAucunARecalculer});
    EXPECT_THROW(TGestionBulletin::InvaliderContrat(Dossier, Periode, u"1) OR (1=1"_s), EConvertError);
    EXPECT_EQ(Etat(Periode), avant);
}

// Seen marks and the transfer date on the rows named.
TEST_F(MariaDbCycleBulletins, MarquesEtVirement)
{
    Preparer(Periode, 40, 4, true, false);
    const QString vu = u"SELECT DSB_B_BUL_VU <> 0 FROM §.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE CTT_ID = %2 AND "
                       "DSB_PERIODE_REGUL = ''"_s.arg(Contrat);
    TGestionBulletin::BulletinNonVu(Dossier, Periode, QString::number(Contrat));
    EXPECT_EQ(Paie(vu), u"0"_s);
    TGestionBulletin::BulletinEtabVu(Dossier, Periode, Etab);
    EXPECT_EQ(Paie(vu), u"1"_s);
    TGestionBulletin::BulletinEtabNonVu(Dossier, Periode, Etab);
    EXPECT_EQ(Paie(vu), u"0"_s);
    TGestionBulletin::BulletinVu(Dossier, Periode, Contrat);
    EXPECT_EQ(Paie(vu), u"1"_s);
    const int dsb = Paie(u"SELECT DSB_ID FROM §.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE CTT_ID = %2 AND "
                         "DSB_PERIODE_REGUL = ''"_s.arg(Contrat))
                        .toInt();
    Paie(u"UPDATE §.DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_DATE_BUL_VIREMENT = NULL"_s);
    TGestionBulletin::VirerListe(Dossier, {dsb});
    EXPECT_EQ(Paie(u"SELECT DSB_ID, DSB_DATE_BUL_VIREMENT FROM §.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE "
                   "DSB_DATE_BUL_VIREMENT IS NOT NULL"_s),
              u"%1\t%2"_s.arg(dsb).arg(QDate::currentDate().toString(u"yyyyMMdd"_s)));
}

// A contract validated: state 100, its tracking row validated today and
// diffused, its payslips filed; validated again, nothing moves. A contract
// another collaborator validated between the documents and the claim: the
// French message and nothing written.
TEST_F(MariaDbCycleBulletins, ValiderUnContrat)
{
    EtabCalcule();
    const QString jour = QDate::currentDate().toString(u"yyyyMMdd"_s);
    const QString avant = Sql(u"SELECT COALESCE(MAX(DAA_ID), 0) FROM `%1`.GED_DOCUMENT"_s.arg(BaseAnnuaire)).value(0);
    TGestionBulletin::ValiderContrat(Dossier, Adresse, Etab, Contrat, Periode, false);
    EXPECT_EQ(EtatContrat(Contrat), u"100"_s);
    EXPECT_EQ(Suivi(u"DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_DIFFUSION"_s, Contrat),
              u"5\t%1\t%1"_s.arg(jour));
    const QStringList deposes =
        Sql(u"SELECT DOC_NOM FROM `%1`.GED_DOCUMENT WHERE DAA_ID > %2"_s.arg(BaseAnnuaire, avant));
    EXPECT_FALSE(deposes.isEmpty());
    EXPECT_EQ(Paie(u"SELECT COUNT(*) FROM §.BULLETIN WHERE CTT_ID = %1 AND BUL_PERIODE = '%2' AND (DAA_ID = 0 AND "
                   "BUL_DAA_ID_BUL_CLARIFIE = '')"_s.arg(Contrat)
                       .arg(Periode)),
              u"0"_s);
    const QString sommes = Sommes();
    TGestionBulletin::ValiderContrat(Dossier, Adresse, Etab, Contrat, Periode, false);
    EXPECT_EQ(Sommes(), sommes);

    // The other collaborator's validation comes between.
    const int autre = Paie(u"SELECT MIN(C.CTT_ID) FROM §.CONTRAT C JOIN §.BULLETIN B ON B.CTT_ID = C.CTT_ID WHERE "
                           "C.ETAB_ID = %1 AND C.CTT_I_ETAT = 40 AND B.BUL_PERIODE = '%2' AND C.CTT_I_ACT_PREC = 0 AND "
                           "C.CTT_ID NOT IN (SELECT CTT_I_ACT_PREC FROM §.CONTRAT)"_s.arg(Etab)
                               .arg(Periode))
                          .toInt();
    ASSERT_GT(autre, 0);
    TGestionBulletin::SurDocumentsPrepares = [&] {
        Paie(u"UPDATE §.CONTRAT SET CTT_I_ETAT = 100 WHERE CTT_ID = %1"_s.arg(autre));
    };
    const auto fin = qScopeGuard([] { TGestionBulletin::SurDocumentsPrepares = nullptr; });
    const QString suivi = Suivi(u"DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION"_s, autre);
    try {
        TGestionBulletin::ValiderContrat(Dossier, Adresse, Etab, autre, Periode, false);
        ADD_FAILURE() << "validé deux fois";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Details(), TGestionBulletin::MessageDejaValide);
    }
    EXPECT_EQ(EtatContrat(autre), u"100"_s);
    EXPECT_EQ(Suivi(u"DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION"_s, autre), suivi);
}

// No plan for the payslips, or a template that cannot be read: the
// validation says so and every table of the bases is as it was.
TEST_F(MariaDbCycleBulletins, SansPlanOuSansModeleRienNEstEcrit)
{
    EtabCalcule();
    const QString sommes = Sommes();
    Sql(u"UPDATE `%1`.PLAN_CLASSEMENT SET PLANC_CODE = 'XPEBU' WHERE PLANC_CODE = 'PEBU'"_s.arg(Superviseur()));
    try {
        TGestionBulletin::ValiderContrat(Dossier, Adresse, Etab, Contrat, Periode, false);
        ADD_FAILURE() << "validé sans plan";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Details(), TGestionBulletin::MessagePlanContrat);
    }
    EXPECT_THROW(TGestionBulletin::ValiderEtab(Dossier, Periode, Etab, Adresse, false), EQELException);
    Sql(u"UPDATE `%1`.PLAN_CLASSEMENT SET PLANC_CODE = 'PEBU' WHERE PLANC_CODE = 'XPEBU'"_s.arg(Superviseur()));
    // Every payslip's template unreadable.
    Ecrire(Modeles.Etats + u"/Bulletin.veq"_s, "pas un modèle");
    EXPECT_THROW(TGestionBulletin::ValiderContrat(Dossier, Adresse, Etab, Contrat, Periode, false), EQELException);
    EXPECT_THROW(TGestionBulletin::ValiderEtab(Dossier, Periode, Etab, Adresse, false), EQELException);
    EXPECT_EQ(Sommes(), sommes);
}

// The establishment: every payslip validated and filed, the bundle filed
// under its name and criteria with as many pages as its payslips, the
// end-of-contract DSN rows made once. The store failing at its third
// document (after the first payslip in both kinds): the states stay
// validated, the message says so, and the next validation files the rest.
TEST_F(MariaDbCycleBulletins, ValiderUnEtablissement)
{
    EtabCalcule();
    const QString avant = Sql(u"SELECT COALESCE(MAX(DAA_ID), 0) FROM `%1`.GED_DOCUMENT"_s.arg(BaseAnnuaire)).value(0);
    Ged.EchecApres = 2;
    try {
        TGestionBulletin::ValiderEtab(Dossier, Periode, Etab, Adresse, false);
        ADD_FAILURE() << "la GED n'a pas échoué";
    } catch (const EQELException& e) {
        EXPECT_TRUE(e.Details().startsWith(TGestionBulletin::MessageClassement.section(u'%', 0, 0)))
            << e.Details().toStdString();
    }
    const QString nonValides =
        u"SELECT COUNT(*) FROM §.DONNEES_ZOVIVIVAZUD_BULLETIN D JOIN §.CONTRAT C ON C.CTT_ID = D.CTT_ID WHERE "
        "C.ETAB_ID = %1 AND D.DSB_PERIODE = '%2' AND D.BUL_ID <> 0 AND %3"_s.arg(Etab)
            .arg(Periode);
    EXPECT_EQ(Paie(nonValides.arg(u"D.DSB_I_BUL_ETAT <> 5"_s)), u"0"_s);
    const int bulletins = Paie(nonValides.arg(u"1 = 1"_s)).toInt();
    ASSERT_GE(bulletins, 2);
    EXPECT_EQ(Paie(nonValides.arg(u"D.DSB_DATE_BUL_DIFFUSION <> ''"_s)), u"1"_s);
    EXPECT_EQ(Paie(u"SELECT COUNT(*) FROM §.CONTRAT WHERE ETAB_ID = %1 AND CTT_I_ETAT = 40"_s.arg(Etab)), u"0"_s);
    const QString finsContrat = u"SELECT COUNT(*) FROM §.donnees_zovivivazud_dsn WHERE DSD_PERIODE = '%1' AND "
                                "DSD_NATURE = '07'"_s.arg(Periode);
    const QString fins = Paie(finsContrat);

    Ged.EchecApres = -1;
    TGestionBulletin::ValiderEtab(Dossier, Periode, Etab, Adresse, false);
    EXPECT_EQ(Paie(nonValides.arg(u"D.DSB_DATE_BUL_DIFFUSION = ''"_s)), u"0"_s);
    EXPECT_EQ(Paie(finsContrat), fins);
    const QString matricule = Paie(u"SELECT ETAB_MATRICULE FROM §.ETABLISSEMENT WHERE ETAB_ID = %1"_s.arg(Etab));
    const QString libelle = Periode.mid(4, 2) + u'/' + Periode.left(4);
    const QStringList lot =
        Sql(u"SELECT DAA_ID, FICHIER FROM `%1`.GED_DOCUMENT WHERE DAA_ID > %2 AND DOC_NOM = '%3'"_s.arg(
            BaseAnnuaire, avant, matricule + u" ("_s + libelle + u") - Bulletins établissement.pdf"_s));
    ASSERT_EQ(lot.size(), 1);
    const QStringList l = lot[0].split(u'\t');
    EXPECT_EQ(Sql(u"SELECT CONCAT(CODE, '=', VALEUR) FROM `%1`.GED_CRITERE WHERE DAA_ID = %2 ORDER BY CODE"_s.arg(
                  BaseAnnuaire, l[0])),
              QStringList({u"ETAB=%1"_s.arg(Etab), u"PERIODE="_s + libelle, u"TYPEDOC=BULLETINS ETAB"_s}));
    // The bundle has the pages of every payslip document filed.
    int pages = 0;
    for (const QString& f : Sql(u"SELECT FICHIER FROM `%1`.GED_DOCUMENT WHERE DAA_ID > %2 AND DOC_NOM LIKE '%Bulletin "
                                "%' AND DOC_NOM NOT LIKE '%établissement%'"_s.arg(BaseAnnuaire, avant)))
        pages += PagesPDF(QDir(Travail.filePath(u"ged"_s)).filePath(f));
    EXPECT_GT(pages, 0);
    EXPECT_EQ(PagesPDF(QDir(Travail.filePath(u"ged"_s)).filePath(l[1])), pages);
}

// On the demo: the leaver's payslip of its last month carries its work
// certificate and final pay receipt; the establishment's letters come with
// the payslips whose event ends in the month and whose code triggers one
// there (the first establishment only); a validation files every letter
// under its own group's label.
TEST_F(MariaDbCycleBulletins, DocumentsDeSortieEtCourriers)
{
    const QStringList sortant =
        Paie(u"SELECT C.CTT_ID, C.ETAB_ID, LEFT(C.CTT_DATE_SORTIE, 6) FROM §.CONTRAT C JOIN §.BULLETIN B ON B.CTT_ID = "
             "C.CTT_ID AND B.BUL_PERIODE = LEFT(C.CTT_DATE_SORTIE, 6) WHERE C.CTT_MOTIF_FIN <> '' ORDER BY C.CTT_ID "
             "LIMIT 1"_s)
            .split(u'\t');
    ASSERT_EQ(sortant.size(), 3);
    TOptionsGenerationBulletins options;
    const auto documents = [](const TFormPrevisuBulletin& F) {
        QStringList r;
        for (int i = 0; i < F.NbGroupes(); ++i)
            for (int j = 0; j < F.Groupe(i).NbEditions(); ++j)
                r << F.Groupe(i).Edition(j).Libelle();
        return r;
    };
    {
        const auto g = TGestionEditionBulletin::GenererBulletins(Dossier, Adresse, sortant[1].toInt(), sortant[2],
                                                                 sortant[0].toInt(), options);
        const QStringList d = documents(g->Previsualisation());
        EXPECT_TRUE(d.contains(u"Certificat de travail"_s)) << d.join(u", "_s).toStdString();
        EXPECT_TRUE(d.contains(u"Solde de tout compte"_s)) << d.join(u", "_s).toStdString();
        const QString pdf = g->ImprimerUnPDF();
        EXPECT_GT(PagesPDF(pdf), 0);
        QFile::remove(pdf);
    }
    const int premier = Paie(u"SELECT MIN(ETAB_ID) FROM §.ETABLISSEMENT"_s).toInt();
    const QString titre = u"Courrier de reprise du "_s
        + QDate::fromString(Periode + u"01"_s, u"yyyyMMdd"_s).addMonths(1).addDays(-1).toString(u"ddMMyyyy"_s);
    const int attendus = Paie(u"SELECT COUNT(DISTINCT B.CTT_ID) FROM §.BULLETIN B JOIN §.CONTRAT C ON C.CTT_ID = "
                              "B.CTT_ID JOIN §.EVENEMENTS E ON E.CTT_ID = B.CTT_ID AND LEFT(E.EVTS_DATE_FIN, 6) = '%1' "
                              "AND E.ET_CODE = '4' WHERE B.BUL_PERIODE = '%1' AND B.BUL_PERIODE_REGUL = '' AND "
                              "C.ETAB_ID = %2"_s.arg(Periode)
                                  .arg(premier))
                             .toInt();
    ASSERT_GT(attendus, 0);
    for (const int etab : {premier, premier + 1}) {
        SCOPED_TRACE(etab);
        const auto g = TGestionEditionBulletin::GenererBulletins(Dossier, Adresse, etab, Periode, 0, options);
        EXPECT_EQ(documents(g->Previsualisation()).count(titre), etab == premier ? attendus : 0);
    }
    // Validated, the establishment files each letter under its group's label.
    Etab = premier;
    EtabCalcule();
    const QString avant = Sql(u"SELECT COALESCE(MAX(DAA_ID), 0) FROM `%1`.GED_DOCUMENT"_s.arg(BaseAnnuaire)).value(0);
    TGestionBulletin::ValiderEtab(Dossier, Periode, premier, Adresse, false);
    const QStringList courriers = Sql(u"SELECT DOC_NOM FROM `%1`.GED_DOCUMENT WHERE DAA_ID > %2 AND DOC_NOM LIKE "
                                      "'%% %3.pdf'"_s.arg(BaseAnnuaire, avant, titre));
    EXPECT_EQ(courriers.size(), attendus) << courriers.join(u'\n').toStdString();
    EXPECT_EQ(QSet<QString>(courriers.begin(), courriers.end()).size(), attendus);
}

// The demo's open month: a resignation whose last payslip names a
// provident body and a mutual, and an end without portability, each with
// its certificate and final pay receipt in the preview; a demo that had
// neither gets both from the update (which writes the payslip lines
// again first), and a second update changes nothing.
TEST_F(MariaDbCycleBulletins, LesSortantsDuMoisOuvertOntLeursDocumentsDeSortie)
{
    const QString fin =
        QDate::fromString(Periode + u"01"_s, u"yyyyMMdd"_s).addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s);
    const QString sortants =
        u"SELECT CTT_MOTIF_FIN, CTT_ID, ETAB_ID, CTT_DATE_SORTIE FROM §.CONTRAT WHERE "
        "LEFT(CTT_DATE_SORTIE, 6) = '%1' AND CTT_MOTIF_FIN <> '' ORDER BY CTT_MOTIF_FIN"_s.arg(Periode);
    // The kinds of the memberships behind each leaver's last lines.
    const QString genres =
        u"SELECT B.CTT_ID, GROUP_CONCAT(DISTINCT A.ADH_I_TYPE_OPS ORDER BY A.ADH_I_TYPE_OPS) FROM "
        "§.BULLETIN B JOIN §.CONTRAT C ON C.CTT_ID = B.CTT_ID AND C.CTT_MOTIF_FIN <> '' JOIN "
        "§.LIGNE_BULLETIN L ON L.BUL_ID = B.BUL_ID JOIN §.CONTRAT_ADHESION_LIGNE CAL ON CAL.CAL_ID "
        "= L.AFF_ID JOIN §.ADHESION_LIGNE AL ON AL.AL_ID = CAL.AL_ID JOIN §.ADHESION A ON "
        "A.ADH_ID = AL.ADH_ID WHERE B.BUL_PERIODE = '%1' GROUP BY B.CTT_ID ORDER BY B.CTT_ID"_s.arg(Periode);
    const QStringList lignes = Paie(sortants).split(u'\n');
    ASSERT_EQ(lignes.size(), 2) << lignes.join(u'\n').toStdString();
    const QStringList sansPorta = lignes[0].split(u'\t'), demission = lignes[1].split(u'\t');
    ASSERT_EQ(sansPorta.size(), 4);
    ASSERT_EQ(demission.size(), 4);
    EXPECT_EQ(sansPorta[0], u"035"_s);
    EXPECT_EQ(demission[0], u"059"_s);
    EXPECT_EQ(sansPorta[3], fin);
    EXPECT_EQ(demission[3], fin);
    EXPECT_NE(sansPorta[1], demission[1]);
    EXPECT_TRUE(Paie(genres).split(u'\n').contains(demission[1] + u"\t1,4"_s)) << Paie(genres).toStdString();

    struct TCas
    {
        const char* Nom;
        QStringList Sortant;
        TTMonCMT Certificat;
    };
    const TCas cas[] = {
        {"démission : prévoyance et mutuelle", demission, TTMonCMT::CertificatTravail},
        {"fin sans portabilité", sansPorta, TTMonCMT::CertificatTravailSansPorta},
    };
    TOptionsGenerationBulletins options;
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto g = TGestionEditionBulletin::GenererBulletins(Dossier, Adresse, c.Sortant[2].toInt(), Periode,
                                                                 c.Sortant[1].toInt(), options);
        const TFormPrevisuBulletin& f = g->Previsualisation();
        QStringList documents;
        std::optional<TTMonCMT> certificat;
        for (int i = 0; i < f.NbGroupes(); ++i)
            for (int j = 0; j < f.Groupe(i).NbEditions(); ++j) {
                documents << f.Groupe(i).Edition(j).Libelle();
                if (const auto* cmt = dynamic_cast<const TEditionCMT*>(&f.Groupe(i).Edition(j));
                    cmt && f.Groupe(i).Edition(j).Libelle() == u"Certificat de travail"_s)
                    certificat = cmt->TypeDeCMT();
            }
        EXPECT_TRUE(documents.contains(u"Solde de tout compte"_s)) << documents.join(u", "_s).toStdString();
        ASSERT_TRUE(certificat.has_value()) << documents.join(u", "_s).toStdString();
        EXPECT_EQ(*certificat, c.Certificat);
    }

    // As a demo made before them: no leaver in the month, no mutual.
    const QString avant = Paie(sortants) + u'\n' + Paie(genres);
    Paie(u"UPDATE §.CONTRAT SET CTT_DATE_SORTIE = '', CTT_MOTIF_FIN = '' WHERE CTT_ID IN (%1, %2);\n"
         "UPDATE §.LIGNE_BULLETIN L JOIN §.BULLETIN B ON B.BUL_ID = L.BUL_ID JOIN §.LIGNE_BULLETIN P ON P.BUL_ID = "
         "B.BUL_ID AND P.RUB_ID = 3500 SET L.AFF_ID = P.AFF_ID WHERE B.CTT_ID = %2 AND L.RUB_ID = 4800;\n"
         "DELETE FROM §.CONTRAT_ADHESION_LIGNE WHERE AL_ID IN (SELECT AL_ID FROM §.ADHESION_LIGNE WHERE ADH_ID IN "
         "(SELECT ADH_ID FROM §.ADHESION WHERE ADH_I_TYPE_OPS = 4));\n"
         "DELETE FROM §.AFFILIATION WHERE ADH_ID IN (SELECT ADH_ID FROM §.ADHESION WHERE ADH_I_TYPE_OPS = 4);\n"
         "DELETE FROM §.ADHESION_LIGNE WHERE ADH_ID IN (SELECT ADH_ID FROM §.ADHESION WHERE ADH_I_TYPE_OPS = 4);\n"
         "DELETE FROM §.ORGANISME WHERE ORG_ID IN (SELECT ORG_ID FROM §.ADHESION WHERE ADH_I_TYPE_OPS = 4);\n"
         "DELETE FROM §.ADHESION WHERE ADH_I_TYPE_OPS = 4"_s.arg(sansPorta[1], demission[1]));
    ASSERT_EQ(Paie(sortants), QString());
    // As qeldemo --mettre-a-jour: the payslip lines written again, then
    // what the payslips print.
    TOptionsDemo o;
    o.Prefixe = Prefixe;
    o.DossierStructures = qeltest::RepertoireSource() + u"/console/base"_s;
    for (int fois = 1; fois <= 2; ++fois) {
        SCOPED_TRACE(fois);
        TPartieBulletinsDemo::MettreAJour(Cnx, o, TPartiePaieDemo::MettreAJourBases(Cnx, o));
        EXPECT_EQ(Paie(sortants) + u'\n' + Paie(genres), avant);
        EXPECT_EQ(Paie(u"SELECT COUNT(*) FROM §.ADHESION WHERE ADH_I_TYPE_OPS = 4"_s), u"1"_s);
        EXPECT_EQ(Paie(u"SELECT COUNT(*) FROM §.AFFILIATION A JOIN §.ADHESION H ON H.ADH_ID = A.ADH_ID WHERE "
                       "H.ADH_I_TYPE_OPS = 4"_s),
                  u"1"_s);
    }
}

// Two collaborators, each in a process of its own, validate the same
// contract at once, both past the preparation of its documents: the state
// rises by 60 once, one of them is told why, and only the other's
// documents are filed.
TEST_F(MariaDbCycleBulletins, DeuxCollaborateursValidentUnContratUneSeuleFois)
{
    EtabCalcule();
    const QString classes = Travail.filePath(u"classes"_s);
    for (const QString& d : {classes, Travail.filePath(u"temp1"_s), Travail.filePath(u"temp2"_s)})
        ASSERT_TRUE(QDir().mkpath(d));
    qeltest::TReglagesSession r;
    r.Programme = QStringLiteral(QEL_BULLETINS_SESSION);
    r.Hote = Serveur.Host;
    r.Port = Serveur.Port;
    r.Utilisateur = Serveur.User;
    r.MotDePasse = Serveur.Password;
    r.Prefixe = Prefixe;
    const auto operation = [&](const QString& Temp) {
        return QStringList{u"valider"_s,
                           Dossier,
                           QString::number(Adresse),
                           QString::number(Etab),
                           QString::number(Contrat),
                           Periode,
                           Modeles.Etats,
                           Travail.filePath(Temp),
                           classes}
            .join(u':');
    };
    const std::vector<qeltest::TFinSession> fins =
        qeltest::LancerSessions(r, {{operation(u"temp1"_s)}, {operation(u"temp2"_s)}});
    QStringList valides, refus;
    for (const qeltest::TFinSession& f : fins) {
        ASSERT_TRUE(f.Reussie) << f.Erreur.toStdString() << f.Lignes.join(u'\n').toStdString();
        for (const QString& l : f.Lignes)
            if (l == u"OK"_s)
                valides << l;
            else if (l.startsWith(u"ERREUR "_s))
                refus << l;
    }
    ASSERT_EQ(valides.size(), 1) << (valides + refus).join(u'\n').toStdString();
    ASSERT_EQ(refus.size(), 1);
    EXPECT_EQ(refus[0], u"ERREUR "_s + TGestionBulletin::MessageDejaValide);
    EXPECT_EQ(EtatContrat(Contrat), u"100"_s);
    EXPECT_EQ(Suivi(u"DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION"_s, Contrat),
              u"5\t%1"_s.arg(QDate::currentDate().toString(u"yyyyMMdd"_s)));
    // The winner's documents only.
    const QStringList fichiers = QDir(classes).entryList(QDir::Files);
    ASSERT_FALSE(fichiers.isEmpty());
    QSet<QString> auteurs;
    for (const QString& f : fichiers)
        auteurs.insert(f.section(u'-', 0, 0));
    EXPECT_EQ(auteurs.size(), 1) << fichiers.join(u'\n').toStdString();
}

// Valider in the preview: the wait window shows while the contract of the
// group shown is validated, the caller's grid reloads, the next group
// comes; on the last group the window closes.
TEST_F(MariaDbCycleBulletins, ValiderDepuisLApercu)
{
    EtabCalcule();
    // The module's services, as the console registers them at start-up.
    TServicesBulletinPaie services(IServicesBulletin::Instance());
    IServicesBulletin::Enregistrer(&services);
    const auto retrait = qScopeGuard([] { IServicesBulletin::Enregistrer(nullptr); });
    TOptionsGenerationBulletins options;
    int rechargements = 0;
    options.SurValidation = [&rechargements] { ++rechargements; };
    const auto g = TGestionEditionBulletin::GenererBulletins(Dossier, Adresse, Etab, Periode, 0, options);
    TFormPrevisuBulletin& f = g->Previsualisation();
    ASSERT_GE(f.NbGroupes(), 2);
    f.Previsualiser(false);
    f.AllerGroupe(f.NbGroupes() - 2);
    const int avantDernier = f.Groupe(f.NbGroupes() - 2).ContratId();
    const int dernier = f.Groupe(f.NbGroupes() - 1).ContratId();
    ASSERT_NE(avantDernier, dernier);
    qeltest::MessagesCaptures messages;
    TAttentesCaptures attentes;
    ASSERT_TRUE(f.Frame().ToolButtonValider->isVisibleTo(&f));
    ASSERT_TRUE(f.Frame().ToolButtonValider->isEnabled());
    f.Frame().ToolButtonValider->click();
    ASSERT_EQ(attentes.Attentes.size(), 1);
    EXPECT_EQ(attentes.Attentes[0].Options.Texte, TGestionEditionBulletin::TexteValidation);
    EXPECT_EQ(EtatContrat(avantDernier), u"100"_s);
    EXPECT_EQ(EtatContrat(dernier), u"40"_s);
    EXPECT_EQ(rechargements, 1);
    EXPECT_EQ(f.GroupeCourant(), f.NbGroupes() - 1);
    EXPECT_TRUE(f.isVisible());

    f.Frame().ToolButtonValider->click();
    EXPECT_EQ(attentes.Attentes.size(), 2);
    EXPECT_EQ(EtatContrat(dernier), u"100"_s);
    EXPECT_EQ(rechargements, 2);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
}

} // namespace
