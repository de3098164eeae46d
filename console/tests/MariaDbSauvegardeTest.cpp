// The backup archive of a client file on the demo firm, through the
// console's facade and the stand-in's SQL maintenance service, checked from
// outside: unzip lists and extracts the members, gunzip and the mariadb
// client load the dumps into fresh bases compared with CHECKSUM TABLE, 7z
// tells which entries are encrypted.
#include "clientbridge/tests/EchangeZovozIvu.h"
#include "clientbridge/wrappers/ZovozIvu.h"
#include "console/base/InstallationBases.h"
#include "console/fenetres/FormRestaure.h"
#include "console/fenetres/FormSauvegarde.h"
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/ModeleGrilleSalaries.h"
#include "console/gestion/GestionRestauration.h"
#include "console/gestion/Restaure.h"
#include "console/gestion/Sauvegarde.h"
#include "console/serveur/VerrouRestauration.h"
#include "console/tests/session/SessionsConsole.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "demo/generateur/PartieDsnDemo.h"
#include "foundation/files/QELChemin.h"
#include "foundation/process/QELParametre.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/OutilsProcessus.h"
#include "testsupport/TraceExecve.h"

#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QPushButton>
#include <QSysInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <future>
#include <optional>
#include <thread>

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
        // DOS001 with a DSN base, DOS002 and DOS003 without; DOS001 and
        // DOS003 in the firm CAB1, DOS002 in CAB2.
        TOptionsDemo o;
        o.NbDossiers = 3;
        o.NbDossiersPaie = 3;
        o.NbPeriodes = 2;
        o.MotDePasseCollaborateurs = MdpCollab;
        o.MotDePasseSysteme = MdpSysteme;
        o.Prefixe = Prefixe;
        o.DossierStructures = qeltest::RepertoireSource() + u"/console/base"_s;
        if (AvecGed()) {
            o.DossierGed = Sortie.filePath(u"ged"_s);
            ReglerAnnuaire(ReglagesAnnuaire::ValeurDossierGed, o.DossierGed);
        }
        TGenerateurDemo g(o);
        g.Ajouter(std::make_unique<TPartieAnnuaireDemo>());
        g.Ajouter(std::make_unique<TPartiePaieDemo>());
        g.Ajouter(std::make_unique<TPartieDsnDemo>());
        if (AvecGed())
            g.Ajouter(std::make_unique<TPartieGedDemo>());
        g.Executer(Cnx);
        BaseAnnuaire = TPartieAnnuaireDemo::NomBase(o);
        ASSERT_TRUE(Facade().Connecter(u"C1"_s, MdpCollab, AdresseServeur, BaseAnnuaire));
        Facade().SetCodeCabinetEnCours(u"CAB1"_s);
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
        for (const QString& code : {u"DOS001"_s, u"DOS002"_s, u"DOS003"_s})
            AdrIds[code] = Sql(u"SELECT ADR_ID FROM `%1`.ETABLISSEMENT WHERE ETAB_B_ENTREPRISE <> 0"
                               " LIMIT 1"_s.arg(Base(u"paie_"_s + code)))
                               .value(0)
                               .toInt();
        ASSERT_GT(AdrIds[u"DOS001"_s], 0);
        ASSERT_GT(AdrIds[u"DOS003"_s], 0);
    }

    // The document store too (the backup form's tests).
    virtual bool AvecGed() const { return false; }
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
        // One client for the whole base: one per table took seconds.
        const QStringList tables = Sql(u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' "
                                       "ORDER BY TABLE_NAME"_s.arg(NomBase));
        if (tables.isEmpty())
            return {};
        QStringList noms;
        for (const QString& t : tables)
            noms << u"`%1`.`%2`"_s.arg(NomBase, t);
        const QStringList sommes = Sql(u"CHECKSUM TABLE "_s + noms.join(u", "_s));
        EXPECT_EQ(sommes.size(), tables.size());
        QStringList r;
        for (qsizetype i = 0; i < tables.size() && i < sommes.size(); ++i)
            r << tables[i] + u'|' + sommes[i].section(u'\t', 1);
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
        EXPECT_FALSE(attendu.isEmpty());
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
        QStringList clesAttendues{u"BASE_PAIE"_s,       u"BASE_ZOVIVIVAZUD"_s, u"BASE_C_PAIEQEL"_s,
                                  u"BASE_SAUVEGARDE"_s, u"VERSION_EXE"_s,      u"VERSION_ORSACLIENTCOM"_s,
                                  u"DOSSIER_SIREN"_s};
        if (c.AvecDsn)
            clesAttendues.prepend(u"BASE_DSN"_s);
        EXPECT_EQ(cles, clesAttendues);
        auto valeur = [&](const QString& Cle) {
            return lignes.filter(QRegularExpression(u"^"_s + Cle + u"="_s)).value(0).section(u'=', 1);
        };
        const QString versionBase =
            u"SELECT PAR_VAL FROM `%1`.PARAMETRE WHERE PAR_SECTION = 'VERSION' AND PAR_ENTREE = 'VERSION_BASE'"_s;
        // The payroll and supervisor bases' versions as the common base's
        // version table records them (types 2 and 4).
        const QString versionType = u"SELECT MAX(VB_I_VERSION) FROM `%1`.VERSION_BASE WHERE VB_I_TYPE = %2"_s;
        EXPECT_EQ(valeur(u"BASE_PAIE"_s), Sql(versionType.arg(Base(u"c_paieqel"_s)).arg(2)).value(0));
        EXPECT_EQ(valeur(u"BASE_ZOVIVIVAZUD"_s), Sql(versionType.arg(Base(u"c_paieqel"_s)).arg(4)).value(0));
        EXPECT_FALSE(valeur(u"BASE_PAIE"_s).isEmpty());
        EXPECT_EQ(valeur(u"BASE_C_PAIEQEL"_s), Sql(versionBase.arg(Base(u"c_paieqel"_s))).value(0));
        if (c.AvecDsn) {
            EXPECT_EQ(valeur(u"BASE_DSN"_s), Sql(versionBase.arg(Base(u"dsn_"_s + c.Code))).value(0));
        }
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
        EXPECT_EQ(
            lignesSvd.size() - 2,
            Sql(u"SELECT COUNT(*) FROM `%1`.AVANCEMENT_DOSSIER WHERE ADR_ID = %2"_s.arg(Base(u"c_zovivivazud_paie"_s))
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
    for (const QLocale& langue :
         {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::UnitedStates)}) {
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

// The backups' document-store folder, from the supervisor base's filing
// plan: none in the demo's plan, then the "PSVG" row's path and node.
TEST_F(MariaDbSauvegarde, DossierGedDesSauvegardesDuPlanDeClassement)
{
    EXPECT_EQ(TSauve::CheminGedSauvegarde(), QString());
    EXPECT_EQ(TSauve::NoeudGedSauvegarde(), -1);
    Sql(u"INSERT INTO `%1`.PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE, KEMOGED_ID, KEMOGED_CH) VALUES "
        "('PSVG', 'Sauvegardes', '', 321, 'Paie/Sauvegardes')"_s.arg(Base(TInstallationBases::NomBaseZovivivazud())));
    EXPECT_EQ(TSauve::CheminGedSauvegarde(), u"Paie/Sauvegardes"_s);
    EXPECT_EQ(TSauve::NoeudGedSauvegarde(), 321);
}

TEST_F(MariaDbSauvegarde, MotDePasseChiffreChaqueEntree)
{
    TSauve sv;
    sv.FMotDePasse = u"Assist-Pw #1 \"x\"; !"_s;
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
        {"dossier sans base de paie", u"DOS999"_s, u"SELECT 1"_s},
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

namespace {

// Rewrites an archive with Python's zipfile: Mode "version" puts a payroll
// version of 999, "sansversion" drops the version member, "colonne" adds an
// unknown column to the progress rows, "remonte" and "absolu" add a member
// whose name climbs out of the folder or is absolute (Cible).
const char* const ScriptReecrire = R"(
import gzip, os, re, struct, sys, zipfile, zlib
source, destination, mode, cible = sys.argv[1:5]
if mode == 'partage':
    # Three directory entries over one stored block.
    bloc = os.urandom(65536)
    noms = [b'DOS001.svd', b'DOS001.sva', b'DOS001.svb']
    def entete(nom):
        return struct.pack('<HHHIIIIHH', 20, 0, 0, 0x210000, zlib.crc32(bloc), len(bloc), len(bloc), len(nom), 0)
    local = b'PK\x03\x04' + entete(noms[0]) + noms[0] + bloc
    rep = b''.join(b'PK\x01\x02' + struct.pack('<H', 20) + entete(n) + struct.pack('<HHHII', 0, 0, 0, 0, 0) + n
                   for n in noms)
    with open(destination, 'wb') as f:
        f.write(local + rep + b'PK\x05\x06' + struct.pack('<HHHHIIH', 0, 0, 3, 3, len(rep), len(local), 0))
    sys.exit(0)
# The fastest compression: a busy machine must rewrite an archive in seconds.
with zipfile.ZipFile(source) as zin, zipfile.ZipFile(destination, 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as zout:
    if mode in ('remonte', 'absolu'):
        info = zipfile.ZipInfo('x')
        info.filename = cible
        zout.writestr(info, b'hors du dossier')
    if mode == 'taux':
        zout.writestr('zeros.bin', bytes(8 << 20), compresslevel=9)
    if mode == 'entrees':
        for i in range(10001):
            zout.writestr('vide/%d.txt' % i, b'')
    for info in zin.infolist():
        data = zin.read(info.filename)
        if info.filename.endswith('.ver'):
            if mode == 'sansversion':
                continue
            if mode == 'version':
                data = re.sub(rb'BASE_PAIE=\d+', b'BASE_PAIE=999', data)
        if info.filename.endswith('.svd') and mode == 'colonne':
            lignes = data.split(b'\r\n')
            lignes[0] += b';"AD_INCONNUE"'
            lignes[1] += b';String(10)'
            lignes[2:] = [l + b';"x"' if l else l for l in lignes[2:]]
            data = b'\r\n'.join(lignes)
        if mode == 'dump' and info.filename.startswith('paie_') and info.filename.endswith('.gz'):
            data = gzip.compress(gzip.decompress(data) + b'\n' + cible.encode() + b'\n', compresslevel=1)
        zout.writestr(info.filename, data)
)";

class MariaDbRestauration : public MariaDbSauvegarde
{
protected:
    void SetUp() override
    {
        MariaDbSauvegarde::SetUp();
        if (HasFatalFailure())
            return;
        // The system account may execute the administration base's
        // procedures, which make the temporary account.
        qeltest::InstallerAdministrationRestauration(Serveur, u"'%1qelsys'@'%'"_s.arg(Prefixe.toLower()));
    }

    QString Sauvegarder(const QString& Code, const QString& MotDePasse = {})
    {
        TSauve sv;
        sv.FMotDePasse = MotDePasse;
        const QString aps = Archive(Code + u"-"_s + QString::number(++NbArchives) + u".aps"_s);
        EXPECT_TRUE(sv.CreerFichierAps(Code, aps, AdrIds[Code]));
        return aps;
    }
    QString Reecrire(const QString& Source, const QString& Mode, const QString& Cible = u"-"_s)
    {
        const QString aps = Archive(Mode + u"-"_s + QString::number(++NbArchives) + u".aps"_s);
        qeltest::ExecuterCommande(u"python3"_s, {u"-c"_s, QString::fromUtf8(ScriptReecrire), Source, aps, Mode, Cible});
        return aps;
    }
    // The form opened from Code's tab (or from the firm window, Code chosen
    // in the list), the archive chosen, OK clicked; every box answered
    // with Reponse. What the boxes said.
    QStringList Restaurer(const QString& Aps, const QString& Code, int Reponse, bool DepuisOnglet = true)
    {
        qeltest::MessagesCaptures messages(Reponse);
        TFormRestaure f;
        f.Preparer(DepuisOnglet ? QString::number(AdrIds[Code]) : QString());
        if (!DepuisOnglet)
            f.ComboBoxChoixDossier()->setCurrentIndex(f.ComboBoxChoixDossier()->findText(Code));
        EXPECT_EQ(f.AdresseIdDossier(), QString::number(AdrIds[Code]));
        f.EditCheminFichierSauvegarde()->setText(Aps);
        f.ButtonOkClick();
        EXPECT_EQ(f.AdvProgressBar()->value(), 0);
        EXPECT_TRUE(f.ButtonOk()->isEnabled());
        return messages.Messages;
    }
    // The file's payroll and DSN tables with their checksums, the lock's
    // parameters and the establishments apart (checked on their own); its
    // progress rows.
    QStringList Etat(const QString& Code)
    {
        QStringList r =
            Sommes(Base(u"paie_"_s + Code)).filter(QRegularExpression(u"^(?!param_dossier\\||etablissement\\|)"_s));
        r << Sql(u"SELECT ETAB_ID, ETAB_SIREN, ETAB_NIC, ETAB_LIBELLE FROM `%1`.ETABLISSEMENT ORDER BY ETAB_ID"_s.arg(
            Base(u"paie_"_s + Code)));
        r << Sommes(Base(u"dsn_"_s + Code));
        r << Avancement(AdrIds[Code]);
        return r;
    }
    QStringList Avancement(int AdrId)
    {
        return Sql(u"SELECT AD_PERIODE, AD_ETAT_PERIODE, AD_NB_BUL_TOTAL, AD_PREPA_PAIE, AD_NB_BUL_CALCULER, "
                   "AD_NB_BUL_VALIDER, AD_NB_BUL_VIRER, AD_NB_BUL_A_VIRER, AD_NB_BUL_DIFFUSER, AD_NB_DSN_ACCEPTER, "
                   "AD_NB_DSN_TOTAL, AD_NB_EVT_A_TRAITER, AD_PREPA_PAIE_A_VERIFIER, AD_BULLETIN_A_CALCULER, "
                   "AD_DSN_A_CALCULER, AD_DSN_A_GENERER, HEX(AD_COMMENTAIRE), AD_I_NB_SAL, AD_FICHE_PARAM_A_DISPO, "
                   "AD_B_EN_COURS FROM `%1`.AVANCEMENT_DOSSIER WHERE ADR_ID = %2 ORDER BY AD_PERIODE"_s
                       .arg(Base(u"c_zovivivazud_paie"_s))
                       .arg(AdrId));
    }
    QString Verrou(const QString& Code)
    {
        return Sql(u"SELECT GROUP_CONCAT(CONCAT(PD_CLE, '=', PD_VALEUR) ORDER BY PD_CLE) FROM `%1`.PARAM_DOSSIER "
                   "WHERE PD_CLE LIKE 'BLOQUE\\_ACCES\\_RESTAU%%'"_s.arg(Base(u"paie_"_s + Code)))
            .value(0);
    }

    int NbArchives = 0;
};

// A restore of DOS001 while other collaborators' sessions (processes of
// their own) keep writing to it and one backs it up: from before the drop
// until the lock is given back, no write lands; each session meets only the
// lock's French message, then writes once the restore is over; the backup
// is refused.
TEST_F(MariaDbRestauration, PendantLesEcrituresDAutresSessions)
{
    TSauve sv;
    const QString aps = Archive(u"DOS001.aps"_s);
    ASSERT_TRUE(sv.CreerFichierAps(u"DOS001"_s, aps, AdrIds[u"DOS001"_s]));
    const QString paie = Base(u"paie_dos001"_s);
    const auto cles = [&] {
        return Sql(u"SELECT PD_CLE FROM `%1`.PARAM_DOSSIER WHERE PD_CLE LIKE 'RESTAU\\_%' ORDER BY 1"_s.arg(paie));
    };
    qeltest::TReglagesSession r;
    r.Programme = QCoreApplication::applicationDirPath() + u"/SessionConsoleEssai"_s;
    r.Hote = Serveur.Host;
    r.Port = Serveur.Port;
    r.Utilisateur = Serveur.User;
    r.MotDePasse = Serveur.Password;
    r.Prefixe = Prefixe;
    for (const int n : {2, 5, 20}) {
        SCOPED_TRACE(QString(u"%1 sessions"_s).arg(n).toStdString());
        Sql(u"DELETE FROM `%1`.PARAM_DOSSIER WHERE PD_CLE LIKE 'RESTAU\\_%'"_s.arg(paie));
        std::vector<QStringList> operations{
            {u"sauvegarde:DOS001:%1:%2"_s.arg(AdrIds[u"DOS001"_s]).arg(Archive(u"pendant-%1.aps"_s.arg(n)))}};
        for (int i = 1; i < n; ++i)
            operations.push_back({u"param-restau:DOS001:RESTAU_S%1"_s.arg(i, 2, 10, QChar(u'0'))});
        // The lock first, as the restore form takes it; the sessions start
        // under it and the restore runs once they are all released.
        ASSERT_TRUE(TGestionRestauration::PrendreAccesRestau(u"DOS001"_s));
        std::promise<void> partis;
        std::vector<qeltest::TFinSession> fins;
        std::thread sessions(
            [&] { fins = qeltest::LancerSessions(r, operations, 120000, nullptr, [&] { partis.set_value(); }); });
        // Whatever fails here, the lock is given back and the sessions end.
        const auto finir = qScopeGuard([&] {
            TGestionRestauration::RendreAccesRestau(u"DOS001"_s);
            if (sessions.joinable())
                sessions.join();
        });
        ASSERT_EQ(partis.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready);
        {
            qeltest::MessagesCaptures messages(mrYes);
            TRestaure restaure;
            QTemporaryDir extraction;
            EXPECT_TRUE(restaure.RestaurationDossier(aps, extraction.path() + u'/', u"DOS001"_s,
                                                     QString::number(AdrIds[u"DOS001"_s])));
        }
        // Reloaded and still locked: not one session's write is there.
        EXPECT_EQ(cles(), QStringList{});
        TGestionRestauration::RendreAccesRestau(u"DOS001"_s);
        sessions.join();
        ASSERT_EQ(fins.size(), operations.size());
        EXPECT_EQ(fins[0].Lignes,
                  QStringList{u"ERREUR "_s + operations[0][0] + u'\t' + TVerrouRestauration::MessageRefus});
        EXPECT_FALSE(QFile::exists(Archive(u"pendant-%1.aps"_s.arg(n))));
        QStringList attendues;
        for (size_t i = 1; i < fins.size(); ++i) {
            ASSERT_TRUE(fins[i].Reussie) << fins[i].Erreur.toStdString();
            ASSERT_EQ(fins[i].Lignes.size(), 2) << fins[i].Lignes.join(u" / "_s).toStdString();
            // Refused at least once, and only with the lock's message.
            const QString refus = fins[i].Lignes[0];
            EXPECT_TRUE(refus.startsWith(u"REFUS "_s) && refus.section(u' ', 1).section(u'\t', 0, 0).toInt() > 0)
                << refus.toStdString();
            EXPECT_EQ(refus.section(u'\t', 1), TVerrouRestauration::MessageRefus);
            EXPECT_EQ(fins[i].Lignes[1], u"OK "_s + operations[i][0]);
            attendues << u"RESTAU_S%1-%2"_s.arg(static_cast<int>(i), 2, 10, QChar(u'0'))
                             .arg(refus.section(u' ', 1).section(u'\t', 0, 0).toInt() + 1);
        }
        attendues.sort();
        // Each session's one accepted write, after the restore.
        EXPECT_EQ(cles(), attendues);
    }
}

} // namespace

// DOS001 backed up (a comment holding quotes, a backslash and a line
// break), then changed, then restored from its tab: no question (same file,
// same SIREN), the bases and progress rows as at the backup, byte for byte;
// the lock back to "0" with no holder left.
TEST_F(MariaDbRestauration, MemeDossierRemisCommeALaSauvegarde)
{
    const QString sup = Base(u"c_zovivivazud_paie"_s);
    Sql(u"UPDATE `%1`.AVANCEMENT_DOSSIER SET AD_COMMENTAIRE = CONCAT('a \"b\" c''d \\\\ e', CHAR(13), CHAR(10), "
        "'fin;') WHERE ADR_ID = %2"_s.arg(sup)
            .arg(AdrIds[u"DOS001"_s]));
    const QStringList avant = Etat(u"DOS001"_s);
    const QString aps = Sauvegarder(u"DOS001"_s);
    Sql(u"DELETE FROM `%1`.BULLETIN"_s.arg(Base(u"paie_dos001"_s)));
    Sql(u"DELETE FROM `%1`.AVANCEMENT_DOSSIER WHERE ADR_ID = %2 LIMIT 1"_s.arg(sup).arg(AdrIds[u"DOS001"_s]));
    Sql(u"UPDATE `%1`.AVANCEMENT_DOSSIER SET AD_NB_BUL_TOTAL = 77 WHERE ADR_ID = %2"_s.arg(sup).arg(
        AdrIds[u"DOS001"_s]));
    ASSERT_NE(Etat(u"DOS001"_s), avant);

    EXPECT_EQ(Restaurer(aps, u"DOS001"_s, mrYes), QStringList{u"Restauration du dossier effectuée !"_s});
    EXPECT_EQ(Etat(u"DOS001"_s), avant);
    EXPECT_EQ(Verrou(u"DOS001"_s), u"BLOQUE_ACCES_RESTAU=0"_s);
    EXPECT_EQ(Sql(u"SELECT CONCAT(ADR_ID, '|', ETAB_MATRICULE) FROM `%1`.ETABLISSEMENT WHERE ETAB_B_ENTREPRISE"_s.arg(
                  Base(u"paie_dos001"_s))),
              QStringList{QString::number(AdrIds[u"DOS001"_s]) + u"|DOS001"_s});
    // The other file untouched.
    EXPECT_FALSE(Avancement(AdrIds[u"DOS003"_s]).isEmpty());
}

// DOS001's archive into DOS003: the name question; Abort changes nothing,
// Yes puts DOS001's bases under DOS003's names with DOS003's address id and
// code in the company establishment and progress rows.
TEST_F(MariaDbRestauration, Dos001VersDos003)
{
    const QString aps = Sauvegarder(u"DOS001"_s);
    const QString question = u"Le nom du dossier sélectionné DOS003 sur le tableau de bord et le nom du dossier à "
                             "importer DOS001 ne sont pas identiques. \r\nVoulez-vous continuer ? "_s;
    const QStringList avant = Etat(u"DOS003"_s);
    EXPECT_EQ(Restaurer(aps, u"DOS003"_s, mrAbort, false), (QStringList{question, u"Echec de la restauration !"_s}));
    EXPECT_EQ(Etat(u"DOS003"_s), avant);
    EXPECT_EQ(Verrou(u"DOS003"_s), u"BLOQUE_ACCES_RESTAU=0"_s);

    const QStringList source =
        Sommes(Base(u"paie_dos001"_s)).filter(QRegularExpression(u"^(?!param_dossier\\||etablissement\\|)"_s));
    EXPECT_EQ(Restaurer(aps, u"DOS003"_s, mrYes, false),
              (QStringList{question, u"Restauration du dossier effectuée !"_s}));
    EXPECT_EQ(Sommes(Base(u"paie_dos003"_s)).filter(QRegularExpression(u"^(?!param_dossier\\||etablissement\\|)"_s)),
              source);
    EXPECT_EQ(Sommes(Base(u"dsn_dos003"_s)), Sommes(Base(u"dsn_dos001"_s)));
    EXPECT_EQ(Sql(u"SELECT CONCAT(ADR_ID, '|', ETAB_MATRICULE) FROM `%1`.ETABLISSEMENT WHERE ETAB_B_ENTREPRISE"_s.arg(
                  Base(u"paie_dos003"_s))),
              QStringList{QString::number(AdrIds[u"DOS003"_s]) + u"|DOS003"_s});
    EXPECT_EQ(Avancement(AdrIds[u"DOS003"_s]), Avancement(AdrIds[u"DOS001"_s]));
    EXPECT_EQ(Verrou(u"DOS003"_s), u"BLOQUE_ACCES_RESTAU=0"_s);
}

// Archives refused before anything is replaced: a newer payroll version
// (both versions named, no question), names outside the folder, an unknown
// progress column, the assistance's password, decompression bombs, a dump
// holding what a backup of the program never holds. DOS001 unchanged, its
// lock back to "0", nothing written outside the extraction folder, no
// temporary account left.
TEST_F(MariaDbRestauration, ArchivesRefuseesSansRienRemplacer)
{
    const QString aps = Sauvegarder(u"DOS001"_s);
    const QString chiffree = Sauvegarder(u"DOS001"_s, u"Assist-Pw"_s);
    const QString versionPaie =
        Sql(u"SELECT MAX(VB_I_VERSION) FROM `%1`.VERSION_BASE WHERE VB_I_TYPE = 2"_s.arg(Base(u"c_paieqel"_s)))
            .value(0);
    const QString hors = QELChemin::GetCheminTemp() + u"/qel_hors_"_s + Prefixe + u".txt"_s;
    const QString absolu = Sortie.filePath(u"absolu.txt"_s);
    const QString execute = QELChemin::GetCheminTemp() + u"/qel_execute_"_s + Prefixe;
    struct TCas
    {
        const char* Cas;
        QString Archive;
        QString Attendu;
    };
    const auto dumpHostile = [&](const char* Cas, const QString& Instruction) {
        const QString archive = Reecrire(aps, u"dump"_s, Instruction);
        return TCas{Cas, archive, u"La sauvegarde \"%1\" contient une instruction interdite (ligne "_s.arg(archive)};
    };
    const TCas cas[] = {
        {"version de paie plus récente", Reecrire(aps, u"version"_s),
         u"Erreur lors de la restauration du dossier (Action interrompue : version paie de l'import trop récente. "
         "De 999 vers "_s
             + versionPaie + u") !"_s},
        {"nom qui remonte", Reecrire(aps, u"remonte"_s, u"../"_s + QFileInfo(hors).fileName()), u"interdit"_s},
        {"nom absolu", Reecrire(aps, u"absolu"_s, absolu), u"interdit"_s},
        {"colonne inconnue", Reecrire(aps, u"colonne"_s),
         u"Erreur lors de la restauration du dossier (La sauvegarde contient une colonne d'avancement inconnue : "
         "\"AD_INCONNUE\".) !"_s},
        {"mot de passe de l'assistance", chiffree, u"Erreur lors de la restauration du dossier (La sauvegarde"_s},
        {"bombe par le taux", Reecrire(aps, u"taux"_s), u"est anormalement compressée (\"zeros.bin\""_s},
        {"bombe par le nombre d'entrées", Reecrire(aps, u"entrees"_s), u"contient trop de fichiers ("_s},
        {"trois entrées sur un bloc", Reecrire(aps, u"partage"_s), u"partagent leurs données"_s},
        dumpHostile("LOAD DATA LOCAL", u"LOAD DATA LOCAL INFILE '/etc/passwd' INTO TABLE PARAM_DOSSIER;"_s),
        dumpHostile("SELECT INTO OUTFILE", u"SELECT * FROM PARAM_DOSSIER INTO OUTFILE '%1';"_s.arg(execute)),
        dumpHostile("SYSTEM", u"system touch %1\n"_s.arg(execute)),
        dumpHostile("\\!", u"\\! touch %1\n"_s.arg(execute)),
        dumpHostile("source", u"source /etc/passwd\n"_s),
        dumpHostile("USE d'une autre base",
                    u"USE `%1`;\nDELETE FROM AVANCEMENT_DOSSIER;"_s.arg(Base(u"c_zovivivazud_paie"_s))),
    };
    const QStringList avant = Etat(u"DOS001"_s);
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Cas);
        const QStringList messages = Restaurer(c.Archive, u"DOS001"_s, mrYes);
        EXPECT_TRUE(messages.filter(u"Voulez-vous continuer"_s).isEmpty()) << messages.join(u'\n').toStdString();
        EXPECT_FALSE(messages.filter(c.Attendu).isEmpty()) << messages.join(u'\n').toStdString();
        EXPECT_TRUE(messages.filter(u"effectuée"_s).isEmpty());
        EXPECT_EQ(Etat(u"DOS001"_s), avant);
        EXPECT_EQ(Verrou(u"DOS001"_s), u"BLOQUE_ACCES_RESTAU=0"_s);
        EXPECT_FALSE(QFileInfo::exists(hors));
        EXPECT_FALSE(QFileInfo::exists(absolu));
        EXPECT_FALSE(QFileInfo::exists(execute));
        EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM mysql.db WHERE User LIKE 'qel\\_rest\\_%' "
                      "AND REPLACE(Db, CHAR(92), '') LIKE '%1%'"_s.arg(Prefixe.toLower())),
                  QStringList{u"0"_s});
    }
}

