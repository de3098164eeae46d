// "Documents Quenby...": on the demo firm through the stand-in component,
// whose outside documents wait in its folder (one sub-folder per
// establishment): the report's tree, the files filed once under the plan's
// node; without a "PCDT" row the document program's node, or nothing when
// it gives none. With the windows' facade: a failing establishment, and
// the firm window's timed refresh calling nothing while the download runs.
#include "clientbridge/standin/composant/LienPaieAnnuaire.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "clientbridge/wrappers/ZovozIvu.h"
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/TelechargementQuenby.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "console/tests/ProgrammeDocumentaireEssai.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "demo/generateur/PartieGedDemo.h"
#include "foundation/runtime/Exception.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

using T = TTelechargementQuenby;

// A tree as lines: each node indented by its depth, with its image.
QStringList Rendu(const QList<TNoeudArborescence>& Noeuds, int Profondeur = 0)
{
    QStringList r;
    for (const TNoeudArborescence& n : Noeuds) {
        // Depth-first: a node's line comes before its children's. A file at depth 2 with image 19
        // gives "    releve.pdf #19", four spaces first.
        r << QString(Profondeur * 2, u' ') + n.Texte + u" #" + QString::number(n.Image);
        r << Rendu(n.Enfants, Profondeur + 1);
    }
    return r;
}

// The folder must already exist, since opening for writing creates the file but not its path. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void Ecrire(const QString& Chemin, const QByteArray& Octets)
{
    QFile f(Chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Octets);
}

class MariaDbTelechargementQuenby : public qeltest::DemoConsoleMariaDb
{
protected:
    void SetUp() override
    {
        DemoConsoleMariaDb::SetUp();
        // An ASSERT that fails in the base's SetUp only returns from that function, so the failure
        // has to be tested here before its results are used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Sortie.isValid());
        OuvrirCabinetAvecGed(Sortie.filePath(u"ged"_s));
        if (HasFatalFailure())
            return;
        Quenby = Sortie.filePath(u"quenby"_s);
        ASSERT_TRUE(QDir().mkpath(Quenby));
        ReglerAnnuaire(ReglagesAnnuaire::ValeurDossierQuenby, Quenby);
        Etabs = T::Etablissements(u"DOS001"_s);
        // The first test reads Etabs[0] and Etabs[1] without checking the size again.
        ASSERT_GE(Etabs.size(), 2);
        // The callback is held outside the fixture and captures this, so TearDown must replace it
        // before the fixture goes away. Each run adds one entry, which lets the tests count the
        // displays.
        T::EnregistrerAffichage([this](const QList<TNoeudArborescence>& Noeuds, const QString& Titre) {
            Arbres << Rendu(Noeuds).join(u'\n');
            Titres << Titre;
        });
    }
    void TearDown() override
    {
        T::EnregistrerChoix({});
        T::EnregistrerAffichage({});
        // The environment belongs to the whole process: a value left here would reach the next
        // test. Unsetting a variable that was never set does no harm.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("ZOVOZIVU_NOEUD");
        DemoConsoleMariaDb::TearDown();
    }
    QString Sup(const QString& Requete)
    {
        // Both arguments are replaced in a single pass, so a "%1" inside Requete would stay as it
        // is. The whole database name, prefix included, is put in lower case.
        return Sql(u"USE `%1`; %2"_s.arg((Prefixe + u"c_zovivivazud_paie"_s).toLower(), Requete)).join(u'\n');
    }
    // The files the store holds from the outside service: name and node.
    QStringList Classes()
    {
        // No DISTINCT: a file stored twice gives two rows and breaks the comparison. Sorting by
        // name makes the order predictable.
        return Sql(u"SELECT CONCAT(DOC_NOM, '|', KEMOGED_ID) FROM `%1`.GED_DOCUMENT WHERE ADR_CODE = 'DOS001' AND "
                   "ORIGINE = '%2' ORDER BY DOC_NOM"_s.arg(BaseAnnuaire, LienPaieAnnuaire::OrigineQuenby));
    }
    void Cocher(const QString& Coches)
    {
        // Coches is captured by value because the callback runs after this method has returned.
        // Ids are each followed by a semicolon, as in "1;2;". An empty string is a confirmed
        // choice with nothing ticked, while an empty optional is a cancelled one.
        T::EnregistrerChoix([Coches](const QList<TEtablissementQuenby>&) { return std::optional<QString>(Coches); });
    }
    QString Titre(const TEtablissementQuenby& E) const { return u"Etablissement "_s + E.Code + u'-' + E.Libelle; }

