#include "standins/webservice/ServeurSQLWeb.h"

#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/engines/web/ArbreJSON.h"
#include "data/engines/web/ChaineJSON.h"
#include "foundation/files/LectureSure.h"
#include "foundation/runtime/Exception.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <mysql.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

constexpr int NbMaxReponsesGardees = 100000;
constexpr size_t NbMaxSessions = 4096;
constexpr qsizetype NbMaxBlocsTermines = 4096;

// A refusal of the request itself (bad body, wrong key): status 400.
class ERequeteRefusee : public Exception
{
public:
    using Exception::Exception;
};
// The base has not been opened since the service started.
class EErreurCache : public Exception
{
public:
    using Exception::Exception;
};

// A file of a client folder: a regular file, its last name no link (opened
// once, checked on the descriptor), and bounded.
QByteArray LireFichier(const QString& Chemin)
{
    TOptionsLectureSure options;
    options.TailleMax = 64 * 1024 * 1024;
    return LectureSure::Lire(Chemin, options);
}

// The structure type name and size of a result column.
void TypeColonne(const TColonneMySQL& C, QString& Type, int& Taille)
{
    Taille = 0;
    switch (C.Type) {
    case MYSQL_TYPE_TINY: Type = C.Longueur == 1 ? QStringLiteral("BOOLEAN") : QStringLiteral("SMALLINT"); return;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR: Type = QStringLiteral("SMALLINT"); return;
    case MYSQL_TYPE_INT24: Type = QStringLiteral("INTEGER"); return;
    case MYSQL_TYPE_LONG: Type = C.NonSigne() ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER"); return;
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_BIT: Type = QStringLiteral("BIGINT"); return;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE: Type = QStringLiteral("DOUBLE"); return;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2: Type = QStringLiteral("DATETIME"); return;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: Type = C.Binaire() ? QStringLiteral("BLOB") : QStringLiteral("MEMO"); return;
    case MYSQL_TYPE_JSON: Type = QStringLiteral("MEMO"); return;
    default: {
        unsigned int max = 1;
        if (!C.Binaire())
            if (const MARIADB_CHARSET_INFO* j = mariadb_get_charset_by_nr(C.JeuCaracteres))
                max = j->char_maxlen > 0 ? j->char_maxlen : 1;
        Taille = static_cast<int>(C.Longueur / max);
        Type = Taille == 0 ? QStringLiteral("MEMO") : QStringLiteral("VARCHAR");
        return;
    }
    }
}

// The text the client's field conversion reads: dates day first, decimal
// point kept (the client turns it into its comma).
QString ValeurTexte(bool Date, const QString& Texte)
{
    if (!Date)
        return Texte;
    const QString s = Texte.trimmed();
    const qsizetype blanc = s.indexOf(u' ');
    const QString d = blanc < 0 ? s : s.left(blanc);
    const QString h = blanc < 0 ? QString() : s.mid(blanc + 1).section(u'.', 0, 0);
    if (!d.contains(u'-'))
        return d; // a time alone
    const QStringList p = d.split(u'-');
    if (p.size() != 3)
        return s;
    if (p[0].toInt() == 0 && p[1].toInt() == 0 && p[2].toInt() == 0)
        return h.isEmpty() ? QString() : h;
    const QString jour = p[2] + u'/' + p[1] + u'/' + p[0];
    return h.isEmpty() || h == u"00:00:00" ? jour : jour + u' ' + h;
}

} // namespace

// ---- Configuration --------------------------------------------------------------------

TConfigServeurSQLWeb TConfigServeurSQLWeb::Lire(const QString& Fichier)
{
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(
            QStringLiteral("Fichier de configuration \"%1\" illisible.").arg(Fichier).toStdString());
    // Pass phrases and the database account: nobody else may read them.
    if (f.permissions()
        & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther))
        throw std::runtime_error(
            QStringLiteral("Le fichier de configuration \"%1\" ne doit être lisible que par son propriétaire (0600).")
                .arg(Fichier)
                .toStdString());
    TConfigServeurSQLWeb c;
    QTextStream flux(&f);
    while (!flux.atEnd()) {
        const QString ligne = flux.readLine();
        const qsizetype egal = ligne.indexOf(u'=');
        if (ligne.trimmed().startsWith(u'#') || egal < 0)
            continue;
        const QString nom = ligne.left(egal).trimmed().toLower();
        const QString valeur = ligne.mid(egal + 1).trimmed();
        if (nom == u"hote")
            c.Hote = valeur;
        else if (nom == u"port")
            c.Port = valeur.toInt();
        else if (nom == u"utilisateur")
            c.Utilisateur = valeur;
        else if (nom == u"motdepasse")
            c.MotDePasse = valeur;
        else if (nom == u"phrasefixe")
            c.PhraseFixe = valeur;
        else if (nom == u"phrasesecondaire")
            c.PhraseSecondaire = valeur;
        else if (nom == u"certificat")
            c.Certificat = valeur;
        else if (nom == u"cletls")
            c.CleTLS = valeur;
        else if (nom == u"phrasecletls")
            c.PhraseCleTLS = valeur;
        else if (nom == u"journal")
            c.Journal = valeur;
        else if (nom == u"abandonblocms")
            c.AbandonBlocMs = valeur.toInt();
        else if (nom == u"basesuivi")
            c.BaseSuivi = valeur;
        else if (nom == u"fichiers")
            c.Fichiers = valeur;
    }
    // The name goes into statements: letters, digits and underscores only.
    static const QRegularExpression nomBase(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!nomBase.match(c.BaseSuivi).hasMatch())
        throw std::runtime_error("Le nom de la base de suivi ne peut contenir que lettres, chiffres et soulignés.");
    if (c.PhraseFixe.size() != 16 || c.PhraseSecondaire.size() != 16)
        throw std::runtime_error("Les deux phrases de chiffrement doivent compter 16 caractères.");
    return c;
}

