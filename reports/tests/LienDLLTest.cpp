// The designer's plug-in library: the switch, the thirteen names, and what
// the designer passes and takes back, checked against the test library's
// record of its calls (reports/tests/greffon/VeqDemo.c).

#include "foundation/log/QELLog.h"
#include "reports/designer/LienDLL.h"
#include "reports/tests/EssaiAssistants.h"

#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// Resolves a library in the build tree: "veqdemo" becomes reports/libveqdemo.so under the
// directory given by RepertoireConstruction().
QString Bibliotheque(const char* Nom)
{
    return QDir(RepertoireConstruction()).filePath(QStringLiteral("reports/lib%1.so").arg(QLatin1String(Nom)));
}

// The symbols looked up one by one in the nm output. Every entry must be exported by the complete
// test library for the first test to pass.
const char* const Entrees[] = {"InitialiserDLL",        "TerminerDLL",           "AssistantCalculDyna",
                               "AssistantRubrique",     "AssistantChamp",        "AssistantDyna",
                               "AssistantEtat",         "ApresChargement",       "ApresSauvegarde",
                               "ListeMenusAssChampDyn", "AppelerMenuAssChampDyn", "AvantImprimerChampDyn",
                               "AvantSupprimerChampDyn"};

// The test library's record, one call a line, and its answers.
class JournalGreffon
{
public:
    // The library finds its record file through the environment, so this object has to exist
    // before a library is loaded. FDossier is already built when the body runs, which makes
    // Chemin() usable here.
    JournalGreffon() { qputenv("VEQDEMO_JOURNAL", Chemin().toLocal8Bit()); }
    // Also clears the answer variables that tests set themselves, so that a reply prepared for one
    // test cannot reach the next. The body runs before FDossier is destroyed, so the path is
    // withdrawn before its folder goes.
    ~JournalGreffon()
    {
        for (const char* v : {"VEQDEMO_JOURNAL", "VEQDEMO_REPONSE", "VEQDEMO_TEXTE", "VEQDEMO_TAILLE", "VEQDEMO_MENUS",
                              "VEQDEMO_CODE"})
            qunsetenv(v);
    }
    QString Chemin() const { return FDossier.filePath(QStringLiteral("appels.txt")); }
    // Reads the file again at each call, so the result covers the calls made so far. A file that
    // cannot be opened gives an empty list, which is how a test sees that nothing was called.
    QStringList Lignes() const
    {
        QFile f(Chemin());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The calls of that entry point.
    QStringList Appels(const QString& Nom) const
    {
        QStringList r;
        // The name must be the whole line or be followed by a space, so a longer name with the
        // same beginning does not match. "AssistantChamp B/255" yields "B/255"; a call recorded
        // without arguments yields an empty string and still counts.
        for (const QString& l : Lignes())
            if (l == Nom || l.startsWith(Nom + u' '))
                r << l.mid(Nom.size() + 1);
        return r;
    }

private:
    QTemporaryDir FDossier;
};

} // namespace

// Checks the two libraries the other tests rest on: the complete one, and the one whose missing
// TerminerDLL makes ChargerDLLEditeur refuse it.
TEST(LienDLL, LaBibliothequeDeTestExporteLesTreizeNoms)
{
    QProcess p;
    p.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), Bibliotheque("veqdemo")});
    // waitForFinished also returns false when nm cannot be started, so a missing tool fails here
    // rather than as thirteen missing names.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString sortie = QString::fromLatin1(p.readAllStandardOutput());
    // In nm output, T marks a global symbol in the code section. The word boundary stops a longer
    // name from passing for the one sought.
    for (const char* e : Entrees)
        EXPECT_TRUE(sortie.contains(QRegularExpression(QStringLiteral(" T %1\\b").arg(QLatin1String(e))))) << e;
    p.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), Bibliotheque("veqincomplet")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_FALSE(QString::fromLatin1(p.readAllStandardOutput()).contains(QStringLiteral("TerminerDLL")));
}

