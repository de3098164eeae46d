#pragma once
// The firm choice: the firms the logged-in collaborator may open, one line
// with code and name each. With a single firm it is taken without showing
// anything; with several the collaborator picks one.

#include "ui/fiches/FicheBDD.h"

#include <QStringList>

class QComboBox;
class QLabel;
class TXPBitBtn;

class TFormChoixCabinet : public TFicheBDD
{
    Q_OBJECT
public:
    // Answers of ChoisirCabinet.
    static constexpr int AucunCabinet = 0;
    static constexpr int CabinetChoisi = 1;
    static constexpr int ChoixAnnule = 2;

    explicit TFormChoixCabinet(QWidget* Parent = nullptr);

    // 1 when a firm was chosen (the facade's current firm is then set), 2
    // when the dialog was cancelled or closed, 0 when the collaborator has
    // no firm.
    int ChoisirCabinet();

    QComboBox* cbbCabinet() const { return FCbbCabinet; }
    TXPBitBtn* btnFermerBitBtnOk() const { return FBtnOk; }
    TXPBitBtn* btnFermerBitBtnAnnuler() const { return FBtnAnnuler; }

public slots:
    // Escape and the window's close button cancel.
    void reject() override;

private:
    QLabel* FLblCabinet;
    QComboBox* FCbbCabinet;
    TXPBitBtn* FBtnOk;
    TXPBitBtn* FBtnAnnuler;
};
