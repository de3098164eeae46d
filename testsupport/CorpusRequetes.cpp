/*
 * Loads two text fixtures from data/tests: a corpus with one statement per line, and a schema
 * script cut into single statements. In the corpus, lines starting with "!mariadb:" or "!sqlite:"
 * describe the statement line that follows them, so their order in the file matters.
 */
#include "testsupport/CorpusRequetes.h"
#include "testsupport/RepertoireSource.h"

#include <QFile>

#include <stdexcept>

namespace qeltest {

namespace {

QStringList LireLignes(const QString& Nom)
{
    QFile f(RepertoireSource() + QStringLiteral("/data/tests/") + Nom);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("fichier de test introuvable : " + f.fileName().toStdString());
    return QString::fromUtf8(f.readAll()).split(u'\n');
}

} // namespace

QList<TRequeteCorpus> ChargerCorpusRequetes()
{
    QList<TRequeteCorpus> r;
    TRequeteCorpus courante;
    const QStringList lignes = LireLignes(QStringLiteral("corpus-requetes.txt"));
    for (int i = 0; i < lignes.size(); ++i) {
        const QString& ligne = lignes.at(i);
        if (ligne.trimmed().isEmpty() || ligne.startsWith(u'#'))
            continue;
        if (ligne.startsWith(QStringLiteral("!mariadb:")))
            courante.RaisonMariaDb = ligne.mid(9).trimmed();
        else if (ligne.startsWith(QStringLiteral("!sqlite:")))
            courante.RaisonSQLite = ligne.mid(8).trimmed();
        else {
            // Numbered from 1 as in a text editor, with comments and blank lines counted.
            courante.Ligne = i + 1;
            courante.Texte = ligne;
            // A statement fills one line, so its line breaks are written as the four characters
            // \r\n and restored here.
            courante.Texte.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
            // True for "sELECT", false for "SELECT" or "select".
            courante.Generee = ligne.size() > 1 && ligne.at(0).isLower() && ligne.at(1).isUpper();
            r.append(courante);
            // Starts afresh, so that one statement's reasons do not carry over to the next.
            courante = TRequeteCorpus();
        }
    }
    return r;
}

QStringList ChargerSchemaCorpus()
{
    QStringList r;
    QString instruction;
    for (const QString& ligne : LireLignes(QStringLiteral("corpus-schema.sql"))) {
        if (ligne.startsWith(QStringLiteral("--")) || ligne.trimmed().isEmpty())
            continue;
        instruction += ligne + u'\n';
        if (ligne.trimmed().endsWith(u';')) {
            // Only a ";" at the end of a line closes a statement; "a; b;" on one line stays whole,
            // and loses just the last ";".
            r << instruction.trimmed().chopped(1);
            instruction.clear();
        }
    }
    return r;
}

} // namespace qeltest
