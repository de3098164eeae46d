// The bank transfer files, read back by tools of their own: awk for the
// record lengths, zones and sums, od for the bytes, iconv for the code page.
#include "clientbridge/records/TypeIDossier.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/Exception.h"
#include "payroll/payslips/virements/ETEBAC.h"
#include "testsupport/OutilsProcessus.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using qeltest::ExecuterCommande;

// One payment as a test states it, which Table turns into one record. Montant is the raw form of
// Currency, so 12345600 stands for 1234.56 and 50 for half a cent.
struct TLigne
{
    int Etab;
    int Sal;
    int Bul;
    QString Nom;
    QString Prenom;
    qint64 Montant; // ten-thousandths
};

// Fills the module's own NouvelleTable, so the field names written here have to be those the
// generator reads. The SIRET is thirteen fixed digits followed by Etab: a one-digit Etab gives 14
// characters, Etab 12 gives 15.
std::unique_ptr<TQELMemTable> Table(const QList<TLigne>& Lignes)
{
    auto t = TETEBAC::NouvelleTable();
    for (const TLigne& l : Lignes) {
        t->Append();
        t->FieldByName(QStringLiteral("sal_id"))->SetAsInteger(l.Sal);
        t->FieldByName(QStringLiteral("bul_id"))->SetAsInteger(l.Bul);
        t->FieldByName(QStringLiteral("sal_nom"))->SetAsString(l.Nom);
        t->FieldByName(QStringLiteral("sal_prenom"))->SetAsString(l.Prenom);
        t->FieldByName(QStringLiteral("etab_id"))->SetAsInteger(l.Etab);
        t->FieldByName(QStringLiteral("montant"))->SetAsCurrency(Currency::FromRaw(l.Montant));
        t->FieldByName(QStringLiteral("etab_libelle"))
            ->SetAsString(QStringLiteral("Boulangerie n°") + QString::number(l.Etab));
        t->FieldByName(QStringLiteral("etab_siret"))
            ->SetAsString(QStringLiteral("1234567890000") + QString::number(l.Etab));
        t->FieldByName(QStringLiteral("sal_iban"))->SetAsString(QStringLiteral("FR7630006000011234567890189"));
        t->FieldByName(QStringLiteral("sal_bic"))->SetAsString(QStringLiteral("AGRIFRPP"));
        t->Post();
    }
    return t;
}

// Emetteur is stored in RUM, and the tests look for it in the six-character zone at position 13 of
// the records. IBAN and BIC are the paying account, expected in the header record.
TypeBanque Banque(const QString& Emetteur = QStringLiteral("123456"))
{
    TypeBanque b;
    b.RUM = Emetteur;
    b.IBAN = QStringLiteral("FR1420041010050500013M02606");
    b.BIC = QStringLiteral("PSSTFRPPPAR");
    return b;
}

class FichierETEBAC : public ::testing::Test
{
protected:
    // "VIR" is a prefix and not a file name: the generator adds a number and ".ETEBAC". The result
    // has one entry per file written, with its path and the payslip ids it pays.
    QList<TFichierETEBAC> Generer(const QList<TLigne>& Lignes, const QString& Emetteur = QStringLiteral("123456"),
                                  const QString& Date = QStringLiteral("05102"))
    {
        auto t = Table(Lignes);
        return TETEBAC::GenererFichierETEBAC(Dir.filePath(QStringLiteral("VIR")), *t, Date,
                                             QStringLiteral("SALAIRE OCTOBRE"), Banque(Emetteur));
    }
    // One line per record as awk sees it: a command over $0 with its CR taken off.
    static QStringList Awk(const QString& Fichier, const QString& Programme)
    {
        // LC_ALL=C makes awk count bytes, so length() and substr() stay true to the record layout
        // when a line holds accented CP1252 bytes. The variable cr is 1 when a CR was taken off
        // the line and 0 otherwise.
        const QByteArray s = ExecuterCommande(
            QStringLiteral("env"),
            {QStringLiteral("LC_ALL=C"), QStringLiteral("awk"),
             QStringLiteral("{ cr = sub(/\\r$/, \"\"); ") + Programme + QStringLiteral(" }"), Fichier});
        // Latin-1 gives one QChar per byte, so offsets used on the result are byte offsets.
        // Skipping empty parts drops the one that follows awk's last newline.
        return QString::fromLatin1(s).split(u'\n', Qt::SkipEmptyParts);
    }
    // Hidden files are listed too, so a temporary file with a dotted name would also be seen.
    QStringList Fichiers() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir Dir;
};

