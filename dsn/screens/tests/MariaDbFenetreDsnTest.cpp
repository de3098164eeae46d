// The declaration window on declarations of the stand-in's builder, through
// the bridge data service on the private MariaDB server: the tree against
// the one the test derives from its own statements, the state question,
// the payments, the search and the sort, the contacts frame, the control
// results, and the facade opening the window.
#include "dsn/bridge/facade/InternalGestionDsnCom.h"
#include "dsn/bridge/tests/FacadeDsnEssai.h"
#include "dsn/model/service/PrevisualisationDsn.h"
#include "dsn/screens/fenetre/FenetresDsnEcrans.h"
#include "dsn/screens/fenetre/PanelResultatsCtrl.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "dsn/screens/frames/FrameContactDsn.h"
#include "testsupport/CapturesFenetres.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleTheme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Describes the same tree twice, once from the widget (Arbre) and once from SQL alone
// (ArbreAttendu). Both give one line per node, "depth kind text", parents before children, so a
// single list comparison checks nesting, order, kind and label together. For example "2 2 ..." is
// an employee at depth 2.
class MariaDbFenetreDsn : public qeltest::FenetreDsnEssai
{
protected:
    // Every node: depth, kind and text.
    QStringList Arbre() const
    {
        QStringList lignes;
        // The iterator visits a parent before its children, and collapsed nodes too, so nothing
        // needs expanding first. Depth is the number of parents above the item, 0 for a top-level
        // node.
        for (QTreeWidgetItemIterator it(Fenetre->TreeViewDecl()); *it; ++it) {
            int profondeur = 0;
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                ++profondeur;
            // The cast is unchecked: it relies on every item of the tree being a TNoeudDsn. The
            // label is substituted last, so a "%1" inside an employee's or a body's name would not
            // be taken for a placeholder.
            lignes << QStringLiteral("%1 %2 %3")
                          .arg(profondeur)
                          .arg(static_cast<TNoeudDsn*>(*it)->Genre())
                          .arg((*it)->text(0));
        }
        return lignes;
    }

    static QString DateSql(const char* Colonne)
    {
        // Gives an SQL expression, not a date: the column holds text such as 20240328 and the
        // server turns it into 28/03/2024. QString::arg replaces only % followed by a digit, so
        // %Y, %m and %d survive here and also when this expression is itself inserted through arg.
        return QStringLiteral("DATE_FORMAT(STR_TO_DATE(%1, '%Y%m%d'), '%d/%m/%Y')").arg(QLatin1String(Colonne));
    }

