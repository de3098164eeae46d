/*
 * Finds, deletes and reads files named by folder and mask, and cleans file names. Searches and
 * mask deletions go through Entrees, which turns attribute bits into Qt filters and hands back a
 * finished list, so callers can delete entries while they walk it. The text readers rest on
 * LireLignes, which settles line ends and raises on read errors; those that treat a missing file
 * as empty test for it first. No state is kept between calls.
 */
#include "foundation/files/QELFichier.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

struct Entree
{
    QString Nom;
    bool EstDossier;
};

// The entries of a folder matching a mask with Windows attribute rules.
QList<Entree> Entrees(const QString& Repertoire, const QString& Masque, int Attributs)
{
    // System is included so that special entries such as FIFOs and sockets are listed too. Of the
    // attribute bits, only faDirectory and faHidden change the filters.
    QDir::Filters filtres = QDir::Files | QDir::NoDotAndDotDot | QDir::System;
    if (Attributs & faDirectory)
        filtres |= QDir::Dirs;
    if (Attributs & faHidden)
        filtres |= QDir::Hidden;
    // To Qt, "*.*" asks for a point in the name, so "LISEZMOI" would be missed. The change covers
    // that exact mask only; "a*.*" still needs a point.
    const QString masque = Masque == u"*.*" ? QStringLiteral("*") : Masque;
    QDir dossier(PathToNative(Repertoire.isEmpty() ? QStringLiteral(".") : Repertoire));
    QList<Entree> r;
    for (const QFileInfo& info : dossier.entryInfoList({masque}, filtres, QDir::Unsorted))
        r.append({info.fileName(), info.isDir()});
    return r;
}

// Splits "dossier\masque" at its last separator.
void Scinder(const QString& Chemin, QString& Repertoire, QString& Masque)
{
    Repertoire = ExtractFilePath(Chemin);
    Masque = ExtractFileName(Chemin);
}

// rmdir removes only an empty folder, so a folder that still has content stays and counts as a
// failure.
bool SupprimerEntree(const QString& Chemin, bool EstDossier)
{
    const QString natif = PathToNative(Chemin);
    return EstDossier ? QDir().rmdir(natif) : QFile::remove(natif);
}

} // namespace

bool QELFichier::Existe(const QString& Fichier)
{
    if (Fichier.contains(u'*')) {
        QString dossier, masque;
        Scinder(Fichier, dossier, masque);
        return !Entrees(dossier, masque, faAnyFile).isEmpty();
    }
    return FileExists(Fichier);
}

void QELFichier::Chercher(const QString& Repertoire, const QString& Fichiers, int Attributs, QStringList& Liste)
{
    const QString dossier = ExcludeTrailingPathDelimiter(Repertoire);
    // The mask may carry sub-folders of its own.
    QString sousDossier, masque;
    Scinder(Fichiers, sousDossier, masque);
    for (const Entree& e : Entrees(IncludeTrailingPathDelimiter(dossier) + sousDossier, masque, Attributs))
        Liste.append(IncludeTrailingPathDelimiter(dossier) + sousDossier + e.Nom);
}

void QELFichier::Chercher(const QString& Repertoire, const QString& Fichiers, QStringList& Liste)
{
    Chercher(Repertoire, Fichiers, faReadOnly | faHidden | faSysFile | faArchive, Liste);
}

void QELFichier::Chercher(const QString& Repertoire, const QString& Fichiers, QStringList& Liste,
                          const QStringList& ExtNonAutorisees)
{
    // The search fills a list of its own, so entries that Liste already held are not filtered.
    QStringList trouves;
    Chercher(Repertoire, Fichiers, trouves);
    for (const QString& f : trouves) {
        const QString ext = ExtractFileExt(f);
        const bool refuse = std::any_of(ExtNonAutorisees.begin(), ExtNonAutorisees.end(),
                                        [&](const QString& x) { return SameText(x, ext); });
        if (!refuse)
            Liste.append(f);
    }
}

void QELFichier::SupprimerFichiers(const QString& Repertoire, const QString& Fichier, bool SuppRepEnCoursSiVide)
{
    const QString dossier = IncludeTrailingPathDelimiter(Repertoire);
    for (const Entree& e : Entrees(dossier, Fichier, faAnyFile))
        SupprimerEntree(dossier + e.Nom, e.EstDossier);
    if (SuppRepEnCoursSiVide)
        QDir().rmdir(PathToNative(ExcludeTrailingPathDelimiter(Repertoire)));
}

