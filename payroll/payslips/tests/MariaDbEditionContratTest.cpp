// The contract documents on the demo's DOS001 (the payslip models' and the
// contracts' demo parts): each contract's merge table against the test's
// own reading of the bases with the mariadb client and Debian's num2words,
// the entry point's answer for a contract of no kind, the contract's own
// model edited then removed (store rows read back), filing with its
// criteria and names, and the console's request printed to PDF and read
// with pdftotext.
#include "payroll/payslips/contrats/DocumentsContratPaie.h"
#include "payroll/payslips/contrats/EditionContrats.h"
#include "payroll/payslips/contrats/FormPrevisuContrat.h"
#include "payroll/payslips/tests/BulletinsDemoMariaDb.h"

#include "console/serveur/QELPaieDatabase.h"
#include "console/serveur/ServeurQELPaie.h"
#include "demo/generateur/PartieContratsDemo.h"
#include "demo/generateur/PartieGedDemo.h"
#include "demo/generateur/PartieModelesBulletinsDemo.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/QELException.h"
#include "reports/editions/AppelMoteurEdition.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "testsupport/CapturesFenetres.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/dialogs/FormHintFenetre.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// "Mille huit cent quatre-vingt-quinze Euros, et 88 Cents" as Debian's
// num2words spells the whole euros; the cents rounded half up.
QString EnLettres(const QString& Montant)
{
    // The amount travels as a program argument and is read as a Decimal, so no binary rounding
    // creeps in: 1895.875 becomes 1895.88, then 1895 and 88. Zero cents leave out the second part,
    // so 0 gives "Zéro Euros", and 5 cents are written "05".
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s,
                  u"import sys\nfrom decimal import Decimal, ROUND_HALF_UP\nfrom num2words import num2words\n"
                  "m = Decimal(sys.argv[1]).quantize(Decimal('0.01'), rounding=ROUND_HALF_UP)\n"
                  "e = int(m); c = int((m - e) * 100)\n"
                  "t = num2words(e, lang='fr')\nt = t[0].upper() + t[1:] + ' Euros'\n"
                  "if c: t += ', et %02d Cents' % c\nsys.stdout.write(t)"_s,
                  Montant});
    // The failure text cannot match a document's value, so a broken Python shows up as a failed
    // comparison carrying its error output.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return u"<python: %1>"_s.arg(QString::fromUtf8(python.readAllStandardError()));
    return QString::fromUtf8(python.readAllStandardOutput());
}

