/*
 * Gathers the transfers to pay from the payroll base and, once they are filed, records their date
 * on the payslips. The ticked employees become bound parameters of one query, whose rows are
 * copied into a memory table that GenererFichierETEBAC later reads in order. The payslip ids
 * carried in that table come back through the files' results to MarquerDateVirement, which
 * therefore has to run after the files are made. The two presence checks are separate counts on
 * the same base. Nothing is kept between calls: what the methods share passes through their
 * arguments.
 */
#include "payroll/payslips/virements/ETEBAC.h"

#include "console/serveur/QELPaieDatabase.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELException.h"
#include "foundation/text/QELChaine.h"

#include <QStringList>

#include <utility>

namespace {

QString Source(const char* Methode)
{
    return QStringLiteral("TETEBAC.") + QLatin1String(Methode) + QStringLiteral("()");
}

// The ids of the ticked employees, as bound values :S0, :S1...
QStringList Selectionnes(TQELMemTable& KbmSal, TParametresSQL& Params)
{
    // Walks the dialog's table with its own cursor, which is left at the end afterwards.
    QStringList noms;
    TField* id = KbmSal.FieldByName(QStringLiteral("SAL_ID"));
    TField* sel = KbmSal.FieldByName(QStringLiteral("SAL_B_SEL"));
    for (KbmSal.First(); !KbmSal.Eof(); KbmSal.Next()) {
        if (sel->AsInteger() != 1)
            continue;
        // Numbered by the ids kept so far, not by row: with the first and third rows ticked, the
        // result is ":S0" and ":S1". The parameter is stored without the colon, the placeholder
        // with it, and both are added together so that the two lists stay in step.
        const QString nom = QStringLiteral("S") + QString::number(noms.size());
        Params.append({nom, id->AsInteger()});
        noms << u':' + nom;
    }
    return noms;
}

// The stored amount (four decimals, as text so that it is read exactly).
Currency LireMontant(const QString& Texte, const QString& NomPrenom)
{
    // A conversion failure is turned into a message naming the employee, and it ends the whole
    // build: the employee is not skipped silently.
    try {
        return QELChaine::ConvertirChaineEnCurr(Texte);
    } catch (const std::exception&) {
        throw EQELException(Source("CreerKbmETEBAC"),
                            QStringLiteral("Virement impossible : le montant à virer pour %1 n'est pas un nombre (%2).")
                                .arg(NomPrenom, Texte));
    }
}

} // namespace

std::unique_ptr<TQELMemTable> TETEBAC::NouvelleTable()
{
    auto t = std::make_unique<TQELMemTable>();
    // CreerKbmETEBAC finds the query's column and this one by the same name, so renaming a field
    // here means renaming the alias there too.
    t->AjouterChamp(ftInteger, QStringLiteral("sal_id"));
    t->AjouterChamp(ftInteger, QStringLiteral("bul_id"));
    t->AjouterChamp(ftString, QStringLiteral("sal_nom"), 255);
    t->AjouterChamp(ftString, QStringLiteral("sal_prenom"), 255);
    t->AjouterChamp(ftInteger, QStringLiteral("etab_id"));
    t->AjouterChamp(ftCurrency, QStringLiteral("montant"));
    t->AjouterChamp(ftString, QStringLiteral("etab_libelle"), 255);
    t->AjouterChamp(ftString, QStringLiteral("etab_siret"), 200);
    t->AjouterChamp(ftString, QStringLiteral("sal_iban"), 100);
    t->AjouterChamp(ftString, QStringLiteral("sal_bic"), 100);
    t->Open();
    return t;
}

