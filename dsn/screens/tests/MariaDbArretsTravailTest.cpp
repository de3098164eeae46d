// The work-stoppage frames on a declaration of the stand-in's builder: one
// employee's stoppage with three part-time lines (a production one whose
// amount was entered, a user one, an excluded production one) and three
// banks, one no longer in use. The input check, the subrogation proposals,
// the reason rules, the part-time cells, exclusion and new lines, and the
// list in the declaration window (drafts, refusals, the last deletion), all
// read back with the mariadb client.
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "dsn/screens/frames/FrameArretTravail.h"
#include "dsn/screens/frames/FrameGestionArretTravails.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/controls/EditDate.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Seeds one stoppage, its part-time lines and the banks through SQL, then offers two ways in:
// Charger builds the detail frame alone on the stored stoppage, while Ouvrir followed by Liste
// reaches the same frame inside the declaration window. Expected results are read with Arrets and
// TempsPartiels, which query the tables rather than the cache, so a change kept in memory but not
// written shows up as a difference.
class MariaDbArretsTravail : public qeltest::FenetreDsnEssai
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp returns from that function alone, so its failure has
        // to be tested here before the inserts below use the base's declaration.
        FenetreDsnEssai::SetUp();
        if (HasFatalFailure())
            return;
        DefinirListe(TFrameArretTravail::RubriqueMotifDebut, QStringLiteral("DSN_EssaiMotifArret"),
                     {"01", "04", "05", "06"});
        DefinirListe(TFrameArretTravail::RubriqueMotifReprise, QStringLiteral("DSN_EssaiMotifReprise"), {"01", "02"});
        Sql(QStringLiteral("UPDATE DSN SET DSN_I_PHASE = 3 WHERE DSN_ID IN (%1, %2)").arg(DsnId).arg(AutreDsnId));
        // The part-time lines go first because the subselect finds them through their stoppages;
        // with the stoppages deleted beforehand it would match nothing and leave the lines behind.
        Sql(QStringLiteral("DELETE FROM TEMPS_PARTIEL_THERA WHERE DAT_ID IN (SELECT DAT_ID FROM "
                           "DECLARATION_ARRET_TRAVAIL WHERE DSN_ID = %1); DELETE FROM DECLARATION_ARRET_TRAVAIL WHERE "
                           "DSN_ID = %1")
                .arg(DsnId));
        // Banque A carries -1 and Banque B 1 as active flag. Both count as active in the bank
        // test, so what matters is zero or not zero, and Banque C with 0 is the one out of use.
        Sql(QStringLiteral("DELETE FROM BANQUE; INSERT INTO BANQUE (BAN_LIB, BAN_IBAN, BAN_BIC, BAN_B_ACTIVE) VALUES "
                           "('Banque A', 'FR7630001007941234567890185', 'BDFEFRPP', -1), ('Banque B', "
                           "'FR7630004000031234567890143', 'BNPAFRPP', 1), ('Banque C', "
                           "'FR7610107001011234567890129', 'BREDFRPP', 0)"));
        // Ordered by id, hence in insertion order: value(0) is Banque A, value(1) Banque B and
        // value(2) the inactive Banque C.
        Banques = Sql(QStringLiteral("SELECT BAN_ID FROM BANQUE ORDER BY BAN_ID"));
        SalId = Valeur(QStringLiteral("SELECT MIN(SAL_ID) FROM DECLARATION_SALARIE WHERE DSN_ID = %1").arg(DsnId))
                    .toLongLong();
        // The subrogation runs from 12/03 to 18/03 on purpose of contrast: ticking the box would
        // propose 11/03 to 19/03 from the same last day worked and return date, so a load that
        // kept the proposals would be noticed. The bank is the inactive one.
        Sql(QStringLiteral("INSERT INTO DECLARATION_ARRET_TRAVAIL (DSN_ID, SAL_ID, AT_ID, BAN_ID, DAT_MOTIF_DEB, "
                           "DAT_DATE_DJTP, DAT_DATE_FIN_PREV, DAT_DATE_FIN, DAT_MOTIF_FIN, DAT_B_SUBROGATION, "
                           "DAT_DATE_DEB_SUB, DAT_DATE_FIN_SUB, DAT_SIRET_CENT, DAT_DATE_ACCIDENT) VALUES (%1, %2, 0, "
                           "%3, '01', '20240310', '20240331', '20240320', '01', -1, '20240312', '20240318', "
                           "'73282932000074', '')")
                .arg(DsnId)
                .arg(SalId)
                .arg(Banques.value(2)));
        // The row just inserted has the highest id, which the part-time lines and the later
        // queries use as their key.
        ArretId = Valeur(QStringLiteral("SELECT MAX(DAT_ID) FROM DECLARATION_ARRET_TRAVAIL")).toLongLong();
        // Calculated and entered amounts differ by line: 100 against 120, 0 against 50, and 80
        // with no entry. These pairs and the exclusion flag of -1 on the third drive the locks,
        // the mark and the button text checked in the part-time test.
        Sql(QStringLiteral("INSERT INTO TEMPS_PARTIEL_THERA (DAT_ID, TPT_DATE_DEB, TPT_DATE_FIN, TPT_R_MONTANT_CALC, "
                           "TPT_R_MONTANT_SAISI, TPT_B_EXCLURE) VALUES (%1, '20240301', '20240315', 100, 120, 0), (%1, "
                           "'20240316', '20240320', 0, 50, 0), (%1, '20240301', '20240331', 80, NULL, -1)")
                .arg(ArretId));
    }
    // The frame was loaded from the base fixture's cache and declaration, so it is destroyed
    // before the base takes those down.
    void TearDown() override
    {
        Detail.reset();
        FenetreDsnEssai::TearDown();
    }

    // The stand-alone detail frame on the stored stoppage.
    TFrameArretTravail& Charger()
    {
        // Connects before anything is read, since the service and the cache used just below belong
        // to the base fixture. SQL meant to influence the load must therefore run before Charger
        // is called.
        Connecter();
        Dsn = Service->RecupDsnDossier(DsnId);
        Detail = std::make_unique<TFrameArretTravail>();
        // The stoppage is looked up by id rather than taken at position 0, so the frame gets the
        // seeded row whatever the order of the cached list.
        auto& liste = Cache->GetDeclarationsArrets(DsnId);
        Detail->ChargerFrame(*Cache, liste.Partage(liste.TrouverIndex(ArretId)), *Dsn);
        Detail->show();
        return *Detail;
    }

    // An empty code deselects the combo box with index -1, which is how the tests produce a
    // missing reason; another code is turned into its position in the list.
    static void Motif(QComboBox& Combo, const QString& Code)
    {
        Combo.setCurrentIndex(Code.isEmpty() ? -1 : IndexValeurComboBox(Code, Combo));
    }

    // One string per stoppage, its columns joined by a bar, in id order: the seeded row reads
    // "01|20240310|20240331|20240320", and an empty return date leaves a trailing bar.
    QStringList Arrets()
    {
        return Sql(QStringLiteral("SELECT DAT_MOTIF_DEB, DAT_DATE_DJTP, DAT_DATE_FIN_PREV, DAT_DATE_FIN FROM "
                                  "DECLARATION_ARRET_TRAVAIL WHERE DSN_ID = %1 ORDER BY DAT_ID")
                       .arg(DsnId));
    }
    // A missing entered amount is spelled NULL to keep it apart from an entered 0, and the
    // exclusion flag is reduced to 0 or 1 so that -1 and 1 compare alike. Sorting by id keeps
    // value(n) on the n-th line inserted.
    QStringList TempsPartiels()
    {
        return Sql(QStringLiteral("SELECT t.TPT_DATE_DEB, t.TPT_DATE_FIN, t.TPT_R_MONTANT_CALC, "
                                  "COALESCE(t.TPT_R_MONTANT_SAISI, 'NULL'), t.TPT_B_EXCLURE <> 0 FROM "
                                  "TEMPS_PARTIEL_THERA t JOIN DECLARATION_ARRET_TRAVAIL a ON a.DAT_ID = t.DAT_ID "
                                  "WHERE a.DSN_ID = %1 ORDER BY t.TPT_ID")
                       .arg(DsnId));
    }

    // Needs the window opened by Ouvrir first. Selecting the node is what makes the window load
    // and show the list frame. The checks are EXPECT because the fatal ASSERT forms can't be used
    // in a function that returns a value.
    TFrameGestionArretTravails& Liste()
    {
        TNoeudDsn* noeud = Noeud(GenreNoeudDsn::ArretsTravail);
        EXPECT_NE(noeud, nullptr);
        Fenetre->TreeViewDecl()->setCurrentItem(noeud);
        auto* f = static_cast<TFrameGestionArretTravails*>(Fenetre->Frame(TFormDetailDsn::FrameGestionArretTravails));
        EXPECT_TRUE(f->isVisible());
        return *f;
    }

    // Bank ids as text, in the order A, B, C, ready to compare with the codes shown by the bank
    // field.
    QStringList Banques;
    qint64 SalId = 0;
    qint64 ArretId = 0;
    std::unique_ptr<TFrameArretTravail> Detail;
};

