#include "standins/webservice/ServeurSQLWeb.h"

#include "data/engines/mysql/QELConnexionMySQL.h"
#include "foundation/runtime/Exception.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QTextStream>

#include <mysql.h>

#include <stdexcept>

namespace {

constexpr int NbMaxReponsesGardees = 100000;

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
        unsigned int Max = 1;
        if (!C.Binaire())
            if (const MARIADB_CHARSET_INFO* J = mariadb_get_charset_by_nr(C.JeuCaracteres))
                Max = J->char_maxlen > 0 ? J->char_maxlen : 1;
        Taille = static_cast<int>(C.Longueur / Max);
        Type = Taille == 0 ? QStringLiteral("MEMO") : QStringLiteral("VARCHAR");
        return;
    }
    }
}

// The text the client's field conversion reads: dates day first, decimal
// point kept (the client turns it into its comma).
QJsonValue ValeurTexte(const QString& Type, const QString& Texte)
{
    if (Type != u"DATETIME")
        return Texte;
    const QString S = Texte.trimmed();
    const qsizetype Blanc = S.indexOf(u' ');
    const QString D = Blanc < 0 ? S : S.left(Blanc);
    const QString H = Blanc < 0 ? QString() : S.mid(Blanc + 1).section(u'.', 0, 0);
    if (!D.contains(u'-'))
        return D; // a time alone
    const QStringList P = D.split(u'-');
    if (P.size() != 3)
        return S;
    if (P[0].toInt() == 0 && P[1].toInt() == 0 && P[2].toInt() == 0)
        return H.isEmpty() ? QString() : H;
    const QString Jour = P[2] + u'/' + P[1] + u'/' + P[0];
    return H.isEmpty() || H == u"00:00:00" ? Jour : Jour + u' ' + H;
}

} // namespace

// ---- Configuration --------------------------------------------------------------------

TConfigServeurSQLWeb TConfigServeurSQLWeb::Lire(const QString& Fichier)
{
    QFile F(Fichier);
    if (!F.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(
            QStringLiteral("Fichier de configuration \"%1\" illisible.").arg(Fichier).toStdString());
    // Pass phrases and the database account: nobody else may read them.
    if (F.permissions()
        & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther))
        throw std::runtime_error(
            QStringLiteral("Le fichier de configuration \"%1\" ne doit être lisible que par son propriétaire (0600).")
                .arg(Fichier)
                .toStdString());
    TConfigServeurSQLWeb C;
    QTextStream Flux(&F);
    while (!Flux.atEnd()) {
        const QString Ligne = Flux.readLine();
        const qsizetype Egal = Ligne.indexOf(u'=');
        if (Ligne.trimmed().startsWith(u'#') || Egal < 0)
            continue;
        const QString Nom = Ligne.left(Egal).trimmed().toLower();
        const QString Valeur = Ligne.mid(Egal + 1).trimmed();
        if (Nom == u"hote")
            C.Hote = Valeur;
        else if (Nom == u"port")
            C.Port = Valeur.toInt();
        else if (Nom == u"utilisateur")
            C.Utilisateur = Valeur;
        else if (Nom == u"motdepasse")
            C.MotDePasse = Valeur;
        else if (Nom == u"phrasefixe")
            C.PhraseFixe = Valeur;
        else if (Nom == u"phrasesecondaire")
            C.PhraseSecondaire = Valeur;
        else if (Nom == u"certificat")
            C.Certificat = Valeur;
        else if (Nom == u"cletls")
            C.CleTLS = Valeur;
        else if (Nom == u"phrasecletls")
            C.PhraseCleTLS = Valeur;
        else if (Nom == u"journal")
            C.Journal = Valeur;
        else if (Nom == u"abandonblocms")
            C.AbandonBlocMs = Valeur.toInt();
    }
    if (C.PhraseFixe.size() != 16 || C.PhraseSecondaire.size() != 16)
        throw std::runtime_error("Les deux phrases de chiffrement doivent compter 16 caractères.");
    return C;
}

// ---- Server ------------------------------------------------------------------------------

