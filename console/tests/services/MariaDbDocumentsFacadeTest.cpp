// The facade's document half over the stand-in component on the demo firm
// with its store: filing in the financial year of the period, payslip
// deletions by criteria, a DSN's latest file and its return reports, and
// nothing read or changed once a login has been refused. Rows are read with
// the mariadb client, files compared with cmp, component calls counted by
// the bridge's call record.
#include "bridge/runtime/Right.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "testsupport/MessagesCaptures.h"
#include "foundation/runtime/QELException.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Runs the facade's document operations against a real store: a directory of files plus
// GED_DOCUMENT and GED_CRITERE rows in the directory base. Each test gets a freshly generated demo
// firm, logs in through Connecter unless it studies the state without a login, then files
// documents through the facade or plants them with Deposer. Results are checked from outside the
// facade, by SQL on the rows and by comparing files byte for byte. Appels records the component
// calls made during an action, which shows whether the facade reached the store at all.
class MariaDbDocumentsFacade : public qeltest::DemoConsoleMariaDb
{
protected:
    void SetUp() override
    {
        DemoConsoleMariaDb::SetUp();
        // Both directories are checked before use, as the demo's generation is handed the store's
        // path.
        ASSERT_TRUE(Magasin.isValid() && Sources.isValid());
        Generer(true, 4, false, Magasin.path());
        // Read after the generation, from the directory base's row for DOS001. Noeud depends on
        // it, so an empty value stops the test here and not later on a node that cannot be found.
        Cabinet = Sql(u"SELECT SOC_CODE FROM `%1`.DOSSIER WHERE code = 'DOS001'"_s.arg(BaseAnnuaire)).value(0);
        ASSERT_FALSE(Cabinet.isEmpty());
    }
    void TearDown() override
    {
        // Appels installs an observer that refers to one of its local variables. If an action
        // throws, its own reset is skipped, so the observer is removed here before the base class
        // shuts down.
        TRight::DefinirObservateur(nullptr);
        DemoConsoleMariaDb::TearDown();
    }
    bool Connecter(const QString& Collab, const QString& Mdp)
    {
        return Facade().Connecter(Collab, Mdp, AdresseServeur, BaseAnnuaire);
    }

    // Finds a node of the firm by its special code, since its number is not fixed in the tests.
    // The result is an empty string when there is no such node.
    QString Noeud(const QString& Special)
    {
        return Sql(u"SELECT KEMOGED_ID FROM `%1`.GED_NOEUD WHERE SOC_CODE = '%2' AND SPECIAL = '%3'"_s.arg(
                       BaseAnnuaire, Cabinet, Special))
            .value(0);
    }

    // A document stored as the component keeps it, with its id, file and
    // criteria (codes and values without quotes).
    QString Deposer(qint64 Id, const QString& Dossier, const QString& Noeud,
                    const QList<std::pair<QString, QString>>& Criteres, const QByteArray& Contenu = {})
    {
        // For id 1000 of DOS001 this gives "DOS001/t1000.bin". The row keeps this relative path,
        // while the file is written under the store's directory.
        const QString relatif = u"%1/t%2.bin"_s.arg(Dossier).arg(Id);
        EXPECT_TRUE(QDir(Magasin.path()).mkpath(Dossier));
        QFile f(QDir(Magasin.path()).filePath(relatif));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The default content carries the id, as in "document 8001", so two planted documents
        // never compare equal by accident.
        f.write(Contenu.isEmpty() ? u"document %1"_s.arg(Id).toUtf8() : Contenu);
        f.close();
        // The id fills both the key and the document's name. The columns not listed, DIFFUSABLE
        // and EXO_CODE among them, take the table's defaults.
        QString sql = u"USE `%1`; INSERT INTO GED_DOCUMENT (DAA_ID, ADR_CODE, KEMOGED_ID, DOC_NOM, ORIGINE, FICHIER) "
                      "VALUES (%2, '%3', %4, 'Doc %2', 'PAIE', '%5');"_s.arg(BaseAnnuaire)
                          .arg(Id)
                          .arg(Dossier, Noeud, relatif);
        // One INSERT per criterion is added to the same batch, which runs in one go so that the
        // USE at its head holds for all of them.
        for (const auto& [code, valeur] : Criteres)
            sql +=
                u" INSERT INTO GED_CRITERE (DAA_ID, CODE, VALEUR) VALUES (%1, '%2', '%3');"_s.arg(Id).arg(code, valeur);
        Sql(sql);
        // The full path of the stored file, ready for MemeFichier.
        return f.fileName();
    }

    // Relies on cmp's exit code, 0 only for identical contents. An empty path is refused first,
    // and a cmp that cannot be started gives a negative code, so both count as different.
    static bool MemeFichier(const QString& A, const QString& B)
    {
        return !A.isEmpty() && !B.isEmpty() && QProcess::execute(u"cmp"_s, {u"-s"_s, A, B}) == 0;
    }

    // The component calls routed while Action runs.
    QStringList Appels(const std::function<void()>& Action)
    {
        QStringList appels;
        TRight::DefinirObservateur(
            [&](const TRight::TAppelRoute& A) { appels << A.Type.section(u'.', -1) + u'.' + A.Membre; });
        Action();
        TRight::DefinirObservateur(nullptr);
        return appels;
    }

