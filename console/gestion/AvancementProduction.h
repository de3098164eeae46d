#pragma once
// A client file's production of one period, as the client-management
// component's progress tracking follows it: per establishment, the
// validated and regularisation payslips, the DSN by kind and the hiring
// declarations done, and for the whole file the work-stoppage DSN. The
// families and codes are declared at every report, then the values are
// queued and applied in one call.
//
// A report the component does not let through (no wrapper, login or file
// refused) sends nothing, shows nothing and leaves a log line with the
// component's message; database errors go to the caller, which is closing a
// tab or the firm window.

#include "clientbridge/wrappers/AvancementOrsaClientBase.h"

#include <QString>

#include <memory>

class TAvancementProduction
{
public:
    static inline const QString Classe = QStringLiteral("TAvancementProduction");
    // The families' type and sub-type in the component.
    static constexpr int TypeFamille = 20;
    static constexpr int SousTypeFamille = 1;

    // Periode "YYYYMM"; a month or year that is not a number raises the
    // conversion error before anything is sent.
    TAvancementProduction(const QString& CodeDossier, const QString& Periode);
    ~TAvancementProduction();
    TAvancementProduction(const TAvancementProduction&) = delete;
    TAvancementProduction& operator=(const TAvancementProduction&) = delete;

    // One report of the period.
    static void TraiterAvancementProduction(const QString& CodeDossier, const QString& Periode);
    // One report of the file's open period; nothing when it has none. What
    // the firm window runs for its open files when it closes.
    static void PousserProductionDossier(const QString& CodeDossier);

    void Envoyer();

    // The period's last day "YYYYMMDD".
    const QString& DernierJour() const { return FDernierJour; }

private:
    bool Ouvrir();
    void DeclarerFamillesEtCodes();
    void Valeur(const QString& CodeProd, const QString& Nic, int Nombre, const QString& DatePrevue);
    void EnvoyerBulletins();
    void EnvoyerDsn();
    void EnvoyerDsnAt();
    void EnvoyerDocuments();

    std::unique_ptr<TAvancementOrsaClientBase> AvancementOrsaClient;
    QString FCodeDossier;
    QString FPeriode;
    QString FDernierJour;
};
