/*
 * Shows and edits one contract of a declaration, its controls largely driven by the table
 * Liaisons(), which ties a control to a property, a kind and a group box. The constructor builds
 * tabs, groups and controls; ChargerFrame binds a contract and fills them; Valider reads them back
 * and saves what changed. Afficher and Relire are the two halves of that trip, with matching cases
 * for each TSorte: a kind added to one needs the other. The declaration's nature and phase decide
 * which tabs show. The contract and the previously declared data are held by plain pointers and
 * owned elsewhere.
 */
#include "dsn/screens/frames/FrameContrat.h"

#include "dsn/model/cache/Dsn.h"
#include "dsn/model/cache/IndexReferences.h"
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "dsn/screens/frames/FrameModifContratDSN.h"
#include "dsn/screens/frames/GrilleBrouillons.h"
#include "dsn/screens/navigation/SegmentComposant.h"
#include "foundation/runtime/Exception.h"
#include "ui/controls/EditDate.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/controls/TexteLigne.h"
#include "ui/stringgrids/FormChoixListe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>

namespace {

// A field's caption under the name that the navigation from a control
// result paints red; a field that no rubric leads to keeps "Label" and its
// control's name.
QString NomLibelle(const QString& Controle)
{
    // The first match wins. The search is limited to three blocks, since the table also serves
    // controls outside the contract. Without a match, EditDateFin would give LabelEditDateFin.
    for (const TSegmentComposant& s : TableSegmentComposant()) {
        const QLatin1String chemin(s.Segment);
        const QLatin1String libelle(s.Comp.LabelComp);
        const bool duContrat = chemin.startsWith(QLatin1String("S21.G00.40"))
            || chemin.startsWith(QLatin1String("S21.G00.62")) || chemin.startsWith(QLatin1String("S21.G00.86"));
        if (duContrat && Controle == QLatin1String(s.Comp.Composant) && libelle.startsWith(QLatin1String("Label")))
            return QString(libelle);
    }
    return QStringLiteral("Label") + Controle;
}

// The tabs, in order: sheet name and caption.
const std::pair<const char*, const char*> OngletsContrat[] = {
    {"TabSheetSignaletique", "Signalétique"},
    {"TabSheetFonctionPublique", "Fonction publique"},
    {"TabSheetOrganisme", "Organisme"},
    {"TabSheetFinContrat", "Fin de contrat"},
    {"TabSheetSuspension", "Autre suspension contrat"},
    {"TabSheetPreavis", "Préavis de fin de contrat"},
    {"TabSheetModifContrat", "Modification de contrat"},
    {"TabSheetRisques", "Risques"},
    {"TabSheetDivers", "Divers"},
    {"TabSheetAnciennete", "Ancienneté"},
    {"TabSheetLigneService", "Lignes de service"},
    {"TabSheetDonneesPreceDecl", "Données précéd. déclarées"},
};

// The group boxes of the tabs: tab, name, caption.
const std::tuple<const char*, const char*, const char*> GroupesContrat[] = {
    {"TabSheetSignaletique", "GroupBoxSignal", "Signalétique"},
    {"TabSheetFonctionPublique", "GroupBoxFP", "Fonction publique"},
    {"TabSheetOrganisme", "GroupBoxAssur", " Assurance chômage - Régime public "},
    {"TabSheetOrganisme", "GroupBoxRetraiteComp", " Retraites complémentaires "},
    {"TabSheetOrganisme", "GroupBoxAffilRetraiteATort", " Affiliation à tort à un régime de retraite complémentaire "},
    {"TabSheetOrganisme", "GroupBoxPrev", " Prévoyances / Mutuelles / Assurances "},
    {"TabSheetFinContrat", "GroupBoxCTFini", "Fin de contrat"},
    {"TabSheetRisques", "GroupBoxVieillesse", " Vieillesse "},
    {"TabSheetRisques", "GroupBoxMaladie", " Maladie "},
    {"TabSheetRisques", "GroupBoxAccTravail", " Accident de travail "},
    {"TabSheetDivers", "GroupBoxPenibilite", "Compte professionnel de prévention"},
    {"TabSheetDivers", "GroupBoxSpectacle", "Spectacle"},
};

// The "..." buttons beside the work-place combos.
QString BoutonLieuTravail(const QString& Combo)
{
    // ComboBoxLieuTvl alone gets the first name, by which AppliquerOnglets later finds the button
    // to show or hide it.
    return Combo == u"ComboBoxLieuTvl" ? QStringLiteral("XPBitBtnLieuTravail") : QStringLiteral("XPBitBtnEtabUtil");
}

// Turns a binding's property name into the contract's descriptor. An unknown name throws, so a
// mistake in the table shows as soon as the binding is displayed or read back.
const TDescripteurPropriete& Propriete(const TFrameContrat::TLiaison& L)
{
    const TDescripteurPropriete* p = TDeclarationContrat::Descripteur().Propriete(QLatin1String(L.Propriete));
    if (!p)
        throw Exception(QStringLiteral("Propriété inconnue du contrat : %1").arg(QLatin1String(L.Propriete)));
    return *p;
}

// The accessors are held in a variant, and V must be exactly the type stored there: nothing
// converts between number types. A qint32 property asked for as double throws, so a binding's
// TSorte must agree with the type of its property.
template <class V>
const TAccesseur<V>& Accesseur(const TFrameContrat::TLiaison& L)
{
    const auto* a = std::get_if<TAccesseur<V>>(&Propriete(L).Accesseurs);
    if (!a)
        throw Exception(QStringLiteral("Type inattendu pour la propriété %1").arg(QLatin1String(L.Propriete)));
    return *a;
}

template <class V>
V Lire(const TFrameContrat::TLiaison& L, const TDeclarationContrat& Dc)
{
    return Accesseur<V>(L).Lire(Dc);
}

template <class V>
void Ecrire(const TFrameContrat::TLiaison& L, TDeclarationContrat& Dc, const V& Valeur)
{
    Accesseur<V>(L).Ecrire(Dc, Valeur);
}

// Currency counts ten-thousandths in an integer: 12.345 becomes 123450. Rounding to the nearest
// keeps a product that falls just under a whole number from losing a unit. Relire compares through
// this same conversion, so both sides round alike.
Currency VersMontant(double Valeur)
{
    return Currency::FromRaw(std::llround(Valeur * 10000.0));
}

} // namespace

