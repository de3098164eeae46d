/*
 * Previews groups of editions in one window and sends the chosen ones to a PDF, mail, filing or
 * the printer. Installer must run first, since the other methods work through the frame and the
 * view; then the groups are added and Previsualiser opens the first. A change in the group combo
 * rebuilds the tabs, a tab displays its edition, and Afficher records the pages in the shared
 * TPrinterPrevu::Visible(). The page count and the PDF outputs read that same recorder, so an
 * edition has to be displayed before its pages are counted or copied.
 */
#include "reports/editions/FormPrevGroupe.h"

#include "foundation/files/QELChemin.h"
#include "foundation/files/QELFichier.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/process/QELExecuter.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/Preview.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/output/QELMail.h"
#include "reports/pdf/DocumentPDF.h"
#include "reports/pdf/QELPDF.h"
#include "reports/preview/FormChoixEtats.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A name part of a file: without the characters a file name cannot hold.
QString PartieNom(const QString& Texte)
{
    return QELFichier::SupprimerCaracteresInterdit(Texte);
}

} // namespace

TFormPrevGroupe::TFormPrevGroupe(QWidget* Parent) : TFicheBDD(Parent)
{
    setObjectName(QStringLiteral("FormPrevGroupe"));
    setWindowTitle(QStringLiteral("FormPrevGroupe"));
    resize(1000, 760);
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
}

TFormPrevGroupe::~TFormPrevGroupe()
{
    // The recorder outlives the window: it must not show a freed one.
    TPrinterPrevu::Visible().OnPreview = {};
}

void TFormPrevGroupe::Installer(TFramePrevisualisationGroupe* Frame)
{
    FFrame = Frame;
    // Adding the frame to the layout makes it a child of the window, which then destroys it.
    layout()->addWidget(FFrame);
    FPreview = new TPreview(this);
    FPreview->setObjectName(QStringLiteral("Preview"));
    FFrame->PanelEdition->layout()->addWidget(FPreview);
    FPreview->ZoomToFit();
    FPreview->SetOnMouseDown([this](QMouseEvent* Event) {
        if (Event->button() == Qt::LeftButton)
            ZoomAvant();
        else if (Event->button() == Qt::RightButton)
            ZoomArriere();
    });
    Lier();
}

void TFormPrevGroupe::Lier()
{
    TFramePrevisualisationGroupe& f = *FFrame;
    // Wraps a method without arguments in Action, so that an exception from a click ends in a
    // message box.
    const auto lier = [this](QToolButton* Bouton, void (TFormPrevGroupe::*Methode)()) {
        connect(Bouton, &QToolButton::clicked, this,
                [this, Methode] { Action([this, Methode] { (this->*Methode)(); }); });
    };
    connect(f.ComboBoxGroupe, &QComboBox::currentIndexChanged, this, [this] { Action([this] { AfficherGroupe(); }); });
    connect(f.TabControlEditions, &QTabBar::currentChanged, this,
            [this](int Index) { Action([this, Index] { AfficherEdition(Index); }); });
    lier(f.ToolButtonZoom, &TFormPrevGroupe::ZoomAvant);
    f.MenuZoom->addAction(QStringLiteral("Zoom a&vant"), this, [this] { ZoomAvant(); });
    f.MenuZoom->addAction(QStringLiteral("Zoom a&rrière"), this, [this] { ZoomArriere(); });
    f.MenuAjustement->addAction(QStringLiteral("&Automatique"), this, [this] { ZoomLargeur(); });
    f.MenuAjustement->addAction(QStringLiteral("&Minimum"), this, [this] { ZoomAuMinimum(); });
    f.MenuAjustement->addAction(QStringLiteral("&Maximum"), this, [this] { ZoomAuMaximum(); });
    lier(f.ToolButtonAjustement, &TFormPrevGroupe::ZoomLargeur);
    connect(f.ToolButtonPremierePage, &QToolButton::clicked, this, [this] { AllerPage(1); });
    // No bounds are needed on these buttons: AllerPage ignores a page outside the recorded ones,
    // such as page 0 asked from page 1.
    connect(f.ToolButtonPrecedentePage, &QToolButton::clicked, this, [this] { AllerPage(PageCourante() - 1); });
    connect(f.ToolButtonSuivantePage, &QToolButton::clicked, this, [this] { AllerPage(PageCourante() + 1); });
    connect(f.ToolButtonDernierePage, &QToolButton::clicked, this, [this] { AllerPage(NbPages()); });
    lier(f.ToolButtonPremierGroupe, &TFormPrevGroupe::PremierGroupe);
    lier(f.ToolButtonPrecedentGroupe, &TFormPrevGroupe::GroupePrecedent);
    lier(f.ToolButtonSuivantGroupe, &TFormPrevGroupe::GroupeSuivant);
    lier(f.ToolButtonDernierGroupe, &TFormPrevGroupe::DernierGroupe);
    lier(f.ToolButtonImprimer, &TFormPrevGroupe::Imprimer);
    // editingFinished also comes when the field loses focus, so leaving the field changes group
    // just as Enter does.
    connect(f.EditGroupe, &QLineEdit::editingFinished, this, [this] { Action([this] { ValiderGroupe(); }); });
    f.SurRafraichirPreview = [this] { RafraichirPreview(); };
}

