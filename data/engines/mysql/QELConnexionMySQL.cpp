#include "data/engines/mysql/QELConnexionMySQL.h"

#include <mysql.h>
#include <mysqld_error.h>
#include <errmsg.h>

#include <map>
#include <vector>

#include <QDateTime>

// ---- EMySQLErreur -------------------------------------------------------------

namespace {

QString ComposerMessage(unsigned int Code, const QString& MessageServeur)
{
    QString Libelle = EMySQLErreur::Libelle(Code);
    if (Libelle.isEmpty())
        Libelle = QStringLiteral("Erreur du serveur de données");
    return Libelle + QStringLiteral(" (erreur MySQL %1)").arg(Code)
        + (MessageServeur.isEmpty() ? QString() : QStringLiteral("\r\n") + MessageServeur);
}

} // namespace

EMySQLErreur::EMySQLErreur(unsigned int Code, const QString& EtatSQL, const QString& MessageServeur)
    : Exception(ComposerMessage(Code, MessageServeur)), FCode(Code), FEtatSQL(EtatSQL), FMessageServeur(MessageServeur)
{ }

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

struct TDictionnaireVerrous
{
    std::mutex Garde;
    std::map<const void*, std::unique_ptr<QELVerrousMySQL::TVerrou>> Verrous;
};

TDictionnaireVerrous& Dictionnaire()
{
    static TDictionnaireVerrous D;
    return D;
}

} // namespace

void QELVerrousMySQL::Ajouter(const void* Connexion)
{
    auto& D = Dictionnaire();
    std::lock_guard Garde(D.Garde);
    auto& Verrou = D.Verrous[Connexion];
    if (!Verrou)
        Verrou = std::make_unique<TVerrou>();
}

void QELVerrousMySQL::Retirer(const void* Connexion)
{
    auto& D = Dictionnaire();
    std::lock_guard Garde(D.Garde);
    D.Verrous.erase(Connexion);
}

QELVerrousMySQL::TVerrou* QELVerrousMySQL::Verrou(const void* Connexion)
{
    auto& D = Dictionnaire();
    std::lock_guard Garde(D.Garde);
    const auto It = D.Verrous.find(Connexion);
    return It == D.Verrous.end() ? nullptr : It->second.get();
}

int QELVerrousMySQL::Nombre()
{
    auto& D = Dictionnaire();
    std::lock_guard Garde(D.Garde);
    return static_cast<int>(D.Verrous.size());
}

// ---- Columns -----------------------------------------------------------------------

