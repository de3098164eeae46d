#pragma once
// The client file's work places, kept in the cache's list: a list mode
// (add, modify, delete) and an edit mode on one work place in the embedded
// frame ("Ok" stores it, "Annuler" drops a work place never stored; closing
// in edit mode is "Ok"). A work place a contract, a declared contract or a
// work-place change of the declaration names cannot be deleted; the
// service refuses what the dialog cannot see (another declaration's uses)
// and the dialog shows that refusal.

#include "dsn/model/cache/CacheQelPaie.h"
#include "ui/forms/FicheQel.h"

class QAction;
class QWidget;
class TAdaptateurListeEntites;
class TFrameLieuTravail;
class TQELLiveGrid;

class TFormGestionLieuxTravail : public TFicheQel
{
    Q_OBJECT

public:
    static inline const QString MessageUtilise =
        QStringLiteral("Ce lieu de travail est utilisé dans au moins un contrat.\r\nIl ne peut pas être supprimé.");
    static inline const QString QuestionSuppression = QStringLiteral("Voulez-vous supprimer ce lieu de travail ?");

    explicit TFormGestionLieuxTravail(QWidget* Parent = nullptr);

    // Binds the list and shows the dialog modally; the modal result.
    int AfficherFeuille(TCacheQelPaie& Cache, TDsnDossier& Dsn);
    // The binding alone (what AfficherFeuille does before showing).
    void Preparer(TCacheQelPaie& Cache, TDsnDossier& Dsn);

    void Ajouter();
    void Modifier();
    void Supprimer();
    void Ok();
    void Annuler();

    // Whether the stored work place Id is named by a work-place change, a
    // declared contract of the declaration or a contract of the file.
    bool EstUtilise(qint64 Id);

    bool ModeEdition() const { return FModeEdition; }
    TFrameLieuTravail* Frame() const { return FFrame; }
    TQELLiveGrid* Grille() const { return FGrille; }
    TAdaptateurListeEntites* Adaptateur() const { return FAdaptateur; }
    QAction* ActionAjouter() const { return FActionAjouter; }
    QAction* ActionModifier() const { return FActionModifier; }
    QAction* ActionSupprimer() const { return FActionSupprimer; }

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void Editer(TLieuTravail& LieuTravail);
    void ModeListe();
    void MajBoutons();
    void Executer(const std::function<void()>& Action);

    TCacheQelPaie* FCache = nullptr;
    TDsnDossier* FDsn = nullptr;
    TFrameLieuTravail* FFrame;
    QWidget* FPanelAjoutModif;
    QWidget* FPanelBas;
    TQELLiveGrid* FGrille;
    TAdaptateurListeEntites* FAdaptateur;
    QAction* FActionAjouter;
    QAction* FActionModifier;
    QAction* FActionSupprimer;
    bool FModeEdition = false;
};
