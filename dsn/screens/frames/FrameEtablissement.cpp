/*
 * Edits one establishment, either on its own page or as the head office nested in the company
 * page, which hides the header and several rows. ChargerFrame fills the value lists, then the
 * controls, the address, the monthly headcount, the contributions and the bank details; Valider
 * carries them back in much the same order. The headcount belongs to a separate row per
 * establishment and month, held in FEtablissementPeriode, and a null pointer there means that no
 * headcount is to be written.
 */
#include "dsn/screens/frames/FrameEtablissement.h"

#include "dsn/model/cache/Dsn.h"
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "dsn/screens/frames/FrameEtablissementAdresse.h"
#include "foundation/runtime/Exception.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QLineEdit* NouvelEdit(QWidget* Parent, const QString& Nom, int Longueur)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Nom);
    e->setMaxLength(Longueur);
    return e;
}

TQELEditChoixListe* NouveauChoix(QWidget* Parent, const QString& Nom)
{
    auto* c = new TQELEditChoixListe(Parent);
    c->setObjectName(Nom);
    c->SetNomFenetre(QStringLiteral("Sélection"));
    return c;
}

QComboBox* NouveauCombo(QWidget* Parent, const QString& Nom)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(Nom);
    return c;
}

// Dates are compared by day.
int Jour(TDateTime D)
{
    // Dropping the fraction removes the time of day: 45292.25 and 45292.75 both give 45292 and
    // count as the same date.
    return static_cast<int>(std::floor(D));
}

} // namespace

TFrameEtablissement::TFrameEtablissement(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameEtablissement"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);

    FPanelEntete = new QWidget(this);
    FPanelEntete->setObjectName(QStringLiteral("PanelEntete"));
    auto* entete = new QHBoxLayout(FPanelEntete);
    entete->setContentsMargins(0, 0, 0, 0);
    FLabelEntete = new QLabel(FPanelEntete);
    FLabelEntete->setObjectName(QStringLiteral("LabelEntete"));
    QFont police = FLabelEntete->font();
    police.setBold(true);
    FLabelEntete->setFont(police);
    entete->addWidget(FLabelEntete, 1);
    FActionAnnuler = CreerAction(QStringLiteral("ActionAnnulerSaisie"), QStringLiteral("Annuler la saisie"),
                                 QStringLiteral("Annuler la saisie"), 34, [this] { AnnulerSaisie(); });
    CreerBouton(FPanelEntete, QStringLiteral("XPBitBtnAnnulerSaisie"), FActionAnnuler);
    mise->addWidget(FPanelEntete);

    // Each Creer method creates the group box that the next line adds to the layout, so the pairs
    // must stay in this order.
    CreerInfos();
    mise->addWidget(FGroupBoxInfos);

    FGroupBoxAdresses = new QGroupBox(QStringLiteral("Adresse"), this);
    FGroupBoxAdresses->setObjectName(QStringLiteral("GroupBoxAdresses"));
    auto* miseAdresse = new QVBoxLayout(FGroupBoxAdresses);
    FFrameAdresse = new TFrameEtablissementAdresse(FGroupBoxAdresses);
    miseAdresse->addWidget(FFrameAdresse);
    mise->addWidget(FGroupBoxAdresses);

    CreerCotisations();
    mise->addWidget(FGroupBoxCotisations, 2);
    CreerCoordsBancaires();
    mise->addWidget(FGroupBoxCoords, 1);
    mise->addStretch();
}

// Adds a captioned row to the information form. The control also serves as the row's key for
// MontrerLigne, so a control has to be added here before its row can be shown or hidden.
void TFrameEtablissement::AjouterLigne(const QString& NomLibelle, const QString& Libelle, QWidget* Controle)
{
    auto* l = new QLabel(Libelle, FGroupBoxInfos);
    l->setObjectName(NomLibelle);
    l->setBuddy(Controle);
    FGrilleInfos->addRow(l, Controle);
}

void TFrameEtablissement::MontrerLigne(QWidget* Controle, bool Visible)
{
    // Qt hides the caption together with the control, and the form closes the gap.
    FGrilleInfos->setRowVisible(Controle, Visible);
}

