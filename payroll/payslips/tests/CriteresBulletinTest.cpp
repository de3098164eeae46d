// The filing criteria text of a payslip: items in their fixed order, the
// quantities only when not zero, amounts in the program's French format
// whatever the C library's locale; and the plan codes of the document
// classes.
#include "payroll/payslips/documents/CriteresBulletin.h"
#include "payroll/payslips/documents/EditionsBulletin.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <clocale>
#include <string>

namespace {

// Each case starts from the same payslip data, changes a few fields and compares the whole
// criteria text, so a misplaced, missing or extra item fails as surely as a wrong value. The same
// cases run under the current locale, then under a German and a C one, and must give identical
// text. The remaining tests cover the list that holds criteria and the codes and kinds the
// document classes answer. Amounts are built from a raw count of ten-thousandths: 12345000 is
// 1234.5.
Currency C(qint64 DixMilliemes)
{
    return Currency::FromRaw(DixMilliemes);
}

// Leaves the net, the quantities, the payment date and the detailed flag at their defaults, which
// is the case that expects MONTNET=0 and no quantity item.
TCriteresBulletin::TDonnees Base()
{
    TCriteresBulletin::TDonnees d;
    d.SalCode = QStringLiteral("00012");
    d.SalNom = QStringLiteral("DURAND");
    d.SalPrenom = QStringLiteral("Léa");
    d.SalNumSecu = QStringLiteral("2850175123456");
    d.IdEtablissement = 3;
    d.IdContrat = 41;
    d.Periode = QStringLiteral("01/2025");
    return d;
}

// Holds the four leading items of a plain payslip. It must stay defined above Cas, whose
// initialisation reads it, and it cannot serve a detailed payslip because TYPEDOC differs.
const QString Debut = QStringLiteral("ETAB=3;EMPLOYE=DURAND Léa 00012;TYPEDOC=BULLETIN;PERIODE=01/2025;");

// Regler is a plain function pointer, so the lambdas in the table cannot capture anything; they
// change the data they are given.
struct TCas
{
    const char* Nom;
    void (*Regler)(TCriteresBulletin::TDonnees&);
    QString Attendu;
};

// The net is written even at zero, unlike the quantities. The negative case adds up to -123400
// ten-thousandths, hence -12,34, and trailing zeros are dropped: 25000 gives 2,5 and 10000 gives
// 1. NombreRepas is a plain count, so 12 is not scaled.
const TCas Cas[] = {
    {"tout a zero, sept items", [](TCriteresBulletin::TDonnees&) {},
     Debut + QStringLiteral("MONTNET=0;NUMSECU=2850175123456;CTTQELPAIE=41;")},
    {"net 1234,5", [](TCriteresBulletin::TDonnees& d) { d.MontantNet = C(12345000); },
     Debut + QStringLiteral("MONTNET=1234,5;NUMSECU=2850175123456;CTTQELPAIE=41;")},
    {"net negatif au centime", [](TCriteresBulletin::TDonnees& d) { d.MontantNet = C(-10000 * 12 - 100 * 34); },
     Debut + QStringLiteral("MONTNET=-12,34;NUMSECU=2850175123456;CTTQELPAIE=41;")},
    {"detaille et date de paiement",
     [](TCriteresBulletin::TDonnees& d) {
         d.BullDetaille = true;
         d.DateRegl = QStringLiteral("20250131");
     },
     QStringLiteral("ETAB=3;EMPLOYE=DURAND Léa 00012;TYPEDOC=BULLETIN DETAILLE;PERIODE=01/2025;MONTNET=0;"
                    "NUMSECU=2850175123456;CTTQELPAIE=41;PAYELE=31/01/2025;")},
    {"chaque quantite a sa place, NBMAL entre NBREPOSH et SOLDREPOSH",
     [](TCriteresBulletin::TDonnees& d) {
         d.NombreRTT = C(10000);
         d.SoldeRTT = C(25000);
         d.NombreRCH = C(5000);
         d.NbJrsMaladie = C(30000);
         d.SoldeRCH = C(70000);
         d.NombreRepas = 12;
         d.NombreConges = C(20000);
         d.SoldeConges = C(125000);
     },
     Debut
         + QStringLiteral("MONTNET=0;NUMSECU=2850175123456;CTTQELPAIE=41;NBRTT=1;SOLDRTT=2,5;NBREPOSH=0,5;NBMAL=3;"
                          "SOLDREPOSH=7;NBREPAS=12;NBCONGE=2;SOLDCONGE=12,5;")},
    {"une seule quantite", [](TCriteresBulletin::TDonnees& d) { d.NbJrsMaladie = C(15000); },
     Debut + QStringLiteral("MONTNET=0;NUMSECU=2850175123456;CTTQELPAIE=41;NBMAL=1,5;")},
};

void VerifierCas()
{
    for (const TCas& c : Cas) {
        SCOPED_TRACE(c.Nom);
        // Fresh data for each case, so that what one Regler sets does not reach the next.
        TCriteresBulletin::TDonnees d = Base();
        c.Regler(d);
        EXPECT_EQ(TCriteresBulletin(d).EnString().toStdString(), c.Attendu.toStdString());
    }
}

// The C library's locale for the scope of a test.
class LocaleC
{
public:
    // Passing a null name only asks for the current locale. The answer is copied into a string
    // because later setlocale calls may overwrite the buffer it points to.
    explicit LocaleC(const char* Nom) : FAvant(std::setlocale(LC_ALL, nullptr))
    {
        // A null result means the locale is not installed and nothing was changed; Active lets the
        // test report that instead of passing under the wrong locale.
        FActive = std::setlocale(LC_ALL, Nom) != nullptr;
    }
    // Restores the earlier locale even when a failed ASSERT leaves the test early, so later tests
    // in the process are not affected.
    ~LocaleC() { std::setlocale(LC_ALL, FAvant.c_str()); }
    bool Active() const { return FActive; }

private:
    std::string FAvant;
    bool FActive = false;
};

} // namespace

