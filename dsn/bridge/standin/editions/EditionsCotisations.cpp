/*
 * Produces the contribution reports by assembling SQL from shared join fragments, running it on
 * the Dossier base and laying the rows out as PDF sections. Each report builds its own TJointures
 * and period, writes the common parameters, runs its queries, and calls Ecrire last, so a query
 * that raises leaves the target file untouched. The select lists, the joins and the filter refer
 * to tables by the aliases of TJointures, which is what lets the fragments be joined as plain
 * text. Rows come back as text cells read by position, so the select order and the cell indexes
 * must change together.
 */
#include "dsn/bridge/standin/editions/EditionsCotisations.h"

#include "dsn/bridge/standin/editions/PeriodeEdition.h"

namespace {

using namespace LignesEdition;

// The tables of a contribution query and their joins from a contribution
// up to its DSN, and from an individual one down to its employee.
struct TJointures
{
    // One fixed alias per table, unique within a query. The joins and the select lists must take
    // their columns from these members, or the text would name an alias the FROM part never
    // introduces.
    TAliasSqlDsn Dsn{u"Dsn", u"d"};
    TAliasSqlDsn DeclCaisse{u"DeclarationCaisse", u"dc"};
    TAliasSqlDsn DeclContratCaisse{u"DeclarationContratCaisse", u"dcc"};
    TAliasSqlDsn Cotisation{u"CotisationProportionnelle", u"cp"};
    TAliasSqlDsn Base{u"BaseAssujettie", u"ba"};
    TAliasSqlDsn Versement{u"Versement", u"v"};
    TAliasSqlDsn Contrat{u"Contrat", u"c"};
    TAliasSqlDsn Salarie{u"Salarie", u"s"};
    TAliasSqlDsn Agregee{u"CotisationAgregee", u"ca"};
    TAliasSqlDsn Bordereau{u"BordereauCotisation", u"bc"};

    // Gives one join with a space in front, so that calls can be chained directly: " JOIN `X` x ON
    // a = b". Jointure is the keyword itself, "JOIN" or "LEFT JOIN".
    static QString Sur(const QString& Jointure, const TAliasSqlDsn& Table, const QString& Gauche, const QString& Droite)
    {
        return u' ' + Jointure + u' ' + Table.De() + QStringLiteral(" ON ") + Gauche + QStringLiteral(" = ") + Droite;
    }

    // From the declared organism up to the DSN, with the report's filter.
    TRequeteDsn VersDsn(const TPeriodeEdition& Periode, const QString& TypeOps) const
    {
        // DeclarationContratCaisse must already be joined by the caller, as the first condition
        // here refers to it. This part opens the WHERE clause, so further joins have to come
        // before it, and what follows it can only be added with AND.
        return Sur(QStringLiteral("JOIN"), DeclCaisse, DeclCaisse[u"Id"], DeclContratCaisse[u"DeclarationCaisseId"])
            + Sur(QStringLiteral("JOIN"), Dsn, Dsn[u"Id"], DeclCaisse[u"DsnId"]) + QStringLiteral(" WHERE ")
            + Periode.Condition(Dsn) + QStringLiteral(" AND ") + DeclCaisse[u"TypeCaisse"] + QStringLiteral(" = ")
            + TRequeteDsn::Valeur(TypeOps);
    }

