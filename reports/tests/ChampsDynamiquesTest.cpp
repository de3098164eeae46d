// The data fields of a template: values and their display, codes and keys,
// system fields, records, the designer's printing, the data-entry state, and
// the merge from and write-back to tables on SQLite (made and read by
// sqlite3) and on the private MariaDB server (read by the mariadb client).
#include "data/database/QELClassesMoteur.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/QELMemTable.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "data/tables/QELTable.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CCommentaire.h"
#include "reports/engine/FichierVEQ.h"
#include "reports/pdf/DocumentPDF.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/OutilsProcessus.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A field that was never given a value shows its code in brackets, although its value already
// reads "0". A system field starts with the code DATE, and a merge field with no colour for
// changes (-1) and no table.
TEST(ChampsDynamiques, NouveauChamp)
{
    TCDyna d;
    EXPECT_EQ(d.Code(), QStringLiteral("AUCUN_CODE"));
    EXPECT_EQ(d.Caption(), QStringLiteral("[AUCUN_CODE]"));
    EXPECT_EQ(d.EnChaine(), QStringLiteral("0"));
    EXPECT_EQ(d.TypeChamp(), tcNumerique);
    EXPECT_EQ(d.NiveauTab(), ntDispo);
    TCSysteme s;
    EXPECT_EQ(s.Caption(), QStringLiteral("[DATE]"));
    TCRubrique r;
    EXPECT_EQ(r.CouleurModif(), -1);
    EXPECT_FALSE(r.Modifie());
    EXPECT_EQ(r.Donnees(), nullptr);
}

// What is written, what is shown and what is kept, whatever the host's locale.
TEST(ChampsDynamiques, ValeursEtAffichage)
{
    // The American locale writes a point for decimals and a comma for thousands, so code that
    // relied on the default locale would miss the expected texts. The checks below are non-fatal,
    // so a failed one does not keep the saved locale from being put back at the end.
    const QLocale avant;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct TCas
    {
        // Valeur is the raw text the field must keep, Affiche what its type and mask must make of
        // it.
        const char* Nom;
        TTypeChamp Type;
        QString FormatPerso;
        std::function<void(TCDyna&)> Ecrire;
        QString Valeur;
        QString Affiche;
    };
    // Both helpers return a writer that holds its own copy of the value and is run later on the
    // case's fresh field. Text goes in as typed; a number is turned into text by the field itself.
    auto chaine = [](const char* S) { return [t = QString::fromUtf8(S)](TCDyna& D) { D.SetEnChaine(t); }; };
    auto nombre = [](double N) { return [N](TCDyna& D) { D.SetEnDecimal(N); }; };
    // The raw text and the shown text part ways here. 0.1 + 0.2 is 0.30000000000000004 as a double
    // and comes out as "0,3" once held to 15 digits. Day number 45356 counts from 30/12/1899 and
    // gives 05/03/2024. 31 February and "1.5" written with a point do not fit their formats: they
    // show "#VALEUR" while the text entered is kept. Formats made of names parted by semicolons
    // leave the text unchanged.
    const TCas cas[] = {
        {"nombre monétaire", tcMonnetaire, {}, nombre(1234.5), "1234,5", "1 234,50"},
        {"15 chiffres significatifs", tcNumerique, {}, nombre(0.1 + 0.2), "0,3", "0,3"},
        {"négatif", tcNumerique, {}, nombre(-1234.125), "-1234,125", "-1234,125"},
        {"grand nombre en exposant", tcNumerique, {}, nombre(1e20), "1E20", "1E20"},
        {"texte tel quel", tcAlphaNum, {}, chaine("[abc] 1.5"), "[abc] 1.5", "[abc] 1.5"},
        {"point décimal refusé par le format", tcMonnetaire, {}, chaine("1.5"), "1.5", "#VALEUR"},
        {"masque appliqué", tcPersonnalise, "@xx xx xx", chaine("ABCDEF"), "ABCDEF", "@AB CD EF"},
        {"erreur de masque", tcPersonnalise, "@jj/mm/aaaa", chaine("31/02/2024"), "31/02/2024", "#VALEUR"},
        {"masque de date", tcPersonnalise, "@jj/mm/aaaa", chaine("45356"), "45356", "@05/03/2024"},
        // The table of a choice list, whatever letters its names hold.
        {"liste de choix", tcPersonnalise, "@ETATS;VILLES;NOM", chaine("Lyon"), "Lyon", "Lyon"},
        {"liste de choix en minuscules", tcPersonnalise, "@etats;villes;nom", chaine("Lyon"), "Lyon", "Lyon"},
        {"liste de choix vide", tcPersonnalise, "@paie;motifs;code", chaine(""), "", ""},
        {"date", tcDate2, {}, chaine("45356"), "45356", "05/03/2024"},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TCDyna d;
        d.SetTypeChamp(c.Type);
        d.SetFormatPerso(c.FormatPerso);
        c.Ecrire(d);
        // EnChaine and Valeur must agree on the raw text, Caption and EnChaineFormatee on the
        // formatted one. A display error must therefore not reach the first pair.
        EXPECT_EQ(d.EnChaine(), c.Valeur);
        EXPECT_EQ(d.Valeur(), c.Valeur);
        EXPECT_EQ(d.Caption(), c.Affiche);
        EXPECT_EQ(d.EnChaineFormatee(), c.Affiche);
    }

    // Reading numbers back.
    TCDyna d;
    // The decimal comma is read back although the default locale is still the American one.
    d.SetEnChaine(QStringLiteral("1234,5"));
    EXPECT_EQ(d.EnDecimal(), 1234.5);
    // "#DPZ" is a value that stands for a division by zero. Reading it as a number raises
    // EZeroDivide, not the conversion error that other unreadable texts give.
    d.SetEnChaine(QStringLiteral("#DPZ"));
    try {
        (void)d.EnDecimal();
        ADD_FAILURE() << "#DPZ lu";
    } catch (const EZeroDivide& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Divisé par zéro !"));
    }
    // An empty text is refused like the others, not read as 0, and a decimal point is refused even
    // under the American locale.
    for (const char* texte : {"", "1.5", "abc"}) {
        SCOPED_TRACE(texte);
        d.SetEnChaine(QString::fromUtf8(texte));
        EXPECT_THROW((void)d.EnDecimal(), EConvertError);
    }
    QLocale::setDefault(avant);
}

