/*
 * Builds two payroll reports on one chain of joins, from payment to declaration, contract and
 * employee, which TVersements spells once. Each report takes its period filter from
 * TPeriodeEdition, reads its rows from the client file's base and turns dates and names into
 * printable cells. Amounts stay as the base gave them until SectionMontants totals and formats
 * them. The column list, the joins and the filter of a query must use the aliases of the same
 * TVersements, and the document is written once its sections are filled.
 */
#include "dsn/bridge/standin/editions/EditionsSalaries.h"

#include "dsn/bridge/standin/editions/PeriodeEdition.h"

namespace {

using namespace LignesEdition;

// A payment of a DSN and its employee.
struct TVersements
{
    // The letters d, v, c and s are taken in a query that starts from Depuis, so a table joined
    // after it needs another one, as r in the annual report.
    TAliasSqlDsn Dsn{u"Dsn", u"d"};
    TAliasSqlDsn Versement{u"Versement", u"v"};
    TAliasSqlDsn Contrat{u"Contrat", u"c"};
    TAliasSqlDsn Salarie{u"Salarie", u"s"};

    // The left joins keep a payment whose contract or employee row is missing, with null columns
    // in their place; a condition on those columns in the WHERE clause drops it again. The text
    // stops before WHERE so that a caller can still add a join.
    QString Depuis() const
    {
        return QStringLiteral(" FROM ") + Versement.De() + QStringLiteral(" JOIN ") + Dsn.De() + QStringLiteral(" ON ")
            + Dsn[u"Id"] + QStringLiteral(" = ") + Versement[u"DsnId"] + QStringLiteral(" LEFT JOIN ") + Contrat.De()
            + QStringLiteral(" ON ") + Contrat[u"Id"] + QStringLiteral(" = ") + Versement[u"ContratId"]
            + QStringLiteral(" LEFT JOIN ") + Salarie.De() + QStringLiteral(" ON ") + Salarie[u"Id"]
            + QStringLiteral(" = ") + Contrat[u"SalarieId"];
    }
};

} // namespace

void TEditionsSalaries::RemunerationAnnuelle(TServiceEditionDsn& Service, qint64 EtablissementId, qint64 SalarieId,
                                             qint32 Annee, const QString& Fichier)
{
    TAccesDonneesDsn& acces = Service.Acces();
    const TVersements j;
    TDocumentEdition document(QStringLiteral("Rémunérations annuelles"));
    // Padded to four digits because the bounds are "YYYYMMDD" texts: 2024 gives 20240101 to
    // 20241231, and 987 would give 09870101. The empty last member of the period means no
    // condition on the field code.
    const QString an = QStringLiteral("%1").arg(Annee, 4, 10, QChar(u'0'));
    const TPeriodeEdition annee{EtablissementId, an + QStringLiteral("0101"), an + QStringLiteral("1231"), QString()};
    annee.Parametres(acces, document);
    const TAliasSqlDsn& s = j.Salarie;
    // value(0) yields an empty list when no employee has this id; the title then shows the id
    // itself instead of failing on salarie[0].
    const QStringList salarie =
        acces
            .Lignes(TBaseDsnStockage::Dossier,
                    QStringLiteral("SELECT ") + s[u"Code"] + QStringLiteral(", ") + s[u"NomFam"] + QStringLiteral(", ")
                        + s[u"Prenom"] + QStringLiteral(" FROM ") + s.De() + QStringLiteral(" WHERE ") + s[u"Id"]
                        + QStringLiteral(" = ") + TRequeteDsn::Valeur(SalarieId))
            .value(0);
    document.AjouterParametre(QStringLiteral("Salarié"),
                              salarie.isEmpty() ? QString::number(SalarieId)
                                                : Salarie(salarie[0], salarie[1], salarie[2]));
    document.AjouterParametre(QStringLiteral("Année"), QString::number(Annee));
    // Shared by both queries below, so payments and remunerations cover the same declarations and
    // contracts. The test on the contract's employee also removes payments without a contract,
    // which the left joins had kept.
    const TRequeteDsn filtre = QStringLiteral(" WHERE ") + annee.Condition(j.Dsn) + QStringLiteral(" AND ")
        + j.Contrat[u"SalarieId"] + QStringLiteral(" = ") + TRequeteDsn::Valeur(SalarieId) + QStringLiteral(" AND ")
        + j.Versement.ContratInclus();
    const TAliasSqlDsn& v = j.Versement;
    QList<QStringList> versements;
    // The cells are read by position, so the SELECT order and the indexes of l must change
    // together. The first six characters of DateMois are the year and month, 202403 for March
    // 2024.
    for (const QStringList& l :
         acces.Lignes(TBaseDsnStockage::Dossier,
                      QStringLiteral("SELECT ") + j.Dsn[u"DateMois"] + QStringLiteral(", ") + v[u"Date"]
                          + QStringLiteral(", ") + v.Visible(u"NetVerse") + QStringLiteral(", ")
                          + v.Visible(u"NetFiscal") + QStringLiteral(", ") + v[u"MttPas"] + j.Depuis() + filtre
                          + QStringLiteral(" ORDER BY ") + j.Dsn[u"DateMois"] + QStringLiteral(", ") + v[u"Id"]))
        versements.append({TDocumentEdition::Date(l[0].left(6)), TDocumentEdition::Date(l[1]), l[2], l[3], l[4]});
    // Amounts start at column 2, net paid; the month and the date before it are left as text and
    // get no total.
    SectionMontants(document, QStringLiteral("Versements"),
                    {QStringLiteral("Mois"), QStringLiteral("Date"), QStringLiteral("Net versé"),
                     QStringLiteral("Net fiscal"), QStringLiteral("Prélèvement à la source")},
                    versements, 2);
    const TAliasSqlDsn r(u"Remuneration", u"r");
    QList<QStringList> remunerations;
    // The inner join gives one row per remuneration: a payment with three of them appears three
    // times, and one with none not at all. It has to stand between Depuis and filtre, since filtre
    // opens the WHERE clause.
    for (const QStringList& l :
         acces.Lignes(TBaseDsnStockage::Dossier,
                      QStringLiteral("SELECT ") + j.Dsn[u"DateMois"] + QStringLiteral(", ") + r[u"TypeRem"]
                          + QStringLiteral(", ") + r[u"DateDeb"] + QStringLiteral(", ") + r[u"DateFin"]
                          + QStringLiteral(", ") + r.Visible(u"Montant") + j.Depuis() + QStringLiteral(" JOIN ")
                          + r.De() + QStringLiteral(" ON ") + r[u"VersementId"] + QStringLiteral(" = ") + v[u"Id"]
                          + filtre + QStringLiteral(" AND ") + r.Faux(u"Exclure") + QStringLiteral(" ORDER BY ")
                          + j.Dsn[u"DateMois"] + QStringLiteral(", ") + r[u"Id"]))
        remunerations.append({TDocumentEdition::Date(l[0].left(6)), l[1],
                              TDocumentEdition::Date(l[2]) + QStringLiteral(" - ") + TDocumentEdition::Date(l[3]),
                              l[4]});
    // The amount is the fourth column, index 3, and the sole one totalled.
    SectionMontants(
        document, QStringLiteral("Rémunérations"),
        {QStringLiteral("Mois"), QStringLiteral("Type"), QStringLiteral("Période"), QStringLiteral("Montant")},
        remunerations, 3);
    document.Ecrire(Fichier);
}

