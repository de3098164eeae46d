/*
 * Loads a report template or an office document into the lists of bands and components of an
 * engine or a caller. Charger chooses the path by the file's extension. For a template,
 * ChargerFichier takes the decoded records from a cache shared by the process, builds new
 * components from them and shares these out between the lists. A style file goes through the same
 * reading, and AppliquerStyle then copies its looks onto the components with the same anchor. The
 * bands look for their children last, once the lists are complete.
 */
#include "reports/engine/ChargerVEQ.h"

#include "foundation/archive/QELZip.h"
#include "foundation/files/QELFichier.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CBouton.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CChart.h"
#include "reports/engine/CCommentaire.h"
#include "reports/engine/CFormesDerivees.h"
#include "reports/engine/CImage.h"
#include "reports/engine/CLabelCourt.h"
#include "reports/engine/COle.h"
#include "reports/engine/CRupture.h"
#include "reports/engine/CXLabel.h"
#include "reports/engine/FichierVEQ.h"
#include "reports/engine/ListeComposants.h"
#include "reports/printers/ErreurMoteurImpression.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <list>
#include <mutex>
#include <vector>

namespace {

QString ExtensionMajuscule(const QString& Fichier)
{
    return ExtractFileExt(Fichier).toUpper();
}

// Frees the components of a list when the scope ends, error or not.
class LibererComposants
{
public:
    explicit LibererComposants(TListeComposants& L) : FListe(L) { }
    // The guard must be declared after its list, so that it runs while the list still exists.
    ~LibererComposants() { FListe.DetruireComposants(); }
    LibererComposants(const LibererComposants&) = delete;
    LibererComposants& operator=(const LibererComposants&) = delete;

private:
    TListeComposants& FListe;
};

// The name of an archive's entry that may be written into a folder of our
// own: a bare file name.
bool NomEntreeSur(const QString& Nom)
{
    // Separators, a colon or two dots could lead out of the folder, as in ../x or C:x. Two dots
    // are refused anywhere in the name, so a..b.veq is refused too.
    if (Nom.isEmpty() || Nom == u'.' || Nom.contains(QStringLiteral("..")) || Nom.contains(u'/') || Nom.contains(u'\\')
        || Nom.contains(u':'))
        return false;
    return std::none_of(Nom.begin(), Nom.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The zipped template extracted into a fresh private folder (removed with
// the object): the file of its first entry.
class ExtractionVEQ
{
public:
    // Lists the entries first and extracts only if every name passes. Failures on the way come out
    // as ceDecompressionImpossible with the archive's name.
    explicit ExtractionVEQ(const QString& Archive)
    {
        const auto refus = [&] { return EMoteurImpression(ceDecompressionImpossible, Archive); };
        QString entree;
        try {
            TEncryptedZipFile zip;
            zip.Open(Archive, zmRead);
            const QStringList noms = zip.FileNames();
            zip.Close();
            // All the names are checked, not just the first, because the archive is extracted as a
            // whole.
            if (noms.isEmpty() || !std::all_of(noms.begin(), noms.end(), NomEntreeSur))
                throw refus();
            entree = noms.first();
        } catch (const EMoteurImpression&) {
            throw;
        } catch (const std::exception&) {
            throw refus();
        }
        // Without a temporary folder of the program's own, the system's is used.
        const QString base = RepertoireTemporaire().isEmpty() ? QDir::tempPath() : RepertoireTemporaire();
        FDossier = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("veq-XXXXXX")));
        if (!FDossier->isValid() || !QELZip::ExtraireArchive(Archive, FDossier->path(), QString(), false))
            throw refus();
        FFichier = FDossier->filePath(entree);
        // The extraction may report success and still leave no plain file under that name.
        if (!QFileInfo(FFichier).isFile())
            throw refus();
    }
    const QString& Fichier() const { return FFichier; }

private:
    // Owns the folder: the path given by Fichier() is good only as long as this object lives.
    std::unique_ptr<QTemporaryDir> FDossier;
    QString FFichier;
};

struct TBaseTampons
{
    // Held for each read and write of Nom, which threads may share.
    std::mutex Verrou;
    QString Nom;
};

TBaseTampons& BaseTamponsPartagee()
{
    static TBaseTampons base;
    return base;
}

// A failure to examine the file is reported as a file that can't be opened.
bool EstZip(const QString& Fichier)
{
    try {
        return QELZip::EstFichierZip(Fichier);
    } catch (const std::exception&) {
        throw EMoteurImpression(ceOuvertureImpossible, Fichier);
    }
}

// A template file as read: its header and its records in file order; a
// damaged record ends the records with the error it raised.
struct TGabaritVEQ
{
    TEnregHeader Header;
    std::vector<TEnregVEQ> Enregs;
    // Null when all the records were read.
    std::exception_ptr Erreur;
};

// A bad version or header throws at once, whereas an error among the records is kept in the
// result, so that the caller can still use the records before it.
TGabaritVEQ LireGabaritVEQ(const QString& Nom, QIODevice& F)
{
    const int version = LireVersionVEQ(F);
    if (version < 0)
        throw EMoteurImpression(ceMauvaisFormat, Nom);
    TGabaritVEQ g;
    LireEnteteVEQ(version, F, g.Header);
    try {
        while (!F.atEnd()) {
            char type = 0;
            if (!F.getChar(&type))
                throw EMoteurImpression(ceFichierEndommage, QString());
            // The byte goes through quint8 because char may be signed: 200 would otherwise become
            // -56.
            g.Enregs.push_back(LireEnregVEQ(version, F, static_cast<TTypeEnreg>(static_cast<quint8>(type))));
        }
    } catch (const std::exception&) {
        g.Erreur = std::current_exception();
    }
    return g;
}

// The templates read lately, so that a print job of hundreds of documents
// on one template decodes it once. A template is known again by its path
// and its bytes, read anew each time: a file changed in any way, whatever
// its dates, is decoded again.
class TCacheGabarits
{
public:
    // The lock covers the search and the insertion but not the decoding, so a slow template
    // doesn't hold up other threads. Two threads may then decode the same template at once; the
    // second to finish replaces the first's entry.
    std::shared_ptr<const TGabaritVEQ> Lire(const QString& Nom)
    {
        QFile f(PathToNative(Nom));
        if (!f.open(QIODevice::ReadOnly))
            throw EMoteurImpression(ceOuvertureImpossible, Nom);
        const QByteArray octets = f.readAll();
        f.close();
        // Made absolute, so that a relative and a full path to one file share an entry.
        const QString chemin = QFileInfo(Nom).absoluteFilePath();
        {
            std::lock_guard garde(FVerrou);
            for (auto it = FEntrees.begin(); it != FEntrees.end(); ++it)
                if (it->Chemin == chemin && it->Octets == octets) {
                    // The most recent first.
                    FEntrees.splice(FEntrees.begin(), FEntrees, it);
                    // The shared pointer keeps the template alive for its user even if the entry
                    // is dropped meanwhile. The template is const, as several loads may read it
                    // together.
                    return it->Gabarit;
                }
        }
        std::shared_ptr<const TGabaritVEQ> gabarit;
        if (EstZip(Nom)) {
            // Declared before the file opened from it, so that the file is closed before the
            // folder is removed.
            const ExtractionVEQ extraction(Nom);
            QFile extrait(PathToNative(extraction.Fichier()));
            if (!extrait.open(QIODevice::ReadOnly))
                throw EMoteurImpression(ceOuvertureImpossible, Nom);
            gabarit = std::make_shared<const TGabaritVEQ>(LireGabaritVEQ(Nom, extrait));
        } else {
            QBuffer tampon;
            // Decodes the very bytes that will serve as the key, without a second reading of the
            // disk.
            tampon.setData(octets);
            tampon.open(QIODevice::ReadOnly);
            gabarit = std::make_shared<const TGabaritVEQ>(LireGabaritVEQ(Nom, tampon));
        }
        // A damaged template is handed over but not kept, so the next call decodes it again.
        if (gabarit->Erreur)
            return gabarit;
        std::lock_guard garde(FVerrou);
        // Removes the entry of the same path with older bytes, so that a path has one entry at
        // most.
        std::erase_if(FEntrees, [&chemin](const TEntree& E) { return E.Chemin == chemin; });
        FEntrees.push_front({chemin, octets, gabarit});
        // The last entry is the one unused for longest; a seventeenth template pushes it out.
        if (FEntrees.size() > Capacite)
            FEntrees.pop_back();
        return gabarit;
    }

private:
    static constexpr size_t Capacite = 16;
    struct TEntree
    {
        QString Chemin;
        QByteArray Octets;
        std::shared_ptr<const TGabaritVEQ> Gabarit;
    };
    std::mutex FVerrou;
    std::list<TEntree> FEntrees;
};

TCacheGabarits& CacheGabarits()
{
    static TCacheGabarits cache;
    return cache;
}

} // namespace

bool EstFichierVEQ(const QString& Fichier)
{
    // Only the first four characters count, so .veq and .veqx are both accepted.
    return ExtensionMajuscule(Fichier).left(4) == QStringLiteral(".VEQ");
}

bool EstFichierExcel(const QString& Fichier)
{
    const QString e = ExtensionMajuscule(Fichier);
    return e == QStringLiteral(".XLS") || e == QStringLiteral(".XLSX") || e == QStringLiteral(".XLSM");
}

bool EstFichierWord(const QString& Fichier)
{
    const QString e = ExtensionMajuscule(Fichier);
    return e == QStringLiteral(".DOC") || e == QStringLiteral(".DOCX");
}

bool EstFichierPDF(const QString& Fichier)
{
    return ExtensionMajuscule(Fichier) == QStringLiteral(".PDF");
}

bool EstFichierCmt(const QString& Fichier)
{
    return ExtensionMajuscule(Fichier) == QStringLiteral(".CMT");
}

bool EstEtatQuickRep(const QString& Fichier)
{
    return Fichier.startsWith(u'*');
}

// The extension is tested before the leading star, so a name such as *x.pdf gives fePDF.
TFormatEtat DetecterFormatEtat(const QString& Fichier)
{
    if (EstFichierVEQ(Fichier))
        return feVEQ;
    if (EstFichierExcel(Fichier))
        return feExcel;
    if (EstFichierWord(Fichier))
        return feWord;
    if (EstFichierPDF(Fichier))
        return fePDF;
    if (EstFichierCmt(Fichier))
        return feCmt;
    if (EstEtatQuickRep(Fichier))
        return feQuickRep;
    return feInconnu;
}

// Type may be any byte read from a file. A value outside the cases leaves the switch and gives
// null, like teIndefini, and callers must test for it.
std::unique_ptr<TCComposant> CreerComposantVEQ(TTypeEnreg Type)
{
    switch (Type) {
    case teLabel: return std::make_unique<TCLabel>();
    case teShape: return std::make_unique<TCShape>();
    case teImage: return std::make_unique<TCImage>();
    case teXLabel: return std::make_unique<TCXLabel>();
    case teBande: return std::make_unique<TCBande>();
    case teRubrique: return std::make_unique<TCRubrique>();
    case teRupture: return std::make_unique<TCRupture>();
    case teCalcul: return std::make_unique<TCCalcul>();
    case teChart: return std::make_unique<TCChart>();
    case teSysteme: return std::make_unique<TCSysteme>();
    case teLabelCourt: return std::make_unique<TCLabelCourt>();
    case teCalculDyna: return std::make_unique<TCCalculDyna>();
    case teDyna: return std::make_unique<TCDyna>();
    case teCommentaire: return std::make_unique<TCCommentaire>();
    case teLigneDer: return std::make_unique<TCLigneDer>();
    case teBouton: return std::make_unique<TCBouton>();
    case teOle: return std::make_unique<TCOle>();
    case teIndefini: break;
    }
    return nullptr;
}

// The engine's lists are borrowed, not copied: loading fills them directly, so the engine must
// outlive the load. Passing null detaches the engine but keeps the lists and file names already
// set.
void TChargerVEQ::SetImpressionVEQ(IMoteurChargement* M)
{
    if (M == FImpressionVEQ)
        return;
    FImpressionVEQ = M;
    if (M) {
        FComposants = &M->ComposantsEtat();
        FBandes = &M->BandesEtat();
        FFichier = M->FichierSource();
        FFichierStyle = M->FichierStyle();
    }
}

// The lists must be set beforehand, by an engine or by the setters. Both files are checked before
// anything is loaded, so a missing style leaves the lists untouched.
void TChargerVEQ::Charger()
{
    if (!EstEtatQuickRep(FFichier)) {
        if (!QELFichier::Existe(FFichier))
            throw EMoteurImpression(ceOuvertureImpossible, FFichier);
        if (!FFichierStyle.isEmpty() && !QELFichier::Existe(FFichierStyle))
            throw EMoteurImpression(ceOuvertureImpossible, FFichierStyle);
    }
    const TFormatEtat format = DetecterFormatEtat(FFichier);
    bool appliquer = false;
    switch (format) {
    // ChargerFichier returns true when no component carries an anchor. The style would then have
    // nothing to act on, and its file isn't read.
    case feVEQ: appliquer = !ChargerFichier(FFichier, nullptr, QString()) && !FFichierStyle.isEmpty(); break;
    case feExcel:
    case feWord:
    case fePDF:
        ChargerDocument();
        appliquer = !FFichierStyle.isEmpty();
        break;
    default: break;
    }
    if (appliquer) {
        TListeComposants style;
        // The style's components serve only as models and are freed here, even on an error.
        LibererComposants liberer(style);
        // An Excel or Word document is passed on, to be loaded into the style's page background
        // object. For the other formats the name is empty and such an object is skipped.
        ChargerFichier(FFichierStyle, &style, format == feExcel || format == feWord ? FFichier : QString());
        if (style.NbComposants() > 0)
            AppliquerStyle(style);
    }
    // Must come after the style, which may have added components of its own.
    FBandes->TrouverComposantsEnfants(*FComposants);
}

// Reads one type byte, then lets the component of that type read the rest of its record. A failure
// of either step becomes ceFichierEndommage, without a file name.
std::unique_ptr<TCComposant> TChargerVEQ::LireComposant(int Version, QIODevice& F)
{
    try {
        char type = 0;
        if (!F.getChar(&type))
            throw EMoteurImpression(ceFichierEndommage, QString());
        std::unique_ptr<TCComposant> c = CreerComposantVEQ(static_cast<TTypeEnreg>(static_cast<quint8>(type)));
        if (!c)
            throw EMoteurImpression(ceFichierEndommage, QString());
        if (FImpressionVEQ)
            c->SetImpressionVEQ(FImpressionVEQ);
        c->Lire(Version, F);
        return c;
    } catch (const std::exception&) {
        throw EMoteurImpression(ceFichierEndommage, QString());
    }
}

std::unique_ptr<TCComposant> TChargerVEQ::CreerComposant(const TEnregVEQ& Enreg)
{
    try {
        std::unique_ptr<TCComposant> c = CreerComposantVEQ(Enreg.Type());
        if (!c)
            throw EMoteurImpression(ceFichierEndommage, QString());
        // Attached before the record is read, so that the component already has its engine while
        // reading.
        if (FImpressionVEQ)
            c->SetImpressionVEQ(FImpressionVEQ);
        c->LireEnreg(Enreg);
        return c;
    } catch (const std::exception&) {
        throw EMoteurImpression(ceFichierEndommage, QString());
    }
}

// Has two modes. With Style null, it loads the report itself: header, bands and components. With a
// list, it loads a style: bands are dropped, page background components go straight into the
// report, and the rest go into Style as models. Returns true if no record had an anchor.
bool TChargerVEQ::ChargerFichier(const QString& Nom, TListeComposants* Style, const QString& Document)
{
    const std::shared_ptr<const TGabaritVEQ> gabarit = CacheGabarits().Lire(Nom);
    if (!Style)
        FHeader = gabarit->Header;

    bool sansAncre = true;
    int position = 0;
    for (const TEnregVEQ& enreg : gabarit->Enregs) {
        std::unique_ptr<TCComposant> c = CreerComposant(enreg);
        const bool bande = dynamic_cast<TCBande*>(c.get()) != nullptr;
        // Tested before any record is skipped: a page background left out below still counts as an
        // anchor, so Charger goes on to load the style that replaces it.
        if (c->AncreStyle() != esAucun)
            sansAncre = false;
        if (Style) {
            if (bande)
                continue;
            if (c->AncreStyle() == esFDP) {
                auto* ole = dynamic_cast<TCOle*>(c.get());
                // Without a document to show, the style's object is left out, and the unique
                // pointer frees it.
                if (ole && Document.isEmpty())
                    continue;
                if (ole) {
                    ole->SetAutoSize(true);
                    ole->ChargerOle(Document);
                }
                c->SetComposantStyle(true);
                // Inserted from position 1 upwards, ahead of the report's own components and in
                // the style's order. The list takes over the pointer.
                FComposants->Insere(++position, c.release());
            } else {
                Style->Ajoute(c.release());
            }
        } else if (bande) {
            FBandes->Ajoute(static_cast<TCBande*>(c.release()), true);
        } else if (c->AncreStyle() == esFDP && !FFichierStyle.isEmpty()) {
            // The style's page background replaces the state's.
            continue;
        } else {
            FComposants->Ajoute(c.release());
        }
    }
    // What was read before a damaged record stays with the caller.
    if (gabarit->Erreur)
        std::rethrow_exception(gabarit->Erreur);
    return sansAncre;
}

// Pairs each anchored component with the first style component of the same anchor. Only label with
// label and shape with shape exchange anything; a mixed pair changes nothing.
void TChargerVEQ::AppliquerStyle(const TListeComposants& Style)
{
    for (int i = 1; i <= FComposants->NbComposants(); ++i) {
        TCComposant* c = FComposants->LComposant(i);
        if (c->AncreStyle() == esAucun)
            continue;
        TCComposant* k = nullptr;
        for (int j = 1; j <= Style.NbComposants() && !k; ++j)
            if (Style.LComposant(j)->AncreStyle() == c->AncreStyle())
                k = Style.LComposant(j);
        // This also passes over the page backgrounds just inserted from the style, since
        // ChargerFichier doesn't put components with that anchor in Style.
        if (!k)
            continue;
        auto* lc = dynamic_cast<TCLabel*>(c);
        auto* lk = dynamic_cast<TCLabel*>(k);
        auto* sc = dynamic_cast<TCShape*>(c);
        auto* sk = dynamic_cast<TCShape*>(k);
        if (lc && lk) {
            // Read before the font is replaced. A font sized in points gives -1 here, hence 1 on
            // this side.
            const int h0 = std::abs(lc->Font().pixelSize());
            lc->SetFont(lk->Font());
            lc->SetFontColor(lk->FontColor());
            lc->SetColor(lk->Color());
            lc->SetTransparent(lk->Transparent());
            // The text keeps its bottom line in place.
            const int h1 = std::abs(lc->Font().pixelSize());
            // Going from 16 to 20 pixels moves a top of 100 up to 96.
            if (h1 != h0)
                lc->SetTop(lc->Top() + h0 - h1);
        } else if (sc && sk) {
            sc->SetBrushStyle(sk->BrushStyle());
            sc->SetColor(sk->Color());
            sc->SetPenColor(sk->PenColor());
            sc->SetPenStyle(sk->PenStyle());
            sc->SetPenWidth(sk->PenWidth());
            // The only change of figure: a rectangle may become rounded, while lines, ellipses and
            // the like keep their form.
            if (sc->Shape() == cstRectangle && sk->Shape() == cstRoundRect)
                sc->SetShape(cstRoundRect);
        }
    }
}

// Builds a report around a document: a fresh header and a single page background band.
void TChargerVEQ::ChargerDocument()
{
    FHeader = TEnregHeader();
    FHeader.SetTypeAcces(taEnreg);
    FHeader.SetOrientation(0);
    auto bande = std::make_unique<TCBande>();
    if (FImpressionVEQ)
        bande->SetImpressionVEQ(FImpressionVEQ);
    bande->SetTypeBande(tbFDP);
    bande->SetBounds(0, 0, 748, 1078);
    FBandes->Ajoute(bande.release(), true);
    // Without a style the document gets its own object here. With one, an Excel or Word document
    // is loaded by ChargerFichier into the object the style provides.
    if (FFichierStyle.isEmpty()) {
        auto ole = std::make_unique<TCOle>();
        if (FImpressionVEQ)
            ole->SetImpressionVEQ(FImpressionVEQ);
        ole->SetAutoSize(true);
        ole->SetFeuilleExcelComplete(true);
        ole->ChargerOle(FFichier);
        FComposants->Ajoute(ole.release());
    }
}

void ChargerFichierVEQ(const QString& Fichier, TEnregHeader& Header, TListeBandes& Bandes, const QString& FichierStyle,
                       TListeComposants& Composants)
{
    TChargerVEQ l;
    l.SetFichier(Fichier);
    l.SetFichierStyle(FichierStyle);
    l.SetBandes(&Bandes);
    l.SetComposants(&Composants);
    // If this throws, Header keeps its old value, but whatever was already added stays in the
    // caller's lists.
    l.Charger();
    Header = l.Header();
}

void ChargerEtatVEQ(IMoteurChargement& Moteur)
{
    TChargerVEQ l;
    l.SetImpressionVEQ(&Moteur);
    l.Charger();
    // The lists were filled in place, so only the header has to be handed back.
    Moteur.SetHeaderEtat(l.Header());
}

namespace {

// The style file's first label anchored esCommentaire, read into F.
template <typename F>
void PourLabelCommentaire(const QString& FichierStyle, F&& Faire)
{
    TListeBandes bandes;
    TListeComposants composants;
    TListeComposants style;
    // Frees the three lists on every way out, including the early return. The label given to Faire
    // is therefore valid only during that call.
    LibererComposants l1(bandes), l2(composants), l3(style);
    TChargerVEQ l;
    l.SetBandes(&bandes);
    l.SetComposants(&composants);
    // Called directly rather than through Charger, so that the style is read without being
    // applied. The style's page backgrounds land in composants, which is why that list is needed
    // too.
    l.ChargerFichier(FichierStyle, &style, QString());
    for (int i = 1; i <= style.NbComposants(); ++i)
        if (auto* label = dynamic_cast<TCLabel*>(style.LComposant(i)); label && label->AncreStyle() == esCommentaire) {
            Faire(*label);
            return;
        }
}

} // namespace

// Empty when the style has no such label; an error in reading the file is passed on.
std::optional<TPoliceZoneCommentaire> LirePoliceZoneCommentaire(const QString& FichierStyle)
{
    std::optional<TPoliceZoneCommentaire> police;
    PourLabelCommentaire(FichierStyle, [&police](const TCLabel& Label) {
        const QFont f = Label.Font();
        TPoliceZoneCommentaire p;
        p.Nom = f.family();
        // Converts pixels at 96 to the inch into points at 72: 16 pixels give 12 points. Qt
        // returns -1 as pixel size for a font set in points, whose own size is then taken.
        p.Points = f.pixelSize() > 0 ? f.pixelSize() * 72.0 / 96.0 : f.pointSizeF();
        p.Couleur = Label.FontColor();
        police = p;
    });
    return police;
}

std::optional<QFont> LireFonteZoneCommentaire(const QString& FichierStyle)
{
    TListeBandes bandes;
    TListeComposants composants;
    TListeComposants style;
    LibererComposants l1(bandes), l2(composants), l3(style);
    TChargerVEQ l;
    l.SetBandes(&bandes);
    l.SetComposants(&composants);
    l.ChargerFichier(FichierStyle, &style, QString());
    // The font is copied into the result before the guards free the label.
    for (int i = 1; i <= style.NbComposants(); ++i)
        if (auto* label = dynamic_cast<TCLabel*>(style.LComposant(i)); label && label->AncreStyle() == esCommentaire)
            return label->Font();
    return std::nullopt;
}

QString BaseTampons()
{
    TBaseTampons& b = BaseTamponsPartagee();
    std::lock_guard garde(b.Verrou);
    // The copy is made under the lock, so a later change doesn't affect the caller's name.
    return b.Nom;
}

void SetBaseTampons(const QString& Nom)
{
    TBaseTampons& b = BaseTamponsPartagee();
    std::lock_guard garde(b.Verrou);
    b.Nom = Nom;
}
