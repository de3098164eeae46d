// The designer's small services: the path shortener, style letters, units
// at 96 pixels per inch, password scrambling, the SQL source name, text
// files, bitmaps printed by zones or stretched (read back pixel by pixel),
// the picture cache by extension, and the field list of a query or table
// on SQLite (made by sqlite3) and on the private MariaDB server.
#include "reports/engine/ListeCopierColler.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/UtilitairesEditeur.h"

#include "data/database/QELClassesMoteur.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "foundation/runtime/SysUtils.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/OutilsProcessus.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The file is opened without Text mode, so the bytes reach the disk as given, \r\n and code page
// 1252 letters included. A failed open ends this helper but not the calling test.
void EcrireFichier(const QString& Fichier, const QByteArray& Octets)
{
    QFile f(Fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Octets);
}

TEST(UtilitairesEditeur, CheminsStylesEtUnites)
{
    struct Cas
    {
        const char* Nom;
        QString Chemin;
        QString Attendu;
    };
    // The first path has exactly 30 characters and stays whole; one digit more makes 31 and it is
    // cut to the first letter of its first folder, "/...", and the file name. In the Windows form
    // the drive is kept and the file keeps the backslash before it.
    const Cas chemins[] = {
        {"30 caractères gardés", QStringLiteral("/home/paie/modeles/etat_01.veq"),
         QStringLiteral("/home/paie/modeles/etat_01.veq")},
        {"31 caractères raccourcis", QStringLiteral("/home/paie/modeles/etat_012.veq"),
         QStringLiteral("/h/.../etat_012.veq")},
        {"forme Windows", QStringLiteral("C:\\Paie\\Modeles\\Clients\\etat_012.veq"),
         QStringLiteral("C:/...\\etat_012.veq")},
        {"court", QStringLiteral("a.veq"), QStringLiteral("a.veq")},
    };
    for (const Cas& c : chemins) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(RaccourcirChemin(c.Chemin), c.Attendu);
    }

    QString lettres = QStringLiteral("x");
    // The letters are added after the text already there, hence the "x", and in a fixed order: B
    // comes before U although the mask names underline first.
    StyleEnLettres(fsUnderline | fsBold, lettres);
    EXPECT_EQ(lettres, QStringLiteral("xBU"));
    EXPECT_EQ(LettresEnStyle(QStringLiteral("BI")), fsBold | fsItalic);
    // Lower-case letters count for nothing, and in the next check the dashes are skipped without
    // ending the reading.
    EXPECT_EQ(LettresEnStyle(QStringLiteral("bi")), 0);
    EXPECT_EQ(LettresEnStyle(QStringLiteral("--S-U")), fsStrikeOut | fsUnderline);

    // The centimetre values below hold at 96 pixels per inch, so another resolution stops the test
    // here.
    ASSERT_EQ(ResolutionEcranX(), 96);
    // 96 / 2.54 is 37.8 pixels, rounded to 38.
    EXPECT_EQ(CmEnPixels(1), 38);
    EXPECT_FLOAT_EQ(PixelsEnCm(96), 2.54f);
    EXPECT_EQ(PointsEnPixels(96, 12), 16);
    EXPECT_EQ(PointsEnPixels(600, 10), 83);
    EXPECT_EQ(PointsEnPixels(96, 0.375f), 0); // 0.5: halves to even
    EXPECT_EQ(PointsEnPixels(96, 1.125f), 2); // 1.5
    // The offsets are 3 and 4, so the distance is the square root of 9 + 16.
    EXPECT_FLOAT_EQ(DistancePoints(QPoint(1, 1), QPoint(4, 5)), 5.0f);
    EXPECT_TRUE(PointsEgaux(QPoint(3, 4), QPoint(3, 4)));
    EXPECT_FALSE(PointsEgaux(QPoint(3, 4), QPoint(4, 3)));

    // Both pairs are the wrong way round: 30 changes places with 10, and 40 with 20.
    TRectVEQ r{30, 40, 10, 20};
    NormaliserRect(r);
    EXPECT_EQ(r, (TRectVEQ{10, 20, 30, 40}));
}