TEST(ChampsDynamiques, CodesDeFusion)
{
    const QString soixanteDix(70, u'C');
    struct TCas
    {
        // Changer is null when the case tests the code just as SetCode took it. Otherwise it
        // alters the field or key afterwards, and CodeFinal is the code put together again.
        const char* Nom;
        QString Code;
        std::function<void(TCRubrique&)> Changer;
        QString CodeFinal, Champ, Cle;
    };
    // The code splits at its first semicolon, so "A;B;C" gives the field A and the key "B;C".
    // Emptying the key also removes the semicolon. The limit of 64 works in two ways:
    // SetChampDeFusion stores the cut name, giving 64 characters plus ";7", while SetCode keeps
    // the 70 characters and ChampDeFusion gives back the first 64.
    const TCas cas[] = {
        {"champ et clé", QStringLiteral("MONTANT;12"), nullptr, QStringLiteral("MONTANT;12"), QStringLiteral("MONTANT"),
         QStringLiteral("12")},
        {"champ seul", QStringLiteral("MONTANT"), nullptr, QStringLiteral("MONTANT"), QStringLiteral("MONTANT"), {}},
        {"coupé au premier point-virgule", QStringLiteral("A;B;C"), nullptr, QStringLiteral("A;B;C"),
         QStringLiteral("A"), QStringLiteral("B;C")},
        {"clé vidée",
         QStringLiteral("MONTANT;12"),
         [](TCRubrique& R) { R.SetCleDeFusion(QString()); },
         QStringLiteral("MONTANT"),
         QStringLiteral("MONTANT"),
         {}},
        {"clé ajoutée", QStringLiteral("NOM"), [](TCRubrique& R) { R.SetCleDeFusion(QStringLiteral("S1")); },
         QStringLiteral("NOM;S1"), QStringLiteral("NOM"), QStringLiteral("S1")},
        {"champ de 70 caractères coupé à 64", QStringLiteral("NOM;7"),
         [&](TCRubrique& R) { R.SetChampDeFusion(soixanteDix); }, soixanteDix.left(64) + QStringLiteral(";7"),
         soixanteDix.left(64), QStringLiteral("7")},
        {"code lu de 70 caractères vu en 64", soixanteDix, nullptr, soixanteDix, soixanteDix.left(64), {}},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TCRubrique r;
        r.SetCode(c.Code);
        if (c.Changer)
            c.Changer(r);
        EXPECT_EQ(r.Code(), c.CodeFinal);
        // The bracketed caption has to follow the code when the field or the key is changed, not
        // just when SetCode is called.
        EXPECT_EQ(r.Caption(), u'[' + c.CodeFinal + u']');
        EXPECT_EQ(r.ChampDeFusion(), c.Champ);
        EXPECT_EQ(r.CleDeFusion(), c.Cle);
    }
    TCRubrique r;
    // The whole code has a limit of its own: of 200 characters, 128 are kept.
    r.SetCode(QString(200, u'x'));
    EXPECT_EQ(r.Code().size(), 128);
}

TEST(ChampsDynamiques, ChampsSysteme)
{
    // Page is the page number within the report and PagesAvant the number of pages printed before
    // it. PAGE(L) shows the first, PAGE(G) their sum.
    struct TCas
    {
        const char* Nom;
        QString Code;
        TTypeChamp Type;
        int Page;
        int PagesAvant;
        QString Affiche;
    };
    // With page 2 after 3 earlier pages, PAGE(G) gives 5 and PAGE(L) gives 2; the monetary type
    // turns the same 5 into "5,00". A number of 0 is shown as nothing. Codes are compared exactly,
    // so a lower-case letter or a trailing blank is enough to make one unknown.
    const TCas cas[] = {
        {"page du document", QStringLiteral("PAGE(G)"), tcNumerique, 2, 3, QStringLiteral("5")},
        {"page de l'état", QStringLiteral("PAGE(L)"), tcNumerique, 2, 3, QStringLiteral("2")},
        {"page par son format", QStringLiteral("PAGE(G)"), tcMonnetaire, 2, 3, QStringLiteral("5,00")},
        {"page 0: rien", QStringLiteral("PAGE(L)"), tcNumerique, 0, 3, QString()},
        {"aucune page du tout", QStringLiteral("PAGE(G)"), tcNumerique, 0, 0, QString()},
        {"date de l'horloge", QStringLiteral("DATE"), tcAlphaNum, 1, 0, QStringLiteral("05/03/2026")},
        {"heure de l'horloge", QStringLiteral("HEURE"), tcAlphaNum, 1, 0, QStringLiteral("14:07:09")},
        // Any other code keeps the value it had.
        {"mot-clé en minuscules", QStringLiteral("page(g)"), tcNumerique, 2, 3, QStringLiteral("ancienne")},
        {"date en minuscules", QStringLiteral("Date"), tcAlphaNum, 2, 3, QStringLiteral("ancienne")},
        {"mot-clé suivi d'un blanc", QStringLiteral("PAGE(L) "), tcNumerique, 2, 3, QStringLiteral("ancienne")},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TCSysteme s;
        // A fixed clock makes the date and time predictable. The extra 500 milliseconds check that
        // seconds are cut and not rounded: 14:07:09.5 shows as "14:07:09".
        s.SetHorloge([] { return EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 500); });
        s.SetCode(c.Code);
        s.SetTypeChamp(tcAlphaNum);
        // The old value is written under the text type and the case's type is set after it. An
        // unknown code must still show "ancienne" after Evaluer, whatever that type is.
        s.SetEnChaine(QStringLiteral("ancienne"));
        s.SetTypeChamp(c.Type);
        s.SetNumeroDePageLocal(c.Page);
        s.SetNbPagesAvant(c.PagesAvant);
        s.Evaluer();
        EXPECT_EQ(s.Caption(), c.Affiche);
        // When no page can be shown, the value itself has to be emptied as well; a blank caption
        // over an old number would not be enough.
        if (c.Affiche.isEmpty()) {
            EXPECT_TRUE(s.EnChaine().isEmpty());
        }
    }
}

