/*
 * Drives one report engine per edition and keeps any data set handed over alive for as long as
 * that engine may read it.
 */
#include "reports/editions/Edition.h"

#include "data/datasets/DataSet.h"
#include "reports/engine/CImage.h"
#include "reports/engine/ImpressionVEQ.h"

#include <QFileInfo>

TEdition::TEdition(const QString& Libelle, const QString& Fichier)
    : FLibelle(Libelle), FImpressionVEQ(std::make_unique<TImpressionVEQ>())
{
    TEdition::SetFichier(Fichier);
}

// Members would otherwise be destroyed in reverse order of declaration, the data before the
// engine.
TEdition::~TEdition()
{
    // The engine reads the data until it goes.
    FImpressionVEQ.reset();
    FDonneesPropres.reset();
}

QString TEdition::Fichier() const
{
    return FImpressionVEQ->FichierSource();
}

void TEdition::SetFichier(const QString& Fichier)
{
    FImpressionVEQ->SetFichierSource(Fichier);
}

TDataSet* TEdition::Donnees() const
{
    return FImpressionVEQ->Donnees();
}

void TEdition::SetDonnees(TDataSet* Donnees)
{
    FImpressionVEQ->SetDonnees(Donnees);
    // Passing the data set already owned keeps the ownership; any other pointer, null included,
    // frees the owned one, after the engine has let go of it.
    if (FDonneesPropres && FDonneesPropres.get() != Donnees)
        FDonneesPropres.reset();
}

void TEdition::SetDonnees(std::unique_ptr<TDataSet> Donnees)
{
    TDataSet* d = Donnees.get();
    FImpressionVEQ->SetDonnees(d);
    FDonneesPropres = std::move(Donnees);
}

void TEdition::SetSurEvaluerDynas(TComposantEvnt Evenement)
{
    FImpressionVEQ->SurEvaluerDynas = Evenement;
    FImpressionVEQ->SurEvaluerCommentaires = std::move(Evenement);
}

void TEdition::Afficher()
{
    SetRepertoireImages(FCheminImages);
    TImpressionVEQ& moteur = *FImpressionVEQ;
    moteur.Charger();
    moteur.SetDestImp(diPrevu);
    if (!FFichierCMT.isEmpty()) {
        // "/tmp/a/b.cmt" is given to the engine as folder "/tmp/a" and file "b.cmt".
        const QFileInfo cmt(FFichierCMT);
        moteur.ModifierCheminCommentaire(cmt.absolutePath());
        moteur.ModifierFichierCommentaire(cmt.fileName());
    }
    moteur.InitialiserSourceDeDonnees();
    moteur.Imprimer();
}
