#include "ui/forms/CreerFiches.h"

#include "foundation/log/QelMessageDlg.h"

namespace {
std::unique_ptr<TQELCreerFiches> Createur;
}

TQELCreerFiches::~TQELCreerFiches()
{
    DetruireFiches();
}

void TQELCreerFiches::DetruireFiches()
{
    for (int i = 0; i < FListeFiches.size(); ++i) {
        const TVariable& Variable = FListeFiches.at(i);
        QWidget* Fiche = Variable.Lire();
        if (Fiche == nullptr)
            continue;
        const QString Libelle = Format(QStringLiteral("Fiche n°%d"), {i}) + u' ' + Fiche->objectName();
        if (QELLog::EstActive())
            QELLog::Ecrire(QStringLiteral("DetruireFiches"), Libelle);
        Variable.Vider();
        delete Fiche;
    }
    FListeFiches.clear();
}

TQELCreerFiches* ObtenirCreateurFiches()
{
    if (!Createur)
        Createur = std::make_unique<TQELCreerFiches>();
    return Createur.get();
}

void LibererCreateurFiches()
{
    Createur.reset();
}

TFormList::~TFormList()
{
    for (const QMetaObject::Connection& Connexion : std::as_const(FConnexions))
        QObject::disconnect(Connexion);
    const QList<QPointer<QWidget>> Fiches = FFormList.values();
    for (auto It = Fiches.crbegin(); It != Fiches.crend(); ++It)
        delete It->data();
}

void TFormList::Ajouter(const QString& Identifiant, QWidget* Form)
{
    const QString Cle = Identifiant.toUpper();
    if (!FFormList.contains(Cle))
        FFormList.insert(Cle, Form);
    QWidget* Gardee = FFormList.value(Cle);
    FConnexions << QObject::connect(Gardee, &QObject::destroyed, [this, Cle] { FFormList.remove(Cle); });
}

QWidget* TFormList::Fiche(const QString& Identifiant) const
{
    return FFormList.value(Identifiant.toUpper());
}

bool TFormList::Afficher(const QString& Identifiant)
{
    QWidget* Form = Fiche(Identifiant);
    if (Form == nullptr)
        return false;
    if (Form->isMinimized())
        Form->showNormal();
    Form->raise();
    Form->activateWindow();
    return true;
}
