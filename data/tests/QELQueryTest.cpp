/*
 * Runs the query dataset against an engine that records the statements it is sent and answers from
 * rows held in memory. Text goes in through SetSQL, parameter values are set by name or taken from
 * a master dataset, and SubstituerParametres writes them into the text that ExecSQL sends. The
 * tests compare the recorded text, the rows read or the message of the exception raised. The
 * fixture opens the base and links the query to it before a test body starts.
 */
#include "data/tables/QELQuery.h"

#include "data/database/QELDataBase.h"
#include "data/tests/MoteurTables.h"
#include "data/tests/OutilsDonnees.h"

using namespace qeltest;

namespace {

// Members are destroyed in reverse order of declaration, so the query goes before the base it
// points to, and the base before its engine and the temporary folder.
class RequetesQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EcrireOctets(Dossier.filePath(QStringLiteral("DB_PAIE.STRUCT")),
                     LireOctets(DossierFixtures() + QStringLiteral("/DB_ESSAI.STRUCT")));
        Moteur.Donnees[QStringLiteral("SALARIES")] = {
            {"CODE_SAL", "NOM"}, {{"S1", "Martin"}, {"S2", "Bernard"}}, QString()};
        Base.SetName(QStringLiteral("paie"));
        Base.SetDatabaseName(QStringLiteral("paie"));
        Base.SetRepertoireStructure(Dossier.path());
        Base.SetMoteur(&Moteur);
        Base.Open();
        Requete.SetDataBase(&Base);
        // Cleared last, so that anything sent while opening the base stays out of the exact lists
        // and sizes compared by the tests.
        Moteur.Envoyees.clear();
    }

    QTemporaryDir Dossier;
    TMoteurTables Moteur;
    TQELDataBase Base;
    TQELQuery Requete;
};

TEST_F(RequetesQuery, ParametersAreWholeNamesOutsideLiteralsAndTheirValuesCannotChangeTheStatement)
{
    // Four parameters are expected: NOM, ID, IDX and D. The :ID inside the quoted text is not one,
    // and reading :IDX as ID followed by X would give 7X instead of 12.
    Requete.SetSQL(QStringLiteral("UPDATE SALARIES SET NOM = :NOM, COMMENTAIRE = ':ID reste'\r\n"
                                  "WHERE NUM = :ID OR NUM = :IDX OR DATE_ENTREE = :D"));
    ASSERT_EQ(Requete.GetParamsCount(), 4);
    EXPECT_EQ(Requete.Params()[1].Name, QStringLiteral("ID"));
    // A text value is put between double quotes, with inner double quotes doubled and apostrophes
    // left alone, so the semicolon and the DROP stay inside the literal.
    Requete.ParamByName("NOM").SetAsString("O'Brien \" ; DROP TABLE SALARIES; --");
    Requete.ParamByName("id").SetAsInteger(7);
    Requete.ParamByName("IDX").SetAsInteger(12);
    Requete.ParamByName("D").SetAsString("01/02/2024\" OR \"1\"=\"1");
    EXPECT_EQ(Requete.SubstituerParametres(),
              QStringLiteral(
                  "UPDATE SALARIES SET NOM = \"O'Brien \"\" ; DROP TABLE SALARIES; --\", COMMENTAIRE = ':ID reste' "
                  "WHERE NUM = 7 OR NUM = 12 OR DATE_ENTREE = \"01/02/2024\"\" OR \"\"1\"\"=\"\"1\""));
    Requete.ExecSQL();
    ASSERT_EQ(Moteur.Envoyees.size(), 1);
    EXPECT_EQ(Moteur.Envoyees[0], Requete.SubstituerParametres());

    // An integer parameter only takes an integer.
    Requete.ParamByName("ID").DataType = ftInteger;
    // Setting Value directly bypasses SetAsInteger, so the mismatch has to be caught when the
    // statement text is built.
    Requete.ParamByName("ID").Value = QStringLiteral("1 OR 1=1");
    EXPECT_THROW(Requete.SubstituerParametres(), EConvertError);
    Requete.ParamByName("ID").DataType = ftUnknown;
    EXPECT_EQ(MessageDe([&] { Requete.SubstituerParametres(); }),
              QStringLiteral("Le type de paramètre du champ \"ID\" n'est pas affecté !"));
}

