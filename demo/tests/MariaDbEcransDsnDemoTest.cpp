// What the declaration window needs on DOS001's open monthly declaration,
// checked by the test's own SQL: each control result names a record of
// that declaration in the table its block resolves to (the sender's block
// none), an employee's usage name orders the employees otherwise than their
// codes, a payment numbered 2, a contact only an earlier declaration has,
// and the contact type's value list in both phases.
#include "demo/generateur/EmployeurDsnDemo.h"
#include "demo/generateur/HonorairesEcransDsnDemo.h"
#include "demo/generateur/ListesEcransDsnDemo.h"
#include "demo/generateur/ModifsContratDsnDemo.h"
#include "demo/generateur/PartieDsnDemo.h"
#include "demo/generateur/PartieEcransDsnDemo.h"
#include "demo/generateur/PartieSuiviDsnDemo.h"
#include "demo/tests/DemoMariaDb.h"

#include <QSet>

namespace {

class MariaDbEcransDsnDemo : public qeltest::DemoMariaDb
{
protected:
    void SetUp() override
    {
        DemoMariaDb::SetUp();
        std::vector<std::unique_ptr<TPartieDemo>> parties;
        parties.push_back(std::make_unique<TPartieDsnDemo>());
        parties.push_back(std::make_unique<TPartieSuiviDsnDemo>());
        parties.push_back(std::make_unique<TPartieEcransDsnDemo>());
        Prefixe = Generer(3, std::move(parties));
        const QString& p = Prefixe;
        Dsn = p + "dsn_dos001";
        Commune = p + "c_paieqel";
        Declaration = Valeur(Sql("SELECT MIN(DSN_ID) FROM `{D}`.DSN WHERE DSN_NATURE = '01' AND DSN_I_ETAT = 10 AND "
                                 "LEFT(DSN_DATE_MOIS, 6) = '202403'"));
        ASSERT_FALSE(Declaration.isEmpty());
    }

    QString Sql(QString Requete) const
    {
        return Requete.replace("{D}", Dsn).replace("{C}", Commune).replace("{N}", Declaration);
    }