    // Members of the fixture, so the store's files are still there during TearDown and go only
    // when the fixture is destroyed.
    QTemporaryDir Magasin;
    QTemporaryDir Sources;
    QString Cabinet;
};

TEST_F(MariaDbDocumentsFacade, ClassementDansLExerciceDuPremierJourDuMois)
{
    // Two years meeting on the 1st of March: only the 1st itself falls in
    // the first (the end of the month or today would fall in the second).
    const QString adrId = Sql(u"SELECT adrid FROM `%1`.DOSSIER WHERE code = 'DOS001'"_s.arg(BaseAnnuaire)).value(0);
    Sql(u"USE `%1`; DELETE FROM EXERCICE WHERE adrid = %2; INSERT INTO EXERCICE (adrid, code, dateDebut, dateFin) "
        "VALUES (%2, 'EX-A', '20230302', '20240301'), (%2, 'EX-B', '20240302', '20250301');"_s.arg(BaseAnnuaire,
                                                                                                   adrId));
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    const QString source = Sources.filePath(u"bulletin.pdf"_s);
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("%PDF-1.4 bulletin de mars\n").repeated(50));
    }
    // The period travels twice: "202403" selects the financial year, while "PERIODE=03/2024" in
    // the list separated by semicolons is merely stored as a criterion.
    const QString id = Facade().FichierDansGED(u"DOS001"_s, source, u"101"_s, u"Bulletin mars"_s, u"PAIE"_s,
                                               u"202403"_s, u"TYPEDOC=BULLETIN;PERIODE=03/2024;CTTQELPAIE=7"_s);
    ASSERT_FALSE(id.isEmpty());
    // The period becomes 1 March 2024, the last day of EX-A, although the other thirty days of the
    // month belong to EX-B. A new document starts as not diffusable.
    EXPECT_EQ(Sql(u"SELECT ADR_CODE, KEMOGED_ID, DOC_NOM, ORIGINE, EXO_CODE, DIFFUSABLE FROM `%1`.GED_DOCUMENT "
                  "WHERE DAA_ID = %2"_s.arg(BaseAnnuaire, id)),
              QStringList{u"DOS001\t101\tBulletin mars\tPAIE\tEX-A\t0"_s});

    // The id fetches the same file, with its criteria.
    TQELDocument enreg;
    // The id alone is filled in, which is enough to get the file back.
    enreg.DaaId = id;
    EXPECT_TRUE(MemeFichier(source, Facade().RecupererFichierGED(enreg, u"DOS001"_s)));
    const std::unique_ptr<QELDocument> document = Facade().RecupererDocument(u"DOS001"_s, id);
    ASSERT_TRUE(document);
    QStringList criteres;
    for (int i = 0; i < document->GetNbCriteres(); ++i)
        criteres << document->Critere(i)->Code() + u'=' + document->Critere(i)->Valeur();
    // Sorted so that the comparison does not depend on the order in which the criteria come back.
    criteres.sort();
    EXPECT_EQ(criteres, (QStringList{u"CTTQELPAIE=7"_s, u"PERIODE=03/2024"_s, u"TYPEDOC=BULLETIN"_s}));

    // A node the store does not know: nothing filed, the store's message.
    const QString avant = Sql(u"SELECT COUNT(*) FROM `%1`.GED_DOCUMENT"_s.arg(BaseAnnuaire)).value(0);
    // EQELException has its own handler, placed first, so the message is compared only for the
    // plain kind of exception expected here.
    try {
        Facade().FichierDansGED(u"DOS001"_s, source, u"999999"_s, u"Bulletin avril"_s, u"PAIE"_s, u"202404"_s,
                                QString());
        FAIL() << "pas d'exception";
    } catch (const EQELException&) {
        FAIL() << "erreur simple attendue";
    } catch (const Exception& e) {
        // The store's short message.
        EXPECT_EQ(e.Message(),
                  u"Erreur lors de l'envoie du document dans la GED: \r\n Bulletin avril \r\n "
                  "Opération de GED impossible."_s);
    }
    // Nor in the file chosen before when the store refuses the file.
    EXPECT_THROW(Facade().FichierDansGED(u"DOS999"_s, source, QString(), u"Autre"_s, u"PAIE"_s, u"202403"_s, QString()),
                 Exception);
    // Counted over the whole store and after both refusals, so a document filed under the wrong
    // file or node would show too.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM `%1`.GED_DOCUMENT"_s.arg(BaseAnnuaire)).value(0), avant);
}

