#pragma once
// The partial-activity (short-time work) lines of one establishment of a
// client file for one month, below their window: one line per employment
// contract whose payslips of the month give a working-time arrangement
// (rubric 5030, else 5031), with the employee's identity, the hourly rate
// read on the other of those two rubrics and the contract duration read
// from payroll variable 33. The lines go to the DSN facade, which writes and
// shows the file.

#include "dsn/bridge/facade/GestionDsnCom.h"
#include "foundation/runtime/SysUtils.h"

#include <QString>

class IProgressionAttente;
class TQELDataBase;

struct TResultatActivitePartielle
{
    TListeLigneActivitePartielle Lignes;
    // At least one payslip line was found for the month.
    bool AuMoins1Bulletin = false;
    QString NomFichier;
};

// An establishment the partial-activity export offers.
struct TEtablissementActivite
{
    QString Matricule;
    QString Nom;
};

class TCalculActivitePartielle
{
public:
    TCalculActivitePartielle() = delete;

    static inline const QStringList NomsMois{
        QStringLiteral("Janvier"),   QStringLiteral("Février"), QStringLiteral("Mars"),     QStringLiteral("Avril"),
        QStringLiteral("Mai"),       QStringLiteral("Juin"),    QStringLiteral("Juillet"),  QStringLiteral("Août"),
        QStringLiteral("Septembre"), QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre")};

    // CTT_DISPOSITIF_PUBLIC to the category code ("61" → "05"; empty when
    // unknown).
    static QString Csp(const QString& DispositifPublic);
    // The arrangement code's kind; Ligne false for code 0 (no line), Duree
    // 'H' weekly, 'M' monthly, ' ' none.
    static QString Amenagement(int Code, bool& Ligne, char& Duree);
    // The NIR, or for an empty or placeholder one "1"/"2" (title "M." or
    // not) + SIREN + employee code.
    static QString Nir(const QString& SalNir, const QString& SalTitre, const QString& EtabSiren,
                       const QString& SalMatricule);
    // From variable 33's first (monthly) and second (weekly) amounts; -1
    // (as -10000 raw) when both are 0. Rounded to the fixed-point unit.
    static Currency DureeHebdomadaire(Currency Mensuelle, Currency Hebdomadaire);
    static Currency DureeMensuelle(Currency Mensuelle, Currency Hebdomadaire);
    // Desktop + separator + file code + "_" + establishment code + "_" + MM
    // + ".xml".
    static QString NomFichier(const QString& Bureau, const QString& CodeDossier, const QString& CodeEtab, int Mois);
    // Every establishment of the file, in the base's order.
    static QList<TEtablissementActivite> Etablissements(TQELDataBase* BaseDossier);

    // The lines of the establishment of that code for month Mois (1 to 12)
    // of year Annee. A month outside 1 to 12 raises Exception.
    static TResultatActivitePartielle Calculer(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie,
                                               const QString& CodeDossier, const QString& CodeEtab, int Mois, int Annee,
                                               const QString& Bureau, IProgressionAttente* Progression = nullptr);
};