TFrameContrat::TFrameContrat(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameContrat"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);

    FPanelEntete = new QWidget(this);
    FPanelEntete->setObjectName(QStringLiteral("PanelEntete"));
    auto* entete = new QHBoxLayout(FPanelEntete);
    entete->setContentsMargins(0, 0, 0, 0);
    FLabelEntete = new QLabel(QStringLiteral("Contrat"), FPanelEntete);
    FLabelEntete->setObjectName(QStringLiteral("LabelEnteteContrat"));
    QFont police = FLabelEntete->font();
    police.setBold(true);
    FLabelEntete->setFont(police);
    entete->addWidget(FLabelEntete, 1);
    FActionAnnuler =
        CreerAction(QStringLiteral("ActionAnnulerSaisie"), QStringLiteral("Annuler la saisie"),
                    QStringLiteral("Annuler l'ensemble des saisies du contrat"), 34, [this] { AnnulerSaisie(); });
    CreerBouton(FPanelEntete, QStringLiteral("XPBitBtnAnnulerSaisie"), FActionAnnuler);
    mise->addWidget(FPanelEntete);

    FScrollBox = new QScrollArea(this);
    FScrollBox->setObjectName(QStringLiteral("ScrollBoxContrat"));
    FScrollBox->setWidgetResizable(true);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    auto* client = new QWidget(FScrollBox);
    auto* miseClient = new QVBoxLayout(client);
    miseClient->setContentsMargins(0, 0, 0, 0);
    FCheckBoxExclure = new QCheckBox(QStringLiteral("Exclure de la DSN"), client);
    FCheckBoxExclure->setObjectName(QStringLiteral("CheckBoxExclureContrat"));
    // The signal also fires when the code changes the box, so a load can pass through here;
    // FChargementEnCours tells the handler so.
    connect(FCheckBoxExclure, &QCheckBox::toggled, this,
            [this] { Executer([this] { CheckBoxExclureContratClick(); }); });
    miseClient->addWidget(FCheckBoxExclure);
    FPageControl = new QTabWidget(client);
    FPageControl->setObjectName(QStringLiteral("PageControlContrat"));
    miseClient->addWidget(FPageControl, 1);
    FScrollBox->setWidget(client);
    mise->addWidget(FScrollBox, 1);

    // Must exist before CreerLiaisons, which puts this one action behind the button of each
    // work-place combo.
    FActionLieux = CreerAction(QStringLiteral("ActionLieuxTravail"), QStringLiteral("..."),
                               QStringLiteral("Gestion des lieux de travail ..."), 49, [this] { GererLieuxTravail(); });
    // The order is fixed: the tabs go into FPageControl, the bindings go into the groups made with
    // the tabs, and EditDateFin, connected below, exists only once the bindings are created.
    CreerOnglets();
    CreerLiaisons();
    connect(EditDateFin(), &QLineEdit::textChanged, this, [this] { Executer([this] { EditDateFinChange(); }); });
}

TFrameContrat::~TFrameContrat()
{
    // The grids let their rows go before the draft helpers do, no grid
    // loaded again meanwhile: the declaration and its cache are not the
    // frame's, and may be gone.
    const std::initializer_list<TSousBloc*> blocs = {&FPrev,    &FRetraiteComp, &FATort,      &FSuspension,
                                                     &FPreavis, &FAnciennete,   &FPenibilite, &FLignesService};
    // Two passes, not one: the callbacks of all the blocks are cut before the first adapter is
    // emptied, so emptying one block cannot set off another's. Either pointer may be null and is
    // tested.
    for (TSousBloc* b : blocs)
        if (b->Lignes)
            b->Lignes->SurChangement = nullptr;
    for (TSousBloc* b : blocs)
        if (b->Adaptateur)
            b->Adaptateur->Vider();
}

