#pragma once
// "Génération des virements": the collaborator picks the ordering bank, the
// execution date and the label, ticks the employees to pay (mouse or space
// bar), narrows the list with the editions' filter, then "Générer" runs the
// whole payment under the wait form (TGenerationVirements). Every failure
// is caught here and said in French; the buttons stay disabled while the
// payment runs.

#include "clientbridge/records/TypeIDossier.h"
#include "payroll/payslips/generation/GenerationVirements.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TParamsEdition;
class TParametresSEPA;

// The employees to pay: "Nom" and the "Générer" tick, over the employee
// table of TGenerationVirements (ticks written back as they change).
class TModeleSalariesVirement : public QAbstractTableModel
{
public:
    enum
    {
        ColNom,
        ColGenerer,
        NbColonnes
    };
    explicit TModeleSalariesVirement(QObject* Parent = nullptr);
    // Reads the table's rows (its cursor moves).
    void Charger(TQELMemTable* Table);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    bool setData(const QModelIndex& Index, const QVariant& Valeur, int Role) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    struct TLigne
    {
        QString Nom;
        bool Coche = false;
    };
    std::vector<TLigne> FLignes;
    TQELMemTable* FTable = nullptr;
};

class TFormGenerationVirements : public QDialog
{
public:
    static inline const QString TitreSalaires = QStringLiteral("salaires");
    static inline const QString TitreAcomptes = QStringLiteral("acomptes");
    static inline const QString MessageErreur = QStringLiteral("Impossible de générer le fichier de virement !\r\n");

    // Banques: the client file's banks (at least one); Parametres: the
    // process's SEPA settings; ParamsEdition: the filter's parameters (may
    // be null: no filter button).
    TFormGenerationVirements(TModeGenerationVirements Mode, TQELPaieDossier& Dossier, int Millesime, int Periode,
                             const QString& EtabNIC, const TArrayOfQelTypeBanque& Banques, TParametresSEPA& Parametres,
                             TParamsEdition* ParamsEdition, QWidget* Parent = nullptr);
    ~TFormGenerationVirements() override;

    TGenerationVirements& Generation() { return FGeneration; }
    QComboBox* ComboBanque() const { return FComboBanque; }
    QLineEdit* EditDate() const { return FEditDate; }
    QLineEdit* EditLibelle() const { return FEditLibelle; }
    QLabel* LabelLibelle() const { return FLabelLibelle; }
    QTableView* Grille() const { return FGrille; }
    TModeleSalariesVirement* Modele() const { return FModele; }
    QPushButton* BoutonGenerer() const { return FGenerer; }
    QPushButton* BoutonFiltres() const { return FFiltres; }
    const TypeBanque& BanqueChoisie() const;

    // "Générer" (the button's handler); true when the payment ran to its end.
    bool Generer();
    // Replaces the SEPA settings dialog (tests, screenshots).
    std::function<bool(TParametresSEPA&)> AfficherParametres;
    // Where each outcome is said; QelMessageDlg by default.
    std::function<void(const QString& Message, bool Erreur)> Informer;

private:
    void ComboBoxBanqueChange();
    void XPBitBtnFiltresClick();
    void Recharger();
    void DateEtLibelle();
    void LegendeEtEtat();

    TGenerationVirements FGeneration;
    TArrayOfQelTypeBanque FBanques;
    TParametresSEPA& FParametres;
    TParamsEdition* FParamsEdition;
    QComboBox* FComboBanque;
    QLineEdit* FEditDate;
    QLineEdit* FEditLibelle;
    QLabel* FLabelLibelle;
    QTableView* FGrille;
    TModeleSalariesVirement* FModele;
    QPushButton* FGenerer;
    QPushButton* FAnnuler;
    QPushButton* FFiltres;
};
