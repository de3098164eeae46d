// The payment frame on a declaration of the stand-in's builder: the header
// typed in French and read back from VERSEMENT whatever Qt's locale, the
// tabs by nature and the labels by origin, the bonus, gross and net income
// lists (defaults, drafts, the leave check, removal and exclusion, the
// marker), and the tax office's payments asked again after a change,
// their sentinel left alone when nothing changed.
#include "dsn/screens/frames/FrameVersementDsn.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/controls/EditDate.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

class MariaDbVersementDsn : public qeltest::FenetreDsnEssai
{
protected:
    void SetUp() override
    {
        FenetreDsnEssai::SetUp();
        if (HasFatalFailure())
            return;
        DefinirListe(QStringLiteral("S21.G00.52.001"), QStringLiteral("DSN_EssaiPrime"), {"026", "027"});
        DefinirListe(QStringLiteral("S21.G00.54.001"), QStringLiteral("DSN_EssaiRevenu"), {"03", "10"});
        DefinirListe(QStringLiteral("S21.G00.58.003"), QStringLiteral("DSN_EssaiRevenuNet"), {"01", "02"});
        DefinirListe(QStringLiteral("S21.G00.50.020"), QStringLiteral("DSN_EssaiMoisFctu"), {"01", "02"});
        Sql(QStringLiteral("UPDATE DSN SET DSN_I_PHASE = 3 WHERE DSN_ID = %1").arg(DsnId));
        VerId = Valeur(QStringLiteral("SELECT MIN(VER_ID) FROM VERSEMENT WHERE DSN_ID = %1").arg(DsnId)).toLongLong();
        // A production payment; its lists: a produced bonus entered
        // otherwise, one entered by hand.
        Sql(QStringLiteral("UPDATE VERSEMENT SET VER_DATE = '20240328', VER_R_NET_FISCAL_CALC = 2000, "
                           "VER_R_NET_FISCAL_SAISI = NULL, VER_R_NET_VERSE_CALC = 1800, VER_R_NET_VERSE_SAISI = 1750, "
                           "VER_R_TAUX_PAS = 2.5, VER_R_MTT_PAS = 50 WHERE VER_ID = %1; DELETE FROM PRIME WHERE VER_ID "
                           "= %1; INSERT INTO PRIME (VER_ID, PRI_TYPE_PRIME, PRI_DATE_DEB_RATT, PRI_DATE_FIN_RATT, "
                           "PRI_DATE_VERS_ORIGINE, PRI_R_MONTANT_CALC, PRI_R_MONTANT_SAISI, PRI_B_EXCLURE) VALUES (%1, "
                           "'026', '20240301', '20240331', '20240328', 300, 350, 0), (%1, '027', '20240301', "
                           "'20240331', '20240328', 0, 80, 0)")
                .arg(VerId));
    }
    void TearDown() override
    {
        Frame.reset();
        FenetreDsnEssai::TearDown();
    }

    TFrameVersementDsn& Charger(bool Calcul = false)
    {
        Connecter();
        Dsn = Service->RecupDsnDossier(DsnId);
        Frame = std::make_unique<TFrameVersementDsn>();
        TVersement* v = Cache->GetVersements(DsnId).Trouver([this](const TVersement& V) { return V.Id() == VerId; });
        EXPECT_NE(v, nullptr);
        Frame->ChargerFrame(*Cache, *v, *Dsn, Calcul);
        Frame->show();
        return *Frame;
    }

