// The display of reports through the data service, on the recording
// preview: the files left out, the callbacks of a client in force for the
// run only, the queue emptied, a failing run.
#include "foundation/files/QelGestionFichier.h"
#include "testsupport/dsn/ServiceQelPaieMemoire.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Registers a factory that builds recording previews and keeps a plain pointer to each, so a test
// can inspect the preview its service works with. The service is given the ownership, so the
// pointers in Faites may be used only while that service lives.
class PrevisualisationDsnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        // The factory captures this fixture, so it must not stay registered after the test.
        EnregistrerPrevisualisationDsn([this] {
            auto p = std::make_unique<TPrevisualisationDsnEnregistreuse>();
            // The preview's own callbacks, to be found again after a run.
            p->SurRecupKemoGedId = [](qint32, bool) { return u"propre"_s; };
            // Noted before the return hands the ownership over.
            Faites.push_back(p.get());
            return p;
        });
    }
    // An empty function withdraws the factory, which would otherwise point to a destroyed fixture;
    // later tests then get the default preview.
    void TearDown() override { EnregistrerPrevisualisationDsn({}); }

    // Writes just a PDF header: the display checks that the file exists, and the recording preview
    // needs no readable pages.
    QString Fichier(const QString& Nom)
    {
        const QString chemin = Dossier.filePath(Nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        return chemin;
    }

    QTemporaryDir Dossier;
    // One entry for each call of the factory, so a size of 1 after several displays proves that
    // the preview is reused.
    std::vector<TPrevisualisationDsnEnregistreuse*> Faites;
};

} // namespace

TEST_F(PrevisualisationDsnTest, FichierManquantLaisseDeCote)
{
    TServiceQelPaieMemoire s;
    const QString un = Fichier(u"un.pdf"_s);
    const QString trois = Fichier(u"trois.pdf"_s);
    // The second path is never created. Of the three reports, "Un" and "Trois" remain, in that
    // order, and nothing is thrown for the missing one.
    s.AfficherEditions(QList<TParamEdition>{{u"Un"_s, un, u"ETA_ID=1;SAL_ID=2"_s, 1},
                                            {u"Deux"_s, Dossier.filePath(u"deux.pdf"_s), {}, 0},
                                            {u"Trois"_s, trois, {}, 0}},
                       true);
    ASSERT_EQ(Faites.size(), 1u);
    const TPrevisualisationDsnEnregistreuse& p = *Faites.front();
    ASSERT_EQ(p.Executions().size(), 1);
    const auto& run = p.Executions().front();
    ASSERT_EQ(run.Etats.size(), 2);
    EXPECT_EQ(run.Etats[0].Libelle, u"Un"_s);
    EXPECT_EQ(run.Etats[0].Etat, un);
    EXPECT_EQ(run.Etats[0].Criteres, u"ETA_ID=1;SAL_ID=2"_s);
    EXPECT_EQ(run.Etats[0].TypeEdition, 1);
    EXPECT_EQ(run.Etats[1].Libelle, u"Trois"_s);
    EXPECT_TRUE(run.Afficher);
    // No client: the plain run, with no filing whatever EclaterDansGed says.
    EXPECT_FALSE(run.AvecRappels);
    EXPECT_EQ(run.RepTemporaire, RepertoireTemporaire());
    EXPECT_EQ(run.CleRegistre, u"Software\\Telmaro\\Global\\Fenetres\\ChoixEtats"_s);
    EXPECT_TRUE(p.Etats().isEmpty()) << "la file est vidée après l'affichage";

    // A directory is no report file; nothing to show still runs.
    s.AfficherEdition(u"Dossier"_s, Dossier.path(), {}, 0);
    ASSERT_EQ(Faites.size(), 1u) << "le même aperçu sert à chaque affichage";
    ASSERT_EQ(p.Executions().size(), 2);
    EXPECT_TRUE(p.Executions().back().Etats.isEmpty());
    EXPECT_EQ(p.Executions().back().CleRegistre, u"Software\\Telmaro\\Global\\Fenetres\\ChoixEtats"_s);
}

