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

#include <memory>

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
    QWidget* Onglet(const QString& Nom) const;

private:
    // A header row: a label and its edit, or a calculated and an entered one.
    TEditMonnaie* Montant(QWidget* Parent, const QString& Nom, bool Vide);
    QWidget* CreerOnglet(const QString& Nom, const QString& Titre, QWidget*& Boutons);
    std::unique_ptr<TListeVersementDsn> CreerListe(QWidget* Onglet, QWidget* Boutons, const QString& Suffixe,
                                                   const TDescripteurClasse& Classe,
                                                   TListeVersementDsn::TOptions Options);
    void ChargerEntete();
    void ChargerListes();
    void ChargerCodes();
    void AfficherOnglet(const QString& Nom, bool Visible);

    TVersement* FVersement = nullptr;
    bool FAutoriserCalculCaisse = false;
    qint64 FDsnId = 0;
    TCacheQelPaie* FCacheListes = nullptr;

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
};
