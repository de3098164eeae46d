/*
 * Copies one dated address between its entity and the edit boxes, and decides which of the two
 * postal fields applies. ChargerFrame fills the boxes and then runs RegleDuPays, which also runs
 * whenever the country code changes on screen. Valider goes the other way: it writes the boxes
 * into the entity through its setters and calls the service if the entity then reports a change.
 * The address is held by plain pointer and never deleted here, so it must stay alive from
 * ChargerFrame until the last Valider.
 */
#include "dsn/screens/frames/FrameEtablissementAdresse.h"

#include "dsn/model/widgets/ListeValeurDsn.h"
#include "foundation/checks/CodePays.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/FormChoixListe.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TFrameEtablissementAdresse::TFrameEtablissementAdresse(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameEtablissementAdresse"));
    auto* grille = new QGridLayout(this);
    grille->setContentsMargins(0, 0, 0, 0);
    const auto libelle = [this](const QString& Nom, const QString& Texte) {
        auto* l = new QLabel(Texte, this);
        l->setObjectName(Nom);
        return l;
    };
    // Qt's default tab order follows the order of creation, not the grid positions, so moving
    // these lines changes how the keyboard walks through the form.
    FEditVoie = Edit(QStringLiteral("EditVoie"), 50);
    FEditCplt = Edit(QStringLiteral("EditCplt"), 50);
    FEditCP = Edit(QStringLiteral("EditCP"), 5);
    FEditCP->setMaximumWidth(80);
    FEditVille = Edit(QStringLiteral("EditVille"), 50);
    FEditDistrib = Edit(QStringLiteral("EditDistrib"), 50);
    FEditDistributionEtranger = Edit(QStringLiteral("EditDistributionEtranger"), 50);
    FPays = new TQELEditChoixListe(this);
    FPays->setObjectName(QStringLiteral("QELEditChoixListePays"));
    FPays->SetNomFenetre(QStringLiteral("Sélection"));
    FPays->SetAfficherBouttonEffacer(true);
    FLabelCP = libelle(QStringLiteral("LabelCP"), QStringLiteral("Code Postal"));
    FLabelDistributionEtranger =
        libelle(QStringLiteral("LabelCodeDistributionEtranger"), QStringLiteral("Code de distribution à l'étranger"));

    grille->addWidget(libelle(QStringLiteral("LabelVoie"), QStringLiteral("Numéro et libellé de la voie")), 0, 0);
    grille->addWidget(FEditVoie, 0, 1);
    grille->addWidget(libelle(QStringLiteral("LabelDistrib"), QStringLiteral("Service de distribution")), 0, 2);
    grille->addWidget(FEditDistrib, 0, 3);
    grille->addWidget(libelle(QStringLiteral("LabelCplt"), QStringLiteral("Complément d'adresse")), 1, 0);
    grille->addWidget(FEditCplt, 1, 1);
    grille->addWidget(libelle(QStringLiteral("LabelVille"), QStringLiteral("Ville")), 1, 2);
    grille->addWidget(FEditVille, 1, 3);
    // Postcode and foreign code sit on separate rows. Row 2 also carries the country, so it stays
    // when the postcode is hidden, while row 3 holds nothing else and collapses for a French
    // address.
    grille->addWidget(FLabelCP, 2, 0);
    grille->addWidget(FEditCP, 2, 1);
    grille->addWidget(FLabelDistributionEtranger, 3, 0);
    grille->addWidget(FEditDistributionEtranger, 3, 1);
    grille->addWidget(libelle(QStringLiteral("LabelPays"), QStringLiteral("Pays")), 2, 2);
    grille->addWidget(FPays, 2, 3);
    grille->setColumnStretch(1, 1);
    grille->setColumnStretch(3, 1);

    // Hooked last because RegleDuPays touches both postal boxes and their labels, which must exist
    // before a code change can reach it.
    FPays->OnCodeChanged = [this](TQELEditChoixListe&) { RegleDuPays(); };
}

QLineEdit* TFrameEtablissementAdresse::Edit(const QString& Nom, int Longueur)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(Nom);
    // The limit applies to text set by code as well as to typed text: setText cuts a longer value
    // to Longueur characters.
    e->setMaxLength(Longueur);
    return e;
}

void TFrameEtablissementAdresse::ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn, TEtablissementAdresse* Adresse)
{
    // Comes first: Valider later relies on the cache and the read-only state that belong to the
    // declaration loaded here.
    Charger(Cache, Dsn);
    FAdresse = Adresse;
    try {
        TListeValeurDSN::ChargerListeEditChoixListe(*FPays, Cache, RubriquePays, Dsn.Phase());
    } catch (const Exception&) {
        // A reference without the countries: the code shows as it is.
    }
    // Without an address there is nothing to show nor to store.
    setEnabled(FAdresse != nullptr);
    FEditVoie->setText(FAdresse ? FAdresse->LibVoie() : QString());
    FEditCP->setText(FAdresse ? FAdresse->CodePostal() : QString());
    FEditVille->setText(FAdresse ? FAdresse->Localite() : QString());
    FEditCplt->setText(FAdresse ? FAdresse->CpltLoc() : QString());
    FEditDistrib->setText(FAdresse ? FAdresse->ServiceDistrib() : QString());
    FEditDistributionEtranger->setText(FAdresse ? FAdresse->CodeDistrib() : QString());
    FPays->SetCode(FAdresse ? FAdresse->Pays() : QString());
    // Run outright, so that the right pair is shown even when the new address has the same country
    // code as the one displayed before.
    RegleDuPays();
}

void TFrameEtablissementAdresse::RegleDuPays()
{
    // An empty country counts as France, so a new address starts with the postcode box.
    const bool france = FPays->Code().isEmpty() || EstPaysFrance(FPays->Code());
    FEditCP->setVisible(france);
    FLabelCP->setVisible(france);
    FEditDistributionEtranger->setVisible(!france);
    FLabelDistributionEtranger->setVisible(!france);
    if (france)
        FEditDistributionEtranger->clear();
    else
        FEditCP->clear();
}

void TFrameEtablissementAdresse::Valider()
{
    if (!FAdresse || LectureSeule())
        return;
    TEtablissementAdresse& a = *FAdresse;
    a.SetLibVoie(FEditVoie->text());
    a.SetCodePostal(FEditCP->text());
    a.SetLocalite(FEditVille->text());
    a.SetCpltLoc(FEditCplt->text());
    a.SetServiceDistrib(FEditDistrib->text());
    a.SetCodeDistrib(FEditDistributionEtranger->text());
    a.SetPays(FPays->Code());
    // The setters above run even when nothing was typed; the entity's own flag decides whether the
    // service is called.
    if (!a.EstModifie())
        return;
    Cache()->Service().SauverEtablissementAdresse(a);
    // Cleared after the save, so an exception from the service leaves the flag set and the next
    // Valider tries again.
    a.SetEstModifie(false);
}
