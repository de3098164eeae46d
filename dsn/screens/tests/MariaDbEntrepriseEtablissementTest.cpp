// The company and establishment frames of the declaration window on a
// declaration of the stand-in's builder, through the bridge data service:
// which groups show for which declaration, the year and month headcount
// rows made once and only for an editable declaration, the establishment
// contributions with the OPS payments recomputed (or not) against the
// test's own sum, the address of the period and the country rule, a bank
// detail without usage, and a company headcount that is not an integer.
#include "dsn/model/valeurs/DatesDsn.h"
#include "dsn/screens/frames/FrameEntreprise.h"
#include "dsn/screens/frames/FrameEtablissement.h"
#include "dsn/screens/frames/FrameEtablissementAdresse.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Tests here change the declaration's rows with SQL, reopen the window with Fermer() then
// Ouvrir(), and reach a frame by selecting its tree node. Leaving a node is what stores its frame
// or refuses the move, so the order of node selections is part of each test.
class MariaDbEntrepriseEtablissement : public qeltest::FenetreDsnEssai
{
protected:
    void SetUp() override
    {
        // An ASSERT failing in the base SetUp does not stop this one, hence the test before the
        // queries that need the declaration.
        FenetreDsnEssai::SetUp();
        if (HasFatalFailure())
            return;
        // The grids' codes (the fixture gives the combo boxes theirs).
        DefinirListePhases(QStringLiteral("S21.G00.82.002"), {"001", "002"});
        DefinirListePhases(QStringLiteral("S21.G00.12.001"), {"01", "02"});
        // The declaration's own establishment is read apart from the company's head office. The
        // two ENTREPRISE queries have no WHERE and count on a single company row.
        EtablissementId = Valeur(QStringLiteral("SELECT ETA_ID FROM DSN WHERE DSN_ID = %1").arg(DsnId)).toLongLong();
        SiegeId = Valeur(QStringLiteral("SELECT ETA_ID FROM ENTREPRISE")).toLongLong();
        EntrepriseId = Valeur(QStringLiteral("SELECT ENT_ID FROM ENTREPRISE")).toLongLong();
    }

    // The declaration as a row of the tables: month, nature, phase, type,
    // state.
    void Declarer(const QString& Mois, const QString& Nature, int Phase, const QString& Type, int Etat)
    {
        // The two-argument arg() fills %1 and %2 in one pass; each later arg() fills the lowest
        // marker left, so the calls must stay in the order phase, type, state, id.
        Sql(QStringLiteral("UPDATE DSN SET DSN_DATE_MOIS = '%1', DSN_NATURE = '%2', DSN_I_PHASE = %3, DSN_TYPE_DSN = "
                           "'%4', DSN_I_ETAT = %5 WHERE DSN_ID = %6")
                .arg(Mois, Nature)
                .arg(Phase)
                .arg(Type)
                .arg(Etat)
                .arg(DsnId));
    }

    // Releases the window before the cache it displays, and the cache before the service. A
    // following Ouvrir() then starts from the rows as they are in the tables, which the tests need
    // after changing them with SQL. Calling it with nothing open is harmless.
    void Fermer()
    {
        Fenetre.reset();
        Cache.reset();
        Service.reset();
    }

    // Selects the node of that kind, which makes the window show its frame, then returns the frame
    // of that slot. A function that returns a value cannot use ASSERT, so a wrong type or a hidden
    // frame is only recorded as a failure; callers must check the result for null before using it.
    template <class F>
    F* Frame(TFormDetailDsn::TEmplacement E, int Genre)
    {
        TNoeudDsn* n = Noeud(Genre);
        EXPECT_NE(n, nullptr);
        Fenetre->TreeViewDecl()->setCurrentItem(n);
        auto* f = dynamic_cast<F*>(Fenetre->Frame(E));
        EXPECT_TRUE(f && f->isVisible());
        return f;
    }
    TFrameEntreprise* Entreprise()
    {
        return Frame<TFrameEntreprise>(TFormDetailDsn::FrameEnt, GenreNoeudDsn::Entreprise);
    }
    TFrameEtablissement* Etablissement()
    {
        return Frame<TFrameEtablissement>(TFormDetailDsn::FrameEtab, GenreNoeudDsn::Etablissement);
    }

    // Requete begins at the table name and carries its own WHERE clause.
    QString Compte(const QString& Requete) { return Valeur(QStringLiteral("SELECT COUNT(*) FROM ") + Requete); }

    qint64 EtablissementId = 0;
    qint64 SiegeId = 0;
    qint64 EntrepriseId = 0;
};

