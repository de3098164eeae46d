/*
 * Holds three independent commands: sending a message, sealing a PDF and printing from the preview
 * window. Each reads its own arguments, then hands the work to the mail, signature or preview code
 * and prints the outcome. Wrong arguments and failed preparations go through Usage, which throws.
 * Only the mail command turns a failure into an exit status, because the sending functions return
 * a bool.
 */
#include "reports/veqtool/CommandesSortie.h"

#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"
#include "foundation/files/QelGestionFichier.h"
#include "reports/output/QELMail.h"
#include "reports/output/SignOriel.h"
#include "reports/pdf/QELPDF.h"
#include "reports/preview/FormPrevisuGen.h"
#include "reports/quickrep/QuickRep.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Marked noreturn because it always throws: callers can use it as a guard, and the code after the
// test may rely on the condition.
[[noreturn]] void Usage(const QString& Texte)
{
    throw Exception(Texte);
}

} // namespace

// Returns 0 when the message was sent and 1 when it was not. Only the recipient list is required;
// subject and text may be empty, and --attach may be repeated.
int EnvoyerMail(const QStringList& Arguments)
{
    QString a;
    QString sujet;
    QString texte;
    QStringList fichiers;
    QString journal;
    bool client = false;
    for (int i = 0; i < Arguments.size(); ++i) {
        const QString& nom = Arguments.at(i);
        // The one option without a value, so it is handled before the code that reads an option
        // with its value.
        if (nom == QStringLiteral("--client")) {
            client = true;
            continue;
        }
        // Skips program switches. The path in "--attach /tmp/a.pdf" is not affected, as it is
        // consumed together with its option.
        if (nom.startsWith(u'/'))
            continue;
        if (i + 1 >= Arguments.size())
            Usage(QStringLiteral("Argument inattendu : ") + nom);
        const QString valeur = Arguments.at(++i);
        if (nom == QStringLiteral("--to"))
            a = valeur;
        else if (nom == QStringLiteral("--sujet"))
            sujet = valeur;
        else if (nom == QStringLiteral("--texte"))
            texte = valeur;
        else if (nom == QStringLiteral("--attach"))
            fichiers << valeur;
        else if (nom == QStringLiteral("--log"))
            journal = valeur;
        else
            Usage(QStringLiteral("Argument inattendu : ") + nom);
    }
    if (a.isEmpty())
        Usage(QStringLiteral("Usage : veqtool mail --to LISTE --sujet S --texte T [--attach FICHIER]... [--client] "
                             "[--log FICHIER]"));
    // The failure's reasons go to a journal that the message names: the
    // one asked for, else one in the user's private temporary folder.
    const QFileInfo f(journal.isEmpty() ? RepertoireTemporaire() + QStringLiteral("veqtool_mail.rpt") : journal);
    if (!QELLog::CreerFichierLog(f.absolutePath(), f.fileName(), true))
        Usage(QStringLiteral("Impossible de créer le journal ") + f.absoluteFilePath());
    // The journal has to exist by now, since the failure message below names it as the place to
    // look.
    const bool envoye =
        client ? TQELMail::EnvoyerMAPI(a, sujet, texte, &fichiers) : TQELMail::EnvoyerSMTP(a, sujet, texte, &fichiers, false);
    if (envoye)
        std::printf("Message envoyé\n");
    else
        std::printf(
            "%s\n",
            qPrintable(
                QStringLiteral("Échec de l'envoi (voir le journal %1)").arg(QELLog::ObtenirNomFichierErreurEnCours())));
    return envoye ? 0 : 1;
}

