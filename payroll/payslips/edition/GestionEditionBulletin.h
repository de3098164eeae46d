#pragma once
// The payslip documents of one contract chain or one establishment for a
// period: the period's payslips, their contracts, establishment, employees,
// payment states and footers loaded into memory tables (every value
// bound), then one preview group per contract holding its payslips,
// clarified, detailed or both as the client file's (else the firm's)
// payslip kind says. Each document is prepared just before it prints (its
// lines read again, the lines it prints chosen, its pages counted) and its
// fields are answered by TEvaluationBulletin.
//
// The tables move together: positioning the payslip positions its
// contract and payment state, the contract its establishment and employee.
//
// The caller owns the object; the preview window is freed with it unless
// the caller takes it (the console keeps the window, which frees itself
// once closed).

#include "console/gestion/ChainesContrats.h"
#include "console/gestion/ServicesBulletin.h"
#include "payroll/payslips/documents/CriteresBulletin.h"
#include "payroll/payslips/edition/ChampsBulletin.h"
#include "payroll/payslips/edition/DocumentsSortie.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class QTemporaryDir;
class TEditionDocContrat;
class TGroupeBulletin;
class TTableFusion;
struct TFichierPDFBulletin;
class TFormPrevisuBulletin;
class TQELMemTable;
class TQELPaieDossier;
class TQelModuleInfosVariables;

class TGestionEditionBulletin : public IEditionBulletins, public ISourceChampsBulletin
{
public:
    static inline const QString MessageErreur = QStringLiteral("Erreur lors de l'édition des bulletins : %1 %2");
    static inline const QString TexteAttente = QStringLiteral("Edition des bulletins en cours...");
    static inline const QString TexteValidation = QStringLiteral("Validation du bulletin en cours...");

    TGestionEditionBulletin(int IdAdresse, const QString& CodeDossier);
    ~TGestionEditionBulletin() override;

    // IdContrat <> 0: the contract's chain, else the establishment's
    // contracts. Periode "YYYYMM". Every failure comes out as one
    // EQELException "Erreur lors de l'édition des bulletins : ..." and no
    // object.
    static std::unique_ptr<TGestionEditionBulletin> GenererBulletins(const QString& CodeDossier, int IdAdresse,
                                                                     int IdEtablissement, const QString& Periode,
                                                                     int IdContrat,
                                                                     const TOptionsGenerationBulletins& Options);
    // The documents to file (those not yet diffused) generated and their
    // PDFs written into a private folder, nothing stored and nothing
    // written to a base: a validation writes its states between this and
    // DeposerPrepares. A plan or template failure comes out here.
    static std::unique_ptr<TGestionEditionBulletin> PreparerDepot(const QString& CodeDossier, int IdAdresse,
                                                                  int IdEtablissement, const QString& Periode,
                                                                  int IdContrat);
    // The prepared PDFs filed in order, one transaction each; the first
    // failure is raised and the documents after it stay unfiled (their
    // payslips not diffused, so that the next filing takes them).
    void DeposerPrepares();
    // Payslip documents prepared and not yet filed.
    int NbDepotsEnAttente() const;

    TFormPrevisuBulletin& Previsualisation() const { return *FPrevisualisationBulletin; }
    // The window, now the caller's (it frees itself once closed).
    TFormPrevisuBulletin* LibererPrevisualisation();
    // Every document in one PDF of the window's private folder; its path.
    QString ImprimerUnPDF();
    // The payslips alone (an establishment's bundle) in one PDF; its path.
    QString ImprimerUnPDFBulletins();

    // BUL_ID of every payslip document, in document order.
    const QList<int>& ListeBulletins() const { return FListeBulletins; }
    // 0 clarified only, 1 detailed only, 2 both.
    int TypeEdition() const { return FTypeEdition; }
    TEvaluationBulletin& Evaluation() { return FEvaluation; }

    // The filing criteria of every payslip document, in document order.
    const TListeCriteresBulletin& CriteresGED() const { return FCriteresGED; }
    // The document-management tree id of a classification plan code, -1
    // when the supervisor base has none.
    static int RecupKemogedIdDocuments(const QString& PlanClassement);
    // A payslip document filed: its id stored in the payslip's column of
    // its kind (DAA_ID for the clarified one, BUL_DAA_ID_BUL_CLARIFIE for
    // the detailed one, as stored payslips have them) and, with its last
    // document (Dernier), the payslip diffused, in one transaction.
    static void EnregistrerDepot(const QString& CodeDossier, int BulId, const QString& IdDocument, bool Clarifie,
                                 bool Dernier = true);
    static inline const QString MessageSansPlanCourrier = QStringLiteral(
        "Stockage du courrier de reprise en GED impossible: Veuillez paramétrer un plan de classement GED.");
    static inline const QString MessageSansPlan =
        QStringLiteral("Stockage des bulletins en GED impossible: Veuillez paramétrer un plan de classement GED.");

