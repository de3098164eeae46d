#pragma once
// Filing a preview's chosen documents in document management, as the
// payslip and contract previews do: each document's plan code is resolved
// once per run, to the supervisor base's node, else (no row, no node) to
// the node the user picks in the document-management program after a
// warning naming the plan; while no node is picked for a code, nothing of
// that code is filed and the next document of it asks again. When the
// last choice filed its document, the user is told once.
//
// The PDFs filed are written in a private folder of the preview (made at
// the first filing, removed with this object); the caller removes each
// once filed or when filing fails.

#include "reports/editions/FormPrevGroupe.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class QTemporaryDir;
class TEdition;

class TClassementPlans
{
public:
    static inline const QString MessageClasse = QStringLiteral("Les documents ont été classés en GED avec succès.");
    static inline const QString MessageSelectionPlan = QStringLiteral("Sélection du plan de classement pour : ");

    // The node the user picks for this document; empty when none.
    using TDemanderNoeud = std::function<QString(TEdition& Document)>;
    // Files one document under the node.
    using TClasser = std::function<void(const QString& Cle, TEdition& Document, const QString& Noeud)>;

    // Prefixe: the start of the private folder's name.
    explicit TClassementPlans(const QString& Prefixe);
    ~TClassementPlans();
    TClassementPlans(const TClassementPlans&) = delete;
    TClassementPlans& operator=(const TClassementPlans&) = delete;

    void Classer(const TFormPrevGroupe::TChoix& Liste, bool Auto, const TDemanderNoeud& Demander,
                 const TClasser& ClasserDocument);

    // The private folder; empty before the first filing.
    QString Dossier() const;
    // The private folder, made when missing (Exception when it cannot be).
    QString DossierCree();

private:
    using TNoeuds = std::map<QString, QString>;
    bool Auto(const QString& Cle, TEdition& Document, const QString& Code, TNoeuds& Noeuds,
              const TDemanderNoeud& Demander, const TClasser& ClasserDocument);
    bool Manuel(const QString& Cle, TEdition& Document, const QString& Code, TNoeuds& Noeuds,
                const TDemanderNoeud& Demander, const TClasser& ClasserDocument);

    QString FPrefixe;
    std::unique_ptr<QTemporaryDir> FDossier;
};
