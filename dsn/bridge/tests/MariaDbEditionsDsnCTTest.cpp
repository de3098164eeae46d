// The DSN reports of the bridge data service, written by the stand-in's
// report service on the private MariaDB server: each a PDF file at its
// temporary name, read back with pdfinfo and pdftotext.
#include "testsupport/dsn/ServiceCTEssai.h"
#include "foundation/files/QelGestionFichier.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

// The text pdftotext reads from a PDF file; empty when it fails.
QString TextePdf(const QString& Chemin)
{
    // The process is a local, so leaving the function early destroys it, and QProcess kills a tool
    // still running at that point.
    QProcess p;
    // "-layout" keeps the columns as the page shows them and "-" sends the text to standard
    // output. The arguments go as a list without a shell, so a path with spaces needs no quoting.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Chemin, QStringLiteral("-")});
    // waitForFinished also returns false when the tool could not be started, so a machine without
    // pdftotext gives the empty text as well.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Sortie is filled whatever the verdict, standard error after standard output, so that a failed
// expectation can print what pdfinfo complained of.
bool PdfValide(const QString& Chemin, QString& Sortie)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {Chemin});
    const bool fini = p.waitForFinished(30000);
    Sortie = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    // The exit code means something only after a normal exit, hence the order of the three
    // conditions.
    return fini && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Each test gets its own database, filled and adjusted before the service opens on it. The tests
// then change rows through Sql and read the effect in the PDF text.
class MariaDbEditionsDsnCT : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TBasesServiceCT::EnregistrerComposant();
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs. The
        // two pointers are then null and resetting them does nothing.
        ASSERT_TRUE(Bases.Preparer()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        Base = Bases.NouvelleBaseDsn();
        TOptionsDeclarationDsn o;
        o.Graine = 3;
        o.NombreSalaries = 5;
        // Both declarations are used: the first by the file name test, the second by the error
        // filter test, which would index past the list with only one.
        o.NombreDsn = 2;
        Declaration = Bases.Construire(Base, o);
        // Known codes for the file names: the establishment E01, field "01".
        Sql(QStringLiteral("UPDATE ETABLISSEMENT SET ETA_CODE = 'E01'"));
        Sql(QStringLiteral("UPDATE DSN SET DSN_CHAMP = '01'"));
        Service = Bases.Creer(Base);
        // Read after the updates above, so that the object carries the code E01 that the expected
        // file names contain.
        Etablissement = Service->RecupEtablissement(Declaration.EtablissementId);
    }
    void TearDown() override
    {
        // The establishment goes before the service that returned it, and both are gone before the
        // component is forgotten.
        Etablissement.reset();
        Service.reset();
        TBasesServiceCT::OublierComposant();
    }

    QStringList Sql(const QString& Requete) { return Bases.Sql(Base, Requete); }

    // Declared first and so destroyed last, after the service and the establishment built on its
    // databases.
    TBasesServiceCT Bases;
    QString Base;
    TDeclarationDsnConstruite Declaration;
    std::unique_ptr<TServiceQelPaieCT> Service;
    std::unique_ptr<TEtablissement> Etablissement;
};

} // namespace

