// The stand-in's DSN files: written from the builder's declarations and read
// back by a small reader of the test's own (the rows' values in their blocks,
// each block under its parent, the line form, CR LF and ISO-8859-1 on the
// bytes), then controlled, clean and with faults planted in them.
#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/controle/ReglesControleDsn.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/donnees/ConstructeurDeclarationDsn.h"
#include "dsn/bridge/standin/fichier/ControleurFichierDsn.h"
#include "dsn/bridge/standin/fichier/GenerateurFichierDsn.h"
#include "testsupport/dsn/DeclarationDsnEssai.h"
#include "dsn/bridge/tests/FichierDsnLuEssai.h"
#include "dsn/tables/BaseDsn.h"
#include "foundation/checks/CleLuhn.h"

#include <QRegularExpression>

#include <QTemporaryDir>

#include <algorithm>

namespace {

using FichierDsnEssai::Lire;
using FichierDsnEssai::TFichierLu;

// The builder's company.
constexpr const char* Siren = "732829320";

// Each test starts from a base of its own, filled by the builder with two declarations. A test may
// change rows through Sql, then calls Generer, reads the bytes back with Lire and compares them
// with what Sql selects, or passes them to Erreurs. Changes must come before Generer, since the
// file is a snapshot of the rows.
class MariaDbFichierDsn : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test's body, but TearDown still runs, so TearDown
    // has to cope with a preparation that stopped halfway.
    void SetUp() override
    {
        TBasesServiceCT::EnregistrerComposant();
        // A missing server is a failure here, not a skip: a run without MariaDB cannot pass for a
        // run that checked the files.
        ASSERT_TRUE(Bases.Preparer()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        ASSERT_TRUE(Dossier.isValid());
        Base = Bases.NouvelleBaseDsn();
        Acces.ConnecterCommun(Bases.Adresse(), Bases.Commune, Bases.Serveur.User, Bases.Serveur.Password);
        // The access object works on two bases: the common one connected just above, and the new
        // client-file base, whose name is kept in Base so that Sql addresses the same one.
        Acces.ConnecterDossier(Bases.Adresse(), Base, Bases.Serveur.User, Bases.Serveur.Password,
                               Bases.Ini.fileName(), TBasesServiceCT::FichierBase("DSN.STRUCT"));
        TOptionsDeclarationDsn o;
        // These options are fixed because the tests count on them: six employees give the six NIRs
        // and the twelve remuneration amounts asserted below, and two declarations make index 1
        // valid. Changing them means changing those numbers too.
        o.Graine = 7;
        o.NombreSalaries = 6;
        o.NombreDsn = 2;
        Declaration = TConstructeurDeclarationDsn::Construire(Acces, o);
        // Guards the index on the next line; without it a builder that made fewer declarations
        // would have the test read past the list.
        ASSERT_EQ(Declaration.DsnIds.size(), 2);
        // The second declaration is the one under test, the first staying in the base as a
        // neighbour. A statement that forgets its DSN_ID condition therefore tends to pick up
        // foreign rows and show itself.
        DsnId = Declaration.DsnIds[1];
    }
    void TearDown() override
    {
        // The connection is closed while Bases still exists, and before the component registered
        // at the start of SetUp is withdrawn.
        Acces.Deconnecter();
        TBasesServiceCT::OublierComposant();
    }

    // Returns the path of the file written, in the subfolder Sous of the temporary folder, or in
    // "sortie" when Sous is empty. Two files of the same DSN need two subfolders if both are to be
    // kept.
    QString Generer(bool EnvoiReel = false, const QString& Sous = QString())
    {
        // The record is fetched at each call and not kept from SetUp, because tests update the
        // DSN's row between the two.
        const TAccesDonneesDsn::TEntite dsn = Acces.Recup(*TablesBaseDsn::Table(u"Dsn"), DsnId);
        return TGenerateurFichierDsn(Acces).Generer(*dsn, Dossier.filePath(Sous.isEmpty() ? QStringLiteral("sortie") : Sous),
                                                    EnvoiReel);
    }

    // Goes through Bases and not through Acces, so the expected values do not pass through the
    // data access that the generator itself uses.
    QStringList Sql(const QString& Requete) { return Bases.Sql(Base, Requete); }
    QString Dsn() const { return QString::number(DsnId); }

    // The errors of a file's bytes, the stored declaration's rules over its
    // blocks included.
    QStringList Erreurs(const QByteArray& Octets)
    {
        // The rules outlive the call below, which matters because the lambda holds them by
        // reference. They read the stored declaration through Acces, so Octets has to be a file of
        // this fixture's base.
        const TReglesControleDsn regles(Acces, TReglesControleDsn::PhaseFichier);
        return TControleurFichierDsn::Erreurs(
            Octets, [&](const TBlocControle& Racine, TErreursBornees& E) { regles.ErreursFichier(Racine, E); });
    }

    // Declared first, hence destroyed last: C++ destroys members in reverse order, so Acces and
    // the temporary folder go before the bases do.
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
    // Checked first because chopped(2) below removes two bytes whatever they are.
    ASSERT_TRUE(octets.endsWith("\r\n"));
    // Without its final CR LF the split gives no empty last piece, while the other lines keep
    // their CR: "a\r\nb\r\n" becomes "a\r" and "b".
    const QList<QByteArray> lignes = octets.chopped(2).split('\n');
    // The value may itself hold an apostrophe, as only CR and LF are barred from it; the closing
    // quote is the one just before the CR.
    static const QRegularExpression forme(QStringLiteral("^S[0-9]{2}\\.G[0-9]{2}\\.[0-9]{2}\\.[0-9]{3},'[^\\r\\n]*'\\r$"));
    for (int i = 0; i < lignes.size(); ++i) {
        // The last line lost its CR to chopped().
        const QByteArray l = i + 1 < lignes.size() ? lignes[i] : lignes[i] + '\r';
        // fromLatin1 turns each byte into exactly one character, so no byte is lost or merged
        // before the pattern sees it. The ASSERT stops at the first bad line, numbered from 1.
        ASSERT_TRUE(forme.match(QString::fromLatin1(l)).hasMatch()) << "ligne " << i + 1 << " : " << l.toStdString();
    }

    // The remaining checks use the reader's view of the blocks. HorsPlace has to be empty first,
    // since values read under a wrong parent would make the later comparisons misleading.
    const TFichierLu f(octets);
    EXPECT_TRUE(f.HorsPlace.isEmpty()) << f.HorsPlace.join(u'\n').toStdString();
    // The declared total is compared with the count of all the lines read, so the S90 lines count
    // themselves as well.
    EXPECT_EQ(f.Valeurs(QStringLiteral("S90.G00.90.001")), QStringList{QString::number(f.Lignes.size())});
    EXPECT_EQ(f.Valeurs(QStringLiteral("S90.G00.90.002")), QStringList{QStringLiteral("1")});
    // Generer was called without a real sending, hence the test flag 01.
    EXPECT_EQ(f.Valeurs(QStringLiteral("S10.G00.00.005")), QStringList{QStringLiteral("01")});

    const QString dsn = Dsn();
    // The rubric holds the first day of the month as DDMMYYYY: a stored 20240301 gives '01', then
    // '03', then '2024', that is 01032024.
    EXPECT_EQ(f.Valeurs(QStringLiteral("S20.G00.05.005")),
              Sql("SELECT CONCAT('01', SUBSTR(DSN_DATE_MOIS, 5, 2), SUBSTR(DSN_DATE_MOIS, 1, 4)) FROM DSN WHERE DSN_ID = "
                  + dsn));
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.06.001")), Sql("SELECT ENT_SIREN FROM ENTREPRISE"));
    // Neither this statement nor the one above has a WHERE: they rely on the builder making one
    // company and one establishment. A second row would make the expected list longer than the
    // file's.
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.11.001")), Sql("SELECT ETA_NIC FROM ETABLISSEMENT"));
    // The order is part of the check: the lists are compared unsorted, so employees must appear in
    // the file by ascending DS_ID.
    const QStringList nirs = Sql("SELECT DS_NIR FROM DECLARATION_SALARIE WHERE DSN_ID = " + dsn + " ORDER BY DS_ID");
    // The size is asserted so that an empty selection cannot match an empty file.
    ASSERT_EQ(nirs.size(), 6);
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.30.001")), nirs);
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.30.002")),
              Sql("SELECT DS_NOM_FAM FROM DECLARATION_SALARIE WHERE DSN_ID = " + dsn + " ORDER BY DS_ID"));

