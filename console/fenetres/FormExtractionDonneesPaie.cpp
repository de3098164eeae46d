/*
 * Collects what a payroll extraction needs through a chain of modal windows. The range form takes
 * establishments, employees and months, checks and orders them, then opens the column chooser,
 * which builds a list of columns from catalogue entries, payslip lines and groupings and passes
 * everything to the recap form. Each follow-up form is created on first use and kept, so its
 * AfficherFeuille resets the state left by the previous opening. The record pickers read through
 * data sources bound once in the constructors, while the queries behind them are replaced per
 * call; a source is detached before its query is replaced.
 */
#include "console/fenetres/FormExtractionDonneesPaie.h"

#include "console/fenetres/FormRecapExtractionDonneesPaie.h"
#include "console/gestion/ListesExtractionPaie.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/DataSource.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QelMessageDlg.h"
#include "ui/fiches/ChoixEnreg.h"
#include "ui/fiches/SelectionMultiEnreg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* Bouton(const QString& Texte, const char* Nom, QWidget* Parent)
{
    auto* b = new QPushButton(Texte, Parent);
    b->setObjectName(QString::fromLatin1(Nom));
    return b;
}

void Avertir(const QString& Message)
{
    QelMessageDlg::Afficher(Message, mtWarning, mbOK);
}

// A picker's open query with only the titled columns shown.
std::unique_ptr<TQELQuery> Titrer(std::unique_ptr<TQELQuery> q, const QList<std::pair<const char*, QString>>& Titres)
{
    // Hides everything first, then shows the titled columns again; the reverse order would hide
    // them all. Hidden columns stay readable: the payslip-line query shows LIBELLE only, yet
    // BoutonLigneClick still reads RUB_ID from it.
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i)->SetVisible(false);
    for (const auto& [champ, titre] : Titres) {
        TField* f = q->FieldByName(QString::fromLatin1(champ));
        f->SetVisible(true);
        f->SetDisplayLabel(titre);
    }
    return q;
}

} // namespace

// ---- Payslip-line picker ------------------------------------------------------

TFormAjoutLigneBulletin::TFormAjoutLigneBulletin(QWidget* Parent) : TQELForm(Parent)
{
    setObjectName(QStringLiteral("FormAjoutLigneBulletin"));
    setWindowTitle(QStringLiteral("Ajout d'une ligne de bulletin"));
    auto* disposition = new QVBoxLayout(this);
    auto* grille = new QGridLayout;
    grille->addWidget(new QLabel(QStringLiteral("Ligne de bulletin"), this), 0, 0);
    EditLibelleBull = new QLineEdit(this);
    EditLibelleBull->setObjectName(QStringLiteral("EditLibelleBull"));
    EditLibelleBull->setReadOnly(true);
    grille->addWidget(EditLibelleBull, 0, 1);
    BoutonLigne = Bouton(QStringLiteral("..."), "BoutonLigne", this);
    grille->addWidget(BoutonLigne, 0, 2);
    grille->addWidget(new QLabel(QStringLiteral("Titre de la colonne"), this), 1, 0);
    EditTitre = new QLineEdit(this);
    EditTitre->setObjectName(QStringLiteral("EditTitre"));
    EditTitre->setMaxLength(TListeColonnesExtraction::LongueurTitreMax);
    grille->addWidget(EditTitre, 1, 1, 1, 2);
    disposition->addLayout(grille);
    auto* groupe = new QGroupBox(QStringLiteral("Choix des éléments à saisir"), this);
    auto* cases = new QGridLayout(groupe);
    for (std::size_t i = 0; i < CasesMontants.size(); ++i) {
        // Box i stands for amount i of MontantsLigneBulletin(). The OK click passes the ticks on
        // by position alone, so both must keep the same order.
        CasesMontants[i] = new QCheckBox(QString::fromUtf8(MontantsLigneBulletin()[i].Libelle), groupe);
        CasesMontants[i]->setObjectName(QStringLiteral("CheckBox") + QLatin1String(MontantsLigneBulletin()[i].Colonne));
        // Fills downwards, three boxes to a column: box 4 lands in row 1, column 1.
        cases->addWidget(CasesMontants[i], static_cast<int>(i % 3), static_cast<int>(i / 3));
    }
    disposition->addWidget(groupe);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    BitBtnOK = Bouton(QStringLiteral("OK"), "BitBtnOK", this);
    BitBtnAnnuler = Bouton(QStringLiteral("Annuler"), "BitBtnAnnuler", this);
    boutons->addWidget(BitBtnOK);
    boutons->addWidget(BitBtnAnnuler);
    disposition->addLayout(boutons);
    connect(BoutonLigne, &QPushButton::clicked, this, &TFormAjoutLigneBulletin::BoutonLigneClick);
    connect(BitBtnOK, &QPushButton::clicked, this, &TFormAjoutLigneBulletin::BitBtnOKClick);
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);

    // The picker is bound once to this source, which has no data yet; AfficherFeuille plugs in a
    // fresh query at each opening without touching the picker.
    FSource = std::make_unique<TDataSource>();
    FChoixLigne = std::make_unique<TChoixEnreg>();
    FChoixLigne->Titre = QStringLiteral("Sélection ligne de bulletin");
    FChoixLigne->NomChamp = QStringLiteral("LIBELLÉ");
    FChoixLigne->ChampRech = QStringLiteral("LIBELLE");
    FChoixLigne->Majuscule = ecUpperCase;
    FChoixLigne->SetDataSource(FSource.get());
}

