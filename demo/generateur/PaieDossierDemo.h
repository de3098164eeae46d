#pragma once
// The payroll data of one client file, drawn from the seed before anything
// is written: establishments, employees, contracts, per-period tracking
// rows, payslips with their lines, DSN tracking rows with their chains,
// headcounts, maintained reference values, and the progress counters
// computed from those rows the way the console computes them.

#include "demo/generateur/AleaDemo.h"
#include "demo/generateur/DossiersDemo.h"

#include <QString>

#include <vector>

struct TSalarieDemo
{
    int Id = 0;
    QString Matricule, Nom, Prenom, Civilite, Nir, DateNaissance, Iban, Bic, Adresse, CodePostal, Ville;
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
};

// One payslip line: amounts in ten-thousandths.
struct TLigneDemo
{
    int Id = 0;
    int RubId = 0;
    QString Libelle;
    qint64 Mt[6] = {0, 0, 0, 0, 0, 0};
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

struct TPaieDossierDemo
{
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

// The rubrics the payslip lines use: id and label.
struct TRubriqueDemo
{
    int Id;
    const char* Libelle;
    // Rate in percent (amount = base x rate / 100), else amount = base x rate.
    bool Pourcentage;
};
const std::vector<TRubriqueDemo>& RubriquesDemo();
// The social-security ceiling of a year, in euros.
int PlafondDemo(int Annee);

// Everything of one client file with a payroll base.
TPaieDossierDemo GenererPaieDossier(const TDossierDemo& Dossier, const std::vector<QString>& Periodes,
                                    const TOptionsDemo& Options);
// Progress rows of a client file without payroll base: plausible counters,
// with no rows to count them from.
std::vector<TAvancementDemo> AvancementSansPaie(const TDossierDemo& Dossier, const std::vector<QString>& Periodes,
                                                const TOptionsDemo& Options);
