/*
 * Sends e-mail in two ways: directly over SMTP with libcurl, or by handing the message to the
 * desktop's mail program through xdg-email. The SMTP overloads narrow down to the one taking an
 * account, which splits the recipients, calls Envoyer and turns its exceptions into log entries
 * and false. Accounts are read from the registry at each call, so a changed setting applies to the
 * next message. Envoyer checks the account and addresses before it touches the network, then
 * builds the envelope, headers, body and attachments that a single transfer sends.
 */
#include "reports/output/QELMail.h"

#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/process/QELExecuter.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>

namespace {

// A missing, empty or unreadable value gives the default, so storing an empty text cannot switch a
// default off. Only the read error is logged.
QString Reglage(const QString& Cle, const QString& Nom, const QString& Defaut = QString())
{
    try {
        const QVariant v = QELRegistre::LireValeur(HKEY_CURRENT_USER, Cle, Nom);
        if (!v.isNull() && !v.toString().isEmpty())
            return v.toString();
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(QStringLiteral("Messagerie : réglage \"%1\" illisible : %2").arg(Nom, MessageDe(e)));
    }
    return Defaut;
}

int ReglagePort(const QString& Cle)
{
    bool ok = false;
    const int port = Reglage(Cle, QStringLiteral("PortSMTP")).toInt(&ok);
    // Text that is not a number, 0, negatives and anything above 65535 fall back to the default
    // port: "70000" does, "65535" is kept.
    return ok && port > 0 && port < 65536 ? port : TQELMail::PortParDefaut;
}

struct LibererCurl
{
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LibererListe
{
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct LibererMime
{
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// Owns a libcurl string list while it grows, and frees it unless Liberer has given it away.
class ListeCurl
{
public:
    void Ajouter(const QString& Texte)
    {
        // libcurl copies the text, so the temporary UTF-8 buffer may go. On failure it returns
        // null and leaves the old list as it was, still owned here.
        curl_slist* l = curl_slist_append(FListe.get(), Texte.toUtf8().constData());
        if (l == nullptr)
            throw Exception(QStringLiteral("mémoire insuffisante"));
        // After the first append the head comes back unchanged. Releasing before the reset keeps
        // unique_ptr from freeing the very list it is about to hold.
        FListe.release();
        FListe.reset(l);
    }
    curl_slist* get() const { return FListe.get(); }
    curl_slist* Liberer() { return FListe.release(); }

private:
    std::unique_ptr<curl_slist, LibererListe> FListe;
};

// libcurl calls this while it prepares the TLS context, so the file's certificates are added to
// the authorities already loaded instead of replacing them. The store belongs to the context and
// is not freed here; any result other than CURLE_OK stops the transfer.
CURLcode AjouterCA(CURL*, void* ContexteSsl, void* Parametre)
{
    const auto* chemin = static_cast<const QByteArray*>(Parametre);
    X509_STORE* magasin = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ContexteSsl));
    if (!magasin || X509_STORE_load_file(magasin, chemin->constData()) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

// A header value outside ASCII as RFC 2047 encoded words, each short
// enough for one line.
QString EnTete(const QString& Texte)
{
    QString propre = Texte;
    // Line breaks become blanks before anything else, since a raw one would end the header and
    // start another.
    propre.replace(u'\r', u' ').replace(u'\n', u' ');
    bool ascii = true;
    for (const QChar c : propre)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii)
        return propre;
    QStringList mots;
    for (qsizetype i = 0; i < propre.size();) {
        // Ten UTF-16 units give at most 30 UTF-8 bytes, so 40 base64 characters, and 52 with the
        // 12 of the wrapping: under the 75 that RFC 2047 allows for one word. A lone "é" becomes
        // "=?UTF-8?B?w6k=?=".
        qsizetype n = qMin<qsizetype>(10, propre.size() - i);
        // A pair of UTF-16 units never splits.
        if (i + n < propre.size() && propre.at(i + n - 1).isHighSurrogate())
            --n;
        mots << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(propre.mid(i, n).toUtf8().toBase64())
                + QStringLiteral("?=");
        i += n;
    }
    // Readers drop the blank between two adjacent encoded words, so the pieces join up again
    // without a gap.
    return mots.join(u' ');
}

// The file name parameter of an attachment.
QString ParametreNom(const QString& Nom)
{
    // A quote or a backslash would need escaping inside the quoted form, so such names take the
    // percent-encoded one too: "é.pdf" gives filename*=UTF-8''%C3%A9.pdf.
    bool simple = true;
    for (const QChar c : Nom)
        simple = simple && c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'\\';
    if (simple)
        return QStringLiteral("filename=\"%1\"").arg(Nom);
    return QStringLiteral("filename*=UTF-8''") + QString::fromLatin1(Nom.toUtf8().toPercentEncoding());
}

// An address that may stand in a command to the server and in a header.
bool AdresseSure(const QString& Adresse)
{
    // Blanks, commas and angle brackets are left out because the address is wrapped in <> for the
    // envelope and joined with commas in the To header. The host part takes brackets and colons,
    // for literal IP addresses.
    static const QRegularExpression sure(QStringLiteral("^[!#-'*+\\-/-9=?A-Z^-~.]+@[A-Za-z0-9.\\-\\[\\]:]+$"));
    return sure.match(Adresse).hasMatch();
}

void InitialiserCurl()
{
    // libcurl's global set-up is not thread-safe in every build, so it runs once even when several
    // threads send their first message together.
    static std::once_flag fait;
    std::call_once(fait, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The message and its sending; a failure raises with the reason.
void Envoyer(const TCompteSMTP& Compte, const QStringList& Adresses, const QString& Sujet, const QString& Texte,
             const QStringList& Fichiers, bool estBodyHtml, const QString& CA)
{
    if (Compte.Serveur.isEmpty())
        throw Exception(QStringLiteral("aucun serveur SMTP"));
    if (!AdresseSure(Compte.Expediteur))
        throw Exception(QStringLiteral("adresse d'expéditeur invalide"));
    if (Adresses.isEmpty())
        throw Exception(QStringLiteral("aucun destinataire"));
    // One bad address refuses the whole message before any connection is made, so no recipient is
    // served alone. EnTete keeps the address printable in the error text.
    for (const QString& a : Adresses)
        if (!AdresseSure(a))
            throw Exception(QStringLiteral("adresse de destinataire invalide : ") + EnTete(a));

    InitialiserCurl();
    std::unique_ptr<CURL, LibererCurl> curl(curl_easy_init());
    if (!curl)
        throw Exception(QStringLiteral("client SMTP indisponible"));
    CURL* c = curl.get();
    // Zeroed so that an empty buffer after the transfer means libcurl had no detail to give.
    char erreur[CURL_ERROR_SIZE] = {};
    const QByteArray url = QStringLiteral("smtp://%1:%2").arg(Compte.Serveur).arg(Compte.Port).toUtf8();
    const QByteArray de = (u'<' + Compte.Expediteur + u'>').toUtf8();
    const QByteArray utilisateur = Compte.Expediteur.toUtf8();
    const QByteArray mdp = Compte.MotDePasse.toUtf8();
    QByteArray ca = CA.toUtf8();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erreur);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
#if LIBCURL_VERSION_NUM >= 0x075500
    // The string form of this option exists from libcurl 7.85.0, which is what 0x075500 encodes
    // (0x55 is 85).
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
#endif
    // Timeouts must not rely on signals, which would disturb a program with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 300L);
    // STARTTLS or nothing: no login and no message ever go in clear.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // This sets the lowest version accepted, not the only one.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host being contacted; checking the chain
    // alone would accept a valid certificate of another server.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, AjouterCA);
        // libcurl keeps this pointer and does not copy the path, so ca has to live until the
        // transfer is over.
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &ca);
    }
    curl_easy_setopt(c, CURLOPT_USERNAME, utilisateur.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, mdp.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    ListeCurl rcpt;
    for (const QString& a : Adresses)
        rcpt.Ajouter(u'<' + a + u'>');
    // The list is not copied either: rcpt must outlive the transfer, and so must entetes below.
    // With libcurl's default, one recipient refused by the server fails the whole sending.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

    ListeCurl entetes;
    entetes.Ajouter(QStringLiteral("Date: ") + QDateTime::currentDateTime().toString(Qt::RFC2822Date));
    entetes.Ajouter(QStringLiteral("From: ") + Compte.Expediteur);
    entetes.Ajouter(QStringLiteral("To: ") + Adresses.join(QStringLiteral(", ")));
    entetes.Ajouter(QStringLiteral("Subject: ") + EnTete(Sujet));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, entetes.get());

    // Declared after the handle it is bound to, so it is freed first.
    std::unique_ptr<curl_mime, LibererMime> mime(curl_mime_init(c));
    curl_mimepart* corps = curl_mime_addpart(mime.get());
    const QByteArray texte = Texte.toUtf8();
    // The explicit size keeps a NUL character in the text from cutting the body short; libcurl
    // takes its own copy.
    curl_mime_data(corps, texte.constData(), size_t(texte.size()));
    curl_mime_type(corps, estBodyHtml ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
    curl_mime_encoder(corps, "quoted-printable");
    QMimeDatabase types;
    for (const QString& f : Fichiers) {
        const QString natif = PathToNative(f);
        // Only existing files go; other entries are skipped without a word.
        if (!QFileInfo(natif).isFile())
            continue;
        curl_mimepart* piece = curl_mime_addpart(mime.get());
        // The content is read during the transfer, not here, so the file has to stay in place
        // until curl_easy_perform returns.
        if (curl_mime_filedata(piece, natif.toLocal8Bit().constData()) != CURLE_OK)
            throw Exception(QStringLiteral("pièce jointe illisible : ") + natif);
        // The name as RFC 2231 writes it when it leaves ASCII.
        curl_mime_filename(piece, nullptr);
        ListeCurl disposition;
        disposition.Ajouter(QStringLiteral("Content-Disposition: attachment; ") + ParametreNom(QFileInfo(natif).fileName()));
        // The final 1 hands the list to the part, which frees it with the message. Liberer gives
        // up ownership first, otherwise it would be freed twice.
        curl_mime_headers(piece, disposition.Liberer(), 1);
        curl_mime_type(piece, types.mimeTypeForFile(natif).name().toUtf8().constData());
        curl_mime_encoder(piece, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    const CURLcode code = curl_easy_perform(c);
    // The buffer's text is preferred because it can hold more detail than the generic wording of
    // the code.
    if (code != CURLE_OK)
        throw Exception(QString::fromUtf8(*erreur ? erreur : curl_easy_strerror(code)));
}

} // namespace

TCompteSMTP TQELMail::CompteSupport()
{
    TCompteSMTP compte;
    compte.Serveur = Reglage(CleReglages, QStringLiteral("ServeurSMTP"), ServeurSupportParDefaut);
    compte.Port = ReglagePort(CleReglages);
    compte.Expediteur = Reglage(CleReglages, QStringLiteral("AdresseSupport"), AdresseSupportParDefaut);
    compte.MotDePasse = Reglage(CleReglages, QStringLiteral("MotDePasseSupport"), MotDePasseSupportParDefaut);
    return compte;
}

// Unlike the support account there are no defaults for server and sender, so an account never set
// up comes back with both empty, which EnvoyerEmailOutlookSansFenetre tests.
TCompteSMTP TQELMail::CompteUtilisateur()
{
    TCompteSMTP compte;
    compte.Serveur = Reglage(CleCompte, QStringLiteral("ServeurSMTP"));
    compte.Port = ReglagePort(CleCompte);
    compte.Expediteur = Reglage(CleCompte, QStringLiteral("Adresse"));
    compte.MotDePasse = Reglage(CleCompte, QStringLiteral("MotDePasse"));
    return compte;
}

QString TQELMail::FichierCA()
{
    return PathToNative(Reglage(CleReglages, QStringLiteral("FichierCA")));
}

// Blank pieces are dropped, so a trailing ";" or a double one adds no recipient; duplicates are
// kept.
QStringList TQELMail::Destinataires(const QString& Destinataire)
{
    QStringList adresses;
    for (const QString& partie : Destinataire.split(u';')) {
        const QString a = partie.trimmed();
        if (!a.isEmpty())
            adresses << a;
    }
    return adresses;
}

bool TQELMail::EnvoyerSMTP(const QString& Destinataire, const QString& Sujet, const QString& Texte,
                           const QStringList* Fichiers, bool estBodyHtml)
{
    const TCompteSMTP support = CompteSupport();
    return EnvoyerSMTP(Destinataire, Sujet, Texte, Fichiers ? *Fichiers : QStringList(), support.Expediteur,
                       support.MotDePasse, estBodyHtml);
}

bool TQELMail::EnvoyerSMTP(const QString& Destinataire, const QString& Sujet, const QString& Texte,
                           const QStringList& Fichiers, const QString& Expediteur, const QString& Mdp,
                           bool estBodyHtml)
{
    // Only the sender and password are replaced; server and port remain those of the support
    // settings.
    TCompteSMTP compte = CompteSupport();
    compte.Expediteur = Expediteur;
    compte.MotDePasse = Mdp;
    return EnvoyerSMTP(compte, Destinataire, Sujet, Texte, Fichiers, estBodyHtml);
}

bool TQELMail::EnvoyerSMTP(const TCompteSMTP& Compte, const QString& Destinataire, const QString& Sujet,
                           const QString& Texte, const QStringList& Fichiers, bool estBodyHtml)
{
    try {
        // True means the server accepted the message, not that it was delivered. It is also
        // returned when an entry of Fichiers was skipped because no such file exists.
        Envoyer(Compte, Destinataires(Destinataire), Sujet, Texte, Fichiers, estBodyHtml, FichierCA());
        return true;
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(QStringLiteral("EnvoyerMailSMTP : Exception sur connexion au serveur SMTP."));
        QELLog::SignalerSansEchec(QELLog::MasquerSecrets(MessageDe(e)));
        return false;
    }
}

QStringList TQELMail::ArgumentsClient(const QString& Destinataire, const QString& Sujet, const QString& Texte,
                                      const QStringList& Fichiers)
{
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), Sujet, QStringLiteral("--body"),
                          Texte};
    // Files beyond the limit are left off the command without a message or a log entry.
    for (const QString& f : Fichiers.mid(0, MaxPiecesJointesClient))
        arguments << QStringLiteral("--attach") << PathToNative(f);
    // A recipient never reads as an option of the program.
    for (const QString& a : Destinataires(Destinataire))
        if (!a.startsWith(u'-'))
            arguments << a;
    return arguments;
}

// xdg-email opens the user's mail program with the message filled in, so true says that the
// hand-over worked, not that the user sent anything.
bool TQELMail::EnvoyerMAPI(const QString& Destinataire, const QString& Sujet, const QString& Texte,
                           const QStringList* Fichiers)
{
    try {
        return QELExecuter::ExecDOS(QStringLiteral("xdg-email"),
                                    ArgumentsClient(Destinataire, Sujet, Texte, Fichiers ? *Fichiers : QStringList()),
                                    false, SW_SHOWNORMAL)
            == 0;
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(QStringLiteral("EnvoyerMAPI : ") + MessageDe(e));
        return false;
    }
}

bool TQELMail::EnvoyerEditionMAPI(const QString& Destinataire, const QString& Fichier)
{
    // The clock is read once, so the date and the time in the text agree even around midnight.
    const QDateTime maintenant = QDateTime::currentDateTime();
    return EnvoyerMAPI(Destinataire, QStringLiteral("Transfert d'une édition par e-mail"),
                       QStringLiteral("Edition générée le %1 à %2.")
                           .arg(maintenant.toString(QStringLiteral("dd/MM/yyyy")),
                                maintenant.toString(QStringLiteral("HH:mm"))),
                       Fichier);
}

bool TQELMail::EnvoyerMAPI(const QString& Destinataire, const QString& Sujet, const QString& Texte,
                           const QString& Fichier)
{
    // An empty name must give an empty list, or an empty path would be attached. The local list
    // may be passed by pointer because the call is done with it on return.
    const QStringList fichiers = Fichier.isEmpty() ? QStringList() : QStringList{Fichier};
    return EnvoyerMAPI(Destinataire, Sujet, Texte, &fichiers);
}

bool TQELMail::VerifierEmailValide(const QString& Email, bool AfficherMsgDefaut)
{
    // Narrower than AdresseSure: the host must end in a dot and at least two letters, and
    // surrounding blanks are not trimmed. A blank address fails without a message even when one is
    // asked for.
    static const QRegularExpression forme(
        QStringLiteral("^[A-Za-z0-9_.\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}$"));
    if (forme.match(Email).hasMatch())
        return true;
    if (AfficherMsgDefaut && !Email.trimmed().isEmpty())
        QelMessageDlg::Afficher(QStringLiteral("L'adresse : ") + Email + QStringLiteral(" est invalide."), mtError,
                                mbOK);
    return false;
}

bool TQELMail::EnvoyerEmailOutlookSansFenetre(const QString& Destinataire, const QString& Sujet,
                                              const QVariant& Texte, const QStringList* ListeFichier)
{
    // The pattern has no room for ";", so this path takes exactly one recipient, where EnvoyerSMTP
    // accepts a list.
    if (!VerifierEmailValide(Destinataire, true))
        return false;
    const TCompteSMTP compte = CompteUtilisateur();
    if (compte.Expediteur.isEmpty() || compte.Serveur.isEmpty()) {
        QELLog::SignalerSansEchec(QStringLiteral("EnvoyerEmailSansFenetre : aucun compte de messagerie n'est réglé."));
        return false;
    }
    QString texte = Texte.toString();
    const QString signature = Reglage(CleCompte, QStringLiteral("Signature"));
    // The signature follows after one empty line; with none set, the text goes unchanged.
    if (!signature.isEmpty())
        texte += QStringLiteral("\r\n\r\n") + signature;
    return EnvoyerSMTP(compte, Destinataire, Sujet, texte, ListeFichier ? *ListeFichier : QStringList(), false);
}

bool TQELMail::EnvoyerEmailOutlookSansFenetre(const QString& Destinataire, const QString& Sujet,
                                              const QVariant& Texte, const QString& Fichier)
{
    const QStringList fichiers = Fichier.isEmpty() ? QStringList() : QStringList{Fichier};
    return EnvoyerEmailOutlookSansFenetre(Destinataire, Sujet, Texte, &fichiers);
}