// Without version member the SIREN cannot be checked: the question is
// asked, and Abort leaves the file as it was.
TEST_F(MariaDbRestauration, SansFichierVersionQuestionSurLeSiren)
{
    const QString aps = Reecrire(Sauvegarder(u"DOS001"_s), u"sansversion"_s);
    const QStringList avant = Etat(u"DOS001"_s);
    EXPECT_EQ(Restaurer(aps, u"DOS001"_s, mrAbort),
              (QStringList{u"Le dossier DOS001 est déjà présent mais impossible de vérifier si le SIREN est "
                           "identique. \r\nVoulez-vous continuer ?"_s,
                           u"Echec de la restauration !"_s}));
    EXPECT_EQ(Etat(u"DOS001"_s), avant);
}

// A lock held by a running process is refused with its holder's name; one
// held by a process of this computer that ended is offered for clearing,
// and Yes restores.
TEST_F(MariaDbRestauration, VerrouTenuParUnProcessusVivantOuTermine)
{
    const QString aps = Sauvegarder(u"DOS001"_s);
    const QString paie = Base(u"paie_dos001"_s);
    auto tenir = [&](qint64 Pid) {
        Sql(u"REPLACE INTO `%1`.PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('BLOQUE_ACCES_RESTAU', '1'), "
            "('BLOQUE_ACCES_RESTAU_DETENTEUR', CONCAT('%2', CHAR(9), '%3', CHAR(9), '01/02/2026 à 10:00:00', "
            "CHAR(9), 'C7'))"_s.arg(paie)
                .arg(Pid)
                .arg(QSysInfo::machineHostName()));
    };
    // Process 1 always runs.
    tenir(1);
    EXPECT_EQ(Restaurer(aps, u"DOS001"_s, mrYes),
              QStringList{u"Une restauration est déjà en cours !\r\n(C7 sur le poste %1 (processus 1) depuis le "
                          "01/02/2026 à 10:00:00)"_s.arg(QSysInfo::machineHostName())});
    EXPECT_TRUE(Verrou(u"DOS001"_s).startsWith(u"BLOQUE_ACCES_RESTAU=1,"_s));

    // A process that has ended.
    QProcess fini;
    fini.start(u"true"_s, {});
    ASSERT_TRUE(fini.waitForFinished(30000));
    tenir(fini.processId() > 0 ? fini.processId() : 999999);
    const QStringList messages = Restaurer(aps, u"DOS001"_s, mrYes);
    ASSERT_EQ(messages.size(), 2) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(u"La restauration du dossier DOS001 lancée par C7 sur le poste"_s));
    EXPECT_EQ(messages[1], u"Restauration du dossier effectuée !"_s);
    EXPECT_EQ(Verrou(u"DOS001"_s), u"BLOQUE_ACCES_RESTAU=0"_s);
}

