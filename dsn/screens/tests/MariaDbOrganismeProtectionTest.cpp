// The protection bodies frame on a declaration of the stand-in's builder,
// its organisms and contracts replaced by the test's own: the two groups,
// an addition in each (the declared organism reused or created, the next
// technical adhesion number), a cell stored at once, the deletion of an
// organism's last contract with everything the service takes with it (in
// the bases and in the cache), the recompute of a body's payments only when
// allowed, and a declaration that is not editable.
#include "dsn/screens/frames/FrameOrganismeProtection.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rebuilds a known set of organisms, contracts, declared links and payments before a test, then
// drives the real frame through its actions and grid adapters. A test changes the tables first and
// calls Charger afterwards, so the frame reads the changed rows; results are then read back by
// SQL, from the adapters or from the cache. A test that loads several times drops Frame, Cache and
// Service, in that order, before the next load, since the frame was given the cache to work on.
class MariaDbOrganismeProtection : public qeltest::FenetreDsnEssai
{
protected:
    void SetUp() override
    {
        // The base class prepares the declaration that DsnId names, so the queries below depend on
        // it having run.
        FenetreDsnEssai::SetUp();
        // A fatal assertion in the base SetUp leaves that function alone, not this one. Without
        // this check the SQL below would run with a declaration that may not exist.
        if (HasFatalFailure())
            return;
        // The values the covered staff column may take. The tests use both: an added complementary
        // link is expected with 01, and the cell edit stores 02.
        DefinirListe(TFrameOrganismeProtection::RubriquePersonnelCouvert, QStringLiteral("DSN_EssaiPersCouvert"),
                     {"01", "02"});
        // The establishment of the declaration. Contracts created with this id are the ones the
        // add dialog is expected to offer.
        const QString eta = Valeur(QStringLiteral("SELECT ETA_ID FROM DSN WHERE DSN_ID = %1").arg(DsnId));
        // The builder's organisms of the declaration go, with what hangs
        // from them: the test's own take their place.
        const QString liens = QStringLiteral("SELECT l.DCC_ID FROM DECLARATION_CONTRAT_CAISSE l JOIN "
                                             "DECLARATION_CAISSE c ON c.DC_ID = l.DC_ID WHERE c.DSN_ID = %1")
                                  .arg(DsnId);
        // The text in liens is a subquery, not a list of ids, so it is evaluated again in each
        // statement and the links must still exist here. Aggregated contributions go before their
        // slips because they are found through BC_ID. Affiliations are kept and merely detached,
        // with DCC_ID set to 0.
        Sql(QStringLiteral(
                "DELETE FROM COTISATION_AGREGEE WHERE BC_ID IN (SELECT BC_ID FROM BORDEREAU_COTISATION "
                "WHERE DCC_ID IN (%1)); DELETE FROM BORDEREAU_COTISATION WHERE DCC_ID IN (%1); DELETE FROM "
                "COTISATION_PROPORTIONNELLE WHERE DCC_ID IN (%1); DELETE FROM COTISATION_ETABLISSEMENT WHERE "
                "DCC_ID IN (%1); UPDATE AFFILIATION_PREV SET DCC_ID = 0 WHERE DCC_ID IN (%1)")
                .arg(liens));
        // Children go before parents again: components are found through the payments, and
        // payments and links through the declared organisms. The last two deletes have no filter
        // and empty CONTRAT_CAISSE and CAISSE completely, so that the tests can look organisms up
        // by label and contracts by reference without meeting others.
        Sql(QStringLiteral(
                "DELETE FROM COMPOSANT_VERSEMENT WHERE VO_ID IN (SELECT o.VO_ID FROM VERSEMENT_OPS o JOIN "
                "DECLARATION_CAISSE c ON c.DC_ID = o.DC_ID WHERE c.DSN_ID = %1); DELETE o FROM VERSEMENT_OPS "
                "o JOIN DECLARATION_CAISSE c ON c.DC_ID = o.DC_ID WHERE c.DSN_ID = %1; DELETE l FROM "
                "DECLARATION_CONTRAT_CAISSE l JOIN DECLARATION_CAISSE c ON c.DC_ID = l.DC_ID WHERE "
                "c.DSN_ID = %1; DELETE FROM DECLARATION_CAISSE WHERE DSN_ID = %1; DELETE FROM "
                "CONTRAT_CAISSE; DELETE FROM CAISSE")
                .arg(DsnId));
        // The client file: a provident body (two contracts here, one
        // elsewhere), AGIRC-ARRCO, a complementary body, another provident
        // body never declared, URSSAF.
        Sql(QStringLiteral(
            "INSERT INTO CAISSE (CAI_LIBELLE, CAI_OPS_ID, CAI_TYPE_CAISSE, CAI_DELEGATAIRE) VALUES ('Prévoyance', "
            "'P0001', '06', ''), ('Agirc-Arrco', 'A0001', '01', ''), ('Complémentaire', 'C0001', '09', 'Gestion "
            "déléguée'), ('Mutuelle', 'M0001', '04', 'Délégataire M'), ('Urssaf', 'U0001', '14', '')"));
        // PREV-2 is left out of the declaration below, which makes it the contract to add to an
        // organism already declared.
        Contrat(QStringLiteral("Prévoyance"), eta, QStringLiteral("PREV-1"), QStringLiteral("Prév. cadres"));
        Contrat(QStringLiteral("Prévoyance"), eta, QStringLiteral("PREV-2"), QStringLiteral("Prév. tous"));
        // Attached to another establishment, this contract must not be offered: the lists expected
        // from the add dialog hold PREV-2 and MU-1 but not PREV-X.
        Contrat(QStringLiteral("Prévoyance"), QStringLiteral("999999"), QStringLiteral("PREV-X"),
                QStringLiteral("Ailleurs"));
        Contrat(QStringLiteral("Agirc-Arrco"), eta, QStringLiteral("AA-1"), QStringLiteral("Retraite"));
        Contrat(QStringLiteral("Agirc-Arrco"), eta, QStringLiteral("AA-2"), QStringLiteral("Retraite bis"));
        Contrat(QStringLiteral("Complémentaire"), eta, QStringLiteral("RC-1"), QStringLiteral("Cadres"));
        Contrat(QStringLiteral("Complémentaire"), eta, QStringLiteral("RC-2"), QStringLiteral("Non cadres"));
        // The one complementary contract left undeclared. Once it is added, that group has nothing
        // more to offer.
        Contrat(QStringLiteral("Complémentaire"), eta, QStringLiteral("RC-3"), QStringLiteral("Tous"));
        // Its organism is not declared either, so adding this contract has to create the declared
        // organism as well.
        Contrat(QStringLiteral("Mutuelle"), eta, QStringLiteral("MU-1"), QStringLiteral("Santé"));
        Contrat(QStringLiteral("Urssaf"), eta, QStringLiteral("U-1"), QStringLiteral("Urssaf"));
        // The declaration: the provident body with one contract,
        // AGIRC-ARRCO and the complementary body with two each, URSSAF.
        Declarer(QStringLiteral("Prévoyance"), {{"PREV-1", ""}});
        Declarer(QStringLiteral("Agirc-Arrco"), {{"AA-1", ""}, {"AA-2", ""}});
        // Technical numbers 1 and 3 leave a gap on purpose, so that numbering by highest plus one
        // can be told from numbering by count or by first free number.
        Declarer(QStringLiteral("Complémentaire"), {{"RC-1", "1"}, {"RC-2", "3"}});
        Declarer(QStringLiteral("Urssaf"), {{"U-1", ""}});
        // Each declared body has one payment.
        Sql(QStringLiteral(
                "INSERT INTO VERSEMENT_OPS (DC_ID, VO_R_MONTANT_CALC, VO_B_EXCLURE) SELECT DC_ID, 10, 0 FROM "
                "DECLARATION_CAISSE WHERE DSN_ID = %1")
                .arg(DsnId));
    }
    void TearDown() override
    {
        // The frame was loaded with references to the cache and the declaration, so it is
        // destroyed before the base class takes its own objects down. The destructor of the
        // fixture would come too late, as it runs after TearDown.
        Frame.reset();
        FenetreDsnEssai::TearDown();
    }

