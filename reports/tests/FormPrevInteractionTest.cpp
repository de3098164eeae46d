// The preview window's interaction (F2) and comments (F3): typing into a
// page-background state's page from the preview and the row written, the
// page files always deleted, moving on to the next state that can be
// filled in, formats without interaction, LibreOffice awaited without
// blocking the event loop, and the comment editor's folder and file.
#include "reports/tests/EssaiSaisie.h"

#include "foundation/files/QelGestionFichier.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/preview/FormPrev.h"
#include "reports/preview/OuvertureOffice.h"
#include "reports/preview/Previsualisation.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/richtext/EditeurCommentaires.h"
#include "reports/richtext/EditeurCommentairesRTF.h"
#include "reports/richtext/FormEditeurRTFEtendu.h"
#include "reports/richtext/RichTextEdit.h"
#include "reports/tests/OutilsOffice.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/MessagesCaptures.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

using qeltest::EssaiSaisie;
using qeltest::GabaritVEQ;

// The window's own actions, reached as its buttons do.
class FormPrevEssai : public TFormPrev
{
public:
    using TFormPrev::Commentaires;
    using TFormPrev::Interaction;
};

class PrevEssai : public TPrevisualisationGenerique
{
public:
    PrevEssai() : TPrevisualisationGenerique(std::make_unique<FormPrevEssai>(), nullptr) { }
    FormPrevEssai& F() const { return static_cast<FormPrevEssai&>(Moniteur()); }
};