    // The tree the window must show, from the statements alone.
    QStringList ArbreAttendu(int N, int Phase, bool ParNom)
    {
        // Lines must be appended in the order the window shows them, as the comparison is
        // positional. N is the nature as a number. The kinds are written as plain numbers, so
        // renumbering GenreNoeudDsn breaks this list.
        QStringList a;
        const QString dsn = QString::number(DsnId);
        if (N == 4 || N == 5 || N == 7 || N == 8 || (N == 1 && Phase >= 3))
            a << QStringLiteral("0 18 Contacts chez le déclaré");
        a << QStringLiteral("0 0 ")
                + Valeur(
                    QStringLiteral("SELECT e.ETA_RS FROM ENTREPRISE n JOIN ETABLISSEMENT e ON e.ETA_ID = n.ETA_ID"));
        a << QStringLiteral("1 1 ")
                + Valeur(QStringLiteral("SELECT CONCAT(e.ETA_CODE, ' - ', e.ETA_RS) FROM DSN d JOIN ETABLISSEMENT e "
                                        "ON e.ETA_ID = d.ETA_ID WHERE d.DSN_ID = %1")
                             .arg(dsn));
        // Nature 1 changes with the phase: from phase 3 it gains these three nodes and the
        // contacts node at the top, while phase 2 has none of the four.
        if (Phase >= 3 && N == 1)
            a << QStringLiteral("2 19 Données fiscales") << QStringLiteral("2 11 Destinataire Néant")
              << QStringLiteral("2 21 Honoraires");
        // One node per contract row of a type 14 body, not one per body: a body with two contracts
        // gives two lines with the same label.
        if (N == 1)
            for (const QString& l :
                 Sql(QStringLiteral("SELECT dc.DC_LIBELLE FROM DECLARATION_CONTRAT_CAISSE dcc JOIN "
                                    "DECLARATION_CAISSE dc ON dc.DC_ID = dcc.DC_ID WHERE dc.DSN_ID = "
                                    "%1 AND dc.DC_TYPE_CAISSE = '14' ORDER BY dcc.DCC_ID")
                         .arg(dsn)))
                a << QStringLiteral("2 8 ") + l;
        a << QStringLiteral("2 17 Organismes de protection");
        if (N == 1)
            a << QStringLiteral("2 15 Versements OPS");
        // The usage name wins unless it is empty. With an empty usage name and the family name
        // Aubert, the employee is shown and sorted as Aubert.
        const QString nom = QStringLiteral("IF(DS_NOM_USAGE <> '', DS_NOM_USAGE, DS_NOM_FAM)");
        // The cast to BINARY compares bytes, so neither case nor accents follow the server's
        // collation. DS_ID settles ties, which the two employees named Dupont need for a fixed
        // order.
        const QString ordre = ParNom ? QStringLiteral("CAST(%1 AS BINARY), DS_ID").arg(nom)
                                     : QStringLiteral("CAST(DS_CODE AS BINARY), DS_ID");
        // MIN over no rows still returns one row, holding NULL. That is why the test further down
        // treats both an empty text and the word NULL as "no stoppage".
        const QString premierArret =
            Valeur(QStringLiteral("SELECT MIN(DAT_ID) FROM DECLARATION_ARRET_TRAVAIL WHERE DSN_ID = %1").arg(dsn));
        // Columns of a row come back joined by '|'. The label is the last column and is read with
        // an open-ended section, so a '|' inside a name would not cut it. The three-argument arg
        // substitutes in one pass, leaving the inserted SQL untouched.
        for (const QString& s :
             Sql(QStringLiteral("SELECT SAL_ID, CONCAT(DS_CODE, ' - ', UPPER(%1), ' ', DS_PRENOM) FROM "
                                "DECLARATION_SALARIE WHERE DSN_ID = %2 ORDER BY %3")
                     .arg(nom, dsn, ordre))) {
            const QString sal = s.section(u'|', 0, 0);
            a << QStringLiteral("2 2 ") + s.section(u'|', 1);
            // The end date is added only when there is one: a start of 20240301 alone gives
            // "Contrat du 01/03/2024".
            const QString texteContrat =
                QStringLiteral("CONCAT('Contrat du ', %1, IF(DECO_DATE_FIN <> '', CONCAT(' au ', %2), ''))")
                    .arg(DateSql("DECO_DATE_DEB"), DateSql("DECO_DATE_FIN"));
            // The order of the branches matters: an excluded contract is kind 6 even when its end
            // is declared. Kind 3 needs an end date and the same CON_ID in some declaration of
            // nature 02 or 07. That may be the tested declaration itself, so once its nature is 07
            // all its included, ended contracts are kind 3.
            const QString genre = QStringLiteral(
                "CASE WHEN DECO_B_INCLURE = 0 THEN 6 WHEN DECO_DATE_FIN <> '' AND EXISTS (SELECT 1 FROM "
                "DECLARATION_CONTRAT f JOIN DSN x ON x.DSN_ID = f.DSN_ID WHERE f.CON_ID = c.CON_ID AND x.DSN_NATURE IN "
                "('02', '07')) THEN 3 ELSE 4 END");
            // The comparison DECO_DATE_FIN <> '' yields 0 or 1, which places open-ended contracts
            // before ended ones with the same start. DECO_ID decides between rows that are
            // otherwise equal.
            for (const QString& c :
                 Sql(QStringLiteral(
                         "SELECT CON_ID, %1, %2 FROM DECLARATION_CONTRAT c WHERE DSN_ID = %3 AND SAL_ID = %4 "
                         "ORDER BY DECO_DATE_DEB, DECO_DATE_FIN <> '', DECO_DATE_FIN, DECO_ID")
                         .arg(genre, texteContrat, dsn, sal))) {
                a << QStringLiteral("3 %1 %2").arg(c.section(u'|', 1, 1), c.section(u'|', 2));
                // Payments hang under their contract for these natures only; under nature 4 a
                // contract has no children. The number in brackets is left out when it is 0.
                if (N == 1 || N == 2 || N == 6 || N == 7)
                    for (const QString& v :
                         Sql(QStringLiteral("SELECT CONCAT('Versement du ', %1, IF(VER_I_NUMERO <> 0, CONCAT(' (', "
                                            "VER_I_NUMERO, ')'), '')) FROM VERSEMENT WHERE DSN_ID = %2 AND CON_ID = %3 "
                                            "ORDER BY VER_ID")
                                 .arg(DateSql("VER_DATE"), dsn, c.section(u'|', 0, 0))))
                        a << QStringLiteral("4 9 ") + v;
            }
            // For natures 4 and 5 a single stoppage anywhere in the declaration puts this node
            // under each employee, without a count. Natures 1 and 7 look at the employee's own
            // stoppages, show their number and add no node when there are none.
            if (N == 4 || N == 5) {
                if (!premierArret.isEmpty() && premierArret != u"NULL")
                    a << QStringLiteral("3 5 Arrêt de travail");
            } else if (N == 1 || N == 7) {
                const int arrets = Valeur(QStringLiteral("SELECT COUNT(*) FROM DECLARATION_ARRET_TRAVAIL WHERE DSN_ID "
                                                         "= %1 AND SAL_ID = %2")
                                              .arg(dsn, sal))
                                       .toInt();
                if (arrets > 0)
                    a << QStringLiteral("3 51 Arrêts de travail (%1)").arg(arrets);
            }
        }
        return a;
    }
};