TEST_F(MariaDbDocumentsFacade, MagasinNonConnecteRienNiLuNiChange)
{
    // A document that does exist, so the empty answers below come from the missing login and not
    // from an unknown id. This test makes no call to Connecter.
    const QString id =
        Sql(u"SELECT MIN(DAA_ID) FROM `%1`.GED_DOCUMENT WHERE ADR_CODE = 'DOS001'"_s.arg(BaseAnnuaire)).value(0);
    ASSERT_FALSE(id.isEmpty());
    // One row per document with its flag and its number of criteria: a deletion, a changed flag or
    // a criterion added or removed alters the result.
    const QString etat = u"SELECT DAA_ID, DIFFUSABLE, (SELECT COUNT(*) FROM `%1`.GED_CRITERE c WHERE c.DAA_ID = "
                         "d.DAA_ID) FROM `%1`.GED_DOCUMENT d ORDER BY DAA_ID"_s.arg(BaseAnnuaire);
    const QStringList avant = Sql(etat);
    TQELDocument enreg;
    enreg.DaaId = id;
    const QStringList appels = Appels([&] {
        EXPECT_EQ(Facade().FichierDansGED(u"DOS001"_s, u"/etc/hostname"_s, QString(), u"X"_s, u"PAIE"_s, u"202403"_s,
                                          QString()),
                  QString());
        EXPECT_FALSE(Facade().RecupererDocument(u"DOS001"_s, id));
        EXPECT_EQ(Facade().RecupererFichierGED(enreg, u"DOS001"_s), QString());
        EXPECT_FALSE(Facade().RecupererDiffusibiliteDocument(u"DOS001"_s, id));
        Facade().ModifierDiffusibiliteDocument(u"DOS001"_s, id, true);
        EXPECT_FALSE(Facade().AffecterCritere(id, u"TYPEDOC"_s, u"X"_s));
        EXPECT_FALSE(Facade().SupprimerCritere(id, u"TYPEDOC"_s));
        Facade().SupprimerDocumentGed(id.toInt(), u"DOS001"_s);
        Facade().SupprimerBulletinsSurPeriode(u"DOS001"_s, u"202403"_s);
    });
    // No call at all is expected: the facade has to stop by itself, not pass the request on and
    // have the component refuse it.
    EXPECT_EQ(appels, QStringList());
    EXPECT_EQ(Sql(etat), avant);
}