    // The fees results and beneficiaries as they stand: each result's
    // segment with how many records of its declaration its target names in
    // its block's table, the open declaration's fee types, and the file's
    // beneficiary keys (trimmed, lower case) the open declaration lacks.
    QStringList EtatHonoraires()
    {
        const char* cible =
            "SELECT r.RC_SEGMENT, CASE LEFT(r.RC_SEGMENT, 10) "
            "WHEN 'S89.G00.32' THEN (SELECT COUNT(*) FROM `{D}`.BENEFICIAIRE_HONORAIRE x WHERE x.BH_ID = "
            "r.RC_CIBLE_ID AND x.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.15' THEN (SELECT COUNT(*) FROM `{D}`.DECLARATION_CONTRAT_CAISSE x JOIN "
            "`{D}`.DECLARATION_CAISSE c ON c.DC_ID = x.DC_ID WHERE x.DCC_ID = r.RC_CIBLE_ID AND c.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.34' THEN (SELECT COUNT(*) FROM `{D}`.PENIBILITE x JOIN `{D}`.DECLARATION_CONTRAT d ON "
            "d.DECO_ID = x.DECO_ID WHERE x.PEN_ID = r.RC_CIBLE_ID AND d.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.40' THEN (SELECT COUNT(*) FROM `{D}`.DECLARATION_CONTRAT x WHERE x.DECO_ID = "
            "r.RC_CIBLE_ID AND x.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G93.40' THEN (SELECT COUNT(*) FROM `{D}`.LIGNE_SERVICE x JOIN `{D}`.DECLARATION_CONTRAT d ON "
            "d.DECO_ID = x.DECO_ID WHERE x.LS_ID = r.RC_CIBLE_ID AND d.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.50' THEN (SELECT COUNT(*) FROM `{D}`.VERSEMENT x WHERE x.VER_ID = r.RC_CIBLE_ID AND "
            "x.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.52' THEN (SELECT COUNT(*) FROM `{D}`.PRIME x JOIN `{D}`.VERSEMENT v ON v.VER_ID = x.VER_ID "
            "WHERE x.PRI_ID = r.RC_CIBLE_ID AND v.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.53' THEN (SELECT COUNT(*) FROM `{D}`.ACTIVITE x JOIN `{D}`.REMUNERATION m ON m.REM_ID = "
            "x.REM_ID JOIN `{D}`.VERSEMENT v ON v.VER_ID = m.VER_ID WHERE x.ACT_ID = r.RC_CIBLE_ID AND v.DSN_ID = "
            "r.DSN_ID) "
            "WHEN 'S21.G00.54' THEN (SELECT COUNT(*) FROM `{D}`.REVENU_BRUT x JOIN `{D}`.VERSEMENT v ON v.VER_ID = "
            "x.VER_ID WHERE x.RB_ID = r.RC_CIBLE_ID AND v.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.55' THEN (SELECT COUNT(*) FROM `{D}`.COMPOSANT_VERSEMENT x JOIN `{D}`.VERSEMENT_OPS o ON "
            "o.VO_ID = x.VO_ID JOIN `{D}`.DECLARATION_CAISSE c ON c.DC_ID = o.DC_ID WHERE x.CV_ID = r.RC_CIBLE_ID AND "
            "c.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.56' THEN (SELECT COUNT(*) FROM `{D}`.REGULARISATION_PAS x JOIN `{D}`.VERSEMENT v ON "
            "v.VER_ID = x.VER_ID WHERE x.RP_ID = r.RC_CIBLE_ID AND v.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.63' THEN (SELECT COUNT(*) FROM `{D}`.PREAVIS x WHERE x.PRE_ID = r.RC_CIBLE_ID AND "
            "x.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.65' THEN (SELECT COUNT(*) FROM `{D}`.DECLARATION_SUSPENSION_TRAVAIL x WHERE x.DST_ID = "
            "r.RC_CIBLE_ID AND x.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.79' THEN (SELECT COUNT(*) FROM `{D}`.CPLT_BASE_ASSUJETTIE x JOIN `{D}`.BASE_ASSUJETTIE b "
            "ON b.BA_ID = x.BA_ID JOIN `{D}`.VERSEMENT v ON v.VER_ID = b.VER_ID WHERE x.CBA_ID = r.RC_CIBLE_ID AND "
            "v.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.81' THEN (SELECT COUNT(*) FROM `{D}`.COTISATION_PROPORTIONNELLE x JOIN "
            "`{D}`.BASE_ASSUJETTIE b ON b.BA_ID = x.BA_ID JOIN `{D}`.VERSEMENT v ON v.VER_ID = b.VER_ID WHERE x.CP_ID "
            "= r.RC_CIBLE_ID AND v.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.86' THEN (SELECT COUNT(*) FROM `{D}`.ANCIENNETE x JOIN `{D}`.DECLARATION_CONTRAT d ON "
            "d.DECO_ID = x.DECO_ID WHERE x.ANC_ID = r.RC_CIBLE_ID AND d.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.13' THEN (SELECT COUNT(*) FROM `{D}`.CPLT_OETH x WHERE x.CO_ID = r.RC_CIBLE_ID AND "
            "x.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.30' THEN r.RC_CIBLE_ID "
            // A fee: of the declaration and of its block's type.
            "ELSE (SELECT COUNT(*) FROM `{D}`.HONORAIRE x JOIN `{D}`.BENEFICIAIRE_HONORAIRE b ON b.BH_ID = x.BH_ID "
            "WHERE x.HON_ID = r.RC_CIBLE_ID AND b.DSN_ID = r.DSN_ID AND x.HON_TYPE_HONORAIRE = SUBSTRING(r.RC_SEGMENT, "
            "9, 2)) END FROM `{D}`.RESULTAT_CTRL r WHERE r.DSN_ID = {N} AND LEFT(r.RC_SEGMENT, 10) IN ('S89.G00.32', "
            "'S89.G00.43', 'S89.G00.33', 'S89.G00.35', 'S21.G00.15', 'S21.G00.34', 'S21.G93.40', 'S21.G00.50', "
            "'S21.G00.52', 'S21.G00.53', 'S21.G00.54', 'S21.G00.55', 'S21.G00.56', 'S21.G00.63', 'S21.G00.65', "
            "'S21.G00.79', 'S21.G00.81', 'S21.G00.86', 'S21.G00.13', 'S21.G00.30', 'S21.G00.40') ORDER BY "
            "r.RC_SEGMENT";
        const QString cle = "LOWER(CONCAT_WS(';', TRIM(BH_NOM), TRIM(BH_PRENOM), TRIM(BH_SIREN), TRIM(BH_NIC)))";
        return Lignes(Sql(cible)) << Lignes(
                   Sql("SELECT h.HON_TYPE_HONORAIRE FROM `{D}`.HONORAIRE h JOIN `{D}`.BENEFICIAIRE_HONORAIRE b ON "
                       "b.BH_ID = h.BH_ID WHERE b.DSN_ID = {N} ORDER BY h.HON_TYPE_HONORAIRE"))
                                  << Lignes(Sql("SELECT DISTINCT " + cle + " FROM `{D}`.BENEFICIAIRE_HONORAIRE WHERE "
                                                + cle + " NOT IN (SELECT " + cle
                                                + " FROM `{D}`.BENEFICIAIRE_HONORAIRE WHERE DSN_ID = {N}) ORDER BY "
                                                  "1"));
    }

