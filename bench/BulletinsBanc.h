/*
 * Builds a payroll file in scratch bases and prepares two ways to its payslips: the program's own
 * edition, through the services registered here, and a plain equivalent to compare it with. The
 * constructor generates the data, picks the establishment and starts the printing services; the
 * destructor undoes this in reverse. LireDocuments turns that establishment's payslips into lists
 * of texts, and Dessiner, which needs no database, lays a range of them out on PDF pages. The two
 * meet in TDocumentClient, where position carries the meaning: the column order of the queries
 * decides what is drawn and where.
 */
#pragma once
// What the payslip benches share: the demo's DOS001 with its payslip
// templates and what they print, 600 employees so that one establishment
// holds 300 contracts paid in the open month (the demo spreads its
// employees over two), every payslip on the firm's plain template; the
// console's document services on folders of the bench's own; and the
// baseline: the statements the payslips' generation sends, over one client
// connection, and QPainter drawing the same texts into a QPdfWriter.

#include "bench/ConsoleBanc.h"
#include "bench/FacadeBanc.h"
#include "console/base/InstallationBases.h"
#include "console/gestion/ServicesModelesConsole.h"
#include "demo/generateur/PartieAnnuaireDemo.h"
#include "demo/generateur/PartieBulletinsDemo.h"
#include "demo/generateur/PartieModelesBulletinsDemo.h"
#include "payroll/payslips/edition/BulletinClarifie.h"
#include "payroll/payslips/edition/GestionEditionBulletin.h"
#include "payroll/payslips/edition/LignesBulletin.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ImprimantesProgramme.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>
#include <vector>

// The report folder and working copies of the bench's own; no custom
// model kept in document management (the report folder's default ones
// print), as the bench has no document store.
class TServicesModelesBanc : public TServicesModelesConsole
{
public:
    // Temp and Etats are filled by TBancBulletins before it registers the object. Temp ends with a
    // slash, Etats does not.
    QString RepTemp() override { return Temp; }
    QString RepEtat() override { return Etats; }
    TQELDocument RecupererModeleDossier(const QString&, const QString&) override { return {}; }
    TQELDocument RecupererModeleCabinet(int, const QString&) override { return {}; }
    QString Temp, Etats;
};

// One payslip document as the baseline prints it: the texts of its header
// and of each of its lines.
struct TDocumentClient
{
    // Drawn two by two, left then right, so the order of the texts is the layout.
    QStringList Entete;
    // At most nine columns a line: 0 is not drawn, 1 is the text on the left, 2 to 8 are the
    // right-aligned columns.
    QList<QStringList> Lignes;
};

struct TBancBulletins : TConsoleBanc
{
    static constexpr int NombreContrats = 300;
    static inline const QString Code = QStringLiteral("DOS001");

    TServicesModelesBanc Modeles;
    // The base names include the bench's prefix but no backquotes; the queries add them. Periode
    // serves both as an exact BUL_PERIODE and as the beginning of a date in the LIKE conditions.
    QString BasePaie, BaseCommune, Superviseur, Periode;
    int AdrId = 0;
    // The establishment of the most contracts paid in the open month, and
    // how many it has.
    int Etab = 0;
    int Contrats = 0;
    // The file's payslip kind: 0 clarified, 1 detailed, 2 both.
    int TypeEdition = 0;
    // Line fields of the template, a page's lines.
    int LignesParPage = 35;