    QString Colonne(const QString& Nom)
    {
        return Valeur(
            QStringLiteral("SELECT COALESCE(%1, 'NULL') FROM VERSEMENT WHERE VER_ID = %2").arg(Nom).arg(VerId));
    }
    QStringList Primes()
    {
        return Sql(QStringLiteral("SELECT PRI_TYPE_PRIME, PRI_DATE_DEB_RATT, PRI_DATE_FIN_RATT, PRI_DATE_VERS_ORIGINE, "
                                  "PRI_R_MONTANT_CALC, COALESCE(PRI_R_MONTANT_SAISI, 'NULL'), PRI_B_EXCLURE <> 0 FROM "
                                  "PRIME WHERE VER_ID = %1 ORDER BY PRI_ID")
                       .arg(VerId));
    }
    // The calculated amount of the DSN's tax-office payments.
    QStringList Dgfip()
    {
        return Sql(
            QStringLiteral("SELECT o.VO_R_MONTANT_CALC FROM VERSEMENT_OPS o JOIN DECLARATION_CAISSE c ON c.DC_ID = "
                           "o.DC_ID WHERE c.DSN_ID = %1 AND c.DC_TYPE_CAISSE = '10' ORDER BY o.VO_ID")
                .arg(DsnId));
    }
    void Sentinelle()
    {
        Sql(QStringLiteral("UPDATE VERSEMENT_OPS o JOIN DECLARATION_CAISSE c ON c.DC_ID = o.DC_ID SET "
                           "o.VO_R_MONTANT_CALC = 987654 WHERE c.DSN_ID = %1 AND c.DC_TYPE_CAISSE = '10'")
                .arg(DsnId));
    }

    qint64 VerId = 0;
    std::unique_ptr<TFrameVersementDsn> Frame;
};

TEST_F(MariaDbVersementDsn, HeaderReadsFrenchAmountsWhateverTheLocale)
{
    struct Cas
    {
        const char* Edit;
        const char* Texte;
        const char* Colonne;
        const char* Attendu;
    };
    const Cas cas[] = {
        {"EditMonnaieFiscal", "1 234,56", "VER_R_NET_FISCAL_SAISI", "1234.56"},
        {"EditMonnaieVerse", "", "VER_R_NET_VERSE_SAISI", "NULL"},
        {"EditMonnaieTauxPas", "7,5", "VER_R_TAUX_PAS", "7.5"},
        {"EditMonnaieMttPas", "", "VER_R_MTT_PAS", "0"},
        {"EditMonnaieMttSoumisPas", "12,3", "VER_R_MTT_SOUMIS_PAS_SAISI", "12.3"},
    };
    const QLocale avant;
    for (const QLocale& locale : {QLocale(QLocale::French), QLocale(QLocale::C), QLocale(QLocale::German)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        Frame.reset();
        Cache.reset();
        Service.reset();
        TFrameVersementDsn& f = Charger();
        // The entered amount shows in French, its absence as nothing.
        EXPECT_EQ(f.EditMonnaie(QStringLiteral("EditMonnaieVerse"))->text(), QStringLiteral("1 750,00"));
        EXPECT_TRUE(f.EditMonnaie(QStringLiteral("EditMonnaieFiscal"))->text().isEmpty());
        for (const Cas& c : cas)
            f.EditMonnaie(QString::fromLatin1(c.Edit))->setText(QString::fromUtf8(c.Texte));
        f.Valider();
        for (const Cas& c : cas)
            EXPECT_EQ(Colonne(QString::fromLatin1(c.Colonne)), QString::fromLatin1(c.Attendu)) << c.Edit;
        // The cleared entered amount: the payment's own is the calculated one.
        EXPECT_EQ(f.Versement()->NetVerse(), 1800);
        Sql(QStringLiteral("UPDATE VERSEMENT SET VER_R_NET_FISCAL_SAISI = NULL, VER_R_NET_VERSE_SAISI = 1750, "
                           "VER_R_TAUX_PAS = 2.5, VER_R_MTT_PAS = 50, VER_R_MTT_SOUMIS_PAS_SAISI = NULL WHERE VER_ID = "
                           "%1")
                .arg(VerId));
    }
    QLocale::setDefault(avant);

    // No date: refused, nothing written.
    Frame.reset();
    Cache.reset();
    Service.reset();
    TFrameVersementDsn& f = Charger();
    const QString ligne = Sql(QStringLiteral("SELECT * FROM VERSEMENT WHERE VER_ID = %1").arg(VerId)).join(u'\n');
    f.EditDateVersement()->SetText(QString());
    f.EditMonnaie(QStringLiteral("EditMonnaieTauxPas"))->setText(QStringLiteral("9"));
    try {
        f.Valider();
        ADD_FAILURE() << "sans date accepté";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), TFrameVersementDsn::MessageDate);
    }
    EXPECT_EQ(Sql(QStringLiteral("SELECT * FROM VERSEMENT WHERE VER_ID = %1").arg(VerId)).join(u'\n'), ligne);
}

