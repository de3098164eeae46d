/*
 * Finds the user's folders, tests whether a path can be opened, and rewrites paths into network
 * forms. The temporary folder is created on first use, then remembered and rechecked at each
 * request. ConvertirEnUNC reads the system's mount table and leaves the matching to
 * NomReseauSelonMontages, which works on text alone. ConvertirCheminIPVersHote is separate and
 * asks the name resolver for the host behind an address.
 */
#include "foundation/files/QELChemin.h"

#include "foundation/runtime/Exception.h"
#include "foundation/files/QELFichier.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder that belongs to this user only: a real folder (no link), owned by
// us, with no access for anyone else.
bool EstDossierPrive(const QByteArray& Chemin)
{
    struct stat st
    { };
    // lstat describes a link itself, so a link to a folder fails the directory test.
    if (lstat(Chemin.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // Reached only for a folder of our own: wider rights are narrowed to 0700 instead of the
    // folder being rejected.
    if ((st.st_mode & 0777) != 0700 && chmod(Chemin.constData(), 0700) != 0)
        return false;
    return true;
}

QString CreerDossierTemporairePrive()
{
    const QString base = QDir::tempPath();
    const QByteArray prefere = QFile::encodeName(base + QStringLiteral("/qel-") + QString::number(geteuid()));
    // The user number in the name lets later runs find the same folder again, hence EEXIST is
    // accepted, subject to the ownership check.
    if (mkdir(prefere.constData(), 0700) == 0 || errno == EEXIST) {
        if (EstDossierPrive(prefere))
            return QFile::decodeName(prefere);
    }
    // The usual name is taken by someone else: a fresh folder of our own.
    QByteArray modele = prefere + "-XXXXXX";
    // mkdtemp writes the chosen name over the six X in place and creates the folder with mode
    // 0700.
    if (mkdtemp(modele.data()) != nullptr)
        return QFile::decodeName(modele);
    // An empty result is not kept as an answer: GetCheminTemp tries again at its next call.
    return QString();
}

} // namespace

QString QELChemin::GetCheminTemp()
{
    static std::mutex verrou;
    static QString dossier;
    // Held during check and creation, so that two threads cannot each make a folder or change the
    // remembered name together.
    std::lock_guard garde(verrou);
    // Made again when it was removed while the program runs.
    if (dossier.isEmpty() || !EstDossierPrive(QFile::encodeName(dossier)))
        dossier = CreerDossierTemporairePrive();
    return dossier;
}

QString QELChemin::CheminBureau()
{
    const QString bureau = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Falls back from desktop to documents, and from there to the home folder, when a folder is
    // not set or does not exist.
    return !bureau.isEmpty() && QFileInfo(bureau).isDir() ? bureau : CheminDocuments();
}

QString QELChemin::CheminDocuments()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir()
        ? documents
        : QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

bool QELChemin::CheminEstRelatif(const QString& Chemin)
{
    if (Chemin.startsWith(u'.'))
        return true;
    // One leading backslash counts as relative, as in "\dossier", while "\\serveur" does not.
    return Chemin.size() >= 2 && Chemin.at(0) == u'\\' && !IsPathDelimiter(Chemin.at(1));
}

bool QELChemin::CheminEstAccessible(const QString& Chemin, bool Ecriture)
{
    const QString nom = Trim(Chemin);
    const QString dossier = ExtractFilePath(nom);
    const QString fichier = QELFichier::SupprimerCaracteresInterdit(ExtractFileName(nom));
    if (!DirectoryExists(dossier))
        return false;
    int fd = -1;
    if (!fichier.isEmpty() && FileExists(dossier + fichier)) {
        // An existing file is opened without O_CREAT or O_TRUNC, so the test leaves its content
        // alone. A file that does not exist yet is tested by creating one in the folder, whatever
        // Ecriture says.
        const int acces = Ecriture ? O_RDWR : O_RDONLY;
        fd = ::open(QFile::encodeName(PathToNative(dossier + fichier)).constData(), acces | O_CLOEXEC);
    } else {
        // A new file in the folder, as the probe file: an anonymous file,
        // so that nothing is left behind even if the program stops here.
        fd = ::open(QFile::encodeName(PathToNative(dossier)).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // Only errors that can mean O_TMPFILE is not supported lead to the second attempt; a
        // refusal such as EACCES stands.
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            // File systems without anonymous files: the probe file, removed at once.
            const QByteArray sonde = QFile::encodeName(PathToNative(dossier + FichierTestAcces));
            // O_EXCL makes the open fail if the name is taken, so the unlink below only removes a
            // file created here.
            fd = ::open(sonde.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::unlink(sonde.constData());
        }
    }
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Picks the network mount that holds the path and replaces the mount point by its source. With the
// line "//srv/paie /mnt/paie cifs", "/mnt/paie/2024/a.csv" becomes "\\srv\paie\2024\a.csv". Empty
// when no network mount holds the path.
QString QELChemin::NomReseauSelonMontages(const QString& Chemin, const QString& Montages)
{
    // Mount points are compared as text, so "..", "." and doubled slashes have to be resolved
    // first.
    const QString natif = QDir::cleanPath(PathToNative(Chemin));
    QString meilleurPoint;
    QString meilleureSource;
    for (const QString& ligne : Montages.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList champs = ligne.split(u' ', Qt::SkipEmptyParts);
        if (champs.size() < 3)
            continue;
        const QString& type = champs.at(2);
        QString source = champs.at(0);
        // Blanks in mount points are written as \040.
        const QString point = QString(champs.at(1)).replace(QStringLiteral("\\040"), QStringLiteral(" "));
        if (type == u"cifs" || type == u"smb3" || type == u"smbfs") {
            source = source.replace(QStringLiteral("\\040"), QStringLiteral(" "));
        } else if (type.startsWith(u"nfs")) {
            const qsizetype deuxPoints = source.indexOf(u':');
            // Without a host before the colon there is no server name to build on. Otherwise
            // "srv:/export" becomes "//srv/export".
            if (deuxPoints <= 0)
                continue;
            source = QStringLiteral("//") + source.left(deuxPoints) + source.mid(deuxPoints + 1);
        } else {
            continue;
        }
        // The added slash keeps "/mnt/paie" from matching "/mnt/paie2".
        const bool dedans = natif == point || natif.startsWith(point.endsWith(u'/') ? point : point + u'/');
        // The longest mount point wins, since a share mounted inside another one hides that part
        // of it.
        if (dedans && point.size() > meilleurPoint.size()) {
            meilleurPoint = point;
            meilleureSource = source;
        }
    }
    if (meilleurPoint.isEmpty())
        return QString();
    QString reste = natif.mid(meilleurPoint.size());
    // The separator is lost when the mount point itself ends in a slash, as "/" does, and is put
    // back here.
    if (!reste.isEmpty() && !reste.startsWith(u'/'))
        reste.prepend(u'/');
    QString unc = ExcludeTrailingPathDelimiter(meilleureSource) + reste;
    unc.replace(u'/', u'\\');
    return unc;
}

QString QELChemin::ConvertirEnUNC(const QString& FichierOuRepertoire, bool IgnorerErreur)
{
    // Two leading delimiters already mark a network path, so the mount table is not needed.
    if (FichierOuRepertoire.size() >= 2 && IsPathDelimiter(FichierOuRepertoire.at(0))
        && IsPathDelimiter(FichierOuRepertoire.at(1)))
        return FichierOuRepertoire;
    QString unc;
    QFile montages(QStringLiteral("/proc/self/mounts"));
    if (montages.open(QIODevice::ReadOnly)) {
        // The table lists absolute mount points, so a relative path is first completed from the
        // current folder.
        const QString absolu = QFileInfo(PathToNative(FichierOuRepertoire)).absoluteFilePath();
        unc = NomReseauSelonMontages(absolu, QString::fromUtf8(montages.readAll()));
    }
    if (!unc.isEmpty())
        return unc;
    // Reached when the table could not be opened or no network mount holds the path: the caller
    // chooses between the unchanged path and an exception.
    if (IgnorerErreur)
        return FichierOuRepertoire;
    // The code Windows gives for a path that is not on a network drive.
    constexpr int erreurNonConnecte = 2250;
    throw EOSError(QStringLiteral("Echec de conversion de \"") + FichierOuRepertoire + QStringLiteral("\" en UNC"),
                   erreurNonConnecte);
}

QString QELChemin::ConvertirCheminIPVersHote(const QString& Chemin)
{
    static const QRegularExpression ipv4(
        QStringLiteral(R"(\b(?:(?:25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.){3}(?:25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\b)"));
    // Only the first address in the text is looked up; a different one further on stays as it is.
    const QRegularExpressionMatch m = ipv4.match(Chemin);
    if (!m.hasMatch())
        return Chemin;
    const QString adresse = m.captured(0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    char hote[NI_MAXHOST] = {};
    // NI_NAMEREQD makes the lookup fail when the address has no name, instead of giving the digits
    // back as text.
    if (inet_pton(AF_INET, adresse.toLatin1().constData(), &sa.sin_addr) != 1
        || getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, hote, sizeof hote, nullptr, 0, NI_NAMEREQD) != 0)
        throw Exception(QStringLiteral("Impossible de récupérer le nom d'hôte de l'adresse : ") + adresse);
    const QString nomHote = QString::fromLocal8Bit(hote);
    QString resultat = Chemin;
    resultat.replace(
        QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(adresse) + QStringLiteral("\\b")),
        nomHote);
    if (resultat == Chemin)
        throw Exception(QStringLiteral("Impossible d'effectuer la conversion de l'adresse ") + adresse
                        + QStringLiteral(" avec le nom d'hôte ") + nomHote);
    return resultat;
}
