#pragma once
// The return reports of a DSN as the list window shows them, one object per
// report record of the document store: its columns, and how its detail is
// read and shown in the window's detail panel (state boxes and text for
// the XML kinds, the state box and the document for a PDF).
//
// A report's file is read when the report is first shown. A read that
// fails does not count as loaded: its message shows in the detail panel
// and MessageErreur gives it to the window, and showing the report again
// reads the file again. The frame belongs to the window; the object only
// refers to it.

#include "console/orsa/OrsaClientZovivivazud.h"
#include "dsn/screens/retours/FramesCRM.h"
#include "foundation/runtime/Exception.h"

#include <QPointer>

class TCRMBase
{
public:
    using TCRM = TOrsaClientZovivivazud::TCRM;

    explicit TCRMBase(const TCRM& Doc);
    virtual ~TCRMBase();
    TCRMBase(const TCRMBase&) = delete;
    TCRMBase& operator=(const TCRMBase&) = delete;

    const QString& CodeNature() const { return FCRMDoc.CodeNature; }
    const TEtatEnvoiDeclaration& Statut() const { return FCRMDoc.Statut; }
    const QString& CodeOPS() const { return FCRMDoc.CodeOPS; }
    const QString& Delegataire() const { return FCRMDoc.Delegataire; }
    const QString& NomFichier() const { return FCRMDoc.NomFichier; }
    TDateTime DateHeurePublication() const { return FCRMDoc.DatePublication; }
    TDateTime DateHeureProduction() const { return FCRMDoc.DateProduction; }
    TTypeCR TypeCR() const { return FCRMDoc.TypeCR; }
    QString LibNature() const;
    QString LibOPS() const;
    virtual QString GetService() const;
    QString Service() const { return GetService(); }

    // Prepares the report for display; false when its file could not be read.
    virtual bool Charger() = 0;
    // Shows the report in the container (EArgumentNilException without one).
    virtual void Afficher(QWidget* Conteneur) = 0;
    virtual void Masquer() = 0;
    // The last read's failure, empty after a good read.
    const QString& MessageErreur() const { return FMessageErreur; }

    // The object of the record's kind; nullptr for a report not shown.
    static std::unique_ptr<TCRMBase> Creer(const TCRM& Doc);

protected:
    TCRM FCRMDoc;
    QString FMessageErreur;
};

// A report shown in a frame of its kind, made on display, freed when hidden.
template <class TFrame>
class TCRMFrameBase : public TCRMBase
{
public:
    using TCRMBase::TCRMBase;

    void Afficher(QWidget* Conteneur) override
    {
        if (!Conteneur)
            throw EArgumentNilException(QStringLiteral("Paramètre Conteneur non assigné"));
        TFrame& frame = ObtenirFrame(Conteneur);
        Charger();
        RemplirFrame(frame);
        frame.Attacher(Conteneur);
    }
    void Masquer() override { delete FFrame.data(); }
    TFrame* Frame() const { return FFrame.data(); }

protected:
    virtual void RemplirFrame(TFrame& Frame) = 0;

private:
    TFrame& ObtenirFrame(QWidget* Conteneur)
    {
        if (!FFrame) {
            QWidget* proprietaire = Conteneur->window();
            if (!proprietaire)
                throw EArgumentNilException(
                    QStringLiteral("Paramètre Owner non assigné et obligatoire pour la création de la frame"));
            FFrame = new TFrame(proprietaire);
        }
        return *FFrame;
    }

    QPointer<TFrame> FFrame;
};

// A report read from its XML file once, then rendered as text.
template <class TFrame>
class TCRM_XML : public TCRMFrameBase<TFrame>
{
public:
    using TCRMFrameBase<TFrame>::TCRMFrameBase;

    bool Charger() override
    {
        if (FEstCharge)
            return true;
        try {
            LireCR();
            FEstCharge = true;
            this->FMessageErreur.clear();
        } catch (const std::exception& e) {
            FEtatEnvoi = TEtatEnvoiDeclaration();
            FTexteCR.clear();
            this->FMessageErreur = MessageDe(e);
        }
        return FEstCharge;
    }
    const TEtatEnvoiDeclaration& EtatEnvoi() const { return FEtatEnvoi; }
    const QString& TexteCR() const { return FTexteCR; }
    bool EstCharge() const { return FEstCharge; }

protected:
    virtual void LireCR() = 0;
    static QString MessageDe(const std::exception& E);
    // The send-state box, then the text (or the read's failure).
    void RemplirEtatEtMemo(TFrameCRM_XML& Frame) const;
    // The state from the document store, the text from the file.
    template <class TLecteur>
    void LireTexte()
    {
        FEtatEnvoi = this->FCRMDoc.Statut;
        FTexteCR = TLecteur(this->FCRMDoc.NomFichier).Serialize();
    }

    TEtatEnvoiDeclaration FEtatEnvoi;
    bool FEstCharge = false;
    QString FTexteCR;
};

class TCRM_XML_Dsn : public TCRM_XML<TFrameCRM_XML_Dsn>
{
public:
    using TCRM_XML::TCRM_XML;
    const TEtatEnvoiDeclaration& EtatDecla() const { return FEtatDecla; }

protected:
    void LireCR() override;
    void RemplirFrame(TFrameCRM_XML_Dsn& Frame) override;

private:
    TEtatEnvoiDeclaration FEtatDecla;
};

class TCRM_XML_OC : public TCRM_XML<TFrameCRM_XML_OC>
{
public:
    using TCRM_XML::TCRM_XML;

protected:
    void LireCR() override;
    void RemplirFrame(TFrameCRM_XML_OC& Frame) override;
};

class TCRM_XML_AA : public TCRM_XML<TFrameCRM_XML_AA>
{
public:
    using TCRM_XML::TCRM_XML;

protected:
    void LireCR() override;
    void RemplirFrame(TFrameCRM_XML_AA& Frame) override;
};

class TCRM_PDF : public TCRMFrameBase<TFrameCRM_PDF>
{
public:
    using TCRMFrameBase::TCRMFrameBase;
    // The record's state, each time; true.
    bool Charger() override;
    const TEtatEnvoiDeclaration& EtatEnvoi() const { return FEtatEnvoi; }

protected:
    void RemplirFrame(TFrameCRM_PDF& Frame) override;

private:
    TEtatEnvoiDeclaration FEtatEnvoi;
};