    // Under each employee, the contract's number, the payments' dates and
    // the remunerations' amounts (entered, else produced).
    const QString parSalarie = " FROM DECLARATION_SALARIE ds JOIN DECLARATION_CONTRAT dc ON dc.SAL_ID = ds.SAL_ID AND "
                               "dc.DSN_ID = ds.DSN_ID ";
    // With true as second argument each value comes prefixed by the NIR of the employee it is
    // under, "NIR|value". A contract written under the wrong employee thus fails even though its
    // number is right.
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.40.009"), true),
              Sql("SELECT CONCAT(ds.DS_NIR, '|', dc.DECO_NUMERO)" + parSalarie + "WHERE ds.DSN_ID = " + dsn
                  + " ORDER BY ds.DS_ID, dc.DECO_ID"));
    // The payment is joined on both the contract and the DSN; the contract's id alone would not
    // keep the join within one of the two declarations.
    const QString versements = parSalarie + "JOIN VERSEMENT v ON v.CON_ID = dc.CON_ID AND v.DSN_ID = ds.DSN_ID ";
    // The stored YYYYMMDD date is cut up again as DDMMYYYY: 20240329 is expected as 29032024.
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.50.001"), true),
              Sql("SELECT CONCAT(ds.DS_NIR, '|', SUBSTR(v.VER_DATE, 7, 2), SUBSTR(v.VER_DATE, 5, 2), "
                  "SUBSTR(v.VER_DATE, 1, 4))"
                  + versements + "WHERE ds.DSN_ID = " + dsn + " ORDER BY ds.DS_ID, v.VER_ID"));
    // An entered amount wins over the calculated one, which serves only when the entered one is
    // NULL; an entered zero is therefore kept. The cast fixes two decimals, so 1500 is compared as
    // "1500.00".
    const QStringList montants =
        Sql("SELECT CONCAT(ds.DS_NIR, '|', CAST(COALESCE(r.REM_R_MONTANT_SAISI, r.REM_R_MONTANT_CALC) AS "
            "DECIMAL(18, 2)))"
            + versements + "JOIN REMUNERATION r ON r.VER_ID = v.VER_ID WHERE ds.DSN_ID = " + dsn
            + " ORDER BY ds.DS_ID, v.VER_ID, r.REM_ID");
    ASSERT_EQ(montants.size(), 12);
    EXPECT_EQ(f.Valeurs(QStringLiteral("S21.G00.51.013"), true), montants);

    // Each statement ends just before the DSN's id, which the loop appends. They count the rows of
    // the base that should each have given one block of the named kind.
    const std::pair<const char*, const char*> comptes[] = {
        {"S21.G00.40", "SELECT COUNT(*) FROM DECLARATION_CONTRAT WHERE DSN_ID = "},
        {"S21.G00.20",
         "SELECT COUNT(*) FROM VERSEMENT_OPS vo JOIN DECLARATION_CAISSE dc ON dc.DC_ID = vo.DC_ID "
         "WHERE dc.DSN_ID = "},
        {"S21.G00.78",
         "SELECT COUNT(*) FROM BASE_ASSUJETTIE b JOIN VERSEMENT v ON v.VER_ID = b.VER_ID WHERE "
         "v.DSN_ID = "},
        {"S89.G00.33",
         "SELECT COUNT(*) FROM HONORAIRE h JOIN BENEFICIAIRE_HONORAIRE b ON b.BH_ID = h.BH_ID "
         "WHERE h.HON_TYPE_HONORAIRE = '33' AND b.DSN_ID = "},
        {"S89.G00.35",
         "SELECT COUNT(*) FROM HONORAIRE h JOIN BENEFICIAIRE_HONORAIRE b ON b.BH_ID = h.BH_ID "
         "WHERE h.HON_TYPE_HONORAIRE = '35' AND b.DSN_ID = "},
        {"S89.G00.43",
         "SELECT COUNT(*) FROM HONORAIRE h JOIN BENEFICIAIRE_HONORAIRE b ON b.BH_ID = h.BH_ID "
         "WHERE h.HON_TYPE_HONORAIRE = '43' AND b.DSN_ID = "},
    };
    for (const auto& [bloc, requete] : comptes) {
        SCOPED_TRACE(bloc);
        // When the statement returns no row, value(0) is an empty string, which no number equals,
        // so a broken statement fails instead of passing as zero.
        EXPECT_EQ(QString::number(f.Nombre(QString::fromLatin1(bloc))), Sql(QString::fromLatin1(requete) + dsn).value(0));
    }
}

