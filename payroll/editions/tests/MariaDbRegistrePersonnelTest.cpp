// The staff register on the demo firm's DOS001 with an establishment of the
// test's own: every contract active in the period as the mariadb client
// counts them, the trainees' table, exit dates, sex, permits and DSN labels,
// the CSV file read back by Python.
#include "console/paie/tests/DemoPaieMariaDb.h"
#include "payroll/editions/registre/RegistreUniquePersonnel.h"

#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"
#include "testsupport/OutilsProcessus.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr int Etab = 902;

// Seeds one establishment whose six contracts each stand for a case of the register, then lets the
// tests compare the exported file with known rows. The bases are shared by the whole suite, so a
// test that changes a row has to put it back; the export folder belongs to each test.
class MariaDbRegistrePersonnel : public qeltest::DemoPaieMariaDb
{
protected:
    static void SetUpTestSuite()
    {
        // The base fixture's setup comes first, as the inserts need its server. Without a valid
        // one nothing is sent.
        DemoPaieMariaDb::SetUpTestSuite();
        if (!Serveur.Valid())
            return;
        const auto dossier = [](const QString& Requete) {
            qeltest::SortieClientMariaDb(Serveur, BaseDossier, {u"-e"_s, Requete});
        };
        dossier(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_NIC) VALUES "
                "(%1, 'E902', 'Registre', '99999')"_s.arg(Etab));
        // R1 has a number starting with 1 and R2 only a civility, R4 and R5 have numbers starting
        // with 7 and 8, and R6 has neither. R1 and R2 hold the two known permit types.
        dossier(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_USAGE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_NIR, "
                "SAL_TITRE, SAL_DATE_NAISSANCE, SAL_PAYS_NATIO, SAL_TYPE_TITRE_SEJOUR, SAL_NUM_TITRE_SEJOUR) VALUES "
                "(9701, 'R1', '', 'Apprenti', 'Paul', '1840575123456', '', '19840501', 'ZA', '01', 'V123'), "
                "(9702, 'R2', 'Usage', 'Naissance', 'Anne', '', '02', '19900101', 'ZB', '02', 'C456'), "
                "(9703, 'R3', '', 'Ancien', 'Marc', '3840575123456', '', '19700101', '', '', ''), "
                "(9704, 'R4', '', 'Sept', 'Léo', '7840575123456', '', '19700101', '', '', ''), "
                "(9705, 'R5', '', 'Huit', 'Léa', '8840575123456', '', '19700101', '', '', ''), "
                "(9706, 'R6', '', 'Sans', 'Dominique', '', '', '19700101', '', '', '')"_s);
        // 9801 ends after the period and 9802 within it, 9803 ended the day before it starts, and
        // the other three have no exit date. The job label of 9801 holds a semicolon and quotes on
        // purpose, to test the quoting of the CSV file. Each %1 is replaced by the one argument.
        dossier(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, "
                "CTT_NATURE_CONTRAT, CTT_DISPOSITIF_PUBLIC, CTT_STATUT_CONV, CTT_MODALITE_EXERCICE, "
                "CTT_LIBELLE_EMPLOI, CTT_PRENOM_TUTEUR, CTT_NOM_TUTEUR) VALUES "
                "(9801, 9701, %1, '20220901', '20250831', '29', '', 'ZS', 'ZM', 'Apprenti; \"mitron\"', 'Jean', "
                "'Tuteur'), "
                "(9802, 9702, %1, '20190101', '20200315', 'ZC', '92', '', '', 'Vendeuse', 'Luc', 'Guide'), "
                "(9803, 9703, %1, '20100101', '20181231', 'ZC', '', '', '', 'Parti', '', ''), "
                "(9804, 9704, %1, '20230101', '', 'ZC', '', '', '', 'Sept', '', ''), "
                "(9805, 9705, %1, '20230101', '', 'ZC', '', '', '', 'Huit', '', ''), "
                "(9806, 9706, %1, '20230101', '', 'ZC', '', '', '', 'Sans', '', '')"_s.arg(Etab));
        // The labels of every code the client file uses, in a phase above
        // any other.
        const auto commune = [](const QString& Requete) {
            qeltest::SortieClientMariaDb(Serveur, BaseCommune, {u"-e"_s, Requete});
        };
        // Each DSN segment with the column whose codes it explains. SAL_PAYS_NATIO belongs to the
        // employee and the others to the contract, which is why the request below joins the two
        // tables.
        const struct
        {
            const char* Segment;
            const char* Colonne;
        } listes[] = {{"S21.G00.30.013", "SAL_PAYS_NATIO"},
                      {"S21.G00.40.002", "CTT_STATUT_CONV"},
                      {"S21.G00.40.007", "CTT_NATURE_CONTRAT"},
                      {"S21.G00.40.014", "CTT_MODALITE_EXERCICE"}};
        for (const auto& l : listes) {
            // A list name of the test's own, such as REG_S21.G00.30.013, links the segment's row
            // in DSN_CONTROLE to its labels in LISTE_DSN.
            const QString type = u"REG_"_s + QString::fromLatin1(l.Segment);
            commune(u"INSERT INTO DSN_CONTROLE (DC_DATATYPE, DC_I_PHASE, DC_SEGMENT) VALUES ('%1', 99, '%2')"_s.arg(
                type, QString::fromLatin1(l.Segment)));
            // The codes are read back from the client file, so this must follow the inserts above:
            // a code without a label stops Charger. Empty codes need no label. ZS, for example,
            // gets "Libellé ZS".
            for (const QString& code :
                 SqlDossier(u"SELECT DISTINCT %1 FROM CONTRAT C INNER JOIN SALARIE S ON S.SAL_ID = C.SAL_ID WHERE "
                            "%1 <> ''"_s.arg(QString::fromLatin1(l.Colonne))))
                commune(u"INSERT INTO LISTE_DSN (LD_DATATYPE, LD_I_PHASE, LD_VALEUR, LD_LIB) VALUES "
                        "('%1', 99, '%2', 'Libellé %2')"_s.arg(type, code));
        }
    }

    void SetUp() override
    {
        DemoPaieMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        // Rep is a new, empty folder for each test, so the export folder has to be made each time.
        ASSERT_TRUE(QDir(Rep.path()).mkpath(u"export"_s));
    }

    // January 2019 to December 2024.
    std::unique_ptr<TParamsEdition> Params()
    {
        auto p = std::make_unique<TParamsEdition>(Dossier.get(), Commune.get(), nullptr, Rep.path(), Rep.path(),
                                                  Rep.path(), u"C1"_s, u"Cabinet Un"_s, u"D001"_s, u"Dossier Un"_s,
                                                  TPeriode{EncodeDate(2019, 1, 1), EncodeDate(2024, 12, 31)}, 0);
        p->SetCheminExport(Rep.filePath(u"export"_s));
        return p;
    }

    // The rows of the file's first table, by employee number.
    static std::map<QString, QStringList> ParMatricule(const QList<QStringList>& Lignes, qsizetype Fin)
    {
        std::map<QString, QStringList> r;
        // Starts after the header and stops before Fin, the index of the empty line. An employee
        // with several contracts keeps the last row only, which is enough for R1 to R6 with one
        // contract each.
        for (qsizetype i = 1; i < Fin; ++i)
            r[Lignes[i].value(1)] = Lignes[i];
        return r;
    }

    // Removed with the fixture. Being new for each test, it lets the first export take its name
    // without a suffix.
    QTemporaryDir Rep;
};

