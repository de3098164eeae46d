#pragma once
// The declarations of a client file made from its payroll data, stored
// through the stand-in's data access, for the demo: where the seeded builder
// (ConstructeurDeclarationDsn.h) makes values up, this one declares what the
// payroll base holds, so that the declaration window shows the file's own
// establishments, employees, contracts and payslips.
//
// - The file's master rows (establishments, company, work places, organisms
//   and their contracts, banks, employees, contracts, work stoppages) are
//   made once: a second call finds them by their key (establishment NIC,
//   employee code, contract number, a stoppage's employee and last worked
//   day) and adds only the declarations asked.
// - A monthly declaration (nature 01) holds every block kind of the tree:
//   contacts, recipient, tax blocks, fees, organisms of types 14, 1, 9 and
//   10 with their contract links, the URSSAF slip whose aggregated
//   contributions add up the employees' individual ones, OPS payments (the
//   URSSAF one is the slip's total, a type 9 one the sum of its
//   components), and for each contract present in the month of the
//   establishment its declared employee and contract with their sub-blocks
//   (the work stoppages that meet the month among them) and one payment per
//   payslip, whose net paid is the payslip's net. Its first employee holds
//   free shares (title type 87); his first contract's AGIRC-ARRCO
//   affiliation ("RETA") carries a wrongful affiliation ("IRCANTEC").
// - A declaration with entries (Saisies) also holds a contract's change of
//   work place and leaves its last contract out of the file (Inclure).
// - An event declaration (04, 05, 02, 07, 08) declares its contract's
//   employee; a stoppage or return carries its stoppage (with part-time
//   lines), an end of contract its end, notice and last payment.
// - The reference lists go to the common base once per key: each rubric's
//   definition in phases 2 and 3, the value lists and the personnel type
//   codes handed over.
//
// Rows are written in a fixed order, so the same data gives the same rows
// and ids. Failures of the data access go through unchanged; rows stored
// until then stay.

#include <QList>
#include <QMap>
#include <QString>

#include <vector>

class TAccesDonneesDsn;

struct TEtablissementPaieDsn
{
    qint64 Id = 0; // the payroll base's
    QString Nic, Nom, Adresse, CodePostal, Ville;
    bool Siege = false;
};

struct TSalariePaieDsn
{
    qint64 Id = 0;
    QString Code, NomFam, Prenom, Civilite, Nir, NaissanceDate, Adresse, CodePostal, Ville;
};

struct TContratPaieDsn
{
    qint64 Id = 0, SalarieId = 0, EtablissementId = 0, PrecedentId = 0;
    // Dates "YYYYMMDD", DateFin empty while it runs.
    QString DateDeb, DateFin, Nature, DispositifPublic, MotifFin, Emploi;
};

// One contribution of a payslip, in euros.
struct TCotisationPaieDsn
{
    // The base's code (S21.G00.78.001), the individual contribution's
    // (S21.G00.81.001) and the aggregated one's (S21.G00.23.001).
    QString CodeBase, CodeIndividuel, CodeAgrege;
    double Base = 0, TauxSal = 0, MontantSal = 0, TauxPat = 0, MontantPat = 0;
};

struct TBulletinPaieDsn
{
    qint64 ContratId = 0;
    QString Periode, DateDeb, DateFin;
    double Heures = 0, SalaireBase = 0, Brut = 0, Net = 0;
    std::vector<TCotisationPaieDsn> Cotisations;
};

struct TEvenementPaieDsn
{
    qint64 Id = 0, ContratId = 0;
    QString DernierJour, Fin;
};

struct TOrganismePaieDsn
{
    QString Libelle;
    int Type = 0; // organism type code, 1 to 21
    QString Reference; // empty: no contract with the body (the tax office)
    QString OpsId;     // its social protection organism identifier, else "OPS<rank>"
};

// One OPS payment of a declaration.
struct TVersementOpsPaieDsn
{
    int Organisme = 0; // index in TDossierPaieDsn::Organismes
    double Calcule = 0; // ignored for type 14: the slip's total
    QString Saisi;      // entered amount ("1300,00") or empty
};

struct TDeclarationPaieDsn
{
    // The id the tracking row names; the header gets exactly this id.
    qint64 Id = 0;
    QString Nature = QStringLiteral("01");
    QString Type = QStringLiteral("01");
    QString Periode; // "YYYYMM"
    qint32 Etat = 10;
    qint32 Phase = 3;
    qint64 EtablissementId = 0; // payroll
    qint64 ContratId = 0;       // payroll; event declarations
    qint64 EvenementId = 0;     // payroll; stoppages and returns
    qint64 LieeId = 0;          // the header it replaces or answers
    QString Champ = QStringLiteral("01"), Depot = QStringLiteral("01");
    // Control results of the three kinds on several blocks.
    bool Controles = false;
    // Besides, errors and warnings as many as the tracking row announces.
    int Erreurs = 0, Avertissements = 0;
    // Entered values over produced ones, and one excluded line.
    bool Saisies = false;
    std::vector<TVersementOpsPaieDsn> Ops;
};

struct TDossierPaieDsn
{
    QString Siren, RaisonSociale;
    std::vector<TEtablissementPaieDsn> Etablissements;
    std::vector<TSalariePaieDsn> Salaries;
    std::vector<TContratPaieDsn> Contrats;
    std::vector<TBulletinPaieDsn> Bulletins;
    std::vector<TEvenementPaieDsn> Evenements;
    std::vector<TOrganismePaieDsn> Organismes;
};

// The common base's reference lists.
struct TRubriqueReferenceDsn
{
    QString Segment, Datatype, Libelle;
    QString Nature = QStringLiteral("X"); // X text, N number, D date
    qint32 LgMin = 0, LgMax = 0;
};
struct TValeurReferenceDsn
{
    QString Datatype, Valeur, Libelle;
};
struct TCodeTypePersReferenceDsn
{
    QString Code, Format, Libelle;
};
struct TReferencesDsn
{
    std::vector<TRubriqueReferenceDsn> Rubriques;
    std::vector<TValeurReferenceDsn> Valeurs;
    std::vector<TCodeTypePersReferenceDsn> CodesTypePers;
};

struct TDossierDsnConstruit
{
    // Header id by declaration, in the order asked.
    QList<qint64> DsnIds;
    // Rows stored by table name.
    QMap<QString, int> Lignes;
};

class TConstructeurDossierDsn
{
public:
    TConstructeurDossierDsn() = delete;

    // Acces: connected to both bases. Raises std::logic_error when a
    // header's id is already taken by another header.
    static TDossierDsnConstruit Construire(TAccesDonneesDsn& Acces, const TDossierPaieDsn& Dossier,
                                           const std::vector<TDeclarationPaieDsn>& Declarations);
    // Rows of phases 2 and 3 whose key is not stored yet; answers how many.
    static int ConstruireReferences(TAccesDonneesDsn& Acces, const TReferencesDsn& References);
};
