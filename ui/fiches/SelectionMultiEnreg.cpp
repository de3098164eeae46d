/*
 * Lets the user tick records of a data set and hands back their keys. TSelectionMultiEnreg keeps
 * one dialog for its whole life, copies its settings into it before each run and takes the ticked
 * list back only on OK. The dialog reloads the grid at each show: column 0 holds the check boxes,
 * and the visible fields follow from column 1. Search, filter and result all read column 1, so the
 * order of the columns matters. The simple or advanced mode lives in FMode, which survives from
 * one run to the next.
 */
#include "ui/fiches/SelectionMultiEnreg.h"

#include "data/datasets/DataSource.h"
#include "data/datasets/Field.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/dialogs/BoiteModale.h"
#include "ui/theme/CouleursKit.h"
#include "ui/theme/GestionCouleur.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

TFormSelectionMultiEnreg::TFormSelectionMultiEnreg(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormSelectionMultiEnreg"));
    setWindowTitle(QStringLiteral("Sélection"));
    QFont gras = font();
    gras.setBold(true);

    auto* panelHaut = new QWidget(this);
    GroupBoxRecherche = new QGroupBox(QStringLiteral("Recherche"), panelHaut);
    GroupBoxRecherche->setObjectName(QStringLiteral("GroupBoxRecherche"));
    GroupBoxRecherche->setFont(gras);
    EditRecherche = new QLineEdit(GroupBoxRecherche);
    EditRecherche->setObjectName(QStringLiteral("EditRecherche"));
    EditRecherche->setStyleSheet(TCouleursKit::FeuilleStyleSaisie(ekSaisieCle));
    auto* boite = new QHBoxLayout(GroupBoxRecherche);
    boite->addWidget(EditRecherche);
    XPBitBtnAvance = new TXPBitBtn(QStringLiteral("Avancé >>>"), panelHaut);
    XPBitBtnAvance->setObjectName(QStringLiteral("XPBitBtnAvance"));
    // Wide enough for either caption: "Simplifié <<<" is never cut.
    XPBitBtnAvance->setMinimumWidth(XPBitBtnAvance->fontMetrics().horizontalAdvance(QStringLiteral("Simplifié <<<"))
                                    + 24);
    auto* haut = new QHBoxLayout(panelHaut);
    haut->addWidget(GroupBoxRecherche, 1);
    haut->addWidget(XPBitBtnAvance);

    PanelFiltre = new QWidget(this);
    PanelFiltre->setObjectName(QStringLiteral("PanelFiltre"));
    LabelFiltre = new QLabel(QStringLiteral("Contenant les mots :"), PanelFiltre);
    MemoFiltre = new QPlainTextEdit(PanelFiltre);
    MemoFiltre->setObjectName(QStringLiteral("MemoFiltre"));
    MemoFiltre->setFixedHeight(40);
    auto* filtre = new QVBoxLayout(PanelFiltre);
    filtre->addWidget(LabelFiltre);
    filtre->addWidget(MemoFiltre);
    PanelFiltre->hide();

    QELStringGrid = new TQELStringGrid(this);
    QELStringGrid->setObjectName(QStringLiteral("QELStringGrid"));
    QELStringGrid->SetTriActif(true);
    QELStringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    QELStringGrid->verticalHeader()->setDefaultSectionSize(17);
    QELStringGrid->SetColorierLignePaire(true);
    QELStringGrid->SetCouleurLignePaire(
        QELUtilsTheme::ObtenirCouleurFondCellule(atcAlternatif, GRISE_CLAIR_RYX, attDefaut));
    // The label is a child of the grid and in no layout, so that it can lie over the empty rows;
    // showEvent gives it its place.
    LabelAucunResultat = new QLabel(QStringLiteral("La sélection ne retourne aucun résultat."), QELStringGrid);
    LabelAucunResultat->setObjectName(QStringLiteral("LabelAucunResultat"));
    LabelAucunResultat->setFont(gras);
    LabelAucunResultat->setAlignment(Qt::AlignCenter);
    LabelAucunResultat->hide();

    PanelFonc = new QWidget(this);
    XPBitBtnDeselect = new TXPBitBtn(QStringLiteral("&Désélect. Tout"), PanelFonc);
    XPBitBtnDeselect->setObjectName(QStringLiteral("XPBitBtnDeselect"));
    XPBitBtnSelect = new TXPBitBtn(QStringLiteral("&Sélect. Tout"), PanelFonc);
    XPBitBtnSelect->setObjectName(QStringLiteral("XPBitBtnSelect"));
    auto* fonc = new QHBoxLayout(PanelFonc);
    fonc->addWidget(XPBitBtnSelect);
    fonc->addWidget(XPBitBtnDeselect);
    fonc->addStretch();

    auto* panelBas = new QWidget(this);
    XPBitBtnOk = new TXPBitBtn(QStringLiteral("&OK"), panelBas);
    XPBitBtnOk->setObjectName(QStringLiteral("XPBitBtnOk"));
    XPBitBtnOk->setDefault(true);
    XPBitBtnAnnuler = new TXPBitBtn(QStringLiteral("&Annuler"), panelBas);
    XPBitBtnAnnuler->setObjectName(QStringLiteral("XPBitBtnAnnuler"));
    auto* bas = new QHBoxLayout(panelBas);
    bas->addStretch();
    bas->addWidget(XPBitBtnOk);
    bas->addWidget(XPBitBtnAnnuler);

    auto* fond = new QVBoxLayout(this);
    fond->addWidget(panelHaut);
    fond->addWidget(PanelFiltre);
    fond->addWidget(QELStringGrid, 1);
    fond->addWidget(PanelFonc);
    fond->addWidget(panelBas);
    resize(481, 540);

    connect(EditRecherche, &QLineEdit::textChanged, this, &TFormSelectionMultiEnreg::EditRechercheChange);
    connect(MemoFiltre, &QPlainTextEdit::textChanged, this, &TFormSelectionMultiEnreg::FiltrerLignes);
    connect(XPBitBtnAvance, &QPushButton::clicked, this, &TFormSelectionMultiEnreg::XPBitBtnAvanceClick);
    connect(XPBitBtnSelect, &QPushButton::clicked, this, [this] { Cocher(true); });
    connect(XPBitBtnDeselect, &QPushButton::clicked, this, [this] { Cocher(false); });
    connect(XPBitBtnOk, &QPushButton::clicked, this, &TFormSelectionMultiEnreg::XPBitBtnOkClick);
    connect(XPBitBtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking a data cell toggles the box of the current row. Column 0 is left out, so a
    // double click on the box itself does not toggle it from here as well, and the header rows are
    // excluded.
    connect(QELStringGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& Index) {
        const int ligne = QELStringGrid->Row();
        if (ligne >= QELStringGrid->FixedRows() && Index.column() != 0)
            QELStringGrid->ChangerEtatCase(0, ligne);
    });
}

