#pragma once
// The stand-in DSN component's data access: the records of its two bases as
// objects of its entity classes, on two connections of the data layer's
// MySQL engine (the common payroll base; the client file's DSN base, made or
// completed from the structure file it is handed). Every table, column and
// key comes from the naming rule of dsn/tables/BaseDsn.h; nothing here names
// a table but the PARAMETRE counter of the DSN order numbers.
//
// - Every value is bound, written or read in a condition: no statement
//   text holds one. New ids are read from the engine.
// - Each save, deletion and cascade is one transaction: all or nothing;
//   inside TransactionDossier they join the caller's one.
// - Deleting a DSN takes every row filed under it, directly (its DSN_ID) or
//   through the rows it is filed under. A slip takes its contributions; a
//   declared organism its contract links (with their affiliations), its
//   OPS payments (with their components), the individual contributions
//   naming its links and its links' slips (with their aggregated
//   contributions); a beneficiary its fees; a payment
//   its lines and bases, and their children; a declared contract its
//   histories; a stoppage its part-time lines. Master records (companies,
//   establishments, employees, contracts, organisms) take nothing with them.
// - Result sets are kept by name until the set is opened again.
// - One thread at a time: every entry takes the service's lock, and each
//   thread that enters is set up for the connector once.
// - The password given is kept for the connections only: no message or
//   trace of this class shows it.

#include "dsn/bridge/standin/objets/EntiteNet.h"
#include "dsn/tables/BaseDsn.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <concepts>
#include <functional>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class TQELConnexionMySQL;

// A statement of the component's own: its text, a "?" for each value, and
// those values in the markers' order. Joining two joins both, so a
// condition built apart keeps its values wherever it lands.
struct TRequeteDsn
{
    QString Texte;
    QVariantList Valeurs;

    TRequeteDsn() = default;
    TRequeteDsn(const QString& T) : Texte(T) { }
    TRequeteDsn(const QString& T, QVariantList V) : Texte(T), Valeurs(std::move(V)) { }
    // A marker holding the value.
    static TRequeteDsn Valeur(const QVariant& V) { return {QStringLiteral("?"), {V}}; }
    // "?, ?, ..." holding the values, for an IN list.
    static TRequeteDsn Liste(const QVariantList& V);
    bool isEmpty() const { return Texte.isEmpty(); }
    TRequeteDsn& operator+=(const TRequeteDsn& B);
    // Text only (a name, a keyword): no value joins.
    template <typename T>
    requires std::constructible_from<QString, T> TRequeteDsn& operator+=(const T& B)
    {
        Texte += QString(B);
        return *this;
    }
};
TRequeteDsn operator+(TRequeteDsn A, const TRequeteDsn& B);
template <typename T>
requires std::constructible_from<QString, T> TRequeteDsn operator+(TRequeteDsn A, const T& B)
{
    A.Texte += QString(B);
    return A;
}
template <typename T>
requires std::constructible_from<QString, T> TRequeteDsn operator+(const T& A, const TRequeteDsn& B)
{
    return {QString(A) + B.Texte, B.Valeurs};
}

class TAccesDonneesDsn
{
public:
    using TEntite = std::shared_ptr<TEntiteNet>;
    // A condition on one column: the column and the value it must hold.
    using TCles = std::vector<std::pair<const TColonneDsn*, QVariant>>;

    TAccesDonneesDsn();
    ~TAccesDonneesDsn();

    // Address "host" or "host:port".
    void ConnecterCommun(const QString& Adresse, const QString& Base, const QString& Utilisateur,
                         const QString& MotDePasse);
    // Structure: the path of the DSN base's structure file (the description
    // file only repeats its version); empty, the base must exist already (a
    // second connection of the component to a client file's base).
    void ConnecterDossier(const QString& Adresse, const QString& Base, const QString& Utilisateur,
                          const QString& MotDePasse, const QString& Description, const QString& Structure);
    void Deconnecter();

    TEntite Recup(const TTableDsn& Table, qint64 Id);
    // The first record (by id) holding those values; null when none.
    TEntite RecupPar(const TTableDsn& Table, const TCles& Cles);

