#pragma once
// The demo firm on the private MariaDB server, connected as collaborator
// C1, for the tests that pay DOS001: its payroll base read back by the
// mariadb client, "%B" standing for the base and "%P" for the period.

#include "console/gestion/BasesGestion.h"
#include "console/tests/services/DemoConsoleMariaDb.h"

namespace qeltest {

class VirementsDemoMariaDb : public DemoConsoleMariaDb
{
protected:
    // The demo generated and connected; Periode from that query's first value.
    void ConnecterDemo(const QString& RequetePeriode)
    {
        ReglerAnnuaire(ReglagesAnnuaire::ValeurPrefixeBases, Prefixe.toLower());
        Generer(true);
        ASSERT_TRUE(Facade().Connecter(QStringLiteral("C1"), MdpCollab, AdresseServeur, BaseAnnuaire));
        Facade().SetCodeCabinetEnCours(QStringLiteral("CAB1"));
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
        Base = (Prefixe + QStringLiteral("paie_dos001")).toLower();
        Periode = Un(RequetePeriode);
        ASSERT_EQ(Periode.size(), 6);
    }

    TQELPaieDossier& Dossier() { return qelgestion::BaseDossier(QStringLiteral("DOS001")); }
    QStringList Q(const QString& Requete)
    {
        const QString texte =
            QString(Requete).replace(QStringLiteral("%B"), Base).replace(QStringLiteral("%P"), Periode);
        const TResultatClient r =
            ExecuterClientMariaDb(Serveur, QStringLiteral("mariadb"),
                                  {QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("-N"),
                                   QStringLiteral("-B"), QStringLiteral("-e"), texte});
        EXPECT_EQ(r.Code, 0) << r.Erreurs.toStdString();
        return QString::fromUtf8(r.Sortie).split(u'\n', Qt::SkipEmptyParts);
    }
    QString Un(const QString& Requete) { return Q(Requete).value(0); }

    QString Base;
    QString Periode;
};

} // namespace qeltest
