/*
 * Fills the merge tables of three documents for a departing employee: the work certificate, the
 * final settlement and a letter about the leave balance. It also chooses which certificate
 * applies. Each method works from its arguments alone: it takes identity and address from the
 * employee's record, reads the payslip's lines or the signatory from the client file's database,
 * and adds code and value pairs to the table it is given. Dates arrive year first and are turned
 * into the French form by shared helpers.
 */
#include "payroll/payslips/edition/DocumentsSortie.h"

#include "console/serveur/QELPaieDatabase.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELException.h"
#include "foundation/text/MontantEnLettres.h"
#include "payroll/payslips/contrats/EditionVEQ.h"

#include <QDate>
#include <QSet>

#include <memory>

namespace {

// The placeholder takes the name of the method that throws.
const QString Source = QStringLiteral("TDocumentsSortie.%1()");

QDate Jour(const QString& AAAAMMJJ)
{
    // Cutting to eight characters drops a time written after the date. A text that is no real date
    // gives an invalid QDate, which callers test or let print as empty.
    return QDate::fromString(AAAAMMJJ.left(8), QStringLiteral("yyyyMMdd"));
}

// An invalid date gives an empty text.
QString Francais(const QDate& D)
{
    return D.toString(QStringLiteral("dd/MM/yyyy"));
}

// The signatory of the establishment (its first row): name, quality,
// complement.
QStringList Signataire(TQELPaieDossier& Dossier, int EtabId)
{
    // The query sets no order, so with several signatories the database decides which row comes
    // first.
    const auto q = Dossier.CreerQuery(
        QStringLiteral("SELECT SIGN_NOM_PRENOM, SIGN_QUALITE, SIGN_CPLT_QUALITE FROM SIGNATAIRE WHERE ETAB_ID = :ETAB"),
        {{QStringLiteral("ETAB"), EtabId}});
    // Three texts are returned even without a row, because callers read the items by index without
    // testing the size.
    if (q->IsEmpty())
        return {QString(), QString(), QString()};
    q->First();
    return {q->FieldByName(QStringLiteral("SIGN_NOM_PRENOM"))->AsString(),
            q->FieldByName(QStringLiteral("SIGN_QUALITE"))->AsString(),
            q->FieldByName(QStringLiteral("SIGN_CPLT_QUALITE"))->AsString()};
}

// The codes shared by the certificate and the settlement. The letter names its fields differently
// and fills them itself.
void Salarie(TTableFusion& T, const TFicheSortie& F)
{
    T.AjouterCodeTexte(QStringLiteral("SAL_PRENOM"), F.SalPrenom);
    T.AjouterCodeTexte(QStringLiteral("SAL_NOM"), F.SalNomNaissance);
    T.AjouterCodeTexte(QStringLiteral("SAL_ADRESSE"), F.SalAdresse);
    T.AjouterCodeTexte(QStringLiteral("SAL_COMMUNE"), F.SalVille);
    T.AjouterCodeTexte(QStringLiteral("SAL_CP"), F.SalCodePostal);
    T.AjouterCodeTexte(QStringLiteral("ETAB_RAISON_SOCIAL"), F.EtabLibelle);
    T.AjouterCodeTexte(QStringLiteral("ETAB_ADRESSE"), F.EtabAdresse);
    T.AjouterCodeTexte(QStringLiteral("ETAB_CP"), F.EtabCodePostal);
    T.AjouterCodeTexte(QStringLiteral("ETAB_COMMUNE"), F.EtabVille);
}

} // namespace

QString TDocumentsSortie::DateAffichage(const QString& AAAAMMJJ)
{
    const QDate d = Jour(AAAAMMJJ);
    // A text that is not a real date comes back unchanged: "20240331" gives "31/03/2024", while
    // "20240231" prints as it stands.
    return d.isValid() ? Francais(d) : AAAAMMJJ;
}

