/*
 * Checks how a key change or a deletion in a parent table is carried to its child tables, with a
 * fake engine standing in for the real database. A test queues the rows that the child-key query
 * should return, runs the cascade, then compares the statements the engine recorded as committed
 * (Validees) or sent (Envoyees) and the calls it logged in order (Journal). The fixture's data set
 * plays the current record: its CODE_SAL is the key after the change, while the key before it is
 * passed apart as "CODE_SAL=OLD".
 */
#include "data/tests/OutilsDonnees.h"

#include "data/database/QELDataSet.h"
#include "data/database/DeclarationIntegrite.h"
#include "data/database/TableIntegrite.h"

using namespace qeltest;

namespace {

// SALARIES (CODE_SAL) <- CONTRATS (CODE_SAL, NUM_CONTRAT) <- AVENANTS
// (CODE_SAL, NUM_CONTRAT, NUM_AV).
class Cascades : public TestAvecMoteursFactices
{
protected:
    void SetUp() override
    {
        TestAvecMoteursFactices::SetUp();
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_PAIE_CASCADE.STRUCT")),
                     "#STRUCTURE - VERSION:1\n"
                     "SALARIES;CODE_SAL;VARCHAR;10;N;O;\n"
                     "SALARIES;NOM;VARCHAR;30;O;N;\n"
                     "CONTRATS;CODE_SAL;VARCHAR;10;N;O;\n"
                     "CONTRATS;NUM_CONTRAT;INTEGER;4;N;O;\n"
                     "AVENANTS;CODE_SAL;VARCHAR;10;N;O;\n"
                     "AVENANTS;NUM_CONTRAT;INTEGER;4;N;O;\n"
                     "AVENANTS;NUM_AV;INTEGER;4;N;O;\n"
                     "#TABLES\n"
                     "SALARIES\nCONTRATS\nAVENANTS\n");
        Base = NouvelleBase(QStringLiteral("PAIE_CASCADE"));
        Base->Open();
        M = Factice(*Base);
        // A rule gives a table, its key columns separated by semicolons and, for a child, its
        // parent. Each child key begins with its parent's whole key, so a new CODE_SAL has to
        // reach both lower levels.
        TDeclarationIntegrite()
            .Ajouter(QStringLiteral("SALARIES"), QStringLiteral("CODE_SAL"))
            .Ajouter(QStringLiteral("CONTRATS"), QStringLiteral("CODE_SAL;NUM_CONTRAT"), QStringLiteral("SALARIES"))
            .Ajouter(QStringLiteral("AVENANTS"), QStringLiteral("CODE_SAL;NUM_CONTRAT;NUM_AV"),
                     QStringLiteral("CONTRATS"))
            .Appliquer(Base.get());

        Salaries.AjouterChamp(ftString, QStringLiteral("CODE_SAL"), 10);
        Salaries.AjouterChamp(ftString, QStringLiteral("NOM"), 30);
        Salaries.Open();
        Salaries.AppendRecord({QStringLiteral("NEW"), QStringLiteral("Martin")});
    }

    // Builds the rows the fake engine returns: Cles("OLD", 2) gives (OLD, 1) and (OLD, 2), and a
    // count of 0 gives the columns without rows. Both values are strings, yet the expected SQL
    // quotes only CODE_SAL, so quoting cannot come from the variant's type.
    static TResultatFactice Cles(const QString& Code, int Nombre)
    {
        TResultatFactice r{{QStringLiteral("CODE_SAL"), QStringLiteral("NUM_CONTRAT")}, {}};
        for (int i = 1; i <= Nombre; ++i)
            r.Lignes << QVariantList{Code, QString::number(i)};
        return r;
    }

    std::unique_ptr<TQELDataBase> Base;
    // Plain pointer obtained from Base in SetUp; the fixture does not delete it.
    TQELMoteurFactice* M = nullptr;
    TDataSetTable Salaries{QStringLiteral("Salaries")};
};