QWidget* TFrameContrat::CreerOnglet(const QString& Nom, const QString& Titre)
{
    auto* page = new QWidget(FPageControl);
    page->setObjectName(Nom);
    auto* mise = new QVBoxLayout(page);
    mise->setContentsMargins(4, 4, 4, 4);
    FPageControl->addTab(page, Titre);
    // Pages are later found by name and turned into a position with indexOf, so the order of
    // OngletsContrat can change without touching the visibility rules.
    FOnglets.insert(Nom, page);
    return page;
}

QGroupBox* TFrameContrat::CreerGroupe(QWidget* Onglet, const QString& Nom, const QString& Titre)
{
    auto* groupe = new QGroupBox(Titre, Onglet);
    groupe->setObjectName(Nom);
    auto* grille = new QGridLayout(groupe);
    // The four columns are caption, control, caption, control. Only the control columns, 1 and 3,
    // take the spare width.
    grille->setColumnStretch(1, 1);
    grille->setColumnStretch(3, 1);
    Onglet->layout()->addWidget(groupe);
    FGroupes.insert(Nom, groupe);
    FGrillesGroupes.insert(Nom, grille);
    return groupe;
}

void TFrameContrat::CreerOnglets()
{
    // The pages come before the groups, which look up their page by name. A group naming a page
    // absent from the table would get a null parent, and CreerGroupe would fail on its layout.
    for (const auto& [nom, titre] : OngletsContrat)
        CreerOnglet(QLatin1String(nom), QString::fromUtf8(titre));
    // The captions hold accented letters and are read as UTF-8; the object names are plain ASCII.
    for (const auto& [onglet, nom, titre] : GroupesContrat)
        CreerGroupe(FOnglets.value(QLatin1String(onglet)), QLatin1String(nom), QString::fromUtf8(titre));

    // The provident group box shows its label while the contract has no
    // provident affiliation.
    FLabelSansPrevoyance = new QLabel(LibelleSansPrevoyance, FGroupes.value(QStringLiteral("GroupBoxPrev")));
    FLabelSansPrevoyance->setObjectName(QStringLiteral("LabelSansPrevoyance"));
    FGrillesGroupes.value(QStringLiteral("GroupBoxPrev"))->addWidget(FLabelSansPrevoyance, 0, 0, 1, 4);

    QWidget* modif = FOnglets.value(QStringLiteral("TabSheetModifContrat"));
    FFrameModifCt = new TFrameModifContratDSN(modif);
    FFrameModifCt->setObjectName(QStringLiteral("FFrameModifCt"));
    modif->layout()->addWidget(FFrameModifCt);

    CreerDonneesPreceDecl(FOnglets.value(QStringLiteral("TabSheetDonneesPreceDecl")));
    CreerSousBlocs();
    // Added last, so that the stretch stays below what was put on the pages and pushes it up. The
    // modification tab goes without, which leaves the full height to its embedded frame. The cast
    // holds because CreerOnglet gives each page a QVBoxLayout.
    for (QWidget* onglet : std::as_const(FOnglets))
        if (onglet != modif)
            static_cast<QVBoxLayout*>(onglet->layout())->addStretch();
}

void TFrameContrat::CreerDonneesPreceDecl(QWidget* Onglet)
{
    // These two edits have their own load and save methods, ChargerDonneesPreceDecl and
    // ValiderDonneesPreceDecl, because their values live in a TDonneesPreceDecl and not in the
    // contract.
    FPanelDonneesPreceDecl = new QWidget(Onglet);
    FPanelDonneesPreceDecl->setObjectName(QStringLiteral("PanelDonneesPreceDecl"));
    auto* grille = new QGridLayout(FPanelDonneesPreceDecl);
    FEditNumContratPrece = new QLineEdit(FPanelDonneesPreceDecl);
    FEditNumContratPrece->setObjectName(QStringLiteral("EditNumeroContratDeclPrece"));
    FEditNumContratPrece->setMaxLength(20);
    FEditSiretPrece = new QLineEdit(FPanelDonneesPreceDecl);
    FEditSiretPrece->setObjectName(QStringLiteral("EditSiretDeclarantContratPrece"));
    FEditSiretPrece->setMaxLength(14);
    // Only digits, and at most 14 with the length above. An empty or shorter entry is accepted.
    FEditSiretPrece->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), FEditSiretPrece));
    grille->addWidget(new QLabel(QStringLiteral("Numéro du contrat déclaré précédemment"), FPanelDonneesPreceDecl), 0,
                      0);
    grille->addWidget(FEditNumContratPrece, 0, 1);
    grille->addWidget(new QLabel(QStringLiteral("SIRET déclarant le contrat précédemment"), FPanelDonneesPreceDecl), 1,
                      0);
    grille->addWidget(FEditSiretPrece, 1, 1);
    grille->setColumnStretch(2, 1);
    Onglet->layout()->addWidget(FPanelDonneesPreceDecl);
}

