/*
 * Shows one employee of a declaration on three tabs and writes the edits back. ChargerFrame must
 * come first: it fills the value lists, copies the employee's fields into the controls and hands
 * the adapter a subset of the employee's modification records. The table FLiaisons pairs
 * properties with controls and drives both directions, ChargerControles for reading and
 * CopierControles for writing. Valider stores the employee if a field changed, then has the
 * modification rows and the securities frame save theirs. Two country rules clear and disable or
 * hide the fields that do not apply, so what they empty is also saved empty.
 */
#include "dsn/screens/frames/FrameSalarie.h"

#include "dsn/model/widgets/ListeValeurDsn.h"
#include "dsn/screens/frames/FrameTitreDsn.h"
#include "dsn/screens/frames/GrilleBrouillons.h"
#include "foundation/checks/CodePays.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/controls/EditDate.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Rubric keys under which ChargerListes asks the cache for the values of each combo box or picker.
const QString RubriqueCivilite = QStringLiteral("S21.G00.30.005");
const QString RubriquePays = QStringLiteral("S21.G00.30.011");
const QString RubriqueCodeUe = QStringLiteral("S21.G00.30.013");
const QString RubriquePaysNaissance = QStringLiteral("S21.G00.30.015");
const QString RubriqueStatutEtr = QStringLiteral("S21.G00.30.022");
const QString RubriqueEmbauche = QStringLiteral("S21.G00.30.023");
const QString RubriqueNivFormation = QStringLiteral("S21.G00.30.024");
const QString RubriqueNivDiplome = QStringLiteral("S21.G00.30.025");

// The stored code a combo box could not show, kept for the save.
const char* const CodeNonListe = "CodeNonListe";

// Label and control side by side, two pairs a row.
void Placer(QGridLayout& Grille, int& Position, QWidget& Parent, const QString& Nom, const QString& Texte,
            QWidget* Controle)
{
    auto* l = new QLabel(Texte, &Parent);
    l->setObjectName(Nom);
    l->setBuddy(Controle);
    // Position counts pairs, not cells, and each pair takes two columns. Position 4 gives row 2
    // with its label in column 0; position 5 gives row 2 with its label in column 2 and its
    // control in column 3. CreerSignaletique relies on this arithmetic when it fetches labels back
    // by cell.
    const int ligne = Position / 2, colonne = (Position % 2) * 2;
    Grille.addWidget(l, ligne, colonne);
    Grille.addWidget(Controle, ligne, colonne + 1);
    ++Position;
}

// The failure is contained per control, so a rubric without values does not stop the remaining
// lists or the loading of the employee. A throw that is not an Exception still leaves ChargerFrame
// before FSalarie is replaced.
void ChargerCombo(TCacheQelPaie& Cache, const QString& Rubrique, QComboBox& Combo, qint32 Phase, bool AvecVide)
{
    try {
        ChargerComboBox(Cache, Rubrique, Combo, Phase, AvecVide);
    } catch (const Exception&) {
        // The reference lacks the rubric's values: the stored code is kept
        // (see CodeNonListe).
    }
}

void ChargerChoix(TCacheQelPaie& Cache, const QString& Rubrique, TQELEditChoixListe& Choix, qint32 Phase)
{
    try {
        TListeValeurDSN::ChargerListeEditChoixListe(Choix, Cache, Rubrique, Phase);
    } catch (const Exception&) {
        // A picker without its values shows the code as it is.
    }
}

} // namespace