TEST_F(MariaDbDocumentsFacade, SuppressionsDeBulletinsExactementCellesDemandees)
{
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    const QString noeud = u"101"_s;
    struct TDoc
    {
        qint64 Id;
        QString Dossier, Type, Periode, Contrat, Etab;
    };
    // Every kind (and one that is not a payslip) for two periods, two
    // contracts and two establishments, and the same in another file.
    QList<TDoc> docs;
    // Incremented before use, so ids start at 5001. Two files, four types, two periods, two
    // contracts and two establishments make 64 documents, of which 5001 to 5032 belong to DOS001.
    qint64 id = 5000;
    for (const QString& dossier : {u"DOS001"_s, u"DOS002"_s})
        for (const QString& type : {u"BULLETIN"_s, u"BULLETIN DETAILLE"_s, u"BULLETINS ETAB"_s, u"DSN"_s})
            for (const QString& periode : {u"03/2024"_s, u"04/2024"_s})
                for (const QString& contrat : {u"7"_s, u"8"_s})
                    for (const QString& etab : {u"1"_s, u"2"_s})
                        docs.append({++id, dossier, type, periode, contrat, etab});
    // Puts the full set back before each case, so that no case depends on what the previous one
    // deleted. The rows have no stored file, and the demo's own documents, at ids up to 5000, are
    // outside the check.
    const auto deposerTout = [&] {
        Sql(u"DELETE FROM `%1`.GED_CRITERE WHERE DAA_ID > 5000; DELETE FROM `%1`.GED_DOCUMENT WHERE DAA_ID > 5000"_s
                .arg(BaseAnnuaire));
        QString sql = u"USE `%1`;"_s.arg(BaseAnnuaire);
        for (const TDoc& d : docs) {
            sql += u" INSERT INTO GED_DOCUMENT (DAA_ID, ADR_CODE, KEMOGED_ID, DOC_NOM, FICHIER) VALUES (%1, '%2', %3, "
                   "'B', '');"_s.arg(d.Id)
                       .arg(d.Dossier, noeud);
            sql += u" INSERT INTO GED_CRITERE (DAA_ID, CODE, VALEUR) VALUES (%1, 'TYPEDOC', '%2'), (%1, 'PERIODE', "
                   "'%3'), (%1, 'CTTQELPAIE', '%4'), (%1, 'ETAB', '%5');"_s.arg(d.Id)
                       .arg(d.Type, d.Periode, d.Contrat, d.Etab);
        }
        Sql(sql);
    };
    // The types deleted by contract. "BULLETINS ETAB" covers an establishment and is deleted by
    // establishment or with the whole period.
    const std::set<QString> bulletins = {u"BULLETIN"_s, u"BULLETIN DETAILLE"_s};
    const struct
    {
        const char* Nom;
        std::function<void()> Operation;
        // The expected deletions, stated on the document's fields. The operations take "202403"
        // where the criterion holds "03/2024". By period, 12 of the 64 documents go (three types,
        // two contracts, two establishments); by contract 4 go, and by establishment 2.
        std::function<bool(const TDoc&)> Supprime;
    } cas[] = {
        {"période", [&] { Facade().SupprimerBulletinsSurPeriode(u"DOS001"_s, u"202403"_s); },
         [&](const TDoc& d) { return d.Dossier == u"DOS001" && d.Periode == u"03/2024" && d.Type != u"DSN"; }},
        {"contrat", [&] { Facade().SupprimerBulletins(u"DOS001"_s, u"202404"_s, 8); },
         [&](const TDoc& d) {
             return d.Dossier == u"DOS001" && d.Periode == u"04/2024" && bulletins.count(d.Type) && d.Contrat == u"8";
         }},
        {"établissement", [&] { Facade().SupprimerBulletinsEtab(u"DOS001"_s, u"202403"_s, 2); },
         [&](const TDoc& d) {
             return d.Dossier == u"DOS001" && d.Periode == u"03/2024" && d.Type == u"BULLETINS ETAB" && d.Etab == u"2";
         }},
        {"autre dossier", [&] { Facade().SupprimerBulletins(u"DOS002"_s, u"202403"_s, 7); },
         [&](const TDoc& d) {
             return d.Dossier == u"DOS002" && d.Periode == u"03/2024" && bulletins.count(d.Type) && d.Contrat == u"7";
         }},
        // Refused by the store after DOS001 was chosen: DOS001 keeps all.
        {"dossier refusé",
         [&] {
             // Makes DOS001 the current file of the store. Document 5001 is one of its payslips
             // for March, so if the refused call fell back on DOS001, 12 documents would be
             // missing. The refusal must also not throw, as nothing here catches it.
             Facade().RecupererDocument(u"DOS001"_s, u"5001"_s);
             Facade().SupprimerBulletinsSurPeriode(u"DOS999"_s, u"202403"_s);
         },
         [](const TDoc&) { return false; }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        deposerTout();
        c.Operation();
        QStringList attendus;
        // The ids were given in rising order, so the kept ones are already in the order the query
        // returns.
        for (const TDoc& d : docs)
            if (!c.Supprime(d))
                attendus << QString::number(d.Id);
        EXPECT_EQ(Sql(u"SELECT DAA_ID FROM `%1`.GED_DOCUMENT WHERE DAA_ID > 5000 ORDER BY DAA_ID"_s.arg(BaseAnnuaire)),
                  attendus);
    }
}

TEST_F(MariaDbDocumentsFacade, DiffusibiliteEcriteSeulementQuandElleChange)
{
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    Deposer(6001, u"DOS001"_s, u"101"_s, {{u"TYPEDOC"_s, u"BULLETIN"_s}});
    EXPECT_FALSE(Facade().RecupererDiffusibiliteDocument(u"DOS001"_s, u"6001"_s));
    // Counts the writes that reach the component, which the stored value alone would not tell:
    // writing the same value again leaves the same row.
    const auto modifications = [&](bool Diffusable) {
        return Appels([&] { Facade().ModifierDiffusibiliteDocument(u"DOS001"_s, u"6001"_s, Diffusable); })
            .count(u"QELGed.ModifierDocument"_s);
    };
    // The document already has this value, so nothing is written. Of the three changes asked for
    // in this test, only the first to true gives a write.
    EXPECT_EQ(modifications(false), 0);
    EXPECT_EQ(modifications(true), 1);
    // True is stored as -1, not 1.
    EXPECT_EQ(Sql(u"SELECT DIFFUSABLE FROM `%1`.GED_DOCUMENT WHERE DAA_ID = 6001"_s.arg(BaseAnnuaire)),
              QStringList{u"-1"_s});
    EXPECT_TRUE(Facade().RecupererDiffusibiliteDocument(u"DOS001"_s, u"6001"_s));
    EXPECT_EQ(modifications(true), 0);
    // Another file's document of the same id is not this one.
    EXPECT_FALSE(Facade().RecupererDiffusibiliteDocument(u"DOS002"_s, u"6001"_s));
}

TEST_F(MariaDbDocumentsFacade, DocumentsDesContratsParLeLienPaie)
{
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    Deposer(7001, u"DOS001"_s, u"102"_s, {{u"TYPEDOC"_s, u"CONTRAT"_s}, {u"CTTQELPAIE"_s, u"12"_s}});
    Deposer(7002, u"DOS001"_s, u"102"_s, {{u"TYPEDOC"_s, u"CONTRAT"_s}, {u"CTTQELPAIE"_s, u"3"_s}});
    Deposer(7003, u"DOS001"_s, u"102"_s, {{u"TYPEDOC"_s, u"CONTRAT"_s}, {u"CTTQELPAIE"_s, u"12"_s}});
    Deposer(7004, u"DOS001"_s, u"102"_s, {{u"TYPEDOC"_s, u"AVENANT"_s}, {u"CTTQELPAIE"_s, u"12"_s}});
    Deposer(7005, u"DOS002"_s, u"102"_s, {{u"TYPEDOC"_s, u"CONTRAT"_s}, {u"CTTQELPAIE"_s, u"40"_s}});
    // Contract 12 has two documents and is listed once. It comes before 3, so the list is not in
    // numeric order. The amendment 7004 and the document of DOS002 stay out.
    EXPECT_EQ(Facade().RecupererDocumentCritereCTTQELPAIE(u"DOS001"_s, u"CONTRAT"_s), (QStringList{u"12"_s, u"3"_s}));
    // Gives the documents and not the contracts, so both of contract 12 appear.
    EXPECT_EQ(Facade().RecupererDocumentDaaIdAvecCritereCTTQELPAIE(u"DOS001"_s, u"CONTRAT"_s, 12),
              (QStringList{u"7001"_s, u"7003"_s}));
    EXPECT_EQ(Facade().RecupererDocumentCritereCTTQELPAIE(u"DOS002"_s, u"CONTRAT"_s), QStringList{u"40"_s});
    // Reading through the payroll link reports a refused file with an exception, unlike the
    // deletion by period, which returns quietly.
    EXPECT_THROW(Facade().RecupererDocumentCritereCTTQELPAIE(u"DOS999"_s, u"CONTRAT"_s), EQELException);
}

TEST_F(MariaDbDocumentsFacade, DernierFichierDsnAuPlusGrandIdentifiant)
{
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    // A DSN can be in either of two nodes, waiting or already deposited, so the tests below plant
    // files in both.
    const QString attente = Noeud(u"DSN_A_DEPOSER"_s);
    const QString histo = Noeud(u"DSN_HISTO_DEPOT"_s);
    ASSERT_FALSE(attente.isEmpty());
    ASSERT_FALSE(histo.isEmpty());
    // As texts "999" would pass "1000".
    Deposer(999, u"DOS001"_s, attente, {{u"DSN_ID"_s, u"777001"_s}}, "ancienne DSN\n");
    const QString recente = Deposer(1000, u"DOS001"_s, attente, {{u"DSN_ID"_s, u"777001"_s}}, "nouvelle DSN\n");
    // Filed in the history only.
    const QString deposee = Deposer(1001, u"DOS001"_s, histo, {{u"DSN_ID"_s, u"777002"_s}}, "DSN déposée\n");
    // Another file's DSN of the same id is not searched.
    Deposer(1002, u"DOS002"_s, attente, {{u"DSN_ID"_s, u"777002"_s}}, "autre dossier\n");

    // The two files differ in content, so the comparison tells which one was picked: 1000, greater
    // than 999 as a number.
    EXPECT_TRUE(MemeFichier(recente, Facade().RecupererDSN(u"DOS001"_s, 777001)));
    // Nothing waits under this DSN id in DOS001, so the file comes from the history. Document 1002
    // has a higher id and sits in the waiting node, but belongs to DOS002.
    EXPECT_TRUE(MemeFichier(deposee, Facade().RecupererDSN(u"DOS001"_s, 777002)));
    try {
        // No document has this DSN id. The error is the plain kind, and its message ends with a
        // space that is part of the comparison.
        Facade().RecupererDSN(u"DOS001"_s, 777003);
        FAIL() << "pas d'exception";
    } catch (const EQELException&) {
        FAIL() << "erreur simple attendue";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Erreur, aucun document DSN en GED pour la DSN : 777003 "_s);
    }
}

TEST_F(MariaDbDocumentsFacade, ComptesRendusTriesParNature)
{
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    const QString retours = Noeud(u"RETOURS_CRM"_s);
    ASSERT_FALSE(retours.isEmpty());
    // In the store's order: 60 with a delegate, then 10 without one, then
    // 11 with an empty publication date.
    const QString f60 = Deposer(8001, u"DOS001"_s, retours,
                                {{u"DSN_ID"_s, u"777010"_s},
                                 {u"NATURE"_s, u"60"_s},
                                 {u"STATUT"_s, u"ano"_s},
                                 {u"CAISSE_ID"_s, u"URSSAF-69"_s},
                                 {u"DELEG"_s, u"DELEG-01"_s},
                                 {u"DATE_PUBL"_s, u"20240312093000"_s},
                                 {u"DATE_PROD"_s, u"20240311080000"_s}});
    const QString f10 = Deposer(8002, u"DOS001"_s, retours,
                                {{u"DSN_ID"_s, u"777010"_s},
                                 {u"NATURE"_s, u"10"_s},
                                 {u"STATUT"_s, u"OK"_s},
                                 {u"DATE_PUBL"_s, u"20240310093000"_s}});
    const QString f11 = Deposer(
        8003, u"DOS001"_s, retours,
        {{u"DSN_ID"_s, u"777010"_s}, {u"NATURE"_s, u"11"_s}, {u"STATUT"_s, u"KO"_s}, {u"DATE_PUBL"_s, QString()}});
    // Another DSN's report.
    Deposer(8004, u"DOS001"_s, retours, {{u"DSN_ID"_s, u"777011"_s}, {u"NATURE"_s, u"20"_s}});

    // The store holds them as 60, 10, 11 and the result comes as 10, 11, 60. Document 8004 belongs
    // to DSN 777011 and is left out, hence three.
    const TOrsaClientZovivivazud::TListeCRM crms = Facade().RecupererCRMsDepuisDSN(u"DOS001"_s, 777010);
    ASSERT_EQ(crms.size(), 3);
    EXPECT_EQ(crms[0].CodeNature, u"10"_s);
    EXPECT_EQ(crms[1].CodeNature, u"11"_s);
    EXPECT_EQ(crms[2].CodeNature, u"60"_s);
    // Each file is checked against its own report, so sorting the natures without moving the files
    // along with them would fail.
    EXPECT_TRUE(MemeFichier(f10, crms[0].NomFichier));
    EXPECT_TRUE(MemeFichier(f11, crms[1].NomFichier));
    EXPECT_TRUE(MemeFichier(f60, crms[2].NomFichier));
    // A criterion that the document does not have reads as an empty string, not as an error.
    EXPECT_EQ(crms[0].Delegataire, QString());
    EXPECT_EQ(crms[0].CodeOPS, QString());
    EXPECT_EQ(crms[2].Delegataire, u"DELEG-01"_s);
    EXPECT_EQ(crms[2].CodeOPS, u"URSSAF-69"_s);
    // The criterion is year, month, day, hour, minute and second run together: "20240310093000" is
    // 10 March 2024 at 09:30:00. The value is a day number plus a fraction of a day, here 9.5/24.
    EXPECT_EQ(crms[0].DatePublication, EncodeDate(2024, 3, 10) + EncodeTime(9, 30, 0, 0));
    // The date criterion is absent here, and present but empty for the second report below. Both
    // give 0.
    EXPECT_EQ(crms[0].DateProduction, 0);
    EXPECT_EQ(crms[1].DatePublication, 0);
    EXPECT_EQ(crms[2].DateProduction, EncodeDate(2024, 3, 11) + EncodeTime(8, 0, 0, 0));
    // The send states from the three-row table (the key upper-cased); no
    // report kind until the DSN screens give theirs.
    EXPECT_EQ(crms[0].Statut.Etat, TEnumEtatEnvoiDeclaration::Ok);
    EXPECT_EQ(crms[1].Statut.Etat, TEnumEtatEnvoiDeclaration::Ko);
    // Planted as "ano" in small letters, and still found.
    EXPECT_EQ(crms[2].Statut.Etat, TEnumEtatEnvoiDeclaration::Ano);
    EXPECT_EQ(crms[2].Statut.Libelle, u"Anomalie"_s);
    for (const auto& c : crms)
        EXPECT_EQ(c.TypeCR, TTypeCR::tcrAucun);

    // No return report: an empty list.
    EXPECT_TRUE(Facade().RecupererCRMsDepuisDSN(u"DOS001"_s, 777099).isEmpty());
}

TEST_F(MariaDbDocumentsFacade, CompteRenduIllisibleOuSansNature)
{
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    const QString retours = Noeud(u"RETOURS_CRM"_s);
    // Complete on its own, but it shares its DSN with 8102: one report without a nature makes the
    // whole reading fail, with no partial list.
    Deposer(8101, u"DOS001"_s, retours, {{u"DSN_ID"_s, u"777020"_s}, {u"NATURE"_s, u"10"_s}});
    // A single space counts as no nature.
    Deposer(8102, u"DOS001"_s, retours, {{u"DSN_ID"_s, u"777020"_s}, {u"NATURE"_s, u" "_s}});
    // The 30th of February.
    Deposer(8103, u"DOS001"_s, retours,
            {{u"DSN_ID"_s, u"777021"_s}, {u"NATURE"_s, u"10"_s}, {u"DATE_PUBL"_s, u"20240230093000"_s}});
    try {
        Facade().RecupererCRMsDepuisDSN(u"DOS001"_s, 777020);
        FAIL() << "pas d'exception";
    } catch (const EQELException& e) {
        // Code 0 goes with the missing nature and code 1, below, with a document that could not be
        // read, so the two failures can be told apart.
        EXPECT_EQ(e.Code(), 0);
        EXPECT_EQ(e.Fonction(), u"TOrsaClientZovivivazud.RecupererCRMsDepuisDSN()"_s);
        EXPECT_EQ(e.Details(),
                  u"Le critère de production de la nature du document est introuvable pour un document "
                  "de la DSN #777020"_s);
    }
    try {
        Facade().RecupererCRMsDepuisDSN(u"DOS001"_s, 777021);
        FAIL() << "pas d'exception";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Code(), 1);
        // An impossible date is an error, unlike an absent or empty one, which gives 0. The
        // message names document 8103; only its beginning is compared, as the cause follows in
        // brackets.
        EXPECT_TRUE(e.Details().startsWith(u"Echec lors de la récupération des documents depuis le daaid 8103 ("_s))
            << e.Details().toStdString();
    }
}

