/*
 * Lets the user pick one line out of a list and hands back its code. The static AfficherFeuille
 * builds the dialog, Remplir splits the lines into cells, and the word filter stands between those
 * cells and the grid, so row numbers read from the grid belong to the filter and not to the cells.
 * TQELEditChoixListe keeps the chosen code in FCode and derives its text from it through Afficher.
 * Its search button opens the dialog, and both picking and clearing end in SetCode, which
 * refreshes the text before it tells the owner.
 */
#include "ui/stringgrids/FormChoixListe.h"

#include "foundation/log/QelMessageDlg.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/dialogs/BoiteModale.h"
#include "ui/stringgrids/TexteCellules.h"
#include "ui/theme/DataModuleTheme.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// ---- Word filter ----------------------------------------------------------------

void TFiltreMots::SetMots(const QString& Texte)
{
    FMots = Texte.split(u' ', Qt::SkipEmptyParts);
    invalidateFilter();
}

// Words are tested independently, so order does not matter and two words may match the same
// letters: "dup" and "du" both match "Dupont". With no words the answer is true.
bool TFiltreMots::Correspond(const QString& TexteLigne, const QStringList& Mots)
{
    for (const QString& m : Mots)
        if (!TexteLigne.contains(m, Qt::CaseInsensitive))
            return false;
    return true;
}

bool TFiltreMots::filterAcceptsRow(int Ligne, const QModelIndex& Parent) const
{
    // Without words the row passes before any cell is read.
    if (FMots.isEmpty())
        return true;
    QStringList cellules;
    for (int c = 0; c < sourceModel()->columnCount(Parent); ++c)
        cellules << sourceModel()->index(Ligne, c, Parent).data().toString();
    // The line break between cells keeps a word from matching across two columns: cells "12" and
    // "3A" do not match "123".
    return Correspond(cellules.join(u'\n').trimmed(), FMots);
}

// ---- Choice form ---------------------------------------------------------------------