// Builds the widgets once; no employee is known yet, so nothing here may read the cache or the
// declaration. Both later steps need the tab pages created above them as parents.
TFrameSalarie::TFrameSalarie(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameSalarie"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);

    auto* entete = new QWidget(this);
    entete->setObjectName(QStringLiteral("PanelEntete"));
    auto* miseEntete = new QHBoxLayout(entete);
    miseEntete->setContentsMargins(0, 0, 0, 0);
    FLabelEntete = new QLabel(QStringLiteral("Salarié"), entete);
    FLabelEntete->setObjectName(QStringLiteral("LabelEntete"));
    QFont police = FLabelEntete->font();
    police.setBold(true);
    FLabelEntete->setFont(police);
    miseEntete->addWidget(FLabelEntete, 1);
    FActionAnnuler =
        CreerAction(QStringLiteral("ActionAnnulerSaisie"), QStringLiteral("Annuler la saisie"),
                    QStringLiteral("Annuler l'ensemble des saisies du salarié"), 34, [this] { AnnulerSaisie(); });
    CreerBouton(entete, QStringLiteral("XPBitBtnAnnulerSaisie"), FActionAnnuler);
    mise->addWidget(entete);

    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("PageControlSalarie"));
    mise->addWidget(FPages, 1);
    FTabSignaletique = new QWidget(FPages);
    FTabSignaletique->setObjectName(QStringLiteral("TabSheetSignaletique"));
    FPages->addTab(FTabSignaletique, QStringLiteral("Signalétique"));
    FTabModifSal = new QWidget(FPages);
    FTabModifSal->setObjectName(QStringLiteral("TabSheetModifSal"));
    FPages->addTab(FTabModifSal, QStringLiteral("Modifications de salarié"));
    FTabActionnariat = new QWidget(FPages);
    FTabActionnariat->setObjectName(QStringLiteral("TabSheetActionnariat"));
    FPages->addTab(FTabActionnariat, QStringLiteral("Actionnariat"));
    auto* miseActionnariat = new QVBoxLayout(FTabActionnariat);
    miseActionnariat->setContentsMargins(0, 0, 0, 0);
    auto* panelActionnariat = new QWidget(FTabActionnariat);
    panelActionnariat->setObjectName(QStringLiteral("PanelActionnariat"));
    panelActionnariat->setLayout(new QVBoxLayout);
    panelActionnariat->layout()->setContentsMargins(0, 0, 0, 0);
    FFrameTitreDsn = new TFrameTitreDsn(panelActionnariat);
    panelActionnariat->layout()->addWidget(FFrameTitreDsn);
    miseActionnariat->addWidget(panelActionnariat);

    CreerSignaletique();
    CreerModifications();
    // Connected after the pages are added, because QTabWidget already emits currentChanged when
    // the first page is inserted.
    connect(FPages, &QTabWidget::currentChanged, this, [this] { Executer([this] { OngletChange(); }); });
}

// The body runs before the members are destroyed and before QWidget deletes its children, so the
// adapter is emptied while FLignesModif, which was built on it, still exists.
TFrameSalarie::~TFrameSalarie()
{
    FAdaptateurModif->Vider();
}

// A Longueur of 0 leaves QLineEdit's own default limit, as for EditNIR. QLineEdit applies the
// maximum to setText as well as to typing, so a limit must not be shorter than the values the
// property can hold, or loading would cut them and the next save would store the cut text.
QLineEdit* TFrameSalarie::Edit(QWidget* Parent, const QString& Nom, int Longueur)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Nom);
    if (Longueur > 0)
        e->setMaxLength(Longueur);
    return e;
}

QComboBox* TFrameSalarie::Combo(QWidget* Parent, const QString& Nom)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(Nom);
    c->setMinimumContentsLength(18);
    // The width follows the 18 characters set above instead of the longest entry, so long
    // reference labels do not stretch the grid.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

TQELEditChoixListe* TFrameSalarie::Choix(QWidget* Parent, const QString& Nom)
{
    auto* c = new TQELEditChoixListe(Parent);
    c->setObjectName(Nom);
    c->SetNomFenetre(QStringLiteral("Sélection"));
    c->SetAfficherBouttonEffacer(true);
    return c;
}