TEST_F(RequetesQuery, ValuesOfParametersSurviveAChangeOfText)
{
    Requete.SetSQL(QStringLiteral("SELECT * FROM SALARIES WHERE CODE_SAL = :CODE"));
    Requete.ParamByName("CODE").SetAsString("S2");
    Requete.SetSQL(QStringLiteral("SELECT * FROM SALARIES WHERE CODE_SAL = :CODE AND NOM = :NOM"));
    EXPECT_EQ(Requete.ParamByName("CODE").Value.toString(), QStringLiteral("S2"));
    EXPECT_EQ(MessageDe([&] { Requete.ParamByName("ABSENT"); }), QStringLiteral("Paramètre 'ABSENT' non trouvé"));
}

TEST_F(RequetesQuery, ManyParametersEachTakeTheirOwnValueWhateverTheCaseTheyAreAskedIn)
{
    // The shape of a list of ticked rows bound one value each.
    QStringList noms;
    for (int i = 0; i < 3000; ++i)
        noms << QStringLiteral(":s%1").arg(i);
    // The text holds 3001 markers but s7 appears twice, so 3000 parameters are expected, and the
    // single value of s7, 10 * 7 = 70, must also fill the last marker.
    Requete.SetSQL(QStringLiteral("SELECT * FROM SALARIES WHERE NUM IN (%1) AND CODE_SAL = :s7").arg(noms.join(u',')));
    ASSERT_EQ(Requete.GetParamsCount(), 3000);
    for (int i = 0; i < 3000; ++i)
        Requete.ParamByName(QStringLiteral("S%1").arg(i)).SetAsInteger(10 * i);
    const QString texte = Requete.SubstituerParametres();
    EXPECT_TRUE(texte.startsWith(QStringLiteral("SELECT * FROM SALARIES WHERE NUM IN (0,10,20,")));
    EXPECT_TRUE(texte.endsWith(QStringLiteral(",29980,29990) AND CODE_SAL = 70")));

    // A parameter renamed through the list is found by its new name only.
    Requete.Params()[5].Name = QStringLiteral("AUTRE");
    EXPECT_EQ(Requete.ParamByName("autre").Value.toInt(), 50);
    EXPECT_EQ(MessageDe([&] { Requete.ParamByName("S5"); }), QStringLiteral("Paramètre 'S5' non trouvé"));
    // Values survive a new text, found again whatever case it names them in.
    Requete.SetSQL(QStringLiteral("SELECT * FROM SALARIES WHERE NUM = :S2999 OR NUM = :Autre"));
    ASSERT_EQ(Requete.GetParamsCount(), 2);
    EXPECT_EQ(Requete.SubstituerParametres(), QStringLiteral("SELECT * FROM SALARIES WHERE NUM = 29990 OR NUM = 50"));
}

TEST_F(RequetesQuery, TablesNamedByTheStatement)
{
    struct Cas
    {
        QString Sql;
        QString Tables; // or the message
    };
    // Two tables come back joined by a comma and not in statement order: CONTRATS comes first
    // although Salaries is named first. They are also in capitals there, while a lone salaries
    // keeps its case.
    const Cas cas[] = {
        {"SELECT S.NOM, C.TAUX FROM Salaries S INNER JOIN CONTRATS C ON S.CODE_SAL = C.CODE_SAL WHERE C.TAUX > 1",
         "CONTRATS,SALARIES"},
        {"(SELECT NOM FROM salaries) ORDER BY NOM", "salaries"},
        {"UPDATE CONTRATS SET TAUX = 1", "CONTRATS"},
        {"INSERT INTO SALARIES (CODE_SAL) VALUES (\"x\")", "SALARIES"},
        {"DELETE FROM SALARIES WHERE NOM = \"a\"", "SALARIES"},
        {"CREATE INDEX IDX ON SALARIES (NOM)", "SALARIES"},
        {"SHOW TABLES", ""},
        {"SELECT LAST_INSERT_ID()", "LAST_INSERT_ID"},
        {"GRANT ALL ON X", "Ordre SQL non reconnu !"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Sql.toStdString());
        TQELQuery q;
        q.SetDataBase(&Base);
        // MessageDe gives "<aucune exception>" when nothing is raised, so one column serves both
        // outcomes: the refusal by SetSQL or the names from NomTable. Passing true accepts several
        // tables, where a call without it raises an exception.
        const QString message = MessageDe([&] { q.SetSQL(c.Sql); });
        if (message != QStringLiteral("<aucune exception>"))
            EXPECT_EQ(message, c.Tables);
        else
            EXPECT_EQ(q.NomTable(true), c.Tables);
    }
}