// Defined in this file because destroying the unique_ptr members needs their complete types, which
// are included above.
TFormAjoutLigneBulletin::~TFormAjoutLigneBulletin() = default;

// Brings the window back to "no line chosen": texts, ticks, resulting columns and line id. It runs
// at each opening and again whenever a line is picked.
void TFormAjoutLigneBulletin::Reinitialiser()
{
    EditLibelleBull->clear();
    EditTitre->clear();
    for (QCheckBox* c : CasesMontants)
        c->setChecked(false);
    FListeLigneBull.clear();
    FRubId = 0;
}

bool TFormAjoutLigneBulletin::AfficherFeuille(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie,
                                              const TListeColonnesExtraction& ListeElementsDejaSelec)
{
    FBase = BaseDossier;
    // Kept for the OK click, which needs the columns already chosen when it builds the new ones.
    FListeElementsDejaSelec = ListeElementsDejaSelec;
    // Assigning FQuery destroys the query of the previous opening, so the source has to let go of
    // it first or it would point at a dead dataset.
    FSource->SetDataSet(nullptr);
    FQuery = Titrer(TListesExtractionPaie::LignesBulletin(FBase, BaseCPaie), {{"LIBELLE", QStringLiteral("LIBELLÉ")}});
    FSource->SetDataSet(FQuery.get());
    Reinitialiser();
    return exec() == QDialog::Accepted;
}

void TFormAjoutLigneBulletin::BoutonLigneClick()
{
    // FQuery is null until the first AfficherFeuille. After a confirmed choice the fields are read
    // from the query's current record, so this relies on the picker leaving the cursor on the
    // chosen row.
    if (FQuery && FChoixLigne->Executer())
        ChoisirLigne(FQuery->FieldByName(QStringLiteral("LIBELLE"))->AsString(),
                     FQuery->FieldByName(QStringLiteral("RUB_ID"))->AsInteger());
}

void TFormAjoutLigneBulletin::ChoisirLigne(const QString& Libelle, int RubId)
{
    // Must come before the assignments below, since it clears the same id and texts. It also drops
    // the ticks and title entered for a previously picked line.
    Reinitialiser();
    FRubId = RubId;
    EditLibelleBull->setText(Libelle);
    // The label is proposed as the column title, cut to the length the title field accepts; the
    // user can still change it.
    EditTitre->setText(Libelle.left(TListeColonnesExtraction::LongueurTitreMax));
}

void TFormAjoutLigneBulletin::BitBtnOKClick()
{
    std::array<bool, 6> cochees{};
    for (std::size_t i = 0; i < cochees.size(); ++i)
        cochees[i] = CasesMontants[i]->isChecked();
    QString erreur;
    // Turns the line, the title and the ticked amounts into columns, checked against those already
    // selected. A problem is reported through erreur rather than by an exception.
    FListeLigneBull = ColonnesLigneBulletin(EditLibelleBull->text(), FRubId, EditTitre->text(), cochees,
                                            FListeElementsDejaSelec, erreur);
    // On an error the window stays open with the input intact, and the list is emptied so that
    // ListeLigneBull() offers no rejected columns.
    if (!erreur.isEmpty()) {
        FListeLigneBull.clear();
        Avertir(erreur);
        return;
    }
    accept();
}

// ---- Column chooser -------------------------------------------------------------

