#pragma once
// The console's payroll link: the connection values the link reads are the
// logged-in collaborator's, kept from the login. It writes no trace file of
// its own.

#include "clientbridge/wrappers/OrsaClientBaseQELPaie.h"

class TOrsaClientQELPaie : public TOrsaClientBaseQELPaie
{
public:
    static inline const QString Classe = QStringLiteral("TOrsaClientQELPaie");

    TOrsaClientQELPaie(const QString& Util, const QString& Pass, const QString& AdrServeurSQL,
                       const QString& NomBaseOrsa);

    QString NomClasse() const override { return Classe; }
    bool ActiverLog(const QString&, bool) override { return true; }

    QString CodeUtil() const override { return FCodeUtilCourant; }
    QString PassUtil() const override { return FPassUtilCourant; }
    QString AdrServeurSQL() const override { return FAdrServeurSQL; }
    QString NomBaseOrsa() const override { return FNomBaseOrsa; }
    QString AdrDosCourant() const override { return FAdrDosCourant; }

private:
    QString FCodeUtilCourant;
    QString FPassUtilCourant;
    QString FAdrServeurSQL;
    QString FNomBaseOrsa;
    QString FAdrDosCourant;
};