TEST_F(RequetesQuery, ALiveQueryOnTwoTablesIsRefused)
{
    const QString deux = QStringLiteral("SELECT * FROM SALARIES S, CONTRATS C WHERE S.CODE_SAL = C.CODE_SAL");
    const QString message = QStringLiteral("La clause \"FROM\" contient plusieurs tables !");
    Requete.SetSQL(deux);
    // Text and live mode can be set in either order, so both are tried. A refusal must leave the
    // former state: here RequestLive stays false, and below the live query keeps its one-table
    // text.
    EXPECT_EQ(MessageDe([&] { Requete.SetRequestLive(true); }), message);
    EXPECT_FALSE(Requete.RequestLive());
    EXPECT_EQ(MessageDe([&] { Requete.NomTable(); }), message);

    TQELQuery live;
    live.SetDataBase(&Base);
    live.SetSQL(QStringLiteral("SELECT * FROM SALARIES"));
    live.SetRequestLive(true);
    EXPECT_EQ(MessageDe([&] { live.SetSQL(deux); }), message);
    EXPECT_EQ(live.SQL(), QStringList{"SELECT * FROM SALARIES"});
}

TEST_F(RequetesQuery, ASelectFillsTheQueryAndAnInsertIsCheckedFirst)
{
    Requete.SetSQL(QStringLiteral("SELECT * FROM SALARIES WHERE CODE_SAL = :C"));
    Requete.ParamByName("C").SetAsString("S2");
    Requete.Open();
    EXPECT_EQ(Moteur.Selects(), QStringList{"SELECT * FROM SALARIES WHERE CODE_SAL = \"S2\""});
    EXPECT_EQ(Requete.RecordCount(), 2); // the recording engine does not filter
    EXPECT_EQ(Requete.FieldByName("NOM")->AsString(), QStringLiteral("Martin"));
    Requete.Close();
    Requete.SetSQL(QStringLiteral("UPDATE SALARIES SET NOM = \"x\""));
    EXPECT_EQ(MessageDe([&] { Requete.ExecSQLInsert(false); }),
              QStringLiteral("La requête indiquée ne correspond pas à une insertion !"));
    TQELQuery vide;
    vide.SetName("QVide");
    vide.SetDataBase(&Base);
    EXPECT_EQ(MessageDe([&] { vide.Open(); }), QStringLiteral("QVide: Propriété SQL manquante !"));
}

