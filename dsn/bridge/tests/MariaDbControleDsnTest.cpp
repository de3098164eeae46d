// The stand-in's control of a stored DSN: faults planted in a builder's
// declaration made clean come back as exactly their messages, read with the
// mariadb client; run on the component's own data access and through the
// bridge data service (ControlerDsn under its wait, the results read back
// through the service too).
#include "dsn/bridge/standin/controle/ControleurDsn.h"
#include "dsn/bridge/standin/regles/ReglesDsn.h"
#include "testsupport/dsn/DeclarationDsnEssai.h"

#include <algorithm>

namespace {

// A fault: the statement that picks its record in DSN %1, the statement
// that plants it on that record %2, and the messages it must give on it.
struct TFaute
{
    const char* Nom;
    const char* Cible;
    const char* Plantage;
    const char* Segment;
    std::vector<int> Types;
    // Another rubric the fault shows on, as an error on the same record.
    const char* AutreSegment = nullptr;
};

const char* const DsVersement =
    "SELECT MIN(VO_ID) FROM VERSEMENT_OPS v JOIN DECLARATION_CAISSE d ON d.DC_ID = v.DC_ID WHERE d.DSN_ID = %1";

const TFaute Fautes[] = {
    {"clé du NIR",
     "SELECT MIN(DS_ID) FROM DECLARATION_SALARIE WHERE DSN_ID = %1",
     "UPDATE DECLARATION_SALARIE SET DS_NIR = '185077512345699' WHERE DS_ID = %2",
     "S21.G00.30.001",
     {0}},
    {"rubrique obligatoire absente",
     "SELECT MAX(DS_ID) FROM DECLARATION_SALARIE WHERE DSN_ID = %1",
     "UPDATE DECLARATION_SALARIE SET DS_NOM_FAM = '' WHERE DS_ID = %2",
     "S21.G00.30.002",
     {0}},
    {"date qui n'existe pas",
     "SELECT MIN(DS_ID) FROM DECLARATION_SALARIE WHERE DSN_ID = %1",
     "UPDATE DECLARATION_SALARIE SET DS_NAISSANCE_DATE = '20230230' WHERE DS_ID = %2",
     "S21.G00.30.006",
     {0}},
    {"clé du SIRET",
     "SELECT ETA_ID FROM DSN WHERE DSN_ID = %1",
     "UPDATE ETABLISSEMENT SET ETA_NIC = '00075' WHERE ETA_ID = %2",
     "S21.G00.11.001",
     {0},
     // The head office sends: its SIRET is the sender's too.
     "S10.G00.01.002"},
    {"code hors de sa liste",
     "SELECT MIN(DECO_ID) FROM DECLARATION_CONTRAT WHERE DSN_ID = %1",
     "UPDATE DECLARATION_CONTRAT SET DECO_NATURE = '99' WHERE DECO_ID = %2",
     "S21.G00.40.007",
     {0}},
    // An individual contribution of the DSN joins the slip's contract link
    // with an amount its aggregated contributions do not add up to.
    {"bordereau hors de son total",
     "SELECT MIN(BC_ID) FROM BORDEREAU_COTISATION b JOIN DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = b.DCC_ID "
     "JOIN DECLARATION_CAISSE d ON d.DC_ID = l.DC_ID WHERE d.DSN_ID = %1",
     "UPDATE COTISATION_PROPORTIONNELLE SET CP_R_COT_MONTANT_SAISI = 987654.32, "
     "DCC_ID = (SELECT DCC_ID FROM BORDEREAU_COTISATION WHERE BC_ID = %2) WHERE CP_B_EXCLURE = 0 AND BA_ID IN "
     "(SELECT b.BA_ID FROM BASE_ASSUJETTIE b JOIN VERSEMENT v ON v.VER_ID = b.VER_ID WHERE v.DSN_ID = %1 AND "
     "b.BA_B_EXCLURE = 0) ORDER BY CP_ID LIMIT 1",
     "S21.G00.22.005",
     {0}},
    // An entered amount off its components: the sum's error and the
    // entered amount's warning.
    {"versement hors de ses composants",
     DsVersement,
     "UPDATE VERSEMENT_OPS SET VO_R_MONTANT_SAISI = 1.5 WHERE VO_ID = %2",
     "S21.G00.20.005",
     {0, 1}},
    {"versement exclu",
     "SELECT MAX(VO_ID) FROM VERSEMENT_OPS v JOIN DECLARATION_CAISSE d ON d.DC_ID = v.DC_ID WHERE d.DSN_ID = %1",
     "UPDATE VERSEMENT_OPS SET VO_B_EXCLURE = 1, VO_R_MONTANT_SAISI = 1.5 WHERE VO_ID = %2",
     "S21.G00.20.005",
     {2}},
};

// A statement of the table with the DSN for %1 and the record for %2.
QString Requete(const char* Modele, qint64 Dsn, const QString& Cible = QString())
{
    return QString::fromUtf8(Modele)
        .replace(QStringLiteral("%1"), QString::number(Dsn))
        .replace(QStringLiteral("%2"), Cible);
}

// True: through the bridge data service.
class MariaDbControleDsn : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        TOptionsDeclarationDsn o;
        o.Graine = 5;
        o.NombreSalaries = 4;
        o.NombreDsn = 2;
        ASSERT_TRUE(Essai.Preparer(o)) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        Dsn = Essai.Declaration.DsnIds.value(0);
        Voisine = Essai.Declaration.DsnIds.value(1);
        Essai.Definir(QStringLiteral("S21.G00.30.002"), QStringLiteral("Nom de famille"), QStringLiteral("O"),
                      QStringLiteral("A"), QString(), 1, 80);
        // The builder's list S21.G00.40.007 of phase 3 holds 01 and 04.
        Essai.Definir(QStringLiteral("S21.G00.40.007"), QStringLiteral("Nature du contrat"), QStringLiteral("O"),
                      QStringLiteral("E"), QStringLiteral("S21.G00.40.007"), 2, 2);
        Essai.MettreEnConformite();
        if (GetParam())
            Service = Essai.Bases.Creer(Essai.Base);
    }
    void TearDown() override
    {
        Service.reset();
        Essai.Liberer();
    }

    void Controler(qint64 DsnId)
    {
        if (!Service) {
            TControleurDsn(Essai.Acces).Controler(DsnId);
            return;
        }
        TDsnDossier dsn;
        dsn.SetId(DsnId);
        Service->ControlerDsn(dsn);
    }

    // Segment|CibleId|TypeMsg of the DSN's stored messages, sorted.
    QStringList Resultats(qint64 DsnId)
    {
        QStringList l = Essai.Sql(QStringLiteral("SELECT RC_SEGMENT, RC_CIBLE_ID, RC_I_TYPE_MSG FROM RESULTAT_CTRL "
                                                 "WHERE DSN_ID = %1")
                                      .arg(DsnId));
        l.sort();
        return l;
    }

    TDeclarationDsnEssai Essai;
    std::unique_ptr<TServiceQelPaieCT> Service;
    qint64 Dsn = 0;
    qint64 Voisine = 0;
};

} // namespace

