/*
 * Talks to a MySQL server through its C client library, and turns each failure it reports into an
 * EMySQLErreur with a French text. A session carries one exchange at a time, so a streamed read
 * still open is finished before a new statement goes out, and following result sets are drained.
 * Sending connects on demand: after a lost session, which the error paths close, the next
 * statement opens a new one. Prepared statements are kept for reuse, one for ExecuterParametree
 * and several by text for LignesParametrees, and Deconnecter closes them before the handle. A
 * process-wide dictionary holds one lock per connection object.
 */
#include "data/engines/mysql/QELConnexionMySQL.h"

#include <mysql.h>
#include <mysqld_error.h>
#include <errmsg.h>

#include <map>
#include <vector>

#include <QDateTime>

// ---- EMySQLErreur -------------------------------------------------------------

namespace {

// Code 1146 gives "Table inexistante (erreur MySQL 1146)", then the server's own message on a
// second line if there is one. A code without a label gets the general text, so the number is
// there in each case.
QString ComposerMessage(unsigned int Code, const QString& MessageServeur)
{
    QString libelle = EMySQLErreur::Libelle(Code);
    if (libelle.isEmpty())
        libelle = QStringLiteral("Erreur du serveur de données");
    return libelle + QStringLiteral(" (erreur MySQL %1)").arg(Code)
        + (MessageServeur.isEmpty() ? QString() : QStringLiteral("\r\n") + MessageServeur);
}

} // namespace

EMySQLErreur::EMySQLErreur(unsigned int Code, const QString& EtatSQL, const QString& MessageServeur)
    : Exception(ComposerMessage(Code, MessageServeur)), FCode(Code), FEtatSQL(EtatSQL), FMessageServeur(MessageServeur)
{ }

// CR_ codes come from the client library, ER_ codes from the server. An empty result means there
// is no label, which ComposerMessage relies on; a new code needs only a case here.
QString EMySQLErreur::Libelle(unsigned int Code)
{
    switch (Code) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST: return QStringLiteral("Connexion au serveur de données impossible");
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST: return QStringLiteral("La connexion au serveur de données a été perdue");
    case CR_COMMANDS_OUT_OF_SYNC: return QStringLiteral("Commandes envoyées au serveur de données dans le désordre");
    case ER_ACCESS_DENIED_ERROR: return QStringLiteral("Utilisateur ou mot de passe refusé par le serveur de données");
    case ER_DBACCESS_DENIED_ERROR:
    case ER_TABLEACCESS_DENIED_ERROR:
    case ER_SPECIFIC_ACCESS_DENIED_ERROR: return QStringLiteral("Droits insuffisants sur le serveur de données");
    case ER_BAD_DB_ERROR: return QStringLiteral("Base de données inconnue");
    case ER_DB_CREATE_EXISTS: return QStringLiteral("La base de données existe déjà");
    case ER_NO_SUCH_TABLE: return QStringLiteral("Table inexistante");
    case ER_TABLE_EXISTS_ERROR: return QStringLiteral("La table existe déjà");
    case ER_BAD_TABLE_ERROR: return QStringLiteral("Table inconnue");
    case ER_BAD_FIELD_ERROR: return QStringLiteral("Champ inconnu");
    case ER_NON_UNIQ_ERROR: return QStringLiteral("Nom de champ ambigu");
    case ER_PARSE_ERROR:
    case ER_EMPTY_QUERY: return QStringLiteral("Erreur de syntaxe dans la requête");
    case ER_DUP_ENTRY:
    case ER_DUP_KEY: return QStringLiteral("Un enregistrement avec la même clé existe déjà");
    case ER_BAD_NULL_ERROR: return QStringLiteral("Valeur obligatoire manquante");
    case ER_DATA_TOO_LONG: return QStringLiteral("Valeur trop longue pour le champ");
    case ER_TRUNCATED_WRONG_VALUE:
    case ER_TRUNCATED_WRONG_VALUE_FOR_FIELD:
    case ER_WARN_DATA_OUT_OF_RANGE: return QStringLiteral("Valeur incorrecte pour le champ");
    // A broken foreign key can be reported under either code of the pair, so both must stay
    // listed.
    case ER_NO_REFERENCED_ROW:
    case ER_NO_REFERENCED_ROW_2: return QStringLiteral("L'enregistrement référencé n'existe pas");
    case ER_ROW_IS_REFERENCED:
    case ER_ROW_IS_REFERENCED_2: return QStringLiteral("L'enregistrement est utilisé par une autre table");
    case ER_LOCK_WAIT_TIMEOUT: return QStringLiteral("Délai d'attente d'un verrou dépassé");
    case ER_LOCK_DEADLOCK: return QStringLiteral("Verrou mortel détecté, la transaction a été annulée");
    case ER_WRONG_VALUE_COUNT_ON_ROW:
    case ER_WRONG_VALUE_COUNT: return QStringLiteral("Le nombre de valeurs ne correspond pas au nombre de champs");
    case ER_NET_PACKET_TOO_LARGE: return QStringLiteral("Requête trop volumineuse pour le serveur de données");
    case ER_QUERY_INTERRUPTED: return QStringLiteral("Requête interrompue");
    case ER_CON_COUNT_ERROR:
    case ER_TOO_MANY_USER_CONNECTIONS: return QStringLiteral("Trop de connexions au serveur de données");
    default: return QString();
    }
}

// ---- Lock dictionary -------------------------------------------------------------

