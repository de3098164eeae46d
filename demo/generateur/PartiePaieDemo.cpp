/*
 * Builds the demo's payroll bases, and brings bases made by an earlier demo to the same content.
 * Generer installs the common bases, refuses a supervisor that already has progress rows, writes
 * the common rows, then one base for each client file with payroll, and the progress counters
 * last. MettreAJourBases finds the existing payroll bases by their name prefix, changes their
 * structure first, then rewrites the common rows and computes the payslip lines again. Both paths
 * share the writing helpers and the generator's functions, so a rule changed in one place reaches
 * new and old demos alike. Making or altering a table ends a MySQL transaction, so structure work
 * comes before the transaction that writes the rows.
 */
#include "demo/generateur/PartiePaieDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/DeclarationsDsnDemo.h"
#include "demo/generateur/InsertionsDemo.h"
#include "demo/generateur/PaieDossierDemo.h"
#include "demo/generateur/PartieAnnuaireDemo.h"
#include "demo/generateur/PartieGedDemo.h"
#include "foundation/runtime/QELException.h"
#include "foundation/checks/NumeroSecu.h"
#include "foundation/runtime/SysUtils.h"
#include "payroll/slips/regles/CalculBordereauAbstrait.h"

#include <map>
#include <set>

namespace {

// Wraps an amount given in ten-thousandths: 1516700 stands for 151.67 and -10000 for -1. Keeping
// integers up to this point avoids binary rounding of the decimals.
QVariant Mt(qint64 DixMilliemes)
{
    return QVariant::fromValue(TMontant{DixMilliemes});
}

// The rubrics of the payslip lines with their families.
void EcrireRubriques(TQELConnexionMySQL& Cnx, const QString& Base)
{
    TInsertionsDemo rub(Cnx, Base, QStringLiteral("RUBRIQUE"),
                        {"RUB_ID", "RUB_LIB", "RUB_LIB_LONG", "RUB_B_IMPRIMER", "RUB_B_IMPRIMER_GRAS",
                         "RUB_TYPE_CHARGE", "RUB_SAI_TYPE", "RUB_SAI_BASE_SAL", "RUB_SAI_TAUX_SAL",
                         "RUB_MEMO_FORMULE"});
    // Flags go in as -1 for true and 0 for false, and the one label fills both the short and the
    // long column. The values follow the order of the column list above, so a column added there
    // needs its value at the same place here.
    for (const TRubriqueDemo& r : RubriquesDemo())
        rub.Ajouter({r.Id, QString::fromUtf8(r.Libelle), QString::fromUtf8(r.Libelle), r.Imprimer ? -1 : 0,
                     r.Gras ? -1 : 0, QString::fromLatin1(r.TypeCharge), QStringLiteral("T"), QStringLiteral("1"),
                     r.SaisieTauxSal ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("BASE * TAUX")});
    // Collects the distinct values of each family while the rubric links are written, in the order
    // they are first met. Links valued A, B, A for one family end as the single FAMILLE row "A;B".
    std::map<QString, QStringList> valeurs;
    TInsertionsDemo fr(Cnx, Base, QStringLiteral("FAMILLE_RUBRIQUE"), {"RUB_ID", "FAM_CODE", "FR_VALEUR"});
    for (const TFamilleRubriqueDemo& f : FamillesRubriquesDemo()) {
        fr.Ajouter({f.Rub, QString::fromLatin1(f.Famille), QString::fromLatin1(f.Valeur)});
        QStringList& v = valeurs[QString::fromLatin1(f.Famille)];
        if (!v.contains(QString::fromLatin1(f.Valeur)))
            v << QString::fromLatin1(f.Valeur);
    }
    // Comes after the loop because a family's value list is complete only once its last link has
    // been read.
    TInsertionsDemo fam(Cnx, Base, QStringLiteral("FAMILLE"), {"FAM_CODE", "FAM_MEMO_VALEUR"});
    for (const auto& [Code, Valeurs] : valeurs)
        fam.Ajouter({Code, Valeurs.join(u';')});
}

// General variables month by month over the years of the demo: the
// social-security ceiling (1), the reference hours (2), the contract's
// monthly hours (33, which the partial-activity part's agreements override)
// and the deductible CSG, its employee rate second (5080).
void EcrireVariables(TQELConnexionMySQL& Cnx, const QString& Base, const std::vector<QString>& Periodes)
{
    TInsertionsDemo var(
        Cnx, Base, QStringLiteral("VARIABLE"),
        {"VAR_I_CODE", "VAR_I_ANNEE", "VAR_I_MOIS", "VAR_NAT", "VAR_LIB", "VAR_R_BASE_SAL", "VAR_R_TX_SAL"});
    // An invalid QVariant, used for the employee rate of the three variables that have a base and
    // no rate.
    const QVariant nul;
    // Covers whole calendar years, not just the demo's months: periods 202311 to 202402 give the
    // 24 months of 2023 and 2024. Periodes must not be empty, since its first and last entries are
    // read unchecked. MettreAJourCommune relies on this rounding when it passes January and
    // December of the years it found.
    for (int annee = Periodes.front().left(4).toInt(); annee <= Periodes.back().left(4).toInt(); ++annee)
        for (int mois = 1; mois <= 12; ++mois) {
            // The ceiling comes in whole units, so it is scaled by 10000 for Mt; the widening to
            // 64 bits comes before the product, so the product is computed in 64 bits too. It
            // changes with the year, not with the month.
            var.Ajouter({1, annee, mois, QStringLiteral("P"), QStringLiteral("Plafond de la sécurité sociale"),
                         Mt(qint64(PlafondDemo(annee)) * 10000), nul});
            // 1516700 ten-thousandths are 151.67 hours, the same figure that EcrirePaie gives each
            // contract.
            var.Ajouter({2, annee, mois, QStringLiteral("H"), QStringLiteral("Horaire mensuel de référence"),
                         Mt(1516700), nul});
            var.Ajouter({33, annee, mois, QStringLiteral("H"), QStringLiteral("Horaire contractuel mensuel"),
                         Mt(1516700), nul});
            // The base column holds 98.25 and the employee rate column 6.80. This is the one
            // variable of the four that fills both.
            var.Ajouter(
                {5080, annee, mois, QStringLiteral("C"), QStringLiteral("CSG déductible"), Mt(982500), Mt(68000)});
        }
}

// The groupings the charge rates of the paid-leave provision read.
void EcrireRegroupements(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // MettreAJourCommune deletes these three rows by their codes before calling this again, so a
    // grouping added here must be added to its DELETE as well, or an update would insert it a
    // second time.
    TInsertionsDemo reg(Cnx, Base, QStringLiteral("REGROUPEMENT"), {"REG_CODE", "REG_LIB", "REG_MEMO_FORMULE"});
    reg.Ajouter({QStringLiteral("BASE_BRUTE_SS_PERIODE"), QStringLiteral("Base brute de sécurité sociale"),
                 QStringLiteral("F1[2100]")});
    // The two employer ranges meet without overlapping, 2100 to 4899 here and 4900 to 4999 below,
    // so a rubric is not counted in both groupings.
    reg.Ajouter({QStringLiteral("CHARGES_SOCIALES"), QStringLiteral("Charges sociales patronales"),
                 QStringLiteral("F6[2100:4899]")});
    reg.Ajouter({QStringLiteral("CHARGES_FISCALES"), QStringLiteral("Charges fiscales patronales"),
                 QStringLiteral("F6[4900:4999]")});
}

// The job categories the editions filter by.
void EcrireCategories(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // REPLACE overwrites a row with the same unique key, which lets MettreAJourCommune call this
    // without deleting the categories first, unlike the tables it empties before writing.
    for (const auto& [Code, Libelle] : CategoriesDemo())
        Cnx.ExecuterParametree(
            QStringLiteral("REPLACE INTO `%1`.CATEG_EMPLOI (CE_CODE, CE_LIBELLE) VALUES (?, ?)").arg(Base),
            {QString::fromLatin1(Code), QString::fromUtf8(Libelle)});
}

// A payroll base's services and teams.
void EcrireServices(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // Writes explicit ids, because the contracts refer to a service by its SER_ID. A new base gets
    // these rows in EcrirePaie, an older one in MettreAJourFiltres when its table is empty.
    TInsertionsDemo ser(Cnx, Base, QStringLiteral("SERVICE"), {"SER_ID", "SER_CODE_SERV", "SER_CODE_EQUIPE"});
    for (const TServiceDemo& x : ServicesDemo())
        ser.Ajouter({x.Id, QString::fromUtf8(x.Service), QString::fromUtf8(x.Equipe)});
}

// The contribution codes the slip rules can write, each with a label: the
// charges tables name every code of their rows.
void EcrireCodesTypePers(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // These labels are read with fromLatin1, while the accented texts elsewhere are read with
    // fromUtf8. The entries are plain ASCII and must stay so, as an accent would come out as two
    // wrong characters. An entry here does not create a row by itself: it is used when its code is
    // in the set built below.
    static const std::map<int, const char*> libelles = {
        {100, "RG CAS GENERAL"},
        {260, "CSG/CRDS REGIME GENERAL"},
        {332, "FNAL CAS GENERAL"},
        {423, "CONTRIBUTION DIALOGUE SOCIAL"},
        {300, "VRP MULTICARTES"},
        {381, "VRP MULTICARTES PLAFONNE"},
        {451, "CONTRIBUTION SPECIFIQUE"},
        {452, "CONTRIB. SPECIFIQUE PLAF."},
        {668, "REDUCTION GENERALE"},
        {726, "APPRENTIS EXONERATION"},
        {727, "APPRENTIS EXO. REG. LOCAL"},
        {772, "CONTRIBUTIONS ASSURANCE CHOMAGE"},
        {863, "MANDATAIRES SOCIAUX"},
        {900, "VERSEMENT MOBILITE"},
        {901, "VERSEMENT MOBILITE ADDIT."},
        {937, "AGS"},
        {992, "TAXE D'APPRENTISSAGE"},
        {993, "TAXE APPRENT. ALSACE-MOS."},
    };
    // The set drops the repeats, as several rules may write the same code, and gives the rows in
    // ascending order.
    std::set<int> codes;
    for (const TRegleBordereau& r : ReglesBordereau())
        codes.insert(r.CTP);
    // The two rules that cover two codes are listed under their first.
    codes.insert(971);
    // Adding a code that a rule already lists changes nothing, the set holding it once. Of the two
    // codes added by hand, 993 has a label above and 971 takes the general wording.
    codes.insert(993);
    TInsertionsDemo ctp(Cnx, Base, QStringLiteral("CODE_TYPE_PERS"), {"CTP_ID", "CTP_CODE", "CTP_LIBELLE"});
    for (int code : codes) {
        const auto l = libelles.find(code);
        // A code without its own label still gets a row, with a text made from the code, so the
        // charges tables find a name for it.
        ctp.Ajouter({code, TexteCTP(code),
                     l != libelles.end() ? QString::fromLatin1(l->second)
                                         : QStringLiteral("CODE TYPE DE PERSONNEL %1").arg(TexteCTP(code))});
    }
}

// The DSN value lists of the common base: the declaration's nature, type
// and scope, then what the staff register prints of an employee and a
// contract (from its fourth list on).
struct TListeDsnDemo
{
    // Goes to DC_SEGMENT, the identifier under which the control row is found, and the one
    // MettreAJourCommune deletes by.
    const char* Segment;
    // The link between the two tables: the same text is written as DC_DATATYPE in the control row
    // and as LD_DATATYPE in each value row.
    const char* Type;
    // The code and label of each value, in UTF-8. The codes are texts, so their leading zero is
    // kept.
    std::vector<std::pair<const char*, const char*>> Valeurs;
};

// The order of the lists matters, since callers choose them by position. A list for the staff
// register belongs after the first three; one put among those three would shift
// PremiereListeRegistre.
const std::vector<TListeDsnDemo>& ListesDsnDemo()
{
    // Built at the first call and kept for the program's life, so the reference handed out stays
    // valid.
    static const std::vector<TListeDsnDemo> listes = {
        {"S20.G00.05.001",
         "NATURE_DECLARATION",
         {{"01", "DSN mensuelle"},
          {"02", "Signalement Fin du contrat de travail"},
          {"04", "Signalement Arrêt de travail"},
          {"05", "Signalement Reprise suite à arrêt de travail"},
          {"07", "Signalement Fin du contrat de travail unique"},
          {"08", "Signalement amorçage des données variables"}}},
        {"S20.G00.05.002",
         "TYPE_DECLARATION",
         {{"01", "déclaration normale"},
          {"02", "déclaration normale néant"},
          {"03", "déclaration annule et remplace intégral"},
          {"04", "déclaration annule"},
          {"05", "annule et remplace néant"}}},
        {"S20.G00.05.008",
         "CHAMP_DECLARATION",
         {{"01", "déclaration totale"},
          {"02", "déclaration partielle agricole"},
          {"03", "déclaration partielle générale"}}},
        {"S21.G00.30.013",
         "CODE_NATIONALITE",
         {{"01", "française"}, {"02", "ressortissant de l'Union européenne"}, {"03", "hors Union européenne"}}},
        {"S21.G00.40.002",
         "STATUT_CONVENTIONNEL",
         {{"01", "cadre dirigeant"},
          {"02", "autres cadres au sens de la convention collective"},
          {"03", "profession intermédiaire"},
          {"04", "employé administratif d'entreprise, de commerce, agent de service"},
          {"05", "ouvriers qualifiés et non qualifiés y compris ouvriers agricoles"},
          {"06", "agent de la fonction publique d'État"},
          {"07", "agent de la fonction publique hospitalière"},
          {"08", "agent de la fonction publique territoriale"},
          {"09", "militaire"},
          {"10", "stagiaire"}}},
        {"S21.G00.40.007",
         "NATURE_CONTRAT",
         {{"01", "Contrat de travail à durée indéterminée de droit privé"},
          {"02", "Contrat de travail à durée déterminée de droit privé"},
          {"03", "Contrat de mission (contrat de travail temporaire)"},
          {"07", "Contrat de travail à durée indéterminée intermittent"},
          {"08", "Contrat de travail à durée déterminée intermittent"},
          {"09", "Contrat de travail à durée indéterminée de droit public"},
          {"10", "Contrat de travail à durée déterminée de droit public"},
          {"20", "Détachement d'un salarié d'une entreprise étrangère"},
          {"21", "Détachement d'un salarié d'une entreprise française à l'étranger"},
          {"29", "Convention de stage (hors formation professionnelle)"},
          {"32", "Contrat d'appui au projet d'entreprise"},
          {"50", "Nomination dans la fonction publique"},
          {"60", "Contrat d'engagement éducatif"},
          {"70", "Contrat de soutien et d'aide par le travail"},
          {"80", "Mandat social"},
          {"81", "Mandat d'élu"},
          {"82", "Contrat de travail à durée indéterminée de chantier ou d'opération"},
          {"89", "Volontariat de service civique"},
          {"90", "Autre nature de contrat, convention, mandat"},
          {"91", "Contrat d'engagement maritime à durée indéterminée"},
          {"92", "Contrat d'engagement maritime à durée déterminée"},
          {"93", "Ligne de service"}}},
        {"S21.G00.40.014",
         "MODALITE_TEMPS",
         {{"10", "temps plein"},
          {"20", "temps partiel"},
          {"21", "temps partiel thérapeutique"},
          {"99", "salarié non concerné"}}},
    };
    return listes;
}
// Zero-based, so 3 is the nationality list. A new demo writes the seven lists from 0; an update
// deletes and writes again the four from here on and leaves the three declaration lists as they
// are.
constexpr size_t PremiereListeRegistre = 3;

// The lists from the First-th on, at phase 3.
void EcrireListesDsn(TQELConnexionMySQL& Cnx, const QString& Base, size_t Premiere)
{
    // Each of these rubrics is coded: its nature is "E".
    TInsertionsDemo ctrl(Cnx, Base, QStringLiteral("DSN_CONTROLE"),
                         {"DC_SEGMENT", "DC_I_PHASE", "DC_DATATYPE", "DC_NATURE"});
    TInsertionsDemo liste(Cnx, Base, QStringLiteral("LISTE_DSN"), {"LD_DATATYPE", "LD_I_PHASE", "LD_VALEUR", "LD_LIB"});
    // Each list gives one control row and one row for each value. From 3 on that makes 4 control
    // rows and 39 values (3 nationalities, 10 statuses, 22 contract natures, 4 working times).
    for (size_t i = Premiere; i < ListesDsnDemo().size(); ++i) {
        const TListeDsnDemo& l = ListesDsnDemo()[i];
        ctrl.Ajouter({QString::fromUtf8(l.Segment), 3, QString::fromUtf8(l.Type), QStringLiteral("E")});
        for (const auto& [Code, Lib] : l.Valeurs)
            liste.Ajouter({QString::fromUtf8(l.Type), 3, QString::fromUtf8(Code), QString::fromUtf8(Lib)});
    }
}

// Expects a common base without these rows, because most of the writers insert plainly.
// MettreAJourCommune is the counterpart for a filled base: a table added here for the updates too
// needs its deletion and its call there. The caller holds the transaction.
void EcrireCommune(TQELConnexionMySQL& Cnx, const QString& Base, const std::vector<QString>& Periodes)
{
    EcrireRubriques(Cnx, Base);
    EcrireCodesTypePers(Cnx, Base);
    EcrireVariables(Cnx, Base, Periodes);
    EcrireRegroupements(Cnx, Base);
    EcrireListesDsn(Cnx, Base, 0);
    EcrireCategories(Cnx, Base);
}

// The functions of the classification plans: code, label, title mask and
// the firm's node with its path. The masks use the codes the mask dialog
// offers: the client file and the period come from the edition, the
// employee's from the payslip or the contract that adds them.
struct TPlanDemo
{
    // Becomes PLANC_CODE, the key of the function, the same in the supervisor's rows and in the
    // reference rows.
    const char* Code;
    const char* Libelle;
    // Kept as typed, brackets included: nothing here replaces the codes, they are stored for the
    // filing to resolve.
    const char* Masque;
    // Taken from the document store part's constants, so that the plan and the folders agree on
    // the ids. The reference rows ignore it and write -1.
    qint64 Noeud;
    // The folders from the top down, separated by one backslash, doubled here for the C++ literal.
    // It must name the same folder as the node.
    const char* Chemin;
};

// Read by both plan writers, so a function added here reaches the supervisor with its node and the
// common base without one.
const TPlanDemo PlansDemo[] = {
    {"BUL", "Bulletins de paie", "Bulletin_[DATE_DEB]_[SAL_MATRICULE]", TPartieGedDemo::NoeudBulletins,
     "Paie\\Bulletins de paie"},
    {"CTT", "Contrats de travail", "Contrat_[SAL_MATRICULE]", TPartieGedDemo::NoeudContrats,
     "Paie\\Contrats de travail"},
    {"DSN", "Déclarations sociales", "DSN_[CODE_DOSSIER]_[DATE_DEB]", TPartieGedDemo::NoeudDsn,
     "Paie\\Déclarations sociales"},
    {"EDI", "Éditions de paie", "Edition_[CODE_DOSSIER]_[DATE_DEB]_[DATE_FIN]", TPartieGedDemo::NoeudEditions,
     "Paie\\Éditions de paie"},
};

// The payroll editions' plan codes, filed under the editions' node; each
// title names the edition, the client file and the period.
struct TPlanEditionDemo
{
    // Codes of the editions must differ from those of PlansDemo, since both sets go to the same
    // PLANC_CODE column.
    const char* Code;
    const char* Libelle;
};

// Neither node nor mask is listed, because EcrirePlansEditions gives the fifteen rows the same
// folder and builds each mask from the label.
const TPlanEditionDemo PlansEditionsDemo[] = {
    {"PECD", "Tableau des charges détaillé"},
    {"PECG", "Tableau des charges global"},
    {"PECB", "Tableau des charges bordereau"},
    {"PERD", "Réductions et exonérations détaillées"},
    {"PERG", "Réductions et exonérations globales"},
    {"PRUP", "Registre unique du personnel"},
    {"PFID", "Fiche individuelle"},
    {"PVIR", "Virements"},
    {"PEAD", "Etat exonération ACRE détaillée"},
    {"PEAG", "Etat exonération ACRE globale"},
    {"PEEP", "Etat des paiements"},
    {"PEMO", "Coût moyen de la main d'oeuvre"},
    {"PFFI", "Fiche fiscale"},
    {"PEJS", "Journal des salaires"},
    {"PECP", "Congés payés"},
};

// The plan rows of the editions: the node (-1 and no path in the
// reference rows) and a mask with the edition's label.
void EcrirePlansEditions(TInsertionsDemo& Plan, bool AvecNoeud)
{
    // The mask is the label followed by the common codes, for example "Virements [CODE_DOSSIER]
    // [DATE_DEB] - [DATE_FIN]". A changed label therefore also changes the titles of the documents
    // filed under it.
    for (const TPlanEditionDemo& p : PlansEditionsDemo)
        Plan.Ajouter({QString::fromUtf8(p.Code), QString::fromUtf8(p.Libelle),
                      QString(QString::fromUtf8(p.Libelle) + QStringLiteral(" [CODE_DOSSIER] [DATE_DEB] - [DATE_FIN]")),
                      AvecNoeud ? TPartieGedDemo::NoeudEditions : qint64(-1),
                      AvecNoeud ? QStringLiteral("Paie\\Éditions de paie") : QStringLiteral("")});
}

// Writes nineteen rows to the supervisor: the four functions with their own nodes, then the
// fifteen editions under the shared one. Generer calls it once, on a base it has found to be new.
void EcrirePlanClassement(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // The document store's folders, by their node ids in the firms' plans.
    TInsertionsDemo plan(Cnx, Base, QStringLiteral("PLAN_CLASSEMENT"),
                         {"PLANC_CODE", "PLANC_LIBELLE", "PLANC_MASQUE", "KEMOGED_ID", "KEMOGED_CH"});
    for (const TPlanDemo& p : PlansDemo)
        plan.Ajouter({QString::fromUtf8(p.Code), QString::fromUtf8(p.Libelle), QString::fromUtf8(p.Masque), p.Noeud,
                      QString::fromUtf8(p.Chemin)});
    // Uses the same writer as the functions above, so the column order given to it must stay the
    // one EcrirePlansEditions fills: code, label, mask, node, path.
    EcrirePlansEditions(plan, true);
}

// The reference rows the program ships in the common payroll base: every
// function with its label and default mask, no node.
void EcrirePlansReference(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // Same columns as the supervisor's plan, yet twenty rows instead of nineteen: the payroll
    // journal is added below.
    TInsertionsDemo plan(Cnx, Base, QStringLiteral("PLAN_CLASSEMENT"),
                         {"PLANC_CODE", "PLANC_LIBELLE", "PLANC_MASQUE", "KEMOGED_ID", "KEMOGED_CH"});
    for (const TPlanDemo& p : PlansDemo)
        plan.Ajouter({QString::fromUtf8(p.Code), QString::fromUtf8(p.Libelle), QString::fromUtf8(p.Masque), -1,
                      QStringLiteral("")});
    // The journal stands in the reference rows alone. It is absent from PlansDemo, so the
    // supervisor's plan gives it no folder.
    plan.Ajouter({QStringLiteral("JNL"), QStringLiteral("Journal de paie"),
                  QStringLiteral("Journal [DATE_DEB] - [DATE_FIN] [ETAB_FOURCHETTE]"), -1, QStringLiteral("")});
    EcrirePlansEditions(plan, false);
}

// Payslip lines, their ten amounts and the affiliation they are paid to.
class TLignesBulletinDemo
{
public:
    // Without AvecId the base numbers the lines.
    TLignesBulletinDemo(TQELConnexionMySQL& Cnx, const QString& Base, bool AvecId = true)
        : FAvecId(AvecId), FLignes(Cnx, Base, QStringLiteral("LIGNE_BULLETIN"),
                                   (AvecId ? QStringList{"LB_ID"} : QStringList())
                                       + QStringList{"BUL_ID", "RUB_ID", "LB_LIBELLE", "LB_R_MT_1", "LB_R_MT_2",
                                                     "LB_R_MT_3", "LB_R_MT_4", "LB_R_MT_5", "LB_R_MT_6", "LB_R_MT_7",
                                                     "LB_R_MT_8", "LB_R_MT_9", "LB_R_MT_10", "AFF_ID"})
    { }

