// Break bands and calculated fields: the break's record in both layouts,
// formulas over the page's fields with their cache, errors and running
// totals, and the dynamic calculation whose formula comes from the data,
// on SQLite (made and read by sqlite3) and on the private MariaDB server.
#include "data/database/QELClassesMoteur.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "data/tables/QELTable.h"
#include "foundation/log/QELLog.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CRupture.h"
#include "reports/engine/ListeComposants.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MariaDbTestServer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// ---- Breaks ---------------------------------------------------------------------------

TEST(Ruptures, NouvelleRuptureEtEnregistrement)
{
    // A new break starts with the placeholder field name "RIEN", and its default title is built
    // from that name. Code that tests for an unset field has to compare with this text, because
    // Champ() is not empty.
    TCRupture r;
    EXPECT_EQ(r.Champ(), QStringLiteral("RIEN"));
    EXPECT_FALSE(r.Lecture());
    EXPECT_FALSE(r.NouvellePage());
    EXPECT_EQ(r.TypeBande(), tbDebutRupture);
    EXPECT_EQ(r.Titre(), QStringLiteral("Début de rupture RIEN"));
    // The size leaves out the type byte that Ecrire puts in front, so a written break takes 222
    // bytes on the stream.
    EXPECT_EQ(r.TailleEnreg(), 221);

    const QString champ(128, u'E');
    // The object is given 131 characters while the record has room for 128; reading back must
    // yield exactly the first 128, without error.
    r.SetChamp(champ + QStringLiteral("XYZ")); // cut to 128 in the record
    r.SetLecture(true);
    r.SetNouvellePage(true);
    r.SetNom(QStringLiteral("Groupe"));
    // These are left, top, width and height, unlike the edges that SetBoundsRect takes on the
    // record in the next test.
    r.SetBounds(20, 148, 748, 96);
    QByteArray octets;
    {
        QBuffer b(&octets);
        b.open(QIODevice::WriteOnly);
        r.Ecrire(b);
    }
    ASSERT_EQ(octets.size(), 1 + 221);
    EXPECT_EQ(static_cast<quint8>(octets[0]), teRupture);
    QBuffer b(&octets);
    b.open(QIODevice::ReadOnly);
    // Lire expects the type byte to be consumed already, since a reader needs it to choose the
    // class; starting at 0 would shift all the fields by one byte.
    b.seek(1);
    TCRupture lue;
    // Version 13 selects the current layout; versions up to 12 go through the shorter one tested
    // below.
    lue.Lire(13, b);
    EXPECT_EQ(lue.Champ(), champ);
    EXPECT_TRUE(lue.Lecture());
    EXPECT_TRUE(lue.NouvellePage());
    EXPECT_EQ(lue.Nom(), QStringLiteral("Groupe"));
    EXPECT_EQ(lue.BoundsRect(), QRect(20, 148, 748, 96));
    // The two objects differ in memory, 131 characters against 128, but their records must be byte
    // for byte the same: the cut happens on writing, and a second round trip loses nothing more.
    EXPECT_EQ(lue.Copier().Octets(), r.Copier().Octets());

    // An end band stays one.
    TCRupture fin;
    fin.SetTypeBande(tbFinRupture);
    TCRupture finLue;
    // Coller and Copier pass the record directly, without stream or version, so the band type has
    // to travel in the record itself.
    finLue.Coller(fin.Copier());
    EXPECT_EQ(finLue.TypeBande(), tbFinRupture);
}