TEST_F(MariaDbVersementDsn, TabsFollowTheNatureAndLabelsTheOrigin)
{
    struct Cas
    {
        const char* Nature;
        bool Production;
        bool RevenuNet;
        bool Regularisation;
        bool Fctu;
        const char* Libelle;
    };
    const Cas cas[] = {
        {"01", true, true, true, false, "Rémunération nette fiscale saisie"},
        {"02", false, true, false, false, "Rémunération nette fiscale"},
        {"07", true, false, false, true, "Rémunération nette fiscale saisie"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nature);
        Sql(QStringLiteral("UPDATE DSN SET DSN_NATURE = '%1' WHERE DSN_ID = %2; UPDATE VERSEMENT SET "
                           "VER_MOIS_RATTACHE_FCTU = '', VER_R_NET_FISCAL_CALC = %3, VER_R_NET_VERSE_CALC = %3, "
                           "VER_R_MTT_NON_IMPOSABLE_CALC = 0, VER_R_MTT_ABATTEMENT_FISCAL_CALC = 0, "
                           "VER_R_MTT_SOUMIS_PAS_CALC = 0 WHERE VER_ID = %4")
                .arg(QString::fromLatin1(c.Nature))
                .arg(DsnId)
                .arg(c.Production ? 2000 : 0)
                .arg(VerId));
        Frame.reset();
        Cache.reset();
        Service.reset();
        TFrameVersementDsn& f = Charger();
        QTabWidget& o = *f.PageControlVersement();
        EXPECT_TRUE(o.isTabVisible(o.indexOf(f.Onglet(QStringLiteral("TabSheetPrime")))));
        EXPECT_TRUE(o.isTabVisible(o.indexOf(f.Onglet(QStringLiteral("TabSheetRevenuBrut")))));
        EXPECT_EQ(o.isTabVisible(o.indexOf(f.Onglet(QStringLiteral("TabSheetRevenuNet")))), c.RevenuNet);
        EXPECT_EQ(o.isTabVisible(o.indexOf(f.Onglet(QStringLiteral("TabSheetRegularisationPas")))), c.Regularisation);
        EXPECT_EQ(f.QELEditChoixListeMoisRattacheFCTU()->isVisible(), c.Fctu);
        if (c.Fctu) {
            EXPECT_EQ(f.QELEditChoixListeMoisRattacheFCTU()->Code(), QStringLiteral("01"));
        }
        EXPECT_EQ(f.Libelle(QStringLiteral("LabelMonnaieFiscal"))->text(), QString::fromUtf8(c.Libelle));
        EXPECT_EQ(f.EditMonnaie(QStringLiteral("EditMonnaieFiscalCalc"))->isVisible(), c.Production);
        EXPECT_EQ(f.Libelle(QStringLiteral("LabelMonnaieVerseCalc"))->isVisible(), c.Production);
    }
    // A nature 07 payment without its month gets "01" on validation.
    Frame->Valider();
    EXPECT_EQ(Colonne(QStringLiteral("VER_MOIS_RATTACHE_FCTU")), QStringLiteral("01"));
}

