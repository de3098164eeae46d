/*
 * Takes a dialog from preparation to its result: the derived class loads the parameters, the
 * dialog runs modally, and the caller learns whether it was accepted. Confirming goes through
 * Action, so accept is reached only when Valider returns normally.
 */
#include "reports/editions/FormTrisFiltresBase.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELException.h"
#include "reports/editions/ParamsEditionCp.h"

#include <QHBoxLayout>
#include <QPushButton>

TFormTrisFiltresBase::TFormTrisFiltresBase(QWidget* Parent) : TQELForm(Parent)
{
    // Parented by the layout the dialog adds it to.
    FBoutons = new QHBoxLayout;
    FBoutons->addStretch(1);
    FValider = new QPushButton(QStringLiteral("&Valider"), this);
    FValider->setObjectName(QStringLiteral("ButtonValider"));
    // Makes Enter confirm the dialog.
    FValider->setDefault(true);
    FAnnuler = new QPushButton(QStringLiteral("&Annuler"), this);
    FAnnuler->setObjectName(QStringLiteral("ButtonAnnuler"));
    FBoutons->addWidget(FValider);
    FBoutons->addWidget(FAnnuler);
    connect(FValider, &QPushButton::clicked, this, [this] {
        Action([this] {
            Valider();
            accept();
        });
    });
    connect(FAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

// This body runs before the Qt base classes delete layouts and child widgets, so FBoutons can
// still be asked for its parent.
TFormTrisFiltresBase::~TFormTrisFiltresBase()
{
    // A dialog that never laid its buttons out still owns their row.
    if (!FBoutons->parent())
        delete FBoutons;
}

bool TFormTrisFiltresBase::AfficherFeuille(TParamsEditionGen* Params, const TMoteurEditions::TEditions& Editions)
{
    // Outside Action: a failure here reaches the caller and the dialog is not shown.
    Preparer(Params, Editions);
    return exec() == QDialog::Accepted;
}

bool TFormTrisFiltresBase::AfficherFeuilleCp(TParamsEditionCp* ParamsCp)
{
    PreparerCp(ParamsCp);
    return exec() == QDialog::Accepted;
}

void TFormTrisFiltresBase::PreparerCp(TParamsEditionCp* ParamsCp)
{
    // A null pointer stays null through the conversion, so a Preparer that calls ExigerParams
    // still refuses it.
    Preparer(ParamsCp, {});
}

void TFormTrisFiltresBase::ExigerParams(const TParamsEditionGen* Params, const QString& Classe)
{
    if (!Params)
        throw EQELException(Classe + QStringLiteral(".AfficherFeuille()"), MessageParamsAbsents);
}

void TFormTrisFiltresBase::Action(const std::function<void()>& Corps)
{
    // Qt does not support exceptions leaving a slot, so the failure has to stop here.
    try {
        Corps();
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
    }
}
