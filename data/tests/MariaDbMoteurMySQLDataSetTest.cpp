// The MySQL engine filling datasets and writing their records back, on the
// private server: the statements the table and query datasets send.
#include "BaseMariaDbTest.h"
#include "data/datasets/Field.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/tables/QELQuery.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using qeltest::BaseMariaDb;
using qeltest::TDataSetTable;

class MariaDbMoteurMySQLDataSet : public BaseMariaDb
{
protected:
    void SetUp() override
    {
        BaseMariaDb::SetUp();
        ASSERT_TRUE(Dossier.isValid());
        Db = OuvrirBaseLogique(QStringLiteral("PAIE"), Dossier.path(),
                               "#STRUCTURE - VERSION:1\n"
                               "SALARIE;ID;AUTOINC;4;N;O;\n"
                               "SALARIE;MATRICULE;VARCHAR;10;N;O;\n"
                               "SALARIE;NOM;VARCHAR;40;O;N;\n"
                               "SALARIE;SALAIRE;FLOAT;8;O;N;0\n"
                               "SALARIE;ENTREE;DATETIME;8;O;N;\n"
                               "SALARIE;CADRE;BOOLEAN;1;O;N;FAUX\n"
                               "#INDEX\n"
                               "SALARIE;PK_SALARIE;P;ID;A\n"
                               "SALARIE;UK_MAT;U;MATRICULE;A\n"
                               "#TABLES\n"
                               "SALARIE\n");
        Moteur = dynamic_cast<TQELMoteurMySQL*>(Db->Moteur());
        ASSERT_NE(Moteur, nullptr);
        Moteur->EnvoyerRequete(QStringLiteral(
            "CREATE TABLE SALARIE (ID INT AUTO_INCREMENT PRIMARY KEY, MATRICULE VARCHAR(10) NOT NULL, NOM VARCHAR(40),"
            " SALAIRE DECIMAL(12,4), ENTREE DATETIME, CADRE BIGINT, UNIQUE KEY UK_MAT (MATRICULE))"));
        Moteur->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM, SALAIRE, ENTREE, CADRE) VALUES "
                                              "('M001', 'Dupont  ', 2500.5, '2024-03-05 10:00:00', 1), "
                                              "('M002', ' ', 1800, '0000-00-00 00:00:00', 0), "
                                              "('M003', NULL, NULL, NULL, NULL)"));
    }
    void TearDown() override
    {
        Db.reset();
        BaseMariaDb::TearDown();
    }

    std::unique_ptr<TDataSetTable> TableSalarie()
    {
        auto T = std::make_unique<TDataSetTable>(QStringLiteral("SALARIE"));
        T->SetDataBase(Db.get());
        Db->CreerChampsPersistantsTable(T.get(), QStringLiteral("SALARIE"));
        T->SetChampAutoInc(Db->ObtenirChampAutoInc(QStringLiteral("SALARIE")));
        T->SetChampsClePrimaire(Db->ObtenirChampsClePrimaire(QStringLiteral("SALARIE")));
        return T;
    }

    QTemporaryDir Dossier;
    std::unique_ptr<TQELDataBase> Db;
    TQELMoteurMySQL* Moteur = nullptr;
};

