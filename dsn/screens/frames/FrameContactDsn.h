#pragma once
// The contacts of the declared company (block S20.G00.07): a grid of the
// declaration's contacts with their name, telephone, mail and type, a new
// contact, an existing contact of the client file copied in, a deletion.
// The frame may not be left while a posted contact has no name.

#include "dsn/screens/frames/FrameBlocDsn.h"

class QMenu;

class TFrameContactDsn : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString RubriqueType = QStringLiteral("S20.G00.07.004");
    static inline const QString MessageNomVide = QStringLiteral("Le nom et le prénom doivent être renseignés.");

    explicit TFrameContactDsn(QWidget* Parent = nullptr);

    void ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn);
    void Valider() override;
    void MajBoutons() override;

    void AjouterContact();
    void AjouterContactExistant();
    void SupprimerContact();

    TQELLiveGrid* Grille() const { return FGrille; }
    TAdaptateurListeEntites* Adaptateur() const { return FAdaptateur; }
    QMenu* Menu() const { return FMenu; }
    QAction* ActionAjout() const { return FActionAjout; }
    QAction* ActionAjoutExistant() const { return FActionAjoutExistant; }
    QAction* ActionSupprimer() const { return FActionSupprimer; }

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    void SauverContact();
    void ValiderContact();

    QWidget* FPanelBoutons;
    TQELLiveGrid* FGrille;
    TAdaptateurListeEntites* FAdaptateur = nullptr;
    QMenu* FMenu;
    QAction* FActionAjout;
    QAction* FActionAjoutExistant;
    QAction* FActionSupprimer;
    // The contacts of the client file, by name, read at the first use.
    bool FListeRechercheLue = false;
    QStringList FNomsRecherche;
    std::unique_ptr<TListeEntiteQelPaie<TContactDsn>> FListeRecherche;
    // True only while the frame is validated: a nameless contact is refused.
    bool FEstChangerFrame = false;
};
