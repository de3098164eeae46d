/*
 * Answers HTTP requests for a calculation service from state held in memory. handleRequest picks
 * the route: the control path goes to Controler, a GET on the service path to RepondreEtat, and
 * the rest falls through to missingHandler. The two routes meet in the object's fields: Controler
 * changes the state, failure and delay that later answers use, while RepondreEtat leaves the count
 * and last request that Controler reports.
 */
#include "standins/calcservice/ServeurCalculPaie.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <zlib.h>

#include <memory>

namespace {

const QString CheminService = QStringLiteral("/Areas/Paie/qelpaieservice.svc/RecupererInfoServeurCalcul");
const QString CheminControle = QStringLiteral("/controle");

// A gzip member (RFC 1952), as HTTP's Content-Encoding: gzip expects.
QByteArray CompresserGzip(const QByteArray& Donnees)
{
    z_stream flux{};
    // The window size is 15 bits; adding 16 makes zlib write a gzip header and trailer instead of
    // its own zlib ones.
    if (deflateInit2(&flux, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // Z_FINISH has to complete in the single call below, so the buffer is sized for the worst case
    // rather than grown in a loop.
    QByteArray sortie(static_cast<int>(deflateBound(&flux, static_cast<uLong>(Donnees.size()))) + 32, '\0');
    flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Donnees.constData()));
    flux.avail_in = static_cast<uInt>(Donnees.size());
    flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
    flux.avail_out = static_cast<uInt>(sortie.size());
    const int resultat = deflate(&flux, Z_FINISH);
    sortie.truncate(static_cast<int>(flux.total_out));
    deflateEnd(&flux);
    // Z_STREAM_END alone means the whole member was written; another result gives an empty array
    // instead of a cut-off stream.
    return resultat == Z_STREAM_END ? sortie : QByteArray();
}

void Ecrire(QHttpServerResponder& Repondeur, const QByteArray& Corps, const QByteArray& Type, bool Gzip, int Statut)
{
    const auto statut = static_cast<QHttpServerResponder::StatusCode>(Statut);
    if (Gzip) {
        Repondeur.write(CompresserGzip(Corps), {{"Content-Type", Type}, {"Content-Encoding", "gzip"}}, statut);
    } else {
        Repondeur.write(Corps, {{"Content-Type", Type}}, statut);
    }
}

} // namespace

TServeurCalculPaie::TServeurCalculPaie() : FEtat(EtatParDefaut())
{ }

QJsonObject TServeurCalculPaie::EtatParDefaut()
{
    return {{QStringLiteral("CommunicationEtat"), 1},
            {QStringLiteral("CommunicationMsg"), QStringLiteral("Service de calcul joignable")},
            {QStringLiteral("DateDernierVerifMaj"), QStringLiteral("13/12/2026 06:00")},
            {QStringLiteral("ProgrammeEtat"), 1},
            {QStringLiteral("ProgrammeMsgMaj"), QStringLiteral("Programme à jour")},
            {QStringLiteral("ParametrageEtat"), 1},
            {QStringLiteral("ParametrageMsgMaj"), QStringLiteral("Paramétrage à jour")}};
}

bool TServeurCalculPaie::LirePanne(const QString& Mot, TPanne& Panne)
{
    // Panne is written only on a match; an unknown word leaves the caller's value as it was. Case
    // is ignored, so "LENT" gives TPanne::Lent.
    static const QList<QPair<QString, TPanne>> mots = {{QStringLiteral("aucune"), TPanne::Aucune},
                                                       {QStringLiteral("500"), TPanne::Erreur500},
                                                       {QStringLiteral("pasjson"), TPanne::PasJson},
                                                       {QStringLiteral("clemanquante"), TPanne::CleManquante},
                                                       {QStringLiteral("lent"), TPanne::Lent}};
    for (const auto& [mot, panne] : mots) {
        if (Mot.compare(mot, Qt::CaseInsensitive) == 0) {
            Panne = panne;
            return true;
        }
    }
    return false;
}

bool TServeurCalculPaie::handleRequest(const QHttpServerRequest& Requete, QTcpSocket* Socket)
{
    const QString chemin = Requete.url().path();
    if (chemin == CheminControle) {
        Controler(Requete, Socket);
        return true;
    }
    // The console puts the web suite's own path in front of the service's.
    if (chemin.endsWith(CheminService) && Requete.method() == QHttpServerRequest::Method::Get) {
        RepondreEtat(Requete, Socket);
        return true;
    }
    // False makes the base class call missingHandler, so a POST on the service path ends as a 404,
    // like an unknown path.
    return false;
}

void TServeurCalculPaie::missingHandler(const QHttpServerRequest& Requete, QTcpSocket* Socket)
{
    makeResponder(Requete, Socket).write(QHttpServerResponder::StatusCode::NotFound);
}

