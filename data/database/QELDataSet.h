#pragma once
// The in-memory dataset under every table and query of the data layer. The
// engine fills it; it records what an edit changes (fields, old key values,
// new values) so that the table or query can write the change back; it binds
// itself to a logical database by name or by reference.

#include "data/database/QELDAL.h"
#include "data/datasets/QELMemTable.h"

#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <memory>

class TQELDataBase;

// A field's four events.
struct TEvenementsTField
{
    TFieldNotifyEvent OnChange;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    TFieldNotifyEvent OnValidate;
};

// Field name (upper-cased) to its saved events.
using TEvenementsChamps = QMap<QString, TEvenementsTField>;

// A saved copy of every event of a dataset and of its fields.
struct TEvenementsQELDataSet
{
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
    TDataSetErrorEvent OnDeleteError, OnEditError, OnPostError;
    TFilterRecordEvent OnFilterRecord, OnLoadRecord;
    bool EvenementsDesactives = false;
    TEvenementsChamps EvenementsChamps;
};

class TQELDataSet : public TQELMemTable
{
    Q_OBJECT

public:
    explicit TQELDataSet(QObject* Owner = nullptr);
    ~TQELDataSet() override;
    QString ClassName() const override { return QStringLiteral("TQELDataSet"); }

    // The base table behind the dataset (tables: their table; queries: the
    // table of their statement). Several tables only when allowed.
    virtual QString NomTable(bool AutoriserPlusieursTables = false) const;

    // ---- Binding -----------------------------------------------------------------
    // The stored name, else the bound database's name.
    QString DatabaseName() const;
    // Stores the name and, when not empty, binds to the database of that
    // name (none when there is none).
    void SetDatabaseName(const QString& Nom);
    // The bound database; when none, the one named DatabaseName (kept once found).
    TQELDataBase* DataBase() const;
    void SetDataBase(TQELDataBase* DataBase);

    // ---- Properties ----------------------------------------------------------------
    bool IgnorerTrimRight() const { return FIgnorerTrimRight; }
    void SetIgnorerTrimRight(bool Ignorer) { FIgnorerTrimRight = Ignorer; }
    bool ChampAutoIncForce() const { return FChampAutoIncForce; }
    void SetChampAutoIncForce(bool Force) { FChampAutoIncForce = Force; }
    const QString& ChampAutoInc() const { return FChampAutoInc; }
    void SetChampAutoInc(const QString& Champ) { FChampAutoInc = Champ; }
    const QString& ChampsClePrimaire() const { return FChampsClePrimaire; }
    void SetChampsClePrimaire(const QString& Champs) { FChampsClePrimaire = Champs; }
    bool VolumeImportant() const { return FVolumeImportant; }
    void SetVolumeImportant(bool Volume) { FVolumeImportant = Volume; }
    bool ForcerOrdreSynchrone() const { return FForcerOrdreSynchrone; }
    void SetForcerOrdreSynchrone(bool Forcer) { FForcerOrdreSynchrone = Forcer; }
    // Fields whose text values are never trimmed (names compare without case).
    const QStringList& ListeChampsIgnorerTrimRight() const { return FListeChampsIgnorerTrimRight; }
    void SetListeChampsIgnorerTrimRight(const QStringList& Liste);
    bool ChampsPersistantsExiste() const { return FChampsPersistantsExiste; }
    void SetChampsPersistantsExiste(bool Existe) { FChampsPersistantsExiste = Existe; }
    bool AjouterIndexInvisible() const { return FAjouterIndexInvisible; }
    void SetAjouterIndexInvisible(bool Ajouter) { FAjouterIndexInvisible = Ajouter; }
    bool FiltreeAvantOuverture() const { return FFiltreeAvantOuverture; }
    void SetFiltreeAvantOuverture(bool Filtree) { FFiltreeAvantOuverture = Filtree; }
    bool OperationInterneEnCours() const { return FOperationInterneEnCours; }
    bool RafraichissementEnCours() const { return FRafraichissementEnCours; }

    // ---- State shared with tables, queries and engines --------------------------------
    bool EnAlimentation = false; // the data layer is filling: nothing tracked
    bool PostEnCours = false;    // a post is being written back
    int PosChampAutoInc = -1;
    QVariantList Arr; // locate values saved by a refresh
    QString ChampsLocate;
    QStringList ListeValeursChampsMemo;
    QStringList ListeValeursClePrimaire;
    // New values of the record being written, by field index; empty: none.
    TValeursChamps NouvellesValeurChamps;
    QStringList AnciennesValeurClePrimaire;
    // Fields changed in the current edit (each once, names without case).
    QStringList ListeChampsModifies;
    // "name=old text" of each key field changed in the current edit.
    QStringList ListeChampsClePrimaireModifies;