TServeurSQLWeb::TServeurSQLWeb(const TConfigServeurSQLWeb& Config) : FConfig(Config)
{
    CryptageAES::CreerCle(FConfig.PhraseFixe, FContexteFixe, FCleFixe);
    CryptageAES::CreerCle(FConfig.PhraseSecondaire, FContexteSecondaire, FCleSecondaire);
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
    HCRYPTPROV C1 = 0, C2 = 0;
    HCRYPTKEY K1 = 0, K2 = 0;
    CryptageAES::CreerCle(PhraseFixe, C1, K1);
    CryptageAES::CreerCle(PhraseSecondaire, C2, K2);
    const QString R = CryptageAES::EncrypterDouble(K1, K2, Texte);
    CryptageAES::LibererCle(C1, K1);
    CryptageAES::LibererCle(C2, K2);
    return R;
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
    const QString Action = Requete.url().path().section(u'/', -1);
    const TReponse R = Requete.method() == QHttpServerRequest::Method::Post ? Traiter(Action, Requete.body())
                                                                            : TReponse{405, "Méthode non gérée"};
    makeResponder(Requete, Socket)
        .write(R.Corps, "application/json; charset=utf-8", static_cast<QHttpServerResponder::StatusCode>(R.Statut));
    return true;
}

void TServeurSQLWeb::missingHandler(const QHttpServerRequest& Requete, QTcpSocket* Socket)
{
    makeResponder(Requete, Socket).write(QHttpServerResponder::StatusCode::NotFound);
}

TServeurSQLWeb::TReponse TServeurSQLWeb::Traiter(const QString& Action, const QByteArray& Corps)
{
    AbandonnerBlocsInactifs();
    QJsonObject O;
    if (!Corps.trimmed().isEmpty()) {
        QJsonParseError E;
        const QJsonDocument D = QJsonDocument::fromJson(Corps, &E);
        if (!D.isObject())
            return {400, QStringLiteral("Corps de requête JSON invalide : %1").arg(E.errorString()).toUtf8()};
        O = D.object();
    }
    // A numbered write already run gets its first answer again.
    const QString Numero = O.value(QStringLiteral("Nr")).toString();
    if (!Numero.isEmpty()) {
        const auto Deja = FReponsesEcritures.constFind(Numero);
        if (Deja != FReponsesEcritures.cend()) {
            Journaliser(QStringLiteral("%1 Nr=%2 déjà traité").arg(Action, Numero));
            return *Deja;
        }
    }
    TReponse R;
    // Only an answer of a statement that ran is given again.
    bool Execute = true;
    try {
        R = TraiterAction(Action, O);
    } catch (const ERequeteRefusee& E) {
        R = {400, E.Message().toUtf8()};
        Execute = false;
    } catch (const EErreurCache& E) {
        R = {500, E.Message().toUtf8()};
        Execute = false;
    } catch (const std::exception& E) {
        R = {500, MessageDe(E).toUtf8()};
    }
    if (!Numero.isEmpty() && Execute) {
        FReponsesEcritures.insert(Numero, R);
        FOrdreEcritures.append(Numero);
        if (FOrdreEcritures.size() > NbMaxReponsesGardees)
            FReponsesEcritures.remove(FOrdreEcritures.takeFirst());
    }
    return R;
}

TServeurSQLWeb::TReponse TServeurSQLWeb::TraiterAction(const QString& Action, const QJsonObject& O)
{
    if (Action == u"OuvrirConnexion")
        return OuvrirConnexion(O);
    if (Action == u"FermerConnexion")
        return {200, {}};
    if (Action == u"Existe") {
        const QString Base = Decrypter(O, QStringLiteral("Db"));
        auto L = Connexion(QString()).Lignes(
            QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = ")
            + Connexion(QString()).Litteral(Base));
        return {200, L.value(0).value(0, QStringLiteral("0")).toUtf8()};
    }
    if (Action == u"Executer") {
        const QString Base = O.value(QStringLiteral("Db")).toString().isEmpty() ? QString() : BaseOuverte(O);
        const QString Rq = Decrypter(O, QStringLiteral("Rq"));
        Journaliser(QStringLiteral("Executer"));
        return {200, QByteArray::number(Connexion(Base).Executer(Rq))};
    }
    if (Action == u"Select")
        return Select(O);
    if (Action == u"Insert" || Action == u"Update" || Action == u"Delete" || Action == u"Requete")
        return Ecrire(Action, O);
    if (Action == u"BlocTransactionnel")
        return BlocTransactionnel(O);
    if (Action == u"AnnulerBloc")
        return AnnulerBloc(O.value(QStringLiteral("Bl")).toString());
    if (Action == u"RecupererTempsTransmission") {
        QElapsedTimer Chrono;
        Chrono.start();
        const QString Base = BaseOuverte(O);
        Connexion(Base).Executer(Decrypter(O, QStringLiteral("Rq")));
        return {200, QByteArray::number(Chrono.elapsed())};
    }
    return {404, QStringLiteral("Action \"%1\" inconnue du service.").arg(Action).toUtf8()};
}

