// The technician's tool on the demo firm, through the console's facade over
// the stand-in component: payslip documents written into the store's tables
// with the mariadb client, the payslips pointed at them in the file's
// payroll base, and the criteria read back the same way after the tool.
#include "console/base/InstallationBases.h"
#include "console/fenetres/FormOutilsQELPaie.h"
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/FormZovivivazudDevalidation.h"
#include "console/gestion/GestionPeriode.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/dialogs/FormHintFenetre.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Fixture of the tool's tests: the demo firm is generated, the facade is connected to its store,
// and the payslip ids of DOS001 are kept. A test then files documents with Classer, links them
// with Pointer, runs the tool with Cliquer and reads the outcome with Criteres.
class MariaDbOutilsQELPaie : public qeltest::DemoConsoleMariaDb
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // tested before going on with a server that may not be there.
        DemoConsoleMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        Generer(true, 4);
        ASSERT_TRUE(Facade().Connecter(u"C1"_s, MdpCollab, AdresseServeur, BaseAnnuaire));
        ASSERT_TRUE(Facade().ConnecteGED());
        Facade().SetCodeCabinetEnCours(u"CAB1"_s);
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
        // Database names can be case-sensitive on a MariaDB server, so the composed name is
        // lower-cased once here and reused in the fixture's payroll queries.
        BasePaie = (Prefixe + TInstallationBases::NomBaseDossier(u"DOS001"_s)).toLower();
        // The ascending order fixes which payslip Pointer means by "first".
        Bulletins = Sql(u"SELECT BUL_ID FROM `%1`.bulletin ORDER BY BUL_ID"_s.arg(BasePaie));
        // Pointer indexes this list directly; the longest case of the table links three payslips,
        // so fewer would read past its end.
        ASSERT_GE(Bulletins.size(), 3);
    }
    void TearDown() override
    {
        // The wait comes before the base class takes down what it set up.
        qeltest::AttendreFinVerification();
        DemoConsoleMariaDb::TearDown();
    }

    // A document of the file in the store with its criteria ("CODE=VALUE");
    // its id.
    QString Classer(const QString& Dossier, const QStringList& Criteres)
    {
        // The whole text goes to the client in one call, because both LAST_INSERT_ID() and @id
        // live only as long as the connection.
        QString requete = u"USE `%1`; INSERT INTO GED_DOCUMENT (ADR_CODE, DOC_NOM, COL_CODE) VALUES ('%2', "
                          "'Bulletin', 'C1'); SET @id = LAST_INSERT_ID();"_s.arg(BaseAnnuaire, Dossier);
        // The code is what precedes the first "=", the value is all that follows it, so a value
        // may itself contain "=". "ACTPAIE=812" gives the row (@id, 'ACTPAIE', '812').
        for (const QString& c : Criteres)
            requete += u" INSERT INTO GED_CRITERE (DAA_ID, CODE, VALEUR) VALUES (@id, '%1', '%2');"_s.arg(
                c.section(u'=', 0, 0), c.section(u'=', 1));
        const QStringList id = Sql(requete + u" SELECT @id;"_s);
        // The inserts return no row, so the final SELECT gives the only one. The ASSERT macros
        // need a void function, hence EXPECT here and value(0), which yields an empty string when
        // there is no row.
        EXPECT_EQ(id.size(), 1);
        return id.value(0);
    }
    // The document's criteria as the store holds them, "CODE=VALUE" by code.
    QStringList Criteres(const QString& DaaId)
    {
        // Sorted by code, so expected lists must be too: a renamed ACTPAIE comes back as
        // CTTQELPAIE, ahead of PERIODE and TYPEDOC.
        return Sql(u"SELECT CONCAT(CODE, '=', VALEUR) FROM `%1`.GED_CRITERE WHERE DAA_ID = %2 ORDER BY CODE"_s.arg(
            BaseAnnuaire, DaaId));
    }
    // The first payslips get these (DAA_ID, BUL_DAA_ID_BUL_CLARIFIE); the
    // others none.
    void Pointer(const QList<std::pair<QString, QString>>& Ids)
    {
        // Every payslip is cleared first, so links made by an earlier case of the same test cannot
        // add to the next count.
        Sql(u"UPDATE `%1`.bulletin SET DAA_ID = 0, BUL_DAA_ID_BUL_CLARIFIE = ''"_s.arg(BasePaie));
        // DAA_ID is written as a bare number and must be numeric; the clarified document is
        // quoted, so a case can store a text such as "abc" there.
        for (qsizetype i = 0; i < Ids.size(); ++i)
            Sql(u"UPDATE `%1`.bulletin SET DAA_ID = %2, BUL_DAA_ID_BUL_CLARIFIE = '%3' WHERE BUL_ID = %4"_s.arg(
                BasePaie, Ids[i].first, Ids[i].second, Bulletins[i]));
    }
    // The tool's button clicked, the boxes answered with Reponse; what they
    // said.
    QStringList Cliquer(int Reponse)
    {
        // The capture has to be in place before the click, since the boxes open during it. One
        // answer serves every box of the run.
        qeltest::MessagesCaptures messages(Reponse);
        TFormOutilsQELPaie outils(nullptr, u"DOS001"_s);
        QTest::mouseClick(outils.BoutonCritereBulletin(), Qt::LeftButton);
        return messages.Messages;
    }
    // Compared character by character, double space included. Nombre counts documents although the
    // text speaks of payslips: one payslip linked to two documents gives 2.
    static QString Confirmation(int Nombre)
    {
        return u"Cette action nécessite un technicien.  Le nombre de bulletin qui va être mise à jour est de %1. "
               "Etes vous sûr ?"_s.arg(Nombre);
    }

    // Payroll base of DOS001, ready to be quoted in a query.
    QString BasePaie;
    // Ids of that base's payslips, in ascending order.
    QStringList Bulletins;
};

