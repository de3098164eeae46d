// Charts of templates: the series text and its buffer, the points read from
// the page's fields, the record, and the chart printed to PDF (read back
// with poppler's pdftotext and pdftoppm).
#include "foundation/log/QELLog.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CChart.h"
#include "reports/engine/ListeComposants.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/tests/OutilsPDF.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A minimal engine for the chart: it only hands over the PDF printer. Pdf is a borrowed pointer
// that Imprimer sets to its own local printer, so it must not be used once that function has
// returned.
class MoteurPDF : public IMoteurComposants
{
public:
    TWPPDFPrinterOrientable* PDFPropre() const override { return Pdf; }
    TWPPDFPrinterOrientable* Pdf = nullptr;
};

// Runs F and gives back the text of the EMoteurImpression it throws. Without an exception the
// placeholder comes back, so a contains() check on the expected message fails with readable text.
// Exceptions of other types pass through and fail the test.
QString MessageMoteur(const std::function<void()>& F)
{
    try {
        F();
    } catch (const EMoteurImpression& e) {
        return e.Message();
    }
    return QStringLiteral("(aucune erreur)");
}

class Graphiques : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QELLog::Initialiser();
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs without
        // its log. The file name must stay the same as the one LignesLog opens.
        ASSERT_TRUE(QELLog::CreerFichierLog(Dossier.path(), QStringLiteral("graphiques.rpt")));
    }
    // TearDown runs before the fixture's members are destroyed, so the log is finalised while its
    // temporary folder still exists.
    void TearDown() override { QELLog::Finaliser(); }
    // The log's lines after its heading.
    QStringList LignesLog() const
    {
        QFile f(Dossier.filePath(QStringLiteral("graphiques.rpt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Both line endings are accepted, and skipping empty parts drops the blank entry that the
        // final line break would leave.
        QStringList l =
            QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        // The first line is the heading. The guard matters because removeFirst must not be called
        // on an empty list.
        if (!l.isEmpty())
            l.removeFirst();
        return l;
    }
    // A field of the list valued with that text.
    TCRubrique* Champ(const QString& Code, const QString& Valeur)
    {
        auto c = std::make_unique<TCRubrique>();
        c->SetCode(Code);
        c->SetEnChaine(Valeur);
        // Champs owns the field and Liste receives a plain pointer. That pointer stays valid when
        // the vector grows, because the unique_ptr moves but the field it points to does not.
        Champs.push_back(std::move(c));
        Liste.Ajoute(Champs.back().get());
        return Champs.back().get();
    }
    // The chart printed alone on one PDF page.
    QString Imprimer(TCChart& G, const QString& Nom)
    {
        const QString pdf = Dossier.filePath(Nom);
        TWPPDFPrinterOrientable ecrivain;
        ecrivain.SetFileName(pdf);
        MoteurPDF moteur;
        moteur.Pdf = &ecrivain;
        // The engine and the printer are locals of this function, so the chart is detached from
        // them again below, before they go out of scope.
        G.SetImpressionVEQ(&moteur);
        ecrivain.BeginDoc();
        ecrivain.DebutPage();
        QRect r;
        // Imprime reports through r the rectangle the chart took. It is kept in Rect for the pixel
        // counts, which therefore have to come after a call to Imprimer.
        G.Imprime(diPDF, r);
        ecrivain.EndDoc();
        G.SetImpressionVEQ(nullptr);
        Rect = r;
        return pdf;
    }

    QTemporaryDir Dossier;
    TListeComposants Liste;
    std::vector<std::unique_ptr<TCRubrique>> Champs;
    QRect Rect;
};

TEST_F(Graphiques, SeriesDuBufferAjouteesReluesEffacees)
{
    TCChart g;
    EXPECT_EQ(g.Titre(), QStringLiteral("Sans titre"));
    EXPECT_EQ(g.NbSeries(), 0);
    EXPECT_EQ(g.TailleEnreg(), 4382);
    // Each series gives its name, type, a letter, a colour and its fields. The third has an empty
    // field list, to check that an empty last part survives the trip through the text.
    const TCSerie cas[] = {
        {QStringLiteral("Brut"), 0, u'V', 0x0000FF, QStringLiteral("BRUT-\"Janvier\"\\BRUT2-\"Février\"")},
        {QStringLiteral("Répartition"), 1, u'F', 0x00FF00, QStringLiteral("A-\"a\"")},
        {QStringLiteral("Évolution"), 2, u'V', 0xFF0000, QString()},
    };
    for (const TCSerie& s : cas)
        g.AjouterSerie(s);
    ASSERT_EQ(g.NbSeries(), 3);
    // Series are numbered from 1, so LSeries(1) is compared with cas[0].
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(g.LSeries(i), cas[i - 1]) << i;
    // Every series opens with U+00FF and its parts are separated by semicolons. The colour is
    // written in decimal: 0x00FF00 becomes 65280 and 0xFF0000 becomes 16711680.
    EXPECT_EQ(g.Buffer(),
              QStringLiteral("\u00FFBrut;0;V;255;BRUT-\"Janvier\"\\BRUT2-\"Février\""
                             "\u00FFRépartition;1;F;65280;A-\"a\"\u00FFÉvolution;2;V;16711680;"));
    // The search returns the position counted from 1, or -1 when nothing matches. It is
    // case-sensitive: "brut" does not find "Brut".
    EXPECT_EQ(g.RechercherSerie(QStringLiteral("Évolution")), 3);
    EXPECT_EQ(g.RechercherSerie(QStringLiteral("brut")), -1);
    // Beyond the last series: nothing.
    EXPECT_EQ(g.LSeries(4), TCSerie{});
    // Writing to position 4 of a list of three neither appends nor throws.
    g.ESeries(4, cas[0]);
    EXPECT_EQ(g.NbSeries(), 3);

    g.ESeries(2, cas[0]);
    EXPECT_EQ(g.LSeries(2), cas[0]);
    // After the replacement the list holds cas[0], cas[0], cas[2]. Erasing the first moves the
    // others down by one, leaving cas[0], cas[2].
    g.EffacerSerie(1);
    EXPECT_EQ(g.NbSeries(), 2);
    EXPECT_EQ(g.LSeries(1), cas[0]);
    EXPECT_EQ(g.LSeries(2), cas[2]);

    // The record carries the text and the chart's settings.
    g.SetBounds(10, 20, 300, 200);
    g.SetTitre(QStringLiteral("Masse salariale"));
    g.SetLegende(false);
    g.SetPourcentage3D(15);
    g.SetCouleurFond(QColor(0x12, 0x34, 0x56));
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    g.Ecrire(b);
    // Ecrire puts one byte ahead of the 4382-byte record, 4383 in all. Lire expects the stream
    // just after that byte, hence the seek to 1.
    ASSERT_EQ(b.size(), 1 + 4382);
    b.seek(1);
    TCChart relu;
    relu.Lire(13, b);
    EXPECT_EQ(relu.Buffer(), g.Buffer());
    EXPECT_EQ(relu.LSeries(2), cas[2]);
    EXPECT_EQ(relu.Titre(), QStringLiteral("Masse salariale"));
    EXPECT_FALSE(relu.Legende());
    EXPECT_EQ(relu.Pourcentage3D(), 15);
    EXPECT_EQ(relu.CouleurFond(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(relu.BoundsRect(), g.BoundsRect());
    // Comparing the raw bytes of both records also covers the settings that are not checked one by
    // one above.
    EXPECT_EQ(relu.Copier().Octets(), g.Copier().Octets());
}

TEST_F(Graphiques, ListeTropLongueOuCaractereInterditRefuses)
{
    TCChart g;
    // 4096 bytes fit exactly: one series of 4096 characters.
    const QString entete = QStringLiteral("\u00FFS;0;V;0;");
    // The header takes 9 characters, so 4087 letters x bring the text to exactly 4096.
    TCSerie s{QStringLiteral("S"), 0, u'V', 0, QString(4096 - entete.size(), u'x')};
    g.AjouterSerie(s);
    EXPECT_EQ(g.Buffer().size(), 4096);
    EXPECT_EQ(g.LSeries(1), s);
    // In Latin-1 each of these characters, U+00FF included, takes one byte, so the characters
    // counted in the buffer equal the bytes in the record.
    const QByteArray octets = TEnregChart(g.Copier()).Series().toLatin1();
    EXPECT_EQ(octets.size(), 4096);

    // One more byte is refused, the list unchanged.
    const QString avant = g.Buffer();
    // Even a series without fields needs its own 9-character header, which would make 4105.
    const QString message = MessageMoteur([&] { g.AjouterSerie({QStringLiteral("T"), 0, u'V', 0, QString()}); });
    EXPECT_TRUE(message.contains(QStringLiteral("4096"))) << message.toStdString();
    EXPECT_EQ(g.Buffer(), avant);
    EXPECT_EQ(g.NbSeries(), 1);
    // The limit also holds when the whole text is set at once, and the previous text is kept after
    // the refusal.
    EXPECT_THROW(g.SetBuffer(QString(4097, u'a')), EMoteurImpression);
    EXPECT_EQ(g.Buffer(), avant);

    // A character that would split the list or end it is refused.
    TCChart h;
    // In turn: the series mark in the name, the semicolon in the name, the series mark inside a
    // label, and a null character as the letter.
    const TCSerie interdites[] = {
        {QStringLiteral("a\u00FFb"), 0, u'V', 0, QString()},
        {QStringLiteral("a;b"), 0, u'V', 0, QString()},
        {QStringLiteral("a"), 0, u'V', 0, QStringLiteral("X-\"\u00FF\"")},
        {QStringLiteral("a"), 0, QChar(), 0, QString()},
    };
    for (const TCSerie& i : interdites) {
        EXPECT_THROW(h.AjouterSerie(i), EMoteurImpression) << i.NomSerie.toStdString();
        EXPECT_EQ(h.NbSeries(), 0);
    }
}

TEST_F(Graphiques, TypeDeSerieIncorrect)
{
    TCChart g;
    // SetBuffer accepts the unknown type 3 and both series are counted. The type is only refused
    // when MAJSeries rebuilds the series.
    g.SetBuffer(QStringLiteral("\u00FFBarres;0;V;0;\u00FFAutre;3;V;0;"));
    EXPECT_EQ(g.NbSeries(), 2);
    const QString type = QStringLiteral("(Type de série graphique non correct !)");
    EXPECT_TRUE(MessageMoteur([&] { g.MAJSeries(); }).contains(type));

    // Read from a record, the same.
    TEnregChart e;
    // A type that is not a number is refused like one out of range. Here Coller itself throws,
    // with no separate call to MAJSeries.
    e.SetSeries(QStringLiteral("\u00FFCamembert;1;V;0;\u00FFX;x;V;0;"));
    TCChart h;
    EXPECT_TRUE(MessageMoteur([&] { h.Coller(e); }).contains(type));

    // A series without a name keeps the defaults: no type to refuse.
    g.SetBuffer(QStringLiteral("\u00FF;3;V;0;"));
    EXPECT_EQ(g.LSeries(1), TCSerie{});
    EXPECT_NO_THROW(g.MAJSeries());
}

TEST_F(Graphiques, PointsLusDansLesChamps)
{
    // The decimal separator is a comma: this text must be read as 1500.5.
    Champ(QStringLiteral("BRUT"), QStringLiteral("1500,5"));
    Champ(QStringLiteral("NET"), QStringLiteral("pas un nombre"));
    // Field codes are case-sensitive, so this field is distinct from BRUT and supplies the third
    // point.
    Champ(QStringLiteral("brut"), QStringLiteral("7"));
    Champ(QStringLiteral("BRUT"), QStringLiteral("9")); // a later field of the same code is not read
    TCChart g;
    g.AjouterSerie({QStringLiteral("Paie"), 0, u'V', 0,
                    QStringLiteral("BRUT-\"Brut\"\\NET-\"Net\"\\brut-\"minuscule\"\\ABSENT-\"Absent\"")});
    // No list yet: no points.
    EXPECT_TRUE(g.Points(1).isEmpty());
    EXPECT_TRUE(LignesLog().isEmpty());

    g.SetListeComposants(&Liste);
    const QList<TPointSerie> points = g.Points(1);
    // A field that cannot be converted or does not exist still gives a point, with the value 0, so
    // the points stay in line with the labels.
    ASSERT_EQ(points.size(), 4);
    const std::pair<QString, double> attendus[] = {{QStringLiteral("Brut"), 1500.5},
                                                   {QStringLiteral("Net"), 0},
                                                   {QStringLiteral("minuscule"), 7},
                                                   {QStringLiteral("Absent"), 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].Libelle, attendus[i].first);
        EXPECT_DOUBLE_EQ(points[i].Valeur, attendus[i].second) << i;
    }
    const QStringList lignes = LignesLog();
    // Only the field whose text is not a number is logged. The missing one, ABSENT, gives 0
    // silently.
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_TRUE(lignes[0].endsWith(QStringLiteral("Rubrique NET non convertible pour le graphique")))
        << lignes[0].toStdString();

    // A new value is read at the next rebuild.
    Champs[0]->SetEnChaine(QStringLiteral("12"));
    g.MAJSeries();
    EXPECT_DOUBLE_EQ(g.Points(1)[0].Valeur, 12);

    // Attached to a band without a list, the chart reads the band's fields.
    TCBande bande;
    TCChart h;
    h.AjouterSerie({QStringLiteral("Paie"), 2, u'V', 0, QStringLiteral("X-\"x\"")});
    h.SetBandeMere(&bande);
    // The addresses are compared: the chart uses the band's own list and not a copy. That list is
    // empty, yet the missing field X still gives its point.
    EXPECT_EQ(h.ListeComposants(), &bande.ComposantsEnfants());
    EXPECT_EQ(h.Points(1).size(), 1);
}

// Non-white pixels of the PDF's page at 96 dpi inside the rectangle.
int Encre(const QString& Pdf, const QString& Racine, const QRect& Zone)
{
    // With -singlefile, pdftoppm writes Racine.png without a page number, which is the name loaded
    // below. If the tool fails the result is -1, which satisfies neither a "greater than 500" nor
    // an "equal to 0" check.
    const qeltest::Sortie s = qeltest::Lancer(QStringLiteral("pdftoppm"),
                                              {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), Pdf, Racine});
    if (s.Code != 0)
        return -1;
    const QImage page(Racine + QStringLiteral(".png"));
    int n = 0;
    for (int y = Zone.top(); y <= Zone.bottom() && y < page.height(); ++y)
        for (int x = Zone.left(); x <= Zone.right() && x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Only clearly coloured pixels count. Black, white and grey have a saturation of 0, so
            // text and lines in those shades are left out.
            n += c.saturation() > 60 ? 1 : 0;
        }
    return n;
}

TEST_F(Graphiques, BarresImprimeesEnPdf)
{
    Champ(QStringLiteral("JANV"), QStringLiteral("120"));
    Champ(QStringLiteral("FEVR"), QStringLiteral("80"));
    TCChart g;
    g.SetBounds(40, 60, 420, 260);
    g.SetTitre(QStringLiteral("Masse salariale"));
    g.AjouterSerie({QStringLiteral("Salaires"), 0, u'V', 0, QStringLiteral("JANV-\"Janvier\"\\FEVR-\"Février\"")});
    g.SetListeComposants(&Liste);

    const QString pdf = Imprimer(g, QStringLiteral("barres.pdf"));
    const QStringList pages = qeltest::PagesTexte(pdf);
    ASSERT_EQ(pages.size(), 1);
    for (const char* mot : {"Masse salariale", "Salaires", "Janvier", "Février", "120", "80"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(mot))) << mot << "\n" << pages[0].toStdString();
    // The bars are coloured inside the chart's rectangle, nothing outside.
    EXPECT_GT(Encre(pdf, Dossier.filePath(QStringLiteral("barres")), Rect), 500);
    // The strip starts 5 pixels below the chart's bottom edge, so a bar running past the rectangle
    // would be counted here.
    EXPECT_EQ(Encre(pdf, Dossier.filePath(QStringLiteral("barres")), QRect(0, Rect.bottom() + 5, 794, 200)), 0);
}

TEST_F(Graphiques, SansSerieTitreEtLegendeSeulement)
{
    TCChart g;
    g.SetBounds(40, 60, 420, 260);
    g.SetTitre(QStringLiteral("Aucune donnée"));
    const QString pdf = Imprimer(g, QStringLiteral("vide.pdf"));
    const QStringList pages = qeltest::PagesTexte(pdf);
    ASSERT_EQ(pages.size(), 1);
    // The whole text of the page must equal the title, so an empty chart prints no legend entry
    // and no axis value.
    EXPECT_EQ(pages[0].simplified(), QStringLiteral("Aucune donnée"));
    // The title is on the page but its pixels are not saturated, so the count is 0 although
    // something was printed.
    EXPECT_EQ(Encre(pdf, Dossier.filePath(QStringLiteral("vide")), Rect), 0);
}

} // namespace
