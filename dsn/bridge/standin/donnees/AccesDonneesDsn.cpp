/*
 * Reads and writes the DSN rows in MySQL, with SQL built from the table descriptions. Lire turns
 * rows into entities; Sauver, AjouterTous and Remplacer turn entities into bound values. A
 * TRequeteDsn carries an SQL text and the values of its "?" marks in the same order. There are two
 * connections, for the common base and the dossier's; the methods that use them hold FVerrou and
 * call PreparerThread first, and EnTransaction groups statements that must succeed together.
 * Result sets opened under a name stay in FEnsembles until that name is reopened or Deconnecter is
 * called.
 */
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"

#include "bridge/runtime/ObjetNet.h"
#include "data/database/QELFichierStructure.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "dsn/bridge/standin/donnees/BaseDsnStandin.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <functional>

#include <mysql.h>

namespace {

// Each thread that reaches the connector is set up for it once, and cleaned
// up when it ends.
struct TThreadConnecteur
{
    TThreadConnecteur() { mysql_thread_init(); }
    ~TThreadConnecteur() { mysql_thread_end(); }
};

// The thread_local object is built the first time a given thread passes here, so this call must
// come before the thread's first use of a connection.
void PreparerThread()
{
    thread_local TThreadConnecteur thread;
    (void)thread;
}

// Backquotes let a name that is also an SQL word stand as a name. Names come from the table
// descriptions or from literals; values travel as "?" marks instead.
QString Nom(const QString& Identifiant)
{
    return u'`' + Identifiant + u'`';
}

// The rows a row owns: deleted with it, theirs in turn (a DSN takes every
// row filed under it, see SupprimerAvecEnfants).
QStringList Enfants(const TTableDsn& Table)
{
    // Keyed by class name and followed by recursion: DeclarationCaisse leads to VersementOps,
    // which leads to ComposantVersement. A class without an entry owns nothing. Each child listed
    // needs a reference column to its parent, since SupprimerAvecEnfants uses that column without
    // testing it.
    static const QHash<QString, QStringList> enfants{
        {QStringLiteral("BordereauCotisation"), {QStringLiteral("CotisationAgregee")}},
        {QStringLiteral("DeclarationCaisse"),
         {QStringLiteral("DeclarationContratCaisse"), QStringLiteral("VersementOps")}},
        {QStringLiteral("DeclarationContratCaisse"), {QStringLiteral("AffiliationPrev")}},
        {QStringLiteral("AffiliationPrev"), {QStringLiteral("AffilRetraiteATort")}},
        {QStringLiteral("VersementOps"), {QStringLiteral("ComposantVersement")}},
        {QStringLiteral("BeneficiaireHonoraire"), {QStringLiteral("Honoraire")}},
        {QStringLiteral("Versement"),
         {QStringLiteral("Remuneration"), QStringLiteral("Prime"), QStringLiteral("RevenuBrut"),
          QStringLiteral("EltRevenuNet"), QStringLiteral("BaseAssujettie"), QStringLiteral("BaseAssujRegVieillATort"),
          QStringLiteral("PerAffilRetraiteATort"), QStringLiteral("RegularisationPas")}},
        {QStringLiteral("BaseAssujettie"),
         {QStringLiteral("CotisationProportionnelle"), QStringLiteral("CpltBaseAssujettie")}},
        {QStringLiteral("Remuneration"), {QStringLiteral("Activite")}},
        {QStringLiteral("PerAffilRetraiteATort"), {QStringLiteral("BaseAssujRetraiteATort")}},
        {QStringLiteral("DeclarationContrat"),
         {QStringLiteral("ListeDeclarationModifContrat"), QStringLiteral("DonneesPreceDecl")}},
        {QStringLiteral("DeclarationArretTravail"), {QStringLiteral("TempsPartielThera")}},
    };
    return enfants.value(QString::fromLatin1(Table.Classe->Nom));
}

std::size_t Indice(const TTableDsn& Table, const TColonneDsn& C)
{
    // Pointer subtraction gives the property's rank, so C must have a property and it must lie in
    // this table's class: the fourth one gives 3.
    return static_cast<std::size_t>(C.Propriete - Table.Classe->Proprietes.data());
}

// An entered amount's text as a number: blanks and no-break spaces dropped,
// "," or "." as the decimal point; empty for none.
QVariant Montant(const QString& Texte)
{
    // "1 234,50" becomes "1234,50", then "1234.50", and is read as 1234.5. "1.234,50" becomes
    // "1.234.50", which is no number and raises the format exception. A blank text gives a null
    // double, so that no amount and an amount of 0 stay apart.
    QString t = Texte.trimmed();
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    if (t.isEmpty())
        return QVariant(QMetaType::fromType<double>());
    t.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        throw EExceptionNet(QStringLiteral("System.FormatException"),
                            QStringLiteral("Input string was not in a correct format."));
    return v;
}

QVariant ValeurColonne(const TTableDsn& Table, const TColonneDsn& C, const TEntiteNet& E)
{
    const QVariant v = E.Valeur(Indice(Table, C));
    // An entered amount is text in the entity and a number in the base, so it is converted here
    // and not by its property type; ValeurLue makes the way back.
    if (C.Saisi())
        return Montant(v.toString());
    switch (C.Propriete->Type) {
    case TTypePontDsn::Int64: return v.value<qint64>();
    case TTypePontDsn::Int32: return v.value<qint32>();
    case TTypePontDsn::Double: return v.toDouble();
    case TTypePontDsn::Boolean: return v.toBool();
    default: {
        // A null text is sent as an empty one, so a text column receives '' and not NULL.
        const QString s = v.toString();
        return s.isNull() ? QStringLiteral("") : s;
    }
    }
}

QVariant ValeurLue(const TColonneDsn& C, const QString& t, bool Null)
{
    // A NULL amount comes back as a null text and 0 as "0". Fifteen significant digits drop
    // trailing zeros: "12.5000" is read as "12.5".
    if (C.Saisi())
        return Null ? QString() : QString::number(QLocale::c().toDouble(t), 'g', 15);
    // Null counts for entered amounts only; the other types are converted from the text alone.
    switch (C.Propriete ? C.Propriete->Type : TTypePontDsn::Int64) {
    case TTypePontDsn::Int64: return QVariant::fromValue(t.toLongLong());
    case TTypePontDsn::Int32: return QVariant::fromValue(t.toInt());
    case TTypePontDsn::Double: return QLocale::c().toDouble(t);
    case TTypePontDsn::Boolean: return t.toLongLong() != 0;
    default: return t;
    }
}

std::pair<QString, int> HotePort(const QString& Adresse)
{
    // "serveur:3307" gives "serveur" and 3307. Without a colon, or with one in first place, the
    // whole address is the host and the port is 0.
    const qsizetype p = Adresse.lastIndexOf(u':');
    if (p > 0)
        return {Adresse.left(p), Adresse.mid(p + 1).toInt()};
    return {Adresse, 0};
}

std::unique_ptr<TQELConnexionMySQL> Connecter(const QString& Adresse, const QString& Base, const QString& Utilisateur,
                                              const QString& MotDePasse)
{
    // Held by a unique_ptr until it is connected: an exception on the way releases it, and the
    // caller's assignment doesn't take place, so the connection it had stays.
    auto cnx = std::make_unique<TQELConnexionMySQL>();
    const auto [hote, port] = HotePort(Adresse);
    cnx->SetHote(hote);
    cnx->SetPort(port);
    cnx->SetUtilisateur(Utilisateur);
    cnx->SetMotDePasse(MotDePasse);
    cnx->SetBaseDeDonnees(Base);
    cnx->Connecter();
    return cnx;
}

// The ids as bound values (they are read as texts).
QVariantList ValeursIds(const QStringList& Ids)
{
    QVariantList v;
    v.reserve(Ids.size());
    for (const QString& id : Ids)
        v.append(id.toLongLong());
    return v;
}

} // namespace