void TFrameContrat::CreerLiaisons()
{
    // Each group's rows fill its left column, then its right one.
    QHash<QString, int> total;
    // A first pass counts the rows of each group, because the place of a row depends on the
    // group's total.
    for (const TLiaison& l : Liaisons())
        ++total[QLatin1String(l.Conteneur)];
    QHash<QString, int> rang;
    for (const TLiaison& l : Liaisons()) {
        const QString conteneur = QLatin1String(l.Conteneur);
        QGroupBox* groupe = FGroupes.value(conteneur);
        QGridLayout* grille = FGrillesGroupes.value(conteneur);
        const QString nom = QLatin1String(l.Controle);
        QWidget* controle = nullptr;
        // Set only when the control shares its cell with a button. The wrapper then goes into the
        // grid, while FControles keeps the control itself, so Afficher and Relire can cast what
        // they find there.
        QWidget* place = nullptr;
        switch (l.Sorte) {
        case TSorte::Texte: {
            auto* e = new QLineEdit(groupe);
            // A length of 0 leaves the line edit's own limit in place.
            if (l.Longueur > 0)
                e->setMaxLength(l.Longueur);
            controle = e;
            break;
        }
        case TSorte::Date: controle = new TEditDate(groupe); break;
        case TSorte::Montant:
        case TSorte::MontantQuatreDecimales:
        case TSorte::Entier:
        case TSorte::EntierSansCentimes:
        case TSorte::MontantNullable: {
            // No length: the edit's length counts the formatted text,
            // which a stored value may exceed.
            auto* e = new TEditMonnaie(groupe);
            // One widget class serves five kinds, told apart by these three settings.
            e->SetQuatreDecimales(l.Sorte == TSorte::MontantQuatreDecimales);
            e->SetAffCentimes(l.Sorte != TSorte::EntierSansCentimes);
            // An empty edit is no value, a stored 0 shows 0.
            e->SetGestionVide(l.Sorte == TSorte::MontantNullable);
            controle = e;
            break;
        }
        case TSorte::Choix: {
            auto* c = new TQELEditChoixListe(groupe);
            c->SetNomFenetre(QStringLiteral("Sélection"));
            c->SetAfficherBouttonEffacer(l.Vide);
            controle = c;
            break;
        }
        case TSorte::Combo: controle = new QComboBox(groupe); break;
        case TSorte::CaseACocher: controle = new QCheckBox(groupe); break;
        case TSorte::LieuTravail: {
            auto* c = new QComboBox(groupe);
            // Without this policy the combo would widen with its longest entry and stretch the
            // whole group.
            c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            c->setMinimumContentsLength(20);
            controle = c;
            place = new QWidget(groupe);
            auto* ligne = new QHBoxLayout(place);
            ligne->setContentsMargins(0, 0, 0, 0);
            ligne->addWidget(c, 1);
            CreerBouton(place, BoutonLieuTravail(nom), FActionLieux);
            break;
        }
        }
        controle->setObjectName(nom);
        FControles.insert(nom, controle);
        auto* libelle = new QLabel(QString::fromUtf8(l.Libelle), groupe);
        libelle->setObjectName(NomLibelle(nom));
        libelle->setBuddy(controle);
        const int moitie = (total.value(conteneur) + 1) / 2;
        // A group not met before starts at 0, the default value of the hash.
        const int r = rang[conteneur]++;
        const int colonne = total.value(conteneur) > 8 && r >= moitie ? 2 : 0;
        const int ligne = colonne == 0 ? r : r - moitie;
        grille->addWidget(libelle, ligne, colonne);
        grille->addWidget(place ? place : controle, ligne, colonne + 1);
    }
}

QWidget* TFrameContrat::Onglet(const QString& Nom) const
{
    return FOnglets.value(Nom);
}

bool TFrameContrat::OngletVisible(const QString& Nom) const
{
    QWidget* page = Onglet(Nom);
    // An unknown name gives a null page and counts as not visible.
    return page && FPageControl->isTabVisible(FPageControl->indexOf(page));
}

QStringList TFrameContrat::OngletsVisibles() const
{
    QStringList titres;
    for (int i = 0; i < FPageControl->count(); ++i)
        if (FPageControl->isTabVisible(i))
            titres << FPageControl->tabText(i);
    return titres;
}

TEditDate* TFrameContrat::EditDateFin() const
{
    // The cast is not checked: the binding named EditDateFin must be of the kind Date.
    return static_cast<TEditDate*>(Controle(QStringLiteral("EditDateFin")));
}

void TFrameContrat::MontrerOnglet(const QString& Nom, bool Visible)
{
    FPageControl->setTabVisible(FPageControl->indexOf(Onglet(Nom)), Visible);
}

QString TFrameContrat::Nature() const
{
    // Empty before the first load, so a comparison with a nature code is then false.
    return Dsn() ? Dsn()->Nature() : QString();
}

// ---- Loading ---------------------------------------------------------------------

