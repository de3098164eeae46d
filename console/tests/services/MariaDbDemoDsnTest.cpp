// The demo's DSN part on the private server: DOS001's DSN base and its OPS
// payments, the establishments whose schemes the monthly creation reads
// from contracts or from memberships, the work stoppage and bootstrap rows,
// the payroll part's rows left as they were, and progress counters the
// console's own recount leaves unchanged. Rows are read with the mariadb
// client.

#include "console/gestion/GestionDSD.h"
#include "console/gestion/GestionPeriode.h"
#include "console/tests/services/BasesConsoleMariaDb.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PartieDsnDemo.h"
#include "demo/generateur/PartiePaieDemo.h"

#include <QRegularExpression>

using qeltest::BasesConsoleMariaDb;

namespace {

constexpr int AdrDos001 = 1000;
constexpr int AdrDos002 = 1001;

class MariaDbDemoDsn : public BasesConsoleMariaDb
{
protected:
    TOptionsDemo Options() { return OptionsDemo(5, 2, 8, 3); }
    void Executer(std::unique_ptr<TPartieDemo> Partie)
    {
        TGenerateurDemo g(Options());
        g.Ajouter(std::move(Partie));
        g.Executer(Cnx);
    }
    QStringList Paie(const QString& Requete) { return Client(Nom("paie_dos001"), Requete); }
    QStringList Sup(const QString& Requete) { return Client(Nom("c_zovivivazud_paie"), Requete); }
    int Etab(const char* Nic)
    {
        return ValeurClient(Nom("paie_dos001"),
                            QStringLiteral("SELECT ETAB_ID FROM ETABLISSEMENT WHERE ETAB_NIC = '%1'").arg(Nic))
            .toInt();
    }
    // The payroll part's rows of DOS001, then of DOS002, up to the highest
    // identifiers it wrote.
    QStringList LignesPaie(const QList<int>& Max)
    {
        const char* requetes[] = {
            "SELECT * FROM ETABLISSEMENT WHERE ETAB_ID <= %1 ORDER BY ETAB_ID",
            "SELECT * FROM CONTRAT WHERE CTT_ID <= %1 ORDER BY CTT_ID",
            "SELECT * FROM DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_ID <= %1 ORDER BY DSB_ID",
            "SELECT * FROM donnees_zovivivazud_dsn WHERE DSD_ID <= %1 ORDER BY DSD_ID",
            "SELECT * FROM EVENEMENTS WHERE EVTS_ID <= %1 ORDER BY EVTS_ID",
        };
        QStringList lignes;
        for (int i = 0; i < 5; ++i)
            lignes += Paie(QString::fromLatin1(requetes[i]).arg(Max[i]));
        lignes += Client(Nom("paie_dos002"), QStringLiteral("SELECT * FROM donnees_zovivivazud_dsn ORDER BY DSD_ID"));
        return lignes;
    }
};

const QString LireAvancement = QStringLiteral(
    "SELECT ADR_ID, AD_PERIODE, AD_I_NB_SAL, AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, AD_NB_BUL_VALIDER, "
    "AD_NB_BUL_VIRER, AD_NB_BUL_A_VIRER, AD_NB_DSN_ACCEPTER, AD_NB_DSN_TOTAL FROM AVANCEMENT_DOSSIER ORDER BY "
    "ADR_ID, AD_PERIODE");

} // namespace

