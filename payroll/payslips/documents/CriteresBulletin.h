#pragma once
// The filing criteria of one payslip document: the items document
// management searches payslips by (establishment, employee, kind, period,
// contract...) and the quantities shown beside them. Its text form is
// "CODE=value;" items, in a fixed order that is never sorted; the
// quantities appear only when not zero, amounts in the program's fixed
// French number format whatever the machine's locale.

#include "foundation/runtime/SysUtils.h"

#include <QString>

#include <vector>

class TCriteresBulletin
{
public:
    // The payslip as the generator read it.
    struct TDonnees
    {
        bool BullDetaille = false;
        QString SalCode;
        QString SalNom;
        QString SalPrenom;
        QString SalNumSecu;
        int IdEtablissement = 0;
        int IdContrat = 0;
        // "MM/YYYY".
        QString Periode;
        Currency MontantNet;
        Currency SoldeRTT;
        Currency SoldeRCH;
        Currency NombreRCH;
        Currency NombreRTT;
        Currency SoldeConges;
        Currency NombreConges;
        Currency NbJrsMaladie;
        int NombreRepas = 0;
        // "YYYYMMDD" or empty.
        QString DateRegl;
    };

    static inline const QString TypeDetaille = QStringLiteral("BULLETIN DETAILLE");
    static inline const QString TypeClarifie = QStringLiteral("BULLETIN");

    explicit TCriteresBulletin(const TDonnees& Donnees);

    const QString& TypeDoc() const { return FTypeDoc; }
    const QString& Employe() const { return FEmploye; }
    int IdContrat() const { return FDonnees.IdContrat; }
    int IdEtablissement() const { return FDonnees.IdEtablissement; }
    Currency MontantNet() const { return FDonnees.MontantNet; }
    Currency SoldeRTT() const { return FDonnees.SoldeRTT; }
    Currency NombreRTT() const { return FDonnees.NombreRTT; }
    Currency SoldeRCH() const { return FDonnees.SoldeRCH; }
    Currency NombreRCH() const { return FDonnees.NombreRCH; }
    Currency SoldesConges() const { return FDonnees.SoldeConges; }
    Currency NombreConges() const { return FDonnees.NombreConges; }
    Currency NombreJourMaladie() const { return FDonnees.NbJrsMaladie; }
    int NombreRepas() const { return FDonnees.NombreRepas; }
    const QString& DateReglement() const { return FDonnees.DateRegl; }

    // "ETAB=...;EMPLOYE=...;TYPEDOC=...;..." as document management files it.
    QString EnString() const;

private:
    TDonnees FDonnees;
    QString FTypeDoc;
    QString FEmploye;
};

// One entry per payslip document, in the order of the generator's payslips.
class TListeCriteresBulletin
{
public:
    void Ajouter(const TCriteresBulletin& Criteres) { FCriteres.push_back(Criteres); }
    int Count() const { return int(FCriteres.size()); }
    // Out of range raises std::out_of_range.
    const TCriteresBulletin& GetCriteres(int Index) const { return FCriteres.at(size_t(Index)); }

private:
    std::vector<TCriteresBulletin> FCriteres;
};
