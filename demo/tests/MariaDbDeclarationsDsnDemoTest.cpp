// The demo's DSN declarations on the private server, checked by the test's
// own SQL: every DSN a tracking row names is there with its nature, month
// and state; slips, URSSAF and complementary payments add up their parts;
// payments are the payslips' net; social security keys hold; every block
// table has rows with their value lists in the common base; and the same
// seed gives the same bases.
#include "demo/generateur/DeclarationsDsnDemo.h"
#include "demo/generateur/PartieDsnDemo.h"
#include "demo/generateur/PartieSuiviDsnDemo.h"
#include "demo/tests/DemoMariaDb.h"
#include "dsn/bridge/standin/controle/ControleurDsn.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/fichier/ControleurFichierDsn.h"
#include "dsn/bridge/standin/fichier/GenerateurFichierDsn.h"

#include <QSet>
#include <QTemporaryDir>

namespace {

class MariaDbDeclarationsDsnDemo : public qeltest::DemoMariaDb
{
protected:
    // The payroll part, then the two DSN parts.
    QString Generer(std::uint64_t Graine, int NbDossiersDsn = 0)
    {
        std::vector<std::unique_ptr<TPartieDemo>> parties;
        parties.push_back(std::make_unique<TPartieDsnDemo>());
        parties.push_back(std::make_unique<TPartieSuiviDsnDemo>());
        return DemoMariaDb::Generer(Graine, std::move(parties), NbDossiersDsn);
    }
};

// The state of the declaration the console opens from a tracking row.
int EtatAttendu(int Suivi)
{
    switch (Suivi) {
    case 60: return 15;
    case 90: return 20;
    case 110: return 30;
    case 120: return 40;
    default: return 10;
    }
}

// The findings "rubric|message", sorted.
QStringList Constats(const QList<TMessageControle>& Messages)
{
    QStringList l;
    for (const TMessageControle& m : Messages)
        l.append(m.Segment + u'|' + m.Msg);
    l.sort();
    return l;
}

} // namespace

