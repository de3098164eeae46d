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

#include <limits>

namespace {

// An account as earlier demos drew it: digits only (letters A to J back to
// 0 to 9), its keys left wrong.
QString CompteAncien(const QString& Iban)
{
    // A French IBAN has 27 characters: the country, two key digits, five for the bank, five for
    // the branch, eleven for the account and two for the national key. The function keeps the 21
    // in the middle and puts a fixed 76 and 00 in place of the keys, so its result is again 27
    // characters long.
    QString t = Iban;
    // Starts at 4 so that the F of the country code is not turned into a digit. Each letter
    // becomes its distance from A: A gives 0, C gives 2, J gives 9. Letters after J are kept.
    for (qsizetype i = 4; i < t.size(); ++i)
        if (t[i] >= u'A' && t[i] <= u'J')
            t[i] = QChar(u'0' + (t[i].unicode() - u'A'));
    return QStringLiteral("FR76") + t.mid(4, 21) + QStringLiteral("00");
}

using MariaDbBulletinsDemo = qeltest::DemoMariaDb;

// Eight months over a new year and a December, two files with payroll.
TOptionsDemo Options(std::uint64_t Graine)
{
    // The third file has no payroll, so only dos001 and dos002 have a payroll base. Eight months
    // up to the open month 202403 reach back to August 2023 if the open one is counted, which
    // gives both a December and a January, where the yearly totals restart. The seed alone varies
    // between the tests.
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
    // Builds a subquery for use inside a query whose payslip table is named B; {B} itself stands
    // for the database and is replaced later. Col(2000, 3) gives the sum of LB_R_MT_3 over the
    // lines of rubric 2000. COALESCE turns a missing line into 0: with NULL the comparison would
    // be neither true nor false, and the payslip would not be counted as breaking its rule.
    return QStringLiteral("COALESCE((SELECT SUM(L.LB_R_MT_%2) FROM {B}.LIGNE_BULLETIN L WHERE L.BUL_ID = B.BUL_ID "
                          "AND L.RUB_ID = %1), 0)")
        .arg(Rub)
        .arg(Colonne);
}

QString Somme(const QString& Condition, int Colonne = 3)
{
    // The same subquery for several rubrics at once. The parentheses round the condition are
    // needed because some conditions contain an OR, which would otherwise escape the test on
    // BUL_ID and add the lines of other payslips.
    return QStringLiteral("COALESCE((SELECT SUM(L.LB_R_MT_%2) FROM {B}.LIGNE_BULLETIN L WHERE L.BUL_ID = B.BUL_ID "
                          "AND (%1)), 0)")
        .arg(Condition)
        .arg(Colonne);
}

// The contracts among the first two hundred that follow a paid-leave case of
// the demo, for an IN (...) list.
QString ContratsDuCas(bool (*Cas)(int))
{
    // The function must accept at least one id, since an empty list would give IN (), which is not
    // valid SQL. A contract numbered above 200 would be treated as outside the case.
    QStringList ids;
    for (int id = 1; id <= 200; ++id)
        if (Cas(id))
            ids << QString::number(id);
    return ids.join(u", ");
}

} // namespace

