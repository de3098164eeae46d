// The document store through its wrapper and the stand-in: filed files
// fetched back byte for byte, criteria and node as the mariadb client shows
// them, filter searches equal to an independent SQL count, another client
// file seeing nothing, deletion by filter removing rows and files; the
// financial years, the plan and node-list reads, the files stored
// encrypted (deciphered by openssl), and filing through the filing window.
#include "clientbridge/standin/dialogues/DialogueClassementGed.h"
#include "clientbridge/standin/tests/AnnuaireEssai.h"
#include "clientbridge/standin/tests/ArbreEssai.h"
#include "clientbridge/wrappers/RecupQELGedBase.h"
#include "foundation/runtime/SysUtils.h"
#include "testsupport/ClientMariaDb.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Sets up a document store on a directory base and a temporary folder, then files, searches, reads
// and deletes through one wrapper logged in as C9. Results are compared with direct SQL reads,
// with the stored files, and with cmp or openssl run as separate programs. The wrapper keeps a
// current client file, the node of the last filing and a list of nodes, so the order of calls
// within a test matters. Calls that open the filing window block, and a timer-driven helper made
// beforehand acts on it.
class MariaDbGed : public AnnuaireEssai
{
protected:
    // The rows and the store's folder are in place before the wrapper logs in.
    void SetUp() override
    {
        AnnuaireEssai::SetUp();
        // Without both folders the later file checks would mean nothing.
        ASSERT_TRUE(Magasin.isValid() && Sources.isValid());
        Remplir(u"mdp"_s);
        Regler(ReglagesAnnuaire::ValeurDossierGed, Magasin.path());
        // DOSZ is of the same firm as DOSX: C9 may choose it, which lets the tests tell files
        // apart within one firm.
        Cnx.Executer(u"INSERT INTO DOSSIER (adrid, code, nom, SOC_CODE) VALUES (73, 'DOSZ', 'Dossier Z', 'CABX')"_s);
        // CABX has a chain 101 > 102 > 103 with 102 as its default. CABY has a default node of its
        // own, which must not be taken for a CABX file.
        Cnx.Executer(u"INSERT INTO GED_NOEUD (KEMOGED_ID, SOC_CODE, PARENT, LIBELLE, DEFAUT) VALUES "
                     "(101, 'CABX', 0, 'Plan', 0), (102, 'CABX', 101, 'Paie', -1), (103, 'CABX', 102, 'Bulletins', 0), "
                     "(5000000001, 'CABY', 0, 'Plan Y', -1)"_s);
        Ged = std::make_unique<TRecupQELGedBase>();
        ASSERT_TRUE(Ged->Connecter(u"C9"_s, u"mdp"_s, AdresseServeur, Base));
    }
    // The wrapper goes first, while the base it is connected to is still there.
    void TearDown() override
    {
        Ged.reset();
        AnnuaireEssai::TearDown();
    }
    // Writes a test file and returns its path; the same name overwrites the earlier file. The step
    // of 131 is odd, so a long enough file runs through all 256 byte values, zero and line ends
    // included, and a copy made as text would show. Taille is reached exactly from 9 bytes up, the
    // length of the header.
    QString Fichier(const QString& Nom, int Taille)
    {
        QFile f(Sources.filePath(Nom));
        f.open(QIODevice::WriteOnly);
        QByteArray octets = "%PDF-1.4\n";
        for (int i = 0; octets.size() < Taille; ++i)
            octets += char((i * 131 + Taille) % 256);
        f.write(octets);
        return f.fileName();
    }
    // Files under fixed values, so that the stored row can be compared whole: the day plus the
    // time as a fraction of a day reads back as 202403311830.
    QString Classer(const QString& Source, const QString& Noeud, const QString& Criteres)
    {
        return Ged->AjouterDocumentAuto(Source, Noeud, u"Document"_s, u"PAIE"_s, u"2024"_s, Criteres, 0,
                                        EncodeDate(2024, 3, 31) + EncodeTime(18, 30, 0, 0), false);
    }
    // Searches through the wrapper with one criterion per pair; an empty node sets no limit on the
    // node.
    QStringList Chercher(const QList<std::pair<QString, QString>>& Conditions, const QString& Noeud = QString())
    {
        QELFiltreCritere filtre;
        for (const auto& [code, valeur] : Conditions)
            filtre.AjouterCritere(code, valeur);
        return Ged->GetDocumentsAvecFiltreCritere(filtre, Noeud);
    }
    // The same search written another way: documents of the file holding as
    // many of the pairs as there are pairs.
    QStringList ChercherEnSql(const QString& Dossier, const QStringList& Paires, const QString& Noeud = QString())
    {
        // COUNT(*) keeps the documents that match every pair. With TYPEDOC=BULLETIN and
        // PERIODE=03/2024, a bulletin of April has one matching row, not two, and is dropped. The
        // pairs go into the text as they are, so the caller must double any quote.
        return Lignes(
            u"SELECT c.DAA_ID FROM GED_CRITERE c JOIN GED_DOCUMENT d ON d.DAA_ID = c.DAA_ID "
            "WHERE d.ADR_CODE = '%1' %2 AND CONCAT(c.CODE, '=', c.VALEUR) IN ('%3') "
            "GROUP BY c.DAA_ID HAVING COUNT(*) = %4 ORDER BY c.DAA_ID"_s
                .arg(Dossier, Noeud.isEmpty() ? QString() : u"AND d.KEMOGED_ID = "_s + Noeud, Paires.join(u"','"_s))
                .arg(Paires.size()));
    }

