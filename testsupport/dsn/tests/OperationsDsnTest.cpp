// The DSN operations of the data service as every service runs them: the
// control of files (none, one, several), the generation, the waits with
// their titles, a worker's failure, and the report files' names.
#include "foundation/files/QelGestionFichier.h"
#include "testsupport/dsn/ConformiteServiceQelPaie.h"
#include "testsupport/dsn/ServiceQelPaieMemoire.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The in-memory service with its waits and its one-file control watched.
class TServiceObserve : public TServiceQelPaieMemoire
{
public:
    QStringList Attentes;
    // Tells the two routes apart: a single file passes through the virtual ControlerFichierDsn,
    // several files do not, though FichiersControles lists the files controlled by either route.
    QStringList ParControlerFichierDsn;

    void ControlerFichierDsn(const QString& Fichier) override
    {
        // Noted before the control runs, so a file whose control throws is still listed here while
        // FichiersControles stays empty, as in the case of the single absent file.
        ParControlerFichierDsn << Fichier;
        TServiceQelPaieMemoire::ControlerFichierDsn(Fichier);
    }

protected:
    void Attendre(const QString& Titre, const std::function<void()>& Travail) override
    {
        // Noted before the work starts, so a wait whose work fails is counted too.
        Attentes << Titre;
        TServiceQelPaieMemoire::Attendre(Titre, Travail);
    }
};

// Counts the wait windows shown while it lives.
class TGuetteurFenetres : public QObject
{
public:
    // A filter on the application object sees the events of every widget, so the window need not
    // exist yet when the watcher is made.
    TGuetteurFenetres() { qApp->installEventFilter(this); }
    ~TGuetteurFenetres() override { qApp->removeEventFilter(this); }

    int Montrees()
    {
        std::lock_guard garde(FGarde);
        return FMontrees;
    }
    // Waits (on any thread) until a window was shown, at most Ms.
    bool AttendreUneFenetre(int Ms)
    {
        std::unique_lock garde(FGarde);
        // The predicate is tested before sleeping, so a window shown earlier makes this return
        // true at once, and a spurious wake-up does not end the wait. False means that Ms ran out.
        return FCondition.wait_for(garde, std::chrono::milliseconds(Ms), [this] { return FMontrees > 0; });
    }

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override
    {
        // The object name keeps the show events of child widgets and other windows out of the
        // count.
        if (Evenement->type() == QEvent::Show && Objet->objectName() == u"FormAttenteSansProgression") {
            {
                // The count is changed on the GUI thread and read on the waiting one, hence the
                // lock. It is released before the notification, so the woken thread can take it
                // straight away.
                std::lock_guard garde(FGarde);
                ++FMontrees;
            }
            FCondition.notify_all();
        }
        // The event goes on to its window; returning true would swallow it.
        return false;
    }

private:
    std::mutex FGarde;
    std::condition_variable FCondition;
    int FMontrees = 0;
};

QString Ecrire(const QTemporaryDir& Dossier, const QString& Nom)
{
    const QString chemin = Dossier.filePath(Nom);
    QFile f(chemin);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. The file is
    // closed when f goes out of scope, before the caller uses the path.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("S10.G00.00.001,'essai'\n");
    return chemin;
}

} // namespace

TEST(OperationsDsnTest, ControlerFichiersDsn)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString f1 = Ecrire(dossier, u"un.dsn"_s);
    const QString f2 = Ecrire(dossier, u"deux.dsn"_s);
    const QString f3 = Ecrire(dossier, u"trois.dsn"_s);
    const QString absent = dossier.filePath(u"absent.dsn"_s);
    const QString controles = TServiceQelPaieAbstrait::TitreControles;
    struct TCas
    {
        const char* Nom;
        QStringList Fichiers;
        QString Erreur;
        QStringList Attentes;
        QStringList ParControlerFichierDsn;
        QStringList Controles;
    };
    // An empty Erreur means that no exception is expected. In {f1, absent, f2} the control stops
    // at the absent file: f1 is recorded, f2 is never reached, and the single wait was already
    // noted.
    const std::vector<TCas> cas{
        {"aucun fichier: rien n'attend", {}, u"Aucun fichier à contrôler."_s, {}, {}, {}},
        {"un fichier: par ControlerFichierDsn", {f2}, {}, {controles}, {f2}, {f2}},
        {"trois fichiers: une attente, dans l'ordre", {f3, f1, f2}, {}, {controles}, {}, {f3, f1, f2}},
        {"l'erreur du travailleur parvient à l'appelant",
         {f1, absent, f2},
         u"Le fichier « "_s + absent + u" » n'existe pas."_s,
         {controles},
         {},
         {f1}},
        {"un fichier absent seul",
         {absent},
         u"Le fichier « "_s + absent + u" » n'existe pas."_s,
         {controles},
         {absent},
         {}},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TServiceObserve s;
        QString erreur;
        try {
            s.ControlerFichiersDsn(c.Fichiers);
        } catch (const Exception& E) {
            erreur = E.Message();
        }
        EXPECT_EQ(erreur, c.Erreur);
        EXPECT_EQ(s.Attentes, c.Attentes);
        EXPECT_EQ(s.ParControlerFichierDsn, c.ParControlerFichierDsn);
        EXPECT_EQ(s.FichiersControles, c.Controles);
    }
}