void TFormPrevGroupe::Action(const std::function<void()>& Corps)
{
    // EAbort cancels silently; other standard exceptions become a message instead of escaping into
    // Qt's event loop.
    try {
        Corps();
    } catch (const EAbort&) {
    } catch (const std::exception& E) {
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
    }
}

TGroupeEditionBase& TFormPrevGroupe::AjouterGroupe(std::unique_ptr<TGroupeEditionBase> Groupe)
{
    // The window takes ownership. The group sits behind a pointer, so the reference returned stays
    // valid when later additions make FGroupes grow. The combo receives its line at the same time,
    // which keeps the combo index equal to the index in FGroupes.
    FGroupes.push_back(std::move(Groupe));
    TGroupeEditionBase& g = *FGroupes.back();
    // The combo shows no group until Previsualiser chooses the first.
    const QSignalBlocker garde(FFrame->ComboBoxGroupe);
    FFrame->ComboBoxGroupe->addItem(g.Libelle());
    // Qt selects the first item added to an empty combo. Back at -1, the later move to group 0 is
    // a real change and triggers the display.
    FFrame->ComboBoxGroupe->setCurrentIndex(-1);
    return g;
}

int TFormPrevGroupe::GroupeCourant() const
{
    return FFrame->ComboBoxGroupe->currentIndex();
}

void TFormPrevGroupe::Previsualiser(bool DoitLibererFermeture)
{
    FDoitLibererFermeture = DoitLibererFermeture;
    // When true, the window deletes itself on closing, and the caller must not keep using its
    // pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose, DoitLibererFermeture);
    AllerGroupe(0);
    FFrame->StaticTextNbGroupe->setText(QString::number(NbGroupes()));
    TPrinterPrevu& prevu = TPrinterPrevu::Visible();
    // Set before Preview() is called, so that the recorder has this window to show.
    prevu.OnPreview = [this] { show(); };
    prevu.Preview();
}

// ---- Groups, editions and pages ------------------------------------------------------------

void TFormPrevGroupe::AllerGroupe(int Groupe)
{
    // An index out of range is ignored without a message: with 5 groups, 9 typed in the field
    // becomes index 8 and nothing moves.
    if (Groupe == GroupeCourant() || Groupe < 0 || Groupe >= NbGroupes())
        return;
    // The combo's own change handler shows the group.
    FFrame->ComboBoxGroupe->setCurrentIndex(Groupe);
}

void TFormPrevGroupe::ValiderGroupe()
{
    // The field counts from 1 and the combo from 0. Text that is not a number makes StrToInt
    // raise, which the callers turn into a message through Action.
    AllerGroupe(StrToInt(FFrame->EditGroupe->text().trimmed()) - 1);
}

