// The payroll link through its wrapper and the stand-in: the client file's
// selection (sent once when optimised, cleared when refused), the node reads
// that need it, the DSN files moved to the deposit history, document models
// per level fetched back byte for byte, the contract-document lists, the
// outside document service's downloads, and its token, recorded encrypted
// in the supervisor base only when the component accepts it.
#include "bridge/runtime/Right.h"
#include "clientbridge/standin/tests/AnnuaireEssai.h"
#include "clientbridge/standin/annuaire/NoeudsGed.h"
#include "clientbridge/wrappers/OrsaClientBaseQELPaie.h"
#include "clientbridge/wrappers/QELOutilsBase.h"
#include "clientbridge/wrappers/RecupQELGedBase.h"
#include "foundation/log/QELLog.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/JournalGeneralMariaDb.h"
#include "testsupport/data/StructureMariaDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Answers the wrapper's questions about user, password, server, base and current file from plain
// public fields, so a test can set or change them between two calls.
class TLienPaieEssai : public TOrsaClientBaseQELPaie
{
public:
    QString Utilisateur, MotDePasse, Serveur, Base, Dossier;
    // Reports success without opening anything; a test that reads the log opens one itself through
    // TJournalEssai.
    bool ActiverLog(const QString&, bool) override { return true; }
    QString CodeUtil() const override { return Utilisateur; }
    QString PassUtil() const override { return MotDePasse; }
    QString AdrServeurSQL() const override { return Serveur; }
    QString NomBaseOrsa() const override { return Base; }
    QString AdrDosCourant() const override { return Dossier; }
};

// Fixture with one directory, one supervisor base and one unconnected link per test. The tests act
// through Lien and check the result in the tables through Cnx or a separate client, while Appels
// records which component members were really called.
class MariaDbLienPaie : public AnnuaireEssai
{
protected:
    // A payroll file at address AdrId under a code of its own, so that runs
    // beside this one never share its base; its code.
    QString NouveauDossierPaie(int AdrId)
    {
        // Id128 gives 32 hexadecimal digits without braces or dashes; the first ten in upper case
        // after the P make an 11-character code. The tests lower it to get the base name, "paie_"
        // plus the code.
        const QString code = u"P"_s + QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper();
        // The file belongs to CABX, the firm C9 can see. AdrId must be free: SetUp already takes
        // 73, and the callers use 74 and 75.
        Cnx.ExecuterParametree(u"INSERT INTO DOSSIER (adrid, code, nom, SOC_CODE) VALUES (?, ?, 'Paie', 'CABX')"_s,
                               {AdrId, code});
        return code;
    }

    void SetUp() override
    {
        // The base fixture goes first, because the lines below already use its connection and
        // tables.
        AnnuaireEssai::SetUp();
        // The same password must be given to Lien below and to the connection in MemeFichier,
        // which both log in as C9.
        Remplir(u"mdp"_s);
        Superviseur = Serveur.CreateScratchDatabase(u"superviseur"_s);
        // The primary key on PC_CLE allows one row per key, so recording a second token has to
        // replace the first row rather than add another.
        Cnx.Executer(u"CREATE TABLE `%1`.PARAM_CABINET (PC_CLE VARCHAR(100) PRIMARY KEY, PC_VALEUR VARCHAR(255))"_s.arg(
            Superviseur));
        Regler(ReglagesAnnuaire::ValeurBaseSuperviseur, Superviseur);
        // The list has spaces around a separator and a trailing one. Since jeton-A is accepted
        // later, the entries must be compared without the blanks around them.
        Regler(ReglagesAnnuaire::ValeurTokensQuenby, u"jeton-A ; jeton-B;"_s);
        // A QTemporaryDir can fail to be created, so the three folders are checked before their
        // paths go into the settings.
        ASSERT_TRUE(Magasin.isValid() && Quenby.isValid() && Sources.isValid());
        Regler(ReglagesAnnuaire::ValeurDossierGed, Magasin.path());
        Regler(ReglagesAnnuaire::ValeurDossierQuenby, Quenby.path());
        // A second file of the same firm, the neighbour whose documents must stay untouched and
        // unlisted when DOSX is selected.
        Cnx.Executer(u"INSERT INTO DOSSIER (adrid, code, nom, SOC_CODE) VALUES (73, 'DOSZ', 'Dossier Z', 'CABX')"_s);
        // The plan of CABX: root 201, default node 202 where models are filed, and under it the
        // three special nodes. Node 301 carries the same special mark as 203 but belongs to CABY,
        // so a search that ignored the firm would have two candidates.
        Cnx.ExecuterParametree(
            u"INSERT INTO GED_NOEUD (KEMOGED_ID, SOC_CODE, PARENT, LIBELLE, DEFAUT, SPECIAL) VALUES "
            "(201, 'CABX', 0, 'Plan', 0, ''), (202, 'CABX', 201, 'Paie', -1, ''), "
            "(203, 'CABX', 202, 'Retours DSN', 0, ?), (204, 'CABX', 202, 'DSN à déposer', 0, ?), "
            "(205, 'CABX', 202, 'DSN déposées', 0, ?), (301, 'CABY', 0, 'Plan Y', -1, ?)"_s,
            {NoeudsGed::RetoursCrm, NoeudsGed::DsnADeposer, NoeudsGed::DsnHistoDepot, NoeudsGed::RetoursCrm});
        // The link is made and filled but not connected; the test of a disconnected read depends
        // on that.
        Lien = std::make_unique<TLienPaieEssai>();
        Lien->Utilisateur = u"C9"_s;
        Lien->MotDePasse = u"mdp"_s;
        Lien->Serveur = AdresseServeur;
        Lien->Base = Base;
        Lien->Dossier = u"DOSX"_s;
        // The observer notes the name of each member called. It captures this, so it must not
        // outlive the fixture; TearDown takes it away.
        TRight::DefinirObservateur([this](const TRight::TAppelRoute& A) {
            // Other kinds of notification are skipped, so that one call counts once in Appels.
            if (A.Genre == TRight::TGenreAppel::Appel)
                Appels << A.Membre;
        });
    }
    void TearDown() override
    {
        // The observer goes before the link, so nothing the link does while closing can reach
        // Appels, and no callback keeps a pointer to a destroyed fixture.
        TRight::DefinirObservateur({});
        Lien.reset();
        // Dropped after the link is gone and before the base fixture ends, since the server object
        // is still needed here.
        Serveur.DropDatabase(Superviseur);
        AnnuaireEssai::TearDown();
    }
    QStringList TokenStocke() const
    {
        // Read by a separate client instead of the wrapper, to see the text exactly as stored. No
        // row gives an empty list, which differs from one row holding an empty value.
        return qeltest::LignesClientMariaDb(
            Serveur, u"SELECT PC_VALEUR FROM `%1`.PARAM_CABINET WHERE PC_CLE = 'TOKEN_QUENBY'"_s.arg(Superviseur));
    }

