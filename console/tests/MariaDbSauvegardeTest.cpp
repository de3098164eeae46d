// The backup archive of a client file on the demo firm, through the
// console's facade and the stand-in's SQL maintenance service, checked from
// outside: unzip lists and extracts the members, gunzip and the mariadb
// client load the dumps into fresh bases compared with CHECKSUM TABLE, 7z
// tells which entries are encrypted.
#include "console/gestion/Sauvegarde.h"
#include "console/tests/DemoConsoleMariaDb.h"
#include "demo/generateur/PartieDsnDemo.h"
#include "foundation/files/QELChemin.h"
#include "testsupport/OutilsProcessus.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

struct TCasNom
{
    const char* Cas;
    QString Nom;
    QString Chemin;
    QString Attendu;
};

} // namespace

TEST(Sauvegarde, ConstruireNomSauvegarde)
{
    const TCasNom cas[] = {
        {"suffixe ajouté", u"X"_s, u"/b/ABC.aps"_s, u"/b/ABC-X.aps"_s},
        {"suffixe remplacé, blancs ôtés", u"  Y \t"_s, u"/b/ABC-X.aps"_s, u"/b/ABC-Y.aps"_s},
        {"suffixe retiré", QString(), u"/b/ABC-X.aps"_s, u"/b/ABC.aps"_s},
        {"nom vide sans suffixe", QString(), u"/b/ABC.aps"_s, u"/b/ABC.aps"_s},
        {"autre extension", u"X"_s, u"/b/ABC.zip"_s, u"/b/ABC.zip"_s},
        {"code avec tiret", u"X"_s, u"/b/AB-1.aps"_s, u"/b/AB-X.aps"_s},
        {"blancs seuls", u"   "_s, u"/b/ABC-X.aps"_s, u"/b/ABC.aps"_s},
        {"extension en majuscules", u"X"_s, u"/b/ABC.APS"_s, u"/b/ABC.APS"_s},
        {"dossier racine", u"X"_s, u"/ABC.aps"_s, u"/ABC-X.aps"_s},
        {"tiret dans le dossier", u"X"_s, u"/b-c/ABC.aps"_s, u"/b-c/ABC-X.aps"_s},
        {"sans dossier", u"X"_s, u"ABC.aps"_s, u"ABC-X.aps"_s},
    };
    for (const TCasNom& c : cas) {
        SCOPED_TRACE(c.Cas);
        EXPECT_EQ(TSauve::ConstruireNomSauvegarde(c.Nom, c.Chemin), c.Attendu);
    }
}

namespace {

class MariaDbSauvegarde : public qeltest::DemoConsoleMariaDb
{
protected:
    void SetUp() override
    {
        DemoConsoleMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Sortie.isValid());
        ReglerAnnuaire(ReglagesAnnuaire::ValeurPrefixeBases, Prefixe.toLower());
        // DOS001 with a DSN base, DOS002 without.
        TOptionsDemo o;
        o.NbDossiers = 3;
        o.NbDossiersPaie = 2;
        o.NbPeriodes = 2;
        o.MotDePasseCollaborateurs = MdpCollab;
        o.MotDePasseSysteme = MdpSysteme;
        o.Prefixe = Prefixe;
        o.DossierStructures = qeltest::RepertoireSource() + u"/console/base"_s;
        TGenerateurDemo g(o);
        g.Ajouter(std::make_unique<TPartieAnnuaireDemo>());
        g.Ajouter(std::make_unique<TPartiePaieDemo>());
        g.Ajouter(std::make_unique<TPartieDsnDemo>());
        g.Executer(Cnx);
        BaseAnnuaire = TPartieAnnuaireDemo::NomBase(o);
        ASSERT_TRUE(Facade().Connecter(u"C1"_s, MdpCollab, AdresseServeur, BaseAnnuaire));
        Facade().SetCodeCabinetEnCours(u"CAB1"_s);
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
        for (const TypeIDossier& d : Facade().GetDossiersAutorises())
            AdrIds[d.Code] = d.AdrId.toInt();
        ASSERT_TRUE(AdrIds.contains(u"DOS001"_s) && AdrIds.contains(u"DOS002"_s));
    }

    QString Base(const QString& Nom) const { return (Prefixe + Nom).toLower(); }
    QString Archive(const QString& Nom) const { return Sortie.filePath(Nom); }

