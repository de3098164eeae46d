// The document store through its wrapper and the stand-in: filed files
// fetched back byte for byte, criteria and node as the mariadb client shows
// them, filter searches equal to an independent SQL count, another client
// file seeing nothing, deletion by filter removing rows and files.
#include "clientbridge/standin/tests/AnnuaireEssai.h"
#include "clientbridge/wrappers/RecupQELGedBase.h"
#include "foundation/runtime/SysUtils.h"
#include "testsupport/ClientMariaDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class MariaDbGed : public AnnuaireEssai
{
protected:
    void SetUp() override
    {
        AnnuaireEssai::SetUp();
        ASSERT_TRUE(Magasin.isValid() && Sources.isValid());
        Remplir(u"mdp"_s);
        Regler(ReglagesAnnuaire::ValeurDossierGed, Magasin.path());
        Cnx.Executer(u"INSERT INTO DOSSIER (adrid, code, nom, SOC_CODE) VALUES (73, 'DOSZ', 'Dossier Z', 'CABX')"_s);
        Cnx.Executer(u"INSERT INTO GED_NOEUD (KEMOGED_ID, SOC_CODE, PARENT, LIBELLE, DEFAUT) VALUES "
                     "(101, 'CABX', 0, 'Plan', 0), (102, 'CABX', 101, 'Paie', -1), (103, 'CABX', 102, 'Bulletins', 0), "
                     "(5000000001, 'CABY', 0, 'Plan Y', -1)"_s);
        Ged = std::make_unique<TRecupQELGedBase>();
        ASSERT_TRUE(Ged->Connecter(u"C9"_s, u"mdp"_s, AdresseServeur, Base));
    }
    void TearDown() override
    {
        Ged.reset();
        AnnuaireEssai::TearDown();
    }
    QString Fichier(const QString& Nom, int Taille)
    {
        QFile f(Sources.filePath(Nom));
        f.open(QIODevice::WriteOnly);
        QByteArray octets = "%PDF-1.4\n";
        for (int i = 0; octets.size() < Taille; ++i)
            octets += char((i * 131 + Taille) % 256);
        f.write(octets);
        return f.fileName();
    }
    QString Classer(const QString& Source, const QString& Noeud, const QString& Criteres)
    {
        return Ged->AjouterDocumentAuto(Source, Noeud, u"Document"_s, u"PAIE"_s, u"2024"_s, Criteres, 0,
                                        EncodeDate(2024, 3, 31) + EncodeTime(18, 30, 0, 0), false);
    }
    QStringList Lignes(const QString& Requete) const
    {
        return qeltest::LignesClientMariaDb(Serveur, u"USE %1; %2"_s.arg(Base, Requete));
    }
    QStringList Chercher(const QList<std::pair<QString, QString>>& Conditions, const QString& Noeud = QString())
    {
        QELFiltreCritere filtre;
        for (const auto& [code, valeur] : Conditions)
            filtre.AjouterCritere(code, valeur);
        return Ged->GetDocumentsAvecFiltreCritere(filtre, Noeud);
    }
    // The same search written another way: documents of the file holding as
    // many of the pairs as there are pairs.
    QStringList ChercherEnSql(const QString& Dossier, const QStringList& Paires, const QString& Noeud = QString())
    {
        return Lignes(
            u"SELECT c.DAA_ID FROM GED_CRITERE c JOIN GED_DOCUMENT d ON d.DAA_ID = c.DAA_ID "
            "WHERE d.ADR_CODE = '%1' %2 AND CONCAT(c.CODE, '=', c.VALEUR) IN ('%3') "
            "GROUP BY c.DAA_ID HAVING COUNT(*) = %4 ORDER BY c.DAA_ID"_s
                .arg(Dossier, Noeud.isEmpty() ? QString() : u"AND d.KEMOGED_ID = "_s + Noeud, Paires.join(u"','"_s))
                .arg(Paires.size()));
    }

    QTemporaryDir Magasin;
    QTemporaryDir Sources;
    std::unique_ptr<TRecupQELGedBase> Ged;
};

} // namespace

