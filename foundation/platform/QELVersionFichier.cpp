/*
 * Embeds the program's version in its binary as a marked record, finds such records in other
 * files, and formats versions as text. LireTexteVersion is the one parser, used both for the
 * built-in text and for what the search finds. The string functions return SansVersion when no
 * version can be read.
 */
#include "foundation/platform/QELVersionFichier.h"

#include "foundation/runtime/QELException.h"
#include "foundation/platform/QELSysteme.h"
#include "foundation/runtime/SysUtils.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifndef QEL_VERSION
#define QEL_VERSION "0.0.0"
#endif

namespace {

// The record every program built here carries: a start mark, the version
// text and an end mark. The marks are written apart in the code so that the
// search below only meets the record itself.
#define QEL_MARQUE_DEBUT "\x7fQEL-VERSION:"
#define QEL_MARQUE_FIN ":QEL-VERSION\x7f"
// Nothing refers to this array, so the attribute is needed to keep the compiler from dropping it.
// With the default version the text between the marks is "0.0.0".
[[gnu::used]] const char EnregistrementVersion[] = QEL_MARQUE_DEBUT QEL_VERSION QEL_MARQUE_FIN;

QByteArray MarqueDebut()
{
    return QByteArray("\x7fQEL-") + "VERSION:";
}

QByteArray MarqueFin()
{
    return QByteArray(":QEL-") + "VERSION\x7f";
}

bool VersionDansOctets(const QByteArray& Octets, TQELEnregVersionFichier& EnregVer)
{
    const QByteArray debut = MarqueDebut();
    const QByteArray fin = MarqueFin();
    // A start mark without a valid record behind it does not end the search; it resumes one byte
    // further on. The longest valid text, "65535.65535.65535.65535", has 23 characters, well
    // within the limit of 40.
    for (qsizetype i = Octets.indexOf(debut); i >= 0; i = Octets.indexOf(debut, i + 1)) {
        const qsizetype texte = i + debut.size();
        const qsizetype j = Octets.indexOf(fin, texte);
        if (j < 0 || j - texte > 40)
            continue;
        if (QELVersionFichier::LireTexteVersion(QString::fromLatin1(Octets.mid(texte, j - texte)), EnregVer))
            return true;
    }
    return false;
}

} // namespace

bool QELVersionFichier::LireTexteVersion(const QString& Texte, TQELEnregVersionFichier& EnregVer)
{
    const QStringList parties = Texte.split(u'.');
    if (parties.size() < 3 || parties.size() > 4)
        return false;
    quint16 v[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < parties.size(); ++i) {
        bool ok = false;
        const uint n = parties.at(i).toUInt(&ok);
        // toUInt alone would accept a sign or a leading space, hence the digit test. "2.5.10"
        // gives 2, 5, 10 and 0, while "2.70000.1" is refused. EnregVer is written only once every
        // part has passed.
        if (!ok || n > 0xFFFF || parties.at(i).isEmpty() || !parties.at(i).at(0).isDigit())
            return false;
        v[i] = static_cast<quint16>(n);
    }
    EnregVer = {v[0], v[1], v[2], v[3]};
    return true;
}

bool QELVersionFichier::Obtenir(TQELEnregVersionFichier& EnregVer)
{
    EnregVer = ObtenirNouvEnreg();
    return LireTexteVersion(QStringLiteral(QEL_VERSION), EnregVer);
}

bool QELVersionFichier::ObtenirDepuisFichier(const QString& Fichier, TQELEnregVersionFichier& EnregVer)
{
    EnregVer = ObtenirNouvEnreg();
    const QString natif = PathToNative(Fichier);
    const QFileInfo info(natif);
    if (!info.isFile())
        return false;
    // Canonical paths see through links. The program's own version comes from the built-in text,
    // without reading the file.
    if (info.canonicalFilePath() == QFileInfo(QELSysteme::CheminExecutable()).canonicalFilePath())
        return Obtenir(EnregVer);
    QFile f(natif);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Read by blocks that overlap by the longest record.
    constexpr qint64 bloc = 4 << 20;
    // Must be at least as long as a record less one byte. Two marks of 13 bytes and 40 of text
    // make 66, so a record cut by the end of a block is whole in the next search.
    constexpr qsizetype recouvrement = 80;
    QByteArray reste;
    while (!f.atEnd()) {
        const QByteArray octets = reste + f.read(bloc);
        if (VersionDansOctets(octets, EnregVer))
            return true;
        reste = octets.right(recouvrement);
    }
    EnregVer = ObtenirNouvEnreg();
    return false;
}

QString QELVersionFichier::FormaterEnreg(const TQELEnregVersionFichier& Version, TQELFormatVersionFichier FormatVer)
{
    const int maj = Version.Majeure, min = Version.Mineure, sv = Version.SousVersion, c = Version.NumConstr;
    switch (FormatVer) {
    case qelfvfMajMin: return Format(QStringLiteral("%d.%d"), {maj, min});
    case qelfvfMajMinSsVer: return Format(QStringLiteral("%d.%.2d.%.2d"), {maj, min, sv});
    case qelfvfMajMinSsVerConstr: return Format(QStringLiteral("%d.%.2d.%.2d.%d"), {maj, min, sv, c});
    case qelfvfMajMinEtConstr: return Format(QStringLiteral("%d.%.2d Construction %d"), {maj, min, c});
    case qelfvfMajMinSsVerEtConstr: return Format(QStringLiteral("%d.%.2d.%.2d Construction %d"), {maj, min, sv, c});
    }
    // Reached when FormatVer holds a number outside the cases above, for example after a cast.
    throw EQELException(QStringLiteral("QELVersionFichier.FormaterEnreg()"),
                        QStringLiteral("Le formatage demandé est invalide"));
}

QString QELVersionFichier::ObtenirChaineDepuisFichier(const QString& Fichier, TQELFormatVersionFichier FormatVer)
{
    TQELEnregVersionFichier v;
    return ObtenirDepuisFichier(Fichier, v) ? FormaterEnreg(v, FormatVer) : SansVersion;
}

QString QELVersionFichier::ObtenirChaine(TQELFormatVersionFichier FormatVer)
{
    TQELEnregVersionFichier v;
    return Obtenir(v) ? FormaterEnreg(v, FormatVer) : SansVersion;
}

// Settled when the program is built, by whether QEL_PRERELEASE is defined; nothing changes it at
// run time.
bool QELVersionFichier::EstVersionAlpha()
{
#ifdef QEL_PRERELEASE
    return true;
#else
    return false;
#endif
}
