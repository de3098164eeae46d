// Excel and Word states without Office. Without Excel the macro add-in is
// never listed, registered or removed, whatever the command line, and the
// connection shows its warning and answers no. A state whose Excel macro
// would run is refused naming the macro; without LibreOffice every workbook
// and Word document fails to print, naming LibreOffice. With LibreOffice
// (label office) a workbook becomes a PDF in the private temporary folder
// named before its last dot, recalculated as it loads, a workbook
// LibreOffice cannot read leaves no PDF and a log line, and a workbook and a
// Word document print as their PDF through the engine and veqtool render,
// whose text pdftotext reads.
#include "reports/engine/ImpressionVEQ.h"

#include "foundation/files/QelGestionFichier.h"
#include "foundation/process/QELParametre.h"
#include "reports/engine/DocumentsOffice.h"
#include "reports/engine/QELExcel.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/tests/EssaiMoteurVEQ.h"
#include "reports/tests/OutilsOffice.h"
#include "testsupport/MessagesCaptures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qeltest::JournalMoteur;

// The list is asked for before and after the activation and removal calls: a -1 both times shows
// that none of them registered the add-in. Each pass plays one command line, the second with the
// option that asks for the macro's installation.
TEST(QELExcelSansExcel, LeComplementNEstNiListeNiEnregistre)
{
    QTemporaryDir dossier;
    // A server that would leave a mark if it were ever run.
    const QString serveur = qeltest::EcrireFichier(dossier, QStringLiteral("serveur.sh"),
                                                   "#!/bin/sh\ntouch \"$(dirname \"$0\")/lance\"\n");
    // The script must be executable, otherwise it could never leave its mark and the check for
    // that mark would prove nothing.
    QFile::setPermissions(serveur, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString xla = dossier.filePath(QStringLiteral("QelMacros.xla"));
    for (const char* commande : {"", "/INSTALLER_MACRO"}) {
        SCOPED_TRACE(commande);
        // The first argument stands for the program's name; the option is added only when it is
        // not empty, so the first pass has no option at all, not an empty one.
        QStringList arguments{QStringLiteral("qel")};
        if (*commande)
            arguments << QString::fromLatin1(commande);
        // Paired with Finaliser at the end of the pass, so that each pass reads its own command
        // line. The checks in between are EXPECT: an ASSERT would leave the test before Finaliser.
        QELParametre::Initialiser(arguments);
        TExcelApplication excel;
        EXPECT_EQ(QELExcel::ExcelMacroComplInstalle(excel, QStringLiteral("QelMacros.xla")), -1);
        // Activation answers true with a server and without one, although nothing is registered,
        // so its result alone does not tell a caller that the add-in is there.
        EXPECT_TRUE(QELExcel::ExcelActiverMacroCompl(excel, xla, serveur));
        EXPECT_TRUE(QELExcel::ExcelActiverMacroCompl(excel, xla, QString()));
        QELExcel::ExcelDesinstallerComplement(excel, xla, serveur);
        QELExcel::ExcelRenommerPrintAreaTitles(excel);
        EXPECT_EQ(QELExcel::ExcelMacroComplInstalle(excel, QStringLiteral("QelMacros.xla")), -1);
        // The script creates "lance" in its own folder, which is this temporary one, so the file's
        // absence shows that no call above ran the server.
        EXPECT_FALSE(QFile::exists(dossier.filePath(QStringLiteral("lance"))));
        QELParametre::Finaliser();
    }
}

// An empty text makes the connection show its default warning, and a given text takes its place;
// the captured list checks both, in call order.
TEST(QELExcelSansExcel, LaConnexionAvertitEtRepondNon)
{
    qeltest::MessagesCaptures messages;
    TExcelApplication excel;
    EXPECT_FALSE(QELExcel::ExcelLancerConnexion(excel, QString()));
    EXPECT_FALSE(QELExcel::ExcelLancerConnexion(excel, QStringLiteral("Excel est requis pour cette édition")));
    EXPECT_EQ(messages.Messages,
              QStringList({TExcelApplication::TexteIndisponible(), QStringLiteral("Excel est requis pour cette édition")}));
    // Fatal, because at(0) below needs an element.
    ASSERT_EQ(messages.Details.size(), 2);
    EXPECT_EQ(messages.Details.at(0).Type, mtWarning);
    EXPECT_FALSE(excel.Connecte());
}

// Two refusals that come before any export: a workbook that does not exist, then one that exists
// while LibreOffice is hidden. Both give an empty path and a log line of their own.
TEST(QELExcelSansExcel, PasDePDFSansClasseurNiLibreOffice)
{
    JournalMoteur journal;
    QTemporaryDir dossier;
    const QString absent = dossier.filePath(QStringLiteral("absent.xlsx"));
    EXPECT_EQ(QELExcel::EnregistrerFichierExcelEnPdf(absent), QString());
    EXPECT_EQ(journal.Lignes(QStringLiteral("Classeur introuvable : \"") + absent + u'"').size(), 1);

    // This is not a real workbook, but the missing LibreOffice is what must be reported, not
    // unreadable content.
    const QString classeur = qeltest::EcrireFichier(dossier, QStringLiteral("paie.xlsx"), "PK\x03\x04");
    {
        // Kept in a block so that it covers this one conversion.
        const qeltest::SansLibreOffice sansLibreOffice;
        EXPECT_EQ(QELExcel::EnregistrerFichierExcelEnPdf(classeur), QString());
    }
    EXPECT_EQ(journal.Lignes(TConversionOffice::TexteIndisponible(classeur)).size(), 1);
    // Neither reached the export.
    EXPECT_TRUE(journal.Lignes(QStringLiteral("Erreur EnregistrerFichierExcelEnPdf")).isEmpty());
}

// Does not depend on whether the machine has LibreOffice: the test holds a SansLibreOffice while
// it prints. Imprimer turns the engine's exception into text, so that a table of cases can compare
// reasons.
class EtatsOfficeSansLibreOffice : public qeltest::EssaiMoteurVEQ
{
protected:
    // The print's error, or an empty text when it printed.
    QString Imprimer(TImpressionVEQ& Etat)
    {
        // The PDF printer is shared by the whole program, so its file name is set again before
        // each print.
        Etat.SetDestImp(diPDF);
        QELImprimantes::PDFPartage().SetFileName(Chemin(QStringLiteral("sortie.pdf")));
        try {
            Etat.Imprimer();
        } catch (const EMoteurImpression& e) {
            // A non-fatal check, since ASSERT cannot be used in a method that returns a value. An
            // exception of another type is not caught here and fails the test.
            EXPECT_EQ(e.CodeErreur(), ceGenerationImpossible);
            return e.Message();
        }
        // The caller expects a message with a given beginning, so a print that unexpectedly
        // succeeds fails there through this empty text.
        return QString();
    }
};

// Every case fails to print, and the reason tells them apart: a macro due at printing is named,
// otherwise the error is the missing LibreOffice.
TEST_F(EtatsOfficeSansLibreOffice, MacroRefuseeOuLibreOfficeNomme)
{
    struct Cas
    {
        const char* Nom;
        const char* Fichier;
        const char* Macro;
        const char* FichierMacro;
        TExecutionMacro Execution;
        bool Refusee;
    };
    // A refusal needs a workbook, a macro name and an execution mode that covers printing. With
    // "Calcul" on paie.xlsx, emToujours is refused while emInteraction and emJamais go on to the
    // conversion; a macro workbook without a macro name, or a macro set on a Word document,
    // refuses nothing.
    const Cas cas[] = {
        {"macro à chaque fois", "paie.xlsx", "Calcul;\"\";5", "", emToujours, true},
        {"macro à l'impression", "paie.xlsm", "Calcul", "", emImpression, true},
        {"macro et classeur de macros", "paie.xls", "Calcul", "macros.xlsm", emToujours, true},
        {"macro de l'interaction seulement", "paie.xlsx", "Calcul", "", emInteraction, false},
        {"macro jamais exécutée", "paie.xlsx", "Calcul", "", emJamais, false},
        {"classeur de macros sans macro", "paie.xlsx", "", "macros.xlsm", emToujours, false},
        {"classeur sans macro", "paie.xlsx", "", "", emToujours, false},
        {"document Word", "lettre.docx", "Calcul", "", emToujours, false},
    };
    const qeltest::SansLibreOffice sansLibreOffice;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // One journal and one engine per case: paie.xlsx comes back in several rows, and the exact
        // line counts below must concern this row only.
        JournalMoteur journal;
        const QString source = qeltest::EcrireFichier(Dossier, QString::fromUtf8(c.Fichier), "PK\x03\x04");
        TImpressionVEQ etat;
        etat.SetFichierSource(source);
        etat.SetMacro(QString::fromUtf8(c.Macro));
        etat.SetFichierMacro(QString::fromUtf8(c.FichierMacro));
        etat.SetExecutionMacro(c.Execution);
        etat.Charger();
        const QString erreur = Imprimer(etat);
        EXPECT_TRUE(erreur.startsWith(QStringLiteral("Génération de l'état impossible (") + source)) << qPrintable(erreur);
        // Only the name is quoted, without its arguments: "Calcul;"";5" in the first row must also
        // be reported as "Calcul".
        const QString macro = QStringLiteral("Macro Excel \"Calcul\" non exécutée");
        if (c.Refusee) {
            EXPECT_TRUE(erreur.contains(macro)) << qPrintable(erreur);
            const QStringList lignes = journal.Lignes(macro);
            ASSERT_EQ(lignes.size(), 2) << qPrintable(lignes.join(u'\n')); // its own line and the print's
            // Checked both ways: the macro's own line names macros.xlsm in the third row, which
            // gives that workbook, and must not in the first two.
            EXPECT_EQ(lignes.at(0).contains(QStringLiteral("macros.xlsm")), *c.FichierMacro != '\0');
        } else {
            EXPECT_TRUE(erreur.contains(TConversionOffice::TexteIndisponible(source))) << qPrintable(erreur);
            EXPECT_TRUE(journal.Lignes(QStringLiteral("Macro Excel")).isEmpty());
        }
        // Refused macro or missing LibreOffice, the failed print itself is logged exactly once.
        EXPECT_EQ(journal.Lignes(QStringLiteral("Génération de l'état impossible (") + source).size(), 1);
        EXPECT_TRUE(etat.FichierExcelEnPdf().isEmpty());
    }

    // The preview's interaction runs the macro the print leaves alone.
    TImpressionVEQ etat;
    etat.SetFichierSource(Chemin(QStringLiteral("paie.xlsx")));
    etat.SetMacro(QStringLiteral("Calcul"));
    etat.SetExecutionMacro(emInteraction);
    TExcelApplication excel;
    // The second argument says whether this is the preview's interaction. With emInteraction,
    // false has nothing to run and passes without Excel; true makes the macro due, and it cannot
    // run, hence the exception.
    EXPECT_NO_THROW(etat.ExecuterMacroXLS(excel, false));
    EXPECT_THROW(etat.ExecuterMacroXLS(excel, true), EMoteurImpression);
}

