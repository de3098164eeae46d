// The DSN import written into a payroll base made from the program's own
// structure file, read back with the mariadb client: the rows and their
// links, the values as typed (quotes, backslash, accents), a second write
// and a second reading that change no count and no id, and a failure that
// leaves nothing. The dialog: the grid after a choice of two files, the
// checks before writing and a failure that lets the collaborator go on.
#include "dsn/screens/import/EcritureImportDSN.h"
#include "dsn/screens/import/FormImportDSN.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/engines/mysql/QELStructureBase.h"
#include "foundation/log/QELLog.h"
#include "testsupport/CapturesFenetres.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/data/ConnexionMariaDb.h"
#include "ui/stringgrids/QELStringGrid.h"
#include "ui/theme/DataModuleTheme.h"
#include "DeclarationsEssai.h"

#include <QDateEdit>
#include <QSet>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace qeltest;

namespace {

// A name that a literal written by hand would break.
const QString NomDifficile = u"D'AR\"TA\\GNAN É"_s;

// Puts the hard name in place of the plain one, its enclosing quotes included in the search so
// that only a whole value matches. The file carries it in Latin-1, where É is one byte, while the
// base gives it back in UTF-8 as two. A new hard name must therefore stay within Latin-1.
QByteArray DeclarationDifficile(const TEntete& E = {})
{
    QByteArray f = Declaration(E);
    f.replace("'D'ARTAGNAN'", QByteArray("'" + NomDifficile.toLatin1() + "'"));
    return f;
}

// One scratch base serves a whole suite and is emptied before each test. Cnx sends the raw
// statements, such as the triggers, Paie is the connection handed to the writer, and Sql reads
// through the client. The dialog's fixture inherits all this: its suite runs the same set-up again
// and gets a base of its own.
class MariaDbImportDSN : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Without a server this returns quietly, and the ASSERT in SetUp then makes each test fail
        // with its reason.
        Serveur = MariaDbServer::FromEnvironment();
        if (!Serveur.Valid())
            return;
        TQELMoteurMySQL::EnregistrerClasse();
        Base = Serveur.CreateScratchDatabase(u"paie_import"_s);
        ReglerConnexion(Cnx, Serveur);
        const QString structure = RepertoireSource() + u"/console/base/DB_PAIE.STRUCT"_s;
        // The tables must exist before Paie is opened on the base, so the structure is applied
        // first through Cnx.
        QELStructureBase::CreerOuCompleterFichier(Cnx, Base, structure);
        Paie = QELBdd::CreerConnexionMariaDB(Base, Serveur.Host, QString::number(Serveur.Port), Serveur.User,
                                             Serveur.Password, RepertoireSource() + u"/console/base"_s,
                                             u"DB_PAIE.STRUCT"_s, false);
        Paie->SetDatabaseName(Base);
        Paie->SetConnected(true);
    }
    static void TearDownTestSuite()
    {
        // The writer's connection is released before its base is dropped. Base is still empty when
        // the set-up stopped early, and then there is nothing to drop.
        Paie.reset();
        if (Serveur.Valid() && !Base.isEmpty())
            Serveur.DropDatabase(Base);
    }
    void SetUp() override
    {
        ASSERT_TRUE(Serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        // The trigger of a failure test outlives that test. Left in place, it would refuse
        // employees in the tests that come after.
        Sql(u"DROP TRIGGER IF EXISTS refus"_s);
        for (const QString& t : Tables)
            Sql(u"DELETE FROM "_s + t);
    }

    // The client has its own session, so it sees what the writer has committed and not what is
    // still in its transaction.
    static QStringList Sql(const QString& Requete) { return LignesSqlMariaDb(Serveur, Base, Requete); }
    // One text per table, such as "SALARIE 3", in the order of Tables.
    static QStringList Comptes()
    {
        QStringList c;
        for (const QString& t : Tables)
            c << t + u' ' + Sql(u"SELECT COUNT(*) FROM "_s + t).value(0);
        return c;
    }
    // Every id of the five tables.
    static QStringList Ids()
    {
        // The letter tells apart equal ids of different tables, and the sort makes two readings
        // comparable whatever order the server returns.
        return Sql(u"SELECT 'E', ETAB_ID FROM ETABLISSEMENT UNION ALL SELECT 'L', LT_ID FROM LIEU_TRAVAIL "
                   "UNION ALL SELECT 'S', SAL_ID FROM SALARIE UNION ALL SELECT 'C', CTT_ID FROM CONTRAT "
                   "UNION ALL SELECT 'B', SDB_ID FROM SALAIRE_DE_BASE ORDER BY 1, 2"_s);
    }

    // The file is closed when f goes out of scope, so its content is complete before the caller
    // reads it. EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    QString Ecrire(const QByteArray& Octets, const QString& Nom)
    {
        const QString chemin = Dossier.filePath(Nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Octets);
        return chemin;
    }
    // The file read, both establishments ticked, the second named.
    void Lire(TImportFichierDSN& Import, const QByteArray& Octets)
    {
        // The same file name serves at each call; the previous content is truncated.
        Import.ImporterFichier(Ecrire(Octets, u"mars.dsn"_s), 45000);
        TTableImportDSN& e = Import.TableKbmETABLISSEMENT();
        for (int l = 0; l < e.NbLignes(); ++l)
            e.SetValeur(l, u"ETA_IMPORTER", true);
        // As the dialog marks them: the head office with the client file's
        // code and name.
        e.SetValeur(0, u"ETA_CODE", u"S1"_s);
        // The rows are taken by position: row 0 is 00011, the head office, and row 1 is 00022. A
        // declaration read here must hold both in that order. The second name has quotes, to be
        // stored as typed.
        e.SetValeur(0, u"ETA_RS", u"Siège"_s);
        e.SetValeur(1, u"ETA_CODE", u"E2"_s);
        e.SetValeur(1, u"ETA_RS", u"Second \"établissement\""_s);
    }

    // The order counts: Comptes follows it, and the expected lists are written in it.
    static inline const QStringList Tables = {u"ETABLISSEMENT"_s, u"LIEU_TRAVAIL"_s, u"SALARIE"_s, u"CONTRAT"_s,
                                              u"SALAIRE_DE_BASE"_s};
    // The 77 comes back as ADR_ID in the head office's row, and 00011 is the NIC by which that
    // office is known in the file.
    static inline const TSiegeImportDSN Siege{77, u"00011"_s, u"S1"_s, u"Siège"_s};
    static inline MariaDbServer Serveur;
    static inline TQELConnexionMySQL Cnx;
    static inline QString Base;
    static inline std::unique_ptr<TQELDataBase> Paie;
    // A folder for each test, removed with its files at the end.
    QTemporaryDir Dossier;
};

