/*
 * Runs the report over its rows, records the pages, then replays them to a printer, a PDF file or
 * an export filter. PreparerPages loops over the rows and prints bands through ImprimerBande,
 * inside which a page break may occur. Two fields steer the breaks: FY, the next free height on
 * the current page, and FCorpsCommence, which tells whether a body band is already on it. Drawings
 * that need the number of pages wait in FDifferes until the last page is finished. Each output
 * calls Preparer first when the report is not prepared.
 */
#include "reports/quickrep/QuickRep.h"

#include "data/datasets/DataSet.h"
#include "foundation/log/QELLog.h"
#include "reports/pdf/DocumentPDF.h"
#include "reports/quickrep/PeintreQR.h"

#include <QPainter>
#include <QScopeGuard>

#include <algorithm>

#include <cmath>

// The rows: a dataset, else row numbers.
class TQuickRep::TCurseur
{
public:
    explicit TCurseur(TQuickRep& Rapport) : FRapport(Rapport) { }
    void First()
    {
        FRapport.FLigne = 0;
        if (FRapport.FDataSet)
            FRapport.FDataSet->First();
    }
    bool Eof() const
    {
        return FRapport.FDataSet ? FRapport.FDataSet->Eof() : FRapport.FLigne >= FRapport.FNombreLignes;
    }
    void Next()
    {
        // A dataset stays on its last row at the end, so FLigne stays there with it: three rows
        // end at 2. Without a dataset FLigne itself must reach 3, since Eof compares it with the
        // number of rows.
        if (FRapport.FDataSet) {
            FRapport.FDataSet->Next();
            if (!FRapport.FDataSet->Eof())
                ++FRapport.FLigne;
        } else {
            ++FRapport.FLigne;
        }
    }
    void Prior()
    {
        if (FRapport.FDataSet)
            FRapport.FDataSet->Prior();
        --FRapport.FLigne;
    }
    // Past the last row, the dataset stays on it; row numbers go back to it.
    void SurDerniere()
    {
        // Three rows ended at 3, and this gives 2, the last row; the Next that follows the footers
        // brings back 3 and the end of the loop.
        if (!FRapport.FDataSet && FRapport.FLigne > 0)
            --FRapport.FLigne;
    }

private:
    TQuickRep& FRapport;
};

TQuickRep::TQuickRep(QObject* Owner)
    : QObject(Owner),
      FMiseEnPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter)
{ }

TQuickRep::~TQuickRep() = default;

void TQuickRep::SetMiseEnPage(const QPageLayout& Mise)
{
    FMiseEnPage = Mise;
    // Margins given later to SetMarges are read in the layout's own units, so these must be
    // millimetres.
    FMiseEnPage.setUnits(QPageLayout::Millimeter);
}

void TQuickRep::SetPapier(QPageSize::PageSizeId Papier, QPageLayout::Orientation Orientation)
{
    FMiseEnPage.setPageSize(QPageSize(Papier));
    FMiseEnPage.setOrientation(Orientation);
}

void TQuickRep::SetMarges(const QMarginsF& MargesMm)
{
    // QPageLayout can refuse margins under its minimum, which may have come with a layout taken
    // from a printer.
    FMiseEnPage.setMinimumMargins(QMarginsF());
    FMiseEnPage.setMargins(MargesMm);
}

QRectF TQuickRep::Feuille() const
{
    const QSizeF mm = FMiseEnPage.fullRect(QPageLayout::Millimeter).size();
    // Millimetres to 96-dpi units: an A4 width of 210 mm gives about 793.7.
    return QRectF(QPointF(0, 0), mm * (96.0 / 25.4));
}

QRectF TQuickRep::Corps() const
{
    const QMarginsF m = FMiseEnPage.margins(QPageLayout::Millimeter);
    const qreal f = 96.0 / 25.4;
    return Feuille().adjusted(m.left() * f, m.top() * f, -m.right() * f, -m.bottom() * f);
}

TQRBande& TQuickRep::AjouterBande(TRoleBandeQR Role, qreal Hauteur)
{
    FBandes.push_back(std::make_unique<TQRBande>(*this, Role, Hauteur));
    return *FBandes.back();
}