// Creates the controls group by group, then lists them in FLiaisons. Controls that a rule or a
// value list needs are kept as members; the others, such as the name or the street, are reached
// through FLiaisons alone.
void TFrameSalarie::CreerSignaletique()
{
    using G = TGenreControle;
    auto* mise = new QVBoxLayout(FTabSignaletique);
    mise->setContentsMargins(2, 2, 2, 2);

    FPanelNaissance = new QWidget(FTabSignaletique);
    FPanelNaissance->setObjectName(QStringLiteral("PanelNaissance"));
    auto* miseNaissance = new QVBoxLayout(FPanelNaissance);
    miseNaissance->setContentsMargins(0, 0, 0, 0);
    auto* naissance = new QGroupBox(QStringLiteral("Naissance"), FPanelNaissance);
    naissance->setObjectName(QStringLiteral("GroupBoxNaissance"));
    auto* grilleNaissance = new QGridLayout(naissance);
    // Each group box has its own grid and so its own position counter starting at 0.
    int n = 0;
    auto* date = new TEditDate(naissance);
    date->setObjectName(QStringLiteral("EditDateNaissance"));
    date->setMaximumWidth(110);
    auto* lieu = Edit(naissance, QStringLiteral("EditLieu"), 30);
    FPaysNaissance = Choix(naissance, QStringLiteral("QELEditChoixListePaysNaiss"));
    // Two characters suffice for the test against 99 in EnableLibNaissance.
    FEditDep = Edit(naissance, QStringLiteral("EditNaissanceDep"), 2);
    FEditDep->setMaximumWidth(50);
    FEditLibNaissance = Edit(naissance, QStringLiteral("EditLibPaysNaissance"), 30);
    Placer(*grilleNaissance, n, *naissance, QStringLiteral("LabelDateNaissance"), QStringLiteral("Date"), date);
    Placer(*grilleNaissance, n, *naissance, QStringLiteral("LabelLieu"), QStringLiteral("Lieu"), lieu);
    Placer(*grilleNaissance, n, *naissance, QStringLiteral("LabelNaissancePays"), QStringLiteral("Pays de naissance"),
           FPaysNaissance);
    Placer(*grilleNaissance, n, *naissance, QStringLiteral("LabelNaissanceDep"),
           QStringLiteral("Département de naissance"), FEditDep);
    Placer(*grilleNaissance, n, *naissance, QStringLiteral("LabelLibPaysNaissance"),
           QStringLiteral("Libellé du pays de naissance"), FEditLibNaissance);
    // The label was the fifth pair placed, position 4, hence row 2, column 0. It is kept so that
    // it can be greyed with its field. Inserting a pair before it moves it, and these coordinates
    // must then follow.
    FLabelLibNaissance = qobject_cast<QLabel*>(grilleNaissance->itemAtPosition(2, 0)->widget());
    grilleNaissance->setColumnStretch(1, 1);
    grilleNaissance->setColumnStretch(3, 1);
    miseNaissance->addWidget(naissance);
    mise->addWidget(FPanelNaissance);

    FPanelIdentification = new QWidget(FTabSignaletique);
    FPanelIdentification->setObjectName(QStringLiteral("PanelIdentification"));
    auto* miseIdent = new QVBoxLayout(FPanelIdentification);
    miseIdent->setContentsMargins(0, 0, 0, 0);
    auto* ident = new QGroupBox(QStringLiteral("Identification"), FPanelIdentification);
    ident->setObjectName(QStringLiteral("GroupBoxIdentification"));
    auto* grilleIdent = new QGridLayout(ident);
    int i = 0;
    auto* nir = Edit(ident, QStringLiteral("EditNIR"), 0);
    auto* ntt = Edit(ident, QStringLiteral("EditNTT"), 39);
    FComboCivilite = Combo(ident, QStringLiteral("ComboBoxCivilite"));
    auto* nom = Edit(ident, QStringLiteral("EditNom"), 80);
    auto* nomUsage = Edit(ident, QStringLiteral("EditNomUsage"), 80);
    auto* prenom = Edit(ident, QStringLiteral("EditPrenom"), 80);
    FNivDiplome = Choix(ident, QStringLiteral("QELEditChoixListeNivDiplome"));
    auto* mail = Edit(ident, QStringLiteral("EditMail"), 100);
    auto* code = Edit(ident, QStringLiteral("EditCode"), 30);
    FComboCodeUe = Combo(ident, QStringLiteral("ComboBoxCodeUE"));
    FComboStatutEtr = Combo(ident, QStringLiteral("ComboBoxStatutEtr"));
    FComboEmbauche = Combo(ident, QStringLiteral("ComboBoxEmbauche"));
    FNivFormation = Choix(ident, QStringLiteral("QELEditChoixListeNivFormation"));
    // The order of the entries is the order on screen, two a row: LabelNIR at position 0 opens row
    // 0, and LabelNivFormation at position 12 stands alone on row 6. Object names are plain ASCII,
    // which QLatin1String requires; the accented texts are QStrings.
    const std::pair<const char*, std::pair<QString, QWidget*>> identite[] = {
        {"LabelNIR", {QStringLiteral("Numéro d'inscription au répertoire"), nir}},
        {"LabelNTT", {QStringLiteral("Numero technique temporaire"), ntt}},
        {"LabelSexe", {QStringLiteral("Sexe"), FComboCivilite}},
        {"LabelNom", {QStringLiteral("Nom de famille"), nom}},
        {"LabelNomUsage", {QStringLiteral("Nom d'usage"), nomUsage}},
        {"LabelPrenom", {QStringLiteral("Prénom"), prenom}},
        {"LabelNivDiplome", {QStringLiteral("Niveau de diplôme préparé"), FNivDiplome}},
        {"LabelMail", {QStringLiteral("E-Mail"), mail}},
        {"LabelCode", {QStringLiteral("Matricule dans l'entreprise"), code}},
        {"LabelCodeUE", {QStringLiteral("Codification UE"), FComboCodeUe}},
        {"LabelStatutEtranger", {QStringLiteral("Statut à l'étranger au sens fiscal"), FComboStatutEtr}},
        {"LabelEmbauche", {QStringLiteral("Cumul emploi retraite"), FComboEmbauche}},
        {"LabelNivFormation", {QStringLiteral("Niveau de formation le plus élevé"), FNivFormation}},
    };
    for (const auto& [nomLabel, texteControle] : identite)
        Placer(*grilleIdent, i, *ident, QLatin1String(nomLabel), texteControle.first, texteControle.second);
    grilleIdent->setColumnStretch(1, 1);
    grilleIdent->setColumnStretch(3, 1);
    miseIdent->addWidget(ident);

    FGroupBoxAdresse = new QGroupBox(QStringLiteral("Adresse"), FPanelIdentification);
    FGroupBoxAdresse->setObjectName(QStringLiteral("GroupBoxAdresse"));
    auto* grilleAdresse = new QGridLayout(FGroupBoxAdresse);
    int a = 0;
    auto* voie = Edit(FGroupBoxAdresse, QStringLiteral("EditVoie"), 50);
    auto* cplt = Edit(FGroupBoxAdresse, QStringLiteral("EditCplt"), 50);
    auto* distrib = Edit(FGroupBoxAdresse, QStringLiteral("EditDistrib"), 50);
    FEditCP = Edit(FGroupBoxAdresse, QStringLiteral("EditCP"), 5);
    FEditDistribEtranger = Edit(FGroupBoxAdresse, QStringLiteral("EditDistributionEtranger"), 50);
    auto* ville = Edit(FGroupBoxAdresse, QStringLiteral("EditVille"), 50);
    FPays = Choix(FGroupBoxAdresse, QStringLiteral("QELEditChoixListePays"));
    Placer(*grilleAdresse, a, *FGroupBoxAdresse, QStringLiteral("LabelNum"),
           QStringLiteral("Numéro et libellé de la voie"), voie);
    Placer(*grilleAdresse, a, *FGroupBoxAdresse, QStringLiteral("LabelCplt"),
           QStringLiteral("Complément de localisation"), cplt);
    Placer(*grilleAdresse, a, *FGroupBoxAdresse, QStringLiteral("LabelService"),
           QStringLiteral("Service de distribution"), distrib);
    Placer(*grilleAdresse, a, *FGroupBoxAdresse, QStringLiteral("LabelCP"), QStringLiteral("Code postal"), FEditCP);
    // Fourth pair of the address grid, position 3: row 1, label in column 2. RegleDuPays hides it
    // together with the postal code.
    FLabelCP = qobject_cast<QLabel*>(grilleAdresse->itemAtPosition(1, 2)->widget());
    Placer(*grilleAdresse, a, *FGroupBoxAdresse, QStringLiteral("LabelCodeDistributionEtranger"),
           QStringLiteral("Code de distribution à l'étranger"), FEditDistribEtranger);
    // Fifth pair, position 4: row 2, column 0. It shares the visibility of the foreign
    // distribution code.
    FLabelDistribEtranger = qobject_cast<QLabel*>(grilleAdresse->itemAtPosition(2, 0)->widget());
    Placer(*grilleAdresse, a, *FGroupBoxAdresse, QStringLiteral("LabelVille"), QStringLiteral("Ville"), ville);
    Placer(*grilleAdresse, a, *FGroupBoxAdresse, QStringLiteral("LabelPays"), QStringLiteral("Pays"), FPays);
    grilleAdresse->setColumnStretch(1, 1);
    grilleAdresse->setColumnStretch(3, 1);
    miseIdent->addWidget(FGroupBoxAdresse);
    mise->addWidget(FPanelIdentification);
    mise->addStretch();

    // Each entry gives the property name, the control, its kind and whether it belongs to the
    // address. The name must exist in the employee's class descriptor, since both copies
    // dereference the lookup, and the kind must match the control's real class, since both use
    // static_cast. CodeUe carries the address flag although its combo box sits in the
    // identification group, so it is copied under the same condition as the address. Entries are
    // processed in this order.
    FLiaisons = {
        {QStringLiteral("NaissanceDate"), date, G::Date, false},
        {QStringLiteral("NaissanceLieu"), lieu, G::Texte, false},
        {QStringLiteral("NaissancePays"), FPaysNaissance, G::Choix, false},
        {QStringLiteral("NaissanceDep"), FEditDep, G::Texte, false},
        {QStringLiteral("Nir"), nir, G::Texte, false},
        {QStringLiteral("Ntt"), ntt, G::Texte, false},
        {QStringLiteral("Civilite"), FComboCivilite, G::Combo, false},
        {QStringLiteral("NomFam"), nom, G::Texte, false},
        {QStringLiteral("NomUsage"), nomUsage, G::Texte, false},
        {QStringLiteral("Prenom"), prenom, G::Texte, false},
        {QStringLiteral("NivDiplome"), FNivDiplome, G::Choix, false},
        {QStringLiteral("Mail"), mail, G::Texte, false},
        {QStringLiteral("Code"), code, G::Texte, false},
        {QStringLiteral("CodeUe"), FComboCodeUe, G::Combo, true},
        {QStringLiteral("StatutEtr"), FComboStatutEtr, G::Combo, false},
        {QStringLiteral("Embauche"), FComboEmbauche, G::Combo, false},
        {QStringLiteral("NiveauFormation"), FNivFormation, G::Choix, false},
        {QStringLiteral("LibVoie"), voie, G::Texte, true},
        {QStringLiteral("CpltLoc"), cplt, G::Texte, true},
        {QStringLiteral("ServiceDistrib"), distrib, G::Texte, true},
        {QStringLiteral("CodePostal"), FEditCP, G::Texte, true},
        {QStringLiteral("CodeDistrib"), FEditDistribEtranger, G::Texte, true},
        {QStringLiteral("Localite"), ville, G::Texte, true},
        {QStringLiteral("Pays"), FPays, G::Choix, true},
        // After the birth country and department, whose rule may empty it.
        {QStringLiteral("LibNaissance"), FEditLibNaissance, G::Texte, false},
    };

    // textChanged also fires on setText, unlike textEdited, so the rule already runs while
    // ChargerControles is filling the form and not just when the user types.
    connect(FEditDep, &QLineEdit::textChanged, this, [this] { EnableLibNaissance(); });
    FPaysNaissance->OnCodeChanged = [this](TQELEditChoixListe&) { EnableLibNaissance(); };
    FPays->OnCodeChanged = [this](TQELEditChoixListe&) { RegleDuPays(); };
}