TRequeteDsn TRequeteDsn::Liste(const QVariantList& V)
{
    // Three values give "?, ?, ?". No value gives an empty text, which IN () can't take, so
    // callers deal with an empty list before they come here.
    return {QStringList(V.size(), QStringLiteral("?")).join(QStringLiteral(", ")), V};
}

TRequeteDsn& TRequeteDsn::operator+=(const TRequeteDsn& B)
{
    // Text and values grow together, which keeps the nth value under the nth "?". Pieces must
    // therefore be joined in the order the statement is read.
    Texte += B.Texte;
    Valeurs += B.Valeurs;
    return *this;
}

TRequeteDsn operator+(TRequeteDsn A, const TRequeteDsn& B)
{
    A += B;
    return A;
}

TAccesDonneesDsn::TAccesDonneesDsn() = default;
TAccesDonneesDsn::~TAccesDonneesDsn() = default;

void TAccesDonneesDsn::ConnecterCommun(const QString& Adresse, const QString& Base, const QString& Utilisateur,
                                       const QString& MotDePasse)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    FCommun = Connecter(Adresse, Base.toLower(), Utilisateur, MotDePasse);
}

void TAccesDonneesDsn::ConnecterDossier(const QString& Adresse, const QString& Base, const QString& Utilisateur,
                                        const QString& MotDePasse, const QString& Description, const QString& Structure)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    // Without a structure file the base is expected to exist and is connected to directly, with
    // nothing prepared.
    if (Structure.isEmpty()) {
        FDossier = Connecter(Adresse, Base.toLower(), Utilisateur, MotDePasse);
        return;
    }
    const QStringList lignes = QELFichierStructure::ChargerFichier(Structure);
    // The base may not exist yet: the first connection goes to the server.
    std::unique_ptr<TQELConnexionMySQL> serveur = Connecter(Adresse, QString(), Utilisateur, MotDePasse);
    BaseDsnStandin::Preparer(*serveur, Base, lignes);
    serveur->SetBaseDeDonnees(Base.toLower());
    // FDossier changes only once the preparation has succeeded; an exception before this point
    // leaves the former connection in place.
    FDossier = std::move(serveur);
}

void TAccesDonneesDsn::Deconnecter()
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    // The named sets go with the connections. Entities already handed out by Element live on
    // through their own shared pointers.
    FEnsembles.clear();
    if (FCommun)
        FCommun->Deconnecter();
    if (FDossier)
        FDossier->Deconnecter();
    FCommun.reset();
    FDossier.reset();
}

TQELConnexionMySQL& TAccesDonneesDsn::Connexion(const TTableDsn& Table) const
{
    return Connexion(Table.Base);
}

TQELConnexionMySQL& TAccesDonneesDsn::Connexion(TBaseDsnStockage Base) const
{
    const auto& cnx = Base == TBaseDsnStockage::Commune ? FCommun : FDossier;
    // A call made before ConnecterCommun or ConnecterDossier ends here, with a message naming the
    // base that is not connected.
    if (!cnx)
        throw EExceptionNet(QStringLiteral("System.InvalidOperationException"),
                            Base == TBaseDsnStockage::Commune
                                ? QStringLiteral("La base commune n'est pas connectée.")
                                : QStringLiteral("La base DSN du dossier n'est pas connectée."));
    return *cnx;
}

// "Id" stands for the key column, whatever its real name. Another name is sought among the
// properties, and Remplacer counts on a null result for a table without DateValeurs.
const TColonneDsn* TAccesDonneesDsn::Colonne(const TTableDsn& Table, const QString& Propriete)
{
    if (Propriete == u"Id")
        return &Table.Id();
    return Table.Colonne(Propriete);
}