    // Finds the organism by its label, so the organism must be inserted first; an unknown label
    // inserts no row and raises no error. Entity and population code derive from the reference,
    // MU-1 giving ENT-MU-1 and POP-MU-1, which lets the add test recognise a copied value by its
    // text.
    void Contrat(const QString& Caisse, const QString& Eta, const QString& Reference, const QString& Libelle)
    {
        Sql(QStringLiteral("INSERT INTO CONTRAT_CAISSE (CAI_ID, ETA_ID, CC_REFERENCE, CC_LIBELLE, CC_ENTITE, "
                           "CC_PERIODICITE_PAIMENT, CC_TYPE_POP) SELECT CAI_ID, %1, '%2', '%3', 'ENT-%2', '01', "
                           "'POP-%2' FROM CAISSE WHERE CAI_LIBELLE = '%4'")
                .arg(Eta, Reference, Libelle, Caisse));
    }
    // Copies the organism into the declaration, then makes one link for each pair of contract
    // reference and technical number. The rows are produced by INSERT ... SELECT, so a reference
    // that does not belong to the organism adds nothing. The order of the calls matters, since the
    // tests expect the grid lines in that same order.
    void Declarer(const QString& Caisse, std::initializer_list<std::pair<const char*, const char*>> Liens)
    {
        Sql(QStringLiteral("INSERT INTO DECLARATION_CAISSE (CAI_ID, DSN_ID, DC_LIBELLE, DC_OPS_ID, DC_TYPE_CAISSE, "
                           "DC_DELEGATAIRE) SELECT CAI_ID, %1, CAI_LIBELLE, CAI_OPS_ID, CAI_TYPE_CAISSE, "
                           "CAI_DELEGATAIRE FROM CAISSE WHERE CAI_LIBELLE = '%2'")
                .arg(DsnId)
                .arg(Caisse));
        // The first arg call fills %1, and the second then gives its two values to %2 and %3, the
        // lowest markers left, whatever their order in the text.
        for (const auto& [reference, idTech] : Liens)
            Sql(QStringLiteral("INSERT INTO DECLARATION_CONTRAT_CAISSE (CC_ID, DC_ID, DCC_REFERENCE, DCC_ID_TECH, "
                               "DCC_OLDLIBELLE, DCC_PERSONNEL_COUVERT) SELECT cc.CC_ID, dc.DC_ID, cc.CC_REFERENCE, "
                               "'%3', cc.CC_LIBELLE, '' FROM CONTRAT_CAISSE cc JOIN DECLARATION_CAISSE dc ON "
                               "dc.CAI_ID = cc.CAI_ID AND dc.DSN_ID = %1 WHERE cc.CC_REFERENCE = '%2'")
                    .arg(DsnId)
                    .arg(QString::fromUtf8(reference), QString::fromUtf8(idTech)));
    }
    // Id of the declaration's link with this contract reference, as text. It is empty once the
    // link is gone, and the recompute test uses that both to check a deletion and to know when to
    // put the link back.
    QString Lien(const QString& Reference)
    {
        return Valeur(QStringLiteral("SELECT l.DCC_ID FROM DECLARATION_CONTRAT_CAISSE l JOIN DECLARATION_CAISSE c ON "
                                     "c.DC_ID = l.DC_ID WHERE c.DSN_ID = %1 AND l.DCC_REFERENCE = '%2'")
                          .arg(DsnId)
                          .arg(Reference));
    }
    // Id of the declared organism, not of the client file's organism: this is the DC_ID that links
    // and payments carry.
    QString Organisme(const QString& Libelle)
    {
        return Valeur(QStringLiteral("SELECT DC_ID FROM DECLARATION_CAISSE WHERE DSN_ID = %1 AND DC_LIBELLE = '%2'")
                          .arg(DsnId)
                          .arg(Libelle));
    }

