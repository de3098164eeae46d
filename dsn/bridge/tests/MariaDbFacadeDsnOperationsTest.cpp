// The DSN facade's operations on a client file's DSN data, over the
// stand-in component on the private MariaDB server: control counts by
// message type and against the mariadb client's count of the results the
// stand-in's control stored, deletion, declared contracts, work-stoppage
// counts and event comparisons, the short-time-work rows, and the annual
// remuneration reports of a year against the test's own selection of the
// year's declarations.

#include "data/engines/mysql/QELStructureBase.h"
#include "dsn/bridge/tests/FacadeDsnEssai.h"
#include "dsn/model/valeurs/DatesDsn.h"
#include "foundation/runtime/Exception.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/dsn/ServiceQelPaieMemoire.h"

#include <QScopeGuard>
#include <QSet>

#include <gtest/gtest.h>

namespace {

class MariaDbFacadeDsnOperations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!E.Preparer())
            GTEST_SKIP() << "pas de serveur MariaDB";
    }

    // A work-stoppage declaration of the DSN, stored through the service.
    void AjouterArret(qint64 AdrId, qint64 DsnId, const QString& Motif, const QString& Djtp = QStringLiteral("20240305"),
                      const QString& FinPrev = QStringLiteral("20240320"))
    {
        TDeclarationArretTravail d;
        d.SetDsnId(DsnId);
        d.SetMotifDeb(Motif);
        d.SetDateDjtp(ChaineDsnVersDate(Djtp));
        d.SetDateFinPrev(ChaineDsnVersDate(FinPrev));
        E.Environnement(AdrId).Service().AjouterDeclarationArret(d);
    }

    TFacadeDsnEssai E;
};

