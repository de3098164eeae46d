#pragma once
// The SQL web service the web-service engine talks to, standing in for the
// firm's server: JSON actions posted over HTTP or HTTPS, run on MariaDB
// through the data layer's MySQL connections.
//
// Names, statements and tables arrive encrypted twice (fixed key, then the
// second key); a field that does not decrypt is refused with status 400, so
// the second key is what lets a client in. A base must be opened by
// "OuvrirConnexion" before any other action names it: until then its
// requests get the cache error, which makes the engine reconnect. Each
// write carries a request number ("Nr"); the answer of a number already
// run is given again without running it twice. The numbers of the writes
// that ran are kept in a table of the service's own base, written in the
// same transaction as the write, so that a post resent after the service
// restarted does not run again either. Transaction blocks travel as
// numbered posts ("Bl"); the post marked last ("Fin") commits, a failure,
// "AnnulerBloc" or a block left idle (checked on a timer) rolls everything
// back.
//
// Every post but an empty "FermerConnexion" must prove the key before any
// field of it is acted on: at least one encrypted field, and every one
// present decrypting. Request numbers and blocks are bound to the base of
// the post that made them: another base's post neither reads an answer nor
// touches a block.
//
// Encryption being deterministic, a field copied off the wire proves the
// key as well as the client's own. So "OuvrirConnexion" also opens a
// session: its answer carries "Ss", the session's identifier and a random
// secret, encrypted with the key, and every later post carries in the
// header X-Qel-Session the identifier and the HMAC of its action and body
// under that secret (CryptageAES::SignatureSession). A post whose proof is
// missing or wrong is refused (400) before anything is done; one naming a
// session the service does not know (it restarted) gets the cache error,
// which makes the client connect again. A captured post can then only be
// sent again unchanged, which its request number makes harmless; blocks
// live under their session, and a block that ended takes no more posts.
//
// The client's folders of files are kept below the folder "fichiers", one
// folder per base: "SynchroOuvertureDossier" compares the client's list
// (name, MD5 in hexadecimal, size) with the files of a folder,
// "SynchroRecuperationFichier" gives a file's text, "SynchroFermetureDossier"
// deletes files and writes one. A name that would leave the base's folder is
// refused.

#include "data/engines/web/ArbreJSON.h"
#include "data/engines/web/CryptageAES.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QStringList>

#include <map>
#include <memory>

class TQELConnexionMySQL;

struct TConfigServeurSQLWeb
{
    QString Hote = QStringLiteral("127.0.0.1");
    int Port = 3306;
    QString Utilisateur;
    QString MotDePasse;
    QString PhraseFixe;
    QString PhraseSecondaire;
    // PEM certificate and key for HTTPS, with the key's pass phrase.
    QString Certificat;
    QString CleTLS;
    QString PhraseCleTLS;
    // One line per post received, when named.
    QString Journal;
    // A block with no post for this long is rolled back.
    int AbandonBlocMs = 300000;
    // The service's own base, holding the numbers of the writes that ran.
    QString BaseSuivi = QStringLiteral("qel_service_ws");
    // The root of the client folders' files (none: the actions are refused).
    QString Fichiers;

    // name=value lines; the file must be readable by its owner alone.
    // Raises std::runtime_error with a French message.
    static TConfigServeurSQLWeb Lire(const QString& Fichier);
};

class TServeurSQLWeb : public QAbstractHttpServer
{
public:
    explicit TServeurSQLWeb(const TConfigServeurSQLWeb& Config);
    ~TServeurSQLWeb() override;

    // Encrypted twice, as the engine does (tests).
    static QString Encrypter(const QString& PhraseFixe, const QString& PhraseSecondaire, const QString& Texte);

    // The one exchange of a numbered single write (an INSERT, UPDATE,
    // DELETE or REPLACE without ';'): the write, its number (a literal)
    // recorded in Table with the write's answer, the commit. The write's own
    // result stands at RangEcriture among the exchange's results.
    static QString LotEcritureNumerotee(const QString& Ecriture, const QString& Table, const QString& Numero,
                                        bool AutoInc);
    static constexpr size_t RangEcriture(bool AutoInc) { return AutoInc ? 2 : 1; }
    // The table of the numbers of the writes that ran.
    static QString CreationTableSuivi(const QString& Table);

protected:
    bool handleRequest(const QHttpServerRequest& Requete, QTcpSocket* Socket) override;
    void missingHandler(const QHttpServerRequest& Requete, QTcpSocket* Socket) override;

private:
    struct TReponse
    {
        int Statut = 200;
        QByteArray Corps;
    };
    struct TBloc
    {
        // Lower case.
        QString Base;
        std::unique_ptr<TQELConnexionMySQL> Connexion;
        QElapsedTimer DernierPost;
    };

