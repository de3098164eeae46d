/*
 * Turns the facts gathered about a grid row into an array of visible menu items, and supplies
 * their captions, page addresses and two payroll lookups. Visibles works on those facts alone and
 * reads no base; UnBulletinValide gives the answer that the UnValide fact holds, so it has to be
 * asked beforehand. A row is either a contract or an establishment, and that split drives both the
 * visibility and the singular or plural captions. No state is kept between calls.
 */
#include "console/gestion/ReglesMenuSalaries.h"

#include "console/gestion/BasesGestion.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"

// The rules run in order and the last one wins: the closing test on the next period switches off
// three items that earlier lines may have shown, so it must stay last. Periods are compared as
// numbers, which keeps them in date order: 202312 is below 202401. A period text that is no number
// counts as 0.
TReglesMenuSalaries::TVisibles TReglesMenuSalaries::Visibles(const TFaitsMenuSalaries& F)
{
    // Starts all false, so an item added to the enum without a rule here stays hidden.
    TVisibles v{};
    const bool contrat = F.Contrat;
    const bool etab = !F.Contrat;
    for (TElement e : {FicheContrat, FicheSalarie, VariablesContrat, ContratDeTravailSal, SuppContratSal})
        v[e] = contrat;
    for (TElement e : {FicheEtablissement, ContratTravailGroup, SeparateurEditions, EditionsEtablissement})
        v[e] = etab;
    // The item offered is the state the payslip does not have yet: an unseen one offers
    // BulletinVu, a seen one BulletinNonVu, never both.
    v[BulletinVu] = contrat && F.ImagePrevisualisation && !F.Vu;
    v[BulletinNonVu] = contrat && F.ImagePrevisualisation && F.Vu;
    v[VirementSalaires] = etab && F.PresenceBulletins;
    v[VirementAcomptes] = etab && F.PresenceAcomptes;
    v[VisualiserBulletin] = F.ImagePrevisualisation;
    // A contract row gets exactly one of Validation and DevaliderBulletin from these lines; an
    // establishment row can get both, or neither.
    v[Validation] = (contrat && !F.Valide) || (etab && F.ImageValidation);
    v[RecalculerBulletin] = v[Validation];
    v[RouvrirSaisie] = v[Validation];
    v[DevaliderBulletin] = (contrat && F.Valide) || (etab && F.UnValide);
    v[CalculerDSN] = etab && (!F.Noeud || F.ImageVirement);
    // The exit date is required in both cases; Rappele lifts only the condition that it falls in
    // the period shown.
    v[CalculerFCT] = contrat && !F.DateSortie.isEmpty() && (SortieDansPeriode(F.DateSortie, F.Periode) || F.Rappele);
    // A past period whose next one already holds calculated payslips
    // changes no more.
    if (F.BulletinsPeriodeSuivante > 0 && F.Periode.toInt() < F.PeriodeEnCours.toInt())
        v[RecalculerBulletin] = v[DevaliderBulletin] = v[RouvrirSaisie] = false;
    return v;
}

QString TReglesMenuSalaries::Libelle(TElement Element, bool Contrat)
{
    const auto deux = [Contrat](const char* Un, const char* Plusieurs) {
        return QString::fromUtf8(Contrat ? Un : Plusieurs);
    };
    switch (Element) {
    case FicheEtablissement: return QStringLiteral("Fiche établissement");
    case FicheContrat: return QStringLiteral("Fiche contrat");
    case FicheSalarie: return QStringLiteral("Fiche salarié");
    case VariablesContrat: return QStringLiteral("Variables contrat");
    case ContratDeTravailSal: return QStringLiteral("Contrats de travail");
    case SuppContratSal: return QStringLiteral("Supprimer contrat");
    case VisualiserBulletin: return QStringLiteral("Visualiser bulletin");
    case BulletinVu: return deux("Bulletin vu", "Bulletins vus");
    case BulletinNonVu: return deux("Bulletin non vu", "Bulletins non vus");
    case RecalculerBulletin: return deux("Recalculer bulletin", "Recalculer bulletins");
    case Validation: return deux("Valider bulletin", "Valider bulletins");
    case DevaliderBulletin: return deux("Dévalider bulletin", "Dévalider bulletins");
    case RouvrirSaisie: return QStringLiteral("Rouvrir la saisie");
    case CalculerDSN: return QStringLiteral("Calculer la DSN");
    case CalculerFCT: return QStringLiteral("Calculer la DSN fin de contrat unique");
    case VirementSalaires: return QStringLiteral("Virement de salaires");
    case VirementAcomptes: return QStringLiteral("Virement des acomptes");
    case ContratTravailGroup: return QStringLiteral("Contrats de travail");
    case EditionsEtablissement: return QStringLiteral("Editions sur l'établissement");
    // Neither has a caption, so both end in the null string.
    case SeparateurEditions:
    case NbElements: break;
    }
    return {};
}