std::vector<TAccesDonneesDsn::TEntite> TAccesDonneesDsn::Lire(const TTableDsn& Table, const TRequeteDsn& Condition,
                                                              bool Premier) const
{
    // Columns are listed in the order of Table.Colonnes, so that cell i of a line belongs to
    // column i when the entities are filled below.
    QStringList colonnes;
    for (const TColonneDsn& c : Table.Colonnes)
        colonnes.append(Nom(c.Nom));
    // An empty condition reads the whole table. Rows come by ascending key, so with Premier the
    // one kept has the lowest id among those that match.
    const TRequeteDsn requete = QStringLiteral("SELECT ") + colonnes.join(QStringLiteral(", "))
        + QStringLiteral(" FROM ") + Nom(Table.Nom)
        + (Condition.isEmpty() ? TRequeteDsn() : QStringLiteral(" WHERE ") + Condition) + QStringLiteral(" ORDER BY ")
        + Nom(Table.Id().Nom) + (Premier ? QStringLiteral(" LIMIT 1") : QString());
    // Filled alongside the lines: the cells are texts, and ValeurLue needs the flag to tell NULL
    // from an amount.
    QList<QList<bool>> nulls;
    const QList<QStringList> lignes = Connexion(Table).LignesParametrees(requete.Texte, requete.Valeurs, &nulls);
    std::vector<TEntite> lues;
    lues.reserve(static_cast<std::size_t>(lignes.size()));
    for (qsizetype l = 0; l < lignes.size(); ++l) {
        auto e = std::make_shared<TEntiteNet>(*Table.Classe);
        for (int i = 0; i < static_cast<int>(Table.Colonnes.size()); ++i) {
            const TColonneDsn& c = Table.Colonnes[static_cast<std::size_t>(i)];
            // A column without a property is selected all the same, which keeps the indices
            // aligned, but the entity has no place for it.
            if (c.Propriete)
                e->Definir(Indice(Table, c), ValeurLue(c, lignes[l].at(i), nulls[l].at(i)));
        }
        lues.push_back(std::move(e));
    }
    return lues;
}

// Joins the keys with AND, in their order. No key gives an empty condition: Lire then returns
// every row, whereas Ids and Remplacer write WHERE before it and so need at least one key.
TRequeteDsn TAccesDonneesDsn::Condition(const TTableDsn&, const TCles& Cles) const
{
    TRequeteDsn condition;
    for (const auto& [colonne, valeur] : Cles) {
        if (!condition.isEmpty())
            condition += QStringLiteral(" AND ");
        const QString nom = Nom(colonne->Nom);
        // In SQL "= NULL" is true for no row, so a null key needs IS NULL.
        if (valeur.isNull())
            condition += nom + QStringLiteral(" IS NULL");
        else if (valeur.typeId() == QMetaType::Bool)
            condition += nom + (valeur.toBool() ? QStringLiteral(" <> 0") : QStringLiteral(" = 0"));
        else if (valeur.typeId() == QMetaType::QString || valeur.typeId() == QMetaType::Double)
            condition += nom + QStringLiteral(" = ") + TRequeteDsn::Valeur(valeur);
        else
            condition += nom + QStringLiteral(" = ") + TRequeteDsn::Valeur(valeur.toLongLong());
    }
    return condition;
}

TAccesDonneesDsn::TEntite TAccesDonneesDsn::Recup(const TTableDsn& Table, qint64 Id)
{
    return RecupPar(Table, {{&Table.Id(), QVariant::fromValue(Id)}});
}

TAccesDonneesDsn::TEntite TAccesDonneesDsn::RecupPar(const TTableDsn& Table, const TCles& Cles)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    std::vector<TEntite> lues = Lire(Table, Condition(Table, Cles), true);
    // Null when nothing matches; when several rows do, the one with the lowest id.
    return lues.empty() ? nullptr : lues.front();
}

void TAccesDonneesDsn::Ouvrir(const QString& NomEnsemble, const TTableDsn& Table, const TCles& Cles)
{
    // The rows are read before the set is touched, so a failed read leaves the former set of that
    // name as it was. LirePar takes the lock itself.
    std::vector<TEntite> lues = LirePar(Table, Cles);
    const std::lock_guard verrou(FVerrou);
    FEnsembles[NomEnsemble] = std::move(lues);
}

void TAccesDonneesDsn::OuvrirParDsn(const QString& NomEnsemble, const TTableDsn& Table, qint64 DsnId)
{
    std::vector<TEntite> lues = LireParDsn(Table, DsnId);
    const std::lock_guard verrou(FVerrou);
    FEnsembles[NomEnsemble] = std::move(lues);
}

std::vector<TAccesDonneesDsn::TEntite> TAccesDonneesDsn::LirePar(const TTableDsn& Table, const TCles& Cles)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    return Lire(Table, Condition(Table, Cles));
}

std::vector<TAccesDonneesDsn::TEntite> TAccesDonneesDsn::LireParDsn(const TTableDsn& Table, qint64 DsnId)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    const TRequeteDsn condition = ConditionDsn(Table, TRequeteDsn::Valeur(DsnId));
    // An empty condition means no chain of references leads from the table to a DSN. It has to be
    // refused, because Lire would take it as no condition and return the whole table.
    if (condition.isEmpty())
        throw EExceptionNet(QStringLiteral("System.InvalidOperationException"),
                            QStringLiteral("La table %1 n'est rangée sous aucune DSN.").arg(Table.Nom));
    return Lire(Table, condition);
}

