// The stand-in's directory base made on first use and completed by a newer
// structure file; the component's login window through the connection
// wrapper; the trace that never holds a secret.
#include "clientbridge/standin/annuaire/BaseAnnuaire.h"
#include "clientbridge/standin/securite/EmpreinteMotDePasse.h"
#include "clientbridge/standin/tests/AnnuaireEssai.h"
#include "clientbridge/wrappers/ConnexionBase.h"
#include "clientbridge/wrappers/QELTovelaBase.h"
#include "clientbridge/wrappers/QELZendeskBase.h"
#include "data/bdd/CryptageMotDePasse.h"
#include "data/engines/web/CryptageAES.h"
#include "testsupport/data/StructureMariaDb.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

using MariaDbAnnuaire = AnnuaireEssai;

// Answers the login window when it shows: each entry is one try.
void RepondreFenetre(const QStringList& MotsDePasse, bool Annuler, int* Essais)
{
    // The caller is blocked in the modal window's own event loop, which still runs timers. The
    // timer has no parent, so each way of finishing calls deleteLater on it.
    auto* minuterie = new QTimer;
    minuterie->setInterval(10);
    // Held by pointer because the lambda's own copies are const: takeFirst has to shorten the one
    // list that the ticks share.
    auto restants = std::make_shared<QStringList>(MotsDePasse);
    // Essais is copied as a pointer, so the caller's counter must live until the timer stops.
    QObject::connect(minuterie, &QTimer::timeout, [=] {
        // No window yet: the next tick, 10 ms later, looks again.
        QWidget* fenetre = QApplication::activeModalWidget();
        if (!fenetre || !fenetre->isVisible())
            return;
        // Reached once the tries are used up and the window is to be cancelled. With {"faux"} and
        // Annuler, the first tick types "faux" and clicks OK, the second finds the list empty and
        // clicks "Annuler".
        if (restants->isEmpty()) {
            // Stopped before the click, so that no further tick acts on a window that is closing.
            minuterie->stop();
            minuterie->deleteLater();
            if (Annuler)
                QTest::mouseClick(fenetre->findChild<QPushButton*>(u"BoutonAnnuler"_s), Qt::LeftButton);
            return;
        }
        auto* mdp = fenetre->findChild<QLineEdit*>(u"EditMotDePasse"_s);
        // keyClicks types ASCII only: the accented password is inserted.
        mdp->insert(restants->takeFirst());
        ++*Essais;
        QTest::mouseClick(fenetre->findChild<QPushButton*>(u"BoutonOK"_s), Qt::LeftButton);
        // The last try is expected to close the window. Without this stop the timer would go on
        // and could act on a window opened later.
        if (restants->isEmpty() && !Annuler) {
            minuterie->stop();
            minuterie->deleteLater();
        }
    });
    minuterie->start();
}

} // namespace

// The base must be absent at the start, otherwise the comparison at the end would not show who
// made it. The login is refused, yet the structure is there afterwards: making it does not depend
// on a successful login.
TEST_F(MariaDbAnnuaire, PremiereUtilisationCreeChaqueTableEtColonne)
{
    EXPECT_TRUE(Cnx.Lignes(u"SHOW DATABASES LIKE '%1'"_s.arg(Base)).isEmpty());
    TIConnexionBase connexion;
    EXPECT_FALSE(connexion.Connecter(u"C9"_s, u"x"_s, AdresseServeur, Base));
    EXPECT_EQ(connexion.MessageErreur(), u"Identifiant ou mot de passe incorrect."_s);
    // The helper lists the differences between the base and the structure lines, so an empty list
    // means that they agree.
    EXPECT_EQ(qeltest::EcartsStructure(Serveur, Base, TBaseAnnuaire::LignesStructure(), true), QStringList());
}

// Rows are written under the current structure first, then Preparer runs with a list whose version
// is one higher and which has one more column.
TEST_F(MariaDbAnnuaire, UneVersionSuperieureAjouteSaColonneEtGardeLesLignes)
{
    Remplir(u"mdp"_s);
    QStringList v2 = TBaseAnnuaire::LignesStructure();
    ASSERT_TRUE(v2.first().startsWith(u"#STRUCTURE - VERSION:"_s));
    // The number after the colon is read and raised by one, so the test holds whatever the current
    // version is.
    v2.first() = u"#STRUCTURE - VERSION:%1"_s.arg(v2.first().section(u':', 1).toInt() + 1);
    // Put just before the #INDEX line, so that it still belongs to the column lines.
    v2.insert(v2.indexOf(u"#INDEX"_s), u"SOCIETE;codeProductionSilae;VARCHAR;30;O;N;\"\""_s);
    TBaseAnnuaire::Preparer(Cnx, Base, v2);
    EXPECT_EQ(qeltest::EcartsStructure(Serveur, Base, v2, true), QStringList());
    // The row was there before the column, so its new value reads as empty while its name is
    // unchanged.
    EXPECT_EQ(Cnx.Lignes(u"SELECT code, nom, codeProductionSilae FROM SOCIETE WHERE code = 'CABX'"_s),
              (QList<QStringList>{{u"CABX"_s, u"Cabinet X"_s, QString()}}));
    EXPECT_EQ(Cnx.Lignes(u"SELECT COUNT(*) FROM COLLABORATEUR"_s), (QList<QStringList>{{u"1"_s}}));
}

