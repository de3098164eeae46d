// The stand-in's data-access service on the private MariaDB server, reached
// as the program reaches it: through the service proxy and the bridge.
#include "bridge/flux/CTRightException.h"
#include "data/database/QELFichierStructure.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/engines/mysql/QELStructureBase.h"
#include "dsn/bridge/proxies/ServicesDsn.h"
#include "dsn/bridge/standin/donnees/BaseDsnStandin.h"
#include "dsn/bridge/tests/ComposantDsnEssai.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/data/ConnexionMariaDb.h"
#include "testsupport/data/StructureMariaDb.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUuid>

#include <functional>
#include <thread>

using namespace NetQelDsn;

namespace {

// The path starts from the source tree, so the sources must be present when the tests run. Nom is
// read as Latin-1, which suits plain ASCII file names only.
QString FichierBase(const char* Nom)
{
    return qeltest::RepertoireSource() + QStringLiteral("/console/base/") + QLatin1StringView(Nom);
}

// The DSN base as the first structure file declared it.
const char* const StructureVersion1 = "#STRUCTURE - VERSION:1\n"
                                      "PARAMETRE;PAR_SECTION;VARCHAR;100;O;O;\"\"\n"
                                      "PARAMETRE;PAR_ENTREE;VARCHAR;100;O;O;\"\"\n"
                                      "PARAMETRE;PAR_VAL;VARCHAR;255;O;N;\"\"\n"
                                      "DECLARATION_CAISSE;DC_ID;AUTOINC;4;N;O;\n"
                                      "DECLARATION_CAISSE;DC_LIBELLE;VARCHAR;255;O;N;\"\"\n"
                                      "VERSEMENT_OPS;VO_ID;AUTOINC;4;N;O;\n"
                                      "VERSEMENT_OPS;DC_ID;INTEGER;4;N;N;0\n"
                                      "VERSEMENT_OPS;VO_DATE_PAIMENT;VARCHAR;14;O;N;\"\"\n"
                                      "VERSEMENT_OPS;VO_R_MONTANT_SAISI;DECIMAL;8;N;N;0\n"
                                      "#INDEX\n"
                                      "PARAMETRE;PRIMARY;P;PAR_SECTION;A;PAR_ENTREE;A\n"
                                      "DECLARATION_CAISSE;PRIMARY;P;DC_ID;A\n"
                                      "VERSEMENT_OPS;PRIMARY;P;VO_ID;A\n"
                                      "VERSEMENT_OPS;DC_ID;I;DC_ID;A\n"
                                      "#TABLES\nPARAMETRE\nDECLARATION_CAISSE\nVERSEMENT_OPS\n";

// Each test has two databases of its own. SetUp creates Commune with its tables, while Base is
// only given a name there: the first Connecter() builds it from DSN.STRUCT. Checks go through
// Sql(), outside the service under test.
class MariaDbAccesDonneesDsn : public ComposantDsnTest
{
protected:
    void SetUp() override
    {
        ComposantDsnTest::SetUp();
        Serveur = qeltest::MariaDbServer::FromEnvironment();
        // A fatal failure here leaves SetUp at once and keeps the test body from running; TearDown
        // still runs.
        ASSERT_TRUE(Serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        Commune = Serveur.CreateScratchDatabase(QStringLiteral("dsncommun"));
        // Id128 gives 32 hexadecimal digits without braces or dashes, so the ten kept can stand in
        // a database name without quoting, and runs sharing a server do not meet on the same base.
        const QString suffixe = QUuid::createUuid().toString(QUuid::Id128).left(10);
        Base = QStringLiteral("dsn_t") + suffixe;
        qeltest::ReglerConnexion(Cnx, Serveur);
        // The common base needs its tables before any connection: CreerConnexionMySqlCommunStd is
        // given no structure file, unlike the call that opens the DSN base.
        QELStructureBase::CreerOuCompleterFichier(Cnx, Commune, FichierBase("DB_C_PAIEQEL.STRUCT"));
        // QTemporaryFile has a file name only once it has been opened, and Connecter() passes that
        // name on.
        ASSERT_TRUE(Ini.open());
        Ini.write("2\r\n");
        // The text must leave Qt's buffer now, because the file stays open here while other code
        // may open it by name.
        Ini.flush();
    }
    void TearDown() override
    {
        Serveur.DropDatabase(Commune);
        // ConnexionRefuseeSansLeMotDePasse never builds Base, so this drop also has to cope with a
        // database that was never created.
        Serveur.DropDatabase(Base);
        ComposantDsnTest::TearDown();
    }

    QString Adresse() const { return Serveur.Host + u':' + QString::number(Serveur.Port); }

    // Opens the common base first, then the DSN base, which is created or brought up to DSN.STRUCT
    // on the way. An empty BaseDsn stands for the fixture's Base. Each call returns a separate
    // service object owned by the caller, who ends it with Deconnecter().
    std::unique_ptr<MetierPaieAccesDonneesCT> Connecter(const QString& BaseDsn = {})
    {
        auto acces = std::make_unique<MetierPaieAccesDonneesCT>();
        acces->CreerConnexionMySqlCommunStd(Adresse(), Commune, Serveur.User, Serveur.Password);
        acces->CreerConnexionMySqlDossier(Adresse(), BaseDsn.isEmpty() ? Base : BaseDsn, Serveur.User, Serveur.Password,
                                          Ini.fileName(), FichierBase("DSN.STRUCT"));
        return acces;
    }

    // Runs on the mariadb client, not on the service's connection, so it sees only what another
    // session can see. Each row comes back as one string with its columns joined by '|' and a null
    // written NULL, as in "100|NULL".
    QStringList Sql(const QString& Requete) { return qeltest::LignesSqlMariaDb(Serveur, Base, Requete); }

    qeltest::MariaDbServer Serveur;
    QString Commune;
    QString Base;
    // Used by the fixture and the tests to build structures directly; the service opens its own
    // connections.
    TQELConnexionMySQL Cnx;
    // Kept as a member because the file is deleted with the object, and its name must stay valid
    // for every Connecter() of the test.
    QTemporaryFile Ini;
};

} // namespace

// A new base and a base of the first file both become the file; the rows of
// the older one are kept; a base already at the file's version is only read.
TEST_F(MariaDbAccesDonneesDsn, LaBaseEstCelleDuFichier)
{
    // These lines are the reference for both the new base and the converted one.
    const QStringList fichier = QELFichierStructure::ChargerFichier(FichierBase("DSN.STRUCT"));
    // Base does not exist yet, so this connection has to create it in full.
    Connecter()->Deconnecter();
    QStringList ecarts = qeltest::EcartsStructure(Serveur, Base, fichier);
    EXPECT_TRUE(ecarts.isEmpty()) << ecarts.join(u'\n').toStdString();
    EXPECT_EQ(Sql(QStringLiteral("SELECT PAR_VAL FROM PARAMETRE WHERE PAR_SECTION = 'VERSION'")),
              QStringList{QStringLiteral("2")});

    // The old structure must be built under the same name, so the base made above goes first.
    Serveur.DropDatabase(Base);
    QELStructureBase::CreerOuCompleter(Cnx, Base, QString::fromLatin1(StructureVersion1).split(u'\n'));
    // 2147483647 is the largest signed 32-bit value, the top of the 4-byte ids declared by the
    // first structure. It must come through the widening of the column unchanged.
    Sql(QStringLiteral("INSERT INTO DECLARATION_CAISSE (DC_ID, DC_LIBELLE) VALUES (2147483647, 'URSSAF')"));
    Sql(QStringLiteral("INSERT INTO VERSEMENT_OPS (DC_ID, VO_DATE_PAIMENT, VO_R_MONTANT_SAISI) VALUES (2147483647, "
                       "'20240315', 12.5)"));
    Connecter()->Deconnecter();
    ecarts = qeltest::EcartsStructure(Serveur, Base, fichier);
    EXPECT_TRUE(ecarts.isEmpty()) << ecarts.join(u'\n').toStdString();
    // Joining on DC_ID shows that the two rows were kept and still refer to each other, with the
    // text date and the decimal amount intact.
    EXPECT_EQ(Sql(QStringLiteral("SELECT DC_LIBELLE, VO_DATE_PAIMENT, VO_R_MONTANT_SAISI FROM VERSEMENT_OPS JOIN "
                                 "DECLARATION_CAISSE USING (DC_ID)")),
              QStringList{QStringLiteral("URSSAF|20240315|12.5")});
    // Ids above 32 bits now fit.
    Sql(QStringLiteral("INSERT INTO DECLARATION_CAISSE (DC_ID) VALUES (8589934593)"));

    // The base is now at the file's version, so the next connection must not rebuild anything. A
    // table removed by hand makes this visible: had the structure been applied again, it would be
    // back.
    Sql(QStringLiteral("DROP TABLE RESULTAT_CTRL"));
    Connecter()->Deconnecter();
    EXPECT_TRUE(Sql(QStringLiteral("SHOW TABLES LIKE 'resultat_ctrl'")).isEmpty());
}

// Saves give ids, read back whole; an entered amount cleared is NULL, and a
// save without copying the entered values keeps them.
TEST_F(MariaDbAccesDonneesDsn, SauverEtRelire)
{
    auto acces = Connecter();
    Dsn d;
    d.DateMois.Set(QStringLiteral("20240301"));
    const qint64 dsnId = acces->SauverDsn(&d)->Id();
    EXPECT_GT(dsnId, 0);

    // The entered amount is typed text, with a space between thousands and a decimal comma. "1
    // 234,5" must be stored as 1234.5, and NetVerse() must then prefer it to the calculated 100.
    Versement v;
    v.DsnId.Set(dsnId);
    v.NetVerseCalc.Set(100.0);
    v.NetVerseSaisi.Set(QStringLiteral("1 234,5"));
    v.Numero.Set(3);
    const std::unique_ptr<Versement> stocke = acces->SauverVersement(&v, true);
    const qint64 versementId = stocke->Id();
    EXPECT_GT(versementId, 0);
    EXPECT_EQ(stocke->NetVerse(), 1234.5);
    const QString ligne = QStringLiteral("SELECT VER_R_NET_VERSE_CALC, VER_R_NET_VERSE_SAISI FROM VERSEMENT WHERE "
                                         "VER_ID = %1")
                              .arg(versementId);
    EXPECT_EQ(Sql(ligne), QStringList{QStringLiteral("100|1234.5")});

    // The first save gave its id to the returned object. Setting it on v makes the next saves
    // update that row instead of adding one, which the count of 1 further down confirms.
    v.Id.Set(versementId);
    // Empty text means the amount was cleared. It must be stored as NULL and not 0, or NetVerse()
    // would no longer fall back on the calculated amount.
    v.NetVerseSaisi.Set(QString());
    (void)acces->SauverVersement(&v, true);
    EXPECT_EQ(Sql(ligne), QStringList{QStringLiteral("100|NULL")});
    // With false as second argument the 7 must be ignored: the column keeps the NULL of the
    // previous save.
    v.NetVerseSaisi.Set(QStringLiteral("7"));
    (void)acces->SauverVersement(&v, false);
    EXPECT_EQ(Sql(ligne), QStringList{QStringLiteral("100|NULL")});

    // The service holds the list it has read: this call loads it, and the count and the access by
    // index work on it. The later call for dsnId + 1 replaces it with an empty one.
    acces->RecupVersementsParDsnId(dsnId);
    ASSERT_EQ(acces->CompterVersementsParDsnId(), 1);
    const std::unique_ptr<Versement> lu = acces->RecupVersementsParDsnIdParIndex(0);
    EXPECT_EQ(lu->Numero(), 3);
    // No entered amount is left, so the calculated 100 is returned.
    EXPECT_EQ(lu->NetVerse(), 100.0);
    acces->RecupVersementsParDsnId(dsnId + 1);
    EXPECT_EQ(acces->CompterVersementsParDsnId(), 0);

    Salarie s;
    s.Code.Set(QStringLiteral("O'Brien \"1\""));
    s.LibNaissance.Set(QStringLiteral("Cork"));
    (void)acces->SauverSalarie(&s);
    const std::unique_ptr<Salarie> trouve = acces->RecupSalarieParIndex(QStringLiteral("O'Brien \"1\""));
    ASSERT_NE(trouve, nullptr);
    EXPECT_EQ(trouve->LibNaissance(), u"Cork");
    // Spliced into the statement, this text would make the condition true for every row; taken as
    // a plain value it matches none. A missing row is reported as a null pointer, not an
    // exception.
    EXPECT_EQ(acces->RecupSalarieParIndex(QStringLiteral("' OR '1'='1")), nullptr);
    EXPECT_EQ(acces->RecupDsn(dsnId + 1000), nullptr);
    acces->Deconnecter();
}

// A key read holding quotes, backslashes or wildcards finds exactly the row
// of that key: the value is bound, never read as part of the statement.
TEST_F(MariaDbAccesDonneesDsn, UneCleLueEstPriseTelleQuelle)
{
    auto acces = Connecter();
    // After the C++ escapes, the first code ends in one backslash, the second starts with one, and
    // the third holds two in a row.
    const QString codes[] = {QStringLiteral("D'Arc \\"), QStringLiteral("\\' OR '1'='1"), QStringLiteral("a\\\\b"),
                             QStringLiteral("100%"),     QStringLiteral("a_b"),           QStringLiteral("x\"y")};
    // All the rows are stored before the first read, so a loose comparison could land on a
    // neighbour. The birthplace repeats the code and so tells which row was really found.
    for (const QString& code : codes) {
        Salarie s;
        s.Code.Set(code);
        s.LibNaissance.Set(QStringLiteral("né ") + code);
        (void)acces->SauverSalarie(&s);
    }
    for (const QString& code : codes) {
        const std::unique_ptr<Salarie> trouve = acces->RecupSalarieParIndex(code);
        ASSERT_NE(trouve, nullptr) << code.toStdString();
        EXPECT_EQ(trouve->LibNaissance(), QStringLiteral("né ") + code) << code.toStdString();
    }
    // Each value is one that a misread key could match: "axb" fits a_b if the underscore is a
    // wildcard, "a\b" is the double backslash with one level of escaping lost, and "%" would fit
    // everything.
    for (const char* absent : {"D'Arc ", "\\", "100", "axb", "a\\b", "%"})
        EXPECT_EQ(acces->RecupSalarieParIndex(QString::fromUtf8(absent)), nullptr) << absent;
    acces->Deconnecter();
}

// Each deletion takes the rows it owns and nothing of another DSN: two DSNs
// with the same rows (ids 101... and 201...), counted by the mariadb client.
TEST_F(MariaDbAccesDonneesDsn, SuppressionsEnCascade)
{
    auto acces = Connecter();
    // (table, id column, parent column, parent table's row kind), parents first.
    const struct
    {
        const char* Table;
        const char* Id;
        const char* Parent;
    } lignes[] = {
        {"VERSEMENT", "VER_ID", "DSN_ID"},
        {"REMUNERATION", "REM_ID", "VER_ID"},
        {"ACTIVITE", "ACT_ID", "REM_ID"},
        {"BASE_ASSUJETTIE", "BA_ID", "VER_ID"},
        {"COTISATION_PROPORTIONNELLE", "CP_ID", "BA_ID"},
        {"DECLARATION_CAISSE", "DC_ID", "DSN_ID"},
        {"VERSEMENT_OPS", "VO_ID", "DC_ID"},
        {"COMPOSANT_VERSEMENT", "CV_ID", "VO_ID"},
        {"DECLARATION_CONTRAT_CAISSE", "DCC_ID", "DC_ID"},
        {"AFFILIATION_PREV", "AP_ID", "DCC_ID"},
        {"BORDEREAU_COTISATION", "BC_ID", "DCC_ID"},
        {"COTISATION_AGREGEE", "COAG_ID", "BC_ID"},
        {"BENEFICIAIRE_HONORAIRE", "BH_ID", "DSN_ID"},
        {"HONORAIRE", "HON_ID", "BH_ID"},
        {"DECLARATION_CONTRAT", "DECO_ID", "DSN_ID"},
        {"LISTE_DECLARATION_MODIF_CONTRAT", "LDMC_ID", "DECO_ID"},
        {"DECLARATION_ARRET_TRAVAIL", "DAT_ID", "DSN_ID"},
        {"TEMPS_PARTIEL_THERA", "TPT_ID", "DAT_ID"},
    };
    // One client call fills the two DSNs, one reads every count.
    const auto peupler = [&] {
        QStringList sql;
        // Rows go in reverse table order, children before the parents they point to; the inserts
        // below follow the table order for the same reason.
        for (auto it = std::rbegin(lignes); it != std::rend(lignes); ++it)
            sql.append(QStringLiteral("DELETE FROM %1").arg(QLatin1StringView(it->Table)));
        sql.append(QStringLiteral("DELETE FROM DSN"));
        sql.append(QStringLiteral("INSERT INTO DSN (DSN_ID) VALUES (1), (2)"));
        for (const auto& l : lignes)
            for (int dsn : {1, 2}) {
                // Tables directly under DSN hold 1 or 2 as parent. The others hold the parent
                // row's id, which equals their own since all rows of a DSN share one number: for
                // DSN 2, REMUNERATION 201 points to VERSEMENT 201.
                const bool dsnParent = QLatin1StringView(l.Parent) == QLatin1StringView("DSN_ID");
                sql.append(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)")
                               .arg(QLatin1StringView(l.Table), QLatin1StringView(l.Id), QLatin1StringView(l.Parent))
                               .arg(dsn * 100 + 1)
                               .arg(dsnParent ? dsn : dsn * 100 + 1));
            }
        // Each individual contribution also names its DSN's link.
        sql.append(QStringLiteral("UPDATE COTISATION_PROPORTIONNELLE SET DCC_ID = CP_ID"));
        Sql(sql.join(QStringLiteral("; ")));
    };
    // Gives one line per table and DSN, such as "ACTIVITE|1|0". The expected list is built in the
    // same order, table then DSN, because the two are compared position by position.
    const auto restes = [&] {
        QStringList sql;
        for (const auto& l : lignes)
            for (int dsn : {1, 2})
                sql.append(QStringLiteral("SELECT '%1', %2, COUNT(*) FROM %1 WHERE %3 = %4")
                               .arg(QLatin1StringView(l.Table))
                               .arg(dsn)
                               .arg(QLatin1StringView(l.Id))
                               .arg(dsn * 100 + 1));
        return Sql(sql.join(QStringLiteral(" UNION ALL ")));
    };
    // Deleting a declared body also removes the individual contributions and slips tied to its
    // link, whereas deleting the link alone leaves both in place.
    const struct
    {
        const char* Nom;
        std::function<void()> Supprimer;
        // Tables whose row of DSN 1 must be gone. An empty set stands for all of them, together
        // with the DSN row itself.
        QSet<QString> Vides;
    } cas[] = {
        {"DSN", [&] { (void)acces->SupprimerDsn(1); }, {}},
        {"versement",
         [&] { (void)acces->SupprimerVersement(101); },
         {"VERSEMENT", "REMUNERATION", "ACTIVITE", "BASE_ASSUJETTIE", "COTISATION_PROPORTIONNELLE"}},
        {"organisme déclaré",
         [&] { (void)acces->SupprimerDeclarationCaisse(101); },
         {"DECLARATION_CAISSE", "VERSEMENT_OPS", "COMPOSANT_VERSEMENT", "DECLARATION_CONTRAT_CAISSE",
          "AFFILIATION_PREV", "COTISATION_PROPORTIONNELLE", "BORDEREAU_COTISATION", "COTISATION_AGREGEE"}},
        {"lien déclaré seul",
         [&] { (void)acces->SupprimerDeclarationContratCaisse(101); },
         {"DECLARATION_CONTRAT_CAISSE", "AFFILIATION_PREV"}},
        {"bordereau",
         [&] { (void)acces->SupprimerBordereauCotisation(101); },
         {"BORDEREAU_COTISATION", "COTISATION_AGREGEE"}},
        {"bénéficiaire",
         [&] { (void)acces->SupprimerBeneficiaireHonoraire(101); },
         {"BENEFICIAIRE_HONORAIRE", "HONORAIRE"}},
        {"arrêt",
         [&] { (void)acces->SupprimerDeclarationArretTravail(101); },
         {"DECLARATION_ARRET_TRAVAIL", "TEMPS_PARTIEL_THERA"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Refilled before each case, so no case depends on what the one before it removed.
        peupler();
        c.Supprimer();
        const bool toutes = c.Vides.isEmpty();
        QStringList attendu;
        for (const auto& l : lignes) {
            const bool vide = toutes || c.Vides.contains(QLatin1StringView(l.Table));
            // For the payment case this expects "ACTIVITE|1|0" but "HONORAIRE|1|1"; the line for
            // DSN 2 always expects its row to remain.
            attendu.append(QStringLiteral("%1|1|%2").arg(QLatin1StringView(l.Table), vide ? u"0" : u"1"));
            attendu.append(QStringLiteral("%1|2|1").arg(QLatin1StringView(l.Table)));
        }
        EXPECT_EQ(restes(), attendu);
        // DSN is not in the table list, so its rows are checked apart: only the first case may
        // remove number 1.
        EXPECT_EQ(Sql(QStringLiteral("SELECT GROUP_CONCAT(DSN_ID ORDER BY DSN_ID) FROM DSN")),
                  QStringList{toutes ? QStringLiteral("2") : QStringLiteral("1,2")});
    }
    acces->Deconnecter();
}

// Two sessions taking order numbers at once never get the same one.
TEST_F(MariaDbAccesDonneesDsn, NumerosOrdreUniques)
{
    // The two services connect one after the other, so the base is already built when the threads
    // start and only the numbering is contested.
    auto a = Connecter();
    auto b = Connecter();
    // Each thread has its own list and error text, so no lock is needed as long as they are read
    // after the joins.
    QStringList numerosA, numerosB;
    QString erreurA, erreurB;
    const auto prendre = [](MetierPaieAccesDonneesCT& S, QStringList& Numeros, QString& Erreur) {
        // An exception leaving a thread's function would end the whole program, so its text is
        // carried back and checked in the main thread.
        try {
            for (int i = 0; i < 20; ++i)
                Numeros.append(S.CreerNumeroOrdreDsn());
        } catch (const std::exception& e) {
            Erreur = QString::fromUtf8(e.what());
        }
    };
    std::thread ta([&] { prendre(*a, numerosA, erreurA); });
    std::thread tb([&] { prendre(*b, numerosB, erreurB); });
    ta.join();
    tb.join();
    EXPECT_EQ(erreurA, QString());
    EXPECT_EQ(erreurB, QString());
    // A set drops duplicates: 20 numbers from each session give 40 entries only if none was handed
    // out twice.
    QSet<QString> tous(numerosA.begin(), numerosA.end());
    tous.unite(QSet<QString>(numerosB.begin(), numerosB.end()));
    EXPECT_EQ(tous.size(), 40);
    // Numbering starts at 1 in a new base and leaves no gap, whichever session took each number.
    for (int n = 1; n <= 40; ++n)
        EXPECT_TRUE(tous.contains(QString::number(n))) << n;
    a->Deconnecter();
    b->Deconnecter();
}

// A refused login raises the server's refusal without the password.
TEST_F(MariaDbAccesDonneesDsn, ConnexionRefuseeSansLeMotDePasse)
{
    // Connecter() cannot serve here, since the login has to fail on the very first connection.
    MetierPaieAccesDonneesCT acces;
    const QString faux = QStringLiteral("MotDePasse-Faux-9731");
    try {
        acces.CreerConnexionMySqlCommunStd(Adresse(), Commune, Serveur.User, faux);
        ADD_FAILURE() << "connexion acceptée";
    } catch (const ECTRightException& e) {
        EXPECT_FALSE(e.Message().contains(faux)) << e.Message().toStdString();
        // 1045 is the server's code for access denied; finding it shows that the server itself
        // refused, and not some earlier failure.
        EXPECT_TRUE(e.Message().contains(u"1045")) << e.Message().toStdString();
    }
}