TEST_F(FichierETEBAC, ChaqueEnregistrementASaLongueurEtFinitParCRLF)
{
    // The second payment is zero and still gets its own record and its place in Bulletins.
    const auto r = Generer({{3, 7, 70, QStringLiteral("DURAND"), QStringLiteral("Léa"), 12345600},
                            {3, 8, 80, QStringLiteral("MARTIN"), QStringLiteral("Paul"), 0}});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].Fichier, Dir.filePath(QStringLiteral("VIR1.ETEBAC")));
    EXPECT_EQ(r[0].Bulletins, (QList<int>{70, 80}));
    // Kind, length and whether a CR ended the line.
    EXPECT_EQ(Awk(r[0].Fichier, QStringLiteral("print substr($0, 1, 4), length($0), cr")),
              (QStringList{"0302 240 1", "0602 226 1", "0602 226 1", "0802 160 1"}));
    // Nothing after the last CR LF, no LF alone.
    const QByteArray octets = ExecuterCommande(
        QStringLiteral("od"), {QStringLiteral("-An"), QStringLiteral("-c"), QStringLiteral("-w1000000"), r[0].Fichier});
    // od -c gives each byte a column of four characters, so a CR followed at once by LF reads as
    // "\r", two blanks, "\n". The very wide -w keeps the dump on one line, so no pair is split
    // between two rows. As many pairs as LFs means that no LF stands alone.
    EXPECT_EQ(octets.count("\\r  \\n"), 4);
    EXPECT_EQ(octets.count("\\n"), 4);
    EXPECT_TRUE(octets.trimmed().endsWith("\\r  \\n"));
}

TEST_F(FichierETEBAC, LesZonesDesTroisEnregistrements)
{
    const auto r = Generer({{12, 345, 1, QStringLiteral("D'ARTAGNAN"), QStringLiteral("Charles"), 12345600}});
    ASSERT_EQ(r.size(), 1);
    // The brackets make leading and trailing blanks part of the visible text; mid(1, n) then drops
    // the opening one. Offsets below count from 0, so mid(12, 6) is what awk calls substr($0, 13,
    // 6).
    const QStringList l = Awk(r[0].Fichier, QStringLiteral("print \"[\" $0 \"]\""));
    ASSERT_EQ(l.size(), 3);
    const QString e = l[0].mid(1, 240);
    EXPECT_EQ(e.mid(12, 6), "123456");
    EXPECT_EQ(e.mid(25, 5), "05102");
    EXPECT_EQ(e.mid(80, 1), "E");
    EXPECT_EQ(e.mid(160, 50).trimmed(), "FR1420041010050500013M02606");
    EXPECT_EQ(e.mid(210, 16).trimmed(), "PSSTFRPPPAR");
    // The SIRET given for establishment 12 has 15 characters, "123456789000012"; the zone keeps
    // the first 14.
    EXPECT_EQ(e.mid(226, 14), "12345678900001");
    const QString d = l[1].mid(1, 226);
    // Establishment on four characters, employee on six, both aligned right, then the third and
    // fourth characters of the date: "05102" gives "10".
    EXPECT_EQ(d.mid(18, 12), "  12   34510");
    EXPECT_EQ(d.mid(30, 24), "D'ARTAGNAN Charles      ");
    EXPECT_EQ(d.mid(54, 48), QString(48, u' '));
    // Amounts are in cents, without a separator, filled with zeros to 16 digits: 1234.56 becomes
    // 123456.
    EXPECT_EQ(d.mid(102, 16), "0000000000123456");
    EXPECT_EQ(d.mid(118, 31), QStringLiteral("SALAIRE OCTOBRE").leftJustified(31, u' '));
    EXPECT_EQ(d.mid(160, 50).trimmed(), "FR7630006000011234567890189");
    EXPECT_EQ(d.mid(210, 16), QStringLiteral("AGRIFRPP").leftJustified(16, u' '));
    const QString t = l[2].mid(1, 160);
    // The total record holds its amount at the same offset as the payment records, which lets the
    // other tests read both with one substr.
    EXPECT_EQ(t.mid(102, 16), "0000000000123456");
    EXPECT_EQ(t.mid(118), QString(42, u' '));
}

