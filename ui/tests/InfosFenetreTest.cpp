/*
 * Checks how the values of a window are kept in the INFOS_FENETRE table, as named parameters or as
 * the state of controls, on SQLite and on MariaDB. Each engine test creates the table, opens a
 * logical base under a name, and hands that name to VerifierValeursFenetre, which holds the common
 * scenario. The pairs are packed into one list text, so other tests pin its separators and
 * quoting, including how older rows are read. The rest cover what is refused: null arguments,
 * unknown control types and a base without the table.
 */
#include "ui/forms/InfosFenetre.h"

#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "data/tests/BaseMariaDbTest.h"
#include "foundation/runtime/QELException.h"
#include "foundation/log/QELLog.h"
#include "ui/tests/OutilsUI.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// The window whose values are kept; its class name keys the row.
class TFenetreValeurs : public QWidget
{
    Q_OBJECT
public:
    TFenetreValeurs()
    {
        EditNom = new QLineEdit(this);
        // The object name identifies the control's saved value, which is how another instance of
        // the window finds it again.
        EditNom->setObjectName(QStringLiteral("EditNom"));
        CaseActif = new QCheckBox(this);
        CaseActif->setObjectName(QStringLiteral("CaseActif"));
    }
    QLineEdit* EditNom;
    QCheckBox* CaseActif;
};

// Has to describe the same columns as the CREATE TABLE statements in the two engine tests.
const QByteArray Structure = "#STRUCTURE - VERSION:1\n"
                             "INFOS_FENETRE;IF_CODE;AUTOINC;4;N;O;\n"
                             "INFOS_FENETRE;IF_FENETRE;VARCHAR;255;O;N;\n"
                             "INFOS_FENETRE;IF_INFO;MEMO;0;O;N;\n"
                             "INFOS_FENETRE;IF_INFO_SUPP;MEMO;0;O;N;\n"
                             "#INDEX\n"
                             "INFOS_FENETRE;PK_INFOS_FENETRE;P;IF_CODE;A\n"
                             "#TABLES\n"
                             "INFOS_FENETRE\n";

// Each holds something the list text uses itself or could lose: separators, quotes, an equals
// sign, a final backslash, outer blanks, accents, and an empty value that must still count as
// saved.
const QStringList ValeursDifficiles = {
    QStringLiteral("a;b"),           QStringLiteral("x,y"),        QStringLiteral("dit \"bonjour\""),
    QStringLiteral("C:\\dossier\\"), QStringLiteral("fin\\"),      QStringLiteral("Hélène à l'œuvre ; 10,5 €"),
    QStringLiteral("  blancs  "),    QStringLiteral("nom=valeur"), QString(),
};

// How many statements that write the row ran since the mark.
int EcrituresDepuis(const QString& Marque)
{
    QStringList trace;
    QELLog::RetournerFinTracer(trace, QELLog::TailleCache);
    // The mark is escaped so that it is matched literally, and its last occurrence is taken. With
    // no match debut is -1, and the count starts from the first line.
    const qsizetype debut = trace.lastIndexOf(QRegularExpression(QRegularExpression::escape(Marque)));
    int nombre = 0;
    for (qsizetype i = debut + 1; i < trace.size(); ++i)
        if (trace[i].contains(QStringLiteral("ExecSQL")))
            ++nombre;
    return nombre;
}

