#pragma once
// The employees and payslips of a client file for one period, as its view's
// grid lists them: every establishment of the file (in the order of its
// primary key), each followed by one row per contract chain that has a
// payslip tracking row in the period, with the payslip state, the
// validation and transfer dates and the comments. A contract that continues
// the one above it (its previous activity) adds itself to that row rather
// than making one of its own.
//
// The statement and the rules live here, without a window: the view's model
// shows the rows, the tests drive them directly. Dates stay "YYYYMMDD" in
// the rows; the model formats them when a cell is asked for.

#include <QSet>
#include <QString>

#include <vector>

// The payslip states a row can be filtered on.
enum class TFiltreBulletins
{
    Tous,
    EnErreur,
    Calcules,
    Valides
};

struct TLigneGrilleSalaries
{
    // An establishment row stands over its contract rows.
    bool Etablissement = false;
    int EtabId = 0;
    // The employee's code, or the establishment's label.
    QString Matricule;
    QString Salarie;
    QString Emploi;
    // "YYYYMMDD"; empty where the cell shows nothing.
    QString DateEntree;
    QString DateSortie;
    QString DateValidation;
    QString DateVirement;
    QString Informations;
    qint64 CttId = 0;
    qint64 BulId = 0;
    // The tracking row (0 on an establishment row).
    qint64 DsbId = 0;
    qint64 SalId = 0;
    int NbBul = 0;
    int BulEtat = 0;
    bool BulVu = false;
    bool Rappele = false;
    // 1 when the contract's document exists in the document store.
    int EtatContrat = 0;
    // The grid's image numbers (TGrilleSalaries::Img...), -1 for none.
    int ImageMatricule = -1;
    int ImageCalcul = -1;
    int ImageVoir = -1;
    int ImageValid = -1;
    int ImageVirement = -1;
    int ImageDateEntree = -1;
    // The establishment row's place among the rows: a row and its
    // establishment share it.
    int Groupe = 0;
};

struct TGrilleSalariesChargee
{
    std::vector<TLigneGrilleSalaries> Lignes;
    // Whether a row shows an entry date, an exit date: the columns show
    // only then.
    bool AvecDateEntree = false;
    bool AvecDateSortie = false;
};

class TGrilleSalaries
{
public:
    TGrilleSalaries() = delete;

    // The grid's image numbers.
    static constexpr int ImgPrevisualisation = 0;
    static constexpr int ImgEtablissement = 1;
    static constexpr int ImgSalariePresent = 3;
    static constexpr int ImgErreurCalcul = 4;
    static constexpr int ImgValide = 5;
    static constexpr int ImgEnAttente = 6;
    static constexpr int ImgValiderBulletins = 7;
    static constexpr int ImgVirement = 8;
    static constexpr int ImgNoeudMoins = 11;
    static constexpr int ImgNoeudPlus = 12;
    static constexpr int ImgEntreeSortie = 15;
    static constexpr int ImgSalarieSorti = 16;
    static constexpr int ImgSablier = 21;
    static constexpr int ImgMiseAJour = 23;
    // The theme's name of an image number, empty for another number.
    static QString NomImage(int Image);

    // What follows "having BUL_ETAT" for the filter.
    static QString Condition(TFiltreBulletins Filtre);
    // A date "YYYYMMDD" as the grid shows it ("dd/mm/yyyy"), empty for an
    // empty text; a text that is no date is shown as it is.
    static QString DateAffichee(const QString& Date);

    // The rows of Periode "YYYYMM". PeriodeEnCoursDossier marks recalled
    // contracts on the open period; ContratsAvecDocument are the contracts
    // whose document the store holds.
    static TGrilleSalariesChargee Charger(const QString& CodeDossier, const QString& Periode, TFiltreBulletins Filtre,
                                          const QString& PeriodeEnCoursDossier,
                                          const QSet<qint64>& ContratsAvecDocument);
};
