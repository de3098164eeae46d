/*
 * Runs the report designer's window from a command line. The arguments are read first, then the
 * objects the window depends on are built, the window is shown and the template opened. Without a
 * script or a capture the window is left to the user; otherwise the steps are played as simulated
 * mouse and key events, then the wizards and the window are saved as pictures. Both ways end with
 * a listing of the components on standard output. Wrong arguments and steps that cannot be played
 * leave as exceptions, and the destructors of the local objects then undo the set-up.
 */
#include "reports/veqtool/CommandesConcepteur.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/designer/AssistantsConcepteur.h"
#include "reports/designer/AssistantsEdition.h"
#include "reports/designer/ClassesComposants.h"
#include "reports/designer/DialoguesEdition.h"
#include "reports/designer/FormEdition.h"
#include "reports/designer/LienDLL.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/ListeImages.h"
#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "ui/forms/CreerFiches.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeySequence>
#include <QTabWidget>
#include <QTimer>
#include <QPrinter>
#include <QTest>

#include <cstdio>

namespace {

// Raised for a wrong argument, a wrong step or a step that cannot be played. It gives EUsage as
// its class name, so code that reads ClassName() sees that and not the C++ name.
class EUsageConcepteur : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EUsage"); }
};

// Every box written out and answered as without windows.
class MessagesConcepteur : public IQelMessageDlg
{
public:
    // The handler in place is remembered before this one replaces it, and put back at the end.
    // Such objects must therefore be destroyed in the reverse order of their creation.
    MessagesConcepteur() : FPrecedente(QelMessageDlg::Implementation()) { QelMessageDlg::EnregistrerImplementation(this); }
    ~MessagesConcepteur() override { QelMessageDlg::EnregistrerImplementation(FPrecedente); }
    // A copy would put the earlier handler back when destroyed, while the first object is still in
    // use.
    MessagesConcepteur(const MessagesConcepteur&) = delete;
    MessagesConcepteur& operator=(const MessagesConcepteur&) = delete;

    // The text goes to standard error, which keeps it out of the listing. The answer depends on
    // the buttons offered and the default one alone, and nothing waits for a user.
    int Afficher(const QString& AMessage, TMsgDlgType, TMsgDlgButtons AButtons, int, quint16 Defaut, QObject*) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(AMessage));
        return QelMessageDlg::ReponseSansFenetre(AButtons, Defaut);
    }

private:
    // Not owned: it is registered again, never deleted here.
    IQelMessageDlg* FPrecedente;
};

// Ties the image list to a scope, so that it is finalised on an early return or an exception too.
struct CacheImagesConcepteur
{
    CacheImagesConcepteur() { TListeImages::Initialiser(); }
    ~CacheImagesConcepteur() { TListeImages::Finaliser(); }
};

// The whole text must be a number: "-12" is accepted, "12px" and an empty text raise.
int Entier(const QString& Texte)
{
    bool ok = false;
    const int n = Texte.toInt(&ok);
    if (!ok)
        throw EUsageConcepteur(QStringLiteral("Nombre attendu : ") + Texte);
    return n;
}

// A point of band 1 that no component covers and that starts no height
// drag.
QPoint PointLibre(TFormEdition& F)
{
    // Components are numbered from 1, hence the count is tested before the first one is asked for.
    TCBande* b = F.FondDePage().NbComposants() > 0 ? F.FondDePage().LComposant(1) : nullptr;
    if (!b)
        throw EUsageConcepteur(QStringLiteral("Aucune bande sur la feuille"));
    // Tries every second pixel, row by row, and stops short of the last 6 rows, where a press
    // would start the height drag. A band at 100 with a height of 40 is searched from 101 to 133.
    // The point is free when the component found under it is the band itself.
    for (int y = b->Top() + 1; y < b->Top() + b->Height() - 6; y += 2)
        for (int x = b->Left() + 1; x < b->Left() + b->Width(); x += 2)
            if (F.ComposantSous(QPoint(x, y)) == b)
                return {x, y};
    throw EUsageConcepteur(QStringLiteral("Aucun point libre sur la bande 1"));
}

