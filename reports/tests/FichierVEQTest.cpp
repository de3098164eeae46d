// Band-report template files: fixtures made by a Python script from the
// file format's tables (reports/tests/veq/fixtures_veq.py), read by
// `veqtool dump` and compared field by field with what the script wrote;
// `veqtool roundtrip-enregistrements` gives every current file back byte for byte (cmp) and
// an older one as a current file holding the converted records. Then the
// record accessors: texts in the ANSI code page, the 255-character limit,
// fields cut to their capacity, bytes after a text kept.
#include "reports/engine/FichierVEQ.h"

#include "foundation/runtime/QELException.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "testsupport/RepertoireSource.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A default-constructed value stands for a run that gave no usable result: Code stays at -1, which
// no check for 0 accepts, and both outputs are empty.
struct Resultat
{
    int Code = -1;
    QByteArray Sortie;
    QString Erreur;
};

// Runs a program to its end and blocks meanwhile, with 10 seconds allowed to start and 60 to
// finish. A program that cannot start, runs too long or crashes reports -1, so callers only have
// to look at Code; in the first two cases its output is dropped as well.
Resultat Executer(const QString& Programme, const QStringList& Arguments)
{
    QProcess p;
    p.start(Programme, Arguments);
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
        // The process must be over before p goes out of scope, hence the second wait after the
        // kill.
        p.kill();
        p.waitForFinished();
        return {};
    }
    // The message is the last line (Qt may warn before it).
    const QStringList erreurs = QString::fromUtf8(p.readAllStandardError()).trimmed().split(u'\n');
    // Trimming removes the final newline, which would otherwise make the last line an empty one.
    // Splitting an empty text still gives one empty element, so last() is valid when nothing was
    // written to the error stream.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), erreurs.last()};
}

// The tool is taken from the build directory, so it has to be built before these tests run.
QString Veqtool()
{
    return QDir(qeltest::RepertoireConstruction()).filePath(QStringLiteral("reports/veqtool/veqtool"));
}