// Some cases break several rules at once, so the message received tells which check runs first. In
// "fin prévue avant", both the expected end (09/03) and the return (01/03) precede the last day
// worked (10/03), and the expected end is the one reported.
TEST_F(MariaDbArretsTravail, InputCheckRunsInItsOrderAndLetsEqualDatesPass)
{
    TFrameArretTravail& f = Charger();
    struct Cas
    {
        const char* Nom;
        const char* Motif;
        const char* Djtp;
        const char* FinPrev;
        const char* Reprise;
        // Empty when the input should pass, matching a message that stays empty because nothing
        // was thrown.
        QString Message;
    };
    // The order shown is start reason, last day worked, expected end, expected end against last
    // day, then return against last day. A date equal to the last day worked passes, and a missing
    // return date is accepted.
    const Cas cas[] = {
        {"rien", "", "", "", "", TFrameArretTravail::MessageMotifDebut},
        {"sans motif", "", "10/03/2024", "31/03/2024", "", TFrameArretTravail::MessageMotifDebut},
        {"sans dernier jour", "01", "", "31/03/2024", "09/03/2024", TFrameArretTravail::MessageDjtp},
        {"sans fin prévue", "01", "10/03/2024", "", "", TFrameArretTravail::MessageFinPrev},
        {"fin prévue avant", "01", "10/03/2024", "09/03/2024", "01/03/2024",
         TFrameArretTravail::MessageFinPrevAvantDjtp},
        {"reprise avant", "04", "10/03/2024", "10/03/2024", "09/03/2024", TFrameArretTravail::MessageRepriseAvantDjtp},
        {"dates égales", "01", "10/03/2024", "10/03/2024", "10/03/2024", QString()},
        {"sans reprise", "06", "10/03/2024", "31/03/2024", "", QString()},
    };
    // One frame serves the whole table, so each pass sets the four fields again and inherits
    // nothing from the case before.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Motif(*f.ComboBoxMotifDebut(), QString::fromLatin1(c.Motif));
        f.EditDateDjtp()->SetText(QString::fromLatin1(c.Djtp));
        f.EditDateFinPrev()->SetText(QString::fromLatin1(c.FinPrev));
        f.EditDateReprise()->SetText(QString::fromLatin1(c.Reprise));
        QString message;
        try {
            f.ControlerSaisie();
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.Message);
    }
    // A refused input writes nothing.
    const QStringList avant = Arrets();
    // The last case left valid dates, so clearing the reason is the single cause of this refusal.
    Motif(*f.ComboBoxMotifDebut(), QString());
    EXPECT_THROW(f.Valider(), Exception);
    EXPECT_EQ(Arrets(), avant);
}