    explicit TBancBulletins(const char* Nom, QChar Lettre) : TConsoleBanc(Nom)
    {
        if (!Erreur.isEmpty())
            return;
        TOptionsDemo o;
        o.NbDossiers = 1;
        o.NbDossiersPaie = 1;
        o.NbSalaries = 2 * NombreContrats;
        o.NbPeriodes = 2;
        Modeles.Etats = Dossier.filePath(QStringLiteral("etats"));
        Modeles.Temp = Dossier.filePath(QStringLiteral("temp")) + u'/';
        QDir().mkpath(Modeles.Temp);
        o.DossierEtats = Modeles.Etats;
        std::vector<std::unique_ptr<TPartieDemo>> parties;
        parties.push_back(std::make_unique<TPartieAnnuaireDemo>());
        parties.push_back(std::make_unique<TPartieModelesBulletinsDemo>());
        parties.push_back(std::make_unique<TPartieBulletinsDemo>());
        Generer(o, Lettre, std::move(parties));
        AdrId = DossiersDemo(o).front().AdrId;
        Periode = o.PeriodeOuverte;
        BasePaie = TDemoBanc::Base(Prefixe, TInstallationBases::NomBaseDossier(Code));
        BaseCommune = TDemoBanc::Base(Prefixe, TInstallationBases::NomBaseCPaieQel());
        Superviseur = TDemoBanc::Base(Prefixe, TInstallationBases::NomBaseZovivivazud());
        // One template for every payslip: the levels' choice is not measured.
        Cnx.Executer(QStringLiteral("UPDATE `%1`.BULLETIN SET BUL_MODELE = '%2'")
                         .arg(BasePaie, TPartieModelesBulletinsDemo::ModeleBulletin));
        // DISTINCT counts a contract once even if several payslips of the month join to it. The
        // largest establishment sorts first and LIMIT 1 keeps it. With no row, value(0) gives an
        // empty list, Etab and Contrats become 0 and the check below throws.
        const QStringList l =
            Cnx.Lignes(QStringLiteral("SELECT C.ETAB_ID, COUNT(DISTINCT C.CTT_ID) FROM `%1`.CONTRAT C JOIN "
                                      "`%1`.BULLETIN B ON B.CTT_ID = C.CTT_ID WHERE B.BUL_PERIODE = '%2' GROUP BY "
                                      "C.ETAB_ID ORDER BY 2 DESC LIMIT 1")
                           .arg(BasePaie, Periode))
                .value(0);
        Etab = l.value(0).toInt();
        Contrats = l.value(1).toInt();
        // 300 * 9 / 10 is 270: the split between establishments may be somewhat uneven, but a
        // smaller group would not be the case this bench measures.
        if (Contrats < NombreContrats * 9 / 10)
            throw std::runtime_error("établissement de 300 contrats attendu");
        InstallerFacadeBanc(Serveur, Prefixe,
                            {{Code, QString::number(AdrId), QStringLiteral("Dossier 1"), QStringLiteral("SARL")}},
                            true);
        if (ObtenirServeurQELPaie().ControlerBaseApresConnexion() != TServeurQELPaie::ecSucces)
            throw std::runtime_error("bases communes");
        // The address of a member is registered, so this comes after the two checks that throw:
        // the destructor, which unregisters it, does not run for an object whose constructor
        // threw.
        TServicesModelesDocuments::Enregistrer(&Modeles);
        QELImprimantes::Initialiser();
        TPrinterPrevu::Initialiser();
        TListeImages::Initialiser();
        // LireDocuments follows this value, so that the baseline produces the same kinds of
        // document as the program.
        TypeEdition = TGestionEditionBulletin::TypeEditionBulletin(Code);
    }
    ~TBancBulletins() override
    {
        // The reverse of the constructor's order. Modeles is unregistered while it still exists,
        // and Liberer comes last, after the services started here have ended.
        TListeImages::Finaliser();
        TPrinterPrevu::Finaliser();
        QELImprimantes::Finaliser();
        TServicesModelesDocuments::Enregistrer(nullptr);
        Liberer();
    }