// Runs a table of rules on both payroll bases, each of which must find nothing wrong, then a table
// of cases that must occur, so that no rule passes merely because its situation never arose. It
// ends with the rubrics and variables of the common base.
TEST_F(MariaDbBulletinsDemo, ChaqueBulletinTientAuCentime)
{
    TOptionsDemo o = Options(5);
    const QString p = Banc.Generer(o, u'b');
    // The common base is shared by both files. It takes the place of {C} in the queries, while {B}
    // takes the base of the file being checked.
    const QString com = TDemoBanc::Base(p, QStringLiteral("c_paieqel"));
    // Each query counts the payslips (or lines) that break its rule.
    const struct
    {
        // As the rules use them, columns 1, 2 and 3 of a contribution hold the employee's base,
        // rate and amount, and columns 4, 5 and 6 the employer's. A base of 2000.00 at 6.9 gives
        // 138.00. Rubric 2000 is the gross, 5000 the totals withheld, 5105 the tax and 9950 the
        // net.
        const char* Nom;
        // The tax amount is stored as a negative number, so the net adds it and the net before tax
        // subtracts it. With a gross of 3000, 600 withheld, a tax of -100 and nothing else, the
        // net is 3000 - 600 + (-100) = 2300 and the net before tax is 2300 - (-100) = 2400.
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
        {"congés : une ligne par année et leurs coûts, sans coût N pour quelques contrats",
         QStringLiteral("SELECT COUNT(*) FROM {B}.BULLETIN B WHERE (SELECT COUNT(*) FROM {B}.LIGNE_BULLETIN L WHERE "
                        "L.BUL_ID = B.BUL_ID AND L.RUB_ID IN (9006, 9008, 9953, 9963, 9973)) <> 5 OR (SELECT "
                        "COUNT(*) FROM {B}.LIGNE_BULLETIN L WHERE L.BUL_ID = B.BUL_ID AND L.RUB_ID = 9007) <> "
                        "IF(B.CTT_ID IN (%1), 0, 1)")
             .arg(ContratsDuCas(SansCoutCongesNDemo))},
        {"congés : les coûts après les jours pour quelques contrats, avant pour les autres",
         QStringLiteral("SELECT COUNT(*) FROM {B}.BULLETIN B JOIN {B}.LIGNE_BULLETIN C ON C.BUL_ID = B.BUL_ID AND "
                        "C.RUB_ID BETWEEN 9006 AND 9008 JOIN {B}.LIGNE_BULLETIN J ON J.BUL_ID = B.BUL_ID AND J.RUB_ID "
                        "IN (9953, 9963, 9973) WHERE (C.LB_ID > J.LB_ID) <> (B.CTT_ID IN (%1))")
             .arg(ContratsDuCas(CoutsCongesApresJoursDemo))},
        // Two days of N-1 taken too many on a few contracts: a negative balance.
        {"congés : acquis et pris ne baissent pas dans l'année d'acquisition",
         QStringLiteral("SELECT COUNT(*) FROM {B}.BULLETIN B JOIN {B}.LIGNE_BULLETIN L ON L.BUL_ID = B.BUL_ID JOIN "
                        "{B}.BULLETIN B2 ON B2.CTT_ID = B.CTT_ID AND B2.BUL_PERIODE = B.BUL_PERIODE + 1 JOIN "
                        "{B}.LIGNE_BULLETIN L2 ON L2.BUL_ID = B2.BUL_ID AND L2.RUB_ID = L.RUB_ID WHERE L.RUB_ID IN "
                        "(9953, 9963, 9973) AND RIGHT(B2.BUL_PERIODE, 2) <> '06' AND (L2.LB_R_MT_1 < L.LB_R_MT_1 OR "
                        "L2.LB_R_MT_2 < L.LB_R_MT_2 OR L.LB_R_MT_2 > L.LB_R_MT_1 + IF(L.RUB_ID = 9963 AND B.CTT_ID "
                        "IN (%1), 2, 0))")
             .arg(ContratsDuCas(CongesNM1DepassesDemo))},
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
        // A rule counts violations, so it would also give 0 on an empty table. This makes sure
        // there are payslips to count.
        ASSERT_GT(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.BULLETIN").arg(b)).toInt(), 20);
        for (const auto& r : regles) {
            SCOPED_TRACE(code.toStdString() + " : " + r.Nom);
            // QString::replace changes the string it is called on, so the query is copied and the
            // table stays usable for the second file.
            QString q = r.Requete;
            EXPECT_EQ(Valeur(q.replace(QStringLiteral("{B}"), u'`' + b + u'`')
                                 .replace(QStringLiteral("{C}"), u'`' + com + u'`')),
                      "0");
        }
        // The cases the rules must meet at least once.
        const struct
        {
            // Each condition completes a query on LIGNE_BULLETIN without an alias, which is why
            // the inner queries name the outer row by the full table name. For the January case
            // the year's total of tax must equal that month's tax alone, and differ from 0 so that
            // a payslip without tax does not count.
            const char* Nom;
            const char* Requete;
        } presents[] = {
            {"heures supplémentaires", "RUB_ID = 300"},
            {"brut abattu", "RUB_ID = 2010"},
            {"réduction générale", "RUB_ID = 2561 AND LB_R_MT_6 < 0"},
            {"tranche 2", "RUB_ID = 3300"},
            {"prime de décembre", "RUB_ID = 1000"},
            {"acompte", "RUB_ID = 6900 AND LB_R_MT_3 < 0"},
            {"jours de congés N sans coût journalier N",
             "RUB_ID = 9953 AND LB_R_MT_1 > 0 AND BUL_ID NOT IN (SELECT L2.BUL_ID FROM {B}.LIGNE_BULLETIN L2 WHERE "
             "L2.RUB_ID = 9007)"},
            {"coûts journaliers après les jours",
             "RUB_ID = 9008 AND LB_ID > (SELECT L2.LB_ID FROM {B}.LIGNE_BULLETIN L2 WHERE L2.BUL_ID = "
             "LIGNE_BULLETIN.BUL_ID AND L2.RUB_ID = 9973)"},
            {"solde de congés N-1 négatif", "RUB_ID = 9963 AND LB_R_MT_2 > LB_R_MT_1"},
            {"impôt à taux personnalisé", "RUB_ID = 5105 AND LB_R_MT_9 = 1 AND LB_R_MT_2 <> 0"},
            {"cumul d'impôt remis à zéro en janvier",
             "RUB_ID = 5100 AND LB_R_MT_10 = (SELECT L2.LB_R_MT_3 FROM {B}.LIGNE_BULLETIN L2 WHERE L2.BUL_ID = "
             "LIGNE_BULLETIN.BUL_ID AND L2.RUB_ID = 5105) AND LB_R_MT_10 <> 0 AND BUL_ID IN (SELECT BUL_ID FROM "
             "{B}.BULLETIN WHERE BUL_PERIODE = '202401')"},
        };
        for (const auto& c : presents) {
            SCOPED_TRACE(code.toStdString() + " : " + c.Nom);
            QString q = QStringLiteral("SELECT COUNT(*) FROM {B}.LIGNE_BULLETIN WHERE ") + QString::fromUtf8(c.Requete);
            // Each case must occur in both files, not just in one of them.
            EXPECT_NE(Valeur(q.replace(QStringLiteral("{B}"), u'`' + b + u'`')), "0");
        }
    }
    // The rubrics of the line set, in the common base with label and flags;
    // the paid-leave lines are printed through the payslip's own fields.
    for (const TRubriqueDemo& r : RubriquesDemo()) {
        SCOPED_TRACE(r.Id);
        // The flags are compared with 0 in the query so that any non-zero value reads as 1. A
        // rubric printed and not bold is then expected as its label followed by |1|0.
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
    // The list is compared whole, so a grouping added to the base must be added here, in
    // alphabetical order.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT REG_CODE FROM `%1`.REGROUPEMENT ORDER BY REG_CODE").arg(com)),
              (QStringList{"BASE_BRUTE_SS_PERIODE", "CHARGES_FISCALES", "CHARGES_SOCIALES"}));
    // Codes 2 and 33 have no rate, hence the empty last field after the separator.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT VAR_I_CODE, VAR_R_BASE_SAL, VAR_R_TX_SAL FROM `%1`.VARIABLE WHERE "
                                    "VAR_I_CODE IN (2, 33, 5080) AND VAR_I_ANNEE = 2024 AND VAR_I_MOIS = 3 ORDER BY "
                                    "VAR_I_CODE")
                         .arg(com)),
              (QStringList{"2|151.6700|", "33|151.6700|", "5080|98.2500|6.8000"}));
}

