/*
 * Lets the user tick reports in two groups, then passes the resulting set to the edition engine.
 * Preparer must come first: it obtains the parameters object that ButtonValiderClick gives to the
 * engine, once to be filled in and once to run. The click handlers keep each master box equal to
 * "at least one of its boxes is ticked", and MajValider relies on that to enable the button from
 * the two masters alone.
 */
#include "console/fenetres/FormEditionGroupee.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

QCheckBox* Boite(QWidget* Parent, const char* Nom, const QString& Libelle)
{
    auto* b = new QCheckBox(Libelle, Parent);
    b->setObjectName(QLatin1String(Nom));
    return b;
}

QPushButton* Bouton(QWidget* Parent, const char* Nom, const QString& Libelle)
{
    auto* b = new QPushButton(Libelle, Parent);
    b->setObjectName(QLatin1String(Nom));
    // In a dialog a push button is auto-default, so Enter would press whichever one has the focus.
    // Turned off, Enter goes to the default button, set on FValider.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFormEditionGroupee::TFormEditionGroupee(QWidget* Parent) : TQELForm(Parent)
{
    setObjectName(QStringLiteral("FormEditionGroupee"));
    setWindowTitle(QStringLiteral("Édition groupées"));
    // A dialog border: no resizing, no help button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    FMaitreCharges = Boite(this, "CheckBoxTabCharges", QStringLiteral("Tableau des charges"));
    FChargesDetaille = Boite(this, "CheckBoxTabChargesDetaille", QStringLiteral("Détaillé"));
    FChargesGlobal = Boite(this, "CheckBoxTabChargesGlobal", QStringLiteral("Global"));
    FChargesBordereau = Boite(this, "CheckBoxTabChargesBordereau", QStringLiteral("Bordereau"));
    FMaitreReduc = Boite(this, "CheckBoxReducGene", QStringLiteral("Réduction générale"));
    FReducDetaille = Boite(this, "CheckBoxReducGeneDetaille", QStringLiteral("Détaillé"));
    FReducGlobal = Boite(this, "CheckBoxReducGeneGlobal", QStringLiteral("Global"));
    FGroupeCharges = CreerGroupe(FMaitreCharges, {FChargesDetaille, FChargesGlobal, FChargesBordereau});
    FGroupeCharges->setObjectName(QStringLiteral("GroupBoxTabCharges"));
    FGroupeReduc = CreerGroupe(FMaitreReduc, {FReducDetaille, FReducGlobal});
    FGroupeReduc->setObjectName(QStringLiteral("GroupBoxReducGene"));

    FToutCocher = Bouton(this, "ButtonToutCocher", QStringLiteral("Tout cocher"));
    FToutDecocher = Bouton(this, "ButtonToutDecocher", QStringLiteral("Tout décocher"));
    FValider = Bouton(this, "ButtonValider", QStringLiteral("&Valider"));
    FValider->setDefault(true);
    FValider->setEnabled(false);
    FAnnuler = Bouton(this, "ButtonAnnuler", QStringLiteral("&Annuler"));
    connect(FToutCocher, &QPushButton::clicked, this, [this] { CocherTout(true); });
    connect(FToutDecocher, &QPushButton::clicked, this, [this] { CocherTout(false); });
    connect(FValider, &QPushButton::clicked, this, &TFormEditionGroupee::ButtonValiderClick);
    connect(FAnnuler, &QPushButton::clicked, this, &QDialog::reject);

    auto* disposition = new QVBoxLayout(this);
    auto* groupes = new QHBoxLayout;
    groupes->addWidget(FGroupeCharges);
    groupes->addWidget(FGroupeReduc);
    disposition->addLayout(groupes);
    auto* tout = new QHBoxLayout;
    tout->addWidget(FToutCocher);
    tout->addWidget(FToutDecocher);
    tout->addStretch();
    disposition->addLayout(tout);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(FValider);
    boutons->addWidget(FAnnuler);
    disposition->addLayout(boutons);
    // The window takes the layout's preferred size and follows it, which matches the fixed border
    // chosen above.
    disposition->setSizeConstraint(QLayout::SetFixedSize);
}

TFormEditionGroupee::~TFormEditionGroupee() = default;

QGroupBox* TFormEditionGroupee::CreerGroupe(QCheckBox* Maitre, const QList<QCheckBox*>& Boites)
{
    auto* groupe = new QGroupBox(this);
    auto* disposition = new QVBoxLayout(groupe);
    QFont gras = Maitre->font();
    gras.setBold(true);
    Maitre->setFont(gras);
    Maitre->setParent(groupe);
    disposition->addWidget(Maitre);
    // The clicked signal is used and not toggled, because setChecked emits only the latter. With
    // toggled, ticking "Global" would tick the master, whose handler would then tick the whole
    // group.
    connect(Maitre, &QCheckBox::clicked, this, [this, Maitre] { MaitreClick(Maitre); });
    for (QCheckBox* b : Boites) {
        b->setParent(groupe);
        auto* ligne = new QHBoxLayout;
        ligne->addSpacing(20);
        ligne->addWidget(b);
        disposition->addLayout(ligne);
        connect(b, &QCheckBox::clicked, this, [this, Maitre] { BoiteClick(Maitre); });
    }
    disposition->addStretch();
    return groupe;
}

// Anything other than the charges master is taken for the reduction one; a third group would need
// its own branch here.
QList<QCheckBox*> TFormEditionGroupee::BoitesDe(QCheckBox* Maitre) const
{
    if (Maitre == FMaitreCharges)
        return {FChargesDetaille, FChargesGlobal, FChargesBordereau};
    return {FReducDetaille, FReducGlobal};
}

void TFormEditionGroupee::Preparer(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie, const TPeriode& Periode,
                                   int IdEtabCourant)
{
    // The former parameters are freed before new ones are requested. If the request throws,
    // FParams stays null, the exception leaves Preparer and AfficherFeuille does not open the
    // dialog.
    FParams.reset();
    FParams = IMoteurEdition::Moteur().RecupererParamsPourEtab(Dossier, BaseCPaie, IdEtabCourant, Periode);
    CocherTout(false);
    // This enables FValider along with the rest, so MajValider has to follow: with every box just
    // unticked, it disables the button again.
    ActiverControles(true);
    MajValider();
}

bool TFormEditionGroupee::AfficherFeuille(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                          const TPeriode& Periode, int IdEtabCourant)
{
    Preparer(Dossier, BaseCPaie, Periode, IdEtabCourant);
    return exec() == QDialog::Accepted;
}

// The click has already changed the master's state, so its boxes simply copy it.
void TFormEditionGroupee::MaitreClick(QCheckBox* Maitre)
{
    for (QCheckBox* b : BoitesDe(Maitre))
        b->setChecked(Maitre->isChecked());
    MajValider();
}

// With "Global" and "Bordereau" ticked, unticking one leaves the master ticked; unticking the
// second clears it too. The master is thus ticked even when only part of its group is.
void TFormEditionGroupee::BoiteClick(QCheckBox* Maitre)
{
    bool une = false;
    for (QCheckBox* b : BoitesDe(Maitre))
        une = une || b->isChecked();
    Maitre->setChecked(une);
    MajValider();
}

void TFormEditionGroupee::CocherTout(bool Coche)
{
    for (QCheckBox* b : {FMaitreCharges, FChargesDetaille, FChargesGlobal, FChargesBordereau, FMaitreReduc,
                         FReducDetaille, FReducGlobal})
        b->setChecked(Coche);
    MajValider();
}

void TFormEditionGroupee::MajValider()
{
    FValider->setEnabled(FMaitreCharges->isChecked() || FMaitreReduc->isChecked());
}

void TFormEditionGroupee::ActiverControles(bool Actifs)
{
    // The list type is spelled out because group boxes and buttons have different pointer types,
    // from which no common type would be deduced. Disabling a group box disables the check boxes
    // inside it as well.
    for (QWidget* w :
         std::initializer_list<QWidget*>{FGroupeCharges, FGroupeReduc, FToutCocher, FToutDecocher, FValider, FAnnuler})
        w->setEnabled(Actifs);
}

// Only the five detail boxes are read: a master stands for no report of its own.
TMoteurEditions::TEditions TFormEditionGroupee::EditionsCochees() const
{
    using E = TMoteurEditions::TEdition;
    TMoteurEditions::TEditions editions;
    const std::pair<QCheckBox*, E> boites[] = {
        {FChargesDetaille, E::eTabChargesDetaille},   {FChargesGlobal, E::eTabChargesGlobal},
        {FChargesBordereau, E::eTabchargesBordereau}, {FReducDetaille, E::eReducGeneraleDetaillee},
        {FReducGlobal, E::eReducGeneraleGlobale},
    };
    for (const auto& [boite, edition] : boites)
        if (boite->isChecked())
            editions.insert(edition);
    return editions;
}

void TFormEditionGroupee::ButtonValiderClick()
{
    // The set is taken once, so the parameters dialog and the run work on the same reports.
    const TMoteurEditions::TEditions editions = EditionsCochees();
    IMoteurEdition& moteur = IMoteurEdition::Moteur();
    try {
        if (moteur.AfficherParamsEdition(FParams.get(), editions, this)) {
            ActiverControles(false);
            // The controls restored if the run fails, the dialog left open.
            auto reactiver = qScopeGuard([this] {
                ActiverControles(true);
                MajValider();
            });
            // Paints the disabled controls at once; an ordinary update would wait for the event
            // loop, which this handler is holding.
            repaint();
            moteur.AppelerEditions(editions, *FParams);
            // After a successful run the controls stay disabled while the dialog closes; the next
            // Preparer enables them again.
            reactiver.dismiss();
        }
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
        return;
    }
    accept();
}
