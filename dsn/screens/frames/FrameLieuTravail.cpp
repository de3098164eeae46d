/*
 * Edits one workplace in plain widgets: ChargerFrame copies its fields into the edits, the nature
 * combo box and the two pickers, and Valider copies them back and hands a changed workplace to the
 * cache's data service. Between the two, RegleDuPays keeps the postal code and the foreign
 * distribution code mutually exclusive according to the country. The frame holds only a pointer to
 * the caller's workplace, so ChargerFrame must run before Valider has any effect, and that object
 * must outlive the editing.
 */
#include "dsn/screens/frames/FrameLieuTravail.h"

#include "dsn/model/widgets/ListeValeurDsn.h"
#include "foundation/checks/CodePays.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/FormChoixListe.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

// Builds the empty form and its two signal handlers. Qt's parent-child ownership frees the
// widgets. The two labels tied to the country are kept as members because RegleDuPays greys them
// together with their edits.
TFrameLieuTravail::TFrameLieuTravail(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameLieuTravail"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);

    auto* signaletique = new QGroupBox(QStringLiteral("Signalétique"), this);
    signaletique->setObjectName(QStringLiteral("GroupBoxSignaletique"));
    auto* formeSignal = new QFormLayout(signaletique);
    FComboNature = new QComboBox(signaletique);
    FComboNature->setObjectName(QStringLiteral("ComboBoxNature"));
    formeSignal->addRow(QStringLiteral("Nature"), FComboNature);
    FLabelCode = new QLabel(QStringLiteral("Code"), signaletique);
    FLabelCode->setObjectName(QStringLiteral("LabelCode"));
    FEditCode = Edit(signaletique, QStringLiteral("EditCode"), 14);
    formeSignal->addRow(FLabelCode, FEditCode);
    FApe = new TQELEditChoixListe(signaletique);
    FApe->setObjectName(QStringLiteral("QELEditChoixListeAPE"));
    FApe->SetNomFenetre(QStringLiteral("Sélection"));
    formeSignal->addRow(QStringLiteral("APE"), FApe);
    mise->addWidget(signaletique);

    auto* adresse = new QGroupBox(QStringLiteral("Adresse"), this);
    adresse->setObjectName(QStringLiteral("GroupBoxAdresse"));
    auto* formeAdresse = new QFormLayout(adresse);
    FEditVoie = Edit(adresse, QStringLiteral("EditVoie"), 50);
    formeAdresse->addRow(QStringLiteral("Numéro et libellé de la voie"), FEditVoie);
    FEditCplt = Edit(adresse, QStringLiteral("EditCplt"), 50);
    formeAdresse->addRow(QStringLiteral("Complément d'adresse"), FEditCplt);
    FEditDistrib = Edit(adresse, QStringLiteral("EditDistrib"), 50);
    formeAdresse->addRow(QStringLiteral("Service de distribution"), FEditDistrib);
    auto* ligneCP = new QHBoxLayout;
    FEditCP = Edit(adresse, QStringLiteral("EditCP"), 5);
    FEditCP->setMaximumWidth(70);
    FEditVille = Edit(adresse, QStringLiteral("EditVille"), 50);
    ligneCP->addWidget(FEditCP);
    ligneCP->addWidget(new QLabel(QStringLiteral("Ville"), adresse));
    ligneCP->addWidget(FEditVille, 1);
    FLabelCP = new QLabel(QStringLiteral("Code Postal"), adresse);
    FLabelCP->setObjectName(QStringLiteral("LabelCP"));
    formeAdresse->addRow(FLabelCP, ligneCP);
    FEditInsee = Edit(adresse, QStringLiteral("EditINSEE"), 5);
    formeAdresse->addRow(QStringLiteral("Code INSEE Commune"), FEditInsee);
    FLabelDistributionEtranger = new QLabel(QStringLiteral("Code de distribution à l'étranger"), adresse);
    FLabelDistributionEtranger->setObjectName(QStringLiteral("LabelCodeDistributionEtranger"));
    FEditDistributionEtranger = Edit(adresse, QStringLiteral("EditDistributionEtranger"), 50);
    formeAdresse->addRow(FLabelDistributionEtranger, FEditDistributionEtranger);
    FPays = new TQELEditChoixListe(adresse);
    FPays->setObjectName(QStringLiteral("QELEditChoixListePays"));
    FPays->SetNomFenetre(QStringLiteral("Sélection"));
    FPays->SetAfficherBouttonEffacer(true);
    formeAdresse->addRow(QStringLiteral("Pays"), FPays);
    mise->addWidget(adresse);
    mise->addStretch();

    // Set once all the edits exist, since RegleDuPays touches the postal code and foreign
    // distribution widgets.
    FPays->OnCodeChanged = [this](TQELEditChoixListe&) { RegleDuPays(); };
    connect(FComboNature, &QComboBox::currentIndexChanged, this, [this] {
        if (FChargement)
            return;
        // The caption follows the nature's code, not its position in the list: "01" shows SIRET,
        // whose 14 characters match the edit's limit, and another value shows Code.
        const QString nature = ValeurComboBox(*FComboNature);
        FLabelCode->setText(nature == u"01" ? QStringLiteral("SIRET") : QStringLiteral("Code"));
    });
}

