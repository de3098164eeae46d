#pragma once
// The documents of one contract's group in the payslip preview: its
// payslips (clarified or detailed), its exit documents and its
// return-to-work letter. Each is a band-report edition; the exit documents
// and the letter also merge a rich-text model (".cmt") whose kind decides
// which of the contract's models it is. The plan code of a class is where
// document management files it.

#include "reports/editions/Edition.h"

#include <QString>

#include <functional>

// The kind of a ".cmt" document, in the order the payslip module counts them.
enum class TTMonCMT
{
    SoldeToutCompte,
    CertificatTravail,
    CertificatTravailPrevo,
    CertificatTravailMutu,
    CertificatTravailSansPorta,
    CourrierReprise
};

class TEditionDocContrat : public TEdition
{
public:
    using TSurAvantImprimerDoc = std::function<void(TEditionDocContrat& Edition)>;

    TEditionDocContrat(const QString& Libelle, const QString& Fichier, const QString& Periode = QString());

    // Raised just before each print: the generator fills the data there.
    TSurAvantImprimerDoc SurAvantImprimer;
    // The period label the document was made for ("MM/YYYY").
    const QString& Periode() const { return FPeriode; }

    void Afficher() override;
    virtual bool EstBulletin() const { return false; }
    virtual bool EstCMT() const { return false; }

private:
    QString FPeriode;
};

class TEditionBulletin : public TEditionDocContrat
{
public:
    static inline const QString PlanClassCode = QStringLiteral("PEBU");

    TEditionBulletin(const QString& Libelle, const QString& Fichier, int BulId, bool Clarifie, const QString& Periode);

    int BulId() const { return FBulId; }
    bool Clarifie() const { return FClarifie; }

    QString GetPlanClassCode() const override { return PlanClassCode; }
    bool EstBulletin() const override { return true; }

private:
    int FBulId = 0;
    bool FClarifie = false;
};

class TEditionCMT : public TEditionDocContrat
{
public:
    using TSurAvantSauvegarde = std::function<void(TEditionCMT& Edition)>;

    TEditionCMT(const QString& Libelle, const QString& FichierVEQ, const QString& NomCMT, const QString& Periode);

    TTMonCMT TypeDeCMT() const { return FTypeDeCMT; }
    void SetTypeDeCMT(TTMonCMT Type) { FTypeDeCMT = Type; }
    // The generator lets the user edit the contract's model there.
    TSurAvantSauvegarde AvantSauvegarde;

    bool EstCMT() const override { return true; }

private:
    TTMonCMT FTypeDeCMT = TTMonCMT::SoldeToutCompte;
};

// The return-to-work letter.
class TCourrierReprise : public TEditionCMT
{
public:
    static inline const QString PlanClassCode = QStringLiteral("PECR");
    using TEditionCMT::TEditionCMT;
    QString GetPlanClassCode() const override { return PlanClassCode; }
};

// The work certificate and the final pay receipt.
class TDocumentsSorties : public TEditionCMT
{
public:
    static inline const QString PlanClassCode = QStringLiteral("PSTR");
    using TEditionCMT::TEditionCMT;
    QString GetPlanClassCode() const override { return PlanClassCode; }
};