// DOS001 restored from the firm window while its tab is open: the tab
// reloads from the restored bases (its grid as at the backup), with no
// database error on the way.
TEST_F(MariaDbRestauration, OngletOuvertRechargeApresRestauration)
{
    TFabriqueVueDossier::Enregistrer(&TFrameZovivivazudDossier::Creer);
    TFrameZovivivazudDossier::EnregistrerRapportProduction([](const QString&, const QString&) {});
    const auto remettre = qScopeGuard([] {
        qeltest::AttendreFinVerification();
        TFabriqueVueDossier::Enregistrer({});
        TFrameZovivivazudDossier::EnregistrerRapportProduction({});
    });
    const QString aps = Sauvegarder(u"DOS001"_s);
    TFormZovivivazudCabinet f(u"DOS001"_s);
    ASSERT_EQ(f.NbVues(), 2);
    auto* vue = qobject_cast<TFrameZovivivazudDossier*>(f.Vue(1));
    ASSERT_NE(vue, nullptr);
    const int lignes = vue->ModeleSalaries()->rowCount();
    ASSERT_GT(lignes, 1);
    Sql(u"DELETE FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN"_s.arg(Base(u"paie_dos001"_s)));
    vue->ActionRafraichir();
    ASSERT_NE(vue->ModeleSalaries()->rowCount(), lignes);

    qeltest::MessagesCaptures messages(mrYes);
    TFormRestaure& r = f.FormRestaure();
    r.Preparer(QString());
    r.ComboBoxChoixDossier()->setCurrentIndex(r.ComboBoxChoixDossier()->findText(u"DOS001"_s));
    r.EditCheminFichierSauvegarde()->setText(aps);
    r.ButtonOkClick();
    EXPECT_EQ(messages.Messages, QStringList{u"Restauration du dossier effectuée !"_s});
    EXPECT_EQ(vue->ModeleSalaries()->rowCount(), lignes);
    EXPECT_EQ(Verrou(u"DOS001"_s), u"BLOQUE_ACCES_RESTAU=0"_s);
    f.close();
}

