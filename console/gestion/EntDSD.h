#pragma once
// One DSN tracking row of a client file's payroll base
// (donnees_zovivivazud_dsn) as a plain object, with the code tables of its
// enumerations and the labels of their codes from the common payroll base.
//
// A code is the two-character text stored in the row; a code that no table
// entry holds reads as 0. The blocking flag DSD_B_BLOQUER_CALCUL is no field:
// every write passes it.

#include <QString>

class TDataSet;

// Stored values; any value from 0 to 120 is kept as read.
enum TDsdEtat : int
{
    dsdeNonDefini = 0,
    dsdeCalculDemande = 10,
    dsdeErreurCalcul = 20,
    dsdeCalculee = 30,
    dsdeControleeErreurs = 40,
    dsdeControleeAverts = 50,
    dsdeValidee = 60,
    dsdeGenerationEnCours = 70,
    dsdeGeneree80 = 80,
    dsdeGeneree = 90,
    dsdeGeneree100 = 100,
    dsdeRefusee = 110,
    dsdeAcceptee = 120
};

// The value is the code's number ("01" for 1).
enum TDsdNature : int
{
    dsdnNonDefini = 0,
    dsdnMensuelle = 1,
    dsdnFinContrat = 2,
    dsdn03 = 3,
    dsdnArretTravail = 4,
    dsdnRepriseTravail = 5,
    dsdn06 = 6,
    dsdnFinContratUnique = 7,
    dsdnAmorcage = 8
};

class TEntDSD
{
public:
    enum TDsdType : int
    {
        dsdtNonDefini,
        dsdtNormale,
        dsdtNormaleSansIndiv,
        dsdtAnnuleEtRemplace,
        dsdtAnnule,
        dsdtAnnuleEtRemplaceSansIndiv
    };
    enum TDsdChamp : int
    {
        dsdcNonDefini,
        dsdcTotale,
        dsdcPartielleAgri,
        dsdcPartielleGene
    };
    enum TDsdPointDepot : int
    {
        dsdpdNonDefini,
        dsdpdURSSAF,
        dsdpdMSA
    };
    enum TDsdEvtDecl : int
    {
        dsdevNonDefini,
        dsdevEmbauche,
        dsdevMutation,
        dsdevFinDisp,
        dsdevChangeParam,
        dsdevTransEnsemblePop,
        dsdevAppelTxPAS,
        dsdevChangeTiersDecl
    };

    // Every field zero or empty.
    TEntDSD() = default;
    TEntDSD(int IdEtab, int IdCtt, int IdEvt, const QString& PeriodeDsn, TDsdNature NatureDsn, TDsdChamp ChampDsn,
            TDsdType TypeDsn, TDsdPointDepot PointDepot, TDsdEvtDecl EvtDecl, const QString& DernierSiretConnu,
            int IdDsnLiee);
    // From the current row; EQELException without a dataset.
    explicit TEntDSD(TDataSet* Enreg);

    void InitialiserProps() { *this = TEntDSD(); }
    void ChargerPropsDepuisEnreg(TDataSet* Enreg);
    // The row's columns but the blocking flag, the event code and the SIRET
    // written into the current row, which must be in edit or insert state.
    TDataSet* ChargerEnregDepuisProps(TDataSet* Enreg) const;

    // The fields, as the row holds them.
    int Id = 0;
    int IdEtab = 0;
    int IdCtt = 0;
    int IdEvt = 0;
    int IdDsn = 0;
    QString PeriodeDsn;
    TDsdEtat Etat = dsdeNonDefini;
    TDsdNature NatureDsn = dsdnNonDefini;
    TDsdChamp ChampDsn = dsdcNonDefini;
    TDsdType TypeDsn = dsdtNonDefini;
    TDsdPointDepot PointDepot = dsdpdNonDefini;
    int IdDsnLiee = 0;
    QString Commentaire;
    bool Visualisee = false;
    TDsdEvtDecl EvtDecl = dsdevNonDefini;
    QString DernierSiretConnu;

    QString CodeNatureDsn() const { return CodeNature(NatureDsn); }
    QString CodeChampDsn() const { return CodeChamp(ChampDsn); }
    QString CodeTypeDsn() const { return CodeType(TypeDsn); }
    QString CodePointDepot() const { return CodeDepot(PointDepot); }
    QString CodeEvtDecl() const { return CodeEvt(EvtDecl); }
    // Labels from the common payroll base (see ObtenirLibelle...).
    QString LibNatureDsn() const { return ObtenirLibelleNatureDepuisCode(CodeNatureDsn()); }
    QString LibChampDsn() const { return ObtenirLibelleChampDepuisCode(CodeChampDsn()); }
    QString LibTypeDsn() const { return ObtenirLibelleTypeDepuisCode(CodeTypeDsn()); }

    // The code tables, both ways.
    static QString CodeNature(TDsdNature Nature);
    static QString CodeChamp(TDsdChamp Champ);
    static QString CodeType(TDsdType Type);
    static QString CodeDepot(TDsdPointDepot Depot);
    static QString CodeEvt(TDsdEvtDecl Evt);
    static TDsdNature GetNatureDepuisCode(const QString& Code);
    static TDsdChamp GetChampDepuisCode(const QString& Code);
    static TDsdType GetTypeDepuisCode(const QString& Code);
    static TDsdPointDepot GetPointDepotDepuisCode(const QString& Code);
    static TDsdEvtDecl GetEvtDeclDepuisCode(const QString& Code);
    // The words of messages ("mensuelle", "annule et remplace"); empty for
    // natures 3 and 6.
    static QString GetNomNature(TDsdNature Nature);
    static QString GetNomType(TDsdType Type);

    // Code + " - " + the label of the DSN norm's list for that code in that
    // phase; an Exception when the list has no such value.
    static QString ObtenirLibelleNatureDepuisCode(const QString& Code, int Phase = 3);
    static QString ObtenirLibelleTypeDepuisCode(const QString& Code, int Phase = 3);
    static QString ObtenirLibelleChampDepuisCode(const QString& Code, int Phase = 3);
};
