/*
 * Builds and feeds the payslip preview frame: extra buttons in the top bar, and a splitter with
 * the page on the left and three explanation grids on the right. The constructor makes the
 * widgets, Initialiser then sets the dossier code, colours and sizes, and ChargerFrame can follow
 * for each document shown. ChargerFrame loads the explanation into FExplication and gives the
 * three models a pointer to it, so the frame must outlive their use of it. The button actions work
 * on FEdition and FIdContrat, the document and contract last loaded.
 */
#include "payroll/payslips/apercu/FramePrevisualisationBulletin.h"

#include "console/serveur/ServeurQELPaie.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELException.h"
#include "payroll/payslips/documents/EditionsBulletin.h"
#include "payroll/payslips/modeles/ParamDocument.h"
#include "reports/output/ServicesGedEdition.h"
#include "reports/preview/BoutonsPrevisu.h"
#include "ui/dialogs/FormHintFenetre.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A button's action: a failure is shown, never thrown out of Qt.
void Proteger(const std::function<void()>& Action)
{
    // EAbort ends the action without a word; other standard exceptions are shown in a message box.
    try {
        Action();
    } catch (const EAbort&) {
    } catch (const std::exception& E) {
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
    }
}

} // namespace

TFramePrevisualisationBulletin::TFramePrevisualisationBulletin(QWidget* Parent) : TFramePrevisualisationGroupe(Parent)
{
    setObjectName(QStringLiteral("FramePrevisualisationBulletin"));
    LabelGroupe->setText(QStringLiteral("Contrat"));
    ConstruireBoutons();
    ConstruireGrilles();
}

void TFramePrevisualisationBulletin::ConstruireBoutons()
{
    // The cast is unchecked: the top panel's layout has to be a QHBoxLayout.
    auto* barre = static_cast<QHBoxLayout*>(PanelHaut->layout());
    // Before the stretch that ends the bar.
    const int position = barre->count() - 1;
    ToolButtonValider = reports::BoutonOutil(PanelHaut, QStringLiteral("ToolButtonValider"),
                                             QStringLiteral("Valider_les_bulletins"), QStringLiteral("Valider"));
    ToolButtonValider->setText(QStringLiteral("Valider"));
    ToolButtonCommentaires = reports::BoutonOutil(PanelHaut, QStringLiteral("ToolButtonCommentaires"),
                                                  QStringLiteral("Dareze\\Note"), QStringLiteral("Commentaires (F3)"));
    ToolButtonCommentaires->setText(QStringLiteral("Commentaire"));
    // Qt does not fire the shortcut of a hidden button, so F3 has no effect while the document
    // shown has no comment model.
    ToolButtonCommentaires->setShortcut(QKeySequence(Qt::Key_F3));
    ToolButtonSuppressionModele =
        reports::BoutonOutil(PanelHaut, QStringLiteral("ToolButtonSuppressionModele"),
                             QStringLiteral("Commun\\Supprimer"), QStringLiteral("Supprimer le modèle lié au contrat"));
    ToolButtonSuppressionModele->setText(QStringLiteral("Supprimer "));
    ContexteSuppression = new TContexte(PanelHaut);
    ContexteSuppression->setObjectName(QStringLiteral("ContexteSuppression"));
    // With 8 items in the bar, position is 7: the buttons go in at 7, 8 and 9, the context mark at
    // 10, and the stretch is pushed to 11.
    int i = position;
    for (QToolButton* b : {ToolButtonValider, ToolButtonCommentaires, ToolButtonSuppressionModele}) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        barre->insertWidget(i++, b);
    }
    barre->insertWidget(i, ContexteSuppression);
    // These stay hidden until ChargerFrame meets a document for which EstCMT is true.
    ToolButtonCommentaires->hide();
    ToolButtonSuppressionModele->hide();
    ContexteSuppression->hide();
    // The clicks go through Proteger, while the action methods themselves let errors out, so that
    // code calling them directly can handle a failure.
    connect(ToolButtonValider, &QToolButton::clicked, this, [this] { Proteger([this] { ValiderClick(); }); });
    connect(ToolButtonCommentaires, &QToolButton::clicked, this, [this] { Proteger([this] { CommentairesClick(); }); });
    connect(ToolButtonSuppressionModele, &QToolButton::clicked, this,
            [this] { Proteger([this] { SuppressionModeleClick(); }); });
}