    // Connects, reads the declaration again and builds a new frame on it. Calcul is handed to
    // ChargerFrame and decides whether a deletion may recompute the organism's payments. The
    // reference returned is valid until Frame is reset or Charger is called again.
    TFrameOrganismeProtection& Charger(bool Calcul = false)
    {
        Connecter();
        Dsn = Service->RecupDsnDossier(DsnId);
        Frame = std::make_unique<TFrameOrganismeProtection>();
        Frame->ChargerFrame(*Cache, *Dsn, Calcul);
        // Shown, so that the frame is laid out and can serve as a live window for the dialogs and
        // the captures.
        Frame->show();
        return *Frame;
    }
    // Texts of one column from the first line to the last. Comparing the whole list checks the
    // number of lines and their order along with the values.
    static QStringList Colonne(const TAdaptateurListeEntites& A, int Col)
    {
        QStringList textes;
        for (int l = 0; l < A.Count(); ++l)
            textes << A.Valeur(l, Col).toString();
        return textes;
    }
    // Finds an action by object name. The names end in OP or OC, which is how the helpers and the
    // test tables pick a group.
    QAction* Action(const QString& Nom) const { return Frame->findChild<QAction*>(Nom); }
    // Runs the group's "Ajouter", choosing the line whose text holds
    // Choisir (none: the dialog cancelled); the lines offered are returned.
    QStringList Ajouter(const QString& Groupe, const QString& Choisir)
    {
        QStringList proposees;
        // Queued before the action is triggered, because trigger does not return while the modal
        // dialog is open; the timer fires inside the dialog's own event loop. Capturing proposees
        // by reference relies on that dialog opening, so the case where the group has nothing to
        // offer triggers its action directly.
        QTimer::singleShot(0, [&proposees, Choisir] {
            auto* choix = qobject_cast<TFormChoixListe*>(QApplication::activeModalWidget());
            ASSERT_NE(choix, nullptr);
            EXPECT_EQ(choix->windowTitle(), QStringLiteral("Sélectionner"));
            QAbstractItemModel* m = choix->Grille()->model();
            bool choisie = false;
            for (int l = 0; l < m->rowCount(); ++l) {
                const QString texte = m->index(l, 1).data().toString();
                // The grid's model carries its heading as an ordinary row, which is not an offer
                // and must stay out of the returned list.
                if (texte == QStringLiteral("Libellé"))
                    continue;
                proposees << texte;
                // The walk goes on after a match, so that the returned list holds the complete
                // offer and not just the lines up to the chosen one.
                if (!Choisir.isEmpty() && texte.contains(Choisir)) {
                    choix->Grille()->setCurrentIndex(m->index(l, 1));
                    choisie = true;
                }
            }
            // One of the two branches must close the dialog, otherwise trigger would not come
            // back. A text that matches no line therefore ends as a cancel, and the caller sees
            // that nothing was added.
            if (choisie)
                choix->ButtonOk()->click();
            else
                choix->reject();
        });
        Action(QStringLiteral("MenuItemAjouter") + Groupe)->trigger();
        return proposees;
    }

    // Owned by the fixture so that the helpers can reach it after Charger has returned; null until
    // the first load and after a reset.
    std::unique_ptr<TFrameOrganismeProtection> Frame;
};

// Types 06 and 01 land in the first grid and 09 in the second, while type 14 appears in neither. A
// line stands for a link, not for an organism, which is why Agirc-Arrco and its delegate-bearing
// counterpart are listed twice.
TEST_F(MariaDbOrganismeProtection, GroupsSplitByOrganismTypeUrssafInNeither)
{
    TFrameOrganismeProtection& f = Charger();
    const TAdaptateurListeEntites& op = *f.AdaptateurOP();
    const TAdaptateurListeEntites& oc = *f.AdaptateurOC();
    EXPECT_EQ(
        Colonne(op, 0),
        (QStringList{QStringLiteral("Prévoyance"), QStringLiteral("Agirc-Arrco"), QStringLiteral("Agirc-Arrco")}));
    EXPECT_EQ(Colonne(op, 2), (QStringList{"PREV-1", "AA-1", "AA-2"}));
    EXPECT_EQ(Colonne(oc, 1), (QStringList{QStringLiteral("Cadres"), QStringLiteral("Non cadres")}));
    // The delegate belongs to the organism, so both of its contracts show the same text.
    EXPECT_EQ(Colonne(oc, 4), (QStringList{QStringLiteral("Gestion déléguée"), QStringLiteral("Gestion déléguée")}));
    // Headers and alignment: the complementary grid centred, the other left.
    struct Cas
    {
        const TAdaptateurListeEntites* A;
        int Col;
        const char* Entete;
        Qt::Alignment Alignement;
    };
    const Cas cas[] = {
        {&op, 0, "Libellé", Qt::AlignLeft | Qt::AlignVCenter},
        {&op, 1, "Identifiant", Qt::AlignLeft | Qt::AlignVCenter},
        {&op, 2, "Référence", Qt::AlignLeft | Qt::AlignVCenter},
        {&oc, 0, "Caisse", Qt::AlignCenter},
        {&oc, 1, "Contrat", Qt::AlignCenter},
        {&oc, 5, "Personnel couvert", Qt::AlignCenter},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Entete);
        EXPECT_EQ(c.A->headerData(c.Col, Qt::Horizontal).toString(), QString::fromUtf8(c.Entete));
        // The alignment is read on the first data line, so both grids must have at least one line
        // at this point.
        EXPECT_EQ(c.A->data(c.A->index(0, c.Col), Qt::TextAlignmentRole).value<Qt::Alignment>(), c.Alignement);
    }

    // Only URSSAF declared: two empty grids, nothing to delete.
    Frame.reset();
    // The frame is already gone here. A new cache is needed because the rows are about to be
    // changed behind its back by direct SQL.
    Cache.reset();
    Service.reset();
    Sql(QStringLiteral("DELETE FROM DECLARATION_CAISSE WHERE DSN_ID = %1 AND DC_TYPE_CAISSE <> '14'").arg(DsnId));
    TFrameOrganismeProtection& vide = Charger();
    EXPECT_EQ(vide.AdaptateurOP()->Count(), 0);
    EXPECT_EQ(vide.AdaptateurOC()->Count(), 0);
    // Deleting needs a line to act on, while adding stays possible on an empty grid, as the last
    // check of this test shows.
    EXPECT_FALSE(Action(QStringLiteral("MenuItemSupprimerOP"))->isEnabled());
    EXPECT_FALSE(Action(QStringLiteral("MenuItemSupprimerOC"))->isEnabled());
    EXPECT_TRUE(Action(QStringLiteral("MenuItemAjouterOC"))->isEnabled());
}