// The declarations the window is shown, with what makes each tree differ:
// a body of type 14, an excluded contract, contracts without end date,
// employees whose names sort apart from their codes, two usage names alike,
// one empty usage name, stoppages for some employees, the other DSN of
// nature 02 (its contracts' end is declared).
TEST_F(MariaDbFenetreDsn, TheTreeFollowsTheNatureThePhaseAndTheSort)
{
    // These updates build on one another and must stay in this order: the later ones overwrite a
    // few rows of the broader ones before them. Each LIMIT goes with an ORDER BY so that the same
    // rows are picked on every run.
    Sql(QStringLiteral("UPDATE DECLARATION_CAISSE SET DC_TYPE_CAISSE = '14' WHERE DSN_ID = %1 ORDER BY DC_ID LIMIT 2")
            .arg(DsnId));
    Sql(QStringLiteral("UPDATE DSN SET DSN_NATURE = '02' WHERE DSN_ID = %1").arg(AutreDsnId));
    // All contracts are first included (-1), then the one with the lowest DECO_ID is excluded,
    // which leaves exactly one excluded contract whatever the builder stored.
    Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_B_INCLURE = -1 WHERE DSN_ID = %1").arg(DsnId));
    Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_B_INCLURE = 0 WHERE DSN_ID = %1 ORDER BY DECO_ID LIMIT 1")
            .arg(DsnId));
    Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_DATE_FIN = '' WHERE DSN_ID = %1 AND MOD(DECO_ID, 2) = 0")
            .arg(DsnId));
    // Makes the names run against the ids: DS_ID 3 becomes Z97 and DS_ID 4 becomes Z96. Sorting by
    // name then cannot give the order by code by chance. The next two statements replace three of
    // these names.
    Sql(QStringLiteral("UPDATE DECLARATION_SALARIE SET DS_NOM_USAGE = CONCAT('Z', 100 - DS_ID) WHERE DSN_ID = %1")
            .arg(DsnId));
    Sql(QStringLiteral("UPDATE DECLARATION_SALARIE SET DS_NOM_USAGE = 'Dupont' WHERE DSN_ID = %1 ORDER BY DS_ID "
                       "LIMIT 2")
            .arg(DsnId));
    Sql(QStringLiteral("UPDATE DECLARATION_SALARIE SET DS_NOM_USAGE = '', DS_NOM_FAM = 'Aubert' WHERE DSN_ID = %1 "
                       "ORDER BY DS_ID DESC LIMIT 1")
            .arg(DsnId));
    // A second contract (and a payment) for the first employee.
    Sql(QStringLiteral("INSERT INTO DECLARATION_CONTRAT (DSN_ID, SAL_ID, CON_ID, ETA_ID, DECO_DATE_DEB, DECO_DATE_FIN, "
                       "DECO_B_INCLURE) SELECT DSN_ID, SAL_ID, CON_ID + 5000, ETA_ID, DECO_DATE_DEB, '', -1 FROM "
                       "DECLARATION_CONTRAT WHERE DSN_ID = %1 ORDER BY DECO_ID LIMIT 1")
            .arg(DsnId));

    // Nature is the text stored in the database and N the same nature as a number for
    // ArbreAttendu; the two must agree in each case.
    struct Cas
    {
        const char* Nature;
        int N;
        int Phase;
    };
    // The order counts: the last case leaves a window of nature 07, phase 3 open, and the sorting
    // checks after the loop work on that window.
    for (const Cas& c : {Cas{"01", 1, 3}, Cas{"01", 1, 2}, Cas{"02", 2, 3}, Cas{"04", 4, 3}, Cas{"07", 7, 3}}) {
        SCOPED_TRACE(c.Nature + std::to_string(c.Phase));
        // The window goes first because its nodes point to entities. Dropping the cache and the
        // service as well makes Ouvrir read the declaration again, so the UPDATE below is seen
        // instead of the data of the previous case.
        Fenetre.reset();
        Cache.reset();
        Service.reset();
        Sql(QStringLiteral("UPDATE DSN SET DSN_NATURE = '%1', DSN_I_PHASE = %2 WHERE DSN_ID = %3")
                .arg(QLatin1String(c.Nature))
                .arg(c.Phase)
                .arg(DsnId));
        Ouvrir();
        EXPECT_EQ(Arbre(), ArbreAttendu(c.N, c.Phase, false));
        // The first node is selected and its frame loaded.
        EXPECT_EQ(Fenetre->TreeViewDecl()->currentItem(), Fenetre->TreeViewDecl()->topLevelItem(0));
    }

    // By name, then back by code: the selected payment stays the same one.
    TNoeudDsn* versement = Noeud(GenreNoeudDsn::Versement);
    ASSERT_NE(versement, nullptr);
    // The entity is remembered rather than the tree item: sorting may rebuild the nodes, but the
    // payment behind the selected node must be the same object.
    const TEntiteBase* entite = versement->Donnee();
    Fenetre->TreeViewDecl()->setCurrentItem(versement);
    Fenetre->ComboBoxTriSalarie()->setCurrentIndex(1);
    EXPECT_EQ(Arbre(), ArbreAttendu(7, 3, true));
    ASSERT_NE(Fenetre->NoeudCourant(), nullptr);
    EXPECT_EQ(Fenetre->NoeudCourant()->Donnee(), entite);
    EXPECT_EQ(Fenetre->NoeudCourant()->Genre(), GenreNoeudDsn::Versement);
    // Proves that the two orders differ on this data. Without it, a sort that did nothing could
    // pass the comparison above.
    EXPECT_NE(Arbre(), ArbreAttendu(7, 3, false));
}

TEST_F(MariaDbFenetreDsn, TheSortIsReadFromTheRegistry)
{
    // The key is per window, named after the client number and the declaration id, and must be
    // written before Ouvrir, since the sort is read while the window opens. The value is the index
    // in the combo box, 1 being the sort by name.
    QELRegistre::EcrireValeurs(HKEY_CURRENT_USER,
                               TFicheQel::CleFenetres + QStringLiteral("\\FenetreDsn_1_%1").arg(DsnId),
                               {{QStringLiteral("TriSalarie"), 1}});
    Ouvrir();
    EXPECT_EQ(Fenetre->ComboBoxTriSalarie()->currentIndex(), 1);
    EXPECT_EQ(Arbre(), ArbreAttendu(1, 3, true));
}

