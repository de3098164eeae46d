/*
 * Tests the start of the application, the French menus of text edits, and the loading and
 * unloading of rich text. The first test makes a full start and stop for each case, with
 * command-line switches and a registry value going in, and reads the outcome from the status, the
 * tracing state, the forced colour and the log. The rich text test changes a process-wide setting,
 * the registered converter, and withdraws it at the end.
 */
#include "ui/app/Demarrage.h"

#include "foundation/log/QELLog.h"
#include "ui/controls/DataModuleRTF.h"
#include "ui/controls/QELRichText.h"
#include "ui/macro/CouleurForcee.h"
#include "ui/tests/OutilsUI.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// Closes the trace-mode warning when it shows and counts it.
struct TFermerAvertissement
{
    // A modal box keeps the starting code from returning, so the box has to be closed from its own
    // event loop: the timer looks every 5 ms. The handler keeps a pointer to this object, which
    // must therefore stay where it was built.
    TFermerAvertissement()
    {
        QObject::connect(&Minuterie, &QTimer::timeout, [this] {
            // The cast gives null when no modal window is open or when it is no message box; a box
            // of another name is left alone.
            auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (boite == nullptr || boite->objectName() != u"BoiteModeTrace")
                return;
            Textes << boite->text();
            boite->button(QMessageBox::Ok)->click();
        });
        Minuterie.start(5);
    }
    QTimer Minuterie;
    QStringList Textes;
};

// Accepts both kinds of line end. A log that cannot be opened gives an empty list, the same as an
// empty log, and the caller treats both as a failure.
QStringList LignesDuLog()
{
    QFile log(QELLog::ObtenirNomFichierErreurEnCours());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

TEST(Demarrage, SwitchesAndRegistryDecideTracingWarningAndColour)
{
    DossierProcessus();
    struct TCas
    {
        const char* Nom;
        QStringList Arguments;
        const char* Tracer; // registry value
        bool Trace;
        bool Avertissement;
        TColor Couleur;
        int Statut;
    };
    // Adding /ONESHOT to /TRACER traces without the warning, while tracing set by the registry
    // does warn. Only the value 1 switches it on there. A colour that cannot be read leaves the
    // colour at 0 and gives status 2.
    const TCas cas[] = {
        {"nothing", {}, "", false, false, 0, 0},
        {"tracing without warning", {"/TRACER", "/ONESHOT"}, "", true, false, 0, 0},
        {"tracing from the registry", {}, "1", true, true, 0, 0},
        {"registry value other than 1", {}, "2", false, false, 0, 0},
        {"colour in lower case", {"/couleur=255"}, "", false, false, 255, 0},
        {"colour that is no integer", {"/COULEUR=abc"}, "", false, false, 0, 2},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Written in every turn, even as an empty text, so that no case inherits the value of the
        // one before.
        QELRegistre::Ecrire(HKEY_CURRENT_USER, QStringLiteral("Software\\VORNE-SELKA\\Global"),
                            QStringLiteral("Tracer"), QString::fromUtf8(c.Tracer));
        // Must exist before the start, which does not return while the warning is open.
        TFermerAvertissement avertissement;
        // The program's path comes first, as in argv, and the switches follow it.
        const int statut =
            QELDemarrage::DemarrerApplication(QStringList{QCoreApplication::applicationFilePath()} + c.Arguments);
        EXPECT_EQ(statut, c.Statut);
        EXPECT_EQ(QELLog::EstActive(), c.Trace);
        EXPECT_EQ(CouleurForcee(), c.Couleur);
        EXPECT_EQ(avertissement.Textes, c.Avertissement ? QStringList{QELDemarrage::MessageModeTrace} : QStringList());
        const QStringList log = LignesDuLog();
        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(log[0].contains(QStringLiteral(" Rapport d'erreurs ("))) << log[0].toStdString();
        // Exactly one such line in each turn: a start must write it once, and must not leave the
        // lines of earlier turns in the log it opens.
        EXPECT_EQ(log.filter(QStringLiteral("Compilé avec les directives suivantes : ")
                             + QELDemarrage::DirectivesCompilation())
                      .size(),
                  1);
        EXPECT_EQ(log.filter(QStringLiteral("Valeur de /COULEUR incorrecte")).size(), c.Statut != 0 ? 1 : 0);
        QELDemarrage::TerminerApplication();
    }
    EXPECT_TRUE(QELDemarrage::DirectivesCompilation().contains(QStringLiteral("DEBUG"))
                || QELDemarrage::DirectivesCompilation().contains(QStringLiteral("RELEASE")));
}

TEST(DataModuleRTF, TextEditMenusAreFrenchOnceInitialised)
{
    // Done before the menu is created, since the menu's texts are chosen when it is built.
    ASSERT_TRUE(ObtenirDataModuleRTF()->Initialiser());
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("texte"));
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    // Each text is cut down to its words: "&Copier\tCtrl+C" becomes "Copier", without the mnemonic
    // mark and the shortcut after the tab.
    QStringList textes;
    for (QAction* action : menu->actions())
        textes << action->text().remove(u'&').section(u'\t', 0, 0);
    EXPECT_TRUE(textes.contains(QStringLiteral("Copier"))) << textes.join(u'|').toStdString();
    EXPECT_TRUE(textes.contains(QStringLiteral("Coller"))) << textes.join(u'|').toStdString();
    TDataModuleRTF::LibererInstance();
}

TEST(QELRichText, PlainTextInAndOutRichTextThroughTheConverter)
{
    QTextEdit edit;
    QELRichText::ChargerRichEdit(&edit, QStringLiteral("Ligne 1\nLigne 2"));
    EXPECT_EQ(QELRichText::DechargerRichEdit(&edit), QStringLiteral("Ligne 1\nLigne 2"));
    // Without a converter, rich text is loaded as it is.
    QELRichText::ChargerRichEdit(&edit, QStringLiteral("{\\rtf1 Bonjour}"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("{\\rtf1 Bonjour}"));

    // A toy converter that knows a single form: 7 characters of opening, the text, and a closing
    // brace. "{\\rtf1 Bonjour}" loses its first 7 characters and its last one, which leaves
    // "Bonjour".
    struct TConvertisseur : IConvertisseurRTF
    {
        void Charger(QTextDocument& Document, const QString& Texte) override
        {
            Document.setPlainText(Texte.mid(7).chopped(1));
        }
        QString Decharger(const QTextDocument& Document) override
        {
            return u"{\\rtf1 " + Document.toPlainText() + u'}';
        }
    } convertisseur;
    // Registered by address, and the object is local, hence the call with nullptr before the test
    // returns.
    QELRichText::EnregistrerConvertisseur(&convertisseur);
    QELRichText::ChargerRichEdit(&edit, QStringLiteral("{\\rtf1 Bonjour}"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Bonjour"));
    EXPECT_EQ(QELRichText::DechargerRichEdit(&edit), QStringLiteral("{\\rtf1 Bonjour}"));
    // The edit held rich text just before. Loading plain text has to change that too, or unloading
    // would wrap "simple" in the converter's form.
    QELRichText::ChargerRichEdit(&edit, QStringLiteral("simple"));
    EXPECT_EQ(QELRichText::DechargerRichEdit(&edit), QStringLiteral("simple"));
    QELRichText::EnregistrerConvertisseur(nullptr);
}

} // namespace
