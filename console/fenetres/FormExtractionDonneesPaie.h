#pragma once
// The three dialogs that collect a payroll data extraction request for one
// client file: the range form (establishments, employees, months, monthly
// option), the column chooser (identity items, payslip lines, groupings, in
// the order the user sets) and the payslip-line picker. Each is made once
// and reused; the range form opens the chooser, which opens the result
// window (TFormRecapExtractionDonneesPaie). Everything below the windows
// lives in console/gestion/ExtractionDonneesPaie.h.

#include "console/gestion/ExtractionDonneesPaie.h"
#include "ui/forms/QELFormAbstraite.h"

#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class TChoixEnreg;
class TDataSource;
class TFormRecapExtractionDonneesPaie;
class TQELDataBase;
class TQELMemTable;
class TQELQuery;
class TSelectionMultiEnreg;

class TFormAjoutLigneBulletin : public TQELForm
{
    Q_OBJECT
public:
    explicit TFormAjoutLigneBulletin(QWidget* Parent = nullptr);
    ~TFormAjoutLigneBulletin() override;

    // True when closed with OK; the pairs are then in ListeLigneBull.
    bool AfficherFeuille(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie,
                         const TListeColonnesExtraction& ListeElementsDejaSelec);
    const QList<TColonneExtraction>& ListeLigneBull() const { return FListeLigneBull; }

    // "...": the line picker; a choice resets the form and puts its label in
    // both edits.
    void BoutonLigneClick();
    // Called with the picker's query positioned on the chosen line.
    void ChoisirLigne(const QString& Libelle, int RubId);
    void BitBtnOKClick();

    QLineEdit* EditLibelleBull = nullptr;
    QLineEdit* EditTitre = nullptr;
    std::array<QCheckBox*, 6> CasesMontants{};
    QPushButton* BoutonLigne = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnAnnuler = nullptr;
    TChoixEnreg* ChoixLigne() const { return FChoixLigne.get(); }

private:
    void Reinitialiser();

    TQELDataBase* FBase = nullptr;
    TListeColonnesExtraction FListeElementsDejaSelec;
    QList<TColonneExtraction> FListeLigneBull;
    int FRubId = 0;
    std::unique_ptr<TQELQuery> FQuery;
    std::unique_ptr<TDataSource> FSource;
    std::unique_ptr<TChoixEnreg> FChoixLigne;
};

class TFormInformationsExtractionDonneesPaie : public TQELForm
{
    Q_OBJECT
public:
    explicit TFormInformationsExtractionDonneesPaie(QWidget* Parent = nullptr);
    ~TFormInformationsExtractionDonneesPaie() override;

    int AfficherFeuille(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie, const QString& PremierEtab,
                        const QString& DernierEtab, const QString& PremierSalarie, const QString& DernierSalarie,
                        int MoisDeb, int AnneeDeb, int MoisFin, int AnneeFin, bool Rupture);

    void SignaletiqueClick();
    void LigneBulletinClick();
    void RegroupementClick();
    void SupprimerClick();
    void ToutSupprimerClick();
    void ModifierClick();
    void HautClick();
    void BasClick();
    void OkClick();

    const TListeColonnesExtraction& ListeElementsSelec() const { return FListeElementsSelec; }
    TQELMemTable* TableSignaletique() const { return FSignaletique.get(); }
    TFormAjoutLigneBulletin* FormeLigneBulletin();
    TFormRecapExtractionDonneesPaie* FormeRecap();
    TSelectionMultiEnreg* SelectionSignaletique() const { return FSelectionSignaletique.get(); }
    TChoixEnreg* ChoixRegroupement() const { return FChoixRegroupement.get(); }
    // The range the chooser received, as the result window gets it.
    QStringList Plages() const;

    // The input box of "Modifier" (tests replace it); false when cancelled.
    static inline std::function<bool(QWidget*, QString& Titre)> SaisirTitre;

