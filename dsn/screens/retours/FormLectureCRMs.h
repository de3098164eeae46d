#pragma once
// The return reports of one DSN: a list (nature, issuing body, its code,
// delegate, publication and production dates) above the detail of the
// selected report. The mouse wheel over the list moves between reports,
// Escape closes, the list's menu opens the report's raw file.
//
// TLectureCRMs is what the console calls: it reads the DSN tracking row,
// asks the document store for the DSN's report records and shows those
// of a displayable kind, or says that there are none.

#include "dsn/screens/retours/CRMs.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QTableView;
class TEntDSD;

using TListeCRMs = std::vector<std::unique_ptr<TCRMBase>>;

// The six columns over the report objects, which it does not own.
class TModeleCRMs : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct TLien
    {
        QString Prop;
        QString Lib;
        int Larg;
    };
    static const TLien Liens[6];

    explicit TModeleCRMs(QObject* Parent = nullptr);
    void LierListe(const TListeCRMs* Liste);
    TCRMBase* CRM(int Ligne) const;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    const TListeCRMs* FListe = nullptr;
};

class TFormLectureCRMs : public QDialog
{
    Q_OBJECT

public:
    static constexpr int mrAucunCRM = 3;

    explicit TFormLectureCRMs(QWidget* Parent = nullptr);
    ~TFormLectureCRMs() override;

    // Shows the reports modally under the title; mrAucunCRM, without
    // showing anything, when there is none.
    int Afficher(const TListeCRMs* ListeCRMs, const QString& Titre);
    // The same, not modal (the screenshots and tests look at it shown).
    bool Montrer(const TListeCRMs* ListeCRMs, const QString& Titre);

    TCRMBase* CRMCourant() const { return FCRMCourant; }
    void SelectionnerLigne(int Ligne);

    QTableView* Grille;
    QWidget* AdvPanelCRM;
    QAction* ActionVisualiserFichierBrut;

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;
    void showEvent(QShowEvent* Evenement) override;

private:
    bool Preparer(const TListeCRMs* ListeCRMs, const QString& Titre);
    void InitialiserColonnes();
    void AfficherCRMCourant();
    void VisualiserFichierBrut();

    TModeleCRMs* FModele;
    TCRMBase* FCRMCourant = nullptr;
};

class TLectureCRMs
{
public:
    using TSourceCRMs = std::function<TOrsaClientZovivivazud::TListeCRM(const QString& CodeDossier, qint64 IdDsn)>;

    // Reads the DSN tracking row IdDsd of the client file.
    TLectureCRMs(QWidget* AOwner, const QString& LibDetailDsn, int IdDsd, const QString& CodeDossier);
    // On a tracking record already read.
    TLectureCRMs(QWidget* AOwner, const QString& LibDetailDsn, std::unique_ptr<TEntDSD> EntDSD,
                 const QString& CodeDossier);
    ~TLectureCRMs();

    void Afficher();
    // "mensuelle", "de fin de contrat"... "indéterminée" for another nature.
    static QString LibelleNatureDsn(int Nature);
    // The report objects of the records, in order, those not shown left out.
    static TListeCRMs CreerCRMs(const TOrsaClientZovivivazud::TListeCRM& Records);
    static QString MessageAucunCRM(const QString& TexteDsn);
    QString TexteDsn() const;

    // Where the records come from (the client-management facade by
    // default); for the tests.
    static void DefinirSource(TSourceCRMs Source);

private:
    void ListerCRMs();

    QWidget* FOwner;
    QString FCodeDossier;
    std::unique_ptr<TEntDSD> FEntDSD;
    QString FLibDetailDsn;
    std::unique_ptr<TListeCRMs> FListeCRMs;
};
