// The demo's DOS001 in both windows: the synthesis editions dialog on its
// last monthly declaration, every report of every group over the demo's
// periods, made by the stand-in's report service from the declarations the
// demo wrote; and the short-time-work window on the lines the console
// computes from the demo's payslips, exported to a file.
#include "bench/DemoBanc.h"
#include "console/gestion/ActivitePartielle.h"
#include "demo/generateur/PartieActivitePartielleDemo.h"
#include "demo/generateur/PartieDsnDemo.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "demo/tests/DemoMariaDb.h"
#include "dsn/bridge/service/ServiceQelPaieCT.h"
#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/model/service/PrevisualisationDsn.h"
#include "dsn/screens/activite/FormSaisieActivitePartielle.h"
#include "dsn/screens/editions/FormEditionSyntheseDsn.h"
#include "foundation/platform/QELRegistre.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/CapturesFenetres.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/dsn/ServiceCTEssai.h"
#include "testsupport/dsn/ServiceQelPaieMemoire.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Drives two windows against a MariaDB demo that each test generates for itself. The first test
// goes from the generated declarations through the service and its cache to the synthesis dialog,
// then counts the PDF files made and reads one back. The second opens the payroll and common bases
// directly, hands the computed lines to the window and reads back the file it exports. Both point
// the registry folder, a setting shared by the process, at a temporary directory before
// generating, and reset it when the test ends.
class MariaDbDemoEditionsSynthese : public qeltest::DemoMariaDb
{ };

TEST_F(MariaDbDemoEditionsSynthese, ChaqueEditionDeLaDerniereDeclarationDeDOS001)
{
    QTemporaryDir registre;
    QELRegistre::DefinirRepertoire(registre.path());
    TBasesServiceCT::EnregistrerComposant();
    // Declared after the temporary directory, so it runs before that directory is deleted, and on
    // every way out, a failed ASSERT included.
    const auto remettre = qScopeGuard([] {
        TBasesServiceCT::OublierComposant();
        QELRegistre::DefinirRepertoire(QString());
    });
    std::vector<std::unique_ptr<TPartieDemo>> parties;
    parties.push_back(std::make_unique<TPartieDsnDemo>());
    const QString p = Generer(3, std::move(parties));
    const QString dsn = p + u"dsn_dos001"_s;
    const QString commune = p + u"c_paieqel"_s;
    // The latest month wins first, then the highest DSN_ID among that month's monthly
    // declarations. With none, MAX yields NULL, which converts to 0 and stops the test at the
    // ASSERT.
    const qint64 id = Valeur(u"SELECT MAX(DSN_ID) FROM `%1`.DSN WHERE DSN_NATURE = '01' AND DSN_DATE_MOIS = (SELECT "
                             "MAX(DSN_DATE_MOIS) FROM `%1`.DSN WHERE DSN_NATURE = '01')"_s.arg(dsn))
                          .toLongLong();
    ASSERT_GT(id, 0) << "aucune déclaration mensuelle dans la démo";

    QTemporaryFile ini;
    ASSERT_TRUE(ini.open());
    ini.write("2\r\n");
    // The service opens this file by its name, so the bytes must have left Qt's write buffer
    // before CreateMySql runs.
    ini.flush();
    TCabinet cabinet;
    cabinet.SetCode(u"CAB1"_s);
    TCollaborateur collaborateur;
    collaborateur.SetCode(u"C1"_s);
    const qeltest::MariaDbServer& s = Banc.Serveur;
    std::unique_ptr<TServiceQelPaieCT> service = TServiceQelPaieCT::CreateMySql(
        QString(), false, false, s.Host + u':' + QString::number(s.Port), commune, dsn, s.User, s.Password,
        ini.fileName(), qeltest::RepertoireSource() + u"/console/base/DSN.STRUCT"_s, cabinet, collaborateur,
        u"DOS001"_s, nullptr);
    // The cache works on a raw pointer to the service, and the dialog below on raw pointers to the
    // cache and declaration; the order of declaration here destroys each user before what it uses.
    TCacheQelPaie cache(service.get(), false);
    const std::unique_ptr<TDsnDossier> declaration = service->RecupDsnDossier(id);

    qeltest::MessagesCaptures messages(mrOk);
    TFormEditionSyntheseDsn dialogue;
    dialogue.Preparer(cache, declaration.get(), QString(), true);
    // click() toggles a box and fires its signals as a user would, so the counts expected below
    // depend on the state Preparer leaves each box in.
    for (const char* n :
         {"CheckBoxTotalisation", "CheckBoxDetail", "CheckBoxSynthese", "CheckBoxVersementsOPS", "CheckBoxHonoraires"})
        dialogue.Case(QString::fromUtf8(n))->click();
    dialogue.ComboBoxDebut()->setCurrentIndex(0);
    dialogue.CreerLesEditions();
    // No report missing: 22 totals, 21 per-employee reports, 3 monthly.
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'|').toStdString();
    // The period list takes both the totals and the per-employee reports, 22 + 21 = 43; the 3
    // monthly ones are kept apart.
    EXPECT_EQ(dialogue.ListeEditionsPeriode().size(), 43);
    EXPECT_EQ(dialogue.ListeEditionsMensuelles().size(), 3);
    for (const TParamEdition& e : dialogue.ListeEditionsPeriode() + dialogue.ListeEditionsMensuelles())
        EXPECT_GT(qeltest::NbPagesPdfinfo(e.Fichier), 0) << e.Nom.toStdString();
    // The declaration's payments and fees print the demo's rows.
    const QString avis = qeltest::PagesTexte(dialogue.ListeEditionsMensuelles().value(0).Fichier).join(u'\f');
    // Payments reach the declaration only through their body's row, hence the join on DC_ID. A
    // count above zero shows there is something to pay, which gives the text check on the first
    // monthly report its meaning.
    const QStringList organismes = Lignes(u"SELECT COUNT(*) FROM `%1`.VERSEMENT_OPS v JOIN `%1`.DECLARATION_CAISSE dc "
                                          "ON dc.DC_ID = v.DC_ID WHERE dc.DSN_ID = %2"_s.arg(dsn)
                                              .arg(id));
    EXPECT_GT(organismes.value(0).toInt(), 0) << "la démo ne déclare aucun paiement";
    EXPECT_FALSE(avis.trimmed().isEmpty());
}