TEST_F(MariaDbImportDSN, LesLignesEtLeursLiensDansLaBase)
{
    TImportFichierDSN import;
    Lire(import, DeclarationDifficile());
    TEcritureImportDSN ecriture(*Paie, import.Tables(), Siege);
    QList<int> progression;
    // The callback receives a running count, here 1 then 2. It may be left out, as the other tests
    // do.
    ecriture.Ecrire([&](int Fait) { progression << Fait; });
    EXPECT_EQ(progression, (QList<int>{1, 2}));

    // Three contracts but two base salaries: both salary lines, types 2 and 10, belong to the
    // first employee's contract.
    EXPECT_EQ(Comptes(),
              (QStringList{u"ETABLISSEMENT 2"_s, u"LIEU_TRAVAIL 1"_s, u"SALARIE 3"_s, u"CONTRAT 3"_s,
                           u"SALAIRE_DE_BASE 2"_s}));
    // The code given in the table goes to both ETAB_NOM and ETAB_MATRICULE, and the name to
    // ETAB_LIBELLE. Only the head office has -1 as ETAB_B_ENTREPRISE and the address id of Siege;
    // the second establishment has 0 for both.
    EXPECT_EQ(
        Sql(u"SELECT ETAB_NIC, ETAB_B_ENTREPRISE, ADR_ID, ETAB_NOM, ETAB_MATRICULE, ETAB_LIBELLE, "
            "ETAB_R_EFFECTIF_MOYEN FROM ETABLISSEMENT ORDER BY ETAB_ID"_s),
        (QStringList{u"00011|-1|77|S1|S1|Siège|12.5000"_s, u"00022|0|0|E2|E2|Second \"établissement\"|0.0000"_s}));
    // The name as read, byte for byte.
    EXPECT_EQ(Sql(u"SELECT HEX(SAL_NOM_NAISSANCE), SAL_PRENOM, SAL_DATE_NAISSANCE FROM SALARIE "
                  "WHERE SAL_NIR = '1800175123456'"_s),
              QStringList{QString::fromLatin1(NomDifficile.toUtf8().toHex().toUpper()) + u"|Charles|19800101"_s});
    // Without NIR, the NTT; a birth date without value stays empty.
    EXPECT_EQ(Sql(u"SELECT SAL_NIR, SAL_DATE_NAISSANCE FROM SALARIE ORDER BY SAL_ID"_s),
              (QStringList{u"1800175123456|19800101"_s, u"NTT0001|"_s, u"NTT0002|19900202"_s}));
    // Each contract under its own employee and establishment; the work
    // place found by its SIRET.
    EXPECT_EQ(Sql(u"SELECT s.SAL_NIR, c.CTT_NUM_CONTRAT, e.ETAB_NIC, c.CTT_DATE_ENTREE, c.CTT_DATE_FIN_PREV, "
                  "c.CTT_STATUT_ETRANGER, c.CTT_R_TX_DED_FORF_FP, COALESCE(l.LT_SIRET, '-') FROM CONTRAT c "
                  "JOIN SALARIE s ON s.SAL_ID = c.SAL_ID JOIN ETABLISSEMENT e ON e.ETAB_ID = c.ETAB_ID "
                  "LEFT JOIN LIEU_TRAVAIL l ON l.LT_ID = c.LT_ID ORDER BY s.SAL_NIR"_s),
              (QStringList{u"1800175123456|00000001|00011|20200101||01|10.0000|12345678200022"_s,
                           u"NTT0001|C1|00022|20210201|||0.0000|-"_s, u"NTT0002|C1|00022|20210201|||0.0000|-"_s}));
    // One line per type, each under the contract of its number of its own
    // employee.
    EXPECT_EQ(Sql(u"SELECT s.SAL_NIR, c.CTT_NUM_CONTRAT, b.SDB_I_TYPE, b.SDB_R_MT_SAL, b.SDB_DATE_DEB, "
                  "b.SDB_DATE_FIN FROM SALAIRE_DE_BASE b JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID "
                  "JOIN SALARIE s ON s.SAL_ID = c.SAL_ID ORDER BY b.SDB_I_TYPE"_s),
              (QStringList{u"1800175123456|00000001|2|2500.0000|20240301|20240331"_s,
                           u"1800175123456|00000001|10|151.6700|20240301|20240331"_s}));
    // The SIRET also serves as the label here. It ends in 00022 although the contract that points
    // to it belongs to 00011: the work place and the establishment of a contract are separate
    // links.
    EXPECT_EQ(Sql(u"SELECT LT_LIBELLE, LT_SIRET, LT_VILLE FROM LIEU_TRAVAIL"_s),
              QStringList{u"12345678200022|12345678200022|Lyon"_s});
}

