#pragma once
// The data-bound text edit: it shows its field's text and, once typed in,
// puts the text back into the field when the record is posted, when the
// edit loses the focus or on Enter. The record-editing forms use it for the
// key of a new record.

#include "data/datasets/DataSource.h"

#include <QLineEdit>

#include <functional>

class TField;

enum TEditCharCase
{
    ecNormal,
    ecUpperCase,
    ecLowerCase
};

// What a data-bound edit does on an event of its data link: read its field
// again (unless typed in), write the typed text back, or nothing. Champ is
// the field the event names, Lie the edit's own.
enum class TReactionLienChamp
{
    Aucune,
    Relire,
    Ecrire
};
TReactionLienChamp ReactionLienChamp(TDataEvent Evenement, const TField* Champ, const TField* Lie);

class TDBEdit : public QLineEdit, private TDataLink
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* Parent = nullptr);

    TDataSource* DataSource() const { return TDataLink::DataSource(); }
    void SetDataSource(TDataSource* Source);
    QString DataField() const { return FDataField; }
    void SetDataField(const QString& Nom);
    TField* Field() const;
    // Letters a to z typed are turned to this case.
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Casse) { FCharCase = Casse; }

    // Each typed character goes through it first; the null character drops
    // the key.
    std::function<void(QChar&)> OnKeyPress;
    // A typed character as the case and the handler leave it.
    static QChar Filtrer(QChar Touche, TEditCharCase Casse, const std::function<void(QChar&)>& Filtre);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void DataEvent(TDataEvent Evenement, TField* Champ) override;
    void LireChamp();
    void EcrireChamp();

    QString FDataField;
    TEditCharCase FCharCase = ecNormal;
    bool FModifie = false;
};