// A real sending and a test differ by the S10 flag alone.
TEST_F(MariaDbFichierDsn, LEnvoiReelNeChangeQueS10)
{
    // Each sending has its own folder because the file's name does not tell a test from a real
    // one: in a shared folder both would have the same path.
    const QStringList essai = QString::fromLatin1(Lire(Generer(false, QStringLiteral("essai")))).split(u'\n');
    const QStringList reel = QString::fromLatin1(Lire(Generer(true, QStringLiteral("reel")))).split(u'\n');
    // The loop indexes both lists with the size of the first, so equal lengths must be established
    // before it.
    ASSERT_EQ(essai.size(), reel.size());
    QStringList differences;
    for (int i = 0; i < essai.size(); ++i)
        if (essai[i] != reel[i])
            differences.append(essai[i] + QStringLiteral(" / ") + reel[i]);
    // Splitting on LF leaves the CR at the end of each line, hence the '\r' inside the expected
    // text. The single element also proves that no other line differs.
    EXPECT_EQ(differences, QStringList{QStringLiteral("S10.G00.00.005,'01'\r / S10.G00.00.005,'02'\r")});
}

// ISO-8859-1 on the bytes: "é" is the one byte E9; a character the code
// page lacks is written with Latin letters.
TEST_F(MariaDbFichierDsn, LeFichierEstEnIso88591)
{
    // The name is chosen for its two sides: é and è exist in ISO-8859-1, Œ does not. All the
    // employees of the DSN receive it.
    Sql("UPDATE DECLARATION_SALARIE SET DS_NOM_FAM = 'Hélène Œuvre' WHERE DSN_ID = " + Dsn());
    const QByteArray octets = Lire(Generer());
    // A hexadecimal escape in C++ swallows every hex digit that follows. Here 'l' and 'n' end the
    // escapes; a letter from a to f in their place would need the literal split in two.
    EXPECT_TRUE(octets.contains("S21.G00.30.002,'H\xE9l\xE8ne OEuvre'\r\n"));
    // C3 A9 is the UTF-8 form of "é", which would show that the text was written without
    // conversion.
    EXPECT_FALSE(octets.contains("\xC3\xA9"));
}

// The name holds the establishment's code, the month, the nature, the
// fraction and the id; nothing of a path nor a ";" comes from the code.
TEST_F(MariaDbFichierDsn, LeNomNeTientNiSeparateurNiChemin)
{
    // Both updates go in one call, and the DSN's id completes only the second; the first changes
    // the code of every establishment. Nature and fraction are set so that the expected name can
    // be spelled out.
    Sql(QStringLiteral("UPDATE ETABLISSEMENT SET ETA_CODE = 'E;0/../x'; UPDATE DSN SET DSN_NATURE = '01', "
                       "DSN_I_FRACTION = 1 WHERE DSN_ID = ")
        + Dsn());
    const QString chemin = Generer();
    const QString mois = Sql("SELECT SUBSTR(DSN_DATE_MOIS, 1, 6) FROM DSN WHERE DSN_ID = " + Dsn()).value(0);
    // Each unwanted character becomes one underscore: in 'E;0/../x' the ";" gives one and "/../"
    // gives four, hence E_0____x. The fraction 1 is padded to 01.
    EXPECT_EQ(QFileInfo(chemin).fileName(), QStringLiteral("E_0____x_%1_01_01_%2.dsn").arg(mois, Dsn()));
    // The folder is compared as well, to show that the "/../" in the code did not move the file
    // elsewhere.
    EXPECT_EQ(QFileInfo(chemin).absolutePath(), Dossier.filePath(QStringLiteral("sortie")));

    const TAccesDonneesDsn::TEntite dsn = Acces.Recup(*TablesBaseDsn::Table(u"Dsn"), DsnId);
    // Definir takes a property's index, obtained here as the distance between the found property
    // and the start of the array. "Id" must therefore be a property of the class. Only the record
    // in memory changes, so it now names a DSN the base does not hold.
    dsn->Definir(static_cast<std::size_t>(dsn->Classe().Trouver(u"Id") - dsn->Classe().Proprietes.data()),
                 QVariant::fromValue(qint64(987654)));
    // Written as a try block, not EXPECT_THROW, because the message has to be checked too. FAIL
    // covers the case where nothing is thrown.
    try {
        TGenerateurFichierDsn(Acces).Generer(*dsn, Dossier.path(), false);
        FAIL() << "une DSN absente est générée";
    } catch (const EExceptionNet& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La DSN 987654 n'est pas enregistrée : son fichier ne peut être généré."));
    }
    EXPECT_THROW(TGenerateurFichierDsn(Acces).Generer(*dsn, Dossier.filePath(QStringLiteral("a;b")), false),
                 EExceptionNet);
}