// Builds the grid of the employee's earlier identity values. The order is fixed: CreerGrille
// provides FAdaptateurModif, the columns are declared on it, and then the grid is bound to it.
void TFrameSalarie::CreerModifications()
{
    auto* mise = new QVBoxLayout(FTabModifSal);
    mise->setContentsMargins(2, 2, 2, 2);
    FPanelBoutonsModif = new QWidget(FTabModifSal);
    FPanelBoutonsModif->setObjectName(QStringLiteral("PanelBoutonsModif"));
    auto* boutons = new QHBoxLayout(FPanelBoutonsModif);
    boutons->setContentsMargins(0, 0, 0, 0);
    FActionAjoutModif = CreerAction(QStringLiteral("ActionAjouterModif"), QStringLiteral("Ajouter"),
                                    QStringLiteral("Ajouter"), 44, [this] { AjouterModif(); });
    FActionSupprModif = CreerAction(QStringLiteral("ActionSupprModif"), QStringLiteral("Supprimer"),
                                    QStringLiteral("Supprimer"), 31, [this] { SupprimerModif(); });
    CreerBouton(FPanelBoutonsModif, QStringLiteral("XPBitBtnAjouterModif"), FActionAjoutModif);
    CreerBouton(FPanelBoutonsModif, QStringLiteral("XPBitBtnSupprModif"), FActionSupprModif);
    boutons->addStretch();
    mise->addWidget(FPanelBoutonsModif);
    auto* panelGrille = new QWidget(FTabModifSal);
    panelGrille->setLayout(new QVBoxLayout);
    panelGrille->layout()->setContentsMargins(0, 0, 0, 0);
    FGrilleModif =
        CreerGrille(panelGrille, QStringLiteral("QELLiveGridModif"), QStringLiteral("AdapterBindSourceModif"),
                    TDeclarationModifSalarie::Descripteur(), FAdaptateurModif, 5);
    mise->addWidget(panelGrille, 1);
    FAdaptateurModif->AjouterColonne(QStringLiteral("DateModif"), QStringLiteral("Date de modification"), 140,
                                     Qt::AlignCenter);
    FAdaptateurModif->AjouterColonne(QStringLiteral("Nir"), QStringLiteral("Ancien NIR"), 150);
    FAdaptateurModif->AjouterColonne(QStringLiteral("NomFam"), QStringLiteral("Ancien nom de famille"), 200);
    FAdaptateurModif->AjouterColonne(QStringLiteral("Prenom"), QStringLiteral("Ancien prénom"), 200);
    FAdaptateurModif->AjouterColonne(QStringLiteral("NaissanceDate"), QStringLiteral("Anc. date de naissance"), 140,
                                     Qt::AlignCenter);
    // The indexes refer to the adapter's columns in the order they were added: 0 is DateModif and
    // 4 is NaissanceDate. Inserting a column before either one shifts them.
    FGrilleModif->AjouterColonne(0, ncDate);
    FGrilleModif->AjouterColonne(4, ncDate);
    LierGrilleAdaptateur(*FGrilleModif, *FAdaptateurModif);
    // Ties the adapter's rows to the cache's list of modifications and to the service methods that
    // save, add and delete them. FCopieModif receives its list later, at each ChargerFrame.
    FLignesModif = std::make_unique<TGrilleBrouillons>(*this, *FAdaptateurModif,
                                                       TGrilleBrouillons::Operations<TDeclarationModifSalarie>(
                                                           *this, &TCacheQelPaie::GetDeclarationsModifsSalaries,
                                                           &TServiceQelPaieAbstrait::SauverDeclarationModifSalarie,
                                                           &TServiceQelPaieAbstrait::AjouterDeclarationModifSalarie,
                                                           &TServiceQelPaieAbstrait::SupprimerDeclarationModifSalarie,
                                                           FCopieModif));
    // Deleting depends on there being a current row, so the buttons are reassessed after a change
    // in the rows.
    FLignesModif->SurChangement = [this] { MajBoutons(); };
}