TFormInformationsExtractionDonneesPaie::TFormInformationsExtractionDonneesPaie(QWidget* Parent) : TQELForm(Parent)
{
    setObjectName(QStringLiteral("FormInformationsExtractionDonneesPaie"));
    setWindowTitle(QStringLiteral("Informations extraction des données de paie"));
    auto* disposition = new QHBoxLayout(this);
    auto* gauche = new QVBoxLayout;
    gauche->addWidget(new QLabel(QStringLiteral("Liste des données à exporter"), this));
    ListBoxInfos = new QListWidget(this);
    ListBoxInfos->setObjectName(QStringLiteral("ListBoxInfos"));
    gauche->addWidget(ListBoxInfos);
    disposition->addLayout(gauche, 1);
    auto* droite = new QVBoxLayout;
    BoutonSignaletique = Bouton(QStringLiteral("Signalétique"), "BoutonSignaletique", this);
    BoutonLigneBulletin = Bouton(QStringLiteral("Ligne bulletin"), "BoutonLigneBulletin", this);
    BoutonRegroupement = Bouton(QStringLiteral("Regroupement"), "BoutonRegroupement", this);
    BoutonSupprimer = Bouton(QStringLiteral("Supprimer"), "BoutonSupprimer", this);
    BoutonModifier = Bouton(QStringLiteral("Modifier"), "BoutonModifier", this);
    BoutonHaut = Bouton(QStringLiteral("Haut"), "BoutonHaut", this);
    BoutonBas = Bouton(QStringLiteral("Bas"), "BoutonBas", this);
    BoutonOk = Bouton(QStringLiteral("Ok"), "BoutonOk", this);
    BoutonFermer = Bouton(QStringLiteral("Fermer"), "BoutonFermer", this);
    for (QPushButton* b : {BoutonSignaletique, BoutonLigneBulletin, BoutonRegroupement, BoutonSupprimer, BoutonModifier,
                           BoutonHaut, BoutonBas})
        droite->addWidget(b);
    droite->addStretch();
    droite->addWidget(BoutonOk);
    droite->addWidget(BoutonFermer);
    disposition->addLayout(droite);
    // Nothing is selected yet; from here on SelectionChangee decides when the button is usable.
    BoutonModifier->setEnabled(false);
    MenuSupprimer = new QMenu(this);
    MenuSupprimer->addAction(QStringLiteral("supprimer"), this,
                             &TFormInformationsExtractionDonneesPaie::SupprimerClick);
    MenuSupprimer->addAction(QStringLiteral("Tout supprimer"), this,
                             &TFormInformationsExtractionDonneesPaie::ToutSupprimerClick);
    connect(BoutonSignaletique, &QPushButton::clicked, this,
            &TFormInformationsExtractionDonneesPaie::SignaletiqueClick);
    connect(BoutonLigneBulletin, &QPushButton::clicked, this,
            &TFormInformationsExtractionDonneesPaie::LigneBulletinClick);
    connect(BoutonRegroupement, &QPushButton::clicked, this,
            &TFormInformationsExtractionDonneesPaie::RegroupementClick);
    // The point (0, height) is the button's lower left corner, so the menu drops down just beneath
    // it. The deletion itself happens in the two menu actions.
    connect(BoutonSupprimer, &QPushButton::clicked, this,
            [this] { MenuSupprimer->popup(BoutonSupprimer->mapToGlobal(QPoint(0, BoutonSupprimer->height()))); });
    connect(BoutonModifier, &QPushButton::clicked, this, &TFormInformationsExtractionDonneesPaie::ModifierClick);
    connect(BoutonHaut, &QPushButton::clicked, this, &TFormInformationsExtractionDonneesPaie::HautClick);
    connect(BoutonBas, &QPushButton::clicked, this, &TFormInformationsExtractionDonneesPaie::BasClick);
    connect(BoutonOk, &QPushButton::clicked, this, &TFormInformationsExtractionDonneesPaie::OkClick);
    connect(BoutonFermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBoxInfos, &QListWidget::currentRowChanged, this,
            &TFormInformationsExtractionDonneesPaie::SelectionChangee);

    // The catalogue is built once; the multi-picker lists its labels only.
    FSignaletique = CreerTableSignaletique();
    FLibellesSignaletique = std::make_unique<TQELMemTable>();
    // The table carries the label alone, so SignaletiqueClick has to find the catalogue entry
    // again by comparing labels; a text altered here would no longer match.
    FLibellesSignaletique->AjouterChamp(ftString, QStringLiteral("LibelleComplet"), 50)
        ->SetDisplayLabel(QStringLiteral("Libellé signalétique"));
    FLibellesSignaletique->Open();
    for (const TElementSignaletique& e : CatalogueSignaletique())
        FLibellesSignaletique->AppendRecord({QString::fromUtf8(e.LibelleComplet)});
    FSourceSignaletique = std::make_unique<TDataSource>();
    FSourceSignaletique->SetDataSet(FLibellesSignaletique.get());
    FSelectionSignaletique = std::make_unique<TSelectionMultiEnreg>();
    FSelectionSignaletique->TitreFenetre = QStringLiteral("Assistant données signalétiques");
    FSelectionSignaletique->TitreRecherche = QStringLiteral("Libellé signalétique");
    FSelectionSignaletique->SetDataSource(FSourceSignaletique.get());

    // The groupings depend on the common base, which is known only at opening time, so this source
    // stays empty until AfficherFeuille attaches the query.
    FSourceRegroupement = std::make_unique<TDataSource>();
    FChoixRegroupement = std::make_unique<TChoixEnreg>();
    FChoixRegroupement->Titre = QStringLiteral("Sélection regroupement");
    FChoixRegroupement->NomChamp = QStringLiteral("LIBELLÉ");
    FChoixRegroupement->ChampRech = QStringLiteral("REG_LIB");
    FChoixRegroupement->SetDataSource(FSourceRegroupement.get());
}

TFormInformationsExtractionDonneesPaie::~TFormInformationsExtractionDonneesPaie() = default;

