// The exit documents' and the return-to-work letter's data on a payslip of
// the test's own in DOS001: the certificate's kind from the end reason and
// the memberships behind the lines, the receipt's lines (rubrics compared
// as numbers, as many as the payslip has, the total in words against
// Python's num2words), the letter's switch and carry-over dates.
#include "payroll/payslips/edition/DocumentsSortie.h"
#include "payroll/payslips/tests/BulletinsDemoMariaDb.h"

#include "console/serveur/ServeurQELPaie.h"
#include "payroll/payslips/contrats/EditionVEQ.h"

#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// Feeds hand-written payslip lines to TDocumentsSortie and checks the certificate kind or the
// merge table that comes back. A test first replaces the payslip's lines through Lignes, then
// calls the function under test with Base and the same payslip id, so the database is the only
// link between what is written and what is read. Paie carries the writes to the payroll base, and
// Adhesion builds the membership rows a line can point at. SetUp has to succeed first, because the
// tests use Base without checking it again.
class MariaDbDocumentsSortie : public qeltest::BulletinsDemoMariaDb
{
protected:
    static constexpr int Bul = 900100;

    void SetUp() override
    {
        BulletinsDemoMariaDb::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // preparation would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        PreparerBulletinsDemo();
        Base = ObtenirServeurQELPaie().GetDossier(Dossier);
        // When this fails, googletest skips the test body, which is why the tests may dereference
        // Base freely.
        ASSERT_NE(Base, nullptr);
    }
    void TearDown() override
    {
        LibererImpression();
        BulletinsDemoMariaDb::TearDown();
    }
    // Works on a copy because replace changes the string in place. Each § becomes the payroll
    // base's name in backticks, and the result is dropped, so reads go through Sql instead.
    void Paie(const QString& Requete) { Sql(QString(Requete).replace(u"§"_s, u'`' + BasePaie() + u'`')); }
    // The payslip's lines: (rubric, label, amount 1, 2, 3, 7, membership line).
    void Lignes(const QList<std::tuple<int, QString, double, double, double, double, int>>& Lignes)
    {
        // The list given is the whole payslip: earlier lines go first, so one case never sees
        // another's, and an empty list would leave no line.
        Paie(u"DELETE FROM §.LIGNE_BULLETIN WHERE BUL_ID = %1"_s.arg(Bul));
        for (const auto& [rub, lib, m1, m2, m3, m7, aff] : Lignes)
            Paie(u"INSERT INTO §.LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, "
                 "LB_R_MT_7, AFF_ID) VALUES (%1, %2, '%3', %4, %5, %6, %7, %8)"_s.arg(Bul)
                     .arg(rub)
                     .arg(lib)
                     .arg(m1)
                     .arg(m2)
                     .arg(m3)
                     .arg(m7)
                     .arg(aff));
    }
    // A membership of that kind, its line and the contract's: the id lines point at.
    int Adhesion(int Type)
    {
        Paie(u"INSERT INTO §.ADHESION (ADH_I_TYPE_OPS, ADH_LIBELLE) VALUES (%1, 'Essai')"_s.arg(Type));
        // Each new id is read back as the highest one, which is the row just inserted as long as
        // ids grow and nothing else inserts meanwhile.
        const QString adh = Sql(u"SELECT MAX(ADH_ID) FROM `%1`.ADHESION"_s.arg(BasePaie())).value(0);
        Paie(u"INSERT INTO §.ADHESION_LIGNE (ADH_ID) VALUES (%1)"_s.arg(adh));
        const QString al = Sql(u"SELECT MAX(AL_ID) FROM `%1`.ADHESION_LIGNE"_s.arg(BasePaie())).value(0);
        Paie(u"INSERT INTO §.CONTRAT_ADHESION_LIGNE (AL_ID, CTT_ID) VALUES (%1, 1)"_s.arg(al));
        // This is the id that goes into a line's AFF_ID, not the membership's own ADH_ID.
        return Sql(u"SELECT MAX(CAL_ID) FROM `%1`.CONTRAT_ADHESION_LIGNE"_s.arg(BasePaie())).value(0).toInt();
    }
    static QString Texte(const TTableFusion& T, const QString& Code) { return T.Texte(Code); }

    TQELPaieDossier* Base = nullptr;
};