// Runs four additions on the same data, undoing each at the end of its turn. A turn checks the
// offer, the number of declared organisms, the grid, the stored row, the offer that remains and
// finally the cache.
TEST_F(MariaDbOrganismeProtection, AddOffersTheGroupsUndeclaredContractsAndCopiesOne)
{
    struct Cas
    {
        const char* Nom;
        const char* Groupe;
        // Technical number given to RC-2 before loading; RC-1 keeps 1. It has no bearing on the
        // provident cases, whose links take no number.
        const char* IdTechAvant;
        QStringList Proposees;
        const char* Choisie;
        const char* Organisme;
        // How many declared organisms bear the label beforehand: 1 means the addition must reuse
        // it, 0 that it must create it. Afterwards the count has to be 1 in both situations.
        int OrganismesAvant;
        // Number expected on the new link. With 1 and 3 in place the answer is 4, where counting
        // the links would give 3 and filling the gap would give 2.
        const char* IdTech;
        const char* PersonnelCouvert;
        // Label expected on the link. It is copied from the contract for the complementary group
        // and stays empty for the other.
        const char* Libelle;
    };
    const Cas cas[] = {
        // The provident body is declared: reused.
        {"reutilise",
         "OP",
         "",
         {QStringLiteral("Prévoyance PREV-2"), QStringLiteral("Mutuelle MU-1")},
         "PREV-2",
         "Prévoyance",
         1,
         "",
         "",
         ""},
        // Its first contract: the declared organism is made first.
        {"cree",
         "OP",
         "",
         {QStringLiteral("Prévoyance PREV-2"), QStringLiteral("Mutuelle MU-1")},
         "MU-1",
         "Mutuelle",
         0,
         "",
         "",
         ""},
        // Links 1 and 3: the next is 4; links 1 and 2: 3.
        {"complementaire-4",
         "OC",
         "3",
         {QStringLiteral("Complémentaire RC-3 Tous")},
         "RC-3",
         "Complémentaire",
         1,
         "4",
         "01",
         "Tous"},
        {"complementaire-3",
         "OC",
         "2",
         {QStringLiteral("Complémentaire RC-3 Tous")},
         "RC-3",
         "Complémentaire",
         1,
         "3",
         "01",
         "Tous"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Frame.reset();
        Cache.reset();
        Service.reset();
        // Written before Charger, so that the frame numbers the new link from this value.
        Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT_CAISSE SET DCC_ID_TECH = '%1' WHERE DCC_REFERENCE = 'RC-2'")
                .arg(QString::fromUtf8(c.IdTechAvant)));
        // Kept as text because it runs twice, before and after the addition.
        const QString compter = QStringLiteral("SELECT COUNT(*) FROM DECLARATION_CAISSE WHERE DSN_ID = %1 AND "
                                               "DC_LIBELLE = '%2'")
                                    .arg(DsnId)
                                    .arg(QString::fromUtf8(c.Organisme));
        ASSERT_EQ(Valeur(compter).toInt(), c.OrganismesAvant);
        TFrameOrganismeProtection& f = Charger();
        TAdaptateurListeEntites& a =
            QLatin1String(c.Groupe) == QLatin1String("OC") ? *f.AdaptateurOC() : *f.AdaptateurOP();
        const int avant = a.Count();
        // Compares the complete offer in order, so a contract already declared or one from the
        // other group would fail here too.
        EXPECT_EQ(Ajouter(QString::fromLatin1(c.Groupe), QString::fromUtf8(c.Choisie)), c.Proposees);
        EXPECT_EQ(Valeur(compter).toInt(), 1);
        ASSERT_EQ(a.Count(), avant + 1);
        // The new line comes last, even for PREV-2, whose organism already has its other contract
        // on the first line.
        EXPECT_EQ(Colonne(a, a.IndexColonne(QStringLiteral("Reference"))).last(), QString::fromUtf8(c.Choisie));
        // Sql gives one text per row with the columns joined by a bar. The last column compares
        // the link's contract id with that of the client file and reads 1 when the link points to
        // the right contract.
        const QStringList stocke =
            Sql(QStringLiteral("SELECT l.DCC_ID_TECH, l.DCC_PERSONNEL_COUVERT, l.DCC_OLDLIBELLE, l.DCC_ENTITE, "
                               "l.DCC_TYPE_POP, c.DC_LIBELLE, c.DC_OPS_ID, l.CC_ID = cc.CC_ID FROM "
                               "DECLARATION_CONTRAT_CAISSE l JOIN DECLARATION_CAISSE c ON c.DC_ID = l.DC_ID JOIN "
                               "CONTRAT_CAISSE cc ON cc.CC_REFERENCE = l.DCC_REFERENCE WHERE c.DSN_ID = %1 AND "
                               "l.DCC_REFERENCE = '%2'")
                    .arg(DsnId)
                    .arg(QString::fromUtf8(c.Choisie)));
        ASSERT_EQ(stocke.size(), 1);
        const QString choisie = QString::fromUtf8(c.Choisie);
        // The split keeps empty parts, so the positions hold even when the first three columns are
        // empty. For MU-1 the parts are three empty texts, ENT-MU-1, POP-MU-1, Mutuelle, M0001 and
        // 1.
        EXPECT_EQ(stocke.first().split(u'|'),
                  (QStringList{QString::fromUtf8(c.IdTech), QString::fromUtf8(c.PersonnelCouvert),
                               QString::fromUtf8(c.Libelle), QStringLiteral("ENT-") + choisie,
                               QStringLiteral("POP-") + choisie, QString::fromUtf8(c.Organisme),
                               Valeur(QStringLiteral("SELECT CAI_OPS_ID FROM CAISSE WHERE CAI_LIBELLE = '%1'")
                                          .arg(QString::fromUtf8(c.Organisme))),
                               QStringLiteral("1")}));
        // Nothing offered twice.
        QStringList reste = c.Proposees;
        // What should still be offered: after PREV-2 only Mutuelle MU-1 remains, and after RC-3
        // nothing does.
        reste.removeIf([&](const QString& L) { return L.contains(choisie); });
        if (reste.isEmpty()) {
            // Cleared first, because the comparison below is with the whole list of messages.
            Messages.Effacer();
            Action(QStringLiteral("MenuItemAjouter") + QString::fromLatin1(c.Groupe))->trigger();
            EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("La liste est vide !")});
        } else {
            // An empty choice cancels the dialog, so this second look at the offer adds nothing.
            EXPECT_EQ(Ajouter(QString::fromLatin1(c.Groupe), QString()), reste);
        }
        // The cache holds what was stored.
        EXPECT_TRUE(Cache->GetDeclarationsContratsCaisses(DsnId).Any(
            [&](const TDeclarationContratCaisse& L) { return L.Reference() == choisie && L.Id() != 0; }));
        // Brings the tables back to the starting point of the next case. The Mutuelle organism has
        // to go with its link, or a later case would start with one declared organism too many;
        // Prévoyance stays, as SetUp declared it.
        Sql(QStringLiteral("DELETE l FROM DECLARATION_CONTRAT_CAISSE l JOIN DECLARATION_CAISSE c ON c.DC_ID = "
                           "l.DC_ID WHERE c.DSN_ID = %1 AND l.DCC_REFERENCE = '%2'; DELETE FROM DECLARATION_CAISSE "
                           "WHERE DSN_ID = %1 AND DC_LIBELLE = 'Mutuelle'")
                .arg(DsnId)
                .arg(choisie));
    }
}