TEST_F(MariaDbFenetreDsn, TheStateQuestionDecidesReadOnlyAndWhatIsStored)
{
    // Etat and Reponse are the input: the stored state and the answer given to the question. The
    // rest is expected: the result of opening (3 when the window is not shown), read-only or not,
    // the state left in the table, whether the generation date is emptied, and how many questions
    // are asked.
    struct Cas
    {
        int Etat;
        int Reponse;
        int Resultat;
        bool LectureSeule;
        int EtatStocke;
        bool DateGenVidee;
        int Questions;
    };
    // State 10 opens for editing without a question. For 15 and 40, yes opens read-only and no
    // gives up opening. For 20 and 30, yes puts the declaration back to 10 and empties its date,
    // while no opens it read-only and leaves both as they were.
    const Cas cas[] = {
        {10, mrYes, 0, false, 10, false, 0}, {15, mrYes, 0, true, 15, false, 1}, {15, mrNo, 3, true, 15, false, 1},
        {20, mrYes, 0, false, 10, true, 1},  {20, mrNo, 0, true, 20, false, 1},  {30, mrYes, 0, false, 10, true, 1},
        {30, mrNo, 0, true, 30, false, 1},   {40, mrYes, 0, true, 40, false, 1}, {40, mrNo, 3, true, 40, false, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(QStringLiteral("état %1 réponse %2").arg(c.Etat).arg(c.Reponse).toStdString());
        Fenetre.reset();
        Cache.reset();
        Service.reset();
        // The date is filled in for each case, so that an emptied date can be told from one that
        // was never there.
        Sql(QStringLiteral("UPDATE DSN SET DSN_I_ETAT = %1, DSN_DATE_GEN = '20240405' WHERE DSN_ID = %2")
                .arg(c.Etat)
                .arg(DsnId));
        // The question is asked during Ouvrir, so the old messages must be cleared and the answer
        // set before it.
        Messages.Effacer();
        Messages.Repondre(c.Reponse);
        Ouvrir(c.Resultat);
        EXPECT_EQ(Messages.Messages.size(), c.Questions);
        EXPECT_EQ(Valeur(QStringLiteral("SELECT DSN_I_ETAT FROM DSN WHERE DSN_ID = %1").arg(DsnId)).toInt(),
                  c.EtatStocke);
        EXPECT_EQ(Valeur(QStringLiteral("SELECT DSN_DATE_GEN FROM DSN WHERE DSN_ID = %1").arg(DsnId)),
                  c.DateGenVidee ? QString() : QStringLiteral("20240405"));
        // Once opening is given up there is no usable tree or frame, so the remaining checks are
        // left out.
        if (c.Resultat == 3) {
            EXPECT_FALSE(Fenetre->isVisible());
            continue;
        }
        EXPECT_EQ(Fenetre->LectureSeule(), c.LectureSeule);
        // Read-only: no add, delete or control; no editable contact cell.
        EXPECT_EQ(Fenetre->Action("XPBitBtnControle")->isVisible(), !c.LectureSeule);
        TFrameContactDsn* contacts = Fenetre->FrameContact();
        // The frame becomes visible only when its node is selected, so the selection has to come
        // before the checks on its actions and cells.
        Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Contacts));
        ASSERT_TRUE(contacts->isVisible());
        EXPECT_EQ(contacts->ActionAjout()->isEnabled(), !c.LectureSeule);
        EXPECT_EQ(contacts->ActionAjoutExistant()->isEnabled(), !c.LectureSeule);
        EXPECT_EQ(contacts->ActionSupprimer()->isEnabled(), !c.LectureSeule);
        EXPECT_EQ(contacts->Grille()->EstLectureSeule(0, 1), c.LectureSeule);
        // A payment can be added from a contract only: on the contacts node the action is hidden
        // in both modes.
        EXPECT_EQ(Fenetre->Action("XPBitBtnAjoutVersement")->isVisible(), false);
        Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Salarie));
        EXPECT_EQ(Fenetre->Action("XPBitBtnAjoutAT")->isVisible(), !c.LectureSeule);
        Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Contrat));
        if (Fenetre->NoeudCourant() && Fenetre->NoeudCourant()->Genre() == GenreNoeudDsn::Contrat) {
            EXPECT_EQ(Fenetre->Action("XPBitBtnAjoutVersement")->isVisible(), !c.LectureSeule);
        }
        // Closing stores nothing of an untouched declaration.
        const QString tables = QStringLiteral("CHECKSUM TABLE CONTACT_DSN, DSN, VERSEMENT, DECLARATION_CONTRAT");
        // One checksum per table reveals any changed value without listing the rows. It is taken
        // after opening, because opening may itself write, as when state 20 goes back to 10.
        const QStringList avant = Sql(tables);
        Fenetre->close();
        EXPECT_EQ(Sql(tables), avant);
    }
}