    // The member names of the archive, in their order (unzip -Z1).
    QStringList Membres(const QString& Fichier)
    {
        return QString::fromUtf8(qeltest::ExecuterCommande(u"unzip"_s, {u"-Z1"_s, Fichier}))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    QByteArray Membre(const QString& Fichier, const QString& Nom)
    {
        return qeltest::ExecuterCommande(u"unzip"_s, {u"-p"_s, Fichier, Nom});
    }
    // The tables of Base with their checksums, "table|checksum".
    QStringList Sommes(const QString& NomBase)
    {
        QStringList r;
        for (const QString& t : Sql(u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' "
                                    "ORDER BY TABLE_NAME"_s.arg(NomBase)))
            r << t + u'|' + Sql(u"CHECKSUM TABLE `%1`.`%2`"_s.arg(NomBase, t)).value(0).section(u'\t', 1);
        return r;
    }
    // The dump member loaded by gunzip and the mariadb client into a fresh
    // base, whose tables are then compared with those of Origine.
    void ComparerDump(const QString& Fichier, const QString& NomMembre, const QString& Origine)
    {
        const QString sql = Sortie.filePath(NomMembre + u".sql"_s);
        QFile f(sql);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qeltest::ExecuterCommande(u"gunzip"_s, {u"-c"_s}, Membre(Fichier, NomMembre)));
        f.close();
        const QString copie = Base(u"copie_"_s + QString::number(++NbCopies));
        Cnx.Executer(u"CREATE DATABASE `%1`"_s.arg(copie));
        const qeltest::TResultatClient r = qeltest::ExecuterClientMariaDb(
            Serveur, u"mariadb"_s,
            {u"--default-character-set=utf8mb4"_s, u"--database="_s + copie, u"--execute=source "_s + sql});
        ASSERT_EQ(r.Code, 0) << r.Erreurs.toStdString();
        const QStringList attendu = Sommes(Origine);
        EXPECT_GT(attendu.size(), 3);
        EXPECT_EQ(Sommes(copie), attendu);
    }
    // The lines of the version member, without its byte-order mark and line
    // ends (which are checked).
    QStringList LignesVersion(const QString& Fichier, const QString& Code)
    {
        const QByteArray octets = Membre(Fichier, u"version_"_s + Code + u".ver"_s);
        EXPECT_TRUE(octets.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(octets.endsWith("\r\n"));
        EXPECT_EQ(octets.count("\n"), octets.count("\r\n"));
        QStringList lignes = QString::fromUtf8(octets.mid(3)).split(u"\r\n"_s);
        lignes.removeLast();
        return lignes;
    }

    QTemporaryDir Sortie;
    QMap<QString, int> AdrIds;
    int NbCopies = 0;
};

} // namespace

