// What the declaration window needs on DOS001's open monthly declaration,
// checked by the test's own SQL: each control result names a record of
// that declaration in the table its block resolves to (the sender's block
// none), an employee's usage name orders the employees otherwise than their
// codes, a payment numbered 2, a contact only an earlier declaration has,
// and the contact type's value list in both phases.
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
        const QString p = Generer(3, std::move(parties));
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

    QString Dsn, Commune, Declaration;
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
