// The demo's payslips read back with the mariadb client: every payslip
// holds together to the cent (gross, contributions, net, the year's
// cumulative), every rubric is described, every affiliation and bank link
// names what it must, the keys pass python-stdnum's checks, and a demo of the
// earlier line set brought up to date has the lines of a fresh one.
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PaieDossierDemo.h"
#include "demo/generateur/PartieAnnuaireDemo.h"
#include "demo/generateur/PartiePaieDemo.h"
#include "demo/tests/DemoMariaDb.h"
#include "testsupport/RepertoireSource.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

using MariaDbBulletinsDemo = qeltest::DemoMariaDb;

// Eight months over a new year and a December, two files with payroll.
TOptionsDemo Options(std::uint64_t Graine)
{
    TOptionsDemo o;
    o.Graine = Graine;
    o.NbDossiers = 3;
    o.NbDossiersPaie = 2;
    o.NbSalaries = 9;
    o.NbPeriodes = 8;
    o.PeriodeOuverte = QStringLiteral("202403");
    return o;
}

// The lines of one payslip B by rubric: column c of rubric r.
QString Col(int Rub, int Colonne)
{
    return QStringLiteral("COALESCE((SELECT SUM(L.LB_R_MT_%2) FROM {B}.LIGNE_BULLETIN L WHERE L.BUL_ID = B.BUL_ID "
                          "AND L.RUB_ID = %1), 0)")
        .arg(Rub)
        .arg(Colonne);
}

QString Somme(const QString& Condition, int Colonne = 3)
{
    return QStringLiteral("COALESCE((SELECT SUM(L.LB_R_MT_%2) FROM {B}.LIGNE_BULLETIN L WHERE L.BUL_ID = B.BUL_ID "
                          "AND (%1)), 0)")
        .arg(Condition)
        .arg(Colonne);
}

