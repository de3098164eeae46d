/*
 * Rewrites a PDF through qpdf, whole or cut into parts, and saves the result on disk. For a whole
 * document the source is mapped, its information, outlines, page sizes and imported pages are
 * changed in memory, and one function then serialises and saves it. For parts, pages are copied
 * into a fresh document per part, which goes through the same information and saving steps. qpdf
 * reads stream data late, so the source, the imported PDFs and their mappings have to stay open
 * until writing ends. Failures of qpdf and of the disk both reach the caller as EFinitionPDF,
 * naming a destination.
 */
#include "reports/pdf/FinisseurPDF.h"

#include <QFile>
#include <QSaveFile>
#include <QTimeZone>
#include <QUuid>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

std::string Utf8(const QString& Texte)
{
    return Texte.toUtf8().toStdString();
}

// A date as PDF writes it: D:YYYYMMDDHHmmSS and the offset from UTC.
std::string DatePDF(const QDateTime& Date)
{
    // The offset is taken from the same value as the digits, so both describe one moment.
    const QDateTime d = Date.isValid() ? Date : QDateTime::currentDateTime();
    const int decalage = d.offsetFromUtc() / 60;
    const QChar signe = decalage < 0 ? u'-' : u'+';
    // The sign is kept apart and the offset made positive before it is divided, or hours and
    // minutes would each carry a minus. With -12600 seconds, decalage is -210 and the text ends in
    // -03'30'; with 7200 seconds it ends in +02'00'.
    const int minutes = std::abs(decalage);
    return Utf8(QStringLiteral("D:") + d.toString(QStringLiteral("yyyyMMddHHmmss")) + signe
                + QStringLiteral("%1'%2'").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0')));
}

// Changes the existing information dictionary when there is one, so entries not replaced here
// stay, an earlier title among them when Options.Titre is empty.
void EcrireInformations(QPDF& Pdf, const TOptionsPDF& Options)
{
    QPDFObjectHandle trailer = Pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = Pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(Utf8(QELPDF::Producteur())));
    // Formatted once for both entries: without a date in the options, two readings of the clock
    // could differ by a second.
    const std::string date = DatePDF(Options.Date);
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(date));
    info.replaceKey("/ModDate", QPDFObjectHandle::newString(date));
    if (!Options.Titre.isEmpty())
        info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(Utf8(Options.Titre)));
}

// One flat list of outlines, in the given order, shown when the file opens.
void EcrireSignets(QPDF& Pdf, const QList<TSignetPDF>& Signets)
{
    if (Signets.isEmpty())
        return;
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(Pdf).getAllPages();
    QPDFObjectHandle racine = Pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    std::vector<QPDFObjectHandle> entrees;
    for (const TSignetPDF& s : Signets) {
        if (pages.empty())
            break;
        // An outline outside the document is moved to the nearest page instead of being dropped:
        // with 10 pages, 12 becomes 9 and -1 becomes 0. The clamp needs at least one page, hence
        // the test before it.
        const int page = std::clamp(s.Page, 0, int(pages.size()) - 1);
        QPDFObjectHandle e = Pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        e.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(Utf8(s.Titre)));
        e.replaceKey("/Parent", racine);
        // The three nulls leave the viewer's horizontal position, vertical position and zoom as
        // they are.
        e.replaceKey("/Dest",
                     QPDFObjectHandle::newArray({pages[size_t(page)].getObjectHandle(),
                                                 QPDFObjectHandle::newName("/XYZ"), QPDFObjectHandle::newNull(),
                                                 QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull()}));
        // PDF outlines are a doubly linked list. The handles in entrees refer to the document's
        // own objects, so setting /Next on the last one changes the entry already made.
        if (!entrees.empty()) {
            e.replaceKey("/Prev", entrees.back());
            entrees.back().replaceKey("/Next", e);
        }
        entrees.push_back(e);
    }
    if (entrees.empty())
        return;
    racine.replaceKey("/First", entrees.front());
    racine.replaceKey("/Last", entrees.back());
    // A positive count shows the entries unfolded; in a flat list it is simply their number.
    racine.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(entrees.size())));
    Pdf.getRoot().replaceKey("/Outlines", racine);
    Pdf.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