// The length limit also applies to text set by the program, so it must not be smaller than the
// longest value to be loaded.
QLineEdit* TFrameLieuTravail::Edit(QWidget* Parent, const QString& Nom, int Longueur)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Nom);
    e->setMaxLength(Longueur);
    return e;
}

void TFrameLieuTravail::ChargerFrame(TCacheQelPaie& Cache, TLieuTravail& LieuTravail, TDsnDossier& Dsn)
{
    FChargement = true;
    // The guard lowers the flag on every way out, including an exception from Charger; otherwise
    // the nature handler would stay silent for good.
    const auto garde = qScopeGuard([this] { FChargement = false; });
    Charger(Cache, Dsn);
    FLieuTravail = &LieuTravail;
    try {
        ChargerComboBox(Cache, RubriqueNature, *FComboNature, Dsn.Phase(), false);
    } catch (const Exception&) {
        // A reference without the natures: the combo stays empty.
    }
    FEditCode->setText(LieuTravail.Code());
    FApe->SetCode(LieuTravail.Ape());
    // The index is looked up in the combo box's own entries, so this must come after
    // ChargerComboBox has filled them.
    FComboNature->setCurrentIndex(IndexValeurComboBox(LieuTravail.Nature(), *FComboNature));
    FEditVoie->setText(LieuTravail.LibVoie());
    FEditCplt->setText(LieuTravail.CpltLoc());
    FEditCP->setText(LieuTravail.CodePostal());
    FEditVille->setText(LieuTravail.Localite());
    FEditDistrib->setText(LieuTravail.ServiceDistrib());
    FPays->SetCode(LieuTravail.Pays());
    FEditDistributionEtranger->setText(LieuTravail.CodeDistrib());
    FEditInsee->setText(LieuTravail.Insee());
    // The try block sits inside the loop so that a failure on the APE list does not keep the
    // country list from loading.
    for (const auto& [picker, rubrique] : {std::pair{FApe, RubriqueApe}, {FPays, RubriquePays}}) {
        try {
            TListeValeurDSN::ChargerListeEditChoixListe(*picker, Cache, rubrique, Dsn.Phase());
        } catch (const Exception&) {
            // A reference without the rubric: the code shows as it is.
        }
    }
    // Applied last, once the country and both codes are in place, so the enabled state matches the
    // loaded workplace whatever the pickers signalled on the way.
    RegleDuPays();
}

void TFrameLieuTravail::RegleDuPays()
{
    // An empty country counts as France, so clearing the picker enables the postal code again.
    const bool france = FPays->Code().isEmpty() || EstPaysFrance(FPays->Code());
    FEditCP->setEnabled(france);
    FLabelCP->setEnabled(france);
    FEditDistributionEtranger->setEnabled(!france);
    FLabelDistributionEtranger->setEnabled(!france);
    // The edit that does not apply is emptied, not just disabled, so Valider writes no leftover
    // value. Switching from France to a foreign country drops a typed "75001", and switching back
    // does not restore it.
    if (!france)
        FEditCP->clear();
    else
        FEditDistributionEtranger->clear();
}

void TFrameLieuTravail::Valider()
{
    if (!FLieuTravail)
        return;
    TLieuTravail& l = *FLieuTravail;
    l.SetCode(FEditCode->text());
    l.SetApe(FApe->Code());
    l.SetNature(ValeurComboBox(*FComboNature));
    l.SetLibVoie(FEditVoie->text());
    l.SetCpltLoc(FEditCplt->text());
    l.SetCodePostal(FEditCP->text());
    l.SetLocalite(FEditVille->text());
    l.SetServiceDistrib(FEditDistrib->text());
    l.SetPays(FPays->Code());
    l.SetCodeDistrib(FEditDistributionEtranger->text());
    l.SetInsee(FEditInsee->text());
    // Asked after the setters, so that the edits just copied count in the answer; an unchanged
    // workplace causes no write.
    if (!l.EstModifie())
        return;
    // An Id of 0 marks a workplace not stored yet: 0 is added, while 7 updates the existing
    // record.
    if (l.Id() != 0)
        Cache()->Service().SauverLieuTravail(l);
    else
        Cache()->Service().AjouterLieuTravail(l);
    // Reached only when the service call did not throw, so after a failed write the workplace
    // stays marked as changed and the next Valider tries again.
    l.SetEstModifie(false);
}