// Looks a control up by property name in FLiaisons; the result is null for a name that is not
// bound, and the caller must test for it.
QWidget* TFrameSalarie::Controle(const QString& Propriete) const
{
    for (const TLiaison& l : FLiaisons)
        if (l.Propriete == Propriete)
            return l.Controle;
    return nullptr;
}

// For a widget that is not one of the pages, indexOf gives -1 and isTabVisible then answers false.
bool TFrameSalarie::OngletVisible(QWidget* Onglet) const
{
    return FPages->isTabVisible(FPages->indexOf(Onglet));
}

bool TFrameSalarie::AdresseAffichee() const
{
    // FSalarie is tested first, so the declaration is not consulted before an employee is loaded.
    // Natures 01 and 07 carry the address; for another nature the group is hidden and its fields
    // are neither read nor written.
    return FSalarie && (Dsn()->Nature() == u"01" || Dsn()->Nature() == u"07");
}

// Also serves to reload the same employee, for AnnulerSaisie. The arguments are checked before
// anything is touched, so a refused call leaves the form on the employee it was showing.
void TFrameSalarie::ChargerFrame(TCacheQelPaie& Cache, TDsnDossier* Dsn, TDeclarationSalarie* Sal)
{
    if (!Dsn || !Sal)
        throw Exception(MessageArguments);
    // An employee of another declaration would be shown with the wrong nature, phase and
    // modification rows.
    if (Sal->DsnId() != Dsn->Id())
        throw Exception(MessageDsnIncoherente.arg(Dsn->Id()).arg(Sal->DsnId()));
    // Must precede the rest: the read-only state, the value lists and the address test all go
    // through what the base class holds.
    Charger(Cache, *Dsn);
    const bool modifiable = !LectureSeule();
    FActionAnnuler->setVisible(modifiable);
    // In a read-only declaration the panels are disabled one by one and not the whole frame, so
    // the tabs can still be browsed.
    FPanelIdentification->setEnabled(modifiable);
    FPanelNaissance->setEnabled(modifiable);
    {
        // The securities are loaded when their tab becomes current, not now.
        const QSignalBlocker bloque(FPages);
        FPages->setCurrentWidget(FTabSignaletique);
    }
    // The lists come before the values, because a combo box finds its entry by searching the items
    // already loaded. Filling them after ChargerControles would lose the selection.
    ChargerListes();
    // Set before AdresseAffichee and ChargerControles, which both read FSalarie.
    FSalarie = Sal;
    FGroupBoxAdresse->setVisible(AdresseAffichee());
    FLabelEntete->setText(Sal->LibAffichage());
    ChargerControles();

    // The modifications and the securities exist for nature 01 alone. A declaration of nature 07
    // therefore shows the address but neither of these two tabs.
    const bool mensuelle = Dsn->Nature() == u"01";
    FPages->setTabVisible(FPages->indexOf(FTabModifSal), mensuelle);
    const qint64 salarie = Sal->SalarieId(), dsn = Dsn->Id();
    // The subset is taken from the declaration's modifications and keeps this employee's. It is
    // built even when the tab is hidden, so the adapter never keeps the rows of the employee shown
    // before.
    auto copie = Cache.GetDeclarationsModifsSalaries(dsn).SousEnsemble(
        [salarie, dsn](const TDeclarationModifSalarie& M) { return M.SalarieId() == salarie && M.DsnId() == dsn; });
    // The raw pointer has to be read before std::move empties copie. Ownership goes to the adapter
    // on the next line, so FCopieModif must be replaced whenever the adapter gets another list.
    FCopieModif = copie.get();
    FAdaptateurModif->SetListe(std::move(copie));
    FPages->setTabVisible(FPages->indexOf(FTabActionnariat), mensuelle);
    // Called explicitly because the country picker is not set when the address is skipped, and its
    // change callback cannot be counted on then to settle which of the two code fields is visible.
    RegleDuPays();
    FPanelBoutonsModif->setEnabled(modifiable);
    MajBoutons();
}