TTMonCMT TDocumentsSortie::TypeCertificatTravail(TQELPaieDossier& Dossier, const QString& MotifFin, int BulId)
{
    // These end reasons settle the answer whatever cover the employee had, so the database is not
    // asked.
    if (MotifFin == u"088" || MotifFin == u"035" || MotifFin == u"037")
        return TTMonCMT::CertificatTravailSansPorta;
    // Goes from the payslip's lines to the contract's adhesion lines, then to the adhesions, so an
    // adhesion counts only if it produced a line on this very payslip. DISTINCT returns each type
    // once.
    const auto q = Dossier.CreerQuery(
        QStringLiteral(
            "SELECT DISTINCT ADH.ADH_I_TYPE_OPS FROM ADHESION ADH INNER JOIN ADHESION_LIGNE AL ON AL.ADH_ID = "
            "ADH.ADH_ID INNER JOIN CONTRAT_ADHESION_LIGNE CAL ON CAL.AL_ID = AL.AL_ID INNER JOIN "
            "LIGNE_BULLETIN LB ON LB.AFF_ID = CAL.CAL_ID AND LB.BUL_ID = :BUL"),
        {{QStringLiteral("BUL"), BulId}});
    // No adhesion on the payslip gives the same certificate as the end reasons above.
    if (q->IsEmpty())
        return TTMonCMT::CertificatTravailSansPorta;
    bool prevoyance = false, mutuelle = false;
    // All rows are read before choosing, since the answer depends on whether types 1 and 4 occur
    // together or alone.
    for (q->First(); !q->Eof(); q->Next()) {
        const int type = q->FieldByName(QStringLiteral("ADH_I_TYPE_OPS"))->AsInteger();
        prevoyance = prevoyance || type == 1;
        mutuelle = mutuelle || type == 4;
    }
    if (mutuelle && !prevoyance)
        return TTMonCMT::CertificatTravailMutu;
    if (prevoyance && !mutuelle)
        return TTMonCMT::CertificatTravailPrevo;
    // Reached when both types are present, and also when the rows hold neither of them.
    return TTMonCMT::CertificatTravail;
}

// Gives each certificate its number; the general certificate falls under the default, 0.
int TDocumentsSortie::NumeroCertificat(TTMonCMT Type)
{
    switch (Type) {
    case TTMonCMT::CertificatTravailSansPorta: return 1;
    case TTMonCMT::CertificatTravailPrevo: return 2;
    case TTMonCMT::CertificatTravailMutu: return 3;
    default: return 0;
    }
}

void TDocumentsSortie::RemplirCertificatTravail(TTableFusion& Table, TQELPaieDossier& Dossier,
                                                const TFicheSortie& Fiche)
{
    const QStringList signataire = Signataire(Dossier, Fiche.EtabId);
    Table.AjouterCodeTexte(QStringLiteral("SIGN_NOM_PRENOM"), signataire[0]);
    Table.AjouterCodeTexte(QStringLiteral("SIGN_QUALITE"), signataire[1]);
    Salarie(Table, Fiche);
    Table.AjouterCodeTexte(QStringLiteral("LIBELLE_CONTRAT"), Fiche.LibelleEmploi);
    // A missing date leaves its code out of the table altogether instead of adding an empty value.
    if (!Fiche.DateEntree.isEmpty())
        Table.AjouterCodeTexte(QStringLiteral("DATE_DEBUT_CONTRAT"), DateAffichage(Fiche.DateEntree));
    if (!Fiche.DateSortie.isEmpty())
        Table.AjouterCodeTexte(QStringLiteral("DATE_FIN_CONTRAT"), DateAffichage(Fiche.DateSortie));
}

