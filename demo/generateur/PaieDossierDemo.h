#pragma once
// The payroll data of one client file, drawn from the seed before anything
// is written: establishments, employees, contracts, per-period tracking
// rows, payslips with their lines, DSN tracking rows with their chains,
// headcounts, maintained reference values, and the progress counters
// computed from those rows the way the console computes them.

#include "demo/generateur/AleaDemo.h"
#include "demo/generateur/DossiersDemo.h"
#include "foundation/runtime/SysUtils.h"

#include <QList>
#include <QString>

#include <map>
#include <tuple>
#include <vector>

struct TSalarieDemo
{
    int Id = 0;
    QString Matricule, Nom, NomUsage, Prenom, Civilite, Nir, DateNaissance, Iban, Bic, Adresse, CodePostal, Ville;
    // "01" transfer, "02" cheque, "03" cash.
    QString Reglement;
};

struct TContratDemo
{
    int Id = 0;
    int SalId = 0;
    int EtabId = 0;
    int ActPrec = 0;
    QString Entree, Sortie, MotifFin, Nature, DispositifPublic, Emploi;
    int Etat = 0;
    bool Rappele = false;
    qint64 TauxHoraire = 0; // hundredths of a euro
    // Job category (CATEG_EMPLOI code) and service or team (SERVICE row).
    QString Categorie;
    int SerId = 0;
    // Payroll profile and complementary compulsory scheme, which the
    // contribution slips read.
    QString Profil, RegimeComplementaire;
    // One of the charges tables' cases (CasChargesDemo, from 1), 0: none.
    int CasCharges = 0;
};

// The cases the charges tables show, each an employee of its own in the
// second client file, so that no other employee's payslip changes: the
// profiles and schemes the slip codes hang on, an exempted base, a company
// officer, an establishment in Moselle whose contracts pay the local
// apprenticeship taxes and the mobility contributions of its commune.
struct TCasChargesDemo
{
    const char* Matricule;
    const char* Nom;
    const char* Prenom;
    bool Femme;
    bool Moselle; // in the Moselle establishment, else in the file's first
    const char* Profil;
    const char* Regime;
    const char* Dispositif;
    const char* Nature;
    const char* Emploi;
    qint64 TauxHoraire;      // hundredths of a euro
    bool BaseExoneree;       // a line 4995, the apprentice's exempted base
    bool Vrp;                // lines 2103 and 2105
    bool Ligne2584;          // lines 2584 and 2585
    bool TaxesApprentissage; // lines 4921 and 4976 (every Moselle contract too)
};
const std::vector<TCasChargesDemo>& CasChargesDemo();
// The case (from 1) of an employee's registration number, 0: none.
int CasChargesDemoDeMatricule(const QString& Matricule);
// The Moselle establishment's commune and postcode.
inline constexpr const char* CodeInseeMoselleDemo = "57463";
inline constexpr const char* CodePostalMoselleDemo = "57000";