// Draws a selection rectangle with the mouse, from a free point of band 1 to 40 pixels beyond the
// bottom right corner of the last band.
void SelectionnerTout(TFormEdition& F)
{
    QWidget* c = F.Canevas();
    // Raises when the page has no band, so the last index used below is at least 1.
    const QPoint depart = PointLibre(F);
    const TCBande* derniere = F.FondDePage().LComposant(F.FondDePage().NbComposants());
    const QPoint fin(derniere->Left() + derniere->Width() + 40, derniere->Top() + derniere->Height() + 40);
    QTest::mousePress(c, Qt::LeftButton, {}, depart);
    QTest::mouseMove(c, (depart + fin) / 2);
    QTest::mouseMove(c, fin);
    QTest::mouseRelease(c, Qt::LeftButton, {}, fin);
}

// Moves the selection as a user would, by the centre of its selector. Dx and Dy are distances, not
// a destination.
void Glisser(TFormEdition& F, int Dx, int Dy)
{
    TCSelecteur* s = F.Selecteurs().Selecteur();
    if (!s)
        throw EUsageConcepteur(QStringLiteral("Aucune sélection à déplacer"));
    QWidget* c = F.Canevas();
    const QPoint depart = s->Bounds().center();
    QTest::mousePress(c, Qt::LeftButton, {}, depart);
    // Multiplying before dividing spreads the rounding and ends on the exact distance: a Dx of 10
    // gives 1, 2, 3, 5, 6, 7, 8, 10, while dividing first would stop at 8.
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(c, depart + QPoint(Dx * i / 8, Dy * i / 8));
    QTest::mouseRelease(c, Qt::LeftButton, {}, depart + QPoint(Dx, Dy));
}

// Takes the key in Qt's text form, such as "Ctrl+Z". Only the first combination of a sequence is
// sent, and it goes to the form rather than to the canvas.
void Touche(TFormEdition& F, const QString& Touches)
{
    const QKeySequence s = QKeySequence::fromString(Touches);
    if (s.isEmpty())
        throw EUsageConcepteur(QStringLiteral("Touche inconnue : ") + Touches);
    const QKeyCombination k = s[0];
    QTest::keyClick(&F, k.key(), k.keyboardModifiers());
}

// Plays one step: a name, then its arguments separated by spaces. A blank step does nothing.
void Executer(TFormEdition& F, TDialoguesEditionReponses& Dialogues, const QString& Etape)
{
    const QStringList m = Etape.split(u' ', Qt::SkipEmptyParts);
    if (m.isEmpty())
        return;
    const QString& nom = m.at(0);
    // Checks for exactly N arguments; the list also holds the name, hence the 1 added.
    const auto args = [&](int N) {
        if (m.size() != N + 1)
            throw EUsageConcepteur(QStringLiteral("Étape invalide : ") + Etape);
    };
    if (nom == QStringLiteral("select-all")) {
        args(0);
        SelectionnerTout(F);
    } else if (nom == QStringLiteral("click")) {
        args(2);
        // The script counts from the corner of the page; the origin turns that into canvas
        // coordinates.
        const QPoint p = F.OriginePage() + QPoint(Entier(m.at(1)), Entier(m.at(2)));
        QTest::mouseClick(F.Canevas(), Qt::LeftButton, {}, p);
    } else if (nom == QStringLiteral("drag")) {
        args(2);
        Glisser(F, Entier(m.at(1)), Entier(m.at(2)));
    } else if (nom == QStringLiteral("key")) {
        // Not counted with args: all that follows the name is passed on as one text, so a key
        // description may contain spaces.
        if (m.size() < 2)
            throw EUsageConcepteur(QStringLiteral("Étape invalide : ") + Etape);
        Touche(F, Etape.section(u' ', 1));
    } else if (nom == QStringLiteral("save")) {
        args(1);
        // The answer must be ready before the save asks for a file name. The path cannot contain a
        // space, since the step was split on them.
        Dialogues.Fichiers = {m.at(1)};
        F.EnregistrerSous();
    } else if (nom == QStringLiteral("preview")) {
        args(0);
        F.Apercu();
    } else if (nom == QStringLiteral("print")) {
        args(0);
        F.Imprimer();
    } else {
        throw EUsageConcepteur(QStringLiteral("Étape inconnue : ") + nom);
    }
    // Lets repaints and queued events finish, so the next step meets an up-to-date window.
    QApplication::processEvents();
}