TEST(ChampsDynamiques, ChampsDeLHote)
{
    TCDyna d;
    d.SetCode(QStringLiteral("BRUT"));
    d.SetTypeChamp(tcMonnetaire);
    d.SetEnDecimal(10);
    d.Evaluer(); // no host: the value stays
    EXPECT_EQ(d.Caption(), QStringLiteral("10,00"));
    // The host's answer depends on the code of the field it receives, so a call with the wrong
    // field would write -1 and fail the checks below. The field formats the answer itself: 2500.4
    // is kept as "2500,4" and shown with two decimals.
    d.SurEvaluer = [](TCChampDynamique& C) { C.SetEnDecimal(C.Code() == QStringLiteral("BRUT") ? 2500.4 : -1); };
    d.Evaluer();
    EXPECT_EQ(d.Caption(), QStringLiteral("2 500,40"));
    EXPECT_EQ(d.EnChaine(), QStringLiteral("2500,4"));
}

TEST(ChampsDynamiques, EnregistrementsPortentLesValeursBrutes)
{
    TCRubrique r;
    r.SetCode(QStringLiteral("MONTANT;12"));
    r.SetTypeChamp(tcMonnetaire);
    r.SetFormatPerso(QStringLiteral("@xx"));
    r.SetNiveauTab(ntModif);
    r.SetTailleChamp(9);
    r.SetBounds(10, 20, 100, 16);
    // A merge field's record is one byte longer than a system field's, which is checked as 486
    // below. These sizes belong to the file layout, so a change here would alter how saved
    // templates are read.
    EXPECT_EQ(r.TailleEnreg(), 487);

    // In the designer: the bracketed code.
    TEnregChampDyna conception(r.Copier());
    EXPECT_EQ(conception.Type(), teRubrique);
    EXPECT_EQ(conception.Octets().size(), 487);
    EXPECT_EQ(conception.Caption(), QStringLiteral("[MONTANT;12]"));

    // Printed: the raw value, the caption shown unchanged.
    r.SetEnDecimal(1234.5);
    EXPECT_EQ(r.Caption(), QStringLiteral("1 234,50"));
    TEnregChampDyna imprime(r.Copier());
    // The record's caption slot carries the unformatted value, since the type and mask travel
    // beside it and the reader can format again. "1 234,50" in that slot would already have lost
    // what was entered.
    EXPECT_EQ(imprime.Caption(), QStringLiteral("1234,5"));
    // Copier must not leave the raw text in the field it copies, so the caption is checked again
    // after the copy.
    EXPECT_EQ(r.Caption(), QStringLiteral("1 234,50"));
    EXPECT_EQ(imprime.Code(), QStringLiteral("MONTANT;12"));
    EXPECT_EQ(imprime.TypeChamp(), tcMonnetaire);
    EXPECT_EQ(imprime.FormatPerso(), QStringLiteral("@xx"));
    EXPECT_EQ(imprime.NiveauTab(), ntModif);
    EXPECT_EQ(imprime.TailleChamp(), 9);

    // Applied: the value read back, formatted again.
    TCRubrique copie;
    // Coller has to take over the type along with the text: "1234,5" becomes the value and is
    // shown as "1 234,50" because the record says the field is monetary.
    copie.Coller(imprime);
    EXPECT_EQ(copie.EnChaine(), QStringLiteral("1234,5"));
    EXPECT_EQ(copie.Caption(), QStringLiteral("1 234,50"));
    EXPECT_EQ(copie.Code(), QStringLiteral("MONTANT;12"));
    EXPECT_EQ(copie.TailleChamp(), 9);
    EXPECT_EQ(copie.NiveauTab(), ntModif);
    EXPECT_EQ(copie.BoundsRect(), QRect(10, 20, 100, 16));
    // Copying the pasted field gives the same bytes again, which shows in one check that nothing
    // in the record is lost or altered on the way.
    EXPECT_EQ(copie.Copier().Octets(), imprime.Octets());

    // A caption in brackets leaves the value as it was.
    copie.Coller(conception);
    // The brackets tell a code from a value. Pasting the designer's record changes the caption and
    // leaves the earlier "1234,5" in place.
    EXPECT_EQ(copie.EnChaine(), QStringLiteral("1234,5"));
    EXPECT_EQ(copie.Caption(), QStringLiteral("[MONTANT;12]"));

    TCSysteme s;
    EXPECT_EQ(s.Copier().Type(), teSysteme);
    EXPECT_EQ(s.TailleEnreg(), 486);
    TCDyna d;
    EXPECT_EQ(d.Copier().Type(), teDyna);
}