// Fixture for the contract documents, with two ways in. Document builds one edition directly, with
// no window, and its merge table is compared with what Attendu reads through SQL. AppelConsole
// goes through the report engine's entry point instead; the preview window it opens is not
// returned, so tests pick it up with FenetreOuverte. Both rely on the demo bases that SetUp
// generates.
class MariaDbEditionContrat : public qeltest::BulletinsDemoMariaDb
{
protected:
    void SetUp() override
    {
        BulletinsDemoMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        // These three services are closed in the reverse order by TearDown.
        QELImprimantes::Initialiser();
        TPrinterPrevu::Initialiser();
        TListeImages::Initialiser();
        TOptionsDemo o;
        o.NbDossiers = 4;
        o.NbDossiersPaie = 2;
        o.NbPeriodes = 2;
        // The same prefix is used to build the common base's name in BaseCommune, so the generated
        // bases and the test's own queries agree.
        o.Prefixe = Prefixe;
        o.DossierStructures = qeltest::RepertoireSource() + u"/console/base"_s;
        o.DossierGed = Travail.filePath(u"ged"_s);
        o.DossierEtats = Modeles.Etats;
        TGenerateurDemo g(o);
        g.Ajouter(std::make_unique<TPartieModelesBulletinsDemo>());
        g.Ajouter(std::make_unique<TPartieContratsDemo>());
        g.Executer(Cnx);
        // What is registered is the address of a fixture member, so TearDown has to register
        // nullptr before the fixture object is destroyed.
        IDocumentsContrat::Enregistrer(&Documents);
    }
    void TearDown() override
    {
        IDocumentsContrat::Enregistrer(nullptr);
        // The windows are gathered before any is deleted, and through QPointer: should one
        // deletion take another window with it, its pointer turns null and deleting it does
        // nothing. This comes before the print services and the bases are closed, since a test may
        // leave its window open.
        QList<QPointer<QWidget>> fenetres;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormPrevisuContrat*>(w))
                fenetres << w;
        for (const QPointer<QWidget>& w : fenetres)
            delete w.data();
        TListeImages::Finaliser();
        TPrinterPrevu::Finaliser();
        QELImprimantes::Finaliser();
        BulletinsDemoMariaDb::TearDown();
    }

    QString BaseCommune() const { return (Prefixe + u"c_paieqel"_s).toLower(); }
    static TQELDataBase* BaseDossier() { return ObtenirServeurQELPaie().GetDossier(Dossier)->Base(); }
    static TQELDataBase* BaseCPaie() { return ObtenirServeurQELPaie().BaseCPaieQEL()->Base(); }

    // The contracts that have a model, by id.
    QStringList ContratsAvecModele()
    {
        // The order is fixed, so value(0) and mid(0, 2) designate the same contracts from one call
        // to the next within a test.
        return Sql(u"SELECT CTT_ID FROM `%1`.CONTRAT WHERE CTT_NATURE_CONTRAT <> '%2' ORDER BY CTT_ID"_s.arg(
            BasePaie(), TPartieContratsDemo::NatureSansModele));
    }
    // The document of one contract with its model in use (none: the default).
    std::unique_ptr<TEditionContrat> Document(int IdContrat)
    {
        // This variable is there for the call alone; the edition is built from the path returned.
        QString modele;
        const QString cmt = TParamDocument::RecupererDocumentContrat(*BaseDossier(), Dossier, modele, IdContrat, false);
        return std::make_unique<TEditionContrat>(new TParamEditionContrat(IdContrat, {}, QString(), QString(), u"C1"_s,
                                                                          cmt, cmt, Modeles.Etats + u"/CMT.veq"_s,
                                                                          Dossier, nullptr, BaseCPaie(), BaseDossier()),
                                                 true);
    }
    // The merge table's codes and values as the mariadb client reads the bases.
    std::map<QString, QString> Attendu(int IdContrat)
    {
        // Turns a stored YYYYMMDD into DD/MM/YYYY: 19800215 gives 15/02/1980. One arg call fills
        // all the %1 places with the column's name.
        const QString date = u"CONCAT(SUBSTR(%1, 7, 2), '/', SUBSTR(%1, 5, 2), '/', LEFT(%1, 4))"_s;
        // Reads one row of 18 columns. The salary comes from the latest base salary period not
        // earlier than the entry date: the monthly amount unless it is zero, else rate times
        // hours, so 12.5 x 151.67 gives 1895.875; no row gives 0. Weekly hours are the sum of the
        // contract's own rows, and as a sum over no rows is NULL, COALESCE then falls back on the
        // establishment's rows, stored with contract 0. Adding 0 to ORG_TYPE makes the comparison
        // numeric. With several bodies of type 14, the lowest id wins.
        const QStringList l =
            Sql(u"SELECT IF(S.SAL_TITRE = '01', 'Mr', 'Mme'), S.SAL_PRENOM, S.SAL_NOM_NAISSANCE, %3, %4, "
                "E.ETAB_CIV, E.ETAB_VILLE, CONCAT(E.ETAB_SIREN, E.ETAB_NIC), S.SAL_LIEU_NAISSANCE, "
                "COALESCE(LOWER(CE.CE_LIBELLE), ''), COALESCE(LOWER(CC.CC_MEMO_INTITULE), ''), "
                "COALESCE((SELECT LOWER(LD_LIB) FROM `%2`.LISTE_DSN WHERE LD_DATATYPE = 'MOTIF_RECOURS' AND "
                "LD_I_PHASE = 3 AND LD_VALEUR = C.CTT_MOTIF_RECOURS), ''), "
                "COALESCE((SELECT IF(SDB_R_MT_SAL <> 0, SDB_R_MT_SAL, SDB_R_TX_SAL * C.CTT_R_NB_HEURES) FROM "
                "`%1`.SALAIRE_DE_BASE B WHERE B.CTT_ID = C.CTT_ID AND B.SDB_DATE_PERIODE >= C.CTT_DATE_ENTREE "
                "ORDER BY SDB_DATE_PERIODE DESC LIMIT 1), 0), "
                "COALESCE((SELECT SUM(HTHEO_R_HEURES) FROM `%1`.HEURES_THEORIQUE H WHERE H.CTT_ID = C.CTT_ID), "
                "(SELECT SUM(HTHEO_R_HEURES) FROM `%1`.HEURES_THEORIQUE H WHERE H.CTT_ID = 0 AND "
                "H.ETAB_ID = C.ETAB_ID)), "
                "COALESCE((SELECT O.ORG_LIBELLE FROM `%1`.AFFILIATION A JOIN `%1`.ADHESION D ON D.ADH_ID = A.ADH_ID "
                "JOIN `%1`.ORGANISME O ON O.ORG_ID = D.ORG_ID WHERE A.CTT_ID = C.CTT_ID AND O.ORG_TYPE + 0 = 14 "
                "ORDER BY O.ORG_ID LIMIT 1), ''), "
                "COALESCE((SELECT O.ORG_LIBELLE FROM `%1`.AFFILIATION A JOIN `%1`.ADHESION D ON D.ADH_ID = A.ADH_ID "
                "JOIN `%1`.ORGANISME O ON O.ORG_ID = D.ORG_ID WHERE A.CTT_ID = C.CTT_ID AND O.ORG_TYPE + 0 = 9 "
                "AND D.ADH_I_TYPE_OPS = 1 LIMIT 1), ''), "
                "COALESCE((SELECT O.ORG_LIBELLE FROM `%1`.AFFILIATION A JOIN `%1`.ADHESION D ON D.ADH_ID = A.ADH_ID "
                "JOIN `%1`.ORGANISME O ON O.ORG_ID = D.ORG_ID WHERE A.CTT_ID = C.CTT_ID AND O.ORG_TYPE + 0 = 1 "
                "LIMIT 1), ''), C.CTT_LIBELLE_EMPLOI "
                "FROM `%1`.CONTRAT C JOIN `%1`.SALARIE S ON S.SAL_ID = C.SAL_ID "
                "JOIN `%1`.ETABLISSEMENT E ON E.ETAB_ID = C.ETAB_ID "
                "LEFT JOIN `%2`.CATEG_EMPLOI CE ON CE.CE_CODE = C.CTT_CATEGORIE_QUALIF "
                "LEFT JOIN `%2`.CONV_COL CC ON CC.CC_CODE = C.CTT_CONV_COL WHERE C.CTT_ID = %5"_s
                    .arg(BasePaie(), BaseCommune(), date.arg(u"S.SAL_DATE_NAISSANCE"_s),
                         date.arg(u"C.CTT_DATE_ENTREE"_s))
                    .arg(IdContrat))
                .value(0)
                .split(u'\t');
        // An unknown contract gives no row, so the split yields fewer fields; the empty map
        // returned lets the caller stop before indexing.
        if (l.size() < 18)
            return {};
        // The indexes follow the order of the SELECT, so a column added in its middle shifts the
        // ones after it. The words are made from l[12], the very amount expected in figures.
        return {{u"SAL_CIVILITE"_s, l[0]},
                {u"SAL_CIVNOMPRENOM"_s, l[0] + u' ' + l[1] + u' ' + l[2]},
                {u"SAL_NOMSAL"_s, l[1] + u' ' + l[2]},
                {u"SAL_DATE_NAISSANCE"_s, l[3]},
                {u"SAL_DATE_EMBAUCHE"_s, l[4]},
                {u"DATE_DEB_CONT"_s, l[4]},
                {u"ETAB_CIV"_s, l[5]},
                {u"ETAB_VILLE"_s, l[6]},
                {u"ETAB_SIRET"_s, l[7]},
                {u"SAL_COMMUNE_NAISSANCE"_s, l[8]},
                {u"CONTRAT_CAT"_s, l[9]},
                {u"CONTRAT_CONVENTION"_s, l[10]},
                {u"CONTRAT_MOTIF_RECOURS"_s, l[11]},
                {u"CONTRAT_REM_MEN"_s, l[12]},
                {u"SALAIRE_MENSUEL_LETTRES"_s, EnLettres(l[12])},
                {u"CONTRAT_HORAIRE_HEBDO"_s, l[13]},
                {u"CONTRAT_CAISSE_URSSAF"_s, l[14]},
                {u"ORGA_PREV_NOM"_s, l[15]},
                {u"CONTRAT_ORGA_AGIRC_ARRCO"_s, l[16]},
                {u"CONTRAT_LIB_EMPLOI"_s, l[17]}};
    }
    // A code's value as the document holds it: the amount as a number, the text as it is.
    static QString Valeur(const TEditionContrat& Document, const QString& Code)
    {
        // A missing code gets a text of its own, otherwise it could pass for a code that is
        // present and empty.
        const TTableFusion& f = Document.Fusion();
        if (!f.Contient(Code))
            return u"<absent>"_s;
        // Four decimals put both sides in one form: 37.5 from the document and "37.50" from the
        // client both read 37.5000. Nombre does the same to the expected value, so both must be
        // applied to the same codes.
        if (Code == u"CONTRAT_REM_MEN"_s || Code == u"CONTRAT_HORAIRE_HEBDO"_s)
            return QString::number(f.Montant(Code), 'f', 4);
        return f.Texte(Code);
    }
    static QString Nombre(const QString& Texte) { return QString::number(Texte.toDouble(), 'f', 4); }

    // Returns the first preview found, or null when there is none, so a test that opens a second
    // one must delete the first beforehand.
    TFormPrevisuContrat* FenetreOuverte()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TFormPrevisuContrat*>(w))
                return f;
        return nullptr;
    }
    // What the console asks the report engine for those contracts.
    void AppelConsole(const QStringList& Ids)
    {
        TContexteEdition c;
        c.BaseDossier = BaseDossier();
        c.BaseZovivivazud = ObtenirServeurQELPaie().BaseCZovivivazud()->Base();
        c.Infos =
            TInfosEdition::Create(Modeles.Temp, QString(), QString(), u"CAB1"_s, u"Cabinet"_s, Dossier, u"Dossier"_s);
        c.RepEtat = Modeles.Etats;
        TAppelMoteurEdition::AppelEditionContrat(c, Ids, *BaseCPaie());
    }
    QString DernierDocument()
    {
        // Gives 0 for an empty table. Read before filing, it lets the test list just the documents
        // added since.
        return Sql(u"SELECT COALESCE(MAX(DAA_ID), 0) FROM `%1`.GED_DOCUMENT"_s.arg(BaseAnnuaire)).value(0);
    }

    TDocumentsContratPaie Documents;
};