void TFramePrevisualisationBulletin::ConstruireGrilles()
{
    auto* principal = static_cast<QVBoxLayout*>(layout());
    // The page panel leaves the main layout before the splitter adopts it; the splitter then takes
    // its place in that layout at the end of this method.
    principal->removeWidget(PanelEdition);
    SplitterBulletin = new QSplitter(Qt::Horizontal, this);
    SplitterBulletin->setObjectName(QStringLiteral("SplitterBulletin"));
    SplitterBulletin->addWidget(PanelEdition);

    PanelGrille = new QGroupBox(QStringLiteral("Explication du bulletin"), SplitterBulletin);
    PanelGrille->setObjectName(QStringLiteral("PanelGrille"));
    auto* grille = new QVBoxLayout(PanelGrille);
    AdvColumnGridRubriques = new QTableView(PanelGrille);
    AdvColumnGridRubriques->setObjectName(QStringLiteral("AdvColumnGridRubriques"));
    // The model has its view as parent, so Qt deletes it along with the view; the other two grids
    // do the same.
    ModeleRubriques = new TModeleRubriques(AdvColumnGridRubriques);
    AdvColumnGridRubriques->setModel(ModeleRubriques);
    // This delegate draws the rule above the net line, which the model alone cannot do.
    AdvColumnGridRubriques->setItemDelegate(new TDelegueRubriques(AdvColumnGridRubriques));
    AdvColumnGridRubriques->setWordWrap(true);
    grille->addWidget(AdvColumnGridRubriques, 1);
    connect(AdvColumnGridRubriques, &QTableView::clicked, this,
            [this](const QModelIndex& Index) { InformationsClick(Index); });

    GroupBoxCumul = new QGroupBox(QStringLiteral("Cumuls"), PanelGrille);
    GroupBoxCumul->setObjectName(QStringLiteral("GroupBoxCumul"));
    auto* cumul = new QVBoxLayout(GroupBoxCumul);
    AdvColumnGridCumul = new QTableView(GroupBoxCumul);
    AdvColumnGridCumul->setObjectName(QStringLiteral("AdvColumnGridCumul"));
    ModeleCumuls = new TModeleCumuls(AdvColumnGridCumul);
    AdvColumnGridCumul->setModel(ModeleCumuls);
    cumul->addWidget(AdvColumnGridCumul);
    grille->addWidget(GroupBoxCumul);

    GroupBoxCP = new QGroupBox(QStringLiteral("Congés"), PanelGrille);
    GroupBoxCP->setObjectName(QStringLiteral("GroupBoxCP"));
    auto* cp = new QVBoxLayout(GroupBoxCP);
    AdvColumnGridCP = new QTableView(GroupBoxCP);
    AdvColumnGridCP->setObjectName(QStringLiteral("AdvColumnGridCP"));
    ModeleCP = new TModeleCP(AdvColumnGridCP);
    AdvColumnGridCP->setModel(ModeleCP);
    cp->addWidget(AdvColumnGridCP);
    grille->addWidget(GroupBoxCP);

    // With both scroll bars off, a row that does not fit could not be reached, so Initialiser
    // gives these two grids a fixed height that counts their rows.
    for (QTableView* v : {AdvColumnGridCumul, AdvColumnGridCP}) {
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionMode(QAbstractItemView::NoSelection);
        v->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The rows fill the box: no bare space under them.
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    }
    // This comes after the loop, which would otherwise put the column back to Stretch, and after
    // setModel, since a section must exist before its mode is set.
    AdvColumnGridCP->horizontalHeader()->setSectionResizeMode(TExplicationBulletin::ColonneDecomptes,
                                                              QHeaderView::ResizeToContents);
    SplitterBulletin->addWidget(PanelGrille);
    // Extra width goes to the page when the window grows; the explanation keeps its own.
    SplitterBulletin->setStretchFactor(0, 1);
    SplitterBulletin->setStretchFactor(1, 0);
    principal->addWidget(SplitterBulletin, 1);
}

