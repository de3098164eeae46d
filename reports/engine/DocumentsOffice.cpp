/*
 * Turns linked documents into pictures by way of a PDF, and reads the page margins of zipped Word
 * files. The picture functions go through TConversionOffice::PDF, which returns a kept conversion
 * or has Convertir make one, and then PremierePage renders page 1. Convertir runs
 * ConvertirSousAttente behind the wait window, where a lock file lets one process at a time use
 * the LibreOffice profile, and then trims the kept files. The time limit and the cache size are
 * shared by the whole process. Failures are raised through Echec, except in LireMargesWord, which
 * leaves the margins at 0.
 */
#include "reports/engine/DocumentsOffice.h"

#include "foundation/archive/QELZip.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QelAttente.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/engine/UtilitairesEditeur.h"
#include "reports/printers/ErreurMoteurImpression.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLockFile>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

// In milliseconds, one allowance for both the wait for the lock and the conversion itself.
int DelaiConversion = 120000;
qint64 TailleMaxCache = 256LL * 1024 * 1024;

[[noreturn]] void Echec(const QString& Texte)
{
    throw EMoteurImpression(ceAutreErreur, Texte);
}

QString DossierConversions()
{
    return QDir(RepertoireTemporaire()).filePath(QStringLiteral("ConversionsPDF"));
}

// One folder per version of a document.
QString Cle(const QFileInfo& Document)
{
    // Line feeds keep the three parts apart. Saving the document changes its time or size and so
    // its key; the folder of the former version stays until LimiterCache removes it.
    const QByteArray cle = Document.absoluteFilePath().toUtf8() + '\n' +
                           QByteArray::number(Document.lastModified().toMSecsSinceEpoch()) + '\n' +
                           QByteArray::number(Document.size());
    return QString::fromLatin1(QCryptographicHash::hash(cle, QCryptographicHash::Sha256).toHex().left(32));
}

// Searched again at each call; empty when the program is not on the PATH.
QString Soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Workbooks are recalculated as they load, as Excel does before it prints:
// LibreOffice's default keeps the values the file last saved. The setting
// goes into the private profile, written before LibreOffice first makes it
// or added to the one it made.
void PreparerProfil(const QString& Profil)
{
    static const QByteArray Reglages =
        "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
        "oor:op=\"fuse\"><value>0</value></prop></item>\n"
        "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"ODFRecalcMode\" "
        "oor:op=\"fuse\"><value>0</value></prop></item>\n";
    const QString chemin = QDir(Profil).filePath(QStringLiteral("user/registrymodifications.xcu"));
    QFile f(chemin);
    QByteArray contenu;
    // A profile not yet made leaves the content empty, which leads to the branch that writes a
    // whole new file.
    if (f.open(QIODevice::ReadOnly))
        contenu = f.readAll();
    f.close();
    // The two settings are written together, so finding the first is enough. A value already there
    // is left as it is.
    if (contenu.contains("OOXMLRecalcMode"))
        return;
    // The settings must stand inside the root element, so they go just before its closing tag.
    const qsizetype fin = contenu.lastIndexOf("</oor:items>");
    if (fin < 0)
        contenu = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
                  "xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n" +
                  Reglages + "</oor:items>\n";
    else
        contenu.insert(fin, Reglages);
    QDir().mkpath(QFileInfo(chemin).path());
    // QSaveFile replaces the file only at commit, so a failed write leaves the former profile
    // settings whole.
    QSaveFile sortie(chemin);
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(contenu) != contenu.size() || !sortie.commit())
        Echec(QStringLiteral("Profil LibreOffice impossible à préparer : \"%1\"").arg(chemin));
}

