/*
 * Drives SQL through an engine's rewriting chain and collects what fails. One check takes the
 * stored statements, the other builds statements around generated text values and compares the
 * value read back with the one put in. What depends on a real engine, preparing or reading a
 * statement, comes in as a callback. Exceptions of the Exception type become error text, so one
 * bad statement does not end the run.
 */
#include "data/tests/CorpusSQL.h"

#include "data/sql/QELAdaptationSQL.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/FieldType.h"
#include "foundation/text/QELValSQL.h"

#include <gtest/gtest.h>

#include <random>

namespace corpus {

// Erreur is written only when an exception is caught, so the caller must pass it in empty.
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
    // The loop runs one step past the end, and that step closes the last statement as a semicolon
    // would: "A;;B" gives "A" and "B", the blank piece being dropped.
    for (qsizetype i = 0; i <= Texte.size(); ++i) {
        // Lire comes before the semicolon test so that the reader is given every position in turn;
        // a position it reports as literal never cuts.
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
        QStringLiteral("'"),
        QStringLiteral("\""),
        QStringLiteral("\\"),
        QStringLiteral("\\'"),
        QStringLiteral("\\\""),
        QStringLiteral("''"),
        QStringLiteral("\"\""),
        QStringLiteral("\t"),
        QStringLiteral("\n"),
        QStringLiteral("\r\n"),
        QStringLiteral("é"),
        QStringLiteral("Ü"),
        QStringLiteral("ç"),
        QStringLiteral("€"),
        QStringLiteral("Œuvre"),
        QStringLiteral("naïve"),
        QStringLiteral(" FROM "),
        QStringLiteral(" WHERE "),
        QStringLiteral("= NULL"),
        QStringLiteral("<> NULL"),
        QStringLiteral(" LIKE "),
        QStringLiteral("*"),
        QStringLiteral("?"),
        QStringLiteral("[x]"),
        QStringLiteral("&"),
        QStringLiteral("CONCAT(a, b)"),
        QStringLiteral("iif("),
        QStringLiteral("= TRUE"),
        QStringLiteral("=FALSE"),
        QStringLiteral(", TRUE"),
        QStringLiteral("FALSE,"),
        QStringLiteral("DATESERIAL(2024,1,5)"),
        QStringLiteral("TIMESERIAL(8,5,0)"),
        QStringLiteral("DATEVALUE('1/2/2024')"),
        QStringLiteral(" MID(x, 1, 2)"),
        QStringLiteral("SELECT TOP 5 "),
        QStringLiteral("DELETE * "),
        QStringLiteral("LEN("),
        QStringLiteral(" COUNTER,"),
        QStringLiteral(";"),
        QStringLiteral("  "),
        QStringLiteral("C:\\Paie\\"),
        QStringLiteral("%"),
        QStringLiteral("_"),
    };
    // The fixed seed makes a failing value reproducible. The mapping done by
    // uniform_int_distribution is left to the standard library, so another library may give other
    // mixtures.
    std::mt19937 alea(20240531u);
    std::uniform_int_distribution<int> nombre(1, 6);
    std::uniform_int_distribution<qsizetype> choix(0, morceaux.size() - 1);
    QStringList r = morceaux; // each piece alone first
    // Adds 150 mixtures of one to six pieces to the 44 single ones, 194 values in all. Gluing
    // creates neighbours that no piece has alone, such as a backslash before a doubled quote.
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
    // EchapperTexte supplies only the inner text, so the apostrophes are added here.
    return u'\'' + Jet2MySQL::EchapperTexte(Valeur) + u'\'';
}

std::string Apercu(const QString& Texte)
{
    QString t = Texte;
    // Control characters are made visible before the cut, so the limit of 300 counts the longer,
    // escaped text.
    t.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
    return (t.size() > 300 ? t.left(300) + QStringLiteral("...") : t).toStdString();
}

QStringList VerifierCorpus(TMoteurSQL Moteur, QString qeltest::TRequeteCorpus::*Raison,
                           const std::function<QString(const QString&)>& Preparer)
{
    const QList<qeltest::TRequeteCorpus> requetes = qeltest::ChargerCorpusRequetes();
    // Without this check an empty or truncated corpus would pass, since the loop would have little
    // or nothing to compare.
    EXPECT_GT(requetes.size(), 250);
    QStringList nonPreparees;
    for (const qeltest::TRequeteCorpus& r : requetes) {
        QString erreur;
        const QString adaptee = Adapter(Moteur, r, erreur);
        if (erreur.isEmpty())
            erreur = Preparer(adaptee);
        // The member pointer selects which engine's reason is read, so the same loop serves
        // several engines.
        const QString& raison = r.*Raison;
        if (raison.isEmpty())
            EXPECT_EQ(erreur, QString()) << "ligne " << r.Ligne << " : " << Apercu(r.Texte) << "\n  devient "
                                         << Apercu(adaptee);
        else {
            EXPECT_NE(erreur, QString()) << "ligne " << r.Ligne << " est préparée : la raison « "
                                         << raison.toStdString() << " » ne tient plus";
            // Passing both texts in one arg call keeps a "%" sequence inside the reason from being
            // taken as a placeholder.
            nonPreparees << QStringLiteral("  ligne %1 (%2) : %3").arg(r.Ligne).arg(raison, erreur);
        }
    }
    return nonPreparees;
}

QStringList VerifierLitteraux(const std::function<void(QString&)>& Chaine, const QList<TForme>& Formes,
                              const QStringList& Modeles, const std::function<QString(const QString&, QString&)>& Lire)
{
    QStringList echecs;
    for (const QString& valeur : ValeursGenerees())
        for (const TForme forme : Formes)
            for (const QString& modele : Modeles) {
                // arg replaces every %1 of the model and does not rescan the inserted text, so a
                // "%" in the value is harmless.
                QString s = modele.arg(forme(valeur));
                QString erreur;
                try {
                    Chaine(s);
                } catch (const Exception& e) {
                    erreur = e.Message();
                }
                const QString lu = erreur.isEmpty() ? Lire(s, erreur) : QString();
                if (!erreur.isEmpty() || lu != valeur)
                    echecs << QString::fromStdString(Apercu(s)) + QStringLiteral(" -> ")
                            + QString::fromStdString(Apercu(erreur.isEmpty() ? lu : erreur));
            }
    return echecs;
}

} // namespace corpus