void TDocumentsSortie::RemplirSoldeToutCompte(TTableFusion& Table, TQELPaieDossier& Dossier, const TFicheSortie& Fiche,
                                              int BulId, const QString& RubriquesFamille)
{
    Salarie(Table, Fiche);
    if (!Fiche.DateSortie.isEmpty())
        Table.AjouterCodeTexte(QStringLiteral("DATE_FIN_CONTRAT"), DateAffichage(Fiche.DateSortie));
    // Read from a list separated by semicolons: "9000; 9001;abc" keeps 9000 and 9001. Spaces are
    // trimmed, and entries that are not whole numbers are passed over without an error.
    QSet<int> famille;
    for (const QString& r : RubriquesFamille.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = r.trimmed().toInt(&ok);
        if (ok)
            famille.insert(n);
    }
    // The order by rubric, then by line, fixes the numbering of the printed details.
    const auto q =
        Dossier.CreerQuery(QStringLiteral("SELECT BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3, LB_R_MT_7 FROM "
                                          "LIGNE_BULLETIN WHERE BUL_ID = :BUL ORDER BY BUL_ID, RUB_ID, LB_ID"),
                           {{QStringLiteral("BUL"), BulId}});
    // Counts the lines really printed, so their numbers have no gaps. After three lines the last
    // loop blanks numbers 4 to 12; after twelve or more it does nothing.
    int j = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const int rubrique = q->FieldByName(QStringLiteral("RUB_ID"))->AsInteger();
        const Currency montant = q->FieldByName(QStringLiteral("LB_R_MT_3"))->AsCurrency();
        // The total is amount 7 of this line, not a sum of the details. The loop goes on
        // afterwards, so the line is still tested as a detail.
        if (rubrique == 9950) {
            const Currency net = q->FieldByName(QStringLiteral("LB_R_MT_7"))->AsCurrency();
            Table.AjouterCodeMontant(QStringLiteral("SOMME_X"), net);
            Table.AjouterCodeTexte(QStringLiteral("SOMME_X_LETTRE"),
                                   MontantEnLettres(QStringLiteral("Euros"), QStringLiteral("Cents"), net));
        }
        // Leaves out rubrics outside the family, lines with no amount, and rubric 19 even when the
        // family lists it.
        if (!famille.contains(rubrique) || montant == Currency{} || rubrique == 19)
            continue;
        ++j;
        Table.AjouterCodeTexte(QStringLiteral("DETAIL_NET_%1").arg(j),
                               q->FieldByName(QStringLiteral("LB_LIBELLE"))->AsString());
        Table.AjouterCodeTexte(QStringLiteral("MONTANT_NET_%1").arg(j), CurrToStr(montant));
    }
    // A model names at least twelve lines: those left print blank.
    for (++j; j <= 12; ++j) {
        Table.AjouterCodeTexte(QStringLiteral("DETAIL_NET_%1").arg(j), QString());
        Table.AjouterCodeTexte(QStringLiteral("MONTANT_NET_%1").arg(j), QString());
    }
}

QString TDocumentsSortie::JourBascule(int Mois, const QString& FinPeriode)
{
    const QDate fin = Jour(FinPeriode);
    // Checked before any calculation: a month outside 1 to 12 or an unreadable period end would
    // give no valid date to print.
    if (Mois < 1 || Mois > 12 || !fin.isValid())
        throw EQELException(Source.arg(QStringLiteral("JourBascule")),
                            QStringLiteral("Mois de bascule des congés invalide (ligne 9008) : %1").arg(Mois));
    // A month earlier than the period's last month falls in the next year; the same or a later
    // month stays in the current one. For a period ending 31/03/2024, month 6 gives 31/05/2024 and
    // month 1 gives 31/12/2024. Going back one day from the first handles the length of the
    // previous month.
    const int annee = Mois < fin.month() ? fin.year() + 1 : fin.year();
    return Francais(QDate(annee, Mois, 1).addDays(-1));
}