// ---- Server ------------------------------------------------------------------------------

TServeurSQLWeb::TServeurSQLWeb(const TConfigServeurSQLWeb& Config) : FConfig(Config)
{
    CryptageAES::CreerCle(FConfig.PhraseFixe, FContexteFixe, FCleFixe);
    CryptageAES::CreerCle(FConfig.PhraseSecondaire, FContexteSecondaire, FCleSecondaire);
    // An idle block is rolled back on time even when no other request
    // comes: a crashed client's transaction must not keep its row locks.
    FMinuterieBlocs.setInterval(std::clamp(FConfig.AbandonBlocMs / 4, 20, 30000));
    QObject::connect(&FMinuterieBlocs, &QTimer::timeout, this, [this] { AbandonnerBlocsInactifs(); });
    FMinuterieBlocs.start();
    if (!FConfig.Journal.isEmpty()) {
        FJournal.setFileName(FConfig.Journal);
        if (!FJournal.open(QIODevice::Append | QIODevice::Text))
            throw std::runtime_error(
                QStringLiteral("Journal \"%1\" impossible à ouvrir.").arg(FConfig.Journal).toStdString());
    }
}

TServeurSQLWeb::~TServeurSQLWeb()
{
    for (auto& [Numero, Bloc] : FBlocs)
        try {
            Bloc.Connexion->Annuler();
        } catch (const std::exception&) { }
    CryptageAES::LibererCle(FContexteFixe, FCleFixe);
    CryptageAES::LibererCle(FContexteSecondaire, FCleSecondaire);
}

QString TServeurSQLWeb::Encrypter(const QString& PhraseFixe, const QString& PhraseSecondaire, const QString& Texte)
{
    HCRYPTPROV c1 = 0, c2 = 0;
    HCRYPTKEY k1 = 0, k2 = 0;
    CryptageAES::CreerCle(PhraseFixe, c1, k1);
    CryptageAES::CreerCle(PhraseSecondaire, c2, k2);
    const QString r = CryptageAES::EncrypterDouble(k1, k2, Texte);
    CryptageAES::LibererCle(c1, k1);
    CryptageAES::LibererCle(c2, k2);
    return r;
}

void TServeurSQLWeb::Journaliser(const QString& Ligne)
{
    if (!FJournal.isOpen())
        return;
    FJournal.write(Ligne.toUtf8() + '\n');
    FJournal.flush();
}

bool TServeurSQLWeb::handleRequest(const QHttpServerRequest& Requete, QTcpSocket* Socket)
{
    const QString action = Requete.url().path().section(u'/', -1);
    const TReponse r = Requete.method() == QHttpServerRequest::Method::Post
        ? Traiter(action, Requete.body(), Requete.value(CryptageAES::EnteteSession))
        : TReponse{405, "Méthode non gérée"};
    makeResponder(Requete, Socket)
        .write(r.Corps, "application/json; charset=utf-8", static_cast<QHttpServerResponder::StatusCode>(r.Statut));
    // The answer leaves now rather than on the event loop's next turn: the
    // client is waiting for it.
    Socket->flush();
    return true;
}

void TServeurSQLWeb::missingHandler(const QHttpServerRequest& Requete, QTcpSocket* Socket)
{
    makeResponder(Requete, Socket).write(QHttpServerResponder::StatusCode::NotFound);
}

QString TServeurSQLWeb::OuvrirSession()
{
    if (FSessions.size() >= NbMaxSessions) {
        // The least recently used goes, with its blocks' memory.
        auto ancienne = FSessions.begin();
        for (auto it = FSessions.begin(); it != FSessions.end(); ++it)
            if (it->second.DernierPost.elapsed() > ancienne->second.DernierPost.elapsed())
                ancienne = it;
        FSessions.erase(ancienne);
    }
    QByteArray octets(16 + 32, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(octets.data()), int(octets.size())) != 1)
        throw std::runtime_error("Tirage aléatoire impossible.");
    const QString id = QString::fromLatin1(octets.left(16).toHex());
    TSession& s = FSessions[id];
    s.Secret = octets.mid(16);
    s.DernierPost.start();
    return id;
}

QString TServeurSQLWeb::VerifierSession(const QString& Action, const QByteArray& Corps, const QByteArray& Preuve)
{
    const QList<QByteArray> parties = Preuve.trimmed().split(' ');
    if (parties.size() != 2 || parties[0].isEmpty() || parties[1].isEmpty())
        throw ERequeteRefusee(QStringLiteral("Requête sans preuve de session : elle est refusée."));
    const QString id = QString::fromLatin1(parties[0]);
    const auto it = FSessions.find(id);
    if (it == FSessions.end())
        throw EErreurCache(QStringLiteral("Erreur cache : session inconnue du service."));
    const QByteArray attendue = CryptageAES::SignatureSession(it->second.Secret, Action, Corps);
    if (attendue.size() != parties[1].size()
        || CRYPTO_memcmp(attendue.constData(), parties[1].constData(), size_t(attendue.size())) != 0)
        throw ERequeteRefusee(QStringLiteral("Preuve de session incorrecte : la requête est refusée."));
    it->second.DernierPost.start();
    return id;
}

void TServeurSQLWeb::TerminerBloc(const QString& Cle)
{
    const QString session = Cle.section(u'\n', 0, 0);
    const auto it = FSessions.find(session);
    if (it == FSessions.end())
        return;
    TSession& s = it->second;
    const QString numero = Cle.section(u'\n', 1);
    s.BlocsTermines.insert(numero);
    s.OrdreBlocsTermines.append(numero);
    if (s.OrdreBlocsTermines.size() > NbMaxBlocsTermines)
        s.BlocsTermines.remove(s.OrdreBlocsTermines.takeFirst());
}

