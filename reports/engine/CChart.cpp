/*
 * Keeps a chart's series as one separator-delimited text and turns that text into a Qt Charts
 * drawing when it is painted or printed. FTmpBuf is the source: the editing methods split it,
 * change it and write it back through SetBuffer, which enforces the size limit. MAJSeries then
 * parses it into FSeries and reads the points' values from the field list into FPoints, two lists
 * with matching indexes. Drawing reads only those two lists, so SetBuffer or ESeries must be
 * followed by MAJSeries before a change shows. Each drawing builds a new chart, records it in a
 * picture and stretches that picture to the target.
 */
#include "reports/engine/CChart.h"

#include "foundation/log/QELLog.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CImage.h"
#include "reports/engine/ListeComposants.h"
#include "reports/printers/ErreurMoteurImpression.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPicture>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include <algorithm>
#include <limits>

namespace {

// The text of a series after its separator, field by field; what is
// missing keeps the defaults.
TCSerie LireSerie(const QString& Texte)
{
    TCSerie s;
    const QStringList champs = Texte.split(u';');
    s.NomSerie = champs.value(0);
    // An empty name ends the reading here, even if a type or points follow it.
    if (s.NomSerie.isEmpty())
        return s;
    // The trailing fields are optional: "A;2" gives a line series that keeps the mark "F", colour
    // 0 and no points.
    if (champs.size() > 1) {
        bool ok = false;
        const int type = champs[1].trimmed().toInt(&ok);
        // An unreadable type is as wrong as an unknown one.
        s.TypeSerie = ok && type >= 0 && type <= 255 ? static_cast<quint8>(type) : 255;
    }
    if (champs.size() > 2)
        if (!champs[2].isEmpty())
            s.Marques = champs[2].at(0);
    if (champs.size() > 3)
        s.Couleur = champs[3].trimmed().toInt();
    // Labels may contain ";", so all that follows the fourth one is put back together: the points
    // X-"a;b" arrive as two pieces and are rejoined unchanged.
    if (champs.size() > 4)
        s.Champs = champs.mid(4).join(u';');
    return s;
}

// A character that would end the text early or split the series.
bool CaractereInterdit(const QString& S)
{
    return S.contains(QChar(0)) || S.contains(TCChart::SeparateurSerie);
}

// Keeps SerieEnTexte reversible. A ";" in the name or as the mark would shift the later fields,
// whereas in Champs it is accepted because LireSerie rejoins the tail. The type is not tested
// here; MAJSeries does that.
void ControlerSerie(const TCSerie& S)
{
    if (CaractereInterdit(S.NomSerie) || S.NomSerie.contains(u';') || CaractereInterdit(S.Champs) || S.Marques.isNull()
        || S.Marques == u';' || S.Marques == TCChart::SeparateurSerie)
        throw EMoteurImpression(ceAutreErreur,
                                QStringLiteral("Caractère interdit dans la série graphique \"%1\" !").arg(S.NomSerie));
}

void ForcerAxe(QAbstractAxis& Axe)
{
    Axe.setGridLineVisible(false);
    Axe.setMinorGridLineVisible(false);
    Axe.setLabelsBrush(Qt::black);
    Axe.setLinePen(QPen(QColor(192, 192, 192)));
}

} // namespace

TCChart::TCChart()
{
    SetBounds(0, 0, 400, 250);
    FTitre = QStringLiteral("Sans titre");
}

TCChart::~TCChart() = default;

TEnregVEQ TCChart::Copier() const
{
    TEnregChart e(EnregBase());
    e.SetBoundsRect(RectEnVEQ(BoundsRect()));
    e.SetPourcentage3D(FPourcentage3D);
    e.SetCouleurMur(CouleurEnVEQ(FCouleurVolet));
    e.SetCouleurFond(CouleurEnVEQ(FCouleurFond));
    // The record holds 255 characters of title; the component's own title stays whole.
    e.SetTitre(FTitre.left(255));
    e.SetAncreStyle(AncreStyle());
    e.SetLegende(FLegende);
    // The bytes after the text's end stay as read.
    if (e.Series() != FTmpBuf)
        e.SetSeries(FTmpBuf);
    return e;
}