// Writes three times: the same tables twice, then those of a new reading. Counts alone would miss
// rows deleted and inserted again, which is why the ids are compared as well.
TEST_F(MariaDbImportDSN, UnSecondOkEtUneSecondeLectureNeChangentRien)
{
    TImportFichierDSN import;
    Lire(import, DeclarationDifficile());
    TEcritureImportDSN(*Paie, import.Tables(), Siege).Ecrire();
    const QStringList comptes = Comptes();
    const QStringList ids = Ids();
    // 2 establishments, 1 work place, 3 employees, 3 contracts and 2 base salaries make 11. The
    // check also keeps the comparisons below from passing on two empty lists.
    ASSERT_EQ(ids.size(), 11);
    TEcritureImportDSN(*Paie, import.Tables(), Siege).Ecrire();
    EXPECT_EQ(Comptes(), comptes);
    EXPECT_EQ(Ids(), ids);
    // A new import holds nothing of the earlier writes, so its rows can be matched only with what
    // the base contains. Only the month differs in the file; the rest of the header keeps its
    // defaults.
    TImportFichierDSN autre;
    Lire(autre, DeclarationDifficile({.Mois = "01042024"}));
    TEcritureImportDSN(*Paie, autre.Tables(), Siege).Ecrire();
    EXPECT_EQ(Comptes(), comptes);
    EXPECT_EQ(Ids(), ids);
}

