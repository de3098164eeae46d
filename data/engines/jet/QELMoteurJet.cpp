/*
 * Runs statements written in the Access dialect on SQLite files and lets all engines opened on one
 * file share a single connection. ObtenirConnexion finds that connection in a process-wide
 * registry, or opens it and adds the Jet functions; RetirerDuRegistre gives it back and closes it
 * once no database name is left on it. SQL text passes through QELDialecteJet before SQLite sees
 * it, in ExecuterStockage for writes and TexteLecture for reads. Each engine also keeps two
 * prepared statements, the INSERT of a transaction block and the last parameterised command, which
 * must be freed before their connection is closed.
 */
#include "data/engines/jet/QELMoteurJet.h"

#include "data/sql/QELAdaptationMoteur.h"
#include "data/sql/QELAdaptationSQL.h"
#include "data/sql/QELTexteSQL.h"
#include "data/database/QELClassesMoteur.h"
#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/engines/sqlite/QELDialecteJet.h"
#include "data/engines/jet/QELFonctionsJet.h"

#include <QFileInfo>
#include <QMap>
#include <QMutex>

namespace {

// ---- Registry of shared connections -----------------------------------------------------------

struct TConnexionJet
{
    // Shared by the registry and each engine using the file, so the object outlives the removal of
    // its entry as long as an engine still holds it.
    std::shared_ptr<TQELConnexionSQLite> Connexion;
    // Names of the logical databases using it.
    QStringList ListeNomBasesReliees;
};

// Verrou protects the map and the name lists inside it; hold it for each read or change of either.
struct TRegistreJet
{
    QMutex Verrou;
    QMap<QString, TConnexionJet> Connexions;
};

// Built on the first call, which C++ makes thread-safe, so no engine depends on the order in which
// static objects are created.
TRegistreJet& Registre()
{
    static TRegistreJet registre;
    return registre;
}

// The same file under any spelling of its path gives one key; two files
// whose names differ only by case stay two files where the system says so.
QString CleFichier(const QString& Chemin)
{
    const QFileInfo info(Chemin);
    // canonicalFilePath is empty for a file that does not exist yet; the key is then the absolute
    // path. The key of one file can therefore change once it is created, and the removal uses the
    // key kept in FCle instead of computing it again.
    const QString canonique = info.canonicalFilePath();
    return canonique.isEmpty() ? info.absoluteFilePath() : canonique;
}

// Tests the type text made by TypeSQL, in capitals: "VARCHAR(50)" and "MEMO" are texts, "LONG" is
// not.
bool EstTexteJet(const QString& TypeSQL)
{
    return TypeSQL.contains(QStringLiteral("VARCHAR")) || TypeSQL.contains(QStringLiteral("MEMO"));
}

} // namespace

// ---- Construction ----------------------------------------------------------------------------

TQELMoteurJet::TQELMoteurJet(QObject* Owner) : TQELMoteurFichierSQLite(Owner)
{ }

// The order matters: the refresh still needs the connection, the rollback needs the block to be
// open, and the statements go before the connection may close. An exception leaving a destructor
// would end the program, so a failure is only logged.
TQELMoteurJet::~TQELMoteurJet()
{
    try {
        if (!ListeTablesModifie().isEmpty() && QELDataBaseReliee())
            Rafraichir();
        // The block is marked as ended before the rollback, so a rollback that fails does not
        // leave the engine believing it is still in one.
        if (BlocTransactionnelActif() && FConnexion) {
            DesactiverBlocTransactionnel();
            FConnexion->Annuler();
        }
        LibererRequetes();
        // Even without a database, the engine leaves the registry.
        RetirerDuRegistre();
    } catch (const std::exception& e) {
        QELDALJournal::Signaler(QString::fromUtf8(e.what()));
    }
}

void TQELMoteurJet::EnregistrerClasse()
{
    // Gives the class registry a factory: each call builds a new engine without an owner, held by
    // the unique_ptr.
    QELClassesMoteur::Enregistrer(gmJet, [] { return std::make_unique<TQELMoteurJet>(); });
}

void TQELMoteurJet::SetSource(const QString& Source)
{
    // Setting the same source again keeps the connection and the prepared statements.
    if (Source == FSource)
        return;
    // The old connection is given back while FCle still names the old file; the new source is set
    // last.
    if (FConnexion)
        FermerConnexion();
    LibererRequetes();
    FConnexion.reset();
    FCle.clear();
    TQELMoteurFichierSQLite::SetSource(Source);
}