// Each of the eleven reports is a PDF file at the temporary name of its
// name parts, replacing an earlier file of that name.
TEST_F(MariaDbEditionsDsnCT, OnzeEditionsAuxNomsAttendus)
{
    TServiceQelPaieCT& s = *Service;
    const qint64 dsn = Declaration.DsnIds[0];
    const QString id = QString::number(dsn);
    const TDateTime mars = ChaineDsnVersDate(QStringLiteral("20240301"));
    const TDateTime finAvril = ChaineDsnVersDate(QStringLiteral("20240430"));
    const qint64 salarie = Sql(QStringLiteral("SELECT MIN(SAL_ID) FROM SALARIE")).value(0).toLongLong();
    QTemporaryDir dossier;
    // The space in this name is deliberate: the report is expected at "mars_2024.pdf", with an
    // underscore in its place.
    const QString fichierDsn = dossier.filePath(QStringLiteral("mars 2024.dsn"));
    // The inner dot checks that only the last suffix is replaced: "activite.partielle.xml" must
    // give "activite.partielle.pdf".
    const QString fichierXml = dossier.filePath(QStringLiteral("activite.partielle.xml"));
    {
        // The enclosing block closes both files, which flushes them to disk before a report reads
        // them.
        QFile f(fichierDsn);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("S10.G00.00.001,'Console'\r\nS20.G00.05.001,'01'\r\nS90.G00.90.001,'3'\r\n");
        QFile x(fichierXml);
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
        x.write("<?xml version=\"1.0\"?><demande siret=\"55210055400017\"><salarie><nir>1840375123456</nir>"
                "<heures>12.5</heures></salarie></demande>");
    }
    // The label comes from the same type, 4, that the contribution reports below receive, so the
    // expected names follow any change of wording.
    const QString libelle = TCaisse::TypeCaisseToLibelle(4);
    // The lambdas capture by reference and run only in the loop below, one report at a time, after
    // the earlier file has been put in place.
    const struct
    {
        const char* Nom;
        std::function<QString()> Editer;
        QString Fichier;
    } cas[] = {
        {"erreurs", [&] { return s.CreerEditionErreursDsn(dsn, QString()); }, u"ErreursDsn_" + id + u".pdf"},
        {"fichier DSN", [&] { return s.CreerEditionFichierDsn(fichierDsn, 3); }, QStringLiteral("mars_2024.pdf")},
        {"synthèse",
         [&] {
             return s.CreerEditionSyntheseDsn(dsn, true, true, true, true, true, true, true, true, true, true, true,
                                              true, true, true, true);
         },
         u"SyntheseDsn_" + id + u".pdf"},
        {"total des cotisations",
         [&] { return s.CreerEditionTotalCotisations(*Etablissement, mars, finAvril, QStringLiteral("01"), 4); },
         u"Total_Cotisations_E01_20240301_20240430_01_" + libelle + u".pdf"},
        {"détail des cotisations",
         [&] { return s.CreerEditionDetailCotisations(*Etablissement, mars, finAvril, QStringLiteral("01"), 4); },
         u"Detail_Cotisations_E01_20240301_20240430_01_" + libelle + u".pdf"},
        {"cotisations par salarié",
         [&] {
             return s.CreerEditionCotisationsParSalarie(*Etablissement, mars, finAvril, QStringLiteral("01"), 4, true);
         },
         u"Cotisations_par_Salarie_E01_20240301_20240430_01_" + libelle + u".pdf"},
        {"rémunérations annuelles", [&] { return s.CreerEditionRemunerationAnnuelle(*Etablissement, salarie, 2024); },
         QStringLiteral("Remunerations_annuelles_2024_E01_%1.pdf").arg(salarie)},
        {"avis de paiement", [&] { return s.CreerEditionVersementsOPS(dsn); }, u"Avis_Paiements_" + id + u".pdf"},
        {"prélèvement à la source",
         [&] {
             // This call takes no organism type, so its expected name stops at the field "01"
             // where the contribution reports add the label.
             return s.CreerEditionPrelevementALaSource(*Etablissement, mars, finAvril, QStringLiteral("01"), false);
         },
         QStringLiteral("Prelevement_A_La_Source_E01_20240301_20240430_01.pdf")},
        {"honoraires", [&] { return s.CreerEditionHonoraires(dsn); }, u"Honoraires_" + id + u".pdf"},
        {"activité partielle", [&] { return s.CreerEditionXmlActivitePartielle(fichierXml); },
         QStringLiteral("activite.partielle.pdf")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // No separator is added here, so the temporary directory must end with one for the paths
        // to be equal.
        const QString attendu = RepertoireTemporaire() + c.Fichier;
        {
            // An earlier file of that name is replaced.
            QFile ancien(attendu);
            // The text written is not a PDF, so pdfinfo would reject the file if the report left
            // it as it was. The block closes it before the report is made.
            ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
            ancien.write("ancien");
        }
        const QString chemin = c.Editer();
        EXPECT_EQ(chemin, attendu);
        QString info;
        EXPECT_TRUE(PdfValide(chemin, info)) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Pages:"))) << info.toStdString();
        QFile::remove(chemin);
    }
}

// The contribution totals of the period print the sum that SQL makes of the
// same lines: the organisms of the type, the DSNs of the period, excluded
// lines left out and entered amounts counted instead of produced ones.
TEST_F(MariaDbEditionsDsnCT, TotalDesCotisationsEgalALaSommeSql)
{
    // The queries below share this fragment, so the lines altered and the lines summed come from
    // the same selection.
    const QString lignes =
        QStringLiteral(
            " FROM COTISATION_PROPORTIONNELLE cp JOIN DECLARATION_CONTRAT_CAISSE dcc ON dcc.DCC_ID = cp.DCC_ID"
            " JOIN DECLARATION_CAISSE dc ON dc.DC_ID = dcc.DC_ID JOIN DSN d ON d.DSN_ID = dc.DSN_ID"
            " WHERE d.ETA_ID = %1 AND dc.DC_TYPE_CAISSE = '04' AND d.DSN_DATE_MOIS BETWEEN '20240301' AND '20240331'")
            .arg(Declaration.EtablissementId);
    // The fixed order makes the first two ids distinct, known lines: one is excluded, the other
    // gets an entered amount.
    const QStringList ids = Sql(QStringLiteral("SELECT cp.CP_ID") + lignes + QStringLiteral(" ORDER BY cp.CP_ID"));
    // Three lines are the minimum: one excluded, one entered and at least one still counted at its
    // produced amount.
    ASSERT_GE(ids.size(), 3) << "pas assez de cotisations de type 04 en mars";
    Sql(QStringLiteral("UPDATE COTISATION_PROPORTIONNELLE SET CP_B_EXCLURE = 1 WHERE CP_ID = %1").arg(ids[0]));
    Sql(QStringLiteral("UPDATE COTISATION_PROPORTIONNELLE SET CP_R_COT_MONTANT_SAISI = 4321.09 WHERE CP_ID = %1")
            .arg(ids[1]));
    // COALESCE prefers the entered amount when there is one. FORMAT fixes two decimals and adds
    // thousands separators, which are then removed: 4321.09 becomes "4,321.09", then "4321.09".
    const QString somme =
        Sql(QStringLiteral("SELECT FORMAT(SUM(COALESCE(cp.CP_R_COT_MONTANT_SAISI, cp.CP_R_COT_MONTANT_CALC)), 2, "
                           "'en_US')")
            + lignes + QStringLiteral(" AND cp.CP_B_EXCLURE = 0"))
            .value(0)
            .remove(u',');
    // The end of the period moves to 30 April on a copy, because replace changes the string it is
    // called on. This sum takes the produced amounts alone and does not filter on exclusion.
    const QString sommeAvril =
        Sql(QStringLiteral("SELECT FORMAT(SUM(cp.CP_R_COT_MONTANT_CALC), 2, 'en_US')")
            + QString(lignes).replace(QStringLiteral("'20240331'"), QStringLiteral("'20240430'")))
            .value(0)
            .remove(u',');

    const QString chemin =
        Service->CreerEditionTotalCotisations(*Etablissement, ChaineDsnVersDate(QStringLiteral("20240301")),
                                              ChaineDsnVersDate(QStringLiteral("20240331")), QStringLiteral("01"), 4);
    const QString texte = TextePdf(chemin);
    // An empty text would let the negative check on the April sum pass without proving anything.
    ASSERT_FALSE(texte.isEmpty());
    EXPECT_TRUE(texte.contains(somme)) << somme.toStdString() << "\n" << texte.toStdString();
    EXPECT_FALSE(texte.contains(sommeAvril)) << sommeAvril.toStdString();
    QFile::remove(chemin);
}

// The errors report keeps the results its filter names, by rubric and
// record, and leaves out the others of the DSN.
TEST_F(MariaDbEditionsDsnCT, ErreursFiltrees)
{
    // The second DSN: its file name is not the one the other tests write.
    const qint64 dsn = Declaration.DsnIds[1];
    // The first two results share a rubric and differ by record, 12 and 13, so a filter that
    // looked at the rubric alone would let "beta" through.
    const struct
    {
        const char* Segment;
        qint64 Cible;
        const char* Msg;
    } resultats[] = {
        {"S21.G00.40.001", 12, "Nature de contrat alpha"},
        {"S21.G00.40.001", 13, "Nature de contrat beta"},
        {"S21.G00.30.004", 7, "Prénom gamma"},
    };
    for (const auto& r : resultats) {
        TResultatCtrl resultat;
        resultat.SetDsnId(dsn);
        resultat.SetSegment(QString::fromLatin1(r.Segment));
        resultat.SetCibleId(r.Cible);
        // The messages hold accented letters, so they are decoded as UTF-8, while the rubrics are
        // plain ASCII.
        resultat.SetMsg(QString::fromUtf8(r.Msg));
        Service->AjouterResultatCtrl(resultat);
    }
    // Each filter entry is rubric=record closed by a semicolon, the last one included. Record 13
    // is not named.
    const QString chemin = Service->CreerEditionErreursDsn(dsn, QStringLiteral("S21.G00.40.001=12;S21.G00.30.004=7;"));
    const QString texte = TextePdf(chemin);
    EXPECT_TRUE(texte.contains(u"Nature de contrat alpha")) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"Prénom gamma")) << texte.toStdString();
    // Only the message of record 13 contains this word, and the two positive checks above already
    // show that the text was read.
    EXPECT_FALSE(texte.contains(u"beta"));
    // The builder's own results of the DSN are not named.
    for (const QString& m : Sql(QStringLiteral("SELECT RC_MSG FROM RESULTAT_CTRL WHERE DSN_ID = %1 AND RC_MSG LIKE "
                                               "'Msg %'")
                                    .arg(dsn)))
        EXPECT_FALSE(texte.contains(m)) << m.toStdString();
    QFile::remove(chemin);
}