TEST(UtilitairesEditeur, MotDePasseSourceSQLEtFichierTexte)
{
    // The accented letters make the scrambling work on more than ASCII characters.
    const QString clair = QStringLiteral("Secret 2024 été!");
    const QString masque = MasquerMotDePasse(clair);
    EXPECT_NE(masque, clair);
    EXPECT_FALSE(masque.contains(QStringLiteral("Secret")));
    // Masking is its own inverse: the same function applied twice gives the password back, so
    // there is no separate function for reading. An empty password stays empty.
    EXPECT_EQ(MasquerMotDePasse(masque), clair);
    // The scrambled form survives the template's one-byte code page.
    EXPECT_EQ(AnsiDecoder(AnsiEncoder(masque)), masque);
    EXPECT_EQ(MasquerMotDePasse(QString()), QString());

    // The file name is cut at its first dot, not its last: "paie.mois.veq" becomes "paie.src".
    // Both slash and backslash paths keep their folders.
    EXPECT_EQ(FichierSourceSQL(QStringLiteral("/srv/etats/paie.mois.veq")), QStringLiteral("/srv/etats/paie.src"));
    EXPECT_EQ(FichierSourceSQL(QStringLiteral("C:\\Etats\\bulletin.veq")), QStringLiteral("C:\\Etats\\bulletin.src"));

    QTemporaryDir dossier;
    const QString texte = dossier.filePath(QStringLiteral("requete.src"));
    // The literal is split after \xe9 because the "a" that follows is a hexadecimal digit and
    // would be read as part of the escape.
    EcrireFichier(texte, "SELECT NOM\r\nFROM SAL\r\nWHERE VILLE = 'Orl\xe9" "ans'\n");
    // Line ends are removed and nothing is put in their place, so NOM and FROM run together. A
    // query file needs a blank at the end or start of a line to keep its words apart.
    EXPECT_EQ(LireFichierTexte(texte), QStringLiteral("SELECT NOMFROM SALWHERE VILLE = 'Orléans'"));
    EXPECT_THROW(LireFichierTexte(dossier.filePath(QStringLiteral("absent.src"))), EInOutError);
}

// A new QImage holds undefined pixels, so it is filled before any test relies on its background.
QImage Blanche(int L, int H)
{
    QImage i(L, H, QImage::Format_RGB32);
    i.fill(Qt::white);
    return i;
}

