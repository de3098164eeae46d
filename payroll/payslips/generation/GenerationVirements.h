#pragma once
// What the transfer dialog does, without its window: the employees of the
// establishments linked to the chosen bank, their ticks, the default
// execution date and label, then "Générer": the bank files, their SEPA
// conversion, the filing of each SEPA file under the plan "PVIR", the
// stamps of the payslips paid, the transfers list.
//
// Paying happens once: the SEPA settings are asked before anything is
// written; the ticked payslips are then locked in one transaction and
// refused when another collaborator stamped them since the list was read.
// Only the payslips of files really filed are stamped and listed. The
// files live in a private folder, removed at the end whatever happens.

#include "clientbridge/records/TypeIDossier.h"
#include "payroll/payslips/sepa/SEPA.h"
#include "payroll/payslips/virements/ETEBAC.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TQELMemTable;
class TQELPaieDossier;
class TParametresSEPA;

// The outcome of "Générer", in words for the user.
struct TResultatVirements
{
    QStringList FichiersClasses; // the SEPA files' names, as filed
    int NbVirements = 0;         // transfers filed
    QString Message;             // what was and was not paid
};

class TGenerationVirements
{
public:
    static inline const QString PlanClassement = QStringLiteral("PVIR");
    static inline const QString MessageAucuneBanque =
        QStringLiteral("Impossible de faire les virements car aucune banque n'est sélectionnée sur le dossier.");
    static inline const QString MessageAucunSalarie =
        QStringLiteral("Aucun salariés avec virement ou banque dans l'établissement n'est renseigné dans veronde.");
    static inline const QString MessageAucunCoche = QStringLiteral("Merci de selectionner au moins un salarié.");
    static inline const QString MessageDate =
        QStringLiteral("Merci de renseigner une date d'éxécution des virements correcte.");
    static inline const QString MessageRienAVirer =
        QStringLiteral("Aucun virement à générer. \r\nMerci de vérifier que les bulletins sont calculés et que les "
                       "données bancaires des salariés sont renseignées.");
    static inline const QString MessageAucunFichier = QStringLiteral("Aucun fichier de virement n'a été généré.");
    static inline const QString MessageConcurrence =
        QStringLiteral("Les virements de ces salariés viennent d'être générés par un autre collaborateur.");

    TGenerationVirements(TModeGenerationVirements Mode, TQELPaieDossier& Dossier, int Millesime, int Periode,
                         const QString& EtabNIC);
    ~TGenerationVirements();

    TModeGenerationVirements Mode() const { return FMode; }
    // "YYYYMM".
    QString TextePeriode() const;

    // The establishments linked to the bank (by its relation id); restricted
    // to the console's establishment (none when it is not linked).
    QList<qint64> ListeEtablissements(const TypeBanque& Banque, bool Restreinte) const;
    // The employee table: sal_id, etab_id, sal_nom, sal_b_sel (1 ticked),
    // dsb_date_bul_virement (as read). ClauseFiltre: the editions filter's
    // clause (its own quoting), empty without filter; it lifts the
    // restriction to the console's establishment.
    void ChargerSalaries(const TypeBanque& Banque, const QString& ClauseFiltre);
    TQELMemTable& Salaries() { return *FSalaries; }
    // The default date (dd/mm/yyyy) and label of the bank's first
    // establishment; empty without one.
    void DateEtLibelleParDefaut(const TypeBanque& Banque, QString& Date, QString& Libelle) const;

    // A date typed dd/mm/yyyy, checked in the fixed French format.
    static QDate LireDate(const QString& Texte);

    // The collaborators' hooks: the SEPA settings (shown before anything is
    // written), the BIC question, the filing of one SEPA file (its
    // document id, empty or "0" when not filed), the transfers list.
    TInteractionsSEPA InteractionsSEPA = TInteractionsSEPA::ParDefaut();
    std::function<QString(const QString& Fichier, const QString& Libelle)> Classer;
    std::function<void(TQELMemTable& Virements)> ImprimerListe;
    // The parent of the private folders; the program's temporary folder.
    QString DossierTemporaire;

    // The refusals before anything is asked or written: nobody listed,
    // nobody ticked, a bad date (EQELException with its message).
    void Verifier(const QString& DateTexte);
    // Raises EQELException with a French message on a refusal (nobody
    // ticked, bad date, concurrent payment); else says what was done.
    TResultatVirements Generer(const TypeBanque& Banque, const QString& DateTexte, const QString& Libelle,
                               TParametresSEPA& Parametres);

private:
    TModeGenerationVirements FMode;
    TQELPaieDossier& FDossier;
    int FMillesime;
    int FPeriode;
    QString FEtabNIC;
    std::unique_ptr<TQELMemTable> FSalaries;
};