// Prints the selection count, the saved state, then one line per component inside the bands; the
// bands themselves get no line. Positions are given without the Decalage offset that the
// components carry.
void Lister(TFormEdition& F)
{
    std::printf("Selection=%d\n", F.Selecteurs().Count());
    std::printf("Enregistre=%d\n", F.Enregistre() ? 1 : 0);
    const TListeBandes& bandes = F.FondDePage();
    for (int i = 1; i <= bandes.NbComposants(); ++i) {
        const TListeComposants& l = bandes.LComposant(i)->ComposantsEnfants();
        for (int j = 1; j <= l.NbComposants(); ++j) {
            const TCComposant& c = *l.LComposant(j);
            // Only labels have a caption to print; for the others the line ends after the height.
            const auto* label = dynamic_cast<const TCLabel*>(&c);
            std::printf("%s %d %d %d %d %s\n", ClassesComposants::ClasseDe(c)->Nom, c.Left() - TCFenetre::Decalage,
                        c.Top() - TCFenetre::Decalage, c.Width(), c.Height(),
                        label ? qPrintable(label->Caption()) : "");
        }
    }
}

// The plug-in library for the run; unloaded (TerminerDLL first) at its end.
struct BibliothequeConcepteur
{
    // Loading and unloading are paired, so the library is released on an early return or an
    // exception as well.
    explicit BibliothequeConcepteur(const QStringList& Arguments) { LienDLL::ChargerDLLEditeur(Arguments); }
    ~BibliothequeConcepteur() { LienDLL::LibererDLLEditeur(); }
    BibliothequeConcepteur(const BibliothequeConcepteur&) = delete;
    BibliothequeConcepteur& operator=(const BibliothequeConcepteur&) = delete;
};

struct AssistantsVeqtool
{
    AssistantsVeqtool() { AssistantsConcepteur::Enregistrer(); }
    ~AssistantsVeqtool()
    {
        AssistantsConcepteur::Retirer();
        LibererCreateurFiches();
    }
};

// The first band, else the first component, of the template of that class
// ("TCRupture", "TCLabel"...).
TCComposant* Premier(TFormEdition& F, const char* Classe)
{
    // Compares the characters of the names: two equal literals need not share an address.
    const auto deClasse = [Classe](const TCComposant& C) {
        return QLatin1String(ClassesComposants::ClasseDe(C)->Nom) == QLatin1String(Classe);
    };
    for (int i = 1; i <= F.FondDePage().NbComposants(); ++i)
        if (deClasse(*F.FondDePage().LComposant(i)))
            return F.FondDePage().LComposant(i);
    // The visit goes on to the end, so the test on r is what keeps the first match. The result
    // stays null when the template has no such component.
    TCComposant* r = nullptr;
    F.PourChaqueComposant([&](TCComposant* C) {
        if (!r && deClasse(*C))
            r = C;
    });
    return r;
}

