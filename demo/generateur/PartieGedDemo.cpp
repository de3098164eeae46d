/*
 * Gives each firm of the directory base the same classification plan, then files demo documents
 * for the client files that have a payroll base. Payslips and declarations are read back from that
 * base, and each document becomes a row, its criteria rows and a file on disk, all tied by one
 * number. A single filing object serves the whole run, so numbers do not repeat between client
 * files. The transaction object is opened first and validated last.
 */
#include "demo/generateur/PartieGedDemo.h"

#include "clientbridge/records/EnregistrementsOrsaClient.h"
#include "clientbridge/standin/annuaire/NoeudsGed.h"
#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/InsertionsDemo.h"
#include "demo/generateur/PartieAnnuaireDemo.h"
#include "demo/generateur/RetoursDsnDemo.h"
#include "foundation/runtime/QELException.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// One node of the plan before it is given to a firm. Parent 0 marks the root, and an empty Special
// marks an ordinary node.
struct TNoeudDemo
{
    qint64 Id;
    qint64 Parent;
    QString Libelle;
    bool Defaut;
    QString Special;
};

constexpr qint64 NoeudADeposer = 105;
constexpr qint64 NoeudHistoDepot = 106;
constexpr qint64 NoeudRetours = 107;

// Parents stand before their children. The cast matters for the last id: shifting a plain int by
// 32 is undefined, while the 64-bit shift gives 4294967296 + 21 = 4294967317.
const TNoeudDemo Plan[] = {
    {1, 0, u"Plan de classement"_s, false, {}},
    {10, 1, u"Paie"_s, false, {}},
    {TPartieGedDemo::NoeudBulletins, 10, u"Bulletins de paie"_s, false, {}},
    {TPartieGedDemo::NoeudContrats, 10, u"Contrats de travail"_s, false, {}},
    {TPartieGedDemo::NoeudDsn, 10, u"Déclarations sociales"_s, false, {}},
    {TPartieGedDemo::NoeudEditions, 10, u"Éditions de paie"_s, false, {}},
    {NoeudADeposer, TPartieGedDemo::NoeudDsn, u"DSN à déposer"_s, false, NoeudsGed::DsnADeposer},
    {NoeudHistoDepot, TPartieGedDemo::NoeudDsn, u"Historique des dépôts"_s, false, NoeudsGed::DsnHistoDepot},
    {NoeudRetours, TPartieGedDemo::NoeudDsn, u"Retours DSN"_s, false, NoeudsGed::RetoursCrm},
    {20, 1, u"Divers"_s, true, {}},
    // Node ids are 64-bit in the store.
    {(qint64(1) << 32) + 21, 1, u"Archives"_s, false, {}},
};

// "YYYYMM" as the criterion PERIODE writes it.
QString MoisAnnee(const QString& Periode)
{
    // "202403" gives "03", a slash and "2024", so "03/2024".
    return Periode.mid(4, 2) + u'/' + Periode.left(4);
}

QString EchapperPdf(const QString& Texte)
{
    // Works on a copy because replace changes the string in place. Backslashes go first; done
    // last, they would also double the ones just added before the parentheses.
    QString t = Texte;
    return t.replace(u'\\', u"\\\\"_s).replace(u'(', u"\\("_s).replace(u')', u"\\)"_s);
}

// A one-page PDF showing the lines, with an exact cross-reference table.
QByteArray Pdf(const QStringList& Lignes)
{
    // The text starts at height 800 of an 842-point page and each T* goes down 16, so the third
    // line sits at 768. Nothing wraps or opens a second page; the callers pass three lines.
    QByteArray texte = "BT /F1 12 Tf 50 800 Td 16 TL\n";
    for (const QString& l : Lignes)
        texte += '(' + EchapperPdf(l).toLatin1() + ") Tj T*\n";
    texte += "ET\n";
    // The position in this list is the object number minus one. The references "2 0 R" to "5 0 R"
    // depend on it, so an object inserted in the middle breaks them. The length in object 4 counts
    // the bytes of the text alone, without the stream keywords.
    const QList<QByteArray> objets = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(texte.size()) + " >>\nstream\n" + texte + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> positions;
    // Each offset is taken before its object is appended. The header line is 9 bytes long, so
    // object 1 is recorded at 9.
    for (qsizetype i = 0; i < objets.size(); ++i) {
        positions << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objets.at(i) + "\nendobj\n";
    }
    // Kept now because startxref needs it after the table is written. The table has 6 entries for
    // 5 objects, as entry 0 is the free one, and each entry must be exactly 20 bytes: offset 9
    // becomes "0000000009 00000 n " and a newline.
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype p : positions)
        pdf += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Files the documents of one client file: rows, criteria and files.
