// The MySQL engine filling datasets and writing their records back, on the
// private server: the statements the table and query datasets send.
#include "BaseMariaDbTest.h"
#include "data/datasets/DataSource.h"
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

// Runs the MySQL engine against a real MariaDB server and compares what datasets hold with what
// the server stores. SetUp builds a logical base from a structure text and a matching SALARIE
// table of three rows, and the tests then call the engine directly. Reads go from a SELECT through
// ExecuterSQL into dataset fields; writes go from the current record to the server and are checked
// with separate queries. The tests share the ids 1 to 3 of the starting rows, so changing those
// rows changes many expected values.
class MariaDbMoteurMySQLDataSet : public BaseMariaDb
{
protected:
    // The structure text and the CREATE TABLE describe the same columns but not with the same
    // types: CADRE is BOOLEAN in the first and BIGINT in the second, SALAIRE is FLOAT against
    // DECIMAL(12,4). The field tests rely on that gap, so the two must be changed together.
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
        // The tests call methods of the MySQL engine itself, so the base's general engine pointer
        // is narrowed here; the cast gives null if the base was opened with another engine.
        Moteur = dynamic_cast<TQELMoteurMySQL*>(Db->Moteur());
        ASSERT_NE(Moteur, nullptr);
        Moteur->EnvoyerRequete(QStringLiteral(
            "CREATE TABLE SALARIE (ID INT AUTO_INCREMENT PRIMARY KEY, MATRICULE VARCHAR(10) NOT NULL, NOM VARCHAR(40),"
            " SALAIRE DECIMAL(12,4), ENTREE DATETIME, CADRE BIGINT, UNIQUE KEY UK_MAT (MATRICULE))"));
        // The new table numbers these rows 1, 2 and 3. They hold the edge cases read later:
        // trailing blanks in 'Dupont  ', a name made of a single blank, a zero date, and a row
        // where everything optional is NULL.
        Moteur->EnvoyerRequete(QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM, SALAIRE, ENTREE, CADRE) VALUES "
                                              "('M001', 'Dupont  ', 2500.5, '2024-03-05 10:00:00', 1), "
                                              "('M002', ' ', 1800, '0000-00-00 00:00:00', 0), "
                                              "('M003', NULL, NULL, NULL, NULL)"));
    }
    // Db is released first, while what the base class set up is still there; the base class then
    // takes down its own part.
    void TearDown() override
    {
        Db.reset();
        BaseMariaDb::TearDown();
    }

    // Gives an SALARIE dataset with its fields but no rows; the caller chooses how to fill it. The
    // auto-increment field and the primary key are set by hand from the structure, for the writes
    // that bring back a new id or find a row by its key. The dataset keeps a plain pointer to Db,
    // so it must be gone before TearDown; local variables in the tests are.
    std::unique_ptr<TDataSetTable> TableSalarie()
    {
        auto t = std::make_unique<TDataSetTable>(QStringLiteral("SALARIE"));
        t->SetDataBase(Db.get());
        Db->CreerChampsPersistantsTable(t.get(), QStringLiteral("SALARIE"));
        t->SetChampAutoInc(Db->ObtenirChampAutoInc(QStringLiteral("SALARIE")));
        t->SetChampsClePrimaire(Db->ObtenirChampsClePrimaire(QStringLiteral("SALARIE")));
        return t;
    }

    // Declared before Db, so that the folder is removed after the base that was opened on it.
    QTemporaryDir Dossier;
    std::unique_ptr<TQELDataBase> Db;
    // Obtained from Db in SetUp and not freed by this class; not to be used once Db is reset.
    TQELMoteurMySQL* Moteur = nullptr;
};