QString TReglesMenuSalaries::LibelleType(TTypeContrat Type)
{
    switch (Type) {
    case CdiTempsPlein: return QStringLiteral("CDI temps plein");
    case CdiTempsPartiel: return QStringLiteral("CDI temps partiel");
    case CddTempsPlein: return QStringLiteral("CDD temps plein");
    case CddTempsPartiel: return QStringLiteral("CDD temps partiel");
    case NbTypesContrat: break;
    }
    return {};
}

bool TReglesMenuSalaries::SortieDansPeriode(const QString& DateSortie, const QString& Periode)
{
    // Compares by position without parsing a date: "15/03/2024" gives 2024 and 03, which match
    // "202403". The size tests make an empty exit date answer false.
    return DateSortie.size() >= 10 && Periode.size() == 6 && DateSortie.mid(6, 4) == Periode.left(4)
        && DateSortie.mid(3, 2) == Periode.mid(4, 2);
}

// The parameters start with an ampersand, so Base must already hold the beginning of a query
// string; the other addresses are built the same way.
QString TReglesMenuSalaries::UrlEtablissement(const QString& Base, int IdEtab)
{
    return Base + QStringLiteral("&IDETABLISSEMENT=") + QString::number(IdEtab) + QStringLiteral("&NIVEAU=FICHE-ETAB");
}

QString TReglesMenuSalaries::UrlSalarie(const QString& Base, int IdSalarie)
{
    return Base + QStringLiteral("&IDSALARIE=") + QString::number(IdSalarie) + QStringLiteral("&NIVEAU=FICHE-SALARIE");
}

QString TReglesMenuSalaries::UrlContrat(const QString& Base, int IdSalarie, int IdContrat)
{
    return Base + QStringLiteral("&IDSALARIE=") + QString::number(IdSalarie) + QStringLiteral("&IDCONTRAT=")
        + QString::number(IdContrat) + QStringLiteral("&NIVEAU=FICHE-CONTRAT");
}

QString TReglesMenuSalaries::UrlVariablesContrat(const QString& Base, int IdContrat)
{
    return Base + QStringLiteral("&IDCONTRAT=") + QString::number(IdContrat) + QStringLiteral("&NIVEAU=VAR-CTT");
}

// Reaches the establishment through the payslip's contract and stops at the first validation date
// found; a period without payslips answers false.
bool TReglesMenuSalaries::UnBulletinValide(const QString& CodeDossier, const QString& Periode, int IdEtab)
{
    auto q = qelgestion::BaseDossier(CodeDossier)
                 .CreerQuery(QStringLiteral("Select DSB_DATE_BUL_VALIDATION from donnees_zovivivazud_bulletin as DSB "
                                            "inner join CONTRAT as CTT on CTT.CTT_ID = DSB.CTT_ID where DSB_PERIODE = "
                                            ":PERIODE and ETAB_ID = :ETAB"),
                             {{QStringLiteral("PERIODE"), Periode}, {QStringLiteral("ETAB"), IdEtab}});
    for (q->First(); !q->Eof(); q->Next())
        if (!q->FieldByName(QStringLiteral("DSB_DATE_BUL_VALIDATION"))->AsString().isEmpty())
            return true;
    return false;
}

// Splits the kind into two independent tests, nature and working time, each choosing one code
// list: CddTempsPartiel takes natures (02, 10, 60, 92) and modalities (20, 41, 42). NbTypesContrat
// is only the count and must not be passed, as it would select those same lists.
QList<int> TReglesMenuSalaries::ContratsDuType(const QString& CodeDossier, int IdEtab, TTypeContrat Type)
{
    // The codes are the program's own constants; only the establishment
    // comes from the row.
    const bool cdi = Type == CdiTempsPlein || Type == CdiTempsPartiel;
    const bool plein = Type == CdiTempsPlein || Type == CddTempsPlein;
    const QString natures = cdi ? QStringLiteral("(01, 07, 09, 82, 91)") : QStringLiteral("(02, 10, 60, 92)");
    const QString modalites = plein ? QStringLiteral("(10, 99)") : QStringLiteral("(20, 41, 42)");
    auto q = qelgestion::BaseDossier(CodeDossier)
                 .CreerQuery(QStringLiteral("SELECT CTT_ID, C.ETAB_ID, CTT_NATURE_CONTRAT, CTT_MODALITE_EXERCICE FROM "
                                            "CONTRAT as C INNER JOIN ETABLISSEMENT as E on C.ETAB_ID = E.ETAB_ID WHERE "
                                            "CTT_NATURE_CONTRAT in ")
                                 + natures + QStringLiteral(" and CTT_MODALITE_EXERCICE in ") + modalites
                                 + QStringLiteral(" and C.ETAB_ID = :ETAB"),
                             {{QStringLiteral("ETAB"), IdEtab}});
    QList<int> ids;
    for (q->First(); !q->Eof(); q->Next())
        ids << q->FieldByName(QStringLiteral("CTT_ID"))->AsInteger();
    return ids;
}
