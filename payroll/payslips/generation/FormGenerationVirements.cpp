/*
 * Runs the dialog that prepares bank transfers: a table model shows the employees with their
 * ticks, and the dialog passes bank, date, label and SEPA settings to the TGenerationVirements it
 * owns. That object holds the employee table; the model copies names and ticks for display and
 * writes tick changes back, because the payment reads them from the table. Changing the bank or
 * the filter rebuilds the table first, then the model. Generating checks the input, asks for the
 * settings, runs the payment under the wait form and turns the outcome or exception into a
 * message.
 */
#include "payroll/payslips/generation/FormGenerationVirements.h"

#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELException.h"
#include "payroll/payslips/sepa/FormParametreSEPA.h"
#include "payroll/payslips/sepa/ParametresSEPA.h"
#include "reports/editions/FormFiltreEdition.h"
#include "reports/editions/ParamsEditionGen.h"
#include "ui/wait/Attente.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

TModeleSalariesVirement::TModeleSalariesVirement(QObject* Parent) : QAbstractTableModel(Parent)
{ }

// Copies the rows in table order, so that line i of the model is row i of the table, which setData
// relies on. The table is not owned: Charger must run again once ChargerSalaries has replaced it.
// A null or closed table gives an empty list.
void TModeleSalariesVirement::Charger(TQELMemTable* Table)
{
    beginResetModel();
    FTable = Table;
    FLignes.clear();
    if (Table && Table->Active())
        for (Table->First(); !Table->Eof(); Table->Next())
            FLignes.push_back({Table->FieldByName(QStringLiteral("sal_nom"))->AsString(),
                               Table->FieldByName(QStringLiteral("sal_b_sel"))->AsInteger() == 1});
    endResetModel();
}

int TModeleSalariesVirement::rowCount(const QModelIndex& Parent) const
{
    // The model is flat: Qt may ask for the children of a cell, and a cell has none.
    return Parent.isValid() ? 0 : int(FLignes.size());
}

int TModeleSalariesVirement::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : NbColonnes;
}

