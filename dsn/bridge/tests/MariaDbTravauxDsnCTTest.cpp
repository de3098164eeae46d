// The bridge data service's DSN work over the stand-in component on the
// private MariaDB server: deletion, order numbers, default deposit point,
// generation of DSN files and its failure.
#include "dsn/bridge/tests/ServiceCTEssai.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <QDir>
#include <QTemporaryDir>

#include <set>
#include <thread>

namespace {

class MariaDbTravauxDsnCT : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TBasesServiceCT::EnregistrerComposant();
        ASSERT_TRUE(Bases.Preparer()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        ObjetsAvant = TRight::NombreObjetsLies();
    }
    void TearDown() override
    {
        EXPECT_EQ(TRight::NombreObjetsLies(), ObjetsAvant) << "un objet du composant reste lié";
        TBasesServiceCT::OublierComposant();
    }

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

    TBasesServiceCT Bases;
    int ObjetsAvant = 0;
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

// The stand-in with a generation of its own: each DSN gives a file named
// after its Id in the output folder, but the DSN whose Id is Refusee, which
// the component refuses.
class MariaDbGenerationDsnCT : public MariaDbTravauxDsnCT
{
protected:
    static inline const QString MessageRefus = QStringLiteral("Déclaration refusée par le générateur.");

    void SetUp() override
    {
        MariaDbTravauxDsnCT::SetUp();
        std::shared_ptr<TComposantNet> metier = ComposantDsn::CreerMetier();
        for (const auto& t : metier->Types())
            if (t->Nom() == u"QelDsn.Metier.MetierDSN.MetierDSNCT")
                t->AjouterMethode(QStringLiteral("GenererDsn"), 682038018u,
                                  [this](TObjetNet&, TCTStreamReader& A, TCTStreamWriter& R) {
                                      const auto dsn = std::dynamic_pointer_cast<TEntiteNet>(A.ReadObjetNet());
                                      const QString dossier = A.ReadString();
                                      (void)A.ReadBoolean();
                                      Appels.push_back(TFormAttenteSansProgression::EnCours());
                                      const qint64 id = dsn->Valeur(u"Id").value<qint64>();
                                      if (id == Refusee)
                                          throw EExceptionNet(QStringLiteral("System.InvalidOperationException"),
                                                              MessageRefus);
                                      QFile f(QDir(dossier).filePath(QStringLiteral("DSN_%1.dsn").arg(id)));
                                      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                      R.Write(f.fileName());
                                  });
        TMiddle::Reinitialiser();
        ModuleQelDsn::OublierAssembliesDsn();
        TMiddle::EnregistrerComposant(ComposantDsn::CreerEntites());
        TMiddle::EnregistrerComposant(metier);
        Service = Bases.Creer(Bases.NouvelleBaseDsn());
    }
    void TearDown() override
    {
        Service.reset();
        MariaDbTravauxDsnCT::TearDown();
    }

    std::unique_ptr<TQelListe<TDsnDossier>> Dsns(int Nombre)
    {
        auto liste = std::make_unique<TQelListe<TDsnDossier>>(true);
        for (int i = 0; i < Nombre; ++i)
            liste->Add(Service->RecupDsnDossier(
                TBasesServiceCT::AjouterDsn(*Service, QStringLiteral("202403%1").arg(i + 1, 2, 10, QChar(u'0')))));
        return liste;
    }

    std::unique_ptr<TServiceQelPaieCT> Service;
    QTemporaryDir Sortie;
    std::vector<bool> Appels;
    qint64 Refusee = -1;
};

} // namespace

// Two declarations: a semicolon before each path, in list order, each call
// on the wait's worker.
TEST_F(MariaDbGenerationDsnCT, DeuxFichiersGeneres)
{
    const auto dsns = Dsns(2);
    const QString reponse = Service->GenererDsns(*dsns, true, Sortie.path());
    const QDir sortie(Sortie.path());
    EXPECT_EQ(reponse,
              QStringLiteral(";%1;%2").arg(sortie.filePath(QStringLiteral("DSN_%1.dsn").arg((*dsns)[0]->Id())),
                                           sortie.filePath(QStringLiteral("DSN_%1.dsn").arg((*dsns)[1]->Id()))));
    EXPECT_EQ(Appels, (std::vector<bool>{true, true}));
    EXPECT_EQ(Service->GenererDsns(TQelListe<TDsnDossier>(true), true, Sortie.path()), QString());
    EXPECT_EQ(Appels.size(), 2u);
}

// The second declaration refused: the loop stops there, the first file
// stays, and the failure reaches the caller with the component's message
// once the wait is over.
TEST_F(MariaDbGenerationDsnCT, EchecApresLAttenteLePremierFichierReste)
{
    const auto dsns = Dsns(3);
    Refusee = (*dsns)[1]->Id();
    try {
        Service->GenererDsns(*dsns, false, Sortie.path());
        ADD_FAILURE() << "génération acceptée";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(MessageRefus)) << e.Message().toStdString();
        EXPECT_FALSE(TFormAttenteSansProgression::EnCours());
    }
    EXPECT_EQ(Appels, (std::vector<bool>{true, true}));
    EXPECT_EQ(QDir(Sortie.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("DSN_%1.dsn").arg((*dsns)[0]->Id())});
}

// An output folder holding ";" is refused before anything is generated:
// the answer could not tell its files apart.
TEST_F(MariaDbGenerationDsnCT, DossierAvecPointVirguleRefuse)
{
    const auto dsns = Dsns(1);
    const QString dossier = Sortie.filePath(QStringLiteral("a;b"));
    ASSERT_TRUE(QDir().mkpath(dossier));
    try {
        Service->GenererDsns(*dsns, true, dossier);
        ADD_FAILURE() << "dossier accepté";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Le dossier de sortie des fichiers DSN ne doit pas contenir de « ; » : ") + dossier);
    }
    EXPECT_TRUE(Appels.empty());
    EXPECT_TRUE(QDir(dossier).isEmpty());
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