TEST_F(MariaDbEditionContrat, TableDeFusionContreLesBases)
{
    const QStringList contrats = ContratsAvecModele();
    ASSERT_GE(contrats.size(), 4);
    // These count the special cases met in the loop. Without them the comparison could go on
    // passing after the demo data had lost the contracts that make it worthwhile.
    int sansSalaire = 0, madame = 0, demiHeures = 0, horairesEtab = 0;
    for (const QString& id : contrats) {
        SCOPED_TRACE("contrat " + id.toStdString());
        const std::unique_ptr<TEditionContrat> d = Document(id.toInt());
        const std::map<QString, QString> attendu = Attendu(id.toInt());
        // With an empty map the loop below would check nothing and the at calls further down would
        // throw.
        ASSERT_FALSE(attendu.empty());
        for (const auto& [code, valeur] : attendu) {
            SCOPED_TRACE(code.toStdString());
            const bool montant = code == u"CONTRAT_REM_MEN"_s || code == u"CONTRAT_HORAIRE_HEBDO"_s;
            EXPECT_EQ(Valeur(*d, code), montant ? Nombre(valeur) : valeur);
        }
        // The establishment's civility is its own column, not its town.
        EXPECT_NE(d->Fusion().Texte(u"ETAB_CIV"_s), d->Fusion().Texte(u"ETAB_VILLE"_s));
        sansSalaire += attendu.at(u"CONTRAT_REM_MEN"_s).toDouble() == 0;
        madame += attendu.at(u"SAL_CIVILITE"_s) == u"Mme"_s;
        // True when the contract has weekly hours rows of its own; it tells the two sources of the
        // hours apart, 37.5 from the contract and 35 from the establishment.
        const bool propres =
            !Sql(u"SELECT 1 FROM `%1`.HEURES_THEORIQUE WHERE CTT_ID = %2"_s.arg(BasePaie(), id)).isEmpty();
        demiHeures += propres && d->Fusion().Montant(u"CONTRAT_HORAIRE_HEBDO"_s) == 37.5;
        horairesEtab += !propres && d->Fusion().Montant(u"CONTRAT_HORAIRE_HEBDO"_s) == 35;
        EXPECT_FALSE(d->Fusion().Texte(u"HEURE_LUNDI_MAT"_s).isEmpty());
    }
    // The demo's cases are all among them.
    EXPECT_EQ(sansSalaire, 1);
    EXPECT_GE(madame, 1);
    EXPECT_EQ(demiHeures, 1);
    EXPECT_GE(horairesEtab, 1);
}

