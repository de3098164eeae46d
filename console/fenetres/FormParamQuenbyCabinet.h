#pragma once
// The firm's access token for the outside document service: the stored
// token (kept encrypted by the client-management component) shown masked,
// another one typed and handed to the component, which validates and
// records it. The form itself writes nothing and never traces the token.

#include "ui/forms/QELFormAbstraite.h"

class QLabel;
class QLineEdit;

class TFormParamQuenbyCabinet : public TQELForm
{
    Q_OBJECT
public:
    explicit TFormParamQuenbyCabinet(QWidget* Parent = nullptr);

    // Reads the stored token, then shows the form modally.
    int AfficherFeuille();
    // The typed token goes to the component: accepted, the form closes;
    // refused, a warning and the form stays open.
    void ValiderClick();

    QLineEdit* EditToken() const { return edtTokenQuenby; }
    QLabel* LabelQuenby() const { return FLabelQuenby; }

private:
    QLineEdit* edtTokenQuenby = nullptr;
    QLabel* FLabelQuenby = nullptr;
};