// Uses EXPECT rather than ASSERT because ASSERT can only return from a void function. After a
// failure the caller gets an empty object, and its own comparisons then fail in turn.
QJsonObject Dump(const QString& Fichier)
{
    const Resultat r = Executer(Veqtool(), {QStringLiteral("dump"), Fichier});
    EXPECT_EQ(r.Code, 0) << r.Erreur.toStdString();
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(r.Sortie, &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << e.errorString().toStdString();
    return d.object();
}

// A JSON document needs an array or an object at its root, so the value is wrapped in an array: 5
// becomes "[5]". This makes nested values comparable as text and readable in a failure message.
std::string Texte(const QJsonValue& V)
{
    return QJsonDocument(QJsonArray{V}).toJson(QJsonDocument::Compact).toStdString();
}

// Key by key, so that a difference names its field.
void ComparerObjets(const QJsonObject& Attendu, const QJsonObject& Lu)
{
    for (auto it = Attendu.begin(); it != Attendu.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // A missing key ends the comparison of this object here; the keys after it are not looked
        // at.
        ASSERT_TRUE(Lu.contains(it.key()));
        EXPECT_EQ(Texte(it.value()), Texte(Lu.value(it.key())));
    }
    // The loop only sees expected keys; this also catches a key that was read but not expected.
    // QJsonObject keeps its keys sorted, so the order in which they were written plays no part.
    EXPECT_EQ(Attendu.keys(), Lu.keys());
}

// Compares records pairwise, so their order counts. AvecPositions is false when the file read is a
// converted copy, whose records need not lie at the offsets of the original.
void ComparerEnregistrements(const QJsonArray& Attendus, const QJsonArray& Lus, bool AvecPositions)
{
    // Must be fatal: the loop indexes both arrays with the size of the first.
    ASSERT_EQ(Attendus.size(), Lus.size());
    for (qsizetype i = 0; i < Attendus.size(); ++i) {
        const QJsonObject a = Attendus.at(i).toObject(), l = Lus.at(i).toObject();
        SCOPED_TRACE("enregistrement " + std::to_string(i) + " " + a.value("type").toString().toStdString());
        EXPECT_EQ(a.value("type").toString(), l.value("type").toString());
        if (AvecPositions) {
            EXPECT_EQ(a.value("offset").toInteger(), l.value("offset").toInteger());
        }
        ComparerObjets(a.value("fields").toObject(), l.value("fields").toObject());
    }
}

// The script runs once for the whole suite, and the tests share its directory and manifest. Each
// manifest entry names a file and carries either "erreur", the case for which it must be refused,
// or "attendu", the content to be read from it. The tests also write their outputs into that
// directory, so the names they pick must not be those of fixtures.
class FixturesVEQ : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Dossier = new QTemporaryDir();
        const Resultat r =
            Executer(QStringLiteral("python3"),
                     {QDir(qeltest::RepertoireSource()).filePath(QStringLiteral("reports/tests/veq/fixtures_veq.py")),
                      Dossier->path()});
        ASSERT_EQ(r.Code, 0) << r.Erreur.toStdString();
        QFile f(Dossier->filePath(QStringLiteral("manifeste.json")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        Manifeste = QJsonDocument::fromJson(f.readAll()).array();
    }
    // Destroying the QTemporaryDir also removes the fixtures and everything the tests wrote beside
    // them.
    static void TearDownTestSuite() { delete Dossier; }

    static QString Chemin(const QJsonObject& Entree) { return Dossier->filePath(Entree.value("fichier").toString()); }

    static inline QTemporaryDir* Dossier = nullptr;
    static inline QJsonArray Manifeste;
};

TEST_F(FixturesVEQ, DumpDonneCeQueLeScriptAEcrit)
{
    // With an empty manifest the loop would check nothing and pass; this minimum prevents that.
    ASSERT_GE(Manifeste.size(), 20);
    for (const QJsonValue& v : Manifeste) {
        const QJsonObject entree = v.toObject();
        SCOPED_TRACE(entree.value("fichier").toString().toStdString());
        if (entree.contains("erreur")) {
            continue;
        }
        const QJsonObject attendu = entree.value("attendu").toObject();
        const QJsonObject lu = Dump(Chemin(entree));
        // A version missing from the dump reads as -1, so it cannot be mistaken for an expected 0.
        EXPECT_EQ(attendu.value("version").toInt(), lu.value("version").toInt(-1));
        {
            SCOPED_TRACE("en-tête");
            ComparerObjets(attendu.value("header").toObject(), lu.value("header").toObject());
        }
        ComparerEnregistrements(attendu.value("records").toArray(), lu.value("records").toArray(), true);
    }
}

TEST_F(FixturesVEQ, FichiersRefusesAvecLeMessageDeLeurCas)
{
    int refus = 0;
    for (const QJsonValue& v : Manifeste) {
        const QJsonObject entree = v.toObject();
        if (!entree.contains("erreur"))
            continue;
        ++refus;
        const QString chemin = Chemin(entree);
        const QString cas = entree.value("erreur").toString();
        SCOPED_TRACE(entree.value("fichier").toString().toStdString() + " : " + cas.toStdString());
        const Resultat r = Executer(Veqtool(), {QStringLiteral("dump"), chemin});
        EXPECT_NE(r.Code, 0);
        EXPECT_TRUE(r.Sortie.isEmpty());
        if (cas == "mauvais-format") {
            EXPECT_EQ(r.Erreur, QStringLiteral("Format de fichier incorrect (%1) !").arg(chemin));
        } else if (cas == "endommage") {
            EXPECT_EQ(r.Erreur, QStringLiteral("Fichier endommagé () !"));
        } else if (cas == "entree-sortie") {
            // The platform's input/output error, not the engine's.
            EXPECT_EQ(r.Erreur, QStringLiteral("Lecture au-delà de la fin du fichier"));
        } else {
            // A new case name in the script needs its expected message added to this chain.
            ADD_FAILURE() << "cas inconnu";
        }
        // roundtrip refuses it the same way and writes nothing.
        const QString sortie = Dossier->filePath(QStringLiteral("refus.veq"));
        const Resultat t = Executer(Veqtool(), {QStringLiteral("roundtrip"), chemin, sortie});
        EXPECT_NE(t.Code, 0);
        // Both commands receive the same path, so even a message that quotes it has to match
        // exactly.
        EXPECT_EQ(t.Erreur, r.Erreur);
        // The output name is the same for each refused file and is never removed, so a file
        // written for one entry would make the later ones fail too.
        EXPECT_FALSE(QFile::exists(sortie));
    }
    EXPECT_GE(refus, 10);
}

TEST_F(FixturesVEQ, AllerRetourAuxOctetsPresEtAnciensEnVersion13)
{
    for (const QJsonValue& v : Manifeste) {
        const QJsonObject entree = v.toObject();
        if (entree.contains("erreur"))
            continue;
        SCOPED_TRACE(entree.value("fichier").toString().toStdString());
        const QString sortie = Dossier->filePath(QStringLiteral("retour.veq"));
        // Without this, the output of the previous entry could be compared in place of one that
        // was not written.
        QFile::remove(sortie);
        const Resultat r = Executer(Veqtool(), {QStringLiteral("roundtrip-enregistrements"), Chemin(entree), sortie});
        ASSERT_EQ(r.Code, 0) << r.Erreur.toStdString();
        if (entree.value("v13").toBool()) {
            // cmp exits with 0 only when the two files are identical.
            EXPECT_EQ(Executer(QStringLiteral("cmp"), {Chemin(entree), sortie}).Code, 0);
            continue;
        }
        const QJsonObject attendu = entree.value("attendu").toObject();
        const QJsonObject lu = Dump(sortie);
        // The first test expects an older file's own version from its dump; once rewritten, the
        // same header and records must come back under version 13.
        EXPECT_EQ(lu.value("version").toInt(), 13);
        ComparerObjets(attendu.value("header").toObject(), lu.value("header").toObject());
        ComparerEnregistrements(attendu.value("records").toArray(), lu.value("records").toArray(), false);
    }
}

// Through the design surface: the bands each with their components, then
// the calculations, then the charts, version 13, each record as read; a
// file already in that order comes back byte for byte.
TEST_F(FixturesVEQ, AllerRetourParLaSurface)
{
    const QStringList dansLOrdre = {QStringLiteral("v13_vide.veq"), QStringLiteral("v13_formule512.veq"),
                                    QStringLiteral("v13_texte255.veq")};
    int identiques = 0;
    for (const QJsonValue& v : Manifeste) {
        const QJsonObject entree = v.toObject();
        if (entree.contains("erreur"))
            continue;
        const QString nom = entree.value("fichier").toString();
        SCOPED_TRACE(nom.toStdString());
        const QString surface = Dossier->filePath(QStringLiteral("surface.veq"));
        const QString enregs = Dossier->filePath(QStringLiteral("enregs.veq"));
        QFile::remove(surface);
        const Resultat r = Executer(Veqtool(), {QStringLiteral("roundtrip"), Chemin(entree), surface});
        ASSERT_EQ(r.Code, 0) << r.Erreur.toStdString();
        // The record-by-record copy serves as the reference: it is already converted to version 13
        // without passing through the surface, so older fixtures can be compared like current
        // ones.
        ASSERT_EQ(Executer(Veqtool(), {QStringLiteral("roundtrip-enregistrements"), Chemin(entree), enregs}).Code, 0);
        if (dansLOrdre.contains(nom)) {
            EXPECT_EQ(Executer(QStringLiteral("cmp"), {Chemin(entree), surface}).Code, 0);
            ++identiques;
        }
        const TContenuVEQ s = LireFichierVEQ(surface);
        const TContenuVEQ e = LireFichierVEQ(enregs);
        EXPECT_EQ(s.Header.Octets(), e.Header.Octets());
        QList<int> typesS, typesE;
        for (const TEnregVEQ& x : s.Enregs)
            typesS << x.Type();
        for (const TEnregVEQ& x : e.Enregs)
            typesE << x.Type();
        // The same records, in the surface's order.
        std::sort(typesE.begin(), typesE.end());
        // Sorted in a copy, because the order in typesS is itself checked further down.
        QList<int> tries = typesS;
        std::sort(tries.begin(), tries.end());
        EXPECT_EQ(tries, typesE);
        // Byte for byte, but for the bands re-laid one under the other and
        // the angled labels' boxes, which follow their angle.
        const auto octets = [](const TContenuVEQ& C) {
            // Each entry is the type byte followed by the record's bytes, so equal bytes under
            // different types do not match. Sorting makes the comparison independent of the order
            // of the records.
            QList<QByteArray> l;
            for (const TEnregVEQ& x : C.Enregs)
                if (x.Type() != teBande && x.Type() != teRupture && x.Type() != teXLabel)
                    l << QByteArray(1, char(x.Type())) + x.Octets();
            std::sort(l.begin(), l.end());
            return l;
        };
        EXPECT_TRUE(octets(s) == octets(e));
        // Calculations after every other record, charts last.
        const auto rang = [](int T) { return T == teChart ? 2 : T == teCalcul || T == teCalculDyna ? 1 : 0; };
        // For v13_desordre.veq the ranks are 0, 0, 0, 0, 1, 2. Equal ranks may follow each other
        // in any order, so bands and components are not told apart here.
        EXPECT_TRUE(std::is_sorted(typesS.begin(), typesS.end(), [&](int a, int b) { return rang(a) < rang(b); }));
        if (nom == QStringLiteral("v13_desordre.veq")) {
            EXPECT_EQ(typesS, (QList<int>{teBande, teLabel, teOle, teBande, teCalcul, teChart}));
        }
    }
    // Shows that each name in the list was met in the manifest; a renamed fixture would otherwise
    // skip its byte comparison unnoticed.
    EXPECT_EQ(identiques, dansLOrdre.size());
}

TEST(VeqtoolModeles, ErreursDUsage)
{
    const Resultat sansFichier = Executer(Veqtool(), {QStringLiteral("dump"), QStringLiteral("/nulle/part.veq")});
    EXPECT_NE(sansFichier.Code, 0);
    // Only the start is compared; what follows the file name is left free.
    EXPECT_TRUE(sansFichier.Erreur.startsWith(QStringLiteral("Impossible d'ouvrir le fichier \"/nulle/part.veq\"")))
        << sansFichier.Erreur.toStdString();
    const Resultat usage = Executer(Veqtool(), {QStringLiteral("roundtrip"), QStringLiteral("a.veq")});
    EXPECT_NE(usage.Code, 0);
    EXPECT_EQ(usage.Erreur, QStringLiteral("Usage : veqtool roundtrip ENTREE SORTIE [--compresser] [--indexer]"));
}

TEST(EnregistrementsVEQ, TextesEnCodePageAnsiEtLimites)
{
    TEnregLabel l;
    l.SetCaption(QStringLiteral("é€"));
    // Byte 16 holds the length, 2, and the text follows with one byte per character: E9 for é and
    // 80 for €, as in Windows-1252.
    EXPECT_EQ(l.Octets().mid(16, 3), QByteArray("\x02\xe9\x80", 3));
    EXPECT_EQ(l.Caption(), QStringLiteral("é€"));

    // The length is kept in a single byte, so 255 is the longest text it can describe.
    const QString long256(256, u'x');
    try {
        l.SetCaption(long256);
        ADD_FAILURE() << "256 caractères acceptés";
    } catch (const EQELException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral(".ConvertirEnShortString()"))) << e.Message().toStdString();
    }
    EXPECT_EQ(l.Caption(), QStringLiteral("é€")); // unchanged

    // A text of 255 characters fits a short string, and is cut to a smaller field.
    TEnregBande b;
    b.SetNom(QString(255, u'n'));
    EXPECT_EQ(b.Nom(), QString(64, u'n'));
    // The length byte must give the size after the cut, 64, and not the 255 characters passed in.
    EXPECT_EQ(b.Octet(25), 64);
    TEnregChampDyna d;
    d.SetCode(QString(200, u'c'));
    d.SetFormatPerso(QString(40, u'f'));
    EXPECT_EQ(d.Code().size(), 128);
    EXPECT_EQ(d.FormatPerso().size(), 32);
    EXPECT_EQ(d.TypeChamp(), 0); // the byte after the code is untouched
}