TEST_F(MariaDbVersementDsn, ListsKeepDraftsUntilTheirCodeAndExcludeProductionRows)
{
    TFrameVersementDsn& f = Charger();
    TListeVersementDsn& p = f.Primes();
    ASSERT_EQ(p.Adaptateur().Count(), 2);
    const QStringList avant = Primes();

    // A new bonus: the DSN's month and the payment's date, a draft.
    p.Adaptateur().SetItemIndex(1);
    Messages.Effacer();
    f.findChild<QAction*>(QStringLiteral("MenuItemAjoutPrime"))->trigger();
    ASSERT_EQ(p.Adaptateur().Count(), 3);
    EXPECT_EQ(p.Adaptateur().ItemIndex(), 2);
    const auto& nouvelle = *static_cast<TPrime*>(p.Adaptateur().Courant());
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), nouvelle.DateDebRatt()), QStringLiteral("20240301"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), nouvelle.DateFinRatt()), QStringLiteral("20240331"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), nouvelle.DateVersOrigine()), QStringLiteral("20240328"));
    EXPECT_EQ(Primes(), avant);
    // Posted without its code: still nothing; it may not be left.
    p.Adaptateur().Post();
    EXPECT_EQ(Primes(), avant);
    EXPECT_FALSE(p.Adaptateur().SetItemIndex(0));
    EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("Le type de prime doit être renseigné.")});
    EXPECT_EQ(p.Adaptateur().ItemIndex(), 2);
    EXPECT_THROW(f.Valider(), EAbort);
    EXPECT_EQ(Primes(), avant);
    // With its code: stored once.
    const int fixes = p.Grille().FixedRows();
    p.Grille().EcrireTexteEdition(0, 2 + fixes, QStringLiteral("027"));
    p.Grille().EcrireTexteEdition(4, 2 + fixes, QStringLiteral("45,5"));
    p.Adaptateur().Post();
    EXPECT_EQ(Primes().value(2), QStringLiteral("027|20240301|20240331|20240328|0|45.5|0"));
    EXPECT_EQ(Primes().size(), 3);
    EXPECT_EQ(Cache->GetPrimes(DsnId).Count(),
              Valeur(QStringLiteral("SELECT COUNT(*) FROM PRIME p JOIN VERSEMENT v ON v.VER_ID = p.VER_ID WHERE "
                                    "v.DSN_ID = %1")
                         .arg(DsnId))
                  .toInt());

    // The production row: locked code and dates, the marker; excluded, then
    // included again, never deleted.
    EXPECT_TRUE(p.Grille().EstLectureSeule(0, fixes));
    EXPECT_FALSE(p.Grille().EstLectureSeule(4, fixes));
    EXPECT_FALSE(p.Grille().EstLectureSeule(0, 1 + fixes));
    EXPECT_TRUE(p.Marque(0));
    EXPECT_FALSE(p.Marque(1));
    p.Adaptateur().SetItemIndex(0);
    Messages.Effacer();
    f.findChild<QAction*>(QStringLiteral("MenuItemSupprPrime"))->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("Êtes-vous sûr de vouloir exclure la prime ?")});
    EXPECT_EQ(Primes().value(0), QStringLiteral("026|20240301|20240331|20240328|300|350|1"));
    EXPECT_TRUE(p.Grille().EstLectureSeule(4, fixes));
    f.findChild<QAction*>(QStringLiteral("MenuItemSupprPrime"))->trigger();
    EXPECT_EQ(Primes().value(0), QStringLiteral("026|20240301|20240331|20240328|300|350|0"));

    // The marker's click gives the calculated amount back.
    Messages.Effacer();
    p.RestaurerMontant();
    EXPECT_EQ(Messages.Messages.size(), 1);
    EXPECT_TRUE(Messages.Messages.value(0).endsWith(QStringLiteral("Montant : 300,00")));
    EXPECT_EQ(Primes().value(0), QStringLiteral("026|20240301|20240331|20240328|300|NULL|0"));
    EXPECT_FALSE(p.Marque(0));

    // The hand row deleted; a draft deleted without a statement.
    p.Adaptateur().SetItemIndex(1);
    f.findChild<QAction*>(QStringLiteral("MenuItemSupprPrime"))->trigger();
    EXPECT_EQ(Primes().size(), 2);
    f.findChild<QAction*>(QStringLiteral("MenuItemAjoutPrime"))->trigger();
    const QStringList avecBrouillon = Primes();
    f.findChild<QAction*>(QStringLiteral("MenuItemSupprPrime"))->trigger();
    EXPECT_EQ(Primes(), avecBrouillon);
    EXPECT_EQ(p.Adaptateur().Count(), 2);
}

