/*
 * Files a list of documents, reusing within one run the node already found for each plan code. The
 * node map is local to a run, so the next run resolves its codes afresh. Automatic resolution
 * falls back to the manual one, and both record the node before handing the document to the
 * caller's filing function. An exception from that function ends the run, leaving earlier
 * documents filed.
 */
#include "payroll/payslips/documents/ClassementPlans.h"

#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/output/AppelGedEdition.h"
#include "reports/output/PlanClassement.h"
#include "reports/output/ServicesGedEdition.h"

#include <QDir>
#include <QTemporaryDir>

TClassementPlans::TClassementPlans(const QString& Prefixe) : FPrefixe(Prefixe)
{ }

// Defined here, where QTemporaryDir is complete, because the header only forward-declares it and
// unique_ptr needs the full type to delete it.
TClassementPlans::~TClassementPlans() = default;

QString TClassementPlans::Dossier() const
{
    return FDossier ? FDossier->path() : QString();
}

QString TClassementPlans::DossierCree()
{
    if (!FDossier) {
        const QString racine = RepertoireTemporaire().isEmpty() ? QDir::tempPath() + u'/' : RepertoireTemporaire();
        // The prefix is joined directly to the root, hence the slash added to tempPath(); Qt
        // replaces the X's with a unique suffix.
        auto dossier = std::make_unique<QTemporaryDir>(racine + FPrefixe + QStringLiteral("XXXXXX"));
        if (!dossier->isValid())
            throw Exception(QStringLiteral("Création du dossier \"%1\" impossible!").arg(dossier->path()));
        // Stored only once valid, so after a failure Dossier() stays empty and the next call tries
        // again.
        FDossier = std::move(dossier);
    }
    return FDossier->path();
}

void TClassementPlans::Classer(const TFormPrevGroupe::TChoix& Liste, bool Auto, const TDemanderNoeud& Demander,
                               const TClasser& ClasserDocument)
{
    TNoeuds noeuds;
    bool resolu = false;
    bool dernierClasse = false;
    for (const auto& [cle, edition] : Liste) {
        const QString code = edition->GetPlanClassCode();
        if (const auto it = noeuds.find(code); it != noeuds.end()) {
            ClasserDocument(cle, *edition, it->second);
            continue;
        }
        resolu = true;
        // Only documents whose code is not yet in the map update this result: with codes A, B, A
        // and no node picked for B, the last A is filed but no success message appears. The
        // parameter Auto hides the method, hence this->.
        dernierClasse = Auto ? this->Auto(cle, *edition, code, noeuds, Demander, ClasserDocument)
                             : Manuel(cle, *edition, code, noeuds, Demander, ClasserDocument);
    }
    if (resolu && dernierClasse)
        QelMessageDlg::Afficher(MessageClasse, mtInformation, mbOK);
}

bool TClassementPlans::Auto(const QString& Cle, TEdition& Document, const QString& Code, TNoeuds& Noeuds,
                            const TDemanderNoeud& Demander, const TClasser& ClasserDocument)
{
    // A code without a row or without a node is filed where the user says,
    // never under a node 0.
    const QString noeud = TAppelGedEdition::NoeudDuPlan(Code);
    if (noeud == TAppelGedEdition::SansNoeud)
        return Manuel(Cle, Document, Code, Noeuds, Demander, ClasserDocument);
    Noeuds[Code] = noeud;
    ClasserDocument(Cle, Document, noeud);
    return true;
}

bool TClassementPlans::Manuel(const QString& Cle, TEdition& Document, const QString& Code, TNoeuds& Noeuds,
                              const TDemanderNoeud& Demander, const TClasser& ClasserDocument)
{
    const auto ligne = TPlanClassement::Lire(TServicesGedEdition::Services().BaseCPaie(), Code);
    QelMessageDlg::Afficher(MessageSelectionPlan + (ligne ? ligne->Libelle : QString()), mtWarning, mbOK);
    const QString noeud = Demander(Document);
    // Returning before the map is written keeps the code unresolved.
    if (noeud.isEmpty() || noeud == TAppelGedEdition::SansNoeud)
        return false;
    Noeuds[Code] = noeud;
    ClasserDocument(Cle, Document, noeud);
    return true;
}
