#include "reports/veqtool/CommandesSurface.h"

#include "foundation/runtime/Exception.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CFenetre.h"
#include "reports/engine/ChargerVEQ.h"
#include "reports/engine/Destinations.h"
#include "reports/engine/ListeImages.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"

#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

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
    TCFenetre::ClasserComposants(l, true, F.FondDePage(), &F.HorsBandes());
    for (int i = 1; i <= l.NbComposants(); ++i)
        l.LComposant(i)->SetModeConception(true);
    l.ToutEffacer();
}

// The picture cache lives for the command.
struct CacheImages
{
    CacheImages() { TListeImages::Initialiser(); }
    ~CacheImages() { TListeImages::Finaliser(); }
};

} // namespace

int FormatEtatVEQ(const QStringList& Arguments)
{
    if (Arguments.size() != 1)
        throw EUsageSurface(QStringLiteral("Usage : veqtool format NOM"));
    static const char* const Noms[] = {"feInconnu", "feVEQ", "feExcel", "feWord", "fePDF", "feCmt", "feQuickRep"};
    std::printf("%s\n", Noms[DetecterFormatEtat(Arguments.at(0))]);
    return 0;
}

int DessinerVEQ(const QStringList& Arguments)
{
    if (Arguments.size() != 3 || Arguments.at(1) != QStringLiteral("--out"))
        throw EUsageSurface(QStringLiteral("Usage : veqtool draw FICHIER --out PDF"));
    CacheImages cache;
    TCFenetre f;
    f.RecupererSurFeuille(Arguments.at(0));
    TWPPDFPrinterOrientable& pdf = QELImprimantes::PDFPartage();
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
            copie->Coller(c.Copier());
            copie->SetBounds(c.Left() - TCFenetre::Decalage, c.Top() - TCFenetre::Decalage, c.Width(), c.Height());
            copie->SetModeConception(true);
            QRect r;
            copie->Imprime(diPDF, r);
        }
        liste.ToutEffacer();
    } catch (...) {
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
    if (!f.grab().save(Arguments.at(1)))
        throw EUsageSurface(QStringLiteral("Impossible d'écrire ") + Arguments.at(1));
    std::printf("%s\n", qPrintable(Arguments.at(1)));
    return 0;
}

int RoundtripSurfaceVEQ(const QStringList& Arguments)
{
    QStringList fichiers;
    bool compresser = false, indexer = false;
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
    f.SetCompresserVEQ(compresser);
    f.SetIndexer(indexer);
    f.EnregistrerFeuille(fichiers.at(1));
    return 0;
}