    // A file that cannot be opened gives an empty array, the same as an empty file.
    static QByteArray Octets(const QString& Chemin)
    {
        QFile f(Chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir Magasin;
    QTemporaryDir Sources;
    std::unique_ptr<TRecupQELGedBase> Ged;
};

// Acts on the filing window once it shows, while the component's call
// waits in it; a window that never shows fails the test at the deadline.
class TPiloteFenetre
{
public:
    // Polls from construction, so it must be made before the call that opens the window. The timer
    // is a member: its connection ends with the object whose pointer the lambda holds.
    explicit TPiloteFenetre(std::function<void(TDialogueClassementGed&)> Action) : FAction(std::move(Action))
    {
        QObject::connect(&FMinuteur, &QTimer::timeout, [this] { Essayer(); });
        FMinuteur.start(5);
    }
    // True once the window was found, which tells a real pass from a call that returned without
    // opening it.
    bool Vue() const { return FVue; }

private:
    void Essayer()
    {
        // The window belongs to the component, so it is looked for among the application's
        // top-level windows by type.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TDialogueClassementGed*>(w); f && f->isVisible()) {
                // Stopped before the action, which may run events itself: another tick would act
                // on the same window twice.
                FMinuteur.stop();
                FVue = true;
                FAction(*f);
                return;
            }
        // The ten seconds count from the construction of this object, not from the opening call.
        if (FLimite.hasExpired()) {
            FMinuteur.stop();
            ADD_FAILURE() << "la fenêtre de classement ne s'est pas ouverte";
        }
    }

    std::function<void(TDialogueClassementGed&)> FAction;
    QTimer FMinuteur;
    QDeadlineTimer FLimite{10000};
    bool FVue = false;
};

} // namespace

