#pragma once
// One individual payment of a declared contract (block S21.G00.50): its
// header (date, number, net amounts calculated and entered, withholding
// tax) and, tab by tab, the lists that hang from it: bonuses, gross and net
// income, and the withholding-tax corrections of past months. Valider
// checks the date, stores the header when it changed and then asks the
// data service for the tax office's payments again, and posts every list.
//
// Amounts show and read in French whatever the host's locale; an entered
// amount left empty is no value, so the payment falls back to its
// calculated one.

#include "dsn/screens/frames/FrameBlocDsn.h"
#include "dsn/screens/frames/ListeVersementDsn.h"
#include "dsn/screens/resultats/IndexEntitesDsn.h"

#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TEditDate;
class TEditMonnaie;
class TQELEditChoixListe;

class TFrameVersementDsn : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString MessageDate = QStringLiteral("La date doit être renseignée.");
    static inline const QString RubriqueMoisFctu = QStringLiteral("S21.G00.50.020");
    static inline const QString RubriqueTypeTauxPas = QStringLiteral("S21.G00.50.007");

    explicit TFrameVersementDsn(QWidget* Parent = nullptr);
    ~TFrameVersementDsn() override;

    void ChargerFrame(TCacheQelPaie& Cache, TVersement& Versement, TDsnDossier& Dsn, bool AutoriserCalculCaisse);
    void Valider() override;
    // The tax office's payments (every declared organism of type 10) asked
    // again, the DSN's cached organism payments dropped.
    void MettreAJourVersementOPSDGFiP();

    TVersement* Versement() const { return FVersement; }
    QTabWidget* PageControlVersement() const { return FOnglets; }
    TEditDate* EditDateVersement() const { return FEditDate; }
    QLineEdit* EditNumero() const { return FEditNumero; }
    TQELEditChoixListe* QELEditChoixListeMoisRattacheFCTU() const { return FMoisFctu; }
    TQELEditChoixListe* QELEditChoixListeTypeTauxPas() const { return FTypeTauxPas; }
    TEditMonnaie* EditMonnaie(const QString& Nom) const;
    QLabel* Libelle(const QString& Nom) const;
    TListeVersementDsn& Primes() const { return *FPrimes; }
    TListeVersementDsn& RevenusBruts() const { return *FRevenusBruts; }
    TListeVersementDsn& RevenusNets() const { return *FRevenusNets; }
    TListeVersementDsn& RegularisationsPas() const { return *FRegularisations; }
    TListeVersementDsn& Remunerations() const { return *FRemunerations; }
    TListeVersementDsn& Activites() const { return *FActivites; }
    TListeVersementDsn& PeriodesRetraiteATort() const { return *FPeriodesATort; }
    TListeVersementDsn& BasesRetraiteATort() const { return *FBasesRetraiteATort; }
    TListeVersementDsn& BasesRegVieillATort() const { return *FBasesRegVieillATort; }
    TListeVersementDsn& BasesAssujetties() const { return *FBases; }
    TListeVersementDsn& CpltsBasesAssujetties() const { return *FCplts; }
    TListeVersementDsn& CotisationsProportionnelles() const { return *FCotisations; }

    static inline const QString MessageBaseIncomplete =
        QStringLiteral("Une base assujettie n'est pas correctement renseignée.");
    static inline const QString MessageCotisationIncomplete =
        QStringLiteral("Une cotisation n'est pas correctement renseignée.");
    static inline const QString MessageComposantIncomplet =
        QStringLiteral("Un composant n'est pas correctement renseigné.");
    // The complementary organisms the payment's contract is affiliated to in
    // this DSN: the affiliation's id and "<organism> - <link reference>"
    // (the organism alone without reference).
    std::vector<std::pair<qint64, QString>> ObtenirListeOrgsComp() const;
    // The organism payments a base or a contribution weighs on, asked again
    // when the frame may recompute them; a missing affiliation, link or
    // organism asks nothing. A base without affiliation asks for the
    // AGIRC-ARRCO organisms its contributions name, or for every organism
    // they name when it leaves the declaration (Retiree: deleted, excluded
    // or included again), since its contributions leave or join their sums.
    void DoCalculer(const TBaseAssujettie& Base, bool Retiree = false);
    void DoCalculerCotisation(const TCotisationProportionnelle& Cotisation);
    // Every row of the list stored, or its "pas correctement renseigné"
    // message raised.
    void ValiderCotisationsProportionnelles();
    void ValiderBasesAssujetties();
    void ValiderCpltsBasesAssujetties();
    QWidget* Onglet(const QString& Nom) const;
    // Only the active tab's grids and button rows take input: a key or a
    // click cannot reach a list the user does not see.
    void ActiverOngletCourant();
    QWidget* PanelActivite() const { return FPanelActivite; }

    // A remuneration line for a service line (0: the contract itself),
    // its type cell opened.
    void AjouterLigneRemuneration(qint64 LigneServiceId);
    // The add command of the remuneration list: at once for the contract
    // when it has no service line, else the choice of the two items below.
    void AjouterRemuneration();
    void AjouterRemunerationLigneService();
    // Whether one of the six values a user may enter on a remuneration line
    // differs from its calculated one.
    static bool RemunerationDiffereProduction(const TRemuneration& Remuneration);