// Spells a whole number in French in a separate Python process, so the expected words do not come
// from the code under test. The trim removes the newline that print adds.
QString EnLettres(int Nombre)
{
    QProcess p;
    p.start(u"python3"_s, {u"-c"_s, u"from num2words import num2words; print(num2words(%1, lang='fr'))"_s.arg(Nombre)});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST_F(MariaDbDocumentsSortie, GenreDuCertificat)
{
    // Created once for the whole table: Lignes deletes payslip lines only, so the same two ids
    // serve all the cases.
    const int prevoyance = Adhesion(1), mutuelle = Adhesion(4);
    struct TCas
    {
        const char* Nom;
        const char* Motif;
        QList<int> Affiliations;
        TTMonCMT Attendu;
        int Numero;
    };
    // With reason 035 the memberships are ignored; with 059 they decide: both give 0, none 1, the
    // first alone 2, the second alone 3.
    const TCas cas[] = {
        {"035 quelles que soient les adhésions",
         "035",
         {prevoyance, mutuelle},
         TTMonCMT::CertificatTravailSansPorta,
         1},
        {"prévoyance et mutuelle", "059", {prevoyance, mutuelle}, TTMonCMT::CertificatTravail, 0},
        {"mutuelle seule", "059", {mutuelle}, TTMonCMT::CertificatTravailMutu, 3},
        {"prévoyance seule", "059", {prevoyance}, TTMonCMT::CertificatTravailPrevo, 2},
        {"aucune adhésion", "059", {}, TTMonCMT::CertificatTravailSansPorta, 1},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // This line points at no membership, so the case without any still has a payslip with a
        // line in it.
        QList<std::tuple<int, QString, double, double, double, double, int>> lignes{{2000, u"Base"_s, 0, 0, 1, 0, 0}};
        // The remainder keeps the rubric between 3000 and 3099 and gives two consecutive ids
        // different rubrics: id 205 gives 3005, id 206 gives 3006.
        for (int a : c.Affiliations)
            lignes.append({3000 + a % 100, u"Cotisation"_s, 0, 0, 1, 0, a});
        Lignes(lignes);
        const TTMonCMT type = TDocumentsSortie::TypeCertificatTravail(*Base, QLatin1String(c.Motif), Bul);
        EXPECT_EQ(type, c.Attendu);
        EXPECT_EQ(TDocumentsSortie::NumeroCertificat(type), c.Numero);
    }
}

// Rubrics 1000 and 2500 of the family: 100 is not one of them, 19 never
// prints, a zero amount neither; fifteen lines give fifteen pairs, a
// payslip of two lines twelve (ten blank).
TEST_F(MariaDbDocumentsSortie, RecuPourSoldeDeToutCompte)
{
    TFicheSortie fiche;
    fiche.SalPrenom = u"Julie"_s;
    fiche.DateSortie = u"20250331"_s;
    QList<std::tuple<int, QString, double, double, double, double, int>> lignes{
        {100, u"Rubrique 100"_s, 0, 0, 5, 0, 0},
        {19, u"Rubrique 19"_s, 0, 0, 5, 0, 0},
        {1000, u"Indemnité de congés"_s, 0, 0, 812.5, 0, 0},
        {2500, u"Zéro"_s, 0, 0, 0, 0, 0},
        {9950, u"Net à payer"_s, 0, 0, 0, 1234.56, 0}};
    Lignes(lignes);
    {
        TTableFusion t;
        // As text, 100 is found inside "1000", so a plain search would let that rubric in. 19 is
        // listed on purpose, to show that being in the family is not enough for it.
        TDocumentsSortie::RemplirSoldeToutCompte(t, *Base, fiche, Bul, u"1000;2500;19"_s);
        EXPECT_EQ(Texte(t, u"DETAIL_NET_1"_s), u"Indemnité de congés"_s);
        EXPECT_EQ(Texte(t, u"MONTANT_NET_1"_s), u"812,5"_s);
        // Rubric 1000 alone passes, so pairs 2 to 12 must exist and hold an empty text.
        for (int j = 2; j <= 12; ++j)
            EXPECT_TRUE(t.Contient(u"DETAIL_NET_%1"_s.arg(j)) && Texte(t, u"DETAIL_NET_%1"_s.arg(j)).isEmpty()) << j;
        EXPECT_FALSE(t.Contient(u"DETAIL_NET_13"_s));
        EXPECT_EQ(Texte(t, u"DATE_FIN_CONTRAT"_s), u"31/03/2025"_s);
        EXPECT_DOUBLE_EQ(t.Montant(u"SOMME_X"_s), 1234.56);
        // 1234.56 is checked as 1234 at the start and 56 somewhere after, which leaves the words
        // between them free. Case is ignored because the sentence may open with a capital.
        const QString lettres = Texte(t, u"SOMME_X_LETTRE"_s);
        EXPECT_TRUE(lettres.startsWith(EnLettres(1234), Qt::CaseInsensitive)) << lettres.toStdString();
        EXPECT_TRUE(lettres.contains(EnLettres(56), Qt::CaseInsensitive)) << lettres.toStdString();
    }
    for (int k = 1; k <= 15; ++k)
        lignes.append({1000 + k, u"Élément %1"_s.arg(k), 0, 0, double(k), 0, 0});
    Lignes(lignes);
    QStringList famille{u"1000"_s};
    for (int k = 1; k <= 15; ++k)
        famille << QString::number(1000 + k);
    // Rubric 1000 is still on the payslip and takes the first pair, so rubric 1000 + k lands in
    // pair k + 1: the fifteenth, of amount 15, is pair 16, and there is no pair 17.
    TTableFusion t;
    TDocumentsSortie::RemplirSoldeToutCompte(t, *Base, fiche, Bul, famille.join(u';'));
    EXPECT_EQ(Texte(t, u"DETAIL_NET_16"_s), u"Élément 15"_s);
    EXPECT_EQ(Texte(t, u"MONTANT_NET_16"_s), u"15"_s);
    EXPECT_FALSE(t.Contient(u"DETAIL_NET_17"_s));
}

TEST_F(MariaDbDocumentsSortie, CourrierDeReprise)
{
    TFicheSortie fiche;
    fiche.EtabId = 1;
    fiche.SalTitre = u"02"_s;
    fiche.EtabSiren = u"123456789"_s;
    fiche.EtabNic = u"00012"_s;
    // Leaves the row inserted next as the establishment's single signatory, so the quality read
    // back can come from no other.
    Paie(u"DELETE FROM §.SIGNATAIRE WHERE ETAB_ID = 1"_s);
    Paie(u"INSERT INTO §.SIGNATAIRE (ETAB_ID, SIGN_NOM_PRENOM, SIGN_QUALITE, SIGN_CPLT_QUALITE) VALUES (1, 'Anne "
         "Roux', 'Gérante', 'par délégation')"_s);
    struct TCas
    {
        const char* Nom;
        int Mois; // 0: no line 9008
        const char* Bascule;
    };
    // The letter is dated 31 March 2025 and the expected date is the eve of the switch month. June
    // is still ahead, hence 31/05/2025; February has passed, hence the next year's, 31/01/2026.
    const TCas cas[] = {{"juin de la même année", 6, "31/05/2025"},
                        {"février de l'année suivante", 2, "31/01/2026"},
                        {"sans ligne 9008", 0, ""}};
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The balance adds what is left on both lines: 10 - 2.5 = 7.5, then 5 - 0 = 5, which makes
        // the 12.5 expected below.
        QList<std::tuple<int, QString, double, double, double, double, int>> lignes{
            {9953, u"CP N-1"_s, 10, 2.5, 0, 0, 0}, {9963, u"CP N"_s, 5, 0, 0, 0, 0}};
        if (c.Mois)
            lignes.append({9008, u"Bascule"_s, 0, 0, 0, double(c.Mois), 0});
        Lignes(lignes);
        TTableFusion t;
        // The first date is the letter's and the second the end of the event; they differ so that
        // a swap would show.
        TDocumentsSortie::RemplirCourrierReprise(t, *Base, fiche, Bul, u"20250331"_s, u"20250320"_s);
        EXPECT_EQ(Texte(t, u"JOUR_BASCULE_M1"_s), QLatin1String(c.Bascule));
        EXPECT_EQ(Texte(t, u"DATE_REPORT"_s), u"01/07/2026"_s);
        EXPECT_EQ(Texte(t, u"DATE_COURRIER"_s), u"31/03/2025"_s);
        EXPECT_EQ(Texte(t, u"EVTS_DATE_FIN"_s), u"20/03/2025"_s);
        EXPECT_EQ(Texte(t, u"SAL_CIVILITE"_s), u"Madame"_s);
        EXPECT_EQ(Texte(t, u"SIRET"_s), u"123456789 00012"_s);
        EXPECT_DOUBLE_EQ(t.Montant(u"SAL_SOLDE_CP"_s), 12.5);
        EXPECT_EQ(Texte(t, u"COMPLEMENT_QUALITE_SIGNATAIRE"_s), u"par délégation"_s);
    }
    // No month 13 exists, so the letter is refused with an exception rather than filled with a
    // made-up date.
    Lignes({{9008, u"Bascule"_s, 0, 0, 0, 13, 0}});
    TTableFusion t;
    EXPECT_THROW(TDocumentsSortie::RemplirCourrierReprise(t, *Base, fiche, Bul, u"20250331"_s, u"20250320"_s),
                 EQELException);
}

} // namespace