// The text is taken from the record directly, without the checks of SetBuffer. MAJSeries comes
// last because it parses FTmpBuf.
void TCChart::Coller(const TEnregVEQ& Enreg)
{
    GarderEnreg(Enreg);
    const TEnregChart e(Enreg);
    const QRect r = VEQEnRect(e.BoundsRect());
    SetBounds(r.x(), r.y(), r.width(), r.height());
    FPourcentage3D = e.Pourcentage3D();
    FCouleurVolet = CouleurVEQ(e.CouleurMur());
    FCouleurFond = CouleurVEQ(e.CouleurFond());
    FTitre = e.Titre();
    SetAncreStyle(e.AncreStyle());
    FLegende = e.Legende();
    FTmpBuf = e.Series();
    MAJSeries();
}

void TCChart::SetBandeMere(TCBande* B)
{
    TCComposant::SetBandeMere(B);
    // A list chosen earlier has priority over the band's. Adopting the band's list rebuilds the
    // points at once.
    if (B && !FListeComposants)
        SetListeComposants(&B->ComposantsEnfants());
}

// The limit counts encoded bytes, not QString characters: 4096 pass, 4097 are refused. The test
// precedes the assignment, so a refusal leaves the old text in place, and bytes after a zero count
// too although they are then dropped. Decoding the bytes again makes Buffer show what the code
// page can really hold.
void TCChart::SetBuffer(const QString& Texte)
{
    QByteArray octets = AnsiEncoder(Texte);
    if (octets.size() > TailleBuffer)
        throw EMoteurImpression(
            ceAutreErreur,
            QStringLiteral("Les séries du graphique occupent %1 caractères, %2 au plus peuvent être enregistrés !")
                .arg(octets.size())
                .arg(TailleBuffer));
    const qsizetype fin = octets.indexOf('\0');
    if (fin >= 0)
        octets.truncate(fin);
    FTmpBuf = AnsiDecoder(octets);
}

// The split yields at least one element, so removeFirst is valid even on an empty buffer, which
// gives an empty list. With two separators the split gives three pieces and two series remain.
QStringList TCChart::TextesSeries() const
{
    QStringList textes = FTmpBuf.split(SeparateurSerie);
    // What stands before the first separator is no series.
    textes.removeFirst();
    return textes;
}

// Text standing before the first separator is lost here, since TextesSeries has already dropped
// it.
void TCChart::EcrireSeries(const QStringList& Textes)
{
    QString texte;
    for (const QString& t : Textes)
        texte += SeparateurSerie + t;
    SetBuffer(texte);
}

// Equals the size of TextesSeries, so numbers 1 to NbSeries are exactly those LSeries accepts.
int TCChart::NbSeries() const
{
    return static_cast<int>(FTmpBuf.count(SeparateurSerie));
}

// The separator comes first, then for example A;0;F;255;X-"Jan" for a bar series A with one point.
QString TCChart::SerieEnTexte(const TCSerie& S)
{
    return SeparateurSerie + S.NomSerie + u';' + QString::number(S.TypeSerie) + u';' + S.Marques + u';'
        + QString::number(S.Couleur) + u';' + S.Champs;
}

TCSerie TCChart::LSeries(int Value) const
{
    const QStringList textes = TextesSeries();
    if (Value < 1 || Value > textes.size())
        return {};
    return LireSerie(textes.at(Value - 1));
}

void TCChart::ESeries(int Value, const TCSerie& CS)
{
    QStringList textes = TextesSeries();
    if (Value < 1 || Value > textes.size())
        return;
    ControlerSerie(CS);
    // EcrireSeries puts the separator back, so the one written by SerieEnTexte is removed here;
    // keeping both would create an extra, empty series.
    textes[Value - 1] = SerieEnTexte(CS).mid(1);
    EcrireSeries(textes);
}

void TCChart::AjouterSerie(const TCSerie& Serie)
{
    // Checked before the text is joined: a separator inside a name would otherwise be counted as
    // one more series.
    ControlerSerie(Serie);
    SetBuffer(FTmpBuf + SerieEnTexte(Serie));
    MAJSeries();
}