TEST_F(MariaDbMoteurMySQLDataSet, UneRequeteCreeSesChampsEtLitSesLignes)
{
    TQELDataSet R;
    R.SetDataBase(Db.get());
    Moteur->ExecuterSQL(&R,
                        QStringLiteral("SELECT ID, MATRICULE, NOM, SALAIRE, ENTREE, CADRE, 'x' AS X, NOW() AS N "
                                       "FROM SALARIE ORDER BY ID"),
                        true, false, false, false);
    ASSERT_TRUE(R.Active());
    ASSERT_EQ(R.RecordCount(), 3);
    struct Attendu
    {
        const char* Nom;
        TFieldType Type;
        int Taille;
        bool Requis;
    };
    const Attendu Champs[] = {
        {"ID", ftInteger, 0, true},
        {"MATRICULE", ftString, 10, true},
        {"NOM", ftString, 40, false},
        {"SALAIRE", ftFloat, 0, false},
        {"ENTREE", ftDateTime, 0, false},
        // A 64-bit column the structure declares Boolean.
        {"CADRE", ftBoolean, 0, false},
        {"X", ftString, 1, true},
    };
    for (const Attendu& A : Champs) {
        TField* F = R.FindField(QString::fromLatin1(A.Nom));
        ASSERT_NE(F, nullptr) << A.Nom;
        EXPECT_EQ(F->DataType(), A.Type) << A.Nom;
        if (A.Taille) {
            EXPECT_EQ(F->Size(), A.Taille) << A.Nom;
        }
        EXPECT_EQ(F->Required(), A.Requis) << A.Nom;
    }
    R.First();
    EXPECT_EQ(R.FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Dupont"));
    EXPECT_DOUBLE_EQ(R.FieldByName(QStringLiteral("SALAIRE"))->AsFloat(), 2500.5);
    EXPECT_DOUBLE_EQ(R.FieldByName(QStringLiteral("ENTREE"))->AsDateTime(),
                     EncodeDate(2024, 3, 5) + EncodeTime(10, 0, 0, 0));
    EXPECT_TRUE(R.FieldByName(QStringLiteral("CADRE"))->AsBoolean());
    R.Next();
    // A single blank stays; a zero date is 0.
    EXPECT_EQ(R.FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral(" "));
    EXPECT_DOUBLE_EQ(R.FieldByName(QStringLiteral("ENTREE"))->AsDateTime(), 0.0);
    EXPECT_FALSE(R.FieldByName(QStringLiteral("CADRE"))->AsBoolean());
    R.Next();
    for (const char* Nom : {"NOM", "SALAIRE", "ENTREE", "CADRE"})
        EXPECT_TRUE(R.FieldByName(QString::fromLatin1(Nom))->IsNull()) << Nom;
}

TEST_F(MariaDbMoteurMySQLDataSet, LesBlancsDeFinSontGardesQuandOnLeDemande)
{
    TQELDataSet R;
    R.SetDataBase(Db.get());
    R.SetListeChampsIgnorerTrimRight({QStringLiteral("NOM")});
    Moteur->ExecuterSQL(&R, QStringLiteral("SELECT NOM, MATRICULE FROM SALARIE WHERE ID = 1"), true, false, false,
                        false);
    EXPECT_EQ(R.FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Dupont  "));
}

// Dates, date-times with and without fractions, times (beyond 24 h too)
// and zero dates, each checked against the day count the server itself
// computes from the same value.
TEST_F(MariaDbMoteurMySQLDataSet, LesDatesEtHeuresLuesValentCeQueCompteLeServeur)
{
    Moteur->EnvoyerRequete(QStringLiteral("CREATE TABLE MOMENTS (ID INT PRIMARY KEY, D DATE, DH DATETIME, "
                                          "DHF DATETIME(6), H TIME, HF TIME(3))"));
    Moteur->EnvoyerRequeteSansAdaptation(QStringLiteral(
        "INSERT INTO MOMENTS VALUES "
        "(1, '2024-02-29', '2024-02-29 23:59:59', '2024-02-29 23:59:59.999999', '23:59:59', '00:00:00.001'), "
        "(2, '1899-12-30', '1899-12-30 00:00:00', '1900-01-01 12:00:00.5', '100:30:15', '838:59:59.999'), "
        "(3, '0001-01-01', '9999-12-31 23:59:59', '2000-06-15 08:30:00.000001', '00:00:00', '12:34:56.789'), "
        "(4, '0000-00-00', '0000-00-00 00:00:00', '0000-00-00 10:20:30.25', NULL, NULL)"));
    TQELDataSet lu;
    Moteur->ExecuterSQL(&lu, QStringLiteral("SELECT ID, D, DH, DHF, H, HF FROM MOMENTS ORDER BY ID"), true, false,
                        false, false);
    // The server's own count: days since 30/12/1899 plus the fraction of a
    // day (in double precision); a zero date counts its time alone.
    QList<QList<bool>> nulls;
    const QList<QStringList> attendus = NouvelleConnexion()->Lignes(
        QStringLiteral(
            "SELECT ID, %1, %2, %3, CAST(TIME_TO_SEC(H) AS DOUBLE) / 86400, CAST(TIME_TO_SEC(HF) AS DOUBLE) / 86400 FROM MOMENTS ORDER BY ID")
            .arg(QStringLiteral("IF(D = '0000-00-00', 0, DATEDIFF(D, '1899-12-30'))"),
                 QStringLiteral("IF(DH = '0000-00-00 00:00:00', 0, DATEDIFF(DH, '1899-12-30'))"
                                " + CAST(TIME_TO_SEC(DH) AS DOUBLE) / 86400"),
                 QStringLiteral("IF(YEAR(DHF) = 0, 0, DATEDIFF(DHF, '1899-12-30'))"
                                " + CAST(TIME_TO_SEC(TIME(DHF)) AS DOUBLE) / 86400")),
        &nulls);
    ASSERT_EQ(lu.RecordCount(), attendus.size());
    lu.First();
    for (qsizetype r = 0; r < attendus.size(); ++r) {
        const QStringList& ligne = attendus[r];
        for (int c = 1; c < 6; ++c) {
            SCOPED_TRACE(QStringLiteral("ligne %1, colonne %2").arg(ligne[0]).arg(c).toStdString());
            TField* champ = lu.Fields(c);
            if (nulls[r][c]) {
                EXPECT_TRUE(champ->IsNull());
                continue;
            }
            EXPECT_NEAR(champ->AsDateTime(), ligne[c].toDouble(), 1e-9);
        }
        lu.Next();
    }
}

// Texts that repeat (codes, labels) and texts that do not, more of them than
// the engine keeps shared: each row reads its own value, trimmed as before.
TEST_F(MariaDbMoteurMySQLDataSet, LesTextesRepetesOuNonSontLusLigneParLigne)
{
    Moteur->EnvoyerRequete(QStringLiteral("CREATE TABLE TEXTES (ID INT PRIMARY KEY, CODE VARCHAR(10), "
                                          "LIBRE VARCHAR(20), BLANC VARCHAR(5))"));
    Moteur->EnvoyerRequeteSansAdaptation(
        QStringLiteral("INSERT INTO TEXTES SELECT seq, CONCAT('C', seq MOD 7, '  '), CONCAT('Libre é', seq), "
                       "IF(seq MOD 2 = 0, ' ', 'x  ') FROM seq_1_to_6000"));
    TQELDataSet lu;
    Moteur->ExecuterSQL(&lu, QStringLiteral("SELECT ID, CODE, LIBRE, BLANC FROM TEXTES ORDER BY ID"), true, false,
                        false, false);
    ASSERT_EQ(lu.RecordCount(), 6000);
    int erreurs = 0;
    for (lu.First(); !lu.Eof(); lu.Next()) {
        const int id = lu.Fields(0)->AsInteger();
        if (lu.Fields(1)->AsString() != QStringLiteral("C%1").arg(id % 7)
            || lu.Fields(2)->AsString() != QStringLiteral("Libre é%1").arg(id)
            || lu.Fields(3)->AsString() != (id % 2 == 0 ? QStringLiteral(" ") : QStringLiteral("x")))
            ++erreurs;
    }
    EXPECT_EQ(erreurs, 0);
}

TEST_F(MariaDbMoteurMySQLDataSet, UneTableSOuvreEtEcritSesEnregistrements)
{
    auto T = TableSalarie();
    Moteur->OuvrirTable(T.get());
    ASSERT_EQ(T->RecordCount(), 3);

    // Insert: the new id comes back into the record.
    T->Append();
    T->FieldByName(QStringLiteral("MATRICULE"))->SetAsString(QStringLiteral("M004"));
    T->FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("O'Brien \"\\\""));
    T->FieldByName(QStringLiteral("SALAIRE"))->SetAsFloat(1234.5);
    T->FieldByName(QStringLiteral("ENTREE"))->SetAsDateTime(EncodeDate(2023, 12, 31) + EncodeTime(23, 59, 58, 0));
    T->FieldByName(QStringLiteral("CADRE"))->SetAsBoolean(true);
    Moteur->Ajouter(T.get(), {});
    T->Post();
    const int Id = T->FieldByName(QStringLiteral("ID"))->AsInteger();
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT MAX(ID) FROM SALARIE")), QStringList{QString::number(Id)});
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT NOM, SALAIRE, ENTREE, CADRE FROM SALARIE WHERE MATRICULE = 'M004'")),
              QStringList{"O'Brien \"\\\"|1234.5000|2023-12-31 23:59:58|1"});

    // Update of the changed fields by the old key.
    T->Edit();
    T->FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("Martin"));
    Moteur->Modifier(T.get(), QStringLiteral("NOM"), {}, {});
    T->Post();
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT NOM FROM SALARIE WHERE ID = ") + QString::number(Id)),
              QStringList{"Martin"});

    Moteur->Supprimer(T.get());
    EXPECT_TRUE(LireLignes(QStringLiteral("SELECT NOM FROM SALARIE WHERE ID = ") + QString::number(Id)).isEmpty());
}

