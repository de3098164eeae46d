/*
 * Runs the template commands that need the design surface: each checks its arguments, builds or
 * loads a TCFenetre, then prints it, photographs it or saves it. Commands that load a file first
 * open the picture cache, which has to outlive the surface. Every failure found here is thrown as
 * an exception for the caller to report, so a normal return is 0.
 */
#include "reports/veqtool/CommandesSurface.h"

#include "foundation/runtime/Exception.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CFenetre.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/CShape.h"
#include "reports/engine/ChargerVEQ.h"
#include "reports/engine/Destinations.h"
#include "reports/engine/ListeImages.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"

#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

// Raised for a wrong argument count and also for a picture that cannot be written; main's handler
// prints the message and exits with 1.
class EUsageSurface : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EUsage"); }
};

// Components print on the shared PDF writer.
class MoteurOutil : public IMoteurComposants
{
public:
    TWPPDFPrinterOrientable* PDFPropre() const override { return nullptr; }
};

// Every component of the surface, bands first on each band.
void ModeConception(TCFenetre& F)
{
    TListeComposants l;
    // Page background and components outside the bands are passed in as well, so they change mode
    // along with those on the bands.
    TCFenetre::ClasserComposants(l, true, F.FondDePage(), &F.HorsBandes());
    // Positions in TListeComposants run from 1 to NbComposants() inclusive, not from 0.
    for (int i = 1; i <= l.NbComposants(); ++i)
        l.LComposant(i)->SetModeConception(true);
    l.ToutEffacer();
}

// The picture cache lives for the command.
struct CacheImages
{
    // Tied to scope so that the cache is finalised on an exception too. Declare it before the
    // surface: locals are destroyed in reverse order, so the surface goes first.
    CacheImages() { TListeImages::Initialiser(); }
    ~CacheImages() { TListeImages::Finaliser(); }
};

} // namespace

int FormatEtatVEQ(const QStringList& Arguments)
{
    if (Arguments.size() != 1)
        throw EUsageSurface(QStringLiteral("Usage : veqtool format NOM"));
    // Indexed directly by the result of DetecterFormatEtat, so the order must follow its values: 0
    // gives feInconnu, 4 gives fePDF.
    static const char* const Noms[] = {"feInconnu", "feVEQ", "feExcel", "feWord", "fePDF", "feCmt", "feQuickRep"};
    std::printf("%s\n", Noms[DetecterFormatEtat(Arguments.at(0))]);
    return 0;
}

int DessinerVEQ(const QStringList& Arguments)
{
    // The option is recognised in second place only: "--out PDF FILE" has three arguments but is
    // refused.
    if (Arguments.size() != 3 || Arguments.at(1) != QStringLiteral("--out"))
        throw EUsageSurface(QStringLiteral("Usage : veqtool draw FICHIER --out PDF"));
    CacheImages cache;
    TCFenetre f;
    f.RecupererSurFeuille(Arguments.at(0));
    TWPPDFPrinterOrientable& pdf = QELImprimantes::PDFPartage();
    // The writer is shared by the program, so its file name and title are set for this document
    // before it is begun.
    pdf.SetFileName(QFileInfo(Arguments.at(2)).absoluteFilePath());
    pdf.SetTitre(f.Informations().NomEtat());
    MoteurOutil moteur;
    DebutDocumentDestination(diPDF, f.Orientation() ? QPageLayout::Landscape : QPageLayout::Portrait, QString());
    try {
        TListeComposants liste;
        TCFenetre::ClasserComposants(liste, true, f.FondDePage(), &f.HorsBandes());
        for (int i = 1; i <= liste.NbComposants(); ++i) {
            // A fresh copy at its page place, as the test print does.
            const TCComposant& c = *liste.LComposant(i);
            std::unique_ptr<TCComposant> copie = CreerComposantVEQ(c.TypeEnreg());
            copie->SetImpressionVEQ(&moteur);
            // The pasted record is a copy of the original's, so the bounds and design mode are set
            // after it to have the last word.
            copie->Coller(c.Copier());
            // Surface coordinates include the Decalage margin on both axes; taking it off gives
            // the place on the page. The size is unchanged.
            copie->SetBounds(c.Left() - TCFenetre::Decalage, c.Top() - TCFenetre::Decalage, c.Width(), c.Height());
            copie->SetModeConception(true);
            QRect r;
            copie->Imprime(diPDF, r);
        }
        liste.ToutEffacer();
    } catch (...) {
        // The document begun above is given up rather than finished, then the same exception goes
        // on to the caller.
        AbandonnerDestination(diPDF);
        throw;
    }
    FinDocumentDestination(diPDF);
    std::printf("%s\n", qPrintable(pdf.FileName()));
    return 0;
}

int SurfaceVEQ(const QStringList& Arguments)
{
    if (Arguments.size() != 2)
        throw EUsageSurface(QStringLiteral("Usage : veqtool surface FICHIER PNG"));
    CacheImages cache;
    TCFenetre f;
    f.RecupererSurFeuille(Arguments.at(0));
    ModeConception(f);
    f.resize(820, 760);
    f.show();
    // QPixmap::save picks the picture format from the file's suffix, so a name without a known one
    // ends in this error as an unwritable path does.
    if (!f.grab().save(Arguments.at(1)))
        throw EUsageSurface(QStringLiteral("Impossible d'écrire ") + Arguments.at(1));
    std::printf("%s\n", qPrintable(Arguments.at(1)));
    return 0;
}