// Three documents are filed for DOSX and followed through reading, searching, another file's view
// and deletion. Later steps depend on the identifiers and criteria left by the earlier ones.
TEST_F(MariaDbGed, ClassementRecuperationRechercheEtSuppression)
{
    EXPECT_FALSE(Ged->DefinirCodeDossier(u"DOSY"_s));
    ASSERT_TRUE(Ged->DefinirCodeDossier(u"DOSX"_s));
    const QString mars = Fichier(u"mars.pdf"_s, 70000);
    // The spaces around "=" and after ";" are deliberate: the rows read back below hold the codes
    // and values without them.
    const QString id1 = Classer(mars, QString(), u"TYPEDOC = BULLETIN;PERIODE=03/2024; SALARIE=12"_s);
    ASSERT_NE(id1.toInt(), 0) << Ged->MessageErreurComplet().toStdString();
    // Without a node the plan's default node files it, and is reported.
    EXPECT_EQ(Ged->DernierKemoGedId(), 102);
    const QString id2 = Classer(Fichier(u"avril.pdf"_s, 5000), u"103"_s, u"TYPEDOC=BULLETIN;PERIODE=04/2024"_s);
    const QString id3 = Classer(Fichier(u"dsn.txt"_s, 300), u"102"_s, u"TYPEDOC=DSN;PERIODE=03/2024"_s);
    EXPECT_EQ(Ged->DernierKemoGedId(), 102);
    // An unknown node files nothing.
    EXPECT_EQ(Classer(mars, u"999"_s, QString()), QString());
    // The failed filing resets the last node; it does not leave the 102 of the filing before.
    EXPECT_EQ(Ged->DernierKemoGedId(), 0);

    EXPECT_EQ(Lignes(u"SELECT KEMOGED_ID, ADR_CODE, DOC_NOM, COL_CODE, DATE_CREATION FROM GED_DOCUMENT "
                     "WHERE DAA_ID = "_s
                     + id1),
              QStringList{u"102\tDOSX\tDocument\tC9\t202403311830"_s});
    EXPECT_EQ(Lignes(u"SELECT CODE, VALEUR FROM GED_CRITERE WHERE DAA_ID = %1 ORDER BY CODE"_s.arg(id1)),
              (QStringList{u"PERIODE\t03/2024"_s, u"SALARIE\t12"_s, u"TYPEDOC\tBULLETIN"_s}));

    const QString copie = Ged->TrouverDocument(id1.toInt());
    ASSERT_FALSE(copie.isEmpty());
    // cmp returns 0 when both files hold the same bytes.
    EXPECT_EQ(QProcess::execute(u"cmp"_s, {u"-s"_s, mars, copie}), 0);
    QFile::remove(copie);
    const TArrayOfQELCritere criteres = Ged->RecupererCriteresDocument(id3.toInt());
    // The criteria come as PERIODE then TYPEDOC, so index 1 below needs both.
    ASSERT_EQ(criteres.size(), 2);
    EXPECT_EQ(criteres.at(1)->Code(), u"TYPEDOC"_s);
    EXPECT_EQ(criteres.at(1)->Valeur(), u"DSN"_s);
    EXPECT_EQ(Ged->RecupererQELDocument(id2.toInt()).KemogedId, u"103"_s);
    EXPECT_EQ(Ged->RecupererLibelleAvecDAAID(id2.toInt()), u"Bulletins"_s);

    struct Cas
    {
        QList<std::pair<QString, QString>> Conditions;
        QStringList Paires;
        QString Noeud;
    };
    // The last case has a quote inside the value: the wrapper gets it as typed, while the SQL side
    // needs it doubled.
    for (const Cas& c : {Cas{{{u"TYPEDOC"_s, u"BULLETIN"_s}, {u"PERIODE"_s, u"03/2024"_s}},
                             {u"TYPEDOC=BULLETIN"_s, u"PERIODE=03/2024"_s},
                             {}},
                         Cas{{{u"TYPEDOC"_s, u"BULLETIN"_s}}, {u"TYPEDOC=BULLETIN"_s}, {}},
                         Cas{{{u"TYPEDOC"_s, u"BULLETIN"_s}}, {u"TYPEDOC=BULLETIN"_s}, u"103"_s},
                         Cas{{{u"PERIODE"_s, u"03/2024"_s}}, {u"PERIODE=03/2024"_s}, {}},
                         Cas{{{u"TYPEDOC"_s, u"BULL'ETIN"_s}}, {u"TYPEDOC=BULL''ETIN"_s}, {}}}) {
        const QStringList attendu = ChercherEnSql(u"DOSX"_s, c.Paires, c.Noeud);
        EXPECT_EQ(Chercher(c.Conditions, c.Noeud), attendu) << c.Paires.join(u';').toStdString();
    }
    // Named results, because the comparisons above would also pass if both sides found nothing.
    EXPECT_EQ(Chercher({{u"TYPEDOC"_s, u"BULLETIN"_s}}), (QStringList{id1, id2}));

    // Another client file of the firm sees none of these documents.
    ASSERT_TRUE(Ged->DefinirCodeDossier(u"DOSZ"_s));
    EXPECT_TRUE(Ged->TrouverDocument(id1.toInt()).isEmpty());
    EXPECT_EQ(Ged->RecupererQELDocument(id1.toInt()), TQELDocument());
    EXPECT_TRUE(Chercher({{u"TYPEDOC"_s, u"BULLETIN"_s}}).isEmpty());
    // The return value is the number of documents deleted; 0 means that the document of DOSX is
    // untouched.
    EXPECT_EQ(Ged->SupprimerDocument(id1.toInt()), 0);

    ASSERT_TRUE(Ged->DefinirCodeDossier(u"DOSX"_s));
    EXPECT_TRUE(Ged->AffecterCritere(id3, u"ACTPAIE"_s, u"X1"_s));
    EXPECT_TRUE(Ged->SupprimerCritere(id3, u"PERIODE"_s));
    EXPECT_EQ(Lignes(u"SELECT CODE, VALEUR FROM GED_CRITERE WHERE DAA_ID = %1 ORDER BY CODE"_s.arg(id3)),
              (QStringList{u"ACTPAIE\tX1"_s, u"TYPEDOC\tDSN"_s}));
    QELFiltreCritere bulletins;
    bulletins.AjouterCritere(u"TYPEDOC"_s, u"BULLETIN"_s);
    // Removes id1 and id2. The document left is the DSN one, with its criteria and its file, which
    // kept the extension of its source.
    EXPECT_EQ(Ged->SupprimerDocumentsAvecFiltreCritere(bulletins), 2);
    EXPECT_EQ(Lignes(u"SELECT DAA_ID FROM GED_DOCUMENT"_s), QStringList{id3});
    EXPECT_EQ(Lignes(u"SELECT DISTINCT DAA_ID FROM GED_CRITERE"_s), QStringList{id3});
    EXPECT_EQ(QDir(Magasin.filePath(u"DOSX"_s)).entryList(QDir::Files), QStringList{id3 + u".txt"_s});
}