    // ---- Operations ---------------------------------------------------------------------
    bool IgnorerTrimRightSurChamp(const QString& NomChamp) const;
    // Creates the dataset's table in the base from the source's fields.
    void CreerTable(TQELDataSet* QELDataSetSource);
    void DebutOperationInterne() { FOperationInterneEnCours = true; }
    void FinOperationInterne() { FOperationInterneEnCours = false; }
    // Saves and clears every event of the dataset and of its fields.
    std::unique_ptr<TEvenementsQELDataSet> DesactiverEvenements();
    // Gives back the saved events that are still empty, then frees the holder.
    void RestaurerEvenements(std::unique_ptr<TEvenementsQELDataSet> Evenements);
    // The events of the fields that have one; flags 1, 2, 4, 8 clear their
    // change, get-text, set-text and validate events.
    TEvenementsChamps SauverEvenementsChamps(int Drapeaux);
    void RestaurerEvenementsChamps(const TEvenementsChamps& Evenements);
    // ListeValeursChampsMemo := one "name=MD5 of its text" line per memo and
    // blob field (MD5 of the UTF-8 bytes: a change of accents alone counts).
    void NoterValeursMemo();
    // Adds to ListeChampsModifies each memo or blob whose text no longer has
    // the MD5 noted (a stream written without the change tracking).
    void AjouterMemosModifies();
    void PreparerNouvellesValeurs(bool Forcer);
    void SauverAnciennesValeursCle(bool Forcer);
    const QStringList& ObtenirValeursClePrimaire();
    // Opens the master dataset of the master source (which must have one).
    void OuvrirMaitre();
    void DebuterTrace();
    void TracerOuverture(const QString& Detail = QString());
    // Whether the field is one of ChampsClePrimaire (whole names, without case).
    bool EstChampClePrimaire(const QString& NomChamp) const;

    void SetFiltered(bool Filtre) override;
    void SetFilterText(const QString& Texte) override;
    int GetRecordCount() override;
    // The data layer's exception and message for a closed dataset.
    void CheckActive() override;
    // Only while the base fills the dataset, whose writes go nowhere.
    bool AjoutDirectPossible() override;
    bool AjouterLigneChargee(TLigneMem& Valeurs) override;

protected:
    void SetFieldData(TField* Champ, const QVariant& Stocke) override;
    void DoBeforeOpen() override;
    void DoBeforeClose() override;
    void DoAfterClose() override;
    void InternalOpen() override;
    void DoBeforeEdit() override;
    void DoBeforeInsert() override;
    void DoBeforePost() override;
    void DoAfterCancel() override;
    void DoOnNewRecord() override;
    void DoBeforeRefresh() override;
    void InternalRefresh() override;
    void DoAfterRefresh() override;

    // The database object, which must exist and have an engine ("Connexion
    // manquante !", unknown base, base without engine).
    TQELDataBase* BaseVerifiee() const;
    // "La base de données n'est pas connectée !" when the base is closed.
    void VerifierConnexion() const;

    // Tables and live queries take the auto-increment field from the structure.
    virtual bool ChampAutoIncDepuisStructure() const { return false; }
    // The fields that find the current record again after a refresh: by
    // default every data field that is not a memo or a blob (queries);
    // tables answer their key fields.
    virtual QString ChampsPourRetrouver() const;
    // Finds the record again after a refresh (Locate on ChampsLocate by default).
    virtual void RetrouverApresRafraichissement();
    // Just before the dataset is closed and reloaded by a refresh.
    virtual void AvantRechargement() { }

private:
    void TerminerRafraichissement();

    bool FIgnorerTrimRight = false;
    bool FChampAutoIncForce = false;
    mutable QPointer<TQELDataBase> FDataBase;
    QString FDatabaseName;
    QString FChampAutoInc;
    QString FChampsClePrimaire;
    bool FVolumeImportant = false;
    bool FOperationInterneEnCours = false;
    bool FForcerOrdreSynchrone = false;
    QElapsedTimer TempsTrace;
    QStringList FListeChampsIgnorerTrimRight;
    bool FChampsPersistantsExiste = true;
    // The index definitions outlived the fields they name: checked at the
    // next opening.
    bool FIndexAVerifier = false;
    bool FAjouterIndexInvisible = true;
    bool FRafraichissementEnCours = false;
    bool FFiltreeAvantOuverture = false;
    bool FRafraichissementIci = false;
    std::unique_ptr<TEvenementsQELDataSet> FEvenementsRafraichissement;
};