TEST_F(MariaDbVersementDsn, IncomeListsTakeTheMonthOfTheDeclaration)
{
    TFrameVersementDsn& f = Charger();
    struct Cas
    {
        TListeVersementDsn* Liste;
        const char* Action;
        const char* Code;
        const char* Requete;
    };
    const Cas cas[] = {
        {&f.RevenusBruts(), "MenuItemAjoutRevenu", "10",
         "SELECT RB_TYPE_REVENU, RB_DATE_DEB_RATT, RB_DATE_FIN_RATT FROM REVENU_BRUT WHERE VER_ID = %1 ORDER BY RB_ID "
         "DESC LIMIT 1"},
        {&f.RevenusNets(), "MenuItemAjoutEltRevenuNet", "02",
         "SELECT ERN_TYPE_ELT_REVENU_NET, ERN_DATE_DEB, ERN_DATE_FIN FROM ELT_REVENU_NET WHERE VER_ID = %1 ORDER BY "
         "ERN_ID "
         "DESC LIMIT 1"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Action);
        const QString requete = QString::fromLatin1(c.Requete).arg(VerId);
        const QStringList avant = Sql(requete);
        f.findChild<QAction*>(QString::fromLatin1(c.Action))->trigger();
        // A draft until its type.
        EXPECT_EQ(Sql(requete), avant);
        const int ligne = c.Liste->Adaptateur().ItemIndex() + c.Liste->Grille().FixedRows();
        c.Liste->Grille().EcrireTexteEdition(0, ligne, QString::fromLatin1(c.Code));
        c.Liste->Adaptateur().Post();
        EXPECT_EQ(Sql(requete).value(0), QString::fromLatin1(c.Code) + QStringLiteral("|20240301|20240331"));
    }
}

TEST_F(MariaDbVersementDsn, TaxOfficePaymentsAreAskedAgainAfterAChange)
{
    // The declaration's first organism becomes the tax office.
    const QString organisme =
        Valeur(QStringLiteral("SELECT MIN(DC_ID) FROM DECLARATION_CAISSE WHERE DSN_ID = %1").arg(DsnId));
    Sql(QStringLiteral("UPDATE DECLARATION_CAISSE SET DC_TYPE_CAISSE = '10' WHERE DC_ID = %1").arg(organisme));
    Sentinelle();
    ASSERT_FALSE(Dgfip().isEmpty()) << "pas de versement à l'organisme DGFiP";
    TFrameVersementDsn& f = Charger(false);
    // Nothing changed: nothing asked.
    f.Valider();
    EXPECT_EQ(Dgfip(), QStringList(Dgfip().size(), QStringLiteral("987654")));

    // The withheld amount changed, without the organisms' recompute allowed.
    f.EditMonnaie(QStringLiteral("EditMonnaieMttPas"))->setText(QStringLiteral("61,25"));
    f.Valider();
    // The stand-in's sum: the withheld amounts and the corrections.
    const auto somme = [this] {
        return Valeur(QStringLiteral("SELECT (SELECT SUM(VER_R_MTT_PAS) FROM VERSEMENT WHERE DSN_ID = %1) + (SELECT "
                                     "COALESCE(SUM(r.RP_R_MTT), 0) FROM REGULARISATION_PAS r JOIN VERSEMENT v ON "
                                     "v.VER_ID = r.VER_ID WHERE v.DSN_ID = %1)")
                          .arg(DsnId))
            .toDouble();
    };
    EXPECT_NEAR(Dgfip().value(0).toDouble(), somme(), 0.005);

    // A correction added, then deleted: asked again each time.
    const auto regularisations = [this] {
        return Valeur(QStringLiteral("SELECT COUNT(*) FROM REGULARISATION_PAS WHERE VER_ID = %1").arg(VerId)).toInt();
    };
    const int avant = regularisations();
    Sentinelle();
    f.findChild<QAction*>(QStringLiteral("MenuItemAjoutRegPas"))->trigger();
    EXPECT_NE(Dgfip().value(0), QStringLiteral("987654"));
    EXPECT_EQ(regularisations(), avant + 1);
    // Its amount entered: stored and asked again.
    Sentinelle();
    TListeVersementDsn& r = f.RegularisationsPas();
    r.Grille().EcrireTexteEdition(6, r.Adaptateur().ItemIndex() + r.Grille().FixedRows(), QStringLiteral("-20,5"));
    r.Adaptateur().Post();
    EXPECT_NEAR(Dgfip().value(0).toDouble(), somme(), 0.005);
    Sentinelle();
    f.findChild<QAction*>(QStringLiteral("MenuItemSupprRegPas"))->trigger();
    EXPECT_NE(Dgfip().value(0), QStringLiteral("987654"));
    EXPECT_EQ(regularisations(), avant);
}