class TClasseurDemo
{
public:
    TClasseurDemo(TQELConnexionMySQL& Cnx, const QString& Annuaire, const QString& DossierGed)
        : FDocuments(Cnx, Annuaire, u"GED_DOCUMENT"_s,
                     {u"DAA_ID"_s, u"ADR_CODE"_s, u"KEMOGED_ID"_s, u"DOC_NOM"_s, u"ORIGINE"_s, u"EXO_CODE"_s,
                      u"COL_CODE"_s, u"DATE_CREATION"_s, u"DIFFUSABLE"_s, u"FICHIER"_s}),
          FCriteres(Cnx, Annuaire, u"GED_CRITERE"_s, {u"DAA_ID"_s, u"CODE"_s, u"VALEUR"_s}), FMagasin(DossierGed)
    { }

    // Queues the rows, then writes the file. A failure on disk throws, so Generer does not reach
    // its validation.
    void Classer(const QString& Dossier, qint64 Noeud, const QString& Nom, const QString& Periode,
                 const QList<std::pair<QString, QString>>& Criteres, const QString& Suffixe, const QByteArray& Contenu)
    {
        // The same number links the row, its criteria and the file name, as in "DOS001/1.pdf" for
        // the first document.
        const int id = ++FId;
        const QString relatif = u"%1/%2.%3"_s.arg(Dossier).arg(id).arg(Suffixe);
        // The creation stamp is the period followed by "280900": "202403" gives "202403280900".
        // Day 28 exists in every month.
        FDocuments.Ajouter(
            {id, Dossier, Noeud, Nom, u"PAIE"_s, Periode.left(4), u"C1"_s, QString(Periode + u"280900"_s), 0, relatif});
        for (const auto& [code, valeur] : Criteres)
            FCriteres.Ajouter({id, code, valeur});
        if (!FMagasin.mkpath(Dossier))
            throw EQELException(u"TPartieGedDemo.Generer()"_s,
                                u"Dossier de la GED impossible à créer : %1"_s.arg(FMagasin.filePath(Dossier)));
        // Truncate replaces a file left by an earlier run under the same number, and comparing the
        // count catches a partial write.
        QFile f(FMagasin.filePath(relatif));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Contenu) != Contenu.size())
            throw EQELException(u"TPartieGedDemo.Generer()"_s,
                                u"Écriture impossible : %1"_s.arg(FMagasin.filePath(relatif)));
    }

private:
    TInsertionsDemo FDocuments;
    TInsertionsDemo FCriteres;
    QDir FMagasin;
    int FId = 0;
};

void EcrirePlans(TQELConnexionMySQL& Cnx, const QString& Annuaire)
{
    TInsertionsDemo noeuds(Cnx, Annuaire, u"GED_NOEUD"_s,
                           {u"KEMOGED_ID"_s, u"SOC_CODE"_s, u"PARENT"_s, u"LIBELLE"_s, u"DEFAUT"_s, u"SPECIAL"_s});
    // Firms share node ids, so a node is identified by its id together with SOC_CODE.
    for (const QStringList& cabinet : Cnx.Lignes(u"SELECT code FROM `%1`.SOCIETE ORDER BY code"_s.arg(Annuaire)))
        for (const TNoeudDemo& n : Plan)
            noeuds.Ajouter({n.Id, cabinet.value(0), n.Parent, n.Libelle, n.Defaut ? -1 : 0, n.Special});
}

