// veqtool: the report engine from the command line, for tests, benchmarks
// and by hand. Switches of the program ("/CRYPTER-", "/COMPRESSPDF-") go
// into the parameter string as the console's main puts them there.
//
//   veqtool qr-demo --db FILE --table T --group G --value V --out PDF
//                   [--export-text TXT] [--memo FILE] [--mdp P]
//       One group per value of G (each from a new page), a detail row per
//       row, the group's footer "Total <g> : <sum of V>" with its count, a
//       summary (with the lines of --memo), "Page n/N" on every page.
//   veqtool texte --titre T --lignes FILE --pdf OUT
//       The UI kit's text report of the file's lines (UTF-8).
//   veqtool galerie DIR
//       Pictures of the angled label (light and dark) for the screenshots.
//   veqtool pdf-selftest OUT [--log FILE]
//       Through the engine's PDF destination: a portrait page, then a
//       landscape one, an outline entry each, a word at each corner of the
//       page body; the engine's log line goes to FILE when given.
//   veqtool print-selftest --printer NAME [--log FILE]
//       The portrait page on that printer, the page body mapped into the
//       printer's printable rectangle.
//   veqtool dump FILE, veqtool roundtrip-enregistrements IN OUT
//       Band-report template files (CommandesVEQ.h).
//   veqtool roundtrip IN OUT [--compresser] [--indexer], veqtool format NAME,
//   veqtool draw FILE --out PDF, veqtool surface FILE PNG,
//   veqtool surface-demo FILE
//       The template loader and the design surface (CommandesSurface.h).
//   veqtool render STATE ... --dest pdf|count|pages|prevu|emf|print [--out PATH]
//       [--printer NAME]
//       A state printed by the report engine (CommandesRendu.h); print goes
//       to the queue named, or without one to the PDF file --out names.
//   veqtool preview [--alias ...] [--paginate] [--first-paged N] [--shot DIR] STATE...
//       The states shown by the preview component (CommandesPrevisualisation.h).
//   veqtool saisie STATE --alias ... [--page N] --taper "CODE=text;..." --fermer valider|jamais|demander-non
//       Typing into the data-entry page of a page-background state (CommandesSaisie.h).
//   veqtool designer [FILE] [/DLL:LIBRARY] [--script STEPS] [--shot PNG] [--printer NAME] [--wizards DIR]
//                    [--theme clair|sombre]
//       The report designer (CommandesConcepteur.h) with its plug-in library:
//       by hand until its window closes; with --script, --shot or --wizards
//       driven through QTest and ended (--wizards saves every wizard and
//       tool window).
//   veqtool rtf-text|rtf-roundtrip|rtf-pages|editeur ...
//       The rich-text commands (CommandesRTF.h).
//   veqtool mail --to LIST --sujet S --texte T [--attach FILE]... [--client] [--log FILE],
//   veqtool seal PDF [--mdp -]
//       Mail and sealing (CommandesSortie.h).
//   veqtool masque MASQUE --periode AAAAMM-AAAAMM ...
//       A document's title from its mask (CommandesMasque.h).
//   veqtool edition --dossier FILE.sqlite|mariadb:BASE --periode AAAAMM-AAAAMM ... demo...
//       Demo editions through the edition engine (CommandesEdition.h).
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/DataSet.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QELLog.h"
#include "foundation/process/QELParametre.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/engine/Destinations.h"
#include "reports/engine/IQRDemo.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/pdf/QELPDF.h"
#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/quickrep/ImpressionTexteQR.h"
#include "reports/quickrep/QuickRep.h"
#include "reports/quickrep/RapportDemoQR.h"
#include "reports/quickrep/TexteExportFilter.h"
#include "reports/quickrep/XLabel.h"
#include "reports/richtext/EditeurCommentairesRTF.h"
#include "reports/veqtool/CommandesConcepteur.h"
#include "reports/veqtool/CommandesEdition.h"
#include "reports/veqtool/CommandesMasque.h"
#include "reports/veqtool/CommandesPrevisualisation.h"
#include "reports/veqtool/CommandesRendu.h"
#include "reports/veqtool/CommandesSaisie.h"
#include "reports/veqtool/CommandesSurface.h"
#include "reports/veqtool/CommandesVEQ.h"
#include "reports/veqtool/CommandesRTF.h"
#include "reports/veqtool/CommandesSortie.h"
#include "ui/forms/CreerFiches.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <map>