void TAccesDonneesDsn::OuvrirDsnsAnnee(const QString& NomEnsemble, qint32 Annee)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    const TTableDsn& dsn = *TablesBaseDsn::Table(u"Dsn");
    // December of the year before belongs to the year of an establishment
    // with a fiscal offset: the program keeps the months its offset takes.
    const auto mois = [](qint32 A, int M) {
        // For 2024 the bounds are "202312" and "202412", both included. The zero padding makes the
        // order of the texts the order of the months.
        return TRequeteDsn::Valeur(QStringLiteral("%1%2").arg(A, 4, 10, QChar(u'0')).arg(M, 2, 10, QChar(u'0')));
    };
    FEnsembles[NomEnsemble] =
        Lire(dsn,
             QStringLiteral("LEFT(") + Nom(dsn.Colonne(u"DateMois")->Nom) + QStringLiteral(", 6) BETWEEN ")
                 + mois(Annee - 1, 12) + QStringLiteral(" AND ") + mois(Annee, 12));
}

// Selects the DSNs of the given natures in which some DeclarationContrat names the contract. The
// values are bound in the order of the marks, the natures first and then the contract.
TRequeteDsn TAccesDonneesDsn::ConditionDsnContrat(qint64 ContratId, const QStringList& Natures) const
{
    const TTableDsn& dsn = *TablesBaseDsn::Table(u"Dsn");
    const TTableDsn& dc = *TablesBaseDsn::Table(u"DeclarationContrat");
    QVariantList natures;
    for (const QString& n : Natures)
        natures.append(n);
    // An empty list of natures keeps nothing (IN () is no statement).
    const TRequeteDsn dansNatures = natures.isEmpty()
        ? TRequeteDsn(QStringLiteral("0 = 1"))
        : Nom(dsn.Colonne(u"Nature")->Nom) + QStringLiteral(" IN (") + TRequeteDsn::Liste(natures) + u')';
    return dansNatures + QStringLiteral(" AND ") + Nom(dsn.Id().Nom) + QStringLiteral(" IN (SELECT ")
        + Nom(dc.ReferenceVers(dsn)->Nom) + QStringLiteral(" FROM ") + Nom(dc.Nom) + QStringLiteral(" WHERE ")
        + Nom(dc.Colonne(u"ContratId")->Nom) + QStringLiteral(" = ") + TRequeteDsn::Valeur(ContratId) + u')';
}

void TAccesDonneesDsn::OuvrirDsnsFinContrat(const QString& NomEnsemble, qint64 ContratId)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    FEnsembles[NomEnsemble] = Lire(*TablesBaseDsn::Table(u"Dsn"),
                                   ConditionDsnContrat(ContratId, {QStringLiteral("02"), QStringLiteral("07")}));
}

void TAccesDonneesDsn::OuvrirContactsDistincts(const QString& NomEnsemble)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    const TTableDsn& t = *TablesBaseDsn::Table(u"ContactDsn");
    const QString id = Nom(t.Id().Nom);
    const QString nom = Nom(t.Colonne(u"Nom")->Nom);
    // Keeps one contact for each name, the one with the lowest id. Lire returns rows by id, so the
    // order by name has to be made afterwards.
    std::vector<TEntite> lues =
        Lire(t, QStringLiteral("%1 IN (SELECT MIN(%1) FROM %2 GROUP BY %3)").arg(id, Nom(t.Nom), nom));
    std::stable_sort(lues.begin(), lues.end(), [](const TEntite& A, const TEntite& B) {
        return A->Valeur(u"Nom").toString() < B->Valeur(u"Nom").toString();
    });
    FEnsembles[NomEnsemble] = std::move(lues);
}

void TAccesDonneesDsn::OuvrirBeneficiairesDistincts(const QString& NomEnsemble)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    const TTableDsn& t = *TablesBaseDsn::Table(u"BeneficiaireHonoraire");
    const QString id = Nom(t.Id().Nom);
    QStringList cle;
    // The grouping ignores case, outer blanks and NULL: " Cabinet " and "CABINET" fall together,
    // and so do a NULL Prenom and an empty one. RaisonSociale takes no part in it, only in the
    // sort below.
    for (const char16_t* c : {u"Nom", u"Prenom", u"Siren", u"Nic"})
        cle << QStringLiteral("LOWER(TRIM(COALESCE(%1, '')))").arg(Nom(t.Colonne(c)->Nom));
    std::vector<TEntite> lues =
        Lire(t, QStringLiteral("%1 IN (SELECT MIN(%1) FROM %2 GROUP BY %3)").arg(id, Nom(t.Nom), cle.join(u", ")));
    // Sorted without regard to case on the three names run together; beneficiaries with equal
    // labels stay in id order.
    std::stable_sort(lues.begin(), lues.end(), [](const TEntite& A, const TEntite& B) {
        const auto libelle = [](const TEntite& E) -> QString {
            return E->Valeur(u"RaisonSociale").toString() + E->Valeur(u"Nom").toString()
                + E->Valeur(u"Prenom").toString();
        };
        return libelle(A).compare(libelle(B), Qt::CaseInsensitive) < 0;
    });
    FEnsembles[NomEnsemble] = std::move(lues);
}

bool TAccesDonneesDsn::PresenceDsnContrat(qint64 ContratId, const QStringList& Natures, bool Generee,
                                          const QString& Mois)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    const TTableDsn& dsn = *TablesBaseDsn::Table(u"Dsn");
    // An empty Natures makes this condition false, so the answer is false. A Mois of "202403"
    // later adds a test of the first 6 characters of DateMois; an empty Mois adds none.
    TRequeteDsn condition = ConditionDsnContrat(ContratId, Natures);
    // The test drops a NULL DateGen as well as an empty one, since comparing NULL with '' is not
    // true.
    if (Generee)
        condition += QStringLiteral(" AND ") + Nom(dsn.Colonne(u"DateGen")->Nom) + QStringLiteral(" <> ''");
    // The month as the start of the stored date, its own "%" and "_" taken
    // as they are.
    if (!Mois.isEmpty())
        condition += QStringLiteral(" AND LEFT(") + Nom(dsn.Colonne(u"DateMois")->Nom) + QStringLiteral(", ")
            + TRequeteDsn::Valeur(static_cast<qint64>(Mois.size())) + QStringLiteral(") = ")
            + TRequeteDsn::Valeur(Mois);
    return !Ids(dsn, condition).isEmpty();
}