// Polls Fait every 50 ms until it holds, the wait window kept alive (its
// bar shows the time spent against the limit): false when the user
// cancelled or the deadline passed, Annule telling which.
bool Attendre(IProgressionAttente& P, const QDeadlineTimer& Fin, const QElapsedTimer& Debut,
              const std::function<bool()>& Fait, bool& Annule)
{
    // The loop has no pause of its own: Fait must wait about 50 ms itself, as tryLock(50) and
    // waitForFinished(50) do. Fait is tested first, so work that is done counts as done even if
    // the deadline has just passed.
    while (!Fait()) {
        // Whole seconds, the unit of ValeurMax in Convertir: 3700 ms shows as 3.
        P.SetPosition(static_cast<int>(Debut.elapsed() / 1000));
        if (P.ValeurBoutonAnnuler()) {
            Annule = true;
            return false;
        }
        if (Fin.hasExpired())
            return false;
    }
    return true;
}

// soffice is a launcher that starts the office process: both run in a
// process group of their own, which goes whole on timeout or cancel.
class TProcessusLibreOffice
{
public:
    TProcessusLibreOffice()
    {
        FProcessus.setProcessChannelMode(QProcess::MergedChannels);
        // Runs in the child between fork and exec, where only async-signal-safe calls are allowed.
        // The child becomes leader of a new group whose number is its own pid, which is what lets
        // Arreter signal the group.
        FProcessus.setChildProcessModifier([] { ::setpgid(0, 0); });
    }
    // Covers the exits by exception, so that no office process outlives the conversion.
    ~TProcessusLibreOffice() { Arreter(); }
    QProcess& Processus() { return FProcessus; }
    void Arreter()
    {
        // The pid is 0 when nothing runs, and kill with 0 would signal this program's own group;
        // hence the test. A negative number addresses the group, launcher and office process
        // together.
        const qint64 pid = FProcessus.processId();
        if (pid > 0)
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        if (FProcessus.state() != QProcess::NotRunning) {
            // The wait lets QProcess collect the ended child before it is destroyed.
            FProcessus.kill();
            FProcessus.waitForFinished(5000);
        }
    }

private:
    QProcess FProcessus;
};

// The order matters: take the lock, look again for the result, prepare the profile, convert, then
// move the file into place. The lock is held until the function returns, so two processes never
// write or use the profile together.
QString ConvertirSousAttente(const QFileInfo& Document, const QString& Cible, const QString& Soffice,
                             IProgressionAttente& P)
{
    QElapsedTimer debut;
    debut.start();
    const QDeadlineTimer fin(DelaiConversion);
    bool annule = false;
    // Reads annule when called, after Attendre has set it, so a cancel is reported as such and not
    // as the timeout given in Raison.
    const auto arret = [&](const QString& Raison) {
        Echec(annule ? QStringLiteral("Conversion de \"%1\" annulée").arg(Document.filePath()) : Raison);
    };
    const QString profil = QDir(RepertoireTemporaire()).filePath(QStringLiteral("ProfilLibreOffice"));
    QLockFile verrou(profil + QStringLiteral(".lock"));
    // With 0, age alone never makes the lock stale. Qt's default of 30 seconds is shorter than a
    // conversion may take, and another process could then break a lock still in use.
    verrou.setStaleLockTime(0);
    if (!Attendre(
            P, fin, debut, [&] { return verrou.tryLock(50); }, annule))
        arret(QStringLiteral("LibreOffice est occupé : impossible de convertir \"%1\"").arg(Document.filePath()));
    if (QFile::exists(Cible)) // converted by another process meanwhile
        return Cible;
    PreparerProfil(profil);
    // Converted beside, then moved into place: a conversion cut short is
    // never taken for a finished one.
    QTemporaryDir sortie(QDir(DossierConversions()).filePath(QStringLiteral("conversion-XXXXXX")));
    if (!sortie.isValid())
        Echec(QStringLiteral("Dossier de conversion impossible à créer"));
    // Declared after the lock and the output folder, so destroyed before them: the processes are
    // gone before their folder is removed and the lock released.
    TProcessusLibreOffice libreOffice;
    QProcess& p = libreOffice.Processus();
    // LibreOffice expects the profile as a file URL, not as a path. The arguments are passed as a
    // list, so spaces in names need no quoting.
    p.start(Soffice,
            {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profil).toString(),
             QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
             QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), sortie.path(),
             Document.absoluteFilePath()});
    // Starting has its own limit of 10 seconds, during which the cancel button is not polled.
    if (!p.waitForStarted(10000))
        Echec(QStringLiteral("LibreOffice ne démarre pas : impossible de convertir \"%1\"").arg(Document.filePath()));
    if (!Attendre(
            P, fin, debut, [&] { return p.waitForFinished(50); }, annule)) {
        libreOffice.Arreter();
        arret(QStringLiteral("LibreOffice n'a pas converti \"%1\" dans le temps imparti").arg(Document.filePath()));
    }
    // LibreOffice names its output after the source without the last suffix: "bilan.v2.docx" gives
    // "bilan.v2.pdf", hence completeBaseName and not baseName.
    const QString produit = QDir(sortie.path()).filePath(Document.completeBaseName() + QStringLiteral(".pdf"));
    // The exit code is not enough, so the file must exist too. The channels are merged, so the
    // text quoted, at most 500 characters, includes the error output.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFile::exists(produit))
        Echec(QStringLiteral("LibreOffice n'a pas converti \"%1\" : %2")
                  .arg(Document.filePath(), QString::fromLocal8Bit(p.readAll()).trimmed().left(500)));
    // The key's folder is made only once there is a PDF to put in it. The output folder lies under
    // the same parent, so the move is a plain rename, and QFile::rename would refuse an existing
    // target.
    QDir().mkpath(QFileInfo(Cible).path());
    if (!QFile::rename(produit, Cible))
        Echec(QStringLiteral("Conversion de \"%1\" impossible à conserver").arg(Document.filePath()));
    return Cible;
}