    QTemporaryDir Sortie;
    QTemporaryDir Configuration;
    QString Quenby;
    QList<TEtablissementQuenby> Etabs;
    QStringList Arbres;
    QStringList Titres;
};

TEST_F(MariaDbTelechargementQuenby, ArbreEtFichiersClassesUneFois)
{
    // The same constant goes into the plan row and into the expected store rows, so the test
    // follows the node from the plan to the filed document.
    const int noeud = TPartieGedDemo::NoeudBulletins;
    Sup(u"INSERT INTO plan_classement (PLANC_CODE, KEMOGED_ID, KEMOGED_CH) VALUES ('PCDT', %1, 'Plan/Quenby')"_s.arg(
        noeud));
    const TEtablissementQuenby& a = Etabs[0];
    const TEtablissementQuenby& b = Etabs[1];
    // The sub-folder is named after the establishment's id, not its code. Only the first one gets
    // a folder; the second has none and must still appear, with "Aucun document".
    const QString dossierA = Quenby + u'/' + QString::number(a.Id);
    ASSERT_TRUE(QDir().mkpath(dossierA));
    Ecrire(dossierA + u"/attestation.pdf"_s, "%PDF-1.4 a");
    Ecrire(dossierA + u"/contrat mars.pdf"_s, "%PDF-1.4 b");
    qeltest::MessagesCaptures messages;
    Cocher(u"%1;%2;"_s.arg(a.Id).arg(b.Id));
    T::Executer(nullptr, u"DOS001"_s);
    // The part common to both runs, ending with a newline so that file lines or the "Aucun
    // document" line can follow it.
    const QString planA = Titre(a) + u" #1\n  Plan/Quenby #20\n"_s;
    ASSERT_EQ(Arbres.size(), 1);
    EXPECT_EQ(Arbres[0],
              planA + u"    attestation.pdf #19\n    contrat mars.pdf #19\n"_s + Titre(b)
                  + u" #1\n  Plan/Quenby #20\n    - Aucun document #-1"_s);
    EXPECT_EQ(Titres, QStringList{T::TitreCompteRendu});
    const QStringList classes{u"attestation.pdf|%1"_s.arg(noeud), u"contrat mars.pdf|%1"_s.arg(noeud)};
    EXPECT_EQ(Classes(), classes);
    EXPECT_TRUE(messages.Messages.isEmpty());

    // Fetched again: nothing new, nothing filed twice.
    Cocher(u"%1;"_s.arg(a.Id));
    T::Executer(nullptr, u"DOS001"_s);
    // Arbres accumulates, so the second run is entry 1. Only the first establishment was ticked,
    // and the other is absent from this tree.
    ASSERT_EQ(Arbres.size(), 2);
    EXPECT_EQ(Arbres[1], planA + u"    - Aucun document #-1"_s);
    EXPECT_EQ(Classes(), classes);

    // Nothing ticked: said, nothing fetched; cancelled: nothing at all.
    Cocher(QString());
    T::Executer(nullptr, u"DOS001"_s);
    EXPECT_EQ(messages.Messages, QStringList{T::MessageAucunEtablissement});
    T::EnregistrerChoix([](const QList<TEtablissementQuenby>&) { return std::optional<QString>(); });
    T::Executer(nullptr, u"DOS001"_s);
    // Both counts are unchanged from the previous step: cancelling adds neither a tree nor a
    // message.
    EXPECT_EQ(Arbres.size(), 2);
    EXPECT_EQ(messages.Messages.size(), 1);
}

