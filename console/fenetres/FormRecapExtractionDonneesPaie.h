#pragma once
// The payroll data extraction's result: one row per contract (or per
// contract and month) with the chosen columns, computed behind the wait
// window, shown in the program's data grid, copied to the spreadsheet
// program or exported as a ";" CSV file (console/gestion/ExtractionDonneesPaie.h
// does the work, foundation/files/EcritureCSV.h writes the file).

#include "console/gestion/ExtractionDonneesPaie.h"
#include "ui/forms/QELFormAbstraite.h"

#include <functional>
#include <memory>

class QPushButton;
class TDataSource;
class TDBGrid;
class TQELDataBase;
class TQELMemTable;

class TFormRecapExtractionDonneesPaie : public TQELForm
{
    Q_OBJECT
public:
    static inline const QString MessageTablesAbsentes =
        QStringLiteral("Les tables demandées ne sont pas bien fournies.");
    static inline const QString MessageExportTermine = QStringLiteral("Exportation terminée : ");
    static inline const QString MessageUtf8 =
        QStringLiteral("\r\nCertaines valeurs contiennent des caractères absents du jeu Windows-1252 : le fichier est "
                       "écrit en UTF-8.");

    explicit TFormRecapExtractionDonneesPaie(QWidget* Parent = nullptr);
    ~TFormRecapExtractionDonneesPaie() override;

    int AfficherFeuille(TQELMemTable* KbmSignaletique, TQELDataBase* Base, TQELDataBase* BaseCPaie,
                        const TListeColonnesExtraction& ListeElementsSelec, const QString& PremierEtab,
                        const QString& DernierEtab, const QString& PremierSalarie, const QString& DernierSalarie,
                        int MoisDeb, int AnneeDeb, int MoisFin, int AnneeFin, bool Rupture);

    void XPBitBtnExcelClick();
    void XPBitBtnExporterClick();
    void XPBitBtnFermerClick() { reject(); }

    // The save dialog (tests replace it); an empty name cancels.
    static inline std::function<QString(QWidget*)> ChoisirFichier;
    // Called once the table is shown, before the window waits (tests).
    static inline std::function<void(TFormRecapExtractionDonneesPaie&)> SurAffichage;

    TQELMemTable* Resultat() const { return FResultat.get(); }
    TDBGrid* Grille() const { return DBGrid; }
    QPushButton* BoutonExcel = nullptr;
    QPushButton* BoutonExporter = nullptr;
    QPushButton* BoutonFermer = nullptr;

private:
    TDBGrid* DBGrid = nullptr;
    std::unique_ptr<TDataSource> FSource;
    std::unique_ptr<TExtractionDonneesPaie> FExtraction;
    std::unique_ptr<TQELMemTable> FResultat;
};