// Created on first use, then reused. The form has both a Qt parent and a unique_ptr: the member is
// destroyed before the QObject base deletes its children, and a dying child removes itself from
// its parent, so it is not deleted twice.
TFormAjoutLigneBulletin* TFormInformationsExtractionDonneesPaie::FormeLigneBulletin()
{
    if (!FFormLigneBulletin)
        FFormLigneBulletin = std::make_unique<TFormAjoutLigneBulletin>(this);
    return FFormLigneBulletin.get();
}

// Follows the same create-once and ownership scheme as FormeLigneBulletin.
TFormRecapExtractionDonneesPaie* TFormInformationsExtractionDonneesPaie::FormeRecap()
{
    if (!FFormRecap)
        FFormRecap = std::make_unique<TFormRecapExtractionDonneesPaie>(this);
    return FFormRecap.get();
}

// Nine strings in a fixed order: first and last establishment, first and last employee, start
// month and year, end month and year, then the break flag as "1" or "0". Numbers are not padded,
// so March 2024 gives "3" and "2024".
QStringList TFormInformationsExtractionDonneesPaie::Plages() const
{
    return {FPremierEtab,
            FEtabFin,
            FSalDeb,
            FSalFin,
            QString::number(FMoisDeb),
            QString::number(FAnneeDeb),
            QString::number(FMoisFin),
            QString::number(FAnneeFin),
            FRupture ? QStringLiteral("1") : QStringLiteral("0")};
}

int TFormInformationsExtractionDonneesPaie::AfficherFeuille(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie,
                                                            const QString& PremierEtab, const QString& DernierEtab,
                                                            const QString& PremierSalarie,
                                                            const QString& DernierSalarie, int MoisDeb, int AnneeDeb,
                                                            int MoisFin, int AnneeFin, bool Rupture)
{
    FBase = BaseDossier;
    FPremierEtab = PremierEtab;
    FEtabFin = DernierEtab;
    FSalDeb = PremierSalarie;
    FSalFin = DernierSalarie;
    FMoisDeb = MoisDeb;
    FAnneeDeb = AnneeDeb;
    FMoisFin = MoisFin;
    FAnneeFin = AnneeFin;
    FRupture = Rupture;
    // The form object survives between openings, so the selected columns and the catalogue ticks
    // are emptied here; each opening starts from nothing.
    FListeElementsSelec.Vider();
    FSelectionSignaletique->SetListeCoche({});
    // The grouping query depends on the common base alone, so it is kept while that base is the
    // same object and rebuilt when another one is passed. FBaseCPaie needs no update in the first
    // case, as it already holds that pointer.
    if (!FQueryRegroupement || FBaseCPaie != BaseCPaie) {
        FBaseCPaie = BaseCPaie;
        // Detached first, because the assignment below destroys the query the source is still
        // using.
        FSourceRegroupement->SetDataSet(nullptr);
        FQueryRegroupement =
            Titrer(TListesExtractionPaie::Regroupements(FBaseCPaie), {{"REG_LIB", QStringLiteral("LIBELLÉ")}});
        FSourceRegroupement->SetDataSet(FQueryRegroupement.get());
    }
    Rafraichir(-1);
    return exec();
}

// Reloads the list box from the selected columns, so that row i again shows element i; the
// handlers use a row number directly as an index and depend on this after each change. Selection
// is the row to highlight, -1 for none. Callers may pass currentRow(), since it is read before the
// box is cleared.
void TFormInformationsExtractionDonneesPaie::Rafraichir(int Selection)
{
    ListBoxInfos->clear();
    ListBoxInfos->addItems(FListeElementsSelec.Titres());
    ListBoxInfos->setCurrentRow(Selection);
    // Called explicitly because the row signal is not emitted when the row number stays the same,
    // for instance from -1 to -1, while the element on that row may have changed.
    SelectionChangee();
}

void TFormInformationsExtractionDonneesPaie::SelectionChangee()
{
    const int i = ListBoxInfos->currentRow();
    // Only columns made from a payslip line can be renamed, which their key tells. The bounds are
    // tested first because the signal can arrive while the box is being reloaded and
    // FListeElementsSelec[i] needs a valid index.
    BoutonModifier->setEnabled(i >= 0 && i < FListeElementsSelec.Count()
                               && TListeColonnesExtraction::EstCleLigneBulletin(FListeElementsSelec[i].Cle));
}

void TFormInformationsExtractionDonneesPaie::SignaletiqueClick()
{
    if (!FSelectionSignaletique->Executer())
        return;
    // Translates ticked labels back into catalogue entries. The first entry with the same label
    // wins, its table code becomes the column's key and the label its title; a label without a
    // match adds nothing.
    for (const QString& libelle : FSelectionSignaletique->ListeCoche())
        for (const TElementSignaletique& e : CatalogueSignaletique())
            if (QString::fromUtf8(e.LibelleComplet) == libelle) {
                FListeElementsSelec.Ajouter(QString::fromLatin1(e.CodeTableDonnee), libelle);
                break;
            }
    Rafraichir(ListBoxInfos->currentRow());
}