// Loading must apply the stored values after whatever ticking the box proposes. The first half
// reads the loaded state, the second clicks the box to see the proposals themselves, and the end
// stores the unticked state.
TEST_F(MariaDbArretsTravail, SubrogationProposalsAreOverwrittenByStoredValuesOnLoad)
{
    TFrameArretTravail& f = Charger();
    // The stored dates and bank, not the click's proposals; the bank is
    // found although it is no longer in use.
    EXPECT_TRUE(f.CheckBoxSubro()->isChecked());
    EXPECT_EQ(f.EditDateDebutSubro()->Text(), QStringLiteral("12/03/2024"));
    EXPECT_EQ(f.EditDateFinSubro()->Text(), QStringLiteral("18/03/2024"));
    // Fatal, because the next line dereferences the bank.
    ASSERT_NE(f.Banque(), nullptr);
    EXPECT_EQ(QString::number(f.Banque()->Id()), Banques.value(2));
    EXPECT_EQ(f.QELEditChoixListeBanque()->Code(), Banques.value(2));
    EXPECT_TRUE(f.QELEditChoixListeBanque()->Text().startsWith(QStringLiteral("(Obsolète) Banque C")));
    EXPECT_EQ(f.LabelEntete()->text(), QStringLiteral("Arrêt de travail du 10/03/2024 au 20/03/2024"));

    struct Cas
    {
        const char* Nom;
        const char* Djtp;
        const char* Reprise;
        const char* FinPrev;
        bool Coche;
        const char* Debut;
        const char* Fin;
        const char* Siret;
    };
    // The proposed start is the day after the last day worked: 10/03 gives 11/03. The end is the
    // day before the return, 20/03 giving 19/03, or the expected end of 31/03 itself when there is
    // no return date. Unticking empties both dates and the establishment number.
    const Cas cas[] = {
        {"reprise", "10/03/2024", "20/03/2024", "31/03/2024", true, "11/03/2024", "19/03/2024", "73282932000074"},
        {"fin prévue", "10/03/2024", "", "31/03/2024", true, "11/03/2024", "31/03/2024", "73282932000074"},
        {"décochée", "10/03/2024", "20/03/2024", "31/03/2024", false, "00/00/0000", "00/00/0000", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        f.EditDateDjtp()->SetText(QString::fromLatin1(c.Djtp));
        f.EditDateReprise()->SetText(QString::fromLatin1(c.Reprise));
        f.EditDateFinPrev()->SetText(QString::fromLatin1(c.FinPrev));
        // The box is put in the opposite state first, because click() toggles it: starting from
        // !Coche, it lands on Coche. A plain setChecked would not emit the clicked signal.
        f.CheckBoxSubro()->setChecked(!c.Coche);
        // A foreign text is typed beforehand so that the expected number, or the empty field, can
        // only come from the click.
        f.EditSiretCent()->setText(QStringLiteral("autre"));
        f.CheckBoxSubro()->click();
        EXPECT_EQ(f.CheckBoxSubro()->isChecked(), c.Coche);
        EXPECT_EQ(f.EditDateDebutSubro()->Text(), QString::fromLatin1(c.Debut));
        EXPECT_EQ(f.EditDateFinSubro()->Text(), QString::fromLatin1(c.Fin));
        EXPECT_EQ(f.EditSiretCent()->text(), QString::fromLatin1(c.Siret));
        EXPECT_EQ(f.EditDateDebutSubro()->isEnabled(), c.Coche);
        // Unticking also drops the bank, both the object held by the frame and the code in its
        // field.
        if (!c.Coche) {
            EXPECT_EQ(f.Banque(), nullptr);
            EXPECT_TRUE(f.QELEditChoixListeBanque()->Code().isEmpty());
        }
    }
    // Unticked and validated: the stoppage loses its subrogation.
    Messages.Effacer();
    // The loop ended on the unticked case with valid dates, so this validation passes and stores
    // the emptied fields. In the expected row the flag and the bank are 0, and the two dates and
    // the number are empty.
    f.Valider();
    EXPECT_EQ(Sql(QStringLiteral("SELECT DAT_B_SUBROGATION <> 0, DAT_DATE_DEB_SUB, DAT_DATE_FIN_SUB, BAN_ID, "
                                 "DAT_SIRET_CENT FROM DECLARATION_ARRET_TRAVAIL WHERE DAT_ID = %1")
                      .arg(ArretId)),
              QStringList{QStringLiteral("0|||0|")});
}

// Follows two dependent fields: the accident date depends on the start reason, and the return
// reason depends on there being a return date. When its condition goes, a field is both disabled
// and emptied, so no leftover value reaches the table.
TEST_F(MariaDbArretsTravail, ReasonsDecideTheAccidentDateAndTheReturnReason)
{
    TFrameArretTravail& f = Charger();
    Motif(*f.ComboBoxMotifDebut(), QStringLiteral("04"));
    EXPECT_TRUE(f.EditDateAccident()->isEnabled());
    f.EditDateAccident()->SetText(QStringLiteral("09/03/2024"));
    // Going from 04 to 05 keeps the typed date, as both reasons accept one; the move to 01 is what
    // clears it.
    Motif(*f.ComboBoxMotifDebut(), QStringLiteral("05"));
    EXPECT_EQ(f.EditDateAccident()->Text(), QStringLiteral("09/03/2024"));
    Motif(*f.ComboBoxMotifDebut(), QStringLiteral("01"));
    EXPECT_FALSE(f.EditDateAccident()->isEnabled());
    // A Date() of 0 is the empty date, so the value is gone and not merely greyed.
    EXPECT_EQ(f.EditDateAccident()->Date(), 0);

    EXPECT_TRUE(f.ComboBoxMotifReprise()->isEnabled());
    EXPECT_EQ(ValeurComboBox(*f.ComboBoxMotifReprise()), QStringLiteral("01"));
    // Emptying the return date deselects the return reason "01" loaded from the table and takes
    // the end date out of the heading.
    f.EditDateReprise()->SetText(QString());
    EXPECT_FALSE(f.ComboBoxMotifReprise()->isEnabled());
    EXPECT_EQ(f.ComboBoxMotifReprise()->currentIndex(), -1);
    EXPECT_EQ(f.LabelEntete()->text(), QStringLiteral("Arrêt de travail du 10/03/2024"));
    f.Valider();
    // The trailing bar is the emptied return date; the query after it checks that the return
    // reason was emptied with it.
    EXPECT_EQ(Arrets(), QStringList{QStringLiteral("01|20240310|20240331|")});
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT DAT_MOTIF_FIN FROM DECLARATION_ARRET_TRAVAIL WHERE DAT_ID = %1").arg(ArretId)),
        QString());
}

