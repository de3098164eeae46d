/*
 * Loads the value rows of a rubric into combo boxes, pickers and grid columns, and reads the
 * chosen code back from a combo box. Each combo entry carries its row as a shared pointer in the
 * item data, which LigneDe unpacks for both the search and the read. The picker and grid loaders
 * fetch the whole list first and touch the control only once they have it.
 */
#include "dsn/model/widgets/ListeValeurDsn.h"

#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QComboBox>

namespace {

// The row an entry carries; nil for an entry without one. Anything else
// attached is a misuse of the combo box and raises.
std::shared_ptr<TListeDsn> LigneDe(const QComboBox& Combo, int Index)
{
    const QVariant donnee = Combo.itemData(Index);
    if (!donnee.isValid() || donnee.isNull())
        return nullptr;
    // QVariant::value gives a default-constructed result for a type it cannot convert, here a null
    // pointer, so without this test a foreign entry would pass for the empty one.
    if (donnee.metaType() != QMetaType::fromType<std::shared_ptr<TListeDsn>>())
        throw EConvertError(
            QStringLiteral("Transtypage de classe incorrect : l'entrée %1 ne porte pas une valeur DSN").arg(Index));
    return donnee.value<std::shared_ptr<TListeDsn>>();
}

} // namespace

void ChargerComboBox(TCacheQelPaie& Cache, const QString& Rubrique, QComboBox& Combo, qint32 Phase, bool AvecVide)
{
    if (!EssayerChargerComboBox(Cache, Rubrique, Combo, Phase, AvecVide))
        ErreurValeursIntrouvables(Rubrique);
}

bool EssayerChargerComboBox(TCacheQelPaie& Cache, const QString& Rubrique, QComboBox& Combo, qint32 Phase,
                            bool AvecVide)
{
    // Clearing comes before the lookup, so a failed load leaves no values of a previous rubric to
    // choose from.
    Combo.clear();
    if (AvecVide)
        Combo.addItem(QString());
    const auto lignes = ListeValeurDSN(Cache, Rubrique, Phase);
    if (!lignes)
        return false;
    lignes->Sort([](const TListeDsn& A, const TListeDsn& B) {
        // Codes compare as text, not as numbers: "10" comes before "2".
        return QString::compare(A.Valeur(), B.Valeur(), Qt::CaseSensitive);
    });
    for (const auto& l : *lignes)
        Combo.addItem(l->LibAffichage(), QVariant::fromValue(l));
    return true;
}

int IndexValeurComboBox(const QString& Valeur, const QComboBox& Combo)
{
    // The empty code tests the item data directly and so does not go through LigneDe's type check.
    for (int i = 0; i < Combo.count(); ++i) {
        // The empty code looks for an entry without anything attached.
        if (Valeur.isEmpty() ? !Combo.itemData(i).isValid()
                             : LigneDe(Combo, i) && LigneDe(Combo, i)->Valeur() == Valeur)
            return i;
    }
    return -1;
}

QString ValeurComboBox(const QComboBox& Combo)
{
    if (Combo.currentIndex() < 0)
        return QString();
    const std::shared_ptr<TListeDsn> ligne = LigneDe(Combo, Combo.currentIndex());
    return ligne ? ligne->Valeur() : QString();
}

void TListeValeurDSN::ChargerListeEditChoixListe(TQELEditChoixListe& Btn, TCacheQelPaie& Cache, const QString& BlocDSN,
                                                 qint32 Phase)
{
    Btn.SetListe(StringListeValeurDSN(Cache, BlocDSN, Phase));
}

bool TListeValeurDSN::EssayerChargerListeEditChoixListe(TQELEditChoixListe& Btn, TCacheQelPaie& Cache,
                                                        const QString& BlocDSN, qint32 Phase)
{
    std::optional<QStringList> valeurs = TrouverStringListeValeurDSN(Cache, BlocDSN, Phase);
    if (!valeurs)
        return false;
    Btn.SetListe(*valeurs);
    return true;
}

void TListeValeurDSN::ChargerListeLiveGrid(TQELLiveGrid& Grid, int Colonne, TCacheQelPaie& Cache,
                                           const QString& BlocDSN, qint32 Phase)
{
    // The list is fetched before the column is checked, so a rubric without values is reported
    // ahead of a bad column.
    DefinirListeLiveGrid(Grid, Colonne, StringListeValeurDSN(Cache, BlocDSN, Phase));
}

bool TListeValeurDSN::EssayerChargerListeLiveGrid(TQELLiveGrid& Grid, int Colonne, TCacheQelPaie& Cache,
                                                  const QString& BlocDSN, qint32 Phase)
{
    std::optional<QStringList> valeurs = TrouverStringListeValeurDSN(Cache, BlocDSN, Phase);
    // Leaving here skips the column check too: a bad column raises only when there are values to
    // set.
    if (!valeurs)
        return false;
    DefinirListeLiveGrid(Grid, Colonne, std::move(*valeurs));
    return true;
}

void TListeValeurDSN::DefinirListeLiveGrid(TQELLiveGrid& Grid, int Colonne, QStringList Valeurs)
{
    // Tested while still signed: cast to size_t, -1 would become a huge index.
    if (Colonne < 0 || Colonne >= static_cast<int>(Grid.Colonnes().size()))
        throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(Colonne));
    Grid.Colonnes()[static_cast<size_t>(Colonne)].ListeValeurs = std::move(Valeurs);
    // Cells of a choice column show the label of their code.
    Grid.viewport()->update();
}