TEST(UtilitairesEditeur, BitmapParZonesEtEtire)
{
    // Two pixels, white on the left and red on the right. Drawn 100 wide and 10 high, each covers
    // 50 x 10: x 0 to 49 is the white one and 50 to 99 the red one.
    QImage bitmap(2, 1, QImage::Format_RGB888);
    bitmap.setPixelColor(0, 0, Qt::white);
    bitmap.setPixelColor(1, 0, Qt::red);

    struct Cas
    {
        const char* Nom;
        QImage Bitmap;
    };
    // The same picture with a palette, so both accepted depths go through the same checks.
    QImage indexee = bitmap.convertToFormat(QImage::Format_Indexed8);
    const Cas cas[] = {{"24 bits", bitmap}, {"8 bits", indexee}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The page is larger than the target rectangle, so that drawing past its right or bottom
        // edge shows in the last two checks.
        QImage page = Blanche(120, 20);
        page.setPixelColor(10, 5, Qt::blue); // white in the bitmap leaves this
        {
            // The painter lives in its own block: it must finish before the page's pixels are
            // read.
            QPainter p(&page);
            DessinerBitmapParZones(p, c.Bitmap, QRect(0, 0, 100, 10));
        }
        EXPECT_EQ(page.pixelColor(10, 5), QColor(Qt::blue));
        EXPECT_EQ(page.pixelColor(49, 0), QColor(Qt::white));
        EXPECT_EQ(page.pixelColor(50, 0), QColor(Qt::red));
        EXPECT_EQ(page.pixelColor(99, 9), QColor(Qt::red));
        EXPECT_EQ(page.pixelColor(100, 9), QColor(Qt::white));
        EXPECT_EQ(page.pixelColor(75, 10), QColor(Qt::white));
    }

    QImage page = Blanche(10, 10);
    QPainter p(&page);
    try {
        // The same picture with 32 bits per pixel must be refused, with the exact message.
        DessinerBitmapParZones(p, bitmap.convertToFormat(QImage::Format_ARGB32), QRect(0, 0, 10, 10));
        ADD_FAILURE() << "32 bits accepté";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Seuls les bitmaps 8bits et 24bits sont gérés !"));
    }
    // The format, 24 bits, is accepted elsewhere in this test, so it is the size, 11000 pixels
    // wide, that must raise the error.
    EXPECT_THROW(DessinerBitmapParZones(p, QImage(11000, 1, QImage::Format_RGB888), QRect(0, 0, 10, 10)),
                 ERangeError);
    p.end();

    // Stretched without smoothing: a sharp edge in the middle.
    QImage etiree = Blanche(100, 10);
    {
        QPainter q(&etiree);
        DessinerBitmap(q, bitmap, QRect(0, 0, 100, 10));
    }
    // Columns 49 and 50 are neighbours with pure colours; smoothing would have mixed white and red
    // there.
    EXPECT_EQ(etiree.pixelColor(49, 5), QColor(Qt::white));
    EXPECT_EQ(etiree.pixelColor(50, 5), QColor(Qt::red));
}

TEST(UtilitairesEditeur, CacheDesImagesParExtension)
{
    QTemporaryDir dossier;
    QImage rouge(4, 3, QImage::Format_RGB32);
    rouge.fill(Qt::red);
    // The extensions are in mixed case on purpose: they must be recognised whatever their case.
    const QString png = dossier.filePath(QStringLiteral("logo.PNG"));
    const QString jpeg = dossier.filePath(QStringLiteral("photo.Jpeg"));
    // This file gets valid PNG data and is still refused: the extension decides how a file is
    // read, not its content. "carte.dat", whose extension names no picture format, is read as a
    // bitmap.
    const QString gif = dossier.filePath(QStringLiteral("anim.gif"));
    const QString bmp = dossier.filePath(QStringLiteral("carte.dat"));
    ASSERT_TRUE(rouge.save(png, "PNG"));
    ASSERT_TRUE(rouge.save(jpeg, "JPEG"));
    ASSERT_TRUE(rouge.save(gif, "PNG")); // not a bitmap: refused
    ASSERT_TRUE(rouge.save(bmp, "BMP"));

    TListeImages cache;
    const QImage& a = cache.LImages(png);
    EXPECT_EQ(a.size(), QSize(4, 3));
    EXPECT_EQ(a.pixelColor(0, 0), QColor(Qt::red));
    // JPEG loses detail, so its colours aren't exact and the size alone is compared.
    EXPECT_EQ(cache.LImages(jpeg).size(), QSize(4, 3));
    EXPECT_EQ(cache.LImages(bmp).pixelColor(3, 2), QColor(Qt::red));
    EXPECT_THROW(cache.LImages(gif), EInvalidGraphic);
    EXPECT_THROW(cache.LImages(dossier.filePath(QStringLiteral("absent.png"))), EInvalidGraphic);
    // The index keeps the paths as given, in the order they were read; the two loads that failed
    // have left no entry.
    EXPECT_EQ(cache.Index(), (QStringList{png, jpeg, bmp}));

    // Read once: a changed file is not read again, another spelling is.
    QImage bleu(2, 2, QImage::Format_RGB32);
    bleu.fill(Qt::blue);
    ASSERT_TRUE(bleu.save(png, "PNG"));
    // The file now holds a blue 2 x 2 picture, but the cache still answers with the 4 x 3 one it
    // read first.
    EXPECT_EQ(cache.LImages(png).size(), QSize(4, 3));
    const QString autre = dossier.filePath(QStringLiteral("./logo.PNG"));
    // "./logo.PNG" is the same file under another path string. The cache compares the strings, so
    // it reads the file and gets the new 2 x 2 picture.
    EXPECT_EQ(cache.LImages(autre).size(), QSize(2, 2));
    cache.ToutSupprimer();
    EXPECT_TRUE(cache.Index().isEmpty());
    // Once the cache is emptied, the first spelling is read again from the disk.
    EXPECT_EQ(cache.LImages(png).size(), QSize(2, 2));

    // The shared cache must be created with Initialiser before use; asking for it earlier raises
    // an error. Finaliser ends the test so that the shared cache isn't left in place.
    EXPECT_THROW(TListeImages::Instance(), EInvalidGraphic);
    TListeImages::Initialiser();
    EXPECT_TRUE(TListeImages::Instance().Index().isEmpty());
    TListeImages::Finaliser();
}

