#pragma once
// The declared employee (block S21.G00.30): identity, birth and address in
// plain controls copied into the entity only by Valider, the employee's
// declared changes (block S21.G00.31) in a grid, and the securities frame
// on a third tab, loaded only when that tab becomes current. The address
// (and the EU coding) belong to natures 01 and 07 only: for another nature
// they are neither shown, loaded nor saved; the changes and securities tabs
// belong to nature 01.
//
// A read-only declaration's employee is never written back. A combo box
// that does not list the stored code (its values missing from the
// reference) shows nothing and keeps that code. A new change row is a
// draft until something is typed in it (GrilleBrouillons.h).

#include "dsn/screens/frames/FrameBlocDsn.h"

#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TEditDate;
class TFrameTitreDsn;
class TGrilleBrouillons;
class TQELEditChoixListe;

class TFrameSalarie : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString MessageArguments =
        QStringLiteral("Le salarié et la dsn en cours doivent être renseignés.");
    static inline const QString MessageDsnIncoherente =
        QStringLiteral("La DSN (Id:%1) et le salarié (Id Dsn:%2) ne correspondent pas.");
    static inline const QString QuestionSuppressionModif = QStringLiteral("Voulez-vous supprimer cette modification ?");

    explicit TFrameSalarie(QWidget* Parent = nullptr);
    ~TFrameSalarie() override;

    void ChargerFrame(TCacheQelPaie& Cache, TDsnDossier* Dsn, TDeclarationSalarie* Sal);
    // Copies the controls into the employee and saves it when it changed,
    // then posts the change rows, then validates the securities.
    void Valider() override;
    void MajBoutons() override;

    // The birth-country label: disabled and empty for a birth in France
    // outside department 99.
    void EnableLibNaissance();
    void AjouterModif();
    void SupprimerModif();
    void AnnulerSaisie();

    TDeclarationSalarie* Salarie() const { return FSalarie; }
    TFrameTitreDsn* FrameTitreDsn() const { return FFrameTitreDsn; }
    QTabWidget* PageControl() const { return FPages; }
    QWidget* TabSignaletique() const { return FTabSignaletique; }
    QWidget* TabModifSal() const { return FTabModifSal; }
    QWidget* TabActionnariat() const { return FTabActionnariat; }
    // Whether a tab is offered (Qt keeps hidden tabs in the widget).
    bool OngletVisible(QWidget* Onglet) const;
    QLabel* LabelEntete() const { return FLabelEntete; }
    QAction* ActionAnnulerSaisie() const { return FActionAnnuler; }
    QGroupBox* GroupBoxAdresse() const { return FGroupBoxAdresse; }
    QWidget* PanelIdentification() const { return FPanelIdentification; }
    QWidget* PanelNaissance() const { return FPanelNaissance; }
    QWidget* PanelBoutonsModif() const { return FPanelBoutonsModif; }
    // The control bound to a property of the employee (nil when none).
    QWidget* Controle(const QString& Propriete) const;
    QLineEdit* EditLibPaysNaissance() const { return FEditLibNaissance; }
    QLineEdit* EditCP() const { return FEditCP; }
    QLineEdit* EditDistributionEtranger() const { return FEditDistribEtranger; }
    TQELLiveGrid* GrilleModif() const { return FGrilleModif; }
    TAdaptateurListeEntites* AdaptateurModif() const { return FAdaptateurModif; }
    QAction* ActionAjouterModif() const { return FActionAjoutModif; }
    QAction* ActionSupprimerModif() const { return FActionSupprModif; }

private:
    enum class TGenreControle
    {
        Texte,
        Date,
        Combo,
        Choix
    };
    struct TLiaison
    {
        QString Propriete;
        QWidget* Controle;
        TGenreControle Genre;
        bool Adresse;
    };
    QLineEdit* Edit(QWidget* Parent, const QString& Nom, int Longueur);
    QComboBox* Combo(QWidget* Parent, const QString& Nom);
    TQELEditChoixListe* Choix(QWidget* Parent, const QString& Nom);
    void CreerSignaletique();
    void CreerModifications();
    void ChargerListes();
    void ChargerControles();
    void CopierControles();
    void RegleDuPays();
    void OngletChange();
    bool AdresseAffichee() const;

    TDeclarationSalarie* FSalarie = nullptr;
    std::vector<TLiaison> FLiaisons;
    std::unique_ptr<TGrilleBrouillons> FLignesModif;
    TQelListe<TDeclarationModifSalarie>* FCopieModif = nullptr;

    QLabel* FLabelEntete;
    QAction* FActionAnnuler;
    QTabWidget* FPages;
    QWidget* FTabSignaletique;
    QWidget* FTabModifSal;
    QWidget* FTabActionnariat;
    QWidget* FPanelNaissance;
    QWidget* FPanelIdentification;
    QGroupBox* FGroupBoxAdresse;
    QLineEdit* FEditDep;
    TQELEditChoixListe* FPaysNaissance;
    QLabel* FLabelLibNaissance;
    QLineEdit* FEditLibNaissance;
    QLabel* FLabelCP;
    QLineEdit* FEditCP;
    QLabel* FLabelDistribEtranger;
    QLineEdit* FEditDistribEtranger;
    TQELEditChoixListe* FPays;
    QComboBox* FComboCivilite;
    QComboBox* FComboCodeUe;
    QComboBox* FComboStatutEtr;
    QComboBox* FComboEmbauche;
    TQELEditChoixListe* FNivDiplome;
    TQELEditChoixListe* FNivFormation;
    QWidget* FPanelBoutonsModif;
    TQELLiveGrid* FGrilleModif;
    TAdaptateurListeEntites* FAdaptateurModif = nullptr;
    QAction* FActionAjoutModif;
    QAction* FActionSupprModif;
    TFrameTitreDsn* FFrameTitreDsn;
};
