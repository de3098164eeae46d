// The rewriting rules and chains, on text alone.
#include "data/sql/QELAdaptationMoteur.h"
#include "data/sql/QELAdaptationSQL.h"
#include "data/bdd/QELBdd.h"
#include "foundation/runtime/Exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TRegle = std::function<void(QString&)>;

// Wraps the whole statement chain of one engine as a rule. A case built on it checks how the rules
// work together, where a case naming a single function checks that rule alone. The engine is
// captured by value, so the rule stays valid after this call returns.
TRegle Requete(TMoteurSQL Moteur)
{
    return [Moteur](QString& S) { QELAdaptationMoteur::AdapterRequete(Moteur, S); };
}

// Same wrapping for the condition chain, which reads literals differently: for MySQL it takes text
// whose backslashes are already escaped and leaves 'C:\\' as it is, while the statement chain
// turns 'C:\' into 'C:\\'. A case moved from one to the other needs its input rewritten.
TRegle Condition(TMoteurSQL Moteur)
{
    return [Moteur](QString& S) { QELAdaptationMoteur::AdapterCondition(Moteur, S); };
}

// One rule, one input and the whole text it must give. Single rules and full chains fit the same
// table because both are held as a TRegle.
struct TCas
{
    const char* Nom;
    TRegle Regle;
    QString Entree;
    // Compared character for character, so doubled blanks count: "X = NULL" must give "X  IS NULL"
    // with two blanks.
    QString Attendu;
};

// Rules edit their argument in place, so the rule works on a copy and the untouched input can
// still be shown when the comparison fails.
void Verifier(const TCas& Cas)
{
    // The comparison below sits on the same line for all the cases; the trace is what tells which
    // one failed.
    SCOPED_TRACE(Cas.Nom);
    QString s = Cas.Entree;
    Cas.Regle(s);
    EXPECT_EQ(s, Cas.Attendu) << "entrée : " << Cas.Entree.toStdString();
}

// A statement the rule refuses, with its message (whole, or a part of it).
struct TRefus
{
    const char* Nom;
    TRegle Regle;
    QString Entree;
    QString Message;
    // Left out of a case, it stays false and the whole message is compared. True asks only that
    // the message contain Message.
    bool Partiel = false;
};

// Passes only if the rule raises an Exception with the expected message. A rule that returns
// normally is a failure, and the text it produced is shown. An exception of another type is not
// caught here and reaches the test framework.
void VerifierRefus(const TRefus& Cas)
{
    SCOPED_TRACE(Cas.Nom);
    QString s = Cas.Entree;
    try {
        Cas.Regle(s);
        ADD_FAILURE() << "aucune erreur, résultat : " << s.toStdString();
    } catch (const Exception& e) {
        if (Cas.Partiel)
            EXPECT_TRUE(e.Message().contains(Cas.Message)) << e.Message().toStdString();
        else
            EXPECT_EQ(e.Message(), Cas.Message);
    }
}

} // namespace

