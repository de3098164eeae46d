/*
 * Packs, checks and unpacks zip archives, turning low-level exceptions into plain user messages
 * while the reason goes to the log. Packing expands each path mask over its folder and raises on
 * failure; unpacking warns in a dialog and returns false. Unpacking goes through gates: names,
 * declared sizes and free space first, then extraction under temporary names, then the final
 * names. A refused password drops everything pending, while another read failure still puts the
 * entries before it in place. The gzip routine drives zlib directly, without the archive class.
 */
#include "foundation/archive/QELZip.h"

#include "foundation/files/QELChemin.h"
#include "foundation/files/QELFichier.h"
#include "foundation/log/QELLog.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/SysUtils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr qint64 TailleMorceau = 1 << 20;

// The reason behind a fixed user message goes to the log.
void Signaler(const QString& Texte)
{
    QELLog::SignalerSansEchec(Texte);
}

QString RepertoireTemporaireNatif()
{
    // The final delimiter matters to ArchiverFichiers, which looks for this text inside folder
    // paths: "C:/Temp/" is not found in "C:/Temp2/". An empty result means that no temporary
    // folder is known.
    const QString dossier = RepertoireTemporaire();
    return dossier.isEmpty() ? QString() : IncludeTrailingPathDelimiter(QDir::cleanPath(PathToNative(dossier)));
}

bool Avertir(const QString& Message)
{
    // The result is false in every case, so a caller can warn and fail in one return statement.
    AfficherMessageDlg(Message, mtWarning, mbOK, 0);
    return false;
}

bool AvertirFmt(const QString& Message, const TVarRecs& Args)
{
    return Avertir(Format(Message, Args));
}

// The folder with its root ("/", "C:/", "//serveur/") taken off.
QString SansRacine(const QString& Dossier)
{
    QString r = Dossier;
    // The drive goes before the slashes, so "C:/Paie/Juin/" becomes "Paie/Juin/". An entry name
    // that kept either would be absolute, and EstNomSur refuses those at extraction.
    if (r.size() >= 2 && r.at(1) == u':')
        r.remove(0, 2);
    while (r.startsWith(u'/'))
        r.remove(0, 1);
    return r;
}

// Index of the first encrypted entry, -1 when none.
int PremiereEntreeChiffree(const TEncryptedZipFile& Zip)
{
    for (int i = 0; i < Zip.FileCount(); ++i)
        if (Zip.FileInfo(i).EstChiffre())
            return i;
    return -1;
}