QString TServeurSQLWeb::Decrypter(const QJsonObject& O, const QString& Champ) const
{
    const QString Texte = O.value(Champ).toString();
    if (Texte.isEmpty())
        return QString();
    try {
        const QByteArray Interieur = WinCrypt::Dechiffrer(FCleSecondaire, CryptageAES::Base64_Decode(Texte));
        const QByteArray Clair = WinCrypt::Dechiffrer(FCleFixe, Interieur);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(Clair.constData()), Clair.size() / 2);
    } catch (const std::exception&) {
        throw ERequeteRefusee(
            QStringLiteral("Le champ \"%1\" ne se déchiffre pas : clé de chiffrement refusée.").arg(Champ));
    }
}

QString TServeurSQLWeb::BaseOuverte(const QJsonObject& O) const
{
    const QString Base = Decrypter(O, QStringLiteral("Db"));
    if (Base.isEmpty())
        throw ERequeteRefusee(QStringLiteral("La requête ne nomme aucune base."));
    if (!FBasesOuvertes.contains(Base.toLower()))
        throw EErreurCache(QStringLiteral("Erreur cache : la base \"%1\" n'est pas ouverte sur le service.").arg(Base));
    return Base;
}

std::unique_ptr<TQELConnexionMySQL> TServeurSQLWeb::NouvelleConnexion(const QString& Base) const
{
    auto C = std::make_unique<TQELConnexionMySQL>();
    C->SetHote(FConfig.Hote);
    C->SetPort(FConfig.Port);
    C->SetUtilisateur(FConfig.Utilisateur);
    C->SetMotDePasse(FConfig.MotDePasse);
    C->SetBaseDeDonnees(Base);
    C->Connecter();
    return C;
}

TQELConnexionMySQL& TServeurSQLWeb::Connexion(const QString& Base)
{
    auto& C = FConnexions[Base.toLower()];
    if (!C)
        C = NouvelleConnexion(Base);
    return *C;
}

TServeurSQLWeb::TReponse TServeurSQLWeb::OuvrirConnexion(const QJsonObject& O)
{
    const QString Base = Decrypter(O, QStringLiteral("Db"));
    Decrypter(O, QStringLiteral("Dbf"));
    if (Base.isEmpty())
        throw ERequeteRefusee(QStringLiteral("La requête ne nomme aucune base."));
    Connexion(Base);
    FBasesOuvertes.insert(Base.toLower());
    Journaliser(QStringLiteral("OuvrirConnexion"));
    QJsonObject R{{QStringLiteral("typeMoteurStr"), QStringLiteral("MySQL")}, {QStringLiteral("Msg"), QString()}};
    return {200, QJsonDocument(R).toJson(QJsonDocument::Compact)};
}

TServeurSQLWeb::TReponse TServeurSQLWeb::Select(const QJsonObject& O)
{
    const QString Base = O.value(QStringLiteral("Db")).toString().isEmpty() ? QString() : BaseOuverte(O);
    const QString Rq = Decrypter(O, QStringLiteral("Rq"));
    Journaliser(QStringLiteral("Select"));
    auto L = Connexion(Base).Ouvrir(Rq);
    QJsonArray C, P, V;
    QStringList Types;
    for (const TColonneMySQL& Col : L->Colonnes()) {
        QString Type;
        int Taille = 0;
        TypeColonne(Col, Type, Taille);
        Types.append(Type);
        C.append(Col.Nom);
        P.append(QJsonObject{{QStringLiteral("Fn"), Col.Nom},
                             {QStringLiteral("Dl"), Col.Nom},
                             {QStringLiteral("Dt"), Type},
                             {QStringLiteral("Sz"), Taille},
                             {QStringLiteral("Rq"), Col.Obligatoire()}});
    }
    while (L->Suivant()) {
        QJsonArray Ligne;
        for (int i = 0; i < L->NbColonnes(); ++i)
            Ligne.append(L->EstNull(i) ? QJsonValue(QJsonValue::Null) : ValeurTexte(Types[i], L->Texte(i)));
        V.append(Ligne);
    }
    L->Terminer();
    const QJsonObject R{{QStringLiteral("C"), C}, {QStringLiteral("P"), P}, {QStringLiteral("V"), V}};
    return {200, QJsonDocument(R).toJson(QJsonDocument::Compact)};
}