// Takes the document as the first argument, then an optional password, and checks everything
// before sealing begins.
int ScellerPDF(const QStringList& Arguments)
{
    QString pdf;
    QString mdp;
    // The document comes first (an absolute path begins like a program switch).
    if (!Arguments.isEmpty() && !Arguments.first().startsWith(QStringLiteral("--")))
        pdf = Arguments.first();
    // Starts after the document when there was one; otherwise the first argument is examined like
    // the rest.
    for (int i = pdf.isEmpty() ? 0 : 1; i < Arguments.size(); ++i) {
        const QString& a = Arguments.at(i);
        if (a.startsWith(u'/'))
            continue;
        // Accepts only "-" as the value, so the password is read from standard input and never
        // appears on the command line.
        if (a == QStringLiteral("--mdp")) {
            if (i + 1 >= Arguments.size() || Arguments.at(i + 1) != QStringLiteral("-"))
                Usage(QStringLiteral("Le mot de passe se lit sur l'entrée standard : --mdp -"));
            ++i;
            QFile entree;
            if (!entree.open(stdin, QIODevice::ReadOnly))
                Usage(QStringLiteral("Entrée standard illisible"));
            // Takes one line of at most 4096 bytes and removes the line ending; spaces are kept as
            // part of the password. Without --mdp the password stays empty.
            mdp = QString::fromUtf8(entree.readLine(4096)).remove(u'\n').remove(u'\r');
        } else {
            Usage(QStringLiteral("Argument inattendu : ") + a);
        }
    }
    if (pdf.isEmpty())
        Usage(QStringLiteral("Usage : veqtool seal PDF [--mdp -]"));
    if (!SignatureDisponible())
        Usage(QStringLiteral("Aucun client de signature n'est installé."));
    ScellerDocumentPDF(pdf, QELPDF::MotDePasseProprietaire(), mdp);
    std::printf("Document scellé : %s\n", qPrintable(pdf));
    return 0;
}

// Builds three small reports, puts them in the preview window and prints them to the named queue,
// showing their titles during and after the printing.
int ApercuImprimer(const QStringList& Arguments)
{
    QString imprimante;
    int de = 0;
    int a = 0;
    // Arguments are read in pairs, name then value. A page bound that is absent or not a number is
    // 0.
    for (int i = 0; i + 1 < Arguments.size(); i += 2) {
        const QString& nom = Arguments.at(i);
        if (nom == QStringLiteral("--printer"))
            imprimante = Arguments.at(i + 1);
        else if (nom == QStringLiteral("--de"))
            de = Arguments.at(i + 1).toInt();
        else if (nom == QStringLiteral("--a"))
            a = Arguments.at(i + 1).toInt();
        else
            Usage(QStringLiteral("Argument inattendu : ") + nom);
    }
    if (imprimante.isEmpty())
        Usage(QStringLiteral("Usage : veqtool apercu-imprimer --printer NOM [--de N --a M]"));
    // Owns the reports and is declared before the window, which holds bare pointers to them: the
    // window is destroyed first.
    std::vector<std::unique_ptr<TQuickRep>> rapports;
    reports::TFormPrevisuGen fenetre;
    // Different lengths, 2, 3 and 1 lines, make the reports distinguishable in the printed result.
    for (const int pages : {2, 3, 1}) {
        auto r = std::make_unique<TQuickRep>();
        r->SetTitre(QStringLiteral("T"));
        r->SetNombreLignes(pages);
        // The band is only 2 units lower than the page body, so two of them cannot share a page
        // and each line takes its own.
        TQRBande& d = r->AjouterBande(rbDetail, r->Corps().height() - 2);
        d.Ajouter<TQRTexteDonnee>(QRectF(0, 0, 500, 16), [](TQuickRep& Q) -> QString {
            return QStringLiteral("T page %1").arg(Q.Ligne() + 1);
        });
        // The pointer is taken before the move; moving the unique_ptr does not change the report's
        // address.
        fenetre.ListeQuickReports().append(r.get());
        rapports.push_back(std::move(r));
    }
    fenetre.SetQuickRepActif(rapports.front().get());
    // The three reports start with the same title "T". This prints the title at the moment of the
    // call, and the loop at the end prints the one each report is left with, so any change made by
    // printing shows.
    fenetre.SurAvantImprimerEtat = [](int, TQuickRep& R) { std::printf("%s\n", qPrintable(R.Titre())); };
    // The queue is set on the dialog's printer before SortieImpression, which starts the printing.
    fenetre.FormChoixImpression()->PrintDialog().Imprimante.setPrinterName(imprimante);
    fenetre.SortieImpression(de, a);
    for (const auto& r : rapports)
        std::printf("apres : %s\n", qPrintable(r->Titre()));
    return 0;
}
