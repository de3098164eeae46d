#pragma once
// A chart of a template: bar, pie and line series whose points are the
// values of the page's data fields, named by code. The series are stored as
// one text of at most 4096 ANSI characters, each series opened by the
// character 255. The chart itself (Qt Charts) is built only to draw, so a
// template loads and saves without a graphical session.

#include "reports/engine/CComposant.h"

#include <QList>
#include <QString>

#include <memory>

class QChart;
class QPicture;
class TListeComposants;

// One series: NomSerie;TypeSerie;Marques;Couleur;Champs, where Champs lists
// the points separated by "\", each a field code, one character (usually
// "-") and the label in double quotes.
struct TCSerie
{
    QString NomSerie;
    quint8 TypeSerie = 0; // 0 bars, 1 pie, 2 lines
    QChar Marques = u'F'; // "V": the values are shown
    qint32 Couleur = 0;   // 0x00BBGGRR
    QString Champs;

    friend bool operator==(const TCSerie&, const TCSerie&) = default;
};

// A point as drawn: its label and the value read from the field list.
struct TPointSerie
{
    QString Libelle;
    double Valeur = 0;
};

class TCChart : public TCComposant
{
public:
    static constexpr int TailleBuffer = 4096;
    static constexpr QChar SeparateurSerie = QChar(0xFF); // byte 255 in the ANSI code page

    TCChart();
    ~TCChart() override;

    TTypeEnreg TypeEnreg() const override { return teChart; }
    TEnregVEQ Copier() const override;
    void Coller(const TEnregVEQ& Enreg) override;
    // Attached to a band without a list of its own, the chart reads the
    // band's fields.
    void SetBandeMere(TCBande* B) override;

    // 0: flat (the depth is kept in the record; Qt Charts draws flat).
    int Pourcentage3D() const { return FPourcentage3D; }
    void SetPourcentage3D(int P) { FPourcentage3D = P; }
    QColor CouleurVolet() const { return FCouleurVolet; }
    void SetCouleurVolet(const QColor& C) { FCouleurVolet = C; }
    QColor CouleurFond() const { return FCouleurFond; }
    void SetCouleurFond(const QColor& C) { FCouleurFond = C; }
    // "Sans titre" at creation; 255 characters are stored.
    QString Titre() const { return FTitre; }
    void SetTitre(const QString& T) { FTitre = T; }
    bool Legende() const { return FLegende; }
    void SetLegende(bool L) { FLegende = L; }

    // The series text, as read back from the buffer.
    QString Buffer() const { return FTmpBuf; }
    // Refused (EMoteurImpression, nothing changed) when its ANSI form is
    // longer than the buffer: a list is never cut.
    void SetBuffer(const QString& Texte);
    int NbSeries() const;

    // Series Value (from 1); a series without a name comes back with the
    // other fields at their defaults.
    TCSerie LSeries(int Value) const;
    // Series Value replaced; a number beyond the last changes nothing.
    void ESeries(int Value, const TCSerie& CS);
    void AjouterSerie(const TCSerie& Serie);
    void EffacerSerie(int Num);
    // The first series of exactly that name, or -1.
    int RechercherSerie(const QString& Nom) const;

    // Where the points' values are read (borrowed); setting it rebuilds
    // the series.
    TListeComposants* ListeComposants() const { return FListeComposants; }
    void SetListeComposants(TListeComposants* L);
    // Rebuilds the series from the buffer and their points from the list;
    // a series type other than 0, 1 or 2 raises EMoteurImpression
    // "Type de série graphique non correct !". A field that cannot be read
    // as a number is logged and counts 0, as does a code no field has.
    void MAJSeries();
    // The points of series Num (from 1) as last rebuilt.
    QList<TPointSerie> Points(int Num) const;

    // The chart drawn at 1.5 times the component's size, stretched into the
    // destination rectangle.
    void Imprime(TDestinationImpression D, QRect& R) override;
    void Paint(QPainter& P) const override;
    // The chart drawn at that size into a picture.
    QPicture Dessin(QSize Taille) const;

    static QString SerieEnTexte(const TCSerie& S);

private:
    // The series of the buffer, each without its leading separator.
    QStringList TextesSeries() const;
    void EcrireSeries(const QStringList& Textes);
    std::unique_ptr<QChart> ConstruireChart() const;
    void DessinerDans(QPainter& C, const QRect& Boite, double Facteur) const;

    int FPourcentage3D = 0;
    QColor FCouleurVolet = Qt::white;
    QColor FCouleurFond = Qt::white;
    QString FTitre;
    bool FLegende = true;
    QString FTmpBuf;
    TListeComposants* FListeComposants = nullptr;
    // Rebuilt by MAJSeries: the series of the buffer and their points.
    QList<TCSerie> FSeries;
    QList<QList<TPointSerie>> FPoints;
};
