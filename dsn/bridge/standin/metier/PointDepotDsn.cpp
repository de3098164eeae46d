/*
 * Finds an establishment's default deposit point with one query on the Dsn table, falling back to
 * the portal when no row qualifies. Table and column names come from the table description, so the
 * query follows the schema declared there.
 */
#include "dsn/bridge/standin/metier/PointDepotDsn.h"

#include "dsn/tables/BaseDsn.h"

QString TPointDepotDsn::ParDefaut(TServiceMetierDsn& Service, qint64 EtablissementId, const QString& DateMois)
{
    TAccesDonneesDsn& acces = Service.Acces();
    const TTableDsn& dsn = *TablesBaseDsn::Table(u"Dsn");
    const auto colonne = [&dsn](const char16_t* Propriete) -> QString {
        return u'`' + dsn.Colonne(Propriete)->Nom + u'`';
    };
    // The <> '' test leaves out rows with an empty deposit point and, by SQL's rules, NULL ones
    // too.
    TRequeteDsn condition = colonne(u"EtablissementId") + QStringLiteral(" = ") + TRequeteDsn::Valeur(EtablissementId)
        + QStringLiteral(" AND ") + colonne(u"Depot") + QStringLiteral(" <> ''");
    // That month or before, whatever the day.
    if (!DateMois.isEmpty())
        condition += QStringLiteral(" AND LEFT(") + colonne(u"DateMois") + QStringLiteral(", 6) <= ")
            + TRequeteDsn::Valeur(DateMois.left(6));
    // Latest date first; for equal dates the highest Id wins.
    const QList<QStringList> lignes =
        acces.Lignes(TBaseDsnStockage::Dossier,
                     QStringLiteral("SELECT ") + colonne(u"Depot") + QStringLiteral(" FROM `") + dsn.Nom
                         + QStringLiteral("` WHERE ") + condition + QStringLiteral(" ORDER BY ") + colonne(u"DateMois")
                         + QStringLiteral(" DESC, `") + dsn.Id().Nom + QStringLiteral("` DESC LIMIT 1"));
    return lignes.isEmpty() ? PointDepotPortail : lignes.first().value(0);
}