void TCChart::EffacerSerie(int Num)
{
    QStringList textes = TextesSeries();
    if (Num < 1 || Num > textes.size())
        return;
    // The following series move down: with number 1 of three removed, 2 and 3 become 1 and 2.
    textes.removeAt(Num - 1);
    EcrireSeries(textes);
    MAJSeries();
}

// The number found can be passed to LSeries, ESeries or EffacerSerie; the -1 of a failed search is
// out of range for them and changes nothing.
int TCChart::RechercherSerie(const QString& Nom) const
{
    const int n = NbSeries();
    for (int i = 1; i <= n; ++i)
        if (LSeries(i).NomSerie == Nom)
            return i;
    return -1;
}

void TCChart::SetListeComposants(TListeComposants* L)
{
    FListeComposants = L;
    MAJSeries();
}

// Works on local lists and stores them at the end, so an unknown type raises with the previous
// series and points still in place.
void TCChart::MAJSeries()
{
    QList<TCSerie> series;
    const int n = NbSeries();
    for (int i = 1; i <= n; ++i) {
        const TCSerie s = LSeries(i);
        if (s.TypeSerie > 2)
            throw EMoteurImpression(ceAutreErreur, QStringLiteral("Type de série graphique non correct !"));
        series << s;
    }
    // One list of points per series even without a field list, because the drawing code indexes
    // FPoints by series number.
    QList<QList<TPointSerie>> points(series.size());
    if (FListeComposants) {
        for (qsizetype i = 0; i < series.size(); ++i) {
            for (const QString& point : series[i].Champs.split(u'\\', Qt::SkipEmptyParts)) {
                TPointSerie p;
                QString code = point;
                const qsizetype guillemet = point.indexOf(u'"');
                // For CA-"Jan" the quote is at 3: the code is the first 2 characters, CA, and the
                // label the 3 characters between the quotes, Jan. A quote at the very start gives
                // an empty code; without the max, left(-1) would return the whole text. A label
                // with no closing quote runs to the end.
                if (guillemet >= 0) {
                    // The code stops before the character that precedes the quote ("-").
                    code = point.left(std::max<qsizetype>(0, guillemet - 1));
                    const qsizetype fin = point.indexOf(u'"', guillemet + 1);
                    p.Libelle = fin < 0 ? point.mid(guillemet + 1) : point.mid(guillemet + 1, fin - guillemet - 1);
                }
                // Components are numbered from 1. The first data field with this code gives the
                // value, and other kinds of component are passed over.
                for (int c = 1; c <= FListeComposants->NbComposants(); ++c) {
                    auto* champ = dynamic_cast<TCChampDynamique*>(FListeComposants->LComposant(c));
                    if (!champ || champ->Code() != code)
                        continue;
                    // Caught point by point, so a field holding "#DPZ" or plain text costs only
                    // its own value and the rest of the chart is still drawn.
                    try {
                        p.Valeur = champ->EnDecimal();
                    } catch (const std::exception&) {
                        QELLog::SignalerSansEchec(
                            QStringLiteral("Rubrique %1 non convertible pour le graphique").arg(code));
                        p.Valeur = 0;
                    }
                    break;
                }
                // Added even when no field matched, with value 0, so that later points keep their
                // position on the axis.
                points[i] << p;
            }
        }
    }
    FSeries = series;
    FPoints = points;
}

QList<TPointSerie> TCChart::Points(int Num) const
{
    // A number out of range gives an empty list.
    return FPoints.value(Num - 1);
}