// ---- With LibreOffice ----------------------------------------------------------------------

class OfficeEtats : public qeltest::EssaiMoteurVEQ
{
protected:
    // The skip comes before the base setup and returns at once, so without LibreOffice neither
    // that setup nor the test body runs.
    void SetUp() override
    {
        if (!qeltest::LibreOfficePresent())
            GTEST_SKIP() << "LibreOffice absent";
        EssaiMoteurVEQ::SetUp();
    }
    // Pages are joined by a form feed, which counts as white space for both \s and simplified(),
    // so words of neighbouring pages never run together.
    QString Texte(const QString& Pdf) const { return qeltest::PagesTexte(Pdf).join(u'\f'); }
};

TEST_F(OfficeEtats, ClasseurEnPDFDansLeDossierTemporaire)
{
    // The dot inside the name matters: only what follows the last dot is replaced, giving
    // masse.2024.pdf, where a cut at the first dot would give masse.pdf.
    const QString classeur = qeltest::FabriquerClasseur(Dossier, QStringLiteral("masse.2024"),
                                                        "Matricule,Nom,Brut\nS001,Martin,2450\nS002,Bernard,3120\n");
    // An older file of that name is replaced.
    const QString attendu = QDir(RepertoireTemporaire()).filePath(QStringLiteral("masse.2024.pdf"));
    {
        // The block closes the file, and so flushes it, before the conversion has to replace it.
        QFile ancien(attendu);
        ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
        ancien.write("ancien");
    }
    const QString pdf = QELExcel::EnregistrerFichierExcelEnPdf(classeur);
    EXPECT_EQ(pdf, attendu);
    const QString texte = Texte(pdf);
    EXPECT_TRUE(texte.contains(QStringLiteral("Bernard")) && texte.contains(QStringLiteral("3120")))
        << qPrintable(texte);
    // The PDF was made in the temporary folder and not beside the workbook, so the test deletes it
    // itself.
    QFile::remove(attendu);
}

