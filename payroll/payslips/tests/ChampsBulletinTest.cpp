// The values of a payslip template's header, footer, paid-leave and other
// fields, on a payslip held by the test: the codes answered, the
// withholding tax cases, the cap of exempted overtime, the last-page rule
// and the French messages of what no handler knows. The net in words is
// checked against python3-num2words.
#include "payroll/payslips/edition/ChampsBulletin.h"
#include "reports/engine/CChampDynamique.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

namespace {

// Amounts and labels go in as payslip lines through Charger, settings and dates through Source,
// and Evaluer runs one field code against the TEvaluationBulletin built on both. The evaluation
// reads Source again for each field, so a test can change a value between two calls and expect the
// next answer to follow. The lines stay loaded until the next Charger, and the page count until
// the next SetNombrePages. Failures come back as text in TResultat rather than as exceptions,
// which lets one table mix expected values and expected messages.
Currency Eur(double V)
{
    return Currency::FromDouble(V);
}

// Stands in for the payslip's data with fixed answers, plus three members the tests set: Valeurs,
// Sortie and Cumul. The evaluation sees changes to them at its next field, so the object must
// outlive the TEvaluationBulletin built on it.
class Source : public ISourceChampsBulletin
{
public:
    // A key that was not set gives an empty string, so a test fills in just the fields it needs.
    // SAL_TITRE in the header test relies on this and expects an empty text without an error.
    QString Valeur(const QString& Champ) const override { return Valeurs.value(Champ); }
    QString Qualification(const QString& Pc, const QString& Q) const override
    {
        return Pc == u"N1" && Q == u"ETAM" ? QStringLiteral("Employés, techniciens et agents de maîtrise") : QString();
    }
    QString CategorieEmploi(const QString& Code) const override
    {
        return Code == u"04" ? QStringLiteral("Cadre") : QString();
    }
    QString Convention(const QString& Code) const override
    {
        return Code == u"1486" ? QStringLiteral("1486 - Syntec") : QString();
    }
    // The order counts: street, two complements, postal code, town. The header test expects the
    // complements joined as "Bât. A 3e étage" and the last two as "69001 LYON".
    QStringList AdresseDossier() const override
    {
        return {QStringLiteral("1 place du Siège"), QStringLiteral("Bât. A"), QStringLiteral("3e étage"),
                QStringLiteral("69001"), QStringLiteral("LYON")};
    }
    QString DateEntreeChaine() const override { return QStringLiteral("20190101"); }
    QString DateSortieChaine() const override { return Sortie; }
    QString FinPeriode() const override { return QStringLiteral("20250331"); }
    // The rate exists for March 2025 alone and is zero for other months. A case that needs it must
    // therefore set BUL_DATE_DEB in that month, as the footer test does with 20250301.
    Currency TauxExonere(int Annee, int Mois) const override
    {
        return Annee == 2025 && Mois == 3 ? Eur(11.31) : Currency{};
    }
    // The year, month and amount passed in are ignored: the answer is what the test put in Cumul,
    // before any cap is applied.
    Currency CumulExonere(int, int, Currency) const override { return Cumul; }