// The scenario on a base holding the table.
void VerifierValeursFenetre(const QString& Base)
{
    // Needs an open base whose table is still empty, since the first read expects to find nothing.
    TFenetreValeurs fenetre;
    QString lue;
    EXPECT_FALSE(QELInfosFenetre::RecupererValeurParam(Base, &fenetre, lue, QStringLiteral("P0")));
    // The nine values go under P0 to P8. They are read back only once all are saved, so a value
    // that damages its neighbours in the shared text is noticed.
    for (int i = 0; i < ValeursDifficiles.size(); ++i)
        QELInfosFenetre::SauverValeurParam(Base, &fenetre, ValeursDifficiles[i], QStringLiteral("P%1").arg(i));
    for (int i = 0; i < ValeursDifficiles.size(); ++i) {
        SCOPED_TRACE(ValeursDifficiles[i].toStdString());
        // Asked with a small p although saved with a capital: parameter names ignore case.
        ASSERT_TRUE(QELInfosFenetre::RecupererValeurParam(Base, &fenetre, lue, QStringLiteral("p%1").arg(i)));
        EXPECT_EQ(lue, ValeursDifficiles[i]);
    }

    // The same values again write nothing; a changed one writes once.
    QELLog::Desactiver();
    // A mark in the log, so that only statements run after it are counted.
    QELLog::Ecrire(QStringLiteral("MARQUE-1"));
    QELInfosFenetre::SauverValeurParam(Base, &fenetre, ValeursDifficiles[0], QStringLiteral("P0"));
    EXPECT_EQ(EcrituresDepuis(QStringLiteral("MARQUE-1")), 0);
    QELLog::Ecrire(QStringLiteral("MARQUE-2"));
    QELInfosFenetre::SauverValeurParam(Base, &fenetre, QStringLiteral("autre"), QStringLiteral("P0"));
    EXPECT_EQ(EcrituresDepuis(QStringLiteral("MARQUE-2")), 1);

    // Controls: an edit's text and a check box's mark.
    fenetre.EditNom->setText(QStringLiteral("O'Brien; \"Jr\""));
    fenetre.CaseActif->setChecked(true);
    QELInfosFenetre::SauverValeursControles(Base, {fenetre.EditNom, fenetre.CaseActif});
    // A second window of the same class: values belong to the class name and object name, not to
    // the instance that saved them.
    TFenetreValeurs autre;
    EXPECT_TRUE(QELInfosFenetre::RestaurerValeursControles(Base, {autre.EditNom, autre.CaseActif}));
    EXPECT_EQ(autre.EditNom->text(), QStringLiteral("O'Brien; \"Jr\""));
    EXPECT_TRUE(autre.CaseActif->isChecked());
    // A control without a saved value is not restored.
    auto* sans = new QLineEdit(&autre);
    sans->setObjectName(QStringLiteral("EditSans"));
    // One control without a value is enough for false, although EditNom has one. An empty list
    // gives true.
    EXPECT_FALSE(QELInfosFenetre::RestaurerValeursControles(Base, {autre.EditNom, sans}));
    EXPECT_TRUE(QELInfosFenetre::RestaurerValeursControles(Base, {}));
}

TEST(InfosFenetre, ListTextRoundTripsAndOldRowsReadAsBefore)
{
    const QStringList paires = {
        QStringLiteral("A=1"),       QStringLiteral("B=x;y"), QStringLiteral("C=x,y"), QStringLiteral("D=\"q\""),
        QStringLiteral("E=un deux"), QStringLiteral("F="),    QStringLiteral("G=\\"),
    };
    const QString texte = QELInfosFenetre::EcrireListe(paires);
    EXPECT_EQ(texte, QStringLiteral("A=1;\"B=x,y\";\"C=x;y\";\"D=\"\"q\"\"\";\"E=un deux\";F=;G=\\"));
    EXPECT_EQ(QELInfosFenetre::LireListe(texte), paires);
    // Rows written before: "," stored as ";" inside quotes, a bare ";"
    // between pairs.
    EXPECT_EQ(QELInfosFenetre::LireListe(QStringLiteral("A=1;\"B=x;y\";C=p")),
              (QStringList{QStringLiteral("A=1"), QStringLiteral("B=x,y"), QStringLiteral("C=p")}));
    EXPECT_TRUE(QELInfosFenetre::LireListe(QString()).isEmpty());
}

// No base named X is opened here, so these messages can only appear if the arguments are checked
// before the base is used.
TEST(InfosFenetre, NullWindowOrControlAndUnknownControlAreRefused)
{
    QString valeur;
    EXPECT_EQ(MessageDe([&] {
                  QELInfosFenetre::RecupererValeurParam(QStringLiteral("X"), nullptr, valeur, QStringLiteral("P"));
              }),
              QStringLiteral("QELInfosFenetre.RecupererValeurParam() : La fenêtre donnée n'est pas instanciée"));
    EXPECT_EQ(MessageDe([&] { QELInfosFenetre::SauverValeurControle(QStringLiteral("X"), nullptr); }),
              QStringLiteral("QELInfosFenetre.SauverValeurControle() : Le contrôle donné n'est pas instancié"));
    QWidget fenetre;
    // A plain QWidget has no value that could be saved, and the message names its class.
    auto* bouton = new QWidget(&fenetre);
    EXPECT_EQ(MessageDe([&] { QELInfosFenetre::SauverValeurControle(QStringLiteral("X"), bouton); }),
              QStringLiteral("QELInfosFenetre.ObtenirValeurControle() : Type de controle QWidget non géré"));
}

