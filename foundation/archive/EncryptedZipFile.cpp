#include "foundation/archive/EncryptedZipFile.h"

#include "foundation/archive/Cryptor.h"
#include "foundation/archive/DeflateParBlocs.h"
#include "foundation/archive/FluxArchive.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/runtime/SysUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {

constexpr qint64 TailleMorceau = 1 << 20;         // reads of a source file
constexpr uInt TailleSortie = 256 * 1024;         // deflate and inflate output
constexpr qint64 SeuilMemoire = qint64(64) << 20; // encrypted data kept in memory up to this
constexpr qint64 SeuilZip64 = 0xF0000000LL;       // sources this large get Zip64 headers
constexpr quint64 LimiteZip32 = 0xFFFFFFFEULL;

QString RepertoireTemporaireOuSysteme()
{
    const QString dossier = RepertoireTemporaire();
    return dossier.isEmpty() ? QDir::tempPath() : dossier;
}

// minizip refuses an archive without any entry (the end record alone, and
// its comment): the comment when Es holds exactly that, else nullopt.
std::optional<QByteArray> CommentaireArchiveVide(QIODevice& Es)
{
    constexpr qint64 TailleFin = 22;
    const qint64 taille = Es.size();
    if (taille < TailleFin || taille > TailleFin + 0xFFFF || !Es.seek(0))
        return std::nullopt;
    const QByteArray octets = Es.read(taille);
    const auto u16 = [&](int i) { return quint16(quint8(octets[i]) | quint8(octets[i + 1]) << 8); };
    if (octets.size() != taille || !octets.startsWith("PK\x05\x06") || u16(8) != 0 || u16(10) != 0
        || TailleFin + u16(20) != taille)
        return std::nullopt;
    return octets.mid(TailleFin);
}

quint32 DateDos(const QDateTime& Moment)
{
    const QDate date = Moment.date();
    const QTime heure = Moment.time();
    if (!Moment.isValid() || date.year() < 1980)
        return (1u << 21) | (1u << 16); // 01/01/1980
    if (date.year() > 2107)
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    return (static_cast<quint32>(date.year() - 1980) << 25) | (static_cast<quint32>(date.month()) << 21)
        | (static_cast<quint32>(date.day()) << 16) | (static_cast<quint32>(heure.hour()) << 11)
        | (static_cast<quint32>(heure.minute()) << 5) | static_cast<quint32>(heure.second() / 2);
}

} // namespace

std::optional<qint64> TEncryptedZipFile::MillisecondesDepuisDateDos(quint32 Dos)
{
    const int annee = static_cast<int>((Dos >> 25) & 0x7F) + 1980;
    const int mois = static_cast<int>((Dos >> 21) & 0x0F);
    const int jour = static_cast<int>((Dos >> 16) & 0x1F);
    const int heure = static_cast<int>((Dos >> 11) & 0x1F);
    const int minute = static_cast<int>((Dos >> 5) & 0x3F);
    const int seconde = static_cast<int>((Dos & 0x1F) * 2);
#ifdef Q_OS_UNIX
    // QDateTime goes through mktime, which reads the time zone file again
    // at every call: twice per extracted entry. localtime_r does not. The
    // offset it gives is taken when it holds three hours on each side of
    // the answer, which then is the only one; a time near a change of
    // offset (skipped or repeated hour) is left to QDateTime.
    if (QDate::isValid(annee, mois, jour) && QTime::isValid(heure, minute, seconde)) {
        std::tm champs{};
        champs.tm_year = annee - 1900;
        champs.tm_mon = mois - 1;
        champs.tm_mday = jour;
        champs.tm_hour = heure;
        champs.tm_min = minute;
        champs.tm_sec = seconde;
        const time_t commeUtc = timegm(&champs);
        std::tm local{};
        const auto decalage = [&local](time_t Instant) {
            return localtime_r(&Instant, &local) != nullptr ? std::optional<long>(local.tm_gmtoff) : std::nullopt;
        };
        const std::optional<long> d = decalage(commeUtc);
        if (d) {
            const time_t instant = commeUtc - *d;
            constexpr time_t TroisHeures = 3 * 3600;
            if (decalage(instant - TroisHeures) == d && decalage(instant + TroisHeures) == d && decalage(instant) == d
                && local.tm_year == annee - 1900 && local.tm_mon == mois - 1 && local.tm_mday == jour
                && local.tm_hour == heure && local.tm_min == minute && local.tm_sec == seconde)
                return static_cast<qint64>(instant) * 1000;
        }
    }
#endif
    const QDateTime moment(QDate(annee, mois, jour), QTime(heure, minute, seconde));
    if (!moment.isValid())
        return std::nullopt;
    return moment.toMSecsSinceEpoch();
}

