// The rewriting rules and chains, on text alone.
#include "data/sql/QELAdaptationMoteur.h"
#include "data/sql/QELAdaptationSQL.h"
#include "data/bdd/QELBdd.h"
#include "foundation/runtime/Exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TRegle = std::function<void(QString&)>;

TRegle Requete(TMoteurSQL Moteur)
{
    return [Moteur](QString& S) { QELAdaptationMoteur::AdapterRequete(Moteur, S); };
}

TRegle Condition(TMoteurSQL Moteur)
{
    return [Moteur](QString& S) { QELAdaptationMoteur::AdapterCondition(Moteur, S); };
}

struct TCas
{
    const char* Nom;
    TRegle Regle;
    QString Entree;
    QString Attendu;
};

void Verifier(const TCas& Cas)
{
    SCOPED_TRACE(Cas.Nom);
    QString s = Cas.Entree;
    Cas.Regle(s);
    EXPECT_EQ(s, Cas.Attendu) << "entrée : " << Cas.Entree.toStdString();
}

} // namespace

// The documented examples of the rewriting, each with the exact output text.
TEST(AdaptationSQL, ExemplesDonnentLeTexteAnnonce)
{
    const TCas cas[] = {
        {"MySQL: TOP, crochets, booléen, NULL, point-virgule", Requete(TMoteurSQL::MySQL),
         "SELECT TOP 5 [NOM], [PRENOM] FROM [SALARIE] WHERE [ACTIF] = TRUE AND [DATE_SORTIE] = NULL ORDER BY [NOM];",
         "SELECT NOM, PRENOM FROM SALARIE WHERE ACTIF = 1 AND DATE_SORTIE  IS NULL ORDER BY NOM LIMIT 5"},
        {"MySQL: LEN compte les caractères, pas les octets", Requete(TMoteurSQL::MySQL),
         "SELECT LEN(NOM) AS L FROM T WHERE LEN(PRENOM) = 5", "SELECT CHAR_LENGTH(NOM) AS L FROM T WHERE CHAR_LENGTH(PRENOM) = 5"},
        {"INSERT INTO ... SELECT TOP garde son TOP", QELAdaptationSQL::RemplacerTopEnLimit,
         "INSERT INTO T SELECT TOP 1 A FROM U", "INSERT INTO T SELECT TOP 1 A FROM U"},
        {"from en minuscules: TOP gardé", QELAdaptationSQL::RemplacerTopEnLimit, "select top 5 x from t",
         "select top 5 x from t"},
        {"NULL du SET gardé, NULL du WHERE réécrit", [](QString& S) { QELAdaptationSQL::RemplacerConditionNull(S); },
         "UPDATE T SET A = NULL WHERE B = NULL", "UPDATE T SET A = NULL WHERE B  IS NULL"},
        {"X = NULL donne deux blancs", [](QString& S) { QELAdaptationSQL::RemplacerConditionNull(S); }, "SELECT A FROM T WHERE X = NULL",
         "SELECT A FROM T WHERE X  IS NULL"},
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
        // A valid time text: SQLite reads '8:5:0' as no time at all.
        {"TIMESERIAL SQLite complété", Jet2SQLite::RemplacerFonctionsDate, "TIMESERIAL(8,5,0)",
         "DATETIME('08:05:00')"},
        {"MySQL: barre oblique inverse échappée", Requete(TMoteurSQL::MySQL),
         "SELECT A FROM T WHERE CHEMIN = 'C:\\Dossier'", "SELECT A FROM T WHERE CHEMIN = 'C:\\\\Dossier'"},
        {"MySQL: apostrophe doublée gardée", Jet2MySQL::GererCaractereEchappement,
         "SELECT A FROM T WHERE NOM = 'L''Hôte'", "SELECT A FROM T WHERE NOM = 'L''Hôte'"},
        {"DELETE * MySQL", Requete(TMoteurSQL::MySQL), "DELETE * FROM T WHERE X = 1", "DELETE FROM T WHERE X = 1"},
        {"DELETE * SQLite", Requete(TMoteurSQL::SQLite), "DELETE * FROM T WHERE X = 1",
         "DELETE  FROM T WHERE X = 1"},
        {"DELETE * FROM T", Jet2MySQL::RetirerEtoileDelete, "DELETE * FROM T", "DELETE  FROM T"},
        {"DELETE T.* gardé", Jet2MySQL::RetirerEtoileDelete, "DELETE T.* FROM T", "DELETE T.* FROM T"},
        {"types de colonnes SQLite", Requete(TMoteurSQL::SQLite), "CREATE TABLE T (A COUNTER, B LONG, C MEMO, D DATE)",
         "CREATE TABLE T (A INTEGER, B INTEGER, C TEXT, D DATETIME)"},
        {"DROP INDEX ... ON", Requete(TMoteurSQL::SQLite), "DROP INDEX IX ON T", "DROP INDEX IX"},
        {"crochets dans un littéral gardés", [](QString& S) { Jet2MySQL::RetirerCrochets(S); }, "WHERE X = '[a]'",
         "WHERE X = '[a]'"},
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
    for (const TCas& c : cas)
        Verifier(c);
}

TEST(AdaptationSQL, ReglesQuiEchouentDonnentLeurMessage)
{
    const struct
    {
        const char* Nom;
        TRegle Regle;
        QString Entree;
        QString Message;
    } cas[] = {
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
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        QString s = c.Entree;
        try {
            c.Regle(s);
            ADD_FAILURE() << "aucune erreur, résultat : " << s.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

// Words that the rules look for, written inside literals, are data: every
// chain leaves them as they are (the MySQL chain only escapes them).
TEST(AdaptationSQL, MotsClesDansLesLitterauxIntacts)
{
    const TCas cas[] = {
        {"MySQL condition: = TRUE dans un littéral", Condition(TMoteurSQL::MySQL),
         "sELECT `A` FROM `T` WHERE `B` = 'x = TRUE' AND `C` = TRUE", "sELECT `A` FROM `T` WHERE `B` = 'x = TRUE' AND `C` = 1"},
        {"MySQL condition: littéral échappé pour MySQL", Condition(TMoteurSQL::MySQL),
         "sELECT `A` FROM `T` WHERE `B` = 'l\\'[x] = NULL' AND `C` = NULL",
         "sELECT `A` FROM `T` WHERE `B` = 'l\\'[x] = NULL' AND `C`  IS NULL"},
        {"MySQL condition: barre oblique inverse finale", Condition(TMoteurSQL::MySQL),
         "sELECT [A] FROM [T] WHERE [B] = 'C:\\\\' AND [C] = '[d]'",
         "sELECT A FROM T WHERE B = 'C:\\\\' AND C = '[d]'"},
        {"MySQL condition: TIMESERIAL d'une heure seule", Condition(TMoteurSQL::MySQL),
         "iNSERT INTO `H` (`A`) VALUES (TIMESERIAL(8,30,0))", "iNSERT INTO `H` (`A`) VALUES ('0-0-0 8:30:0')"},
        {"MySQL: littéral Jet finissant par une barre oblique", Requete(TMoteurSQL::MySQL),
         "SELECT [A] FROM [T] WHERE [B] = 'C:\\' AND [C] = '[d]'",
         "SELECT A FROM T WHERE B = 'C:\\\\' AND C = '[d]'"},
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
        {"LIKE: apostrophe doublée dans le motif", [](QString& S) { QELAdaptationSQL::RemplacerConditionLike(S, false); },
         "SELECT A FROM T WHERE B LIKE 'l''a*' AND C = 'x*'", "SELECT A FROM T WHERE B LIKE 'l''a%' AND C = 'x*'"},
        {"LIKE entre parenthèses: l'opérateur hors littéral gardé",
         [](QString& S) { QELAdaptationSQL::RemplacerConditionLike(S, false); },
         "SELECT A FROM T WHERE B LIKE ('a*' & X*2 & 'b?')", "SELECT A FROM T WHERE B LIKE ('a%' & X*2 & 'b_')"},
        {"LIKE dans un littéral", [](QString& S) { QELAdaptationSQL::RemplacerConditionLike(S, false); },
         "SELECT A FROM T WHERE B = 'x LIKE ' AND C = '*'", "SELECT A FROM T WHERE B = 'x LIKE ' AND C = '*'"},
    };
    for (const TCas& c : cas)
        Verifier(c);
}

// Words that only look like the keywords the rules rewrite.
TEST(AdaptationSQL, MotsVoisinsNonReecrits)
{
    const TCas cas[] = {
        {"NULLIF après WHERE", [](QString& S) { QELAdaptationSQL::RemplacerConditionNull(S); }, "SELECT A FROM T WHERE B = NULLIF(C, '')",
         "SELECT A FROM T WHERE B = NULLIF(C, '')"},
        {"GROUP_CONCAT SQLite", Requete(TMoteurSQL::SQLite), "SELECT GROUP_CONCAT(A, ',') FROM T",
         "SELECT GROUP_CONCAT(A, ',') FROM T"},
        {"colonne commençant par TRUE", Requete(TMoteurSQL::SQLite), "SELECT A FROM T WHERE B = TRUEVAL, ISTRUE, C",
         "SELECT A FROM T WHERE B = TRUEVAL, ISTRUE, C"},
        {"colonne commençant par un type en début de ligne", Requete(TMoteurSQL::SQLite),
         "CREATE TABLE T (\r\nDATE_DEB DATE,\r\nLONGUEUR LONG)", "CREATE TABLE T (\r\nDATE_DEB DATETIME,\r\nLONGUEUR INTEGER)"},
        {"DISTINCT avant TOP gardé", Requete(TMoteurSQL::MySQL), "SELECT DISTINCT TOP 3 A FROM T ORDER BY A",
         "SELECT DISTINCT A FROM T ORDER BY A LIMIT 3"},
    };
    for (const TCas& c : cas)
        Verifier(c);
}

TEST(AdaptationSQL, SQLiteConvertitTopDansLesDeuxChaines)
{
    const TCas cas[] = {
        {"requête", Requete(TMoteurSQL::SQLite), "SELECT TOP 1 * FROM [T]", "SELECT * FROM [T] LIMIT 1"},
        {"condition", Condition(TMoteurSQL::SQLite), "SELECT TOP 1 * FROM [T]", "SELECT * FROM [T] LIMIT 1"},
    };
    for (const TCas& c : cas)
        Verifier(c);
}

TEST(AdaptationSQL, TimeSerialSQLiteDonneUneHeureDuJour)
{
    const TCas cas[] = {
        {"heure normale", Jet2SQLite::RemplacerFonctionsDate, "TIMESERIAL(14, 5, 9)", "DATETIME('14:05:09')"},
        {"minuit", Jet2SQLite::RemplacerFonctionsDate, "TIMESERIAL(0,0,0)", "DATETIME('00:00:00')"},
        {"heures au-delà de 23", Jet2SQLite::RemplacerFonctionsDate, "TIMESERIAL(25,0,0)", "DATETIME('01:00:00')"},
        {"minutes négatives", Jet2SQLite::RemplacerFonctionsDate, "TIMESERIAL(8,-30,0)", "DATETIME('07:30:00')"},
    };
    for (const TCas& c : cas)
        Verifier(c);
}

TEST(AdaptationSQL, ExtraireOrdre)
{
    const struct
    {
        QString Requete;
        QString Ordre;
    } cas[] = {
        {"sELECT A FROM T", "SELECT"}, {"  ((select A FROM T))", "SELECT"}, {"\r\nDelete FROM T", "DELETE"},
        {"", ""},                      {"SHOW", "SHOW"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELBdd::ExtraireOrdre(c.Requete), c.Ordre) << c.Requete.toStdString();
}
