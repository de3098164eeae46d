/*
 * Fills the common base and one payroll base with the data that contract documents print. Generer
 * picks the first client file that has payroll and works out the two lower-case base names; Ecrire
 * does the work and can also be called directly on bases already in place. Reference codes go in
 * first, then the contracts are read once into a list ordered by id, and the later steps decide
 * what a contract receives from its position in that list. Writing again relies on REPLACE, on
 * plain updates, on emptying a table before refilling it, or on looking for a row before inserting
 * it.
 */
#include "demo/generateur/PartieContratsDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/PaieDossierDemo.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A CONTRAT row held in memory between the steps. The entry date stays text in year-month-day
// order, which EcrireSalaires relies on when it compares dates.
struct TContrat
{
    int Id = 0;
    int SalId = 0;
    int EtabId = 0;
    QString Nature;
    QString Entree;
};

// REPLACE overwrites a row with the same key, so these lists can be written over an older demo.
// The labels go through fromUtf8 because they hold accents, which a Latin-1 conversion would
// garble.
void EcrireReferences(TQELConnexionMySQL& Cnx, const QString& Commune)
{
    // The payroll part's categories, so that every part names a code alike.
    for (const auto& [Code, Libelle] : CategoriesDemo())
        Cnx.ExecuterParametree(u"REPLACE INTO `%1`.CATEG_EMPLOI (CE_CODE, CE_LIBELLE) VALUES (?, ?)"_s.arg(Commune),
                               {QString::fromLatin1(Code), QString::fromUtf8(Libelle)});
    // EcrireNatures builds Q1 to Q3 from a contract's position and sets PC_CODE to PC1, so a code
    // removed or renamed here would leave contracts without a label.
    const struct
    {
        const char* Code;
        const char* Libelle;
    } qualifications[] = {{"Q1", "Employé qualifié"}, {"Q2", "Technicien supérieur"}, {"Q3", "Responsable d'équipe"}};
    for (const auto& q : qualifications)
        Cnx.ExecuterParametree(
            u"REPLACE INTO `%1`.QUALIFICATION (PC_CODE, QUAL_CODE, QUAL_LIB) VALUES ('PC1', ?, ?)"_s.arg(Commune),
            {QString::fromUtf8(q.Code), QString::fromUtf8(q.Libelle)});
    // EcrireNatures spells out both codes again and alternates them between contracts; the two
    // places must change together.
    const struct
    {
        const char* Code;
        const char* Intitule;
    } conventions[] = {
        {"1517", "Convention collective nationale du Commerce de détail non alimentaire"},
        {"2216", "Convention collective nationale du Commerce de détail et de gros à prédominance alimentaire"},
    };
    for (const auto& c : conventions)
        Cnx.ExecuterParametree(u"REPLACE INTO `%1`.CONV_COL (CC_CODE, CC_MEMO_INTITULE) VALUES (?, ?)"_s.arg(Commune),
                               {QString::fromUtf8(c.Code), QString::fromUtf8(c.Intitule)});
    // The recourse motives of fixed-term contracts, as the DSN lists them.
    const QString segment = u"S21.G00.40.021"_s, type = u"MOTIF_RECOURS"_s;
    // The row is inserted when no row of phase 3 exists for the segment, so one already there
    // keeps its other columns. DC_DATATYPE ties it to the labels below, which carry the same value
    // in LD_DATATYPE.
    if (Cnx.Lignes(u"SELECT 1 FROM `%1`.DSN_CONTROLE WHERE DC_SEGMENT = %2 AND DC_I_PHASE = 3"_s.arg(
                       Commune, Cnx.Litteral(segment)))
            .isEmpty())
        Cnx.ExecuterParametree(
            u"INSERT INTO `%1`.DSN_CONTROLE (DC_SEGMENT, DC_I_PHASE, DC_DATATYPE, DC_NATURE) VALUES (?, 3, ?, 'E')"_s
                .arg(Commune),
            {segment, type});
    // The values 01 to 03 are those EcrireNatures hands out to fixed-term contracts.
    const struct
    {
        const char* Valeur;
        const char* Libelle;
    } motifs[] = {
        {"01", "Remplacement d'un salarié absent"},
        {"02", "Accroissement temporaire de l'Activité de l'entreprise"},
        {"03", "Emplois à caractère saisonnier"},
    };
    for (const auto& m : motifs)
        Cnx.ExecuterParametree(
            u"REPLACE INTO `%1`.LISTE_DSN (LD_DATATYPE, LD_I_PHASE, LD_VALEUR, LD_LIB) VALUES (?, 3, ?, ?)"_s.arg(
                Commune),
            {type, QString::fromUtf8(m.Valeur), QString::fromUtf8(m.Libelle)});
}

