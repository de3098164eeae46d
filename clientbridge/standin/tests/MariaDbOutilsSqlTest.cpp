// SQL maintenance through the wrapper and the stand-in, checked with the
// server's own tools: a dump is gzip, holds no CREATE DATABASE nor USE and
// loads back under another name with the same checksums; a hostile dump
// reaches no other base; no password and no shell reach a command line.
#include "clientbridge/standin/tests/AnnuaireEssai.h"
#include "clientbridge/wrappers/QELOutilsBase.h"
#include "foundation/log/QELLog.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/OutilsProcessus.h"
#include "testsupport/TraceExecve.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// Gives each test a maintenance account, a temporary folder and base names of its own. Cnx
// prepares and cleans up with the test server's rights, while the code under test connects as
// Maintenance, so that refusals show what that account may do.
class MariaDbOutilsSql : public AnnuaireEssai
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the statements below run on Cnx.
        AnnuaireEssai::SetUp();
        ASSERT_TRUE(Dossier.isValid());
        // Ten hexadecimal digits of a new UUID, put into account and base names so that tests
        // running together do not collide.
        Id = QUuid::createUuid().toString(QUuid::Id128).left(10);
        // A maintenance account like the program's system account: its
        // rights on the payroll bases and none over accounts or grants.
        Maintenance = u"qel_maint_"_s + Id;
        // Holds a space, a #, double quotes and a final backslash, so that a step that passes it
        // on without quoting it breaks visibly.
        MotDePasse = u"Mdp#Maint \"%1\"\\"_s.arg(Id);
        const QString compte = u"'%1'@'%'"_s.arg(Maintenance);
        Cnx.Executer(u"CREATE USER %1 IDENTIFIED BY %2"_s.arg(compte, Cnx.Litteral(MotDePasse)));
        // The escaped underscore is a literal one and the % a wildcard: paie_T0a is covered,
        // paieT0a is not.
        Cnx.Executer(u"GRANT ALL PRIVILEGES ON `paie\\_%`.* TO %1"_s.arg(compte));
        // The administration base's procedures, which it may execute.
        qeltest::InstallerAdministrationRestauration(Serveur, compte);
    }
    void TearDown() override
    {
        // Bases lists names as soon as they are handed out, so some were never created or are
        // already gone when this runs.
        for (const QString& base : Bases)
            Serveur.DropDatabase(base);
        // IF EXISTS keeps the cleanup going when the account was not made. The base fixture is
        // torn down last because Cnx is still in use here.
        Cnx.Executer(u"DROP USER IF EXISTS '%1'@'%'"_s.arg(Maintenance));
        AnnuaireEssai::TearDown();
    }
    // Reserves a name and does not create the base. The name is recorded first, so TearDown also
    // drops a base that the wrapper creates itself. With Id 0a1b2c3d4e and suffix a it gives
    // paie_T0a1b2c3d4ea, which the grant above covers.
    QString NouvelleBase(const QString& Suffixe)
    {
        Bases << u"paie_T"_s + Id + Suffixe;
        return Bases.last();
    }
    QStringList Lignes(const QString& Requete) const { return qeltest::LignesClientMariaDb(Serveur, Requete); }
    // The client answers with the table's name, a tab, then the checksum; the part after the tab
    // is returned. No answer at all gives an empty string, so callers also check that the sum is
    // not empty.
    QString Somme(const QString& Base, const QString& Table) const
    {
        return Lignes(u"CHECKSUM TABLE `%1`.`%2`"_s.arg(Base, Table)).value(0).section(u'\t', 1);
    }
    // The server's message when Requete fails as Utilisateur; empty when
    // it succeeds.
    QString Erreur(const QString& Utilisateur, const QString& MotDePasseCompte, const QString& Requete) const
    {
        // A new connection each time, under the account being tested. The server's settings are
        // filled in first, then user, password and base are replaced.
        TQELConnexionMySQL c;
        qeltest::ReglerConnexion(c, Serveur);
        c.SetUtilisateur(Utilisateur);
        c.SetMotDePasse(MotDePasseCompte);
        // No base is selected, so that the login does not depend on rights over a default base and
        // a refusal concerns Requete.
        c.SetBaseDeDonnees(QString());
        try {
            // Inside the try, so a refused login comes back as a message too, just like a refused
            // statement.
            c.Connecter();
            c.Executer(Requete);
            return QString();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }
    bool Connecter(TQELOutilsBase& Outils)
    {
        return Outils.ConnectMaintenance(Maintenance, MotDePasse, AdresseServeur);
    }
    // Temporary accounts still granted on Base (other tests may be
    // restoring other bases meanwhile).
    int NbComptesTemporaires(const QString& Base) const
    {
        // Grants may store the base name with its underscores escaped; CHAR(92) is the backslash,
        // removed before comparing. The name sought is put in lower case: for paie_T0a the row
        // must read paie_t0a.
        return Lignes(u"SELECT COUNT(*) FROM mysql.db WHERE User LIKE 'qel\\_rest\\_%' "
                      "AND REPLACE(Db, CHAR(92), '') = LOWER('%1')"_s.arg(Base))
            .value(0)
            .toInt();
    }

    QTemporaryDir Dossier;
    QString Id;
    QString Maintenance;
    QString MotDePasse;
    // Names to drop in TearDown, filled by NouvelleBase.
    QStringList Bases;
};

