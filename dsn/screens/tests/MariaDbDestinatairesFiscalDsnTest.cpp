// The recipients and tax-liability frames of the declaration window on a
// declaration of the stand-in's builder: the recipient values offered
// against the test's own statement on the common base, the choice until
// every value is used, the deletion; the entered-value marker and the
// locked cells of the tax liabilities, exclusion and inclusion stored, an
// unstored row deleted without a statement, and a read-only declaration.
#include "dsn/screens/fenetre/FormGestionLieuxTravail.h"
#include "dsn/screens/frames/FrameDeclDestinataire.h"
#include "dsn/screens/frames/FrameFiscalDsn.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleTheme.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class MariaDbDestinatairesFiscalDsn : public qeltest::FenetreDsnEssai
{
protected:
    void SetUp() override
    {
        FenetreDsnEssai::SetUp();
        if (HasFatalFailure())
            return;
        // The value lists of the three rubrics, phase 3, in the common base.
        DefinirListe(QStringLiteral("S20.G00.08.001"), QStringLiteral("DSN_EssaiDestinataire"),
                     {"01", "02", "03", "04"});
        DefinirListe(QStringLiteral("S21.G00.44.001"), QStringLiteral("DSN_EssaiAssuj"), {"001", "002"});
        DefinirListe(QStringLiteral("S21.G00.44.004"), QStringLiteral("DSN_EssaiMotif"), {"01", "02"});
        Sql(QStringLiteral("DELETE FROM DECLARATION_DESTINATAIRE WHERE DSN_ID = %1; INSERT INTO "
                           "DECLARATION_DESTINATAIRE (DSN_ID, DD_CODE) VALUES (%1, '02')")
                .arg(DsnId));
        // Tax liabilities: produced with an entered amount, produced as
        // produced, produced and excluded (entered too), entered by the user.
        Sql(QStringLiteral(
                "DELETE FROM ASSUJETTISSEMENT_FISCAL WHERE DSN_ID = %1; INSERT INTO ASSUJETTISSEMENT_FISCAL "
                "(DSN_ID, ASFI_CODE, ASFI_R_MONTANT_CALC, ASFI_R_MONTANT_SAISI, ASFI_B_EXCLURE, ASFI_I_MILLESIME) "
                "VALUES (%1, '001', 100, 120, 0, 2024), (%1, '002', 80, NULL, 0, 2024), (%1, '001', 60, 75, -1, "
                "2024), (%1, '002', 0, 50, 0, 2024)")
                .arg(DsnId));
    }

    template <class F>
    F& Frame(TFormDetailDsn::TEmplacement E, int Genre)
    {
        Fenetre->TreeViewDecl()->setCurrentItem(Noeud(Genre));
        auto* f = dynamic_cast<F*>(Fenetre->Frame(E));
        EXPECT_NE(f, nullptr);
        EXPECT_TRUE(f && f->isVisible());
        return *f;
    }
    TFrameDeclDestinataire& Destinataires()
    {
        return Frame<TFrameDeclDestinataire>(TFormDetailDsn::FrameDeclDestinataire, GenreNoeudDsn::Destinataires);
    }
    TFrameFiscalDsn& Fiscal()
    {
        return Frame<TFrameFiscalDsn>(TFormDetailDsn::FrameFiscalDsn, GenreNoeudDsn::DonneesFiscales);
    }

    QStringList Codes()
    {
        return Sql(QStringLiteral("SELECT DD_CODE FROM DECLARATION_DESTINATAIRE WHERE DSN_ID = %1 ORDER BY DD_CODE")
                       .arg(DsnId));
    }
    // The codes the test expects offered: the phase's values not used yet.
    QStringList CodesLibres()
    {
        return D.Bases
            .Sql(D.Bases.Commune,
                 QStringLiteral("SELECT l.LD_VALEUR FROM LISTE_DSN l JOIN DSN_CONTROLE c ON c.DC_DATATYPE = "
                                "l.LD_DATATYPE AND c.DC_I_PHASE = l.LD_I_PHASE WHERE c.DC_SEGMENT = "
                                "'S20.G00.08.001' AND l.LD_I_PHASE = 3 ORDER BY l.LD_VALEUR"))
            .filter(QRegularExpression(QStringLiteral("^(?!(%1)$)").arg(Codes().join(u'|'))));
    }

    // Chooses Code in the choice dialog the next trigger opens.
    void Choisir(const QString& Code)
    {
        QTimer::singleShot(0, [Code] {
            auto* choix = qobject_cast<TFormChoixListe*>(QApplication::activeModalWidget());
            ASSERT_NE(choix, nullptr);
            QAbstractItemModel* m = choix->Grille()->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (m->index(r, c).data().toString() == Code)
                        choix->Grille()->setCurrentIndex(m->index(r, 0));
            choix->ButtonOk()->click();
        });
    }

    QStringList Assujettissements()
    {
        return Sql(QStringLiteral("SELECT ASFI_CODE, ASFI_R_MONTANT_CALC, COALESCE(ASFI_R_MONTANT_SAISI, 'NULL'), "
                                  "ASFI_B_EXCLURE <> 0 FROM ASSUJETTISSEMENT_FISCAL WHERE DSN_ID = %1 ORDER BY ASFI_ID")
                       .arg(DsnId));
    }
};