bool TColonneMySQL::Obligatoire() const
{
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
    if (!FResultat)
        return;
    const unsigned int N = mysql_num_fields(FResultat);
    const MYSQL_FIELD* Champs = mysql_fetch_fields(FResultat);
    FColonnes.reserve(N);
    for (unsigned int i = 0; i < N; ++i) {
        TColonneMySQL C;
        C.Nom = QString::fromUtf8(Champs[i].name, Champs[i].name_length);
        C.Table = QString::fromUtf8(Champs[i].table, Champs[i].table_length);
        C.Type = Champs[i].type;
        C.Longueur = Champs[i].length;
        C.Decimales = Champs[i].decimals;
        C.Drapeaux = Champs[i].flags;
        C.JeuCaracteres = Champs[i].charsetnr;
        FColonnes.append(C);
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

void TQELLectureMySQL::Terminer()
{
    if (!FConnexion)
        return;
    TQELConnexionMySQL* Connexion = FConnexion;
    FConnexion = nullptr;
    if (FResultat) {
        // Freeing a streamed result reads and drops its remaining rows.
        mysql_free_result(FResultat);
        FResultat = nullptr;
    }
    FLigne = nullptr;
    Connexion->FLectureEnCours = nullptr;
    Connexion->ConsommerResultats();
}

void TQELLectureMySQL::Detacher()
{
    if (FResultat)
        mysql_free_result(FResultat);
    FResultat = nullptr;
    FLigne = nullptr;
    FConnexion = nullptr;
}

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
    FLigne = mysql_fetch_row(FResultat);
    if (!FLigne) {
        FLongueurs = nullptr;
        if (mysql_errno(FConnexion->FMySQL) != 0)
            FConnexion->Erreur();
        return false;
    }
    FLongueurs = mysql_fetch_lengths(FResultat);
    ++FNbLignes;
    return true;
}

bool TQELLectureMySQL::EstNull(int I) const
{
    return !FLigne || FLigne[I] == nullptr;
}

const char* TQELLectureMySQL::Donnees(int I, unsigned long& Longueur) const
{
    if (!FLigne || !FLigne[I]) {
        Longueur = 0;
        return nullptr;
    }
    Longueur = FLongueurs[I];
    return FLigne[I];
}

QByteArray TQELLectureMySQL::Octets(int I) const
{
    unsigned long L = 0;
    const char* D = Donnees(I, L);
    return D ? QByteArray(D, static_cast<qsizetype>(L)) : QByteArray();
}

QString TQELLectureMySQL::Texte(int I) const
{
    unsigned long L = 0;
    const char* D = Donnees(I, L);
    return D ? QString::fromUtf8(D, static_cast<qsizetype>(L)) : QString();
}

// ---- Connection --------------------------------------------------------------------

TQELConnexionMySQL::TQELConnexionMySQL()
{
    QELVerrousMySQL::Ajouter(this);
}

TQELConnexionMySQL::~TQELConnexionMySQL()
{
    Deconnecter();
    QELVerrousMySQL::Retirer(this);
}

QELVerrousMySQL::TVerrou& TQELConnexionMySQL::Verrou()
{
    return *QELVerrousMySQL::Verrou(this);
}

void TQELConnexionMySQL::Erreur()
{
    const unsigned int Code = mysql_errno(FMySQL);
    const QString Etat = QString::fromLatin1(mysql_sqlstate(FMySQL));
    const QString Message = QString::fromUtf8(mysql_error(FMySQL));
    if (Code == CR_SERVER_GONE_ERROR || Code == CR_SERVER_LOST) {
        // The server forgot the session (and any transaction): the handle is
        // of no further use; the next Connecter opens a fresh one.
        Deconnecter();
    }
    throw EMySQLErreur(Code, Etat, Message);
}

void TQELConnexionMySQL::SetBaseDeDonnees(const QString& Base)
{
    if (FMySQL && Base != FBase && !Base.isEmpty()) {
        const QByteArray B = Base.toUtf8();
        if (mysql_select_db(FMySQL, B.constData()) != 0)
            Erreur();
    }
    FBase = Base;
}

void TQELConnexionMySQL::Connecter()
{
    if (FMySQL)
        return;
    MYSQL* M = mysql_init(nullptr);
    if (!M)
        throw EMySQLErreur(CR_OUT_OF_MEMORY, QString(), QStringLiteral("mysql_init"));
    mysql_options(M, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned int Delai = static_cast<unsigned int>(FDelaiConnexion);
    mysql_options(M, MYSQL_OPT_CONNECT_TIMEOUT, &Delai);
    // Statements are never rerun behind the program's back: a lost
    // connection would lose the session settings and any open transaction.
    const my_bool NePasReconnecter = 0;
    mysql_options(M, MYSQL_OPT_RECONNECT, &NePasReconnecter);
    const QByteArray Hote = FHote.toUtf8(), Util = FUtilisateur.toUtf8(), Mdp = FMotDePasse.toUtf8(),
                     Base = FBase.toUtf8();
    if (!mysql_real_connect(M, Hote.isEmpty() ? nullptr : Hote.constData(), Util.constData(), Mdp.constData(),
                            FBase.isEmpty() ? nullptr : Base.constData(),
                            static_cast<unsigned int>(FPort == 0 ? PortParDefaut : FPort), nullptr,
                            CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS)) {
        const unsigned int Code = mysql_errno(M);
        const QString Etat = QString::fromLatin1(mysql_sqlstate(M));
        const QString Message = QString::fromUtf8(mysql_error(M));
        mysql_close(M);
        throw EMySQLErreur(Code, Etat, Message);
    }
    FMySQL = M;
    FEnTransaction = false;
    try {
        AppliquerReglagesSession();
    } catch (...) {
        Deconnecter();
        throw;
    }
}

void TQELConnexionMySQL::Deconnecter()
{
    if (!FMySQL)
        return;
    if (FLectureEnCours) {
        FLectureEnCours->Detacher();
        FLectureEnCours = nullptr;
    }
    LibererCommande();
    mysql_close(FMySQL);
    FMySQL = nullptr;
    FEnTransaction = false;
}

QString TQELConnexionMySQL::ModeSQLCompatible(const QString& ModeSQL)
{
    static const QStringList Retires = {QStringLiteral("ONLY_FULL_GROUP_BY"), QStringLiteral("ANSI_QUOTES"),
                                        QStringLiteral("NO_BACKSLASH_ESCAPES"), QStringLiteral("ANSI")};
    QStringList Modes;
    for (const QString& M : ModeSQL.split(u',', Qt::SkipEmptyParts)) {
        const QString Mode = M.trimmed().toUpper();
        if (!Mode.isEmpty() && !Retires.contains(Mode))
            Modes.append(Mode);
    }
    return Modes.join(u',');
}

QString TQELConnexionMySQL::ModeSQL()
{
    const auto L = Lignes(QStringLiteral("SELECT @@SESSION.sql_mode"));
    return L.isEmpty() || L.first().isEmpty() ? QString() : L.first().first();
}

void TQELConnexionMySQL::AppliquerReglagesSession()
{
    const QString Actuel = ModeSQL();
    const QString Voulu = ModeSQLCompatible(Actuel);
    if (Voulu != Actuel)
        Executer(QStringLiteral("SET SESSION sql_mode = '") + Voulu + u'\'');
}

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

void TQELConnexionMySQL::ConsommerResultats()
{
    if (!FMySQL)
        return;
    for (;;) {
        const int Etat = mysql_next_result(FMySQL);
        if (Etat > 0)
            Erreur();
        if (Etat < 0)
            return;
        if (MYSQL_RES* R = mysql_store_result(FMySQL))
            mysql_free_result(R);
        else if (mysql_field_count(FMySQL) != 0)
            Erreur();
    }
}

qint64 TQELConnexionMySQL::Executer(const QString& Requete)
{
    Envoyer(Requete.toUtf8());
    qint64 Nombre = 0;
    for (;;) {
        if (MYSQL_RES* R = mysql_store_result(FMySQL)) {
            Nombre = static_cast<qint64>(mysql_num_rows(R));
            mysql_free_result(R);
        } else if (mysql_field_count(FMySQL) != 0) {
            Erreur();
        } else {
            Nombre = static_cast<qint64>(mysql_affected_rows(FMySQL));
        }
        const int Etat = mysql_next_result(FMySQL);
        if (Etat > 0)
            Erreur();
        if (Etat < 0)
            return Nombre;
    }
}

std::unique_ptr<TQELLectureMySQL> TQELConnexionMySQL::Ouvrir(const QString& Requete)
{
    Envoyer(Requete.toUtf8());
    MYSQL_RES* R = mysql_use_result(FMySQL);
    if (!R && mysql_field_count(FMySQL) != 0)
        Erreur();
    std::unique_ptr<TQELLectureMySQL> Lecture(new TQELLectureMySQL(this, R));
    FLectureEnCours = Lecture.get();
    return Lecture;
}

QList<QStringList> TQELConnexionMySQL::Lignes(const QString& Requete, QList<QList<bool>>* Nulls)
{
    auto L = Ouvrir(Requete);
    QList<QStringList> Resultat;
    while (L->Suivant()) {
        QStringList Ligne;
        QList<bool> N;
        for (int i = 0; i < L->NbColonnes(); ++i) {
            Ligne.append(L->Texte(i));
            N.append(L->EstNull(i));
        }
        Resultat.append(Ligne);
        if (Nulls)
            Nulls->append(N);
    }
    L->Terminer();
    return Resultat;
}

void TQELConnexionMySQL::LibererCommande()
{
    if (FCommande)
        mysql_stmt_close(FCommande);
    FCommande = nullptr;
    FTexteCommande.clear();
}

void TQELConnexionMySQL::ErreurCommande()
{
    const unsigned int Code = mysql_stmt_errno(FCommande);
    const QString Etat = QString::fromLatin1(mysql_stmt_sqlstate(FCommande));
    const QString Message = QString::fromUtf8(mysql_stmt_error(FCommande));
    // A statement that failed to prepare or to run is prepared afresh next
    // time.
    LibererCommande();
    if (Code == CR_SERVER_GONE_ERROR || Code == CR_SERVER_LOST)
        Deconnecter();
    throw EMySQLErreur(Code, Etat, Message);
}

namespace {

// The bytes behind one bound value; they must live until execution.
struct TValeurLiee
{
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
        Valeur.Entier = V.toLongLong();
        Lien.buffer_type = MYSQL_TYPE_LONGLONG;
        Lien.buffer = &Valeur.Entier;
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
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
        const QDate D = V.toDate();
        Valeur.Temps.year = static_cast<unsigned int>(D.year());
        Valeur.Temps.month = static_cast<unsigned int>(D.month());
        Valeur.Temps.day = static_cast<unsigned int>(D.day());
        Valeur.Temps.time_type = MYSQL_TIMESTAMP_DATE;
        Lien.buffer_type = MYSQL_TYPE_DATE;
        Lien.buffer = &Valeur.Temps;
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime DT = V.toDateTime();
        Valeur.Temps.year = static_cast<unsigned int>(DT.date().year());
        Valeur.Temps.month = static_cast<unsigned int>(DT.date().month());
        Valeur.Temps.day = static_cast<unsigned int>(DT.date().day());
        Valeur.Temps.hour = static_cast<unsigned int>(DT.time().hour());
        Valeur.Temps.minute = static_cast<unsigned int>(DT.time().minute());
        Valeur.Temps.second = static_cast<unsigned int>(DT.time().second());
        Valeur.Temps.second_part = static_cast<unsigned long>(DT.time().msec()) * 1000;
        Valeur.Temps.time_type = MYSQL_TIMESTAMP_DATETIME;
        Lien.buffer_type = MYSQL_TYPE_DATETIME;
        Lien.buffer = &Valeur.Temps;
        return;
    }
    case QMetaType::QTime: {
        const QTime T = V.toTime();
        Valeur.Temps.hour = static_cast<unsigned int>(T.hour());
        Valeur.Temps.minute = static_cast<unsigned int>(T.minute());
        Valeur.Temps.second = static_cast<unsigned int>(T.second());
        Valeur.Temps.time_type = MYSQL_TIMESTAMP_TIME;
        Lien.buffer_type = MYSQL_TYPE_TIME;
        Lien.buffer = &Valeur.Temps;
        return;
    }
    case QMetaType::QByteArray:
        Valeur.Octets = V.toByteArray();
        Lien.buffer_type = MYSQL_TYPE_BLOB;
        break;
    default:
        Valeur.Octets = V.toString().toUtf8();
        Lien.buffer_type = MYSQL_TYPE_STRING;
        break;
    }
    Valeur.Longueur = static_cast<unsigned long>(Valeur.Octets.size());
    Lien.buffer = Valeur.Octets.data();
    Lien.buffer_length = Valeur.Longueur;
    Lien.length = &Valeur.Longueur;
}

} // namespace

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
        const QByteArray Texte = Requete.toUtf8();
        if (mysql_stmt_prepare(FCommande, Texte.constData(), static_cast<unsigned long>(Texte.size())) != 0)
            ErreurCommande();
        FTexteCommande = Requete;
    }
    const unsigned long Attendus = mysql_stmt_param_count(FCommande);
    if (Attendus != static_cast<unsigned long>(Valeurs.size()))
        throw EMySQLErreur(
            ER_WRONG_VALUE_COUNT, QStringLiteral("21S01"),
            QStringLiteral("%1 paramètres attendus, %2 valeurs données").arg(Attendus).arg(Valeurs.size()));
    std::vector<TValeurLiee> Liees(Valeurs.size());
    std::vector<MYSQL_BIND> Liens(Valeurs.size());
    for (qsizetype i = 0; i < Valeurs.size(); ++i)
        Lier(Valeurs.at(i), Liees[i], Liens[i]);
    if (!Liens.empty() && mysql_stmt_bind_param(FCommande, Liens.data()) != 0)
        ErreurCommande();
    if (mysql_stmt_execute(FCommande) != 0)
        ErreurCommande();
    const qint64 Nombre = static_cast<qint64>(mysql_stmt_affected_rows(FCommande));
    // A statement that returns rows (a procedure call) leaves nothing behind.
    if (mysql_stmt_field_count(FCommande) != 0)
        mysql_stmt_free_result(FCommande);
    while (mysql_stmt_more_results(FCommande)) {
        if (mysql_stmt_next_result(FCommande) > 0)
            ErreurCommande();
        mysql_stmt_free_result(FCommande);
    }
    return Nombre;
}

