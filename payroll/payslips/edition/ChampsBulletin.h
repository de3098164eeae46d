#pragma once
// The values of a payslip template's dynamic fields, asked by the report
// engine field by field while a payslip document prints: the header
// (employer, employee, period, bank), rubric columns, the footer (net in
// words, monthly and yearly sums, withholding tax, exempted overtime, net
// social amount), the paid-leave block, a few other fields, and the line
// fields of the detailed and clarified payslips.
//
// Footer, paid-leave and other fields print on the payslip's last page
// only; on the other pages they are blank and white.
//
// The values come from the payslip being printed: its rows (through
// ISourceChampsBulletin, so that the rules are tested without a base) and
// its line records. Dates print as "DD/MM/YYYY", amounts in the
// foundation's fixed French format, whatever the system's locale.

#include "foundation/procedural/ListeEnregistrement.h"
#include "foundation/runtime/SysUtils.h"
#include "payroll/payslips/edition/BulletinClarifie.h"
#include "payroll/payslips/edition/LignesBulletin.h"
#include "reports/engine/EnregistrementsVEQ.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <map>

class TCChampDynamique;

// The rows of the payslip being printed, as the generator holds them.
class ISourceChampsBulletin
{
public:
    virtual ~ISourceChampsBulletin() = default;
    // A column of the payslip, its contract, establishment, employee (with
    // ANC_DATE, the seniority date of type "07") or footer row (columns
    // are named apart by their prefix); empty when there is none.
    virtual QString Valeur(const QString& Champ) const = 0;
    // QUAL_LIB of the common "qualification" row, CE_LIBELLE of
    // "categ_emploi", CC_CODE + " - " + CC_MEMO_INTITULE of "conv_col";
    // empty when the common base has no such row.
    virtual QString Qualification(const QString& PcCode, const QString& Qualification) const = 0;
    virtual QString CategorieEmploi(const QString& Code) const = 0;
    virtual QString Convention(const QString& Code) const = 0;
    // The client file's head-office address: three lines, postcode, town.
    virtual QStringList AdresseDossier() const = 0;
    // The contract chain's entry and exit dates ("YYYYMMDD" or empty).
    virtual QString DateEntreeChaine() const = 0;
    virtual QString DateSortieChaine() const = 0;
    // The period's last day, "YYYYMMDD".
    virtual QString FinPeriode() const = 0;
    // The employee rate (a percentage) of the general variable 5080 for a
    // month.
    virtual Currency TauxExonere(int Annee, int Mois) const = 0;
    // The employee's exempted overtime (5194's amount, less 5231's base x
    // Taux / 100) over the payslips of the calendar year up to the month.
    virtual Currency CumulExonere(int Annee, int Mois, Currency Taux) const = 0;
};

// "YYYYMMDD" as "DD/MM/YYYY"; anything else empty.
QString DateBaseEnDateAffichee(const QString& Date);
// The date when it lies in the month of FinPeriode, else FinPeriode.
QString DateBulletinDansPeriode(const QString& Date, const QString& FinPeriode);

class TEvaluationBulletin
{
public:
    static inline const QString MessageNonGere = QStringLiteral("Champ dynamique \"%1\" non géré !");
    static inline const QString MessageRubrique = QStringLiteral("Rubrique \"%1\" non générée !");
    static inline const QString MessageConges =
        QStringLiteral("La rubrique \"%1\", n'est pas une rubrique de congés !");
    static constexpr qint64 PlafondExonere = 7500;

    explicit TEvaluationBulletin(const ISourceChampsBulletin& Source);

    // The payslip being printed: its line records (detailed, clarified),
    // its printed entries, the template's lines per page and the pages.
    TListeEnregistrement& Lignes() { return FLignes; }
    const TListeEnregistrement& Lignes() const { return FLignes; }
    TListeEnregistrement& LignesClarifie() { return FLignesClarifie; }
    TLignesDetail& Detail() { return FDetail; }
    const TBulletinClarifie& Clarifie() const { return FClarifie; }
    int LignesParPage() const { return FLignesParPage; }
    void SetLignesParPage(int N) { FLignesParPage = N; }
    int NombrePages() const { return FNombrePages; }
    void SetNombrePages(int N) { FNombrePages = N; }
    // Whether a rubric prints in bold (the common rubric table).
    std::function<bool(int)> Gras;
    // A new document: fields are met afresh (their template looks are
    // taken again at their first evaluation).
    void NouveauDocument() { FOrigines.clear(); }

    // Every handler in turn; "Champ dynamique "CODE" non géré !" when none
    // knows the code.
    void Evaluer(TCChampDynamique& Champ, bool Clarifie);

    bool RemplirChampsDynamiques(TCChampDynamique& Champ) const;
    bool RemplirPiedBulletin(TCChampDynamique& Champ) const;
    bool RemplirBlocConges(TCChampDynamique& Champ) const;
    bool RemplirChampsDivers(TCChampDynamique& Champ) const;
    // The three above, then the last-page rule.
    bool RemplirChampsPiedDePage(TCChampDynamique& Champ) const;
    bool RemplirLignesBulletin(TCChampDynamique& Champ) const;
    bool RemplirLignesBulletinClarifie(TCChampDynamique& Champ) const;

private:
    struct TOrigine
    {
        QString Code;
        TTypeChamp Type = tcAlphaNum;
        QFont Police;
        QColor Couleur;
        bool AutoSize = false;
        bool Transparent = true;
        bool RetourALaLigne = false;
    };
    void Restaurer(TCChampDynamique& Champ);

    const QStringList* Ligne(int Rubrique) const;
    Currency Montant(int Rubrique, int K) const;
    QString ColonneRubrique(const QString& Code) const;
    QString Valeur(const char* Champ) const { return FSource.Valeur(QLatin1String(Champ)); }

    const ISourceChampsBulletin& FSource;
    TListeEnregistrement FLignes;
    TListeEnregistrement FLignesClarifie;
    TLignesDetail FDetail;
    TBulletinClarifie FClarifie;
    int FLignesParPage = 35;
    int FNombrePages = 1;
    std::map<const TCChampDynamique*, TOrigine> FOrigines;
};
