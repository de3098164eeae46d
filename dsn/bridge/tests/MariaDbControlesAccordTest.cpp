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

class MariaDbControlesEssai : public ::testing::Test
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

class MariaDbControlesAccord : public MariaDbControlesEssai, public ::testing::WithParamInterface<TFauteAccord>
{ };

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

INSTANTIATE_TEST_SUITE_P(Fautes, MariaDbControlesAccord, ::testing::ValuesIn(Fautes),
                         TDeclarationDsnEssai::NomCas<TFauteAccord>);

namespace {

// A fault planted on a record (%2, picked in DSN %1), the rubric of its
// findings, and the record they must name (%2 the planted one): the one the
// declaration window resolves a finding on that rubric to.
struct TFauteCiblee
{
    const char* Nom;
    const char* Cible;
    const char* Plantage;
    const char* Segment;
    const char* Attendue;
};

// The first contract's first affiliation made a complementary-pension one:
// its link leads to the declaration's first body, of type AGIRC-ARRCO.
const char* const AffiliationRetraite =
    "UPDATE DECLARATION_CAISSE SET DC_TYPE_CAISSE = '02' WHERE DSN_ID = %1; UPDATE DECLARATION_CAISSE SET "
    "DC_TYPE_CAISSE = '01' WHERE DC_ID = (SELECT m FROM (SELECT MIN(DC_ID) m FROM DECLARATION_CAISSE WHERE DSN_ID = "
    "%1) x); UPDATE AFFILIATION_PREV SET DCC_ID = (SELECT MIN(l.DCC_ID) FROM DECLARATION_CONTRAT_CAISSE l JOIN "
    "DECLARATION_CAISSE d ON d.DC_ID = l.DC_ID WHERE d.DSN_ID = %1 AND d.DC_TYPE_CAISSE = '01') WHERE AP_ID = %2; ";

const TFauteCiblee FautesCiblees[] = {
    {"clé du NIR", PremierSalarie, "UPDATE DECLARATION_SALARIE SET DS_NIR = '185057505600100' WHERE DS_ID = %2",
     "S21.G00.30.001", "SELECT %2"},
    {"code hors de sa liste", "SELECT MAX(DECO_ID) FROM DECLARATION_CONTRAT WHERE DSN_ID = %1",
     "UPDATE DECLARATION_CONTRAT SET DECO_NATURE = '99' WHERE DECO_ID = %2", "S21.G00.40.007", "SELECT %2"},
    {"SIRET d'un lieu de travail", LieuNomme, "UPDATE LIEU_TRAVAIL SET LT_CODE = '73282932000075' WHERE LT_ID = %2",
     "S21.G00.85.001", "SELECT %2"},
    // A slip whose contract link individual contributions name declares
    // their sum: an aggregated contribution changed puts it off its total.
    {"bordereau hors de son total",
     "SELECT MIN(b.BC_ID) FROM BORDEREAU_COTISATION b JOIN DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = b.DCC_ID JOIN "
     "DECLARATION_CAISSE d ON d.DC_ID = l.DC_ID WHERE d.DSN_ID = %1 AND EXISTS (SELECT 1 FROM COTISATION_AGREGEE a "
     "WHERE a.BC_ID = b.BC_ID) AND EXISTS (SELECT 1 FROM COTISATION_PROPORTIONNELLE c WHERE c.DCC_ID = b.DCC_ID)",
     "UPDATE COTISATION_AGREGEE SET COAG_R_COT_MONTANT_SAISI = 987654.32 WHERE BC_ID = %2 ORDER BY COAG_ID LIMIT 1",
     "S21.G00.22.005", "SELECT %2"},
    // The reference of a complementary-pension affiliation is its link's:
    // a finding on it names the link, not the affiliation.
    {"référence du lien d'une retraite complémentaire",
     "SELECT MAX(a.AP_ID) FROM AFFILIATION_PREV a JOIN DECLARATION_CONTRAT dc ON dc.DECO_ID = a.DECO_ID WHERE "
     "dc.DSN_ID = %1 AND dc.DECO_B_INCLURE <> 0",
     "UPDATE DECLARATION_CONTRAT_CAISSE SET DCC_REFERENCE = 'REFERENCE-BIEN-TROP-LONGUE-POUR-SA-RUBRIQUE' WHERE "
     "DCC_ID = (SELECT DCC_ID FROM AFFILIATION_PREV WHERE AP_ID = %2)",
     "S21.G00.71.003", "SELECT DCC_ID FROM AFFILIATION_PREV WHERE AP_ID = %2"},
};

void PrintTo(const TFauteCiblee& f, std::ostream* os)
{
    *os << f.Nom;
}

class MariaDbConstatsCibles : public MariaDbControlesEssai, public ::testing::WithParamInterface<TFauteCiblee>
{ };

} // namespace

