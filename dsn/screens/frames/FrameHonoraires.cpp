/*
 * Edits the fee beneficiaries of a declaration: a list, a form for the current one and three grids
 * of fees. The list works on the cache's own rows, while each fee grid works on a subset sharing
 * its rows with the cache, so fees added or deleted are carried over to both. Leaving a
 * beneficiary runs Valider, which copies the form into it and stores it; arriving runs
 * ChargerBeneficiaire, which refills the form and the subsets. Fees need a beneficiary with a
 * stored id, so EditCleExit stores a new one as soon as its identity is complete.
 */
#include "dsn/screens/frames/FrameHonoraires.h"

#include "dsn/model/widgets/ListeValeurDsn.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The rubrics whose values fill the code column of the fee grids, one for each group.
const QString RubriqueRemunerations = QStringLiteral("S89.G00.43.001");
const QString RubriqueAvantages = QStringLiteral("S89.G00.33.001");
const QString RubriqueIndemnites = QStringLiteral("S89.G00.35.001");

// Indemnites falls under default, here and in the two functions below. A further group would need
// its own case in all three, or it would silently pass for an indemnity.
QString Rubrique(TFrameHonoraires::TGroupe Groupe)
{
    switch (Groupe) {
    case TFrameHonoraires::Remunerations: return RubriqueRemunerations;
    case TFrameHonoraires::Avantages: return RubriqueAvantages;
    default: return RubriqueIndemnites;
    }
}

} // namespace

// The same mapping stamps a fee in AjouterHonoraire and filters it in ChargerBeneficiaire, so a
// fee comes back in the grid where it was entered.
TTypeHonoraire TFrameHonoraires::TypeDuGroupe(TGroupe Groupe)
{
    switch (Groupe) {
    case Remunerations: return TTypeHonoraire::Remunerations;
    case Avantages: return TTypeHonoraire::AvantagesEnNature;
    default: return TTypeHonoraire::PriseEnChargeIndemnites;
    }
}

// Completes the deletion question, as in "Voulez-vous supprimer cette rémunération ?".
QString TFrameHonoraires::ObjetDuGroupe(TGroupe Groupe)
{
    switch (Groupe) {
    case Remunerations: return QStringLiteral("cette rémunération");
    case Avantages: return QStringLiteral("cet avantage en nature");
    default: return QStringLiteral("cette prise en charge des indemnités");
    }
}

// Identity used to compare beneficiaries across declarations, regardless of case and outer spaces.
// " NOM " and "Prenom" without numbers give "nom;prenom;;". The company name takes no part:
// companies are told apart by SIREN and NIC.
QString TFrameHonoraires::CleBeneficiaire(const TBeneficiaireHonoraire& B)
{
    QStringList parties;
    for (const QString& p : {B.Nom(), B.Prenom(), B.Siren(), B.Nic()})
        parties << p.trimmed().toLower();
    return parties.join(u';');
}

