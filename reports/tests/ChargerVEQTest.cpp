// Loading templates: the format of a state by its name, the state with its
// style file, workbook and Word states made here as Office Open XML files
// (shown through LibreOffice; skipped where it is not installed), zipped
// templates (and entries refused), the page files of a print, the comment
// zone's font from a style file.
#include "foundation/archive/EncryptedZipFile.h"
#include "foundation/files/QelGestionFichier.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CImage.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/COle.h"
#include "reports/engine/CShape.h"
#include "reports/engine/ChargerVEQ.h"
#include "reports/engine/DocumentsOffice.h"
#include "reports/engine/FichierVEQ.h"
#include "reports/engine/IVFImprimante.h"
#include "reports/engine/ListeComposants.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/tests/OutilsPDF.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Composants = std::vector<std::unique_ptr<TCComposant>>;

// The header goes first, then the records in the vector's order, which is the order the loading
// tests expect back. ASSERT_TRUE needs a void function and leaves this helper alone, not the test
// that called it. The file closes when f goes out of scope, so a test may load it right after the
// call.
void EcrireModele(const QString& Fichier, const Composants& C, const QString& NomEtat = QStringLiteral("Essai"))
{
    TEnregHeader h;
    h.SetNomEtat(NomEtat);
    h.SetTypeAcces(taEnreg);
    QFile f(Fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EcrireEnteteVEQ(f, h);
    for (const auto& c : C)
        c->Ecrire(f);
}

// The font size is set in pixels because the tests compare pixelSize(), which Qt gives as -1 for a
// font sized in points. Haut and Pixels are open to the caller so that a style label can differ
// from the state's in place and size.
std::unique_ptr<TCLabel> Label(const QString& Caption, TEltStyle Ancre, int Haut = 100, int Pixels = 12)
{
    auto l = std::make_unique<TCLabel>();
    l->SetBounds(30, Haut, 200, 20);
    l->SetCaption(Caption);
    l->SetAncreStyle(Ancre);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(Pixels);
    l->SetFont(f);
    return l;
}

// Place and size are fixed; figure, anchor and fill vary, as these decide what the style merge may
// change.
std::unique_ptr<TCShape> Forme(TCShapeType Figure, TEltStyle Ancre, QColor Fond = Qt::white)
{
    auto s = std::make_unique<TCShape>();
    s->SetBounds(300, 100, 50, 40);
    s->SetShape(Figure);
    s->SetAncreStyle(Ancre);
    s->SetBrushStyle(bsSolid);
    s->SetColor(Fond);
    return s;
}

std::unique_ptr<TCBande> Bande(TTypeBande Type)
{
    auto b = std::make_unique<TCBande>();
    b->SetTypeBande(Type);
    // Left, top and width are imposed, while the height is read back from the band after its type
    // is set and passed on unchanged.
    b->SetBounds(0, 0, 748, b->Height());
    return b;
}

// Turns an EMoteurImpression thrown by F into its code, so that a test can compare it on one line.
// An exception of another type passes through to the test. When nothing is thrown, the test is
// marked failed and Message keeps its former content, so a later check of the text may be reading
// the previous error.
TCodeErreur CodeErreur(const std::function<void()>& F, QString* Message = nullptr)
{
    try {
        F();
    } catch (const EMoteurImpression& e) {
        if (Message)
            *Message = e.Message();
        return e.CodeErreur();
    }
    ADD_FAILURE() << "aucune erreur";
    // A value is still due after the failure is recorded; a caller that expects a more precise
    // code fails its own comparison too.
    return ceAutreErreur;
}

// A loaded template, its lists freed at the end.
struct Charge
{
    TEnregHeader Header;
    TListeBandes Bandes;
    TListeComposants Composants;
    // The order matters. A band's child list points to components that the component list also
    // holds, so they are freed once, through that list. The child lists are then emptied so that
    // no dead pointer is left in them when the bands themselves are destroyed. It also runs after
    // a load that threw, freeing what had been read by then.
    ~Charge()
    {
        Composants.DetruireComposants();
        for (int i = 1; i <= Bandes.NbComposants(); ++i)
            Bandes.LComposant(i)->ComposantsEnfants().ToutEffacer();
        Bandes.DetruireComposants();
    }
    // An empty Style means no style file. If the loader throws, the header and lists stay as it
    // left them, and some tests look at them in that state.
    void Charger(const QString& Fichier, const QString& Style = QString())
    {
        ChargerFichierVEQ(Fichier, Header, Bandes, Style, Composants);
    }
    // One text for each component, in list order, so a single comparison checks content, count and
    // order. Something other than a label shows its record type: a shape gives <2>, an image <3>.
    QStringList Captions() const
    {
        QStringList l;
        // These lists count from 1, so the last index is NbComposants() itself.
        for (int i = 1; i <= Composants.NbComposants(); ++i)
            if (auto* c = dynamic_cast<TCLabel*>(Composants.LComposant(i)))
                l << c->Caption();
            else
                l << QStringLiteral("<%1>").arg(Composants.LComposant(i)->TypeEnreg());
        return l;
    }
    // Every record, bands first, as bytes.
    QList<QByteArray> Octets() const
    {
        // Comparing serialized copies covers whatever a record writes, where a test by named
        // getters would miss a field. Bands and components follow each other without a mark
        // between them.
        QList<QByteArray> l;
        for (int i = 1; i <= Bandes.NbComposants(); ++i)
            l << Bandes.LComposant(i)->Copier().Octets();
        for (int i = 1; i <= Composants.NbComposants(); ++i)
            l << Composants.LComposant(i)->Copier().Octets();
        return l;
    }
};

TEST(FormatEtat, ParLeNom)
{
    // The cases fix these rules: letter case is ignored; digits may follow veq, as in page files;
    // a leading star means a fixed-layout report unless the name ends in .veq; the extension of a
    // folder does not count, so etats.veq/lisez is unknown; xlsb is not taken for a workbook
    // although xls, xlsx and xlsm are.
    const std::pair<const char*, TFormatEtat> cas[] = {
        {"/srv/etats/paie.veq", feVEQ},
        {"Etat.VEQ3", feVEQ},
        {"Etat.veq12", feVEQ},
        {"*paie.veq", feVEQ},
        {"classeur.xls", feExcel},
        {"classeur.XLSX", feExcel},
        {"classeur.xlsm", feExcel},
        {"lettre.doc", feWord},
        {"lettre.docx", feWord},
        {"releve.PDF", fePDF},
        {"note.cmt", feCmt},
        {"*TQRBulletin", feQuickRep},
        {"notes.txt", feInconnu},
        {"etats.veq/lisez", feInconnu},
        {"classeur.xlsb", feInconnu},
    };
    for (const auto& [nom, format] : cas)
        EXPECT_EQ(DetecterFormatEtat(QString::fromUtf8(nom)), format) << nom;
}

// GoogleTest builds a new fixture for each test, so each has its own empty folder, and names such
// as etat.veq can be used again without meeting another test's files. The folder and its content
// go when the fixture is destroyed, after the test's local Charge objects.
class Chargeur : public ::testing::Test
{
protected:
    QString Chemin(const QString& Nom) const { return Dossier.filePath(Nom); }
    QTemporaryDir Dossier;
};

TEST_F(Chargeur, EtoileInconnuEtFichiersAbsents)
{
    // A fixed-layout report is not looked for; an unknown format loads nothing.
    QFile texte(Chemin(QStringLiteral("notes.txt")));
    // The text file does exist, so the empty result below comes from its unknown format and not
    // from a missing file.
    ASSERT_TRUE(texte.open(QIODevice::WriteOnly));
    texte.write("VEQ");
    texte.close();
    for (const QString& nom : {QStringLiteral("*TQRBulletin"), Chemin(QStringLiteral("notes.txt"))}) {
        Charge c;
        EXPECT_NO_THROW(c.Charger(nom)) << nom.toStdString();
        EXPECT_EQ(c.Bandes.NbComposants() + c.Composants.NbComposants(), 0);
    }
    QString message;
    Charge c;
    const QString absent = Chemin(QStringLiteral("absent.veq"));
    EXPECT_EQ(CodeErreur([&] { c.Charger(absent); }, &message), ceOuvertureImpossible);
    EXPECT_TRUE(message.contains(absent)) << message.toStdString();

    Composants etat;
    // The anchor is needed here: a state without one never opens its style file, and the missing
    // style would then raise no error.
    etat.push_back(Label(QStringLiteral("Titre"), esTitre1));
    EcrireModele(Chemin(QStringLiteral("etat.veq")), etat);
    const QString style = Chemin(QStringLiteral("style-absent.veq"));
    // The state itself is readable, so the error must name the style path, not the state's.
    EXPECT_EQ(CodeErreur([&] { c.Charger(Chemin(QStringLiteral("etat.veq")), style); }, &message),
              ceOuvertureImpossible);
    EXPECT_TRUE(message.contains(style)) << message.toStdString();

    // A bad prefix names the file; a type byte of 18 is damage.
    QFile mauvais(Chemin(QStringLiteral("mauvais.veq")));
    ASSERT_TRUE(mauvais.open(QIODevice::WriteOnly));
    mauvais.write("\x04VEQ\x0d");
    mauvais.close();
    EXPECT_EQ(CodeErreur([&] { c.Charger(Chemin(QStringLiteral("mauvais.veq"))); }, &message), ceMauvaisFormat);
    EXPECT_TRUE(message.contains(QStringLiteral("mauvais.veq"))) << message.toStdString();
    QFile suite(Chemin(QStringLiteral("etat.veq")));
    // Append keeps the valid header and label already in etat.veq. The extra byte stands where the
    // next record's type would be, so the loader meets it after one good record.
    ASSERT_TRUE(suite.open(QIODevice::Append));
    suite.write("\x12");
    suite.close();
    // A new Charge, because c has been through several failed loads and may hold what they read.
    // The count of 1 below then comes from this load alone.
    Charge d;
    EXPECT_EQ(CodeErreur([&] { d.Charger(Chemin(QStringLiteral("etat.veq"))); }), ceFichierEndommage);
    // What was read before stays with the caller.
    EXPECT_EQ(d.Composants.NbComposants(), 1);
}

// Merges a state with a style that differs from it on every point checked. The style's background
// components replace the state's; an anchored component takes its look from the style's component
// of the same anchor but keeps its text; an unanchored one is left alone; header and bands stay
// the state's.
TEST_F(Chargeur, StylesFusionnes)
{
    Composants etat;
    etat.push_back(Bande(tbDetail));
    etat.push_back(Label(QStringLiteral("Fond de l'état"), esFDP));
    etat.push_back(Label(QStringLiteral("Titre"), esTitre1, 100, 12));
    etat.push_back(Label(QStringLiteral("Libre"), esAucun));
    etat.push_back(Forme(cstRectangle, esForme1));
    etat.push_back(Forme(cstEllipse, esForme1));
    EcrireModele(Chemin(QStringLiteral("etat.veq")), etat, QStringLiteral("Etat"));

    Composants style;
    // A band of another type than the state's, so that a style band slipping into the result would
    // show in both the count and the type.
    style.push_back(Bande(tbHautDePage));
    style.push_back(Label(QStringLiteral("Fond du style"), esFDP));
    auto image = std::make_unique<TCImage>();
    image->SetAncreStyle(esFDP);
    image->SetBounds(10, 10, 40, 40);
    style.push_back(std::move(image));
    auto ole = std::make_unique<TCOle>(); // no document: dropped
    ole->SetAncreStyle(esFDP);
    style.push_back(std::move(ole));
    auto titre = Label(QStringLiteral("Style du titre"), esTitre1, 500, 16);
    titre->SetFontColor(Qt::red);
    titre->SetColor(Qt::yellow);
    titre->SetTransparent(true);
    style.push_back(std::move(titre));
    // Same anchor as the label before it, with another size. If the last match won, the title
    // would come out at 30 pixels instead of 16.
    style.push_back(Label(QStringLiteral("Second titre, pas lu"), esTitre1, 500, 30));
    style.push_back(Forme(cstRoundRect, esForme1, Qt::blue));
    EcrireModele(Chemin(QStringLiteral("style.veq")), style, QStringLiteral("Style"));

    Charge c;
    c.Charger(Chemin(QStringLiteral("etat.veq")), Chemin(QStringLiteral("style.veq")));
    EXPECT_EQ(c.Header.NomEtat(), QStringLiteral("Etat"));
    ASSERT_EQ(c.Bandes.NbComposants(), 1);
    EXPECT_EQ(c.Bandes.LComposant(1)->TypeBande(), tbDetail);
    // The style's label and image come first, in the style's order, then the state's components in
    // theirs. The state's own background label is gone, and so is the style's empty document.
    EXPECT_EQ(c.Captions(),
              (QStringList{QStringLiteral("Fond du style"), QStringLiteral("<3>"), QStringLiteral("Titre"),
                           QStringLiteral("Libre"), QStringLiteral("<2>"), QStringLiteral("<2>")}));
    // The flag marks components that came from the style file. The title, restyled but still the
    // state's, does not carry it.
    EXPECT_TRUE(c.Composants.LComposant(1)->ComposantStyle());
    EXPECT_TRUE(c.Composants.LComposant(2)->ComposantStyle());
    EXPECT_FALSE(c.Composants.LComposant(3)->ComposantStyle());

    auto* t = static_cast<TCLabel*>(c.Composants.LComposant(3));
    EXPECT_EQ(t->Font().pixelSize(), 16);
    // The font grows from 12 to 16 pixels, so the top rises by the 4 pixels of difference: 100 - 4
    // = 96. The style label's own top, 500, plays no part.
    EXPECT_EQ(t->Top(), 96) << "the bottom line stays in place";
    EXPECT_EQ(t->FontColor(), QColor(Qt::red));
    EXPECT_EQ(t->Color(), QColor(Qt::yellow));
    EXPECT_TRUE(t->Transparent());
    auto* libre = static_cast<TCLabel*>(c.Composants.LComposant(4));
    EXPECT_EQ(libre->Font().pixelSize(), 12);
    EXPECT_EQ(libre->Top(), 100);
    auto* rect = static_cast<TCShape*>(c.Composants.LComposant(5));
    auto* ellipse = static_cast<TCShape*>(c.Composants.LComposant(6));
    // The style's figure is a round rectangle. It replaces a plain rectangle but not an ellipse,
    // although both have the same anchor; the fill colour goes to both.
    EXPECT_EQ(rect->Shape(), cstRoundRect);
    EXPECT_EQ(ellipse->Shape(), cstEllipse);
    EXPECT_EQ(rect->Color(), QColor(Qt::blue));
    EXPECT_EQ(ellipse->Color(), QColor(Qt::blue));

    // Without a style file the state's own background stays.
    Charge s;
    s.Charger(Chemin(QStringLiteral("etat.veq")));
    EXPECT_EQ(s.Captions().first(), QStringLiteral("Fond de l'état"));
    // The title is number 2 here because the state's background label is kept as number 1. With no
    // change of font size, its top stays at 100.
    EXPECT_EQ(static_cast<TCLabel*>(s.Composants.LComposant(2))->Top(), 100);

    // A state without anchors never reads its style file (this one is no template).
    Composants simple;
    simple.push_back(Label(QStringLiteral("Libre"), esAucun));
    EcrireModele(Chemin(QStringLiteral("simple.veq")), simple);
    QFile pasUnModele(Chemin(QStringLiteral("pas-un-style.veq")));
    ASSERT_TRUE(pasUnModele.open(QIODevice::WriteOnly));
    pasUnModele.write("rien");
    pasUnModele.close();
    Charge n;
    EXPECT_NO_THROW(n.Charger(Chemin(QStringLiteral("simple.veq")), Chemin(QStringLiteral("pas-un-style.veq"))));
    EXPECT_EQ(n.Captions(), QStringList{QStringLiteral("Libre")});

    // The comment zone's font comes from the style's label anchored so.
    Composants commentaire;
    // A label with another anchor and another size comes first, so a reader that simply took the
    // first label would return 11 and not 20.
    commentaire.push_back(Label(QStringLiteral("Texte"), esTexte1, 10, 11));
    commentaire.push_back(Label(QStringLiteral("Commentaire"), esCommentaire, 40, 20));
    EcrireModele(Chemin(QStringLiteral("commentaire.veq")), commentaire);
    const std::optional<QFont> fonte = LireFonteZoneCommentaire(Chemin(QStringLiteral("commentaire.veq")));
    ASSERT_TRUE(fonte.has_value());
    EXPECT_EQ(fonte->pixelSize(), 20);
    // The style file has labels, but none anchored as a comment, and that gives an empty optional
    // rather than a default font.
    EXPECT_FALSE(LireFonteZoneCommentaire(Chemin(QStringLiteral("style.veq"))).has_value());
}

TEST_F(Chargeur, DocumentPdfAvecStyle)
{
    // The style's background document without a document to show is dropped.
    QFile pdf(Chemin(QStringLiteral("releve.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    Composants style;
    auto ole = std::make_unique<TCOle>();
    ole->SetAncreStyle(esFDP);
    style.push_back(std::move(ole));
    style.push_back(Label(QStringLiteral("Pied"), esFDP));
    EcrireModele(Chemin(QStringLiteral("style.veq")), style);
    Charge c;
    c.Charger(Chemin(QStringLiteral("releve.pdf")), Chemin(QStringLiteral("style.veq")));
    EXPECT_EQ(c.Header.TypeAcces(), taEnreg);
    ASSERT_EQ(c.Bandes.NbComposants(), 1);
    EXPECT_EQ(c.Bandes.LComposant(1)->TypeBande(), tbFDP);
    // A PDF has no template bands, so the loader supplies one page background band, of the same
    // size as for the Office documents below. The rectangle reads left, top, width, height.
    EXPECT_EQ(c.Bandes.LComposant(1)->BoundsRect(), QRect(0, 0, 748, 1078));
    EXPECT_EQ(c.Captions(), QStringList{QStringLiteral("Pied")});
}

// An Office Open XML package of those parts, written with the program's
// own zip writer.
void EcrirePaquetOffice(const QString& Fichier, const QList<std::pair<QString, QByteArray>>& Parties)
{
    TEncryptedZipFile zip;
    zip.Open(Fichier, zmWrite);
    for (const auto& [nom, octets] : Parties)
        zip.Add(octets, nom);
    // A zip file ends with its directory of entries, so the package is complete only once closed;
    // the conversions must come after this.
    zip.Close();
}

// Being a QByteArray, it makes the + that follows it a concatenation; two bare literals could not
// be added. Literals written side by side are joined by the compiler before that.
const QByteArray EnteteXml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Partie is given without its leading slash, which is added here because part names in this list
// are absolute. A main part under xl/ also gets an entry for its single sheet; the Word package
// has no second part to declare.
QByteArray TypesContenu(const QByteArray& Partie, const QByteArray& Type)
{
    return EnteteXml
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/"
        + Partie + "\" ContentType=\"" + Type + "\"/>"
        + (Partie.startsWith("xl/") ? "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                                      "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                                    : "")
        + "</Types>";
}

QByteArray Relation(const QByteArray& Type, const QByteArray& Cible)
{
    return EnteteXml
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        + Type + "\" Target=\"" + Cible + "\"/></Relationships>";
}

// A one-sheet A4 workbook: a header row and three employees.
void EcrireClasseur(const QString& Fichier)
{
    // Inline strings keep the text in the sheet itself, so the package needs no shared string
    // part. Texte goes into the XML as it is and must not hold characters such as < or &.
    const auto cellule = [](const QByteArray& Ref, const QByteArray& Texte) -> QByteArray {
        return "<c r=\"" + Ref + "\" t=\"inlineStr\"><is><t>" + Texte + "</t></is></c>";
    };
    QByteArray lignes =
        "<row r=\"1\">" + cellule("A1", "Matricule") + cellule("B1", "Nom") + cellule("C1", "Brut") + "</row>";
    const std::pair<const char*, const char*> salaries[] = {
        {"Martin", "2450"}, {"Bernard", "3120"}, {"Durand", "1980"}};
    int r = 2;
    for (const auto& [nom, brut] : salaries) {
        // n takes the row number before r moves on, so the identifier counts from 1: for the first
        // employee n is 2, r becomes 3, and r - 2 gives S001 in A2. The last one is S003 in A4.
        // The pay cell has no type attribute, which makes it a number.
        const QByteArray n = QByteArray::number(r++);
        lignes += "<row r=\"" + n + "\">" + cellule("A" + n, "S00" + QByteArray::number(r - 2)) + cellule("B" + n, nom)
            + "<c r=\"C" + n + "\"><v>" + brut + "</v></c></row>";
    }
    const QByteArray feuille = EnteteXml
        + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<sheetData>"
        + lignes + "</sheetData><pageSetup paperSize=\"9\" orientation=\"portrait\"/></worksheet>";
    // A reader follows the chain from _rels/.rels to the workbook, then through rId1 in the
    // workbook's own relations to the sheet. A name changed in one part must be changed in those
    // that point to it.
    EcrirePaquetOffice(Fichier,
                       {{QStringLiteral("[Content_Types].xml"),
                         TypesContenu("xl/workbook.xml",
                                      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")},
                        {QStringLiteral("_rels/.rels"), Relation("officeDocument", "xl/workbook.xml")},
                        {QStringLiteral("xl/workbook.xml"),
                         EnteteXml
                             + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                               "<sheets><sheet name=\"Masse\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                        {QStringLiteral("xl/_rels/workbook.xml.rels"), Relation("worksheet", "worksheets/sheet1.xml")},
                        {QStringLiteral("xl/worksheets/sheet1.xml"), feuille}});
}

// An A4 letter of two paragraphs, 2.5 cm margins.
void EcrireLettre(const QString& Fichier)
{
    // Sizes are in twentieths of a point, 1440 to the inch: 11906 by 16838 is 210 by 297 mm, and a
    // margin of 1417 is 2.5 cm. The section properties must be the last element of the body.
    const QByteArray document = EnteteXml
        + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
          "<w:p><w:r><w:t>Objet : attestation employeur</w:t></w:r></w:p>"
          "<w:p><w:r><w:t>Nous certifions que Madame Durand fait partie du personnel.</w:t></w:r></w:p>"
          "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1417\" w:right=\"1417\" "
          "w:bottom=\"1417\" w:left=\"1417\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>"
          "</w:body></w:document>";
    EcrirePaquetOffice(Fichier,
                       {{QStringLiteral("[Content_Types].xml"),
                         TypesContenu("word/document.xml",
                                      "application/vnd.openxmlformats-officedocument."
                                      "wordprocessingml.document.main+xml")},
                        {QStringLiteral("_rels/.rels"), Relation("officeDocument", "word/document.xml")},
                        {QStringLiteral("word/document.xml"), document}});
}

// Counts pixels that are not pure white, so the grey edges of smoothed text count too. The mask
// drops the alpha byte, and a null image gives 0 as it has no rows.
int PixelsEncres(const QImage& Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++n;
    return n;
}

// Runs LibreOffice (label office).
class OfficeChargeur : public Chargeur
{ };

// The fixture adds nothing to Chargeur; its separate name lets these slow runs be selected or left
// out by a test filter.
TEST_F(OfficeChargeur, EtatsExcelEtWord)
{
    // Looks for the program on the PATH. GTEST_SKIP leaves the test at once, so it has to come
    // before the first conversion.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice absent";
    const QString classeur = Chemin(QStringLiteral("masse.xlsx"));
    const QString lettre = Chemin(QStringLiteral("lettre.docx"));
    EcrireClasseur(classeur);
    EcrireLettre(lettre);
    // LibreOffice reads them as what they are.
    const QString texteClasseur = qeltest::PagesTexte(TConversionOffice::PDF(classeur)).join(u'\n');
    // Checking the text first separates a badly made package, which fails here, from a fault in
    // the loader, which fails on the pictures below.
    EXPECT_TRUE(texteClasseur.contains(QStringLiteral("Bernard"))) << texteClasseur.toStdString();
    EXPECT_TRUE(texteClasseur.contains(QStringLiteral("3120"))) << texteClasseur.toStdString();
    const QString texteLettre = qeltest::PagesTexte(TConversionOffice::PDF(lettre)).join(u'\n');
    EXPECT_TRUE(texteLettre.contains(QStringLiteral("attestation employeur"))) << texteLettre.toStdString();

    // Without style: one page background band holding the whole first page.
    const QImage pageClasseur = TConversionOffice::PremierePage(TConversionOffice::PDF(classeur), 96);
    const QImage pageLettre = TConversionOffice::PremierePage(TConversionOffice::PDF(lettre), 96);
    for (const auto& [fichier, page] : {std::pair{classeur, pageClasseur}, std::pair{lettre, pageLettre}}) {
        SCOPED_TRACE(fichier.toStdString());
        Charge c;
        // A name left from before: finding it empty after the load proves that the header was
        // reset and not just completed.
        c.Header.SetNomEtat(QStringLiteral("ancien"));
        c.Charger(fichier);
        EXPECT_EQ(c.Header.NomEtat(), QString());
        EXPECT_EQ(c.Header.TypeAcces(), taEnreg);
        EXPECT_EQ(c.Header.Orientation(), 0);
        ASSERT_EQ(c.Bandes.NbComposants(), 1);
        EXPECT_EQ(c.Bandes.LComposant(1)->TypeBande(), tbFDP);
        EXPECT_EQ(c.Bandes.LComposant(1)->BoundsRect(), QRect(0, 0, 748, 1078));
        ASSERT_EQ(c.Composants.NbComposants(), 1);
        auto* ole = dynamic_cast<TCOle*>(c.Composants.LComposant(1));
        ASSERT_NE(ole, nullptr);
        EXPECT_EQ(ole->NomFichier(), fichier);
        EXPECT_EQ(ole->Caption(), QString()) << "shown, not the name of a failure";
        EXPECT_TRUE(ole->FeuilleExcelComplete());
        // A4 at 96 dots per inch: 210 / 25.4 x 96 = 794 and 297 / 25.4 x 96 = 1123, with 2 pixels
        // allowed for rounding. The exact comparison with page below holds only if the reference
        // is rendered at this same resolution.
        EXPECT_NEAR(ole->Picture().width(), 794, 2);
        EXPECT_NEAR(ole->Picture().height(), 1123, 2);
        EXPECT_EQ(ole->Picture(), page);
        // Two blank pictures would also be equal, so the page must have some ink on it.
        EXPECT_GT(PixelsEncres(ole->Picture()), 200);
        EXPECT_EQ(ole->BoundsRect().size(), ole->Picture().size()) << "automatic size";
        // The band holds it.
        EXPECT_EQ(c.Bandes.LComposant(1)->ComposantsEnfants().NbComposants(), 1);
    }

    // With a style: the style's background object shows the document (a
    // workbook cut to its cells), ahead of the style's other background.
    Composants style;
    auto fond = std::make_unique<TCOle>();
    fond->SetAncreStyle(esFDP);
    fond->SetBounds(10, 10, 50, 50);
    style.push_back(std::move(fond));
    style.push_back(Label(QStringLiteral("Pied du style"), esFDP, 1040));
    EcrireModele(Chemin(QStringLiteral("style.veq")), style);
    for (const QString& fichier : {classeur, lettre}) {
        SCOPED_TRACE(fichier.toStdString());
        Charge c;
        c.Charger(fichier, Chemin(QStringLiteral("style.veq")));
        ASSERT_EQ(c.Bandes.NbComposants(), 1);
        EXPECT_EQ(c.Bandes.LComposant(1)->TypeBande(), tbFDP);
        EXPECT_EQ(c.Captions(), (QStringList{QStringLiteral("<%1>").arg(teOle), QStringLiteral("Pied du style")}));
        auto* ole = static_cast<TCOle*>(c.Composants.LComposant(1));
        EXPECT_TRUE(ole->ComposantStyle());
        EXPECT_EQ(ole->NomFichier(), fichier);
        EXPECT_EQ(ole->Caption(), QString());
        EXPECT_GT(PixelsEncres(ole->Picture()), 200);
        // The style object was 50 by 50 at (10, 10). Its position is kept, and its size gives way
        // to that of the picture shown.
        EXPECT_EQ(ole->BoundsRect(), QRect(QPoint(10, 10), ole->Picture().size()));
        if (fichier == classeur) {
            // Three columns and four rows fill a corner of the sheet, so the cut picture must be
            // under about 397 by 280 pixels, against 794 by 1123 for the full page. A letter has
            // no cells to cut to and keeps its whole page.
            EXPECT_LT(ole->Picture().width(), pageClasseur.width() / 2);
            EXPECT_LT(ole->Picture().height(), pageClasseur.height() / 4);
        } else {
            EXPECT_EQ(ole->Picture(), pageLettre);
        }
    }
}

// The archive made by zip(1) from the files of the folder given, under
// their names.
bool Zipper(const QString& Archive, const QString& Dossier, const QStringList& Noms)
{
    QStringList args{QStringLiteral("-q"), QStringLiteral("-X"), Archive};
    args += Noms;
    QProcess p;
    // Names are given relative to this folder, and zip stores them as typed. That is how an entry
    // name can begin with ../ or with a sub-folder.
    p.setWorkingDirectory(Dossier);
    p.start(QStringLiteral("zip"), args);
    // The exit status means something only once the process has ended, hence the order. If zip is
    // not installed, the wait returns false and the caller's assertion fails; these tests are not
    // skipped.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Every file under the folder whose name is that one.
QStringList Trouves(const QString& Dossier, const QString& Nom)
{
    // Searches sub-folders as well and includes hidden files. Nom is used as a wildcard pattern,
    // so it should hold no *, ? or brackets.
    QStringList l;
    QDirIterator it(Dossier, {Nom}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        l << it.next();
    return l;
}

TEST_F(Chargeur, ModeleZippe)
{
    // The temporary folder may hold files of other runs. With a fresh identifier in the entry's
    // name, a copy found there can only come from this test.
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString entree = QStringLiteral("t-%1.veq").arg(unique);
    Composants etat;
    etat.push_back(Bande(tbDetail));
    etat.push_back(Label(QStringLiteral("Zippé"), esAucun));
    etat.push_back(Forme(cstEllipse, esAucun));
    EcrireModele(Chemin(entree), etat);
    // The archive has the same extension as a plain template, so the loader has to tell them apart
    // by content.
    ASSERT_TRUE(Zipper(Chemin(QStringLiteral("z.veq")), Dossier.path(), {entree}));

    Charge direct, zippe;
    direct.Charger(Chemin(entree));
    zippe.Charger(Chemin(QStringLiteral("z.veq")));
    EXPECT_EQ(zippe.Octets(), direct.Octets());
    EXPECT_EQ(zippe.Header.Octets(), direct.Header.Octets());
    // The extracted copy is gone.
    EXPECT_TRUE(Trouves(RepertoireTemporaire(), entree).isEmpty());

    // Entries that would leave the private folder, or hide in a sub-folder.
    QDir(Dossier.path()).mkpath(QStringLiteral("a/b"));
    const QString evade = QStringLiteral("x-%1.veq").arg(unique);
    EcrireModele(Chemin(QStringLiteral("a/b/") + evade), etat);
    // Both entries must exist for zip to take them: from a/b, the name ../x leads to the copy in
    // a, and from a, the name b/x leads to the original in a/b.
    QFile::copy(Chemin(QStringLiteral("a/b/") + evade), Chemin(QStringLiteral("a/") + evade));
    // Nom serves for the trace and for the archive's file name, Dossier is the folder zip runs in,
    // and Entree is the name stored in the archive.
    struct TCas
    {
        const char* Nom;
        QString Dossier;
        QString Entree;
    };
    const TCas cas[] = {
        {"remonte", Chemin(QStringLiteral("a/b")), QStringLiteral("../") + evade},
        {"sous-dossier", Chemin(QStringLiteral("a")), QStringLiteral("b/") + evade},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString archive = Chemin(QStringLiteral("%1.veq").arg(QString::fromUtf8(c.Nom)));
        ASSERT_TRUE(Zipper(archive, c.Dossier, {c.Entree}));
        QString message;
        Charge r;
        EXPECT_EQ(CodeErreur([&] { r.Charger(archive); }, &message), ceDecompressionImpossible);
        // The error names the archive the user asked for, not the entry inside it.
        EXPECT_TRUE(message.contains(archive)) << message.toStdString();
        EXPECT_EQ(r.Composants.NbComposants(), 0);
        // Nothing in the private temporary folder, nor one level above it.
        const QString temporaire = QDir(RepertoireTemporaire()).absolutePath();
        EXPECT_TRUE(Trouves(temporaire, evade).isEmpty());
        // Trouves only goes down from the folder given, so the level above, where a ../ entry
        // would land, is checked by its full path.
        EXPECT_FALSE(QFile::exists(QDir(QFileInfo(temporaire).absolutePath()).filePath(evade)));
    }
}

TEST_F(Chargeur, ModeleRechargeTelQuIl)
{
    // The same template loaded again, and rewritten in place at the same
    // size with its modification date put back: each load shows the file as
    // it is then, and each its own components (a caption changed after one
    // load is not seen by the next).
    const QString nom = Chemin(QStringLiteral("etat.veq"));
    // The second pass reloads the same content, the third changes it, and the fourth goes back to
    // the first. Both titles have the same length, which keeps the file size equal. With the date
    // put back too, neither size nor date tells the versions apart.
    const QString titres[] = {QStringLiteral("Titre A"), QStringLiteral("Titre A"), QStringLiteral("Titre B"),
                              QStringLiteral("Titre A")};
    QDateTime date;
    QList<QByteArray> premiers;
    for (const QString& titre : titres) {
        SCOPED_TRACE(titre.toStdString());
        Composants etat;
        etat.push_back(Bande(tbDetail));
        etat.push_back(Label(titre, esAucun));
        EcrireModele(nom, etat);
        QFile f(nom);
        // Qt sets a file's time only while the file is open. ReadWrite does not truncate the
        // template just written, and as nothing is written through f, closing it leaves the date
        // as set.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The first pass records the date and the later ones restore it. The else belongs to this
        // if: GoogleTest builds its macros so that they do not capture a following else.
        if (date.isValid())
            ASSERT_TRUE(f.setFileTime(date, QFileDevice::FileModificationTime));
        else
            date = f.fileTime(QFileDevice::FileModificationTime);
        f.close();
        Charge c;
        c.Charger(nom);
        EXPECT_EQ(c.Captions(), QStringList{titre});
        EXPECT_EQ(c.Bandes.NbComposants(), 1);
        // The first load is the reference. Passes two and four must match it byte for byte; the
        // pass with the other title is checked by its caption alone.
        if (premiers.isEmpty()) {
            premiers = c.Octets();
        } else if (titre == titres[0]) {
            EXPECT_EQ(c.Octets(), premiers);
        }
        static_cast<TCLabel*>(c.Composants.LComposant(1))->SetCaption(QStringLiteral("Changé"));
    }
}

TEST_F(Chargeur, FichiersDePages)
{
    TEnregHeader h;
    h.SetNomEtat(QStringLiteral("Paie"));
    // One shared writer, so a document that is begun must be ended before another can use it.
    TIVFImprimante& ecrivain = TIVFImprimante::Instance();
    const QString base = Chemin(QStringLiteral("Etat"));
    ecrivain.DebutDocument(base, h);
    EXPECT_EQ(ecrivain.NbPages(), 1);
    for (int page = 1; page <= 3; ++page) {
        // DebutDocument has already opened page 1, as the count above shows, so asking for a new
        // page on the first pass would leave an empty one and give four files.
        if (page > 1)
            ecrivain.NouvellePage();
        // Tops of 50, 100 and 150 tell the pages apart by position as well as by text. The label
        // lives for one pass only, so its content must be written out before the next.
        auto l = Label(QStringLiteral("Page %1").arg(page), esAucun, 50 * page);
        ecrivain.Imprimer(*l);
    }
    // The page files are listed and read only after this call, which ends the document; the page
    // count is still available afterwards.
    ecrivain.FinDocument();
    EXPECT_EQ(ecrivain.NbPages(), 3);
    // The base name has no extension: the writer adds .veq and the page number, even for page 1,
    // and leaves no file without a number. The listing is sorted by name, which matches page order
    // below ten pages.
    EXPECT_EQ(QDir(Dossier.path()).entryList({QStringLiteral("Etat*")}, QDir::Files),
              (QStringList{QStringLiteral("Etat.veq1"), QStringLiteral("Etat.veq2"), QStringLiteral("Etat.veq3")}));
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        Charge c;
        // A name ending in .veq2 is taken as a template, so each page loads as a complete one,
        // with its own copy of the header.
        c.Charger(base + QStringLiteral(".veq") + QString::number(page));
        EXPECT_EQ(c.Header.NomEtat(), QStringLiteral("Paie"));
        EXPECT_EQ(c.Captions(), QStringList{QStringLiteral("Page %1").arg(page)});
        EXPECT_EQ(c.Composants.LComposant(1)->Top(), 50 * page);
    }
}

} // namespace
