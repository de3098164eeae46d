// The DSN screens as the console reaches them once registered: the import
// dialog opened modally on the period handed in (the month before it, in
// French) and closed by "Fermer" with Cancel; the return reports' states
// and kinds from the readers' tables.
#include "dsn/screens/ecrans/EcransDsnFenetres.h"
#include "dsn/screens/import/FormImportDSN.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(EcransDsnFenetres, LeDialogueDImportSOuvreSurLeMoisDAvant)
{
    TEcransDsnFenetres ecrans;
    TEcransDsn::Enregistrer(&ecrans);
    const auto fin = qScopeGuard([] { TEcransDsn::Enregistrer(nullptr); });
    const struct
    {
        QString Periode;
        QDate Mois;
        QString Texte;
    } cas[] = {
        {u"202403"_s, QDate(2024, 2, 1), u"février 2024"_s},
        {u"202401"_s, QDate(2023, 12, 1), u"décembre 2023"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Periode.toStdString());
        QDate vu;
        QString texte;
        bool montre = false;
        QTimer::singleShot(0, [&] {
            TFormImportDSN& f = ecrans.FormImportDSN();
            montre = f.isVisible();
            vu = f.DateTimePickerPeriode->date();
            texte = f.DateTimePickerPeriode->text();
            QTest::mouseClick(f.XPBitBtnFermer, Qt::LeftButton);
        });
        EXPECT_EQ(TEcransDsn::Ecrans().AfficherImportDSN(4, nullptr, c.Periode, u"00011"_s, u"S1"_s, u"Siège"_s), 2);
        EXPECT_TRUE(montre);
        EXPECT_EQ(vu, c.Mois);
        EXPECT_EQ(texte, c.Texte);
    }
    EXPECT_EQ(TEcransDsn::Ecrans().RecupererEtatEnvoi(u"ko"_s), TEcransDsn::EtatEnvoi(u"KO"_s));
    EXPECT_EQ(TEcransDsn::Ecrans().RecupererTypeCRNature(u"10"_s), TTypeCR::tcrDSN);
    EXPECT_EQ(TEcransDsn::Ecrans().RecupererTypeCRNature(u"71"_s), TTypeCR::tcrAA);
    EXPECT_EQ(TEcransDsn::Ecrans().RecupererTypeCRNature(u"60"_s), TTypeCR::tcrAucun);
}

} // namespace
