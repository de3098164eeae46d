// The external document-management program's stand-in (see
// ProgrammeZovozIvu.h for its switches). Without ZOVOZIVU_NOEUD it shows
// the plans in a window.

#include "standins/zovozivu/DialoguePlanClassement.h"
#include "standins/zovozivu/ProgrammeZovozIvu.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>

#include <memory>

int main(int argc, char* argv[])
{
    // Read before the application object exists, because it decides which kind to create: an
    // imposed choice needs no display, so QCoreApplication is enough.
    const std::optional<qint64> impose = TProgrammeZovozIvu::NoeudImpose();
    std::unique_ptr<QCoreApplication> application;
    if (impose)
        application = std::make_unique<QCoreApplication>(argc, argv);
    else
        application = std::make_unique<QApplication>(argc, argv);
    QString erreur;
    const int code = TProgrammeZovozIvu::Executer(
        application->arguments().mid(1),
        [&](const TPlansClassement& Plans) {
            // Trouver returns Id 0 for an identifier in none of the plans, which Executer answers
            // as a cancel.
            if (impose)
                return Plans.Trouver(*impose);
            TDialoguePlanClassement dialogue(Plans);
            dialogue.exec();
            return dialogue.NoeudChoisi();
        },
        erreur);
    // A cancel leaves this text empty and so shows nothing.
    if (!erreur.isEmpty()) {
        // The message box needs the QApplication created for the window case; stderr serves both
        // cases.
        QTextStream(stderr) << erreur << Qt::endl;
        if (!impose)
            QMessageBox::warning(nullptr, QStringLiteral("ZOVOZIVU"), erreur);
    }
    return code;
}