namespace {

// Garde protects the map and is held only for a search or a change, not while a connection's own
// lock is in use. The locks are allocated apart, so their addresses do not move when others are
// added or removed.
struct TDictionnaireVerrous
{
    std::mutex Garde;
    std::map<const void*, std::unique_ptr<QELVerrousMySQL::TVerrou>> Verrous;
};

TDictionnaireVerrous& Dictionnaire()
{
    static TDictionnaireVerrous d;
    return d;
}

} // namespace

void QELVerrousMySQL::Ajouter(const void* Connexion)
{
    auto& d = Dictionnaire();
    std::lock_guard garde(d.Garde);
    // Adding a connection again keeps its existing lock, which a thread may be holding.
    auto& verrou = d.Verrous[Connexion];
    if (!verrou)
        verrou = std::make_unique<TVerrou>();
}

// Destroys the lock, so no thread may still hold it or keep the pointer given by Verrou.
void QELVerrousMySQL::Retirer(const void* Connexion)
{
    auto& d = Dictionnaire();
    std::lock_guard garde(d.Garde);
    d.Verrous.erase(Connexion);
}

// The pointer is used after Garde is released and stays valid until Retirer is called for this
// connection. An unknown connection gives null.
QELVerrousMySQL::TVerrou* QELVerrousMySQL::Verrou(const void* Connexion)
{
    auto& d = Dictionnaire();
    std::lock_guard garde(d.Garde);
    const auto it = d.Verrous.find(Connexion);
    return it == d.Verrous.end() ? nullptr : it->second.get();
}

// Counts the connection objects alive, since they register when built, whether or not a session is
// open.
int QELVerrousMySQL::Nombre()
{
    auto& d = Dictionnaire();
    std::lock_guard garde(d.Garde);
    return static_cast<int>(d.Verrous.size());
}

// ---- Columns -----------------------------------------------------------------------

bool TColonneMySQL::Obligatoire() const
{
    // The flag is the one the server sends with the result, so it describes the column of this
    // result.
    return (Drapeaux & NOT_NULL_FLAG) != 0;
}

bool TColonneMySQL::NonSigne() const
{
    return (Drapeaux & UNSIGNED_FLAG) != 0;
}

// ---- Reads -------------------------------------------------------------------------

TQELLectureMySQL::TQELLectureMySQL(TQELConnexionMySQL* Connexion, st_mysql_res* Resultat)
    : FConnexion(Connexion), FResultat(Resultat)
{
    // No result means a statement without rows, such as an UPDATE: the list of columns stays empty
    // and Suivant gives false at once.
    if (!FResultat)
        return;
    const unsigned int n = mysql_num_fields(FResultat);
    // The descriptions belong to the result and go with it; the names are copied, so the columns
    // can still be read after Terminer.
    const MYSQL_FIELD* champs = mysql_fetch_fields(FResultat);
    FColonnes.reserve(n);
    for (unsigned int i = 0; i < n; ++i) {
        TColonneMySQL c;
        c.Nom = QString::fromUtf8(champs[i].name, champs[i].name_length);
        c.Table = QString::fromUtf8(champs[i].table, champs[i].table_length);
        c.Type = champs[i].type;
        c.Longueur = champs[i].length;
        c.Decimales = champs[i].decimals;
        c.Drapeaux = champs[i].flags;
        c.JeuCaracteres = champs[i].charsetnr;
        FColonnes.append(c);
    }
}

TQELLectureMySQL::~TQELLectureMySQL()
{
    try {
        Terminer();
    } catch (...) {
        // A failure met while draining the exchange after an abandoned read
        // is of no use to anyone: the connection is left usable.
    }
}

// Ends the exchange: frees the rows, detaches the read from the connection and drains the result
// sets that follow. It may raise, because those results can carry an error. A second call does
// nothing.
void TQELLectureMySQL::Terminer()
{
    if (!FConnexion)
        return;
    TQELConnexionMySQL* connexion = FConnexion;
    // Cleared before any step that can fail, so the destructor does not run the sequence again
    // after an exception.
    FConnexion = nullptr;
    if (FResultat) {
        // Freeing a streamed result reads and drops its remaining rows.
        mysql_free_result(FResultat);
        FResultat = nullptr;
    }
    FLigne = nullptr;
    // The connection must forget this read before draining: a lost session met there calls
    // Deconnecter, which would otherwise detach it again.
    connexion->FLectureEnCours = nullptr;
    connexion->ConsommerResultats();
}

// Used when the session is being closed: frees the result without draining what follows or calling
// the connection back. It must run before mysql_close, since freeing a streamed result still reads
// from the session. Afterwards Suivant gives false and the destructor has nothing to do.
void TQELLectureMySQL::Detacher()
{
    if (FResultat)
        mysql_free_result(FResultat);
    FResultat = nullptr;
    FLigne = nullptr;
    FConnexion = nullptr;
}

