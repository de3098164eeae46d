// The payroll link through its wrapper and the stand-in: the client file's
// selection (sent once when optimised, cleared when refused), the node reads
// that need it, and the outside document service's token, recorded
// encrypted in the supervisor base only when the component accepts it.
#include "bridge/runtime/Right.h"
#include "clientbridge/standin/tests/AnnuaireEssai.h"
#include "clientbridge/wrappers/OrsaClientBaseQELPaie.h"
#include "foundation/log/QELLog.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/data/StructureMariaDb.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class TLienPaieEssai : public TOrsaClientBaseQELPaie
{
public:
    QString Utilisateur, MotDePasse, Serveur, Base, Dossier;
    bool ActiverLog(const QString&, bool) override { return true; }
    QString CodeUtil() const override { return Utilisateur; }
    QString PassUtil() const override { return MotDePasse; }
    QString AdrServeurSQL() const override { return Serveur; }
    QString NomBaseOrsa() const override { return Base; }
    QString AdrDosCourant() const override { return Dossier; }
};

class MariaDbLienPaie : public AnnuaireEssai
{
protected:
    void SetUp() override
    {
        AnnuaireEssai::SetUp();
        Remplir(u"mdp"_s);
        Superviseur = Serveur.CreateScratchDatabase(u"superviseur"_s);
        Cnx.Executer(u"CREATE TABLE `%1`.PARAM_CABINET (PC_CLE VARCHAR(100) PRIMARY KEY, PC_VALEUR VARCHAR(255))"_s.arg(
            Superviseur));
        Regler(ReglagesAnnuaire::ValeurBaseSuperviseur, Superviseur);
        Regler(ReglagesAnnuaire::ValeurTokensQuenby, u"jeton-A ; jeton-B;"_s);
        Lien = std::make_unique<TLienPaieEssai>();
        Lien->Utilisateur = u"C9"_s;
        Lien->MotDePasse = u"mdp"_s;
        Lien->Serveur = AdresseServeur;
        Lien->Base = Base;
        Lien->Dossier = u"DOSX"_s;
        TRight::DefinirObservateur([this](const TRight::TAppelRoute& A) {
            if (A.Genre == TRight::TGenreAppel::Appel)
                Appels << A.Membre;
        });
    }
    void TearDown() override
    {
        TRight::DefinirObservateur({});
        Lien.reset();
        Serveur.DropDatabase(Superviseur);
        AnnuaireEssai::TearDown();
    }
    QStringList TokenStocke() const
    {
        return qeltest::LignesClientMariaDb(
            Serveur, u"SELECT PC_VALEUR FROM `%1`.PARAM_CABINET WHERE PC_CLE = 'TOKEN_QUENBY'"_s.arg(Superviseur));
    }

    QString Superviseur;
    std::unique_ptr<TLienPaieEssai> Lien;
    QStringList Appels;
};

QStringList TraceDepuis(const QString& Marque)
{
    QStringList trace;
    QELLog::RetournerFinTracer(trace, QELLog::TailleCache);
    return trace.mid(trace.lastIndexOf(QRegularExpression(u".*"_s + QRegularExpression::escape(Marque) + u'$')));
}

