#pragma once
// The DSN's adhesions to social protection bodies: each row one declared
// contract with its declared organism, the complementary organisms (type 9)
// apart from the others, URSSAF organisms (type 14) in neither group. An
// edit is stored at once; adding copies an organism and one of its
// contracts from the client file; deleting the last contract of an organism
// deletes the organism with its payments, affiliations and contributions.

#include "dsn/model/cache/BindableDeclCtCaisse.h"
#include "dsn/screens/frames/FrameBlocDsn.h"

class QGroupBox;
class QMenu;

class TFrameOrganismeProtection : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString RubriquePersonnelCouvert = QStringLiteral("S21.G00.15.004");
    static inline const QString QuestionSuppression = QStringLiteral(
        "Voulez-vous supprimer cette caisse de la déclaration en cours ?\r\nAttention, la suppression de la caisse "
        "entrainera la suppression de tous les versements, les affilations et les cotisations rattachées à cette "
        "caisse.");
    static constexpr TTypeCaisse TypeAgircArrco = 1;
    static constexpr TTypeCaisse TypeComplementaire = 9;
    static constexpr TTypeCaisse TypeUrssaf = 14;

    explicit TFrameOrganismeProtection(QWidget* Parent = nullptr);

    void ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn, bool AutoriserCalculCaisse);
    void MajBoutons() override;

    // "Ajouter" of a group: the client file's contracts of that group not
    // yet declared, one chosen, copied into the DSN.
    void Ajouter(bool Complementaire);
    // "Supprimer" of the grid bound to Adaptateur.
    void SupprimerEnregistrement(TAdaptateurListeEntites& Adaptateur);

    TQELLiveGrid* GrilleOP() const { return FGrilleOP; }
    TQELLiveGrid* GrilleOC() const { return FGrilleOC; }
    TAdaptateurListeEntites* AdaptateurOP() const { return FAdaptateurOP; }
    TAdaptateurListeEntites* AdaptateurOC() const { return FAdaptateurOC; }
    const TQelListe<TBindableDeclCtCaisse>& ListeOP() const { return FListeOP; }
    const TQelListe<TBindableDeclCtCaisse>& ListeOC() const { return FListeOC; }

private:
    struct TGroupe
    {
        QGroupBox* Boite = nullptr;
        QWidget* PanelBoutons = nullptr;
        QAction* Ajouter = nullptr;
        QAction* Supprimer = nullptr;
        QMenu* Menu = nullptr;
    };
    TGroupe CreerGroupe(const QString& Titre, const QString& Suffixe, bool Complementaire);
    // The group's rows rebuilt from the cache: the DSN's links whose
    // declared organism passes Filtre, in cache order.
    void Remplir(TQelListe<TBindableDeclCtCaisse>& Liste, TAdaptateurListeEntites& Adaptateur,
                 const std::function<bool(TTypeCaisse)>& Filtre);
    // The cache forgets what the data service deleted with the links:
    // affiliations and, with an organism, the contributions and slips naming
    // them.
    void OublierEnfantsLiens(const QSet<qint64>& Liens, bool AvecCotisations);

    bool FAutoriserCalculCaisse = false;
    TQelListe<TBindableDeclCtCaisse> FListeOP{true};
    TQelListe<TBindableDeclCtCaisse> FListeOC{true};
    TQELLiveGrid* FGrilleOP = nullptr;
    TQELLiveGrid* FGrilleOC = nullptr;
    TAdaptateurListeEntites* FAdaptateurOP = nullptr;
    TAdaptateurListeEntites* FAdaptateurOC = nullptr;
    TGroupe FGroupeOP;
    TGroupe FGroupeOC;
};