// Case is ignored. When a join returns two columns of the same name, the first one is found; -1
// when there is none.
int TQELLectureMySQL::IndexColonne(const QString& Nom) const
{
    for (int i = 0; i < FColonnes.size(); ++i)
        if (FColonnes.at(i).Nom.compare(Nom, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TQELLectureMySQL::Suivant()
{
    if (!FResultat || !FConnexion)
        return false;
    // The rows are streamed, so each call may wait for the server and can fail in the middle of
    // the result.
    FLigne = mysql_fetch_row(FResultat);
    if (!FLigne) {
        FLongueurs = nullptr;
        // A null row means either the end or a failure, and only the error number tells them
        // apart. Erreur may detach this read, so nothing may use it after that call.
        if (mysql_errno(FConnexion->FMySQL) != 0)
            FConnexion->Erreur();
        return false;
    }
    // The lengths belong to the current row and must be asked again after each fetch.
    FLongueurs = mysql_fetch_lengths(FResultat);
    ++FNbLignes;
    return true;
}

// Before the first row and after the last, each column counts as null. The index is not checked:
// it must be below the number of columns.
bool TQELLectureMySQL::EstNull(int I) const
{
    return !FLigne || FLigne[I] == nullptr;
}

// The pointer is valid until the next Suivant or Terminer. The length is needed because a value
// may contain zero bytes.
const char* TQELLectureMySQL::Donnees(int I, unsigned long& Longueur) const
{
    if (!FLigne || !FLigne[I]) {
        Longueur = 0;
        return nullptr;
    }
    Longueur = FLongueurs[I];
    return FLigne[I];
}

// A null column gives a null array and an empty column an empty one that is not null; Texte makes
// the same difference.
QByteArray TQELLectureMySQL::Octets(int I) const
{
    unsigned long l = 0;
    const char* d = Donnees(I, l);
    return d ? QByteArray(d, static_cast<qsizetype>(l)) : QByteArray();
}

QString TQELLectureMySQL::Texte(int I) const
{
    unsigned long l = 0;
    const char* d = Donnees(I, l);
    return d ? QString::fromUtf8(d, static_cast<qsizetype>(l)) : QString();
}

// ---- Connection --------------------------------------------------------------------

TQELConnexionMySQL::TQELConnexionMySQL()
{
    // Registered for the whole life of the object, which is why Verrou can dereference the result
    // without a test.
    QELVerrousMySQL::Ajouter(this);
}

TQELConnexionMySQL::~TQELConnexionMySQL()
{
    // The session is closed while the lock still exists; the lock goes last.
    Deconnecter();
    QELVerrousMySQL::Retirer(this);
}

QELVerrousMySQL::TVerrou& TQELConnexionMySQL::Verrou()
{
    return *QELVerrousMySQL::Verrou(this);
}

// Raises in every case, and needs an open handle. The code, state and message are copied first
// because Deconnecter frees the handle they are read from.
void TQELConnexionMySQL::Erreur()
{
    const unsigned int code = mysql_errno(FMySQL);
    const QString etat = QString::fromLatin1(mysql_sqlstate(FMySQL));
    const QString message = QString::fromUtf8(mysql_error(FMySQL));
    if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST) {
        // The server forgot the session (and any transaction): the handle is
        // of no further use; the next Connecter opens a fresh one.
        Deconnecter();
    }
    throw EMySQLErreur(code, etat, message);
}

void TQELConnexionMySQL::SetBaseDeDonnees(const QString& Base)
{
    // Without a session the name is only kept, and Connecter uses it. With one, the switch is made
    // at once; an empty name is kept but does not switch.
    if (FMySQL && Base != FBase && !Base.isEmpty()) {
        const QByteArray b = Base.toUtf8();
        if (mysql_select_db(FMySQL, b.constData()) != 0)
            Erreur();
        // A prepared statement keeps the database it was prepared in.
        LibererCommande();
        LibererLectures();
    }
    // Reached only when the server accepted the switch, so a refused name leaves the former one in
    // place.
    FBase = Base;
}

void TQELConnexionMySQL::Connecter()
{
    if (FMySQL)
        return;
    // A local handle until the server has accepted the connection: a failure closes it and leaves
    // the object disconnected.
    MYSQL* m = mysql_init(nullptr);
    if (!m)
        throw EMySQLErreur(CR_OUT_OF_MEMORY, QString(), QStringLiteral("mysql_init"));
    // Must agree with the UTF-8 conversions made on each text sent or received. MySQL's older
    // "utf8" holds three bytes per character at most and would lose emoji, for example.
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned int delai = static_cast<unsigned int>(FDelaiConnexion);
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &delai);
    // Statements are never rerun behind the program's back: a lost
    // connection would lose the session settings and any open transaction.
    const my_bool nePasReconnecter = 0;
    mysql_options(m, MYSQL_OPT_RECONNECT, &nePasReconnecter);
    const QByteArray hote = FHote.toUtf8(), util = FUtilisateur.toUtf8(), mdp = FMotDePasse.toUtf8(),
                     base = FBase.toUtf8();
    // An empty host is passed as null, which the library takes as the local machine, and port 0
    // stands for the default port. The two flags let one text hold several statements and a
    // procedure return several results, hence the draining done after each one.
    if (!mysql_real_connect(m, hote.isEmpty() ? nullptr : hote.constData(), util.constData(), mdp.constData(),
                            FBase.isEmpty() ? nullptr : base.constData(),
                            static_cast<unsigned int>(FPort == 0 ? PortParDefaut : FPort), nullptr,
                            CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS)) {
        // Read before mysql_close, which frees the place these texts come from.
        const unsigned int code = mysql_errno(m);
        const QString etat = QString::fromLatin1(mysql_sqlstate(m));
        const QString message = QString::fromUtf8(mysql_error(m));
        mysql_close(m);
        throw EMySQLErreur(code, etat, message);
    }
    // Must come before the session settings: they go through Executer, which calls Connecter
    // again, and without the handle set that would recurse without end.
    FMySQL = m;
    FEnTransaction = false;
    try {
        AppliquerReglagesSession();
    } catch (...) {
        // A session without its settings is not kept, since statements would be understood
        // differently.
        Deconnecter();
        throw;
    }
}

// The open read and the prepared statements depend on the handle, so they go first. The server
// rolls back an open transaction when its session ends, hence the cleared flag. Calling it twice
// does nothing.
void TQELConnexionMySQL::Deconnecter()
{
    if (!FMySQL)
        return;
    if (FLectureEnCours) {
        FLectureEnCours->Detacher();
        FLectureEnCours = nullptr;
    }
    LibererCommande();
    LibererLectures();
    mysql_close(FMySQL);
    FMySQL = nullptr;
    FEnTransaction = false;
}

// "ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES" becomes "STRICT_TRANS_TABLES". ONLY_FULL_GROUP_BY
// rejects columns left out of the GROUP BY, ANSI_QUOTES makes double quotes enclose names, and
// NO_BACKSLASH_ESCAPES makes the backslash an ordinary character. ANSI is a combination that
// includes ANSI_QUOTES, so it goes too.
QString TQELConnexionMySQL::ModeSQLCompatible(const QString& ModeSQL)
{
    static const QStringList retires = {QStringLiteral("ONLY_FULL_GROUP_BY"), QStringLiteral("ANSI_QUOTES"),
                                        QStringLiteral("NO_BACKSLASH_ESCAPES"), QStringLiteral("ANSI")};
    QStringList modes;
    for (const QString& m : ModeSQL.split(u',', Qt::SkipEmptyParts)) {
        const QString mode = m.trimmed().toUpper();
        if (!mode.isEmpty() && !retires.contains(mode))
            modes.append(mode);
    }
    return modes.join(u',');
}

QString TQELConnexionMySQL::ModeSQL()
{
    const auto l = Lignes(QStringLiteral("SELECT @@SESSION.sql_mode"));
    return l.isEmpty() || l.first().isEmpty() ? QString() : l.first().first();
}

void TQELConnexionMySQL::AppliquerReglagesSession()
{
    const QString actuel = ModeSQL();
    const QString voulu = ModeSQLCompatible(actuel);
    // The common case, nothing to remove, costs no second exchange with the server.
    if (voulu != actuel)
        Executer(QStringLiteral("SET SESSION sql_mode = '") + voulu + u'\'');
}

// Only sends. The caller must then fetch or drain every result, otherwise the library refuses the
// next statement as out of order.
void TQELConnexionMySQL::Envoyer(const QByteArray& Requete)
{
    Connecter();
    if (FLectureEnCours) {
        // A read left open is abandoned: its rows would otherwise block the
        // connection.
        FLectureEnCours->Terminer();
    }
    if (mysql_real_query(FMySQL, Requete.constData(), static_cast<unsigned long>(Requete.size())) != 0)
        Erreur();
}

// mysql_next_result gives 0 when another result follows, -1 when there is none and a positive
// number for an error. A procedure call, for instance, ends with a status result after its rows.
void TQELConnexionMySQL::ConsommerResultats()
{
    if (!FMySQL)
        return;
    for (;;) {
        const int etat = mysql_next_result(FMySQL);
        if (etat > 0)
            Erreur();
        if (etat < 0)
            return;
        // No stored result is normal for a statement without rows. If columns were announced, the
        // rows could not be read and it is an error.
        if (MYSQL_RES* r = mysql_store_result(FMySQL))
            mysql_free_result(r);
        else if (mysql_field_count(FMySQL) != 0)
            Erreur();
    }
}

// Runs a text of one or more statements and calls Recu once per result, in order: with the number
// of rows for a result set, otherwise with the rows changed. When a later statement fails, the
// earlier ones have already run and been reported.
template <typename Recevoir>
void TQELConnexionMySQL::ParcourirResultats(const QString& Requete, Recevoir&& Recu)
{
    Envoyer(Requete.toUtf8());
    for (;;) {
        if (MYSQL_RES* r = mysql_store_result(FMySQL)) {
            // Called before moving to the next result, while the connection still describes this
            // one; ExecuterChaque reads its insert id at that moment.
            Recu(static_cast<qint64>(mysql_num_rows(r)));
            mysql_free_result(r);
        } else if (mysql_field_count(FMySQL) != 0) {
            Erreur();
        } else {
            Recu(static_cast<qint64>(mysql_affected_rows(FMySQL)));
        }
        const int etat = mysql_next_result(FMySQL);
        if (etat > 0)
            Erreur();
        if (etat < 0)
            return;
    }
}

qint64 TQELConnexionMySQL::Executer(const QString& Requete)
{
    qint64 nombre = 0;
    // Each result overwrites the number, so the last one counts: an UPDATE of 3 rows followed by a
    // SELECT of 10 gives 10.
    ParcourirResultats(Requete, [&](qint64 N) { nombre = N; });
    return nombre;
}

void TQELConnexionMySQL::ExecuterChaque(const QString& Requete, std::vector<TResultat>& Resultats)
{
    // Filled as the results arrive: if a statement fails, the list holds those that succeeded
    // before it.
    Resultats.clear();
    ParcourirResultats(Requete, [&](qint64 N) {
        Resultats.push_back({N, static_cast<qint64>(mysql_insert_id(FMySQL))});
    });
}

std::unique_ptr<TQELLectureMySQL> TQELConnexionMySQL::Ouvrir(const QString& Requete)
{
    Envoyer(Requete.toUtf8());
    // The rows are left on the server and read one by one, so a large result takes little memory,
    // but the session is busy until the read is finished.
    MYSQL_RES* r = mysql_use_result(FMySQL);
    if (!r && mysql_field_count(FMySQL) != 0)
        Erreur();
    // Built even without rows, so that Terminer drains the results that follow in the same way.
    std::unique_ptr<TQELLectureMySQL> lecture(new TQELLectureMySQL(this, r));
    // A plain pointer that owns nothing: the caller owns the read, and Terminer or Deconnecter
    // clears this one.
    FLectureEnCours = lecture.get();
    return lecture;
}

// A null column comes out as a null text; Nulls, when given, receives one list per row in the same
// order. It is added to and not emptied first.
QList<QStringList> TQELConnexionMySQL::Lignes(const QString& Requete, QList<QList<bool>>* Nulls)
{
    auto l = Ouvrir(Requete);
    const int colonnes = l->NbColonnes();
    QList<QStringList> resultat;
    while (l->Suivant()) {
        QStringList ligne;
        ligne.reserve(colonnes);
        for (int i = 0; i < colonnes; ++i)
            ligne.append(l->Texte(i));
        resultat.append(std::move(ligne));
        // The nulls only for a caller that asked for them.
        if (Nulls) {
            QList<bool> n;
            n.reserve(colonnes);
            for (int i = 0; i < colonnes; ++i)
                n.append(l->EstNull(i));
            Nulls->append(std::move(n));
        }
    }
    // Called here and not left to the destructor, which would swallow an error carried by a later
    // result.
    l->Terminer();
    return resultat;
}

void TQELConnexionMySQL::LibererCommande()
{
    if (FCommande)
        mysql_stmt_close(FCommande);
    FCommande = nullptr;
    // The text is the key of the cached statement and must not survive it.
    FTexteCommande.clear();
}

// A statement carries its own error, apart from the connection's, and closing it would lose the
// code, state and message. Raises in every case.
void TQELConnexionMySQL::ErreurCommande()
{
    const unsigned int code = mysql_stmt_errno(FCommande);
    const QString etat = QString::fromLatin1(mysql_stmt_sqlstate(FCommande));
    const QString message = QString::fromUtf8(mysql_stmt_error(FCommande));
    // A statement that failed to prepare or to run is prepared afresh next
    // time.
    LibererCommande();
    // Deconnecter calls LibererCommande too, which by now finds nothing left to close.
    if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST)
        Deconnecter();
    throw EMySQLErreur(code, etat, message);
}

