/*
 * Saves a MariaDB base to a gzip file and loads it back by driving the command-line tools as child
 * processes, compressing and decompressing in this process. Sauvegarder pumps the dump's output
 * through TDeflateGzip into a file that is committed only after Terminer has seen the tool
 * succeed. Restaurer creates the base and a temporary account, then Envoyer inflates the file, has
 * each piece checked by the filter and feeds it to the client. In both, a TFichierOptions carries
 * the login and must live as long as the tool that reads it.
 */
#include "clientbridge/standin/outils/SauvegardeMariaDb.h"

#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/sql/FiltreDumpSQL.h"
#include "foundation/files/QELChemin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>

#include <openssl/rand.h>
#include <zlib.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// 65536 bytes: the size of the stack buffers and of one read of the source file.
constexpr qint64 TailleBloc = 1 << 16;
// In milliseconds; it limits the start of a tool and the whole "--help" run, never a dump or a
// load.
constexpr int DelaiDemarrage = 30000;

// A value of an option file: quoted, so that "#" and blanks stay in it.
QByteArray ValeurOption(const QString& Valeur)
{
    QByteArray texte;
    for (const char c : Valeur.toUtf8()) {
        // The option file reader treats a backslash as an escape, so a"b\c is written "a\"b\\c".
        // An encoded line break cannot end the line and start another option.
        switch (c) {
        case '\\': texte += "\\\\"; break;
        case '"': texte += "\\\""; break;
        case '\n': texte += "\\n"; break;
        case '\r': texte += "\\r"; break;
        case '\t': texte += "\\t"; break;
        default: texte += c;
        }
    }
    return '"' + texte + '"';
}

// The option file of one run, deleted with this object.
class TFichierOptions
{
public:
    explicit TFichierOptions(const QByteArray& Texte)
    {
        const QString dossier = QELChemin::GetCheminTemp();
        if (dossier.isEmpty())
            throw ESauvegardeMariaDb(u"Dossier temporaire privé indisponible."_s);
        FFichier.setFileTemplate(QDir(dossier).filePath(u"qel-mariadb-XXXXXX.cnf"_s));
        if (!FFichier.open())
            throw ESauvegardeMariaDb(u"Fichier d'options de connexion impossible à créer."_s);
        // Narrowed to the owner before the password is written.
        FFichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Flushed because the tool reads the file by name while it is still open here; text left
        // in the buffer would be missing.
        if (FFichier.write(Texte) != Texte.size() || !FFichier.flush())
            throw ESauvegardeMariaDb(u"Fichier d'options de connexion impossible à écrire."_s);
    }
    // Must be the first argument of the tool.
    QString Argument() const { return u"--defaults-extra-file="_s + FFichier.fileName(); }

private:
    QTemporaryFile FFichier;
};

QString Outil(const QString& Nom)
{
    const QString chemin = QStandardPaths::findExecutable(Nom);
    if (chemin.isEmpty())
        throw ESauvegardeMariaDb(u"Outil \"%1\" introuvable."_s.arg(Nom));
    return chemin;
}

void Demarrer(QProcess& Processus, const QString& Nom, const QStringList& Arguments)
{
    Processus.start(Outil(Nom), Arguments);
    if (!Processus.waitForStarted(DelaiDemarrage))
        throw ESauvegardeMariaDb(u"Lancement de \"%1\" impossible : %2"_s.arg(Nom, Processus.errorString()));
}

// Waits for the end; raises with the tool's own message on failure.
void Terminer(QProcess& Processus, const QString& Nom)
{
    // No time limit, as a large base may take long. The result is not needed: the status and exit
    // code below decide.
    Processus.waitForFinished(-1);
    if (Processus.exitStatus() != QProcess::NormalExit || Processus.exitCode() != 0) {
        const QString message = QString::fromUtf8(Processus.readAllStandardError()).trimmed();
        throw ESauvegardeMariaDb(u"\"%1\" a échoué (code %2) : %3"_s.arg(Nom).arg(Processus.exitCode()).arg(message));
    }
}