// Goes through the three seeded lines for their locks, mark and button text, then uses the same
// action three times: to exclude the production line, to include it again, and to delete the
// user's line. No call to Valider is made between an action and the reading of the table.
TEST_F(MariaDbArretsTravail, PartTimeLinesLockByKindAndExclusionIsStoredAtOnce)
{
    TFrameArretTravail& f = Charger();
    ASSERT_FALSE(f.PanelTpsPartielTherapeutique()->isHidden());
    TQELLiveGrid& g = *f.GrilleTempsPartiel();
    TAdaptateurListeEntites& a = *f.AdaptateurTempsPartiel();
    ASSERT_EQ(a.Count(), 3);
    // The grid counts its heading rows and the adapter does not, so adapter row n is grid row n +
    // fixes.
    const int fixes = g.FixedRows();
    struct Cas
    {
        const char* Nom;
        int Ligne;
        // Expected right to edit, column by column. On a production line column 2 alone is open,
        // an excluded line has none open, and column 3 stays locked on the three lines.
        bool Modifiables[4];
        // Expected on the production line whose entered 120 differs from the calculated 100. The
        // user's line also holds an entered amount, 50 against 0, yet is not marked.
        bool Marque;
        const char* Bouton;
    };
    const Cas cas[] = {
        {"production saisie", 0, {false, false, true, false}, true, "Exclure"},
        {"utilisateur", 1, {true, true, true, false}, false, "Supprimer"},
        {"production exclue", 2, {false, false, false, false}, false, "Inclure"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(!g.EstLectureSeule(col, c.Ligne + fixes), c.Modifiables[col]) << col;
        EXPECT_EQ(f.MarqueMontant(*static_cast<TTempsPartielThera*>(a.Element(c.Ligne))), c.Marque);
        // The action works on the current line and its tooltip follows it, so the line is made
        // current before the text is read.
        a.SetItemIndex(c.Ligne);
        EXPECT_EQ(f.ActionSupprTempsPartiel()->toolTip(), QString::fromLatin1(c.Bouton));
    }
    // An excluded line shows a sentence in its first cell where another line shows its start date.
    EXPECT_EQ(g.TexteAffiche(0, 2 + fixes), QStringLiteral("Temps partiel du 01/03/2024 au 31/03/2024 exclu !"));
    EXPECT_EQ(g.TexteAffiche(0, fixes), QStringLiteral("01/03/2024"));

    // The production line excluded, then included, each stored at once.
    a.SetItemIndex(0);
    Messages.Effacer();
    f.ActionSupprTempsPartiel()->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("Voulez vous exclure ce temps partiel thérapeutique ?")});
    // Exclusion changes the flag and keeps both amounts, 100 and 120, which is why including the
    // line again brings it back as it was. Being excluded, it also locks the amount cell that was
    // open before.
    EXPECT_EQ(TempsPartiels().value(0), QStringLiteral("20240301|20240315|100|120|1"));
    EXPECT_EQ(g.TexteAffiche(0, fixes), QStringLiteral("Temps partiel du 01/03/2024 au 15/03/2024 exclu !"));
    EXPECT_TRUE(g.EstLectureSeule(2, fixes));
    f.ActionSupprTempsPartiel()->trigger();
    EXPECT_EQ(TempsPartiels().value(0), QStringLiteral("20240301|20240315|100|120|0"));
    EXPECT_EQ(g.TexteAffiche(0, fixes), QStringLiteral("01/03/2024"));

    // The user's line is deleted.
    a.SetItemIndex(1);
    f.ActionSupprTempsPartiel()->trigger();
    // Two lines remain in the table and in the cache, so the deletion reached both.
    EXPECT_EQ(TempsPartiels().size(), 2);
    EXPECT_EQ(Cache->GetTempsPartielsTheras(DsnId).Count(), 2);
}