TEST(InfosFenetre, ValuesRoundTripOnSQLite)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("fenetres.db"));
    QProcess sqlite;
    // Creates the file with the sqlite3 command line tool, which must be installed; the exit code
    // check catches a statement it rejected.
    sqlite.start(QStringLiteral("sqlite3"),
                 {fichier,
                  QStringLiteral("CREATE TABLE INFOS_FENETRE (IF_CODE INTEGER PRIMARY KEY AUTOINCREMENT, "
                                 "IF_FENETRE VARCHAR(255), IF_INFO TEXT, IF_INFO_SUPP TEXT);")});
    ASSERT_TRUE(sqlite.waitForFinished());
    ASSERT_EQ(sqlite.exitCode(), 0);
    // The file name is built from the base name, DB_ then FENETRES, and must be in the structure
    // folder before the base opens.
    EcrireOctets(dossier.filePath(QStringLiteral("DB_FENETRES.STRUCT")), Structure);
    // Registered first, so that ChoisirClasseMoteur can find an engine class for the file.
    TQELMoteurSQLite::EnregistrerClasse();
    TQELDataBase base;
    base.SetDatabaseName(QStringLiteral("FENETRES"));
    base.SetRepertoireStructure(dossier.path());
    base.CreerMoteur(ChoisirClasseMoteur(fichier), fichier);
    base.Open();
    VerifierValeursFenetre(QStringLiteral("FENETRES"));
}

// Both the file and its structure know no table, so saving must throw and not quietly lose the
// value.
TEST(InfosFenetre, BaseWithoutTheTableIsRefused)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("vide.db"));
    TQELMoteurSQLite::EnregistrerClasse();
    TQELMoteurSQLite::CreerBase(fichier);
    EcrireOctets(dossier.filePath(QStringLiteral("DB_VIDE.STRUCT")), "#STRUCTURE - VERSION:1\n#INDEX\n#TABLES\n");
    TQELDataBase base;
    base.SetDatabaseName(QStringLiteral("VIDE"));
    base.SetRepertoireStructure(dossier.path());
    base.CreerMoteur(ChoisirClasseMoteur(fichier), fichier);
    base.Open();
    TFenetreValeurs fenetre;
    EXPECT_THROW(
        QELInfosFenetre::SauverValeurParam(QStringLiteral("VIDE"), &fenetre, QStringLiteral("v"), QStringLiteral("P")),
        Exception);
}

class MariaDbInfosFenetre : public BaseMariaDb
{ };

TEST_F(MariaDbInfosFenetre, ValuesRoundTripOnMariaDb)
{
    auto c = NouvelleConnexion();
    c->Connecter();
    // Made through a separate connection before the logical base is opened, so the table is there
    // when the scenario starts.
    c->Executer(QStringLiteral("CREATE TABLE INFOS_FENETRE (IF_CODE INT AUTO_INCREMENT PRIMARY KEY, "
                               "IF_FENETRE VARCHAR(255), IF_INFO LONGTEXT, IF_INFO_SUPP LONGTEXT)"));
    QTemporaryDir dossier;
    // Kept in a variable because the scenario reaches the base by name only, so it has to stay
    // open until the end.
    auto db = OuvrirBaseLogique(QStringLiteral("FENETRESM"), dossier.path(), Structure);
    VerifierValeursFenetre(QStringLiteral("FENETRESM"));
    // What the server holds, read by the server's own client.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT COUNT(*) FROM INFOS_FENETRE")), QStringList{QStringLiteral("1")});
}

} // namespace

#include "InfosFenetreTest.moc"
