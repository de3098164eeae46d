#pragma once
// The work contract as a document: the contract template ("CMT.veq")
// printed with the contract's model, whose "[CODE]" fields come from the
// contract, its employee and establishment, its latest base salary, its
// weekly hours and its memberships to social bodies.
//
// Every statement binds its values. The collaborator's password is not
// among the parameters: filing asks the console's services for it when a
// node must be chosen.

#include "payroll/payslips/contrats/EditionVEQ.h"

#include "clientbridge/classement/ClassementGed.h"

#include <QString>

#include <functional>
#include <memory>

class TQELDataBase;

// What one contract's document is made from.
struct TParamEditionContrat
{
    // The filing service the document is filed with (one per call).
    using TClasseGed = std::function<std::unique_ptr<TClassementGed>()>;

    TParamEditionContrat(int IdCtt, TClasseGed ClasseGed, const QString& BaseOrsa, const QString& AdresseOrsa,
                         const QString& CodeCollab, const QString& FichierCMTOrigine, const QString& FichierCMT,
                         const QString& FichierVEQ, const QString& CodeDossier, TQELDataBase* BaseZovivivazud,
                         TQELDataBase* BaseCPaie, TQELDataBase* BddDossier);

    int FIdCtt = 0;
    TQELDataBase* FBaseDossier = nullptr;
    TQELDataBase* FBaseCPaie = nullptr;
    TQELDataBase* FBaseZovivivazud = nullptr;
    QString FCodeDossier;
    QString FFichierVEQ;
    QString FFichierCMT;
    QString FFichierCMTOrigine;
    QString FCodeCollab;
    QString FAdresseOrsa;
    QString FBaseOrsa;
    TClasseGed FClasseGed;
};

class TEditionContrat : public TEditionVEQ<TParamEditionContrat>
{
public:
    static inline const QString Nom = QStringLiteral("Contrat de travail");
    static inline const QString PlanClassCode = QStringLiteral("PCDT");

    // Filled at once; a date stored without its eight characters raises
    // EConvertError, the queries' errors reach the caller.
    TEditionContrat(TParamEditionContrat* P, bool DoitLibereP);

    QString GetPlanClassCode() const override { return PlanClassCode; }
    static QString GetNom() { return Nom; }

    // The contract's row with its latest base salary first.
    static QString RequeteSelectionElementContrat();

private:
    void RemplirDonnees();
    void RemplirContrat();
    void RemplirHoraires(int IdEtab);
    void RemplirAdhesions(int IdEtab);
};

class TGroupeEditionContrat : public TGroupeEditionBase
{
public:
    using TGroupeEditionBase::TGroupeEditionBase;

    TEditionContrat& Ajouter(TParamEditionContrat* P, bool DoitLibererP)
    {
        return static_cast<TEditionContrat&>(AjouterEdition(std::make_unique<TEditionContrat>(P, DoitLibererP)));
    }
    TEditionContrat& Edition(int Index) const { return static_cast<TEditionContrat&>(EditionBase(Index)); }
};