class InteractionPrev : public EssaiSaisie
{
protected:
    void TearDown() override
    {
        Prev.reset();
        EssaiSaisie::TearDown();
    }
    // The states loaded and shown on state 0, entry through Fenetre.
    FormPrevEssai& Afficher(const QStringList& Etats)
    {
        Fenetre = std::make_unique<TModificationFDP>();
        Fenetre->SetFermeOp(foValider);
        Prev = std::make_unique<PrevEssai>();
        Prev->SetAfficherProgression(false);
        Prev->SetFenetreFDP(Fenetre.get());
        for (const QString& e : Etats)
            Prev->AjouterEtat(QFileInfo(e).fileName(), e);
        EXPECT_TRUE(Prev->ChargerLesEtats());
        Prev->Afficher();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Prev->F()));
        return Prev->F();
    }
    // Runs Pendant on the entry page once it shows, each time it shows.
    void PendantSaisie(std::function<void(TFormModificationFDP&)> Pendant)
    {
        Fenetre->Feuille().SurFormShow = [this, Pendant](QObject*) {
            QTimer::singleShot(0, [this, Pendant] { Pendant(Fenetre->Feuille()); });
        };
    }
    TCRubrique& ChampPage(const QString& Code) const { return Champ(Code); }
    // The words of the state's page 1 as the visible recorder holds it.
    QString TextePage()
    {
        const QString pdf = Chemin(QStringLiteral("apercu.pdf"));
        {
            QPdfWriter w(pdf);
            w.setResolution(96);
            w.setPageSize(QPageSize(QPageSize::A4));
            w.setPageMargins(QMarginsF());
            QPainter p(&w);
            TPrinterPrevu::Visible().SetPageNumber(1);
            TPrinterPrevu::Visible().DessinerPage(p, QRectF(0, 0, 748, 1078));
        }
        return qeltest::PagesTexte(pdf).value(0);
    }
    // A band state over SAL naming the comment file "lettre.cmt" of the
    // test's folder, which holds it and "autre.cmt".
    QString EcrireEtatCommente()
    {
        GabaritVEQ g;
        g.Header.SetAlias(QStringLiteral("ETATS"));
        g.Header.SetTable(QStringLiteral("SAL"));
        g.Header.SetCheminCom(Dossier.path());
        g.Header.SetFichierCom(QStringLiteral("lettre.cmt"));
        g.Bande(tbHautDePage, 40);
        TCBande& detail = g.Bande(tbDetail, 40);
        g.Rubrique(detail, 10, 0, QStringLiteral("NOM"));
        g.Bande(tbBasDePage, 40);
        g.Ecrire(Chemin(QStringLiteral("bande.veq")));
        for (const char* nom : {"lettre.cmt", "autre.cmt"}) {
            QFile f(Chemin(QString::fromLatin1(nom)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("{\\rtf1\\ansi Texte de la lettre.\\par}");
        }
        return Chemin(QStringLiteral("bande.veq"));
    }
    std::unique_ptr<PrevEssai> Prev;
};

TEST_F(InteractionPrev, SaisieEcritEtReimprime)
{
    const QString etat = EcrireEtat(QStringLiteral("fdp.veq"));
    FormPrevEssai& f = Afficher({etat});
    EXPECT_FALSE(TextePage().contains(QStringLiteral("Durand")));
    int apres = 0;
    f.SurApresInteraction = [&](TFormPrev&, int NumEtat) {
        EXPECT_EQ(NumEtat, 0);
        ++apres;
    };
    // The entry's page file, there while the page shows.
    QString page;
    PendantSaisie([&](TFormModificationFDP& Page) {
        page = f.Moteur(0).FichierDestination() + QStringLiteral(".veq1");
        EXPECT_TRUE(QFile::exists(page)) << page.toStdString();
        Page.ChangerSelection(&ChampPage(QStringLiteral("NOM")), false);
        Taper(QStringLiteral("Durand{Enter}{Esc}"));
    });
    f.Interaction();
    EXPECT_EQ(apres, 1);
    EXPECT_TRUE(Fenetre->Enregistre());
    EXPECT_EQ(Sqlite(QStringLiteral("SELECT NOM FROM SAL")), QStringLiteral("Durand"));
    EXPECT_TRUE(TextePage().contains(QStringLiteral("Durand")));
    ASSERT_FALSE(page.isEmpty());
    EXPECT_FALSE(QFile::exists(page));
    EXPECT_EQ(f.ProgressBar().Max(), 0);
}

TEST_F(InteractionPrev, FichiersDePageSupprimesMemeEnEchec)
{
    const QString etat = EcrireEtat(QStringLiteral("fdp.veq"));
    Moteur = std::make_unique<TImpressionVEQ>();
    Moteur->SetFichierSource(etat);
    Moteur->Charger();
    Moteur->InitialiserSourceDeDonnees();
    Moteur->SetDestImp(diPrevu);
    Moteur->SetFichierDestination(Chemin(QStringLiteral("pages")));
    Fenetre = std::make_unique<TModificationFDP>();
    bool vue = false;
    try {
        TSaisieFondDePage::Executer(*Moteur, *Fenetre, 1, nullptr, [&](TFormModificationFDP&) {
            vue = QFile::exists(Chemin(QStringLiteral("pages.veq1")));
            throw EMoteurImpression(ceAutreErreur, QStringLiteral("saisie interrompue"));
        });
        ADD_FAILURE() << "pas d'exception";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceAutreErreur);
    }
    EXPECT_TRUE(vue);
    EXPECT_FALSE(QFile::exists(Chemin(QStringLiteral("pages.veq1"))));
    EXPECT_EQ(Moteur->DestImp(), diPrevu);
    EXPECT_EQ(Moteur->FichierDestination(), Chemin(QStringLiteral("pages")));
    // A page the state does not have: refused, nothing left either.
    EXPECT_THROW(TSaisieFondDePage::Executer(*Moteur, *Fenetre, 2, nullptr, [](TFormModificationFDP&) {}),
                 EMoteurImpression);
    EXPECT_FALSE(QFile::exists(Chemin(QStringLiteral("pages.veq1"))));
}

TEST_F(InteractionPrev, EtatSuivantAccessible)
{
    const QString a = EcrireEtat(QStringLiteral("a.veq"));
    const QString b = EcrireEtat(QStringLiteral("lecture.veq"), QStringLiteral("@ETATS;VILLES;NOM"), false);
    const QString c = EcrireEtat(QStringLiteral("c.veq"));
    FormPrevEssai& f = Afficher({a, b, c});
    QList<int> saisies;
    PendantSaisie([&](TFormModificationFDP& Page) {
        saisies << f.NumeroEtat();
        // F8 asks for the next state; from the last one there is none.
        Taper(saisies.size() < 3 ? QStringLiteral("{F8}") : QStringLiteral("{Esc}"));
        EXPECT_FALSE(Page.isVisible());
    });
    f.Interaction();
    // State 1 cannot be filled in: the entry goes on to state 2 through
    // the F2 the window posts to itself.
    for (int i = 0; i < 500 && saisies.size() < 2; ++i)
        QTest::qWait(10);
    EXPECT_EQ(saisies, (QList<int>{0, 2}));
    EXPECT_EQ(f.NumeroEtat(), 2);
    // F8 on the last state: nothing more, it stays current.
    QTest::qWait(50);
    EXPECT_EQ(saisies.size(), 2);
    EXPECT_EQ(f.NumeroEtat(), 2);
}

