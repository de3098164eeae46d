/*
 * Fills the common payroll base with rubrics, families, pay plans, memory codes, dated variables
 * and grouping formulas, then adds matching payslip lines to a client base. Two static tables, one
 * of rubrics and one of formulas, drive the rows, so definitions and payslip lines come from the
 * same list. The demo's periods, oldest first, place the dated rows: the front one is the first
 * month and the back one the open month. The common base has one transaction and a client base its
 * own. Payslips must already exist when the lines are written, since their ids are read back from
 * the base.
 */
#include "demo/generateur/PartieRegroupementsDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/AleaDemo.h"
#include "demo/generateur/InsertionsDemo.h"

namespace {

// Amounts and rates share one scale of ten-thousandths: Mt(25000) is 2.5 and Mt(1250000) is 125.
QVariant Mt(qint64 DixMilliemes)
{
    return QVariant::fromValue(TMontant{DixMilliemes});
}

// The cast comes before the multiplication because a 32-bit int would overflow above 214748 euros.
QVariant Euros(int Euros)
{
    return Mt(qint64(Euros) * 10000);
}

// A default-built QVariant holds no value, which keeps a column left out of a row distinct from a
// zero amount, Mt(0).
const QVariant Nul;

struct TMois
{
    int Annee;
    int Mois;
};

// Expects year then month in six digits: "202403" gives 2024 and 3. Text that isn't a number gives
// 0, with no error.
TMois MoisDe(const QString& Periode)
{
    return {Periode.left(4).toInt(), Periode.mid(4, 2).toInt()};
}

// Counts months from year 0 with January as 0, so that the year carries over by itself: January
// 2024 shifted by -1 is 24287, which gives back 2023 and 11 + 1, December 2023.
TMois Decaler(TMois M, int Nombre)
{
    int n = M.Annee * 12 + (M.Mois - 1) + Nombre;
    return {n / 12, n % 12 + 1};
}

void EcrireRubriques(TQELConnexionMySQL& Cnx, const QString& Base)
{
    TInsertionsDemo rub(Cnx, Base, QStringLiteral("RUBRIQUE"),
                        {"RUB_ID", "RUB_LIB", "RUB_LIB_LONG", "RUB_B_IMPRIMER", "RUB_TYPE_CHARGE", "RUB_SAI_TYPE",
                         "RUB_SAI_BASE_SAL", "RUB_SAI_TAUX_SAL", "RUB_MEMO_FORMULE"});
    // The label serves as both short and long label. Of the present ids only 2020 is a multiple of
    // 20, so it alone gets "F" and the others "T". Flags are stored as -1 for true and 0 for
    // false.
    for (const auto& r : TPartieRegroupementsDemo::Rubriques())
        rub.Ajouter({r.Id, QString::fromUtf8(r.Libelle), QString::fromUtf8(r.Libelle), r.Imprimer ? -1 : 0,
                     QString::fromLatin1(r.TypeCharge), r.Id % 20 == 0 ? QStringLiteral("F") : QStringLiteral("T"),
                     QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("BASE * TAUX")});

    // The second column lists the values a family can take, separated by semicolons. A value used
    // in the rubric links below must appear in its family's list here.
    TInsertionsDemo fam(Cnx, Base, QStringLiteral("FAMILLE"), {"FAM_CODE", "FAM_MEMO_VALEUR"});
    fam.Ajouter({QStringLiteral("BRUT"), QStringLiteral("SALAIRE;PRIME_ANC;PRIME_EXC;HS25;TRANSPORT")});
    fam.Ajouter({QStringLiteral("COTIS"), QStringLiteral("SS_PLAF;SS_DEPLAF;CSG")});
    fam.Ajouter({QStringLiteral("DSN"), QStringLiteral("HEURES;PRIME;URSSAF")});
    fam.Ajouter({QStringLiteral("AVANTAGE"), QStringLiteral("REPAS")});
    fam.Ajouter({QStringLiteral("QELPAIE"), QStringLiteral("EXCLUE")});

    TInsertionsDemo fr(Cnx, Base, QStringLiteral("FAMILLE_RUBRIQUE"), {"RUB_ID", "FAM_CODE", "FR_VALEUR"});
    // A rubric can belong to several families, with one value in each: 2010 is HS25 in BRUT and
    // HEURES in DSN. The values share prefixes that the grouping formulas select on, such as
    // PRIME* for 2000 and 2020, or SS* for 2200 and 2100 but not 5080, which is CSG. Renaming a
    // value here means checking those formulas.
    const struct
    {
        int Rub;
        const char* Famille;
        const char* Valeur;
    } familles[] = {
        {1000, "BRUT", "SALAIRE"},   {2000, "BRUT", "PRIME_ANC"}, {2010, "BRUT", "HS25"},
        {2010, "DSN", "HEURES"},     {2020, "BRUT", "PRIME_EXC"}, {2020, "DSN", "PRIME"},
        {2030, "AVANTAGE", "REPAS"}, {2050, "BRUT", "TRANSPORT"}, {2050, "QELPAIE", "EXCLUE"},
        {2200, "COTIS", "SS_PLAF"},  {2200, "DSN", "URSSAF"},     {2100, "COTIS", "SS_DEPLAF"},
        {2100, "DSN", "URSSAF"},     {5080, "COTIS", "CSG"},
    };
    for (const auto& f : familles)
        fr.Ajouter({f.Rub, QString::fromLatin1(f.Famille), QString::fromLatin1(f.Valeur)});
}

void EcrirePlansEtMemoires(TQELConnexionMySQL& Cnx, const QString& Base, TMois Ouvert)
{
    // One plan without a year, one for the open month's year and one for the year after, so that a
    // choice of plan by year has a match and a near miss.
    TInsertionsDemo pp(Cnx, Base, QStringLiteral("PLAN_PAIE"), {"PP_CODE", "PP_LIBELLE", "PP_MIL_VAL"});
    pp.Ajouter({QStringLiteral("PP_GEN"), QStringLiteral("Plan général"), QString()});
    pp.Ajouter({QStringLiteral("PP_COURANT"), QStringLiteral("Plan de l'année"), QString::number(Ouvert.Annee)});
    pp.Ajouter({QStringLiteral("PP_FUTUR"), QStringLiteral("Plan à venir"), QString::number(Ouvert.Annee + 1)});

    // Lines valid from the open month, until the month before, and over the year.
    const QString ouvert =
        QStringLiteral("%1%2").arg(Ouvert.Annee, 4, 10, QChar(u'0')).arg(Ouvert.Mois, 2, 10, QChar(u'0'));
    const TMois avant = Decaler(Ouvert, -1);
    // Day 28 exists in every month, so no month length is needed: for an open month of March 2024
    // the date is 20240228.
    const QString finAvant =
        QStringLiteral("%1%2%3").arg(avant.Annee, 4, 10, QChar(u'0')).arg(avant.Mois, 2, 10, QChar(u'0')).arg(28);
    TInsertionsDemo lpp(Cnx, Base, QStringLiteral("LIGNE_PLAN_PAIE"),
                        {"PP_CODE", "RUB_ID", "LPP_DATE_PER_DEB_VAL", "LPP_DATE_PER_FIN_VAL"});
    lpp.Ajouter({QStringLiteral("PP_GEN"), 1000, QString(), QString()});
    // Starts on the first day of the open month with no end, while the next line, for 2010, has no
    // start and ends the month before. Around the open month one line takes over as the other
    // stops.
    lpp.Ajouter({QStringLiteral("PP_GEN"), 2000, QString(ouvert + QStringLiteral("01")), QString()});
    lpp.Ajouter({QStringLiteral("PP_GEN"), 2010, QString(), finAvant});
    lpp.Ajouter({QStringLiteral("PP_GEN"), 2020, QStringLiteral("%10101").arg(Ouvert.Annee),
                 QStringLiteral("%11231").arg(Ouvert.Annee)});
    lpp.Ajouter({QStringLiteral("PP_COURANT"), 2050, QString(), QString()});
    lpp.Ajouter({QStringLiteral("PP_FUTUR"), 2000, QString(), QString()});

    TInsertionsDemo mem(Cnx, Base, QStringLiteral("MEMOIRE"), {"MEM_CODE", "MEM_I_NUM"});
    mem.Ajouter({QStringLiteral("CUMUL_BRUT"), 1});
    mem.Ajouter({QStringLiteral("CUMUL_NET"), 2});
    mem.Ajouter({QStringLiteral("Heures_Sup"), 7});
}

// Periodes must hold at least one month, as its front and back are read at once. A variable's rows
// are versions told apart by year and month, so a code must not get two rows for the same month.
void EcrireVariables(TQELConnexionMySQL& Cnx, const QString& Base, const std::vector<QString>& Periodes)
{
    const TMois premier = MoisDe(Periodes.front());
    const TMois ouvert = MoisDe(Periodes.back());
    TInsertionsDemo var(Cnx, Base, QStringLiteral("VARIABLE"),
                        {"VAR_I_CODE", "VAR_I_ANNEE", "VAR_I_MOIS", "VAR_NAT", "VAR_LIB", "VAR_B_CRDS",
                         "VAR_B_FORF_SOC", "VAR_I_EXCEDENT_RET_PREV", "VAR_R_BASE_SAL", "VAR_R_TX_SAL", "VAR_R_MT_SAL",
                         "VAR_R_BASE_PAT", "VAR_R_TX_PAT", "VAR_R_MT_PAT"});
    // Variable 2000: a version a year before the first month, one in each
    // month of the demo, and one two months after the open month.
    const TMois avant = Decaler(premier, -12);
    var.Ajouter({2000, avant.Annee, avant.Mois, QStringLiteral("F"), QStringLiteral("Prime d'ancienneté"), -1, 0, 1,
                 Euros(90), Nul, Nul, Nul, Nul, Nul});
    // The base grows by 10 euros a month, so the amount tells which version was picked: three
    // months give 100, 110 and 120 euros, each with a rate of 2.5.
    for (size_t i = 0; i < Periodes.size(); ++i) {
        const TMois m = MoisDe(Periodes[i]);
        var.Ajouter({2000, m.Annee, m.Mois, QStringLiteral("F"), QStringLiteral("Prime d'ancienneté"), -1, 0, 2,
                     Euros(100 + 10 * static_cast<int>(i)), Mt(25000), Nul, Nul, Nul, Nul});
    }
    // Dated after the open month and set to 9999 euros, far from the other versions, so a lookup
    // that ignores the date shows up in the result.
    const TMois apres = Decaler(ouvert, 2);
    var.Ajouter({2000, apres.Annee, apres.Mois, QStringLiteral("F"), QStringLiteral("Prime d'ancienneté future"), 0, 0,
                 3, Euros(9999), Nul, Nul, Nul, Nul, Nul});
    // Variable 2010: one old version, the rate alone.
    var.Ajouter({2010, avant.Annee, 1, QStringLiteral("T"), QStringLiteral("Heures supplémentaires"), 0, -1, 0, Nul,
                 Mt(1250000), Nul, Nul, Nul, Nul});
    // Variable 4010: rates from the first month, changed in the open month.
    var.Ajouter({4010, premier.Annee, premier.Mois, QStringLiteral("C"), QStringLiteral("Vieillesse plafonnée"), -1, 0,
                 3, Nul, Mt(69000), Nul, Nul, Mt(85500), Nul});
    // With a single period the open month is the first month, and this row would repeat the key of
    // the one above. Otherwise the employee rate goes from 6.9 to 6.95 and the employer rate stays
    // at 8.55.
    if (ouvert.Annee != premier.Annee || ouvert.Mois != premier.Mois)
        var.Ajouter({4010, ouvert.Annee, ouvert.Mois, QStringLiteral("C"), QStringLiteral("Vieillesse plafonnée"), -1,
                     0, 3, Nul, Mt(69500), Nul, Nul, Mt(85500), Nul});

    // Agreement values of variable 2000 without scale code and on scale B2,
    // and a later version without scale code from the open month.
    TInsertionsDemo vc(Cnx, Base, QStringLiteral("VARIABLE_CONVENTIONNELLE"),
                       {"PC_CODE", "TB_CODE", "VC_I_CODE", "VC_I_ANNEE", "VC_I_MOIS", "VC_B_CRDS", "VC_R_BASE_SAL",
                        "VC_R_TX_SAL", "VC_R_MT_SAL", "VC_R_BASE_PAT", "VC_R_TX_PAT", "VC_R_MT_PAT"});
    vc.Ajouter({QStringLiteral("CC1486"), QString(), 2000, premier.Annee, premier.Mois, 0, Euros(150), Nul, Nul, Nul,
                Nul, Nul});
    vc.Ajouter({QStringLiteral("CC1486"), QStringLiteral("B2"), 2000, premier.Annee, premier.Mois, -1, Euros(175),
                Mt(20000), Nul, Nul, Nul, Nul});
    // Same guard as for variable 4010: with a single period this would be a second row for the
    // same agreement, scale, variable and month.
    if (ouvert.Annee != premier.Annee || ouvert.Mois != premier.Mois)
        vc.Ajouter({QStringLiteral("CC1486"), QString(), 2000, ouvert.Annee, ouvert.Mois, 0, Euros(160), Nul, Nul, Nul,
                    Nul, Nul});
}

void EcrireRegroupements(TQELConnexionMySQL& Cnx, const QString& Base)
{
    TInsertionsDemo reg(Cnx, Base, QStringLiteral("REGROUPEMENT"), {"REG_CODE", "REG_LIB", "REG_MEMO_FORMULE"});
    for (const auto& r : TPartieRegroupementsDemo::Regroupements())
        reg.Ajouter({QString::fromUtf8(r.Code), QString::fromUtf8(r.Code), QString::fromUtf8(r.Formule)});
}

// Lines of the part's rubrics among 2000 to 2099 on every payslip of the
// client file, beside the payslip's own 2000 and 2010: some in every month,
// 2020 in the middle month only, 2099 in the first.
void EcrireLignes(TQELConnexionMySQL& Cnx, const QString& Base, const std::vector<QString>& Periodes,
                  std::uint64_t Graine)
{
    // Integer division takes the later of two middle months: index 1 of three periods, 2 of four.
    // With one period it is also the first month, so 2020 and 2099 both appear there.
    const QString milieu = Periodes[Periodes.size() / 2];
    const QList<QStringList> bulletins =
        Cnx.Lignes(QStringLiteral("SELECT BUL_ID, BUL_PERIODE FROM `%1`.BULLETIN ORDER BY BUL_ID").arg(Base));
    TInsertionsDemo lig(Cnx, Base, QStringLiteral("LIGNE_BULLETIN"),
                        {"BUL_ID", "RUB_ID", "LB_LIBELLE", "LB_R_MT_1", "LB_R_MT_2", "LB_R_MT_3", "LB_R_MT_4",
                         "LB_R_MT_5", "LB_R_MT_6"});
    // Each payslip draws from its own generator, derived from the seed and its id, so its amounts
    // don't hang on how many payslips come before it.
    const TAleaDemo alea = TAleaDemo(Graine).Derive(0x47000);
    for (const QStringList& b : bulletins) {
        const int bulId = b[0].toInt();
        TAleaDemo a = alea.Derive(static_cast<std::uint64_t>(bulId));
        for (const auto& r : TPartieRegroupementsDemo::Rubriques()) {
            // The skips come before the draws, so a month with 2020 also shifts the values drawn
            // for the rubrics after it. BUL_PERIODE is compared as text and must be written like
            // the periods.
            if (r.Id == 2020 && b[1] != milieu)
                continue;
            if (r.Id == 2099 && b[1] != Periodes.front())
                continue;
            // Base and rate in ten-thousandths; a zero amount now and then.
            const qint64 base = qint64(a.Entier(0, 40)) * 100000;
            const qint64 taux = qint64(a.Entier(1, 20)) * 5000;
            // Multiplying two ten-thousandths values squares the scale, hence the division: base
            // 1200000 (120) by rate 20000 (2) gives 2400000, or 240. Bases are multiples of 100000
            // and rates of 5000, so nothing is lost, even on the halved base used for the last
            // three columns.
            const qint64 montant = base * taux / 10000;
            lig.Ajouter({bulId, r.Id, QString::fromUtf8(r.Libelle), Mt(base), Mt(taux), Mt(montant), Mt(base / 2),
                         Mt(taux), Mt(base / 2 * taux / 10000)});
        }
    }
}

} // namespace

