/*
 * Runs one exchange: checks the switches and the request file, logs the collaborator in, loads his
 * plans, lets a callback choose a node and writes the answer file. Executer drives these steps in
 * that order, and the helpers report failure by throwing EZovozIvu. Once the switches are read the
 * answer folder is known, so a later failure is written there as well as returned in Erreur. The
 * choice comes in as a function, which keeps this code free of any window.
 */
#include "standins/zovozivu/ProgrammeZovozIvu.h"

#include "clientbridge/standin/composant/SessionAnnuaire.h"
#include "foundation/files/LectureSure.h"
#include "foundation/runtime/Exception.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

class EZovozIvu : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return u"EZovozIvu"_s; }
};

QString LireMotDePasse(const QString& Valeur)
{
    // The value must name a file, as in "@/tmp/p"; mid(1) below drops the "@" to get the path.
    if (!Valeur.startsWith(u'@'))
        throw EZovozIvu(u"Le mot de passe doit être passé dans un fichier (-PASS=@fichier)."_s);
    // A regular file of this user closed to others, read once.
    TOptionsLectureSure options;
    options.TailleMax = 64 * 1024;
    options.Prive = true;
    try {
        return QString::fromUtf8(LectureSure::Lire(Valeur.mid(1), options));
    } catch (const ELectureSure& e) {
        throw EZovozIvu(u"Fichier du mot de passe illisible : %1"_s.arg(e.Message()));
    }
}

} // namespace

std::optional<qint64> TProgrammeZovozIvu::NoeudImpose()
{
    // Unset and unusable are different answers: no variable gives nullopt and lets the window
    // open, while "ANNULE" or an empty value gives 0, which Executer treats as a cancel. "103"
    // gives 103.
    if (!qEnvironmentVariableIsSet(VariableNoeud))
        return std::nullopt;
    bool ok = false;
    const qint64 noeud = qEnvironmentVariable(VariableNoeud).trimmed().toLongLong(&ok);
    return ok ? noeud : 0;
}

TProgrammeZovozIvu::TDemande TProgrammeZovozIvu::LireSwitches(const QStringList& Arguments)
{
    QHash<QString, QString> valeurs;
    for (const QString& argument : Arguments) {
        // The split is at the first "=", so a value may hold others: "-PASS=@/tmp/a=b" gives PASS
        // and "@/tmp/a=b". A repeated switch keeps its last value.
        const qsizetype egal = argument.indexOf(u'=');
        // The message quotes only what precedes "=", so that a value is not repeated in it.
        if (!argument.startsWith(u'-') || egal < 0)
            throw EZovozIvu(u"Paramètre inconnu : %1"_s.arg(argument.section(u'=', 0, 0)));
        valeurs.insert(argument.mid(1, egal - 1).toUpper(), argument.mid(egal + 1));
    }
    // An empty value counts as missing, and the first one lacking in this order is the one
    // reported.
    for (const QString& nom : {u"USER"_s, u"PASS"_s, u"SERVEUR"_s, u"BASE"_s, u"DEMANDE"_s, u"REPONSE"_s})
        if (valeurs.value(nom).isEmpty())
            throw EZovozIvu(u"Paramètre -%1 manquant."_s.arg(nom));
    return {valeurs.value(u"USER"_s), valeurs.value(u"PASS"_s),    valeurs.value(u"SERVEUR"_s),
            valeurs.value(u"BASE"_s), valeurs.value(u"DEMANDE"_s), valeurs.value(u"REPONSE"_s)};
}