    QString Prefixe, Dsn, Commune, Declaration;
};

TEST_F(MariaDbEcransDsnDemo, ChaqueResultatMeneASonEnregistrement)
{
    // Per result: its block, then how many records of its declaration it
    // names in the table of that block (the sender's block: its target).
    const QStringList resultats = Lignes(
        Sql("SELECT LEFT(r.RC_SEGMENT, 10), CASE LEFT(r.RC_SEGMENT, 10) "
            "WHEN 'S10.G00.01' THEN r.RC_CIBLE_ID "
            "WHEN 'S20.G00.07' THEN (SELECT COUNT(*) FROM `{D}`.CONTACT_DSN x WHERE x.CD_ID = r.RC_CIBLE_ID AND "
            "x.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.31' THEN (SELECT COUNT(*) FROM `{D}`.DECLARATION_MODIF_SALARIE x WHERE x.DMS_ID = "
            "r.RC_CIBLE_ID AND x.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.60' THEN (SELECT COUNT(*) FROM `{D}`.DECLARATION_ARRET_TRAVAIL x WHERE x.DAT_ID = "
            "r.RC_CIBLE_ID AND x.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.71' THEN (SELECT COUNT(*) FROM `{D}`.DECLARATION_CONTRAT_CAISSE x JOIN "
            "`{D}`.DECLARATION_CAISSE c ON c.DC_ID = x.DC_ID WHERE x.DCC_ID = r.RC_CIBLE_ID AND c.DSN_ID = r.DSN_ID) "
            // A base of the declaration with that id would be found first.
            "WHEN 'S21.G00.78' THEN (SELECT COUNT(*) FROM `{D}`.DECLARATION_CONTRAT x WHERE x.DECO_ID = r.RC_CIBLE_ID "
            "AND x.DSN_ID = r.DSN_ID) - (SELECT COUNT(*) FROM `{D}`.BASE_ASSUJETTIE b JOIN `{D}`.VERSEMENT v ON "
            "v.VER_ID = b.VER_ID WHERE b.BA_ID = r.RC_CIBLE_ID AND v.DSN_ID = r.DSN_ID) "
            "WHEN 'S21.G00.82' THEN (SELECT COUNT(*) FROM `{D}`.COTISATION_ETABLISSEMENT x JOIN "
            "`{D}`.DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = x.DCC_ID JOIN `{D}`.DECLARATION_CAISSE c ON c.DC_ID = "
            "l.DC_ID WHERE x.CE_ID = r.RC_CIBLE_ID AND c.DSN_ID = r.DSN_ID) "
            "WHEN 'S89.G00.87' THEN (SELECT COUNT(*) FROM `{D}`.TITRE x JOIN `{D}`.DECLARATION_SALARIE s ON s.DS_ID = "
            "x.DS_ID WHERE x.TIT_ID = r.RC_CIBLE_ID AND s.DSN_ID = r.DSN_ID) "
            "ELSE 'autre' END FROM `{D}`.RESULTAT_CTRL r WHERE r.DSN_ID = {N} AND LEFT(r.RC_SEGMENT, 10) IN "
            "('S10.G00.01', 'S20.G00.07', 'S21.G00.31', 'S21.G00.60', 'S21.G00.71', 'S21.G00.78', 'S21.G00.82', "
            "'S89.G00.87')"));
    QSet<QString> blocs;
    for (const QString& l : resultats) {
        SCOPED_TRACE(l.toStdString());
        const QStringList c = l.split(u'|');
        EXPECT_EQ(c[1], c[0] == "S10.G00.01" ? "0" : "1");
        blocs << c[0];
    }
    QSet<QString> attendus{"S10.G00.01", "S20.G00.07", "S21.G00.31", "S21.G00.71",
                           "S21.G00.78", "S21.G00.82", "S89.G00.87"};
    if (Valeur(Sql("SELECT COUNT(*) FROM `{D}`.DECLARATION_ARRET_TRAVAIL WHERE DSN_ID = {N}")) != "0")
        attendus << "S21.G00.60";
    EXPECT_EQ(blocs, attendus);
}

TEST_F(MariaDbEcransDsnDemo, SalariePaiementContactEtListe)
{
    // The employee first by code is the last by the name shown.
    const QString parCode = Valeur(Sql("SELECT DS_ID FROM `{D}`.DECLARATION_SALARIE WHERE DSN_ID = {N} ORDER BY "
                                       "DS_CODE LIMIT 1"));
    const QString dernierParNom = Valeur(Sql("SELECT DS_ID FROM `{D}`.DECLARATION_SALARIE WHERE DSN_ID = {N} ORDER BY "
                                             "COALESCE(NULLIF(DS_NOM_USAGE, ''), DS_NOM_FAM) DESC LIMIT 1"));
    EXPECT_FALSE(parCode.isEmpty());
    EXPECT_EQ(parCode, dernierParNom);
    EXPECT_GT(Valeur(Sql("SELECT COUNT(*) FROM `{D}`.DECLARATION_SALARIE WHERE DSN_ID = {N}")).toInt(), 1);

    // A second payment of a contract paid already in the declaration.
    EXPECT_EQ(Lignes(Sql("SELECT v.VER_I_NUMERO, (SELECT COUNT(*) FROM `{D}`.VERSEMENT p WHERE p.DSN_ID = v.DSN_ID "
                         "AND p.CON_ID = v.CON_ID AND p.VER_I_NUMERO <> 2) > 0 FROM `{D}`.VERSEMENT v WHERE "
                         "v.DSN_ID = {N} AND v.VER_I_NUMERO = 2")),
              QStringList{"2|1"});

    // The earlier contact: in an earlier month only.
    const QString nom = "'" + TPartieEcransDsnDemo::NomContactAncien() + "'";
    EXPECT_EQ(Lignes(Sql("SELECT COUNT(*), SUM(LEFT(d.DSN_DATE_MOIS, 6) < '202403') FROM `{D}`.CONTACT_DSN c JOIN "
                         "`{D}`.DSN d ON d.DSN_ID = c.DSN_ID WHERE c.CD_NOM = "
                         + nom)),
              QStringList{"1|1"});

    // The contact type's values, reached through its rubric, in both phases.
    EXPECT_EQ(Lignes(Sql("SELECT l.LD_I_PHASE, l.LD_VALEUR FROM `{C}`.LISTE_DSN l JOIN `{C}`.DSN_CONTROLE c ON "
                         "c.DC_DATATYPE = l.LD_DATATYPE AND c.DC_I_PHASE = l.LD_I_PHASE WHERE c.DC_SEGMENT = "
                         "'S20.G00.07.004' ORDER BY 1, 2")),
              (QStringList{"2|01", "2|02", "3|01", "3|02"}));
}

TEST_F(MariaDbEcransDsnDemo, EntrepriseEtablissementEtLieux)
{
    // Establishment contributions: the provident body's user row, the
    // URSSAF produced row with an entered amount, an excluded produced row.
    EXPECT_EQ(
        Lignes(Sql("SELECT c.DC_LIBELLE, ce.CE_CODE, ce.CE_R_MONTANT_CALC, COALESCE(ce.CE_R_MONTANT_SAISI, "
                   "'NULL'), ce.CE_B_EXCLURE <> 0 FROM `{D}`.COTISATION_ETABLISSEMENT ce JOIN "
                   "`{D}`.DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = ce.DCC_ID JOIN `{D}`.DECLARATION_CAISSE c ON "
                   "c.DC_ID = l.DC_ID WHERE c.DSN_ID = {N} ORDER BY ce.CE_ID")),
        (QStringList{"URSSAF Centre-Val de Loire|001|45|52.3|0", "URSSAF Centre-Val de Loire|003|12|NULL|1",
                     "Prévoyance des salariés|002|0|85|0"}));
    // Tax liabilities: one entered over its produced amount, one excluded.
    EXPECT_EQ(Lignes(Sql("SELECT ASFI_CODE, ASFI_R_MONTANT_CALC, COALESCE(ASFI_R_MONTANT_SAISI, 'NULL'), "
                         "ASFI_B_EXCLURE <> 0 FROM `{D}`.ASSUJETTISSEMENT_FISCAL WHERE DSN_ID = {N} AND ASFI_CODE IN "
                         "('02', '03') ORDER BY ASFI_CODE")),
              (QStringList{"02|310|295|0", "03|120|NULL|1"}));

    // The establishment's addresses: one from before the month, one after.
    EXPECT_EQ(
        Lignes(Sql("SELECT SUM(a.EA_DATE_DEB <= d.DSN_DATE_MOIS), SUM(a.EA_DATE_DEB > CONCAT(LEFT("
                   "d.DSN_DATE_MOIS, 6), '31')) FROM `{D}`.ETABLISSEMENT_ADRESSE a JOIN `{D}`.DSN d ON d.ETA_ID = "
                   "a.ETA_ID WHERE d.DSN_ID = {N}")),
        QStringList{"1|1"});
    EXPECT_EQ(Valeur(Sql("SELECT COUNT(*) FROM `{D}`.ETABLISSEMENT_ADRESSE WHERE EA_LIB_VOIE = '"
                         + TEmployeurDsnDemo::VoieAdresseFuture().replace("'", "''") + "'")),
              "1");
    // The company's year 2023, and a headcount row for every declared month.
    EXPECT_EQ(Valeur(Sql("SELECT COUNT(*) FROM `{D}`.ENTREPRISE_MILLESIME WHERE EM_I_MILLESIME = 2023")), "1");
    EXPECT_EQ(Valeur(Sql("SELECT COUNT(*) FROM `{D}`.DSN d WHERE d.DSN_NATURE = '01' AND NOT EXISTS (SELECT 1 FROM "
                         "`{D}`.ETABLISSEMENT_PERIODE p WHERE p.ETA_ID = d.ETA_ID AND LEFT(p.EP_DATE_MOIS, 6) = "
                         "LEFT(d.DSN_DATE_MOIS, 6))")),
              "0");

    // The two work places: who names them (contracts, this declaration's
    // declared contracts, another's, service lines).
    const auto usages = [this](const QString& Voie) {
        return Lignes(
            Sql("SELECT (SELECT COUNT(*) FROM `{D}`.CONTRAT c WHERE c.LT_ID = l.LT_ID), (SELECT COUNT(*) FROM "
                "`{D}`.DECLARATION_CONTRAT x WHERE x.LT_ID = l.LT_ID AND x.DSN_ID = {N}), (SELECT COUNT(*) "
                "FROM `{D}`.DECLARATION_CONTRAT x WHERE x.LT_ID = l.LT_ID AND x.DSN_ID <> {N}), (SELECT "
                "COUNT(*) FROM `{D}`.LIGNE_SERVICE s WHERE s.LT_ID = l.LT_ID) FROM `{D}`.LIEU_TRAVAIL l WHERE "
                "l.LT_LIB_VOIE = '"
                + Voie + "'"));
    };
    EXPECT_EQ(usages(TEmployeurDsnDemo::VoieLieuAncien()), QStringList{"0|0|1|0"});
    EXPECT_EQ(usages(TEmployeurDsnDemo::VoieLieuInutilise()), QStringList{"0|0|0|0"});

    // Every screen list in both phases, and the codes the file's company
    // and establishment hold among their rubric's values.
    for (const TListeEcranDsnDemo& l : TListesEcransDsnDemo::Listes()) {
        SCOPED_TRACE(l.Rubrique);
        EXPECT_EQ(Valeur(Sql("SELECT COUNT(DISTINCT c.DC_I_PHASE) FROM `{C}`.LISTE_DSN l JOIN `{C}`.DSN_CONTROLE c ON "
                             "c.DC_DATATYPE = l.LD_DATATYPE AND c.DC_I_PHASE = l.LD_I_PHASE WHERE c.DC_SEGMENT = '"
                             + QString::fromLatin1(l.Rubrique) + "' AND c.DC_I_PHASE IN (2, 3)")),
                  "2");
    }
    const char* codes[][2] = {{"S21.G00.06.012", "SELECT ENT_IMPLANTATION FROM `{D}`.ENTREPRISE"},
                              {"S21.G00.06.015", "SELECT ENT_CODE_CONV FROM `{D}`.ENTREPRISE"},
                              {"S21.G00.11.002", "SELECT ETA_APE FROM `{D}`.ETABLISSEMENT"},
                              {"S21.G00.11.017", "SELECT ETA_NATURE_JUR FROM `{D}`.ETABLISSEMENT"},
                              {"S21.G00.11.022", "SELECT ETA_CODE_CONV FROM `{D}`.ETABLISSEMENT"},
                              {"S21.G00.11.023", "SELECT ETA_OPCO_CODE FROM `{D}`.ETABLISSEMENT"},
                              {"S21.G00.11.015", "SELECT EA_PAYS FROM `{D}`.ETABLISSEMENT_ADRESSE"},
                              {"S21.G00.82.002", "SELECT CE_CODE FROM `{D}`.COTISATION_ETABLISSEMENT"},
                              {"S21.G00.85.010", "SELECT LT_NATURE FROM `{D}`.LIEU_TRAVAIL"}};
    for (const auto& [rubrique, requete] : codes) {
        SCOPED_TRACE(rubrique);
        EXPECT_EQ(
            Valeur(Sql(
                QStringLiteral("SELECT COUNT(*) FROM (%1) v WHERE v.x <> '' AND NOT EXISTS (SELECT 1 FROM "
                               "`{C}`.LISTE_DSN l JOIN `{C}`.DSN_CONTROLE c ON c.DC_DATATYPE = "
                               "l.LD_DATATYPE AND c.DC_I_PHASE = l.LD_I_PHASE WHERE c.DC_SEGMENT = '%2' AND "
                               "c.DC_I_PHASE = 3 AND l.LD_VALEUR = v.x)")
                    .arg(QString::fromLatin1(requete).replace(" FROM", " AS x FROM"), QString::fromLatin1(rubrique)))),
            "0");
    }
}

} // namespace