TEST_F(MariaDbSauvegarde, ArchiveAvecEtSansBaseDsn)
{
    struct TCas
    {
        QString Code;
        bool AvecDsn;
    };
    for (const TCas& c : {TCas{u"DOS001"_s, true}, TCas{u"DOS002"_s, false}}) {
        SCOPED_TRACE(c.Code.toStdString());
        TSauve sv;
        const QString aps = Archive(c.Code + u".aps"_s);
        ASSERT_TRUE(sv.CreerFichierAps(c.Code, aps, AdrIds[c.Code]));
        EXPECT_FALSE(sv.RepertoireTravail().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(sv.RepertoireTravail())) << "dossier de travail laissé";

        QStringList attendus{u"paie_"_s + c.Code + u".sql.gz"_s};
        if (c.AvecDsn)
            attendus << u"dsn_"_s + c.Code + u".sql.gz"_s;
        attendus << c.Code + u".svd"_s << u"version_"_s + c.Code + u".ver"_s;
        EXPECT_EQ(Membres(aps), attendus);
        // Every entry deflated, none encrypted (unzip -Z -v).
        const QString details = QString::fromUtf8(qeltest::ExecuterCommande(u"unzip"_s, {u"-Zv"_s, aps}));
        EXPECT_EQ(details.count(QRegularExpression(u"compression method: +deflated"_s)), attendus.size());
        EXPECT_EQ(details.count(QRegularExpression(u"file security status: +not encrypted"_s)), attendus.size());

        ComparerDump(aps, attendus[0], Base(u"paie_"_s + c.Code));
        if (c.AvecDsn)
            ComparerDump(aps, attendus[1], Base(u"dsn_"_s + c.Code));

        const QStringList lignes = LignesVersion(aps, c.Code);
        QStringList cles;
        for (const QString& l : lignes)
            cles << l.section(u'=', 0, 0);
        QStringList clesAttendues{u"BASE_PAIE"_s, u"BASE_ZOVIVIVAZUD"_s, u"BASE_C_PAIEQEL"_s, u"BASE_SAUVEGARDE"_s,
                                  u"VERSION_EXE"_s, u"VERSION_ORSACLIENTCOM"_s, u"DOSSIER_SIREN"_s};
        if (c.AvecDsn)
            clesAttendues.prepend(u"BASE_DSN"_s);
        EXPECT_EQ(cles, clesAttendues);
        auto valeur = [&](const QString& Cle) {
            return lignes.filter(QRegularExpression(u"^"_s + Cle + u"="_s)).value(0).section(u'=', 1);
        };
        const QString versionBase =
            u"SELECT PAR_VAL FROM `%1`.PARAMETRE WHERE PAR_SECTION = 'VERSION' AND PAR_ENTREE = 'VERSION_BASE'"_s;
        EXPECT_EQ(valeur(u"BASE_PAIE"_s), Sql(versionBase.arg(Base(u"paie_"_s + c.Code))).value(0));
        EXPECT_EQ(valeur(u"BASE_ZOVIVIVAZUD"_s), Sql(versionBase.arg(Base(u"c_zovivivazud_paie"_s))).value(0));
        EXPECT_EQ(valeur(u"BASE_C_PAIEQEL"_s), Sql(versionBase.arg(Base(u"c_paieqel"_s))).value(0));
        if (c.AvecDsn)
            EXPECT_EQ(valeur(u"BASE_DSN"_s), Sql(versionBase.arg(Base(u"dsn_"_s + c.Code))).value(0));
        EXPECT_TRUE(QRegularExpression(u"^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"_s)
                        .match(valeur(u"BASE_SAUVEGARDE"_s))
                        .hasMatch())
            << valeur(u"BASE_SAUVEGARDE"_s).toStdString();
        EXPECT_EQ(valeur(u"VERSION_EXE"_s), u"1.0.0.0"_s);
        EXPECT_EQ(valeur(u"VERSION_ORSACLIENTCOM"_s), u"1.0.0.0"_s);
        EXPECT_EQ(valeur(u"DOSSIER_SIREN"_s),
                  Sql(u"SELECT ETAB_SIREN FROM `%1`.ETABLISSEMENT LIMIT 1"_s.arg(Base(u"paie_"_s + c.Code))).value(0));

        // The progress rows: the header of the twenty-one columns, one line
        // per row of the file in the supervisor base.
        const QString svd = QString::fromUtf8(Membre(aps, c.Code + u".svd"_s).mid(3));
        const QStringList lignesSvd = svd.split(u"\r\n"_s, Qt::SkipEmptyParts);
        EXPECT_TRUE(lignesSvd.value(0).startsWith(u"\"AD_PERIODE\";\"AD_ETAT_PERIODE\";"_s));
        EXPECT_TRUE(lignesSvd.value(0).endsWith(u";\"AD_B_EN_COURS\""_s));
        EXPECT_EQ(lignesSvd.value(0).count(u';'), 20);
        EXPECT_EQ(lignesSvd.size() - 2, Sql(u"SELECT COUNT(*) FROM `%1`.AVANCEMENT_DOSSIER WHERE ADR_ID = %2"_s.arg(
                                                Base(u"c_zovivivazud_paie"_s))
                                                .arg(AdrIds[c.Code]))
                                            .value(0)
                                            .toInt());
    }
}

