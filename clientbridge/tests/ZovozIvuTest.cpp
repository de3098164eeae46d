// The exchange with the document program, against a recording program put
// in its place: the request's bytes (checked by xmllint), the argument list,
// the password file (mode 0600, gone after the run), the answers read, the
// earlier answers deleted, and the two failures before any file is written.
#include "clientbridge/tests/EchangeZovozIvu.h"
#include "clientbridge/wrappers/BalisesXml.h"
#include "foundation/runtime/Exception.h"
#include "testsupport/TraceExecve.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Records what it was given (arguments, password file and its mode, the
// request, the answer folder's files at the start) as JSON, then writes the
// answer given in hexadecimal and ends with the code given.
const char* const ProgrammeEnregistreur = R"(#!/usr/bin/python3
import json, os, stat, sys
switches = dict(a[1:].split('=', 1) for a in sys.argv[1:])
info = {'arguments': sys.argv[1:], 'reponse_au_debut': sorted(os.listdir(switches['REPONSE']))}
mdp = switches['PASS']
if mdp.startswith('@'):
    info['mode_mdp'] = stat.S_IMODE(os.stat(mdp[1:]).st_mode)
    info['mdp'] = open(mdp[1:], 'rb').read().decode('utf-8')
info['demande'] = open(switches['DEMANDE'], 'rb').read().hex()
json.dump(info, open(os.environ['ZOVOZIVU_ESSAI_JOURNAL'], 'w'))
reponse = os.environ.get('ZOVOZIVU_ESSAI_REPONSE', '')
special = os.environ.get('ZOVOZIVU_ESSAI_SPECIAL', '')
chemin = os.path.join(switches['REPONSE'], 'PLAN_CLASS_1.xml')
if special == 'fifo':
    os.mkfifo(chemin)
elif special == 'zero':
    os.symlink('/dev/zero', chemin)
elif special == 'dossier':
    os.mkdir(chemin)
elif special == 'lien':
    open(chemin + '.cible', 'wb').write(bytes.fromhex(reponse))
    os.symlink(chemin + '.cible', chemin)
elif special == 'gros':
    open(chemin, 'wb').write(bytes.fromhex(reponse) + b' ' * (2 * 1024 * 1024))
elif reponse:
    open(chemin, 'wb').write(bytes.fromhex(reponse))
sys.exit(int(os.environ.get('ZOVOZIVU_ESSAI_CODE', '0')))
)";

// Holds spaces, both kinds of quotes, shell syntax and accented letters, so that quoting, a shell
// or a wrong encoding on the way would change it and fail the comparison.
const QString MotDePasse = u"Mdp \"été\" $(id) ;'x'"_s;

// Keeps the fake installation, the registry and the recorder's journal in folders of its own, new
// for each test. The exchange's temporary folder, however, is shared by the tests of the process,
// so a test that needs it empty of earlier files removes them itself.
class ZovozIvu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first call sets TMPDIR for the whole process, so it comes before the code under test
        // looks for its temporary folder.
        Temp = qeltest::TemporaireProcessus();
        ASSERT_FALSE(Temp.isEmpty());
        ASSERT_TRUE(Installation.isValid() && Registre.isValid() && Journal.isValid());
        QFile programme(Installation.filePath(TZovozIvu::NomProgramme));
        ASSERT_TRUE(programme.open(QIODevice::WriteOnly));
        programme.write(ProgrammeEnregistreur);
        // Closing writes out the buffered text and ends the write access; Linux refuses to execute
        // a file that is still open for writing.
        programme.close();
        programme.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qeltest::InstallerZovozIvu(Registre.path(), Installation.path());
        qputenv("ZOVOZIVU_ESSAI_JOURNAL", QFile::encodeName(Journal.filePath(u"journal.json"_s)));
        // With no bytes to answer, the recorder writes no answer file. Tests that need one call
        // Repondre again before the run.
        Repondre({});
        qputenv("ZOVOZIVU_ESSAI_CODE", "0");
    }
    void TearDown() override
    {
        // The registry setting belongs to the process and points into a folder that is deleted
        // with the fixture.
        QELRegistre::DefinirRepertoire(QString());
        qunsetenv("ZOVOZIVU_ESSAI_JOURNAL");
        qunsetenv("ZOVOZIVU_ESSAI_REPONSE");
        qunsetenv("ZOVOZIVU_ESSAI_CODE");
        qunsetenv("ZOVOZIVU_ESSAI_SPECIAL");
    }
    // Hexadecimal carries bytes such as 0xE9 or a tab unchanged through the environment, which the
    // program inherits when it starts; the recorder turns them back into bytes.
    static void Repondre(const QByteArray& Octets) { qputenv("ZOVOZIVU_ESSAI_REPONSE", Octets.toHex()); }
    static std::pair<QString, QString> Demander()
    {
        return TZovozIvu::DemanderPlanDeClassement(u"C9"_s, MotDePasse, u"annuaire.local:3307"_s, u"orsa"_s);
    }
    // Returns an empty object when there is no journal, which is how a test sees that the program
    // never ran.
    QJsonObject LireJournal() const
    {
        QFile f(Journal.filePath(u"journal.json"_s));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    QString CheminDemande() const { return QDir(Temp).filePath(TZovozIvu::NomDemande); }
    // The final slash is part of what the program receives, and lets the tests append a file name
    // directly.
    QString DossierReponse() const { return QDir(Temp).filePath(TZovozIvu::NomDossierReponse) + u'/'; }

    QString Temp;
    QTemporaryDir Installation;
    QTemporaryDir Registre;
    QTemporaryDir Journal;
};

} // namespace