namespace {

TEST_F(MariaDbEcransDsnDemo, ArretsTempsPartielsEtBanqueObsolete)
{
    // One employee with two stoppages: an illness with subrogation to an
    // active bank and a central SIRET, a work accident with its date.
    EXPECT_EQ(
        Lignes(Sql("SELECT a.DAT_MOTIF_DEB, a.DAT_B_SUBROGATION <> 0, b.BAN_B_ACTIVE <> 0, a.DAT_SIRET_CENT <> '', "
                   "a.DAT_DATE_ACCIDENT <> '' FROM `{D}`.DECLARATION_ARRET_TRAVAIL a LEFT JOIN `{D}`.BANQUE b ON "
                   "b.BAN_ID = a.BAN_ID WHERE a.DSN_ID = {N} AND a.SAL_ID = (SELECT MIN(SAL_ID) FROM "
                   "`{D}`.DECLARATION_ARRET_TRAVAIL WHERE DSN_ID = {N} AND DAT_MOTIF_DEB = '04') ORDER BY "
                   "a.DAT_ID")),
        (QStringList{"01|1|1|1|0", "04|0||0|1"}));
    // Its part-time lines: produced and entered otherwise, the user's,
    // produced and excluded.
    EXPECT_EQ(
        Lignes(Sql("SELECT t.TPT_R_MONTANT_CALC <> 0, COALESCE(t.TPT_R_MONTANT_SAISI <> t.TPT_R_MONTANT_CALC, "
                   "0), t.TPT_B_EXCLURE <> 0 FROM `{D}`.TEMPS_PARTIEL_THERA t JOIN `{D}`.DECLARATION_ARRET_TRAVAIL "
                   "a ON a.DAT_ID = t.DAT_ID WHERE a.DSN_ID = {N} ORDER BY t.TPT_ID")),
        (QStringList{"1|1|0", "0|1|0", "1|0|1"}));
    EXPECT_GE(Valeur(Sql("SELECT COUNT(*) FROM `{D}`.BANQUE WHERE BAN_B_ACTIVE = 0")).toInt(), 1);
    EXPECT_GE(Valeur(Sql("SELECT COUNT(*) FROM `{D}`.BANQUE WHERE BAN_B_ACTIVE <> 0")).toInt(), 1);
}

} // namespace