// The whole entry is decrypted, inflated and checked: the check byte alone
// lets one wrong password in 256 through.
bool OuvreLEntree(TEncryptedZipFile& Zip, int Index)
{
    // Any failure counts as a refusal, so damaged data gives false just as a wrong password does.
    // The receiver discards the bytes; only the checks made while reading matter.
    try {
        Zip.Read(Index, [](const char*, qsizetype) {});
        return true;
    } catch (const std::exception& e) {
        Signaler(QStringLiteral("Contrôle du mot de passe de l'archive : ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Opens FichierZip for reading; false after the warning that it is no
// archive.
bool OuvrirArchive(TEncryptedZipFile& Zip, const QString& FichierZip)
{
    try {
        Zip.Open(FichierZip, zmRead);
        return true;
    } catch (const std::exception& e) {
        Signaler(MessageDe(e));
        return AvertirFmt(QStringLiteral("Le fichier \"%s\" n'est pas une archive !"), {FichierZip});
    }
}

// "*" any run of characters (folder delimiters too), "?" any one; case
// ignored. Backtracks to the last "*" only, so the cost stays linear-ish.
bool CorrespondAuMasque(const QString& Texte, const QString& Masque)
{
    const QString t = Texte.toCaseFolded();
    const QString m = Masque.toCaseFolded();
    // etoile is the place of the last "*" in the mask and reprise the place in the text where its
    // run ends. On a mismatch the run grows by one character and the rest of the mask is tried
    // again. "abab" against "*ab": the first "ab" matches but text remains, so the run grows to
    // "a", then "ab", and the second "ab" ends both.
    qsizetype i = 0, j = 0, etoile = -1, reprise = 0;
    while (i < t.size()) {
        if (j < m.size() && (m.at(j) == u'?' || m.at(j) == t.at(i))) {
            ++i;
            ++j;
        } else if (j < m.size() && m.at(j) == u'*') {
            etoile = j++;
            reprise = i;
        } else if (etoile >= 0) {
            j = etoile + 1;
            i = ++reprise;
        } else {
            return false;
        }
    }
    // The text is used up; stars left in the mask stand for empty runs, and anything else left
    // means no match.
    while (j < m.size() && m.at(j) == u'*')
        ++j;
    return j == m.size();
}

} // namespace

QString QELZip::GetZipExtension()
{
    return QStringLiteral(".zip");
}

QString QELZip::AjouterExtensionZip(const QString& NomFichier)
{
    // Appended to whatever is there: "paie.txt" gives "paie.txt.zip".
    return NomFichier + GetZipExtension();
}

// Each line of the list is a folder and a mask, matched against the files directly in that folder,
// not in its subfolders. A line that matches nothing adds nothing and raises nothing. The result
// is true whenever the call returns; failures raise, and the unfinished archive is then abandoned
// when zip is destroyed.
bool QELZip::ArchiverFichiers(const QString& FichierZip, const QStringList& ListeFichiersArch,
                              const QString& MotDePasse, const QString& Commentaire, bool ArchiverRepertoire,
                              const std::optional<QStringList>& FichiersAExclure,
                              const TZipProgressEvent& SurProgressionZipFile, bool Prive)
{
    TEncryptedZipFile zip(MotDePasse);
    // Must come before Open: the setting applies only to archives opened after it.
    zip.SetPrive(Prive);
    if (SurProgressionZipFile)
        zip.OnProgress = SurProgressionZipFile;
    try {
        zip.Open(FichierZip, zmWrite);
    } catch (const std::exception& e) {
        Signaler(MessageDe(e));
        throw Exception(QStringLiteral("Création de l'archive zip impossible !"));
    }
    zip.SetComment(Commentaire);
    const QString temporaire = RepertoireTemporaireNatif();

    for (const QString& ligne : ListeFichiersArch) {
        const QString masque = ExtractFileName(ligne);
        const QString partieDossier = ExtractFilePath(ligne);
        // A line without a folder means the current directory. The path is made absolute because
        // it is compared with the exclusion masks and the temporary folder below.
        QString dossier = QDir::cleanPath(
            QDir(partieDossier.isEmpty() ? QStringLiteral(".") : PathToNative(partieDossier)).absolutePath());
        dossier = IncludeTrailingPathDelimiter(dossier);
        const QFileInfoList fichiers =
            QDir(dossier).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& fichier : fichiers) {
            const QString nom = fichier.fileName();
            // The archive never goes into itself, old or being written.
            if (!VerifierCorrespondanceDansMasques(nom, {masque}) || zip.EstArchiveEnCours(dossier + nom))
                continue;
            QString nomArchive = nom;
            // Folders enter the entry names only when an exclusion list is given, even an empty
            // one; without a list each entry has its bare file name.
            if (FichiersAExclure) {
                // These masks see the whole path, not the name alone. Since "*" crosses
                // delimiters, "*.tmp" still excludes "C:/Paie/a.tmp".
                if (VerifierCorrespondanceDansMasques(dossier + nom, *FichiersAExclure))
                    continue;
                // Files from the temporary folder keep bare names, so its path does not end up in
                // the archive. Elsewhere "/home/paie/" and "a.txt" give "home/paie/a.txt".
                if (ArchiverRepertoire && (temporaire.isEmpty() || !dossier.contains(temporaire)))
                    nomArchive = SansRacine(dossier) + nom;
            }
            try {
                zip.Add(dossier + nom, nomArchive, zcDeflate);
            } catch (const std::exception& e) {
                Signaler(Format(QStringLiteral("Compression de \"%s\" : %s"), {QString(dossier + nom), MessageDe(e)}));
                throw Exception(QStringLiteral("Compression du fichier impossible !"));
            }
        }
    }
    try {
        // The directory is written and the archive renamed here, so a full disk or a locked target
        // may only show now, after every Add succeeded.
        zip.Close();
    } catch (const std::exception& e) {
        Signaler(MessageDe(e));
        throw Exception(QStringLiteral("Création de l'archive zip impossible !"));
    }
    return true;
}

bool QELZip::ArchiverFichier(const QString& FichierZip, const QString& FichierAArchiver, const QString& MotDePasse,
                             const QString& Commentaire, const QString&, bool ArchiverRepertoire)
{
    return ArchiverFichiers(FichierZip, {FichierAArchiver}, MotDePasse, Commentaire, ArchiverRepertoire);
}

bool QELZip::ExtraireArchive(const QString& FichierZip, const QString& CheminDecompression, const QString& MotDePasse,
                             bool AvecArborescence)
{
    if (!QELFichier::Existe(FichierZip))
        return AvertirFmt(QStringLiteral("Le fichier de compression \"%s\" n'existe pas !"), {FichierZip});
    const QString destination = PathToNative(CheminDecompression);
    // A relative path always goes through mkpath, which also succeeds when the folder is already
    // there.
    const bool existe = DirectoryExists(CheminDecompression) && !QELChemin::CheminEstRelatif(CheminDecompression);
    if (!existe && !QDir().mkpath(destination))
        return AvertirFmt(QStringLiteral("Impossible de créer le répertoire de décompression \"%s\" !"),
                          {CheminDecompression});

    TEncryptedZipFile zip(MotDePasse);
    if (!OuvrirArchive(zip, FichierZip))
        return false;
    // Every name and the sizes are checked before anything is written.
    for (const QString& nom : zip.FileNames())
        if (!TEncryptedZipFile::EstNomSur(nom))
            return AvertirFmt(QStringLiteral("L'archive \"%s\" contient un nom de fichier interdit : \"%s\" !"),
                              {FichierZip, nom});
    if (const QString refus = RefusLimites(zip, FichierZip, destination, TLimitesArchive::Reglages()); !refus.isEmpty())
        return Avertir(refus);
    // Each entry is read once, into a file beside its final name; they are
    // put in place only once every encrypted one has opened, so that a
    // password that fails on any entry leaves nothing under a final name.
    std::vector<std::pair<int, TEncryptedZipFile::TExtractionEnAttente>> attentes;
    attentes.reserve(static_cast<size_t>(zip.FileCount()));
    const auto abandonner = [&attentes] {
        // Last to first: a folder made for one entry may hold what later entries put in it, so
        // theirs must go before it can be removed.
        for (auto it = attentes.crbegin(); it != attentes.crend(); ++it)
            TEncryptedZipFile::Abandonner(it->second);
    };
    const auto motDePasseIncorrect = [&](int Index, const QString& Raison) {
        abandonner();
        Signaler(Format(QStringLiteral("Extraction de \"%s\" : %s"), {zip.FileName(Index), Raison}));
        return Avertir(QStringLiteral("Mot de passe de l'archive incorrect !"));
    };
    // Puts the entries read so far in place; a failure drops the rest.
    const auto placerTout = [&] {
        for (size_t k = 0; k < attentes.size(); ++k) {
            try {
                TEncryptedZipFile::Placer(attentes[k].second);
            } catch (const std::exception& e) {
                // Kept before the erase below, which destroys the element it is read from.
                const int index = attentes[k].first;
                // Takes the entries already in place off the list, so that abandonner does not
                // touch them. If k is 2 out of 5, the first three leave the list and the last two
                // are abandoned.
                attentes.erase(attentes.begin(), attentes.begin() + static_cast<qsizetype>(k) + 1);
                abandonner();
                return AvertirFmt(QStringLiteral("Extraction du fichier \"%s\" impossible : %s"),
                                  {zip.FileName(index), MessageDe(e)});
            }
        }
        return true;
    };
    // The entries read so far go in place, as they would have been written
    // one by one, and the extraction stops on the entry that failed; unless
    // a later encrypted entry refuses the password, which writes nothing.
    const auto echec = [&](int Index, const QString& Raison) {
        // Entries before Index have been read already. Take entry 0 read well, entry 1 failing on
        // a full disk and entry 2 encrypted: entry 2 is read whole, and only if it opens does
        // entry 0 go in place and the warning name entry 1.
        for (int j = Index + 1; j < zip.FileCount(); ++j)
            if (zip.FileInfo(j).EstChiffre() && !OuvreLEntree(zip, j)) {
                abandonner();
                return Avertir(QStringLiteral("Mot de passe de l'archive incorrect !"));
            }
        if (!placerTout())
            return false;
        return AvertirFmt(QStringLiteral("Extraction du fichier \"%s\" impossible : %s"),
                          {zip.FileName(Index), Raison});
    };
    if (MotDePasse.isEmpty())
        for (int i = 0; i < zip.FileCount(); ++i)
            if (zip.FileInfo(i).EstChiffre())
                return Avertir(QStringLiteral("Mot de passe de l'archive incorrect !"));
    for (int i = 0; i < zip.FileCount(); ++i) {
        const bool chiffre = zip.FileInfo(i).EstChiffre();
        try {
            // Nothing is pending when this raises, so the list holds only entries read whole and
            // checked, in index order.
            attentes.emplace_back(i, zip.ExtractAside(i, destination, AvecArborescence));
        } catch (const EZipPasswordException& e) {
            return motDePasseIncorrect(i, e.Message());
        } catch (const EInOutError& e) {
            // A file error says nothing about the password. It is caught ahead of the general
            // case, which would blame the password if the entry is encrypted.
            return echec(i, MessageDe(e));
        } catch (const std::exception& e) {
            // An encrypted entry that does not read is what a wrong password gives.
            if (chiffre)
                return motDePasseIncorrect(i, MessageDe(e));
            return echec(i, MessageDe(e));
        }
    }
    if (!placerTout())
        return false;
    zip.Close();
    return true;
}

TLimitesArchive TLimitesArchive::Reglages()
{
    TLimitesArchive limites;
    const auto lire = [](const QString& Nom, quint64 Defaut) {
        try {
            bool ok = false;
            // Text that is not a number, a zero or a read that raises gives the default, so a
            // setting of 0 cannot switch a limit off.
            const quint64 v = QELRegistre::Lire(HKEY_CURRENT_USER, CleReglages, Nom).trimmed().toULongLong(&ok);
            return ok && v > 0 ? v : Defaut;
        } catch (const std::exception&) {
            return Defaut; // a value of another type
        }
    };
    // The setting counts units of 2^20 bytes: 500 gives 524,288,000. The default is shifted down
    // first because lire works in the same unit.
    limites.TailleMax = lire(QStringLiteral("TailleMaxMo"), limites.TailleMax >> 20) << 20;
    limites.TauxMax = lire(QStringLiteral("TauxMax"), limites.TauxMax);
    // Capped before the conversion to int: 3,000,000,000 could otherwise turn negative, and
    // RefusLimites would then refuse every archive.
    limites.EntreesMax = int(std::min<quint64>(lire(QStringLiteral("EntreesMax"), quint64(limites.EntreesMax)),
                                               quint64(std::numeric_limits<int>::max())));
    return limites;
}

QString QELZip::RefusLimites(const TEncryptedZipFile& Zip, const QString& FichierZip, const QString& Destination,
                             const TLimitesArchive& Limites)
{
    // Rounds up, so a single byte shows as 1 Mo and 1,048,577 bytes as 2 Mo, never as 0 for
    // something present.
    const auto mo = [](quint64 Octets) -> QString { return QString::number((Octets + (1 << 20) - 1) >> 20) + u" Mo"; };
    // All the tests here use the sizes the directory declares; nothing is inflated. The first one
    // that fails gives the message, and an empty string means the archive is accepted.
    if (Zip.FileCount() > Limites.EntreesMax)
        return Format(QStringLiteral("L'archive \"%s\" contient trop de fichiers (%d, au plus %d) !"),
                      {FichierZip, Zip.FileCount(), Limites.EntreesMax});
    quint64 total = 0;
    quint64 stocke = 0;
    for (int i = 0; i < Zip.FileCount(); ++i) {
        const TZipHeader& e = Zip.FileInfo(i);
        // Each term is bounded first: the sums cannot wrap.
        if (e.UncompressedSize > Limites.TailleMax || total + e.UncompressedSize > Limites.TailleMax)
            return Format(QStringLiteral("L'archive \"%s\" se décompresserait au-delà de la limite de %s !"),
                          {FichierZip, mo(Limites.TailleMax)});
        total += e.UncompressedSize;
        stocke += std::min<quint64>(e.CompressedSize, quint64(1) << 62);
        // Whole division, rounded down: 5,000,000 bytes stored in 4,000 give 1250. The lower bound
        // of 1 avoids a division by zero when the stored size is declared as 0. Entries no larger
        // than TailleSansTaux are not judged by their ratio.
        const quint64 taux = e.UncompressedSize / std::max<quint64>(e.CompressedSize, 1);
        if (e.UncompressedSize > Limites.TailleSansTaux && taux > Limites.TauxMax)
            return Format(
                QStringLiteral("L'archive \"%s\" est anormalement compressée (\"%s\" : %d pour 1, au plus %d) !"),
                {FichierZip, Zip.FileName(i), qint64(taux), qint64(Limites.TauxMax)});
    }
    // Entries whose stored bytes overlap (one deflated block inflated under
    // several names) declare more stored bytes than the file holds.
    if (stocke > quint64(QFileInfo(FichierZip).size()))
        return Format(QStringLiteral("L'archive \"%s\" est invalide : ses fichiers partagent leurs données !"),
                      {FichierZip});
    // The destination has to exist for its volume to be found, which is why ExtraireArchive
    // creates it first. When the volume cannot be read the space test is left out, not failed.
    const QStorageInfo volume(Destination);
    if (volume.isValid() && volume.bytesAvailable() >= 0 && quint64(volume.bytesAvailable()) < total)
        return Format(QStringLiteral("Espace disque insuffisant pour décompresser l'archive \"%s\" : %s nécessaires, "
                                     "%s disponibles !"),
                      {FichierZip, mo(total), mo(quint64(volume.bytesAvailable()))});
    return QString();
}

bool QELZip::ExtraireArchiveEnMemoire(const QString&, QIODevice*, const QString&)
{
    return Avertir(QStringLiteral("Code non pris en charge !"));
}

bool QELZip::EstFichierZip(const QString& Fichier)
{
    QFile f(PathToNative(Fichier));
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(Format(QStringLiteral("Impossible d'ouvrir le fichier \"%s\". %s"),
                                 {QDir::toNativeSeparators(Fichier), f.errorString()}));
    // Only the first two bytes count: any file starting with "PK" passes, while an empty file or
    // an archive with other data in front does not. TEncryptedZipFile::IsValid is the test that
    // reads the directory.
    return f.read(2) == "PK";
}

QString QELZip::RetournerNomFichierDansZip(const QString& FichierZip)
{
    if (!FileExists(FichierZip))
        return QString();
    TEncryptedZipFile zip;
    if (!OuvrirArchive(zip, FichierZip))
        return QString();
    // Folder entries end with a delimiter and have an empty name part, so they are passed over:
    // "paie/" then "paie/juin.gz" gives "juin.gz". The "*.*" mask accepts names without a dot too.
    for (const QString& nom : zip.FileNames()) {
        const QString partie = TEncryptedZipFile::NomSansChemin(nom);
        if (!partie.isEmpty() && VerifierCorrespondanceDansMasques(partie, {QStringLiteral("*.*")}))
            return partie;
    }
    return QString();
}

bool QELZip::TesterMotDePasseZip(const QString& FichierZip, const QString& MotDePasse)
{
    if (!FileExists(FichierZip))
        return false;
    TEncryptedZipFile zip(MotDePasse);
    // Opened directly and not through OuvrirArchive, so that a test shows no dialog; the reason
    // only goes to the log.
    try {
        zip.Open(FichierZip, zmRead);
    } catch (const std::exception& e) {
        Signaler(MessageDe(e));
        return false;
    }
    const int chiffree = PremiereEntreeChiffree(zip);
    // Without an encrypted entry there is nothing to test the password on, and the answer is
    // false. Only the first encrypted entry is tried, though others may have another password, and
    // it is read whole, so the time grows with its size.
    return chiffree >= 0 && OuvreLEntree(zip, chiffree);
}

void QELZip::CompresserFichier(const QString& NomFichierSource, QObject*, const QString& Extension)
{
    // Exceptions go through to the caller, unlike in ArchiverFichiers. "paie.dat" with ".zip"
    // gives "paie.dat.zip" holding the single entry "paie.dat".
    TEncryptedZipFile zip;
    zip.Open(NomFichierSource + Extension, zmWrite);
    zip.Add(NomFichierSource, ExtractFileName(NomFichierSource), zcDeflate);
    zip.Close();
}

void QELZip::CompresserFichierGZIP(const QString& NomFichierSource, const QString& NomFichierDest)
{
    QFile source(PathToNative(NomFichierSource));
    if (!source.open(QIODevice::ReadOnly))
        throw EFOpenError(Format(QStringLiteral("Impossible d'ouvrir le fichier \"%s\". %s"),
                                 {QDir::toNativeSeparators(NomFichierSource), source.errorString()}));
    // Writes go to a temporary file until commit, so an exception on the way leaves any earlier
    // destination file as it was.
    QSaveFile dest(PathToNative(NomFichierDest));
    if (!dest.open(QIODevice::WriteOnly))
        throw EFOpenError(Format(QStringLiteral("Impossible de créer le fichier \"%s\". %s"),
                                 {QDir::toNativeSeparators(NomFichierDest), dest.errorString()}));
    z_stream flux{};
    // Window bits 15 + 16: deflate inside the gzip wrapper.
    if (deflateInit2(&flux, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EInOutError(QStringLiteral("Initialisation de la compression impossible"));
    // Frees zlib's state on every way out, exceptions included. It is declared after deflateInit2
    // has succeeded, so it never ends a stream that was not set up.
    struct TFin
    {
        z_stream* F;
        ~TFin() { deflateEnd(F); }
    } fin{&flux};
    QByteArray entree(TailleMorceau, Qt::Uninitialized);
    QByteArray sortie(TailleMorceau, Qt::Uninitialized);
    // Runs deflate until it has no more to give. An output buffer filled to the end may hide more,
    // so the loop goes round again; one left partly empty means the input is used up. With
    // Z_FINISH it also waits for Z_STREAM_END, since the trailer may need another round.
    auto ecrire = [&](int Mode) {
        int ret = Z_OK;
        do {
            flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
            flux.avail_out = static_cast<uInt>(sortie.size());
            ret = deflate(&flux, Mode);
            const qint64 produits = sortie.size() - flux.avail_out;
            // Z_BUF_ERROR is not a failure here: it only says that no progress was possible, as
            // when the previous round filled the buffer exactly and nothing was left.
            if (ret == Z_STREAM_ERROR || dest.write(sortie.constData(), produits) != produits)
                throw EInOutError(Format(QStringLiteral("Écriture du fichier \"%s\" impossible : %s"),
                                         {NomFichierDest, dest.errorString()}));
        } while (flux.avail_out == 0 || (Mode == Z_FINISH && ret != Z_STREAM_END));
    };
    for (;;) {
        const qint64 n = source.read(entree.data(), entree.size());
        if (n < 0)
            throw EInOutError(Format(QStringLiteral("Lecture du fichier \"%s\" impossible : %s"),
                                     {NomFichierSource, source.errorString()}));
        if (n == 0)
            break;
        // ecrire has consumed the whole previous block, so the same buffer can be filled and
        // handed over again.
        flux.next_in = reinterpret_cast<Bytef*>(entree.data());
        flux.avail_in = static_cast<uInt>(n);
        ecrire(Z_NO_FLUSH);
    }
    // Needed even for an empty source: this call writes what zlib still holds and the gzip
    // trailer, without which the file would be truncated.
    ecrire(Z_FINISH);
    if (!dest.commit())
        throw EInOutError(
            Format(QStringLiteral("Écriture du fichier \"%s\" impossible : %s"), {NomFichierDest, dest.errorString()}));
}

bool QELZip::VerifierPresenceGZ(const QString& FichierCDS)
{
    if (!FileExists(FichierCDS))
        return false;
    TEncryptedZipFile zip;
    if (!OuvrirArchive(zip, FichierCDS))
        return false;
    // The test is case-sensitive, so "A.GZ" does not count, and it looks at names only, not at the
    // content of the entries.
    for (const QString& nom : zip.FileNames())
        if (nom.endsWith(QStringLiteral(".gz")))
            return true;
    return false;
}

bool QELZip::VerifierCorrespondanceDansMasques(const QString& CheminFichier, const QStringList& ListeMasques)
{
    // One matching mask is enough, and an empty list matches nothing. "*.*" alone is read as "*",
    // so "LISEZMOI" matches it although it has no dot; in a longer mask the dot stays literal.
    for (const QString& masque : ListeMasques)
        if (CorrespondAuMasque(CheminFichier, masque == u"*.*" ? QStringLiteral("*") : masque))
            return true;
    return false;
}
