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
    if (donnee.metaType() != QMetaType::fromType<std::shared_ptr<TListeDsn>>())
        throw EConvertError(
            QStringLiteral("Transtypage de classe incorrect : l'entrée %1 ne porte pas une valeur DSN").arg(Index));
    return donnee.value<std::shared_ptr<TListeDsn>>();
}

} // namespace

void ChargerComboBox(TCacheQelPaie& Cache, const QString& Rubrique, QComboBox& Combo, qint32 Phase, bool AvecVide)
{
    Combo.clear();
    if (AvecVide)
        Combo.addItem(QString());
    const auto lignes = ListeValeurDSN(Cache, Rubrique, Phase);
    if (!lignes)
        ErreurValeursIntrouvables(Rubrique);
    lignes->Sort([](const TListeDsn& A, const TListeDsn& B) {
        return QString::compare(A.Valeur(), B.Valeur(), Qt::CaseSensitive);
    });
    for (const auto& l : *lignes)
        Combo.addItem(l->LibAffichage(), QVariant::fromValue(l));
}

int IndexValeurComboBox(const QString& Valeur, const QComboBox& Combo)
{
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

void TListeValeurDSN::ChargerListeLiveGrid(TQELLiveGrid& Grid, int Colonne, TCacheQelPaie& Cache,
                                           const QString& BlocDSN, qint32 Phase)
{
    QStringList valeurs = StringListeValeurDSN(Cache, BlocDSN, Phase);
    if (Colonne < 0 || Colonne >= static_cast<int>(Grid.Colonnes().size()))
        throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(Colonne));
    Grid.Colonnes()[static_cast<size_t>(Colonne)].ListeValeurs = std::move(valeurs);
    // Cells of a choice column show the label of their code.
    Grid.viewport()->update();
}