TEST(CriteresBulletin, TexteDesCriteres)
{
    VerifierCas();
    TCriteresBulletin::TDonnees d = Base();
    d.BullDetaille = true;
    const TCriteresBulletin c(d);
    EXPECT_EQ(c.TypeDoc(), TCriteresBulletin::TypeDetaille);
    EXPECT_EQ(c.Employe(), QStringLiteral("DURAND Léa 00012"));
    // Each item ends with a semicolon, so seven of them mean the seven items that are present when
    // all quantities are zero.
    EXPECT_EQ(TCriteresBulletin(Base()).EnString().count(u';'), 7);
}

TEST(CriteresBulletin, MemeTexteSousLesLocalesAllemandeEtC)
{
#ifdef QEL_TESTS_LOCPATH
    // Must come before setlocale is called, as the C library looks there for its locale files.
    qputenv("LOCPATH", QEL_TESTS_LOCPATH);
#endif
    // German writes decimals with a comma and C with a dot, so text that followed the locale would
    // differ in one of the two passes.
    for (const char* nom : {"de_DE.UTF-8", "C"}) {
        SCOPED_TRACE(nom);
        LocaleC locale(nom);
        ASSERT_TRUE(locale.Active()) << "locale " << nom << " absente";
        VerifierCas();
    }
}

TEST(CriteresBulletin, ListeDansLOrdreDesBulletins)
{
    TListeCriteresBulletin liste;
    TCriteresBulletin::TDonnees d = Base();
    liste.Ajouter(TCriteresBulletin(d));
    // Changing d after the first Ajouter tells the two entries apart, so index 1 proves the order
    // of insertion. Index 2 equals the count and must throw.
    d.IdContrat = 42;
    liste.Ajouter(TCriteresBulletin(d));
    ASSERT_EQ(liste.Count(), 2);
    EXPECT_EQ(liste.GetCriteres(1).IdContrat(), 42);
    EXPECT_THROW(liste.GetCriteres(2), std::out_of_range);
}

TEST(EditionsBulletin, CodesDePlanEtNatures)
{
    const TEditionBulletin bulletin(QStringLiteral("Bulletin"), QString(), 7, true, QStringLiteral("202501"));
    const TEditionCMT cmt(QStringLiteral("Solde"), QString(), QStringLiteral("solde.cmt"), QStringLiteral("202501"));
    const TCourrierReprise courrier(QStringLiteral("Courrier"), QString(), QStringLiteral("c.cmt"),
                                    QStringLiteral("202501"));
    const TDocumentsSorties sortie(QStringLiteral("Certificat"), QString(), QStringLiteral("s.cmt"),
                                   QStringLiteral("202501"));
    const TEditionDocContrat doc(QStringLiteral("Autre"), QString(), QStringLiteral("202501"));
    // Documents are held by base pointer, so the answers must come from the actual class. The
    // plain TEditionDocContrat shows the defaults: no code, neither payslip nor CMT. TEditionCMT
    // is a CMT without a code, while the letter and exit documents add their own.
    struct
    {
        const TEditionDocContrat* Document;
        const char* Code;
        bool Bulletin;
        bool Cmt;
    } const cas[] = {{&bulletin, "PEBU", true, false},
                     {&cmt, "", false, true},
                     {&courrier, "PECR", false, true},
                     {&sortie, "PSTR", false, true},
                     {&doc, "", false, false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Document->Libelle().toStdString());
        EXPECT_EQ(c.Document->GetPlanClassCode(), QString::fromLatin1(c.Code));
        EXPECT_EQ(c.Document->EstBulletin(), c.Bulletin);
        EXPECT_EQ(c.Document->EstCMT(), c.Cmt);
    }
    EXPECT_EQ(bulletin.BulId(), 7);
    EXPECT_TRUE(bulletin.Clarifie());
    EXPECT_EQ(cmt.FichierCMT(), QStringLiteral("solde.cmt"));
    EXPECT_EQ(sortie.Periode(), QStringLiteral("202501"));
}
