// Progress tracking through the wrapper and the stand-in: nothing is
// written before Applique, Applique writes everything in one transaction,
// a value keeps its count or its amount, follow-ups come ACS then ARS; the
// rows are read back with the mariadb client.
#include "clientbridge/standin/tests/AnnuaireEssai.h"
#include "clientbridge/wrappers/AvancementOrsaClientBase.h"
#include "testsupport/ClientMariaDb.h"

using namespace Qt::StringLiterals;

namespace {

class MariaDbAvancement : public AnnuaireEssai
{
protected:
    void SetUp() override
    {
        AnnuaireEssai::SetUp();
        Remplir(u"mdp"_s);
        Avancement = std::make_unique<TAvancementOrsaClientBase>();
        ASSERT_TRUE(Avancement->Connecter(u"C9"_s, u"mdp"_s, AdresseServeur, Base));
    }
    void TearDown() override
    {
        Avancement.reset();
        AnnuaireEssai::TearDown();
    }
    // The family PAIE with its codes BUL and MAS.
    void Declarer()
    {
        ASSERT_TRUE(Avancement->AjouterFamille(u"PAIE"_s, u"Paie"_s, 20, 1));
        ASSERT_TRUE(Avancement->AjouterCode(u"PAIE"_s, u"BUL"_s, u"Bulletins"_s, u"Bulletins calculés"_s, true, false));
        ASSERT_TRUE(Avancement->AjouterCode(u"PAIE"_s, u"MAS"_s, u"Masse"_s, QString(), false, false));
    }
    int Valeur(const QString& Code, const QString& Periode, int Nombre, qint64 Montant,
               const QString& Infent = QString())
    {
        return Avancement->AjouterValeur(Code, Periode, u"00012"_s, QString(), Nombre, QString(), u"20240405"_s, Infent,
                                         3, 4, u"URSSAF"_s, Montant);
    }

    std::unique_ptr<TAvancementOrsaClientBase> Avancement;
};

} // namespace

TEST_F(MariaDbAvancement, ToutEstEcritParAppliqueSeulement)
{
    ASSERT_TRUE(Avancement->DefinirCodeDossier(u"DOSX"_s));
    Declarer();
    EXPECT_EQ(Valeur(u"BUL"_s, u"202403"_s, 5, 0), 0);
    EXPECT_EQ(Valeur(u"MAS"_s, u"202403"_s, 5, 125000), 0);
    EXPECT_EQ(Valeur(u"BUL"_s, u"202404"_s, 6, 0, u"INF-1"_s), 0);
    const QString valeurs = u"SELECT ADR_CODE, CODE_PROD, AAAAMM, NIC, IFNULL(NB_REALISE, 'null'), "
                            "IFNULL(MONTANT, 'null') FROM AVC_VALEUR ORDER BY CODE_PROD, AAAAMM"_s;
    EXPECT_EQ(Lignes(valeurs), QStringList());
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM AVC_FAMILLE"_s), QStringList{u"0"_s});

    ASSERT_TRUE(Avancement->Applique()) << Avancement->MessageErreurComplet().toStdString();
    EXPECT_EQ(Lignes(valeurs),
              (QStringList{u"DOSX\tBUL\t202403\t00012\t5\tnull"_s, u"DOSX\tBUL\t202404\t00012\t6\tnull"_s,
                           u"DOSX\tMAS\t202403\t00012\tnull\t12.5000"_s}));
    EXPECT_EQ(Lignes(u"SELECT CODE, LIBELLE, TYPE, SOUS_TYPE FROM AVC_FAMILLE"_s), QStringList{u"PAIE\tPaie\t20\t1"_s});
    EXPECT_EQ(Lignes(u"SELECT CODE_PROD, NIC_OBLIGATOIRE, JOURNAL_OBLIGATOIRE FROM AVC_CODE ORDER BY 1"_s),
              (QStringList{u"BUL\t-1\t0"_s, u"MAS\t0\t0"_s}));
    // Two follow-ups for the value with a sending, in the order ACS, ARS.
    EXPECT_EQ(Lignes(u"SELECT CODE_PROD, AAAAMM, TYPE_SUIVI, ID_INFENT, ETAT_SUIVI, DESTINATAIRE FROM AVC_SUIVI "
                     "ORDER BY ORDRE"_s),
              (QStringList{u"BUL\t202404\t1\tINF-1\t3\tURSSAF"_s, u"BUL\t202404\t2\tINF-1\t4\tURSSAF"_s}));

    // Declared again, a value replaces the stored one, its follow-ups with it.
    EXPECT_EQ(Valeur(u"BUL"_s, u"202404"_s, 9, 0), 0);
    EXPECT_EQ(Avancement->ModifierACS(u"INF-1"_s, u"URSSAF"_s, 8, u"vu"_s), 0);
    ASSERT_TRUE(Avancement->Applique());
    EXPECT_EQ(Lignes(u"SELECT NB_REALISE FROM AVC_VALEUR WHERE CODE_PROD = 'BUL' AND AAAAMM = '202404'"_s),
              QStringList{u"9"_s});
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM AVC_SUIVI"_s), QStringList{u"0"_s});
    EXPECT_TRUE(Avancement->ListErreur().isEmpty()) << Avancement->ListErreur().join(u'\n').toStdString();
}