namespace {

QString DecoderNom(const QByteArray& Octets, quint16 Flag)
{
    if (Flag & TZipHeader::FlagUtf8)
        return QString::fromUtf8(Octets);
    // Zip tools on Linux store UTF-8 without the flag; an ANSI name with
    // accents is almost never valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = utf8(Octets);
    if (!utf8.hasError())
        return s;
    return AnsiDecoder(Octets);
}

// The compressed data of an encrypted entry, held until its CRC-32 is known:
// in memory, then in a temporary file past SeuilMemoire.
class TTamponDonnees
{
public:
    void Ajouter(const char* Donnees, qint64 Taille)
    {
        if (!FFichier && FMemoire.size() + Taille > SeuilMemoire) {
            FFichier = std::make_unique<QTemporaryFile>(
                QDir(RepertoireTemporaireOuSysteme()).filePath(QStringLiteral("qelzip-XXXXXX")));
            if (!FFichier->open() || FFichier->write(FMemoire) != FMemoire.size())
                throw EInOutError(QStringLiteral("Écriture du fichier temporaire impossible"));
            FMemoire.clear();
            FMemoire.squeeze();
        }
        if (FFichier) {
            if (FFichier->write(Donnees, Taille) != Taille)
                throw EInOutError(QStringLiteral("Écriture du fichier temporaire impossible"));
        } else {
            FMemoire.append(Donnees, Taille);
        }
    }

    // Hands out the data in writable pieces.
    template <typename F>
    void Parcourir(F&& Traiter)
    {
        if (!FFichier) {
            for (qsizetype i = 0; i < FMemoire.size(); i += TailleMorceau)
                Traiter(FMemoire.data() + i, std::min<qsizetype>(TailleMorceau, FMemoire.size() - i));
            return;
        }
        if (!FFichier->seek(0))
            throw EInOutError(QStringLiteral("Lecture du fichier temporaire impossible"));
        QByteArray morceau(TailleMorceau, Qt::Uninitialized);
        for (;;) {
            const qint64 n = FFichier->read(morceau.data(), morceau.size());
            if (n < 0)
                throw EInOutError(QStringLiteral("Lecture du fichier temporaire impossible"));
            if (n == 0)
                break;
            Traiter(morceau.data(), n);
        }
    }

private:
    QByteArray FMemoire;
    std::unique_ptr<QTemporaryFile> FFichier;
};

// A zlib stream ended (deflateEnd or inflateEnd) when it goes.
template <int (*Terminer)(z_streamp)>
struct TFluxZlib
{
    z_stream Flux{};
    bool Actif = false;
    ~TFluxZlib()
    {
        if (Actif)
            Terminer(&Flux);
    }
};
using TDeflateur = TFluxZlib<deflateEnd>;
using TInflateur = TFluxZlib<inflateEnd>;

// What the system tells of a file: which file it is (whatever the name or
// link that reached it), its size and when it was last changed.
struct TEtatFichier
{
    bool Identifie = false;
    quint64 Peripherique = 0;
    quint64 Noeud = 0;
    qint64 Taille = 0;
    QDateTime Modification;

    bool MemeFichier(const TEtatFichier& Autre) const
    {
        return Identifie && Autre.Identifie && Peripherique == Autre.Peripherique && Noeud == Autre.Noeud;
    }
};

#ifdef Q_OS_UNIX
TEtatFichier EtatDe(const struct stat& Etat)
{
    return {true, static_cast<quint64>(Etat.st_dev), static_cast<quint64>(Etat.st_ino),
            static_cast<qint64>(Etat.st_size), QDateTime::fromSecsSinceEpoch(Etat.st_mtime)};
}
#endif

// One system call for an open file.
TEtatFichier EtatDe(QFileDevice& Fichier)
{
#ifdef Q_OS_UNIX
    struct stat etat
    { };
    if (fstat(Fichier.handle(), &etat) == 0)
        return EtatDe(etat);
#endif
    return {false, 0, 0, Fichier.size(), Fichier.fileTime(QFileDevice::FileModificationTime)};
}

TEtatFichier EtatDe(const QString& Chemin)
{
#ifdef Q_OS_UNIX
    struct stat etat
    { };
    if (stat(QFile::encodeName(Chemin).constData(), &etat) == 0)
        return EtatDe(etat);
#else
    Q_UNUSED(Chemin);
#endif
    return {};
}

} // namespace

struct TEncryptedZipFile::TPrive
{
    struct TEntree
    {
        TZipHeader Entete;
        QString Nom;
        unz64_file_pos Position{};
    };

    QString NomArchive;
    std::unique_ptr<QSaveFile> Sortie;
    std::unique_ptr<QFile> Entree;
    std::unique_ptr<TFluxArchive> Flux;
    TEtatFichier EtatSortie; // the archive being written, which Add refuses
    zlib_filefunc64_def Fonctions{};
    zipFile Zip = nullptr;
    unzFile Unzip = nullptr;
    // An entry failed half-way: the archive can only be abandoned.
    bool Casse = false;
    QList<TEntree> Entrees;

    void Abandonner()
    {
        if (Zip != nullptr)
            zipClose(Zip, nullptr);
        Zip = nullptr;
        if (Sortie)
            Sortie->cancelWriting();
        Sortie.reset();
        Flux.reset();
    }

