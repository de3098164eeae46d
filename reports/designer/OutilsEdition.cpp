/*
 * Builds two of the designer's dialogs on TFormAssistant: the environment options and the page
 * orientation. The options dialog loads its widgets from TOptionsEdition::Lire when constructed,
 * and Valider gathers them into a new TOptionsEdition and saves it. The orientation dialog stores
 * nothing itself; its choice is read through GetOrientation.
 */
#include "reports/designer/OutilsEdition.h"

#include "reports/designer/FormEdition.h"
#include "reports/designer/OptionsEdition.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The parent owns the check box. The caption is decoded as UTF-8 for its accents, while the object
// name must stay plain Latin-1.
QCheckBox* Case(QWidget* Parent, const char* Legende, const char* Nom)
{
    auto* c = new QCheckBox(QString::fromUtf8(Legende), Parent);
    c->setObjectName(QLatin1String(Nom));
    return c;
}

} // namespace

// ---- Options --------------------------------------------------------------------------------

TFormOptions::TFormOptions(QWidget* Parent) : TFormAssistant(Parent, QStringLiteral("Options d'environnement"))
{
    BoutonOk()->setText(QStringLiteral("&OK"));
    auto* feuille = new QGroupBox(QStringLiteral("Feuille"), this);
    auto* f = new QVBoxLayout(feuille);
    FGrilleCentimetrique =
        Case(feuille, "Afficher grille centimétrique (états FDP seulement) ", "CheckGrilleCentimetrique");
    FGrilleMagnetique = Case(feuille, "Activer grille magnétique pour les nouveaux documents", "CheckGrilleMagnetique");
    FAncrage = Case(feuille, "Ancrage des composants de style", "CheckAncrage");
    f->addWidget(FGrilleCentimetrique);
    f->addWidget(FGrilleMagnetique);
    f->addWidget(FAncrage);
    auto* fichiers = new QGroupBox(QStringLiteral("Fichiers"), this);
    auto* g = new QVBoxLayout(fichiers);
    auto* auto_ = new QHBoxLayout;
    FEnregistrementAutomatique =
        Case(fichiers, "Enregistrement automatique toutes les", "CheckEnregistrementAutomatique");
    FDelai = new QComboBox(fichiers);
    FDelai->setObjectName(QStringLiteral("ComboDelai"));
    // Rows follow the order of DelaisMinutes, so a row's number is directly the index that
    // DelaiEnregistrement stores.
    for (int m : TOptionsEdition::DelaisMinutes)
        FDelai->addItem(QString::number(m));
    auto_->addWidget(FEnregistrementAutomatique);
    auto_->addWidget(FDelai);
    auto_->addWidget(new QLabel(QStringLiteral("minutes"), fichiers));
    auto_->addStretch();
    FCompression = Case(fichiers, "Compresser les *.veq", "CheckCompression");
    FIndex = Case(fichiers, "Créer les index pour les fonds de page", "CheckIndex");
    g->addLayout(auto_);
    g->addWidget(FCompression);
    g->addWidget(FIndex);
    Corps()->addWidget(feuille);
    Corps()->addWidget(fichiers);
    // Has to come last, since it sets widgets created above.
    InitialiserOptions();
}

void TFormOptions::InitialiserOptions()
{
    // Lire also writes missing values with their defaults, so merely opening this dialog can add
    // entries to the registry.
    const TOptionsEdition o = TOptionsEdition::Lire();
    FGrilleCentimetrique->setChecked(o.GrilleCentimetrique);
    FGrilleMagnetique->setChecked(o.GrilleMagnetique);
    FAncrage->setChecked(o.AncrageComposantStyle);
    FEnregistrementAutomatique->setChecked(o.EnregistrementAutomatique);
    // Same fallback as MinutesEnregistrement: an index out of range selects row 7, "30", so the
    // dialog shows the delay really in use.
    FDelai->setCurrentIndex(o.DelaiEnregistrement >= 0 && o.DelaiEnregistrement < FDelai->count()
                                ? o.DelaiEnregistrement
                                : 7);
    FCompression->setChecked(o.Compression);
    FIndex->setChecked(o.Index);
}

// Starts from default options, not from the stored ones, and sets every field from a widget. An
// option added to TOptionsEdition without a widget here would go back to its default at each
// validation.
void TFormOptions::Valider()
{
    TOptionsEdition o;
    o.GrilleCentimetrique = FGrilleCentimetrique->isChecked();
    o.GrilleMagnetique = FGrilleMagnetique->isChecked();
    o.AncrageComposantStyle = FAncrage->isChecked();
    o.EnregistrementAutomatique = FEnregistrementAutomatique->isChecked();
    // Stores the row and not the minutes: choosing "10" saves 5.
    o.DelaiEnregistrement = FDelai->currentIndex();
    o.Compression = FCompression->isChecked();
    o.Index = FIndex->isChecked();
    // Throws when the registry refuses the values; nothing here catches it, so the caller has to
    // deal with the error.
    o.Ecrire();
}

// ---- Orientation ----------------------------------------------------------------------------

TFormOrientation::TFormOrientation(QWidget* Parent) : TFormAssistant(Parent, QStringLiteral("Orientation"))
{
    auto* g = new QGroupBox(this);
    auto* l = new QGridLayout(g);
    FPortrait = new QRadioButton(QStringLiteral("Portrait"), g);
    FPortrait->setObjectName(QStringLiteral("RadioPortrait"));
    FPaysage = new QRadioButton(QStringLiteral("Paysage"), g);
    FPaysage->setObjectName(QStringLiteral("RadioPaysage"));
    l->addWidget(FPortrait, 0, 0);
    l->addWidget(FPaysage, 0, 1);
    // The two buttons share a parent, which makes them exclusive; checking one at the start means
    // there is always a choice to read.
    FPortrait->setChecked(true);
    Corps()->addWidget(g);
}

// 0 for portrait, 1 for landscape. Only the landscape button is tested, the other being its
// opposite.
int TFormOrientation::GetOrientation() const
{
    return FPaysage->isChecked() ? 1 : 0;
}
