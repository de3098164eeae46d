#include "reports/quickrep/PeintreQR.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

QFont TPeintreQR::PoliceDessin(const QFont& Police)
{
    if (Police.pointSizeF() <= 0)
        return Police;
    QFont police(Police);
    police.setPixelSize(std::max(1, int(std::lround(Police.pointSizeF() * 96.0 / 72.0))));
    return police;
}

qreal TPeintreQR::HauteurLigne(const QFont& Police)
{
    return QFontMetricsF(PoliceDessin(Police)).height();
}

qreal TPeintreQR::Largeur(const QFont& Police, const QString& Texte)
{
    return QFontMetricsF(PoliceDessin(Police)).horizontalAdvance(Texte);
}

QStringList TPeintreQR::CouperLignes(const QString& Texte, const QFont& Police, qreal Largeur)
{
    QStringList lignes;
    const QFont police = PoliceDessin(Police);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringList paragraphes = QString(Texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString& paragraphe : paragraphes) {
        if (paragraphe.isEmpty()) {
            lignes.append(QString());
            continue;
        }
        QTextLayout mise(paragraphe, police);
        mise.setTextOption(option);
        mise.beginLayout();
        for (QTextLine l = mise.createLine(); l.isValid(); l = mise.createLine()) {
            l.setLineWidth(Largeur);
            lignes.append(paragraphe.mid(l.textStart(), l.textLength()).trimmed());
        }
        mise.endLayout();
    }
    return lignes;
}

void TPeintreQR::Texte(const QRectF& Zone, const QFont& Police, const QColor& Couleur, Qt::Alignment Alignement,
                       const QString& Texte)
{
    if (Texte.isEmpty())
        return;
    const QFont police = PoliceDessin(Police);
    const qreal largeur = QFontMetricsF(police).horizontalAdvance(Texte);
    qreal x = Zone.left();
    if (Alignement & Qt::AlignRight)
        x = Zone.right() - largeur;
    else if (Alignement & Qt::AlignHCenter)
        x = Zone.left() + (Zone.width() - largeur) / 2;
    FPainter.setFont(police);
    FPainter.setPen(Couleur);
    FPainter.drawText(Zone, int(Alignement & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine, Texte);
    FPage.Textes.append({Texte, std::max(x, Zone.left()), Zone.top()});
}
