#pragma once
// "Import signaletique DSN": the collaborator chooses a client file's DSN
// files, the importer reads them, the dialog lists the establishments found
// (the head office, known by its NIC, first, ticked and read-only) and
// writes the ticked ones, each with a code and a company name typed here,
// with their work places, employees, contracts and base-salary lines into
// the client file's payroll base. The form is made once and shown again:
// its grid and the importer's tables keep what the last choice of files
// left in them.

#include "dsn/screens/import/EcritureImportDSN.h"
#include "dsn/screens/import/ImportFichierDSN.h"
#include "ui/fiches/FicheBDD.h"

#include <QStringList>

#include <functional>
#include <memory>

class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TQELDataBase;
class TQELStringGrid;

class TFormImportDSN : public TFicheBDD
{
    Q_OBJECT
public:
    static constexpr int ColCoche = 0;
    static constexpr int ColNic = 1;
    static constexpr int ColCode = 2;
    static constexpr int ColRaisonSociale = 3;

    static inline const QString MessageValeurIncorrecte =
        QStringLiteral("Au moins un etablissement coché possède une valeur incorrecte");
    static inline const QString MessageEffectue = QStringLiteral("Import signalétique DSN effectué");

    explicit TFormImportDSN(QWidget* Parent = nullptr);
    ~TFormImportDSN() override;

    // Shows the dialog modally for the client file (its address id, its
    // payroll base, the head office's company name, code and NIC, the
    // period "YYYYMM"); mrOk (1) once written, mrCancel (2) when closed.
    int AfficherFeuille(qint64 AdrId, TQELDataBase* Dossier, const QString& SiegeRs, const QString& SiegeCode,
                        const QString& SiegeNic, const QString& Periode);
    // All of it but the showing.
    void Preparer(qint64 AdrId, TQELDataBase* Dossier, const QString& SiegeRs, const QString& SiegeCode,
                  const QString& SiegeNic, const QString& Periode);

    // Reads the files in that order into emptied tables and fills the grid.
    void ImporterFichiers(const QStringList& Fichiers);
    // "...": the files chosen in the file dialog, then imported.
    void BitBtnChoixFichierClick();
    // "Ok": checks the ticked rows, writes them, closes with mrOk.
    void XPBitBtnOkClick();

    // The files the "..." button asks for (tests answer it themselves).
    std::function<QStringList(QWidget* Parent, const QString& Dossier)> SurChoisirFichiers;

    TImportFichierDSN& Import() { return FImport; }
    // The period picker's date (the first day of its month).
    TDateTime DatePeriode() const;

    QDateEdit* DateTimePickerPeriode = nullptr;
    QLineEdit* EditChoixFichier = nullptr;
    QPushButton* BitBtnChoixFichier = nullptr;
    TQELStringGrid* AdvColumnGridEtab = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* XPBitBtnOk = nullptr;
    QPushButton* XPBitBtnFermer = nullptr;

private:
    void ActiverBoutons(bool Actifs);
    void ImporterListeFichiers(const QStringList& Fichiers);
    void RemplirGrille();
    // False when a ticked row lacks its code or company name; the marks
    // are set only when every ticked row is right.
    bool ValiderEtablissementsCoches();
    bool EstLigneSiege(int Ligne) const;

    TImportFichierDSN FImport;
    TSiegeImportDSN FSiege;
    TQELDataBase* FDossier = nullptr;
    // The head office's row of the grid (1), or -1.
    int FLigneSiege = -1;
};