// Years 2023 and 2024 exist for the chosen file, and DOSZ has a 2025 that must stay out of its
// results. Reading comes first, then creation adds to the same list.
TEST_F(MariaDbGed, ExercicesDuDossier)
{
    Cnx.Executer(u"INSERT INTO EXERCICE (adrid, code, codePrecedent, dateDebut, dateFin) VALUES "
                 "(71, '2023', '', '20230101', '20231231'), (71, '2024', '2023', '20240101', '20241231'), "
                 "(73, '2025Z', '', '20250101', '20251231')"_s);
    ASSERT_TRUE(Ged->DefinirCodeDossier(u"DOSX"_s));
    // Both ends of a year belong to it: 20231231 gives 2023 and 20240101 gives 2024. 20240230 has
    // the right form but is not a day.
    const struct
    {
        QString Date;
        QString Code;
    } lectures[] = {
        {u"20240301"_s, u"2024"_s},
        {u"20231231"_s, u"2023"_s},
        {u"20240101"_s, u"2024"_s},
        // Another file's year, no year, dates not read as YYYYMMDD.
        {u"20250601"_s, QString()},
        {u"20220101"_s, QString()},
        {u"2024-03-01"_s, QString()},
        {u"20240230"_s, QString()},
    };
    for (const auto& l : lectures)
        EXPECT_EQ(Ged->RecupererAnneeExercice(l.Date), l.Code) << l.Date.toStdString();
    EXPECT_FALSE(Ged->MessageErreur().isEmpty());

    // The rows run in order and build on each other. The first creates 2025, so the second,
    // starting on 20251201, overlaps it; the last starts the day after 2025 ends and is accepted
    // although it covers six months.
    const struct
    {
        const char* Nom;
        QString Fin;
        QString Debut;
        QString Code;
    } creations[] = {
        {"suivant", u"20251231"_s, u"20250101"_s, u"2025"_s},
        {"chevauche", u"20260630"_s, u"20251201"_s, QString()},
        {"début après fin", u"20261231"_s, u"20270101"_s, QString()},
        {"date illisible", u"2026"_s, u"20260101"_s, QString()},
        {"même code", u"20251231"_s, u"20251231"_s, QString()},
        {"court", u"20260630"_s, u"20260101"_s, u"2026"_s},
    };
    for (const auto& c : creations) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(Ged->CreerExercice(c.Fin, c.Debut), c.Code);
        // A refusal leaves a message and a success clears the one before.
        EXPECT_EQ(Ged->MessageErreur().isEmpty(), !c.Code.isEmpty());
    }
    // The code is the year of the end date, and each created year names the one before it: 2025
    // has 2024, 2026 has 2025.
    EXPECT_EQ(Lignes(u"SELECT code, codePrecedent, dateDebut, dateFin FROM EXERCICE WHERE adrid = 71 ORDER BY code"_s),
              (QStringList{u"2023\t\t20230101\t20231231"_s, u"2024\t2023\t20240101\t20241231"_s,
                           u"2025\t2024\t20250101\t20251231"_s, u"2026\t2025\t20260101\t20260630"_s}));
    EXPECT_EQ(Ged->RecupererAnneeExercice(u"20250615"_s), u"2025"_s);
}

