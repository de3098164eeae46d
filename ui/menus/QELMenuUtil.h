#pragma once
// Names of the ribbon's parts as forms give them: a name already taken by an
// object of the owner gets the first free number after it.

#include <QString>

class QObject;

class TQELMenuUtil
{
public:
    TQELMenuUtil() = delete;

    // Nom when no object of AOwner is named so (case ignored), else Nom
    // followed by the first free number 1, 2, ...
    static QString ObtenirNom(const QObject* AOwner, const QString& Nom);
    static QString ObtenirNomConteneurH(int Index);
    static QString ObtenirNomConteneurV(const QObject* AOwner);
    static QString ObtenirNomSeparateur(const QObject* AOwner);
    // "QELMenuBouton" and the action's name without "ActionQELBouton".
    static QString ObtenirNomBouton(const QObject* AOwner, const QString& NomAction);
};
