#pragma once
// The preview component every report feeds: a queue of states (a caption
// and a state string each) that it loads, optionally paginates across all
// states, then shows in its window or sends straight to the outputs. The
// component owns its window (Moniteur) and forwards nearly everything to it.
//
// A state string is one of:
//   a file name alone (its extension gives the format: ".VEQ" band report,
//   ".XLS"/".XLSX"/".XLSM" workbook, ".DOC"/".DOCX" document, ".PDF",
//   ".CMT" comment document);
//   a file name, ";", a database alias, ";", a table name (a band report on
//   that table; the table is everything after the second ";");
//   "*" and the class name of a registered fixed-layout report.
//
// Executer answers false, rather than raising, when loading produced
// nothing or was cancelled and when pagination did not end with the
// documents made; the engines' failures pass through unchanged.

#include "reports/preview/FormPrev.h"

#include <QObject>

#include <memory>

class TCustomPrevisualisation : public QObject
{
    Q_OBJECT
public:
    explicit TCustomPrevisualisation(QObject* AOwner = nullptr);
    ~TCustomPrevisualisation() override;

    TFormPrev& Moniteur() const { return *FMoniteur; }
    bool Pagination() const { return FPagination; }
    void SetPagination(bool Valeur) { FPagination = Valeur; }
    // The progress sheet while loading and paginating.
    void SetAfficherProgression(bool Valeur);

    void AjouterEtat(const QString& Libelle, const QString& Etat);
    void ViderListeEtats() { FMoniteur->ViderListeEtats(); }

    // Loads, paginates when asked, then shows (Afficher) or runs the outputs.
    // The outputs' own result is not part of the answer.
    virtual bool Executer(bool Afficher);
    void Previsualiser() { Executer(true); }
    bool Imprimer() { return Executer(false); }
    // Every selected state written as PDF into the folder "ExportPDF" of the
    // run's private folder (Moniteur().RepertoireSortie()), the earlier
    // runs' ones emptied first; one file per state when asked.
    bool ImprimerPDF(bool DissocierLesDocuments);

    bool ChargerLesEtats() { return FMoniteur->ChargerLesEtats(); }
    TResultatImpression Paginer(bool AfficherProgression) { return FMoniteur->Paginer(AfficherProgression); }
    void CalculerEtats() { FMoniteur->CalculerEtats(); }
    int NumeroPage(int NumeroDoc) const { return FMoniteur->NumeroPage(NumeroDoc); }
    int NbPages(int NumeroDoc) const { return FMoniteur->NbPages(NumeroDoc); }
    void Afficher() { FMoniteur->Afficher(); }
    void RafraichirApercu() { FMoniteur->RafraichirApercu(); }
    void RafraichirEtats() { FMoniteur->RafraichirEtats(); }
    TXPBitBtn* BitBtnAvance(int Index) const { return FMoniteur->BitBtnAvance(Index); }
    void SetAutoriserFiligrane(bool Valeur) { FMoniteur->SetAutoriserFiligrane(Valeur); }

protected:
    // A descendant may bring a window of its own.
    TCustomPrevisualisation(std::unique_ptr<TFormPrev> Moniteur, QObject* AOwner);

private:
    bool FPagination = false;
    std::unique_ptr<TFormPrev> FMoniteur;
    bool FAfficherProgression = true;
};

class TPrevisualisationGenerique : public TCustomPrevisualisation
{
    Q_OBJECT
public:
    using TCustomPrevisualisation::TCustomPrevisualisation;