TEST_F(MariaDbOutilsQELPaie, AFileWhosePayslipsWereNeverFiledHasNothingToUpdate)
{
    // The demo's payslips: DAA_ID 0 and no clarified document.
    ASSERT_EQ(
        Sql(u"SELECT COUNT(*) FROM `%1`.bulletin WHERE DAA_ID <> 0 OR BUL_DAA_ID_BUL_CLARIFIE NOT IN ('', '0')"_s.arg(
            BasePaie)),
        QStringList{u"0"_s});
    // A single message although the answer is OK: with nothing to rename, the tool does not ask
    // for confirmation.
    EXPECT_EQ(Cliquer(mrOk), QStringList{u"Aucun document à mettre à jour."_s});

    // The help badge says what the button does.
    TFormOutilsQELPaie outils(nullptr, u"DOS001"_s);
    outils.show();
    QTest::mouseClick(outils.ContexteCritereBulletin(), Qt::LeftButton);
    TFormHintFenetre* aide = nullptr;
    // The click returns no handle on the help window, so it is looked up among the application's
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TFormHintFenetre*>(w))
            aide = f;
    ASSERT_NE(aide, nullptr);
    // Carriage returns are dropped so that only the line feed counts; the space before it belongs
    // to the expected text.
    EXPECT_EQ(aide->MemoHint->toPlainText().remove(u'\r'),
              u"Récupère les bulletins (DAA_ID) depuis la table bulletin. \nSi le critère \"ACTPAIE\" est présent "
              "alors il est remplacé par le critère \"CTTQELPAIE\""_s);
    // Deleted here so that it does not stay among the top-level widgets for a later search.
    delete aide;
}

TEST_F(MariaDbOutilsQELPaie, APayslipsTwoDocumentsAreRelabelledAndKeepTheirOtherCriteria)
{
    // One document for each way of being linked: by DAA_ID, by the clarified column, and not at
    // all.
    const QString bulletin = Classer(u"DOS001"_s, {u"ACTPAIE=812"_s, u"TYPEDOC=BULLETIN"_s, u"PERIODE=03/2024"_s});
    const QString clarifie = Classer(u"DOS001"_s, {u"ACTPAIE=812"_s, u"TYPEDOC=BULLETIN DETAILLE"_s});
    const QString autre = Classer(u"DOS001"_s, {u"ACTPAIE=813"_s, u"TYPEDOC=BULLETIN"_s});
    Pointer({{bulletin, clarifie}});

    // The confirmation comes before the closing message. Its count is 2 because both columns of
    // the one payslip lead to a document to rename.
    EXPECT_EQ(Cliquer(mrOk), (QStringList{Confirmation(2), u"Traitement terminé."_s}));
    // Only the code changes; the value 812 is carried over to CTTQELPAIE.
    EXPECT_EQ(Criteres(bulletin), (QStringList{u"CTTQELPAIE=812"_s, u"PERIODE=03/2024"_s, u"TYPEDOC=BULLETIN"_s}));
    EXPECT_EQ(Criteres(clarifie), (QStringList{u"CTTQELPAIE=812"_s, u"TYPEDOC=BULLETIN DETAILLE"_s}));
    // A document no payslip points at is left as it was.
    EXPECT_EQ(Criteres(autre), (QStringList{u"ACTPAIE=813"_s, u"TYPEDOC=BULLETIN"_s}));
    // Once renamed, a second run finds nothing.
    EXPECT_EQ(Cliquer(mrOk), QStringList{u"Aucun document à mettre à jour."_s});
}

