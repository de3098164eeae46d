/*
 * Checks the storage rule of the DSN base from both sides: the tables and columns it derives from
 * the proxy table, and the structure files under console/base that must agree with them. The first
 * test compares the whole DSN file, the second pins names worked out by hand, the third walks the
 * stored classes property by property, and the last looks for the common tables' columns in their
 * own file. Two helpers serve them, one reading a file's lines and one finding a column by class
 * and property.
 */
#include "dsn/tables/BaseDsn.h"
#include "testsupport/RepertoireSource.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace {

// A structure file's lines as the data layer reads them: trimmed, no empty
// line.
QStringList LignesFichier(const QString& Nom)
{
    QFile f(qeltest::RepertoireSource() + QStringLiteral("/console/base/") + Nom);
    // A failed opening is reported but does not stop the helper; the list then comes back empty
    // and the caller's comparisons fail too.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Nom.toStdString();
    QStringList lignes;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.trimmed().isEmpty())
            lignes.append(QString::fromLatin1(l.trimmed()));
    return lignes;
}

// Throws where a test would use ASSERT, because ASSERT can only leave a function returning void;
// GoogleTest reports the exception as a failure of the running test.
const TColonneDsn& Colonne(const char* Classe, const char16_t* Propriete)
{
    const TTableDsn* t = TablesBaseDsn::Table(QString::fromLatin1(Classe));
    if (!t)
        throw std::runtime_error(std::string("classe non stockée ") + Classe);
    const TColonneDsn* c = t->Colonne(Propriete);
    if (!c)
        throw std::runtime_error(std::string("propriété non stockée de ") + Classe);
    return *c;
}

} // namespace

// The shipped file is what the rule prints (DsnTables structure), so that
// the stand-in's statements and the file never disagree.
TEST(BaseDsnTest, LeFichierDeLaBaseDsnEstCeluiDeLaRegle)
{
    // Compares the order of the lines as well as their text, so a change of the rule or of the
    // proxy table needs the file printed again.
    EXPECT_EQ(LignesFichier(QStringLiteral("DSN.STRUCT")),
              TablesBaseDsn::LignesStructureDossier(TablesBaseDsn::VersionStructureDossier));
}

// The names the console's own reads of the DSN base use.
TEST(BaseDsnTest, LesNomsLusParLaConsole)
{
    EXPECT_EQ(TablesBaseDsn::Table(u"VersementOps")->Nom, u"VERSEMENT_OPS");
    EXPECT_EQ(TablesBaseDsn::Table(u"DeclarationCaisse")->Id().Nom, u"DC_ID");
    EXPECT_EQ(Colonne("DeclarationCaisse", u"Libelle").Nom, u"DC_LIBELLE");
    EXPECT_EQ(Colonne("VersementOps", u"DatePaiment").Nom, u"VO_DATE_PAIMENT");
    // Versement and Ops give the prefix VO, Double gives the mark R_, and the property gives
    // MONTANT_CALC.
    EXPECT_EQ(Colonne("VersementOps", u"MontantCalc").Nom, u"VO_R_MONTANT_CALC");
    // Text on the bridge but a number in the base; NULL keeps "nothing entered" apart from an
    // entered zero.
    const TColonneDsn& saisi = Colonne("VersementOps", u"MontantSaisi");
    EXPECT_EQ(saisi.Nom, u"VO_R_MONTANT_SAISI");
    EXPECT_EQ(saisi.Type, u"DOUBLE");
    EXPECT_TRUE(saisi.Nullable);
    EXPECT_EQ(saisi.Defaut, u"NULL");
    const TColonneDsn& parent = Colonne("VersementOps", u"DeclarationCaisseId");
    // A reference takes the name of the parent's id column, not one built on the VO prefix.
    EXPECT_EQ(parent.Nom, u"DC_ID");
    EXPECT_TRUE(parent.Reference);
    // Two classes with the same initials: the first in alphabetical order
    // keeps them.
    EXPECT_EQ(TablesBaseDsn::Table(u"DeclarationContrat")->Prefixe, u"DECO");
    // A lone capital is a word of its own, so the A stays apart from TORT.
    EXPECT_EQ(TablesBaseDsn::Table(u"AffilRetraiteATort")->Nom, u"AFFIL_RETRAITE_A_TORT");
    // DsnLiee is not a stored class, so this is an ordinary column: the prefix DSN, then
    // DSN_LIEE_ID.
    EXPECT_EQ(Colonne("Dsn", u"DsnLieeId").Nom, u"DSN_DSN_LIEE_ID");
    EXPECT_FALSE(Colonne("Dsn", u"DsnLieeId").Reference);
    // A one-word parent gives its first three letters: Remuneration, REM, REM_ID.
    EXPECT_EQ(Colonne("Activite", u"RemunerationId").Nom, u"REM_ID");
}