TEST_F(MariaDbDeclarationsDsnDemo, LesDeclarationsTiennentEnsemble)
{
    const QString p = Generer(1);
    const QString paie = p + "paie_dos001", dsn = p + "dsn_dos001", commune = p + "c_paieqel";
    const auto sql = [&](const QString& Requete) {
        return Lignes(QString(Requete).replace("{P}", paie).replace("{D}", dsn).replace("{C}", commune));
    };

    // Every tracking row names a header of its nature, month, state and link.
    const QStringList suivis = sql("SELECT t.DSN_ID, t.DSD_I_ETAT, t.DSD_NATURE = d.DSN_NATURE, "
                                   "t.DSD_PERIODE = LEFT(d.DSN_DATE_MOIS, 6), d.DSN_I_ETAT, "
                                   "t.DSN_LIEE_ID = d.DSN_DSN_LIEE_ID, d.DSN_I_PHASE, t.DSD_NATURE FROM "
                                   "`{P}`.donnees_zovivivazud_dsn t LEFT JOIN `{D}`.DSN d ON d.DSN_ID = t.DSN_ID "
                                   "WHERE t.DSN_ID > 0");
    ASSERT_GT(suivis.size(), 20);
    QSet<QString> natures;
    QSet<int> etats;
    for (const QString& l : suivis) {
        SCOPED_TRACE(l.toStdString());
        const QStringList c = l.split(u'|');
        EXPECT_EQ(c[2], "1");
        EXPECT_EQ(c[3], "1");
        EXPECT_EQ(c[4].toInt(), EtatAttendu(c[1].toInt()));
        EXPECT_EQ(c[5], "1");
        natures << c[7];
        etats << c[4].toInt();
    }
    EXPECT_EQ(natures, (QSet<QString>{"01", "02", "04", "05", "07", "08"}));
    EXPECT_EQ(etats, (QSet<int>{10, 15, 20, 30, 40}));
    // One declaration of the previous phase, before the first period; a
    // refused monthly one in February and the accepted one that replaces it.
    EXPECT_EQ(sql("SELECT LEFT(DSN_DATE_MOIS, 6), DSN_NATURE FROM `{D}`.DSN WHERE DSN_I_PHASE = 2"),
              QStringList{"202312|01"});
    EXPECT_EQ(sql("SELECT r.DSN_I_ETAT, a.DSN_I_ETAT, a.DSN_TYPE_DSN FROM `{D}`.DSN r JOIN `{D}`.DSN a ON "
                  "a.DSN_DSN_LIEE_ID = r.DSN_ID WHERE r.DSN_I_ETAT = 30 AND r.DSN_NATURE = '01'"),
              QStringList{"30|40|03"});

    // The open monthly declaration: results of the three kinds, each on a
    // row of its own declaration.
    const QStringList resultats = sql(
        "SELECT r.RC_I_TYPE_MSG, r.RC_SEGMENT, CASE SUBSTRING(r.RC_SEGMENT, 9, 2) "
        "WHEN '40' THEN (SELECT COUNT(*) FROM `{D}`.DECLARATION_CONTRAT x WHERE x.DECO_ID = r.RC_CIBLE_ID AND "
        "x.DSN_ID = r.DSN_ID) "
        "WHEN '30' THEN (SELECT COUNT(*) FROM `{D}`.DECLARATION_SALARIE x WHERE x.DS_ID = r.RC_CIBLE_ID AND "
        "x.DSN_ID = r.DSN_ID) "
        "WHEN '51' THEN (SELECT COUNT(*) FROM `{D}`.REMUNERATION x JOIN `{D}`.VERSEMENT v ON v.VER_ID = "
        "x.VER_ID WHERE x.REM_ID = r.RC_CIBLE_ID AND v.DSN_ID = r.DSN_ID) "
        "WHEN '22' THEN (SELECT COUNT(*) FROM `{D}`.BORDEREAU_COTISATION x JOIN "
        "`{D}`.DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = x.DCC_ID JOIN `{D}`.DECLARATION_CAISSE c ON c.DC_ID = "
        "l.DC_ID WHERE x.BC_ID = r.RC_CIBLE_ID AND c.DSN_ID = r.DSN_ID) "
        "WHEN '20' THEN (SELECT COUNT(*) FROM `{D}`.VERSEMENT_OPS x JOIN `{D}`.DECLARATION_CAISSE c ON c.DC_ID = "
        "x.DC_ID WHERE x.VO_ID = r.RC_CIBLE_ID AND c.DSN_ID = r.DSN_ID) "
        "WHEN '11' THEN (SELECT COUNT(*) FROM `{D}`.DSN x WHERE x.ETA_ID = r.RC_CIBLE_ID AND x.DSN_ID = r.DSN_ID) "
        "END, d.DSN_I_ETAT, LEFT(d.DSN_DATE_MOIS, 6), d.DSN_NATURE FROM `{D}`.RESULTAT_CTRL r JOIN `{D}`.DSN d "
        "ON d.DSN_ID = r.DSN_ID ORDER BY r.RC_ID");
    ASSERT_GE(resultats.size(), 6);
    QSet<QString> types;
    for (const QString& l : resultats) {
        SCOPED_TRACE(l.toStdString());
        const QStringList c = l.split(u'|');
        EXPECT_EQ(c[2], "1");
        if (c[3] == "10" && c[4] == "202403" && c[5] == "01")
            types << c[0];
    }
    EXPECT_EQ(types, (QSet<QString>{"0", "1", "2"}));
    // The rows that report the controller's errors or warning name a
    // declaration holding them, so that the console's count when it closes
    // keeps the row's state.
    const QStringList annonces = sql("SELECT t.DSD_I_ETAT, (SELECT COUNT(*) FROM `{D}`.RESULTAT_CTRL r WHERE r.DSN_ID "
                                     "= t.DSN_ID AND r.RC_I_TYPE_MSG = 0), (SELECT COUNT(*) FROM `{D}`.RESULTAT_CTRL r "
                                     "WHERE r.DSN_ID = t.DSN_ID AND r.RC_I_TYPE_MSG = 1) FROM "
                                     "`{P}`.donnees_zovivivazud_dsn t WHERE t.DSD_I_ETAT IN (40, 50) AND t.DSN_ID > 0");
    ASSERT_FALSE(annonces.isEmpty());
    for (const QString& l : annonces) {
        SCOPED_TRACE(l.toStdString());
        EXPECT_TRUE(l == "40|2|0" || l == "50|0|1");
    }
    // There, entered values over produced ones and one excluded line.
    EXPECT_EQ(sql("SELECT LEFT(d.DSN_DATE_MOIS, 6), d.DSN_I_ETAT FROM `{D}`.ACTIVITE a JOIN `{D}`.REMUNERATION r "
                  "ON r.REM_ID = a.REM_ID JOIN `{D}`.VERSEMENT v ON v.VER_ID = r.VER_ID JOIN `{D}`.DSN d ON d.DSN_ID "
                  "= v.DSN_ID WHERE a.ACT_R_MESURE_SAISI IS NOT NULL AND a.ACT_R_MESURE_SAISI <> "
                  "a.ACT_R_MESURE_CALC"),
              QStringList{"202403|10"});
    EXPECT_EQ(sql("SELECT LEFT(d.DSN_DATE_MOIS, 6), d.DSN_I_ETAT FROM `{D}`.PRIME x JOIN `{D}`.VERSEMENT v ON "
                  "v.VER_ID = x.VER_ID JOIN `{D}`.DSN d ON d.DSN_ID = v.DSN_ID WHERE x.PRI_B_EXCLURE <> 0"),
              QStringList{"202403|10"});

    // A slip's aggregated contributions add up the individual ones bound
    // to its URSSAF link; the URSSAF payment is the slip's total.
    const QStringList bordereaux =
        sql("SELECT b.BC_ID, ROUND((SELECT SUM(COAG_R_COT_MONTANT_CALC) FROM `{D}`.COTISATION_AGREGEE a WHERE "
            "a.BC_ID = b.BC_ID), 2), ROUND((SELECT SUM(CP_R_COT_MONTANT_CALC) FROM `{D}`.COTISATION_PROPORTIONNELLE "
            "i WHERE i.DCC_ID = b.DCC_ID), 2), COALESCE(ROUND((SELECT SUM(VO_R_MONTANT_CALC) FROM "
            "`{D}`.VERSEMENT_OPS o JOIN `{D}`.DECLARATION_CONTRAT_CAISSE l ON l.DC_ID = o.DC_ID WHERE l.DCC_ID = "
            "b.DCC_ID), 2), 'aucun') FROM `{D}`.BORDEREAU_COTISATION b");
    ASSERT_GT(bordereaux.size(), 5);
    int payes = 0;
    for (const QString& l : bordereaux) {
        SCOPED_TRACE(l.toStdString());
        const QStringList c = l.split(u'|');
        EXPECT_GT(c[1].toDouble(), 0);
        EXPECT_EQ(c[1], c[2]);
        if (c[3] != "aucun") {
            EXPECT_EQ(c[3], c[1]);
            ++payes;
        }
    }
    EXPECT_EQ(payes, 2);
    // A complementary body's payment is the sum of its components,
    // produced and entered.
    const QStringList complementaires = sql(
        "SELECT o.VO_ID, ROUND(o.VO_R_MONTANT_CALC, 2), ROUND(COALESCE(o.VO_R_MONTANT_SAISI, o.VO_R_MONTANT_CALC), "
        "2), ROUND(COALESCE(SUM(v.CV_R_MONTANT_CALC), 0), 2), ROUND(COALESCE(SUM(COALESCE(v.CV_R_MONTANT_SAISI, "
        "v.CV_R_MONTANT_CALC)), 0), 2), COUNT(v.CV_ID) FROM `{D}`.VERSEMENT_OPS o JOIN `{D}`.DECLARATION_CAISSE c "
        "ON c.DC_ID = o.DC_ID LEFT JOIN `{D}`.COMPOSANT_VERSEMENT v ON v.VO_ID = o.VO_ID WHERE c.DC_TYPE_CAISSE = "
        "'09' GROUP BY o.VO_ID");
    ASSERT_EQ(complementaires.size(), 2);
    bool avecComposants = false;
    for (const QString& l : complementaires) {
        SCOPED_TRACE(l.toStdString());
        const QStringList c = l.split(u'|');
        EXPECT_EQ(c[1], c[3]);
        EXPECT_EQ(c[2], c[4]);
        avecComposants |= c[5].toInt() > 0;
    }
    EXPECT_TRUE(avecComposants);

    // Each payment pays its payslip's net: gross less the employee's
    // contributions.
    const QStringList versements =
        sql("SELECT v.VER_ID, ROUND(v.VER_R_NET_VERSE_CALC, 2), ROUND((SELECT SUM(CASE WHEN l.RUB_ID = 2000 THEN "
            "l.LB_R_MT_3 ELSE -l.LB_R_MT_3 END) FROM `{P}`.BULLETIN b JOIN `{P}`.LIGNE_BULLETIN l ON l.BUL_ID = "
            "b.BUL_ID WHERE b.CTT_ID = c.CON_NUMERO AND b.BUL_PERIODE = LEFT(v.VER_DATE, 6) AND l.RUB_ID IN (2000, "
            "2100, 2200, 5080)), 2) FROM `{D}`.VERSEMENT v JOIN `{D}`.CONTRAT c ON c.CON_ID = v.CON_ID");
    ASSERT_GT(versements.size(), 20);
    for (const QString& l : versements) {
        SCOPED_TRACE(l.toStdString());
        const QStringList c = l.split(u'|');
        EXPECT_GT(c[1].toDouble(), 0);
        EXPECT_NEAR(c[1].toDouble(), c[2].toDouble(), 0.001);
    }

    // Social security numbers carry their key.
    for (const char* requete :
         {"SELECT DS_NIR FROM `{D}`.DECLARATION_SALARIE", "SELECT SAL_NIR FROM `{D}`.SALARIE"}) {
        const QStringList nirs = sql(QString::fromLatin1(requete));
        ASSERT_FALSE(nirs.isEmpty());
        for (const QString& nir : nirs) {
            SCOPED_TRACE(nir.toStdString());
            ASSERT_EQ(nir.size(), 15);
            EXPECT_EQ(97 - nir.left(13).toLongLong() % 97, nir.right(2).toInt());
        }
    }

    // Every block table holds rows.
    for (const QString& table :
         sql("SELECT UPPER(table_name) FROM information_schema.tables WHERE table_schema = '{D}' AND table_name NOT "
             "IN ('parametre', 'validation_versement_ops')")) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_GT(sql("SELECT COUNT(*) FROM `{D}`." + table).value(0).toInt(), 0);
    }
    // The common base defines every rubric in phases 2 and 3; each code
    // declared has its label in the declaration's phase.
    EXPECT_EQ(sql("SELECT DC_I_PHASE, COUNT(*) >= 150 FROM `{C}`.DSN_CONTROLE GROUP BY DC_I_PHASE"),
              (QStringList{"2|1", "3|1"}));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM (SELECT DC_SEGMENT FROM `{C}`.DSN_CONTROLE GROUP BY DC_SEGMENT HAVING "
                  "COUNT(*) <> 2) x"),
              QStringList{"0"});
    const auto sansLibelle = [&](const char* Segment, const char* Colonne, const char* Table) {
        return sql(QStringLiteral("SELECT DISTINCT x.%2 FROM `{D}`.%3 x WHERE x.%2 <> '' AND NOT EXISTS (SELECT 1 FROM "
                                  "`{C}`.DSN_CONTROLE c JOIN `{C}`.LISTE_DSN l ON l.LD_DATATYPE = c.DC_DATATYPE AND "
                                  "l.LD_I_PHASE = c.DC_I_PHASE WHERE c.DC_SEGMENT = '%1' AND c.DC_I_PHASE = 3 AND "
                                  "l.LD_VALEUR = x.%2)")
                       .arg(QLatin1String(Segment), QLatin1String(Colonne), QLatin1String(Table)));
    };
    EXPECT_EQ(sansLibelle("S20.G00.05.001", "DSN_NATURE", "DSN"), QStringList());
    EXPECT_EQ(sansLibelle("S21.G00.40.007", "DECO_NATURE", "DECLARATION_CONTRAT"), QStringList());
    EXPECT_EQ(sansLibelle("S21.G00.30.005", "DS_CIVILITE", "DECLARATION_SALARIE"), QStringList());
    EXPECT_EQ(sansLibelle("S21.G00.78.001", "BA_CODE", "BASE_ASSUJETTIE"), QStringList());
    EXPECT_EQ(sansLibelle("S21.G00.51.011", "REM_TYPE_REM", "REMUNERATION"), QStringList());
    EXPECT_EQ(sql("SELECT DISTINCT COAG_CODE FROM `{D}`.COTISATION_AGREGEE WHERE COAG_CODE NOT IN (SELECT CTP_CODE "
                  "FROM `{C}`.CODE_TYPE_PERS)"),
              QStringList());
}

