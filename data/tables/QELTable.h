#pragma once
// The dataset through which the program reads and writes one table of a base
// by name. The engine of its logical database fills it when it opens, in one
// of three ways: the whole table, only its index columns (each record being
// completed, in batches along the current index, the first time the cursor
// reaches it), or nothing (rows fetched one key at a time by FindKey). Every
// post and delete is written back through the engine, keyed on the old key.
//
// An edit first re-reads its record from the base; the post checks the base
// again and refuses, keeping everything typed, when another user changed or
// deleted the record meanwhile.

#include "data/database/QELDataSet.h"
#include "data/tables/QELBatchMove.h"

#include <QStringList>

#include <memory>
#include <vector>

enum TQELModeChargement
{
    mcComplet,
    mcPartiel,
    mcRecherche
};

class TQELTable : public TQELDataSet
{
    Q_OBJECT

public:
    // A table has at most this many fields.
    static constexpr int NbChampsMax = 1024;

    explicit TQELTable(QObject* Owner = nullptr);
    ~TQELTable() override;
    QString ClassName() const override { return QStringLiteral("TQELTable"); }

    QString NomTable(bool AutoriserPlusieursTables = false) const override;

    // ---- Properties ----------------------------------------------------------
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& Nom);
    TQELModeChargement ModeChargement() const { return FModeChargement; }
    void SetModeChargement(TQELModeChargement Mode);
    // "Complet", "Partiel" or "Recherche".
    QString ModeChargementAsString() const;
    bool AutoTailleChamp() const { return FAutoTailleChamp; }
    void SetAutoTailleChamp(bool Auto) { FAutoTailleChamp = Auto; }
    // The fields to create when the table has none of its own.
    const QStringList& ChampsPersistants() const { return FChampsPersistants; }
    void SetChampsPersistants(const QStringList& Champs) { FChampsPersistants = Champs; }
    bool TableChargee() const { return FTableChargee; }
    bool VerifierTailleChamp() const { return FVerifierTailleChamp; }
    void SetVerifierTailleChamp(bool Verifier) { FVerifierTailleChamp = Verifier; }
    bool DesactiverChargementDetail() const { return FDesactiverChargementDetail; }
    void SetDesactiverChargementDetail(bool Desactiver) { FDesactiverChargementDetail = Desactiver; }
    bool SauvEnCache() const { return FSauvEnCache; }
    void SetSauvEnCache(bool Sauver);
    // Lifts the browsing ban of the search mode.
    bool AutoriserModif() const { return FAutoriserModif; }
    void SetAutoriserModif(bool Autoriser) { FAutoriserModif = Autoriser; }

    void SetMasterSource(TDataSource* Source) override;
    void SetMasterFields(const QString& Champs) override;
    void SetDetailFields(const QString& Champs) override;
    void SetIndexName(const QString& Nom) override;
    void SetFiltered(bool Filtre) override;

    // ---- Operations ------------------------------------------------------------
    // Opens without loading the rows (loaded at the first read) when the
    // table has no master source.
    void FastOpen();
    // Edits without re-reading the record from the base.
    void EditAsync();
    // Key search on the current index (the primary key when none is set).
    bool FindKey(const QVariantList& Valeurs);
    // The same; when nothing is found and ForcerRafraichissement, the table
    // is refreshed from the base and searched again.
    bool FindKey(const QVariantList& Valeurs, bool ForcerRafraichissement);
    // Reads the table again from its base: its cached index table dropped;
    // opened when closed; closed and opened when empty; else refreshed
    // (closed and opened when the refresh fails).
    void RafraichirDepuisBase();
    bool Locate(const QString& Champs, const QVariant& Valeurs, TLocateOptions Options = 0) override;
    QVariant Lookup(const QString& ChampsCle, const QVariant& Valeurs, const QString& ChampsResultat) override;

    bool Bof() override;
    bool Eof() override;
    bool IsEmpty() override;
    int GetRecordCount() override;
    void CheckActive() override;

    // Creates the table in the base from the fields, with its indexes.
    void CreateTable();
    // Empties the table here and in the base.
    void EmptyTable();
    // Copies Source into this table (see TQELBatchMove); returns the
    // problems met with single values.
    QStringList BatchMove(TQELDataSet* Source, TQELBatchMode Mode);
    // Under a debugger, a source that is neither complete nor filling the
    // cache is refused: it may hold only its index columns.
    void CheckLoadFromDataSet() override;
    void InitialiserAjoutEnMasse() { }
    void FinaliserAjoutEnMasse() { }

    // ---- Tables of docked windows (temporary base) ---------------------------------
    static void OuvrirTablesAncrees();
    static void ViderTableTMPSurFenetreAncree();
    static void AjouterTableAncree(TQELTable* Table);
    static int NbTablesAncrees();

    // The key text of the current record: each key field's text (Boolean
    // "Vrai"/"Faux"), without trailing blanks and controls, followed by "£¤".
    QString ValeurCleEnreg();

protected:
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoAfterClose() override;
    void DoBeforeEdit() override;
    void DoAfterEdit() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoAfterCancel() override;
    void DoOnNewRecord() override;
    void InternalDelete() override;
    void GetFieldData(const TField* Champ) override;
    void InternalFirst() override;
    void InternalLast() override;
    void InternalNext() override;
    void InternalPrior() override;
    void EnregistrementLu(bool VersArriere) override;
    void MasterChanged() override;
    QString ChampsPourRetrouver() const override;
    bool ChampAutoIncDepuisStructure() const override { return true; }

private:
    TQELDAL* Moteur() const;
    void Tracer(const QString& Operation, const QString& Detail = QString());
    void ChargerEnregistrements();
    void ChargerTable();
    void RemplirCache();
    bool CacheAutorise();
    void CopierDepuisCache(int Idx);
    void DefinirIndexChampsIndex();
    void VerifierModeRecherche();
    void ConstruireMappage(TQELDataSet* Reference, bool ToutesLesColonnes);
    void CompleterEnregistrements(bool VersArriere);
    QString ValeurCleDe(const TEnregMem* Enreg) const;
    // The record of the base under the key of the current record, into the
    // reference dataset; false when the base has it no more.
    bool RelireEnregistrement(const QString& CleTexte);
    void ChargerDetail();
    std::vector<QVariant> ValeursBaseCourantes();
    void TerminerPost();

    // Field position -> column of the reference dataset, or -1.
    std::vector<int> Mappage;
    std::vector<bool> ChampsCharges;
    QStringList ListeChampsCharges;
    bool MappageActif = false;
    bool FAutoTailleChamp = true;
    bool FastOpenEnCours = false;
    bool AjouterDansCache = false;
    bool RemplissageCache = false;
    bool EnFindKeyMcRecherche = false;
    bool EnFindKey = false;
    bool MiseAJourIndex = false;
    bool FVerifierTailleChamp = true;
    bool RecupDerniereVersionEnreg = true;
    bool FDesactiverChargementDetail = false;
    QString FTableName;
    QStringList FChampsPersistants;
    bool FTableChargee = false;
    bool FSauvEnCache = true;
    bool LectureSeule = false;
    bool ExisteChampsNonCharge = false;
    bool FAutoriserModif = false;
    TQELModeChargement FModeChargement = mcPartiel;
    TDataSetState StatePrecedent = dsInactive;
    std::unique_ptr<TQELDataSet> DataSetReference;
    // The record's values as the base held them when the edit began (field
    // order); empty when the edit did not read the base.
    std::vector<QVariant> ValeursBaseEdition;
    QString CleEdition;
    bool DetailDesactivePourPost = false;
};