TEST(Ruptures, AncienneDisposition)
{
    // Versions 4 to 12: the band's first 25 bytes, then the break's fields
    // (156 bytes in all).
    TEnregBande e(teRupture);
    // Edges here, not sizes: left 20, top 20, right 768, bottom 116. The band read back is
    // therefore 768 - 20 = 748 wide and 116 - 20 = 96 high.
    e.SetBoundsRect({20, 20, 768, 116});
    e.SetTypeBande(tbDebutRupture);
    e.SetNouvellePage(true);
    e.SetLectureAvance(false);
    e.SetChampRupture(QStringLiteral("MATRICULE"));
    // The old layout is carved out of the current record by dropping bytes 25 to 89. Of 221 bytes,
    // 25 + (221 - 90) = 156 remain. A change to the current record's offsets breaks this cut
    // before it breaks the reader.
    QByteArray octets = e.Octets().left(25) + e.Octets().mid(90);
    ASSERT_EQ(octets.size(), 156);
    // Both ends of the old range are tried, since the same bytes must be understood alike at 4 and
    // at 12.
    for (int version : {4, 12}) {
        SCOPED_TRACE(version);
        // A new buffer for each version starts at position 0. No seek is needed this time, because
        // these bytes carry no type byte in front.
        QBuffer b(&octets);
        b.open(QIODevice::ReadOnly);
        TCRupture r;
        r.Lire(version, b);
        EXPECT_EQ(r.Champ(), QStringLiteral("MATRICULE"));
        EXPECT_TRUE(r.NouvellePage());
        EXPECT_FALSE(r.Lecture());
        EXPECT_EQ(r.TypeBande(), tbDebutRupture);
        EXPECT_EQ(r.BoundsRect(), QRect(20, 20, 748, 96));
        // The reader must stop exactly at the record's end; in a stream of several records, one
        // byte more or less would spoil whatever follows.
        EXPECT_EQ(b.pos(), 156);
    }
}

// ---- Calculations ------------------------------------------------------------------------