// The documented examples of the rewriting, each with the exact output text.
TEST(AdaptationSQL, ExemplesDonnentLeTexteAnnonce)
{
    // Some rows continue one another. DATEVALUE('31/12/2024') becomes DATESERIAL(2024,12,31),
    // which the full MySQL chain carries on to DATE('2024-12-31'). DATESERIAL with three integers
    // gives a date literal, unpadded for MySQL ('2024-1-5') and padded for SQLite ('2024-01-05
    // 00:00:00'); with columns the MySQL rule builds the text through CONCAT instead. In the first
    // row the closing semicolon has to go, since LIMIT 5 is added at the very end, after ORDER BY.
    // The lambdas fix the extra argument of rules that take one, so that they fit TRegle.
    const TCas cas[] = {
        {"MySQL: TOP, crochets, booléen, NULL, point-virgule", Requete(TMoteurSQL::MySQL),
         "SELECT TOP 5 [NOM], [PRENOM] FROM [SALARIE] WHERE [ACTIF] = TRUE AND [DATE_SORTIE] = NULL ORDER BY [NOM];",
         "SELECT NOM, PRENOM FROM SALARIE WHERE ACTIF = 1 AND DATE_SORTIE  IS NULL ORDER BY NOM LIMIT 5"},
        {"MySQL: LEN compte les caractères, pas les octets", Requete(TMoteurSQL::MySQL),
         "SELECT LEN(NOM) AS L FROM T WHERE LEN(PRENOM) = 5",
         "SELECT CHAR_LENGTH(NOM) AS L FROM T WHERE CHAR_LENGTH(PRENOM) = 5"},
        {"INSERT INTO ... SELECT TOP garde son TOP", QELAdaptationSQL::RemplacerTopEnLimit,
         "INSERT INTO T SELECT TOP 1 A FROM U", "INSERT INTO T SELECT TOP 1 A FROM U"},
        {"from en minuscules: TOP gardé", QELAdaptationSQL::RemplacerTopEnLimit, "select top 5 x from t",
         "select top 5 x from t"},
        // The first word ends at a blank outside the literals: the blanks of
        // a literal glued to it are its own.
        {"TOP: littéral collé au premier mot", QELAdaptationSQL::RemplacerTopEnLimit, "SELECT'a  b' TOP 3 X FROM T",
         "SELECT'a  b' X FROM T LIMIT 3"},
        {"NULL du SET gardé, NULL du WHERE réécrit", [](QString& S) { QELAdaptationSQL::RemplacerConditionNull(S); },
         "UPDATE T SET A = NULL WHERE B = NULL", "UPDATE T SET A = NULL WHERE B  IS NULL"},
        {"X = NULL donne deux blancs", [](QString& S) { QELAdaptationSQL::RemplacerConditionNull(S); },
         "SELECT A FROM T WHERE X = NULL", "SELECT A FROM T WHERE X  IS NULL"},
        {"LIKE apostrophes", [](QString& S) { QELAdaptationSQL::RemplacerConditionLike(S, false); },
         "SELECT A FROM T WHERE NOM LIKE 'DUP*' AND CODE LIKE 'A?B'",
         "SELECT A FROM T WHERE NOM LIKE 'DUP%' AND CODE LIKE 'A_B'"},
        {"LIKE guillemets", [](QString& S) { QELAdaptationSQL::RemplacerConditionLike(S, false); },
         "SELECT A FROM T WHERE NOM LIKE \"DUP*\" AND CODE LIKE \"A?B\"",
         "SELECT A FROM T WHERE NOM LIKE \"DUP%\" AND CODE LIKE \"A_B\""},
        {"LIKE [*] pour SQLite", [](QString& S) { QELAdaptationSQL::RemplacerConditionLike(S, true); },
         "SELECT A FROM T WHERE X LIKE '[*]A'", "SELECT A FROM T WHERE X LIKE '%A'"},
        {"LIKE [*] pour MySQL", Requete(TMoteurSQL::MySQL), "SELECT A FROM T WHERE X LIKE '[*]A'",
         "SELECT A FROM T WHERE X LIKE '[%]A'"},
        {"LIKE ('A*') en fin de requête", [](QString& S) { QELAdaptationSQL::RemplacerConditionLike(S, false); },
         "SELECT A FROM T WHERE X LIKE ('A*')", "SELECT A FROM T WHERE X LIKE ('A%')"},
        {"CONCAT pour Access", Requete(TMoteurSQL::Access), "SELECT CONCAT(NOM, ' ', PRENOM) FROM T",
         "SELECT (NOM& ' '& PRENOM) FROM T"},
        {"CONCAT pour SQLite", Requete(TMoteurSQL::SQLite), "SELECT CONCAT(NOM, ' ', PRENOM) FROM T",
         "SELECT (NOM|| ' '|| PRENOM) FROM T"},
        {"CONCAT: virgule d'un appel imbriqué gardée", QELAdaptationSQL::RemplacerConcat, "CONCAT(LEFT(A, 2), B)",
         "(LEFT(A, 2)& B)"},
        {"DATEVALUE", [](QString& S) { QELAdaptationSQL::RemplacerDateValue(S); }, "DATEVALUE('31/12/2024')",
         "DATESERIAL(2024,12,31)"},
        {"DATESERIAL entiers non complétés", [](QString& S) { Jet2MySQL::RemplacerDateSerial(S); },
         "DATESERIAL(2024, 1, 5)", "DATE('2024-1-5')"},
        {"DATESERIAL date zéro", [](QString& S) { Jet2MySQL::RemplacerDateSerial(S); }, "DATESERIAL(1899,12,30)",
         "DATE('0000-00-00')"},
        {"DATESERIAL sur colonnes", [](QString& S) { Jet2MySQL::RemplacerDateSerial(S); }, "DATESERIAL(A, M, 1)",
         "DATE(CONCAT(A, '-', M, '-', 1))"},
        {"MAX(DATESERIAL)", [](QString& S) { Jet2MySQL::RemplacerDateSerial(S); }, "MAX(DATESERIAL(A,M,1))",
         "DATE(MAX(DATE(CONCAT(A, '-', M, '-', 1))))"},
        {"TIMESERIAL MySQL", [](QString& S) { Jet2MySQL::RemplacerTimeSerial(S); }, "TIMESERIAL(8,5,0)",
         "'0-0-0 8:5:0'"},
        {"DATESERIAL SQLite complété", Jet2SQLite::RemplacerFonctionsDate, "DATESERIAL(2024,1,5)",
         "DATETIME('2024-01-05 00:00:00')"},
        // A valid time text (SQLite reads '8:5:0' as no time at all) on
        // the day the engine stores times alone.
        {"TIMESERIAL SQLite complété", Jet2SQLite::RemplacerFonctionsDate, "TIMESERIAL(8,5,0)",
         "DATETIME('1899-12-30 08:05:00')"},
        {"MySQL: barre oblique inverse échappée", Requete(TMoteurSQL::MySQL),
         "SELECT A FROM T WHERE CHEMIN = 'C:\\Dossier'", "SELECT A FROM T WHERE CHEMIN = 'C:\\\\Dossier'"},
        {"MySQL: apostrophe doublée gardée", Jet2MySQL::GererCaractereEchappement,
         "SELECT A FROM T WHERE NOM = 'L''Hôte'", "SELECT A FROM T WHERE NOM = 'L''Hôte'"},
        {"DELETE * MySQL", Requete(TMoteurSQL::MySQL), "DELETE * FROM T WHERE X = 1", "DELETE FROM T WHERE X = 1"},
        {"DELETE * SQLite", Requete(TMoteurSQL::SQLite), "DELETE * FROM T WHERE X = 1", "DELETE  FROM T WHERE X = 1"},
        {"DELETE * FROM T", Jet2MySQL::RetirerEtoileDelete, "DELETE * FROM T", "DELETE  FROM T"},
        {"DELETE T.* gardé", Jet2MySQL::RetirerEtoileDelete, "DELETE T.* FROM T", "DELETE T.* FROM T"},
        {"types de colonnes SQLite", Requete(TMoteurSQL::SQLite), "CREATE TABLE T (A COUNTER, B LONG, C MEMO, D DATE)",
         "CREATE TABLE T (A INTEGER, B INTEGER, C TEXT, D DATETIME)"},
        {"DROP INDEX ... ON", Requete(TMoteurSQL::SQLite), "DROP INDEX IX ON T", "DROP INDEX IX"},
        {"DROP INDEX ... ON [table]", Requete(TMoteurSQL::SQLite), "DROP INDEX [I X] ON [Ma table]",
         "DROP INDEX [I X]"},
        // Only that statement loses what follows ON.
        {"DROP INDEXI n'est pas DROP INDEX", Jet2SQLite::RetirerTableDropIndex, "DROP INDEXI X ON T",
         "DROP INDEXI X ON T"},
        {"DROP INDEX suivi d'autre chose", Jet2SQLite::RetirerTableDropIndex, "DROP INDEX IX ON T WHERE A = 'x'",
         "DROP INDEX IX ON T WHERE A = 'x'"},
        {"crochets dans un littéral gardés", [](QString& S) { Jet2MySQL::RetirerCrochets(S); }, "WHERE X = '[a]'",
         "WHERE X = '[a]'"},
        {"crochets retirés des noms", [](QString& S) { Jet2MySQL::RetirerCrochets(S); },
         "SELECT [T].[A]-[B] FROM [T]", "SELECT T.A-B FROM T"},
        // Taking a bracket away never joins two literals into one, nor two
        // signs into a comment.
        {"crochet entre deux littéraux", [](QString& S) { Jet2MySQL::RetirerCrochets(S); }, "WHERE X = \"a\"[\"b\"",
         "WHERE X = \"a\" \"b\""},
        {"crochet entre deux signes moins", [](QString& S) { Jet2MySQL::RetirerCrochets(S); }, "SELECT 1-[- 1] FROM T",
         "SELECT 1- - 1 FROM T"},
        {"alias des colonnes en double", [](QString& S) { QELAdaptationMoteur::AdapterRequeteMySQL(S, false); },
         "SELECT S.ID, E.ID, S.NOM FROM S, E", "SELECT S.ID AS 'S.ID', E.ID AS 'E.ID', S.NOM FROM S, E"},
        {"pas d'alias sans nom en double", [](QString& S) { QELAdaptationMoteur::AdapterRequeteMySQL(S, false); },
         "SELECT A.CODE, B.NOM FROM A, B", "SELECT A.CODE, B.NOM FROM A, B"},
        {"pas d'alias pour un seul élément retenu",
         [](QString& S) { QELAdaptationMoteur::AdapterRequeteMySQL(S, false); }, "SELECT COUNT(A.X), B.X FROM A, B",
         "SELECT COUNT(A.X), B.X FROM A, B"},
        {"alias: noms comparés en majuscules", [](QString& S) { QELAdaptationMoteur::AdapterRequeteMySQL(S, false); },
         "SELECT A.X, B.x FROM A, B", "SELECT A.X AS 'A.X', B.x AS 'B.x' FROM A, B"},
        {"alias: parenthèses de tête gardées", [](QString& S) { QELAdaptationMoteur::AdapterRequeteMySQL(S, false); },
         "((SELECT A.X, B.X FROM A, B))", "((SELECT A.X AS 'A.X', B.X AS 'B.X' FROM A, B))"},
    };
    // The alias rows rest on a count of column names: S.ID and E.ID share ID, so both get an
    // alias, while S.NOM is alone and stays bare. Names are compared without regard to case, so
    // A.X and B.x collide. COUNT(A.X) is not a plain column, which leaves B.X alone and without an
    // alias. The table runs to its end even after a failure, because the checks used do not stop
    // the test.
    for (const TCas& c : cas)
        Verifier(c);
}