QList<QStringList> TAccesDonneesDsn::Lignes(TBaseDsnStockage Base, const TRequeteDsn& Requete)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    return Connexion(Base).LignesParametrees(Requete.Texte, Requete.Valeurs);
}

int TAccesDonneesDsn::Compter(const QString& NomEnsemble) const
{
    const std::lock_guard verrou(FVerrou);
    const auto it = FEnsembles.find(NomEnsemble);
    // A set never opened counts 0, while Element raises for it. Only memory is read, hence no
    // PreparerThread.
    return it == FEnsembles.end() ? 0 : static_cast<int>(it->second.size());
}

TAccesDonneesDsn::TEntite TAccesDonneesDsn::Element(const QString& NomEnsemble, int Index) const
{
    const std::lock_guard verrou(FVerrou);
    const auto it = FEnsembles.find(NomEnsemble);
    if (it == FEnsembles.end() || Index < 0 || Index >= static_cast<int>(it->second.size()))
        throw EExceptionNet(QStringLiteral("System.ArgumentOutOfRangeException"),
                            QStringLiteral("Index was out of range. Must be non-negative and less than the size of "
                                           "the collection.\r\nParameter name: index"));
    return it->second[static_cast<std::size_t>(Index)];
}

void TAccesDonneesDsn::EnTransaction(TQELConnexionMySQL& Cnx, const std::function<void()>& Travail)
{
    // Inside a caller's transaction the work joins it: the caller's end
    // commits or rolls back the whole.
    if (Cnx.EnTransaction()) {
        Travail();
        return;
    }
    // The commit is inside the try, so a failure there is rolled back like one in Travail. The
    // exception is passed on, and the caller learns that nothing was kept.
    Cnx.DebutTransaction();
    try {
        Travail();
        Cnx.Valider();
    } catch (...) {
        Cnx.Annuler();
        throw;
    }
}

// An id of 0 inserts a new row, any other updates the row of that id. What is returned is the row
// read again from the base, not the entity received.
TAccesDonneesDsn::TEntite TAccesDonneesDsn::Sauver(const TTableDsn& Table, const TEntiteNet& Entite, bool CopierSaisis)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    TQELConnexionMySQL& cnx = Connexion(Table);
    const TColonneDsn& id = Table.Id();
    qint64 valeurId = id.Propriete ? Entite.Valeur(Indice(Table, id)).value<qint64>() : 0;
    QStringList colonnes;
    QVariantList valeurs;
    for (const TColonneDsn& c : Table.Colonnes) {
        // The key is never written. Entered amounts are written on insertion in any case, but on
        // update only with CopierSaisis; otherwise those stored stay.
        if (c.Cle || (c.Saisi() && !CopierSaisis && valeurId != 0))
            continue;
        colonnes.append(Nom(c.Nom));
        valeurs.append(ValeurColonne(Table, c, Entite));
    }
    EnTransaction(cnx, [&] {
        if (valeurId == 0) {
            QStringList marques(colonnes.size(), QStringLiteral("?"));
            cnx.ExecuterParametree(QStringLiteral("INSERT INTO ") + Nom(Table.Nom) + QStringLiteral(" (")
                                       + colonnes.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                                       + marques.join(QStringLiteral(", ")) + u')',
                                   valeurs);
            // Read right after the INSERT and on the same connection, which is what ties it to
            // this row; the Recup at the end uses it.
            valeurId = cnx.DernierIdInsere();
            return;
        }
        // The row is looked for beforehand because the UPDATE's count can't prove it exists: by
        // default MySQL counts the rows it changed, and saving identical values gives 0.
        if (Lire(Table, Nom(id.Nom) + QStringLiteral(" = ") + TRequeteDsn::Valeur(valeurId)).empty())
            throw EExceptionNet(QStringLiteral("System.InvalidOperationException"),
                                QStringLiteral("Aucun enregistrement %1 d'id %2.").arg(Table.Nom).arg(valeurId));
        for (QString& c : colonnes)
            c += QStringLiteral(" = ?");
        // The id comes last among the values because the mark in WHERE follows those in SET.
        valeurs.append(valeurId);
        cnx.ExecuterParametree(QStringLiteral("UPDATE ") + Nom(Table.Nom) + QStringLiteral(" SET ")
                                   + colonnes.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + Nom(id.Nom)
                                   + QStringLiteral(" = ?"),
                               valeurs);
    });
    // RecupPar takes FVerrou while this method still holds it, so the lock must be one the same
    // thread can take again.
    return Recup(Table, valeurId);
}

void TAccesDonneesDsn::AjouterTous(const TTableDsn& Table, const std::vector<TEntite>& Entites)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    TQELConnexionMySQL& cnx = Connexion(Table);
    QStringList colonnes;
    for (const TColonneDsn& c : Table.Colonnes)
        if (!c.Cle)
            colonnes.append(Nom(c.Nom));
    const QString marques = u'(' + QStringList(colonnes.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
    // Batches small enough for the server's limit on bound values.
    constexpr std::size_t ParLot = 200;
    // One transaction spans the batches: 450 rows go as 200, 200 and 50, and a failure in the
    // third undoes the first two. An empty list sends no INSERT.
    EnTransaction(cnx, [&] {
        for (std::size_t debut = 0; debut < Entites.size(); debut += ParLot) {
            const std::size_t fin = std::min(Entites.size(), debut + ParLot);
            // Values are laid row after row, in the column order used to build colonnes; the key
            // is skipped in both places, and the two must stay in step.
            QVariantList valeurs;
            for (std::size_t i = debut; i < fin; ++i)
                for (const TColonneDsn& c : Table.Colonnes)
                    if (!c.Cle)
                        valeurs.append(ValeurColonne(Table, c, *Entites[i]));
            cnx.ExecuterParametree(QStringLiteral("INSERT INTO ") + Nom(Table.Nom) + QStringLiteral(" (")
                                       + colonnes.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ")
                                       + QStringList(int(fin - debut), marques).join(QStringLiteral(", ")),
                                   valeurs);
        }
    });
}