TEST_F(MariaDbFenetreDsn, PaymentsAreNumberedAfterTheEmployeesAndDeletedWithTheirRows)
{
    // The first employee's contract with payments numbered 1 and 3, and a
    // second contract of his without payment.
    const QString sal = Valeur(
        QStringLiteral("SELECT SAL_ID FROM DECLARATION_CONTRAT WHERE DSN_ID = %1 ORDER BY DECO_ID LIMIT 1").arg(DsnId));
    // Same filter and same order as the query above, so the employee and the contract come from
    // one row.
    const QString con = Valeur(
        QStringLiteral("SELECT CON_ID FROM DECLARATION_CONTRAT WHERE DSN_ID = %1 ORDER BY DECO_ID LIMIT 1").arg(DsnId));
    Sql(QStringLiteral("UPDATE VERSEMENT SET VER_I_NUMERO = 1 WHERE DSN_ID = %1 AND CON_ID = %2").arg(DsnId).arg(con));
    // Leaves a gap on purpose: with numbers 1 and 3, the highest plus one gives 4, while a count
    // of the payments plus one would give 3 if the contract had just one before.
    Sql(QStringLiteral("INSERT INTO VERSEMENT (DSN_ID, CON_ID, VER_DATE, VER_I_NUMERO) VALUES (%1, %2, '20240328', 3)")
            .arg(DsnId)
            .arg(con));
    Sql(QStringLiteral("INSERT INTO DECLARATION_CONTRAT (DSN_ID, SAL_ID, CON_ID, DECO_DATE_DEB, DECO_B_INCLURE) VALUES "
                       "(%1, %2, %3 + 7000, '20240301', -1)")
            .arg(DsnId)
            .arg(sal, con));
    // Another employee's payment numbered 9 changes nothing.
    Sql(QStringLiteral("UPDATE VERSEMENT SET VER_I_NUMERO = 9 WHERE DSN_ID = %1 AND CON_ID <> %2").arg(DsnId).arg(con));
    Ouvrir();
    TNoeudDsn* second = nullptr;
    for (QTreeWidgetItemIterator it(Fenetre->TreeViewDecl()); *it; ++it) {
        auto* n = static_cast<TNoeudDsn*>(*it);
        // Nodes carry entities of several classes, or none; dynamic_cast gives null for these, so
        // only contract nodes reach the comparison of ids.
        if (auto* c = dynamic_cast<TDeclarationContrat*>(n->Donnee()); c && c->ContratId() == con.toLongLong() + 7000)
            second = n;
    }
    ASSERT_NE(second, nullptr);
    Fenetre->TreeViewDecl()->setCurrentItem(second);
    QAction* ajout = Fenetre->Action("XPBitBtnAjoutVersement");
    ASSERT_TRUE(ajout->isVisible());
    // The row is stored by the action itself: the query right after finds it without the node
    // changing or the window closing.
    ajout->trigger();
    const QStringList nouveau =
        Sql(QStringLiteral("SELECT VER_ID, VER_I_NUMERO FROM VERSEMENT WHERE DSN_ID = %1 AND CON_ID = %2 + 7000")
                .arg(DsnId)
                .arg(con));
    ASSERT_EQ(nouveau.size(), 1);
    // The new payment is on a contract that had none, yet it gets 4: numbering goes on from the
    // employee's other contract (1 and 3) and ignores the 9 of other employees.
    EXPECT_EQ(nouveau[0].section(u'|', 1), QStringLiteral("4"));
    ASSERT_NE(Fenetre->NoeudCourant(), nullptr);
    EXPECT_EQ(Fenetre->NoeudCourant()->Genre(), GenreNoeudDsn::Versement);
    // No date was entered, so the label shows 30/12/1899, day zero of Delphi-style dates.
    EXPECT_EQ(Fenetre->NoeudCourant()->text(0), QStringLiteral("Versement du 30/12/1899 (4)"));
    EXPECT_EQ(Fenetre->NoeudCourant()->parent(), second);

    // A user's payment with rows under it: deleted with them, the contract
    // selected.
    const QString ver = nouveau[0].section(u'|', 0, 0);
    // A dependent row, to check that deleting the payment leaves no orphan behind.
    Sql(QStringLiteral("INSERT INTO REMUNERATION (VER_ID) VALUES (%1)").arg(ver));
    EXPECT_TRUE(Fenetre->Action("XPBitBtnSupprimer")->isVisible());
    Messages.Repondre(mrYes);
    Fenetre->Action("XPBitBtnSupprimer")->trigger();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM VERSEMENT WHERE VER_ID = %1").arg(ver)), "0");
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM REMUNERATION WHERE VER_ID = %1").arg(ver)), "0");
    // After the deletion the selection moves to the parent contract, and the payment must be gone
    // from the database, the tree and the cache alike.
    EXPECT_EQ(Fenetre->NoeudCourant(), second);
    EXPECT_EQ(second->childCount(), 0);
    EXPECT_EQ(Cache->GetVersements(DsnId).Trouver(ver.toLongLong()), nullptr);
}

