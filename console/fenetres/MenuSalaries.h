#pragma once
// The commands of a client file's employees grid: its context menu
// (PopupMenuSalaries), the clicks and double clicks on its images and
// comments, Alt+V and Alt+D on the grid, and what the view's keys and two
// window actions reach (Ctrl+Alt+F3, "Ouvrir les variables contrat",
// "Rouvrir la saisie"). Payslips change only through IServicesBulletin,
// the DSN through the tracking rules and the DSN panel; the view reloads
// after each command. Everything is read from the grid's current row.

#include "console/gestion/ReglesMenuSalaries.h"
#include "console/gestion/ServicesBulletin.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class TChoixEnreg;
class TFrameZovivivazudDossier;
struct TLigneGrilleSalaries;

class TMenuSalaries : public QObject
{
    Q_OBJECT
public:
    // Made by the view once its grid exists; connects itself to the grid.
    explicit TMenuSalaries(TFrameZovivivazudDossier& Vue);
    ~TMenuSalaries() override;

    // The establishment picker of "Valider un établissement...": the chosen
    // establishment's id, 0 when cancelled. By default the record picker.
    using TChoixEtablissement = std::function<int(const QString& CodeDossier)>;
    static void EnregistrerChoixEtablissement(TChoixEtablissement Choix);

    // The context menu on a row (the current row then), after the restore
    // lock's check; at Position (global). Ligne -1: outside the rows.
    void AfficherMenu(int Ligne, const QPoint& Position);
    // The facts of a row, as the menu reads them.
    TFaitsMenuSalaries Faits(int Ligne) const;
    void CliquerCellule(int Ligne, int Colonne);
    void DoubleCliquerCellule(int Ligne, int Colonne);
    // Alt+V, Alt+D on the grid; true when the key was one of them.
    bool ToucheGrille(QKeyEvent* Event);
    // The keys the firm window passes to the view (Ctrl+Alt+F3).
    void ToucheAppuyee(QKeyEvent* Event);

    // The commands, on the current row.
    void AfficherBulletins();
    void MarquerVu(bool Vu);
    void RecalculerBulletin();
    void RouvrirSaisie();
    void ValiderBulletin();
    void DevaliderBulletin();
    void ValiderEtablissement(int IdEtab, const QString& Nom);
    void ActionValiderEtablissement();
    void OuvrirFicheEtablissement();
    void OuvrirFicheSalarie();
    void OuvrirFicheContrat();
    void OuvrirVariablesContrat();
    void ImprimerContrat();
    void ImprimerContratsDuType(TReglesMenuSalaries::TTypeContrat Type);
    void SupprimerContrat();
    void CalculerDSN();
    void CalculerFCT();

    QMenu* Menu() const { return PopupMenuSalaries; }
    QAction* Action(TReglesMenuSalaries::TElement Element) const { return FActions[Element]; }
    QMenu* MenuContratsTravail() const { return FMenuContrats; }
    // "Editions sur l'établissement": filled by the editions' owner.
    QMenu* MenuEditionsEtablissement() const { return FMenuEditions; }
    const std::vector<std::unique_ptr<IEditionBulletins>>& ListeEdition() const { return FListeEdition; }
    // The row's name: the employee's, or the establishment's label.
    QString NomLigne(int Ligne) const;

    static inline const QString MessageRestauration =
        QStringLiteral("Action impossible, une restauration sur ce dossier est en cours !");
    static inline const QString MessageCalculer =
        QStringLiteral("Veuillez calculer le bulletin avant cette opération");
    static inline const QString MessageAucunContrat = QStringLiteral("Il n'y a aucun contrat à supprimer.");

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    void CreerMenu();
    int LigneCourante() const;
    // The current row; raises EAbort when there is none.
    const TLigneGrilleSalaries& Courante() const;
    bool ControlerDevalidation(const TLigneGrilleSalaries& Ligne);
    void OuvrirUrl(const QString& Url);
    // The employment-contract documents of contracts (ids as text), by the
    // edition engine.
    void ImprimerContrats(const QStringList& Ids);
    // The transfer generation dialog (0 salaries, 1 advances) on the row's
    // establishment: the ribbon's command.
    void GenererVirements(int Mode);
    // The establishment's payslips all validated (the rows under it).
    bool ToutValide(int IdEtab) const;

    TFrameZovivivazudDossier& FVue;
    QMenu* PopupMenuSalaries = nullptr;
    QMenu* FMenuContrats = nullptr;
    QMenu* FMenuEditions = nullptr;
    QAction* FActions[TReglesMenuSalaries::NbElements] = {};
    std::vector<std::unique_ptr<IEditionBulletins>> FListeEdition;
};
