#pragma once
// The component's own login window: collaborator (prefilled) and hidden
// password, "OK" and "Annuler". A refused pair shows one message whatever
// was wrong (unknown code or wrong password), empties the password and
// waits for another try; only an accepted pair or "Annuler" closes it.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TDialogueConnexionAnnuaire : public QDialog
{
    Q_OBJECT

public:
    static inline const QString TexteRefus = QStringLiteral("Identifiant ou mot de passe incorrect.");

    // Verifier(code, password) answers whether the pair is accepted.
    using TVerification = std::function<bool(const QString& Collaborateur, const QString& MotDePasse)>;

    TDialogueConnexionAnnuaire(const QString& Titre, const QString& Collaborateur, TVerification Verifier,
                               QWidget* Parent = nullptr);

    QString Collaborateur() const;

private:
    void Valider();

    TVerification FVerifier;
    QLineEdit* FCollaborateur;
    QLineEdit* FMotDePasse;
    QLabel* FMessage;
};