// The kept conversions beyond the cache's size go, oldest first; Garder
// (the one just made) stays whatever its size.
void LimiterCache(const QString& Garder)
{
    struct TEntree
    {
        QString Dossier;
        QDateTime Date;
        qint64 Taille;
    };
    std::vector<TEntree> entrees;
    qint64 total = 0;
    const QDir racine(DossierConversions());
    for (const QFileInfo& d : racine.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QFileInfo pdf(QDir(d.absoluteFilePath()).filePath(QStringLiteral("document.pdf")));
        if (!pdf.isFile())
            continue; // a conversion under way
        entrees.push_back({d.absoluteFilePath(), pdf.lastModified(), pdf.size()});
        total += pdf.size();
    }
    // The date is that of the conversion, not of the last use: TConversionOffice::PDF does not
    // touch a file it finds.
    std::sort(entrees.begin(), entrees.end(), [](const TEntree& A, const TEntree& B) { return A.Date < B.Date; });
    const QString garder = QFileInfo(Garder).absolutePath();
    for (const TEntree& e : entrees) {
        // With a limit of 256 MiB and files of 100, 120 and 90, the last just made, the total is
        // 310: the 100 goes, 210 remain and the loop stops.
        if (total <= TailleMaxCache)
            break;
        if (e.Dossier == garder)
            continue;
        // A folder that cannot be removed still counts in the total, so the next oldest is tried
        // in its place.
        if (QDir(e.Dossier).removeRecursively())
            total -= e.Taille;
    }
}

QString Convertir(const QFileInfo& Document, const QString& Cible)
{
    const QString soffice = Soffice();
    if (soffice.isEmpty())
        Echec(TConversionOffice::TexteIndisponible(Document.filePath()));
    // Behind the wait window with its cancel button when called from the
    // GUI thread (the preview); the failure is raised here, as without it.
    TOptionsAttente options;
    options.Titre = QStringLiteral("Conversion du document");
    options.Texte = QStringLiteral("LibreOffice convertit \"%1\"...").arg(Document.fileName());
    // At least 1, so that a limit under a second still gives the bar a range.
    options.ValeurMax = std::max(1, DelaiConversion / 1000);
    options.AfficherBoutonAnnuler = true;
    QString resultat;
    std::exception_ptr erreur;
    QelAttente::Executer(options, [&](IProgressionAttente& P) {
        // The exception is carried out of the window's callback and raised again after Executer
        // returns, so the caller sees the original error.
        try {
            resultat = ConvertirSousAttente(Document, Cible, soffice, P);
        } catch (...) {
            erreur = std::current_exception();
        }
    });
    if (erreur)
        std::rethrow_exception(erreur);
    // ConvertirSousAttente returns a path or raises, so an empty result without an exception means
    // that the work did not run to its end.
    if (resultat.isEmpty())
        Echec(QStringLiteral("Conversion de \"%1\" annulée").arg(Document.filePath()));
    LimiterCache(resultat);
    return resultat;
}