void ClasserBulletins(TClasseurDemo& Classeur, TQELConnexionMySQL& Cnx, const QString& Paie, const TDossierDemo& D,
                      const QString& Periode)
{
    // At most two payslips, lowest contract ids first. The inner joins drop a payslip whose
    // contract or employee is missing. The code below reads the columns by position.
    const QList<QStringList> bulletins =
        Cnx.Lignes(u"SELECT b.CTT_ID, c.ETAB_ID, s.SAL_MATRICULE, s.SAL_NOM, s.SAL_PRENOM FROM `%1`.BULLETIN b "
                   "JOIN `%1`.CONTRAT c ON c.CTT_ID = b.CTT_ID JOIN `%1`.SALARIE s ON s.SAL_ID = c.SAL_ID "
                   "WHERE b.BUL_PERIODE = %2 ORDER BY b.CTT_ID LIMIT 2"_s.arg(Paie, Cnx.Litteral(Periode)));
    const QString mois = MoisAnnee(Periode);
    for (const QStringList& b : bulletins) {
        const QString nom = u"Bulletin %1 %2 %3"_s.arg(b.value(2), b.value(3), mois);
        Classeur.Classer(D.Code, TPartieGedDemo::NoeudBulletins, nom, Periode,
                         {{NomsGed::CritereTypeDocument, u"BULLETIN"_s},
                          {u"PERIODE"_s, mois},
                          {NomsGed::CritereContratPaie, b.value(0)},
                          {u"ETAB"_s, b.value(1)}},
                         u"pdf"_s,
                         Pdf({D.RaisonSociale, u"Bulletin de paie - période %1"_s.arg(mois),
                              u"Salarié : %1 %2 (matricule %3)"_s.arg(b.value(4), b.value(3), b.value(2))}));
    }
    // The establishment document needs an establishment to name and at least one payslip in the
    // period. The test also guards front() below.
    if (D.Etablissements.empty() || bulletins.isEmpty())
        return;
    const TEtablissementDemo& e = D.Etablissements.front();
    Classeur.Classer(
        D.Code, TPartieGedDemo::NoeudBulletins, u"Bulletins %1 %2"_s.arg(e.Nom, mois), Periode,
        {{NomsGed::CritereTypeDocument, u"BULLETINS ETAB"_s}, {u"PERIODE"_s, mois}, {u"ETAB"_s, QString::number(e.Id)}},
        u"pdf"_s, Pdf({D.RaisonSociale, e.Nom, u"Bulletins de l'établissement - période %1"_s.arg(mois)}));
}

// The return reports of a deposited DSN: the XML reports of the portal
// and the bodies, and a PDF report refused by the body, each published on
// its own day of the period.
void ClasserRetours(TClasseurDemo& Classeur, TQELConnexionMySQL& Cnx, const QString& Paie, const TDossierDemo& D,
                    const QString& Id, const QString& Periode)
{
    // The issuer's SIRET stays empty without an establishment; otherwise it is the 9-digit SIREN
    // followed by the 5-digit NIC.
    TDsnRetourDemo dsn{Id, Periode, D.Siren, QString(), {}};
    if (!D.Etablissements.empty())
        dsn.SiretEmetteur = D.Siren + D.Etablissements.front().Nic;
    for (const QStringList& s : Cnx.Lignes(
             u"SELECT s.SAL_NIR, s.SAL_NOM, s.SAL_PRENOM, s.SAL_MATRICULE, c.CTT_ID, c.CTT_DATE_ENTREE "
             "FROM `%1`.SALARIE s JOIN `%1`.CONTRAT c ON c.SAL_ID = s.SAL_ID ORDER BY c.CTT_ID LIMIT 2"_s.arg(Paie))) {
        // Keeps the digits, then the first eight of them, so "2021-03-15 00:00:00" becomes
        // "20210315".
        QString date = s.value(5);
        date.remove(QRegularExpression(u"[^0-9]"_s));
        dsn.Salaries.append({s.value(0), s.value(1), s.value(2), s.value(3), u"CTT%1"_s.arg(s.value(4)), date.left(8)});
    }
    QList<TRetourDemo> retours = TRetoursDsnDemo::Xml(dsn);
    const QString mois = MoisAnnee(Periode);
    retours.append({u"43"_s, u"KO"_s, u"PE-75"_s, QString(),
                    Pdf({D.RaisonSociale, u"Attestation employeur rematérialisée - DSN %1"_s.arg(Id),
                         u"Période %1 : dépôt refusé, attestation à refaire"_s.arg(mois)})});
    int rang = 0;
    for (const TRetourDemo& r : retours) {
        // The day starts at 10 and grows by one per report, which keeps it at two digits without
        // padding. For "202403" the first two stamps are "20240310093000" and "20240311093000".
        const QString date = Periode + u"%1"_s.arg(10 + rang++) + u"093000"_s;
        QList<std::pair<QString, QString>> criteres = {{NomsGed::CritereDsnId, Id},
                                                       {NomsGed::CritereNature, r.Nature},
                                                       {NomsGed::CritereStatut, r.Statut},
                                                       {NomsGed::CritereDatePublication, date},
                                                       {NomsGed::CritereDateProduction, date}};
        if (!r.Caisse.isEmpty())
            criteres.append({NomsGed::CritereCaisseId, r.Caisse});
        if (!r.Delegataire.isEmpty())
            criteres.append({NomsGed::CritereDelegation, r.Delegataire});
        const bool pdf = r.Nature == u"43"_s;
        Classeur.Classer(D.Code, NoeudRetours, u"Retour %1 DSN %2"_s.arg(r.Nature, Id), Periode, criteres,
                         pdf ? u"pdf"_s : u"xml"_s, r.Xml);
    }
}