TEST_F(MariaDbDocumentsFacade, ConnexionRefuseeNeLaissePasLesDocumentsDuCollaborateurPrecedent)
{
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    const QString id =
        Sql(u"SELECT MIN(DAA_ID) FROM `%1`.GED_DOCUMENT WHERE ADR_CODE = 'DOS001'"_s.arg(BaseAnnuaire)).value(0);
    // Shows that the document can be reached while C1 is logged in, so the refusals further down
    // come from the failed login.
    ASSERT_TRUE(Facade().RecupererDocument(u"DOS001"_s, id));
    ASSERT_TRUE(Facade().ConnecteGED());

    qeltest::MessagesCaptures messages;
    // Another collaborator with a wrong password. The failure must also end C1's session:
    // connections, payroll link, code and password are all checked as cleared.
    EXPECT_FALSE(Connecter(u"C2"_s, u"faux"_s));
    EXPECT_FALSE(Facade().ConnecteGED());
    EXPECT_FALSE(Facade().ConnecteTovela());
    EXPECT_EQ(Facade().LienPaie(), nullptr);
    EXPECT_EQ(Facade().CodeCollab(), QString());
    EXPECT_EQ(Facade().MotDePasse(), QString());

    const QString etat = u"SELECT DAA_ID, DIFFUSABLE, (SELECT COUNT(*) FROM `%1`.GED_CRITERE c WHERE c.DAA_ID = "
                         "d.DAA_ID) FROM `%1`.GED_DOCUMENT d ORDER BY DAA_ID"_s.arg(BaseAnnuaire);
    const QStringList avant = Sql(etat);
    TQELDocument enreg;
    enreg.DaaId = id;
    // The same calls as without any login, plus the other deletions and the readings through the
    // payroll link. The latter throw, and each exception is caught inside the action, so the
    // recording is closed normally.
    const QStringList appels = Appels([&] {
        EXPECT_FALSE(Facade().RecupererDocument(u"DOS001"_s, id));
        EXPECT_EQ(Facade().RecupererFichierGED(enreg, u"DOS001"_s), QString());
        EXPECT_FALSE(Facade().RecupererDiffusibiliteDocument(u"DOS001"_s, id));
        Facade().ModifierDiffusibiliteDocument(u"DOS001"_s, id, true);
        EXPECT_FALSE(Facade().AffecterCritere(id, u"TYPEDOC"_s, u"X"_s));
        EXPECT_FALSE(Facade().SupprimerCritere(id, u"TYPEDOC"_s));
        EXPECT_EQ(Facade().FichierDansGED(u"DOS001"_s, u"/etc/hostname"_s, QString(), u"X"_s, u"PAIE"_s, u"202403"_s,
                                          QString()),
                  QString());
        Facade().SupprimerDocumentGed(id.toInt(), u"DOS001"_s);
        Facade().SupprimerBulletinsSurPeriode(u"DOS001"_s, u"202403"_s);
        Facade().SupprimerBulletins(u"DOS001"_s, u"202403"_s, 7);
        Facade().SupprimerBulletinsEtab(u"DOS001"_s, u"202403"_s, 1);
        // What goes through the payroll link answers that no one is
        // logged in.
        EXPECT_THROW(Facade().RecupererDocumentCritereCTTQELPAIE(u"DOS001"_s, u"BULLETIN"_s), EQELException);
        EXPECT_THROW(Facade().RecupererDSN(u"DOS001"_s, 1), EQELException);
        EXPECT_THROW(Facade().RecupererCRMsDepuisDSN(u"DOS001"_s, 1), EQELException);
    });
    EXPECT_EQ(appels, QStringList());
    EXPECT_EQ(Sql(etat), avant);
    // The refused login is reported by its return value alone, with no message shown.
    EXPECT_TRUE(messages.Messages.isEmpty());
}