    void FermerLecture()
    {
        if (Unzip != nullptr)
            unzClose(Unzip);
        Unzip = nullptr;
        Entree.reset();
        Flux.reset();
        Entrees.clear();
    }
};

TEncryptedZipFile::TEncryptedZipFile(const QString& APassword) : FPassword(APassword), d(std::make_unique<TPrive>())
{ }

TEncryptedZipFile::~TEncryptedZipFile()
{
    d->Abandonner();
    d->FermerLecture();
}

bool TEncryptedZipFile::HasPassword(const TEncryptedZipFile* ZipFile)
{
    return ZipFile != nullptr && !ZipFile->FPassword.isEmpty();
}

bool TEncryptedZipFile::IsValid(const QString& FileName)
{
    QFile f(PathToNative(FileName));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    TFluxArchive flux(&f);
    zlib_filefunc64_def fonctions = flux.Fonctions();
    unzFile u = unzOpen2_64("", &fonctions);
    if (u == nullptr)
        return CommentaireArchiveVide(f).has_value();
    unzClose(u);
    return true;
}

void TEncryptedZipFile::VerifierMode(TZipMode Attendu) const
{
    if (FMode != Attendu)
        throw EZipException(Attendu == zmWrite ? QStringLiteral("L'archive n'est pas ouverte en écriture")
                                               : QStringLiteral("L'archive n'est pas ouverte en lecture"));
    if (d->Casse)
        throw EZipException(QStringLiteral("L'archive est inutilisable après une erreur d'écriture"));
}

void TEncryptedZipFile::Open(const QString& FileName, TZipMode Mode)
{
    if (FMode != zmClosed)
        Close();
    d->NomArchive = FileName;
    d->Casse = false;
    if (Mode == zmWrite) {
        d->Sortie = std::make_unique<QSaveFile>(PathToNative(FileName));
        if (!d->Sortie->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            const QString raison = d->Sortie->errorString();
            d->Sortie.reset();
            throw EInOutError(Format(QStringLiteral("Impossible de créer le fichier \"%s\" : %s"), {FileName, raison}));
        }
        if (FPrive && !d->Sortie->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            const QString raison = d->Sortie->errorString();
            d->Sortie->cancelWriting();
            d->Sortie.reset();
            throw EInOutError(
                Format(QStringLiteral("Impossible de protéger le fichier \"%s\" : %s"), {FileName, raison}));
        }
        d->EtatSortie = EtatDe(*d->Sortie);
        d->Flux = std::make_unique<TFluxArchive>(d->Sortie.get());
        d->Fonctions = d->Flux->Fonctions();
        d->Zip = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &d->Fonctions);
        if (d->Zip == nullptr) {
            d->Abandonner();
            throw EZipException(Format(QStringLiteral("Impossible de créer l'archive \"%s\""), {FileName}));
        }
        FMode = zmWrite;
        return;
    }
    if (Mode != zmRead)
        return;
    d->Entree = std::make_unique<QFile>(PathToNative(FileName));
    if (!d->Entree->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        const QString raison = d->Entree->errorString();
        d->Entree.reset();
        throw EInOutError(Format(QStringLiteral("Impossible d'ouvrir le fichier \"%s\" : %s"), {FileName, raison}));
    }
    d->Flux = std::make_unique<TFluxArchive>(d->Entree.get());
    d->Fonctions = d->Flux->Fonctions();
    d->Unzip = unzOpen2_64("", &d->Fonctions);
    if (d->Unzip == nullptr) {
        if (const auto commentaire = CommentaireArchiveVide(*d->Entree)) {
            FCommentaire = *commentaire;
            FMode = zmRead;
            return;
        }
        d->FermerLecture();
        throw EZipException(Format(QStringLiteral("Le fichier \"%s\" n'est pas une archive zip valide"), {FileName}));
    }
    unz_global_info64 global{};
    unzGetGlobalInfo64(d->Unzip, &global);
    FCommentaire = QByteArray(static_cast<qsizetype>(global.size_comment), '\0');
    if (global.size_comment > 0
        && unzGetGlobalComment(d->Unzip, FCommentaire.data(), static_cast<uLong>(FCommentaire.size())) < 0)
        FCommentaire.clear();
    int err = unzGoToFirstFile(d->Unzip);
    while (err == UNZ_OK) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(d->Unzip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        QByteArray nom(static_cast<qsizetype>(info.size_filename), '\0');
        unzGetCurrentFileInfo64(d->Unzip, &info, nom.data(), static_cast<uLong>(nom.size()), nullptr, 0, nullptr, 0);
        TPrive::TEntree e;
        e.Entete.MadeByVersion = static_cast<quint16>(info.version);
        e.Entete.RequiredVersion = static_cast<quint16>(info.version_needed);
        e.Entete.Flag = static_cast<quint16>(info.flag);
        e.Entete.CompressionMethod = static_cast<quint16>(info.compression_method);
        e.Entete.ModifiedDateTime = static_cast<quint32>(info.dosDate);
        e.Entete.CRC32 = static_cast<quint32>(info.crc);
        e.Entete.CompressedSize = info.compressed_size;
        e.Entete.UncompressedSize = info.uncompressed_size;
        e.Entete.FileName = nom;
        e.Nom = DecoderNom(nom, e.Entete.Flag);
        unzGetFilePos64(d->Unzip, &e.Position);
        d->Entrees.append(e);
        err = unzGoToNextFile(d->Unzip);
    }
    if (err != UNZ_END_OF_LIST_OF_FILE) {
        d->FermerLecture();
        throw EZipException(Format(QStringLiteral("Le répertoire de l'archive \"%s\" est endommagé"), {FileName}));
    }
    FMode = zmRead;
}

