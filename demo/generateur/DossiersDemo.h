#pragma once
// The demo firm's client files, drawn once from the seed and shared by
// every part of a run: the directory part files them in the
// client-management base under these codes and address ids, the payroll
// part gives each of them its payroll data, so that both agree.

#include <QString>

#include <cstdint>
#include <vector>

struct TOptionsDemo
{
    std::uint64_t Graine = 1;
    int NbDossiers = 2;
    // Client files that get a payroll base (the first ones); the others
    // have only their directory record and progress rows. -1: all.
    int NbDossiersPaie = -1;
    int NbSalaries = 8;
    // Client files with a payroll base that get a DSN base and their
    // declarations besides DOS001 (the next ones).
    int NbDossiersDsn = 0;
    int NbPeriodes = 3;
    // The open period, "YYYYMM"; the others come before it.
    QString PeriodeOuverte = QStringLiteral("202403");
    // Put before every base name (tests, several demos on one server).
    QString Prefixe;
    // Folder of the structure files.
    QString DossierStructures;
    // The document store's folder (the stand-in's setting DossierGed);
    // empty: the plans only, no filed documents.
    QString DossierGed;
    // The report folder the console reads (payslip templates, default
    // document models); empty: none written.
    QString DossierEtats;
    // The collaborators' password in the directory (stored hashed) and the
    // password of the system account (stored encrypted).
    QString MotDePasseCollaborateurs = QStringLiteral("demo");
    QString MotDePasseSysteme = QStringLiteral("qelsys-demo");
};

struct TEtablissementDemo
{
    int Id = 0;
    bool Siege = false;
    QString Nom;
    QString Nic;
    QString Adresse;
    QString CodePostal;
    QString Ville;
};

// A bank of a client file in the directory, with a valid IBAN and its BIC.
// The payroll base links its establishments to the bank's relation id;
// RUM holds the six-digit emitter number the bank files carry.
struct TBanqueDemo
{
    int Id = 0;    // BQ_ID, unique over the directory
    int Ordre = 0; // from 1
    QString Iban, Bic;
    qint64 RelationId = 0;
    QString Rum;
};

struct TDossierDemo
{
    int Index = 0; // from 0
    QString Code;  // "DOS001"
    int AdrId = 0; // address id of the directory record
    QString RaisonSociale;
    QString Siren;
    bool AvecPaie = false;
    std::vector<TEtablissementDemo> Etablissements;
    // The file's banks: the directory lists them, the payroll base links
    // its establishments to them. DOS001 has two, DOS003 none.
    std::vector<TBanqueDemo> Banques;
};

// The address id of an establishment in the file's payroll base: the
// file's own for its company establishment, which the client-file view
// keeps in step with the directory record of that id; none (0, as a DSN
// import writes it) for every other one, which keeps its own name, SIREN
// and NIC.
int AdrIdEtablissement(const TDossierDemo& D, bool Siege);

// DOS001's first bank: a relation id above 2^31 and an account holding letters.
constexpr qint64 RelationPremiereBanqueDemo = (qint64(1) << 31) + 4242;
qint64 RelationBanqueDemo(int BqId);
// The six-digit emitter number of a bank.
QString EmetteurBanqueDemo(int BqId);
// A French IBAN whose account's first two digits become letters (0 -> A,
// 1 -> B ...), both keys computed again; letters already there stay, so a
// second pass changes nothing. Any other text comes back as it was.
QString IbanAvecLettresDemo(const QString& Iban);

// The periods of the run, oldest first, the open one last.
std::vector<QString> PeriodesDemo(const TOptionsDemo& Options);
// The client files of the run. DOS001 has two establishments, DOS002 one.
std::vector<TDossierDemo> DossiersDemo(const TOptionsDemo& Options);