TEST_F(MariaDbDocumentsFacade, LesDocumentsClassesDeLaDemo)
{
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    // Goes from a document's id to its file on disk: FICHIER holds a path relative to the store's
    // directory.
    const auto fichier = [&](const QString& Id) {
        return QDir(Magasin.path())
            .filePath(Sql(u"SELECT FICHIER FROM `%1`.GED_DOCUMENT WHERE DAA_ID = %2"_s.arg(BaseAnnuaire, Id)).value(0));
    };
    // A deposited DSN of the demo, with its file in the history and its
    // six return reports.
    const QStringList dsn =
        Sql(u"SELECT c.VALEUR, d.DAA_ID FROM `%1`.GED_DOCUMENT d JOIN `%1`.GED_CRITERE c ON "
            "c.DAA_ID = d.DAA_ID AND c.CODE = 'DSN_ID' WHERE d.ADR_CODE = 'DOS001' AND "
            "d.KEMOGED_ID = %2 ORDER BY d.DAA_ID LIMIT 1"_s.arg(BaseAnnuaire, Noeud(u"DSN_HISTO_DEPOT"_s)))
            .value(0)
            .split(u'\t');
    // The DSN id and the document id, separated by a tab. With no row found, splitting the empty
    // string gives one field and the test stops here.
    ASSERT_EQ(dsn.size(), 2);
    EXPECT_TRUE(MemeFichier(fichier(dsn[1]), Facade().RecupererDSN(u"DOS001"_s, dsn[0].toLongLong())));
    const TOrsaClientZovivivazud::TListeCRM crms = Facade().RecupererCRMsDepuisDSN(u"DOS001"_s, dsn[0].toLongLong());
    QStringList lus;
    // Nature, status key, body and delegate joined by bars. An empty part leaves its place, so
    // "10|OK||" has neither body nor delegate.
    for (const auto& c : crms)
        lus << u"%1|%2|%3|%4"_s.arg(c.CodeNature, c.Statut.Cle, c.CodeOPS, c.Delegataire);
    EXPECT_EQ(lus, (QStringList{u"10|OK||"_s, u"11|ANO||"_s, u"43|KO|PE-75|"_s, u"51|ANO|P0942|DELEG-01"_s,
                                u"60|OK|URSSAF-69|"_s, u"71|OK|A700|"_s}));
    const QStringList ids =
        Sql(u"SELECT d.DAA_ID FROM `%1`.GED_DOCUMENT d JOIN `%1`.GED_CRITERE c ON c.DAA_ID = d.DAA_ID AND c.CODE = "
            "'DSN_ID' AND c.VALEUR = '%2' WHERE d.KEMOGED_ID = %3 ORDER BY d.DAA_ID"_s.arg(BaseAnnuaire, dsn[0],
                                                                                           Noeud(u"RETOURS_CRM"_s)));
    // The reports come sorted by nature, the store lists them as filed:
    // each report is one of the filed documents.
    ASSERT_EQ(ids.size(), 6);
    for (const auto& c : crms)
        EXPECT_TRUE(std::any_of(ids.cbegin(), ids.cend(),
                                [&](const QString& Id) { return MemeFichier(fichier(Id), c.NomFichier); }))
            << qPrintable(c.CodeNature);

    // The demo's payslips of a period leave the file's store, and only
    // they.
    const QString periode =
        Sql(u"SELECT c.VALEUR FROM `%1`.GED_CRITERE c JOIN `%1`.GED_DOCUMENT d ON d.DAA_ID = c.DAA_ID WHERE "
            "d.ADR_CODE = 'DOS001' AND c.CODE = 'PERIODE' AND d.KEMOGED_ID = 101 LIMIT 1"_s.arg(BaseAnnuaire))
            .value(0);
    // Seven characters as in "03/2024", which the call below turns into "202403" by taking the
    // text from position 3, then the first two characters.
    ASSERT_EQ(periode.size(), 7);
    const QString restants = u"SELECT d.ADR_CODE, t.VALEUR FROM `%1`.GED_DOCUMENT d JOIN `%1`.GED_CRITERE t ON "
                             "t.DAA_ID = d.DAA_ID AND t.CODE = 'TYPEDOC' ORDER BY d.DAA_ID"_s.arg(BaseAnnuaire);
    // The expected remainder is worked out before the deletion. "BULLETIN" is matched as a
    // beginning, so the detailed and establishment payslips count as well. The period is not
    // looked at: DOS001's filed payslips are all expected to be of the one picked above.
    QStringList attendus;
    for (const QString& l : Sql(restants))
        if (!(l.startsWith(u"DOS001\t") && l.contains(u"\tBULLETIN")))
            attendus << l;
    // Makes sure there is at least one payslip to delete, as otherwise the last comparison would
    // hold without any deletion.
    ASSERT_NE(attendus, Sql(restants));
    Facade().SupprimerBulletinsSurPeriode(u"DOS001"_s, periode.mid(3) + periode.left(2));
    EXPECT_EQ(Sql(restants), attendus);
}

