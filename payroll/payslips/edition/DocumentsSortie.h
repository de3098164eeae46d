#pragma once
// What a payslip that ends a contract adds to its group, and the
// return-to-work letter: the work certificate's kind (from the end reason
// and the memberships behind the payslip's lines) and the merge tables of
// the certificate, the final pay receipt and the letter, one record per
// "[CODE]" of their models.
//
// Dates print in the fixed French format (dd/mm/yyyy), whatever the
// system's. The receipt lists as many detail lines as the payslip has (at
// least twelve pairs, so that a model's empty fields print blank); the
// family's rubrics are compared as whole numbers, never as text.

#include "payroll/payslips/documents/EditionsBulletin.h"

#include <QString>

class TQELPaieDossier;
class TTableFusion;

// The employee, establishment and contract values the documents print.
struct TFicheSortie
{
    int EtabId = 0;
    QString SalPrenom, SalNomNaissance, SalAdresse, SalVille, SalCodePostal, SalTitre;
    QString EtabLibelle, EtabAdresse, EtabCodePostal, EtabVille, EtabSiren, EtabNic, EtabApe;
    QString LibelleEmploi, DateEntree, DateSortie, ConvCol;
};

class TDocumentsSortie
{
public:
    TDocumentsSortie() = delete;

    static inline const QString FichierCertificat = QStringLiteral("Certificat_Travail.veq");
    static inline const QString FichierSolde = QStringLiteral("RECU_SOLDE_TOUT_COMPTE.veq");
    static inline const QString FichierCourrier = QStringLiteral("Courrier_Reprise.VEQ");
    static inline const QString FamilleSolde = QStringLiteral("SOLDE_DE_TOUT_COMPTE=*");

    // "088", "035" and "037" have no portability; else kinds 1 (provident)
    // and 4 (mutual) of the payslip's memberships decide.
    static TTMonCMT TypeCertificatTravail(TQELPaieDossier& Dossier, const QString& MotifFin, int BulId);
    // The model number TParamDocument asks for: 0 both, 1 none, 2
    // provident, 3 mutual.
    static int NumeroCertificat(TTMonCMT Type);

    static void RemplirCertificatTravail(TTableFusion& Table, TQELPaieDossier& Dossier, const TFicheSortie& Fiche);
    // RubriquesFamille: the family's rubric numbers separated by ";".
    static void RemplirSoldeToutCompte(TTableFusion& Table, TQELPaieDossier& Dossier, const TFicheSortie& Fiche,
                                       int BulId, const QString& RubriquesFamille);
    // FinPeriode "YYYYMMDD"; EvtsDateFin the event's end day.
    static void RemplirCourrierReprise(TTableFusion& Table, TQELPaieDossier& Dossier, const TFicheSortie& Fiche,
                                       int BulId, const QString& FinPeriode, const QString& EvtsDateFin);

    // "YYYYMMDD" as "dd/mm/yyyy"; an unreadable text is given back as is.
    static QString DateAffichage(const QString& AAAAMMJJ);
    // The day before the first of month Mois (1 to 12) in the period's year,
    // or the next year's when Mois comes before the period's month;
    // EQELException for a month out of range.
    static QString JourBascule(int Mois, const QString& FinPeriode);
};