TEST_F(MariaDbImportDSN, UnEchecNeLaisseAucuneLigne)
{
    // The base refuses the last employee.
    Cnx.SetBaseDeDonnees(Base);
    // NTT0002 has the highest id of the three employees in a normal write, so other employees are
    // inserted before the refusal and must be undone. The base is selected on Cnx first because
    // the trigger is created in the current one.
    Cnx.Executer(u"CREATE TRIGGER refus BEFORE INSERT ON SALARIE FOR EACH ROW "
                 "IF NEW.SAL_NIR = 'NTT0002' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'salarié refusé'; "
                 "END IF"_s);
    TImportFichierDSN import;
    Lire(import, DeclarationDifficile());
    try {
        TEcritureImportDSN(*Paie, import.Tables(), Siege).Ecrire();
        // Reached only if the write did not throw; FAIL then leaves the test.
        FAIL() << "échec non signalé";
    } catch (const Exception& e) {
        // The message names the table first, and the server's own text follows after the line
        // break.
        EXPECT_TRUE(e.Message().startsWith(u"Erreur d'enregistrement sur la table SALARIE, Id -1\r\n"_s))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(u"salarié refusé"_s)) << e.Message().toStdString();
    }
    for (const QString& c : Comptes())
        EXPECT_TRUE(c.endsWith(u" 0"_s)) << c.toStdString();
    // Paie is shared by the whole suite, so a transaction left open here would take in the next
    // test's writes.
    EXPECT_FALSE(Paie->BlocTransactionnelActif());
}

// ---- The dialog ---------------------------------------------------------------------------

class MariaDbFormImportDSN : public MariaDbImportDSN
{
protected:
    void SetUp() override
    {
        MariaDbImportDSN::SetUp();
        // Stands in for the file chooser. It returns Choix as it is at the moment of the click, so
        // a test fills Choix before calling Choisir.
        Form.SurChoisirFichiers = [this](QWidget*, const QString&) { return Choix; };
    }
    void Choisir(const QString& SiegeNic)
    {
        // The NIC given here decides which row of the grid is the head office: 00011 is in the
        // test file, 99999 is not.
        Form.Preparer(77, Paie.get(), u"Siège"_s, u"S1"_s, SiegeNic, u"202404"_s);
        QTest::mouseClick(Form.BitBtnChoixFichier, Qt::LeftButton);
    }
    // The three buttons must be usable again after a refusal or a failure, so that the user can
    // correct the input and try again.
    bool BoutonsActifs() const
    {
        return Form.XPBitBtnOk->isEnabled() && Form.XPBitBtnFermer->isEnabled() && Form.BitBtnChoixFichier->isEnabled();
    }
    // The headings come first as row 0, then one text per establishment: tick, NIC, code and name.
    // A ticked cell reads -1 and an unticked one 0.
    QStringList Grille() const
    {
        QStringList l;
        const TQELStringGrid* g = Form.AdvColumnGridEtab;
        for (int r = 0; r < g->RowCount(); ++r)
            l << QStringList{g->Cells(0, r), g->Cells(1, r), g->Cells(2, r), g->Cells(3, r)}.join(u'|');
        return l;
    }

    // Declared before the form, so it is destroyed after it and can still take a message while the
    // form goes away.
    MessagesCaptures Messages;
    QStringList Choix;
    TFormImportDSN Form;
};

