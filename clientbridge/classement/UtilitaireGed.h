#pragma once
// Files the file a preview produced when the user sent it to document
// management: automatically when that was chosen, else through the filing
// window when that was chosen, else not at all. One object per preview, for
// one client file, classification plan, period and criteria text. The
// filing itself is a descendant's (the report engine's), which reports its
// own outcome.

#include "ui/report/ChoixUtilImpression.h"

#include <QString>

// The report-choice window of a preview, as far as filing reads it: the
// name of the document. It belongs to the report engine.
class INomDocumentEdition
{
public:
    virtual ~INomDocumentEdition() = default;
    virtual QString NomDocument() const = 0;
};

class TUtilitaireGed
{
public:
    // The origin of the documents filed from previews.
    static inline const QString OriginePaie = QStringLiteral("PAIE");

    // FormChoixEtats is not owned; without one (no window, as in tools and
    // tests) the document name is empty.
    TUtilitaireGed(const INomDocumentEdition* FormChoixEtats, const QString& CodeDossier, const QString& PlanClassement,
                   const QString& Periode, const QString& Criteres);
    virtual ~TUtilitaireGed() = default;

    // The handler of the preview's document-management event. FichierCertifie
    // and AfficherMessage are the preview's and not used here.
    void SurAppelGEDEdition(const QString& Fichier, TChoixUtilImpressions ChoixUtilImpression, bool FichierCertifie,
                            bool AfficherMessage);

protected:
    virtual void ClasserManuellement(const QString& CodeDossier, const QString& CheminFichier, QString& Resultat,
                                     const QString& Criteres, const QString& Periode, const QString& Origine,
                                     const QString& Nom, const QString& PlanDeClassement) = 0;
    virtual void ClasserAutomatiquement(const QString& CodeDossier, const QString& CheminFichier, QString& Resultat,
                                        const QString& Criteres, const QString& Periode, const QString& Origine,
                                        const QString& Nom, const QString& PlanDeClassement) = 0;

    QString FCodeDossier;
    QString FPlanClassement;
    // Its first six characters are the month YYYYMM.
    QString FPeriode;
    QString FCriteres;
    const INomDocumentEdition* FFormChoixEtats;
};
