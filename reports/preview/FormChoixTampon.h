#pragma once
// The watermark chooser ("Choix d'un filigrane"): one panel per row of the
// table TAMPON, three to a line, each showing its text as it prints (at
// half its size). A double click or "&OK" chooses the current row.

#include "reports/preview/Tampon.h"
#include "ui/forms/FicheMacro.h"

#include <vector>

class QListWidget;
class QPainter;
class TQELDataBase;

class TFormChoixTampon : public TFicheMacro
{
    Q_OBJECT
public:
    static constexpr int LargeurPanel = 129;
    static constexpr int HauteurPanel = 119;
    static constexpr int Colonnes = 3;

    TFormChoixTampon(std::vector<TTampon> Tampons, QWidget* Parent = nullptr);

    // The code of the current row; empty when there is none.
    QString CodeCourant() const;
    void SetCodeCourant(const QString& Code);
    QListWidget& Grille() const { return *FGrille; }

    // One panel: a silver frame and the text centred in the row's font at
    // half its size, in grey one pixel right and down first with relief.
    static void DessinerPanel(QPainter& P, const QRect& Panel, const TTampon& Tampon);

private:
    std::vector<TTampon> FTampons;
    QListWidget* FGrille = nullptr;
};

// The chooser on the table of Base, modal; true with the chosen code,
// false (Code empty) when cancelled.
bool ChoisirTampon(TQELDataBase& Base, QString& Code, QWidget* Parent = nullptr);
