#pragma once
// The document-store part of the demo: each firm's classification plan in
// the directory base (the same node ids in every firm, the payroll link's
// three marked nodes, a default node, one node id above 2^31), and, for
// each client file with a payroll base, a few filed documents with the
// criteria the console searches by: payslips of the last closed period
// (one per contract for two contracts, one for the first establishment),
// the latest DSN files (deposited ones in the deposit history with their
// return reports, the others waiting to be deposited). The files are
// written under the options' store folder, as the stand-in keeps them.
// Runs after the directory and payroll parts, whose rows it reads.

#include "demo/generateur/GenerateurDemo.h"

class TPartieGedDemo : public TPartieDemo
{
public:
    // The nodes the supervisor base's PLAN_CLASSEMENT points at.
    static constexpr qint64 NoeudBulletins = 101;
    static constexpr qint64 NoeudContrats = 102;
    static constexpr qint64 NoeudDsn = 103;
    static constexpr qint64 NoeudEditions = 104;

    QString Nom() const override { return QStringLiteral("ged"); }
    void Generer(TContexteDemo& Contexte) override;
};