void TFormSelectionMultiEnreg::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // XPBitBtnAvanceClick toggles the mode, so it is called only when the mode left by the last
    // run differs from the one asked for: FMode 0 with RechAvance true gives 1, while FMode 1 with
    // RechAvance true stays as it is.
    if ((FMode == 1) != RechAvance)
        XPBitBtnAvanceClick();
    if (FMode == 1)
        MemoFiltre->setFocus();
    else
        EditRecherche->setFocus();
    GroupBoxRecherche->setTitle(TitreRecherche.isEmpty() ? QStringLiteral("Recherche") : TitreRecherche);
    setWindowTitle(TitreFenetre.isEmpty() ? QStringLiteral("Sélection") : TitreFenetre);
    PanelFonc->setVisible(BoutonSelection);
    // The viewport's geometry is relative to the grid, which is also the label's parent, so it can
    // be used unchanged.
    LabelAucunResultat->setGeometry(QELStringGrid->viewport()->geometry());
    LabelAucunResultat->hide();
    // Nothing may leave an event handler.
    try {
        ChargerLignes();
    } catch (const std::exception& E) {
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
    }
}

void TFormSelectionMultiEnreg::ChargerLignes()
{
    // Empty parts are kept by this split: "3;7" leaves out keys 3 and 7, while "3;7;" also leaves
    // out a record whose key is empty.
    QStringList exclues = ValeurFiltre.split(u';');
    TQELStringGrid* grille = QELStringGrid;
    // The dialog is reused, so the filter and the columns of the last load are removed first. At
    // most one column definition is kept, then the check box column is set up again.
    grille->EffacerFiltre();
    grille->Colonnes().resize(std::min<size_t>(grille->Colonnes().size(), 1));
    grille->SetColCount(1);
    grille->AjouterColonne(0, ncCoche);
    grille->setColumnWidth(0, 20);
    // Without a data set the grid is left with its check box column only; EditRechercheChange
    // tests the column count for this case.
    if (FDataSource == nullptr || FDataSource->DataSet() == nullptr)
        return;
    TDataSet* donnees = FDataSource->DataSet();
    donnees->Open();
    // The loop below runs to Eof, so the load moves the data set's current record and leaves it at
    // the end.
    donnees->First();
    std::vector<TField*> champs;
    for (int i = 0; i < donnees->FieldCount(); ++i)
        if (donnees->Fields(i)->Visible())
            champs.push_back(donnees->Fields(i));
    grille->SetColCount(1 + static_cast<int>(champs.size()));
    for (size_t i = 0; i < champs.size(); ++i) {
        // Column 0 is taken by the boxes, so field i goes to column i + 1.
        const int colonne = static_cast<int>(i) + 1;
        grille->AjouterColonne(colonne, ncChaine);
        grille->SetCells(colonne, 0, champs[i]->DisplayLabel());
        // A hidden key column still exists and is still filled, because the OK button reads the
        // keys from the grid cells and not from the data set.
        const bool cachee = CacherColID && champs[i] == donnees->Fields(0);
        // Eight pixels per character of display width: a field of width 10 gets 80 pixels.
        grille->setColumnWidth(colonne, cachee ? 0 : 8 * champs[i]->DisplayWidth());
        grille->setColumnHidden(colonne, cachee);
    }
    std::vector<QStringList> lignes;
    for (; !donnees->Eof(); donnees->Next()) {
        const QString cle = donnees->Fields(0)->AsString();
        if (exclues.contains(cle, Qt::CaseInsensitive))
            continue;
        // Each row is gathered with the same indexes as the grid columns: a ticked record 7 named
        // Dupont gives "1", "7", "Dupont". Gathering first gives the number of rows before the
        // grid is sized.
        QStringList ligne{ListeCoche.contains(cle, Qt::CaseInsensitive) ? QStringLiteral("1") : QStringLiteral("0")};
        for (TField* champ : champs)
            ligne.append(champ->AsString());
        lignes.push_back(ligne);
    }
    // With no record left, only the header rows remain. The return also skips the sort and the
    // move to cell (1, 1), which would name a row that does not exist.
    if (lignes.empty()) {
        grille->SetRowCount(grille->FixedRows());
        LabelAucunResultat->show();
        return;
    }
    grille->SetRowCount(1 + static_cast<int>(lignes.size()));
    for (size_t i = 0; i < lignes.size(); ++i) {
        const int ligne = static_cast<int>(i) + 1;
        grille->SetBooleans(0, ligne, lignes[i][0] == u"1");
        for (int c = 1; c < lignes[i].size(); ++c)
            grille->SetCells(c, ligne, lignes[i][c]);
    }
    // Valid sort columns run from 1 to ColCount - 1. With three columns, 1 and 2 are accepted,
    // while 0 or 3 falls back to column 1.
    if (ColonneFocus > 0 && ColonneFocus < grille->ColCount())
        grille->TrierGrille(ColonneFocus, QStringLiteral(">"));
    else
        grille->TrierGrille(1);
    // Set after the sort, so that the current row is the first one in sorted order.
    grille->SetCelluleCourante(1, 1);
}