// The new line covers whole months, from the first day of the month of the last day worked to the
// last day of the month of the return: 10/03 and 20/04 give 01/03 to 30/04.
TEST_F(MariaDbArretsTravail, ANewPartTimeLineRunsOverTheStoredMonths)
{
    TFrameArretTravail& f = Charger();
    // The return date stored first: the new line follows the stored dates.
    f.EditDateReprise()->SetText(QStringLiteral("20/04/2024"));
    f.Valider();
    f.ActionAjoutTempsPartiel()->trigger();
    // The grid has four lines while the table still has three: the new one is a draft until the
    // validation below stores it.
    EXPECT_EQ(f.AdaptateurTempsPartiel()->Count(), 4);
    EXPECT_EQ(TempsPartiels().size(), 3);
    f.Valider();
    // The fourth line by id is the new one. Its entered amount is stored as 0 and not as NULL.
    EXPECT_EQ(TempsPartiels().value(3), QStringLiteral("20240301|20240430|0|0|0"));
    EXPECT_EQ(Cache->GetTempsPartielsTheras(DsnId).Count(), 4);

    // A stoppage without a return date: the line ends with the
    // declaration's month.
    f.EditDateReprise()->SetText(QString());
    f.Valider();
    f.ActionAjoutTempsPartiel()->trigger();
    f.Valider();
    EXPECT_EQ(TempsPartiels().value(4), QStringLiteral("20240301|20240331|0|0|0"));
}

