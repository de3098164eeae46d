#pragma once
// The directory part of the demo: the client-management stand-in's base
// "orsa_demo" (made from its structure file) with two firms, CAB1 and CAB2,
// each with the client file that stands for it; three collaborators (C1
// works for both firms, C2 for CAB1, C3 for CAB2); the run's client files
// shared out between the firms, with their banks (DOS001's first bank has
// a relation id above 2^31, DOS003 has none) and financial years; rights
// and portfolios drawn from the seed; the firms' payroll parameters,
// product versions, and the system account, created on the server with
// rights on the program's bases only.

#include "demo/generateur/GenerateurDemo.h"

class TPartieAnnuaireDemo : public TPartieDemo
{
public:
    static QString NomBase(const TOptionsDemo& Options)
    {
        return (Options.Prefixe + QStringLiteral("orsa_demo")).toLower();
    }
    static QString LoginSysteme(const TOptionsDemo& Options)
    {
        return (Options.Prefixe + QStringLiteral("qelsys")).toLower();
    }
    // The firm a client file of the run belongs to.
    static QString Cabinet(const TDossierDemo& Dossier)
    {
        return Dossier.Index % 2 == 0 ? QStringLiteral("CAB1") : QStringLiteral("CAB2");
    }

    QString Nom() const override { return QStringLiteral("annuaire"); }
    void Generer(TContexteDemo& Contexte) override;
};
