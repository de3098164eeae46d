// The Access engine through logical databases: shared connections, the Jet
// dialect and its column types on SQLite files, field properties, numbered
// columns, compaction, the refusal of real Access files.
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/engines/jet/QELMoteurJet.h"
#include "data/tests/BaseMoteurFichier.h"
#include "testsupport/OutilsProcessus.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// Every test gets its own fixture object, so it starts on the paie.mdb that SetUp has just opened
// as DB_PAIE and tables made by one test are not there for the next. Base is that logical database
// and Moteur its engine; Chemin is the path of the file and Dossier the folder where a test puts
// further files.
class MoteurJet : public TestMoteurFichier<TQELMoteurJet, gmJet>
{
protected:
    void SetUp() override { OuvrirNouvelleBase(QStringLiteral("paie.mdb"), QStringLiteral("DB_PAIE")); }

    // Through the logical database's rewriting, as the program's statements.
    void Executer(const QString& Requete) { Moteur->ExecuterSQL(nullptr, Requete, {.ForcerAdaptation = true}); }
};

TEST_F(MoteurJet, DeuxBasesSurLeMemeFichierPartagentUneConnexion)
{
    // Counted after SetUp has opened DB_PAIE, so this number already includes the connection of
    // paie.mdb. That is why it must not move when the second base opens, and must fall by one once
    // both are closed.
    const int avant = TQELMoteurJet::NbConnexionsPartagees();
    // The same file under another spelling of its path.
    const QString autreChemin = Dossier.path() + QStringLiteral("/./paie.mdb");
    auto seconde = OuvrirBase(QStringLiteral("DB_PAIE_2"), autreChemin);
    auto* moteur2 = static_cast<TQELMoteurJet*>(seconde->Moteur());
    // The addresses are compared: both engines must hold the very same connection object, not two
    // connections to one file.
    EXPECT_EQ(&moteur2->Connexion(), &Moteur->Connexion());
    EXPECT_EQ(TQELMoteurJet::NbConnexionsPartagees(), avant);
    // The lookup uses the plain path although DB_PAIE_2 was opened through "/./", so both
    // spellings have to lead to one registry entry. The names come back in the order of opening.
    EXPECT_EQ(TQELMoteurJet::BasesReliees(Chemin),
              (QStringList{QStringLiteral("DB_PAIE"), QStringLiteral("DB_PAIE_2")}));
    // Written through the first base; the row is read further down through the second, once the
    // first has closed.
    Executer(QStringLiteral("CREATE TABLE T (A LONG)"));
    Executer(QStringLiteral("INSERT INTO T VALUES (1)"));

    // Closing the first leaves the connection to the second.
    Base->Close();
    EXPECT_EQ(TQELMoteurJet::BasesReliees(Chemin), QStringList{QStringLiteral("DB_PAIE_2")});
    // This read would fail if closing DB_PAIE had taken the shared connection with it.
    EXPECT_EQ(moteur2->Connexion().Valeur(QStringLiteral("SELECT A FROM T")).toInt(), 1);
    // Closing the second frees the registry entry.
    seconde->Close();
    EXPECT_TRUE(TQELMoteurJet::BasesReliees(Chemin).isEmpty());
    EXPECT_EQ(TQELMoteurJet::NbConnexionsPartagees(), avant - 1);

    // Another file has its own connection.
    const QString autre = Dossier.filePath(QStringLiteral("autre.mdb"));
    TQELMoteurJet::CreerBase(autre);
    // Base was closed above. It has to be open again for Moteur to have a live connection to
    // compare with.
    Base->Open();
    auto troisieme = OuvrirBase(QStringLiteral("DB_AUTRE"), autre);
    EXPECT_NE(&static_cast<TQELMoteurJet*>(troisieme->Moteur())->Connexion(), &Moteur->Connexion());
}