// The keys that python-stdnum refuses, one "kind value" per line.
QStringList ClesRefusees(const QStringList& Cles)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys\n"
                            "from stdnum import iban\n"
                            "from stdnum.fr import nir\n"
                            "for l in sys.stdin.read().split('\\n'):\n"
                            "    if not l: continue\n"
                            "    t, v = l.split(' ', 1)\n"
                            "    ok = (iban if t == 'IBAN' else nir).is_valid(v)\n"
                            "    if not ok: print(l)\n")});
    p.write(Cles.join(u'\n').toUtf8() + '\n');
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST_F(MariaDbBulletinsDemo, ChaqueBulletinTientAuCentime)
{
    TOptionsDemo o = Options(5);
    const QString p = Banc.Generer(o, u'b');
    const QString com = TDemoBanc::Base(p, QStringLiteral("c_paieqel"));
    // Each query counts the payslips (or lines) that break its rule.
    const struct
    {
        const char* Nom;
        QString Requete;
    } regles[] = {
        {"brut = somme des éléments de salaire",
         "SELECT COUNT(*) FROM {B}.BULLETIN B WHERE " + Col(2000, 3) + " <> " + Somme("L.RUB_ID < 2000")},
        {"total des retenues = cotisations salariales et CSG/CRDS",
         "SELECT COUNT(*) FROM {B}.BULLETIN B WHERE " + Col(5000, 3) + " <> "
             + Somme("L.RUB_ID BETWEEN 2100 AND 4999 OR L.RUB_ID IN (5080, 5200, 5220)")},
        {"total patronal = cotisations patronales",
         "SELECT COUNT(*) FROM {B}.BULLETIN B WHERE " + Col(5000, 6) + " <> "
             + Somme("L.RUB_ID BETWEEN 2100 AND 4999", 6)},
        {"net = brut - retenues - impôt, après les éléments hors net",
         "SELECT COUNT(*) FROM {B}.BULLETIN B WHERE " + Col(9950, 7) + " <> " + Col(2000, 3) + " - " + Col(5000, 3)
             + " + " + Col(5105, 3) + " + " + Somme("L.RUB_ID BETWEEN 6000 AND 6999 AND L.RUB_ID <> 6552") + " - "
             + Col(6552, 3)},
        {"net avant impôt = net + impôt",
         "SELECT COUNT(*) FROM {B}.BULLETIN B WHERE " + Col(9950, 8) + " <> " + Col(9950, 7) + " - " + Col(5105, 3)},
        {"impôt = base x taux au centime, retenu en négatif",
         "SELECT COUNT(*) FROM {B}.BULLETIN B WHERE " + Col(5105, 3) + " <> -ROUND(" + Col(5105, 1) + " * "
             + Col(5105, 2) + " / 100, 2) OR " + Col(5105, 1) + " <> " + Col(5100, 3)},
        {"cotisation = base x taux au centime",
         QStringLiteral("SELECT COUNT(*) FROM {B}.LIGNE_BULLETIN WHERE (RUB_ID BETWEEN 2100 AND 4999 OR RUB_ID IN "
                        "(5080, 5200, 5220)) AND (LB_R_MT_3 <> ROUND(LB_R_MT_1 * LB_R_MT_2 / 100, 2) OR LB_R_MT_6 <> "
                        "ROUND(LB_R_MT_4 * LB_R_MT_5 / 100, 2))")},
        {"élément = quantité x taux au centime",
         QStringLiteral("SELECT COUNT(*) FROM {B}.LIGNE_BULLETIN WHERE RUB_ID IN (100, 300, 500, 550) AND "
                        "LB_R_MT_3 <> ROUND(LB_R_MT_1 * LB_R_MT_2, 2)")},
        {"montants au centime",
         QStringLiteral("SELECT COUNT(*) FROM {B}.LIGNE_BULLETIN WHERE RUB_ID < 9000 AND (LB_R_MT_3 <> "
                        "ROUND(LB_R_MT_3, 2) OR LB_R_MT_6 <> ROUND(LB_R_MT_6, 2))")},
        {"plafonnée = brut limité au plafond de l'année",
         "SELECT COUNT(*) FROM {B}.BULLETIN B WHERE " + Col(2200, 1) + " <> LEAST(" + Col(2100, 1)
             + ", (SELECT V.VAR_R_BASE_SAL FROM {C}.VARIABLE V WHERE V.VAR_I_CODE = 1 AND V.VAR_I_ANNEE = "
               "LEFT(B.BUL_PERIODE, 4) AND V.VAR_I_MOIS = 1))"},
        {"cumul de l'impôt de l'année (5100, colonne 10)",
         "SELECT COUNT(*) FROM {B}.BULLETIN B WHERE " + Col(5100, 10)
             + " <> (SELECT SUM(L.LB_R_MT_3) FROM {B}.BULLETIN B2 JOIN {B}.LIGNE_BULLETIN L ON L.BUL_ID = B2.BUL_ID "
               "WHERE B2.CTT_ID = B.CTT_ID AND L.RUB_ID = 5105 AND LEFT(B2.BUL_PERIODE, 4) = LEFT(B.BUL_PERIODE, 4) "
               "AND B2.BUL_PERIODE <= B.BUL_PERIODE)"},
        {"cumuls de l'année du pied (9951)",
         "SELECT COUNT(*) FROM {B}.BULLETIN B WHERE " + Col(9951, 7)
             + " <> (SELECT SUM(L.LB_R_MT_7) FROM {B}.BULLETIN B2 JOIN {B}.LIGNE_BULLETIN L ON L.BUL_ID = B2.BUL_ID "
               "WHERE B2.CTT_ID = B.CTT_ID AND L.RUB_ID = 9950 AND LEFT(B2.BUL_PERIODE, 4) = LEFT(B.BUL_PERIODE, 4) "
               "AND B2.BUL_PERIODE <= B.BUL_PERIODE)"},
        {"congés : une ligne par année et leurs coûts",
         QStringLiteral("SELECT COUNT(*) FROM {B}.BULLETIN B WHERE (SELECT COUNT(*) FROM {B}.LIGNE_BULLETIN L WHERE "
                        "L.BUL_ID = B.BUL_ID AND L.RUB_ID IN (9006, 9007, 9008, 9953, 9963, 9973)) <> 6")},
        {"congés : acquis et pris ne baissent pas dans l'année d'acquisition",
         QStringLiteral("SELECT COUNT(*) FROM {B}.BULLETIN B JOIN {B}.LIGNE_BULLETIN L ON L.BUL_ID = B.BUL_ID JOIN "
                        "{B}.BULLETIN B2 ON B2.CTT_ID = B.CTT_ID AND B2.BUL_PERIODE = B.BUL_PERIODE + 1 JOIN "
                        "{B}.LIGNE_BULLETIN L2 ON L2.BUL_ID = B2.BUL_ID AND L2.RUB_ID = L.RUB_ID WHERE L.RUB_ID IN "
                        "(9953, 9963, 9973) AND RIGHT(B2.BUL_PERIODE, 2) <> '06' AND (L2.LB_R_MT_1 < L.LB_R_MT_1 OR "
                        "L2.LB_R_MT_2 < L.LB_R_MT_2 OR L.LB_R_MT_2 > L.LB_R_MT_1)")},
        {"une ligne par bulletin et rubrique",
         QStringLiteral("SELECT COUNT(*) FROM (SELECT BUL_ID, RUB_ID FROM {B}.LIGNE_BULLETIN GROUP BY BUL_ID, RUB_ID "
                        "HAVING COUNT(*) > 1) D")},
        {"rubriques décrites",
         QStringLiteral("SELECT COUNT(*) FROM {B}.LIGNE_BULLETIN WHERE RUB_ID NOT IN (SELECT RUB_ID FROM "
                        "{C}.RUBRIQUE WHERE TRIM(RUB_LIB) <> '')")},
        {"affiliation du contrat de la ligne",
         QStringLiteral("SELECT COUNT(*) FROM {B}.LIGNE_BULLETIN L JOIN {B}.BULLETIN B ON B.BUL_ID = L.BUL_ID WHERE "
                        "L.AFF_ID <> 0 AND NOT EXISTS (SELECT 1 FROM {B}.AFFILIATION A WHERE A.AFF_ID = L.AFF_ID AND "
                        "A.CTT_ID = B.CTT_ID)")},
        // The provident lines name their membership; URSSAF, pension and
        // tax lines none (the charges tables find those by rubric).
        {"cotisations rattachées à l'organisme de leur type",
         QStringLiteral("SELECT COUNT(*) FROM {B}.LIGNE_BULLETIN L LEFT JOIN {B}.AFFILIATION A ON A.AFF_ID = "
                        "L.AFF_ID LEFT JOIN {B}.ADHESION H ON H.ADH_ID = A.ADH_ID LEFT JOIN {B}.ORGANISME O ON "
                        "O.ORG_ID = H.ORG_ID WHERE L.RUB_ID IN (2100, 2200, 3100, 3500, 4800, 5105) AND "
                        "(CASE WHEN L.RUB_ID IN (3500, 4800) THEN COALESCE(O.ORG_TYPE, '') <> '9' ELSE L.AFF_ID <> 0 "
                        "END)")},
        {"profil et régime complémentaire des contrats",
         QStringLiteral("SELECT COUNT(*) FROM {B}.CONTRAT WHERE PP_CODE = '' OR CTT_CPLT_REGIME_OBLIG = ''")},
    };
    for (const QString& code : {QStringLiteral("dos001"), QStringLiteral("dos002")}) {
        const QString b = TDemoBanc::Base(p, QStringLiteral("paie_") + code);
        ASSERT_GT(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.BULLETIN").arg(b)).toInt(), 20);
        for (const auto& r : regles) {
            SCOPED_TRACE(code.toStdString() + " : " + r.Nom);
            QString q = r.Requete;
            EXPECT_EQ(Valeur(q.replace(QStringLiteral("{B}"), u'`' + b + u'`')
                                 .replace(QStringLiteral("{C}"), u'`' + com + u'`')),
                      "0");
        }
        // The cases the rules must meet at least once.
        const struct
        {
            const char* Nom;
            const char* Requete;
        } presents[] = {
            {"heures supplémentaires", "RUB_ID = 300"},
            {"brut abattu", "RUB_ID = 2010"},
            {"réduction générale", "RUB_ID = 2561 AND LB_R_MT_6 < 0"},
            {"tranche 2", "RUB_ID = 3300"},
            {"prime de décembre", "RUB_ID = 1000"},
            {"acompte", "RUB_ID = 6900 AND LB_R_MT_3 < 0"},
            {"impôt à taux personnalisé", "RUB_ID = 5105 AND LB_R_MT_9 = 1 AND LB_R_MT_2 <> 0"},
            {"cumul d'impôt remis à zéro en janvier",
             "RUB_ID = 5100 AND LB_R_MT_10 = (SELECT L2.LB_R_MT_3 FROM {B}.LIGNE_BULLETIN L2 WHERE L2.BUL_ID = "
             "LIGNE_BULLETIN.BUL_ID AND L2.RUB_ID = 5105) AND LB_R_MT_10 <> 0 AND BUL_ID IN (SELECT BUL_ID FROM "
             "{B}.BULLETIN WHERE BUL_PERIODE = '202401')"},
        };
        for (const auto& c : presents) {
            SCOPED_TRACE(code.toStdString() + " : " + c.Nom);
            QString q = QStringLiteral("SELECT COUNT(*) FROM {B}.LIGNE_BULLETIN WHERE ") + QString::fromUtf8(c.Requete);
            EXPECT_NE(Valeur(q.replace(QStringLiteral("{B}"), u'`' + b + u'`')), "0");
        }
    }
    // The rubrics of the line set, in the common base with label and flags;
    // the paid-leave lines are printed through the payslip's own fields.
    for (const TRubriqueDemo& r : RubriquesDemo()) {
        SCOPED_TRACE(r.Id);
        EXPECT_EQ(Lignes(QStringLiteral("SELECT RUB_LIB, RUB_B_IMPRIMER <> 0, RUB_B_IMPRIMER_GRAS <> 0 FROM "
                                        "`%1`.RUBRIQUE WHERE RUB_ID = %2")
                             .arg(com)
                             .arg(r.Id)),
                  QStringList{QString::fromUtf8(r.Libelle) + (r.Imprimer ? u"|1|" : u"|0|") + (r.Gras ? u"1" : u"0")});
    }
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.RUBRIQUE WHERE RUB_ID IN (9006, 9007, 9008, 9953, "
                                    "9963, 9973) AND RUB_B_IMPRIMER <> 0")
                         .arg(com)),
              "0");
    EXPECT_EQ(Lignes(QStringLiteral("SELECT REG_CODE FROM `%1`.REGROUPEMENT ORDER BY REG_CODE").arg(com)),
              (QStringList{"BASE_BRUTE_SS_PERIODE", "CHARGES_FISCALES", "CHARGES_SOCIALES"}));
    EXPECT_EQ(Lignes(QStringLiteral("SELECT VAR_I_CODE, VAR_R_BASE_SAL, VAR_R_TX_SAL FROM `%1`.VARIABLE WHERE "
                                    "VAR_I_CODE IN (2, 33, 5080) AND VAR_I_ANNEE = 2024 AND VAR_I_MOIS = 3 ORDER BY "
                                    "VAR_I_CODE")
                         .arg(com)),
              (QStringList{"2|151.6700|", "33|151.6700|", "5080|98.2500|6.8000"}));
}

