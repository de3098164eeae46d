/*
 * Gives the period reports their common parts: the SQL condition that picks the declarations, the
 * parameters printed under the title, and the amount tables. Condition and Parametres read the
 * same four members, so what is printed matches what is selected. Amounts travel as text in C
 * notation until SectionMontants formats them.
 */
#include "dsn/bridge/standin/editions/PeriodeEdition.h"

#include <QLocale>

// Both bounds are included: 20240101 to 20240331 takes a declaration whose month is 20240301. The
// establishment is the one condition that cannot be left out.
TRequeteDsn TPeriodeEdition::Condition(const TAliasSqlDsn& Dsn) const
{
    const auto litteral = [](const QString& T) { return TRequeteDsn::Valeur(T); };
    TRequeteDsn condition = Dsn[u"EtablissementId"] + QStringLiteral(" = ") + TRequeteDsn::Valeur(EtablissementId);
    if (!DateDeb.isEmpty())
        condition += QStringLiteral(" AND ") + Dsn[u"DateMois"] + QStringLiteral(" >= ") + litteral(DateDeb);
    if (!DateFin.isEmpty())
        condition += QStringLiteral(" AND ") + Dsn[u"DateMois"] + QStringLiteral(" <= ") + litteral(DateFin);
    if (!Champ.isEmpty())
        condition += QStringLiteral(" AND ") + Dsn[u"Champ"] + QStringLiteral(" = ") + litteral(Champ);
    return condition;
}

void TPeriodeEdition::Parametres(TAccesDonneesDsn& Acces, TDocumentEdition& Document) const
{
    const TAliasSqlDsn e(u"Etablissement", u"e");
    // An unknown establishment gives an empty list, and its id is printed instead.
    const QStringList etablissement =
        Acces
            .Lignes(TBaseDsnStockage::Dossier,
                    QStringLiteral("SELECT ") + e[u"Code"] + QStringLiteral(", ") + e[u"Rs"] + QStringLiteral(" FROM ")
                        + e.De() + QStringLiteral(" WHERE ") + e[u"Id"] + QStringLiteral(" = ")
                        + TRequeteDsn::Valeur(EtablissementId))
            .value(0);
    Document.AjouterParametre(QStringLiteral("Établissement"),
                              etablissement.isEmpty() ? QString::number(EtablissementId)
                                                      : etablissement.join(QStringLiteral(" - ")));
    Document.AjouterParametre(
        QStringLiteral("Période"),
        QStringLiteral("du %1 au %2").arg(TDocumentEdition::Date(DateDeb), TDocumentEdition::Date(DateFin)));
    if (!Champ.isEmpty())
        Document.AjouterParametre(QStringLiteral("Champ"), Champ);
}

// Each part may be empty: without a code the name stands alone, without a name the code does, and
// the trim removes the space left by a missing first name.
QString LignesEdition::Salarie(const QString& Code, const QString& Nom, const QString& Prenom)
{
    const QString nom = QStringList{Nom, Prenom}.join(u' ').trimmed();
    if (Code.isEmpty())
        return nom;
    return nom.isEmpty() ? Code : Code + QStringLiteral(" - ") + nom;
}

// A missing cell or one that is not a number counts as 0. The C locale reads "1234.50" alike on
// each machine.
double LignesEdition::Somme(const QList<QStringList>& Lignes, int Colonne)
{
    double somme = 0;
    for (const QStringList& l : Lignes)
        somme += QLocale::c().toDouble(l.value(Colonne));
    return somme;
}

// Entetes needs at least one title, and PremierMontant at least 1, since cell 0 of the total line
// holds its label.
void LignesEdition::SectionMontants(TDocumentEdition& Document, const QString& Titre, const QStringList& Entetes,
                                    QList<QStringList> Lignes, int PremierMontant)
{
    TSectionEdition& s = Document.AjouterSection(Titre, Entetes);
    QStringList total(Entetes.size());
    total[0] = QStringLiteral("Total");
    // Totals come before the loop below, which replaces the raw numbers with printed text: "100.5"
    // and "20.25" must still be readable to give 120.75.
    for (int c = PremierMontant; c < Entetes.size(); ++c)
        total[c] = TDocumentEdition::Montant(Somme(Lignes, c));
    for (QStringList& l : Lignes)
        for (int c = PremierMontant; c < l.size(); ++c)
            l[c] = TDocumentEdition::Montant(QLocale::c().toDouble(l[c]));
    s.Lignes = std::move(Lignes);
    s.Total = total;
}