TEST(EnregistrementsVEQ, LesOctetsApresUnTexteRestentCeQuIlsEtaient)
{
    // Filling the record with a value other than zero makes any byte overwritten beyond the text
    // visible.
    QByteArray octets(TEnregVEQ::TailleEnreg(teImage), '\x5a');
    TEnregImage i(TEnregVEQ(teImage, octets));
    i.SetFichier(QStringLiteral("ab"));
    // The literal is split because a hexadecimal escape takes every hex digit after it: written in
    // one piece, "\x02ab" would be a single escape. Byte 19, just after the two letters, must
    // still be 5A.
    EXPECT_EQ(i.Octets().mid(16, 4),
              QByteArray("\x02"
                         "ab\x5a",
                         4));
    EXPECT_EQ(i.Octets().mid(20), octets.mid(20));
}

TEST(EnregistrementsVEQ, Formules)
{
    TEnregChampDyna c(teCalcul);
    c.SetCode(QStringLiteral("TOTAL"));
    // Four characters repeated 128 times make 512, the longest formula accepted.
    const QString f512 = QString(QStringLiteral("a+b*")).repeated(128);
    c.SetFormule(f512);
    EXPECT_EQ(c.Formule(), f512.toUpper());
    // Unlike the short strings, the formula has no length byte in front: its first character is at
    // byte 487.
    EXPECT_EQ(c.Octets().mid(487, 4), QByteArray("A+B*"));
    try {
        c.SetFormule(f512 + QStringLiteral("1"));
        ADD_FAILURE() << "513 caractères acceptés";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceAutreErreur);
        // The message quotes the field's code, which is why SetCode comes first in this test.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Erreur du moteur d'impression (Formule mathématique trop longue [TOTAL]) !"));
    }
    c.SetFormule(QStringLiteral("é+1"));
    // The zero replaces the "*" left at byte 490 by the 512-character formula and ends the new
    // text. The accented letter keeps its case, E9, whereas a and b were put in capitals above.
    EXPECT_EQ(c.Octets().mid(487, 4), QByteArray("\xe9+1\0", 4));
    EXPECT_EQ(c.Formule(), QStringLiteral("é+1"));
}