TEST_F(MariaDbTelechargementQuenby, SansLignePCDTLeNoeudDuProgrammeDocumentaire)
{
    qeltest::InstallerProgrammeDocumentaire(Registre, Configuration);
    ASSERT_FALSE(HasFatalFailure());
    const TEtablissementQuenby& a = Etabs[0];
    ASSERT_TRUE(QDir().mkpath(Quenby + u'/' + QString::number(a.Id)));
    Ecrire(Quenby + u'/' + QString::number(a.Id) + u"/releve.pdf"_s, "%PDF-1.4 c");
    Cocher(u"%1;"_s.arg(a.Id));

    // No node chosen: nothing fetched, nothing shown.
    qputenv("ZOVOZIVU_NOEUD", "ANNULE");
    // An establishment is ticked and its file is waiting, so the empty results come from the
    // missing node alone.
    T::Executer(nullptr, u"DOS001"_s);
    EXPECT_TRUE(Arbres.isEmpty());
    EXPECT_TRUE(Classes().isEmpty());

    qputenv("ZOVOZIVU_NOEUD", "104");
    // The path is read from the code under test and reused in the expected tree: this checks that
    // the two agree, not a fixed text. The assertion below rules out an empty path.
    const auto [id, chemin] = T::PlanDeClassement();
    EXPECT_EQ(id, 104);
    ASSERT_FALSE(chemin.isEmpty());
    T::Executer(nullptr, u"DOS001"_s);
    ASSERT_EQ(Arbres.size(), 1);
    EXPECT_EQ(Arbres[0], Titre(a) + u" #1\n  "_s + chemin + u" #20\n    releve.pdf #19"_s);
    EXPECT_EQ(Classes(), QStringList{u"releve.pdf|104"_s});
}

// The windows' facade: one establishment fails, the other waits for the
// firm window's timer to fire twice behind the wait window.
class TCabinetQuenby : public qeltest::TOrsaClientCabinetFactice
{
public:
    QString TelechargerDocumentsEtabQuenby(const QString& CodeDossier, int IdEtab, int PlanClass) override
    {
        // Recorded before the throw, so the failing establishment is listed too.
        Demandes << u"%1 %2 %3"_s.arg(CodeDossier).arg(IdEtab).arg(PlanClass);
        EnCours = true;
        // The guard clears the flag on the exception path as well; otherwise later calls would be
        // counted as made during a download.
        const auto fin = qScopeGuard([this] { EnCours = false; });
        if (IdEtab == 2)
            throw Exception(u"Service injoignable"_s);
        // Upper bound of 15 seconds: if the timer never fires, the test fails on its tick count
        // instead of hanging.
        QDeadlineTimer limite(15000);
        // This sleep handles no events, so the ticks can only come if the window's thread is a
        // different one and stays responsive.
        while (Tours.load() < 2 && !limite.hasExpired())
            QThread::msleep(20);
        // Stray spaces, CRLF and a final line break are deliberate: the tree must show exactly
        // "premier.pdf" and "second.pdf".
        return u" premier.pdf \r\nsecond.pdf\r\n"_s;
    }
    TListeDossiersCabinet GetDossiersAutorises() override
    {
        // Counted, then passed on to the base, so the window still gets its usual data.
        if (EnCours)
            ++AppelsPendant;
        return TOrsaClientCabinetFactice::GetDossiersAutorises();
    }
    TListeDossiersCabinet RecupererPortefeuilleProduction() override
    {
        if (EnCours)
            ++AppelsPendant;
        return TOrsaClientCabinetFactice::RecupererPortefeuilleProduction();
    }
    QStringList Demandes;
    // Atomic because the download and the window's timer use these from different threads.
    // Demandes is a plain list, read by the test only once Executer has returned.
    std::atomic<bool> EnCours{false};
    std::atomic<int> Tours{0};
    std::atomic<int> AppelsPendant{0};
};

