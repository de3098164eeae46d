#pragma once
// The stand-in control tool's rules, one set per phase of the norm, shared
// by the control of a stored DSN and the control of a DSN file: both hand
// it the declaration as a tree of blocks holding the rubrics' values in the
// file's form (StructureFichierDsn.h), and get back its messages.
//
// What the rules read: the rubric definitions (DSN_CONTROLE) and the value
// lists (LISTE_DSN) of the phase, from the common base, once per set.
// What they check, block by block:
// - a rubric whose usage is mandatory for the declaration's nature is there,
//   one whose usage is forbidden is not;
// - a value's length lies within the definition's bounds (0 = no bound);
//   a number is a number, a date a real date (also every rubric the file
//   writes as a date or a month), a coded value one of its list's for the
//   phase (a list without a row for the phase is not judged);
// - the keys of the NIR (employee, change of employee), the SIREN
//   (company, sender, fee beneficiary) and the SIRET (work place, payer,
//   subrogating centre), and the establishment's and the sender's SIRET
//   being their SIREN and their NIC, in the words of ReglesDsn.h;
// - a slip's declared total (S21.G00.22.005) is the sum of its aggregated
//   contributions (S21.G00.23.005), an OPS payment's amount
//   (S21.G00.20.005) the sum of its components (S21.G00.55.001) when it
//   has any; amounts to the cent.
// The natures' usages: "01" monthly, "02" work stoppage, "04" and "07" end
// of contract, "05" return to work, "06" seeding; another nature ("08")
// has no usage to check.

#include "dsn/bridge/standin/fichier/BlocControle.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class TAccesDonneesDsn;

// One message: the rubric path, the record, 0 error, 1 warning, 2
// information, the text; for a file, the line (from 0) of the rubric or of
// its block.
struct TMessageControle
{
    QString Segment;
    qint64 CibleId = 0;
    int TypeMsg = 0;
    QString Msg;
    int Ligne = -1;

    bool operator==(const TMessageControle&) const = default;
};

class TReglesControleDsn
{
public:
    enum TType
    {
        Erreur = 0,
        Avertissement = 1,
        Information = 2
    };

    // The phase of the norm the component's files are written in: the one
    // their control applies.
    static constexpr int PhaseFichier = 3;

    // The version of the rules of a phase (1 to 3); raises
    // System.ArgumentOutOfRangeException for another phase.
    static int VersionControleur(int Phase);

    // Reads the phase's definitions and lists; Acces connected to the common
    // base. Raises as VersionControleur for an unknown phase.
    TReglesControleDsn(TAccesDonneesDsn& Acces, int Phase);

    int Phase() const { return FPhase; }

    // The messages of the tree, block after block in the tree's order.
    QList<TMessageControle> Controler(const TBlocControle& Racine, const QString& Nature) const;
    // The errors of a file's tree (rooted at S10.G00.00), "Ligne <n> : ..."
    // (lines from 1), for its declaration's nature (S20.G00.05.001), added
    // to Erreurs: those past its cap are only counted.
    void ErreursFichier(const TBlocControle& Racine, TErreursBornees& Erreurs) const;

    // Two amounts equal to the cent.
    static bool MontantsEgaux(double A, double B);
    // An amount as a message shows it: a point and two decimals.
    static QString TexteMontant(double Montant);

private:
    struct TDefinition
    {
        QString Segment;
        QString Lib;
        QString Usage;
        QString Nature;
        QString Datatype;
        int LgMin = 0;
        int LgMax = 0;
    };

    // The messages kept, at most Max; Total counts them all.
    struct TSortie
    {
        QList<TMessageControle>& Messages;
        qsizetype Max = 0;
        qsizetype Total = 0;

        void append(TMessageControle Message)
        {
            ++Total;
            if (Messages.size() < Max)
                Messages.append(std::move(Message));
        }
    };

    void ControlerBloc(const TBlocControle& Bloc, const QList<const TBlocControle*>& Parents, int Usage,
                       TSortie& Sortie) const;
    void ControlerValeur(const TBlocControle& Bloc, const QString& Rubrique, const QString& Valeur,
                         const TDefinition* Definition, const QList<const TBlocControle*>& Parents,
                         TSortie& Sortie) const;
    void ControlerTotaux(const TBlocControle& Bloc, TSortie& Sortie) const;
    void Parcourir(const TBlocControle& Bloc, QList<const TBlocControle*>& Parents, int Usage, TSortie& Sortie) const;

    int FPhase = 0;
    // By block ("S21.G00.30"), in rubric order.
    QHash<QString, std::vector<TDefinition>> FDefinitions;
    // By list name, the values of the phase.
    QHash<QString, QSet<QString>> FListes;
};
