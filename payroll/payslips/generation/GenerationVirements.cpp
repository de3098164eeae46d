/*
 * Lists the employees a bank can pay for one period and turns the ticked ones into filed SEPA
 * transfer files. ChargerSalaries fills the shared employee table, whose ticks the caller may
 * change; Verifier and Generer then read it, moving its cursor. Generer locks the payslips, writes
 * one ETEBAC file per establishment, converts each to SEPA and files it. Only what was filed is
 * marked as paid, counted and printed, so a failure midway still leaves a coherent partial
 * payment.
 */
#include "payroll/payslips/generation/GenerationVirements.h"

#include "console/serveur/QELPaieDatabase.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELException.h"
#include "payroll/editions/virements/Virements.h"
#include "payroll/payslips/sepa/ParametresSEPA.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <set>

namespace {

const QString Source = QStringLiteral("TFormGenerationVirements.XPBitBtnGenererClick()");

// Matched by position with TParametresSEPA::CodesVariantes: both lists must keep the same order.
const QStringList LibellesVariantes{
    QStringLiteral("SEPA - FR (Pain 001.001.02)"), QStringLiteral("SEPA - FR (Pain 001.001.03)"),
    QStringLiteral("SEPA - DE (Pain 001.002.03)"), QStringLiteral("SEPA - GB (Pain 001.001.02)"),
    QStringLiteral("SEPA - Fonction Publique (Pain 001.001.03)")};

// ":P0,:P1,..." with the values appended to Params.
template <class T>
QString Liste(const QString& Prefixe, const QList<T>& Valeurs, TParametresSQL& Params)
{
    // With prefix E and values 12 and 15, the text is ":E0,:E1" and Params gains E0 = 12 and E1 =
    // 15. An empty list gives an empty text, which "in ()" cannot use, so callers make sure there
    // is a value. The prefix must not produce a name already in Params.
    QStringList noms;
    for (const T& v : Valeurs) {
        const QString nom = Prefixe + QString::number(noms.size());
        Params.append({nom, QVariant::fromValue(v)});
        noms << u':' + nom;
    }
    return noms.join(u',');
}

std::unique_ptr<TQELMemTable> TableSalaries()
{
    auto t = std::make_unique<TQELMemTable>();
    t->AjouterChamp(ftInteger, QStringLiteral("sal_id"));
    t->AjouterChamp(ftInteger, QStringLiteral("etab_id"));
    t->AjouterChamp(ftInteger, QStringLiteral("bul_id"));
    t->AjouterChamp(ftString, QStringLiteral("sal_nom"), 160);
    t->AjouterChamp(ftInteger, QStringLiteral("sal_b_sel"));
    t->AjouterChamp(ftString, QStringLiteral("dsb_date_bul_virement"), 20);
    t->Open();
    return t;
}

} // namespace

TGenerationVirements::TGenerationVirements(TModeGenerationVirements Mode, TQELPaieDossier& Dossier, int Millesime,
                                           int Periode, const QString& EtabNIC)
    : FMode(Mode), FDossier(Dossier), FMillesime(Millesime), FPeriode(Periode), FEtabNIC(EtabNIC),
      FSalaries(TableSalaries())
{ }

TGenerationVirements::~TGenerationVirements() = default;

// Year and month padded to six digits: 2024 and 3 give "202403".
QString TGenerationVirements::TextePeriode() const
{
    return QString::number(FMillesime).rightJustified(4, u'0') + QString::number(FPeriode).rightJustified(2, u'0');
}

