#pragma once
// The DSN tracking rows of a client file (donnees_zovivivazud_dsn of its
// payroll base): their queries, the creation of monthly, end-of-contract
// and cancellation rows, the calculation and generation requests raised in
// the progress table, the controller's result and the payments synthesis;
// then the controls asked before a calculation, a deletion or a
// devalidation, and the deletions of DSN with their rows.
//
// The console never builds a declaration: it records requests that the
// calculation service reads. Every value reaches SQL bound. Returned
// objects and queries belong to the caller. Boxes go through QelMessageDlg;
// the DSN itself is reached through TGestionDsnCom.

#include "console/gestion/EntDSD.h"

#include <QString>

#include <functional>
#include <memory>

class TQELQuery;

class TGestionDSD
{
public:
    TGestionDSD() = delete;

    static std::unique_ptr<TEntDSD> GetEnt(const QString& CodeDossier, int Id);
    // The rows of that DSN, nullptr when none.
    static std::unique_ptr<TQELQuery> GetEnregDepuisDSN(const QString& CodeDossier, int IdDsn);
    // Every row of the period matching the filters (-1: any identifier, 0:
    // any code), superseded ones included, in DSD_ID order.
    static std::unique_ptr<TQELQuery> GetEnregsDernieresDSNs(const QString& CodeDossier, const QString& Periode,
                                                             int IdEtab, int IdCtt, int IdEvt, TDsdNature Nature,
                                                             TEntDSD::TDsdChamp Champ, TEntDSD::TDsdType TypeDsn);
    // The latest row of a kind: its DSN_ID is 0 or no row links to it.
    static std::unique_ptr<TEntDSD> GetEntDerniereDSN(const QString& CodeDossier, int IdEtab, int IdCtt, int IdEvt,
                                                      const QString& Periode, TDsdNature Nature,
                                                      TEntDSD::TDsdChamp Champ);
    // A later row replaces this DSN.
    static bool GetDerniereIdDsnLiee(const QString& CodeDossier, int IdDsn);
    // Entite reloaded with the newest row of its chain, when there is one.
    static bool GetEntDerniereDSNLiee(const QString& CodeDossier, TEntDSD& Entite);

    // The latest row of the kind asked for again (state 10), or a new row;
    // one whose DSN exists becomes a new row replacing it.
    static std::unique_ptr<TEntDSD> AjouterOuMettreAJourEnreg(const QString& CodeDossier, const QString& Periode,
                                                              int IdEtab, int IdCtt, int IdEvt, TDsdNature Nature,
                                                              TEntDSD::TDsdChamp Champ, TEntDSD::TDsdType TypeDsn,
                                                              TEntDSD::TDsdPointDepot PointDepot, bool Bloquer,
                                                              TEntDSD::TDsdEvtDecl EvtDecl,
                                                              const QString& DernierSiret);
    static bool CreerDSNMensuelle(const QString& CodeDossier, int IdEtablissement, const QString& Periode,
                                  int IdAdresse, bool DsdBloquer, bool DsnNeant);
    static void CreerDSNFinContrat(const QString& CodeDossier, int IdEtablissement, int IdContrat,
                                   const QString& Periode, int IdAdresse, TEntDSD::TDsdType TypeDsn);
    static void CreerDSNAmorcageAnnule(const QString& CodeDossier, int IdAdresse, const TEntDSD& DSNAmorcage);
    // The contract's end calls for an automatic end-of-contract DSN.
    static bool VerifierFCTUEnAuto(const QString& CttModaliteFin, const QString& CttNatureContrat,
                                   const QString& CttMotifFin, const QString& CttMotifExclusionDsn);

    // Several collaborators may write one row at once: each write below
    // reads the row under its lock and changes only its own columns (the
    // state; the comment; the state and the comment), so none undoes
    // another's. A validation is refused with MessageDsnModifiee when the
    // row is no longer calculated (validated or asked for again meanwhile).
    static inline const QString MessageDsnModifiee =
        QStringLiteral("La DSN a été modifiée entre-temps par un autre collaborateur : sa validation est impossible. "
                       "Veuillez actualiser la liste des DSN.");
    static void DemanderCalcul(const QString& CodeDossier, int AdrId, int Id);
    static void Valider(const QString& CodeDossier, int AdrId, int Id);
    static void AnnulerValidation(const QString& CodeDossier, int Id);
    static void SetEtatDSN(const QString& CodeDossier, int Id, int Etat);
    static bool EstVisualisee(const QString& CodeDossier, int Id);
    static void MarquerVisualisee(const QString& CodeDossier, int Id);
    static void MettreAJourResultatCtrl(const QString& CodeDossier, int Id, qint64 NbErreurs, qint64 NbAverts);
    // The OPS payments of the row's own period, once.
    static void AjouterSyntheseVersementsOPS(const QString& CodeDossier, int Id);
    // The same on a row just read, its comment brought up to date.
    static void AjouterSyntheseVersementsOPS(const QString& CodeDossier, TEntDSD& Entite);
    static void SupprimerEnregDossier(const QString& CodeDossier, int Id);

    // Controls: true when the caller may go on.
    static bool ControlerDerniereDSNPourCalcul(const QString& CodeDossier, const QString& Periode, int IdEtab,
                                               int IdCtt, int IdEvt, TDsdNature Nature);
    static bool VerifierDerniereDSNAccepte(const QString& CodeDossier, const QString& Periode, int IdEtab, int IdCtt,
                                           int IdEvt, TDsdNature Nature);
    static bool ControlerDSNPourSuppression(const QString& CodeDossier, int IdDsd);
    static bool ControlerDSNsContratPourDevalid(const QString& CodeDossier, const QString& Periode,
                                                const QString& NomSalarie, int IdEtab, int IdContrat, int AdrId);
    static bool ControlerDSNsEtabPourDevalid(const QString& CodeDossier, const QString& Periode, const QString& NomEtab,
                                             int IdEtab);

    // The DSN deleted through the facade first (its failure leaves the
    // row), then the event back to "to declare" and the row deleted together.
    static void SupprimerDsn(const QString& CodeDossier, const QString& Periode, int IdAdr, int IdDsd, int IdDsn,
                             int IdEvt);
    // Every row of the kind but accepted ones, contract rows first.
    static void SupprimerDernieresDSNs(const QString& CodeDossier, const QString& Periode, int IdAdr, int IdEtab,
                                       int IdCtt, int IdEvt, TDsdNature Nature);

private:
    // A write on the file's rows, refused while the file is being restored:
    // the lock's check and the write share one transaction (rerun on a lock
    // conflict), or join the caller's open block.
    static void Ecrire(const QString& CodeDossier, const std::function<void()>& Ecriture);
    static bool ChargerDerniere(const QString& CodeDossier, TEntDSD& Entite);
    static int Inserer(const QString& CodeDossier, const TEntDSD& Entite, bool Bloquer);
    static void MettreAJour(const QString& CodeDossier, const TEntDSD& Entite, bool Bloquer);
    // The row read with its lock, inside the open block.
    static std::unique_ptr<TQELQuery> LireVerrouillee(const QString& CodeDossier, int Id);
    // The controller's lines put into the comment and the state moved.
    static void AppliquerResultatCtrl(TEntDSD& Entite, qint64 NbErreurs, qint64 NbAverts);
    static void Demander(const QString& CodeDossier, int AdrId, int Id, TDsdEtat Etat, const char* Drapeau);
    // 0 to 5: how far the DSN of a contract (or all, -1) of the period stand.
    static int ControlerDsnsContratPeriode(const QString& CodeDossier, const QString& Periode, int IdEtab,
                                           int IdContrat, int AdrId);
};