TServeurSQLWeb::TReponse TServeurSQLWeb::Traiter(const QString& Action, const QByteArray& Corps,
                                                 const QByteArray& Preuve)
{
    AbandonnerBlocsInactifs();
    // The session first: a post that does not prove it is not even parsed.
    FSessionEnCours.clear();
    if (Action != u"OuvrirConnexion" && !(Action == u"FermerConnexion" && Corps.trimmed().isEmpty())) {
        try {
            FSessionEnCours = VerifierSession(Action, Corps, Preuve);
        } catch (const ERequeteRefusee& e) {
            Journaliser(QStringLiteral("Post refusé : %1").arg(e.Message()));
            return {400, e.Message().toUtf8()};
        } catch (const EErreurCache& e) {
            Journaliser(QStringLiteral("Post refusé : %1").arg(e.Message()));
            return {500, e.Message().toUtf8()};
        }
    }
    QELJSON::TArbreJSON corps;
    if (!Corps.trimmed().isEmpty()) {
        QJsonParseError e;
        if (!corps.LireUtf8(Corps, &e) || corps.Racine().Type() != QJsonValue::Object)
            return {400, QStringLiteral("Corps de requête JSON invalide : %1").arg(e.errorString()).toUtf8()};
    }
    // An empty body is an object without members.
    const QELJSON::TNoeudJSON o = corps.Racine();
    // The key first: a post that does not prove it changes nothing, not
    // even the record of request numbers or a block.
    QString base;
    try {
        base = Authentifier(Action, o);
    } catch (const ERequeteRefusee& e) {
        // Not named by its action: the journal's action lines are those acted on.
        Journaliser(QStringLiteral("Post refusé : %1").arg(e.Message()));
        return {400, e.Message().toUtf8()};
    }
    // A numbered write already run gets its first answer again, to a client
    // of the same base only.
    const QString nr = o.Membre(u"Nr").Texte();
    const QString numero = nr.isEmpty() ? QString() : NumeroDeSession(base, nr);
    if (!numero.isEmpty()) {
        TReponse deja;
        try {
            // A write records its number in the same exchange, whose key
            // tells whether it already ran: only the answers kept in memory
            // are looked up first.
            if (EstEcriture(Action) ? ReponseEnMemoire(numero, deja) : ReponseConnue(numero, deja)) {
                Journaliser(QStringLiteral("%1 Nr=%2 déjà traité").arg(Action, nr));
                return deja;
            }
        } catch (const std::exception& e) {
            return {500, MessageDe(e).toUtf8()};
        }
    }
    TReponse r;
    // Only an answer of a statement that ran is given again.
    bool execute = true;
    try {
        r = TraiterAction(Action, o, numero);
    } catch (const ERequeteRefusee& e) {
        r = {400, e.Message().toUtf8()};
        execute = false;
    } catch (const EErreurCache& e) {
        r = {500, e.Message().toUtf8()};
        execute = false;
    } catch (const std::exception& e) {
        r = {500, MessageDe(e).toUtf8()};
    }
    if (!numero.isEmpty() && execute) {
        FReponsesEcritures.insert(numero, r);
        FOrdreEcritures.append(numero);
        if (FOrdreEcritures.size() > NbMaxReponsesGardees)
            FReponsesEcritures.remove(FOrdreEcritures.takeFirst());
    }
    return r;
}

TServeurSQLWeb::TReponse TServeurSQLWeb::TraiterAction(const QString& Action, const QELJSON::TNoeudJSON& O,
                                                       const QString& Numero)
{
    if (Action == u"OuvrirConnexion")
        return OuvrirConnexion(O);
    if (Action == u"FermerConnexion")
        return {200, {}};
    if (Action == u"Existe") {
        const QString base = Decrypter(O, QStringLiteral("Db"));
        auto l = Connexion(QString()).Lignes(
            QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = ")
            + Connexion(QString()).Litteral(base));
        return {200, l.value(0).value(0, QStringLiteral("0")).toUtf8()};
    }
    if (Action == u"Executer") {
        const QString base = O.Membre(u"Db").Texte().isEmpty() ? QString() : BaseOuverte(O);
        const QString rq = Decrypter(O, QStringLiteral("Rq"));
        Journaliser(QStringLiteral("Executer"));
        return {200, QByteArray::number(Connexion(base).Executer(rq))};
    }
    if (Action == u"Select")
        return Select(O);
    if (EstEcriture(Action))
        return Ecrire(Action, O, Numero);
    if (Action == u"BlocTransactionnel")
        return BlocTransactionnel(O, Numero);
    if (Action == u"AnnulerBloc")
        return AnnulerBloc(O.Membre(u"Bl").Texte(), BaseOuverte(O));
    if (Action == u"SynchroOuvertureDossier")
        return SynchroOuvertureDossier(O);
    if (Action == u"SynchroRecuperationFichier")
        return SynchroRecuperationFichier(O);
    if (Action == u"SynchroFermetureDossier")
        return SynchroFermetureDossier(O);
    if (Action == u"RecupererTempsTransmission") {
        QElapsedTimer chrono;
        chrono.start();
        const QString base = BaseOuverte(O);
        Connexion(base).Executer(Decrypter(O, QStringLiteral("Rq")));
        return {200, QByteArray::number(chrono.elapsed())};
    }
    return {404, QStringLiteral("Action \"%1\" inconnue du service.").arg(Action).toUtf8()};
}