// A checked work-stoppage or return row whose event differs from its DSN's
// last stoppage declaration (the event code of the declared motive, the
// last day worked, the expected end) is flagged in the console: the demo's
// rows match.
TEST_F(MariaDbDeclarationsDsnDemo, LesEvenementsSuiventLeursArretsDeclares)
{
    const QString p = Generer(1);
    const QString paie = p + "paie_dos001", dsn = p + "dsn_dos001";
    const QString lignes = QStringLiteral(
        "FROM `%1`.donnees_zovivivazud_dsn t WHERE t.DSD_NATURE IN ('04', '05') AND t.DSD_I_ETAT NOT IN (0, 10) AND "
        "t.DSN_ID > 0").arg(paie);
    const QStringList comparees = Lignes(
        QStringLiteral("SELECT t.DSN_ID, a.DAT_MOTIF_DEB, e.ET_CODE, e.EVTS_DATE_DERNIER_JOUR_TRAVAIL, "
                       "LEFT(a.DAT_DATE_DJTP, 8), e.EVTS_DATE_FIN, LEFT(a.DAT_DATE_FIN_PREV, 8) FROM "
                       "`%1`.donnees_zovivivazud_dsn t JOIN `%1`.EVENEMENTS e ON e.EVTS_ID = t.EVTS_ID JOIN "
                       "`%2`.DECLARATION_ARRET_TRAVAIL a ON a.DAT_ID = (SELECT MAX(x.DAT_ID) FROM "
                       "`%2`.DECLARATION_ARRET_TRAVAIL x WHERE x.DSN_ID = t.DSN_ID) WHERE t.DSD_NATURE IN ('04', '05') "
                       "AND t.DSD_I_ETAT NOT IN (0, 10) AND t.DSN_ID > 0")
            .arg(paie, dsn));
    // Every such row has its declaration, those of both parts among them.
    EXPECT_EQ(QString::number(comparees.size()), Valeur(QStringLiteral("SELECT COUNT(*) ") + lignes));
    ASSERT_GE(comparees.size(), 8);
    for (const QString& l : comparees) {
        SCOPED_TRACE(l.toStdString());
        const QStringList c = l.split(u'|');
        EXPECT_EQ(c[1], "01");
        EXPECT_EQ(c[2], "4");
        EXPECT_EQ(c[3].size(), 8);
        EXPECT_EQ(c[3], c[4]);
        EXPECT_EQ(c[5].size(), 8);
        EXPECT_EQ(c[5], c[6]);
    }
}

