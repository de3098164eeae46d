/*
 * Carries a field's value to a control and the typed text back. DataEvent has ReactionLienChamp
 * sort each event into reading, writing or nothing, and FModifie arbitrates: while it is set,
 * events do not overwrite the typed text, and only then does EcrireChamp write.
 */
#include "ui/controls/LienChamp.h"

#include "data/datasets/Field.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"

#include <QFocusEvent>

TReactionLienChamp ReactionLienChamp(TDataEvent Evenement, const TField* Champ, const TField* Lie)
{
    switch (Evenement) {
    case deFieldChange:
        // An event that names no field may concern any of them, so it also leads to a reading.
        if (Champ != nullptr && Champ != Lie)
            return TReactionLienChamp::Aucune;
        return TReactionLienChamp::Relire;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
    case deUpdateState: return TReactionLienChamp::Relire;
    case deUpdateRecord: return TReactionLienChamp::Ecrire;
    case deCheckBrowseMode: return TReactionLienChamp::Aucune;
    }
    return TReactionLienChamp::Aucune;
}

void TLienChamp::SetDataSource(TDataSource* Source)
{
    TDataLink::SetDataSource(Source);
    LireChamp();
}

void TLienChamp::SetDataField(const QString& Nom)
{
    FDataField = Nom;
    LireChamp();
}

TField* TLienChamp::Field() const
{
    if (!Active() || FDataField.isEmpty())
        return nullptr;
    // Looked up by name at each call, so no field pointer is kept from one call to the next.
    return DataSet()->FindField(FDataField);
}

void TLienChamp::DataEvent(TDataEvent Evenement, TField* Champ)
{
    switch (ReactionLienChamp(Evenement, Champ, Field())) {
    case TReactionLienChamp::Relire:
        if (!FModifie)
            LireChamp();
        return;
    case TReactionLienChamp::Ecrire: EcrireChamp(); return;
    case TReactionLienChamp::Aucune: return;
    }
}

void TLienChamp::MettreEnEdition()
{
    // DataSet() is not tested: both callers first get a field from Field(), which requires an
    // active link.
    TDataSet* donnees = DataSet();
    if (donnees->State() != dsEdit && donnees->State() != dsInsert)
        donnees->Edit();
}

void TLienChamp::EcrireChamp()
{
    TField* champ = Field();
    if (!FModifie || champ == nullptr)
        return;
    // Taken first: going into edit mode reads the field back into the control.
    const QString texte = TexteSaisi();
    // Cleared before the write, so events raised meanwhile read the field again. If the write
    // fails, the typed text no longer blocks the reading done by SansException.
    FModifie = false;
    MettreEnEdition();
    champ->SetAsString(texte);
}

bool TLienChamp::EcrireTexteChamp(const QString& Texte)
{
    TField* champ = Field();
    if (champ == nullptr)
        return false;
    // Texte comes from the caller, so a reading caused by edit mode cannot lose it. If edit mode
    // is refused, FModifie keeps its value.
    MettreEnEdition();
    FModifie = false;
    champ->SetText(Texte);
    return true;
}

void TLienChamp::SansException(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const std::exception& E) {
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
        LireChamp();
    }
}

void TLienChamp::EcrireEnSortie(const QFocusEvent& Event)
{
    // Edit mode or the field may refuse the text by an exception, which must not leave the focus
    // handler.
    if (Event.reason() != Qt::ActiveWindowFocusReason && Event.reason() != Qt::PopupFocusReason)
        SansException([this] { EcrireChamp(); });
}