TEST_F(MariaDbGed, ClassementRecuperationRechercheEtSuppression)
{
    EXPECT_FALSE(Ged->DefinirCodeDossier(u"DOSY"_s));
    ASSERT_TRUE(Ged->DefinirCodeDossier(u"DOSX"_s));
    const QString mars = Fichier(u"mars.pdf"_s, 70000);
    const QString id1 = Classer(mars, QString(), u"TYPEDOC = BULLETIN;PERIODE=03/2024; SALARIE=12"_s);
    ASSERT_NE(id1.toInt(), 0) << Ged->MessageErreurComplet().toStdString();
    // Without a node the plan's default node files it, and is reported.
    EXPECT_EQ(Ged->DernierKemoGedId(), 102);
    const QString id2 = Classer(Fichier(u"avril.pdf"_s, 5000), u"103"_s, u"TYPEDOC=BULLETIN;PERIODE=04/2024"_s);
    const QString id3 = Classer(Fichier(u"dsn.txt"_s, 300), u"102"_s, u"TYPEDOC=DSN;PERIODE=03/2024"_s);
    EXPECT_EQ(Ged->DernierKemoGedId(), 102);
    // An unknown node files nothing.
    EXPECT_EQ(Classer(mars, u"999"_s, QString()), QString());
    EXPECT_EQ(Ged->DernierKemoGedId(), 0);

    EXPECT_EQ(Lignes(u"SELECT KEMOGED_ID, ADR_CODE, DOC_NOM, COL_CODE, DATE_CREATION FROM GED_DOCUMENT "
                     "WHERE DAA_ID = "_s
                     + id1),
              QStringList{u"102\tDOSX\tDocument\tC9\t202403311830"_s});
    EXPECT_EQ(Lignes(u"SELECT CODE, VALEUR FROM GED_CRITERE WHERE DAA_ID = %1 ORDER BY CODE"_s.arg(id1)),
              (QStringList{u"PERIODE\t03/2024"_s, u"SALARIE\t12"_s, u"TYPEDOC\tBULLETIN"_s}));

    const QString copie = Ged->TrouverDocument(id1.toInt());
    ASSERT_FALSE(copie.isEmpty());
    EXPECT_EQ(QProcess::execute(u"cmp"_s, {u"-s"_s, mars, copie}), 0);
    QFile::remove(copie);
    const TArrayOfQELCritere criteres = Ged->RecupererCriteresDocument(id3.toInt());
    ASSERT_EQ(criteres.size(), 2);
    EXPECT_EQ(criteres.at(1)->Code(), u"TYPEDOC"_s);
    EXPECT_EQ(criteres.at(1)->Valeur(), u"DSN"_s);
    EXPECT_EQ(Ged->RecupererQELDocument(id2.toInt()).KemogedId, u"103"_s);
    EXPECT_EQ(Ged->RecupererLibelleAvecDAAID(id2.toInt()), u"Bulletins"_s);

    struct Cas
    {
        QList<std::pair<QString, QString>> Conditions;
        QStringList Paires;
        QString Noeud;
    };
    for (const Cas& c : {Cas{{{u"TYPEDOC"_s, u"BULLETIN"_s}, {u"PERIODE"_s, u"03/2024"_s}},
                             {u"TYPEDOC=BULLETIN"_s, u"PERIODE=03/2024"_s},
                             {}},
                         Cas{{{u"TYPEDOC"_s, u"BULLETIN"_s}}, {u"TYPEDOC=BULLETIN"_s}, {}},
                         Cas{{{u"TYPEDOC"_s, u"BULLETIN"_s}}, {u"TYPEDOC=BULLETIN"_s}, u"103"_s},
                         Cas{{{u"PERIODE"_s, u"03/2024"_s}}, {u"PERIODE=03/2024"_s}, {}},
                         Cas{{{u"TYPEDOC"_s, u"BULL'ETIN"_s}}, {u"TYPEDOC=BULL''ETIN"_s}, {}}}) {
        const QStringList attendu = ChercherEnSql(u"DOSX"_s, c.Paires, c.Noeud);
        EXPECT_EQ(Chercher(c.Conditions, c.Noeud), attendu) << c.Paires.join(u';').toStdString();
    }
    EXPECT_EQ(Chercher({{u"TYPEDOC"_s, u"BULLETIN"_s}}), (QStringList{id1, id2}));

    // Another client file of the firm sees none of these documents.
    ASSERT_TRUE(Ged->DefinirCodeDossier(u"DOSZ"_s));
    EXPECT_TRUE(Ged->TrouverDocument(id1.toInt()).isEmpty());
    EXPECT_EQ(Ged->RecupererQELDocument(id1.toInt()), TQELDocument());
    EXPECT_TRUE(Chercher({{u"TYPEDOC"_s, u"BULLETIN"_s}}).isEmpty());
    EXPECT_EQ(Ged->SupprimerDocument(id1.toInt()), 0);

    ASSERT_TRUE(Ged->DefinirCodeDossier(u"DOSX"_s));
    EXPECT_TRUE(Ged->AffecterCritere(id3, u"ACTPAIE"_s, u"X1"_s));
    EXPECT_TRUE(Ged->SupprimerCritere(id3, u"PERIODE"_s));
    EXPECT_EQ(Lignes(u"SELECT CODE, VALEUR FROM GED_CRITERE WHERE DAA_ID = %1 ORDER BY CODE"_s.arg(id3)),
              (QStringList{u"ACTPAIE\tX1"_s, u"TYPEDOC\tDSN"_s}));
    QELFiltreCritere bulletins;
    bulletins.AjouterCritere(u"TYPEDOC"_s, u"BULLETIN"_s);
    EXPECT_EQ(Ged->SupprimerDocumentsAvecFiltreCritere(bulletins), 2);
    EXPECT_EQ(Lignes(u"SELECT DAA_ID FROM GED_DOCUMENT"_s), QStringList{id3});
    EXPECT_EQ(Lignes(u"SELECT DISTINCT DAA_ID FROM GED_CRITERE"_s), QStringList{id3});
    EXPECT_EQ(QDir(Magasin.filePath(u"DOSX"_s)).entryList(QDir::Files), QStringList{id3 + u".txt"_s});
}