    TRequeteDsn Individuelles(const TPeriodeEdition& Periode, const QString& TypeOps) const
    {
        // The path from the contribution down to the employee uses LEFT JOIN, so a contribution
        // with no base, or whose base names no payment, keeps its row with NULL in the employee's
        // columns. That is why the last two conditions accept a NULL id first: testing the flag of
        // a missing base would give NULL and drop the row. The declared organism and the DSN are
        // inner joins, because the filter needs them.
        return QStringLiteral(" FROM ") + Cotisation.De()
            + Sur(QStringLiteral("JOIN"), DeclContratCaisse, DeclContratCaisse[u"Id"],
                  Cotisation[u"DeclarationContratCaisseId"])
            + Sur(QStringLiteral("LEFT JOIN"), Base, Base[u"Id"], Cotisation[u"BaseAssujettieId"])
            + Sur(QStringLiteral("LEFT JOIN"), Versement, Versement[u"Id"], Base[u"VersementId"])
            + Sur(QStringLiteral("LEFT JOIN"), Contrat, Contrat[u"Id"], Versement[u"ContratId"])
            + Sur(QStringLiteral("LEFT JOIN"), Salarie, Salarie[u"Id"], Contrat[u"SalarieId"])
            + VersDsn(Periode, TypeOps) + QStringLiteral(" AND ")
            + Cotisation.Faux(u"Exclure")
            // Declared as the file declares it: neither its base excluded
            // nor its contract left out.
            + QStringLiteral(" AND (") + Base[u"Id"] + QStringLiteral(" IS NULL OR ") + Base.Faux(u"Exclure")
            + QStringLiteral(") AND (") + Versement[u"Id"] + QStringLiteral(" IS NULL OR ") + Versement.ContratInclus()
            + u')';
    }

    TRequeteDsn Agregees(const TPeriodeEdition& Periode, const QString& TypeOps) const
    {
        // The slip leads to the same DeclarationContratCaisse as an individual contribution does,
        // so VersDsn serves both queries. There is no employee on this path, and the employee
        // columns of TJointures cannot be selected with it.
        return QStringLiteral(" FROM ") + Agregee.De()
            + Sur(QStringLiteral("JOIN"), Bordereau, Bordereau[u"Id"], Agregee[u"BordereauCotisationId"])
            + Sur(QStringLiteral("JOIN"), DeclContratCaisse, DeclContratCaisse[u"Id"],
                  Bordereau[u"DeclarationContratCaisseId"])
            + VersDsn(Periode, TypeOps);
    }

    // Adds three columns to a select list, in the order code, family name, first name. The callers
    // hand those three cells to Salarie in that same order, and any column placed after them
    // shifts by three, not by one.
    QString SalarieTexte() const
    {
        return Salarie[u"Code"] + QStringLiteral(", ") + Salarie[u"NomFam"] + QStringLiteral(", ") + Salarie[u"Prenom"];
    }
};

TPeriodeEdition Periode(qint64 EtablissementId, const QString& DateDeb, const QString& DateFin, const QString& Champ)
{
    return TPeriodeEdition{EtablissementId, DateDeb, DateFin, Champ};
}

// Writes the period's parameters first, then the type of organism, so that the reports open with
// the same filter lines. Parameters added later by a caller come after these.
void Entete(TServiceEditionDsn& Service, TDocumentEdition& Document, const TPeriodeEdition& P, const QString& TypeOps)
{
    P.Parametres(Service.Acces(), Document);
    Document.AjouterParametre(QStringLiteral("Type d'organisme"), TypeOps);
}

} // namespace