TEST_F(MoteurJet, UneVraieBaseAccessEstRefuseeEnFrancais)
{
    const QString mdb = Dossier.filePath(QStringLiteral("ancienne.mdb"));
    // The length is given because the header holds zero bytes, and a QByteArray built from the
    // bare literal would stop at the first one. 4 bytes, the 15 of the text and 5 more make 24;
    // the filler brings the file to 4120 bytes.
    const QByteArray octets =
        QByteArray("\x00\x01\x00\x00Standard Jet DB\x00\x01\x00\x00\x00", 24) + QByteArray(4096, '\x42');
    qeltest::EcrireOctets(mdb, octets);
    // A base built by hand, because here Open is expected to throw. The engine is chosen from the
    // path and must be set before Open.
    TQELDataBase base;
    base.SetDatabaseName(QStringLiteral("DB_ANCIENNE"));
    base.CreerMoteur(ChoisirClasseMoteur(mdb), mdb);
    ASSERT_EQ(base.Moteur()->Genre(), gmJet);
    // MessageDe runs the call and returns the text of the exception it raised, or "<aucune
    // exception>" when it raised none, so a call that wrongly succeeds shows up as a failed
    // comparison.
    const QString message = MessageDe([&] { base.Open(); });
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("Le fichier \"") + mdb
        + QStringLiteral("\" est une base Microsoft Access (.mdb) : ce format n'est pas pris en charge")))
        << message.toStdString();
    EXPECT_FALSE(base.Connected());
    // The refusal must leave the file as it was, byte for byte.
    EXPECT_EQ(qeltest::LireOctets(mdb), octets);
}

TEST_F(MoteurJet, UneColonneTextDoitAvoirSaTaille)
{
    struct TCas
    {
        const char* Requete;
        bool Refusee;
    };
    // The cases run in this order on one database and build on each other. The refused CREATE
    // TABLE must leave no T behind, or the accepted one after it would fail; the ALTER statements
    // then need the table made before them.
    const TCas cas[] = {
        {"CREATE TABLE T (A TEXT)", true},
        {"CREATE TABLE T (A TEXT(50))", false},
        {"ALTER TABLE T ADD COLUMN TEXTE VARCHAR(20)", false},
        // A name holding TEXT is no TEXT column.
        {"ALTER TABLE T ADD COLUMN TEXTE2 LONG", false},
        {"CREATE TABLE TEXTES (ID LONG, TEXTE LONG)", false},
        {"ALTER TABLE TEXTES ADD COLUMN N LONG", false},
        {"ALTER TABLE TEXTES ADD COLUMN M TEXT", true},
    };
    for (const TCas& c : cas) {
        const QString requete = QString::fromLatin1(c.Requete);
        const QString message = MessageDe([&] { Executer(requete); });
        // The refusal ends with the whole statement as it was submitted, so the user can see which
        // one lacks its size.
        if (c.Refusee)
            EXPECT_EQ(message, QStringLiteral("Il faut indiquer la taille du champ TEXT. Requete: ") + requete);
        else
            EXPECT_EQ(message, QStringLiteral("<aucune exception>")) << c.Requete;
    }
    // The catalogue keeps the types as the program wrote them, TEXT(50) and LONG included, and
    // each added column follows the existing ones.
    EXPECT_EQ(Catalogue(QStringLiteral("T")),
              QStringLiteral("CREATE TABLE T (A TEXT(50), TEXTE VARCHAR(20), TEXTE2 LONG)"));
}

TEST_F(MoteurJet, ExecuterRendLeNombreDeLignesEtNeTaitPasLesErreurs)
{
    Executer(QStringLiteral("CREATE TABLE T (A LONG, B TEXT(10))"));
    // Moteur->Executer is called directly here, not the fixture's helper: only the engine's method
    // returns a count. For INSERT and UPDATE it is the number of rows changed, for SELECT the
    // number of rows read, hence 2 for both the UPDATE and the SELECT below.
    EXPECT_EQ(Moteur->Executer(QStringLiteral("INSERT INTO T (A, B) VALUES (1, \"x\")")), 1);
    EXPECT_EQ(Moteur->Executer(QStringLiteral("INSERT INTO T (A, B) VALUES (2, \"y\")")), 1);
    EXPECT_EQ(Moteur->Executer(QStringLiteral("UPDATE T SET B = B & \"!\"")), 2);
    EXPECT_EQ(Moteur->Executer(QStringLiteral("SELECT * FROM T")), 2);
    // An unknown table and a misspelt keyword must both reach the caller as exceptions, not as a
    // count of 0.
    EXPECT_THROW(Moteur->Executer(QStringLiteral("UPDATE INCONNUE SET A = 1")), ESQLiteErreur);
    EXPECT_THROW(Moteur->Executer(QStringLiteral("UPDTE T SET A = 1")), ESQLiteErreur);
    QStringList liste;
    // The overload that takes a list is refused by this engine, with a message that names the
    // engine's class.
    EXPECT_EQ(MessageDe([&] { Moteur->Executer(QStringLiteral("SELECT 1"), liste); }),
              QStringLiteral("\"Executer\" - n'est pas géré par le moteur \"TQELMoteurJet\" !"));
    // Each text got one "!" from the UPDATE, and the two failed statements changed nothing.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT GROUP_CONCAT(B) FROM T")).toString(), QStringLiteral("x!,y!"));
}

