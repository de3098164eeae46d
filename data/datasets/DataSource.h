#pragma once
// A data source joins a dataset to what follows it: display controls, and
// detail datasets linked to it as their master. Each follower is a data link
// that receives the dataset's events.

#include "data/datasets/DataSet.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class TDataSource;

class TDataLink
{
public:
    virtual ~TDataLink();
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Source);
    TDataSet* DataSet() const;
    bool Active() const;
    virtual void DataEvent(TDataEvent Evenement, TField* Champ) = 0;

private:
    friend class TDataSource;
    TDataSource* FDataSource = nullptr;
};

class TDataSource : public QObject
{
    Q_OBJECT

public:
    explicit TDataSource(QObject* Owner = nullptr);
    ~TDataSource() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& Nom) { setObjectName(Nom); }
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* DataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Actif);
    TDataSetState State() const;

    std::function<void(TDataSource&, TField*)> OnDataChange;
    std::function<void(TDataSource&)> OnStateChange;

    // Called by the dataset.
    void DataEvent(TDataEvent Evenement, TField* Champ);
    void OublierDataSet();

private:
    friend class TDataLink;
    QPointer<TDataSet> FDataSet;
    bool FEnabled = true;
    std::vector<TDataLink*> FLiens;
};