    // Adds one line of payslip BulId. The values are laid out in the order of the constructor's
    // column list: optional id, payslip, rubric, label, the amounts, affiliation.
    void Ajouter(int BulId, const TLigneDemo& L)
    {
        QVariantList v;
        // Must follow the same condition as the LB_ID column in the constructor. Otherwise each
        // value would land one column too far.
        if (FAvecId)
            v << L.Id;
        v << BulId << L.RubId << L.Libelle;
        // The column list expects exactly ten amounts here, LB_R_MT_1 to LB_R_MT_10. They are in
        // ten-thousandths, as Mt takes them.
        for (qint64 m : L.Mt)
            v << Mt(m);
        v << L.AffId;
        FLignes.Ajouter(v);
    }
    // Sends what the writer still holds without waiting for the end of its life. EcrireCasCharges
    // calls it before it goes on to the headcounts.
    void Envoyer() { FLignes.Envoyer(); }

private:
    // Set once with the column list and not changed afterwards, so that Ajouter and the list stay
    // in step from the first row to the last.
    bool FAvecId;
    TInsertionsDemo FLignes;
};

// Writes the bodies, memberships, affiliations and contract lines with the ids the generator gave
// them. That suits a new base, or an older one whose AFFILIATION table is empty; where
// affiliations exist, AffilierNouveauxContrats adds the missing ones under the base's own numbers.
void EcrireAdhesions(TQELConnexionMySQL& Cnx, const QString& Base, const TAdhesionsDemo& A)
{
    TInsertionsDemo org(Cnx, Base, QStringLiteral("ORGANISME"),
                        {"ORG_ID", "ORG_TYPE", "ORG_CODE", "ORG_LIBELLE", "ORG_SIRET", "ORG_CODE_POSTAL", "ORG_VILLE"});
    // The type is stored as text, which is why the queries of the update compare it with quoted
    // values such as '14' or '9'.
    for (const TOrganismeDemo& o : A.Organismes)
        org.Ajouter({o.Id, QString::number(o.Type), o.Code, o.Libelle, o.Siret, o.CodePostal, o.Ville});
    TInsertionsDemo adh(Cnx, Base, QStringLiteral("ADHESION"),
                        {"ADH_ID", "ORG_ID", "ADH_LIBELLE", "ADH_REFERENCE_CONTRAT"});
    TInsertionsDemo ae(Cnx, Base, QStringLiteral("ADHESION_ETAB"), {"ADH_ID", "ETAB_ID"});
    for (const TAdhesionDemo& a : A.Adhesions) {
        adh.Ajouter({a.Id, a.OrgId, a.Libelle, a.Reference});
        // One membership may cover several establishments: covering 1 and 3, it gives two
        // ADHESION_ETAB rows.
        for (int e : a.Etablissements)
            ae.Ajouter({a.Id, e});
    }
    TInsertionsDemo aff(Cnx, Base, QStringLiteral("AFFILIATION"), {"AFF_ID", "ADH_ID", "CTT_ID"});
    for (const TAffiliationDemo& a : A.Affiliations)
        aff.Ajouter({a.Id, a.AdhId, a.CttId});
    // A contract is tied to a membership twice: directly by its affiliation above, and through the
    // membership's line, whose AL_ID the contract lines below repeat.
    TInsertionsDemo al(Cnx, Base, QStringLiteral("ADHESION_LIGNE"), {"AL_ID", "ADH_ID"});
    for (const auto& [Al, Adh] : A.LignesAdhesion)
        al.Ajouter({Al, Adh});
    TInsertionsDemo cal(Cnx, Base, QStringLiteral("CONTRAT_ADHESION_LIGNE"), {"CAL_ID", "AL_ID", "CTT_ID"});
    for (const auto& [Cal, Al, Ctt] : A.LignesContrat)
        cal.Ajouter({Cal, Al, Ctt});
}

// Writes one client file's base from the generated data. The ids come from the generator, so
// references between tables hold without reading anything back, and the base must be new. Parents
// go before the rows that name them: establishments, employees, services, contracts, payslips,
// then memberships and what follows. Each inner block ends the life of its writers before the next
// block opens.
void EcrirePaie(TQELConnexionMySQL& Cnx, const QString& Base, const TDossierDemo& D, const TPaieDossierDemo& P)
{
    {
        // Establishment 1 gets the number "E01", and its SIRET is the company's SIREN followed by
        // its own NIC. The head office is marked -1 in ETAB_B_ENTREPRISE; EcrireCasCharges later
        // finds it by testing for a value other than 0.
        TInsertionsDemo etab(Cnx, Base, QStringLiteral("ETABLISSEMENT"),
                             {"ETAB_ID", "ADR_ID", "ETAB_MATRICULE", "ETAB_LIBELLE", "ETAB_NOM", "ETAB_RAISON_SOCIAL",
                              "ETAB_SIREN", "ETAB_NIC", "ETAB_SIRET", "ETAB_B_ENTREPRISE", "ETAB_NUM_LIB_VOIE",
                              "ETAB_CODE_POSTAL", "ETAB_VILLE", "ETAB_PAYS", "ETAB_I_JOUR_REGLEMENT",
                              "ETAB_LIBELLE_VIREMENT"});
        // Salaries are paid on the month's last day (day 0) at the head
        // office, on the 28th elsewhere.
        for (const TEtablissementDemo& e : D.Etablissements)
            etab.Ajouter({e.Id, AdrIdEtablissement(D, e.Siege), QStringLiteral("E%1").arg(e.Id, 2, 10, QChar(u'0')),
                          e.Nom, e.Nom, D.RaisonSociale, D.Siren, e.Nic, QString(D.Siren + e.Nic), e.Siege ? -1 : 0,
                          e.Adresse, e.CodePostal, e.Ville, QStringLiteral("FR"), e.Siege ? 0 : 28,
                          QStringLiteral("SALAIRES E%1").arg(e.Id, 2, 10, QChar(u'0'))});
        // Paid-leave years close with May, as the paid-leave reports propose.
        TInsertionsDemo evt(Cnx, Base, QStringLiteral("PARAM_EVENEMENT"), {"ETAB_ID", "ET_CODE", "PE_I_MOIS_CLOTURE"});
        // Event code "1" with closing month 5. MettreAJourDossier inserts the same pair where an
        // older base has none, so the two must change together.
        for (const TEtablissementDemo& e : D.Etablissements)
            evt.Ajouter({e.Id, QStringLiteral("1"), 5});
    }
    {
        // The one surname fills both SAL_NOM and SAL_NOM_NAISSANCE. A usage name goes to its own
        // column, which MettreAJourFiltres fills later when it is empty.
        TInsertionsDemo sal(Cnx, Base, QStringLiteral("SALARIE"),
                            {"SAL_ID", "SAL_MATRICULE", "SAL_NOM", "SAL_NOM_NAISSANCE", "SAL_NOM_USAGE", "SAL_PRENOM",
                             "SAL_CIVILITE", "SAL_NIR", "SAL_DATE_NAISSANCE", "SAL_IBAN", "SAL_BIC", "SAL_NUM_LIB_VOIE",
                             "SAL_CODE_POSTAL", "SAL_VILLE", "SAL_REGLEMENT"});
        for (const TSalarieDemo& s : P.Salaries)
            sal.Ajouter({s.Id, s.Matricule, s.Nom, s.Nom, s.NomUsage, s.Prenom, s.Civilite, s.Nir, s.DateNaissance,
                         s.Iban, s.Bic, s.Adresse, s.CodePostal, s.Ville, s.Reglement});
        // The first value is the account's relation id and not a bank number. It is 64 bits wide
        // in the helper that adds the charges cases.
        TInsertionsDemo bq(Cnx, Base, QStringLiteral("BANQUE"), {"BQ_CLT_ID", "SAL_ID"});
        for (const auto& [Relation, Sal] : P.BanquesSalaries)
            bq.Ajouter({Relation, Sal});
    }
    // Before the contracts, whose SER_ID names these rows.
    EcrireServices(Cnx, Base);
    {
        // The regime risk "200" and the 151.67 monthly hours are the same for each generated
        // contract; the other columns come from the generator.
        TInsertionsDemo ctt(Cnx, Base, QStringLiteral("CONTRAT"),
                            {"CTT_ID", "SAL_ID", "ETAB_ID", "CTT_DATE_ENTREE", "CTT_DATE_SORTIE", "CTT_MOTIF_FIN",
                             "CTT_I_ACT_PREC", "CTT_I_ETAT", "CTT_B_RAPPELE", "CTT_DISPOSITIF_PUBLIC",
                             "CTT_NATURE_CONTRAT", "CTT_LIBELLE_EMPLOI", "CTT_RISQUE_REGIME_MAL", "CTT_R_NB_HEURES",
                             "PP_CODE", "CTT_CPLT_REGIME_OBLIG", "CTT_CATEGORIE_QUALIF", "SER_ID"});
        for (const TContratDemo& c : P.Contrats)
            // A recalled contract is marked 1: the period closing clears "= 1".
            ctt.Ajouter({c.Id, c.SalId, c.EtabId, c.Entree, c.Sortie, c.MotifFin, c.ActPrec, c.Etat, c.Rappele ? 1 : 0,
                         c.DispositifPublic, c.Nature, c.Emploi, QStringLiteral("200"), Mt(1516700), c.Profil,
                         c.RegimeComplementaire, c.Categorie, c.SerId});
    }
    {
        TInsertionsDemo bul(
            Cnx, Base, QStringLiteral("BULLETIN"),
            {"BUL_ID", "CTT_ID", "BUL_DATE", "BUL_DATE_DEB", "BUL_DATE_FIN", "BUL_PERIODE", "BUL_ETAT"});
        // Opened beside the payslip writer, as one pass over the payslips feeds both. The lines
        // keep the generator's ids here, while the updates let the base number them.
        TLignesBulletinDemo lig(Cnx, Base);
        for (const TBulletinDemo& b : P.Bulletins) {
            // The end of the pay period serves twice, as the payslip's date and as its last day.
            // The state is written as text in this table and as a number in the tracking table.
            bul.Ajouter({b.Id, b.CttId, b.DateFin, b.DateDeb, b.DateFin, b.Periode, QString::number(b.Etat)});
            for (const TLigneDemo& l : b.Lignes)
                lig.Ajouter(b.Id, l);
        }
    }
    // Placed after the contracts, because the affiliations and contract lines name them by CTT_ID.
    EcrireAdhesions(Cnx, Base, P.Adhesions);
    {
        TInsertionsDemo be(Cnx, Base, QStringLiteral("BANQUE_ETABLISSEMENT"), {"BQ_CLT_ID", "ETAB_ID"});
        for (const auto& [Banque, Etab] : P.BanquesEtablissements)
            be.Ajouter({Banque, Etab});
    }
    {
        TInsertionsDemo dsb(Cnx, Base, QStringLiteral("DONNEES_ZOVIVIVAZUD_BULLETIN"),
                            {"DSB_ID", "DSB_PERIODE", "CTT_ID", "BUL_ID", "DSB_I_BUL_ETAT", "DSB_PERIODE_REGUL",
                             "DSB_DATE_BUL_VALIDATION", "DSB_DATE_BUL_VIREMENT", "DSB_DATE_BUL_DIFFUSION"});
        // These rows say which months the file has. The update functions take the highest
        // DSB_PERIODE as the open month, so a row for a later month would move it. The empty text
        // is the adjustment period.
        for (const TSuiviDemo& s : P.Suivis)
            dsb.Ajouter({s.Id, s.Periode, s.CttId, s.BulId, s.Etat, QString(), s.DateValidation, s.DateVirement,
                         s.DateDiffusion});
        TInsertionsDemo bao(Cnx, Base, QStringLiteral("BULLETINS_ANNULES_OU_OUBLIES"),
                            {"CTT_ID", "BAO_PERIODE_BULLETIN_ANNULATION"});
        for (const auto& [Ctt, Periode] : P.BulletinsAnnules)
            bao.Ajouter({Ctt, Periode});
    }
    {
        TInsertionsDemo evt(Cnx, Base, QStringLiteral("EVENEMENTS"),
                            {"EVTS_ID", "CTT_ID", "ET_CODE", "EVTS_DATE_DERNIER_JOUR_TRAVAIL", "EVTS_DATE_FIN",
                             "EVTS_I_ETAT"});
        // Each event is a work stoppage, with the code the declarations part uses, and in state 1.
        // The events go in before the declarations, which point to them by EVTS_ID.
        for (const TEvenementDemo& e : P.Evenements)
            evt.Ajouter({e.Id, e.CttId, TDeclarationsDsnDemo::CodeEvenementArret(), e.DernierJour, e.DateFin, 1});
        TInsertionsDemo dsd(Cnx, Base, QStringLiteral("DONNEES_ZOVIVIVAZUD_DSN"),
                            {"DSD_ID", "ETAB_ID", "CTT_ID", "EVTS_ID", "DSN_ID", "DSD_I_ETAT", "DSD_PERIODE",
                             "DSD_NATURE", "DSD_CHAMP", "DSD_TYPE", "DSN_LIEE_ID", "DSD_MEMO_COMMENTAIRE", "DSD_DEPOT",
                             "DSD_B_VISUALISEE", "DSD_B_BLOQUER_CALCUL", "DSD_EVT_DECLENCHEUR",
                             "DSD_DERNIER_SIRET_CONNU"});
        // The viewed flag follows the -1 and 0 convention. The constants after it mean calculation
        // not blocked and trigger "00", with an empty text for the last known SIRET.
        for (const TDsnDemo& x : P.Dsn)
            dsd.Ajouter({x.Id, x.EtabId, x.CttId, x.EvtsId, x.DsnId, x.Etat, x.Periode, x.Nature, x.Champ, x.Type,
                         x.DsnLieeId, x.Commentaire, x.Depot, x.Visualisee ? -1 : 0, 0, QStringLiteral("00"),
                         QString()});
    }
    {
        TInsertionsDemo ann(
            Cnx, Base, QStringLiteral("EFFECTIF_ANNUEL"),
            {"ETAB_ID", "EFFANN_DATE_ANNEE", "EFFANN_R_VAL_GLOBAL_SAISIE", "EFFANN_R_VAL_GLOBAL_CALCUL"});
        // The two annual columns are amounts: a headcount of 12 is written as 120000
        // ten-thousandths, and the entered value as -1. CompterEffectif writes the same -1 when it
        // adds a row.
        for (const TEffectifDemo& e : P.EffectifsAnnuels)
            ann.Ajouter({e.EtabId, e.Cle, Mt(-10000), Mt(qint64(e.Valeur) * 10000)});
        TInsertionsDemo men(Cnx, Base, QStringLiteral("EFFECTIF_MENSUEL"),
                            {"ETAB_ID", "EFFMEN_DATE_PERIODE", "EFFMEN_VAL_SAISIE"});
        // The monthly headcount goes in as a plain number, without the scaling of the annual one.
        for (const TEffectifDemo& e : P.EffectifsMensuels)
            men.Ajouter({e.EtabId, e.Cle, e.Valeur});
    }
    {
        TInsertionsDemo ref(Cnx, Base, QStringLiteral("VALEUR_REFERENCE"),
                            {"REF_ID", "VR_PERIODE", "CTT_ID", "SAL_ID", "VR_VALEUR", "VR_REF_LIBELLE", "PC_CODE",
                             "VR_DATE_DEB", "VR_DATE_FIN", "VR_B_MAINTIEN"});
        for (const TValeurRefDemo& v : P.ValeursRef)
            // Maintained values are marked 1, as the period closing writes them.
            ref.Ajouter({v.RefId, v.Periode, v.CttId, v.SalId, v.Valeur, v.Libelle, QString(), v.DateDeb, v.DateFin,
                         v.Maintien ? 1 : 0});
        TInsertionsDemo par(Cnx, Base, QStringLiteral("PARAM_DOSSIER"), {"PD_CLE", "PD_VALEUR"});
        par.Ajouter({QStringLiteral("BLOQUE_ACCES_RESTAU"), QStringLiteral("0")});
        // Written as the period closing writes it (two decimals, decimal comma).
        par.Ajouter({QStringLiteral("MASSE_SALARIALE"), Format(QStringLiteral("%0:f"), {0.0})});
    }
}

// Writes the progress rows of the whole demo in one go, after the client files have been
// generated. The pairs hold pointers, so the client files must still exist and must not have moved
// in memory since the pairs were made.
void EcrireAvancement(TQELConnexionMySQL& Cnx, const QString& Base,
                      const std::vector<std::pair<const TDossierDemo*, std::vector<TAvancementDemo>>>& Dossiers)
{
    TInsertionsDemo av(Cnx, Base, QStringLiteral("AVANCEMENT_DOSSIER"),
                       {"AD_ID", "ADR_ID", "AD_PERIODE", "AD_B_EN_COURS", "AD_I_NB_SAL", "AD_NB_BUL_TOTAL",
                        "AD_NB_BUL_CALCULER", "AD_NB_BUL_VALIDER", "AD_NB_BUL_VIRER", "AD_NB_BUL_A_VIRER",
                        "AD_NB_DSN_ACCEPTER", "AD_NB_DSN_TOTAL"});
    // Numbers run on from one client file to the next: with 24 rows in the first, the second
    // starts at 25. The function therefore expects an empty table and must be called once for the
    // whole demo.
    int id = 0;
    // The total of payslips fills two columns, the total itself and the number to transfer; there
    // is no separate counter for the latter.
    for (const auto& [D, Lignes] : Dossiers)
        for (const TAvancementDemo& a : Lignes)
            // The open period is marked 1, the value the console writes and reads.
            av.Ajouter({++id, D->AdrId, a.Periode, a.EnCours ? 1 : 0, a.NbSal, a.NbBulTotal, a.NbBulCalc, a.NbBulValid,
                        a.NbBulVir, a.NbBulTotal, a.NbDsnAccepter, a.NbDsnTotal});
}

// Makes the inside of an SQL IN list: 1, 2, 33 become "1,2,33". The list must not be empty,
// because "IN ()" is a syntax error in MySQL.
QString ListeEntiers(const QList<int>& Valeurs)
{
    QStringList t;
    for (int v : Valeurs)
        t << QString::number(v);
    return t.join(u',');
}

// The common base's rows of the payslip lines, written again: rubrics,
// families, general variables (over the years the ceiling covers) and
// groupings.
void MettreAJourCommune(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // Deletes by the generator's own ids, so rubrics that other sources put in the common base
    // stay.
    QList<int> rubriques;
    for (const TRubriqueDemo& r : RubriquesDemo())
        rubriques << r.Id;
    QStringList familles;
    // Each name is quoted by the connection here, so the joined text can go straight into the IN
    // lists below.
    for (const TFamilleRubriqueDemo& f : FamillesRubriquesDemo())
        familles << Cnx.Litteral(QString::fromLatin1(f.Famille));
    // The table has one entry for each rubric and family pair, so a family comes up as often as it
    // has rubrics.
    familles.removeDuplicates();
    // Must be read before the deletions: the ceiling rows are what tells which years the base
    // covers, and variable 1 is among those removed below.
    const QList<QStringList> annees = Cnx.Lignes(
        QStringLiteral("SELECT MIN(VAR_I_ANNEE), MAX(VAR_I_ANNEE) FROM `%1`.VARIABLE WHERE VAR_I_CODE = 1").arg(Base));
    Cnx.Executer(QStringLiteral("DELETE FROM `%1`.RUBRIQUE WHERE RUB_ID IN (%2)").arg(Base, ListeEntiers(rubriques)));
    Cnx.Executer(
        QStringLiteral("DELETE FROM `%1`.FAMILLE_RUBRIQUE WHERE FAM_CODE IN (%2)").arg(Base, familles.join(u',')));
    Cnx.Executer(QStringLiteral("DELETE FROM `%1`.FAMILLE WHERE FAM_CODE IN (%2)").arg(Base, familles.join(u',')));
    // The four codes are those EcrireVariables writes. One missing from this list would be
    // inserted again beside its old rows.
    Cnx.Executer(QStringLiteral("DELETE FROM `%1`.VARIABLE WHERE VAR_I_CODE IN (1, 2, 33, 5080)").arg(Base));
    Cnx.Executer(QStringLiteral("DELETE FROM `%1`.REGROUPEMENT WHERE REG_CODE IN ('BASE_BRUTE_SS_PERIODE', "
                                "'CHARGES_SOCIALES', 'CHARGES_FISCALES')")
                     .arg(Base));
    // Emptied completely rather than by code, since the list is rebuilt from the slip rules and a
    // code they no longer write should go.
    Cnx.Executer(QStringLiteral("DELETE FROM `%1`.CODE_TYPE_PERS").arg(Base));
    EcrireCodesTypePers(Cnx, Base);
    EcrireRubriques(Cnx, Base);
    // MIN and MAX answer one row even when nothing matches, so the value is tested besides the
    // row. Years 2022 and 2024 are passed as 202201 and 202412, and EcrireVariables fills the 36
    // months between them.
    if (!annees.isEmpty() && !annees[0].value(0).isEmpty())
        EcrireVariables(Cnx, Base, {annees[0][0] + QStringLiteral("01"), annees[0][1] + QStringLiteral("12")});
    EcrireRegroupements(Cnx, Base);
    QStringList segments, types;
    // Starts at the same position as the EcrireListesDsn call below. If the two differed, lists
    // would be lost or written twice.
    for (size_t i = PremiereListeRegistre; i < ListesDsnDemo().size(); ++i) {
        segments << Cnx.Litteral(QString::fromUtf8(ListesDsnDemo()[i].Segment));
        types << Cnx.Litteral(QString::fromUtf8(ListesDsnDemo()[i].Type));
    }
    // Limited to phase 3, the phase EcrireListesDsn writes, so control rows of other phases keep
    // their place.
    Cnx.Executer(QStringLiteral("DELETE FROM `%1`.DSN_CONTROLE WHERE DC_I_PHASE = 3 AND DC_SEGMENT IN (%2)")
                     .arg(Base, segments.join(u',')));
    Cnx.Executer(QStringLiteral("DELETE FROM `%1`.LISTE_DSN WHERE LD_I_PHASE = 3 AND LD_DATATYPE IN (%2)")
                     .arg(Base, types.join(u',')));
    EcrireListesDsn(Cnx, Base, PremiereListeRegistre);
    // No deletion before it: the categories are written with REPLACE.
    EcrireCategories(Cnx, Base);
}

// What the editions select by, where an earlier demo has none: usage
// names, the employees' accounts, services and teams, the contracts'
// categories and services.
void MettreAJourFiltres(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // Gathers the employees during the loop, because the bank relations below are worked out from
    // the whole list at once. Just the three columns read here are set; the other fields keep
    // their defaults.
    std::vector<TSalarieDemo> salaries;
    for (const QStringList& l : Cnx.Lignes(
             QStringLiteral("SELECT SAL_ID, SAL_IBAN, SAL_REGLEMENT FROM `%1`.SALARIE ORDER BY SAL_ID").arg(Base))) {
        TSalarieDemo s;
        s.Id = l[0].toInt();
        s.Iban = l[1];
        s.Reglement = l[2];
        salaries.push_back(s);
        // Not every employee has a usage name in the demo: an empty answer means nothing to write.
        // The condition on the empty column keeps a name that is already there, and makes a second
        // update change nothing.
        if (const QString usage = NomUsageDemo(s.Id); !usage.isEmpty())
            Cnx.ExecuterParametree(
                QStringLiteral("UPDATE `%1`.SALARIE SET SAL_NOM_USAGE = ? WHERE SAL_ID = ? AND SAL_NOM_USAGE = ''")
                    .arg(Base),
                {usage, s.Id});
    }
    // Filled when the table has no row at all. With a single link present the base counts as done,
    // and nothing is added.
    if (Cnx.Lignes(QStringLiteral("SELECT 1 FROM `%1`.BANQUE LIMIT 1").arg(Base)).isEmpty()) {
        TInsertionsDemo bq(Cnx, Base, QStringLiteral("BANQUE"), {"BQ_CLT_ID", "SAL_ID"});
        for (const auto& [Relation, Sal] : BanquesSalariesDemo(salaries))
            bq.Ajouter({Relation, Sal});
    }
    if (Cnx.Lignes(QStringLiteral("SELECT 1 FROM `%1`.SERVICE LIMIT 1").arg(Base)).isEmpty())
        EcrireServices(Cnx, Base);
    for (const QStringList& l :
         Cnx.Lignes(QStringLiteral("SELECT CTT_ID FROM `%1`.CONTRAT ORDER BY CTT_ID").arg(Base))) {
        const int ctt = l[0].toInt();
        // Each column is replaced only when it is empty, so a category or service chosen since is
        // kept. COALESCE lets a service that is null count as 0. The demo values depend on the
        // contract number alone, and so come out the same at each update.
        Cnx.ExecuterParametree(
            QStringLiteral("UPDATE `%1`.CONTRAT SET CTT_CATEGORIE_QUALIF = IF(CTT_CATEGORIE_QUALIF = '', ?, "
                           "CTT_CATEGORIE_QUALIF), SER_ID = IF(COALESCE(SER_ID, 0) = 0, ?, SER_ID) WHERE CTT_ID = ?")
                .arg(Base),
            {CategorieDemo(ctt), ServiceDemo(ctt), ctt});
    }
}

// DOS001's leaver hired again in the open month, as a new demo has him
// (see GenererPaieDossier): his last contract copied from the first day of
// the open month, its tracking row and payslip in the state the generation
// gives the open month's next contract, and counted where the generation
// counts him (the file's progress counters in Superviseur under AdrId, the
// headcounts, the maintained hours); lines and memberships follow with the
// others'. Answers the new contract and the one it copies (0, 0 when there
// is none to hire or he is back already).
std::pair<int, int> ReembaucherPartant(TQELConnexionMySQL& Cnx, const QString& Base, const QString& Superviseur,
                                       int AdrId)
{
    // The open month is the latest one with a tracking row, for example 202406.
    const QString ouverte =
        Cnx.Lignes(QStringLiteral("SELECT MAX(DSB_PERIODE) FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN").arg(Base))
            .value(0)
            .value(0);
    // A period has six characters, year and month. A base without tracking rows fails this test
    // and nobody is hired; the empty pair means 0 and 0.
    if (ouverte.size() != 6)
        return {};
    // For 202406 these are 20240601 and 20240628. Day 28 exists in each month, so no calendar is
    // needed.
    const QString debut = ouverte + QStringLiteral("01"), fin = ouverte + QStringLiteral("28");
    // Employee 5 is the generator's leaver. Dates are stored as year, month, day texts, so
    // comparing them as texts follows the calendar. The contract must have ended before the open
    // month starts.
    const QList<QStringList> parti =
        Cnx.Lignes(QStringLiteral("SELECT CTT_ID FROM `%1`.CONTRAT WHERE SAL_ID = 5 AND CTT_DATE_SORTIE <> '' AND "
                                  "CTT_DATE_SORTIE < %2 ORDER BY CTT_ID")
                       .arg(Base, Cnx.Litteral(debut)));
    // The second test makes the update repeatable: a contract starting on the first day of the
    // open month means he is back already. Without it each update would hire him again and raise
    // the counters once more.
    if (parti.isEmpty()
        || !Cnx.Lignes(QStringLiteral("SELECT 1 FROM `%1`.CONTRAT WHERE SAL_ID = 5 AND CTT_DATE_ENTREE = %2")
                           .arg(Base, Cnx.Litteral(debut)))
                .isEmpty())
        return {};
    // The number of contracts already tracked in the open month is the zero-based rank of the next
    // one: with 12 rows he is rank 12. It must be counted before his own row is inserted.
    const int rang = Cnx.Lignes(QStringLiteral("SELECT COUNT(*) FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE "
                                               "DSB_PERIODE = %2")
                                    .arg(Base, Cnx.Litteral(ouverte)))
                         .value(0)
                         .value(0)
                         .toInt();
    // The state is drawn from the rank, the same way EcrireCasCharges draws it for its contracts,
    // so the mix of states in the open month carries on.
    const int etat = EtatOuvertDemo(rang);
    // Copies the descriptive columns and resets the others: no leaving date or reason, not
    // recalled. The contract state is ten times the payslip state, except that 5 gives 100: a
    // state 3 is written 30. The base numbers the new contract.
    Cnx.ExecuterParametree(
        QStringLiteral("INSERT INTO `%1`.CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_MOTIF_FIN, "
                       "CTT_I_ACT_PREC, CTT_I_ETAT, CTT_B_RAPPELE, CTT_DISPOSITIF_PUBLIC, CTT_NATURE_CONTRAT, "
                       "CTT_LIBELLE_EMPLOI, CTT_RISQUE_REGIME_MAL, CTT_R_NB_HEURES, PP_CODE, CTT_CPLT_REGIME_OBLIG) "
                       "SELECT SAL_ID, ETAB_ID, ?, '', '', 0, ?, 0, CTT_DISPOSITIF_PUBLIC, CTT_NATURE_CONTRAT, "
                       "CTT_LIBELLE_EMPLOI, CTT_RISQUE_REGIME_MAL, CTT_R_NB_HEURES, PP_CODE, CTT_CPLT_REGIME_OBLIG "
                       "FROM `%1`.CONTRAT WHERE CTT_ID = ?")
            .arg(Base),
        {debut, etat == 5 ? 100 : etat * 10, parti[0][0].toInt()});
    // Belongs directly after the insert: the value is that of the connection's last numbered
    // insert, and the payslip below would replace it.
    const int ctt = Cnx.Lignes(QStringLiteral("SELECT LAST_INSERT_ID()")).value(0).value(0).toInt();
    int bul = 0;
    // Below state 3 there is no payslip yet, and the tracking row keeps 0 as its payslip id.
    if (etat >= 3) {
        Cnx.ExecuterParametree(
            QStringLiteral("INSERT INTO `%1`.BULLETIN (CTT_ID, BUL_DATE, BUL_DATE_DEB, BUL_DATE_FIN, "
                           "BUL_PERIODE, BUL_ETAT) VALUES (?, ?, ?, ?, ?, ?)")
                .arg(Base),
            {ctt, fin, debut, fin, ouverte, QString::number(etat)});
        bul = Cnx.Lignes(QStringLiteral("SELECT LAST_INSERT_ID()")).value(0).value(0).toInt();
    }
    // The validation date is set in state 5 alone. The transfer and distribution dates stay empty,
    // as the month is still open.
    Cnx.ExecuterParametree(
        QStringLiteral("INSERT INTO `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, DSB_I_BUL_ETAT, "
                       "DSB_PERIODE_REGUL, DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_VIREMENT, DSB_DATE_BUL_DIFFUSION) "
                       "VALUES (?, ?, ?, ?, '', ?, '', '')")
            .arg(Base),
        {ouverte, ctt, bul, etat, etat == 5 ? fin : QString()});
    // Counted once, like the payslip above: a later update finds him back
    // and stops before.
    Cnx.ExecuterParametree(
        QStringLiteral("UPDATE `%1`.AVANCEMENT_DOSSIER SET AD_I_NB_SAL = AD_I_NB_SAL + 1, AD_NB_BUL_TOTAL = "
                       "AD_NB_BUL_TOTAL + 1, AD_NB_BUL_A_VIRER = AD_NB_BUL_A_VIRER + 1, AD_NB_BUL_CALCULER = "
                       "AD_NB_BUL_CALCULER + ?, AD_NB_BUL_VALIDER = AD_NB_BUL_VALIDER + ? WHERE ADR_ID = ? AND "
                       "AD_PERIODE = ?")
            .arg(Superviseur),
        {etat >= 4 ? 1 : 0, etat == 5 ? 1 : 0, AdrId, ouverte});
    // Read back from the new row, since the INSERT above took the employee and establishment from
    // the old contract without passing through here.
    const QList<QStringList> copie =
        Cnx.Lignes(QStringLiteral("SELECT SAL_ID, ETAB_ID FROM `%1`.CONTRAT WHERE CTT_ID = %2").arg(Base).arg(ctt));
    const int sal = copie.value(0).value(0).toInt(), etab = copie.value(0).value(1).toInt();
    // Raises an existing row and adds none, unlike CompterEffectif: the generated base is expected
    // to have the establishment's row for this month.
    Cnx.ExecuterParametree(QStringLiteral("UPDATE `%1`.EFFECTIF_MENSUEL SET EFFMEN_VAL_SAISIE = EFFMEN_VAL_SAISIE + 1 "
                                          "WHERE ETAB_ID = ? AND EFFMEN_DATE_PERIODE = ?")
                               .arg(Base),
                           {etab, ouverte});
    // The open month is the demo's last: the year's headcount is its own.
    Cnx.ExecuterParametree(
        QStringLiteral("UPDATE `%1`.EFFECTIF_ANNUEL SET EFFANN_R_VAL_GLOBAL_CALCUL = EFFANN_R_VAL_GLOBAL_CALCUL + 1 "
                       "WHERE ETAB_ID IN (0, ?) AND EFFANN_DATE_ANNEE = ?")
            .arg(Base),
        {etab, ouverte.left(4)});
    // Every third contract number has its weekly hours maintained: contract 42 gets a row, 43 does
    // not. The row starts on the first day of the open month and has no end.
    if (ctt % 3 == 0)
        Cnx.ExecuterParametree(
            QStringLiteral("INSERT INTO `%1`.VALEUR_REFERENCE (REF_ID, VR_PERIODE, CTT_ID, SAL_ID, VR_VALEUR, "
                           "VR_REF_LIBELLE, PC_CODE, VR_DATE_DEB, VR_DATE_FIN, VR_B_MAINTIEN) VALUES (1, ?, ?, ?, "
                           "'35', 'Horaire hebdomadaire', '', ?, '', 1)")
                .arg(Base),
            {ouverte, ctt, sal, debut});
    // The caller needs both numbers, because the new contract has no lines yet and takes its
    // hourly rate from the old one.
    return {ctt, parti[0][0].toInt()};
}

// The memberships of the contracts that have none (a contract added by the
// update): numbered by the base, since other parts add memberships of their
// own.
void AffilierNouveauxContrats(TQELConnexionMySQL& Cnx, const QString& Base, const TAdhesionsDemo& Adhesions)
{
    // Read once, before the first insert. If it were refreshed in the loops, a contract's first
    // new membership would make it look affiliated, and its other memberships would be skipped.
    std::set<int> affilies;
    for (const QStringList& l : Cnx.Lignes(QStringLiteral("SELECT DISTINCT CTT_ID FROM `%1`.AFFILIATION").arg(Base)))
        affilies.insert(l[0].toInt());
    // The membership number is the generator's, so it must match the one the base already holds.
    // Only the affiliation's own id is left to the base.
    for (const TAffiliationDemo& a : Adhesions.Affiliations)
        if (!affilies.count(a.CttId))
            Cnx.ExecuterParametree(
                QStringLiteral("INSERT INTO `%1`.AFFILIATION (ADH_ID, CTT_ID) VALUES (?, ?)").arg(Base),
                {a.AdhId, a.CttId});
    // Tested against the same set, so a contract receives its affiliations and its contract lines
    // together or not at all.
    for (const auto& [Cal, Al, Ctt] : Adhesions.LignesContrat)
        if (!affilies.count(Ctt))
            Cnx.ExecuterParametree(
                QStringLiteral("INSERT INTO `%1`.CONTRAT_ADHESION_LIGNE (AL_ID, CTT_ID) VALUES (?, ?)").arg(Base),
                {Al, Ctt});
}

// The affiliations the payslip lines name, as the base holds them.
std::map<int, TAffiliationsDemo> AffiliationsDeLaBase(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // Maps each contract to the affiliation ids its lines need. A contract with memberships but no
    // provident one still gets an entry, with 0.
    std::map<int, TAffiliationsDemo> r;
    for (const QStringList& l : Cnx.Lignes(
             QStringLiteral("SELECT A.CTT_ID, A.AFF_ID, O.ORG_TYPE FROM `%1`.AFFILIATION A JOIN `%1`.ADHESION H ON "
                            "H.ADH_ID = A.ADH_ID JOIN `%1`.ORGANISME O ON O.ORG_ID = H.ORG_ID ORDER BY A.AFF_ID")
                 .arg(Base))) {
        // Rows come in order of AFF_ID, and the test on 0 below keeps the first provident body
        // met: with affiliations 7 and 12, both of type 9, the answer is 7.
        TAffiliationsDemo& c = r[l[0].toInt()];
        const int type = l[2].toInt();
        // The first: a leaver's mutual comes after the provident body.
        if (type == 9 && c.Prevoyance == 0)
            c.Prevoyance = l[1].toInt();
    }
    return r;
}

// One payroll base brought to the demo's payslip lines: its contracts'
// lines computed again from the contracts and their hourly rate, the
// memberships written where the base has none, the payment data and the
// contract profiles filled where empty. Vitrine: DOS001's base, whose
// employees show the bank details the transfers must read.
void MettreAJourDossier(TQELConnexionMySQL& Cnx, const QString& Base, bool Vitrine, const QString& Superviseur,
                        int AdrIdVitrine)
{
    // Done before anything is read, so that the new contract is in the lists below and gets
    // memberships, filters and payslip lines like the others.
    const std::pair<int, int> reembauche =
        Vitrine ? ReembaucherPartant(Cnx, Base, Superviseur, AdrIdVitrine) : std::pair<int, int>{};
    std::vector<std::pair<int, QString>> etabs;
    for (const QStringList& l : Cnx.Lignes(
             QStringLiteral("SELECT ETAB_ID, ETAB_CODE_POSTAL FROM `%1`.ETABLISSEMENT ORDER BY ETAB_ID").arg(Base)))
        etabs.emplace_back(l[0].toInt(), l[1]);
    // The hourly rate: the base salary's rate, or the rate of the earlier
    // demos' first line.
    std::map<int, TContratDemo> contrats;
    // The rate is an amount with decimals in the base and is wanted in hundredths: 12.50 becomes
    // 1250. It is read from the present lines, so this query has to run before the DELETE of the
    // lines further down. A contract without such a line gets 0.
    for (const QStringList& l :
         Cnx.Lignes(QStringLiteral(
                        "SELECT C.CTT_ID, C.SAL_ID, C.ETAB_ID, C.CTT_DATE_ENTREE, COALESCE((SELECT MAX(LB.LB_R_MT_2) "
                        "FROM `%1`.LIGNE_BULLETIN LB JOIN `%1`.BULLETIN B ON B.BUL_ID = LB.BUL_ID WHERE B.CTT_ID = "
                        "C.CTT_ID AND LB.RUB_ID IN (100, 1000)), 0) * 100, (SELECT S.SAL_MATRICULE FROM "
                        "`%1`.SALARIE S WHERE S.SAL_ID = C.SAL_ID) FROM `%1`.CONTRAT C ORDER BY C.CTT_ID")
                        .arg(Base))) {
        TContratDemo c;
        c.Id = l[0].toInt();
        c.SalId = l[1].toInt();
        c.EtabId = l[2].toInt();
        c.Entree = l[3];
        // Rounds rather than cuts, because the text passes through a floating-point number, and
        // 1249.9999 must give 1250.
        c.TauxHoraire = qRound64(l[4].toDouble());
        // The charges case is not stored in the contract, so it is worked out again from the
        // employee's number.
        c.CasCharges = CasChargesDemoDeMatricule(l[5]);
        contrats[c.Id] = c;
    }
    // Hired again at his former rate.
    if (reembauche.first != 0)
        contrats[reembauche.first].TauxHoraire = contrats[reembauche.second].TauxHoraire;
    // The map is ordered by contract number, so the memberships are worked out in the same order
    // at each update.
    std::vector<TContratDemo> liste;
    for (const auto& [Id, C] : contrats)
        liste.push_back(C);
    const TAdhesionsDemo adhesions = AdhesionsDemo(etabs, liste);
    // An empty table means a base from before the memberships, written in full. Otherwise only
    // contracts without an affiliation are completed, which leaves what the other parts have
    // added.
    if (Cnx.Lignes(QStringLiteral("SELECT 1 FROM `%1`.AFFILIATION LIMIT 1").arg(Base)).isEmpty())
        EcrireAdhesions(Cnx, Base, adhesions);
    else
        AffilierNouveauxContrats(Cnx, Base, adhesions);
    Cnx.Executer(QStringLiteral("UPDATE `%1`.SALARIE SET SAL_REGLEMENT = '01' WHERE SAL_REGLEMENT = ''").arg(Base));
    // The two showcase employees must be paid by transfer whatever the base says, or their bank
    // details would not be read by a transfer.
    if (Vitrine)
        Cnx.Executer(QStringLiteral("UPDATE `%1`.SALARIE SET SAL_REGLEMENT = '01' WHERE SAL_ID IN (%2, %3)")
                         .arg(Base)
                         .arg(SalarieIbanLettresDemo)
                         .arg(SalarieSansBicDemo));
    // Earlier demos drew their IBANs without keys: made valid, the bank's
    // BIC beside; an employee paid by transfer gets an account.
    for (const QStringList& l :
         Cnx.Lignes(QStringLiteral("SELECT SAL_ID, SAL_IBAN, SAL_BIC FROM `%1`.SALARIE WHERE SAL_IBAN <> '' OR "
                                   "SAL_REGLEMENT = '01' ORDER BY SAL_ID")
                        .arg(Base))) {
        const int id = l[0].toInt();
        // An employee paid by transfer without an account arrives here with an empty text; his id
        // then serves to make one.
        QString iban = IbanDemoValide(l[1], id);
        // After the validation above, so that the letters are put into an account of the right
        // form.
        if (Vitrine && id == SalarieIbanLettresDemo)
            iban = IbanAvecLettresDemo(iban);
        // The showcase employee without a BIC stays without. For the others the BIC is worked out
        // when it is missing or when the account has changed, and kept otherwise. It comes from
        // the five characters after the country and key, so "FR76 1234 5..." gives "12345" once
        // the spaces are gone.
        const QString bic = Vitrine && id == SalarieSansBicDemo ? QString()
            : l[2].isEmpty() || iban != l[1]                    ? BicDemo(iban.mid(4, 5))
                                                                : l[2];
        // Rows that are already right are not written, so a repeated update leaves them alone.
        if (iban != l[1] || bic != l[2])
            Cnx.Executer(QStringLiteral("UPDATE `%1`.SALARIE SET SAL_IBAN = %2, SAL_BIC = %3 WHERE SAL_ID = %4")
                             .arg(Base, Cnx.Litteral(iban), Cnx.Litteral(bic), l[0]));
    }
    Cnx.Executer(QStringLiteral("UPDATE `%1`.CONTRAT SET PP_CODE = 'N1' WHERE PP_CODE = ''").arg(Base));
    // After the payment methods and accounts are put right, because the bank relations it adds are
    // worked out from both.
    MettreAJourFiltres(Cnx, Base);
    // One statement for the base, adding the May closing to the establishments that have none. A
    // closing month already set is kept.
    Cnx.Executer(QStringLiteral("INSERT INTO `%1`.PARAM_EVENEMENT (ETAB_ID, ET_CODE, PE_I_MOIS_CLOTURE) SELECT "
                                "E.ETAB_ID, '1', 5 FROM `%1`.ETABLISSEMENT E WHERE NOT EXISTS (SELECT 1 FROM "
                                "`%1`.PARAM_EVENEMENT P WHERE P.ETAB_ID = E.ETAB_ID AND P.ET_CODE = '1')")
                     .arg(Base));
    Cnx.Executer(QStringLiteral("UPDATE `%1`.CONTRAT SET CTT_CPLT_REGIME_OBLIG = '01' WHERE CTT_CPLT_REGIME_OBLIG = ''")
                     .arg(Base));

    // Removes the lines of the generator's rubrics and leaves those of other rubrics on the same
    // payslips. The hourly rates were read from these lines above.
    Cnx.Executer(QStringLiteral("DELETE FROM `%1`.LIGNE_BULLETIN WHERE RUB_ID IN (%2)")
                     .arg(Base, ListeEntiers(RubriquesLignesDemo())));
    std::map<int, TCumulsDemo> cumuls;
    // Read back from the base and not taken from the generated memberships, as the base may have
    // numbered them itself. It has to follow the writing of the memberships.
    std::map<int, TAffiliationsDemo> affiliations = AffiliationsDeLaBase(Cnx, Base);
    // The advances are worked out again from the new lines, and so the old ones go first.
    Cnx.Executer(QStringLiteral("DELETE FROM `%1`.VALEUR_REFERENCE WHERE REF_ID = %2").arg(Base).arg(RefAcompteDemo));
    // The base numbers the lines here: others may remain after the DELETE, and the generator's ids
    // could meet theirs.
    TLignesBulletinDemo lig(Cnx, Base, false);
    // A second advance for the same contract and month is refused by try_emplace, so the first
    // payslip's one stands. The rows are also held back until the open month's advances are known.
    std::map<std::pair<QString, int>, TValeurRefDemo> acomptes; // by period and contract
    // The order by period is needed by the calculation, as each contract's running totals go from
    // one month to the next. Read in another order, the cumulative amounts would be wrong.
    for (const QStringList& b :
         Cnx.Lignes(QStringLiteral("SELECT BUL_ID, CTT_ID, BUL_PERIODE FROM `%1`.BULLETIN ORDER BY BUL_PERIODE, BUL_ID")
                        .arg(Base))) {
        // A payslip whose contract is no longer in the base gets no line, instead of lines
        // computed from an empty contract.
        const auto it = contrats.find(b[1].toInt());
        if (it == contrats.end())
            continue;
        // The totals and affiliations are looked up by contract. A contract met for the first time
        // starts from fresh totals, and one without memberships from an affiliation of 0.
        const std::vector<TLigneDemo> lignes =
            LignesBulletinDemo(it->second, b[2], cumuls[it->first], affiliations[it->first]);
        for (const TLigneDemo& l : lignes)
            lig.Ajouter(b[0].toInt(), l);
        // One advance a contract and month, as the generation writes it.
        if (const qint64 acompte = AcompteDemo(lignes); acompte != 0)
            acomptes.try_emplace({b[2], it->first}, ValeurAcompteDemo(b[2], it->first, it->second.SalId, acompte));
    }
    // DOS001's advances of its open month, as the generation draws them.
    if (Vitrine) {
        // Counts the advances actually added. A contract that already has one for the month does
        // not use up a place, and the search goes on to the next.
        int n = 0;
        // Takes the employees who can really be paid by transfer, with both an account and a BIC.
        // It therefore relies on the bank details set earlier in this function and passes over the
        // showcase employee who has no BIC.
        for (const QStringList& l :
             Cnx.Lignes(QStringLiteral(
                            "SELECT D.DSB_PERIODE, D.CTT_ID, C.SAL_ID FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN D JOIN "
                            "`%1`.CONTRAT C ON C.CTT_ID = D.CTT_ID JOIN `%1`.SALARIE S ON S.SAL_ID = C.SAL_ID WHERE "
                            "D.DSB_PERIODE = (SELECT MAX(DSB_PERIODE) FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN) AND "
                            "S.SAL_REGLEMENT = '01' AND S.SAL_IBAN <> '' AND S.SAL_BIC <> '' ORDER BY D.CTT_ID")
                            .arg(Base)))
            if (n < NbAcomptesOuvertsDemo
                && acomptes
                       .try_emplace({l[0], l[1].toInt()},
                                    ValeurAcompteDemo(l[0], l[1].toInt(), l[2].toInt(), AcompteOuvertDemo))
                       .second)
                ++n;
    }
    TInsertionsDemo ref(Cnx, Base, QStringLiteral("VALEUR_REFERENCE"),
                        {"REF_ID", "VR_PERIODE", "CTT_ID", "SAL_ID", "VR_VALEUR", "VR_REF_LIBELLE", "VR_DATE_DEB"});
    for (const auto& [Cle, V] : acomptes)
        ref.Ajouter({V.RefId, V.Periode, V.CttId, V.SalId, V.Valeur, V.Libelle, V.DateDeb});
}

// Vitrine: DOS001's payroll base, which shows every case, its file
// counted under AdrIdVitrine in Superviseur.
// Cas: the second client file's base, which gets the charges tables'
// cases where it has none yet, counted under AdrIdCas.
void MettreAJourDonnees(TQELConnexionMySQL& Cnx, const QString& Commune, const QStringList& Bases,
                        const QString& Vitrine, const QString& Superviseur, int AdrIdVitrine, const QString& Cas,
                        int AdrIdCas)
{
    {
        // The common rows have their own transaction and come first, and each client file's base
        // has one too. A failure in one base leaves the bases before it validated.
        TTransactionDemo t(Cnx);
        MettreAJourCommune(Cnx, Commune);
        t.Valider();
    }
    for (const QString& b : Bases) {
        TTransactionDemo t(Cnx);
        // The cases are added before the base is updated, so their contracts go through the same
        // calculation as the others. On a later update the function answers an empty map, the loop
        // does not run, and the counters are not raised twice.
        if (b == Cas)
            for (const auto& [Periode, Av] : TPartiePaieDemo::EcrireCasCharges(Cnx, b))
                Cnx.ExecuterParametree(
                    QStringLiteral(
                        "UPDATE `%1`.AVANCEMENT_DOSSIER SET AD_I_NB_SAL = AD_I_NB_SAL + ?, AD_NB_BUL_TOTAL = "
                        "AD_NB_BUL_TOTAL + ?, AD_NB_BUL_A_VIRER = AD_NB_BUL_A_VIRER + ?, AD_NB_BUL_CALCULER "
                        "= AD_NB_BUL_CALCULER + ?, AD_NB_BUL_VALIDER = AD_NB_BUL_VALIDER + ?, "
                        "AD_NB_BUL_VIRER = AD_NB_BUL_VIRER + ? WHERE ADR_ID = ? AND AD_PERIODE = ?")
                        .arg(Superviseur),
                    {Av.NbSal, Av.NbBulTotal, Av.NbBulTotal, Av.NbBulCalc, Av.NbBulValid, Av.NbBulVir, AdrIdCas,
                     Periode});
        MettreAJourDossier(Cnx, b, b == Vitrine, Superviseur, AdrIdVitrine);
        t.Valider();
    }
}

// JourDemo of 202406 and 1 is "20240601": the day is padded to two digits so that the dates keep
// sorting as text.
QString JourDemo(const QString& Periode, int J)
{
    return Periode + QStringLiteral("%1").arg(J, 2, 10, QChar(u'0'));
}

// First column of the first row as a number. No row, or a text that is not a number, gives 0.
int EntierSql(TQELConnexionMySQL& Cnx, const QString& Requete)
{
    return Cnx.Lignes(Requete).value(0).value(0).toInt();
}

// Adds N to a headcount row, writing it when the base has none.
void CompterEffectif(TQELConnexionMySQL& Cnx, const QString& Base, bool Annuel, int Etab, const QString& Cle, int N)
{
    // Table and column names cannot be bound as parameters, so they are chosen from fixed texts
    // and placed in the statement; the values are bound.
    const QString table = Annuel ? QStringLiteral("EFFECTIF_ANNUEL") : QStringLiteral("EFFECTIF_MENSUEL");
    const QString valeur = Annuel ? QStringLiteral("EFFANN_R_VAL_GLOBAL_CALCUL") : QStringLiteral("EFFMEN_VAL_SAISIE");
    const QString date = Annuel ? QStringLiteral("EFFANN_DATE_ANNEE") : QStringLiteral("EFFMEN_DATE_PERIODE");
    // The number of rows changed tells whether the row exists. This needs N to be other than 0:
    // adding 0 changes nothing, which MySQL reports as no row, and a second one would be inserted.
    // The caller's counts start at 1.
    if (Cnx.ExecuterParametree(QStringLiteral("UPDATE `%1`.%2 SET %3 = %3 + ? WHERE ETAB_ID = ? AND %4 = ?")
                                   .arg(Base, table, valeur, date),
                               {N, Etab, Cle})
        > 0)
        return;
    if (Annuel)
        Cnx.ExecuterParametree(
            QStringLiteral("INSERT INTO `%1`.EFFECTIF_ANNUEL (ETAB_ID, EFFANN_DATE_ANNEE, "
                           "EFFANN_R_VAL_GLOBAL_SAISIE, EFFANN_R_VAL_GLOBAL_CALCUL) VALUES (?, ?, ?, ?)")
                .arg(Base),
            {Etab, Cle, -1, N});
    else
        Cnx.ExecuterParametree(QStringLiteral("INSERT INTO `%1`.EFFECTIF_MENSUEL (ETAB_ID, EFFMEN_DATE_PERIODE, "
                                              "EFFMEN_VAL_SAISIE) VALUES (?, ?, ?)")
                                   .arg(Base),
                               {Etab, Cle, N});
}

// The charges cases' establishment in Moselle, after the file's others,
// its commune for the mobility contributions: paid by the file's second
// bank (or its only one) as every establishment but the first, with a
// URSSAF body and membership of its own and the pension, tax and provident
// memberships of the file's first establishment. Answers its id.
int EcrireEtablissementMoselle(TQELConnexionMySQL& Cnx, const QString& Base, int EtabPremier,
                               const QString& RaisonSociale, const QString& Siren)
{
    // The next free number is fixed here rather than left to the base, because the NIC, the number
    // and the transfer label are all built from it.
    const int etabMoselle =
        EntierSql(Cnx, QStringLiteral("SELECT COALESCE(MAX(ETAB_ID), 0) + 1 FROM `%1`.ETABLISSEMENT").arg(Base));
    // Establishment 3 gives "00093", five digits as a SIRET needs after the nine of the SIREN.
    const QString nic = QStringLiteral("%1").arg(90 + etabMoselle, 5, 10, QChar(u'0'));
    const QString nomEtab = RaisonSociale + QStringLiteral(" - Metz");
    // Marked 0 in ETAB_B_ENTREPRISE, so the search for the head office in EcrireCasCharges does
    // not pick it. Its INSEE commune code is filled in, a column the generated establishments
    // leave out.
    Cnx.ExecuterParametree(
        QStringLiteral("INSERT INTO `%1`.ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_NOM, "
                       "ETAB_RAISON_SOCIAL, ETAB_SIREN, ETAB_NIC, ETAB_SIRET, ETAB_B_ENTREPRISE, ETAB_NUM_LIB_VOIE, "
                       "ETAB_CODE_POSTAL, ETAB_VILLE, ETAB_PAYS, ETAB_CODE_INSEE, ETAB_I_JOUR_REGLEMENT, "
                       "ETAB_LIBELLE_VIREMENT) VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, 0, '12 rue Serpenoise', ?, 'Metz', "
                       "'FR', ?, 28, ?)")
            .arg(Base),
        {etabMoselle, QStringLiteral("E%1").arg(etabMoselle, 2, 10, QChar(u'0')), nomEtab, nomEtab, RaisonSociale,
         Siren, nic, QString(Siren + nic), QString::fromLatin1(CodePostalMoselleDemo),
         QString::fromLatin1(CodeInseeMoselleDemo),
         QStringLiteral("SALAIRES E%1").arg(etabMoselle, 2, 10, QChar(u'0'))});
    Cnx.ExecuterParametree(
        QStringLiteral("INSERT INTO `%1`.PARAM_EVENEMENT (ETAB_ID, ET_CODE, PE_I_MOIS_CLOTURE) VALUES (?, '1', 5)")
            .arg(Base),
        {etabMoselle});
    // Copies the first establishment's links except the one with the lowest relation id, or its
    // one link when it has no other. Links 101 and 205 give 205; 101 alone gives 101.
    Cnx.ExecuterParametree(
        QStringLiteral("INSERT INTO `%1`.BANQUE_ETABLISSEMENT (BQ_CLT_ID, ETAB_ID) SELECT B.BQ_CLT_ID, ? FROM "
                       "`%1`.BANQUE_ETABLISSEMENT B WHERE B.ETAB_ID = ? AND (B.BQ_CLT_ID > (SELECT MIN(P.BQ_CLT_ID) "
                       "FROM `%1`.BANQUE_ETABLISSEMENT P WHERE P.ETAB_ID = B.ETAB_ID) OR (SELECT COUNT(*) FROM "
                       "`%1`.BANQUE_ETABLISSEMENT P WHERE P.ETAB_ID = B.ETAB_ID) = 1)")
            .arg(Base),
        {etabMoselle, EtabPremier});

    // Numbered here since the membership below has to name it.
    const int org = EntierSql(Cnx, QStringLiteral("SELECT COALESCE(MAX(ORG_ID), 0) + 1 FROM `%1`.ORGANISME").arg(Base));
    Cnx.ExecuterParametree(QStringLiteral("INSERT INTO `%1`.ORGANISME (ORG_ID, ORG_TYPE, ORG_CODE, ORG_LIBELLE, "
                                          "ORG_SIRET, ORG_CODE_POSTAL, ORG_VILLE) VALUES (?, '14', 'U57', 'URSSAF de "
                                          "Lorraine', '78861779300013', ?, 'Metz')")
                               .arg(Base),
                           {org, QString::fromLatin1(CodePostalMoselleDemo)});
    const int adh = EntierSql(Cnx, QStringLiteral("SELECT COALESCE(MAX(ADH_ID), 0) + 1 FROM `%1`.ADHESION").arg(Base));
    Cnx.ExecuterParametree(QStringLiteral("INSERT INTO `%1`.ADHESION (ADH_ID, ORG_ID, ADH_LIBELLE, "
                                          "ADH_REFERENCE_CONTRAT) VALUES (?, ?, ?, ?)")
                               .arg(Base),
                           {adh, org, QStringLiteral("URSSAF établissement %1").arg(etabMoselle),
                            QStringLiteral("URS%1").arg(etabMoselle, 3, 10, QChar(u'0'))});
    // The line's own id is left to the base. AffilierContratCas finds it again through the
    // membership.
    Cnx.ExecuterParametree(QStringLiteral("INSERT INTO `%1`.ADHESION_LIGNE (ADH_ID) VALUES (?)").arg(Base), {adh});
    // The first half shares the first establishment's memberships of types 1, 10 and 9, without
    // its type 14, so that the contributions of the new establishment go to the URSSAF membership
    // made above. The second half adds that one.
    Cnx.ExecuterParametree(
        QStringLiteral("INSERT INTO `%1`.ADHESION_ETAB (ADH_ID, ETAB_ID) SELECT DISTINCT A.ADH_ID, ? FROM "
                       "`%1`.ADHESION A JOIN `%1`.ORGANISME O ON O.ORG_ID = A.ORG_ID JOIN `%1`.ADHESION_ETAB E ON "
                       "E.ADH_ID = A.ADH_ID WHERE E.ETAB_ID = ? AND O.ORG_TYPE IN ('1', '10', '9') UNION SELECT ?, ?")
            .arg(Base),
        {etabMoselle, EtabPremier, adh, etabMoselle});
    return etabMoselle;
}

// A case's contract affiliated under each membership of its establishment,
// as the generator affiliates every contract. Answers its affiliations.
TAffiliationsDemo AffilierContratCas(TQELConnexionMySQL& Cnx, const QString& Base, int CttId, int EtabId)
{
    // Reads the memberships of the contract's establishment from the base, so
    // EcrireEtablissementMoselle must have finished for a contract in Moselle.
    TAffiliationsDemo aff;
    for (const QStringList& a :
         Cnx.Lignes(QStringLiteral("SELECT A.ADH_ID, O.ORG_TYPE, (SELECT MIN(L.AL_ID) FROM `%1`.ADHESION_LIGNE L WHERE "
                                   "L.ADH_ID = A.ADH_ID) FROM `%1`.ADHESION A JOIN `%1`.ORGANISME O ON O.ORG_ID = "
                                   "A.ORG_ID JOIN `%1`.ADHESION_ETAB E ON E.ADH_ID = A.ADH_ID WHERE E.ETAB_ID = %2 AND "
                                   "O.ORG_TYPE IN ('14', '1', '10', '9') ORDER BY A.ADH_ID")
                        .arg(Base)
                        .arg(EtabId))) {
        Cnx.ExecuterParametree(QStringLiteral("INSERT INTO `%1`.AFFILIATION (ADH_ID, CTT_ID) VALUES (?, ?)").arg(Base),
                               {a[0].toInt(), CttId});
        // Read before the contract line is inserted, which would put another number in its place.
        const int id = EntierSql(Cnx, QStringLiteral("SELECT LAST_INSERT_ID()"));
        // The same rule as in AffiliationsDeLaBase, the first type 9 wins. The order by ADH_ID
        // makes both give the same answer.
        if (a[1] == u"9" && aff.Prevoyance == 0)
            aff.Prevoyance = id;
        // A membership without a line gives a null here. The empty text and the word NULL are both
        // taken as such, and the contract then has the affiliation alone.
        if (!a[2].isEmpty() && a[2] != u"NULL")
            Cnx.ExecuterParametree(
                QStringLiteral("INSERT INTO `%1`.CONTRAT_ADHESION_LIGNE (AL_ID, CTT_ID) VALUES (?, ?)").arg(Base),
                {a[2].toInt(), CttId});
    }
    return aff;
}

} // namespace

