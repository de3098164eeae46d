/*
 * Builds the DSN side of the demo's client files. Generer goes through the files that have payroll
 * and fall within the DSN limit, installs a DSN base for each, and for the first file also writes
 * tracking rows through EcrirePaie and recounts the progress counters in the same transaction.
 * Paiements then looks up monthly declaration ids and attaches the amounts of Versements to them,
 * and TDeclarationsDsnDemo::Construire receives the result. The rows must be written before
 * Recompter and Paiements read them, and the first file needs at least one period.
 */
#include "demo/generateur/PartieDsnDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/DeclarationsDsnDemo.h"
#include "demo/generateur/InsertionsDemo.h"
#include "foundation/checks/NumeroSecu.h"

namespace {

// Puts a two-digit day behind a year-month period: 202402 and 9 give 20240209.
QString Jour(const QString& Periode, int J)
{
    return Periode + QStringLiteral("%1").arg(J, 2, 10, QChar(u'0'));
}

// The highest value of a column, or 0 for an empty table, so that callers adding 1 start at id 1.
// The names go into the SQL as they are and must come from the code.
int Max(TQELConnexionMySQL& Cnx, const QString& Base, const QString& Table, const QString& Colonne)
{
    const QList<QStringList> l =
        Cnx.Lignes(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM `%2`.%3").arg(Colonne, Base, Table));
    return l.isEmpty() ? 0 : l.front().value(0).toInt();
}

// The two new establishments of DOS001 and what goes with them.
void EcrirePaie(TQELConnexionMySQL& Cnx, const QString& Paie, const QString& Commune, const TDossierDemo& D,
                const std::vector<QString>& Periodes)
{
    // The periods are in ascending order with the open one last. Both ends of the list are read
    // without a test, so it must not be empty.
    const QString ouverte = Periodes.back();
    // New ids follow the highest one present, so the rows of earlier parts are not touched. The
    // second establishment must be this id plus 1, because Etablissements numbers its two entries
    // that way and the contracts below refer to them by these variables.
    const int etabSansContrat = Max(Cnx, Paie, QStringLiteral("ETABLISSEMENT"), QStringLiteral("ETAB_ID")) + 1;
    const int etabAgricole = etabSansContrat + 1;
    {
        TInsertionsDemo etab(Cnx, Paie, QStringLiteral("ETABLISSEMENT"),
                             {"ETAB_ID", "ADR_ID", "ETAB_MATRICULE", "ETAB_LIBELLE", "ETAB_NOM", "ETAB_RAISON_SOCIAL",
                              "ETAB_SIREN", "ETAB_NIC", "ETAB_SIRET", "ETAB_B_ENTREPRISE", "ETAB_CODE_POSTAL",
                              "ETAB_VILLE", "ETAB_PAYS"});
        // The SIRET is the company's SIREN followed by the establishment's NIC. The matricule is
        // the id on two digits, so establishment 3 becomes E03.
        for (const TEtablissementDemo& e : TPartieDsnDemo::Etablissements(etabSansContrat))
            etab.Ajouter({e.Id, AdrIdEtablissement(D, false), QStringLiteral("E%1").arg(e.Id, 2, 10, QChar(u'0')),
                          e.Nom, e.Nom, D.RaisonSociale, D.Siren, e.Nic, QString(D.Siren + e.Nic), 0, e.CodePostal,
                          e.Ville, QStringLiteral("FR")});
    }

    // Memberships: a body of type 14 in the file's base, one of type 12
    // only in the common base (the console looks there when the file's
    // base does not know it).
    const int orgAgricole = std::max(Max(Cnx, Paie, QStringLiteral("ORGANISME"), QStringLiteral("ORG_ID")),
                                     Max(Cnx, Commune, QStringLiteral("ORGANISME"), QStringLiteral("ORG_ID")))
        + 1;
    // Both ids lie above the maximum of the two bases together: with maxima 12 and 40 they are 41
    // and 42. The agricultural body's id therefore matches nothing in the file's base, and the
    // lookup has to go on to the common one.
    const int orgGeneral = orgAgricole + 1;
    {
        TInsertionsDemo org(Cnx, Commune, QStringLiteral("ORGANISME"),
                            {"ORG_ID", "ORG_CODE", "ORG_LIBELLE", "ORG_TYPE", "ORG_CODE_POSTAL", "ORG_VILLE"});
        org.Ajouter({orgAgricole, QStringLiteral("MSA51"), QStringLiteral("MSA Marne Ardennes Meuse"),
                     QStringLiteral("12"), QStringLiteral("51100"), QStringLiteral("Reims")});
    }
    {
        TInsertionsDemo org(Cnx, Paie, QStringLiteral("ORGANISME"),
                            {"ORG_ID", "ORG_CODE", "ORG_LIBELLE", "ORG_TYPE", "ORG_CODE_POSTAL", "ORG_VILLE"});
        org.Ajouter({orgGeneral, QStringLiteral("URSSAF18"), QStringLiteral("URSSAF Centre-Val de Loire"),
                     QStringLiteral("14"), QStringLiteral("45000"), QStringLiteral("Orléans")});
    }
    // The first membership is the agricultural one and the next id the general one. Both are
    // linked to the establishment without contracts, whose schemes can thus be known from its
    // memberships alone.
    const int adh = Max(Cnx, Paie, QStringLiteral("ADHESION"), QStringLiteral("ADH_ID")) + 1;
    {
        TInsertionsDemo a(Cnx, Paie, QStringLiteral("ADHESION"),
                          {"ADH_ID", "ADH_LIBELLE", "ADH_REFERENCE_CONTRAT", "ORG_ID"});
        a.Ajouter({adh, QStringLiteral("Régime agricole"), QStringLiteral("MSA-2024-091"), orgAgricole});
        a.Ajouter({adh + 1, QStringLiteral("Régime général"), QStringLiteral("URS-2024-091"), orgGeneral});
        TInsertionsDemo ae(Cnx, Paie, QStringLiteral("ADHESION_ETAB"), {"ADH_ID", "ETAB_ID"});
        ae.Ajouter({adh, etabSansContrat});
        ae.Ajouter({adh + 1, etabSansContrat});
    }

    // Two employees of the agricultural scheme, present in every period.
    const int sal = Max(Cnx, Paie, QStringLiteral("SALARIE"), QStringLiteral("SAL_ID")) + 1;
    const int ctt = Max(Cnx, Paie, QStringLiteral("CONTRAT"), QStringLiteral("CTT_ID")) + 1;
    // Starting on the first day of the first period is what lets the tracking rows below cover
    // each period for both employees.
    const QString entree = Jour(Periodes.front(), 1);
    {
        TInsertionsDemo s(Cnx, Paie, QStringLiteral("SALARIE"),
                          {"SAL_ID", "SAL_MATRICULE", "SAL_NOM", "SAL_NOM_NAISSANCE", "SAL_PRENOM", "SAL_CIVILITE",
                           "SAL_NIR", "SAL_DATE_NAISSANCE"});
        // Their social security numbers carry their key, as declared.
        const auto nir = [](const char* Debut) -> QString {
            // A French social security number is 13 digits followed by a two-digit key. The key is
            // padded with a zero, since a one-digit key would shorten the number to 14.
            const QString n = QString::fromLatin1(Debut);
            return n + QStringLiteral("%1").arg(TNumeroSecu::CalculCleSecu(n), 2, 10, QChar(u'0'));
        };
        s.Ajouter({sal, QStringLiteral("A%1").arg(sal, 5, 10, QChar(u'0')), QStringLiteral("Vigneron"),
                   QStringLiteral("Vigneron"), QStringLiteral("Louis"), QStringLiteral("M."), nir("1780551454012"),
                   QStringLiteral("19780514")});
        s.Ajouter({sal + 1, QStringLiteral("A%1").arg(sal + 1, 5, 10, QChar(u'0')), QStringLiteral("Cépage"),
                   QStringLiteral("Cépage"), QStringLiteral("Margaux"), QStringLiteral("Mme"),
                   nir("2910951108077"), QStringLiteral("19910922")});
        TInsertionsDemo c(Cnx, Paie, QStringLiteral("CONTRAT"),
                          {"CTT_ID", "SAL_ID", "ETAB_ID", "CTT_DATE_ENTREE", "CTT_DATE_SORTIE", "CTT_I_ETAT",
                           "CTT_NATURE_CONTRAT", "CTT_LIBELLE_EMPLOI", "CTT_RISQUE_REGIME_MAL"});
        // Employee and contract advance together, so contract ctt + i belongs to employee sal + i.
        for (int i = 0; i < 2; ++i)
            c.Ajouter({ctt + i, sal + i, etabAgricole, entree, QString(), 0, QStringLiteral("01"),
                       i == 0 ? QStringLiteral("Chef de culture") : QStringLiteral("Ouvrière viticole"),
                       QStringLiteral("300")});
    }
    // Their tracking rows: the closed periods paid, the open one to do.
    {
        // Holds the last id in use and is incremented before each row, unlike sal and ctt, which
        // are already the first free ids.
        int dsb = Max(Cnx, Paie, QStringLiteral("DONNEES_ZOVIVIVAZUD_BULLETIN"), QStringLiteral("DSB_ID"));
        TInsertionsDemo s(Cnx, Paie, QStringLiteral("DONNEES_ZOVIVIVAZUD_BULLETIN"),
                          {"DSB_ID", "DSB_PERIODE", "CTT_ID", "DSB_I_BUL_ETAT", "DSB_PERIODE_REGUL",
                           "DSB_DATE_BUL_VALIDATION", "DSB_DATE_BUL_VIREMENT", "DSB_DATE_BUL_DIFFUSION"});
        for (const QString& p : Periodes)
            for (int i = 0; i < 2; ++i) {
                // A closed period gets state 5, which Recompter counts as calculated because it is
                // at least 4, and its three dates on the 28th, a day that exists in each month.
                // The open period stays at state 0 without dates.
                const bool ferme = p != ouverte;
                const QString fin = ferme ? Jour(p, 28) : QString();
                s.Ajouter({++dsb, p, ctt + i, ferme ? 5 : 0, QString(), fin, fin, fin});
            }
    }

    // A work stoppage of the first contract in the period before the open
    // one (declared and accepted) and a second one in the open period (to
    // be declared); a bootstrap row of the second contract.
    const int evt = Max(Cnx, Paie, QStringLiteral("EVENEMENTS"), QStringLiteral("EVTS_ID")) + 1;
    // With periods 202401 to 202403 this is 202402. When there is a single period it falls back on
    // the open one, and both stoppages then lie in the same month.
    const QString avant = Periodes.size() > 1 ? Periodes[Periodes.size() - 2] : ouverte;
    {
        TInsertionsDemo e(Cnx, Paie, QStringLiteral("EVENEMENTS"),
                          {"EVTS_ID", "CTT_ID", "ET_CODE", "EVTS_DATE_DERNIER_JOUR_TRAVAIL", "EVTS_DATE_FIN",
                           "EVTS_I_ETAT"});
        // The code comes from TDeclarationsDsnDemo so that both sides name the event alike. The
        // first stoppage runs from the 9th to the 20th; the second has no end date yet.
        const QString code = TDeclarationsDsnDemo::CodeEvenementArret();
        e.Ajouter({evt, ctt, code, Jour(avant, 9), Jour(avant, 20), 4});
        e.Ajouter({evt + 1, ctt, code, Jour(ouverte, 14), QString(), 2});
    }
    // Two separate counters: each tracking row takes a new DSD_ID, while a DSN_ID is used up just
    // by rows that have reached state 30.
    int dsd = Max(Cnx, Paie, QStringLiteral("DONNEES_ZOVIVIVAZUD_DSN"), QStringLiteral("DSD_ID"));
    int dsn = Max(Cnx, Paie, QStringLiteral("DONNEES_ZOVIVIVAZUD_DSN"), QStringLiteral("DSN_ID"));
    TInsertionsDemo r(Cnx, Paie, QStringLiteral("DONNEES_ZOVIVIVAZUD_DSN"),
                      {"DSD_ID", "ETAB_ID", "CTT_ID", "EVTS_ID", "DSN_ID", "DSD_I_ETAT", "DSD_PERIODE", "DSD_NATURE",
                       "DSD_CHAMP", "DSD_TYPE", "DSN_LIEE_ID", "DSD_MEMO_COMMENTAIRE", "DSD_DEPOT", "DSD_B_VISUALISEE",
                       "DSD_B_BLOQUER_CALCUL", "DSD_EVT_DECLENCHEUR", "DSD_DERNIER_SIRET_CONNU"});
    // The row's DSN id (0 below state 30).
    const auto ligne = [&](int Etab, int Ctt, int Evt, int Etat, const QString& P, const char* Nature,
                           const char* Champ, const char* Depot, const char* Type = "01", int Liee = 0) {
        // State 10 leaves the id at 0, while 110 and 120 take the next one. Paiements depends on
        // this when it ignores ids of 0.
        const int id = Etat >= 30 ? ++dsn : 0;
        r.Ajouter({++dsd, Etab, Ctt, Evt, id, Etat, P, QString::fromLatin1(Nature), QString::fromLatin1(Champ),
                   QString::fromLatin1(Type), Liee, QString(), QString::fromLatin1(Depot), Etat >= 30 ? -1 : 0, 0,
                   QStringLiteral("00"), QString()});
        return id;
    };
    // The monthly DSN of the closed periods: agricultural scheme only, so
    // the whole scope to the MSA; those of the establishment without
    // contracts split between both schemes. The agricultural one of the
    // month before the open one was refused and replaced by an accepted
    // one; it declared under the previous phase of the norm the month
    // before the first period.
    ligne(etabAgricole, 0, 0, 120, QString::number(Periodes.front().left(4).toInt() - 1) + QStringLiteral("12"),
          "01", "01", "02");
    // The open period is skipped here, so the agricultural establishment has no monthly row for it
    // yet.
    for (const QString& p : Periodes) {
        if (p == ouverte)
            continue;
        if (p == avant && Periodes.size() > 1) {
            // The refused row's id is kept and handed to its replacement as DSN_LIEE_ID, with type
            // 03. Recompter uses that pair to count the two rows as one declaration, so the
            // refused row has to be written first.
            const int refusee = ligne(etabAgricole, 0, 0, 110, p, "01", "01", "02");
            ligne(etabAgricole, 0, 0, 120, p, "01", "01", "02", "03", refusee);
        } else {
            ligne(etabAgricole, 0, 0, 120, p, "01", "01", "02");
        }
        ligne(etabSansContrat, 0, 0, 120, p, "01", "03", "01");
        ligne(etabSansContrat, 0, 0, 120, p, "01", "02", "02");
    }
    // The accepted stoppage gets a DSN id, since 120 is above 30. The two rows after it are at
    // state 10 and keep 0. The event ids must be those inserted above.
    ligne(etabAgricole, ctt, evt, 120, avant, "04", "01", "02");
    ligne(etabAgricole, ctt, evt + 1, 10, ouverte, "04", "01", "02");
    ligne(etabAgricole, ctt + 1, 0, 10, ouverte, "08", "01", "02");
}

} // namespace

// Recounts from the tracking rows instead of adding to the old figures, so it can be run at any
// time and gives the same result for the same rows. One row of AVANCEMENT_DOSSIER is updated per
// period of the given ADR_ID.
void TPartieDsnDemo::Recompter(TQELConnexionMySQL& Cnx, const QString& Superviseur, const QString& Paie, int AdrId)
{
    const QString dsb = QStringLiteral("`%1`.DONNEES_ZOVIVIVAZUD_BULLETIN").arg(Paie);
    const QString dsd = QStringLiteral("`%1`.donnees_zovivivazud_dsn").arg(Paie);
    // MySQL assigns from left to right in such an update, so AD_NB_BUL_A_VIRER takes the total
    // just computed and must stay after it. A refused declaration and its replacement count once
    // on each side: the total leaves out type 03 and the accepted count leaves out state 110. An
    // accepted declaration that another one names in DSN_LIEE_ID is not counted as accepted
    // either.
    Cnx.Executer(
        QStringLiteral(
            "UPDATE `%1`.AVANCEMENT_DOSSIER a SET "
            "AD_I_NB_SAL = (SELECT COUNT(*) FROM %2 WHERE DSB_PERIODE = a.AD_PERIODE AND DSB_PERIODE_REGUL = ''), "
            "AD_NB_BUL_TOTAL = (SELECT COUNT(*) FROM %2 WHERE DSB_PERIODE = a.AD_PERIODE), "
            "AD_NB_BUL_CALCULER = (SELECT COUNT(*) FROM %2 WHERE DSB_PERIODE = a.AD_PERIODE AND DSB_I_BUL_ETAT >= 4), "
            "AD_NB_BUL_VALIDER = (SELECT COUNT(*) FROM %2 WHERE DSB_PERIODE = a.AD_PERIODE AND "
            "DSB_DATE_BUL_VALIDATION <> ''), "
            "AD_NB_BUL_VIRER = (SELECT COUNT(*) FROM %2 WHERE DSB_PERIODE = a.AD_PERIODE AND DSB_DATE_BUL_VIREMENT <> "
            "''), "
            "AD_NB_BUL_A_VIRER = AD_NB_BUL_TOTAL, "
            "AD_NB_DSN_ACCEPTER = (SELECT COUNT(*) FROM %3 WHERE DSD_PERIODE = a.AD_PERIODE AND DSD_I_ETAT = 120 AND "
            "DSN_ID NOT IN (SELECT DSN_LIEE_ID FROM %3)), "
            "AD_NB_DSN_TOTAL = (SELECT COUNT(*) FROM %3 WHERE DSD_PERIODE = a.AD_PERIODE AND DSD_TYPE <> '03') "
            "WHERE a.ADR_ID = %4")
            .arg(Superviseur, dsb, dsd)
            .arg(AdrId));
}

// Each entry gives an organism's index, the calculated amount and the typed one, if any. Typed
// amounts are text with a decimal comma. For rank 0, organism 1 has two entries, the first typed
// as 1300,00 over a calculated 1290.10.
std::vector<TVersementOpsPaieDsn> TPartieDsnDemo::Versements(int Rang)
{
    // A typed amount wins over the calculated one; a fund paid nothing
    // appears in no synthesis. URSSAF's amount is its slip's total.
    if (Rang == 0)
        return {{0, 0, QString()}, {1, 1290.10, QStringLiteral("1300,00")}, {1, 15.40, QString()}, {2, 0, QString()}};
    // Any rank other than 0 ends here. The last entry has a typed amount equal to the calculated
    // one.
    return {{0, 0, QString()}, {1, 1275.00, QString()}, {3, 180.75, QStringLiteral("180,75")}};
}

std::map<qint64, std::vector<TVersementOpsPaieDsn>> TPartieDsnDemo::Paiements(TQELConnexionMySQL& Cnx,
                                                                            const QString& Paie,
                                                                            const std::vector<QString>& Periodes)
{
    // The first monthly DSN of each of the last two periods pays the
    // file's funds.
    std::map<qint64, std::vector<TVersementOpsPaieDsn>> r;
    // Rank 0 is the last period and rank 1 the one before; the second test stops after one turn
    // when there is a single period.
    for (int rang = 0; rang < 2 && rang < static_cast<int>(Periodes.size()); ++rang) {
        const QString& p = Periodes[Periodes.size() - 1 - static_cast<size_t>(rang)];
        // The smallest id above 0 is the first monthly DSN of the period. Rows not yet at state 30
        // carry id 0 and would win the minimum if they were not left out.
        const qint64 id = Cnx.Lignes(QStringLiteral("SELECT COALESCE(MIN(DSN_ID), 0) FROM `%1`.DONNEES_ZOVIVIVAZUD_DSN "
                                                    "WHERE DSN_ID > 0 AND DSD_NATURE = '01' AND DSD_PERIODE = %2")
                                         .arg(Paie, Cnx.Litteral(p)))
                              .value(0)
                              .value(0)
                              .toLongLong();
        // A period without any such declaration gets no entry, where an entry under id 0 would
        // belong to nothing.
        if (id)
            r[id] = Versements(rang);
    }
    return r;
}

// The order carries meaning: EcrirePaie gives the first id to the establishment without contracts
// and the second to the agricultural one.
std::vector<TEtablissementDemo> TPartieDsnDemo::Etablissements(int PremierId)
{
    return {{PremierId, false, QStringLiteral("Dépôt de Vierzon"), QStringLiteral("00091"), QString(),
             QStringLiteral("18100"), QStringLiteral("Vierzon")},
            {PremierId + 1, false, QStringLiteral("Domaine viticole"), QStringLiteral("00092"), QString(),
             QStringLiteral("51100"), QStringLiteral("Reims")}};
}

void TPartieDsnDemo::Generer(TContexteDemo& C)
{
    TQELConnexionMySQL& cnx = C.Connexion;
    const TOptionsDemo& o = C.Options;
    const QString superviseur = (o.Prefixe + TInstallationBases::NomBaseZovivivazud()).toLower();
    const QString commune = (o.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
    for (const TDossierDemo& d : C.Dossiers) {
        // Indexes start at 0, so a limit of 2 covers files 0, 1 and 2, and a negative limit leaves
        // out even the first.
        if (d.Index > o.NbDossiersDsn || !d.AvecPaie)
            continue;
        if (C.Journal)
            C.Journal(QStringLiteral("DSN du dossier %1").arg(d.Code));
        // Making a base ends any transaction: the base first.
        TInstallationBases::InstallerBaseDsn(cnx, o.DossierStructures, d.Code, o.Prefixe);
        const QString paie = (o.Prefixe + TInstallationBases::NomBaseDossier(d.Code)).toLower();
        // The extra establishments, employees and rows belong to the first file alone. EcrirePaie
        // takes new ids each time, so it is meant for a base that has just been filled by the
        // payroll part.
        if (d.Index == 0) {
            TTransactionDemo t(cnx);
            EcrirePaie(cnx, paie, commune, d, C.Periodes);
            Recompter(cnx, superviseur, paie, d.AdrId);
            t.Valider();
        }
        // Paiements reads the tracking rows here, after the transaction above, so that for the
        // first file it sees the new declarations too.
        TDeclarationsDsnDemo::Construire(C, d, Paiements(cnx, paie, C.Periodes));
    }
}