TEST_F(MariaDbFormImportDSN, DeuxFichiersDontUnEnEchec)
{
    // The second file is dated 31 February, which does not exist. It must be refused without
    // losing what the first one brought.
    Choix = {Ecrire(DeclarationDifficile(), u"mars.dsn"_s),
             Ecrire(Declaration({.Mois = "01042024"}, "31022020"), u"avril.dsn"_s)};
    Choisir(u"00011"_s);
    // The period shown is that of March, the file that could be read.
    EXPECT_EQ(Form.DateTimePickerPeriode->date(), QDate(2024, 3, 1));
    EXPECT_EQ(Form.DateTimePickerPeriode->text(), u"mars 2024"_s);
    EXPECT_EQ(Form.EditChoixFichier->text(), u"2 fichiers séléctionnés"_s);
    // An ASSERT, because the next lines read the first message.
    ASSERT_EQ(Messages.Messages.size(), 1);
    EXPECT_EQ(Messages.Messages[0],
              Choix[1]
                  + u" : Ligne 41 : Erreur au segment 006 : '31022020' n'est pas une "
                    "date correcte\r\n\r\n1 fichier(s) sur 2 importé(s)"_s);
    // A warning and not an error, as one of the two files was imported.
    EXPECT_EQ(Messages.Details[0].Type, mtWarning);
    // The head office's code and name come from Preparer, and its row is already ticked. The other
    // establishment has only its NIC from the file, the rest being for the user to enter.
    EXPECT_EQ(Grille(), (QStringList{u"|NIC|Code|Raison Sociale"_s, u"-1|00011|S1|Siège"_s, u"0|00022||"_s}));
    // The head office's row is read-only, the others' NIC too.
    const TQELStringGrid* g = Form.AdvColumnGridEtab;
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(g->EstLectureSeule(c, 1)) << c;
    EXPECT_TRUE(g->EstLectureSeule(TFormImportDSN::ColNic, 2));
    EXPECT_FALSE(g->EstLectureSeule(TFormImportDSN::ColCoche, 2));
    EXPECT_FALSE(g->EstLectureSeule(TFormImportDSN::ColCode, 2));
    EXPECT_FALSE(g->EstLectureSeule(TFormImportDSN::ColRaisonSociale, 2));

    // A ticked establishment without its name: nothing is written.
    Messages.Effacer();
    Form.AdvColumnGridEtab->SetBooleans(TFormImportDSN::ColCoche, 2, true);
    Form.AdvColumnGridEtab->SetCells(TFormImportDSN::ColCode, 2, u"E2"_s);
    QTest::mouseClick(Form.XPBitBtnOk, Qt::LeftButton);
    EXPECT_EQ(Messages.Messages, QStringList{TFormImportDSN::MessageValeurIncorrecte});
    EXPECT_TRUE(BoutonsActifs());
    // The head office's row was complete, yet it is not written either: all the ticked rows are
    // checked before the first write.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM ETABLISSEMENT"_s), QStringList{u"0"_s});

    // Named: written, and the dialog closes with OK.
    Messages.Effacer();
    Form.AdvColumnGridEtab->SetCells(TFormImportDSN::ColRaisonSociale, 2, u"Second"_s);
    QTest::mouseClick(Form.XPBitBtnOk, Qt::LeftButton);
    EXPECT_EQ(Messages.Messages, QStringList{TFormImportDSN::MessageEffectue});
    EXPECT_EQ(Form.result(), mrOk);
    EXPECT_EQ(Sql(u"SELECT ETAB_NIC, ETAB_NOM, ETAB_LIBELLE FROM ETABLISSEMENT ORDER BY ETAB_NIC"_s),
              (QStringList{u"00011|S1|Siège"_s, u"00022|E2|Second"_s}));
}

// When the file lacks the NIC given to Preparer, no row is marked as the head office. 00011 then
// becomes an ordinary row, unticked and without code or name.
TEST_F(MariaDbFormImportDSN, SansLeSiegeSaLigneDisparait)
{
    Choix = {Ecrire(Declaration(), u"mars.dsn"_s)};
    Choisir(u"99999"_s);
    EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'\n').toStdString();
    // With a single file the edit shows its path, not a number of files.
    EXPECT_EQ(Form.EditChoixFichier->text(), Choix[0]);
    EXPECT_EQ(Grille(), (QStringList{u"|NIC|Code|Raison Sociale"_s, u"0|00011||"_s, u"0|00022||"_s}));
    // Nothing ticked: nothing to write, and nothing written.
    QTest::mouseClick(Form.XPBitBtnOk, Qt::LeftButton);
    // A count has no leading zero, so a blank followed by 0 is found only in a table with no row:
    // "SALARIE 10" would not match. All five tables must pass.
    EXPECT_EQ(Comptes().filter(u" 0"_s).size(), 5);
}