void TFormInformationsExtractionDonneesPaie::LigneBulletinClick()
{
    TFormAjoutLigneBulletin* f = FormeLigneBulletin();
    // The current selection goes along so that new columns can be checked against it. Cancelling
    // adds nothing, and the refresh below then just redraws the same list.
    if (f->AfficherFeuille(FBase, FBaseCPaie, FListeElementsSelec))
        FListeElementsSelec.AjouterLignesBulletin(f->ListeLigneBull());
    Rafraichir(ListBoxInfos->currentRow());
}

void TFormInformationsExtractionDonneesPaie::RegroupementClick()
{
    if (!FQueryRegroupement || !FChoixRegroupement->Executer())
        return;
    // The key is built from the code and the title from the label, both wrapped the same way: code
    // 12 labelled PRIMES gives key "R[12]" and title "R[PRIMES]". As with the payslip line, the
    // values come from the record the picker left current.
    FListeElementsSelec.Ajouter(
        QStringLiteral("R[") + FQueryRegroupement->FieldByName(QStringLiteral("REG_CODE"))->AsString() + u']',
        QStringLiteral("R[") + FQueryRegroupement->FieldByName(QStringLiteral("REG_LIB"))->AsString() + u']');
    Rafraichir(ListBoxInfos->currentRow());
}

void TFormInformationsExtractionDonneesPaie::SupprimerClick()
{
    const int i = ListBoxInfos->currentRow();
    if (i < 0)
        return;
    // The element is removed by its title, not by its row, so it depends on titles being distinct;
    // ModifierClick turns down a name that is already taken for the same reason.
    FListeElementsSelec.SupprimerTitre(ListBoxInfos->item(i)->text());
    // No row is selected afterwards, so a second click on delete does nothing until the user picks
    // another line.
    Rafraichir(-1);
}

void TFormInformationsExtractionDonneesPaie::ToutSupprimerClick()
{
    // With nothing to delete, the confirmation is not shown. Otherwise any answer but Yes leaves
    // the selection as it is.
    if (FListeElementsSelec.Count() == 0)
        return;
    if (QelMessageDlg::Afficher(QStringLiteral("Vous vous apprêtez à supprimer tous les éléments que vous venez de "
                                               "sélectionner. Êtes-vous sûr de vouloir continuer?"),
                                mtWarning, TMsgDlgButtons(mbYes) | mbNo)
        != mrYes)
        return;
    FListeElementsSelec.Vider();
    Rafraichir(-1);
}

// Renames the current column. Only the row is checked here; the restriction to payslip-line
// columns comes from SelectionChangee disabling the button.
void TFormInformationsExtractionDonneesPaie::ModifierClick()
{
    const int i = ListBoxInfos->currentRow();
    if (i < 0 || i >= FListeElementsSelec.Count())
        return;
    QString titre = FListeElementsSelec[i].Titre;
    // SaisirTitre, when set, replaces the input dialog. Either way the callable receives the
    // current title, overwrites it with the new one and returns false on cancel.
    const auto saisir = SaisirTitre ? SaisirTitre : [](QWidget* Parent, QString& Titre) {
        bool ok = false;
        Titre = QInputDialog::getText(Parent, QStringLiteral("Modification"),
                                      QStringLiteral("Nouveau titre de la colonne"), QLineEdit::Normal, Titre, &ok);
        return ok;
    };
    if (!saisir(this, titre))
        return;
    // A refused name leads to a warning and an early return, so the list box is not reloaded and
    // keeps its row; the user can click again and try another name.
    if (!FListeElementsSelec.Renommer(i, titre)) {
        Avertir(QStringLiteral("Un élément porte déjà ce nom."));
        return;
    }
    Rafraichir(i);
}

void TFormInformationsExtractionDonneesPaie::HautClick()
{
    // The index returned by Monter becomes the selected row. The argument is evaluated before the
    // list is cleared, so the current row is still the user's.
    Rafraichir(FListeElementsSelec.Monter(ListBoxInfos->currentRow()));
}

void TFormInformationsExtractionDonneesPaie::BasClick()
{
    Rafraichir(FListeElementsSelec.Descendre(ListBoxInfos->currentRow()));
}

void TFormInformationsExtractionDonneesPaie::OkClick()
{
    // Hands over the columns with the ranges stored at opening and both bases. The recap's outcome
    // is not looked at: once the call returns, the chooser closes as accepted.
    FormeRecap()->AfficherFeuille(FSignaletique.get(), FBase, FBaseCPaie, FListeElementsSelec, FPremierEtab, FEtabFin,
                                  FSalDeb, FSalFin, FMoisDeb, FAnneeDeb, FMoisFin, FAnneeFin, FRupture);
    accept();
}

// ---- Range form -------------------------------------------------------------------

