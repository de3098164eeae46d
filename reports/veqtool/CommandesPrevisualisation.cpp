/*
 * Runs the preview component from the command line. The options are read in full first, then the
 * aliases are opened, the states queued, loaded and, on request, paginated. From there control
 * takes one of two ways: ExecuterSorties sends the states to the requested outputs without showing
 * the window, following the run through the form's callbacks, or the window is shown, its page
 * counts printed and its pictures saved. The printers of QELImprimantes are shared objects, set
 * before the run and read back by the callbacks.
 */
#include "reports/veqtool/CommandesPrevisualisation.h"

#include "data/database/QELDataBase.h"
#include "foundation/runtime/Exception.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/preview/FormChoixEtats.h"
#include "reports/preview/GrilleEtiquettes.h"
#include "reports/preview/Previsualisation.h"
#include "reports/veqtool/CommandesRendu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Reports itself as "EUsage" whatever its C++ name. It is thrown for bad arguments and also for
// failures while running, such as a picture that cannot be written.
class EUsagePrevisu : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EUsage"); }
};

// What the command line asked for; the defaults stand for a switch not given.
struct OptionsPrevisu
{
    QStringList Etats;
    QStringList Alias;
    bool Paginer = false;
    int PremierEtatPagine = 0;
    QString Captures;
    // The outputs.
    QStringList Sorties;
    int Copies = 1;
    QString Imprimante;
    QString MotDePasse;
    QString Tampon;
    QString FichierTampons;
    QString Dissocier;
    QString Pdf;
    // --dissocier is enough by itself to choose the outputs, since ChoixSorties adds the PDF for
    // it.
    bool AvecSorties() const { return !Sorties.isEmpty() || !Dissocier.isEmpty(); }
};

// Used both ways: from name to value in ChoixSorties, from value to name in NomSortie. The names
// are in capitals because --sortie is put in capitals before the search, and the order decides
// which name NomSortie gives for a set holding several values.
const QList<std::pair<QString, TChoixUtilImpression>> NomsSorties = {
    {QStringLiteral("IMPRIMER"), cuiImprimer},
    {QStringLiteral("GEDAUTO"), cuiGEDAuto},
    {QStringLiteral("GEDMANUELLE"), cuiGEDManuelle},
    {QStringLiteral("GEDPARAM"), cuiGEDParam},
    {QStringLiteral("EMAIL"), cuiEMail},
    {QStringLiteral("PDF"), cuiPDF},
};

OptionsPrevisu LireOptionsPrevisu(const QStringList& Arguments)
{
    OptionsPrevisu o;
    for (int i = 0; i < Arguments.size(); ++i) {
        const QString& a = Arguments.at(i);
        // The one switch without a value, so it has to be handled before the value of the others
        // is taken.
        if (a == QStringLiteral("--paginate")) {
            o.Paginer = true;
            continue;
        }
        // States and switches may be mixed in any order; the states keep the order in which they
        // were given.
        if (!a.startsWith(QStringLiteral("--"))) {
            o.Etats << a;
            continue;
        }
        if (i + 1 >= Arguments.size())
            throw EUsagePrevisu(QStringLiteral("Valeur manquante après ") + a);
        const QString v = Arguments.at(++i);
        if (a == QStringLiteral("--alias")) {
            o.Alias << v;
        } else if (a == QStringLiteral("--first-paged")) {
            bool ok = false;
            // toInt gives 0 for a text that is no number, which the range test would accept: only
            // the flag tells "abc" from "0".
            o.PremierEtatPagine = v.toInt(&ok);
            if (!ok || o.PremierEtatPagine < 0)
                throw EUsagePrevisu(QStringLiteral("Numéro d'état invalide : ") + v);
        } else if (a == QStringLiteral("--shot")) {
            o.Captures = v;
        } else if (a == QStringLiteral("--sortie")) {
            // "pdf,,email" gives PDF and EMAIL, the empty part being dropped. A second --sortie
            // replaces the first, unlike --alias, which adds up.
            o.Sorties = v.toUpper().split(u',', Qt::SkipEmptyParts);
        } else if (a == QStringLiteral("--copies")) {
            bool ok = false;
            o.Copies = v.toInt(&ok);
            if (!ok || o.Copies < 1 || o.Copies > 999)
                throw EUsagePrevisu(QStringLiteral("Nombre de copies invalide : ") + v);
        } else if (a == QStringLiteral("--printer")) {
            o.Imprimante = v;
        } else if (a == QStringLiteral("--mdp")) {
            o.MotDePasse = v;
        } else if (a == QStringLiteral("--tampon")) {
            o.Tampon = v;
        } else if (a == QStringLiteral("--tampons")) {
            o.FichierTampons = v;
        } else if (a == QStringLiteral("--dissocier")) {
            o.Dissocier = v;
        } else if (a == QStringLiteral("--pdf")) {
            o.Pdf = v;
        } else {
            throw EUsagePrevisu(QStringLiteral("Option inconnue : ") + a);
        }
    }
    if (o.Etats.isEmpty())
        throw EUsagePrevisu(QStringLiteral("Usage : veqtool preview [--alias NOM=FICHIER.sqlite|NOM=mariadb:BASE] "
                                           "[--paginate] [--first-paged N] [--shot DOSSIER] [--sortie CHOIX,...] "
                                           "[--copies N] [--printer NOM] [--mdp P] [--tampon CODE --tampons "
                                           "FICHIER.sqlite] [--dissocier DOSSIER] [--pdf FICHIER] ETAT..."));
    if (!o.Tampon.isEmpty() && o.FichierTampons.isEmpty())
        throw EUsagePrevisu(QStringLiteral("Option manquante : --tampons"));
    return o;
}