QStringList LignesDuJournal(const QString& Fichier)
{
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST_F(MariaDbLienPaie, SelectionOptimiseeEtRefusee)
{
    QTemporaryDir journal;
    ASSERT_TRUE(QELLog::CreerFichierLog(journal.path(), u"lien.log"_s, true));
    const QString fichierJournal = QELLog::ObtenirNomFichierErreurEnCours();
    QELLog::Ecrire(u"MARQUE-LIEN-1"_s);
    ASSERT_TRUE(Lien->SelectionnerDossier());
    EXPECT_TRUE(Lien->EstConnecte());
    EXPECT_TRUE(Lien->SelectionnerDossier(u"DOSX"_s));
    EXPECT_EQ(Appels.count(u"SetCodeDossier"_s), 1);
    EXPECT_TRUE(Lien->SelectionnerDossier(u"DOSX"_s, false));
    EXPECT_EQ(Appels.count(u"SetCodeDossier"_s), 2);
    EXPECT_EQ(TraceDepuis(u"MARQUE-LIEN-1"_s).filter(u"FIOrsaQELPaie.SetCodeDossier(\"DOSX\") = Vrai (/)"_s).size(), 2);

    // A file of another firm, with a double quote in its code for the log.
    EXPECT_FALSE(Lien->SelectionnerDossier(u"DOS\"Y"_s));
    EXPECT_TRUE(Lien->CodeAdresse().isEmpty());
    EXPECT_EQ(LignesDuJournal(fichierJournal).filter(u"FIOrsaQELPaie.SetCodeDossier(\"DOS\"\"Y\") = Faux ("_s).size(),
              1);
    QString noeud = u"reste"_s;
    const qsizetype avant = Appels.size();
    EXPECT_FALSE(Lien->RecupererKemogedidCRMs(noeud));
    EXPECT_TRUE(noeud.isEmpty());
    EXPECT_EQ(Appels.size(), avant);
    EXPECT_EQ(LignesDuJournal(fichierJournal).filter(u"doit être rattachée à un code dossier"_s).size(), 1);
}

TEST_F(MariaDbLienPaie, LectureDeNoeudDeconnecteeRefusee)
{
    QString noeud;
    EXPECT_FALSE(Lien->RecupererKemogedIdDSNADeposer(noeud));
    EXPECT_FALSE(Lien->EstConnecte());
    EXPECT_TRUE(Appels.isEmpty());
}

TEST_F(MariaDbLienPaie, TokenEnregistreChiffreSeulementSiAccepte)
{
    EXPECT_FALSE(Lien->ValiderTokenAsync(u"jeton-C"_s));
    EXPECT_FALSE(Lien->MessageErreur().isEmpty());
    EXPECT_EQ(TokenStocke(), QStringList());
    EXPECT_FALSE(Lien->ValiderTokenAsync(QString()));

    ASSERT_TRUE(Lien->ValiderTokenAsync(u"jeton-B"_s)) << Lien->MessageErreurComplet().toStdString();
    const QStringList stocke = TokenStocke();
    ASSERT_EQ(stocke.size(), 1);
    EXPECT_FALSE(stocke.first().contains(u"jeton"_s));
    EXPECT_EQ(ReglagesComposantClient::DecrypterTokenQuenby(stocke.first()), u"jeton-B"_s);
    // Another accepted token replaces it.
    ASSERT_TRUE(Lien->ValiderTokenAsync(u"jeton-A"_s));
    EXPECT_EQ(ReglagesComposantClient::DecrypterTokenQuenby(TokenStocke().value(0)), u"jeton-A"_s);
    // Under another key the stored text does not open.
    ReglerComposant(ReglagesComposantClient::ValeurCleTokenQuenby, u"autre-cle"_s);
    EXPECT_NE(ReglagesComposantClient::DecrypterTokenQuenby(TokenStocke().value(0)), u"jeton-A"_s);
}

TEST_F(MariaDbLienPaie, ParametresDuCabinetVisibleSeulement)
{
    Cnx.Executer(u"INSERT INTO PARAM_PAIE (SOC_CODE, AdresseServiceCalcul, VersionService) VALUES "
                 "('CABX', 'http://127.0.0.1:8089/', '5.2'), ('CABY', 'http://autre/', '9')"_s);
    const std::unique_ptr<QELPaieParametres> parametres = Lien->RecupererParametres(u"CABX"_s);
    ASSERT_TRUE(parametres);
    EXPECT_EQ(parametres->AdresseServiceCalcul(), u"http://127.0.0.1:8089/"_s);
    EXPECT_EQ(parametres->VersionService(), u"5.2"_s);
    EXPECT_FALSE(Lien->RecupererParametres(u"CABY"_s));
}

TEST_F(MariaDbLienPaie, BaseDePaieCreeePuisCompleteeDepuisLeFichierDeStructure)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(u"DB_PAIE.STRUCT"_s);
    const QStringList v1 = {u"#STRUCTURE - VERSION:1"_s,
                            u"SALARIE;SAL_ID;INTEGER;4;O;O;0"_s,
                            u"SALARIE;SAL_NOM;VARCHAR;60;O;N;\"\""_s,
                            u"#INDEX"_s,
                            u"SALARIE;PRIMARY;P;SAL_ID;A"_s,
                            u"SALARIE;SALARIE_NOM;I;SAL_NOM;A"_s,
                            u"#TABLES"_s,
                            u"SALARIE"_s};
    const auto ecrire = [&](const QStringList& Lignes) {
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((Lignes.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    };
    ecrire(v1);
    Regler(ReglagesAnnuaire::ValeurFichierStructurePaie, fichier);
    const QString base = u"paie_dosx"_s;
    Serveur.DropDatabase(base);
    EXPECT_FALSE(Lien->CreerOuMajBasePaie(u"DOSX"_s, u"2024-13"_s));
    ASSERT_TRUE(Lien->CreerOuMajBasePaie(u"DOSX"_s)) << Lien->MessageErreurComplet().toStdString();
    EXPECT_EQ(qeltest::EcartsStructure(Serveur, base, v1, true), QStringList());
    Cnx.Executer(u"INSERT INTO paie_dosx.SALARIE (SAL_ID, SAL_NOM) VALUES (7, 'Léa')"_s);

    QStringList v2 = v1;
    v2.first() = u"#STRUCTURE - VERSION:2"_s;
    v2.insert(3, u"SALARIE;SAL_PRENOM;VARCHAR;60;O;N;\"\""_s);
    ecrire(v2);
    ASSERT_TRUE(Lien->CreerOuMajBasePaieSurPeriode(u"202403"_s)) << Lien->MessageErreurComplet().toStdString();
    EXPECT_EQ(qeltest::EcartsStructure(Serveur, base, v2, true), QStringList());
    EXPECT_EQ(Cnx.Lignes(u"SELECT SAL_ID, SAL_NOM, SAL_PRENOM FROM paie_dosx.SALARIE"_s),
              (QList<QStringList>{{u"7"_s, u"Léa"_s, QString()}}));
    // Up to date: the same version again changes nothing, even a column
    // dropped meanwhile is not looked for.
    Cnx.Executer(u"ALTER TABLE paie_dosx.SALARIE DROP COLUMN SAL_PRENOM"_s);
    ASSERT_TRUE(Lien->CreerOuMajBasePaie(u"DOSX"_s));
    EXPECT_FALSE(qeltest::EcartsStructure(Serveur, base, v2, true).isEmpty());
    Serveur.DropDatabase(base);
}