    // The head establishment's monthly DSN waits for the others: it is the
    // company's, payments are sent up by the DSN, and the progress row does
    // not count every other establishment's DSN yet.
    static bool BloquerDSNEtab(const QString& CodeDossier, const QString& Periode, int AdrId, int EtabId);

    // The client file's payslip kind, else the firm's (0 when neither says).
    static int TypeEditionBulletin(const QString& CodeDossier);

    // ---- ISourceChampsBulletin --------------------------------------------------------------
    QString Valeur(const QString& Champ) const override;
    QString Qualification(const QString& PcCode, const QString& Qualification) const override;
    QString CategorieEmploi(const QString& Code) const override;
    QString Convention(const QString& Code) const override;
    QStringList AdresseDossier() const override;
    QString DateEntreeChaine() const override;
    QString DateSortieChaine() const override;
    QString FinPeriode() const override { return FDateFinPeriode; }
    Currency TauxExonere(int Annee, int Mois) const override;
    Currency CumulExonere(int Annee, int Mois, Currency Taux) const override;

private:
    static std::unique_ptr<TGestionEditionBulletin> Generer(const QString& CodeDossier, int IdAdresse,
                                                            int IdEtablissement, const QString& Periode, int IdContrat,
                                                            const TOptionsGenerationBulletins& Options,
                                                            bool DepotDiffere);
    void Charger(int IdEtablissement, const QString& Periode, int IdContrat);
    void ConstruireBulletins(const TOptionsGenerationBulletins& Options);
    // The payslip (and with it its contract, establishment, employee).
    void PositionnerBulletin(int BulId);
    void SurAvantImprimerBulletin(TEditionDocContrat& Document);
    void AjouterCriteres(int BulId, bool Clarifie);
    // The preview's Valider: the contract shown validated behind the wait
    // window, then the caller told.
    void SurValiderBulletinAffiche();
    void ValiderBulletinAffiche();
    // A payslip that ends its contract in its month: the work certificate
    // (when the contract has a model of its kind) and the final pay receipt.
    void AjouterDocumentsSortie(TGroupeBulletin& Groupe, int BulId);
    // The letter of the newest event of the period whose code triggers one.
    void AjouterCourrierReprise(TGroupeBulletin& Groupe, int BulId);
    bool DeclencheCourrier(const QString& CodeEvenement, int Etab) const;
    TFicheSortie FicheSortie() const;
    TEditionCMT& AjouterCMT(TEditionCMT& Document, TTMonCMT Type, std::unique_ptr<TTableFusion> Fusion);
    // Every payslip document printed to a PDF of a private folder (removed
    // with the object, also on failure).
    void PreparerBulletins();
    int LignesParPage(const QString& FichierVEQ);

    QString Portee(const QString& Alias) const;
    std::unique_ptr<TQELMemTable> Table(const QString& Requete, const QString& Index, const QString& Champs,
                                        bool Unique) const;

    std::unique_ptr<TFormPrevisuBulletin> FPrevisualisationBulletin;
    QPointer<TFormPrevisuBulletin> FFenetre;
    QList<int> FListeBulletins;
    int FIdAdresse = 0;
    QString FCodeDossier;
    TQELPaieDossier* FDossier = nullptr;
    QStringList FContrats;
    int FIdEtablissement = 0;
    int FTypeEdition = 0;
    std::unique_ptr<TQELMemTable> FKbmMemTableBulletin, FKbmMemTableEtab, FKbmMemTableContrat, FKbmMemTableSalarie,
        FKbmMemTableDSB, FKbmMemTablePiedBul;
    // The common base's rows the fields read.
    std::map<int, TImpressionRubrique> FRubriques;
    std::map<QString, QString> FConventions, FCategoriesEmploi;
    std::map<std::pair<QString, QString>, QString> FQualifications;
    std::unique_ptr<TQelModuleInfosVariables> FModuleInfosVariables;
    QStringList FAdresseDossier;
    bool FAdresseLue = false;
    // The chains' dates by contract, read once in a run.
    const TDatesChaine& DatesChaine() const;
    mutable std::map<int, TDatesChaine> FDatesChaine;
    std::map<QString, int> FLignesParPage;
    QString FPeriode, FPeriodeGED, FDateDebutPeriode, FDateFinPeriode;
    TListeCriteresBulletin FCriteresGED;
    TEvaluationBulletin FEvaluation;
    bool FDepotDiffere = false;
    int FNoeudDepot = -1;
    int FNoeudCourrier = -1;
    std::unique_ptr<QTemporaryDir> FDossierDepot;
    std::vector<TFichierPDFBulletin> FFichiersDepot;
    std::vector<std::unique_ptr<TTableFusion>> FFusions;
    std::function<void()> FSurValidation;
    // Every letter of the run with its group's label, and their PDFs once
    // prepared for filing.
    struct TCourrier
    {
        TCourrierReprise* Document = nullptr;
        QString LibelleGroupe;
        QString Fichier;
    };
    std::vector<TCourrier> FCourriers;
    size_t FDeposes = 0;
};