// Exact page sizes: the media box keeps its top-left corner (Qt draws from
// there) and takes the given width and height.
void EcrireTailles(QPDF& Pdf, const QList<QSizeF>& Tailles)
{
    if (Tailles.isEmpty())
        return;
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(Pdf).getAllPages();
    // Sizes and pages are matched by index and the lists may differ in length; pages beyond the
    // last size keep their box.
    for (size_t i = 0; i < pages.size() && i < size_t(Tailles.size()); ++i) {
        const QSizeF& taille = Tailles.at(qsizetype(i));
        if (taille.isEmpty())
            continue;
        QPDFObjectHandle page = pages[i].getObjectHandle();
        // Read from the page itself, not its ancestors: a page that merely inherits its box is
        // left as it is.
        QPDFObjectHandle boite = page.getKey("/MediaBox");
        if (!boite.isRectangle())
            continue;
        // A PDF rectangle may be given by any two opposite corners, so the left and top edges are
        // found with min and max.
        const QPDFObjectHandle::Rectangle r = boite.getArrayAsRectangle();
        const double gauche = std::min(r.llx, r.urx);
        const double haut = std::max(r.lly, r.ury);
        // A box of 0 0 595 842 with a size of 595.276 by 841.89 becomes 0 0.11 595.276 842: the
        // top stays, the bottom and right edges move.
        page.replaceKey("/MediaBox",
                        QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(gauche, 3),
                                                    QPDFObjectHandle::newReal(haut - taille.height(), 3),
                                                    QPDFObjectHandle::newReal(gauche + taille.width(), 3),
                                                    QPDFObjectHandle::newReal(haut, 3)}));
    }
}

// Reads a file through a mapping of it: qpdf seeks and reads in small
// pieces, tens of thousands of system calls on a file of some hundred
// pages. The mapping (the open file) must outlive the document, which reads
// it until the writer is done.
void LireProjete(QPDF& Pdf, QFile& Fichier)
{
    Pdf.setSuppressWarnings(true);
    // An empty file cannot be mapped, hence the size test. A null pointer, whatever the cause,
    // sends the name to processFile, which reads the file or raises the error.
    const uchar* octets =
        Fichier.open(QIODevice::ReadOnly) && Fichier.size() > 0 ? Fichier.map(0, Fichier.size()) : nullptr;
    const QByteArray nom = Fichier.fileName().toLocal8Bit();
    if (octets)
        Pdf.processMemoryFile(nom.constData(), reinterpret_cast<const char*>(octets), size_t(Fichier.size()));
    else
        Pdf.processFile(nom.constData());
}

// The PDFs whose pages are laid under the document's, each read once, open
// until the document is written (qpdf copies a foreign stream's data only
// then); a page imported twice is one form in the document.
class TSourcesImportees
{
public:
    explicit TSourcesImportees(QPDF& Destination) : FDestination(Destination) { }

    // Gives a page (from 0) of another PDF as a form that already belongs to the destination. A
    // missing page throws, which Finir turns into EFinitionPDF.
    QPDFObjectHandle Forme(const QString& Fichier, int Page)
    {
        TSource& s = Source(Fichier);
        // The negative case is tested first because -1 converted to size_t would be a huge number.
        // The message counts from 1: index 5 in a five-page file is reported as page 6.
        if (Page < 0 || size_t(Page) >= s.Pages.size())
            throw std::runtime_error(Utf8(QStringLiteral("%1 n'a pas de page %2").arg(Fichier).arg(Page + 1)));
        auto f = s.Formes.find(Page);
        if (f == s.Formes.end())
            f = s.Formes
                    .emplace(Page, FDestination.copyForeignObject(s.Pages[size_t(Page)].getFormXObjectForPage()))
                    .first;
        return f->second;
    }

private:
    struct TSource
    {
        // Members are destroyed in reverse order, so Pdf goes before the file whose mapping it
        // reads; keep this one declared first.
        QFile Fichier;
        QPDF Pdf;
        std::vector<QPDFPageObjectHelper> Pages;
        std::map<int, QPDFObjectHandle> Formes;
    };