TEST_F(Cascades, UneCleModifieeAtteintChaqueNiveau)
{
    // These two contracts are why AVENANTS gets two updates, one per contract key, while CONTRATS
    // needs just one.
    M->AjouterResultat(QStringLiteral("FROM CONTRATS"), Cles(QStringLiteral("OLD"), 2));
    // NOM is listed before the key on purpose: the order of this list must not decide the order of
    // the writes.
    Base->ModificationCascade(&Salaries, {QStringLiteral("NOM"), QStringLiteral("CODE_SAL")},
                              {QStringLiteral("CODE_SAL=OLD")}, {});
    EXPECT_EQ(M->Validees,
              (QStringList{QStringLiteral("UPDATE SALARIES SET CODE_SAL='NEW' WHERE (CODE_SAL='OLD')"),
                           QStringLiteral("UPDATE CONTRATS SET CODE_SAL='NEW' WHERE (CODE_SAL='OLD')"),
                           QStringLiteral("UPDATE AVENANTS SET CODE_SAL='NEW', NUM_CONTRAT=1 WHERE (CODE_SAL='OLD' "
                                          "AND NUM_CONTRAT=1)"),
                           QStringLiteral("UPDATE AVENANTS SET CODE_SAL='NEW', NUM_CONTRAT=2 WHERE (CODE_SAL='OLD' "
                                          "AND NUM_CONTRAT=2)")}));
    // The other fields are written after the key, on the record's new key.
    EXPECT_EQ(M->Journal.filter(QStringLiteral("Modifier|")), QStringList{QStringLiteral("Modifier|Salaries|NOM|")});
    // indexOf gives -1 for an absent entry, which would satisfy this comparison; the check of
    // Validees above covers an absent UPDATE.
    EXPECT_GT(
        M->Journal.indexOf(QStringLiteral("Modifier|Salaries|NOM|")),
        M->Journal.indexOf(QStringLiteral("EnvoyerRequete|UPDATE SALARIES SET CODE_SAL='NEW' WHERE (CODE_SAL='OLD')")));
    EXPECT_FALSE(Base->BlocTransactionnelActif());
}

TEST_F(Cascades, UneRegleQuiEchoueNeLaissePasDeBlocOuvert)
{
    M->AjouterResultat(QStringLiteral("FROM CONTRATS"), Cles(QStringLiteral("OLD"), 2));
    // The failure is planted at the lowest level, after the SALARIES and CONTRATS updates. An
    // empty Validees therefore shows that those two were undone as well.
    M->EchouerSur(QStringLiteral("UPDATE AVENANTS"), QStringLiteral("Table verrouillée"));
    EXPECT_EQ(MessageDe([&] {
                  Base->ModificationCascade(&Salaries, {QStringLiteral("CODE_SAL")}, {QStringLiteral("CODE_SAL=OLD")},
                                            {});
              }),
              QStringLiteral("Table verrouillée"));
    EXPECT_FALSE(Base->BlocTransactionnelActif());
    EXPECT_TRUE(M->Validees.isEmpty());

    // Inside the caller's block, the whole block goes.
    Base->DebutBlocTransactionnel();
    // This insert belongs to the caller, not to the cascade, and must disappear with the rest when
    // the later cascade fails.
    M->EnvoyerRequete(QStringLiteral("INSERT INTO JOURNAL VALUES (1)"));
    // The deletion sends no UPDATE AVENANTS, so the planted failure does not touch it and the
    // caller's block stays usable for the next call.
    EXPECT_EQ(MessageDe([&] { Base->SuppressionCascade(&Salaries); }), QStringLiteral("<aucune exception>"));
    EXPECT_EQ(MessageDe([&] {
                  Base->ModificationCascade(&Salaries, {QStringLiteral("CODE_SAL")}, {QStringLiteral("CODE_SAL=OLD")},
                                            {});
              }),
              QStringLiteral("Table verrouillée"));
    EXPECT_FALSE(Base->BlocTransactionnelActif());
    EXPECT_TRUE(M->Validees.isEmpty());
}