    // ---- Properties (each reads and writes the window) -------------------------------
    QStringList ListeEtats() const { return Moniteur().ListeEtats(); }
    void SetListeEtats(const QStringList& Valeur) { Moniteur().ListeEtats() = Valeur; }
    QStringList NomEtats() const { return Moniteur().NomEtats(); }
    void SetNomEtats(const QStringList& Valeur) { Moniteur().NomEtats() = Valeur; }
    TModificationFDP* FenetreFDP() const { return Moniteur().FenetreFDP(); }
    void SetFenetreFDP(TModificationFDP* Valeur) { Moniteur().SetFenetreFDP(Valeur); }
    TColor CouleurDeFond() const { return Moniteur().CouleurDeFond(); }
    void SetCouleurDeFond(TColor Valeur) { Moniteur().SetCouleurDeFond(Valeur); }
    bool Impression() const { return Moniteur().Impression(); }
    void SetImpression(bool Valeur) { Moniteur().SetImpression(Valeur); }
    // True while the outputs are chosen in the document dialog; False sets
    // the automatic choice to printing.
    bool ChoixDesEtats() const { return Moniteur().ChoixAutoImpression().EstVide(); }
    void SetChoixDesEtats(bool Valeur);
    TChoixUtilImpressions ChoixAutoImpression() const { return Moniteur().ChoixAutoImpression(); }
    void SetChoixAutoImpression(TChoixUtilImpressions Valeur) { Moniteur().SetChoixAutoImpression(Valeur); }
    Qt::WindowStates WindowState() const { return Moniteur().windowState(); }
    void SetWindowState(Qt::WindowStates Valeur) { Moniteur().setWindowState(Valeur); }
    int Zoom() const { return Moniteur().Zoom(); }
    // -1 fits the page width; Zoom then reads the zoom that gives.
    void SetZoom(int Valeur) { Moniteur().SetZoom(Valeur); }
    int NumPremierEtatPagine() const { return Moniteur().NumPremierEtatPagine(); }
    void SetNumPremierEtatPagine(int Valeur) { Moniteur().SetNumPremierEtatPagine(Valeur); }
    // Kept for the callers that set it: it reads False and changes nothing.
    bool PaginerPremierEtat() const { return false; }
    void SetPaginerPremierEtat(bool) { }
    QString AdresseEMailDest() const { return Moniteur().AdresseEMailDest(); }
    void SetAdresseEMailDest(const QString& Valeur) { Moniteur().SetAdresseEMailDest(Valeur); }
    bool RetirerIQRVide() const { return Moniteur().RetirerIQRVide(); }
    void SetRetirerIQRVide(bool Valeur) { Moniteur().SetRetirerIQRVide(Valeur); }
    bool ModeInteraction() const { return Moniteur().ModeInteraction(); }
    void SetModeInteraction(bool Valeur) { Moniteur().SetModeInteraction(Valeur); }
    QString TitreEtat() const { return Moniteur().TitreEtat(); }
    void SetTitreEtat(const QString& Valeur) { Moniteur().SetTitreEtat(Valeur); }
    QString NomEtatParDefaut() const { return Moniteur().NomEtatParDefaut(); }
    void SetNomEtatParDefaut(const QString& Valeur) { Moniteur().SetNomEtatParDefaut(Valeur); }
    QString RacineBaseRegistre() const { return Moniteur().RacineBaseRegistre(); }
    void SetRacineBaseRegistre(const QString& Valeur) { Moniteur().SetRacineBaseRegistre(Valeur); }
    int NumeroEtat() const { return Moniteur().NumeroEtat(); }
    bool PaginerSelection() const { return Moniteur().PaginerSelection(); }
    // The engine of loaded state Idx.
    TImpressionVEQ& LDescEtats(int Idx) const { return Moniteur().Moteur(Idx); }

    // ---- Events (forwarded to the window) ------------------------------------------------
    void SetSurApresChoixEtats(TPrevApresChoixEtatsEvnt E) { Moniteur().SurApresChoixEtats = std::move(E); }
    void SetSurAvantImprimerLesEtats(TPrevDestinationEvnt E) { Moniteur().SurAvantImprimerLesEtats = std::move(E); }
    void SetSurApresImprimerLesEtats(TPrevDestinationEvnt E) { Moniteur().SurApresImprimerLesEtats = std::move(E); }
    void SetSurAvantImprimerEtat(TPrevEvnt E) { Moniteur().SurAvantImprimerEtat = std::move(E); }
    void SetSurApresImprimerEtat(TPrevEvnt E) { Moniteur().SurApresImprimerEtat = std::move(E); }
    void SetSurEvaluerDynas(TPrevEvaluerDynasEvnt E) { Moniteur().SurEvaluerDynas = std::move(E); }
    void SetSurRefsNonTrouvees(TPrevRefsNonTrouveesEvnt E) { Moniteur().SurRefsNonTrouvees = std::move(E); }
    void SetSurApresChargement(TPrevEvnt E) { Moniteur().SurApresChargement = std::move(E); }
    void SetSurAvantChargementEtat(TPrevEvnt E) { Moniteur().SurAvantChargementEtat = std::move(E); }
    void SetSurApresChargementEtat(TPrevEvnt E) { Moniteur().SurApresChargementEtat = std::move(E); }
    void SetSurClickBoutonImprimer(TPrevClickBoutonImprimerEvnt E) { Moniteur().SurClickBoutonImprimer = std::move(E); }
    void SetSurAvantModifCommentaire(TPrevAvantModifCommentaireEvnt E)
    {
        Moniteur().SurAvantModifCommentaire = std::move(E);
    }
    void SetSurApresModifCommentaire(TPrevApresModifCommentaireEvnt E)
    {
        Moniteur().SurApresModifCommentaire = std::move(E);
    }
    void SetSurApresPagination(TPrevEvnt E) { Moniteur().SurApresPagination = std::move(E); }
    void SetSurSelectionEtat(TPrevEtatEvnt E) { Moniteur().SurSelectionEtat = std::move(E); }
    void SetSurSelectionTampon(TPrevSelectionTamponEvnt E) { Moniteur().SurSelectionTampon = std::move(E); }
    void SetSurAppelGED(TPrevAppelGEDEvnt E) { Moniteur().SetSurAppelGED(std::move(E)); }
    void SetSurAvantInteraction(TPrevEtatEvnt E) { Moniteur().SurAvantInteraction = std::move(E); }
    void SetSurApresInteraction(TPrevEtatEvnt E) { Moniteur().SurApresInteraction = std::move(E); }
    void SetSurDefinirMotDePasse(TPrevDefinirMotDePasseEvnt E) { Moniteur().SurDefinirMotDePasse = std::move(E); }
};