// A dynamic-field record of an older file (version 9 and before: no custom
// format) holding the format F.
QByteArray EnregAncien(TTypeEnreg Type, quint8 F)
{
    // The record is first built in the current layout, with F written as the type without any
    // conversion, and then shortened to the old one.
    TEnregChampDyna e(Type);
    e.SetCaption(QStringLiteral("[CODE]"));
    e.SetCode(QStringLiteral("CODE"));
    e.SetTypeChamp(F);
    e.SetBoundsRect({10, 10, 60, 30});
    const QByteArray n = e.Octets();
    // Drops the 33 bytes from offset 452 to 484 and joins what follows. A dynamic field goes from
    // 486 bytes to 453.
    return n.left(452) + n.mid(485);
}

TEST(ChampsDynamiques, FormatsDesAnciensFichiers)
{
    struct TCas
    {
        const char* Nom;
        int Version;
        quint8 Format;
        int Attendu; // -1: refused
    };
    // The same number can name different types in different versions, so the version read decides
    // the conversion. It goes step by step, the result of one step feeding the next: a 6 from
    // version 5 passes through 7, 8 and 12 to end as 13. A 10 in version 8 has no conversion and
    // is refused.
    const TCas cas[] = {
        {"type 4 en version 8 devient 9", 8, 4, 9},
        {"type 4 en version 5 reste 4 puis devient 9", 5, 4, 9},
        {"type 6 en version 5: 7, 8, 12 puis 13", 5, 6, 13},
        {"type 10 en version 8 refusé", 8, 10, -1},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        QByteArray octets = EnregAncien(teDyna, c.Format);
        ASSERT_EQ(octets.size(), 453);
        QBuffer b(&octets);
        b.open(QIODevice::ReadOnly);
        TCDyna d;
        if (c.Attendu < 0) {
            // Called directly, the conversion reports a bad format. This call does not touch the
            // buffer, so Lire below still starts at the first byte.
            try {
                TCChampDynamique::ConvertirDonnees(c.Version, static_cast<TTypeChamp>(c.Format));
                ADD_FAILURE() << "converti";
            } catch (const EMoteurImpression& e) {
                EXPECT_EQ(e.CodeErreur(), ceMauvaisFormat);
            }
            // Read from a file, the record is refused as damaged.
            try {
                // For the same type number Lire reports a damaged file instead of a bad format, so
                // a caller that reads files has this code to handle.
                d.Lire(c.Version, b);
                ADD_FAILURE() << "lu";
            } catch (const EMoteurImpression& e) {
                EXPECT_EQ(e.CodeErreur(), ceFichierEndommage);
            }
            // A refused record leaves nothing in the field to compare.
            continue;
        }
        d.Lire(c.Version, b);
        EXPECT_EQ(d.TypeChamp(), c.Attendu);
        // The original type must hold the converted number too, not the one found in the file.
        EXPECT_EQ(d.TypeChampOrg(), c.Attendu);
        EXPECT_EQ(d.Code(), QStringLiteral("CODE"));
        EXPECT_EQ(TCChampDynamique::ConvertirDonnees(c.Version, static_cast<TTypeChamp>(c.Format)), c.Attendu);
    }
    // A merge field of version 9 (454 bytes) keeps its entry size.
    TEnregChampDyna e(teRubrique);
    e.SetCode(QStringLiteral("NOM"));
    e.SetTailleChamp(12);
    e.SetTypeChamp(tcAlphaNum);
    // The same cut as in EnregAncien, made here by hand because the entry size has to be set
    // first. A merge field goes from 487 bytes to 454.
    QByteArray octets = e.Octets().left(452) + e.Octets().mid(485);
    ASSERT_EQ(octets.size(), 454);
    QBuffer b(&octets);
    b.open(QIODevice::ReadOnly);
    TCRubrique r;
    r.Lire(9, b);
    EXPECT_EQ(r.TailleChamp(), 12);
    EXPECT_EQ(r.ChampDeFusion(), QStringLiteral("NOM"));
}

// A minimal engine for the fields under test that gives them the test's own PDF writer. Pdf is not
// owned: the writer must outlive the printing, and a null pointer means there is no writer.
class MoteurPDF : public IMoteurComposants
{
public:
    TWPPDFPrinterOrientable* PDFPropre() const override { return Pdf; }
    TWPPDFPrinterOrientable* Pdf = nullptr;
};

// The words of a PDF with their heights in points (pdftotext -bbox).
QList<std::pair<QString, double>> MotsPdf(const QString& Pdf)
{
    // The final "-" makes pdftotext write to its standard output, which is what Lancer returns. If
    // the tool yields nothing the list is empty, and the caller's check on the number of words
    // fails.
    const qeltest::Sortie s =
        qeltest::Lancer(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Pdf, QStringLiteral("-")});
    QList<std::pair<QString, double>> mots;
    // Groups 2 and 4 are the top and bottom of the word's box, whose difference is the height;
    // group 5 is the text, taken as it stands in the markup.
    static const QRegularExpression mot(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = mot.globalMatch(QString::fromUtf8(s.Texte)); it.hasNext();) {
        const auto m = it.next();
        mots.append({m.captured(5), m.captured(4).toDouble() - m.captured(2).toDouble()});
    }
    return mots;
}