// Writes through the adapter as a grid editor would, then reads the column in the base with no
// validation in between. The first three cases touch the link itself, the fourth its organism.
TEST_F(MariaDbOrganismeProtection, CellEditIsStoredAtOnce)
{
    TFrameOrganismeProtection& f = Charger();
    struct Cas
    {
        bool Complementaire;
        int Ligne;
        // Name of the bound member, turned into a column by IndexColonne so that the test does not
        // depend on the column order.
        const char* Membre;
        const char* Valeur;
        // Reads the stored value from the id of the link. For the organism's identifier it goes
        // through the link to the declared organism, since that is where the value is kept.
        const char* Requete;
    };
    const Cas cas[] = {
        {true, 0, "Reference", "RC-1 bis", "SELECT DCC_REFERENCE FROM DECLARATION_CONTRAT_CAISSE WHERE DCC_ID = %1"},
        {true, 1, "PersonnelCouvert", "02",
         "SELECT DCC_PERSONNEL_COUVERT FROM DECLARATION_CONTRAT_CAISSE WHERE DCC_ID = %1"},
        {true, 0, "LibelleDeclCtCaisse", "Cadres dirigeants",
         "SELECT DCC_OLDLIBELLE FROM DECLARATION_CONTRAT_CAISSE WHERE DCC_ID = %1"},
        {false, 2, "OpsId", "A0002",
         "SELECT c.DC_OPS_ID FROM DECLARATION_CAISSE c JOIN DECLARATION_CONTRAT_CAISSE l ON l.DC_ID = c.DC_ID WHERE "
         "l.DCC_ID = %1"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Membre);
        TAdaptateurListeEntites& a = c.Complementaire ? *f.AdaptateurOC() : *f.AdaptateurOP();
        // The id comes from the line's own object, so the query checks the row that was really
        // edited, whatever the order of the lines.
        const qint64 lien = a.LigneDe<TBindableDeclCtCaisse>(c.Ligne)->DeclCtCaisseId();
        ASSERT_TRUE(a.setData(a.index(c.Ligne, a.IndexColonne(QString::fromLatin1(c.Membre))),
                              QString::fromUtf8(c.Valeur), Qt::EditRole));
        // Stored before any post.
        EXPECT_EQ(Valeur(QString::fromLatin1(c.Requete).arg(lien)), QString::fromUtf8(c.Valeur));
    }
    // The organism is shared: its other contract's row shows the new value.
    EXPECT_EQ(Colonne(*f.AdaptateurOP(), 1), (QStringList{"P0001", "A0002", "A0002"}));
}