TEST_F(Cascades, SansCleModifieeLeMoteurEcritSeul)
{
    // NOM is not part of the key, so no old key value is needed and the engine's own update is
    // enough, without SQL or a transaction block.
    Base->ModificationCascade(&Salaries, {QStringLiteral("NOM")}, {}, {});
    EXPECT_TRUE(M->Envoyees.isEmpty());
    EXPECT_EQ(M->Journal.filter(QStringLiteral("Modifier|")), QStringList{QStringLiteral("Modifier|Salaries|NOM|")});
    EXPECT_FALSE(M->Journal.contains(QStringLiteral("DebutBlocTransactionnel")));

    // Once a key column is among the changed fields, its old value is required to find the rows;
    // the empty list raises the error.
    EXPECT_EQ(MessageDe([&] { Base->ModificationCascade(&Salaries, {QStringLiteral("CODE_SAL")}, {}, {}); }),
              QStringLiteral("Valeur de la clé primaire introuvable !"));
    EXPECT_FALSE(Base->BlocTransactionnelActif());

    // A table without rules goes straight to the engine.
    TDataSetTable autre(QStringLiteral("AUTRE"));
    autre.AjouterChamp(ftString, QStringLiteral("X"), 5);
    autre.Open();
    Base->ModificationCascade(&autre, {QStringLiteral("X")}, {QStringLiteral("X=a")}, {});
    Base->SuppressionCascade(&autre);
    EXPECT_EQ(M->Journal.mid(M->Journal.size() - 2),
              (QStringList{QStringLiteral("Modifier|AUTRE|X|X=a"), QStringLiteral("Supprimer|AUTRE")}));
}

TEST_F(Cascades, SuppressionEnProfondeurDAbord)
{
    // The deletion takes its key from the current record, so the record is moved from NEW to A
    // first.
    Salaries.Edit();
    Salaries.SetFieldValue(QStringLiteral("CODE_SAL"), QStringLiteral("A"));
    Salaries.Post();
    M->AjouterResultat(QStringLiteral("FROM CONTRATS"), Cles(QStringLiteral("A"), 2));
    Base->SuppressionCascade(&Salaries);
    // Children go before parents. The AVENANTS condition is built from the contract keys, so these
    // have to be read while the contracts still exist.
    EXPECT_EQ(M->Validees,
              (QStringList{QStringLiteral("DELETE * FROM AVENANTS WHERE (CODE_SAL='A' AND NUM_CONTRAT=1) OR "
                                          "(CODE_SAL='A' AND NUM_CONTRAT=2)"),
                           QStringLiteral("DELETE * FROM CONTRATS WHERE (CODE_SAL='A')"),
                           QStringLiteral("DELETE * FROM SALARIES WHERE (CODE_SAL='A')")}));
    EXPECT_FALSE(M->Journal.contains(QStringLiteral("Supprimer|Salaries")));
    EXPECT_FALSE(Base->BlocTransactionnelActif());
}

TEST_F(Cascades, LesClesPassentParLotsDeDeuxCents)
{
    struct Cas
    {
        int Lignes;
        int SuppressionsAvenants;
    };
    // No referring row: no statement without condition.
    const Cas cas[] = {{450, 3}, {400, 2}, {1, 1}, {0, 0}};
    for (const Cas& c : cas) {
        // Validees accumulates over the calls, so it is emptied to count each case alone.
        M->Validees.clear();
        M->AjouterResultat(QStringLiteral("FROM CONTRATS"), Cles(QStringLiteral("NEW"), c.Lignes));
        Base->SuppressionCascade(&Salaries);
        EXPECT_EQ(M->Validees.filter(QStringLiteral("FROM AVENANTS")).size(), c.SuppressionsAvenants) << c.Lignes;
        EXPECT_EQ(M->Validees.last(), QStringLiteral("DELETE * FROM SALARIES WHERE (CODE_SAL='NEW')"));
    }
}

TEST_F(Cascades, UneCleInchangeeNeDonneRienEtUneCleIncoherenteEstRefusee)
{
    TTableIntegrite* contrats = Base->RelationsIntegrites()->Regle(QStringLiteral("CONTRATS"));
    // A fatal assertion, because the pointer is dereferenced just below.
    ASSERT_NE(contrats, nullptr);
    EXPECT_NO_THROW(contrats->Modifier(QStringLiteral("x£¤1"), QStringLiteral("x£¤1")));
    EXPECT_TRUE(M->Envoyees.isEmpty());
    // "x£¤1" holds two values and "z" only one. The mismatch is found before any statement is
    // sent.
    EXPECT_EQ(MessageDe([&] { contrats->Modifier(QStringLiteral("x£¤1"), QStringLiteral("z")); }),
              QStringLiteral("Modification impossible : le nombre de données diffèrent"));
    EXPECT_TRUE(M->Envoyees.isEmpty());
}

} // namespace