TEST(ChampsDynamiques, ImpressionEnConceptionMontreLeCodeEnPetit)
{
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("conception.pdf"));
    TWPPDFPrinterOrientable ecrivain;
    ecrivain.SetFileName(pdf);
    MoteurPDF moteur;
    moteur.Pdf = &ecrivain;

    TCDyna d;
    d.SetImpressionVEQ(&moteur);
    d.SetBounds(40, 40, 300, 40);
    QFont f(QStringLiteral("Liberation Sans"));
    // 32 pixels at 96 dots per inch are 24 points (32 x 72 / 96), the height expected of the
    // printed value.
    f.setPixelSize(32);
    d.SetFont(f);
    d.SetAutoSize(false);
    // The alignment, like the font, is set away from a plain default so that the checks after
    // printing can tell whether it was put back.
    d.SetAlignment(taRightJustify);
    d.SetCode(QStringLiteral("TOTAL"));
    QStringList appels;
    // The captions are noted at the time of the calls. Both must see "[TOTAL]" in the designer
    // although the page gets TOTAL, so the brackets are taken off after the first call and put
    // back before the second.
    d.SurAvantImpression = [&](TCChampDynamique& C) { appels << u"avant " + C.Caption(); };
    d.SurApresImpression = [&](TCChampDynamique& C) { appels << u"après " + C.Caption(); };
    ecrivain.BeginDoc();
    ecrivain.DebutPage();
    QRect r;
    d.SetModeConception(true);
    d.Imprime(diPDF, r);
    d.SetModeConception(false);
    d.SetTypeChamp(tcMonnetaire);
    d.SetEnDecimal(1500);
    // Moves the field below its first printing, which covers 40 to 80, so the words do not overlap
    // and come out in a known order.
    d.SetTop(120);
    d.Imprime(diPDF, r);
    ecrivain.EndDoc();

    EXPECT_EQ(appels,
              (QStringList{QStringLiteral("avant [TOTAL]"), QStringLiteral("après [TOTAL]"),
                           QStringLiteral("avant 1 500,00"), QStringLiteral("après 1 500,00")}));
    const auto mots = MotsPdf(pdf);
    // Three words for two printings: the blank between thousands splits "1 500,00" in two. The
    // size must be asserted fatally because the elements are read by index below.
    ASSERT_EQ(mots.size(), 3) << mots.size();
    // The code without its brackets, 6 points high; the value in the field's 24 points.
    EXPECT_EQ(mots[0].first, QStringLiteral("TOTAL"));
    // A word's box is measured from the font and not exactly its size in points, so the limits are
    // loose: under 9 for a 6-point text, over 20 for a 24-point one.
    EXPECT_LT(mots[0].second, 9.0);
    EXPECT_EQ(mots[1].first + u' ' + mots[2].first, QStringLiteral("1 500,00"));
    EXPECT_GT(mots[1].second, 20.0);
    EXPECT_EQ(d.Font().pixelSize(), 32);
    EXPECT_EQ(d.Alignment(), taRightJustify);

    // A failed printing restores the field all the same.
    d.SetModeConception(true);
    d.SetCode(QStringLiteral("TOTAL"));
    d.SetImpressionVEQ(nullptr);
    // Without an engine there is no writer to print on, so Imprime throws. The caption, font and
    // alignment checked next must be the field's own, not those of the small designer text.
    EXPECT_THROW(d.Imprime(diPDF, r), EMoteurImpression);
    EXPECT_EQ(d.Caption(), QStringLiteral("[TOTAL]"));
    EXPECT_EQ(d.Font().pixelSize(), 32);
    EXPECT_EQ(d.Alignment(), taRightJustify);
}

TEST(ChampsDynamiques, SaisieModifiee)
{
    // The band is declared before the field that points to it, so it is destroyed after it.
    TCBande bande;
    TCRubrique r;
    r.SetBandeMere(&bande);
    const QColor avant = r.Color();
    r.SetModifie(true);
    EXPECT_TRUE(bande.Modifie());
    EXPECT_EQ(r.Color(), avant); // no colour of its own
    r.SetModifie(false);
    // The band's mark is cleared by hand here and below, so that a later check cannot pass on an
    // earlier mark.
    bande.SetModifie(false);

    // The number holds red in its lowest byte, the reverse of the usual RRGGBB: 0x0000FF is
    // QColor(255, 0, 0).
    r.SetCouleurModif(0x0000FF); // red
    r.SetModifie(true);
    EXPECT_EQ(r.Color(), QColor(255, 0, 0));
    r.SetModifie(false);
    // Once a colour for changes is set, removing the mark gives the field this pale green.
    // AnnulerSaisie ends on the same colour.
    EXPECT_EQ(r.Color(), QColor(0xAD, 0xD3, 0xBF));
    bande.SetModifie(false);

    struct TCas
    {
        const char* Saisie;
        const char* Apres;
    };
    // What a cancelled entry leaves depends on the text it held. A whole number, even with blanks
    // around it as in " -7 ", becomes "0"; a decimal number or a word becomes empty.
    for (const TCas c : {TCas{"12", "0"}, TCas{" -7 ", "0"}, TCas{"12,5", ""}, TCas{"abc", ""}}) {
        SCOPED_TRACE(c.Saisie);
        r.SetEnChaine(QString::fromUtf8(c.Saisie));
        bande.SetModifie(false);
        r.AnnulerSaisie();
        EXPECT_EQ(r.EnChaine(), QString::fromUtf8(c.Apres));
        // Cancelling counts as a change for the band, although the field itself is no longer
        // marked.
        EXPECT_TRUE(bande.Modifie());
        EXPECT_FALSE(r.Modifie());
        EXPECT_EQ(r.Color(), QColor(0xAD, 0xD3, 0xBF));
    }
}

