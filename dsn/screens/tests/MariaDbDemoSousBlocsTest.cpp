// The demo's DOS001: the first contract of its open March declaration holds
// an AGIRC-ARRCO affiliation carrying the declaration's wrongful
// affiliations, and its other sub-blocks, coded from the value lists the
// contract frame loads; an earlier demo gets them from the update, once.
#include "demo/generateur/ContratsEcransDsnDemo.h"
#include "dsn/screens/tests/DemoEcransDsnMariaDb.h"

using namespace Qt::StringLiterals;

namespace {

// Follows the demo's contract sub-blocks from the generated tables to the value lists that code
// them, then through the update of an older demo. A single test does it all on one database, in
// order: it picks a declaration and its first included contract, checks the generated rows,
// damages them with SQL and expects the update to restore them. The identifiers read at the start
// serve every later query, so the damage has to come after the checks on the generated state.
class MariaDbDemoSousBlocs : public qeltest::DemoEcransDsnMariaDb
{ };

TEST_F(MariaDbDemoSousBlocs, LePremierContratPorteSesSousBlocsEtLaMiseAJourLesRend)
{
    const QString p = GenererEcransDsn();
    const QString dsn = p + u"dsn_dos001"_s;
    const QString commune = p + u"c_paieqel"_s;
    const auto sql = [&](QString Requete) { return Requete.replace(u"{D}"_s, dsn).replace(u"{C}"_s, commune); };
    const QString n = Valeur(sql(u"SELECT MIN(DSN_ID) FROM `{D}`.DSN WHERE DSN_NATURE = '01' AND DSN_I_ETAT = 10 AND "
                                 "LEFT(DSN_DATE_MOIS, 6) = '202403'"_s));
    ASSERT_FALSE(n.isEmpty());
    // Any nonzero value of the flag counts as included, and the lowest identifier makes the choice
    // of contract repeatable.
    const QString contrat = Valeur(
        sql(u"SELECT MIN(DECO_ID) FROM `{D}`.DECLARATION_CONTRAT WHERE DECO_B_INCLURE <> 0 AND DSN_ID = "_s + n));
    ASSERT_FALSE(contrat.isEmpty());
    // Two keys are needed: some sub-blocks are attached to the contract by CON_ID, others to its
    // row in this declaration by DECO_ID.
    const QString con = Valeur(sql(u"SELECT CON_ID FROM `{D}`.DECLARATION_CONTRAT WHERE DECO_ID = "_s + contrat));
    // Kept as text because it runs again after the update, when the affiliation has been recreated
    // and must again hang on a fund of type '01'.
    const QString retraite =
        sql(u"SELECT a.AP_ID FROM `{D}`.AFFILIATION_PREV a JOIN `{D}`.DECLARATION_CONTRAT_CAISSE l "
            "ON l.DCC_ID = a.DCC_ID JOIN `{D}`.DECLARATION_CAISSE c ON c.DC_ID = l.DC_ID WHERE "
            "c.DC_TYPE_CAISSE = '01' AND a.AP_OPTION = 'RETA' AND a.DECO_ID = "_s
            + contrat);
    const QStringList reta = Lignes(retraite);
    ASSERT_EQ(reta.size(), 1);
    // DISTINCT folds all the wrongful affiliations of the declaration into one line, so a single
    // expected string proves that they share the affiliation, the option and the reference. One
    // row pointing to another affiliation would add a second line and fail the comparison.
    EXPECT_EQ(Lignes(sql(u"SELECT DISTINCT CONCAT_WS('|', t.AP_ID, t.ARAT_OPTION, t.ARAT_REF_ADHE_EMPLOYEUR) FROM "
                         "`{D}`.AFFIL_RETRAITE_A_TORT t JOIN `{D}`.AFFILIATION_PREV a ON a.AP_ID = t.AP_ID JOIN "
                         "`{D}`.DECLARATION_CONTRAT d ON d.DECO_ID = a.DECO_ID WHERE d.DSN_ID = "_s
                         + n)),
              QStringList{reta[0] + u'|' + TContratsEcransDsnDemo::CodeATort() + u'|'
                          + TContratsEcransDsnDemo::ReferenceATort()});

    // In every declaration of the file, the builder's wrongful affiliations
    // hang on AGIRC-ARRCO affiliations, none on a provident one.
    EXPECT_EQ(Lignes(sql(u"SELECT DISTINCT CONCAT_WS('|', c.DC_TYPE_CAISSE, a.AP_OPTION) FROM "
                         "`{D}`.AFFIL_RETRAITE_A_TORT t JOIN `{D}`.AFFILIATION_PREV a ON a.AP_ID = t.AP_ID JOIN "
                         "`{D}`.DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = a.DCC_ID JOIN `{D}`.DECLARATION_CAISSE c "
                         "ON c.DC_ID = l.DC_ID"_s)),
              QStringList{u"01|"_s + TContratsEcransDsnDemo::CodeRetraite()});
    // More than one declaration must carry such rows, otherwise the check above would say nothing
    // beyond the declaration already examined.
    EXPECT_GT(Valeur(sql(u"SELECT COUNT(DISTINCT d.DSN_ID) FROM `{D}`.AFFIL_RETRAITE_A_TORT t JOIN "
                         "`{D}`.AFFILIATION_PREV a ON a.AP_ID = t.AP_ID JOIN `{D}`.DECLARATION_CONTRAT d ON "
                         "d.DECO_ID = a.DECO_ID"_s))
                  .toInt(),
              1);

    // Each sub-block on that contract, coded from its value list.
    const std::pair<const char*, const char*> cas[] = {
        {"SELECT DST_MOTIF FROM `{D}`.DECLARATION_SUSPENSION_TRAVAIL WHERE CON_ID = {K} AND DSN_ID = ",
         "S21.G00.65.001"},
        {"SELECT PRE_TYPE_PREAVIS FROM `{D}`.PREAVIS WHERE CON_ID = {K} AND DSN_ID = ", "S21.G00.63.001"},
        {"SELECT ANC_TYPE_ANC FROM `{D}`.ANCIENNETE WHERE {O} = DECO_ID AND 0 < ", "S21.G00.86.001"},
        {"SELECT PEN_FACTEUR FROM `{D}`.PENIBILITE WHERE {O} = DECO_ID AND 0 < ", "S21.G00.34.001"},
        {"SELECT LS_GENRE_NAVIGATION FROM `{D}`.LIGNE_SERVICE WHERE LS_GENRE_NAVIGATION <> '' AND {O} = DECO_ID AND "
         "0 < ",
         "S21.G00.40.067"},
    };
    // The declaration identifier is appended to every query, even those that filter on DECO_ID
    // alone. These end in "0 < ", so an identifier of 57 gives "0 < 57", a condition that holds
    // for any positive identifier and leaves the result unchanged.
    for (const auto& [requete, rubrique] : cas) {
        SCOPED_TRACE(requete);
        const QStringList codes =
            Lignes(sql(QString::fromLatin1(requete) + n).replace(u"{K}"_s, con).replace(u"{O}"_s, contrat));
        // Without this an absent sub-block would pass, as the loop over its codes would have
        // nothing to check.
        ASSERT_FALSE(codes.isEmpty());
        // A rubric leads to its values through its data type, and the phase must match on both
        // sides of the join so that values of another phase are not accepted.
        const QStringList valeurs =
            Lignes(sql(u"SELECT l.LD_VALEUR FROM `{C}`.LISTE_DSN l JOIN `{C}`.DSN_CONTROLE c ON c.DC_DATATYPE = "
                       "l.LD_DATATYPE AND c.DC_I_PHASE = l.LD_I_PHASE WHERE c.DC_I_PHASE = 3 AND c.DC_SEGMENT = '"_s
                       + QLatin1String(rubrique) + u"'"_s));
        for (const QString& code : codes)
            EXPECT_TRUE(valeurs.contains(code)) << code.toStdString();
    }
    // The pension codes, headed by the one no affiliation takes, in both phases.
    for (const char* phase : {"2", "3"})
        EXPECT_EQ(Lignes(sql(u"SELECT l.LD_VALEUR FROM `{C}`.LISTE_DSN l JOIN `{C}`.DSN_CONTROLE c ON c.DC_DATATYPE = "
                             "l.LD_DATATYPE AND c.DC_I_PHASE = l.LD_I_PHASE WHERE c.DC_SEGMENT = 'S21.G00.71.002' "
                             "AND c.DC_I_PHASE = "_s
                             + QLatin1String(phase) + u" ORDER BY l.LD_VALEUR"_s)),
                  QStringList({u"90000"_s, u"CNBF"_s, u"CRPCEN"_s, u"CRPNPAC"_s, u"IRCANTEC"_s, u"RETA"_s, u"RETC"_s,
                               u"RUAA"_s}))
            << phase;

    // A demo made before: its wrongful affiliation on a provident
    // affiliation, no AGIRC-ARRCO one; the update gives it back, once.
    Banc.Cnx.Executer(
        sql(u"UPDATE `{D}`.AFFIL_RETRAITE_A_TORT t JOIN `{D}`.AFFILIATION_PREV a ON a.AP_ID = t.AP_ID JOIN "
            "`{D}`.AFFILIATION_PREV p ON p.DECO_ID = a.DECO_ID AND p.AP_OPTION <> 'RETA' SET t.AP_ID = p.AP_ID, "
            "t.ARAT_OPTION = 'OPT1' WHERE a.DECO_ID = "_s
            + contrat));
    // Has to follow the UPDATE above, which finds the rows to move by joining them to the
    // affiliation they still hang on. The deletion covers every declaration, not just the contract
    // under test.
    Banc.Cnx.Executer(sql(u"DELETE FROM `{D}`.AFFILIATION_PREV WHERE AP_OPTION = 'RETA'"_s));
    // Removes the value from the common base in every phase, so the update has a list to complete
    // as well as an affiliation to recreate.
    Banc.Cnx.Executer(sql(u"DELETE FROM `{C}`.LISTE_DSN WHERE LD_VALEUR = 'IRCANTEC'"_s));
    TOptionsDemo maj;
    maj.Prefixe = p;
    // The result is not a count of rows written: 1 is expected although the checks below want both
    // the affiliation and two list values back.
    EXPECT_EQ(TPartieEcransDsnDemo::MettreAJour(Banc.Cnx, maj), 1);
    EXPECT_EQ(Lignes(retraite).size(), 1);
    // The affiliation identifier is read again instead of reusing reta[0], whose row was deleted
    // above.
    EXPECT_EQ(Lignes(sql(u"SELECT DISTINCT CONCAT_WS('|', t.AP_ID, t.ARAT_OPTION) FROM `{D}`.AFFIL_RETRAITE_A_TORT t "
                         "JOIN `{D}`.AFFILIATION_PREV a ON a.AP_ID = t.AP_ID WHERE a.DECO_ID = "_s
                         + contrat)),
              QStringList{Lignes(retraite).value(0) + u'|' + TContratsEcransDsnDemo::CodeATort()});
    // Two rows agree with the lists checked earlier, where the value appears once in phase 2 and
    // once in phase 3.
    EXPECT_EQ(Valeur(sql(u"SELECT COUNT(*) FROM `{C}`.LISTE_DSN WHERE LD_VALEUR = 'IRCANTEC'"_s)), u"2"_s);
    // A second run finds nothing to do, and the affiliation must still be single, not duplicated.
    EXPECT_EQ(TPartieEcransDsnDemo::MettreAJour(Banc.Cnx, maj), 0);
    EXPECT_EQ(Lignes(retraite).size(), 1);
}

} // namespace