QString TServeurSQLWeb::Authentifier(const QString& Action, const QELJSON::TNoeudJSON& O) const
{
    // Closing carries nothing and does nothing.
    if (Action == u"FermerConnexion" && O.Taille() == 0)
        return QString();
    static const QStringList champs{QStringLiteral("Db"), QStringLiteral("Dbf"), QStringLiteral("Rq"),
                                    QStringLiteral("Tb"), QStringLiteral("Nm"),  QStringLiteral("Ds"),
                                    QStringLiteral("As")};
    // What is decrypted here is kept for the actions, which read the same
    // fields again, and for the next posts.
    bool prouve = false;
    for (const QString& champ : champs) {
        const QString texte = O.Membre(champ).Texte();
        if (texte.isEmpty() || FChampsClairs.contains(texte)) {
            prouve = prouve || !texte.isEmpty();
            continue;
        }
        const QString clair = Decrypter(O, champ);
        constexpr qsizetype NbMaxChampsClairs = 4096;
        constexpr qsizetype TailleMaxChampsClairs = 4 * 1024 * 1024;
        if (FChampsClairs.size() >= NbMaxChampsClairs
            || FTailleChampsClairs + texte.size() + clair.size() > TailleMaxChampsClairs) {
            FChampsClairs.clear();
            FTailleChampsClairs = 0;
        }
        FChampsClairs.insert(texte, clair);
        FTailleChampsClairs += texte.size() + clair.size();
        prouve = true;
    }
    if (!prouve)
        throw ERequeteRefusee(QStringLiteral("Requête sans champ chiffré : la clé de chiffrement est exigée."));
    return Decrypter(O, QStringLiteral("Db")).toLower();
}

QString TServeurSQLWeb::NumeroDeSession(const QString& Base, const QString& Numero)
{
    // Kept short for the table's key, whatever the base's name: the SHA-256
    // of the two, in hexadecimal. OpenSSL's, with its method fetched once,
    // costs a write's post a fraction of Qt's.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    const QByteArray texte = (Base + u'\n' + Numero).toUtf8();
    unsigned char condensat[EVP_MAX_MD_SIZE];
    unsigned int taille = 0;
    if (!sha256
        || EVP_Digest(texte.constData(), static_cast<size_t>(texte.size()), condensat, &taille, sha256, nullptr) != 1)
        throw std::runtime_error("Condensat SHA-256 du numéro de requête impossible à calculer.");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(condensat), taille).toHex());
}

QString TServeurSQLWeb::Decrypter(const QELJSON::TNoeudJSON& O, const QString& Champ) const
{
    return DecrypterTexte(O.Membre(Champ).Texte(), Champ);
}

QString TServeurSQLWeb::DecrypterTexte(const QString& Texte, const QString& Champ) const
{
    if (Texte.isEmpty())
        return QString();
    const auto connu = FChampsClairs.constFind(Texte);
    if (connu != FChampsClairs.cend())
        return *connu;
    try {
        const QByteArray interieur = WinCrypt::Dechiffrer(FCleSecondaire, CryptageAES::Base64_Decode(Texte));
        const QByteArray clair = WinCrypt::Dechiffrer(FCleFixe, interieur);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(clair.constData()), clair.size() / 2);
    } catch (const std::exception&) {
        throw ERequeteRefusee(
            QStringLiteral("Le champ \"%1\" ne se déchiffre pas : clé de chiffrement refusée.").arg(Champ));
    }
}

QString TServeurSQLWeb::BaseOuverte(const QELJSON::TNoeudJSON& O) const
{
    const QString base = Decrypter(O, QStringLiteral("Db"));
    if (base.isEmpty())
        throw ERequeteRefusee(QStringLiteral("La requête ne nomme aucune base."));
    if (!FBasesOuvertes.contains(base.toLower()))
        throw EErreurCache(QStringLiteral("Erreur cache : la base \"%1\" n'est pas ouverte sur le service.").arg(base));
    return base;
}

std::unique_ptr<TQELConnexionMySQL> TServeurSQLWeb::NouvelleConnexion(const QString& Base) const
{
    auto c = std::make_unique<TQELConnexionMySQL>();
    c->SetHote(FConfig.Hote);
    c->SetPort(FConfig.Port);
    c->SetUtilisateur(FConfig.Utilisateur);
    c->SetMotDePasse(FConfig.MotDePasse);
    c->SetBaseDeDonnees(Base);
    c->Connecter();
    return c;
}

TQELConnexionMySQL& TServeurSQLWeb::Connexion(const QString& Base)
{
    auto& c = FConnexions[Base.toLower()];
    if (!c)
        c = NouvelleConnexion(Base);
    return *c;
}

TServeurSQLWeb::TReponse TServeurSQLWeb::OuvrirConnexion(const QELJSON::TNoeudJSON& O)
{
    const QString base = Decrypter(O, QStringLiteral("Db"));
    Decrypter(O, QStringLiteral("Dbf"));
    if (base.isEmpty())
        throw ERequeteRefusee(QStringLiteral("La requête ne nomme aucune base."));
    Connexion(base);
    FBasesOuvertes.insert(base.toLower());
    Journaliser(QStringLiteral("OuvrirConnexion"));
    const QString session = OuvrirSession();
    const QString secret = QString::fromLatin1(FSessions[session].Secret.toHex());
    QJsonObject r{
        {QStringLiteral("typeMoteurStr"), QStringLiteral("MySQL")},
        {QStringLiteral("Msg"), QString()},
        {QStringLiteral("Ss"), CryptageAES::EncrypterDouble(FCleFixe, FCleSecondaire, session + u':' + secret)}};
    return {200, QJsonDocument(r).toJson(QJsonDocument::Compact)};
}