TEST(ChampsDynamiques, CleDeFusionSurTableEnMemoire)
{
    TQELMemTable t;
    t.FieldDefs().Add(QStringLiteral("CODE"), ftString, 10);
    t.FieldDefs().Add(QStringLiteral("NOM"), ftString, 30);
    t.Open();
    // The rows go in out of key order, so finding S2 and S1 depends on the search and not on the
    // order of insertion.
    t.AppendRecord({QStringLiteral("S2"), QStringLiteral("Bernard")});
    t.AppendRecord({QStringLiteral("S1"), QStringLiteral("Martin")});
    t.SetIndexFieldNames(QStringLiteral("CODE"));
    // A successful search leaves the table on the record found, which the next line relies on to
    // read the name.
    EXPECT_TRUE(TrouverCleFusion(&t, QStringLiteral("S2")));
    EXPECT_EQ(t.FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Bernard"));
    // An unknown key is an ordinary result, returned as false, whereas a missing table raises an
    // exception.
    EXPECT_FALSE(TrouverCleFusion(&t, QStringLiteral("S9")));
    try {
        TrouverCleFusion(nullptr, QStringLiteral("S1"));
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Objet d'accès aux données non reconnu"));
    }
    TCRubrique r;
    // A new merge field is numeric, so the text type has to be set for a name to be shown as text.
    // The key in the code then makes Evaluer look up S1, whatever record the table was on.
    r.SetTypeChamp(tcAlphaNum);
    r.SetCode(QStringLiteral("NOM;S1"));
    r.SetDonnees(&t);
    r.Evaluer();
    EXPECT_EQ(r.Caption(), QStringLiteral("Martin"));
}

// ---- Merge and write-back on a base ----------------------------------------------

const QByteArray StructureSal = "#STRUCTURE - VERSION:1\n"
                                "SAL;CODE;VARCHAR;10;N;O;\n"
                                "SAL;NOM;VARCHAR;60;O;N;\n"
                                "SAL;MONTANT;DOUBLE;8;O;N;\n"
                                "#INDEX\n"
                                "SAL;PK_SAL;P;CODE;A\n";

// ASSERT_TRUE needs a function that returns void, and a failure ends this helper, not the test
// that called it. The file is flushed and closed on return, before a base reads it.
void EcrireFichier(const QString& Fichier, const QByteArray& Octets)
{
    QFile f(Fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Octets);
}

QStringList LignesLog(const QString& Fichier)
{
    QFile f(Fichier);
    // A log that cannot be opened counts as having no lines, so the size checks of the callers
    // report it.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Accepts both kinds of line ending and drops empty lines, so the sizes compared by the
    // callers count messages alone.
    QStringList lignes =
        QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    if (!lignes.isEmpty())
        lignes.removeFirst(); // the header
    return lignes;
}

// The same scenario on every engine. Lignes reads the rows of a statement
// with the engine's own client ("|" between columns).
void VerifierFusionEtEcriture(TQELDataBase& Base, const std::function<QStringList(const QString&)>& Lignes)
{
    QTemporaryDir dossierLog;
    QELLog::Initialiser();
    // A log of its own in a temporary folder lets the scenario count lines exactly, from zero.
    ASSERT_TRUE(QELLog::CreerFichierLog(dossierLog.path(), QStringLiteral("fusion.rpt")));
    const QString log = dossierLog.filePath(QStringLiteral("fusion.rpt"));

    TQELTable table;
    table.SetDataBase(&Base);
    table.SetTableName(QStringLiteral("SAL"));
    table.SetIndexFieldNames(QStringLiteral("CODE"));
    table.Open();
    // In key order "12" comes before "S1" because digits sort before letters, although it was
    // inserted second.
    table.First(); // "12"

    // The current record, then keyed ones.
    TCRubrique nom;
    nom.SetTypeChamp(tcAlphaNum);
    nom.SetCode(QStringLiteral("NOM"));
    nom.SetDonnees(&table);
    nom.Fusion();
    EXPECT_EQ(nom.Caption(), QStringLiteral("Durand"));
    TCRubrique montant;
    montant.SetTypeChamp(tcMonnetaire);
    montant.SetCode(QStringLiteral("MONTANT;S1"));
    montant.SetDonnees(&table);
    // Evaluer is used here and Fusion elsewhere: for a field that has a table both must bring the
    // value in.
    montant.Evaluer();
    EXPECT_EQ(montant.EnChaine(), QStringLiteral("1234,5"));
    EXPECT_EQ(montant.Caption(), QStringLiteral("1 234,50"));
    nom.SetCleDeFusion(QStringLiteral("S1"));
    nom.Fusion();
    EXPECT_EQ(nom.Caption(), QStringLiteral("Martin"));

    // A missing key: one line, "#CHAMP" shown, the value kept; the next
    // good merge shows again.
    nom.SetCleDeFusion(QStringLiteral("ZZ"));
    nom.Fusion();
    EXPECT_EQ(nom.Caption(), QStringLiteral("#CHAMP"));
    // A failed merge changes what is shown, not what is held: "Martin" is still there from the
    // merge before.
    EXPECT_EQ(nom.EnChaine(), QStringLiteral("Martin"));
    QStringList lignes = LignesLog(log);
    // Exactly one line also proves that the three good merges before it wrote nothing to the log.
    ASSERT_EQ(lignes.size(), 1) << lignes.join(u'\n').toStdString();
    EXPECT_TRUE(lignes[0].endsWith(
        QStringLiteral(" Fusion de la rubrique \"NOM;ZZ\" impossible (Clé de fusion non trouvée !)")))
        << lignes[0].toStdString();
    nom.SetCleDeFusion(QStringLiteral("S3"));
    nom.Fusion();
    EXPECT_EQ(nom.Caption(), QStringLiteral("Petit"));
    TCRubrique inconnu;
    inconnu.SetCode(QStringLiteral("INCONNU"));
    inconnu.SetDonnees(&table);
    inconnu.Fusion();
    EXPECT_EQ(inconnu.Caption(), QStringLiteral("#CHAMP"));
    lignes = LignesLog(log);
    ASSERT_EQ(lignes.size(), 2);
    // The reason in parentheses comes from the data layer and its wording may differ between
    // engines, so it is searched for the field's name and not compared whole.
    EXPECT_TRUE(lignes[1].contains(QStringLiteral("Fusion de la rubrique \"INCONNU\" impossible (")));
    EXPECT_TRUE(lignes[1].contains(QStringLiteral("'INCONNU'")));

    // Write-back: nothing when unchanged (the trigger counts the updates),
    // the row updated when changed.
    nom.SetCleDeFusion(QStringLiteral("S1"));
    // Merging first makes the field hold what the table holds, "Martin", so the write-back that
    // follows has nothing to change.
    nom.Fusion();
    nom.MAJDonnees();
    EXPECT_EQ(Lignes(QStringLiteral("SELECT COUNT(*) FROM JOURNAL")), QStringList{QStringLiteral("0")});
    nom.SetEnChaine(QStringLiteral("Martine"));
    nom.MAJDonnees();
    montant.SetEnDecimal(2000.75);
    montant.MAJDonnees();
    // The rows are read by the engine's own client in a separate connection, so the changes must
    // really have reached the base. The client writes decimals with a point, unlike the fields.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT CODE, NOM, MONTANT FROM SAL ORDER BY CODE")),
              (QStringList{QStringLiteral("12|Durand|99.25"), QStringLiteral("S1|Martine|2000.75"),
                           QStringLiteral("S3|Petit|7.5")}));
    // Two updates of the same row, one from the name and one from the amount, and none from the
    // first call.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT COUNT(*) FROM JOURNAL")), QStringList{QStringLiteral("2")});

    // A key the table lacks is raised to the caller.
    nom.SetCleDeFusion(QStringLiteral("ZZ"));
    // A missing key is treated differently on the two paths: Fusion logs it and shows "#CHAMP",
    // while MAJDonnees raises, so a caller learns that its entry was not saved.
    try {
        nom.MAJDonnees();
        ADD_FAILURE() << "écrit sans clé";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Clé de fusion non trouvée !"));
    }
    // A write that fails is cancelled without raising, and logged.
    nom.SetCleDeFusion(QStringLiteral("S3"));
    nom.SetEnChaine(QStringLiteral("Refusé"));
    // Makes the write fail after the key has been found, which separates this case from the one
    // above.
    table.SetReadOnly(true);
    EXPECT_NO_THROW(nom.MAJDonnees());
    // The table must be back in browse state, since a pending edit would get in the way of the
    // next use of the table.
    EXPECT_EQ(table.State(), dsBrowse);
    lignes = LignesLog(log);
    // There were two lines before and there are three now, so the missing key that was raised
    // above did not write one as well.
    ASSERT_EQ(lignes.size(), 3);
    EXPECT_TRUE(lignes[2].contains(QStringLiteral("Mise à jour de la rubrique \"NOM;S3\" impossible (")))
        << lignes[2].toStdString();
    EXPECT_EQ(Lignes(QStringLiteral("SELECT NOM FROM SAL WHERE CODE = 'S3'")), QStringList{QStringLiteral("Petit")});
    // Ends the logging before the temporary folder that holds the log is removed on return.
    QELLog::Finaliser();
}