int ModeleDemoVEQ(const QStringList& Arguments)
{
    if (Arguments.size() != 1)
        throw EUsageSurface(QStringLiteral("Usage : veqtool surface-demo FICHIER"));
    TCFenetre f;
    TCBande* entete = f.InsererBande(1, 90, false, tbHautDePage);
    entete->SetColor(QColor(225, 235, 250));
    TCBande* detail = f.InsererBande(2, 60, false, tbDetail);
    TCBande* pied = f.InsererBande(3, 70, false, tbBasDePage);
    pied->SetColor(QColor(240, 240, 240));
    // The box is 6 pixels higher than the text size: 20 pixels of text give a height of 26. Bounds
    // are set last, so the box asked for stands whatever the font and caption did to it.
    const auto label = [&](int X, int Y, int L, const QString& Texte, int Pixels, bool Gras) {
        auto* l = static_cast<TCLabel*>(f.CreerComposantSurFeuille(X, Y, teLabel));
        QFont police(QStringLiteral("Arial"));
        police.setPixelSize(Pixels);
        police.setBold(Gras);
        l->SetFont(police);
        l->SetCaption(Texte);
        l->SetBounds(X, Y, L, Pixels + 6);
        return l;
    };
    // Type must name a class derived from TCChampDynamique, since the cast is unchecked.
    const auto champ = [&](TTypeEnreg Type, int X, int Y, int L, const QString& Code) {
        auto* c = static_cast<TCChampDynamique*>(f.CreerComposantSurFeuille(X, Y, Type));
        c->SetCode(Code);
        c->SetBounds(X, Y, L, 20);
        return c;
    };
    // Read once all three bands are in, so that the later offsets start from their final places.
    const int y0 = entete->Top(), y1 = detail->Top(), y2 = pied->Top();
    label(40, y0 + 12, 510, QStringLiteral("Bulletin de salaire — modèle de démonstration"), 20, true);
    // The frame spans x 560 to 740 and y0 + 10 to y0 + 80; the label and field put at x 570, 160
    // wide, stay 10 pixels inside it.
    auto* cadre = static_cast<TCShape*>(f.CreerComposantSurFeuille(560, y0 + 10, teShape));
    cadre->SetShape(cstRoundRect);
    cadre->SetBounds(560, y0 + 10, 180, 70);
    label(570, y0 + 18, 160, QStringLiteral("Établissement"), 13, true);
    champ(teRubrique, 570, y0 + 44, 160, QStringLiteral("RAISON_SOCIALE"));
    label(40, y0 + 50, 90, QStringLiteral("Salarié :"), 14, false);
    champ(teRubrique, 140, y0 + 48, 250, QStringLiteral("NOM_SAL"));
    label(40, y1 + 10, 200, QStringLiteral("Rubrique"), 13, false);
    champ(teRubrique, 40, y1 + 32, 200, QStringLiteral("LIBELLE"));
    label(480, y1 + 10, 120, QStringLiteral("Montant"), 13, false);
    champ(teRubrique, 480, y1 + 32, 120, QStringLiteral("MONTANT"));
    label(40, y2 + 14, 160, QStringLiteral("Net à payer"), 16, true);
    // The cast holds because the type asked for is teCalcul. The rule names MONTANT, the code of
    // the field on the detail band; the two must change together.
    auto* net = static_cast<TCCalcul*>(champ(teCalcul, 480, y2 + 14, 120, QStringLiteral("NET")));
    net->SetRegle(QStringLiteral("SOMME([MONTANT])"));
    champ(teSysteme, 40, y2 + 42, 200, QStringLiteral("DATE"));
    f.EnregistrerFeuille(Arguments.at(0));
    std::printf("%s\n", qPrintable(Arguments.at(0)));
    return 0;
}

int RoundtripSurfaceVEQ(const QStringList& Arguments)
{
    QStringList fichiers;
    bool compresser = false, indexer = false;
    // Options may stand anywhere. Another word counts as a file name, so a mistyped option after
    // IN and OUT makes three and brings up the usage text.
    for (const QString& a : Arguments) {
        if (a == QStringLiteral("--compresser"))
            compresser = true;
        else if (a == QStringLiteral("--indexer"))
            indexer = true;
        else
            fichiers << a;
    }
    if (fichiers.size() != 2)
        throw EUsageSurface(QStringLiteral("Usage : veqtool roundtrip ENTREE SORTIE [--compresser] [--indexer]"));
    CacheImages cache;
    TCFenetre f;
    f.RecupererSurFeuille(fichiers.at(0));
    // Both are set after loading and even when false, so the command line decides how the file is
    // saved.
    f.SetCompresserVEQ(compresser);
    f.SetIndexer(indexer);
    f.EnregistrerFeuille(fichiers.at(1));
    return 0;
}