QVariant TModeleSalariesVirement::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= int(FLignes.size()))
        return {};
    const TLigne& l = FLignes[size_t(Index.row())];
    if (Index.column() == ColNom && (Role == Qt::DisplayRole || Role == Qt::ToolTipRole))
        return l.Nom;
    if (Index.column() == ColGenerer && Role == Qt::CheckStateRole)
        return l.Coche ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool TModeleSalariesVirement::setData(const QModelIndex& Index, const QVariant& Valeur, int Role)
{
    if (!Index.isValid() || Index.column() != ColGenerer || Role != Qt::CheckStateRole || !FTable)
        return false;
    const bool coche = Valeur.toInt() == Qt::Checked;
    FLignes[size_t(Index.row())].Coche = coche;
    // The table's row of that line: the same order.
    int i = 0;
    // Rows are counted from the first until i reaches the model's row: for row 2 the walk passes
    // rows 0 and 1 and edits the third. The table's cursor has moved afterwards.
    for (FTable->First(); !FTable->Eof(); FTable->Next(), ++i) {
        if (i != Index.row())
            continue;
        FTable->Edit();
        FTable->FieldByName(QStringLiteral("sal_b_sel"))->SetAsInteger(coche ? 1 : 0);
        FTable->Post();
        break;
    }
    emit dataChanged(Index, Index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TModeleSalariesVirement::flags(const QModelIndex& Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    // Checkable without being editable: the tick toggles, but no text editor opens.
    if (Index.column() == ColGenerer)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant TModeleSalariesVirement::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    return Section == ColNom ? QStringLiteral("Nom") : QStringLiteral("Générer");
}

// Builds the widgets, then loads the list for the first bank. FParametres is a reference, so the
// settings accepted here stay with the caller, and Parametres must outlive the dialog; the list of
// banks is copied.
TFormGenerationVirements::TFormGenerationVirements(TModeGenerationVirements Mode, TQELPaieDossier& Dossier,
                                                   int Millesime, int Periode, const QString& EtabNIC,
                                                   const TArrayOfQelTypeBanque& Banques, TParametresSEPA& Parametres,
                                                   TParamsEdition* ParamsEdition, QWidget* Parent)
    : QDialog(Parent), FGeneration(Mode, Dossier, Millesime, Periode, EtabNIC), FBanques(Banques),
      FParametres(Parametres), FParamsEdition(ParamsEdition)
{
    setObjectName(QStringLiteral("FormGenerationVirements"));
    setModal(true);
    resize(560, 520);
    auto* racine = new QVBoxLayout(this);
    auto* formulaire = new QFormLayout;
    FComboBanque = new QComboBox(this);
    for (const TypeBanque& b : FBanques)
        FComboBanque->addItem(b.Libelle);
    formulaire->addRow(QStringLiteral("Banque à utiliser"), FComboBanque);
    FEditDate = new QLineEdit(this);
    // Only digits go around the fixed slashes. An unfinished date can still be left in the field,
    // and Verifier refuses it.
    FEditDate->setInputMask(QStringLiteral("99/99/9999;_"));
    FEditDate->setMaximumWidth(110);
    formulaire->addRow(QStringLiteral("Date d'exécution des virements"), FEditDate);
    FLabelLibelle = new QLabel(this);
    FEditLibelle = new QLineEdit(this);
    FEditLibelle->setMaxLength(31);
    formulaire->addRow(FLabelLibelle, FEditLibelle);
    racine->addLayout(formulaire);

    FModele = new TModeleSalariesVirement(this);
    FGrille = new QTableView(this);
    FGrille->setModel(FModele);
    FGrille->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrille->horizontalHeader()->setSectionResizeMode(TModeleSalariesVirement::ColNom, QHeaderView::Stretch);
    FGrille->horizontalHeader()->setSectionResizeMode(TModeleSalariesVirement::ColGenerer,
                                                      QHeaderView::ResizeToContents);
    racine->addWidget(FGrille, 1);

    auto* boutons = new QDialogButtonBox(this);
    FFiltres = boutons->addButton(QStringLiteral("Tris && filtres"), QDialogButtonBox::ActionRole);
    FGenerer = boutons->addButton(QStringLiteral("Générer"), QDialogButtonBox::AcceptRole);
    FAnnuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    FFiltres->setEnabled(FParamsEdition != nullptr);
    racine->addWidget(boutons);
    connect(FGenerer, &QPushButton::clicked, this, [this] {
        if (Generer())
            accept();
    });
    connect(FAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(FFiltres, &QPushButton::clicked, this, [this] { XPBitBtnFiltresClick(); });

    Informer = [this](const QString& Message, bool Erreur) {
        QelMessageDlg::Afficher(Message, Erreur ? mtWarning : mtInformation, mbOK, 0, 0, this);
    };
    // The first load comes before the change signal is connected, so choosing the first bank does
    // not load the list twice. Recharger precedes LegendeEtEtat, which reads the model's row
    // count.
    FComboBanque->setCurrentIndex(0);
    Recharger();
    DateEtLibelle();
    LegendeEtEtat();
    connect(FComboBanque, &QComboBox::currentIndexChanged, this, [this] { ComboBoxBanqueChange(); });
}

TFormGenerationVirements::~TFormGenerationVirements() = default;

// With no current item the index is -1 and max(0, -1) gives the first bank, so FBanques must not
// be empty.
const TypeBanque& TFormGenerationVirements::BanqueChoisie() const
{
    return FBanques.at(std::max(0, FComboBanque->currentIndex()));
}

// ChargerSalaries replaces the table object, so the model must be given the new one straight
// after. The filter text also decides the scope: when empty, the list is held to the establishment
// given at construction; otherwise it covers all those linked to the bank. Ticks return to their
// defaults.
void TFormGenerationVirements::Recharger()
{
    const QString filtre = FParamsEdition ? FParamsEdition->ObtenirClauseWhereFiltre(true) : QString();
    FGeneration.ChargerSalaries(BanqueChoisie(), filtre);
    FModele->Charger(&FGeneration.Salaries());
}

void TFormGenerationVirements::DateEtLibelle()
{
    QString date, libelle;
    FGeneration.DateEtLibelleParDefaut(BanqueChoisie(), date, libelle);
    FEditDate->setText(date);
    FEditLibelle->setText(libelle);
}

void TFormGenerationVirements::LegendeEtEtat()
{
    const QString mot = FGeneration.Mode() == tmgvSalaires ? TitreSalaires : TitreAcomptes;
    setWindowTitle(QStringLiteral("Génération des virements des ") + mot);
    FLabelLibelle->setText(QStringLiteral("Libellé du virement des ") + mot);
    // An empty list greys the grid but not the generate button; Verifier then refuses with its own
    // message.
    FGrille->setEnabled(FModele->rowCount() > 0);
}

void TFormGenerationVirements::ComboBoxBanqueChange()
{
    try {
        Recharger();
        DateEtLibelle();
        LegendeEtEtat();
    } catch (const std::exception& e) {
        Informer(MessageErreur + QString::fromUtf8(e.what()), true);
    }
}

// Once the filter is accepted the list is rebuilt with default ticks, while the date and label
// already typed stay, since DateEtLibelle is not called.
void TFormGenerationVirements::XPBitBtnFiltresClick()
{
    if (!FParamsEdition)
        return;
    try {
        TFormFiltreEdition filtre(this);
        filtre.Preparer(FParamsEdition, {TMoteurEditions::TEdition::eVirements});
        if (filtre.exec() != QDialog::Accepted)
            return;
        Recharger();
        LegendeEtEtat();
    } catch (const std::exception& e) {
        Informer(MessageErreur + QString::fromUtf8(e.what()), true);
    }
}

// Returns true to close the dialog and false to keep it open for correction. False is kept for an
// empty list, no tick or a bad date; refused settings, a concurrent change and other failures are
// reported and give true.
bool TFormGenerationVirements::Generer()
{
    FGenerer->setEnabled(false);
    FAnnuler->setEnabled(false);
    FFiltres->setEnabled(false);
    // Restores the buttons on each way out, early returns included; the filter button comes back
    // only if there are filter parameters.
    const auto retablir = qScopeGuard([this] {
        FGenerer->setEnabled(true);
        FAnnuler->setEnabled(true);
        FFiltres->setEnabled(FParamsEdition != nullptr);
    });
    const TypeBanque banque = BanqueChoisie();
    try {
        // The settings first, outside the wait form; then the payment.
        std::function<bool(TParametresSEPA&)> afficher = AfficherParametres;
        if (!afficher)
            afficher = [this](TParametresSEPA& P) {
                TFormParametreSEPA form(P, this);
                return form.AfficherFeuille();
            };
        // Checked first, so that nobody fills in the settings for a payment that would be refused.
        FGeneration.Verifier(FEditDate->text());
        FParametres.FIbanSwift = banque.IBAN + QStringLiteral(" - ") + banque.BIC;
        FParametres.FCheminFicBanque.clear();
        if (!afficher(FParametres)) {
            Informer(TGenerationVirements::MessageAucunFichier, true);
            return true;
        }
        // TGenerationVirements::Generer asks for the settings through this callback; they have
        // just been accepted, so answering true avoids showing them twice.
        FGeneration.InteractionsSEPA.AfficherParametres = [](TParametresSEPA&) { return true; };
        TResultatVirements resultat;
        TAttente attente(this);
        attente.SetTitre(windowTitle());
        attente.SetTexte(QStringLiteral("Virements de %1 par %2...")
                             .arg(FEditLibelle->text().trimmed().isEmpty() ? QStringLiteral("l'établissement")
                                                                           : FEditLibelle->text().trimmed(),
                                  banque.Libelle));
        // The lambda fills resultat by reference, so it is read only after Executer has returned.
        attente.SurTraitement = [&](TAttente*) {
            resultat = FGeneration.Generer(banque, FEditDate->text(), FEditLibelle->text(), FParametres);
        };
        attente.Executer();
        Informer(resultat.Message, resultat.FichiersClasses.isEmpty());
        return true;
    } catch (const EQELException& e) {
        // A refusal before anything was written leaves the dialog open.
        const QString d = e.Details();
        if (d == TGenerationVirements::MessageAucunCoche || d == TGenerationVirements::MessageDate
            || d == TGenerationVirements::MessageAucunSalarie) {
            Informer(d, true);
            return false;
        }
        // The concurrency message is shown without the general heading. The dialog closes, as the
        // dates its list was loaded with are out of date.
        Informer(d == TGenerationVirements::MessageConcurrence ? d : MessageErreur + d, true);
        return true;
    } catch (const std::exception& e) {
        Informer(MessageErreur + QString::fromUtf8(e.what()), true);
        return true;
    }
}
