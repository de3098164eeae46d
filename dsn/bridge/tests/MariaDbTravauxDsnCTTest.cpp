// The bridge data service's DSN work over the stand-in component on the
// private MariaDB server: deletion, order numbers, default deposit point,
// generation of DSN files by the component, read back, its failure, and the
// control of the files written.
#include "testsupport/dsn/DeclarationDsnEssai.h"
#include "dsn/bridge/tests/FichierDsnLuEssai.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <set>
#include <thread>

namespace {

class MariaDbTravauxDsnCT : public TEssaiServiceCT
{
protected:
    // The row count of every table of the DSN base.
    std::map<QString, qint64> Comptes(const QString& Base)
    {
        std::map<QString, qint64> comptes;
        const QStringList tables =
            Bases.Sql(Base,
                      QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                     "DATABASE() AND table_name <> 'parametre' ORDER BY table_name"));
        for (const QString& t : tables)
            comptes[t] = Bases.Sql(Base, QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(t)).value(0).toLongLong();
        return comptes;
    }
};

} // namespace

// The deposit point of the establishment's latest DSN of the month or
// before that names one; "01" without one. Another establishment's DSNs and
// a DSN without deposit point do not count.
TEST_F(MariaDbTravauxDsnCT, PointDepotParDefaut)
{
    auto service = Bases.Creer(Bases.NouvelleBaseDsn());
    TBasesServiceCT::AjouterDsn(*service, QStringLiteral("20240101"), 7, QStringLiteral("02"));
    TBasesServiceCT::AjouterDsn(*service, QStringLiteral("20240301"), 7, QStringLiteral("03"));
    TBasesServiceCT::AjouterDsn(*service, QStringLiteral("20240401"), 7, QString());
    TBasesServiceCT::AjouterDsn(*service, QStringLiteral("20240201"), 8, QStringLiteral("05"));
    const struct
    {
        const char* Nom;
        qint64 Etablissement;
        const char* Mois;
        const char* Attendu;
    } cas[] = {
        {"mois sans DSN : la précédente", 7, "20240215", "02"},
        {"fin du mois de la DSN", 7, "20240331", "03"},
        {"DSN du mois sans point de dépôt", 7, "20240415", "03"},
        {"avant toute DSN", 7, "20231215", "01"},
        {"sans mois : la dernière", 7, "", "03"},
        {"autre établissement", 8, "20240301", "05"},
        {"établissement sans DSN", 9, "20240301", "01"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString mois = QString::fromLatin1(c.Mois);
        const TDateTime date = mois.isEmpty() ? TDateTime(0) : ChaineDsnVersDate(mois);
        EXPECT_EQ(service->PointDepotParDefaut(c.Etablissement, date), QString::fromLatin1(c.Attendu));
    }
}

// Deleting a declaration takes every row filed under it and leaves its
// neighbour whole: the base then counts, table by table, what the same
// build of the neighbour alone counts, and the neighbour reads back the same.
TEST_F(MariaDbTravauxDsnCT, SuppressionDsnEnCascade)
{
    TOptionsDeclarationDsn o;
    o.Graine = 5;
    o.NombreSalaries = 4;
    o.NombreDsn = 2;
    const QString base = Bases.NouvelleBaseDsn();
    const TDeclarationDsnConstruite d = Bases.Construire(base, o);
    o.NombreDsn = 1;
    const QString temoin = Bases.NouvelleBaseDsn();
    Bases.Construire(temoin, o);

    auto service = Bases.Creer(base);
    const auto idsVersements = [&] {
        std::set<qint64> ids;
        const auto versements = service->RecupVersementsParDsnId(d.DsnIds[1]);
        for (const auto& v : *versements)
            ids.insert(v->Id());
        return ids;
    };
    const std::set<qint64> voisinAvant = idsVersements();
    ASSERT_FALSE(voisinAvant.empty());
    const QStringList lignesDirectesVoisin =
        Bases.Sql(base, QStringLiteral("SELECT COUNT(*) FROM VERSEMENT WHERE DSN_ID = %1").arg(d.DsnIds[1]));

    service->SupprimerDsn(*service->RecupDsnDossier(d.DsnIds[0]));

    EXPECT_FALSE(service->PresenceDsn(d.DsnIds[0]));
    EXPECT_TRUE(service->PresenceDsn(d.DsnIds[1]));
    EXPECT_EQ(Comptes(base), Comptes(temoin));
    for (const QString& t : Bases.Sql(base,
                                      QStringLiteral("SELECT table_name FROM information_schema.columns WHERE "
                                                     "table_schema = DATABASE() AND column_name = 'DSN_ID'"))) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(
            Bases.Sql(base, QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE DSN_ID = %2").arg(t).arg(d.DsnIds[0])),
            QStringList{QStringLiteral("0")});
    }
    EXPECT_EQ(idsVersements(), voisinAvant);
    EXPECT_EQ(Bases.Sql(base, QStringLiteral("SELECT COUNT(*) FROM VERSEMENT WHERE DSN_ID = %1").arg(d.DsnIds[1])),
              lignesDirectesVoisin);
}

// Two client-file sessions numbering at once on the same base never get the
// same order number, and none is skipped.
TEST_F(MariaDbTravauxDsnCT, NumerosOrdreUniquesEntreSessions)
{
    const QString base = Bases.NouvelleBaseDsn();
    auto a = Bases.Creer(base);
    auto b = Bases.Creer(base);
    constexpr int parSession = 25;
    QStringList numerosA, numerosB;
    std::thread filA([&] {
        for (int i = 0; i < parSession; ++i)
            numerosA << a->CreerNumeroOrdreDsn();
    });
    std::thread filB([&] {
        for (int i = 0; i < parSession; ++i)
            numerosB << b->CreerNumeroOrdreDsn();
    });
    filA.join();
    filB.join();
    std::set<int> tous;
    for (const QString& n : numerosA + numerosB)
        tous.insert(n.toInt());
    ASSERT_EQ(tous.size(), std::size_t(2 * parSession));
    EXPECT_EQ(*tous.begin(), 1);
    EXPECT_EQ(*tous.rbegin(), 2 * parSession);
}

namespace {

using FichierDsnEssai::Lire;
using FichierDsnEssai::TFichierLu;

// The builder's declarations written and controlled through the service by
// the component's own members, with the keys the file's control wants; the
// business members called, each with whether it ran on the wait's worker.
class MariaDbGenerationDsnCT : public MariaDbTravauxDsnCT
{
protected:
    void SetUp() override
    {
        MariaDbTravauxDsnCT::SetUp();
        if (HasFatalFailure())
            return;
        TOptionsDeclarationDsn o;
        o.Graine = 7;
        o.NombreSalaries = 6;
        o.NombreDsn = 3;
        Base = Bases.NouvelleBaseDsn();
        Declaration = Bases.Construire(Base, o);
        ASSERT_EQ(Declaration.DsnIds.size(), 3);
        Bases.Sql(Base, TDeclarationDsnEssai::SqlIdentifiantsJustes(
                            QLatin1StringView("732829320"), QLatin1StringView("10008"),
                            QLatin1StringView("1840375123456"), QLatin1StringView("73282932020007")));
        Service = Bases.Creer(Base);
        TRight::DefinirObservateur([this](const TRight::TAppelRoute& A) {
            if (A.Genre == TRight::TGenreAppel::Appel
                && (A.Membre == u"GenererDsn" || A.Membre == u"ControlerFichier" || A.Membre == u"ControlerDsn"))
                Appels.append(A.Membre + (TFormAttenteSansProgression::EnCours() ? QStringLiteral("/attente")
                                                                           : QStringLiteral("/direct")));
        });
    }
    void TearDown() override
    {
        TRight::DefinirObservateur({});
        Service.reset();
        MariaDbTravauxDsnCT::TearDown();
    }

    // The builder's declarations, in its order.
    std::unique_ptr<TQelListe<TDsnDossier>> Dsns(int Nombre)
    {
        auto liste = std::make_unique<TQelListe<TDsnDossier>>(true);
        for (int i = 0; i < Nombre; ++i)
            liste->Add(Service->RecupDsnDossier(Declaration.DsnIds[i]));
        return liste;
    }

    // The paths of a generation's answer, which starts with ";".
    static QStringList Chemins(const QString& Reponse)
    {
        EXPECT_TRUE(Reponse.startsWith(u';')) << Reponse.toStdString();
        return Reponse.mid(1).split(u';');
    }

    QString Sortie() const { return Dossier.filePath(QStringLiteral("sortie")); }

    QString Base;
    TDeclarationDsnConstruite Declaration;
    std::unique_ptr<TServiceQelPaieCT> Service;
    QTemporaryDir Dossier;
    QStringList Appels;
};

} // namespace

// Two declarations: a semicolon before each path, in list order, each
// generation on the wait's worker; each file read back holds its own
// declaration's month and employees, as a real sending, with S90 counting
// its lines. An empty list calls nothing and answers nothing.
TEST_F(MariaDbGenerationDsnCT, DeuxFichiersGeneresRelus)
{
    const auto dsns = Dsns(2);
    const QStringList chemins = Chemins(Service->GenererDsns(*dsns, true, Sortie()));
    ASSERT_EQ(chemins.size(), 2);
    EXPECT_EQ(Appels, (QStringList{QStringLiteral("GenererDsn/attente"), QStringLiteral("GenererDsn/attente")}));
    for (int i = 0; i < 2; ++i) {
        const QString id = QString::number((*dsns)[i]->Id());
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(QFileInfo(chemins[i]).absolutePath(), Sortie());
        EXPECT_TRUE(chemins[i].endsWith(u'_' + id + QStringLiteral(".dsn"))) << chemins[i].toStdString();
        const TFichierLu f(Lire(chemins[i]));
        EXPECT_TRUE(f.HorsPlace.isEmpty()) << f.HorsPlace.join(u'\n').toStdString();
        EXPECT_EQ(f.Valeurs(QStringLiteral("S10.G00.00.005")), QStringList{QStringLiteral("02")});
        EXPECT_EQ(f.Valeurs(QStringLiteral("S90.G00.90.001")), QStringList{QString::number(f.Lignes.size())});
        EXPECT_EQ(f.Valeurs(QStringLiteral("S20.G00.05.005")),
                  Bases.Sql(Base, "SELECT CONCAT('01', SUBSTR(DSN_DATE_MOIS, 5, 2), SUBSTR(DSN_DATE_MOIS, 1, 4)) "
                                  "FROM DSN WHERE DSN_ID = "
                                      + id));
        const QStringList noms =
            Bases.Sql(Base, "SELECT DS_NOM_FAM FROM DECLARATION_SALARIE WHERE DSN_ID = " + id + " ORDER BY DS_ID");
        EXPECT_EQ(noms.size(), 6);
        EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.30.002")), noms);
    }
    EXPECT_NE(chemins[0], chemins[1]);

    EXPECT_EQ(Service->GenererDsns(TQelListe<TDsnDossier>(true), true, Sortie()), QString());
    EXPECT_EQ(Appels.size(), 2);
}

// The second declaration is no longer stored, so the component refuses
// it: the loop stops there, the first file stays, and the failure reaches
// the caller with the component's message once the wait is over.
TEST_F(MariaDbGenerationDsnCT, EchecApresLAttenteLePremierFichierReste)
{
    const auto dsns = Dsns(3);
    const qint64 refusee = (*dsns)[1]->Id();
    Bases.Sql(Base, QStringLiteral("DELETE FROM DSN WHERE DSN_ID = %1").arg(refusee));
    try {
        Service->GenererDsns(*dsns, false, Sortie());
        ADD_FAILURE() << "génération acceptée";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(
            QStringLiteral("La DSN %1 n'est pas enregistrée : son fichier ne peut être généré.").arg(refusee)))
            << e.Message().toStdString();
        EXPECT_FALSE(TFormAttenteSansProgression::EnCours());
    }
    EXPECT_EQ(Appels, (QStringList{QStringLiteral("GenererDsn/attente"), QStringLiteral("GenererDsn/attente")}));
    const QStringList fichiers = QDir(Sortie()).entryList(QDir::Files);
    ASSERT_EQ(fichiers.size(), 1);
    EXPECT_TRUE(fichiers[0].endsWith(QStringLiteral("_%1.dsn").arg((*dsns)[0]->Id()))) << fichiers[0].toStdString();
}

