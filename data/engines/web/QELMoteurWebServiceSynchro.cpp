// The web-service engine's file synchronisation: a client folder's files
// are kept in step with the server's copy when the folder is opened and
// closed. These actions go once, straight on the synchronous connection.
#include "data/engines/web/QELMoteurWebService.h"

#include "data/engines/web/WebPostService.h"
#include "foundation/log/QelMessageDlg.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The name without its folder ('\' or '/' separated).
QString NomSansDossier(const QString& Chemin)
{
    // With both separators made alike, the last section is the name: "C:/a\b.txt" gives "b.txt". A
    // path without a separator comes back whole, and one ending in a separator gives an empty
    // name.
    return QString(Chemin).replace(u'/', u'\\').section(u'\\', -1);
}

// The texts of a JSON array, each followed by ';'.
QString Liste(const QJsonValue& Tableau)
{
    // ["a","b"] gives "a;b;". A value that is not an array gives an empty text, and an element
    // that is not a string leaves a lone ';'.
    QString liste;
    for (const QJsonValue& valeur : Tableau.toArray())
        liste += valeur.toString() + u';';
    return liste;
}

// Base64 in lines of 76 characters separated by CR LF.
QString Base64EnLignes(const QByteArray& Octets)
{
    // 60 bytes make 80 characters, so one line of 76 and one of 4. No CR LF follows the last line,
    // and empty input gives an empty text.
    const QString texte = QString::fromLatin1(Octets.toBase64());
    QStringList lignes;
    for (qsizetype debut = 0; debut < texte.size(); debut += 76)
        lignes << texte.mid(debut, 76);
    return lignes.join(QStringLiteral("\r\n"));
}

} // namespace

// Makes a single try and returns false on failure instead of throwing, though an exception from
// OuvrirConnexion still passes through. Reponse is filled in both cases, so the caller can show
// the server's own error text.
bool TQELMoteurWebService::PosterSansReprise(const QString& Action, const QString& Corps, QString& Reponse)
{
    if (!Connecte())
        OuvrirConnexion();
    // The synchronous connection is shared with Poster; the lock keeps action, body and result
    // together until the answer has been copied.
    std::lock_guard verrou(SCPoster);
    TWebPostService& webPost = *WebPostSynchrone;
    webPost.SetAction(ActionWebPost + Action);
    webPost.SetMethode(TMethode::POST);
    webPost.SetBody(Corps);
    bool reussi = true;
    try {
        webPost.Execute();
    } catch (const std::exception&) {
        reussi = false;
    }
    Reponse = webPost.PostResult();
    return reussi && !webPost.PostErreur();
}

// Sends the name, hash and size of each local file, and returns the server's "Far" list, with
// "Fnt" in NonTrouves, both as texts ending each name with ';'. NonTrouves is left untouched when
// the request fails and an exception is thrown.
QString TQELMoteurWebService::ObtenirFichiersModifies(const QString& Dossier, const QStringList& HashFichiers,
                                                      const QStringList& TaillesFichiers, const QStringList& Extensions,
                                                      QString& NonTrouves)
{
    // Needed before the body is built, not just before it is sent: OuvrirConnexion sets the
    // encrypted database name and loads the second key if it is missing.
    if (!Connecte())
        OuvrirConnexion();
    QHash<QString, QString> tailles;
    // Lines read "path=size", cut at the first '='. If a path occurs twice, the last size wins.
    for (const QString& ligne : TaillesFichiers)
        tailles.insert(ligne.section(u'=', 0, 0), ligne.section(u'=', 1));
    QStringList fichiers;
    for (const QString& ligne : HashFichiers) {
        const QString chemin = ligne.section(u'=', 0, 0);
        // Sizes are matched on the full path exactly as written in both lists; a path without a
        // size sends an empty "Tl". Only the bare name goes to the server.
        fichiers.append(Json({{QStringLiteral("Nm"), Encrypter(NomSansDossier(chemin))},
                              {QStringLiteral("Hs"), ligne.section(u'=', 1)},
                              {QStringLiteral("Tl"), tailles.value(chemin)}}));
    }
    QString extensions;
    for (const QString& extension : Extensions)
        extensions += extension + u';';
    QString reponse;
    // The file entries are already JSON text, so they go in raw; as an ordinary member they would
    // be quoted as a string.
    if (!PosterSansReprise(QStringLiteral("SynchroOuvertureDossier"),
                           Json({{QStringLiteral("Db"), NomBaseDeDonneesEncrypte},
                                 {QStringLiteral("Ds"), Encrypter(RepertoireDossier(Dossier))},
                                 {QStringLiteral("As"), Encrypter(extensions)},
                                 TMembreJSON::Brut(QStringLiteral("If"), TableauJSON(fichiers))}),
                           reponse))
        throw TQELDALException(
            QStringLiteral("Impossible d'établir la synchronisation des fichiers avec le serveur !"));
    const QJsonObject objet = QJsonDocument::fromJson(reponse.toUtf8()).object();
    NonTrouves = Liste(objet.value(QStringLiteral("Fnt")));
    return Liste(objet.value(QStringLiteral("Far")));
}

