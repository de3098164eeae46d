#pragma once
// The employee-shareholding blocks of one declared employee: free shares
// (S89.G00.87), stock options (S89.G00.88) and founders' share warrants
// (S89.G00.89), all titles told apart by their type text "87", "88" or "89"
// (compared as text, so that a stored odd type is shown in no grid rather
// than raising). The employee frame hosts it on a tab and loads it when the
// tab becomes current.
//
// A new title is a draft until something is typed in it: "Ajouter" stores
// nothing, and a title left empty is dropped (GrilleBrouillons.h).

#include "dsn/screens/frames/FrameBlocDsn.h"

#include <array>
#include <memory>

class QGroupBox;
class TGrilleBrouillons;

class TFrameTitreDsn : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString MessageDsnIncoherente =
        QStringLiteral("L'identifiant de déclaration n'est pas cohérent.");
    static inline const QString QuestionSuppressionAction = QStringLiteral("Voulez-vous supprimer cette action ?");
    static inline const QString QuestionSuppressionBon = QStringLiteral("Voulez-vous supprimer ce bon ?");

    // The three groups, top to bottom.
    enum TGroupe
    {
        ActionsGratuites,
        StockOptions,
        Bspce,
        NombreGroupes
    };
    // "87", "88", "89".
    static QString TypeDuGroupe(TGroupe Groupe);

    explicit TFrameTitreDsn(QWidget* Parent = nullptr);
    ~TFrameTitreDsn() override;

    void ChargerFrame(TCacheQelPaie& Cache, TDeclarationSalarie& Salarie, TDsnDossier& Dsn);
    // Posts the free shares, then the stock options, then the warrants.
    void Valider() override;
    void MajBoutons() override;

    void Ajouter(TGroupe Groupe);
    void Supprimer(TGroupe Groupe);

    TDeclarationSalarie* Salarie() const { return FSalarie; }
    QGroupBox* GroupBox(TGroupe G) const { return FGroupes[G].Boite; }
    QWidget* PanelBoutons(TGroupe G) const { return FGroupes[G].Panel; }
    TQELLiveGrid* Grille(TGroupe G) const { return FGroupes[G].Grille; }
    TAdaptateurListeEntites* Adaptateur(TGroupe G) const { return FGroupes[G].Adaptateur; }
    QAction* ActionAjouter(TGroupe G) const { return FGroupes[G].ActionAjouter; }
    QAction* ActionSupprimer(TGroupe G) const { return FGroupes[G].ActionSupprimer; }

private:
    struct TGroupeTitres
    {
        QGroupBox* Boite = nullptr;
        QWidget* Panel = nullptr;
        TQELLiveGrid* Grille = nullptr;
        TAdaptateurListeEntites* Adaptateur = nullptr;
        QAction* ActionAjouter = nullptr;
        QAction* ActionSupprimer = nullptr;
        // The filtered copy the adapter owns.
        TQelListe<TTitre>* Copie = nullptr;
        std::unique_ptr<TGrilleBrouillons> Lignes;
    };
    void CreerGroupe(TGroupe Groupe, QWidget* Parent, const QString& Titre, const QString& NomPanel,
                     const QString& NomGrille, int NbEditables);

    TDeclarationSalarie* FSalarie = nullptr;
    std::array<TGroupeTitres, NombreGroupes> FGroupes;
};