// Runs two grouped queries under the same filter, one for the individual contributions and one for
// the slips' aggregated ones, and gives each its own section. The two are not added together.
void TEditionsCotisations::Total(TServiceEditionDsn& Service, qint64 EtablissementId, const QString& DateDeb,
                                 const QString& DateFin, const QString& Champ, const QString& TypeOps,
                                 const QString& Fichier)
{
    TAccesDonneesDsn& acces = Service.Acces();
    const TJointures j;
    const TPeriodeEdition p = Periode(EtablissementId, DateDeb, DateFin, Champ);
    TDocumentEdition document(QStringLiteral("Totalisation des cotisations"));
    Entete(Service, document, p, TypeOps);
    // The same text serves SELECT, GROUP BY and ORDER BY, which gives one row per code, sorted by
    // code.
    const QString code = j.Cotisation[u"Code"];
    // The entered or produced amount is chosen line by line before the sum. A line with 10 entered
    // and 12 produced, and another with only 5 produced, add up to 15.
    QList<QStringList> individuelles = acces.Lignes(
        TBaseDsnStockage::Dossier,
        QStringLiteral("SELECT ") + code + QStringLiteral(", COUNT(*), SUM(") + j.Cotisation.Visible(u"AssMontant")
            + QStringLiteral("), SUM(") + j.Cotisation.Visible(u"CotMontant") + u')' + j.Individuelles(p, TypeOps)
            + QStringLiteral(" GROUP BY ") + code + QStringLiteral(" ORDER BY ") + code);
    // The 2 is the position of Assiette, the first amount column; the count of lines stands before
    // it and is not an amount.
    SectionMontants(
        document, QStringLiteral("Cotisations individuelles"),
        {QStringLiteral("Code"), QStringLiteral("Lignes"), QStringLiteral("Assiette"), QStringLiteral("Montant")},
        individuelles, 2);
    // The qualifier is part of the group, so one code used with two qualifiers gives two rows. It
    // also adds a column, which moves the first amount to position 3 in the section below.
    const QString codeAgregee = j.Agregee[u"Code"] + QStringLiteral(", ") + j.Agregee[u"AssQual"];
    QList<QStringList> agregees = acces.Lignes(
        TBaseDsnStockage::Dossier,
        QStringLiteral("SELECT ") + codeAgregee + QStringLiteral(", COUNT(*), SUM(") + j.Agregee.Visible(u"AssMontant")
            + QStringLiteral("), SUM(") + j.Agregee.Visible(u"CotMontant") + u')' + j.Agregees(p, TypeOps)
            + QStringLiteral(" GROUP BY ") + codeAgregee + QStringLiteral(" ORDER BY ") + codeAgregee);
    SectionMontants(document, QStringLiteral("Cotisations agrégées des bordereaux"),
                    {QStringLiteral("Code"), QStringLiteral("Qualifiant"), QStringLiteral("Lignes"),
                     QStringLiteral("Assiette"), QStringLiteral("Montant")},
                    agregees, 3);
    document.Ecrire(Fichier);
}

// Selects contributions one by one, with no grouping, under the same joins and filters as the
// totals, so both reports cover the same lines when given the same arguments.
void TEditionsCotisations::Detail(TServiceEditionDsn& Service, qint64 EtablissementId, const QString& DateDeb,
                                  const QString& DateFin, const QString& Champ, const QString& TypeOps,
                                  const QString& Fichier)
{
    TAccesDonneesDsn& acces = Service.Acces();
    const TJointures j;
    const TPeriodeEdition p = Periode(EtablissementId, DateDeb, DateFin, Champ);
    TDocumentEdition document(QStringLiteral("Détail des cotisations"));
    Entete(Service, document, p, TypeOps);
    QList<QStringList> individuelles;
    // The query returns seven cells: the month at 0, the employee at 1 to 3, the code at 4 and the
    // amounts at 5 and 6. The three employee cells become one, which leaves the five that the
    // headers name. Sorting is done by the base on the stored month, before Date turns it into
    // display text; the contribution's id comes last to settle the order within an employee.
    for (const QStringList& l : acces.Lignes(
             TBaseDsnStockage::Dossier,
             QStringLiteral("SELECT ") + j.Dsn[u"DateMois"] + QStringLiteral(", ") + j.SalarieTexte()
                 + QStringLiteral(", ") + j.Cotisation[u"Code"] + QStringLiteral(", ")
                 + j.Cotisation.Visible(u"AssMontant") + QStringLiteral(", ") + j.Cotisation.Visible(u"CotMontant")
                 + j.Individuelles(p, TypeOps) + QStringLiteral(" ORDER BY ") + j.Dsn[u"DateMois"]
                 + QStringLiteral(", ") + j.Salarie[u"Code"] + QStringLiteral(", ") + j.Cotisation[u"Id"]))
        individuelles.append({TDocumentEdition::Date(l[0]), Salarie(l[1], l[2], l[3]), l[4], l[5], l[6]});
    SectionMontants(document, QStringLiteral("Cotisations individuelles"),
                    {QStringLiteral("Mois"), QStringLiteral("Salarié"), QStringLiteral("Code"),
                     QStringLiteral("Assiette"), QStringLiteral("Montant")},
                    individuelles, 3);
    QList<QStringList> agregees;
    // Here the six cells match the six headers one for one, and only the month is reshaped. The
    // organism's label takes the place the employee has in the section above.
    for (const QStringList& l :
         acces.Lignes(TBaseDsnStockage::Dossier,
                      QStringLiteral("SELECT ") + j.Dsn[u"DateMois"] + QStringLiteral(", ") + j.DeclCaisse[u"Libelle"]
                          + QStringLiteral(", ") + j.Agregee[u"Code"] + QStringLiteral(", ") + j.Agregee[u"AssQual"]
                          + QStringLiteral(", ") + j.Agregee.Visible(u"AssMontant") + QStringLiteral(", ")
                          + j.Agregee.Visible(u"CotMontant") + j.Agregees(p, TypeOps) + QStringLiteral(" ORDER BY ")
                          + j.Dsn[u"DateMois"] + QStringLiteral(", ") + j.Agregee[u"Id"]))
        agregees.append({TDocumentEdition::Date(l[0]), l[1], l[2], l[3], l[4], l[5]});
    // Assiette is at position 4 here, one further than in the individual section, because of the
    // qualifier.
    SectionMontants(document, QStringLiteral("Cotisations agrégées des bordereaux"),
                    {QStringLiteral("Mois"), QStringLiteral("Organisme"), QStringLiteral("Code"),
                     QStringLiteral("Qualifiant"), QStringLiteral("Assiette"), QStringLiteral("Montant")},
                    agregees, 4);
    document.Ecrire(Fichier);
}