// Deletes the rows that share the key properties and inserts the entity as a new row, so the id is
// not kept. The entity's own id is not looked at unless "Id" is among ProprietesCle.
void TAccesDonneesDsn::Remplacer(const TTableDsn& Table, const TEntiteNet& Entite, const QStringList& ProprietesCle)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    TCles cles;
    for (const QString& p : ProprietesCle) {
        const TColonneDsn* c = Colonne(Table, p);
        // Key values take the form in which they are stored, so an empty entered amount becomes
        // null and is sought with IS NULL.
        cles.push_back({c, ValeurColonne(Table, *c, Entite)});
    }
    // A record keyed on its parent (a declared contract's change list) is
    // refused when that parent is not stored: nothing could read it again.
    for (const auto& [c, v] : cles)
        if (c->Reference)
            for (const TTableDsn& parent : TablesBaseDsn::Tables())
                if (&parent != &Table && parent.Id().Nom == c->Nom
                    && Ids(parent, Nom(c->Nom) + QStringLiteral(" = ") + TRequeteDsn::Valeur(v.value<qint64>()))
                           .isEmpty())
                    throw EExceptionNet(
                        QStringLiteral("System.InvalidOperationException"),
                        QStringLiteral("Aucun enregistrement %1 d'id %2.").arg(parent.Nom).arg(v.value<qint64>()));
    TQELConnexionMySQL& cnx = Connexion(Table);
    QStringList colonnes;
    QStringList marques;
    QVariantList valeurs;
    for (const TColonneDsn& c : Table.Colonnes) {
        if (c.Cle)
            continue;
        colonnes.append(Nom(c.Nom));
        marques.append(QStringLiteral("?"));
        valeurs.append(ValeurColonne(Table, c, Entite));
    }
    // A change list sent without values is taken away rather than stored
    // empty.
    const TColonneDsn* texte = Colonne(Table, QStringLiteral("DateValeurs"));
    // A table without a DateValeurs property gives a null texte and is always inserted into.
    const bool retirer = texte && ValeurColonne(Table, *texte, Entite).toString().isEmpty();
    // Deletion and insertion stand or fall together. The DELETE is a plain one: unlike
    // SupprimerPar, it doesn't follow rows owned by those it removes.
    EnTransaction(cnx, [&] {
        const TRequeteDsn supprimer =
            QStringLiteral("DELETE FROM ") + Nom(Table.Nom) + QStringLiteral(" WHERE ") + Condition(Table, cles);
        cnx.ExecuterParametree(supprimer.Texte, supprimer.Valeurs);
        if (retirer)
            return;
        cnx.ExecuterParametree(QStringLiteral("INSERT INTO ") + Nom(Table.Nom) + QStringLiteral(" (")
                                   + colonnes.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                                   + marques.join(QStringLiteral(", ")) + u')',
                               valeurs);
    });
}

// The number of references between the table and the DSN: 1 for a table that names its DSN, 2 for
// one filed under such a table. 0 means not filed, which covers Dsn itself and the common tables.
// The references of tables without a direct DSN column must form no loop, or the recursion would
// not end.
int TAccesDonneesDsn::Profondeur(const TTableDsn& Table) const
{
    if (Table.Base != TBaseDsnStockage::Dossier || QLatin1StringView(Table.Classe->Nom) == QLatin1StringView("Dsn"))
        return 0;
    const TTableDsn& dsn = *TablesBaseDsn::Table(u"Dsn");
    if (Table.ReferenceVers(dsn))
        return 1;
    for (const TColonneDsn& c : Table.Colonnes) {
        if (!c.Reference)
            continue;
        // A reference column bears the name of its parent's key, and that name is how the parent
        // is found. The table itself is excluded.
        for (const TTableDsn& parent : TablesBaseDsn::Tables())
            if (&parent != &Table && parent.Base == Table.Base && parent.Id().Nom == c.Nom)
                if (const int p = Profondeur(parent); p > 0)
                    return p + 1;
    }
    return 0;
}

// The condition that picks the rows of Table filed under the DSNs in Ids, empty when it is filed
// under none. Two levels down it has the form: parent key IN (SELECT parent key FROM parent WHERE
// DSN key IN (?)). Ids is copied into each path with its values, so three DSNs reached by two
// paths bind six values.
TRequeteDsn TAccesDonneesDsn::ConditionDsn(const TTableDsn& Table, const TRequeteDsn& Ids) const
{
    if (Table.Base != TBaseDsnStockage::Dossier)
        return {};
    const TTableDsn& dsn = *TablesBaseDsn::Table(u"Dsn");
    if (&Table == &dsn)
        return Nom(dsn.Id().Nom) + QStringLiteral(" IN (") + Ids + u')';
    if (const TColonneDsn* c = Table.ReferenceVers(dsn))
        return Nom(c->Nom) + QStringLiteral(" IN (") + Ids + u')';
    // A row filed through parents: through any of them (a remuneration line
    // may name its payment, its service line, or both).
    std::vector<TRequeteDsn> chemins;
    for (const TColonneDsn& c : Table.Colonnes) {
        if (!c.Reference)
            continue;
        for (const TTableDsn& parent : TablesBaseDsn::Tables()) {
            // A parent that leads to no DSN is passed over: its own condition would be empty and
            // leave the subquery with a bare WHERE.
            if (&parent == &Table || parent.Base != Table.Base || parent.Id().Nom != c.Nom || !Profondeur(parent))
                continue;
            chemins.push_back(Nom(c.Nom) + QStringLiteral(" IN (SELECT ") + Nom(parent.Id().Nom)
                              + QStringLiteral(" FROM ") + Nom(parent.Nom) + QStringLiteral(" WHERE ")
                              + ConditionDsn(parent, Ids) + u')');
        }
    }
    if (chemins.empty())
        return {};
    if (chemins.size() == 1)
        return chemins.front();
    // The parentheses keep the OR whole when the condition is set beside other terms.
    TRequeteDsn ou(QStringLiteral("("));
    for (std::size_t i = 0; i < chemins.size(); ++i)
        ou += (i ? QStringLiteral(" OR ") : QString()) + chemins[i];
    return ou + u')';
}

