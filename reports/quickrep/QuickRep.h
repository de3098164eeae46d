#pragma once
// The fixed-layout report: page settings, bands by role, the rows of a
// data-layer dataset (or a number of rows the bands read themselves), and
// Preparer, which lays the bands out page after page and records what each
// page draws (TPageQR; PageCreee is emitted as each is made). Prepared pages then
// print (a range, with copies), go to a PDF through the program's PDF
// document, or hand their texts to an export filter.
//
// Layout, in page units (96 per inch): a page begins with the page header
// (on the first page only when EntetePremierePage), the title on the first
// page, the column header, then the headers of the open groups that ask to
// be reprinted; the page footer stands at the foot of the body (on the last
// page only when PiedDernierePage). A band that does not fit goes to the
// next page; a band with stretching text goes on over as many pages as its
// lines need.

#include "reports/quickrep/PageQR.h"
#include "reports/quickrep/QRBande.h"
#include "foundation/runtime/Exception.h"

#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPrinter>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TPeintreQR;

// A report that cannot print.
class EImpressionQR : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EImpressionQR"); }
};

// The printer settings a report keeps for its printer.
struct TReglagesImprimanteQR
{
    // Empty: the system's default printer.
    QString Imprimante;
    int Copies = 1;
    // 0 and 0: every page.
    int PremierePage = 0;
    int DernierePage = 0;
    QPrinter::DuplexMode RectoVerso = QPrinter::DuplexNone;
    QPrinter::PaperSource Bac = QPrinter::Auto;
};

class TQuickRep : public QObject
{
    Q_OBJECT

public:
    explicit TQuickRep(QObject* Owner = nullptr);
    ~TQuickRep() override;

    // ---- Page --------------------------------------------------------------
    // Paper, orientation and margins (millimetres); A4 portrait, 10 mm.
    const QPageLayout& MiseEnPage() const { return FMiseEnPage; }
    void SetMiseEnPage(const QPageLayout& Mise);
    void SetPapier(QPageSize::PageSizeId Papier, QPageLayout::Orientation Orientation);
    void SetMarges(const QMarginsF& MargesMm);
    // The sheet and the body inside the margins, in page units.
    QRectF Feuille() const;
    QRectF Corps() const;
    bool EntetePremierePage = true;
    bool PiedDernierePage = true;
    // Pages are made even when there is no row.
    bool ImprimerSiVide = true;
    const QString& Titre() const { return FTitre; }
    void SetTitre(const QString& Titre) { FTitre = Titre; }

    // ---- Bands (owned) ------------------------------------------------------
    TQRBande& AjouterBande(TRoleBandeQR Role, qreal Hauteur);
    TQRGroupe& AjouterGroupe(qreal Hauteur, std::function<QVariant(TQuickRep&)> Cle);
    TQRBande* Bande(TRoleBandeQR Role) const;
    const std::vector<TQRGroupe*>& Groupes() const { return FGroupes; }

    // ---- Rows ------------------------------------------------------------------
    // The dataset the detail runs through (not owned), from its first row.
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* DataSet) { FDataSet = DataSet; }
    // Without dataset: that many rows, which the bands read through Ligne().
    void SetNombreLignes(int Nombre) { FNombreLignes = Nombre; }
    // The current row, from 0.
    int Ligne() const { return FLigne; }

    // ---- Hooks ------------------------------------------------------------------
    std::function<void(TQuickRep& Rapport, bool& Imprimer)> BeforePrint;
    std::function<void(TQuickRep& Rapport)> AfterPrint;
    // From a band's BeforePrint: the next band that prints begins a new page.
    void DemanderNouvellePage() { FNouvellePageDemandee = true; }

    // ---- Pages ---------------------------------------------------------------
    void Preparer();
    bool Prepare() const { return FPrepare; }
    int NbPages() const { return int(FPages.size()); }
    const TPageQR& Page(int Index) const { return *FPages.at(size_t(Index)); }
    // While preparing: the page being made, from 1.
    int NumeroPage() const { return FNumeroPage; }

    // ---- Printer --------------------------------------------------------------
    TReglagesImprimanteQR& ReglagesImprimante() { return FReglagesImprimante; }
    const TReglagesImprimanteQR& ReglagesImprimante() const { return FReglagesImprimante; }
    // The report's printer: none before PreparerImprimante (which Preparer calls).
    QPrinter* Imprimante() const { return FImprimante.get(); }
    QPrinter& PreparerImprimante();
    // Prints pages De..A (1-based, 0 and 0: the settings' range, else all)
    // on the report's printer, in the settings' number of copies; prepares
    // first when needed.
    void Imprimer(int De = 0, int A = 0);

    // ---- Outputs ---------------------------------------------------------------
    // Writes the pages as a PDF with the program's settings (and this user
    // password when given); prepares first when needed.
    void ExporterPDF(const QString& Fichier, const QString& MotDePasse = QString());
    void Exporter(IFiltreExportQR& Filtre);

    // Used by the page count control: drawn once the number of pages is known.
    void Differer(std::function<void(TPeintreQR& Peintre, int NbPages)> Dessin);

signals:
    void PageCreee(int Numero);
    void PreparationTerminee();

private:
    class TCurseur;
    struct TDiffere
    {
        int Page;
        std::function<void(TPeintreQR&, int)> Dessin;
    };

    void PreparerPages();
    void CommencerPage();
    void FinirPage(bool Derniere);
    void SautDePage();
    void ImprimerEnteteGroupe(size_t Index);
    void ImprimerPiedGroupe(size_t Index);
    // False when BeforePrint cancelled it.
    bool ImprimerBande(TQRBande& Bande, bool EnTeteDePage = false);
    void PlacerBande(TQRBande& Bande);
    void DessinerControles(TQRBande& Bande, qreal Y, qreal Hauteur);
    qreal BasCorps() const;
    void Accumuler();
    void ReinitialiserPage();
    void ReinitialiserBande(TQRBande& Bande);
    void AppliquerDifferes();
    std::vector<TQRExpression*> Expressions() const;

    QPageLayout FMiseEnPage;
    QString FTitre;
    std::vector<std::unique_ptr<TQRBande>> FBandes;
    std::vector<TQRGroupe*> FGroupes;
    TDataSet* FDataSet = nullptr;
    int FNombreLignes = 0;
    int FLigne = 0;
    TReglagesImprimanteQR FReglagesImprimante;
    std::unique_ptr<QPrinter> FImprimante;

    // Preparation state.
    std::vector<std::unique_ptr<TPageQR>> FPages;
    std::unique_ptr<TPageQR> FPageCourante;
    std::unique_ptr<TPeintreQR> FPeintre;
    std::vector<TDiffere> FDifferes;
    std::vector<TQRExpression*> FExpressions;
    qreal FY = 0;
    int FNumeroPage = 0;
    size_t FGroupesOuverts = 0;
    bool FCorpsCommence = false;
    bool FNouvellePageDemandee = false;
    // The current row's detail is being placed (its totals are taken).
    bool FDetailEnCours = false;
    bool FPrepare = false;
    bool FEnPreparation = false;
};