TEST_F(MariaDbEditionContrat, CasParticuliersDeLaFusion)
{
    // No base salary: 0 and its words.
    const QString sans =
        Sql(u"SELECT MIN(C.CTT_ID) FROM `%1`.CONTRAT C WHERE C.CTT_NATURE_CONTRAT <> '03' AND NOT "
            "EXISTS (SELECT 1 FROM `%1`.SALAIRE_DE_BASE B WHERE B.CTT_ID = C.CTT_ID)"_s.arg(BasePaie()))
            .value(0);
    ASSERT_FALSE(sans.isEmpty());
    {
        const auto d = Document(sans.toInt());
        EXPECT_EQ(d->Fusion().Montant(u"CONTRAT_REM_MEN"_s), 0.0);
        EXPECT_EQ(d->Fusion().Texte(u"SALAIRE_MENSUEL_LETTRES"_s), u"Zéro Euros"_s);
    }
    // Half hours: 37.5, printed in the fixed French format by a host field.
    const QString propres =
        Sql(u"SELECT MIN(CTT_ID) FROM `%1`.HEURES_THEORIQUE WHERE CTT_ID <> 0"_s.arg(BasePaie())).value(0);
    // The rest of the test stays on this contract, which has its own hours and, as checked below,
    // two bodies of the same type.
    const auto d = Document(propres.toInt());
    // As the comment zone makes its fields: plain text.
    TCDyna hebdo;
    hebdo.SetCode(u"CONTRAT_HORAIRE_HEBDO"_s);
    hebdo.SetTypeChamp(tcAlphaNum);
    ASSERT_TRUE(d->Fusion().Evaluer(hebdo));
    EXPECT_EQ(hebdo.Caption(), u"37,5"_s);
    TCDyna lundi;
    lundi.SetCode(u"HEURE_LUNDI_MAT"_s);
    lundi.SetTypeChamp(tcAlphaNum);
    ASSERT_TRUE(d->Fusion().Evaluer(lundi));
    EXPECT_EQ(lundi.Caption(), u"08:30-12:00"_s);
    // For a code the table lacks, Evaluer answers false and the field shows the code between
    // square brackets.
    TCDyna absent;
    absent.SetCode(u"CODE_INCONNU"_s);
    EXPECT_FALSE(d->Fusion().Evaluer(absent));
    EXPECT_EQ(absent.Caption(), u"[CODE_INCONNU]"_s);
    // Two URSSAF-type bodies for this contract: the first body's, no error.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM `%1`.AFFILIATION A JOIN `%1`.ADHESION D ON D.ADH_ID = A.ADH_ID JOIN "
                  "`%1`.ORGANISME O ON O.ORG_ID = D.ORG_ID WHERE A.CTT_ID = %2 AND O.ORG_TYPE + 0 = 14"_s.arg(
                      BasePaie(), propres)),
              QStringList{u"2"_s});
    // The postal code is read from the base for the very body the document chose, so name and
    // address must belong to the same one.
    EXPECT_TRUE(d->Fusion().Texte(u"CONTRAT_CAISSE_URSSAF"_s).startsWith(u"URSSAF"_s));
    EXPECT_TRUE(d->Fusion()
                    .Texte(u"ORGA_ADRESSE_URSSAF_MSA"_s)
                    .endsWith(u"3 rue Franklin, CS 40001, "_s
                              + Sql(u"SELECT O.ORG_CODE_POSTAL FROM `%1`.ORGANISME O "
                                    "WHERE O.ORG_LIBELLE = '%2'"_s.arg(BasePaie(),
                                                                       d->Fusion().Texte(u"CONTRAT_CAISSE_URSSAF"_s)))
                                    .value(0)
                              + u", Montreuil"_s));
    // A stored date that is not eight characters stops the document.
    Sql(u"UPDATE `%1`.SALARIE S JOIN `%1`.CONTRAT C ON C.SAL_ID = S.SAL_ID SET S.SAL_DATE_NAISSANCE = '1980' "
        "WHERE C.CTT_ID = %2"_s.arg(BasePaie(), propres));
    // The date now has four characters and the exception comes while the document is being built.
    // It is kept for the end, as this contract can no longer give a document.
    EXPECT_THROW(Document(propres.toInt()), EQELException);
}