// The establishments linked to the bank, in id order. Restreinte keeps only the one whose ETAB_NIC
// is FEtabNIC, and gives an empty list when the bank does not serve it or it does not exist.
QList<qint64> TGenerationVirements::ListeEtablissements(const TypeBanque& Banque, bool Restreinte) const
{
    QList<qint64> etabs;
    const auto q = FDossier.CreerQuery(
        QStringLiteral("select ETAB_ID from BANQUE_ETABLISSEMENT where BQ_CLT_ID = :BQ order by ETAB_ID"),
        {{QStringLiteral("BQ"), QVariant::fromValue(Banque.RelationId)}});
    for (q->First(); !q->Eof(); q->Next())
        etabs << q->FieldByName(QStringLiteral("ETAB_ID"))->AsLargeInt();
    if (!Restreinte)
        return etabs;
    const auto e = FDossier.CreerQuery(QStringLiteral("select ETAB_ID from ETABLISSEMENT where ETAB_NIC = :NIC"),
                                       {{QStringLiteral("NIC"), FEtabNIC}});
    e->First();
    const qint64 console = e->Eof() ? -1 : e->FieldByName(QStringLiteral("ETAB_ID"))->AsLargeInt();
    return etabs.contains(console) ? QList<qint64>{console} : QList<qint64>{};
}

// Rebuilds the employee table from scratch, so a pointer or reference taken from the former one is
// no longer valid. Without a filter only the establishment of FEtabNIC is listed; a filter opens
// the list to all the bank's establishments.
void TGenerationVirements::ChargerSalaries(const TypeBanque& Banque, const QString& ClauseFiltre)
{
    FSalaries = TableSalaries();
    const QList<qint64> etabs = ListeEtablissements(Banque, ClauseFiltre.trimmed().isEmpty());
    // A bank linked to none of the establishments pays nobody.
    if (etabs.isEmpty())
        return;
    TParametresSQL params{{QStringLiteral("PERIODE"), TextePeriode()}};
    // For advances, only contracts holding a RefAcompte value in the period are kept.
    QString acomptes;
    if (FMode == tmgvAcomptes) {
        acomptes = QStringLiteral(" and (CTT_ID in (select CTT_ID from VALEUR_REFERENCE where REF_ID = %1 and "
                                  "VR_PERIODE = :PERIODE)) ")
                       .arg(TETEBAC::RefAcompte);
    }
    // Salaries already carrying a transfer date start unticked, so paying one again takes a
    // deliberate tick. Advances all start ticked.
    const QString coche =
        FMode == tmgvSalaires ? QStringLiteral("if(DSB_DATE_BUL_VIREMENT is null, 1, 0)") : QStringLiteral("1");
    // ClauseFiltre is inserted as it stands after a condition, so it must begin with its own
    // "and". The four texts go through a single arg call, which does not search the inserted texts
    // for place markers: a "%1" in the filter stays as it is.
    const QString sql =
        QStringLiteral("select SAL_ID, ETAB_ID, BUL_ID, concat(SAL_PRENOM, ' ', if(SAL_NOM_USAGE <> '', "
                       "SAL_NOM_USAGE, SAL_NOM_NAISSANCE)) as NOM, %1 as SEL, DSB_DATE_BUL_VIREMENT from SALARIE "
                       "natural join CONTRAT natural join DONNEES_ZOVIVIVAZUD_BULLETIN where DSB_PERIODE = :PERIODE "
                       "and (ETAB_ID in (%2))%3 %4 and (SAL_REGLEMENT = 01) order by NOM, SAL_ID, BUL_ID")
            .arg(coche, Liste(QStringLiteral("E"), etabs, params), acomptes, ClauseFiltre);
    const auto q = FDossier.CreerQuery(sql, params);
    TQELMemTable& t = *FSalaries;
    for (q->First(); !q->Eof(); q->Next()) {
        t.Append();
        t.FieldByName(QStringLiteral("sal_id"))->SetAsInteger(q->FieldByName(QStringLiteral("SAL_ID"))->AsInteger());
        t.FieldByName(QStringLiteral("etab_id"))->SetAsInteger(q->FieldByName(QStringLiteral("ETAB_ID"))->AsInteger());
        t.FieldByName(QStringLiteral("bul_id"))->SetAsInteger(q->FieldByName(QStringLiteral("BUL_ID"))->AsInteger());
        t.FieldByName(QStringLiteral("sal_nom"))->SetAsString(q->FieldByName(QStringLiteral("NOM"))->AsString());
        t.FieldByName(QStringLiteral("sal_b_sel"))->SetAsInteger(q->FieldByName(QStringLiteral("SEL"))->AsInteger());
        t.FieldByName(QStringLiteral("dsb_date_bul_virement"))
            ->SetAsString(q->FieldByName(QStringLiteral("DSB_DATE_BUL_VIREMENT"))->AsString());
        t.Post();
    }
    t.First();
}