TEST_F(MariaDbDestinatairesFiscalDsn, RecipientsOfferOnlyTheUnusedValuesUntilNoneIsLeft)
{
    Ouvrir();
    TFrameDeclDestinataire& f = Destinataires();
    EXPECT_TRUE(f.ActionAjout()->isEnabled());
    // No cell of the recipients is editable.
    EXPECT_TRUE(f.Grille()->EstLectureSeule(0, f.Grille()->FixedRows()));

    for (const QString& code : {QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("04")}) {
        SCOPED_TRACE(code.toStdString());
        QStringList offerts;
        for (const QString& l : f.ValeursProposees())
            offerts << l.section(u'=', 0, 0);
        EXPECT_EQ(offerts, CodesLibres());
        Choisir(code);
        f.ActionAjout()->trigger();
        EXPECT_TRUE(Codes().contains(code));
        EXPECT_EQ(f.Adaptateur()->Count(), Codes().size());
    }
    EXPECT_EQ(Codes(), (QStringList{"01", "02", "03", "04"}));
    // Every value used: the dialog says its list is empty, nothing added.
    Messages.Effacer();
    // A choice dialog shown after all is a fault: closed, not waited on. The
    // guard lives with the test: a timer left pending would fire in the next
    // test of the process and close that test's own dialog.
    QTimer garde;
    garde.setSingleShot(true);
    QObject::connect(&garde, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "choix proposé alors que toutes les valeurs sont prises";
            w->close();
        }
    });
    garde.start(0);
    f.ActionAjout()->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("La liste est vide !")});
    EXPECT_EQ(Codes().size(), 4);

    // Deleting the current recipient, after the question.
    ASSERT_TRUE(f.Adaptateur()->Locate(QStringLiteral("Code"), QStringLiteral("02")));
    Messages.Effacer();
    f.ActionSupprimer()->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{TFrameDeclDestinataire::QuestionSuppression});
    EXPECT_EQ(Codes(), (QStringList{"01", "03", "04"}));
    EXPECT_EQ(Cache->GetDeclarationsDestinataires(DsnId).Count(), 3);
}

