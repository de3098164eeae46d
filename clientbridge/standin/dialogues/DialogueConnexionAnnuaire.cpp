/*
 * Asks for a code and a password and lets the caller's function judge the pair. "OK" leads to
 * Valider, which closes the window only when that function answers true; otherwise the window
 * stays open for another try. The accepted code stays readable through Collaborateur(), while the
 * password is handed to the function alone.
 */
#include "clientbridge/standin/dialogues/DialogueConnexionAnnuaire.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDialogueConnexionAnnuaire::TDialogueConnexionAnnuaire(const QString& Titre, const QString& Collaborateur,
                                                       TVerification Verifier, QWidget* Parent)
    : QDialog(Parent), FVerifier(std::move(Verifier))
{
    setWindowTitle(Titre);
    setModal(true);
    FCollaborateur = new QLineEdit(Collaborateur, this);
    FCollaborateur->setObjectName(QStringLiteral("EditCollaborateur"));
    FMotDePasse = new QLineEdit(this);
    FMotDePasse->setObjectName(QStringLiteral("EditMotDePasse"));
    FMotDePasse->setEchoMode(QLineEdit::Password);
    FMessage = new QLabel(this);
    FMessage->setObjectName(QStringLiteral("LabelMessage"));
    FMessage->setStyleSheet(QStringLiteral("color: #b00020;"));
    // Hidden until the first refusal, so the empty label takes no room in the layout.
    FMessage->hide();

    auto* formulaire = new QFormLayout;
    formulaire->addRow(QStringLiteral("Collaborateur"), FCollaborateur);
    formulaire->addRow(QStringLiteral("Mot de passe"), FMotDePasse);

    auto* boutons = new QDialogButtonBox(this);
    QPushButton* ok = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BoutonOK"));
    ok->setDefault(true);
    QPushButton* annuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    annuler->setObjectName(QStringLiteral("BoutonAnnuler"));
    // Goes to Valider and not to accept(): connecting it to accept() would close the window with
    // the pair unchecked.
    connect(ok, &QPushButton::clicked, this, &TDialogueConnexionAnnuaire::Valider);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);

    auto* disposition = new QVBoxLayout(this);
    disposition->addLayout(formulaire);
    disposition->addWidget(FMessage);
    disposition->addWidget(boutons);

    // The cursor starts in the first field still to be filled.
    if (Collaborateur.isEmpty())
        FCollaborateur->setFocus();
    else
        FMotDePasse->setFocus();
}

QString TDialogueConnexionAnnuaire::Collaborateur() const
{
    // Blanks around the code are dropped; the password is passed on exactly as typed.
    return FCollaborateur->text().trimmed();
}

void TDialogueConnexionAnnuaire::Valider()
{
    // Without a verification function each pair is refused.
    if (FVerifier && FVerifier(Collaborateur(), FMotDePasse->text())) {
        accept();
        return;
    }
    FMessage->setText(TexteRefus);
    FMessage->show();
    FMotDePasse->clear();
    FMotDePasse->setFocus();
}
