/*
 * Seals a PDF by running an external program on a private copy, then writes the result back over
 * the original. Settings are read again at each use, except the client's folder, which is kept in
 * a variable that SignatureDisponible, RepertoireClient and Finaliser share under one mutex.
 * ScellerDocumentPDF prepares the copy and its password file, finds the client, runs it and
 * touches the original only as its last step. The failures it detects end in Echec, which throws.
 */
#include "reports/output/SignOriel.h"

#include "data/bdd/CryptageMotDePasse.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QELLog.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/process/QELExecuter.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// Guards RepertoireClientMemorise. The mutex is not recursive, so the methods that take it must
// not call one another while holding it.
QMutex VerrouClient;
QString RepertoireClientMemorise;

QString LireTexte(const QString& Nom)
{
    try {
        // A read that throws is logged and becomes empty text, so callers treat an unreadable
        // setting as a missing one: session 1, the default key, or no client.
        return QELRegistre::LireValeur(HKEY_CURRENT_USER, QELSignOriel::CleClient, Nom).toString().trimmed();
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(QStringLiteral("Signature : lecture de \"%1\" impossible : %2").arg(Nom, MessageDe(e)));
        return QString();
    }
}

// Marked noreturn because the checks in ScellerDocumentPDF rely on it to stop there, without a
// return of their own.
[[noreturn]] void Echec(const QString& Fichier)
{
    throw EGestionQELSignOriel(QELSignOriel::LibelleProduit
                               + QStringLiteral(" : erreur lors de la procédure de certification du fichier \"%1\"")
                                     .arg(ExtractFileName(Fichier)));
}

// The password file beside the copy: created for this user alone.
bool EcrireFichierMotDePasse(const QString& Chemin, const QString& NomPDF, const QString& MotDePasseCrypte)
{
    QFile f(Chemin);
    // NewOnly refuses a file that already exists, and the permissions apply at creation, so the
    // file is never readable by others, even briefly.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // The entry is keyed by the PDF's file name: "bail.pdf" gives a line starting with
    // "DOC_bail.pdf=".
    const QByteArray texte =
        QStringLiteral("[MDPDOC]\r\nDOC_%1=%2\r\n").arg(NomPDF, MotDePasseCrypte).toUtf8();
    // A short write counts as a failure, and the flush brings out errors that buffering would hide
    // until the file is closed.
    return f.write(texte) == texte.size() && f.flush();
}

// The sealed copy over the original, through a temporary name beside it.
bool Remplacer(const QString& Copie, const QString& Original)
{
    QFile source(Copie);
    if (!QFileInfo(Copie).isFile() || !source.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes to a temporary file and renames it in commit; an early return drops that
    // file and leaves the original unchanged.
    QSaveFile cible(Original);
    if (!cible.open(QIODevice::WriteOnly))
        return false;
    QByteArray bloc;
    // Blocks of 1 << 20 = 1,048,576 bytes keep memory use bounded. An empty block means either the
    // end or a read error, hence the error test before the commit.
    while (!(bloc = source.read(1 << 20)).isEmpty())
        if (cible.write(bloc) != bloc.size())
            return false;
    return source.error() == QFileDevice::NoError && cible.commit();
}

} // namespace

bool QELSignOriel::SignatureDisponible()
{
    const QString rep = LireTexte(ValeurRepInstall);
    // An empty setting answers false but leaves a folder remembered earlier in place.
    if (rep.isEmpty())
        return false;
    QMutexLocker garde(&VerrouClient);
    RepertoireClientMemorise = rep;
    return true;
}

QString QELSignOriel::RepertoireClient()
{
    QMutexLocker garde(&VerrouClient);
    return RepertoireClientMemorise;
}

int QELSignOriel::ProchaineSession()
{
    bool ok = false;
    const int session = LireTexte(ValeurSession).toInt(&ok, 10);
    // A stored "41" gives 42; empty text or anything that is not a decimal number gives 1.
    return ok ? session + 1 : 1;
}