    TSource& Source(const QString& Fichier)
    {
        // A new name creates a null pointer here, filled just below. Names are compared as given,
        // so two spellings of one path are opened as two sources.
        std::unique_ptr<TSource>& s = FSources[Fichier];
        if (!s) {
            s = std::make_unique<TSource>();
            s->Fichier.setFileName(Fichier);
            LireProjete(s->Pdf, s->Fichier);
            s->Pages = QPDFPageDocumentHelper(s->Pdf).getAllPages();
        }
        return *s;
    }

    QPDF& FDestination;
    std::map<QString, std::unique_ptr<TSource>> FSources;
};

// Each imported page drawn first on its page, so that what the program drew
// there lies over it. Qt's pages share one resource dictionary: a page that
// receives a form gets its own copy first.
void EcrireImportees(QPDF& Pdf, const QList<TPageImporteePDF>& Importees, TSourcesImportees& Sources)
{
    if (Importees.isEmpty())
        return;
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(Pdf).getAllPages();
    for (const TPageImporteePDF& i : Importees) {
        // An import aimed at a page the document does not have is skipped, while a missing source
        // page raises an error in Forme.
        if (i.Page < 0 || size_t(i.Page) >= pages.size())
            continue;
        QPDFPageObjectHelper& page = pages[size_t(i.Page)];
        const QPDFObjectHandle forme = Sources.Forme(i.Fichier, i.PageSource);
        QPDFObjectHandle ressources = page.getAttribute("/Resources", true);
        if (!ressources.isDictionary()) {
            ressources = QPDFObjectHandle::newDictionary();
            page.getObjectHandle().replaceKey("/Resources", ressources);
        }
        QPDFObjectHandle xobjets = ressources.getKey("/XObject");
        // The page's own copy of the resources is shallow, so its /XObject may still be the one
        // other pages use. It is copied too before a name is added.
        xobjets = xobjets.isDictionary() ? xobjets.shallowCopy() : QPDFObjectHandle::newDictionary();
        ressources.replaceKey("/XObject", xobjets);
        int suffixe = 1;
        // Takes the first free name from /Fx1 on; a second import on the same page finds that one
        // taken and gets /Fx2.
        const std::string nom = ressources.getUniqueResourceName("/Fx", suffixe);
        xobjets.replaceKey(nom, forme);
        // From 96-dpi units below the paper's top-left corner to points
        // above the media box's bottom-left one.
        const QPDFObjectHandle::Rectangle boite = page.getMediaBox().getArrayAsRectangle();
        const double gauche = std::min(boite.llx, boite.urx);
        const double haut = std::max(boite.lly, boite.ury);
        constexpr double pt = 72.0 / 96.0;
        // With a box of 0 0 595 842, a Cible from (96, 96) to (192, 288) gives 72 and 144 across,
        // and 842 - 216 = 626 to 842 - 72 = 770 upwards. The vertical axis is reversed, so Cible's
        // bottom gives the lower edge.
        const QPDFObjectHandle::Rectangle cible(gauche + i.Cible.left() * pt, haut - i.Cible.bottom() * pt,
                                                gauche + i.Cible.right() * pt, haut - i.Cible.top() * pt);
        const std::string contenu = page.placeFormXObject(forme, nom, cible, true, true, true);
        // The last argument puts the stream before the existing contents. With several imports on
        // one page, the last of the list is therefore drawn first and lies under the others.
        page.addPageContents(QPDFObjectHandle::newStream(&Pdf, contenu), true);
    }
}