// The order by id keeps a contract at the same position from one run to the next, which matters
// because natures, salaries and hours are all chosen by index.
QList<TContrat> Contrats(TQELConnexionMySQL& Cnx, const QString& Paie)
{
    QList<TContrat> r;
    for (const QStringList& l : Cnx.Lignes(
             u"SELECT CTT_ID, SAL_ID, ETAB_ID, CTT_NATURE_CONTRAT, CTT_DATE_ENTREE FROM `%1`.CONTRAT ORDER BY CTT_ID"_s
                 .arg(Paie)))
        r.push_back({l.value(0).toInt(), l.value(1).toInt(), l.value(2).toInt(), l.value(3), l.value(4)});
    return r;
}

// Natures and working times: every kind of model, the last contract of none.
void EcrireNatures(TQELConnexionMySQL& Cnx, const QString& Paie, QList<TContrat>& Contrats)
{
    // Each kind of contract walks through its own list and starts again at the end. The fixed-term
    // lists of times and motives both have three entries, so they advance in step: 10 with 01, 42
    // with 02, 20 with 03.
    const QStringList tempsCdi = {u"10"_s, u"20"_s, u"99"_s, u"41"_s};
    const QStringList tempsCdd = {u"10"_s, u"42"_s, u"20"_s};
    const QStringList motifs = {u"01"_s, u"02"_s, u"03"_s};
    // Two counters, so that contracts of the other kind in between do not make a list skip an
    // entry.
    int cdi = 0, cdd = 0;
    for (int i = 0; i < Contrats.size(); ++i) {
        TContrat& c = Contrats[i];
        // A lone contract keeps its nature, otherwise the demo would have no contract that fits a
        // model.
        if (i == Contrats.size() - 1 && Contrats.size() > 1)
            c.Nature = TPartieContratsDemo::NatureSansModele;
        // Tested after the override above: a last contract that was fixed-term now counts on the
        // other side and gets no motive.
        const bool fixe = c.Nature == u"02"_s;
        const QString temps = fixe ? tempsCdd[cdd % tempsCdd.size()] : tempsCdi[cdi % tempsCdi.size()];
        const QString motif = fixe ? motifs[cdd % motifs.size()] : QString();
        (fixe ? cdd : cdi)++;
        // For the fifth contract, i is 4: category 01, qualification Q2, coefficient 190,
        // agreement 1517 and trial period 2.
        Cnx.ExecuterParametree(
            u"UPDATE `%1`.CONTRAT SET CTT_NATURE_CONTRAT = ?, CTT_MODALITE_EXERCICE = ?, CTT_MOTIF_RECOURS = ?, "
            "CTT_CATEGORIE_QUALIF = ?, CTT_QUALIFICATION = ?, PC_CODE = 'PC1', CTT_COEFF_QUALIF = ?, "
            "CTT_CONV_COL = ?, CTT_I_PERIODE_ESSAI = ? WHERE CTT_ID = ?"_s.arg(Paie),
            {c.Nature, temps, motif, u"0%1"_s.arg(1 + i % 4), u"Q%1"_s.arg(1 + i % 3), QString::number(150 + 10 * i),
             i % 2 == 0 ? u"1517"_s : u"2216"_s, 1 + i % 3, c.Id});
    }
}

