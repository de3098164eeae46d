#pragma once
// "Documents Quenby...": the documents of the ticked establishments of a
// client file are fetched from the outside document service and filed
// under the classification node of the supervisor's "PCDT" row (else the
// node the user picks in the external document-management program), then
// a tree reports, per establishment, the files filed, "- Aucun document"
// or "- Erreur lors de la récupération".
//
// The download runs on the wait dialog's worker thread while the GUI
// thread waits: it touches no window and no base, only the
// client-management facade and plain lists read beforehand; the GUI thread
// turns its plain nodes into the tree afterwards. While it runs nothing
// else calls the facade (the firm window's timed refresh skips its turn).

#include "console/fenetres/FormExportActivitePartielle.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class IOrsaClientCabinet;
class QWidget;

// An establishment as the picker lists it.
struct TEtablissementQuenby
{
    int Id = 0;
    QString Code;
    QString Libelle;
};

class TTelechargementQuenby
{
public:
    TTelechargementQuenby() = delete;

    // The tree's images.
    static constexpr int ImgEtablissement = 1;
    static constexpr int ImgDocument = 19;
    static constexpr int ImgPlan = 20;

    static inline const QString TitreAttente = QStringLiteral("Attente du compte rendu de téléchargement");
    static inline const QString LibelleAttente = QStringLiteral("Patientez...");
    static inline const QString TitreCompteRendu = QStringLiteral("Compte rendu de téléchargement des fichiers");
    static inline const QString MessageAucunEtablissement =
        QStringLiteral("Aucun établissement n'a été sélectionné.");
    static inline const QString AucunDocument = QStringLiteral("- Aucun document");
    static inline const QString ErreurRecuperation = QStringLiteral("- Erreur lors de la récupération");

    // The establishments' picker: the ticked ids, each followed by ";";
    // none when cancelled. By default the multi-record picker.
    using TChoix = std::function<std::optional<QString>(const QList<TEtablissementQuenby>& Etablissements)>;
    static void EnregistrerChoix(TChoix Choix);
    // The report's display; by default the tree viewer.
    using TAffichage = std::function<void(const QList<TNoeudArborescence>& Noeuds, const QString& Titre)>;
    static void EnregistrerAffichage(TAffichage Affichage);

    // The file's establishments, as the picker lists them.
    static QList<TEtablissementQuenby> Etablissements(const QString& CodeDossier);
    // The classification node (id, label): the "PCDT" row of the
    // supervisor base, else the document program's choice (id 0 for an
    // answer that is no number).
    static std::pair<int, QString> PlanDeClassement();
    // The download, for each ticked id in turn (worker-safe).
    static QList<TNoeudArborescence> Telecharger(IOrsaClientCabinet& Facade, const QString& CodeDossier,
                                                 const QList<TEtablissementQuenby>& Etablissements,
                                                 const QString& Coches, int PlanId, const QString& PlanLibelle);
    // The whole command.
    static void Executer(QWidget* Parent, const QString& CodeDossier);
};