// Decided by the extension alone, in lower case as Qt lists its formats; the content is not looked
// at.
bool EstImage(const QString& Fichier)
{
    const QByteArray extension = QFileInfo(Fichier).suffix().toLower().toLatin1();
    return !extension.isEmpty() && QImageReader::supportedImageFormats().contains(extension);
}

// The bounding box of what is not white.
QRect ZoneEncree(const QImage& Image)
{
    // The limits start reversed, so the first inked pixel sets all four: a single one at (3, 5)
    // gives a rectangle of 1 by 1. On a blank page droite stays -1 and the result is a null
    // rectangle.
    int gauche = Image.width(), haut = Image.height(), droite = -1, bas = -1;
    for (int y = 0; y < Image.height(); ++y) {
        // Reading the line as QRgb requires a 32-bit image, such as PremierePage returns. The mask
        // below leaves the alpha byte out of the comparison.
        const auto* ligne = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
        for (int x = 0; x < Image.width(); ++x)
            if ((ligne[x] & 0xFFFFFF) != 0xFFFFFF) {
                gauche = std::min(gauche, x);
                droite = std::max(droite, x);
                haut = std::min(haut, y);
                bas = std::max(bas, y);
            }
    }
    return droite < 0 ? QRect() : QRect(QPoint(gauche, haut), QPoint(droite, bas));
}

} // namespace

QString TConversionOffice::PDF(const QString& Fichier)
{
    const QFileInfo document(PathToNative(Fichier));
    if (!document.isFile())
        Echec(QStringLiteral("Document introuvable : \"%1\"").arg(Fichier));
    if (document.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0)
        return document.absoluteFilePath();
    const QString cible = QDir(DossierConversions()).filePath(Cle(document) + QStringLiteral("/document.pdf"));
    // No lock is needed to look: a file gets this name only by the final rename, when it is
    // complete.
    if (QFile::exists(cible))
        return cible;
    // QTemporaryDir does not create missing parents, so this folder must exist before
    // ConvertirSousAttente works in it.
    QDir().mkpath(DossierConversions());
    return Convertir(document, cible);
}

QString TConversionOffice::PDFTemporaire(const QString& Fichier)
{
    // An empty path would make QDir mean the current directory, and the copy would land there.
    if (RepertoireTemporaire().isEmpty())
        Echec(QStringLiteral("Aucun dossier temporaire pour convertir \"%1\"").arg(Fichier));
    const QString pdf = PDF(Fichier);
    const QString cible = QDir(RepertoireTemporaire())
                              .filePath(QFileInfo(PathToNative(Fichier)).completeBaseName() + QStringLiteral(".pdf"));
    // When the source is already this very file, removing the target below would delete the
    // document itself.
    if (QFileInfo(cible) == QFileInfo(pdf))
        return cible;
    // QFile::copy does not overwrite. Documents sharing a base name share the target: "bilan.docx"
    // and "bilan.xlsx" both give "bilan.pdf", and the later replaces the earlier.
    if (QFile::exists(cible) && !QFile::remove(cible))
        Echec(QStringLiteral("\"%1\" ne peut pas être remplacé").arg(cible));
    // The converter keeps its own copy for the pictures.
    if (!QFile::copy(pdf, cible))
        Echec(QStringLiteral("\"%1\" ne peut pas être écrit").arg(cible));
    return cible;
}

