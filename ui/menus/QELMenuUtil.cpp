#include "ui/menus/QELMenuUtil.h"

#include <QObject>

#include <algorithm>

namespace {

bool NomPris(const QObject* AOwner, const QString& Nom)
{
    if (!AOwner)
        return false;
    const QList<QObject*> objets = AOwner->findChildren<QObject*>();
    return std::any_of(objets.begin(), objets.end(),
                       [&](const QObject* o) { return o->objectName().compare(Nom, Qt::CaseInsensitive) == 0; });
}

} // namespace

QString TQELMenuUtil::ObtenirNom(const QObject* AOwner, const QString& Nom)
{
    if (!NomPris(AOwner, Nom))
        return Nom;
    for (int i = 1;; ++i) {
        const QString candidat = Nom + QString::number(i);
        if (!NomPris(AOwner, candidat))
            return candidat;
    }
}

QString TQELMenuUtil::ObtenirNomConteneurH(int Index)
{
    return QStringLiteral("QELMenuConteneurHorizontal") + QString::number(Index);
}

QString TQELMenuUtil::ObtenirNomConteneurV(const QObject* AOwner)
{
    return ObtenirNom(AOwner, QStringLiteral("QELMenuConteneurVertical"));
}

QString TQELMenuUtil::ObtenirNomSeparateur(const QObject* AOwner)
{
    return ObtenirNom(AOwner, QStringLiteral("QELMenuSeparateur"));
}

QString TQELMenuUtil::ObtenirNomBouton(const QObject* AOwner, const QString& NomAction)
{
    QString action = NomAction;
    action.remove(QStringLiteral("ActionQELBouton"), Qt::CaseInsensitive);
    return ObtenirNom(AOwner, QStringLiteral("QELMenuBouton") + action);
}