int TQELMoteurJet::NbConnexionsPartagees()
{
    TRegistreJet& r = Registre();
    QMutexLocker verrou(&r.Verrou);
    return static_cast<int>(r.Connexions.size());
}

// Gives a copy of the names, taken under the lock, and an empty list when the file is not open.
// The path goes through CleFichier, so any spelling of it finds the same entry.
QStringList TQELMoteurJet::BasesReliees(const QString& Chemin)
{
    TRegistreJet& r = Registre();
    QMutexLocker verrou(&r.Verrou);
    const auto it = r.Connexions.constFind(CleFichier(Chemin));
    return it == r.Connexions.constEnd() ? QStringList() : it->ListeNomBasesReliees;
}

// The registry stays locked from the search to the insertion, so two engines starting together on
// one file cannot both open it. If opening or registering the functions fails, the exception
// leaves before FConnexion or the registry is changed.
TQELConnexionSQLite& TQELMoteurJet::ObtenirConnexion()
{
    if (FConnexion && FConnexion->Ouverte())
        return *FConnexion;
    const QString cle = CleFichier(FSource);
    const QString nomBase = QELDataBaseReliee() ? QELDataBaseReliee()->DatabaseName() : QString();
    TRegistreJet& r = Registre();
    QMutexLocker verrou(&r.Verrou);
    auto it = r.Connexions.find(cle);
    // An entry whose connection has been closed is not reused: the other branch opens a new one
    // and its insert replaces the entry, starting with an empty name list.
    if (it != r.Connexions.end() && it->Connexion->Ouverte()) {
        FConnexion = it->Connexion;
    } else {
        auto connexion = std::make_shared<TQELConnexionSQLite>();
        connexion->Ouvrir(FSource);
        QELFonctionsJet::Enregistrer(connexion->Base());
        FConnexion = connexion;
        it = r.Connexions.insert(cle, TConnexionJet{connexion, {}});
    }
    FCle = cle;
    // A name is listed once, whatever the number of calls. An engine without a database is listed
    // under an empty name.
    if (!it->ListeNomBasesReliees.contains(nomBase)) {
        it->ListeNomBasesReliees.append(nomBase);
        it->ListeNomBasesReliees.sort(Qt::CaseInsensitive);
    }
    // Kept because the database may be renamed or unlinked later, while RetirerDuRegistre must
    // remove the very name added here.
    FNomBaseReliee = nomBase;
    return *FConnexion;
}

// The texts are cleared with the statements because they are the cache keys: the next use finds no
// statement and prepares it again.
void TQELMoteurJet::LibererRequetes()
{
    FInsertion.reset();
    FTableInsertion.clear();
    FMappageInsert.clear();
    FCommande.reset();
    FTexteCommande.clear();
    FMappageCommande.clear();
}

void TQELMoteurJet::FermerConnexion()
{
    LibererRequetes();
    if (!FConnexion || !QELDataBaseReliee())
        return;
    // A block cannot outlive the engine's hold on the connection.
    if (BlocTransactionnelActif()) {
        // Ends the block first, then rolls back on the connection directly; the changes of the
        // block are lost.
        DesactiverBlocTransactionnel();
        FConnexion->Annuler();
    }
    RetirerDuRegistre();
}

// With bases A and B on one file, closing A leaves [B] in the list and the connection open;
// closing B empties the list, erases the entry and closes the connection. Does nothing when the
// engine holds no connection.
void TQELMoteurJet::RetirerDuRegistre()
{
    if (!FConnexion)
        return;
    bool fermer = true;
    {
        TRegistreJet& r = Registre();
        QMutexLocker verrou(&r.Verrou);
        auto it = r.Connexions.find(FCle);
        // The entry must hold this same connection: if another has taken its key, that one is left
        // alone and only the connection held here is closed.
        if (it != r.Connexions.end() && it->Connexion == FConnexion) {
            it->ListeNomBasesReliees.removeOne(FNomBaseReliee);
            if (it->ListeNomBasesReliees.isEmpty())
                r.Connexions.erase(it);
            else
                fermer = false; // other databases still use it
        }
    }
    // Closed after the registry lock is released, so other engines do not wait for it.
    if (fermer)
        FConnexion->Fermer();
    FConnexion.reset();
    FNomBaseReliee.clear();
}