void TServeurCalculPaie::RepondreEtat(const QHttpServerRequest& Requete, QTcpSocket* Socket)
{
    // Counted and recorded before the failure is looked at, so that failing and delayed requests
    // show up on the control route too, a delayed one while it is still waiting.
    ++FNbRequetes;
    QHttpServerResponder repondeur = makeResponder(Requete, Socket);
    const QUrlQuery requete(Requete.url());
    const bool gzip = Requete.value("Accept-Encoding").toLower().contains("gzip");
    // queryItemValue decodes percent escapes: codeCabinet=CAB%202 is recorded as "CAB 2". A
    // missing header or parameter is recorded as an empty string.
    FDerniereRequete = {{QStringLiteral("chemin"), Requete.url().path()},
                        {QStringLiteral("codeCabinet"), requete.queryItemValue(QStringLiteral("codeCabinet"))},
                        {QStringLiteral("uuid"), QString::fromUtf8(Requete.value("UUID"))},
                        {QStringLiteral("acceptEncoding"), QString::fromUtf8(Requete.value("Accept-Encoding"))},
                        {QStringLiteral("contentType"), QString::fromUtf8(Requete.value("Content-Type"))}};

    // A copy, so that leaving out a key for CleManquante doesn't remove it from FEtat: the key is
    // back once the failure is cleared.
    QJsonObject etat = FEtat;
    switch (FPanne) {
    case TPanne::Erreur500:
        Ecrire(repondeur, "Erreur interne du service de calcul", "text/plain; charset=utf-8", gzip, 500);
        return;
    case TPanne::PasJson: Ecrire(repondeur, "<html>maintenance</html>", "text/html; charset=utf-8", gzip, 200); return;
    case TPanne::CleManquante: etat.remove(QStringLiteral("ParametrageEtat")); break;
    case TPanne::Aucune:
    case TPanne::Lent: break;
    }
    const QByteArray corps = QJsonDocument(etat).toJson(QJsonDocument::Compact);
    if (FPanne != TPanne::Lent) {
        Ecrire(repondeur, corps, "application/json; charset=utf-8", gzip, 200);
        return;
    }
    // A slow answer keeps the event loop free: the control route still
    // answers while the service makes the console wait.
    auto differe = std::make_shared<QHttpServerResponder>(std::move(repondeur));
    // The responder can be moved but not copied, so the shared pointer keeps it alive in a
    // copyable lambda until the timer fires. With this as context, the call is dropped if the
    // server is destroyed first. Body and delay are fixed by now; a later order doesn't affect an
    // answer already waiting.
    QTimer::singleShot(FDelaiMs, this, [differe, corps, gzip] {
        Ecrire(*differe, corps, "application/json; charset=utf-8", gzip, 200);
    });
}

// GET: {"requetes": n, "derniere": {...}, "etat": {...}}. POST: {"etat":
// {keys to change}, "panne": "500", "delaiMs": n, "reinitialiser": true}.
void TServeurCalculPaie::Controler(const QHttpServerRequest& Requete, QTcpSocket* Socket)
{
    QHttpServerResponder repondeur = makeResponder(Requete, Socket);
    if (!Socket->peerAddress().isLoopback()) {
        repondeur.write(QHttpServerResponder::StatusCode::Forbidden);
        return;
    }
    if (Requete.method() == QHttpServerRequest::Method::Post) {
        QJsonParseError erreur;
        const QJsonDocument document = QJsonDocument::fromJson(Requete.body(), &erreur);
        if (!document.isObject()) {
            Ecrire(repondeur, "Corps JSON invalide : " + erreur.errorString().toUtf8(), "text/plain; charset=utf-8",
                   false, 400);
            return;
        }
        const QJsonObject ordre = document.object();
        // Starts from the current failure, so an order without "panne" keeps it. The word is
        // checked before anything is changed: a refused order leaves the state, the counter and
        // the failure untouched.
        TPanne panne = FPanne;
        if (ordre.contains(QStringLiteral("panne"))
            && !LirePanne(ordre.value(QStringLiteral("panne")).toString(), panne)) {
            Ecrire(repondeur, "Panne inconnue.", "text/plain; charset=utf-8", false, 400);
            return;
        }
        // The reset comes before the changes, so one order can do both:
        // {"reinitialiser":true,"etat":{"ProgrammeEtat":0}} ends with the defaults except
        // ProgrammeEtat at 0. The failure and the delay aren't reset.
        if (ordre.value(QStringLiteral("reinitialiser")).toBool()) {
            FEtat = EtatParDefaut();
            FNbRequetes = 0;
            FDerniereRequete = {};
        }
        const QJsonObject changes = ordre.value(QStringLiteral("etat")).toObject();
        for (auto it = changes.begin(); it != changes.end(); ++it)
            FEtat.insert(it.key(), it.value());
        FPanne = panne;
        // A value that isn't a number keeps the current delay.
        if (ordre.contains(QStringLiteral("delaiMs")))
            FDelaiMs = ordre.value(QStringLiteral("delaiMs")).toInt(FDelaiMs);
    }
    // Reached by a GET and by an accepted POST alike, so the answer to an order already shows its
    // effect.
    const QJsonObject reponse = {{QStringLiteral("requetes"), FNbRequetes},
                                 {QStringLiteral("derniere"), FDerniereRequete},
                                 {QStringLiteral("etat"), FEtat}};
    Ecrire(repondeur, QJsonDocument(reponse).toJson(QJsonDocument::Compact), "application/json; charset=utf-8", false,
           200);
}