TEST_F(MariaDbGed, PlanListeDeNoeudsEtRecherches)
{
    // A node id above 2^31 in CABX, and another firm reusing the id 102.
    Cnx.Executer(u"INSERT INTO GED_NOEUD (KEMOGED_ID, SOC_CODE, PARENT, LIBELLE, DEFAUT) VALUES "
                 "(5000000002, 'CABX', 101, 'Archives', 0), (102, 'CABY', 0, 'Paie Y', 0)"_s);
    ASSERT_TRUE(Ged->DefinirCodeDossier(u"DOSX"_s));
    // The plan is returned as 32-bit numbers, so the large node is cut to its low half: 5000000002
    // - 4294967296 = 705032706.
    EXPECT_EQ(Ged->RecupererPlanDeClassementDossier(),
              (QList<qint32>{101, 102, 103, qint32(5000000002LL & 0xFFFFFFFF)}));
    // Both firms have a node 102; the label must be that of the chosen file's firm.
    EXPECT_EQ(Ged->RecupererLibelleAvecArboId(u"102"_s), u"Paie"_s);

    const auto classer = [&](const QString& Noeud, const QString& Nom, const QString& Exo, const QString& Criteres) {
        return Ged->AjouterDocumentAuto(Fichier(Nom + u".pdf"_s, 100), Noeud, Nom, u"PAIE"_s, Exo, Criteres, 0, 0,
                                        false);
    };
    const QString d1 = classer(u"102"_s, u"Bulletin mars"_s, u"2024"_s, u"PIECE=P-1"_s);
    const QString d2 = classer(u"103"_s, u"Bulletin avril"_s, u"2024"_s, QString());
    const QString d3 = classer(u"102"_s, u"DSN"_s, u"2023"_s, u"PIECE=P-2"_s);
    // The whole 64-bit node of the last filing.
    ASSERT_FALSE(classer(u"5000000002"_s, u"Archive"_s, u"2023"_s, QString()).isEmpty());
    EXPECT_EQ(Ged->DernierKemoGedId(), 5000000002LL);
    EXPECT_EQ(Lignes(u"SELECT KEMOGED_ID FROM GED_DOCUMENT WHERE DOC_NOM = 'Archive'"_s), QStringList{u"5000000002"_s});

    EXPECT_EQ(Ged->RecupererNbListInfoDoc(), 0);
    // Added out of order and once twice: the list still counts three documents, two in 102 and one
    // in 103.
    EXPECT_TRUE(Ged->AjouterArbo(103));
    EXPECT_TRUE(Ged->AjouterArbo(102));
    EXPECT_TRUE(Ged->AjouterArbo(102));
    ASSERT_EQ(Ged->RecupererNbListInfoDoc(), 3);
    // By node, then by id.
    QStringList ordre;
    for (int i = 0; i < 3; ++i)
        ordre << Ged->RecupererInfoDocDansListe(i).DaaId;
    EXPECT_EQ(ordre, (QStringList{d1, d3, d2}));
    const TQELDocument premier = Ged->RecupererInfoDocDansListe(0);
    EXPECT_EQ(premier.DocNom, u"Bulletin mars"_s);
    EXPECT_EQ(premier.ColCode, u"C9"_s);
    // An index past the end or below zero gives an empty document.
    EXPECT_EQ(Ged->RecupererInfoDocDansListe(3), TQELDocument());
    EXPECT_EQ(Ged->RecupererInfoDocDansListe(-1), TQELDocument());
    // Another file of the firm has none of them.
    ASSERT_TRUE(Ged->DefinirCodeDossier(u"DOSZ"_s));
    EXPECT_EQ(Ged->RecupererNbListInfoDoc(), 0);
    ASSERT_TRUE(Ged->DefinirCodeDossier(u"DOSX"_s));
    EXPECT_TRUE(Ged->ViderListeArbo());
    EXPECT_EQ(Ged->RecupererNbListInfoDoc(), 0);

    // Name and piece are alternatives, and the year then narrows the result: "Bulletin mars" or
    // P-2 finds d1 and d3, and with 2023 only d3. An empty name or piece is no condition, so it
    // does not match the documents that have none.
    const struct
    {
        const char* Nom;
        QString Noeud, Document, Piece, Exo;
        QStringList Attendu;
    } recherches[] = {
        {"par nom", u"102"_s, u"Bulletin mars"_s, QString(), QString(), {d1}},
        {"par pièce", u"102"_s, QString(), u"P-2"_s, QString(), {d3}},
        {"nom ou pièce", u"102"_s, u"Bulletin mars"_s, u"P-2"_s, QString(), {d1, d3}},
        {"dans un exercice", u"102"_s, u"Bulletin mars"_s, u"P-2"_s, u"2023"_s, {d3}},
        {"autre noeud", u"103"_s, u"Bulletin mars"_s, QString(), QString(), {}},
        {"ni nom ni pièce", u"102"_s, QString(), QString(), QString(), {}},
        {"quote", u"102"_s, u"x' OR '1'='1"_s, QString(), QString(), {}},
    };
    for (const auto& r : recherches) {
        SCOPED_TRACE(r.Nom);
        QStringList ids;
        for (const qint32 id : Ged->RecupererDaaIdGedNomOuPiece(r.Noeud, r.Document, r.Piece, r.Exo))
            ids << QString::number(id);
        EXPECT_EQ(ids, r.Attendu);
    }
}