// Each case rewrites the declaration, then opens it twice with the same expectations. A headcount
// row made again at the second display would raise its count from 1 to 2.
TEST_F(MariaDbEntrepriseEtablissement, GroupsFollowTheDeclarationAndHeadcountRowsComeOnceWhenEditable)
{
    struct Cas
    {
        const char* Nom;
        const char* Mois;
        const char* Nature;
        int Phase;
        const char* Type;
        bool LectureSeule;
        // Expected: company headcount, OETH, contributions, bank details,
        // exit request, the establishment's month headcount.
        bool Eff, Oeth, Cotisations, Coords, Sortie, EffFinPeriode;
    };
    // In these cases the company headcount shows only for the December month, OETH and
    // contributions only for nature 01 in phase 3, and bank details in phase 3 for natures 01 and
    // 08. The month headcount follows nature 01 whatever the phase. The last case repeats the
    // first in read-only: same groups, but no row made.
    const Cas cas[] = {
        {"decembre-01-phase3", "20231201", "01", 3, "01", false, true, true, true, true, false, true},
        {"mars-01-phase3-type02", "20240301", "01", 3, "02", false, false, true, true, true, true, true},
        {"mars-01-phase2", "20240301", "01", 2, "05", false, false, false, false, false, true, true},
        {"mars-08-phase3", "20240301", "08", 3, "01", false, false, false, false, true, false, false},
        {"mars-07-phase3", "20240301", "07", 3, "01", false, false, false, false, false, false, false},
        {"decembre-01-lecture-seule", "20231201", "01", 3, "01", true, true, true, true, true, false, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Starts each case without headcount rows, so that any row counted at the end was made by
        // the frames.
        Sql(QStringLiteral("DELETE FROM ENTREPRISE_MILLESIME; DELETE FROM ETABLISSEMENT_PERIODE"));
        // State 20 opens the declaration read-only and state 10 opens it for editing, as asserted
        // after the opening.
        Declarer(QString::fromLatin1(c.Mois), QString::fromLatin1(c.Nature), c.Phase, QString::fromLatin1(c.Type),
                 c.LectureSeule ? 20 : 10);
        // The yearly table is keyed by the first four characters, "20231201" giving "2023"; the
        // monthly table keeps the full date string.
        const QString annee = QString::fromLatin1(c.Mois).left(4);
        const QString millesimes = QStringLiteral("ENTREPRISE_MILLESIME WHERE EM_I_MILLESIME = %1 AND ENT_ID = %2")
                                       .arg(annee)
                                       .arg(EntrepriseId);
        const QString periodes = QStringLiteral("ETABLISSEMENT_PERIODE WHERE EP_DATE_MOIS = '%1' AND ETA_ID = %2")
                                     .arg(QString::fromLatin1(c.Mois))
                                     .arg(EtablissementId);
        // Opened twice: the rows come at the first display only.
        for (int ouverture = 0; ouverture < 2; ++ouverture) {
            SCOPED_TRACE(ouverture);
            Fermer();
            // A question raised while opening is answered No, and the messages are then cleared,
            // so the later check for an empty list covers only what the frames raise.
            Messages.Repondre(mrNo);
            Ouvrir();
            Messages.Effacer();
            ASSERT_EQ(Fenetre->LectureSeule(), c.LectureSeule);
            TFrameEntreprise* ent = Entreprise();
            ASSERT_NE(ent, nullptr);
            // isHidden() tells whether the group itself was hidden. isVisible() would also be
            // false because of a hidden parent and would mix the two reasons.
            EXPECT_EQ(!ent->GroupBoxEff()->isHidden(), c.Eff);
            EXPECT_EQ(!ent->GroupBoxCpltOeth()->isHidden(), c.Oeth);
            EXPECT_EQ(ent->GroupBoxEntreprise()->isEnabled(), !c.LectureSeule);
            // The head office at company level: identity and address only.
            TFrameEtablissement* siege = ent->FrameEtablissement();
            EXPECT_TRUE(siege->PanelEntete()->isHidden());
            EXPECT_TRUE(siege->ConvColl()->isHidden());
            EXPECT_TRUE(siege->GroupBoxCotisations()->isHidden());
            EXPECT_TRUE(siege->GroupBoxCoordsBancaires()->isHidden());
            EXPECT_TRUE(siege->EditMonnaieEffFinPeriode()->isHidden());
            if (c.Eff) {
                // An editable declaration has just received its row, so the field shows a value;
                // in read-only no row exists and the field stays empty.
                EXPECT_EQ(ent->EditEff()->text().isEmpty(), c.LectureSeule);
            }

            TFrameEtablissement* etab = Etablissement();
            ASSERT_NE(etab, nullptr);
            EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'\n').toStdString();
            EXPECT_EQ(!etab->GroupBoxCotisations()->isHidden(), c.Cotisations);
            EXPECT_EQ(!etab->GroupBoxCoordsBancaires()->isHidden(), c.Coords);
            EXPECT_EQ(!etab->ComboBoxDemandeDeSortieDSN()->isHidden(), c.Sortie);
            EXPECT_EQ(!etab->EditMonnaieEffFinPeriode()->isHidden(), c.EffFinPeriode);
            EXPECT_EQ(etab->GroupBoxInfos()->isEnabled(), !c.LectureSeule);
            EXPECT_EQ(etab->ActionAjoutCotisation()->isEnabled(), !c.LectureSeule);
            if (c.EffFinPeriode) {
                EXPECT_EQ(etab->EditMonnaieEffFinPeriode()->text().isEmpty(), c.LectureSeule);
            }

            const bool creees = !c.LectureSeule;
            // For example "decembre-01-phase3" expects 1 and 1, "mars-01-phase2" expects 0 and 1,
            // and the read-only case expects 0 and 0 although both fields are shown.
            EXPECT_EQ(Compte(millesimes), QString::number(c.Eff && creees ? 1 : 0));
            EXPECT_EQ(Compte(periodes), QString::number(c.EffFinPeriode && creees ? 1 : 0));
        }
    }
}

