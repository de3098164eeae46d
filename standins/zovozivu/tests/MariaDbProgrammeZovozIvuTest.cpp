// The exchange end to end: TZovozIvu starts the stand-in program, which
// checks the collaborator in a directory base on the private server, reads
// his firms' plans and answers the node ZOVOZIVU_NOEUD names. The answer is
// ISO-8859-1 that xmllint accepts.
#include "clientbridge/standin/tests/AnnuaireEssai.h"
#include "clientbridge/tests/EchangeZovozIvu.h"
#include "standins/zovozivu/ProgrammeZovozIvu.h"

#include <QCoreApplication>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// Prepares the directory base with two firms' plans and a configuration folder of its own, then
// gives the tests access to the answer file the program leaves under Temp.
class MariaDbProgrammeZovozIvu : public AnnuaireEssai
{
protected:
    void SetUp() override
    {
        Temp = qeltest::TemporaireProcessus();
        AnnuaireEssai::SetUp();
        Remplir(u"mdp"_s);
        // 101 exists in both firms, 103 lies three levels deep, 104 has an accented label to test
        // the encoding, and 5000000001 does not fit in 32 bits.
        Cnx.Executer(u"INSERT INTO GED_NOEUD (KEMOGED_ID, SOC_CODE, PARENT, LIBELLE) VALUES "
                     "(101, 'CABX', 0, 'Plan'), (102, 'CABX', 101, 'Paie'), (103, 'CABX', 102, 'Bulletins'), "
                     "(104, 'CABX', 101, 'Déclarations sociales'), (101, 'CABY', 0, 'Plan Y'), "
                     "(5000000001, 'CABY', 101, 'Paie Y')"_s);
        // The program reads the stand-in's account from the user's
        // configuration folder: this test's own.
        ASSERT_TRUE(Configuration.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Configuration.path()));
        const QString registre = Configuration.filePath(u"qel/registre"_s);
        QELRegistre::DefinirRepertoire(registre);
        Regler(ReglagesAnnuaire::ValeurUtilisateur, Serveur.User);
        Regler(ReglagesAnnuaire::ValeurMotDePasse, Serveur.Password);
        Regler(ReglagesAnnuaire::ValeurIterations, u"10000"_s);
        qeltest::InstallerZovozIvu(registre, QCoreApplication::applicationDirPath());
    }
    void TearDown() override
    {
        // Both variables belong to the whole process and would otherwise reach the tests that
        // follow.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv(TProgrammeZovozIvu::VariableNoeud);
        AnnuaireEssai::TearDown();
    }
    // A missing answer reads as empty bytes, so the search for the expected text fails and reports
    // it.
    QByteArray Reponse() const
    {
        QFile f(QDir(Temp).filePath(TZovozIvu::NomDossierReponse + u'/' + TZovozIvu::NomReponse));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // QProcess::execute gives a negative code when the tool cannot start or crashes, so a machine
    // without xmllint fails the check instead of passing it.
    int Xmllint() const
    {
        return QProcess::execute(
            u"xmllint"_s,
            {u"--noout"_s, QDir(Temp).filePath(TZovozIvu::NomDossierReponse + u'/' + TZovozIvu::NomReponse)});
    }

    QString Temp;
    QTemporaryDir Configuration;
};

} // namespace

TEST_F(MariaDbProgrammeZovozIvu, NoeudChoisiOuAnnule)
{
    // Cle and Valeur are what the caller should get back, both empty when no node is chosen;
    // DansLaReponse is a piece of the raw answer file.
    struct Cas
    {
        const char* Nom;
        QByteArray Noeud;
        QString MotDePasse;
        QString Cle;
        QString Valeur;
        QByteArray DansLaReponse;
    };
    // The accented case looks for the tab that separates path labels, then byte E9, which is "é"
    // in ISO-8859-1. Its literal is cut after \xE9 because the "c" that follows is a hexadecimal
    // digit and would be read as part of the escape. The node 5000000001 exists, but in the other
    // firm's plan, so it must cancel.
    const QList<Cas> cas{
        {"noeud profond", "103", u"mdp"_s, u"103"_s, u"Plan/Paie/Bulletins"_s, "<RETOUR>OK</RETOUR>"},
        {"libelle accentue", "104", u"mdp"_s, u"104"_s, u"Plan/Déclarations sociales"_s,
         "\tD\xE9"
         "clarations"},
        {"annule", "ANNULE", u"mdp"_s, QString(), QString(), "<RETOUR>ANNULE</RETOUR>"},
        {"noeud d'un autre cabinet", "5000000001", u"mdp"_s, QString(), QString(), "<RETOUR>ANNULE</RETOUR>"},
        {"mot de passe refuse", "103", u"faux"_s, QString(), QString(),
         "<MESSAGE>Identifiant ou mot de passe incorrect.</MESSAGE>"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Set before the call, since the program takes its environment when it starts.
        qputenv(TProgrammeZovozIvu::VariableNoeud, c.Noeud);
        const auto [cle, valeur] = TZovozIvu::DemanderPlanDeClassement(u"C9"_s, c.MotDePasse, AdresseServeur, Base);
        EXPECT_EQ(cle, c.Cle);
        // The caller receives the labels joined by "/", although the file separates them by tabs.
        EXPECT_EQ(valeur, c.Valeur);
        const QByteArray reponse = Reponse();
        EXPECT_TRUE(reponse.contains(c.DansLaReponse)) << reponse.toStdString();
        // Checked for the cancelled and refused cases too: those answers must be well-formed as
        // well.
        EXPECT_EQ(Xmllint(), 0);
        // No password file may remain after an exchange, even one whose login was refused.
        EXPECT_EQ(qeltest::FichiersMotDePasse(), QStringList());
    }
}

// Run by hand with the password in clear: refused, and the answer says so.
TEST_F(MariaDbProgrammeZovozIvu, MotDePasseEnClairRefuse)
{
    QTemporaryDir echange;
    ASSERT_TRUE(echange.isValid());
    QFile demande(echange.filePath(u"Demande.xml"_s));
    ASSERT_TRUE(demande.open(QIODevice::WriteOnly));
    // The request has to be a valid one, because it is checked before the password and would
    // otherwise be the failure reported.
    demande.write(TZovozIvu::TexteDemande());
    demande.close();
    // With a node imposed, the program opens no window, not even for its error message.
    qputenv(TProgrammeZovozIvu::VariableNoeud, "103");
    QProcess programme;
    // The folder "r" does not exist yet; the program creates it in order to answer.
    programme.start(QCoreApplication::applicationDirPath() + u"/ZOVOZIVU.EXE"_s,
                    {u"-USER=C9"_s, u"-PASS=mdp"_s, u"-SERVEUR="_s + AdresseServeur, u"-BASE="_s + Base,
                     u"-DEMANDE="_s + demande.fileName(), u"-REPONSE="_s + echange.filePath(u"r"_s)});
    ASSERT_TRUE(programme.waitForFinished(60000));
    EXPECT_EQ(programme.exitCode(), 1);
    QFile reponse(echange.filePath(u"r/PLAN_CLASS_1.xml"_s));
    ASSERT_TRUE(reponse.open(QIODevice::ReadOnly));
    const QString texte = QString::fromLatin1(reponse.readAll());
    EXPECT_TRUE(texte.contains(u"<RETOUR>ANNULE</RETOUR>"_s)) << texte.toStdString();
    // The escaping applied to the message changes none of these characters, so the text is found
    // as written.
    EXPECT_TRUE(texte.contains(u"(-PASS=@fichier)"_s)) << texte.toStdString();
}
