/*
 * Holds the process-wide choice between a registered implementation and a built-in fallback, so
 * that callers get a reference in either case. The fallback keeps no state: its two filing methods
 * share one helper that logs the file and answers the "nothing filed" identifier, and saving a
 * model only leaves a log line. The pointer is looked up at each call of Services, so a
 * registration takes effect from the next call.
 */
#include "reports/output/ServicesGedEdition.h"

#include "foundation/log/QELLog.h"

namespace {

class TServicesSansConsole : public IServicesGedEdition
{
public:
    TQELDataBase* BaseZovivivazud() override { return nullptr; }
    TQELDataBase* BaseCPaie() override { return nullptr; }
    QString CodeCollab() const override { return QString(); }
    QString MotDePasse() const override { return QString(); }
    QString AdresseOrsa() const override { return QString(); }
    QString BaseOrsa() const override { return QString(); }

    QString FichierDansGED(const QString& CodeDossier, const QString& CheminFichier, const QString& PlanDeClassement,
                           const QString&, const QString&, const QString&, const QString&) override
    {
        return NonClasse(CodeDossier, CheminFichier, PlanDeClassement);
    }
    QString AjouterDocumentManuel(const QString& CodeDossier, const QString& CheminFichier,
                                  const QString& PlanDeClassement, const QString&, const QString&, const QString&,
                                  const QString&) override
    {
        return NonClasse(CodeDossier, CheminFichier, PlanDeClassement);
    }
    TQELDocument RecupererModeleContrat(const QString&, const QString&, int) override { return TQELDocument(); }
    void SauverModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele, const QString&, int) override
    {
        QELLog::Signaler(QStringLiteral("GED indisponible : modèle %1 du dossier %2 non enregistré")
                             .arg(IdentifiantModele, CodeDossier));
    }
    void SupprimerDocumentGed(int, const QString&) override { }
    std::pair<QString, QString> DemanderPlanDeClassement(const QString&, const QString&, const QString&,
                                                         const QString&) override
    {
        // A pair of empty strings, which the interface defines as no node chosen.
        return {};
    }

private:
    static QString NonClasse(const QString& CodeDossier, const QString& CheminFichier, const QString& Plan)
    {
        // The three values go in through a single arg call, so a "%2" inside a path is kept as
        // text and not taken for a marker.
        QELLog::Signaler(QStringLiteral("GED indisponible : %1 (dossier %2, plan %3) non classé")
                             .arg(CheminFichier, CodeDossier, Plan));
        return TServicesGedEdition::AucunDocument;
    }
};

// Static, so the reference Services hands out to it does not depend on a caller's scope.
TServicesSansConsole sansConsole;
IServicesGedEdition* enregistres = nullptr;

} // namespace

void TServicesGedEdition::Enregistrer(IServicesGedEdition* Services)
{
    // Only the pointer is kept: the object must outlive its use, or be withdrawn with nullptr
    // before it is destroyed.
    enregistres = Services;
}

IServicesGedEdition& TServicesGedEdition::Services()
{
    return enregistres ? *enregistres : sansConsole;
}
