// The wrappers' base: the component's trace bound while tracing is on, the
// creation routine's failures, and the error window.
#include "clientbridge/wrappers/DialogueOrsaClient.h"
#include "foundation/files/QELChemin.h"
#include "foundation/log/QELLog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Drives the wrapper base's creation routine with two small wrappers, one binding the trace in its
// constructor and one not. The test sets the static switches, calls CreerObjetDialogue, then looks
// at the recorded setLog calls and at the text of the error log. Those switches, the call list,
// the trace state and the error window outlive one test, so SetUp and TearDown put them back.
// Tracing is turned on only around the creations that need it.
struct TAppelLog
{
    QString Fichier;
    bool Reinitialiser;
};

// A wrapper whose component answers setLog as the test says; it binds the
// trace from its constructor, as the connection wrapper does.
class TDialogueEssai : public TDialogueOrsaClient
{
public:
    static inline const QString Classe = u"TDialogueEssai"_s;
    // Static because the creation routine builds the wrapper itself: a test has no instance to
    // configure before the constructor runs, and none to question when creation fails.
    static inline QList<TAppelLog> Appels;
    static inline bool Accepter = true;
    static inline QString Echec;

    TDialogueEssai()
    {
        // Throws before LierTrace, so a failing constructor leaves no setLog call in Appels.
        if (!Echec.isEmpty())
            throw EQELException(u"TDialogueEssai.Create()"_s, Echec);
        LierTrace();
    }
    bool ActiverLog(const QString& Fichier, bool Reinitialiser) override
    {
        Appels << TAppelLog{Fichier, Reinitialiser};
        return Accepter;
    }
    QString NomClasse() const override { return Classe; }
    QString MessageErreur() const override { return u"Refus"_s; }
    QString MessageErreurComplet() const override { return u"  \r\n"_s; }
};

// A wrapper that creates its proxy only, as the progress wrapper does.
class TDialogueSansTrace : public TDialogueOrsaClient
{
public:
    static inline const QString Classe = u"TDialogueSansTrace"_s;

    bool ActiverLog(const QString& Fichier, bool Reinitialiser) override
    {
        // Goes into the other wrapper's list, so that a binding made by this class would change
        // the count the test expects.
        TDialogueEssai::Appels << TAppelLog{Fichier, Reinitialiser};
        return true;
    }
    QString NomClasse() const override { return Classe; }
};

class DialogueOrsaClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDossier.isValid());
        ASSERT_TRUE(QELLog::CreerFichierLog(FDossier.path(), u"erreurs.rpt"_s, true));
        TDialogueEssai::Appels.clear();
        TDialogueEssai::Accepter = true;
        TDialogueEssai::Echec.clear();
        // The base remembers across objects that the trace was already restarted. Without this
        // reset, the first binding of a test would append or restart depending on which tests ran
        // before it in the process.
        TDialogueOrsaClient::OublierTraceDemarree();
    }
    void TearDown() override
    {
        // The last test registers a lambda holding a reference to its local list. Left in place,
        // it would refer to a destroyed list at the next error shown.
        TDialogueOrsaClient::EnregistrerFenetreErreur(nullptr);
        QELLog::Finaliser();
    }
    QString Journal() const
    {
        QFile f(FDossier.filePath(u"erreurs.rpt"_s));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir FDossier;
};

} // namespace

TEST_F(DialogueOrsaClientTest, SansTraceAucunFichierDeTraces)
{
    QELLog::Desactiver();
    auto a = TDialogueOrsaClient::CreerObjetDialogue<TDialogueEssai>(true, true);
    ASSERT_TRUE(a);
    EXPECT_TRUE(TDialogueEssai::Appels.isEmpty());
}