// Run at each load, since the values depend on the phase of the declaration, which may differ from
// the previous one.
void TFrameSalarie::ChargerListes()
{
    TCacheQelPaie& cache = *Cache();
    const qint32 phase = Dsn()->Phase();
    ChargerCombo(cache, RubriqueCivilite, *FComboCivilite, phase, false);
    ChargerCombo(cache, RubriqueCodeUe, *FComboCodeUe, phase, false);
    // These two rubrics are read at phase 3 at the lowest: phase 2 asks for the values of phase 3,
    // while phase 4 asks for its own. They are also the two combo boxes loaded with an empty
    // entry, so the user can leave them unanswered.
    ChargerCombo(cache, RubriqueStatutEtr, *FComboStatutEtr, std::max(phase, 3), true);
    ChargerCombo(cache, RubriqueEmbauche, *FComboEmbauche, std::max(phase, 3), true);
    ChargerChoix(cache, RubriquePaysNaissance, *FPaysNaissance, phase);
    ChargerChoix(cache, RubriquePays, *FPays, phase);
    ChargerChoix(cache, RubriqueNivDiplome, *FNivDiplome, phase);
    ChargerChoix(cache, RubriqueNivFormation, *FNivFormation, phase);
}

// Copies the employee into the controls as text, whatever the property's type; the kind of each
// binding decides which setter receives it.
void TFrameSalarie::ChargerControles()
{
    const bool adresse = AdresseAffichee();
    for (const TLiaison& l : FLiaisons) {
        // A skipped control keeps what it held for the previous employee. CopierControles must
        // therefore skip exactly the same bindings, or that content would be written into this
        // employee.
        if (l.Adresse && !adresse)
            continue;
        const TDescripteurPropriete* p =
            TAdaptateurListeEntites::TrouverPropriete(FSalarie->DescripteurClasse(), l.Propriete);
        const QString valeur = TAdaptateurListeEntites::LireTexte(*FSalarie, *p).toString();
        switch (l.Genre) {
        case TGenreControle::Texte: static_cast<QLineEdit*>(l.Controle)->setText(valeur); break;
        case TGenreControle::Date: static_cast<TEditDate*>(l.Controle)->SetText(valeur); break;
        case TGenreControle::Choix: static_cast<TQELEditChoixListe*>(l.Controle)->SetCode(valeur); break;
        case TGenreControle::Combo: {
            auto* combo = static_cast<QComboBox*>(l.Controle);
            // With a stored code 07 missing from the list, the index is -1, nothing is selected
            // and the property keeps 07 for the save. When the code is found, the property is
            // reset to empty, so nothing remains from an earlier employee.
            const int index = IndexValeurComboBox(valeur, *combo);
            combo->setCurrentIndex(index);
            combo->setProperty(CodeNonListe, index < 0 ? valeur : QString());
            break;
        }
        }
    }
    // Needed even though the controls are connected: setting a text equal to the one already there
    // emits no signal, and the enabled state must still match the employee.
    EnableLibNaissance();
}