TEST_F(MariaDbAvancement, UnAppliqueEnEchecNeLaisseAucuneLigne)
{
    ASSERT_TRUE(Avancement->DefinirCodeDossier(u"DOSX"_s));
    Declarer();
    EXPECT_EQ(Valeur(u"BUL"_s, u"202403"_s, 5, 0, u"INF-2"_s), 0);
    // The follow-ups come last: their table gone, the families, codes and
    // values written before them must be rolled back.
    Cnx.Executer(u"RENAME TABLE AVC_SUIVI TO AVC_SUIVI_ABSENT"_s);
    EXPECT_FALSE(Avancement->Applique());
    EXPECT_FALSE(Avancement->MessageErreur().isEmpty());
    Cnx.Executer(u"RENAME TABLE AVC_SUIVI_ABSENT TO AVC_SUIVI"_s);
    for (const QString& table : {u"AVC_FAMILLE"_s, u"AVC_CODE"_s, u"AVC_VALEUR"_s, u"AVC_SUIVI"_s})
        EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM "_s + table), QStringList{u"0"_s}) << table.toStdString();
    // What was queued is still there for another try.
    ASSERT_TRUE(Avancement->Applique());
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM AVC_SUIVI"_s), QStringList{u"2"_s});
}

TEST_F(MariaDbAvancement, PeriodesIncorrectesEtDossierManquant)
{
    // Before a client file is chosen every add fails with its line.
    EXPECT_FALSE(Avancement->AjouterFamille(u"PAIE"_s, u"Paie"_s, 20, 1));
    EXPECT_EQ(Valeur(u"BUL"_s, u"202403"_s, 1, 0), TAvancementOrsaClientBase::ResultatEchec);
    // A file of a firm the collaborator cannot see is refused.
    EXPECT_FALSE(Avancement->DefinirCodeDossier(u"DOSY"_s));
    EXPECT_FALSE(Avancement->MessageErreur().isEmpty());
    ASSERT_TRUE(Avancement->DefinirCodeDossier(u"DOSX"_s));
    Declarer();
    struct Cas
    {
        QString Periode;
        int Attendu;
    };
    for (const Cas& c : {Cas{u"2024-03"_s, 3}, Cas{u"202413"_s, 3}, Cas{QString(), 3}, Cas{u"20240"_s, 3},
                         Cas{u"202400"_s, 3}, Cas{u"202412"_s, 0}})
        EXPECT_EQ(Valeur(u"BUL"_s, c.Periode, 1, 0), c.Attendu) << c.Periode.toStdString();
    // An unknown code is refused by the component: no error line.
    EXPECT_EQ(Valeur(u"XXX"_s, u"202412"_s, 1, 0), 1);
    EXPECT_EQ(Avancement->SupprimerValeurs(u"PAIE"_s, u"BUL"_s, u"2024"_s, u"202412"_s),
              TAvancementOrsaClientBase::ResultatEchec);
    EXPECT_EQ(Avancement->ListErreur(),
              (QStringList{u"AjouterFamille: PAIE | Paie"_s, u"AjouterValeur: BUL | 202403"_s,
                           u"AjouterValeur: BUL | 2024-03"_s, u"AjouterValeur: BUL | 202413"_s,
                           u"AjouterValeur: BUL | "_s, u"AjouterValeur: BUL | 20240"_s,
                           u"AjouterValeur: BUL | 202400"_s, u"SupprimerValeurs: PAIE | BUL"_s}));
    ASSERT_TRUE(Avancement->Applique());
    EXPECT_EQ(Lignes(u"SELECT AAAAMM FROM AVC_VALEUR"_s), QStringList{u"202412"_s});
}

TEST_F(MariaDbAvancement, SuppressionsAppliquees)
{
    ASSERT_TRUE(Avancement->DefinirCodeDossier(u"DOSX"_s));
    Declarer();
    for (const QString& periode : {u"202401"_s, u"202402"_s, u"202403"_s})
        EXPECT_EQ(Valeur(u"BUL"_s, periode, 1, 0), 0);
    EXPECT_EQ(Valeur(u"MAS"_s, u"202401"_s, 0, 10000), 0);
    ASSERT_TRUE(Avancement->Applique());
    EXPECT_EQ(Avancement->SupprimerValeurs(u"PAIE"_s, u"BUL"_s, u"202402"_s, u"202403"_s), 0);
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM AVC_VALEUR"_s), QStringList{u"4"_s});
    ASSERT_TRUE(Avancement->Applique());
    EXPECT_EQ(Lignes(u"SELECT CODE_PROD, AAAAMM FROM AVC_VALEUR ORDER BY 1, 2"_s),
              (QStringList{u"BUL\t202401"_s, u"MAS\t202401"_s}));
    EXPECT_TRUE(Avancement->SupprimerValeur(u"MAS"_s));
    EXPECT_EQ(Avancement->SupprimerCodeFamille(u"PAIE"_s), 0);
    ASSERT_TRUE(Avancement->Applique());
    EXPECT_EQ(Lignes(u"SELECT CODE_PROD FROM AVC_VALEUR"_s), QStringList{u"BUL"_s});
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM AVC_CODE"_s), QStringList{u"0"_s});
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM AVC_FAMILLE"_s), QStringList{u"0"_s});
}