void TEncryptedZipFile::Close()
{
    const TZipMode mode = FMode;
    FMode = zmClosed;
    if (mode == zmRead) {
        d->FermerLecture();
        return;
    }
    if (mode != zmWrite)
        return;
    if (d->Casse) {
        d->Abandonner();
        throw EZipException(QStringLiteral("L'archive est inutilisable après une erreur d'écriture"));
    }
    const int err = zipClose(d->Zip, FCommentaire.isEmpty() ? nullptr : FCommentaire.constData());
    d->Zip = nullptr;
    if (err != ZIP_OK || !d->Flux->Vider() || !d->Sortie->commit()) {
        const QString raison = d->Sortie->errorString();
        d->Abandonner();
        throw EInOutError(
            Format(QStringLiteral("Écriture de l'archive \"%s\" impossible : %s"), {d->NomArchive, raison}));
    }
    d->Sortie.reset();
    d->Flux.reset();
}

void TEncryptedZipFile::SetComment(const QString& Value)
{
    QString texte = Value;
    texte.remove(QChar(0)); // the directory ends the comment at a NUL
    bool ansi = true;
    FCommentaire = OctetsTexte(texte, &ansi);
    if (!ansi)
        FCommentaire.prepend("\xEF\xBB\xBF"); // the byte-order mark tells readers it is UTF-8
    FCommentaire.truncate(0xFFFF);
}

QString TEncryptedZipFile::ObtenirCommentaire() const
{
    if (const auto encodage = QStringConverter::encodingForData(FCommentaire)) {
        QStringDecoder decodeur(*encodage);
        return decodeur(FCommentaire);
    }
    return AnsiDecoder(FCommentaire);
}

bool TEncryptedZipFile::EstArchiveEnCours(const QString& FileName) const
{
    if (FMode != zmWrite || !d->Sortie)
        return false;
    const QString chemin = QFileInfo(PathToNative(FileName)).absoluteFilePath();
    if (QDir::cleanPath(chemin) == QDir::cleanPath(QFileInfo(PathToNative(d->NomArchive)).absoluteFilePath()))
        return true;
    return EtatDe(chemin).MemeFichier(d->EtatSortie);
}

void TEncryptedZipFile::Add(const QString& FileName, const QString& ArchiveFileName, TZipCompression Compression)
{
    VerifierMode(zmWrite);
    const QString nom = ArchiveFileName.isEmpty() ? ExtractFileName(FileName) : ArchiveFileName;
    QFile source(PathToNative(FileName));
    if (source.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        const TEtatFichier etat = EtatDe(source);
        if (etat.MemeFichier(d->EtatSortie))
            throw EZipException(
                Format(QStringLiteral("L'archive \"%s\" ne peut se contenir elle-même"), {d->NomArchive}));
        AjouterFlux(
            [&](char* Tampon, qint64 Max) {
                const qint64 n = source.read(Tampon, Max);
                if (n < 0)
                    throw EInOutError(Format(QStringLiteral("Lecture du fichier \"%s\" impossible : %s"),
                                             {FileName, source.errorString()}));
                return n;
            },
            nom, Compression, DateDos(etat.Modification), etat.Taille);
        return;
    }
    // Locked by another program: archive a copy.
    const QString copie = QDir(RepertoireTemporaireOuSysteme()).filePath(ExtractFileName(FileName));
    QFile::remove(copie);
    if (!QFile::copy(PathToNative(FileName), copie))
        throw Exception(QStringLiteral("Impossible de copier le fichier, compression impossible"));
    QFile lu(copie);
    if (!lu.open(QIODevice::ReadOnly)) {
        QFile::remove(copie);
        throw Exception(QStringLiteral("Impossible de copier le fichier, compression impossible"));
    }
    try {
        AjouterFlux(
            [&](char* Tampon, qint64 Max) {
                const qint64 n = lu.read(Tampon, Max);
                if (n < 0)
                    throw EInOutError(Format(QStringLiteral("Lecture du fichier \"%s\" impossible"), {copie}));
                return n;
            },
            nom, Compression, DateDos(QFileInfo(PathToNative(FileName)).lastModified()), lu.size());
    } catch (...) {
        lu.close();
        QFile::remove(copie);
        throw;
    }
    lu.close();
    if (!QFile::remove(copie))
        throw Exception(QStringLiteral("Impossible de supprimer la copie du fichier, compression impossible"));
}

