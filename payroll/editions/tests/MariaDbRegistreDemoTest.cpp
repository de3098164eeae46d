// The staff register on the demo firm as the generator made it, with no row
// of the test's own: every code its contracts use has its DSN label in the
// common base, so the export runs and prints those labels; a preview is
// refused, the register being an export only.
#include "console/paie/tests/DemoPaieMariaDb.h"
#include "payroll/editions/registre/RegistreUniquePersonnel.h"

#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/preview/Previsualisation.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "testsupport/OutilsProcessus.h"

#include <QDir>
#include <QTemporaryDir>

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

class MariaDbRegistreDemo : public qeltest::DemoPaieMariaDb
{
protected:
    void SetUp() override
    {
        DemoPaieMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QDir(Rep.path()).mkpath(u"export"_s));
    }

    std::unique_ptr<TParamsEdition> Params()
    {
        auto p = std::make_unique<TParamsEdition>(Dossier.get(), Commune.get(), nullptr, Rep.path(), Rep.path(),
                                                  Rep.path(), u"C1"_s, u"Cabinet Un"_s, u"D001"_s, u"Dossier Un"_s,
                                                  TPeriode{EncodeDate(2019, 1, 1), EncodeDate(2024, 12, 31)}, 0);
        p->SetCheminExport(Rep.filePath(u"export"_s));
        return p;
    }

    QTemporaryDir Rep;
};

TEST_F(MariaDbRegistreDemo, TheDemoExportsWithTheLabelsOfItsContractNatures)
{
    const auto p = Params();
    TGenererEditionRegistreUniquePers g;
    g.Charger(p.get(), {}, nullptr);
    const QList<QStringList> lignes = qeltest::LireCSVAvecPython(g.ExporterCSV());
    const qsizetype vide = lignes.indexOf(QStringList());
    ASSERT_GT(vide, 1);

    // Employee number and the label of each contract's nature, as the
    // mariadb client joins it from the common base's latest phase.
    QStringList attendus;
    for (const QString& l : SqlDossier(u"SELECT S.SAL_MATRICULE, C.CTT_NATURE_CONTRAT FROM CONTRAT C INNER JOIN "
                                       "SALARIE S ON S.SAL_ID = C.SAL_ID WHERE C.CTT_DATE_ENTREE <= '20241231' AND "
                                       "(C.CTT_DATE_SORTIE = '' OR C.CTT_DATE_SORTIE >= '20190101')"_s)) {
        const QStringList c = l.split(u'|');
        const QStringList lib = SqlCommune(
            u"SELECT LD_LIB FROM LISTE_DSN LD INNER JOIN DSN_CONTROLE DC ON DC.DC_DATATYPE = LD.LD_DATATYPE AND "
            "DC.DC_I_PHASE = LD.LD_I_PHASE WHERE DC.DC_SEGMENT = 'S21.G00.40.007' AND LD.LD_VALEUR = '%1' ORDER BY "
            "LD.LD_I_PHASE DESC LIMIT 1"_s.arg(c[1]));
        ASSERT_EQ(lib.size(), 1) << "no label for nature " << qPrintable(c[1]);
        attendus << c[0] + u'|' + lib[0];
    }
    QStringList lus;
    for (qsizetype i = 1; i < vide; ++i)
        lus << lignes[i].value(1) + u'|' + lignes[i].value(11);
    attendus.sort();
    lus.sort();
    EXPECT_EQ(lus, attendus);
    EXPECT_GT(lus.size(), 6);
}

TEST_F(MariaDbRegistreDemo, APreviewIsRefusedAndNothingIsQueued)
{
    const auto p = Params();
    TGenererEditionRegistreUniquePers g;
    g.Charger(p.get(), {}, nullptr);
    QELImprimantes::Initialiser();
    TPrinterPrevu::Initialiser();
    const auto fin = qScopeGuard([] {
        TPrinterPrevu::Finaliser();
        QELImprimantes::Finaliser();
    });
    TPrevisualisationGenerique prev;
    try {
        g.AjouterEditionDansPrevisu(prev);
        ADD_FAILURE() << "no error";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Details(), u"Cette édition ne possède pas d'aperçu pour impression mais uniquement un export"_s);
    }
    EXPECT_TRUE(prev.ListeEtats().isEmpty());
}

} // namespace
