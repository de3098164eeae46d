#pragma once
// The payroll data extraction below its windows: the identity catalogue, the
// requested column list and the table it computes for one client file (one
// row per employment contract, or per contract and month), and that table as
// CSV lines.
//
// A column is a key and a title. Keys: an identity code of the catalogue
// ("SAL_NIR"), a grouping "R[code]", or a payslip line "<RUB_ID>_<column>"
// ("2000_LB_R_MT_3"). The table's fields are named after the keys and
// labelled with the titles.
//
// The code ranges come from the user's pickers but reach SQL only as bound
// parameters; the ids joined into the IN lists are integers read from the
// base.

#include "data/datasets/QELMemTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class IProgressionAttente;
class TQELDataBase;

struct TElementSignaletique
{
    const char* CodeTableDonnee;
    const char* LibelleComplet;
    const char* TypeDonnee;
    int Taille; // 0: none
};

// The 68 identity items, in the catalogue's order.
const std::array<TElementSignaletique, 68>& CatalogueSignaletique();
// The catalogue as an in-memory table: CodeTableDonnee (primary index
// "PrimaryKey"), LibelleComplet (labelled "Libellé signalétique"),
// TypeDonnee, Taille (empty when the size is 0).
std::unique_ptr<TQELMemTable> CreerTableSignaletique();

struct TColonneExtraction
{
    QString Cle;
    QString Titre;
    friend bool operator==(const TColonneExtraction&, const TColonneExtraction&) = default;
};

// The payslip-line columns a line picker can produce: the check box's
// caption and the payslip-line column, in the boxes' order.
struct TMontantLigneBulletin
{
    const char* Libelle;
    const char* Colonne;
};
const std::array<TMontantLigneBulletin, 6>& MontantsLigneBulletin();

// The ordered column list; a key is present at most once.
class TListeColonnesExtraction
{
public:
    static constexpr int LongueurTitreMax = 80;

    const QList<TColonneExtraction>& Colonnes() const { return FColonnes; }
    int Count() const { return static_cast<int>(FColonnes.size()); }
    const TColonneExtraction& operator[](int I) const { return FColonnes[I]; }
    QStringList Titres() const;
    QStringList Cles() const;
    int IndexCle(const QString& Cle) const;

    // False (and nothing added) when the key is already present.
    bool Ajouter(const QString& Cle, const QString& Titre);
    // The line picker's pairs, from the last to the first.
    void AjouterLignesBulletin(const QList<TColonneExtraction>& Colonnes);
    // The first pair with that title; false when none.
    bool SupprimerTitre(const QString& Titre);
    void Vider() { FColonnes.clear(); }
    // Exchanges with the pair above or below; the new index, or I when
    // nothing moved.
    int Monter(int I);
    int Descendre(int I);
    // The new title cut to 80 characters; false when a pair (the renamed one
    // included) already has it, case ignored.
    bool Renommer(int I, const QString& NouveauTitre);
    // Moved to position Pos, added first with Titre when missing.
    void Placer(const QString& Cle, const QString& Titre, int Pos);

    // "<integer>_..." with the "_" after the first character.
    static bool EstCleLigneBulletin(const QString& Cle);
    static bool EstCleRegroupement(const QString& Cle) { return Cle.startsWith(QLatin1String("R[")); }
    // The title is taken when a pair's trimmed title equals it trimmed, case
    // ignored.
    bool TitreUtilise(const QString& Titre) const;

private:
    QList<TColonneExtraction> FColonnes;
};

// The line picker's "OK": for each checked box (Cochees, in the boxes'
// order) the pair "<RubId>_<column>" = TitreBase + "_" + caption. An empty
// Erreur means the pairs are good; otherwise it holds the warning to show.
QList<TColonneExtraction> ColonnesLigneBulletin(const QString& LibelleLigne, int RubId, const QString& TitreBase,
                                                const std::array<bool, 6>& Cochees,
                                                const TListeColonnesExtraction& Existantes, QString& Erreur);

struct TDemandeExtraction
{
    TQELDataBase* BaseDossier = nullptr;  // borrowed
    TQELDataBase* BaseCPaie = nullptr;    // borrowed
    TQELMemTable* Signaletique = nullptr; // borrowed
    TListeColonnesExtraction Colonnes;
    QString PremierEtab, DernierEtab, PremierSalarie, DernierSalarie;
    int MoisDeb = 0, AnneeDeb = 0, MoisFin = 0, AnneeFin = 0;
    bool Rupture = false;
};

class TExtractionDonneesPaie
{
public:
    static inline const QString MessageAucuneDonnee = QStringLiteral("Aucune donnée à exporter.");
    static inline const QString SuffixeExport = QStringLiteral("_ExportQELPaie.csv");

    explicit TExtractionDonneesPaie(TDemandeExtraction Demande);
    ~TExtractionDonneesPaie();

    // The three range tables loaded and the columns put in their final order
    // (ETAB_MATRICULE then SAL_MATRICULE first).
    void ChargerPlages();
    // The result table computed (ChargerPlages first). The progress is
    // optional.
    std::unique_ptr<TQELMemTable> Calculer(IProgressionAttente* Progression = nullptr);

    const TListeColonnesExtraction& Colonnes() const { return FDemande.Colonnes; }
    TQELMemTable& Contrats() { return FContrats; }
    TQELMemTable& Etablissements() { return FEtablissements; }
    TQELMemTable& Salaries() { return FSalaries; }
    QString IdsEtablissements() const { return FIdsEtab; }
    QString IdsSalaries() const { return FIdsSal; }

    // The months of the range in time order, as (year, month).
    static QList<std::pair<int, int>> Mois(int MoisDeb, int AnneeDeb, int MoisFin, int AnneeFin);
    // The export's lines: field names, then each row's texts in the table's
    // order; money and numbers in the program's fixed French format.
    static QList<QStringList> LignesCSV(TQELMemTable& Resultat);
    // The chosen name with "_ExportQELPaie.csv" appended when it has no
    // extension.
    static QString NomFichierExport(const QString& NomChoisi);

private:
    QString Ids(const QString& Requete, const QString& Deb, const QString& Fin);
    void Charger(TQELMemTable& Table, const QString& Requete, const QString& Cle);
    void DefinirChamps(TQELMemTable& Resultat) const;

    TDemandeExtraction FDemande;
    TQELMemTable FEtablissements;
    TQELMemTable FSalaries;
    TQELMemTable FContrats;
    QString FIdsEtab;
    QString FIdsSal;
};