// An output folder holding ";" is refused before anything is generated:
// the answer could not tell its files apart.
TEST_F(MariaDbGenerationDsnCT, DossierAvecPointVirguleRefuse)
{
    const auto dsns = Dsns(1);
    const QString dossier = Dossier.filePath(QStringLiteral("a;b"));
    ASSERT_TRUE(QDir().mkpath(dossier));
    try {
        Service->GenererDsns(*dsns, true, dossier);
        ADD_FAILURE() << "dossier accepté";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Le dossier de sortie des fichiers DSN ne doit pas contenir de « ; » : ") + dossier);
    }
    EXPECT_TRUE(Appels.isEmpty());
    EXPECT_TRUE(QDir(dossier).isEmpty());
}

// The generated files pass the component's file control, one file alone or
// several under one wait; a faulty file stops the list there with the
// control's message, the files after it not controlled; an empty list is
// refused before anything is called.
TEST_F(MariaDbGenerationDsnCT, ControleDesFichiersGeneres)
{
    const QStringList chemins = Chemins(Service->GenererDsns(*Dsns(2), true, Sortie()));
    ASSERT_EQ(chemins.size(), 2);
    Appels.clear();

    Service->ControlerFichiersDsn({chemins[0]});
    EXPECT_EQ(Appels, QStringList{QStringLiteral("ControlerFichier/attente")});
    Service->ControlerFichiersDsn(chemins);
    EXPECT_EQ(Appels.size(), 3);

    // The second file's S90 line count off by one.
    const QString fautif = Dossier.filePath(QStringLiteral("fautif.dsn"));
    {
        QByteArray octets = Lire(chemins[1]);
        const qsizetype i = octets.indexOf("S90.G00.90.001,'") + 16;
        octets.insert(i, '9');
        QFile f(fautif);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
    }
    Appels.clear();
    try {
        Service->ControlerFichiersDsn({chemins[0], fautif, chemins[1]});
        ADD_FAILURE() << "fichier fautif accepté";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Le fichier DSN « fautif.dsn » n'est pas conforme (1 erreur)")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Appels,
              (QStringList{QStringLiteral("ControlerFichier/attente"), QStringLiteral("ControlerFichier/attente")}));

    Appels.clear();
    try {
        Service->ControlerFichiersDsn({});
        ADD_FAILURE() << "liste vide acceptée";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Aucun fichier à contrôler."));
    }
    EXPECT_TRUE(Appels.isEmpty());
}