// The stored bank is set to 0 before loading, which means no bank, so the inactive Banque C is not
// brought in by the stoppage and the list holds A and B alone.
TEST_F(MariaDbArretsTravail, BanksOfferedAreTheActiveOnes)
{
    Sql(QStringLiteral("UPDATE DECLARATION_ARRET_TRAVAIL SET BAN_ID = 0 WHERE DAT_ID = %1").arg(ArretId));
    TFrameArretTravail& f = Charger();
    QStringList offertes;
    // Entries have the form code=label; the part before the first equals sign is the bank id.
    for (const QString& l : f.QELEditChoixListeBanque()->Liste())
        offertes << l.section(u'=', 0, 0);
    EXPECT_EQ(offertes, Banques.mid(0, 2));
    EXPECT_EQ(f.Banque(), nullptr);
    EXPECT_TRUE(Messages.Messages.isEmpty());

    Sql(QStringLiteral("UPDATE BANQUE SET BAN_B_ACTIVE = 0"));
    // The banks already read stay in the cache, so the direct SQL update would go unseen without
    // this invalidation at file level.
    Cache->InvaliderCache(TNiveauCache::tncDossier);
    // Loading the same frame again must replace the earlier list. With no active bank left the
    // list is empty and a single message is shown, even though the stoppage itself names no bank.
    Detail->ChargerFrame(*Cache, Cache->GetDeclarationsArrets(DsnId).Partage(0), *Dsn);
    EXPECT_TRUE(Detail->QELEditChoixListeBanque()->Liste().isEmpty());
    EXPECT_EQ(Messages.Messages, QStringList{TFrameArretTravail::MessageAucuneBanque});
}

// Follows a draft from its creation to its storage. Adding, leaving the node and validating each
// run the detail frame's check on the current stoppage first, and a failure keeps both the row and
// the node in place.
TEST_F(MariaDbArretsTravail, ListAddsDraftsStoredOnlyOnceTheirCheckPasses)
{
    Ouvrir();
    TFrameGestionArretTravails& l = Liste();
    TNoeudDsn* noeud = Noeud(GenreNoeudDsn::ArretsTravail);
    ASSERT_EQ(l.Adaptateur()->Count(), 1);
    TFrameArretTravail& d = *l.FrameArretTravail();
    ASSERT_TRUE(d.isVisible());

    // The current stoppage lacks its start reason: a warning, no new row.
    Motif(*d.ComboBoxMotifDebut(), QString());
    Messages.Effacer();
    l.ActionAjout()->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{TFrameArretTravail::MessageMotifDebut});
    // The refusal arrives as a warning box, not as an exception out of the action.
    EXPECT_EQ(Messages.Details.value(0).Type, mtWarning);
    EXPECT_EQ(l.Adaptateur()->Count(), 1);
    EXPECT_EQ(Arrets().size(), 1);
    // Nor may the node be left.
    Fenetre->TreeViewDecl()->setCurrentItem(noeud->parent());
    // The selection was moved to the parent, but the window comes back to the node because its
    // stoppage fails the check.
    EXPECT_EQ(Fenetre->NoeudCourant(), noeud);

    // Put right: a draft is listed, not stored.
    Motif(*d.ComboBoxMotifDebut(), QStringLiteral("01"));
    l.ActionAjout()->trigger();
    EXPECT_EQ(l.Adaptateur()->Count(), 2);
    EXPECT_EQ(l.Adaptateur()->ItemIndex(), 1);
    EXPECT_EQ(Arrets().size(), 1);
    EXPECT_EQ(noeud->text(0), QStringLiteral("Arrêts de travail (2)"));
    // An id of 0 marks a stoppage that is not stored yet; the table still has one row while the
    // node's label already counts two.
    EXPECT_EQ(d.ArretTravail()->Id(), 0);

    // The row follows the typing; the draft is stored when it passes.
    Motif(*d.ComboBoxMotifDebut(), QStringLiteral("04"));
    d.EditDateDjtp()->SetText(QStringLiteral("05/03/2024"));
    // The draft is the second row of the list, placed after the grid's heading rows.
    const int ligne = 1 + l.Grille()->FixedRows();
    EXPECT_EQ(l.Grille()->TexteAffiche(1, ligne), QStringLiteral("05/03/2024"));
    EXPECT_TRUE(l.Grille()->TexteAffiche(0, ligne).startsWith(QStringLiteral("04")));
    Messages.Effacer();
    // The message has already been shown when EAbort is raised, so its text is read from the
    // recorded messages and not from the exception.
    EXPECT_THROW(l.Valider(), EAbort);
    EXPECT_EQ(Messages.Messages, QStringList{TFrameArretTravail::MessageFinPrev});
    EXPECT_EQ(Arrets().size(), 1);
    d.EditDateFinPrev()->SetText(QStringLiteral("15/03/2024"));
    d.EditDateAccident()->SetText(QStringLiteral("04/03/2024"));
    // Leaving the node is enough to store the draft now that its dates pass; no explicit Valider
    // is called.
    Fenetre->TreeViewDecl()->setCurrentItem(noeud->parent());
    EXPECT_EQ(Arrets(),
              (QStringList{QStringLiteral("01|20240310|20240331|20240320"), QStringLiteral("04|20240305|20240315|")}));
    // The highest id is the former draft, which must belong to the employee whose node was open.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT SAL_ID FROM DECLARATION_ARRET_TRAVAIL WHERE DSN_ID = %1 ORDER BY DAT_ID "
                                    "DESC LIMIT 1")
                         .arg(DsnId)),
              QString::number(SalId));
    EXPECT_EQ(Cache->GetDeclarationsArrets(DsnId).Count(), 2);
}