// The values are given by position, so each SAL table must be created with the columns CODE, NOM,
// MONTANT in that order. S1 goes in before "12", so the first record by key is not the first one
// inserted.
const char* const RemplissageSal = "INSERT INTO SAL VALUES ('S1', 'Martin', 1234.5), ('12', 'Durand', 99.25),"
                                   " ('S3', 'Petit', 7.5);";

TEST(ChampsDynamiques, FusionEtEcritureSurSQLite)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("fusion.db"));
    // The journal gets one row per row updated, which lets the scenario count the writes. It is
    // absent from StructureSal because the sqlite3 client alone reads it.
    const qeltest::Sortie cree = qeltest::Lancer(
        QStringLiteral("sqlite3"),
        {fichier,
         QStringLiteral("CREATE TABLE SAL (CODE VARCHAR(10) PRIMARY KEY, NOM VARCHAR(60), MONTANT DOUBLE);"
                        "CREATE TABLE JOURNAL (CODE VARCHAR(10));"
                        "CREATE TRIGGER MAJ AFTER UPDATE ON SAL BEGIN INSERT INTO JOURNAL VALUES "
                        "(NEW.CODE); END;")
             + QString::fromUtf8(RemplissageSal)});
    ASSERT_EQ(cree.Code, 0) << cree.Texte.toStdString();
    // The file name must be DB_ followed by the name given to SetDatabaseName, in the folder given
    // to SetRepertoireStructure.
    EcrireFichier(dossier.filePath(QStringLiteral("DB_FUSION.STRUCT")), StructureSal);
    TQELMoteurSQLite::EnregistrerClasse();
    {
        // The inner block destroys the base before its engine class is withdrawn below.
        TQELDataBase base;
        base.SetDatabaseName(QStringLiteral("FUSION"));
        base.SetRepertoireStructure(dossier.path());
        base.CreerMoteur(ChoisirClasseMoteur(fichier), fichier);
        base.Open();
        VerifierFusionEtEcriture(base, [&](const QString& Requete) {
            // By default sqlite3 puts "|" between columns, the form the shared scenario compares
            // with.
            const qeltest::Sortie s = qeltest::Lancer(QStringLiteral("sqlite3"), {fichier, Requete});
            return QString::fromUtf8(s.Texte).split(u'\n', Qt::SkipEmptyParts);
        });
    }
    QELClassesMoteur::Retirer(gmSQLite);
}