TEST_F(MariaDbMoteurMySQLDataSet, ChargerEnregistrementParCle)
{
    auto T = TableSalarie();
    T->Open();
    EXPECT_TRUE(Moteur->ChargerEnregistrement(T.get(), QStringLiteral("MATRICULE"), {QStringLiteral("M002")}));
    ASSERT_EQ(T->RecordCount(), 1);
    EXPECT_EQ(T->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    // None: false, nothing added.
    EXPECT_FALSE(Moteur->ChargerEnregistrement(T.get(), QStringLiteral("MATRICULE"), {QStringLiteral("M' OR '1'='1")}));
    EXPECT_EQ(T->RecordCount(), 1);
    // Two: refused, nothing added.
    Moteur->EnvoyerRequete(QStringLiteral("UPDATE SALARIE SET NOM = 'Double' WHERE ID < 3"));
    try {
        Moteur->ChargerEnregistrement(T.get(), QStringLiteral("NOM"), {QStringLiteral("Double")});
        FAIL() << "plusieurs lignes acceptées";
    } catch (const TQELDALException& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
    }
    EXPECT_EQ(T->RecordCount(), 1);
}

TEST_F(MariaDbMoteurMySQLDataSet, DetailEtReference)
{
    auto T = TableSalarie();
    Moteur->RenseignerTableDetail(T.get(), QStringLiteral("ID"), {3});
    ASSERT_EQ(T->RecordCount(), 1);
    EXPECT_EQ(T->FieldByName(QStringLiteral("MATRICULE"))->AsString(), QStringLiteral("M003"));

    auto Source = TableSalarie();
    Source->Open();
    std::unique_ptr<TQELDataSet> Reference(Moteur->ObtenirDataSetReference(Source.get(), QStringLiteral("ID")));
    Moteur->RecupererEnregistrements(Source.get(), Reference.get(), QStringLiteral("ID"),
                                     {QStringLiteral("1"), QStringLiteral("2")});
    ASSERT_EQ(Reference->RecordCount(), 2);
    Reference->First();
    const int Nom = Source->FieldByName(QStringLiteral("NOM"))->Index();
    const int NomRef = Reference->FieldByName(QStringLiteral("NOM"))->Index();
    EXPECT_EQ(Moteur->ObtenirValeurChamp(Source.get(), Reference.get(), Nom, NomRef),
              QVariant(QStringLiteral("Dupont")));
}

TEST_F(MariaDbMoteurMySQLDataSet, DetruireLaTableDuJeuDeDonnees)
{
    Moteur->EnvoyerRequete(QStringLiteral("CREATE TABLE TMP_Y (X INT)"));
    TDataSetTable Y(QStringLiteral("TMP_Y"));
    Moteur->DetruireTable(&Y);
    // Absent: nothing happens.
    Moteur->DetruireTable(&Y);
    QStringList Tables;
    Moteur->ObtenirListeTables(Tables);
    EXPECT_EQ(Tables, QStringList{"salarie"});
}

TEST_F(MariaDbMoteurMySQLDataSet, UneTableDetruiteQuitteLeCacheDesTablesIndex)
{
    auto Lecture = Db->OuvrirLecture(QStringLiteral("SELECT ID, MATRICULE FROM SALARIE"));
    auto EnCache = [&](const QString& Table) {
        int Idx = -1;
        return Db->TableIndexEnCache(Table, Idx);
    };
    const QString Tables[] = {"TMP_A", "TMP_B", "TMP_C", "SALARIE"};
    for (const QString& T : Tables) {
        if (T != u"SALARIE")
            Moteur->EnvoyerRequete(QStringLiteral("CREATE TABLE ") + T + QStringLiteral(" (X INT)"));
        Db->AjouterTableIndexEnCache(Lecture.get(), T, {QStringLiteral("ID"), QStringLiteral("MATRICULE")},
                                     QStringLiteral("ID"));
        ASSERT_TRUE(EnCache(T)) << T.toStdString();
    }
    // By a statement, the base's name before the table's, or by the dataset.
    Moteur->ExecuterSQL(nullptr, QStringLiteral("DROP TABLE TMP_A"), false, false, false, false);
    Moteur->ExecuterSQL(nullptr, QStringLiteral("DROP TABLE IF EXISTS `") + Base + QStringLiteral("`.`TMP_B`"), false,
                        false, false, false);
    TDataSetTable C(QStringLiteral("TMP_C"));
    Moteur->DetruireTable(&C);
    EXPECT_FALSE(EnCache(QStringLiteral("TMP_A")));
    EXPECT_FALSE(EnCache(QStringLiteral("TMP_B")));
    EXPECT_FALSE(EnCache(QStringLiteral("TMP_C")));
    // The other tables keep theirs.
    EXPECT_TRUE(EnCache(QStringLiteral("SALARIE")));
    QStringList Restantes;
    Moteur->ObtenirListeTables(Restantes);
    EXPECT_EQ(Restantes, QStringList{"salarie"});
}

TEST_F(MariaDbMoteurMySQLDataSet, UneInsertionDUneRequeteEstReecriteEtRenvoieSonId)
{
    // Written in the program's dialect: brackets, a double-quoted text
    // holding a backslash.
    TQELQuery Q;
    Q.SetDataBase(Db.get());
    Q.SetSQL(QStringLiteral("INSERT INTO [SALARIE] (MATRICULE, NOM) VALUES (\"M004\", \"C:\\x\")"));
    EXPECT_EQ(Q.ExecSQLInsert(true), 4);
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID, NOM FROM SALARIE WHERE MATRICULE = 'M004'")),
              QStringList{"4|C:\\x"});
}

} // namespace