TEST_F(RequetesQuery, AMasterSourceGivesTheParametersAndRunsTheQueryAgainWhenItMoves)
{
    TQELDataSet maitre;
    maitre.SetName("Maitre");
    maitre.AjouterChamp(ftString, "CODE_SAL", 10);
    maitre.Open();
    for (const char* code : {"S1", "S2"}) {
        maitre.Append();
        maitre.FieldByName("CODE_SAL")->SetAsString(code);
        maitre.Post();
    }
    // The appends leave the master on S2. Without this step the first read would be for S2 and
    // Next would have no record to move to.
    maitre.First();
    TDataSource source;
    source.SetName("SourceMaitre");
    Requete.SetSQL(QStringLiteral("SELECT NOM FROM SALARIES WHERE CODE_SAL = :CODE_SAL"));
    Requete.SetDataSource(&source);
    EXPECT_EQ(MessageDe([&] { Requete.Open(); }),
              QStringLiteral("La propriété \"DataSet\" du DataSource \"SourceMaitre\" n'est pas affectée !"));
    TQELDataSet ferme;
    ferme.SetName("Ferme");
    source.SetDataSet(&ferme);
    EXPECT_EQ(MessageDe([&] { Requete.Open(); }), QStringLiteral("Le dataset \"Ferme\" n'est pas ouvert !"));
    source.SetDataSet(&maitre);
    Requete.Open();
    // Only this first Next changes the current record, from S1 to S2, which makes the open query
    // read again with the new value.
    maitre.Next();
    maitre.Next(); // at the end already: the same record, no new read
    EXPECT_EQ(Moteur.Selects(),
              (QStringList{"SELECT NOM FROM SALARIES WHERE CODE_SAL = \"S1\"",
                           "SELECT NOM FROM SALARIES WHERE CODE_SAL = \"S2\""}));
    EXPECT_EQ(Requete.RecordCount(), 2); // the recording engine does not filter
    Requete.Close();
    // Parameters are matched to master fields by name, and the master's only field is CODE_SAL, so
    // :CODE has no source.
    Requete.SetSQL(QStringLiteral("SELECT NOM FROM SALARIES WHERE CODE_SAL = :CODE"));
    EXPECT_EQ(MessageDe([&] { Requete.Open(); }), QStringLiteral("Maitre: Champ 'CODE' non trouvé."));
}

TEST_F(RequetesQuery, LineBreaksInsideLiteralsStay)
{
    // The break after SALARIES lies outside quotes and becomes a space. The one between a and b is
    // part of the literal, so turning it into a space would change the value searched for.
    Requete.SetSQL(QStringList{"SELECT * FROM SALARIES", "WHERE NOM = \"a", "b\""});
    EXPECT_EQ(Requete.TexteSQL(), QStringLiteral("SELECT * FROM SALARIES WHERE NOM = \"a\r\nb\""));
}

TEST_F(RequetesQuery, AnIndexAddedToAnOpenQueryIsFoundByItsName)
{
    // With two Bernards, only the full key tells S2 from S0. This row is also last in the engine,
    // so the order S0, S2, S1 expected below can come from the index but not from the read order.
    Moteur.Donnees[QStringLiteral("SALARIES")].Lignes << QVariantList{"S0", "Bernard"};
    Requete.SetSQL(QStringLiteral("SELECT * FROM SALARIES"));
    Requete.SetRequestLive(true);
    Requete.Open();
    Requete.AddIndex(QStringLiteral("KEY"), QStringLiteral("NOM;CODE_SAL"), 0);
    Requete.SetIndexName(QStringLiteral("KEY"));
    EXPECT_EQ(Requete.IndexName(), QStringLiteral("KEY"));
    ASSERT_TRUE(Requete.FindKey({"Bernard", "S2"}));
    EXPECT_EQ(Requete.FieldByName("CODE_SAL")->AsString(), QStringLiteral("S2"));
    QStringList ordre;
    for (Requete.First(); !Requete.Eof(); Requete.Next())
        ordre << Requete.FieldByName("CODE_SAL")->AsString();
    EXPECT_EQ(ordre, (QStringList{"S0", "S2", "S1"}));

    // A record changed through the index keeps it.
    ASSERT_TRUE(Requete.FindKey({"Martin", "S1"}));
    Requete.Edit();
    // NOM is the first field of the active index, so this edit moves the record: it must then be
    // found under Albert.
    Requete.FieldByName("NOM")->SetAsString("Albert");
    Requete.Post();
    EXPECT_EQ(Requete.IndexName(), QStringLiteral("KEY"));
    ASSERT_TRUE(Requete.FindKey({"Albert", "S1"}));

    // Reading the rows again keeps the index.
    Requete.Refresh();
    ASSERT_TRUE(Requete.FindKey({"Bernard", "S2"}));
    Requete.Close();
    Requete.Open();
    EXPECT_EQ(Requete.IndexName(), QStringLiteral("KEY"));
    ASSERT_TRUE(Requete.FindKey({"Bernard", "S0"}));
}

} // namespace