std::unique_ptr<QChart> TCChart::ConstruireChart() const
{
    auto chart = std::make_unique<QChart>();
    // The theme is set before everything else because applying it overwrites colours and fonts
    // already chosen.
    chart->setTheme(QChart::ChartThemeLight);
    // The chart is rendered once, immediately; an animation would be caught at its first frame.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setDropShadowEnabled(false);
    chart->setBackgroundRoundness(0);
    chart->setTitle(FTitre);
    QFont titre = chart->titleFont();
    titre.setPointSize(12);
    chart->setTitleFont(titre);
    chart->setTitleBrush(Qt::black);
    // With series the look is forced white, as the chart's own themes
    // would otherwise colour it; the stored colours show on an empty one.
    const bool force = !FSeries.isEmpty();
    chart->setBackgroundBrush(force ? QColor(Qt::white) : FCouleurFond);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setPlotAreaBackgroundVisible(true);
    chart->setPlotAreaBackgroundBrush(force ? QColor(Qt::white) : FCouleurVolet);
    chart->setPlotAreaBackgroundPen(QPen(QColor(192, 192, 192)));

    QLegend* legende = chart->legend();
    legende->setVisible(FLegende);
    legende->setAlignment(Qt::AlignRight);
    legende->setBackgroundVisible(true);
    legende->setBrush(Qt::white);
    legende->setBorderColor(Qt::black);
    legende->setLabelColor(Qt::black);
    legende->setShowToolTips(false);

    // Bars and lines share the bottom axis of the points' labels. The
    // category axis takes a label once: a repeated or empty one is told
    // apart by invisible spaces.
    QStringList categories;
    qsizetype nbCategories = 0;
    // The axis is as long as the longest bar or line series; pies have no axis and are left out.
    for (qsizetype i = 0; i < FSeries.size(); ++i)
        if (FSeries[i].TypeSerie != 1)
            nbCategories = std::max(nbCategories, FPoints[i].size());
    for (qsizetype k = 0; k < nbCategories; ++k) {
        QString libelle;
        for (qsizetype i = 0; i < FSeries.size() && libelle.isEmpty(); ++i)
            if (FSeries[i].TypeSerie != 1 && k < FPoints[i].size())
                libelle = FPoints[i][k].Libelle;
        // Labels "Jan", "Jan" and "" become "Jan", "Jan" plus one invisible space, and one
        // invisible space alone. Each added character gives a new text, so the loop ends.
        while (libelle.isEmpty() || categories.contains(libelle))
            libelle += QChar(0x200B);
        categories << libelle;
    }
    QBarCategoryAxis* axeX = nullptr;
    QValueAxis* axeY = nullptr;
    // Starting both bounds at 0 keeps zero on the axis: values 5 to 9 give 0 to 9, and -4 to -1
    // give -4 to 0.
    double mini = 0, maxi = 0;
    for (qsizetype i = 0; i < FSeries.size(); ++i)
        for (const TPointSerie& p : FPoints[i])
            if (FSeries[i].TypeSerie != 1) {
                mini = std::min(mini, p.Valeur);
                maxi = std::max(maxi, p.Valeur);
            }
    // Creates the axes on first use, so a chart of pies alone has none. The series must already be
    // in the chart when this is called, as attachAxis requires it.
    auto axes = [&](QAbstractSeries* S) {
        if (!axeX) {
            axeX = new QBarCategoryAxis;
            axeX->append(categories);
            ForcerAxe(*axeX);
            chart->addAxis(axeX, Qt::AlignBottom);
            axeY = new QValueAxis;
            // When no value differs from 0 the bounds are equal, and the range becomes 0 to 1
            // rather than an empty one.
            axeY->setRange(mini, maxi > mini ? maxi : mini + 1);
            axeY->applyNiceNumbers();
            axeY->setLabelFormat(QStringLiteral("%g"));
            ForcerAxe(*axeY);
            chart->addAxis(axeY, Qt::AlignLeft);
        }
        S->attachAxis(axeX);
        S->attachAxis(axeY);
    };

    QBarSeries* barres = nullptr;
    for (qsizetype i = 0; i < FSeries.size(); ++i) {
        const TCSerie& s = FSeries[i];
        const bool marques = s.Marques == u'V';
        switch (s.TypeSerie) {
        case 0: {
            // The series' bars stand side by side at each label.
            const bool nouvelle = !barres;
            if (nouvelle)
                barres = new QBarSeries;
            auto* jeu = new QBarSet(s.NomSerie);
            for (const TPointSerie& p : FPoints[i])
                jeu->append(p.Valeur);
            jeu->setLabelColor(Qt::black);
            barres->append(jeu);
            // The switch belongs to the shared QBarSeries, so one series marked "V" shows the
            // values of all the bars.
            if (marques)
                barres->setLabelsVisible(true);
            if (nouvelle) {
                chart->addSeries(barres);
                axes(barres);
            }
            break;
        }
        case 1: {
            auto* secteurs = new QPieSeries;
            secteurs->setName(s.NomSerie);
            for (const TPointSerie& p : FPoints[i]) {
                QPieSlice* t = secteurs->append(p.Libelle, p.Valeur);
                if (marques) {
                    t->setLabel(p.Libelle + u' ' + QString::number(p.Valeur));
                    t->setLabelVisible(true);
                    t->setLabelColor(Qt::black);
                }
            }
            chart->addSeries(secteurs);
            // One legend entry per series: the first slice's, named after it.
            const QList<QLegendMarker*> marqueurs = legende->markers(secteurs);
            // The markers can be read only after addSeries, since the legend creates them for
            // series the chart holds.
            for (qsizetype m = 0; m < marqueurs.size(); ++m) {
                marqueurs[m]->setVisible(m == 0);
                if (m == 0)
                    marqueurs[m]->setLabel(s.NomSerie);
            }
            break;
        }
        // Only type 2 gets here, as MAJSeries refuses anything above it.
        default: {
            auto* ligne = new QLineSeries;
            ligne->setName(s.NomSerie);
            ligne->setColor(CouleurVEQ(s.Couleur));
            // The category axis centres category k on x = k, so the points fall under the same
            // labels as the bars.
            for (qsizetype k = 0; k < FPoints[i].size(); ++k)
                ligne->append(static_cast<double>(k), FPoints[i][k].Valeur);
            ligne->setPointLabelsVisible(marques);
            ligne->setPointLabelsColor(Qt::black);
            ligne->setPointLabelsFormat(QStringLiteral("@yPoint"));
            chart->addSeries(ligne);
            axes(ligne);
            break;
        }
        }
    }
    return chart;
}