void TFormSelectionMultiEnreg::EditRechercheChange()
{
    // Looks for the first row, in grid order, whose column 1 starts with the typed text, ignoring
    // case and outer blanks: " du" finds "Dupont". It moves the current cell and hides nothing;
    // when no row matches, the cell stays where it was.
    const QString texte = UpperCase(EditRecherche->text().trimmed());
    TQELStringGrid* grille = QELStringGrid;
    if (grille->RowCount() <= 1 || grille->ColCount() < 2)
        return;
    if (texte.isEmpty()) {
        grille->SetCelluleCourante(1, 1);
        return;
    }
    for (int ligne = 1; ligne < grille->RowCount(); ++ligne)
        if (UpperCase(grille->Cells(1, ligne)).left(texte.size()) == texte) {
            grille->SetCelluleCourante(1, ligne);
            return;
        }
}

void TFormSelectionMultiEnreg::XPBitBtnAvanceClick()
{
    if (FMode == 1) {
        FMode = 0;
        // Clearing the text fires textChanged, so FiltrerLignes runs again with an empty text and
        // the words of the advanced mode stop applying once their panel is hidden.
        MemoFiltre->clear();
        XPBitBtnAvance->setText(QStringLiteral("Avancé >>>"));
    } else {
        FMode = 1;
        XPBitBtnAvance->setText(QStringLiteral("Simplifié <<<"));
    }
    PanelFiltre->setVisible(FMode == 1);
}