// The control passes the builder's declaration as it is made, and names
// each fault planted in it, and that one alone.
TEST_F(MariaDbFichierDsn, LeControleNommeChaqueFautePlantee)
{
    const QString chemin = Generer(true);
    const QByteArray propre = Lire(chemin);
    // The starting point must have no error: the loop below expects exactly one per altered copy,
    // and an error already present would add itself to each.
    ASSERT_EQ(Erreurs(propre), QStringList());
    EXPECT_NO_THROW(TControleurFichierDsn::Controler(chemin));

    // The line of a rubric (its first one) with another value.
    const auto remplacer = [&](const char* Rubrique, const char* Valeur) {
        const QByteArray debut = QByteArray(Rubrique) + ",'";
        // The search starts with the LF of the line before, so that the rubric is matched only at
        // the start of a line; the +1 steps over it. The rubric must exist and not be on the first
        // line: otherwise indexOf gives -1, i becomes 0 and the wrong bytes are replaced.
        const qsizetype i = propre.indexOf(QByteArray("\n" + debut)) + 1;
        // The end is the quote followed by CR LF, so an apostrophe within the value does not cut
        // it short.
        const qsizetype fin = propre.indexOf("'\r\n", i);
        // Works on a copy, leaving propre intact for the next fault. For S10.G00.00.005,'02' the
        // start is 16 bytes long and fin - i is 18, so 2 bytes are replaced.
        return QByteArray(propre).replace(i + debut.size(), fin - i - debut.size(), Valeur);
    };
    const qsizetype premiereFin = propre.indexOf("\r\n");
    QByteArray desordre = propre;
    {
        // Two rubrics of the establishment swapped.
        const qsizetype a = desordre.indexOf("\nS21.G00.11.001,") + 1;
        // b is where the second line starts and c where the third does, so the two whole lines, CR
        // LF included, change places. The number of lines stays the same and the S90 count raises
        // no error of its own.
        const qsizetype b = desordre.indexOf("\r\n", a) + 2;
        const qsizetype c = desordre.indexOf("\r\n", b) + 2;
        const QByteArray premiere = desordre.mid(a, b - a), seconde = desordre.mid(b, c - b);
        desordre.replace(a, c - a, QByteArray(seconde + premiere));
    }
    // Each fault is kept narrow so that it triggers one rule. 31022024 has the form of a date but
    // February has no 31st; 10009 is shown after the SIREN, as 73282932010009; "forme" removes the
    // byte 15 places after the rubric's start, which is the opening quote.
    const struct
    {
        const char* Nom;
        QByteArray Octets;
        // Only a fragment of the message, looked for with contains, so the wording around it may
        // change without breaking the case.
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
        const QStringList erreurs = Erreurs(f.Octets);
        // Exactly one error is required, which also makes erreurs[0] valid. Being an ASSERT, it
        // ends the whole test at the first case that fails, and the later faults are not tried.
        ASSERT_EQ(erreurs.size(), 1) << erreurs.join(u'\n').toStdString();
        EXPECT_TRUE(erreurs[0].contains(QString::fromUtf8(f.Attendu))) << erreurs[0].toStdString();
    }

    // Through the file: the French message lists the errors.
    QFile fichier(Dossier.filePath(QStringLiteral("faute.dsn")));
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(remplacer("S21.G00.51.013", "12,50"));
    // Closed before the control so that the buffered bytes are on disk when the file is opened
    // again by its name.
    fichier.close();
    try {
        TControleurFichierDsn::Controler(fichier.fileName());
        FAIL() << "un fichier fautif passe le contrôle";
    } catch (const EExceptionNet& e) {
        // The message names the file without its folder, gives the number of errors and starts the
        // list on a new line, each error opening with its line.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Le fichier DSN « faute.dsn » n'est pas conforme (1 erreur) :\n"
                                                          "Ligne ")))
            << e.Message().toStdString();
    }
    // A file that cannot be opened must raise an error of its own, and not count as a file without
    // errors.
    try {
        TControleurFichierDsn::Controler(Dossier.filePath(QStringLiteral("absent.dsn")));
        FAIL() << "un fichier absent passe le contrôle";
    } catch (const EExceptionNet& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ne peut être lu"))) << e.Message().toStdString();
    }
}