// The group and its form layout come first because AjouterLigne uses both. The order of the
// AjouterLigne calls is the order on screen.
void TFrameEtablissement::CreerInfos()
{
    FGroupBoxInfos = new QGroupBox(QStringLiteral("Informations"), this);
    FGroupBoxInfos->setObjectName(QStringLiteral("GroupBoxInfos"));
    FGrilleInfos = new QFormLayout(FGroupBoxInfos);
    FEditRS = NouvelEdit(FGroupBoxInfos, QStringLiteral("EditRS"), 80);
    FEditNIC = NouvelEdit(FGroupBoxInfos, QStringLiteral("EditNIC"), 5);
    FApe = NouveauChoix(FGroupBoxInfos, QStringLiteral("QELEditChoixListeAPE"));
    FConvColl = NouveauChoix(FGroupBoxInfos, QStringLiteral("QELEditChoixListeConvColl"));
    FOpco = NouveauChoix(FGroupBoxInfos, QStringLiteral("QELEditChoixListeOPCO"));
    FComboNatJur = NouveauCombo(FGroupBoxInfos, QStringLiteral("ComboBoxNatJur"));
    FComboAssChom = NouveauCombo(FGroupBoxInfos, QStringLiteral("ComboBoxAssChom"));
    FEditEffectif = new TEditMonnaie(FGroupBoxInfos);
    FEditEffectif->setObjectName(QStringLiteral("EditMonnaieEffFinPeriode"));
    // An empty state is allowed so that a missing headcount can show as blank, distinct from a
    // real 0; cents are turned off because a headcount is a whole number.
    FEditEffectif->SetGestionVide(true);
    FEditEffectif->SetAffCentimes(false);
    FComboDemandeSortie = NouveauCombo(FGroupBoxInfos, QStringLiteral("ComboBoxDemandeDeSortieDSN"));
    AjouterLigne(QStringLiteral("LabelRS"), QStringLiteral("Raison sociale"), FEditRS);
    AjouterLigne(QStringLiteral("LabelNIC"), QStringLiteral("NIC"), FEditNIC);
    AjouterLigne(QStringLiteral("LabelAPE"), QStringLiteral("APE"), FApe);
    AjouterLigne(QStringLiteral("LabelConvColl"), QStringLiteral("Conv. collective"), FConvColl);
    AjouterLigne(QStringLiteral("LabelOPCO"), QStringLiteral("O.P.C.O"), FOpco);
    AjouterLigne(QStringLiteral("LabelNatureJur"), QStringLiteral("Nature juridique de l'employeur"), FComboNatJur);
    AjouterLigne(QStringLiteral("LabelAssChom"),
                 QStringLiteral("Rémunération soumise à contributions\nd'Assurance chômage pour les expatriés"),
                 FComboAssChom);
    AjouterLigne(QStringLiteral("LabelEffectif"), QStringLiteral("Effectif de fin de période déclarée"), FEditEffectif);
    AjouterLigne(QStringLiteral("LabelDemandeDeSortieDSN"), QStringLiteral("Demande de sortie de la DSN"),
                 FComboDemandeSortie);
}

