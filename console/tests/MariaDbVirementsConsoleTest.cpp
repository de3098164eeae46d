// Paying DOS001 of the demo firm from its client-file view, as main sets the
// program up: the employee grid's menu opens the transfer dialog on the
// file's banks from the directory (the first with a relation id above
// 2^31), "Générer" files one SEPA file per establishment in the document
// store under the plan "PVIR", stamps the payslips paid and previews the
// transfers list; the advances of the month (reference value 141) are paid
// the same way, without stamping anything.
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/MenuSalaries.h"
#include "console/fenetres/ModeleGrilleSalaries.h"
#include "console/fenetres/MoteurEditionRapports.h"
#include "console/gestion/ServicesGedConsole.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "payroll/editions/catalogue/CatalogueEditions.h"
#include "payroll/editions/virements/Virements.h"
#include "payroll/payslips/generation/FormGenerationVirements.h"
#include "payroll/payslips/module/ServicesBulletinPaie.h"
#include "payroll/payslips/sepa/ParametresSEPA.h"
#include "reports/editions/MoteurEditions.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/preview/Previsualisation.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "testsupport/OutilsProcessus.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

using R = TReglesMenuSalaries;

class MariaDbVirementsConsole : public qeltest::DemoCabinetGedMariaDb
{
protected:
    void SetUp() override
    {
        DemoCabinetGedMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        QELImprimantes::Initialiser();
        TPrinterPrevu::Initialiser();
        TListeIntegrationQR::Initialiser();
        TServicesGedEdition::Enregistrer(&Ged);
        TCatalogueEditions::Enregistrer();
        IMoteurEdition::Enregistrer(&Moteur);
        Services = std::make_unique<TServicesBulletinPaie>(IServicesBulletin::Instance());
        IServicesBulletin::Enregistrer(Services.get());
        TFabriqueVueDossier::Enregistrer(&TFrameZovivivazudDossier::Creer);
        TFrameZovivivazudDossier::EnregistrerRapportProduction([](const QString&, const QString&) {});
        TMoteurEditions::SurPrevisualiser = [this](TPrevisualisationGenerique&) {
            auto* iqr = dynamic_cast<TIQRVirements*>(TListeIntegrationQR::Instance().TrouverIQR(u"TIQRVirements"_s));
            ASSERT_NE(iqr, nullptr);
            Listes << iqr->Fiche().Nombre();
        };
        Paie = (Prefixe + u"paie_dos001"_s).toLower();
        Periode = Sql(u"SELECT MAX(DSB_PERIODE) FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN"_s.arg(Paie)).value(0);
        ASSERT_EQ(Periode.size(), 6);
    }
    void TearDown() override
    {
        qeltest::AttendreFinVerification();
        TMoteurEditions::SurPrevisualiser = {};
        TMoteurEditions::ViderRegistres();
        TFabriqueVueDossier::Enregistrer({});
        TFrameZovivivazudDossier::EnregistrerRapportProduction({});
        IServicesBulletin::Enregistrer(nullptr);
        IMoteurEdition::Enregistrer(nullptr);
        TServicesGedEdition::Enregistrer(nullptr);
        TListeIntegrationQR::Finaliser();
        TPrinterPrevu::Finaliser();
        QELImprimantes::Finaliser();
        DemoCabinetGedMariaDb::TearDown();
    }

    // The establishment's row of the grid made current, then the menu's
    // transfer item; the dialog answered by Piloter while it is open.
    void Payer(TFrameZovivivazudDossier& Vue, int EtabId, R::TElement Item,
               const std::function<void(TFormGenerationVirements&)>& Piloter)
    {
        int ligne = -1;
        for (int l = 0; l < Vue.ModeleSalaries()->rowCount() && ligne < 0; ++l)
            if (Vue.ModeleSalaries()->Ligne(l).Etablissement && Vue.ModeleSalaries()->Ligne(l).EtabId == EtabId)
                ligne = l;
        ASSERT_GE(ligne, 0) << "établissement " << EtabId;
        Vue.GrilleSalaries()->setCurrentIndex(Vue.ModeleSalaries()->index(ligne, TModeleGrilleSalaries::ColMATRICULE));
        TMenuSalaries& menu = *Vue.MenuSalaries();
        menu.AfficherMenu(ligne, QPoint(10, 10));
        menu.Menu()->hide();
        QAction* action = menu.Action(Item);
        ASSERT_TRUE(action->isVisible() && action->isEnabled());
        bool ouvert = false;
        QTimer::singleShot(0, [&] {
            auto* f = dynamic_cast<TFormGenerationVirements*>(QApplication::activeModalWidget());
            if (!f)
                return;
            ouvert = true;
            f->Informer = [this](const QString& Message, bool) { Dits << Message; };
            f->AfficherParametres = [](TParametresSEPA& P) {
                P.FFormatSepa = u"FR_001.001.03"_s;
                return true;
            };
            Piloter(*f);
            f->reject();
        });
        action->trigger();
        EXPECT_TRUE(ouvert);
    }