// Each finding of the stored declaration's control names the record it is
// about, so that the declaration window shows that record; the file says
// the same of it. A contract's wrongful affiliations hang from a
// complementary-pension affiliation, under which the reader takes none: the
// file holds none, and still passes.
TEST_P(MariaDbConstatsCibles, ChaqueConstatNommeSonEnregistrement)
{
    const TFauteCiblee& f = GetParam();
    const QString cible = Essai.Valeur(Requete(f.Cible, Dsn));
    ASSERT_FALSE(cible.isEmpty());
    ASSERT_NE(cible, QStringLiteral("NULL"));
    const QString segment = QString::fromUtf8(f.Segment);
    if (segment.startsWith(u"S21.G00.71.")) {
        Essai.Sql(Requete(AffiliationRetraite, Dsn, cible));
        Essai.Sql(QStringLiteral("INSERT INTO AFFIL_RETRAITE_A_TORT (AP_ID, ARAT_OPTION, ARAT_REF_ADHE_EMPLOYEUR) "
                                 "VALUES (%1, 'RETA', 'ADH1')")
                      .arg(cible));
        Essai.Definir(segment, QStringLiteral("Référence du contrat"), QStringLiteral("O"), QStringLiteral("X"),
                      QString(), 1, 30);
    }
    Essai.Sql(Requete(f.Plantage, Dsn, cible));
    const QString attendue = Essai.Valeur(Requete(f.Attendue, Dsn, cible));
    ASSERT_FALSE(attendue.isEmpty());
    if (segment.startsWith(u"S21.G00.71.")) {
        ASSERT_NE(attendue, cible) << "l'affiliation et son lien ont le même id : le cas ne distinguerait rien";
    }

    const QList<TMessageControle> stockes = TControleurDsn(Essai.Acces).Controler(Dsn);
    QStringList cibles;
    for (const TMessageControle& m : stockes)
        if (m.Segment == segment)
            cibles.append(QString::number(m.CibleId));
    cibles.removeDuplicates();
    EXPECT_EQ(cibles, QStringList{attendue}) << Constats(stockes).join(u'\n').toStdString();
    // What the control stored is what the window reads.
    EXPECT_EQ(Essai.Sql(QStringLiteral("SELECT DISTINCT RC_CIBLE_ID FROM RESULTAT_CTRL WHERE DSN_ID = %1 AND "
                                       "RC_SEGMENT = '%2'")
                            .arg(Dsn)
                            .arg(segment)),
              QStringList{attendue});

    QStringList propres;
    const QStringList fichier = Constats(ControlerFichier(propres));
    EXPECT_EQ(propres, QStringList()) << "le fichier généré a une faute de forme";
    EXPECT_EQ(Constats(stockes), fichier);
}

INSTANTIATE_TEST_SUITE_P(Fautes, MariaDbConstatsCibles, ::testing::ValuesIn(FautesCiblees),
                         TDeclarationDsnEssai::NomCas<TFauteCiblee>);
