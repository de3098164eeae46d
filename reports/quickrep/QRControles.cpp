/*
 * Computes and draws what a band holds. For a text, Evaluer asks Valeur for the value, lets
 * OnPrint change it and stores the lines; Dessiner then draws those stored lines, so Evaluer has
 * to run first at each print. Running totals are fed separately, row by row, by the report, and
 * Valeur just reads them. Zones are relative to the band, and Origine moves them onto the page.
 */
#include "reports/quickrep/QRControles.h"

#include "data/datasets/DataSet.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/quickrep/PeintreQR.h"
#include "reports/quickrep/QuickRep.h"

#include <cmath>

QFont PoliceArial(int Points, bool Gras)
{
    QFont police;
    police.setFamilies({QStringLiteral("Arial")});
    police.setPointSize(Points);
    police.setBold(Gras);
    return police;
}

TQRTexteControle::TQRTexteControle(const QRectF& Zone) : TQRControle(Zone)
{
    Police.setFamilies({QStringLiteral("Arial")});
    Police.setPointSize(10);
}

void TQRTexteControle::Evaluer(TQuickRep& Rapport)
{
    QString valeur = Valeur(Rapport);
    if (OnPrint)
        OnPrint(*this, valeur);
    // Without wrapping, the text stops at its first line break: "A\nB" prints "A". An empty value
    // still gives one empty line, so the count of lines is at least 1.
    if (RetourLigne || Etirer)
        FLignes = TPeintreQR::CouperLignes(valeur, Police, Zone().width());
    else
        FLignes = QStringList{valeur.section(u'\n', 0, 0)};
}

qreal TQRTexteControle::HauteurLigne() const
{
    return TPeintreQR::HauteurLigne(Police);
}

void TQRTexteControle::DessinerLignes(TPeintreQR& Peintre, const QPointF& Origine, int Debut, int Nombre, qreal Haut)
{
    const qreal hauteur = HauteurLigne();
    // Nombre may exceed the lines left: the loop stops at the last one.
    for (int k = 0; k < Nombre && Debut + k < FLignes.size(); ++k) {
        const QRectF zone(Origine.x() + Zone().left(), Origine.y() + Haut + k * hauteur, Zone().width(), hauteur);
        Peintre.Texte(zone, Police, Couleur, Alignement, FLignes.at(Debut + k));
    }
}

void TQRTexteControle::Dessiner(TQuickRep&, TPeintreQR& Peintre, const QPointF& Origine)
{
    int nombre = int(FLignes.size());
    // A text that wraps without stretching is cut to the whole lines its zone holds, and to one at
    // least: a zone 40 high with lines of 16 shows 2.
    if (!Etirer && nombre > 1)
        nombre = std::max(1, int(std::floor(Zone().height() / HauteurLigne())));
    DessinerLignes(Peintre, Origine, 0, nombre, Zone().top());
}

QString TQRTexteDonnee::Valeur(TQuickRep& Rapport)
{
    // The callable wins over the field name when both are set.
    if (Texte)
        return Texte(Rapport);
    if (Rapport.DataSet() == nullptr || Champ.isEmpty())
        return QString();
    return Rapport.DataSet()->FieldByName(Champ)->DisplayText();
}

TQRMemo::TQRMemo(const QRectF& Zone, const QStringList& Lignes) : TQRTexteControle(Zone), Contenu(Lignes)
{
    RetourLigne = true;
    Etirer = true;
}

QString TQRMemo::Valeur(TQuickRep& Rapport)
{
    // CouperLignes keeps these line breaks, so each entry starts on a new line.
    return (Texte ? Texte(Rapport) : Contenu).join(u'\n');
}

TQRExpression::TQRExpression(const QRectF& Zone, std::function<double(TQuickRep&)> Montant, TAgregatQR Agregat,
                             TRemiseQR Remise)
    : TQRTexteControle(Zone), Montant(std::move(Montant)), Agregat(Agregat), Remise(Remise)
{ }

void TQRExpression::Accumuler(TQuickRep& Rapport)
{
    if (Agregat == aqSomme && Montant)
        FResultat += Montant(Rapport);
    else if (Agregat == aqCompte)
        FResultat += 1;
}