// Base salaries: the first contract two monthly rows (the latest counts), the
// second an hourly rate, the third none, the others one monthly row.
void EcrireSalaires(TQELConnexionMySQL& Cnx, const QString& Paie, const QList<TContrat>& Contrats,
                    const QString& DernierePeriode)
{
    // Emptied first, so that a second run does not add the same salaries twice and the third
    // contract really has none.
    Cnx.Executer(u"DELETE FROM `%1`.SALAIRE_DE_BASE"_s.arg(Paie));
    // The row's type comes from the rate's text: exactly "0" gives type 1, a monthly amount, and
    // anything else type 2, an hourly rate. A zero written as "0.00" would be taken for an hourly
    // rate.
    const auto salaire = [&](const TContrat& C, const QString& Date, const QString& Mensuel, const QString& Taux) {
        Cnx.ExecuterParametree(u"INSERT INTO `%1`.SALAIRE_DE_BASE (CTT_ID, SDB_DATE_DEB, SDB_DATE_PERIODE, SDB_I_TYPE, "
                               "SDB_R_MT_SAL, SDB_R_TX_SAL) VALUES (?, ?, ?, ?, ?, ?)"_s.arg(Paie),
                               {C.Id, Date, Date, Taux == u"0"_s ? 1 : 2, Mensuel, Taux});
    };
    for (int i = 0; i < Contrats.size(); ++i) {
        const TContrat& c = Contrats[i];
        // Year-month-day texts sort like dates, so this is the later of the entry date and the
        // first day of the last payslip period. With period 202405, an entry on 20240315 gives
        // 20240501 and one on 20240520 stays as it is. A salary is thus not dated before the
        // contract begins.
        const QString recent = std::max(c.Entree, QString(DernierePeriode + u"01"_s));
        switch (i) {
        case 0:
            salaire(c, c.Entree, u"2100.00"_s, u"0"_s);
            salaire(c, recent, u"2150.50"_s, u"0"_s);
            break;
        case 1: salaire(c, recent, u"0"_s, u"12.5000"_s); break;
        case 2: break;
        // The fourth contract, i = 3, gets 1800 + 111.75 = 1911.75.
        default: salaire(c, recent, QString::number(1800 + 37.25 * i, 'f', 2), u"0"_s); break;
        }
    }
}

// The establishments' week (35 h), and the first contract's own with half hours (37.5 h).
void EcrireHoraires(TQELConnexionMySQL& Cnx, const QString& Paie, const QList<TContrat>& Contrats)
{
    Cnx.Executer(u"DELETE FROM `%1`.HEURES_THEORIQUE"_s.arg(Paie));
    // The daily hours are passed in and not worked out from the times, so a change to one must be
    // carried to the other.
    const auto jour = [&](int Ctt, int Etab, int Jour, const char* Am, const char* AmFin, const char* Pm,
                          const char* PmFin, const char* Heures) {
        Cnx.ExecuterParametree(u"INSERT INTO `%1`.HEURES_THEORIQUE (CTT_ID, ETAB_ID, HTHEO_I_JOUR, HTHEO_HEURE_AM_DEB, "
                               "HTHEO_HEURE_AM_FIN, HTHEO_HEURE_PM_DEB, HTHEO_HEURE_PM_FIN, HTHEO_R_HEURES) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s.arg(Paie),
                               {Ctt, Etab, Jour, QString::fromLatin1(Am), QString::fromLatin1(AmFin),
                                QString::fromLatin1(Pm), QString::fromLatin1(PmFin), QString::fromLatin1(Heures)});
    };
    // Contract id 0 marks a row as the establishment's own. Two halves of 3.5 hours make the 7 of
    // each of the five days.
    for (const QStringList& e : Cnx.Lignes(u"SELECT ETAB_ID FROM `%1`.ETABLISSEMENT ORDER BY ETAB_ID"_s.arg(Paie)))
        for (int j = 1; j <= 5; ++j)
            jour(0, e.value(0).toInt(), j, "0900", "1230", "1400", "1730", "7");
    // Here 3.5 hours in the morning and 4 in the afternoon make 7.5.
    if (!Contrats.isEmpty())
        for (int j = 1; j <= 5; ++j)
            jour(Contrats[0].Id, Contrats[0].EtabId, j, "0830", "1200", "1330", "1730", "7.5");
}

void EcrireIdentites(TQELConnexionMySQL& Cnx, const QString& Paie)
{
    const QStringList civilites = {u"SAS"_s, u"SARL"_s};
    Cnx.ExecuterParametree(u"UPDATE `%1`.ETABLISSEMENT SET ETAB_CIV = IF(MOD(ETAB_ID, 2) = 1, ?, ?)"_s.arg(Paie),
                           {civilites[0], civilites[1]});
    // ELT counts from 1, hence the added 1: employee 5 has remainder 1 and gets the second town.
    // Values depend on the id alone, so they come out the same each time.
    Cnx.ExecuterParametree(u"UPDATE `%1`.SALARIE SET SAL_TITRE = IF(MOD(SAL_ID, 2) = 1, '01', '02'), "
                           "SAL_LIEU_NAISSANCE = ELT(1 + MOD(SAL_ID, 4), ?, ?, ?, ?)"_s.arg(Paie),
                           {u"Lyon"_s, u"Saint-Étienne"_s, u"Bordeaux"_s, u"Nantes"_s});
}

