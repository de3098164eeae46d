// The payroll variables module on the demo's common payroll base: the
// values at each level against the rows the mariadb client reads, the
// families against the client's selections, pay plans and memories.
#include "console/paie/tests/DemoPaieMariaDb.h"
#include "console/paie/variables/QelModuleInfosVariables.h"

namespace {

// In rank order: index 0 is rank 1, index 5 is rank 6. Both expected-value helpers build their
// columns from it, with the prefix VAR_R_ or VC_R_, so a change of order would shift the
// comparisons with Montants.
const char* const Suffixes[] = {"BASE_SAL", "TX_SAL", "MT_SAL", "BASE_PAT", "TX_PAT", "MT_PAT"};

// The helpers turn a record of the module and a row of the client into the same list of six
// strings. The expected value of a higher level is obtained by laying its row over the list of the
// level below.
class MariaDbVariablesPaie : public qeltest::DemoPaieMariaDb
{
protected:
    // Ranks 1 to 6 as "value" or "NULL", as the client prints them.
    static QStringList Montants(const TInfosVariable& I)
    {
        QStringList l;
        for (int rang = 1; rang <= 6; ++rang) {
            // A rank marked NULL must also hold 0, so that code reading the amount without looking
            // at the flag gets no leftover value.
            EXPECT_TRUE(I.ZeroNull[rang] ? I.Montants[rang].Valeur == 0 : true);
            // Four decimals, like the DECIMAL(20,4) casts of the queries.
            l << (I.ZeroNull[rang] ? QStringLiteral("NULL") : QString::number(I.Montants[rang].ToDouble(), 'f', 4));
        }
        return l;
    }

    // The general version of a code valid in a month (latest at or before it).
    static QStringList Generale(int Code, int Annee, int Mois)
    {
        QStringList cols;
        for (const char* s : Suffixes)
            cols << QStringLiteral("CAST(VAR_R_%1 AS DECIMAL(20,4))").arg(QString::fromLatin1(s));
        // The subquery finds the latest version at or before the month, with year and month folded
        // into one number such as 202403. The code marker %2 stands in both queries and is filled
        // in both at once.
        const QStringList r = SqlCommune(
            QStringLiteral(
                "SELECT %1 FROM VARIABLE V WHERE VAR_I_CODE = %2 AND VAR_I_ANNEE * 100 + VAR_I_MOIS = (SELECT "
                "MAX(VAR_I_ANNEE * 100 + VAR_I_MOIS) FROM VARIABLE WHERE VAR_I_CODE = %2 AND VAR_I_ANNEE * "
                "100 + VAR_I_MOIS <= %3)")
                .arg(cols.join(u','))
                .arg(Code)
                .arg(Annee * 100 + Mois));
        // A code without a version by that month gives six NULLs, which is what the module is
        // expected to show for it too.
        return r.isEmpty() ? QStringList{"NULL", "NULL", "NULL", "NULL", "NULL", "NULL"} : r[0].split(u'|');
    }