// Takes the payment day and label of the bank's first establishment by id, whatever FEtabNIC is.
// Both texts stay empty when the bank has no establishment or its row is not found.
void TGenerationVirements::DateEtLibelleParDefaut(const TypeBanque& Banque, QString& Date, QString& Libelle) const
{
    Date.clear();
    Libelle.clear();
    const QList<qint64> etabs = ListeEtablissements(Banque, false);
    if (etabs.isEmpty())
        return;
    const auto q = FDossier.CreerQuery(
        QStringLiteral("select ETAB_I_JOUR_REGLEMENT, ETAB_LIBELLE_VIREMENT from ETABLISSEMENT where ETAB_ID = :E"),
        {{QStringLiteral("E"), etabs.first()}});
    q->First();
    if (q->Eof())
        return;
    const QDate mois(FMillesime, FPeriode, 1);
    const int jour = q->FieldByName(QStringLiteral("ETAB_I_JOUR_REGLEMENT"))->AsInteger();
    // Day 0 (and a day the month lacks) is the month's last day.
    const int jourPaie = jour <= 0 || jour > mois.daysInMonth() ? mois.daysInMonth() : jour;
    // Day 31 in April 2024 gives "30/04/2024", and day 0 in February 2024 gives "29/02/2024".
    Date = QDate(FMillesime, FPeriode, jourPaie).toString(QStringLiteral("dd/MM/yyyy"));
    Libelle = q->FieldByName(QStringLiteral("ETAB_LIBELLE_VIREMENT"))->AsString();
}

