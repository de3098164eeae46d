#pragma once
// What the three paid-leave report forms share when they print: the detail
// mode of the run, the establishment of the last page header (a page that
// goes on with it reads "(Suite)"), the page header's top (client file,
// title, "Mois de" line), the rows' values, and a band of year lines that
// shows only the lines asked for, one under the other.

#include "reports/editions/FormQRBase.h"
#include "foundation/text/QELFormater.h"

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class TQRBande;
class TQRTexteControle;

class TFormRapportCP : public TFormQRBaseCP
{
public:
    // The report colours: the group header's light blue and the blue of a
    // total in the detailed mode.
    static QColor CouleurGroupe();
    static QColor CouleurTotal();
    static constexpr qreal HauteurLigne = 14;

    // ---- State of a printing -------------------------------------------------------
    TParamsEditionCp::TPeriodeCp PeriodeCp() const { return FPeriodeCp; }
    bool EnDetail() const { return FPeriodeCp == TParamsEditionCp::teCmDetail; }
    bool EnNM1() const { return FPeriodeCp == TParamsEditionCp::teCmNM1; }
    // The title and "Mois de …" line of this printing.
    const QString& Titre() const { return FTitre; }
    const QString& Millesime() const { return FMillesime; }
    // Whether the current page goes on with the establishment of the page before.
    bool Suite() const { return FSuite; }

    // ---- The current row ---------------------------------------------------------------
    QString Texte(const QString& Champ);
    Currency Montant(const QString& Champ);
    int Entier(const QString& Champ);
    // A figure as the reports print it, the currency value divided by 10000.
    static QString Nombre(Currency Valeur, TQELTypeChamp Format);

protected:
    // Starts a printing: empties the establishment, takes the mode, the
    // title by mode and "Mois de " + the current (or, in the N-1 mode, the
    // N-1) period text of the first row.
    void CommencerImpression(const QString& TitreSolde, const QString& TitreDetail, const QString& TitreNM1);
    // The page header's BeforePrint: "(Suite)" when the current row's
    // establishment is the last page header's.
    void MarquerEntetePage();
    // The client file, the title and the "Mois de" line, from the top of the band.
    void AjouterHautEntete(TQRBande& Entete, qreal Largeur);
    void AjouterPied(qreal Largeur);
    // The bands, once: the page header, the groups and lines of the
    // contracts, the page footer.
    void ConstruireRapport(QPageLayout::Orientation Orientation);
    virtual void ConstruireEntete(qreal Largeur) = 0;
    virtual void ConstruireContrat(qreal Largeur) = 0;
    // The look of a total line by mode: bold blue in the detailed mode,
    // regular black otherwise.
    void MarquerTotaux(const std::vector<TQRTexteControle*>& Textes) const;

    // A band of up to three lines, each with its controls (built at y 0):
    // at each print only the lines whose test holds show, one under the
    // other; none cancels the band.
    struct TLigneAnnee
    {
        std::function<bool()> Visible;
        std::vector<TQRTexteControle*> Controles;
    };
    static void RendreLignesVariables(TQRBande& Bande, std::vector<TLigneAnnee> Lignes);

private:
    TParamsEditionCp::TPeriodeCp FPeriodeCp = TParamsEditionCp::teCmSolde;
    QString FIdEtab;
    bool FSuite = false;
    QString FTitre;
    QString FMillesime;
};