TEST_F(MariaDbDocumentsFacade, ClassementManuelParLaFenetreDuComposant)
{
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    const QString source = Sources.filePath(u"contrat.pdf"_s);
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("contrat de travail\n");
    }
    // Presses a button of the component's filing window once it is shown.
    const auto repondre = [](const QString& Bouton) {
        // Has to be armed before the call that opens the window, because that call does not return
        // until the window is closed. The timer fires inside the window's own event loop.
        auto* minuteur = new QTimer(qApp);
        QObject::connect(minuteur, &QTimer::timeout, minuteur, [minuteur, Bouton] {
            // With no modal window yet, the timer tries again 20 ms later. Once one is found, the
            // timer is dropped, so each call to repondre serves a single window.
            if (QWidget* fenetre = QApplication::activeModalWidget()) {
                if (auto* b = fenetre->findChild<QPushButton*>(Bouton))
                    b->click();
                minuteur->deleteLater();
            }
        });
        minuteur->start(20);
    };
    // The demo's financial year that contains 1 March 2024, both ends included. It is read from
    // the base, so the test does not depend on the years the demo creates.
    const QString exercice = Sql(u"SELECT e.code FROM `%1`.EXERCICE e JOIN `%1`.DOSSIER d ON d.adrid = e.adrid WHERE "
                                 "d.code = 'DOS001' AND e.dateDebut <= '20240301' AND e.dateFin >= '20240301'"_s.arg(
                                     BaseAnnuaire))
                                 .value(0);
    ASSERT_FALSE(exercice.isEmpty());

    repondre(u"BoutonOK"_s);
    const QString id = Facade().AjouterDocumentManuel(u"DOS001"_s, source, u"102"_s, u"Contrat"_s, u"PAIE"_s,
                                                      u"202403"_s, u"TYPEDOC=CONTRAT"_s);
    ASSERT_FALSE(id.isEmpty());
    // Filing through the window follows the same rule as automatic filing: the year is that of the
    // first day of the period.
    EXPECT_EQ(Sql(u"SELECT ADR_CODE, KEMOGED_ID, EXO_CODE FROM `%1`.GED_DOCUMENT WHERE DAA_ID = %2"_s.arg(BaseAnnuaire,
                                                                                                        id)),
              QStringList{u"DOS001\t102\t"_s + exercice});

    // "Annuler": nothing filed, the manual variant's error.
    const QString avant = Sql(u"SELECT COUNT(*) FROM `%1`.GED_DOCUMENT"_s.arg(BaseAnnuaire)).value(0);
    // Armed afresh for the second window, as the first timer has gone.
    repondre(u"BoutonAnnuler"_s);
    try {
        Facade().AjouterDocumentManuel(u"DOS001"_s, source, u"102"_s, u"Contrat bis"_s, u"PAIE"_s, u"202403"_s,
                                       QString());
        FAIL() << "pas d'exception";
    } catch (const Exception& e) {
        // The text differs from that of automatic filing by the word "manuel". It carries the
        // document's name, then the reason given for the cancelled window.
        EXPECT_EQ(e.Message(), u"Erreur lors de l'envoie manuel du document dans la GED: \r\n Contrat bis \r\n "
                               "Classement annulé."_s);
    }
    // Cancelling leaves the number of documents as it was after the first, accepted filing.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM `%1`.GED_DOCUMENT"_s.arg(BaseAnnuaire)).value(0), avant);
}

} // namespace
