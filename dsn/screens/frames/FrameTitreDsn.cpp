/*
 * Shows one employee's titles in three grids, split by their type text, and lets them be added,
 * edited and deleted. The constructor builds the widgets of the three groups, then declares their
 * columns, then gives each group the helper that manages its rows. ChargerFrame filters the cached
 * titles into one copy per group and hands it to that group's adapter. The buttons reach the row
 * helper through Ajouter and Supprimer, and Valider posts through the same helper. FGroupes is
 * indexed by TGroupe throughout, so a loop over the array follows the order of the enum.
 */
#include "dsn/screens/frames/FrameTitreDsn.h"

#include "dsn/model/widgets/ListeValeurDsn.h"
#include "dsn/screens/frames/GrilleBrouillons.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The rubrics whose values the context-code columns offer (none for the
// warrants).
const QString RubriqueCtxActions = QStringLiteral("S89.G00.87.001");
const QString RubriqueCtxStockOptions = QStringLiteral("S89.G00.88.001");

} // namespace

// The default branch answers "89" for Bspce, and would for a new enum value too: a group added to
// TGroupe needs its own case, or it would load and create titles of the warrants' type.
QString TFrameTitreDsn::TypeDuGroupe(TGroupe Groupe)
{
    switch (Groupe) {
    case ActionsGratuites: return QStringLiteral("87");
    case StockOptions: return QStringLiteral("88");
    default: return QStringLiteral("89");
    }
}

TFrameTitreDsn::TFrameTitreDsn(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameTitreDsn"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(0, 0, 0, 0);
    auto* defilement = new QScrollArea(this);
    defilement->setObjectName(QStringLiteral("ScrollBox"));
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    auto* contenu = new QWidget(defilement);
    // This layout has to exist before the groups are made, because CreerGroupe places its box
    // through Parent->layout().
    auto* miseContenu = new QVBoxLayout(contenu);
    miseContenu->setContentsMargins(2, 2, 2, 2);
    defilement->setWidget(contenu);
    mise->addWidget(defilement);

    // The last number equals the count of data columns declared further down, before the
    // zero-width Id: six for free shares, seven for stock options with their subscription price,
    // six for warrants. Change both together.
    CreerGroupe(ActionsGratuites, contenu, QStringLiteral("Actions gratuites"),
                QStringLiteral("PanelBtnActionGratuite"), QStringLiteral("QELLiveGridActionGratuite"), 6);
    CreerGroupe(StockOptions, contenu, QStringLiteral("Stock options"), QStringLiteral("PanelStockOption"),
                QStringLiteral("QELLiveGridStockOption"), 7);
    CreerGroupe(Bspce, contenu, QStringLiteral("Bons de souscription de parts de créateur d'entreprise"),
                QStringLiteral("PanelBspce"), QStringLiteral("QELLiveGridBspce"), 6);
    miseContenu->addStretch();

    // The grid kinds are set by position and must follow the adapter's order: CodeCtx is 0,
    // MontantUnitaire 2, FractionGain 3, and the two dates 4 and 5. Nombre, at 1, is given no
    // kind. Inserting a column shifts the indexes after it.
    const auto colonnesCommunes = [](TAdaptateurListeEntites& A, TQELLiveGrid& G) {
        A.AjouterColonne(QStringLiteral("CodeCtx"), QStringLiteral("Code contexte"), 100);
        A.AjouterColonne(QStringLiteral("Nombre"), QString(), 64);
        A.AjouterColonne(QStringLiteral("MontantUnitaire"), QStringLiteral("Valeur unitaire"), 100,
                         Qt::AlignRight | Qt::AlignVCenter);
        A.AjouterColonne(QStringLiteral("FractionGain"), QStringLiteral("Fraction du gain"), 100);
        A.AjouterColonne(QStringLiteral("DateAttribution"), QStringLiteral("Date d'attribution"), 110, Qt::AlignCenter);
        A.AjouterColonne(QStringLiteral("DateAcquisition"), QStringLiteral("Date d'acquisition définitive"), 170,
                         Qt::AlignCenter);
        G.AjouterColonne(0, ncChoix).AfficherCode = true;
        G.AjouterColonne(2, ncMontant);
        G.AjouterColonne(3, ncMontant);
        G.AjouterColonne(4, ncDate);
        G.AjouterColonne(5, ncDate);
    };
    {
        TGroupeTitres& g = FGroupes[ActionsGratuites];
        colonnesCommunes(*g.Adaptateur, *g.Grille);
        g.Adaptateur->AjouterColonne(QStringLiteral("Id"), QStringLiteral("Id"), 0);
        // Names no property: hidden, it only ends the rows.
        g.Adaptateur->AjouterColonne(QString(), QStringLiteral(" "), 0);
    }
    {
        TGroupeTitres& g = FGroupes[StockOptions];
        colonnesCommunes(*g.Adaptateur, *g.Grille);
        g.Adaptateur->AjouterColonne(QStringLiteral("PrixSouscription"), QStringLiteral("Prix de souscription"), 120);
        // The shared columns take 0 to 5, so the subscription price lands at 6. It is added before
        // Id to keep the zero-width columns at the end.
        g.Grille->AjouterColonne(6, ncMontant);
        g.Adaptateur->AjouterColonne(QStringLiteral("Id"), QStringLiteral("Id"), 0);
        g.Adaptateur->AjouterColonne(QString(), QStringLiteral(" "), 0);
    }
    {
        TGroupeTitres& g = FGroupes[Bspce];
        // Warrants have neither a context code nor an attribution date, so the shared columns
        // don't fit and the positions differ: MontantUnitaire is at 1 here instead of 2.
        TAdaptateurListeEntites& a = *g.Adaptateur;
        a.AjouterColonne(QStringLiteral("Nombre"), QString(), 64);
        a.AjouterColonne(QStringLiteral("MontantUnitaire"), QStringLiteral("Valeur unitaire"), 100,
                         Qt::AlignRight | Qt::AlignVCenter);
        a.AjouterColonne(QStringLiteral("FractionGain"), QStringLiteral("Fraction du gain"), 100);
        a.AjouterColonne(QStringLiteral("DateAcquisition"), QStringLiteral("Date d'acquisition des titres"), 170,
                         Qt::AlignCenter);
        a.AjouterColonne(QStringLiteral("PrixSouscription"), QStringLiteral("Prix de souscription"), 120);
        a.AjouterColonne(QStringLiteral("DureeExercice"), QStringLiteral("Durée d'exercice"), 100);
        a.AjouterColonne(QStringLiteral("Id"), QStringLiteral("Id"), 0);
        a.AjouterColonne(QString(), QStringLiteral(" "), 0);
        g.Grille->AjouterColonne(1, ncMontant);
        g.Grille->AjouterColonne(2, ncMontant);
        g.Grille->AjouterColonne(3, ncDate);
        g.Grille->AjouterColonne(4, ncMontant);
    }
    // Runs after the columns are declared. g.Copie is still null at this point and gets its value
    // from ChargerFrame at each load.
    for (TGroupeTitres& g : FGroupes) {
        LierGrilleAdaptateur(*g.Grille, *g.Adaptateur);
        g.Lignes = std::make_unique<TGrilleBrouillons>(
            *this, *g.Adaptateur,
            TGrilleBrouillons::Operations<TTitre>(
                *this, &TCacheQelPaie::GetTitres, &TServiceQelPaieAbstrait::SauverTitre,
                &TServiceQelPaieAbstrait::AjouterTitre, &TServiceQelPaieAbstrait::SupprimerTitre, g.Copie));
        g.Lignes->SurChangement = [this] { MajBoutons(); };
    }
}