// The stand-in's control of a made-up declaration: the facade's counts are
// those of the results the control stored, by message type.
TEST_F(MariaDbFacadeDsnOperations, ComptesDuControleSelonLaBase)
{
    E.Environnement(12);
    const TDeclarationDsnConstruite d = E.Bases.Construire(E.Schema(12), TOptionsDeclarationDsn{3, 4, 1, 2024, 3});
    ASSERT_EQ(d.DsnIds.size(), 1);
    const qint64 dsn = d.DsnIds[0];
    // The builder's declaration is clean: one NIR with a wrong key.
    E.Sql(12,
          QStringLiteral("UPDATE DECLARATION_SALARIE SET DS_NIR = '185057505600100' WHERE DSN_ID = %1 ORDER BY "
                         "DS_ID LIMIT 1")
              .arg(dsn));
    qint64 erreurs = -1, averts = -1;
    E.Facade->ObtenirResultCtrl(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", 12, dsn, erreurs, averts);
    const auto compter = [&](int Type) {
        return E.Sql(12, QStringLiteral("SELECT COUNT(*) FROM RESULTAT_CTRL WHERE DSN_ID = %1 AND RC_I_TYPE_MSG = %2")
                             .arg(dsn)
                             .arg(Type))
            .value(0)
            .toLongLong();
    };
    EXPECT_GT(erreurs, 0) << "la déclaration porte l'erreur plantée";
    EXPECT_EQ(erreurs, compter(0));
    EXPECT_EQ(averts, compter(1));
}

// Two errors, one warning and three information lines give 2 and 1, and a
// second control replaces the results the cache held.
TEST_F(MariaDbFacadeDsnOperations, ComptesParTypeDeMessage)
{
    class TServiceControle : public TServiceQelPaieMemoire
    {
    public:
        using TServiceQelPaieMemoire::TServiceQelPaieMemoire;
        void ControlerDsn(const TDsnDossier& Dsn) override
        {
            const auto anciens = RecupResultatCtrlsParDsnId(Dsn.Id());
            for (const auto& r : *anciens)
                SupprimerResultatCtrl(*r);
            using T = TResultatCtrl::TType;
            for (T type : Types) {
                TResultatCtrl r;
                r.SetDsnId(Dsn.Id());
                r.SetTypeMsg(type);
                AjouterResultatCtrl(r);
            }
        }
        QList<TResultatCtrl::TType> Types;
    };
    TServiceControle* service = nullptr;
    E.Facade = std::make_unique<TInternalGestionDsnCom>(
        [&](const TConnexionServiceDsn&, const TClientPrevisualisation* Client) {
            auto s = std::make_unique<TServiceControle>(Client);
            service = s.get();
            return s;
        });
    TEnvironnementDossier& env = E.Environnement(12);
    const qint64 dsn = TBasesServiceCT::AjouterDsn(env.Service(), QStringLiteral("20240301"));
    using T = TResultatCtrl::TType;
    const struct
    {
        const char* Nom;
        QList<T> Types;
        qint64 Erreurs;
        qint64 Averts;
    } Cas[] = {
        {"deux erreurs, un avertissement, trois informations",
         {T::Erreur, T::Information, T::Avertissement, T::Erreur, T::Information, T::Information}, 2, 1},
        {"informations seules", {T::Information, T::Information}, 0, 0},
        {"aucun résultat", {}, 0, 0},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        service->Types = c.Types;
        qint64 erreurs = -1, averts = -1;
        E.Facade->ObtenirResultCtrl(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", 12, dsn, erreurs, averts);
        EXPECT_EQ(erreurs, c.Erreurs);
        EXPECT_EQ(averts, c.Averts);
    }
}

TEST_F(MariaDbFacadeDsnOperations, SuppressionDUneDsn)
{
    const qint64 dsn = E.AjouterDsn(12, QStringLiteral("20240301"));
    const qint64 voisine = E.AjouterDsn(12, QStringLiteral("20240201"));
    E.Facade->SupprimerDsn(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", 12, dsn);
    EXPECT_EQ(E.Sql(12, QStringLiteral("SELECT DSN_ID FROM DSN ORDER BY DSN_ID")), QStringList{QString::number(voisine)});
    // A DSN the data no longer holds: nothing happens.
    EXPECT_NO_THROW(E.Facade->SupprimerDsn(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", 12, dsn));
    EXPECT_EQ(E.Sql(12, QStringLiteral("SELECT COUNT(*) FROM DSN")), QStringList{QStringLiteral("1")});
}

TEST_F(MariaDbFacadeDsnOperations, ContratDeclareDansUneDsn)
{
    E.Environnement(12);
    const TDeclarationDsnConstruite d = E.Bases.Construire(E.Schema(12), TOptionsDeclarationDsn{5, 2, 1, 2024, 3});
    const QString contrat =
        E.Sql(12, QStringLiteral("SELECT CON_ID FROM DECLARATION_CONTRAT WHERE DSN_ID = %1 ORDER BY CON_ID LIMIT 1")
                      .arg(d.DsnIds.value(0)))
            .value(0);
    ASSERT_FALSE(contrat.isEmpty());
    const auto declaree = E.Facade->RecupDeclarationContratParIndex(
        E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", contrat.toLongLong(), 12, d.DsnIds[0]);
    ASSERT_NE(declaree, nullptr);
    EXPECT_EQ(static_cast<const TDeclarationContratDsn&>(*declaree).Declaration().ContratId(), contrat.toLongLong());
    EXPECT_EQ(E.Facade->RecupDeclarationContratParIndex(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403",
                                                        987654, 12, d.DsnIds[0]),
              nullptr);
}

// Stoppages without accident and accidents, over every DSN of the file;
// other motives count in neither.
TEST_F(MariaDbFacadeDsnOperations, ComptesDesArrets)
{
    const struct
    {
        const char* Nom;
        QStringList Motifs;
        bool Resultat;
        int Arrets;
        int Accidents;
    } Cas[] = {
        {"aucune déclaration", {}, false, 0, 0},
        {"motifs 1, 4, 6, 8 et 19", {"01", "04", "06", "08", "19"}, true, 2, 2},
        {"tous les motifs connus", {"01", "02", "03", "04", "05", "06", "07", "09", "19", "99"}, true, 7, 2},
    };
    qint64 adr = 40;
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        ++adr;
        const qint64 mars = E.AjouterDsn(adr, QStringLiteral("20240301"));
        const qint64 avril = E.AjouterDsn(adr, QStringLiteral("20240401"));
        for (int i = 0; i < c.Motifs.size(); ++i)
            AjouterArret(adr, i % 2 ? avril : mars, c.Motifs[i]);
        int arrets = -1, accidents = -1;
        EXPECT_EQ(E.Facade->CompterDsnAt(E.Schema(adr), TFacadeDsnEssai::CodeDossier, "202403", arrets, accidents, adr),
                  c.Resultat);
        EXPECT_EQ(arrets, c.Arrets);
        EXPECT_EQ(accidents, c.Accidents);
    }
}

TEST_F(MariaDbFacadeDsnOperations, MotifsEtCodesDEvenement)
{
    const int Table[][2] = {{1, 4},  {2, 9},   {3, 10},  {4, 11}, {5, 12},
                            {6, 13}, {7, 14},  {9, 16},  {19, 119}, {99, 125}};
    for (const auto& l : Table)
        EXPECT_EQ(TInternalGestionDsnCom::CodeEvtDepuisMotifArret(l[0]), l[1]) << l[0];
    for (int motif : {0, 8, 10, 98, -1}) {
        try {
            TInternalGestionDsnCom::CodeEvtDepuisMotifArret(motif);
            ADD_FAILURE() << motif;
        } catch (const Exception& x) {
            EXPECT_EQ(x.Message(), TInternalGestionDsnCom::MessageMotifInconnu);
        }
    }
}

// The DSN's last stoppage declaration against the file's event: its event
// code, then its last day worked, then its planned end. An event whose code
// or dates are not filled in differs (the console then warns on its row);
// a declaration whose motive cannot be read raises.
TEST_F(MariaDbFacadeDsnOperations, ArretComparEAvecLEvenement)
{
    struct TArret
    {
        const char* Motif;
        const char* Djtp;
        const char* FinPrev;
    };
    const struct
    {
        const char* Nom;
        QList<TArret> Arrets;
        const char* CodeEvt;
        const char* Djtp;
        const char* Fin;
        int Attendu; // 1 true, 0 false, -1 raises
    } Cas[] = {
        {"aucune déclaration", {}, "9", "20240305", "20240320", 1},
        {"motif 1, événement 4, mêmes dates", {{"01", "20240305", "20240320"}}, "4", "20240305", "20240320", 1},
        {"motif 1, événement 9", {{"01", "20240305", "20240320"}}, "9", "20240305", "20240320", 0},
        {"dernier jour travaillé différent", {{"01", "20240305", "20240320"}}, "4", "20240306", "20240320", 0},
        {"fin prévue différente", {{"01", "20240305", "20240320"}}, "4", "20240305", "20240321", 0},
        {"la dernière déclaration compte",
         {{"01", "20240305", "20240320"}, {"04", "20240310", "20240331"}},
         "11",
         "20240310",
         "20240331",
         1},
        {"événement sans code", {{"01", "20240305", "20240320"}}, "", "20240305", "20240320", 0},
        {"événement sans dernier jour travaillé", {{"01", "20240305", "20240320"}}, "4", "", "20240320", 0},
        {"événement sans fin", {{"01", "20240305", "20240320"}}, "4", "20240305", "", 0},
        {"motif inconnu", {{"08", "20240305", "20240320"}}, "4", "20240305", "20240320", -1},
        {"motif qui n'est pas un nombre", {{"AT", "20240305", "20240320"}}, "4", "20240305", "20240320", -1},
    };
    qint64 adr = 60;
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        ++adr;
        const qint64 dsn = E.AjouterDsn(adr, QStringLiteral("20240301"));
        for (const TArret& a : c.Arrets)
            AjouterArret(adr, dsn, QString::fromLatin1(a.Motif), QString::fromLatin1(a.Djtp),
                         QString::fromLatin1(a.FinPrev));
        const auto evt = E.Commune->OuvrirLecture(
            QStringLiteral("SELECT '%1' AS ET_CODE, '%2' AS EVTS_DATE_DERNIER_JOUR_TRAVAIL, '%3' AS EVTS_DATE_FIN")
                .arg(QLatin1StringView(c.CodeEvt), QLatin1StringView(c.Djtp), QLatin1StringView(c.Fin)));
        const auto verifier = [&] {
            return E.Facade->VerifierSiDsnAtCorrect(evt.get(), adr, dsn, E.Schema(adr), TFacadeDsnEssai::CodeDossier,
                                                    "202403");
        };
        if (c.Attendu < 0)
            EXPECT_THROW(verifier(), Exception);
        else
            EXPECT_EQ(verifier(), c.Attendu == 1);
    }
}

// The console hands the facade its events table, positioned on the row's
// event: the payroll base's EVENEMENTS as its structure file makes it
// carries the event code the comparison reads.
TEST_F(MariaDbFacadeDsnOperations, ArretComparEAvecLaTableDesEvenementsDuDossier)
{
    const QString paie = E.Bases.Serveur.CreateScratchDatabase(QStringLiteral("paie"));
    const auto supprimer = qScopeGuard([&] { E.Bases.Serveur.DropDatabase(paie); });
    QELStructureBase::CreerOuCompleterFichier(E.Bases.Cnx, paie, TBasesServiceCT::FichierBase("DB_PAIE.STRUCT"));
    E.Bases.Sql(paie,
                QStringLiteral("INSERT INTO EVENEMENTS (EVTS_ID, CTT_ID, ET_CODE, "
                               "EVTS_DATE_DERNIER_JOUR_TRAVAIL, EVTS_DATE_FIN) VALUES (1, 5, '4', '20240305', "
                               "'20240320'), (2, 5, '9', '20240305', '20240320'), (3, 5, '', '20240305', '')"));
    const qint64 dsn = E.AjouterDsn(12, QStringLiteral("20240301"));
    AjouterArret(12, dsn, QStringLiteral("01"));
    const auto base = E.OuvrirBase(paie);
    const struct
    {
        int Evenement;
        bool Attendu;
    } Cas[] = {{1, true}, {2, false}, {3, false}};
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Evenement);
        const auto evenement =
            base->OuvrirLecture(QStringLiteral("SELECT * FROM EVENEMENTS WHERE EVTS_ID = %1").arg(c.Evenement));
        ASSERT_FALSE(evenement->Eof());
        EXPECT_EQ(E.Facade->VerifierSiDsnAtCorrect(evenement.get(), 12, dsn, E.Schema(12), TFacadeDsnEssai::CodeDossier,
                                                   "202403"),
                  c.Attendu);
    }
}

// The rows are copied into the environment (the list given stays the
// caller's) and shown with the export's file name; a second call replaces
// them.
TEST_F(MariaDbFacadeDsnOperations, LignesDActivitePartielle)
{
    TListeLigneActivitePartielle lignes;
    for (int i = 1; i <= 3; ++i)
        lignes.append({QStringLiteral("18507751234560%1").arg(i), QStringLiteral("Nom %1").arg(i),
                       QStringLiteral("Prénom %1").arg(i), QStringLiteral("62"), 12.5 * i, -1, 35, 1, QString()});
    E.Facade->AfficherActivitePartielle(lignes, QStringLiteral("/tmp/ap.xml"), E.Schema(12),
                                        TFacadeDsnEssai::CodeDossier, "202403", 12);
    ASSERT_EQ(E.Fenetres.LignesVues.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(E.Fenetres.LignesVues[i].SalCodeNir, lignes[i].SalCodeNir);
        EXPECT_EQ(E.Fenetres.LignesVues[i].SalPrenom, lignes[i].SalPrenom);
        EXPECT_EQ(E.Fenetres.LignesVues[i].DisTxHoraire, lignes[i].DisTxHoraire);
        EXPECT_EQ(E.Fenetres.LignesVues[i].DisNbheuresAvantMes, -1);
    }
    EXPECT_EQ(E.Fenetres.NomsFichiers, QStringList{QStringLiteral("/tmp/ap.xml")});
    E.Facade->AfficherActivitePartielle(lignes.mid(2), QStringLiteral("/tmp/ap2.xml"), E.Schema(12),
                                        TFacadeDsnEssai::CodeDossier, "202403", 12);
    EXPECT_EQ(E.Facade->Environnement(12)->ActPartListe().size(), 1);
    EXPECT_EQ(E.Facade->Environnement(12)->ActPartListe()[0].SalCodeNir, lignes[2].SalCodeNir);
}

// The headers the service answers for 2024 run from December 2023 to
// December 2024; by the establishment's fiscal offset the reports keep the
// unlinked monthly declarations of the establishment of December 2023 and
// January to November (dfConstant), of those thirteen months (dfAbandon and
// dfSans) or of January to November (dfAdoption). A linked chain reports
// the employees of its last declaration, and an employee declared in
// several of them gets one report.
TEST_F(MariaDbFacadeDsnOperations, RemunerationsAnnuellesSelonLeDecalageFiscal)
{
    TPrevisualisationDsnEnregistreuse* apercu = nullptr;
    EnregistrerPrevisualisationDsn([&] {
        auto p = std::make_unique<TPrevisualisationDsnEnregistreuse>();
        apercu = p.get();
        return p;
    });
    const auto oublier = qScopeGuard([] { EnregistrerPrevisualisationDsn({}); });

    E.Environnement(12);
    // December 2023 to January 2025.
    const TDeclarationDsnConstruite d = E.Bases.Construire(E.Schema(12), TOptionsDeclarationDsn{7, 13, 14, 2023, 12});
    ASSERT_EQ(d.DsnIds.size(), 14);
    const auto sql = [&](const QString& R) { return E.Sql(12, R); };
    const QStringList dsns = sql(QStringLiteral("SELECT DSN_ID FROM DSN ORDER BY DSN_DATE_MOIS, DSN_ID"));
    const QStringList salaries =
        sql(QStringLiteral("SELECT DISTINCT SAL_ID FROM DECLARATION_SALARIE ORDER BY SAL_ID"));
    ASSERT_EQ(dsns.size(), 14);
    ASSERT_GE(salaries.size(), 13);
    // Each declaration declares one employee of its own (January 2025 that
    // of December 2023); January's is also declared in February.
    for (int i = 0; i < dsns.size(); ++i)
        sql(QStringLiteral("DELETE FROM DECLARATION_SALARIE WHERE DSN_ID = %1 AND SAL_ID NOT IN (%2, %3)")
                .arg(dsns[i], salaries[i % 13], i == 2 ? salaries[1] : salaries[i % 13]));
    const QString salarieDecembre = salaries[0];
    // None linked but August, which replaces April; May is not a monthly
    // declaration.
    sql(QStringLiteral("UPDATE DSN SET DSN_DSN_LIEE_ID = 0"));
    sql(QStringLiteral("UPDATE DSN SET DSN_NATURE = '04' WHERE DSN_ID = %1").arg(dsns[5]));
    sql(QStringLiteral("UPDATE DSN SET DSN_DSN_LIEE_ID = %1 WHERE DSN_ID = %2").arg(dsns[4], dsns[8]));
    sql(QStringLiteral("DELETE FROM ETABLISSEMENT_MILLESIME WHERE ETMI_I_ANNEE = 2024"));
    sql(QStringLiteral("INSERT INTO ETABLISSEMENT_MILLESIME (ETMI_I_ANNEE, ETMI_I_DECAL_FISCAL, ETA_ID) "
                       "VALUES (2024, 0, %1)")
            .arg(d.EtablissementId));

    using TDecalage = TEtablissementMillesime::TDecalageFiscal;
    const struct
    {
        const char* Nom;
        TDecalage Decalage;
        const char* Premier; // months kept, "YYYYMM"
        const char* Dernier;
        int Salaries;
        bool DecembrePrecedent;
    } Cas[] = {
        {"dfSans", TDecalage::dfSans, "202312", "202412", 11, true},
        {"dfConstant", TDecalage::dfConstant, "202312", "202411", 10, true},
        {"dfAbandon", TDecalage::dfAbandon, "202312", "202412", 11, true},
        {"dfAdoption", TDecalage::dfAdoption, "202401", "202411", 9, false},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        sql(QStringLiteral("UPDATE ETABLISSEMENT_MILLESIME SET ETMI_I_DECAL_FISCAL = %1 WHERE ETMI_I_ANNEE = 2024")
                .arg(static_cast<int>(c.Decalage)));
        const qsizetype executionsAvant = apercu ? apercu->Executions().size() : 0;

        E.Facade->AfficherRemunerationAnnuelle(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202412", 12, 2024);

        // The test's own selection: the unlinked monthly declarations of the
        // establishment in the offset's months, each followed along its
        // links among the thirteen months.
        const QString annee = QStringLiteral("LEFT(DSN_DATE_MOIS, 6) BETWEEN '202312' AND '202412'");
        QStringList retenues = sql(QStringLiteral("SELECT DSN_ID FROM DSN WHERE LEFT(DSN_DATE_MOIS, 6) BETWEEN '%1' "
                                                  "AND '%2' AND DSN_DSN_LIEE_ID = 0 AND ETA_ID = %3 AND "
                                                  "DSN_NATURE = '01'")
                                       .arg(QLatin1StringView(c.Premier), QLatin1StringView(c.Dernier))
                                       .arg(d.EtablissementId));
        for (QString& id : retenues)
            for (QStringList suivante;
                 !(suivante =
                       sql(QStringLiteral("SELECT DSN_ID FROM DSN WHERE DSN_DSN_LIEE_ID = %1 AND %2").arg(id, annee)))
                      .isEmpty();)
                id = suivante[0];
        const QStringList attendus =
            sql(QStringLiteral("SELECT DISTINCT SAL_ID FROM DECLARATION_SALARIE WHERE DSN_ID IN (%1) ORDER BY SAL_ID")
                    .arg(retenues.join(u',')));
        ASSERT_EQ(attendus.size(), c.Salaries) << "sans mai ni août, avril remplacée par août";
        EXPECT_EQ(attendus.contains(salarieDecembre), c.DecembrePrecedent);

        ASSERT_NE(apercu, nullptr);
        ASSERT_EQ(apercu->Executions().size(), executionsAvant + 1);
        const auto& execution = apercu->Executions().back();
        EXPECT_TRUE(execution.AvecRappels);
        EXPECT_TRUE(execution.EclaterDansGed);
        QStringList vus;
        for (const auto& etat : execution.Etats) {
            EXPECT_EQ(etat.TypeEdition, 1);
            EXPECT_TRUE(etat.Libelle.startsWith(QStringLiteral("Rémunérations annuelles 2024 ")))
                << etat.Libelle.toStdString();
            EXPECT_TRUE(etat.Criteres.startsWith(QStringLiteral("ETA_ID=%1;SAL_ID=").arg(d.EtablissementId)));
            vus << etat.Criteres.section(QStringLiteral("SAL_ID="), 1);
        }
        std::sort(vus.begin(), vus.end(),
                  [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
        EXPECT_EQ(vus, attendus);
    }
}

TEST_F(MariaDbFacadeDsnOperations, RemunerationsAnnuellesSansDeclaration)
{
    qeltest::MessagesCaptures messages;
    E.Environnement(12);
    E.Bases.Construire(E.Schema(12), TOptionsDeclarationDsn{7, 2, 1, 2024, 3});
    E.Facade->AfficherRemunerationAnnuelle(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", 12, 2030);
    EXPECT_EQ(messages.Messages, QStringList{TInternalGestionDsnCom::MessageAucuneInformation});
}

} // namespace