TEST_F(MoteurJet, LesColonnesNumeroteesEtLaClePrimaireAjoutee)
{
    // AUTOINCREMENT comes without a key here; the key is added later, when the table already holds
    // rows.
    Executer(QStringLiteral("CREATE TABLE T (ID AUTOINCREMENT, NOM TEXT(20), ACTIF YESNO, MT CURRENCY)"));
    Executer(QStringLiteral("CREATE INDEX IX_NOM ON T (NOM)"));
    // The inserts leave ID out, so a, b and c are numbered 1, 2 and 3.
    for (const char* nom : {"a", "b", "c"})
        Executer(QStringLiteral("INSERT INTO T (NOM, ACTIF) VALUES (\"%1\", TRUE)").arg(QString::fromLatin1(nom)));
    // Deleting row 2 leaves a gap. A rebuild that renumbered the rows would give 1 and 2 instead
    // of 1 and 3.
    Executer(QStringLiteral("DELETE * FROM T WHERE NOM = \"b\""));
    // The key added to a table that holds rows keeps them, with the index.
    Executer(QStringLiteral("ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID)"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT GROUP_CONCAT(ID || NOM) FROM T")).toString(), QStringLiteral("1a,3c"));
    EXPECT_TRUE(Catalogue(QStringLiteral("T")).endsWith(QStringLiteral(", CONSTRAINT \"PK_T\" PRIMARY KEY(ID))")));
    // The index is stored under its table's name, T_IX_NOM, and must still be there after the
    // table was rebuilt for its key.
    EXPECT_EQ(Catalogue(QStringLiteral("T_IX_NOM")), QStringLiteral("CREATE INDEX \"T_IX_NOM\" ON \"T\" (NOM)"));
    // Numbering goes on after the rebuild, and the new id is this insert's.
    EXPECT_EQ(Moteur->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (NOM) VALUES (\"d\")"), true), 4);
    // Row 3 is still "c", so a second ID 3 must now be stopped by the added key, with the French
    // message for duplicates.
    EXPECT_EQ(MessageDe([&] {
                  Executer(QStringLiteral("INSERT INTO T (ID, NOM) VALUES (3, \"double\")"));
              }).contains(QStringLiteral("Valeur en double")),
              true);

    // The structure records read below reflect the tables only once they have been refreshed.
    Moteur->Rafraichir();
    QStringList champs;
    // The records carry the program's own type names: AUTOINCREMENT reads back as AUTOINC,
    // TEXT(20) as VARCHAR with size 20, YESNO as BOOLEAN and CURRENCY as DECIMAL. Types without a
    // declared length give size 0.
    for (const TEnregStructureChamp& e : Base->EnregistrementsStructure())
        champs << e.Champ + u' ' + e.Type + u' ' + e.Taille;
    EXPECT_EQ(champs,
              (QStringList{QStringLiteral("ID AUTOINC 0"), QStringLiteral("NOM VARCHAR 20"),
                           QStringLiteral("ACTIF BOOLEAN 0"), QStringLiteral("MT DECIMAL 0")}));
    QStringList index;
    // P marks the primary key and D an index that allows duplicates. The index appears under the
    // program's name, IX_NOM, without the table prefix it has in the catalogue.
    for (const TEnregStructureIndex& e : Base->EnregistrementsIndex())
        index << e.Index + u'|' + e.Prop + u'|' + e.Champs;
    EXPECT_EQ(index, (QStringList{QStringLiteral("PK_T|P|ID"), QStringLiteral("IX_NOM|D|NOM")}));

    // Inside a block, the auto-increment value cannot be asked for.
    Moteur->DebutBlocTransactionnel();
    // The last argument, true, asks for the new id; that request is what the engine refuses while
    // a block is active.
    EXPECT_EQ(MessageDe([&] {
                  Moteur->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (NOM) VALUES (\"e\")"), true);
              }),
              QStringLiteral("Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
    Moteur->AnnulerBlocTransactionnel();
}

TEST_F(MoteurJet, LitterauxDeDatesEtFonctionsDeJet)
{
    // Each case gives year, month, day, hour, minute and second, then the literal expected. The
    // form follows the parts that are present: date and time give a quoted text, a date alone
    // DATESERIAL, a time alone TIMESERIAL, and neither gives 0.
    const TCasLitteral cas[] = {
        {2024, 1, 5, 8, 5, 0, "'2024-01-05 08:05:00'"},
        {2024, 1, 5, 0, 0, 0, "DATESERIAL(2024,1,5)"},
        {0, 0, 0, 8, 5, 0, "TIMESERIAL(8,5,0)"},
        {0, 0, 0, 0, 0, 0, "0"},
    };
    Executer(QStringLiteral("CREATE TABLE T (N LONG, D DATETIME)"));
    int n = 0;
    // The rows are numbered 1 to 4 in the order of the cases, and the checked literal itself goes
    // into the statement.
    for (const TCasLitteral& c : cas)
        Executer(QStringLiteral("INSERT INTO T VALUES (%1, %2)").arg(++n).arg(LitteralVerifie(c)));
    // Stored so that they compare and read back as dates.
    TDataSetTable t(QStringLiteral("T"));
    // The filter keeps rows 1 and 2; the time alone and the zero must compare as earlier than
    // 2024. Sorting by D puts the midnight row first although it was inserted second.
    Moteur->ExecuterSQL(&t, QStringLiteral("SELECT * FROM T WHERE D >= DATESERIAL(2024, 1, 5) ORDER BY D"),
                        {.CreerChampsPersistants = true});
    ASSERT_EQ(t.RecordCount(), 2);
    t.First();
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("D"))->AsDateTime(), EncodeDate(2024, 1, 5));
    t.Next();
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("D"))->AsDateTime(), EncodeDate(2024, 1, 5) + EncodeTime(8, 5, 0, 0));
}