void TFrameContrat::ChargerFrame(TCacheQelPaie& Cache, TDsnDossier* Dsn, TDeclarationContrat* Contrat,
                                 TExclureContratEvent OnChangementExclure)
{
    // The three checks come before any change to the frame: a refused load leaves the former
    // contract in place.
    if (!Contrat)
        throw Exception(MessageContratAbsent);
    if (!Dsn)
        throw Exception(MessageDsnAbsente);
    if (Contrat->DsnId() != Dsn->Id())
        throw Exception(MessageDsnContrat.arg(Dsn->Id()).arg(Contrat->DsnId()));

    // Raised for the whole load, and lowered by the guard even if a step throws. Left raised, it
    // would silence the user's later clicks on the exclusion box.
    FChargementEnCours = true;
    const auto fin = qScopeGuard([this] { FChargementEnCours = false; });
    Charger(Cache, *Dsn);
    FDeclarationContrat = Contrat;
    // Dropped here because it is looked up again only for nature 07; otherwise the former
    // contract's record would stay behind.
    FDonneesPreceDecl = nullptr;
    FOnChangementExclure = std::move(OnChangementExclure);

    // The lists are filled before AfficherContrat selects in them, and the tabs are settled before
    // the test below asks whether the modification tab shows.
    ChargerCombosFixes();
    AppliquerEdition();
    AppliquerOnglets();
    if (OngletVisible(QStringLiteral("TabSheetModifContrat")))
        FFrameModifCt->ChargerFrame(Cache, *Contrat, *Dsn);
    AfficherContrat();
    ChargerSousBlocs();
    FPageControl->setCurrentWidget(Onglet(QStringLiteral("TabSheetSignaletique")));
    FCheckBoxExclure->setVisible(Nature() == u"01");
}

void TFrameContrat::ChargerCombosFixes()
{
    // These lists depend on the declaration's phase alone. Afficher fills the combos left out
    // here, on the opposite condition, so a given combo is filled by one of the two methods and
    // not by both.
    for (const TLiaison& l : Liaisons())
        if (l.Sorte == TSorte::Combo && !l.Vide && !l.PhaseAuMoins3)
            RemplirCombo(l, *static_cast<QComboBox*>(Controle(QLatin1String(l.Controle))), Dsn()->Phase());
}

void TFrameContrat::RemplirCombo(const TLiaison& L, QComboBox& Combo, qint32 Phase)
{
    // Compared by owner: while a weak pointer lives, no other index takes
    // its control block.
    const auto meme = [](const auto& Faible, const auto& Fort) {
        return !Faible.owner_before(Fort) && !Fort.owner_before(Faible);
    };
    const std::shared_ptr<const TIndexDsnControles> controles = Cache()->IndexDsnControles();
    const std::shared_ptr<const TIndexListeDsns> lignes = Cache()->IndexListeDsns();
    // A filling is reused when both indexes, the phase and the empty item are the same as last
    // time. Going from one contract to the next in a declaration then reloads nothing, while a
    // replaced index forces a reload.
    const auto it = FRemplissages.constFind(&Combo);
    if (it != FRemplissages.cend() && meme(it->Controles, controles) && meme(it->Lignes, lignes) && it->Phase == Phase
        && it->Vide == L.Vide)
        return;
    // Forgotten before the reload and noted after it: if ChargerComboBox throws, the next call
    // fills the combo again instead of taking a partial list for a good one.
    FRemplissages.remove(&Combo);
    ChargerComboBox(*Cache(), QLatin1String(L.Rubrique), Combo, Phase, L.Vide);
    FRemplissages.insert(&Combo, {controles, lignes, Phase, L.Vide});
}

void TFrameContrat::AppliquerEdition()
{
    const bool modifiable = !LectureSeule();
    // Disabling a group disables the controls inside it, so a binding added to the table needs
    // nothing more here.
    for (QGroupBox* g : std::as_const(FGroupes))
        g->setEnabled(modifiable);
    FPanelDonneesPreceDecl->setEnabled(modifiable);
    FCheckBoxExclure->setEnabled(modifiable);
    FActionAnnuler->setVisible(modifiable);
}

void TFrameContrat::AppliquerOnglets()
{
    const QString n = Nature();
    const auto parmi = [&n](std::initializer_list<const char16_t*> Natures) {
        for (const char16_t* c : Natures)
            if (n == QStringView(c))
                return true;
        return false;
    };
    // Nature 01 in phase 3 shows the suspension, modification, Divers, seniority and service-line
    // tabs; in phase 2 the last three are hidden. TabSheetFinContrat is not settled here, as it
    // also depends on the end date: see EditDateFinChange.
    const bool phase3 = Dsn()->Phase() >= 3;
    MontrerOnglet(QStringLiteral("TabSheetSuspension"), parmi({u"01", u"07", u"08"}));
    MontrerOnglet(QStringLiteral("TabSheetPreavis"), parmi({u"02", u"07"}));
    MontrerOnglet(QStringLiteral("TabSheetModifContrat"), n == u"01");
    const bool anciennete = phase3 && parmi({u"01", u"07", u"08"});
    MontrerOnglet(QStringLiteral("TabSheetDivers"), anciennete);
    MontrerOnglet(QStringLiteral("TabSheetAnciennete"), anciennete);
    MontrerOnglet(QStringLiteral("TabSheetLigneService"), phase3 && parmi({u"01", u"08"}));
    MontrerOnglet(QStringLiteral("TabSheetDonneesPreceDecl"), n == u"07");
    // The work place's button only where the work place is declared.
    if (auto* b = findChild<QToolButton*>(QStringLiteral("XPBitBtnLieuTravail")))
        b->setVisible(parmi({u"01", u"06"}));
    const bool affiliations = parmi({u"01", u"02", u"07", u"08"});
    // Only the three affiliation groups are hidden. GroupBoxAssur, on the same tab, is left alone,
    // so the tab keeps some content for the other natures.
    for (const char* g : {"GroupBoxRetraiteComp", "GroupBoxAffilRetraiteATort", "GroupBoxPrev"})
        FGroupes.value(QLatin1String(g))->setVisible(affiliations);
}

