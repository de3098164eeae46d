/*
 * Turns rows of cells into CSV bytes and saves them. Ecrire gets the bytes from Contenu, which
 * joins the rows through Ligne and picks one encoding for the whole text. The bytes are complete
 * before the target is opened.
 */
#include "foundation/files/EcritureCSV.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QSaveFile>

QString TEcritureCSV::Ligne(const QStringList& Cellules, QChar Separateur)
{
    QStringList champs;
    champs.reserve(Cellules.size());
    for (const QString& c : Cellules) {
        if (c.contains(Separateur) || c.contains(u'"') || c.contains(u'\n') || c.contains(u'\r')) {
            QString q = c;
            // Quotes are doubled before the outer pair is added, or that pair would be doubled
            // too: a"b becomes "a""b".
            q.replace(u'"', QStringLiteral("\"\""));
            champs << u'"' + q + u'"';
        } else {
            champs << c;
        }
    }
    return champs.join(Separateur);
}

bool TEcritureCSV::EstWindows1252(const QString& Texte)
{
    for (const QChar c : Texte) {
        // 0x80-0x9F are the C1 controls, which the code page does not hold
        // (its bytes there are other characters, or undefined).
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            return false;
    }
    // A character without a byte in the code page does not survive the round trip, so the texts
    // differ.
    return AnsiDecoder(AnsiEncoder(Texte)) == Texte;
}

QByteArray TEcritureCSV::Contenu(const QList<QStringList>& Lignes, TCodageCSV* Codage)
{
    QString texte;
    for (const QStringList& l : Lignes)
        texte += Ligne(l) + QStringLiteral("\r\n");
    const bool ansi = EstWindows1252(texte);
    if (Codage)
        *Codage = ansi ? TCodageCSV::Windows1252 : TCodageCSV::Utf8AvecBOM;
    return ansi ? AnsiEncoder(texte) : QByteArray("\xEF\xBB\xBF") + texte.toUtf8();
}

TCodageCSV TEcritureCSV::Ecrire(const QString& Fichier, const QList<QStringList>& Lignes)
{
    TCodageCSV codage = TCodageCSV::Windows1252;
    const QByteArray octets = Contenu(Lignes, &codage);
    QSaveFile sortie(Fichier);
    const auto echec = [&] {
        return Exception(
            QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2").arg(Fichier, sortie.errorString()));
    };
    if (!sortie.open(QIODevice::WriteOnly))
        throw echec();
    if (sortie.write(octets) != octets.size())
        throw echec();
    // Only commit puts the new content under the chosen name; leaving earlier by an exception
    // discards the temporary file.
    if (!sortie.commit())
        throw echec();
    return codage;
}
