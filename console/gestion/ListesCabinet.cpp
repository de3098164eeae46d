/*
 * Builds and runs the selects that summarise the avancement_dossier table for the firm. The two
 * filter methods return pieces of SQL that Avancements and RecapPeriodes append straight after the
 * column name AD_PERIODE, so pieces and statements must change together. Each statement joins the
 * table to a subquery giving max(AD_PERIODE) per ADR_ID, which leaves every file its latest
 * period; only Avancements limits that subquery to rows with ad_b_en_cours = 1.
 */
#include "console/gestion/ListesCabinet.h"

#include "console/gestion/BasesGestion.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/text/QELValSQL.h"

using namespace qelgestion;

namespace {

// The addresses as an SQL list of whole numbers; an address that is no
// number is left out (it cannot match a row anyway).
QString ListeAdresses(const QStringList& Adresses)
{
    QStringList ids;
    for (const QString& a : Adresses) {
        bool ok = false;
        // The id is written back from the parsed number, so the caller's own text never enters the
        // statement: " 12 ", "x" and "7" give 12,7.
        const qint64 id = a.trimmed().toLongLong(&ok);
        if (ok)
            ids.append(QString::number(id));
    }
    // SQL does not accept an empty "in ()", so a 0 fills the list when no address parsed.
    return ids.isEmpty() ? QStringLiteral("0") : ids.join(u',');
}

} // namespace

QString TListesCabinet::FiltrePeriode(const QString& Periode)
{
    // Without a period the statement keeps the bare column AD_PERIODE as its condition, to which
    // the "and" clauses that follow still attach.
    if (Periode.isEmpty())
        return {};
    return QStringLiteral("= ") + QELValSQLJet::Texte(Periode);
}

QString TListesCabinet::FiltreBulletins(int Filtre)
{
    // The cases compare calculated payslips with the total: 3 of 5 falls under 1, 0 of 0 under 2
    // and 5 of 5 under 3. Testing the total against 0 keeps a file without payslips out of case 3,
    // where 0 = 0 would match.
    switch (Filtre) {
    case 1: return QStringLiteral("and (AD_NB_BUL_CALCULER <> AD_NB_BUL_TOTAL and AD_NB_BUL_TOTAL <> 0) ");
    case 2: return QStringLiteral("and (AD_NB_BUL_CALCULER = 0 and AD_NB_BUL_TOTAL = 0)");
    case 3: return QStringLiteral("and (AD_NB_BUL_CALCULER = AD_NB_BUL_TOTAL and AD_NB_BUL_TOTAL <> 0) ");
    default: return {};
    }
}

QList<TAvancementCabinet> TListesCabinet::Avancements(const QString& Periode, int Filtre)
{
    // The period filter applies after the subquery has picked the latest open period: a file open
    // in 202402 and 202403 is absent when 202402 is asked for. The aliases ADR_ID2 and AD_PERIODE2
    // keep the unqualified names unambiguous.
    auto requete = Superviseur().CreerQuery(
        QStringLiteral("select * from avancement_dossier as ad1 join (select ADR_ID as ADR_ID2, max(AD_PERIODE) as "
                       "AD_PERIODE2 from avancement_dossier where (ad_b_en_cours = 1) group by ADR_ID) as ad2 on "
                       "ADR_ID = ADR_ID2 and AD_PERIODE = AD_PERIODE2 where AD_PERIODE ")
        + FiltrePeriode(Periode) + FiltreBulletins(Filtre) + u';');
    const auto champ = [&](const char* Nom) { return requete->FieldByName(QLatin1String(Nom)); };
    TField* adrId = champ("ADR_ID");
    TField* periode = champ("AD_PERIODE");
    TField* commentaire = champ("AD_COMMENTAIRE");
    TField* nbSal = champ("AD_I_NB_SAL");
    TField* calc = champ("AD_NB_BUL_CALCULER");
    TField* valider = champ("AD_NB_BUL_VALIDER");
    TField* virer = champ("AD_NB_BUL_VIRER");
    TField* dsnOk = champ("AD_NB_DSN_ACCEPTER");
    TField* total = champ("AD_NB_BUL_TOTAL");
    TField* aVirer = champ("AD_NB_BUL_A_VIRER");
    TField* dsnTotal = champ("AD_NB_DSN_TOTAL");
    QList<TAvancementCabinet> r;
    r.reserve(requete->RecordCount());
    // Values go to the struct's members by position, so they must keep the order of its
    // declaration; two swapped counters would still compile.
    for (requete->First(); !requete->Eof(); requete->Next())
        r.append({adrId->AsLargeInt(), periode->AsString(), commentaire->AsString(), nbSal->AsLargeInt(),
                  calc->AsLargeInt(), valider->AsLargeInt(), virer->AsLargeInt(), dsnOk->AsLargeInt(),
                  total->AsLargeInt(), aVirer->AsLargeInt(), dsnTotal->AsLargeInt()});
    return r;
}

