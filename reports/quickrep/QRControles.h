#pragma once
// The controls a band of a fixed-layout report holds: texts (a fixed label,
// a field of the current row, an expression with its running sum or count,
// the date, the time, the page number), lines and frames, a picture. A
// text control may wrap its lines and stretch its band downwards; a
// stretching text longer than the page goes on over the next pages, line
// by line. Places are in 96-dpi units from the band's top-left corner.
// What is computed from the data is a C++ callable: no expression language.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TPeintreQR;
class TQuickRep;

// The reports' usual face, at a size in points.
QFont PoliceArial(int Points, bool Gras = false);

class TQRControle
{
public:
    explicit TQRControle(const QRectF& Zone) : FZone(Zone) { }
    virtual ~TQRControle() = default;
    TQRControle(const TQRControle&) = delete;
    TQRControle& operator=(const TQRControle&) = delete;

    const QRectF& Zone() const { return FZone; }
    void SetZone(const QRectF& Zone) { FZone = Zone; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Visible) { FVisible = Visible; }
    const QString& Nom() const { return FNom; }
    void SetNom(const QString& Nom) { FNom = Nom; }

    // Draws the control with its band's top-left corner at Origine.
    virtual void Dessiner(TQuickRep& Rapport, TPeintreQR& Peintre, const QPointF& Origine) = 0;

private:
    QRectF FZone;
    bool FVisible = true;
    QString FNom;
};

// A text control: its value is computed once each time its band prints,
// handed to OnPrint (which may change it), then laid out.
class TQRTexteControle : public TQRControle
{
public:
    explicit TQRTexteControle(const QRectF& Zone);

    QFont Police;
    QColor Couleur = Qt::black;
    Qt::Alignment Alignement = Qt::AlignLeft;
    // Lines longer than the width go on below.
    bool RetourLigne = false;
    // The band grows with the lines (which wrap).
    bool Etirer = false;
    std::function<void(TQRTexteControle& Controle, QString& Valeur)> OnPrint;

    // The text to print for the current row and page.
    virtual QString Valeur(TQuickRep& Rapport) = 0;

    // The text of this print and its lines (set by Evaluer).
    void Evaluer(TQuickRep& Rapport);
    const QStringList& Lignes() const { return FLignes; }
    qreal HauteurLigne() const;
    // Lines [Debut, Debut + Nombre) drawn from Haut.
    void DessinerLignes(TPeintreQR& Peintre, const QPointF& Origine, int Debut, int Nombre, qreal Haut);
    void Dessiner(TQuickRep& Rapport, TPeintreQR& Peintre, const QPointF& Origine) override;

private:
    QStringList FLignes;
};

class TQRLibelle : public TQRTexteControle
{
public:
    TQRLibelle(const QRectF& Zone, const QString& Caption) : TQRTexteControle(Zone), Caption(Caption) { }
    QString Caption;
    QString Valeur(TQuickRep&) override { return Caption; }
};

// The display text of a field of the current row, or what Texte computes from it.
class TQRTexteDonnee : public TQRTexteControle
{
public:
    TQRTexteDonnee(const QRectF& Zone, const QString& Champ) : TQRTexteControle(Zone), Champ(Champ) { }
    TQRTexteDonnee(const QRectF& Zone, std::function<QString(TQuickRep&)> Texte)
        : TQRTexteControle(Zone), Texte(std::move(Texte))
    { }
    QString Champ;
    std::function<QString(TQuickRep&)> Texte;
    QString Valeur(TQuickRep& Rapport) override;
};

// A text of several lines (its own or computed), stretching its band.
class TQRMemo : public TQRTexteControle
{
public:
    TQRMemo(const QRectF& Zone, const QStringList& Lignes);
    QStringList Contenu;
    std::function<QStringList(TQuickRep&)> Texte;
    QString Valeur(TQuickRep& Rapport) override;
};

enum TAgregatQR
{
    aqAucun,
    aqSomme,
    aqCompte
};

// When a running total starts again from zero.
enum TRemiseQR
{
    rqJamais,
    // after the band holding it has printed (a group footer)
    rqApresImpression,
    // at each new page
    rqPage
};

// A value computed from the current row (aqAucun), or the sum or the count
// of the rows run through since its last reset.
class TQRExpression : public TQRTexteControle
{
public:
    TQRExpression(const QRectF& Zone, std::function<double(TQuickRep&)> Montant, TAgregatQR Agregat,
                  TRemiseQR Remise = rqApresImpression);

    std::function<double(TQuickRep&)> Montant;
    TAgregatQR Agregat;
    TRemiseQR Remise;
    // The printed text of the value; by default two decimals with a decimal
    // comma ("1234,50"), a count as a whole number.
    std::function<QString(double)> Format;

    double Resultat() const { return FResultat; }
    // Called by the report for each row it runs through.
    void Accumuler(TQuickRep& Rapport);
    // Takes the current row back out (its detail moved to another page).
    void Retirer(TQuickRep& Rapport);
    void Reinitialiser() { FResultat = 0; }
    QString Valeur(TQuickRep& Rapport) override;

private:
    double FResultat = 0;
};

enum TDonneeSystemeQR
{
    dsDate,
    dsHeure,
    dsDateHeure,
    dsNumeroPage,
    // "n/N": known once every page is made, so drawn last.
    dsPageSurNombre,
    dsTitre
};

class TQRDonneeSysteme : public TQRTexteControle
{
public:
    TQRDonneeSysteme(const QRectF& Zone, TDonneeSystemeQR Donnee, const QString& Prefixe = QString())
        : TQRTexteControle(Zone), Donnee(Donnee), Prefixe(Prefixe)
    { }
    TDonneeSystemeQR Donnee;
    QString Prefixe;
    QString Valeur(TQuickRep& Rapport) override;
    void Dessiner(TQuickRep& Rapport, TPeintreQR& Peintre, const QPointF& Origine) override;
};

enum TFormeQR
{
    fqLigneHorizontale,
    fqLigneVerticale,
    fqCadre
};

class TQRForme : public TQRControle
{
public:
    TQRForme(const QRectF& Zone, TFormeQR Forme, const QPen& Crayon = QPen(Qt::black, 1))
        : TQRControle(Zone), Forme(Forme), Crayon(Crayon)
    { }
    TFormeQR Forme;
    QPen Crayon;
    // Filled when valid (frames).
    QColor Fond;
    void Dessiner(TQuickRep& Rapport, TPeintreQR& Peintre, const QPointF& Origine) override;
};

class TQRImage : public TQRControle
{
public:
    TQRImage(const QRectF& Zone, const QImage& Image) : TQRControle(Zone), Image(Image) { }
    QImage Image;
    bool Proportionnelle = true;
    void Dessiner(TQuickRep& Rapport, TPeintreQR& Peintre, const QPointF& Origine) override;
};