// A file state's path made absolute; a fixed-layout state ("*Classe") as is.
QString EtatAbsolu(const QString& Etat)
{
    if (Etat.startsWith(u'*'))
        return Etat;
    // Only the part before the first ";" is a path. The rest is put back unchanged: "a.qr;x" run
    // from /tmp becomes "/tmp/a.qr;x".
    const qsizetype p = Etat.indexOf(u';');
    const QString fichier = p < 0 ? Etat : Etat.left(p);
    return QFileInfo(fichier).absoluteFilePath() + (p < 0 ? QString() : Etat.mid(p));
}

// The caption of a state, without directory or parameters: "*Fiche|2" gives "Fiche" and
// "etats/paie.qr;x" gives "paie.qr".
QString Libelle(const QString& Etat)
{
    if (Etat.startsWith(u'*'))
        return Etat.mid(1).section(u'|', 0, 0);
    return QFileInfo(Etat.section(u';', 0, 0)).fileName();
}

// The format is always PNG, whatever the file's extension; a failed write throws, so it ends the
// command instead of passing unnoticed.
void Enregistrer(const QImage& Image, const QString& Fichier)
{
    if (!Image.save(Fichier, "PNG"))
        throw EUsagePrevisu(QStringLiteral("Impossible d'écrire ") + Fichier);
}