// The version member without SIREN when the payroll base has no
// establishment; the progress rows written the same whatever the locale.
TEST_F(MariaDbSauvegarde, SansEtablissementEtQuelQueSoitLaLangue)
{
    Sql(u"DELETE FROM `%1`.ETABLISSEMENT"_s.arg(Base(u"paie_dos002"_s)));
    // A comment holding separators, quotes and a backslash; a decimal
    // counter is not needed (the columns are whole numbers).
    Sql(u"UPDATE `%1`.AVANCEMENT_DOSSIER SET AD_COMMENTAIRE = 'l''été; \"dit\" \\\\ fin' WHERE ADR_ID = %2"_s
            .arg(Base(u"c_zovivivazud_paie"_s))
            .arg(AdrIds[u"DOS002"_s]));
    const QLocale avant;
    const auto remettre = qScopeGuard([&] { QLocale::setDefault(avant); });
    QList<QByteArray> svd;
    for (const QLocale& langue : {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(langue.name().toStdString());
        QLocale::setDefault(langue);
        TSauve sv;
        const QString aps = Archive(u"DOS002-"_s + langue.name() + u".aps"_s);
        ASSERT_TRUE(sv.CreerFichierAps(u"DOS002"_s, aps, AdrIds[u"DOS002"_s]));
        const QStringList lignes = LignesVersion(aps, u"DOS002"_s);
        EXPECT_TRUE(lignes.filter(u"DOSSIER_SIREN"_s).isEmpty());
        EXPECT_TRUE(lignes.filter(u"BASE_DSN"_s).isEmpty());
        svd << Membre(aps, u"DOS002.svd"_s);
    }
    ASSERT_EQ(svd.size(), 2);
    EXPECT_EQ(svd[0], svd[1]);
    EXPECT_TRUE(svd[0].contains("\"l'\xC3\xA9t\xC3\xA9; \"\"dit\"\" \\ fin\"")) << svd[0].toStdString();
}

TEST_F(MariaDbSauvegarde, MotDePasseChiffreChaqueEntree)
{
    TSauve sv;
    sv.FMotDePasse = u"Assist-Pw #1 \"é\""_s;
    QStringList suivis;
    sv.FSurProgressionSauvegardeZipFile = [&](TEncryptedZipFile*, const QString& Nom, const TZipHeader&, qint64) {
        if (!suivis.contains(Nom))
            suivis << Nom;
    };
    const QString aps = Archive(u"DOS001.aps"_s);
    ASSERT_TRUE(sv.CreerFichierAps(u"DOS001"_s, aps, AdrIds[u"DOS001"_s]));
    EXPECT_EQ(suivis.size(), 4);
    const QString liste = QString::fromUtf8(qeltest::ExecuterCommande(u"7z"_s, {u"l"_s, u"-slt"_s, aps}));
    EXPECT_EQ(liste.count(u"\nEncrypted = +"_s), 4) << liste.toStdString();
    EXPECT_EQ(liste.count(u"\nEncrypted = -"_s), 0);
    EXPECT_EQ(liste.count(u"ZipCrypto"_s), 4);
    // unzip with another password fails, with the right one it passes.
    EXPECT_THROW(qeltest::ExecuterCommande(u"unzip"_s, {u"-tq"_s, u"-P"_s, u"autre"_s, aps}), std::runtime_error);
    EXPECT_NO_THROW(qeltest::ExecuterCommande(u"unzip"_s, {u"-tq"_s, u"-P"_s, sv.FMotDePasse, aps}));
}

// No progress row, or a dump that fails (a view over a dropped table):
// False, no archive, no work folder left; an older archive of that name
// stays as it was.
TEST_F(MariaDbSauvegarde, EchecsSansArchiveNiResteDeTravail)
{
    struct TCas
    {
        const char* Cas;
        QString Code;
        QString Preparation;
    };
    const TCas cas[] = {
        {"sans ligne d'avancement", u"DOS002"_s,
         u"DELETE FROM `%1`.AVANCEMENT_DOSSIER WHERE ADR_ID = %2"_s.arg(Base(u"c_zovivivazud_paie"_s))
             .arg(AdrIds[u"DOS002"_s])},
        {"dump en échec", u"DOS001"_s,
         u"CREATE TABLE `%1`.t_vue (x INT); CREATE VIEW `%1`.v_cassee AS SELECT x FROM `%1`.t_vue; "
         "DROP TABLE `%1`.t_vue"_s.arg(Base(u"dsn_dos001"_s))},
        {"dossier sans base de paie", u"DOS003"_s, u"SELECT 1"_s},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Cas);
        Sql(c.Preparation);
        const QString aps = Archive(c.Code + u".aps"_s);
        TSauve sv;
        EXPECT_FALSE(sv.CreerFichierAps(c.Code, aps, AdrIds.value(c.Code, 999999)));
        EXPECT_FALSE(QFileInfo::exists(aps));
        EXPECT_FALSE(sv.RepertoireTravail().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(sv.RepertoireTravail()));
        // An archive already there is not touched.
        QFile ancien(aps);
        ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
        ancien.write("ancienne sauvegarde");
        ancien.close();
        EXPECT_FALSE(sv.CreerFichierAps(c.Code, aps, AdrIds.value(c.Code, 999999)));
        ASSERT_TRUE(ancien.open(QIODevice::ReadOnly));
        EXPECT_EQ(ancien.readAll(), "ancienne sauvegarde");
    }
}