TFrameHonoraires::TFrameHonoraires(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameHonoraires"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(0, 0, 0, 0);
    AjouterEntete(mise, QStringLiteral("Honoraires"));
    auto* defilement = new QScrollArea(this);
    defilement->setObjectName(QStringLiteral("ScrollBox"));
    // Lets the content follow the width of the scroll area instead of keeping its own size.
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    auto* contenu = new QWidget(defilement);
    auto* miseContenu = new QVBoxLayout(contenu);
    miseContenu->setContentsMargins(4, 4, 4, 4);
    defilement->setWidget(contenu);
    mise->addWidget(defilement, 1);

    // 1. The beneficiaries' buttons.
    QWidget* panel = PanelBoutons(contenu, QStringLiteral("PanelBoutonsBeneficiaire"));
    FActionAjouter = CreerAction(QStringLiteral("MenuItemAjouterBeneficiaire"), QStringLiteral("Ajouter"),
                                 QStringLiteral("Ajouter un bénéficiaire"), 44, [this] { AjouterBeneficiaire(); });
    FActionInclure =
        CreerAction(QStringLiteral("MenuItemInclureBeneficiaire"), QStringLiteral("Inclure un bénéficiaire existant"),
                    QStringLiteral("Inclure un bénéficiaire existant"), 33, [this] { InclureBeneficiaireExistant(); });
    FActionSupprimer =
        CreerAction(QStringLiteral("MenuItemSupprimerBeneficiaire"), QStringLiteral("Supprimer"),
                    QStringLiteral("Supprimer le bénéficiaire"), 31, [this] { SupprimerBeneficiaire(); });
    for (const auto& [nom, action] : {std::pair{QStringLiteral("XPBitBtnAjouterBeneficiaire"), FActionAjouter},
                                      std::pair{QStringLiteral("XPBitBtnInclureBeneficiaire"), FActionInclure},
                                      std::pair{QStringLiteral("XPBitBtnSupprimerBeneficiaire"), FActionSupprimer}})
        CreerBouton(panel, nom, action)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The cast relies on PanelBoutons giving its panel a QHBoxLayout.
    static_cast<QHBoxLayout*>(panel->layout())->addStretch();
    miseContenu->addWidget(panel);

    // 2. The beneficiaries, bound to the cache's own list.
    auto* panelListe = new QWidget(contenu);
    panelListe->setLayout(new QVBoxLayout);
    panelListe->layout()->setContentsMargins(0, 0, 0, 0);
    FGrilleBeneficiaires = CreerGrille(panelListe, QStringLiteral("QELLiveGridListeBeneficiaires"),
                                       QStringLiteral("AdapterBindSourceBeneficiaires"),
                                       TBeneficiaireHonoraire::Descripteur(), FAdaptateurBeneficiaires, 0);
    // The label is computed: the column names no property.
    FAdaptateurBeneficiaires->AjouterColonne(QString(), QStringLiteral("Nom et prénom"), 200);
    FAdaptateurBeneficiaires->SurTexteNonLie = [](const TEntiteBase& E, int) { return E.LibAffichage(); };
    LierGrilleAdaptateur(*FGrilleBeneficiaires, *FAdaptateurBeneficiaires);
    FGrilleBeneficiaires->setMinimumHeight(110);
    FGrilleBeneficiaires->setMaximumHeight(160);
    // The menu offers adding and deleting; including an existing beneficiary is left to its
    // button.
    MenuGrille(this, FGrilleBeneficiaires, QStringLiteral("PopupMenuBeneficiaires"),
               {FActionAjouter, FActionSupprimer});
    miseContenu->addWidget(panelListe);
    TAdaptateurListeEntites& a = *FAdaptateurBeneficiaires;
    // Valider may have changed the label of the row just left, so the list is refreshed now that
    // the move is over. The form is then filled from the row arrived at.
    a.SurApresDefilement = [this](TAdaptateurListeEntites& A) {
        if (FRefreshBeneficiaireNecessaire)
            A.Refresh();
        ChargerBeneficiaire(Courant());
    };
    // Whatever caused the refresh, the list is up to date, so a pending one is dropped.
    a.SurApresRafraichir = [this](TAdaptateurListeEntites&) {
        FRefreshBeneficiaireNecessaire = false;
        MajBoutons();
    };
    // Valider's exception is thrown again after the refresh; swallowing it would let the move go
    // on and the typed values be replaced.
    a.SurAvantDefilement = [this](TAdaptateurListeEntites& A) {
        try {
            Valider();
        } catch (...) {
            // The move is refused: the list shows its rows as they are.
            A.Refresh();
            throw;
        }
    };

    // 3. The current beneficiary.
    FGroupBeneficiaire = new QGroupBox(QStringLiteral("Bénéficiaire"), contenu);
    FGroupBeneficiaire->setObjectName(QStringLiteral("GroupBoxBeneficiaire"));
    auto* grille = new QGridLayout(FGroupBeneficiaire);
    FEditNom = CreerEdit(QStringLiteral("EditNom"), 80);
    FEditPrenom = CreerEdit(QStringLiteral("EditPrenom"), 40);
    FEditRaisonSociale = CreerEdit(QStringLiteral("EditRaisonSociale"), 60);
    FEditQualite = CreerEdit(QStringLiteral("EditQualite"), 40);
    FEditSiren = CreerEdit(QStringLiteral("EditSIREN"), 9);
    FEditNic = CreerEdit(QStringLiteral("EditNIC"), 5);
    FEditVoie = CreerEdit(QStringLiteral("EditVoie"), 50);
    FEditCplt = CreerEdit(QStringLiteral("EditCplt"), 50);
    FEditDistrib = CreerEdit(QStringLiteral("EditDistrib"), 50);
    FEditCP = CreerEdit(QStringLiteral("EditCP"), 5);
    FEditCodeInsee = CreerEdit(QStringLiteral("EditCodeInsee"), 5);
    FEditVille = CreerEdit(QStringLiteral("EditVille"), 50);
    FEditDistributionEtranger = CreerEdit(QStringLiteral("EditDistributionEtranger"), 50);
    FPays = new TQELEditChoixListe(FGroupBeneficiaire);
    FPays->setObjectName(QStringLiteral("QELEditChoixListePays"));
    FPays->SetNomFenetre(QStringLiteral("Sélection"));
    FPays->SetAfficherBouttonEffacer(true);
    FComboTauxReduit = new QComboBox(FGroupBeneficiaire);
    FComboTauxReduit->setObjectName(QStringLiteral("ComboBoxTauxReduit"));
    FEditTva = new TEditMonnaie(FGroupBeneficiaire);
    FEditTva->setObjectName(QStringLiteral("EditMonnaieTva"));
    FEditTva->setMaxLength(22);
    FEditTva->setToolTip(TEditMonnaie::AideCalculatrice);
    FEditTva->SetVideAZero(false);
    FEditMillesime = CreerEdit(QStringLiteral("EditMillesime"), 11);
    // The validator restricts typing to whole numbers from 0 to 99999999, but the field can still
    // be left empty; the conversion itself takes place in Valider.
    FEditMillesime->setValidator(new QIntValidator(0, 99999999, FEditMillesime));

    // The label takes its name from its field, "LabelEditNom" for EditNom, and as a buddy passes
    // its shortcut focus to it.
    const auto etiquette = [this](const QString& Texte, QWidget* Pour) {
        auto* l = new QLabel(Texte, FGroupBeneficiaire);
        l->setObjectName(QStringLiteral("Label") + Pour->objectName());
        l->setBuddy(Pour);
        return l;
    };
    // One row of the four-column form: label and field on the left, and the same on the right
    // unless Droite is null, which leaves columns 2 and 3 empty.
    const auto ligne = [&](int Rang, const QString& TexteGauche, QWidget* Gauche, const QString& TexteDroite,
                           QWidget* Droite) {
        grille->addWidget(etiquette(TexteGauche, Gauche), Rang, 0);
        grille->addWidget(Gauche, Rang, 1);
        if (Droite) {
            grille->addWidget(etiquette(TexteDroite, Droite), Rang, 2);
            grille->addWidget(Droite, Rang, 3);
        }
    };
    ligne(0, QStringLiteral("Nom"), FEditNom, QStringLiteral("Prenom"), FEditPrenom);
    ligne(1, QStringLiteral("Raison sociale"), FEditRaisonSociale, QStringLiteral("Profession ou qualité"),
          FEditQualite);
    ligne(2, QStringLiteral("SIREN"), FEditSiren, QStringLiteral("NIC"), FEditNic);
    ligne(3, QStringLiteral("Numéro et libellé de la voie"), FEditVoie, QString(), nullptr);
    ligne(4, QStringLiteral("Complément d'adresse"), FEditCplt, QStringLiteral("Service de distribution"),
          FEditDistrib);
    {
        // Postcode and INSEE code share the left cell.
        auto* cp = new QWidget(FGroupBeneficiaire);
        auto* miseCp = new QHBoxLayout(cp);
        miseCp->setContentsMargins(0, 0, 0, 0);
        // Laying out the two edits here makes them children of this cell and no longer of the
        // group box, which matters to ViderEdits.
        miseCp->addWidget(FEditCP);
        miseCp->addWidget(etiquette(QStringLiteral("Code Insee"), FEditCodeInsee));
        miseCp->addWidget(FEditCodeInsee);
        miseCp->addStretch();
        grille->addWidget(etiquette(QStringLiteral("Code Postal"), FEditCP), 5, 0);
        grille->addWidget(cp, 5, 1);
        grille->addWidget(etiquette(QStringLiteral("Ville"), FEditVille), 5, 2);
        grille->addWidget(FEditVille, 5, 3);
    }
    ligne(6, QStringLiteral("Code de distribution à l'étranger"), FEditDistributionEtranger, QStringLiteral("Pays"),
          FPays);
    ligne(7, QStringLiteral("Taux réduit ou dispense de retenu à la source"), FComboTauxReduit,
          QStringLiteral("Montant TVA droits d'auteurs"), FEditTva);
    ligne(8, QStringLiteral("Millésime de rattachement"), FEditMillesime, QString(), nullptr);
    // The field columns share the spare width; the label columns keep to their text.
    grille->setColumnStretch(1, 1);
    grille->setColumnStretch(3, 1);
    miseContenu->addWidget(FGroupBeneficiaire);
    // These are the five fields VerifierIdentite reads, so these are the ones whose entry can find
    // an identity completed.
    for (QLineEdit* cle : {FEditNom, FEditPrenom, FEditRaisonSociale, FEditNic, FEditSiren})
        cle->installEventFilter(this);

    // 4. The three fee groups.
    CreerGroupe(Remunerations, contenu, QStringLiteral("Rémunérations"), QStringLiteral("QELLiveGridRemunerations"),
                QStringLiteral("Type de rémunération"), QString());
    CreerGroupe(Avantages, contenu, QStringLiteral("Avantages en nature"), QStringLiteral("QELLiveGridAvantages"),
                QStringLiteral("Type d'avantage en nature"), QStringLiteral("Montant"));
    CreerGroupe(Indemnites, contenu, QStringLiteral("Prise en charge des indemnités"),
                QStringLiteral("QELLiveGridIndemnites"), QStringLiteral("Modalité de prise en charge"), QString());
    miseContenu->addStretch();
    // Starts empty and disabled. It comes after the groups, whose actions it updates, and the null
    // path does not use the cache, which is not there before a load.
    ChargerBeneficiaire(nullptr);
}