// The latest DSN of the file: deposited ones (state 120) in the deposit
// history with their return reports, the others waiting to be deposited.
void ClasserDsn(TClasseurDemo& Classeur, TQELConnexionMySQL& Cnx, const QString& Paie, const TDossierDemo& D)
{
    const QList<QStringList> dsn =
        Cnx.Lignes(u"SELECT DSN_ID, DSD_PERIODE, ETAB_ID, DSD_I_ETAT, DSD_NATURE FROM `%1`.DONNEES_ZOVIVIVAZUD_DSN "
                   "WHERE DSN_ID <> 0 ORDER BY DSN_ID DESC LIMIT 3"_s.arg(Paie));
    for (const QStringList& x : dsn) {
        const QString id = x.value(0), periode = x.value(1);
        // States above 120 count as deposited too. An empty or non-numeric state converts to 0 and
        // is filed as waiting.
        const bool deposee = x.value(3).toInt() >= 120;
        // The period becomes a date on the first of the month: "202403" gives "01032024". The
        // multi-argument arg fills the markers in one pass, so a value containing a percent sign
        // is not read as a marker.
        const QByteArray contenu = u"S10.G00.00.001,'QEL Paie'\nS20.G00.05.001,'%1'\nS20.G00.05.005,'01%2'\n"
                                   "S21.G00.06.001,'%3'\nS21.G00.11.001,'%4'\nS90.G00.90.001,'%5'\n"_s
                                       .arg(x.value(4), periode.mid(4, 2) + periode.left(4), D.Siren, x.value(2), id)
                                       .toLatin1();
        Classeur.Classer(
            D.Code, deposee ? NoeudHistoDepot : NoeudADeposer, u"DSN %1 %2"_s.arg(id, periode), periode,
            {{NomsGed::CritereTypeDocument, u"DSN"_s}, {u"PERIODE"_s, MoisAnnee(periode)}, {NomsGed::CritereDsnId, id}},
            u"dsn"_s, contenu);
        if (!deposee)
            continue;
        ClasserRetours(Classeur, Cnx, Paie, D, id, periode);
    }
}

} // namespace

void TPartieGedDemo::Generer(TContexteDemo& C)
{
    TQELConnexionMySQL& cnx = C.Connexion;
    const TOptionsDemo& o = C.Options;
    const QString annuaire = TPartieAnnuaireDemo::NomBase(o);
    // Takes the period before the last: 202401, 202402 and 202403 give 202402. A single period is
    // used itself. The list must not be empty, since back() needs an element.
    const QString periode = C.Periodes.size() >= 2 ? C.Periodes[C.Periodes.size() - 2] : C.Periodes.back();
    TTransactionDemo t(cnx);
    EcrirePlans(cnx, annuaire);
    if (!o.DossierGed.isEmpty()) {
        // Declared in the inner block so that it and its inserters are destroyed before the
        // validation below.
        TClasseurDemo classeur(cnx, annuaire, o.DossierGed);
        for (const TDossierDemo& d : C.Dossiers) {
            if (!d.AvecPaie)
                continue;
            const QString paie = (o.Prefixe + TInstallationBases::NomBaseDossier(d.Code)).toLower();
            ClasserBulletins(classeur, cnx, paie, d, periode);
            ClasserDsn(classeur, cnx, paie, d);
        }
    }
    t.Valider();
}