namespace {

// The bytes behind one bound value; they must live until execution.
struct TValeurLiee
{
    // Lier fills the member that fits the type and makes the MYSQL_BIND point at it, so the
    // structure must not be moved or copied between the binding and the execution.
    QByteArray Octets;
    long long Entier = 0;
    double Reel = 0;
    signed char Booleen = 0;
    MYSQL_TIME Temps{};
    my_bool Null = 0;
    unsigned long Longueur = 0;
};

void Lier(const QVariant& V, TValeurLiee& Valeur, MYSQL_BIND& Lien)
{
    Lien = MYSQL_BIND{};
    // A null needs only its type; no buffer is read.
    if (V.isNull() || !V.isValid()) {
        Lien.buffer_type = MYSQL_TYPE_NULL;
        return;
    }
    switch (V.typeId()) {
    case QMetaType::Bool:
        Valeur.Booleen = V.toBool() ? 1 : 0;
        Lien.buffer_type = MYSQL_TYPE_TINY;
        Lien.buffer = &Valeur.Booleen;
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Signed whole numbers and unsigned ones of 32 bits or less all fit in a signed 64-bit
        // value, so one server type serves them all.
        Valeur.Entier = V.toLongLong();
        Lien.buffer_type = MYSQL_TYPE_LONGLONG;
        Lien.buffer = &Valeur.Entier;
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // The bits are kept and is_unsigned tells the server how to read them:
        // 18446744073709551615 is held as -1 and arrives unchanged.
        Valeur.Entier = static_cast<long long>(V.toULongLong());
        Lien.buffer_type = MYSQL_TYPE_LONGLONG;
        Lien.is_unsigned = 1;
        Lien.buffer = &Valeur.Entier;
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        Valeur.Reel = V.toDouble();
        Lien.buffer_type = MYSQL_TYPE_DOUBLE;
        Lien.buffer = &Valeur.Reel;
        return;
    case QMetaType::QDate: {
        const QDate d = V.toDate();
        Valeur.Temps.year = static_cast<unsigned int>(d.year());
        Valeur.Temps.month = static_cast<unsigned int>(d.month());
        Valeur.Temps.day = static_cast<unsigned int>(d.day());
        Valeur.Temps.time_type = MYSQL_TIMESTAMP_DATE;
        Lien.buffer_type = MYSQL_TYPE_DATE;
        Lien.buffer = &Valeur.Temps;
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = V.toDateTime();
        Valeur.Temps.year = static_cast<unsigned int>(dt.date().year());
        Valeur.Temps.month = static_cast<unsigned int>(dt.date().month());
        Valeur.Temps.day = static_cast<unsigned int>(dt.date().day());
        Valeur.Temps.hour = static_cast<unsigned int>(dt.time().hour());
        Valeur.Temps.minute = static_cast<unsigned int>(dt.time().minute());
        Valeur.Temps.second = static_cast<unsigned int>(dt.time().second());
        // The server counts in microseconds: 250 ms become 250000.
        Valeur.Temps.second_part = static_cast<unsigned long>(dt.time().msec()) * 1000;
        Valeur.Temps.time_type = MYSQL_TIMESTAMP_DATETIME;
        Lien.buffer_type = MYSQL_TYPE_DATETIME;
        Lien.buffer = &Valeur.Temps;
        return;
    }
    case QMetaType::QTime: {
        const QTime t = V.toTime();
        Valeur.Temps.hour = static_cast<unsigned int>(t.hour());
        Valeur.Temps.minute = static_cast<unsigned int>(t.minute());
        Valeur.Temps.second = static_cast<unsigned int>(t.second());
        Valeur.Temps.time_type = MYSQL_TIMESTAMP_TIME;
        Lien.buffer_type = MYSQL_TYPE_TIME;
        Lien.buffer = &Valeur.Temps;
        return;
    }
    case QMetaType::QByteArray:
        // Bytes go as a BLOB, which the server does not convert between character sets; other
        // types go as UTF-8 text.
        Valeur.Octets = V.toByteArray();
        Lien.buffer_type = MYSQL_TYPE_BLOB;
        break;
    default:
        Valeur.Octets = V.toString().toUtf8();
        Lien.buffer_type = MYSQL_TYPE_STRING;
        break;
    }
    // Shared by the two types of variable length, the only cases that leave the switch with break.
    // The pointer stays good because Octets is not changed afterwards.
    Valeur.Longueur = static_cast<unsigned long>(Valeur.Octets.size());
    Lien.buffer = Valeur.Octets.data();
    Lien.buffer_length = Valeur.Longueur;
    Lien.length = &Valeur.Longueur;
}

} // namespace