TEST_F(MariaDbEditionContrat, ContratSansModeleRienNeSOuvre)
{
    const QString sans =
        Sql(u"SELECT CTT_ID FROM `%1`.CONTRAT WHERE CTT_NATURE_CONTRAT = '03'"_s.arg(BasePaie())).value(0);
    ASSERT_FALSE(sans.isEmpty());
    qeltest::MessagesCaptures messages;
    try {
        // The first contract is a good one: a single contract without a model is enough to refuse
        // the whole request, with no message shown and no window left for the valid one.
        AppelConsole({ContratsAvecModele().value(0), sans});
        // Unlike FAIL, this does not leave the test, so the checks on messages and windows still
        // run.
        ADD_FAILURE() << "no error";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Details(), TParamDocument::MessageFusion);
    }
    EXPECT_TRUE(messages.Messages.isEmpty());
    EXPECT_EQ(FenetreOuverte(), nullptr);
}

TEST_F(MariaDbEditionContrat, CommentaireDeuxFoisPuisSuppression)
{
    Reinitialiser();
    const int id = ContratsAvecModele().value(0).toInt();
    AppelConsole({QString::number(id)});
    QPointer<TFormPrevisuContrat> f = FenetreOuverte();
    ASSERT_TRUE(f);
    TFramePrevisualisationContrat& fr = f->Frame();
    // Kept as the reference: the preview starts on this file and must come back to it once the
    // contract's own model is removed.
    const QString origine = fr.FichierCMTOrigine();
    EXPECT_EQ(fr.FichierCMT(), origine);
    EXPECT_FALSE(fr.ToolButtonSuppressionModele->isEnabled());
    int editions = 0;
    QStringList edites;
    // Takes the place of the editor. It adds a line to the file on both calls, but answers true on
    // the first one alone.
    TParamDocument::DefinirEditeur([&](const QString& Chemin) {
        QFile fichier(Chemin);
        fichier.open(QIODevice::Append);
        fichier.write("\n");
        edites << Chemin;
        return ++editions == 1; // the second edit leaves it unchanged
    });
    fr.ToolButtonCommentaires->click();
    fr.ToolButtonCommentaires->click();
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(edites.size(), 2);
    EXPECT_EQ(edites[0], edites[1]);
    // The copy is named after the original, the file code and the contract: for an original named
    // Modele and contract 12, Modele_DOS001_12.cmt.
    EXPECT_EQ(QFileInfo(edites[0]).fileName(), QFileInfo(origine).completeBaseName() + u"_DOS001_%1.cmt"_s.arg(id));
    // Two clicks leave one stored model, not two.
    EXPECT_EQ(CompterModelesContrat(id), 1);
    EXPECT_EQ(f->Edition()->FichierCMT(), edites[0]);
    EXPECT_TRUE(fr.ToolButtonSuppressionModele->isEnabled());
    EXPECT_TRUE(fr.ContexteSuppression->isVisibleTo(f));
    // Once the contract has its own model, the console's request starts from it.
    QString modele;
    EXPECT_NE(TParamDocument::RecupererDocumentContrat(*BaseDossier(), Dossier, modele, id, false), origine);

    {
        // Answering no must change nothing in the store. The braces end this capture before the
        // one that answers yes begins.
        qeltest::MessagesCaptures non(mrNo);
        fr.ToolButtonSuppressionModele->click();
        EXPECT_EQ(non.Messages, QStringList{TFramePrevisualisationContrat::MessageSuppression});
        EXPECT_EQ(CompterModelesContrat(id), 1);
    }
    qeltest::MessagesCaptures oui(mrYes);
    fr.ToolButtonSuppressionModele->click();
    EXPECT_EQ(CompterModelesContrat(id), 0);
    EXPECT_FALSE(fr.ToolButtonSuppressionModele->isEnabled());
    EXPECT_FALSE(fr.ContexteSuppression->isVisibleTo(f));
    EXPECT_EQ(f->Edition()->FichierCMT(), origine);
    // The frame's copies go with the window.
    ASSERT_TRUE(QFileInfo::exists(edites[0]));
    // Removing the stored model left the working copy on disk; it is the window's destruction that
    // deletes it.
    delete f.data();
    EXPECT_FALSE(QFileInfo::exists(edites[0]));
}

