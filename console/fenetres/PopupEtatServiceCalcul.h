#pragma once
// The small pop-up that tells the collaborator what is wrong with the
// calculation service: a tool window over the firm window's lower right
// corner, sized to its text, closed by itself after a while. One at a time.

#include <QDialog>

class QLabel;
class QTimer;

class TFormPopupEtatServiceCalcul : public QDialog
{
    Q_OBJECT
public:
    // Nothing when FenParent is minimised; else the pop-up shown replaces
    // any other and closes after Duree seconds.
    static void Afficher(QWidget* FenParent, const QString& Msg, int Duree);
    // The pop-up shown, or null.
    static TFormPopupEtatServiceCalcul* Courant();

    QString Message() const;
    int DureeMs() const;

private:
    explicit TFormPopupEtatServiceCalcul(QWidget* FenParent);
    void Dimensionner(const QString& Msg);

    QLabel* FTexte = nullptr;
    QTimer* FMinuterie = nullptr;
};