// Checks the banks of the directory and the employees' accounts, the means of payment, the links
// between banks and establishments, and then all the collected keys in one go.
TEST_F(MariaDbBulletinsDemo, ReglementsBanquesEtClesValides)
{
    TOptionsDemo o = Options(6);
    const QString p = Banc.Generer(o, u'b');
    // Computes the files again from the options without reading a database, which gives the
    // expected values for what was written.
    const std::vector<TDossierDemo> dossiers = DossiersDemo(o);
    // Gathers the keys as a kind, a space and a value, the form ClesRefusees takes.
    QStringList cles;
    // The directory's banks: keys, six-digit emitter numbers; DOS001's
    // first with letters in its account and a relation id above 2^31.
    for (const TDossierDemo& d : dossiers)
        for (const TBanqueDemo& b : d.Banques) {
            SCOPED_TRACE(b.Iban.toStdString());
            cles << QStringLiteral("IBAN ") + b.Iban << QStringLiteral("BIC ") + b.Bic;
            EXPECT_TRUE(b.Rum.contains(QRegularExpression(QStringLiteral("^[0-9]{6}$")))) << b.Rum.toStdString();
            // Only the first bank of the first file is the special one. The two comparisons with
            // it work both ways: that bank must have the large id and the letters, and no other
            // bank may have either.
            const bool premiere = d.Index == 0 && b.Ordre == 1;
            EXPECT_EQ(b.RelationId > std::numeric_limits<qint32>::max(), premiere);
            // The account number starts at position 14, after four characters of country and key,
            // five of bank and five of branch, and is eleven long.
            EXPECT_EQ(b.Iban.mid(14, 11).contains(QRegularExpression(QStringLiteral("[A-Z]"))), premiere);
        }
    // This is the file without banks; it has no payroll either and is left out of the loop below.
    EXPECT_TRUE(dossiers[2].Banques.empty());
    for (int i = 0; i < 2; ++i) {
        const TDossierDemo& d = dossiers[static_cast<size_t>(i)];
        SCOPED_TRACE(d.Code.toStdString());
        const QString b = TDemoBanc::Base(p, QStringLiteral("paie_") + d.Code);
        for (const QString& l : Lignes(QStringLiteral("SELECT SAL_IBAN, SAL_NIR, SAL_BIC FROM `%1`.SALARIE").arg(b))) {
            // The fields come in the order of the SELECT, separated by bars: IBAN, NIR, BIC.
            const QString iban = l.section(u'|', 0, 0);
            // One employee has no account and another no BIC, so empty values are not sent to the
            // check. The NIR is sent for each employee, so an empty one would be refused.
            if (!iban.isEmpty())
                cles << QStringLiteral("IBAN ") + iban;
            if (const QString bic = l.section(u'|', 2, 2); !bic.isEmpty())
                cles << QStringLiteral("BIC ") + bic;
            cles << QStringLiteral("NIR ") + l.section(u'|', 1, 1);
        }
        // One employee without a bank account; transfers for most, cheque
        // and cash for a few.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.SALARIE WHERE SAL_IBAN = '' AND SAL_BIC = '' AND "
                                        "SAL_REGLEMENT = '02'")
                             .arg(b)),
                  "1");
        // DOS001 pays by transfer one employee whose account holds letters
        // and one without BIC.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT SUM(SAL_REGLEMENT = '01') > COUNT(*) / 2 AND SUM(SAL_REGLEMENT NOT "
                                        "IN ('01', '02', '03')) = 0 AND SUM(SAL_BIC REGEXP '^[A-Z]{6}[A-Z0-9]{5}$') = "
                                        "COUNT(*) - %2 FROM `%1`.SALARIE")
                             .arg(b)
                             .arg(i == 0 ? 2 : 1)),
                  "1");
        // Finds the special accounts: those without a BIC and those with a letter in the account
        // number. SUBSTRING counts from 1, so 15 here is the same place as 14 in mid. The first
        // file must give exactly the two known employees, in the order of their ids, and the
        // second none.
        EXPECT_EQ(Lignes(QStringLiteral("SELECT SAL_ID, SAL_REGLEMENT FROM `%1`.SALARIE WHERE SAL_IBAN <> '' AND "
                                        "(SAL_BIC = '' OR SUBSTRING(SAL_IBAN, 15, 11) REGEXP '[A-Z]') ORDER BY SAL_ID")
                             .arg(b)),
                  i == 0 ? (QStringList{QStringLiteral("%1|01").arg(SalarieIbanLettresDemo),
                                        QStringLiteral("%1|01").arg(SalarieSansBicDemo)})
                         : QStringList());
        // DOS001's open month has advances to pay by transfer.
        if (i == 0) {
            // The advances of the month are joined to employees who are paid by transfer and have
            // both IBAN and BIC, so those counted can really be paid. There may be more than the
            // constant, never fewer.
            EXPECT_GE(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.VALEUR_REFERENCE V JOIN `%1`.SALARIE S ON "
                                            "S.SAL_ID = V.SAL_ID WHERE V.REF_ID = 141 AND V.VR_PERIODE = '202403' AND "
                                            "S.SAL_REGLEMENT = '01' AND S.SAL_IBAN <> '' AND S.SAL_BIC <> ''")
                                 .arg(b))
                          .toInt(),
                      NbAcomptesOuvertsDemo);
        }
        // The first bank pays the first establishment, the second (or the
        // only one) every establishment.
        // DOS002 also has the charges tables' Moselle establishment, after its own.
        std::vector<int> etablissements;
        // Starts with the establishments of the computed file, so the expected links follow the
        // demo's own definition.
        for (const TEtablissementDemo& e : d.Etablissements)
            etablissements.push_back(e.Id);
        // The added establishment takes the number after the last one of the file.
        if (i == 1)
            etablissements.push_back(etablissements.back() + 1);
        QStringList attendu;
        // With two banks and establishments 1 and 2, the bank of order 1 gives one link and the
        // bank of order 2 gives two, three in all. With a single bank the size test opens every
        // establishment to it.
        for (const TBanqueDemo& bq : d.Banques)
            for (const int e : etablissements)
                if (bq.Ordre > 1 || d.Banques.size() == 1 || e == 1)
                    attendu << QStringLiteral("%1|%2").arg(bq.RelationId).arg(e);
        // The query sorts the joined text and not the numbers, so the expected list is sorted as
        // text too.
        attendu.sort();
        EXPECT_EQ(Lignes(QStringLiteral("SELECT CONCAT(BQ_CLT_ID, '|', ETAB_ID) C FROM `%1`.BANQUE_ETABLISSEMENT "
                                        "ORDER BY C")
                             .arg(b)),
                  attendu);
    }
    EXPECT_EQ(dossiers[0].Banques.size(), 2u);
    // An almost empty list would pass the next check without proving much.
    EXPECT_GT(cles.size(), 30);
    // ClesRefusees gives back the keys it refuses, so an empty list means that all were accepted.
    EXPECT_EQ(qeltest::ClesRefusees(cles), QStringList());
    // The oracle refuses a wrong key.
    EXPECT_EQ(qeltest::ClesRefusees({QStringLiteral("IBAN FR7630002005500000157845Z03"),
                                     QStringLiteral("NIR 180017512345612"), QStringLiteral("BIC CRLY1RPPXXX")}),
              (QStringList{"IBAN FR7630002005500000157845Z03", "NIR 180017512345612", "BIC CRLY1RPPXXX"}));
}