// The same seed gives the same DSN bases, those of the further files too.
TEST_F(MariaDbDeclarationsDsnDemo, MemeGraineMemesDeclarations)
{
    const QString a = Generer(5, 1), b = Generer(5, 1);
    for (const char* base : {"dsn_dos001", "dsn_dos002", "c_paieqel"}) {
        SCOPED_TRACE(base);
        const QByteArray dumpA = Dump(a + base);
        EXPECT_GT(dumpA.size(), 10000);
        EXPECT_EQ(dumpA, Dump(b + base));
    }
    // DOS002's tracking rows name their headers.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1paie_dos002`.donnees_zovivivazud_dsn t LEFT JOIN "
                                    "`%1dsn_dos002`.DSN d ON d.DSN_ID = t.DSN_ID WHERE t.DSN_ID > 0 AND (d.DSN_ID IS "
                                    "NULL OR d.DSN_NATURE <> t.DSD_NATURE)")
                         .arg(a)),
              "0");
}

// Every demo declaration controls alike stored and as its file: the same
// rules over the same blocks give the same findings, and the file has no
// fault of form.
TEST_F(MariaDbDeclarationsDsnDemo, ChaqueDeclarationSeControleCommeSonFichier)
{
    const QString p = Generer(1);
    TAccesDonneesDsn acces;
    const QString adresse = Banc.Serveur.Host + u':' + QString::number(Banc.Serveur.Port);
    acces.ConnecterCommun(adresse, p + "c_paieqel", Banc.Serveur.User, Banc.Serveur.Password);
    acces.ConnecterDossier(adresse, p + "dsn_dos001", Banc.Serveur.User, Banc.Serveur.Password, QString(), QString());
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QStringList dsns =
        Lignes(QStringLiteral("SELECT DSN_ID, DSN_NATURE, DSN_I_PHASE FROM `%1dsn_dos001`.DSN ORDER BY DSN_ID").arg(p));
    ASSERT_GT(dsns.size(), 20);
    for (const QString& l : dsns) {
        SCOPED_TRACE(l.toStdString());
        const QStringList c = l.split(u'|');
        const qint64 id = c[0].toLongLong();
        QList<TMessageControle> lesStockes = TControleurDsn(acces).Controler(id);
        // The bodies are known by identifiers of the norm's forms, and every
        // block the demo stores starts with its first rubric.
        for (const TMessageControle& m : lesStockes) {
            EXPECT_NE(m.Segment, u"S21.G00.81.002") << m.Msg.toStdString();
            EXPECT_FALSE(m.Msg.contains(u"son bloc ne peut être écrit dans le fichier")) << m.Msg.toStdString();
        }
        // What only the stored rows tell is none of the file's: the notes on
        // OPS payments (an entered amount, an excluded payment).
        lesStockes.removeIf([](const TMessageControle& M) {
            return M.Segment == u"S21.G00.20.005" && M.TypeMsg != TReglesControleDsn::Erreur;
        });
        const QStringList stockes = Constats(lesStockes);
        const TAccesDonneesDsn::TEntite dsn = acces.Recup(*TablesBaseDsn::Table(u"Dsn"), id);
        ASSERT_NE(dsn, nullptr);
        const QString chemin = TGenerateurFichierDsn(acces).Generer(*dsn, dossier.path(), false);
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const TReglesControleDsn regles(acces, c[2].toInt());
        QList<TMessageControle> messages;
        const QStringList forme =
            TControleurFichierDsn::Erreurs(f.readAll(), [&](const TBlocControle& Racine, TErreursBornees&) {
                messages = regles.Controler(Racine, c[1]);
            });
        EXPECT_EQ(forme, QStringList());
        EXPECT_EQ(stockes, Constats(messages));
    }
    acces.Deconnecter();
}