namespace {

TEST_F(MariaDbEcransDsnDemo, ModificationsDeContratEtNatures)
{
    // The rubric definitions' natures: text, date, number or coded, never
    // anything else; a rubric with a value list is coded.
    EXPECT_EQ(Lignes(Sql("SELECT DC_SEGMENT, DC_I_PHASE, DC_NATURE FROM `{C}`.DSN_CONTROLE WHERE DC_NATURE NOT IN "
                         "('A', 'D', 'N', 'E')")),
              QStringList());
    EXPECT_EQ(Lignes(Sql("SELECT c.DC_SEGMENT, c.DC_I_PHASE, c.DC_NATURE FROM `{C}`.DSN_CONTROLE c WHERE c.DC_NATURE "
                         "<> 'E' AND EXISTS (SELECT 1 FROM `{C}`.LISTE_DSN l WHERE l.LD_DATATYPE = c.DC_DATATYPE AND "
                         "l.LD_I_PHASE = c.DC_I_PHASE)")),
              QStringList());
    // The contract changes offered in both phases: a coded one with its
    // values, one without recalculation depth, a number, a date, the work
    // place.
    for (const char* phase : {"2", "3"}) {
        SCOPED_TRACE(phase);
        EXPECT_EQ(Lignes(Sql("SELECT c.DC_SEGMENT, c.DC_NATURE, (SELECT COUNT(*) FROM `{C}`.LISTE_DSN l WHERE "
                             "l.LD_DATATYPE = c.DC_DATATYPE AND l.LD_I_PHASE = c.DC_I_PHASE) > 0 FROM "
                             "`{C}`.DSN_CONTROLE c WHERE c.DC_SEGMENT IN ('S21.G00.41.003', 'S21.G00.41.012', "
                             "'S21.G00.41.013', 'S21.G00.41.016', 'S21.G00.41.021') AND c.DC_I_PHASE = "
                             + QString::fromLatin1(phase) + " ORDER BY 1")),
                  (QStringList{"S21.G00.41.003|E|1", "S21.G00.41.012|A|0", "S21.G00.41.013|A|0", "S21.G00.41.016|N|0",
                               "S21.G00.41.021|D|0"}));
    }
    // The first contract holds two rubrics, the working time's two values
    // the later first; the other contracts none.
    const QStringList historiques = Lignes(
        Sql("SELECT h.DECO_ID, h.LDMC_RUBRIQUE, h.LDMC_DATE_VALEURS FROM `{D}`.LISTE_DECLARATION_MODIF_CONTRAT h "
            "JOIN `{D}`.DECLARATION_CONTRAT c ON c.DECO_ID = h.DECO_ID WHERE c.DSN_ID = {N} ORDER BY 2"));
    ASSERT_EQ(historiques.size(), 2) << historiques.join(u' ').toStdString();
    EXPECT_EQ(historiques[0].section(u'|', 0, 0), historiques[1].section(u'|', 0, 0));
    EXPECT_EQ(historiques[1].section(u'|', 1),
              TModifsContratDsnDemo::RubriqueQuotite() + u'|' + TModifsContratDsnDemo::ValeursQuotite("202403"));
    EXPECT_EQ(TModifsContratDsnDemo::ValeursQuotite("202403"), "20240315=80;20240101=100");
    EXPECT_GT(Valeur(Sql("SELECT COUNT(*) FROM `{D}`.DECLARATION_CONTRAT WHERE DSN_ID = {N}")).toInt(), 1);
}

} // namespace