void TEncryptedZipFile::Add(const QByteArray& Data, const QString& ArchiveFileName, TZipCompression Compression)
{
    VerifierMode(zmWrite);
    qint64 lu = 0;
    AjouterFlux(
        [&](char* Tampon, qint64 Max) {
            const qint64 n = std::min<qint64>(Max, Data.size() - lu);
            std::copy(Data.constData() + lu, Data.constData() + lu + n, Tampon);
            lu += n;
            return n;
        },
        ArchiveFileName, Compression, DateDos(QDateTime::currentDateTime()), Data.size());
}

void TEncryptedZipFile::AjouterFlux(const std::function<qint64(char*, qint64)>& Lire, const QString& ArchiveFileName,
                                    TZipCompression Compression, quint32 DateDos, qint64 TailleConnue)
{
    VerifierMode(zmWrite);
    if (Compression != zcStored && Compression != zcDeflate)
        throw EZipException(
            Format(QStringLiteral("Méthode de compression %d non prise en charge"), {static_cast<int>(Compression)}));
    // Other zip tools expect "/" between folders.
    const QString nom = QString(ArchiveFileName).replace(u'\\', u'/');
    // A name beyond ASCII goes in UTF-8 with the flag that says so: every
    // current tool honours it, whereas ANSI bytes come out as different,
    // invalid names on systems whose file names are UTF-8.
    bool ascii = true;
    for (const QChar c : nom)
        ascii = ascii && c.unicode() < 0x80;
    const bool chiffre = HasPassword(this);

    TZipHeader entete;
    entete.Flag = static_cast<quint16>((chiffre ? TZipHeader::FlagChiffre : 0) | (ascii ? 0 : TZipHeader::FlagUtf8));
    entete.CompressionMethod = Compression;
    entete.ModifiedDateTime = DateDos;
    entete.FileName = nom.toUtf8();

    const int niveau = Compression == zcDeflate ? FCompressionLevel : 0;
    const bool zip64 = TailleConnue >= SeuilZip64;
    zip_fileinfo info{};
    info.dosDate = DateDos;
    info.external_fa = 0x20; // "archive", as every file written on Windows
    // Raw mode: the data is deflated and encrypted here (minizip would draw
    // the encryption header from rand()); minizip writes the headers.
    if (zipOpenNewFileInZip4_64(d->Zip, entete.FileName.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Compression, niveau, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                entete.MadeByVersion, entete.Flag, zip64 ? 1 : 0)
        != ZIP_OK) {
        d->Casse = true;
        throw EZipException(Format(QStringLiteral("Ajout de \"%s\" à l'archive impossible"), {nom}));
    }
    d->Casse = true; // until the entry is closed

    quint64 ecrits = 0;
    auto ecrire = [&](const char* Donnees, qint64 Taille) {
        ecrits += static_cast<quint64>(Taille);
        if (!zip64 && ecrits > LimiteZip32)
            throw EZipException(Format(QStringLiteral("Le fichier \"%s\" a dépassé 4 Go pendant son ajout"), {nom}));
        if (zipWriteInFileInZip(d->Zip, Donnees, static_cast<unsigned>(Taille)) != ZIP_OK)
            throw EInOutError(Format(QStringLiteral("Écriture de l'archive \"%s\" impossible"), {d->NomArchive}));
    };
    TTamponDonnees tampon;
    auto sortir = [&](const char* Donnees, qint64 Taille) {
        if (Taille <= 0)
            return;
        if (chiffre)
            tampon.Ajouter(Donnees, Taille);
        else
            ecrire(Donnees, Taille);
    };

    // A long entry is deflated on several threads; a short one on this one.
    const bool parBlocs = Compression == zcDeflate && TDeflateParBlocs::Convient(TailleConnue);
    std::optional<TDeflateParBlocs> blocs;
    TDeflateur deflateur;
    if (parBlocs) {
        blocs.emplace(niveau, sortir);
    } else if (Compression == zcDeflate) {
        if (deflateInit2(&deflateur.Flux, niveau, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EZipException(QStringLiteral("Initialisation de la compression impossible"));
        deflateur.Actif = true;
    }
    QByteArray entree;
    QByteArray sortie(deflateur.Actif ? TailleSortie : 0, Qt::Uninitialized);
    auto deflater = [&](int Mode) {
        int ret = Z_OK;
        do {
            deflateur.Flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
            deflateur.Flux.avail_out = TailleSortie;
            ret = deflate(&deflateur.Flux, Mode);
            if (ret == Z_STREAM_ERROR)
                throw EZipException(QStringLiteral("Erreur de compression"));
            sortir(sortie.constData(), TailleSortie - deflateur.Flux.avail_out);
        } while (deflateur.Flux.avail_out == 0 || (Mode == Z_FINISH && ret != Z_STREAM_END));
    };

    uLong crc = crc32(0, nullptr, 0);
    quint64 total = 0;
    for (;;) {
        // A block handed to the threads stays theirs: the next one is new.
        if (parBlocs || entree.isEmpty())
            entree = QByteArray(TailleMorceau, Qt::Uninitialized);
        const qint64 n = Lire(entree.data(), entree.size());
        if (n <= 0)
            break;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(entree.constData()), static_cast<z_size_t>(n));
        total += static_cast<quint64>(n);
        if (parBlocs) {
            entree.truncate(n);
            blocs->Ajouter(entree);
        } else if (deflateur.Actif) {
            deflateur.Flux.next_in = reinterpret_cast<Bytef*>(entree.data());
            deflateur.Flux.avail_in = static_cast<uInt>(n);
            deflater(Z_NO_FLUSH);
        } else {
            sortir(entree.constData(), n);
        }
        if (OnProgress) {
            entete.UncompressedSize = total;
            OnProgress(this, nom, entete, static_cast<qint64>(total));
        }
    }
    if (parBlocs)
        blocs->Terminer();
    else if (deflateur.Actif)
        deflater(Z_FINISH);
    entete.CRC32 = static_cast<quint32>(crc);
    entete.UncompressedSize = total;

    if (chiffre) {
        TCryptor cryptor(TCryptor::OctetsMotDePasse(FPassword));
        const QByteArray enTete = cryptor.CreerEntete(static_cast<quint8>(entete.CRC32 >> 24));
        ecrire(enTete.constData(), enTete.size());
        tampon.Parcourir([&](char* Donnees, qint64 Taille) {
            cryptor.Crypter(Donnees, Taille);
            ecrire(Donnees, Taille);
        });
    }
    if (zipCloseFileInZipRaw64(d->Zip, total, crc) != ZIP_OK)
        throw EInOutError(Format(QStringLiteral("Écriture de l'archive \"%s\" impossible"), {d->NomArchive}));
    d->Casse = false;
}

int TEncryptedZipFile::FileCount() const
{
    return static_cast<int>(d->Entrees.size());
}

QStringList TEncryptedZipFile::FileNames() const
{
    QStringList noms;
    for (const auto& e : d->Entrees)
        noms.append(e.Nom);
    return noms;
}

QString TEncryptedZipFile::FileName(int Index) const
{
    if (Index < 0 || Index >= FileCount())
        throw ERangeError(Format(QStringLiteral("Index d'entrée hors limites (%d)"), {Index}));
    return d->Entrees.at(Index).Nom;
}

const TZipHeader& TEncryptedZipFile::FileInfo(int Index) const
{
    if (Index < 0 || Index >= FileCount())
        throw ERangeError(Format(QStringLiteral("Index d'entrée hors limites (%d)"), {Index}));
    return d->Entrees.at(Index).Entete;
}

int TEncryptedZipFile::IndexOf(const QString& FileName) const
{
    for (int i = 0; i < FileCount(); ++i)
        if (d->Entrees.at(i).Nom == FileName)
            return i;
    return -1;
}

void TEncryptedZipFile::Read(int Index, const TZipReceveur& Receveur)
{
    VerifierMode(zmRead);
    const TZipHeader& entete = FileInfo(Index);
    const QString nom = d->Entrees.at(Index).Nom;
    unz64_file_pos position = d->Entrees.at(Index).Position;
    int methode = 0;
    int niveau = 0;
    if (unzGoToFilePos64(d->Unzip, &position) != UNZ_OK
        || unzOpenCurrentFile3(d->Unzip, &methode, &niveau, 1, nullptr) != UNZ_OK)
        throw EZipException(Format(QStringLiteral("Lecture de \"%s\" dans l'archive impossible"), {nom}));
    struct TFermeture
    {
        unzFile U;
        ~TFermeture() { unzCloseCurrentFile(U); }
    } fermeture{d->Unzip};

    if (methode != zcStored && methode != zcDeflate)
        throw EZipException(Format(QStringLiteral("Méthode de compression %d non prise en charge"), {methode}));

    auto lireBrut = [&](char* Tampon, qint64 Max) -> qint64 {
        const int n = unzReadCurrentFile(d->Unzip, Tampon, static_cast<unsigned>(Max));
        if (n < 0)
            throw EZipException(Format(QStringLiteral("Lecture de \"%s\" dans l'archive impossible"), {nom}));
        return n;
    };

    const bool chiffre = entete.EstChiffre();
    TCryptor cryptor;
    if (chiffre) {
        if (FPassword.isEmpty())
            throw EZipNoPassword();
        char enTete[TCryptor::TailleEntete];
        qint64 lus = 0;
        while (lus < TCryptor::TailleEntete) {
            const qint64 n = lireBrut(enTete + lus, TCryptor::TailleEntete - lus);
            if (n == 0)
                throw EZipException(Format(QStringLiteral("Le fichier \"%s\" de l'archive est tronqué"), {nom}));
            lus += n;
        }
        // Streamed entries (data descriptor) check against the time instead
        // of the CRC, which was not known when their header was written.
        const quint8 controle = (entete.Flag & TZipHeader::FlagDescripteur)
            ? static_cast<quint8>(entete.ModifiedDateTime >> 8)
            : static_cast<quint8>(entete.CRC32 >> 24);
        cryptor.InitialiserCles(TCryptor::OctetsMotDePasse(FPassword));
        if (!cryptor.VerifierEntete(enTete, controle))
            throw EZipInvalidPassword();
    }
    // Past the check byte, bad data in an encrypted entry is what a wrong
    // password that matched it by chance (1 in 256) gives.
    auto donneesInvalides = [&](const QString& Message) {
        if (chiffre)
            throw EZipInvalidPassword();
        throw EZipException(Format(Message, {nom}));
    };

    TInflateur inflateur;
    if (methode == zcDeflate) {
        if (inflateInit2(&inflateur.Flux, -MAX_WBITS) != Z_OK)
            throw EZipException(QStringLiteral("Initialisation de la décompression impossible"));
        inflateur.Actif = true;
    }
    // Buffers no larger than the entry: a small one then costs no fresh pages.
    QByteArray brut(std::clamp<qint64>(static_cast<qint64>(entete.CompressedSize), 4096, TailleMorceau),
                    Qt::Uninitialized);
    const uInt tailleSortie =
        static_cast<uInt>(std::clamp<quint64>(entete.UncompressedSize, 4096, quint64(TailleSortie)));
    QByteArray sortie(methode == zcDeflate ? static_cast<qsizetype>(tailleSortie) : 0, Qt::Uninitialized);
    uLong crc = crc32(0, nullptr, 0);
    quint64 total = 0;
    bool fin = methode == zcStored;
    auto livrer = [&](const char* Donnees, qint64 Taille) {
        if (Taille <= 0)
            return;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(Donnees), static_cast<z_size_t>(Taille));
        total += static_cast<quint64>(Taille);
        if (total > entete.UncompressedSize)
            donneesInvalides(QStringLiteral("Le fichier \"%s\" de l'archive est plus long que prévu"));
        Receveur(Donnees, Taille);
    };
    for (;;) {
        const qint64 n = lireBrut(brut.data(), brut.size());
        if (n == 0)
            break;
        if (chiffre)
            cryptor.Decrypter(brut.data(), n);
        if (methode == zcStored) {
            livrer(brut.constData(), n);
            continue;
        }
        if (fin)
            continue; // bytes after the end of the deflate stream
        inflateur.Flux.next_in = reinterpret_cast<Bytef*>(brut.data());
        inflateur.Flux.avail_in = static_cast<uInt>(n);
        do {
            inflateur.Flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
            inflateur.Flux.avail_out = tailleSortie;
            const int ret = inflate(&inflateur.Flux, Z_NO_FLUSH);
            if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR)
                donneesInvalides(QStringLiteral("Les données compressées de \"%s\" sont invalides"));
            livrer(sortie.constData(), tailleSortie - inflateur.Flux.avail_out);
            if (ret == Z_STREAM_END) {
                fin = true;
                break;
            }
        } while (inflateur.Flux.avail_out == 0);
    }
    if (!fin)
        donneesInvalides(QStringLiteral("Les données compressées de \"%s\" sont tronquées"));
    if (total != entete.UncompressedSize || static_cast<quint32>(crc) != entete.CRC32)
        donneesInvalides(QStringLiteral("Erreur de CRC32 sur le fichier \"%s\" de l'archive"));
}