void TFormSelectionMultiEnreg::FiltrerLignes()
{
    QELStringGrid->RechercherLigne(MemoFiltre->toPlainText(), -1);
    // The grid keeps one empty row when the filter leaves none.
    const TQELStringGrid* g = QELStringGrid;
    // No result shows in two ways: only the header row is left, or a single data row whose first
    // field is blank.
    LabelAucunResultat->setVisible(g->RowCount() < 2 || (g->RowCount() == 2 && g->Cells(1, 1).isEmpty()));
}

void TFormSelectionMultiEnreg::Cocher(bool Coche)
{
    // Reaches the rows the grid counts at this moment, so a word filter in force narrows what the
    // two buttons act on.
    for (int ligne = QELStringGrid->FixedRows(); ligne < QELStringGrid->RowCount(); ++ligne)
        QELStringGrid->SetBooleans(0, ligne, Coche);
    QELStringGrid->viewport()->update();
}

void TFormSelectionMultiEnreg::XPBitBtnOkClick()
{
    // This must come before the loop: the signal runs FiltrerLignes at once with an empty text, so
    // the ticks are read from the grid without the word filter.
    MemoFiltre->clear();
    EditRecherche->clear();
    // The list is rebuilt from the grid alone. A value ticked on entry that has no row, for
    // example one left out by ValeurFiltre, is not carried over.
    ListeCoche.clear();
    for (int ligne = 1; ligne < QELStringGrid->RowCount(); ++ligne)
        if (QELStringGrid->GetBooleans(0, ligne))
            ListeCoche.append(QELStringGrid->Cells(1, ligne));
    accept();
}

// ---- The component ---------------------------------------------------------------

TSelectionMultiEnreg::TSelectionMultiEnreg(QObject* AOwner)
    : QObject(AOwner), FFormSelectionMultiEnreg(std::make_unique<TFormSelectionMultiEnreg>())
{ }

TSelectionMultiEnreg::~TSelectionMultiEnreg() = default;

QString TSelectionMultiEnreg::Coche() const
{
    QString texte;
    for (const QString& valeur : FListeCoche)
        texte += valeur + u';';
    return texte;
}

void TSelectionMultiEnreg::SetCoche(const QString& Valeur)
{
    // Skipping empty parts absorbs the final ";" that Coche writes, so "A;B;" reads back as two
    // values.
    FListeCoche = Valeur.split(u';', Qt::SkipEmptyParts);
}

bool TSelectionMultiEnreg::Executer()
{
    // The pointer is a QPointer, so this also catches a data source destroyed since it was set.
    if (FDataSource == nullptr) {
        QelMessageDlg::Afficher(QStringLiteral("Aucun DataSource sélectionné ! "), mtWarning, mbOK);
        return false;
    }
    TFormSelectionMultiEnreg& f = *FFormSelectionMultiEnreg;
    // The settings must be in place before the dialog runs, since showEvent reads them while
    // loading the grid.
    f.ValeurFiltre = ValeurFiltre;
    f.CacherColID = CacherColID;
    f.SetDataSource(FDataSource);
    f.TitreRecherche = TitreRecherche;
    f.TitreFenetre = TitreFenetre;
    f.RechAvance = RechAvance;
    f.ColonneFocus = ColonneFocus;
    f.BoutonSelection = BoutonSelection;
    f.ListeCoche = FListeCoche;
    // The dialog worked on its own copy of the ticks, so a cancel leaves FListeCoche as it was.
    if (BoiteModale::Executer(f) != QDialog::Accepted)
        return false;
    FListeCoche = f.ListeCoche;
    return true;
}
