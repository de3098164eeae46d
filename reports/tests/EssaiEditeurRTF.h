#pragma once
// The rich-text editor and its dialogs under test: comment files written in
// a folder of the test's own, the program's printer made for each test (a
// PDF file), the messages captured and answered, the dialogs made once
// freed at the end of each test, and an action run on a modal window once
// it shows.

#include "foundation/runtime/SysUtils.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/richtext/FormEditeurRTFEtendu.h"
#include "reports/richtext/RichTextEdit.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/forms/CreerFiches.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace qeltest {

// Runs Action on the modal window of that class once it shows (the next
// event loop turn that has one).
template <class TFenetre>
void PendantModal(std::function<void(TFenetre&)> Action)
{
    auto* minuterie = new QTimer();
    minuterie->setInterval(10);
    QObject::connect(minuterie, &QTimer::timeout, [minuterie, Action] {
        auto* f = qobject_cast<TFenetre*>(QApplication::activeModalWidget());
        if (!f)
            return;
        minuterie->stop();
        minuterie->deleteLater();
        Action(*f);
    });
    minuterie->start();
}

// The print dialog answered OK: the printer keeps the file the test gave.
class EditeurEssai : public TFormEditeurRTFEtendu
{
public:
    using TFormEditeurRTFEtendu::TFormEditeurRTFEtendu;
    QString FichierEnregistrement;
    int DialoguesImpression = 0;

protected:
    bool DialogueImpression(QPrinter&) override
    {
        ++DialoguesImpression;
        return true;
    }
    QString DemanderFichierEnregistrement() override { return FichierEnregistrement; }
};

class EssaiEditeurRTF : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        QELImprimantes::Initialiser();
    }
    void TearDown() override
    {
        LibererCreateurFiches();
        QELImprimantes::Finaliser();
    }

    QString Chemin(const QString& Nom) const { return Dossier.filePath(Nom); }
    QString Ecrire(const QString& Nom, const QByteArray& Octets) const
    {
        const QString chemin = Chemin(Nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Octets);
        return chemin;
    }
    static QByteArray Lire(const QString& Chemin)
    {
        QFile f(Chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Plain RTF text in Times 11: one paragraph a line.
    static QByteArray Rtf(const QByteArray& Corps)
    {
        return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs22 " + Corps + "}";
    }

    // The editor on that file, shown (not modal).
    EditeurEssai& Ouvrir(const QString& Fichier)
    {
        Editeur.emplace();
        Editeur->SetDocument(Fichier);
        Editeur->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&*Editeur));
        return *Editeur;
    }
    // Selects the first occurrence of Texte in the editor's text.
    void Selectionner(const QString& Texte)
    {
        TRichTextEdit& t = *Editeur->RichText();
        QTextCursor c = t.document()->find(Texte, 0, QTextDocument::FindCaseSensitively);
        ASSERT_FALSE(c.isNull()) << Texte.toStdString();
        t.setTextCursor(c);
    }

    QTemporaryDir Dossier;
    MessagesCaptures Messages;
    std::optional<EditeurEssai> Editeur;
};

} // namespace qeltest
