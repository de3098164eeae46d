#pragma once
// The payments statement ("Etat des paiements", plan "PEEP"): landscape,
// the net pay (rubric 9950) of each contract over the payslips that start
// and end in the period, with the employee's payment mode, bank details
// and contract dates; a page run per payment mode ("01" transfer, "02"
// cheque, "03" cash) as the rows change mode, establishments inside it.
//
// "Total établissement" is that establishment's net pay within its
// payment-mode group, "Total Général " the group's own: each total is the
// sum of the nets printed above it in its group. The net is read from the
// payslip lines alone (an employee's bank rows never repeat it); dates and
// establishments reach the statement bound or as whole numbers.

#include "foundation/runtime/SysUtils.h"
#include "payroll/editions/communs/FormEditionPaie.h"
#include "reports/editions/GenererEditionQRBase.h"
#include "reports/editions/IntegQRBase.h"

class TFormEtatPaiements : public TFormEditionPaie
{
public:
    static QString GetNom() { return QStringLiteral("Etat des paiements"); }
    static inline const QString Caption = QStringLiteral("Etat des paiements");
    QString ClassName() const override { return QStringLiteral("TFormEtatPaiements"); }

    TFormEtatPaiements();
    ~TFormEtatPaiements() override;

    static const std::vector<TDefChamp>& DefTable();
    // The statement of the nets (:DEB, :FIN) for the selected
    // establishments ("1,3"; empty for all).
    static QString Requete(const QString& IdsEtabs);
    // The page title of a payment mode.
    static QString Titre(const QString& Mode);
    // "Depuis le 01/03/2020", or "01/03/2020 - 31/12/2024"; a date that is
    // not "yyyymmdd" raises the conversion error.
    static QString DatesContrat(const QString& Entree, const QString& Sortie);

    // ERienAImprimerException without any net in the period.
    void Charger() override;

    // The totals as the footers print them.
    Currency TotalEtablissement() const { return FEtabTotal; }
    Currency TotalGeneral() const { return FPageTotal; }

private:
    void ConstruireRapport();
    void ConstruireEntetePage(qreal Largeur);
    void ConstruireDetail(qreal Largeur);

    QString FLibelleDossier;
    // The nets since the payment-mode header, since the establishment's.
    Currency FPageTotal;
    Currency FEtabTotal;
    // The establishment of the last establishment header.
    QString FCodeEtablissement;
    bool FSuite = false;
};

class TIQREtatPaiements : public TIntegQRBase<TFormEtatPaiements>
{
public:
    QString ClassName() const override { return QStringLiteral("TIQREtatPaiements"); }
};

class TGenererEditionEtatPaiements : public TGenererEditionQRBase<TFormEtatPaiements, TIQREtatPaiements>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PEEP"); }
};
