// One control: a stored declaration and the file generated from it give the
// same findings, rubric for rubric and word for word, clean as the builder
// makes it and with one fault planted; a block the file cannot hold (its
// first rubric empty) is told by the control of the stored declaration.
#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/controle/ControleurDsn.h"
#include "dsn/bridge/standin/fichier/ControleurFichierDsn.h"
#include "dsn/bridge/standin/fichier/GenerateurFichierDsn.h"
#include "testsupport/dsn/DeclarationDsnEssai.h"
#include "dsn/bridge/tests/FichierDsnLuEssai.h"

#include <QTemporaryDir>

#include <string_view>

namespace {

// A fault: the statement that picks its record in DSN %1, the one that
// plants it on that record %2, the rubric of its message ("" for none), and
// whether the file holds what it is found on.
struct TFauteAccord
{
    const char* Nom;
    const char* Cible;
    const char* Plantage;
    const char* Segment;
    bool DansLeFichier = true;
};

// Named by its case: gtest would otherwise print the struct's raw bytes,
// padding included.
void PrintTo(const TFauteAccord& f, std::ostream* os)
{
    *os << f.Nom;
}

const char* const PremierSalarie = "SELECT MIN(DS_ID) FROM DECLARATION_SALARIE WHERE DSN_ID = %1";
const char* const LieuNomme = "SELECT MIN(LT_ID) FROM DECLARATION_CONTRAT WHERE DSN_ID = %1 AND LT_ID <> 0";

const TFauteAccord Fautes[] = {
    {"propre", PremierSalarie, "SELECT %2", ""},
    {"clé du NIR", PremierSalarie, "UPDATE DECLARATION_SALARIE SET DS_NIR = '185057505600100' WHERE DS_ID = %2",
     "S21.G00.30.001"},
    {"clé du SIRET d'un lieu de travail", LieuNomme,
     "UPDATE LIEU_TRAVAIL SET LT_CODE = '73282932000075' WHERE LT_ID = %2", "S21.G00.85.001"},
    {"lieu de travail sans SIRET", LieuNomme, "UPDATE LIEU_TRAVAIL SET LT_CODE = 'ATELIER-NORD' WHERE LT_ID = %2",
     "S21.G00.85.001"},
    {"code hors de sa liste", "SELECT MIN(DECO_ID) FROM DECLARATION_CONTRAT WHERE DSN_ID = %1",
     "UPDATE DECLARATION_CONTRAT SET DECO_NATURE = '99' WHERE DECO_ID = %2", "S21.G00.40.007"},
    {"rubrique obligatoire absente", PremierSalarie, "UPDATE DECLARATION_SALARIE SET DS_NOM_FAM = '' WHERE DS_ID = %2",
     "S21.G00.30.002"},
    {"première rubrique vide", PremierSalarie, "UPDATE DECLARATION_SALARIE SET DS_NIR = '' WHERE DS_ID = %2",
     "S21.G00.30.001", false},
};

QString Requete(const char* Modele, qint64 Dsn, const QString& Cible = QString())
{
    return QString::fromUtf8(Modele)
        .replace(QStringLiteral("%1"), QString::number(Dsn))
        .replace(QStringLiteral("%2"), Cible);
}

QStringList Constats(const QList<TMessageControle>& Messages)
{
    QStringList l;
    for (const TMessageControle& m : Messages)
        l.append(m.Segment + u'|' + m.Msg);
    l.sort();
    return l;
}

class MariaDbControlesAccord : public ::testing::TestWithParam<TFauteAccord>
{
protected:
    void SetUp() override
    {
        TOptionsDeclarationDsn o;
        o.Graine = 11;
        o.NombreSalaries = 5;
        ASSERT_TRUE(Essai.Preparer(o)) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        ASSERT_TRUE(Dossier.isValid());
        Dsn = Essai.Declaration.DsnIds.value(0);
        Essai.Definir(QStringLiteral("S21.G00.30.002"), QStringLiteral("Nom de famille"), QStringLiteral("O"),
                      QStringLiteral("X"), QString(), 1, 80);
        // The builder's list S21.G00.40.007 of phase 3 holds 01 and 04.
        Essai.Definir(QStringLiteral("S21.G00.40.007"), QStringLiteral("Nature du contrat"), QStringLiteral("O"),
                      QStringLiteral("E"), QStringLiteral("S21.G00.40.007"), 2, 2);
    }
    void TearDown() override { Essai.Liberer(); }

    // The findings of the file's control: its own, then the rules'.
    QList<TMessageControle> ControlerFichier(QStringList& Propres)
    {
        const TAccesDonneesDsn::TEntite dsn = Essai.Acces.Recup(*TablesBaseDsn::Table(u"Dsn"), Dsn);
        const QString chemin = TGenerateurFichierDsn(Essai.Acces).Generer(*dsn, Dossier.path(), false);
        const TReglesControleDsn regles(Essai.Acces, TReglesControleDsn::PhaseFichier);
        QList<TMessageControle> messages;
        Propres = TControleurFichierDsn::Erreurs(FichierDsnEssai::Lire(chemin),
                                                 [&](const TBlocControle& Racine, TErreursBornees&) {
                                                     messages = regles.Controler(Racine, QStringLiteral("01"));
                                                 });
        return messages;
    }

    TDeclarationDsnEssai Essai;
    QTemporaryDir Dossier;
    qint64 Dsn = 0;
};

std::string NomFaute(const ::testing::TestParamInfo<TFauteAccord>& Info)
{
    std::string nom;
    for (const char c : std::string_view(Info.param.Nom))
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            nom += c;
    return nom;
}

} // namespace

TEST_P(MariaDbControlesAccord, LaDeclarationEtSonFichierDonnentLesMemesConstats)
{
    const TFauteAccord& f = GetParam();
    const QString cible = Essai.Valeur(Requete(f.Cible, Dsn));
    ASSERT_FALSE(cible.isEmpty());
    ASSERT_NE(cible, QStringLiteral("NULL"));
    Essai.Sql(Requete(f.Plantage, Dsn, cible));

    const QStringList stockes = Constats(TControleurDsn(Essai.Acces).Controler(Dsn));
    QStringList propres;
    const QStringList fichier = Constats(ControlerFichier(propres));
    EXPECT_EQ(propres, QStringList()) << "le fichier généré a une faute de forme";

    const QString segment = QString::fromUtf8(f.Segment);
    const auto sur = [&](const QStringList& Constats) {
        QStringList l;
        for (const QString& c : Constats)
            if (c.startsWith(segment + u'|'))
                l.append(c);
        return l;
    };
    if (segment.isEmpty()) {
        EXPECT_EQ(stockes, QStringList());
        EXPECT_EQ(fichier, QStringList());
    } else if (f.DansLeFichier) {
        EXPECT_FALSE(sur(stockes).isEmpty()) << stockes.join(u'\n').toStdString();
        EXPECT_EQ(stockes, fichier);
    } else {
        EXPECT_EQ(sur(stockes).size(), 1) << stockes.join(u'\n').toStdString();
        QStringList autres = stockes;
        autres.removeAll(sur(stockes).value(0));
        EXPECT_EQ(autres, fichier);
    }
}

INSTANTIATE_TEST_SUITE_P(Fautes, MariaDbControlesAccord, ::testing::ValuesIn(Fautes), NomFaute);