// The password has an accent and passes through the window, the login and the encrypted form given
// back by the collaborator.
TEST_F(MariaDbAnnuaire, FenetreDeConnexionRefusPuisAcceptation)
{
    Remplir(u"Bon-Mdp-é"_s);
    // The launch key must be set before the login, since the encrypted password is checked against
    // key 60 below.
    ReglerComposant(ReglagesComposantClient::ValeurCleLancement, u"60"_s);
    TIConnexionBase connexion;
    int essais = 0;
    // Armed before the call that opens the window, because that call returns only when the window
    // has closed.
    RepondreFenetre({u"faux"_s, u"Bon-Mdp-é"_s}, false, &essais);
    ASSERT_TRUE(connexion.ConnectAvecIHM(u"C9"_s, AdresseServeur, Base, u"Choix collaborateur"_s));
    EXPECT_EQ(essais, 2);
    const std::unique_ptr<Collaborateur> collab = connexion.GetCollab();
    ASSERT_TRUE(collab);
    EXPECT_EQ(collab->Code(), u"C9"_s);
    const QString crypte = collab->MotpasseCrypte();
    EXPECT_TRUE(crypte.startsWith(u'#'));
    // Checked both ways: it decrypts to the typed password, and encrypting that password again
    // gives the same text.
    EXPECT_EQ(DecrypterMotDePasseAuto(crypte, 60), u"Bon-Mdp-é"_s);
    EXPECT_EQ(crypte, CrypterMotDePasse(u"Bon-Mdp-é"_s, 60, false));
}

// One refused try, then "Annuler": the check ran once, no collaborator is kept and a message is
// left for the caller.
TEST_F(MariaDbAnnuaire, FenetreDeConnexionAnnulee)
{
    Remplir(u"mdp"_s);
    TIConnexionBase connexion;
    int essais = 0;
    RepondreFenetre({u"faux"_s}, true, &essais);
    EXPECT_FALSE(connexion.ConnectAvecIHM(u"C9"_s, AdresseServeur, Base, u"Choix collaborateur"_s));
    EXPECT_EQ(essais, 1);
    EXPECT_FALSE(connexion.GetCollab());
    EXPECT_FALSE(connexion.MessageErreur().isEmpty());
}