// Constructs a rule cannot translate must raise an error instead of passing through half
// rewritten.
TEST(AdaptationSQL, ReglesQuiEchouentDonnentLeurMessage)
{
    // Partiel is left out, so these messages are compared whole and changing their wording breaks
    // the test. The engines do not refuse the same things: DATESERIAL(A, M, 1) on columns is
    // refused for SQLite but accepted by the MySQL rule, while TIMESERIAL accepts nothing but
    // integers in the cases of both. MID(NOM, 2) is refused for want of its third argument, and
    // the unclosed 'A* is an error, not a pattern running to the end of the text.
    const TRefus cas[] = {
        {"MID à deux arguments", Requete(TMoteurSQL::SQLite), "SELECT MID(NOM, 2) FROM T",
         "Utilisation de la fonction MID sans paramètre non gérée !"},
        {"LIKE sans fermeture", Requete(TMoteurSQL::MySQL), "SELECT A FROM T WHERE X LIKE 'A*",
         "AdapterDeclarationLike: Caractère de fermeture pour la déclaration LIKE non trouvé !"},
        {"TIMESERIAL d'expressions MySQL", Requete(TMoteurSQL::MySQL), "SELECT TIMESERIAL(H + 1, 0, 0) FROM T",
         "Utilisation d'opérateurs dans la fonction TimeSerial non géré !"},
        {"TIMESERIAL d'expressions SQLite", Requete(TMoteurSQL::SQLite), "SELECT TIMESERIAL(H, 0, 0) FROM T",
         "Utilisation d'opérateurs dans la fonction TimeSerial non géré !"},
        {"DATESERIAL d'expressions SQLite", Requete(TMoteurSQL::SQLite), "SELECT DATESERIAL(A, M, 1) FROM T",
         "Utilisation d'opérateurs dans la fonction DateSerial non géré !"},
    };
    for (const TRefus& c : cas)
        VerifierRefus(c);
}