void TQRExpression::Retirer(TQuickRep& Rapport)
{
    // Montant is evaluated again rather than remembered, so the row added by Accumuler must still
    // be the current one and give the same amount.
    if (Agregat == aqSomme && Montant)
        FResultat -= Montant(Rapport);
    else if (Agregat == aqCompte)
        FResultat -= 1;
}

QString TQRExpression::Valeur(TQuickRep& Rapport)
{
    const double valeur = Agregat == aqAucun ? (Montant ? Montant(Rapport) : 0.0) : FResultat;
    if (Format)
        return Format(valeur);
    // The count is held in a double, hence the rounding to a whole number.
    if (Agregat == aqCompte)
        return QString::number(qint64(std::llround(valeur)));
    return FormatFloat(QStringLiteral("0.00"), valeur);
}

QString TQRDonneeSysteme::Valeur(TQuickRep& Rapport)
{
    switch (Donnee) {
    case dsDate: return Prefixe + DateToStr(Now());
    case dsHeure: return Prefixe + TimeToStr(Now());
    case dsDateHeure: return Prefixe + DateTimeToStr(Now());
    case dsNumeroPage: return Prefixe + QString::number(Rapport.NumeroPage());
    // Holds the place of the total until Dessiner defers the real text.
    case dsPageSurNombre: return Prefixe + QString::number(Rapport.NumeroPage()) + QStringLiteral("/?");
    case dsTitre: return Prefixe + Rapport.Titre();
    }
    return Prefixe;
}

void TQRDonneeSysteme::Dessiner(TQuickRep& Rapport, TPeintreQR& Peintre, const QPointF& Origine)
{
    if (Donnee != dsPageSurNombre) {
        TQRTexteControle::Dessiner(Rapport, Peintre, Origine);
        return;
    }
    // The number of pages is known at the end: the text is drawn then.
    const QRectF zone = Zone().translated(Origine);
    const int page = Rapport.NumeroPage();
    // Page and zone are captured by value because the report has moved on when this runs; the
    // control itself is captured by pointer and must still exist then. OnPrint is called a second
    // time here, with "3/12" where Evaluer gave it "3/?".
    Rapport.Differer([this, zone, page](TPeintreQR& P, int NbPages) {
        QString valeur = Prefixe + QString::number(page) + u'/' + QString::number(NbPages);
        if (OnPrint)
            OnPrint(*this, valeur);
        P.Texte(QRectF(zone.topLeft(), QSizeF(zone.width(), HauteurLigne())), Police, Couleur, Alignement, valeur);
    });
}

void TQRForme::Dessiner(TQuickRep&, TPeintreQR& Peintre, const QPointF& Origine)
{
    QPainter& p = Peintre.Painter();
    const QRectF zone = Zone().translated(Origine);
    // The painter is shared with the drawings that follow, so the pen and brush are put back
    // afterwards.
    p.save();
    p.setPen(Crayon);
    switch (Forme) {
    case fqLigneHorizontale:
        p.drawLine(QPointF(zone.left(), zone.center().y()), QPointF(zone.right(), zone.center().y()));
        break;
    case fqLigneVerticale:
        p.drawLine(QPointF(zone.center().x(), zone.top()), QPointF(zone.center().x(), zone.bottom()));
        break;
    case fqCadre:
        p.setBrush(Fond.isValid() ? QBrush(Fond) : QBrush(Qt::NoBrush));
        p.drawRect(zone);
        break;
    }
    p.restore();
}

void TQRImage::Dessiner(TQuickRep&, TPeintreQR& Peintre, const QPointF& Origine)
{
    if (Image.isNull())
        return;
    QRectF zone = Zone().translated(Origine);
    if (Proportionnelle) {
        // The largest size that fits, kept at the zone's top-left corner: a 200 × 100 image in a
        // 100 × 100 zone is drawn 100 × 50.
        QSizeF taille = QSizeF(Image.size()).scaled(zone.size(), Qt::KeepAspectRatio);
        zone = QRectF(zone.topLeft(), taille);
    }
    Peintre.Painter().drawImage(zone, Image);
}
