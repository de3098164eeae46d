#include "clientbridge/wrappers/ZovozIvu.h"

#include "clientbridge/wrappers/BalisesXml.h"
#include "foundation/files/LectureSure.h"
#include "foundation/files/QELChemin.h"
#include "foundation/log/QELLog.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/process/QELExecuter.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace {

// The password of one run, in a file only this user can read; the file is
// removed with this object, whatever happened to the run.
class TFichierMotDePasse
{
public:
    TFichierMotDePasse(const QString& Dossier, const QString& MotDePasse)
    {
        FFichier.setFileTemplate(QDir(Dossier).filePath(u"zovozivu-XXXXXX.mdp"_s));
        const QByteArray octets = MotDePasse.toUtf8();
        if (!FFichier.open() || !FFichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || FFichier.write(octets) != octets.size() || !FFichier.flush())
            throw Exception(u"Fichier du mot de passe impossible à écrire : %1"_s.arg(FFichier.errorString()));
    }
    QString Argument() const { return u"@"_s + FFichier.fileName(); }

private:
    QTemporaryFile FFichier;
};

// The earlier exchange's files, so that an answer is always this run's:
// the request, every answer entry whatever its kind (an answer left as a
// folder would stop every later answer from being written), an answer
// folder that is no folder, and the password files of a run that was
// killed before it could remove its own.
void EffacerEchangePrecedent(const QString& Temp, const QString& Demande, const QString& Reponse)
{
    QFile::remove(Demande);
    const QFileInfo infoDossier(Reponse.chopped(1));
    if (infoDossier.isSymLink() || (infoDossier.exists() && !infoDossier.isDir()))
        QFile::remove(infoDossier.filePath());
    QDir dossier(Reponse);
    for (const QFileInfo& entree :
         dossier.entryInfoList({u"*.xml"_s}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entree.isDir() && !entree.isSymLink())
            QDir(entree.filePath()).removeRecursively();
        else
            QFile::remove(entree.filePath());
    }
    QDir temp(Temp);
    for (const QString& nom : temp.entryList({u"zovozivu-*.mdp"_s}, QDir::Files | QDir::Hidden | QDir::System))
        temp.remove(nom);
}

QString CheminProgramme()
{
    const QVariant repertoire =
        QELRegistre::LireValeur(HKEY_LOCAL_MACHINE, TZovozIvu::CleInstallation, TZovozIvu::ValeurInstallation);
    if (repertoire.isNull())
        throw Exception(u"répertoire d'installation de \"%1\" introuvable"_s.arg(TZovozIvu::NomProgramme));
    const QString programme = IncludeTrailingPathDelimiter(repertoire.toString()) + TZovozIvu::NomProgramme;
    if (!FileExists(programme))
        throw Exception(programme + u" introuvable"_s);
    return programme;
}

void EcrireDemande(const QString& Chemin)
{
    QFile fichier(Chemin);
    const QByteArray octets = TZovozIvu::TexteDemande();
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Truncate) || fichier.write(octets) != octets.size()
        || !fichier.flush())
        throw Exception(u"Ecriture de \"%1\" impossible : %2"_s.arg(Chemin, fichier.errorString()));
}

// The answer's text: the encoding of its byte-order mark, else the ANSI
// code page.
QString DecoderReponse(const QByteArray& Octets)
{
    const auto encodage = QStringConverter::encodingForData(Octets);
    if (!encodage)
        return AnsiDecoder(Octets);
    QString texte = QStringDecoder(*encodage).decode(Octets);
    if (texte.startsWith(QChar(0xFEFF)))
        texte.remove(0, 1);
    return texte;
}

} // namespace

QByteArray TZovozIvu::TexteDemande()
{
    static const QStringList lignes{
        uR"(<?xml version="1.0" encoding="ISO-8859-1" standalone="yes"?>)"_s,
        uR"(<VEDUZIZE VERSION= "1">)"_s,
        u"<ACTION>PLAN_CLASS"_s,
        u"<PARAMETRE>"_s,
        u"<KEMOGED_ID>0</KEMOGED_ID>"_s,
        u"</PARAMETRE>"_s,
        u"</ACTION>"_s,
        u"<ACTION>FERME"_s,
        u"</ACTION>"_s,
        u"</VEDUZIZE>"_s,
    };
    QByteArray octets;
    for (const QString& ligne : lignes)
        octets += AnsiEncoder(ligne) + "\r\n";
    return octets;
}

std::pair<QString, QString> TZovozIvu::DemanderPlanDeClassement(const QString& CodeCollab, const QString& MotDePasse,
                                                                const QString& AdresseOrsa, const QString& BaseOrsa)
{
    std::pair<QString, QString> resultat;
    const QString temp = QELChemin::GetCheminTemp();
    if (temp.isEmpty())
        throw Exception(u"Dossier temporaire privé indisponible."_s);
    const QString demande = QDir(temp).filePath(NomDemande);
    const QString reponse = IncludeTrailingPathDelimiter(QDir(temp).filePath(NomDossierReponse));
    EffacerEchangePrecedent(temp, demande, reponse);

    const QString programme = CheminProgramme();
    EcrireDemande(demande);
    constexpr QFileDevice::Permissions proprietaire =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QDir(reponse).exists() && !QDir().mkdir(reponse, proprietaire))
        throw Exception(u"Création du dossier \"%1\" impossible"_s.arg(reponse));
    const TFichierMotDePasse motDePasse(temp, MotDePasse);
    const QStringList arguments{u"-USER="_s + CodeCollab,     u"-PASS="_s + motDePasse.Argument(),
                                u"-SERVEUR="_s + AdresseOrsa, u"-BASE="_s + BaseOrsa,
                                u"-DEMANDE="_s + demande,     u"-REPONSE="_s + reponse};
    // The program's exit code tells nothing: only its answer file counts.
    QELExecuter::ExecDOS(programme, arguments, true, SW_SHOWNORMAL);

    // Only a regular file of this user, of a sensible size: a FIFO, a link
    // to a device or a folder gives no answer rather than a hang.
    QByteArray octets;
    try {
        TOptionsLectureSure options;
        options.TailleMax = TailleMaxReponse;
        options.Proprietaire = true;
        octets = LectureSure::Lire(reponse + NomReponse, options);
    } catch (const ELectureSure& e) {
        if (QFileInfo::exists(reponse + NomReponse) || QFileInfo(reponse + NomReponse).isSymLink())
            QELLog::SignalerSansEchec(u"Réponse de %1 ignorée : %2"_s.arg(NomProgramme, e.Message()));
        return resultat;
    }
    const QString texte = DecoderReponse(octets);
    if (ValeurBalise(u"RETOUR"_s, texte) == u"OK"_s) {
        resultat.first = ValeurBalise(u"KEMOGED_ID"_s, texte);
        resultat.second = ValeurBalise(u"KEMOGED_CH"_s, texte).replace(u'\t', u'/');
    }
    return resultat;
}
