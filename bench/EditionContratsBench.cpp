// The contract documents of 50 contracts of the demo's DOS001, beside the
// same statements over one client connection of the MariaDB engine and
// QPainter drawing the same texts into a QPdfWriter:
// - EditionContrats/ContratsEtPDF: the preview's 50 groups made (each
//   contract's merge table filled) and their documents written as one PDF;
//   goal: at most 2 times the baseline;
// - EditionContrats/ClientEtQPdfWriter: the baseline.
// Server from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/EditionContratsBench
#include "bench/BancUnique.h"
#include "bench/ConsoleBanc.h"
#include "bench/FacadeBanc.h"
#include "console/base/InstallationBases.h"
#include "demo/generateur/PartieContratsDemo.h"
#include "demo/generateur/PartieModelesBulletinsDemo.h"
#include "payroll/payslips/contrats/FormPrevisuContrat.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/richtext/LecteurRTF.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>

#include <stdexcept>

namespace {

// Used three times: the employees generated, the LIMIT of the contract query and the count that
// set-up insists on. A larger value therefore needs the generator to yield that many contracts
// whose nature is not '03'.
constexpr int NombreContrats = 50;
const QString Code = QStringLiteral("DOS001");

// Set-up shared by both benchmarks, none of it timed by their loops. The steps depend on each
// other: the generated bases give the contract ids, the written state files give the model, and
// the facade needs both the server and the generated dossier. A throw here unwinds the base class
// and the members but skips ~Banc, which is why the three engine initialisations come last.
struct Banc : TConsoleBanc
{
    // BasePaie and BaseCommune are database names, put between backquotes in the statements; Etats
    // is a directory and Modele the full path of a file in it.
    QString BasePaie, BaseCommune, Etats, Modele;
    // Contract ids kept as the text the server returned: they go unchanged into the baseline's SQL
    // and are turned into integers only for the edition's parameters.
    QStringList Contrats;
    // The model's text, for the baseline's drawing.
    QString TexteModele;

