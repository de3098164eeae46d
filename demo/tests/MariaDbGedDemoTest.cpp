// The document-store part of the demo on the private server: each firm's
// plan with the payroll link's marked nodes, PLAN_CLASSEMENT pointing at
// nodes of every plan with masks that titles fill, a file for every
// document (PDFs that qpdf checks), and the console's searches run through
// the document-store wrapper over the stand-in: payslips of a period, a
// DSN's return reports and its file, deletion by filter.
#include "clientbridge/standin/annuaire/NoeudsGed.h"
#include "clientbridge/standin/tests/AnnuaireEssai.h"
#include "clientbridge/wrappers/RecupQELGedBase.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PartieAnnuaireDemo.h"
#include "demo/generateur/PartieGedDemo.h"
#include "demo/generateur/PartiePaieDemo.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/MasqueDocument.h"
#include "reports/editions/ParamsEditionGen.h"
#include "reports/output/FormChoixMasqueDocument.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/RepertoireSource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Given to the generator as the collaborators' password and used again to sign in as C1 in the
// search test, so the two must stay the same constant.
const QString MdpCollab = u"Pw-Collab-Ged-3"_s;

// Every test generates its own demo in SetUp and drops it in TearDown. Nothing is carried from one
// test to the next, so the deletion test can remove documents without upsetting the counts of the
// others.
class MariaDbGedDemo : public AnnuaireEssai
{
protected:
    void SetUp() override
    {
        AnnuaireEssai::SetUp();
        ASSERT_TRUE(Magasin.isValid());
        TOptionsDemo o;
        // The tests below compare exact counts and lists. A change to the seed or to the three
        // numbers after it means checking those figures again: two payroll files out of three is
        // why only DOS001 and DOS002 have documents.
        o.Graine = 5;
        o.NbDossiers = 3;
        o.NbDossiersPaie = 2;
        o.NbPeriodes = 3;
        o.MotDePasseCollaborateurs = MdpCollab;
        o.DossierStructures = qeltest::RepertoireSource() + u"/console/base"_s;
        o.DossierGed = Magasin.path();
        // Id128 gives 32 hex digits without braces or dashes, and eight are kept. With 1a2b3c4d
        // the prefix is g1a2b3c4d_ and Base becomes g1a2b3c4d_orsa_demo, so runs sharing a server
        // get names of their own.
        o.Prefixe = u"g"_s + QUuid::createUuid().toString(QUuid::Id128).left(8) + u'_';
        Prefixe = o.Prefixe;
        Base = Prefixe + u"orsa_demo"_s;
        TGenerateurDemo g(o);
        g.Ajouter(std::make_unique<TPartieAnnuaireDemo>());
        g.Ajouter(std::make_unique<TPartiePaieDemo>());
        g.Ajouter(std::make_unique<TPartieGedDemo>());
        g.Executer(Cnx);
        // The same path the generator received in DossierGed, so that the files it wrote and the
        // files the wrapper looks up are in one folder.
        Regler(ReglagesAnnuaire::ValeurDossierGed, Magasin.path());
    }
    void TearDown() override
    {
        for (const QStringList& l : Cnx.Lignes(
                 u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '%1%'"_s.arg(Prefixe)))
            Serveur.DropDatabase(l[0]);
        // Dropping databases leaves server accounts in place, so the account that carries the
        // prefix is removed by its own statement.
        Cnx.Executer(u"DROP USER IF EXISTS '%1qelsys'@'%'"_s.arg(Prefixe));
        AnnuaireEssai::TearDown();
    }
    // Gives one string per result row, columns separated by tabs, as in "19\t19". Single values
    // are therefore read with value(0), which is an empty string when no row came back.
    QStringList Sql(const QString& Requete) { return qeltest::LignesClientMariaDb(Serveur, Requete); }

    // The folder is deleted with the fixture object, after TearDown has run.
    QTemporaryDir Magasin;
    QString Prefixe;
};

// Builds a new filter for each search, so no criterion lingers from an earlier one. The document
// ids come back as text, which callers convert with toInt or put into SQL. The payslip searches
// leave Noeud out; the DSN ones need it to tell two nodes apart.
QStringList Chercher(TRecupQELGedBase& Ged, const QList<std::pair<QString, QString>>& Conditions,
                     const QString& Noeud = QString())
{
    QELFiltreCritere filtre;
    for (const auto& [code, valeur] : Conditions)
        filtre.AjouterCritere(code, valeur);
    return Ged.GetDocumentsAvecFiltreCritere(filtre, Noeud);
}

} // namespace

TEST_F(MariaDbGedDemo, PlansEtFichiers)
{
    // DEFAUT <> 0 counts as 1, so the sum is the number of default nodes. NULLIF turns an empty
    // mark into NULL, which GROUP_CONCAT skips: of the 11 nodes of CAB1, only the three marked
    // ones are listed.
    EXPECT_EQ(Sql(u"SELECT SOC_CODE, COUNT(*), SUM(DEFAUT <> 0), GROUP_CONCAT(NULLIF(SPECIAL, '') ORDER BY SPECIAL) "
                  "FROM `%1`.GED_NOEUD GROUP BY SOC_CODE ORDER BY SOC_CODE"_s.arg(Base)),
              (QStringList{u"CAB1\t11\t1\tDSN_A_DEPOSER,DSN_HISTO_DEPOT,RETOURS_CRM"_s,
                           u"CAB2\t11\t1\tDSN_A_DEPOSER,DSN_HISTO_DEPOT,RETOURS_CRM"_s}));
    // 2147483647 is the largest signed 32-bit integer. The data must hold at least one node id
    // above it, so that code reading ids into too narrow a type shows up. This is also why node
    // ids stay text in these tests.
    EXPECT_EQ(Sql(u"SELECT MAX(KEMOGED_ID) > 2147483647 FROM `%1`.GED_NOEUD"_s.arg(Base)), QStringList{u"1"_s});
    // Every node PLAN_CLASSEMENT names is in both firms' plans.
    EXPECT_EQ(
        Sql(u"SELECT COUNT(*), SUM((SELECT COUNT(*) FROM `%1`.GED_NOEUD n WHERE n.KEMOGED_ID = p.KEMOGED_ID) = 2) "
            "FROM `%2c_zovivivazud_paie`.PLAN_CLASSEMENT p"_s.arg(Base, Prefixe)),
        QStringList{u"19\t19"_s});

    // Documents only for the files with a payroll base, each with its file.
    EXPECT_EQ(Sql(u"SELECT DISTINCT ADR_CODE FROM `%1`.GED_DOCUMENT ORDER BY ADR_CODE"_s.arg(Base)),
              (QStringList{u"DOS001"_s, u"DOS002"_s}));
    const QStringList fichiers = Sql(u"SELECT FICHIER FROM `%1`.GED_DOCUMENT"_s.arg(Base));
    // With no documents the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(fichiers.isEmpty());
    int pdf = 0;
    for (const QString& f : fichiers) {
        const QString chemin = Magasin.filePath(f);
        ASSERT_TRUE(QFileInfo(chemin).isFile()) << f.toStdString();
        if (f.endsWith(u".pdf"_s)) {
            ++pdf;
            QProcess qpdf;
            // Only the exit code is judged, so the report qpdf prints is dropped.
            qpdf.setStandardOutputFile(QProcess::nullDevice());
            qpdf.start(u"qpdf"_s, {u"--check"_s, chemin});
            // Also false when qpdf could not be started, so a machine without it fails here
            // instead of skipping the check.
            ASSERT_TRUE(qpdf.waitForFinished(30000));
            EXPECT_EQ(qpdf.exitCode(), 0) << f.toStdString();
        }
    }
    // Files of other kinds are allowed in the store, so a minimum of PDFs is asked for to prove
    // the qpdf check did run.
    EXPECT_GE(pdf, 4);
}

TEST_F(MariaDbGedDemo, LesMasquesDonnentDesTitresRemplis)
{
    // Every code the masks name, in the firm's rows and the reference ones,
    // is one the mask dialog offers; with what an edition of DOS001 for
    // March 2025 and a payslip's employee give, no placeholder is left.
    QStringList offerts;
    for (const TEnregCodeMasque& c : TFormChoixMasqueDocument::CodesMasque)
        offerts << QString::fromUtf8(c.Code);
    const QStringList lignes =
        Sql(u"SELECT PLANC_CODE, PLANC_MASQUE FROM `%1c_zovivivazud_paie`.PLAN_CLASSEMENT UNION ALL "
            "SELECT PLANC_CODE, PLANC_MASQUE FROM `%1c_paieqel`.PLAN_CLASSEMENT"_s.arg(Prefixe));
    // UNION ALL keeps equal rows, so the total is a plain sum: the 19 rows of the firm's table,
    // counted in the test above, and 20 reference rows.
    ASSERT_EQ(lignes.size(), 39);
    TInfosEdition infos;
    infos.Dossier.Code = u"DOS001"_s;
    const TParamsEditionGen params(nullptr, nullptr, nullptr, infos,
                                   TPeriode{EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 1)});
    // Matches from an opening bracket to the first closing one, so "[A] - [B]" gives "[A]" and
    // "[B]". The brackets stay in the captured text and are compared as part of the offered codes.
    static const QRegularExpression code(u"\\[[^\\]]*\\]"_s);
    for (const QString& ligne : lignes) {
        const QString plan = ligne.section(u'\t', 0, 0);
        const QString masque = ligne.section(u'\t', 1);
        SCOPED_TRACE(ligne.toStdString());
        EXPECT_FALSE(masque.isEmpty());
        for (const QRegularExpressionMatch& m : code.globalMatch(masque))
            EXPECT_TRUE(offerts.contains(m.captured())) << m.captured().toStdString();
        // A new object for each mask, so a value added for one row cannot fill the next. The
        // employee number is added by hand because the edition parameters above name a file and a
        // period but no employee.
        TMasqueDocument titre(params);
        titre.AjouterCodeValeur(u"SAL_MATRICULE"_s, u"S0042"_s);
        const QString rempli = titre.DevelopperMasque(masque, plan);
        EXPECT_FALSE(rempli.contains(u'[')) << rempli.toStdString();
        // A mask of fixed words alone would pass the bracket check. The title must also show the
        // period or the employee, which proves that a value was really put in.
        EXPECT_TRUE(rempli.contains(u"3/2025"_s) || rempli.contains(u"S0042"_s)) << rempli.toStdString();
    }
}