TFrameHonoraires::~TFrameHonoraires()
{
    // The beneficiaries' list is the cache's: it stays with the cache.
    FAdaptateurBeneficiaires->Vider();
    // Each subset was moved into its adapter, so it is released through the adapter.
    for (TGroupeHonoraires& g : FGroupes)
        g.Adaptateur->Vider();
}

// The edit is created as a child of the group box, which must therefore exist already; ViderEdits
// finds most of the fields through that parent.
QLineEdit* TFrameHonoraires::CreerEdit(const QString& Nom, int Longueur)
{
    auto* e = new QLineEdit(FGroupBeneficiaire);
    e->setObjectName(Nom);
    e->setMaxLength(Longueur);
    return e;
}

// Builds one fee group: box, buttons, grid, menu and hooks. The three groups differ in their texts
// and in the Groupe value that the lambdas capture.
void TFrameHonoraires::CreerGroupe(TGroupe Groupe, QWidget* Parent, const QString& Titre, const QString& NomGrille,
                                   const QString& EnteteCode, const QString& EnteteMontant)
{
    TGroupeHonoraires& g = FGroupes[Groupe];
    g.Boite = new QGroupBox(Titre, Parent);
    g.Boite->setObjectName(NomGrille + QStringLiteral("Groupe"));
    auto* mise = new QVBoxLayout(g.Boite);
    // Drops the 11 letters of "QELLiveGrid": "QELLiveGridAvantages" leaves "Avantages", which
    // gives "PanelBoutonsAvantages" and the other names.
    const QString suffixe = NomGrille.mid(11);
    QWidget* panel = PanelBoutons(g.Boite, QStringLiteral("PanelBoutons") + suffixe);
    g.ActionAjouter = CreerAction(QStringLiteral("MenuItemAjouter") + suffixe, QStringLiteral("Ajouter"),
                                  QStringLiteral("Ajouter"), 44, [this, Groupe] { AjouterHonoraire(Groupe); });
    g.ActionSupprimer = CreerAction(QStringLiteral("MenuItemSupprimer") + suffixe, QStringLiteral("Supprimer"),
                                    QStringLiteral("Supprimer"), 31, [this, Groupe] { SupprimerHonoraire(Groupe); });
    CreerBouton(panel, QStringLiteral("XPBitBtnAjouter") + suffixe, g.ActionAjouter)
        ->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    CreerBouton(panel, QStringLiteral("XPBitBtnSupprimer") + suffixe, g.ActionSupprimer)
        ->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    static_cast<QHBoxLayout*>(panel->layout())->addStretch();
    mise->addWidget(panel);
    auto* panelGrille = new QWidget(g.Boite);
    panelGrille->setLayout(new QVBoxLayout);
    panelGrille->layout()->setContentsMargins(0, 0, 0, 0);
    // Both columns, code and amount, can be edited.
    g.Grille = CreerGrille(panelGrille, NomGrille, QStringLiteral("AdapterBindSource") + suffixe,
                           THonoraire::Descripteur(), g.Adaptateur, 2);
    g.Grille->setMinimumHeight(100);
    mise->addWidget(panelGrille, 1);
    g.Adaptateur->AjouterColonne(QStringLiteral("Code"), EnteteCode, 400);
    g.Adaptateur->AjouterColonne(QStringLiteral("Montant"), EnteteMontant, 110, Qt::AlignRight | Qt::AlignVCenter);
    // Column 0 takes its choices from the list ChargerFrame loads into the same index.
    g.Grille->AjouterColonne(0, ncChoix);
    g.Grille->AjouterColonne(1, ncMontant);
    LierGrilleAdaptateur(*g.Grille, *g.Adaptateur);
    MenuGrille(this, g.Grille, QStringLiteral("PopupMenu") + suffixe, {g.ActionAjouter, g.ActionSupprimer});
    // A posted row is stored by SauverHonoraire. AjouterHonoraire counts on this hook too, as it
    // calls no service method itself.
    g.Adaptateur->SurApresPost = [this, Groupe](TAdaptateurListeEntites&) { SauverHonoraire(Groupe); };
    g.Adaptateur->SurApresDefilement = [this, Groupe](TAdaptateurListeEntites&) { MajBoutonsGroupe(Groupe); };
    g.Adaptateur->SurApresRafraichir = [this, Groupe](TAdaptateurListeEntites&) { MajBoutonsGroupe(Groupe); };
    // The boxes appear in the order of the CreerGroupe calls, each one being added at the end of
    // the parent's layout.
    Parent->layout()->addWidget(g.Boite);
}