QString TQELConnexionMySQL::Litteral(const QString& Texte)
{
    Connecter();
    const QByteArray Source = Texte.toUtf8();
    QByteArray Echappe(Source.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long N =
        mysql_real_escape_string(FMySQL, Echappe.data(), Source.constData(), static_cast<unsigned long>(Source.size()));
    return u'\'' + QString::fromUtf8(Echappe.constData(), static_cast<qsizetype>(N)) + u'\'';
}

qint64 TQELConnexionMySQL::DernierIdInsere() const
{
    return FMySQL ? static_cast<qint64>(mysql_insert_id(FMySQL)) : 0;
}

qint64 TQELConnexionMySQL::IdSession() const
{
    return FMySQL ? static_cast<qint64>(mysql_thread_id(FMySQL)) : 0;
}

void TQELConnexionMySQL::DebutTransaction()
{
    Executer(QStringLiteral("START TRANSACTION"));
    FEnTransaction = true;
}

void TQELConnexionMySQL::Valider()
{
    Executer(QStringLiteral("COMMIT"));
    FEnTransaction = false;
}

void TQELConnexionMySQL::Annuler()
{
    if (!FMySQL) {
        FEnTransaction = false;
        return;
    }
    FEnTransaction = false;
    Executer(QStringLiteral("ROLLBACK"));
}