TServeurSQLWeb::TReponse TServeurSQLWeb::Select(const QELJSON::TNoeudJSON& O)
{
    const QString base = O.Membre(u"Db").Texte().isEmpty() ? QString() : BaseOuverte(O);
    const QString rq = Decrypter(O, QStringLiteral("Rq"));
    Journaliser(QStringLiteral("Select"));
    auto l = Connexion(base).Ouvrir(rq);
    // Written as Qt's compact writer writes the same document (members in
    // the order of their names), without a document of values: a list read
    // holds thousands of them.
    // Whether each column is a date, known once for all the rows.
    QList<bool> dates;
    QString noms, proprietes;
    for (const TColonneMySQL& col : l->Colonnes()) {
        QString type;
        int taille = 0;
        TypeColonne(col, type, taille);
        dates.append(type == u"DATETIME");
        if (!noms.isEmpty()) {
            noms += u',';
            proprietes += u',';
        }
        QELJSON::AjouterChaine(noms, col.Nom);
        proprietes += QStringLiteral("{\"Dl\":");
        QELJSON::AjouterChaine(proprietes, col.Nom);
        proprietes += QStringLiteral(",\"Dt\":");
        QELJSON::AjouterChaine(proprietes, type);
        proprietes += QStringLiteral(",\"Fn\":");
        QELJSON::AjouterChaine(proprietes, col.Nom);
        proprietes +=
            col.Obligatoire() ? QStringLiteral(",\"Rq\":true,\"Sz\":") : QStringLiteral(",\"Rq\":false,\"Sz\":");
        proprietes += QString::number(taille);
        proprietes += u'}';
    }
    QString json;
    json.reserve(noms.size() + proprietes.size() + 64);
    json += QStringLiteral("{\"C\":[") + noms + QStringLiteral("],\"P\":[") + proprietes + QStringLiteral("],\"V\":[");
    for (bool premiere = true; l->Suivant(); premiere = false) {
        json += premiere ? QStringLiteral("[") : QStringLiteral(",[");
        for (int i = 0; i < l->NbColonnes(); ++i) {
            if (i > 0)
                json += u',';
            if (l->EstNull(i))
                json += QStringLiteral("null");
            else
                QELJSON::AjouterChaine(json, ValeurTexte(dates[i], l->Texte(i)));
        }
        json += u']';
    }
    l->Terminer();
    json += QStringLiteral("]}");
    return {200, json.toUtf8()};
}

namespace {

// A single INSERT, UPDATE, DELETE or REPLACE: it ends no transaction, and
// its count is the server's ROW_COUNT() in the statement that follows it.
bool EcritureSimple(const QString& Requete)
{
    if (Requete.contains(u';'))
        return false;
    const QString debut = Requete.trimmed().section(u' ', 0, 0).toUpper();
    return debut == u"INSERT" || debut == u"UPDATE" || debut == u"DELETE" || debut == u"REPLACE";
}

// Nothing left open at the end of the statement (literal, quoted name,
// block comment): joined to the next one, it cannot swallow it.
bool InstructionFermee(const QString& Requete)
{
    char16_t quote = 0;
    bool echappe = false, bloc = false, ligne = false;
    const qsizetype n = Requete.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = Requete.at(i).unicode();
        const char16_t suivant = i + 1 < n ? Requete.at(i + 1).unicode() : 0;
        if (ligne) {
            ligne = c != u'\n';
        } else if (bloc) {
            if (c == u'*' && suivant == u'/') {
                bloc = false;
                ++i;
            }
        } else if (quote) {
            if (echappe)
                echappe = false;
            else if (c == u'\\' && quote != u'`')
                echappe = true;
            else if (c == quote)
                quote = 0;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        } else if (c == u'/' && suivant == u'*') {
            bloc = true;
            ++i;
        } else if (c == u'#' || (c == u'-' && suivant == u'-' && (i + 2 >= n || Requete.at(i + 2).isSpace()))) {
            ligne = true;
        }
    }
    return !quote && !bloc;
}

// A block's statements in order, in as few exchanges as their size allows;
// the first that fails stops the rest, as one by one. Each ends its own line,
// so that a trailing comment cannot hide the next one; one that is empty or
// leaves something open goes alone, to fail as it would alone.
void ExecuterALaSuite(TQELConnexionMySQL& Connexion, const QStringList& Requetes)
{
    constexpr qsizetype TailleMaxEchange = 1 << 20;
    QString lot;
    const auto envoyer = [&]() {
        if (!lot.isEmpty())
            Connexion.Executer(std::exchange(lot, QString()));
    };
    for (const QString& requete : Requetes) {
        if (requete.trimmed().isEmpty() || !InstructionFermee(requete)) {
            envoyer();
            Connexion.Executer(requete);
            continue;
        }
        if (!lot.isEmpty() && lot.size() + requete.size() > TailleMaxEchange)
            envoyer();
        if (!lot.isEmpty())
            lot += QStringLiteral("\n;");
        lot += requete;
    }
    envoyer();
}

} // namespace