namespace {

// The backup form on the demo firm with its document store; the sending
// program's stand-in and the document program's stand-in from the build.
class MariaDbFormSauvegarde : public MariaDbSauvegarde
{
protected:
    bool AvecGed() const override { return true; }
    void SetUp() override
    {
        // The copies sent to the assistance have fixed names in the temporary
        // folder: this process's own, as the suite's tests run side by side.
        qeltest::TemporaireProcessus();
        MariaDbSauvegarde::SetUp();
        if (HasFatalFailure())
            return;
        // The document program's stand-in reads the stand-in's settings from
        // the user's configuration folder: the registry moves there.
        ASSERT_TRUE(Configuration.isValid());
        const QString registre = Configuration.filePath(u"qel/registre"_s);
        ASSERT_TRUE(QDir().mkpath(registre));
        for (const QFileInfo& fichier : QDir(Registre.path()).entryInfoList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fichier.filePath(), registre + u'/' + fichier.fileName()));
        QELRegistre::DefinirRepertoire(registre);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Configuration.path()));
        const QString config = Sortie.filePath(u"essai.config"_s);
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((u"REPBMP=/b\nREPETAT=/e\nREPCOMMUN=/c\nREPEXE="_s + qeltest::RepertoireConstruction()
                 + u"/standins/envoiftp\n"_s)
                    .toUtf8());
        f.close();
        QELParametre::Initialiser({u"/opt/qel/exe/console"_s, u"FICHIER_CONFIG="_s + config});
        LibererConfigZovivivazud();
        QELRegistre::Ecrire(HKEY_LOCAL_MACHINE, TZovozIvu::CleInstallation, TZovozIvu::ValeurInstallation,
                            qeltest::RepertoireConstruction() + u"/standins/zovozivu"_s);
        QELRegistre::Ecrire(HKEY_CURRENT_USER, TFormSauvegarde::CleRegistre, TFormSauvegarde::ValeurChemin,
                            Sortie.path());
        Envoi = Sortie.filePath(u"envoi"_s);
        // A copy an earlier run kept.
        for (const QString& code : {u"DOS001"_s, u"DOS003"_s})
            QFile::remove(Copie(code + u".aps"_s));
        qputenv("QEL_ENVOIFTP_DOSSIER", Envoi.toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("QEL_ENVOIFTP_DOSSIER");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("ZOVOZIVU_NOEUD");
        QELParametre::Finaliser();
        LibererConfigZovivivazud();
        MariaDbSauvegarde::TearDown();
    }
    // OK clicked, every box answered OK; what they said.
    QStringList Valider(TFormSauvegarde& F)
    {
        qeltest::MessagesCaptures messages(mrOk);
        F.ButtonOkClick();
        EXPECT_EQ(F.AdvProgressBar()->value(), 0);
        EXPECT_TRUE(F.ButtonOk()->isEnabled());
        return messages.Messages;
    }
    QString Copie(const QString& Nom) const { return QELChemin::GetCheminTemp() + u'/' + Nom; }

    QString Envoi;
    QTemporaryDir Configuration;
};

} // namespace

