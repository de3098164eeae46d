#pragma once
// A group of radio buttons over a list of captions, as the edition dialogs
// use it: the item index is the ordinal of the enumeration the captions
// follow, -1 when none is checked; items may be laid in several columns,
// disabled one by one, or removed from the end.

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

class TGroupeRadio : public QGroupBox
{
    Q_OBJECT
public:
    explicit TGroupeRadio(const QString& Titre, QWidget* Parent = nullptr, int Colonnes = 1);

    // Replaces the buttons (none checked).
    void SetItems(const QStringList& Items);
    QStringList Items() const;
    int Count() const { return int(FBoutons.size()); }
    int ItemIndex() const;
    void SetItemIndex(int Index);
    QRadioButton* Bouton(int Index) const { return FBoutons.at(size_t(Index)); }

signals:
    void Clique(int Index);

private:
    int FColonnes;
    QGridLayout* FGrille;
    QButtonGroup* FGroupe;
    std::vector<QRadioButton*> FBoutons;
};
