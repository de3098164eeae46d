#pragma once
// What every data-bound control keeps of its field: the data source and the
// field's name, whether the user changed the text since it was last read,
// and the common reactions to the data link's events (read the field again
// unless typed in, write the typed text back when the record is posted).

#include "data/datasets/DataSource.h"

#include <QString>

#include <functional>

class QFocusEvent;
class TField;

// What a data-bound control does on an event of its data link: read its
// field again (unless typed in), write the typed text back, or nothing.
// Champ is the field the event names, Lie the control's own.
enum class TReactionLienChamp
{
    Aucune,
    Relire,
    Ecrire
};
TReactionLienChamp ReactionLienChamp(TDataEvent Evenement, const TField* Champ, const TField* Lie);

class TLienChamp : public TDataLink
{
public:
    void SetDataSource(TDataSource* Source);
    QString DataField() const { return FDataField; }
    void SetDataField(const QString& Nom);
    TField* Field() const;

protected:
    // Shows the field's value in the control.
    virtual void LireChamp() = 0;
    // The text the user typed, written back by EcrireChamp.
    virtual QString TexteSaisi() const { return QString(); }

    // Writes the typed text into the field when the user changed it, the
    // dataset going into edit mode first.
    void EcrireChamp();
    // Writes Texte into the field as typed text; false without a field.
    bool EcrireTexteChamp(const QString& Texte);
    // Nothing may leave an event handler: a refused value is shown and the
    // field read again, so the control shows what the field still holds.
    void SansException(const std::function<void()>& Action);
    // On leaving the control (not for another window or a popup), the typed
    // text goes back to the field.
    void EcrireEnSortie(const QFocusEvent& Event);

    bool FModifie = false;

private:
    void DataEvent(TDataEvent Evenement, TField* Champ) override;
    void MettreEnEdition();

    QString FDataField;
};