namespace {

// A change to a declaration and what its file must then declare: for each
// rubric, the statement selecting its values ("NIR|value" within an
// employee, "|value" outside one), %1 the DSN, %2 the record the change
// picked.
struct TDeclare
{
    const char* Rubrique;
    // Run after the change, so it sees the new flags and rows. It needs no ORDER BY, as both sides
    // are sorted before they are compared, but it must return at least one row.
    const char* Attendu;
};

// A case runs in three steps: Cible picks a record, Changement alters the base around it, and each
// entry of Declares compares one rubric of the new file with a statement on the altered base.
struct TCasDeclaration
{
    const char* Nom;
    // Its first value becomes %2 in the other statements. It has to yield a real id: no row, or
    // the NULL that MIN gives over no rows, fails the case.
    const char* Cible;
    // Run in every case; one that needs no change puts a harmless "SELECT %2" here.
    const char* Changement;
    std::vector<TDeclare> Declares;
    // Whether the file then passes the control; else its only errors are
    // slips off their totals (what the employees pay no longer adds up to
    // what the slip aggregates).
    bool Conforme = true;
};

// Named by its case: gtest would otherwise print the struct's raw bytes,
// padding included.
void PrintTo(const TCasDeclaration& c, std::ostream* os)
{
    *os << c.Nom;
}

// The declared bonuses and contributions: neither they nor what they hang
// under (base, contract) left out.
const char* const PrimesDeclarees =
    "SELECT CONCAT(ds.DS_NIR, '|', CAST(COALESCE(p.PRI_R_MONTANT_SAISI, p.PRI_R_MONTANT_CALC) AS DECIMAL(18, 2))) "
    "FROM PRIME p JOIN VERSEMENT v ON v.VER_ID = p.VER_ID JOIN DECLARATION_CONTRAT dc ON dc.CON_ID = v.CON_ID AND "
    "dc.DSN_ID = v.DSN_ID JOIN DECLARATION_SALARIE ds ON ds.SAL_ID = dc.SAL_ID AND ds.DSN_ID = v.DSN_ID WHERE "
    "v.DSN_ID = %1 AND p.PRI_B_EXCLURE = 0 AND dc.DECO_B_INCLURE <> 0";
// Three conditions can drop a contribution: its own exclusion, that of its base, and a contract
// not included. The flags run in opposite directions: EXCLURE must be 0, INCLURE must not be.
const char* const CotisationsDeclarees =
    "SELECT CONCAT(ds.DS_NIR, '|', CAST(COALESCE(c.CP_R_COT_MONTANT_SAISI, c.CP_R_COT_MONTANT_CALC) AS DECIMAL(18, "
    "2))) FROM COTISATION_PROPORTIONNELLE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID JOIN VERSEMENT v ON "
    "v.VER_ID = b.VER_ID JOIN DECLARATION_CONTRAT dc ON dc.CON_ID = v.CON_ID AND dc.DSN_ID = v.DSN_ID JOIN "
    "DECLARATION_SALARIE ds ON ds.SAL_ID = dc.SAL_ID AND ds.DSN_ID = v.DSN_ID WHERE v.DSN_ID = %1 AND "
    "c.CP_B_EXCLURE = 0 AND b.BA_B_EXCLURE = 0 AND dc.DECO_B_INCLURE <> 0";
// One included contract is enough for an employee to be declared; EXISTS keeps a person with
// several from being listed twice. The NIR appears on both sides of the bar because the rubric
// read under the employee is the NIR itself.
const char* const SalariesDeclares =
    "SELECT CONCAT(ds.DS_NIR, '|', ds.DS_NIR) FROM DECLARATION_SALARIE ds WHERE ds.DSN_ID = %1 AND EXISTS (SELECT 1 "
    "FROM DECLARATION_CONTRAT dc WHERE dc.SAL_ID = ds.SAL_ID AND dc.DSN_ID = ds.DSN_ID AND dc.DECO_B_INCLURE <> 0)";
// These payments lie outside any employee, so nothing stands before the bar.
const char* const VersementsOpsDeclares =
    "SELECT CONCAT('|', CAST(COALESCE(vo.VO_R_MONTANT_SAISI, vo.VO_R_MONTANT_CALC) AS DECIMAL(18, 2))) FROM "
    "VERSEMENT_OPS vo JOIN DECLARATION_CAISSE d ON d.DC_ID = vo.DC_ID WHERE d.DSN_ID = %1 AND vo.VO_B_EXCLURE = 0";
// Serves the cases that need no particular record: the test refuses an empty target, and this
// gives it an id that exists.
const char* const PremierVersement = "SELECT MIN(VER_ID) FROM VERSEMENT WHERE DSN_ID = %1";
// The affiliations of the declared contracts with an option, "NIR|option",
// of an AGIRC-ARRCO body's link (type 01) or of another.
const char* const AffiliationsRetraite =
    "SELECT CONCAT(ds.DS_NIR, '|', a.AP_OPTION) FROM AFFILIATION_PREV a JOIN DECLARATION_CONTRAT dc ON dc.DECO_ID = "
    "a.DECO_ID JOIN DECLARATION_SALARIE ds ON ds.SAL_ID = dc.SAL_ID AND ds.DSN_ID = dc.DSN_ID JOIN "
    "DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = a.DCC_ID JOIN DECLARATION_CAISSE d ON d.DC_ID = l.DC_ID WHERE "
    "dc.DSN_ID = %1 AND dc.DECO_B_INCLURE <> 0 AND a.AP_OPTION <> '' AND d.DC_TYPE_CAISSE = '01'";
// The outer joins keep affiliations without a link to a body. For them the type is NULL, and NULL
// <> '01' would not be true; COALESCE turns it into an empty string, so they count as provident
// ones.
const char* const AffiliationsPrevoyance =
    "SELECT CONCAT(ds.DS_NIR, '|', a.AP_OPTION) FROM AFFILIATION_PREV a JOIN DECLARATION_CONTRAT dc ON dc.DECO_ID = "
    "a.DECO_ID JOIN DECLARATION_SALARIE ds ON ds.SAL_ID = dc.SAL_ID AND ds.DSN_ID = dc.DSN_ID LEFT JOIN "
    "DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = a.DCC_ID LEFT JOIN DECLARATION_CAISSE d ON d.DC_ID = l.DC_ID WHERE "
    "dc.DSN_ID = %1 AND dc.DECO_B_INCLURE <> 0 AND a.AP_OPTION <> '' AND COALESCE(d.DC_TYPE_CAISSE, '') <> '01'";

// Cases marked false lower or move what employees pay while the slips' aggregates stay as they
// were, so totals disagree. In the slip case fed by individual contributions, all links are first
// set to 0, then two contributions of 1234.5 are tied to the chosen slip: hence the literal
// 2469.00. In the pension case all bodies first become '02' so that exactly one is left as '01'.
const TCasDeclaration CasDeclarations[] = {
    {"prime exclue",
     "SELECT MIN(p.PRI_ID) FROM PRIME p JOIN VERSEMENT v ON v.VER_ID = p.VER_ID WHERE v.DSN_ID = %1",
     "UPDATE PRIME SET PRI_B_EXCLURE = 1 WHERE PRI_ID = %2",
     {{"S21.G00.52.002", PrimesDeclarees}}},
    {"cotisation exclue",
     "SELECT MIN(c.CP_ID) FROM COTISATION_PROPORTIONNELLE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID JOIN "
     "VERSEMENT v ON v.VER_ID = b.VER_ID WHERE v.DSN_ID = %1",
     "UPDATE COTISATION_PROPORTIONNELLE SET CP_B_EXCLURE = 1 WHERE CP_ID = %2",
     {{"S21.G00.81.004", CotisationsDeclarees}},
     false},
    {"base exclue avec ses cotisations",
     "SELECT MIN(c.BA_ID) FROM COTISATION_PROPORTIONNELLE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID JOIN "
     "VERSEMENT v ON v.VER_ID = b.VER_ID WHERE v.DSN_ID = %1",
     "UPDATE BASE_ASSUJETTIE SET BA_B_EXCLURE = 1 WHERE BA_ID = %2",
     {{"S21.G00.81.004", CotisationsDeclarees}},
     false},
    {"versement OPS exclu",
     "SELECT MIN(vo.VO_ID) FROM VERSEMENT_OPS vo JOIN DECLARATION_CAISSE d ON d.DC_ID = vo.DC_ID WHERE d.DSN_ID = %1",
     "UPDATE VERSEMENT_OPS SET VO_B_EXCLURE = 1 WHERE VO_ID = %2",
     {{"S21.G00.20.005", VersementsOpsDeclares}}},
    {"contrat non inclus avec ce qui en dépend",
     "SELECT MAX(DECO_ID) FROM DECLARATION_CONTRAT WHERE DSN_ID = %1",
     "UPDATE DECLARATION_CONTRAT SET DECO_B_INCLURE = 0 WHERE DECO_ID = %2",
     {{"S21.G00.30.001", SalariesDeclares},
      {"S21.G00.52.002", PrimesDeclarees},
      {"S21.G00.81.004", CotisationsDeclarees}},
     false},
    // The company's block is the head office's; the establishment's its own.
    {"établissement secondaire",
     "SELECT ETA_ID FROM DSN WHERE DSN_ID = %1",
     "INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_NIC, ETA_RS, ETA_APE) VALUES ('SEC', '%3', 'Secondaire', '4711D'); "
     "UPDATE DSN SET ETA_ID = LAST_INSERT_ID() WHERE DSN_ID = %1",
     {{"S21.G00.06.001", "SELECT CONCAT('|', ENT_SIREN) FROM ENTREPRISE"},
      {"S21.G00.06.002", "SELECT CONCAT('|', e.ETA_NIC) FROM ENTREPRISE x JOIN ETABLISSEMENT e ON e.ETA_ID = x.ETA_ID"},
      {"S10.G00.01.002", "SELECT CONCAT('|', e.ETA_NIC) FROM ENTREPRISE x JOIN ETABLISSEMENT e ON e.ETA_ID = x.ETA_ID"},
      {"S21.G00.11.001",
       "SELECT CONCAT('|', e.ETA_NIC) FROM DSN d JOIN ETABLISSEMENT e ON e.ETA_ID = d.ETA_ID WHERE "
       "d.DSN_ID = %1"},
      {"S21.G00.11.002", "SELECT '|4711D'"}}},
    // A change of work place entered in the screens: the date and the
    // former place's SIRET.
    {"modification de contrat",
     "SELECT MIN(DECO_ID) FROM DECLARATION_CONTRAT WHERE DSN_ID = %1",
     "INSERT INTO LISTE_DECLARATION_MODIF_CONTRAT (DECO_ID, LDMC_RUBRIQUE, LDMC_DATE_PROFONDEUR_RECALCUL, "
     "LDMC_DATE_VALEURS) SELECT %2, 'S21.G00.41.013', '20240301', CONCAT('20240301=', MAX(LT_ID)) FROM LIEU_TRAVAIL",
     {{"S21.G00.41.001",
       "SELECT CONCAT(ds.DS_NIR, '|01032024') FROM DECLARATION_CONTRAT dc JOIN DECLARATION_SALARIE ds "
       "ON ds.SAL_ID = dc.SAL_ID AND ds.DSN_ID = dc.DSN_ID WHERE dc.DECO_ID = %2"},
      {"S21.G00.41.013",
       "SELECT CONCAT(ds.DS_NIR, '|', (SELECT LT_CODE FROM LIEU_TRAVAIL ORDER BY LT_ID DESC LIMIT 1)) "
       "FROM DECLARATION_CONTRAT dc JOIN DECLARATION_SALARIE ds ON ds.SAL_ID = dc.SAL_ID AND "
       "ds.DSN_ID = dc.DSN_ID WHERE dc.DECO_ID = %2"}}},
    // Each slip declares the sum of its aggregated contributions; one whose
    // contract link individual contributions name declares theirs.
    {"total du bordereau",
     PremierVersement,
     "SELECT %2",
     {{"S21.G00.22.005",
       "SELECT CONCAT('|', CAST(COALESCE(SUM(COALESCE(ca.COAG_R_COT_MONTANT_SAISI, ca.COAG_R_COT_MONTANT_CALC)), 0) "
       "AS DECIMAL(18, 2))) FROM BORDEREAU_COTISATION b JOIN DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = b.DCC_ID "
       "JOIN DECLARATION_CAISSE d ON d.DC_ID = l.DC_ID LEFT JOIN COTISATION_AGREGEE ca ON ca.BC_ID = b.BC_ID WHERE "
       "d.DSN_ID = %1 GROUP BY b.BC_ID"}}},
    {"total du bordereau tiré des cotisations individuelles",
     "SELECT MIN(BC_ID) FROM BORDEREAU_COTISATION b JOIN DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = b.DCC_ID JOIN "
     "DECLARATION_CAISSE d ON d.DC_ID = l.DC_ID WHERE d.DSN_ID = %1",
     "UPDATE COTISATION_PROPORTIONNELLE SET DCC_ID = 0; UPDATE COTISATION_PROPORTIONNELLE SET "
     "CP_R_COT_MONTANT_SAISI = 1234.5, DCC_ID = (SELECT DCC_ID FROM BORDEREAU_COTISATION WHERE BC_ID = %2) WHERE BA_ID "
     "IN (SELECT b.BA_ID FROM BASE_ASSUJETTIE b JOIN VERSEMENT v ON "
     "v.VER_ID = b.VER_ID WHERE v.DSN_ID = %1) ORDER BY CP_ID LIMIT 2",
     {{"S21.G00.22.005",
       "SELECT CONCAT('|', IF(b.BC_ID = %2, '2469.00', CAST(COALESCE(SUM(COALESCE(ca.COAG_R_COT_MONTANT_SAISI, "
       "ca.COAG_R_COT_MONTANT_CALC)), 0) AS DECIMAL(18, 2)))) FROM BORDEREAU_COTISATION b JOIN "
       "DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = b.DCC_ID JOIN DECLARATION_CAISSE d ON d.DC_ID = l.DC_ID LEFT JOIN "
       "COTISATION_AGREGEE ca ON ca.BC_ID = b.BC_ID WHERE d.DSN_ID = %1 GROUP BY b.BC_ID"}},
     false},
    // A link's change of membership, under the link: its date and the former
    // body and delegate.
    {"changement d'adhésion",
     "SELECT MIN(l.DCC_ID) FROM DECLARATION_CONTRAT_CAISSE l JOIN DECLARATION_CAISSE d ON d.DC_ID = l.DC_ID WHERE "
     "d.DSN_ID = %1",
     "INSERT INTO CHANGEMENT_ADHESION (DCC_ID, CA_DATE, CA_ORGANISME, CA_DELEGATAIRE) VALUES (%2, '20240215', "
     "'P0942', 'D01'), (%2, '20240220', 'P0943', '')",
     {{"S21.G00.16.001", "SELECT '|15022024' UNION ALL SELECT '|20022024'"},
      {"S21.G00.16.002", "SELECT '|P0942' UNION ALL SELECT '|P0943'"},
      {"S21.G00.16.003", "SELECT '|D01'"}}},
    // The tax allocations the user did not exclude, under the establishment.
    {"affectation fiscale",
     PremierVersement,
     "DELETE FROM AFFECTATION_FISCALE WHERE DSN_ID = %1; INSERT INTO AFFECTATION_FISCALE (DSN_ID, AF_NIC_FISCAL, "
     "AF_INSEE_COMMUNE, AF_TYPE_PERSONNEL, AF_I_EFFECTIF, AF_I_MILLESIME, AF_B_EXCLURE) VALUES (%1, '00012', "
     "'45234', '01', 7, 2024, 0), (%1, '00013', '37261', '02', 3, 2024, 1)",
     {{"S21.G00.42.001", "SELECT '|00012'"},
      {"S21.G00.42.002", "SELECT '|45234'"},
      {"S21.G00.42.004", "SELECT '|7'"},
      {"S21.G00.42.005", "SELECT '|2024'"}}},
    // An affiliation whose link leads to an AGIRC-ARRCO body is a
    // complementary-pension one; the others stay provident ones.
    {"affiliation de retraite complémentaire",
     "SELECT MIN(a.AP_ID) FROM AFFILIATION_PREV a JOIN DECLARATION_CONTRAT dc ON dc.DECO_ID = a.DECO_ID WHERE "
     "dc.DSN_ID = %1 AND dc.DECO_B_INCLURE <> 0",
     "UPDATE DECLARATION_CAISSE SET DC_TYPE_CAISSE = '02' WHERE DSN_ID = %1; UPDATE DECLARATION_CAISSE SET "
     "DC_TYPE_CAISSE = '01' WHERE DC_ID = (SELECT m FROM (SELECT MIN(DC_ID) m FROM DECLARATION_CAISSE WHERE "
     "DSN_ID = %1) x); UPDATE AFFILIATION_PREV SET AP_OPTION = 'RETA', DCC_ID = (SELECT MIN(l.DCC_ID) FROM "
     "DECLARATION_CONTRAT_CAISSE l JOIN DECLARATION_CAISSE d ON d.DC_ID = l.DC_ID WHERE d.DSN_ID = %1 AND "
     "d.DC_TYPE_CAISSE = '01') WHERE AP_ID = %2",
     {{"S21.G00.71.002", AffiliationsRetraite},
      {"S21.G00.71.003",
       "SELECT CONCAT(ds.DS_NIR, '|', l.DCC_REFERENCE) FROM AFFILIATION_PREV a JOIN DECLARATION_CONTRAT_CAISSE l ON "
       "l.DCC_ID = a.DCC_ID JOIN DECLARATION_CONTRAT dc ON dc.DECO_ID = a.DECO_ID JOIN DECLARATION_SALARIE ds ON "
       "ds.SAL_ID = dc.SAL_ID AND ds.DSN_ID = dc.DSN_ID WHERE a.AP_ID = %2"},
      {"S21.G00.70.004", AffiliationsPrevoyance}}},
    {"rien de changé",
     PremierVersement,
     "SELECT %2",
     {{"S21.G00.52.002", PrimesDeclarees}, {"S21.G00.81.004", CotisationsDeclarees}}},
};

// Serves all three kinds of statement. When the target itself is being looked up Cible is still
// empty, so a target statement may use %1 but not %2.
QString Remplir(const char* Modele, qint64 Dsn, const QString& Cible)
{
    // A secondary establishment's NIC that makes a SIRET with the company.
    const QString nic = TCleLuhn::AvecCle(QLatin1StringView(Siren) + QStringLiteral("0009")).right(5);
    // Plain replacement and not arg(), which fills the lowest marker present: on "SELECT %2" a
    // first arg() would put the DSN's id where the target belongs. For %3, the 13 digits
    // 7328293200009 call for the Luhn key 0, so the NIC inserted is 00090.
    return QString::fromUtf8(Modele)
        .replace(QStringLiteral("%1"), QString::number(Dsn))
        .replace(QStringLiteral("%2"), Cible)
        .replace(QStringLiteral("%3"), nic);
}

// WithParamInterface is added to the existing fixture, which already derives from Test;
// TestWithParam would bring in a second Test base. SetUp is inherited, so each case alters a fresh
// base and none sees another's changes.
class MariaDbFichierDeclare : public MariaDbFichierDsn, public ::testing::WithParamInterface<TCasDeclaration>
{ };

} // namespace

