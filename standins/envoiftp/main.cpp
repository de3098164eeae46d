// Stands in for the program that sends a backup archive to the customer
// assistance: "/APPLI=", "/RSCAB=", "/RSDOS=" and "/FICHIER=" switches, as
// the backup form starts it. "Sending" is copying the archive, under the
// firm's and the file's codes, into the folder QEL_ENVOIFTP_DOSSIER (by
// default "envoiftp" in the system's temporary folder); the status is 0
// when the copy is complete, 1 otherwise, with the reason on the error
// output.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

int Echec(const QString& Message)
{
    QTextStream(stderr) << "QELEnvoiFTP : " << Message << Qt::endl;
    return 1;
}

// Letters, digits, "-" and "_" of a code; anything else becomes "_", so
// that a code never leaves the folder.
QString NomSur(const QString& Code)
{
    QString r;
    for (const QChar c : Code)
        r += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' ? c : QChar(u'_');
    return r.isEmpty() ? QStringLiteral("_") : r;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString appli, cabinet, dossier, fichier;
    for (const QString& a : app.arguments().mid(1)) {
        const QString cle = a.section(u'=', 0, 0).toUpper();
        const QString valeur = a.section(u'=', 1);
        if (cle == QLatin1String("/APPLI"))
            appli = valeur;
        else if (cle == QLatin1String("/RSCAB"))
            cabinet = valeur;
        else if (cle == QLatin1String("/RSDOS"))
            dossier = valeur;
        else if (cle == QLatin1String("/FICHIER"))
            fichier = valeur;
        else
            return Echec(QStringLiteral("argument inconnu \"%1\"").arg(a));
    }
    if (appli.isEmpty() || fichier.isEmpty())
        return Echec(QStringLiteral("/APPLI= et /FICHIER= sont attendus"));
    const QFileInfo source(fichier);
    if (!source.isFile())
        return Echec(QStringLiteral("fichier \"%1\" introuvable").arg(fichier));
    QString cible = qEnvironmentVariable("QEL_ENVOIFTP_DOSSIER");
    if (cible.isEmpty())
        cible = QDir::temp().filePath(QStringLiteral("envoiftp"));
    if (!QDir().mkpath(cible))
        return Echec(QStringLiteral("dossier \"%1\" impossible à créer").arg(cible));
    QFile entree(fichier);
    if (!entree.open(QIODevice::ReadOnly))
        return Echec(entree.errorString());
    QSaveFile sortie(QDir(cible).filePath(NomSur(appli) + u'_' + NomSur(cabinet) + u'_' + NomSur(dossier) + u'_'
                                          + NomSur(source.completeBaseName()) + QStringLiteral(".aps")));
    if (!sortie.open(QIODevice::WriteOnly))
        return Echec(sortie.errorString());
    while (!entree.atEnd()) {
        const QByteArray bloc = entree.read(1 << 20);
        if (bloc.isEmpty() || sortie.write(bloc) != bloc.size())
            return Echec(QStringLiteral("copie interrompue : %1").arg(sortie.errorString()));
    }
    if (!sortie.commit())
        return Echec(sortie.errorString());
    return 0;
}