// Files the same source twice under a key, then reads the stored bytes from outside the component
// and through it.
TEST_F(MariaDbGed, DocumentsChiffres)
{
    ASSERT_TRUE(Ged->DefinirCodeDossier(u"DOSX"_s));
    const QString source = Fichier(u"secret.pdf"_s, 40000);
    const auto classer = [&] {
        return Ged->AjouterDocumentCrypteAuto(source, u"103"_s, u"Secret"_s, u"PAIE"_s, u"2024"_s,
                                              u"TYPEDOC=BULLETIN"_s, 0, 0, false);
    };
    // Without a key nothing is filed.
    EXPECT_EQ(classer(), QString());
    // The message names the setting to fill in.
    EXPECT_TRUE(Ged->MessageErreurComplet().contains(u"CleGed"_s)) << Ged->MessageErreurComplet().toStdString();
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM GED_DOCUMENT"_s), QStringList{u"0"_s});

    const QString phrase = u"phrase de la GED é"_s;
    Regler(ReglagesAnnuaire::ValeurCleGed, phrase);
    const QString id = classer();
    ASSERT_NE(id.toInt(), 0) << Ged->MessageErreurComplet().toStdString();
    const QString id2 = classer();
    const QByteArray stocke = Octets(Magasin.filePath(u"DOSX/%1.pdf"_s.arg(id)));
    ASSERT_FALSE(stocke.isEmpty());
    // The source starts with this marker, so finding it would mean that the file was stored in
    // clear.
    EXPECT_FALSE(stocke.contains("%PDF"));
    // The same file filed twice is stored differently.
    EXPECT_NE(stocke, Octets(Magasin.filePath(u"DOSX/%1.pdf"_s.arg(id2))));
    EXPECT_EQ(Ged->RecupererQELDocument(id.toInt()).Chiffre, u"AES"_s);

    // openssl deciphers it: AES-128-CBC under the first 16 bytes of the
    // SHA-256 of the phrase's UTF-16LE bytes, a zero IV, one random block
    // first.
    const QByteArray utf16(reinterpret_cast<const char*>(phrase.utf16()), phrase.size() * 2);
    // In hex, as openssl expects its key.
    const QByteArray cle = QCryptographicHash::hash(utf16, QCryptographicHash::Sha256).left(16).toHex();
    QProcess openssl;
    openssl.start(u"openssl"_s,
                  {u"enc"_s, u"-d"_s, u"-aes-128-cbc"_s, u"-K"_s, QString::fromLatin1(cle), u"-iv"_s, QString(32, u'0'),
                   u"-in"_s, Magasin.filePath(u"DOSX/%1.pdf"_s.arg(id))});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    // The first 16 bytes are the random block, not part of the document.
    EXPECT_EQ(openssl.readAllStandardOutput().mid(16), Octets(source));

    // Both reading calls give back a deciphered copy, the general one included.
    for (const QString& copie : {Ged->RecupererDocumentCrypte(id.toInt()), Ged->TrouverDocument(id.toInt())}) {
        ASSERT_FALSE(copie.isEmpty()) << Ged->MessageErreurComplet().toStdString();
        EXPECT_EQ(QProcess::execute(u"cmp"_s, {u"-s"_s, source, copie}), 0);
        QFile::remove(copie);
    }
    // Another key cannot read it, and says so.
    Regler(ReglagesAnnuaire::ValeurCleGed, u"autre phrase"_s);
    // No copy is returned, rather than one full of wrong bytes.
    EXPECT_EQ(Ged->RecupererDocumentCrypte(id.toInt()), QString());
    EXPECT_FALSE(Ged->MessageErreurComplet().isEmpty());
}

