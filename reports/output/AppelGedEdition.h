#pragma once
// Filing of generated payroll documents in the client file's document
// store, through the console's services (ServicesGedEdition.h). Documents
// are filed with the origin "PAIE" in the node of their classification
// plan code (KEMOGED_ID of the supervisor base's PLAN_CLASSEMENT); a code
// without a node is filed by hand in the component's filing window. The
// period handed on is always the first six characters ("yyyymm").

#include "clientbridge/classement/ClassementGed.h"
#include "clientbridge/classement/UtilitaireGed.h"

class TAppelGedEdition : public TUtilitaireGed
{
public:
    using TUtilitaireGed::TUtilitaireGed;

    static inline const QString MessageEnvoi =
        QStringLiteral("L'envoi manuel du fichier dans la GED à bien été effectué.");
    // The node of the manual filing window.
    static inline const QString SansNoeud = QStringLiteral("-1");

    // Each returns the filed document's identifier, "0" (or empty) when
    // nothing was filed, and tells the user once when a document was filed.
    // Errors of the component and of the base reach the caller.
    QString ClasserDocumentManuel(const QString& CodeDossier, const QString& CheminFichier,
                                  const QString& PlanDeClassement, const QString& Nom, const QString& Origine,
                                  const QString& Periode, const QString& Criteres);
    QString ClasserDocumentAuto(const QString& CodeDossier, const QString& CheminFichier,
                                const QString& PlanDeClassement, const QString& Nom, const QString& Origine,
                                const QString& Periode, const QString& Criteres);
    // Automatic filing, by hand when the plan has no node.
    QString AjouterDocumentManuelTest(const QString& CodeDossier, const QString& CheminFichier,
                                      const QString& PlanDeClassement, const QString& Nom, const QString& Origine,
                                      const QString& Periode, const QString& Criteres);

    // The node of a plan code in the supervisor base, "-1" when none.
    static QString NoeudDuPlan(const QString& PlanDeClassement);

protected:
    void ClasserManuellement(const QString& CodeDossier, const QString& CheminFichier, QString& Resultat,
                             const QString& Criteres, const QString& Periode, const QString& Origine,
                             const QString& Nom, const QString& PlanDeClassement) override;
    void ClasserAutomatiquement(const QString& CodeDossier, const QString& CheminFichier, QString& Resultat,
                                const QString& Criteres, const QString& Periode, const QString& Origine,
                                const QString& Nom, const QString& PlanDeClassement) override;

private:
    static QString Manuel(const QString& CodeDossier, const QString& CheminFichier, const QString& Nom,
                          const QString& Periode, const QString& Criteres);
    static void Informer(const QString& Resultat);
};

class TClassementGEDEdition : public TClassementGed
{
public:
    // With the node "-1" nothing is filed and the result is empty. The
    // signature, date and broadcast flag are not handed on.
    QString ClasserFichierDansGED(const QString& CodeDossier, const QString& CheminFichier, const QString& KemogedId,
                                  const QString& DocNom, const QString& Origine, const QString& Periode,
                                  const QString& Criteres, int Signature, double DateDocument,
                                  bool Diffusable) override;
};

class TGestionDocGedEdition : public TGestionDocGed
{
public:
    TQELDocument RecupererModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele,
                                        int IdContrat) override;
    void SupprimerDocumentGed(int DaaId, const QString& CodeDossier) override;
    void SauverModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele, const QString& Fichiers,
                             int IdContrat) override;
};