// The adapters are emptied in the destructor's body, while the members, and so each group's row
// helper, are still alive.
TFrameTitreDsn::~TFrameTitreDsn()
{
    for (TGroupeTitres& g : FGroupes)
        g.Adaptateur->Vider();
}

void TFrameTitreDsn::CreerGroupe(TGroupe Groupe, QWidget* Parent, const QString& Titre, const QString& NomPanel,
                                 const QString& NomGrille, int NbEditables)
{
    TGroupeTitres& g = FGroupes[Groupe];
    g.Boite = new QGroupBox(Titre, Parent);
    g.Boite->setObjectName(NomGrille + QStringLiteral("Groupe"));
    g.Boite->setMinimumHeight(241);
    auto* mise = new QVBoxLayout(g.Boite);
    g.Panel = new QWidget(g.Boite);
    g.Panel->setObjectName(NomPanel);
    auto* boutons = new QHBoxLayout(g.Panel);
    boutons->setContentsMargins(0, 0, 0, 0);
    // Drops the leading "Panel", so "PanelBspce" gives "Bspce" and the action is named
    // "ActionAjouterBspce". In the same way mid(11) below drops "QELLiveGrid" to name the adapter.
    // A caller must keep these two prefixes.
    const QString suffixe = NomPanel.mid(5);
    g.ActionAjouter = CreerAction(QStringLiteral("ActionAjouter") + suffixe, QStringLiteral("Ajouter"),
                                  QStringLiteral("Ajouter"), 44, [this, Groupe] { Ajouter(Groupe); });
    g.ActionSupprimer = CreerAction(QStringLiteral("ActionSupprimer") + suffixe, QStringLiteral("Supprimer"),
                                    QStringLiteral("Supprimer"), 31, [this, Groupe] { Supprimer(Groupe); });
    g.ActionSupprimer->setEnabled(false);
    CreerBouton(g.Panel, QStringLiteral("XPBitBtnAjouter") + suffixe, g.ActionAjouter)
        ->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    CreerBouton(g.Panel, QStringLiteral("XPBitBtnSupprimer") + suffixe, g.ActionSupprimer)
        ->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    boutons->addStretch();
    mise->addWidget(g.Panel);
    auto* panelGrille = new QWidget(g.Boite);
    panelGrille->setLayout(new QVBoxLayout);
    panelGrille->layout()->setContentsMargins(0, 0, 0, 0);
    // g.Adaptateur is an output here: CreerGrille sets it, and the constructor dereferences it
    // right after the groups are made.
    g.Grille = CreerGrille(panelGrille, NomGrille, QStringLiteral("AdapterBindSource") + NomGrille.mid(11),
                           TTitre::Descripteur(), g.Adaptateur, NbEditables);
    mise->addWidget(panelGrille, 1);
    Parent->layout()->addWidget(g.Boite);
}