// Each property the program may write has one column of its type; computed
// values have none; names are unique where the server needs them to be.
TEST(BaseDsnTest, ChaqueProprieteStockeeASaColonneEtSonType)
{
    QSet<QString> tables;
    // One set per base, indexed by the enumeration's value: a prefix may serve once in each base,
    // while table names must differ across both.
    QSet<QString> prefixes[2];
    for (const TTableDsn& t : TablesBaseDsn::Tables()) {
        SCOPED_TRACE(t.Classe->Nom);
        EXPECT_FALSE(tables.contains(t.Nom));
        tables.insert(t.Nom);
        EXPECT_FALSE(prefixes[static_cast<int>(t.Base)].contains(t.Prefixe)) << t.Prefixe.toStdString();
        prefixes[static_cast<int>(t.Base)].insert(t.Prefixe);
        EXPECT_EQ(t.Id().Nom, t.Prefixe + QStringLiteral("_ID"));
        EXPECT_EQ(t.Id().Type, u"AUTOINC");
        EXPECT_EQ(t.Id().Taille, 8);

        QSet<QString> colonnes;
        for (const TColonneDsn& c : t.Colonnes) {
            EXPECT_FALSE(colonnes.contains(c.Nom)) << c.Nom.toStdString();
            colonnes.insert(c.Nom);
        }
        for (const TProprieteProxyDsn& p : t.Classe->Proprietes) {
            SCOPED_TRACE(p.Nom().toStdString());
            const TColonneDsn* c = t.Colonne(p.NomNet);
            if (p.LectureSeule()) {
                EXPECT_EQ(c, nullptr);
                continue;
            }
            // Stops the test here, since c is dereferenced below.
            ASSERT_NE(c, nullptr);
            // Its name, type and size are checked above; it is AUTOINC, not the BIGINT of other
            // Int64 properties.
            if (p.Nom() == u"Id")
                continue;
            QString attendu;
            QString marque;
            switch (p.Type) {
            case TTypePontDsn::Int64: attendu = QStringLiteral("BIGINT"); break;
            case TTypePontDsn::Int32: attendu = QStringLiteral("INTEGER"), marque = QStringLiteral("_I_"); break;
            case TTypePontDsn::Double: attendu = QStringLiteral("DOUBLE"), marque = QStringLiteral("_R_"); break;
            case TTypePontDsn::Boolean: attendu = QStringLiteral("BOOLEAN"), marque = QStringLiteral("_B_"); break;
            // Strings arrive here. An entered amount must be a DOUBLE marked R_; for other texts
            // attendu stays empty, and either VARCHAR or MEMO is accepted.
            default:
                attendu = p.Conversion == TConversionDsn::Saisi ? QStringLiteral("DOUBLE") : QString();
                marque = p.Conversion == TConversionDsn::Saisi ? QStringLiteral("_R_") : QString();
            }
            if (attendu.isEmpty())
                EXPECT_TRUE(c->Type == u"VARCHAR" || c->Type == u"MEMO") << c->Type.toStdString();
            else
                EXPECT_EQ(c->Type, attendu);
            EXPECT_EQ(c->Nullable, p.Conversion == TConversionDsn::Saisi);
            // The naming formula holds only for a table's own columns; a reference bears its
            // parent's prefix.
            if (!c->Reference) {
                // Built from the unaccented C++ member. Without a mark, VO + _ + DATE_PAIMENT;
                // with one, VO + _R_ + MONTANT_CALC.
                EXPECT_EQ(c->Nom,
                          t.Prefixe + (marque.isEmpty() ? QStringLiteral("_") : marque)
                              + TablesBaseDsn::MajusculesSoulignees(QString::fromLatin1(p.Membre)));
            }
        }
    }
    // Firm and collaborator are kept in memory by the component.
    EXPECT_EQ(TablesBaseDsn::Table(u"Cabinet"), nullptr);
    EXPECT_EQ(TablesBaseDsn::Table(u"Collaborateur"), nullptr);
    // The 67 proxy classes less these two.
    EXPECT_EQ(tables.size(), 65);
}

// The three tables of the common base carry the columns the rule gives them.
TEST(BaseDsnTest, LesTablesCommunesOntLeursColonnes)
{
    const QStringList lignes = LignesFichier(QStringLiteral("DB_C_PAIEQEL.STRUCT"));
    int communes = 0;
    for (const TTableDsn& t : TablesBaseDsn::Tables()) {
        if (t.Base != TBaseDsnStockage::Commune)
            continue;
        ++communes;
        for (const TColonneDsn& c : t.Colonnes) {
            SCOPED_TRACE(c.Nom.toStdString());
            // The closing semicolon makes the type match whole and not as the start of a longer
            // one. Size, nullability and default come after it and are not compared.
            const QString debut = t.Nom + u';' + c.Nom + u';' + c.Type + u';';
            EXPECT_TRUE(
                std::any_of(lignes.begin(), lignes.end(), [&](const QString& l) { return l.startsWith(debut); }));
        }
    }
    // Without this count the loop would also pass if no table belonged to the common base.
    EXPECT_EQ(communes, 3);
    EXPECT_TRUE(lignes.contains(u"CODE_TYPE_PERS;PRIMARY;P;CTP_ID;A"));
}