void TFrameContrat::ChargerListesValeurs()
{
    for (const TLiaison& l : Liaisons())
        if (l.Sorte == TSorte::Choix) {
            auto* c = static_cast<TQELEditChoixListe*>(Controle(QLatin1String(l.Controle)));
            // A picker without its values shows the code as it is.
            TListeValeurDSN::EssayerChargerListeEditChoixListe(*c, *Cache(), QLatin1String(l.Rubrique), Dsn()->Phase());
        }
}

void TFrameContrat::AfficherContrat()
{
    if (!FDeclarationContrat)
        return;
    // The pickers receive their values before the loop below sets their codes.
    ChargerListesValeurs();
    FLabelEntete->setText(FDeclarationContrat->LibAffichage());
    for (const TLiaison& l : Liaisons())
        if (l.Sorte != TSorte::Date || QLatin1String(l.Controle) != u"EditDateFin")
            Afficher(l);
    {
        // The date is kept out of the loop and set with its signals blocked, so that textChanged
        // does not run the handler during the change. The call below then runs it once, with the
        // final date.
        const QSignalBlocker bloqueur(EditDateFin());
        EditDateFin()->SetDate(FDeclarationContrat->DateFin());
    }
    EditDateFinChange();
    FCheckBoxExclure->setChecked(!FDeclarationContrat->Inclure());
    // Set here as well as in the handler, because toggled is not emitted when the box already has
    // the wanted state.
    FPageControl->setVisible(!FCheckBoxExclure->isChecked());
    ChargerPenibilite();
    if (Nature() == u"07")
        ChargerDonneesPreceDecl();
}

void TFrameContrat::Afficher(const TLiaison& L)
{
    const TDeclarationContrat& dc = *FDeclarationContrat;
    QWidget* c = Controle(QLatin1String(L.Controle));
    switch (L.Sorte) {
    case TSorte::Texte: {
        auto* e = static_cast<QLineEdit*>(c);
        // With a limit of 20 and a stored text of 25 characters, the limit becomes 25. It returns
        // to 20 with the next contract whose text fits.
        const QString texte = Lire<QString>(L, dc);
        // A longer stored text is shown whole, never cut.
        if (L.Longueur > 0)
            e->setMaxLength(std::max<int>(L.Longueur, texte.size()));
        DefinirTexteLigne(*e, texte);
        break;
    }
    case TSorte::Date: static_cast<TEditDate*>(c)->SetDate(Lire<double>(L, dc)); break;
    case TSorte::Montant:
    case TSorte::MontantQuatreDecimales:
        static_cast<TEditMonnaie*>(c)->SetMontant(VersMontant(Lire<double>(L, dc)));
        break;
    case TSorte::Entier:
    case TSorte::EntierSansCentimes:
        static_cast<TEditMonnaie*>(c)->SetMontant(Currency::FromInt(Lire<qint32>(L, dc)));
        break;
    case TSorte::MontantNullable: {
        // MontantVide stands for the absence of a value, and Relire turns it back into an empty
        // TDoubleNullable. A stored 0 is an amount like another.
        const auto v = Lire<TDoubleNullable>(L, dc);
        static_cast<TEditMonnaie*>(c)->SetMontant(v.ContientValeur() ? VersMontant(v.EnDouble())
                                                                     : TEditMonnaie::MontantVide);
        break;
    }
    case TSorte::Choix: static_cast<TQELEditChoixListe*>(c)->SetCode(Lire<QString>(L, dc)); break;
    case TSorte::Combo: {
        // PhaseAuMoins3 raises the phase to 3 at least: phase 2 loads the values of phase 3, while
        // phase 4 stays 4.
        auto* combo = static_cast<QComboBox*>(c);
        // Only the combos of the DSN's phase without an empty item keep
        // the values of the load.
        if (L.Vide || L.PhaseAuMoins3)
            RemplirCombo(L, *combo, L.PhaseAuMoins3 ? std::max(3, Dsn()->Phase()) : Dsn()->Phase());
        combo->setCurrentIndex(IndexValeurComboBox(Lire<QString>(L, dc), *combo));
        break;
    }
    case TSorte::CaseACocher: static_cast<QCheckBox*>(c)->setChecked(Lire<bool>(L, dc)); break;
    case TSorte::LieuTravail: ChargerComboLieuTravail(*static_cast<QComboBox*>(c), Lire<qint64>(L, dc)); break;
    }
}