// An adapter that is not active counts as having no beneficiary. MajBoutons depends on this, since
// the constructor already calls it before a list is set.
TBeneficiaireHonoraire* TFrameHonoraires::Courant() const
{
    return FAdaptateurBeneficiaires->Actif() ? FAdaptateurBeneficiaires->CourantDe<TBeneficiaireHonoraire>() : nullptr;
}

// The choice lists are loaded before the form is filled at the end, because a stored code is shown
// by looking it up among those choices. Each load has its own try, so a missing rubric does not
// hold back the others.
void TFrameHonoraires::ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn)
{
    Charger(Cache, Dsn);
    try {
        ChargerComboBox(Cache, RubriqueTauxReduit, *FComboTauxReduit, Dsn.Phase(), true);
    } catch (const Exception&) {
        // A reference without the rubric's values: no rate can be chosen, a
        // stored one stays as it is.
    }
    // A refresh still pending concerned the previous list.
    FRefreshBeneficiaireNecessaire = false;
    FAdaptateurBeneficiaires->SetListe(&Cache.GetBeneficiairesHonoraires(Dsn.Id()));
    for (int k = 0; k < NombreGroupes; ++k) {
        try {
            // Column 0 is the code column in each of the three grids.
            TListeValeurDSN::ChargerListeLiveGrid(*FGroupes[k].Grille, 0, Cache, Rubrique(static_cast<TGroupe>(k)),
                                                  Dsn.Phase());
        } catch (const Exception&) {
            // The codes show as they are.
        }
    }
    try {
        TListeValeurDSN::ChargerListeEditChoixListe(*FPays, Cache, RubriquePays, Dsn.Phase());
    } catch (const Exception&) { }
    // Fills the form for the row that is current in the new list, or clears it when there is none.
    ChargerBeneficiaire(Courant());
}