    QMap<QString, QString> Valeurs;
    QString Sortie;
    Currency Cumul;
};

// Lines: rubric → LB_R_MT_1 to LB_R_MT_10 (euros).
using TLignes = std::map<int, std::vector<double>>;

// Replaces the payslip's lines with the given ones, in ascending rubric order since the map is
// sorted. Amounts are given by position from 1 to 10, and the ones left out count as zero.
void Charger(TEvaluationBulletin& E, const TLignes& Lignes)
{
    E.Lignes().ToutSupprimer();
    for (const auto& [Rub, Mt] : Lignes) {
        std::vector<double> m = Mt;
        // Pads to ten amounts so that the fixed indexes below stay in range: {0, 2.08} becomes 0,
        // 2.08 and eight zeros.
        m.resize(10, 0);
        QStringList l;
        l << QString::number(Rub) << QStringLiteral("Ligne %1").arg(Rub);
        for (int k = 1; k <= 7; ++k)
            l << TexteMontant(Eur(m[size_t(k - 1)]));
        // The columns do not follow the amount numbers to the end. After amounts 1 to 7 in columns
        // 2 to 8 come two empty columns, then amount 9 in column 11, amount 8 in column 12 and
        // amount 10 in column 13. Putting 8 before 9 would feed the wrong figure to cases such as
        // TOT_VERS_EMP, which expects the eighth amount of 7030.
        l << QString() << QString() << TexteMontant(Eur(m[8])) << TexteMontant(Eur(m[7])) << TexteMontant(Eur(m[9]));
        E.Lignes().LElements(E.Lignes().Ajouter()) = l;
    }
}

// Outcome of one field. When evaluation throws, Erreur holds the message, Valeur is empty and
// Blanc is false; Blanc is true when the field was left with a white font, which hides it on
// paper.
struct TResultat
{
    QString Valeur;
    bool Blanc = false;
    QString Erreur;
};

// Builds a fresh field for each call, so no colour or text carries over from an earlier one, and
// calls NouveauDocument before evaluating. The page defaults to 1, which matters as soon as
// SetNombrePages is above 1: footer values are then expected on the last page only.
TResultat Evaluer(TEvaluationBulletin& E, const QString& Code, int Page = 1, TTypeChamp Type = tcAlphaNum,
                  bool Clarifie = true)
{
    TCDyna champ;
    champ.SetCode(Code);
    champ.SetTypeChamp(Type);
    champ.SetNumeroDePageLocal(Page);
    E.NouveauDocument();
    try {
        E.Evaluer(champ, Clarifie);
    } catch (const std::exception& e) {
        return {QString(), false, QString::fromUtf8(e.what())};
    }
    return {champ.EnChaine(), champ.FontColor() == QColor(Qt::white), QString()};
}

// Expected amounts go through the same formatting as the loaded ones, so these tests check which
// amount is chosen and how it is computed, not how it is written.
QString Montant(double V)
{
    return TexteMontant(Eur(V));
}

// The table runs first on the initial data; the steps after it change Source one value at a time
// and build on each other, so their order matters.
TEST(ChampsBulletin, EnTete)
{
    Source s;
    s.Valeurs = {{QStringLiteral("ETAB_LIBELLE"), QStringLiteral("Atelier")},
                 {QStringLiteral("ETAB_MATRICULE"), QStringLiteral("E01")},
                 {QStringLiteral("ETAB_NUM_LIB_VOIE"), QStringLiteral("4 rue Neuve")},
                 {QStringLiteral("ETAB_CODE_POSTAL"), QStringLiteral("38000")},
                 {QStringLiteral("ETAB_VILLE"), QStringLiteral("GRENOBLE")},
                 {QStringLiteral("ETAB_SIREN"), QStringLiteral("123456789")},
                 {QStringLiteral("ETAB_NIC"), QStringLiteral("00012")},
                 {QStringLiteral("SAL_MATRICULE"), QStringLiteral("S007")},
                 {QStringLiteral("SAL_REGLEMENT"), QStringLiteral("02")},
                 {QStringLiteral("SAL_NOM_USAGE"), QString()},
                 {QStringLiteral("SAL_NOM_NAISSANCE"), QStringLiteral("MARTIN")},
                 {QStringLiteral("PC_CODE"), QStringLiteral("N1")},
                 {QStringLiteral("CTT_QUALIFICATION"), QStringLiteral("ETAM")},
                 {QStringLiteral("CTT_CONV_COL"), QStringLiteral("1486")},
                 {QStringLiteral("CTT_DATE_ENTREE"), QStringLiteral("20200615")},
                 {QStringLiteral("CTT_I_ACT_PREC"), QStringLiteral("0")},
                 {QStringLiteral("BUL_DATE_DEB"), QStringLiteral("20250301")},
                 {QStringLiteral("BUL_DATE_FIN"), QStringLiteral("20250331")},
                 {QStringLiteral("BUL_PERIODE_REGUL"), QStringLiteral("202501")},
                 {QStringLiteral("BUL_DATE_REGL"), QStringLiteral("20250405")}};
    s.Sortie = QStringLiteral("20250415");
    TEvaluationBulletin e(s);
    Charger(e, {{2000, {1800, 0, 1800}}});
    // With two pages and fields evaluated on page 1, SUITE is expected to print its text.
    e.SetNombrePages(2);
    // Source's period ends on 31/03/2025, which decides two dates: payment on 05/04 is brought
    // back to 31/03, and an exit on 15/04 prints nothing. CTT_I_ACT_PREC at 0 makes DATE_ANCIEN
    // the contract's own entry, 15/06/2020, while DATE_ENTREE takes the chain's, 01/01/2019. An
    // empty SAL_NOM_USAGE leaves the birth name. In RUBRIQUE[n]_k, k = 0 gives the label, and a
    // rubric that is not on the payslip gives an empty text, not an error.
    const std::pair<const char*, QString> cas[] = {
        {"RS_EMPLOYEUR", QStringLiteral("Atelier (E01)")},
        {"ADR1_EMPLOYEUR", QStringLiteral("4 rue Neuve")},
        {"ADR3_EMPLOYEUR", QStringLiteral("38000 GRENOBLE")},
        {"SIRET_EMPLOYEUR", QStringLiteral("12345678900012")},
        {"CODES_SALARIE", QStringLiteral("E01 / S007")},
        {"ETAM_SALARIE", QStringLiteral("Employés, techniciens et agents de maîtrise")},
        {"CONVENTION", QStringLiteral("1486 - Syntec")},
        {"NOM_JF_SALARIE", QStringLiteral("MARTIN")},
        {"MODE_REGL", QStringLiteral("Chèque")},
        {"PERIODE_PAIE", QStringLiteral("01/03/2025 au 31/03/2025, rattaché à 01/2025")},
        // Paid after the period: its last day.
        {"DATE_PAIE", QStringLiteral("31/03/2025")},
        {"DATE_ENTREE", QStringLiteral("01/01/2019")},
        // The chain ends after the period.
        {"DATE_SORTIE", QString()},
        {"DATE_ANCIEN", QStringLiteral("15/06/2020")},
        {"SUITE", QStringLiteral("SUITE")},
        {"SAL_TITRE", QString()},
        {"RUBRIQUE[2000]_1", Montant(1800)},
        {"RUBRIQUE[2000]_0", QStringLiteral("Ligne 2000")},
        {"RUBRIQUE[9999]_1", QString()},
    };
    for (const auto& [Code, Attendu] : cas) {
        SCOPED_TRACE(Code);
        const TResultat r = Evaluer(e, QLatin1String(Code));
        EXPECT_EQ(r.Erreur, QString());
        EXPECT_EQ(r.Valeur, Attendu);
    }
    // The head office prints the client file's address.
    s.Valeurs[QStringLiteral("ETAB_B_ENTREPRISE")] = QStringLiteral("-1");
    EXPECT_EQ(Evaluer(e, QStringLiteral("ADR2_EMPLOYEUR")).Valeur, QStringLiteral("Bât. A 3e étage"));
    EXPECT_EQ(Evaluer(e, QStringLiteral("ADR3_EMPLOYEUR")).Valeur, QStringLiteral("69001 LYON"));
    // Seniority of type 07 first, then the chain's entry when it continues another.
    s.Valeurs[QStringLiteral("CTT_I_ACT_PREC")] = QStringLiteral("12");
    EXPECT_EQ(Evaluer(e, QStringLiteral("DATE_ANCIEN")).Valeur, QStringLiteral("01/01/2019"));
    // CTT_I_ACT_PREC is still 12 here, so this shows that ANC_DATE wins over the chain's entry
    // date.
    s.Valeurs[QStringLiteral("ANC_DATE")] = QStringLiteral("20150901");
    EXPECT_EQ(Evaluer(e, QStringLiteral("DATE_ANCIEN")).Valeur, QStringLiteral("01/09/2015"));
    s.Valeurs[QStringLiteral("BUL_DATE_REGL")] = QStringLiteral("20250328");
    EXPECT_EQ(Evaluer(e, QStringLiteral("DATE_PAIE")).Valeur, QStringLiteral("28/03/2025"));
    s.Sortie = QStringLiteral("20250320");
    EXPECT_EQ(Evaluer(e, QStringLiteral("DATE_SORTIE")).Valeur, QStringLiteral("20/03/2025"));
}

// Gives the French words for a whole number, or an empty string if Python cannot start, takes over
// 20 seconds or exits with an error, as it does when the module is missing. Trimming removes the
// newline that print adds.
QString MotsPython(qint64 Entier)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import num2words; print(num2words.num2words(%1, lang='fr'))").arg(Entier)});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(ChampsBulletin, NetEnLettres)
{
    // A trial call with 1 tells whether the reference is available; without it the test is skipped
    // rather than failed.
    if (MotsPython(1).isEmpty())
        GTEST_SKIP() << "python3-num2words absent";
    Source s;
    TEvaluationBulletin e(s);
    // Entier is the absolute whole part, because the sign is written by the test as "moins " and
    // not by Python. Cents holds the exact ending, with two digits (05) and empty when there are
    // none.
    struct Cas
    {
        double Net;
        qint64 Entier;
        const char* Cents;
        bool Negatif;
    };
    for (const Cas& c : {Cas{-12.30, 12, ", et 30 Cents", true}, Cas{1999.05, 1999, ", et 05 Cents", false},
                         Cas{3000, 3000, "", false}}) {
        SCOPED_TRACE(c.Net);
        Charger(e, {{9950, {0, 0, 0, 0, 0, 0, c.Net}}});
        QString mots = MotsPython(c.Entier);
        // The capital goes on the number's first letter, even after the lower-case sign: -12.30
        // gives "moins Douze Euros, et 30 Cents".
        mots[0] = mots[0].toUpper();
        const QString attendu = (c.Negatif ? QStringLiteral("moins ") : QString()) + mots + QStringLiteral(" Euros")
            + QLatin1String(c.Cents);
        EXPECT_EQ(Evaluer(e, QStringLiteral("NET_PAYER_ALPHA")).Valeur, attendu);
    }
}

TEST(ChampsBulletin, PiedDeBulletin)
{
    Source s;
    s.Valeurs[QStringLiteral("BUL_DATE_DEB")] = QStringLiteral("20250301");
    TEvaluationBulletin e(s);
    struct Cas
    {
        const char* Nom;
        TLignes Lignes;
        Currency Cumul;
        const char* Code;
        QString Attendu;
        QString Erreur;
    };
    // Without rubric 5105 the net before tax is expected to be the seventh amount of 9950, 1650,
    // and not the fifth, 1700.
    const TLignes sansImpot = {{9950, {0, 0, 0, 0, 1700, 0, 1650}}};
    // The figures agree with each other: 2.5% of 2000 is 50, and 1700 less 50 is 1650. The
    // withheld -50 and the yearly -600 are stored negative and expected to print as 50 and 600.
    const TLignes avecImpot = {{9950, {0, 0, 0, 0, 1700, 0, 1650}},
                               {5105, {2000, 2.5, -50, 0, 0, 0, 0, 0, 1}},
                               {5100, {0, 0, 0, 0, 0, 0, 0, 0, 0, -600}}};
    TLignes sansCumul = avecImpot;
    sansCumul.erase(5100);
    // Exempted overtime is capped at 7500, for the month (9000) and for the year (8000). The 5231
    // case deducts 11.31% of its base of 1000, that is 113.1, from 5000 and leaves 4886.9. A
    // missing line has different effects by field: empty text for BRUT_FRS, zero for NET_SOCIAL,
    // an error for PIEDMOIS_C5 and EVOL_REMUN. Rest time is held in minutes, so 90.5 prints as 1
    // hour 30.
    const Cas cas[] = {
        {"net avant impôt sans impôt", sansImpot, {}, "NET_AVANT_PAS", Montant(1650), {}},
        {"base sans impôt", sansImpot, {}, "PAS_BASE", QString(), {}},
        {"taux sans impôt", sansImpot, {}, "PAS_TAUX", QString(), {}},
        {"montant sans impôt", sansImpot, {}, "PAS_MONTANT", QString(), {}},
        {"taux non personnalisé", sansImpot, {}, "PAS_PERSO", QStringLiteral("Taux non personnalisé"), {}},
        {"net avant impôt", avecImpot, {}, "NET_AVANT_PAS", Montant(1700), {}},
        {"base", avecImpot, {}, "PAS_BASE", Montant(2000), {}},
        {"taux", avecImpot, {}, "PAS_TAUX", Montant(2.5), {}},
        {"montant", avecImpot, {}, "PAS_MONTANT", Montant(50), {}},
        {"taux personnalisé", avecImpot, {}, "PAS_PERSO", QStringLiteral("Taux personnalisé"), {}},
        {"cumul de l'année", avecImpot, {}, "CUMUL_ANNUEL", Montant(600), {}},
        {"cumul sans net imposable", sansCumul, {}, "CUMUL_ANNUEL", QString(), {}},
        {"heures exonérées au plafond", {{5194, {0, 0, 9000}}}, {}, "PAS_MONTANT_1", Montant(7500), {}},
        {"heures exonérées moins la CSG",
         {{5194, {0, 0, 5000}}, {5231, {1000, 0, 1}}},
         {},
         "PAS_MONTANT_1",
         Montant(4886.9),
         {}},
        {"cumul exonéré plafonné", {{5194, {0, 0, 100}}}, Eur(8000), "CUMUL_ANNUEL_1", Montant(7500), {}},
        {"cumul exonéré", {{5194, {0, 0, 100}}}, Eur(1234.5), "CUMUL_ANNUEL_1", Montant(1234.5), {}},
        {"cumul exonéré sans 5194", {}, Eur(1234.5), "CUMUL_ANNUEL_1", QString(), {}},
        {"net social", {{9952, {0, 0, 0, 0, 0, 1598.4}}}, {}, "NET_SOCIAL", Montant(1598.4), {}},
        {"net social absent", {}, {}, "NET_SOCIAL", Montant(0), {}},
        {"pied du mois", sansImpot, {}, "PIEDMOIS_C5", Montant(1700), {}},
        {"pied du mois absent", {}, {}, "PIEDMOIS_C5", {}, QStringLiteral("Rubrique \"9950\" non générée !")},
        {"évolution absente", {}, {}, "EVOL_REMUN", {}, QStringLiteral("Rubrique \"7030\" non générée !")},
        {"évolution", {{7030, {0, 0, 0, 0, 0, 0, 1800, 2500, 120}}}, {}, "TOT_VERS_EMP", Montant(2500), {}},
        {"repos", {{9040, {0, 0, 90.5}}}, {}, "BONI_REPOS", QStringLiteral("01 H 30 mn"), {}},
        {"repos libellé", {{9040, {0, 0, 90}}}, {}, "LIB_BONI_REPOS", QStringLiteral("Boni repos 35h"), {}},
        {"brut", {{2000, {0, 0, 1800}}}, {}, "BRUT_FRS", Montant(1800), {}},
        {"brut absent", {}, {}, "BRUT_FRS", QString(), {}},
        {"monnaie", {}, {}, "MON_CONTR", QStringLiteral("EUROS"), {}},
        {"code inconnu", {}, {}, "XYZ_INCONNU", {}, QStringLiteral("Champ dynamique \"XYZ_INCONNU\" non géré !")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Charger(e, c.Lignes);
        // Set for each case, including those that leave it at zero, so that a total from an
        // earlier case cannot leak into the next.
        s.Cumul = c.Cumul;
        const TResultat r = Evaluer(e, QLatin1String(c.Code));
        // An expected message is looked for inside the actual one, which may hold more text around
        // it; the value is not compared then.
        if (c.Erreur.isEmpty()) {
            EXPECT_EQ(r.Erreur, QString());
            EXPECT_EQ(r.Valeur, c.Attendu);
        } else {
            EXPECT_TRUE(r.Erreur.contains(c.Erreur)) << r.Erreur.toStdString();
        }
    }
}

TEST(ChampsBulletin, BlocCongesEtDernierePage)
{
    Source s;
    TEvaluationBulletin e(s);
    // CONGES_n reads rubric 8999 + n: CONGES_1 takes 9000 and CONGES_3 takes 9002. CONGES_4 points
    // to 9003, which is not loaded, and that is an error as long as the payslip has other leave
    // lines.
    Charger(e, {{9000, {0, 2.08}}, {9002, {0, 0, 5}}, {9952, {0, 0, 0, 0, 0, 1598.4}}});
    EXPECT_EQ(Evaluer(e, QStringLiteral("CONGES_1")).Valeur, Montant(2.08));
    EXPECT_EQ(Evaluer(e, QStringLiteral("CONGES_3")).Valeur, Montant(5));
    EXPECT_EQ(Evaluer(e, QStringLiteral("CONGES_LIB_SOLDE")).Valeur, QStringLiteral("Solde"));
    EXPECT_TRUE(Evaluer(e, QStringLiteral("CONGES_4"))
                    .Erreur.contains(QStringLiteral("La rubrique \"9003\", n'est pas une rubrique de congés !")));
    // Without paid-leave data the block is masked and its figures are 0.
    Charger(e, {{9952, {0, 0, 0, 0, 0, 10}}});
    // The same code that failed above must now pass, since no leave line is loaded at all.
    EXPECT_EQ(Evaluer(e, QStringLiteral("CONGES_4"), 1, tcNumerique).Erreur, QString());
    {
        // Evaluated by hand because TResultat does not carry the transparency, which is what is
        // checked here.
        TCDyna visible;
        visible.SetCode(QStringLiteral("CONGES_VISIBLE"));
        visible.SetTypeChamp(tcAlphaNum);
        visible.SetNumeroDePageLocal(1);
        e.NouveauDocument();
        e.Evaluer(visible, true);
        EXPECT_FALSE(visible.Transparent());
    }
    // A payslip of three pages shows its footer on the third only.
    Charger(e, {{9952, {0, 0, 0, 0, 0, 1598.4}}});
    e.SetNombrePages(3);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const TResultat r = Evaluer(e, QStringLiteral("NET_SOCIAL"), page);
        // Pages 1 and 2 must have both a white font and an empty value; page 3 has neither.
        EXPECT_EQ(r.Blanc, page < 3);
        EXPECT_EQ(r.Valeur, page < 3 ? QString() : Montant(1598.4));
    }
}

} // namespace