void TFormPrevGroupe::AfficherGroupe()
{
    const int courant = GroupeCourant();
    QTabBar& onglets = *FFrame->TabControlEditions;
    {
        // Signals are blocked while the tabs are replaced; otherwise removing and adding them
        // would display editions along the way. The call to AfficherEdition at the end does it
        // once.
        const QSignalBlocker garde(onglets);
        while (onglets.count() > 0)
            onglets.removeTab(0);
        if (courant >= 0)
            for (int i = 0; i < GroupeBase(courant).NbEditions(); ++i)
                onglets.addTab(GroupeBase(courant).EditionBase(i).Libelle());
        onglets.setCurrentIndex(onglets.count() > 0 ? 0 : -1);
    }
    // With no group selected, courant is -1, so the field reads 0 and AfficherEdition returns at
    // once.
    FFrame->EditGroupe->setText(QString::number(courant + 1));
    AfficherEdition(0);
}

void TFormPrevGroupe::AfficherEdition(int Index)
{
    const int courant = GroupeCourant();
    if (courant < 0)
        return;
    TGroupeEditionBase& groupe = GroupeBase(courant);
    // Also protects the clamp below, whose upper bound would be -1 for an empty group.
    if (groupe.NbEditions() == 0)
        return;
    // With 3 editions, -1 becomes 0 and 7 becomes 2.
    Index = std::clamp(Index, 0, groupe.NbEditions() - 1);
    // Must come before NbPages(), which counts the pages held by the recorder and would otherwise
    // give those of the previous edition.
    groupe.EditionBase(Index).Afficher();
    FFrame->StaticTextNbPage->setText(QString::number(NbPages()));
    FFrame->EditPage->setText(QStringLiteral("1"));
    // The view may still number the page it showed of the edition before.
    TPrinterPrevu::Visible().SetPageNumber(1);
    FPreview->SetPageNumber(1);
    FPreview->Repaint();
}

void TFormPrevGroupe::RafraichirPreview()
{
    FPreview->Repaint();
}

int TFormPrevGroupe::PageCourante() const
{
    return FPreview->PageNumber();
}

int TFormPrevGroupe::NbPages() const
{
    return TPrinterPrevu::Visible().PageCount();
}

void TFormPrevGroupe::AllerPage(int Page)
{
    // Pages run from 1 to NbPages(). Asking for the current page does nothing, so the view is not
    // set again.
    if (Page == PageCourante() || Page <= 0 || Page > NbPages())
        return;
    FPreview->SetPageNumber(Page);
    FFrame->EditPage->setText(QString::number(Page));
}

// ---- Zoom ----------------------------------------------------------------------------------

int TFormPrevGroupe::Zoom() const
{
    return FPreview->Zoom();
}

void TFormPrevGroupe::SetZoom(int Zoom)
{
    FPreview->SetZoom(Zoom);
}

void TFormPrevGroupe::ZoomAvant()
{
    if (Zoom() < ZoomMaximum)
        SetZoom(Zoom() + PasZoom);
}

void TFormPrevGroupe::ZoomArriere()
{
    if (Zoom() > ZoomMinimum)
        SetZoom(Zoom() - PasZoom);
}

void TFormPrevGroupe::ZoomLargeur()
{
    FPreview->ZoomToWidth();
}

// ---- Keys ----------------------------------------------------------------------------------

void TFormPrevGroupe::keyPressEvent(QKeyEvent* Event)
{
    const bool maj = Event->modifiers().testFlag(Qt::ShiftModifier);
    switch (Event->key()) {
    case Qt::Key_Escape: close(); return;
    // With Shift, F7 and F8 jump to the first and last group instead of moving by one.
    case Qt::Key_F7: Action([this, maj] { maj ? PremierGroupe() : GroupePrecedent(); }); return;
    case Qt::Key_F8: Action([this, maj] { maj ? DernierGroupe() : GroupeSuivant(); }); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in the group field goes to that group and goes no further.
        if (focusWidget() == FFrame->EditGroupe) {
            Action([this] { ValiderGroupe(); });
            return;
        }
        break;
    default: break;
    }
    TFicheBDD::keyPressEvent(Event);
}