TEST(EnregistrementsVEQ, RenumerotationDesFormats)
{
    struct Cas
    {
        const char* Nom;
        int Version;
        int Format;
        int Attendu; // -1: refused
    };
    // A format number only has a meaning together with its version: 8 becomes tcDate1 in version 8
    // but stays 8 in version 9, and 12 becomes 13 in version 9 but stays 12 in version 10.
    const Cas cas[] = {
        {"v8 format 8 -> tcDate1", 8, 8, tcDate1},
        {"v8 format 10 refusé", 8, 10, -1},
        {"v9 format 12 -> 13", 9, 12, 13},
        {"v9 format 8 gardé", 9, 8, 8},
        {"v5 format 6 -> 13", 5, 6, 13},
        {"v6 format 7 -> 13", 6, 7, 13},
        {"v4 format 2 -> 8", 4, 2, 8},
        {"v10 format 12 gardé", 10, 12, 12},
        {"v6 format 9 -> 10 refusé", 6, 9, -1},
        {"v8 format 9 -> 13 + 1", 8, 9, 14},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        if (c.Attendu < 0) {
            try {
                ConvertirTypeChampVEQ(c.Version, static_cast<quint8>(c.Format));
                ADD_FAILURE() << "accepté";
            } catch (const EMoteurImpression& e) {
                EXPECT_EQ(e.CodeErreur(), ceMauvaisFormat);
            }
        } else {
            EXPECT_EQ(ConvertirTypeChampVEQ(c.Version, static_cast<quint8>(c.Format)), c.Attendu);
        }
    }
}

TEST(EnregistrementsVEQ, AncienEnTeteAvecUnPasDeGrilleTropGrand)
{
    QByteArray ancien(TEnregHeader::TailleAncienne, '\0');
    ancien[1519] = '\x00';
    ancien[1520] = '\x00';
    // The bytes are in little-endian order, so a 1 in the third one is worth 65536, the first
    // value that does not fit in 16 unsigned bits. The conversion has to throw rather than let it
    // wrap to 0.
    ancien[1521] = '\x01'; // 65536
    QBuffer tampon(&ancien);
    ASSERT_TRUE(tampon.open(QIODevice::ReadOnly));
    TEnregHeader h;
    EXPECT_THROW(ConvertirAncienEnteteVEQ(tampon, h), ERangeError);
}

} // namespace