// Words that the rules look for, written inside literals, are data: every
// chain leaves them as they are (the MySQL chain only escapes them).
TEST(AdaptationSQL, MotsClesDansLesLitterauxIntacts)
{
    // Where a literal ends depends on the chain. In the MySQL condition chain \' does not close
    // it, so 'l\'[x] = NULL' is a single literal and only the later = NULL is rewritten; closing
    // it early would expose [x] and = NULL to the rules. In the statement chain a backslash is an
    // ordinary character: 'C:\' ends at its second apostrophe, then has its backslash doubled. For
    // SQLite, double quotes become apostrophes: a doubled quote inside turns into a single one and
    // an apostrophe is doubled, so "l'été ""chaud""" gives 'l''été "chaud"'.
    const TCas cas[] = {
        {"MySQL condition: = TRUE dans un littéral", Condition(TMoteurSQL::MySQL),
         "sELECT `A` FROM `T` WHERE `B` = 'x = TRUE' AND `C` = TRUE",
         "sELECT `A` FROM `T` WHERE `B` = 'x = TRUE' AND `C` = 1"},
        {"MySQL condition: littéral échappé pour MySQL", Condition(TMoteurSQL::MySQL),
         "sELECT `A` FROM `T` WHERE `B` = 'l\\'[x] = NULL' AND `C` = NULL",
         "sELECT `A` FROM `T` WHERE `B` = 'l\\'[x] = NULL' AND `C`  IS NULL"},
        {"MySQL condition: barre oblique inverse finale", Condition(TMoteurSQL::MySQL),
         "sELECT [A] FROM [T] WHERE [B] = 'C:\\\\' AND [C] = '[d]'",
         "sELECT A FROM T WHERE B = 'C:\\\\' AND C = '[d]'"},
        {"MySQL condition: TIMESERIAL d'une heure seule", Condition(TMoteurSQL::MySQL),
         "iNSERT INTO `H` (`A`) VALUES (TIMESERIAL(8,30,0))", "iNSERT INTO `H` (`A`) VALUES ('0-0-0 8:30:0')"},
        {"MySQL: littéral Jet finissant par une barre oblique", Requete(TMoteurSQL::MySQL),
         "SELECT [A] FROM [T] WHERE [B] = 'C:\\' AND [C] = '[d]'", "SELECT A FROM T WHERE B = 'C:\\\\' AND C = '[d]'"},
        {"MySQL: iif, TOP, CONCAT, DATESERIAL dans des littéraux", Requete(TMoteurSQL::MySQL),
         "SELECT iif(A = 1, 'iif(x)', ' TOP 3 ') FROM T WHERE B = 'DATESERIAL(1, 2, 3)' AND C = 'LEN(x)'",
         "SELECT if(A = 1, 'iif(x)', ' TOP 3 ') FROM T WHERE B = 'DATESERIAL(1, 2, 3)' AND C = 'LEN(x)'"},
        {"MySQL: TOP dans un littéral de la liste", Requete(TMoteurSQL::MySQL), "SELECT ' TOP 3 x' FROM T",
         "SELECT ' TOP 3 x' FROM T"},
        {"MySQL: espaces des littéraux gardés", Requete(TMoteurSQL::MySQL), "SELECT A  FROM T WHERE B = 'a  b'",
         "SELECT A FROM T WHERE B = 'a  b'"},
        {"SQLite: CONCAT, &, MID, TRUE dans des littéraux", Requete(TMoteurSQL::SQLite),
         "SELECT 'CONCAT(a, b) & c', ' MID(x,1,2)', 'TRUE, FALSE' FROM T WHERE A = 'x = TRUE'",
         "SELECT 'CONCAT(a, b) & c', ' MID(x,1,2)', 'TRUE, FALSE' FROM T WHERE A = 'x = TRUE'"},
        {"SQLite: guillemets en apostrophes", Requete(TMoteurSQL::SQLite),
         "SELECT A FROM T WHERE B = \"l'été \"\"chaud\"\"\" AND C = 'x'",
         "SELECT A FROM T WHERE B = 'l''été \"chaud\"' AND C = 'x'"},
        {"SQLite: LIKE guillemets", Requete(TMoteurSQL::SQLite), "SELECT A FROM T WHERE B LIKE \"D'*\"",
         "SELECT A FROM T WHERE B LIKE 'D''%'"},
        {"SQLite: types dans un littéral par défaut", Requete(TMoteurSQL::SQLite),
         "CREATE TABLE T (A LONG DEFAULT ' LONG,', B DATE)", "CREATE TABLE T (A INTEGER DEFAULT ' LONG,', B DATETIME)"},
        {"Access: seul le LIKE est converti", Requete(TMoteurSQL::Access),
         "SELECT A FROM T WHERE B LIKE 'a*' AND C = 'b*' AND D = 'CONCAT(x, y)'",
         "SELECT A FROM T WHERE B LIKE 'a%' AND C = 'b*' AND D = 'CONCAT(x, y)'"},
        {"LIKE: apostrophe doublée dans le motif",
         [](QString& S) { QELAdaptationSQL::RemplacerConditionLike(S, false); },
         "SELECT A FROM T WHERE B LIKE 'l''a*' AND C = 'x*'", "SELECT A FROM T WHERE B LIKE 'l''a%' AND C = 'x*'"},
        {"LIKE entre parenthèses: l'opérateur hors littéral gardé",
         [](QString& S) { QELAdaptationSQL::RemplacerConditionLike(S, false); },
         "SELECT A FROM T WHERE B LIKE ('a*' & X*2 & 'b?')", "SELECT A FROM T WHERE B LIKE ('a%' & X*2 & 'b_')"},
        {"LIKE dans un littéral", [](QString& S) { QELAdaptationSQL::RemplacerConditionLike(S, false); },
         "SELECT A FROM T WHERE B = 'x LIKE ' AND C = '*'", "SELECT A FROM T WHERE B = 'x LIKE ' AND C = '*'"},
    };
    // The LIKE rows mark how far that rule reaches. In ('a*' & X*2 & 'b?') the wildcards inside
    // the literals become % and _, but the star of X*2 is a multiplication and stays. A literal
    // compared with = keeps its star as well: 'b*' is unchanged beside LIKE 'a*', which becomes
    // 'a%'.
    for (const TCas& c : cas)
        Verifier(c);
}

