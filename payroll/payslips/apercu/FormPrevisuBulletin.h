#pragma once
// The payslip preview "Edition des bulletins": one group per contract of
// payslip documents, exit documents and return-to-work letter, the
// payslip's explanation beside its pages, and filing in document
// management from the print action.
//
// Filing resolves each document class's plan code once per run: the
// supervisor base's node, else (no node, no row) the node the user picks
// in the document-management program; a kind without a node is left
// unfiled. The PDFs filed are written in the window's own private folder
// and removed once filed or when filing fails. The collaborator's password
// is asked of the console's services when a node is asked for, never kept.

#include "payroll/payslips/apercu/FramePrevisualisationBulletin.h"
#include "payroll/payslips/apercu/GroupeBulletin.h"
#include "payroll/payslips/documents/ClassementPlans.h"
#include "reports/editions/FormPrevGroupe.h"

#include <QString>

#include <vector>

// A payslip written by ImprimerPDFBulletins: its file name and its kind.
struct TFichierPDFBulletin
{
    QString Nom;
    bool Clarifie = false;
};

class TFormPrevisuBulletin
    : public TFormPrevGroupeT<TFramePrevisualisationBulletin, TEditionDocContrat, TGroupeBulletin>
{
    Q_OBJECT
public:
    static inline const QString Titre = QStringLiteral("Edition des bulletins");
    static inline const QString& MessageClasse = TClassementPlans::MessageClasse;
    static inline const QString& MessageSelectionPlan = TClassementPlans::MessageSelectionPlan;

    TFormPrevisuBulletin(QWidget* Parent, const QString& CodeDossier);
    ~TFormPrevisuBulletin() override;

    using TFormPrevGroupeT::Ajouter;
    TGroupeBulletin& Ajouter(const QString& Libelle, int ContratId);

    // Every document as a PDF in Chemin; the payslips among them, in order.
    std::vector<TFichierPDFBulletin> ImprimerPDFBulletins(const QString& Chemin);
    // The document alone in the private temporary folder as " " + its label
    // + ".pdf" (without the characters a file name cannot hold); its path.
    QString ImprimerPDFDocument(TEditionDocContrat& Document, const QString& LibelleGroupe);

    // The private folder of the PDFs being filed; empty before the first.
    QString DossierClassement() const;

    void AfficherEdition(int Index) override;
    void AutoriserClassementGED(bool& Autorise) override;
    void ClasserDansGED(const TChoix& Liste, TChoixUtilImpressions ChoixImpression, bool FichierCertifie,
                        bool Auto) override;

private:
    void ClasserDansGedSuite(const QString& Cle, TEditionDocContrat& Document, const QString& Noeud);

    TClassementPlans FClassement{QStringLiteral("bulletins-")};
};