TEST_F(MariaDbDemoDsn, LaPartieDsnSAjouteAuxDonneesDePaie)
{
    Executer(std::make_unique<TPartiePaieDemo>());
    QList<int> max;
    for (const char* r :
         {"SELECT MAX(ETAB_ID) FROM ETABLISSEMENT", "SELECT MAX(CTT_ID) FROM CONTRAT",
          "SELECT MAX(DSB_ID) FROM DONNEES_ZOVIVIVAZUD_BULLETIN", "SELECT MAX(DSD_ID) FROM donnees_zovivivazud_dsn",
          "SELECT COALESCE(MAX(EVTS_ID), 0) FROM EVENEMENTS"})
        max << ValeurClient(Nom("paie_dos001"), QString::fromLatin1(r)).toInt();
    ASSERT_EQ(max.size(), 5);
    EXPECT_GT(max[3], 0);
    const QStringList paie = LignesPaie(max);
    const QStringList avancementDos002 = Sup(LireAvancement).filter(QRegularExpression("^1001\\|"));

    Executer(std::make_unique<TPartieDsnDemo>());
    ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);

    // The payroll part's rows and DOS002's counters as they were.
    EXPECT_EQ(LignesPaie(max), paie);
    EXPECT_EQ(Sup(LireAvancement).filter(QRegularExpression("^1001\\|")), avancementDos002);

    // Only DOS001 has a DSN base, with payments in the open period and the
    // one before.
    EXPECT_EQ(Sup(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME IN ('%1', "
                                 "'%2')")
                      .arg(Nom("dsn_dos001"), Nom("dsn_dos002"))),
              QStringList{Nom("dsn_dos001")});
    EXPECT_EQ(Client(Nom("dsn_dos001"), "SELECT LEFT(VO_DATE_PAIMENT, 6), COUNT(*) FROM VERSEMENT_OPS GROUP BY 1"),
              QStringList({"202402|3", "202403|4"}));

    // Counters: the console's recount finds what the demo wrote.
    const QStringList avancement = Sup(LireAvancement);
    TGestionPeriode::MajAVANCMENT_DOSSIER("DOS001", AdrDos001, false);
    TGestionPeriode::MajAVANCMENT_DOSSIER("DOS002", AdrDos002, false);
    EXPECT_EQ(Sup(LireAvancement), avancement);

    // Work stoppage (an accepted row, one to calculate) and bootstrap rows.
    const int agricole = Etab("00092");
    const int sansContrat = Etab("00091");
    ASSERT_GT(agricole, 0);
    ASSERT_GT(sansContrat, 0);
    EXPECT_EQ(Paie(QStringLiteral("SELECT DSD_NATURE, DSD_PERIODE, DSD_I_ETAT, EVTS_ID <> 0 FROM "
                                  "donnees_zovivivazud_dsn WHERE ETAB_ID = %1 AND DSD_NATURE <> '01' ORDER BY DSD_ID")
                       .arg(agricole)),
              QStringList({"04|202402|120|1", "04|202403|10|1", "08|202403|10|0"}));

    // The monthly creation reads the scheme from the contracts ("300": the
    // whole scope to the MSA) or, without contracts, from the bodies of the
    // memberships, one of which only the common base knows: both schemes.
    EXPECT_TRUE(TGestionDSD::CreerDSNMensuelle("DOS001", agricole, "202403", AdrDos001, false, false));
    EXPECT_TRUE(TGestionDSD::CreerDSNMensuelle("DOS001", sansContrat, "202403", AdrDos001, false, false));
    EXPECT_EQ(Paie(QStringLiteral("SELECT ETAB_ID = %1, DSD_CHAMP, DSD_DEPOT, DSD_I_ETAT FROM "
                                  "donnees_zovivivazud_dsn WHERE DSD_PERIODE = '202403' AND DSD_NATURE = '01' AND "
                                  "ETAB_ID IN (%1, %2) ORDER BY DSD_ID")
                       .arg(agricole)
                       .arg(sansContrat)),
              QStringList({"1|01|02|10", "0|03|01|10", "0|02|02|10"}));

    // The payments synthesis of a February row reads February's payments,
    // of a March row March's (the fund paid nothing is left out).
    const auto synthese = [&](const char* Periode) {
        const int id = ValeurClient(Nom("paie_dos001"),
                                    QStringLiteral("SELECT MIN(DSD_ID) FROM donnees_zovivivazud_dsn WHERE ETAB_ID = %1 "
                                                   "AND DSD_NATURE = '01' AND DSD_PERIODE = '%2'")
                                        .arg(agricole)
                                        .arg(Periode))
                           .toInt();
        TGestionDSD::AjouterSyntheseVersementsOPS("DOS001", id);
        QStringList lignes = ValeurClient(Nom("paie_dos001"),
                                          QStringLiteral("SELECT REPLACE(DSD_MEMO_COMMENTAIRE, '\\r\\n', '#') FROM "
                                                         "donnees_zovivivazud_dsn WHERE DSD_ID = %1")
                                              .arg(id))
                                 .split(u'#');
        for (QString& l : lignes)
            l = l.section(QStringLiteral(" : "), 0, 0);
        return lignes;
    };
    EXPECT_EQ(
        synthese("202402"),
        QStringList({"Synthèse des versements OPS :", "URSSAF Centre-Val de Loire", "AGIRC-ARRCO", "Mutuelle santé"}));
    EXPECT_EQ(synthese("202403"),
              QStringList({"Synthèse des versements OPS :", "URSSAF Centre-Val de Loire", "AGIRC-ARRCO"}));
}
