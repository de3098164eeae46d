/*
 * Turns clicks on four tool buttons into moves of the linked dataset and greys out the buttons
 * that lead nowhere. A click calls BtnClick, which only moves the dataset or shows the error. The
 * buttons' state is worked out in MettreAJour, which runs after a change of source or hints and on
 * each event of the data link, so moves made elsewhere are followed too.
 */
#include "ui/controls/DBNavigator.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/theme/DataModuleTheme.h"

#include <QHBoxLayout>

namespace {

// Both arrays are indexed by TBoutonNavigation, so their order must follow nbFirst to nbLast.
const char* const NomsIcones[] = {"Commun\\Premier", "Commun\\Precedent", "Commun\\Suivant", "Commun\\Dernier"};
const char* const Textes[] = {"Premier", "Précédent", "Suivant", "Dernier"};

} // namespace

TDBNavigator::TDBNavigator(QWidget* Parent) : QWidget(Parent)
{
    auto* rangee = new QHBoxLayout(this);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setSpacing(0);
    for (int i = nbFirst; i <= nbLast; ++i) {
        auto* bouton = new QToolButton(this);
        bouton->setIcon(ObtenirThemeDataModule()->SVGIconImageCollection().Icone(QString::fromLatin1(NomsIcones[i])));
        bouton->setIconSize(QSize(16, 16));
        // Read by screen readers even without the hints shown.
        bouton->setAccessibleName(QString::fromUtf8(Textes[i]));
        bouton->setAutoRaise(false);
        connect(bouton, &QToolButton::clicked, this, [this, i] { BtnClick(static_cast<TBoutonNavigation>(i)); });
        rangee->addWidget(bouton);
        FBoutons[i] = bouton;
    }
    // Needs every button in place: MettreAJour dereferences all entries of FBoutons.
    MettreAJour();
}

void TDBNavigator::SetDataSource(TDataSource* Source)
{
    TDataLink::SetDataSource(Source);
    MettreAJour();
}

void TDBNavigator::SetHints(const QStringList& Hints)
{
    FHints = Hints;
    MettreAJour();
}

void TDBNavigator::SetShowHint(bool Montrer)
{
    FShowHint = Montrer;
    MettreAJour();
}

void TDBNavigator::SetFlat(bool Plat)
{
    FFlat = Plat;
    for (QToolButton* bouton : FBoutons)
        bouton->setAutoRaise(Plat);
}

void TDBNavigator::BtnClick(TBoutonNavigation Bouton)
{
    TDataSet* donnees = DataSet();
    // Tested again because BtnClick is public and can run whatever the state of the buttons.
    if (donnees == nullptr || !donnees->Active())
        return;
    // Nothing may leave a click handler: a refused post is shown.
    try {
        switch (Bouton) {
        case nbFirst: donnees->First(); break;
        case nbPrior: donnees->Prior(); break;
        case nbNext: donnees->Next(); break;
        case nbLast: donnees->Last(); break;
        }
    } catch (const std::exception& E) {
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
    }
}

void TDBNavigator::DataEvent(TDataEvent, TField*)
{
    MettreAJour();
}

void TDBNavigator::MettreAJour()
{
    TDataSet* donnees = Active() ? DataSet() : nullptr;
    const bool actif = donnees != nullptr && !donnees->IsEmpty();
    for (int i = nbFirst; i <= nbLast; ++i) {
        // actif comes first, so a null donnees is never dereferenced. At the start of the data Bof
        // disables buttons 0 and 1, while 2 and 3 look at Eof.
        FBoutons[i]->setEnabled(actif && (i <= nbPrior ? !donnees->Bof() : !donnees->Eof()));
        // value() gives an empty string past the end of the list, so fewer than four hints do no
        // harm.
        FBoutons[i]->setToolTip(FShowHint ? FHints.value(i) : QString());
    }
}