// A file's payment blocks become validation records in file order, with the
// declaration's and the establishment's values above them and the
// collaborator of the session; a second file replaces the first's records;
// an unreadable file answers its failure and no record.
TEST_F(MariaDbTravauxDsnCT, ValidationDesVersementsDuFichier)
{
    auto service = Bases.Creer(Bases.NouvelleBaseDsn());
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("décl mars.dsn"));
    const QStringList lignes{
        QStringLiteral("S10.G00.00.001,'Console'"),
        QStringLiteral("S10.G00.00.003,'4.2'"),
        QStringLiteral("S20.G00.05.001,'01'"),
        QStringLiteral("S20.G00.05.002,'01'"),
        QStringLiteral("S20.G00.05.003,'11'"),
        QStringLiteral("S20.G00.05.004,'57'"),
        QStringLiteral("S20.G00.05.005,'01032024'"),
        QStringLiteral("S20.G00.05.008,'01'"),
        QStringLiteral("S21.G00.06.001,'552100554'"),
        QStringLiteral("S21.G00.11.001,'00017'"),
        QStringLiteral("S21.G00.20.001,'78861779300013'"),
        QStringLiteral("S21.G00.20.002,'Société Générale'"),
        QStringLiteral("S21.G00.20.005,'1234.56'"),
        QStringLiteral("S21.G00.20.010,'05'"),
        QStringLiteral("S21.G00.20.011,'15042024'"),
        QStringLiteral("S21.G00.55.001,'10.00'"),
        QStringLiteral("S21.G00.20.001,'P0942'"),
        QStringLiteral("S21.G00.20.003,'CCBPFRPPXXX'"),
        QStringLiteral("S21.G00.20.004,'FR7630001007941234567890185'"),
        QStringLiteral("S21.G00.20.005,'-7.50'"),
        QStringLiteral("S90.G00.90.001,'21'"),
    };
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lignes.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }

    const auto validations = service->ValiderFichierDsn(chemin, true);
    ASSERT_EQ(validations->Count(), 2);
    const TValidationVersementOps& a = *(*validations)[0];
    const TValidationVersementOps& b = *(*validations)[1];
    EXPECT_EQ(a.Ops(), u"78861779300013");
    EXPECT_EQ(a.Entite(), u"Société Générale");
    EXPECT_DOUBLE_EQ(a.Montant(), 1234.56);
    EXPECT_EQ(a.ModePaiement(), u"05");
    EXPECT_EQ(a.DatePaiement(), ChaineDsnVersDate(QStringLiteral("20240415")));
    EXPECT_EQ(a.MoisPrincipal(), ChaineDsnVersDate(QStringLiteral("202403")));
    EXPECT_EQ(a.EtaSiren(), u"552100554");
    EXPECT_EQ(a.EtaNic(), u"00017");
    EXPECT_EQ(a.NumeroOrdre(), u"57");
    EXPECT_EQ(a.Fraction(), u"11");
    EXPECT_EQ(a.VersionLogiciel(), u"4.2");
    EXPECT_EQ(a.Collaborateur(), u"COL01");
    EXPECT_TRUE(a.Automatique());
    EXPECT_GT(a.DateheureValidation(), 0.0);
    EXPECT_EQ(a.Id(), 0);
    EXPECT_EQ(b.Ops(), u"P0942");
    EXPECT_EQ(b.Bic(), u"CCBPFRPPXXX");
    EXPECT_EQ(b.Iban(), u"FR7630001007941234567890185");
    EXPECT_DOUBLE_EQ(b.Montant(), -7.5);
    EXPECT_TRUE(b.Entite().isEmpty());
    EXPECT_EQ(b.EtaNic(), u"00017");

    // A file without payment: no record, the first file's gone.
    const QString sansVersement = dossier.filePath(QStringLiteral("vide.dsn"));
    {
        QFile f(sansVersement);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("S10.G00.00.001,'Console'\r\n");
    }
    EXPECT_EQ(service->ValiderFichierDsn(sansVersement, false)->Count(), 0);

    const QString absent = dossier.filePath(QStringLiteral("absent.dsn"));
    try {
        service->ValiderFichierDsn(absent, false);
        ADD_FAILURE() << "fichier absent accepté";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(absent)) << e.Message().toStdString();
    }
    EXPECT_EQ(service->ValiderFichierDsn(sansVersement, false)->Count(), 0);
}
