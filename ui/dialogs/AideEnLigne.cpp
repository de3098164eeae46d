/*
 * Finds the help page of a window's reference and opens it in the browser. ChargerFichierReference
 * fills one state shared by the whole program with the folder and the lines of the reference file;
 * AppelAide searches those lines and appends the page found to the address from AdresseAide. Until
 * a load has brought in at least one line, AppelAide returns without a message.
 */
#include "ui/dialogs/AideEnLigne.h"

#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/Exception.h"

#include <QDesktopServices>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace {

struct TEtatAide
{
    QStringList References;
    QString Repertoire;
};

// Created at the first call, so it is ready whatever the order in which other static objects are
// initialised.
TEtatAide& Etat()
{
    static TEtatAide etat;
    return etat;
}

} // namespace

void TAideEnLigne::ChargerFichierReference(const QString& Repertoire)
{
    Etat().Repertoire = IncludeTrailingPathDelimiter(Repertoire);
    // Emptied before the file is opened: when the load fails, no lines of the previous folder
    // remain, although Repertoire already names the new one.
    Etat().References.clear();
    const QString fichier = Etat().Repertoire + QStringLiteral("QELAide.cor");
    QFile f(PathToNative(fichier));
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Impossible d'ouvrir le fichier \"%1\" : %2").arg(fichier, f.errorString()));
    Etat().References =
        QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

QString TAideEnLigne::GetRepertoireAide()
{
    if (!Etat().Repertoire.isEmpty())
        return Etat().Repertoire;
    return IncludeTrailingPathDelimiter(RepertoireApplication()) + QStringLiteral("Aide\\DSN");
}

int TAideEnLigne::GetFichierReferenceCount()
{
    return static_cast<int>(Etat().References.size());
}

QString TAideEnLigne::AdresseAide()
{
    QString hote = QELRegistre::Lire(HKEY_CURRENT_USER, QStringLiteral("Software\\VORNE-SELKA\\Global"),
                                     QStringLiteral("HoteAideEnLigne"));
    if (hote.isEmpty())
        hote = HoteParDefaut;
    // The suffix added below starts with a slash, so trailing ones are removed first, however many
    // there are.
    while (hote.endsWith(u'/'))
        hote.chop(1);
    return hote + QStringLiteral("/AideProd/DSN/");
}

void TAideEnLigne::AppelAide(const QString& Reference)
{
    const QStringList& references = Etat().References;
    if (references.isEmpty())
        return;
    // The first matching line wins, whatever the case of the key. The value starts after the first
    // "=", so "FEN=a.htm?x=1" gives "a.htm?x=1".
    auto valeur = [&](const QString& Cle) {
        for (const QString& ligne : references)
            if (SameText(ligne.section(u'=', 0, 0), Cle))
                return ligne.mid(ligne.indexOf(u'=') + 1);
        return QString();
    };
    QString page = Reference.contains(QStringLiteral(".htm"), Qt::CaseInsensitive) ? Reference : valeur(Reference);
    if (page.isEmpty())
        page = valeur(QStringLiteral("Default"));
    if (page.isEmpty()) {
        QelMessageDlg::Afficher(QStringLiteral("Aucune rubrique d'aide n'est associée à cette fenêtre !"),
                                mtInformation, mbOK);
        return;
    }
    // The page is a path of the site: its blanks and accents are encoded.
    QDesktopServices::openUrl(QUrl(AdresseAide() + QString::fromUtf8(QUrl::toPercentEncoding(page, "/#?=&."))));
}