class MariaDbTelechargementFenetre : public qeltest::FenetresConsoleMariaDb
{
protected:
    void SetUp() override
    {
        FenetresConsoleMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        auto cabinet = std::make_unique<TCabinetQuenby>();
        // The connection values are copied from the current facade before the pointers are
        // switched to the new one.
        cabinet->Adresse = Facade->Adresse;
        cabinet->Login = Facade->Login;
        cabinet->Password = Facade->Password;
        // Raw pointers are taken before the move, which leaves the unique_ptr null. They own
        // nothing.
        Quenby = cabinet.get();
        Cabinet = cabinet.get();
        Facade = cabinet.get();
        ObtenirServeurQELPaie().SetDllOrsa(std::move(cabinet));
        Installer({u"DOS001"_s});
        if (HasFatalFailure())
            return;
        // Ids 1 and 2 matter: the facade throws for 2 and makes 1 wait for the timer.
        Client(Nom(u"paie_dos001"_s),
               u"INSERT INTO ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_MATRICULE, ETAB_LIBELLE) VALUES "
               "(1, 1001, 'E01', 'Siège'), (2, 1001, 'E02', 'Atelier')"_s);
        // Node 77 comes back as the last number of each recorded request, as in "DOS001 1 77".
        Sup(u"INSERT INTO plan_classement (PLANC_CODE, KEMOGED_ID, KEMOGED_CH) VALUES ('PCDT', 77, 'Plan/Quenby')"_s);
        T::EnregistrerAffichage(
            [this](const QList<TNoeudArborescence>& Noeuds, const QString&) { Arbre = Rendu(Noeuds).join(u'\n'); });
        T::EnregistrerChoix([](const QList<TEtablissementQuenby>&) { return std::optional<QString>(u"1;2;"_s); });
    }
    void TearDown() override
    {
        T::EnregistrerChoix({});
        T::EnregistrerAffichage({});
        FenetresConsoleMariaDb::TearDown();
    }
    TCabinetQuenby* Quenby = nullptr;
    QString Arbre;
};

TEST_F(MariaDbTelechargementFenetre, EchecParEtablissementEtMinuterieSuspendue)
{
    TFormZovivivazudCabinet fenetre;
    fenetre.show();
    QTimer* minuterie = fenetre.TimerRafraichir();
    // Counts ticks separately from whatever the window does on the same signal, so a refresh that
    // is skipped still counts as a tick.
    QObject::connect(minuterie, &QTimer::timeout, [this] { ++Quenby->Tours; });
    // At 50 ms, two ticks take about a tenth of a second, far below the facade's limit.
    minuterie->setInterval(50);
    minuterie->start();
    qeltest::MessagesCaptures messages;
    T::Executer(&fenetre, u"DOS001"_s);
    minuterie->stop();
    // Without ticks during the run, the zero checked next would prove nothing.
    EXPECT_GE(Quenby->Tours.load(), 2);
    EXPECT_EQ(Quenby->AppelsPendant.load(), 0);
    EXPECT_EQ(Quenby->Demandes, (QStringList{u"DOS001 1 77"_s, u"DOS001 2 77"_s}));
    EXPECT_EQ(Arbre,
              u"Etablissement E01-Siège #1\n  Plan/Quenby #20\n    premier.pdf #19\n    second.pdf #19\n"
              "Etablissement E02-Atelier #1\n  Plan/Quenby #20\n    - Erreur lors de la récupération #-1"_s);
    // The failure is reported as a line in the tree, not as a message, and the first establishment
    // keeps its files.
    EXPECT_TRUE(messages.Messages.isEmpty());
    // The wait window must be gone even though the last call ended in an exception.
    EXPECT_FALSE(TFormAttenteSansProgression::EnCours());
}

} // namespace