TEST(UtilitairesEditeur, PressePapiersDuConcepteur)
{
    TListeCopierColler liste;
    TEnregLabel l;
    l.SetCaption(QStringLiteral("Un"));
    liste.Add({QStringLiteral("TCLabel"), l});
    // LElements gives a copy: a new caption or Typologie set on it must not reach the list until
    // EElements writes the element back at its index.
    TCopierColler copie = liste.LElements(0);
    TEnregLabel(copie.Enreg).SetCaption(QStringLiteral("Deux"));
    copie.Typologie = QStringLiteral("TCLabelReverse");
    EXPECT_EQ(liste.LElements(0).Typologie, QStringLiteral("TCLabel"));
    EXPECT_EQ(TEnregLabel(liste.LElements(0).Enreg).Caption(), QStringLiteral("Un"));
    liste.EElements(0, copie);
    EXPECT_EQ(liste.LElements(0).Typologie, QStringLiteral("TCLabelReverse"));
    liste.ToutEffacer();
    EXPECT_EQ(liste.Count(), 0);
}

// The structure description both engine tests use, with the same three columns as their CREATE
// TABLE statements. The tests save it as DB_ plus the database name plus .STRUCT in the folder
// given to SetRepertoireStructure.
const QByteArray StructureSal = "#STRUCTURE - VERSION:1\n"
                                "SAL;CODE;VARCHAR;10;N;O;\n"
                                "SAL;NOM;VARCHAR;60;O;N;\n"
                                "SAL;VILLE;VARCHAR;40;O;N;\n"
                                "#INDEX\n"
                                "SAL;PK_SAL;P;CODE;A\n";

// The same cases on every engine: the query cut before "WHERE" only.
void VerifierListerChamps(const QString& Base)
{
    // The list starts with a leftover entry, so an empty result proves that it was cleared and not
    // just left alone. Without a database name the call ends there, with no error.
    QStringList champs{QStringLiteral("reste")};
    ListerChamps(QString(), QStringLiteral("SAL"), QString(), champs);
    EXPECT_TRUE(champs.isEmpty());

    ListerChamps(Base, QStringLiteral("SAL"), QString(), champs);
    // With a table and no statement, the fields come in the table's own order.
    EXPECT_EQ(champs, (QStringList{"CODE", "NOM", "VILLE"}));

    // Cut before WHERE: the unknown column after it is never sent.
    ListerChamps(Base, QString(), QStringLiteral("SELECT NOM, CODE FROM SAL WHERE INCONNUE = 1"), champs);
    // With a statement the fields come in the order of its SELECT, here NOM before CODE.
    EXPECT_EQ(champs, (QStringList{"NOM", "CODE"}));
    // A lower-case where is not cut: the statement fails on the engine.
    champs = QStringList{QStringLiteral("reste")};
    EXPECT_ANY_THROW(
        ListerChamps(Base, QString(), QStringLiteral("SELECT NOM, CODE FROM SAL where INCONNUE = 1"), champs));
    // The list is cleared before the statement runs, so after an error it is empty and doesn't
    // show the fields of an earlier call.
    EXPECT_TRUE(champs.isEmpty());
    // The statement wins over the table.
    ListerChamps(Base, QStringLiteral("SAL"), QStringLiteral("SELECT VILLE FROM SAL"), champs);
    // SAL alone would have given three fields, so the single VILLE comes from the statement.
    EXPECT_EQ(champs, QStringList{"VILLE"});
}