// Loads one establishment; a null declaration or establishment throws before anything changes.
// NivEntreprise selects the reduced form shown inside the company page. It is kept, since
// AnnulerSaisie needs it to reload the same form.
void TFrameEtablissement::ChargerFrame(TCacheQelPaie& Cache, TDsnDossier* Dsn, TEtablissement* Etab, bool NivEntreprise,
                                       bool AutoriserCalculCaisse)
{
    if (!Dsn || !Etab)
        throw Exception(MessageArguments);
    Charger(Cache, *Dsn);
    FEtablissement = Etab;
    FNiveauEntreprise = NivEntreprise;
    FAutoriserCalculCaisse = AutoriserCalculCaisse;
    // Cleared on each load because ChargerPeriode runs for some declarations and not others;
    // Valider would otherwise write to the row of an earlier month or establishment.
    FEtablissementPeriode = nullptr;
    // The lists must be in place before the codes are set: a combo box index is found by searching
    // the items already loaded.
    ChargerCombos(Cache, *Dsn);

    // At company level the company frame's group governs the state.
    const bool modifiable = !LectureSeule() || NivEntreprise;
    FGroupBoxInfos->setEnabled(modifiable);
    FGroupBoxAdresses->setEnabled(modifiable);
    FPanelBoutonsCotisations->setEnabled(modifiable);
    FPanelBoutonsCoords->setEnabled(modifiable);
    FActionAnnuler->setVisible(modifiable);

    const QString nature = Dsn->Nature();
    FPanelEntete->setVisible(!NivEntreprise);
    MontrerLigne(FConvColl, !NivEntreprise);
    MontrerLigne(FComboDemandeSortie, Dsn->TypeDsn() == u"02" || Dsn->TypeDsn() == u"05");
    // The legal nature, unemployment insurance and headcount rows need both conditions: a
    // declaration of nature 01 shows them on the establishment's own page, but not when the frame
    // is nested in the company's.
    const bool etablissementMensuel = !NivEntreprise && nature == u"01";
    // The casts give the three pointers one common type, without which the braced list could not
    // be deduced.
    for (QWidget* w : {static_cast<QWidget*>(FComboNatJur), static_cast<QWidget*>(FComboAssChom),
                       static_cast<QWidget*>(FEditEffectif)})
        MontrerLigne(w, etablissementMensuel);

    // Hidden rows are filled too. Valider reads these controls back whether or not their row
    // shows, so skipping one here would copy the previous establishment's value into this one.
    FLabelEntete->setText(QStringLiteral("Etablissement ") + Etab->LibAffichage());
    FEditNIC->setText(Etab->Nic());
    FApe->SetCode(Etab->Ape());
    FComboNatJur->setCurrentIndex(IndexValeurComboBox(Etab->NatureJur(), *FComboNatJur));
    FComboAssChom->setCurrentIndex(IndexValeurComboBox(Etab->RemAgsExp(), *FComboAssChom));
    FComboDemandeSortie->setCurrentIndex(IndexValeurComboBox(Etab->DemandeSortieDSN(), *FComboDemandeSortie));
    FEditRS->setText(Etab->Rs());
    FConvColl->SetCode(Etab->CodeConv());
    FOpco->SetCode(Etab->OpcoCode());

    // The address passed on is null when the establishment has none.
    FFrameAdresse->ChargerFrame(Cache, *Dsn, AdresseDeLaPeriode(Cache, *Dsn, Etab->Id()));
    if (etablissementMensuel)
        ChargerPeriode();
    else
        FEditEffectif->SetMontant(TEditMonnaie::MontantVide);
    ChargerCotisations();
    ChargerCoordsBancaires();
    MajBoutons();
}

void TFrameEtablissement::ChargerCombos(TCacheQelPaie& Cache, const TDsnDossier& Dsn)
{
    // A combo box without its values cannot show the code: the node is
    // refused.
    ChargerComboBox(Cache, RubriqueAssChom, *FComboAssChom, Dsn.Phase(), true);
    ChargerComboBox(Cache, RubriqueNatJur, *FComboNatJur, Dsn.Phase(), true);
    ChargerComboBox(Cache, RubriqueDemandeSortie, *FComboDemandeSortie, Dsn.Phase(), true);
    // Each picker has its own try block: when the list for one rubric fails, the remaining pickers
    // are still filled.
    for (const auto& [picker, rubrique] :
         {std::pair{FApe, RubriqueApe}, {FConvColl, RubriqueConvColl}, {FOpco, RubriqueOpco}}) {
        try {
            TListeValeurDSN::ChargerListeEditChoixListe(*picker, Cache, rubrique, Dsn.Phase());
        } catch (const Exception&) {
            // A picker without its values shows the code as it is.
        }
    }
}

// Picks the address in force at the end of the declared period: the latest one that starts on or
// before that day. With starts on 1 January, 1 March and 1 June, a period ending 31 March gives
// the March address. If none has started yet the earliest is used, and null is returned when there
// is no address at all. The result points into the cache's own objects.
TEtablissementAdresse* TFrameEtablissement::AdresseDeLaPeriode(TCacheQelPaie& Cache, const TDsnDossier& Dsn,
                                                               qint64 EtablissementId)
{
    std::vector<TEtablissementAdresse*> adresses;
    for (const auto& a : Cache.EtablissementsAdresses())
        if (a->EtablissementId() == EtablissementId)
            adresses.push_back(a.get());
    if (adresses.empty())
        return nullptr;
    // The stable sort keeps cache order among equal start days, so of two started addresses with
    // the same day the later one in the cache wins.
    std::stable_sort(adresses.begin(), adresses.end(),
                     [](const TEtablissementAdresse* G, const TEtablissementAdresse* D) {
                         return Jour(G->DateDeb()) < Jour(D->DateDeb());
                     });
    const int fin = Jour(PeriodeDeclaration(Cache, Dsn).Fin);
    TEtablissementAdresse* choisie = adresses.front();
    for (TEtablissementAdresse* a : adresses)
        if (Jour(a->DateDeb()) <= fin)
            choisie = a;
    return choisie;
}

