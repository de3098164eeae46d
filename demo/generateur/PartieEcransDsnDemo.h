#pragma once
// What the declaration window shows on DOS001's open monthly declaration
// (the first of the open period in state 10), added after the DSN parts:
// control results on the blocks whose records the window must find from a
// result (the sender S10.G00 with no record, the contact, an employee's
// change, a work stoppage, an organism's contract link, a base given by its
// contract, an establishment contribution and a share grant), each naming a
// record of that declaration; a declared employee whose usage name sorts
// apart from its code; a second payment of one employee, numbered 2; and a
// contact only an earlier declaration has, which the contact search
// offers; the company's and establishment's rows (EmployeurDsnDemo.h); the
// contract changes of its first contract (ModifsContratDsnDemo.h); the
// securities of its first employee (SalarieEcransDsnDemo.h); the results
// the navigation follows and the fees frame's beneficiaries
// (HonorairesEcransDsnDemo.h).
// The common base gets the window's value lists
// (ListesEcransDsnDemo.h). A declaration that holds these already is left
// as it is.

#include "demo/generateur/GenerateurDemo.h"

class TPartieEcransDsnDemo : public TPartieDemo
{
public:
    QString Nom() const override { return QStringLiteral("ecrans-dsn"); }
    void Generer(TContexteDemo& Contexte) override;

    // Brings a demo made before the contract sub-blocks or the protection
    // bodies' rows to them: DOS001's declaration that holds the window's
    // rows gets what it lacks (OrganismesEcransDsnDemo.h), and the common
    // base the value lists it lacks. 1 when mended, 0 when there was
    // nothing to do.
    static int MettreAJour(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options);
    // Brings the titles of a demo made before to types the securities frame
    // knows: every DSN base's titles of another type become free shares
    // ("87"), and DOS001's employee holding titles in the declaration of the
    // window's rows gets the types he lacks. The titles written or added.
    static int MettreAJourTitres(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options);

    // DOS001's DSN base and the common base of a demo, and the declaration
    // that holds the window's rows (the first whose control results start
    // at S10); Declaration is 0 when the demo has no such base or
    // declaration.
    struct TDeclarationFenetre
    {
        QString Dsn, Commune;
        qint64 Declaration = 0;
        // The first value of the first row of Requete, "{D}" standing for
        // the DSN base; empty when there is no row.
        QString Valeur(TQELConnexionMySQL& Cnx, const QString& Requete) const;
    };
    static TDeclarationFenetre DeclarationFenetre(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options);

    // The usage name given, and the contact's name.
    static QString NomUsage();
    static QString NomContactAncien();
};