// The folder destination: the name typed "a-b" gives AB in the path, the
// overwrite warning follows the file and the destination, a missing folder
// is refused, a backup writes the archive and remembers its folder.
TEST_F(MariaDbFormSauvegarde, DossierNomAvertissementEtRegistre)
{
    TFormSauvegarde f;
    f.Preparer(u"DOS001"_s, u"202403"_s, AdrIds[u"DOS001"_s]);
    EXPECT_EQ(f.EditCheminSauvegarde()->text(), Sortie.path() + u"/DOS001.aps"_s);
    EXPECT_TRUE(f.RadioButtonChemin()->isChecked());
    QTest::keyClicks(f.EditNomSvg(), u"a-b"_s);
    EXPECT_EQ(f.EditNomSvg()->text(), u"AB"_s);
    const QString aps = Sortie.filePath(u"DOS001-AB.aps"_s);
    EXPECT_EQ(f.EditCheminSauvegarde()->text(), aps);
    EXPECT_TRUE(f.StaticTextFichierExiste()->isHidden());

    QFile ancien(aps);
    ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
    ancien.close();
    f.RafraichirAvertissement();
    EXPECT_FALSE(f.StaticTextFichierExiste()->isHidden());
    f.RadioButtonGed()->click();
    EXPECT_TRUE(f.StaticTextFichierExiste()->isHidden());
    f.RadioButtonChemin()->click();
    EXPECT_FALSE(f.StaticTextFichierExiste()->isHidden());

    f.EditCheminSauvegarde()->setText(u"/dossier_absent_qel/DOS001.aps"_s);
    EXPECT_EQ(Valider(f), QStringList{u"Opération abandonnée, le chemin de sauvegarde n'existe pas !"_s});

    const QString autre = Sortie.filePath(u"autre"_s);
    ASSERT_TRUE(QDir().mkpath(autre));
    f.EditCheminSauvegarde()->setText(autre + u"/DOS001-AB.aps"_s);
    EXPECT_EQ(Valider(f), QStringList{u"Sauvegarde effectuée !"_s});
    EXPECT_EQ(Membres(autre + u"/DOS001-AB.aps"_s).size(), 4);
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, TFormSauvegarde::CleRegistre, TFormSauvegarde::ValeurChemin),
              autre + u'/');
    // The next showing proposes that folder.
    f.Preparer(u"DOS001"_s, u"202403"_s, AdrIds[u"DOS001"_s]);
    EXPECT_EQ(f.EditCheminSauvegarde()->text(), autre + u"/DOS001.aps"_s);
}