TEST_F(InteractionPrev, FormatSansInteraction)
{
    FormPrevEssai& f = Afficher({EcrireEtat(QStringLiteral("fdp.veq"))});
    const QString cmt = Chemin(QStringLiteral("lettre.cmt"));
    f.Moteur(0).SetFichierSource(cmt);
    try {
        f.Interaction();
        ADD_FAILURE() << "pas d'exception";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceInteractionImpossible);
        EXPECT_TRUE(e.Message().contains(cmt)) << e.Message().toStdString();
    }
    EXPECT_EQ(f.ProgressBar().Max(), 0);
    // The engine's own handler comes first, whatever the format.
    f.Moteur(0).SetFichierSource(Chemin(QStringLiteral("fdp.veq")));
    int appels = 0;
    f.Moteur(0).SurInteraction = [&](TImpressionVEQ&) { ++appels; };
    f.Interaction();
    EXPECT_EQ(appels, 1);
}

// ---- Comments ---------------------------------------------------------------------------------

class EditeurEssai : public IEditeurCommentaires
{
public:
    EditeurEssai() { EditeurCommentaires::Enregistrer(this); }
    ~EditeurEssai() override { EditeurCommentaires::Enregistrer(nullptr); }
    bool Editer(const QString& Document, const std::optional<TPoliceCommentaire>&, QWidget*) override
    {
        Documents << Document;
        if (Echouer)
            throw std::runtime_error("éditeur en panne");
        return Modifie;
    }
    QStringList Documents;
    bool Modifie = false;
    bool Echouer = false;
};

TEST_F(InteractionPrev, CommentairesSelonLeGestionnaire)
{
    EditeurEssai editeur;
    FormPrevEssai& f = Afficher({EcrireEtatCommente()});
    int reimpressions = 0;
    f.SurAvantImprimerEtat = [&](TFormPrev&) { ++reimpressions; };
    f.SurAvantModifCommentaire = [](TFormPrev&, QString&, QString& Fichier) { Fichier = QStringLiteral("autre.cmt"); };
    QList<bool> apres;
    f.SurApresModifCommentaire = [&](TFormPrev&, bool Enregistre, QString&, QString&) { apres << Enregistre; };
    f.Commentaires();
    EXPECT_EQ(editeur.Documents, QStringList{Chemin(QStringLiteral("autre.cmt"))});
    EXPECT_EQ(f.Moteur(0).Header().FichierCom(), QStringLiteral("autre.cmt"));
    EXPECT_EQ(reimpressions, 0);
    editeur.Modifie = true;
    f.Commentaires();
    EXPECT_EQ(reimpressions, 1);
    EXPECT_EQ(apres, (QList<bool>{false, true}));

    editeur.Echouer = true;
    try {
        f.Commentaires();
        ADD_FAILURE() << "pas d'exception";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceErreurCommentaires);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("autre.cmt")));
    }
}

// F3 with the program's editor: the comment file opens in it, a line typed
// and saved at closing is in the file and on the reprinted page.
TEST_F(InteractionPrev, CommentairesDansLEditeur)
{
    const QString etat = EcrireEtatCommente();
    TEditeurCommentairesRTF editeur;
    EditeurCommentaires::Enregistrer(&editeur);
    const auto retirer = qScopeGuard([] { EditeurCommentaires::Enregistrer(nullptr); });
    FormPrevEssai& f = Afficher({etat});
    EXPECT_TRUE(f.findChild<QToolButton*>(QStringLiteral("ToolButtonCommentaires"))->isEnabled());
    EXPECT_FALSE(TextePage().contains(QStringLiteral("Ajout")));
    int reimpressions = 0;
    f.SurAvantImprimerEtat = [&](TFormPrev&) { ++reimpressions; };
    qeltest::MessagesCaptures messages(mrYes);
    QString titre;
    QTimer attente;
    QObject::connect(&attente, &QTimer::timeout, [&] {
        auto* e = qobject_cast<TFormEditeurRTFEtendu*>(QApplication::activeModalWidget());
        if (!e)
            return;
        attente.stop();
        titre = e->windowTitle();
        e->RichText()->moveCursor(QTextCursor::End);
        QTest::keyClicks(e->RichText(), QStringLiteral(" Ajout du collaborateur."));
        e->close();
    });
    attente.start(10);
    f.Commentaires();
    EXPECT_EQ(titre, QStringLiteral("Editeur de texte formaté lettre.cmt"));
    EXPECT_EQ(messages.Messages, QStringList{TFormEditeurRTFEtendu::MessageEnregistrer});
    EXPECT_EQ(reimpressions, 1);
    QFile lu(Chemin(QStringLiteral("lettre.cmt")));
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_TRUE(lu.readAll().contains("Ajout du collaborateur.")) << "fichier non enregistré";
    EXPECT_TRUE(TextePage().contains(QStringLiteral("Ajout du collaborateur."))) << TextePage().toStdString();
}

