/*
 * Runs one report from the command line. The options are read and checked first, then each alias
 * is opened as a logical database, and the report engine loads the state, binds it to its data and
 * prints it to the chosen destination; the page count goes to standard output last. The picture
 * cache and the bases are created before the engine and destroyed after it. An SQLite file that
 * has no structure file gets one generated from its own catalogue, in a temporary folder. Bad
 * arguments, unreadable bases and outputs that cannot be written are thrown as exceptions, which
 * nothing here catches.
 */
#include "reports/veqtool/CommandesRendu.h"

#include "data/database/QELClassesMoteur.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QMap>
#include <QPrinter>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <sqlite3.h>
#include <memory>
#include <vector>

namespace {

// Carries the class name "EUsage", the same one the data-entry command's exception reports, so
// code that looks at ClassName() sees both as one kind although they are separate C++ types.
class EUsageRendu : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EUsage"); }
};

// An empty string means the option was not given; the later steps test for that instead of keeping
// separate flags.
struct OptionsRendu
{
    QString Etat;
    QStringList Alias;
    QString Portee;
    // Zero or more; the parser refuses negative numbers and text that is not a number.
    int NbPagesAvant = 0;
    QString Style;
    QString Journal;
    QString Destination;
    QString Sortie;
    QString Imprimante;
};

// Reads the arguments from left to right: one bare argument is the state and each option takes the
// argument after it. Alias accumulates, while another option given twice keeps its last value.
// Only the state and --dest are required here; whether --out is needed depends on the destination,
// so RenduVEQ checks that.
OptionsRendu LireOptionsRendu(const QStringList& Arguments)
{
    OptionsRendu o;
    for (int i = 0; i < Arguments.size(); ++i) {
        // "/CRYPTER-" has no second slash and normally names no file, so it is skipped; "/tmp/a"
        // has a second slash and is kept as the state. The existence test saves a file that sits
        // directly under the root. Option values never reach this test, because ++i below consumes
        // them.
        const QString& a = Arguments.at(i);
        // A program switch ("/CRYPTER-"), not a path.
        if (a.startsWith(u'/') && a.indexOf(u'/', 1) < 0 && !QFileInfo::exists(a))
            continue;
        if (!a.startsWith(QStringLiteral("--"))) {
            if (!o.Etat.isEmpty())
                throw EUsageRendu(QStringLiteral("Argument inattendu : ") + a);
            o.Etat = a;
            continue;
        }
        // Checked before ++i, so that at() is never called past the end of the list.
        if (i + 1 >= Arguments.size())
            throw EUsageRendu(QStringLiteral("Valeur manquante après ") + a);
        const QString v = Arguments.at(++i);
        if (a == QStringLiteral("--alias"))
            o.Alias << v;
        else if (a == QStringLiteral("--portee"))
            o.Portee = v;
        else if (a == QStringLiteral("--nb-pages-avant")) {
            bool ok = false;
            // toInt gives 0 for text it cannot read, so ok is what tells "abc" from a real "0".
            o.NbPagesAvant = v.toInt(&ok);
            if (!ok || o.NbPagesAvant < 0)
                throw EUsageRendu(QStringLiteral("Nombre de pages invalide : ") + v);
        } else if (a == QStringLiteral("--style"))
            o.Style = v;
        else if (a == QStringLiteral("--log"))
            o.Journal = v;
        else if (a == QStringLiteral("--dest"))
            o.Destination = v;
        else if (a == QStringLiteral("--out"))
            o.Sortie = v;
        else if (a == QStringLiteral("--printer"))
            o.Imprimante = v;
        else
            throw EUsageRendu(QStringLiteral("Option inconnue : ") + a);
    }
    if (o.Etat.isEmpty() || o.Destination.isEmpty())
        throw EUsageRendu(QStringLiteral("Usage : veqtool render ETAT [--alias NOM=FICHIER.sqlite|NOM=mariadb:BASE] "
                                         "[--portee \"A;B\"] [--nb-pages-avant N] --dest "
                                         "pdf|count|pages|prevu|emf|print [--out CHEMIN] [--printer NOM]"));
    return o;
}