// The cases fix the rules of the switch: its letters match in either case, the colon is required,
// everything after that colon is the path (a drive's own colon included), and the first switch
// wins.
TEST(LienDLL, LeCommutateur)
{
    const struct
    {
        const char* Nom;
        QStringList Arguments;
        // An absent value means that no switch was found.
        std::optional<QString> Chemin;
    } cas[] = {
        {"minuscules", {"/dll:/opt/lib.so"}, QStringLiteral("/opt/lib.so")},
        {"sans deux-points", {"/DLL/opt/lib.so"}, std::nullopt},
        {"avec un lecteur", {"/Dll:C:\\VEQ\\lib.dll"}, QStringLiteral("C:\\VEQ\\lib.dll")},
        {"le premier seul", {"fichier.veq", "/DLL:un.so", "/DLL:deux.so"}, QStringLiteral("un.so")},
        {"aucun", {"fichier.veq", "--shot", "a.png"}, std::nullopt},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(LienDLL::CheminBibliotheque(c.Arguments), c.Chemin);
    }
    // A path of 300 characters is cut to 255 rather than refused.
    EXPECT_EQ(LienDLL::CheminBibliotheque({QStringLiteral("/DLL:") + QString(300, u'x')})->size(), 255);
}

// Semicolons separate the entries and a colon introduces the key. F10 and F1 give no shortcut
// whereas F5 and F12 do, and the entry is kept either way.
TEST(LienDLL, LesEntreesDuMenu)
{
    const struct
    {
        const char* Liste;
        QStringList Legendes;
        QList<QKeySequence> Touches;
        // The index is the position in the list as written, empty entries included: in
        // "A:B:F3;;C:" the empty second entry is dropped, yet C keeps index 2. The library is
        // later called with this number, so renumbering would run the wrong command.
        QList<int> Index;
    } cas[] = {
        {"Nom:F5;Autre", {"Nom", "Autre"}, {QKeySequence(Qt::Key_F5), QKeySequence()}, {0, 1}},
        {"Dix:F10;Un:F1;Douze:F12", {"Dix", "Un", "Douze"}, {QKeySequence(), QKeySequence(), QKeySequence(Qt::Key_F12)},
         {0, 1, 2}},
        {"A:B:F3;;C:", {"A", "C"}, {QKeySequence(), QKeySequence()}, {0, 2}},
        {"", {}, {}, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Liste);
        QStringList legendes;
        QList<QKeySequence> touches;
        QList<int> index;
        // The entries are spread over three lists so that a failure tells whether captions, keys
        // or indexes differ.
        for (const LienDLL::TEntreeMenu& e : LienDLL::EntreesMenu(QString::fromUtf8(c.Liste))) {
            legendes << e.Legende;
            touches << e.Raccourci;
            index << e.Index;
        }
        EXPECT_EQ(legendes, c.Legendes);
        EXPECT_EQ(touches, c.Touches);
        EXPECT_EQ(index, c.Index);
    }
}

