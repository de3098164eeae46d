#pragma once
// The DSN facade: the one object through which the console reaches the DSN
// functions of an open client file (the declaration window, the deletion
// and state of a DSN in the DSN data, its control counts, the declared
// contracts, the work-stoppage declarations, the short-time-work and
// annual-remuneration screens) and drops the file's DSN environment.
//
// The program's main registers the facade (TInternalGestionDsnCom; the
// caller stays the owner). Until then the headless default answers: nothing
// found, nothing counted, nothing deleted, and a box saying the DSN module is
// not available for the three screens. Every call is traced.

#include "dsn/bridge/facade/LigneActivitePartielle.h"

#include <QString>

#include <functional>
#include <memory>

class TQELDataSet;

// A declared contract of a DSN, owned by whoever asked for it; the console
// only tests whether there is one.
class IDeclarationContratDsn
{
public:
    virtual ~IDeclarationContratDsn() = default;
};

class TGestionDsnCom
{
public:
    virtual ~TGestionDsnCom() = default;

    // Shows the DSN's window modally, runs SurFermetureFenetre when it closes.
    virtual void AfficherDsn(const QString& Schema, const QString& CodeDossier, const QString& Periode, qint64 AdrId,
                             qint64 DsnId, const std::function<void()>& SurFermetureFenetre) = 0;
    // Deletes the DSN when the DSN data holds it, else nothing.
    virtual void SupprimerDsn(const QString& Schema, const QString& CodeDossier, const QString& Periode, qint64 AdrId,
                              qint64 DsnId) = 0;
    // The contract's declaration in that DSN, nullptr when it declares none.
    virtual std::unique_ptr<IDeclarationContratDsn> RecupDeclarationContratParIndex(const QString& Schema,
                                                                                    const QString& CodeDossier,
                                                                                    const QString& Periode,
                                                                                    qint64 ContratId, qint64 AdrId,
                                                                                    qint64 DsnId) = 0;
    // Drops the file's DSN environment when there is one.
    virtual void FermerDossier(qint64 AdrId) = 0;
    virtual void ObtenirResultCtrl(const QString& Schema, const QString& CodeDossier, const QString& Periode,
                                   qint64 AdrId, qint64 DsnId, qint64& NbErreurs, qint64& NbAverts) = 0;
    // Writes the lines' file to NomFichier and shows the short-time-work screen.
    virtual void AfficherActivitePartielle(const TListeLigneActivitePartielle& Liste, const QString& NomFichier,
                                           const QString& BddDossierSchema, const QString& CodeDossier,
                                           const QString& Periode, qint64 AdrId) = 0;
    virtual void AfficherRemunerationAnnuelle(const QString& BddDossierSchema, const QString& CodeDossier,
                                              const QString& Periode, int AdrId, int Annee) = 0;
    // Accepted states 10, 15, 20, 30, 40; any other raises.
    virtual void MajEtatDsn(const QString& Schema, const QString& CodeDossier, const QString& Periode, qint64 AdrId,
                            qint64 DsnId, int Etat) = 0;
    // The DSN's work-stoppage declaration matches the event EnregEvt stands on.
    virtual bool VerifierSiDsnAtCorrect(TQELDataSet* EnregEvt, qint64 AdrId, qint64 DsnId, const QString& Schema,
                                        const QString& CodeDossier, const QString& Periode) = 0;
    // Both counts set to 0, then the period's work-stoppage declarations
    // counted (ordinary, accident or occupational disease); true when done.
    virtual bool CompterDsnAt(const QString& Schema, const QString& CodeDossier, const QString& Periode, int& NbDsnAt,
                              int& NbDsnAtAcc, qint64 AdrId) = 0;

    // The registered facade, else the headless default.
    static TGestionDsnCom& GetInstance();
    // The caller stays the owner; nullptr goes back to the default.
    static void Enregistrer(TGestionDsnCom* Facade);

    static inline const QString MessageIndisponible = QStringLiteral("Le module DSN n'est pas encore disponible.");
    static inline const QString MessageEtatIncorrect = QStringLiteral("%d n'est pas un état de DSN correct.");
};