TQRGroupe& TQuickRep::AjouterGroupe(qreal Hauteur, std::function<QVariant(TQuickRep&)> Cle)
{
    auto groupe = std::make_unique<TQRGroupe>(*this, Hauteur, std::move(Cle));
    TQRGroupe& ref = *groupe;
    FBandes.push_back(std::move(groupe));
    // A plain pointer to a group that FBandes owns; it stays valid when the vector grows, since
    // the group itself does not move. The index in FGroupes is the nesting level, 0 being the
    // outermost.
    FGroupes.push_back(&ref);
    return ref;
}

TQRBande* TQuickRep::Bande(TRoleBandeQR Role) const
{
    for (const auto& b : FBandes)
        if (b->Role() == Role)
            return b.get();
    return nullptr;
}

std::vector<TQRExpression*> TQuickRep::Expressions() const
{
    std::vector<TQRExpression*> liste;
    // Child bands and group footers are not in FBandes, so they are reached from their owner: the
    // loop follows the children, the recursion enters a footer and its own children.
    std::function<void(TQRBande*)> parcourir = [&](TQRBande* b) {
        for (; b != nullptr; b = b->EnfantSiExiste()) {
            for (const auto& c : b->Controles())
                if (auto* e = dynamic_cast<TQRExpression*>(c.get()))
                    liste.push_back(e);
            if (auto* g = dynamic_cast<TQRGroupe*>(b))
                parcourir(g->PiedSiExiste());
        }
    };
    for (const auto& b : FBandes)
        parcourir(b.get());
    return liste;
}

// ---- Preparation ---------------------------------------------------------------

void TQuickRep::Preparer()
{
    FPages.clear();
    FDifferes.clear();
    // Stays false if an exception leaves this method, so that the next output prepares again.
    FPrepare = false;
    FEnPreparation = true;
    const auto fin = qScopeGuard([this] {
        FEnPreparation = false;
        // The painter goes before the page it draws on, also when an exception is thrown.
        FPeintre.reset();
        FPageCourante.reset();
    });
    // Created before BeforePrint is called, so that a handler finds a printer object.
    PreparerImprimante();
    bool imprimer = true;
    if (BeforePrint)
        BeforePrint(*this, imprimer);
    if (imprimer)
        PreparerPages();
    // Also set when BeforePrint cancelled: the report then counts as prepared with no pages, and
    // outputs do not ask again.
    FPrepare = true;
    if (imprimer && AfterPrint)
        AfterPrint(*this);
    emit PreparationTerminee();
}

void TQuickRep::PreparerPages()
{
    FNumeroPage = 0;
    FGroupesOuverts = 0;
    FNouvellePageDemandee = false;
    FExpressions = Expressions();
    for (TQRExpression* e : FExpressions)
        e->Reinitialiser();
    TCurseur curseur(*this);
    curseur.First();
    // No rows means no page at all, unless ImprimerSiVide asks for one with its page bands and the
    // summary.
    if (curseur.Eof() && !ImprimerSiVide)
        return;
    CommencerPage();
    const size_t nbGroupes = FGroupes.size();
    std::vector<QVariant> cles(nbGroupes);
    TQRBande* detail = Bande(rbDetail);
    while (!curseur.Eof()) {
        // Opens the groups that are not open: all of them at the first row, then those closed by
        // the last key change. With three groups and a change at level 1, levels 1 and 2 open
        // again while level 0 goes on.
        for (size_t i = FGroupesOuverts; i < nbGroupes; ++i) {
            cles[i] = FGroupes[i]->Cle(*this);
            ImprimerEnteteGroupe(i);
        }
        FDetailEnCours = true;
        // Added before the detail prints, so that a running total shown in it includes its own
        // row.
        Accumuler();
        if (detail)
            ImprimerBande(*detail);
        FDetailEnCours = false;
        curseur.Next();
        // The groups that end with this row: their footers see it as current.
        size_t change = nbGroupes;
        const bool fin = curseur.Eof();
        if (fin) {
            change = 0;
        } else {
            // The outermost key that differs decides, and the groups inside it end too even if
            // their own key is the same: going from (A, 1) to (B, 1) gives change = 0 and closes
            // both.
            for (size_t i = 0; i < nbGroupes; ++i)
                if (FGroupes[i]->Cle(*this) != cles[i]) {
                    change = i;
                    break;
                }
        }
        if (change < nbGroupes) {
            if (fin)
                curseur.SurDerniere();
            else
                curseur.Prior();
            // Footers print from the innermost group outwards. The test comes before the
            // decrement, so that an unsigned index can stop at level 0.
            for (size_t i = nbGroupes; i-- > change;)
                ImprimerPiedGroupe(i);
            // Back where the loop was (past the end stays past the end).
            curseur.Next();
        }
    }
    if (TQRBande* resume = Bande(rbResume))
        ImprimerBande(*resume);
    // The last page must be in FPages before the deferred drawings run, as they count the pages
    // and draw on them.
    FinirPage(true);
    AppliquerDifferes();
}