    // The program's statements for the establishment's payslips of the
    // period, their values written in, over the bench's client connection:
    // the tables the generation loads and the common base's labels, then
    // each document's lines (and its clarified lines) as printing reads
    // them. The documents in print order with the texts they print.
    std::vector<TDocumentClient> LireDocuments()
    {
        const QString p = u'`' + BasePaie + u'`';
        const QString c = u'`' + BaseCommune + u'`';
        const QString etab = QString::number(Etab);
        // Indexes rows by their first column, so a query passed to it has to select its key first.
        // For a repeated key the last row wins.
        const auto parId = [](const QList<QStringList>& Lignes) {
            QHash<QString, QStringList> h;
            for (const QStringList& l : Lignes)
                h.insert(l.value(0), l);
            return h;
        };
        // The named columns come before C.* so that positions 0 to 7, used for the header below,
        // do not depend on the table's own column order; C.* brings the rest of the row, for the
        // cost of loading it.
        const QHash<QString, QStringList> contrats =
            parId(Cnx.Lignes(QStringLiteral("SELECT CTT_ID, SAL_ID, CTT_LIBELLE_EMPLOI, CTT_QUALIFICATION, "
                                            "CTT_COEFF_QUALIF, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_CONV_COL, C.* "
                                            "FROM %1.CONTRAT C WHERE ETAB_ID = %2")
                                 .arg(p, etab)));
        const QStringList etablissement =
            Cnx.Lignes(QStringLiteral("SELECT ETAB_LIBELLE, ETAB_NUM_LIB_VOIE, ETAB_CODE_POSTAL, ETAB_VILLE, "
                                      "CONCAT(ETAB_SIREN, ETAB_NIC), E.* FROM %1.ETABLISSEMENT E WHERE ETAB_ID = %2")
                           .arg(p, etab))
                .value(0);
        // Position 10 is the latest ANC_DATE of type '07', computed by the subquery; the header
        // reads positions 1 to 10.
        const QHash<QString, QStringList> salaries = parId(
            Cnx.Lignes(QStringLiteral("SELECT S.SAL_ID, S.SAL_MATRICULE, S.SAL_NOM_NAISSANCE, S.SAL_PRENOM, "
                                      "S.SAL_NUM_LIB_VOIE, S.SAL_CODE_POSTAL, S.SAL_VILLE, S.SAL_NIR, S.SAL_IBAN, "
                                      "S.SAL_BIC, (SELECT MAX(A.ANC_DATE) FROM %1.ANCIENNETE A WHERE A.SAL_ID = "
                                      "S.SAL_ID AND A.ANC_TYPE = '07'), S.* FROM %1.SALARIE S WHERE S.SAL_ID IN "
                                      "(SELECT SAL_ID FROM %1.CONTRAT WHERE ETAB_ID = %2)")
                           .arg(p, etab)));
        // The result is dropped on purpose: the statement is sent for its cost, as the program
        // sends it. The same holds for PIED_BULLETIN, QUALIFICATION and CATEG_EMPLOI below.
        Cnx.Lignes(QStringLiteral("SELECT BUL_ID, CTT_ID, DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_DIFFUSION FROM "
                                  "%1.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE BUL_ID <> 0 AND DSB_PERIODE = '%2' ORDER BY "
                                  "CTT_ID, DSB_ID")
                       .arg(p, Periode));
        // In '%2%' the marker is %2 and the last % is the LIKE wildcard, so a Periode of 2024-05
        // would give '2024-05%', a match on the start of the date.
        Cnx.Lignes(QStringLiteral("SELECT * FROM %1.PIED_BULLETIN WHERE PB_DATE_PERIODE LIKE '%2%' AND CTT_ID IN "
                                  "(SELECT CTT_ID FROM %1.CONTRAT WHERE ETAB_ID = %3)")
                       .arg(p, Periode, etab));
        // This ORDER BY sets the order of the returned documents: by SAL_MATRICULE, then by end
        // date for an employee with several payslips.
        const QList<QStringList> bulletins =
            Cnx.Lignes(QStringLiteral("SELECT B.BUL_ID, B.CTT_ID, B.BUL_DATE_DEB, B.BUL_DATE_FIN, B.BUL_DATE_REGL, "
                                      "B.*, S.SAL_MATRICULE FROM %1.BULLETIN B INNER JOIN %1.CONTRAT C ON C.CTT_ID = "
                                      "B.CTT_ID INNER JOIN %1.SALARIE S ON S.SAL_ID = C.SAL_ID WHERE B.BUL_DATE_DEB "
                                      "LIKE '%2%' AND (C.ETAB_ID = %3) ORDER BY S.SAL_MATRICULE, B.BUL_DATE_FIN")
                           .arg(p, Periode, etab));
        QHash<QString, bool> imprimees;
        for (const QStringList& l :
             Cnx.Lignes(QStringLiteral("SELECT RUB_ID, RUB_B_IMPRIMER, RUB_B_IMPRIMER_GRAS FROM %1.RUBRIQUE").arg(c)))
            imprimees.insert(l.value(0), l.value(1).toInt() != 0);
        QHash<QString, QString> conventions;
        for (const QStringList& l :
             Cnx.Lignes(QStringLiteral("SELECT CC_CODE, CC_MEMO_INTITULE FROM %1.CONV_COL").arg(c)))
            conventions.insert(l.value(0), l.value(0) + QStringLiteral(" - ") + l.value(1));
        Cnx.Lignes(QStringLiteral("SELECT PC_CODE, QUAL_CODE, QUAL_LIB FROM %1.QUALIFICATION").arg(c));
        Cnx.Lignes(QStringLiteral("SELECT CE_CODE, CE_LIBELLE FROM %1.CATEG_EMPLOI").arg(c));

        std::vector<TDocumentClient> documents;
        for (const QStringList& b : bulletins) {
            // contrats and salaries are const, so an unknown key yields an empty list rather than
            // a new entry; value(n) then gives empty texts and the document is still produced.
            const QStringList& ctt = contrats[b.value(1)];
            const QStringList& sal = salaries[ctt.value(1)];
            // Twenty texts, which Dessiner sets out in ten rows of two. Adding or moving one
            // shifts those after it and, past a pair, the lines below.
            QStringList entete = {etablissement.value(0),
                                  etablissement.value(1),
                                  etablissement.value(2) + u' ' + etablissement.value(3),
                                  etablissement.value(4),
                                  conventions.value(ctt.value(7)),
                                  sal.value(2) + u' ' + sal.value(3),
                                  sal.value(4),
                                  sal.value(5) + u' ' + sal.value(6),
                                  sal.value(1),
                                  ctt.value(2),
                                  sal.value(7),
                                  ctt.value(3),
                                  ctt.value(4),
                                  ctt.value(5),
                                  ctt.value(6),
                                  sal.value(10),
                                  b.value(2) + u'-' + b.value(3),
                                  b.value(4),
                                  sal.value(9),
                                  sal.value(8)};
            // With TypeEdition 0 only the clarified pass runs, with 1 only the detailed one; with
            // 2 the payslip gives two documents in a row, clarified first, so 300 payslips make
            // 600.
            for (const bool clarifie : {true, false}) {
                if ((clarifie && TypeEdition == 1) || (!clarifie && TypeEdition == 0))
                    continue;
                const QString bul = b.value(0);
                TDocumentClient d{entete, {}};
                // Sent for a clarified document too, where its rows go unused: moving it into the
                // else branch would spare the baseline a statement per document.
                const QList<QStringList> lignes = Cnx.Lignes(
                    QStringLiteral("SELECT %1, LB_ID FROM %2.LIGNE_BULLETIN WHERE BUL_ID = %3 ORDER BY RUB_ID, LB_ID")
                        .arg(ColonnesLigneBulletin, p, bul));
                if (clarifie) {
                    // A copy, as replace changes the string in place. The table gets its base's
                    // name because the client connection reads several bases, and :BUL gets the
                    // payslip's id in place of a bound parameter.
                    QString selection = TBulletinClarifie::SelectionLignes;
                    selection.replace(QStringLiteral("LIGNE_BULLETIN"), p + QStringLiteral(".LIGNE_BULLETIN"))
                        .replace(QStringLiteral(":BUL"), bul);
                    // Column 0 of the selection is left out and the next nine are kept, so the
                    // text drawn on the left is the selection's column 2.
                    for (const QStringList& l : Cnx.Lignes(selection))
                        d.Lignes << l.mid(1, 9);
                } else {
                    // Column 0 is looked up among the RUB_ID keys of imprimees; a line whose
                    // RUB_ID is not there counts as not printed.
                    for (const QStringList& l : lignes)
                        if (imprimees.value(l.value(0)))
                            d.Lignes << l.mid(0, 9);
                }
                documents.push_back(std::move(d));
            }
        }
        return documents;
    }