TEST(LienDLL, ChargementEtRefus)
{
    // Created before the first attempt, so that a call made by mistake would be recorded and seen.
    JournalGreffon j;
    // Two switches: the first one, which does not load, is the only one
    // tried, silently.
    EXPECT_FALSE(LienDLL::ChargerDLLEditeur(
        {QStringLiteral("/DLL:/nulle/part.so"), QStringLiteral("/DLL:") + Bibliotheque("veqdemo")}));
    // The second switch names a library that does load, so an unloaded state and an empty record
    // together show that it was not tried.
    EXPECT_FALSE(LienDLL::Charge());
    EXPECT_TRUE(j.Lignes().isEmpty());

    // A library without TerminerDLL: refused, one log line, nothing called.
    QTemporaryDir log;
    // The log goes to its own temporary folder, so the line counted below can only come from this
    // refusal.
    ASSERT_TRUE(QELLog::CreerFichierLog(log.path(), QStringLiteral("erreurs.rpt"), true));
    EXPECT_FALSE(LienDLL::ChargerDLLEditeur({QStringLiteral("/DLL:") + Bibliotheque("veqincomplet")}));
    EXPECT_FALSE(LienDLL::Charge());
    EXPECT_TRUE(j.Lignes().isEmpty());
    QFile f(QDir(log.path()).filePath(QStringLiteral("erreurs.rpt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Keeps only the lines naming the missing entry point; other lines in the log do not affect
    // the count.
    const QStringList lignes = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts).filter(
        QStringLiteral("TerminerDLL"));
    EXPECT_EQ(lignes.size(), 1) << qPrintable(lignes.join(u'\n'));
    QELLog::Finaliser();

    // The whole library: initialised once, finalised once.
    ASSERT_TRUE(LienDLL::ChargerDLLEditeur({QStringLiteral("/dll:") + Bibliotheque("veqdemo")}));
    EXPECT_TRUE(LienDLL::Charge());
    LienDLL::LibererDLLEditeur();
    // The second release must do nothing: the record below holds a single TerminerDLL.
    LienDLL::LibererDLLEditeur();
    EXPECT_FALSE(LienDLL::Charge());
    // The exact list also shows that loading alone does not ask for the menu entries; that call
    // comes with the designer's window.
    EXPECT_EQ(j.Lignes(), QStringList({QStringLiteral("InitialiserDLL"), QStringLiteral("TerminerDLL")}));
}

namespace {

// The designer with the library loaded before its window is made.
class GreffonConcepteur : public EssaiAssistants
{
public:
    // The order matters: the record first, then the menu list, then the library, and the window
    // last, because its menu is filled from the library's answer while it is being made.
    void SetUp() override
    {
        FJournal = std::make_unique<JournalGreffon>();
        // Texts travel in code page 1252.
        qputenv("VEQDEMO_MENUS", QByteArray("V\xE9rifier:F5;Autre"));
        ASSERT_TRUE(LienDLL::ChargerDLLEditeur({QStringLiteral("/DLL:") + Bibliotheque("veqdemo")}));
        EssaiAssistants::SetUp();
    }
    // Undoes SetUp in reverse. The window goes while the library is still loaded, and the record
    // goes last so that its variables are still set when the library is released.
    void TearDown() override
    {
        EssaiAssistants::TearDown();
        LienDLL::LibererDLLEditeur();
        FJournal.reset();
    }
    QStringList Appels(const char* Nom) const { return FJournal->Appels(QLatin1String(Nom)); }
    // Read at the moment of the call, so expected lines follow the file open at that point.
    QString Nom() const { return F->NomFichier(); }

    std::unique_ptr<JournalGreffon> FJournal;
};

} // namespace

TEST_F(GreffonConcepteur, LesAssistantsDeDonneesPassentParLaBibliotheque)
{
    OuvrirComplet();
    // Each text is recorded with its capacity after a slash, so an empty text leaves only "/64" or
    // "/255".
    EXPECT_EQ(Appels("ApresChargement"),
              QStringList{Nom() + QStringLiteral("|Etat/64|/64|/255|/255|/255")});
    // A band template: AssistantChamp, with the field's capacity.
    qputenv("VEQDEMO_TEXTE", "NOUVEAU");
    Selectionner(Trouver(QStringLiteral("B;K")));
    // Should the designer's own dialog open after all, it is cancelled so that the key press can
    // return; DialogueVu() then reports it.
    Pendant([](QWidget& W) { Annuler(W); });
    Touche(Qt::Key_F2);
    EXPECT_FALSE(DialogueVu());
    EXPECT_EQ(Appels("AssistantChamp"), QStringList{QStringLiteral("B/255")});
    // Only the part before the semicolon is replaced: "B;K" becomes "NOUVEAU;K".
    EXPECT_NE(Trouver(QStringLiteral("NOUVEAU;K")), nullptr);
    // Never the calculation's own dialog on a dynamic calculation.
    Selectionner(Trouver(QStringLiteral("REP;CLE")));
    Pendant([](QWidget& W) { Annuler(W); });
    Touche(Qt::Key_F2);
    EXPECT_FALSE(DialogueVu());
    EXPECT_EQ(Appels("AssistantCalculDyna"), QStringList{Nom() + QStringLiteral("|FUS/255|REP/255|CLE/255")});
    // The answer goes to the merge field and not to the pair, so the component is still found
    // under "REP;CLE".
    auto* cd = dynamic_cast<TCCalculDyna*>(Trouver(QStringLiteral("REP;CLE")));
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->ChampDeFusion(), QStringLiteral("NOUVEAU"));
    // The dynamic field.
    Selectionner(Trouver(QStringLiteral("DYN")));
    Touche(Qt::Key_F2);
    EXPECT_EQ(Appels("AssistantDyna"), QStringList{Nom() + QStringLiteral("|DYN/255")});
    EXPECT_NE(Trouver(QStringLiteral("NOUVEAU")), nullptr);
    // Saved: told after writing.
    Sauver(QStringLiteral("greffon.veq"));
    EXPECT_EQ(Appels("ApresSauvegarde"), QStringList{Nom() + QStringLiteral("|Etat/64|/64|/255|/255|/255")});
}

// On a page background the same key calls AssistantRubrique, which also receives the field size
// and may return another one.
TEST_F(GreffonConcepteur, UnFondDePageAppelleAssistantRubriqueEtUneTailleTropGrandeNEcritRien)
{
    GabaritVEQ g;
    TCBande& fdp = g.Bande(tbFDP, 1000);
    auto& r = g.Ajouter<TCRubrique>(fdp, 20, 20, 120, 20);
    r.SetCode(QStringLiteral("NOM;CLE"));
    r.SetTailleChamp(12);
    g.Ecrire(Chemin(QStringLiteral("fdp.veq")));
    ASSERT_TRUE(F->OuvrirFichier(Chemin(QStringLiteral("fdp.veq"))));
    ASSERT_TRUE(F->FDP());
    qputenv("VEQDEMO_TEXTE", "AUTRE");
    // The text and the oversized value are answered together, so a partial write would show in the
    // code even if the size were left alone.
    qputenv("VEQDEMO_TAILLE", "300");
    Selectionner(Trouver(QStringLiteral("NOM;CLE")));
    // Kept to compare after the refusal, which must not change the saved state.
    const bool enregistre = F->Enregistre();
    Touche(Qt::Key_F2);
    EXPECT_EQ(Appels("AssistantRubrique"), QStringList{Nom() + QStringLiteral("|NOM/255|CLE/255|12")});
    EXPECT_TRUE(Appels("AssistantChamp").isEmpty());
    // Refused whole: neither the texts nor the size written back.
    auto* champ = Premier<TCRubrique>();
    EXPECT_EQ(champ->Code(), QStringLiteral("NOM;CLE"));
    EXPECT_EQ(champ->TailleChamp(), 12);
    EXPECT_EQ(Messages->Messages.size(), 1);
    EXPECT_EQ(F->Enregistre(), enregistre);
    // A size that fits is taken.
    qputenv("VEQDEMO_TAILLE", "40");
    Touche(Qt::Key_F2);
    EXPECT_EQ(champ->Code(), QStringLiteral("AUTRE;CLE"));
    EXPECT_EQ(champ->TailleChamp(), 40);
}

TEST_F(GreffonConcepteur, AssistantEtatRefuseNeChangeRien)
{
    OuvrirComplet();
    // This save gives the reference bytes and also puts the template in the saved state that is
    // checked after the refusal.
    const QByteArray avant = Lire(Sauver(QStringLiteral("avant.veq")));
    const QString titre = F->windowTitle();
    // The answer 0 refuses while a new text is still supplied, so taking the text without looking
    // at the answer would be noticed.
    qputenv("VEQDEMO_REPONSE", "0");
    qputenv("VEQDEMO_TEXTE", "AUTRE");
    Pendant([](QWidget& W) { Annuler(W); });
    Commande("&Informations sur le document");
    EXPECT_FALSE(DialogueVu());
    EXPECT_EQ(Appels("AssistantEtat").size(), 1);
    EXPECT_TRUE(F->Enregistre());
    EXPECT_EQ(F->windowTitle(), titre);
    // Saved only after the state and title have been checked, since saving would itself affect
    // them.
    EXPECT_EQ(Lire(Sauver(QStringLiteral("apres.veq"))), avant);
    // Accepted: taken back, the template modified.
    qputenv("VEQDEMO_REPONSE", "1");
    Commande("&Informations sur le document");
    EXPECT_EQ(F->Informations().NomEtat(), QStringLiteral("AUTRE"));
    EXPECT_FALSE(F->Enregistre());
}

TEST_F(GreffonConcepteur, SupprimerAppelleAvantSupprimerChampDynALEnvers)
{
    OuvrirComplet();
    Selectionner(Trouver(QStringLiteral("A")));
    Selectionner(Trouver(QStringLiteral("Bonjour")), Qt::ShiftModifier);
    Selectionner(Trouver(QStringLiteral("DYN")), Qt::ShiftModifier);
    ASSERT_EQ(F->Selecteurs().Count(), 3);
    Commande("&Supprimer");
    // Three components are selected but only two calls are expected: the plain label "Bonjour"
    // gets none, and DYN, selected last, comes before A.
    EXPECT_EQ(Appels("AvantSupprimerChampDyn"),
              QStringList({Nom() + QStringLiteral("|/255|DYN/128"), Nom() + QStringLiteral("|/255|A/128")}));
    // The call comes in addition to the deletion and does not replace it.
    EXPECT_EQ(Trouver(QStringLiteral("DYN")), nullptr);
}

TEST_F(GreffonConcepteur, LesCommandesDuMenuEtLeursTouches)
{
    QMenu* m = F->Menu(QStringLiteral("PopupMenuAssistantLabel"));
    ASSERT_NE(m, nullptr);
    const QList<QAction*> a = m->actions();
    ASSERT_GE(a.size(), 3);
    // The library's entries are appended at the end after a separator, so the test takes the last
    // three actions whatever comes before them.
    const QList<QAction*> fin = a.mid(a.size() - 3);
    EXPECT_TRUE(fin.at(0)->isSeparator());
    EXPECT_EQ(fin.at(1)->text(), QStringLiteral("Vérifier"));
    EXPECT_EQ(fin.at(1)->shortcut(), QKeySequence(Qt::Key_F5));
    // The action carries the index of its entry, which comes back as the first value recorded by
    // AppelerMenuAssChampDyn.
    EXPECT_EQ(fin.at(1)->data().toInt(), 0);
    EXPECT_EQ(fin.at(2)->text(), QStringLiteral("Autre"));
    EXPECT_TRUE(fin.at(2)->shortcut().isEmpty());
    EXPECT_EQ(fin.at(2)->data().toInt(), 1);
    // Asked once, before any template is opened; the actions kept here are still the ones
    // triggered after OuvrirComplet().
    EXPECT_EQ(Appels("ListeMenusAssChampDyn"), QStringList{QStringLiteral("255")});

    OuvrirComplet();
    // A plain label: nothing is called.
    Selectionner(Trouver(QStringLiteral("Bonjour")));
    fin.at(2)->trigger();
    EXPECT_TRUE(Appels("AppelerMenuAssChampDyn").isEmpty());
    // "Autre" is triggered first and gives "1|", then F5 reaches "Vérifier" and gives "0|", both
    // on TOTAL.
    Selectionner(Trouver(QStringLiteral("TOTAL")));
    fin.at(2)->trigger();
    // F5 goes to the library's command before the preview.
    Touche(Qt::Key_F5);
    EXPECT_EQ(Appels("AppelerMenuAssChampDyn"),
              QStringList({QStringLiteral("1|") + Nom() + QStringLiteral("|/255|TOTAL/128"),
                           QStringLiteral("0|") + Nom() + QStringLiteral("|/255|TOTAL/128")}));
}
