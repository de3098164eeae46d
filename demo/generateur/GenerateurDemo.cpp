#include "demo/generateur/GenerateurDemo.h"

#include "foundation/runtime/QELException.h"

#include <QRegularExpression>

namespace {

void Verifier(const TOptionsDemo& O)
{
    auto Refuser = [](const QString& Details) {
        throw EQELException(QStringLiteral("TGenerateurDemo.Executer()"), Details);
    };
    if (O.NbDossiers < 1 || O.NbDossiers > 9999)
        Refuser(QStringLiteral("Le nombre de dossiers doit être compris entre 1 et 9999."));
    if (O.NbSalaries < 1 || O.NbSalaries > 500)
        Refuser(QStringLiteral("Le nombre de salariés doit être compris entre 1 et 500."));
    if (O.NbPeriodes < 1 || O.NbPeriodes > 120)
        Refuser(QStringLiteral("Le nombre de périodes doit être compris entre 1 et 120."));
    static const QRegularExpression Periode(QStringLiteral("^[0-9]{4}(0[1-9]|1[0-2])$"));
    if (!Periode.match(O.PeriodeOuverte).hasMatch())
        Refuser(QStringLiteral("La période ouverte \"%1\" n'est pas une période AAAAMM.").arg(O.PeriodeOuverte));
    static const QRegularExpression Prefixe(QStringLiteral("^[A-Za-z0-9_]{0,20}$"));
    if (!Prefixe.match(O.Prefixe).hasMatch())
        Refuser(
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
    TContexteDemo Contexte{FOptions, Connexion, DossiersDemo(FOptions), PeriodesDemo(FOptions), Journal};
    for (const auto& Partie : FParties) {
        if (Journal)
            Journal(QStringLiteral("Partie \"%1\"...").arg(Partie->Nom()));
        Partie->Generer(Contexte);
    }
}
