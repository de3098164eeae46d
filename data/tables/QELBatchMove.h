#pragma once
// Copies the records of one data-layer dataset into another: appends them,
// updates the records found by key, appends or updates, empties the
// destination, or recreates the destination with the source's structure.
// Values cross as texts through the destination engine's conversion, so a
// copy works between bases of different engines; the text keeps every digit
// of floats and currencies and dates to the second. A value that cannot be
// stored does not stop the copy: its message goes to Erreurs, which no run
// empties. An append is one transaction on the destination base: a failure
// of the base leaves none of its rows.

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

class IProgressionAttente;
class TField;
class TQELDataSet;

enum TQELBatchMode
{
    batAppend,
    batUpdate,
    batAppendUpdate,
    batDelete,
    batCopy
};

class TQELBatchMove : public QObject
{
    Q_OBJECT

public:
    explicit TQELBatchMove(QObject* Owner = nullptr);
    ~TQELBatchMove() override;

    // Behind the wait window, with a bar of one step per source record.
    bool BarreProgression() const { return FBarreProgression; }
    void SetBarreProgression(bool Barre) { FBarreProgression = Barre; }
    // Both are forgotten when they are destroyed.
    TQELDataSet* Destination() const { return FDestination; }
    void SetDestination(TQELDataSet* Destination) { FDestination = Destination; }
    TQELDataSet* Source() const { return FSource; }
    void SetSource(TQELDataSet* Source) { FSource = Source; }
    TQELBatchMode Mode() const { return FMode; }
    void SetMode(TQELBatchMode Mode) { FMode = Mode; }
    // The number of lines of Erreurs at the end of the last run.
    int NbProbleme() const { return FNbProbleme; }
    // One line per mapping: destination field, "=", source field; names
    // compare without regard to case; lines without "=" are skipped.
    const QStringList& Mappings() const { return FMappings; }
    void SetMappings(const QStringList& Lignes) { FMappings = Lignes; }
    const QStringList& Erreurs() const { return FErreurs; }
    void SetErreurs(const QStringList& Lignes) { FErreurs = Lignes; }

    // Runs the copy. Raises "Paramètres du batch incorrects !" without two
    // distinct datasets; a mapping naming a missing field fails before any
    // record is copied.
    void Execute();

    // The text a field's value crosses engines as (empty for null).
    static QString TexteTransfert(TField* Champ);

protected:
    // Stores the text into the destination field of that name (nothing
    // when there is none, or when the two types cannot be converted); a
    // failure is added to Erreurs.
    virtual void CopierValeurChamp(TField* Source, const QString& NomChampDestination, const QString& Valeur);
    // Positions the destination on the record whose key holds the values
    // of these source fields (1 to 5 of them).
    virtual bool TrouverEnregDestination(const QStringList& ChampsSource);

private:
    QString ChampDestinationMappe(const QString& ChampSource) const;
    QString ChampSourceMappe(const QString& ChampDestination) const;
    void VerifierMappages();
    void VerifierIndexDestination();
    void Executer(IProgressionAttente* Progression);
    void AjouterTout(IProgressionAttente* Progression);
    void MettreAJourTout(IProgressionAttente* Progression);
    void AjouterEnregistrement();
    // The source's current record copied into the destination's new one.
    void RemplirEnregistrement();
    bool InsertionParLotsPossible() const;
    // The source's records sent as INSERT statements of many rows each.
    void AjouterParLots(IProgressionAttente* Progression);
    void ModifierEnregistrement(const QStringList& ChampsCle);
    void CopierAvecStructure();
    QVariant ValeurVariantChamp(TField* Champ);

    std::vector<bool> MappageChampExiste;
    bool MappageActif = false;
    bool FDestinationOuverteAvant = false;
    bool FBarreProgression = false;
    QPointer<TQELDataSet> FDestination;
    QPointer<TQELDataSet> FSource;
    TQELBatchMode FMode = batAppend;
    int FNbProbleme = 0;
    QStringList FMappings;
    QStringList FErreurs;
};