// ---- Provider -----------------------------------------------------------------------------

void TQELMoteurJet::ExecuterStockage(const QString& Requete)
{
    // One Jet statement can need more than one SQLite statement; Genre and Compteurs tell which of
    // the three paths below applies.
    const TInstructionJet instruction = QELDialecteJet::Traduire(Requete);
    TQELConnexionSQLite& connexion = ObtenirConnexion();
    if (instruction.Genre == TInstructionJet::ClePrimaire) {
        // Jet adds a key to a table that holds rows: they are copied over.
        ReconstruireAvecClePrimaire(instruction.Table, instruction.NomIndex, instruction.Champs, false);
        return;
    }
    if (instruction.Compteurs.isEmpty()) {
        connexion.Executer(instruction.Texte);
        return;
    }
    // The table and the statement added for each counter column go through one atomic run, so a
    // failure on a counter does not leave a table without its numbering.
    ExecuterAtomique([&] {
        connexion.Executer(instruction.Texte);
        for (const QString& colonne : instruction.Compteurs)
            connexion.Executer(QELDialecteJet::DeclencheurCompteur(instruction.Table, colonne));
    });
}

// Only the translated text matters for a read; the key and counter parts of the translation serve
// ExecuterStockage.
QString TQELMoteurJet::TexteLecture(const QString& Requete) const
{
    return QELDialecteJet::Traduire(Requete).Texte;
}

void TQELMoteurJet::PreparerDDL(QString& Requete)
{
    // The table names, column names and literals that hold TEXT are no
    // type: only a TEXT column without its size is refused.
    if (QELDialecteJet::TexteSansTaille(Requete))
        throw TQELDALException(QStringLiteral("Il faut indiquer la taille du champ TEXT. Requete: %s"), {Requete});
}

// The value can be read back only into an open dataset that has the auto-increment field; a null
// dataset gives false.
bool TQELMoteurJet::LireAutoIncApresInsert(TQELDataSet* DataSet) const
{
    return DataSet && !DataSet->ChampAutoInc().isEmpty() && DataSet->Active()
        && DataSet->FindField(DataSet->ChampAutoInc());
}

// ---- Contract -----------------------------------------------------------------------------

int TQELMoteurJet::Executer(const QString& Requete)
{
    // Held until the number of changes is read, so a statement of another thread using this lock
    // cannot alter the number in between.
    QMutexLocker verrou(&Verrou());
    // A SELECT is counted by reading all its rows, so a large result costs its full size.
    if (QELTexteSQL::ExtraireOrdre(Requete) == u"SELECT")
        return static_cast<int>(ObtenirConnexion().Lignes(TexteLecture(Requete)).size());
    ExecuterStockage(Requete);
    return static_cast<int>(ObtenirConnexion().NbModifications());
}

// For 5 March 2024, 14:30 gives '2024-03-05 14:30:00' and midnight gives DATESERIAL(2024,3,5).
// With year, month and day at 0, 14:30 gives TIMESERIAL(14,30,0). Milliseconds are dropped: a time
// under one second counts as no time.
QString TQELMoteurJet::DateHeureVersSQL(int Annee, int Mois, TDateTime DateHeure, int Jour)
{
    int h, n, s, ms;
    DecodeTime(DateHeure, h, n, s, ms);
    const bool date = Annee != 0 || Mois != 0 || Jour != 0;
    const bool heure = h != 0 || n != 0 || s != 0;
    // The base keeps dates as "yyyy-mm-dd hh:nn:ss" texts, which Jet reads
    // as well: a text in the day-first order would be stored as it is.
    if (date && heure)
        return Format(QStringLiteral("'%.4d-%.2d-%.2d %.2d:%.2d:%.2d'"), {Annee, Mois, Jour, h, n, s});
    if (date)
        return Format(QStringLiteral("DATESERIAL(%d,%d,%d)"), {Annee, Mois, Jour});
    if (heure)
        return Format(QStringLiteral("TIMESERIAL(%d,%d,%d)"), {h, n, s});
    return QStringLiteral("0");
}

void TQELMoteurJet::DebutBlocTransactionnel()
{
    TQELMoteurFichierSQLite::DebutBlocTransactionnel();
}