// Gives false when the library fails, leaving the error on the statement: the callers raise it
// themselves, because each removes the statement from a different cache.
bool TQELConnexionMySQL::ExecuterCommande(MYSQL_STMT* Commande, const QVariantList& Valeurs)
{
    const unsigned long attendus = mysql_stmt_param_count(Commande);
    // The library reads as many bindings as the statement has parameters, whatever the size of the
    // array, so a shorter list would be read past its end. The statement itself stays usable.
    if (attendus != static_cast<unsigned long>(Valeurs.size()))
        throw EMySQLErreur(
            ER_WRONG_VALUE_COUNT, QStringLiteral("21S01"),
            QStringLiteral("%1 paramètres attendus, %2 valeurs données").arg(attendus).arg(Valeurs.size()));
    // Sized once and not grown, since the bindings hold addresses inside liees; both live until
    // the execution is over.
    std::vector<TValeurLiee> liees(Valeurs.size());
    std::vector<MYSQL_BIND> liens(Valeurs.size());
    for (qsizetype i = 0; i < Valeurs.size(); ++i)
        Lier(Valeurs.at(i), liees[i], liens[i]);
    if (!liens.empty() && mysql_stmt_bind_param(Commande, liens.data()) != 0)
        return false;
    return mysql_stmt_execute(Commande) == 0;
}

