// Printing a band-report state: the bands placed down the pages as the
// records go by, page breaks, break levels, the filler above the footer,
// the comment zone after the data, the page-background states and the
// stamps of every page.
#include "reports/engine/ImpressionVEQ.h"

#include "data/datasets/DataSet.h"
#include "data/datasets/Field.h"
#include "data/tables/QELTable.h"
#include "foundation/log/QELLog.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CChart.h"
#include "reports/engine/CCommentaire.h"
#include "reports/engine/CRupture.h"
#include "reports/engine/CXLabel.h"
#include "reports/engine/IVFImprimante.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "ui/wait/QELProgressBar.h"

#include <QScopeGuard>

namespace {

[[noreturn]] void RefuserFenModif()
{
    throw EMoteurImpression(
        ceAutreErreur, QStringLiteral("Impossible de transférer un état de détail sur une fenêtre de modification !"));
}

bool PageFichier(TDestinationImpression D)
{
    return D == diFichiers || D == diFenModif;
}

QPageLayout::Orientation OrientationHeader(const TEnregHeader& H)
{
    return H.Orientation() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

TCCommentaire* ZoneDe(const TCBande& Bande)
{
    for (int i = 1; i <= Bande.ComposantsEnfants().NbComposants(); ++i)
        if (auto* z = dynamic_cast<TCCommentaire*>(Bande.ComposantsEnfants().LComposant(i)))
            return z;
    return nullptr;
}

} // namespace

TCBande* TImpressionVEQ::BandeDetail() const
{
    return FDetail > 0 ? FBandes.LComposant(FDetail) : nullptr;
}

void TImpressionVEQ::ImprimerVEQ()
{
    if (FBarreDeProgression) {
        FBarreDeProgression->show();
        FBarreDeProgression->SetMax(100);
        FBarreDeProgression->SetPosition(100);
    }
    // Refused before anything is written: no page file is left behind, and
    // page files and pictures need a name (a blank one would write
    // ".veq1" or "_pg1.svg" into the current folder).
    if (!FDP()) {
        if (FDestImp == diFenModif)
            RefuserFenModif();
        VerifierSourceDeDonnees();
    }
    if ((PageFichier(FDestImp) || FDestImp == diEMF) && FFichierDestination.trimmed().isEmpty())
        throw EMoteurImpression(ceEcritureImpossible, QStringLiteral("aucun fichier de destination"));
    OublierDonneesDetruites();
    const QPageLayout::Orientation orientation = OrientationHeader(FHeader);
    switch (FDestImp) {
    case diNeant: DebutDocumentDestination(diNeant, orientation, FFichierSource); break;
    case diPrevu:
    case diEMF: DebutDocumentDestination(diPrevu, orientation, FFichierSource); break;
    case diFichiers:
    case diFenModif:
        FHeader.SetNomEtat(FFichierSource.left(64));
        TIVFImprimante::Instance().DebutDocument(FFichierDestination, FHeader);
        break;
    case diImprimante:
    case diPDF:
        // Without FGestionSpool the document is neither begun here nor ended below; both tests
        // must stay alike.
        if (FGestionSpool)
            DebutDocumentDestination(FDestImp, orientation, FFichierSource, PDFPropre());
        break;
    }
    if (FDonnees) {
        // An open dataset is rewound rather than reopened, so each print starts from the first
        // record. A closed table gets its loading mode before it opens.
        if (FDonnees->Active()) {
            FDonnees->First();
        } else if (auto* table = dynamic_cast<TQELTable*>(FDonnees.data())) {
            table->SetModeChargement(mcComplet);
            table->FastOpen();
        } else {
            FDonnees->Open();
        }
    }
    for (int i = 1; i <= FComposantsVivants.NbComposants(); ++i)
        if (auto* calcul = dynamic_cast<TCCalcul*>(FComposantsVivants.LComposant(i)))
            calcul->SetEnDecimal(0);

    if (FDP())
        ImprimerFondDePage();
    else
        ImprimerBandes();

    // Only a dataset bearing the name CreerDonneesPropres gives is closed; a lent one stays open
    // for its owner.
    if (FDonnees && FDonnees->Name() == NomDonneesPropres)
        FDonnees->Close();
    switch (FDestImp) {
    case diNeant: FinDocumentDestination(diNeant); break;
    case diPrevu: FinDocumentDestination(diPrevu); break;
    case diEMF:
        FinDocumentDestination(diPrevu);
        TPrinterPrevu::Visible().SauverEtatEMF(FFichierDestination);
        break;
    case diFichiers:
    case diFenModif: TIVFImprimante::Instance().FinDocument(); break;
    case diImprimante:
    case diPDF:
        if (FGestionSpool)
            FinDocumentDestination(FDestImp, PDFPropre());
        break;
    }
    if (FBarreDeProgression)
        FBarreDeProgression->hide();
}

// ---- Band states -------------------------------------------------------------------------------

void TImpressionVEQ::ImprimerBandes()
{
    if (FDestImp == diFenModif)
        RefuserFenModif();
    VerifierSourceDeDonnees();
    if (FBarreDeProgression) {
        FBarreDeProgression->SetPosition(0);
        FBarreDeProgression->SetMax(FDonnees->RecordCount());
    }
    // FY is the height already used on the page; 0 tells ImprimerBandePaginee that the header is
    // still to print.
    FY = 0;
    if (FListeRuptures.NbComposants() == 0) {
        ImprimerDetails();
    } else {
        // The body runs before the test, so with no record the break bands still go through once.
        // Each call handles one value of the first break field.
        do
            ImprimerRupture(1);
        while (!FinDonnees());
    }
    if (!FHeader.FichierCom().isEmpty())
        ImprimerZoneCommentaires();
    ImprimerComplement();
    TCBande& pied = PiedDePage();
    ImprimerBande(HauteurPageOrg() - pied.Height(), pied, false);
    ImprimerTampons();
}

bool TImpressionVEQ::PixelSeparateur(const TCBande& B) const
{
    const bool destination =
        FDestImp == diNeant || FDestImp == diImprimante || FDestImp == diPrevu || FDestImp == diEMF;
    return destination && B.Color() != QColor(Qt::white);
}

void TImpressionVEQ::AvancerProgression() const
{
    if (FBarreDeProgression)
        FBarreDeProgression->SetPosition(FBarreDeProgression->Position() + 1);
}

// Places one band at FY and turns the page when it and the footer no longer fit. With a page of
// 1000, a footer of 50 and a band of 100, FY = 850 fits exactly and 851 turns the page. A band is
// not split, and its fit is not tested again under the new header.
void TImpressionVEQ::ImprimerBandePaginee(TCBande& Bande)
{
    TCBande& pied = PiedDePage();
    const int hauteurPage = HauteurPageOrg();
    // A band that ends exactly on the footer's top still fits.
    const bool deborde = FY + Bande.Height() + pied.Height() > hauteurPage;
    const int separateur = PixelSeparateur(Bande) ? 1 : 0;
    if (FY == 0 || deborde) {
        // The footer prints before NouvellePage adds 1 to the page number, so it carries the
        // number of the page it closes.
        if (FY > 0)
            ImprimerBande(hauteurPage - pied.Height(), pied, false);
        if (deborde) {
            ImprimerComplement();
            NouvellePage(true);
        }
        TCBande& entete = Entete();
        // A hidden header takes no room: FY goes back to 0, and the band starts at the top.
        FY = ImprimerBande(0, entete, false) ? entete.Height() + separateur : 0;
    }
    const bool imprimee = ImprimerBande(FY, Bande, true);
    const bool detail = Bande.TypeBande() == tbDetail;
    const auto* rupture = dynamic_cast<const TCRupture*>(&Bande);
    // The bar counts records, not bands: one step for a detail, even hidden, or for a break start
    // that reads its own record.
    if (detail || (Bande.TypeBande() == tbDebutRupture && rupture && rupture->Lecture())) {
        AvancerProgression();
        // The hidden recorder only counts pages: it merges no field, so
        // its totals would add stale values for nothing.
        if (detail && imprimee && FDestImp != diNeant)
            CumulerCalculs(Bande);
    }
    if (imprimee)
        FY += Bande.Height() + separateur;
    // A tbEnfant band follows the band just before it in FBandes, even a hidden one, and the
    // recursion carries on through a row of them. A band outside the list, such as the temporary
    // one for comments, has none.
    const int position = FBandes.RechercherComposant(&Bande);
    if (position > 0 && position < FBandes.NbComposants()) {
        TCBande* suivante = FBandes.LComposant(position + 1);
        if (suivante->TypeBande() == tbEnfant)
            ImprimerBandePaginee(*suivante);
    }
}

// Fills the gap down to the footer and leaves FY on the footer's top. Page 1000, footer 50, FY
// 600: a filler of 350 prints and FY becomes 950. A second call then finds h = 0 and prints
// nothing, so calling it twice on a page does no harm.
void TImpressionVEQ::ImprimerComplement()
{
    const int h = HauteurPageOrg() - PiedDePage().Height() - FY;
    const TCBande* detail = BandeDetail();
    if (h > 0) {
        FDPDt->SetBounds(detail ? detail->Left() : 0, 0, detail ? detail->Width() : LargeurPageOrg(), h);
        ImprimerBande(FY, *FDPDt, false);
    }
    FY += h;
}

// Runs after the detail has printed. Calculations of type tcAucun are left out: EvaluerEnfants
// works them out when their band prints.
void TImpressionVEQ::CumulerCalculs(TCBande& Detail)
{
    for (int i = 1; i <= FComposantsVivants.NbComposants(); ++i)
        if (auto* calcul = dynamic_cast<TCCalcul*>(FComposantsVivants.LComposant(i));
            calcul && calcul->TypeCalcul() != tcAucun) {
            calcul->SetListeComposants(&Detail.ComposantsEnfants());
            calcul->Calculer(true);
        }
}

// Joins the values of this level and of the outer ones, so an inner group also ends when only an
// outer value changes: for Niveau 3, the values "Nord" and "Lyon" give both, separated by a tab.
// At the end of the data the values are empty.
QString TImpressionVEQ::CleRupture(int Niveau) const
{
    QString cle;
    for (int n = 1; n <= Niveau; n += 2) {
        const QString champ = ChampRupture(n);
        QString valeur;
        if (!champ.trimmed().isEmpty() && !FinDonnees())
            valeur = FDonnees->FieldByName(champ.trimmed())->AsString();
        if (!cle.isEmpty())
            cle += u'\t';
        cle += valeur;
    }
    return cle;
}

// Prints one group: start band, its records or inner groups, end band. Niveau is the position of
// the start band in FListeRuptures and Niveau + 1 that of its end band, so the next inner level is
// at Niveau + 2; with 4 bands, Niveau 3 is the innermost.
void TImpressionVEQ::ImprimerRupture(int Niveau)
{
    // Taken before anything is read, since Suivant below may already leave the group.
    const QString cle = CleRupture(Niveau);
    TCBande& debut = *FListeRuptures.LComposant(Niveau);
    const auto* rupture = dynamic_cast<const TCRupture*>(&debut);
    // Filling the page down to the footer leaves no room, so a start band of any height makes
    // ImprimerBandePaginee turn the page. The first group is spared, as nothing precedes it.
    if (!DebutDonnees() && !debut.Masquer() && rupture && rupture->NouvellePage())
        ImprimerComplement();
    ImprimerBandePaginee(debut);
    // A start band with Lecture uses up a record of its own, and the details begin with the next
    // one.
    if (rupture && rupture->Lecture() && !FinDonnees())
        Suivant();
    const bool interieur = Niveau + 1 == FListeRuptures.NbComposants();
    while (!FinDonnees() && CleRupture(Niveau) == cle) {
        if (interieur) {
            if (TCBande* detail = BandeDetail())
                ImprimerBandePaginee(*detail);
            Suivant();
        } else {
            // The inner call takes its key from the current record and so moves on by at least
            // one, which lets this loop end.
            ImprimerRupture(Niveau + 2);
        }
    }
    // By now the data stands on the first record after the group, or at the end.
    ImprimerBandePaginee(*FListeRuptures.LComposant(Niveau + 1));
}

void TImpressionVEQ::ImprimerDetails()
{
    TCBande* detail = BandeDetail();
    while (!FinDonnees()) {
        if (detail)
            ImprimerBandePaginee(*detail);
        Suivant();
    }
}

// Prints the comment file after the data, in a band and a zone made for this call alone. The
// band's child list only borrows the zone, and both are freed on return.
void TImpressionVEQ::ImprimerZoneCommentaires()
{
    auto bande = std::make_unique<TCBande>();
    bande->SetImpressionVEQ(this);
    bande->SetTypeBande(tbComplementaire);
    const TCBande* detail = BandeDetail();
    if (detail)
        bande->SetColor(detail->Color());
    auto zone = std::make_unique<TCCommentaire>();
    zone->SetImpressionVEQ(this);
    zone->SetBandeMere(bande.get());
    bande->ComposantsEnfants().Ajoute(zone.get());
    zone->SetChemin(FHeader.CheminCom());
    zone->SetFichier(FHeader.FichierCom());
    zone->SetContour(0);
    if (SurEvaluerCommentaires)
        zone->SetSurCodeCommentaire(SurEvaluerCommentaires);
    // The zone's file is read by the band's printing, at the zone's size.

    const int hauteurPage = HauteurPageOrg();
    const int pleinePage = hauteurPage - Entete().Height() - PiedDePage().Height();
    const int gauche = detail ? detail->Left() : 0;
    const int largeur = detail ? detail->Width() : LargeurPageOrg();
    do {
        int h = hauteurPage - PiedDePage().Height() - FY;
        // Less than an eighth of a page is not used: asking for a full page overflows, and
        // ImprimerBandePaginee turns the page. Page 1000, header 80, footer 50, FY 850: the 100
        // left is under 125, so h becomes 870.
        if (h < hauteurPage / 8)
            h = pleinePage;
        bande->SetBounds(gauche, 0, largeur, h);
        zone->SetBounds(gauche, 0, largeur, h);
        // LgnDebut is the line the next pass starts from; the loop goes on while it is above 0.
        const int avant = zone->LgnDebut();
        ImprimerBandePaginee(*bande);
        // Page files keep the zone's record, not its lines; and a zone a
        // whole page high that takes no line would never end.
        if (PageFichier(FDestImp) || (h == pleinePage && zone->LgnDebut() == avant && avant > 0))
            break;
    } while (zone->LgnDebut() > 0);
}

// ---- Page-background states ---------------------------------------------------------------------

void TImpressionVEQ::ImprimerFondDePage()
{
    if (FBandes.NbComposants() == 0)
        return;
    TCBande& bande = *FBandes.LComposant(1);
    switch (FHeader.TypeAcces()) {
    case taNormal:
        VerifierSourceDeDonnees();
        while (!FinDonnees()) {
            ImprimerBande(0, bande, true);
            Suivant();
            // The page turns only when another record follows, so no blank page ends the print.
            // Stamps are not asked for: on these states they print with the band's children.
            if (!FinDonnees())
                NouvellePage(false);
        }
        break;
    case taEnreg:
        if (TCCommentaire* zone = ZoneDe(bande))
            zone->SetLgnDebut(0);
        ImprimerBande(0, bande, true);
        break;
    case taCommentaire: {
        TCCommentaire* zone = ZoneDe(bande);
        if (!zone)
            throw EMoteurImpression(ceErreurFormatCommentaires, QString());
        for (;;) {
            const int avant = zone->LgnDebut();
            ImprimerBande(0, bande, true);
            if (zone->LgnDebut() <= 0 || PageFichier(FDestImp))
                break;
            // A flowed zone that takes no line would never end.
            if (!zone->PageComplete() && zone->LgnDebut() == avant)
                break;
            // A PageComplete zone stops at the page count of its text: with 3 pages, no new page
            // follows number 3.
            if (zone->PageComplete() && FNumPageEnCoursImpression >= zone->Texte().NombrePages())
                break;
            NouvellePage(false);
        }
        break;
    }
    }
}

// ---- One band, pages, stamps ---------------------------------------------------------------------

void TImpressionVEQ::ImprimerComposant(TCComposant& C)
{
    if (PageFichier(FDestImp)) {
        TIVFImprimante::Instance().Imprimer(C);
        return;
    }
    QRect r;
    C.Imprime(FDestImp, r);
}

void TImpressionVEQ::EvaluerEnfants(TCBande& Bande, bool Fusion)
{
    const TListeComposants& enfants = Bande.ComposantsEnfants();
    // All results are dropped before the second pass computes any, so no calculation can pick up a
    // value left from the previous record.
    for (int i = 1; i <= enfants.NbComposants(); ++i)
        if (auto* calcul = dynamic_cast<TCCalcul*>(enfants.LComposant(i))) {
            calcul->InvaliderResultat();
            if (auto* dyna = dynamic_cast<TCCalculDyna*>(calcul))
                dyna->Fusion();
        }
    for (int i = 1; i <= enfants.NbComposants(); ++i) {
        TCComposant* c = enfants.LComposant(i);
        if (auto* chart = dynamic_cast<TCChart*>(c)) {
            chart->MAJSeries();
        } else if (auto* rubrique = dynamic_cast<TCRubrique*>(c)) {
            // Header, footer and filler are printed with Fusion false, so their fields keep what
            // they last merged.
            if (Fusion)
                rubrique->Fusion();
        } else if (auto* systeme = dynamic_cast<TCSysteme*>(c)) {
            if (systeme->Code() == QStringLiteral("PAGE(G)"))
                systeme->SetNbPagesAvant(FNbPagesAvant);
            systeme->Evaluer();
        } else if (auto* calcul = dynamic_cast<TCCalcul*>(c)) {
            if (calcul->TypeCalcul() == tcAucun)
                calcul->Calculer(false);
            if (auto* dyna = dynamic_cast<TCCalculDyna*>(calcul)) {
                try {
                    dyna->MAJDonnees();
                } catch (const std::exception&) {
                    // A failed write-back leaves the page as it is.
                }
            }
        } else if (auto* dyna = dynamic_cast<TCDyna*>(c)) {
            dyna->Evaluer();
        }
    }
}

// Prints a band and its children at height Y, whatever their design position, and returns false
// when the band was hidden so that the caller leaves FY alone. The handler comes first because it
// may hide the band.
bool TImpressionVEQ::ImprimerBande(int Y, TCBande& Bande, bool Fusion)
{
    if (SurImprimerBande)
        SurImprimerBande(Bande);
    if (Bande.Masquer()) {
        // Hiding lasts for one printing: the flag is cleared and must be set again for the next.
        Bande.SetMasquer(false);
        return false;
    }
    const TListeComposants& enfants = Bande.ComposantsEnfants();
    for (int i = 1; i <= enfants.NbComposants(); ++i) {
        TCComposant* c = enfants.LComposant(i);
        c->SetNumeroDePageLocal(FNumPageEnCoursImpression);
        if (auto* zone = dynamic_cast<TCCommentaire*>(c); zone && !FHeader.FichierCom().isEmpty()) {
            zone->SetChemin(FHeader.CheminCom());
            zone->SetFichier(FHeader.FichierCom());
            zone->ChargerFichierRTF();
        }
    }
    if (FDestImp != diNeant)
        EvaluerEnfants(Bande, Fusion);

    const int topBande = Bande.Top();
    {
        const auto retour = qScopeGuard([&Bande, topBande] { Bande.SetTop(topBande); });
        Bande.SetTop(Y);
        ImprimerComposant(Bande);
    }
    const bool etatBandes = !FDP();
    for (int i = 1; i <= enfants.NbComposants(); ++i) {
        TCComposant* c = enfants.LComposant(i);
        // On a band state stamps print once a page, at their own place.
        if (etatBandes && dynamic_cast<TCTampon*>(c))
            continue;
        const int top = c->Top();
        const auto retour = qScopeGuard([c, top] { c->SetTop(top); });
        // Keeps the child's distance from its band: band at 300, child at 320, Y = 80 gives 100.
        c->SetTop(top - topBande + Y);
        ImprimerComposant(*c);
        // A total starts again from zero once printed, so it covers the records since its last
        // printing.
        if (FDestImp != diNeant)
            if (auto* calcul = dynamic_cast<TCCalcul*>(c); calcul && calcul->TypeCalcul() != tcAucun)
                calcul->SetEnDecimal(0);
    }
    return true;
}

void TImpressionVEQ::NouvellePage(bool ImprimerTampons)
{
    // Stamps belong to the page being left. The parameter hides the method of the same name, hence
    // this->.
    if (ImprimerTampons)
        this->ImprimerTampons();
    switch (FDestImp) {
    case diNeant:
    case diImprimante: NouvellePageDestination(FDestImp); break;
    case diPrevu:
    case diEMF: NouvellePageDestination(diPrevu); break;
    case diPDF: NouvellePageDestination(diPDF, PDFPropre()); break;
    case diFichiers:
    case diFenModif: TIVFImprimante::Instance().NouvellePage(); break;
    }
    ++FNumPageEnCoursImpression;
}

void TImpressionVEQ::ImprimerTampons()
{
    for (int i = 1; i <= FComposants.NbComposants(); ++i)
        if (auto* tampon = dynamic_cast<TCTampon*>(FComposants.LComposant(i)))
            ImprimerComposant(*tampon);
}
