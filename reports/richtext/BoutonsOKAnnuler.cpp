/*
 * Appends the button row to a dialog's layout and wires only the cancel button; the returned
 * pointers let the caller connect OK.
 */
#include "reports/richtext/BoutonsOKAnnuler.h"

#include "foundation/log/QelMessageDlg.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/fiches/FicheBDD.h"

#include <QHBoxLayout>

TBoutonsOKAnnuler TBoutonsOKAnnuler::Ajouter(TFicheBDD& Fiche, QBoxLayout& Colonne)
{
    auto* ligne = new QHBoxLayout();
    // The stretch takes the spare width and pushes both buttons to the right.
    ligne->addStretch();
    auto* ok = new TXPBitBtn(QStringLiteral("&OK"), &Fiche);
    ok->setObjectName(QStringLiteral("BoutonOK"));
    ok->setDefault(true);
    auto* annuler = new TXPBitBtn(QStringLiteral("A&nnuler"), &Fiche);
    annuler->setObjectName(QStringLiteral("BoutonAnnuler"));
    ligne->addWidget(ok);
    ligne->addWidget(annuler);
    Colonne.addLayout(ligne);
    // Fiche is also the connection's context, so the captured reference is not used after the
    // dialog is destroyed.
    QObject::connect(annuler, &QPushButton::clicked, &Fiche, [&Fiche] { Fiche.done(mrCancel); });
    return {ok, annuler};
}
