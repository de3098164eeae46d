// The demo's DOS001: its open March declaration holds what the protection
// bodies, contribution slip and OPS payments nodes need (contributions naming
// the AGIRC-ARRCO link, one without body under the provident base, an
// aggregated contribution entered otherwise, a contract of a complementary
// body and one of AGIRC-ARRCO not declared, an inactive bank), coded from
// the value lists the frames load; an earlier demo gets them from the
// update, once.
#include "demo/generateur/OrganismesEcransDsnDemo.h"
#include "dsn/screens/tests/DemoEcransDsnMariaDb.h"

using namespace Qt::StringLiterals;

namespace {

class MariaDbDemoOrganismes : public qeltest::DemoEcransDsnMariaDb
{ };

TEST_F(MariaDbDemoOrganismes, LaDsnOuverteOffreSesOrganismesEtLaMiseAJourLesRend)
{
    const QString p = GenererEcransDsn();
    const QString dsn = p + u"dsn_dos001"_s;
    const QString commune = p + u"c_paieqel"_s;
    const auto sql = [&](QString Requete) { return Requete.replace(u"{D}"_s, dsn).replace(u"{C}"_s, commune); };
    const QString n = Valeur(sql(u"SELECT MIN(DSN_ID) FROM `{D}`.DSN WHERE DSN_NATURE = '01' AND DSN_I_ETAT = 10 AND "
                                 "LEFT(DSN_DATE_MOIS, 6) = '202403'"_s));
    ASSERT_FALSE(n.isEmpty());
    const auto lien = [&](const char* Type) {
        return sql(u"SELECT l.DCC_ID FROM `{D}`.DECLARATION_CONTRAT_CAISSE l JOIN `{D}`.DECLARATION_CAISSE c ON "
                   "c.DC_ID = l.DC_ID WHERE c.DSN_ID = "_s
                   + n + u" AND c.DC_TYPE_CAISSE = '"_s + QLatin1String(Type) + u"'"_s);
    };
    const QString cotisations = u"SELECT COUNT(*) FROM `{D}`.COTISATION_PROPORTIONNELLE c JOIN `{D}`.BASE_ASSUJETTIE "
                                "b ON b.BA_ID = c.BA_ID JOIN `{D}`.VERSEMENT v ON v.VER_ID = b.VER_ID WHERE v.DSN_ID = "_s
        + n;
    const QStringList lignes = {
        // Contributions naming the AGIRC-ARRCO link.
        sql(cotisations + u" AND c.DCC_ID IN ("_s + lien("01") + u")"_s),
        // A contribution without body under a base bound to an affiliation.
        sql(cotisations + u" AND c.DCC_ID = 0 AND b.AP_ID <> 0"_s),
        // A slip contribution entered otherwise.
        sql(u"SELECT COUNT(*) FROM `{D}`.COTISATION_AGREGEE a JOIN `{D}`.BORDEREAU_COTISATION b ON b.BC_ID = a.BC_ID "
            "JOIN `{D}`.DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = b.DCC_ID JOIN `{D}`.DECLARATION_CAISSE c ON "
            "c.DC_ID = l.DC_ID WHERE a.COAG_R_COT_MONTANT_SAISI IS NOT NULL AND c.DSN_ID = "_s
            + n),
        // The client file's contracts the declaration does not hold, of a
        // complementary body and of another (neither 9 nor 14), in the
        // declaration's establishment.
        sql(u"SELECT COUNT(*) FROM `{D}`.CONTRAT_CAISSE k JOIN `{D}`.CAISSE c ON c.CAI_ID = k.CAI_ID JOIN `{D}`.DSN d "
            "ON d.ETA_ID = k.ETA_ID WHERE d.DSN_ID = "_s
            + n + u" AND c.CAI_TYPE_CAISSE = '09' AND k.CC_REFERENCE = "_s + u"'"_s
            + TOrganismesEcransDsnDemo::ReferenceComplementaire() + u"' AND NOT EXISTS (SELECT 1 FROM "_s
            + u"`{D}`.DECLARATION_CONTRAT_CAISSE l WHERE l.CC_ID = k.CC_ID)"_s),
        sql(u"SELECT COUNT(*) FROM `{D}`.CONTRAT_CAISSE k JOIN `{D}`.CAISSE c ON c.CAI_ID = k.CAI_ID JOIN `{D}`.DSN d "
            "ON d.ETA_ID = k.ETA_ID WHERE d.DSN_ID = "_s
            + n + u" AND c.CAI_TYPE_CAISSE NOT IN ('09', '14') AND k.CC_REFERENCE = '"_s
            + TOrganismesEcransDsnDemo::ReferenceAutre()
            + u"' AND NOT EXISTS (SELECT 1 FROM `{D}`.DECLARATION_CONTRAT_CAISSE l WHERE l.CC_ID = k.CC_ID)"_s),
        // An inactive bank.
        sql(u"SELECT COUNT(*) FROM `{D}`.BANQUE WHERE BAN_B_ACTIVE = 0"_s),
    };
    for (const QString& l : lignes)
        EXPECT_GT(Valeur(l).toInt(), 0) << l.toStdString();

    // The codes declared are in the lists the frames load, in both phases.
    const auto liste = [&](const char* Rubrique, const char* Phase) {
        return Lignes(sql(u"SELECT l.LD_VALEUR FROM `{C}`.LISTE_DSN l JOIN `{C}`.DSN_CONTROLE c ON c.DC_DATATYPE = "
                          "l.LD_DATATYPE AND c.DC_I_PHASE = l.LD_I_PHASE WHERE c.DC_SEGMENT = '"_s
                          + QLatin1String(Rubrique) + u"' AND c.DC_I_PHASE = "_s + QLatin1String(Phase)));
    };
    const std::pair<const char*, QString> declares[] = {
        {"S21.G00.23.001",
         u"SELECT DISTINCT a.COAG_CODE FROM `{D}`.COTISATION_AGREGEE a JOIN `{D}`.BORDEREAU_COTISATION b ON "
         "b.BC_ID = a.BC_ID"_s},
        {"S21.G00.23.002",
         u"SELECT DISTINCT a.COAG_ASS_QUAL FROM `{D}`.COTISATION_AGREGEE a JOIN `{D}`.BORDEREAU_COTISATION b ON "
         "b.BC_ID = a.BC_ID"_s},
        {"S21.G00.15.004",
         u"SELECT DISTINCT DCC_PERSONNEL_COUVERT FROM `{D}`.DECLARATION_CONTRAT_CAISSE WHERE DCC_PERSONNEL_COUVERT "
         "<> ''"_s},
    };
    for (const auto& [rubrique, requete] : declares) {
        SCOPED_TRACE(rubrique);
        const QStringList codes = Lignes(sql(requete));
        ASSERT_FALSE(codes.isEmpty());
        for (const char* phase : {"2", "3"}) {
            const QStringList valeurs = liste(rubrique, phase);
            for (const QString& code : codes)
                EXPECT_TRUE(valeurs.contains(code)) << code.toStdString() << " phase " << phase;
        }
    }

    // A demo made before: the update gives them back, once.
    Banc.Cnx.Executer(sql(u"DELETE FROM `{D}`.COTISATION_PROPORTIONNELLE WHERE DCC_ID IN ("_s + lien("01") + u")"_s));
    Banc.Cnx.Executer(sql(u"DELETE FROM `{D}`.CONTRAT_CAISSE WHERE CC_REFERENCE IN ('"_s
                          + TOrganismesEcransDsnDemo::ReferenceComplementaire() + u"', '"_s
                          + TOrganismesEcransDsnDemo::ReferenceAutre() + u"')"_s));
    Banc.Cnx.Executer(sql(u"DELETE FROM `{C}`.LISTE_DSN WHERE LD_DATATYPE IN (SELECT DC_DATATYPE FROM "
                          "`{C}`.DSN_CONTROLE WHERE DC_SEGMENT = 'S21.G00.15.004')"_s));
    ASSERT_EQ(Valeur(lignes[0]), u"0"_s);
    TOptionsDemo maj;
    maj.Prefixe = p;
    EXPECT_EQ(TPartieEcransDsnDemo::MettreAJour(Banc.Cnx, maj), 1);
    for (const QString& l : lignes)
        EXPECT_GT(Valeur(l).toInt(), 0) << l.toStdString();
    EXPECT_TRUE(liste("S21.G00.15.004", "3").contains(u"01"_s));
    const QString apres = Valeur(lignes[0]);
    EXPECT_EQ(TPartieEcransDsnDemo::MettreAJour(Banc.Cnx, maj), 0);
    EXPECT_EQ(Valeur(lignes[0]), apres);
}

} // namespace
