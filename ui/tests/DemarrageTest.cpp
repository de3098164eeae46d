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
    TFermerAvertissement()
    {
        QObject::connect(&Minuterie, &QTimer::timeout, [this] {
            auto* Boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (Boite == nullptr || Boite->objectName() != u"BoiteModeTrace")
                return;
            Textes << Boite->text();
            Boite->button(QMessageBox::Ok)->click();
        });
        Minuterie.start(5);
    }
    QTimer Minuterie;
    QStringList Textes;
};

QStringList LignesDuLog()
{
    QFile Log(QELLog::ObtenirNomFichierErreurEnCours());
    if (!Log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(Log.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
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
    const TCas Cas[] = {
        {"nothing", {}, "", false, false, 0, 0},
        {"tracing without warning", {"/TRACER", "/ONESHOT"}, "", true, false, 0, 0},
        {"tracing from the registry", {}, "1", true, true, 0, 0},
        {"registry value other than 1", {}, "2", false, false, 0, 0},
        {"colour in lower case", {"/couleur=255"}, "", false, false, 255, 0},
        {"colour that is no integer", {"/COULEUR=abc"}, "", false, false, 0, 2},
    };
    for (const TCas& c : Cas) {
        SCOPED_TRACE(c.Nom);
        QELRegistre::Ecrire(HKEY_CURRENT_USER, QStringLiteral("Software\\VORNE-SELKA\\Global"),
                            QStringLiteral("Tracer"), QString::fromUtf8(c.Tracer));
        TFermerAvertissement Avertissement;
        const int Statut =
            QELDemarrage::DemarrerApplication(QStringList{QCoreApplication::applicationFilePath()} + c.Arguments);
        EXPECT_EQ(Statut, c.Statut);
        EXPECT_EQ(QELLog::EstActive(), c.Trace);
        EXPECT_EQ(CouleurForcee(), c.Couleur);
        EXPECT_EQ(Avertissement.Textes, c.Avertissement ? QStringList{QELDemarrage::MessageModeTrace} : QStringList());
        const QStringList Log = LignesDuLog();
        ASSERT_FALSE(Log.isEmpty());
        EXPECT_TRUE(Log[0].contains(QStringLiteral(" Rapport d'erreurs ("))) << Log[0].toStdString();
        EXPECT_EQ(Log.filter(QStringLiteral("Compilé avec les directives suivantes : ")
                             + QELDemarrage::DirectivesCompilation())
                      .size(),
                  1);
        EXPECT_EQ(Log.filter(QStringLiteral("Valeur de /COULEUR incorrecte")).size(), c.Statut != 0 ? 1 : 0);
        QELDemarrage::TerminerApplication();
    }
    EXPECT_TRUE(QELDemarrage::DirectivesCompilation().contains(QStringLiteral("DEBUG"))
                || QELDemarrage::DirectivesCompilation().contains(QStringLiteral("RELEASE")));
}

TEST(DataModuleRTF, TextEditMenusAreFrenchOnceInitialised)
{
    ASSERT_TRUE(ObtenirDataModuleRTF()->Initialiser());
    QTextEdit Edit;
    Edit.setPlainText(QStringLiteral("texte"));
    std::unique_ptr<QMenu> Menu(Edit.createStandardContextMenu());
    QStringList Textes;
    for (QAction* Action : Menu->actions())
        Textes << Action->text().remove(u'&').section(u'\t', 0, 0);
    EXPECT_TRUE(Textes.contains(QStringLiteral("Copier"))) << Textes.join(u'|').toStdString();
    EXPECT_TRUE(Textes.contains(QStringLiteral("Coller"))) << Textes.join(u'|').toStdString();
    TDataModuleRTF::LibererInstance();
}

TEST(QELRichText, PlainTextInAndOutRichTextThroughTheConverter)
{
    QTextEdit Edit;
    QELRichText::ChargerRichEdit(&Edit, QStringLiteral("Ligne 1\nLigne 2"));
    EXPECT_EQ(QELRichText::DechargerRichEdit(&Edit), QStringLiteral("Ligne 1\nLigne 2"));
    // Without a converter, rich text is loaded as it is.
    QELRichText::ChargerRichEdit(&Edit, QStringLiteral("{\\rtf1 Bonjour}"));
    EXPECT_EQ(Edit.toPlainText(), QStringLiteral("{\\rtf1 Bonjour}"));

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
    } Convertisseur;
    QELRichText::EnregistrerConvertisseur(&Convertisseur);
    QELRichText::ChargerRichEdit(&Edit, QStringLiteral("{\\rtf1 Bonjour}"));
    EXPECT_EQ(Edit.toPlainText(), QStringLiteral("Bonjour"));
    EXPECT_EQ(QELRichText::DechargerRichEdit(&Edit), QStringLiteral("{\\rtf1 Bonjour}"));
    QELRichText::ChargerRichEdit(&Edit, QStringLiteral("simple"));
    EXPECT_EQ(QELRichText::DechargerRichEdit(&Edit), QStringLiteral("simple"));
    QELRichText::EnregistrerConvertisseur(nullptr);
}

} // namespace