// The cases run one after another on the same bases. Documents of earlier cases stay in the store
// but are no longer linked, as Pointer clears the payslips each time.
TEST_F(MariaDbOutilsQELPaie, TheToolsOtherPathsAsATable)
{
    struct TDocument
    {
        // Name of the document within its case, turned into the real id once it is filed.
        QString Cle;
        QString Dossier;
        QStringList Criteres;
    };
    struct Cas
    {
        const char* Nom;
        QList<TDocument> Documents;
        // Per payslip, a document's key or the stored text itself.
        QList<std::pair<QString, QString>> Bulletins;
        // Answer given to every box of the run.
        int Reponse;
        // "{A}" stands for the id of document A.
        QStringList Messages;
        // Expected criteria by document key, sorted by code; only the documents listed here are
        // checked.
        QMap<QString, QStringList> Apres;
        // The constraint this adds is not dropped afterwards, and its name can be added only once,
        // so a single case may set it.
        bool GedRefuseEchec = false;
    };
    const QStringList actpaie7{u"ACTPAIE=7"_s, u"TYPEDOC=BULLETIN"_s};
    const QStringList cttqelpaie7{u"CTTQELPAIE=7"_s, u"TYPEDOC=BULLETIN"_s};
    const QString rien = u"Aucun document à mettre à jour."_s;
    const QString termine = u"Traitement terminé."_s;
    // The count in the confirmation is that of distinct documents of this file still carrying
    // ACTPAIE. In the third case 999999999, "abc" and X drop out and A remains, so 1; in the
    // fourth, four references to A also give 1. In the last, both are attempted and B is renamed
    // even though A is refused.
    const Cas cas[] = {
        {"cancelled at the confirmation, nothing changes",
         {{u"A"_s, u"DOS001"_s, actpaie7}},
         {{u"A"_s, u""_s}},
         mrCancel,
         {Confirmation(1)},
         {{u"A"_s, actpaie7}}},
        {"filed documents without the old criterion",
         {{u"A"_s, u"DOS001"_s, {u"TYPEDOC=BULLETIN"_s}}, {u"B"_s, u"DOS001"_s, {u"CTTQELPAIE=3"_s}}},
         {{u"A"_s, u"B"_s}},
         mrOk,
         {rien},
         {{u"A"_s, {u"TYPEDOC=BULLETIN"_s}}, {u"B"_s, {u"CTTQELPAIE=3"_s}}}},
        {"an unknown id, a text that is no id and another file's document are skipped",
         {{u"A"_s, u"DOS001"_s, actpaie7}, {u"X"_s, u"DOS002"_s, {u"ACTPAIE=9"_s}}},
         {{u"999999999"_s, u"abc"_s}, {u"X"_s, u"A"_s}},
         mrOk,
         {Confirmation(1), termine},
         {{u"A"_s, cttqelpaie7}, {u"X"_s, {u"ACTPAIE=9"_s}}}},
        {"one document behind two payslips counts once",
         {{u"A"_s, u"DOS001"_s, actpaie7}},
         {{u"A"_s, u"0"_s}, {u"0"_s, u"A"_s}, {u"A"_s, u"A"_s}},
         mrOk,
         {Confirmation(1), termine},
         {{u"A"_s, cttqelpaie7}}},
        {"a refusal of the store keeps the old criterion and is reported",
         {{u"A"_s, u"DOS001"_s, {u"ACTPAIE=ECHEC"_s}}, {u"B"_s, u"DOS001"_s, actpaie7}},
         {{u"A"_s, u"B"_s}},
         mrOk,
         {Confirmation(2),
          u"Traitement terminé, mais la GED a refusé la mise à jour de 1 document(s) sur 2 (n° {A}) : "
          "leur critère \"ACTPAIE\" est conservé."_s},
         {{u"A"_s, {u"ACTPAIE=ECHEC"_s}}, {u"B"_s, cttqelpaie7}},
         true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Filing "ACTPAIE=ECHEC" passes the check because its code is another one; only the
        // renaming of that row breaks it.
        if (c.GedRefuseEchec)
            // The store's base refuses that one value, as a failing store
            // would.
            Sql(u"ALTER TABLE `%1`.GED_CRITERE ADD CONSTRAINT refus_echec CHECK (CODE <> 'CTTQELPAIE' OR "
                "VALEUR <> 'ECHEC')"_s.arg(BaseAnnuaire));
        QMap<QString, QString> ids;
        for (const TDocument& d : c.Documents)
            ids.insert(d.Cle, Classer(d.Dossier, d.Criteres));
        QList<std::pair<QString, QString>> bulletins;
        // The lookup falls back on the text itself: "A" becomes the id of document A, while
        // "999999999", "abc", "0" and the empty text are stored as written.
        for (const auto& [daa, clarifie] : c.Bulletins)
            bulletins.append({ids.value(daa, daa), ids.value(clarifie, clarifie)});
        Pointer(bulletins);
        QStringList attendus = c.Messages;
        // Ids are known only after filing, so the placeholders of the expected messages are filled
        // in now.
        for (QString& m : attendus)
            for (auto it = ids.cbegin(); it != ids.cend(); ++it)
                m.replace(u'{' + it.key() + u'}', it.value());

        EXPECT_EQ(Cliquer(c.Reponse), attendus);
        for (auto it = c.Apres.cbegin(); it != c.Apres.cend(); ++it)
            EXPECT_EQ(Criteres(ids.value(it.key())), it.value()) << it.key().toStdString();
    }
}

TEST_F(MariaDbOutilsQELPaie, TheFirmWindowOpensTheToolOnTheActiveFileOnly)
{
    TFormZovivivazudCabinet f;
    QAction* outils = f.findChild<QAction*>(u"ActionOuvrirOutils"_s);
    ASSERT_NE(outils, nullptr);
    EXPECT_TRUE(outils->isEnabled());
    EXPECT_EQ(outils->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));

    // On the firm's own view the entry does nothing.
    QStringList ouvertes;
    // A modal dialog keeps trigger() from returning, so the check is queued beforehand and runs in
    // the dialog's own event loop, where it must close the dialog to let the test go on. The timer
    // fires once, so this is called again before each trigger.
    const auto surveiller = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* fiche = qobject_cast<TFormOutilsQELPaie*>(QApplication::activeModalWidget())) {
                ouvertes << fiche->CodeDossier();
                EXPECT_FALSE(fiche->ContexteCritereBulletin()->toolTip().isEmpty());
                QTest::mouseClick(fiche->BoutonCritereBulletin(), Qt::LeftButton);
                fiche->reject();
            }
        });
    };
    qeltest::MessagesCaptures messages(mrOk);
    surveiller();
    outils->trigger();
    // No dialog opened, hence no nested event loop ran the queued check; it is run now, rather
    // than during the next trigger.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ouvertes.isEmpty());

    f.OuvrirVueDossier(u"DOS001"_s);
    // The firm's own view and the one just opened.
    ASSERT_EQ(f.NbVues(), 2);
    surveiller();
    outils->trigger();
    // The dialog was closed before trigger() returned, so the list is already filled.
    EXPECT_EQ(ouvertes, QStringList{u"DOS001"_s});
    EXPECT_EQ(messages.Messages, QStringList{u"Aucun document à mettre à jour."_s});
    // The tool is released with its dialog.
    EXPECT_EQ(f.findChild<TFormOutilsQELPaie*>(), nullptr);
}