// One gzip stream spread over many Ecrire calls. The last call must pass Fin = true, even with no
// bytes left, or the file lacks its end and Envoyer reports it as truncated.
class TDeflateGzip
{
public:
    TDeflateGzip()
    {
        // 15 is the largest window, and adding 16 asks for a gzip header and trailer instead of
        // zlib's.
        if (deflateInit2(&FFlux, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw ESauvegardeMariaDb(u"Compression impossible."_s);
    }
    ~TDeflateGzip() { deflateEnd(&FFlux); }
    void Ecrire(QIODevice& Sortie, const QByteArray& Octets, bool Fin)
    {
        FFlux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Octets.constData()));
        FFlux.avail_in = uInt(Octets.size());
        char tampon[TailleBloc];
        int etat = Z_OK;
        // A full buffer means more output may be waiting. For 100000 compressed bytes, the first
        // pass writes 65536 and leaves no room, so a second writes 34464 and stops. With Fin, the
        // loop runs on until the trailer is out.
        do {
            FFlux.next_out = reinterpret_cast<Bytef*>(tampon);
            FFlux.avail_out = sizeof tampon;
            etat = deflate(&FFlux, Fin ? Z_FINISH : Z_NO_FLUSH);
            const qint64 n = qint64(sizeof tampon - FFlux.avail_out);
            // Z_BUF_ERROR is let through: it only says that nothing was left to do, as after a
            // pass that filled the buffer exactly.
            if (etat == Z_STREAM_ERROR || Sortie.write(tampon, n) != n)
                throw ESauvegardeMariaDb(u"Ecriture de la sauvegarde impossible : %1"_s.arg(Sortie.errorString()));
        } while (FFlux.avail_out == 0 || (Fin && etat != Z_STREAM_END));
    }

private:
    z_stream FFlux{};
};

// Answers two hexadecimal digits per byte, so 6 bytes give 12 characters.
QString Aleatoire(int Octets)
{
    QByteArray octets(Octets, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(octets.data()), Octets) != 1)
        throw ESauvegardeMariaDb(u"Tirage aléatoire impossible."_s);
    return QString::fromLatin1(octets.toHex());
}

// Streams the unzipped file into the tool's standard input, each piece
// checked before the client sees it: the first refused statement stops the
// load (its delimiter never reaches the client).
void Envoyer(const QString& Fichier, const QString& NomBase, QProcess& Processus)
{
    TFiltreDumpSQL filtre(NomBase);
    QFile source(Fichier);
    if (!source.open(QIODevice::ReadOnly))
        throw ESauvegardeMariaDb(u"Sauvegarde \"%1\" illisible."_s.arg(Fichier));
    z_stream flux{};
    // Adding 32 makes zlib recognise a gzip or a zlib header by itself.
    if (inflateInit2(&flux, 15 + 32) != Z_OK)
        throw ESauvegardeMariaDb(u"Décompression impossible."_s);
    // Frees the inflate state on each way out, the early returns and exceptions included.
    std::unique_ptr<z_stream, int (*)(z_stream*)> garde(&flux, inflateEnd);
    char sortie[TailleBloc];
    int etat = Z_OK;
    // Only the stream's own end marker stops the loop normally; a file that runs out before it is
    // truncated.
    while (etat != Z_STREAM_END) {
        const QByteArray entree = source.read(TailleBloc);
        if (entree.isEmpty())
            throw ESauvegardeMariaDb(u"Sauvegarde \"%1\" tronquée."_s.arg(Fichier));
        flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entree.constData()));
        flux.avail_in = uInt(entree.size());
        do {
            flux.next_out = reinterpret_cast<Bytef*>(sortie);
            flux.avail_out = sizeof sortie;
            etat = inflate(&flux, Z_NO_FLUSH);
            // Z_BUF_ERROR here means that the input block is used up, and the next read goes on
            // from there.
            if (etat != Z_OK && etat != Z_STREAM_END && etat != Z_BUF_ERROR)
                throw ESauvegardeMariaDb(u"Sauvegarde \"%1\" endommagée."_s.arg(Fichier));
            const qint64 n = qint64(sizeof sortie - flux.avail_out);
            // The filter sees the piece before it is written, and at the end of the stream
            // Terminer is asked before the last piece goes out.
            if (!filtre.Lire(sortie, n) || (etat == Z_STREAM_END && !filtre.Terminer()))
                throw ESauvegardeMariaDb(
                    u"Sauvegarde \"%1\" refusée : instruction interdite (%2)."_s.arg(Fichier, filtre.Refus()));
            if (n > 0) {
                // A client that has stopped is not reported here: returning lets Restaurer call
                // Terminer, which raises with the client's own message.
                if (Processus.state() != QProcess::Running || Processus.write(sortie, n) != n)
                    return;
                // Keeps at most a few blocks in memory.
                while (Processus.bytesToWrite() > 4 * TailleBloc)
                    if (!Processus.waitForBytesWritten(-1))
                        return;
            }
        } while (flux.avail_out == 0 && etat != Z_STREAM_END);
    }
}