    struct TSession
    {
        QByteArray Secret;
        QElapsedTimer DernierPost;
        // The blocks that ended (committed or rolled back), oldest first.
        QSet<QString> BlocsTermines;
        QStringList OrdreBlocsTermines;
    };

    TReponse Traiter(const QString& Action, const QByteArray& Corps, const QByteArray& Preuve = {});
    // The session a post proves (its identifier); raises ERequeteRefusee or
    // the cache error.
    QString VerifierSession(const QString& Action, const QByteArray& Corps, const QByteArray& Preuve);
    QString OuvrirSession();
    void TerminerBloc(const QString& Cle);
    // Numero: the post's request number bound to its base (NumeroDeSession),
    // empty when it carries none.
    TReponse TraiterAction(const QString& Action, const QELJSON::TNoeudJSON& O, const QString& Numero);
    TReponse OuvrirConnexion(const QELJSON::TNoeudJSON& O);
    TReponse Select(const QELJSON::TNoeudJSON& O);
    TReponse Ecrire(const QString& Action, const QELJSON::TNoeudJSON& O, const QString& Numero);
    TReponse EcrireEnPlusieursEchanges(const QString& Action, const QELJSON::TNoeudJSON& O,
                                       TQELConnexionMySQL& Connexion, const QString& Rq, const QString& Numero,
                                       bool AutoInc);
    TReponse BlocTransactionnel(const QELJSON::TNoeudJSON& O, const QString& Numero);
    TReponse AnnulerBloc(const QString& NumeroBloc, const QString& Base);
    void AbandonnerBlocsInactifs();
    // The actions that run a numbered statement of the client's.
    static bool EstEcriture(const QString& Action);
    // The answer kept for a request number that ran, if any: in memory, or
    // also in the service's base.
    bool ReponseEnMemoire(const QString& Numero, TReponse& Reponse) const;
    bool ReponseConnue(const QString& Numero, TReponse& Reponse);
    // Keeps a request number on Connexion, inside its open transaction.
    void RetenirNumero(TQELConnexionMySQL& Connexion, const QString& Numero, const TReponse& Reponse);
    QString TableSuivi();

    // ---- Files of the client folders ----
    TReponse SynchroOuvertureDossier(const QELJSON::TNoeudJSON& O);
    TReponse SynchroRecuperationFichier(const QELJSON::TNoeudJSON& O);
    TReponse SynchroFermetureDossier(const QELJSON::TNoeudJSON& O);
    // The path below the base's folder of a name given by the client ('\'
    // or '/' separated); raises for a name that would leave it.
    QString CheminFichier(const QString& Base, const QString& Nom) const;

    // The key's proof: raises ERequeteRefusee when no encrypted field is
    // present or one does not decrypt; gives the base named (lower case,
    // empty when none).
    QString Authentifier(const QString& Action, const QELJSON::TNoeudJSON& O) const;
    // A client's request number bound to its base.
    static QString NumeroDeSession(const QString& Base, const QString& Numero);
    // A field decrypted (a member of O, or its encrypted text); empty stays
    // empty. Raises on a wrong key.
    QString Decrypter(const QELJSON::TNoeudJSON& O, const QString& Champ) const;
    QString DecrypterTexte(const QString& Texte, const QString& Champ) const;
    // The base a request names, which must have been opened.
    QString BaseOuverte(const QELJSON::TNoeudJSON& O) const;
    // The connection to a base (empty: the server alone), connected.
    TQELConnexionMySQL& Connexion(const QString& Base);
    std::unique_ptr<TQELConnexionMySQL> NouvelleConnexion(const QString& Base) const;
    void Journaliser(const QString& Ligne);

    TConfigServeurSQLWeb FConfig;
    HCRYPTPROV FContexteFixe = 0, FContexteSecondaire = 0;
    HCRYPTKEY FCleFixe = 0, FCleSecondaire = 0;
    // Fields the key's proof decrypted, by their encrypted text (the keys
    // never change while the service runs): a client sends its base's name
    // and most tables' names the same way in every post. Bounded, emptied
    // when full.
    mutable QHash<QString, QString> FChampsClairs;
    mutable qsizetype FTailleChampsClairs = 0;
    QSet<QString> FBasesOuvertes;
    std::map<QString, std::unique_ptr<TQELConnexionMySQL>> FConnexions;
    // Keyed by session and block number.
    std::map<QString, TBloc> FBlocs;
    std::map<QString, TSession> FSessions;
    // The session of the post being handled.
    QString FSessionEnCours;
    // Answers of the numbered writes already run, oldest first out.
    QHash<QString, TReponse> FReponsesEcritures;
    QStringList FOrdreEcritures;
    bool FSuiviPret = false;
    QFile FJournal;
    QTimer FMinuterieBlocs;
};