QPicture TCChart::Dessin(QSize Taille) const
{
    QPicture image;
    QPainter p(&image);
    const QRectF rect(QPointF(0, 0), QSizeF(Taille));
    const QColor fond = FSeries.isEmpty() ? FCouleurFond : QColor(Qt::white);
    if (fond == QColor(Qt::white))
        p.fillRect(rect, Qt::white);
    QGraphicsScene scene;
    std::unique_ptr<QChart> chart = ConstruireChart();
    QChart* c = chart.get();
    // The scene takes ownership of the chart and destroys it on return; c remains only as a plain
    // pointer for the layout.
    scene.addItem(chart.release());
    scene.setSceneRect(rect);
    c->setGeometry(rect);
    // Forces the layout now, as no event loop runs between here and the rendering to do it.
    c->layout()->activate();
    scene.render(&p, rect, rect, Qt::IgnoreAspectRatio);
    p.end();
    return image;
}

// Facteur sets the size at which the chart is laid out, not its final size. A 400 x 250 component
// at 1.5 is laid out at 600 x 375, then scaled by 2 into a 1200 x 750 box. The title keeps its 12
// points in the layout, so a larger factor makes it smaller relative to the chart. The two
// directions scale separately, so a box of other proportions distorts the drawing.
void TCChart::DessinerDans(QPainter& C, const QRect& Boite, double Facteur) const
{
    // Empty sizes stop here, which also keeps the divisions by taille below away from zero.
    if (Boite.width() <= 0 || Boite.height() <= 0 || Width() <= 0 || Height() <= 0)
        return;
    const QSize taille(qRound(Width() * Facteur), qRound(Height() * Facteur));
    const QPicture image = Dessin(taille);
    C.save();
    C.translate(Boite.topLeft());
    C.scale(static_cast<double>(Boite.width()) / taille.width(), static_cast<double>(Boite.height()) / taille.height());
    C.drawPicture(0, 0, image);
    C.restore();
}

void TCChart::Imprime(TDestinationImpression D, QRect& R)
{
    // The base class runs first, even for an invisible chart, and receives R by reference; the box
    // is computed from R as it stands afterwards.
    TCComposant::Imprime(D, R);
    if (!Visible())
        return;
    if (QPainter* c = CanvasImpression(D))
        DessinerDans(*c, BoiteGDI(R), 1.5);
}

void TCChart::Paint(QPainter& P) const
{
    DessinerDans(P, QRect(0, 0, Width(), Height()), 1.0);
    // Drawn after the chart so that it is not covered by it.
    DessinerAncre(P);
}