// Each case files once without the window, then opens it and lets its action choose a node, change
// the file or cancel.
TEST_F(MariaDbGed, ClassementParLaFenetre)
{
    enum TAppel
    {
        Manuel,
        SemiAuto
    };
    const struct
    {
        const char* Nom;
        TAppel Appel;
        QString Noeud;
        bool AutreDossier;
        std::function<void(TDialogueClassementGed&)> Action;
        QString Attendu; // "dossier/noeud", empty when nothing is filed
    } cas[] = {
        {"manuel, noeud choisi", Manuel, QString(), false,
         [](TDialogueClassementGed& F) {
             CliquerNoeud(F.findChild<QTreeWidget*>(u"ArbreNoeuds"_s), u"Bulletins"_s);
             QTest::mouseClick(F.findChild<QPushButton*>(u"BoutonOK"_s), Qt::LeftButton);
         },
         u"DOSX/103"_s},
        {"manuel, noeud du document proposé", Manuel, u"101"_s, false,
         [](TDialogueClassementGed& F) { QTest::mouseClick(F.findChild<QPushButton*>(u"BoutonOK"_s), Qt::LeftButton); },
         u"DOSX/101"_s},
        {"semi-automatique, noeud par défaut proposé", SemiAuto, QString(), false,
         [](TDialogueClassementGed& F) { QTest::mouseClick(F.findChild<QPushButton*>(u"BoutonOK"_s), Qt::LeftButton); },
         u"DOSX/102"_s},
        {"annuler", Manuel, u"103"_s, false,
         [](TDialogueClassementGed& F) {
             QTest::mouseClick(F.findChild<QPushButton*>(u"BoutonAnnuler"_s), Qt::LeftButton);
         },
         QString()},
        {"autre dossier", Manuel, QString(), true,
         [](TDialogueClassementGed& F) {
             auto* dossiers = F.findChild<QComboBox*>(u"ComboDossiers"_s);
             // The key goes to the list that has the focus; one step down moves from DOSX to DOSZ.
             // The node is clicked after that, in the tree of the file then chosen.
             dossiers->setFocus();
             QTest::keyClick(dossiers, Qt::Key_Down);
             CliquerNoeud(F.findChild<QTreeWidget*>(u"ArbreNoeuds"_s), u"Paie"_s);
             QTest::mouseClick(F.findChild<QPushButton*>(u"BoutonOK"_s), Qt::LeftButton);
         },
         u"DOSZ/102"_s},
    };
    ASSERT_TRUE(Ged->DefinirCodeDossier(u"DOSX"_s));
    const QString source = Fichier(u"fenetre.pdf"_s, 2000);
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A success first, so that a reset of the last node shows.
        ASSERT_FALSE(Classer(source, u"101"_s, QString()).isEmpty());
        // Made before the call below, which does not return until the window is closed.
        TPiloteFenetre pilote(c.Action);
        const QString id = c.Appel == Manuel
            ? Ged->AjouterDocumentManuel(source, c.Noeud, u"Fenêtre"_s, u"PAIE"_s, u"2024"_s, u"TYPEDOC=BULLETIN"_s, 0,
                                         0, c.AutreDossier, false)
            : Ged->AjouterDocumentSemiAuto(source, c.Noeud, u"Fenêtre"_s, u"PAIE"_s, u"2024"_s, u"TYPEDOC=BULLETIN"_s,
                                           0, 0, c.AutreDossier, false);
        EXPECT_TRUE(pilote.Vue());
        if (c.Attendu.isEmpty()) {
            EXPECT_EQ(id, QString());
            EXPECT_EQ(Ged->DernierKemoGedId(), 0);
            // The index of the case is the number of documents expected: the three cases before
            // "annuler" each filed one under this name. A case placed earlier that files nothing
            // would break this count.
            EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM GED_DOCUMENT WHERE DOC_NOM = 'Fenêtre'"_s).value(0),
                      QString::number(&c - cas));
            continue;
        }
        ASSERT_NE(id.toInt(), 0) << Ged->MessageErreurComplet().toStdString();
        EXPECT_EQ(Lignes(u"SELECT CONCAT(ADR_CODE, '/', KEMOGED_ID) FROM GED_DOCUMENT WHERE DAA_ID = "_s + id),
                  QStringList{c.Attendu});
        // The node is the part after the slash: "DOSX/103" gives 103. It must be the one chosen in
        // the window, not the 101 filed just before.
        EXPECT_EQ(QString::number(Ged->DernierKemoGedId()), c.Attendu.section(u'/', 1));
        EXPECT_EQ(Lignes(u"SELECT CODE, VALEUR FROM GED_CRITERE WHERE DAA_ID = "_s + id),
                  QStringList{u"TYPEDOC\tBULLETIN"_s});
    }
}