    Banc() : TConsoleBanc("EditionContratsBench")
    {
        // An error recorded by the base class ends set-up here, with the names and the contract
        // list still empty.
        if (!Erreur.isEmpty())
            return;
        TOptionsDemo o;
        o.NbDossiers = 1;
        o.NbDossiersPaie = 1;
        o.NbSalaries = NombreContrats;
        o.NbPeriodes = 2;
        std::vector<std::unique_ptr<TPartieDemo>> parties;
        parties.push_back(std::make_unique<TPartieContratsDemo>());
        Generer(o, u'c', std::move(parties));
        // Both names are derived from the same prefix as the generated bases, so they must be
        // built after Generer with the same Code.
        BasePaie = TDemoBanc::Base(Prefixe, TInstallationBases::NomBaseDossier(Code));
        BaseCommune = TDemoBanc::Base(Prefixe, TInstallationBases::NomBaseCPaieQel());
        Etats = Dossier.filePath(QStringLiteral("etats"));
        // The files must be written before the model is opened below; the edition also takes
        // CMT.veq from this directory.
        TPartieModelesBulletinsDemo::EcrireFichiersEtats(Etats, false);
        Modele = QDir(Etats).filePath(QStringLiteral("Modele_Contrat_Duree_Inder_Temps_Plein.cmt"));
        QFile f(Modele);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("modèle absent");
        // The RTF is parsed once, here, so the baseline's time holds no RTF reading. toPlainText
        // ends paragraphs with a line feed, which the drawing loop later splits on.
        QTextDocument d;
        TLecteurRTF::Lire(d, f.readAll());
        TexteModele = d.toPlainText();
        // The ORDER BY makes the LIMIT pick the same contracts each time, and both benchmarks walk
        // this one list in this order.
        for (const QStringList& l :
             Cnx.Lignes(QStringLiteral("SELECT CTT_ID FROM `%1`.CONTRAT WHERE CTT_NATURE_CONTRAT <> '03' ORDER BY "
                                       "CTT_ID LIMIT %2")
                            .arg(BasePaie)
                            .arg(NombreContrats)))
            Contrats << l.value(0);
        // With fewer contracts both sides would still run, but on less work than the file
        // announces, so set-up stops instead.
        if (Contrats.size() != NombreContrats)
            throw std::runtime_error("contrats");
        // The dossier's id is computed from the same options as the generation, so the facade
        // describes the data really present in the bases.
        InstallerFacadeBanc(Serveur, Prefixe,
                            {{Code, QString::number(DossiersDemo(o).front().AdrId), QStringLiteral("Dossier 1"),
                              QStringLiteral("SARL")}},
                            true);
        if (ObtenirServeurQELPaie().ControlerBaseApresConnexion() != TServeurQELPaie::ecSucces)
            throw std::runtime_error("bases communes");
        QELImprimantes::Initialiser();
        TPrinterPrevu::Initialiser();
        TListeImages::Initialiser();
    }
    // Undoes the constructor's three initialisations in reverse order, then calls Liberer last.
    ~Banc() override
    {
        TListeImages::Finaliser();
        TPrinterPrevu::Finaliser();
        QELImprimantes::Finaliser();
        Liberer();
    }
};

using LeBanc = TBancUnique<Banc>;

void ContratsEtPDF(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    // Both connections are looked up once, outside the timed loop, and passed to the parameters of
    // all 50 contracts.
    TQELDataBase* dossier = ObtenirServeurQELPaie().GetDossier(Code)->Base();
    TQELDataBase* commune = ObtenirServeurQELPaie().BaseCPaieQEL()->Base();
    qint64 octets = 0;
    for (auto _ : Etat) {
        // A new form at each iteration makes the groups and their merge tables be built again
        // rather than reused. It is destroyed at the end of the loop body, so its clean-up is
        // timed too.
        TFormPrevisuContrat f(nullptr, {}, QStringLiteral("CAB1"), QStringLiteral("CONTRAT_CDI_TEMPS_PLEIN"), QString(),
                              Code);
        for (const QString& id : b.Contrats)
            f.Ajouter(id).Ajouter(new TParamEditionContrat(id.toInt(), {}, QString(), QString(), QStringLiteral("C1"),
                                                           b.Modele, b.Modele,
                                                           QDir(b.Etats).filePath(QStringLiteral("CMT.veq")), Code,
                                                           nullptr, commune, dossier),
                                  true);
        const QString pdf = f.ImprimerUnPDF();
        octets = QFileInfo(pdf).size();
    }
    Etat.counters["octets"] = double(octets);
}

// The same statements over the engine's client connection, then each
// contract's codes and its model with the values put in, drawn on pages of
// one PDF.
void ClientEtQPdfWriter(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    const QString& p = b.BasePaie;
    const QString& c = b.BaseCommune;
    // Matches a field such as [SAL_NOM] or [SAL_NOM#ABC]; a name holding a digit or a lower-case
    // letter is left as it is. Being static, the pattern is built once, not per iteration.
    static const QRegularExpression champ(QStringLiteral("\\[([A-Z_]+)(#[A-Z]+)?\\]"));
    qint64 octets = 0;
    for (auto _ : Etat) {
        // This scope ends the PDF: the painter, declared after the writer, is destroyed first and
        // finishes the document, so the size read after the brace is that of the complete file.
        const QString fichier = b.Dossier.filePath(QStringLiteral("base.pdf"));
        {
            QPdfWriter pdf(fichier);
            QPainter peintre(&pdf);
            QFont police(QStringLiteral("DejaVu Sans"), 9);
            peintre.setFont(police);
            bool premiere = true;
            for (const QString& id : b.Contrats) {
                // The outer join gives one row per base salary dated from the entry date on,
                // newest first, and value(0) keeps the newest; a contract without any still gives
                // its row, with the two salary columns null. Later code reads this row by position
                // (0 establishment, 10 birth name, 21, 22, 25, 27 and 28 for the labels), so a
                // column added in the middle would shift them all.
                const QStringList l =
                    b.Cnx
                        .Lignes(QStringLiteral(
                                    "SELECT C.ETAB_ID, ETAB_LIBELLE, ETAB_NUM_LIB_VOIE, ETAB_CODE_POSTAL, ETAB_VILLE, "
                                    "ETAB_CIV, ETAB_SIREN, ETAB_NIC, SAL_TITRE, SAL_PRENOM, SAL_NOM_NAISSANCE, "
                                    "SAL_NUM_LIB_VOIE, SAL_CODE_POSTAL, SAL_VILLE, SAL_DATE_NAISSANCE, "
                                    "SAL_LIEU_NAISSANCE, SAL_NIR, CTT_I_PERIODE_ESSAI, CTT_DATE_ENTREE, "
                                    "CTT_DATE_SORTIE, CTT_LIBELLE_EMPLOI, CTT_QUALIFICATION, CTT_CATEGORIE_QUALIF, "
                                    "CTT_COEFF_QUALIF, CTT_R_NB_HEURES, CTT_MOTIF_RECOURS, CTT_R_BRUT_12_MOIS, "
                                    "CTT_CONV_COL, PC_CODE, SDB_R_MT_SAL, SDB_R_TX_SAL FROM `%1`.CONTRAT as C INNER "
                                    "JOIN `%1`.SALARIE as S on C.SAL_ID = S.SAL_ID INNER JOIN `%1`.ETABLISSEMENT as E "
                                    "on C.ETAB_ID = E.ETAB_ID LEFT OUTER JOIN `%1`.SALAIRE_DE_BASE as SDB on (C.CTT_ID "
                                    "= SDB.CTT_ID AND C.CTT_DATE_ENTREE <= SDB.SDB_DATE_PERIODE) WHERE (C.CTT_ID = %2) "
                                    "order by SDB.SDB_DATE_PERIODE DESC")
                                    .arg(p, id))
                        .value(0);
                const QString etab = l.value(0);
                QStringList textes = l;
                // Four scalar subqueries in a SELECT without FROM give one row even when a code is
                // unknown, its label then being null. The page thus holds 31 + 4 = 35 texts before
                // the hours. The arguments are replaced in a single call, so a value containing a
                // percent sign and a digit is not substituted again.
                textes << b.Cnx
                              .Lignes(
                                  QStringLiteral(
                                      "SELECT (SELECT CE_LIBELLE FROM `%1`.CATEG_EMPLOI WHERE CE_CODE = '%2'), "
                                      "(SELECT QUAL_LIB FROM `%1`.QUALIFICATION WHERE PC_CODE = '%3' AND QUAL_CODE = "
                                      "'%4'), (SELECT CC_MEMO_INTITULE FROM `%1`.CONV_COL WHERE CC_CODE = '%5'), "
                                      "(SELECT LD_LIB FROM `%1`.LISTE_DSN WHERE LD_DATATYPE = (SELECT DC_DATATYPE FROM "
                                      "`%1`.DSN_CONTROLE WHERE DC_SEGMENT = 'S21.G00.40.021' and dc_i_phase = 3) and "
                                      "LD_I_PHASE = 3 AND LD_VALEUR = '%6')")
                                      .arg(c, l.value(22), l.value(28), l.value(21), l.value(27), l.value(25)))
                              .value(0);
                QList<QStringList> heures = b.Cnx.Lignes(
                    QStringLiteral(
                        "SELECT HTHEO_HEURE_AM_DEB, HTHEO_HEURE_AM_FIN, HTHEO_HEURE_PM_DEB, HTHEO_HEURE_PM_FIN, "
                        "HTHEO_I_JOUR, HTHEO_R_HEURES FROM `%1`.HEURES_THEORIQUE as H INNER JOIN `%1`.CONTRAT "
                        "as C on H.CTT_ID = C.CTT_ID WHERE (H.CTT_ID = %2) ORDER BY HTHEO_I_JOUR")
                        .arg(p, id));
                // A contract without hours of its own takes those of its establishment, stored
                // under contract id 0.
                if (heures.isEmpty())
                    heures =
                        b.Cnx.Lignes(QStringLiteral("SELECT HTHEO_HEURE_AM_DEB, HTHEO_HEURE_AM_FIN, "
                                                    "HTHEO_HEURE_PM_DEB, HTHEO_HEURE_PM_FIN, HTHEO_I_JOUR, "
                                                    "HTHEO_R_HEURES FROM `%1`.HEURES_THEORIQUE as H WHERE (H.CTT_ID "
                                                    "= 0) AND (H.ETAB_ID = %2) ORDER BY HTHEO_I_JOUR")
                                         .arg(p, etab));
                for (const QStringList& h : heures)
                    textes << h.join(u' ');
                // The organisations are read from the common base, then from the payroll base; the
                // rows are dropped, since only the cost of the statements counts here.
                for (const QString& base : {c, p})
                    b.Cnx.Lignes(QStringLiteral("SELECT ORG_ID, ORG_TYPE, ORG_LIBELLE, ORG_ADRESSE_1, ORG_ADRESSE_2, "
                                                "ORG_CODE_POSTAL, ORG_VILLE FROM `%1`.ORGANISME ORDER BY ORG_ID")
                                     .arg(base));
                // Grouping by organisation and type leaves one row per pair, however many rows the
                // joins produce. Only the label, column 1, is drawn afterwards.
                const QList<QStringList> adhesions = b.Cnx.Lignes(
                    QStringLiteral(
                        "SELECT ADH.ADH_ID, ADH_LIBELLE, ADH_REFERENCE_CONTRAT, ADH_I_TYPE_OPS, ADH.ORG_ID, (SELECT "
                        "COUNT(*) FROM `%1`.AFFILIATION AS A WHERE A.CTT_ID = %2 AND A.ADH_ID = ADH.ADH_ID) FROM "
                        "`%1`.ADHESION AS ADH LEFT JOIN `%1`.AFFILIATION AS AFFIL ON AFFIL.ADH_ID = ADH.ADH_ID LEFT "
                        "JOIN "
                        "`%1`.ADHESION_LIGNE AS AL ON AL.ADH_ID = ADH.ADH_ID LEFT JOIN `%1`.CONTRAT_ADHESION_LIGNE AS "
                        "CAL "
                        "ON CAL.AL_ID = AL.AL_ID WHERE AFFIL.CTT_ID = %2 OR (AFFIL.CTT_ID IS NULL AND ((ADH.ADH_ID IN "
                        "(SELECT ADH_ID FROM `%1`.ADHESION_ETAB WHERE ETAB_ID = %3) AND (ADH_I_TYPE_OPS = 0)) OR "
                        "ADH.ADH_ID IN (SELECT ADH_ID FROM `%1`.ADHESION_LIGNE AL INNER JOIN "
                        "`%1`.CONTRAT_ADHESION_LIGNE "
                        "CAL ON CAL.AL_ID = AL.AL_ID))) GROUP BY ADH.ORG_ID, ADH_I_TYPE_OPS ORDER BY ADH.ORG_ID, "
                        "ADH_I_TYPE_OPS")
                        .arg(p, id, etab));
                for (const QStringList& a : adhesions)
                    textes << a.value(1);
                // The codes' page, then the model with its fields filled.
                if (!premiere)
                    pdf.newPage();
                // A writer already has its first page when painting starts, so only later
                // contracts open one for their codes. With two pages each, 50 contracts make 1 +
                // 49 + 50 = 100 pages.
                premiere = false;
                // A sixth of an inch, used as line height and as left margin: at 1200 dots per
                // inch it is 200 units. The first y is one line down because drawText with a point
                // places the baseline there.
                const int ligne = pdf.resolution() / 6;
                int y = ligne;
                for (const QString& t : std::as_const(textes)) {
                    peintre.drawText(QPoint(ligne, y), t);
                    y += ligne;
                }
                pdf.newPage();
                QString modele = b.TexteModele;
                // Each field receives the birth name, whatever its own name: the baseline pays for
                // the replacement and the drawing, not for a true merge.
                modele.replace(champ, l.value(10));
                y = ligne;
                for (const QString& t : modele.split(u'\n')) {
                    // The width leaves one margin on each side, and each paragraph moves y by two
                    // lines, empty ones included.
                    peintre.drawText(QRect(ligne, y, pdf.width() - 2 * ligne, 4 * ligne), Qt::TextWordWrap, t);
                    y += 2 * ligne;
                }
            }
        }
        octets = QFileInfo(fichier).size();
    }
    Etat.counters["octets"] = double(octets);
}

} // namespace

int main(int argc, char** argv)
{
    // Both names share the prefix "EditionContrats/", so one benchmark filter can select the pair.
    // They are registered before ExecuterBancs, which takes the same Banc type as the LeBanc that
    // both functions use.
    EnregistrerAlternes("EditionContrats/ContratsEtPDF", ContratsEtPDF, "EditionContrats/ClientEtQPdfWriter",
                        ClientEtQPdfWriter, 3, 3);
    return ExecuterBancs<Banc>(argc, argv);
}