TEST_F(MariaDbFenetreDsn, SearchWalksTheEmployeeNodes)
{
    // All employees share one name, so "petit" matches each of them and every step of the search
    // moves by exactly one. The labels show PETIT, which also makes the lower-case search a test
    // of case.
    Sql(QStringLiteral("UPDATE DECLARATION_SALARIE SET DS_NOM_USAGE = 'Petit', DS_PRENOM = 'Léa' WHERE DSN_ID = %1")
            .arg(DsnId));
    Ouvrir();
    // Labels in the order of the tree; the Salarie numbers of the cases are indexes into this
    // list.
    QStringList salaries;
    for (QTreeWidgetItemIterator it(Fenetre->TreeViewDecl()); *it; ++it)
        if (static_cast<TNoeudDsn*>(*it)->Genre() == GenreNoeudDsn::Salarie)
            salaries << (*it)->text(0);
    ASSERT_EQ(salaries.size(), 6);
    QLineEdit* edit = Fenetre->EditRechercheSal();
    struct Cas
    {
        const char* Nom;
        QString Texte;
        Qt::Key Touche;
        // The employee selected after the key, -1: the node stays.
        int Salarie;
    };
    // The third employee's code with the separator after it: found in his
    // node only.
    const QString code = salaries[2].section(QStringLiteral(" - "), 0, 0) + QStringLiteral(" -");
    // The cases form one sequence, each starting from the selection the last one left. The code
    // selects employee 2, and going on with the same text finds nothing more. "petit" is a new
    // text, so it restarts at 0, goes down to 1, then up to 0. Return keeps the last direction,
    // up, finds nothing above and stays.
    const Cas cas[] = {
        {"texte vide: rien", "", Qt::Key_Return, -1},
        {"code, vers le bas", code, Qt::Key_Return, 2},
        {"même texte, suivant: rien d'autre", code, Qt::Key_Down, -1},
        {"nom en minuscules", "petit", Qt::Key_Down, 0},
        {"suivant", "petit", Qt::Key_Down, 1},
        {"précédent", "petit", Qt::Key_Up, 0},
        {"Entrée après Haut: vers le haut", "petit", Qt::Key_Return, -1},
        {"introuvable", "zzz", Qt::Key_Return, -1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        QTreeWidgetItem* avant = Fenetre->TreeViewDecl()->currentItem();
        edit->setText(c.Texte);
        QTest::keyClick(edit, c.Touche);
        if (c.Salarie < 0) {
            if (c.Texte == u"zzz" || c.Texte.isEmpty()) {
                // A new text restarts from the top: the first node.
                EXPECT_EQ(Fenetre->TreeViewDecl()->currentItem(), Fenetre->TreeViewDecl()->topLevelItem(0));
            } else {
                EXPECT_EQ(Fenetre->TreeViewDecl()->currentItem(), avant);
            }
        } else {
            ASSERT_NE(Fenetre->TreeViewDecl()->currentItem(), nullptr);
            EXPECT_EQ(Fenetre->TreeViewDecl()->currentItem()->text(0), salaries[c.Salarie]);
        }
    }
}

// ---- Contacts --------------------------------------------------------------------

class MariaDbContactsDsn : public MariaDbFenetreDsn
{
protected:
    // Opens the window and selects the contacts node, so rows a test needs must be inserted before
    // this call. The frame belongs to the window and the reference lasts only as long as it.
    TFrameContactDsn& Contacts()
    {
        Ouvrir();
        Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Contacts));
        return *Fenetre->FrameContact();
    }
    QStringList Lignes()
    {
        // Reads the table and not the cache, so it shows what is really stored. Ordering by CD_ID
        // puts new contacts last, which lets tests expect the former list plus one line.
        return Sql(QStringLiteral("SELECT CD_NOM, CD_TEL, CD_MAIL, CD_TYPE_CONTACT FROM CONTACT_DSN WHERE DSN_ID = %1 "
                                  "ORDER BY CD_ID")
                       .arg(DsnId));
    }
};

TEST_F(MariaDbContactsDsn, NewContactIsStoredWhenTheNodeChanges)
{
    TFrameContactDsn& f = Contacts();
    const QStringList avant = Lignes();
    f.ActionAjout()->trigger();
    // The row is in the grid's list at once, before anything is written.
    EXPECT_EQ(f.Adaptateur()->Count(), avant.size() + 1);
    const int ligne = f.Grille()->RowCount() - 1;
    f.Grille()->EcrireTexteEdition(0, ligne, QStringLiteral("Jeanne Roux"));
    f.Grille()->EcrireTexteEdition(1, ligne, QStringLiteral("0102030405"));
    // Leaving the node is what stores the edited row. The mail and the type were not filled in,
    // hence the two empty fields at the end of the expected line.
    Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
    EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join('|').toStdString();
    EXPECT_EQ(Lignes(), avant + QStringList{QStringLiteral("Jeanne Roux|0102030405||")});
    EXPECT_EQ(Cache->GetContactsDsn(DsnId).Count(), avant.size() + 1);
}

TEST_F(MariaDbContactsDsn, AnExistingContactIsCopiedIn)
{
    // A contact only the other declaration has.
    Sql(QStringLiteral("INSERT INTO CONTACT_DSN (DSN_ID, CD_NOM, CD_TEL, CD_MAIL, CD_TYPE_CONTACT) VALUES (%1, "
                       "'Ancien Contact', '0600000000', 'ancien@exemple.fr', '02')")
            .arg(AutreDsnId));
    TFrameContactDsn& f = Contacts();
    const QStringList avant = Lignes();
    QStringList proposes;
    // The dialog is modal and blocks trigger() below, so the timer must be armed first; it fires
    // inside the dialog's own event loop. A failed ASSERT leaves only this lambda, and the checks
    // after trigger() then fail on the empty list.
    QTimer::singleShot(0, [&] {
        auto* choix = qobject_cast<TFormChoixListe*>(QApplication::activeModalWidget());
        ASSERT_NE(choix, nullptr);
        EXPECT_EQ(choix->windowTitle(), QStringLiteral("Sélectionner"));
        // The proposals are collected before the search text narrows the list, from the last
        // column of the grid.
        for (int r = 0; r < choix->Grille()->model()->rowCount(); ++r)
            proposes
                << choix->Grille()->model()->index(r, choix->Grille()->model()->columnCount() - 1).data().toString();
        choix->EditRecherche()->setText(QStringLiteral("Ancien"));
        choix->EditRechercheChange();
        // Row 0 is taken after filtering on "Ancien", so it is the wanted contact. The click on OK
        // then ends the dialog and lets trigger() return.
        choix->Grille()->setCurrentIndex(choix->Grille()->model()->index(0, 0));
        choix->ButtonOk()->click();
    });
    f.ActionAjoutExistant()->trigger();
    EXPECT_TRUE(proposes.contains(QStringLiteral("Ancien Contact"))) << proposes.join('|').toStdString();
    // All the fields are copied, the type 02 included, and the copy is stored without leaving the
    // node.
    EXPECT_EQ(Lignes(), avant + QStringList{QStringLiteral("Ancien Contact|0600000000|ancien@exemple.fr|02")});
}