// Uses a December declaration because the company headcount is shown there; the first display
// makes the 2023 row that the checks read.
TEST_F(MariaDbEntrepriseEtablissement, HeadcountsAreStoredAndANonIntegerRefusesTheNode)
{
    Declarer(QStringLiteral("20231201"), QStringLiteral("01"), 3, QStringLiteral("01"), 10);
    Ouvrir();
    TFrameEntreprise* ent = Entreprise();
    ASSERT_NE(ent, nullptr);
    // A decimal typed with a comma: a number, but not an integer.
    ent->EditEff()->setText(QStringLiteral("12,5"));
    Messages.Effacer();
    // Selected directly and not through Etablissement(), whose own checks would fail when the move
    // is refused.
    Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Etablissement));
    // The node stays, the error shown, nothing stored.
    EXPECT_EQ(static_cast<TNoeudDsn*>(Fenetre->TreeViewDecl()->currentItem())->Genre(), GenreNoeudDsn::Entreprise);
    ASSERT_EQ(Messages.Messages.size(), 1);
    EXPECT_TRUE(Messages.Messages[0].contains(QStringLiteral("12,5")));
    // 0 is the value of the row made at display, so the refused entry left it untouched.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT EM_I_EFFECTIF FROM ENTREPRISE_MILLESIME WHERE EM_I_MILLESIME = 2023")),
              QStringLiteral("0"));

    ent->EditEff()->setText(QStringLiteral("37"));
    ent->EditSIREN()->setText(QStringLiteral("123456789"));
    // Leaving the company node stores both fields, so the tables can be read only after this call.
    TFrameEtablissement* etab = Etablissement();
    ASSERT_NE(etab, nullptr);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT EM_I_EFFECTIF FROM ENTREPRISE_MILLESIME WHERE EM_I_MILLESIME = 2023")),
              QStringLiteral("37"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT ENT_SIREN FROM ENTREPRISE")), QStringLiteral("123456789"));

    // The establishment's headcount is truncated to an integer.
    etab->EditMonnaieEffFinPeriode()->setText(QStringLiteral("8,75"));
    etab->EditRS()->setText(QStringLiteral("Nouvelle raison"));
    Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
    // 8,75 is stored as 8, where rounding would have given 9.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT EP_I_EFFECTIF FROM ETABLISSEMENT_PERIODE WHERE EP_DATE_MOIS = '20231201' "
                                    "AND ETA_ID = %1")
                         .arg(EtablissementId)),
              QStringLiteral("8"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT ETA_RS FROM ETABLISSEMENT WHERE ETA_ID = %1").arg(EtablissementId)),
              QStringLiteral("Nouvelle raison"));
}

TEST_F(MariaDbEntrepriseEtablissement, AComboWithoutItsListRefusesTheFrame)
{
    // The code lists live in the common database, not in the one Sql() works on. The rows are
    // deleted before the window opens, so the list is already missing when the frame is loaded.
    D.Bases.Sql(D.Bases.Commune, QStringLiteral("DELETE FROM DSN_CONTROLE WHERE DC_SEGMENT = 'S21.G00.11.017'"));
    Ouvrir();
    Messages.Effacer();
    Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Etablissement));
    // The frame stays hidden, and the single message names the list that is missing.
    EXPECT_TRUE(Fenetre->Frame(TFormDetailDsn::FrameEtab)->isHidden());
    ASSERT_EQ(Messages.Messages.size(), 1);
    EXPECT_TRUE(Messages.Messages[0].contains(QStringLiteral("S21.G00.11.017")));
}