TEST_F(InteractionPrev, CommentairesSansEditeur)
{
    EXPECT_FALSE(EditeurCommentaires::Disponible());
    EXPECT_FALSE(EditeurCommentaires::Editer(Chemin(QStringLiteral("lettre.cmt")), std::nullopt, nullptr));
}

// A window shown as a mere view: F2 and F3 do nothing, whoever asks.
TEST_F(InteractionPrev, PanneauDeCommandesCache)
{
    EditeurEssai editeur;
    FormPrevEssai& f = Afficher({EcrireEtatCommente()});
    int interactions = 0;
    f.Moteur(0).SurInteraction = [&](TImpressionVEQ&) { ++interactions; };
    f.AfficherEtat(0, true);
    for (const char* bouton : {"ToolButtonInteraction", "ToolButtonCommentaires"}) {
        auto* b = f.findChild<QToolButton*>(QString::fromLatin1(bouton));
        ASSERT_NE(b, nullptr) << bouton;
        EXPECT_TRUE(b->isEnabled()) << bouton;
    }
    const auto touches = [&f] {
        QTest::keyClick(&f, Qt::Key_F2);
        QTest::keyClick(&f, Qt::Key_F3);
    };
    ASSERT_TRUE(f.PanneauCommandesVisible());
    f.SetPanneauCommandesVisible(false);
    EXPECT_FALSE(f.PanneauCommandesVisible());
    touches();
    f.Interaction();
    f.Commentaires();
    EXPECT_EQ(interactions, 0);
    EXPECT_TRUE(editeur.Documents.isEmpty());
    // Shown again, the keys act.
    f.SetPanneauCommandesVisible(true);
    touches();
    EXPECT_EQ(interactions, 1);
    EXPECT_EQ(editeur.Documents, QStringList{Chemin(QStringLiteral("lettre.cmt"))});
}

// ---- LibreOffice awaited --------------------------------------------------------------------------

class OuvertureOfficeEssai : public ::testing::Test
{
protected:
    // A stand-in "soffice" first on the PATH, writing its arguments.
    void Programme(const QByteArray& Corps)
    {
        const QString chemin = Dossier.filePath(QStringLiteral("soffice"));
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \""
                + Dossier.filePath(QStringLiteral("args")).toUtf8() + "\"; done\n" + Corps);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        PathOrg = qgetenv("PATH");
        qputenv("PATH", Dossier.path().toUtf8() + ':' + PathOrg);
    }
    void TearDown() override
    {
        if (!PathOrg.isNull())
            qputenv("PATH", PathOrg);
    }
    QStringList Arguments() const
    {
        QFile f(Dossier.filePath(QStringLiteral("args")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }

    QTemporaryDir Dossier;
    QByteArray PathOrg;
};

TEST_F(OuvertureOfficeEssai, AttenteSansBloquerEtAnnulable)
{
    Programme("exec sleep 30\n");
    int battements = 0;
    QTimer horloge;
    QObject::connect(&horloge, &QTimer::timeout, [&] { ++battements; });
    horloge.start(10);
    // Once the wait window shows and the clock has beaten a while, Cancel.
    QTimer annuler;
    QObject::connect(&annuler, &QTimer::timeout, [&] {
        auto* attente = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!attente || attente->objectName() != QStringLiteral("AttenteOffice") || battements < 10)
            return;
        annuler.stop();
        attente->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    annuler.start(20);
    QElapsedTimer chrono;
    chrono.start();
    const QString classeur = Dossier.filePath(QStringLiteral("paie.xlsx"));
    EXPECT_FALSE(TOuvertureOffice::OuvrirClasseur(classeur, nullptr));
    EXPECT_LT(chrono.elapsed(), 10000);
    // The event loop ran all along.
    EXPECT_GE(battements, 10);
    const QStringList a = Arguments();
    ASSERT_EQ(a.size(), 5);
    EXPECT_TRUE(a.at(0).startsWith(QStringLiteral("-env:UserInstallation=file://")));
    EXPECT_TRUE(a.at(0).endsWith(QStringLiteral("/ProfilLibreOfficeInteraction")));
    EXPECT_EQ(
        a.mid(1),
        (QStringList{QStringLiteral("--norestore"), QStringLiteral("--nologo"), QStringLiteral("--calc"), classeur}));
}

TEST_F(OuvertureOfficeEssai, FinDeLibreOffice)
{
    Programme("exit 0\n");
    EXPECT_TRUE(TOuvertureOffice::OuvrirClasseur(Dossier.filePath(QStringLiteral("paie.xlsx")), nullptr));
    // Without LibreOffice: the interaction is refused naming the file.
    qputenv("PATH", Dossier.filePath(QStringLiteral("vide")).toUtf8());
    try {
        TOuvertureOffice::OuvrirClasseur(QStringLiteral("/tmp/paie.xlsx"), nullptr);
        ADD_FAILURE() << "pas d'exception";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceInteractionImpossible);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/tmp/paie.xlsx")));
    }
}

// ---- With the real LibreOffice ----------------------------------------------------------------------

class OfficeInteractionPrev : public InteractionPrev
{
protected:
    void SetUp() override
    {
        if (!qeltest::LibreOfficePresent())
            GTEST_SKIP() << "LibreOffice absent";
        InteractionPrev::SetUp();
    }
    // The LibreOffice programs running on the interaction's own profile.
    static int OfficesOuverts()
    {
        int n = 0;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile ligne(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!ligne.open(QIODevice::ReadOnly))
                continue;
            const QByteArray l = ligne.readAll();
            n += l.contains("soffice.bin") && l.contains("ProfilLibreOfficeInteraction") ? 1 : 0;
        }
        return n;
    }
};