    // A document row of a client file under a node, with its criteria.
    qint64 Document(const QString& Dossier, qint64 Noeud, const QList<std::pair<QString, QString>>& Criteres)
    {
        Cnx.ExecuterParametree(u"INSERT INTO GED_DOCUMENT (ADR_CODE, KEMOGED_ID, DOC_NOM) VALUES (?, ?, 'doc')"_s,
                               {Dossier, Noeud});
        // LAST_INSERT_ID belongs to the connection and to its latest insert, so it is read on the
        // same Cnx before the criteria are inserted.
        const qint64 id = Cnx.Lignes(u"SELECT LAST_INSERT_ID()"_s).value(0).value(0).toLongLong();
        for (const auto& [code, valeur] : Criteres)
            Cnx.ExecuterParametree(u"INSERT INTO GED_CRITERE (DAA_ID, CODE, VALEUR) VALUES (?, ?, ?)"_s,
                                   {id, code, valeur});
        return id;
    }
    QString Fichier(const QString& Nom, const QByteArray& Octets)
    {
        // Opening for writing empties an existing file, so a second call with the same name
        // replaces the content, as the model test does for version 2.
        QFile f(Sources.filePath(Nom));
        // EXPECT and not ASSERT: the ASSERT macros return without a value and cannot be used in a
        // function that returns a QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Octets);
        // The path is copied out first, then the destructor of f flushes and closes the file, so
        // the caller can read it at once.
        return f.fileName();
    }
    // The stored file of a document of Dossier, fetched back through the
    // document store, equal byte for byte to Original.
    ::testing::AssertionResult MemeFichier(const QString& Dossier, const QString& DaaId, const QString& Original)
    {
        // A connection of its own with its own selected file, so checking a document of DOSZ
        // leaves the selection of Lien on DOSX.
        TRecupQELGedBase ged;
        if (!ged.Connecter(u"C9"_s, u"mdp"_s, AdresseServeur, Base) || !ged.DefinirCodeDossier(Dossier))
            return ::testing::AssertionFailure() << "GED indisponible";
        const QString copie = ged.TrouverDocument(DaaId.toInt());
        if (copie.isEmpty())
            return ::testing::AssertionFailure() << "document " << DaaId.toStdString() << " introuvable";
        // cmp exits with 0 for equal files, 1 for different ones and 2 on trouble, and QProcess
        // gives a negative value when it cannot run it. Anything but 0 is a failure and its code
        // is shown.
        const int cmp = QProcess::execute(u"cmp"_s, {u"-s"_s, Original, copie});
        // The copy is removed before the result is returned, so it is left behind neither on
        // success nor on a difference.
        QFile::remove(copie);
        return cmp == 0 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "cmp " << cmp;
    }

    QString Superviseur;
    std::unique_ptr<TLienPaieEssai> Lien;
    // Names of the called members, in call order. Tests compare counts or sizes, or clear the list
    // before the step they watch.
    QStringList Appels;
    QTemporaryDir Magasin;
    // Holds one subfolder per establishment, named by its number, such as 41.
    QTemporaryDir Quenby;
    QTemporaryDir Sources;
};

// A log file of the test's own, given up when the test ends: the next test
// finds the process without one, as this one did, and never a log whose
// folder is gone.
class TJournalEssai
{
public:
    // FDossier is declared before FCree and is therefore built first; this initialiser needs its
    // path. If the folder could not be made, the && stops before any log is opened.
    explicit TJournalEssai(const QString& Nom)
        : FCree(FDossier.isValid() && QELLog::CreerFichierLog(FDossier.path(), Nom, true))
    { }
    // The body runs before the members are destroyed, so the log is closed while its folder still
    // exists.
    ~TJournalEssai() { QELLog::Finaliser(); }
    TJournalEssai(const TJournalEssai&) = delete;
    TJournalEssai& operator=(const TJournalEssai&) = delete;
    // To be asserted right after construction, as a constructor cannot report the failure itself.
    bool Cree() const { return FCree; }

private:
    QTemporaryDir FDossier;
    bool FCree;
};

QStringList TraceDepuis(const QString& Marque)
{
    // Gives the traced lines from the last one ending with Marque, that line included. If the mark
    // is absent, lastIndexOf gives -1 and mid(-1) returns the whole trace.
    QStringList trace;
    QELLog::RetournerFinTracer(trace, QELLog::TailleCache);
    // A list search by regular expression must match the whole line, hence the leading ".*" to
    // cover what the log writes before the mark. The mark itself is escaped and taken literally.
    return trace.mid(trace.lastIndexOf(QRegularExpression(u".*"_s + QRegularExpression::escape(Marque) + u'$')));
}

