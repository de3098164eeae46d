/*
 * Binds the member names the program calls to the functions that do the work. Set-up members
 * connect or release the service's data access, and report members go to the static functions of
 * the edition classes, which receive the service first and then the program's arguments in order.
 * The base set-up calls therefore have to precede the reports that query a base. Each signature is
 * spelled out as the program passes it, and has to follow the target's parameters.
 */
#include "dsn/bridge/standin/editions/MembresEditionDsn.h"

#include "dsn/bridge/standin/editions/EditionsCotisations.h"
#include "dsn/bridge/standin/editions/EditionsDsn.h"
#include "dsn/bridge/standin/editions/EditionsFichiers.h"
#include "dsn/bridge/standin/editions/EditionsSalaries.h"
#include "dsn/bridge/standin/objets/MembresService.h"

namespace {

using S = TServiceEditionDsn;

// Gathers the fifteen separate flags into the array TEditionsDsn::Synthese expects. They are
// matched by position alone: two flags swapped here would still compile and print the wrong
// sections.
void Synthese(S& Service, qint64 DsnId, const QString& Fichier, bool Versement, bool Remuneration, bool RevenuNet,
              bool Prime, bool Activite, bool AutreRevenu, bool BaseAssujettie, bool CompltBaseAssujettie,
              bool CotisationIndiv, bool DeclarationAT, bool AutreSuspension, bool Entree, bool Sortie, bool ChangIndiv,
              bool ChangContrat)
{
    TEditionsDsn::Synthese(Service, DsnId, Fichier,
                           {Versement, Remuneration, RevenuNet, Prime, Activite, AutreRevenu, BaseAssujettie,
                            CompltBaseAssujettie, CotisationIndiv, DeclarationAT, AutreSuspension, Entree, Sortie,
                            ChangIndiv, ChangContrat});
}

} // namespace

void MembresEditionDsn::Declarer(TTypeNet& Type)
{
    TMembresService<S> M(Type, "MetierEditionPaieCT");
    // The set-up: the password goes to the connections only.
    M.Membre<void(QString, QString, QString, QString)>("InitialiserStandardMySql", &S::ConnecterCommun);
    M.Membre<void(QString, QString, QString, QString)>("InitialiserDossierMySql", &S::ConnecterDossier);
    // Releases the connections before noting the folder; a report that needs a base must be
    // preceded by a new connection.
    M.Membre<void(QString)>("InitialiserStandardJet", [](S& Service, const QString& Dossier) {
        Service.Deconnecter();
        Service.Definir(QStringLiteral("InitialiserStandardJet"), Dossier);
    });
    // Notes the folder and leaves the connections as they are, unlike the member above.
    M.Membre<void(QString)>("InitialiserDossierJet", [](S& Service, const QString& Dossier) {
        Service.Definir(QStringLiteral("InitialiserDossierJet"), Dossier);
    });
    // Accepted without effect, so the program's call finds a member.
    M.Membre<void()>("DefinirRepVeqCabinetRs", [](S&) {});

    M.Membre<void(qint64, QString, QString)>("EditerDsnErreurs", &TEditionsDsn::Erreurs);
    // The file to read comes first and the report to write second; both are strings, so the
    // compiler would not catch an exchange.
    M.Membre<void(QString, QString, qint64)>("EditerDsnFichier", &TEditionsFichiers::FichierDsn);
    M.Membre<void(qint64, QString, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool,
                  bool)>("EditionSynthese", &Synthese);
    M.Membre<void(qint64, QString, QString, QString, QString, QString)>("EditerTotalCotisations",
                                                                        &TEditionsCotisations::Total);
    M.Membre<void(qint64, QString, QString, QString, QString, QString)>("EditerDetailCotisations",
                                                                        &TEditionsCotisations::Detail);
    M.Membre<void(qint64, QString, QString, QString, QString, bool, QString)>("EditerCotisationsParSalarie",
                                                                              &TEditionsCotisations::ParSalarie);
    // Establishment first, employee second: two ids of the same type, told apart by their place.
    M.Membre<void(qint64, qint64, qint32, QString)>("EditerRemunerationAnnuelle",
                                                    &TEditionsSalaries::RemunerationAnnuelle);
    M.Membre<void(qint64, QString)>("EditerPaiementsDeclaration", &TEditionsDsn::Paiements);
    M.Membre<void(qint64, QString, QString, QString, bool, QString)>("EditerPrelevementALaSource",
                                                                     &TEditionsSalaries::PrelevementALaSource);
    M.Membre<void(qint64, QString)>("EditerHonoraires", &TEditionsDsn::Honoraires);
    // Same order as EditerDsnFichier: source, then report.
    M.Membre<void(QString, QString)>("EditerXmlActivitePartielle", &TEditionsFichiers::XmlActivitePartielle);
}
