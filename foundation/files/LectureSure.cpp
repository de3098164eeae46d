/*
 * Reads a whole file through one descriptor after checking its type, owner, rights and size. Lire
 * opens the name, removes it if asked, has Verifier inspect the open file, then reads up to the
 * size limit. Each refusal or read error leaves as ELectureSure, and the descriptor is closed on
 * every path by its owner object.
 */
#include "foundation/files/LectureSure.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Owns the descriptor and closes it on leaving the scope, exceptions included. Copying is barred
// because two owners would close the same number twice.
class TDescripteur
{
public:
    explicit TDescripteur(int Fd) : FFd(Fd) { }
    ~TDescripteur()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TDescripteur(const TDescripteur&) = delete;
    TDescripteur& operator=(const TDescripteur&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

[[noreturn]] void Refuser(const QString& Chemin, const QString& Raison)
{
    throw ELectureSure(u"Fichier \"%1\" refusé : %2."_s.arg(Chemin, Raison));
}

// Both options require this user as owner, but Prive also bars reading by others: mode 0640 passes
// Proprietaire and fails Prive.
void Verifier(const QString& Chemin, const struct stat& Infos, const TOptionsLectureSure& Options)
{
    if (!S_ISREG(Infos.st_mode))
        Refuser(Chemin, u"ce n'est pas un fichier ordinaire"_s);
    if ((Options.Proprietaire || Options.Prive) && Infos.st_uid != ::geteuid())
        Refuser(Chemin, u"le fichier n'appartient pas à l'utilisateur"_s);
    if (Options.Proprietaire && (Infos.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        Refuser(Chemin, u"le fichier est modifiable par d'autres utilisateurs"_s);
    if (Options.Prive && (Infos.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        Refuser(Chemin, u"le fichier est accessible à d'autres utilisateurs"_s);
    if (Infos.st_size > Options.TailleMax)
        Refuser(Chemin, u"le fichier dépasse %1 octets"_s.arg(Options.TailleMax));
}

} // namespace

QByteArray LectureSure::Lire(const QString& Chemin, const TOptionsLectureSure& Options)
{
    const QByteArray nom = QFile::encodeName(Chemin);
    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a
    // writer; the type check below then refuses it.
    TDescripteur fichier(::open(nom.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // Saved at once, because the unlink below may overwrite errno.
    const int erreur = errno;
    // A one-use name goes whatever it held (a link goes, not its target).
    if (Options.Supprimer)
        ::unlink(nom.constData());
    if (fichier.Fd() < 0) {
        // With O_NOFOLLOW, opening a name that is itself a link fails with ELOOP.
        if (erreur == ELOOP)
            Refuser(Chemin, u"c'est un lien symbolique"_s);
        throw ELectureSure(
            u"Fichier \"%1\" illisible : %2."_s.arg(Chemin, QString::fromLocal8Bit(std::strerror(erreur))));
    }
    struct stat infos
    { };
    if (::fstat(fichier.Fd(), &infos) != 0)
        throw ELectureSure(u"Fichier \"%1\" illisible."_s.arg(Chemin));
    Verifier(Chemin, infos, Options);

    // The file may still grow while it is read: one byte more than allowed
    // tells.
    QByteArray octets(qsizetype(std::min<qint64>(infos.st_size, Options.TailleMax)) + 1, '\0');
    qsizetype lus = 0;
    for (;;) {
        // A full buffer means there may be more to read. With TailleMax 10 and a file first seen
        // with 4 bytes, the buffer grows from 5 to 10 to 11; filling the eleventh byte proves the
        // file too large.
        if (lus == octets.size()) {
            if (octets.size() > Options.TailleMax)
                Refuser(Chemin, u"le fichier dépasse %1 octets"_s.arg(Options.TailleMax));
            octets.resize(std::min<qsizetype>(octets.size() * 2, Options.TailleMax + 1));
        }
        const ssize_t n = ::read(fichier.Fd(), octets.data() + lus, size_t(octets.size() - lus));
        // A signal interrupted the call before it read anything, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ELectureSure(
                u"Fichier \"%1\" illisible : %2."_s.arg(Chemin, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            break;
        lus += n;
    }
    // Drops the unused end of the buffer, which would otherwise be returned as zero bytes.
    octets.truncate(lus);
    return octets;
}