// Returns "Ct" as received, without decoding it here. A failure, even one of the connection,
// becomes a warning and an empty text, so one file that fails does not interrupt the caller.
QString TQELMoteurWebService::RecevoirFichier(const QString& Fichier)
{
    QString reponse;
    try {
        if (PosterSansReprise(QStringLiteral("SynchroRecuperationFichier"),
                              Json({{QStringLiteral("Db"), NomBaseDeDonneesEncrypte},
                                    {QStringLiteral("Nm"), Encrypter(Fichier)},
                                    {QStringLiteral("Ct"), QString()}}),
                              reponse))
            return QJsonDocument::fromJson(reponse.toUtf8()).object().value(QStringLiteral("Ct")).toString();
    } catch (const std::exception&) { }
    QelMessageDlg::AfficherFMT(QStringLiteral("Fichier \"%s\" n'a pas pu être synchronisé !"),
                               {NomSansDossier(Fichier)}, mtWarning, TMsgDlgButtons(mbOK));
    return QString();
}

void TQELMoteurWebService::EnvoyerFichiers(const QString& Dossier, const QString& FichiersASupprimer,
                                           const QString& NomFichier, const QString& ContenuFichier)
{
    if (!Connecte())
        OuvrirConnexion();
    // With no file to send, "Cf" is still present in the request, built from an empty member list.
    const QString fichier = NomFichier.isEmpty()
        ? Json({})
        : Json({{QStringLiteral("Db"), NomBaseDeDonneesEncrypte},
                {QStringLiteral("Nm"), Encrypter(NomFichier)},
                {QStringLiteral("Ct"), Base64EnLignes(ContenuFichier.toUtf8())}});
    QJsonArray aSupprimer;
    // Empty parts are skipped, so the closing ';' of "a.txt;b.txt;" adds no third name. Each name
    // is encrypted separately.
    for (const QString& nom : FichiersASupprimer.split(u';', Qt::SkipEmptyParts))
        aSupprimer.append(Encrypter(nom));
    QString reponse;
    // The server's own text is preferred for the exception; the general message serves when the
    // answer is blank.
    if (!PosterSansReprise(QStringLiteral("SynchroFermetureDossier"),
                           Json({{QStringLiteral("Db"), NomBaseDeDonneesEncrypte},
                                 {QStringLiteral("Ds"), Encrypter(RepertoireDossier(Dossier))},
                                 {QStringLiteral("Fs"), aSupprimer},
                                 TMembreJSON::Brut(QStringLiteral("Cf"), fichier)}),
                           reponse))
        throw TQELDALException(
            Trim(reponse).isEmpty() ? QStringLiteral("Erreur lors de l'envoi d'une demande au serveur !") : reponse);
}