TEST_F(MariaDbArretsTravail, DeletingTheLastStoppageRemovesItsNodeOnce)
{
    Ouvrir();
    TFrameGestionArretTravails& l = Liste();
    TNoeudDsn* noeud = Noeud(GenreNoeudDsn::ArretsTravail);
    // Taken before any deletion, because the stoppage node itself disappears with its last row and
    // must not be used afterwards.
    QTreeWidgetItem* parent = noeud->parent();
    const int enfants = parent->childCount();

    // A draft deleted: nothing written, the count follows.
    l.ActionAjout()->trigger();
    EXPECT_EQ(noeud->text(0), QStringLiteral("Arrêts de travail (2)"));
    Messages.Effacer();
    // The draft is the current row after the add, so it is the one deleted, and the question is
    // asked for it as well.
    l.ActionSupprimer()->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{TFrameGestionArretTravails::QuestionSuppression});
    EXPECT_EQ(noeud->text(0), QStringLiteral("Arrêts de travail (1)"));
    EXPECT_EQ(Arrets().size(), 1);

    // The last stored one: its rows and lines gone, its node too.
    l.ActionSupprimer()->trigger();
    EXPECT_TRUE(Arrets().isEmpty());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM TEMPS_PARTIEL_THERA WHERE DAT_ID = %1").arg(ArretId)),
              QStringLiteral("0"));
    EXPECT_EQ(Fenetre->NoeudCourant(), parent);
    // Exactly one child fewer: the node is removed once, and the window has moved to its parent.
    EXPECT_EQ(parent->childCount(), enfants - 1);
    EXPECT_EQ(Noeud(GenreNoeudDsn::ArretsTravail), nullptr);
    EXPECT_EQ(Cache->GetDeclarationsArrets(DsnId).Count(), 0);
    EXPECT_EQ(Cache->GetTempsPartielsTheras(DsnId).Count(), 0);
}

TEST_F(MariaDbArretsTravail, WindowAddButtonAddsAStoppageUnderAnEmployeeWithout)
{
    // Lines first, then stoppages, so that no line is left pointing to a deleted stoppage.
    Sql(QStringLiteral("DELETE FROM TEMPS_PARTIEL_THERA WHERE DAT_ID = %1; DELETE FROM DECLARATION_ARRET_TRAVAIL "
                       "WHERE DSN_ID = %2")
            .arg(ArretId)
            .arg(DsnId));
    Ouvrir();
    TNoeudDsn* salarie = nullptr;
    // Takes the first employee node that carries a data id; nodes of that kind with an id of 0 are
    // passed over.
    for (QTreeWidgetItemIterator it(Fenetre->TreeViewDecl()); *it; ++it)
        if (auto* n = static_cast<TNoeudDsn*>(*it); n->Genre() == GenreNoeudDsn::Salarie && n->IdDonnee() != 0) {
            salarie = n;
            break;
        }
    ASSERT_NE(salarie, nullptr);
    Fenetre->TreeViewDecl()->setCurrentItem(salarie);
    Fenetre->Action(QStringLiteral("XPBitBtnAjoutAT"))->trigger();
    TNoeudDsn* noeud = Fenetre->NoeudCourant();
    ASSERT_EQ(noeud->Genre(), GenreNoeudDsn::ArretsTravail);
    EXPECT_EQ(noeud->text(0), QStringLiteral("Arrêts de travail (1)"));
    auto* l = static_cast<TFrameGestionArretTravails*>(Fenetre->Frame(TFormDetailDsn::FrameGestionArretTravails));
    // The window's button opens the node and asks its frame for an add; a request still pending
    // here would mean the draft below had not been created from it.
    EXPECT_FALSE(l->AjoutEnAttente());
    ASSERT_EQ(l->Adaptateur()->Count(), 1);
    EXPECT_TRUE(l->FrameArretTravail()->isVisible());
    // The row in the list is a draft, so the table stays empty.
    EXPECT_TRUE(Arrets().isEmpty());
}