TFormExtractionDonneesPaie::TFormExtractionDonneesPaie(QWidget* Parent) : TQELForm(Parent)
{
    setObjectName(QStringLiteral("FormExtractionDonneesPaie"));
    setWindowTitle(QStringLiteral("Extraction des données de paie"));
    auto* disposition = new QVBoxLayout(this);
    // Builds one group with a start row and an end row, used for establishments and for employees.
    // The widget pointers are set through the reference parameters, and the two buttons are
    // returned so that the caller can connect each to its own handler. With Nom "Etab" the objects
    // are named EditEtabDeb, BoutonEtabDeb, EditEtabFin and BoutonEtabFin.
    const auto groupeCodes = [this, disposition](const QString& Titre, QLineEdit*& Deb, QLabel*& LabelDeb,
                                                 QLineEdit*& Fin, QLabel*& LabelFin, const QString& Nom) {
        auto* groupe = new QGroupBox(Titre, this);
        auto* g = new QGridLayout(groupe);
        QPushButton* boutons[2];
        for (int l = 0; l < 2; ++l) {
            g->addWidget(new QLabel(l == 0 ? QStringLiteral("Début") : QStringLiteral("Fin"), groupe), l, 0);
            auto* edit = new QLineEdit(groupe);
            // Codes cannot be typed: they come from the picker or from the defaults set at
            // opening, hence from a record of the query.
            edit->setReadOnly(true);
            edit->setObjectName(
                QStringLiteral("Edit%1%2").arg(Nom, l == 0 ? QStringLiteral("Deb") : QStringLiteral("Fin")));
            auto* label = new QLabel(groupe);
            label->setMinimumWidth(200);
            boutons[l] = new QPushButton(QStringLiteral("..."), groupe);
            boutons[l]->setObjectName(
                QStringLiteral("Bouton%1%2").arg(Nom, l == 0 ? QStringLiteral("Deb") : QStringLiteral("Fin")));
            g->addWidget(edit, l, 1);
            g->addWidget(label, l, 2);
            g->addWidget(boutons[l], l, 3);
            (l == 0 ? Deb : Fin) = edit;
            (l == 0 ? LabelDeb : LabelFin) = label;
        }
        disposition->addWidget(groupe);
        return std::pair{boutons[0], boutons[1]};
    };
    const auto [etabDeb, etabFin] = groupeCodes(QStringLiteral("Établissement"), EditEtabDeb, LabelEtabDeb, EditEtabFin,
                                                LabelEtabFin, QStringLiteral("Etab"));
    const auto [salDeb, salFin] = groupeCodes(QStringLiteral("Salarié"), EditSalarieDeb, LabelSalarieDeb,
                                              EditSalarieFin, LabelSalarieFin, QStringLiteral("Salarie"));
    connect(etabDeb, &QPushButton::clicked, this, &TFormExtractionDonneesPaie::EtabDebClick);
    connect(etabFin, &QPushButton::clicked, this, &TFormExtractionDonneesPaie::EtabFinClick);
    connect(salDeb, &QPushButton::clicked, this, &TFormExtractionDonneesPaie::SalarieDebClick);
    connect(salFin, &QPushButton::clicked, this, &TFormExtractionDonneesPaie::SalarieFinClick);

    auto* periode = new QGroupBox(QStringLiteral("Période sélectionnée"), this);
    auto* gp = new QGridLayout(periode);
    const auto mois = [periode](const char* Nom) {
        auto* e = new QLineEdit(periode);
        e->setObjectName(QString::fromLatin1(Nom));
        // A Qt "0" is a required digit: the month and the year are typed whole.
        e->setInputMask(QStringLiteral("00/0000;_"));
        return e;
    };
    EditMoisDeb = mois("EditMoisDeb");
    EditMoisFin = mois("EditMoisFin");
    gp->addWidget(new QLabel(QStringLiteral("Mois de début"), periode), 0, 0);
    gp->addWidget(EditMoisDeb, 0, 1);
    gp->addWidget(new QLabel(QStringLiteral("Mois de fin"), periode), 1, 0);
    gp->addWidget(EditMoisFin, 1, 1);
    disposition->addWidget(periode);
    auto* option = new QGroupBox(QStringLiteral("Option de traitement"), this);
    auto* go = new QVBoxLayout(option);
    CheckBoxRupture = new QCheckBox(QStringLiteral("Rupture par mois"), option);
    CheckBoxRupture->setObjectName(QStringLiteral("CheckBoxRupture"));
    go->addWidget(CheckBoxRupture);
    disposition->addWidget(option);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    BitBtnOK = Bouton(QStringLiteral("&OK"), "BitBtnOK", this);
    BitBtnOK->setDefault(true);
    BitBtnFermer = Bouton(QStringLiteral("&Fermer"), "BitBtnFermer", this);
    boutons->addWidget(BitBtnOK);
    boutons->addWidget(BitBtnFermer);
    disposition->addLayout(boutons);
    connect(BitBtnOK, &QPushButton::clicked, this, &TFormExtractionDonneesPaie::BitBtnOKClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::reject);

    // Both ends of a range share one source and one picker, so there are two of each rather than
    // four. The datasets are attached by AfficherFeuille.
    FSourceEtab = std::make_unique<TDataSource>();
    FSourceSal = std::make_unique<TDataSource>();
    FChoixEtab = std::make_unique<TChoixEnreg>();
    FChoixEtab->Titre = QStringLiteral("Sélection établissement");
    FChoixEtab->NomChamp = QStringLiteral("MATRICULE");
    FChoixEtab->ChampRech = QStringLiteral("ETAB_MATRICULE");
    FChoixEtab->Majuscule = ecUpperCase;
    FChoixEtab->Dimensionnable = true;
    FChoixEtab->SetDataSource(FSourceEtab.get());
    FChoixSal = std::make_unique<TChoixEnreg>();
    FChoixSal->Titre = QStringLiteral("Sélection salarié");
    FChoixSal->NomChamp = QStringLiteral("MATRICULE");
    FChoixSal->ChampRech = QStringLiteral("SAL_MATRICULE");
    FChoixSal->Majuscule = ecUpperCase;
    FChoixSal->Dimensionnable = true;
    FChoixSal->SetDataSource(FSourceSal.get());
}