// ---- Outputs -------------------------------------------------------------------------------

void TFormPrevGroupe::AutoriserClassementGED(bool& Autorise)
{
    // Filing is refused unless a handler is installed and grants it.
    Autorise = false;
    if (SurAutoriserClassementGED)
        SurAutoriserClassementGED(Autorise);
}

TFormPrevGroupe::TChoix TFormPrevGroupe::Lignes() const
{
    // One line for each edition, group after group. The position in this list is also the line
    // number in the choice dialog, which is how the ticks find their edition again. The pointers
    // lead to editions held by the groups and are valid only as long as those are.
    TChoix lignes;
    for (const auto& g : FGroupes)
        for (int i = 0; i < g->NbEditions(); ++i)
            lignes.emplace_back(g->Libelle() + QStringLiteral(" - ") + g->EditionBase(i).Libelle(), &g->EditionBase(i));
    return lignes;
}

TFormPrevGroupe::TChoix TFormPrevGroupe::Choisis(const TChoix& Lignes, const std::vector<bool>& Coches)
{
    // A single line is taken whether ticked or not.
    if (Lignes.size() == 1)
        return Lignes;
    TChoix choisis;
    // Stops at the shorter list, so a line without a tick value counts as not chosen: three lines
    // with the ticks true, false give the first line only.
    for (size_t i = 0; i < Lignes.size() && i < Coches.size(); ++i)
        if (Coches[i])
            choisis.push_back(Lignes[i]);
    return choisis;
}

bool TFormPrevGroupe::ExecuterChoix(TFormChoixEtats& Dialogue)
{
    return Dialogue.exec() == QDialog::Accepted;
}

void TFormPrevGroupe::Imprimer()
{
    bool autorise = false;
    AutoriserClassementGED(autorise);
    const TChoix lignes = Lignes();
    TFormChoixEtats dialogue(this);
    dialogue.SetGEDDisponible(autorise);
    // Looked up by object name; a control the dialog does not have is skipped.
    for (const char* nom : {"BitBtnTampon", "BitBtnRAZTampon", "LabelTampon"})
        if (QWidget* w = dialogue.findChild<QWidget*>(QLatin1String(nom)))
            w->setVisible(!FMasquerFiligranes);
    // The dialog names the PDF after the document, in the folder it remembers.
    dialogue.SetNomDocument(FGroupes.empty() ? QString() : FGroupes.front()->Libelle());
    QStringList textes;
    // Same order as lignes, because ExecuterSorties asks the dialog for the tick of line i and
    // applies it to entry i.
    for (const auto& l : lignes)
        textes << l.first;
    dialogue.RemplirCheckListBox(textes);
    if (!ExecuterChoix(dialogue))
        return;
    ExecuterSorties(dialogue, lignes);
}