TEST_F(DialogueOrsaClientTest, PremierRedemarreLaTraceLesSuivantsAjoutent)
{
    QELLog::Activer();
    // A wrapper that does not bind the trace neither binds it nor takes the
    // first binding's restart.
    auto sansTrace = TDialogueOrsaClient::CreerObjetDialogue<TDialogueSansTrace>(true, true);
    auto a = TDialogueOrsaClient::CreerObjetDialogue<TDialogueEssai>(true, true);
    auto b = TDialogueOrsaClient::CreerObjetDialogue<TDialogueEssai>(false, true);
    // Turned off before the assertions, since a failing ASSERT leaves the test at once and would
    // skip this line.
    QELLog::Desactiver();
    ASSERT_TRUE(sansTrace && a && b);
    ASSERT_EQ(TDialogueEssai::Appels.size(), 2);
    EXPECT_EQ(TDialogueEssai::Appels[0].Fichier, QDir(QELChemin::GetCheminTemp()).filePath(u"QELOrsaClientCOM.rpt"_s));
    EXPECT_TRUE(TDialogueEssai::Appels[0].Reinitialiser);
    // Only the first binding restarts the file; a second restart would wipe what the first wrapper
    // had already traced.
    EXPECT_FALSE(TDialogueEssai::Appels[1].Reinitialiser);
}

TEST_F(DialogueOrsaClientTest, EchecsDeCreation)
{
    struct Cas
    {
        const char* Nom;
        bool RefuserTrace;
        // Empty means that the constructor does not throw.
        QString Echec;
        bool Silencieux;
        QStringList DansLeJournal;
        QStringList AbsentsDuJournal;
    };
    const QString config = u"Configuration incorrecte : impossible de dialoguer avec OrsaClient !"_s;
    const Cas cas[] = {
        {"trace refusée, silencieux",
         true,
         QString(),
         true,
         {u"TDialogueEssai.Create() : Echec d'affectation du fichier de traces auprès de la librairie"_s, config},
         {}},
        {"constructeur qui lève, non silencieux",
         false,
         u"Serveur injoignable"_s,
         false,
         {u"Création de \"TDialogueEssai\" impossible"_s, u"Serveur injoignable"_s},
         {config}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The log grows from case to case, so each one reads only what follows this length.
        // Otherwise the configuration message logged by the first case would break the second
        // case's check that it is absent.
        const qsizetype debut = Journal().size();
        QELLog::Activer();
        TDialogueEssai::Accepter = !c.RefuserTrace;
        TDialogueEssai::Echec = c.Echec;
        auto a = TDialogueOrsaClient::CreerObjetDialogue<TDialogueEssai>(true, c.Silencieux);
        QELLog::Desactiver();
        EXPECT_FALSE(a);
        const QString journal = Journal().mid(debut);
        for (const QString& t : c.DansLeJournal)
            EXPECT_TRUE(journal.contains(t)) << t.toStdString() << "\n" << journal.toStdString();
        for (const QString& t : c.AbsentsDuJournal)
            EXPECT_FALSE(journal.contains(t)) << t.toStdString();
    }
    // The sandbox's refusal reaches the caller.
    TDialogueEssai::Echec = u"Accès refusé (sandbox)"_s;
    // The constructor throws the same exception class as in the second case, but this time it
    // leaves the creation routine instead of ending as an empty pointer.
    EXPECT_THROW(TDialogueOrsaClient::CreerObjetDialogue<TDialogueEssai>(true, true), EQELException);
}

TEST_F(DialogueOrsaClientTest, ErreurDansLaFenetreEnregistreeOuLeJournal)
{
    TDialogueEssai::Accepter = true;
    auto a = TDialogueOrsaClient::CreerObjetDialogue<TDialogueEssai>(true, true);
    ASSERT_TRUE(a);
    a->AfficherErreurAvance(u"Connexion impossible"_s);
    // With no window registered, title and short message are joined by " : " in the log.
    EXPECT_TRUE(Journal().contains(u"Connexion impossible : Refus"_s)) << Journal().toStdString();

    QStringList vu;
    TDialogueOrsaClient::EnregistrerFenetreErreur(
        [&](const QString& B, const QString& M, const QString& C) { vu << B << M << C; });
    a->AfficherErreurAvance(u"Lecture impossible"_s);
    // The window gets the three texts apart and untouched: the full message arrives with its
    // blanks and line end.
    EXPECT_EQ(vu, (QStringList{u"Lecture impossible"_s, u"Refus"_s, u"  \r\n"_s}));
}