// Runs a statement with values for its parameters and gives the rows changed. The last statement
// stays prepared, so a loop sending the same text prepares it once.
qint64 TQELConnexionMySQL::ExecuterParametree(const QString& Requete, const QVariantList& Valeurs)
{
    Connecter();
    if (FLectureEnCours)
        FLectureEnCours->Terminer();
    if (!FCommande || FTexteCommande.compare(Requete, Qt::CaseInsensitive) != 0) {
        LibererCommande();
        FCommande = mysql_stmt_init(FMySQL);
        if (!FCommande)
            Erreur();
        const QByteArray texte = Requete.toUtf8();
        if (mysql_stmt_prepare(FCommande, texte.constData(), static_cast<unsigned long>(texte.size())) != 0)
            ErreurCommande();
        // Kept only after a successful preparation; a failure has already freed the statement.
        FTexteCommande = Requete;
    }
    if (!ExecuterCommande(FCommande, Valeurs))
        ErreurCommande();
    // Read before draining, as the following results would replace it.
    const qint64 nombre = static_cast<qint64>(mysql_stmt_affected_rows(FCommande));
    // A statement that returns rows (a procedure call) leaves nothing behind.
    if (mysql_stmt_field_count(FCommande) != 0)
        mysql_stmt_free_result(FCommande);
    // A procedure call leaves further results, and the session refuses another statement until
    // they are all taken.
    while (mysql_stmt_more_results(FCommande)) {
        if (mysql_stmt_next_result(FCommande) > 0)
            ErreurCommande();
        mysql_stmt_free_result(FCommande);
    }
    return nombre;
}

void TQELConnexionMySQL::LibererLectures()
{
    for (MYSQL_STMT* c : std::as_const(FLectures))
        mysql_stmt_close(c);
    FLectures.clear();
}

// Like ErreurCommande, for one of the statements kept by text. The error is copied before the
// statement is closed.
void TQELConnexionMySQL::ErreurLecture(MYSQL_STMT* Commande, const QString& Texte)
{
    const unsigned int code = mysql_stmt_errno(Commande);
    const QString etat = QString::fromLatin1(mysql_stmt_sqlstate(Commande));
    const QString message = QString::fromUtf8(mysql_stmt_error(Commande));
    // Prepared afresh next time, whatever state the failure left it in.
    FLectures.remove(Texte);
    mysql_stmt_close(Commande);
    // The statement has left FLectures by now, so the LibererLectures inside Deconnecter does not
    // close it a second time.
    if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST)
        Deconnecter();
    throw EMySQLErreur(code, etat, message);
}

