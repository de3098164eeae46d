/*
 * Shows the stored access token in a masked edit and passes whatever is typed there to the client
 * component for validation. The form has to be opened through AfficherFeuille, since the
 * constructor leaves the edit empty and the token is loaded just before exec(). Closing with
 * success happens only in ValiderClick, once the component has answered true.
 */
#include "console/fenetres/FormParamQuenbyCabinet.h"

#include "console/fenetres/FormAProposZovivivazud.h"
#include "console/fenetres/OrsaClientCabinet.h"
#include "console/gestion/ParamQuenbyCabinet.h"
#include "foundation/log/QelMessageDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TFormParamQuenbyCabinet::TFormParamQuenbyCabinet(QWidget* Parent) : TQELForm(Parent)
{
    setObjectName(QStringLiteral("FormParamQuenbyCabinet"));
    setWindowTitle(QStringLiteral("Paramétrage Quenby cabinet"));
    resize(460, 180);
    auto* disposition = new QVBoxLayout(this);
    auto* groupe = new QGroupBox(QStringLiteral("Token"), this);
    auto* dispositionGroupe = new QVBoxLayout(groupe);
    edtTokenQuenby = new QLineEdit(groupe);
    edtTokenQuenby->setObjectName(QStringLiteral("edtTokenQuenby"));
    // A secret: shown masked, never copied out of the edit.
    edtTokenQuenby->setEchoMode(QLineEdit::Password);
    dispositionGroupe->addWidget(edtTokenQuenby);
    disposition->addWidget(groupe);

    // The service's address is a setting; without one there is no link.
    const QString adresse = TReglagesEditeur::Lire().SiteQuenby;
    FLabelQuenby = new QLabel(this);
    FLabelQuenby->setObjectName(QStringLiteral("LabelQuenby"));
    FLabelQuenby->setToolTip(adresse);
    if (adresse.isEmpty())
        FLabelQuenby->hide();
    else {
        // The "#" target only makes the label clickable; the address opened is the one held in the
        // tool tip. Just the host is displayed, and fromUserInput() finds it even when the setting
        // lacks a scheme. It is escaped because the label renders rich text.
        FLabelQuenby->setText(
            QStringLiteral("<a href=\"#\">%1</a>").arg(QUrl::fromUserInput(adresse).host().toHtmlEscaped()));
        connect(FLabelQuenby, &QLabel::linkActivated, this, [this] { OuvrirAdresseWeb(FLabelQuenby->toolTip()); });
    }
    disposition->addWidget(FLabelQuenby);

    auto* boutons = new QDialogButtonBox(this);
    QPushButton* fermer = boutons->addButton(QStringLiteral("&Fermer"), QDialogButtonBox::RejectRole);
    fermer->setObjectName(QStringLiteral("BoutonFermer"));
    QPushButton* valider = boutons->addButton(QStringLiteral("Valider"), QDialogButtonBox::AcceptRole);
    valider->setObjectName(QStringLiteral("BoutonValider"));
    valider->setDefault(true);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Wired to the button itself and not to the box's accepted signal, so that a click cannot
    // close the form before the component has answered.
    connect(valider, &QPushButton::clicked, this, [this] { ValiderClick(); });
    disposition->addWidget(boutons);
}

int TFormParamQuenbyCabinet::AfficherFeuille()
{
    // Reloaded at each showing, so text typed and then abandoned does not come back.
    edtTokenQuenby->setText(TParamQuenbyCabinet::TokenEnregistre());
    return exec();
}

void TFormParamQuenbyCabinet::ValiderClick()
{
    if (ObtenirOrsaClientCabinet().ValiderTokenAsync(edtTokenQuenby->text()))
        accept();
    else
        QelMessageDlg::Afficher(QStringLiteral("Erreur lors de la validation du token."), mtWarning, mbOK);
}