bool QELFichier::SupprimerSelonExtension(const QString& Repertoire, const QString& Extension)
{
    return SupprimerSelonExtension(Repertoire, faAnyFile, Extension);
}

bool QELFichier::SupprimerSelonExtension(const QString& Repertoire, int Attributs, const QString& Extension)
{
    if (Extension.isEmpty())
        throw ERangeError(QStringLiteral("Erreur de vérification d'étendue"));
    const QString ext = Extension.startsWith(u'.') ? Extension.mid(1) : Extension;
    const QString dossier = IncludeTrailingPathDelimiter(Repertoire);
    bool ok = true;
    // SupprimerEntree stands before "&& ok" so that a first failure does not stop the remaining
    // deletions. With no match the result is true.
    for (const Entree& e : Entrees(dossier, QStringLiteral("*.") + ext, Attributs))
        ok = SupprimerEntree(dossier + e.Nom, e.EstDossier) && ok;
    return ok;
}

bool QELFichier::SupprimerSelonExtension(const QString& Repertoire, const QStringList& Extensions)
{
    return SupprimerSelonExtension(Repertoire, faAnyFile, Extensions);
}

bool QELFichier::SupprimerSelonExtension(const QString& Repertoire, int Attributs, const QStringList& Extensions)
{
    bool ok = true;
    // An empty extension in the list raises ERangeError at its turn, when the extensions before it
    // have already been dealt with.
    for (const QString& ext : Extensions)
        ok = SupprimerSelonExtension(Repertoire, Attributs, ext) && ok;
    return ok;
}

QString QELFichier::RemplacerCaracteresInterdit(const QString& Fichier, QChar CaractereRemplacement)
{
    static const QString interdits = QStringLiteral("\\/:*?\"<>|");
    QString r = Fichier;
    // Separators are replaced too, so this takes a bare name, not a path: "a/b:c" with "_" gives
    // "a_b_c".
    for (QChar& c : r)
        if (interdits.contains(c))
            c = CaractereRemplacement;
    return r;
}

QString QELFichier::SupprimerCaracteresInterdit(const QString& FileName)
{
    static const QString interdits = QStringLiteral(":<>|\"/\\?*");
    QString r;
    r.reserve(FileName.size());
    for (QChar c : FileName)
        if (!interdits.contains(c))
            r.append(c);
    return r.remove(QStringLiteral("\r\n"));
}

QString QELFichier::ExtraireNomSansExtension(const QString& Fichier)
{
    return ChangeFileExt(Fichier, QString());
}

QStringList QELFichier::LireLignes(const QString& CheminFichier)
{
    QFile f(PathToNative(CheminFichier));
    const auto echec = [&] {
        return EInOutError(QStringLiteral("Lecture du fichier \"") + CheminFichier + QStringLiteral("\" impossible : ")
                           + f.errorString());
    };
    if (!f.open(QIODevice::ReadOnly))
        throw echec();
    const QByteArray octets = f.readAll();
    // readAll returns what it could read without signalling a failure, so the error state has to
    // be asked.
    if (f.error() != QFileDevice::NoError)
        throw echec();
    QString texte = QString::fromUtf8(octets);
    // The pair goes first: with CR replaced first, each CR LF would count as two line ends.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // "a", LF, "b", LF splits into "a", "b" and "", and an empty file into a single ""; the last
    // empty piece is then dropped, which leaves two lines and none.
    QStringList lignes = texte.split(u'\n');
    // A final line end does not start another line.
    if (!lignes.isEmpty() && lignes.back().isEmpty())
        lignes.removeLast();
    return lignes;
}

QString QELFichier::LireFichier(const QString& S)
{
    if (!FileExists(S))
        return QString();
    QStringList lignes = LireLignes(S);
    while (!lignes.isEmpty() && lignes.front().isEmpty())
        lignes.removeFirst();
    return lignes.join(QStringLiteral("\r\n"));
}

int QELFichier::CompterNombreLignes(const QString& CheminFichier)
{
    if (!FileExists(CheminFichier))
        return 0;
    return static_cast<int>(LireLignes(CheminFichier).size());
}

bool QELFichier::EstFichierUTF8(const QString& Fichier)
{
    QFile f(PathToNative(Fichier));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray octets = f.readAll();
    const bool horsAscii =
        std::any_of(octets.begin(), octets.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
    if (!horsAscii)
        return false;
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError means something only after
    // it. Stateless makes a sequence cut off at the end of the file an error too.
    const QString texte = decodeur(octets);
    return !decodeur.hasError();
}