    // The store's transfer documents of DOS001: name, node, stored file.
    QStringList Documents()
    {
        return Sql(u"SELECT D.DOC_NOM, D.KEMOGED_ID, D.FICHIER, D.CHIFFRE FROM `%1`.GED_DOCUMENT D WHERE D.ADR_CODE = "
                   "'DOS001' AND D.DOC_NOM LIKE 'VIREMENTS%' ORDER BY D.DAA_ID"_s.arg(BaseAnnuaire));
    }
    QString NoeudPVIR()
    {
        return Sql(u"SELECT KEMOGED_ID FROM `%1`.PLAN_CLASSEMENT WHERE PLANC_CODE = 'PVIR'"_s.arg(Superviseur()))
            .value(0);
    }
    QStringList Stamps()
    {
        return Sql(u"SELECT BUL_ID FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE = '%2' AND "
                   "DSB_DATE_BUL_VIREMENT IS NOT NULL ORDER BY BUL_ID"_s.arg(Paie, Periode));
    }

    TServicesGedConsole Ged;
    TMoteurEditionRapports Moteur;
    std::unique_ptr<TServicesBulletinPaie> Services;
    QString Paie;
    QString Periode;
    QStringList Dits;
    QList<int> Listes;
};

// Salaries: from the first establishment's row, every establishment of the
// bank once the filter is lifted is not needed: the dialog lists the
// console's establishment only, on the bank linked to it.
TEST_F(MariaDbVirementsConsole, LesSalairesDuMoisSontPayesClassesEtListes)
{
    Sql(u"UPDATE `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_DATE_BUL_VIREMENT = NULL WHERE DSB_PERIODE = '%2'"_s.arg(
        Paie, Periode));
    TFormZovivivazudCabinet f(u"DOS001"_s);
    ASSERT_EQ(f.NbVues(), 2);
    auto* vue = qobject_cast<TFrameZovivivazudDossier*>(f.Vue(1));
    ASSERT_NE(vue, nullptr);
    int listes = 0;
    QString banque;
    Payer(*vue, 1, R::VirementSalaires, [&](TFormGenerationVirements& D) {
        // The directory's banks of the file, the first chosen: its
        // relation id needs 64 bits.
        ASSERT_EQ(D.ComboBanque()->count(), 2);
        banque = D.BanqueChoisie().Libelle;
        EXPECT_GT(D.BanqueChoisie().RelationId, qint64(std::numeric_limits<qint32>::max()));
        listes = D.Modele()->rowCount();
        D.EditDate()->setText(u"05/10/2027"_s);
        D.EditLibelle()->setText(u"VIREMENTS SALAIRES"_s);
        EXPECT_TRUE(D.Generer());
    });
    ASSERT_GT(listes, 0);
    ASSERT_EQ(Dits.size(), 1) << qPrintable(Dits.join(u'\n'));
    EXPECT_TRUE(Dits[0].contains(u"virement(s) généré(s) et classé(s)"_s)) << qPrintable(Dits[0]);

    // One document for the console's establishment, on PVIR's node, named
    // with the label; a valid pain.001.001.03 file.
    const QStringList documents = Documents();
    ASSERT_EQ(documents.size(), 1);
    const QStringList d = documents[0].split(u'\t');
    EXPECT_EQ(d.value(0), u"VIREMENTS SALAIRES"_s);
    EXPECT_EQ(d.value(1), NoeudPVIR());
    ASSERT_EQ(d.value(3), QString()) << "classé chiffré";
    const QString xsd = QStringLiteral(QEL_TESTS_ORACLES "/iso20022/pain.001.001.03.xsd");
    ASSERT_TRUE(QFile::exists(xsd)) << qPrintable(xsd);
    EXPECT_NO_THROW(qeltest::ExecuterCommande(
        u"xmllint"_s, {u"--noout"_s, u"--schema"_s, xsd, Travail.filePath(u"ged/"_s + d.value(2))}));
    // Stamped: the payslips of the employees with an account and a BIC,
    // each listed once.
    const QStringList stamps = Stamps();
    const QStringList payables = Sql(
        u"SELECT D.BUL_ID FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN D JOIN `%1`.CONTRAT C ON C.CTT_ID = D.CTT_ID JOIN "
        "`%1`.SALARIE S ON S.SAL_ID = C.SAL_ID JOIN `%1`.BULLETIN B ON B.BUL_ID = D.BUL_ID JOIN `%1`.LIGNE_BULLETIN L "
        "ON L.BUL_ID = B.BUL_ID AND L.RUB_ID = 9950 WHERE D.DSB_PERIODE = '%2' AND C.ETAB_ID = 1 AND S.SAL_REGLEMENT = "
        "'01' AND S.SAL_IBAN <> '' AND S.SAL_BIC <> '' ORDER BY D.BUL_ID"_s.arg(Paie, Periode));
    ASSERT_FALSE(payables.isEmpty());
    EXPECT_EQ(stamps, payables);
    EXPECT_EQ(Sql(u"SELECT DISTINCT DSB_DATE_BUL_VIREMENT FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE "
                  "DSB_PERIODE = '%2' AND DSB_DATE_BUL_VIREMENT IS NOT NULL"_s.arg(Paie, Periode)),
              QStringList{u"20271005"_s});
    EXPECT_EQ(Listes, QList<int>{int(stamps.size())});

    // Opened again: nobody left to pay but the employee without a BIC.
    Dits.clear();
    Payer(*vue, 1, R::VirementSalaires, [&](TFormGenerationVirements& D) {
        int coches = 0;
        for (int r = 0; r < D.Modele()->rowCount(); ++r)
            coches += D.Modele()->index(r, TModeleSalariesVirement::ColGenerer).data(Qt::CheckStateRole).toInt()
                == Qt::Checked;
        EXPECT_EQ(coches, listes - int(stamps.size()));
    });
    EXPECT_EQ(Documents().size(), 1);
    EXPECT_EQ(Stamps(), stamps);
    f.close();
}