namespace {

TEST_F(MariaDbEcransDsnDemo, TitresEtListesDuSalarie)
{
    // One employee with a title of each type; no title of a type the
    // screens do not know.
    EXPECT_EQ(Lignes(Sql("SELECT t.TIT_TYPE_TITRE FROM `{D}`.TITRE t JOIN `{D}`.DECLARATION_SALARIE s ON s.DS_ID = "
                         "t.DS_ID WHERE s.DSN_ID = {N} ORDER BY 1")),
              (QStringList{"87", "88", "89"}));
    EXPECT_EQ(Valeur(Sql("SELECT COUNT(DISTINCT t.DS_ID) FROM `{D}`.TITRE t JOIN `{D}`.DECLARATION_SALARIE s ON "
                         "s.DS_ID = t.DS_ID WHERE s.DSN_ID = {N}")),
              "1");
    EXPECT_EQ(Valeur(Sql("SELECT COUNT(*) FROM `{D}`.TITRE WHERE TIT_TYPE_TITRE NOT IN ('87', '88', '89')")), "0");
    // The employee's changes, and the employee's and securities' lists in
    // both phases.
    EXPECT_GE(Valeur(Sql("SELECT COUNT(*) FROM `{D}`.DECLARATION_MODIF_SALARIE WHERE DSN_ID = {N}")).toInt(), 1);
    for (const char* rubrique :
         {"S21.G00.30.005", "S21.G00.30.011", "S21.G00.30.013", "S21.G00.30.015", "S21.G00.30.022", "S21.G00.30.023",
          "S21.G00.30.024", "S21.G00.30.025", "S89.G00.87.001", "S89.G00.88.001"}) {
        SCOPED_TRACE(rubrique);
        EXPECT_EQ(Lignes(Sql("SELECT DISTINCT l.LD_I_PHASE FROM `{C}`.LISTE_DSN l JOIN `{C}`.DSN_CONTROLE c ON "
                             "c.DC_DATATYPE = l.LD_DATATYPE AND c.DC_I_PHASE = l.LD_I_PHASE WHERE c.DC_SEGMENT = '"
                             + QString::fromLatin1(rubrique) + "' ORDER BY 1")),
                  (QStringList{"2", "3"}));
    }
}

TEST_F(MariaDbEcransDsnDemo, ContratsEtListesDuCadreContrat)
{
    // The first three included contracts: public service with IEG and
    // unemployment insurance, a live show, one ended in the month.
    const QString contrats = Sql("SELECT DECO_ID FROM `{D}`.DECLARATION_CONTRAT WHERE DSN_ID = {N} AND DECO_B_INCLURE "
                                 "<> 0 ORDER BY DECO_ID LIMIT 3");
    const QStringList ids = Lignes(contrats);
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(Valeur(Sql("SELECT CONCAT_WS('|', DECO_FP_NATURE, DECO_I_FP_INDICE_MAJORE, DECO_I_IEG_ECHELON, "
                         "DECO_TYPE_GESTION_AC, DECO_STATUT_EMPLOI) FROM `{D}`.DECLARATION_CONTRAT WHERE DECO_ID = ")
                     + ids[0]),
              QStringLiteral("01|381|6|02|02"));
    EXPECT_EQ(Valeur(Sql("SELECT CONCAT_WS('|', DECO_STATUT_ORG_SPEC, DECO_NUMERO_LABEL <> '') FROM "
                         "`{D}`.DECLARATION_CONTRAT WHERE DECO_ID = ")
                     + ids[1]),
              QStringLiteral("01|1"));
    EXPECT_EQ(Valeur(Sql("SELECT CONCAT_WS('|', DECO_DATE_FIN, DECO_MOTIF_RUPTURE, "
                         "CAST(DECO_R_SOLDE_CONGES_ACQ_NON_PRIS_STR AS DECIMAL(10,2))) FROM `{D}`.DECLARATION_CONTRAT "
                         "WHERE DECO_ID = ")
                     + ids[2]),
              QStringLiteral("20240315|059|4.50"));
    // The excluded contract stays, and every contract has its risks.
    EXPECT_GE(
        Valeur(Sql("SELECT COUNT(*) FROM `{D}`.DECLARATION_CONTRAT WHERE DSN_ID = {N} AND DECO_B_INCLURE = 0")).toInt(),
        1);
    EXPECT_EQ(Valeur(Sql("SELECT COUNT(*) FROM `{D}`.DECLARATION_CONTRAT WHERE DSN_ID = {N} AND DECO_B_INCLURE <> 0 "
                         "AND DECO_AT_RISQUE = ''")),
              QStringLiteral("0"));
    // Every combo rubric of the frame has its values in phases 2 and 3.
    for (const char* r :
         {"S21.G00.40.003", "S21.G00.40.011", "S21.G00.40.014", "S21.G00.40.016", "S21.G00.40.024", "S21.G00.40.026",
          "S21.G00.40.029", "S21.G00.40.036", "S21.G00.40.037", "S21.G00.40.042", "S21.G00.40.044", "S21.G00.40.045",
          "S21.G00.40.051", "S21.G00.40.053", "S21.G00.40.062", "S21.G00.40.073", "S21.G00.40.077", "S21.G00.40.078"}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Valeur(Sql("SELECT COUNT(DISTINCT c.DC_I_PHASE) FROM `{C}`.DSN_CONTROLE c JOIN `{C}`.LISTE_DSN l ON "
                             "l.LD_DATATYPE = c.DC_DATATYPE AND l.LD_I_PHASE = c.DC_I_PHASE WHERE c.DC_SEGMENT = '")
                         + QLatin1String(r) + u"' AND c.DC_I_PHASE IN (2, 3)"),
                  QStringLiteral("2"));
    }
}

