/*
 * Turns a linked document into a picture and draws it on the design surface or in print.
 * ChargerOle fills FPicture or, on failure, sets FCaption; Dessiner reads both to decide what
 * Paint and Imprime show. Coller restores the component from its record through that same load.
 */
#include "reports/engine/COle.h"

#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"
#include "reports/engine/CImage.h"
#include "reports/engine/DocumentsOffice.h"

#include <QFileInfo>
#include <QPainter>

TCOle::TCOle()
{
    SetBounds(0, 0, 50, 50);
}

TEnregVEQ TCOle::Copier() const
{
    TEnregImage e(EnregBase());
    e.SetBoundsRect(RectEnVEQ(BoundsRect()));
    e.SetFichier(FNomFichier);
    e.SetAncreStyle(AncreStyle());
    e.SetAutoSize(FAutoSize);
    return e;
}

void TCOle::Coller(const TEnregVEQ& Enreg)
{
    GarderEnreg(Enreg);
    const TEnregImage e(Enreg);
    const QRect r = VEQEnRect(e.BoundsRect());
    SetBounds(r.x(), r.y(), r.width(), r.height());
    SetAncreStyle(e.AncreStyle());
    // Set before the load, so that ChargerOle sizes the component to the new picture; when off,
    // the record's bounds stand.
    SetAutoSize(e.AutoSize());
    ChargerOle(e.Fichier());
}

void TCOle::SetAutoSize(bool A)
{
    if (A == FAutoSize)
        return;
    FAutoSize = A;
    if (A && !FPicture.isNull())
        SetBounds(Left(), Top(), FPicture.width(), FPicture.height());
}

void TCOle::ChargerOle(const QString& Nom)
{
    if (Nom == FNomFichier)
        return;
    // Kept even if the load fails: asking for the same name again does nothing, while Rafraichir
    // tries it again.
    FNomFichier = Nom;
    FCaption.clear();
    if (Nom.isEmpty())
        return;
    try {
        const QString extension = QFileInfo(Nom).suffix().toUpper();
        if (extension == QStringLiteral("XLS") || extension == QStringLiteral("XLSX")
            || extension == QStringLiteral("XLSM"))
            FPicture = FeuilleExcelEnImage(Nom, !FFeuilleExcelComplete);
        else if (extension == QStringLiteral("DOC") || extension == QStringLiteral("DOCX"))
            FPicture = WordEnBitmap(Nom);
        else
            FPicture = OleEnBitmap(Nom);
        if (FAutoSize) {
            // Off and on again: the size of the new picture.
            SetAutoSize(false);
            SetAutoSize(true);
        }
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(MessageDe(e));
        FCaption = Nom + u'?';
    }
}

void TCOle::Rafraichir()
{
    const QString nom = FNomFichier;
    // Emptying the name first gets past ChargerOle's test for an unchanged name.
    ChargerOle(QString());
    ChargerOle(nom);
}

void TCOle::Dessiner(QPainter& C, const QRect& R, bool Cadre) const
{
    // The caption wins over the picture: after a failed reload, the earlier image still held in
    // FPicture is not drawn.
    if (FCaption.isEmpty() && !FPicture.isNull()) {
        C.save();
        C.setRenderHint(QPainter::SmoothPixmapTransform);
        C.drawImage(BoiteGDI(R), FPicture);
        C.restore();
    } else if (!FCaption.isEmpty() && Cadre) {
        DessinerCadreLegende(C, R, FCaption);
    }
}

void TCOle::Imprime(TDestinationImpression D, QRect& R)
{
    TCComposant::Imprime(D, R);
    if (QPainter* c = CanvasImpression(D))
        Dessiner(*c, R, D != diNeant);
}

void TCOle::Paint(QPainter& P) const
{
    Dessiner(P, QRect(QPoint(0, 0), QPoint(Width(), Height())), true);
    DessinerAncre(P);
}