void TQuickRep::Accumuler()
{
    for (TQRExpression* e : FExpressions)
        e->Accumuler(*this);
}

void TQuickRep::ReinitialiserPage()
{
    for (TQRExpression* e : FExpressions)
        if (e->Remise == rqPage)
            e->Reinitialiser();
}

void TQuickRep::ReinitialiserBande(TQRBande& Bande)
{
    // Looks at this band's controls alone; a child band resets its own after it prints.
    for (const auto& c : Bande.Controles())
        if (auto* e = dynamic_cast<TQRExpression*>(c.get()); e && e->Remise == rqApresImpression)
            e->Reinitialiser();
}

qreal TQuickRep::BasCorps() const
{
    const TQRBande* pied = Bande(rbPiedPage);
    // The footer's declared height is reserved on each page, the last one included even if its
    // footer is not printed there, because a page is not known to be the last while it fills.
    return Corps().bottom() - (pied && pied->Active() ? pied->Hauteur() : 0);
}

void TQuickRep::CommencerPage()
{
    FPageCourante = std::make_unique<TPageQR>();
    FPageCourante->Mise = FMiseEnPage;
    FPeintre = std::make_unique<TPeintreQR>(*FPageCourante);
    // The number and the page totals are set before any band prints, since the header bands may
    // show them. Those bands are printed with EnTeteDePage, which cannot break the page and so
    // cannot come back here.
    ++FNumeroPage;
    FY = Corps().top();
    FCorpsCommence = false;
    ReinitialiserPage();
    if (TQRBande* entete = Bande(rbEntetePage); entete && (FNumeroPage > 1 || EntetePremierePage))
        ImprimerBande(*entete, true);
    if (FNumeroPage == 1)
        if (TQRBande* titre = Bande(rbTitre))
            ImprimerBande(*titre, true);
    if (TQRBande* colonnes = Bande(rbEnteteColonnes))
        ImprimerBande(*colonnes, true);
    // Outer groups first. A group whose header is still to be printed is not counted as open yet,
    // so a break just before it does not print that header twice.
    for (size_t i = 0; i < FGroupesOuverts; ++i)
        if (FGroupes[i]->Reimprimer)
            ImprimerBande(*FGroupes[i], true);
}

void TQuickRep::FinirPage(bool Derniere)
{
    if (TQRBande* pied = Bande(rbPiedPage); pied && (!Derniere || PiedDernierePage)) {
        // The footer starts at the foot of the body, wherever the last band ended.
        FY = BasCorps();
        ImprimerBande(*pied, true);
    }
    FPeintre.reset();
    FPages.push_back(std::move(FPageCourante));
    emit PageCreee(FNumeroPage);
}

void TQuickRep::SautDePage()
{
    // A row whose detail moves to the next page counts in that page's totals.
    auto totauxPage = [this](void (TQRExpression::*Operation)(TQuickRep&)) {
        if (FDetailEnCours)
            for (TQRExpression* e : FExpressions)
                if (e->Remise == rqPage)
                    (e->*Operation)(*this);
    };
    // The order matters. With a page total of 300 that includes the current row's 50, the footer
    // shows 250, CommencerPage resets the total to 0, and the row is added again to give 50. A
    // detail cut over several pages moves at each break and so counts on its last page.
    totauxPage(&TQRExpression::Retirer);
    FinirPage(false);
    CommencerPage();
    totauxPage(&TQRExpression::Accumuler);
}