// Adds the employees of the charges tables' cases to a client file's base, and answers what they
// add to each month's progress. The caller must add that to the counters: Generer does it in
// memory, MettreAJourDonnees in the table. An empty map means that nothing was written. It works
// inside the caller's transaction and needs the file's tracking rows, establishments and
// memberships to be there already.
std::map<QString, TAvancementDemo> TPartiePaieDemo::EcrireCasCharges(TQELConnexionMySQL& Cnx, const QString& Base)
{
    std::map<QString, TAvancementDemo> r;
    const std::vector<TCasChargesDemo>& cas = CasChargesDemo();
    // The first case's employee number stands for the whole set, since the cases are written
    // together. The list of cases must hold at least one.
    if (!Cnx.Lignes(QStringLiteral("SELECT 1 FROM `%1`.SALARIE WHERE SAL_MATRICULE = %2")
                        .arg(Base, Cnx.Litteral(QString::fromLatin1(cas.front().Matricule))))
             .isEmpty())
        return r;
    QStringList periodes;
    for (const QStringList& l : Cnx.Lignes(
             QStringLiteral("SELECT DISTINCT DSB_PERIODE FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN ORDER BY DSB_PERIODE")
                 .arg(Base)))
        periodes << l.value(0);
    const QList<QStringList> premier =
        Cnx.Lignes(QStringLiteral("SELECT ETAB_ID, ETAB_RAISON_SOCIAL, ETAB_SIREN FROM `%1`.ETABLISSEMENT WHERE "
                                  "ETAB_B_ENTREPRISE <> 0 ORDER BY ETAB_ID LIMIT 1")
                       .arg(Base));
    // Checked before the first write, and before the first and last periods are used.
    if (periodes.isEmpty() || premier.isEmpty())
        return r;
    // A reference into the list, so periodes must not be changed from here on.
    const QString& ouverte = periodes.back();
    const int etabPremier = premier[0][0].toInt();

    const int etabMoselle = EcrireEtablissementMoselle(Cnx, Base, etabPremier, premier[0][1], premier[0][2]);

    // The employees, paid by transfer, their contracts from before the demo's months.
    const int sal0 = EntierSql(Cnx, QStringLiteral("SELECT COALESCE(MAX(SAL_ID), 0) FROM `%1`.SALARIE").arg(Base));
    const int ctt0 = EntierSql(Cnx, QStringLiteral("SELECT COALESCE(MAX(CTT_ID), 0) FROM `%1`.CONTRAT").arg(Base));
    // Counted before the cases add their own tracking rows. With 20 contracts in the open month
    // the first case is rank 20, the next 21, as if the generator had gone on.
    int rang = EntierSql(Cnx,
                         QStringLiteral("SELECT COUNT(*) FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE = %2")
                             .arg(Base, Cnx.Litteral(ouverte)));
    // Three years before the first month: with 202301 the contracts start on 20200102, and so each
    // case is present in all the months.
    const QString entree = QString::number(periodes.front().left(4).toInt() - 3) + QStringLiteral("0102");
    std::map<int, int> parEtab;
    // The generated lines already use their own numbers, so the base numbers these.
    TLignesBulletinDemo lig(Cnx, Base, false);
    for (size_t i = 0; i < cas.size(); ++i) {
        const TCasChargesDemo& x = cas[i];
        TContratDemo c;
        // Explicit numbers after the highest ones: with 40 contracts numbered to 40, the first
        // case is 41. They are needed at once for the affiliations, the bank relation and the
        // demo's category and service.
        c.Id = ctt0 + 1 + static_cast<int>(i);
        c.SalId = sal0 + 1 + static_cast<int>(i);
        c.EtabId = x.Moselle ? etabMoselle : etabPremier;
        c.Entree = entree;
        c.TauxHoraire = x.TauxHoraire;
        // Counted from 1, so the first case is not confused with 0.
        c.CasCharges = static_cast<int>(i) + 1;
        ++parEtab[c.EtabId];
        // The years of birth go up by three, 1970, 1973 and so on. The month, in the number below,
        // is the case's rank from 1, which holds for up to twelve cases.
        const int annee = 1970 + 3 * static_cast<int>(i);
        // Thirteen digits: sex, year, month, commune of birth, order number. The second case, a
        // woman born in Moselle, gives 2 73 02 57463 101. The two-digit key is worked out from
        // these and added when the row is written.
        const QString nir = QStringLiteral("%1%2%3%4%5")
                                .arg(x.Femme ? 2 : 1)
                                .arg(annee % 100, 2, 10, QChar(u'0'))
                                .arg(1 + static_cast<int>(i), 2, 10, QChar(u'0'))
                                .arg(x.Moselle ? QStringLiteral("57463") : QStringLiteral("75056"))
                                .arg(100 + static_cast<int>(i), 3, 10, QChar(u'0'));
        const QString nom = QString::fromUtf8(x.Nom);
        const QString iban = IbanDemoValide(QString(), c.SalId);
        // The date of birth repeats the year and month used in the social-security number, with
        // day 12, so the two agree. The BIC comes from the new account as in the update of the
        // other employees.
        Cnx.ExecuterParametree(
            QStringLiteral(
                "INSERT INTO `%1`.SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM, SAL_NOM_NAISSANCE, SAL_NOM_USAGE, "
                "SAL_PRENOM, SAL_CIVILITE, SAL_NIR, SAL_DATE_NAISSANCE, SAL_IBAN, SAL_BIC, SAL_NUM_LIB_VOIE, "
                "SAL_CODE_POSTAL, SAL_VILLE, SAL_REGLEMENT) VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, '01')")
                .arg(Base),
            {c.SalId, QString::fromLatin1(x.Matricule), nom, nom, QString::fromUtf8(x.Prenom),
             x.Femme ? QStringLiteral("Mme") : QStringLiteral("M."),
             QString(nir + QStringLiteral("%1").arg(TNumeroSecu::CalculCleSecu(nir), 2, 10, QChar(u'0'))),
             QStringLiteral("%1%2%3").arg(annee).arg(1 + static_cast<int>(i), 2, 10, QChar(u'0')).arg(12), iban,
             BicDemo(iban.mid(4, 5)), QStringLiteral("%1 rue de la Gare").arg(3 + static_cast<int>(i)),
             x.Moselle ? QString::fromLatin1(CodePostalMoselleDemo) : QStringLiteral("75011"),
             x.Moselle ? QStringLiteral("Metz") : QStringLiteral("Paris")});
        // The account's relation, numbered as the generator numbers it.
        Cnx.ExecuterParametree(QStringLiteral("INSERT INTO `%1`.BANQUE (BQ_CLT_ID, SAL_ID) VALUES (?, ?)").arg(Base),
                               {1000000 + qint64(c.SalId) * 10 + 1, c.SalId});
        // Drawn once for each case and used both for the contract's state here and for its open
        // month below. The rank moves on even when the state gives no payslip.
        const int etatOuvert = EtatOuvertDemo(rang++);
        Cnx.ExecuterParametree(
            QStringLiteral("INSERT INTO `%1`.CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, "
                           "CTT_MOTIF_FIN, CTT_I_ACT_PREC, CTT_I_ETAT, CTT_B_RAPPELE, CTT_DISPOSITIF_PUBLIC, "
                           "CTT_NATURE_CONTRAT, CTT_LIBELLE_EMPLOI, CTT_RISQUE_REGIME_MAL, CTT_R_NB_HEURES, PP_CODE, "
                           "CTT_CPLT_REGIME_OBLIG, CTT_CATEGORIE_QUALIF, SER_ID) VALUES (?, ?, ?, ?, '', '', 0, ?, 0, "
                           "?, ?, ?, '200', ?, ?, ?, ?, ?)")
                .arg(Base),
            {c.Id, c.SalId, c.EtabId, c.Entree, etatOuvert == 5 ? 100 : etatOuvert * 10,
             QString::fromLatin1(x.Dispositif), QString::fromLatin1(x.Nature), QString::fromUtf8(x.Emploi),
             QStringLiteral("151.67"), QString::fromLatin1(x.Profil), QString::fromLatin1(x.Regime),
             CategorieDemo(c.Id), ServiceDemo(c.Id)});

        // After the contract has been inserted, as the affiliations name it. The result is then
        // used for each month's lines.
        const TAffiliationsDemo aff = AffilierContratCas(Cnx, Base, c.Id, c.EtabId);

        // Tracking rows and payslips month by month, the open month's state
        // following the others'.
        TCumulsDemo cumuls;
        // Goes from the oldest month to the latest, because cumuls carries the running totals of
        // this one contract.
        for (const QString& p : periodes) {
            const bool ouvert = p == ouverte;
            // Closed months are complete, in state 5; the open month takes the state drawn from
            // the rank.
            const int etat = ouvert ? etatOuvert : 5;
            int bul = 0;
            if (etat >= 3) {
                Cnx.ExecuterParametree(
                    QStringLiteral("INSERT INTO `%1`.BULLETIN (CTT_ID, BUL_DATE, BUL_DATE_DEB, "
                                   "BUL_DATE_FIN, BUL_PERIODE, BUL_ETAT) VALUES (?, ?, ?, ?, ?, ?)")
                        .arg(Base),
                    {c.Id, JourDemo(p, 28), JourDemo(p, 1), JourDemo(p, 28), p, QString::number(etat)});
                // Read before the lines and the advance are written: they use the same connection
                // and could change the answer.
                bul = EntierSql(Cnx, QStringLiteral("SELECT LAST_INSERT_ID()"));
                const std::vector<TLigneDemo> lignes = LignesBulletinDemo(c, p, cumuls, aff);
                for (const TLigneDemo& l : lignes)
                    lig.Ajouter(bul, l);
                // The advance is taken from the lines just computed, so the stored value and the
                // payslip show the same amount. An amount of 0 means that the month has none.
                if (const qint64 acompte = AcompteDemo(lignes); acompte != 0) {
                    const TValeurRefDemo v = ValeurAcompteDemo(p, c.Id, c.SalId, acompte);
                    Cnx.ExecuterParametree(
                        QStringLiteral("INSERT INTO `%1`.VALEUR_REFERENCE (REF_ID, VR_PERIODE, CTT_ID, SAL_ID, "
                                       "VR_VALEUR, VR_REF_LIBELLE, VR_DATE_DEB) VALUES (?, ?, ?, ?, ?, ?, ?)")
                            .arg(Base),
                        {v.RefId, v.Periode, v.CttId, v.SalId, v.Valeur, v.Libelle, v.DateDeb});
                }
            }
            // Written in each month, with payslip 0 while there is none. Closed months have the
            // three dates on day 28; the open one has at most the validation date, and that in
            // state 5.
            Cnx.ExecuterParametree(
                QStringLiteral("INSERT INTO `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, "
                               "DSB_I_BUL_ETAT, DSB_PERIODE_REGUL, DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_VIREMENT, "
                               "DSB_DATE_BUL_DIFFUSION) VALUES (?, ?, ?, ?, '', ?, ?, ?)")
                    .arg(Base),
                {p, c.Id, bul, etat, etat == 5 ? JourDemo(p, 28) : QString(), ouvert ? QString() : JourDemo(p, 28),
                 ouvert ? QString() : JourDemo(p, 28)});
            // One entry for each month, shared by the cases and created at the first. These are
            // increases and not totals.
            TAvancementDemo& av = r[p];
            av.Periode = p;
            ++av.NbSal;
            ++av.NbBulTotal;
            // A comparison adds 1 or 0. State 4 counts as calculated but not validated, state 5 as
            // both, and a transfer is counted for closed months.
            av.NbBulCalc += etat >= 4;
            av.NbBulValid += etat == 5;
            av.NbBulVir += !ouvert;
        }
    }
    lig.Envoyer();
    // Present every month: counted in each month and in each year's last.
    for (const auto& [Etab, N] : parEtab)
        for (const QString& p : periodes) {
            // Each month gets the establishment's number of cases. N is at least 1, as
            // CompterEffectif requires.
            CompterEffectif(Cnx, Base, false, Etab, p, N);
            // The annual figure is that of the year's last month: with 202311, 202312 and 202401
            // it is counted at 202312 and 202401. The address of the element gives the next one,
            // so the loop must run over periodes itself and by reference. The first test stops the
            // reading past the end. The annual count goes to the establishment and to row 0, which
            // sums them.
            if (&p == &periodes.back() || p.left(4) != (&p + 1)->left(4))
                for (const int e : {0, Etab})
                    CompterEffectif(Cnx, Base, true, e, p.left(4), N);
        }
    return r;
}