TFormExtractionDonneesPaie::~TFormExtractionDonneesPaie() = default;

// Created on first use with the same ownership as the chooser's own sub-forms; its AfficherFeuille
// clears the previous selection.
TFormInformationsExtractionDonneesPaie* TFormExtractionDonneesPaie::FormeInformations()
{
    if (!FFormInformations)
        FFormInformations = std::make_unique<TFormInformationsExtractionDonneesPaie>(this);
    return FFormInformations.get();
}

// Reads the field with its blanks kept as spaces. text() would drop the unfilled positions of the
// mask and shift the rest, whereas here "03/20__" becomes "03/20" followed by two spaces, and
// month and year stay at fixed offsets.
QString TFormExtractionDonneesPaie::TexteMois(const QLineEdit* Edit)
{
    return Edit->displayText().replace(u'_', u' ');
}

int TFormExtractionDonneesPaie::AfficherFeuille(TQELDataBase* Dossier, TQELDataBase* BaseCPaie,
                                                const QString& PeriodeEnCours)
{
    FBase = Dossier;
    FBaseCPaie = BaseCPaie;
    FPeriodeEnCours = PeriodeEnCours;
    // Both sources are released before the queries of an earlier opening are destroyed by the
    // assignments below.
    FSourceEtab->SetDataSet(nullptr);
    FSourceSal->SetDataSet(nullptr);
    FQueryEtab = Titrer(TListesExtractionPaie::Etablissements(FBase),
                        {{"ETAB_MATRICULE", QStringLiteral("MATRICULE")}, {"ETAB_LIBELLE", QStringLiteral("LIBELLÉ")}});
    FQuerySal = Titrer(TListesExtractionPaie::Salaries(FBase),
                       {{"SAL_MATRICULE", QStringLiteral("MATRICULE")},
                        {"SAL_PRENOM", QStringLiteral("PRÉNOM")},
                        {"SAL_NOM", QStringLiteral("NOM")}});
    FSourceEtab->SetDataSet(FQueryEtab.get());
    FSourceSal->SetDataSet(FQuerySal.get());
    // The form object may be reused, so the previous entries are wiped; an empty query or an
    // unusable period then leaves its fields blank instead of showing old values.
    for (QLineEdit* e : {EditEtabDeb, EditEtabFin, EditSalarieDeb, EditSalarieFin, EditMoisDeb, EditMoisFin})
        e->clear();
    for (QLabel* l : {LabelEtabDeb, LabelEtabFin, LabelSalarieDeb, LabelSalarieFin})
        l->clear();
    CheckBoxRupture->setChecked(false);
    // Proposes the widest range, from the first to the last record in the query's own order. An
    // empty query leaves the fields blank, which the OK click then refuses.
    const auto bornes = [](TQELQuery& Q, const char* Code, const char* Nom, QLineEdit* Deb, QLabel* LDeb,
                           QLineEdit* Fin, QLabel* LFin) {
        if (Q.IsEmpty())
            return;
        Q.Last();
        Fin->setText(Q.FieldByName(QString::fromLatin1(Code))->AsString());
        LFin->setText(Q.FieldByName(QString::fromLatin1(Nom))->AsString());
        // The start is read last, so the cursor ends up on the first record.
        Q.First();
        Deb->setText(Q.FieldByName(QString::fromLatin1(Code))->AsString());
        LDeb->setText(Q.FieldByName(QString::fromLatin1(Nom))->AsString());
    };
    bornes(*FQueryEtab, "ETAB_MATRICULE", "ETAB_LIBELLE", EditEtabDeb, LabelEtabDeb, EditEtabFin, LabelEtabFin);
    bornes(*FQuerySal, "SAL_MATRICULE", "SAL_NOM", EditSalarieDeb, LabelSalarieDeb, EditSalarieFin, LabelSalarieFin);
    // The period is taken as year then month: "202403" gives "03/2024" for both ends. With any
    // other length the months stay blank and have to be typed.
    if (PeriodeEnCours.size() == 6) {
        const QString m = PeriodeEnCours.mid(4, 2) + u'/' + PeriodeEnCours.left(4);
        EditMoisDeb->setText(m);
        EditMoisFin->setText(m);
    }
    return exec();
}

