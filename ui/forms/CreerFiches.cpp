/*
 * Tracks windows so that each is found again and freed in a controlled way. The factory works
 * through the callers' variables, reading and emptying them by stored functions, while TFormList
 * holds guarded pointers under upper-case identifiers and drops an entry when its window is
 * destroyed.
 */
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
        const TVariable& variable = FListeFiches.at(i);
        QWidget* fiche = variable.Lire();
        // A variable emptied elsewhere has nothing left to free.
        if (fiche == nullptr)
            continue;
        const QString libelle = Format(QStringLiteral("Fiche n°%d"), {i}) + u' ' + fiche->objectName();
        if (QELLog::EstActive())
            QELLog::Ecrire(QStringLiteral("DetruireFiches"), libelle);
        variable.Vider();
        delete fiche;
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
    // Disconnected first, so that the deletions below do not call back into a list being
    // destroyed.
    for (const QMetaObject::Connection& connexion : std::as_const(FConnexions))
        QObject::disconnect(connexion);
    const QList<QPointer<QWidget>> fiches = FFormList.values();
    // Deleting one window may destroy another that it owns; the guarded pointer is then null and
    // deleting it does nothing.
    for (auto it = fiches.crbegin(); it != fiches.crend(); ++it)
        delete it->data();
}

void TFormList::Ajouter(const QString& Identifiant, QWidget* Form)
{
    const QString cle = Identifiant.toUpper();
    if (!FFormList.contains(cle))
        FFormList.insert(cle, Form);
    QWidget* gardee = FFormList.value(cle);
    FConnexions << QObject::connect(gardee, &QObject::destroyed, [this, cle] { FFormList.remove(cle); });
}

QWidget* TFormList::Fiche(const QString& Identifiant) const
{
    return FFormList.value(Identifiant.toUpper());
}

bool TFormList::Afficher(const QString& Identifiant)
{
    QWidget* form = Fiche(Identifiant);
    if (form == nullptr)
        return false;
    // Raising a minimised window would not restore it, so this comes first.
    if (form->isMinimized())
        form->showNormal();
    form->raise();
    form->activateWindow();
    return true;
}
