#include "data/tests/CorpusSQL.h"

#include "foundation/Exception.h"
#include "foundation/FieldType.h"
#include "foundation/QELValSQL.h"

#include <random>

namespace corpus {

QString Adapter(TMoteurSQL Moteur, const qeltest::TRequeteCorpus& Requete, QString& Erreur)
{
    try {
        return Requete.Generee ? QELAdaptationMoteur::Condition(Moteur, Requete.Texte)
                               : QELAdaptationMoteur::Requete(Moteur, Requete.Texte);
    } catch (const Exception& e) {
        Erreur = e.Message();
        return QString();
    }
}

QStringList Instructions(const QString& Texte, TLitteraux Mode)
{
    QStringList r;
    TLecteurLitteraux lecteur(Texte, Mode);
    qsizetype debut = 0;
    for (qsizetype i = 0; i <= Texte.size(); ++i) {
        if (i < Texte.size() && (lecteur.Lire(i) || Texte.at(i) != u';'))
            continue;
        const QString instruction = Texte.mid(debut, i - debut).trimmed();
        if (!instruction.isEmpty())
            r << instruction;
        debut = i + 1;
    }
    return r;
}

QStringList ValeursGenerees()
{
    const QStringList morceaux = {
        QStringLiteral("'"), QStringLiteral("\""), QStringLiteral("\\"), QStringLiteral("\\'"),
        QStringLiteral("\\\""), QStringLiteral("''"), QStringLiteral("\"\""), QStringLiteral("\t"),
        QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("é"), QStringLiteral("Ü"),
        QStringLiteral("ç"), QStringLiteral("€"), QStringLiteral("Œuvre"), QStringLiteral("naïve"),
        QStringLiteral(" FROM "), QStringLiteral(" WHERE "), QStringLiteral("= NULL"), QStringLiteral("<> NULL"),
        QStringLiteral(" LIKE "), QStringLiteral("*"), QStringLiteral("?"), QStringLiteral("[x]"),
        QStringLiteral("&"), QStringLiteral("CONCAT(a, b)"), QStringLiteral("iif("), QStringLiteral("= TRUE"),
        QStringLiteral("=FALSE"), QStringLiteral(", TRUE"), QStringLiteral("FALSE,"),
        QStringLiteral("DATESERIAL(2024,1,5)"), QStringLiteral("TIMESERIAL(8,5,0)"),
        QStringLiteral("DATEVALUE('1/2/2024')"), QStringLiteral(" MID(x, 1, 2)"), QStringLiteral("SELECT TOP 5 "),
        QStringLiteral("DELETE * "), QStringLiteral("LEN("), QStringLiteral(" COUNTER,"), QStringLiteral(";"),
        QStringLiteral("  "), QStringLiteral("C:\\Paie\\"), QStringLiteral("%"), QStringLiteral("_"),
    };
    std::mt19937 alea(20240531u);
    std::uniform_int_distribution<int> nombre(1, 6);
    std::uniform_int_distribution<qsizetype> choix(0, morceaux.size() - 1);
    QStringList r = morceaux; // each piece alone first
    for (int k = 0; k < 150; ++k) {
        QString v;
        for (int n = nombre(alea); n > 0; --n)
            v += morceaux.at(choix(alea));
        r << v;
    }
    return r;
}

QString LitteralGuillemets(const QString& Valeur)
{
    return QELValSQLJet::Texte(Valeur);
}

QString LitteralApostrophes(const QString& Valeur)
{
    return QELValSQL::ValeurChamp(ftString, Valeur);
}

QString LitteralMySQL(const QString& Valeur)
{
    QString r = QStringLiteral("'");
    for (QChar c : Valeur) {
        switch (c.unicode()) {
        case u'\'': r += QStringLiteral("\\'"); break;
        case u'"': r += QStringLiteral("\\\""); break;
        case u'\\': r += QStringLiteral("\\\\"); break;
        case u'\t': r += QStringLiteral("\\t"); break;
        case u'\n': r += QStringLiteral("\\n"); break;
        case u'\r': r += QStringLiteral("\\r"); break;
        case 0: r += QStringLiteral("\\0"); break;
        default: r += c;
        }
    }
    return r + u'\'';
}

std::string Apercu(const QString& Texte)
{
    QString t = Texte;
    t.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
    return (t.size() > 300 ? t.left(300) + QStringLiteral("...") : t).toStdString();
}

} // namespace corpus