// One payslip line: amounts LB_R_MT_1 to LB_R_MT_10 in ten-thousandths.
struct TLigneDemo
{
    int Id = 0;
    int RubId = 0;
    QString Libelle;
    qint64 Mt[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int AffId = 0; // the contract's affiliation the line is paid to, 0: none
};

struct TBulletinDemo
{
    int Id = 0;
    int CttId = 0;
    QString Periode, DateDeb, DateFin;
    int Etat = 0;
    std::vector<TLigneDemo> Lignes;
};

// Tracking row of a contract in a period.
struct TSuiviDemo
{
    int Id = 0;
    QString Periode;
    int CttId = 0;
    int BulId = 0;
    int Etat = 0;
    QString DateValidation, DateVirement, DateDiffusion;
};

struct TDsnDemo
{
    int Id = 0;
    int EtabId = 0, CttId = 0, EvtsId = 0, DsnId = 0, Etat = 0, DsnLieeId = 0;
    QString Periode, Nature, Champ, Type, Depot, Commentaire;
    bool Visualisee = false;
};

struct TValeurRefDemo
{
    int RefId = 0;
    QString Periode;
    int CttId = 0, SalId = 0;
    QString Valeur, Libelle, DateDeb, DateFin;
    bool Maintien = false;
};

struct TEffectifDemo
{
    int EtabId = 0;
    QString Cle; // the year "YYYY" or the period "YYYYMM"
    int Valeur = 0;
};

struct TEvenementDemo
{
    int Id = 0;
    int CttId = 0;
    QString DateFin;
    QString DernierJour;
};

struct TAvancementDemo
{
    QString Periode;
    bool EnCours = false;
    int NbSal = 0, NbBulTotal = 0, NbBulCalc = 0, NbBulValid = 0, NbBulVir = 0, NbDsnAccepter = 0, NbDsnTotal = 0;
};

// The rubrics of the demo's payslips, as the common base's RUBRIQUE holds
// them. Type of charge: "1" tenth rule, "2" maintenance, "" neither.
struct TRubriqueDemo
{
    int Id;
    const char* Libelle;
    bool Imprimer;
    bool Gras;
    const char* TypeCharge;
    bool SaisieTauxSal; // the rate is entered on the payslip
};
const std::vector<TRubriqueDemo>& RubriquesDemo();
// The rubrics a payslip of the demo may carry and the earlier demos' ones:
// what an update deletes before writing the payslip lines again.
QList<int> RubriquesLignesDemo();
// The families of the rubrics (FAMILLE_RUBRIQUE rows: rubric, family, value).
struct TFamilleRubriqueDemo
{
    int Rub;
    const char* Famille;
    const char* Valeur;
};
const std::vector<TFamilleRubriqueDemo>& FamillesRubriquesDemo();
// The social-security ceiling of a year, in euros.
int PlafondDemo(int Annee);
// The monthly minimum wage of a year (151.67 hours).
Currency SmicDemo(int Annee);

// Running sums of one contract over the calendar year, for the cumulative
// lines.
struct TCumulsDemo
{
    int Annee = 0;
    qint64 Pied[8] = {0, 0, 0, 0, 0, 0, 0, 0}; // the net line's first eight amounts
    qint64 Impot = 0;                          // withholding tax
};

// The contract's affiliations by kind of body (AFF_ID, 0: none).
struct TAffiliationsDemo
{
    int Urssaf = 0, Retraite = 0, Impots = 0, Prevoyance = 0;
};

// The payslip lines of a contract for a period: pay elements, gross,
// contributions, net, paid leave, and its cumulative lines; Cumuls carries
// the running sums from one period to the next. Drawn from the contract
// alone (ids, entry date, hourly rate), so that an update of an earlier demo
// writes the same lines as a fresh one.
std::vector<TLigneDemo> LignesBulletinDemo(const TContratDemo& Contrat, const QString& Periode, TCumulsDemo& Cumuls,
                                           const TAffiliationsDemo& Affiliations);

// The tracking state of the Rang-th contract present in the open period
// (from 0): validated, calculated, to calculate, not started, in turn.
int EtatOuvertDemo(int Rang);

// The paid-leave cases a few contracts show, by contract id alone so that an
// update writes them again: no daily cost of year N (no line 9007); the
// daily costs stored after the days (the lines 9006 to 9008 last); two days
// of year N-1 taken beyond those acquired, from October on (a negative N-1
// balance). One contract in six each, so that every client file has them.
bool SansCoutCongesNDemo(int CttId);
bool CoutsCongesApresJoursDemo(int CttId);
bool CongesNM1DepassesDemo(int CttId);

// What the editions' filters and name columns select by, from ids alone so
// that an update writes them again: the usage name of every fourth employee
// (empty for the others); a contract's job category, cadres every third
// contract; its service or team, one of SERVICE's rows but the whole
// production service; the services and teams, and the categories with
// their labels.
QString NomUsageDemo(int SalId);
QString CategorieDemo(int CttId);
int ServiceDemo(int CttId);
struct TServiceDemo
{
    int Id;
    const char* Service;
    const char* Equipe;
};
const std::vector<TServiceDemo>& ServicesDemo();
const std::vector<std::pair<const char*, const char*>>& CategoriesDemo();
// The employees' accounts as the client-management component relates them
// (BANQUE rows: BQ_CLT_ID, SAL_ID): one per employee paid by transfer, two
// for the first of them. The relation ids lie in a range of their own (the
// files' banks are numbered from 1).
std::vector<std::pair<qint64, int>> BanquesSalariesDemo(const std::vector<TSalarieDemo>& Salaries);

// The advance paid during the month (positive), read from the payslip's
// line 6900; zero when the payslip has none.
qint64 AcompteDemo(const std::vector<TLigneDemo>& Lignes);

// The reference value of an advance (141), as the transfers read it: the
// period's amount in euros with two decimals and a point.
TValeurRefDemo ValeurAcompteDemo(const QString& Periode, int CttId, int SalId, qint64 Acompte);
constexpr int RefAcompteDemo = 141;
// DOS001's open month also pays advances by transfer: the first contracts
// (by id) of employees paid by transfer with an IBAN and a BIC, that have no
// advance from their payslip, get this one, until there are that many.
constexpr int NbAcomptesOuvertsDemo = 3;
constexpr qint64 AcompteOuvertDemo = 2000000; // 200.00

// The BIC of one of the demo's banks, by its French bank code; the first
// bank's for a code the demo does not use.
QString BicDemo(const QString& CodeBanque);

// DOS001's employees whose bank details show what the transfers must read:
// an account holding letters, and no BIC (both paid by transfer).
constexpr int SalarieIbanLettresDemo = 7;
constexpr int SalarieSansBicDemo = 8;

// An IBAN whose check digits hold: Iban itself when they do; else, from an
// earlier demo's text, the French bank, branch and account kept where they
// read, the keys computed again; else an account drawn from Id.
QString IbanDemoValide(const QString& Iban, int Id);

// The social bodies and memberships of a client file.
struct TOrganismeDemo
{
    int Id = 0;
    int Type = 0; // 14 URSSAF, 1 AGIRC-ARRCO, 10 DGFiP, 9 provident or mutual body
    QString Code, Libelle, Siret, CodePostal, Ville;
};
struct TAdhesionDemo
{
    int Id = 0;
    int OrgId = 0;
    QString Libelle, Reference;
    std::vector<int> Etablissements;
};
struct TAffiliationDemo
{
    int Id = 0;
    int AdhId = 0;
    int CttId = 0;
};
struct TAdhesionsDemo
{
    std::vector<TOrganismeDemo> Organismes;
    std::vector<TAdhesionDemo> Adhesions;
    std::vector<TAffiliationDemo> Affiliations;
    std::vector<std::pair<int, int>> LignesAdhesion;      // AL_ID, ADH_ID
    std::vector<std::tuple<int, int, int>> LignesContrat; // CAL_ID, AL_ID, CTT_ID
    // The affiliations of every contract, by kind of body.
    std::map<int, TAffiliationsDemo> ParContrat() const;
};
// Per establishment a URSSAF body and membership; one AGIRC-ARRCO, one tax
// office and one provident membership covering every establishment; every
// contract affiliated under each membership of its establishment.
TAdhesionsDemo AdhesionsDemo(const std::vector<std::pair<int, QString>>& Etablissements, // id, postcode
                             const std::vector<TContratDemo>& Contrats);

struct TPaieDossierDemo
{
    TAdhesionsDemo Adhesions;
    std::vector<std::pair<qint64, int>> BanquesEtablissements; // BQ_CLT_ID (the relation id), ETAB_ID
    std::vector<std::pair<qint64, int>> BanquesSalaries;       // BQ_CLT_ID, SAL_ID
    std::vector<TSalarieDemo> Salaries;
    std::vector<TContratDemo> Contrats;
    std::vector<TBulletinDemo> Bulletins;
    std::vector<TSuiviDemo> Suivis;
    std::vector<std::pair<int, QString>> BulletinsAnnules; // contract, period
    std::vector<TDsnDemo> Dsn;
    std::vector<TValeurRefDemo> ValeursRef;
    std::vector<TEvenementDemo> Evenements;
    std::vector<TEffectifDemo> EffectifsMensuels;
    std::vector<TEffectifDemo> EffectifsAnnuels;
    std::vector<TAvancementDemo> Avancement;
};

// Everything of one client file with a payroll base.
TPaieDossierDemo GenererPaieDossier(const TDossierDemo& Dossier, const std::vector<QString>& Periodes,
                                    const TOptionsDemo& Options);
// Progress rows of a client file without payroll base: plausible counters,
// with no rows to count them from.
std::vector<TAvancementDemo> AvancementSansPaie(const TDossierDemo& Dossier, const std::vector<QString>& Periodes,
                                                const TOptionsDemo& Options);