// PREV-1 is the only link of its organism, so its deletion must also remove the declared organism.
// The same rows are planted under AA-1 as a witness, to show that the deletion goes no further
// than the link and organism concerned.
TEST_F(MariaDbOrganismeProtection, DeletingAnOrganismsLastLinkTakesEverythingNamingIt)
{
    const QString lien = Lien(QStringLiteral("PREV-1"));
    const QString organisme = Organisme(QStringLiteral("Prévoyance"));
    const QString autreLien = Lien(QStringLiteral("AA-1"));
    // Any existing base of the declaration will do, as the contributions need one to hang from.
    const QString base = Valeur(QStringLiteral("SELECT MIN(b.BA_ID) FROM BASE_ASSUJETTIE b JOIN VERSEMENT v ON "
                                               "v.VER_ID = b.VER_ID WHERE v.DSN_ID = %1")
                                    .arg(DsnId));
    const QString deco =
        Valeur(QStringLiteral("SELECT MIN(DECO_ID) FROM DECLARATION_CONTRAT WHERE DSN_ID = %1").arg(DsnId));
    // Gives both links an affiliation, a contribution, a slip and an aggregated contribution. The
    // aggregated one holds no link id and takes the BC_ID of the slip inserted just before it, so
    // the order of the statements counts.
    for (const QString& l : {lien, autreLien})
        Sql(QStringLiteral("INSERT INTO AFFILIATION_PREV (DCC_ID, DECO_ID, AP_ID_TECH) VALUES (%1, %2, '1'); INSERT "
                           "INTO COTISATION_PROPORTIONNELLE (BA_ID, DCC_ID, CP_CODE, CP_R_COT_MONTANT_CALC, "
                           "CP_B_EXCLURE) VALUES (%3, %1, '045', 12.5, 0); INSERT INTO BORDEREAU_COTISATION (DCC_ID, "
                           "BC_DATE_DEB_RATT, BC_DATE_FIN_RATT) VALUES (%1, '20240301', '20240331'); INSERT INTO "
                           "COTISATION_AGREGEE (BC_ID, COAG_CODE, COAG_R_COT_MONTANT_CALC) SELECT BC_ID, '100', 50 "
                           "FROM BORDEREAU_COTISATION WHERE DCC_ID = %1")
                .arg(l, deco, base));
    // The component hangs from the payment that SetUp made for the organism, two levels below what
    // the user deletes.
    Sql(QStringLiteral("INSERT INTO COMPOSANT_VERSEMENT (VO_ID, CV_R_MONTANT_CALC) SELECT VO_ID, 5 FROM VERSEMENT_OPS "
                       "WHERE DC_ID = %1")
            .arg(organisme));
    TFrameOrganismeProtection& f = Charger(true);
    // The lists a screen may have read before.
    Cache->GetAffiliationsPrevs(DsnId);
    Cache->GetCotisationsProportionnelles(DsnId);
    Cache->GetBordereauxCotisations(DsnId);
    Cache->GetCotisationsAgregees(DsnId);
    Cache->GetVersementsOps(DsnId);
    // Counts that must all fall to 0, with %1 for the link and %2 for the organism. Components and
    // aggregated contributions name neither, so they are counted as orphans, rows whose payment or
    // slip no longer exists.
    const QStringList lignes = {
        QStringLiteral("SELECT COUNT(*) FROM DECLARATION_CONTRAT_CAISSE WHERE DCC_ID = %1 OR DC_ID = %2"),
        QStringLiteral("SELECT COUNT(*) FROM DECLARATION_CAISSE WHERE DC_ID = %2"),
        QStringLiteral("SELECT COUNT(*) FROM VERSEMENT_OPS WHERE DC_ID = %2"),
        QStringLiteral("SELECT COUNT(*) FROM COMPOSANT_VERSEMENT cv WHERE NOT EXISTS (SELECT 1 FROM VERSEMENT_OPS o "
                       "WHERE o.VO_ID = cv.VO_ID)"),
        QStringLiteral("SELECT COUNT(*) FROM AFFILIATION_PREV WHERE DCC_ID = %1"),
        QStringLiteral("SELECT COUNT(*) FROM COTISATION_PROPORTIONNELLE WHERE DCC_ID = %1"),
        QStringLiteral("SELECT COUNT(*) FROM BORDEREAU_COTISATION WHERE DCC_ID = %1"),
        QStringLiteral("SELECT COUNT(*) FROM COTISATION_AGREGEE a WHERE NOT EXISTS (SELECT 1 FROM "
                       "BORDEREAU_COTISATION b WHERE b.BC_ID = a.BC_ID)"),
    };
    // The provident body's payment has its component; the rows exist.
    const auto requete = [&](const QString& R) {
        // Uses replace and not arg, because some of the queries contain %2 alone: arg would give
        // its first value, the link, to the lowest marker present and so put it in the organism's
        // place.
        return QString(R).replace(QStringLiteral("%1"), lien).replace(QStringLiteral("%2"), organisme);
    };
    // Shows that there is something to delete; without it a count of 0 at the end could simply
    // mean that the rows had not been inserted.
    EXPECT_EQ(Valeur(requete(lignes[2])), QStringLiteral("1"));
    EXPECT_EQ(Valeur(requete(lignes[5])), QStringLiteral("1"));
    const QString autres = QStringLiteral("SELECT (SELECT COUNT(*) FROM AFFILIATION_PREV WHERE DCC_ID = %1), (SELECT "
                                          "COUNT(*) FROM COTISATION_PROPORTIONNELLE WHERE DCC_ID = %1), (SELECT "
                                          "COUNT(*) FROM BORDEREAU_COTISATION WHERE DCC_ID = %1)")
                               .arg(autreLien);
    // Taken before the deletion and compared afterwards, so the witness does not rely on fixed
    // counts.
    const QString autresAvant = Sql(autres).join(u'|');

    TAdaptateurListeEntites& op = *f.AdaptateurOP();
    // Makes sure the first line is PREV-1 before it is selected, as the action works on the
    // current line.
    ASSERT_EQ(op.LigneDe<TBindableDeclCtCaisse>(0)->DeclCtCaisseId(), lien.toLongLong());
    op.SetItemIndex(0);
    // Answered no: nothing goes.
    Messages.Repondre(mrNo);
    Action(QStringLiteral("MenuItemSupprimerOP"))->trigger();
    EXPECT_EQ(Valeur(requete(lignes[1])), QStringLiteral("1"));
    EXPECT_EQ(op.Count(), 3);
    Messages.Repondre(mrYes);
    // Drops the question asked during the refused attempt, so that the first message read below
    // belongs to the accepted one.
    Messages.Effacer();
    Action(QStringLiteral("MenuItemSupprimerOP"))->trigger();
    ASSERT_FALSE(Messages.Messages.isEmpty());
    EXPECT_EQ(Messages.Messages.first(), TFrameOrganismeProtection::QuestionSuppression);
    for (const QString& r : lignes)
        EXPECT_EQ(Valeur(requete(r)), QStringLiteral("0")) << r.toStdString();
    // The other organism's rows stay.
    EXPECT_EQ(Sql(autres).join(u'|'), autresAvant);
    EXPECT_EQ(Colonne(op, 2), (QStringList{"AA-1", "AA-2"}));

    // The cache lost them too.
    const qint64 idLien = lien.toLongLong();
    const qint64 idOrganisme = organisme.toLongLong();
    EXPECT_FALSE(
        Cache->GetDeclarationsCaisses(DsnId).Any([&](const TDeclarationCaisse& C) { return C.Id() == idOrganisme; }));
    EXPECT_FALSE(Cache->GetDeclarationsContratsCaisses(DsnId).Any(
        [&](const TDeclarationContratCaisse& L) { return L.Id() == idLien; }));
    EXPECT_FALSE(Cache->GetAffiliationsPrevs(DsnId).Any(
        [&](const TAffiliationPrev& A) { return A.DeclarationContratCaisseId() == idLien; }));
    EXPECT_FALSE(Cache->GetCotisationsProportionnelles(DsnId).Any(
        [&](const TCotisationProportionnelle& C) { return C.DeclarationContratCaisseId() == idLien; }));
    EXPECT_FALSE(Cache->GetBordereauxCotisations(DsnId).Any(
        [&](const TBordereauCotisation& B) { return B.DeclarationContratCaisseId() == idLien; }));
    EXPECT_FALSE(Cache->GetVersementsOps(DsnId).Any(
        [&](const TVersementOps& V) { return V.DeclarationCaisseId() == idOrganisme; }));
    // Aggregated contributions know only their slip, so the cache is checked through the ids of
    // the slips it still holds: one that names any other slip was left behind.
    QSet<qint64> bordereaux;
    for (const auto& b : Cache->GetBordereauxCotisations(DsnId))
        bordereaux.insert(b->Id());
    EXPECT_TRUE(Cache->GetCotisationsAgregees(DsnId).All(
        [&](const TCotisationAgregee& C) { return bordereaux.contains(C.BordereauCotisationId()); }));
    // The other organism's affiliation and contribution are still there.
    EXPECT_TRUE(Cache->GetAffiliationsPrevs(DsnId).Any(
        [&](const TAffiliationPrev& A) { return A.DeclarationContratCaisseId() == autreLien.toLongLong(); }));
}

