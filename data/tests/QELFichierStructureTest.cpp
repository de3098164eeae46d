/*
 * Checks the text file that describes a database's structure: how it is parsed, written back,
 * found on disk and loaded by a base. The first tests pass lines to QELFichierStructure, which
 * fills field, index and table lists and returns a version, then hand those lists back to its
 * writer and compare. The later ones copy a sample file into a temporary folder and let a base
 * look for it, so they cover file naming, loading at Open and release at Close. The sample must
 * read as version 37 in both halves.
 */
#include "data/tests/OutilsDonnees.h"

using namespace qeltest;

namespace {

// Gathers what one reading returns, so a test can look at the lists and the version together.
struct Lu
{
    TTableStructure Champs;
    TTableIndexStructure Index;
    QStringList Tables;
    // Overwritten by each reading: 0 stands for a header without a number, -1 for no usable
    // header.
    int Version = 0;
};

Lu Lire(const QStringList& Lignes)
{
    // A new result for each call, so records from an earlier case can't add to the counts of the
    // next.
    Lu r;
    r.Version = QELFichierStructure::Lire(Lignes, r.Champs, r.Index, r.Tables);
    return r;
}

struct CasVersion
{
    QStringList Lignes;
    int Attendue;
};

// Tells three outcomes apart: a number, a header without one (0), and no header or an unreadable
// number (-1). "1a" gives -1 and not 1, so the whole text after the colon must be a number. Spaces
// around the line or the number don't matter.
TEST(FichierStructure, Version)
{
    const CasVersion cas[] = {
        {{QStringLiteral("#STRUCTURE - VERSION:12")}, 12},
        {{QStringLiteral("  #STRUCTURE - VERSION: 12  ")}, 12},
        {{QStringLiteral("#STRUCTURE - VERSION:")}, 0},
        {{QStringLiteral("#STRUCTURE")}, 0},
        {{QStringLiteral("#STRUCTURE - VERSION:1a")}, -1},
        {{QStringLiteral("T;C;VARCHAR;10;O;N;")}, -1},
        {{}, -1},
        // The last header counts.
        {{QStringLiteral("#STRUCTURE - VERSION:3"), QStringLiteral("#STRUCTURE - VERSION:5")}, 5},
        // Headers are case-sensitive: a lower-case one is a field line.
        {{QStringLiteral("#structure - VERSION:4")}, -1},
    };
    for (const CasVersion& c : cas) {
        SCOPED_TRACE(c.Lignes.join(u'/').toStdString());
        EXPECT_EQ(Lire(c.Lignes).Version, c.Attendue);
    }
}

// A field line holds table, field, type, size, empty allowed, null forbidden and default,
// separated by semicolons. The first three are put in upper case, while the default keeps its
// case. A line with too few values is still a record.
TEST(FichierStructure, LigneDeChamp)
{
    const Lu lu =
        Lire({QStringLiteral("salaries;nom;varchar;30;o;n;Dupont"),
              QStringLiteral("salaries;code;varchar;1234;oui;non;\"\";ignoré"), QStringLiteral("salaries;seul")});
    ASSERT_EQ(lu.Champs.Nombre(), 3);
    const TEnregStructureChamp& e = lu.Champs.Enregistrements()[0];
    EXPECT_EQ(e.Table, QStringLiteral("SALARIES"));
    EXPECT_EQ(e.Champ, QStringLiteral("NOM"));
    EXPECT_EQ(e.Type, QStringLiteral("VARCHAR"));
    EXPECT_EQ(e.Taille, QStringLiteral("30"));
    EXPECT_EQ(e.VideAutorise, QStringLiteral("O"));
    EXPECT_EQ(e.NullInterdit, QStringLiteral("N"));
    EXPECT_EQ(e.Defaut, QStringLiteral("Dupont"));
    // Counts from 1 in the order of the lines; the third record below has 3.
    EXPECT_EQ(e.Ordre, 1);
    // Widths of the columns; text after the seventh value is ignored.
    const TEnregStructureChamp& f = lu.Champs.Enregistrements()[1];
    // 1234 is cut to three characters, and "oui" and "non" to their first letter in upper case.
    EXPECT_EQ(f.Taille, QStringLiteral("123"));
    EXPECT_EQ(f.VideAutorise, QStringLiteral("O"));
    EXPECT_EQ(f.NullInterdit, QStringLiteral("N"));
    // Two quote characters are kept as they stand and not read as an empty text, so writing can
    // give them back.
    EXPECT_EQ(f.Defaut, QStringLiteral("\"\""));
    // Missing trailing columns are empty.
    const TEnregStructureChamp& g = lu.Champs.Enregistrements()[2];
    EXPECT_EQ(g.Champ, QStringLiteral("SEUL"));
    EXPECT_TRUE(g.Type.isEmpty());
    EXPECT_TRUE(g.Defaut.isEmpty());
    EXPECT_EQ(g.Ordre, 3);
}

// A marker line decides how the following lines are read. Lines ahead of any marker count as
// fields, which is why AVANT is the first record, and the blank line adds none.
TEST(FichierStructure, SectionsIndexEtTables)
{
    const Lu lu = Lire({QStringLiteral("AVANT;X;INTEGER;4;N;N;0"), QStringLiteral("#STRUCTURE - VERSION:2"),
                        QStringLiteral("SALARIES;CODE;VARCHAR;10;N;O;"), QStringLiteral(""), QStringLiteral("#INDEX"),
                        QStringLiteral("Salaries;PK_SAL;P;CODE;A;DATE;D"), QStringLiteral("SALARIES;IDX;I;NOM"),
                        QStringLiteral("#TABLES"), QStringLiteral("  SALARIES \t"), QStringLiteral("CONTRATS")});
    EXPECT_EQ(lu.Version, 2);
    ASSERT_EQ(lu.Champs.Nombre(), 2);
    EXPECT_EQ(lu.Champs.Enregistrements()[0].Table, QStringLiteral("AVANT"));
    ASSERT_EQ(lu.Index.Nombre(), 2);
    const TEnregStructureIndex& pk = lu.Index.Enregistrements()[0];
    // Index names are kept as written.
    EXPECT_EQ(pk.Table, QStringLiteral("Salaries"));
    EXPECT_EQ(pk.Index, QStringLiteral("PK_SAL"));
    EXPECT_EQ(pk.Prop, QStringLiteral("P"));
    // From the fourth value on, an index line alternates field and sort order: "CODE;A;DATE;D"
    // splits into the fields "CODE;DATE" and the sorts "A;D;". The sort list ends with a semicolon
    // and the field list doesn't, so a field with no sort given leaves ";".
    EXPECT_EQ(pk.Champs, QStringLiteral("CODE;DATE"));
    EXPECT_EQ(pk.Tri, QStringLiteral("A;D;"));
    EXPECT_EQ(lu.Index.Enregistrements()[1].Champs, QStringLiteral("NOM"));
    EXPECT_EQ(lu.Index.Enregistrements()[1].Tri, QStringLiteral(";"));
    EXPECT_EQ(lu.Tables, (QStringList{QStringLiteral("SALARIES"), QStringLiteral("CONTRATS")}));
}

// Reads the sample and writes it back to the same bytes. This catches a change of encoding, line
// ending, section order or separator that a comparison of records alone would miss.
TEST(FichierStructure, ReecritUnFichierOctetPourOctet)
{
    const QString chemin = DossierFixtures() + QStringLiteral("/DB_ESSAI.STRUCT");
    const QByteArray original = LireOctets(chemin);
    // Without this guard, a sample that couldn't be read would let the test go on with empty data.
    ASSERT_FALSE(original.isEmpty());
    const Lu lu = Lire(QELFichierStructure::ChargerFichier(chemin));
    EXPECT_EQ(lu.Version, 37);
    EXPECT_EQ(lu.Champs.Nombre(), 11);
    // The ANSI text is read as such.
    EXPECT_EQ(lu.Champs.Enregistrements()[10].Defaut, QStringLiteral("Clé à défaut"));
    const QByteArray ecrit =
        QELFichierStructure::EncoderTexte(QELFichierStructure::Ecrire(lu.Champs, lu.Index, lu.Tables, lu.Version));
    EXPECT_EQ(ecrit, original);
}

// Starts from records built in memory rather than from a file, to reach cases such as version -1
// and an index without fields.
TEST(FichierStructure, EcritPuisRelitLeMemeContenu)
{
    TTableStructure champs;
    TTableIndexStructure index;
    champs.Ajouter({QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("VARCHAR"), QStringLiteral("5"),
                    QStringLiteral("O"), QStringLiteral("N"), QStringLiteral("x"), 0});
    // The sort list comes before the field list in this initialiser. Both are QString, so swapping
    // them would compile without a warning.
    index.Ajouter({QStringLiteral("T"), QStringLiteral("PK"), QStringLiteral("P"), QStringLiteral("A;D;"),
                   QStringLiteral("A;B")});
    // With no field at all, both lists must come back empty; the sort list must not turn into ";".
    index.Ajouter({QStringLiteral("T"), QStringLiteral("VIDE"), QStringLiteral("I"), QString(), QString()});
    const QStringList lignes = QELFichierStructure::Ecrire(champs, index, {QStringLiteral("T")}, -1);
    const Lu lu = Lire(lignes);
    EXPECT_EQ(lu.Version, -1);
    ASSERT_EQ(lu.Index.Nombre(), 2);
    EXPECT_EQ(lu.Index.Enregistrements()[0].Champs, QStringLiteral("A;B"));
    EXPECT_EQ(lu.Index.Enregistrements()[0].Tri, QStringLiteral("A;D;"));
    EXPECT_TRUE(lu.Index.Enregistrements()[1].Champs.isEmpty());
    EXPECT_TRUE(lu.Index.Enregistrements()[1].Tri.isEmpty());
    EXPECT_EQ(lu.Champs.Enregistrements()[0].Defaut, QStringLiteral("x"));
    EXPECT_EQ(lu.Tables, QStringList{QStringLiteral("T")});
}

// A value holding a section marker would turn its record into a marker when
// the file is read back: writing refuses it. Reading upper-cases the table,
// field and type of a field line, which makes a lower-case marker a real one.
TEST(FichierStructure, UneValeurLueCommeUnMarqueurEstRefuseeALEcriture)
{
    // "#sTRUCTURE" isn't a marker when read, but becomes "#STRUCTURE" once upper-cased as a table
    // name. The other two cases do the same through the field and the type, with the marker in the
    // middle of the value.
    const char* const cas[] = {
        "#sTRUCTURE VRE:3\r\n#TABLES\r\nT\r\n",
        "T;a#index;VARCHAR;5;O;N;x\r\n",
        "T;A;varchar #tables;5;O;N;x\r\n",
    };
    for (const char* octets : cas) {
        SCOPED_TRACE(octets);
        const Lu lu = Lire(QELFichierStructure::DecoderTexte(QByteArray(octets)));
        // The text must first have been accepted as one field record; otherwise the refusal below
        // would prove nothing about it.
        ASSERT_EQ(lu.Champs.Nombre(), 1);
        EXPECT_THROW(QELFichierStructure::Ecrire(lu.Champs, lu.Index, lu.Tables, lu.Version), EConvertError);
    }
    // A table name is checked as well, even when there are no fields or indexes to write.
    EXPECT_THROW(QELFichierStructure::Ecrire({}, {}, {QStringLiteral("T#STRUCTURE")}, 1), EConvertError);
}

// ---- Finding and loading the file of a database ----------------------------------------------

class FichierDeLaBase : public TestAvecMoteursFactices
{
protected:
    // Each test picks the name of the copy, or makes no copy at all to play the missing file.
    void Copier(const QString& Nom)
    {
        EcrireOctets(Dossier.filePath(Nom), LireOctets(DossierFixtures() + QStringLiteral("/DB_ESSAI.STRUCT")));
    }
};

// A plain name such as paie just gets the extension. A base given as a file name loses its folder
// and extension and takes the DB_ prefix, so "C:\\Bases\\cache.db" gives DB_cache.STRUCT. A name
// set by hand has its outer spaces removed and gets .STRUCT if it lacks it.
TEST_F(FichierDeLaBase, NomDuFichier)
{
    struct Cas
    {
        const char* NomBase;
        const char* NomFichier;
        const char* Attendu;
    };
    const Cas cas[] = {
        {"paie", "", "paie.STRUCT"},
        {"PAIE.MDB", "", "DB_PAIE.STRUCT"},
        {"C:\\Bases\\cache.db", "", "DB_cache.STRUCT"},
        {"paie", "  DB_AUTRE.STRUCT ", "DB_AUTRE.STRUCT"},
        {"paie", "AUTRE", "AUTRE.STRUCT"},
    };
    for (const Cas& c : cas) {
        TQELDataBase base;
        base.SetDatabaseName(QString::fromUtf8(c.NomBase));
        base.SetNomFichierStruct(QString::fromUtf8(c.NomFichier));
        EXPECT_EQ(base.NomFichierStruct(), QString::fromUtf8(c.Attendu));
    }
}

// The path returned must carry the name as it is on disk, not as it was asked for; on a
// case-sensitive file system the other spelling couldn't be opened.
TEST_F(FichierDeLaBase, LeNomDuFichierSeCompareSansCasse)
{
    struct Cas
    {
        const char* NomBase;
        const char* NomFichierSet;
        const char* FichierSurDisque;
    };
    // DB_paie.STRUCT is sought for the base paie; the files may be named in
    // another case.
    const Cas cas[] = {
        {"paie", "", "DB_PAIE.STRUCT"},
        {"PAIE.MDB", "", "db_paie.struct"},
        {"c_paieqel", "", "DB_C_PAIEQEL.STRUCT"},
        {"x", "db_essai.struct", "DB_ESSAI.STRUCT"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.FichierSurDisque);
        // A new folder for each case. The first two names differ only in case, so a file left over
        // from the previous case could be found instead.
        QTemporaryDir dossier;
        EcrireOctets(dossier.filePath(QString::fromUtf8(c.FichierSurDisque)),
                     LireOctets(DossierFixtures() + QStringLiteral("/DB_ESSAI.STRUCT")));
        TQELDataBase base;
        base.SetDatabaseName(QString::fromUtf8(c.NomBase));
        base.SetNomFichierStruct(QString::fromUtf8(c.NomFichierSet));
        // The trailing slash is added so that the next check can show it being dropped.
        base.SetRepertoireStructure(dossier.path() + u'/');
        EXPECT_EQ(base.RepertoireStructure(), dossier.path());
        EXPECT_EQ(base.CheminFichierStructure(), dossier.filePath(QString::fromUtf8(c.FichierSurDisque)));
        base.ChargerStructure();
        EXPECT_EQ(base.NumVersionFichierStruct(), 37);
    }
}

// The second argument of GetTableNames picks the source: true reads the loaded structure, false
// asks the engine. Giving the engine the single table X makes the two answers differ.
TEST_F(FichierDeLaBase, OuvrirChargeLaStructureEtFermerLOublie)
{
    Copier(QStringLiteral("DB_PAIE.STRUCT"));
    auto base = NouvelleBase(QStringLiteral("paie"));
    EXPECT_EQ(base->NumVersionFichierStruct(), -1);
    base->Open();
    EXPECT_EQ(base->NumVersionFichierStruct(), 37);
    QStringList tables;
    base->GetTableNames(tables, true);
    EXPECT_EQ(tables, (QStringList{QStringLiteral("SALARIES"), QStringLiteral("CONTRATS")}));
    Factice(*base)->Tables = {QStringLiteral("X")};
    base->GetTableNames(tables, false);
    EXPECT_EQ(tables, QStringList{QStringLiteral("X")});
    base->Close();
    // After Close this call gives an empty list and doesn't load the file again, unlike the index
    // question that follows.
    base->GetTableNames(tables, true);
    EXPECT_TRUE(tables.isEmpty());
    EXPECT_TRUE(base->EnregistrementsIndex().size() == 4); // a structure question loads it again
}

// A missing file is not an error: the base connects, its version stays at -1 and no table is known
// to the structure.
TEST_F(FichierDeLaBase, SansFichierLaBaseSOuvreQuandMeme)
{
    auto base = NouvelleBase(QStringLiteral("absente"));
    base->Open();
    EXPECT_TRUE(base->Connected());
    EXPECT_EQ(base->NumVersionFichierStruct(), -1);
    EXPECT_FALSE(base->StructureTableExiste(QStringLiteral("SALARIES")));
}

// The same round trip as the byte comparison above, this time through a base's own load and write.
// The copy has its own name, so the source stays untouched for the comparison.
TEST_F(FichierDeLaBase, LaStructureChargeeSeReecritALIdentique)
{
    Copier(QStringLiteral("DB_PAIE.STRUCT"));
    auto base = NouvelleBase(QStringLiteral("paie"));
    base->Open();
    const QString copie = Dossier.filePath(QStringLiteral("copie.STRUCT"));
    base->EcrireFichierStructure(copie);
    EXPECT_EQ(LireOctets(copie), LireOctets(Dossier.filePath(QStringLiteral("DB_PAIE.STRUCT"))));
}

} // namespace