// Compresses a text in memory in one call, to build a dump that the wrapper did not write.
QByteArray Gzip(const QByteArray& Texte)
{
    // compressBound reckons with the short zlib wrapper; the 64 bytes more leave room for the
    // longer gzip header and trailer, so that a single Z_FINISH call can complete.
    QByteArray sortie(int(compressBound(uLong(Texte.size()))) + 64, '\0');
    z_stream flux{};
    // 15 is the largest window and the added 16 asks for a gzip wrapper; without it the output
    // would be a zlib stream, which gunzip does not read.
    deflateInit2(&flux, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Texte.constData()));
    flux.avail_in = uInt(Texte.size());
    flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
    flux.avail_out = uInt(sortie.size());
    deflate(&flux, Z_FINISH);
    // The buffer was sized for the worst case and is cut to the bytes really written, before
    // deflateEnd releases the stream's state.
    sortie.resize(int(flux.total_out));
    deflateEnd(&flux);
    return sortie;
}

} // namespace

// Saves one base, restores it as another and compares checksums. The two equal bases then serve as
// each other's witness when the second, hostile dump is loaded.
TEST_F(MariaDbOutilsSql, SauvegardeRestaureeSousUnAutreNomAvecLesMemesSommes)
{
    const QString source = NouvelleBase(u"a"_s);
    const QString copie = NouvelleBase(u"b"_s);
    Cnx.Executer(u"CREATE DATABASE `%1` CHARACTER SET utf8mb4"_s.arg(source));
    Cnx.Executer(u"CREATE TABLE `%1`.t (id INT PRIMARY KEY AUTO_INCREMENT, txt LONGTEXT, bin LONGBLOB, "
                 "court VARCHAR(20)) CHARACTER SET utf8mb4"_s.arg(source));
    // Quotes, backslashes, NUL bytes, line ends and 4-byte UTF-8.
    Cnx.Executer(uR"(INSERT INTO `%1`.t (txt, bin, court) VALUES
        (CONCAT('l''apostrophe "double" anti\\slash', CHAR(0 USING utf8mb4), 'après NUL'), UNHEX('00FF275C220D0A1A'),
         CONVERT(UNHEX('F09F9880F09D849E') USING utf8mb4)),
        (CONCAT('ligne', CHAR(13), CHAR(10), 'suivante;'), UNHEX(''), NULL),
        (NULL, NULL, 'été'))"_s.arg(source));
    // A table without rows must come through as well; its definition is all the dump has to carry.
    Cnx.Executer(u"CREATE TABLE `%1`.vide (k VARCHAR(5) PRIMARY KEY)"_s.arg(source));

    TQELOutilsBase outils;
    ASSERT_TRUE(Connecter(outils)) << outils.MessageErreurComplet().toStdString();
    EXPECT_TRUE(outils.BaseExiste(source));
    EXPECT_FALSE(outils.BaseExiste(copie));
    ASSERT_TRUE(outils.SauvegarderBase(source, Dossier.path(), source + u".sql"_s))
        << outils.MessageErreurComplet().toStdString();
    // The wrapper was given a name in .sql and adds .gz itself.
    const QString fichier = Dossier.filePath(source + u".sql.gz"_s);
    ASSERT_TRUE(QFile::exists(fichier));
    // gunzip -t reads the whole file and checks its CRC, independently of the code that wrote it.
    EXPECT_EQ(QProcess::execute(u"gunzip"_s, {u"-t"_s, fichier}), 0);
    const QString dump = QString::fromUtf8(qeltest::ExecuterCommande(u"gunzip"_s, {u"-c"_s, fichier}));
    EXPECT_TRUE(dump.contains(u"CREATE TABLE `t`"_s));
    // A dump that named its own base would load back into source and not into the base asked for.
    EXPECT_FALSE(dump.contains(u"CREATE DATABASE"_s, Qt::CaseInsensitive));
    // The multiline option lets ^ match at each line start; without it only the very first line
    // would be tested.
    EXPECT_FALSE(dump.contains(QRegularExpression(u"^USE "_s, QRegularExpression::MultilineOption)));

    // copie does not exist yet: the restore has to create it.
    ASSERT_TRUE(outils.RestaurerBase(fichier, copie)) << outils.MessageErreurComplet().toStdString();
    for (const QString& table : {u"t"_s, u"vide"_s}) {
        // Two empty answers would be equal, so the sum must first be there.
        EXPECT_FALSE(Somme(source, table).isEmpty());
        EXPECT_EQ(Somme(copie, table), Somme(source, table)) << table.toStdString();
    }
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM `%1`.t"_s.arg(copie)), QStringList{u"3"_s});
    // A base that exists is never loaded over.
    EXPECT_FALSE(outils.RestaurerBase(fichier, copie));
    // The sum is unchanged, so the refusal came before the existing table was touched.
    EXPECT_EQ(Somme(copie, u"t"_s), Somme(source, u"t"_s));

    // A dump from outside that changes base and drops a table fails at the
    // change, leaves the other base whole and its own target dropped.
    const QString hostile = Dossier.filePath(u"hostile.sql.gz"_s);
    QFile f(hostile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first statement succeeds, so there is something to undo in the target. The last line is
    // the client's command for running a shell command: if it were executed, a file named execute
    // would appear.
    f.write(Gzip(u"CREATE TABLE x (i INT);\nUSE `%1`;\nDROP TABLE t;\n\\! touch %2\n"_s
                     .arg(source, Dossier.filePath(u"execute"_s))
                     .toUtf8()));
    f.close();
    const QString cible = NouvelleBase(u"c"_s);
    // A marker in the log, so that the count below covers just the lines written by this restore.
    QELLog::Ecrire(u"MARQUE-OUTILS"_s);
    EXPECT_FALSE(outils.RestaurerBase(hostile, cible));
    QStringList trace;
    QELLog::RetournerFinTracer(trace, QELLog::TailleCache);
    // lastIndexOf matches the whole entry, hence the leading .* for whatever the log puts before
    // the marker. The failure must be logged once, not again at each level that passes it on.
    EXPECT_EQ(trace.mid(trace.lastIndexOf(QRegularExpression(u".*MARQUE-OUTILS$"_s)))
                  .filter(u"RestaurerBase:Restauration de la base impossible."_s)
                  .size(),
              1)
        << trace.join(u'\n').toStdString();
    // Had table t been dropped from source, its sum would no longer equal the one of copie.
    EXPECT_EQ(Somme(source, u"t"_s), Somme(copie, u"t"_s));
    EXPECT_FALSE(outils.BaseExiste(cible));
    EXPECT_FALSE(QFile::exists(Dossier.filePath(u"execute"_s)));
    EXPECT_EQ(NbComptesTemporaires(cible), 0);
    EXPECT_EQ(NbComptesTemporaires(copie), 0);
    EXPECT_TRUE(outils.SupprimerBase(copie));
    EXPECT_FALSE(outils.BaseExiste(copie));
}

// Without the right to execute the administration base's procedures the
// restore fails cleanly, leaving neither base nor account behind; the
// maintenance login never creates an account itself.
TEST_F(MariaDbOutilsSql, SansDroitSurLesProceduresRestaurationRefusee)
{
    const QString source = NouvelleBase(u"a"_s);
    Cnx.Executer(u"CREATE DATABASE `%1`"_s.arg(source));
    Cnx.Executer(u"CREATE TABLE `%1`.t (i INT)"_s.arg(source));
    TQELOutilsBase outils;
    ASSERT_TRUE(Connecter(outils)) << outils.MessageErreurComplet().toStdString();
    // The backup is made while the rights are still whole, so the failure that follows belongs to
    // the restore.
    ASSERT_TRUE(outils.SauvegarderBase(source, Dossier.path(), u"s.sql"_s));
    Cnx.Executer(u"REVOKE EXECUTE ON PROCEDURE qel_admin.creer_compte_restauration FROM '%1'@'%'"_s.arg(Maintenance));
    const QString cible = NouvelleBase(u"b"_s);
    EXPECT_FALSE(outils.RestaurerBase(Dossier.filePath(u"s.sql.gz"_s), cible));
    // The server's own wording of a refused right, which tells this failure from a bad file or
    // name.
    EXPECT_TRUE(outils.MessageErreurComplet().contains(u"denied"_s)) << outils.MessageErreurComplet().toStdString();
    EXPECT_FALSE(outils.BaseExiste(cible));
    EXPECT_EQ(NbComptesTemporaires(cible), 0);
    // The server names the missing privilege in its refusal, and that name is what is looked for.
    EXPECT_TRUE(
        Erreur(Maintenance, MotDePasse, u"CREATE USER 'qel_rest_000000000000'@'%'"_s).contains(u"CREATE USER"_s));
}

// The temporary account as the procedures make it: a restore's name, for
// one payroll base that exists, with every right there and none elsewhere;
// anything else is refused before an account is made.
TEST_F(MariaDbOutilsSql, CompteTemporaireBorneASaBase)
{
    const QString base = NouvelleBase(u"a"_s);
    const QString autre = NouvelleBase(u"b"_s);
    for (const QString& b : {base, autre}) {
        Cnx.Executer(u"CREATE DATABASE `%1`"_s.arg(b));
        Cnx.Executer(u"CREATE TABLE `%1`.t (i INT)"_s.arg(b));
    }
    // Ten digits are padded with zeros to twelve: 0a1b2c3d4e gives qel_rest_000a1b2c3d4e.
    const QString utilisateur = u"qel_rest_"_s + Id.toLower().rightJustified(12, u'0').right(12);
    const QString motDePasse = u"Temporaire-"_s + Id;
    // An account is identified by user and host together, so the same host goes to the creation
    // and to the drop.
    const QString hote = Serveur.Host;
    // Calls the procedure as the maintenance account and returns the server's message, empty on
    // success. Quoting by Litteral lets a name with an apostrophe reach the procedure as plain
    // data.
    const auto creer = [&](const QString& Base, const QString& Utilisateur) {
        return Erreur(Maintenance, MotDePasse,
                      u"CALL qel_admin.creer_compte_restauration(%1, %2, %3, %4)"_s.arg(
                          Cnx.Litteral(Base), Cnx.Litteral(Utilisateur), Cnx.Litteral(hote), Cnx.Litteral(motDePasse)));
    };
    struct TCas
    {
        const char* Cas;
        QString Base;
        QString Utilisateur;
    };
    // Each case breaks one rule at a time: the first three pair a valid account name with a wrong
    // base, the last two a valid base with a wrong name.
    const TCas refus[] = {
        {"base système", u"mysql"_s, utilisateur},
        {"base absente", u"paie_absente"_s + Id, utilisateur},
        {"base hors paie", u"c_zovivivazud_paie"_s, utilisateur},
        {"nom d'un autre compte", base, u"root"_s},
        {"nom avec apostrophe", base, u"qel_rest_0000000000'a"_s},
    };
    for (const TCas& c : refus) {
        SCOPED_TRACE(c.Cas);
        // The procedure's own message is expected; a syntax error or a missing right would not
        // satisfy this.
        EXPECT_TRUE(creer(c.Base, c.Utilisateur).contains(u"Compte de restauration refusé"_s));
    }
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM mysql.user WHERE User = '%1'"_s.arg(utilisateur)), QStringList{u"0"_s});

    // ASSERT, because the requests below mean nothing without the account.
    ASSERT_EQ(creer(base, utilisateur), QString());
    const QString chez =
        Erreur(utilisateur, motDePasse, u"CREATE TABLE `%1`.u (i INT); INSERT INTO `%1`.t VALUES (1)"_s.arg(base));
    EXPECT_EQ(chez, QString());
    // Table t exists in autre as well as in base, so a failing SELECT comes from missing rights
    // and not from a missing table.
    for (const QString& requete :
         {u"SELECT * FROM `%1`.t"_s.arg(autre), u"CREATE DATABASE `%1x`"_s.arg(base),
          u"CREATE USER 'x%1'@'%'"_s.arg(Id), u"GRANT SELECT ON `%1`.* TO '%2'@'%'"_s.arg(base, Maintenance),
          u"SELECT * FROM `%1`.t INTO OUTFILE '/tmp/qel_%2'"_s.arg(base, Id), u"SELECT * FROM mysql.user"_s}) {
        SCOPED_TRACE(requete.toStdString());
        EXPECT_FALSE(Erreur(utilisateur, motDePasse, requete).isEmpty());
    }
    EXPECT_FALSE(QFile::exists(u"/tmp/qel_"_s + Id));
    EXPECT_EQ(Erreur(Maintenance, MotDePasse,
                     u"CALL qel_admin.supprimer_compte_restauration(%1, %2)"_s.arg(Cnx.Litteral(utilisateur),
                                                                                   Cnx.Litteral(hote))),
              QString());
    // Shows that the drop really removed the account, beyond the call returning no error.
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM mysql.user WHERE User = '%1'"_s.arg(utilisateur)), QStringList{u"0"_s});
    // Only a restore's account may be dropped through it.
    EXPECT_TRUE(Erreur(Maintenance, MotDePasse,
                       u"CALL qel_admin.supprimer_compte_restauration(%1, '%')"_s.arg(Cnx.Litteral(Maintenance)))
                    .contains(u"Compte de restauration refusé"_s));
}

TEST_F(MariaDbOutilsSql, NomsDeBaseRefuses)
{
    TQELOutilsBase outils;
    ASSERT_TRUE(Connecter(outils));
    // Each name fails in its own way: a backtick that closes the quoting, a foreign prefix, a
    // prefix with nothing after it, a space, a system base, a path, and a leading dash that a tool
    // would read as an option.
    for (const QString& nom : {u"paie_x`; DROP DATABASE mysql; --"_s, u"autre_DOS1"_s, u"paie_"_s, u"dsn_a b"_s,
                               u"mysql"_s, u"paie_DOS1/.."_s, u"-paie_DOS1"_s}) {
        EXPECT_FALSE(outils.BaseExiste(nom)) << nom.toStdString();
        EXPECT_FALSE(outils.SauvegarderBase(nom, Dossier.path(), u"f.sql"_s)) << nom.toStdString();
        EXPECT_TRUE(outils.MessageErreurComplet().contains(u"Nom de base refusé"_s));
        EXPECT_FALSE(outils.SupprimerBase(nom)) << nom.toStdString();
    }
    // Nothing was written, not even an empty file: the name is refused before the output is
    // opened.
    EXPECT_TRUE(QDir(Dossier.path()).isEmpty());
    // This name is well formed, so false here means an absent base and not a refused name.
    EXPECT_TRUE(outils.BaseExiste(u"paie_absent"_s) == false);
}

TEST_F(MariaDbOutilsSql, ConnexionRefuseeMontreeUneFois)
{
    // Has to be in place before the connection attempt, whose message it collects.
    qeltest::MessagesCaptures messages(mrOk);
    TQELOutilsBase outils;
    EXPECT_FALSE(outils.ConnectMaintenance(Maintenance, u"faux"_s, AdresseServeur));
    // ASSERT, since first() below needs an element. One message exactly: a failed login must not
    // be shown again by a caller.
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(messages.Messages.first(), outils.MessageErreurComplet());
    EXPECT_FALSE(outils.MessageErreurComplet().isEmpty());
    // Without a login nothing is dumped.
    EXPECT_FALSE(outils.SauvegarderBase(u"paie_DOS1"_s, Dossier.path(), u"f.sql"_s));
}

// The tools' command lines, seen by strace from outside: the programs
// themselves, never a shell, and no password.
TEST_F(MariaDbOutilsSql, NiMotDePasseNiShellSurLaLigneDeCommande)
{
    const QString source = NouvelleBase(u"s"_s);
    Cnx.Executer(u"CREATE DATABASE `%1`"_s.arg(source));
    Cnx.Executer(u"CREATE TABLE `%1`.t (i INT)"_s.arg(source));
    // Attached before the wrapper starts its tools, so that their launches are recorded.
    qeltest::TraceExecve strace(Dossier.path());
    // Following a process may be forbidden on the machine; the test is then skipped, as it could
    // prove nothing.
    if (!strace.Attache())
        GTEST_SKIP() << "strace ne peut pas suivre ce processus : " << strace.Erreur().toStdString();

    TQELOutilsBase outils;
    const QString trace = Dossier.filePath(u"outils.rpt"_s);
    // The log is opened before connecting, so that the ConnectMaintenance line examined at the end
    // is in it.
    ASSERT_TRUE(outils.ActiverLog(trace, true));
    ASSERT_TRUE(Connecter(outils));
    ASSERT_TRUE(outils.SauvegarderBase(source, Dossier.path(), u"s.sql"_s));
    ASSERT_TRUE(outils.RestaurerBase(Dossier.filePath(u"s.sql.gz"_s), NouvelleBase(u"r"_s)));
    const QStringList execs = strace.Arreter();
    // Both tools must appear in the trace first; with an empty one the loop below would pass
    // without checking anything.
    EXPECT_FALSE(execs.filter(u"mariadb-dump\""_s).isEmpty()) << execs.join(u'\n').toStdString();
    // The slash and the closing quote exclude mariadb-dump, leaving the client that loads the
    // dump.
    EXPECT_FALSE(execs.filter(QRegularExpression(u"/mariadb\""_s)).isEmpty()) << execs.join(u'\n').toStdString();
    for (const QString& ligne : execs) {
        // Matches a program path ending in sh, bash or dash.
        EXPECT_FALSE(ligne.contains(QRegularExpression(u"/(ba|da)?sh\""_s))) << ligne.toStdString();
        // The start of the password is enough, and surer than the whole: strace escapes quotes and
        // backslashes, so the full value would not appear as it stands.
        EXPECT_FALSE(ligne.contains(u"Mdp#Maint"_s)) << ligne.toStdString();
        EXPECT_FALSE(ligne.contains(u"password"_s, Qt::CaseInsensitive)) << ligne.toStdString();
    }
    QFile t(trace);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QString texteTrace = QString::fromUtf8(t.readAll());
    // The call is logged with its account and with asterisks in place of the password.
    EXPECT_TRUE(texteTrace.contains(u"ConnectMaintenance(%1, ****"_s.arg(Maintenance))) << texteTrace.toStdString();
    EXPECT_FALSE(texteTrace.contains(MotDePasse));
}