// The client knows --sandbox (MariaDB 10.5.25, 10.6.18, 10.11.8 and later).
bool BacASableConnu()
{
    // Asked once and remembered, a timeout counting as "not known". If the tool is not found, the
    // exception leaves the value unset and the next call tries again.
    static const bool connu = [] {
        QProcess aide;
        aide.start(Outil(u"mariadb"_s), {u"--no-defaults"_s, u"--help"_s});
        aide.closeWriteChannel();
        if (!aide.waitForFinished(DelaiDemarrage))
            return false;
        return aide.readAllStandardOutput().contains("--sandbox");
    }();
    return connu;
}

} // namespace

bool SauvegardeMariaDb::NomBaseAccepte(const QString& NomBase)
{
    static const QRegularExpression nom(u"^(paie|dsn)_[A-Za-z0-9]{1,40}$"_s);
    const QString prefixe = ReglagesAnnuaire::PrefixeBases();
    // With the prefix "t_", "t_paie_C01" is accepted, since "paie_C01" remains once it is removed,
    // while "paie_C01" alone is refused. The prefix is compared without regard to case, but "paie"
    // and "dsn" must be in lower case.
    if (!prefixe.isEmpty() && !NomBase.startsWith(prefixe, Qt::CaseInsensitive))
        return false;
    return nom.match(NomBase.mid(prefixe.size())).hasMatch();
}

QByteArray SauvegardeMariaDb::TexteFichierOptions(const TCompteMariaDb& Compte, const QString& Base)
{
    // TCP is forced because the tools would otherwise reach "localhost" through a local socket and
    // ignore the port.
    QByteArray texte = "[client]\nprotocol=TCP\n";
    texte += "host=" + ValeurOption(Compte.Hote) + '\n';
    texte += "port=" + QByteArray::number(Compte.Port) + '\n';
    texte += "user=" + ValeurOption(Compte.Utilisateur) + '\n';
    texte += "password=" + ValeurOption(Compte.MotDePasse) + '\n';
    texte += "default-character-set=utf8mb4\n";
    // Filled for a load, whose arguments name no base; Sauvegarder leaves it empty and passes the
    // name as an argument.
    if (!Base.isEmpty())
        texte += "database=" + ValeurOption(Base) + '\n';
    // Read by the mariadb client alone (mariadb-dump does not know it): a
    // dump may not make it send a file of this computer to the server.
    texte += "[mysql]\nlocal-infile=0\n";
    return texte;
}

void SauvegardeMariaDb::Sauvegarder(const TCompteMariaDb& Compte, const QString& NomBase, const QString& Fichier)
{
    if (!NomBaseAccepte(NomBase))
        throw ESauvegardeMariaDb(u"Nom de base refusé : \"%1\"."_s.arg(NomBase));
    TFichierOptions options(TexteFichierOptions(Compte));
    // The target is replaced only by commit(): an exception before it discards the temporary file
    // and keeps an earlier backup intact.
    QSaveFile sortie(Fichier);
    if (!sortie.open(QIODevice::WriteOnly))
        throw ESauvegardeMariaDb(u"Fichier \"%1\" impossible à créer : %2"_s.arg(Fichier, sortie.errorString()));
    // A single transaction gives one consistent view of transactional tables without locking out
    // other sessions, and binary columns are written as hexadecimal text.
    QProcess dump;
    // "--" ends the options: the base's name is never read as one.
    Demarrer(dump, u"mariadb-dump"_s,
             {options.Argument(), u"--single-transaction"_s, u"--skip-lock-tables"_s, u"--routines"_s, u"--events"_s,
              u"--hex-blob"_s, u"--"_s, NomBase});
    dump.closeWriteChannel();
    TDeflateGzip gzip;
    // Goes on after the tool has ended while output is still buffered.
    while (dump.state() == QProcess::Running || dump.bytesAvailable() > 0) {
        // The wait can fail because the tool ended, yet leave bytes behind; hence the second look
        // before giving up.
        if (dump.bytesAvailable() == 0 && !dump.waitForReadyRead(-1) && dump.bytesAvailable() == 0)
            break;
        gzip.Ecrire(sortie, dump.read(TailleBloc * 4), false);
    }
    // Must come before the stream is closed and the file committed, so that a failed dump never
    // replaces the target.
    Terminer(dump, u"mariadb-dump"_s);
    // Takes what arrived during the final wait and writes the gzip trailer.
    gzip.Ecrire(sortie, dump.readAllStandardOutput(), true);
    if (!sortie.commit())
        throw ESauvegardeMariaDb(u"Fichier \"%1\" impossible à écrire : %2"_s.arg(Fichier, sortie.errorString()));
}