TEST_F(MariaDbEditionContrat, ClassementAutoPuisManuel)
{
    const QStringList ids = ContratsAvecModele().mid(0, 2);
    AppelConsole(ids);
    QPointer<TFormPrevisuContrat> f = FenetreOuverte();
    ASSERT_TRUE(f);
    // Fatal, because the code below relies on one group, and one label, for each of the two
    // contracts.
    ASSERT_EQ(f->NbGroupes(), 2);
    TFormPrevGroupe::TChoix choix = f->Lignes();
    ASSERT_EQ(choix.size(), 2u);
    // A label with a folder's and a drive's characters names a file.
    choix[0].first = u"Dupont/Jean: C1/2"_s;
    const QString noeud = QString::number(TPartieGedDemo::NoeudContrats);
    const QString manuel = QString::number(TPartieGedDemo::NoeudEditions);
    // Lists the documents filed after the given id, one tab-separated row each. Criteria are
    // joined in the order of their codes, so the text is stable: CTTQELPAIE=12,TYPEDOC=CONTRAT for
    // contract 12. The left join keeps a document that has no criterion, which would then show as
    // a difference.
    const auto classes = [this](const QString& Depuis) {
        return Sql(u"SELECT d.KEMOGED_ID, d.DOC_NOM, GROUP_CONCAT(CONCAT(c.CODE, '=', c.VALEUR) ORDER BY c.CODE) "
                   "FROM `%1`.GED_DOCUMENT d LEFT JOIN `%1`.GED_CRITERE c ON c.DAA_ID = d.DAA_ID "
                   "WHERE d.ADR_CODE = 'DOS001' AND d.DAA_ID > %2 GROUP BY d.DAA_ID ORDER BY d.DAA_ID"_s.arg(
                       BaseAnnuaire, Depuis));
    };
    const QString criteres0 = u"CTTQELPAIE=%1,TYPEDOC=CONTRAT"_s.arg(ids[0]);
    const QString criteres1 = u"CTTQELPAIE=%1,TYPEDOC=CONTRAT"_s.arg(ids[1]);
    // The second label stays as the demo made it, less its slashes. The first one also loses its
    // colon: "Dupont/Jean: C1/2" is expected as "DupontJean C12.pdf".
    const QString nom1 = QString(choix[1].first).remove(u'/') + u".pdf"_s;
    struct TCas
    {
        const char* Nom;
        bool SansNoeud;
        QString Choisi;
        QStringList Attendu;
        QStringList Messages;
    };
    const QString selection = TFormPrevisuContrat::MessageSelectionPlan + u"Contrats de travail"_s;
    // The order matters: the plan's node is set to -1 from the second case on and not put back, so
    // the case that needs it comes first. A node chosen for the first document serves the second
    // too, hence one question; with no choice there are two questions, nothing filed and no
    // closing message.
    const TCas cas[] = {
        {"noeud du plan",
         false,
         QString(),
         {noeud + u"\tDupontJean C12.pdf\t"_s + criteres0, noeud + u'\t' + nom1 + u'\t' + criteres1},
         {TFormPrevisuContrat::MessageClasse}},
        {"plan sans noeud, un noeud choisi",
         true,
         manuel,
         {manuel + u"\tDupontJean C12.pdf\t"_s + criteres0, manuel + u'\t' + nom1 + u'\t' + criteres1},
         {selection, TFormPrevisuContrat::MessageClasse}},
        // Each document asks again while no node was chosen.
        {"plan sans noeud, aucun choisi", true, QString(), {}, {selection, selection}},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        if (c.SansNoeud)
            Sql(u"UPDATE `%1`.PLAN_CLASSEMENT SET KEMOGED_ID = -1 WHERE PLANC_CODE = 'PCDT'"_s.arg(Superviseur()));
        Ged.Noeud = c.Choisi;
        // Cleared for each case, so the counts below concern this filing alone.
        Ged.Demandes.clear();
        Ged.Classes.clear();
        const QString avant = DernierDocument();
        qeltest::MessagesCaptures messages;
        f->ClasserDansGED(choix, TChoixUtilImpressions{cuiGEDAuto}, false, true);
        EXPECT_EQ(classes(avant), c.Attendu);
        EXPECT_EQ(messages.Messages, c.Messages);
        // The node asked with the collaborator's password of the moment,
        // which no trace line shows.
        EXPECT_EQ(Ged.Demandes.size(), c.Messages.count(selection));
        for (const QString& d : Ged.Demandes)
            EXPECT_EQ(d, u"C1/"_s + MdpCollab);
        QStringList traces;
        QELLog::RetournerFinTracer(traces, 1000);
        EXPECT_FALSE(traces.join(u'\n').contains(MdpCollab));
        // The folder handed to the store must be the window's own filing folder.
        for (const QString& dossier : Ged.Classes)
            EXPECT_EQ(dossier, QFileInfo(f->DossierClassement()).absoluteFilePath());
        // The path may be empty when nothing was filed. Otherwise the folder must hold no file
        // once filing ends, hidden ones included.
        if (!f->DossierClassement().isEmpty()) {
            EXPECT_TRUE(QDir(f->DossierClassement()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
    // A failing store: the error reaches the caller, no PDF stays behind.
    Ged.Noeud = manuel;
    // The plan still has no node at this point, so a chosen one is needed for the filing to get as
    // far as the store, where this makes it fail.
    Ged.EchecClassement = true;
    qeltest::MessagesCaptures messages;
    EXPECT_THROW(f->ClasserDansGED(choix, TChoixUtilImpressions{cuiGEDAuto}, false, true), std::exception);
    EXPECT_TRUE(QDir(f->DossierClassement()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(MariaDbEditionContrat, LaConsoleImprimeUnGroupeParContrat)
{
    const QStringList ids = ContratsAvecModele().mid(0, 2);
    AppelConsole(ids);
    QPointer<TFormPrevisuContrat> f = FenetreOuverte();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), TFormPrevisuContrat::Titre);
    ASSERT_EQ(f->NbGroupes(), 2);
    QTemporaryDir sortie;
    const auto pdfs = f->ImprimerPDFs(sortie.path());
    ASSERT_EQ(pdfs.size(), 2u);
    // The PDFs come in the order of the ids asked for, so file i is compared with contract i.
    for (size_t i = 0; i < pdfs.size(); ++i) {
        SCOPED_TRACE(pdfs[i].Nom.toStdString());
        EXPECT_EQ(f->Groupe(int(i)).NbEditions(), 1);
        const std::map<QString, QString> attendu = Attendu(ids[int(i)].toInt());
        QProcess texte;
        texte.start(u"pdftotext"_s, {u"-layout"_s, QDir(sortie.path()).filePath(pdfs[i].Nom), u"-"_s});
        ASSERT_TRUE(texte.waitForFinished(60000));
        // Runs of spaces and line breaks in the page layout become single spaces; otherwise a
        // phrase spread over the page would not be found.
        const QString pdf = QString::fromUtf8(texte.readAllStandardOutput()).simplified();
        EXPECT_TRUE(pdf.contains(attendu.at(u"SAL_CIVNOMPRENOM"_s))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(attendu.at(u"SALAIRE_MENSUEL_LETTRES"_s))) << pdf.toStdString();
        // Going through a number drops the trailing zeros before the comma is put in: "37.50"
        // gives 37,5 and "35.00" gives 35.
        const QString hebdo = QString::number(attendu.at(u"CONTRAT_HORAIRE_HEBDO"_s).toDouble()).replace(u'.', u',');
        EXPECT_TRUE(pdf.contains(u"Durée hebdomadaire : "_s + hebdo + u" heures"_s)) << pdf.toStdString();
    }
}

// The contract preview on two demo contracts, light and dark: the first
// page, then the first contract with a model of its own.
TEST_F(MariaDbEditionContrat, Captures)
{
    Reinitialiser();
    // Here the editor always reports a change, so one click is enough to give the contract its own
    // model.
    TParamDocument::DefinirEditeur([](const QString& Chemin) {
        QFile fichier(Chemin);
        fichier.open(QIODevice::Append);
        fichier.write("\n");
        return true;
    });
    const QStringList ids = ContratsAvecModele().mid(0, 2);
    for (const bool sombre : {false, true}) {
        const QString suffixe = sombre ? u"-sombre"_s : QString();
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        AppelConsole(ids);
        QPointer<TFormPrevisuContrat> f = FenetreOuverte();
        ASSERT_TRUE(f);
        f->resize(1300, 950);
        f->ZoomLargeur();
        qeltest::CapturerFenetre(*f, u"contrats-apercu"_s + suffixe, Travail.path());
        // The model made in the light pass stays in the store, so the dark preview opens with it
        // already; that is why the check below holds in both passes.
        if (!sombre)
            f->Frame().ToolButtonCommentaires->click();
        ASSERT_TRUE(f->Frame().ToolButtonSuppressionModele->isEnabled());
        f->AllerPage(f->NbPages());
        qeltest::CapturerFenetre(*f, u"contrats-apercu-modele"_s + suffixe, Travail.path());
        // The next pass opens a new preview, and FenetreOuverte could otherwise return this one.
        delete f.data();
    }
    // The theme belongs to a shared instance that outlives the test, so the light one is put back
    // for those that follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