void TFormPrevGroupe::ExecuterSorties(TFormChoixEtats& Dialogue, const TChoix& Lignes)
{
    std::vector<bool> coches;
    for (int i = 0; i < int(Lignes.size()); ++i)
        coches.push_back(Dialogue.Coche(i));
    const TChoix choisis = Choisis(Lignes, coches);
    // Nothing is produced without a choice; the file name below also relies on choisis having a
    // first entry.
    if (choisis.empty())
        return;
    std::vector<TEdition*> editions;
    for (const auto& c : choisis)
        editions.push_back(c.second);
    const TChoixUtilImpressions choix = Dialogue.ChoixUtilImpression();
    bool autorise = false;
    // Asked again here rather than passed on by Imprimer, so this method applies the permission by
    // itself whatever the dialog returned.
    AutoriserClassementGED(autorise);

    QString fichier;
    // One file holds all the chosen editions. For mail it goes to the private folder under the
    // name of the first one, even if PDF is chosen too; otherwise the dialog gives the path.
    if (choix.Contient(cuiPDF) || choix.Contient(cuiEMail)) {
        fichier = choix.Contient(cuiEMail)
            ? RepertoirePrive() + PartieNom(choisis.front().first) + QStringLiteral(".pdf")
            : Dialogue.CheminNomDuPDF();
        EcrirePages(editions, fichier);
        if (choix.Contient(cuiEMail))
            TQELMail::EnvoyerEditionMAPI(QString(), fichier);
    }
    if (autorise) {
        // Manual filing wins when both kinds are chosen, so the editions are filed once.
        if (choix.Contient(cuiGEDManuelle))
            ClasserDansGED(choisis, TChoixUtilImpressions{cuiGEDManuelle}, Dialogue.Certifier(), false);
        else if (choix.Contient(cuiGEDAuto))
            ClasserDansGED(choisis, TChoixUtilImpressions{cuiGEDAuto}, Dialogue.Certifier(), true);
    }
    // The path is still empty when neither PDF nor mail was chosen, and then there is nothing to
    // open.
    if (Dialogue.OuvrirPDF() && !fichier.isEmpty())
        QELExecuter::LancePrg(fichier, {}, false);
    if (choix.Contient(cuiImprimer))
        for (TEdition* e : editions)
            Imprimante(*e);
}

void TFormPrevGroupe::Imprimante(TEdition& Edition)
{
    // Paper output does not reuse the recorded pages as the PDF does: the edition's own engine is
    // loaded, directed to the printer with automatic pagination off, and run on its data source.
    TImpressionVEQ& moteur = Edition.ImpressionVEQ();
    moteur.Charger();
    moteur.SetDestImp(diImprimante);
    moteur.SetGestionAutoPagination(false);
    moteur.InitialiserSourceDeDonnees();
    moteur.Imprimer();
}

QString TFormPrevGroupe::RepertoirePrive()
{
    // Created on first use and then shared by the outputs of this window. QTemporaryDir deletes
    // the folder and its content when destroyed, so a file written here does not outlive the
    // window.
    if (!FRepertoirePrive) {
        // The folder template is appended directly to the root. The path from QDir::tempPath()
        // normally has no final separator, hence the slash added to it.
        const QString racine = RepertoireTemporaire().isEmpty() ? QDir::tempPath() + u'/' : RepertoireTemporaire();
        auto dossier = std::make_unique<QTemporaryDir>(racine + QStringLiteral("groupes-XXXXXX"));
        if (!dossier->isValid())
            throw Exception(QStringLiteral("Création du dossier \"%1\" impossible!").arg(dossier->path()));
        // Kept only once it is known to be valid, so a failed creation is tried again on the next
        // call.
        FRepertoirePrive = std::move(dossier);
    }
    return IncludeTrailingPathDelimiter(FRepertoirePrive->path());
}

void TFormPrevGroupe::AjouterPagesEnregistrees(TDocumentPDF& Document)
{
    TPrinterPrevu& prevu = TPrinterPrevu::Visible();
    // The recorder is shared with the view, so its current page is noted here and put back after
    // the loop, provided that it still exists.
    const int avant = prevu.PageNumber();
    const QPageLayout mise(QPageSize(QPageSize::A4), prevu.Orientation(), QMarginsF());
    for (int n = 1; n <= prevu.PageCount(); ++n) {
        prevu.SetPageNumber(n);
        // The first page ever written starts the document and the later ones are added to it, so
        // this method can be called for several editions on the same document.
        QPainter& p = Document.Commence() ? Document.NouvellePage(mise) : Document.Commencer(mise);
        // Draws the page selected just before. The rectangle begins at the recorder's left and top
        // waste and has its page size, so the content keeps that offset on a sheet laid out
        // without margins.
        prevu.DessinerPage(p, QRectF(prevu.LeftWaste(), prevu.TopWaste(), prevu.LargeurPage(), prevu.HauteurPage()));
    }
    if (avant > 0 && avant <= prevu.PageCount())
        prevu.SetPageNumber(avant);
}

