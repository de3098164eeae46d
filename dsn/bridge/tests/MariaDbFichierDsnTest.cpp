// The stand-in's DSN files: written from the builder's declarations and read
// back by a small reader of the test's own (the rows' values in their blocks,
// each block under its parent, the line form, CR LF and ISO-8859-1 on the
// bytes), then controlled, clean and with faults planted in them.
#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/donnees/ConstructeurDeclarationDsn.h"
#include "dsn/bridge/standin/fichier/ControleurFichierDsn.h"
#include "dsn/bridge/standin/fichier/GenerateurFichierDsn.h"
#include "testsupport/dsn/DeclarationDsnEssai.h"
#include "dsn/bridge/tests/FichierDsnLuEssai.h"
#include "dsn/tables/BaseDsn.h"

#include <QRegularExpression>

#include <algorithm>
#include <QTemporaryDir>

namespace {

using FichierDsnEssai::Lire;
using FichierDsnEssai::TFichierLu;

constexpr const char* Siren = "732829320";
constexpr const char* Nic = "10008";
constexpr const char* AutreSiret = "73282932020007";
constexpr const char* Nir = "1840375123456";

class MariaDbFichierDsn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TBasesServiceCT::EnregistrerComposant();
        ASSERT_TRUE(Bases.Preparer()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        ASSERT_TRUE(Dossier.isValid());
        Base = Bases.NouvelleBaseDsn();
        Acces.ConnecterCommun(Bases.Adresse(), Bases.Commune, Bases.Serveur.User, Bases.Serveur.Password);
        Acces.ConnecterDossier(Bases.Adresse(), Base, Bases.Serveur.User, Bases.Serveur.Password,
                               Bases.Ini.fileName(), TBasesServiceCT::FichierBase("DSN.STRUCT"));
        TOptionsDeclarationDsn o;
        o.Graine = 7;
        o.NombreSalaries = 6;
        o.NombreDsn = 2;
        Declaration = TConstructeurDeclarationDsn::Construire(Acces, o);
        ASSERT_EQ(Declaration.DsnIds.size(), 2);
        DsnId = Declaration.DsnIds[1];
    }
    void TearDown() override
    {
        Acces.Deconnecter();
        TBasesServiceCT::OublierComposant();
    }

    QString Generer(bool EnvoiReel = false, const QString& Sous = QString())
    {
        const TAccesDonneesDsn::TEntite dsn = Acces.Recup(*TablesBaseDsn::Table(u"Dsn"), DsnId);
        return TGenerateurFichierDsn(Acces).Generer(*dsn, Dossier.filePath(Sous.isEmpty() ? QStringLiteral("sortie") : Sous),
                                                    EnvoiReel);
    }

    QStringList Sql(const QString& Requete) { return Bases.Sql(Base, Requete); }
    QString Dsn() const { return QString::number(DsnId); }

    // Identifiers with their keys, so that the file passes the control.
    void RendreIdentifiantsJustes()
    {
        Sql(TDeclarationDsnEssai::SqlIdentifiantsJustes(QLatin1StringView(Siren), QLatin1StringView(Nic),
                                                        QLatin1StringView(Nir), QLatin1StringView(AutreSiret)));
    }

    TBasesServiceCT Bases;
    QTemporaryDir Dossier;
    QString Base;
    TAccesDonneesDsn Acces;
    TDeclarationDsnConstruite Declaration;
    qint64 DsnId = 0;
};

} // namespace