quint8 QELSignOriel::CleMotDePasse()
{
    bool ok = false;
    const int cle = LireTexte(ValeurCleMotDePasse).toInt(&ok, 10);
    // The range is checked before narrowing: 256 would otherwise wrap to 0, whereas here it gives
    // the default key.
    return ok && cle >= 0 && cle <= 255 ? quint8(cle) : CleMotDePasseParDefaut;
}

bool QELSignOriel::ScellerDocumentPDF(const QString& Fichier, const QString& MotDePasseProprietaire,
                                      const QString& MotDePasseUtilisateur)
{
    const QString original = PathToNative(Fichier);
    const QString motDePasse = MotDePasseProprietaire.isEmpty() && !MotDePasseUtilisateur.isEmpty()
        ? MotDePasseUtilisateur
        : MotDePasseProprietaire;
    const QString nom = QFileInfo(original).fileName();

    // Everything the client sees lives in this folder, removed on the way out.
    const QString base = RepertoireTemporaire().isEmpty() ? QDir::tempPath() + u'/' : RepertoireTemporaire();
    // The process's id in the name: each process knows which folders are its own.
    QTemporaryDir prive(base + QStringLiteral("scellement_%1_XXXXXX").arg(QCoreApplication::applicationPid()));
    if (!prive.isValid() || !QFileInfo(original).isFile()) {
        QELLog::SignalerSansEchec(QStringLiteral("Scellement de \"%1\" : dossier privé ou document indisponible").arg(nom));
        Echec(Fichier);
    }
    // The copy keeps the original's file name, since the password entry is keyed by that name.
    const QString copie = prive.filePath(nom);
    if (!QFile::copy(original, copie)
        || !EcrireFichierMotDePasse(prive.filePath(FichierMotDePasse), nom,
                                    CrypterMotDePasse(motDePasse, CleMotDePasse(), false))) {
        QELLog::SignalerSansEchec(QStringLiteral("Scellement de \"%1\" : copie privée impossible").arg(nom));
        Echec(Fichier);
    }

    // The settings are consulted only when no folder is remembered, so a folder changed during the
    // run is not picked up here until SignatureDisponible or Finaliser is called.
    if (RepertoireClient().isEmpty() && !SignatureDisponible()) {
        QELLog::SignalerSansEchec(QStringLiteral("Scellement de \"%1\" : aucun client de signature installé").arg(nom));
        Echec(Fichier);
    }
    const QString programme = QDir(PathToNative(RepertoireClient())).filePath(ExecutableClient);
    const QStringList arguments{QStringLiteral("-CHEMIN_REP=") + copie,
                                QStringLiteral("-SESSION=") + QString::number(ProchaineSession()),
                                QStringLiteral("-FORCE_CERTIF=1")};
    QELLog::Ecrire(QStringLiteral("ScellerDocumentPDF"), programme + u' ' + arguments.join(u' '));
    // Stays -1 when the launch throws, so that case is logged and then fails the exit code test
    // like a refusal by the client.
    int code = -1;
    try {
        code = QELExecuter::ExecDOS(programme, arguments, false, SW_SHOWNORMAL);
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(QStringLiteral("Scellement de \"%1\" : %2").arg(nom, MessageDe(e)));
    }
    if (code != 2)
        Echec(Fichier);
    // Must happen before the function returns: the sealed copy disappears with the private folder
    // when prive is destroyed.
    if (!Remplacer(copie, original)) {
        QELLog::SignalerSansEchec(QStringLiteral("Scellement de \"%1\" : le document scellé n'a pu remplacer l'original").arg(nom));
        Echec(Fichier);
    }
    return true;
}

void QELSignOriel::Finaliser()
{
    QMutexLocker garde(&VerrouClient);
    RepertoireClientMemorise.clear();
}