TEST_F(MariaDbVersementDsn, AReadOnlyDeclarationEditsNothing)
{
    Sql(QStringLiteral("UPDATE DSN SET DSN_I_ETAT = 40 WHERE DSN_ID = %1").arg(DsnId));
    const QString requete =
        QStringLiteral(
            "SELECT MD5(CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT_WS(',', VER_ID, VER_DATE, VER_R_TAUX_PAS, "
            "VER_R_NET_VERSE_SAISI)) FROM VERSEMENT WHERE DSN_ID = %1), (SELECT GROUP_CONCAT(CONCAT_WS(',', "
            "PRI_ID, PRI_B_EXCLURE, PRI_R_MONTANT_SAISI)) FROM PRIME WHERE VER_ID = %2)))")
            .arg(DsnId)
            .arg(VerId);
    const QString avant = Valeur(requete);
    TFrameVersementDsn& f = Charger();
    for (TListeVersementDsn* l : {&f.Primes(), &f.RevenusBruts(), &f.RevenusNets(), &f.RegularisationsPas()}) {
        for (int col = 0; col < 6; ++col)
            EXPECT_TRUE(l->Grille().EstLectureSeule(col, l->Grille().FixedRows())) << col;
        EXPECT_FALSE(l->Marque(0));
    }
    for (QAction* a : f.findChildren<QAction*>())
        if (a->objectName().startsWith(QStringLiteral("MenuItem"))) {
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
            a->trigger();
        }
    for (int i = 0; i < f.PageControlVersement()->count(); ++i)
        f.PageControlVersement()->setCurrentIndex(i);
    f.EditMonnaie(QStringLiteral("EditMonnaieTauxPas"))->setText(QStringLiteral("9"));
    f.Valider();
    EXPECT_EQ(Valeur(requete), avant);
}

TEST_F(MariaDbVersementDsn, Captures)
{
    QTemporaryDir images;
    for (const bool sombre : {false, true}) {
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString theme = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        Frame.reset();
        TFrameVersementDsn& f = Charger();
        f.resize(1000, 720);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        qeltest::CapturerFenetre(f, QStringLiteral("dsn-versement-prime") + theme, images.path());
        f.PageControlVersement()->setCurrentWidget(f.Onglet(QStringLiteral("TabSheetRegularisationPas")));
        qeltest::CapturerFenetre(f, QStringLiteral("dsn-versement-regularisation") + theme, images.path());
        Frame.reset();
    }
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