// The bodies are known by identifiers of the norm's forms, the tax office
// has no contract link, and a rubric bound to a reference is a text; a demo
// an older generator made gets them back from the update, once.
TEST_F(MariaDbDeclarationsDsnDemo, UneAncienneDemoRetrouveSesOrganismes)
{
    const QString p = Generer(1);
    const QString dsn = p + "dsn_dos001", commune = p + "c_paieqel";
    const auto sql = [&](const QString& Requete) {
        return QString(Requete).replace("{D}", dsn).replace("{C}", commune);
    };
    const auto etat = [&] {
        QStringList e = Lignes(sql("SELECT CONCAT('caisse ', CAI_LIBELLE, '=', CAI_OPS_ID) FROM `{D}`.CAISSE"));
        e += Lignes(
            sql("SELECT DISTINCT CONCAT('déclarée ', DC_LIBELLE, '=', DC_OPS_ID) FROM `{D}`.DECLARATION_CAISSE"));
        e += Lignes(sql("SELECT CONCAT('liens ', COUNT(*)) FROM `{D}`.DECLARATION_CONTRAT_CAISSE"));
        e += Lignes(sql("SELECT CONCAT(DC_SEGMENT, ' ', DC_I_PHASE, '=', DC_NATURE) FROM `{C}`.DSN_CONTROLE WHERE "
                        "DC_SEGMENT IN ('S21.G00.81.002', 'S21.G00.81.001')"));
        e.sort();
        return e;
    };
    const QStringList neuf = etat();
    QStringList attendus;
    for (const TOrganismePaieDsn& o : TDeclarationsDsnDemo::Organismes())
        attendus << "caisse " + o.Libelle + u'=' + o.OpsId;
    for (const QString& a : attendus)
        EXPECT_TRUE(neuf.contains(a)) << a.toStdString();
    EXPECT_TRUE(neuf.contains("S21.G00.81.002 3=A")) << neuf.join(u'\n').toStdString();
    EXPECT_EQ(Valeur(sql("SELECT COUNT(*) FROM `{D}`.DECLARATION_CONTRAT_CAISSE WHERE TRIM(DCC_REFERENCE) = ''")), "0");

    // As an older generator left them.
    const std::vector<TOrganismePaieDsn>& organismes = TDeclarationsDsnDemo::Organismes();
    for (std::size_t k = 0; k < organismes.size(); ++k) {
        const QString l = Banc.Cnx.Litteral(organismes[k].Libelle);
        Banc.Cnx.Executer(sql("UPDATE `{D}`.CAISSE SET CAI_OPS_ID = 'OPS%1' WHERE CAI_LIBELLE = %2").arg(k + 1).arg(l));
        Banc.Cnx.Executer(
            sql("UPDATE `{D}`.DECLARATION_CAISSE SET DC_OPS_ID = 'OPS%1' WHERE DC_LIBELLE = %2").arg(k + 1).arg(l));
    }
    Banc.Cnx.Executer(sql("INSERT INTO `{D}`.DECLARATION_CONTRAT_CAISSE (DC_ID, DCC_REFERENCE) SELECT DC_ID, '' FROM "
                          "`{D}`.DECLARATION_CAISSE WHERE DC_TYPE_CAISSE = '10'"));
    Banc.Cnx.Executer(sql("UPDATE `{C}`.DSN_CONTROLE SET DC_NATURE = 'N' WHERE DC_SEGMENT = 'S21.G00.81.002'"));
    ASSERT_NE(etat(), neuf);
    TOptionsDemo o;
    o.Prefixe = p;
    EXPECT_GT(TDeclarationsDsnDemo::MettreAJour(Banc.Cnx, o), 0);
    EXPECT_EQ(etat(), neuf);
    EXPECT_EQ(TDeclarationsDsnDemo::MettreAJour(Banc.Cnx, o), 0);
}