// A log file for the test, its lines after the header.
class JournalEssai
{
public:
    // Starts the log and directs it to a file in a temporary directory. EXPECT is used because the
    // fatal ASSERT macros cannot be used in a constructor.
    JournalEssai()
    {
        QELLog::Initialiser();
        EXPECT_TRUE(QELLog::CreerFichierLog(Dossier.path(), QStringLiteral("calculs.rpt")));
    }
    // The destructor's body runs before the members are destroyed, so the log is finalised while
    // its directory still exists.
    ~JournalEssai() { QELLog::Finaliser(); }
    // Reads the file afresh at each call, while the log is still running. A file that cannot be
    // opened gives an empty list.
    QStringList Lignes() const
    {
        QFile f(Dossier.filePath(QStringLiteral("calculs.rpt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList l =
            QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        // The first line is the log's header. The guard matters because removeFirst must not be
        // called on an empty list.
        if (!l.isEmpty())
            l.removeFirst();
        return l;
    }

private:
    QTemporaryDir Dossier;
};

TEST(Calculs, OperandesEtErreurs)
{
    struct TCas
    {
        // Shown by SCOPED_TRACE, so that a failure names its case.
        const char* Nom;
        QString Regle;
        QString A, B; // "absent": no field B
        bool Obligatoire;
        QString Affiche;
        const char* Ligne; // the one log line's end, or none
    };
    // An empty operand and a missing one are distinct: the empty one counts as 0 and logs nothing,
    // while the missing one is logged whether or not operands are mandatory. The mandatory flag
    // decides just the result, "#CALCUL" or the sum with 0 in its place.
    const TCas cas[] = {
        {"somme", QStringLiteral("[A]+[B]"), QStringLiteral("10"), QStringLiteral("2,5"), true, QStringLiteral("12,5"),
         nullptr},
        {"opérande vide vaut 0", QStringLiteral("[A]+[B]"), QStringLiteral("10"), QString(), true, QStringLiteral("10"),
         nullptr},
        {"opérande absente obligatoire", QStringLiteral("[A]+[B]"), QStringLiteral("10"), QStringLiteral("absent"),
         true, QStringLiteral("#CALCUL"), " Opérande \"B\" non trouvée dans TOTAL"},
        {"opérande absente facultative", QStringLiteral("[A]+[B]"), QStringLiteral("10"), QStringLiteral("absent"),
         false, QStringLiteral("10"), " Opérande \"B\" non trouvée dans TOTAL"},
        {"division par zéro", QStringLiteral("[A]/[B]"), QStringLiteral("10"), QStringLiteral("0"), true,
         QStringLiteral("#DPZ"), nullptr},
        {"en minuscules", QStringLiteral("[a]*[b]"), QStringLiteral("10"), QStringLiteral("2,5"), true,
         QStringLiteral("25"), nullptr},
        {"opérande non numérique", QStringLiteral("[A]+[B]"), QStringLiteral("10"), QStringLiteral("abc"), true,
         QStringLiteral("#CALCUL"), nullptr},
        {"nom sans crochets ni hôte", QStringLiteral("[A]+INCONNU"), QStringLiteral("10"), QStringLiteral("1"), true,
         QStringLiteral("#CALCUL"), " Opérande \"INCONNU\" non trouvée dans TOTAL"},
        // The evaluator logs its own syntax errors.
        {"erreur de syntaxe", QStringLiteral("[A]+*"), QStringLiteral("10"), QStringLiteral("1"), true,
         QStringLiteral("#CALCUL"), "Erreur de syntaxe \"*\" = [A]+* (\"[A]+*\")"},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // One log per case, so the line count below concerns this evaluation alone.
        JournalEssai journal;
        TListeComposants liste;
        TCDyna a, b;
        // Text operands leave the conversion to the formula: "2,5" has to be read with its decimal
        // comma, and "abc" reaches the evaluator as it stands.
        a.SetTypeChamp(tcAlphaNum);
        b.SetTypeChamp(tcAlphaNum);
        a.SetCode(QStringLiteral("A"));
        b.SetCode(QStringLiteral("B"));
        a.SetEnChaine(c.A);
        b.SetEnChaine(c.B);
        liste.Ajoute(&a);
        // The word "absent" keeps B out of the list; the field exists but the formula cannot find
        // it.
        if (c.B != QStringLiteral("absent"))
            liste.Ajoute(&b);
        TCCalcul calcul;
        calcul.SetCode(QStringLiteral("TOTAL"));
        calcul.SetRegle(c.Regle);
        calcul.SetOperandeObligatoire(c.Obligatoire);
        calcul.SetListeComposants(&liste);
        calcul.Evaluer();
        // The rule is stored in upper case, which is how "[a]*[b]" finds the fields coded A and B.
        EXPECT_EQ(calcul.Regle(), c.Regle.toUpper());
        EXPECT_EQ(calcul.EnChaine(), c.Affiche);
        const QStringList lignes = journal.Lignes();
        if (!c.Ligne) {
            EXPECT_TRUE(lignes.isEmpty()) << lignes.join(u'\n').toStdString();
        } else {
            // Fatal on purpose: the next line reads lignes[0], which must exist.
            ASSERT_EQ(lignes.size(), 1) << lignes.join(u'\n').toStdString();
            EXPECT_TRUE(lignes[0].endsWith(QString::fromUtf8(c.Ligne))) << lignes[0].toStdString();
        }
        // A failed evaluation leaves the cache empty.
        const bool echec = c.Affiche.startsWith(u'#');
        // Compared both ways: "#DPZ" and "#CALCUL" must leave NonCalcule, and a successful result
        // must not.
        EXPECT_EQ(calcul.ResultatCalcul() == TCCalcul::NonCalcule, echec);
    }
}

TEST(Calculs, CalculsEnChaineEtHote)
{
    TListeComposants liste;
    TCDyna b;
    b.SetCode(QStringLiteral("B"));
    // The zero divisor makes the first pass fail, to show that the error text of one calculation
    // passes through to the one that reads it.
    b.SetEnDecimal(0);
    TCCalcul quotient, lecteur, hote;
    quotient.SetCode(QStringLiteral("Q"));
    quotient.SetRegle(QStringLiteral("10/[B]"));
    lecteur.SetCode(QStringLiteral("L"));
    lecteur.SetRegle(QStringLiteral("[Q]+1"));
    // The reader is placed before the quotient it depends on, so the result cannot come from list
    // order. The casts give the braces a single element type, which the loop needs.
    for (TCComposant* c :
         {static_cast<TCComposant*>(&b), static_cast<TCComposant*>(&lecteur), static_cast<TCComposant*>(&quotient)})
        liste.Ajoute(c);
    lecteur.SetListeComposants(&liste);
    quotient.SetListeComposants(&liste);
    // The reader computes the quotient first, whose "#DPZ" it reads.
    lecteur.Evaluer();
    EXPECT_EQ(quotient.EnChaine(), QStringLiteral("#DPZ"));
    EXPECT_EQ(lecteur.EnChaine(), QStringLiteral("#DPZ"));
    b.SetEnDecimal(4);
    // Both results are cleared after the operand changes, as the reader depends on the quotient.
    // With B at 4, 10/4 gives 2,5 and the reader adds 1.
    quotient.InvaliderResultat();
    lecteur.InvaliderResultat();
    lecteur.Evaluer();
    EXPECT_EQ(lecteur.EnChaine(), QStringLiteral("3,5"));

    // A name the evaluator does not know goes to the host.
    QStringList demandes;
    hote.SetRegle(QStringLiteral("taux*100"));
    // The handler supplies the value of a name written without brackets: 0.055 * 100 shows as
    // "5,5". In the table above the same kind of name fails for want of a handler.
    hote.SurRefNonTrouvee = [&](const QString& V) {
        demandes << V;
        return 0.055;
    };
    hote.Evaluer();
    EXPECT_EQ(hote.EnChaine(), QStringLiteral("5,5"));
    // The host receives the name in upper case, since the whole rule was converted when set; a
    // handler comparing names must expect that.
    EXPECT_EQ(demandes, QStringList{QStringLiteral("TAUX")});
}

TEST(Calculs, CacheEnDixMilliemes)
{
    // Two counters tell real evaluations from calls: X is resolved by the host each time the
    // formula runs, while SurCalculer fires even when the cache answers.
    int evaluations = 0;
    int appels = 0;
    TCCalcul c;
    c.SetRegle(QStringLiteral("X*2"));
    c.SurRefNonTrouvee = [&](const QString&) {
        ++evaluations;
        return 1.23456789;
    };
    c.SurCalculer = [&](TCChampDynamique&) { ++appels; };
    c.Calculer(false);
    // The evaluator keeps six decimals.
    EXPECT_EQ(c.EnChaine(), QStringLiteral("2,469136"));
    // The cache is an integer in ten-thousandths: 1.23456789 * 2 is 2.46913578, shown as 2,469136
    // and cached as 24691. A restored result thus has fewer decimals than a fresh one.
    EXPECT_EQ(c.ResultatCalcul(), 24691);
    c.Calculer(false); // restored, four decimals
    EXPECT_EQ(c.EnChaine(), QStringLiteral("2,4691"));
    EXPECT_EQ(evaluations, 1);
    // A value written meanwhile is replaced by the cache.
    c.SetEnDecimal(99);
    c.Evaluer();
    EXPECT_EQ(c.EnChaine(), QStringLiteral("2,4691"));
    c.Calculer(true);
    EXPECT_EQ(evaluations, 2);
    // Calculer(false) twice, Evaluer once and Calculer(true) once make four notifications for two
    // evaluations.
    EXPECT_EQ(appels, 4);
    // No formula: nothing changes.
    TCCalcul vide;
    vide.SetEnDecimal(7);
    vide.Calculer(true);
    EXPECT_EQ(vide.EnChaine(), QStringLiteral("7"));
}

// An accumulator adds its formula's result to the value it already holds. The steps follow a page:
// reset to 0, one forced calculation per detail record, printing of the footer, then reset again.
TEST(Calculs, Accumulateurs)
{
    TListeComposants detail;
    TCDyna montant;
    montant.SetCode(QStringLiteral("MONTANT"));
    detail.Ajoute(&montant);
    TCCalcul somme, difference;
    somme.SetCode(QStringLiteral("SOMME"));
    somme.SetTypeCalcul(tcSomme);
    somme.SetRegle(QStringLiteral("[MONTANT]"));
    difference.SetTypeCalcul(tcDifference);
    difference.SetRegle(QStringLiteral("[MONTANT]"));
    TCCalcul double_;
    // Belongs to the footer and reads SOMME there by its code, whereas SOMME itself is fed from
    // the detail list.
    double_.SetRegle(QStringLiteral("[SOMME]*2"));
    TListeComposants pied;
    pied.Ajoute(&somme);
    pied.Ajoute(&double_);
    double_.SetListeComposants(&pied);
    somme.SetEnDecimal(0);
    difference.SetEnDecimal(0);
    // After each detail record: the accumulators forced on the detail fields.
    for (double v : {1.0, 2.0, 3.0}) {
        montant.SetEnDecimal(v);
        for (TCCalcul* a : {&somme, &difference}) {
            // The accumulator sits in the footer, but its operand is a detail field, so its list
            // is switched to the detail before calculating.
            a->SetListeComposants(&detail);
            // Forcing is what makes each record count; an unforced call could answer from the
            // cache of the previous record. The sum goes 1, 3, 6 and the difference -1, -3, -6.
            a->Calculer(true);
        }
    }
    EXPECT_EQ(somme.EnChaine(), QStringLiteral("6"));
    EXPECT_EQ(difference.EnChaine(), QStringLiteral("-6"));
    // The footer prints: its band's calculations invalidated, the plain one
    // computed; it reads the running total, not one more record.
    double_.Calculer(false);
    pied.InvaliderChampsdeCalcul();
    // Invalidating clears the cached result but leaves the accumulated value in place, as the
    // check for "6" below confirms.
    EXPECT_EQ(somme.ResultatCalcul(), TCCalcul::NonCalcule);
    EXPECT_EQ(double_.ResultatCalcul(), TCCalcul::NonCalcule);
    double_.Calculer(false);
    EXPECT_EQ(double_.EnChaine(), QStringLiteral("12"));
    // MONTANT still holds 3 at this point, so evaluating SOMME again on behalf of its reader would
    // have made it 9.
    EXPECT_EQ(somme.EnChaine(), QStringLiteral("6"));
    // Reset once printed; the next page starts from 0.
    somme.SetEnDecimal(0);
    montant.SetEnDecimal(4);
    somme.Calculer(true);
    EXPECT_EQ(somme.EnChaine(), QStringLiteral("4"));

    // "#DPZ" stays on an accumulator until it is reset.
    TCDyna diviseur;
    diviseur.SetCode(QStringLiteral("D"));
    diviseur.SetEnDecimal(0);
    detail.Ajoute(&diviseur);
    TCCalcul ratio;
    ratio.SetTypeCalcul(tcSomme);
    ratio.SetRegle(QStringLiteral("[MONTANT]/[D]"));
    ratio.SetListeComposants(&detail);
    ratio.SetEnDecimal(0);
    ratio.Calculer(true);
    EXPECT_EQ(ratio.EnChaine(), QStringLiteral("#DPZ"));
    diviseur.SetEnDecimal(2);
    // 4/2 is now a valid result, yet the error stays: a total that missed a record must not look
    // complete.
    ratio.Calculer(true);
    EXPECT_EQ(ratio.EnChaine(), QStringLiteral("#DPZ"));
    ratio.SetEnDecimal(0);
    ratio.Calculer(true);
    // After the reset, 0 + 4/2 gives 2, so the reset clears the error as well as the amount.
    EXPECT_EQ(ratio.EnChaine(), QStringLiteral("2"));
    // "#CALCUL" too.
    ratio.SetRegle(QStringLiteral("[MONTANT]+"));
    ratio.Calculer(true);
    ratio.SetRegle(QStringLiteral("[MONTANT]"));
    ratio.Calculer(true);
    EXPECT_EQ(ratio.EnChaine(), QStringLiteral("#CALCUL"));
}

TEST(Calculs, ListeDeLaBandeEtEnregistrements)
{
    TCBande bande;
    TCCalcul c;
    c.SetBandeMere(&bande);
    // Until a list is set explicitly, a calculation finds its operands among the components of its
    // parent band.
    EXPECT_EQ(c.ListeComposants(), &bande.ComposantsEnfants());
    TListeComposants autre;
    c.SetListeComposants(&autre);
    TCBande seconde;
    c.SetBandeMere(&seconde);
    EXPECT_EQ(c.ListeComposants(), &autre); // kept once set

    c.SetCode(QStringLiteral("X"));
    c.SetTypeCalcul(tcSomme);
    // "1+" and 510 digits make 512 characters, the longest formula the record accepts.
    const QString f512 = QStringLiteral("1+") + QString(510, u'1');
    c.SetRegle(f512);
    TEnregChampDyna e(c.Copier());
    EXPECT_EQ(e.Octets().size(), 999);
    TCCalcul lu;
    lu.Coller(e);
    EXPECT_EQ(lu.Regle(), f512);
    EXPECT_EQ(lu.TypeCalcul(), tcSomme);
    // One character beyond the limit. Unlike the break's field name, a formula is never cut
    // silently: Copier throws, and the message carries the code X to identify the calculation.
    c.SetRegle(f512 + u'1');
    try {
        (void)c.Copier();
        ADD_FAILURE() << "formule de 513 caractères écrite";
    } catch (const EMoteurImpression& x) {
        EXPECT_EQ(x.CodeErreur(), ceAutreErreur);
        EXPECT_TRUE(x.Message().contains(QStringLiteral("Formule mathématique trop longue [X]")))
            << x.Message().toStdString();
    }
    // Characters beyond one byte keep their low byte; read back upper case
    // through the ANSI code page.
    c.SetRegle(QStringLiteral("[\u0141]+\u2080"));
    lu.Coller(c.Copier());
    // U+0141 keeps the byte 41 hex, which is "A"; U+2080 keeps 80 hex, which is the euro sign in
    // the Windows-1252 code page.
    EXPECT_EQ(lu.Regle(), QStringLiteral("[A]+\u20AC"));

    TCCalculDyna d;
    // The code holds two parts split at the semicolon: the answer column, then the key of the
    // record to look up. ChampDeReponse and CleDeFusion return them below.
    d.SetCode(QStringLiteral("RESULTAT;C1"));
    d.SetChampDeFusion(QStringLiteral("FORMULE"));
    d.SetRegle(QStringLiteral("1"));
    TEnregChampDyna ed(d.Copier());
    EXPECT_EQ(ed.Type(), teCalculDyna);
    // 65 bytes more than the plain calculation's 999; the merge field must survive the trip along
    // with the rest.
    EXPECT_EQ(ed.Octets().size(), 1064);
    TCCalculDyna dl;
    dl.Coller(ed);
    EXPECT_EQ(dl.ChampDeFusion(), QStringLiteral("FORMULE"));
    EXPECT_EQ(dl.ChampDeReponse(), QStringLiteral("RESULTAT"));
    EXPECT_EQ(dl.CleDeFusion(), QStringLiteral("C1"));
    // Never set here, so this is the default of a dynamic calculation: missing operands count as
    // 0, which the database test relies on.
    EXPECT_FALSE(dl.OperandeObligatoire());
}

TEST(Calculs, CadreRougeEnConception)
{
    TCCalculDyna d;
    d.SetBounds(0, 0, 40, 20);
    d.SetTransparent(true);
    d.SetCode(QString());
    QImage image(40, 20, QImage::Format_RGB32);
    for (bool conception : {false, true}) {
        SCOPED_TRACE(conception);
        // Wipes the frame of the previous pass, which would otherwise be mistaken for this one's.
        image.fill(Qt::white);
        d.SetModeConception(conception);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter p(&image);
            d.Paint(p);
        }
        // One pixel inside the bounds, from (1, 1) to (38, 18).
        EXPECT_EQ(image.pixelColor(1, 1) == QColor(Qt::red), conception);
        EXPECT_EQ(image.pixelColor(38, 18) == QColor(Qt::red), conception);
        EXPECT_EQ(image.pixelColor(20, 1) == QColor(Qt::red), conception);
        // The outermost pixels and the centre stay free of red in both modes: the frame is inset,
        // and it is not a filled rectangle.
        EXPECT_NE(image.pixelColor(0, 0), QColor(Qt::red));
        EXPECT_NE(image.pixelColor(39, 19), QColor(Qt::red));
        EXPECT_NE(image.pixelColor(20, 10), QColor(Qt::red));
    }
}

// ---- Dynamic calculations on a base -------------------------------------------------------

const QByteArray StructureCalc = "#STRUCTURE - VERSION:1\n"
                                 "CALC;CODE;VARCHAR;10;N;O;\n"
                                 "CALC;FORMULE;VARCHAR;200;O;N;\n"
                                 "CALC;RESULTAT;VARCHAR;40;O;N;\n"
                                 "#INDEX\n"
                                 "CALC;PK_CALC;P;CODE;A\n";
// C1's formula column points to the answer column, where the actual formula "2*21" waits. C2
// already holds "11", the result its formula gives when A is 10, so a correct run has nothing to
// write there.
const char* const RemplissageCalc =
    "INSERT INTO CALC VALUES ('C1', '#champ_destination', '2*21'), ('C2', '[a]+1', '11');";

// A failed ASSERT leaves this helper but not the calling test, which goes on. The file is closed,
// and so flushed, when f goes out of scope.
void EcrireFichier(const QString& Fichier, const QByteArray& Octets)
{
    QFile f(Fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Octets);
}

// Runs the same checks on either engine. Base must be open and hold CALC, JOURNAL and the update
// trigger. Lignes queries the base through its own client, with columns joined by "|", so that
// writes are checked independently of the engine under test.
void VerifierCalculDyna(TQELDataBase& Base, const std::function<QStringList(const QString&)>& Lignes)
{
    TQELTable table;
    table.SetDataBase(&Base);
    table.SetTableName(QStringLiteral("CALC"));
    // The merge key C1, C2 or ZZ is a value of CODE, the table's primary key.
    table.SetIndexFieldNames(QStringLiteral("CODE"));
    table.Open();
    TListeComposants liste;
    TCDyna a;
    a.SetCode(QStringLiteral("A"));
    a.SetEnDecimal(10);
    liste.Ajoute(&a);

    // The answer column holds the formula itself.
    TCCalculDyna c1;
    c1.SetCode(QStringLiteral("RESULTAT;C1"));
    c1.SetChampDeFusion(QStringLiteral("FORMULE"));
    c1.SetDonnees(&table);
    c1.SetListeComposants(&liste);
    c1.Evaluer();
    EXPECT_EQ(c1.Regle(), QStringLiteral("2*21"));
    EXPECT_EQ(c1.EnChaine(), QStringLiteral("42"));
    // Evaluating changes the object alone; this call stores the result. It replaces the formula
    // "2*21" in the answer column by "42".
    c1.MAJDonnees();
    EXPECT_EQ(Lignes(QStringLiteral("SELECT CODE, RESULTAT FROM CALC ORDER BY CODE")),
              (QStringList{QStringLiteral("C1|42"), QStringLiteral("C2|11")}));
    // The trigger adds a row to JOURNAL for an update of CALC, which makes writes countable even
    // when the stored text would look the same.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT COUNT(*) FROM JOURNAL")), QStringList{QStringLiteral("1")});
    // Again: the same text, nothing written.
    c1.Evaluer();
    c1.MAJDonnees();
    EXPECT_EQ(Lignes(QStringLiteral("SELECT COUNT(*) FROM JOURNAL")), QStringList{QStringLiteral("1")});

    // A formula of the record, in lower case, over the page's fields.
    TCCalculDyna c2;
    c2.SetCode(QStringLiteral("RESULTAT;C2"));
    c2.SetChampDeFusion(QStringLiteral("FORMULE"));
    c2.SetDonnees(&table);
    c2.SetListeComposants(&liste);
    c2.Evaluer();
    // 10 + 1 equals the stored "11", so the count below stays at 1, the single write made for C1.
    EXPECT_EQ(c2.EnChaine(), QStringLiteral("11"));
    c2.MAJDonnees();
    EXPECT_EQ(Lignes(QStringLiteral("SELECT COUNT(*) FROM JOURNAL")), QStringList{QStringLiteral("1")});
    // An operand that names no field counts as 0.
    liste.ToutEffacer();
    // No invalidation is called after emptying the list, yet the result moves from 11 to 0 + 1:
    // Evaluer does not keep the earlier result here.
    c2.Evaluer();
    EXPECT_EQ(c2.EnChaine(), QStringLiteral("1"));

    // A missing key: no formula, "#CHAMP", and the calculation changes nothing.
    TCCalculDyna absent;
    absent.SetCode(QStringLiteral("RESULTAT;ZZ"));
    absent.SetChampDeFusion(QStringLiteral("FORMULE"));
    absent.SetDonnees(&table);
    absent.Evaluer();
    EXPECT_TRUE(absent.Regle().isEmpty());
    EXPECT_EQ(absent.Caption(), QStringLiteral("#CHAMP"));
    try {
        // Evaluation reports the missing record as a caption, but writing must throw, since there
        // is no row to receive the value.
        absent.MAJDonnees();
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Clé de fusion non trouvée !"));
    }
}

TEST(Calculs, CalculDynaSurSQLite)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("calc.db"));
    // The sqlite3 program builds the base, so the schema and its trigger do not depend on the
    // engine being tested.
    const qeltest::Sortie cree =
        qeltest::Lancer(QStringLiteral("sqlite3"),
                        {fichier,
                         QStringLiteral("CREATE TABLE CALC (CODE VARCHAR(10) PRIMARY KEY, FORMULE VARCHAR(200),"
                                        " RESULTAT VARCHAR(40)); CREATE TABLE JOURNAL (CODE VARCHAR(10));"
                                        "CREATE TRIGGER MAJ AFTER UPDATE ON CALC BEGIN INSERT INTO JOURNAL VALUES "
                                        "(NEW.CODE); END;")
                             + QString::fromUtf8(RemplissageCalc)});
    ASSERT_EQ(cree.Code, 0) << cree.Texte.toStdString();
    // The structure file is named after the database name set below, "CALC" between "DB_" and
    // ".STRUCT", not after the SQLite file.
    EcrireFichier(dossier.filePath(QStringLiteral("DB_CALC.STRUCT")), StructureCalc);
    TQELMoteurSQLite::EnregistrerClasse();
    {
        // The inner block destroys the base before its engine class is withdrawn from the
        // registry.
        TQELDataBase base;
        base.SetDatabaseName(QStringLiteral("CALC"));
        base.SetRepertoireStructure(dossier.path());
        base.CreerMoteur(ChoisirClasseMoteur(fichier), fichier);
        base.Open();
        VerifierCalculDyna(base, [&](const QString& Requete) {
            const qeltest::Sortie s = qeltest::Lancer(QStringLiteral("sqlite3"), {fichier, Requete});
            return QString::fromUtf8(s.Texte).split(u'\n', Qt::SkipEmptyParts);
        });
    }
    // Undoes the registration made above, so that it does not carry over to other tests in the
    // same process.
    QELClassesMoteur::Retirer(gmSQLite);
}