TFormChoixListe::TFormChoixListe(QWidget* Parent)
    : QDialog(Parent), FCellules(new TTexteCellules(this)), FFiltre(new TFiltreMots(this))
{
    setWindowTitle(QStringLiteral("Sélectionner"));
    auto* principal = new QVBoxLayout(this);
    auto* recherche = new QGroupBox(QStringLiteral("Recherche"));
    auto* coucheRecherche = new QVBoxLayout(recherche);
    FEditRecherche = new QLineEdit;
    FEditRecherche->setObjectName(QStringLiteral("EditRecherche"));
    coucheRecherche->addWidget(FEditRecherche);
    principal->addWidget(recherche);
    FGrille = new QTableView;
    FGrille->setObjectName(QStringLiteral("Grille"));
    // The grid sees the cells through the filter; reading FCellules with a grid row would give the
    // wrong entry once rows are filtered out.
    FFiltre->setSourceModel(FCellules);
    FGrille->setModel(FFiltre);
    FGrille->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrille->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrille->verticalHeader()->setVisible(false);
    principal->addWidget(FGrille);
    auto* bas = new QHBoxLayout;
    bas->addStretch();
    FButtonOk = new TXPBitBtn(QStringLiteral("Ok"));
    FButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    // Enter in the search box accepts the current row, as long as the button is enabled.
    FButtonOk->setDefault(true);
    FButtonAnnuler = new TXPBitBtn(QStringLiteral("Annuler"));
    FButtonAnnuler->setObjectName(QStringLiteral("ButtonAnnuler"));
    bas->addWidget(FButtonOk);
    bas->addWidget(FButtonAnnuler);
    principal->addLayout(bas);
    connect(FButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FButtonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(FEditRecherche, &QLineEdit::textChanged, this, &TFormChoixListe::EditRechercheChange);
    connect(FGrille, &QTableView::doubleClicked, this, &QDialog::accept);
    resize(420, 360);
}

void TFormChoixListe::Remplir(const QStringList& Liste, bool MasquerValeur)
{
    // The first line decides for the whole list. If it has an equals sign there are two columns,
    // and a later line without one becomes a code with an empty label; if it has none, a later
    // "B=x" stays whole in the single column.
    const bool paires = !Liste.isEmpty() && Liste.first().contains(u'=');
    FCellules->SetColCount(paires ? 2 : 1);
    std::vector<QStringList> lignes;
    lignes.reserve(static_cast<size_t>(Liste.size()));
    int plusLong = 0;
    for (const QString& l : Liste) {
        const int egal = l.indexOf(u'=');
        if (paires) {
            // The cut is at the first equals sign, so "A=x=y" gives the code "A" and the label
            // "x=y".
            lignes.push_back({egal < 0 ? l : l.left(egal), egal < 0 ? QString() : l.mid(egal + 1)});
            plusLong = qMax(plusLong, static_cast<int>(lignes.back()[0].size()));
        } else {
            lignes.push_back({l});
        }
    }
    FCellules->RemplacerLignes(std::move(lignes));
    FCellules->SetCells(0, 0, QStringLiteral("Code"));
    if (paires)
        FCellules->SetCells(1, 0, QStringLiteral("Libellé"));
    FGrille->horizontalHeader()->setStretchLastSection(true);
    if (paires) {
        FGrille->setColumnHidden(0, MasquerValeur);
        if (!MasquerValeur)
            FGrille->setColumnWidth(0, qMax(7 * plusLong, FGrille->horizontalHeader()->defaultSectionSize()));
    }
    // This also makes the row current, which is what Valeur reads.
    FGrille->selectRow(0);
    FButtonOk->setEnabled(FFiltre->rowCount() > 0);
}

int TFormChoixListe::AfficherFeuille(const QStringList& Liste, bool MasquerValeur)
{
    if (Liste.isEmpty()) {
        QelMessageDlg::Afficher(QStringLiteral("La liste est vide !"), mtWarning, mbOK, 0, 0, nullptr);
        // The same value as QDialog::Rejected, so callers that compare with Accepted take an empty
        // list as a cancel.
        return 0;
    }
    Remplir(Liste, MasquerValeur);
    return BoiteModale::Executer(*this);
}

bool TFormChoixListe::AfficherFeuille(const QStringList& Liste, QString& Val, const QString& Titre, bool MasquerValeur)
{
    TFormChoixListe forme;
    forme.setWindowTitle(Titre);
    // On cancel or an empty list Val keeps what the caller put in it.
    if (forme.AfficherFeuille(Liste, MasquerValeur) != QDialog::Accepted)
        return false;
    Val = forme.Valeur();
    return true;
}

QString TFormChoixListe::Valeur() const
{
    const QModelIndex courant = FGrille->currentIndex();
    if (!courant.isValid())
        return QString();
    // The code is in column 0 whichever cell of the row is current. Hiding that column affects the
    // view alone, so it can still be read here.
    return FFiltre->index(courant.row(), 0).data().toString();
}

void TFormChoixListe::EditRechercheChange()
{
    QString texte = FEditRecherche->text().trimmed();
    while (texte.contains(QLatin1String("  ")))
        texte.replace(QLatin1String("  "), QStringLiteral(" "));
    // Read before the filter runs, since filtering may move the current cell. The position is
    // kept, not the entry: from row 4, with 10 rows left row 4 is selected again, with 3 left the
    // selection goes back to row 0.
    const int ligne = FGrille->currentIndex().isValid() ? FGrille->currentIndex().row() : 0;
    FFiltre->SetMots(texte);
    FButtonOk->setEnabled(FFiltre->rowCount() > 0);
    FGrille->selectRow(ligne < FFiltre->rowCount() ? ligne : 0);
}

// ---- Picker edit -----------------------------------------------------------------------

TQELEditChoixListe::TQELEditChoixListe(QWidget* Parent) : QWidget(Parent)
{
    resize(121, 23);
    setFocusPolicy(Qt::TabFocus);
    auto* couche = new QHBoxLayout(this);
    couche->setContentsMargins(0, 0, 0, 0);
    couche->setSpacing(1);
    FEdit = new QLineEdit;
    FEdit->setReadOnly(true);
    // The edit is read-only, so the keys that clear the code are caught in eventFilter.
    FEdit->installEventFilter(this);
    couche->addWidget(FEdit);
    FButtonRecherche = new TXPBitBtn(QStringLiteral("..."));
    FButtonEfface = new TXPBitBtn;
    FButtonEfface->SetImageAuto(false);
    FButtonEfface->SetGlyph(
        ObtenirThemeDataModule()->SVGIconImageCollection().Image(QStringLiteral("Commun\\Supprimer"), 16, 16));
    FButtonEfface->hide();
    for (TXPBitBtn* b : {FButtonRecherche, FButtonEfface}) {
        b->setFixedSize(23, 23);
        couche->addWidget(b);
    }
    setFocusProxy(FEdit);
    // The lambdas call virtual methods, so a derived picker can replace the search or the clearing
    // without reconnecting the buttons.
    connect(FButtonRecherche, &QPushButton::clicked, this, [this] { RechercherCode(); });
    connect(FButtonEfface, &QPushButton::clicked, this, [this] { EffacerCode(); });
}

void TQELEditChoixListe::Afficher()
{
    // The same text again would only be laid out again (a frame sets its
    // pickers' lists and codes at each change of record).
    const auto montrer = [this](const QString& Texte) {
        // setText also resets the modified flag, which is why a modified edit is written even with
        // equal text.
        if (FEdit->text() != Texte || FEdit->isModified())
            FEdit->setText(Texte);
    };
    if (FCode.isEmpty()) {
        montrer(QString());
        return;
    }
    // With the code shown, code "A" and line "A=Alpha" give "A - Alpha"; without it, "Alpha". A
    // code that no line holds gets the message below instead of a label.
    const QString prefixe = FAfficherCode ? FCode + QStringLiteral(" - ") : QString();
    for (const QString& l : FListe) {
        const int egal = l.indexOf(u'=');
        if (egal >= 0 && l.left(egal) == FCode) {
            montrer(prefixe + l.mid(egal + 1));
            return;
        }
    }
    montrer(prefixe + QStringLiteral("Valeur absente de la liste"));
}

void TQELEditChoixListe::SetCode(const QString& Code)
{
    // Setting the same code again does not notify, which also ends the recursion when a handler
    // sets the code it has just received.
    if (Code == FCode)
        return;
    FCode = Code;
    // Comes before the handler, so that the handler reads the new text and label.
    Afficher();
    if (OnCodeChanged)
        OnCodeChanged(*this);
}

void TQELEditChoixListe::SetListe(const QStringList& Liste)
{
    FListe = Liste;
    // A new list changes the text but not the code, so OnCodeChanged is not called.
    Afficher();
}

void TQELEditChoixListe::SetAfficherCode(bool Afficher)
{
    if (Afficher == FAfficherCode)
        return;
    FAfficherCode = Afficher;
    // The parameter hides the method of the same name, hence the explicit this.
    this->Afficher();
}

bool TQELEditChoixListe::AfficherBouttonEffacer() const
{
    // isHidden tells what was asked for; isVisible would be false as long as the parent window is
    // not shown.
    return !FButtonEfface->isHidden();
}

void TQELEditChoixListe::SetAfficherBouttonEffacer(bool Afficher)
{
    FButtonEfface->setVisible(Afficher);
}

bool TQELEditChoixListe::ReadOnly() const
{
    // No separate flag is kept: the state is read from the search button.
    return !FButtonRecherche->isEnabled();
}

void TQELEditChoixListe::SetReadOnly(bool LectureSeule)
{
    FButtonRecherche->setEnabled(!LectureSeule);
    FButtonEfface->setEnabled(!LectureSeule);
}

QString TQELEditChoixListe::Text() const
{
    return FEdit->text();
}

QString TQELEditChoixListe::Libelle() const
{
    const QString t = FEdit->text();
    if (!FAfficherCode)
        return t;
    // Undoes the prefix put in by Afficher: "A - Alpha" gives "Alpha". An empty display has no
    // separator and gives an empty label.
    const int p = t.indexOf(QLatin1String(" - "));
    return p < 0 ? QString() : t.mid(p + 3);
}

void TQELEditChoixListe::RechercherCode()
{
    QString valeur = FCode;
    // The code column is hidden in the dialog when the picker does not show codes. A cancel leaves
    // the code as it was.
    if (TFormChoixListe::AfficherFeuille(FListe, valeur, FNomFenetre, !FAfficherCode))
        SetCode(valeur);
}

void TQELEditChoixListe::EffacerCode()
{
    SetCode(QString());
}

bool TQELEditChoixListe::eventFilter(QObject* Objet, QEvent* Evenement)
{
    // Backspace and Delete stand for the clear button, so they act only while that button is
    // offered. The key is consumed.
    if (Objet == FEdit && Evenement->type() == QEvent::KeyPress && AfficherBouttonEffacer()) {
        const int touche = static_cast<QKeyEvent*>(Evenement)->key();
        if (touche == Qt::Key_Backspace || touche == Qt::Key_Delete) {
            EffacerCode();
            return true;
        }
    }
    // Brings the start of a long text back into view; the event still goes on to the base class.
    if (Objet == FEdit && Evenement->type() == QEvent::FocusOut)
        FEdit->setCursorPosition(0);
    return QWidget::eventFilter(Objet, Evenement);
}