// Advances: the month's reference values 141 as the demo made them, paid
// from the row of the establishment that has them, on the bank that pays
// every establishment; nothing stamped.
TEST_F(MariaDbVirementsConsole, LesAcomptesDuMoisSontPayesSansMarquerLesBulletins)
{
    const QString requete =
        u"SELECT V.SAL_ID, V.VR_VALEUR FROM `%1`.VALEUR_REFERENCE V JOIN `%1`.CONTRAT C ON C.CTT_ID = V.CTT_ID JOIN "
        "`%1`.SALARIE S ON S.SAL_ID = V.SAL_ID WHERE V.REF_ID = 141 AND V.VR_PERIODE = '%2' AND C.ETAB_ID = %3 "
        "AND S.SAL_REGLEMENT = '01' AND S.SAL_IBAN <> '' AND S.SAL_BIC <> '' ORDER BY V.SAL_ID"_s;
    int etab = 1;
    QStringList acomptes = Sql(requete.arg(Paie, Periode).arg(etab));
    if (acomptes.isEmpty())
        acomptes = Sql(requete.arg(Paie, Periode).arg(++etab));
    ASSERT_FALSE(acomptes.isEmpty()) << "la démonstration n'a pas d'acompte en " << qPrintable(Periode);
    const QStringList avant = Stamps();
    TFormZovivivazudCabinet f(u"DOS001"_s);
    ASSERT_EQ(f.NbVues(), 2);
    auto* vue = qobject_cast<TFrameZovivivazudDossier*>(f.Vue(1));
    ASSERT_NE(vue, nullptr);
    Payer(*vue, etab, R::VirementAcomptes, [&](TFormGenerationVirements& D) {
        EXPECT_EQ(D.windowTitle(), u"Génération des virements des acomptes"_s);
        D.ComboBanque()->setCurrentIndex(1);
        D.EditDate()->setText(u"15/10/2027"_s);
        D.EditLibelle()->setText(u"VIREMENTS ACOMPTES"_s);
        EXPECT_TRUE(D.Generer());
    });
    ASSERT_EQ(Dits.size(), 1);
    EXPECT_TRUE(Dits[0].contains(u"virement(s) généré(s) et classé(s)"_s)) << qPrintable(Dits[0]);
    ASSERT_EQ(Documents().size(), 1);
    EXPECT_EQ(Listes, QList<int>{int(acomptes.size())});
    // The file's control sum: the advances' total.
    const QStringList d = Documents()[0].split(u'\t');
    ASSERT_EQ(d.value(3), QString()) << "classé chiffré";
    {
        QFile x(Travail.filePath(u"ged/"_s + d.value(2)));
        ASSERT_TRUE(x.open(QIODevice::ReadOnly));
        const QString texte = QString::fromUtf8(x.readAll());
        EXPECT_EQ(texte.count(u"<CdtTrfTxInf>"_s), acomptes.size());
        qint64 centimes = 0;
        for (const QString& a : acomptes)
            centimes += qRound64(a.section(u'\t', 1).toDouble() * 100);
        EXPECT_TRUE(
            texte.contains(u"<CtrlSum>%1.%2</CtrlSum>"_s.arg(centimes / 100).arg(centimes % 100, 2, 10, QChar(u'0')))
            || texte.contains(u"<CtrlSum>%1</CtrlSum>"_s.arg(centimes / 100)))
            << qPrintable(texte.left(2000));
    }
    EXPECT_EQ(Stamps(), avant);
    f.close();
}

} // namespace