// One refused login, one accepted login and a read of the system account run with the trace on, so
// that each kind of secret has a chance to reach the file.
TEST_F(MariaDbAnnuaire, LaTraceNeContientAucunSecret)
{
    Remplir(u"Mdp-Trace-42"_s);
    QTemporaryDir dossier;
    const QString trace = dossier.filePath(u"QELOrsaClientCOM.rpt"_s);
    TIConnexionBase connexion;
    // Turned on before the first login, otherwise the refused password would not be put to the
    // test.
    connexion.ActiverLog(trace);
    EXPECT_FALSE(connexion.Connecter(u"C9"_s, u"Mdp-Faux-41"_s, AdresseServeur, Base));
    ASSERT_TRUE(connexion.Connecter(u"C9"_s, u"Mdp-Trace-42"_s, AdresseServeur, Base));
    const TQELConnexionSysteme compte = connexion.GetCompteQELSys(ReglagesComposantClient::PhraseCompteSysteme());
    // Shows that the secret really passed through the wrapper; its absence from the trace would
    // prove little otherwise.
    EXPECT_EQ(compte.Login, u"sys9"_s);
    EXPECT_EQ(compte.Password, u"Sys-Secret-9"_s);
    EXPECT_TRUE(connexion.GetCollab()->MotpasseCrypte().startsWith(u'#'));

    QFile f(trace);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(f.readAll());
    // The calls themselves must be in the trace, with stars for the secrets: an empty file would
    // pass the search below.
    EXPECT_TRUE(texte.contains(u"Connect(C9, ****"_s)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"getCompteQELSys(****)"_s));
    // The encrypted form of the password counts as a secret too, as does the phrase that opens the
    // system account.
    for (const QString& secret :
         {u"Mdp-Trace-42"_s, u"Mdp-Faux-41"_s, u"Sys-Secret-9"_s, ReglagesComposantClient::PhraseCompteSysteme(),
          CrypterMotDePasse(u"Mdp-Trace-42"_s, ReglagesComposantClient::CleLancement(), false)})
        EXPECT_FALSE(texte.contains(secret)) << secret.toStdString();
    // The mask keeps the read bits of the group and of others; neither may be set.
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST_F(MariaDbAnnuaire, FormulaireAssistanceParametresEncodes)
{
    Remplir(u"mdp"_s);
    Regler(ReglagesAnnuaire::ValeurUrlFormulaire, u"https://aide.example/form"_s);
    {
        // A separate object that has not logged in: it gets no address and leaves a message. Its
        // refused login must not affect the one used below.
        TQELZendeskBase zendesk;
        EXPECT_TRUE(zendesk.RecupererUrlFormulaire(1, u"1.0.0.0"_s, QString(), QString()).isEmpty());
        EXPECT_FALSE(zendesk.MessageErreur().isEmpty());
        EXPECT_FALSE(zendesk.Connecter(u"C9"_s, u"faux"_s, AdresseServeur, Base));
    }
    TQELZendeskBase zendesk;
    ASSERT_TRUE(zendesk.Connecter(u"C9"_s, u"mdp"_s, AdresseServeur, Base));
    // "&", "=", "?" and "#" would each split or cut the query if they were left as they are; the
    // space and the "é" test the encoding of plain text.
    const QString url = zendesk.RecupererUrlFormulaire(1, u"2.3.4.5"_s, u"Paie & DSN é"_s, u"a=b?c#d"_s);
    EXPECT_TRUE(url.startsWith(u"https://aide.example/form?"_s)) << url.toStdString();
    // Python's urllib reads each value back as one parameter.
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s,
                  u"import sys,urllib.parse as u;r=u.urlsplit(sys.argv[1]);q=u.parse_qs(r.query,"
                  "keep_blank_values=True);print(r.netloc+r.path);"
                  "[print(k+'|'+'|'.join(q[k])) for k in sorted(q)]"_s,
                  url});
    ASSERT_TRUE(python.waitForFinished(30000));
    // The script sorts the parameters by name, so their order in the address does not matter.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{u"aide.example/form"_s, u"description|a=b?c#d"_s, u"logiciel|1"_s, u"sujet|Paie & DSN é"_s,
                           u"version|2.3.4.5"_s}));
}

TEST_F(MariaDbAnnuaire, SessionsDeLaSuiteWebEnregistrees)
{
    Remplir(u"mdp"_s);
    Regler(ReglagesAnnuaire::ValeurUrlSuiteWeb, u"http://127.0.0.1:8089/tovela/page"_s);
    TQELTovelaBase tovela;
    // Before a login no session is made.
    EXPECT_TRUE(tovela.GenereSessionCollab(u"C9"_s).isEmpty());
    ASSERT_TRUE(tovela.Connecter(u"C9"_s, u"mdp"_s, AdresseServeur, Base));

    // The sequence of a page of the file: variables, then the session.
    EXPECT_TRUE(tovela.SupprimeVariablesSession());
    EXPECT_TRUE(tovela.SetCodeDossier(u"DOSX"_s));
    EXPECT_TRUE(tovela.AjouteVariableSession(u"ADR_ID"_s, u"1000"_s));
    EXPECT_TRUE(tovela.AjouteVariableSession(u"CMD"_s, u"QELPAIE"_s));
    EXPECT_TRUE(tovela.AjouteVariableSession(u"PAIEORIEL"_s, u"SALARIE-42"_s));
    const QUrl premiere(tovela.GenereSessionCollab(u"C9"_s));
    // Cleared again, so that the second session shows that the variables of the first do not carry
    // over.
    EXPECT_TRUE(tovela.SupprimeVariablesSession());
    EXPECT_TRUE(tovela.SetCodeDossier(u"DOSX"_s));
    const QUrl seconde(tovela.GenereSessionCollab(u"C9"_s));

    // The configured address is kept whole; the session adds its UUID in the query.
    for (const QUrl& url : {premiere, seconde}) {
        EXPECT_EQ(url.host(), u"127.0.0.1"_s);
        EXPECT_EQ(url.port(), 8089);
        EXPECT_EQ(url.path(), u"/tovela/page"_s);
    }
    const QString uuid1 = QUrlQuery(premiere).queryItemValue(u"UUID"_s);
    const QString uuid2 = QUrlQuery(seconde).queryItemValue(u"UUID"_s);
    EXPECT_FALSE(uuid1.isEmpty());
    EXPECT_NE(uuid1, uuid2);
    // The variables are stored one per line as NAME=value, in the order they were added.
    EXPECT_EQ(Cnx.Lignes(u"SELECT COL_CODE, ADR_CODE, VARIABLES FROM SESSION_TOVELA WHERE UUID = '%1'"_s.arg(uuid1)),
              (QList<QStringList>{{u"C9"_s, u"DOSX"_s, u"ADR_ID=1000\nCMD=QELPAIE\nPAIEORIEL=SALARIE-42"_s}}));
    EXPECT_EQ(Cnx.Lignes(u"SELECT VARIABLES FROM SESSION_TOVELA WHERE UUID = '%1'"_s.arg(uuid2)),
              (QList<QStringList>{{QString()}}));
}

