/*
 * Builds the SQL fragments for one stored table under an alias: its FROM text, its qualified
 * columns, and conditions made from them. The conditions and Visible get their columns through
 * operator[], so a property the table lacks raises while the query text is being built, before any
 * base sees it.
 */
#include "dsn/bridge/standin/editions/AliasSqlDsn.h"

#include <stdexcept>

namespace {

const TTableDsn& TableDe(QStringView Classe)
{
    const TTableDsn* t = TablesBaseDsn::Table(Classe);
    if (!t)
        throw std::logic_error("classe sans table : " + Classe.toString().toStdString());
    return *t;
}

} // namespace

TAliasSqlDsn::TAliasSqlDsn(QStringView Classe, QStringView Alias) : FTable(TableDe(Classe)), FAlias(Alias.toString())
{ }

QString TAliasSqlDsn::De() const
{
    return u'`' + FTable.Nom + QStringLiteral("` ") + FAlias;
}

QString TAliasSqlDsn::operator[](QStringView Propriete) const
{
    const TColonneDsn* c = Propriete == u"Id" ? &FTable.Id() : FTable.Colonne(Propriete);
    if (!c)
        throw std::logic_error("propriété sans colonne : " + FTable.Nom.toStdString() + "."
                               + Propriete.toString().toStdString());
    return FAlias + QStringLiteral(".`") + c->Nom + u'`';
}

// "Montant" reads MontantSaisi first, then MontantCalc. COALESCE passes over NULL only, so an
// entered amount of 0 still wins over the produced one.
QString TAliasSqlDsn::Visible(QStringView Propriete) const
{
    const QString p = Propriete.toString();
    return QStringLiteral("COALESCE(") + (*this)[QString(p + u"Saisi")] + QStringLiteral(", ")
        + (*this)[QString(p + u"Calc")] + u')';
}

// A NULL column does not pass this test; only a stored 0 does.
QString TAliasSqlDsn::Faux(QStringView Propriete) const
{
    return (*this)[Propriete] + QStringLiteral(" = 0");
}

// The sub-query's alias is derived from this one, "v" giving "v_dc", so it cannot hide an outer
// table aliased "dc". A payment with no matching DeclarationContrat row counts as included,
// because NOT EXISTS looks only for a row that says no.
QString TAliasSqlDsn::ContratInclus() const
{
    const TAliasSqlDsn dc(u"DeclarationContrat", QString(FAlias + QStringLiteral("_dc")));
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM ") + dc.De() + QStringLiteral(" WHERE ") + dc[u"ContratId"]
        + QStringLiteral(" = ") + (*this)[u"ContratId"] + QStringLiteral(" AND ") + dc[u"DsnId"] + QStringLiteral(" = ")
        + (*this)[u"DsnId"] + QStringLiteral(" AND ") + dc.Faux(u"Inclure") + u')';
}