// Every wizard and tool window opened on the template's first component of
// its class (or on the template) and saved as <name>.png into Dossier; each
// further tab of a window as <name>-<tab>.png.
void CapturerAssistants(TFormEdition& F, const QString& Dossier)
{
    const struct
    {
        const char* Nom;
        const char* Classe; // none: the template
    } fenetres[] = {
        {"TFormAssistantCalcul", "TCCalcul"},       {"TFormAssistantCalculDyna", "TCCalculDyna"},
        {"TFormAssistantChamps", "TCRubrique"},     {"TFormAssistantSysteme", "TCSysteme"},
        {"TFormAssistantLabel", "TCLabel"},         {"TFormAssistantXLabel", "TCXLabel"},
        {"TFormAssistantShape", "TCShape"},         {"TFormAssistantGraph", "TCChart"},
        {"TFormAssistantComposant", "TCLabel"},     {"TFormAssistantMiseEnForme", "TCLabel"},
        {"TFormAssistantTypeDeDonnees", "TCRubrique"}, {"TFormAssistantEtat", nullptr},
        {"TFormAssistantCommentaires", nullptr},   {"TFormAssistantTabulations", nullptr},
        {"TFormAssistantGrille", nullptr},         {"TFormAssistantDyna", "TCDyna"},
        {"TFormAssistantBouton", "TCBouton"},       {"TFormOptions", nullptr},
        {"TFormRechercherRemplacer", nullptr},     {"TFormSelectionType", nullptr},
        {"TFormStyle", "TCLabel"},                  {"TFormBoiteOutils", nullptr},
        {"TFormAlignement", nullptr},              {"TFormAssistantRupture", "TCRupture"},
    };
    QDir().mkpath(Dossier);
    // Saves one window, then closes it. A modal window is taken first, since it is the one holding
    // up the caller; otherwise the window is looked up by name, and nothing happens when there is
    // none.
    const auto capturer = [&](const QString& Nom) {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            w = AssistantsConcepteur::Fiche(Nom);
        if (!w)
            return;
        QApplication::processEvents();
        w->grab().save(QDir(Dossier).filePath(Nom + QStringLiteral(".png")));
        // The current tab is already in the first picture. The others are numbered from 1: with
        // the first of three tabs current, the files end in -2 and -3.
        if (auto* onglets = w->findChild<QTabWidget*>()) {
            const int courant = onglets->currentIndex();
            for (int i = 0; i < onglets->count(); ++i) {
                if (i == courant)
                    continue;
                onglets->setCurrentIndex(i);
                QApplication::processEvents();
                w->grab().save(QDir(Dossier).filePath(Nom + u'-' + QString::number(i + 1) + QStringLiteral(".png")));
            }
            // The window is left on the tab it opened with, as it may be shown again.
            onglets->setCurrentIndex(courant);
        }
        // Rejecting ends the loop of a modal dialog, without which the opening call would never
        // return. A window that is not a dialog is only hidden.
        w->hide();
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    };
    for (const auto& f : fenetres) {
        const QString nom = QLatin1String(f.Nom);
        TCComposant* c = f.Classe ? Premier(F, f.Classe) : nullptr;
        // A class absent from the template costs its own picture only; the run goes on with the
        // next window.
        if (f.Classe && !c) {
            std::fprintf(stderr, "%s : aucun %s dans le modèle\n", f.Nom, f.Classe);
            continue;
        }
        // The wizard opens on what is selected, so this comes first. A band is made active, any
        // other component is selected; for the template's own windows c is null and the selection
        // stays as it was.
        if (auto* b = dynamic_cast<TCBande*>(c))
            F.SetBandeActive(b);
        else if (c)
            F.ChangerSelection(c, false);
        // Set before the opening because a modal window blocks there: the timer then fires inside
        // the dialog's own loop. The name is copied, while capturer outlives the events processed
        // below.
        QTimer::singleShot(0, &F, [&capturer, nom] { capturer(nom); });
        AssistantsEdition::Ouvrir(nom, F, c);
        QApplication::processEvents();
        // A modeless window is still up: taken now.
        if (QWidget* w = AssistantsConcepteur::Fiche(nom); w && w->isVisible())
            capturer(nom);
    }
    F.ViderSelection();
    // The orientation of a new template.
    QTimer::singleShot(0, &F, [&capturer] { capturer(QStringLiteral("TFormOrientation")); });
    // Opened through a hook and not by name, but blocking in the same way, hence the timer set
    // just before.
    CrochetsEdition().Orientation(F);
}

} // namespace