// Has to be called before write(). With compression on, qpdf's own defaults for streams are kept.
void RegleEcriture(QPDFWriter& Ecrivain, const TOptionsPDF& Options)
{
    if (!Options.Compresser) {
        Ecrivain.setCompressStreams(false);
        // Decodes general filters such as Flate; JPEG images are not covered by this level and
        // stay encoded. Without object streams the objects themselves are also written as plain
        // text.
        Ecrivain.setDecodeLevel(qpdf_dl_generalized);
        Ecrivain.setObjectStreamMode(qpdf_o_disable);
    }
    if (Options.Crypter) {
        const TPermissionsPDF& p = Options.Permissions;
        const QString proprietaire = Options.MotDePasseProprietaire.isEmpty() ? QELPDF::MotDePasseProprietaire()
                                                                              : Options.MotDePasseProprietaire;
        const std::string utilisateur = Utf8(Options.MotDePasseUtilisateur);
        const std::string mdpProprietaire = Utf8(proprietaire);
        // Form filling is granted by either permission, since a reader allowed to change the
        // document may also fill it in.
        Ecrivain.setR6EncryptionParameters(utilisateur.c_str(), mdpProprietaire.c_str(),
                                           /*allow_accessibility*/ true, /*allow_extract*/ p.Copier,
                                           /*allow_assemble*/ p.Modifier, /*allow_annotate_and_form*/ p.Modifier,
                                           /*allow_form_filling*/ p.RemplirFormulaires || p.Modifier,
                                           /*allow_modify_other*/ p.Modifier,
                                           p.Imprimer ? qpdf_r3p_full : qpdf_r3p_none,
                                           /*encrypt_metadata*/ true);
    }
}

// The finished document written to Destination under a temporary name,
// renamed once complete.
void Enregistrer(QPDF& Pdf, const QString& Destination, const TOptionsPDF& Options)
{
    // The whole file is built in memory first, so a qpdf failure comes before the destination is
    // touched. The shared pointer keeps the bytes after the writer is gone.
    std::shared_ptr<Buffer> contenu;
    try {
        QPDFWriter ecrivain(Pdf);
        ecrivain.setOutputMemory();
        RegleEcriture(ecrivain, Options);
        ecrivain.write();
        contenu = ecrivain.getBufferSharedPointer();
    } catch (const std::exception& e) {
        throw EFinitionPDF(QStringLiteral("Impossible de finaliser le fichier PDF \"%1\" : %2")
                               .arg(Destination, QString::fromUtf8(e.what())));
    }
    QSaveFile fichier(Destination);
    // The steps stop at the first failure, so commit is reached only when every byte was accepted.
    // Without commit, QSaveFile drops its temporary file and an earlier destination remains.
    const bool ecrit = fichier.open(QIODevice::WriteOnly)
        && fichier.write(reinterpret_cast<const char*>(contenu->getBuffer()), qint64(contenu->getSize()))
            == qint64(contenu->getSize())
        && fichier.commit();
    if (!ecrit)
        throw EFinitionPDF(
            QStringLiteral("Impossible d'écrire le fichier PDF \"%1\" : %2").arg(Destination, fichier.errorString()));
}