void SauvegardeMariaDb::Restaurer(TQELConnexionMySQL& Maintenance, const TCompteMariaDb& Compte, const QString& NomBase,
                                  const QString& Fichier)
{
    if (!NomBaseAccepte(NomBase))
        throw ESauvegardeMariaDb(u"Nom de base refusé : \"%1\"."_s.arg(NomBase));
    if (!QFile::exists(Fichier))
        throw ESauvegardeMariaDb(u"Sauvegarde \"%1\" introuvable."_s.arg(Fichier));
    // The host the server sees this process from, for the temporary account.
    const QString hote = Maintenance.Lignes(u"SELECT SUBSTRING_INDEX(USER(), '@', -1)"_s).value(0).value(0);
    // 9 characters plus 12 random ones, so that two loads do not meet on the same account.
    const QString utilisateur = u"qel_rest_"_s + Aleatoire(6);
    const QString motDePasse = Aleatoire(24);
    // Two SQL arguments in one string, name and host, reused by the calls that make and drop the
    // account so that both mean the same one.
    const QString compte = Maintenance.Litteral(utilisateur) + u", "_s + Maintenance.Litteral(hote);
    // Stays outside the try: if the base already exists this fails, and the cleanup below must not
    // drop a base that was not made here.
    Maintenance.Executer(u"CREATE DATABASE `%1` CHARACTER SET utf8mb4"_s.arg(NomBase));
    // Turns true once the client has ended without error; until then the outer handler drops the
    // base.
    bool charge = false;
    try {
        // The administration base's procedures make and drop the account:
        // the maintenance login may execute them and create no account.
        Maintenance.Executer(u"CALL %1.creer_compte_restauration(%2, %3, %4)"_s.arg(
            BaseAdministration, Maintenance.Litteral(NomBase), compte, Maintenance.Litteral(motDePasse)));
        // Entered only once the account exists, so a failed creation does not lead to dropping it.
        try {
            TFichierOptions options(TexteFichierOptions({Compte.Hote, Compte.Port, utilisateur, motDePasse}, NomBase));
            QProcess client;
            // Binary mode: a "\0" in a value stays data, and the client's own
            // commands ("\!", "source") are not run from the dump; nor any
            // command reaching the file system (sandbox), nor LOAD DATA LOCAL.
            QStringList arguments{options.Argument(), u"--binary-mode"_s, u"--batch"_s, u"--local-infile=0"_s};
            // A client that does not know the option would refuse to start.
            if (BacASableConnu())
                arguments << u"--sandbox"_s;
            Demarrer(client, u"mariadb"_s, arguments);
            Envoyer(Fichier, NomBase, client);
            // Marks the end of the input; without it the client would wait for more and Terminer
            // would never return.
            client.closeWriteChannel();
            Terminer(client, u"mariadb"_s);
            charge = true;
        } catch (...) {
            // By now the unwinding has destroyed the QProcess, which kills a client still running,
            // so the account is no longer in use by it.
            Maintenance.Executer(u"CALL %1.supprimer_compte_restauration(%2)"_s.arg(BaseAdministration, compte));
            throw;
        }
        // If this fails after a complete load, the error is raised but the loaded base is kept,
        // since charge is true.
        Maintenance.Executer(u"CALL %1.supprimer_compte_restauration(%2)"_s.arg(BaseAdministration, compte));
    } catch (...) {
        if (!charge) {
            try {
                Maintenance.Executer(u"DROP DATABASE IF EXISTS `%1`"_s.arg(NomBase));
            } catch (const std::exception&) {
                // The first failure is the one to report.
            }
        }
        throw;
    }
}