// Reads only the keys, as texts. Condition must not be empty, since WHERE is always written.
QStringList TAccesDonneesDsn::Ids(const TTableDsn& Table, const TRequeteDsn& Condition) const
{
    const TRequeteDsn requete = QStringLiteral("SELECT ") + Nom(Table.Id().Nom) + QStringLiteral(" FROM ")
        + Nom(Table.Nom) + QStringLiteral(" WHERE ") + Condition;
    QStringList ids;
    for (const QStringList& l : Connexion(Table).LignesParametrees(requete.Texte, requete.Valeurs))
        ids.append(l.value(0));
    return ids;
}

// Deletes the rows and what they own. The result counts rows of Table alone, not the children, and
// SupprimerPar bases its answer on it. Callers hold the lock and open the transaction, since many
// statements may run.
qint64 TAccesDonneesDsn::SupprimerAvecEnfants(const TTableDsn& Table, const QStringList& IdsListe)
{
    if (IdsListe.isEmpty())
        return 0;
    // Lists cut to stay far below the server's limit on bound values.
    constexpr qsizetype ParLot = 1000;
    // 2500 ids make calls of 1000, 1000 and 500. No slice exceeds ParLot, so the recursion goes
    // one level deep.
    if (IdsListe.size() > ParLot) {
        qint64 n = 0;
        for (qsizetype debut = 0; debut < IdsListe.size(); debut += ParLot)
            n += SupprimerAvecEnfants(Table, IdsListe.mid(debut, ParLot));
        return n;
    }
    TQELConnexionMySQL& cnx = Connexion(Table);
    const auto executer = [&cnx](const TRequeteDsn& R) { return cnx.ExecuterParametree(R.Texte, R.Valeurs); };
    const TRequeteDsn ids = TRequeteDsn::Liste(ValeursIds(IdsListe));
    if (QLatin1StringView(Table.Classe->Nom) == QLatin1StringView("Dsn")) {
        // Every row filed under the DSNs, the deepest first: a row is found
        // through its parents, which must still be there.
        std::vector<std::pair<int, const TTableDsn*>> filees;
        for (const TTableDsn& t : TablesBaseDsn::Tables())
            if (&t != &Table)
                if (const int p = Profondeur(t); p > 0)
                    filees.push_back({p, &t});
        // Depth 3 goes before 2 and 2 before 1; tables of equal depth keep the order of Tables().
        std::stable_sort(filees.begin(), filees.end(), [](const auto& A, const auto& B) { return A.first > B.first; });
        for (const auto& [p, t] : filees)
            executer(QStringLiteral("DELETE FROM ") + Nom(t->Nom) + QStringLiteral(" WHERE ") + ConditionDsn(*t, ids));
    } else {
        // This must come before the loop: it finds its rows through the DeclarationContratCaisse
        // links, which the loop deletes.
        if (QLatin1StringView(Table.Classe->Nom) == QLatin1StringView("DeclarationCaisse"))
            SupprimerNommantLiens(Table, ids);
        for (const QString& classe : Enfants(Table)) {
            const TTableDsn& enfant = *TablesBaseDsn::Table(classe);
            const TColonneDsn* r = enfant.ReferenceVers(Table);
            SupprimerAvecEnfants(enfant, Ids(enfant, Nom(r->Nom) + QStringLiteral(" IN (") + ids + u')'));
        }
    }
    // The rows themselves go last, once their children have been found through them.
    return executer(QStringLiteral("DELETE FROM ") + Nom(Table.Nom) + QStringLiteral(" WHERE ") + Nom(Table.Id().Nom)
                    + QStringLiteral(" IN (") + ids + u')');
}

// Removes the contributions and slips that name a contract link of these organisations. Enfants
// doesn't list them under DeclarationContratCaisse, so the ordinary descent would leave them
// behind. Each goes with its own children, such as the CotisationAgregee rows of a slip.
void TAccesDonneesDsn::SupprimerNommantLiens(const TTableDsn& Organismes, const TRequeteDsn& Ids)
{
    const TTableDsn& liens = *TablesBaseDsn::Table(u"DeclarationContratCaisse");
    // The parameter Ids hides the method of the same name, hence this->.
    const QStringList idsLiens =
        this->Ids(liens, Nom(liens.ReferenceVers(Organismes)->Nom) + QStringLiteral(" IN (") + Ids + u')');
    for (qsizetype debut = 0; debut < idsLiens.size(); debut += 1000) {
        const TRequeteDsn lot = TRequeteDsn::Liste(ValeursIds(idsLiens.mid(debut, 1000)));
        for (const char* classe : {"CotisationProportionnelle", "BordereauCotisation"}) {
            const TTableDsn& t = *TablesBaseDsn::Table(QString::fromLatin1(classe));
            SupprimerAvecEnfants(t,
                                 this->Ids(t, Nom(t.ReferenceVers(liens)->Nom) + QStringLiteral(" IN (") + lot + u')'));
        }
    }
}

bool TAccesDonneesDsn::Supprimer(const TTableDsn& Table, qint64 Id)
{
    return SupprimerPar(Table, {{&Table.Id(), QVariant::fromValue(Id)}});
}