void TFrameContrat::ChargerComboLieuTravail(QComboBox& Combo, qint64 Id)
{
    Combo.setCurrentIndex(-1);
    Combo.clear();
    // The empty item carries no data, which Relire reads as id 0: choosing it clears the place.
    // This differs from index -1, where nothing is selected and Relire leaves the stored id alone.
    Combo.addItem(QString());
    for (const auto& l : Cache()->LieuxTravail())
        Combo.addItem(l->LibAffichage(), QVariant::fromValue(l->Id()));
    // An id that is not in the list gives -1 from findData, which is the case Relire protects.
    Combo.setCurrentIndex(Id != 0 ? Combo.findData(QVariant::fromValue(Id)) : -1);
}

void TFrameContrat::ChargerDonneesPreceDecl()
{
    FDonneesPreceDecl = nullptr;
    for (const auto& d : Cache()->GetDonneesPreceDecl(Dsn()->Id()))
        if (d->DeclarationContratId() == FDeclarationContrat->Id()) {
            // Points into the cache's list, at the first record of this contract. If there is none
            // the pointer stays null, both edits are emptied, and ValiderDonneesPreceDecl may
            // create one.
            FDonneesPreceDecl = d.get();
            break;
        }
    DefinirTexteLigne(*FEditNumContratPrece, FDonneesPreceDecl ? FDonneesPreceDecl->NumContratDeclPrece() : QString());
    DefinirTexteLigne(*FEditSiretPrece, FDonneesPreceDecl ? FDonneesPreceDecl->SiretDeclContratPrece() : QString());
}

void TFrameContrat::EditDateFinChange()
{
    const QString n = Nature();
    bool visible = n == u"02" || n == u"07";
    // For nature 01 the tab shows only if the contract ends by the end of the period. With a
    // period ending on 31 January, an end on the 31st shows it and 1 February hides it; a date of
    // 0 means none and hides it. The floor drops the time of day, so an hour on the last day does
    // not count as later.
    if (n == u"01" && EditDateFin()->Date() != 0)
        visible = std::floor(EditDateFin()->Date()) <= std::floor(PeriodeDeclaration(*Cache(), *Dsn()).Fin);
    MontrerOnglet(QStringLiteral("TabSheetFinContrat"), visible);
}

void TFrameContrat::CheckBoxExclureContratClick()
{
    // A box set by the load is not a choice of the user, so the callback is not told. The tabs
    // follow the box in both cases.
    if (!FChargementEnCours && FOnChangementExclure)
        FOnChangementExclure(FCheckBoxExclure->isChecked());
    FPageControl->setVisible(!FCheckBoxExclure->isChecked());
}

// ---- Saving ---------------------------------------------------------------------

void TFrameContrat::Valider()
{
    // Before the first load there is no contract to write to.
    if (!FDeclarationContrat || !Dsn())
        return;
    // An amount being typed counts.
    if (auto* e = qobject_cast<TEditMonnaie*>(focusWidget()); e && e->hasFocus())
        e->Valider();
    // The embedded frame holds an entry of its own, which the pass over Liaisons() below does not
    // read.
    if (FPageControl->currentWidget() == Onglet(QStringLiteral("TabSheetModifContrat"))
        && OngletVisible(QStringLiteral("TabSheetModifContrat")))
        FFrameModifCt->Valider();
    // A read-only declaration's controls cannot give every stored value
    // back: nothing of it is written.
    if (LectureSeule())
        return;
    PosterSousBlocs();
    // Controls are read back whether or not the user touched them, and the save then depends on
    // EstModifie. Relire must therefore not alter a value that was only displayed, or opening a
    // contract would be enough to save it.
    for (const TLiaison& l : Liaisons())
        Relire(l);
    FDeclarationContrat->SetInclure(!FCheckBoxExclure->isChecked());
    // The job code has no control: it keeps its stored value. Clearing it
    // here saved every contract merely shown, and wiped a code nobody saw.
    if (FDeclarationContrat->EstModifie()) {
        // The flag is lowered only once the service has returned: if the save throws, the contract
        // stays marked and the next Valider tries again.
        Cache()->Service().SauverDeclarationContrat(*FDeclarationContrat);
        FDeclarationContrat->SetEstModifie(false);
    }
    // Outside the test above, so these run even when the contract itself did not change.
    ValiderPenibilite();
    if (Nature() == u"07")
        ValiderDonneesPreceDecl();
}