// Maps the exact, case-sensitive word of --dest to the engine's constant. RenduVEQ calls it before
// opening anything, so a misspelt destination costs no work.
TDestinationImpression Destination(const QString& Nom)
{
    if (Nom == QStringLiteral("pdf"))
        return diPDF;
    if (Nom == QStringLiteral("count"))
        return diNeant;
    if (Nom == QStringLiteral("pages"))
        return diFichiers;
    if (Nom == QStringLiteral("prevu"))
        return diPrevu;
    if (Nom == QStringLiteral("emf"))
        return diEMF;
    if (Nom == QStringLiteral("print"))
        return diImprimante;
    throw EUsageRendu(QStringLiteral("Destination inconnue : ") + Nom);
}

// The private server's address, from the file QEL_MARIADB_ENV names.
struct ServeurMariaDB
{
    // Host and port keep these defaults when the file does not set them; the user and the password
    // stay empty.
    QString Hote = QStringLiteral("127.0.0.1");
    QString Port = QStringLiteral("3306");
    QString Utilisateur;
    QString MotDePasse;
};

// Reads the server's account from a file, so that only the file's name has to be in the
// environment. An unset variable, or a file that cannot be opened, is an error; keys it does not
// know are ignored.
ServeurMariaDB LireServeur()
{
    const QString chemin = qEnvironmentVariable("QEL_MARIADB_ENV");
    QFile f(chemin);
    if (chemin.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EUsageRendu(QStringLiteral("Serveur MariaDB inconnu : QEL_MARIADB_ENV ne nomme aucun fichier lisible"));
    ServeurMariaDB s;
    // A few lines of "KEY=value".
    const QList<QByteArray> lignes = f.read(64 * 1024).split('\n');
    for (const QByteArray& l : lignes) {
        // Trimming drops the carriage return of a Windows line, but spaces next to the equals sign
        // stay part of the key or the value.
        const QString ligne = QString::fromUtf8(l).trimmed();
        // The cut is at the first equals sign, so a value may contain others:
        // "QEL_MARIADB_PASSWORD=a=b" gives the value "a=b".
        const qsizetype eq = ligne.indexOf(u'=');
        // Skips blank lines, lines without an equals sign (-1) and lines with nothing before it
        // (0).
        if (eq <= 0)
            continue;
        const QString cle = ligne.left(eq), valeur = ligne.mid(eq + 1);
        if (cle == QStringLiteral("QEL_MARIADB_HOST"))
            s.Hote = valeur;
        else if (cle == QStringLiteral("QEL_MARIADB_PORT"))
            s.Port = valeur;
        else if (cle == QStringLiteral("QEL_MARIADB_USER"))
            s.Utilisateur = valeur;
        else if (cle == QStringLiteral("QEL_MARIADB_PASSWORD"))
            s.MotDePasse = valeur;
    }
    return s;
}

// A structure file type for an SQLite column's declared type.
std::pair<QString, int> TypeStructure(const QString& Declare)
{
    // The tests look for fragments of the upper-cased type and the first match wins, so their
    // order matters. "DECIMAL(10,2)" gives DECIMAL with size 8, whatever its parentheses say;
    // "VARCHAR(40)" matches no fragment and falls through to VARCHAR with size 40; "TEXT" or an
    // empty type ends as VARCHAR with size 255.
    const QString t = Declare.toUpper();
    static const QRegularExpression taille(QStringLiteral("\\(\\s*(\\d+)"));
    if (t.contains(QStringLiteral("INT")))
        return {QStringLiteral("INTEGER"), 4};
    if (t.contains(QStringLiteral("BOOL")))
        return {QStringLiteral("BOOLEAN"), 1};
    if (t.contains(QStringLiteral("BLOB")))
        return {QStringLiteral("BLOB"), 0};
    if (t.contains(QStringLiteral("REAL")) || t.contains(QStringLiteral("FLOA")) || t.contains(QStringLiteral("DOUB")))
        return {QStringLiteral("FLOAT"), 8};
    if (t.contains(QStringLiteral("DEC")) || t.contains(QStringLiteral("NUM")))
        return {QStringLiteral("DECIMAL"), 8};
    if (t.contains(QStringLiteral("DATE")) || t.contains(QStringLiteral("TIME")))
        return {QStringLiteral("TIMESTAMP"), 8};
    const QRegularExpressionMatch m = taille.match(t);
    return {QStringLiteral("VARCHAR"), m.hasMatch() ? m.captured(1).toInt() : 255};
}

// A base of the user's without a structure file: its tables and columns,
// read from the file itself (SQLite's own catalogue, read-only), make one in
// a private folder of the run, so that a table the base holds is found as
// with its own file.
void StructureDepuisLaBase(TQELDataBase& Base, const QString& Fichier)
{
    // Static, because QTemporaryDir deletes its folder when destroyed, while the base is only
    // handed the folder's path. The folders therefore last until the program ends.
    static std::vector<std::unique_ptr<QTemporaryDir>> dossiers;
    sqlite3* db = nullptr;
    // Set up before the open, since SQLite can hand back a handle even when opening fails and that
    // handle must be closed too. db is captured by reference because it is still null here;
    // closing a null handle does nothing.
    const auto fermer = qScopeGuard([&db] { sqlite3_close(db); });
    if (sqlite3_open_v2(Fichier.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw EUsageRendu(QStringLiteral("Base illisible : ") + Fichier);
    // Runs one query and returns its rows as text, a NULL column becoming an empty string. A null
    // Valeur means that the query has no parameter to bind.
    const auto lignes = [&](const QString& Sql, const QString& Valeur) {
        QList<QStringList> r;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, Sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            throw EUsageRendu(
                QStringLiteral("Base illisible : %1 (%2)").arg(Fichier, QString::fromUtf8(sqlite3_errmsg(db))));
        // Finalizes the statement on each way out of the lambda; sqlite3_close refuses to close a
        // connection that still has open statements.
        const auto finir = qScopeGuard([s] { sqlite3_finalize(s); });
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the UTF-8 buffer is
        // a temporary that dies at the end of this statement.
        if (!Valeur.isNull())
            sqlite3_bind_text(s, 1, Valeur.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList l;
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                l << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
            r << l;
        }
        return r;
    };
    // The query leaves out names beginning with "sqlite", such as SQLite's own sqlite_sequence.
    QStringList champs, index, tables;
    for (const QStringList& t : lignes(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                                      "NOT LIKE 'sqlite%' ORDER BY name"),
                                       QString()))
        tables << t.value(0);
    for (const QString& table : tables) {
        // Keyed by the column's rank in the primary key, so that values() comes out in key order
        // and not in column order: LIGNE with rank 2 and CODE with rank 1 give "CODE;A;LIGNE;A".
        QMap<int, QString> cles;
        for (const QStringList& c :
             lignes(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY "
                                   "cid"),
                    table)) {
            const auto [type, taille] = TypeStructure(c.value(1));
            const int pk = c.value(4).toInt();
            const bool texte = type == QStringLiteral("VARCHAR");
            // A text column without a declared default is given a pair of quotes, the empty text;
            // columns of other types keep an empty field.
            QString defaut = c.value(3);
            if (defaut.isEmpty() && texte)
                defaut = QStringLiteral("\"\"");
            // One line per column, with names in upper case. Column "nom VARCHAR(40) NOT NULL" of
            // table "clients" gives CLIENTS;NOM;VARCHAR;40;O;O;"". The fifth field marks text, the
            // sixth a column that is NOT NULL or belongs to the primary key.
            champs << QStringList{table.toUpper(),
                                  c.value(0).toUpper(),
                                  type,
                                  QString::number(taille),
                                  texte ? QStringLiteral("O") : QStringLiteral("N"),
                                  c.value(2).toInt() != 0 || pk > 0 ? QStringLiteral("O") : QStringLiteral("N"),
                                  defaut}
                          .join(u';');
            // pk is 0 for a column outside the primary key, otherwise its rank in it, counted from
            // 1.
            if (pk > 0)
                cles.insert(pk, c.value(0).toUpper() + QStringLiteral(";A"));
        }
        // A table without a primary key gets no index line. With the key ID, "clients" gives
        // CLIENTS;PrimaryKey;P;ID;A.
        if (!cles.isEmpty())
            // The name the engine asks of an SQLite base (as Access names it).
            index << table.toUpper() + QStringLiteral(";PrimaryKey;P;") + QStringList(cles.values()).join(u';');
    }
    // The list holds pointers, so the reference taken below stays good when a later alias makes
    // the vector grow.
    dossiers.push_back(std::make_unique<QTemporaryDir>());
    const QTemporaryDir& dossier = *dossiers.back();
    // The name the data layer looks for (CheminFichierStructure).
    QString nom = Base.NomFichierStruct();
    // Adds the prefix only when it is absent, whatever its case: "GESTION.STRUCT" becomes
    // "DB_GESTION.STRUCT", while "db_gestion.struct" stays as it is.
    if (nom.size() > 3 && !nom.startsWith(QStringLiteral("DB_"), Qt::CaseInsensitive))
        nom = QStringLiteral("DB_") + nom;
    QFile f(dossier.filePath(nom));
    if (!dossier.isValid() || !f.open(QIODevice::WriteOnly))
        throw EUsageRendu(QStringLiteral("Structure de la base %1 impossible à écrire").arg(Base.DatabaseName()));
    // The sections go in this order: header, column lines, #INDEX with its lines, then #TABLES
    // with the table names. Lines end in CR LF, the last one included.
    QStringList texte{QStringLiteral("#STRUCTURE - VERSION:1")};
    texte << champs << QStringLiteral("#INDEX") << index << QStringLiteral("#TABLES");
    for (const QString& table : tables)
        texte << table.toUpper();
    f.write((texte.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // Closed before the base is given the folder, so that the whole text is on disk by the time
    // the file is read.
    f.close();
    Base.SetRepertoireStructure(dossier.path());
}

} // namespace

// Splits the alias at its first equals sign, sets the name and the structure folder, then creates
// the engine and opens the base. The caller owns the result, which is already open.
// RepertoireStructure is used for MariaDB only.
std::unique_ptr<TQELDataBase> OuvrirAliasRendu(const QString& Alias, const QString& RepertoireStructure)
{
    const qsizetype eq = Alias.indexOf(u'=');
    // Refuses a missing or empty name as well as an empty target.
    if (eq <= 0 || eq == Alias.size() - 1)
        throw EUsageRendu(QStringLiteral("Alias invalide (NOM=FICHIER ou NOM=mariadb:BASE) : ") + Alias);
    const QString nom = Alias.left(eq);
    const QString cible = Alias.mid(eq + 1);
    auto base = std::make_unique<TQELDataBase>();
    base->SetDatabaseName(nom);
    // The prefix is 8 characters long, hence mid(8) below: "COMPTA=mariadb:gestion" opens the
    // server's base "gestion" under the logical name COMPTA.
    if (cible.startsWith(QStringLiteral("mariadb:"))) {
        const ServeurMariaDB s = LireServeur();
        // Registered before the lookup by gmMySQL that follows; the SQLite branch keeps the same
        // order.
        TQELMoteurMySQL::EnregistrerClasse();
        if (!RepertoireStructure.isEmpty())
            base->SetRepertoireStructure(RepertoireStructure);
        base->CreerMoteur(QELClassesMoteur::Classe(gmMySQL), s.Hote + u':' + s.Port, s.MotDePasse, cible.mid(8),
                          QString(), s.Utilisateur);
    } else {
        // An absolute path: the data layer reads a bare name as a server.
        // The user's file is an SQLite base whatever its extension (the
        // data layer would take ".sqlite" for an Access base).
        const QFileInfo fichier(cible);
        if (!fichier.isFile())
            throw EUsageRendu(QStringLiteral("Base introuvable : ") + cible);
        TQELMoteurSQLite::EnregistrerClasse();
        // The folder must be set before CheminFichierStructure is asked. An empty answer leads to
        // a generated structure, whose folder then replaces this one.
        base->SetRepertoireStructure(fichier.absolutePath());
        if (base->CheminFichierStructure().isEmpty())
            StructureDepuisLaBase(*base, fichier.absoluteFilePath());
        base->CreerMoteur(QELClassesMoteur::Classe(gmSQLite), fichier.absoluteFilePath());
    }
    base->Open();
    return base;
}

// Pairs the initialisation with the destructor's finalisation, so the cache is released even when
// the command throws. Declare it before the engine that uses it: locals are destroyed in reverse
// order.
CacheImagesRendu::CacheImagesRendu()
{
    TListeImages::Initialiser();
}

CacheImagesRendu::~CacheImagesRendu()
{
    TListeImages::Finaliser();
}

namespace {

// Draws each page held by the visible recorder into its own picture. Pages count from 1 and the
// number is appended to the path as given: "/tmp/a" gives "/tmp/a_pg1.png".
void EcrirePagesPNG(const QString& Base)
{
    TPrinterPrevu& prevu = TPrinterPrevu::Visible();
    for (int n = 1; n <= prevu.PageCount(); ++n) {
        // Selected before the orientation is read, since the picture's width and height are
        // swapped for a landscape page.
        prevu.SetPageNumber(n);
        const bool paysage = prevu.Orientation() == QPageLayout::Landscape;
        QImage image(paysage ? 1078 : 748, paysage ? 748 : 1078, QImage::Format_RGB32);
        // A new QImage has undefined content, so the background has to be painted.
        image.fill(Qt::white);
        {
            // The block ends the painter before the picture is saved.
            QPainter p(&image);
            prevu.DessinerPage(p, QRectF(0, 0, image.width(), image.height()));
        }
        const QString nom = Base + QStringLiteral("_pg") + QString::number(n) + QStringLiteral(".png");
        if (!image.save(nom))
            throw EUsageRendu(QStringLiteral("Impossible d'écrire ") + nom);
    }
}

// The named queue, or without one a PDF file of the printer's pages.
void ChoisirImprimante(const QString& Nom, const QString& Sortie)
{
    // A reference to the program's shared printer: what is set here still holds when the engine
    // prints. A queue name takes precedence, and the output path is then not used.
    QPrinter& p = QELImprimantes::Imprimante().Printer();
    if (!Nom.isEmpty()) {
        p.setPrinterName(Nom);
        if (!p.isValid())
            throw EUsageRendu(QStringLiteral("Imprimante inconnue : ") + Nom);
        return;
    }
    if (Sortie.isEmpty())
        throw EUsageRendu(QStringLiteral("Option manquante : --printer ou --out"));
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(Sortie);
}

} // namespace

// Throws on failure and otherwise returns 0. The source, destination and style are set before
// Charger; the scope, the data binding and the printing follow it in that order.
int RenduVEQ(const QStringList& Arguments)
{
    const OptionsRendu o = LireOptionsRendu(Arguments);
    const TDestinationImpression destination = Destination(o.Destination);
    // Leaves pdf, pages and emf as the destinations that must have a path here. For print,
    // ChoisirImprimante decides, as a queue name makes the path unnecessary.
    if (o.Sortie.isEmpty() && destination != diNeant && destination != diPrevu && destination != diImprimante)
        throw EUsageRendu(QStringLiteral("Option manquante : --out"));
    if (!o.Journal.isEmpty()) {
        const QFileInfo f(o.Journal);
        if (!QELLog::CreerFichierLog(f.absolutePath(), f.fileName(), true))
            throw EUsageRendu(QStringLiteral("Impossible de créer le journal ") + o.Journal);
    }
    CacheImagesRendu cache;
    std::vector<std::unique_ptr<TQELDataBase>> bases;
    for (const QString& a : o.Alias)
        bases.push_back(OuvrirAliasRendu(a));
    // An empty path is kept empty, because the tests below read it as "no file wanted".
    const QString sortie = o.Sortie.isEmpty() ? QString() : QFileInfo(o.Sortie).absoluteFilePath();
    // Declared outside the block so that the count survives the engine.
    int pages = 0;
    {
        TImpressionVEQ etat;
        // A fixed-layout state names its class, not a file.
        etat.SetFichierSource(o.Etat.startsWith(u'*') ? o.Etat : QFileInfo(o.Etat).absoluteFilePath());
        etat.SetFichierStyle(o.Style);
        etat.SetDestImp(destination);
        etat.SetNbPagesAvant(o.NbPagesAvant);
        etat.SetFichierDestination(sortie);
        if (destination == diPDF)
            QELImprimantes::PDFPartage().SetFileName(sortie);
        if (destination == diImprimante)
            ChoisirImprimante(o.Imprimante, sortie);
        etat.Charger();
        etat.SetPortee(o.Portee);
        etat.InitialiserSourceDeDonnees();
        etat.Imprimer();
        pages = etat.NbPagesReel();
        // The path is optional for count; when given, it receives the label picture and not the
        // pages.
        if (destination == diNeant && !sortie.isEmpty() && !etat.BitMapEtiquette().save(sortie, "PNG"))
            throw EUsageRendu(QStringLiteral("Impossible d'écrire ") + sortie);
        // While the engine lives: the pages of a PDF state are its own.
        if (destination == diPrevu && !sortie.isEmpty())
            EcrirePagesPNG(sortie);
    }
    // Reached only when nothing above threw, so a "pages=" line means that the run and its files
    // were completed.
    std::printf("pages=%d\n", pages);
    return 0;
}
