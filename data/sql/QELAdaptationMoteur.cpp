/*
 * Chooses the rewriting steps for each engine and fixes their order; the steps themselves are in
 * QELAdaptationSQL and its Jet2 companions. AdapterRequete and AdapterCondition are the entry
 * points, and both rewrite S in place. The order matters because a step may look for a form that
 * another one changes, and because literals must be read by the rules under which they are written
 * at that moment. On MySQL, SELECT statements finally pass through AliaserColonnes.
 */
#include "data/sql/QELAdaptationMoteur.h"

#include "data/sql/QELAdaptationSQL.h"
#include "foundation/runtime/SysUtils.h"

#include <QList>

#include <algorithm>

void QELAdaptationMoteur::AdapterRequeteJet(QString& S)
{
    QELAdaptationSQL::RemplacerConditionLike(S, false);
    QELAdaptationSQL::RemplacerConcat(S);
    QELAdaptationSQL::RemplacerConditionNull(S);
}

// With true, the LIKE step also drops the square brackets found in patterns.
void QELAdaptationMoteur::AdapterRequeteSQLite(QString& S)
{
    QELAdaptationSQL::RemplacerConditionLike(S, true);
    QELAdaptationSQL::RemplacerConditionNull(S);
}

// RemplacerMid must come before RemplacerConcatenation, as it recognises MID by the character
// before it. CONCAT(a,MID(b,1,2)) becomes CONCAT(a,SUBSTR(b,1,2)), then (a||SUBSTR(b,1,2)); the
// other way round the comma before MID would already be gone.
void QELAdaptationMoteur::ReglesSQLite(QString& S)
{
    Jet2SQLite::AdapterTypesColonnes(S);
    Jet2SQLite::RemplacerFonctionsDate(S);
    Jet2SQLite::RemplacerMid(S);
    Jet2SQLite::RemplacerConcatenation(S);
    Jet2SQLite::RetirerEtoileDelete(S);
    Jet2SQLite::RetirerTableDropIndex(S);
    Jet2SQLite::RemplacerBooleens(S);
}

void QELAdaptationMoteur::AdapterRequeteMySQL(QString& S, bool Transformer, bool GestionCaractereEchappement)
{
    if (Transformer)
        Jet2MySQL::Transformer(S);
    // Comes after the Jet chain, whose LIKE step reads literals by Jet's rules and would misjudge
    // where a literal with added backslashes ends. AliaserColonnes comes later still and reads
    // them by MySQL's rules.
    if (GestionCaractereEchappement)
        Jet2MySQL::GererCaractereEchappement(S);
    if (QELTexteSQL::ExtraireOrdre(Trim(S)) == u"SELECT")
        AliaserColonnes(S);
}

void QELAdaptationMoteur::AdapterRequete(TMoteurSQL Moteur, QString& S)
{
    switch (Moteur) {
    case TMoteurSQL::Access: AdapterRequeteJet(S); break;
    case TMoteurSQL::SQLite:
        // The program writes its string literals in double quotes, which
        // SQLite would read as a column name when such a column exists.
        Jet2SQLite::RemplacerGuillemets(S);
        AdapterRequeteSQLite(S);
        ReglesSQLite(S);
        // TOP is no SQLite word: without this a program's TOP never runs.
        Jet2SQLite::RemplacerTopEnLimit(S);
        break;
    case TMoteurSQL::MySQL: AdapterRequeteMySQL(S, true); break;
    }
}

// No step here converts LIKE wildcards, so a star or a question mark in a key value stays as it
// is.
void QELAdaptationMoteur::AdapterCondition(TMoteurSQL Moteur, QString& S)
{
    switch (Moteur) {
    case TMoteurSQL::Access: QELAdaptationSQL::RemplacerConditionNull(S); break;
    case TMoteurSQL::SQLite:
        Jet2SQLite::RemplacerGuillemets(S);
        QELAdaptationSQL::RemplacerConditionNull(S);
        ReglesSQLite(S);
        Jet2SQLite::RemplacerTopEnLimit(S);
        break;
    case TMoteurSQL::MySQL:
        // The values of these statements come escaped for MySQL.
        S = Trim(S);
        // Each step is told to read MySQL literals: in 'l\'eau' the escaped quote must not end the
        // literal. The escaping step is absent because it would double the backslashes already
        // there.
        QELAdaptationSQL::RemplacerConditionNull(S, TLitteraux::MySQL);
        Jet2MySQL::RetirerCrochets(S, TLitteraux::MySQL);
        Jet2MySQL::RemplacerEgalBooleens(S, TLitteraux::MySQL);
        Jet2MySQL::RemplacerDateSerial(S, TLitteraux::MySQL);
        // The literal of a time-only value is a TIMESERIAL call, which
        // MySQL does not know.
        Jet2MySQL::RemplacerTimeSerial(S, TLitteraux::MySQL);
        break;
    }
}

