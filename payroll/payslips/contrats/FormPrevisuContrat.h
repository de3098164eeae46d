#pragma once
// The contract preview "Edition des contrats de travail": one group per
// contract holding its contract document, the frame's model buttons, and
// filing in document management from the print action.
//
// Filing resolves the plan code "PCDT" once per run: the supervisor base's
// node, else (no node, no row) the node the user picks in the
// document-management program, asked with the collaborator's password read
// from the console's services at that moment; no node chosen: nothing is
// filed. Each document is filed as a PDF written in the window's own
// private folder, removed once filed or when filing fails.

#include "payroll/payslips/contrats/EditionContrats.h"
#include "payroll/payslips/documents/ClassementPlans.h"
#include "payroll/payslips/contrats/FramePrevisualisationContrat.h"
#include "reports/editions/FormPrevGroupe.h"

#include <QString>

class TFormPrevisuContrat
    : public TFormPrevGroupeT<TFramePrevisualisationContrat, TEditionContrat, TGroupeEditionContrat>
{
    Q_OBJECT
public:
    static inline const QString Titre = QStringLiteral("Edition des contrats de travail");
    static inline const QString& MessageClasse = TClassementPlans::MessageClasse;
    static inline const QString& MessageSelectionPlan = TClassementPlans::MessageSelectionPlan;

    TFormPrevisuContrat(QWidget* Parent, TFramePrevisualisationContrat::TClasseGestionDocGed GestionDocGed,
                        const QString& CodeCabinet, const QString& ModeleContrat, const QString& RepTempQELPaie,
                        const QString& CodeDossier);
    ~TFormPrevisuContrat() override;

    // The document shown, none before the first.
    TEditionContrat* Edition() const { return FEdition; }
    // The private folder of the PDFs being filed; empty before the first.
    QString DossierClassement() const;
    // The criteria a contract's document is filed with.
    static QString Criteres(int IdContrat);

    void AfficherEdition(int Index) override;
    void SurRafraichirVueEdition();
    void AutoriserClassementGED(bool& Autorise) override;
    void ClasserDansGED(const TChoix& Liste, TChoixUtilImpressions ChoixImpression, bool FichierCertifie,
                        bool Auto) override;

private:
    void ClasserDocument(const QString& Cle, TEditionContrat& Document, const QString& Noeud);

    QString FCodeDossier;
    TEditionContrat* FEdition = nullptr;
    TClassementPlans FClassement{QStringLiteral("contrats-")};
};