TServeurSQLWeb::TReponse TServeurSQLWeb::Ecrire(const QString& Action, const QELJSON::TNoeudJSON& O,
                                                const QString& Numero)
{
    const QString base = BaseOuverte(O);
    const QString rq = Decrypter(O, QStringLiteral("Rq"));
    Decrypter(O, QStringLiteral("Tb"));
    TQELConnexionMySQL& connexion = Connexion(base);
    const bool autoInc = !O.Membre(u"Cai").Texte().isEmpty();
    if (Numero.isEmpty()) {
        Journaliser(Action);
        const qint64 nombre = connexion.Executer(rq);
        return {200, QByteArray::number(autoInc ? connexion.DernierIdInsere() : nombre)};
    }
    const QString table = TableSuivi();
    if (!EcritureSimple(rq))
        return EcrireEnPlusieursEchanges(Action, O, connexion, rq, Numero, autoInc);
    // The write and its number go together, or neither. A single INSERT,
    // UPDATE, DELETE or REPLACE ends no transaction: it runs first, then its
    // number is recorded with its answer, the number's key refusing a write
    // that already ran (the refusal rolls the write back), then the commit,
    // all in one exchange. A count is the server's own ROW_COUNT(). An
    // auto-increment value is the server's LAST_INSERT_ID() when the write
    // made one: it is then the value the write's result carries. A write
    // that made none (a value given, no such column) leaves LAST_INSERT_ID()
    // as it was: the number's answer is then NULL, which its column refuses
    // before anything is committed, and the value the write's result carries
    // is recorded in a second exchange. Each statement of an exchange costs
    // the server one answer sent, so there are no more than these. The table
    // is made first, its statements would end the transaction.
    const QString nr = connexion.Litteral(Numero);
    const QString lot = LotEcritureNumerotee(rq, table, nr, autoInc);
    const size_t rangEcriture = RangEcriture(autoInc);
    std::vector<TQELConnexionMySQL::TResultat> resultats;
    try {
        bool numeroRetenu = true;
        try {
            connexion.ExecuterChaque(lot, resultats);
        } catch (const EMySQLErreur& e) {
            // 1048: a NULL refused, here the number's answer, the write done.
            constexpr unsigned int ValeurNullRefusee = 1048;
            if (!autoInc || e.Code() != ValeurNullRefusee || resultats.size() != rangEcriture + 1)
                throw;
            numeroRetenu = false;
        }
        const TQELConnexionMySQL::TResultat& ecriture = resultats.at(rangEcriture);
        const TReponse reponse{200, QByteArray::number(autoInc ? ecriture.IdInsere : ecriture.Nombre)};
        if (!numeroRetenu)
            connexion.Executer(QStringLiteral("INSERT INTO %1 (NR, STATUT, REPONSE) VALUES (%2, 200, %3);COMMIT")
                                   .arg(table, nr, connexion.Litteral(QString::fromUtf8(reponse.Corps))));
        Journaliser(Action);
        return reponse;
    } catch (const EMySQLErreur&) {
        try {
            connexion.Annuler();
        } catch (const std::exception&) { }
        // The number refused, or the write itself refused by what it did the
        // first time (a key it inserted): when the number is known, the write
        // ran before the service restarted and its first answer is given
        // again. Otherwise the failure is the write's own and nothing stays.
        TReponse deja;
        bool connue = false;
        try {
            connue = ReponseConnue(Numero, deja);
        } catch (const std::exception&) { }
        if (connue) {
            Journaliser(QStringLiteral("%1 Nr=%2 déjà traité").arg(Action, O.Membre(u"Nr").Texte()));
            return deja;
        }
        Journaliser(Action);
        throw;
    } catch (...) {
        try {
            connexion.Annuler();
        } catch (const std::exception&) { }
        Journaliser(Action);
        throw;
    }
}

TServeurSQLWeb::TReponse TServeurSQLWeb::EcrireEnPlusieursEchanges(const QString& Action, const QELJSON::TNoeudJSON& O,
                                                                   TQELConnexionMySQL& Connexion, const QString& Rq,
                                                                   const QString& Numero, bool AutoInc)
{
    // Several statements, or one that may end the transaction itself (a
    // change of structure): the number is looked up first and recorded
    // after the write, as a write that fails must leave none.
    TReponse deja;
    if (ReponseConnue(Numero, deja)) {
        Journaliser(QStringLiteral("%1 Nr=%2 déjà traité").arg(Action, O.Membre(u"Nr").Texte()));
        return deja;
    }
    Journaliser(Action);
    Connexion.DebutTransaction();
    try {
        const qint64 nombre = Connexion.Executer(Rq);
        const TReponse reponse{200, QByteArray::number(AutoInc ? Connexion.DernierIdInsere() : nombre)};
        RetenirNumero(Connexion, Numero, reponse);
        Connexion.Valider();
        return reponse;
    } catch (...) {
        try {
            Connexion.Annuler();
        } catch (const std::exception&) { }
        throw;
    }
}

QString TServeurSQLWeb::LotEcritureNumerotee(const QString& Ecriture, const QString& Table, const QString& Numero,
                                             bool AutoInc)
{
    const QString reponseNumero = AutoInc
        ? QStringLiteral("IF(LAST_INSERT_ID() <> @qel_id_avant, LAST_INSERT_ID(), NULL)")
        : QStringLiteral("ROW_COUNT()");
    return (AutoInc ? QStringLiteral("SET @qel_id_avant = LAST_INSERT_ID();START TRANSACTION;")
                    : QStringLiteral("START TRANSACTION;"))
        + Ecriture
        + QStringLiteral(";INSERT INTO %1 (NR, STATUT, REPONSE) VALUES (%2, 200, %3);COMMIT")
              .arg(Table, Numero, reponseNumero);
}

QString TServeurSQLWeb::CreationTableSuivi(const QString& Table)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (NR VARCHAR(100) NOT NULL PRIMARY KEY,"
                          " STATUT INT NOT NULL, REPONSE MEDIUMTEXT NOT NULL,"
                          " QUAND TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP) ENGINE=InnoDB")
        .arg(Table);
}