void TQELMoteurJet::FinBlocTransactionnel()
{
    // The prepared INSERT serves one block only. FMappageInsert may stay as it is, since
    // AjouterParTable rebuilds it whenever FInsertion is null.
    FInsertion.reset();
    FTableInsertion.clear();
    TQELMoteurFichierSQLite::FinBlocTransactionnel();
}

void TQELMoteurJet::AnnulerBlocTransactionnel()
{
    FInsertion.reset();
    FTableInsertion.clear();
    TQELMoteurFichierSQLite::AnnulerBlocTransactionnel();
}

// A size of 0 leaves out the brackets for LONG, FLOAT and DECIMAL, while VARCHAR has its size
// written in each case. ftFloat with 0 gives FLOAT, with 8 FLOAT(8). Dates and date-times share
// one type.
QString TQELMoteurJet::TypeSQL(TFieldType Type, int Taille)
{
    switch (Type) {
    case ftString: return Format(QStringLiteral("VARCHAR(%d)"), {Taille});
    case ftSmallint: return QStringLiteral("SMALLINT");
    case ftInteger: return Taille != 0 ? Format(QStringLiteral("LONG(%d)"), {Taille}) : QStringLiteral("LONG");
    case ftWord: return QStringLiteral("BYTE");
    case ftBoolean: return QStringLiteral("YESNO");
    case ftFloat: return Taille != 0 ? Format(QStringLiteral("FLOAT(%d)"), {Taille}) : QStringLiteral("FLOAT");
    case ftBCD: return Taille != 0 ? Format(QStringLiteral("DECIMAL(%d)"), {Taille}) : QStringLiteral("DECIMAL");
    case ftDate:
    case ftDateTime: return QStringLiteral("TIMESTAMP");
    case ftAutoInc: return QStringLiteral("AUTOINCREMENT");
    case ftMemo:
    case ftWideMemo: return QStringLiteral("MEMO");
    case ftLargeint: return QStringLiteral("BIGINT");
    default: break;
    }
    throw TQELDALException(QStringLiteral("%s n'est pas un DataType connue !"), {FieldTypeName(Type)});
}

// For a text of 50 named Ville this gives "Ville VARCHAR(50) DEFAULT ''"; a LONG column gets no
// default. The name is written as received.
QString TQELMoteurJet::DefinitionColonne(const QString& Nom, TFieldType Type, int Taille) const
{
    const QString type = TypeSQL(Type, Taille);
    // Text fields accept empty texts, are not required and default to an
    // empty text (Access's field properties).
    return Format(QStringLiteral("%s %s"), {Nom, type})
        + (EstTexteJet(type) ? QStringLiteral(" DEFAULT ''") : QString());
}

// The table comes first because each index statement needs it, all in one atomic run. The
// statements are in Jet's spelling and go through ExecuterStockage, which turns the primary key
// into a rebuild of the table, still empty here.
void TQELMoteurJet::CreerTableEtIndex(const QString& table, const QStringList& colonnes, const TIndexDefs& index,
                                      bool AjouterIndex)
{
    ExecuterAtomique([&] {
        ExecuterStockage(Format(QStringLiteral("CREATE TABLE [%s] (%s);"), {table, colonnes.join(u',')}));
        if (!AjouterIndex)
            return;
        for (int i = 0; i < index.Count(); ++i) {
            // Index definitions separate their fields with semicolons: "Code;Annee" becomes
            // "Code,Annee".
            const QString champs = QString(index[i].Fields).replace(u';', u',');
            // Tested before ixUnique, so an index carrying both options becomes the primary key
            // and not a second unique index.
            if (index[i].Options & ixPrimary)
                ExecuterStockage(Format(QStringLiteral("ALTER TABLE %s ADD CONSTRAINT %s PRIMARY KEY (%s)"),
                                        {table, index[i].Name, champs}));
            else if (index[i].Options & ixUnique)
                ExecuterStockage(
                    Format(QStringLiteral("CREATE UNIQUE INDEX %s ON %s (%s)"), {index[i].Name, table, champs}));
            else
                ExecuterStockage(Format(QStringLiteral("CREATE INDEX %s ON %s (%s)"), {index[i].Name, table, champs}));
        }
    });
}