QImage TConversionOffice::PremierePage(const QString& Pdf, int Resolution)
{
    QPdfDocument document;
    if (document.load(Pdf) != QPdfDocument::Error::None || document.pageCount() < 1)
        Echec(QStringLiteral("PDF illisible : \"%1\"").arg(Pdf));
    const QSizeF points = document.pagePointSize(0);
    // Page sizes are in points, 72 to the inch: 595 by 842 at 96 per inch gives 793 by 1123
    // pixels. The minimum of 1 avoids a null image.
    const QSize taille(qMax(1, qRound(points.width() * Resolution / 72.0)),
                       qMax(1, qRound(points.height() * Resolution / 72.0)));
    QImage page(taille, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before the page is drawn over it.
    page.fill(Qt::white);
    QPainter p(&page);
    p.drawImage(0, 0, document.render(0, taille));
    return page;
}

bool TConversionOffice::Disponible()
{
    return !Soffice().isEmpty();
}

QString TConversionOffice::TexteIndisponible(const QString& Fichier)
{
    return QStringLiteral("LibreOffice (soffice) est introuvable : impossible de convertir \"%1\"").arg(Fichier);
}

void TConversionOffice::SetDelai(int Millisecondes)
{
    // Read when a conversion begins, so one under way keeps its limit.
    DelaiConversion = Millisecondes;
}

void TConversionOffice::SetTailleMaxCache(qint64 Octets)
{
    TailleMaxCache = Octets;
}

QImage OleEnBitmap(const QString& Fichier)
{
    // Pictures are read directly and so need no LibreOffice.
    if (EstImage(Fichier)) {
        QImage image(PathToNative(Fichier));
        if (image.isNull())
            Echec(QStringLiteral("Image illisible : \"%1\"").arg(Fichier));
        return image.convertToFormat(QImage::Format_RGB32);
    }
    return TConversionOffice::PremierePage(TConversionOffice::PDF(Fichier), ResolutionEcranX());
}

QImage WordEnBitmap(const QString& Fichier)
{
    return TConversionOffice::PremierePage(TConversionOffice::PDF(Fichier), ResolutionEcranX());
}

QImage FeuilleExcelEnImage(const QString& Classeur, bool PlageUtiliseeSeulement, QImage* Image)
{
    QImage page = TConversionOffice::PremierePage(TConversionOffice::PDF(Classeur), ResolutionEcranX());
    if (PlageUtiliseeSeulement) {
        const QRect zone = ZoneEncree(page);
        // A blank page has no inked zone and is kept whole.
        if (zone.isValid())
            page = page.copy(zone);
    }
    if (Image)
        *Image = page;
    return page;
}

void LireMargesWord(const QString& Fichier, int Resolution, TMargesWord& Marges)
{
    // Cleared first, so that each early return below leaves zeros rather than the caller's former
    // values.
    Marges = TMargesWord();
    const QString chemin = PathToNative(Fichier);
    if (!QFileInfo(chemin).isFile() || !QELZip::EstFichierZip(chemin))
        return;
    QTemporaryDir dossier(QDir(RepertoireTemporaire()).filePath(QStringLiteral("docx-XXXXXX")));
    if (!dossier.isValid() || !QELZip::ExtraireArchive(chemin, dossier.path()))
        return;
    QFile xml(QDir(dossier.path()).filePath(QStringLiteral("word/document.xml")));
    if (!xml.open(QIODevice::ReadOnly))
        return;
    // Twentieths of a point; the first section's settings are page 1's.
    QXmlStreamReader lecteur(&xml);
    while (!lecteur.atEnd()) {
        // name() leaves out the namespace prefix, so the element is found whichever prefix the
        // document uses.
        if (lecteur.readNext() != QXmlStreamReader::StartElement || lecteur.name() != QStringLiteral("pgMar"))
            continue;
        const QXmlStreamAttributes a = lecteur.attributes();
        const auto pixels = [&](const char* Nom) {
            // A left margin of 1440 is 72 points, one inch. The sign is dropped, a missing
            // attribute gives 0, and so does text that is not a number.
            for (const QXmlStreamAttribute& at : a)
                if (at.name() == QLatin1String(Nom))
                    return PointsEnPixels(Resolution, std::abs(at.value().toFloat()) / 20.0f);
            return 0;
        };
        Marges = {pixels("left"), pixels("right"), pixels("top"), pixels("bottom")};
        return;
    }
}