void TFramePrevisualisationBulletin::Initialiser(const QString& CodeDossier)
{
    FCodeDossier = CodeDossier;
    ContexteSuppression->hide();
    ContexteSuppression->setToolTip(BulleSuppression);
    // Preparer sets the column widths that are added up below, so it has to run before the sum.
    TModeleRubriques::Preparer(*AdvColumnGridRubriques);
    TModeleCP::Preparer(*AdvColumnGridCP);
    for (QTableView* v : {AdvColumnGridRubriques, AdvColumnGridCumul, AdvColumnGridCP}) {
        QELUtilsTheme::InitialiserGrille(v);
        // The space below and beside the cells takes the cells' colour.
        QPalette p = v->palette();
        p.setColor(QPalette::Base, VersQColor(QELUtilsTheme::ObtenirCouleurFondCellule(atcNormal, clWindow)));
        v->setPalette(p);
    }
    // The columns up to the information one, the scroll bar and the frames.
    int largeur = 25 + AdvColumnGridRubriques->verticalScrollBar()->sizeHint().width()
        + 2 * AdvColumnGridRubriques->frameWidth() + 2 * PanelGrille->layout()->contentsMargins().left();
    // The hidden columns come after INFORMATIONS and are left out of the sum.
    for (int c = 0; c <= TModeleRubriques::INFORMATIONS; ++c)
        largeur += AdvColumnGridRubriques->columnWidth(c);
    // The minimum holds against the 4 to 1 share set next: in a window 1440 wide a fifth is about
    // 288, so a panel needing 700 still gets 700.
    PanelGrille->setMinimumWidth(largeur);
    // The page takes the rest (the frame is not laid out yet: a share, not a width).
    SplitterBulletin->setSizes({4 * largeur, largeur});
    // Header, two rows and 4 pixels: with a header of 25 and rows of 30 that is 25 + 60 + 4 = 89.
    // The leave grid counts three rows, hence 119. A change in a model's row count must be carried
    // over here.
    AdvColumnGridCumul->setFixedHeight(AdvColumnGridCumul->horizontalHeader()->sizeHint().height()
                                       + 2 * AdvColumnGridCumul->verticalHeader()->defaultSectionSize() + 4);
    AdvColumnGridCP->setFixedHeight(AdvColumnGridCP->horizontalHeader()->sizeHint().height()
                                    + 3 * AdvColumnGridCP->verticalHeader()->defaultSectionSize() + 4);
}

void TFramePrevisualisationBulletin::AfficherGrilles(bool Visible)
{
    PanelGrille->setVisible(Visible);
}

void TFramePrevisualisationBulletin::ChargerFrame(TEditionDocContrat& Edition, int IdContrat)
{
    // The frame keeps a plain pointer and does not own the document, which must stay alive as long
    // as it is the one shown.
    FEdition = &Edition;
    FIdContrat = IdContrat;
    if (Edition.EstBulletin()) {
        TServeurQELPaie& serveur = ObtenirServeurQELPaie();
        TQELPaieDossier* dossier = serveur.GetDossier(FCodeDossier);
        // Both the dossier and the common base are needed to explain a payslip, so a missing one
        // stops the load before either is dereferenced.
        if (!dossier || !serveur.BaseCPaieQEL())
            throw EQELException(QStringLiteral("TFramePrevisualisationBulletin.ChargerFrame()"),
                                QStringLiteral("Le dossier %1 n'est pas ouvert.").arg(FCodeDossier));
        // The rubrics are read at the first payslip and reused for the next ones, whatever the
        // contract.
        if (!FRubriques)
            FRubriques = TExplicationBulletin::LireRubriques(*serveur.BaseCPaieQEL());
        FExplication = TExplicationBulletin::Charger(*dossier, *serveur.BaseCPaieQEL(),
                                                    static_cast<TEditionBulletin&>(Edition).BulId(), &*FRubriques);
        ToolButtonValider->setVisible(FExplication->ValiderVisible());
        ToolButtonValider->setEnabled(FExplication->ValiderActif());
        AfficherGrilles(true);
    } else {
        // Other documents have no explanation: it is dropped, and the null passed to the models
        // below empties their grids.
        FExplication.reset();
        ToolButtonValider->hide();
        AfficherGrilles(false);
    }
    // The models read straight from FExplication, so they must be told again after each change to
    // it, even when it becomes empty.
    ModeleRubriques->Charger(FExplication ? &*FExplication : nullptr);
    ModeleCumuls->Charger(FExplication ? &*FExplication : nullptr);
    ModeleCP->Charger(FExplication ? &*FExplication : nullptr);
    // The reset may have changed the number of rows, so spans and header height are laid again;
    // Preparer clears the old spans first and can be called repeatedly.
    TModeleRubriques::Preparer(*AdvColumnGridRubriques);
    ToolButtonCommentaires->setVisible(Edition.EstCMT());
    ToolButtonSuppressionModele->setVisible(Edition.EstCMT());
    // Comes last because it looks up the model with the FEdition and FIdContrat set above.
    ActualiserModeleLie();
}