// A clean declaration gives no message, and its control leaves the other
// DSN's messages alone.
TEST_P(MariaDbControleDsn, UneDeclarationPropreNaPasDErreur)
{
    const QString voisine = Essai.Valeur(QStringLiteral("SELECT COUNT(*) FROM RESULTAT_CTRL WHERE DSN_ID = %1").arg(Voisine));
    ASSERT_NE(voisine, QStringLiteral("0"));
    ASSERT_NE(Resultats(Dsn), QStringList());
    Controler(Dsn);
    EXPECT_EQ(Resultats(Dsn), QStringList());
    EXPECT_EQ(Essai.Valeur(QStringLiteral("SELECT COUNT(*) FROM RESULTAT_CTRL WHERE DSN_ID = %1").arg(Voisine)),
              voisine);
}

// Each planted fault gives its messages on its rubric and record, and
// nothing else does; a second control, one fault mended, replaces them.
TEST_P(MariaDbControleDsn, LesFautesPlanteesDonnentLeursMessages)
{
    QStringList attendus;
    QString cibleNir;
    for (const TFaute& f : Fautes) {
        SCOPED_TRACE(f.Nom);
        const QString cible = Essai.Valeur(Requete(f.Cible, Dsn));
        ASSERT_FALSE(cible.isEmpty());
        ASSERT_NE(cible, QStringLiteral("NULL"));
        Essai.Sql(Requete(f.Plantage, Dsn, cible));
        for (const int type : f.Types)
            attendus.append(QStringLiteral("%1|%2|%3").arg(QLatin1StringView(f.Segment), cible).arg(type));
        if (f.AutreSegment)
            attendus.append(QStringLiteral("%1|%2|0").arg(QLatin1StringView(f.AutreSegment), cible));
        if (QLatin1StringView(f.Segment) == QLatin1StringView("S21.G00.30.001"))
            cibleNir = cible;
    }
    attendus.sort();
    Controler(Dsn);
    EXPECT_EQ(Resultats(Dsn), attendus);
    if (Service) {
        // What the declaration window reads again after the control.
        QStringList lus;
        const auto resultats = Service->RecupResultatCtrlsParDsnId(Dsn);
        for (const auto& r : *resultats)
            lus.append(QStringLiteral("%1|%2|%3").arg(r->Segment()).arg(r->CibleId()).arg(r->TypeMsgInt()));
        lus.sort();
        EXPECT_EQ(lus, attendus);
    }
    // Every message is readable and leads to its rubric.
    EXPECT_EQ(Essai.Valeur(QStringLiteral("SELECT COUNT(*) FROM RESULTAT_CTRL WHERE DSN_ID = %1 AND (RC_MSG = '' OR "
                                          "RC_SEGMENT_CDC <> RC_SEGMENT)")
                               .arg(Dsn)),
              QStringLiteral("0"));
    EXPECT_EQ(Essai.Valeur(QStringLiteral("SELECT RC_MSG FROM RESULTAT_CTRL WHERE DSN_ID = %1 AND RC_SEGMENT = "
                                          "'S21.G00.30.001'")
                               .arg(Dsn)),
              QStringLiteral("S21.G00.30.001 : ") + ReglesDsn::ErreurNir(QStringLiteral("185077512345699")));

    Essai.Sql(QStringLiteral("UPDATE DECLARATION_SALARIE SET DS_NIR = '%1' WHERE DS_ID = %2")
                  .arg(TDeclarationDsnEssai::Nir, cibleNir));
    Controler(Dsn);
    attendus.removeAll(QStringLiteral("S21.G00.30.001|%1|0").arg(cibleNir));
    EXPECT_EQ(Resultats(Dsn), attendus);
}