TEST_F(MariaDbGedDemo, RecherchesDeLaConsole)
{
    TRecupQELGedBase ged;
    ASSERT_TRUE(ged.Connecter(u"C1"_s, MdpCollab, AdresseServeur, Base)) << ged.MessageErreurComplet().toStdString();
    ASSERT_TRUE(ged.DefinirCodeDossier(u"DOS001"_s));
    // Both firms have a node with this mark, so the firm code is needed to get a single id.
    const QString noeudRetours =
        Sql(u"SELECT KEMOGED_ID FROM `%1`.GED_NOEUD WHERE SOC_CODE = 'CAB1' AND SPECIAL = '%2'"_s.arg(
                Base, NoeudsGed::RetoursCrm))
            .value(0);
    const QString noeudHisto =
        Sql(u"SELECT KEMOGED_ID FROM `%1`.GED_NOEUD WHERE SOC_CODE = 'CAB1' AND SPECIAL = '%2'"_s.arg(
                Base, NoeudsGed::DsnHistoDepot))
            .value(0);

    // The payslips of the last closed period, as their deletion selects them.
    const QString periode = Sql(u"SELECT c.VALEUR FROM `%1`.GED_CRITERE c JOIN `%1`.GED_DOCUMENT d ON d.DAA_ID = "
                                "c.DAA_ID WHERE d.ADR_CODE = 'DOS001' AND c.CODE = 'PERIODE' AND d.KEMOGED_ID = %2 "
                                "LIMIT 1"_s.arg(Base)
                                    .arg(TPartieGedDemo::NoeudBulletins))
                                .value(0);
    // An empty string, from a query that found no payslip, stops the test here too.
    ASSERT_EQ(periode.size(), 7);
    const QStringList bulletins = Chercher(ged, {{u"PERIODE"_s, periode}, {u"TYPEDOC"_s, u"BULLETIN"_s}});
    EXPECT_EQ(bulletins.size(), 2);
    // TYPEDOC is matched whole: "BULLETIN" finds two documents and does not take in the "BULLETINS
    // ETAB" one, which is counted apart.
    EXPECT_EQ(Chercher(ged, {{u"PERIODE"_s, periode}, {u"TYPEDOC"_s, u"BULLETINS ETAB"_s}}).size(), 1);
    // Each carries its contract, as the contract's own search reads it.
    for (const QString& id : bulletins) {
        QStringList codes;
        for (const auto& c : ged.RecupererCriteresDocument(id.toInt()))
            codes << c->Code();
        EXPECT_EQ(codes, (QStringList{u"CTTQELPAIE"_s, u"ETAB"_s, u"PERIODE"_s, u"TYPEDOC"_s}));
    }

    // A deposited DSN: its return reports, each with a nature, and its file.
    const QString dsn =
        Sql(u"SELECT c.VALEUR FROM `%1`.GED_CRITERE c JOIN `%1`.GED_DOCUMENT d ON d.DAA_ID = c.DAA_ID "
            "WHERE d.ADR_CODE = 'DOS001' AND d.KEMOGED_ID = %2 AND c.CODE = 'DSN_ID' LIMIT 1"_s.arg(Base, noeudHisto))
            .value(0);
    ASSERT_FALSE(dsn.isEmpty());
    const QStringList retours = Chercher(ged, {{u"DSN_ID"_s, dsn}}, noeudRetours);
    ASSERT_EQ(retours.size(), 6);
    QStringList natures;
    for (const QString& id : retours)
        for (const auto& c : ged.RecupererCriteresDocument(id.toInt()))
            if (c->Code() == u"NATURE")
                natures << c->Valeur();
    // The natures are compared in the order the search returns the reports, not sorted: 43 comes
    // after 71. The exact list also shows that each of the six reports has one nature.
    EXPECT_EQ(natures, (QStringList{u"10"_s, u"11"_s, u"51"_s, u"60"_s, u"71"_s, u"43"_s}));
    // The same DSN_ID as for the reports; only the node differs, and it brings the result from six
    // documents down to one.
    const QStringList fichiersDsn = Chercher(ged, {{u"DSN_ID"_s, dsn}}, noeudHisto);
    ASSERT_EQ(fichiersDsn.size(), 1);
    const QString copie = ged.TrouverDocument(fichiersDsn.first().toInt());
    ASSERT_FALSE(copie.isEmpty()) << ged.MessageErreurComplet().toStdString();
    const QString stocke = Magasin.filePath(
        Sql(u"SELECT FICHIER FROM `%1`.GED_DOCUMENT WHERE DAA_ID = %2"_s.arg(Base, fichiersDsn.first())).value(0));
    // cmp -s prints nothing and exits with 0 only when the two files are identical byte for byte.
    EXPECT_EQ(QProcess::execute(u"cmp"_s, {u"-s"_s, stocke, copie}), 0);
    QFile::remove(copie);

    // Deleting the period's payslips removes their rows and files.
    QStringList chemins;
    // The paths are read before the deletion, because FICHIER disappears with the rows.
    for (const QString& id : bulletins)
        chemins << Magasin.filePath(
            Sql(u"SELECT FICHIER FROM `%1`.GED_DOCUMENT WHERE DAA_ID = %2"_s.arg(Base, id)).value(0));
    QELFiltreCritere filtre;
    filtre.AjouterCritere(u"PERIODE"_s, periode);
    filtre.AjouterCritere(u"TYPEDOC"_s, u"BULLETIN"_s);
    EXPECT_EQ(ged.SupprimerDocumentsAvecFiltreCritere(filtre), 2);
    EXPECT_TRUE(Chercher(ged, {{u"PERIODE"_s, periode}, {u"TYPEDOC"_s, u"BULLETIN"_s}}).isEmpty());
    for (const QString& c : chemins)
        EXPECT_FALSE(QFileInfo::exists(c)) << c.toStdString();
}