QStringList LignesDuJournal(const QString& Fichier)
{
    // An unreadable file gives the same empty list as an empty one. Empty parts are skipped, so
    // the final line break adds no line and the callers can count messages by size.
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST_F(MariaDbLienPaie, SelectionOptimiseeEtRefusee)
{
    // Declared first so that it is destroyed last, after everything in the test that may write to
    // the log.
    const TJournalEssai journal(u"lien.log"_s);
    ASSERT_TRUE(journal.Cree());
    const QString fichierJournal = QELLog::ObtenirNomFichierErreurEnCours();
    QELLog::Ecrire(u"MARQUE-LIEN-1"_s);
    // Without an argument the file comes from AdrDosCourant, here DOSX. The link was not connected
    // before, so the selection also connects it.
    ASSERT_TRUE(Lien->SelectionnerDossier());
    EXPECT_TRUE(Lien->EstConnecte());
    EXPECT_TRUE(Lien->SelectionnerDossier(u"DOSX"_s));
    // Still 1 after two selections: the second asked for the file already selected and was
    // answered without a call.
    EXPECT_EQ(Appels.count(u"SetCodeDossier"_s), 1);
    // With false as second argument the call is made again even though the file is unchanged, so
    // the count goes to 2.
    EXPECT_TRUE(Lien->SelectionnerDossier(u"DOSX"_s, false));
    EXPECT_EQ(Appels.count(u"SetCodeDossier"_s), 2);
    // Three selections succeeded but two lines are traced, one per real call; the optimised one
    // leaves none.
    EXPECT_EQ(TraceDepuis(u"MARQUE-LIEN-1"_s).filter(u"FIOrsaQELPaie.SetCodeDossier(\"DOSX\") = Vrai (/)"_s).size(), 2);

    // A file of another firm, with a double quote in its code for the log.
    EXPECT_FALSE(Lien->SelectionnerDossier(u"DOS\"Y"_s));
    // A refused selection clears the former one: the link does not stay on DOSX.
    EXPECT_TRUE(Lien->CodeAdresse().isEmpty());
    // The quote in the code is doubled in the logged argument, so DOS"Y is written as DOS""Y
    // between its quotes.
    EXPECT_EQ(LignesDuJournal(fichierJournal).filter(u"FIOrsaQELPaie.SetCodeDossier(\"DOS\"\"Y\") = Faux ("_s).size(),
              1);
    // Filled beforehand so that the later check proves the output is cleared on refusal, not
    // merely left empty.
    QString noeud = u"reste"_s;
    const qsizetype avant = Appels.size();
    EXPECT_FALSE(Lien->RecupererKemogedidCRMs(noeud));
    EXPECT_TRUE(noeud.isEmpty());
    // No new call at all: with no file selected the read is refused in the wrapper, before the
    // component is reached.
    EXPECT_EQ(Appels.size(), avant);
    EXPECT_EQ(LignesDuJournal(fichierJournal).filter(u"doit être rattachée à un code dossier"_s).size(), 1);
}

TEST_F(MariaDbLienPaie, LectureDeNoeudDeconnecteeRefusee)
{
    QString noeud;
    // The fixture has given the link credentials and a current file, yet a node read neither
    // connects nor selects by itself; it fails and leaves the link closed.
    EXPECT_FALSE(Lien->RecupererKemogedIdDSNADeposer(noeud));
    EXPECT_FALSE(Lien->EstConnecte());
    EXPECT_TRUE(Appels.isEmpty());
}

TEST_F(MariaDbLienPaie, TokenEnregistreChiffreSeulementSiAccepte)
{
    // jeton-C is not among the accepted tokens of SetUp, so there must be an error message and no
    // stored row.
    EXPECT_FALSE(Lien->ValiderTokenAsync(u"jeton-C"_s));
    EXPECT_FALSE(Lien->MessageErreur().isEmpty());
    EXPECT_EQ(TokenStocke(), QStringList());
    EXPECT_FALSE(Lien->ValiderTokenAsync(QString()));

    // The result is complete on return in spite of the method's name: the stored row is read
    // straight after, without waiting.
    ASSERT_TRUE(Lien->ValiderTokenAsync(u"jeton-B"_s)) << Lien->MessageErreurComplet().toStdString();
    const QStringList stocke = TokenStocke();
    ASSERT_EQ(stocke.size(), 1);
    // The stored text must not show even a part of the token; the next line proves that it can
    // still be opened.
    EXPECT_FALSE(stocke.first().contains(u"jeton"_s));
    EXPECT_EQ(ReglagesComposantClient::DecrypterTokenQuenby(stocke.first()), u"jeton-B"_s);
    // Another accepted token replaces it.
    ASSERT_TRUE(Lien->ValiderTokenAsync(u"jeton-A"_s));
    EXPECT_EQ(ReglagesComposantClient::DecrypterTokenQuenby(TokenStocke().value(0)), u"jeton-A"_s);
    // Under another key the stored text does not open.
    ReglerComposant(ReglagesComposantClient::ValeurCleTokenQuenby, u"autre-cle"_s);
    // The stored row has not changed since the last check; only the key setting has. Decryption
    // therefore uses the key in force when it is called.
    EXPECT_NE(ReglagesComposantClient::DecrypterTokenQuenby(TokenStocke().value(0)), u"jeton-A"_s);
}

TEST_F(MariaDbLienPaie, ParametresDuCabinetVisibleSeulement)
{
    // CABY gets a row too, so that the null result for it below comes from what C9 may see and not
    // from a missing row.
    Cnx.Executer(u"INSERT INTO PARAM_PAIE (SOC_CODE, AdresseServiceCalcul, VersionService) VALUES "
                 "('CABX', 'http://127.0.0.1:8089/', '5.2'), ('CABY', 'http://autre/', '9')"_s);
    // The caller owns the returned object; a firm that cannot be read gives a null pointer, so it
    // is tested before use.
    const std::unique_ptr<QELPaieParametres> parametres = Lien->RecupererParametres(u"CABX"_s);
    ASSERT_TRUE(parametres);
    EXPECT_EQ(parametres->AdresseServiceCalcul(), u"http://127.0.0.1:8089/"_s);
    EXPECT_EQ(parametres->VersionService(), u"5.2"_s);
    EXPECT_FALSE(Lien->RecupererParametres(u"CABY"_s));

    // A value the program writes changes its object, never the directory.
    parametres->VersionService.Set(u"6.0"_s);
    EXPECT_EQ(parametres->VersionService(), u"6.0"_s);
    EXPECT_EQ(parametres->AdresseServiceCalcul(), u"http://127.0.0.1:8089/"_s);
    // Read back from the table: still 5.2 although the object now says 6.0.
    EXPECT_EQ(Lignes(u"SELECT VersionService FROM PARAM_PAIE WHERE SOC_CODE = 'CABX'"_s), QStringList{u"5.2"_s});

    // The program may also make the object itself and fill it.
    QELPaieParametres nouveaux;
    // A field that was not set reads as an empty string; VersionParametrage below shows the same
    // after other fields were filled.
    EXPECT_EQ(nouveaux.AdresseServeurCommuns(), QString());
    nouveaux.AdresseServeurCommuns.Set(u"communs:3306"_s);
    nouveaux.AdresseServeurDossiers.Set(u"dossiers:3307"_s);
    EXPECT_EQ(nouveaux.AdresseServeurCommuns(), u"communs:3306"_s);
    EXPECT_EQ(nouveaux.AdresseServeurDossiers(), u"dossiers:3307"_s);
    EXPECT_EQ(nouveaux.VersionParametrage(), QString());
}

// The statements the server's general log holds since Debut on the other
// connections that named one of the Marques (the stand-in's connections are
// its own; this test's connection, which reads the log, is left out). The
// log is shared with the runs beside this one.
class JournalGeneral
{
public:
    // Only a reference to Cnx is kept, so the connection must outlive this object.
    JournalGeneral(const qeltest::MariaDbServer& Serveur, TQELConnexionMySQL& Cnx) : FPartage(Serveur), FCnx(Cnx) { }
    // The start time comes from the server, the clock that also stamps event_time, and with
    // microseconds, so statements just before the mark are not counted with those after it.
    QString Maintenant() { return FCnx.Lignes(u"SELECT NOW(6)"_s).value(0).value(0); }
    // Marques must hold at least one entry, because an empty list would leave empty parentheses in
    // the query.
    QStringList Depuis(const QString& Debut, const QStringList& Marques)
    {
        QStringList conditions;
        for (const QString& m : Marques)
            conditions << u"CONVERT(argument USING utf8mb4) LIKE "_s + FCnx.Litteral(u'%' + m + u'%');
        QStringList instructions;
        // The inner query finds the connections that named a mark since Debut; the outer one takes
        // all their statements, including those that do not name it. The two-argument arg fills
        // both places in one pass, so text coming from the marks is not read as a placeholder.
        for (const QStringList& l :
             FCnx.Lignes(u"SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE event_time >= %1 "
                         "AND thread_id <> CONNECTION_ID() AND command_type IN ('Query', 'Execute') AND thread_id IN "
                         "(SELECT thread_id FROM mysql.general_log WHERE event_time >= %1 AND (%2)) "
                         "ORDER BY event_time"_s.arg(FCnx.Litteral(Debut), conditions.join(u" OR "_s))))
            instructions << l.value(0);
        return instructions;
    }

private:
    qeltest::JournalGeneralMariaDb FPartage;
    TQELConnexionMySQL& FCnx;
};

bool EstDdl(const QString& Instruction)
{
    // Looks at the first word only, after optional blanks and in any case: "  alter table x"
    // counts, an INSERT whose text contains CREATE does not. The pattern is static and compiled
    // once.
    static const QRegularExpression ddl(u"^\\s*(CREATE|ALTER|DROP|RENAME|TRUNCATE)\\b"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(Instruction).hasMatch();
}

TEST_F(MariaDbLienPaie, BaseDePaieCreeePuisCompleteeDepuisLeFichierDeStructure)
{
    // A code of its own, so that runs beside this one never share its base.
    const QString code = NouveauDossierPaie(74);
    const QString base = u"paie_"_s + code.toLower();
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(u"DB_PAIE.STRUCT"_s);
    // The same lines are written to the structure file and later given to EcartsStructure as the
    // expected result, so file and expectation cannot drift apart.
    const QStringList v1 = {u"#STRUCTURE - VERSION:1"_s,
                            u"SALARIE;SAL_ID;INTEGER;4;O;O;0"_s,
                            u"SALARIE;SAL_NOM;VARCHAR;60;O;N;\"\""_s,
                            u"CONTRAT;CTT_ID;AUTOINC;4;O;O;0"_s,
                            u"CONTRAT;SAL_ID;INTEGER;4;O;N;0"_s,
                            u"CONTRAT;CTT_DATE_ENTREE;VARCHAR;8;O;N;\"\""_s,
                            u"#INDEX"_s,
                            u"SALARIE;PRIMARY;P;SAL_ID;A"_s,
                            u"SALARIE;SALARIE_NOM;I;SAL_NOM;A"_s,
                            u"CONTRAT;PRIMARY;P;CTT_ID;A"_s,
                            u"CONTRAT;CONTRAT_SALARIE;U;SAL_ID;A;CTT_DATE_ENTREE;D"_s,
                            u"#TABLES"_s,
                            u"SALARIE"_s,
                            u"CONTRAT"_s};
    const auto ecrire = [&](const QStringList& Lignes) {
        // Truncate lets a shorter or newer structure fully replace the previous one. Lines end in
        // CR LF, the last one included. A failed ASSERT here leaves the lambda only, not the test.
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((Lignes.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    };
    ecrire(v1);
    Regler(ReglagesAnnuaire::ValeurFichierStructurePaie, fichier);

    // A creation period is "YYYYMM" or nothing; a refused one makes nothing.
    for (const QString& periode :
         {u"2024-3"_s, u"202413"_s, u"202400"_s, u"20240"_s, u"2024031"_s, u"abcdef"_s, u" 202403"_s}) {
        // The refused periods are, in turn: a dash among the digits, month 13, month 00, five
        // digits, seven digits, letters, and a leading blank.
        EXPECT_FALSE(Lien->CreerOuMajBasePaie(code, periode)) << periode.toStdString();
        EXPECT_NE(Lien->MessageErreur(), QString());
    }
    // Counts the schema itself, to show that the refusals came before the base was created.
    EXPECT_EQ(qeltest::LignesClientMariaDb(
                  Serveur, u"SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'"_s.arg(base)),
              QStringList{u"0"_s});

    JournalGeneral journal(Serveur, Cnx);
    const QStringList marques = {base};
    // Taken anew just before each call, so that each count below covers that call alone.
    QString debut = journal.Maintenant();
    ASSERT_TRUE(Lien->CreerOuMajBasePaie(code, u"202403"_s)) << Lien->MessageErreurComplet().toStdString();
    EXPECT_EQ(qeltest::EcartsStructure(Serveur, base, v1, true), QStringList());
    // The log sees the stand-in's statements: the base and its two tables.
    EXPECT_EQ(journal.Depuis(debut, marques).filter(QRegularExpression(u"^CREATE "_s)).size(), 3);
    // A row put in at version 1, to prove that the upgrade keeps the data.
    Cnx.ExecuterParametree(u"INSERT INTO `%1`.SALARIE (SAL_ID, SAL_NOM) VALUES (7, ?)"_s.arg(base), {u"Léa"_s});

    QStringList v2 = v1;
    v2.first() = u"#STRUCTURE - VERSION:2"_s;
    // Position 3 comes after the version line, SAL_ID and SAL_NOM, so the new column is the last
    // of SALARIE and stands before the CONTRAT lines.
    v2.insert(3, u"SALARIE;SAL_PRENOM;VARCHAR;60;O;N;\"\""_s);
    ecrire(v2);
    debut = journal.Maintenant();
    // The base exists by now and the call gives no period; the structure is still brought from
    // version 1 to version 2.
    ASSERT_TRUE(Lien->CreerOuMajBasePaie(code)) << Lien->MessageErreurComplet().toStdString();
    EXPECT_EQ(qeltest::EcartsStructure(Serveur, base, v2, true), QStringList());
    EXPECT_EQ(journal.Depuis(debut, marques).filter(QRegularExpression(u"^ALTER TABLE "_s)).size(), 1);
    // The old row is kept and its new column reads as empty.
    EXPECT_EQ(Cnx.Lignes(u"SELECT SAL_ID, SAL_NOM, SAL_PRENOM FROM `%1`.SALARIE"_s.arg(base)),
              (QList<QStringList>{{u"7"_s, u"Léa"_s, QString()}}));

    // Up to date: the second call reads the version once and changes
    // nothing.
    debut = journal.Maintenant();
    ASSERT_TRUE(Lien->CreerOuMajBasePaie(code));
    const QStringList troisieme = journal.Depuis(debut, marques);
    EXPECT_EQ(std::count_if(troisieme.begin(), troisieme.end(), EstDdl), 0) << troisieme.join(u'\n').toStdString();
    // One statement naming the base is enough to learn the version; other statements of the same
    // connection may appear in the list without naming it.
    EXPECT_EQ(troisieme.filter(base).size(), 1) << troisieme.join(u'\n').toStdString();
    EXPECT_TRUE(troisieme.filter(base).value(0).startsWith(u"SELECT VERSION "_s));
    // This base was made by the call under test and not as a scratch database of the fixture, so
    // the test drops it itself.
    Serveur.DropDatabase(base);
}

// The component's own drop and restore tell the version check: a dropped
// base is made again, a base restored from an older archive is upgraded.
TEST_F(MariaDbLienPaie, BaseDePaieSupprimeeOuRestaureeEstReverifiee)
{
    const QString code = NouveauDossierPaie(75);
    const QString base = u"paie_"_s + code.toLower();
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(u"DB_PAIE.STRUCT"_s);
    const QStringList v1 = {u"#STRUCTURE - VERSION:1"_s,
                            u"SALARIE;SAL_ID;INTEGER;4;O;O;0"_s,
                            u"SALARIE;SAL_NOM;VARCHAR;60;O;N;\"\""_s,
                            u"#INDEX"_s,
                            u"SALARIE;PRIMARY;P;SAL_ID;A"_s,
                            u"#TABLES"_s,
                            u"SALARIE"_s};
    QStringList v2 = v1;
    v2.first() = u"#STRUCTURE - VERSION:2"_s;
    // Position 3 is just after SAL_NOM and before #INDEX, so the line is still read as a column.
    v2.insert(3, u"SALARIE;SAL_PRENOM;VARCHAR;60;O;N;\"\""_s);
    const auto ecrire = [&](const QStringList& Lignes) {
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((Lignes.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    };
    // A lambda and not a stored value: the count is queried again at each use, before and after
    // every drop and creation.
    const auto schemas = [&] {
        return qeltest::LignesClientMariaDb(
            Serveur, u"SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'"_s.arg(base));
    };
    const auto colonnePrenom = [&] {
        return qeltest::LignesClientMariaDb(Serveur,
                                            u"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                                            "TABLE_SCHEMA = '%1' AND TABLE_NAME = 'SALARIE' AND "
                                            "COLUMN_NAME = 'SAL_PRENOM'"_s.arg(base));
    };
    Regler(ReglagesAnnuaire::ValeurFichierStructurePaie, fichier);
    TQELOutilsBase outils;
    // Saving, dropping and restoring use the server's own account, not the collaborator C9 of the
    // link.
    ASSERT_TRUE(outils.ConnectMaintenance(Serveur.User, Serveur.Password, AdresseServeur))
        << outils.MessageErreurComplet().toStdString();

    // An archive of the base at version 1, then the base upgraded to 2.
    ecrire(v1);
    ASSERT_TRUE(Lien->CreerOuMajBasePaie(code)) << Lien->MessageErreurComplet().toStdString();
    // Must come before version 2 is written: the archive has to hold the old structure. Its name
    // v1 gives the file v1.gz restored below.
    ASSERT_TRUE(outils.SauvegarderBase(base, dossier.path(), u"v1"_s)) << outils.MessageErreurComplet().toStdString();
    ecrire(v2);
    ASSERT_TRUE(Lien->CreerOuMajBasePaie(code)) << Lien->MessageErreurComplet().toStdString();
    EXPECT_EQ(colonnePrenom(), QStringList{u"1"_s});

    // Dropped: gone, then made again by the next check.
    ASSERT_TRUE(outils.SupprimerBase(base)) << outils.MessageErreurComplet().toStdString();
    EXPECT_FALSE(outils.BaseExiste(base));
    // Checked by a separate client as well, so that the answer does not rest on BaseExiste alone.
    EXPECT_EQ(schemas(), QStringList{u"0"_s});
    ASSERT_TRUE(Lien->CreerOuMajBasePaie(code)) << Lien->MessageErreurComplet().toStdString();
    EXPECT_EQ(schemas(), QStringList{u"1"_s});
    EXPECT_EQ(qeltest::EcartsStructure(Serveur, base, v2, true), QStringList());

    // Restored from the version 1 archive: upgraded by the next check.
    ASSERT_TRUE(outils.SupprimerBase(base));
    ASSERT_TRUE(outils.RestaurerBase(dossier.filePath(u"v1.gz"_s), base))
        << outils.MessageErreurComplet().toStdString();
    // Shows that the restored base really is at version 1; without this the upgrade below would
    // prove nothing.
    EXPECT_EQ(colonnePrenom(), QStringList{u"0"_s});
    // The structure file has not changed since the last check, so a remembered "already at version
    // 2" would skip the upgrade. The check has to look at the base again.
    ASSERT_TRUE(Lien->CreerOuMajBasePaie(code)) << Lien->MessageErreurComplet().toStdString();
    EXPECT_EQ(colonnePrenom(), QStringList{u"1"_s});
    Serveur.DropDatabase(base);
}

TEST_F(MariaDbLienPaie, LecturesDeNoeudSelonLEtatDuLien)
{
    using Lecture = bool (TOrsaClientBaseQELPaie::*)(QString&);
    // One node read: the name under which the observer reports it, which for the first differs
    // from the wrapper method's name, the method itself, and the node it must find.
    struct Membre
    {
        QString Nom;
        Lecture Lire;
        QString Noeud;
    };
    const QList<Membre> membres = {
        {u"RecupererKemogedidRetoursCRMs"_s, &TOrsaClientBaseQELPaie::RecupererKemogedidCRMs, u"203"_s},
        {u"RecupererKemogedIdDSNADeposer"_s, &TOrsaClientBaseQELPaie::RecupererKemogedIdDSNADeposer, u"204"_s},
        {u"RecupererKemogedIdDSNHistoDepot"_s, &TOrsaClientBaseQELPaie::RecupererKemogedIdDSNHistoDepot, u"205"_s}};
    enum class Etat
    {
        Deconnecte,
        SansDossier,
        DossierRefuse,
        Choisi,
        PlanSansLeNoeud
    };
    // What a state must give: whether the node is found, how many times the component is called,
    // and a piece of the single log line expected, empty when nothing may be logged.
    struct Cas
    {
        Etat EtatLien;
        bool Trouve;
        int AppelsDuMembre;
        QString Journal;
    };
    // The first three states are refused before the component is called, hence 0 calls. A plan
    // without the node still costs 1 call, since only the component can tell that it is missing.
    const QList<Cas> cas = {{Etat::Deconnecte, false, 0, u"doit être connectée"_s},
                            {Etat::SansDossier, false, 0, u"rattachée à un code dossier"_s},
                            {Etat::DossierRefuse, false, 0, u"rattachée à un code dossier"_s},
                            {Etat::Choisi, true, 1, QString()},
                            {Etat::PlanSansLeNoeud, false, 1, u"n'a pas de noeud"_s}};
    const TJournalEssai journal(u"noeuds.log"_s);
    ASSERT_TRUE(journal.Cree());
    const QString fichierJournal = QELLog::ObtenirNomFichierErreurEnCours();
    for (const Membre& m : membres)
        for (const Cas& c : cas) {
            SCOPED_TRACE(m.Nom.toStdString() + " état " + std::to_string(int(c.EtatLien)));
            // Puts back the special marks that an earlier round may have emptied; nodes other than
            // these three keep theirs through the ELSE.
            Cnx.Executer(u"UPDATE GED_NOEUD SET SPECIAL = CASE KEMOGED_ID WHEN 203 THEN 'RETOURS_CRM' WHEN 204 THEN "
                         "'DSN_A_DEPOSER' WHEN 205 THEN 'DSN_HISTO_DEPOT' ELSE SPECIAL END"_s);
            // A new link for each of the 15 rounds, so no connection or selection carries over.
            // Dossier stays empty and each state selects its file explicitly.
            TLienPaieEssai lien;
            lien.Utilisateur = u"C9"_s;
            lien.MotDePasse = u"mdp"_s;
            lien.Serveur = AdresseServeur;
            lien.Base = Base;
            if (c.EtatLien != Etat::Deconnecte) {
                ASSERT_TRUE(lien.Connecter());
            }
            if (c.EtatLien == Etat::DossierRefuse) {
                // DOSY is refused, which leaves a connected link without a file, expected to
                // behave like SansDossier.
                ASSERT_FALSE(lien.SelectionnerDossier(u"DOSY"_s));
            }
            if (c.EtatLien == Etat::Choisi || c.EtatLien == Etat::PlanSansLeNoeud) {
                ASSERT_TRUE(lien.SelectionnerDossier(u"DOSX"_s));
            }
            // Done after the selection and for the node under test alone, so the read itself has
            // to notice that the plan no longer has it.
            if (c.EtatLien == Etat::PlanSansLeNoeud)
                Cnx.Executer(u"UPDATE GED_NOEUD SET SPECIAL = '' WHERE KEMOGED_ID = "_s + m.Noeud);
            // Cleared once the state is set up: the Connect and selection calls made above must
            // not count, and the check on Connect below then concerns the read alone.
            Appels.clear();
            // All rounds share one log file, so its size is noted here and only the lines added
            // afterwards are examined.
            const qsizetype lignesAvant = LignesDuJournal(fichierJournal).size();
            QString noeud = u"reste"_s;
            EXPECT_EQ((lien.*m.Lire)(noeud), c.Trouve);
            EXPECT_EQ(noeud, c.Trouve ? m.Noeud : QString());
            EXPECT_EQ(Appels.count(m.Nom), c.AppelsDuMembre);
            EXPECT_FALSE(Appels.contains(u"Connect"_s));
            const QStringList nouvelles = LignesDuJournal(fichierJournal).mid(lignesAvant);
            if (c.Journal.isEmpty()) {
                EXPECT_EQ(nouvelles, QStringList());
            } else {
                ASSERT_EQ(nouvelles.size(), 1);
                EXPECT_TRUE(nouvelles.first().contains(c.Journal)) << nouvelles.first().toStdString();
            }
        }
}

TEST_F(MariaDbLienPaie, FichiersDeLaDsnDeplacesVersLHistoriqueSeulement)
{
    // Of the four documents only this one fits on every point. The others each differ in one: the
    // DSN number, the node, or the file.
    const qint64 dsn5 = Document(u"DOSX"_s, 204, {{u"DSN_ID"_s, u"5"_s}});
    const qint64 dsn6 = Document(u"DOSX"_s, 204, {{u"DSN_ID"_s, u"6"_s}});
    const qint64 retour5 = Document(u"DOSX"_s, 203, {{u"DSN_ID"_s, u"5"_s}, {u"NATURE"_s, u"01"_s}});
    const qint64 autreDossier = Document(u"DOSZ"_s, 204, {{u"DSN_ID"_s, u"5"_s}});
    // Listed in id order, which is the order of insertion above, so the expected list can be
    // written in that order too.
    const auto noeuds = [&] { return Lignes(u"SELECT DAA_ID, KEMOGED_ID FROM GED_DOCUMENT ORDER BY DAA_ID"_s); };
    const QString l = u"%1\t%2"_s;
    ASSERT_TRUE(Lien->SelectionnerDossier(u"DOSX"_s));
    Lien->DeplacerFichierDsnDansHistoDepot(5);
    EXPECT_EQ(Lien->MessageErreur(), QString());
    EXPECT_EQ(noeuds(),
              (QStringList{l.arg(dsn5).arg(205), l.arg(dsn6).arg(204), l.arg(retour5).arg(203),
                           l.arg(autreDossier).arg(204)}));
    // Nothing left to move: said, and nothing changes.
    Lien->DeplacerFichierDsnDansHistoDepot(5);
    // The document now lies under 205, so the second call finds none under 204 and sets an error
    // message.
    EXPECT_NE(Lien->MessageErreur(), QString());
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM GED_DOCUMENT WHERE KEMOGED_ID = 205"_s), QStringList{u"1"_s});
}

TEST_F(MariaDbLienPaie, ModelesParNiveauRelusOctetPourOctet)
{
    Lien->Dossier = u"DOSX"_s;
    ASSERT_TRUE(Lien->SelectionnerDossier());
    // Nothing saved yet: the empty document, at every level.
    EXPECT_EQ(Lien->RecupererModeleDossier(u"-1.veq"_s), TQELDocument());
    EXPECT_EQ(Lien->RecupererModeleCabinet(73, u"-1.veq"_s), TQELDocument());
    EXPECT_EQ(Lien->RecupererModeleContrat(u"CERTIFICAT_TVL"_s, 7), TQELDocument());

    // One place where a model can be kept: how to save it, how to read it back, and the code of
    // the file that owns the stored document.
    struct Niveau
    {
        QString Nom;
        std::function<void(const QString&)> Sauver;
        std::function<TQELDocument()> Lire;
        QString Proprietaire;
    };
    // All four use the same model name, so only the level and the contract number keep them apart.
    // The firm model is saved for address 73 and is therefore owned by DOSZ, not by the selected
    // DOSX.
    const QList<Niveau> niveaux = {
        {u"dossier"_s, [&](const QString& F) { Lien->SauverModeleDossier(u"-1.veq"_s, F); },
         [&] { return Lien->RecupererModeleDossier(u"-1.veq"_s); }, u"DOSX"_s},
        {u"cabinet"_s, [&](const QString& F) { Lien->SauverModeleCabinet(73, u"-1.veq"_s, F); },
         [&] { return Lien->RecupererModeleCabinet(73, u"-1.veq"_s); }, u"DOSZ"_s},
        {u"contrat7"_s, [&](const QString& F) { Lien->SauverModeleContrat(u"-1.veq"_s, F, 7); },
         [&] { return Lien->RecupererModeleContrat(u"-1.veq"_s, 7); }, u"DOSX"_s},
        {u"contrat8"_s, [&](const QString& F) { Lien->SauverModeleContrat(u"-1.veq"_s, F, 8); },
         [&] { return Lien->RecupererModeleContrat(u"-1.veq"_s, 8); }, u"DOSX"_s}};
    QStringList ids;
    // Versions form the outer loop: all four models exist before any is replaced, so a save that
    // hit the wrong level would show up in the checks.
    for (int version = 1; version <= 2; ++version)
        for (const Niveau& n : niveaux) {
            SCOPED_TRACE(n.Nom.toStdString() + " v" + std::to_string(version));
            QByteArray octets = (n.Nom + u" version "_s + QString::number(version)).toUtf8();
            // 37 and 256 have no common factor, so the 3000 bytes run through every value from 0
            // to 255, zero bytes and line breaks included. Adding the version shifts them, so the
            // two versions differ throughout.
            for (int i = 0; i < 3000; ++i)
                octets += char((i * 37 + version) % 256);
            const QString source = Fichier(n.Nom + u".veq"_s, octets);
            n.Sauver(source);
            EXPECT_EQ(Lien->MessageErreur(), QString());
            const TQELDocument modele = n.Lire();
            ASSERT_FALSE(modele.DaaId.isEmpty());
            EXPECT_EQ(modele.KemogedId, u"202"_s);
            // Each save makes a document with a new id, a second version included; it does not
            // write over the old row.
            EXPECT_FALSE(ids.contains(modele.DaaId));
            ids << modele.DaaId;
            EXPECT_TRUE(MemeFichier(n.Proprietaire, modele.DaaId, source));
        }
    // A new version replaced the old one: its row and its file are gone.
    EXPECT_EQ(Lignes(u"SELECT DAA_ID FROM GED_DOCUMENT ORDER BY DAA_ID"_s), ids.mid(niveaux.size()));
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM MODELE_PAIE"_s), QStringList{QString::number(niveaux.size())});
    // Three and not four: the file model and the two contract models. The firm model is stored
    // under DOSZ.
    EXPECT_EQ(QDir(Magasin.filePath(u"DOSX"_s)).entryList(QDir::Files).size(), 3);
    // The firm model of a file the collaborator cannot see is not given.
    EXPECT_EQ(Lien->RecupererModeleCabinet(72, u"-1.veq"_s), TQELDocument());
    EXPECT_NE(Lien->MessageErreur(), QString());
}

TEST_F(MariaDbLienPaie, ListesDesDocumentsDeContrat)
{
    // Makes a document with both criteria and gives its id as text, the form in which the lists
    // return it.
    const auto contrat = [&](const QString& Dossier, const QString& Type, int Contrat) {
        return QString::number(
            Document(Dossier, 202, {{u"TYPEDOC"_s, Type}, {u"CTTQELPAIE"_s, QString::number(Contrat)}}));
    };
    const QString c12a = contrat(u"DOSX"_s, u"CONTRAT"_s, 12);
    const QString c7 = contrat(u"DOSX"_s, u"CONTRAT"_s, 7);
    const QString c12b = contrat(u"DOSX"_s, u"CONTRAT"_s, 12);
    // This document and the next two must stay out of the lists: one has another type, one belongs
    // to another file, and one has the type but no contract number.
    contrat(u"DOSX"_s, u"BULLETIN"_s, 9);
    contrat(u"DOSZ"_s, u"CONTRAT"_s, 30);
    Document(u"DOSX"_s, 202, {{u"TYPEDOC"_s, u"CONTRAT"_s}});
    ASSERT_TRUE(Lien->SelectionnerDossier(u"DOSX"_s));
    QELFiltreCritere contrats;
    contrats.AjouterCritere(u"TYPEDOC"_s, u"CONTRAT"_s);
    // The contracts that have a contract document, in the order of their
    // first document; then one contract's documents.
    EXPECT_EQ(Lien->GetDocumentsCritereCTTQELPAIE(contrats), (QStringList{u"12"_s, u"7"_s}));
    EXPECT_EQ(Lien->GetDocumentDaaIdAvecCritereCTTQELPAIE(contrats, 12), (QStringList{c12a, c12b}));
    EXPECT_EQ(Lien->GetDocumentDaaIdAvecCritereCTTQELPAIE(contrats, 7), QStringList{c7});
    // Contract 30 does exist, but in DOSZ; with DOSX selected its document is not found.
    EXPECT_EQ(Lien->GetDocumentDaaIdAvecCritereCTTQELPAIE(contrats, 30), QStringList());
    QELFiltreCritere rien;
    rien.AjouterCritere(u"TYPEDOC"_s, u"AVENANT"_s);
    EXPECT_EQ(Lien->GetDocumentsCritereCTTQELPAIE(rien), QStringList());
}

TEST_F(MariaDbLienPaie, TelechargementQuenbyClasseChaqueFichierUneFois)
{
    ASSERT_TRUE(QDir(Quenby.path()).mkpath(u"41"_s));
    // Includes control bytes and 0xFF, which is not valid UTF-8, so a passage through text
    // conversion would be caught by the byte comparison.
    const QByteArray bulletin = "%PDF-1.4 bulletin \x01\x02\xff";
    const auto deposer = [&](const QString& Nom, const QByteArray& Octets) {
        QFile f(QDir(Quenby.filePath(u"41"_s)).filePath(Nom));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Octets);
    };
    deposer(u"bulletin mars.pdf"_s, bulletin);
    deposer(u"attestation.pdf"_s, "%PDF-1.4 attestation");
    ASSERT_TRUE(Lien->SelectionnerDossier(u"DOSX"_s));
    // Names come back joined by CR LF with none at the end, and in alphabetical order although the
    // bulletin was put down first.
    EXPECT_EQ(Lien->TelechargerDocumentsEtabQuenby(41, 202), u"attestation.pdf\r\nbulletin mars.pdf"_s);
    // Each file becomes one document under the requested node, marked with its origin and with the
    // establishment number as its ETAB criterion.
    EXPECT_EQ(
        Lignes(u"SELECT d.DOC_NOM, d.KEMOGED_ID, d.ORIGINE, c.CODE, c.VALEUR FROM GED_DOCUMENT d JOIN "
               "GED_CRITERE c ON c.DAA_ID = d.DAA_ID WHERE d.ADR_CODE = 'DOSX' ORDER BY d.DOC_NOM"_s),
        (QStringList{u"attestation.pdf\t202\tQUENBY\tETAB\t41"_s, u"bulletin mars.pdf\t202\tQUENBY\tETAB\t41"_s}));
    const QString id = Lignes(u"SELECT DAA_ID FROM GED_DOCUMENT WHERE DOC_NOM = 'bulletin mars.pdf'"_s).value(0);
    EXPECT_TRUE(MemeFichier(u"DOSX"_s, id, QDir(Quenby.filePath(u"41"_s)).filePath(u"bulletin mars.pdf"_s)));
    // Again: only what is new.
    deposer(u"avril.pdf"_s, "%PDF-1.4 avril");
    EXPECT_EQ(Lien->TelechargerDocumentsEtabQuenby(41, 202), u"avril.pdf"_s);
    // Nothing new is a normal result: an empty text and, as the next line checks, no error
    // message.
    EXPECT_EQ(Lien->TelechargerDocumentsEtabQuenby(41, 202), QString());
    EXPECT_EQ(Lien->MessageErreur(), QString());
    // An establishment without documents, and a node of another plan.
    EXPECT_EQ(Lien->TelechargerDocumentsEtabQuenby(42, 202), QString());
    // Node 301 belongs to the plan of CABY, so the call is refused. It also returns an empty text,
    // and only the error message tells it from the case above.
    EXPECT_EQ(Lien->TelechargerDocumentsEtabQuenby(41, 301), QString());
    EXPECT_NE(Lien->MessageErreur(), QString());
    // Two documents from the first download and one from the second; the repeated and refused
    // calls added none.
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM GED_DOCUMENT"_s), QStringList{u"3"_s});
}
