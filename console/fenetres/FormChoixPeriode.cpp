/*
 * Takes a period typed through an input mask, checks it, asks for confirmation and hands the
 * restart to TReinitialisationPeriode. DefinirDossier has to run before the button is used, as it
 * stores the file, the address id and the open period that the restart receives.
 */
#include "console/fenetres/FormChoixPeriode.h"

#include "console/gestion/GestionPeriode.h"
#include "console/gestion/ReinitialisationPeriode.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormChoixPeriode::TFormChoixPeriode(QWidget* Parent) : TQELForm(Parent)
{
    setObjectName(QStringLiteral("FormChoixPeriode"));
    setWindowTitle(QStringLiteral("Choix de la période"));
    auto* disposition = new QVBoxLayout(this);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(QStringLiteral("Format de la période AAAAMM"), this));
    FMaskEditPeriode = new QLineEdit(this);
    FMaskEditPeriode->setObjectName(QStringLiteral("MaskEditPeriode"));
    // The "0" positions accept a digit but do not require one, so the mask lets an incomplete
    // period through and ButtonValiderClick has to check it.
    FMaskEditPeriode->setInputMask(QStringLiteral("0000/00;_"));
    ligne->addWidget(FMaskEditPeriode);
    disposition->addLayout(ligne);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    auto* annuler = new QPushButton(QStringLiteral("&Annuler"), this);
    annuler->setObjectName(QStringLiteral("ButtonAnnuler"));
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    boutons->addWidget(annuler);
    FButtonValider = new QPushButton(QStringLiteral("&Valider"), this);
    FButtonValider->setObjectName(QStringLiteral("ButtonValider"));
    FButtonValider->setDefault(true);
    connect(FButtonValider, &QPushButton::clicked, this, &TFormChoixPeriode::ButtonValiderClick);
    boutons->addWidget(FButtonValider);
    disposition->addLayout(boutons);
}

void TFormChoixPeriode::DefinirDossier(const QString& CodeDossier, int IdAdresse)
{
    FCodeDossier = CodeDossier;
    FIdAdresse = IdAdresse;
    // Read when the file is set and not again at validation, so that ChoisirPeriode receives the
    // period the user started from.
    FPeriodeOuverte = TGestionAD::PeriodeEnCoursDossier(IdAdresse);
    FMaskEditPeriode->clear();
}

void TFormChoixPeriode::AfficherFeuille(const QString& CodeDossier, int IdAdresse)
{
    DefinirDossier(CodeDossier, IdAdresse);
    exec();
}

// "2024/03" gives "202403", while "2024/0_" gives "20240_", which is refused. text() would drop
// the blanks, so displayText is used.
QString TFormChoixPeriode::Periode() const
{
    // The mask's blanks count: a half-typed period stays short of six digits.
    return FMaskEditPeriode->displayText().remove(u'/');
}

void TFormChoixPeriode::ButtonValiderClick()
{
    const QString periode = Periode();
    if (!TReinitialisationPeriode::PeriodeValide(periode)) {
        QelMessageDlg::Afficher(TReinitialisationPeriode::MessagePeriodeInvalide, mtWarning, mbOK);
        FMaskEditPeriode->setFocus();
        return;
    }
    // Any answer but Yes closes the dialog without a restart, yet with the accepted code: that
    // code does not tell that the period was changed.
    if (QelMessageDlg::Afficher(MessageConfirmation, mtWarning, TMsgDlgButtons(mbYes) | mbCancel) != mrYes) {
        accept();
        return;
    }
    try {
        TReinitialisationPeriode::ChoisirPeriode(FCodeDossier, FIdAdresse, periode, FPeriodeOuverte);
    } catch (const std::exception& e) {
        // Nothing of the payroll base was changed: the dialog stays open.
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
        return;
    }
    accept();
}