// With CreerChampsPersistants the dataset starts without fields and gets them from the result, so
// types, sizes and the required flag are checked before the values.
TEST_F(MariaDbMoteurMySQLDataSet, UneRequeteCreeSesChampsEtLitSesLignes)
{
    TQELDataSet r;
    r.SetDataBase(Db.get());
    Moteur->ExecuterSQL(&r,
                        QStringLiteral("SELECT ID, MATRICULE, NOM, SALAIRE, ENTREE, CADRE, 'x' AS X, NOW() AS N "
                                       "FROM SALARIE ORDER BY ID"),
                        {.CreerChampsPersistants = true});
    ASSERT_TRUE(r.Active());
    ASSERT_EQ(r.RecordCount(), 3);
    struct Attendu
    {
        const char* Nom;
        TFieldType Type;
        int Taille;
        bool Requis;
    };
    // ID and MATRICULE are required because their columns refuse NULL, and X because a literal
    // text can't be NULL. The NOW() column is selected too but has no entry here.
    const Attendu champs[] = {
        {"ID", ftInteger, 0, true},
        {"MATRICULE", ftString, 10, true},
        {"NOM", ftString, 40, false},
        {"SALAIRE", ftFloat, 0, false},
        {"ENTREE", ftDateTime, 0, false},
        // A 64-bit column the structure declares Boolean.
        {"CADRE", ftBoolean, 0, false},
        {"X", ftString, 1, true},
    };
    for (const Attendu& a : champs) {
        TField* f = r.FindField(QString::fromLatin1(a.Nom));
        ASSERT_NE(f, nullptr) << a.Nom;
        EXPECT_EQ(f->DataType(), a.Type) << a.Nom;
        // A size of 0 in the list means that no size is checked for that field.
        if (a.Taille) {
            EXPECT_EQ(f->Size(), a.Taille) << a.Nom;
        }
        EXPECT_EQ(f->Required(), a.Requis) << a.Nom;
    }
    r.First();
    // The row was stored as 'Dupont  '; the load cuts the trailing blanks.
    EXPECT_EQ(r.FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Dupont"));
    EXPECT_DOUBLE_EQ(r.FieldByName(QStringLiteral("SALAIRE"))->AsFloat(), 2500.5);
    // A date-time is a count of days with the time as a fraction: 5 March 2024 at 10:00 is 45356 +
    // 10/24, about 45356.4167.
    EXPECT_DOUBLE_EQ(r.FieldByName(QStringLiteral("ENTREE"))->AsDateTime(),
                     EncodeDate(2024, 3, 5) + EncodeTime(10, 0, 0, 0));
    EXPECT_TRUE(r.FieldByName(QStringLiteral("CADRE"))->AsBoolean());
    r.Next();
    // A single blank stays; a zero date is 0.
    EXPECT_EQ(r.FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral(" "));
    EXPECT_DOUBLE_EQ(r.FieldByName(QStringLiteral("ENTREE"))->AsDateTime(), 0.0);
    EXPECT_FALSE(r.FieldByName(QStringLiteral("CADRE"))->AsBoolean());
    r.Next();
    // NULL must stay NULL in each type, and not turn into an empty text, 0 or false, which the
    // second row shows are values of their own.
    for (const char* nom : {"NOM", "SALAIRE", "ENTREE", "CADRE"})
        EXPECT_TRUE(r.FieldByName(QString::fromLatin1(nom))->IsNull()) << nom;
}

TEST_F(MariaDbMoteurMySQLDataSet, LesBlancsDeFinSontGardesQuandOnLeDemande)
{
    TQELDataSet r;
    r.SetDataBase(Db.get());
    // The list has to be set before the load, since the blanks are cut while the rows are read.
    // NOM then keeps the two blanks that the previous test sees removed.
    r.SetListeChampsIgnorerTrimRight({QStringLiteral("NOM")});
    Moteur->ExecuterSQL(&r, QStringLiteral("SELECT NOM, MATRICULE FROM SALARIE WHERE ID = 1"),
                        {.CreerChampsPersistants = true});
    EXPECT_EQ(r.FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Dupont  "));
}

// Dates, date-times with and without fractions, times (beyond 24 h too)
// and zero dates, each checked against the day count the server itself
// computes from the same value.
TEST_F(MariaDbMoteurMySQLDataSet, LesDatesEtHeuresLuesValentCeQueCompteLeServeur)
{
    // The columns cover a date alone, date-times in whole seconds and in microseconds, and times
    // in whole seconds and in milliseconds, as the server sends each in a different form.
    Moteur->EnvoyerRequete(QStringLiteral("CREATE TABLE MOMENTS (ID INT PRIMARY KEY, D DATE, DH DATETIME, "
                                          "DHF DATETIME(6), H TIME, HF TIME(3))"));
    Moteur->EnvoyerRequeteSansAdaptation(QStringLiteral(
        "INSERT INTO MOMENTS VALUES "
        "(1, '2024-02-29', '2024-02-29 23:59:59', '2024-02-29 23:59:59.999999', '23:59:59', '00:00:00.001'), "
        "(2, '1899-12-30', '1899-12-30 00:00:00', '1900-01-01 12:00:00.5', '100:30:15', '838:59:59.999'), "
        "(3, '0001-01-01', '9999-12-31 23:59:59', '2000-06-15 08:30:00.000001', '00:00:00', '12:34:56.789'), "
        "(4, '0000-00-00', '0000-00-00 00:00:00', '0000-00-00 10:20:30.25', NULL, NULL)"));
    TQELDataSet lu;
    Moteur->ExecuterSQL(&lu, QStringLiteral("SELECT ID, D, DH, DHF, H, HF FROM MOMENTS ORDER BY ID"),
                        {.CreerChampsPersistants = true});
    // The server's own count: days since 30/12/1899 plus the fraction of a
    // day (in double precision); a zero date counts its time alone.
    QList<QList<bool>> nulls;
    // The casts to DOUBLE matter: a decimal division would keep too few digits for the comparison
    // below. For example, '100:30:15' is 361815 seconds, so 4.18767 days. DHF is tested by its
    // year, because '0000-00-00 10:20:30.25' is not equal to a full zero date-time; it counts 0
    // days plus 37230.25 / 86400, about 0.4309.
    const QList<QStringList> attendus = NouvelleConnexion()->Lignes(
        QStringLiteral("SELECT ID, %1, %2, %3, CAST(TIME_TO_SEC(H) AS DOUBLE) / 86400, CAST(TIME_TO_SEC(HF) AS DOUBLE) "
                       "/ 86400 FROM MOMENTS ORDER BY ID")
            .arg(QStringLiteral("IF(D = '0000-00-00', 0, DATEDIFF(D, '1899-12-30'))"),
                 QStringLiteral("IF(DH = '0000-00-00 00:00:00', 0, DATEDIFF(DH, '1899-12-30'))"
                                " + CAST(TIME_TO_SEC(DH) AS DOUBLE) / 86400"),
                 QStringLiteral("IF(YEAR(DHF) = 0, 0, DATEDIFF(DHF, '1899-12-30'))"
                                " + CAST(TIME_TO_SEC(TIME(DHF)) AS DOUBLE) / 86400")),
        &nulls);
    // The loop below goes by the server's rows, so a different count must stop the test here.
    ASSERT_EQ(lu.RecordCount(), attendus.size());
    lu.First();
    for (qsizetype r = 0; r < attendus.size(); ++r) {
        const QStringList& ligne = attendus[r];
        // Column 0 is the ID, used just to name the row in a failure message; the five moments
        // follow.
        for (int c = 1; c < 6; ++c) {
            SCOPED_TRACE(QStringLiteral("ligne %1, colonne %2").arg(ligne[0]).arg(c).toStdString());
            TField* champ = lu.Fields(c);
            if (nulls[r][c]) {
                EXPECT_TRUE(champ->IsNull());
                continue;
            }
            // 1e-9 day is 86.4 microseconds. Near the year 9999 the count is about 2958465, where
            // neighbouring doubles are some 4.7e-10 apart, so a much tighter bound could fail on
            // rounding alone. A lost millisecond, about 1.2e-8 day, still shows.
            EXPECT_NEAR(champ->AsDateTime(), ligne[c].toDouble(), 1e-9);
        }
        lu.Next();
    }
}

// A load stores its rows at once when nothing watches the dataset, and goes
// through Append and Post when a data source does: both give the same rows,
// the source hears of each, and a row Post refuses is refused alike.
TEST_F(MariaDbMoteurMySQLDataSet, UnChargementSurveilleOuNonDonneLesMemesLignes)
{
    // Adds 500 rows to the three of SetUp. Names repeat ('Nom 0' to 'Nom 2') and every fifth one
    // is NULL, so the load meets both shared texts and missing ones.
    Moteur->EnvoyerRequeteSansAdaptation(QStringLiteral(
        "INSERT INTO SALARIE (MATRICULE, NOM, SALAIRE, ENTREE, CADRE) SELECT CONCAT('S', seq), "
        "IF(seq MOD 5 = 0, NULL, CONCAT('Nom ', seq MOD 3)), seq * 1.5, '2024-01-01' + INTERVAL seq HOUR, seq MOD 2 "
        "FROM seq_1_to_500"));
    // Counts the events that reach it through the data source, whatever their kind.
    struct Ecoute : TDataLink
    {
        int Evenements = 0;
        void DataEvent(TDataEvent, TField*) override { ++Evenements; }
    };
    // Loads the table once and returns its rows as text, with the highest number last. The source
    // must be attached before ExecuterSQL, because its presence decides which way the rows are
    // stored.
    const auto charger = [&](bool Surveille, int& Vus) {
        auto t = TableSalarie();
        TDataSource source;
        Ecoute ecoute;
        if (Surveille) {
            source.SetDataSet(t.get());
            ecoute.SetDataSource(&source);
        }
        Moteur->ExecuterSQL(t.get(), QStringLiteral("SELECT * FROM SALARIE ORDER BY ID"), {});
        // Rewriting a text that rows share leaves it to the others.
        t->First();
        t->Edit();
        t->FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("Changé"));
        t->Post();
        QStringList lignes;
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList valeurs;
            // NULL gets a mark of its own so that it can't be mistaken for an empty text when the
            // two loads are compared.
            for (int i = 0; i < t->FieldCount(); ++i)
                valeurs << (t->Fields(i)->IsNull() ? QStringLiteral("<null>") : t->Fields(i)->AsString());
            lignes << valeurs.join(u'|');
        }
        // The next insert takes the number after the loaded ones.
        lignes << QString::number(t->AutoIncMax());
        // Read before the link is detached, so that detaching adds nothing to the count. The edit
        // and the walk come before it, which is why the test below asks for at least 503 events
        // and not for an exact number.
        Vus = ecoute.Evenements;
        ecoute.SetDataSource(nullptr);
        return lignes;
    };
    int vusDirect = 0, vusSurveille = 0;
    const QStringList direct = charger(false, vusDirect);
    const QStringList surveille = charger(true, vusSurveille);
    // 3 rows from SetUp, 500 added, and one last line for AutoIncMax: 504.
    ASSERT_EQ(direct.size(), 504);
    EXPECT_EQ(direct.last(), QStringLiteral("503"));
    EXPECT_TRUE(direct[0].contains(QStringLiteral("|Changé|"))) << direct[0].toStdString();
    // Index 3 is the fourth row, made from seq 1, whose name is 'Nom 1' since 1 MOD 3 is 1. The
    // change made to the first row must not have reached it.
    EXPECT_TRUE(direct[3].contains(QStringLiteral("|Nom 1|"))) << direct[3].toStdString();
    EXPECT_EQ(direct, surveille);
    EXPECT_EQ(vusDirect, 0);
    EXPECT_GE(vusSurveille, 503);

    // A required field left empty and a unique key met twice.
    const auto refus = [&](const QString& Requete, const std::function<void(TQELDataSet&)>& Preparer) {
        // The fields and indexes are put in place before the load and no option asks for others,
        // so the rows must satisfy the rules set by the caller's function.
        TQELDataSet d;
        d.SetDataBase(Db.get());
        Preparer(d);
        return qeltest::MessageDe([&] { Moteur->ExecuterSQL(&d, Requete, {}); });
    };
    // M003, the third row, has a NULL name and so breaks the required field.
    EXPECT_EQ(refus(QStringLiteral("SELECT NOM FROM SALARIE ORDER BY ID"),
                    [](TQELDataSet& D) { D.AjouterChamp(ftString, QStringLiteral("NOM"), 40)->SetRequired(true); }),
              QStringLiteral("Le champ 'NOM' doit avoir une valeur"));
    // CADRE reads 1, 0, NULL, then 1 again for seq 1, so the fourth row repeats the first. The
    // unique index belongs to the dataset; the server's table has none on CADRE.
    const QString doublon = refus(QStringLiteral("SELECT CADRE FROM SALARIE ORDER BY ID"), [](TQELDataSet& D) {
        D.AjouterChamp(ftInteger, QStringLiteral("CADRE"));
        D.AddIndex(QStringLiteral("UK"), QStringLiteral("CADRE"), ixUnique);
    });
    EXPECT_TRUE(doublon.contains(QStringLiteral("existe déjà dans l'index unique \"UK\""))) << doublon.toStdString();
}

