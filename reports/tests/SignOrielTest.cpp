// Sealing through the stand-in signing client: exit 2 gives true and a seal
// that qpdf reads in the document information, the file still encrypted;
// exit 1 gives the signing error and leaves the original as it was; the
// password file never appears beside the PDF and is gone afterwards with
// its private folder; the client's command line carries no password; the
// next session number read from the settings.
#include "data/bdd/CryptageMotDePasse.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/platform/QELRegistre.h"
#include "reports/output/SignOriel.h"
#include "reports/pdf/QELPDF.h"
#include "reports/preview/FormPrevisuGen.h"
#include "reports/quickrep/QuickRep.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/RepertoireSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, the same as an empty one, so a missing trace shows
// up as no text rather than as an error.
QByteArray Lire(const QString& Fichier)
{
    QFile f(Fichier);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The document information as qpdf shows it, uncompressed and decrypted.
QString InfosQpdf(const QString& Pdf, const QString& MotDePasse)
{
    // The final "-" makes qpdf write to its standard output, so no decrypted copy lands on disk.
    // "--qdf" expands the streams, which lets a plain text search find the seal.
    const qeltest::Sortie s = qeltest::Lancer(QStringLiteral("qpdf"), {QStringLiteral("--password=") + MotDePasse,
                                                                      QStringLiteral("--qdf"), QStringLiteral("--decrypt"),
                                                                      Pdf, QStringLiteral("-")});
    // qpdf exits with 3 when it only had warnings and the output is still usable. On a real error
    // the result is a null string, so the contains checks of the tests fail. Latin-1 maps each
    // byte to one character, so binary parts cannot upset the search.
    return s.Code == 0 || s.Code == 3 ? QString::fromLatin1(s.Texte) : QString();
}

// Gives every test its own settings, trace file and documents under one temporary folder, and puts
// the process environment back afterwards.
class Scellement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, but TearDown still runs.
        ASSERT_TRUE(Dossier.isValid());
        // The client reads the same settings: both look under this folder.
        AncienConfig = qgetenv("XDG_CONFIG_HOME");
        // Set before a client is started, since a child process takes a copy of the environment at
        // launch.
        qputenv("XDG_CONFIG_HOME", Dossier.filePath(QStringLiteral("config")).toUtf8());
        QELRegistre::DefinirRepertoire(Dossier.filePath(QStringLiteral("config/qel/registre")));
        qputenv("QEL_SIGNATURE_TRACE", Trace().toUtf8());
        // Called at both ends of each test, and again in the middle of those that change the
        // client's folder.
        QELSignOriel::Finaliser();
        QDir(Dossier.path()).mkpath(QStringLiteral("docs"));
    }
    void TearDown() override
    {
        QELSignOriel::Finaliser();
        qunsetenv("QEL_SIGNATURE_TRACE");
        // qgetenv gives a null array for a variable that was not set and an empty one for a
        // variable set to nothing. The two are restored differently.
        if (AncienConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", AncienConfig);
        // The temporary folder is deleted with the fixture, after TearDown, so the settings must
        // stop pointing into it here.
        QELRegistre::DefinirRepertoire(QString());
    }
    QString Trace() const { return Dossier.filePath(QStringLiteral("trace.txt")); }
    // The parameter hides the member of the same name. The folder is written as given, without a
    // check that it exists, which the tests of an absent client rely on.
    static void Installer(const QString& Dossier)
    {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, QELSignOriel::CleClient, QELSignOriel::ValeurRepInstall, Dossier);
    }
    static QString DossierClient()
    {
        return QDir(qeltest::RepertoireConstruction()).filePath(QStringLiteral("standins/signature"));
    }
    // A one-page report written with that user password.
    QString Document(const QString& MotDePasse)
    {
        // The report lives only for this call. The file on disk is all that is left of it when the
        // path is returned.
        TQuickRep r;
        r.SetTitre(QStringLiteral("Bulletin"));
        r.SetNombreLignes(1);
        r.AjouterBande(rbDetail, 20).Ajouter<TQRLibelle>(QRectF(0, 0, 300, 16), QStringLiteral("CONTENU"));
        // The space in the name means that the path has to reach the client as a single argument.
        // Each call writes the same file again.
        const QString f = Dossier.filePath(QStringLiteral("docs/bulletin mai.pdf"));
        r.ExporterPDF(f, MotDePasse);
        return f;
    }
    // Password files and private folders left anywhere we can see.
    QStringList Restes() const
    {
        // Looks in two places: password files beside the PDF, and private folders in the temporary
        // directory whose names carry this process's number.
        QStringList restes = QDir(Dossier.filePath(QStringLiteral("docs"))).entryList({QStringLiteral("*.ini")});
        // This process's folders only: other test processes seal at the same time.
        restes += QDir(RepertoireTemporaire())
                      .entryList({QStringLiteral("scellement_%1_*").arg(QCoreApplication::applicationPid())},
                                 QDir::AllEntries);
        return restes;
    }

    QTemporaryDir Dossier;
    QByteArray AncienConfig;
};