TEST_F(MariaDbEntrepriseEtablissement, TheAddressOfThePeriodAndTheCountryRule)
{
    Declarer(QStringLiteral("20240301"), QStringLiteral("01"), 3, QStringLiteral("01"), 10);
    // Replaces all the addresses of the establishment. The start date is also written into the
    // street, as %2 stands twice in the statement, so the street shown tells which row was chosen.
    const auto adresses = [this](const QStringList& Debuts) {
        Sql(QStringLiteral("DELETE FROM ETABLISSEMENT_ADRESSE WHERE ETA_ID = %1").arg(EtablissementId));
        for (const QString& d : Debuts)
            Sql(QStringLiteral("INSERT INTO ETABLISSEMENT_ADRESSE (ETA_ID, EA_DATE_DEB, EA_LIB_VOIE, EA_PAYS, "
                               "EA_CODE_POSTAL) VALUES (%1, '%2', 'Voie %2', 'FR', '69001')")
                    .arg(EtablissementId)
                    .arg(d));
    };
    struct Cas
    {
        const char* Nom;
        QStringList Debuts;
        // The street shown ("" for none).
        const char* Voie;
    };
    // The period is March 2024. In the first case 20240401 starts too late, and 20240331 is the
    // latest of the three others. In the second both start after the month, and the earlier one is
    // taken. The dates are inserted out of order so that insertion order cannot give the right
    // answer by itself.
    const Cas cas[] = {
        {"la-derniere-avant-la-fin", {"20240401", "20230101", "20240331", "20240115"}, "Voie 20240331"},
        {"seulement-apres-la-fin", {"20240501", "20240401"}, "Voie 20240401"},
        {"aucune", {}, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        adresses(c.Debuts);
        // The addresses were changed behind the window, so it is closed and opened again to read
        // them.
        Fermer();
        Ouvrir();
        TFrameEtablissement* etab = Etablissement();
        ASSERT_NE(etab, nullptr);
        TFrameEtablissementAdresse* a = etab->FrameAdresse();
        EXPECT_EQ(a->EditVoie()->text(), QString::fromLatin1(c.Voie));
        // Without an address row there is nothing to edit, and the frame is disabled.
        EXPECT_EQ(a->isEnabled(), !c.Debuts.isEmpty());
        // Leaving stores nothing without an address.
        Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
        EXPECT_EQ(Compte(QStringLiteral("ETABLISSEMENT_ADRESSE WHERE ETA_ID = %1").arg(EtablissementId)),
                  QString::number(c.Debuts.size()));
    }

    // The country rule: the postcode for France (and its overseas parts),
    // the foreign distribution code elsewhere; the hidden one emptied.
    adresses({QStringLiteral("20230101")});
    Fermer();
    Ouvrir();
    TFrameEtablissementAdresse* a = Etablissement()->FrameAdresse();
    struct Pays
    {
        const char* Code;
        bool France;
    };
    // An empty code and "RE" follow the French rule. The list starts and ends with "BE" so that
    // the rule is tried in both directions, and the last pass leaves the foreign form in place for
    // the storage check after the loop.
    for (const Pays& p : {Pays{"BE", false}, Pays{"FR", true}, Pays{"", true}, Pays{"RE", true}, Pays{"BE", false}}) {
        SCOPED_TRACE(p.Code);
        // Both fields are filled again at each pass; otherwise the one emptied by the previous
        // country would already be empty and prove nothing.
        a->EditCP()->setText(QStringLiteral("75001"));
        a->EditDistributionEtranger()->setText(QStringLiteral("B-1000"));
        a->Pays()->SetCode(QString::fromLatin1(p.Code));
        a->RegleDuPays();
        EXPECT_EQ(!a->EditCP()->isHidden(), p.France);
        EXPECT_EQ(!a->LabelCP()->isHidden(), p.France);
        EXPECT_EQ(!a->EditDistributionEtranger()->isHidden(), !p.France);
        EXPECT_EQ(a->EditCP()->text(), p.France ? QStringLiteral("75001") : QString());
        EXPECT_EQ(a->EditDistributionEtranger()->text(), p.France ? QString() : QStringLiteral("B-1000"));
    }
    // The Belgian address stored when the node is left.
    Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
    // CONCAT gives NULL as soon as one part is NULL, so this result also shows that the hidden
    // postcode was stored as an empty string.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT CONCAT(EA_PAYS, '|', EA_CODE_POSTAL, '|', EA_CODE_DISTRIB) FROM "
                                    "ETABLISSEMENT_ADRESSE WHERE ETA_ID = %1")
                         .arg(EtablissementId)),
              QStringLiteral("BE||B-1000"));
}

TEST_F(MariaDbEntrepriseEtablissement, ABankDetailWithoutUsageKeepsItsRow)
{
    // Nature 08 in phase 3 shows the bank details without the contributions, so only the bank
    // detail can hold back the node.
    Declarer(QStringLiteral("20240301"), QStringLiteral("08"), 3, QStringLiteral("01"), 10);
    // Clears the existing rows so that the counts below concern only the row added here.
    Sql(QStringLiteral("DELETE FROM COORDS_BANCAIRES_SPEC WHERE DSN_ID = %1").arg(DsnId));
    Ouvrir();
    TFrameEtablissement* etab = Etablissement();
    ASSERT_NE(etab, nullptr);
    ASSERT_FALSE(etab->GroupBoxCoordsBancaires()->isHidden());
    etab->ActionAjoutCoords()->trigger();
    ASSERT_EQ(etab->AdaptateurCoords()->Count(), 1);
    // The same object is completed further down, after the refusals, which relies on the refused
    // row staying in the list.
    auto* c = etab->AdaptateurCoords()->CourantDe<TCoordsBancairesSpec>();
    c->SetIban(QStringLiteral("FR7630006000011234567890189"));
    Messages.Effacer();
    // Neither another row nor another node: the row stays, unstored.
    etab->ActionAjoutCoords()->trigger();
    Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
    EXPECT_EQ(static_cast<TNoeudDsn*>(Fenetre->TreeViewDecl()->currentItem())->Genre(), GenreNoeudDsn::Etablissement);
    // One message for the refused second row and one for the refused change of node.
    EXPECT_EQ(Messages.Messages, QStringList(2, TFrameEtablissement::MessageTypeUsage));
    EXPECT_EQ(etab->AdaptateurCoords()->Count(), 1);
    EXPECT_EQ(Compte(QStringLiteral("COORDS_BANCAIRES_SPEC WHERE DSN_ID = %1").arg(DsnId)), QStringLiteral("0"));

    c->SetTypeUsage(QStringLiteral("02"));
    // With the usage filled in, the same move is accepted and stores the row.
    Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT CBS_TYPE_USAGE, CBS_IBAN FROM COORDS_BANCAIRES_SPEC WHERE DSN_ID = %1").arg(DsnId)),
        QStringList{QStringLiteral("02|FR7630006000011234567890189")});

    // Deleted after the question.
    etab = Etablissement();
    // Makes the stored row the current one, since the delete action works on the current row.
    etab->AdaptateurCoords()->First();
    Messages.Effacer();
    etab->ActionSupprimerCoords()->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{TFrameEtablissement::QuestionSuppressionCoords});
    // Read while the node is still selected: the deletion reaches the table through the action
    // itself, without waiting for the frame to be left.
    EXPECT_EQ(Compte(QStringLiteral("COORDS_BANCAIRES_SPEC WHERE DSN_ID = %1").arg(DsnId)), QStringLiteral("0"));
}