void TQuickRep::ImprimerEnteteGroupe(size_t Index)
{
    TQRGroupe& groupe = *FGroupes[Index];
    // On a page with no body band yet the group already has its page; breaking would leave a blank
    // one.
    if (groupe.NouvellePage && FCorpsCommence)
        SautDePage();
    ImprimerBande(groupe);
    // Set after the header has printed: a break during ImprimerBande must reprint the enclosing
    // groups alone.
    FGroupesOuverts = Index + 1;
}

void TQuickRep::ImprimerPiedGroupe(size_t Index)
{
    if (TQRBande* pied = FGroupes[Index]->PiedSiExiste())
        ImprimerBande(*pied);
    FGroupesOuverts = Index;
}

bool TQuickRep::ImprimerBande(TQRBande& Bande, bool EnTeteDePage)
{
    // A band that is inactive or cancelled takes its child band with it, as the child is printed
    // at the very end.
    if (!Bande.Active())
        return false;
    bool imprimer = true;
    if (Bande.BeforePrint)
        Bande.BeforePrint(Bande, imprimer);
    if (!imprimer) {
        if (Bande.AfterPrint)
            Bande.AfterPrint(Bande, false);
        return false;
    }
    // A requested page is used up by the next body band that does print: page bands and cancelled
    // bands leave the request standing, and one made in BeforePrint applies to this very band.
    if (!EnTeteDePage && FNouvellePageDemandee) {
        FNouvellePageDemandee = false;
        if (FCorpsCommence)
            SautDePage();
    }
    // Page bands are drawn where FY stands without checking the room left, because they print
    // while a page is being started or finished.
    if (EnTeteDePage) {
        for (const auto& c : Bande.Controles())
            if (auto* t = dynamic_cast<TQRTexteControle*>(c.get()))
                t->Evaluer(*this);
        qreal hauteur = Bande.Hauteur();
        for (const auto& c : Bande.Controles())
            if (auto* t = dynamic_cast<TQRTexteControle*>(c.get()); t && t->Etirer)
                hauteur = std::max(hauteur, t->Zone().top() + t->Lignes().size() * t->HauteurLigne());
        DessinerControles(Bande, FY, hauteur);
        FY += hauteur;
    } else {
        PlacerBande(Bande);
        FCorpsCommence = true;
    }
    // Done before AfterPrint, whose handler therefore finds the totals reset after printing
    // already at zero.
    ReinitialiserBande(Bande);
    if (Bande.AfterPrint)
        Bande.AfterPrint(Bande, true);
    if (TQRBande* enfant = Bande.EnfantSiExiste())
        ImprimerBande(*enfant, EnTeteDePage);
    return true;
}

void TQuickRep::DessinerControles(TQRBande& Bande, qreal Y, qreal Hauteur)
{
    const QPointF origine(Corps().left(), Y);
    // The background comes first, or it would cover the controls.
    if (Bande.Couleur.isValid())
        FPeintre->Painter().fillRect(QRectF(origine, QSizeF(Corps().width(), Hauteur)), Bande.Couleur);
    for (const auto& c : Bande.Controles())
        if (c->Visible())
            c->Dessiner(*this, *FPeintre, origine);
}

