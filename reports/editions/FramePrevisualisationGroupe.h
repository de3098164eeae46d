#pragma once
// The controls of a group preview: the group bar (first, previous, next,
// last group, the group number and count, the groups' combo), the zoom,
// print and close buttons, the tabs of the current group's editions with
// their page bar, and the panel that receives the page view. The window
// that owns the frame binds them; the frame itself only closes that window
// on "Fermer". Descendants add the controls of their own documents.

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabBar;
class QToolButton;

class TFramePrevisualisationGroupe : public QWidget
{
    Q_OBJECT
public:
    explicit TFramePrevisualisationGroupe(QWidget* Parent = nullptr);

    // The owner repaints its page view.
    std::function<void()> SurRafraichirPreview;

    QToolButton* ToolButtonPremierGroupe = nullptr;
    QToolButton* ToolButtonPrecedentGroupe = nullptr;
    QToolButton* ToolButtonSuivantGroupe = nullptr;
    QToolButton* ToolButtonDernierGroupe = nullptr;
    QLabel* LabelGroupe = nullptr;
    QLineEdit* EditGroupe = nullptr;
    QLabel* LabelSepGroupe = nullptr;
    QLabel* StaticTextNbGroupe = nullptr;
    QComboBox* ComboBoxGroupe = nullptr;
    QToolButton* ToolButtonAjustement = nullptr;
    QMenu* MenuAjustement = nullptr;
    QToolButton* ToolButtonZoom = nullptr;
    QMenu* MenuZoom = nullptr;
    QToolButton* ToolButtonImprimer = nullptr;
    QToolButton* ToolButtonFermer = nullptr;
    QTabBar* TabControlEditions = nullptr;
    QToolButton* ToolButtonPremierePage = nullptr;
    QToolButton* ToolButtonPrecedentePage = nullptr;
    QToolButton* ToolButtonSuivantePage = nullptr;
    QToolButton* ToolButtonDernierePage = nullptr;
    QLabel* LabelPage = nullptr;
    QLineEdit* EditPage = nullptr;
    QLabel* LabelSepPage = nullptr;
    QLabel* StaticTextNbPage = nullptr;
    QWidget* PanelEdition = nullptr;
    // The top panel, where descendants add their controls.
    QWidget* PanelHaut = nullptr;

private:
    QWidget* ConstruireHaut();
    QWidget* ConstruireEditions();
};
