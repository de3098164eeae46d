#pragma once
// The declarations a report over a period covers: the establishment's DSNs
// whose month lies between the two dates ("YYYYMMDD", either empty for no
// bound) and, when a field code is given, of that field.

#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/editions/AliasSqlDsn.h"
#include "dsn/bridge/standin/editions/DocumentEdition.h"

struct TPeriodeEdition
{
    qint64 EtablissementId = 0;
    QString DateDeb;
    QString DateFin;
    QString Champ;

    // The condition on the DSN alias Dsn, its values bound.
    TRequeteDsn Condition(const TAliasSqlDsn& Dsn) const;
    // The parameters printed under the title (the establishment's code and
    // name read from the base).
    void Parametres(TAccesDonneesDsn& Acces, TDocumentEdition& Document) const;
};

namespace LignesEdition {

// "S00003 - DUPONT Jeanne" from a code, a family name and a first name.
QString Salarie(const QString& Code, const QString& Nom, const QString& Prenom);
// The sum of column Colonne of the rows, read as numbers.
double Somme(const QList<QStringList>& Lignes, int Colonne);
// A section whose columns from PremierMontant on are amounts: printed with
// two decimals, under a total line.
void SectionMontants(TDocumentEdition& Document, const QString& Titre, const QStringList& Entetes,
                     QList<QStringList> Lignes, int PremierMontant);

} // namespace LignesEdition
