#pragma once
// The pension schemes' business report (nature 71): an XML envelope whose
// reports are tagged by type. A report of type CRE carries a whole XML
// document as text (contracts by category, the payments declared and the
// printout contacts), read by its own TLectureNE_AA_CRE; a report of type
// NOT is only noted. The embedded document is parsed from its text as
// read, so that no character is lost on the way.

#include "dsn/screens/retours/LectureNE.h"

#include "foundation/runtime/SysUtils.h"

class TNoeudContrat
{
public:
    QString CodeStatutCategoriel, LibelleStatutCategoriel;
    int NombreContrat = 0;
};

class TNoeudPaiement
{
public:
    QString DateDebutPeriodeRattachement, DateFinPeriodeRattachement, DatePaiement, IdOrganisme, IdEntite, LibelleBIC,
        LibelleIBAN, ModePaiement, SIRETPayer, LibelleGPS;
    Currency MontantVersement;
};

class TNoeudEditique
{
public:
    QString AdresseMail, AdresseTelephone, CodeGPS, LibelleGPS, AdresseWeb;
};

class TLectureNE_AA_CRE : public TLectureNE
{
public:
    // From the embedded document's text; EQELException with
    // MessageXmlIllisible when the text is empty or does not parse.
    explicit TLectureNE_AA_CRE(const QString& Texte);
    ~TLectureNE_AA_CRE() override;

    QString ClassName() const override { return QStringLiteral("TLectureNE_AA_CRE"); }
    QString Serialize() const override;

    bool PresenceInfosDSN() const { return FPresenceInfosDSN; }
    Currency MontantTotalAgirc() const { return FMontantTotalAgirc; }
    Currency MontantTotalArrco() const { return FMontantTotalArrco; }
    int NbSalariesDeclares() const { return FNbSalariesDeclares; }
    const TNoeudPaiement& RecupererPaiement(int I) const { return FListePaiements.Recuperer(I); }
    int TailleListePaiement() const { return FListePaiements.Taille(); }
    const TNoeudContrat& RecupererContrat(int I) const { return FListeContrats.Recuperer(I); }
    int TailleListeContrats() const { return FListeContrats.Taille(); }
    const TNoeudEditique& RecupererEditique(int I) const { return FListeEditiques.Recuperer(I); }
    int TailleListeEditiques() const { return FListeEditiques.Taille(); }

protected:
    // The source is a text, not a path.
    bool CheminExiste(const QString&) const override { return true; }
    bool ChargerXML(const QString& Source) override;
    void InterpreterXML() override;

private:
    bool FPresenceInfosDSN = false;
    Currency FMontantTotalAgirc;
    Currency FMontantTotalArrco;
    int FNbSalariesDeclares = 0;
    TListeLecture<TNoeudPaiement> FListePaiements;
    TListeLecture<TNoeudContrat> FListeContrats;
    TListeLecture<TNoeudEditique> FListeEditiques;
};

class TLectureNE_AA : public TLectureNE
{
public:
    explicit TLectureNE_AA(const QString& Chemin);
    ~TLectureNE_AA() override;

    QString ClassName() const override { return QStringLiteral("TLectureNE_AA"); }
    QString Serialize() const override;

    bool PresenceRetourNOT() const { return FPresenceRetourNOT; }
    const TLectureNE_AA_CRE& RecupererCRE(int I) const { return *FListeCRM.at(static_cast<std::size_t>(I)); }
    int TailleListeCRM() const { return static_cast<int>(FListeCRM.size()); }

protected:
    void InterpreterXML() override;

private:
    void AjouterCRE(const QString& Texte);

    bool FPresenceRetourNOT = false;
    std::vector<std::unique_ptr<TLectureNE_AA_CRE>> FListeCRM;
};