void TQELMoteurJet::ViderTable(const QString& NomTable)
{
    QMutexLocker verrou(&Verrou());
    // "DELETE * FROM" is Jet's form, which SQLite does not accept; the translation in
    // ExecuterStockage makes it valid.
    ExecuterStockage(Format(QStringLiteral("DELETE * FROM [%s]"), {NomTable}));
}

qint64 TQELMoteurJet::ExecuterSQLInsert(TQELDataSet* DataSet, const QString& Requete, bool RetournerAutoInc)
{
    // Refused before anything is written, with the statement traced so that the call can be found.
    if (RetournerAutoInc && BlocTransactionnelActif()) {
        Tracer(QStringLiteral("ExecuterSQLInsert"), Requete);
        throw TQELDALException(
            QStringLiteral("Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
    }
    return TQELMoteurFichierSQLite::ExecuterSQLInsert(DataSet, Requete, RetournerAutoInc);
}

// Outside a block each record is an INSERT statement of its own. Inside one, the prepared INSERT
// is used when the table has no auto-increment field or when that field is to be ignored; DB_TEMP
// with such a field still takes the single statement.
void TQELMoteurJet::Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs)
{
    Tracer(QStringLiteral("Ajouter"), DataSet->NomTable(false));
    const bool autoInc = !DataSet->ChampAutoInc().isEmpty();
    TQELDataBase* base = QELDataBaseReliee();
    const bool baseTemporaire = base && base->DatabaseName() == u"DB_TEMP";
    if (BlocTransactionnelActif() && !ChampAutoAIgnorer && autoInc && !baseTemporaire)
        throw TQELDALException(
            QStringLiteral("Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
    if (!BlocTransactionnelActif() || (autoInc && !ChampAutoAIgnorer)) {
        ExecuterSQL(DataSet, RequeteInsert(DataSet, Valeurs), {});
        return;
    }
    AjouterParTable(DataSet, Valeurs);
}

void TQELMoteurJet::AjouterParTable(TQELDataSet* DataSet, const TValeursChamps& Valeurs)
{
    QMutexLocker verrou(&Verrou());
    TQELConnexionSQLite& connexion = ObtenirConnexion();
    const QString table = DataSet->NomTable(false);
    // Consecutive records for one table reuse the statement; another table replaces it, so
    // alternating between two tables prepares at each change.
    if (!FInsertion || FTableInsertion.compare(table, Qt::CaseInsensitive) != 0) {
        // The dataset's fields that the table has, found once per table.
        FInsertion.reset();
        FMappageInsert.clear();
        QStringList colonnesTable;
        std::unique_ptr<TQELRequeteSQLite> info =
            connexion.Preparer(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
        info->Lier(1, table);
        while (info->Suivant())
            colonnesTable << info->Texte(0);
        QStringList colonnes, parametres;
        for (int i = 0; i < DataSet->FieldCount(); ++i) {
            const TField* f = DataSet->Fields(i);
            // A skipped field still gets an entry, so the mapping keeps the index of the dataset.
            // For fields Id, Total (calculated) and Nom the mapping is 1, -1, 2 and the values are
            // ?1, ?2.
            if (f->FieldKind() != fkData || !colonnesTable.contains(f->FieldName(), Qt::CaseInsensitive)) {
                FMappageInsert << -1;
                continue;
            }
            colonnes << QELDialecteJet::Identifiant(f->FieldName());
            parametres << u'?' + QString::number(colonnes.size());
            FMappageInsert << static_cast<int>(colonnes.size());
        }
        FInsertion =
            connexion.Preparer(QStringLiteral("INSERT INTO ") + QELDialecteJet::Identifiant(table) + u" ("
                               + colonnes.join(u", ") + QStringLiteral(") VALUES (") + parametres.join(u", ") + u')');
        // Set only once the preparation has succeeded; after a failure FInsertion is null and the
        // next record starts again.
        FTableInsertion = table;
    }
    // SQLite refuses to bind values to a statement that has run and not been reset; clearing the
    // bindings keeps the previous record's values out of this one.
    FInsertion->Reinitialiser();
    FInsertion->EffacerLiens();
    for (int i = 0; i < DataSet->FieldCount() && i < FMappageInsert.size(); ++i) {
        const int parametre = FMappageInsert[i];
        if (parametre < 0)
            continue;
        TField* f = DataSet->Fields(i);
        // An empty Valeurs means the current values of the dataset's fields.
        const QVariant v = Valeurs.isEmpty() ? f->Value() : Valeurs.value(i);
        if (v.isNull())
            FInsertion->Lier(parametre, QVariant());
        else if (f->DataType() == ftDateTime || f->DataType() == ftDate || f->DataType() == ftTime)
            FInsertion->Lier(parametre, QELDatesSQLite::Texte(f->ConvertirPourStockage(v).toDouble()));
        else
            FInsertion->Lier(parametre, f->ConvertirPourStockage(v));
    }
    FInsertion->Executer();
}

void TQELMoteurJet::EnvoyerRequeteParametree(const TQELQueryInfos& Infos)
{
    QMutexLocker verrou(&Verrou());
    TQELConnexionSQLite& connexion = ObtenirConnexion();
    // The statement is kept between calls, so repeating one command with new values costs only the
    // binding.
    if (!FCommande || FTexteCommande.compare(Infos.Chaine, Qt::CaseInsensitive) != 0) {
        FCommande.reset();
        FMappageCommande.clear();
        FCommande = connexion.Preparer(QELDialecteJet::Traduire(Infos.Chaine).Texte);
        FTexteCommande = Infos.Chaine;
        // Each parameter takes the first value of its name (case counts).
        for (int p = 1; p <= FCommande->NbParametres(); ++p) {
            // The first character is the parameter's marker: ":Code" looks for the value named
            // "Code". A name not found is kept as -1 and raised at binding, before anything runs.
            const QString nom = FCommande->NomParametre(p).mid(1);
            int index = -1;
            for (int v = 0; v < Infos.ChampsValeurs.size() && index < 0; ++v)
                if (Infos.ChampsValeurs[v].Parametre == nom)
                    index = v;
            FMappageCommande << index;
        }
    }
    FCommande->Reinitialiser();
    FCommande->EffacerLiens();
    for (int p = 0; p < FMappageCommande.size(); ++p) {
        const int index = FMappageCommande[p];
        if (index < 0)
            throw TQELDALException(QStringLiteral("Le paramètre \"%s\" n'a pas de valeur !"),
                                   {FCommande->NomParametre(p + 1)});
        // Dates and date-times are bound as the base keeps them.
        FCommande->Lier(p + 1, Infos.ChampsValeurs[index].Valeur);
    }
    FCommande->Executer();
}

// The log gets the whole statement and SQLite's message, the user only the name of the table. Does
// not return.
void TQELMoteurJet::SignalerEchecReference(const QString& Requete, const QString& Table, const ESQLiteErreur& Erreur)
{
    QELDALJournal::Signaler(QStringLiteral("Erreur récupération d'enregistrements : ") + Requete
                            + QStringLiteral("\r\n") + Erreur.Message());
    throw TQELDALException(
        QStringLiteral("Une erreur est survenue lors de la récupération des données de la table \"%s\" !"), {Table});
}

// ---- Field properties ----------------------------------------------------------------

TQELMoteurJet::TProprietesChamp TQELMoteurJet::ProprietesChamp(const QString& Table, const QString& Champ)
{
    // Reads one column's description from SQLite; the field name is compared without regard to
    // case, and an unknown field or table raises.
    QMutexLocker verrou(&Verrou());
    std::unique_ptr<TQELRequeteSQLite> r = ObtenirConnexion().Preparer(QStringLiteral(
        "SELECT type, \"notnull\", dflt_value FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE"));
    r->Lier(1, Table);
    r->Lier(2, Champ);
    if (!r->Suivant())
        throw TQELDALException(QStringLiteral("Le champ \"%s\" de la table \"%s\" n'existe pas !"), {Champ, Table});
    TProprietesChamp p;
    // Called for the size it writes into Taille; the type it returns is not needed.
    TypeColonne(r->Texte(0), false, p.Taille);
    p.Requis = r->Entier(1) != 0;
    if (!r->EstNull(2)) {
        // The default as SQL wrote it: a literal text loses its quotes.
        QString d = r->Texte(2);
        // 'l''eau' becomes l'eau; a default such as 0 has no quotes and stays the text "0".
        // Without a default, ValeurDefaut stays null.
        if (d.size() >= 2 && d.startsWith(u'\'') && d.endsWith(u'\''))
            d = d.mid(1, d.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        p.ValeurDefaut = d;
    }
    return p;
}