// Expects a SELECT, which AdapterRequeteMySQL has checked: the first word is dropped and written
// again as SELECT. Without a FROM, or without a dot in the column list, S is left untouched.
void QELAdaptationMoteur::AliaserColonnes(QString& S)
{
    QString texte = Trim(S);
    int parentheses = 0;
    // Opening parentheses are counted so that the rebuilt statement gets the same number back.
    while (texte.startsWith(u'(')) {
        texte = Trim(texte.mid(1));
        ++parentheses;
    }
    const qsizetype blanc = texte.indexOf(u' ');
    texte = blanc < 0 ? QString() : texte.mid(blanc + 1);
    const qsizetype from = QELTexteSQL::Chercher(texte, QStringLiteral(" FROM "), 0, true, TLitteraux::MySQL);
    QString liste = Trim(from < 0 ? QString() : texte.left(from));
    const QString reste = Trim(from < 0 ? QString() : texte.mid(from));
    if (!liste.contains(u'.'))
        return;

    struct TCandidat
    {
        QString Texte;
        QString Colonne;
        qsizetype Fin; // 0-based index where the alias goes
    };
    QList<TCandidat> candidats;
    int profondeur = 0;
    bool fonction = false;
    qsizetype debut = 0;
    TLecteurLitteraux lecteur(liste, TLitteraux::MySQL);
    for (qsizetype i = 0; i < liste.size(); ++i) {
        const QChar c = liste.at(i);
        const bool dedans = lecteur.Lire(i);
        if (!dedans && c == u'(') {
            ++profondeur;
            fonction = true;
        } else if (!dedans && c == u')')
            --profondeur;
        const bool dernier = i == liste.size() - 1;
        // A comma ends an item, and so does the end of the list; commas inside parentheses are set
        // aside by the depth test that follows.
        const bool finElement = (!dedans && c == u',') || (dernier && c != u'(' && c != u')');
        if (!finElement || profondeur != 0)
            continue;
        if (fonction) {
            // A function's item is not taken; the next item starts with it.
            fonction = false;
            continue;
        }
        const bool virgule = !dernier || c == u',';
        QString element = liste.mid(debut, (virgule ? i : i + 1) - debut);
        element.remove(u',');
        element = Trim(element);
        // Only plain names get an alias: the alias is a literal made of the
        // item's text, which must not carry a literal's quotes or escapes.
        const bool nom = std::none_of(element.cbegin(), element.cend(),
                                      [](QChar c) { return QELTexteSQL::EstQuote(c) || c == u'\\'; });
        if (nom && element.contains(u'.')
            && QELTexteSQL::Chercher(element, QStringLiteral(" AS "), 0, true, TLitteraux::MySQL) < 0
            && !element.contains(u'*'))
            candidats.append({element, UpperCase(element.mid(element.indexOf(u'.') + 1)), virgule ? i : i + 1});
        debut = i + 1;
    }

    // Only names that occur at least twice keep their place here. In "A.ID, B.ID, A.NOM" both ID
    // columns are retained and NOM is not.
    QList<TCandidat> retenus;
    for (const TCandidat& c : candidats) {
        int memes = 0;
        for (const TCandidat& d : candidats)
            memes += d.Colonne == c.Colonne ? 1 : 0;
        if (memes > 1)
            retenus.append(c);
    }
    // The Fin positions refer to the list before any insertion, so each alias shifts the following
    // ones. For "A.ID, B.ID" the first alias, of 10 characters, goes in at 4; the second, due at
    // 10, goes in at 20. This relies on the candidates being in text order.
    qsizetype decalage = 0;
    for (const TCandidat& c : retenus) {
        const QString alias = QStringLiteral(" AS ") + QuotedStr(c.Texte);
        liste.insert(c.Fin + decalage, alias);
        decalage += alias.size();
    }
    S = QString(parentheses, u'(') + QStringLiteral("SELECT ") + liste + u' ' + reste;
}