// The reverse of ChargerControles, and the one place where typed values reach the employee. Until
// Valider calls it, edits live in the controls alone, which is what lets AnnulerSaisie drop them.
void TFrameSalarie::CopierControles()
{
    const bool adresse = AdresseAffichee();
    for (const TLiaison& l : FLiaisons) {
        if (l.Adresse && !adresse)
            continue;
        QString valeur;
        switch (l.Genre) {
        case TGenreControle::Texte: valeur = static_cast<QLineEdit*>(l.Controle)->text(); break;
        case TGenreControle::Date: {
            const TDateTime d = static_cast<TEditDate*>(l.Controle)->Date();
            // A date of 0 stands for an empty field and is written as an empty text instead of
            // being formatted as a day. Otherwise the format gives, for 5 March 1980, 05/03/1980.
            valeur = d == 0 ? QString() : FormatDateTime(QStringLiteral("dd/mm/yyyy"), d);
            break;
        }
        case TGenreControle::Choix: valeur = static_cast<TQELEditChoixListe*>(l.Controle)->Code(); break;
        case TGenreControle::Combo: {
            auto* combo = static_cast<QComboBox*>(l.Controle);
            // A code the combo box could not show stays as stored.
            valeur = combo->currentIndex() < 0 ? combo->property(CodeNonListe).toString() : ValeurComboBox(*combo);
            break;
        }
        }
        TAdaptateurListeEntites::EcrireTexte(
            *FSalarie, *TAdaptateurListeEntites::TrouverPropriete(FSalarie->DescripteurClasse(), l.Propriete), valeur);
    }
}