    // The agreement's values of a scale laid over Base.
    static QStringList Conventionnelle(QStringList Base, int Code, int Annee, int Mois, const QString& Bareme)
    {
        // Base is taken by value: the copy is altered and returned, and the caller's list can
        // serve again for another scale.
        QStringList cols;
        for (const char* s : Suffixes)
            cols << QStringLiteral("CAST(VC_R_%1 AS DECIMAL(20,4))").arg(QString::fromLatin1(s));
        const QStringList r = SqlCommune(
            QStringLiteral("SELECT %1 FROM VARIABLE_CONVENTIONNELLE WHERE PC_CODE = 'CC1486' AND TB_CODE = '%2' AND "
                           "VC_I_CODE = %3 AND VC_I_ANNEE * 100 + VC_I_MOIS <= %4 ORDER BY VC_I_ANNEE DESC, VC_I_MOIS "
                           "DESC LIMIT 1")
                .arg(cols.join(u','), Bareme)
                .arg(Code)
                .arg(Annee * 100 + Mois));
        if (!r.isEmpty()) {
            const QStringList v = r[0].split(u'|');
            // A NULL column leaves the level below visible. Over 10 and 2, a row with NULL and 3
            // gives 10 and 3.
            for (int i = 0; i < 6; ++i)
                if (v[i] != u"NULL")
                    Base[i] = v[i];
        }
        return Base;
    }
};

TEST_F(MariaDbVariablesPaie, VariablesGeneralesEtConventionnelles)
{
    TQelModuleInfosVariables module(Commune.get());
    const struct
    {
        const char* Nom;
        int Code, Annee, Mois;
        // Asks for the month before the one given.
        bool PeriodePrec;
        // The month whose version the client must read. It differs from Annee and Mois when
        // PeriodePrec is set: January 2024 becomes December 2023, across the change of year.
        int AnneeLue, MoisLue;
    } cas[] = {
        {"version du mois", 2000, 2024, 3, false, 2024, 3},
        {"version du mois précédent le mois suivant", 2000, 2024, 6, false, 2024, 6},
        {"version postérieure au mois ouvert", 2000, 2024, 7, false, 2024, 7},
        {"version d'un an avant", 2000, 2023, 5, false, 2023, 5},
        {"mois précédent en janvier", 2000, 2024, 1, true, 2023, 12},
        {"mois précédent en mars", 4010, 2024, 3, true, 2024, 2},
        {"taux seul", 2010, 2024, 4, false, 2024, 4},
        {"changement dans le mois ouvert", 4010, 2024, 5, false, 2024, 5},
        {"avant toute version", 4010, 2023, 1, false, 2023, 1},
        {"code inconnu", 9876, 2024, 3, false, 2024, 3},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const TInfosVariable i = module.InfosVariableGenerale(c.Code, c.Annee, c.Mois, c.PeriodePrec);
        EXPECT_EQ(Montants(i), Generale(c.Code, c.AnneeLue, c.MoisLue));
        // The code asked for is kept even when no version exists, as for 9876. InfosRubrique, by
        // contrast, answers 0 for an unknown rubric.
        EXPECT_EQ(i.VarCode, c.Code);
        // Ranks beyond the six columns of the table, which a general variable leaves NULL.
        EXPECT_TRUE(i.ZeroNull[7] && i.ZeroNull[10]);
        // The agreement without scale code, then with scale B2.
        const TInfosVariable sans = module.InfosVariableConventionnelle(c.Code, c.AnneeLue, c.MoisLue, "CC1486");
        // General values first, then the agreement's row without scale over them.
        const QStringList attenduSans =
            Conventionnelle(Generale(c.Code, c.AnneeLue, c.MoisLue), c.Code, c.AnneeLue, c.MoisLue, QString());
        EXPECT_EQ(Montants(sans), attenduSans);
        const TInfosVariable b2 = module.InfosVariableConventionnelle(c.Code, c.AnneeLue, c.MoisLue, "CC1486", "B2");
        // The scale is laid over attenduSans and not over the general values, so a rank that B2
        // leaves NULL still shows the agreement's value.
        EXPECT_EQ(Montants(b2), Conventionnelle(attenduSans, c.Code, c.AnneeLue, c.MoisLue, QStringLiteral("B2")));
    }
    // Labels and flags of the version read.
    const TInfosVariable v = module.InfosVariableGenerale(2000, 2024, 7, false);
    // The client returns the row as one string with bars between the columns. The flag is stored
    // as -1 for true, hence the conversion of CRDS.
    EXPECT_EQ(
        SqlCommune("SELECT VAR_LIB, VAR_NAT, VAR_I_EXCEDENT_RET_PREV, VAR_B_CRDS FROM VARIABLE WHERE VAR_I_CODE = "
                   "2000 AND VAR_I_ANNEE = 2024 AND VAR_I_MOIS = 7"),
        QStringList{
            QStringLiteral("%1|%2|%3|%4").arg(v.VarLib).arg(v.VarNat).arg(v.VarExcedentRetPrev).arg(v.CRDS ? -1 : 0)});
    // Each month read once, whatever the number of questions.
    const int modules = module.NombreModulesMois();
    module.InfosVariableGenerale(2000, 2024, 3, false);
    module.InfosVariableGenerale(4010, 2024, 3, false);
    EXPECT_EQ(module.NombreModulesMois(), modules);
    module.Init();
    // Init drops the months read.
    EXPECT_EQ(module.NombreModulesMois(), 0);
}

TEST_F(MariaDbVariablesPaie, DonneesDeRubrique)
{
    TQelModuleInfosVariables module(Commune.get());
    // Type of charge: 1 tenth rule, 2 maintenance, 3 both, with element 8 at 100.
    for (const QString& l :
         SqlCommune("SELECT RUB_ID, RUB_TYPE_CHARGE, TRIM(RUB_LIB), LEFT(TRIM(RUB_SAI_TYPE), 1) FROM "
                    "RUBRIQUE ORDER BY RUB_ID")) {
        // Identifier, type of charge, label and first letter of the entry type, in the order of
        // the SELECT.
        const QStringList r = l.split(u'|');
        SCOPED_TRACE(l.toStdString());
        const TInfosVariable i = module.InfosRubrique(r[0].toInt());
        EXPECT_EQ(i.RegleDixieme, r[1] == u"1" || r[1] == u"3");
        EXPECT_EQ(i.RegleMaintien, r[1] == u"2" || r[1] == u"3");
        // Element 8 is present as soon as one of the two rules applies.
        EXPECT_EQ(i.ZeroNull[8], !(i.RegleDixieme || i.RegleMaintien));
        // 100 in raw ten-thousandths is 1000000.
        EXPECT_EQ(i.Montants[8].Valeur, i.ZeroNull[8] ? 0 : 1000000);
        EXPECT_EQ(i.VarLib, r[2]);
        // VarNat is a single character, so an empty entry type is read as a space.
        EXPECT_EQ(QString(i.VarNat), r[3].isEmpty() ? QStringLiteral(" ") : r[3]);
        EXPECT_EQ(i.VarExcedentRetPrev, 3);
    }
    const TInfosVariable maintien = module.InfosRubrique(2010);
    EXPECT_TRUE(maintien.RegleMaintien);
    EXPECT_FALSE(maintien.RegleDixieme);
    const TInfosVariable inconnue = module.InfosRubrique(9876);
    // An unknown rubric gives an empty record with code 0, not an exception.
    EXPECT_EQ(inconnue.VarCode, 0);
    EXPECT_TRUE(inconnue.ZeroNull[8]);
    EXPECT_EQ(module.FormuleRubrique(2000), QStringLiteral("BASE * TAUX"));
    EXPECT_EQ(module.FormuleRubrique(9876), QString());
    const TSaiVar sai = module.SAIRubrique(2010);
    EXPECT_TRUE(sai.BaseSal && sai.TxSal);
    EXPECT_FALSE(sai.MtSal);
    EXPECT_EQ(sai.FixeTemp, QStringLiteral("T"));
    // Ranks are checked: 11 raises an error and does not read past the end.
    EXPECT_THROW(inconnue.Montants[11], ERangeError);
}

// Values come from four levels, each laid over the one before: general, agreement, establishment,
// activity. The agreement code is left empty here, so the test goes from the general values to the
// rows it adds itself.
TEST_F(MariaDbVariablesPaie, NiveauxEtablissementEtActivite)
{
    TQelModuleInfosVariables module(Commune.get());
    TInfosVariable etab = TQelModuleInfosVariables::InitialiserInfosVariableVide();
    etab.VarCode = 2000;
    etab.Montants[1] = Currency::FromInt(111);
    etab.ZeroNull[1] = false;
    // A grid code on rank 2, set to see it replace the general rate of that rank.
    etab.GriCode[2] = QStringLiteral("GRI7");
    module.AjouterVariableEtablissement(etab, 1, 2024, 3);
    // Copied from the establishment's row, then changed rank by rank. The copied grid code has to
    // be cleared below, or rank 2 would carry both a grid and a selection.
    TInfosVariable act = etab;
    act.Montants[1] = Currency::FromInt(222);
    act.Montants[3] = Currency::FromInt(5);
    act.ZeroNull[3] = false;
    act.Reference[4] = QStringLiteral("REF_A");
    // 15000 raw is a coefficient of 1.5.
    act.RefCoeff[4] = Currency::FromRaw(15000);
    act.RubsTot[2] = QStringLiteral("1000;2000");
    act.GriCode[2].clear();
    act.VarLib = QStringLiteral("Prime du contrat");
    module.AjouterVariableActivite(act, 7, 2024, 3);
    // The following month, a row computed on the month before.
    TInfosVariable prec = etab;
    prec.Montants[1] = Currency::FromInt(333);
    // The row is stored under April but holds for March: a question about March with PeriodePrece
    // set must find it and give 333, not the 222 of March's own row.
    prec.CalculSurPeriodePrec = true;
    module.AjouterVariableActivite(prec, 7, 2024, 4);

    // The general values show through on the ranks that no added row fills.
    const QStringList general = Generale(2000, 2024, 3);
    const QStringList sans2000{"1000"}, avec2000{"2000"};
    const struct
    {
        const char* Nom;
        int Activite;
        // Stops at the establishment and ignores the activity rows.
        bool NiveauSuperieur;
        // Codes known to have activity variables. Null means no restriction; a list without 2000
        // makes the module pass over the activity row although it exists.
        const QStringList* NivAct;
        bool PeriodePrece;
        const char* Rang1;
    } cas[] = {
        {"activité", 7, false, nullptr, false, "222.0000"},
        {"niveau supérieur: l'établissement seul", 7, true, nullptr, false, "111.0000"},
        {"code absent des variables d'activité", 7, false, &sans2000, false, "111.0000"},
        {"code présent des variables d'activité", 7, false, &avec2000, false, "222.0000"},
        {"calculée sur la période précédente", 7, false, nullptr, true, "333.0000"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const TInfosVariable i = module.InfosVariableActiviteHorsRegul(2000, 2024, 3, c.Activite, c.NiveauSuperieur, 1,
                                                                       QString(), nullptr, c.NivAct, c.PeriodePrece);
        EXPECT_EQ(Montants(i).value(0), QString::fromLatin1(c.Rang1));
        // The general values of the ranks the rows leave alone.
        EXPECT_EQ(Montants(i).mid(4, 2), general.mid(4, 2));
    }
    // The establishment's grid clears the general value of its rank; the
    // activity row's selection, reference and value each clear the others
    // of their rank, the grid read before included.
    const TInfosVariable e = module.InfosVariableActiviteHorsRegul(2000, 2024, 3, 7, true, 1, QString());
    EXPECT_EQ(e.GriCode[2], QStringLiteral("GRI7"));
    // A rank is filled in one way at a time: with the grid present, the general rate must no
    // longer be seen.
    EXPECT_TRUE(e.ZeroNull[2]);
    const TInfosVariable a = module.InfosVariableActiviteHorsRegul(2000, 2024, 3, 7, false, 1, QString());
    // The selection 1000;2000 of the activity row has taken the place of the establishment's grid
    // on rank 2.
    EXPECT_EQ(a.GriCode[2], QString());
    EXPECT_TRUE(a.ZeroNull[2]);
    EXPECT_EQ(a.RubsTot[2], QStringLiteral("1000;2000"));
    EXPECT_EQ(a.Reference[4], QStringLiteral("REF_A"));
    EXPECT_EQ(a.RefCoeff[4].Valeur, 15000);
    EXPECT_TRUE(a.ZeroNull[4]);
    EXPECT_EQ(a.Montants[3].Valeur, 50000);
    EXPECT_EQ(a.VarLib, QStringLiteral("Prime du contrat"));
    // An establishment without row: the general values.
    EXPECT_EQ(Montants(module.InfosVariableActiviteHorsRegul(2000, 2024, 3, 8, true, 2, QString())), general);
    // The activity codes of the month, and emptied by RazVariablesDossier.
    TInfosVariable brut = etab;
    brut.VarCode = 1500;
    module.AjouterVariableActivite(brut, 7, 2024, 3);
    brut.VarCode = 6100;
    module.AjouterVariableActivite(brut, 8, 2024, 3);
    // The month also holds 2000 for activity 7, and it appears in neither list: 1500 goes to the
    // gross codes and 6100 to the non-taxable ones.
    EXPECT_EQ(module.ListeVariablesDeBrutActivite(2024, 3), QStringLiteral("1500"));
    EXPECT_EQ(module.ListeVariablesNonImposablesActivite(2024, 3), QStringLiteral("6100"));
    // The same key twice violates the table's unique key.
    EXPECT_ANY_THROW(module.AjouterVariableActivite(brut, 8, 2024, 3));
    module.RazVariablesDossier();
    EXPECT_EQ(module.ListeVariablesDeBrutActivite(2024, 3), QString());
    // The establishment's row is gone as well as the activity rows, otherwise rank 1 would still
    // show 111.
    EXPECT_EQ(Montants(module.InfosVariableActiviteHorsRegul(2000, 2024, 3, 7, false, 1, QString())), general);
}

TEST_F(MariaDbVariablesPaie, Familles)
{
    TQelModuleInfosVariables module(Commune.get());
    const QString toutes = QStringLiteral("SELECT RUB_ID FROM RUBRIQUE");
    // The second marker takes the operator with its value, so one text serves both an exact match
    // and a LIKE.
    const QString famille =
        QStringLiteral("SELECT RUB_ID FROM FAMILLE_RUBRIQUE WHERE FAM_CODE = '%1' AND FR_VALEUR %2");
    const struct
    {
        const char* Nom;
        const char* Familles;
        const char* Exclues;
        // True asks for a rubric that matches all the families listed, false for one that matches
        // at least one. The empty list follows from this: every rubric with true, none with false.
        // The same pair given twice with true is expected to select nothing.
        bool Toutes;
        // The same choice as a subquery for the client. A star in the family list becomes a LIKE;
        // without one the value must match in full, so PRIME does not find PRIME_ANC.
        QString Selection;
    } cas[] = {
        {"valeur exacte", "BRUT=PRIME_ANC", "", true, famille.arg("BRUT", "= 'PRIME_ANC'")},
        {"valeur exacte, une seule suffit", "BRUT=PRIME_ANC", "", false, famille.arg("BRUT", "= 'PRIME_ANC'")},
        {"début de valeur", "BRUT=PRIME*", "", true, famille.arg("BRUT", "LIKE 'PRIME%'")},
        {"toute valeur", "BRUT=*", "", true, famille.arg("BRUT", "LIKE '%'")},
        {"deux familles, toutes", "BRUT=*, DSN=*", "", true,
         QStringLiteral("SELECT RUB_ID FROM FAMILLE_RUBRIQUE GROUP BY RUB_ID HAVING SUM(FAM_CODE = 'BRUT') > 0 AND "
                        "SUM(FAM_CODE = 'DSN') > 0")},
        {"deux familles, l'une ou l'autre", "BRUT=*,DSN=*", "", false,
         QStringLiteral("SELECT RUB_ID FROM FAMILLE_RUBRIQUE WHERE FAM_CODE IN ('BRUT', 'DSN')")},
        {"motif et valeur", "COTIS=SS*,DSN=URSSAF", "", true,
         QStringLiteral("SELECT RUB_ID FROM FAMILLE_RUBRIQUE GROUP BY RUB_ID HAVING SUM(FAM_CODE = 'COTIS' AND "
                        "FR_VALEUR LIKE 'SS%') > 0 AND SUM(FAM_CODE = 'DSN' AND FR_VALEUR = 'URSSAF') > 0")},
        {"exclues", "BRUT=*", "QELPAIE=EXCLUE", true,
         famille.arg("BRUT", "LIKE '%'")
             + QStringLiteral(" AND RUB_ID NOT IN (SELECT RUB_ID FROM FAMILLE_RUBRIQUE "
                              "WHERE FAM_CODE = 'QELPAIE' AND FR_VALEUR = 'EXCLUE')")},
        {"liste vide, toutes", "", "", true, toutes},
        {"liste vide, l'une ou l'autre", "", "", false, QStringLiteral("SELECT RUB_ID FROM RUBRIQUE WHERE 1 = 0")},
        {"valeur absente", "BRUT=PRIME", "", true, famille.arg("BRUT", "= 'PRIME'")},
        {"deux fois la même", "BRUT=PRIME_ANC,BRUT=PRIME_ANC", "", true,
         QStringLiteral("SELECT 0 FROM DUAL WHERE 1 = 0")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Going through RUBRIQUE gives each identifier once, sorted and joined by semicolons like
        // the module's list. COALESCE turns an empty selection into an empty string.
        const QString attendu =
            SqlCommune(QStringLiteral("SELECT COALESCE(GROUP_CONCAT(RUB_ID ORDER BY RUB_ID SEPARATOR ';'), '') FROM "
                                      "RUBRIQUE WHERE RUB_ID IN (%1)")
                           .arg(c.Selection))
                .value(0);
        EXPECT_EQ(module.ListeRubriquesFamilles(QString::fromUtf8(c.Familles), QString::fromUtf8(c.Exclues), c.Toutes),
                  attendu);
    }
    // A rubric without family answers false, unless the list is empty.
    EXPECT_FALSE(module.RubriqueEstDansFamilles(2099, "BRUT=*", false));
    EXPECT_TRUE(module.RubriqueEstDansFamilles(2099, "", true));
    // The pairs come back quoted and separated by commas.
    EXPECT_EQ(module.FamillesRubrique(2010), QStringLiteral("\"BRUT=HS25\",\"DSN=HEURES\""));
    EXPECT_EQ(module.FamillesRubrique(2099), QString());
    EXPECT_EQ(module.ValeursFamille("AVANTAGE"), QStringLiteral("REPAS"));
    EXPECT_EQ(module.ValeursFamille("INCONNUE"), QString());
    // The rubrics of families, first free one, first used one.
    EXPECT_EQ(module.TrouverRubriqueSelonFamilles("BRUT=*", {"1000202403", "2000202403", "2010"}, "202403"), 2010);
    EXPECT_EQ(module.TrouverRubriqueUtiliseSelonFamilles("BRUT=PRIME*", {"2020", "2050"}), 2020);
    // -1 says that none of the rubrics in use belongs to the families.
    EXPECT_EQ(module.TrouverRubriqueUtiliseSelonFamilles("BRUT=PRIME*", {"4010"}), -1);
    // Of the three in use, 2000 alone matches BRUT without falling under the excluded family.
    EXPECT_EQ(module.TrouverListeRubriquesUtilisesSelonFamilles("BRUT=*", {"2050", "2000", "4010"}, "QELPAIE=EXCLUE"),
              QStringList{"2000"});
}

TEST_F(MariaDbVariablesPaie, PlansDePaieEtMemoires)
{
    TQelModuleInfosVariables module(Commune.get());
    const struct
    {
        const char* Nom;
        int Rub;
        const char* Plan;
        // The month at which the plan is examined. Bounds are inclusive: a line valid from May
        // 2024 is refused in April and accepted in May, and one valid until April is accepted in
        // April and refused in May.
        int Annee, Mois;
        // Both the plan and the rubric's line in it must be valid in the month; an unknown plan or
        // a rubric outside it answers false.
        bool Attendu;
    } cas[] = {
        {"ligne sans dates", 1000, "PP_GEN", 2024, 3, true},
        {"valide à partir du mois ouvert, avant", 2000, "PP_GEN", 2024, 4, false},
        {"valide à partir du mois ouvert, le mois", 2000, "PP_GEN", 2024, 5, true},
        {"valide jusqu'au mois précédent, le mois", 2010, "PP_GEN", 2024, 4, true},
        {"valide jusqu'au mois précédent, après", 2010, "PP_GEN", 2024, 5, false},
        {"valide sur l'année, décembre", 2020, "PP_GEN", 2024, 12, true},
        {"valide sur l'année, l'année suivante", 2020, "PP_GEN", 2025, 1, false},
        {"rubrique hors du plan", 4010, "PP_GEN", 2024, 3, false},
        {"plan de l'année", 2050, "PP_COURANT", 2024, 3, true},
        {"plan de l'année, l'année d'avant", 2050, "PP_COURANT", 2023, 12, false},
        {"plan à venir", 2000, "PP_FUTUR", 2024, 5, false},
        {"plan inconnu", 1000, "PP_INCONNU", 2024, 3, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(module.RubriqueEstDansPlanPaie(c.Rub, QString::fromLatin1(c.Plan), c.Annee, c.Mois), c.Attendu);
    }
    for (const QString& l : SqlCommune("SELECT MEM_CODE, MEM_I_NUM FROM MEMOIRE")) {
        const QStringList m = l.split(u'|');
        // The number is returned as text, just as the client prints it, and an unknown code gives
        // an empty string below.
        EXPECT_EQ(module.GetNumMemoire(m[0]), m[1]);
    }
    EXPECT_EQ(module.GetNumMemoire("INCONNUE"), QString());
    // The named indexes the module works on.
    EXPECT_EQ(module.TableLignePlanPaie().IndexName(), QStringLiteral("PP_RUB"));
    EXPECT_EQ(module.TableRubrique().IndexName(), QStringLiteral("PRIMARY"));
    EXPECT_EQ(module.TableFamilleRubrique().IndexName(), QStringLiteral("CLEUNIQUE"));
}

} // namespace