// Every line is "<rubric>,'<value>'" ending in CR LF; S90 counts them; the
// rows of the DSN are in their blocks, each block under its parent.
TEST_F(MariaDbFichierDsn, LeFichierReprendLesLignesDeLaDsn)
{
    const QString chemin = Generer();
    const QByteArray octets = Lire(chemin);
    ASSERT_TRUE(octets.endsWith("\r\n"));
    const QList<QByteArray> lignes = octets.chopped(2).split('\n');
    static const QRegularExpression forme(QStringLiteral("^S[0-9]{2}\\.G[0-9]{2}\\.[0-9]{2}\\.[0-9]{3},'[^\\r\\n]*'\\r$"));
    for (int i = 0; i < lignes.size(); ++i) {
        // The last line lost its CR to chopped().
        const QByteArray l = i + 1 < lignes.size() ? lignes[i] : lignes[i] + '\r';
        ASSERT_TRUE(forme.match(QString::fromLatin1(l)).hasMatch()) << "ligne " << i + 1 << " : " << l.toStdString();
    }

    const TFichierLu f(octets);
    EXPECT_TRUE(f.HorsPlace.isEmpty()) << f.HorsPlace.join(u'\n').toStdString();
    EXPECT_EQ(f.Valeurs(QStringLiteral("S90.G00.90.001")), QStringList{QString::number(f.Lignes.size())});
    EXPECT_EQ(f.Valeurs(QStringLiteral("S90.G00.90.002")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(f.Valeurs(QStringLiteral("S10.G00.00.005")), QStringList{QStringLiteral("01")});

    const QString dsn = Dsn();
    EXPECT_EQ(f.Valeurs(QStringLiteral("S20.G00.05.005")),
              Sql("SELECT CONCAT('01', SUBSTR(DSN_DATE_MOIS, 5, 2), SUBSTR(DSN_DATE_MOIS, 1, 4)) FROM DSN WHERE DSN_ID = "
                  + dsn));
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.06.001")), Sql("SELECT ENT_SIREN FROM ENTREPRISE"));
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.11.001")), Sql("SELECT ETA_NIC FROM ETABLISSEMENT"));
    const QStringList nirs = Sql("SELECT DS_NIR FROM DECLARATION_SALARIE WHERE DSN_ID = " + dsn + " ORDER BY DS_ID");
    ASSERT_EQ(nirs.size(), 6);
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.30.001")), nirs);
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.30.002")),
              Sql("SELECT DS_NOM_FAM FROM DECLARATION_SALARIE WHERE DSN_ID = " + dsn + " ORDER BY DS_ID"));

    // Under each employee, the contract's number, the payments' dates and
    // the remunerations' amounts (entered, else produced).
    const QString parSalarie = " FROM DECLARATION_SALARIE ds JOIN DECLARATION_CONTRAT dc ON dc.SAL_ID = ds.SAL_ID AND "
                               "dc.DSN_ID = ds.DSN_ID ";
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.40.009"), true),
              Sql("SELECT CONCAT(ds.DS_NIR, '|', dc.DECO_NUMERO)" + parSalarie + "WHERE ds.DSN_ID = " + dsn
                  + " ORDER BY ds.DS_ID, dc.DECO_ID"));
    const QString versements = parSalarie + "JOIN VERSEMENT v ON v.CON_ID = dc.CON_ID AND v.DSN_ID = ds.DSN_ID ";
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.50.001"), true),
              Sql("SELECT CONCAT(ds.DS_NIR, '|', SUBSTR(v.VER_DATE, 7, 2), SUBSTR(v.VER_DATE, 5, 2), "
                  "SUBSTR(v.VER_DATE, 1, 4))"
                  + versements + "WHERE ds.DSN_ID = " + dsn + " ORDER BY ds.DS_ID, v.VER_ID"));
    const QStringList montants =
        Sql("SELECT CONCAT(ds.DS_NIR, '|', CAST(COALESCE(r.REM_R_MONTANT_SAISI, r.REM_R_MONTANT_CALC) AS "
            "DECIMAL(18, 2)))"
            + versements + "JOIN REMUNERATION r ON r.VER_ID = v.VER_ID WHERE ds.DSN_ID = " + dsn
            + " ORDER BY ds.DS_ID, v.VER_ID, r.REM_ID");
    ASSERT_EQ(montants.size(), 12);
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.51.013"), true), montants);

    const std::pair<const char*, const char*> comptes[] = {
        {"S21.G00.40", "SELECT COUNT(*) FROM DECLARATION_CONTRAT WHERE DSN_ID = "},
        {"S21.G00.20", "SELECT COUNT(*) FROM VERSEMENT_OPS vo JOIN DECLARATION_CAISSE dc ON dc.DC_ID = vo.DC_ID "
                       "WHERE dc.DSN_ID = "},
        {"S21.G00.78", "SELECT COUNT(*) FROM BASE_ASSUJETTIE b JOIN VERSEMENT v ON v.VER_ID = b.VER_ID WHERE "
                       "v.DSN_ID = "},
        {"S89.G00.33", "SELECT COUNT(*) FROM HONORAIRE h JOIN BENEFICIAIRE_HONORAIRE b ON b.BH_ID = h.BH_ID "
                       "WHERE b.DSN_ID = "},
    };
    for (const auto& [bloc, requete] : comptes) {
        SCOPED_TRACE(bloc);
        EXPECT_EQ(QString::number(f.Nombre(QString::fromLatin1(bloc))), Sql(QString::fromLatin1(requete) + dsn).value(0));
    }
}