namespace {

// One result column's buffer. Whole numbers, dates and times are fetched in
// their own type and written as the server writes them in a plain read;
// every other column as its text, fetched again whole when the buffer was
// short.
struct TColonneLue
{
    enum TGenre
    {
        Entier,
        Temps,
        Octets
    };
    // Decides which member receives the value and how TexteColonne writes it.
    TGenre Genre = Octets;
    // Dates, times and date-times share the Temps kind; the server type tells which parts to
    // write.
    int TypeServeur = 0;
    unsigned int Decimales = 0;
    long long Entier_ = 0;
    MYSQL_TIME Temps_{};
    QByteArray Tampon;
    // Set by the library to the full length of the value, even when the buffer was too small; the
    // test for a second fetch relies on it.
    unsigned long Longueur = 0;
    my_bool Null = 0;
    my_bool Tronque = 0;
};

// Makes the binding point into C, so C must stay at the same address until the last row has been
// read.
void PreparerColonne(const MYSQL_FIELD& Champ, TColonneLue& C, MYSQL_BIND& Lien)
{
    Lien = MYSQL_BIND{};
    C.TypeServeur = Champ.type;
    C.Decimales = Champ.decimals;
    switch (Champ.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        C.Genre = TColonneLue::Entier;
        Lien.buffer_type = MYSQL_TYPE_LONGLONG;
        Lien.buffer = &C.Entier_;
        // Must match the column, or values above the signed limit would be taken for overflow;
        // TexteColonne receives the same flag.
        Lien.is_unsigned = (Champ.flags & UNSIGNED_FLAG) != 0;
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIME:
        C.Genre = TColonneLue::Temps;
        Lien.buffer_type = Champ.type == MYSQL_TYPE_NEWDATE ? MYSQL_TYPE_DATE : Champ.type;
        Lien.buffer = &C.Temps_;
        break;
    default:
        // A float is written by the library as the server writes it, given
        // room enough for the widest form (the notation it picks depends on
        // the room).
        C.Genre = TColonneLue::Octets;
        // 256 is only a first size: a longer value is fetched again by LignesParametrees.
        C.Tampon.resize(Champ.type == MYSQL_TYPE_DOUBLE || Champ.type == MYSQL_TYPE_FLOAT ? 400 : 256);
        Lien.buffer_type = MYSQL_TYPE_STRING;
        Lien.buffer = C.Tampon.data();
        Lien.buffer_length = static_cast<unsigned long>(C.Tampon.size());
        Lien.length = &C.Longueur;
        Lien.error = &C.Tronque;
        break;
    }
    Lien.is_null = &C.Null;
}

// 250000 with 3 decimals gives ".250", and 5 with 6 decimals ".000005": the padding to six digits
// comes before the cut. A count of 0 or above 6 gives no fraction.
QString Fraction(unsigned long Microsecondes, unsigned int Decimales)
{
    if (Decimales == 0 || Decimales > 6)
        return {};
    const QString us = QStringLiteral("%1").arg(Microsecondes, 6, 10, QChar(u'0'));
    return u'.' + us.left(static_cast<qsizetype>(Decimales));
}

QString TexteColonne(const TColonneLue& C, bool NonSigne)
{
    switch (C.Genre) {
    case TColonneLue::Entier:
        // The 64 bits are the same in both cases; only the reading changes.
        return NonSigne ? QString::number(static_cast<unsigned long long>(C.Entier_)) : QString::number(C.Entier_);
    case TColonneLue::Temps: {
        const MYSQL_TIME& t = C.Temps_;
        const QString date = QStringLiteral("%1-%2-%3")
                                 .arg(t.year, 4, 10, QChar(u'0'))
                                 .arg(t.month, 2, 10, QChar(u'0'))
                                 .arg(t.day, 2, 10, QChar(u'0'));
        // A TIME can pass 24 hours, and days held apart are turned into hours: day 1 and hour 2
        // give "26:00:00". Only a negative time gets a sign.
        const QString heure = QStringLiteral("%1%2:%3:%4")
                                  .arg(t.neg ? QStringLiteral("-") : QString())
                                  .arg(t.hour + (C.TypeServeur == MYSQL_TYPE_TIME ? t.day * 24 : 0), 2, 10, QChar(u'0'))
                                  .arg(t.minute, 2, 10, QChar(u'0'))
                                  .arg(t.second, 2, 10, QChar(u'0'))
            + Fraction(t.second_part, C.Decimales);
        if (C.TypeServeur == MYSQL_TYPE_DATE || C.TypeServeur == MYSQL_TYPE_NEWDATE)
            return date;
        if (C.TypeServeur == MYSQL_TYPE_TIME)
            return heure;
        return date + u' ' + heure;
    }
    // Uses the length of the value and not that of the buffer, which is usually longer. A value
    // cut short must have been fetched again before this.
    case TColonneLue::Octets: return QString::fromUtf8(C.Tampon.constData(), static_cast<qsizetype>(C.Longueur));
    }
    return {};
}

} // namespace