// Builds the list frame without the window, a new one for each nature. isHidden reads the widget's
// own hidden state, which does not depend on whether its parents are on screen.
TEST_F(MariaDbArretsTravail, NaturesFourAndFiveShowTheDetailAlone)
{
    Connecter();
    Dsn = Service->RecupDsnDossier(DsnId);
    auto& salaries = Cache->GetDeclarationsSalaries(DsnId);
    TDeclarationSalarie* s = salaries.Trouver([this](const TDeclarationSalarie& S) { return S.SalarieId() == SalId; });
    ASSERT_NE(s, nullptr);
    for (const char* nature : {"01", "04", "05"}) {
        SCOPED_TRACE(nature);
        // Changes the loaded declaration object; the test sends no update of the nature to the
        // database.
        Dsn->SetNature(QString::fromLatin1(nature));
        TFrameGestionArretTravails l;
        l.show();
        l.ChargerFrame(*Cache, *s, *Dsn, {});
        // Wrapped in a QByteArray to compare the text; two const char pointers would compare by
        // address.
        const bool grille = QByteArray(nature) == "01";
        EXPECT_EQ(!l.Grille()->isHidden(), grille);
        EXPECT_EQ(!l.PanelBoutons()->isHidden(), grille);
        EXPECT_FALSE(l.FrameArretTravail()->isHidden());
    }
}

// The expected end is emptied so that the stoppage would fail the input check. Leaving its node
// must still work without a message, since a read-only declaration has nothing to store.
TEST_F(MariaDbArretsTravail, AReadOnlyDeclarationLetsAFailingStoppageGoAndWritesNothing)
{
    Sql(QStringLiteral("UPDATE DECLARATION_ARRET_TRAVAIL SET DAT_DATE_FIN_PREV = '' WHERE DAT_ID = %1; UPDATE DSN SET "
                       "DSN_I_ETAT = 40 WHERE DSN_ID = %2")
            .arg(ArretId)
            .arg(DsnId));
    // One fingerprint over the stoppage and its lines, so that a single comparison reveals a write
    // to the listed columns. The left join keeps a stoppage without lines, and the sort by line id
    // makes the result repeatable.
    const QString requete =
        QStringLiteral("SELECT MD5(GROUP_CONCAT(CONCAT_WS('|', a.DAT_ID, a.BAN_ID, a.DAT_MOTIF_DEB, "
                       "a.DAT_DATE_DJTP, a.DAT_DATE_FIN_PREV, a.DAT_DATE_FIN, a.DAT_MOTIF_FIN, "
                       "a.DAT_B_SUBROGATION, a.DAT_DATE_DEB_SUB, a.DAT_DATE_FIN_SUB, "
                       "a.DAT_SIRET_CENT, t.TPT_ID, t.TPT_R_MONTANT_SAISI, t.TPT_B_EXCLURE) ORDER "
                       "BY t.TPT_ID)) FROM DECLARATION_ARRET_TRAVAIL a LEFT JOIN "
                       "TEMPS_PARTIEL_THERA t ON t.DAT_ID = a.DAT_ID WHERE a.DSN_ID = %1")
            .arg(DsnId);
    const QString avant = Valeur(requete);
    // Yes: opened read-only.
    Ouvrir();
    TFrameGestionArretTravails& l = Liste();
    TFrameArretTravail& d = *l.FrameArretTravail();
    EXPECT_FALSE(l.ActionAjout()->isEnabled());
    EXPECT_TRUE(l.PanelBoutons()->isHidden());
    EXPECT_FALSE(d.ActionAjoutTempsPartiel()->isEnabled());
    // The first line is the production line whose amount cell is open on an editable declaration;
    // here it is locked too, and the mark on its 120 against 100 is gone.
    for (int col = 0; col < 4; ++col)
        EXPECT_TRUE(d.GrilleTempsPartiel()->EstLectureSeule(col, d.GrilleTempsPartiel()->FixedRows())) << col;
    EXPECT_FALSE(d.MarqueMontant(*static_cast<TTempsPartielThera*>(d.AdaptateurTempsPartiel()->Element(0))));
    Messages.Effacer();
    TNoeudDsn* parent = static_cast<TNoeudDsn*>(Noeud(GenreNoeudDsn::ArretsTravail)->parent());
    Fenetre->TreeViewDecl()->setCurrentItem(parent);
    EXPECT_EQ(Fenetre->NoeudCourant(), parent);
    EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'\n').toStdString();
    EXPECT_EQ(Valeur(requete), avant);
}

// Pictures of the two frames in the window, light and dark, for whoever
// looks at them (scripts/screenshots).
TEST_F(MariaDbArretsTravail, Captures)
{
    QTemporaryDir images;
    for (const bool sombre : {false, true}) {
        // The theme is set before the window and the frame are built, so both are created under
        // it.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString theme = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        Fenetre.reset();
        Ouvrir();
        Fenetre->resize(1280, 860);
        // The picture is taken once the window is exposed, as an unexposed one may not have been
        // painted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fenetre.get()));
        Liste();
        qeltest::CapturerFenetre(*Fenetre, QStringLiteral("dsn-declaration-arrets-travail") + theme, images.path());
        Fenetre->close();

        Detail.reset();
        TFrameArretTravail& f = Charger();
        f.resize(860, 640);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        qeltest::CapturerFenetre(f, QStringLiteral("dsn-arret-travail") + theme, images.path());
        Detail.reset();
    }
    // The theme object is shared by the whole process, so the light theme is put back for the
    // tests that follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