TEST_F(MariaDbOutilsQELPaie, CtrlF2OpensTheResetUtilityOnTheActiveFilesPeriod)
{
    TFormZovivivazudCabinet f;
    QAction* reinit = f.findChild<QAction*>(u"ActionReinitPeriode"_s);
    ASSERT_NE(reinit, nullptr);
    EXPECT_TRUE(reinit->isEnabled());
    EXPECT_EQ(reinit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F2));
    QStringList ouvertes;
    // Same queued check as for the tool, but the dialog is only read and rejected, so no reset is
    // started.
    const auto surveiller = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* fiche = qobject_cast<TFormZovivivazudDevalidation*>(QApplication::activeModalWidget())) {
                ouvertes << fiche->CodeDossier() + u'|' + QString::number(fiche->IdAdresse()) + u'|' + fiche->Periode();
                fiche->reject();
            }
        });
    };
    // On the firm's own view: nothing.
    surveiller();
    reinit->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ouvertes.isEmpty());

    f.OuvrirVueDossier(u"DOS001"_s);
    ASSERT_EQ(f.NbVues(), 2);
    // The expected address is read from the payroll base, independently of the window: that of the
    // establishment flagged as the enterprise.
    const QString adr =
        Sql(u"SELECT ADR_ID FROM `%1`.ETABLISSEMENT WHERE ETAB_B_ENTREPRISE <> 0 LIMIT 1"_s.arg(BasePaie)).value(0);
    surveiller();
    reinit->trigger();
    // Stops here if no dialog opened, since the next line reads the first entry.
    ASSERT_EQ(ouvertes.size(), 1);
    EXPECT_EQ(ouvertes[0], u"DOS001|"_s + adr + u'|' + TGestionAD::PeriodeEnCoursDossier(adr.toInt()));
    EXPECT_EQ(f.findChild<TFormZovivivazudDevalidation*>(), nullptr);
}

} // namespace