TEST_F(FichierETEBAC, UnAccentEstUnOctetCP1252)
{
    const auto r = Generer({{1, 2, 3, QStringLiteral("ÉTIENNE"), QStringLiteral("Zoé"), 10000}});
    ASSERT_EQ(r.size(), 1);
    // The name at position 31 of the second record (242 bytes of header
    // and CR LF before it): "É" and "é" one byte each.
    const QByteArray od = ExecuterCommande(
        QStringLiteral("od"),
        {QStringLiteral("-An"), QStringLiteral("-tx1"), QStringLiteral("-j272"), QStringLiteral("-N12"), r[0].Fichier});
    // The name takes 11 bytes and the twelfth is the zone's padding. In UTF-8 the two accented
    // letters would take two bytes each and push the rest of the record along.
    EXPECT_EQ(od.simplified(), "c9 54 49 45 4e 4e 45 20 5a 6f e9 20");
    // The whole file has to decode, not just the name: the degree sign of the establishment label
    // is the other non-ASCII character written.
    const QString texte = QString::fromUtf8(ExecuterCommande(
        QStringLiteral("iconv"),
        {QStringLiteral("-f"), QStringLiteral("CP1252"), QStringLiteral("-t"), QStringLiteral("UTF-8"), r[0].Fichier}));
    EXPECT_TRUE(texte.contains(QStringLiteral("ÉTIENNE Zoé"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Boulangerie n°1")));
}

// Each zone is the amount rounded to the cent (halves away from zero), and
// the total is what adding the zones gives.
TEST_F(FichierETEBAC, MontantsAuCentimeEtTotalExact)
{
    struct Cas
    {
        const char* Nom;
        QList<qint64> Montants;
        QStringList Zones;
    };
    // Raw 50 is 0.005 and rounds up to 1 cent, 49 falls to 0, and 123450 (12.345) gives 1235. The
    // lines of 17, 17 and 16 add up to 50: rounding their sum would give 1 cent, but each zone is
    // 0, so the total has to be 0 as well.
    const QList<Cas> cas{
        {"1234.56", {12345600}, {"0000000000123456"}},
        {"zéro", {0}, {"0000000000000000"}},
        {"demi-centime arrondi au-dessus", {50}, {"0000000000000001"}},
        {"moins d'un demi-centime", {49}, {"0000000000000000"}},
        {"12.345", {123450}, {"0000000000001235"}},
        {"trois lignes d'un demi-centime en tout",
         {17, 17, 16},
         {"0000000000000000", "0000000000000000", "0000000000000000"}},
        {"grand montant", {9999999999990000}, {"0099999999999900"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        QList<TLigne> lignes;
        // One establishment for all the lines keeps them in a single file; the employee number is
        // the line's rank, starting at 1.
        for (qint64 m : c.Montants)
            lignes << TLigne{1, int(lignes.size()) + 1, 0, QStringLiteral("NOM"), QStringLiteral("Prénom"), m};
        const auto r = Generer(lignes);
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(Awk(r[0].Fichier, QStringLiteral("if (substr($0, 1, 4) == \"0602\") print substr($0, 103, 16)")),
                  c.Zones);
        // s adds up the payment zones and is printed on reaching the total record, so that record
        // has to come after the payments. awk adds in doubles, and the largest case,
        // 99999999999900 cents, is far below 2^53, so the sum is exact.
        const QStringList sommes =
            Awk(r[0].Fichier,
                QStringLiteral("if (substr($0, 1, 4) == \"0602\") s += substr($0, 103, 16); "
                               "if (substr($0, 1, 4) == \"0802\") printf \"%d %d\\n\", s, substr($0, 103, 16)"));
        ASSERT_EQ(sommes.size(), 1);
        const QStringList deux = sommes[0].split(u' ');
        EXPECT_EQ(deux[0], deux[1]);
        // Each case writes the same VIR1.ETEBAC; removing it keeps the next case from reading this
        // one's result.
        QFile::remove(r[0].Fichier);
    }
}

TEST_F(FichierETEBAC, NumeroEmetteurCadreSurSixCaracteres)
{
    struct Cas
    {
        const char* Emetteur;
        const char* Zone;
    };
    // A short number is padded with blanks on the right, a long one keeps its first six
    // characters, and an empty one leaves six blanks, so the following zones never move.
    for (const Cas& c : {Cas{"123", "123   "}, Cas{"12345678", "123456"}, Cas{"", "      "}}) {
        SCOPED_TRACE(c.Emetteur);
        const auto r =
            Generer({{1, 1, 0, QStringLiteral("A"), QStringLiteral("B"), 10000}}, QString::fromLatin1(c.Emetteur));
        ASSERT_EQ(r.size(), 1);
        // The program does not filter on the record kind, so it prints the zone of the header, the
        // payment and the total: three equal entries.
        EXPECT_EQ(Awk(r[0].Fichier, QStringLiteral("print \"[\" substr($0, 13, 6) \"]\"")),
                  QStringList(3, QStringLiteral("[%1]").arg(QLatin1String(c.Zone))));
        QFile::remove(r[0].Fichier);
    }
}

TEST_F(FichierETEBAC, ReferenceDesIdentifiants)
{
    struct Cas
    {
        int Etab;
        int Sal;
        const char* Date;
        const char* Reference;
    };
    // Numbers wider than their place are not cut one by one; the twelve-character limit applies to
    // the whole. 12345 and 1234567 already fill it, so the date part "01" is lost.
    for (const Cas& c : {Cas{12, 345, "05102", "  12   34510"}, Cas{1, 2, "3112", "   1     212"},
                         Cas{12345, 1234567, "01016", "123451234567"}}) {
        SCOPED_TRACE(c.Reference);
        EXPECT_EQ(TETEBAC::Reference(c.Etab, c.Sal, QString::fromLatin1(c.Date)), QLatin1String(c.Reference));
    }
}

TEST_F(FichierETEBAC, UnFichierParEtablissementAvecSonEnTeteEtSonTotal)
{
    // The number in the file name is the rank of the establishment in the table, not its id: 2
    // goes to VIR1 and 5 to VIR2. The lines come already grouped by establishment.
    const auto r = Generer({{2, 1, 11, QStringLiteral("A"), QStringLiteral("a"), 10000},
                            {2, 2, 12, QStringLiteral("B"), QStringLiteral("b"), 20000},
                            {5, 3, 13, QStringLiteral("C"), QStringLiteral("c"), 40000}});
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].Fichier, Dir.filePath(QStringLiteral("VIR1.ETEBAC")));
    EXPECT_EQ(r[1].Fichier, Dir.filePath(QStringLiteral("VIR2.ETEBAC")));
    EXPECT_EQ(r[0].Bulletins, (QList<int>{11, 12}));
    EXPECT_EQ(r[1].Bulletins, (QList<int>{13}));
    // The SIRET of a header, the amount of the other records.
    const QString prog =
        QStringLiteral("k = substr($0, 1, 4); print k, (k == \"0302\" ? substr($0, 227, 14) : substr($0, 103, 16))");
    EXPECT_EQ(Awk(r[0].Fichier, prog),
              (QStringList{"0302 12345678900002", "0602 0000000000000100", "0602 0000000000000200",
                           "0802 0000000000000300"}));
    // The total starts again from zero for each file: 400 here, not 700.
    EXPECT_EQ(Awk(r[1].Fichier, prog),
              (QStringList{"0302 12345678900005", "0602 0000000000000400", "0802 0000000000000400"}));
}

TEST_F(FichierETEBAC, UnMontantNegatifEstRefuseSansAucunFichier)
{
    // The negative amount stands in the second establishment, behind a valid first one. A file
    // already written for establishment 1 would show in the folder check at the end.
    try {
        Generer({{1, 1, 1, QStringLiteral("A"), QStringLiteral("a"), 10000},
                 {2, 2, 2, QStringLiteral("DUPONT"), QStringLiteral("Jean"), -125000}});
        FAIL() << "montant négatif accepté";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(
            QStringLiteral("Virement impossible : le montant à virer pour DUPONT Jean est négatif (-12,50).")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Fichiers(), QStringList());
}

TEST_F(FichierETEBAC, UnDossierImpossibleAEcrireEstNommeEtRienNeReste)
{
    // The "folder" is a plain file: nothing can be created in it.
    const QString faux = Dir.filePath(QStringLiteral("pas-un-dossier"));
    QFile f(faux);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Table is called directly because Generer would write into Dir itself, where creating a file
    // works.
    auto t = Table({{1, 1, 1, QStringLiteral("A"), QStringLiteral("a"), 10000},
                    {2, 2, 2, QStringLiteral("B"), QStringLiteral("b"), 10000}});
    try {
        TETEBAC::GenererFichierETEBAC(faux + QStringLiteral("/VIR"), *t, QStringLiteral("05102"), QString(), Banque());
        FAIL() << "écriture acceptée";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("impossible dans le dossier ") + faux))
            << e.Message().toStdString();
    }
    // Only the plain file made by the test may be left, so no partial output and no folder created
    // in its place.
    EXPECT_EQ(Fichiers(), QStringList{QStringLiteral("pas-un-dossier")});
}

TEST_F(FichierETEBAC, UneTableVideNEcritRien)
{
    // No payment is not an error: the result is an empty list, and there is no header or total
    // file either.
    EXPECT_TRUE(Generer({}).isEmpty());
    EXPECT_EQ(Fichiers(), QStringList());
}

} // namespace
