#pragma once
// The business return report of the complementary bodies (nature 51): for
// each declaration received, the body, the delegate, the acceptance code
// and its complement, and the business returns, each pointing at a rubric
// with its value and the expected one. Every value is an attribute.
//
// The number of employees of a declaration is its attribute NbSalDecla.
// An acceptance code outside 0 to 3 is kept as read and renders as the
// code followed by " - Code retour inconnu.".

#include "dsn/screens/retours/LectureNE.h"

enum TCodeRetourDSN
{
    crdAcceptee = 0,
    crdAccepteeErreursNonBloquantes = 1,
    crdPartiellementAcceptee = 2,
    crdRefusee = 3
};

class TNoeudRetourMetier
{
public:
    int NbErreursSimilaires = 0;
    QString CodeRetour, LibelleCodeRetour, DescriptionRetour, RubriqueRetour, LibelleRubriqueRetour, ValeurRubrique,
        LibelleValeurRubrique, ValeurCorrigeeAttendue, LibelleValeurAttendue, DateEvenement;
    QString Serialize() const;
};

class TNoeudDeclaration
{
public:
    QString CodeOc, CodeDeleg, NbSal, ComplementRetour;
    // A TCodeRetourDSN, or the unknown code as read.
    int CodeRetour = crdAcceptee;
    TNoeudRetourMetier& AjouterRetourMetier() { return FListeRetoursMetier.Ajouter(); }
    TNoeudRetourMetier& RecupererRetourMetier(int I) const { return FListeRetoursMetier.Recuperer(I); }
    int TailleListeRetoursMetier() const { return FListeRetoursMetier.Taille(); }
    static QString LibelleCodeRetour(int Code);
    QString Serialize() const;

private:
    TListeLecture<TNoeudRetourMetier> FListeRetoursMetier;
};

class TLectureNE_OC : public TLectureNE
{
public:
    explicit TLectureNE_OC(const QString& Chemin);
    ~TLectureNE_OC() override;

    QString ClassName() const override { return QStringLiteral("TLectureNE_OC"); }
    QString Serialize() const override;

    const QString& IdFlux() const { return FIdFlux; }
    const QString& TypeCRM() const { return FTypeCRM; }
    TNoeudDeclaration& RecupererNoeudDeclaration(int I) const { return FListeDeclaration.Recuperer(I); }
    int TailleListeDeclaration() const { return FListeDeclaration.Taille(); }

protected:
    void InterpreterXML() override;

private:
    QString FIdFlux;
    QString FTypeCRM;
    TListeLecture<TNoeudDeclaration> FListeDeclaration;
};