TEST(MariaDbChampsDynamiques, FusionEtEcritureSurMariaDb)
{
    const qeltest::MariaDbServer serveur = qeltest::MariaDbServer::FromEnvironment();
    // Without the private server the test fails instead of being skipped, so a missing setup
    // cannot pass unnoticed.
    ASSERT_TRUE(serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
    const QString nomBase = serveur.CreateScratchDatabase(QStringLiteral("qelfusion"));
    // The same tables and trigger as for SQLite, except that MariaDB requires FOR EACH ROW. The
    // shared scenario needs the two set-ups to stay equivalent.
    qeltest::SortieClientMariaDb(
        serveur, nomBase,
        {QStringLiteral("-e"),
         QStringLiteral("CREATE TABLE SAL (CODE VARCHAR(10) PRIMARY KEY, NOM VARCHAR(60), MONTANT DOUBLE);"
                        "CREATE TABLE JOURNAL (CODE VARCHAR(10));"
                        "CREATE TRIGGER MAJ AFTER UPDATE ON SAL FOR EACH ROW INSERT INTO JOURNAL VALUES (NEW.CODE);")
             + QString::fromUtf8(RemplissageSal)});
    QTemporaryDir dossier;
    EcrireFichier(dossier.filePath(QStringLiteral("DB_FUSION_MARIADB.STRUCT")), StructureSal);
    TQELMoteurMySQL::EnregistrerClasse();
    {
        // The block closes the data layer's connection before the database is dropped.
        TQELDataBase base;
        base.SetDatabaseName(QStringLiteral("FUSION_MARIADB"));
        base.SetRepertoireStructure(dossier.path());
        base.CreerMoteur(QELClassesMoteur::Classe(gmMySQL), serveur.Host + u':' + QString::number(serveur.Port),
                         serveur.Password, nomBase, QString(), serveur.User);
        base.Open();
        VerifierFusionEtEcriture(
            base, [&](const QString& Requete) { return qeltest::LignesSqlMariaDb(serveur, nomBase, Requete); });
    }
    serveur.DropDatabase(nomBase);
}

// ---- Comment zones merging their "#R" codes ---------------------------------------

TEST(ChampsDynamiques, ZoneDeCommentaireFusionneSesCodesR)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("zone.db"));
    const qeltest::Sortie cree = qeltest::Lancer(
        QStringLiteral("sqlite3"),
        {fichier,
         QStringLiteral("CREATE TABLE SAL (CODE VARCHAR(10) PRIMARY KEY, NOM VARCHAR(60), MONTANT DOUBLE);")
             + QString::fromUtf8(RemplissageSal)});
    ASSERT_EQ(cree.Code, 0) << cree.Texte.toStdString();
    EcrireFichier(dossier.filePath(QStringLiteral("DB_ZONE.STRUCT")), StructureSal);
    // The zone tries several endings after "#": RA for text, RMD for an amount padded on the left,
    // RN for a number without padding. "Nom" in mixed case must still find the column NOM, ABSENT
    // is no column of SAL, and "#Z1" is not a merge code.
    EcrireFichier(dossier.filePath(QStringLiteral("lettre.cmt")),
                  "{\\rtf1\\ansi Cher [Nom#RA], votre solde est de [MONTANT#RMD] ; [MONTANT#RN] ; [ABSENT#RA] ; "
                  "[NOM#Z1].\\par}");
    TQELMoteurSQLite::EnregistrerClasse();
    {
        TQELDataBase base;
        base.SetDatabaseName(QStringLiteral("ZONE"));
        base.SetRepertoireStructure(dossier.path());
        base.CreerMoteur(ChoisirClasseMoteur(fichier), fichier);
        base.Open();
        TQELTable table;
        table.SetDataBase(&base);
        table.SetTableName(QStringLiteral("SAL"));
        table.SetIndexFieldNames(QStringLiteral("CODE"));

        TCCommentaire zone;
        zone.SetChemin(dossier.path());
        zone.SetFichier(QStringLiteral("lettre.cmt"));
        // Counts calls to the host; the final 0 shows that the zone settled its codes itself, the
        // failed ones included.
        int appelsHote = 0;
        zone.SetSurCodeCommentaire([&](TCChampDynamique&) { ++appelsHote; });
        // Without data the merge fields show their codes.
        zone.ChargerFichierRTF();
        // Without a table the field name is shown in capitals, so "Nom" gives NOM, and ABSENT
        // cannot yet be told from a real column. "#Z1" already gives "#VALEUR".
        EXPECT_EQ(zone.Texte().Document().toPlainText(),
                  QStringLiteral("Cher NOM, votre solde est de    MONTANT ; MONTANT ; ABSENT ; #VALEUR."));
        // The closed table is opened for each merge (first record, "12")
        // and closed again.
        zone.SetDonnees(&table);
        // Loading the file again starts from its codes; the text merged before no longer holds
        // them.
        zone.ChargerFichierRTF();
        // With a table ABSENT turns into "#CHAMP", while the faulty code keeps its "#VALEUR".
        // Durand and 99,25 belong to "12", the first record in CODE order.
        EXPECT_EQ(zone.Texte().Document().toPlainText(),
                  QStringLiteral("Cher Durand, votre solde est de        99,25 ; 99,25 ; #CHAMP ; #VALEUR."));
        // The zone must leave the table as it found it, closed, even though one of the merges
        // failed.
        EXPECT_FALSE(table.Active());
        EXPECT_EQ(appelsHote, 0);
    }
    QELClassesMoteur::Retirer(gmSQLite);
}

} // namespace
