#pragma once
// The designer's two tool windows, acting on the current designer
// (FormEdition()): the toolbox, whose buttons arm a creation tool (one
// pressed at a time, "Sélection" first), and the alignment tool, which
// moves or sizes the selected components against the active band or
// against the last component selected, which stays put.

#include <QWidget>

class QButtonGroup;
class QToolButton;
class TFormEdition;

class TFormBoiteAOutils : public QWidget
{
    Q_OBJECT

public:
    explicit TFormBoiteAOutils(QWidget* Parent = nullptr);

    // Back to "Sélection".
    void Relacher();

protected:
    void changeEvent(QEvent* E) override;

private:
    void Cliquer(QToolButton* Bouton);
    // The shape tools' figures, in the buttons' text colour.
    void DessinerFormes();

    QButtonGroup* FGroupe;
};

class TFormAssistantAlignement : public QWidget
{
    Q_OBJECT

public:
    enum TAlignementOutil
    {
        alGauche,
        alDroite,
        alHaut,
        alBas,
        alHauteurBande,
        alLargeurBande,
        alAuPlusHaut,
        alAuPlusBas,
        alAuPlusADroite,
        alAuPlusAGauche
    };

    explicit TFormAssistantAlignement(QWidget* Parent = nullptr);

    // On the designer's selection; nothing without one, and the last four
    // need two components at least.
    static void Aligner(TFormEdition& F, TAlignementOutil A);
};
