#pragma once
// The report preview as the data service sees it: a queue of report files
// with their titles and document-management data, run once with or without
// the three document-management callbacks. The report engine's preview
// stands above this library: until the program registers it at start-up,
// the data service uses a headless preview that records each run and shows
// nothing.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Files the PDF document Fichier under the tree node KemoGedId; a non-empty
// Erreur is the failure of that document.
using TSurArchivageGED = std::function<void(const QString& KemoGedId, const QString& Fichier, QString& Erreur,
                                            const QString& Criteres, bool Certifie, const QString& NomDocument)>;
// The tree node (decimal text of a 64-bit number) under which a document of
// that edition type is filed.
using TSurRecupKemoGedId = std::function<QString(qint32 TypeEdition, bool Automatique)>;
// Whether automatic and manual filing are allowed.
using TSurAutoriserGed = std::function<void(bool& Automatique, bool& Manuel)>;

class IPrevisualisationDsn
{
public:
    virtual ~IPrevisualisationDsn() = default;

    // Queues one report: its title, the path of its file, and the criteria
    // and edition type kept beside it for document-management filing.
    virtual void AjouterEtat(const QString& Libelle, const QString& Etat, const QString& Criteres,
                             qint32 TypeEdition) = 0;
    virtual void ViderListeEtats() = 0;

    // The folder of the preview's temporary files.
    virtual QString RepTemporaire() const = 0;
    virtual void SetRepTemporaire(const QString& Valeur) = 0;
    // Where the report-choice window keeps its settings.
    virtual QString CleRegistre() const = 0;
    virtual void SetCleRegistre(const QString& Valeur) = 0;

    // Runs the preview of the queued reports with the callbacks the preview
    // holds.
    virtual bool Executer(bool Afficher) = 0;
    // The same with these three callbacks in force for this run only (the
    // previous ones are put back afterwards, also when the run raises).
    virtual bool Executer(bool Afficher, bool EclaterDansGed, const TSurArchivageGED& SurArchivageGED,
                          const TSurRecupKemoGedId& SurRecupKemoGedId, const TSurAutoriserGed& SurAutoriserGed) = 0;
};

// The headless preview: shows nothing, records every run (the queue, the
// folder, the key, which overload ran and which callbacks were in force) and
// answers True.
class TPrevisualisationDsnEnregistreuse : public IPrevisualisationDsn
{
public:
    struct TEtat
    {
        QString Libelle;
        QString Etat;
        QString Criteres;
        qint32 TypeEdition = 0;
    };
    struct TExecution
    {
        QList<TEtat> Etats;
        QString RepTemporaire;
        QString CleRegistre;
        bool Afficher = false;
        // Whether the overload with the callbacks ran.
        bool AvecRappels = false;
        bool EclaterDansGed = false;
        // The callbacks in force during the run.
        bool SurArchivageGEDPresent = false;
        bool SurRecupKemoGedIdPresent = false;
        bool SurAutoriserGedPresent = false;
    };

    void AjouterEtat(const QString& Libelle, const QString& Etat, const QString& Criteres, qint32 TypeEdition) override;
    void ViderListeEtats() override;
    QString RepTemporaire() const override { return FRepTemporaire; }
    void SetRepTemporaire(const QString& Valeur) override { FRepTemporaire = Valeur; }
    QString CleRegistre() const override { return FCleRegistre; }
    void SetCleRegistre(const QString& Valeur) override { FCleRegistre = Valeur; }
    bool Executer(bool Afficher) override;
    bool Executer(bool Afficher, bool EclaterDansGed, const TSurArchivageGED& SurArchivageGED,
                  const TSurRecupKemoGedId& SurRecupKemoGedId, const TSurAutoriserGed& SurAutoriserGed) override;

    const QList<TEtat>& Etats() const { return FEtats; }
    const QList<TExecution>& Executions() const { return FExecutions; }

    // The callbacks the preview holds (none for a preview made by the data
    // service).
    TSurArchivageGED SurArchivageGED;
    TSurRecupKemoGedId SurRecupKemoGedId;
    TSurAutoriserGed SurAutoriserGed;
    // Called during each run, after it is recorded: lets a test look at the
    // callbacks in force, or make the run fail.
    std::function<void(TPrevisualisationDsnEnregistreuse&)> PendantExecution;

private:
    bool Executer(bool Afficher, bool AvecRappels, bool EclaterDansGed);

    QList<TEtat> FEtats;
    QList<TExecution> FExecutions;
    QString FRepTemporaire;
    QString FCleRegistre;
};

// What makes the data service's preview. The program registers the report
// engine's preview at start-up; none registered (or an empty one): the
// headless preview.
using TFabriquePrevisualisationDsn = std::function<std::unique_ptr<IPrevisualisationDsn>()>;
void EnregistrerPrevisualisationDsn(TFabriquePrevisualisationDsn Fabrique);
std::unique_ptr<IPrevisualisationDsn> CreerPrevisualisationDsn();