QList<TRecapPeriodeCabinet> TListesCabinet::RecapPeriodes(const QString& Periode, int Filtre,
                                                          const QStringList& Adresses)
{
    // Here a file's latest period counts whether or not it is open. The filters act on the rows
    // before the grouping, so the sums cover only the files that match.
    auto requete = Superviseur().CreerQuery(
        QStringLiteral(
            "select AD_PERIODE as PERIODE, count(AD_ID) as NB_DOSSIER, sum(AD_I_NB_SAL) as NB_SAL_TOTAL, "
            "sum(AD_NB_BUL_TOTAL) as NB_BUL_TOTAL, sum(AD_NB_BUL_CALCULER) as NB_BUL_CALC, sum(AD_NB_BUL_VALIDER) as "
            "NB_BUL_VAL, sum(AD_NB_BUL_VIRER) as NB_BUL_VIRER, sum(AD_NB_BUL_A_VIRER) as NB_BUL_A_VIRER, "
            "sum(AD_NB_DSN_ACCEPTER) as NB_DSN_OK, sum(AD_NB_DSN_TOTAL) as NB_DSN_TOTAL from avancement_dossier where "
            "AD_ID in (select ad_id from avancement_dossier as ad1 join (select ADR_ID as ADR_ID2, max(AD_PERIODE) as "
            "AD_PERIODE2 from avancement_dossier group by ADR_ID) as ad2 on ADR_ID = ADR_ID2 and AD_PERIODE = "
            "AD_PERIODE2) and AD_PERIODE ")
        + FiltrePeriode(Periode) + FiltreBulletins(Filtre) + QStringLiteral("and ADR_ID in (") + ListeAdresses(Adresses)
        + QStringLiteral(") group by AD_PERIODE;"));
    const auto champ = [&](const char* Nom) { return requete->FieldByName(QLatin1String(Nom)); };
    TField* periode = champ("PERIODE");
    TField* nbDossier = champ("NB_DOSSIER");
    TField* nbSal = champ("NB_SAL_TOTAL");
    TField* calc = champ("NB_BUL_CALC");
    TField* val = champ("NB_BUL_VAL");
    TField* virer = champ("NB_BUL_VIRER");
    TField* dsnOk = champ("NB_DSN_OK");
    TField* total = champ("NB_BUL_TOTAL");
    TField* aVirer = champ("NB_BUL_A_VIRER");
    TField* dsnTotal = champ("NB_DSN_TOTAL");
    QList<TRecapPeriodeCabinet> r;
    for (requete->First(); !requete->Eof(); requete->Next())
        r.append({periode->AsString(), nbDossier->AsLargeInt(), nbSal->AsLargeInt(), calc->AsLargeInt(),
                  val->AsLargeInt(), virer->AsLargeInt(), dsnOk->AsLargeInt(), total->AsLargeInt(),
                  aVirer->AsLargeInt(), dsnTotal->AsLargeInt()});
    return r;
}

QStringList TListesCabinet::Periodes()
{
    // Files whose latest periods are 202401, 202403 and 202403 give two entries.
    auto requete = Superviseur().CreerQuery(QStringLiteral(
        "select distinct AD_PERIODE from avancement_dossier as ad1 join (select ADR_ID as ADR_ID2, max(AD_PERIODE) "
        "as AD_PERIODE2 from avancement_dossier group by ADR_ID) as ad2 on ADR_ID = ADR_ID2 and AD_PERIODE = "
        "AD_PERIODE2 order by AD_PERIODE;"));
    QStringList r;
    for (requete->First(); !requete->Eof(); requete->Next())
        r.append(requete->FieldByName(QStringLiteral("AD_PERIODE"))->AsString());
    return r;
}