// Runs the picker and copies the code and the label of the query's current record into one end of
// a range. Query must be the dataset behind Choix, otherwise the copied record would not be the
// chosen one. Cancelling keeps the former values.
void TFormExtractionDonneesPaie::Choisir(TChoixEnreg& Choix, TQELQuery& Query, const char* Code, const char* Nom,
                                         QLineEdit* Edit, QLabel* Label)
{
    if (!Choix.Executer())
        return;
    Edit->setText(Query.FieldByName(QString::fromLatin1(Code))->AsString());
    Label->setText(Query.FieldByName(QString::fromLatin1(Nom))->AsString());
}

void TFormExtractionDonneesPaie::EtabDebClick()
{
    // The query does not exist before the first AfficherFeuille; this check, repeated in the three
    // handlers below, makes the click do nothing until then.
    if (FQueryEtab)
        Choisir(*FChoixEtab, *FQueryEtab, "ETAB_MATRICULE", "ETAB_LIBELLE", EditEtabDeb, LabelEtabDeb);
}

void TFormExtractionDonneesPaie::EtabFinClick()
{
    if (FQueryEtab)
        Choisir(*FChoixEtab, *FQueryEtab, "ETAB_MATRICULE", "ETAB_LIBELLE", EditEtabFin, LabelEtabFin);
}

void TFormExtractionDonneesPaie::SalarieDebClick()
{
    if (FQuerySal)
        Choisir(*FChoixSal, *FQuerySal, "SAL_MATRICULE", "SAL_NOM", EditSalarieDeb, LabelSalarieDeb);
}

void TFormExtractionDonneesPaie::SalarieFinClick()
{
    if (FQuerySal)
        Choisir(*FChoixSal, *FQuerySal, "SAL_MATRICULE", "SAL_NOM", EditSalarieFin, LabelSalarieFin);
}

// Checks the establishments, then the employees, then the months, and stops at the first problem
// with a warning and the form still open. Only complete input reaches the column chooser.
void TFormExtractionDonneesPaie::BitBtnOKClick()
{
    if (EditEtabDeb->text().isEmpty() || EditEtabFin->text().isEmpty()) {
        Avertir(QStringLiteral("Veuillez sélectionner deux établissements valides."));
        return;
    }
    if (EditSalarieDeb->text().isEmpty() || EditSalarieFin->text().isEmpty()) {
        Avertir(QStringLiteral("Veuillez sélectionner deux salariés valides."));
        return;
    }
    // A partly typed month or a month outside 1 to 12 is refused like an
    // empty one rather than failing in the computation.
    int mois[2] = {0, 0}, annees[2] = {0, 0};
    const QLineEdit* edits[2] = {EditMoisDeb, EditMoisFin};
    for (int i = 0; i < 2; ++i) {
        const QString t = TexteMois(edits[i]);
        bool okM = false, okA = false;
        // In "03/2024" the month is at offset 0 for two characters and the year at offset 3 for
        // four, past the slash.
        mois[i] = t.mid(0, 2).toInt(&okM);
        annees[i] = t.mid(3, 4).toInt(&okA);
        // The search for a space catches a gap in either part, such as "3 /2024", whatever toInt
        // makes of it; "13/2024" parses but fails the range test.
        if (t == MoisVide || !okM || !okA || t.contains(u' ') || mois[i] < 1 || mois[i] > 12) {
            Avertir(QStringLiteral("Veuillez sélectionner deux dates valides"));
            return;
        }
    }
    // Puts two codes in ascending order, ignoring case, so the user may pick the ends either way
    // round: "0020" and "0005" become "0005" to "0020". The comparison is textual, not numeric.
    // Equal codes take the second branch, where the swap changes nothing.
    const auto ordonner = [](const QString& A, const QString& B) {
        return A.compare(B, Qt::CaseInsensitive) < 0 ? std::pair{A, B} : std::pair{B, A};
    };
    const auto [etabDeb, etabFin] = ordonner(EditEtabDeb->text(), EditEtabFin->text());
    const auto [salDeb, salFin] = ordonner(EditSalarieDeb->text(), EditSalarieFin->text());
    // The ordered codes and checked months go to the chooser, which runs its own modal loop. Its
    // result is ignored, so this form closes as accepted even when the chooser was cancelled.
    FormeInformations()->AfficherFeuille(FBase, FBaseCPaie, etabDeb, etabFin, salDeb, salFin, mois[0], annees[0],
                                         mois[1], annees[1], CheckBoxRupture->isChecked());
    accept();
}