// The web suite opens sessions only for the collaborator logged in and on the
// client files of his firms, as the document store does.
TEST_F(MariaDbAnnuaire, SuiteWebRefuseUnDossierOuUnCollaborateurEtranger)
{
    Remplir(u"mdp"_s);
    TQELTovelaBase tovela;
    ASSERT_TRUE(tovela.Connecter(u"C9"_s, u"mdp"_s, AdresseServeur, Base));
    // Another firm's file and an unknown one get the same message, so the answer does not tell
    // whether the file exists. The quoted case must be looked up as a plain code.
    const struct
    {
        const char* Nom;
        QString Dossier;
        QString Message;
    } dossiers[] = {
        {"dossier d'un autre cabinet", u"DOSY"_s, u"Dossier inconnu ou non autorisé : DOSY"_s},
        {"dossier inconnu", u"NOPE"_s, u"Dossier inconnu ou non autorisé : NOPE"_s},
        {"injection", u"DOSX' OR '1'='1"_s, u"Dossier inconnu ou non autorisé : DOSX' OR '1'='1"_s},
    };
    for (const auto& c : dossiers) {
        SCOPED_TRACE(c.Nom);
        // A file accepted before is forgotten by a refusal.
        ASSERT_TRUE(tovela.SetCodeDossier(u"DOSX"_s));
        EXPECT_FALSE(tovela.SetCodeDossier(c.Dossier));
        EXPECT_EQ(tovela.MessageErreur(), c.Message);
        // Asking for the session directly with the refused code must fail as well, with the same
        // message.
        EXPECT_TRUE(tovela.GenereSessionDossier(c.Dossier).isEmpty());
        EXPECT_EQ(tovela.MessageErreur(), c.Message);
    }
    // The refused file is not the session's: it opens on no file.
    const QUrl sansDossier(tovela.GenereSessionCollab(u"C9"_s));
    const QString uuid = QUrlQuery(sansDossier).queryItemValue(u"UUID"_s);
    ASSERT_FALSE(uuid.isEmpty()) << tovela.MessageErreur().toStdString();
    // Columns are separated by a tab: "C9" and nothing after it means that the session has no
    // client file.
    EXPECT_EQ(Lignes(u"SELECT COL_CODE, ADR_CODE FROM SESSION_TOVELA WHERE UUID = '%1'"_s.arg(uuid)),
              (QStringList{u"C9\t"_s}));

    EXPECT_TRUE(tovela.GenereSessionCollab(u"C8"_s).isEmpty());
    EXPECT_EQ(tovela.MessageErreur(), u"Collaborateur inconnu ou non autorisé : C8"_s);
    // Only the one session accepted was written.
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM SESSION_TOVELA"_s), QStringList{u"1"_s});
}

// "Exists" is whether the directory holds the file, whichever firm it is of.
TEST_F(MariaDbAnnuaire, DossierExisteQuelQueSoitSonCabinet)
{
    Remplir(u"mdp"_s);
    TIConnexionBase connexion;
    ASSERT_TRUE(connexion.Connecter(u"C9"_s, u"mdp"_s, AdresseServeur, Base));
    // DOSY is refused when C9 chooses it as a file, yet it exists here. The empty code must not
    // match anything.
    const struct
    {
        const char* Code;
        bool Existe;
    } cas[] = {{"DOSX", true}, {"DOSY", true}, {"NOPE", false}, {"", false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Code);
        // Asks the table directly, so the expected value in the list is checked against the data
        // before the wrapper is.
        const bool attendu = Lignes(u"SELECT COUNT(*) FROM DOSSIER WHERE code = '%1'"_s.arg(QString::fromUtf8(c.Code)))
            != QStringList{u"0"_s};
        EXPECT_EQ(attendu, c.Existe);
        EXPECT_EQ(connexion.DossierExiste(QString::fromUtf8(c.Code)), c.Existe);
    }
}
