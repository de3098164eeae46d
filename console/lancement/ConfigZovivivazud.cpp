/*
 * Finds the console's four working folders once and keeps them in one shared object. The
 * constructor takes them from the file named at launch, else from the configuration file in the
 * current folder, else from the program's location, and raises if one is still empty.
 * ObtenirConfigZovivivazud builds the object on demand, so the command line and the program path
 * must be available by its first call.
 */
#include "console/lancement/ConfigZovivivazud.h"

#include "console/lancement/ParamLancement.h"
#include "foundation/files/LectureSure.h"
#include "foundation/files/QELFichier.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/runtime/Exception.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

std::unique_ptr<TConfigZovivivazud> Instance;

// The text after the first "=" of the first line whose name (not trimmed)
// equals Nom without regard to case.
QString Valeur(const QStringList& Lignes, const QString& Nom)
{
    for (const QString& ligne : Lignes) {
        const qsizetype egal = ligne.indexOf(u'=');
        // The test on egal matters: left(-1) returns the whole line, so a bare "REPEXE" would
        // otherwise match. The value keeps its blanks and any further "=": "repexe=/a=b" gives
        // "/a=b".
        if (egal >= 0 && ligne.left(egal).compare(Nom, Qt::CaseInsensitive) == 0)
            return ligne.mid(egal + 1);
    }
    return QString();
}

} // namespace

TConfigZovivivazud::TConfigZovivivazud()
{
    // A file named at launch is read with no existence test, so a wrong path does not lead to the
    // two other sources.
    const QString fichier = TParamLancement::GetFichierConfig();
    if (!fichier.isEmpty())
        LireFichier(fichier);
    else if (QFileInfo::exists(QDir::current().filePath(NomFichierConfig)))
        LireFichier(QDir::current().filePath(NomFichierConfig));
    else
        DeduireDuProgramme();

    QString manquants;
    const std::pair<const char*, const QString*> noms[] = {
        {"REPBMP", &FRepBMP}, {"REPETAT", &FRepEtat}, {"REPCOMMUN", &FRepCommun}, {"REPEXE", &FRepExe}};
    for (const auto& [nom, valeur] : noms)
        if (valeur->isEmpty())
            manquants += QStringLiteral("  - ") + QLatin1String(nom) + u'\n';
    if (!manquants.isEmpty())
        throw Exception(QStringLiteral("\n Il manque des informations dans QELPaieZovivivazud.config: \n ")
                        + manquants);
}

namespace {

// The configuration file's lines (CR LF, LF or CR ends a line). Only a
// regular file of a sensible size is read: a FIFO or a device named there
// gives the file error at once instead of a hang.
QStringList LireLignesConfig(const QString& Chemin)
{
    TOptionsLectureSure options;
    options.TailleMax = TConfigZovivivazud::TailleMaxFichierConfig;
    QByteArray octets;
    try {
        octets = LectureSure::Lire(Chemin, options);
    } catch (const ELectureSure& e) {
        throw EInOutError(QStringLiteral("Lecture du fichier de configuration impossible : ") + e.Message());
    }
    QString texte = QString::fromUtf8(octets);
    // CR LF goes first, otherwise its CR would become a second line end. "A=1", CR LF, "B=2", CR
    // splits into "A=1", "B=2" and a last empty text.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lignes = texte.split(u'\n');
    // An empty file gives an empty list here, so the four folders stay empty and the constructor
    // raises.
    if (!lignes.isEmpty() && lignes.back().isEmpty())
        lignes.removeLast();
    return lignes;
}

} // namespace

void TConfigZovivivazud::LireFichier(const QString& Chemin)
{
    const QStringList lignes = LireLignesConfig(Chemin);
    FRepCommun = Valeur(lignes, QStringLiteral("REPCOMMUN"));
    FRepEtat = Valeur(lignes, QStringLiteral("REPETAT"));
    FRepBMP = Valeur(lignes, QStringLiteral("REPBMP"));
    FRepExe = Valeur(lignes, QStringLiteral("REPEXE"));
}

void TConfigZovivivazud::DeduireDuProgramme()
{
    // The base folder is the parent of the program's folder.
    QDir base = QFileInfo(TParamLancement::GetChemin()).absoluteDir();
    // For a program at /opt/qel/bin/console, base goes from /opt/qel/bin to /opt/qel, and
    // FRepCommun becomes /opt/qel/Commun.
    base.cdUp();
    FRepCommun = QDir::toNativeSeparators(base.filePath(QStringLiteral("Commun")));
    FRepEtat = QDir::toNativeSeparators(base.filePath(QStringLiteral("Etats/Paie")));
    FRepBMP = QDir::toNativeSeparators(base.filePath(QStringLiteral("Etats/BMP")));
    FRepExe = QDir::toNativeSeparators(base.filePath(QStringLiteral("exe")));
}

QString TConfigZovivivazud::RepCommunBase() const
{
    QString r = FRepCommun;
    if (!r.endsWith(QDir::separator()))
        r += QDir::separator();
    return r + QStringLiteral("base");
}

QString TConfigZovivivazud::RepertoireTempQELPaie()
{
    // RepertoireTemporaire() is joined directly, so its text has to end with a separator.
    const QString r = RepertoireTemporaire() + QStringLiteral("QELPaie") + QDir::separator();
    if (!QFileInfo::exists(r)) {
        QDir().mkdir(r);
        QFile::setPermissions(r, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return r;
}

TConfigZovivivazud& ObtenirConfigZovivivazud()
{
    // A raising constructor leaves Instance null, which is what lets the next call try again.
    if (!Instance)
        Instance = std::make_unique<TConfigZovivivazud>();
    return *Instance;
}

// References got from ObtenirConfigZovivivazud dangle after this.
void LibererConfigZovivivazud()
{
    Instance.reset();
}