TEST_F(OfficeEtats, ClasseurRecalculeAuChargement)
{
    // B1 = A1 * 2 saved with a stale 999, as a workbook whose sources
    // changed since its last calculation; python3 writes the file.
    const QString classeur = Chemin(QStringLiteral("perime.xlsx"));
    // The script receives the workbook's path as sys.argv[1] and writes the few parts a one-sheet
    // workbook needs. The formula and its wrong stored value stand side by side in B1.
    const qeltest::Sortie s = qeltest::Lancer(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import sys, zipfile\n"
             "m = 'http://schemas.openxmlformats.org/'\n"
             "r = m + 'officeDocument/2006/relationships'\n"
             "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
             "z.writestr('[Content_Types].xml', '<Types xmlns=\"' + m + 'package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>')\n"
             "z.writestr('_rels/.rels', '<Relationships xmlns=\"' + m + 'package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"' + r + '/officeDocument\" Target=\"xl/workbook.xml\"/>"
             "</Relationships>')\n"
             "z.writestr('xl/workbook.xml', '<workbook xmlns=\"' + m + 'spreadsheetml/2006/main\" xmlns:r=\"' + r + "
             "'\"><sheets><sheet name=\"Paie\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
             "z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns=\"' + m + "
             "'package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"' + r + '/worksheet\" "
             "Target=\"worksheets/sheet1.xml\"/></Relationships>')\n"
             "z.writestr('xl/worksheets/sheet1.xml', '<worksheet xmlns=\"' + m + 'spreadsheetml/2006/main\">"
             "<sheetData><row r=\"1\"><c r=\"A1\"><v>21</v></c><c r=\"B1\"><f>A1*2</f><v>999</v></c></row>"
             "</sheetData></worksheet>')\n"
             "z.close()\n"),
         classeur});
    // Stops here if python3 failed, so that a missing workbook is not taken for a conversion
    // error.
    ASSERT_EQ(s.Code, 0) << s.Texte.toStdString();
    const QString pdf = QELExcel::EnregistrerFichierExcelEnPdf(classeur);
    // The whole text is compared, not searched: A1 gives 21 and B1 must give 21 * 2 = 42, so a
    // remaining 999 or any extra word fails.
    const QStringList mots = Texte(pdf).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    EXPECT_EQ(mots, QStringList({QStringLiteral("21"), QStringLiteral("42")}));
    QFile::remove(pdf);
}