// Words that only look like the keywords the rules rewrite.
TEST(AdaptationSQL, MotsVoisinsNonReecrits)
{
    // A keyword counts only as a whole word. NULLIF begins with NULL, TRUEVAL with TRUE, ISTRUE
    // ends with it, and GROUP_CONCAT ends with CONCAT; a plain text search would rewrite them all.
    // In DATE_DEB DATE the name stays and only the type becomes DATETIME, even when the name
    // directly follows a line break. The last row is a real rewriting: DISTINCT stays in place
    // while TOP 3 moves to the end as LIMIT 3.
    const TCas cas[] = {
        {"NULLIF après WHERE", [](QString& S) { QELAdaptationSQL::RemplacerConditionNull(S); },
         "SELECT A FROM T WHERE B = NULLIF(C, '')", "SELECT A FROM T WHERE B = NULLIF(C, '')"},
        {"GROUP_CONCAT SQLite", Requete(TMoteurSQL::SQLite), "SELECT GROUP_CONCAT(A, ',') FROM T",
         "SELECT GROUP_CONCAT(A, ',') FROM T"},
        {"colonne commençant par TRUE", Requete(TMoteurSQL::SQLite), "SELECT A FROM T WHERE B = TRUEVAL, ISTRUE, C",
         "SELECT A FROM T WHERE B = TRUEVAL, ISTRUE, C"},
        {"colonne commençant par un type en début de ligne", Requete(TMoteurSQL::SQLite),
         "CREATE TABLE T (\r\nDATE_DEB DATE,\r\nLONGUEUR LONG)",
         "CREATE TABLE T (\r\nDATE_DEB DATETIME,\r\nLONGUEUR INTEGER)"},
        {"DISTINCT avant TOP gardé", Requete(TMoteurSQL::MySQL), "SELECT DISTINCT TOP 3 A FROM T ORDER BY A",
         "SELECT DISTINCT A FROM T ORDER BY A LIMIT 3"},
    };
    for (const TCas& c : cas)
        Verifier(c);
}