void TQuickRep::PlacerBande(TQRBande& Bande)
{
    std::vector<TQRTexteControle*> etires;
    for (const auto& c : Bande.Controles())
        if (auto* t = dynamic_cast<TQRTexteControle*>(c.get())) {
            // Evaluated before any placing, because the number of lines decides the height of the
            // band.
            t->Evaluer(*this);
            if (t->Etirer && t->Visible())
                etires.push_back(t);
        }
    qreal hauteur = Bande.Hauteur();
    // A stretching text at 5 from the top with 10 lines of 16 needs 165, so a band declared 40
    // high grows to 165.
    for (TQRTexteControle* t : etires)
        hauteur = std::max(hauteur, t->Zone().top() + t->Lignes().size() * t->HauteurLigne());
    if (hauteur <= BasCorps() - FY) {
        DessinerControles(Bande, FY, hauteur);
        FY += hauteur;
        return;
    }
    if (etires.empty()) {
        // Too tall for what is left: on the next page (cut there when it is
        // taller than a whole page).
        if (FCorpsCommence)
            SautDePage();
        DessinerControles(Bande, FY, hauteur);
        FY += hauteur;
        return;
    }
    // Stretching text: as many lines as fit on each page, the rest on the
    // next ones; the other controls print with the first part.
    std::vector<int> debuts(etires.size(), 0);
    bool premier = true;
    for (;;) {
        const qreal reste = BasCorps() - FY;
        std::vector<int> nombres(etires.size(), 0);
        bool rien = true;
        bool fini = true;
        for (size_t k = 0; k < etires.size(); ++k) {
            const qreal haut = premier ? etires[k]->Zone().top() : 0;
            const int restantes = int(etires[k]->Lignes().size()) - debuts[k];
            // With 100 left, a text starting at 5 and lines of 16, floor(95 / 16) gives 5 lines.
            // The bounds turn a negative room into 0 and stop at the lines still to print.
            nombres[k] = std::clamp(int(std::floor((reste - haut) / etires[k]->HauteurLigne())), 0, restantes);
            // True when each text has lines left and none has room for one; fini is true when each
            // has placed all its remaining lines.
            rien = rien && (nombres[k] == 0 && restantes > 0);
            fini = fini && nombres[k] == restantes;
        }
        if (rien) {
            if (FCorpsCommence) {
                // Nothing of the band has been drawn at this point, so premier stays true and the
                // whole band starts on the new page.
                SautDePage();
                continue;
            }
            // Not one line fits on an empty page: one line each all the same.
            for (size_t k = 0; k < etires.size(); ++k)
                nombres[k] = std::min(1, int(etires[k]->Lignes().size()) - debuts[k]);
        }
        const QPointF origine(Corps().left(), FY);
        qreal bas = 0;
        if (premier) {
            // The background stops at the foot of the body, and the parts on later pages have
            // none.
            if (Bande.Couleur.isValid())
                FPeintre->Painter().fillRect(QRectF(origine, QSizeF(Corps().width(), std::min(hauteur, reste))),
                                             Bande.Couleur);
            for (const auto& c : Bande.Controles())
                if (c->Visible() && std::find(etires.begin(), etires.end(), c.get()) == etires.end())
                    c->Dessiner(*this, *FPeintre, origine);
        }
        for (size_t k = 0; k < etires.size(); ++k) {
            const qreal haut = premier ? etires[k]->Zone().top() : 0;
            etires[k]->DessinerLignes(*FPeintre, origine, debuts[k], nombres[k], haut);
            debuts[k] += nombres[k];
            bas = std::max(bas, haut + nombres[k] * etires[k]->HauteurLigne());
        }
        FCorpsCommence = true;
        if (fini) {
            // The first part takes at least the band's declared height, a later one just the
            // height of its text.
            FY += premier ? std::max(bas, Bande.Hauteur()) : bas;
            return;
        }
        SautDePage();
        // Later parts start at the top of the body: the text's offset in the band no longer
        // applies.
        premier = false;
    }
}

void TQuickRep::Differer(std::function<void(TPeintreQR&, int)> Dessin)
{
    // The page number is kept with the drawing, as FNumeroPage will have changed by the time it
    // runs.
    FDifferes.push_back({FNumeroPage, std::move(Dessin)});
}

void TQuickRep::AppliquerDifferes()
{
    const int nbPages = NbPages();
    size_t i = 0;
    while (i < FDifferes.size()) {
        const int page = FDifferes[i].Page;
        // Drawn over the rest of the page.
        TPeintreQR peintre(*FPages.at(size_t(page - 1)));
        // Drawings are queued in page order, so those of one page are next to each other and share
        // one painter. Page numbers start at 1, FPages at 0.
        for (; i < FDifferes.size() && FDifferes[i].Page == page; ++i)
            FDifferes[i].Dessin(peintre, nbPages);
    }
    FDifferes.clear();
}

// ---- Outputs ----------------------------------------------------------------------