TEST_F(Scellement, SessionSuivanteEtClientDisponible)
{
    // Nothing has been written to the settings yet, so the numbering starts at 1 and no client is
    // known.
    EXPECT_EQ(ProchaineSession(), 1);
    EXPECT_FALSE(SignatureDisponible());
    const struct
    {
        const char* Valeur;
        // A stored number gives the one after it, 41 then 42. Text that is not a number gives 1,
        // as a stored 0 does.
        int Attendu;
    } cas[] = {{"41", 42}, {"0", 1}, {"abc", 1}, {"", 1}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Valeur);
        QELRegistre::Ecrire(HKEY_CURRENT_USER, QELSignOriel::CleClient, QELSignOriel::ValeurSession,
                            QString::fromUtf8(c.Valeur));
        EXPECT_EQ(ProchaineSession(), c.Attendu);
    }
    Installer(DossierClient());
    EXPECT_TRUE(SignatureDisponible());
    EXPECT_EQ(QELSignOriel::RepertoireClient(), DossierClient());
}

TEST_F(Scellement, LeClientScelleLaCopieEtLOriginalEstRemplace)
{
    Installer(DossierClient());
    ASSERT_TRUE(SignatureDisponible());
    const QString pdf = Document(QStringLiteral("motdepasse"));
    // The owner password comes second and the user password last. The original is replaced only if
    // the call succeeds.
    ASSERT_TRUE(ScellerDocumentPDF(pdf, QELPDF::MotDePasseProprietaire(), QStringLiteral("motdepasse")));

    EXPECT_TRUE(InfosQpdf(pdf, QStringLiteral("motdepasse")).contains(QStringLiteral("/QELSceau (Session 1 - ")));
    // Still encrypted with the same user password.
    EXPECT_EQ(qeltest::Lancer(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), pdf}).Code, 0);
    EXPECT_TRUE(Restes().isEmpty()) << Restes().join(u' ').toStdString();
    // The client recorded its session: the next one follows.
    EXPECT_EQ(ProchaineSession(), 2);

    const QString trace = QString::fromUtf8(Lire(Trace()));
    const QStringList arguments = trace.trimmed().split(u'\n');
    // One line for each argument. A path split at its space or an extra argument would change the
    // count.
    ASSERT_EQ(arguments.size(), 3) << trace.toStdString();
    EXPECT_TRUE(arguments[0].startsWith(QStringLiteral("-CHEMIN_REP=")));
    EXPECT_TRUE(arguments[0].endsWith(QStringLiteral("/bulletin mai.pdf")));
    // The client gets a copy under the same file name in another folder, never the path of the
    // original.
    EXPECT_FALSE(arguments[0].contains(Dossier.filePath(QStringLiteral("docs"))));
    EXPECT_EQ(arguments[1], QStringLiteral("-SESSION=1"));
    EXPECT_EQ(arguments[2], QStringLiteral("-FORCE_CERTIF=1"));
    // The trace must hold neither password in clear, nor the owner password as encrypted with the
    // client's key.
    for (const QString& secret : {QELPDF::MotDePasseProprietaire(), QStringLiteral("motdepasse"),
                                  CrypterMotDePasse(QELPDF::MotDePasseProprietaire(), QELSignOriel::CleMotDePasse(), false)})
        EXPECT_FALSE(trace.contains(secret));
}

TEST_F(Scellement, SansMotDePasseLeClientOuvreLeDocumentAvecLeMotDePasseVide)
{
    Installer(DossierClient());
    // No user password and "/CRYPTER-" absent: encrypted, opened without password.
    const QString pdf = Document(QString());
    ASSERT_TRUE(ScellerDocumentPDF(pdf, QString(), QString()));
    EXPECT_TRUE(InfosQpdf(pdf, QString()).contains(QStringLiteral("/QELSceau")));
}