// Deletes the second of two links in both groups, with and without permission to compute. The
// organism must survive with its remaining link, and its payment must change only when Calcul is
// true.
TEST_F(MariaDbOrganismeProtection, DeletingOneOfTwoLinksRecomputesOnlyWhenAllowed)
{
    const QString base = Valeur(QStringLiteral("SELECT MIN(b.BA_ID) FROM BASE_ASSUJETTIE b JOIN VERSEMENT v ON "
                                               "v.VER_ID = b.VER_ID WHERE v.DSN_ID = %1")
                                    .arg(DsnId));
    // The contributions below hang from this base, so its exclusion flag is set here and the
    // expected total does not depend on how the builder left it.
    Sql(QStringLiteral("UPDATE BASE_ASSUJETTIE SET BA_B_EXCLURE = 0 WHERE BA_ID = %1").arg(base));
    // The contributions of the link that stays: 40.25 + 83.20.
    for (const char* reference : {"AA-1", "RC-1"})
        Sql(QStringLiteral("INSERT INTO COTISATION_PROPORTIONNELLE (BA_ID, DCC_ID, CP_CODE, CP_R_COT_MONTANT_CALC, "
                           "CP_R_COT_MONTANT_SAISI, CP_B_EXCLURE) VALUES (%1, %2, '045', 40.25, NULL, 0), (%1, %2, "
                           "'076', 99, 83.2, 0)")
                .arg(base, Lien(QString::fromLatin1(reference))));
    struct Cas
    {
        const char* Organisme;
        bool Complementaire;
        // Line of the link to delete. In the first grid PREV-1 and AA-1 come before AA-2, hence 2;
        // in the second RC-1 comes before RC-2, hence 1.
        int Ligne;
        const char* Supprime;
        bool Calcul;
        // The entered amount takes precedence over the computed one: 40.25 has no entered amount
        // and counts as it is, while 99 gives way to 83.20, for a total of 123.45 and not 139.25.
        // Without permission the planted 987654 must remain.
        const char* Attendu;
    };
    const Cas cas[] = {
        {"Agirc-Arrco", false, 2, "AA-2", true, "123.45"},
        {"Agirc-Arrco", false, 2, "AA-2", false, "987654.00"},
        {"Complémentaire", true, 1, "RC-2", true, "123.45"},
        {"Complémentaire", true, 1, "RC-2", false, "987654.00"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.Organisme) + (c.Calcul ? " calcul" : " sans calcul"));
        Frame.reset();
        Cache.reset();
        Service.reset();
        // The link deleted by the previous case comes back.
        if (Lien(QString::fromLatin1(c.Supprime)).isEmpty())
            Sql(QStringLiteral("INSERT INTO DECLARATION_CONTRAT_CAISSE (CC_ID, DC_ID, DCC_REFERENCE, DCC_ID_TECH) "
                               "SELECT cc.CC_ID, dc.DC_ID, cc.CC_REFERENCE, '3' FROM CONTRAT_CAISSE cc JOIN "
                               "DECLARATION_CAISSE dc ON dc.CAI_ID = cc.CAI_ID AND dc.DSN_ID = %1 WHERE "
                               "cc.CC_REFERENCE = '%2'")
                    .arg(DsnId)
                    .arg(QString::fromLatin1(c.Supprime)));
        const QString organisme = Organisme(QString::fromUtf8(c.Organisme));
        // Plants an amount that no computation here can produce, on every payment of the
        // declaration. A changed value then proves a recompute, for this organism as well as for
        // the others.
        Sql(QStringLiteral("UPDATE VERSEMENT_OPS o JOIN DECLARATION_CAISSE c ON c.DC_ID = o.DC_ID SET "
                           "o.VO_R_MONTANT_CALC = 987654 WHERE c.DSN_ID = %1")
                .arg(DsnId));
        TFrameOrganismeProtection& f = Charger(c.Calcul);
        TAdaptateurListeEntites& a = c.Complementaire ? *f.AdaptateurOC() : *f.AdaptateurOP();
        // A link put back gets a new row, so its place in the grid is checked before the deletion
        // relies on it.
        ASSERT_EQ(Colonne(a, a.IndexColonne(QStringLiteral("Reference"))).value(c.Ligne),
                  QString::fromLatin1(c.Supprime));
        a.SetItemIndex(c.Ligne);
        Action(QStringLiteral("MenuItemSupprimer") + (c.Complementaire ? "OC" : "OP"))->trigger();
        EXPECT_TRUE(Lien(QString::fromLatin1(c.Supprime)).isEmpty());
        // Unlike the deletion of a last link, this one must leave the declared organism in place.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM DECLARATION_CAISSE WHERE DC_ID = %1").arg(organisme)),
                  QStringLiteral("1"));
        EXPECT_EQ(Valeur(QStringLiteral("SELECT ROUND(VO_R_MONTANT_CALC, 2) FROM VERSEMENT_OPS WHERE DC_ID = %1 "
                                        "ORDER BY VO_ID LIMIT 1")
                             .arg(organisme)),
                  QString::fromLatin1(c.Attendu));
        // No other organism's payment was computed.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM VERSEMENT_OPS o JOIN DECLARATION_CAISSE c ON c.DC_ID = "
                                        "o.DC_ID WHERE c.DSN_ID = %1 AND c.DC_ID <> %2 AND o.VO_R_MONTANT_CALC <> "
                                        "987654")
                             .arg(DsnId)
                             .arg(organisme)),
                  QStringLiteral("0"));
    }
}

