#pragma once
// The statements of the client-file view that are not the grids': the
// directory record written into the establishments, the JEI/JEU exemption
// ceiling check before a period closes, whether the DSN identity import is
// still offered. No window: the view calls them, the tests drive them.

#include <QString>
#include <QStringList>

// What the directory record gives every establishment of the file.
struct TCoordonneesDossier
{
    QString Nom;
    QString CodePostal;
    QString Ville;
    QString Telephone1;
    QString Telephone2;
    QString Fax;
    QString Email;
    QString Pays;
    QString Adresse1;
    QString Titre;
    QString Siret;
};

class TServicesVueDossier
{
public:
    TServicesVueDossier() = delete;

    // Every value bound: a name or a town holding quotes or backslashes is
    // written as it is.
    static void MettreAJourEtablissements(const QString& CodeDossier, int IdAdresse,
                                          const TCoordonneesDossier& Coordonnees);

    // One line per establishment whose JEI/JEU exemptions of the calendar
    // year up to Periode (the payslips' start dates from January 1st to the
    // end of Periode) exceed five annual Social Security ceilings (the
    // ceiling in force at Periode); in December the limit counts only the
    // months without a zero gross, as the closing of the year requires.
    // Empty when no establishment exceeds it.
    static QStringList CalculerDepassementExoJeiJeu(const QString& CodeDossier, const QString& Periode);

    // The DSN identity import is offered only while the file has no closed
    // period.
    static bool ImportSignaletiquePossible(int IdAdresse);
};