TEST_F(MariaDbBulletinsDemo, ReglementsBanquesEtClesValides)
{
    TOptionsDemo o = Options(6);
    const QString p = Banc.Generer(o, u'b');
    const std::vector<TDossierDemo> dossiers = DossiersDemo(o);
    QStringList cles;
    for (const TDossierDemo& d : dossiers)
        for (const TBanqueDemo& b : d.Banques)
            cles << QStringLiteral("IBAN ") + b.Iban;
    EXPECT_TRUE(dossiers[2].Banques.empty());
    for (int i = 0; i < 2; ++i) {
        const TDossierDemo& d = dossiers[static_cast<size_t>(i)];
        SCOPED_TRACE(d.Code.toStdString());
        const QString b = TDemoBanc::Base(p, QStringLiteral("paie_") + d.Code);
        for (const QString& l : Lignes(QStringLiteral("SELECT SAL_IBAN, SAL_NIR FROM `%1`.SALARIE").arg(b))) {
            const QString iban = l.section(u'|', 0, 0);
            if (!iban.isEmpty())
                cles << QStringLiteral("IBAN ") + iban;
            cles << QStringLiteral("NIR ") + l.section(u'|', 1);
        }
        // One employee without a bank account; transfers for most, cheque
        // and cash for a few.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.SALARIE WHERE SAL_IBAN = '' AND SAL_BIC = '' AND "
                                        "SAL_REGLEMENT = '02'")
                             .arg(b)),
                  "1");
        EXPECT_EQ(Valeur(QStringLiteral("SELECT SUM(SAL_REGLEMENT = '01') > COUNT(*) / 2 AND SUM(SAL_REGLEMENT NOT "
                                        "IN ('01', '02', '03')) = 0 AND SUM(SAL_BIC REGEXP '^[A-Z]{6}[A-Z0-9]{5}$') = "
                                        "COUNT(*) - 1 FROM `%1`.SALARIE")
                             .arg(b)),
                  "1");
        // The first bank pays the first establishment, the second (or the
        // only one) every establishment.
        QStringList attendu;
        for (const TBanqueDemo& bq : d.Banques)
            for (const TEtablissementDemo& e : d.Etablissements)
                if (bq.Ordre > 1 || d.Banques.size() == 1 || e.Id == 1)
                    attendu << QStringLiteral("%1|%2").arg(bq.Id).arg(e.Id);
        attendu.sort();
        EXPECT_EQ(Lignes(QStringLiteral("SELECT CONCAT(BQ_CLT_ID, '|', ETAB_ID) C FROM `%1`.BANQUE_ETABLISSEMENT "
                                        "ORDER BY C")
                             .arg(b)),
                  attendu);
    }
    EXPECT_EQ(dossiers[0].Banques.size(), 2u);
    EXPECT_GT(cles.size(), 30);
    EXPECT_EQ(ClesRefusees(cles), QStringList());
    // The oracle refuses a wrong key.
    EXPECT_EQ(ClesRefusees({QStringLiteral("IBAN FR7630002005500000157845Z03"), QStringLiteral("NIR 180017512345612")}),
              (QStringList{"IBAN FR7630002005500000157845Z03", "NIR 180017512345612"}));
}