// Texts that repeat (codes, labels) and texts that do not, more of them than
// the engine keeps shared: each row reads its own value, trimmed as before.
TEST_F(MariaDbMoteurMySQLDataSet, LesTextesRepetesOuNonSontLusLigneParLigne)
{
    Moteur->EnvoyerRequete(QStringLiteral("CREATE TABLE TEXTES (ID INT PRIMARY KEY, CODE VARCHAR(10), "
                                          "LIBRE VARCHAR(20), BLANC VARCHAR(5))"));
    // CODE takes 7 different values, LIBRE 6000 and BLANC 2. CODE and the odd rows of BLANC are
    // stored with trailing blanks that the load must cut.
    Moteur->EnvoyerRequeteSansAdaptation(
        QStringLiteral("INSERT INTO TEXTES SELECT seq, CONCAT('C', seq MOD 7, '  '), CONCAT('Libre é', seq), "
                       "IF(seq MOD 2 = 0, ' ', 'x  ') FROM seq_1_to_6000"));
    TQELDataSet lu;
    Moteur->ExecuterSQL(&lu, QStringLiteral("SELECT ID, CODE, LIBRE, BLANC FROM TEXTES ORDER BY ID"),
                        {.CreerChampsPersistants = true});
    ASSERT_EQ(lu.RecordCount(), 6000);
    // Mismatches are counted and reported once, where a check per row could print thousands of
    // lines. Row 10, for instance, must read 'C3', 'Libre é10' and a single blank.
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
    auto t = TableSalarie();
    Moteur->OuvrirTable(t.get());
    ASSERT_EQ(t->RecordCount(), 3);

    // Insert: the new id comes back into the record.
    t->Append();
    t->FieldByName(QStringLiteral("MATRICULE"))->SetAsString(QStringLiteral("M004"));
    // The name holds an apostrophe, double quotes and a backslash, which must all be escaped in
    // the INSERT to come back unchanged.
    t->FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("O'Brien \"\\\""));
    t->FieldByName(QStringLiteral("SALAIRE"))->SetAsFloat(1234.5);
    t->FieldByName(QStringLiteral("ENTREE"))->SetAsDateTime(EncodeDate(2023, 12, 31) + EncodeTime(23, 59, 58, 0));
    t->FieldByName(QStringLiteral("CADRE"))->SetAsBoolean(true);
    // Ajouter runs while the record is still being inserted, so that the id given by the server
    // can be put into it; Post then stores the record in the dataset.
    Moteur->Ajouter(t.get(), {});
    t->Post();
    const int id = t->FieldByName(QStringLiteral("ID"))->AsInteger();
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT MAX(ID) FROM SALARIE")), QStringList{QString::number(id)});
    // SALAIRE reads back as 1234.5000 because the column is DECIMAL(12,4), and the Boolean is
    // stored as 1.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT NOM, SALAIRE, ENTREE, CADRE FROM SALARIE WHERE MATRICULE = 'M004'")),
              QStringList{"O'Brien \"\\\"|1234.5000|2023-12-31 23:59:58|1"});

    // Update of the changed fields by the old key.
    t->Edit();
    t->FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("Martin"));
    // The second argument names the changed fields. As with the insert, the engine writes before
    // Post, while the record is still in edit.
    Moteur->Modifier(t.get(), QStringLiteral("NOM"), {}, {});
    t->Post();
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT NOM FROM SALARIE WHERE ID = ") + QString::number(id)),
              QStringList{"Martin"});

    // Works on the current record, which is still the one just inserted and renamed.
    Moteur->Supprimer(t.get());
    EXPECT_TRUE(LireLignes(QStringLiteral("SELECT NOM FROM SALARIE WHERE ID = ") + QString::number(id)).isEmpty());
}