TEST_F(MariaDbDestinatairesFiscalDsn, TaxMarkerLocksExclusionAndUnstoredDeletion)
{
    Ouvrir();
    TFrameFiscalDsn& f = Fiscal();
    ASSERT_EQ(f.Adaptateur()->Count(), 4);
    const int fixes = f.Grille()->FixedRows();
    // The marker: only the produced row whose amount was entered otherwise.
    struct Cas
    {
        int Ligne;
        bool Marque;
        bool Modifiable;
        const char* Bouton;
    };
    const Cas cas[] = {{0, true, true, "Exclure"},
                       {1, false, true, "Exclure"},
                       {2, false, false, "Inclure"},
                       {3, false, true, "Supprimer"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Ligne);
        EXPECT_EQ(f.MarqueSaisie(c.Ligne), c.Marque);
        for (int col = 0; col < TFrameFiscalDsn::ColMarque; ++col)
            EXPECT_EQ(!f.Grille()->EstLectureSeule(col, c.Ligne + fixes), c.Modifiable) << col;
        EXPECT_TRUE(f.Grille()->EstLectureSeule(TFrameFiscalDsn::ColMarque, c.Ligne + fixes));
        f.Adaptateur()->SetItemIndex(c.Ligne);
        EXPECT_EQ(f.ActionSupprimer()->text(), QString::fromLatin1(c.Bouton));
    }

    // Excluding the marked row: stored, marker gone, cells locked; then
    // included again.
    const QStringList avant = Assujettissements();
    f.Adaptateur()->SetItemIndex(0);
    Messages.Effacer();
    f.ActionSupprimer()->trigger();
    EXPECT_EQ(Messages.Messages,
              QStringList{QStringLiteral("Êtes-vous sûr de vouloir exclure l'assujettissement fiscal ?")});
    EXPECT_EQ(Assujettissements().value(0), QStringLiteral("001|100|120|1"));
    EXPECT_FALSE(f.MarqueSaisie(0));
    EXPECT_TRUE(f.Grille()->EstLectureSeule(1, fixes));
    f.ActionSupprimer()->trigger();
    EXPECT_EQ(Assujettissements(), avant);
    EXPECT_TRUE(f.MarqueSaisie(0));

    // A row appended and deleted before being stored: nothing written.
    f.ActionAjout()->trigger();
    EXPECT_EQ(f.Adaptateur()->Count(), 5);
    f.ActionSupprimer()->trigger();
    EXPECT_EQ(f.Adaptateur()->Count(), 4);
    EXPECT_EQ(Assujettissements(), avant);

    // An entered row is stored when the node changes.
    f.ActionAjout()->trigger();
    const int ligne = f.Grille()->RowCount() - 1;
    f.Grille()->EcrireTexteEdition(TFrameFiscalDsn::ColCode, ligne, QStringLiteral("002"));
    f.Grille()->EcrireTexteEdition(TFrameFiscalDsn::ColMillesime, ligne, QStringLiteral("2023"));
    Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
    EXPECT_EQ(Sql(QStringLiteral("SELECT ASFI_CODE, ASFI_I_MILLESIME FROM ASSUJETTISSEMENT_FISCAL WHERE DSN_ID = %1 "
                                 "ORDER BY ASFI_ID DESC LIMIT 1")
                      .arg(DsnId)),
              QStringList{QStringLiteral("002|2023")});
}

TEST_F(MariaDbDestinatairesFiscalDsn, AReadOnlyDeclarationChangesNothing)
{
    Sql(QStringLiteral("UPDATE DSN SET DSN_I_ETAT = 20 WHERE DSN_ID = %1").arg(DsnId));
    Messages.Repondre(mrNo);
    Ouvrir();
    ASSERT_TRUE(Fenetre->LectureSeule());
    TFrameDeclDestinataire& d = Destinataires();
    EXPECT_FALSE(d.ActionAjout()->isEnabled());
    EXPECT_FALSE(d.ActionSupprimer()->isEnabled());
    TFrameFiscalDsn& f = Fiscal();
    EXPECT_FALSE(f.ActionAjout()->isEnabled());
    EXPECT_FALSE(f.ActionSupprimer()->isEnabled());
    for (int ligne = 0; ligne < f.Adaptateur()->Count(); ++ligne) {
        EXPECT_FALSE(f.MarqueSaisie(ligne));
        for (int col = 0; col <= TFrameFiscalDsn::ColMarque; ++col)
            EXPECT_TRUE(f.Grille()->EstLectureSeule(col, ligne + f.Grille()->FixedRows())) << ligne << ' ' << col;
    }
}

} // namespace

namespace {

// Pictures of the two frames in the window and of the work-places dialog,
// light and dark, for whoever looks at them (scripts/screenshots).
TEST_F(MariaDbDestinatairesFiscalDsn, Captures)
{
    DefinirListe(QStringLiteral("S21.G00.85.010"), QStringLiteral("DSN_EssaiNatureLieu"), {"01", "02"});
    QTemporaryDir images;
    for (const bool sombre : {false, true}) {
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString theme = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        Fenetre.reset();
        Ouvrir();
        Fenetre->resize(1280, 800);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fenetre.get()));
        Destinataires();
        qeltest::CapturerFenetre(*Fenetre, QStringLiteral("dsn-declaration-destinataires") + theme, images.path());
        Fiscal();
        qeltest::CapturerFenetre(*Fenetre, QStringLiteral("dsn-declaration-fiscal") + theme, images.path());
        Fenetre->close();

        TFormGestionLieuxTravail lieux;
        lieux.Preparer(*Cache, *Dsn);
        lieux.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&lieux));
        qeltest::CapturerFenetre(lieux, QStringLiteral("dsn-lieux-travail") + theme, images.path());
        lieux.Modifier();
        qeltest::CapturerFenetre(lieux, QStringLiteral("dsn-lieu-travail") + theme, images.path());
        lieux.Annuler();
        lieux.hide();
    }
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