namespace {

// Earlier demos kept the bank links' relation ids in 32 bits: widened
// (outside any transaction, the server commits around ALTER).
void ElargirRelationsBanques(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // Names are compared in upper case on the table and column sides, since the server may keep
    // them in lower case. No row comes back when the table does not exist, and nothing is changed.
    const QList<QStringList> type =
        Cnx.Lignes(QStringLiteral("SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 AND "
                                  "UPPER(TABLE_NAME) = 'BANQUE_ETABLISSEMENT' AND UPPER(COLUMN_NAME) = 'BQ_CLT_ID'")
                       .arg(Cnx.Litteral(Base)));
    // Once the column is a bigint the statement is not run again, so later updates skip the
    // rebuilding of the table.
    if (!type.isEmpty() && type[0].value(0).compare(u"bigint", Qt::CaseInsensitive) != 0)
        Cnx.Executer(QStringLiteral("ALTER TABLE `%1`.BANQUE_ETABLISSEMENT MODIFY BQ_CLT_ID BIGINT NOT NULL DEFAULT 0")
                         .arg(Base));
}

// The directory's banks as a fresh demo has them: valid keys, the
// relation ids and six-digit emitter numbers of the generation, DOS001's
// first bank with letters in its account; then the payroll bases' links,
// which earlier demos made to the bank's id, moved to its relation id.
void MettreAJourBanques(TQELConnexionMySQL& Cnx, const QString& Annuaire, const QStringList& Bases)
{
    TTransactionDemo t(Cnx);
    // The last column is 1 for the showcase bank, and 0 or null for the others: the outer join
    // keeps the banks that belong to no client file.
    for (const QStringList& l :
         Cnx.Lignes(QStringLiteral("SELECT B.BQ_ID, B.IBAN, B.RUM, B.relationId, D.code = 'DOS001' AND B.BQ_ORDRE = 1 "
                                   "FROM `%1`.BANQUE B LEFT JOIN `%1`.DOSSIER D ON D.adrid = B.adrid ORDER BY B.BQ_ID")
                        .arg(Annuaire))) {
        const int id = l[0].toInt();
        const bool premiere = l[4] == u"1";
        // A bank without an account stays without one, unlike an employee paid by transfer.
        QString iban = l[1].isEmpty() ? l[1] : IbanDemoValide(l[1], id);
        if (premiere)
            iban = IbanAvecLettresDemo(iban);
        const QString rum = EmetteurBanqueDemo(id);
        const qint64 relation = premiere ? RelationPremiereBanqueDemo : RelationBanqueDemo(id);
        // Writes when one of the three values differs. The relation is compared as text, the form
        // in which the query returns it.
        if (iban != l[1] || rum != l[2] || QString::number(relation) != l[3])
            Cnx.Executer(QStringLiteral("UPDATE `%1`.BANQUE SET IBAN = %2, RUM = %3, relationId = %4 WHERE BQ_ID = %5")
                             .arg(Annuaire, Cnx.Litteral(iban), Cnx.Litteral(rum))
                             .arg(relation)
                             .arg(id));
    }
    // Relation ids lie above every bank id: a link moved once is not met again.
    for (const QString& b : Bases)
        Cnx.Executer(QStringLiteral("UPDATE `%1`.BANQUE_ETABLISSEMENT E JOIN `%2`.BANQUE B ON B.BQ_ID = E.BQ_CLT_ID "
                                    "SET E.BQ_CLT_ID = B.relationId WHERE B.relationId <> E.BQ_CLT_ID")
                         .arg(b, Annuaire));
    t.Valider();
}

} // namespace