// The table is built on the first call and lives until the program ends, so the reference can be
// kept. A rubric added here gets a definition in the common base and a line on every payslip read,
// unless EcrireLignes filters it by month. Ids must stay within 2000 to 2099 to fall in the range
// the formulas name.
const std::vector<TPartieRegroupementsDemo::TRubrique>& TPartieRegroupementsDemo::Rubriques()
{
    // Rubrics 2000 (the gross) and 2010 (the abated gross) are the payslip's
    // own. These lines only feed the groupings: they are never printed, so
    // that the payslip's gains remain its gross.
    static const std::vector<TRubrique> r = {
        {2020, "Prime exceptionnelle (regroupements)", false, "3"},
        {2030, "Avantage en nature repas (regroupements)", false, ""},
        {2050, "Indemnité de transport (regroupements)", false, ""},
        {2099, "Régularisation diverse", false, ""},
    };
    return r;
}

// Formulas name other groupings by code, as TOTAL_NET does with TOTAL, which itself names PRIMES
// and PRIME_ANC, so a renamed code must change in them too. The month numbers and the date
// 20240331 are fixed text and don't follow the demo's periods.
const std::vector<TPartieRegroupementsDemo::TRegroupement>& TPartieRegroupementsDemo::Regroupements()
{
    static const std::vector<TRegroupement> r = {
        {"PRIMES", "F3[2000:2099]"},
        {"PRIME_ANC", "F3[2000]"},
        {"PRIMES_MOIS3", "F3[2000:2099,03]"},
        {"PRIMES_T1", "F3[2000:2099,01@03]"},
        {"BASE_SS", "@SOMME[1][COTIS=SS*]"},
        {"PREMIERE_PRIME", "@PREMIERMTTANNUEL[3][BRUT=PRIME*]"},
        {"PRIMES_1ER_MOIS", "@PREMIERMTTMENSUEL[3][BRUT=PRIME*]"},
        {"PREMIER_NON_NUL", "@PREMIERMTTNONNUL[3][BRUT=*]"},
        {"PRIMES_PAR_MOIS", "@PERIODE\r\nF3[2000:2099]"},
        {"DERNIERE_EXC", "@DERNIEREPERIODE\r\nF3[2020]"},
        {"TOTAL", "R[PRIMES] + R[PRIME_ANC] * 2"},
        {"TOTAL_NET", "R[TOTAL] - R[PRIMES_MOIS3]"},
        {"VARIABLES", "V1[2000] + G2[4010] + S1[2000]"},
        {"CADRE", "@CHAMPTEXTE[CONTRAT:CTT_CODE_PCS] = \"354F\""},
        {"HEURES", "@CHAMP[CONTRAT:CTT_R_NB_HEURES] * 2"},
        {"MARS", "@SI @DATE_FIN_PERIODE_CALCUL >= 20240331 @ALORS 1 @SINON 0 @FSI"},
        {"VIDE", ""},
    };
    return r;
}

// The insertion objects are local to the functions called here, so they are destroyed before
// Valider and whatever they do at that point falls inside the transaction.
void TPartieRegroupementsDemo::Generer(TContexteDemo& C)
{
    TQELConnexionMySQL& cnx = C.Connexion;
    const TOptionsDemo& o = C.Options;
    const QString commune = (o.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
    {
        TTransactionDemo t(cnx);
        EcrireRubriques(cnx, commune);
        EcrirePlansEtMemoires(cnx, commune, MoisDe(C.Periodes.back()));
        EcrireVariables(cnx, commune, C.Periodes);
        EcrireRegroupements(cnx, commune);
        t.Valider();
    }
    for (const TDossierDemo& d : C.Dossiers) {
        // Lines go only to a client file of index 0 that has payroll; the others keep their
        // payslips as they are.
        if (d.Index != 0 || !d.AvecPaie)
            continue;
        TTransactionDemo t(cnx);
        EcrireLignes(cnx, (o.Prefixe + TInstallationBases::NomBaseDossier(d.Code)).toLower(), C.Periodes, o.Graine);
        t.Valider();
    }
}