// The declaration is compared before anything is changed, so a mismatch throws and leaves the
// frame as it was loaded before.
void TFrameTitreDsn::ChargerFrame(TCacheQelPaie& Cache, TDeclarationSalarie& Salarie, TDsnDossier& Dsn)
{
    if (Salarie.DsnId() != Dsn.Id())
        throw Exception(MessageDsnIncoherente);
    Charger(Cache, Dsn);
    FSalarie = &Salarie;
    const auto& titres = Cache.GetTitres(Salarie.DsnId());
    for (int k = 0; k < NombreGroupes; ++k) {
        TGroupeTitres& g = FGroupes[k];
        const QString type = TypeDuGroupe(static_cast<TGroupe>(k));
        // The cache gives the titles of the whole declaration, so both tests are needed: the
        // employee, then the type of the group.
        auto copie = titres.SousEnsemble([&Salarie, &type](const TTitre& T) {
            return T.DeclarationSalarieId() == Salarie.Id() && T.TypeTitreStr() == type;
        });
        // The raw pointer has to be taken before the move on the next line, which leaves the local
        // pointer null.
        g.Copie = copie.get();
        g.Adaptateur->SetListe(std::move(copie));
        g.Panel->setEnabled(!LectureSeule());
    }
    // Only these two groups have a code in column 0; for the warrants that column is Nombre. The
    // try sits inside the loop, so a failure for one rubric does not stop the other from loading.
    for (const auto& [groupe, rubrique] :
         {std::pair{ActionsGratuites, RubriqueCtxActions}, std::pair{StockOptions, RubriqueCtxStockOptions}}) {
        try {
            TListeValeurDSN::ChargerListeLiveGrid(*FGroupes[groupe].Grille, 0, Cache, rubrique, Dsn.Phase());
        } catch (const Exception&) {
            // A reference without the rubric's values: the codes show as they are.
        }
    }
    MajBoutons();
}

void TFrameTitreDsn::Valider()
{
    // A group whose adapter is not active is skipped. An exception from one group leaves the
    // following ones unposted.
    for (TGroupeTitres& g : FGroupes)
        if (g.Adaptateur->Actif())
            g.Lignes->Valider();
}

void TFrameTitreDsn::MajBoutons()
{
    const bool modifiable = !LectureSeule();
    for (TGroupeTitres& g : FGroupes) {
        g.ActionAjouter->setEnabled(modifiable);
        g.ActionSupprimer->setEnabled(modifiable && g.Adaptateur->Count() > 0);
    }
}

void TFrameTitreDsn::Ajouter(TGroupe Groupe)
{
    TGroupeTitres& g = FGroupes[Groupe];
    // Without a loaded employee the test stops before the helper is called. The callback sets the
    // two values ChargerFrame filters on; a title lacking either would not come back into this
    // grid at the next load.
    if (!FSalarie || !g.Lignes->Ajouter([this, Groupe](TEntiteBase& E) {
            auto& titre = static_cast<TTitre&>(E);
            titre.SetDeclarationSalarieId(FSalarie->Id());
            titre.SetTypeTitreStr(TypeDuGroupe(Groupe));
        }))
        return;
    g.Grille->setFocus();
    // ItemIndex counts list rows from 0 while the grid also counts its heading rows: with one
    // fixed row, item 2 is grid row 3.
    g.Grille->SetCelluleCourante(0, g.Adaptateur->ItemIndex() + g.Grille->FixedRows());
}

void TFrameTitreDsn::Supprimer(TGroupe Groupe)
{
    FGroupes[Groupe].Lignes->Supprimer(Groupe == Bspce ? QuestionSuppressionBon : QuestionSuppressionAction);
}