void TFrameHonoraires::ViderEdits()
{
    // Direct children only: edits that are internal parts of other controls are left to those
    // controls.
    for (QLineEdit* e : FGroupBeneficiaire->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        e->clear();
    // The postcode and INSEE edits sit in their own cell widget, so the search above misses them.
    FEditCodeInsee->clear();
    FEditCP->clear();
    FEditTva->clear();
    FEditMillesime->clear();
    FComboTauxReduit->setCurrentIndex(-1);
    FPays->SetCode(QString());
}

// Writes to the form and leaves the entity alone. That lets InclureBeneficiaireExistant show a
// model here while a different row is current: the values reach that row when Valider reads the
// form.
void TFrameHonoraires::AfficherBeneficiaire(const TBeneficiaireHonoraire& B)
{
    FEditNom->setText(B.Nom());
    FEditPrenom->setText(B.Prenom());
    FEditRaisonSociale->setText(B.RaisonSociale());
    FEditQualite->setText(B.Qualite());
    FEditSiren->setText(B.Siren());
    FEditNic->setText(B.Nic());
    FEditVoie->setText(B.LibVoie());
    FEditCplt->setText(B.CpltLoc());
    FEditDistrib->setText(B.ServiceDistrib());
    FEditCP->setText(B.CodePostal());
    FEditCodeInsee->setText(B.Insee());
    FEditVille->setText(B.Localite());
    FEditDistributionEtranger->setText(B.CodeDistribution());
    FPays->SetCode(B.Pays());
    FComboTauxReduit->setCurrentIndex(IndexValeurComboBox(B.CodeTaux(), *FComboTauxReduit));
    FEditTva->SetMontant(Currency::FromDouble(B.TvaDroitAuteur()));
    FEditMillesime->setText(QString::number(B.Millesime()));
}

// Shows a beneficiary and rebuilds its three fee subsets from the cache's list. Null clears the
// form and the grids and returns before the cache is used.
void TFrameHonoraires::ChargerBeneficiaire(TBeneficiaireHonoraire* Beneficiaire)
{
    MajBoutons();
    if (!Beneficiaire) {
        ViderEdits();
        ViderGroupes();
        return;
    }
    AfficherBeneficiaire(*Beneficiaire);
    const qint64 id = Beneficiaire->Id();
    auto& honoraires = Cache()->GetHonoraires(Dsn()->Id());
    for (int k = 0; k < NombreGroupes; ++k) {
        const TTypeHonoraire type = TypeDuGroupe(static_cast<TGroupe>(k));
        // A beneficiary not stored yet has no fee (its id 0 matches none).
        auto copie = honoraires.SousEnsemble([id, type](const THonoraire& H) {
            return id != 0 && H.BeneficiaireHonoraireId() == id && H.TypeHonoraireNum() == type;
        });
        // The plain pointer is taken before the next line moves the ownership to the adapter.
        // SauverHonoraire needs it to reach the shared rows.
        FGroupes[k].Copie = copie.get();
        FGroupes[k].Adaptateur->SetListe(std::move(copie));
        // Repeated after MajBoutons above, because the current fee depends on the list just set.
        MajBoutonsGroupe(static_cast<TGroupe>(k));
    }
}

void TFrameHonoraires::ViderGroupes()
{
    for (int k = 0; k < NombreGroupes; ++k) {
        // Reset before the adapter lets the subset go, so that Copie does not point to a list that
        // no longer exists.
        FGroupes[k].Copie = nullptr;
        FGroupes[k].Adaptateur->Vider();
        MajBoutonsGroupe(static_cast<TGroupe>(k));
    }
}

// The form is enabled under the same condition as the delete action: an editable declaration and a
// current beneficiary. The fee groups follow, since their buttons depend on that beneficiary too.
void TFrameHonoraires::MajBoutons()
{
    const bool modifiable = !LectureSeule();
    FActionAjouter->setEnabled(modifiable);
    FActionInclure->setEnabled(modifiable);
    const bool supprimable = modifiable && Courant() != nullptr;
    FActionSupprimer->setEnabled(supprimable);
    FGroupBeneficiaire->setEnabled(supprimable);
    for (int k = 0; k < NombreGroupes; ++k)
        MajBoutonsGroupe(static_cast<TGroupe>(k));
}

// A fee refers to its beneficiary by id, so nothing can be added while that id is 0. Deleting also
// needs a current fee.
void TFrameHonoraires::MajBoutonsGroupe(TGroupe Groupe)
{
    TGroupeHonoraires& g = FGroupes[Groupe];
    const TBeneficiaireHonoraire* b = Courant();
    const bool ajout = !LectureSeule() && b && b->Id() != 0;
    g.ActionAjouter->setEnabled(ajout);
    g.ActionSupprimer->setEnabled(ajout && g.Adaptateur->Courant() != nullptr);
}

// Accepts either surname and first name, or company name, SIREN and NIC; a surname with a SIREN
// alone is incomplete, and spaces count as empty. It reads the form, not the entity. Silencieux
// turns the exception into a plain false.
bool TFrameHonoraires::VerifierIdentite(bool Silencieux) const
{
    const auto rempli = [](const QLineEdit* E) { return !E->text().trimmed().isEmpty(); };
    const bool complet = (rempli(FEditNom) && rempli(FEditPrenom))
        || (rempli(FEditRaisonSociale) && rempli(FEditSiren) && rempli(FEditNic));
    if (!complet && !Silencieux)
        throw Exception(MessageIdentite);
    return complet;
}

void TFrameHonoraires::Valider()
{
    // The fee grids are told of the coming change before the beneficiary is handled, even when
    // there is none or the declaration is read-only.
    for (TGroupe g : {Avantages, Indemnites, Remunerations})
        FGroupes[g].Adaptateur->PosChanging();
    TBeneficiaireHonoraire* b = Courant();
    // A read-only declaration's beneficiary is never written back.
    if (!b || LectureSeule())
        return;
    // Throws while the entity is still untouched, so a refused identity changes nothing in it.
    VerifierIdentite(false);
    // Both numbers are read before anything is copied, so that a refused
    // number leaves the beneficiary as it was.
    const double tva = StrToFloat(FEditTva->TexteSansFormat());
    const int millesime = StrToInt(FEditMillesime->text().trimmed());
    // A row still in edition or insertion is posted before the form's values are copied into it.
    const auto etat = FAdaptateurBeneficiaires->Etat();
    if (etat == TAdaptateurListeEntites::TEtat::Edition || etat == TAdaptateurListeEntites::TEtat::Insertion)
        FAdaptateurBeneficiaires->Post();
    b->SetNom(FEditNom->text());
    b->SetPrenom(FEditPrenom->text());
    b->SetRaisonSociale(FEditRaisonSociale->text());
    b->SetQualite(FEditQualite->text());
    b->SetSiren(FEditSiren->text());
    b->SetNic(FEditNic->text());
    b->SetLibVoie(FEditVoie->text());
    b->SetCpltLoc(FEditCplt->text());
    b->SetServiceDistrib(FEditDistrib->text());
    b->SetCodePostal(FEditCP->text());
    b->SetInsee(FEditCodeInsee->text());
    b->SetLocalite(FEditVille->text());
    b->SetCodeDistribution(FEditDistributionEtranger->text());
    b->SetPays(FPays->Code());
    b->SetCodeTaux(ValeurComboBox(*FComboTauxReduit));
    b->SetTvaDroitAuteur(tva);
    b->SetMillesime(millesime);
    // A new beneficiary gets its declaration here; AjouterBeneficiaire does not set it.
    b->SetDsnId(Dsn()->Id());
    // A row that is not flagged as modified makes no service call when it is left.
    if (!b->EstModifie())
        return;
    // Id 0 means not stored yet, so the service adds it; another id is saved in place.
    if (b->Id() != 0)
        Cache()->Service().SauverBeneficiaireHonoraire(*b);
    else
        Cache()->Service().AjouterBeneficiaireHonoraire(*b);
    b->SetEstModifie(false);
    // The refresh is only requested, because Valider also runs just before a move. The hook after
    // the move carries it out, or EditCleExit does.
    FRefreshBeneficiaireNecessaire = true;
}

// Concerns new beneficiaries alone; a stored one waits for Valider to be called on a move or
// another action. The silent check keeps a half-typed identity from raising a message each time a
// field is entered.
void TFrameHonoraires::EditCleExit()
{
    const TBeneficiaireHonoraire* b = Courant();
    if (LectureSeule() || !b || b->Id() != 0 || !VerifierIdentite(true))
        return;
    Valider();
    // Shows the new label in the list; the fee buttons can then open, as they depend on the
    // beneficiary's id.
    FAdaptateurBeneficiaires->Refresh();
    MajBoutons();
}

// The test happens on entering a field, not on leaving it: with surname and first name typed, a
// click into the company name stores the beneficiary. The event is then passed on, so the field
// still reacts normally.
bool TFrameHonoraires::eventFilter(QObject* Objet, QEvent* Evenement)
{
    // A click (or the focus) into one of the five key edits stores a new
    // beneficiary whose identity became complete.
    if ((Evenement->type() == QEvent::MouseButtonPress || Evenement->type() == QEvent::FocusIn)
        && qobject_cast<QLineEdit*>(Objet))
        Executer([this] { EditCleExit(); });
    return TFrameBlocDsn::eventFilter(Objet, Evenement);
}

// The current beneficiary is validated first: if it is refused, the exception skips Append and no
// row is added.
void TFrameHonoraires::AjouterBeneficiaire()
{
    Executer([this] {
        Valider();
        FAdaptateurBeneficiaires->Append();
    });
}

void TFrameHonoraires::InclureBeneficiaireExistant()
{
    Executer([this] {
        Valider();
        // The list is requested from the service once and kept for later calls. The separate flag
        // also covers a null answer, which would otherwise be requested again each time.
        if (!FListeRechercheLue) {
            FListeRecherche = Cache()->Service().RecupListeRechercheBeneficiaireHonoraire();
            FListeRechercheLue = true;
        }
        // Keys of the beneficiaries already in this declaration, which are not offered again.
        QSet<QString> dejaLa;
        for (const auto& b : Cache()->GetBeneficiairesHonoraires(Dsn()->Id()))
            dejaLa.insert(CleBeneficiaire(*b));
        QStringList lignes;
        if (FListeRecherche)
            for (const auto& b : *FListeRecherche) {
                const QString cle = CleBeneficiaire(*b);
                // Each line has the form key=label, such as "nom;prenom;;=" followed by the label.
                // The key is what comes back from the choice.
                if (!dejaLa.contains(cle))
                    lignes << cle + u'=' + b->LibAffichage();
            }
        if (lignes.isEmpty()) {
            QelMessageDlg::Afficher(MessageAucunExistant, mtInformation, mbOK, 0, 0, this);
            return;
        }
        TFormChoixListe choix(this);
        choix.setWindowTitle(QStringLiteral("Sélectionner"));
        if (choix.AfficherFeuille(lignes, true) != 1)
            return;
        // The chosen key is looked up again in the search list; if several entries share it, the
        // first one is taken.
        const QString cle = choix.Valeur();
        const TBeneficiaireHonoraire* modele = nullptr;
        for (const auto& b : *FListeRecherche)
            if (CleBeneficiaire(*b) == cle) {
                modele = b.get();
                break;
            }
        // The row is appended once the model is known, so a cancelled or unmatched choice leaves
        // no blank row behind.
        if (!modele || !FAdaptateurBeneficiaires->Append())
            return;
        // The model fills the form, and EditCleExit copies the form into the new row and stores
        // it. If the model's identity is incomplete the row stays unstored, open for the user to
        // finish.
        AfficherBeneficiaire(*modele);
        EditCleExit();
    });
}

void TFrameHonoraires::SupprimerBeneficiaire()
{
    TBeneficiaireHonoraire* b = Courant();
    if (!b || QelMessageDlg::Afficher(QuestionSuppressionBeneficiaire, mtConfirmation, mbYesNo, 0, 0, this) == mrNo)
        return;
    Executer([this, b] {
        if (b->Id() != 0) {
            Cache()->Service().SupprimerBeneficiaireHonoraire(*b);
            // The service deleted its fees: the cache forgets them too.
            auto& honoraires = Cache()->GetHonoraires(Dsn()->Id());
            // Runs backwards because a deletion shifts the rows after it: going forwards, removing
            // row 2 would bring row 3 to its place and the loop would skip it.
            for (int i = honoraires.Count() - 1; i >= 0; --i)
                if (honoraires.Items(i)->BeneficiaireHonoraireId() == b->Id())
                    honoraires.Delete(i);
        }
        // The fee grids let go of their rows before the beneficiary that owns them leaves the
        // list.
        ViderGroupes();
        // The row leaves the cache's list; the next one is shown (a delete
        // runs no validation of the row it leaves).
        FAdaptateurBeneficiaires->Delete();
        ChargerBeneficiaire(Courant());
    });
}

// Does nothing without a stored beneficiary, whose id the fee must carry.
void TFrameHonoraires::AjouterHonoraire(TGroupe Groupe)
{
    TGroupeHonoraires& g = FGroupes[Groupe];
    const TBeneficiaireHonoraire* b = Courant();
    if (!b || b->Id() == 0 || LectureSeule())
        return;
    Executer([&g, b, Groupe] {
        if (!g.Adaptateur->Append())
            return;
        auto* h = g.Adaptateur->CourantDe<THonoraire>();
        // Group and owner are set before Post, whose hook stores the fee at once. Without them
        // ChargerBeneficiaire's filter would not find it again.
        h->SetTypeHonoraireNum(TypeDuGroupe(Groupe));
        h->SetBeneficiaireHonoraireId(b->Id());
        // The fee is thus stored before its code and amount are entered; those later edits are
        // saved as changes to an existing row.
        g.Adaptateur->Post();
    });
    g.Grille->setFocus();
}

// Runs after each post in a fee grid. Unmodified rows and read-only declarations are not written,
// but the buttons are renewed in any case.
void TFrameHonoraires::SauverHonoraire(TGroupe Groupe)
{
    THonoraire* h = FGroupes[Groupe].Adaptateur->CourantDe<THonoraire>();
    if (h && h->EstModifie() && !LectureSeule()) {
        if (h->Id() != 0) {
            Cache()->Service().SauverHonoraire(*h);
        } else {
            // A new fee must also join the cache's list, from which the subsets are rebuilt:
            // otherwise it would be gone from the grid on coming back to this beneficiary.
            Cache()->Service().AjouterHonoraire(*h);
            // The copy shares its rows with the cache's list, which gains it.
            if (TQelListe<THonoraire>* copie = FGroupes[Groupe].Copie)
                for (int i = 0; i < copie->Count(); ++i)
                    if (copie->Items(i) == h)
                        Cache()->GetHonoraires(Dsn()->Id()).Add(copie->Partage(i));
        }
        // Cleared after the service call, so an exception there leaves the fee marked as still to
        // be saved.
        h->SetEstModifie(false);
    }
    MajBoutonsGroupe(Groupe);
}

void TFrameHonoraires::SupprimerHonoraire(TGroupe Groupe)
{
    TGroupeHonoraires& g = FGroupes[Groupe];
    THonoraire* h = g.Adaptateur->CourantDe<THonoraire>();
    if (!h)
        return;
    if (QelMessageDlg::Afficher(QStringLiteral("Voulez-vous supprimer %1 ?").arg(ObjetDuGroupe(Groupe)), mtConfirmation,
                                mbYesNo, 0, 0, this)
        == mrNo)
        return;
    // The question has been answered by now, and h is still the fee that was current when it was
    // asked.
    Executer([this, &g, h] {
        // A fee without a stored id is unknown to the service and only leaves the lists.
        if (h->Id() > 0)
            Cache()->Service().SupprimerHonoraire(*h);
        // The copy keeps the row alive until it leaves the grid.
        Cache()->GetHonoraires(Dsn()->Id()).Extract(h);
        // Comes last: it drops the row from the subset, after which h must no longer be used.
        g.Adaptateur->Delete();
    });
}