// F2 on a workbook: LibreOffice opens it for editing (its lock file shows
// it) while the window waits; the workbook saved meanwhile, Cancel ends
// LibreOffice (a LibreOffice without a screen may end first by itself),
// and the preview shows the workbook as it now stands.
TEST_F(OfficeInteractionPrev, ClasseurOuvertPuisAnnule)
{
    const QStringList classeurs =
        qeltest::FabriquerClasseurs(Dossier,
                                    {{QStringLiteral("classeur-interaction"), "Nom,Brut\nMartin,2450\n"},
                                     {QStringLiteral("modifie"), "Nom,Brut\nDurand,3120\n"}});
    const QString classeur = classeurs.value(0), modifie = classeurs.value(1);
    FormPrevEssai& f = Afficher({classeur});
    // The workbook shows as the PDF LibreOffice makes of it.
    const auto texte = [&f] { return qeltest::PagesTexte(f.Moteur(0).FichierExcelEnPdf()).join(u'\f'); };
    ASSERT_TRUE(texte().contains(QStringLiteral("Martin"))) << qPrintable(texte());
    int apres = 0;
    f.SurApresInteraction = [&](TFormPrev&, int) { ++apres; };
    const QString verrou = Chemin(QStringLiteral(".~lock.classeur-interaction.xlsx#"));
    bool ouvert = false, attendu = false;
    QElapsedTimer chrono;
    chrono.start();
    QTimer guetter;
    QObject::connect(&guetter, &QTimer::timeout, [&] {
        auto* attente = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        attendu = attendu || (attente && attente->objectName() == QStringLiteral("AttenteOffice"));
        if (!ouvert && QFile::exists(verrou)) {
            ouvert = true;
            // What the user saves in LibreOffice.
            QFile::remove(classeur);
            QFile::copy(modifie, classeur);
        }
        // A first start makes the profile: a minute and a half at most.
        if (!ouvert && chrono.elapsed() < 90000)
            return;
        if (attente && attente->objectName() == QStringLiteral("AttenteOffice")) {
            guetter.stop();
            attente->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        }
    });
    guetter.start(50);
    f.Interaction();
    guetter.stop();
    EXPECT_TRUE(attendu);
    EXPECT_TRUE(ouvert) << "LibreOffice n'a pas ouvert le classeur";
    EXPECT_TRUE(QTest::qWaitFor([] { return OfficesOuverts() == 0; }, 5000)) << "LibreOffice toujours ouvert";
    EXPECT_EQ(apres, 1);
    const QString apresInteraction = texte();
    EXPECT_TRUE(apresInteraction.contains(QStringLiteral("Durand"))
                && apresInteraction.contains(QStringLiteral("3120")))
        << qPrintable(apresInteraction);
}

} // namespace
