#pragma once
// The closed value lists of the DSN rubrics in the screens' controls: a
// combo box whose entries carry their value row, the code/label picker, and
// a column of the typed grid.
//
// A combo box entry holds its row by shared pointer: a drop of the cache's
// reference lists leaves the rows alive for as long as the combo box shows
// them, so reading the combo box back stays sound (the screen fills it
// again to show the reloaded lists).

#include "dsn/model/cache/ValeursDsn.h"

#include <QMetaType>

class QComboBox;
class TQELEditChoixListe;
class TQELLiveGrid;

Q_DECLARE_METATYPE(std::shared_ptr<TListeDsn>)

// Replaces the entries of the combo box with the rubric's values in that
// phase, ordered by code: text "<code> - <label>", the row attached. With
// AvecVide, an entry of empty text and no row first. A rubric without values
// in the phase raises EListError "Les valeurs de la rubrique \"<rubric>\"
// sont introuvables", the combo box then holding only the empty entry
// asked for.
void ChargerComboBox(TCacheQelPaie& Cache, const QString& Rubrique, QComboBox& Combo, qint32 Phase, bool AvecVide);
// The same without raising: false for a rubric without values in the phase,
// the combo box then holding only the empty entry asked for.
bool EssayerChargerComboBox(TCacheQelPaie& Cache, const QString& Rubrique, QComboBox& Combo, qint32 Phase,
                            bool AvecVide);
// The index of the first entry whose row has that code, or, for an empty
// code, of the first entry with nothing attached; -1 when none. An entry
// holding anything else than a value row raises EConvertError when read
// for a code.
int IndexValeurComboBox(const QString& Valeur, const QComboBox& Combo);
// The code of the selected entry's row; empty when nothing is selected or
// the entry has nothing attached (EConvertError for anything else).
QString ValeurComboBox(const QComboBox& Combo);

// The loaders of pickers and grid columns: the "code=label" entries of the
// rubric's values (StringListeValeurDSN), in the DSN's phase (3 unless
// told). The control receives nothing when the loader raises. The Essayer
// forms raise nothing for a rubric without values (TrouverStringListeValeurDSN):
// they answer false and leave the control as it was.
class TListeValeurDSN
{
public:
    TListeValeurDSN() = delete;

    static void ChargerListeEditChoixListe(TQELEditChoixListe& Btn, TCacheQelPaie& Cache, const QString& BlocDSN,
                                           qint32 Phase = 3);
    static bool EssayerChargerListeEditChoixListe(TQELEditChoixListe& Btn, TCacheQelPaie& Cache, const QString& BlocDSN,
                                                  qint32 Phase = 3);
    // A column outside the grid's columns raises EListError.
    static void ChargerListeLiveGrid(TQELLiveGrid& Grid, int Colonne, TCacheQelPaie& Cache, const QString& BlocDSN,
                                     qint32 Phase = 3);
    static bool EssayerChargerListeLiveGrid(TQELLiveGrid& Grid, int Colonne, TCacheQelPaie& Cache,
                                            const QString& BlocDSN, qint32 Phase = 3);

private:
    static void DefinirListeLiveGrid(TQELLiveGrid& Grid, int Colonne, QStringList Valeurs);
};