// A part's document: the source's information and metadata, an identifier
// of its own, then its pages (copied with what they reference).
void CopierPartie(QPDF& Source, const std::vector<QPDFPageObjectHelper>& Pages, const TPartiePDF& Partie, QPDF& Sortie)
{
    Sortie.emptyPDF();
    QPDFObjectHandle info = Source.getTrailer().getKey("/Info");
    // copyForeignObject takes indirect objects only. A direct dictionary is not carried over, and
    // EcrireInformations then creates one.
    if (info.isDictionary() && info.isIndirect())
        Sortie.getTrailer().replaceKey("/Info", Sortie.copyForeignObject(info));
    QPDFObjectHandle meta = Source.getRoot().getKey("/Metadata");
    if (meta.isStream() && meta.isIndirect())
        Sortie.getRoot().replaceKey("/Metadata", Sortie.copyForeignObject(meta));
    const std::string id = QUuid::createUuid().toRfc4122().toStdString();
    Sortie.getTrailer().replaceKey(
        "/ID", QPDFObjectHandle::newArray({QPDFObjectHandle::newString(id), QPDFObjectHandle::newString(id)}));
    QPDFPageDocumentHelper pages(Sortie);
    // The false adds at the end, which keeps the source order: Premiere 2 and NbPages 3 copy
    // indices 2, 3 and 4. The caller has already checked the range.
    for (int i = Partie.Premiere; i < Partie.Premiere + Partie.NbPages; ++i)
        pages.addPage(Pages.at(size_t(i)), false);
}

} // namespace

void TFinisseurPDF::Finir(const QString& Source, const QString& Destination, const TOptionsPDF& Options,
                          const QList<TSignetPDF>& Signets, const QList<QSizeF>& Tailles,
                          const QList<TPageImporteePDF>& Importees)
{
    // The file, the document and the imported sources are declared in this order, outside the try,
    // so that they live through Enregistrer and the file is closed last.
    QFile source(Source);
    QPDF pdf;
    std::unique_ptr<TSourcesImportees> sources;
    try {
        LireProjete(pdf, source);
        sources = std::make_unique<TSourcesImportees>(pdf);
        EcrireInformations(pdf, Options);
        EcrireSignets(pdf, Signets);
        EcrireTailles(pdf, Tailles);
        EcrireImportees(pdf, Importees, *sources);
    } catch (const std::exception& e) {
        throw EFinitionPDF(QStringLiteral("Impossible de finaliser le fichier PDF \"%1\" : %2")
                               .arg(Destination, QString::fromUtf8(e.what())));
    }
    Enregistrer(pdf, Destination, Options);
}

void TFinisseurPDF::Decouper(const QString& Source, const QList<TPartiePDF>& Parties, const TOptionsPDF& Options)
{
    if (Parties.isEmpty())
        return;
    QFile source(Source);
    QPDF pdf;
    std::vector<QPDFPageObjectHelper> pages;
    try {
        LireProjete(pdf, source);
        QPDFPageDocumentHelper document(pdf);
        // A page taken out of its tree leaves its ancestors behind, so what it inherits from them
        // is first written on the page itself.
        document.pushInheritedAttributesToPage();
        // Qt lists on each page the resources it draws with: a part
        // copies its own pages' and nothing else.
        pages = document.getAllPages();
    } catch (const std::exception& e) {
        throw EFinitionPDF(QStringLiteral("Impossible de finaliser le fichier PDF \"%1\" : %2")
                               .arg(Parties.front().Destination, QString::fromUtf8(e.what())));
    }
    for (const TPartiePDF& p : Parties) {
        QPDF sortie;
        try {
            // Added as size_t so that the sum cannot overflow an int. In a document of 10 pages,
            // Premiere 8 and NbPages 3 give 11 and are refused as pages 9 to 11.
            if (p.Premiere < 0 || p.NbPages < 1 || size_t(p.Premiere) + size_t(p.NbPages) > pages.size())
                throw std::runtime_error(Utf8(QStringLiteral("pages %1 à %2 absentes du document")
                                                  .arg(p.Premiere + 1)
                                                  .arg(p.Premiere + p.NbPages)));
            CopierPartie(pdf, pages, p, sortie);
            // Comes after the copy, which replaces /Info in the trailer and would discard the
            // dates and title written earlier.
            EcrireInformations(sortie, Options);
        } catch (const std::exception& e) {
            throw EFinitionPDF(QStringLiteral("Impossible de finaliser le fichier PDF \"%1\" : %2")
                                   .arg(p.Destination, QString::fromUtf8(e.what())));
        }
        Enregistrer(sortie, p.Destination, Options);
    }
}