// The fees frame and the navigation on the open declaration: fees of each
// kind the frame shows, a beneficiary of an earlier declaration for the
// inclusion to offer (his namesake written otherwise is the open one's),
// results whose targets are records of the declaration in their blocks'
// tables, one without target; the update brings an earlier demo there.
TEST_F(MariaDbEcransDsnDemo, HonorairesEtResultatsQueLaNavigationSuit)
{
    const QStringList etat = EtatHonoraires();
    for (const char* attendu :
         {"S89.G00.32.001|1", "S89.G00.43.001|1", "S89.G00.33.001|1", "S89.G00.35.001|1", "S21.G00.15.001|1",
          "S21.G00.34.001|1", "S21.G93.40.001|1", "S21.G00.50.001|1", "S21.G00.63.001|1", "S21.G00.65.002|1",
          "S21.G00.81.004|1", "S21.G00.86.001|1", "S21.G00.13.001|1", "S21.G00.40.007|1", "S21.G00.30.001|0",
          // Fee types, then the file's one beneficiary the open declaration lacks.
          "33", "35", "43", "garnier;hugo;418306712;00021"})
        EXPECT_TRUE(etat.contains(QLatin1String(attendu))) << attendu << "\n" << etat.join(u'\n').toStdString();
    // Every result of these blocks names a record of the declaration.
    for (const QString& l : etat) {
        if (l.startsWith(u'S') && !l.startsWith(u"S21.G00.30")) {
            EXPECT_TRUE(l.endsWith(u"|1")) << l.toStdString();
        }
    }
    EXPECT_EQ(etat.count(QStringLiteral("43")), 2);
    // One names the contract the declaration leaves out.
    EXPECT_EQ(Valeur(Sql("SELECT COUNT(*) FROM `{D}`.RESULTAT_CTRL r JOIN `{D}`.DECLARATION_CONTRAT x ON x.DECO_ID = "
                         "r.RC_CIBLE_ID AND x.DSN_ID = r.DSN_ID WHERE r.DSN_ID = {N} AND r.RC_SEGMENT = "
                         "'S21.G00.40.007' AND x.DECO_B_INCLURE = 0")),
              QStringLiteral("1"));
    EXPECT_EQ(Valeur(Sql("SELECT COUNT(*) FROM `{D}`.BENEFICIAIRE_HONORAIRE WHERE DSN_ID <> {N} AND BH_NOM = '")
                     + THonorairesEcransDsnDemo::NomBeneficiaireCasse() + u'\''),
              QStringLiteral("1"));

    // A demo made before: fees of types no grid shows, none of these rows.
    // (The part's results are the last written, from the beneficiary's on.)
    Banc.Cnx.Executer(Sql("DELETE FROM `{D}`.RESULTAT_CTRL WHERE DSN_ID = {N} AND RC_ID >= (SELECT * FROM (SELECT "
                          "MIN(RC_ID) FROM `{D}`.RESULTAT_CTRL WHERE DSN_ID = {N} AND RC_SEGMENT = 'S89.G00.32.001') "
                          "m)"));
    Banc.Cnx.Executer(Sql("DELETE FROM `{D}`.BENEFICIAIRE_HONORAIRE WHERE BH_NOM IN ('")
                      + THonorairesEcransDsnDemo::NomBeneficiaireAncien() + "', '"
                      + THonorairesEcransDsnDemo::NomBeneficiaireCasse() + "')");
    Banc.Cnx.Executer(Sql("DELETE FROM `{D}`.HONORAIRE WHERE HON_TYPE_HONORAIRE = '35' OR HON_CODE = '06'"));
    Banc.Cnx.Executer(Sql("UPDATE `{D}`.HONORAIRE SET HON_TYPE_HONORAIRE = IF(HON_TYPE_HONORAIRE = '43', '01', '03')"));
    ASSERT_NE(EtatHonoraires(), etat);
    TOptionsDemo o;
    o.Prefixe = Prefixe;
    EXPECT_GT(THonorairesEcransDsnDemo::MettreAJour(Banc.Cnx, o), 0);
    EXPECT_EQ(EtatHonoraires(), etat);
    // Once there, nothing more.
    EXPECT_EQ(THonorairesEcransDsnDemo::MettreAJour(Banc.Cnx, o), 0);
    EXPECT_EQ(EtatHonoraires(), etat);
}

} // namespace