// The establishment contributions on a standalone frame, the OPS payment
// calculation allowed or not: the bodies of types 2, 9, 12 and 14 only,
// each action's stored rows and whether the first body's payment was
// computed again (the test's own sum of its slips) or kept its wrong amount.
class MariaDbCotisationsEtablissement : public MariaDbEntrepriseEtablissement
{
public:
    // The members are public because the actions of the table-driven test reach them through a
    // reference to this class, from lambdas written in a derived test class; C++ refuses protected
    // access through such a reference.
    void SetUp() override
    {
        MariaDbEntrepriseEtablissement::SetUp();
        if (HasFatalFailure())
            return;
        // Nature 01 in phase 3 is a declaration that shows the establishment contributions.
        Declarer(QStringLiteral("20240301"), QStringLiteral("01"), 3, QStringLiteral("01"), 10);
        Organismes =
            Sql(QStringLiteral("SELECT DC_ID FROM DECLARATION_CAISSE WHERE DSN_ID = %1 ORDER BY DC_ID").arg(DsnId));
        // The types below are given out by position, so exactly four bodies are required.
        ASSERT_EQ(Organismes.size(), 4);
        // URSSAF and a paid-leave fund carry establishment contributions,
        // the DGFiP and a retirement body do not.
        const char* types[] = {"14", "10", "01", "02"};
        // The numbered label makes each body recognisable: the first is "Caisse 0", later shown
        // with its contract reference.
        for (int i = 0; i < 4; ++i)
            Sql(QStringLiteral("UPDATE DECLARATION_CAISSE SET DC_TYPE_CAISSE = '%1', DC_LIBELLE = 'Caisse %2' WHERE "
                               "DC_ID = %3")
                    .arg(QLatin1StringView(types[i]))
                    .arg(i)
                    .arg(Organismes[i]));
        // Lien is the first contract link of body 0, of type 14, whose rows the grid shows.
        // LienExclu is that of body 1, of type 10, whose row must stay out of the grid.
        Lien = Valeur(
            QStringLiteral("SELECT MIN(DCC_ID) FROM DECLARATION_CONTRAT_CAISSE WHERE DC_ID = %1").arg(Organismes[0]));
        LienExclu = Valeur(
            QStringLiteral("SELECT MIN(DCC_ID) FROM DECLARATION_CONTRAT_CAISSE WHERE DC_ID = %1").arg(Organismes[1]));
        // The reference completes the label that the tests look for, "Caisse 0 - REF-A".
        Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT_CAISSE SET DCC_REFERENCE = 'REF-A' WHERE DCC_ID = %1")
                .arg(Lien));
    }

    // The rows of the first body's link: produced with an entered amount,
    // produced and excluded, entered by the user; one on the DGFiP's link
    // (never shown). The first body's payment set wrong.
    void Preparer()
    {
        // Clears the rows on all the links of the declaration, so that each run starts from the
        // same four rows, whatever the previous action stored.
        Sql(QStringLiteral(
                "DELETE FROM COTISATION_ETABLISSEMENT WHERE DCC_ID IN (SELECT DCC_ID FROM "
                "DECLARATION_CONTRAT_CAISSE l JOIN DECLARATION_CAISSE c ON c.DC_ID = l.DC_ID WHERE c.DSN_ID = "
                "%1)")
                .arg(DsnId));
        // In order: calculated 100 and entered 120; calculated 30, nothing entered, excluded;
        // calculated 0 and entered 50, the user's row; and one row on the excluded link. The
        // exclusion flag is written as -1, so readers must compare it with 0 and not with 1.
        Sql(QStringLiteral("INSERT INTO COTISATION_ETABLISSEMENT (DCC_ID, CE_CODE, CE_DATE_DEB_RATT, CE_DATE_FIN_RATT, "
                           "CE_R_MONTANT_CALC, CE_R_MONTANT_SAISI, CE_B_EXCLURE) VALUES (%1, '001', '20240301', "
                           "'20240331', 100, 120, 0), (%1, '002', '20240301', '20240331', 30, NULL, -1), (%1, '002', "
                           "'20240301', '20240331', 0, 50, 0), (%2, '001', '20240301', '20240331', 10, NULL, 0)")
                .arg(Lien, LienExclu));
        // Read in id order, so Ids[0] is the produced row, Ids[1] the excluded one and Ids[2] the
        // user's.
        Ids = Sql(
            QStringLiteral("SELECT CE_ID FROM COTISATION_ETABLISSEMENT WHERE DCC_ID = %1 ORDER BY CE_ID").arg(Lien));
        // 999.99 serves as a witness: it survives when the payment is left alone and disappears
        // when the payment is computed again.
        Sql(QStringLiteral(
                "UPDATE VERSEMENT_OPS SET VO_R_MONTANT_CALC = 999.99, VO_R_MONTANT_SAISI = NULL WHERE DC_ID = "
                "%1")
                .arg(Organismes[0]));
    }

    QStringList Lignes()
    {
        // Ordered by id, so an added row comes last. NULL becomes text and the flag becomes 0 or
        // 1, which gives lines such as "001|100|120|0" for the first row.
        return Sql(QStringLiteral("SELECT CE_CODE, CE_R_MONTANT_CALC, COALESCE(CE_R_MONTANT_SAISI, 'NULL'), "
                                  "CE_B_EXCLURE <> 0 FROM COTISATION_ETABLISSEMENT WHERE DCC_ID = %1 ORDER BY CE_ID")
                       .arg(Lien));
    }
    double Versement()
    {
        // Reads the calculated amount of the first payment only, the lowest VO_ID of the first
        // body.
        return Valeur(
                   QStringLiteral("SELECT VO_R_MONTANT_CALC FROM VERSEMENT_OPS WHERE DC_ID = %1 ORDER BY VO_ID LIMIT 1")
                       .arg(Organismes[0]))
            .toDouble();
    }
    double TotalBordereaux()
    {
        // The expected payment computed apart from the program: the entered amount where there is
        // one, otherwise the calculated one, over all the slips of the body, and 0 when it has
        // none.
        return Valeur(QStringLiteral(
                          "SELECT COALESCE(SUM(COALESCE(a.COAG_R_COT_MONTANT_SAISI, a.COAG_R_COT_MONTANT_CALC)), "
                          "0) FROM COTISATION_AGREGEE a JOIN BORDEREAU_COTISATION b ON b.BC_ID = a.BC_ID JOIN "
                          "DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = b.DCC_ID WHERE l.DC_ID = %1")
                          .arg(Organismes[0]))
            .toDouble();
    }

    // A standalone frame on the declaration's establishment.
    TFrameEtablissement& Charger(bool AutoriserCalcul)
    {
        // The frame goes first because it was loaded with the cache and the declaration that are
        // replaced next. References returned by an earlier call are dead from here on.
        Frame.reset();
        Fermer();
        Connecter();
        // The frame receives only a plain pointer, so the fixture keeps the declaration alive for
        // as long as the frame.
        Dsn = Service->RecupDsnDossier(DsnId);
        Frame = std::make_unique<TFrameEtablissement>();
        Frame->ChargerFrame(*Cache, Dsn.get(), Cache->Etablissements().Trouver(EtablissementId), false,
                            AutoriserCalcul);
        Frame->show();
        return *Frame;
    }
    // Row of the grid holding the contribution of that id.
    int Ligne(const QString& Id)
    {
        // Locate() also makes the row current, so some callers use this function only for that
        // effect, before an action that works on the current row.
        EXPECT_TRUE(Frame->AdaptateurCotisations()->Locate(QStringLiteral("Id"), Id.toLongLong()));
        return Frame->AdaptateurCotisations()->ItemIndex();
    }
    // Chooses the body contract of that label in the dialog the next add opens.
    void Choisir(const QString& Libelle)
    {
        // Has to be called before the action that opens the dialog, as the timer fires inside its
        // modal loop. The label is captured by copy because the lambda runs after this function
        // has returned.
        QTimer::singleShot(0, [Libelle] {
            auto* choix = qobject_cast<TFormChoixListe*>(QApplication::activeModalWidget());
            ASSERT_NE(choix, nullptr);
            // Looks for the label in every cell and selects its row by the first column, so the
            // test does not depend on the column that shows it.
            QAbstractItemModel* m = choix->Grille()->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (m->index(r, c).data().toString() == Libelle)
                        choix->Grille()->setCurrentIndex(m->index(r, 0));
            choix->ButtonOk()->click();
        });
    }
    void TearDown() override
    {
        // The frame is released before the base class tears down what it was loaded with.
        Frame.reset();
        MariaDbEntrepriseEtablissement::TearDown();
    }

    // Ids of the four bodies in DC_ID order, the same order as the types given in SetUp.
    QStringList Organismes;
    QString Lien;
    QString LienExclu;
    QStringList Ids;
    // In this class the name hides the base template Frame<F>(). The base's Entreprise() and
    // Etablissement() still use the template.
    std::unique_ptr<TFrameEtablissement> Frame;
};

