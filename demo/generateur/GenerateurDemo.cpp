/*
 * Runs a demo from its options: they are checked first, then the client files and periods are
 * drawn once and handed to the added parts through one shared context. Parts run in the order they
 * were added, on the caller's connection.
 */
#include "demo/generateur/GenerateurDemo.h"

#include "foundation/runtime/QELException.h"

#include <QRegularExpression>

namespace {

// Throws at the first option out of range, so a refused run has written nothing.
void Verifier(const TOptionsDemo& O)
{
    auto refuser = [](const QString& Details) {
        throw EQELException(QStringLiteral("TGenerateurDemo.Executer()"), Details);
    };
    if (O.NbDossiers < 1 || O.NbDossiers > 9999)
        refuser(QStringLiteral("Le nombre de dossiers doit être compris entre 1 et 9999."));
    if (O.NbSalaries < 1 || O.NbSalaries > 5000)
        refuser(QStringLiteral("Le nombre de salariés doit être compris entre 1 et 5000."));
    if (O.NbDossiersDsn < 0 || O.NbDossiersDsn > 9999)
        refuser(QStringLiteral("Le nombre de dossiers ayant leurs DSN doit être compris entre 0 et 9999."));
    if (O.NbPeriodes < 1 || O.NbPeriodes > 120)
        refuser(QStringLiteral("Le nombre de périodes doit être compris entre 1 et 120."));
    // The month is limited to 01 to 12: "202403" passes, "202413" and "2024-03" are refused.
    static const QRegularExpression periode(QStringLiteral("^[0-9]{4}(0[1-9]|1[0-2])$"));
    if (!periode.match(O.PeriodeOuverte).hasMatch())
        refuser(QStringLiteral("La période ouverte \"%1\" n'est pas une période AAAAMM.").arg(O.PeriodeOuverte));
    // An empty prefix is accepted.
    static const QRegularExpression prefixe(QStringLiteral("^[A-Za-z0-9_]{0,20}$"));
    if (!prefixe.match(O.Prefixe).hasMatch())
        refuser(
            QStringLiteral("Le préfixe des bases \"%1\" n'est pas permis (lettres, chiffres et _).").arg(O.Prefixe));
}

} // namespace

TGenerateurDemo::TGenerateurDemo(TOptionsDemo Options) : FOptions(std::move(Options))
{ }

void TGenerateurDemo::Ajouter(std::unique_ptr<TPartieDemo> Partie)
{
    FParties.push_back(std::move(Partie));
}

void TGenerateurDemo::Executer(TQELConnexionMySQL& Connexion, const std::function<void(const QString&)>& Journal)
{
    Verifier(FOptions);
    // The context refers to FOptions and Connexion without copying them, so it is valid only
    // during this call; a part must not keep it.
    TContexteDemo contexte{FOptions, Connexion, DossiersDemo(FOptions), PeriodesDemo(FOptions), Journal};
    for (const auto& partie : FParties) {
        if (Journal)
            Journal(QStringLiteral("Partie \"%1\"...").arg(partie->Nom()));
        // An exception from a part leaves the loop: later parts do not run, and nothing here
        // undoes what earlier ones wrote.
        partie->Generer(contexte);
    }
}