TEST_F(MariaDbBulletinsDemo, MemeGraineMemesLignesEtDemoAnterieureMiseAJour)
{
    TOptionsDemo o = Options(9);
    const QString neuve = Banc.Generer(o, u'b');
    TOptionsDemo o2 = Options(9);
    const QString ancienne = Banc.Generer(o2, u'b');
    const QString b = TDemoBanc::Base(ancienne, QStringLiteral("paie_dos001"));
    const QString com = TDemoBanc::Base(ancienne, QStringLiteral("c_paieqel"));
    const QString lignes = QStringLiteral("SELECT BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, "
                                          "LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, LB_R_MT_8, LB_R_MT_9, "
                                          "LB_R_MT_10, AFF_ID FROM `%1`.LIGNE_BULLETIN ORDER BY BUL_ID, RUB_ID");
    const QStringList attendu = Lignes(lignes.arg(TDemoBanc::Base(neuve, QStringLiteral("paie_dos001"))));
    ASSERT_GT(attendu.size(), 1000);
    EXPECT_EQ(Lignes(lignes.arg(b)), attendu);

    // The same base as the earlier demos wrote it: five lines per payslip
    // (hours and rate, gross, three contributions), no membership, the old
    // rubrics.
    for (const char* t :
         {"ORGANISME", "ADHESION", "ADHESION_ETAB", "AFFILIATION", "ADHESION_LIGNE", "CONTRAT_ADHESION_LIGNE"})
        Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.%2").arg(b, QString::fromLatin1(t)));
    Banc.Cnx.Executer(
        QStringLiteral("CREATE TEMPORARY TABLE %1.T AS SELECT BUL_ID, LB_R_MT_2 AS TAUX, (SELECT L2.LB_R_MT_3 FROM "
                       "%1.LIGNE_BULLETIN L2 WHERE L2.BUL_ID = L.BUL_ID AND L2.RUB_ID = 2000) AS BRUT FROM "
                       "%1.LIGNE_BULLETIN L WHERE RUB_ID = 100")
            .arg(b));
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM %1.LIGNE_BULLETIN").arg(b));
    Banc.Cnx.Executer(QStringLiteral("INSERT INTO %1.LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                                     "LB_R_MT_3) SELECT BUL_ID, 1000, 'Salaire de base', 151.67, TAUX, 151.67 * TAUX "
                                     "FROM %1.T UNION ALL SELECT BUL_ID, 2100, 'Salaire brut', BRUT, 1, BRUT FROM %1.T "
                                     "UNION ALL SELECT BUL_ID, 4010, 'Sécurité sociale plafonnée', BRUT, 6.9, BRUT * "
                                     "0.069 FROM %1.T")
                          .arg(b));
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.RUBRIQUE WHERE RUB_ID >= 2000").arg(com));
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.VARIABLE WHERE VAR_I_CODE <> 1").arg(com));
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.CONTRAT SET PP_CODE = ''").arg(b));
    // Nor the closing month of the paid-leave year, nor the register's DSN labels.
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.PARAM_EVENEMENT").arg(b));
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.DSN_CONTROLE WHERE DC_SEGMENT LIKE 'S21%'").arg(com));
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.LISTE_DSN WHERE LD_DATATYPE NOT IN ('NATURE_DECLARATION', "
                                     "'TYPE_DECLARATION', 'CHAMP_DECLARATION')")
                          .arg(com));
    // Their IBANs without keys and without BIC, one of them not even French,
    // the directory's banks likewise; no advance as a reference value.
    const QString payes = QStringLiteral("SELECT SAL_ID, SAL_IBAN, SAL_BIC, SAL_REGLEMENT FROM `%1`.SALARIE ORDER BY "
                                         "SAL_ID");
    const QStringList payesNeufs = Lignes(payes.arg(TDemoBanc::Base(neuve, QStringLiteral("paie_dos001"))));
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.SALARIE SET SAL_IBAN = CONCAT('FR76', SUBSTRING(SAL_IBAN, 5, 21), "
                                     "'00'), SAL_BIC = '' WHERE SAL_IBAN <> ''")
                          .arg(b));
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.SALARIE SET SAL_IBAN = 'FR761234567' WHERE SAL_ID = 1").arg(b));
    const QString annuaire = TPartieAnnuaireDemo::NomBase(o2);
    QStringList banquesNeuves;
    Banc.Cnx.Executer(QStringLiteral("CREATE DATABASE `%1`").arg(annuaire));
    Banc.Cnx.Executer(
        QStringLiteral("CREATE TABLE `%1`.BANQUE (BQ_ID INT PRIMARY KEY, IBAN VARCHAR(100))").arg(annuaire));
    for (const TDossierDemo& d : DossiersDemo(o2))
        for (const TBanqueDemo& bq : d.Banques) {
            banquesNeuves << QStringLiteral("%1|%2").arg(bq.Id).arg(bq.Iban);
            Banc.Cnx.Executer(QStringLiteral("INSERT INTO `%1`.BANQUE VALUES (%2, '%3')")
                                  .arg(annuaire)
                                  .arg(bq.Id)
                                  .arg(QStringLiteral("FR76") + bq.Iban.mid(4, 21) + QStringLiteral("00")));
        }
    ASSERT_FALSE(banquesNeuves.isEmpty());
    const QString acomptes = QStringLiteral("SELECT CTT_ID, SAL_ID, VR_PERIODE, VR_VALEUR FROM `%1`.VALEUR_REFERENCE "
                                            "WHERE REF_ID = 141 ORDER BY VR_PERIODE, CTT_ID");
    const QStringList acomptesNeufs = Lignes(acomptes.arg(TDemoBanc::Base(neuve, QStringLiteral("paie_dos001"))));
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.VALEUR_REFERENCE WHERE REF_ID = 141").arg(b));
    ASSERT_NE(Lignes(lignes.arg(b)), attendu);

    TOptionsDemo maj;
    maj.Prefixe = ancienne;
    maj.DossierStructures = qeltest::RepertoireSource() + QStringLiteral("/console/base");
    TPartiePaieDemo::MettreAJourBases(Banc.Cnx, maj);
    // The base numbers the new lines: compared without their ids.
    EXPECT_EQ(Lignes(lignes.arg(b)), attendu);
    const QString rubriques = QStringLiteral("SELECT RUB_ID, RUB_LIB, RUB_B_IMPRIMER, RUB_B_IMPRIMER_GRAS FROM "
                                             "`%1`.RUBRIQUE ORDER BY RUB_ID");
    EXPECT_EQ(Lignes(rubriques.arg(com)), Lignes(rubriques.arg(TDemoBanc::Base(neuve, QStringLiteral("c_paieqel")))));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.VARIABLE WHERE VAR_I_CODE IN (2, 5080)").arg(com)),
              Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.VARIABLE WHERE VAR_I_CODE IN (2, 5080)")
                         .arg(TDemoBanc::Base(neuve, QStringLiteral("c_paieqel")))));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.CONTRAT WHERE PP_CODE = ''").arg(b)), "0");
    const QString evenements = QStringLiteral("SELECT ETAB_ID, ET_CODE, PE_I_MOIS_CLOTURE FROM `%1`.PARAM_EVENEMENT "
                                              "ORDER BY ETAB_ID, ET_CODE");
    const QStringList clotures = Lignes(evenements.arg(TDemoBanc::Base(neuve, QStringLiteral("paie_dos001"))));
    ASSERT_FALSE(clotures.isEmpty());
    EXPECT_EQ(Lignes(evenements.arg(b)), clotures);
    const QString labels = QStringLiteral("SELECT DC_SEGMENT, LD_VALEUR, LD_LIB FROM `%1`.DSN_CONTROLE JOIN "
                                          "`%1`.LISTE_DSN ON LD_DATATYPE = DC_DATATYPE AND LD_I_PHASE = DC_I_PHASE "
                                          "ORDER BY DC_SEGMENT, LD_VALEUR, DC_I_PHASE");
    EXPECT_EQ(Lignes(labels.arg(com)), Lignes(labels.arg(TDemoBanc::Base(neuve, QStringLiteral("c_paieqel")))));
    // The keys computed again give back the fresh demo's accounts, but for
    // the employee whose IBAN could not be read, who gets a valid one.
    QStringList payesMisAJour = Lignes(payes.arg(b));
    ASSERT_EQ(payesMisAJour.size(), payesNeufs.size());
    EXPECT_EQ(payesMisAJour.mid(1), payesNeufs.mid(1));
    EXPECT_EQ(ClesRefusees({QStringLiteral("IBAN ") + payesMisAJour[0].section(u'|', 1, 1)}), QStringList());
    EXPECT_TRUE(
        payesMisAJour[0].section(u'|', 2, 2).contains(QRegularExpression(QStringLiteral("^[A-Z]{6}[A-Z0-9]{5}$"))));
    EXPECT_EQ(Lignes(QStringLiteral("SELECT BQ_ID, IBAN FROM `%1`.BANQUE ORDER BY BQ_ID").arg(annuaire)),
              banquesNeuves);
    ASSERT_FALSE(acomptesNeufs.isEmpty());
    EXPECT_EQ(Lignes(acomptes.arg(b)), acomptesNeufs);
    // Twice changes nothing more.
    TPartiePaieDemo::MettreAJourBases(Banc.Cnx, maj);
    EXPECT_EQ(Lignes(lignes.arg(b)), attendu);
    EXPECT_EQ(Lignes(evenements.arg(b)), clotures);
    EXPECT_EQ(Lignes(labels.arg(com)), Lignes(labels.arg(TDemoBanc::Base(neuve, QStringLiteral("c_paieqel")))));
    EXPECT_EQ(Lignes(payes.arg(b)), payesMisAJour);
    EXPECT_EQ(Lignes(acomptes.arg(b)), acomptesNeufs);
}