TEST_F(MariaDbCotisationsEtablissement, TheGridShowsTheEligibleBodiesRowsWithTheirMarker)
{
    Preparer();
    TFrameEtablissement& f = Charger(false);
    // Four rows were inserted; the one on the type 10 body is left out.
    ASSERT_EQ(f.AdaptateurCotisations()->Count(), 3);
    EXPECT_EQ(f.LibelleContratCaisse(Lien.toLongLong()), QStringLiteral("Caisse 0 - REF-A"));
    // Adapter rows start at 0 while grid rows start after the fixed ones. MarqueSaisie takes the
    // first kind of number and CelluleCotisationModifiable the second, hence the offset added
    // below.
    const int fixes = f.GrilleCotisations()->FixedRows();
    EXPECT_EQ(f.GrilleCotisations()->TexteAffiche(TFrameEtablissement::ColCaisse, fixes),
              QStringLiteral("Caisse 0 - REF-A"));
    // The marker on the produced row entered otherwise; code and dates only
    // on the user's row; nothing on the excluded row.
    struct Cas
    {
        int Ligne;
        bool Marque;
        bool Code;
        bool Montant;
    };
    // Row 0 is marked because 120 was entered over a calculated 100. Row 2 also has an entered
    // amount that differs from its calculated 0, but it belongs to the user and gets no marker.
    for (const Cas& c : {Cas{0, true, false, true}, Cas{1, false, false, false}, Cas{2, false, true, true}}) {
        SCOPED_TRACE(c.Ligne);
        EXPECT_EQ(f.MarqueSaisie(c.Ligne), c.Marque);
        EXPECT_FALSE(f.CelluleCotisationModifiable(TFrameEtablissement::ColCaisse, c.Ligne + fixes));
        EXPECT_EQ(f.CelluleCotisationModifiable(TFrameEtablissement::ColCode, c.Ligne + fixes), c.Code);
        EXPECT_EQ(f.CelluleCotisationModifiable(TFrameEtablissement::ColDateFin, c.Ligne + fixes), c.Code);
        EXPECT_EQ(f.CelluleCotisationModifiable(TFrameEtablissement::ColMontant, c.Ligne + fixes), c.Montant);
    }

    // Without any body of those types there is nothing to add to.
    Sql(QStringLiteral("UPDATE DECLARATION_CAISSE SET DC_TYPE_CAISSE = '10' WHERE DSN_ID = %1").arg(DsnId));
    // Loads everything again after the SQL change. It destroys the frame behind f, so only g may
    // be used from here.
    TFrameEtablissement& g = Charger(false);
    EXPECT_EQ(g.AdaptateurCotisations()->Count(), 0);
    Messages.Effacer();
    // No choice is queued, because the action must stop at the message before opening its dialog.
    g.ActionAjoutCotisation()->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{TFrameEtablissement::MessageSansOrganisme});
}