// The company's SIREN, the SIRETs of the payroll part's establishments and
// of the payer, the employees' NIRs, as the demo writes them in its payroll
// and DSN bases, pass python-stdnum's checks; the oracle refuses a wrong
// key.
TEST_F(MariaDbDeclarationsDsnDemo, LesSirenSiretEtNirOntLeursCles)
{
    const QString p = Generer(1);
    const QString paie = p + "paie_dos001", dsn = p + "dsn_dos001";
    QStringList cles;
    const auto ajouter = [&](const char* Genre, const QString& Requete) {
        const QStringList valeurs = Lignes(QString(Requete).replace("{P}", paie).replace("{D}", dsn));
        for (const QString& v : valeurs)
            cles << QLatin1StringView(Genre) + u' ' + v;
        return valeurs.size();
    };
    // The DSN part's two establishments keep the numbers the console's
    // tests know them by.
    QStringList autres;
    for (const TEtablissementDemo& e : TPartieDsnDemo::Etablissements(0))
        autres << u'\'' + e.Nic + u'\'';
    EXPECT_GT(ajouter("SIREN", "SELECT ENT_SIREN FROM `{D}`.ENTREPRISE"), 0);
    EXPECT_GT(ajouter("SIREN", "SELECT DISTINCT ETAB_SIREN FROM `{P}`.ETABLISSEMENT"), 0);
    EXPECT_GT(ajouter("SIRET",
                      "SELECT ETAB_SIRET FROM `{P}`.ETABLISSEMENT WHERE ETAB_NIC NOT IN (" + autres.join(u", ") + ")"),
              1);
    EXPECT_GT(ajouter("SIRET",
                      "SELECT CONCAT(n.ENT_SIREN, e.ETA_NIC) FROM `{D}`.ETABLISSEMENT e JOIN `{D}`.ENTREPRISE n "
                      "WHERE e.ETA_NIC NOT IN ("
                          + autres.join(u", ") + ")"),
              1);
    EXPECT_GT(ajouter("SIRET", "SELECT DISTINCT VO_SIRET_PAYEUR FROM `{D}`.VERSEMENT_OPS WHERE VO_SIRET_PAYEUR <> ''"),
              0);
    EXPECT_GT(ajouter("NIR", "SELECT DISTINCT DS_NIR FROM `{D}`.DECLARATION_SALARIE"), 0);
    EXPECT_GT(ajouter("NIR", "SELECT SAL_NIR FROM `{P}`.SALARIE"), 0);
    EXPECT_EQ(qeltest::ClesRefusees(cles), QStringList());
    EXPECT_EQ(qeltest::ClesRefusees({"SIREN 732829321", "SIRET 73282932000075"}),
              (QStringList{"SIREN 732829321", "SIRET 73282932000075"}));
}