    // Documents drawn on the pages of one PDF: on every page the header's
    // texts, then a page's lines.
    static void Dessiner(const QString& Fichier, const TDocumentClient* Debut, const TDocumentClient* Fin,
                         int LignesParPage)
    {
        QPdfWriter pdf(Fichier);
        // Declared after pdf, so destroyed before it: painting ends while the writer still exists.
        QPainter peintre(&pdf);
        QFont police(QStringLiteral("DejaVu Sans"));
        police.setPixelSize(10);
        peintre.setFont(police);
        // The unit of the whole layout, a seventh of an inch. At QPdfWriter's default 1200 dots
        // per inch it is 171.
        const int pas = pdf.resolution() / 7;
        bool premiere = true;
        for (const TDocumentClient* d = Debut; d != Fin; ++d) {
            // Rounds up: with 35 lines a page, 35 lines take one page and 36 take (36 + 34) / 35 =
            // 2. A document without lines still gets one page for its header, hence the max.
            const qsizetype pages = std::max<qsizetype>(1, (d->Lignes.size() + LignesParPage - 1) / LignesParPage);
            for (qsizetype page = 0; page < pages; ++page) {
                // The writer opens on a first page, so newPage is skipped once for the whole file,
                // not once per document; otherwise the PDF would begin with a blank page.
                if (!premiere)
                    pdf.newPage();
                premiere = false;
                int y = pas;
                for (qsizetype i = 0; i < d->Entete.size(); ++i) {
                    // Even texts go to the left column and odd ones 20 steps further right; y
                    // moves down only after an odd one, which closes the row.
                    peintre.drawText(QPoint(pas + int(i % 2) * 20 * pas, y), d->Entete[i]);
                    y += int(i % 2) * pas;
                }
                // With twenty header texts y is now at 11 steps, so the first line falls at 12 and
                // the 35th at 46.
                y += pas;
                // For 40 lines, page 0 takes 0 to 34 and page 1 takes 35 to 39, where min stops it
                // at the end of the list.
                for (qsizetype i = page * LignesParPage; i < std::min(d->Lignes.size(), (page + 1) * LignesParPage);
                     ++i) {
                    const QStringList& l = d->Lignes[i];
                    peintre.drawText(QPoint(pas, y), l.value(1));
                    // Each column is 3 steps wide and starts where the previous one ends: k = 2
                    // covers steps 16 to 19, k = 8 covers 34 to 37. The rectangle's bottom is at
                    // y, level with the text on the left.
                    for (qsizetype k = 2; k < l.size(); ++k)
                        peintre.drawText(QRect(pas * int(10 + 3 * k), y - pas, 3 * pas, pas),
                                         Qt::AlignRight | Qt::AlignBottom, l[k]);
                    y += pas;
                }
            }
        }
    }
};