// Makes the whole payroll side of a new demo. The common rows, each payroll base and the progress
// rows are validated separately, in that order.
void TPartiePaieDemo::Generer(TContexteDemo& C)
{
    TQELConnexionMySQL& cnx = C.Connexion;
    const TOptionsDemo& o = C.Options;
    TInstallationBases::InstallerBasesCommunes(cnx, o.DossierStructures, o.Prefixe);
    // Lower case, as the server may store the names that way and they are compared as texts
    // elsewhere.
    const QString superviseur = (o.Prefixe + TInstallationBases::NomBaseZovivivazud()).toLower();
    const QString commune = (o.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
    // After the installation, because the table has to exist before it can be read. One progress
    // row is enough to refuse: the rows below have fixed numbers and would collide with those
    // present.
    if (cnx.Lignes(QStringLiteral("SELECT 1 FROM `%1`.AVANCEMENT_DOSSIER LIMIT 1").arg(superviseur)).size() > 0)
        throw EQELException(QStringLiteral("TPartiePaieDemo.Generer()"),
                            QStringLiteral("La base \"%1\" contient déjà des données : la démonstration demande des "
                                           "bases neuves.")
                                .arg(superviseur));
    {
        TTransactionDemo t(cnx);
        EcrireCommune(cnx, commune, C.Periodes);
        EcrirePlanClassement(cnx, superviseur);
        EcrirePlansReference(cnx, commune);
        t.Valider();
    }

    // Keeps the address of each client file, so C.Dossiers must not grow or be moved before
    // EcrireAvancement has run.
    std::vector<std::pair<const TDossierDemo*, std::vector<TAvancementDemo>>> avancement;
    for (const TDossierDemo& d : C.Dossiers) {
        // A client file without payroll has progress rows and no base of its own.
        if (!d.AvecPaie) {
            avancement.emplace_back(&d, AvancementSansPaie(d, C.Periodes, o));
            continue;
        }
        // The journal is optional, and is called only when one has been given.
        if (C.Journal)
            C.Journal(QStringLiteral("Dossier %1").arg(d.Code));
        TPaieDossierDemo p = GenererPaieDossier(d, C.Periodes, o);
        // Making a base ends any transaction: the base first, then its rows
        // in a transaction of their own.
        TInstallationBases::InstallerBaseDossier(cnx, o.DossierStructures, d.Code, o.Prefixe);
        TTransactionDemo t(cnx);
        const QString base = (o.Prefixe + TInstallationBases::NomBaseDossier(d.Code)).toLower();
        EcrirePaie(cnx, base, d, p);
        // The cases need the base's months, establishments and memberships, hence their place
        // after EcrirePaie. What they add is merged into the counters of the same month, so that
        // the progress rows written at the end include them.
        if (d.Code == u"DOS002")
            for (const auto& [Periode, Av] : EcrireCasCharges(cnx, base))
                for (TAvancementDemo& a : p.Avancement)
                    if (a.Periode == Periode) {
                        a.NbSal += Av.NbSal;
                        a.NbBulTotal += Av.NbBulTotal;
                        a.NbBulCalc += Av.NbBulCalc;
                        a.NbBulValid += Av.NbBulValid;
                        a.NbBulVir += Av.NbBulVir;
                    }
        t.Valider();
        // The counters are moved out, as this is the last use of the generated data; the rest is
        // freed with each turn of the loop.
        avancement.emplace_back(&d, std::move(p.Avancement));
    }
    TTransactionDemo t(cnx);
    EcrireAvancement(cnx, superviseur, avancement);
    t.Valider();
}

// Brings the bases of an earlier demo up to date and answers the names of the payroll bases found.
// Structures come first for all of them, then the rows, then the directory's banks. It can be run
// again: the rows are replaced, or added where they are missing.
QStringList TPartiePaieDemo::MettreAJourBases(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options)
{
    TInstallationBases::InstallerBasesCommunes(Cnx, Options.DossierStructures, Options.Prefixe);
    // Names come back lower case (lower_case_table_names); the prefix is
    // compared here rather than written into a pattern.
    const QString debut = (Options.Prefixe + TInstallationBases::NomBaseDossier(QString())).toLower();
    QStringList bases;
    // A name must be longer than the prefix: what follows it is the client file's code, and a name
    // equal to the prefix has none.
    for (const QStringList& l :
         Cnx.Lignes(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA ORDER BY SCHEMA_NAME")))
        if (l.value(0).startsWith(debut) && l.value(0).size() > debut.size())
            bases << l.value(0);
    // A separate loop before the rows, because changing a table would end the transactions opened
    // in MettreAJourDonnees. The widening must also come before MettreAJourBanques writes the
    // larger relation ids.
    for (const QString& b : bases) {
        TInstallationBases::InstallerBaseDossier(Cnx, Options.DossierStructures, b.mid(debut.size()), Options.Prefixe);
        ElargirRelationsBanques(Cnx, b);
    }
    // The client files are generated again to learn the address ids under which the supervisor
    // counts them. The first must be DOS001 and the second DOS002, the two whose bases are named
    // below.
    const std::vector<TDossierDemo> dossiers = DossiersDemo(Options);
    MettreAJourDonnees(Cnx, (Options.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower(), bases,
                       (Options.Prefixe + TInstallationBases::NomBaseDossier(QStringLiteral("DOS001"))).toLower(),
                       (Options.Prefixe + TInstallationBases::NomBaseZovivivazud()).toLower(),
                       dossiers.empty() ? 0 : dossiers.front().AdrId,
                       (Options.Prefixe + TInstallationBases::NomBaseDossier(QStringLiteral("DOS002"))).toLower(),
                       dossiers.size() < 2 ? 0 : dossiers[1].AdrId);
    // The directory's banks of earlier demos: their keys made valid.
    const QString annuaire = TPartieAnnuaireDemo::NomBase(Options);
    // The directory may not have been made, so its bank table is looked up first. Without it the
    // payroll bases are still updated.
    if (!Cnx.Lignes(QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 AND "
                                   "UPPER(TABLE_NAME) = 'BANQUE'")
                        .arg(Cnx.Litteral(annuaire)))
             .isEmpty())
        MettreAJourBanques(Cnx, annuaire, bases);
    return bases;
}