TEST(OperationsDsnTest, GenererDsns)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    TServiceObserve s;
    TQelListe<TDsnDossier> aucune(true);
    // An empty list gives an empty result, with no separator.
    EXPECT_EQ(s.GenererDsns(aucune, false, dossier.path()), QString());

    TQelListe<TDsnDossier> deux(true);
    for (int i = 0; i < 2; ++i) {
        auto dsn = std::make_unique<TDsnDossier>();
        dsn->SetNature(u"01"_s);
        // Added before the names are worked out: p1 and p2 are built from the Id() read after this
        // call.
        s.AjouterDsnDossier(*dsn);
        deux.Add(std::move(dsn));
    }
    // Leaves only the waits of the generation below to be compared.
    s.Attentes.clear();
    const QString p1 = dossier.filePath(u"DSN_%1.dsn"_s.arg(deux.Items(0)->Id()));
    const QString p2 = dossier.filePath(u"DSN_%1.dsn"_s.arg(deux.Items(1)->Id()));
    // Each path is preceded by ";", so the result begins with one: two files give ";p1;p2", and
    // splitting it on ";" yields an empty first item.
    EXPECT_EQ(s.GenererDsns(deux, true, dossier.path()), u";"_s + p1 + u";"_s + p2);
    EXPECT_TRUE(QFileInfo(p1).isFile());
    EXPECT_TRUE(QFileInfo(p2).isFile());
    EXPECT_EQ(s.Attentes, QStringList{TServiceQelPaieAbstrait::TitreGeneration});

    // A folder that cannot be written: the message reaches the caller.
    const QString manquant = dossier.filePath(u"manquant"_s);
    try {
        // The subfolder is never created, so the first write fails, and the message carries the Id
        // of the first dossier.
        s.GenererDsns(deux, true, manquant);
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(),
                  u"Impossible d'écrire le fichier « %1/DSN_%2.dsn »."_s.arg(manquant).arg(deux.Items(0)->Id()));
    }
}

TEST(OperationsDsnTest, ControleEtSuppressionDUneDsn)
{
    TServiceObserve s;
    const qint64 a = conformite::NouvelleDsn(s);
    // The second DSN is never controlled; it shows that the result row belongs to a alone.
    const qint64 b = conformite::NouvelleDsn(s);
    s.ControlerDsn(*s.RecupDsnDossier(a));
    const auto resultats = s.RecupResultatCtrlsParDsnId(a);
    ASSERT_EQ(resultats->Count(), 1);
    EXPECT_EQ(s.RecupResultatCtrlsParDsnId(b)->Count(), 0);
    s.SupprimerDsn(*s.RecupDsnDossier(a));
    // Read without a DSN filter, so zero means that the row of a is really gone and not merely out
    // of reach through its Id.
    EXPECT_EQ(s.RecupResultatCtrls()->Count(), 0);
    // The exact list also shows that creating and reading DSNs open no wait of their own.
    EXPECT_EQ(s.Attentes,
              (QStringList{TServiceQelPaieAbstrait::TitreControles, TServiceQelPaieAbstrait::TitreSuppression}));
}

// Work shorter than three seconds shows no window; the watcher sees the
// window of a work that lasts until the window is shown.
TEST(OperationsDsnTest, AttenteCourteSansFenetre)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QStringList fichiers{Ecrire(dossier, u"a.dsn"_s), Ecrire(dossier, u"b.dsn"_s)};
    {
        TGuetteurFenetres guetteur;
        TServiceQelPaieMemoire s;
        s.ControlerFichiersDsn(fichiers);
        // Delivers any show event still queued, which would otherwise escape the count read next.
        QCoreApplication::processEvents();
        EXPECT_EQ(guetteur.Montrees(), 0);
        EXPECT_EQ(s.FichiersControles, fichiers);
    }
    {
        TGuetteurFenetres guetteur;
        bool vue = false;
        // The work has to run off the GUI thread: it blocks until the event filter, on the GUI
        // thread, has seen the window. The 15 seconds leave ample room beyond the three-second
        // delay and keep a missing window from blocking the test for good. Since vue is a local
        // captured by reference, the call must not return before the work ends.
        TFormAttenteSansProgression::ExecuterAttendre([&guetteur, &vue] { vue = guetteur.AttendreUneFenetre(15000); },
                                                      TServiceQelPaieAbstrait::TitreControles,
                                                      TServiceQelPaieAbstrait::LibelleAttente);
        EXPECT_TRUE(vue);
    }
}
