/*
 * Replaces one set of demo payslip lines in a payroll base and spreads four exemption types over
 * its contracts. Ecrire first removes what an earlier run left, then reads the payslips and the
 * contracts still without a type, shares out the types, fills column 8 on existing payroll lines,
 * and inserts new lines payslip by payslip. That order matters: the choice of contracts depends on
 * the cleared types, and the lines depend on the choice. Amounts derive from each payslip's gross,
 * apart from a few fixed ones, the minimum wage and the coefficients.
 */
#include "demo/generateur/PartieExonerationsDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/InsertionsDemo.h"
#include "demo/generateur/PaieDossierDemo.h"

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The exemption types this part gives.
const QStringList TypesDemo{u"17"_s, u"19"_s, u"27"_s, u"40"_s};

struct TBulletin
{
    int Id = 0;
    int CttId = 0;
    int Annee = 0;
    // Sum of column 3 of the payslip's rubric 2000 lines, zero when it has none; the percentages
    // below apply to it.
    Currency Brut;
};

QVariant Mt(Currency Valeur)
{
    return QVariant::fromValue(TMontant{Valeur.Valeur});
}

// The rate is in ten-thousandths, so 2800 means 28%: a gross of 2000.00 gives 560.00. The result
// is rounded to two decimals; callers negate it for a reduction.
Currency Part(Currency Brut, qint64 DixMilliemes)
{
    return (Brut * Currency::FromRaw(DixMilliemes)).Arrondi(2);
}

// One line: rubric, label, then columns 3, 6, 8, 9 and 10.
struct TLigne
{
    // The members follow the order of the inserted columns, which lets the brace lists below be
    // read as rows.
    int Rub;
    const char* Libelle;
    Currency M3, M6, M8, M9, M10;
};

} // namespace

// Ecrire deletes by this list before inserting, so a rubric it inserts must be here or a second
// run would double its lines. Rubrics 2200, 2561 and 2571 must stay out: their lines are read or
// updated here but not recreated.
const QList<int>& TPartieExonerationsDemo::Rubriques()
{
    static const QList<int> r{2270, 2460, 2462, 2471, 2473, 2474, 2480, 2481, 2483, 2513, 2517, 2556,
                              2557, 2558, 2559, 2563, 2573, 2577, 7463, 7464, 7560, 7561, 7562};
    return r;
}

void TPartieExonerationsDemo::Generer(TContexteDemo& C)
{
    // Only the first client file with payroll is handled; with none, the part does nothing.
    const auto premier =
        std::find_if(C.Dossiers.begin(), C.Dossiers.end(), [](const TDossierDemo& d) { return d.AvecPaie; });
    if (premier == C.Dossiers.end())
        return;
    TTransactionDemo t(C.Connexion);
    Ecrire(C.Connexion, (C.Options.Prefixe + TInstallationBases::NomBaseDossier(premier->Code)).toLower());
    t.Valider();
}

