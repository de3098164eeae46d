// The DSN file importer: rows found again by their keys (employees by NIR,
// else NTT), import numbers, links through the current rows, the order of
// the files of one company, and a failing file that changes nothing.
#include "dsn/screens/import/ErreursImportDSN.h"
#include "dsn/screens/import/ImportFichierDSN.h"
#include "dsn/screens/import/BlocDSN.h"
#include "DeclarationsEssai.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using namespace qeltest;

// One importer serves the whole test, so files imported one after the other meet the rows of those
// before, as the order and update tests need. A test that wants empty tables again calls Raz.
class ImportFichierDSN : public ::testing::Test
{
protected:
    // The name matters as much as the bytes, since the importer refuses a file by its extension.
    // Writing the same name again replaces the file.
    QString Ecrire(const QByteArray& Octets, const QString& Nom = u"dsn.dsn"_s)
    {
        const QString chemin = Dossier.filePath(Nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Octets);
        return chemin;
    }
    // Turns the importer's exception into its message, so that one comparison covers both
    // outcomes: an empty text means the file was accepted.
    QString Importer(const QByteArray& Octets, const QString& Nom = u"dsn.dsn"_s)
    {
        try {
            // 45000 is an arbitrary current date, recognisable when DateEnCours gives it back.
            Import.ImporterFichier(Ecrire(Octets, Nom), 45000);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    // Every table's rows as text, to compare states.
    QStringList Etat()
    {
        QStringList etat;
        const auto& t = Import.Tables();
        for (const TTableImportDSN* table :
             {&t.ENTREPRISE, &t.ETABLISSEMENT, &t.SALARIE, &t.ACTIVITE, &t.LIEU_TRAVAIL, &t.REMUNERATION})
            for (int l = 0; l < table->NbLignes(); ++l) {
                // Starting each line with its table's name keeps equal rows of two tables apart.
                // Lines follow the order of tables and rows, so a row that merely moved also
                // counts as a change.
                QStringList ligne{table->Nom()};
                for (int c = 0; c < table->NbColonnes(); ++c)
                    ligne << table->Valeur(l, c).toString();
                etat << ligne.join(u'|');
            }
        return etat;
    }

    QTemporaryDir Dossier;
    TImportFichierDSN Import;
};

TEST_F(ImportFichierDSN, TablesRempliesEtLiees)
{
    // The upper case extension is deliberate: .DSN must pass like .dsn.
    ASSERT_EQ(Importer(Declaration(), u"mars.DSN"_s), QString());
    auto& t = Import.Tables();
    ASSERT_EQ(t.ETABLISSEMENT.NbLignes(), 2);
    // Import numbers start at 1 while rows start at 0, so row 0 carries number 1.
    EXPECT_EQ(t.ETABLISSEMENT.Entier(0, u"ETA_ID_IMP"), 1);
    EXPECT_EQ(t.ETABLISSEMENT.Entier(1, u"ETA_ID_IMP"), 2);
    EXPECT_DOUBLE_EQ(t.ETABLISSEMENT.Valeur(0, u"ETA_EFFECTIF").toDouble(), 12.5);
    EXPECT_EQ(t.ETABLISSEMENT.Valeur(0, u"ETA_IMPORTER").toBool(), false);

    ASSERT_EQ(t.SALARIE.NbLignes(), 3);
    EXPECT_EQ(t.SALARIE.Texte(0, u"SAL_NOM"), u"D'ARTAGNAN"_s);
    EXPECT_EQ(t.SALARIE.Texte(0, u"SAL_PRE"), u"Charles"_s);
    EXPECT_EQ(t.SALARIE.Date(0, u"SAL_DATE_NAISS"), EncodeDate(1980, 1, 1));
    // A birth date that could not be read as a full date is stored as 0 and does not make the
    // import fail.
    EXPECT_EQ(t.SALARIE.Date(1, u"SAL_DATE_NAISS"), 0);
    // Each employee is tied to the establishment current when its block was read: the first to
    // number 1, the two others to number 2.
    const QList<int> etabs = {t.SALARIE.Entier(0, u"ETA_ID_IMP"), t.SALARIE.Entier(1, u"ETA_ID_IMP"),
                              t.SALARIE.Entier(2, u"ETA_ID_IMP")};
    EXPECT_EQ(etabs, (QList<int>{1, 2, 2}));
    // Two employees without NIR, same name, apart by their NTT.
    EXPECT_EQ(t.SALARIE.Texte(1, u"SAL_NTT"), u"NTT0001"_s);
    EXPECT_EQ(t.SALARIE.Texte(2, u"SAL_NTT"), u"NTT0002"_s);

    ASSERT_EQ(t.ACTIVITE.NbLignes(), 3);
    EXPECT_EQ(t.ACTIVITE.Texte(0, u"SAL_NIR"), u"1800175123456"_s);
    // For an employee without NIR, the link column SAL_NIR holds the NTT instead, so anything
    // joining on it must use the same fallback.
    EXPECT_EQ(t.ACTIVITE.Texte(1, u"SAL_NIR"), u"NTT0001"_s);
    EXPECT_EQ(t.ACTIVITE.Texte(2, u"SAL_NIR"), u"NTT0002"_s);
    EXPECT_EQ(t.ACTIVITE.Texte(0, u"ACT_NUMERO"), u"00000001"_s);
    EXPECT_EQ(t.ACTIVITE.Texte(0, u"ACT_TRAVAILLEUR_ETRANGER"), u"01"_s);
    EXPECT_DOUBLE_EQ(t.ACTIVITE.Valeur(0, u"ACT_ABATT").toDouble(), 10);
    EXPECT_EQ(t.ACTIVITE.Date(0, u"ACT_DATE_ENT"), EncodeDate(2020, 1, 1));

    // Two types of one contract and period: two rows, their end from 002.
    ASSERT_EQ(t.REMUNERATION.NbLignes(), 2);
    EXPECT_EQ(t.REMUNERATION.Texte(0, u"REM_TYPE"), u"002"_s);
    EXPECT_EQ(t.REMUNERATION.Texte(1, u"REM_TYPE"), u"010"_s);
    // The amount is kept as text in this column, unlike ETA_EFFECTIF above, which is read as a
    // number.
    EXPECT_EQ(t.REMUNERATION.Texte(1, u"REM_MONTANT"), u"151.67"_s);
    EXPECT_EQ(t.REMUNERATION.Date(0, u"REM_DATE_FIN"), EncodeDate(2024, 3, 31));
    EXPECT_EQ(t.REMUNERATION.Texte(0, u"SAL_NIR"), u"1800175123456"_s);
    EXPECT_EQ(t.REMUNERATION.Texte(0, u"ACT_NUMERO"), u"00000001"_s);

    // The work place follows the whole company: the last establishment.
    ASSERT_EQ(t.LIEU_TRAVAIL.NbLignes(), 1);
    EXPECT_EQ(t.LIEU_TRAVAIL.Entier(0, u"ETA_ID_IMP"), 2);
    EXPECT_EQ(t.LIEU_TRAVAIL.Texte(0, u"LT_LOCALITE"), u"Lyon"_s);

    ASSERT_EQ(t.ENTREPRISE.NbLignes(), 1);
    EXPECT_EQ(t.ENTREPRISE.Date(0, u"ENT_DATE_EXPORT"), EncodeDate(2024, 4, 5));
    EXPECT_EQ(Import.DateEnCours(), 45000);
}

TEST_F(ImportFichierDSN, FichiersRefusesSansRienChanger)
{
    TEntete trimestrielle;
    trimestrielle.Nature = "02";
    // The last two files are dated April so that, coming after the March one, they are not refused
    // for their order before their own error is met. Both fail within the body of the file, and
    // their message names the line.
    const struct
    {
        const char* Nom;
        QByteArray Octets;
        QString NomFichier;
        QString Message;
    } cas[] = {
        {"extension", Declaration(), u"dsn.txt"_s, TImportFichierDSN::MessageExtension},
        {"nature 02", Declaration(trimestrielle), u"autre.dsn"_s, TImportFichierDSN::MessageNonMensuelle},
        {"date qui n'existe pas", Declaration(TEntete{.Mois = "01042024"}, "31022020"), u"avril.dsn"_s,
         u"Ligne 41 : Erreur au segment 006 : '31022020' n'est pas une date correcte"_s},
        {"bloc hors de place", Declaration(TEntete{.Mois = "01042024"}) + Ligne("S21.G00.30.001", "x"), u"avril.dsn"_s,
         u"Ligne 49 : bloc S21.G00.30 inattendu."_s},
    };
    // Once with empty tables, once after a first file.
    for (bool apresUnFichier : {false, true}) {
        // Refusals must leave empty tables empty and filled tables as they were, so each pass
        // starts from a known state.
        Import.Raz();
        if (apresUnFichier) {
            ASSERT_EQ(Importer(Declaration(), u"mars.dsn"_s), QString());
        }
        const QStringList avant = Etat();
        for (const auto& c : cas) {
            SCOPED_TRACE(std::string(c.Nom) + (apresUnFichier ? " après un fichier" : ""));
            EXPECT_EQ(Importer(c.Octets, c.NomFichier), c.Message);
            // Also makes the cases independent: each one starts from the state that the refusal
            // before it left untouched.
            EXPECT_EQ(Etat(), avant);
        }
    }
}

TEST_F(ImportFichierDSN, OrdreDesFichiersDUneEntreprise)
{
    // Some pairs would come out wrong if compared as text: "01122023" sorts after "01012024"
    // although December 2023 comes first, and "9" sorts after "10". Months must be compared as
    // dates and order numbers as numbers. The same file twice is refused, since the second has to
    // be strictly later.
    const struct
    {
        const char* Nom;
        TEntete Premier;
        TEntete Second;
        bool Accepte;
    } cas[] = {
        {"le même fichier", {}, {}, false},
        {"le mois suivant", {}, {.Mois = "01042024"}, true},
        {"le mois d'avant", {.Mois = "01042024"}, {}, false},
        {"l'année suivante, mois plus petit", {.Mois = "01122023"}, {.Mois = "01012024"}, true},
        {"deux fractions du même jour", {.Fraction = "12"}, {.Fraction = "22"}, true},
        {"fractions à rebours", {.Fraction = "22"}, {.Fraction = "12"}, false},
        {"numéro d'ordre suivant", {.Ordre = "9"}, {.Ordre = "10"}, true},
        {"numéro d'ordre d'avant", {.Ordre = "10"}, {.Ordre = "9"}, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Import.Raz();
        ASSERT_EQ(Importer(Declaration(c.Premier), u"un.dsn"_s), QString());
        const QStringList apresPremier = Etat();
        EXPECT_EQ(Importer(Declaration(c.Second), u"deux.dsn"_s),
                  c.Accepte ? QString() : TImportFichierDSN::MessagePlusRecent);
        // Rows found again are updated in place and keep their numbers.
        EXPECT_EQ(Import.Tables().SALARIE.NbLignes(), 3);
        EXPECT_EQ(Import.Tables().ETABLISSEMENT.Entier(1, u"ETA_ID_IMP"), 2);
        if (!c.Accepte) {
            EXPECT_EQ(Etat(), apresPremier);
        }
    }
}

// Each establishment of a company has its own declaration of the month:
// their files pass whatever their order numbers.
TEST_F(ImportFichierDSN, LesEtablissementsDUnMoisDansNImporteQuelOrdre)
{
    // The smallest file with one establishment and one employee of a fixed company and month. The
    // employee's NIR ends with the establishment's NIC, for instance 180017500022, so the two
    // files never share an employee.
    const auto fichier = [](const char* Nic, const char* Ordre) -> QByteArray {
        return Ligne("S10.G00.00.001", "x") + Ligne("S20.G00.05.001", "01") + Ligne("S20.G00.05.003", "11")
            + Ligne("S20.G00.05.004", Ordre) + Ligne("S20.G00.05.005", "01032024")
            + Ligne("S21.G00.06.001", "123456782") + Ligne("S21.G00.11.001", Nic)
            + Ligne("S21.G00.30.001", QByteArray("1800175") + Nic) + Ligne("S90.G00.90.001", "9");
    };
    ASSERT_EQ(Importer(fichier("00022", "8"), u"b.dsn"_s), QString());
    // Order 7 after order 8 passes because the numbers are compared within one establishment, and
    // this one has not been seen yet.
    EXPECT_EQ(Importer(fichier("00011", "7"), u"a.dsn"_s), QString());
    EXPECT_EQ(Import.Tables().ETABLISSEMENT.NbLignes(), 2);
    EXPECT_EQ(Import.Tables().SALARIE.NbLignes(), 2);
    // The first establishment's file again: refused.
    EXPECT_EQ(Importer(fichier("00022", "8"), u"b.dsn"_s), TImportFichierDSN::MessagePlusRecent);
}

TEST_F(ImportFichierDSN, UnFichierSuivantMetAJourSesLignes)
{
    ASSERT_EQ(Importer(Declaration(), u"mars.dsn"_s), QString());
    QByteArray avril = Declaration({.Mois = "01042024"});
    // Replaces raw bytes, so the pattern has to match the sample exactly, spaces included. A
    // pattern that is not found changes nothing, and the checks on the first name and on the rows
    // would then fail.
    avril.replace("'  Charles '", "'Charlotte'");
    avril.replace("S21.G00.51.011,'010'", "S21.G00.51.011,'001'");
    ASSERT_EQ(Importer(avril, u"avril.dsn"_s), QString());
    const auto& t = Import.Tables();
    EXPECT_EQ(t.SALARIE.NbLignes(), 3);
    EXPECT_EQ(t.SALARIE.Texte(0, u"SAL_PRE"), u"Charlotte"_s);
    // The row found again keeps its number although its first name changed: the NIR is the key,
    // not the name.
    EXPECT_EQ(t.SALARIE.Entier(0, u"SAL_ID_IMP"), 1);
    EXPECT_EQ(t.ACTIVITE.NbLignes(), 3);
    // A third type: a record of its own, numbered after the others.
    ASSERT_EQ(t.REMUNERATION.NbLignes(), 3);
    // March left types 002 and 010; April brings 002 and 001. Type 002 is found again, 010 stays
    // though April no longer has it, and 001 becomes row 2 with number 3.
    EXPECT_EQ(t.REMUNERATION.Entier(2, u"REM_ID_IMP"), 3);
    EXPECT_EQ(t.ENTREPRISE.NbLignes(), 1);
    EXPECT_EQ(t.ETABLISSEMENT.Texte(0, u"ETA_MOIS"), u"01042024"_s);
}

TEST(ImportFichierDSNValeurs, LecteursDesTypes)
{
    const auto bloc = TBlocDSN::DepuisOctets("S10.G00.00.001,' \tA b '\r\n"
                                             "S10.G00.00.002,'01'\r\n"
                                             "S10.G00.00.003,'29022024'\r\n"
                                             "S10.G00.00.004,'1234567'\r\n"
                                             "S10.G00.00.005,'-42'\r\n");
    // Spaces and tabs go at both ends, while the space inside the value stays.
    EXPECT_EQ(TImportFichierDSN::RecupererValeurString(*bloc, u"001"_s), u"A b"_s);
    EXPECT_EQ(TImportFichierDSN::RecupererValeurString(*bloc, u"009"_s), QString());
    EXPECT_TRUE(TImportFichierDSN::RecupererValeurBooleen(*bloc, u"002"_s));
    EXPECT_FALSE(TImportFichierDSN::RecupererValeurBooleen(*bloc, u"005"_s));
    EXPECT_EQ(TImportFichierDSN::RecupererValeurDate(*bloc, u"003"_s), EncodeDate(2024, 2, 29));
    // Seven digits are no full date and quietly give 0, whereas the eight-character impossible
    // dates given to LireDate below throw.
    EXPECT_EQ(TImportFichierDSN::RecupererValeurDate(*bloc, u"004"_s), 0);
    EXPECT_EQ(TImportFichierDSN::RecupererValeurInteger(*bloc, u"005"_s), -42);
    // A missing rubric counts as 0, but a value that is present and not a number throws: absence
    // is allowed, bad content is not.
    EXPECT_EQ(TImportFichierDSN::RecupererValeurInteger(*bloc, u"009"_s), 0);
    EXPECT_THROW(TImportFichierDSN::RecupererValeurInteger(*bloc, u"001"_s), EConvertError);

    // Amounts are rounded to four decimals, halves going up: 0.00005 gives 0.0001 and 0.00004
    // gives 0. An empty text is worth 0 and a space between thousands is ignored.
    const struct
    {
        QString Texte;
        double Attendu;
    } montants[] = {
        {u""_s, 0},
        {u"1234.5"_s, 1234.5},
        {u"1 234.56"_s, 1234.56},
        {u"-0.00"_s, 0},
        {u"-12.3"_s, -12.3},
        {u"0.00005"_s, 0.0001},
        {u"7"_s, 7},
        {u"+3.25"_s, 3.25},
        {u"0.00004"_s, 0},
        {u"99999999.9999"_s, 99999999.9999},
    };
    for (const auto& m : montants) {
        SCOPED_TRACE(m.Texte.toStdString());
        EXPECT_DOUBLE_EQ(TImportFichierDSN::LireMontant(m.Texte), m.Attendu);
    }
    // The point is the only decimal sign, and it needs digits after it; a lone sign or an exponent
    // is no amount.
    for (const QString& faux : {u"12,50"_s, u"abc"_s, u"1.2.3"_s, u"-"_s, u"."_s, u"5."_s, u"1e3"_s})
        EXPECT_THROW(TImportFichierDSN::LireMontant(faux), EConvertError) << faux.toStdString();
    // In turn: a day that February lacks, a letter among the digits, day 00 and month 13.
    for (const QString& faux : {u"31022024"_s, u"0101202A"_s, u"00012024"_s, u"01132024"_s})
        EXPECT_THROW(TImportFichierDSN::LireDate(faux), EConvertError) << faux.toStdString();
}

} // namespace
