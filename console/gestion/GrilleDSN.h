#pragma once
// The DSN tracking rows of a client file for one period, as its view's DSN
// grid lists them: the latest rows of the period (TGestionDSD), filtered by
// establishment and nature, each with its nature and type labels, a label
// built from the establishment, contract, employee or event it names, its
// comment and what the calculation and sending images of its state are.
//
// The rules and statements live here, without a window: the view's model
// shows the rows, the tests drive them directly. A row naming an
// establishment, contract or employee that the file lacks raises with the
// row's own message; the rows read before it stay in the caller's list.

#include "console/gestion/EntDSD.h"

#include <QList>
#include <QPair>
#include <QString>

#include <vector>

class TQELTable;

// What the DSN grid shows: the check boxes of the natures and the chosen
// establishment (-1: all). Natures that no box names always show.
struct TFiltreGrilleDSN
{
    bool Mensuelle = true;
    bool FinContratUnique = true;
    bool Amorcage = true;
    bool ArretReprise = true;
    int Etablissement = -1;

    bool Retient(int EtabId, TDsdNature Nature) const;
};

struct TLigneGrilleDSN
{
    int Id = 0;
    int Etat = 0;
    int DsnId = 0;
    int EtabId = 0;
    int CttId = 0;
    int EvtsId = 0;
    TDsdNature Nature = dsdnNonDefini;
    // The nature label, " | ", the type label.
    QString LibNature;
    QString LibEtabSalCtt;
    QString Informations;
    QString Champ;
    QString Type;
    // The DSN exists and has been opened once.
    bool Visualisee = false;
    // The row's establishment is the head establishment and reports
    // payments (its label ends on the information image).
    bool PaiementsSiege = false;
};

// The view's four tables of the file's payroll base. The establishments
// and events are positioned by key; the contracts and employees are read
// from the same base in one statement per load (a missing table finds none).
struct TTablesGrilleDSN
{
    TQELTable* Etablissements = nullptr;
    TQELTable* Salaries = nullptr;
    TQELTable* Contrats = nullptr;
    TQELTable* Evenements = nullptr;
};

class TGrilleDSN
{
public:
    TGrilleDSN() = delete;

    // The grid's image numbers (the view's image list).
    static constexpr int ImgDsn = 2;
    static constexpr int ImgErreur = 4;
    static constexpr int ImgValide = 5;
    static constexpr int ImgEnAttente = 6;
    static constexpr int ImgDsnCreee = 13;
    static constexpr int ImgDsnVisualisee = 14;
    static constexpr int ImgInfobulle = 17;
    static constexpr int ImgSablier = 21;
    // The theme's name of an image number, empty for another number.
    static QString NomImage(int Image);

    // The calculation and sending images of a state (-1: none) and their
    // hints (empty: none).
    static int ImageCalcul(int Etat, bool Visualisee);
    static QString BulleCalcul(int Etat, bool Visualisee);
    static int ImageStatut(int Etat);
    static QString BulleStatut(int Etat);
    // The DSN facade's own state for a tracking state, when a DSN is opened.
    static int EtatFacade(int Etat);

    // The rows of Periode "YYYYMM" the filter keeps, appended to Lignes in
    // the order read. The establishments and events are read again first;
    // the contracts and employees the rows name are read once, in one
    // statement each. AdrId is the file's address, for the facade's check
    // of work-stoppage rows.
    static void Charger(const QString& CodeDossier, const QString& Periode, int AdrId, const TFiltreGrilleDSN& Filtre,
                        const TTablesGrilleDSN& Tables, std::vector<TLigneGrilleDSN>& Lignes);

    // The establishment filter's items: "Tous" (-1), then every
    // establishment in table order as label " (" code ")".
    static QList<QPair<QString, int>> ElementsFiltreEtablissements(TQELTable& Etablissements);

    // Whether the establishment is the file's head establishment.
    static bool EstEtablissementSiege(const QString& CodeDossier, int EtabId);
    // The data-seeding rows of the period waiting for validation (states
    // 30 to 50); the button "Générer les DSN ADV" shows when there is one.
    static QList<int> DsnAmorcageAValider(const QString& CodeDossier, const QString& Periode);
};