std::unique_ptr<TQELMemTable> TETEBAC::CreerKbmETEBAC(TQELMemTable& KbmSal, TQELPaieDatabase& Dossier,
                                                      const QString& DateBul, TModeGenerationVirements ModeGen)
{
    TParametresSQL params;
    const QStringList ids = Selectionnes(KbmSal, params);
    // Besides telling the caller that nobody is ticked, this avoids an empty "in ()", which the
    // server would refuse.
    if (ids.isEmpty())
        return nullptr;
    const QString periode = DateBul.left(6);
    QString bulletin, montant, jointure, condition;
    // Both branches fill the same four pieces of the query. The condition has to open with
    // "where", since the common text goes on with "and".
    if (ModeGen == tmgvSalaires) {
        bulletin = QStringLiteral("bulletin.bul_id");
        // Cast to text so that the amount reaches LireMontant as written, without passing through
        // a floating-point number.
        montant = QStringLiteral("cast(lb_r_mt_7 as char)");
        jointure = QStringLiteral("inner join bulletin on bulletin.ctt_id = contrat.ctt_id "
                                  "inner join ligne_bulletin on ligne_bulletin.bul_id = bulletin.bul_id ");
        condition = QStringLiteral("where (bul_date_deb like :DEBUT) and (rub_id = %1) ").arg(RubNetAPayer);
        // A prefix match on the start date: "202403%" takes the payslips starting on any day of
        // March 2024.
        params.append({QStringLiteral("DEBUT"), QString(periode + u'%')});
    } else {
        // An advance recorded for one contract pays on that contract only
        // (it would be paid once per contract of the employee otherwise).
        bulletin = QStringLiteral("0");
        montant = QStringLiteral("vr_valeur");
        jointure = QStringLiteral("inner join valeur_reference on valeur_reference.sal_id = salarie.sal_id "
                                  "and (valeur_reference.ctt_id = contrat.ctt_id or valeur_reference.ctt_id = 0) ");
        condition = QStringLiteral("where (ref_id = %1) and (vr_periode = :PERIODE) ").arg(RefAcompte);
        params.append({QStringLiteral("PERIODE"), periode});
    }
    // The order by establishment is a requirement: the file generator opens a new file whenever
    // the establishment changes, so scattered rows would split one establishment over several
    // files. A null usage name falls back to the birth name like an empty one, and a null IBAN or
    // BIC excludes the row just as an empty one does.
    const QString requete =
        QStringLiteral("select salarie.sal_id, %1 as bul_id, if(sal_nom_usage <> \"\", sal_nom_usage, "
                       "sal_nom_naissance) as sal_nom, sal_prenom, contrat.etab_id, %2 as montant, etab_libelle, "
                       "concat(etab_siren, etab_nic) as etab_siret, sal_iban, sal_bic from salarie "
                       "inner join contrat on salarie.sal_id = contrat.sal_id "
                       "inner join etablissement on etablissement.etab_id = contrat.etab_id %3 %4 "
                       "and (salarie.sal_id in (%5)) and (sal_bic <> \"\") and (sal_iban <> \"\") "
                       "order by contrat.etab_id, sal_nom, sal_prenom, salarie.sal_id, bul_id")
            .arg(bulletin, montant, jointure, condition, ids.join(u','));
    const auto q = Dossier.CreerQuery(requete, params);
    auto table = NouvelleTable();
    // Each column's pair of fields, found once by name rather than for
    // every row.
    const auto paire = [&q, &table](const char* Nom) {
        // Source field first, target second; both pointers are only good while the query and the
        // table live.
        return std::pair{q->FieldByName(QLatin1String(Nom)), table->FieldByName(QLatin1String(Nom))};
    };
    const auto entiers = {paire("sal_id"), paire("bul_id"), paire("etab_id")};
    const auto textes = {paire("sal_nom"),    paire("sal_prenom"), paire("etab_libelle"),
                         paire("etab_siret"), paire("sal_iban"),   paire("sal_bic")};
    TField* const nom = q->FieldByName(QStringLiteral("sal_nom"));
    TField* const prenom = q->FieldByName(QStringLiteral("sal_prenom"));
    TField* const montantLu = q->FieldByName(QStringLiteral("montant"));
    TField* const montantTable = table->FieldByName(QStringLiteral("montant"));
    for (q->First(); !q->Eof(); q->Next()) {
        table->Append();
        for (const auto& [source, cible] : entiers)
            cible->SetAsInteger(source->AsInteger());
        for (const auto& [source, cible] : textes)
            cible->SetAsString(source->AsString());
        // Converted apart from the other texts because it can fail; the name is passed along for
        // the error message.
        montantTable->SetAsCurrency(LireMontant(montantLu->AsString(), nom->AsString() + u' ' + prenom->AsString()));
        table->Post();
    }
    // Back to the first row for the reader. Ticked employees with nothing to pay give an empty
    // table here, not the null returned when nobody is ticked.
    table->First();
    return table;
}

void TETEBAC::MarquerDateVirement(TQELPaieDatabase& Dossier, const QList<int>& Bulletins, const QString& DateVirDSB)
{
    QStringList noms;
    TParametresSQL params{{QStringLiteral("DATE"), DateVirDSB}};
    for (int id : Bulletins) {
        // Id 0 marks a row without a payslip. Ids 12, 0 and 15 give "in (:B0,:B1)", bound to 12
        // and 15; an id given twice still updates its row once.
        if (id == 0)
            continue;
        const QString nom = QStringLiteral("B") + QString::number(noms.size());
        params.append({nom, id});
        noms << u':' + nom;
    }
    // With advances only, no id is left and no statement is sent.
    if (noms.isEmpty())
        return;
    Dossier.ExecuterSQLParametre(
        QStringLiteral("update DONNEES_ZOVIVIVAZUD_BULLETIN set DSB_DATE_BUL_VIREMENT = :DATE where BUL_ID in (%1)")
            .arg(noms.join(u',')),
        params);
}

bool TETEBAC::VerifierPresenceAcomptes(TQELPaieDatabase& BaseDossier, const QString& DatePeriode)
{
    // Counts over the whole base, whatever the employees ticked or their bank details, so a true
    // answer does not promise any row in the transfer table.
    const auto q = BaseDossier.CreerQuery(
        QStringLiteral("select count(*) as NB from valeur_reference where ref_id = %1 and vr_periode = :PERIODE")
            .arg(RefAcompte),
        {{QStringLiteral("PERIODE"), DatePeriode}});
    return q->FieldByName(QStringLiteral("NB"))->AsInteger() > 0;
}

bool TETEBAC::VerifierPresenceBulletins(TQELPaieDatabase& BaseDossier, const QString& DatePeriode)
{
    const auto q =
        BaseDossier.CreerQuery(QStringLiteral("select count(*) as NB from bulletin where bul_date_deb like :DEBUT"),
                               {{QStringLiteral("DEBUT"), QString(DatePeriode + u'%')}});
    // A count without grouping returns one row even when nothing matches, so the field is read
    // without testing for the end.
    return q->FieldByName(QStringLiteral("NB"))->AsInteger() > 0;
}