// Generates two demos from one seed. The first stays as the reference; the second is taken back
// step by step to the earlier state, updated by MettreAJourBases and compared with the reference,
// table by table. The update then runs a second time. Expected values are read from the first
// demo, so a change to the generator needs no change to the figures here.
TEST_F(MariaDbBulletinsDemo, MemeGraineMemesLignesEtDemoAnterieureMiseAJour)
{
    TOptionsDemo o = Options(9);
    const QString neuve = Banc.Generer(o, u'b');
    // The second demo has options of its own, which later serve to name its directory base and to
    // compute its files and banks.
    TOptionsDemo o2 = Options(9);
    const QString ancienne = Banc.Generer(o2, u'b');
    // In the rest of the test b and com are the bases of the demo that is taken back and updated,
    // while neuveDos001 is the reference and is only read.
    const QString b = TDemoBanc::Base(ancienne, QStringLiteral("paie_dos001"));
    const QString com = TDemoBanc::Base(ancienne, QStringLiteral("c_paieqel"));
    // By contract and period: a payslip the update adds is numbered after the others.
    const QString lignes = QStringLiteral("SELECT B.CTT_ID, B.BUL_PERIODE, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                                          "LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, LB_R_MT_8, "
                                          "LB_R_MT_9, LB_R_MT_10, AFF_ID FROM `%1`.LIGNE_BULLETIN L JOIN "
                                          "`%1`.BULLETIN B ON B.BUL_ID = L.BUL_ID ORDER BY B.CTT_ID, B.BUL_PERIODE, "
                                          "RUB_ID");
    const QString neuveDos001 = TDemoBanc::Base(neuve, QStringLiteral("paie_dos001"));
    // What the editions select by, and DOS001's leaver hired again.
    const QStringList filtres = {
        QStringLiteral("SELECT SAL_ID, SAL_NOM_USAGE FROM `%1`.SALARIE ORDER BY SAL_ID"),
        QStringLiteral("SELECT BQ_CLT_ID, SAL_ID FROM `%1`.BANQUE ORDER BY BQ_CLT_ID"),
        QStringLiteral("SELECT SER_ID, SER_CODE_SERV, SER_CODE_EQUIPE FROM `%1`.SERVICE ORDER BY SER_ID"),
        QStringLiteral("SELECT CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_I_ETAT, "
                       "CTT_CATEGORIE_QUALIF, SER_ID FROM `%1`.CONTRAT ORDER BY CTT_ID"),
        QStringLiteral("SELECT DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION, BUL_ID <> 0 FROM "
                       "`%1`.DONNEES_ZOVIVIVAZUD_BULLETIN ORDER BY DSB_PERIODE, CTT_ID"),
    };
    // Kept in the order of filtres, since the comparisons after the update pair the two lists by
    // index.
    QList<QStringList> filtresNeufs;
    for (const QString& f : filtres)
        filtresNeufs.push_back(Lignes(f.arg(neuveDos001)));
    // Where the generation counts the employees present: the file's progress
    // counters, the headcounts, the maintained hours.
    const int adrDos001 = DossiersDemo(o).front().AdrId;
    // The progress table lies in a base common to the files, so it is filtered by the address id
    // of DOS001 as well as sorted by period.
    const QString avancement = QStringLiteral("SELECT AD_PERIODE, AD_B_EN_COURS, AD_I_NB_SAL, AD_NB_BUL_TOTAL, "
                                              "AD_NB_BUL_CALCULER, AD_NB_BUL_VALIDER, AD_NB_BUL_VIRER, "
                                              "AD_NB_BUL_A_VIRER, AD_NB_DSN_ACCEPTER, AD_NB_DSN_TOTAL FROM "
                                              "`%1`.AVANCEMENT_DOSSIER WHERE ADR_ID = %2 ORDER BY AD_PERIODE");
    // The order counts: the two headcount queries come first, and a later check takes them by the
    // indexes 0 and 1.
    const QStringList comptes = {
        QStringLiteral("SELECT ETAB_ID, EFFMEN_DATE_PERIODE, EFFMEN_VAL_SAISIE FROM `%1`.EFFECTIF_MENSUEL ORDER BY "
                       "ETAB_ID, EFFMEN_DATE_PERIODE"),
        QStringLiteral("SELECT ETAB_ID, EFFANN_DATE_ANNEE, EFFANN_R_VAL_GLOBAL_SAISIE, EFFANN_R_VAL_GLOBAL_CALCUL FROM "
                       "`%1`.EFFECTIF_ANNUEL ORDER BY ETAB_ID, EFFANN_DATE_ANNEE"),
        QStringLiteral(
            "SELECT REF_ID, VR_PERIODE, CTT_ID, SAL_ID, VR_VALEUR, VR_REF_LIBELLE, VR_DATE_DEB, VR_DATE_FIN, "
            "VR_B_MAINTIEN FROM `%1`.VALEUR_REFERENCE WHERE REF_ID = 1 ORDER BY VR_PERIODE, CTT_ID"),
    };
    const QStringList avancementNeuf =
        Lignes(avancement.arg(TDemoBanc::Base(neuve, QStringLiteral("c_zovivivazud_paie"))).arg(adrDos001));
    // One row of counters is expected for each generated month.
    ASSERT_EQ(avancementNeuf.size(), o.NbPeriodes);
    QList<QStringList> comptesNeufs;
    for (const QString& c : comptes)
        comptesNeufs.push_back(Lignes(c.arg(neuveDos001)));
    // This check and those after it make sure the reference contains what the update has to
    // rebuild. If it had no usage names or second accounts, equality after the update would say
    // nothing about them.
    EXPECT_GE(
        Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.SALARIE WHERE SAL_NOM_USAGE <> ''").arg(neuveDos001)).toInt(),
        2);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM (SELECT SAL_ID FROM `%1`.BANQUE GROUP BY SAL_ID HAVING "
                                    "COUNT(*) = 2) D")
                         .arg(neuveDos001)),
              "1");
    // The three conditions are joined in SQL, so the answer is the single value 1: more than two
    // categories, more than two services, and no contract lacking either.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(DISTINCT CTT_CATEGORIE_QUALIF) > 2 AND COUNT(DISTINCT SER_ID) > 2 "
                                    "AND SUM(CTT_CATEGORIE_QUALIF = '' OR SER_ID = 0) = 0 FROM `%1`.CONTRAT")
                         .arg(neuveDos001)),
              "1");
    // Finds the new contract of employee 5, who comes back on 1 March 2024. MAX over no row gives
    // NULL and not an empty result, which reads as an empty text, so the assertion below tests for
    // that.
    const QString reembauche = Valeur(QStringLiteral("SELECT MAX(CTT_ID) FROM `%1`.CONTRAT WHERE SAL_ID = 5 AND "
                                                     "CTT_DATE_ENTREE = '20240301' AND CTT_I_ACT_PREC = 0")
                                          .arg(neuveDos001));
    ASSERT_FALSE(reembauche.isEmpty());
    // Employee 5 must have payslips in 2024 under two contracts, the one he left and the new one.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(DISTINCT C.CTT_ID) FROM `%1`.CONTRAT C JOIN `%1`.BULLETIN B ON "
                                    "B.CTT_ID = C.CTT_ID WHERE C.SAL_ID = 5 AND B.BUL_PERIODE LIKE '2024%'")
                         .arg(neuveDos001)),
              "2");
    const QStringList attendu = Lignes(lignes.arg(TDemoBanc::Base(neuve, QStringLiteral("paie_dos001"))));
    ASSERT_GT(attendu.size(), 1000);
    // Compared before anything is undone: the same seed must give the same lines under another
    // prefix.
    EXPECT_EQ(Lignes(lignes.arg(b)), attendu);

    // The same base as the earlier demos wrote it: no usage names, accounts,
    // services, categories nor the leaver hired again; five lines per payslip
    // (hours and rate, gross, three contributions), no membership, the old
    // rubrics.
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.SALARIE SET SAL_NOM_USAGE = ''").arg(b));
    // Contracts lose their service numbers here, and the service rows themselves go just after.
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.CONTRAT SET CTT_CATEGORIE_QUALIF = '', SER_ID = 0").arg(b));
    for (const char* t : {"BANQUE", "SERVICE"})
        Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.%2").arg(b, QString::fromLatin1(t)));
    // Nor counted him, in the open month's counters as his tracking state
    // gives them.
    const int etatReembauche =
        Valeur(QStringLiteral("SELECT DSB_I_BUL_ETAT FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE CTT_ID = %2")
                   .arg(b, reembauche))
            .toInt();
    // He is taken out of the month's counters only where he was counted. A state of 5 lowers both
    // the calculated and the validated payslips, a state of 4 lowers the calculated ones alone,
    // and a lower state neither. The state was read just above because his tracking row is deleted
    // further down.
    Banc.Cnx.Executer(
        QStringLiteral("UPDATE `%1`.AVANCEMENT_DOSSIER SET AD_I_NB_SAL = AD_I_NB_SAL - 1, AD_NB_BUL_TOTAL "
                       "= AD_NB_BUL_TOTAL - 1, AD_NB_BUL_A_VIRER = AD_NB_BUL_A_VIRER - 1, "
                       "AD_NB_BUL_CALCULER = AD_NB_BUL_CALCULER - %3, AD_NB_BUL_VALIDER = "
                       "AD_NB_BUL_VALIDER - %4 WHERE ADR_ID = %2 AND AD_PERIODE = '202403'")
            .arg(TDemoBanc::Base(ancienne, QStringLiteral("c_zovivivazud_paie")))
            .arg(adrDos001)
            .arg(etatReembauche >= 4 ? 1 : 0)
            .arg(etatReembauche == 5 ? 1 : 0));
    // The counters must really differ now; otherwise their equality after the update would not
    // show that they were recomputed.
    ASSERT_NE(Lignes(avancement.arg(TDemoBanc::Base(ancienne, QStringLiteral("c_zovivivazud_paie"))).arg(adrDos001)),
              avancementNeuf);
    // Read while the contract still exists, since the headcounts of his establishment have to be
    // lowered.
    const QString etabReembauche =
        Valeur(QStringLiteral("SELECT ETAB_ID FROM `%1`.CONTRAT WHERE CTT_ID = %2").arg(b, reembauche));
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.EFFECTIF_MENSUEL SET EFFMEN_VAL_SAISIE = EFFMEN_VAL_SAISIE - 1 WHERE "
                                     "ETAB_ID = %2 AND EFFMEN_DATE_PERIODE = '202403'")
                          .arg(b, etabReembauche));
    // The yearly figure is lowered in two rows, the one numbered 0 and that of his establishment.
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.EFFECTIF_ANNUEL SET EFFANN_R_VAL_GLOBAL_CALCUL = "
                                     "EFFANN_R_VAL_GLOBAL_CALCUL - 1 WHERE ETAB_ID IN (0, %2) AND EFFANN_DATE_ANNEE = "
                                     "'2024'")
                          .arg(b, etabReembauche));
    // The order matters for the first two: the payslip lines are found through the payslips, so
    // they must go first or they would stay behind without a payslip. The base name is written
    // twice in the first statement and both places are filled by the same argument.
    for (const char* t : {"LIGNE_BULLETIN WHERE BUL_ID IN (SELECT BUL_ID FROM `%1`.BULLETIN WHERE CTT_ID = %2)",
                          "BULLETIN WHERE CTT_ID = %2", "DONNEES_ZOVIVIVAZUD_BULLETIN WHERE CTT_ID = %2",
                          "CONTRAT WHERE CTT_ID = %2", "VALEUR_REFERENCE WHERE CTT_ID = %2"})
        Banc.Cnx.Executer(QString(QStringLiteral("DELETE FROM `%1`.") + QString::fromLatin1(t)).arg(b, reembauche));
    // Only the two headcounts are required to differ at this point; the maintained hours are
    // compared after the update.
    for (qsizetype i = 0; i < 2; ++i)
        ASSERT_NE(Lignes(comptes[i].arg(b)), comptesNeufs[i]) << comptes[i].toStdString();
    // As a base that never had him numbers the next contract.
    Banc.Cnx.Executer(QStringLiteral("ALTER TABLE `%1`.CONTRAT AUTO_INCREMENT = 1").arg(b));
    // With these tables empty, the update has to create the organisations, memberships and
    // affiliations again before the AFF_ID of the lines can match the reference.
    for (const char* t :
         {"ORGANISME", "ADHESION", "ADHESION_ETAB", "AFFILIATION", "ADHESION_LIGNE", "CONTRAT_ADHESION_LIGNE"})
        Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.%2").arg(b, QString::fromLatin1(t)));
    // Keeps the hourly rate and the gross of each payslip, because the next statement deletes the
    // lines they are read from. The rate is column 2 of rubric 100, the gross column 3 of rubric
    // 2000. A temporary table is visible only to the connection that created it, so the insert has
    // to use the same one.
    Banc.Cnx.Executer(
        QStringLiteral("CREATE TEMPORARY TABLE %1.T AS SELECT BUL_ID, LB_R_MT_2 AS TAUX, (SELECT L2.LB_R_MT_3 FROM "
                       "%1.LIGNE_BULLETIN L2 WHERE L2.BUL_ID = L.BUL_ID AND L2.RUB_ID = 2000) AS BRUT FROM "
                       "%1.LIGNE_BULLETIN L WHERE RUB_ID = 100")
            .arg(b));
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM %1.LIGNE_BULLETIN").arg(b));
    // The earlier lines reuse numbers that mean something else today: 1000 was the basic salary
    // and is now the December bonus, so the update cannot sort the lines out by number alone. With
    // a rate of 15 the first line holds 151.67 x 15 = 2275.05; with a gross of 2000 the last one
    // holds 138.
    Banc.Cnx.Executer(QStringLiteral("INSERT INTO %1.LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                                     "LB_R_MT_3) SELECT BUL_ID, 1000, 'Salaire de base', 151.67, TAUX, 151.67 * TAUX "
                                     "FROM %1.T UNION ALL SELECT BUL_ID, 2100, 'Salaire brut', BRUT, 1, BRUT FROM %1.T "
                                     "UNION ALL SELECT BUL_ID, 4010, 'Sécurité sociale plafonnée', BRUT, 6.9, BRUT * "
                                     "0.069 FROM %1.T")
                          .arg(b));
    // The rubrics from 2000 up are removed, and below that only variable 1 is kept, the one the
    // rule on the ceiling reads.
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.RUBRIQUE WHERE RUB_ID >= 2000").arg(com));
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.VARIABLE WHERE VAR_I_CODE <> 1").arg(com));
    // An empty profile is what the first test counts as an error, so the update has to fill it in.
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
    // Read from the reference before the accounts are spoilt, as the expected result for each
    // employee but the first.
    const QStringList payesNeufs = Lignes(payes.arg(TDemoBanc::Base(neuve, QStringLiteral("paie_dos001"))));
    // Does in SQL what CompteAncien does to the keys, but leaves the letters. SUBSTRING counts
    // from 1, so 5 and 21 take the same characters as mid(4, 21). The employee without an account
    // is skipped, or he would get a meaningless FR7600.
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.SALARIE SET SAL_IBAN = CONCAT('FR76', SUBSTRING(SAL_IBAN, 5, 21), "
                                     "'00'), SAL_BIC = '' WHERE SAL_IBAN <> ''")
                          .arg(b));
    // Comes after the general change, which would otherwise rewrite this value. It is too short to
    // hold a bank, a branch and an account, so the original cannot be recovered from it.
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.SALARIE SET SAL_IBAN = 'FR761234567' WHERE SAL_ID = 1").arg(b));
    // The employee whose account holds letters had digits; the one without
    // BIC was paid by cheque.
    const QString ibanLettres = Valeur(
        QStringLiteral("SELECT SAL_IBAN FROM `%1`.SALARIE WHERE SAL_ID = %2").arg(b).arg(SalarieIbanLettresDemo));
    // The account must still begin with two letters, or turning letters into digits would change
    // nothing and the case would not be tested.
    ASSERT_TRUE(ibanLettres.mid(14, 2).contains(QRegularExpression(QStringLiteral("^[A-Z]{2}$"))))
        << ibanLettres.toStdString();
    // The update receives digits only for this employee and has to bring back the letters of the
    // reference.
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.SALARIE SET SAL_IBAN = '%2' WHERE SAL_ID = %3")
                          .arg(b, CompteAncien(ibanLettres))
                          .arg(SalarieIbanLettresDemo));
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.SALARIE SET SAL_REGLEMENT = '02' WHERE SAL_ID = %2")
                          .arg(b)
                          .arg(SalarieSansBicDemo));
    // The directory's banks without relation ids nor emitter numbers, the
    // bank links to their ids in 32 bits.
    const QString annuaire = TPartieAnnuaireDemo::NomBase(o2);
    // The expected banks are built from the computed files in the loop below, while the expected
    // links are read from the reference base.
    QStringList banquesNeuves, liensNeufs;
    // Creates a small directory under the name the update looks for, with just the two tables and
    // the columns this test fills.
    Banc.Cnx.Executer(QStringLiteral("CREATE DATABASE `%1`").arg(annuaire));
    Banc.Cnx.Executer(QStringLiteral("CREATE TABLE `%1`.BANQUE (BQ_ID INT PRIMARY KEY, adrid INT, BQ_ORDRE INT, IBAN "
                                     "VARCHAR(100), RUM VARCHAR(100), relationId BIGINT)")
                          .arg(annuaire));
    Banc.Cnx.Executer(
        QStringLiteral("CREATE TABLE `%1`.DOSSIER (adrid INT PRIMARY KEY, code VARCHAR(20))").arg(annuaire));
    const QString liens = QStringLiteral("SELECT BQ_CLT_ID, ETAB_ID FROM `%1`.BANQUE_ETABLISSEMENT ORDER BY 1, 2");
    liensNeufs = Lignes(liens.arg(TDemoBanc::Base(neuve, QStringLiteral("paie_dos001"))));
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.BANQUE_ETABLISSEMENT").arg(b));
    // The table is emptied before the column is narrowed, because it holds a relation id above
    // 2147483647 that a 32-bit column cannot store. The update has to widen the column again
    // before it can write such an id.
    Banc.Cnx.Executer(QStringLiteral("ALTER TABLE `%1`.BANQUE_ETABLISSEMENT MODIFY BQ_CLT_ID INT NOT NULL").arg(b));
    for (const TDossierDemo& d : DossiersDemo(o2)) {
        Banc.Cnx.Executer(
            QStringLiteral("INSERT INTO `%1`.DOSSIER VALUES (%2, '%3')").arg(annuaire).arg(d.AdrId).arg(d.Code));
        for (const TBanqueDemo& bq : d.Banques) {
            // Written as the later query will give it back: id, IBAN, RUM and relation id,
            // separated by bars.
            banquesNeuves << QStringLiteral("%1|%2|%3|%4").arg(bq.Id).arg(bq.Iban, bq.Rum).arg(bq.RelationId);
            // The earlier form of the same bank: an account of digits with wrong keys, a relation
            // id of 0 and a text in place of the emitter number, for example RUM-DOS001-1 for the
            // first bank of DOS001.
            Banc.Cnx.Executer(QStringLiteral("INSERT INTO `%1`.BANQUE VALUES (%2, %3, %4, '%5', 'RUM-%6-%4', 0)")
                                  .arg(annuaire)
                                  .arg(bq.Id)
                                  .arg(d.AdrId)
                                  .arg(bq.Ordre)
                                  .arg(CompteAncien(bq.Iban), d.Code));
            // The links go into the base of DOS001, so those of the other files are left out. They
            // hold the bank's own id, where the reference holds its relation id; the update has to
            // translate one into the other.
            if (d.Index == 0)
                for (const TEtablissementDemo& e : d.Etablissements)
                    if (bq.Ordre > 1 || e.Id == 1)
                        Banc.Cnx.Executer(QStringLiteral("INSERT INTO `%1`.BANQUE_ETABLISSEMENT (BQ_CLT_ID, ETAB_ID) "
                                                         "VALUES (%2, %3)")
                                              .arg(b)
                                              .arg(bq.Id)
                                              .arg(e.Id));
        }
    }
    ASSERT_FALSE(banquesNeuves.isEmpty());
    // Three links are one for the first bank and two for the second, with two establishments.
    ASSERT_EQ(liensNeufs.size(), 3);
    const QString acomptes = QStringLiteral("SELECT CTT_ID, SAL_ID, VR_PERIODE, VR_VALEUR FROM `%1`.VALEUR_REFERENCE "
                                            "WHERE REF_ID = 141 ORDER BY VR_PERIODE, CTT_ID");
    const QStringList acomptesNeufs = Lignes(acomptes.arg(TDemoBanc::Base(neuve, QStringLiteral("paie_dos001"))));
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.VALEUR_REFERENCE WHERE REF_ID = 141").arg(b));
    // The last check before the update: the lines must differ from the expected ones, so that the
    // equality afterwards is the work of the update.
    ASSERT_NE(Lignes(lignes.arg(b)), attendu);

    // Only the prefix and the folder of the structures are given. The seed and the sizes keep
    // their defaults and do not describe this demo, so a result equal to the reference cannot come
    // from passing them in.
    TOptionsDemo maj;
    maj.Prefixe = ancienne;
    maj.DossierStructures = qeltest::RepertoireSource() + QStringLiteral("/console/base");
    TPartiePaieDemo::MettreAJourBases(Banc.Cnx, maj);
    // The base numbers the new lines: compared without their ids, but in
    // their order (the daily costs after the days on a few contracts).
    EXPECT_EQ(Lignes(lignes.arg(b)), attendu);
    // Gives for each payslip the list of its rubrics in the order of their line ids. Two bases
    // whose ids differ can still be compared this way.
    const QString ordre = QStringLiteral("SELECT B.CTT_ID, B.BUL_PERIODE, GROUP_CONCAT(L.RUB_ID ORDER BY L.LB_ID) FROM "
                                         "`%1`.LIGNE_BULLETIN L JOIN `%1`.BULLETIN B ON B.BUL_ID = L.BUL_ID GROUP BY "
                                         "B.CTT_ID, B.BUL_PERIODE ORDER BY B.CTT_ID, B.BUL_PERIODE");
    EXPECT_EQ(Lignes(ordre.arg(b)), Lignes(ordre.arg(neuveDos001)));
    // The index ties each query to its reference result, and the query is printed when the two
    // differ.
    for (qsizetype i = 0; i < filtres.size(); ++i)
        EXPECT_EQ(Lignes(filtres[i].arg(b)), filtresNeufs[i]) << filtres[i].toStdString();
    EXPECT_EQ(Lignes(avancement.arg(TDemoBanc::Base(ancienne, QStringLiteral("c_zovivivazud_paie"))).arg(adrDos001)),
              avancementNeuf);
    for (qsizetype i = 0; i < comptes.size(); ++i)
        EXPECT_EQ(Lignes(comptes[i].arg(b)), comptesNeufs[i]) << comptes[i].toStdString();
    const QString rubriques = QStringLiteral("SELECT RUB_ID, RUB_LIB, RUB_B_IMPRIMER, RUB_B_IMPRIMER_GRAS FROM "
                                             "`%1`.RUBRIQUE ORDER BY RUB_ID");
    EXPECT_EQ(Lignes(rubriques.arg(com)), Lignes(rubriques.arg(TDemoBanc::Base(neuve, QStringLiteral("c_paieqel")))));
    // Codes 2 and 5080 were among the variables deleted above; as many rows as in the reference
    // must be back.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.VARIABLE WHERE VAR_I_CODE IN (2, 5080)").arg(com)),
              Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.VARIABLE WHERE VAR_I_CODE IN (2, 5080)")
                         .arg(TDemoBanc::Base(neuve, QStringLiteral("c_paieqel")))));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.CONTRAT WHERE PP_CODE = ''").arg(b)), "0");
    const QString evenements = QStringLiteral("SELECT ETAB_ID, ET_CODE, PE_I_MOIS_CLOTURE FROM `%1`.PARAM_EVENEMENT "
                                              "ORDER BY ETAB_ID, ET_CODE");
    const QStringList clotures = Lignes(evenements.arg(TDemoBanc::Base(neuve, QStringLiteral("paie_dos001"))));
    // An empty reference would equal a base in which the update restored nothing.
    ASSERT_FALSE(clotures.isEmpty());
    EXPECT_EQ(Lignes(evenements.arg(b)), clotures);
    // Joins each segment to its labels by data type and phase, so both deletions made above, the
    // segments and the lists, have to be repaired for the result to match.
    const QString labels = QStringLiteral("SELECT DC_SEGMENT, LD_VALEUR, LD_LIB FROM `%1`.DSN_CONTROLE JOIN "
                                          "`%1`.LISTE_DSN ON LD_DATATYPE = DC_DATATYPE AND LD_I_PHASE = DC_I_PHASE "
                                          "ORDER BY DC_SEGMENT, LD_VALEUR, DC_I_PHASE");
    EXPECT_EQ(Lignes(labels.arg(com)), Lignes(labels.arg(TDemoBanc::Base(neuve, QStringLiteral("c_paieqel")))));
    // The keys computed again give back the fresh demo's accounts, but for
    // the employee whose IBAN could not be read, who gets a valid one.
    QStringList payesMisAJour = Lignes(payes.arg(b));
    // Equal sizes are required before the first row is read by index. The rows are sorted by
    // SAL_ID, so that row is employee 1, whose IBAN was made unreadable.
    ASSERT_EQ(payesMisAJour.size(), payesNeufs.size());
    EXPECT_EQ(payesMisAJour.mid(1), payesNeufs.mid(1));
    // The new account of employee 1 is not the one of the reference, so its key is checked instead
    // of its value.
    EXPECT_EQ(qeltest::ClesRefusees({QStringLiteral("IBAN ") + payesMisAJour[0].section(u'|', 1, 1)}), QStringList());
    // The BIC must have six letters followed by five letters or digits, eleven characters in all.
    EXPECT_TRUE(
        payesMisAJour[0].section(u'|', 2, 2).contains(QRegularExpression(QStringLiteral("^[A-Z]{6}[A-Z0-9]{5}$"))));
    const QString banques = QStringLiteral("SELECT BQ_ID, IBAN, RUM, relationId FROM `%1`.BANQUE ORDER BY BQ_ID");
    // Proves the keys, the emitter numbers and the relation ids of the directory together, for the
    // banks of all the files.
    EXPECT_EQ(Lignes(banques.arg(annuaire)), banquesNeuves);
    // The links must now hold the relation ids, the one above 32 bits included.
    EXPECT_EQ(Lignes(liens.arg(b)), liensNeufs);
    ASSERT_FALSE(acomptesNeufs.isEmpty());
    EXPECT_EQ(Lignes(acomptes.arg(b)), acomptesNeufs);
    // Twice changes nothing more.
    TPartiePaieDemo::MettreAJourBases(Banc.Cnx, maj);
    // The counters are where a second run would show first: if the update added the employee again
    // instead of recognising him, a headcount of 9 would become 10.
    EXPECT_EQ(Lignes(avancement.arg(TDemoBanc::Base(ancienne, QStringLiteral("c_zovivivazud_paie"))).arg(adrDos001)),
              avancementNeuf);
    for (qsizetype i = 0; i < comptes.size(); ++i)
        EXPECT_EQ(Lignes(comptes[i].arg(b)), comptesNeufs[i]) << comptes[i].toStdString();
    // Lines inserted twice would make this list longer than the expected one.
    EXPECT_EQ(Lignes(lignes.arg(b)), attendu);
    for (qsizetype i = 0; i < filtres.size(); ++i)
        EXPECT_EQ(Lignes(filtres[i].arg(b)), filtresNeufs[i]) << filtres[i].toStdString();
    EXPECT_EQ(Lignes(evenements.arg(b)), clotures);
    EXPECT_EQ(Lignes(labels.arg(com)), Lignes(labels.arg(TDemoBanc::Base(neuve, QStringLiteral("c_paieqel")))));
    // Compared with the result of the first run and not with the reference, because the account
    // given to employee 1 differs from the reference. It must stay the same once it is valid.
    EXPECT_EQ(Lignes(payes.arg(b)), payesMisAJour);
    EXPECT_EQ(Lignes(acomptes.arg(b)), acomptesNeufs);
    EXPECT_EQ(Lignes(banques.arg(annuaire)), banquesNeuves);
    // Bank ids already translated must not be translated again by the second run.
    EXPECT_EQ(Lignes(liens.arg(b)), liensNeufs);
}
