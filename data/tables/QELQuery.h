#pragma once
// The dataset that runs one statement of the program's dialect on the engine
// of its logical database. A statement returning rows fills it; any other is
// sent and drops the cached index tables of the tables it names. A live
// query names one table and writes its posts and deletes back to it.
//
// Parameters are written ":NAME". Each placeholder is replaced as a whole
// name, outside quoted literals, by the literal of its value made by the
// data layer's quoting functions: a value can never change the statement.

#include "data/database/QELDataSet.h"

#include <QHash>
#include <QStringList>

// One parameter of a query.
struct TParam
{
    QString Name;
    TFieldType DataType = ftUnknown;
    QVariant Value;

    void SetAsString(const QString& V)
    {
        DataType = ftString;
        Value = V;
    }
    void SetAsInteger(int V)
    {
        DataType = ftInteger;
        Value = V;
    }
    void SetAsFloat(double V)
    {
        DataType = ftFloat;
        Value = V;
    }
    void SetAsDateTime(TDateTime V)
    {
        DataType = ftDateTime;
        Value = V;
    }
    void SetAsBoolean(bool V)
    {
        DataType = ftBoolean;
        Value = V;
    }
    void Clear() { Value = QVariant(); }
};

class TQELQuery : public TQELDataSet
{
    Q_OBJECT

public:
    explicit TQELQuery(QObject* Owner = nullptr);
    ~TQELQuery() override;
    QString ClassName() const override { return QStringLiteral("TQELQuery"); }

    // ---- Statement ---------------------------------------------------------------
    const QStringList& SQL() const { return FSQL; }
    // Closes the query, identifies the tables (its refusals apply at once),
    // then takes the lines and their parameters.
    void SetSQL(const QStringList& Lignes);
    // A text of several lines: CR/LF, CR and LF all end a line.
    void SetSQL(const QString& Texte);
    // Takes the lines without identifying the tables.
    void SetQ(const QStringList& Lignes);
    // The statement as one line: line breaks outside literals become blanks.
    QString TexteSQL() const;
    const QString& Text() const { return FText; }

    // ---- Parameters -------------------------------------------------------------------
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool Verifier) { FParamCheck = Verifier; }
    QList<TParam>& Params() { return FParams; }
    int GetParamsCount() const { return static_cast<int>(FParams.size()); }
    // Raises "Paramètre '%s' non trouvé" for an unknown name.
    TParam& ParamByName(const QString& Nom);
    // The text sent to the engine.
    QString SubstituerParametres() const;

    // ---- Live queries ----------------------------------------------------------------
    bool RequestLive() const { return FRequestLive; }
    void SetRequestLive(bool Live);
    bool Synchrone() const { return FSynchrone; }
    void SetSynchrone(bool S) { FSynchrone = S; }
    bool ForcerEnvoi() const { return FForcerEnvoi; }
    void SetForcerEnvoi(bool F) { FForcerEnvoi = F; }

    // The tables the statement names, comma-separated; more than one raises
    // unless allowed.
    QString NomTable(bool AutoriserPlusieursTables = false) const override;
    // "SELECT" and "SHOW" return rows.
    bool RenvoieEnregistrements() const;

    // The master data source: each parameter takes the value of the master's
    // field of the same name, and the query runs again when the master moves.
    TDataSource* DataSource() const { return MasterSource(); }
    void SetDataSource(TDataSource* Source) { SetMasterSource(Source); }

    void ExecSQL();
    // An INSERT; with RenvoyerAutoInc, the auto-increment value of the new row.
    int ExecSQLInsert(bool RenvoyerAutoInc);

protected:
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoBeforeClose() override;
    void DoBeforeEdit() override;
    void DoAfterEdit() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void InternalDelete() override;
    void MasterChanged() override;
    bool ChampAutoIncDepuisStructure() const override { return FRequestLive; }

private:
    void ChangementSQL();
    // The first parameter of that name whatever its case, or -1.
    qsizetype PositionParam(const QString& Nom) const;
    // Checks the master link and gives each parameter the master field's value.
    void PreparerParametresMaitre();
    void CopierParametresMaitre();
    void IdentifierTables(const QString& Texte) const;
    bool EcritureLive() const;
    void TracerRequete(const QString& Operation) const;

    QStringList FSQL;
    QList<TParam> FParams;
    // Each parameter's position by case-folded name, so that a statement of
    // a thousand bound values is not matched name by name in square time.
    QHash<QString, qsizetype> FIndexParams;
    QString FText;
    mutable QStringList ListeTables;
    TDataSetState StatePrecedent = dsInactive;
    bool LectureSeule = false;
    bool FParamCheck = true;
    bool FRequestLive = false;
    bool FSynchrone = false;
    bool FForcerEnvoi = false;
    qint64 SauvAutoIncMax = -1;
    // Rows read before the open, moved in once the dataset is open.
    std::unique_ptr<TQELDataSet> FLecture;
};