TEST_F(PrevisualisationDsnTest, RappelsDuClientPendantLExecutionSeulement)
{
    QStringList appels;
    // Each callback leaves its own word in appels, so the order and number of calls can be
    // compared. The service receives only a pointer, so the client is declared first and outlives
    // it.
    const TClientPrevisualisation client([&appels](const QString&, const QString&, QString&, const QString&, bool,
                                                   const QString&) { appels << u"archivage"_s; },
                                         [&appels](qint32, bool) {
                                             appels << u"kemo"_s;
                                             return u"client"_s;
                                         },
                                         [&appels](bool&, bool&) { appels << u"autoriser"_s; });
    TServiceQelPaieMemoire s(&client);
    s.AfficherEdition(u"Un"_s, Fichier(u"un.pdf"_s), {}, 0); // makes the preview
    ASSERT_EQ(Faites.size(), 1u);
    TPrevisualisationDsnEnregistreuse& p = *Faites.front();
    QString pendant;
    // The hook is called in the middle of a run, the one moment when the client's callbacks should
    // be in force. It can be set only after a first display, because the preview does not exist
    // before.
    p.PendantExecution = [&](TPrevisualisationDsnEnregistreuse& P) {
        QString erreur;
        bool a = false, m = false;
        P.SurArchivageGED(u"1"_s, u"f"_s, erreur, {}, false, u"n"_s);
        // "client" here and "propre" after the run show that the preview's own callback is
        // replaced, then put back.
        pendant = P.SurRecupKemoGedId(0, true);
        P.SurAutoriserGed(a, m);
    };
    s.AfficherEditions(std::vector<TParamEdition>{{u"Un"_s, Fichier(u"un.pdf"_s), {}, 0}}, true);
    const auto& run = p.Executions().back();
    EXPECT_TRUE(run.AvecRappels);
    EXPECT_TRUE(run.EclaterDansGed);
    EXPECT_TRUE(run.SurArchivageGEDPresent && run.SurRecupKemoGedIdPresent && run.SurAutoriserGedPresent);
    EXPECT_EQ(pendant, u"client"_s);
    EXPECT_EQ(appels, (QStringList{u"archivage"_s, u"kemo"_s, u"autoriser"_s}));
    // Afterwards the preview holds its own again.
    EXPECT_FALSE(p.SurArchivageGED);
    EXPECT_FALSE(p.SurAutoriserGed);
    ASSERT_TRUE(p.SurRecupKemoGedId);
    EXPECT_EQ(p.SurRecupKemoGedId(0, true), u"propre"_s);

    // AfficherEdition: one report, never split.
    s.AfficherEdition(u"Seul"_s, Fichier(u"seul.pdf"_s), {}, 0);
    EXPECT_FALSE(p.Executions().back().EclaterDansGed);
}

TEST_F(PrevisualisationDsnTest, ExecutionQuiEchoue)
{
    // Only the middle callback is given. The run must then report no archiving callback, which is
    // checked further down.
    const TClientPrevisualisation client({}, [](qint32, bool) { return u"client"_s; }, {});
    TServiceQelPaieMemoire s(&client);
    // A first, successful display makes the preview, so that Faites.front() exists and can be told
    // to fail.
    s.AfficherEdition(u"Un"_s, Fichier(u"un.pdf"_s), {}, 0);
    TPrevisualisationDsnEnregistreuse& p = *Faites.front();
    p.PendantExecution = [](TPrevisualisationDsnEnregistreuse&) { throw Exception(u"Aperçu impossible"_s); };
    try {
        s.AfficherEdition(u"Deux"_s, Fichier(u"deux.pdf"_s), {}, 0);
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"Aperçu impossible"_s);
    }
    // "Deux" stays queued because the exception skips the emptying that follows a run. The
    // callbacks, on the other hand, are put back even when the run throws.
    EXPECT_EQ(p.Etats().size(), 1) << "la file n'est pas vidée à ce moment";
    EXPECT_EQ(p.SurRecupKemoGedId(0, false), u"propre"_s) << "les rappels précédents sont remis";
    EXPECT_FALSE(p.Executions().back().SurArchivageGEDPresent);

    // Without this the next display would throw as well.
    p.PendantExecution = nullptr;
    s.AfficherEdition(u"Trois"_s, Fichier(u"trois.pdf"_s), {}, 0);
    // One report and not two: the leftover "Deux" is dropped before "Trois" is queued, so a failed
    // run does not leak into the next.
    ASSERT_EQ(p.Executions().back().Etats.size(), 1);
    EXPECT_EQ(p.Executions().back().Etats.front().Libelle, u"Trois"_s);
}

// A plain TEST, without the fixture, so no factory is registered and the default one is used.
TEST(PrevisualisationDsnDefautTest, SansEnregistrementApercuSansEcran)
{
    // The temporary preview lives until the end of this full expression, long enough for the cast
    // and the comparison.
    EXPECT_NE(dynamic_cast<TPrevisualisationDsnEnregistreuse*>(CreerPrevisualisationDsn().get()), nullptr);
    // A service destroyed before any display, and one after, free what they
    // made; the client outlives them.
    const TClientPrevisualisation client({}, {}, {});
    {
        TServiceQelPaieMemoire s(&client);
    }
    {
        TServiceQelPaieMemoire s(&client);
        s.AfficherEdition(u"Rien"_s, u"/nulle/part.pdf"_s, {}, 0);
    }
    // Reading the client after both services are gone checks that they did not take it over; the
    // callback is empty because it was built so.
    EXPECT_FALSE(client.FSurArchivageGED);
}