QString TServeurSQLWeb::TableSuivi()
{
    const QString table = u'`' + FConfig.BaseSuivi + QStringLiteral("`.requetes");
    if (!FSuiviPret) {
        TQELConnexionMySQL& serveur = Connexion(QString());
        serveur.Executer(
            QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4").arg(FConfig.BaseSuivi));
        serveur.Executer(CreationTableSuivi(table));
        // A client resends within minutes; a week is plenty.
        serveur.Executer(QStringLiteral("DELETE FROM %1 WHERE QUAND < NOW() - INTERVAL 7 DAY").arg(table));
        FSuiviPret = true;
    }
    return table;
}

bool TServeurSQLWeb::EstEcriture(const QString& Action)
{
    return Action == u"Insert" || Action == u"Update" || Action == u"Delete" || Action == u"Requete";
}

bool TServeurSQLWeb::ReponseEnMemoire(const QString& Numero, TReponse& Reponse) const
{
    const auto memoire = FReponsesEcritures.constFind(Numero);
    if (memoire == FReponsesEcritures.cend())
        return false;
    Reponse = *memoire;
    return true;
}

bool TServeurSQLWeb::ReponseConnue(const QString& Numero, TReponse& Reponse)
{
    if (ReponseEnMemoire(Numero, Reponse))
        return true;
    const QString table = TableSuivi();
    TQELConnexionMySQL& serveur = Connexion(QString());
    const QList<QStringList> lignes = serveur.Lignes(
        QStringLiteral("SELECT STATUT, REPONSE FROM %1 WHERE NR = %2").arg(table, serveur.Litteral(Numero)));
    if (lignes.isEmpty())
        return false;
    Reponse = {lignes[0].value(0).toInt(), lignes[0].value(1).toUtf8()};
    return true;
}

void TServeurSQLWeb::RetenirNumero(TQELConnexionMySQL& Connexion, const QString& Numero, const TReponse& Reponse)
{
    Connexion.Executer(QStringLiteral("INSERT INTO %1 (NR, STATUT, REPONSE) VALUES (%2, %3, %4)")
                           .arg(TableSuivi(), Connexion.Litteral(Numero), QString::number(Reponse.Statut),
                                Connexion.Litteral(QString::fromUtf8(Reponse.Corps))));
}

TServeurSQLWeb::TReponse TServeurSQLWeb::BlocTransactionnel(const QELJSON::TNoeudJSON& O, const QString& Numero)
{
    const QString numero = O.Membre(u"Bl").Texte();
    const bool dernier = O.Membre(u"Fin").Texte() == u"true";
    const QELJSON::TNoeudJSON ordres = O.Membre(u"Tr");
    const qsizetype nbOrdres = ordres.Type() == QJsonValue::Array ? ordres.Taille() : 0;
    if (numero.isEmpty())
        throw ERequeteRefusee(QStringLiteral("Bloc transactionnel sans numéro."));
    if (FSessions[FSessionEnCours].BlocsTermines.contains(numero))
        throw ERequeteRefusee(QStringLiteral("Bloc transactionnel déjà terminé."));
    const QString cle = FSessionEnCours + u'\n' + numero;
    Journaliser(QStringLiteral("BlocTransactionnel %1 %2%3")
                    .arg(numero)
                    .arg(nbOrdres)
                    .arg(dernier ? QStringLiteral(" fin") : QString()));
    // Every order decrypted before the block is touched: one that fails the
    // key leaves the block as it was.
    QStringList requetes;
    requetes.reserve(nbOrdres);
    QELJSON::TArbreJSON ordre;
    for (QELJSON::TNoeudJSON v = ordres.PremierElement(); !v.EstIndefini(); v = v.Suivant()) {
        ordre.Lire(v.Membre(u"Rq").Texte());
        requetes.append(Decrypter(ordre.Racine(), QStringLiteral("Rq")));
    }
    auto it = FBlocs.find(cle);
    // A block belongs to the base it was opened on: a post naming another
    // one is refused and leaves the block alone.
    const QString base = BaseOuverte(O);
    if (it != FBlocs.end() && it->second.Base != base.toLower())
        throw ERequeteRefusee(QStringLiteral("Bloc transactionnel d'une autre base."));
    try {
        if (it == FBlocs.end()) {
            // A block whose first posts were lost (the service restarted)
            // must not commit its last ones alone.
            if (O.Membre(u"No").Entier() != 0)
                throw std::runtime_error("Bloc transactionnel inconnu du service : il a été interrompu et annulé.");
            TBloc b;
            b.Base = base.toLower();
            b.Connexion = NouvelleConnexion(base);
            TableSuivi();
            b.Connexion->DebutTransaction();
            it = FBlocs.emplace(cle, std::move(b)).first;
        }
        it->second.DernierPost.start();
        ExecuterALaSuite(*it->second.Connexion, requetes);
        if (dernier) {
            if (!Numero.isEmpty())
                RetenirNumero(*it->second.Connexion, Numero, {200, {}});
            it->second.Connexion->Valider();
            FBlocs.erase(it);
            TerminerBloc(cle);
        }
    } catch (...) {
        if (it != FBlocs.end()) {
            try {
                it->second.Connexion->Annuler();
            } catch (const std::exception&) { }
            FBlocs.erase(it);
        }
        TerminerBloc(cle);
        throw;
    }
    return {200, {}};
}

TServeurSQLWeb::TReponse TServeurSQLWeb::AnnulerBloc(const QString& NumeroBloc, const QString& Base)
{
    const QString cle = FSessionEnCours + u'\n' + NumeroBloc;
    const auto it = FBlocs.find(cle);
    Journaliser(QStringLiteral("AnnulerBloc %1").arg(NumeroBloc));
    if (it != FBlocs.end() && it->second.Base == Base.toLower()) {
        it->second.Connexion->Annuler();
        FBlocs.erase(it);
        TerminerBloc(cle);
    }
    return {200, {}};
}

void TServeurSQLWeb::AbandonnerBlocsInactifs()
{
    for (auto it = FBlocs.begin(); it != FBlocs.end();) {
        if (it->second.DernierPost.elapsed() < FConfig.AbandonBlocMs) {
            ++it;
            continue;
        }
        Journaliser(QStringLiteral("Bloc %1 abandonné").arg(it->first.section(u'\n', 1)));
        try {
            it->second.Connexion->Annuler();
        } catch (const std::exception&) { }
        TerminerBloc(it->first);
        it = FBlocs.erase(it);
    }
}

// ---- Files of the client folders --------------------------------------------------------

QString TServeurSQLWeb::CheminFichier(const QString& Base, const QString& Nom) const
{
    if (FConfig.Fichiers.isEmpty())
        throw ERequeteRefusee(QStringLiteral("Le service ne garde aucun fichier."));
    QStringList elements;
    for (const QString& element : QString(Nom).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts)) {
        if (element == u"." || element == u".." || element.contains(u':')
            || std::any_of(element.cbegin(), element.cend(), [](QChar c) { return c.unicode() < 0x20; }))
            throw ERequeteRefusee(QStringLiteral("Nom de fichier refusé : \"%1\".").arg(Nom));
        elements << element;
    }
    if (elements.isEmpty() || Base.contains(u'/') || Base.contains(u'\\') || Base.startsWith(u'.'))
        throw ERequeteRefusee(QStringLiteral("Nom de fichier refusé : \"%1\".").arg(Nom));
    return FConfig.Fichiers + u'/' + Base.toLower() + u'/' + elements.join(u'/');
}