TEST_F(MariaDbContactsDsn, UnstoredRowDeletedAndNamelessContactRefused)
{
    TFrameContactDsn& f = Contacts();
    const QStringList avant = Lignes();
    // Appended, never stored, deleted: nothing written.
    f.ActionAjout()->trigger();
    Messages.Repondre(mrYes);
    f.ActionSupprimer()->trigger();
    EXPECT_EQ(f.Adaptateur()->Count(), avant.size());
    EXPECT_EQ(Lignes(), avant);

    // A contact without a name is stored, and the node does not change.
    f.ActionAjout()->trigger();
    // Only column 1, the phone, is filled in; the name in column 0 stays empty.
    f.Grille()->EcrireTexteEdition(1, f.Grille()->RowCount() - 1, QStringLiteral("0700000000"));
    Messages.Effacer();
    QTreeWidgetItem* noeudContacts = Fenetre->TreeViewDecl()->currentItem();
    Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
    EXPECT_EQ(Messages.Messages, QStringList{TFrameContactDsn::MessageNomVide});
    // The change of node is refused, but the line below shows that the contact was stored all the
    // same, with an empty name.
    EXPECT_EQ(Fenetre->TreeViewDecl()->currentItem(), noeudContacts);
    EXPECT_EQ(Lignes(), avant + QStringList{QStringLiteral("|0700000000||")});
    // Named, it passes.
    f.Grille()->EcrireTexteEdition(0, f.Grille()->RowCount() - 1, QStringLiteral("Nommé"));
    // Without this the earlier message would still be in the list and the check for no message
    // would fail.
    Messages.Effacer();
    Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
    EXPECT_TRUE(Messages.Messages.isEmpty());
    // Still one line more than at the start: naming the contact updates its row instead of adding
    // a second one.
    EXPECT_EQ(Lignes(), avant + QStringList{QStringLiteral("Nommé|0700000000||")});
}

// ---- Control results ---------------------------------------------------------------