// A slip whose individual contributions add up to its aggregated ones is
// not an error, to the cent.
TEST_P(MariaDbControleDsn, UnBordereauEgalASesCotisationsPasse)
{
    const QString bordereau = Essai.Valeur(Requete(Fautes[5].Cible, Dsn));
    const QString total = Essai.Valeur(
        QStringLiteral("SELECT SUM(COALESCE(COAG_R_COT_MONTANT_SAISI, COAG_R_COT_MONTANT_CALC)) FROM "
                       "COTISATION_AGREGEE WHERE BC_ID = %1")
            .arg(bordereau));
    Essai.Sql(Requete(Fautes[5].Plantage, Dsn, bordereau).replace(QStringLiteral("987654.32"), total));
    Controler(Dsn);
    EXPECT_EQ(Resultats(Dsn), QStringList());
}

// A DSN that is not stored is refused and nothing is written.
TEST_P(MariaDbControleDsn, UneDsnAbsenteEstRefusee)
{
    const QStringList avant = Resultats(Dsn);
    EXPECT_THROW(Controler(Voisine + 1000), Exception);
    EXPECT_EQ(Resultats(Dsn), avant);
}

// The tool's version for the phases it knows; another phase is refused,
// which the declaration window shows as unknown.
TEST_P(MariaDbControleDsn, VersionDeLOutilParPhase)
{
    const auto version = [this](int Phase) {
        return Service ? Service->VersionControleurDsn(Phase) : TReglesControleDsn::VersionControleur(Phase);
    };
    for (const int phase : {1, 2, 3}) {
        SCOPED_TRACE(phase);
        EXPECT_EQ(version(phase) / 100, phase);
    }
    for (const int phase : {0, 4}) {
        SCOPED_TRACE(phase);
        EXPECT_THROW(version(phase), Exception);
    }
}

INSTANTIATE_TEST_SUITE_P(Appel, MariaDbControleDsn, ::testing::Bool(), TDeclarationDsnEssai::NomAppel);