// The free-text birth country is needed unless the birth is in France. FR with department 75
// clears and disables it; FR with 99 leaves it open, as does another country or an empty country
// code.
void TFrameSalarie::EnableLibNaissance()
{
    const bool france = FPaysNaissance->Code() == u"FR" && FEditDep->text() != u"99";
    if (france)
        FEditLibNaissance->clear();
    FEditLibNaissance->setEnabled(!france);
    FLabelLibNaissance->setEnabled(!france);
}

// Exactly one of the two fields, postal code or foreign distribution code, is visible. An empty
// country counts as France here, unlike in EnableLibNaissance, and EstPaysFrance may accept codes
// other than FR. The hidden field is cleared so that the address is not saved with both codes.
void TFrameSalarie::RegleDuPays()
{
    const bool france = FPays->Code().isEmpty() || EstPaysFrance(FPays->Code());
    FEditCP->setVisible(france);
    FLabelCP->setVisible(france);
    FEditDistribEtranger->setVisible(!france);
    FLabelDistribEtranger->setVisible(!france);
    if (france)
        FEditDistribEtranger->clear();
    else
        FEditCP->clear();
}

// Does nothing before a first load. The employee is stored first, then the modification rows, then
// the securities; an exception in one step leaves the later ones undone.
void TFrameSalarie::Valider()
{
    if (!FSalarie)
        return;
    // A read-only declaration's employee stays as stored.
    if (!LectureSeule()) {
        CopierControles();
        // The flag is tested after the copy, so an employee without changes costs no call to the
        // service.
        if (FSalarie->EstModifie()) {
            Cache()->Service().SauverDeclarationSalarie(*FSalarie);
            // Lowered after the service has returned: if the save throws, the employee stays
            // marked as modified and the next Valider tries again.
            FSalarie->SetEstModifie(false);
        }
    }
    FLignesModif->Valider();
    // The securities frame is filled by OngletChange, so if its tab has never been opened it holds
    // no employee and has nothing to save.
    if (FFrameTitreDsn->Salarie())
        FFrameTitreDsn->Valider();
}

void TFrameSalarie::MajBoutons()
{
    const bool modifiable = !LectureSeule();
    FActionAjoutModif->setEnabled(modifiable);
    // Deletion needs a current row as well as a declaration open to changes.
    FActionSupprModif->setEnabled(modifiable && FAdaptateurModif->Courant() != nullptr);
}

void TFrameSalarie::AjouterModif()
{
    // The new row receives the two keys on which ChargerFrame filters; without them it would be
    // missing from the grid at the next load. The cast holds because FLignesModif was built for
    // TDeclarationModifSalarie. If no row was added, the focus stays where it is.
    if (!FSalarie || !FLignesModif->Ajouter([this](TEntiteBase& E) {
            auto& m = static_cast<TDeclarationModifSalarie&>(E);
            m.SetDsnId(Dsn()->Id());
            m.SetSalarieId(FSalarie->SalarieId());
        }))
        return;
    FGrilleModif->setFocus();
    // ItemIndex counts data rows from 0 while the grid counts its fixed rows too: with one fixed
    // row, item 2 is on grid row 3. The cursor lands in column 0, the date of modification.
    FGrilleModif->SetCelluleCourante(0, FAdaptateurModif->ItemIndex() + FGrilleModif->FixedRows());
}

void TFrameSalarie::SupprimerModif()
{
    FLignesModif->Supprimer(QuestionSuppressionModif);
}

// Reloads the form from FSalarie, which the controls have not yet altered. The modification rows
// are taken from the cache again and the first tab becomes current, as after a normal load.
void TFrameSalarie::AnnulerSaisie()
{
    ChargerFrame(*Cache(), Dsn(), FSalarie);
}

// Loads the securities each time their tab becomes current, which spares that work for employees
// whose tab is never opened. Without the test on FSalarie, a tab change before the first load
// would dereference null.
void TFrameSalarie::OngletChange()
{
    if (FPages->currentWidget() == FTabActionnariat && FSalarie)
        FFrameTitreDsn->ChargerFrame(*Cache(), *FSalarie, *Dsn());
}
