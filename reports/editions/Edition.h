#pragma once
// The documents of a group preview: one edition is one band-report
// template rendered by its own engine, a group is the editions of one
// employee or one contract, in the order added. Showing an edition renders
// its pages into the process-wide visible recorder, which then holds only
// that edition's pages.
//
// The data of an edition is either the caller's (borrowed) or handed over
// with its ownership, in which case the edition frees it when another
// replaces it and when the edition goes.

#include "reports/engine/CChampDynamique.h"

#include <QString>

#include <memory>
#include <vector>

class TDataSet;
class TImpressionVEQ;

class TEdition
{
public:
    TEdition(const QString& Libelle, const QString& Fichier);
    virtual ~TEdition();
    TEdition(const TEdition&) = delete;
    TEdition& operator=(const TEdition&) = delete;

    // The tab's caption.
    const QString& Libelle() const { return FLibelle; }
    // The engine's template file.
    QString Fichier() const;
    virtual void SetFichier(const QString& Fichier);
    TDataSet* Donnees() const;
    // Borrowed: stays the caller's.
    void SetDonnees(TDataSet* Donnees);
    // Owned by the edition from now on.
    void SetDonnees(std::unique_ptr<TDataSet> Donnees);
    // The engine's dynamic fields and comment codes are both evaluated by it.
    void SetSurEvaluerDynas(TComposantEvnt Evenement);
    const QString& CheminImages() const { return FCheminImages; }
    void SetCheminImages(const QString& Chemin) { FCheminImages = Chemin; }
    // A comment document (".cmt") printed with the template, or empty.
    const QString& FichierCMT() const { return FFichierCMT; }
    void SetFichierCMT(const QString& Fichier) { FFichierCMT = Fichier; }

    // Loads the template and prints it into the visible recorder.
    virtual void Afficher();
    // The document-management plan code of the edition; none here.
    virtual QString GetPlanClassCode() const { return QString(); }

    TImpressionVEQ& ImpressionVEQ() const { return *FImpressionVEQ; }

private:
    QString FLibelle;
    std::unique_ptr<TImpressionVEQ> FImpressionVEQ;
    std::unique_ptr<TDataSet> FDonneesPropres;
    QString FCheminImages;
    QString FFichierCMT;
};

// A group of editions, without their type: what the group preview walks.
class TGroupeEditionBase
{
public:
    explicit TGroupeEditionBase(const QString& Libelle) : FLibelle(Libelle) { }
    virtual ~TGroupeEditionBase() = default;
    TGroupeEditionBase(const TGroupeEditionBase&) = delete;
    TGroupeEditionBase& operator=(const TGroupeEditionBase&) = delete;

    const QString& Libelle() const { return FLibelle; }
    void SetLibelle(const QString& Libelle) { FLibelle = Libelle; }
    int NbEditions() const { return int(FEditions.size()); }
    TEdition& EditionBase(int Index) const { return *FEditions.at(size_t(Index)); }

protected:
    TEdition& AjouterEdition(std::unique_ptr<TEdition> Edition)
    {
        FEditions.push_back(std::move(Edition));
        return *FEditions.back();
    }

private:
    QString FLibelle;
    std::vector<std::unique_ptr<TEdition>> FEditions;
};

// A group of editions of type D (a TEdition made from a label and a file).
template <class D>
class TGroupeEdition : public TGroupeEditionBase
{
public:
    using TGroupeEditionBase::TGroupeEditionBase;

    D& Ajouter(const QString& Libelle, const QString& Fichier)
    {
        return static_cast<D&>(AjouterEdition(std::make_unique<D>(Libelle, Fichier)));
    }
    D& Edition(int Index) const { return static_cast<D&>(EditionBase(Index)); }
};

// One file written by ImprimerPDFs: its name (no folder) and its edition.
template <class D>
struct TFichierPDF
{
    QString Nom;
    D* Edition = nullptr;
};