TEST_F(MariaDbFenetreDsn, ControlRunReplacesTheResultsAndThePrintListsTheShownMessages)
{
    std::vector<TPrevisualisationDsnEnregistreuse*> previsualisations;
    // The factory hands each preview over to its caller; the vector keeps plain pointers just to
    // look at what was printed.
    EnregistrerPrevisualisationDsn([&] {
        auto p = std::make_unique<TPrevisualisationDsnEnregistreuse>();
        previsualisations.push_back(p.get());
        return p;
    });
    // The factory refers to a local vector, so it must be withdrawn however the test ends,
    // including by the skips and early returns below.
    const auto retirer = qScopeGuard([] { EnregistrerPrevisualisationDsn({}); });
    Ouvrir();
    TPanelResultatsCtrl* panel = Fenetre->PanelResultat();
    EXPECT_TRUE(Fenetre->Action("XPBitBtnControle")
                    ->toolTip()
                    .startsWith(QStringLiteral("Contrôler la déclaration\nVersion de l'outil de contrôle : ")));
    // Ids are compared, not messages: a new run may find the very same messages, but replaced rows
    // have new ids.
    const QString avant =
        Sql(QStringLiteral("SELECT RC_ID FROM RESULTAT_CTRL WHERE DSN_ID = %1 ORDER BY RC_ID").arg(DsnId)).join(u',');
    Fenetre->Action("XPBitBtnControle")->trigger();
    const QStringList apres = Sql(QStringLiteral("SELECT RC_SEGMENT, RC_CIBLE_ID, RC_MSG FROM RESULTAT_CTRL WHERE "
                                                 "DSN_ID = %1 ORDER BY RC_ID")
                                      .arg(DsnId));
    EXPECT_NE(
        Sql(QStringLiteral("SELECT RC_ID FROM RESULTAT_CTRL WHERE DSN_ID = %1 ORDER BY RC_ID").arg(DsnId)).join(u','),
        avant);
    // The company node lists every message but those of S10.
    QStringList attendus;
    // A result on S21.G00.30.001 is kept, one whose segment contains S10 is not. The message is
    // the last column, read to its end in case it contains a '|'.
    for (const QString& l : apres)
        if (!l.section(u'|', 0, 0).contains(QStringLiteral("S10")))
            attendus << l.section(u'|', 2);
    QStringList vus;
    for (int i = 0; i < panel->Adaptateur()->Count(); ++i)
        vus << static_cast<TResultatCtrl*>(panel->Adaptateur()->Element(i))->Msg();
    EXPECT_EQ(vus, attendus);
    EXPECT_EQ(panel->isVisible(), !attendus.isEmpty());

    if (attendus.isEmpty())
        GTEST_SKIP() << "le contrôle n'a rien trouvé";
    // Only errors: the print lists exactly those.
    panel->CheckBoxAvertis()->setChecked(false);
    panel->CheckBoxInfos()->setChecked(false);
    // Counted after both boxes are cleared, as the filter acts on the adapter's list; this is the
    // number of lines the print must have.
    const int montres = panel->Adaptateur()->Count();
    panel->Imprimer();
    // With no error to show, printing gives a message and no preview, so there is no document to
    // examine.
    if (montres == 0) {
        EXPECT_EQ(Messages.Messages.last(), TPanelResultatsCtrl::MessageRienAImprimer);
        return;
    }
    ASSERT_EQ(previsualisations.size(), 1u);
    ASSERT_EQ(previsualisations[0]->Executions().size(), 1);
    const auto& run = previsualisations[0]->Executions().front();
    ASSERT_EQ(run.Etats.size(), 1);
    EXPECT_EQ(run.Etats[0].Libelle, QStringLiteral("Erreurs de la DSN"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext absent";
    QProcess p;
    // With -layout the text keeps the lines of the page, which the count by line below depends on;
    // the final "-" sends it to standard output.
    p.start(pdftotext, {QStringLiteral("-layout"), run.Etats[0].Etat, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    // One line per message: its type, then its rubric.
    const QRegularExpression ligneMessage(QStringLiteral("^\\s*(Erreur|Avertissement|Information)\\s+S\\d\\d\\."));
    int lignes = 0;
    for (const QString& l : texte.split(u'\n'))
        lignes += ligneMessage.match(l).hasMatch();
    EXPECT_EQ(lignes, montres) << texte.toStdString();
    for (int i = 0; i < montres; ++i) {
        const auto* r = static_cast<TResultatCtrl*>(panel->Adaptateur()->Element(i));
        // Only the first 20 characters are looked for, since a long message may be wrapped in the
        // printed table.
        EXPECT_TRUE(texte.contains(r->Msg().left(20))) << r->Msg().toStdString();
    }
}

// ---- The facade --------------------------------------------------------------------

TEST(MariaDbFacadeFenetreDsn, TheFacadeShowsTheDeclarationWindowAndRunsTheClosing)
{
    TFacadeDsnEssai e;
    ASSERT_TRUE(e.Preparer()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
    TFenetresDsnEcrans ecrans;
    IFenetresDsn::Enregistrer(&ecrans);
    // The registered pointer is to a local object. This guard, declared after it, runs before it
    // is destroyed and puts the test's own windows back.
    const auto retirer = qScopeGuard([&] { IFenetresDsn::Enregistrer(&e.Fenetres); });
    qeltest::MessagesCaptures messages(mrYes);
    const qint64 dsn = e.AjouterDsn(12, QStringLiteral("20240301"));
    QString nom;
    QString classe;
    // AfficherDsn blocks while the window is shown, so the closing is scheduled beforehand. The
    // name and the class are copied here because the window may no longer exist once the call
    // returns.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        nom = w->objectName();
        classe = QString::fromLatin1(w->metaObject()->className());
        w->close();
    });
    int fermetures = 0;
    e.Facade->AfficherDsn(e.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", 12, dsn, [&] { ++fermetures; });
    EXPECT_EQ(nom, QStringLiteral("FenetreDsn_12_%1").arg(dsn));
    EXPECT_EQ(classe, QStringLiteral("TFormDetailDsn"));
    // The callback must have run exactly once by the time the call returns.
    EXPECT_EQ(fermetures, 1);
}

} // namespace

// ---- Pictures ------------------------------------------------------------------------

// The window on a builder declaration, on its contacts node and on an
// employee, light and dark, for whoever looks at them (scripts/screenshots
// sets QEL_CAPTURES to its folder; otherwise they go to a folder of the
// test's own). Each picture must hold more than one colour.
TEST_F(MariaDbFenetreDsn, Captures)
{
    QTemporaryDir images;
    Sql(QStringLiteral("UPDATE DECLARATION_CAISSE SET DC_TYPE_CAISSE = '14' WHERE DSN_ID = %1 ORDER BY DC_ID LIMIT 1")
            .arg(DsnId));
    // Attaches the declaration's results to employees, through the segment and the target id, so
    // that there are messages aimed at employees for the second picture.
    Sql(QStringLiteral(
            "UPDATE RESULTAT_CTRL r JOIN DECLARATION_SALARIE s ON s.DSN_ID = r.DSN_ID SET r.RC_SEGMENT = "
            "'S21.G00.30.001', r.RC_SEGMENT_CDC = 'S21.G00.30.001', r.RC_CIBLE_ID = s.DS_ID WHERE r.DSN_ID = "
            "%1")
            .arg(DsnId));
    const auto capturer = [&](QWidget& Fenetre, const QString& Nom) {
        qeltest::CapturerFenetre(Fenetre, Nom, images.path());
    };
    for (const bool sombre : {false, true}) {
        // The theme is set before the window is created, so that the window is built with its
        // colours.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString theme = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        Fenetre.reset();
        Ouvrir();
        Fenetre->resize(1280, 800);
        // A window that is not yet exposed may not have been painted, and its picture could come
        // out blank.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fenetre.get()));
        Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Contacts));
        capturer(*Fenetre, QStringLiteral("dsn-declaration-contacts") + theme);
        Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Salarie));
        capturer(*Fenetre, QStringLiteral("dsn-declaration-salarie") + theme);
        Fenetre->close();
    }
    // The theme belongs to a shared instance, so it is put back to light for the tests that run
    // after this one.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}
