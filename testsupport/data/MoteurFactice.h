#pragma once
// A recording engine for the tests of the data layer and of the layers
// above it. It keeps, in order, every operation called on it and every
// statement sent; it behaves like a transactional server (statements of a
// block take effect at its end, or not at all), fails where a test tells it
// to, and serves the result sets a test gives it.

#include "data/database/QELClassesMoteur.h"
#include "data/database/QELDAL.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace qeltest {

// A scripted result: column names and rows of values.
struct TResultatFactice
{
    QStringList Colonnes;
    QList<QVariantList> Lignes;
};

class TQELMoteurFactice : public TQELDAL
{
    Q_OBJECT

public:
    explicit TQELMoteurFactice(TGenreMoteur Genre = gmMySQL);
    ~TQELMoteurFactice() override;

    QString ClassName() const override { return QStringLiteral("TQELMoteurFactice"); }
    TGenreMoteur Genre() const override { return FGenre; }
    QString NomMoteur() const override;

    // ---- What happened ----------------------------------------------------
    // One line per operation: its name, then "|" and its detail when it has
    // one ("EnvoyerRequete|DELETE FROM T", "SetTimeOutMs|60000").
    QStringList Journal;
    // Statements that reached the server, in order (failed ones included).
    QStringList Envoyees;
    // Statements that took effect: at once outside a block, at its end
    // inside one; a rolled-back block leaves none.
    QStringList Validees;
    // Statements of the open block, not yet in effect.
    QStringList EnAttente;
    bool Connecte = false;
    int NbConnexions = 0;
    // Configuration received from the database (also in Configuration()).
    int NbConfigurations = 0;

    // ---- What the test scripts ---------------------------------------------
    // A statement containing Motif (without regard to case) raises a
    // TQELDALException with Message when it reaches the server.
    void EchouerSur(const QString& Motif, const QString& Message = QStringLiteral("Erreur simulée du serveur"));
    // The next end of block fails (its statements are rolled back).
    bool EchouerAuValidation = false;
    // OuvrirConnexion raises with this message when it is not empty.
    QString ErreurConnexion;
    // Results of Executer and the rows it gives.
    int ResultatExecuter = 0;
    QStringList LignesExecuter;
    // Tables and bases the server has.
    QStringList Tables;
    QStringList BasesExistantes;
    // A SELECT containing Motif (without regard to case) gets this result;
    // the latest matching script wins.
    void AjouterResultat(const QString& Motif, const TResultatFactice& Resultat);
    // The result a statement gets: the latest matching script, else the
    // provider's answer; none when neither gives one.
    std::optional<TResultatFactice> ResultatPour(const QString& Requete) const;
    // Serves the SELECTs no script matches (a real server, for instance).
    std::function<std::optional<TResultatFactice>(const QString& Requete)> Fournisseur;
    // A web-service engine serving a MySQL base.
    bool SurBaseMySQL = false;
    // Rewrites applied by AdapterRequete and AdapterCondition (none: unchanged).
    std::function<void(QString&)> Adaptation;

    // ---- The contract ----------------------------------------------------------
    void SetTimeOutMs(int Ms) override;
    int Executer(const QString& Requete) override;
    int Executer(const QString& Requete, QStringList& Liste) override;
    void AdapterRequete(QString& Requete) override;
    void RemplirDataSet(TQELDataSet* DataSet, bool CreerChamps) override;
    void AdapterCondition(QString& Requete) override;
    QString DateHeureVersSQL(int Annee, int Mois, TDateTime DateHeure, int Jour) override;
    void DebutBlocTransactionnel() override;
    void FinBlocTransactionnel() override;
    void AnnulerBlocTransactionnel() override;
    void Rafraichir() override;
    void OuvrirConnexion() override;
    void FermerConnexion() override;
    void CreerTable(bool AjouterIndex, TQELDataSet* Source, TQELDataSet* Destination) override;
    void DetruireTable(TQELDataSet* DataSet) override;
    void OuvrirTable(TQELDataSet* DataSet) override;
    void ViderTable(const QString& NomTable) override;
    void Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs) override;
    void Modifier(TQELDataSet* DataSet, const QString& ChampsModifies, const QStringList& ChampsClePrimaireModifies,
                  const TValeursChamps& Valeurs) override;
    void Supprimer(TQELDataSet* DataSet) override;
    void EnvoyerRequete(const QString& Requete) override;
    void EnvoyerRequeteParametree(const TQELQueryInfos& Infos) override;
    void ExecuterSQL(TQELDataSet* DataSet, const QString& Requete, TOptionsExecution Options) override;
    qint64 ExecuterSQLInsert(TQELDataSet* DataSet, const QString& Requete, bool RetournerAutoInc) override;
    TQELDataSet* ObtenirDataSetReference(TQELDataSet* DataSet, const QString& ChampsCle) override;
    bool BaseDeDonneesExiste(const QString& NomBase) override;
    void ObtenirListeTables(QStringList& Liste) override;
    void RenseignerTableDetail(TQELDataSet* DataSet, const QString& ChampsCle, const QVariantList& ValeursCle) override;
    void RecupererEnregistrements(TQELDataSet* DataSet, TQELDataSet* Reference, const QString& ChampsCle,
                                  const QStringList& ValeursCles) override;
    bool ChargerEnregistrement(TQELDataSet* DataSet, const QString& ChampsIndex, const QVariantList& Valeurs) override;
    QVariant ObtenirValeurChamp(TQELDataSet* DataSet, TQELDataSet* Reference, int NumChamp,
                                int NumChampReference) override;
    int NbEnregFindKey(TQELDataSet* DataSet) override;
    void PartagerConnexion(TQELDAL* Reference) override;
    void Configurer(const TConfigurationMoteur& Configuration) override;

    // The engine whose connection this one shares, or none.
    TQELDAL* ConnexionPartagee() const { return FConnexionPartagee.data(); }

    // ---- Registration ---------------------------------------------------------------
    // Makes the class of that kind create recording engines; each new one is
    // handed to SurCreation when given.
    static void Enregistrer(TGenreMoteur Genre, std::function<void(TQELMoteurFactice*)> SurCreation = {});
    // Registers all four kinds.
    static void EnregistrerTous(std::function<void(TQELMoteurFactice*)> SurCreation = {});
    static void RetirerTous();

protected:
    bool EstConnecte() const override { return FGenre != gmWebService || Connecte; }
    bool EstSurBaseMySQL() const override { return FGenre == gmMySQL || SurBaseMySQL; }
    // The statement reaches the server: recorded, failed when scripted,
    // queued inside a block.
    void Envoyer(const QString& Requete);
    void Noter(const QString& Operation, const QString& Detail = QString());

private:
    struct TEchec
    {
        QString Motif;
        QString Message;
    };
    TGenreMoteur FGenre;
    QList<TEchec> FEchecs;
    QList<QPair<QString, TResultatFactice>> FResultats;
    QPointer<TQELDAL> FConnexionPartagee;
    std::optional<TResultatFactice> FResultatCourant;
};

} // namespace qeltest
