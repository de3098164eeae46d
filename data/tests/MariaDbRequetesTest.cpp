// Statements built from a dataset's fields, run on the private MariaDB
// server: awkward texts come back byte for byte.
#include "data/database/QELDataSet.h"
#include "data/tests/BaseMariaDbTest.h"
#include "testsupport/data/MoteurFactice.h"

using namespace qeltest;

namespace {

// Minimal dataset whose only addition is the table name, which must match the table created by the
// test; the bool argument is ignored.
class TDataSetTable : public TQELDataSet
{
public:
    QString NomTable(bool) const override { return QStringLiteral("textes"); }
};

class MariaDbRequetes : public BaseMariaDb
{ };

TEST_F(MariaDbRequetes, AwkwardTextsReadBackIdentical)
{
    auto connexion = NouvelleConnexion();
    connexion->Connecter();
    // Emoji take four bytes in UTF-8, hence utf8mb4. The lower-case column names still match CLE,
    // MEMO and N below, since MariaDB compares column names without regard to case.
    connexion->Executer(
        QStringLiteral("CREATE TABLE textes (cle VARCHAR(100) PRIMARY KEY, memo TEXT, n INT) CHARACTER SET utf8mb4"));

    // Each text also serves as a primary key, so the list must hold no duplicates and nothing over
    // 100 characters.
    const QStringList valeurs = {
        QStringLiteral("O'Neil"),          QStringLiteral("guillemets \"doubles\""),
        QStringLiteral("barre\\oblique"),  QStringLiteral("fin par barre\\"),
        QStringLiteral("tab\tulation"),    QStringLiteral("ligne 1\nligne 2\r\nligne 3"),
        QStringLiteral("accents é€ et 😀"), QStringLiteral("null"),
        QStringLiteral("' OR '1'='1"),     QStringLiteral("\\'); DROP TABLE textes; --"),
    };

    TQELMoteurFactice moteur(gmMySQL);
    TDataSetTable d;
    d.FieldDefs().Add("CLE", ftString, 100);
    d.FieldDefs().Add("MEMO", ftWideMemo);
    d.FieldDefs().Add("N", ftInteger);
    d.SetChampsClePrimaire("CLE");
    d.Open();
    // A NUL is refused before a statement is made, as on every engine.
    {
        // A separate dataset keeps the refused record out of d, whose records are all written to
        // the server.
        TDataSetTable nul;
        nul.FieldDefs().Add("CLE", ftString, 100);
        nul.SetChampsClePrimaire("CLE");
        nul.Open();
        nul.AppendRecord(QVariantList{QVariant(QStringLiteral("nul") + QChar(0) + QStringLiteral("dedans"))});
        EXPECT_THROW(moteur.RequeteInsert(&nul, {}), EConvertError);
    }
    for (int i = 0; i < valeurs.size(); ++i) {
        // N holds the index in valeurs, so later steps can find a record without searching by its
        // awkward text.
        d.AppendRecord({valeurs[i], valeurs[i], i});
        connexion->Executer(moteur.RequeteInsert(&d, {}));
    }
    // Rows are keyed by n, so the order in which the server returns them does not matter.
    auto lire = [&] {
        QMap<int, QStringList> lignes;
        for (const QStringList& l : connexion->Lignes(QStringLiteral("SELECT n, cle, memo FROM textes")))
            lignes.insert(l[0].toInt(), {l[1], l[2]});
        return lignes;
    };
    auto lignes = lire();
    // Must stop the test here: operator[] on a missing index would give an empty list, and reading
    // its element 0 would be out of range.
    ASSERT_EQ(lignes.size(), valeurs.size());
    for (int i = 0; i < valeurs.size(); ++i) {
        EXPECT_EQ(lignes[i][0].toUtf8(), valeurs[i].toUtf8()) << i;
        EXPECT_EQ(lignes[i][1].toUtf8(), valeurs[i].toUtf8()) << i;
    }

    // Each record changes its key and its memo: the WHERE finds the old key.
    for (int i = 0; i < valeurs.size(); ++i) {
        ASSERT_TRUE(d.Locate("N", i));
        // Both lists go into RequeteUpdate, so names left from the previous record must not
        // remain.
        d.ListeChampsModifies.clear();
        d.ListeChampsClePrimaireModifies.clear();
        d.Edit();
        d.FieldByName("CLE")->SetAsString(QStringLiteral("k") + valeurs[i]);
        // Memos shift by one and wrap round: record 0 becomes key "kO'Neil" with valeurs[1] as
        // memo, and record 9 takes valeurs[0].
        d.FieldByName("MEMO")->SetAsString(valeurs[(i + 1) % valeurs.size()]);
        d.PreparerNouvellesValeurs(true);
        for (int c = 0; c < d.FieldCount(); ++c)
            d.NouvellesValeurChamps[c] = d.Fields(c)->Value();
        EXPECT_EQ(connexion->Executer(moteur.RequeteUpdate(&d, d.ListeChampsModifies.join(u','),
                                                           d.NouvellesValeurChamps, d.ListeChampsClePrimaireModifies)),
                  1)
            << i;
        // Posted only once the UPDATE is built, because its WHERE needs the key from before the
        // edit.
        d.Post();
    }
    lignes = lire();
    for (int i = 0; i < valeurs.size(); ++i) {
        EXPECT_EQ(lignes[i][0].toUtf8(), (QStringLiteral("k") + valeurs[i]).toUtf8()) << i;
        EXPECT_EQ(lignes[i][1].toUtf8(), valeurs[(i + 1) % valeurs.size()].toUtf8()) << i;
    }

    // Deleting by each awkward key removes exactly that row.
    for (int i = 0; i < valeurs.size(); ++i) {
        ASSERT_TRUE(d.Locate("N", i));
        EXPECT_EQ(connexion->Executer(moteur.RequeteDelete(&d)), 1) << i;
    }
    EXPECT_TRUE(connexion->Lignes(QStringLiteral("SELECT cle FROM textes")).isEmpty());
}

} // namespace