// The file declares exactly the rows the declaration declares: what the user
// excluded, a contract not included and what hangs under them are left
// out; a secondary establishment declares under its company's head office.
// Each file still passes the control.
TEST_P(MariaDbFichierDeclare, LeFichierDeclareCeQueLaDeclarationDeclare)
{
    const TCasDeclaration& c = GetParam();
    const QString cible = Sql(Remplir(c.Cible, DsnId, QString())).value(0);
    // No row at all gives an empty string; the next check covers an aggregate over no rows, which
    // comes back as the text NULL. Either would otherwise make a change that touches nothing.
    ASSERT_FALSE(cible.isEmpty());
    ASSERT_NE(cible, QStringLiteral("NULL"));
    // Must precede Generer, and the expected statements below must follow it: file and expectation
    // then both describe the altered base.
    Sql(Remplir(c.Changement, DsnId, cible));
    const QByteArray octets = Lire(Generer());
    const TFichierLu f(octets);
    for (const TDeclare& d : c.Declares) {
        SCOPED_TRACE(d.Rubrique);
        QStringList lus = f.Valeurs(QString::fromLatin1(d.Rubrique), true);
        QStringList attendus = Sql(Remplir(d.Attendu, DsnId, cible));
        // Sorting makes the comparison independent of order while duplicates still count, so a row
        // written twice is noticed.
        lus.sort();
        attendus.sort();
        // Two empty lists would be equal, and the case would then prove nothing.
        EXPECT_FALSE(attendus.isEmpty());
        EXPECT_EQ(lus, attendus);
    }
    const QStringList erreurs = Erreurs(octets);
    if (c.Conforme) {
        EXPECT_EQ(erreurs, QStringList());
    } else {
        // The disagreement has to be found, and nothing else with it: at least one error is
        // required, and each must concern a slip's total.
        EXPECT_FALSE(erreurs.isEmpty());
        for (const QString& e : erreurs)
            EXPECT_TRUE(e.contains(QStringLiteral("Le montant total du bordereau"))) << e.toStdString();
    }
}

// gtest wants parameter names that are unique and made of ASCII letters, digits and underscores,
// whereas the cases' names hold spaces and accents; the last argument supplies the names to use
// instead.
INSTANTIATE_TEST_SUITE_P(Cas, MariaDbFichierDeclare, ::testing::ValuesIn(CasDeclarations),
                         TDeclarationDsnEssai::NomCas<TCasDeclaration>);