// The bodies' kinds the contract prints: provident insurance as the
// contract's option, URSSAF with its address, and a second URSSAF-type body
// for the first contract.
void EcrireAdhesions(TQELConnexionMySQL& Cnx, const QString& Paie, const QList<TContrat>& Contrats)
{
    // Adding 0 makes MySQL compare the type as a number, so '9' and '09' both match.
    Cnx.Executer(u"UPDATE `%1`.ADHESION a JOIN `%1`.ORGANISME o ON o.ORG_ID = a.ORG_ID SET a.ADH_I_TYPE_OPS = 1 "
                 "WHERE o.ORG_TYPE + 0 = 9"_s.arg(Paie));
    Cnx.Executer(u"UPDATE `%1`.ORGANISME SET ORG_ADRESSE_1 = '3 rue Franklin', ORG_ADRESSE_2 = 'CS 40001', "
                 "ORG_VILLE = 'Montreuil' WHERE ORG_TYPE + 0 = 14"_s.arg(Paie));
    // Once: a demo brought up to date keeps the body it already has.
    if (Contrats.isEmpty()
        || !Cnx.Lignes(u"SELECT 1 FROM `%1`.ORGANISME WHERE ORG_CODE = 'M069'"_s.arg(Paie)).isEmpty())
        return;
    Cnx.Executer(u"INSERT INTO `%1`.ORGANISME (ORG_TYPE, ORG_CODE, ORG_LIBELLE, ORG_ADRESSE_1, ORG_CODE_POSTAL, "
                 "ORG_VILLE) VALUES ('14', 'M069', 'MSA Ain-Rhône', '35 rue du Plat', '69002', 'Lyon')"_s.arg(Paie));
    // LAST_INSERT_ID holds the connection's latest generated id, so it must be read before the
    // membership is inserted, which replaces it.
    const QString org = Cnx.Lignes(u"SELECT LAST_INSERT_ID()"_s).value(0).value(0);
    Cnx.ExecuterParametree(u"INSERT INTO `%1`.ADHESION (ORG_ID, ADH_LIBELLE, ADH_REFERENCE_CONTRAT, ADH_I_TYPE_OPS) "
                           "VALUES (?, 'MSA salariés agricoles', 'MSA-0427', 0)"_s.arg(Paie),
                           {org.toInt()});
    const QString adh = Cnx.Lignes(u"SELECT LAST_INSERT_ID()"_s).value(0).value(0);
    Cnx.ExecuterParametree(u"INSERT INTO `%1`.AFFILIATION (ADH_ID, CTT_ID) VALUES (?, ?)"_s.arg(Paie),
                           {adh.toInt(), Contrats[0].Id});
}

} // namespace

void TPartieContratsDemo::Generer(TContexteDemo& C)
{
    const TOptionsDemo& o = C.Options;
    // The files after the first one with payroll are left alone, and without such a file nothing
    // is written.
    const auto premier =
        std::find_if(C.Dossiers.begin(), C.Dossiers.end(), [](const TDossierDemo& d) { return d.AvecPaie; });
    if (premier != C.Dossiers.end())
        Ecrire(C.Connexion, (o.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower(),
               (o.Prefixe + TInstallationBases::NomBaseDossier(premier->Code)).toLower());
}

void TPartieContratsDemo::Ecrire(TQELConnexionMySQL& Cnx, const QString& Commune, const QString& Paie)
{
    EcrireReferences(Cnx, Commune);
    QList<TContrat> contrats = Contrats(Cnx, Paie);
    EcrireNatures(Cnx, Paie, contrats);
    // The latest payslip period; EcrireSalaires dates the current salaries from its first day.
    const QString derniere = Cnx.Lignes(u"SELECT MAX(BUL_PERIODE) FROM `%1`.BULLETIN"_s.arg(Paie)).value(0).value(0);
    EcrireSalaires(Cnx, Paie, contrats, derniere);
    EcrireHoraires(Cnx, Paie, contrats);
    EcrireIdentites(Cnx, Paie);
    EcrireAdhesions(Cnx, Paie, contrats);
}
