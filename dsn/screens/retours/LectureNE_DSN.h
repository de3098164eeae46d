/*
 * Holds a report as a tree of plain objects and declares the reader that fills it. The nodes own
 * their children in TListeLecture members and expose them by the same trio: Ajouter gives a new
 * entry to fill, Recuperer gives the one at an index, Taille bounds that index. TLectureNE_DSN
 * owns the two top nodes and lends them as const pointers. States are stored as keys and
 * translated on demand.
 */
#pragma once
// The return reports of the DSN portal and of the bodies that share its
// layout: the sending part (flow id, sender, send state, send anomalies)
// and the declaration part (declaration state, SIREN, the report's
// employees, the declaration anomalies with the employees and contracts
// they concern). Every value is kept as the text found in the report.

#include "dsn/screens/retours/LectureNE.h"

class TSalarieIdentification
{
public:
    // NIR and NTT are two identifiers of the same person; rendering uses NTT only when NIR is
    // empty.
    QString NIR, NTT, NomFamille, NomUsage, Prenom, Matricule, TauxImpositionPAS;
    QString Serialize() const;
};

class TContratIdentification
{
public:
    QString DateDebutContrat, NumeroContrat;
    QString Serialize() const;
};

// Used as it stands for send anomalies and as the base for declaration anomalies, so it must stay
// concrete.
class TBaseAnomalie
{
public:
    virtual ~TBaseAnomalie() = default;
    // The line number and count are text, and empty means not given: rendering then drops their
    // fragment.
    QString Code, MessageAno, NumeroLigne, NombreAno;
    // Becomes true only for the category "bloquant" read by LireAnomalie.
    bool AnoBloquante = false;
    virtual QString Serialize() const;
};

class TDeclarationAnomalie : public TBaseAnomalie
{
public:
    TSalarieIdentification& AjouterSalarie() { return FListeSalarie.Ajouter(); }
    // The method is const but its reference is not: whoever holds a const anomaly can still modify
    // the employee it returns. The other Recuperer methods of these nodes behave alike.
    TSalarieIdentification& RecupererSalarie(int I) const { return FListeSalarie.Recuperer(I); }
    int TailleListeSalarie() const { return FListeSalarie.Taille(); }
    TContratIdentification& AjouterContrat() { return FListeContrat.Ajouter(); }
    TContratIdentification& RecupererContrat(int I) const { return FListeContrat.Recuperer(I); }
    int TailleListeContrat() const { return FListeContrat.Taille(); }
    QString Serialize() const override;

private:
    // Employees and contracts are independent lists; the same index in both does not mean they
    // belong together.
    TListeLecture<TSalarieIdentification> FListeSalarie;
    TListeLecture<TContratIdentification> FListeContrat;
};

// An entry per declaration_bilan element, keeping its employees only; the state found there goes
// to TInfosDeclaration.
class TDeclarationBilan
{
public:
    TSalarieIdentification& AjouterSalarie() { return FListeSalarie.Ajouter(); }
    TSalarieIdentification& RecupererSalarie(int I) const { return FListeSalarie.Recuperer(I); }
    int TailleListeSalarie() const { return FListeSalarie.Taille(); }
    QString Serialize() const;

private:
    TListeLecture<TSalarieIdentification> FListeSalarie;
};

class TInfosEnvoi
{
public:
    QString IdFlux, SIRETEmetteur, EtatEnvoiCle;
    // Worked out from the key at each call, so it follows any change to EtatEnvoiCle and has no
    // copy to keep in step.
    TEtatEnvoiDeclaration EtatEnvoi() const { return TLectureNE::RecupererEtatEnvoi(EtatEnvoiCle); }
    TBaseAnomalie& AjouterEnvoiAno() { return FListeEnvoiAno.Ajouter(); }
    TBaseAnomalie& RecupererEnvoiAno(int I) const { return FListeEnvoiAno.Recuperer(I); }
    int TailleListeEnvoiAno() const { return FListeEnvoiAno.Taille(); }
    QString Serialize() const;

private:
    TListeLecture<TBaseAnomalie> FListeEnvoiAno;
};

class TInfosDeclaration
{
public:
    QString EtatDeclarationCle, SIREN;
    TEtatEnvoiDeclaration EtatDeclaration() const { return TLectureNE::RecupererEtatEnvoi(EtatDeclarationCle); }
    TDeclarationAnomalie& AjouterDeclaAno() { return FListeDeclaAno.Ajouter(); }
    TDeclarationAnomalie& RecupererDeclaAno(int I) const { return FListeDeclaAno.Recuperer(I); }
    int TailleListeDeclaAno() const { return FListeDeclaAno.Taille(); }
    TDeclarationBilan& AjouterDeclaBilan() { return FListeDeclaBilan.Ajouter(); }
    TDeclarationBilan& RecupererDeclaBilan(int I) const { return FListeDeclaBilan.Recuperer(I); }
    int TailleListeDeclaBilan() const { return FListeDeclaBilan.Taille(); }
    QString Serialize() const;

private:
    TListeLecture<TDeclarationAnomalie> FListeDeclaAno;
    // Kept apart from the anomalies, whose employees are stored in their own entries; an employee
    // named in both places is two objects.
    TListeLecture<TDeclarationBilan> FListeDeclaBilan;
};

class TLectureNE_DSN : public TLectureNE
{
public:
    // EQELException when the file is missing, malformed or unreadable.
    explicit TLectureNE_DSN(const QString& Chemin);
    ~TLectureNE_DSN() override;

    QString ClassName() const override { return QStringLiteral("TLectureNE_DSN"); }
    QString Serialize() const override;

    // Null when the report has no sending part, or no declaration part.
    const TInfosEnvoi* InfosEnvoi() const { return FInfosEnvoi.get(); }
    // The pointer is lent, not given: it is valid as long as this reader lives and must not be
    // deleted.
    const TInfosDeclaration* InfosDecla() const { return FInfosDecla.get(); }
    const QString& IdentifiantCRM() const { return FIdentifiantCRM; }
    const QString& TypeCRM() const { return FTypeCRM; }

protected:
    void InterpreterXML() override;

private:
    // These helpers are static: they write into the target passed to them and cannot touch the
    // reader's own fields.
    static void LireEnvoi(const QDomElement& Element, TInfosEnvoi& Envoi);
    static void LireDeclaration(const QDomElement& Element, TInfosDeclaration& Decla);
    static void LireAnomalie(const QDomElement& Element, TBaseAnomalie& Anomalie);
    static void LireEnvironnement(const QDomElement& Element, TDeclarationAnomalie& Anomalie);
    static void LireSalarie(const QDomElement& Element, TSalarieIdentification& Salarie);
    static void LireContrat(const QDomElement& Element, TContratIdentification& Contrat);

    // Left null by the constructor and set by InterpreterXML when the element is found.
    std::unique_ptr<TInfosEnvoi> FInfosEnvoi;
    std::unique_ptr<TInfosDeclaration> FInfosDecla;
    QString FIdentifiantCRM;
    QString FTypeCRM;
};
