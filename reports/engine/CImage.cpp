/*
 * Loads a picture through the shared cache and draws it scaled into the component's rectangle, by
 * a route that depends on the destination. Loading leaves one of two states, a picture with an
 * empty caption or a null picture with a caption, and drawing chooses between picture and
 * captioned frame from that alone. The images folder is one value for the whole process and is
 * read only while a file loads, so changing it does not touch images already loaded.
 */
#include "reports/engine/CImage.h"

#include "foundation/log/QELLog.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/UtilitairesEditeur.h"

#include <QFileInfo>
#include <QPainter>

namespace {

QString Repertoire;

// The name after the last folder separator of either platform.
QString PartieFichier(const QString& Nom)
{
    // lastIndexOf gives -1 when a separator is absent, so a bare name starts at 0 and comes back
    // whole.
    const qsizetype p = std::max(Nom.lastIndexOf(u'/'), Nom.lastIndexOf(u'\\'));
    return Nom.mid(p + 1);
}

} // namespace

QString RepertoireImages()
{
    return Repertoire;
}

void SetRepertoireImages(const QString& R)
{
    Repertoire = R;
}

QRect BoiteGDI(const QRect& R)
{
    // QRect::right() is left + width - 1, so a rectangle built from corners (0, 0) and (100, 50)
    // is 101 by 51; this box is 100 by 50.
    return QRect(R.left(), R.top(), R.right() - R.left(), R.bottom() - R.top());
}

void DessinerCadreLegende(QPainter& C, const QRect& R, const QString& Legende)
{
    const QRect boite = BoiteGDI(R);
    C.save();
    C.setRenderHint(QPainter::Antialiasing, false);
    C.fillRect(boite, Qt::white);
    C.setPen(QPen(Qt::black, 1));
    C.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the one-pixel pen on pixel centres, inside the filled box.
    C.drawRect(QRectF(boite).adjusted(0.5, 0.5, -0.5, -0.5));
    QFont f = C.font();
    f.setPointSize(10);
    C.setFont(f);
    C.drawText(QRect(R.left() + 2, R.top() + 2, boite.width(), boite.height()), Qt::AlignLeft | Qt::AlignTop, Legende);
    C.restore();
}

TCImage::TCImage() = default;

TEnregVEQ TCImage::Copier() const
{
    TEnregImage e(EnregBase());
    e.SetBoundsRect(RectEnVEQ(BoundsRect()));
    e.SetFichier(FNomFichier);
    e.SetAncreStyle(AncreStyle());
    e.SetTransparence(FTransparence);
    return e;
}

void TCImage::Coller(const TEnregVEQ& Enreg)
{
    GarderEnreg(Enreg);
    const TEnregImage e(Enreg);
    const QRect r = VEQEnRect(e.BoundsRect());
    SetBounds(r.x(), r.y(), r.width(), r.height());
    SetAncreStyle(e.AncreStyle());
    FTransparence = e.Transparence();
    ChargerFichier(e.Fichier(), false);
}

void TCImage::ChargerFichier(const QString& Nom, bool Redimensionner)
{
    FImage = QImage();
    // The rebuilt path replaces the stored one, so Copier later writes the path under the images
    // folder.
    FNomFichier = Repertoire.isEmpty() ? Nom : Repertoire + PathDelim + PartieFichier(Nom);
    try {
        if (!QFileInfo::exists(PathToNative(FNomFichier))) {
            QELLog::SignalerSansEchec(Format(QStringLiteral("Fichier \"%s\" non trouvé !"), {FNomFichier}));
            throw EInvalidGraphic(FNomFichier);
        }
        try {
            FImage = TListeImages::Instance().LImages(FNomFichier);
        } catch (const std::exception& e) {
            QELLog::SignalerSansEchec(MessageDe(e));
            // Rethrown to the outer catch, so a missing file and an unreadable one end in the same
            // state.
            throw;
        }
        if (Redimensionner)
            SetBounds(Left(), Top(), FImage.width(), FImage.height());
        FCaption.clear();
    } catch (const std::exception&) {
        FImage = QImage();
        FCaption = PartieFichier(Nom) + u'?';
    }
}

void TCImage::Dessiner(QPainter& C, const QRect& R, TDestinationImpression D) const
{
    if (!Visible())
        return;
    if (!FCaption.isEmpty() || FImage.isNull()) {
        if (D != diNeant)
            DessinerCadreLegende(C, R, FCaption);
        return;
    }
    const QRect boite = BoiteGDI(R);
    if (D == diNeant || D == diPrevu) {
        C.drawImage(boite, FImage);
    } else if (D == diImprimante && FTransparence) {
        // The cache keeps 24-bit colours in 32-bit words.
        DessinerBitmapParZones(
            C, FImage.format() == QImage::Format_RGB32 ? FImage.convertToFormat(QImage::Format_RGB888) : FImage, boite);
    } else {
        DessinerBitmap(C, FImage, boite);
    }
}

void TCImage::Imprime(TDestinationImpression D, QRect& R)
{
    TCComposant::Imprime(D, R);
    if (QPainter* c = CanvasImpression(D))
        Dessiner(*c, R, D);
}

void TCImage::Paint(QPainter& P) const
{
    // The client rectangle reaches the full size.
    Dessiner(P, QRect(QPoint(0, 0), QPoint(Width(), Height())), diPrevu);
    DessinerAncre(P);
}