TEST_F(MariaDbMoteurMySQLDataSet, ChargerEnregistrementParCle)
{
    auto t = TableSalarie();
    // Open brings in no rows here, unlike OuvrirTable in the previous test: the count is 1 once a
    // single record has been loaded.
    t->Open();
    EXPECT_TRUE(Moteur->ChargerEnregistrement(t.get(), QStringLiteral("MATRICULE"), {QStringLiteral("M002")}));
    ASSERT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(t->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    // None: false, nothing added.
    EXPECT_FALSE(Moteur->ChargerEnregistrement(t.get(), QStringLiteral("MATRICULE"), {QStringLiteral("M' OR '1'='1")}));
    // The key just tried contains quotes and an OR. Taken as a plain text it matches no row; taken
    // as SQL it would match them all.
    EXPECT_EQ(t->RecordCount(), 1);
    // Two: refused, nothing added.
    Moteur->EnvoyerRequete(QStringLiteral("UPDATE SALARIE SET NOM = 'Double' WHERE ID < 3"));
    // Rows 1 and 2 now share the name 'Double'. The count after the catch shows that the refusal
    // comes before either row is added.
    try {
        Moteur->ChargerEnregistrement(t.get(), QStringLiteral("NOM"), {QStringLiteral("Double")});
        FAIL() << "plusieurs lignes acceptées";
    } catch (const TQELDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
    }
    EXPECT_EQ(t->RecordCount(), 1);
}

TEST_F(MariaDbMoteurMySQLDataSet, DetailEtReference)
{
    auto t = TableSalarie();
    // Fills the dataset with the rows whose ID is among the given values, here just the third one,
    // without a prior Open.
    Moteur->RenseignerTableDetail(t.get(), QStringLiteral("ID"), {3});
    ASSERT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(t->FieldByName(QStringLiteral("MATRICULE"))->AsString(), QStringLiteral("M003"));

    auto source = TableSalarie();
    source->Open();
    // The engine hands over a new dataset that the caller must free, hence the unique_ptr. It is
    // then filled with the rows of keys 1 and 2, while source serves as the model.
    std::unique_ptr<TQELDataSet> reference(Moteur->ObtenirDataSetReference(source.get(), QStringLiteral("ID")));
    Moteur->RecupererEnregistrements(source.get(), reference.get(), QStringLiteral("ID"),
                                     {QStringLiteral("1"), QStringLiteral("2")});
    ASSERT_EQ(reference->RecordCount(), 2);
    reference->First();
    // Each index is looked up in its own dataset, as the same field need not have the same
    // position in both.
    const int nom = source->FieldByName(QStringLiteral("NOM"))->Index();
    const int nomRef = reference->FieldByName(QStringLiteral("NOM"))->Index();
    // The value comes from the current record of reference, which is why First is called before;
    // source has loaded no rows.
    EXPECT_EQ(Moteur->ObtenirValeurChamp(source.get(), reference.get(), nom, nomRef),
              QVariant(QStringLiteral("Dupont")));
}

TEST_F(MariaDbMoteurMySQLDataSet, DetruireLaTableDuJeuDeDonnees)
{
    Moteur->EnvoyerRequete(QStringLiteral("CREATE TABLE TMP_Y (X INT)"));
    TDataSetTable y(QStringLiteral("TMP_Y"));
    Moteur->DetruireTable(&y);
    // Absent: nothing happens.
    Moteur->DetruireTable(&y);
    QStringList tables;
    Moteur->ObtenirListeTables(tables);
    // Table names are listed in lower case, although the table was created as SALARIE.
    EXPECT_EQ(tables, QStringList{"salarie"});
}

TEST_F(MariaDbMoteurMySQLDataSet, UneTableDetruiteQuitteLeCacheDesTablesIndex)
{
    auto lecture = Db->OuvrirLecture(QStringLiteral("SELECT ID, MATRICULE FROM SALARIE"));
    // Tells whether the table has an entry in the cache; the index that the call also gives back
    // is not used.
    auto enCache = [&](const QString& Table) {
        int idx = -1;
        return Db->TableIndexEnCache(Table, idx);
    };
    const QString tables[] = {"TMP_A", "TMP_B", "TMP_C", "SALARIE"};
    for (const QString& t : tables) {
        if (t != u"SALARIE")
            Moteur->EnvoyerRequete(QStringLiteral("CREATE TABLE ") + t + QStringLiteral(" (X INT)"));
        // The same SALARIE reader feeds the four entries: the name is just the key they are filed
        // under, so the temporary tables need no ID or MATRICULE column.
        Db->AjouterTableIndexEnCache(lecture.get(), t, {QStringLiteral("ID"), QStringLiteral("MATRICULE")},
                                     QStringLiteral("ID"));
        ASSERT_TRUE(enCache(t)) << t.toStdString();
    }
    // By a statement, the base's name before the table's, or by the dataset.
    Moteur->ExecuterSQL(nullptr, QStringLiteral("DROP TABLE TMP_A"), {});
    // The engine has to find TMP_B behind IF EXISTS, the base's name and the backquotes. If it
    // missed it, the cache would go on answering for a table that is gone.
    Moteur->ExecuterSQL(nullptr, QStringLiteral("DROP TABLE IF EXISTS `") + Base + QStringLiteral("`.`TMP_B`"), {});
    TDataSetTable c(QStringLiteral("TMP_C"));
    Moteur->DetruireTable(&c);
    EXPECT_FALSE(enCache(QStringLiteral("TMP_A")));
    EXPECT_FALSE(enCache(QStringLiteral("TMP_B")));
    EXPECT_FALSE(enCache(QStringLiteral("TMP_C")));
    // The other tables keep theirs.
    EXPECT_TRUE(enCache(QStringLiteral("SALARIE")));
    QStringList restantes;
    Moteur->ObtenirListeTables(restantes);
    EXPECT_EQ(restantes, QStringList{"salarie"});
}

TEST_F(MariaDbMoteurMySQLDataSet, UneInsertionDUneRequeteEstReecriteEtRenvoieSonId)
{
    // Written in the program's dialect: brackets, a double-quoted text
    // holding a backslash.
    TQELQuery q;
    q.SetDataBase(Db.get());
    // Once the C++ escapes are read, the text is "C:\x" with a single backslash. MySQL would take
    // \x as an escape and store C:x, so the rewriting must double the backslash as well as replace
    // the brackets.
    q.SetSQL(QStringLiteral("INSERT INTO [SALARIE] (MATRICULE, NOM) VALUES (\"M004\", \"C:\\x\")"));
    // With true, the call returns the new row's id: 4, after the three rows of SetUp.
    EXPECT_EQ(q.ExecSQLInsert(true), 4);
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID, NOM FROM SALARIE WHERE MATRICULE = 'M004'")),
              QStringList{"4|C:\\x"});
}

} // namespace