void TDocumentsSortie::RemplirCourrierReprise(TTableFusion& Table, TQELPaieDossier& Dossier, const TFicheSortie& Fiche,
                                              int BulId, const QString& FinPeriode, const QString& EvtsDateFin)
{
    const QStringList signataire = Signataire(Dossier, Fiche.EtabId);
    const auto q =
        Dossier.CreerQuery(QStringLiteral("SELECT RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_7 FROM LIGNE_BULLETIN "
                                          "WHERE BUL_ID = :BUL AND RUB_ID IN (9953, 9963, 9008)"),
                           {{QStringLiteral("BUL"), BulId}});
    Currency solde;
    QString bascule;
    for (q->First(); !q->Eof(); q->Next()) {
        const auto mt = [&q](int K) { return q->FieldByName(QStringLiteral("LB_R_MT_%1").arg(K))->AsCurrency(); };
        const int rubrique = q->FieldByName(QStringLiteral("RUB_ID"))->AsInteger();
        // A line without its month (0) gives no date, as a payslip without the line.
        if (rubrique == 9008 && mt(7) != Currency{})
            bascule = JourBascule(int(mt(7).Valeur / 10000), FinPeriode);
        else
            solde = solde + (mt(1) - mt(2));
    }
    // Not tested here: an invalid date leaves DATE_COURRIER and DATE_REPORT empty, unless a
    // changeover month was found, in which case JourBascule has already thrown.
    const QDate fin = Jour(FinPeriode);
    Table.AjouterCodeTexte(QStringLiteral("RAISON_SOCIALE"), Fiche.EtabLibelle);
    Table.AjouterCodeTexte(QStringLiteral("ADRESSE_1"), Fiche.EtabAdresse);
    Table.AjouterCodeTexte(QStringLiteral("CODE_POSTAL"), Fiche.EtabCodePostal);
    Table.AjouterCodeTexte(QStringLiteral("COMMUNE"), Fiche.EtabVille);
    Table.AjouterCodeTexte(QStringLiteral("SIRET"), Fiche.EtabSiren + u' ' + Fiche.EtabNic);
    Table.AjouterCodeTexte(QStringLiteral("APE"), Fiche.EtabApe);
    Table.AjouterCodeTexte(QStringLiteral("CONV_COL_CODE"), Fiche.ConvCol);
    Table.AjouterCodeTexte(QStringLiteral("LOCALITE"), Fiche.EtabVille);
    Table.AjouterCodeTexte(QStringLiteral("DATE_COURRIER"), Francais(fin));
    // Any title other than "01", an empty one included, prints as "Madame".
    Table.AjouterCodeTexte(QStringLiteral("SAL_CIVILITE"),
                           Fiche.SalTitre == u"01" ? QStringLiteral("Monsieur") : QStringLiteral("Madame"));
    Table.AjouterCodeTexte(QStringLiteral("SAL_PRENOM"), Fiche.SalPrenom);
    Table.AjouterCodeTexte(QStringLiteral("SAL_NOM"), Fiche.SalNomNaissance);
    Table.AjouterCodeTexte(QStringLiteral("SAL_ADRESSE"), Fiche.SalAdresse);
    Table.AjouterCodeTexte(QStringLiteral("SAL_VILLE"), Fiche.SalVille);
    Table.AjouterCodeMontant(QStringLiteral("SAL_SOLDE_CP"), solde);
    Table.AjouterCodeTexte(QStringLiteral("JOUR_BASCULE_M1"), bascule);
    // Fifteen months on, then the next day. Adding months stops at the end of a shorter month:
    // 31/03/2024 gives 30/06/2025, then 01/07/2025.
    Table.AjouterCodeTexte(QStringLiteral("DATE_REPORT"), Francais(fin.addMonths(15).addDays(1)));
    Table.AjouterCodeTexte(QStringLiteral("EVTS_DATE_FIN"), DateAffichage(EvtsDateFin));
    Table.AjouterCodeTexte(QStringLiteral("NOM_PRENOM_SIGNATAIRE"), signataire[0]);
    Table.AjouterCodeTexte(QStringLiteral("QUALITE_SIGNATAIRE"), signataire[1]);
    Table.AjouterCodeTexte(QStringLiteral("COMPLEMENT_QUALITE_SIGNATAIRE"), signataire[2]);
}