void TFormPrevGroupe::EcrirePages(const std::vector<TEdition*>& Editions, const QString& Fichier)
{
    TOptionsPDF options = QELPDF::Options();
    options.Date = QDateTime::currentDateTime();
    TDocumentPDF document(Fichier, options);
    for (TEdition* e : Editions) {
        // Each edition has to be copied right after it is displayed, because the recorder is the
        // source of the pages. The editions follow one another in the file in the order of the
        // list.
        e->Afficher();
        AjouterPagesEnregistrees(document);
    }
    document.Terminer();
}

std::vector<TFormPrevGroupe::TFichierPDFBase> TFormPrevGroupe::ImprimerPDFsBase(const QString& Chemin)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(Chemin))
        throw Exception(QStringLiteral("Création du dossier \"%1\" impossible!").arg(Chemin));
    // One writer for every edition, cut into a file each: the fonts are
    // embedded once rather than once a file.
    TOptionsPDF options = QELPDF::Options();
    options.Date = QDateTime::currentDateTime();
    TDocumentPDF document(Chemin, options);
    QList<TPartiePDF> parties;
    std::vector<TFichierPDFBase> fichiers;
    for (const auto& g : FGroupes)
        for (int i = 0; i < g->NbEditions(); ++i) {
            TEdition& e = g->EditionBase(i);
            const QString nom =
                PartieNom(g->Libelle()) + QStringLiteral(" - ") + PartieNom(e.Libelle()) + QStringLiteral(".pdf");
            // The page count before the edition is the start of its part, counted from 0. A first
            // edition of 2 pages gives start 0 and length 2; a second of 3 pages gives start 2 and
            // length 3.
            const int premiere = document.NbPages();
            e.Afficher();
            AjouterPagesEnregistrees(document);
            // An edition of no page is a blank page, as a file of its own.
            if (document.NbPages() == premiere)
                document.NouvellePage(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            parties.append({QDir(Chemin).filePath(nom), premiere, document.NbPages() - premiere});
            // The name is relative to Chemin, while the part above holds the full path. The
            // edition pointer still belongs to its group.
            fichiers.push_back({nom, &e});
        }
    // The cut comes after the loop because the parts refer to pages of the complete document.
    document.Decouper(parties);
    return fichiers;
}

QString TFormPrevGroupe::ImprimerUnPDF(const std::function<bool(TEdition&)>& Garder)
{
    std::vector<TEdition*> editions;
    // An empty Garder keeps all the editions; otherwise it decides for each, in the order of the
    // groups.
    for (const auto& g : FGroupes)
        for (int i = 0; i < g->NbEditions(); ++i)
            if (!Garder || Garder(g->EditionBase(i)))
                editions.push_back(&g->EditionBase(i));
    // The temporary file serves to reserve a unique name. Automatic removal is turned off so that
    // the file survives this local object; it still goes with the private folder, so the caller
    // must use or copy it while the window exists.
    QTemporaryFile nom(RepertoirePrive() + QStringLiteral("editions-XXXXXX.pdf"));
    nom.setAutoRemove(false);
    if (!nom.open())
        throw Exception(QStringLiteral("Création du fichier \"%1\" impossible!").arg(nom.fileTemplate()));
    const QString fichier = nom.fileName();
    // Closed before EcrirePages writes to the same path.
    nom.close();
    EcrirePages(editions, fichier);
    return fichier;
}

void TFormPrevGroupe::ImprimerPDFBase(TEdition& Edition, const QString& Chemin)
{
    const QFileInfo info(Chemin);
    // Only the last part of the path is cleaned; the folder is used as given.
    EcrirePages({&Edition}, QDir(info.path()).filePath(PartieNom(info.fileName())));
}