TEST_F(OfficeEtats, ClasseurIlliblePasDePDF)
{
    JournalMoteur journal;
    // The literal is cut in two because a \x escape takes every hexadecimal digit that follows:
    // joined, the "ab" of "abime" would become part of the last byte.
    const QString classeur = qeltest::EcrireFichier(Dossier, QStringLiteral("abime.xlsx"), "PK\x03\x04" "abime");
    EXPECT_EQ(QELExcel::EnregistrerFichierExcelEnPdf(classeur), QString());
    EXPECT_EQ(journal.Lignes(QStringLiteral("Erreur EnregistrerFichierExcelEnPdf: ") + classeur + u'|').size(), 1);

    // Its state has nothing to print, on any destination.
    TImpressionVEQ etat;
    etat.SetFichierSource(classeur);
    etat.Charger();
    // The same engine serves both destinations; diNeant must fail too, although it writes no PDF.
    for (const TDestinationImpression destination : {diPDF, diNeant}) {
        etat.SetDestImp(destination);
        QELImprimantes::PDFPartage().SetFileName(Chemin(QStringLiteral("abime.pdf")));
        try {
            etat.Imprimer();
            ADD_FAILURE() << "échec attendu";
        } catch (const EMoteurImpression& e) {
            EXPECT_EQ(e.CodeErreur(), ceGenerationImpossible);
            EXPECT_TRUE(e.Message().contains(QStringLiteral("le classeur n'a pas pu être converti en PDF")))
                << qPrintable(e.Message());
        }
    }
    // Tried once for the engine.
    EXPECT_EQ(journal.Lignes(QStringLiteral("Erreur EnregistrerFichierExcelEnPdf: ") + classeur + u'|').size(), 2);
}