void TEncryptedZipFile::Read(int Index, QByteArray& Bytes)
{
    Bytes.clear();
    Read(Index, [&](const char* Donnees, qsizetype Taille) { Bytes.append(Donnees, Taille); });
}

bool TEncryptedZipFile::EstNomSur(const QString& ArchiveFileName)
{
    const QString nom = QString(ArchiveFileName).replace(u'\\', u'/');
    if (nom.isEmpty() || nom.startsWith(u'/'))
        return false;
    // A control character (NUL above all, which cuts the name where the
    // system reads it) makes the name that is written another one.
    if (std::any_of(nom.cbegin(), nom.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        return false;
    if (nom.size() >= 2 && nom.at(1) == u':')
        return false;
    const QStringList parties = nom.split(u'/');
    return !parties.contains(QStringLiteral(".."));
}

QByteArray TEncryptedZipFile::OctetsTexte(const QString& Texte, bool* EstAnsi)
{
    const QByteArray ansi = AnsiEncoder(Texte);
    const bool sansPerte = AnsiDecoder(ansi) == Texte;
    if (EstAnsi != nullptr)
        *EstAnsi = sansPerte;
    return sansPerte ? ansi : Texte.toUtf8();
}

QString TEncryptedZipFile::NomSansChemin(const QString& ArchiveFileName)
{
    const qsizetype i = std::max(ArchiveFileName.lastIndexOf(u'/'), ArchiveFileName.lastIndexOf(u'\\'));
    return ArchiveFileName.mid(i + 1);
}

namespace {

// Makes Dossier and the folders above it that are missing; those it made,
// outermost first.
QStringList CreerDossiers(const QString& Dossier)
{
    QStringList crees;
    for (QString d = QDir::cleanPath(Dossier); !QFileInfo::exists(d); d = QFileInfo(d).path()) {
        crees.prepend(d);
        if (QFileInfo(d).path() == d)
            break;
    }
    if (!QDir().mkpath(Dossier))
        throw EInOutError(Format(QStringLiteral("Impossible de créer le répertoire \"%s\""), {Dossier}));
    return crees;
}

} // namespace

void TEncryptedZipFile::Extract(int Index, const QString& Path, bool CreateSubdirs)
{
    Placer(ExtractAside(Index, Path, CreateSubdirs));
}

TEncryptedZipFile::TExtractionEnAttente TEncryptedZipFile::ExtractAside(int Index, const QString& Path,
                                                                        bool CreateSubdirs)
{
    VerifierMode(zmRead);
    const QString nom = QString(FileName(Index)).replace(u'\\', u'/');
    if (!EstNomSur(nom))
        throw EZipException(Format(QStringLiteral("Nom de fichier refusé dans l'archive : \"%s\""), {nom}));
    const QDir base(Path.isEmpty() ? QStringLiteral(".") : PathToNative(Path));
    const QString partie = NomSansChemin(nom);
    TExtractionEnAttente attente;
    if (partie.isEmpty() || partie == u'.') { // a folder entry
        if (CreateSubdirs)
            attente.DossiersCrees = CreerDossiers(base.absoluteFilePath(nom));
        return attente;
    }
    attente.Cible = QDir::cleanPath(base.absoluteFilePath(CreateSubdirs ? nom : partie));
    const QString& cible = attente.Cible;

    // Written aside and renamed once checked: a wrong password or damaged
    // data never leaves a truncated file, nor spoils one already there.
    // Straight to the descriptor: for a small entry, QFile's look at what
    // it opened and its buffer cost as much as the write itself.
    int fd = -1;
    bool dossiersFaits = false;
    for (int essai = 0; essai < 100 && fd < 0; ++essai) {
        const QString temporaire =
            cible + QStringLiteral(".~") + QString::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(QFile::encodeName(temporaire).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            attente.Temporaire = temporaire;
        } else if ((errno == ENOENT || errno == ENOTDIR) && !dossiersFaits) {
            // Most entries go into a folder already there: it is only
            // looked at, and made, when the file cannot be.
            dossiersFaits = true;
            attente.DossiersCrees = CreerDossiers(QFileInfo(cible).absolutePath());
        } else if (errno != EEXIST && errno != EINTR) {
            break;
        }
    }
    if (fd < 0) {
        const QString raison = qt_error_string(errno);
        Abandonner(attente);
        throw EInOutError(Format(QStringLiteral("Impossible de créer le fichier \"%s\" : %s"), {cible, raison}));
    }
    const auto erreurEcriture = [&cible] {
        return EInOutError(
            Format(QStringLiteral("Écriture du fichier \"%s\" impossible : %s"), {cible, qt_error_string(errno)}));
    };
    try {
        Read(Index, [&](const char* Donnees, qsizetype Taille) {
            while (Taille > 0) {
                const ssize_t n = ::write(fd, Donnees, static_cast<size_t>(Taille));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    throw erreurEcriture();
                Donnees += n;
                Taille -= n;
            }
        });
        if (const auto ms = MillisecondesDepuisDateDos(FileInfo(Index).ModifiedDateTime)) {
            const timespec temps[2] = {{0, UTIME_OMIT},
                                       {static_cast<time_t>(*ms / 1000), static_cast<long>(*ms % 1000) * 1000000}};
            futimens(fd, temps);
        }
        // A late write error (a full disk over the network) shows here.
        const int fermeture = ::close(fd);
        fd = -1;
        if (fermeture != 0 && errno != EINTR)
            throw erreurEcriture();
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        Abandonner(attente);
        throw;
    }
    return attente;
}

void TEncryptedZipFile::Placer(const TExtractionEnAttente& Attente)
{
    if (Attente.Temporaire.isEmpty())
        return;
    if (::rename(QFile::encodeName(Attente.Temporaire).constData(), QFile::encodeName(Attente.Cible).constData())
        != 0) {
        const QString raison = qt_error_string(errno);
        QFile::remove(Attente.Temporaire);
        throw EInOutError(
            Format(QStringLiteral("Impossible de créer le fichier \"%s\" : %s"), {Attente.Cible, raison}));
    }
}

void TEncryptedZipFile::Abandonner(const TExtractionEnAttente& Attente)
{
    if (!Attente.Temporaire.isEmpty())
        QFile::remove(Attente.Temporaire);
    // Only folders left empty go: another entry may have filled them since.
    for (auto it = Attente.DossiersCrees.crbegin(); it != Attente.DossiersCrees.crend(); ++it)
        QDir().rmdir(*it);
}