// The request must be well-formed and its first action ask for the plan.
void TProgrammeZovozIvu::VerifierDemande(const QString& Chemin)
{
    QFile fichier(Chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        throw EZovozIvu(u"Demande illisible : %1"_s.arg(fichier.errorString()));
    QXmlStreamReader xml(&fichier);
    QString action;
    // The loop runs to the end even after the action is found, since an error further down must
    // also refuse the request.
    while (!xml.atEnd()) {
        xml.readNext();
        if (action.isEmpty() && xml.isStartElement() && xml.name() == u"ACTION"_s) {
            xml.readNext();
            // An ACTION that does not begin with text, such as an empty element, becomes "?": it
            // is then refused below, and a later ACTION cannot take its place.
            action = xml.isCharacters() ? xml.text().trimmed().toString() : u"?"_s;
        }
    }
    if (xml.hasError())
        throw EZovozIvu(u"Demande incorrecte (ligne %1) : %2"_s.arg(xml.lineNumber()).arg(xml.errorString()));
    if (action != u"PLAN_CLASS"_s)
        throw EZovozIvu(u"Action demandée non prise en charge : %1"_s.arg(action));
}

QByteArray TProgrammeZovozIvu::TexteReponse(qint64 Noeud, const QStringList& Chemin, const QString& Message)
{
    QStringList lignes{uR"(<?xml version="1.0" encoding="ISO-8859-1" standalone="yes"?>)"_s,
                       uR"(<VEDUZIZE VERSION="1">)"_s, u"<ACTION>PLAN_CLASS"_s};
    // ACTION stays open after its text, so the result elements are its children until the closing
    // lines below.
    if (Noeud != 0) {
        lignes << u"<RETOUR>OK</RETOUR>"_s << u"<KEMOGED_ID>%1</KEMOGED_ID>"_s.arg(Noeud)
               << u"<KEMOGED_CH>%1</KEMOGED_CH>"_s.arg(Chemin.join(u'\t').toHtmlEscaped());
    } else {
        lignes << u"<RETOUR>ANNULE</RETOUR>"_s;
        if (!Message.isEmpty())
            lignes << u"<MESSAGE>%1</MESSAGE>"_s.arg(Message.toHtmlEscaped());
    }
    lignes << u"</ACTION>"_s << u"</VEDUZIZE>"_s;
    // A character ISO-8859-1 lacks becomes "?".
    return (lignes.join(u"\r\n"_s) + u"\r\n"_s).toLatin1();
}

void TProgrammeZovozIvu::Ecrire(const QString& DossierReponse, const QByteArray& Octets)
{
    if (!QDir().mkpath(DossierReponse))
        throw EZovozIvu(u"Dossier de réponse impossible à créer : %1"_s.arg(DossierReponse));
    // Written whole or not at all: the caller reads it once we end.
    QSaveFile fichier(QDir(DossierReponse).filePath(NomReponse));
    // The tests run left to right, so commit is reached only after a full write. If one fails,
    // QSaveFile drops its temporary file and an answer already in the folder stays as it was.
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(Octets) != Octets.size() || !fichier.commit())
        throw EZovozIvu(u"Réponse impossible à écrire : %1"_s.arg(fichier.errorString()));
}

int TProgrammeZovozIvu::Executer(const QStringList& Arguments, const TChoix& Choisir, QString& Erreur)
{
    Erreur.clear();
    TDemande demande;
    // The switches have their own try block: until they are read there is no folder to answer in,
    // so this failure is told through Erreur alone.
    try {
        demande = LireSwitches(Arguments);
    } catch (const Exception& e) {
        Erreur = e.Message();
        return 1;
    }
    try {
        VerifierDemande(demande.Demande);
        TSessionAnnuaire session;
        if (!session.Connecter(demande.Utilisateur, LireMotDePasse(demande.Pass), demande.Serveur, demande.Base))
            throw EZovozIvu(session.ErreurComplete());
        const TPlansClassement plans = TPlansClassement::Charger(session);
        const TRefNoeud choix = Choisir(plans);
        // A node that the loaded plans do not hold is answered as a cancel, and Chemin is asked
        // only for a known node.
        if (choix.Id != 0 && plans.Contient(choix))
            Ecrire(demande.Reponse, TexteReponse(choix.Id, plans.Chemin(choix)));
        else
            Ecrire(demande.Reponse, TexteReponse(0, {}));
        return 0;
    } catch (const std::exception& e) {
        Erreur = MessageDe(e);
    }
    // The caller learns of the failure from the answer too.
    try {
        Ecrire(demande.Reponse, TexteReponse(0, {}, Erreur));
    } catch (const Exception& e) {
        // The first failure stays at the head of the text, with the writing failure added under
        // it.
        Erreur += u"\n"_s + e.Message();
    }
    return 1;
}