QImage PageAffichee()
{
    const TPrinterPrevu& prevu = TPrinterPrevu::Visible();
    const bool paysage = prevu.Orientation() == QPageLayout::Landscape;
    // The same two sides either way, swapped for a landscape page, so the drawing fills the
    // picture without changing its proportions from one orientation to the other.
    QImage image(paysage ? 1078 : 748, paysage ? 748 : 1078, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, which would show wherever the page draws nothing.
    image.fill(Qt::white);
    QPainter p(&image);
    prevu.DessinerPage(p, QRectF(0, 0, image.width(), image.height()));
    return image;
}

// Several outputs can be combined: "--sortie IMPRIMER" with --dissocier gives the printer and the
// PDF. An unknown name throws instead of being left out.
TChoixUtilImpressions ChoixSorties(const OptionsPrevisu& o)
{
    TChoixUtilImpressions choix;
    for (const QString& nom : o.Sorties) {
        const auto it =
            std::find_if(NomsSorties.begin(), NomsSorties.end(), [&nom](const auto& n) { return n.first == nom; });
        if (it == NomsSorties.end())
            throw EUsagePrevisu(QStringLiteral("Sortie inconnue : ") + nom);
        choix.Ajouter(it->second);
    }
    if (!o.Dissocier.isEmpty())
        choix.Ajouter(cuiPDF);
    return choix;
}

// Gives the first name, in the order of the table, whose value is in the set, and "AUCUNE" when
// none is.
QString NomSortie(TChoixUtilImpressions Choix)
{
    for (const auto& [nom, c] : NomsSorties)
        if (Choix.Contient(c))
            return nom;
    return QStringLiteral("AUCUNE");
}

// The outputs run as an automatic choice, one line per output.
int ExecuterSorties(const OptionsPrevisu& o, TFormPrev& Fenetre, std::vector<std::unique_ptr<TQELDataBase>>& Bases)
{
    // Comes first so that a misspelt output is refused before a base is opened or a shared printer
    // changed.
    const TChoixUtilImpressions choix = ChoixSorties(o);
    if (!o.FichierTampons.isEmpty()) {
        // The connection joins the caller's list, which outlives the window; the window itself
        // only gets a raw pointer.
        Bases.push_back(OuvrirAliasRendu(QStringLiteral("TAMPONS=") + o.FichierTampons));
        Fenetre.SetBaseTampons(Bases.back().get());
    }
    if (!o.Imprimante.isEmpty()) {
        QPrinter& p = QELImprimantes::Imprimante().Printer();
        p.setPrinterName(o.Imprimante);
        // Checked after the name is set, as this is how QPrinter tells that the system has no such
        // printer.
        if (!p.isValid())
            throw EUsagePrevisu(QStringLiteral("Imprimante inconnue : ") + o.Imprimante);
    }
    if (!o.Pdf.isEmpty())
        QELImprimantes::PDFPartage().SetFileName(QFileInfo(o.Pdf).absoluteFilePath());
    Fenetre.SetChoixAutoImpression(choix);
    if (!o.Dissocier.isEmpty()) {
        // The PDF files first go to a working directory of fixed name; the same name is used after
        // the run to find them and copy them to the requested place.
        Fenetre.SetDissocierLesDocumentsPDF(true);
        Fenetre.SetRepertoirePDF(QStringLiteral("ExportPDF"));
    }
    TFormChoixEtats& dialogue = Fenetre.FormChoixEtats();
    dialogue.SetMotDePasse(o.MotDePasse);
    // The dialog is only initialised: the copies and the watermark go in
    // when it is.
    dialogue.SurAfficher = [&dialogue, &o] {
        dialogue.SetNbCopies(o.Copies);
        dialogue.SetTampon(o.Tampon);
    };
    // Shared by the callbacks below: the first one notes the output chosen, the last one prints
    // it. They are held by reference and so must live until Imprimer returns.
    QString sortie;
    QString progression;
    Fenetre.SurApresChoixEtats = [&sortie](TFormPrev&, TDestinationImpression&, TChoixUtilImpressions Choix) {
        sortie = NomSortie(Choix);
    };
    Fenetre.SurAvantImprimerEtat = [&progression](TFormPrev& F) {
        // The callback can come several times with the same text; a line is printed only when the
        // text changes, and only for a text that begins with "Impression".
        if (F.TexteProgression() != progression) {
            progression = F.TexteProgression();
            if (progression.startsWith(QStringLiteral("Impression")))
                std::printf("progression=%s\n", qPrintable(progression));
        }
    };
    Fenetre.SurApresImprimerLesEtats = [&sortie, &o](TFormPrev&, TDestinationImpression Destination) {
        // A printer's name when the output went to the printer, the working directory for separate
        // PDF files, otherwise the file name held by the shared PDF printer.
        const QString fichier = Destination == diImprimante ? QELImprimantes::Imprimante().Printer().printerName()
            : !o.Dissocier.isEmpty() && sortie == QStringLiteral("PDF") ? QStringLiteral("ExportPDF")
                                                                        : QELImprimantes::PDFPartage().FileName();
        std::printf("sortie=%s fichier=%s\n", qPrintable(sortie), qPrintable(fichier));
        // Standard output is buffered when it goes to a file or a pipe; flushing brings the line
        // out as soon as this output is done.
        std::fflush(stdout);
    };
    const TResultatImpression resultat = Fenetre.Imprimer();
    if (!o.Dissocier.isEmpty()) {
        // The two parts are joined as they stand, with no separator added between them.
        const QDir export_(Fenetre.RepertoireSortie() + QStringLiteral("ExportPDF"));
        const QDir cible(o.Dissocier);
        if (!cible.mkpath(QStringLiteral(".")))
            throw EUsagePrevisu(QStringLiteral("Impossible de créer ") + o.Dissocier);
        for (const QString& f : export_.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
            // QFile::copy refuses to overwrite, so a file left by an earlier run is removed first.
            // The result is ignored because the file is usually absent; if one stays in place, the
            // copy fails and throws.
            QFile::remove(cible.filePath(f));
            if (!QFile::copy(export_.filePath(f), cible.filePath(f)))
                throw EUsagePrevisu(QStringLiteral("Impossible d'écrire ") + cible.filePath(f));
            std::printf("fichier=%s\n", qPrintable(cible.filePath(f)));
        }
    }
    // The outcome is told by this line alone: the exit code is 0 even for a cancelled run.
    std::printf("resultat=%d\n", static_cast<int>(resultat));
    return 0;
}

} // namespace