TServeurSQLWeb::TReponse TServeurSQLWeb::SynchroOuvertureDossier(const QELJSON::TNoeudJSON& O)
{
    const QString base = BaseOuverte(O);
    const QString dossier = Decrypter(O, QStringLiteral("Ds"));
    const QStringList extensions = Decrypter(O, QStringLiteral("As")).toLower().split(u';', Qt::SkipEmptyParts);
    Journaliser(QStringLiteral("SynchroOuvertureDossier"));
    // What the client holds: name -> hash and size.
    QHash<QString, QPair<QString, qint64>> client;
    for (QELJSON::TNoeudJSON f = O.Membre(u"If").PremierElement(); !f.EstIndefini(); f = f.Suivant()) {
        client.insert(Decrypter(f, QStringLiteral("Nm")).toLower(),
                      {f.Membre(u"Hs").Texte().toLower(), f.Membre(u"Tl").Texte().toLongLong()});
    }
    const QString chemin = CheminFichier(base, dossier);
    // The names to fetch as RecevoirFichier takes them: the folder's.
    const QString prefixe = dossier.endsWith(u'\\') ? dossier : dossier + u'\\';
    QJsonArray aRecuperer, nonTrouves;
    QSet<QString> vus;
    const QStringList fichiers = QDir(chemin).entryList(QDir::Files, QDir::Name);
    for (const QString& nom : fichiers) {
        const QString suffixe = u'.' + QFileInfo(nom).suffix().toLower();
        if (!extensions.isEmpty() && !extensions.contains(suffixe) && !extensions.contains(suffixe.mid(1)))
            continue;
        vus.insert(nom.toLower());
        QByteArray octets;
        try {
            octets = LireFichier(chemin + u'/' + nom);
        } catch (const std::exception&) {
            continue;
        }
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(octets, QCryptographicHash::Md5).toHex());
        const auto connu = client.constFind(nom.toLower());
        if (connu == client.cend() || connu->first != hash || connu->second != octets.size())
            aRecuperer.append(QString(prefixe + nom));
    }
    for (auto it = client.cbegin(); it != client.cend(); ++it)
        if (!vus.contains(it.key()))
            nonTrouves.append(it.key());
    const QJsonObject r{{QStringLiteral("Fnt"), nonTrouves}, {QStringLiteral("Far"), aRecuperer}};
    return {200, QJsonDocument(r).toJson(QJsonDocument::Compact)};
}

TServeurSQLWeb::TReponse TServeurSQLWeb::SynchroRecuperationFichier(const QELJSON::TNoeudJSON& O)
{
    const QString base = BaseOuverte(O);
    const QString nom = Decrypter(O, QStringLiteral("Nm"));
    Journaliser(QStringLiteral("SynchroRecuperationFichier"));
    QByteArray octets;
    try {
        octets = LireFichier(CheminFichier(base, nom));
    } catch (const ELectureSure&) {
        return {404, QStringLiteral("Fichier \"%1\" introuvable sur le service.").arg(nom).toUtf8()};
    }
    const QJsonObject r{{QStringLiteral("Ct"), QString::fromUtf8(octets)}};
    return {200, QJsonDocument(r).toJson(QJsonDocument::Compact)};
}

TServeurSQLWeb::TReponse TServeurSQLWeb::SynchroFermetureDossier(const QELJSON::TNoeudJSON& O)
{
    const QString base = BaseOuverte(O);
    const QString dossier = Decrypter(O, QStringLiteral("Ds"));
    Journaliser(QStringLiteral("SynchroFermetureDossier"));
    // Every name is checked before anything changes.
    QStringList aSupprimer;
    for (QELJSON::TNoeudJSON v = O.Membre(u"Fs").PremierElement(); !v.EstIndefini(); v = v.Suivant())
        aSupprimer << CheminFichier(base, dossier + u'\\' + DecrypterTexte(v.Texte(), QStringLiteral("Nm")));
    const QELJSON::TNoeudJSON cf = O.Membre(u"Cf");
    const QString nom = Decrypter(cf, QStringLiteral("Nm"));
    const QString cible = nom.isEmpty() ? QString() : CheminFichier(base, dossier + u'\\' + nom);
    for (const QString& chemin : std::as_const(aSupprimer))
        QFile::remove(chemin);
    if (!cible.isEmpty()) {
        QDir().mkpath(QFileInfo(cible).path());
        QSaveFile fichier(cible);
        if (!fichier.open(QIODevice::WriteOnly)
            || fichier.write(QByteArray::fromBase64(cf.Membre(u"Ct").Texte().toLatin1())) < 0 || !fichier.commit())
            throw std::runtime_error(QStringLiteral("Fichier \"%1\" impossible à écrire.").arg(nom).toStdString());
    }
    return {200, {}};
}