// The assistance: refused while its password is unset; then the archive,
// encrypted with it, reaches the sending program's stand-in (its name made
// of the switches' values), and the temporary copy is gone once it ended.
TEST_F(MariaDbFormSauvegarde, AssistanceMotDePasseEtProgrammeDEnvoi)
{
    TFormSauvegarde f;
    f.Preparer(u"DOS001"_s, u"202403"_s, AdrIds[u"DOS001"_s]);
    f.RadioButtonFTPAssist()->setChecked(true);
    EXPECT_EQ(Valider(f),
              QStringList{u"Envoi à l'assistance clientèle impossible : le mot de passe des sauvegardes "
                          "de l'assistance n'est pas réglé sur ce poste."_s});
    EXPECT_FALSE(QFileInfo::exists(Copie(u"DOS001.aps"_s)));

    const QString mdp = u"Assist; \"pw\" 19 !"_s;
    QELRegistre::Ecrire(HKEY_LOCAL_MACHINE, TFormSauvegarde::CleAssistance, TFormSauvegarde::ValeurMotDePasseAssistance,
                        mdp);
    std::optional<qeltest::TraceExecve> strace(std::in_place, Sortie.path());
    if (!strace->Attache())
        strace.reset();
    EXPECT_EQ(Valider(f), QStringList{u"Sauvegarde effectuée !"_s});
    if (strace) {
        // Started from its argument list, each switch one argument, no shell.
        const QStringList execs = strace->Arreter();
        const QStringList envoi = execs.filter(u"QELEnvoiFTP.exe\""_s);
        ASSERT_EQ(envoi.size(), 1) << execs.join(u'\n').toStdString();
        EXPECT_TRUE(envoi[0].contains(
            u"\"/APPLI=QELPAIE\", \"/RSCAB=CAB1\", \"/RSDOS=DOS001\", \"/FICHIER=%1\""_s.arg(Copie(u"DOS001.aps"_s))))
            << envoi[0].toStdString();
        for (const QString& ligne : execs) {
            EXPECT_FALSE(ligne.contains(QRegularExpression(u"/(ba|da)?sh\""_s))) << ligne.toStdString();
            EXPECT_FALSE(ligne.contains(u"Assist;"_s)) << ligne.toStdString();
        }
    }
    const QString envoye = Envoi + u"/QELPAIE_CAB1_DOS001_DOS001.aps"_s;
    ASSERT_TRUE(QFileInfo::exists(envoye)) << QDir(Envoi).entryList().join(u' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(Copie(u"DOS001.aps"_s)));
    EXPECT_NO_THROW(qeltest::ExecuterCommande(u"unzip"_s, {u"-tq"_s, u"-P"_s, mdp, envoye}));
    EXPECT_THROW(qeltest::ExecuterCommande(u"unzip"_s, {u"-tq"_s, u"-P"_s, u"autre"_s, envoye}), std::runtime_error);
}

// The document store: a node chosen through the document program files the
// archive there; with no node (no "PSVG" row, none chosen) nothing is filed,
// the archive stays in the temporary folder and the warning says so.
TEST_F(MariaDbFormSauvegarde, GedAvecEtSansNoeud)
{
    const QString documents = u"SELECT CONCAT(DOC_NOM, '|', KEMOGED_ID) FROM `%1`.GED_DOCUMENT WHERE ADR_CODE = "
                              "'DOS003' AND DOC_NOM LIKE '%%.aps'"_s.arg(BaseAnnuaire);
    TFormSauvegarde f;
    f.Preparer(u"DOS003"_s, u"202403"_s, AdrIds[u"DOS003"_s]);
    f.RadioButtonGed()->setChecked(true);
    qputenv("ZOVOZIVU_NOEUD", "0");
    QStringList messages = Valider(f);
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(u"La sauvegarde n'a pas été classée dans la GED"_s));
    EXPECT_TRUE(messages[0].endsWith(Copie(u"DOS003.aps"_s)));
    EXPECT_TRUE(QFileInfo::exists(Copie(u"DOS003.aps"_s)));
    EXPECT_TRUE(Sql(documents).isEmpty());
    QFile::remove(Copie(u"DOS003.aps"_s));

    f.Preparer(u"DOS003"_s, u"202403"_s, AdrIds[u"DOS003"_s]);
    f.RadioButtonGed()->setChecked(true);
    qputenv("ZOVOZIVU_NOEUD", "104");
    f.XPBitBtnChPlanClick();
    EXPECT_EQ(f.KemogedIdGedChoisi(), 104);
    EXPECT_EQ(Valider(f), QStringList{u"Sauvegarde effectuée !"_s});
    EXPECT_EQ(Sql(documents), QStringList{u"DOS003.aps|104"_s});
    EXPECT_FALSE(QFileInfo::exists(Copie(u"DOS003.aps"_s)));
}