void TEditionsSalaries::PrelevementALaSource(TServiceEditionDsn& Service, qint64 EtablissementId,
                                             const QString& DateDeb, const QString& DateFin, const QString& Champ,
                                             bool TriParNom, const QString& Fichier)
{
    TAccesDonneesDsn& acces = Service.Acces();
    const TVersements j;
    const TPeriodeEdition p{EtablissementId, DateDeb, DateFin, Champ};
    TDocumentEdition document(QStringLiteral("Prélèvement à la source"));
    p.Parametres(acces, document);
    document.AjouterParametre(QStringLiteral("Tri"),
                              TriParNom ? QStringLiteral("par nom") : QStringLiteral("par code"));
    const TAliasSqlDsn& s = j.Salarie;
    const TAliasSqlDsn& v = j.Versement;
    // The code ends the sort by name so that two employees with the same name do not have their
    // months interleaved. The text goes into the SQL as it is, which holds because it is made of
    // column names and the caller supplies just the choice between two orders.
    const QString ordre =
        TriParNom ? s[u"NomFam"] + QStringLiteral(", ") + s[u"Prenom"] + QStringLiteral(", ") + s[u"Code"] : s[u"Code"];
    QList<QStringList> lignes;
    // Month and payment id follow the employee in the sort, so several payments of one month keep
    // a stable order.
    for (const QStringList& l : acces.Lignes(
             TBaseDsnStockage::Dossier,
             QStringLiteral("SELECT ") + s[u"Code"] + QStringLiteral(", ") + s[u"NomFam"] + QStringLiteral(", ")
                 + s[u"Prenom"] + QStringLiteral(", ") + j.Dsn[u"DateMois"] + QStringLiteral(", ") + v[u"TauxPas"]
                 + QStringLiteral(", ") + v.Visible(u"NetFiscal") + QStringLiteral(", ") + v.Visible(u"MttSoumisPas")
                 + QStringLiteral(", ") + v[u"MttPas"] + j.Depuis() + QStringLiteral(" WHERE ") + p.Condition(j.Dsn)
                 + QStringLiteral(" AND ") + v.ContratInclus() + QStringLiteral(" ORDER BY ") + ordre
                 + QStringLiteral(", ") + j.Dsn[u"DateMois"] + QStringLiteral(", ") + v[u"Id"]))
        lignes.append({Salarie(l[0], l[1], l[2]), TDocumentEdition::Date(l[3].left(6)), l[4], l[5], l[6], l[7]});
    // Amounts start at column 3: the rate at index 2 is printed as read, since a sum of rates
    // would mean nothing.
    SectionMontants(document, QStringLiteral("Versements"),
                    {QStringLiteral("Salarié"), QStringLiteral("Mois"), QStringLiteral("Taux"),
                     QStringLiteral("Net fiscal"), QStringLiteral("Montant soumis"), QStringLiteral("Prélèvement")},
                    lignes, 3);
    document.Ecrire(Fichier);
}