// The statement and condition chains must agree here, so both rows have the same input and the
// same result. The brackets stay, as SQLite accepts them around names.
TEST(AdaptationSQL, SQLiteConvertitTopDansLesDeuxChaines)
{
    const TCas cas[] = {
        {"requête", Requete(TMoteurSQL::SQLite), "SELECT TOP 1 * FROM [T]", "SELECT * FROM [T] LIMIT 1"},
        {"condition", Condition(TMoteurSQL::SQLite), "SELECT TOP 1 * FROM [T]", "SELECT * FROM [T] LIMIT 1"},
    };
    for (const TCas& c : cas)
        Verifier(c);
}

// A time alone lies on 30/12/1899, where the SQLite engines store it and
// where the Access engine's TIMESERIAL puts it; parts carry over as in Jet.
TEST(AdaptationSQL, TimeSerialSQLiteEstSurLeJourZero)
{
    // Parts out of range carry into the next unit, and into the day if need be. 25 hours are 1
    // hour on the following day, 31/12/1899. 8 hours less 30 minutes are 450 minutes, so 07:30.
    // Minus 60 seconds from midnight goes back to 23:59:00 on 29/12/1899. Hours, minutes and
    // seconds are padded to two digits.
    const TCas cas[] = {
        {"heure normale", Jet2SQLite::RemplacerFonctionsDate, "TIMESERIAL(14, 5, 9)",
         "DATETIME('1899-12-30 14:05:09')"},
        {"minuit", Jet2SQLite::RemplacerFonctionsDate, "TIMESERIAL(0,0,0)", "DATETIME('1899-12-30 00:00:00')"},
        {"heures au-delà de 23", Jet2SQLite::RemplacerFonctionsDate, "TIMESERIAL(25,0,0)",
         "DATETIME('1899-12-31 01:00:00')"},
        {"minutes négatives", Jet2SQLite::RemplacerFonctionsDate, "TIMESERIAL(8,-30,0)",
         "DATETIME('1899-12-30 07:30:00')"},
        {"secondes négatives", Jet2SQLite::RemplacerFonctionsDate, "TIMESERIAL(0, 0, -60)",
         "DATETIME('1899-12-29 23:59:00')"},
    };
    for (const TCas& c : cas)
        Verifier(c);
}