TServeurSQLWeb::TReponse TServeurSQLWeb::Ecrire(const QString& Action, const QJsonObject& O)
{
    const QString Base = BaseOuverte(O);
    const QString Rq = Decrypter(O, QStringLiteral("Rq"));
    Decrypter(O, QStringLiteral("Tb"));
    Journaliser(Action);
    TQELConnexionMySQL& C = Connexion(Base);
    const qint64 N = C.Executer(Rq);
    if (!O.value(QStringLiteral("Cai")).toString().isEmpty())
        return {200, QByteArray::number(C.DernierIdInsere())};
    return {200, QByteArray::number(N)};
}

TServeurSQLWeb::TReponse TServeurSQLWeb::BlocTransactionnel(const QJsonObject& O)
{
    const QString Numero = O.value(QStringLiteral("Bl")).toString();
    const bool Dernier = O.value(QStringLiteral("Fin")).toString() == u"true";
    const QJsonArray Ordres = O.value(QStringLiteral("Tr")).toArray();
    if (Numero.isEmpty())
        throw ERequeteRefusee(QStringLiteral("Bloc transactionnel sans numéro."));
    Journaliser(QStringLiteral("BlocTransactionnel %1 %2%3")
                    .arg(Numero)
                    .arg(Ordres.size())
                    .arg(Dernier ? QStringLiteral(" fin") : QString()));
    auto It = FBlocs.find(Numero);
    try {
        if (It == FBlocs.end()) {
            // A block whose first posts were lost (the service restarted)
            // must not commit its last ones alone.
            if (O.value(QStringLiteral("No")).toInt() != 0)
                throw std::runtime_error("Bloc transactionnel inconnu du service : il a été interrompu et annulé.");
            const QString Base = BaseOuverte(O);
            TBloc B;
            B.Connexion = NouvelleConnexion(Base);
            B.Connexion->DebutTransaction();
            It = FBlocs.emplace(Numero, std::move(B)).first;
        }
        It->second.DernierPost.start();
        for (const QJsonValue& V : Ordres) {
            const QJsonObject Ordre =
                QJsonDocument::fromJson(V.toObject().value(QStringLiteral("Rq")).toString().toUtf8()).object();
            It->second.Connexion->Executer(Decrypter(Ordre, QStringLiteral("Rq")));
        }
        if (Dernier) {
            It->second.Connexion->Valider();
            FBlocs.erase(It);
        }
    } catch (...) {
        if (It != FBlocs.end()) {
            try {
                It->second.Connexion->Annuler();
            } catch (const std::exception&) { }
            FBlocs.erase(It);
        }
        throw;
    }
    return {200, {}};
}

TServeurSQLWeb::TReponse TServeurSQLWeb::AnnulerBloc(const QString& NumeroBloc)
{
    const auto It = FBlocs.find(NumeroBloc);
    Journaliser(QStringLiteral("AnnulerBloc %1").arg(NumeroBloc));
    if (It != FBlocs.end()) {
        It->second.Connexion->Annuler();
        FBlocs.erase(It);
    }
    return {200, {}};
}

void TServeurSQLWeb::AbandonnerBlocsInactifs()
{
    for (auto It = FBlocs.begin(); It != FBlocs.end();) {
        if (It->second.DernierPost.elapsed() < FConfig.AbandonBlocMs) {
            ++It;
            continue;
        }
        Journaliser(QStringLiteral("Bloc %1 abandonné").arg(It->first));
        try {
            It->second.Connexion->Annuler();
        } catch (const std::exception&) { }
        It = FBlocs.erase(It);
    }
}
