/*
 * Reads a file whole into memory, cuts its text into lines, and splits one such line into a rubric
 * code and a value. Lignes gets its bytes from Octets, so the size limit and the IOException apply
 * to it too. LireLigne works on a single line and reads no file.
 */
#include "dsn/bridge/standin/donnees/FichierDsnLu.h"

#include "bridge/runtime/ObjetNet.h"
#include "foundation/files/LectureSure.h"

#include <QRegularExpression>

QByteArray FichierDsnLu::Octets(const QString& Chemin, qint64 Taille)
{
    TOptionsLectureSure options;
    options.TailleMax = Taille;
    try {
        return LectureSure::Lire(Chemin, options);
    } catch (const Exception& e) {
        throw EExceptionNet(QStringLiteral("System.IO.IOException"),
                            QStringLiteral("Fichier illisible %1 : %2").arg(Chemin, e.Message()));
    }
}

QStringList FichierDsnLu::Lignes(const QString& Chemin)
{
    const QByteArray octets = Octets(Chemin);
    const QString texte =
        octets.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(octets.mid(3)) : QString::fromLatin1(octets);
    // CR LF stands first in the pattern so that the pair counts as one line end and not as two
    // with an empty line between.
    static const QRegularExpression finLigne(QStringLiteral("\r\n|\r|\n"));
    QStringList lignes = texte.split(finLigne);
    // Text that ends in a line end splits with an empty last piece: "a\r\n" gives "a" and "". One
    // piece at most is dropped, so earlier blank lines stay.
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    return lignes;
}

bool FichierDsnLu::LireLigne(const QString& Ligne, QString& Rubrique, QString& Valeur)
{
    static const QRegularExpression rubrique(QStringLiteral("^S\\d\\d\\.G\\d\\d\\.\\d\\d\\.\\d\\d\\d$"));
    const qsizetype virgule = Ligne.indexOf(u',');
    // The first comma is the separator, so a value may hold commas itself: "S21.G00.20.001,'a,b'"
    // gives the value a,b. The outputs are left untouched when the form is wrong.
    if (virgule < 0 || !rubrique.match(QStringView(Ligne).left(virgule)).hasMatch())
        return false;
    Rubrique = Ligne.left(virgule);
    Valeur = Ligne.mid(virgule + 1);
    if (Valeur.startsWith(u'\''))
        Valeur.remove(0, 1);
    if (Valeur.endsWith(u'\''))
        Valeur.chop(1);
    return true;
}