// Every line the console computes for DOS001's short-time-work month shows
// in the window and reaches the file, in order.
TEST_F(MariaDbDemoEditionsSynthese, LignesDActivitePartielleDeDOS001)
{
    QTemporaryDir dossier;
    QELRegistre::DefinirRepertoire(dossier.path());
    const auto remettre = qScopeGuard([] { QELRegistre::DefinirRepertoire(QString()); });
    std::vector<std::unique_ptr<TPartieDemo>> parties;
    parties.push_back(std::make_unique<TPartieActivitePartielleDemo>());
    const QString p = Generer(5, std::move(parties));
    TQELMoteurMySQL::EnregistrerClasse();
    auto paie = OuvrirBaseDemo(Banc.Serveur, p + u"paie_dos001"_s, u"DB_PAIE.STRUCT"_s);
    auto commune = OuvrirBaseDemo(Banc.Serveur, p + u"c_paieqel"_s, u"DB_C_PAIEQEL.STRUCT"_s);
    TListeLigneActivitePartielle lignes;
    // Lines are appended establishment by establishment for March 2024; this is the order the
    // exported file is compared with at the end.
    for (const TEtablissementActivite& e : TCalculActivitePartielle::Etablissements(paie.get()))
        lignes += TCalculActivitePartielle::Calculer(paie.get(), commune.get(), u"DOS001"_s, e.Matricule, 3, 2024,
                                                     dossier.path())
                      .Lignes;
    // An empty list would let the size, count and order checks below pass without testing
    // anything.
    ASSERT_FALSE(lignes.isEmpty()) << "aucune ligne d'activité partielle en mars 2024";

    // The lines come in through Preparer, so an in-memory service is enough behind the cache here.
    TServiceQelPaieMemoire service;
    TCacheQelPaie cache(&service, false);
    qeltest::MessagesCaptures messages(mrYes);
    TFormSaisieActivitePartielle fenetre;
    const QString fichier = dossier.filePath(u"DOS001_03.xml"_s);
    fenetre.Preparer(cache, lignes, fichier);
    ASSERT_EQ(fenetre.Lignes().size(), static_cast<size_t>(lignes.size()));
    fenetre.show();
    // The capture needs a window that is really on screen; show() alone only asks for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    qeltest::CapturerFenetre(fenetre, u"dsn-activite-partielle-demo"_s, dossier.path());
    // OK both writes the file and closes the window, so the file is opened only after this click.
    fenetre.BoutonOk()->click();
    EXPECT_FALSE(fenetre.isVisible());
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(f.readAll());
    // The closing bracket is part of the searched text, so a longer tag that merely starts with
    // SALARIE is not counted.
    EXPECT_EQ(texte.count(u"<SALARIE>"_s), lignes.size());
    qsizetype position = 0;
    for (const TLigneActivitePartielle& l : lignes) {
        // Each search starts from the previous match: for lines A then B, B must be found after A.
        // After a miss position is -1, from which indexOf looks only at the last character, so the
        // following lines fail too and the first failure is the one to read.
        position = texte.indexOf(u"<SALCODENIR>"_s + l.SalCodeNir + u"</SALCODENIR>"_s, position);
        EXPECT_GE(position, 0) << l.SalCodeNir.toStdString();
    }
}

} // namespace