// A real sending and a test differ by the S10 flag alone.
TEST_F(MariaDbFichierDsn, LEnvoiReelNeChangeQueS10)
{
    const QStringList essai = QString::fromLatin1(Lire(Generer(false, QStringLiteral("essai")))).split(u'\n');
    const QStringList reel = QString::fromLatin1(Lire(Generer(true, QStringLiteral("reel")))).split(u'\n');
    ASSERT_EQ(essai.size(), reel.size());
    QStringList differences;
    for (int i = 0; i < essai.size(); ++i)
        if (essai[i] != reel[i])
            differences.append(essai[i] + QStringLiteral(" / ") + reel[i]);
    EXPECT_EQ(differences, QStringList{QStringLiteral("S10.G00.00.005,'01'\r / S10.G00.00.005,'02'\r")});
}

// ISO-8859-1 on the bytes: "é" is the one byte E9; a character the code
// page lacks is written with Latin letters.
TEST_F(MariaDbFichierDsn, LeFichierEstEnIso88591)
{
    Sql("UPDATE DECLARATION_SALARIE SET DS_NOM_FAM = 'Hélène Œuvre' WHERE DSN_ID = " + Dsn());
    const QByteArray octets = Lire(Generer());
    EXPECT_TRUE(octets.contains("S21.G00.30.002,'H\xE9l\xE8ne OEuvre'\r\n"));
    EXPECT_FALSE(octets.contains("\xC3\xA9"));
}

// The name holds the establishment's code, the month, the nature, the
// fraction and the id; nothing of a path nor a ";" comes from the code.
TEST_F(MariaDbFichierDsn, LeNomNeTientNiSeparateurNiChemin)
{
    Sql(QStringLiteral("UPDATE ETABLISSEMENT SET ETA_CODE = 'E;0/../x'; UPDATE DSN SET DSN_NATURE = '01', "
                       "DSN_I_FRACTION = 1 WHERE DSN_ID = ")
        + Dsn());
    const QString chemin = Generer();
    const QString mois = Sql("SELECT SUBSTR(DSN_DATE_MOIS, 1, 6) FROM DSN WHERE DSN_ID = " + Dsn()).value(0);
    EXPECT_EQ(QFileInfo(chemin).fileName(), QStringLiteral("E_0____x_%1_01_01_%2.dsn").arg(mois, Dsn()));
    EXPECT_EQ(QFileInfo(chemin).absolutePath(), Dossier.filePath(QStringLiteral("sortie")));

    const TAccesDonneesDsn::TEntite dsn = Acces.Recup(*TablesBaseDsn::Table(u"Dsn"), DsnId);
    dsn->Definir(static_cast<std::size_t>(dsn->Classe().Trouver(u"Id") - dsn->Classe().Proprietes.data()),
                 QVariant::fromValue(qint64(987654)));
    try {
        TGenerateurFichierDsn(Acces).Generer(*dsn, Dossier.path(), false);
        FAIL() << "une DSN absente est générée";
    } catch (const EExceptionNet& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La DSN 987654 n'est pas enregistrée : son fichier ne peut être généré."));
    }
    EXPECT_THROW(TGenerateurFichierDsn(Acces).Generer(*dsn, Dossier.filePath(QStringLiteral("a;b")), false),
                 EExceptionNet);
}