TEST_F(OfficeEtats, ClasseurEtDocumentWordConvertisUneFois)
{
    const QString classeur = qeltest::FabriquerClasseur(Dossier, QStringLiteral("cotisations"),
                                                        "Code,Libelle,Montant\n100,URSSAF,1234\n");
    const QString docx = qeltest::FabriquerDocumentWord(Dossier, QStringLiteral("attestation"),
                                                        "Attestation employeur de Madame Durand\n");
    for (const QString& source : {classeur, docx}) {
        SCOPED_TRACE(qPrintable(source));
        TImpressionVEQ etat;
        etat.SetFichierSource(source);
        etat.Charger();
        EXPECT_EQ(etat.FormatEtatImpression(), fePDF);
        // Each kind of source has its own accessor for the converted file's name.
        const QString pdf = source == classeur ? etat.FichierExcelEnPdf() : etat.FichierWordEnPdf();
        // Absolute paths are compared, so the way the folder's name is written does not matter.
        EXPECT_EQ(QFileInfo(pdf).absolutePath(), QDir(RepertoireTemporaire()).absolutePath());
        const QString texte = Texte(pdf);
        EXPECT_TRUE(texte.contains(source == classeur ? QStringLiteral("URSSAF") : QStringLiteral("Madame Durand")))
            << qPrintable(texte);
        // Once per engine: the name stays and nothing is made again.
        QFile::remove(pdf);
        EXPECT_EQ(etat.FormatEtatImpression(), fePDF);
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// Each source is printed twice, by the engine in this process and by veqtool in its own, and both
// PDFs must hold the same expected texts.
TEST_F(OfficeEtats, ClasseurEtDocumentWordImprimentLeurContenu)
{
    const QString classeur = qeltest::FabriquerClasseur(Dossier, QStringLiteral("journal"),
                                                        "Matricule,Nom,Net\nS001,Martin,1875\nS002,Bernard,2290\n");
    const QString docx = qeltest::FabriquerDocumentWord(Dossier, QStringLiteral("courrier"),
                                                        "Objet : solde de tout compte\n\nMonsieur Bernard\n");
    struct Cas
    {
        QString Source;
        QStringList Attendus;
    };
    const Cas cas[] = {{classeur, {QStringLiteral("Bernard"), QStringLiteral("2290")}},
                       {docx, {QStringLiteral("solde de tout compte"), QStringLiteral("Monsieur Bernard")}}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(qPrintable(c.Source));
        // Through the engine.
        const QString pdf = Chemin(QFileInfo(c.Source).fileName() + QStringLiteral(".pdf"));
        TImpressionVEQ etat;
        etat.SetFichierSource(c.Source);
        etat.SetDestImp(diPDF);
        QELImprimantes::PDFPartage().SetFileName(pdf);
        // Executer does the whole run here, with no separate Charger or Imprimer call.
        etat.Executer();
        EXPECT_EQ(etat.NbPagesReel(), 1);
        // Through veqtool.
        const QString sortie = Chemin(QStringLiteral("veqtool.pdf"));
        const qeltest::Sortie s = qeltest::Lancer(
            qeltest::Veqtool(), {QStringLiteral("render"), c.Source, QStringLiteral("--dest"), QStringLiteral("pdf"),
                                 QStringLiteral("--out"), sortie});
        ASSERT_EQ(s.Code, 0) << s.Texte.toStdString();
        EXPECT_TRUE(s.Texte.contains("pages=1")) << s.Texte.toStdString();
        for (const QString& fichier : {pdf, sortie}) {
            // Line breaks and runs of spaces become single spaces, so a phrase such as "solde de
            // tout compte" is found however the page lays it out.
            const QString texte = Texte(fichier).simplified();
            for (const QString& attendu : c.Attendus)
                EXPECT_TRUE(texte.contains(attendu)) << qPrintable(fichier) << " : " << qPrintable(texte);
        }
    }

    // Without LibreOffice veqtool says why nothing printed.
    const qeltest::SansLibreOffice sansLibreOffice;
    // The copy has a name not converted earlier in this test, and the error must quote that path.
    const QString copie = Chemin(QStringLiteral("copie.xlsx"));
    ASSERT_TRUE(QFile::copy(classeur, copie));
    // The hiding has to reach the child process too, since veqtool looks for LibreOffice itself.
    const qeltest::Sortie s = qeltest::Lancer(
        qeltest::Veqtool(), {QStringLiteral("render"), copie, QStringLiteral("--dest"), QStringLiteral("pdf"),
                             QStringLiteral("--out"), Chemin(QStringLiteral("rien.pdf"))});
    EXPECT_EQ(s.Code, 1);
    // The output is raw bytes; it is decoded as UTF-8 so that the accented message can be
    // compared.
    EXPECT_TRUE(QString::fromUtf8(s.Texte).contains(QStringLiteral("Génération de l'état impossible (") + copie))
        << s.Texte.toStdString();
}

} // namespace
