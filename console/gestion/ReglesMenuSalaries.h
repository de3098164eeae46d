#pragma once
// Which commands the employees grid's context menu offers on a row and
// under which captions, from the facts the view gathers about the row and
// the period; the web pages' addresses; and the two reads of the payroll
// base the menu needs (whether an establishment has a validated payslip in
// the period, the establishment's contracts of a kind). No window here: the
// view shows what the table says, the tests drive it directly.

#include <QList>
#include <QString>

#include <array>

struct TFaitsMenuSalaries
{
    // A contract row (else an establishment row).
    bool Contrat = false;
    // The payslips cell, the validation cell, the transfer cell hold an
    // image.
    bool ImagePrevisualisation = false;
    bool ImageValidation = false;
    bool ImageVirement = false;
    bool Vu = false;
    // The row's validation date is not empty.
    bool Valide = false;
    // An establishment row: one of its contracts' payslips of the period
    // carries a validation date.
    bool UnValide = false;
    // An establishment row with contract rows under it.
    bool Noeud = false;
    // A payslip, an advance of the period exists.
    bool PresenceBulletins = false;
    bool PresenceAcomptes = false;
    // "dd/mm/yyyy", empty when the contract does not leave.
    QString DateSortie;
    bool Rappele = false;
    // "YYYYMM": the period shown and the file's current one.
    QString Periode;
    QString PeriodeEnCours;
    // Calculated payslips in the period after the one shown.
    int BulletinsPeriodeSuivante = 0;
};

class TReglesMenuSalaries
{
public:
    // The menu's items, in menu order.
    enum TElement
    {
        FicheEtablissement,
        FicheContrat,
        FicheSalarie,
        VariablesContrat,
        ContratDeTravailSal,
        SuppContratSal,
        VisualiserBulletin,
        BulletinVu,
        BulletinNonVu,
        RecalculerBulletin,
        Validation,
        DevaliderBulletin,
        RouvrirSaisie,
        CalculerDSN,
        CalculerFCT,
        VirementSalaires,
        VirementAcomptes,
        ContratTravailGroup,
        SeparateurEditions,
        EditionsEtablissement,
        NbElements
    };
    using TVisibles = std::array<bool, NbElements>;

    // The four kinds of employment contract of the establishment group.
    enum TTypeContrat
    {
        CdiTempsPlein,
        CdiTempsPartiel,
        CddTempsPlein,
        CddTempsPartiel,
        NbTypesContrat
    };

    TReglesMenuSalaries() = delete;

    static TVisibles Visibles(const TFaitsMenuSalaries& Faits);
    // The caption of an item on a contract row or an establishment row.
    static QString Libelle(TElement Element, bool Contrat);
    static QString LibelleType(TTypeContrat Type);

    // The exit date "dd/mm/yyyy" falls in the period "YYYYMM".
    static bool SortieDansPeriode(const QString& DateSortie, const QString& Periode);

    // The web pages: the facade's base address with the page's parameters.
    static QString UrlEtablissement(const QString& Base, int IdEtab);
    static QString UrlSalarie(const QString& Base, int IdSalarie);
    static QString UrlContrat(const QString& Base, int IdSalarie, int IdContrat);
    static QString UrlVariablesContrat(const QString& Base, int IdContrat);

    // Reads of the file's payroll base.
    static bool UnBulletinValide(const QString& CodeDossier, const QString& Periode, int IdEtab);
    static QList<int> ContratsDuType(const QString& CodeDossier, int IdEtab, TTypeContrat Type);
};