    // Fills the set Nom with the table's records holding those values (all
    // when none), by id; a DSN id keys the rows filed under that DSN.
    void Ouvrir(const QString& Nom, const TTableDsn& Table, const TCles& Cles);
    void OuvrirParDsn(const QString& Nom, const TTableDsn& Table, qint64 DsnId);
    // The same records, answered rather than kept as a set.
    std::vector<TEntite> LirePar(const TTableDsn& Table, const TCles& Cles);
    std::vector<TEntite> LireParDsn(const TTableDsn& Table, qint64 DsnId);
    // The DSNs of a year: those of its twelve months and of December of the
    // year before, by their month's text "YYYYMM".
    void OuvrirDsnsAnnee(const QString& Nom, qint32 Annee);
    // The end-of-contract DSNs (natures 02 and 07) declaring the contract.
    void OuvrirDsnsFinContrat(const QString& Nom, qint64 ContratId);
    // The contacts known to the file's declarations, each name once (the
    // first stored of that name), ordered by name.
    void OuvrirContactsDistincts(const QString& Nom);
    // The file's fee beneficiaries, one per key (name, first name, SIREN and
    // NIC, trimmed and without regard to case), by name.
    void OuvrirBeneficiairesDistincts(const QString& Nom);
    // Whether a DSN of those natures declares the contract (generated ones
    // only: those with a generation date; of a month: "YYYYMM").
    bool PresenceDsnContrat(qint64 ContratId, const QStringList& Natures, bool Generee = false,
                            const QString& Mois = QString());
    int Compter(const QString& Nom) const;
    // Raises System.ArgumentOutOfRangeException outside the set.
    TEntite Element(const QString& Nom, int Index) const;

    // Stores the record (a new one when its id is 0) and answers it as
    // stored. Without CopierSaisis an existing record keeps its entered
    // amounts.
    TEntite Sauver(const TTableDsn& Table, const TEntiteNet& Entite, bool CopierSaisis = true);
    // Stores the records as new ones, many to a statement, without reading
    // them back (their ids stay 0).
    void AjouterTous(const TTableDsn& Table, const std::vector<TEntite>& Entites);
    // A record without id: the one of the same key values is replaced (a
    // change list whose values text is empty is only removed). A key naming
    // a parent record that is not stored is refused.
    void Remplacer(const TTableDsn& Table, const TEntiteNet& Entite, const QStringList& ProprietesCle);
    bool Supprimer(const TTableDsn& Table, qint64 Id);
    // The records holding those values, with their cascades.
    bool SupprimerPar(const TTableDsn& Table, const TCles& Cles);
    // A work place that a contract, a declared contract of any declaration,
    // a service line or a work-place change names is refused (raises
    // System.InvalidOperationException with MessageLieuTravailUtilise); the
    // uses are read and the row deleted in one transaction.
    bool SupprimerLieuTravail(qint64 Id);
    static inline const QString MessageLieuTravailUtilise =
        QStringLiteral("Ce lieu de travail est utilisé dans au moins un contrat.\r\nIl ne peut pas être supprimé.");
    void Vider(const TTableDsn& Table);
    // Runs Travail as one transaction of the client file's DSN base: the
    // saves and deletions it makes there all stand or all fail.
    void TransactionDossier(const std::function<void()>& Travail);

    // A new DSN order number: a counter of the DSN base read and raised
    // under its row lock, so that two sessions never get the same one.
    QString CreerNumeroOrdreDsn();

    // A query of the component's own on one of its bases, each row's values
    // as text (NULL as an empty text), its values bound.
    QList<QStringList> Lignes(TBaseDsnStockage Base, const TRequeteDsn& Requete);

    // The column of a property of the table, or null.
    static const TColonneDsn* Colonne(const TTableDsn& Table, const QString& Propriete);

private:
    TQELConnexionMySQL& Connexion(const TTableDsn& Table) const;
    TQELConnexionMySQL& Connexion(TBaseDsnStockage Base) const;
    std::vector<TEntite> Lire(const TTableDsn& Table, const TRequeteDsn& Condition, bool Premier = false) const;
    TRequeteDsn Condition(const TTableDsn& Table, const TCles& Cles) const;
    TRequeteDsn ConditionDsnContrat(qint64 ContratId, const QStringList& Natures) const;
    // The condition keeping the rows filed under the DSNs listed (an IN
    // list); empty when the table is not filed by DSN.
    TRequeteDsn ConditionDsn(const TTableDsn& Table, const TRequeteDsn& Ids) const;
    int Profondeur(const TTableDsn& Table) const;
    qint64 SupprimerAvecEnfants(const TTableDsn& Table, const QStringList& Ids);
    // What names the links of the declared organisms (an IN list) without
    // hanging from them: the individual contributions and the slips with
    // their aggregated contributions; a link's own deletion keeps them.
    void SupprimerNommantLiens(const TTableDsn& Organismes, const TRequeteDsn& Ids);
    QStringList Ids(const TTableDsn& Table, const TRequeteDsn& Condition) const;
    void EnTransaction(TQELConnexionMySQL& Cnx, const std::function<void()>& Travail);

    mutable std::recursive_mutex FVerrou;
    std::unique_ptr<TQELConnexionMySQL> FCommun;
    std::unique_ptr<TQELConnexionMySQL> FDossier;
    std::map<QString, std::vector<TEntite>> FEnsembles;
};