// The pattern checks the shape and QDate the calendar: "1/06/2024" fails the first, "31/02/2024"
// the second. Both give an invalid date, so callers test isValid.
QDate TGenerationVirements::LireDate(const QString& Texte)
{
    static const QRegularExpression motif(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    const QRegularExpressionMatch m = motif.match(Texte);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

// Throws on the first problem found: empty list, no tick, then date. The calling dialog compares
// these messages to decide whether to stay open.
void TGenerationVirements::Verifier(const QString& DateTexte)
{
    TQELMemTable& sal = *FSalaries;
    if (sal.RecordCount() == 0)
        throw EQELException(Source, MessageAucunSalarie);
    bool coche = false;
    for (sal.First(); !sal.Eof() && !coche; sal.Next())
        coche = sal.FieldByName(QStringLiteral("sal_b_sel"))->AsInteger() == 1;
    if (!coche)
        throw EQELException(Source, MessageAucunCoche);
    if (!LireDate(DateTexte).isValid())
        throw EQELException(Source, MessageDate);
}

// Checks, asks for the settings, then pays inside one transactional block. Refused settings return
// a result with a message and no file. Problems found before the file loop throw, whereas a
// failure on one file stops the loop and is told in the result's message.
TResultatVirements TGenerationVirements::Generer(const TypeBanque& Banque, const QString& DateTexte,
                                                 const QString& Libelle, TParametresSEPA& Parametres)
{
    Verifier(DateTexte);
    TQELMemTable& sal = *FSalaries;
    // The payslips ticked and the transfer date each showed.
    std::map<int, QString> montres;
    for (sal.First(); !sal.Eof(); sal.Next())
        if (sal.FieldByName(QStringLiteral("sal_b_sel"))->AsInteger() == 1)
            montres[sal.FieldByName(QStringLiteral("bul_id"))->AsInteger()] =
                sal.FieldByName(QStringLiteral("dsb_date_bul_virement"))->AsString();
    const QDate date = LireDate(DateTexte);

    // The settings before anything is written.
    Parametres.FIbanSwift = Banque.IBAN + QStringLiteral(" - ") + Banque.BIC;
    Parametres.FCheminFicBanque.clear();
    Parametres.FResultTraitement =
        InteractionsSEPA.AfficherParametres ? InteractionsSEPA.AfficherParametres(Parametres) : true;
    TResultatVirements resultat;
    if (!Parametres.FResultTraitement) {
        resultat.Message = MessageAucunFichier;
        return resultat;
    }

    // Day, month and last digit of the year: 5 June 2024 gives "05064".
    const QString dateETEBAC = date.toString(QStringLiteral("ddMM")) + QString::number(date.year() % 10);
    const QString dateBulletin = date.toString(QStringLiteral("yyyyMMdd"));
    // QTemporaryDir deletes the folder and its files when Generer returns, so Classer must have
    // taken what it needs from the file by then.
    QTemporaryDir prive(QDir(DossierTemporaire.isEmpty() ? QDir::tempPath() : DossierTemporaire)
                            .filePath(QStringLiteral("virements-XXXXXX")));
    if (!prive.isValid())
        throw EQELException(
            Source,
            QStringLiteral("Impossible de créer le dossier temporaire des virements : %1").arg(prive.errorString()));
    const QString souche = QDir(prive.path()).filePath(QStringLiteral("Virement") + FDossier.Code());
    std::unique_ptr<TQELMemTable> payes = TETEBAC::NouvelleTable();
    QString echec;

    FDossier.Base()->BlocTransactionnel([&] {
        if (FMode == tmgvSalaires) {
            // Claimed once: the rows locked, their dates as the list showed them.
            TParametresSQL params;
            QList<int> ids;
            for (const auto& [id, _] : montres)
                ids << id;
            const auto q = FDossier.CreerQuery(QStringLiteral("select BUL_ID, DSB_DATE_BUL_VIREMENT from "
                                                              "DONNEES_ZOVIVIVAZUD_BULLETIN where BUL_ID in (%1) for "
                                                              "update")
                                                   .arg(Liste(QStringLiteral("B"), ids, params)),
                                               params);
            // A payslip listed without a date but dated since by another run differs here, and the
            // payment stops before any file is written. The row locks keep the dates unchanged
            // until the transaction ends.
            for (q->First(); !q->Eof(); q->Next())
                if (q->FieldByName(QStringLiteral("DSB_DATE_BUL_VIREMENT"))->AsString()
                    != montres[q->FieldByName(QStringLiteral("BUL_ID"))->AsInteger()])
                    throw EQELException(Source, MessageConcurrence);
        }
        std::unique_ptr<TQELMemTable> table =
            TETEBAC::CreerKbmETEBAC(sal, FDossier, TextePeriode() + QStringLiteral("01"), FMode);
        if (!table)
            throw EQELException(Source, MessageAucunCoche);
        const QList<TFichierETEBAC> fichiers =
            TETEBAC::GenererFichierETEBAC(souche, *table, dateETEBAC, Libelle, Banque);
        // The establishments in file order: file n pays the n-th one.
        QList<int> etabs;
        for (table->First(); !table->Eof(); table->Next()) {
            // Rows of establishments 4, 4 and 7 give the list 4, 7, so fichiers[1] pays
            // establishment 7. This holds only while files and rows follow the same order.
            const int e = table->FieldByName(QStringLiteral("etab_id"))->AsInteger();
            if (!etabs.contains(e))
                etabs << e;
        }
        std::set<int> etabsPayes;
        QList<int> bulletins;
        for (qsizetype i = 0; i < fichiers.size(); ++i) {
            const QString sepa = QString(fichiers[i].Fichier).replace(TETEBAC::Extension, QStringLiteral(".SEPA"));
            try {
                TOptionsSEPA options;
                options.FichierSEPA = sepa;
                options.CodeDossier = FDossier.Code();
                options.SupETEBAC = true;
                const QStringList ecrits =
                    TSEPA::GenerationFichierSEPA(fichiers[i].Fichier, options, Parametres, InteractionsSEPA);
                Parametres.FLibBqe = Banque.Libelle;
                // Nothing written is not a failure: the establishment stays unpaid and the loop
                // goes on to the next file.
                if (ecrits.isEmpty())
                    continue;
                const QString id = Classer ? Classer(sepa, Libelle) : QString();
                // An empty id or "0" means the file was not filed, which is also the case when no
                // Classer is set. The loop stops before this establishment is counted as paid.
                if (id.isEmpty() || id == u"0") {
                    echec = QStringLiteral("le fichier %1 n'a pas été classé").arg(QFileInfo(sepa).fileName());
                    break;
                }
                resultat.FichiersClasses << QFileInfo(sepa).fileName();
                etabsPayes.insert(etabs.value(i));
                bulletins += fichiers[i].Bulletins;
            } catch (const std::exception& e) {
                // Kept rather than rethrown, so that the payslips of files already filed still get
                // their date below.
                echec = QString::fromUtf8(e.what());
                break;
            }
        }
        // Only the payslips of filed files are dated; advances leave the payslip date alone.
        if (FMode == tmgvSalaires)
            TETEBAC::MarquerDateVirement(FDossier, bulletins, dateBulletin);
        for (table->First(); !table->Eof(); table->Next()) {
            if (!etabsPayes.count(table->FieldByName(QStringLiteral("etab_id"))->AsInteger()))
                continue;
            payes->Append();
            // Columns are copied by position, so NouvelleTable must lay them out as CreerKbmETEBAC
            // does.
            for (int c = 0; c < table->FieldCount(); ++c)
                payes->Fields(c)->SetAsVariant(table->Fields(c)->AsVariant());
            payes->Post();
        }
        if (fichiers.isEmpty())
            echec = MessageRienAVirer;
    });

    resultat.NbVirements = payes->RecordCount();
    if (resultat.FichiersClasses.isEmpty()) {
        // Having nothing to transfer gets its own message; otherwise the reason for the failure,
        // if there is one, is added below the general text.
        resultat.Message = echec == MessageRienAVirer ? echec : MessageAucunFichier;
        if (!echec.isEmpty() && echec != MessageRienAVirer)
            resultat.Message += QStringLiteral("\r\n") + echec;
        return resultat;
    }
    if (ImprimerListe) {
        // An empty format counts as the default variant. A code not in the list gives index -1,
        // for which value returns an empty label.
        const qsizetype index = TParametresSEPA::CodesVariantes.indexOf(
            Parametres.FFormatSepa.isEmpty() ? TSEPA::VarianteDefaut : Parametres.FFormatSepa);
        TFormVirements::SetEntete({Parametres.FLibBqe, Parametres.FIbanSwift,
                                   Parametres.FFormatSepa.isEmpty() ? TSEPA::VarianteDefaut : Parametres.FFormatSepa,
                                   LibellesVariantes.value(index)});
        ImprimerListe(*payes);
    }
    // The file names go in last, so a "%1" inside one is not taken for a place marker.
    resultat.Message = QStringLiteral("%1 virement(s) généré(s) et classé(s) dans la GED (%2).")
                           .arg(resultat.NbVirements)
                           .arg(resultat.FichiersClasses.join(QStringLiteral(", ")));
    if (!echec.isEmpty())
        resultat.Message += QStringLiteral("\r\nLes autres salariés n'ont pas été payés : ") + echec;
    return resultat;
}