// Finds the headcount row for this establishment and the declaration's month, comparing dates by
// day. An editable declaration without a row gets one with a headcount of 0, stored at once and
// then added to the cache, which keeps it alive for the raw pointer held here.
void TFrameEtablissement::ChargerPeriode()
{
    TDsnDossier& dsn = *Dsn();
    auto& periodes = Cache()->EtablissementsPeriodes();
    FEtablissementPeriode = periodes.Trouver([this, &dsn](const TEtablissementPeriode& P) {
        return P.EtablissementId() == FEtablissement->Id() && Jour(P.DateMois()) == Jour(dsn.DateMois());
    });
    // A read-only declaration stores nothing: without its month's row the
    // headcount shows empty.
    if (!FEtablissementPeriode && !LectureSeule()) {
        auto periode = std::make_shared<TEtablissementPeriode>();
        periode->SetEtablissementId(FEtablissement->Id());
        periode->SetDateMois(dsn.DateMois());
        periode->SetEffectif(0);
        Cache()->Service().AjouterEtablissementPeriode(*periode);
        // Cleared after the insertion so that Valider saves the row again only if it changes.
        periode->SetEstModifie(false);
        periodes.Add(periode);
        FEtablissementPeriode = periode.get();
    }
    if (FEtablissementPeriode)
        FEditEffectif->SetMontant(Currency::FromInt(FEtablissementPeriode->Effectif()));
    else
        FEditEffectif->SetMontant(TEditMonnaie::MontantVide);
}

// Reloads from the entities, which drops what was typed in the information group. The last
// argument leaves FAutoriserCalculCaisse false until the next load that sets it.
void TFrameEtablissement::AnnulerSaisie()
{
    ChargerFrame(*Cache(), Dsn(), FEtablissement, FNiveauEntreprise, false);
}

void TFrameEtablissement::Valider()
{
    if (!FEtablissement || !Dsn())
        return;
    // The enabled state of the groups is no substitute for this test: at company level they are
    // enabled here even for a read-only declaration.
    if (!LectureSeule()) {
        TEtablissement& e = *FEtablissement;
        e.SetNic(FEditNIC->text());
        e.SetApe(FApe->Code());
        e.SetNatureJur(ValeurComboBox(*FComboNatJur));
        e.SetRemAgsExp(ValeurComboBox(*FComboAssChom));
        e.SetDemandeSortieDSN(ValeurComboBox(*FComboDemandeSortie));
        e.SetRs(FEditRS->text());
        e.SetCodeConv(FConvColl->Code());
        e.SetOpcoCode(FOpco->Code());
        if (e.EstModifie()) {
            Cache()->Service().SauverEtablissement(e);
            e.SetEstModifie(false);
        }
        if (FEtablissementPeriode) {
            // The control commits its typed text first, so that Montant returns what the user
            // sees.
            FEditEffectif->Valider();
            const Currency effectif = FEditEffectif->Montant();
            // A blank field leaves the stored headcount as it was. Currency keeps four decimals in
            // an integer, so 12 is held as 120000 and the division by 10000 gives 12 back; 12.5,
            // held as 125000, is cut to 12 as well.
            if (effectif.Valeur != TEditMonnaie::MontantVide.Valeur)
                FEtablissementPeriode->SetEffectif(static_cast<qint32>(effectif.Valeur / 10000));
            if (FEtablissementPeriode->EstModifie()) {
                Cache()->Service().SauverEtablissementPeriode(*FEtablissementPeriode);
                FEtablissementPeriode->SetEstModifie(false);
            }
        }
    }
    FFrameAdresse->Valider();
    // Hidden or empty contributions are not checked.
    if (!FGroupBoxCotisations->isHidden() && FAdaptateurCotisations->Count() > 0)
        ValiderCotisations();
    if (!FGroupBoxCoords->isHidden()) {
        // The usage check comes before ApplyUpdates, while the rows still await being applied.
        VerifierTypeUsage();
        FAdaptateurCoords->ApplyUpdates();
        // A row posted while it had no usage is stored once it has one.
        for (int i = 0; i < FAdaptateurCoords->Count(); ++i)
            SauverCoordsBancaires(static_cast<TCoordsBancairesSpec*>(FAdaptateurCoords->Element(i)));
    }
    // Contribution changes are applied last, after their own check and the bank details, and this
    // also runs when their group is hidden.
    FAdaptateurCotisations->ApplyUpdates();
}
