// Payslip generation on the demo's DOS001 (its templates and payslips made
// by the demo's own parts): groups, captions, documents and their order by
// kind and sort; every page of a payslip over one page printed once and in
// order (pdftotext, pdfinfo, qpdf); the clarified sums against the test's
// own GROUP BY; every code of the demo's templates answered on every
// payslip; the exempted overtime of the calendar year only; the loading
// errors in French, once.
#include "payroll/payslips/apercu/ApercuBulletins.h"
#include "payroll/payslips/apercu/FormPrevisuBulletin.h"
#include "payroll/payslips/edition/GestionEditionBulletin.h"
#include "payroll/payslips/module/ServicesBulletinPaie.h"
#include "payroll/payslips/tests/BulletinsDemoMariaDb.h"

#include "console/serveur/ServeurQELPaie.h"
#include "console/tests/CapturesFenetres.h"
#include "demo/generateur/PartieBulletinsDemo.h"
#include "demo/generateur/PartieModelesBulletinsDemo.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "testsupport/AttentesCaptures.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QPointer>
#include <QTabWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Runs an external tool to its end and returns what it wrote on standard output, read as UTF-8;
// error output is not returned. Code, when given, receives the exit status, which is how the tests
// read qpdf's verdict.
QString Executer(const QString& Programme, const QStringList& Arguments, int* Code = nullptr)
{
    QProcess p;
    p.start(Programme, Arguments);
    // Blocks for at most a minute. The output is read only after this wait, so a finished tool's
    // text is complete.
    p.waitForFinished(60000);
    if (Code)
        *Code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PagesPDF(const QString& Fichier)
{
    // pdfinfo prints a line such as "Pages:   3", which gives 3. Without that line the result is
    // -1, which equals no real page count, so the comparison in the test fails.
    const QRegularExpressionMatch m =
        QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(Executer(u"pdfinfo"_s, {Fichier}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Fixture shared by the tests below. It picks one period, payslip, contract and establishment from
// the demo data and gives the tests a short way to generate from them.
class MariaDbGenerationBulletins : public qeltest::BulletinsDemoMariaDb
{
protected:
    void SetUp() override
    {
        BulletinsDemoMariaDb::SetUp();
        // A fatal assertion in the base SetUp only leaves that function. Without this check the
        // queries below would run on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        PreparerBulletinsDemo();
        // The firm's plain template for every payslip of DOS001.
        Sql(u"UPDATE `%1`.BULLETIN SET BUL_MODELE = 'Bulletin.veq'"_s.arg(BasePaie()));
        // The latest period, as six characters yyyymm. An empty answer would give an empty string,
        // which the size check stops before the tests cut year and month out of it.
        Periode = Sql(u"SELECT MAX(BUL_PERIODE) FROM `%1`.BULLETIN"_s.arg(BasePaie())).value(0);
        ASSERT_EQ(Periode.size(), 6);
        Detaille = TPartieBulletinsDemo::BulletinDetaille(Cnx, BasePaie());
        // Sql returns one string per row with its columns separated by tabs. If the payslip is not
        // found, value(0) is empty and splits into a single empty field, so the size check fails
        // before l[1] is read.
        const QStringList l = Sql(u"SELECT B.CTT_ID, C.ETAB_ID FROM `%1`.BULLETIN B JOIN `%1`.CONTRAT C ON "
                                  "C.CTT_ID = B.CTT_ID WHERE B.BUL_ID = %2"_s.arg(BasePaie())
                                      .arg(Detaille))
                                  .value(0)
                                  .split(u'\t');
        ASSERT_EQ(l.size(), 2);
        Contrat = l[0].toInt();
        Etab = l[1].toInt();
    }
    void TearDown() override
    {
        // Printing is released first, while the base fixture is still up.
        LibererImpression();
        BulletinsDemoMariaDb::TearDown();
    }

    // Generates for one contract, or for the whole establishment when IdContrat is 0. TypeDeTri 0
    // sorts by employee number and 1 by name; the other options keep their defaults. Settings
    // written with ParamDossier, and any rows or templates a test changes, must be in place before
    // this call.
    std::unique_ptr<TGestionEditionBulletin> Generer(int IdContrat, int TypeDeTri = 0)
    {
        TOptionsGenerationBulletins o;
        o.TypeDeTri = TypeDeTri;
        return TGestionEditionBulletin::GenererBulletins(Dossier, 1, Etab, Periode, IdContrat, o);
    }
    // The payslip documents of every group: "group label / caption" (the
    // exit documents and letters are told apart).
    static QStringList Documents(const TFormPrevisuBulletin& F)
    {
        // Groups are walked first and documents within them second, so the list keeps the
        // preview's order and comparing it checks the order as well as the content.
        QStringList r;
        for (int i = 0; i < F.NbGroupes(); ++i)
            for (int j = 0; j < F.Groupe(i).NbEditions(); ++j)
                if (F.Groupe(i).Edition(j).EstBulletin())
                    r << F.Groupe(i).Libelle() + u" / "_s + F.Groupe(i).Edition(j).Libelle();
        return r;
    }

    // The period as yyyymm, then the BUL_ID of the enlarged payslip with its CTT_ID and ETAB_ID.
    // SetUp fills them in before each test.
    QString Periode;
    int Detaille = 0, Contrat = 0, Etab = 0;
};

// Groups, labels and documents for each kind and sort, against the test's
// own SELECT of the period's payslips.
TEST_F(MariaDbGenerationBulletins, GroupesEtDocumentsSelonLeTypeEtLeTri)
{
    for (const int tri : {0, 1})
        for (const char* type : {"0", "1", "2"}) {
            SCOPED_TRACE(u"tri %1, type %2"_s.arg(tri).arg(QLatin1String(type)).toStdString());
            // Type 0 expects clarified payslips only, 1 detailed only, and 2 both, with the
            // clarified one first.
            ParamDossier(u"TYPE_EDITION_BULLETIN"_s, QLatin1String(type));
            // Each row holds the payslip's id, its contract and the group label. The label takes
            // the usage name, or the birth name when that is empty, and turns dates from yyyymmdd
            // into ddmmyyyy: 20240131 becomes 31012024. End date and id break ties in the sort, so
            // the expected order is fixed.
            const QStringList attendus =
                Sql(u"SELECT B.BUL_ID, B.CTT_ID, CONCAT(E.ETAB_MATRICULE, ' - ', S.SAL_MATRICULE, ' - ', "
                    "IF(S.SAL_NOM_USAGE = '', S.SAL_NOM_NAISSANCE, S.SAL_NOM_USAGE), ' ', S.SAL_PRENOM, ' (', "
                    "CONCAT(SUBSTR(B.BUL_DATE_DEB, 7, 2), SUBSTR(B.BUL_DATE_DEB, 5, 2), LEFT(B.BUL_DATE_DEB, 4)), '-', "
                    "CONCAT(SUBSTR(B.BUL_DATE_FIN, 7, 2), SUBSTR(B.BUL_DATE_FIN, 5, 2), LEFT(B.BUL_DATE_FIN, 4)), ')') "
                    "FROM `%1`.BULLETIN B JOIN `%1`.CONTRAT C ON C.CTT_ID = B.CTT_ID JOIN `%1`.SALARIE S ON S.SAL_ID "
                    "= C.SAL_ID JOIN `%1`.ETABLISSEMENT E ON E.ETAB_ID = C.ETAB_ID WHERE B.BUL_DATE_DEB LIKE '%2%' AND "
                    "C.ETAB_ID = %3 ORDER BY %4, B.BUL_DATE_FIN, B.BUL_ID"_s.arg(BasePaie(), Periode)
                        .arg(Etab)
                        .arg(tri == 0 ? u"S.SAL_MATRICULE"_s : u"B.BUL_NOM_PRENOM_SAL"_s));
            // With no payslip in the period, two empty lists would match and the test would prove
            // nothing.
            ASSERT_FALSE(attendus.isEmpty());
            const auto g = Generer(0, tri);
            // Built with one entry per document, not per payslip: under type 2 the same id is
            // expected twice in a row.
            QList<int> bulletins;
            QStringList documents;
            for (const QString& a : attendus) {
                const QStringList c = a.split(u'\t');
                for (const QString& suffixe : {u" clarifié"_s, u" détaillé"_s}) {
                    // Drops the kind the setting excludes. Type 2 meets neither condition and
                    // keeps both.
                    if ((suffixe == u" clarifié" && type[0] == '1') || (suffixe == u" détaillé" && type[0] == '0'))
                        continue;
                    bulletins << c[0].toInt();
                    documents << c[2] + u" / Bulletin"_s + suffixe;
                }
            }
            EXPECT_EQ(g->ListeBulletins(), bulletins);
            EXPECT_EQ(Documents(g->Previsualisation()), documents);
            // One group per payslip whatever the type: the two documents of type 2 share their
            // group.
            EXPECT_EQ(g->Previsualisation().NbGroupes(), attendus.size());
        }
}

// The enlarged payslip over templates of 35 and 20 lines: pages as its
// entries ask, each printed label once and in order, no blank page.
TEST_F(MariaDbGenerationBulletins, PagesDuBulletinDetaille)
{
    ParamDossier(u"TYPE_EDITION_BULLETIN"_s, u"1"_s);
    // The thirty labels in RUB_ID order, which is also the order they must have on the printed
    // pages.
    const QStringList releves =
        Sql(u"SELECT LB_LIBELLE FROM `%1`.LIGNE_BULLETIN WHERE BUL_ID = %2 AND RUB_ID BETWEEN 5501 AND 5530 "
            "ORDER BY RUB_ID"_s.arg(BasePaie())
                .arg(Detaille));
    ASSERT_EQ(releves.size(), 30);
    for (const int lignes : {35, 20}) {
        SCOPED_TRACE(lignes);
        // Rewrites the template file that SetUp assigned to the payslips, so it has to come before
        // Generer. The number passed is the count of entry lines that fit on a page.
        TPartieModelesBulletinsDemo::EcrireModeleBulletin(Modeles.Etats + u"/Bulletin.veq"_s, u"Essai"_s, lignes, true);
        const auto g = Generer(Contrat);
        TFormPrevisuBulletin& f = g->Previsualisation();
        ASSERT_EQ(f.NbGroupes(), 1);
        // The contract may have several documents in its group, so the enlarged payslip is looked
        // up by its id. The pointer refers to a document held by the preview and is used only
        // while g lives.
        TEditionDocContrat* doc = nullptr;
        for (int j = 0; j < f.Groupe(0).NbEditions(); ++j)
            if (static_cast<TEditionBulletin&>(f.Groupe(0).Edition(j)).BulId() == Detaille)
                doc = &f.Groupe(0).Edition(j);
        ASSERT_NE(doc, nullptr);
        // Deleted with its PDF at the end of each pass, so the second template cannot be checked
        // against the first one's file.
        QTemporaryDir sortie;
        const QString pdf = sortie.filePath(u"bulletin.pdf"_s);
        f.ImprimerPDFBase(*doc, pdf);
        // Read after printing, when the evaluation holds the entries of the document just printed.
        const int entrees = int(g->Evaluation().Detail().Entrees().size());
        // More than 35 entries guarantees at least two pages even with the longer template.
        EXPECT_GT(entrees, 35);
        // Division rounded up. With 41 entries, 35 lines give 75 / 35 = 2 pages and 20 lines give
        // 60 / 20 = 3. With exactly 40 entries, 20 lines give 59 / 20 = 2, so a full last page
        // must not bring a blank one after it.
        EXPECT_EQ(PagesPDF(pdf), (entrees + lignes - 1) / lignes);
        int code = -1;
        Executer(u"qpdf"_s, {u"--check"_s, pdf}, &code);
        // qpdf returns 0 only when it finds neither errors nor warnings, so a mere warning fails
        // here too.
        EXPECT_EQ(code, 0);
        // The -layout option keeps the text in its printed arrangement, so positions in the string
        // follow the lines down the pages. The final "-" sends it to standard output, where
        // Executer reads it.
        const QString texte = Executer(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
        qsizetype position = 0;
        for (const QString& r : releves) {
            EXPECT_EQ(texte.count(r), 1) << r.toStdString();
            const qsizetype p = texte.indexOf(r);
            // Each label must start after the previous one. A missing label gives -1 and fails
            // here as well as in the count above.
            EXPECT_GT(p, position) << r.toStdString();
            position = p;
        }
        // The long label's pieces follow their line; the "#" label prints without it.
        EXPECT_EQ(texte.count(u"Absences du mois : néant"_s), 1);
        EXPECT_FALSE(texte.contains(u"#Absences"_s));
        // As many SUITE marks as pages, by the same rounded-up division.
        EXPECT_EQ(texte.count(u"SUITE"_s), (entrees + lignes - 1) / lignes);
    }
}

// The clarified records of every payslip of the period, summed by category,
// against the test's own GROUP BY: employee amounts signed as printed,
// employer amounts as stored.
TEST_F(MariaDbGenerationBulletins, SommesDuBulletinClarifieContreGroupBy)
{
    ParamDossier(u"TYPE_EDITION_BULLETIN"_s, u"0"_s);
    const auto g = Generer(0);
    TFormPrevisuBulletin& f = g->Previsualisation();
    // Counts the payslips really compared, so that loops finding nothing cannot pass.
    int verifies = 0;
    for (int i = 0; i < f.NbGroupes(); ++i)
        for (int j = 0; j < f.Groupe(i).NbEditions(); ++j) {
            // The cast below is valid only for payslips, and groups may hold other documents.
            if (!f.Groupe(i).Edition(j).EstBulletin())
                continue;
            auto& doc = static_cast<TEditionBulletin&>(f.Groupe(i).Edition(j));
            // Calls the step that comes before printing, without printing. The evaluation is
            // shared by the documents, so this must run for each one before its records are read;
            // otherwise the sums would be those of another payslip.
            doc.SurAvantImprimer(doc);
            // Employee and employer totals by category. The map iterates in ascending key order,
            // which matches the ORDER BY of the query compared below.
            std::map<int, std::pair<Currency, Currency>> sommes;
            const TListeEnregistrement& l = g->Evaluation().LignesClarifie();
            for (int k = 0; k < l.Count(); ++k) {
                const QStringList& r = l.LElements(k);
                // Records with no RUB_ID stand for no stored entry and would have no counterpart
                // in the query's sums.
                if (r[ccRubId].isEmpty())
                    continue;
                auto& s = sommes[r[ccCategorie].toInt()];
                s.first = s.first + MontantTexte(r[ccMontantSal]);
                s.second = s.second + MontantTexte(r[ccMontantPat]);
            }
            QStringList obtenus;
            for (const auto& [Cat, S] : sommes)
                obtenus << u"%1\t%2\t%3"_s.arg(Cat).arg(TexteMontant(S.first), TexteMontant(S.second));
            QStringList attendus;
            // The sign changes for 263, 273, 283 and 293 on both amounts, but for 295 on the
            // employee amount only. An employee total stored as 12.50 under 263 is thus expected
            // as -12.50. Entries with code 0 belong to no clarified category and are left out.
            for (const QString& a :
                 Sql(u"SELECT LB_I_CODE_CLARIFIE, SUM(LB_R_MT_3) * IF(LB_I_CODE_CLARIFIE IN (263, 273, 283, 293, "
                     "295), -1, 1), SUM(LB_R_MT_6) * IF(LB_I_CODE_CLARIFIE IN (263, 273, 283, 293), -1, 1) FROM "
                     "`%1`.LIGNE_BULLETIN WHERE BUL_ID = %2 AND LB_I_CODE_CLARIFIE <> 0 GROUP BY LB_I_CODE_CLARIFIE "
                     "ORDER BY LB_I_CODE_CLARIFIE"_s.arg(BasePaie())
                         .arg(doc.BulId()))) {
                // The database's figures pass through the same conversions as the records'
                // figures, so a different number of decimals in the text cannot make equal amounts
                // differ.
                const QStringList c = a.split(u'\t');
                attendus << u"%1\t%2\t%3"_s.arg(c[0], TexteMontant(MontantTexte(c[1])),
                                                TexteMontant(MontantTexte(c[2])));
            }
            EXPECT_EQ(obtenus, attendus) << doc.BulId();
            ++verifies;
        }
    EXPECT_GT(verifies, 1);
}

// Every code of the demo's templates answered on every payslip of DOS001
// (both kinds) and of DOS002 (detailed only, its own template): the whole
// preview prints as one sound PDF.
TEST_F(MariaDbGenerationBulletins, ToutesLesFichesDeLaDemoSImpriment)
{
    // The second value is the kind of edition expected for the folder. This test does not write
    // the setting itself, so it also checks what the demo's data chose.
    for (const auto& [Code, Type] : {std::pair{u"DOS001"_s, 2}, std::pair{u"DOS002"_s, 1}}) {
        SCOPED_TRACE(Code.toStdString());
        // The payroll database's name is in lower case: after the prefix, DOS001 gives
        // paie_dos001.
        const QString base = (Prefixe + u"paie_"_s + Code).toLower();
        const QStringList etab = Sql(u"SELECT MIN(ETAB_ID) FROM `%1`.ETABLISSEMENT"_s.arg(base));
        const QString periode = Sql(u"SELECT MAX(BUL_PERIODE) FROM `%1`.BULLETIN"_s.arg(base)).value(0);
        TOptionsGenerationBulletins o;
        const auto g = TGestionEditionBulletin::GenererBulletins(Code, 1, etab.value(0).toInt(), periode, 0, o);
        EXPECT_EQ(g->TypeEdition(), Type);
        ASSERT_GT(g->Previsualisation().NbGroupes(), 0);
        // The caller gets the path of the file and has to remove it. The checks in between do not
        // leave the loop on failure, so the removal at the end is reached.
        const QString pdf = g->ImprimerUnPDF();
        int code = -1;
        Executer(u"qpdf"_s, {u"--check"_s, pdf}, &code);
        EXPECT_EQ(code, 0);
        const QString texte = Executer(u"pdftotext"_s, {pdf, u"-"_s});
        // No field left as its bracketed code.
        static const QRegularExpression codeBrut(u"\\[[A-Z_0-9]+\\]"_s);
        // A code the evaluation did not answer would print as, for example, [CUMUL_ANNUEL_1]. The
        // failure message shows only the first 3000 bytes of the text.
        EXPECT_FALSE(texte.contains(codeBrut)) << texte.toStdString().substr(0, 3000);
        // An empty text would pass the check above; this one requires real content.
        EXPECT_TRUE(texte.contains(u"Net à payer"_s));
        QFile::remove(pdf);
    }
}

// CUMUL_ANNUEL_1 takes the calendar year up to the payslip's month: a
// December of the year before stays out.
TEST_F(MariaDbGenerationBulletins, CumulExonereDeLAnneeCivile)
{
    // A period of 202406 gives the year 2024 and the month 6.
    const int annee = Periode.left(4).toInt();
    const int mois = Periode.mid(4, 2).toInt();
    // Adds a payslip to the contract with two entries: an amount under 5194 and a base under 5231.
    // Its period is taken from the end date, so 20240131 gives 202401.
    const auto bulletin = [&](const QString& Debut, const QString& Fin, double Montant5194, double Base5231) {
        Sql(u"INSERT INTO `%1`.BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE) VALUES (%2, '%3', '%4', "
            "'%5')"_s.arg(BasePaie())
                .arg(Contrat)
                .arg(Debut, Fin, Fin.left(6)));
        // The highest id is that of the row just inserted, which the two entries below need as
        // their parent.
        const QString id = Sql(u"SELECT MAX(BUL_ID) FROM `%1`.BULLETIN"_s.arg(BasePaie())).value(0);
        Sql(u"INSERT INTO `%1`.LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_3) VALUES (%2, 5194, %3)"_s.arg(BasePaie(), id)
                .arg(Montant5194));
        // The base goes into LB_R_MT_1, the column the sum below reads for 5231; the 1 in
        // LB_R_MT_3 does not enter that sum.
        Sql(u"INSERT INTO `%1`.LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_3) VALUES (%2, 5231, %3, 1)"_s
                .arg(BasePaie(), id)
                .arg(Base5231));
    };
    const QString an = QString::number(annee), anPrecedent = QString::number(annee - 1);
    // 4000 in the December before, which must stay out, and in January 300 less 10 % of 1000, so
    // 200, which must count. Both are inserted before generation.
    bulletin(anPrecedent + u"1201"_s, anPrecedent + u"1231"_s, 4000, 0);
    bulletin(an + u"0101"_s, an + u"0131"_s, 300, 1000);
    const auto g = Generer(Contrat);
    const Currency taux = Currency::FromInt(10);
    // The test's own sum over the employee's payslips between two days:
    // 5194's amounts, less 10 % of 5231's bases.
    const auto somme = [&](const QString& Debut, const QString& Fin) {
        // Sums over the employee, not the contract, so payslips of the same person's other
        // contracts count too. The FLOOR test ignores a base from 0 up to but not including 1:
        // 0.80 reduces nothing. A payslip belongs to the range by its end date.
        const QStringList l = Sql(
            u"SELECT SUM(IF(L.RUB_ID = 5194, L.LB_R_MT_3, 0)) - SUM(IF(L.RUB_ID = 5231 AND FLOOR(L.LB_R_MT_1) <> 0, "
            "L.LB_R_MT_1, 0)) / 10 FROM `%1`.LIGNE_BULLETIN L JOIN `%1`.BULLETIN B ON B.BUL_ID = L.BUL_ID JOIN "
            "`%1`.CONTRAT C ON C.CTT_ID = B.CTT_ID WHERE C.SAL_ID = (SELECT SAL_ID FROM `%1`.CONTRAT WHERE CTT_ID = "
            "%2) AND B.BUL_DATE_FIN BETWEEN '%3' AND '%4'"_s.arg(BasePaie())
                .arg(Contrat)
                .arg(Debut, Fin));
        return MontantTexte(l.value(0));
    };
    // Dates compare in yyyymmdd order, so day 31 is a valid upper bound even for a shorter month:
    // 20240630 comes before 20240631.
    const QString fin = Periode + u"31"_s;
    const Currency annuel = g->CumulExonere(annee, mois, taux);
    EXPECT_EQ(TexteMontant(annuel), TexteMontant(somme(an + u"0101"_s, fin)));
    // A floor of 7200, in which 300 - 100 is the January payslip added above. It keeps the
    // equality before it from passing on two sums that are both near zero.
    EXPECT_GT(annuel, Currency::FromInt(9000 + 300 - 100 - 2000));
    // The December before counts in its own year only.
    EXPECT_NE(TexteMontant(annuel), TexteMontant(somme(anPrecedent + u"0101"_s, fin)));
    // The same object answers for another year: the range follows the arguments, not the period it
    // was generated for.
    EXPECT_EQ(TexteMontant(g->CumulExonere(annee - 1, 12, taux)),
              TexteMontant(somme(anPrecedent + u"0101"_s, anPrecedent + u"1231"_s)));
}

// Filing: one store document per payslip document with its criteria, its
// id in the payslip's column of its kind, the payslip diffused; a second
// run files nothing; the private folder gone, also when the store fails.
TEST_F(MariaDbGenerationBulletins, ClassementEnGed)
{
    // Both kinds, so that both id columns of the payslip are exercised.
    ParamDossier(u"TYPE_EDITION_BULLETIN"_s, u"2"_s);
    // A payslip already diffused is not filed again, so its date is cleared to make it eligible.
    Sql(u"UPDATE `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_DATE_BUL_DIFFUSION = '' WHERE BUL_ID = %2"_s.arg(BasePaie())
            .arg(Detaille));
    // Documents with a higher id were filed by this test. COALESCE gives 0 when the table is
    // empty.
    const QString avant = Sql(u"SELECT COALESCE(MAX(DAA_ID), 0) FROM `%1`.GED_DOCUMENT"_s.arg(BaseAnnuaire)).value(0);
    TOptionsGenerationBulletins classer;
    classer.EnvoieGED = true;
    {
        // The failing run comes first: the normal run after it must still find the payslips to
        // file, so a failure may not leave them marked as diffused. The flag is put back before
        // that second run.
        Ged.EchecClassement = true;
        EXPECT_ANY_THROW(TGestionEditionBulletin::GenererBulletins(Dossier, 1, Etab, Periode, Contrat, classer));
        Ged.EchecClassement = false;
    }
    const auto g = TGestionEditionBulletin::GenererBulletins(Dossier, 1, Etab, Periode, Contrat, classer);
    // The list of payslips, the criteria and the stored documents are read below by the same
    // index, so their sizes have to agree first.
    ASSERT_EQ(g->ListeBulletins().size(), g->CriteresGED().Count());
    ASSERT_GE(g->ListeBulletins().size(), 2);
    // Ascending ids give the order of filing, which pairs row i with entry i of the other two
    // lists.
    const QStringList documents = Sql(u"SELECT d.DAA_ID, d.DOC_NOM, d.ORIGINE FROM `%1`.GED_DOCUMENT d WHERE "
                                      "d.DAA_ID > %2 ORDER BY d.DAA_ID"_s.arg(BaseAnnuaire, avant));
    EXPECT_EQ(documents.size(), g->ListeBulletins().size());
    for (int i = 0; i < documents.size() && i < g->CriteresGED().Count(); ++i) {
        const QStringList d = documents[i].split(u'\t');
        SCOPED_TRACE(d.value(1).toStdString());
        EXPECT_EQ(d.value(2), u"PAIE"_s);
        const TCriteresBulletin& c = g->CriteresGED().GetCriteres(i);
        // The column depends on the kind: a clarified document's id is expected in DAA_ID, the
        // other kind's in BUL_DAA_ID_BUL_CLARIFIE. With both kinds filed, swapped columns would
        // fail the comparison.
        const QString colonne = c.TypeDoc() == TCriteresBulletin::TypeClarifie ? u"DAA_ID"_s : u"BUL_DAA_ID_BUL_CLARIFIE"_s;
        EXPECT_EQ(Sql(u"SELECT %1 FROM `%2`.BULLETIN WHERE BUL_ID = %3"_s.arg(colonne, BasePaie())
                          .arg(g->ListeBulletins()[i]))
                      .value(0),
                  d.value(0));
        EXPECT_FALSE(Sql(u"SELECT 1 FROM `%1`.GED_CRITERE WHERE DAA_ID = %2"_s.arg(BaseAnnuaire, d.value(0))).isEmpty());
    }
    // The comparison yields 1 once a date is written. A missing row gives an empty list, which
    // fails too.
    EXPECT_EQ(Sql(u"SELECT DSB_DATE_BUL_DIFFUSION <> '' FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE BUL_ID = %2"_s
                      .arg(BasePaie())
                      .arg(Detaille)),
              QStringList{u"1"_s});
    // The paths given to the store must no longer exist once the run is over.
    for (const QString& d : Ged.Classes)
        EXPECT_FALSE(QFileInfo::exists(d)) << d.toStdString();
    // Diffused, the payslips are not filed again.
    const auto encore = TGestionEditionBulletin::GenererBulletins(Dossier, 1, Etab, Periode, Contrat, classer);
    EXPECT_FALSE(encore->ListeBulletins().contains(Detaille));
}

// The loading errors: in French, wrapped once.
TEST_F(MariaDbGenerationBulletins, ErreursDeChargement)
{
    struct Cas
    {
        const char* Nom;
        int Etab, Contrat;
        QString Message;
    };
    // An unknown contract in a real establishment, then an establishment that matches nothing with
    // contract 0, which asks for all its contracts. The two requests fail with different messages.
    const Cas cas[] = {
        {"contrat inconnu", Etab, 999999, u"Le contrat \"999999\" n'existe pas!"_s},
        {"établissement sans contrat", 999, 0, u"L'établissement \"999\" ne contient aucun contrat"_s},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        try {
            TOptionsGenerationBulletins o;
            TGestionEditionBulletin::GenererBulletins(Dossier, 1, c.Etab, Periode, c.Contrat, o);
            // Reached only when generation returns without throwing.
            ADD_FAILURE() << "aucune erreur";
        } catch (const std::exception& e) {
            const QString m = QString::fromUtf8(e.what());
            // Only the end is compared, so text may come before the wrapper. The count after it
            // shows that the error was not wrapped again on its way up.
            EXPECT_TRUE(m.endsWith(u"Erreur lors de l'édition des bulletins : \n "_s + c.Message)) << e.what();
            EXPECT_EQ(m.count(u"Erreur lors de l'édition des bulletins"_s), 1) << e.what();
        }
    }
}

// The console's request for an establishment: prepared behind the wait
// window, then shown; a period without payslip said once, no window.
TEST_F(MariaDbGenerationBulletins, LaConsoleAfficheLesBulletinsDeLEtablissement)
{
    TServicesBulletinPaie services(IServicesBulletin::Instance());
    TOptionsGenerationBulletins afficher;
    afficher.AfficherDocuments = true;
    // Counts visible preview windows only, so a form that was prepared but not shown does not pass
    // for a displayed one.
    const auto fenetres = [] {
        QList<TFormPrevisuBulletin*> l;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TFormPrevisuBulletin*>(w); f && f->isVisible())
                l << f;
        return l;
    };
    // Declared outside the block because the request's result must outlive the capture of wait
    // windows.
    std::unique_ptr<IEditionBulletins> edition;
    {
        TAttentesCaptures attentes;
        edition = services.GenererBulletins(Dossier, 1, Etab, Periode, 0, afficher);
        ASSERT_EQ(attentes.Attentes.size(), 1);
        EXPECT_EQ(attentes.Attentes[0].Options.Texte, TGestionEditionBulletin::TexteAttente);
    }
    ASSERT_TRUE(edition);
    ASSERT_EQ(fenetres().size(), 1);
    TFormPrevisuBulletin& f = *fenetres().front();
    EXPECT_GT(f.NbGroupes(), 1);
    // Becomes null by itself when the form is destroyed, so the check below never touches a dead
    // object.
    QPointer<TFormPrevisuBulletin> garde(&f);
    f.close();
    // The test runs no event loop, so deletions deferred by the close are delivered by hand; until
    // then the form would still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(garde.isNull());
    // Released after its window has gone, the order that occurs when a user closes the preview
    // first.
    edition.reset();
    qeltest::MessagesCaptures messages;
    // A period without payslips returns an empty pointer, not an exception, and the user gets
    // exactly one message.
    EXPECT_FALSE(services.GenererBulletins(Dossier, 1, Etab, u"199001"_s, 0, afficher));
    EXPECT_EQ(messages.Messages, QStringList{TApercuBulletins::MessageAucun});
    EXPECT_TRUE(fenetres().isEmpty());
}

// The preview of DOS001's enlarged payslip, clarified then detailed, light
// and dark, for whoever looks at them.
TEST_F(MariaDbGenerationBulletins, Captures)
{
    ParamDossier(u"TYPE_EDITION_BULLETIN"_s, u"2"_s);
    for (const bool sombre : {false, true}) {
        const QString suffixe = sombre ? u"-sombre"_s : QString();
        // Applied before generation, so the preview is built under the theme being captured.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const auto g = Generer(Contrat);
        TFormPrevisuBulletin& f = g->Previsualisation();
        f.resize(1500, 950);
        f.Previsualiser(false);
        f.ZoomLargeur();
        qeltest::CapturerFenetre(f, u"bulletins-generes-clarifie"_s + suffixe, Travail.path());
        // The second tab is the detailed payslip, since type 2 puts the clarified one first.
        f.Frame().TabControlEditions->setCurrentIndex(1);
        qeltest::CapturerFenetre(f, u"bulletins-generes-detaille"_s + suffixe, Travail.path());
        f.AllerPage(2);
        qeltest::CapturerFenetre(f, u"bulletins-generes-detaille-page2"_s + suffixe, Travail.path());
        f.close();
    }
    // The theme object is shared by the whole program, so the light theme is put back for the
    // tests that follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