// The tests read rows by position in this list: 1 is the employee number, 5 the sex, 10 the exit
// date, 14 and 15 the permit. A column added or moved here shifts those indexes.
const QStringList EnteteContrats{u"NIC étab."_s,
                                 u"Matricule sal."_s,
                                 u"Prénom sal."_s,
                                 u"Nom sal."_s,
                                 u"Date naissance sal."_s,
                                 u"Sexe sal."_s,
                                 u"Nationalité sal."_s,
                                 u"Libellé emploi"_s,
                                 u"Qualification"_s,
                                 u"Date entrée contrat"_s,
                                 u"Date sortie contrat"_s,
                                 u"Type contrat"_s,
                                 u"Modalite tps trav."_s,
                                 u"Grpmt empl."_s,
                                 u"Type autoris. trav. étr."_s,
                                 u"Numéro d'ordre autoris. trav. étr."_s};
const QStringList EnteteStagiaires{u"Prénom sal."_s,   u"Nom sal."_s,   u"Date début stage"_s, u"Date fin stage"_s,
                                   u"Prénom tuteur"_s, u"Nom tuteur"_s, u"Lieu de présence"_s};

TEST_F(MariaDbRegistrePersonnel, TwoTablesOfTheContractsActiveInThePeriod)
{
    const auto p = Params();
    TGenererEditionRegistreUniquePers g;
    g.Charger(p.get(), {}, nullptr);
    const QString fichier = g.ExporterCSV();
    EXPECT_EQ(QFileInfo(fichier).fileName(), u"Registre unique du personnel.csv"_s);
    const QList<QStringList> lignes = qeltest::LireCSVAvecPython(fichier);
    // Two headers, the empty line and one contract make four lines, the least that a register with
    // a contract can have.
    ASSERT_GE(lignes.size(), 4);
    EXPECT_EQ(lignes[0], EnteteContrats);
    // Exactly one empty line, between the tables.
    qsizetype vide = -1;
    for (qsizetype i = 0; i < lignes.size(); ++i)
        if (lignes[i].isEmpty()) {
            EXPECT_EQ(vide, -1) << "second empty line " << i;
            vide = i;
        }
    ASSERT_GT(vide, 0);
    // Checked with ASSERT because the next line reads the row after the empty one.
    ASSERT_LT(vide + 1, lignes.size());
    EXPECT_EQ(lignes[vide + 1], EnteteStagiaires);
    // A job label written without quotes would be cut at its semicolon and give its row a
    // seventeenth field.
    for (qsizetype i = 1; i < vide; ++i)
        EXPECT_EQ(lignes[i].size(), 16) << i;

    // A contract is active when it starts no later than the period's end and has no exit, or one
    // no earlier than the period's start. 9803, which ended on 20181231, misses by one day.
    const QStringList compte = SqlDossier(
        u"SELECT COUNT(*) FROM CONTRAT C INNER JOIN SALARIE S ON S.SAL_ID = C.SAL_ID INNER JOIN ETABLISSEMENT E ON "
        "E.ETAB_ID = C.ETAB_ID WHERE C.CTT_DATE_ENTREE <= '20241231' AND (C.CTT_DATE_SORTIE = '' OR "
        "C.CTT_DATE_SORTIE >= '20190101')"_s);
    // The rows lie between the header at index 0 and the empty line, so there are vide - 1 of
    // them. Five come from the test's contracts, so more than six means that the demo's own are
    // listed too.
    EXPECT_EQ(QString::number(vide - 1), compte.value(0));
    EXPECT_GT(vide - 1, 6);

    const std::map<QString, QStringList> rows = ParMatricule(lignes, vide);
    EXPECT_EQ(rows.count(u"R3"_s), 0u) << "left in 2018";
    ASSERT_EQ(rows.count(u"R1"_s), 1u);
    // The exit date is empty although the contract has one: 31 August 2025 is past the period's
    // end. The birth name is shown because R1 has no usage name.
    EXPECT_EQ(rows.at(u"R1"_s),
              (QStringList{u"99999"_s, u"R1"_s, u"Paul"_s, u"Apprenti"_s, u"01/05/1984"_s, u"M"_s, u"Libellé ZA"_s,
                           u"Apprenti; \"mitron\""_s, u"Libellé ZS"_s, u"01/09/2022"_s, QString(), u"Libellé 29"_s,
                           u"Libellé ZM"_s, QString(), u"Visa"_s, u"V123"_s}));
    ASSERT_EQ(rows.count(u"R2"_s), 1u);
    const QStringList r2 = rows.at(u"R2"_s);
    EXPECT_EQ(r2[3], u"Usage"_s);
    // This exit falls within the period, so it is printed, unlike R1's.
    EXPECT_EQ(r2[10], u"15/03/2020"_s);
    EXPECT_EQ(r2[14], u"Carte de séjour"_s);
    EXPECT_EQ(r2[15], u"C456"_s);
    // Sex: number first, then civility, else empty.
    const struct
    {
        const char* Matricule;
        const char* Sexe;
    } sexes[] = {{"R1", "M"}, {"R2", "F"}, {"R4", "M"}, {"R5", "F"}, {"R6", ""}};
    // First digits 1 and 7 give M and 8 gives F. R2 has no number, so her F comes from civility
    // '02'.
    for (const auto& s : sexes) {
        SCOPED_TRACE(s.Matricule);
        ASSERT_EQ(rows.count(QString::fromLatin1(s.Matricule)), 1u);
        EXPECT_EQ(rows.at(QString::fromLatin1(s.Matricule))[5], QString::fromLatin1(s.Sexe));
    }
    // Trainees: nature 29 (its exit after the period not shown) and the
    // public scheme 92, each beside its row in the first table.
    QStringList stagiaires;
    // vide + 1 is the header of the trainees' table, so its rows start at vide + 2.
    for (qsizetype i = vide + 2; i < lignes.size(); ++i)
        stagiaires << lignes[i].join(u'|');
    stagiaires.sort();
    // The whole table is compared, so none of the demo's own contracts may appear in it. The empty
    // last column leaves the closing bar, and Paul's hidden exit date the double one.
    EXPECT_EQ(
        stagiaires,
        (QStringList{u"Anne|Usage|01/01/2019|15/03/2020|Luc|Guide|"_s, u"Paul|Apprenti|01/09/2022||Jean|Tuteur|"_s}));

    // A second export keeps the first file.
    TGenererEditionRegistreUniquePers autre;
    autre.Charger(p.get(), {}, nullptr);
    EXPECT_EQ(QFileInfo(autre.ExporterCSV()).fileName(), u"Registre unique du personnel_1.csv"_s);
}