    QListWidget* ListBoxInfos = nullptr;
    QPushButton* BoutonSignaletique = nullptr;
    QPushButton* BoutonLigneBulletin = nullptr;
    QPushButton* BoutonRegroupement = nullptr;
    QPushButton* BoutonSupprimer = nullptr;
    QPushButton* BoutonModifier = nullptr;
    QPushButton* BoutonHaut = nullptr;
    QPushButton* BoutonBas = nullptr;
    QPushButton* BoutonOk = nullptr;
    QPushButton* BoutonFermer = nullptr;
    QMenu* MenuSupprimer = nullptr;

private:
    void Rafraichir(int Selection);
    void SelectionChangee();

    TQELDataBase* FBase = nullptr;
    TQELDataBase* FBaseCPaie = nullptr;
    QString FPremierEtab, FEtabFin, FSalDeb, FSalFin;
    int FMoisDeb = 0, FAnneeDeb = 0, FMoisFin = 0, FAnneeFin = 0;
    bool FRupture = false;
    TListeColonnesExtraction FListeElementsSelec;
    std::unique_ptr<TQELMemTable> FSignaletique;
    std::unique_ptr<TQELMemTable> FLibellesSignaletique;
    std::unique_ptr<TDataSource> FSourceSignaletique;
    std::unique_ptr<TSelectionMultiEnreg> FSelectionSignaletique;
    std::unique_ptr<TQELQuery> FQueryRegroupement;
    std::unique_ptr<TDataSource> FSourceRegroupement;
    std::unique_ptr<TChoixEnreg> FChoixRegroupement;
    std::unique_ptr<TFormAjoutLigneBulletin> FFormLigneBulletin;
    std::unique_ptr<TFormRecapExtractionDonneesPaie> FFormRecap;
};

class TFormExtractionDonneesPaie : public TQELForm
{
    Q_OBJECT
public:
    static inline const QString MoisVide = QStringLiteral("  /    ");

    explicit TFormExtractionDonneesPaie(QWidget* Parent = nullptr);
    ~TFormExtractionDonneesPaie() override;

    // Dossier: the file's payroll base; PeriodeEnCours "YYYYMM".
    int AfficherFeuille(TQELDataBase* Dossier, TQELDataBase* BaseCPaie, const QString& PeriodeEnCours);

    void EtabDebClick();
    void EtabFinClick();
    void SalarieDebClick();
    void SalarieFinClick();
    void BitBtnOKClick();

    // A month field's text with blanks, "  /    " when empty.
    static QString TexteMois(const QLineEdit* Edit);

    TFormInformationsExtractionDonneesPaie* FormeInformations();
    TChoixEnreg* ChoixEtablissement() const { return FChoixEtab.get(); }
    TChoixEnreg* ChoixSalarie() const { return FChoixSal.get(); }

    QLineEdit* EditEtabDeb = nullptr;
    QLineEdit* EditEtabFin = nullptr;
    QLabel* LabelEtabDeb = nullptr;
    QLabel* LabelEtabFin = nullptr;
    QLineEdit* EditSalarieDeb = nullptr;
    QLineEdit* EditSalarieFin = nullptr;
    QLabel* LabelSalarieDeb = nullptr;
    QLabel* LabelSalarieFin = nullptr;
    QLineEdit* EditMoisDeb = nullptr;
    QLineEdit* EditMoisFin = nullptr;
    QCheckBox* CheckBoxRupture = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnFermer = nullptr;

private:
    void Choisir(TChoixEnreg& Choix, TQELQuery& Query, const char* Code, const char* Nom, QLineEdit* Edit,
                 QLabel* Label);

    TQELDataBase* FBase = nullptr;
    TQELDataBase* FBaseCPaie = nullptr;
    QString FPeriodeEnCours;
    std::unique_ptr<TQELQuery> FQueryEtab;
    std::unique_ptr<TQELQuery> FQuerySal;
    std::unique_ptr<TDataSource> FSourceEtab;
    std::unique_ptr<TDataSource> FSourceSal;
    std::unique_ptr<TChoixEnreg> FChoixEtab;
    std::unique_ptr<TChoixEnreg> FChoixSal;
    std::unique_ptr<TFormInformationsExtractionDonneesPaie> FFormInformations;
};