QString TFramePrevisualisationBulletin::IdModeleLie() const
{
    if (!FEdition || !FEdition->EstCMT())
        return QString();
    const auto& cmt = static_cast<const TEditionCMT&>(*FEdition);
    // The document's type gives a model code, and the service looks for that code under this
    // dossier and contract. Nothing is cached, so each call sees a model just added or removed.
    const QString code = TParamDocument::Identifiant(TParamDocument::TypeModele(cmt.TypeDeCMT()));
    return TServicesGedEdition::Services().RecupererModeleContrat(FCodeDossier, code, FIdContrat).DaaId;
}

void TFramePrevisualisationBulletin::ActualiserModeleLie()
{
    // A document without a comment model gives an empty id, which disables the button and hides
    // the mark.
    const bool lie = !IdModeleLie().isEmpty();
    ToolButtonSuppressionModele->setEnabled(lie);
    ContexteSuppression->setVisible(lie && FEdition && FEdition->EstCMT());
}

void TFramePrevisualisationBulletin::CommentairesClick()
{
    if (!FEdition || !FEdition->EstCMT())
        return;
    auto& cmt = static_cast<TEditionCMT&>(*FEdition);
    // Without this handler there is nothing to edit with, and the document is left as it is.
    if (!cmt.AvantSauvegarde)
        return;
    // The handler runs first so that the redisplay shows its result; the link is looked up again
    // at the end because the contract may now have its own model.
    cmt.AvantSauvegarde(cmt);
    cmt.Afficher();
    if (SurRafraichirPreview)
        SurRafraichirPreview();
    ActualiserModeleLie();
}

void TFramePrevisualisationBulletin::SuppressionModeleClick()
{
    if (!FEdition || !FEdition->EstCMT())
        return;
    // Any answer but Yes, closing the box included, leaves the model in place.
    if (QelMessageDlg::Afficher(MessageSuppression, mtWarning, mbYesNo) != mrYes)
        return;
    auto& cmt = static_cast<TEditionCMT&>(*FEdition);
    const QString id = IdModeleLie();
    // With no linked model there is nothing to delete, yet the document is still put back on the
    // default one below.
    if (!id.isEmpty())
        TServicesGedEdition::Services().SupprimerDocumentGed(id.toInt(), FCodeDossier);
    ActualiserModeleLie();
    // The default is fetched after the deletion, so that the model just removed is not picked up
    // again.
    cmt.SetFichierCMT(TParamDocument::RecupererDocumentParDefaut(cmt.TypeDeCMT(), FCodeDossier, FIdContrat));
    cmt.Afficher();
    if (SurRafraichirPreview)
        SurRafraichirPreview();
}

void TFramePrevisualisationBulletin::ValiderClick()
{
    // Validation runs before the move: if the handler throws, the window neither closes nor goes
    // on to the next contract. The test below compares the texts shown, so "3" of "3" closes and
    // "2" of "3" moves on.
    if (SurClickBoutonValider)
        SurClickBoutonValider();
    // The last contract closes the window; any other moves on to the next.
    if (EditGroupe->text() == StaticTextNbGroupe->text())
        ToolButtonFermer->click();
    else
        ToolButtonSuivantGroupe->click();
}

void TFramePrevisualisationBulletin::InformationsClick(const QModelIndex& Index)
{
    if (Index.column() != TModeleRubriques::INFORMATIONS)
        return;
    // Rangee gives null for the header rows, which are ordinary cells here and can be clicked like
    // the others.
    const TRangeeRubrique* r = ModeleRubriques->Rangee(Index.row());
    if (!r || r->Explication.isEmpty())
        return;
    // The cursor position is in screen coordinates, and the window opens there.
    const QPoint p = QCursor::pos();
    AfficherFenetreInformation(AdvColumnGridRubriques, p.x(), p.y(), r->Explication, QStringLiteral("Information"));
}