TEST_F(MoteurJet, CreerTableDonneAuxTextesLesProprietesDAccess)
{
    // This dataset is never opened: it only carries the field and index definitions from which
    // CreerTable builds the table.
    TDataSetTable source(QStringLiteral("CLIENT"));
    source.FieldDefs().Add(QStringLiteral("ID"), ftAutoInc);
    source.FieldDefs().Add(QStringLiteral("NOM"), ftString, 30);
    source.FieldDefs().Add(QStringLiteral("NOTE"), ftMemo);
    source.FieldDefs().Add(QStringLiteral("N"), ftInteger);
    source.FieldDefs().Add(QStringLiteral("ACTIF"), ftBoolean);
    source.IndexDefs().Add(QStringLiteral("PK_CLIENT"), QStringLiteral("ID"), ixPrimary);
    source.IndexDefs().Add(QStringLiteral("IX_NOM"), QStringLiteral("NOM;N"), ixUnique);
    Moteur->CreerTable(true, &source, nullptr);

    // Both kinds of text field are checked, the sized string and the memo. They must have a text
    // default, not be required and accept zero length; the integer N, checked below, has no
    // default.
    for (const char* champ : {"NOM", "NOTE"}) {
        const TQELMoteurJet::TProprietesChamp p =
            Moteur->ProprietesChamp(QStringLiteral("CLIENT"), QString::fromLatin1(champ));
        EXPECT_EQ(p.ValeurDefaut, QVariant(QString())) << champ;
        EXPECT_FALSE(p.Requis) << champ;
        EXPECT_TRUE(p.LongueurZeroAutorisee) << champ;
    }
    EXPECT_EQ(Moteur->ProprietesChamp(QStringLiteral("CLIENT"), QStringLiteral("NOM")).Taille, 30);
    EXPECT_TRUE(Moteur->ProprietesChamp(QStringLiteral("CLIENT"), QStringLiteral("N")).ValeurDefaut.isNull());
    // A record without its texts gets empty texts, and an id.
    Executer(QStringLiteral("INSERT INTO CLIENT (N) VALUES (1)"));
    // In SQL, || gives NULL as soon as one operand is NULL. Getting "1||" therefore proves that
    // NOM and NOTE were filled with empty texts, and that ID was numbered 1.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT ID || '|' || NOM || '|' || NOTE FROM CLIENT")).toString(),
              QStringLiteral("1||"));
    // The definition separates its fields with a semicolon, "NOM;N"; the statement needs a comma,
    // and ixUnique becomes UNIQUE.
    EXPECT_EQ(Catalogue(QStringLiteral("CLIENT_IX_NOM")),
              QStringLiteral("CREATE UNIQUE INDEX \"CLIENT_IX_NOM\" ON \"CLIENT\" (NOM,N)"));

    TDataSetTable large(QStringLiteral("L"));
    // A type the engine has no column type for is refused by name instead of being replaced by a
    // near one.
    large.FieldDefs().Add(QStringLiteral("X"), ftWideString, 10);
    EXPECT_EQ(MessageDe([&] { Moteur->CreerTable(false, &large, nullptr); }),
              QStringLiteral("WideString n'est pas un DataType connue !"));
}