TEST_F(Scellement, UnEchecDuClientLaisseLOriginalEtDonneLErreur)
{
    const QString pdf = Document(QStringLiteral("motdepasse"));
    // The bytes are kept before the first attempt, so both cases compare with the document as it
    // was written.
    const QByteArray avant = Lire(pdf);
    struct Cas
    {
        const char* Nom;
        QString Client;
        QString MotDePasse;
    };
    const Cas cas[] = {
        {"mauvais mot de passe (sortie 1)", DossierClient(), QStringLiteral("faux")},
        {"client absent", Dossier.filePath(QStringLiteral("vide")), QStringLiteral("motdepasse")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        QELSignOriel::Finaliser();
        Installer(c.Client);
        // Returning at all counts as a failure, even with false. An exception of another type is
        // not caught and fails the test too.
        try {
            ScellerDocumentPDF(pdf, QString(), c.MotDePasse);
            ADD_FAILURE() << "pas d'erreur";
        } catch (const EGestionQELSignOriel& e) {
            // Both causes give the same text, which names the file without its folder.
            EXPECT_EQ(e.Message(), QStringLiteral("Signature de documents : erreur lors de la procédure de certification "
                                                  "du fichier \"bulletin mai.pdf\""));
        }
        EXPECT_EQ(Lire(pdf), avant);
        EXPECT_TRUE(Restes().isEmpty()) << Restes().join(u' ').toStdString();
    }
}

TEST_F(Scellement, LaPrevisualisationScelleLePdfQuElleEcrit)
{
    Installer(DossierClient());
    // Declared before the window, so it is destroyed after it: the window holds a pointer to this
    // report.
    TQuickRep r;
    r.SetTitre(QStringLiteral("Bulletin"));
    r.SetNombreLignes(2);
    r.AjouterBande(rbDetail, 20).Ajouter<TQRLibelle>(QRectF(0, 0, 300, 16), QStringLiteral("CONTENU"));
    reports::TFormPrevisuGen fenetre;
    fenetre.SetQuickRepActif(&r);
    const QString pdf = Dossier.filePath(QStringLiteral("docs/scelle.pdf"));
    ASSERT_TRUE(fenetre.ExportQuickRepFichierPDF(QStringLiteral("mdp"), pdf, true, false));
    EXPECT_TRUE(InfosQpdf(pdf, QStringLiteral("mdp")).contains(QStringLiteral("/QELSceau (Session 1 - ")));
    EXPECT_TRUE(Restes().isEmpty()) << Restes().join(u' ').toStdString();
    // A client that fails: the signing error leaves the output step.
    Installer(Dossier.filePath(QStringLiteral("vide")));
    QELSignOriel::Finaliser();
    // Unlike a direct failure inside the client, this one has to travel through the window's
    // export, which must not turn it into a plain false.
    EXPECT_THROW(fenetre.ExportQuickRepFichierPDF(QStringLiteral("mdp"), pdf, true, false), EGestionQELSignOriel);
}

TEST_F(Scellement, VeqtoolScelleAvecLeMotDePasseLuSurLEntree)
{
    Installer(DossierClient());
    const QString veqtool = QDir(qeltest::RepertoireConstruction()).filePath(QStringLiteral("reports/veqtool/veqtool"));
    const QString pdf = Document(QStringLiteral("motdepasse"));
    // A password on the command line is refused.
    EXPECT_EQ(qeltest::Lancer(veqtool, {QStringLiteral("seal"), pdf, QStringLiteral("--mdp"), QStringLiteral("motdepasse")}).Code,
              1);
    // With "-" the password is read from standard input. The line break sent after it is not part
    // of the password, or the document would not open.
    const qeltest::Sortie s =
        qeltest::Lancer(veqtool, {QStringLiteral("seal"), pdf, QStringLiteral("--mdp"), QStringLiteral("-")}, "motdepasse\n");
    ASSERT_EQ(s.Code, 0) << s.Texte.toStdString();
    EXPECT_TRUE(InfosQpdf(pdf, QStringLiteral("motdepasse")).contains(QStringLiteral("/QELSceau")));
    // The trace is that of the client started by veqtool, so the password is checked to stop at
    // the tool.
    EXPECT_FALSE(QString::fromUtf8(Lire(Trace())).contains(QStringLiteral("motdepasse")));
}

} // namespace