void TPartieExonerationsDemo::Ecrire(TQELConnexionMySQL& Cnx, const QString& Paie)
{
    QStringList rubriques;
    for (int r : Rubriques())
        rubriques << QString::number(r);
    Cnx.Executer(u"DELETE FROM `%1`.LIGNE_BULLETIN WHERE RUB_ID IN (%2)"_s.arg(Paie, rubriques.join(u',')));
    // Contracts typed by an earlier run become candidates again, which keeps the choice the same
    // on a rerun. Other types stay and keep their contracts out of the selection below.
    Cnx.Executer(u"UPDATE `%1`.CONTRAT SET CTT_TYPE_EXO = '' WHERE CTT_TYPE_EXO IN ('17', '19', '27', '40')"_s.arg(Paie));

    // The payslips and their gross.
    std::vector<TBulletin> bulletins;
    // The left join keeps a payslip without a rubric 2000 line, with a gross of zero.
    for (const QStringList& l :
         Cnx.Lignes(u"SELECT b.BUL_ID, b.CTT_ID, LEFT(b.BUL_DATE_FIN, 4), COALESCE(SUM(l.LB_R_MT_3), 0) FROM "
                    "`%1`.BULLETIN b LEFT JOIN `%1`.LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID AND l.RUB_ID = 2000 "
                    "GROUP BY b.BUL_ID, b.CTT_ID, b.BUL_DATE_FIN ORDER BY b.BUL_ID"_s.arg(Paie)))
        bulletins.push_back({l[0].toInt(), l[1].toInt(), l[2].toInt(), Currency::FromDouble(l[3].toDouble())});

    // The contracts with payslips and no exemption, the latest hire apart
    // when it came after January of its payslips' year.
    QList<int> contrats;
    std::map<int, QString> premiers; // each contract's first payslip
    std::map<int, QString> derniers; // and its last
    QString derniereFin;
    int milieu = 0;
    for (const QStringList& l :
         Cnx.Lignes(u"SELECT c.CTT_ID, c.CTT_DATE_ENTREE, MIN(b.BUL_DATE_FIN), MAX(b.BUL_DATE_FIN) FROM `%1`.CONTRAT c "
                    "JOIN `%1`.BULLETIN b ON b.CTT_ID = c.CTT_ID WHERE c.CTT_TYPE_EXO = '' OR c.CTT_TYPE_EXO IS NULL "
                    "GROUP BY c.CTT_ID, c.CTT_DATE_ENTREE ORDER BY c.CTT_ID"_s.arg(Paie))) {
        // Dates are compared as yyyymmdd text: an entry on 20240415 with a first payslip on
        // 20240430 qualifies, one on 20240102 does not. The first match in id order is set apart;
        // later matches join the ordinary candidates.
        if (milieu == 0 && l[1].left(4) == l[2].left(4) && l[1].mid(4, 2) > u"01"_s)
            milieu = l[0].toInt();
        else
            contrats << l[0].toInt();
        premiers[l[0].toInt()] = l[2];
        derniers[l[0].toInt()] = l[3];
        // The latest paid month, as yyyymm, among the contracts read here, the one set apart
        // included.
        derniereFin = std::max(derniereFin, l[3].left(6));
    }
    std::map<int, QString> types;
    if (milieu != 0)
        types[milieu] = u"27"_s;
    // The exemptions go to the contracts paid from the earliest months (a
    // contract hired again late stays ordinary) and still paid in the last
    // paid month, so that the open month's reports have one of each; the
    // highest ids first.
    QList<int> exoneres = contrats;
    const auto paye = [&](int Ctt) { return derniers[Ctt].left(6) == derniereFin; };
    // The best candidate goes last because takeLast picks from the end: contracts no longer paid
    // come first, then those with later first payslips. The stable sort leaves ties in id order.
    // With 3 and 5 first paid on 20230131, 8 on 20240331 and all still paid, the order is 8, 3, 5:
    // 5 gets "17", 3 gets "40" and 8 stays ordinary.
    std::stable_sort(exoneres.begin(), exoneres.end(), [&](int A, int B) {
        if (paye(A) != paye(B))
            return !paye(A);
        return premiers[A] > premiers[B];
    });
    for (const QString& type : {u"17"_s, u"40"_s, u"19"_s})
        // One ordinary contract at least is kept.
        if (exoneres.size() > 1) {
            const int ctt = exoneres.takeLast();
            types[ctt] = type;
            // Both lists must lose the contract, since contrats later supplies the home-help one.
            contrats.removeOne(ctt);
        }
    // Without a hire in the middle of a paid year, another contract takes the zone.
    if (milieu == 0 && exoneres.size() > 1) {
        const int ctt = exoneres.takeLast();
        types[ctt] = u"27"_s;
        contrats.removeOne(ctt);
    }
    // The lowest id left ordinary, so home-help lines never meet one of the four types on a
    // payslip; 0 stands for no contract.
    const int aideDomicile = contrats.isEmpty() ? 0 : contrats.first();
    for (const auto& [ctt, type] : types)
        Cnx.Executer(u"UPDATE `%1`.CONTRAT SET CTT_TYPE_EXO = '%2' WHERE CTT_ID = %3"_s.arg(Paie, type).arg(ctt));

    // The general reduction's coefficient: its amount over its base.
    Cnx.Executer(u"UPDATE `%1`.LIGNE_BULLETIN l JOIN (SELECT BUL_ID, -SUM(LB_R_MT_6) AS R FROM `%1`.LIGNE_BULLETIN "
                 "WHERE RUB_ID IN (2561, 2571) GROUP BY BUL_ID) x ON x.BUL_ID = l.BUL_ID SET l.LB_R_MT_8 = "
                 "ROUND(x.R / l.LB_R_MT_1, 4) WHERE l.RUB_ID = 2561 AND l.LB_R_MT_1 > 0"_s.arg(Paie));
    // ACRE's ceiling: the month's social-security ceiling.
    for (const auto& [ctt, type] : types)
        if (type == u"17"_s)
            Cnx.Executer(u"UPDATE `%1`.LIGNE_BULLETIN l JOIN `%1`.BULLETIN b ON b.BUL_ID = l.BUL_ID SET l.LB_R_MT_8 = "
                         "CASE LEFT(b.BUL_DATE_FIN, 4) %2 END WHERE l.RUB_ID = 2200 AND b.CTT_ID = %3"_s
                             .arg(Paie,
                                  []() -> QString {
                                      QString cas;
                                      // One CASE branch per year from 2019 to 2026; a payslip of
                                      // another year gets 0 in column 8.
                                      for (int a = 2019; a <= 2026; ++a)
                                          cas += u"WHEN '%1' THEN %2 "_s.arg(a).arg(PlafondDemo(a));
                                      return cas + u"ELSE 0"_s;
                                  }())
                             .arg(ctt));
    // Payslips holding a 2561 line, the only ones to receive the three extra reduction lines.
    const QList<int> reduits = [&] {
        QList<int> r;
        for (const QStringList& l :
             Cnx.Lignes(u"SELECT DISTINCT BUL_ID FROM `%1`.LIGNE_BULLETIN WHERE RUB_ID = 2561"_s.arg(Paie)))
            r << l[0].toInt();
        return r;
    }();

    // Ajouter's values at the end of the loop must keep this column order.
    TInsertionsDemo ins(Cnx, Paie, u"LIGNE_BULLETIN"_s,
                        {"BUL_ID", "RUB_ID", "LB_LIBELLE", "LB_R_MT_3", "LB_R_MT_6", "LB_R_MT_8", "LB_R_MT_9",
                         "LB_R_MT_10"});
    const Currency zero;
    for (const TBulletin& b : bulletins) {
        const Currency smic = SmicDemo(b.Annee);
        // Rubric 7561 puts the minimum wage of the payslip's year in column 6 and the gross in
        // column 9.
        std::vector<TLigne> lignes{{7561, "SMIC de référence", zero, smic, zero, b.Brut, zero},
                                   {7562, "Salaire versé", zero, b.Brut, zero, zero, zero}};
        // Rates of 0.20%, 0.12% and 0.06%: a gross of 2000.00 gives -4.00, -2.40 and -1.20.
        if (reduits.contains(b.Id))
            lignes.insert(lignes.end(), {{2577, "Réduction générale régularisation", zero, -Part(b.Brut, 20), zero,
                                          zero, zero},
                                         {2563, "Réduction générale chômage", zero, -Part(b.Brut, 12), zero, zero, zero},
                                         {2573, "Réduction générale retraite régularisation", zero, -Part(b.Brut, 6),
                                          zero, zero, zero}});
        // A contract has at most one entry in types, so one branch at most applies. Where column 8
        // is filled, it repeats the rate behind column 6, such as 0.2810 beside 28.10% of the
        // gross.
        const auto type = types.find(b.CttId);
        // The only line here with an amount in column 3: for a gross of 2000.00, -30.00 there and
        // -560.00 in column 6.
        if (type != types.end() && type->second == u"17"_s)
            lignes.push_back({2270, "Exonération ACRE", -Part(b.Brut, 150), -Part(b.Brut, 2800), zero, zero, zero});
        else if (type != types.end() && type->second == u"40"_s)
            lignes.insert(lignes.end(),
                          {{2460, "Exonération LODEOM", zero, -Part(b.Brut, 2400), zero, zero, zero},
                           {2462, "Exonération LODEOM retraite", zero, -Part(b.Brut, 300), zero, zero, zero},
                           {2471, "Exonération LODEOM régularisation", zero, -Currency::FromInt(4), zero, zero, zero},
                           {7463, "Coefficient LODEOM", zero, zero, zero, Currency::FromRaw(3215), zero},
                           {7464, "Coefficient LODEOM renforcé", zero, zero, zero, Currency::FromRaw(120), zero}});
        else if (type != types.end() && type->second == u"19"_s)
            lignes.insert(lignes.end(),
                          {{2473, "Exonération ZRR", zero, -Part(b.Brut, 2810), Currency::FromRaw(2810), zero, zero},
                           {2474, "Exonération ZRR retraite", zero, -Part(b.Brut, 150), zero, zero, zero},
                           {2513, "Exonération ZRR organismes d'intérêt général", zero, -Part(b.Brut, 90),
                            Currency::FromRaw(90), zero, zero}});
        else if (type != types.end() && type->second == u"27"_s)
            lignes.insert(lignes.end(),
                          {{2480, "Exonération ZFU", zero, -Part(b.Brut, 2600), Currency::FromRaw(2600), zero, zero},
                           {2481, "Exonération ZFU FNAL", zero, -Part(b.Brut, 50), zero, zero, zero},
                           {2483, "Exonération ZFU régularisation", zero, -Currency::FromInt(3), zero, zero, zero},
                           {2517, "Exonération ZFU versement mobilité", zero, -Part(b.Brut, 175),
                            Currency::FromRaw(175), zero, zero}});
        // Rubric 7560 carries no amount in column 6: it holds the minimum wage in column 9 and
        // 0.4000 in column 10.
        if (b.CttId == aideDomicile)
            lignes.insert(lignes.end(),
                          {{2556, "Exonération aide à domicile", zero, -Part(b.Brut, 1000), zero, zero, zero},
                           {2557, "Exonération aide à domicile AT", zero, -Part(b.Brut, 100), zero, zero, zero},
                           {2558, "Exonération aide à domicile FNAL", zero, -Part(b.Brut, 10), zero, zero, zero},
                           {2559, "Exonération aide à domicile régularisation", zero, -Currency::FromInt(2), zero,
                            zero, zero},
                           {7560, "SMIC aide à domicile", zero, zero, zero, smic, Currency::FromRaw(4000)}});
        for (const TLigne& l : lignes)
            ins.Ajouter({b.Id, l.Rub, QString::fromUtf8(l.Libelle), Mt(l.M3), Mt(l.M6), Mt(l.M8), Mt(l.M9), Mt(l.M10)});
    }
}