// Runs a query with bound values and gives its rows as texts, in the same form as Lignes.
// Statements are kept by exact text, so the values belong in Valeurs: written into the text, they
// would make a new statement each time.
QList<QStringList> TQELConnexionMySQL::LignesParametrees(const QString& Requete, const QVariantList& Valeurs,
                                                         QList<QList<bool>>* Nulls)
{
    Connecter();
    if (FLectureEnCours)
        FLectureEnCours->Terminer();
    MYSQL_STMT* commande = FLectures.value(Requete);
    if (!commande) {
        // Kept few: a text never used again does not hold a server statement
        // for the life of the connection.
        if (FLectures.size() >= 48)
            LibererLectures();
        commande = mysql_stmt_init(FMySQL);
        if (!commande)
            Erreur();
        // Stored before the preparation because ErreurLecture removes it by its text and closes it
        // when that fails.
        FLectures.insert(Requete, commande);
        const QByteArray texte = Requete.toUtf8();
        if (mysql_stmt_prepare(commande, texte.constData(), static_cast<unsigned long>(texte.size())) != 0)
            ErreurLecture(commande, Requete);
    }
    if (!ExecuterCommande(commande, Valeurs))
        ErreurLecture(commande, Requete);
    QList<QStringList> resultat;
    const unsigned int nbColonnes = mysql_stmt_field_count(commande);
    if (nbColonnes == 0)
        return resultat;
    MYSQL_RES* meta = mysql_stmt_result_metadata(commande);
    if (!meta)
        ErreurLecture(commande, Requete);
    const MYSQL_FIELD* champs = mysql_fetch_fields(meta);
    std::vector<TColonneLue> colonnes(nbColonnes);
    std::vector<MYSQL_BIND> liens(nbColonnes);
    std::vector<bool> nonSigne(nbColonnes);
    // The vectors already have their final size, so the addresses put in the bindings stay good.
    // The flags are copied because the descriptions go with meta just below.
    for (unsigned int i = 0; i < nbColonnes; ++i) {
        PreparerColonne(champs[i], colonnes[i], liens[i]);
        nonSigne[i] = (champs[i].flags & UNSIGNED_FLAG) != 0;
    }
    mysql_free_result(meta);
    if (mysql_stmt_bind_result(commande, liens.data()) != 0)
        ErreurLecture(commande, Requete);
    for (;;) {
        // Gives 0 for a row, 1 for an error and MYSQL_NO_DATA at the end. MYSQL_DATA_TRUNCATED is
        // let through as a row, and its long columns are completed below.
        const int etat = mysql_stmt_fetch(commande);
        if (etat == MYSQL_NO_DATA)
            break;
        if (etat == 1)
            ErreurLecture(commande, Requete);
        QStringList ligne;
        QList<bool> nulls;
        ligne.reserve(nbColonnes);
        for (unsigned int i = 0; i < nbColonnes; ++i) {
            TColonneLue& c = colonnes[i];
            // A text of 1000 bytes in a buffer of 256 arrives cut with Longueur at 1000: the
            // buffer grows to 1000 and the column is read again from its start. Later rows keep
            // the larger buffer.
            if (c.Genre == TColonneLue::Octets && !c.Null && c.Longueur > static_cast<unsigned long>(c.Tampon.size())) {
                // Fetched again whole into a buffer of its length; the
                // next row binds the larger buffer.
                c.Tampon.resize(static_cast<qsizetype>(c.Longueur));
                // Growing the buffer may move it, so the address is set again. The library works
                // on its own copy of the bindings, which is why they are also bound again before
                // the next row.
                liens[i].buffer = c.Tampon.data();
                liens[i].buffer_length = c.Longueur;
                if (mysql_stmt_fetch_column(commande, &liens[i], i, 0) != 0)
                    ErreurLecture(commande, Requete);
                if (mysql_stmt_bind_result(commande, liens.data()) != 0)
                    ErreurLecture(commande, Requete);
            }
            // Tested first: for a null the buffer may still hold the previous row's value.
            ligne.append(c.Null ? QString() : TexteColonne(c, nonSigne[i]));
            nulls.append(c.Null != 0);
        }
        resultat.append(std::move(ligne));
        if (Nulls)
            Nulls->append(std::move(nulls));
    }
    // Frees the rows but keeps the statement prepared for the next call with this text; the loop
    // then takes any further results of a procedure.
    mysql_stmt_free_result(commande);
    while (mysql_stmt_more_results(commande)) {
        if (mysql_stmt_next_result(commande) > 0)
            ErreurLecture(commande, Requete);
        mysql_stmt_free_result(commande);
    }
    return resultat;
}

// Connects first because the escaping depends on the session's character set and SQL mode. The
// quotes are included in the result.
QString TQELConnexionMySQL::Litteral(const QString& Texte)
{
    Connecter();
    const QByteArray source = Texte.toUtf8();
    // In the worst case each byte is escaped into two, plus the final zero: for L'eau, 5 bytes,
    // the buffer has 11 and the text returned is 'L\'eau'.
    QByteArray echappe(source.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n =
        mysql_real_escape_string(FMySQL, echappe.data(), source.constData(), static_cast<unsigned long>(source.size()));
    return u'\'' + QString::fromUtf8(echappe.constData(), static_cast<qsizetype>(n)) + u'\'';
}

// Describes the last statement of the session, so it must be read before another is sent. 0
// without a session or when nothing was numbered.
qint64 TQELConnexionMySQL::DernierIdInsere() const
{
    return FMySQL ? static_cast<qint64>(mysql_insert_id(FMySQL)) : 0;
}

// The server's number for this session; it changes after a reconnection.
qint64 TQELConnexionMySQL::IdSession() const
{
    return FMySQL ? static_cast<qint64>(mysql_thread_id(FMySQL)) : 0;
}

void TQELConnexionMySQL::DebutTransaction()
{
    // The server commits a transaction already open when it receives this, so blocks do not nest.
    // The flag is raised only once the server has accepted.
    Executer(QStringLiteral("START TRANSACTION"));
    FEnTransaction = true;
}

void TQELConnexionMySQL::Valider()
{
    // If the commit is refused, the exception leaves the flag raised and the caller can still call
    // Annuler; a lost session clears it in Deconnecter.
    Executer(QStringLiteral("COMMIT"));
    FEnTransaction = false;
}

void TQELConnexionMySQL::Annuler()
{
    // The transaction ended with its session; sending ROLLBACK would only open a new one for
    // nothing.
    if (!FMySQL) {
        FEnTransaction = false;
        return;
    }
    // Lowered before sending, so a rollback that fails does not leave the object in a transaction.
    FEnTransaction = false;
    Executer(QStringLiteral("ROLLBACK"));
}