// Runs six actions, each without and with the payment calculation, from the same starting rows. It
// then compares the stored rows, the refusal message, the first payment and the cached list.
TEST_F(MariaDbCotisationsEtablissement, EachActionStoresItsRowsAndRecomputesOnlyUserRowsWhenAllowed)
{
    // The rows as Preparer stores them.
    const QStringList depart = {QStringLiteral("001|100|120|0"), QStringLiteral("002|30|NULL|1"),
                                QStringLiteral("002|0|50|0")};
    struct Cas
    {
        const char* Nom;
        // Takes the fixture and the frame as arguments, since the table is built before any frame
        // is loaded and each run makes a new one.
        std::function<void(MariaDbCotisationsEtablissement&, TFrameEtablissement&)> Action;
        QStringList Attendu;
        // The payments computed again when the calculation is allowed.
        bool Recalcul;
        // The message the frame raises at validation, if any.
        QString Refus;
    };
    // Adds a contribution the way a user would: choose the body contract, enter the fields, post
    // the row. Leaving out the code gives the incomplete row that validation must refuse.
    const auto nouvelle = [](MariaDbCotisationsEtablissement& T, TFrameEtablissement& F, bool AvecCode) {
        T.Choisir(QStringLiteral("Caisse 0 - REF-A"));
        F.ActionAjoutCotisation()->trigger();
        auto* c = F.AdaptateurCotisations()->CourantDe<TCotisationEtablissement>();
        ASSERT_NE(c, nullptr);
        // Confirms that the row hangs on the expected link, and so that the dialog really picked
        // the label asked for.
        ASSERT_EQ(c->DeclarationContratCaisseId(), T.Lien.toLongLong());
        F.AdaptateurCotisations()->Edit();
        if (AvecCode)
            c->SetCode(QStringLiteral("002"));
        c->SetDateDebRatt(ChaineDsnVersDate(QStringLiteral("20240301")));
        c->SetDateFinRatt(ChaineDsnVersDate(QStringLiteral("20240331")));
        c->SetMontant(12.5);
        F.AdaptateurCotisations()->Post();
    };
    // The same delete action has three outcomes: it removes the user's row, excludes a produced
    // row and includes an excluded one again. Only adding or removing a user's row leads to a new
    // payment calculation. An amount entered on a new row goes to the entered column with 0 as
    // calculated, hence "002|0|12.5|0".
    const Cas cas[] = {
        {"nouvelle-complete", [&](auto& T, auto& F) { nouvelle(T, F, true); },
         depart + QStringList{QStringLiteral("002|0|12.5|0")}, true, QString()},
        {"nouvelle-sans-code", [&](auto& T, auto& F) { nouvelle(T, F, false); }, depart, false,
         TFrameEtablissement::MessageCotisationIncomplete},
        {"suppression-utilisateur",
         [](auto& T, auto& F) {
             // Called only to make the user's row current.
             T.Ligne(T.Ids[2]);
             F.ActionSupprimerCotisation()->trigger();
         },
         depart.mid(0, 2), true, QString()},
        {"exclusion-production",
         [](auto& T, auto& F) {
             // A produced row is never removed by the action here: its flag goes from 0 to 1 and
             // its amounts stay.
             T.Ligne(T.Ids[0]);
             F.ActionSupprimerCotisation()->trigger();
         },
         QStringList{QStringLiteral("001|100|120|1"), depart[1], depart[2]}, false, QString()},
        {"inclusion-production",
         [](auto& T, auto& F) {
             // On the row already excluded the flag goes back from 1 to 0.
             T.Ligne(T.Ids[1]);
             F.ActionSupprimerCotisation()->trigger();
         },
         QStringList{depart[0], QStringLiteral("002|30|NULL|0"), depart[2]}, false, QString()},
        {"reprise-montant-calcule", [](auto& T, auto& F) { F.ReprendreMontantCalcule(T.Ligne(T.Ids[0])); },
         QStringList{QStringLiteral("001|100|NULL|0"), depart[1], depart[2]}, false, QString()},
    };
    for (const Cas& c : cas)
        for (const bool autoriser : {false, true}) {
            SCOPED_TRACE(std::string(c.Nom) + (autoriser ? " calcul autorisé" : " sans calcul"));
            // Each run changes the rows and possibly the payment, so both are set again; the next
            // line checks the starting point.
            Preparer();
            ASSERT_EQ(Lignes(), depart);
            TFrameEtablissement& f = Charger(autoriser);
            Messages.Effacer();
            c.Action(*this, f);
            QString refus;
            // A refusal arrives as an exception. Keeping its text lets one comparison serve both
            // outcomes, as it stays empty when validation succeeds.
            try {
                f.Valider();
            } catch (const Exception& e) {
                refus = e.Message();
            }
            EXPECT_EQ(refus, c.Refus);
            // For the refused row the expected lines are the starting ones: nothing of it was
            // stored.
            EXPECT_EQ(Lignes(), c.Attendu);
            if (c.Recalcul && autoriser) {
                // The payment and the sum may differ in binary representation, so they are
                // compared to within half a cent.
                EXPECT_NEAR(Versement(), TotalBordereaux(), 0.005);
            } else {
                // Either the action does not call for a calculation or it was not allowed: the
                // wrong amount must still be there.
                EXPECT_DOUBLE_EQ(Versement(), 999.99);
            }
            // The cache's list follows the stored rows.
            EXPECT_EQ(Cache->GetCotisationsEtablissements(DsnId).Compter([this](const TCotisationEtablissement& e) {
                return e.DeclarationContratCaisseId() == Lien.toLongLong() && e.Id() != 0;
            }),
                      c.Attendu.size());
        }
}

} // namespace