bool TAccesDonneesDsn::SupprimerPar(const TTableDsn& Table, const TCles& Cles)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    qint64 n = 0;
    // The ids are read and deleted in the same transaction. With no match the list is empty, n
    // stays 0 and the result is false.
    EnTransaction(Connexion(Table), [&] { n = SupprimerAvecEnfants(Table, Ids(Table, Condition(Table, Cles))); });
    return n > 0;
}

bool TAccesDonneesDsn::SupprimerLieuTravail(qint64 Id)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    const TTableDsn& table = *TablesBaseDsn::Table(u"LieuTravail");
    TQELConnexionMySQL& cnx = Connexion(table);
    // Kept as text to be compared with the ids written inside the change lists.
    const QString id = QString::number(Id);
    qint64 n = 0;
    EnTransaction(cnx, [&] {
        // The row locked first, so that the uses read stay the uses.
        cnx.LignesParametrees(QStringLiteral("SELECT LT_ID FROM %1 WHERE LT_ID = ? FOR UPDATE").arg(Nom(table.Nom)),
                              {Id});
        // Five columns in three tables can name a work place, so the same id is bound five times.
        // LIMIT 1 suffices because one use is enough to refuse.
        bool utilise =
            !cnx.LignesParametrees(QStringLiteral("SELECT 1 FROM %1 WHERE LT_ID = ? OR "
                                                  "CON_ETABLISSEMENT_UTIL_ID = ? UNION ALL SELECT 1 FROM %2 "
                                                  "WHERE LT_ID = ? OR DECO_ETABLISSEMENT_UTIL_ID = ? UNION ALL "
                                                  "SELECT 1 FROM %3 WHERE LT_ID = ? LIMIT 1")
                                       .arg(Nom(QStringLiteral("CONTRAT")), Nom(QStringLiteral("DECLARATION_CONTRAT")),
                                            Nom(QStringLiteral("LIGNE_SERVICE"))),
                                   {Id, Id, Id, Id, Id})
                 .isEmpty();
        // A work-place change: dated values "date=id" joined by ";".
        for (const QStringList& l :
             cnx.Lignes(QStringLiteral("SELECT LDMC_DATE_VALEURS FROM %1 WHERE LDMC_RUBRIQUE = 'S21.G00.41.013'")
                            .arg(Nom(QStringLiteral("LISTE_DECLARATION_MODIF_CONTRAT")))))
            for (const QString& entree : l.value(0).split(u';', Qt::SkipEmptyParts))
                utilise = utilise || entree.section(u'=', 1).trimmed() == id;
        // In "2024-01-01=12;2024-06-01=15" the ids tested are "12" and "15", each compared whole,
        // so work place 1 is not taken as used. Raising inside the transaction makes EnTransaction
        // roll back, which also frees the locked row when the transaction is its own.
        if (utilise)
            throw EExceptionNet(QStringLiteral("System.InvalidOperationException"), MessageLieuTravailUtilise);
        n = SupprimerAvecEnfants(table, {id});
    });
    return n > 0;
}

void TAccesDonneesDsn::Vider(const TTableDsn& Table)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    // DELETE stays within a running transaction, whereas in MySQL a TRUNCATE would commit it. Rows
    // elsewhere that refer to this table are not looked at.
    Connexion(Table).Executer(QStringLiteral("DELETE FROM ") + Nom(Table.Nom));
}

// Runs Travail as one unit on the dossier base. FVerrou is held throughout, so other threads wait;
// calls Travail makes to this object take the lock again and join the transaction through
// EnTransaction. Writes to the common base go over the other connection and are not covered.
void TAccesDonneesDsn::TransactionDossier(const std::function<void()>& Travail)
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    EnTransaction(Connexion(*TablesBaseDsn::Table(u"Dsn")), Travail);
}

QString TAccesDonneesDsn::CreerNumeroOrdreDsn()
{
    const std::lock_guard verrou(FVerrou);
    PreparerThread();
    if (!FDossier)
        throw EExceptionNet(QStringLiteral("System.InvalidOperationException"),
                            QStringLiteral("La base DSN du dossier n'est pas connectée."));
    TQELConnexionMySQL& cnx = *FDossier;
    // The counter's row exists before any session locks it: two sessions
    // inserting it under their locks would deadlock.
    cnx.Executer(QStringLiteral("INSERT IGNORE INTO PARAMETRE (PAR_SECTION, PAR_ENTREE, PAR_VAL) VALUES ('DSN', "
                                "'NUMERO_ORDRE', '0')"));
    qint64 numero = 0;
    // At most five attempts: the fifth failure is passed on, as is any other error at once. A
    // failed attempt has left EnTransaction before it is caught here, so the next one reads the
    // counter afresh.
    for (int essai = 1;; ++essai) {
        try {
            EnTransaction(cnx, [&] {
                const QList<QStringList> l = cnx.Lignes(QStringLiteral("SELECT PAR_VAL FROM PARAMETRE WHERE "
                                                                       "PAR_SECTION = 'DSN' AND PAR_ENTREE = "
                                                                       "'NUMERO_ORDRE' FOR UPDATE"));
                // FOR UPDATE keeps the row locked until the transaction ends, so two sessions
                // can't take the same number. A stored "41" gives 42, and the initial "0" gives 1.
                numero = l.value(0).value(0).toLongLong() + 1;
                cnx.ExecuterParametree(QStringLiteral("UPDATE PARAMETRE SET PAR_VAL = ? WHERE PAR_SECTION = 'DSN' "
                                                      "AND PAR_ENTREE = 'NUMERO_ORDRE'"),
                                       {QString::number(numero)});
            });
            return QString::number(numero);
        } catch (const EMySQLErreur& e) {
            // A deadlock or a lock wait given up: tried again briefly.
            if ((e.Code() != 1213 && e.Code() != 1205) || essai == 5)
                throw;
        }
    }
}