TEST(BalisesXml, ValeurEtFinDeLaValeur)
{
    struct Cas
    {
        const char* Nom;
        QString Texte;
        QString Valeur;
        int PosFin;
    };
    // Positions count from 1 and normally give the "<" that ends the value: in the first case
    // "<A>x</A><B>" takes 11 characters and "valeur" 6, hence 18. Escaped tags are counted once
    // decoded. An unclosed value gives 0, a tag that is not found gives the text's length, and the
    // self-closing tag at the end of 13 characters gives 14.
    const QList<Cas> cas{
        {"valeur", u"<A>x</A><B>valeur</B>"_s, u"valeur"_s, 18},
        {"premiere balise seule", u"<B>1</B><B>2</B>"_s, u"1"_s, 5},
        {"blancs gardes", u"<B> a b </B>"_s, u" a b "_s, 9},
        {"balises echappees", u"&lt;B&gt;v&lt;/B&gt;"_s, u"v"_s, 5},
        {"vide auto-fermante", u"<A>1</A><B />"_s, QString(), 14},
        {"valeur sans fin", u"<B>sans fin"_s, QString(), 0},
        {"absente", u"<A>1</A>"_s, QString(), 8},
        {"balise a attribut ignoree", u"<B x=\"1\">v</B>"_s, QString(), 14},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Starts at a value that no case expects, so a position left unset would fail.
        int posFin = -1;
        EXPECT_EQ(ExtraireValeurBalise(u"B"_s, c.Texte, posFin), c.Valeur);
        EXPECT_EQ(posFin, c.PosFin);
        EXPECT_EQ(ValeurBalise(u"B"_s, c.Texte), c.Valeur);
    }
    EXPECT_EQ(PositionCaractere(u"a<b<c"_s, 1, u'<'), 2);
    EXPECT_EQ(PositionCaractere(u"a<b<c"_s, 3, u'<'), 4);
    // No "<" remains from position 5 on, and 0 can mean "not found" because positions begin at 1.
    EXPECT_EQ(PositionCaractere(u"a<b<c"_s, 5, u'<'), 0);
}