namespace {

class EUsage : public Exception
{
public:
    using Exception::Exception;
};

// The options "--name value" after the command.
std::map<QString, QString> LireOptions(const QStringList& Arguments, int Debut)
{
    std::map<QString, QString> options;
    for (int i = Debut; i < Arguments.size(); ++i) {
        const QString& a = Arguments.at(i);
        if (a.startsWith(u'/'))
            continue; // a program switch, read from the parameter string
        if (!a.startsWith(QStringLiteral("--")) || i + 1 >= Arguments.size())
            throw EUsage(QStringLiteral("Argument inattendu : ") + a);
        options[a.mid(2)] = Arguments.at(++i);
    }
    return options;
}

QString Option(const std::map<QString, QString>& Options, const QString& Nom, bool Obligatoire = true)
{
    const auto it = Options.find(Nom);
    if (it == Options.end()) {
        if (Obligatoire)
            throw EUsage(QStringLiteral("Option manquante : --") + Nom);
        return QString();
    }
    return it->second;
}

// A table or column name given on the command line goes into the statement:
// only plain names are accepted.
QString Identifiant(const QString& Nom)
{
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    if (!simple.match(Nom).hasMatch())
        throw EUsage(QStringLiteral("Nom de table ou de colonne invalide : \"%1\"").arg(Nom));
    return Nom;
}

QStringList LireLignes(const QString& Fichier)
{
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw EUsage(QStringLiteral("Impossible de lire \"%1\" : %2").arg(Fichier, f.errorString()));
    QString texte = QString::fromUtf8(f.readAll());
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (texte.endsWith(u'\n'))
        texte.chop(1);
    return texte.split(u'\n');
}

int QrDemo(const std::map<QString, QString>& Options)
{
    const QString table = Identifiant(Option(Options, QStringLiteral("table")));
    const QString groupe = Identifiant(Option(Options, QStringLiteral("group")));
    const QString valeur = Identifiant(Option(Options, QStringLiteral("value")));
    const QString sortie = Option(Options, QStringLiteral("out"));
    const QString texte = Option(Options, QStringLiteral("export-text"), false);
    const QString memo = Option(Options, QStringLiteral("memo"), false);

    TQELMoteurSQLite::EnregistrerClasse();
    // An absolute path: the data layer reads a bare name as a server.
    const QFileInfo fichierBase(Option(Options, QStringLiteral("db")));
    if (!fichierBase.isFile())
        throw EUsage(QStringLiteral("Base introuvable : ") + fichierBase.filePath());
    auto base = QELBdd::CreerConnexion(fichierBase.absoluteFilePath(), QStringLiteral("DEMO"), true);
    auto requete = QELBdd::CreerRequete(
        base.get(), QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(groupe, valeur, table), true);
    TQuickRep rapport;
    rapport.SetDataSet(requete.get());
    ConstruireRapportDemo(rapport, table, groupe, valeur, memo.isEmpty() ? QStringList() : LireLignes(memo));
    rapport.Preparer();
    rapport.ExporterPDF(sortie, Option(Options, QStringLiteral("mdp"), false));
    if (!texte.isEmpty()) {
        TTexteExportFilter filtre(texte);
        rapport.Exporter(filtre);
    }
    std::printf("Pages : %d\n", rapport.NbPages());
    return 0;
}

int Texte(const std::map<QString, QString>& Options)
{
    const QStringList lignes = LireLignes(Option(Options, QStringLiteral("lignes")));
    auto rapport = TFormQRTexte::Creer(Option(Options, QStringLiteral("titre")), lignes);
    rapport->ExporterPDF(Option(Options, QStringLiteral("pdf")), Option(Options, QStringLiteral("mdp"), false));
    std::printf("Pages : %d\n", rapport->NbPages());
    return 0;
}

int Galerie(const QString& Dossier)
{
    QDir().mkpath(Dossier);
    for (const bool sombre : {false, true}) {
        ObtenirThemeDataModule()->AppliquerTheme(tasPaie, sombre, false);
        QWidget fond;
        fond.setAutoFillBackground(true);
        fond.resize(760, 260);
        int x = 10;
        for (const int angle : {0, 30, 90, -45, 180, -120}) {
            auto* l = new TXLabel(&fond);
            QFont police = l->font();
            police.setPointSize(14);
            l->setFont(police);
            l->SetCaption(QStringLiteral("Copie %1°").arg(angle));
            l->SetRelief(angle % 60 == 0);
            l->SetCouleurTexte(QColor(200, 30, 30));
            l->SetAngle(angle);
            l->move(x, 20);
            x += l->width() + 16;
        }
        const QString nom =
            QDir(Dossier).filePath(sombre ? QStringLiteral("xlabel_sombre.png") : QStringLiteral("xlabel_clair.png"));
        if (!fond.grab().save(nom))
            throw EUsage(QStringLiteral("Impossible d'écrire ") + nom);
        std::printf("%s\n", qPrintable(nom));
    }
    return 0;
}

// The log of the engine's lines, when asked for.
void OuvrirJournal(const std::map<QString, QString>& Options)
{
    const QString journal = Option(Options, QStringLiteral("log"), false);
    if (journal.isEmpty())
        return;
    const QFileInfo f(journal);
    if (!QELLog::CreerFichierLog(f.absolutePath(), f.fileName(), true))
        throw EUsage(QStringLiteral("Impossible de créer le journal ") + journal);
}

// A word at each corner of the page body and the page's name in its
// middle.
void DessinerPageTest(QPainter& P, const QRect& Corps, const QString& Nom)
{
    QFont police;
    police.setFamilies({QStringLiteral("Arial")});
    police.setPixelSize(16);
    P.setFont(police);
    P.setPen(Qt::black);
    P.drawText(Corps, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("NordOuest"));
    P.drawText(Corps, Qt::AlignRight | Qt::AlignTop, QStringLiteral("NordEst"));
    P.drawText(Corps, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("SudOuest"));
    P.drawText(Corps, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("SudEst"));
    P.drawText(Corps, Qt::AlignCenter, Nom);
}

int PdfSelftest(const QString& Sortie, const std::map<QString, QString>& Options)
{
    OuvrirJournal(Options);
    TWPPDFPrinterOrientable& pdf = QELImprimantes::PDFPartage();
    pdf.SetFileName(QFileInfo(Sortie).absoluteFilePath());
    pdf.SetTitre(QStringLiteral("Auto-test PDF"));
    const auto page = [&pdf](const QString& Nom) {
        pdf.CreerSignet(Nom);
        const int m = pdf.Marge();
        DessinerPageTest(*CanvasDestination(diPDF),
                         QRect(m, m, pdf.LargeurPageEnCours() - 2 * m, pdf.HauteurPageEnCours() - 2 * m), Nom);
    };
    DebutDocumentDestination(diPDF, QPageLayout::Portrait, QString());
    page(QStringLiteral("Portrait"));
    pdf.SetOrientation(QPageLayout::Landscape);
    NouvellePageDestination(diPDF);
    page(QStringLiteral("Paysage"));
    FinDocumentDestination(diPDF);
    std::printf("%s\n", qPrintable(pdf.FileName()));
    return 0;
}

int PrintSelftest(const std::map<QString, QString>& Options)
{
    OuvrirJournal(Options);
    TImprimante& imprimante = QELImprimantes::Imprimante();
    imprimante.Printer().setPrinterName(Option(Options, QStringLiteral("printer")));
    if (!imprimante.Printer().isValid())
        throw EUsage(QStringLiteral("Imprimante inconnue : ") + Option(Options, QStringLiteral("printer")));
    DebutDocumentDestination(diImprimante, QPageLayout::Portrait, QStringLiteral("Auto-test impression"));
    QPainter& p = *CanvasDestination(diImprimante);
    // The page body (748 × 1078 at 96 dpi) into the printable rectangle.
    const TInfosMargesImp& marges = imprimante.InfosMargesImp();
    p.translate(marges.Page.Left, marges.Page.Top);
    p.scale(marges.Largeur / 748.0, marges.Hauteur / 1078.0);
    DessinerPageTest(p, QRect(0, 0, 748, 1078), QStringLiteral("Portrait"));
    FinDocumentDestination(diImprimante);
    std::printf("%s\n", qPrintable(imprimante.Printer().printerName()));
    return 0;
}

int Executer(const QStringList& Arguments)
{
    if (Arguments.size() < 2)
        throw EUsage(QStringLiteral(
            "Usage : veqtool "
            "qr-demo|texte|galerie|pdf-selftest|print-selftest|dump|roundtrip|roundtrip-"
            "enregistrements|format|draw|surface|surface-demo|render|preview|saisie|designer|mail|seal|masque|edition|rtf-text|rtf-roundtrip|rtf-pages|editeur ..."));
    const QString commande = Arguments.at(1);
    if (int resultat = 0; CommandesRTF::Executer(Arguments, resultat))
        return resultat;
    if (commande == QStringLiteral("qr-demo"))
        return QrDemo(LireOptions(Arguments, 2));
    if (commande == QStringLiteral("texte"))
        return Texte(LireOptions(Arguments, 2));
    if (commande == QStringLiteral("galerie") && Arguments.size() == 3)
        return Galerie(Arguments.at(2));
    if (commande == QStringLiteral("pdf-selftest") && Arguments.size() >= 3)
        return PdfSelftest(Arguments.at(2), LireOptions(Arguments, 3));
    if (commande == QStringLiteral("print-selftest"))
        return PrintSelftest(LireOptions(Arguments, 2));
    if (commande == QStringLiteral("dump"))
        return DumpVEQ(Arguments.mid(2));
    if (commande == QStringLiteral("roundtrip-enregistrements"))
        return RoundtripVEQ(Arguments.mid(2));
    if (commande == QStringLiteral("roundtrip"))
        return RoundtripSurfaceVEQ(Arguments.mid(2));
    if (commande == QStringLiteral("format"))
        return FormatEtatVEQ(Arguments.mid(2));
    if (commande == QStringLiteral("draw"))
        return DessinerVEQ(Arguments.mid(2));
    if (commande == QStringLiteral("surface"))
        return SurfaceVEQ(Arguments.mid(2));
    if (commande == QStringLiteral("surface-demo"))
        return ModeleDemoVEQ(Arguments.mid(2));
    if (commande == QStringLiteral("render"))
        return RenduVEQ(Arguments.mid(2));
    if (commande == QStringLiteral("preview"))
        return PrevisualisationVEQ(Arguments.mid(2));
    if (commande == QStringLiteral("saisie"))
        return SaisieVEQ(Arguments.mid(2));
    if (commande == QStringLiteral("designer"))
        return ConcepteurVEQ(Arguments.mid(2));
    if (commande == QStringLiteral("mail"))
        return EnvoyerMail(Arguments.mid(2));
    if (commande == QStringLiteral("seal"))
        return ScellerPDF(Arguments.mid(2));
    if (commande == QStringLiteral("apercu-imprimer"))
        return ApercuImprimer(Arguments.mid(2));
    if (commande == QStringLiteral("masque"))
        return TitreMasque(Arguments.mid(2));
    if (commande == QStringLiteral("edition"))
        return EditionDemo(Arguments.mid(2));
    throw EUsage(QStringLiteral("Commande inconnue : ") + commande);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QELParametre::Initialiser(app.arguments());
    QELPDF::Initialiser();
    QELLog::Initialiser();
    QELImprimantes::Initialiser();
    TPrinterPrevu::Initialiser();
    // "*TIQRDemo|N" states: the demo report over N rows.
    TListeIntegrationQR::Initialiser();
    TClassesIQR::Enregistrer<TIQRDemo>(TIQRDemo::NomClasse);
    // The preview's comments (F3) in the rich-text editor.
    TEditeurCommentairesRTF editeurCommentaires;
    EditeurCommentaires::Enregistrer(&editeurCommentaires);
    int resultat = 1;
    try {
        resultat = Executer(app.arguments());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(MessageDe(e)));
        resultat = 1;
    }
    // The dialogs made once (the editor's) while the application is there.
    LibererCreateurFiches();
    EditeurCommentaires::Enregistrer(nullptr);
    TClassesIQR::Retirer(TIQRDemo::NomClasse);
    TListeIntegrationQR::Finaliser();
    TPrinterPrevu::Finaliser();
    QELImprimantes::Finaliser();
    QELLog::Finaliser();
    QELPDF::Finaliser();
    QELParametre::Finaliser();
    return resultat;
}