// Unlike the salary journal, an empty selection is no error here: Charger accepts it and the
// export writes the three fixed lines.
TEST_F(MariaDbRegistrePersonnel, NoContractGivesTheTwoHeadersAndTheEmptyLine)
{
    auto p = Params();
    p->SetPeriodeDeb(EncodeDate(1950, 1, 1));
    p->SetPeriodeFin(EncodeDate(1950, 12, 31));
    TGenererEditionRegistreUniquePers g;
    g.Charger(p.get(), {}, nullptr);
    const QList<QStringList> lignes = qeltest::LireCSVAvecPython(g.ExporterCSV());
    EXPECT_EQ(lignes, (QList<QStringList>{EnteteContrats, QStringList(), EnteteStagiaires}));
}

// Breaks one row at a time and expects Charger to name the code and, for the permit, the employee.
// QQ has no label because the lists were filled from the codes present when the suite started.
TEST_F(MariaDbRegistrePersonnel, UnknownCodesStopTheExport)
{
    struct Cas
    {
        const char* Nom;
        const char* Requete;
        const char* Message;
        const char* Annulation;
    } cas[] = {
        {"code DSN absent de sa liste", "UPDATE CONTRAT SET CTT_STATUT_CONV = 'QQ' WHERE CTT_ID = 9804",
         "Le code QQ du segment S21.G00.40.002 est introuvable",
         "UPDATE CONTRAT SET CTT_STATUT_CONV = '' WHERE CTT_ID = 9804"},
        {"type de titre de séjour inconnu", "UPDATE SALARIE SET SAL_TYPE_TITRE_SEJOUR = '07' WHERE SAL_ID = 9704",
         "Type de titre de séjour inconnu : 07 (salarié R4)",
         "UPDATE SALARIE SET SAL_TYPE_TITRE_SEJOUR = '' WHERE SAL_ID = 9704"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        qeltest::SortieClientMariaDb(Serveur, BaseDossier, {u"-e"_s, QString::fromUtf8(c.Requete)});
        const auto p = Params();
        TGenererEditionRegistreUniquePers g;
        try {
            g.Charger(p.get(), {}, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const EQELException& e) {
            // The check does not stop the test on a mismatch, nor does ADD_FAILURE, so the request
            // that restores the row is still reached.
            EXPECT_EQ(e.Details(), QString::fromUtf8(c.Message));
        }
        // Puts the empty value back, since the next case and the other tests read the same base.
        qeltest::SortieClientMariaDb(Serveur, BaseDossier, {u"-e"_s, QString::fromUtf8(c.Annulation)});
    }
}

// A plain TEST, as the method is static and needs no server. An empty code means no permit and
// gives an empty label, while a code other than 01 and 02, here 03, throws.
TEST(RegistrePersonnel, ResidencePermitTypes)
{
    EXPECT_EQ(TGenererEditionRegistreUniquePers::ObtenirLibTypeTitreSejour(QString(), u"X"_s), QString());
    EXPECT_EQ(TGenererEditionRegistreUniquePers::ObtenirLibTypeTitreSejour(u"01"_s, u"X"_s), u"Visa"_s);
    EXPECT_EQ(TGenererEditionRegistreUniquePers::ObtenirLibTypeTitreSejour(u"02"_s, u"X"_s), u"Carte de séjour"_s);
    EXPECT_THROW(TGenererEditionRegistreUniquePers::ObtenirLibTypeTitreSejour(u"03"_s, u"X"_s), EQELException);
}

} // namespace