TEST_F(MoteurJet, AjouterDansUnBloc)
{
    Executer(QStringLiteral("CREATE TABLE T (ID COUNTER, NOM TEXT(20), D DATETIME)"));
    Executer(QStringLiteral("CREATE TABLE S (CODE TEXT(5), NOM TEXT(20))"));
    Moteur->Rafraichir();
    TDataSetTable t(QStringLiteral("T"));
    t.SetDataBase(Base.get());
    // T is empty, but the SELECT still creates the dataset's fields, and Ajouter below gives its
    // values in the order of those fields: ID, NOM, D.
    Moteur->ExecuterSQL(&t, QStringLiteral("SELECT * FROM T"), {.CreerChampsPersistants = true});
    // Declaring ID as auto-increment is what makes Ajouter on this dataset need the new id, and so
    // be refused inside a block. S declares none and is accepted.
    t.SetChampAutoInc(QStringLiteral("ID"));
    TDataSetTable s(QStringLiteral("S"));
    s.SetDataBase(Base.get());
    Moteur->ExecuterSQL(&s, QStringLiteral("SELECT * FROM S"), {.CreerChampsPersistants = true});

    Moteur->DebutBlocTransactionnel();
    EXPECT_EQ(MessageDe([&] {
                  Moteur->Ajouter(&t, {QVariant(), QStringLiteral("x"), QVariant()});
              }),
              QStringLiteral("Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
    // A table without auto-increment field goes through one prepared insert.
    Moteur->Ajouter(&s, {QStringLiteral("A1"), QStringLiteral("L'un \"deux\"")});
    // A null QVariant must be stored as NULL; IFNULL turns it into "-" in the check below.
    Moteur->Ajouter(&s, {QStringLiteral("A2"), QVariant()});
    Moteur->FinBlocTransactionnel();
    // Read after the block has ended. The text with an apostrophe and double quotes comes back
    // unchanged.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT GROUP_CONCAT(CODE || ':' || IFNULL(NOM, '-'), '/') FROM S")).toString(),
              QStringLiteral("A1:L'un \"deux\"/A2:-"));
}

TEST_F(MoteurJet, RequetesParametrees)
{
    Executer(QStringLiteral("CREATE TABLE T (CODE TEXT(5), NOM TEXT(30), N LONG)"));
    TQELQueryInfos infos;
    infos.Chaine = QStringLiteral("INSERT INTO T (CODE, NOM, N) VALUES (:CODE, :NOM, :N)");
    for (int i = 1; i <= 3; ++i) {
        // The values are listed as N, NOM, CODE while the statement asks for :CODE, :NOM, :N, so
        // they have to be matched by name; by position, the number would land in CODE.
        infos.ChampsValeurs = {{QStringLiteral("N"), QStringLiteral("N"), i},
                               {QStringLiteral("NOM"), QStringLiteral("NOM"), QStringLiteral("O'Brien; DROP TABLE T")},
                               {QStringLiteral("CODE"), QStringLiteral("CODE"), QStringLiteral("C%1").arg(i)}};
        Moteur->EnvoyerRequeteParametree(infos);
    }
    // The apostrophe and the semicolon stayed inside the value: three rows hold the full text, and
    // the table is still there.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM T WHERE NOM = 'O''Brien; DROP TABLE T'")).toInt(), 3);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT SUM(N) FROM T")).toInt(), 6);
    infos.Chaine = QStringLiteral("UPDATE T SET N = :n WHERE CODE = :CODE");
    // Only CODE has a value here. The missing :n must be reported by name, not be bound as NULL.
    infos.ChampsValeurs = {{QStringLiteral("CODE"), QString(), QStringLiteral("C1")}};
    EXPECT_TRUE(MessageDe([&] { Moteur->EnvoyerRequeteParametree(infos); }).contains(QStringLiteral(":n")));
}

// What sqlite3 itself shows of a base the engine made: the names the
// program gave its key and indexes.
TEST_F(MoteurJet, LeSchemaQueMontreSqlite3)
{
    Executer(QStringLiteral("CREATE TABLE SALARIE (SAL_ID COUNTER, SAL_NOM TEXT(40), SAL_CODE TEXT(10))"));
    Executer(QStringLiteral("ALTER TABLE SALARIE ADD CONSTRAINT PK_SALARIE PRIMARY KEY (SAL_ID)"));
    Executer(QStringLiteral("CREATE UNIQUE INDEX IX_CODE ON SALARIE (SAL_CODE)"));
    Executer(QStringLiteral("CREATE INDEX IX_NOM ON SALARIE (SAL_NOM DESC)"));
    // A table made from a dataset's definitions, its key and index with it.
    TDataSetTable source(QStringLiteral("CONTRAT"));
    source.FieldDefs().Add(QStringLiteral("CTT_ID"), ftInteger);
    source.FieldDefs().Add(QStringLiteral("SAL_ID"), ftInteger);
    source.IndexDefs().Add(QStringLiteral("PK_CONTRAT"), QStringLiteral("CTT_ID"), ixPrimary);
    source.IndexDefs().Add(QStringLiteral("IX_SAL"), QStringLiteral("SAL_ID;CTT_ID"), ixUnique);
    Moteur->CreerTable(true, &source, nullptr);
    // Each entry is a piece of text to be found in the schema. Key constraints keep the program's
    // name, while indexes get their table's name in front, as SALARIE_IX_CODE; DESC and the order
    // SAL_ID, CTT_ID are kept.
    VerifierSchemaSqlite3({
        "CONSTRAINT \"PK_SALARIE\" PRIMARY KEY(SAL_ID)",
        "CREATE UNIQUE INDEX \"SALARIE_IX_CODE\" ON \"SALARIE\" (SAL_CODE);",
        "CREATE INDEX \"SALARIE_IX_NOM\" ON \"SALARIE\" (SAL_NOM DESC);",
        "CONSTRAINT \"PK_CONTRAT\" PRIMARY KEY(CTT_ID)",
        "CREATE UNIQUE INDEX \"CONTRAT_IX_SAL\" ON \"CONTRAT\" (SAL_ID,CTT_ID);",
    });
}

// Partial loads: the records of the keys given come through the reference
// dataset; when its statement cannot be read the failure names the table
// and the statement goes to the error log.
TEST_F(MoteurJet, LeDataSetDeReferenceLitLesClesDonnees)
{
    Executer(QStringLiteral("CREATE TABLE T (ID LONG, NOM TEXT(20), ACTIF YESNO)"));
    Executer(QStringLiteral("INSERT INTO T VALUES (1, \"Un\", TRUE)"));
    Executer(QStringLiteral("INSERT INTO T VALUES (2, \"Deux\", FALSE)"));
    Executer(QStringLiteral("INSERT INTO T VALUES (3, \"Trois\", TRUE)"));
    TDataSetTable t(QStringLiteral("T"));
    t.SetDataBase(Base.get());
    // No row has ID 0, so t gets its fields but no records.
    Moteur->ExecuterSQL(&t, QStringLiteral("SELECT * FROM T WHERE ID = 0"), {.CreerChampsPersistants = true});
    // The caller owns the dataset returned, hence the unique_ptr.
    std::unique_ptr<TQELDataSet> reference(Moteur->ObtenirDataSetReference(&t, QStringLiteral("ID;ACTIF")));
    // Each key is one text whose values follow the order of "ID;ACTIF", joined by "£¤". Row 2 is
    // FALSE, so "2£¤VRAI" finds nothing, while "1£¤vrai" matches despite its lower case: Trois and
    // Un remain.
    Moteur->RecupererEnregistrements(&t, reference.get(), QStringLiteral("ID;ACTIF"),
                                     {QStringLiteral("3£¤VRAI"), QStringLiteral("2£¤VRAI"), QStringLiteral("1£¤vrai")});
    QStringList noms;
    for (reference->First(); !reference->Eof(); reference->Next())
        noms << reference->FieldByName(QStringLiteral("NOM"))->AsString();
    // Sorted so that the check does not depend on the order in which the records were loaded.
    noms.sort();
    EXPECT_EQ(noms, (QStringList{QStringLiteral("Trois"), QStringLiteral("Un")}));

    // With the table gone, the same reference dataset can no longer run its statement, which
    // brings on the failure to be checked.
    Executer(QStringLiteral("DROP TABLE T"));
    // The capture must exist before the failing call for the log entry to be caught.
    qeltest::TCaptureJournal journal;
    EXPECT_EQ(MessageDe([&] {
                  Moteur->RecupererEnregistrements(&t, reference.get(), QStringLiteral("ID;ACTIF"),
                                                   {QStringLiteral("1£¤VRAI")});
              }),
              QStringLiteral("Une erreur est survenue lors de la récupération des données de la table \"T\" !"));
    ASSERT_FALSE(journal.Erreurs.isEmpty());
    EXPECT_TRUE(journal.Erreurs.join(u'\n').contains(QStringLiteral("Erreur récupération d'enregistrements : sELECT")))
        << journal.Erreurs.join(u'\n').toStdString();
}

// Datasets read through the Jet provider as well: TOP, the & operator,
// LEFT and RIGHT, and a double-quoted text that is also a column's name.
TEST_F(MoteurJet, LesDataSetsSeLisentAvecLeDialecteJet)
{
    Executer(QStringLiteral("CREATE TABLE T (ID LONG, NOM TEXT(20), CODE TEXT(5))"));
    Executer(QStringLiteral("INSERT INTO T VALUES (1, \"Dupont\", \"NOM\")"));
    Executer(QStringLiteral("INSERT INTO T VALUES (2, \"Martin\", \"X\")"));
    Executer(QStringLiteral("INSERT INTO T VALUES (3, \"Durand\", \"Y\")"));
    // TOP 2 by name gives Dupont and Durand, ahead of Martin. Row 1 has the text NOM in CODE:
    // taken as a column, "NOM" would compare CODE with the name and find no row. LEFT and RIGHT of
    // Martin give "Ma" and "n". In the last case the product is computed before the & joins it,
    // giving 10Dupont, and * in LIKE stands for any text.
    const struct
    {
        const char* Requete;
        const char* Attendu;
    } cas[] = {
        {"SELECT TOP 2 NOM FROM T ORDER BY NOM", "Dupont|Durand"},
        {"SELECT NOM FROM T WHERE CODE = \"NOM\"", "Dupont"},
        {"SELECT LEFT(NOM, 2) & \"-\" & RIGHT(NOM, 1) AS X FROM T WHERE ID = 2", "Ma-n"},
        {"SELECT ID * 10 & NOM AS X FROM [T] WHERE NOM LIKE \"D*\" ORDER BY ID", "10Dupont|30Durand"},
    };
    for (const auto& c : cas) {
        // A new dataset for each case, since the queries return different columns and the fields
        // are created from the first result.
        TDataSetTable t(QStringLiteral("T"));
        t.SetDataBase(Base.get());
        QStringList valeurs;
        try {
            Moteur->ExecuterSQL(&t, QString::fromUtf8(c.Requete),
                                {.CreerChampsPersistants = true, .ForcerAdaptation = true});
            for (t.First(); !t.Eof(); t.Next())
                valeurs << t.Fields(0)->AsString();
        } catch (const Exception& e) {
            // The error text takes the place of the values, so a failing query is reported beside
            // its statement and the remaining cases still run.
            valeurs << e.Message();
        }
        EXPECT_EQ(valeurs.join(u'|'), QString::fromUtf8(c.Attendu)) << c.Requete;
    }
}

} // namespace