// Checks the lock at each level: the cells, the actions, the button panels and the final
// validation. The state is written before loading, because the frame takes it from the declaration
// it is given.
TEST_F(MariaDbOrganismeProtection, NotEditableDeclarationLocksEverything)
{
    Sql(QStringLiteral("UPDATE DSN SET DSN_I_ETAT = 40 WHERE DSN_ID = %1").arg(DsnId));
    // Reduces the declared organisms and their links to one checksum, ordered by link id so that
    // equal data gives an equal result. Comparing two values then covers every column listed.
    const QString somme = QStringLiteral("SELECT MD5(GROUP_CONCAT(CONCAT_WS('|', c.DC_ID, c.DC_LIBELLE, c.DC_OPS_ID, "
                                         "l.DCC_ID, l.DCC_REFERENCE, l.DCC_PERSONNEL_COUVERT) ORDER BY l.DCC_ID)) FROM "
                                         "DECLARATION_CAISSE c JOIN DECLARATION_CONTRAT_CAISSE l ON l.DC_ID = c.DC_ID "
                                         "WHERE c.DSN_ID = %1")
                              .arg(DsnId);
    const QString avant = Valeur(somme);
    // Loaded with computing allowed, so that what is locked here owes nothing to that flag.
    TFrameOrganismeProtection& f = Charger(true);
    for (TQELLiveGrid* g : {f.GrilleOP(), f.GrilleOC()})
        for (int col = 0; col < g->model()->columnCount(); ++col) {
            // Starts at false, so the handler has to set it itself for the check to pass. It is
            // asked for the first line below the fixed ones, column by column.
            bool lectureSeule = false;
            g->SurGetLectureSeule(*g, col, g->FixedRows(), lectureSeule);
            EXPECT_TRUE(lectureSeule) << g->objectName().toStdString() << " " << col;
        }
    for (const char* nom : {"MenuItemAjouterOP", "MenuItemSupprimerOP", "MenuItemAjouterOC", "MenuItemSupprimerOC"})
        EXPECT_FALSE(Action(QString::fromLatin1(nom))->isEnabled()) << nom;
    EXPECT_FALSE(f.findChild<QWidget*>(QStringLiteral("PanelBoutonsOP"))->isEnabled());
    EXPECT_FALSE(f.findChild<QWidget*>(QStringLiteral("PanelBoutonsOC"))->isEnabled());
    // Validating must be harmless as well: the checksum taken before loading has to be found
    // again.
    f.Valider();
    EXPECT_EQ(Valeur(somme), avant);
}

// Draws the frame once in the light theme and once in the dark one. It compares no image; what can
// fail is the window not being exposed or the capture itself.
TEST_F(MariaDbOrganismeProtection, Captures)
{
    // Removed with its contents at the end of the test, so the images do not pile up from one run
    // to the next.
    QTemporaryDir images;
    // Fills the covered staff of the links that have a technical number, here the complementary
    // ones, so that this column is not empty in the images.
    Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT_CAISSE SET DCC_PERSONNEL_COUVERT = '01' WHERE DCC_ID_TECH <> ''"));
    for (const bool sombre : {false, true}) {
        // Applied before the frame is built, so that the new frame is created under the theme to
        // be captured.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        Frame.reset();
        Cache.reset();
        Service.reset();
        TFrameOrganismeProtection& f = Charger();
        f.resize(1300, 640);
        // The capture needs a window that is really on screen; taken earlier it could show an
        // unpainted frame.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        qeltest::CapturerFenetre(f,
                                 QStringLiteral("dsn-organismes-protection")
                                     + (sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair")),
                                 images.path());
    }
    // The frame goes before the theme changes again, as it has no further use. The theme instance
    // is shared by the whole process and the loop ends on the dark one, so the light one is put
    // back for the tests that follow.
    Frame.reset();
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