TEST(MariaDbCalculs, CalculDynaSurMariaDb)
{
    const qeltest::MariaDbServer serveur = qeltest::MariaDbServer::FromEnvironment();
    // Without the private server the test fails rather than being skipped.
    ASSERT_TRUE(serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
    // The name to use is the one returned, not the prefix given; the same name serves for the
    // client, the engine and the final drop.
    const QString nomBase = serveur.CreateScratchDatabase(QStringLiteral("qelcalc"));
    qeltest::SortieClientMariaDb(
        serveur, nomBase,
        {QStringLiteral("-e"),
         QStringLiteral("CREATE TABLE CALC (CODE VARCHAR(10) PRIMARY KEY, FORMULE VARCHAR(200), RESULTAT VARCHAR(40));"
                        "CREATE TABLE JOURNAL (CODE VARCHAR(10));"
                        "CREATE TRIGGER MAJ AFTER UPDATE ON CALC FOR EACH ROW INSERT INTO JOURNAL VALUES (NEW.CODE);")
             + QString::fromUtf8(RemplissageCalc)});
    QTemporaryDir dossier;
    // The database name differs from the SQLite test's, and the structure file's name follows it.
    EcrireFichier(dossier.filePath(QStringLiteral("DB_CALC_MARIADB.STRUCT")), StructureCalc);
    TQELMoteurMySQL::EnregistrerClasse();
    {
        // The connection is released at the end of this block, before the database it uses is
        // dropped.
        TQELDataBase base;
        base.SetDatabaseName(QStringLiteral("CALC_MARIADB"));
        base.SetRepertoireStructure(dossier.path());
        base.CreerMoteur(QELClassesMoteur::Classe(gmMySQL), serveur.Host + u':' + QString::number(serveur.Port),
                         serveur.Password, nomBase, QString(), serveur.User);
        base.Open();
        VerifierCalculDyna(
            base, [&](const QString& Requete) { return qeltest::LignesSqlMariaDb(serveur, nomBase, Requete); });
    }
    serveur.DropDatabase(nomBase);
}

} // namespace