namespace {

// Pictures of the company and establishment frames in the window, light and
// dark, for whoever looks at them (scripts/screenshots).
TEST_F(MariaDbCotisationsEtablissement, Captures)
{
    Preparer();
    // SetUp left a March declaration of nature 01 in phase 3. With type 02 it shows the
    // contributions, the bank details and the exit request together, which fills the picture.
    Sql(QStringLiteral("UPDATE DSN SET DSN_TYPE_DSN = '02' WHERE DSN_ID = %1").arg(DsnId));
    QTemporaryDir images;
    for (const bool sombre : {false, true}) {
        // Applied before the window is opened again, so its widgets are built under the theme
        // being pictured.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString theme = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        Fermer();
        Ouvrir();
        Fenetre->resize(1280, 900);
        // The window must be exposed before it is captured, otherwise it may not have been painted
        // yet.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fenetre.get()));
        // Called for its effect: selecting the node brings the company frame into view for the
        // capture.
        Entreprise();
        qeltest::CapturerFenetre(*Fenetre, QStringLiteral("dsn-declaration-entreprise") + theme, images.path());
        Etablissement();
        qeltest::CapturerFenetre(*Fenetre, QStringLiteral("dsn-declaration-etablissement") + theme, images.path());
        Fenetre->close();
    }
    // The theme belongs to a shared instance, so the light one is put back for the tests that
    // follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