// The request as the program reads it, the switches as one argument each,
// the password only in a file of this user's that is gone afterwards.
TEST_F(ZovozIvu, DemandeArgumentsEtMotDePasse)
{
    // Makes the run create the answer folder itself, so that the mode checked at the end is the
    // one the exchange gives it.
    QDir(DossierReponse()).removeRecursively();
    // Tabs separate the levels of the plan in the answer; the caller gets them as slashes.
    Repondre("<RETOUR>OK</RETOUR><KEMOGED_ID>103</KEMOGED_ID><KEMOGED_CH>Plan\tPaie\tBulletins</KEMOGED_CH>");
    const auto [cle, valeur] = Demander();
    EXPECT_EQ(cle, u"103"_s);
    EXPECT_EQ(valeur, u"Plan/Paie/Bulletins"_s);

    const QJsonObject journal = LireJournal();
    ASSERT_FALSE(journal.isEmpty());
    const QByteArray attendue = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
                                "<VEDUZIZE VERSION= \"1\">\r\n"
                                "<ACTION>PLAN_CLASS\r\n"
                                "<PARAMETRE>\r\n"
                                "<KEMOGED_ID>0</KEMOGED_ID>\r\n"
                                "</PARAMETRE>\r\n"
                                "</ACTION>\r\n"
                                "<ACTION>FERME\r\n"
                                "</ACTION>\r\n"
                                "</VEDUZIZE>\r\n";
    // Compared byte for byte, line ends and the space after "VERSION=" included. The journal holds
    // the request in hexadecimal so that JSON cannot alter it.
    EXPECT_EQ(QByteArray::fromHex(journal[u"demande"_s].toString().toLatin1()), attendue);
    QProcess xmllint;
    xmllint.start(u"xmllint"_s, {u"--noout"_s, CheminDemande()});
    ASSERT_TRUE(xmllint.waitForFinished(30000));
    // The request file stays after the run, unlike the password file, so xmllint can parse it
    // here.
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();

    QStringList arguments;
    for (const QJsonValue& a : journal[u"arguments"_s].toArray())
        arguments << a.toString();
    // Stops here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(arguments.size(), 6) << arguments.join(u' ').toStdString();
    EXPECT_EQ(arguments[0], u"-USER=C9"_s);
    // The middle of the file name changes from run to run, hence a pattern. The folder is escaped
    // because a path may hold characters that mean something in a regular expression.
    EXPECT_TRUE(QRegularExpression(u"^-PASS=@%1/zovozivu-\\w+\\.mdp$"_s.arg(QRegularExpression::escape(Temp)))
                    .match(arguments[1])
                    .hasMatch())
        << arguments[1].toStdString();
    EXPECT_EQ(arguments.mid(2),
              (QStringList{u"-SERVEUR=annuaire.local:3307"_s, u"-BASE=orsa"_s, u"-DEMANDE="_s + CheminDemande(),
                           u"-REPONSE="_s + DossierReponse()}));
    EXPECT_EQ(journal[u"mdp"_s].toString(), MotDePasse);
    // The recorder writes the mode as a plain number: 0600 in octal is 384 in the journal, and
    // both sides compare as integers.
    EXPECT_EQ(journal[u"mode_mdp"_s].toInt(), 0600);
    // Dropping the "-PASS=@" prefix leaves the path of the password file.
    EXPECT_FALSE(QFile::exists(arguments[1].mid(u"-PASS=@"_s.size())));

    struct stat st
    { };
    ASSERT_EQ(::stat(QFile::encodeName(Temp).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(DossierReponse()).constData(), &st), 0);
    // Only the owner may enter the folders where the password, the request and the answer pass.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ZovozIvu, ReponsesLues)
{
    struct Cas
    {
        const char* Nom;
        QByteArray Reponse;
        int Code;
        QString Cle;
        QString Valeur;
    };
    const QByteArray entete = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<VEDUZIZE VERSION=\"1\">\r\n";
    // The first answer is in ISO-8859-1, where the byte 0xE9 is "é"; its text is split after that
    // byte because the following "c" would be read as one more hexadecimal digit. The answer with
    // a byte order mark is read as UTF-8, which the euro sign requires. A key and a label are
    // returned only when RETOUR is exactly "OK": "ANNULE" and "ok" both give nothing, although a
    // key is present.
    const QList<Cas> cas{
        {"trois niveaux",
         entete
             + "<RETOUR>OK</RETOUR>\r\n<KEMOGED_ID>7</KEMOGED_ID>\r\n"
               "<KEMOGED_CH>Plan\tSocial\tD\xE9"
               "clarations</KEMOGED_CH>\r\n</VEDUZIZE>\r\n",
         0, u"7"_s, u"Plan/Social/Déclarations"_s},
        {"balises echappees",
         "&lt;RETOUR&gt;OK&lt;/RETOUR&gt;&lt;KEMOGED_ID&gt;12&lt;/KEMOGED_ID&gt;"
         "&lt;KEMOGED_CH&gt;A\tB&lt;/KEMOGED_CH&gt;",
         0, u"12"_s, u"A/B"_s},
        {"identifiant vide auto-fermant", "<RETOUR>OK</RETOUR><KEMOGED_ID /><KEMOGED_CH>Racine</KEMOGED_CH>", 0,
         QString(), u"Racine"_s},
        {"utf-8 avec marque",
         "\xEF\xBB\xBF<RETOUR>OK</RETOUR><KEMOGED_ID>9</KEMOGED_ID>"
         "<KEMOGED_CH>\xC3\x89tats\t\xE2\x82\xAC</KEMOGED_CH>",
         0, u"9"_s, u"États/€"_s},
        {"annule", "<RETOUR>ANNULE</RETOUR><KEMOGED_ID>7</KEMOGED_ID><KEMOGED_CH>Plan</KEMOGED_CH>", 0, QString(),
         QString()},
        {"retour en minuscules", "<RETOUR>ok</RETOUR><KEMOGED_ID>7</KEMOGED_ID>", 0, QString(), QString()},
        {"sans reponse, programme en echec", QByteArray(), 3, QString(), QString()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Repondre(c.Reponse);
        // Set before the run, because the program takes its environment as it is at launch.
        qputenv("ZOVOZIVU_ESSAI_CODE", QByteArray::number(c.Code));
        const auto [cle, valeur] = Demander();
        EXPECT_EQ(cle, c.Cle);
        EXPECT_EQ(valeur, c.Valeur);
        // Checked after each case, so the password file must also go when the answer is refused or
        // the program fails.
        EXPECT_EQ(qeltest::FichiersMotDePasse(), QStringList());
    }
}

// An answer left by an earlier run is never taken for this run's.
TEST_F(ZovozIvu, ReponsesPrecedentesEffacees)
{
    ASSERT_TRUE(QDir().mkpath(DossierReponse()));
    // Both the answer's own name and another .xml file are planted, to show that the cleaning is
    // not limited to the expected name.
    for (const QString& nom : {TZovozIvu::NomReponse, u"autre.xml"_s}) {
        QFile f(DossierReponse() + nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<RETOUR>OK</RETOUR><KEMOGED_ID>5</KEMOGED_ID><KEMOGED_CH>Ancien</KEMOGED_CH>");
    }
    // A file of another type must survive: the cleaning removes old answers and does not empty the
    // folder.
    QFile garde(DossierReponse() + u"garde.txt"_s);
    ASSERT_TRUE(garde.open(QIODevice::WriteOnly));
    garde.close();

    // The program writes no answer in this run, so a key of 5 could only come from the file
    // planted above.
    EXPECT_EQ(Demander(), (std::pair<QString, QString>()));
    // The recorder lists the folder before it writes, which shows that the old answers were
    // removed before the program started.
    EXPECT_EQ(LireJournal()[u"reponse_au_debut"_s].toArray(), QJsonArray{u"garde.txt"_s});
}

// An answer that is no regular file of a sensible size gives no answer at
// once (never a hang on a FIFO, nor a device read without end), and what a
// run left behind (an answer left as a folder, a killed run's password
// file) does not stop the next run.
TEST_F(ZovozIvu, ReponsesSpecialesSansAttente)
{
    // A valid answer, so the link and the oversized file, which both carry it, are refused for
    // what they are and not for their content.
    const QByteArray bonne = "<RETOUR>OK</RETOUR><KEMOGED_ID>7</KEMOGED_ID><KEMOGED_CH>Plan</KEMOGED_CH>";
    for (const char* special : {"fifo", "zero", "dossier", "lien", "gros"}) {
        SCOPED_TRACE(special);
        Repondre(bonne);
        qputenv("ZOVOZIVU_ESSAI_SPECIAL", special);
        QElapsedTimer chrono;
        chrono.start();
        EXPECT_EQ(Demander(), (std::pair<QString, QString>()));
        // A run that waited for a time limit before giving up would also return nothing; the bound
        // tells it apart from an immediate refusal.
        EXPECT_LT(chrono.elapsed(), 20000);
        EXPECT_EQ(qeltest::FichiersMotDePasse(), QStringList());
        // The next run, an ordinary one, is read whatever this one left.
        qunsetenv("ZOVOZIVU_ESSAI_SPECIAL");
        // The earlier object still has the answer's name. Unless it is removed first, the recorder
        // would block on opening the FIFO, write into the device or fail on the folder.
        EXPECT_EQ(Demander(), (std::pair<QString, QString>(u"7"_s, u"Plan"_s)));
    }
}

TEST_F(ZovozIvu, ResteDUneExecutionInterrompueEfface)
{
    // A run killed before it could clean up: its password file, and its
    // answer left as a folder with something inside (in place of what the
    // tests before this one left in the process's temporary folder).
    QDir(DossierReponse()).removeRecursively();
    // Follows the naming pattern of the password files, by which a leftover can be recognised
    // without knowing which run made it.
    const QString restant = QDir(Temp).filePath(u"zovozivu-AbC123.mdp"_s);
    {
        QFile f(restant);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ancien secret");
    }
    // The folder in place of the answer is not empty, so neither a plain file deletion nor the
    // removal of an empty folder would clear it.
    ASSERT_TRUE(QDir().mkpath(DossierReponse() + TZovozIvu::NomReponse + u"/sous"_s));
    Repondre("<RETOUR>OK</RETOUR><KEMOGED_ID>3</KEMOGED_ID><KEMOGED_CH>A</KEMOGED_CH>");
    EXPECT_EQ(Demander(), (std::pair<QString, QString>(u"3"_s, u"A"_s)));
    EXPECT_FALSE(QFile::exists(restant));
    EXPECT_EQ(qeltest::FichiersMotDePasse(), QStringList());
}

TEST_F(ZovozIvu, ReglageOuProgrammeManquant)
{
    // Another test may have left a request in the shared folder; with it gone, the check at the
    // end speaks for this test's two attempts.
    QFile::remove(CheminDemande());
    QTemporaryDir autreRegistre;
    // An empty registry folder, so the installation setting does not exist at all.
    QELRegistre::DefinirRepertoire(autreRegistre.path());
    try {
        Demander();
        ADD_FAILURE() << "réglage absent accepté";
    } catch (const Exception& e) {
        // Compares the exact class name, because the catch above would also accept a derived
        // exception.
        EXPECT_EQ(e.ClassName(), u"Exception"_s);
        EXPECT_EQ(e.Message(), u"répertoire d'installation de \"ZOVOZIVU.EXE\" introuvable"_s);
    }
    QTemporaryDir vide;
    // Now the setting exists but leads to an empty folder. This call also brings the fixture's own
    // registry back into use.
    qeltest::InstallerZovozIvu(Registre.path(), vide.path());
    try {
        Demander();
        ADD_FAILURE() << "programme absent accepté";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), vide.path() + u"/ZOVOZIVU.EXE introuvable"_s);
    }
    EXPECT_FALSE(QFile::exists(CheminDemande()));
    EXPECT_EQ(qeltest::FichiersMotDePasse(), QStringList());
    // No journal was written, so the recorder installed by SetUp was not started by either
    // attempt.
    EXPECT_TRUE(LireJournal().isEmpty());
}

// What the command line carried, seen from outside: the program itself,
// no shell, no password.
TEST_F(ZovozIvu, AucunMotDePasseSurLaLigneDeCommande)
{
    qeltest::TraceExecve strace(Journal.path());
    // Tracing a process may be refused by the system, which says nothing about the exchange, so
    // the test is skipped and not failed.
    if (!strace.Attache())
        GTEST_SKIP() << "strace ne peut pas suivre ce processus : " << strace.Erreur().toStdString();
    Repondre("<RETOUR>OK</RETOUR><KEMOGED_ID>1</KEMOGED_ID>");
    EXPECT_EQ(Demander().first, u"1"_s);
    const QStringList execs = strace.Arreter();
    // The program must appear as the executed file itself. This also keeps the loop below from
    // passing on an empty trace.
    EXPECT_FALSE(execs.filter(u"execve(\"%1\""_s.arg(Installation.filePath(TZovozIvu::NomProgramme))).isEmpty())
        << execs.join(u'\n').toStdString();
    for (const QString& ligne : execs) {
        // Matches a path ending in sh, bash or dash just before the closing quote.
        EXPECT_FALSE(ligne.contains(QRegularExpression(u"/(ba|da)?sh\""_s))) << ligne.toStdString();
        // Looks for the plain start of the password, since the trace may escape its accents and
        // quotes. The capital letter keeps the ".mdp" file name from matching.
        EXPECT_FALSE(ligne.contains(u"Mdp"_s)) << ligne.toStdString();
    }
}