TEST_F(MariaDbFormImportDSN, UnEchecDEcritureLaisseLaMainAuCollaborateur)
{
    QTemporaryDir journal;
    // The log goes to a folder of this test, so that it holds only what this failure wrote.
    QELLog::CreerFichierLog(journal.path(), u"import.rpt"_s, true);
    Cnx.SetBaseDeDonnees(Base);
    // The insert that fails is the one carrying NTT0001, so a log that copied the statement would
    // show that value.
    Cnx.Executer(u"CREATE TRIGGER refus BEFORE INSERT ON SALARIE FOR EACH ROW "
                 "IF NEW.SAL_NIR = 'NTT0001' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus'; END IF"_s);
    Choix = {Ecrire(DeclarationDifficile(), u"mars.dsn"_s)};
    Choisir(u"00011"_s);
    Form.AdvColumnGridEtab->SetBooleans(TFormImportDSN::ColCoche, 2, true);
    Form.AdvColumnGridEtab->SetCells(TFormImportDSN::ColCode, 2, u"E2"_s);
    Form.AdvColumnGridEtab->SetCells(TFormImportDSN::ColRaisonSociale, 2, u"Second"_s);
    QTest::mouseClick(Form.XPBitBtnOk, Qt::LeftButton);
    ASSERT_EQ(Messages.Messages.size(), 1);
    EXPECT_TRUE(Messages.Messages[0].startsWith(u"Erreur d'enregistrement sur la table SALARIE, Id -1"_s))
        << Messages.Messages[0].toStdString();
    // An error this time, where a file that cannot be read gives only a warning.
    EXPECT_EQ(Messages.Details[0].Type, mtError);
    EXPECT_TRUE(BoutonsActifs());
    // The dialog has not closed with OK, and with its buttons active the user keeps control.
    EXPECT_NE(Form.result(), mrOk);
    for (const QString& c : Comptes())
        EXPECT_TRUE(c.endsWith(u" 0"_s)) << c.toStdString();
    // The log names no employee of the file.
    QFile f(QELLog::ObtenirNomFichierErreurEnCours());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    // The log is closed and set up again before the folder is removed. The folder is declared
    // first in the test, so it goes last.
    QELLog::Finaliser();
    QELLog::Initialiser();
    for (const QString& secret : {u"1800175123456"_s, u"NTT0001"_s, NomDifficile, u"BERNARD"_s})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

// Pictures of the dialog after a choice of two files, light and dark, for
// whoever looks at them (scripts/screenshots sets QEL_CAPTURES to its
// folder; otherwise they go to a folder of the test's own).
TEST_F(MariaDbFormImportDSN, Captures)
{
    Choix = {Ecrire(DeclarationDifficile(), u"mars.dsn"_s),
             Ecrire(DeclarationDifficile({.Mois = "01042024"}), u"avril.dsn"_s)};
    Choisir(u"00011"_s);
    // Both files are readable here, so no message is expected; one would mean that the pictures do
    // not show the intended state.
    ASSERT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'\n').toStdString();
    Form.AdvColumnGridEtab->SetBooleans(TFormImportDSN::ColCoche, 2, true);
    Form.AdvColumnGridEtab->SetCells(TFormImportDSN::ColCode, 2, u"LYON"_s);
    Form.AdvColumnGridEtab->SetCells(TFormImportDSN::ColRaisonSociale, 2, u"Agence de Lyon"_s);
    QTemporaryDir images;
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre);
        // The form already exists, so this also shows that a theme applied later reaches it.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        Form.show();
        // A picture taken before the window is exposed could be empty.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        qeltest::CapturerFenetre(Form, sombre ? u"import-dsn-sombre"_s : u"import-dsn-clair"_s, images.path());
        // Hidden between the two pictures, so that the second turn shows the form again under the
        // dark theme.
        Form.hide();
    }
    // The theme's instance is shared, so the light one is restored for the tests that follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