int PrevisualisationVEQ(const QStringList& Arguments)
{
    const OptionsPrevisu o = LireOptionsPrevisu(Arguments);
    CacheImagesRendu cache;
    // Declared before the preview so that the connections are closed only after it is destroyed.
    std::vector<std::unique_ptr<TQELDataBase>> bases;
    for (const QString& a : o.Alias)
        bases.push_back(OuvrirAliasRendu(a));
    TPrevisualisationGenerique prev;
    // Nobody is there to cancel: the states load and paginate without the
    // progress sheet.
    prev.SetAfficherProgression(false);
    prev.SetNumPremierEtatPagine(o.PremierEtatPagine);
    for (const QString& e : o.Etats)
        prev.AjouterEtat(Libelle(e), EtatAbsolu(e));
    if (!prev.ChargerLesEtats())
        throw EUsagePrevisu(QStringLiteral("Aucun état à prévisualiser"));
    // Without --paginate the second test is not evaluated and nothing is paginated; with it, any
    // result other than riDocImprimes stops the command.
    if (o.Paginer && prev.Paginer(false) != riDocImprimes)
        throw EUsagePrevisu(QStringLiteral("Pagination interrompue"));
    TFormPrev& fenetre = prev.Moniteur();
    // Leaves before the window is shown; the captures below therefore belong to the display way
    // only.
    if (o.AvecSorties())
        return ExecuterSorties(o, fenetre, bases);
    fenetre.resize(1200, 900);
    prev.Afficher();
    // No event loop runs in this function: pending layout and paint events are delivered here,
    // before the counters are read and the window is captured.
    QApplication::processEvents();
    for (int i = 0; i < fenetre.NbEtats(); ++i)
        std::printf("etat=%d NbPagesReel=%d NumeroPage=%d NbPages=%d libelle=%s\n", i + 1,
                    fenetre.Moteur(i).NbPagesReel(), prev.NumeroPage(i), prev.NbPages(i),
                    qPrintable(fenetre.NomEtats().at(i)));
    if (!o.Captures.isEmpty()) {
        const QDir dossier(o.Captures);
        if (!dossier.mkpath(QStringLiteral(".")))
            throw EUsagePrevisu(QStringLiteral("Impossible de créer ") + o.Captures);
        Enregistrer(fenetre.grab().toImage(), dossier.filePath(QStringLiteral("fenetre.png")));
        Enregistrer(PageAffichee(), dossier.filePath(QStringLiteral("page.png")));
        // The thumbnails are captured only for a paginated run, so without --paginate at most two
        // pictures are asked for here.
        if (fenetre.PaginationEffectuee())
            Enregistrer(fenetre.GrilleEtiquettes().grab().toImage(), dossier.filePath(QStringLiteral("vignettes.png")));
    }
    fenetre.close();
    return 0;
}