// The control passes the builder's declaration once its identifiers carry
// their keys, and names each fault planted in it, and that one alone.
TEST_F(MariaDbFichierDsn, LeControleNommeChaqueFautePlantee)
{
    RendreIdentifiantsJustes();
    const QString chemin = Generer(true);
    const QByteArray propre = Lire(chemin);
    ASSERT_EQ(TControleurFichierDsn::Erreurs(propre), QStringList());
    EXPECT_NO_THROW(TControleurFichierDsn::Controler(chemin));

    // The line of a rubric (its first one) with another value.
    const auto remplacer = [&](const char* Rubrique, const char* Valeur) {
        const QByteArray debut = QByteArray(Rubrique) + ",'";
        const qsizetype i = propre.indexOf(QByteArray("\n" + debut)) + 1;
        const qsizetype fin = propre.indexOf("'\r\n", i);
        return QByteArray(propre).replace(i + debut.size(), fin - i - debut.size(), Valeur);
    };
    const qsizetype premiereFin = propre.indexOf("\r\n");
    QByteArray desordre = propre;
    {
        // Two rubrics of the establishment swapped.
        const qsizetype a = desordre.indexOf("\nS21.G00.11.001,") + 1;
        const qsizetype b = desordre.indexOf("\r\n", a) + 2;
        const qsizetype c = desordre.indexOf("\r\n", b) + 2;
        const QByteArray premiere = desordre.mid(a, b - a), seconde = desordre.mid(b, c - b);
        desordre.replace(a, c - a, QByteArray(seconde + premiere));
    }
    const struct
    {
        const char* Nom;
        QByteArray Octets;
        const char* Attendu;
    } fautes[] = {
        {"LF seul", QByteArray(propre).replace(premiereFin, 2, "\n"), "Ligne 1 : la ligne ne finit pas par CR LF"},
        {"marque UTF-8", "\xEF\xBB\xBF" + propre, "marque d'ordre des octets"},
        {"clé du NIR", remplacer("S21.G00.30.001", "184037512345601"), "S21.G00.30.001 : la clé du NIR"},
        {"NIR court", remplacer("S21.G00.31.008", "18403751"), "S21.G00.31.008 : le NIR « 18403751 » n'a pas la forme"},
        {"clé du SIREN", remplacer("S21.G00.06.001", "732829321"), "S21.G00.06.001 : la clé du SIREN"},
        {"clé du SIRET", remplacer("S21.G00.11.001", "10009"), "S21.G00.11.001 : la clé du SIRET « 73282932010009 »"},
        {"date", remplacer("S21.G00.50.001", "31022024"), "S21.G00.50.001 : « 31022024 » n'est pas une date"},
        {"montant", remplacer("S21.G00.51.013", "12,50"), "S21.G00.51.013 : « 12,50 » n'est pas un montant"},
        {"oui/non", remplacer("S21.G00.60.004", "1"), "S21.G00.60.004 : « 1 » n'est ni 01"},
        {"essai/réel", remplacer("S10.G00.00.005", "03"), "S10.G00.00.005 : « 03 » n'est ni 01 (essai) ni 02"},
        {"vide", remplacer("S21.G00.30.002", ""), "la rubrique S21.G00.30.002 est vide"},
        {"compte S90", remplacer("S90.G00.90.001", "7"), "S90.G00.90.001 vaut 7 alors que le fichier en compte"},
        {"forme", QByteArray(propre).remove(propre.indexOf("S21.G00.30.004,'") + 15, 1), "n'a pas la forme"},
        {"ordre", desordre, "les rubriques d'un bloc vont en ordre croissant"},
        {"bloc hors place", QByteArray(propre).replace("\nS20.G00.05.001,", "\nS21.G00.85.001,"),
         "le bloc « S21.G00.85 » n'est pas attendu à cet endroit"},
    };
    for (const auto& f : fautes) {
        SCOPED_TRACE(f.Nom);
        const QStringList erreurs = TControleurFichierDsn::Erreurs(f.Octets);
        ASSERT_EQ(erreurs.size(), 1) << erreurs.join(u'\n').toStdString();
        EXPECT_TRUE(erreurs[0].contains(QString::fromUtf8(f.Attendu))) << erreurs[0].toStdString();
    }

    // Through the file: the French message lists the errors.
    QFile fichier(Dossier.filePath(QStringLiteral("faute.dsn")));
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(remplacer("S21.G00.50.001", "31022024"));
    fichier.close();
    try {
        TControleurFichierDsn::Controler(fichier.fileName());
        FAIL() << "un fichier fautif passe le contrôle";
    } catch (const EExceptionNet& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Le fichier DSN « faute.dsn » n'est pas conforme (1 erreur) :\n"
                                                          "Ligne ")))
            << e.Message().toStdString();
    }
    try {
        TControleurFichierDsn::Controler(Dossier.filePath(QStringLiteral("absent.dsn")));
        FAIL() << "un fichier absent passe le contrôle";
    } catch (const EExceptionNet& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ne peut être lu"))) << e.Message().toStdString();
    }
}