TEST(UtilitairesEditeur, ListerChampsSurSQLite)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("essai.db"));
    // The sqlite3 command makes the database, so the program's own engine isn't needed to prepare
    // what it is then asked to read.
    qeltest::ExecuterCommande(QStringLiteral("sqlite3"),
                              {fichier, QStringLiteral("CREATE TABLE SAL (CODE VARCHAR(10) PRIMARY KEY, NOM "
                                                       "VARCHAR(60), VILLE VARCHAR(40));"
                                                       "INSERT INTO SAL VALUES ('S1', 'Martin', 'Orléans');")});
    EcrireFichier(dossier.filePath(QStringLiteral("DB_LISTE_SQLITE.STRUCT")), StructureSal);
    // The engine class must be registered before ChoisirClasseMoteur and CreerMoteur can use it.
    TQELMoteurSQLite::EnregistrerClasse();
    {
        // The inner block destroys the database object, and with it the use of its engine, before
        // the class is withdrawn below.
        TQELDataBase base;
        base.SetDatabaseName(QStringLiteral("LISTE_SQLITE"));
        base.SetRepertoireStructure(dossier.path());
        base.CreerMoteur(ChoisirClasseMoteur(fichier), fichier);
        base.Open();
        // The name alone is passed on: ListerChamps finds the open database by it, so it must be
        // the one given to SetDatabaseName.
        VerifierListerChamps(QStringLiteral("LISTE_SQLITE"));
    }
    QELClassesMoteur::Retirer(gmSQLite);
}

TEST(MariaDbUtilitairesEditeur, ListerChampsSurMariaDb)
{
    const qeltest::MariaDbServer serveur = qeltest::MariaDbServer::FromEnvironment();
    // Without the private server this test fails instead of being skipped, so a missing set-up is
    // noticed.
    ASSERT_TRUE(serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
    // The tables go into a scratch database, and its returned name is the one used to connect and,
    // at the end, to drop it.
    const QString nomBase = serveur.CreateScratchDatabase(QStringLiteral("qelchamps"));
    qeltest::SortieClientMariaDb(serveur, nomBase,
                                 {QStringLiteral("-e"), QStringLiteral("CREATE TABLE SAL (CODE VARCHAR(10) PRIMARY "
                                                                       "KEY, NOM VARCHAR(60), VILLE VARCHAR(40))")});
    QTemporaryDir dossier;
    EcrireFichier(dossier.filePath(QStringLiteral("DB_LISTE_MARIADB.STRUCT")), StructureSal);
    TQELMoteurMySQL::EnregistrerClasse();
    {
        TQELDataBase base;
        base.SetDatabaseName(QStringLiteral("LISTE_MARIADB"));
        base.SetRepertoireStructure(dossier.path());
        // The engine takes host and port as one string, in the form host:port.
        base.CreerMoteur(QELClassesMoteur::Classe(gmMySQL), serveur.Host + u':' + QString::number(serveur.Port),
                         serveur.Password, nomBase, QString(), serveur.User);
        base.Open();
        VerifierListerChamps(QStringLiteral("LISTE_MARIADB"));
    }
    // The database is dropped after the block above has destroyed the object connected to it.
    serveur.DropDatabase(nomBase);
}

} // namespace