// Gives 0 once the components are listed and 2 when the template cannot be opened; usage errors
// are thrown to the caller.
int ConcepteurVEQ(const QStringList& Arguments)
{
    QString fichier, script, capture, imprimante, assistants, theme;
    QStringList greffons;
    for (int i = 0; i < Arguments.size(); ++i) {
        const QString& a = Arguments.at(i);
        // "/DLL:path", the switch in any case; only the first is tried.
        if (LienDLL::CheminBibliotheque({a})) {
            greffons << a;
            continue;
        }
        // Tested after the library switch, which also lacks the two dashes and would be taken for
        // the template.
        if (!a.startsWith(QStringLiteral("--"))) {
            if (!fichier.isEmpty())
                throw EUsageConcepteur(QStringLiteral("Argument inattendu : ") + a);
            fichier = a;
            continue;
        }
        // Each of these options takes a value, and reading it moves i past it, so the loop does
        // not see it as a file name.
        if (i + 1 >= Arguments.size())
            throw EUsageConcepteur(QStringLiteral("Valeur manquante après ") + a);
        const QString v = Arguments.at(++i);
        if (a == QStringLiteral("--script"))
            script = v;
        else if (a == QStringLiteral("--shot"))
            capture = v;
        else if (a == QStringLiteral("--printer"))
            imprimante = v;
        else if (a == QStringLiteral("--wizards"))
            assistants = v;
        else if (a == QStringLiteral("--theme") && (v == QStringLiteral("clair") || v == QStringLiteral("sombre")))
            theme = v;
        else
            throw EUsageConcepteur(QStringLiteral("Usage : veqtool designer [FICHIER] [/DLL:BIBLIOTHEQUE] "
                                                  "[--script ETAPES] [--shot PNG] [--printer NOM] "
                                                  "[--wizards DOSSIER] [--theme clair|sombre]"));
    }
    // Applied before the window is built, which thus starts with the right colours.
    if (!theme.isEmpty())
        ObtenirThemeDataModule()->AppliquerTheme(tasPaie, theme == QStringLiteral("sombre"), false);
    if (!imprimante.isEmpty()) {
        QELImprimantes::Imprimante().Printer().setPrinterName(imprimante);
        if (!QELImprimantes::Imprimante().Printer().isValid())
            throw EUsageConcepteur(QStringLiteral("Imprimante inconnue : ") + imprimante);
    }
    // These objects are destroyed in reverse order: the window goes first, while the dialogs it
    // points to, the library, the wizards, the message handler and the images still exist. Keep
    // the window last.
    CacheImagesConcepteur cache;
    MessagesConcepteur messages;
    AssistantsVeqtool assistantsVeqtool;
    BibliothequeConcepteur bibliotheque(greffons);
    TDialoguesEditionReponses dialogues;
    TFormEdition f;
    f.SetDialogues(&dialogues);
    f.setWindowState(Qt::WindowNoState);
    f.resize(1280, 900);
    f.show();
    // The simulated events and the captures need a window that is really on screen.
    if (!QTest::qWaitForWindowExposed(&f))
        throw EUsageConcepteur(QStringLiteral("La fenêtre ne s'affiche pas"));
    if (!fichier.isEmpty() && !f.OuvrirFichier(fichier))
        return 2;
    if (script.isEmpty() && capture.isEmpty() && assistants.isEmpty()) {
        // By hand: the designer is the user's until its window closes (it
        // asks about unsaved changes then, as in the console).
        std::printf("Concepteur ouvert : fermez sa fenêtre pour terminer.\n");
        // The loop below can last long, and a redirected output would hold the message back until
        // the end.
        std::fflush(stdout);
        // Sleeps between events instead of spinning. Closing only hides the window, which is a
        // local object, so it can still be listed afterwards.
        while (f.isVisible())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Lister(f);
        return 0;
    }
    // Steps are separated by semicolons and trimmed: "select-all; drag 10 0" plays two. A step
    // that raises ends the run, and the following ones are not played.
    for (const QString& etape : script.split(u';', Qt::SkipEmptyParts))
        Executer(f, dialogues, etape.trimmed());
    QApplication::processEvents();
    if (!assistants.isEmpty())
        CapturerAssistants(f, assistants);
    // Taken after the script and the wizards, so it shows the state they leave.
    if (!capture.isEmpty() && !f.grab().save(capture))
        throw EUsageConcepteur(QStringLiteral("Impossible d'écrire ") + capture);
    // Listed before the flag is forced below, so Enregistre tells whether the script left unsaved
    // changes.
    Lister(f);
    // The window closes without asking.
    f.SetEnregistre(true);
    return 0;
}