private:
    // A header row: a label and its edit, or a calculated and an entered one.
    TEditMonnaie* Montant(QWidget* Parent, const QString& Nom, bool Vide);
    QWidget* CreerOnglet(const QString& Nom, const QString& Titre, QWidget*& Boutons);
    // Ajout: the add command's own handler (by default the list's add).
    std::unique_ptr<TListeVersementDsn> CreerListe(QWidget* Onglet, QWidget* Boutons, const QString& Suffixe,
                                                   const TDescripteurClasse& Classe,
                                                   TListeVersementDsn::TOptions Options,
                                                   std::function<void()> Ajout = {});
    // A titled box in Parent's layout with its button row.
    QWidget* CreerPanneau(QWidget* Parent, const QString& Nom, const QString& Titre, QWidget*& Boutons);
    void ChargerEntete();
    void ChargerListes();
    void ChargerCodes();
    void AfficherOnglet(const QString& Nom, bool Visible);
    // The remuneration and activity lists, the wrong-declaration ones.
    void CreerRemunerations();
    void CreerATort();
    void ChargerRemuneration();
    void ChargerActivites();
    void ChargerATort(bool Visible);
    void ChargerBaseAssujRetraiteCompATort();
    void CreerBasesAssujetties();
    void ChargerBasesAssujetties(bool Visible);
    void ChargerCpltBaseAssujettie();
    void ChargerCotisationProportionnelle();
    void ChargerOrganismesCotisations();
    void Recalculer(const std::vector<const TDeclarationCaisse*>& Organismes);
    QString LibelleLigneService(qint64 Id) const;
    // The lists in the order Valider posts them.
    std::vector<TListeVersementDsn*> Listes() const;
    // The rows of Liste under one parent, found through the frame's index
    // of the cache's lists rather than by a scan of every employee's rows.
    template <class T>
    std::shared_ptr<TQelListe<T>> Enfants(TQelListe<T>& Liste, qint64 (*Clef)(const T&), qint64 Parent)
    {
        if (!FIndex)
            FIndex = std::make_unique<TIndexEntitesDsn>();
        return FIndex->SousEnsemble(Liste, Clef, Parent);
    }
    template <class T>
    static qint64 CleVersement(const T& E)
    {
        return E.VersementId();
    }
    template <class T>
    static qint64 CleBaseAssujettie(const T& E)
    {
        return E.BaseAssujettieId();
    }

    TVersement* FVersement = nullptr;
    bool FAutoriserCalculCaisse = false;
    qint64 FDsnId = 0;
    TCacheQelPaie* FCacheListes = nullptr;
    // Over the lists of FCacheListes, made again with another cache.
    std::unique_ptr<TIndexEntitesDsn> FIndex;

    QGroupBox* FEntete;
    TEditDate* FEditDate;
    QLabel* FLabelNumero;
    QLineEdit* FEditNumero;
    TQELEditChoixListe* FMoisFctu;
    QLineEdit* FEditIdTauxPas;
    TQELEditChoixListe* FTypeTauxPas;
    QTabWidget* FOnglets;

    // The filtered copies the grids show (their entities are the cache's).
    std::shared_ptr<TQelListe<TPrime>> FCopiePrimes;
    std::shared_ptr<TQelListe<TRevenuBrut>> FCopieRevenusBruts;
    std::shared_ptr<TQelListe<TRevenuNet>> FCopieRevenusNets;
    std::shared_ptr<TQelListe<TRegularisationPas>> FCopieRegularisations;
    std::unique_ptr<TListeVersementDsn> FPrimes;
    std::unique_ptr<TListeVersementDsn> FRevenusBruts;
    std::unique_ptr<TListeVersementDsn> FRevenusNets;
    std::unique_ptr<TListeVersementDsn> FRegularisations;

    TDeclarationContrat* FDeclContrat = nullptr;
    std::shared_ptr<TQelListe<TLigneService>> FLigneService;
    qint64 FLigneServiceAjout = 0;
    QWidget* FPanelActivite = nullptr;
    QAction* FAjoutRemContrat = nullptr;
    QAction* FAjoutRemLigneService = nullptr;
    std::shared_ptr<TQelListe<TRemuneration>> FCopieRemunerations;
    std::shared_ptr<TQelListe<TActivite>> FCopieActivites;
    std::shared_ptr<TQelListe<TPerAffilRetraiteATort>> FCopiePeriodesATort;
    std::shared_ptr<TQelListe<TBaseAssujRetraiteATort>> FCopieBasesRetraiteATort;
    std::shared_ptr<TQelListe<TBaseAssujRegVieillATort>> FCopieBasesRegVieillATort;
    std::unique_ptr<TListeVersementDsn> FRemunerations;
    std::unique_ptr<TListeVersementDsn> FActivites;
    std::unique_ptr<TListeVersementDsn> FPeriodesATort;
    std::unique_ptr<TListeVersementDsn> FBasesRetraiteATort;
    std::unique_ptr<TListeVersementDsn> FBasesRegVieillATort;

    QWidget* FPanelCplts = nullptr;
    QWidget* FPanelCotisations = nullptr;
    std::vector<std::pair<qint64, QString>> FListeOrgsComp;
    std::shared_ptr<TQelListe<TBaseAssujettie>> FCopieBases;
    std::shared_ptr<TQelListe<TCpltBaseAssujettie>> FCopieCplts;
    std::shared_ptr<TQelListe<TCotisationProportionnelle>> FCopieCotisations;
    std::unique_ptr<TListeVersementDsn> FBases;
    std::unique_ptr<TListeVersementDsn> FCplts;
    std::unique_ptr<TListeVersementDsn> FCotisations;
};