// Covers the individual contributions only, since the aggregated ones lead to no employee.
// TriParNom changes the order of the rows and the parameter line, not the figures.
void TEditionsCotisations::ParSalarie(TServiceEditionDsn& Service, qint64 EtablissementId, const QString& DateDeb,
                                      const QString& DateFin, const QString& Champ, const QString& TypeOps,
                                      bool TriParNom, const QString& Fichier)
{
    TAccesDonneesDsn& acces = Service.Acces();
    const TJointures j;
    const TPeriodeEdition p = Periode(EtablissementId, DateDeb, DateFin, Champ);
    TDocumentEdition document(QStringLiteral("Cotisations par salarié"));
    Entete(Service, document, p, TypeOps);
    document.AjouterParametre(QStringLiteral("Tri"),
                              TriParNom ? QStringLiteral("par nom") : QStringLiteral("par code"));
    // The name order ends with the code so that namesakes always come out in the same sequence.
    // The columns used here must stay among those of the GROUP BY below.
    const QString ordre = TriParNom
        ? j.Salarie[u"NomFam"] + QStringLiteral(", ") + j.Salarie[u"Prenom"] + QStringLiteral(", ") + j.Salarie[u"Code"]
        : j.Salarie[u"Code"];
    QList<QStringList> lignes;
    // Grouping starts with the employee's id, so two employees with the same name keep separate
    // rows; the text columns are repeated there because the select list shows them outside any
    // aggregate. Contributions that lead to no employee have NULL in all four and fall into a
    // single group. The employee's three cells again become one, which puts the count at 3 and the
    // sums at 4 and 5.
    for (const QStringList& l : acces.Lignes(
             TBaseDsnStockage::Dossier,
             QStringLiteral("SELECT ") + j.SalarieTexte() + QStringLiteral(", COUNT(*), SUM(")
                 + j.Cotisation.Visible(u"AssMontant") + QStringLiteral("), SUM(") + j.Cotisation.Visible(u"CotMontant")
                 + u')' + j.Individuelles(p, TypeOps) + QStringLiteral(" GROUP BY ") + j.Salarie[u"Id"]
                 + QStringLiteral(", ") + j.SalarieTexte() + QStringLiteral(" ORDER BY ") + ordre))
        lignes.append({Salarie(l[0], l[1], l[2]), l[3], l[4], l[5]});
    SectionMontants(
        document, QStringLiteral("Cotisations individuelles"),
        {QStringLiteral("Salarié"), QStringLiteral("Lignes"), QStringLiteral("Assiette"), QStringLiteral("Montant")},
        lignes, 2);
    document.Ecrire(Fichier);
}