QPrinter& TQuickRep::PreparerImprimante()
{
    // The settings are read at creation only; a later change reaches an existing printer through
    // Imprimer, for the copies, or through its caller.
    if (!FImprimante) {
        // The pages' own resolution: the recorded texts are laid out for it
        // (scaling them to a finer device shifts their glyphs), and lines and
        // glyphs stay vectors on any printer.
        FImprimante = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        FImprimante->setResolution(96);
        if (!FReglagesImprimante.Imprimante.isEmpty())
            FImprimante->setPrinterName(FReglagesImprimante.Imprimante);
        FImprimante->setPageLayout(FMiseEnPage);
        FImprimante->setCopyCount(FReglagesImprimante.Copies);
        FImprimante->setDuplex(FReglagesImprimante.RectoVerso);
        FImprimante->setPaperSource(FReglagesImprimante.Bac);
    }
    return *FImprimante;
}

void TQuickRep::Imprimer(int De, int A)
{
    if (!FPrepare)
        Preparer();
    QPrinter& imprimante = PreparerImprimante();
    // Without an explicit range the settings decide, then the bounds are brought within the pages
    // there are: settings of 3 to 20 on a 12-page report print 3 to 12, and an end of 0 means the
    // last page.
    if (De == 0 && A == 0) {
        De = FReglagesImprimante.PremierePage;
        A = FReglagesImprimante.DernierePage;
    }
    De = std::max(De, 1);
    if (A <= 0 || A > NbPages())
        A = NbPages();
    // Also the way out for a report with no pages, before a print job is begun.
    if (De > A)
        return;
    imprimante.setDocName(FTitre.isEmpty() ? QStringLiteral("Edition") : FTitre);
    // Recorded pages include their margins, so the origin must be the corner of the sheet and not
    // that of the printable area.
    imprimante.setFullPage(true);
    const int copies = std::max(1, FReglagesImprimante.Copies);
    int passes = 1;
    if (imprimante.supportsMultipleCopies()) {
        imprimante.setCopyCount(copies);
    } else {
        imprimante.setCopyCount(1);
        // The printer cannot repeat the pages itself, so the whole range is sent once per copy: 1,
        // 2, 3, 1, 2, 3.
        passes = copies;
    }
    // The first page's layout has to be set before the painter begins; those of the others are set
    // just before newPage, which applies them.
    imprimante.setPageLayout(Page(De - 1).Mise);
    QPainter painter;
    if (!painter.begin(&imprimante))
        throw EImpressionQR(QStringLiteral("Impossible d'imprimer \"%1\" sur l'imprimante \"%2\".")
                                .arg(imprimante.docName(), imprimante.printerName()));
    bool premiere = true;
    for (int passe = 0; passe < passes; ++passe)
        for (int i = De; i <= A; ++i) {
            if (!premiere) {
                imprimante.setPageLayout(Page(i - 1).Mise);
                imprimante.newPage();
            }
            premiere = false;
            painter.save();
            // The printer may work at another resolution than the 96 asked for: at 600 the scale
            // is 6.25. The save and restore keep it from adding up from page to page.
            const qreal echelle = imprimante.resolution() / 96.0;
            painter.scale(echelle, echelle);
            Page(i - 1).Dessiner(painter);
            painter.restore();
        }
    painter.end();
}

void TQuickRep::ExporterPDF(const QString& Fichier, const QString& MotDePasse)
{
    if (!FPrepare)
        Preparer();
    TOptionsPDF options = QELPDF::Options(MotDePasse);
    options.Titre = FTitre;
    TDocumentPDF document(Fichier, options);
    // Each page keeps the layout it was recorded with, and is drawn on the painter NouvellePage
    // returns for it.
    for (int i = 0; i < NbPages(); ++i)
        Page(i).Dessiner(document.NouvellePage(Page(i).Mise));
    document.Terminer();
    QELLog::Signaler(QStringLiteral("Fin du document PDF \"%1\" (%2 page(s))").arg(Fichier).arg(NbPages()));
}

void TQuickRep::Exporter(IFiltreExportQR& Filtre)
{
    if (!FPrepare)
        Preparer();
    Filtre.Start();
    for (int i = 0; i < NbPages(); ++i) {
        Filtre.NewPage();
        // Filters receive the texts and their places, not the lines, frames or images. A report
        // with no pages still gets Start and Finish.
        for (const TTexteQR& t : Page(i).Textes)
            Filtre.TextOut(t.X, t.Y, t.Texte);
        Filtre.EndPage();
    }
    Filtre.Finish();
}