// The first word of a statement comes back in capitals, whatever its case in the text.
TEST(AdaptationSQL, ExtraireOrdre)
{
    // Blanks, line breaks and opening parentheses before the word are passed over, so "  ((select
    // A FROM T))" gives SELECT. SHOW has nothing after it, so the word may also end with the text.
    // An empty statement gives an empty word, not an error.
    const struct
    {
        QString Requete;
        QString Ordre;
    } cas[] = {
        {"sELECT A FROM T", "SELECT"},
        {"  ((select A FROM T))", "SELECT"},
        {"\r\nDelete FROM T", "DELETE"},
        {"", ""},
        {"SHOW", "SHOW"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELBdd::ExtraireOrdre(c.Requete), c.Ordre) << c.Requete.toStdString();
}

// A literal is one token for every rule: a value cannot close a call, end a
// literal or become SQL, whatever it holds. Either the literal comes out as
// the same literal, or the statement is refused.
TEST(AdaptationSQL, UnLitteralResteUnLitteral)
{
    // In DATESERIAL("2020"", 1) OR (1", 1, 1) the doubled quote belongs to the literal, as do the
    // comma and parentheses after it. The call therefore has three arguments, the literal, 1 and
    // 1, and the CONCAT form carries the literal through whole. TOP followed by a literal is not
    // TOP followed by a number, so nothing moves to LIMIT. The literals "a.b'" and "c.b'" look
    // like two columns of the same name, yet only S.ID and E.ID get aliases.
    const TCas cas[] = {
        {"MySQL: DATESERIAL d'un littéral piège", Requete(TMoteurSQL::MySQL),
         "UPDATE T SET D = DATESERIAL(\"2020\"\", 1) OR (1\", 1, 1)",
         "UPDATE T SET D = DATE(CONCAT(\"2020\"\", 1) OR (1\", '-', 1, '-', 1))"},
        {"MySQL: TOP suivi d'un littéral", Requete(TMoteurSQL::MySQL),
         "SELECT TOP \"1 FROM T; DROP TABLE X; --\" FROM T", "SELECT TOP \"1 FROM T; DROP TABLE X; --\" FROM T"},
        {"MySQL: TOP collé à une virgule", Requete(TMoteurSQL::MySQL), "SELECT TOP 5,\"a b\" FROM T",
         "SELECT TOP 5,\"a b\" FROM T"},
        {"MySQL: alias jamais faits de littéraux", Requete(TMoteurSQL::MySQL),
         "SELECT \"a.b'\", \"c.b'\", S.ID, E.ID FROM S, E",
         "SELECT \"a.b\\'\", \"c.b\\'\", S.ID AS 'S.ID', E.ID AS 'E.ID' FROM S, E"},
        {"MySQL: DATESERIAL d'expressions entre parenthèses", Requete(TMoteurSQL::MySQL),
         "SELECT DATESERIAL(YEAR(D), 1, 1) FROM T", "SELECT DATE(CONCAT(YEAR(D), '-', 1, '-', 1)) FROM T"},
        {"MySQL: DATEVALUE", Requete(TMoteurSQL::MySQL), "SELECT A FROM T WHERE D = DATEVALUE(\" 31/12/2024 \")",
         "SELECT A FROM T WHERE D = DATE('2024-12-31')"},
        {"SQLite: MID d'un littéral à parenthèse", Requete(TMoteurSQL::SQLite), "SELECT MID(\"a ) b\", 1, 2) FROM T",
         "SELECT SUBSTR('a ) b',1,2) FROM T"},
        {"SQLite: MID d'un littéral qui contient mid(", Requete(TMoteurSQL::SQLite),
         "SELECT A FROM T WHERE B = MID(\"mid(\", 1, 2)", "SELECT A FROM T WHERE B = SUBSTR('mid(',1,2)"},
        {"SQLite: MID en casse mêlée", Requete(TMoteurSQL::SQLite), "SELECT (MiD(A,1,2)) FROM T",
         "SELECT (SUBSTR(A,1,2)) FROM T"},
        {"SQLite: mId suivi d'une virgule", Requete(TMoteurSQL::SQLite), "SELECT X,mId(A, 1, 2), Y FROM T",
         "SELECT X,SUBSTR(A,1,2), Y FROM T"},
        {"SQLite: littéraux accolés gardés distincts", Requete(TMoteurSQL::SQLite),
         "SELECT A FROM T WHERE B = 'x'\"\" AND C = \"\"'y' AND D = \"\"\"\"",
         "SELECT A FROM T WHERE B = 'x' '' AND C = '' 'y' AND D = '\"'"},
        {"SQLite: MID imbriqués", Requete(TMoteurSQL::SQLite), "SELECT MID(MID(A, 1, 4), 2, 2) FROM T",
         "SELECT SUBSTR(SUBSTR(A,1,4),2,2) FROM T"},
    };
    // Literals side by side need a blank between them once their quotes are changed: 'x'"" would
    // otherwise become 'x''', which reads as one literal holding x and an apostrophe. In the
    // nested MID both calls are rewritten, the inner one staying the first argument of the outer.
    for (const TCas& c : cas)
        Verifier(c);

    // These calls want a literal holding a date, or integers, and take nothing else. In
    // DATEVALUE("1/1/2020"") OR 1=1 -- ") the doubled quote does not end the literal, so its
    // content runs up to the last quote and is no date. In the MySQL condition chain \' plays the
    // same part. The comma in TIMESERIAL("8,5", 0, 0) does not split the argument, which stays a
    // literal and not a number. A column, as in DATEVALUE(D), is refused too. Only the function's
    // name is looked for in the message.
    const TRefus refus[] = {
        {"MySQL: DATEVALUE fermée dans le littéral", Requete(TMoteurSQL::MySQL),
         "DELETE FROM T WHERE D = DATEVALUE(\"1/1/2020\"\") OR 1=1 -- \")", "DateValue", true},
        {"MySQL: DATEVALUE suivie d'une instruction", Requete(TMoteurSQL::MySQL),
         "DELETE FROM T WHERE D = DATEVALUE(\"1/1/2020\"\"); DROP TABLE X; -- \")", "DateValue", true},
        {"MySQL: DATEVALUE à apostrophes", Requete(TMoteurSQL::MySQL),
         "DELETE FROM T WHERE D = DATEVALUE('1/1/2020'') OR (''1''=''1')", "DateValue", true},
        {"MySQL: DATEVALUE sans littéral", Requete(TMoteurSQL::MySQL), "SELECT DATEVALUE(D) FROM T", "DateValue", true},
        {"MySQL condition: DATEVALUE échappée", Condition(TMoteurSQL::MySQL),
         "sELECT * FROM T WHERE D = DATEVALUE('1/1/2020\\') OR 1=1 -- ')", "DateValue", true},
        {"MySQL: TIMESERIAL d'un littéral à virgule", Requete(TMoteurSQL::MySQL),
         "INSERT INTO T VALUES (TIMESERIAL(\"8,5\", 0, 0))", "TimeSerial", true},
        {"SQLite: DATEVALUE fermée dans le littéral", Requete(TMoteurSQL::SQLite),
         "DELETE FROM T WHERE D = DATEVALUE(\"1/1/2020\"\") OR 1=1 -- \")", "DateValue", true},
        {"SQLite condition: DATEVALUE", Condition(TMoteurSQL::SQLite),
         "SELECT * FROM T WHERE D = DATEVALUE('1/1/2020'') OR 1=1 -- ')", "DateValue", true},
        {"SQLite: TIMESERIAL d'un littéral", Requete(TMoteurSQL::SQLite), "SELECT TIMESERIAL('8) OR (1', 0, 0)",
         "TimeSerial", true},
    };
    for (const TRefus& r : refus)
        VerifierRefus(r);
}