void TFrameContrat::Relire(const TLiaison& L)
{
    TDeclarationContrat& dc = *FDeclarationContrat;
    QWidget* c = Controle(QLatin1String(L.Controle));
    switch (L.Sorte) {
    case TSorte::Texte: Ecrire<QString>(L, dc, static_cast<QLineEdit*>(c)->text()); break;
    case TSorte::Date: Ecrire<double>(L, dc, static_cast<TEditDate*>(c)->Date()); break;
    case TSorte::Montant:
    case TSorte::MontantQuatreDecimales: {
        // A stored 12.34567 converts to 12.3457. If the edit still gives 12.3457 nothing is
        // written, and the fifth decimal survives; writing it back would round the stored value
        // and mark a change nobody made.
        const Currency m = static_cast<TEditMonnaie*>(c)->Montant();
        // Unchanged amounts keep the stored value and its decimals.
        if (m != VersMontant(Lire<double>(L, dc)))
            Ecrire<double>(L, dc, m.ToDouble());
        break;
    }
    case TSorte::Entier:
    case TSorte::EntierSansCentimes:
        // Valeur counts ten-thousandths, so 1510000 gives 151. The integer division cuts towards
        // zero: 151.75 gives 151, not 152.
        Ecrire<qint32>(L, dc, static_cast<qint32>(static_cast<TEditMonnaie*>(c)->Montant().Valeur / 10000));
        break;
    case TSorte::MontantNullable: {
        auto* e = static_cast<TEditMonnaie*>(c);
        // The marker or an edit without text means no value. Otherwise the amount is written if
        // none was stored or if it differs, so a 0 typed where there was no value is kept as 0.
        const Currency m = e->Montant();
        if (m == TEditMonnaie::MontantVide || e->TexteSansFormat().isEmpty())
            Ecrire<TDoubleNullable>(L, dc, TDoubleNullable());
        else if (!Lire<TDoubleNullable>(L, dc).ContientValeur()
                 || m != VersMontant(Lire<TDoubleNullable>(L, dc).EnDouble()))
            Ecrire<TDoubleNullable>(L, dc, TDoubleNullable(m.ToDouble()));
        break;
    }
    case TSorte::Choix: Ecrire<QString>(L, dc, static_cast<TQELEditChoixListe*>(c)->Code()); break;
    case TSorte::Combo: {
        auto* combo = static_cast<QComboBox*>(c);
        // A stored code the list does not hold selects nothing: it stays.
        if (combo->currentIndex() >= 0)
            Ecrire<QString>(L, dc, ValeurComboBox(*combo));
        break;
    }
    case TSorte::CaseACocher: Ecrire<bool>(L, dc, static_cast<QCheckBox*>(c)->isChecked()); break;
    case TSorte::LieuTravail: {
        auto* combo = static_cast<QComboBox*>(c);
        // A stored place no longer listed selects nothing: it stays.
        if (combo->currentIndex() >= 0)
            Ecrire<qint64>(L, dc, combo->currentData().toLongLong());
        break;
    }
    }
}

void TFrameContrat::ValiderDonneesPreceDecl()
{
    TServiceQelPaieAbstrait& service = Cache()->Service();
    if (FDonneesPreceDecl) {
        if (FDonneesPreceDecl->Id() == 0)
            return;
        // An existing record is not deleted when both edits are emptied: it is saved with empty
        // texts.
        FDonneesPreceDecl->SetNumContratDeclPrece(FEditNumContratPrece->text());
        FDonneesPreceDecl->SetSiretDeclContratPrece(FEditSiretPrece->text());
        if (FDonneesPreceDecl->EstModifie()) {
            service.SauverDonneesPreceDecl(*FDonneesPreceDecl);
            FDonneesPreceDecl->SetEstModifie(false);
        }
        return;
    }
    // Without a record and with nothing typed, no empty record is created for a tab merely shown.
    if (FEditNumContratPrece->text().isEmpty() && FEditSiretPrece->text().isEmpty())
        return;
    auto d = std::make_shared<TDonneesPreceDecl>();
    d->SetDeclarationContratId(FDeclarationContrat->Id());
    d->SetNumContratDeclPrece(FEditNumContratPrece->text());
    d->SetSiretDeclContratPrece(FEditSiretPrece->text());
    // The service comes before the cache: if the add throws, the cache does not receive a record
    // that was not stored.
    service.AjouterDonneesPreceDecl(*d);
    d->SetEstModifie(false);
    Cache()->GetDonneesPreceDecl(Dsn()->Id()).Add(d);
    // From now on Valider takes the update branch instead of adding a second record. The local
    // pointer ends with the method, so it is the cache's list that keeps the record alive.
    FDonneesPreceDecl = d.get();
}

// ---- Actions ---------------------------------------------------------------------

void TFrameContrat::AnnulerSaisie()
{
    if (OngletVisible(QStringLiteral("TabSheetModifContrat")))
        FFrameModifCt->AnnulerModifications();
    // Shows the contract as it stands in memory, without asking the service again. Bound controls
    // reach the contract only through Relire, so what was typed in them since the last validation
    // is dropped.
    AfficherContrat();
}

void TFrameContrat::GererLieuxTravail()
{
    if (!Cache() || !Dsn() || !FDeclarationContrat)
        return;
    OuvrirGestionLieuxTravail();
    // The stored places are selected again: a choice not yet validated is
    // given up.
    for (const char* nom : {"ComboBoxLieuTvl", "ComboBoxEtabUtil"}) {
        // Afficher rebuilds the list from the cache before selecting, so the combos show the
        // places the cache holds once the management window has closed.
        for (const TLiaison& l : Liaisons())
            if (QLatin1String(l.Controle) == QLatin1String(nom))
                Afficher(l);
    }
}
