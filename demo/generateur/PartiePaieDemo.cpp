#include "demo/generateur/PartiePaieDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/DeclarationsDsnDemo.h"
#include "demo/generateur/InsertionsDemo.h"
#include "demo/generateur/PaieDossierDemo.h"
#include "demo/generateur/PartieGedDemo.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"

namespace {

QVariant Mt(qint64 DixMilliemes)
{
    return QVariant::fromValue(TMontant{DixMilliemes});
}

void EcrireCommune(TQELConnexionMySQL& Cnx, const QString& Base, const std::vector<QString>& Periodes)
{
    {
        TInsertionsDemo rub(Cnx, Base, QStringLiteral("RUBRIQUE"),
                            {"RUB_ID", "RUB_LIB", "RUB_LIB_LONG", "RUB_B_IMPRIMER"});
        for (const TRubriqueDemo& r : RubriquesDemo())
            rub.Ajouter({r.Id, QString::fromUtf8(r.Libelle), QString::fromUtf8(r.Libelle), -1});
    }
    {
        // The social-security ceiling (variable 1), month by month over the
        // years of the demo.
        TInsertionsDemo var(Cnx, Base, QStringLiteral("VARIABLE"),
                            {"VAR_I_CODE", "VAR_I_ANNEE", "VAR_I_MOIS", "VAR_NAT", "VAR_LIB", "VAR_R_BASE_SAL"});
        for (int annee = Periodes.front().left(4).toInt(); annee <= Periodes.back().left(4).toInt(); ++annee)
            for (int mois = 1; mois <= 12; ++mois)
                var.Ajouter({1, annee, mois, QStringLiteral("P"), QStringLiteral("Plafond de la sécurité sociale"),
                             Mt(qint64(PlafondDemo(annee)) * 10000)});
    }
    // The labels of the DSN natures, types and scopes.
    const struct
    {
        const char* Segment;
        const char* Type;
        std::vector<std::pair<const char*, const char*>> Valeurs;
    } listes[] = {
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
    };
    TInsertionsDemo ctrl(Cnx, Base, QStringLiteral("DSN_CONTROLE"), {"DC_SEGMENT", "DC_I_PHASE", "DC_DATATYPE"});
    TInsertionsDemo liste(Cnx, Base, QStringLiteral("LISTE_DSN"), {"LD_DATATYPE", "LD_I_PHASE", "LD_VALEUR", "LD_LIB"});
    for (const auto& l : listes) {
        ctrl.Ajouter({QString::fromUtf8(l.Segment), 3, QString::fromUtf8(l.Type)});
        for (const auto& [Code, Lib] : l.Valeurs)
            liste.Ajouter({QString::fromUtf8(l.Type), 3, QString::fromUtf8(Code), QString::fromUtf8(Lib)});
    }
}

// The functions of the classification plans: code, label, title mask and
// the firm's node with its path. The masks use the codes the mask dialog
// offers: the client file and the period come from the edition, the
// employee's from the payslip or the contract that adds them.
struct TPlanDemo
{
    const char* Code;
    const char* Libelle;
    const char* Masque;
    qint64 Noeud;
    const char* Chemin;
};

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

void EcrirePlanClassement(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // The document store's folders, by their node ids in the firms' plans.
    TInsertionsDemo plan(Cnx, Base, QStringLiteral("PLAN_CLASSEMENT"),
                         {"PLANC_CODE", "PLANC_LIBELLE", "PLANC_MASQUE", "KEMOGED_ID", "KEMOGED_CH"});
    for (const TPlanDemo& p : PlansDemo)
        plan.Ajouter({QString::fromUtf8(p.Code), QString::fromUtf8(p.Libelle), QString::fromUtf8(p.Masque), p.Noeud,
                      QString::fromUtf8(p.Chemin)});
}

// The reference rows the program ships in the common payroll base: every
// function with its label and default mask, no node.
void EcrirePlansReference(TQELConnexionMySQL& Cnx, const QString& Base)
{
    TInsertionsDemo plan(Cnx, Base, QStringLiteral("PLAN_CLASSEMENT"),
                         {"PLANC_CODE", "PLANC_LIBELLE", "PLANC_MASQUE", "KEMOGED_ID", "KEMOGED_CH"});
    for (const TPlanDemo& p : PlansDemo)
        plan.Ajouter({QString::fromUtf8(p.Code), QString::fromUtf8(p.Libelle), QString::fromUtf8(p.Masque), -1,
                      QStringLiteral("")});
    plan.Ajouter({QStringLiteral("JNL"), QStringLiteral("Journal de paie"),
                  QStringLiteral("Journal [DATE_DEB] - [DATE_FIN] [ETAB_FOURCHETTE]"), -1, QStringLiteral("")});
}

void EcrirePaie(TQELConnexionMySQL& Cnx, const QString& Base, const TDossierDemo& D, const TPaieDossierDemo& P)
{
    {
        TInsertionsDemo etab(Cnx, Base, QStringLiteral("ETABLISSEMENT"),
                             {"ETAB_ID", "ADR_ID", "ETAB_MATRICULE", "ETAB_LIBELLE", "ETAB_NOM", "ETAB_RAISON_SOCIAL",
                              "ETAB_SIREN", "ETAB_NIC", "ETAB_SIRET", "ETAB_B_ENTREPRISE", "ETAB_NUM_LIB_VOIE",
                              "ETAB_CODE_POSTAL", "ETAB_VILLE", "ETAB_PAYS"});
        for (const TEtablissementDemo& e : D.Etablissements)
            etab.Ajouter({e.Id, D.AdrId, QStringLiteral("E%1").arg(e.Id, 2, 10, QChar(u'0')), e.Nom, e.Nom,
                          D.RaisonSociale, D.Siren, e.Nic, QString(D.Siren + e.Nic), e.Siege ? -1 : 0, e.Adresse,
                          e.CodePostal, e.Ville, QStringLiteral("FR")});
    }
    {
        TInsertionsDemo sal(Cnx, Base, QStringLiteral("SALARIE"),
                            {"SAL_ID", "SAL_MATRICULE", "SAL_NOM", "SAL_NOM_NAISSANCE", "SAL_PRENOM", "SAL_CIVILITE",
                             "SAL_NIR", "SAL_DATE_NAISSANCE", "SAL_IBAN", "SAL_BIC", "SAL_NUM_LIB_VOIE",
                             "SAL_CODE_POSTAL", "SAL_VILLE"});
        for (const TSalarieDemo& s : P.Salaries)
            sal.Ajouter({s.Id, s.Matricule, s.Nom, s.Nom, s.Prenom, s.Civilite, s.Nir, s.DateNaissance, s.Iban, s.Bic,
                         s.Adresse, s.CodePostal, s.Ville});
    }
    {
        TInsertionsDemo ctt(Cnx, Base, QStringLiteral("CONTRAT"),
                            {"CTT_ID", "SAL_ID", "ETAB_ID", "CTT_DATE_ENTREE", "CTT_DATE_SORTIE", "CTT_MOTIF_FIN",
                             "CTT_I_ACT_PREC", "CTT_I_ETAT", "CTT_B_RAPPELE", "CTT_DISPOSITIF_PUBLIC",
                             "CTT_NATURE_CONTRAT", "CTT_LIBELLE_EMPLOI", "CTT_RISQUE_REGIME_MAL", "CTT_R_NB_HEURES"});
        for (const TContratDemo& c : P.Contrats)
            // A recalled contract is marked 1: the period closing clears "= 1".
            ctt.Ajouter({c.Id, c.SalId, c.EtabId, c.Entree, c.Sortie, c.MotifFin, c.ActPrec, c.Etat, c.Rappele ? 1 : 0,
                         c.DispositifPublic, c.Nature, c.Emploi, QStringLiteral("200"), Mt(1516700)});
    }
    {
        TInsertionsDemo bul(
            Cnx, Base, QStringLiteral("BULLETIN"),
            {"BUL_ID", "CTT_ID", "BUL_DATE", "BUL_DATE_DEB", "BUL_DATE_FIN", "BUL_PERIODE", "BUL_ETAT"});
        TInsertionsDemo lig(Cnx, Base, QStringLiteral("LIGNE_BULLETIN"),
                            {"LB_ID", "BUL_ID", "RUB_ID", "LB_LIBELLE", "LB_R_MT_1", "LB_R_MT_2", "LB_R_MT_3",
                             "LB_R_MT_4", "LB_R_MT_5", "LB_R_MT_6"});
        for (const TBulletinDemo& b : P.Bulletins) {
            bul.Ajouter({b.Id, b.CttId, b.DateFin, b.DateDeb, b.DateFin, b.Periode, QString::number(b.Etat)});
            for (const TLigneDemo& l : b.Lignes)
                lig.Ajouter({l.Id, b.Id, l.RubId, l.Libelle, Mt(l.Mt[0]), Mt(l.Mt[1]), Mt(l.Mt[2]), Mt(l.Mt[3]),
                             Mt(l.Mt[4]), Mt(l.Mt[5])});
        }
    }
    {
        TInsertionsDemo dsb(Cnx, Base, QStringLiteral("DONNEES_ZOVIVIVAZUD_BULLETIN"),
                            {"DSB_ID", "DSB_PERIODE", "CTT_ID", "BUL_ID", "DSB_I_BUL_ETAT", "DSB_PERIODE_REGUL",
                             "DSB_DATE_BUL_VALIDATION", "DSB_DATE_BUL_VIREMENT", "DSB_DATE_BUL_DIFFUSION"});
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
        for (const TEvenementDemo& e : P.Evenements)
            evt.Ajouter({e.Id, e.CttId, TDeclarationsDsnDemo::CodeEvenementArret(), e.DernierJour, e.DateFin, 1});
        TInsertionsDemo dsd(Cnx, Base, QStringLiteral("DONNEES_ZOVIVIVAZUD_DSN"),
                            {"DSD_ID", "ETAB_ID", "CTT_ID", "EVTS_ID", "DSN_ID", "DSD_I_ETAT", "DSD_PERIODE",
                             "DSD_NATURE", "DSD_CHAMP", "DSD_TYPE", "DSN_LIEE_ID", "DSD_MEMO_COMMENTAIRE", "DSD_DEPOT",
                             "DSD_B_VISUALISEE", "DSD_B_BLOQUER_CALCUL", "DSD_EVT_DECLENCHEUR",
                             "DSD_DERNIER_SIRET_CONNU"});
        for (const TDsnDemo& x : P.Dsn)
            dsd.Ajouter({x.Id, x.EtabId, x.CttId, x.EvtsId, x.DsnId, x.Etat, x.Periode, x.Nature, x.Champ, x.Type,
                         x.DsnLieeId, x.Commentaire, x.Depot, x.Visualisee ? -1 : 0, 0, QStringLiteral("00"),
                         QString()});
    }
    {
        TInsertionsDemo ann(
            Cnx, Base, QStringLiteral("EFFECTIF_ANNUEL"),
            {"ETAB_ID", "EFFANN_DATE_ANNEE", "EFFANN_R_VAL_GLOBAL_SAISIE", "EFFANN_R_VAL_GLOBAL_CALCUL"});
        for (const TEffectifDemo& e : P.EffectifsAnnuels)
            ann.Ajouter({e.EtabId, e.Cle, Mt(-10000), Mt(qint64(e.Valeur) * 10000)});
        TInsertionsDemo men(Cnx, Base, QStringLiteral("EFFECTIF_MENSUEL"),
                            {"ETAB_ID", "EFFMEN_DATE_PERIODE", "EFFMEN_VAL_SAISIE"});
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

void EcrireAvancement(TQELConnexionMySQL& Cnx, const QString& Base,
                      const std::vector<std::pair<const TDossierDemo*, std::vector<TAvancementDemo>>>& Dossiers)
{
    TInsertionsDemo av(Cnx, Base, QStringLiteral("AVANCEMENT_DOSSIER"),
                       {"AD_ID", "ADR_ID", "AD_PERIODE", "AD_B_EN_COURS", "AD_I_NB_SAL", "AD_NB_BUL_TOTAL",
                        "AD_NB_BUL_CALCULER", "AD_NB_BUL_VALIDER", "AD_NB_BUL_VIRER", "AD_NB_BUL_A_VIRER",
                        "AD_NB_DSN_ACCEPTER", "AD_NB_DSN_TOTAL"});
    int id = 0;
    for (const auto& [D, Lignes] : Dossiers)
        for (const TAvancementDemo& a : Lignes)
            // The open period is marked 1, the value the console writes and reads.
            av.Ajouter({++id, D->AdrId, a.Periode, a.EnCours ? 1 : 0, a.NbSal, a.NbBulTotal, a.NbBulCalc, a.NbBulValid,
                        a.NbBulVir, a.NbBulTotal, a.NbDsnAccepter, a.NbDsnTotal});
}

} // namespace

void TPartiePaieDemo::Generer(TContexteDemo& C)
{
    TQELConnexionMySQL& cnx = C.Connexion;
    const TOptionsDemo& o = C.Options;
    TInstallationBases::InstallerBasesCommunes(cnx, o.DossierStructures, o.Prefixe);
    const QString superviseur = (o.Prefixe + TInstallationBases::NomBaseZovivivazud()).toLower();
    const QString commune = (o.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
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

    std::vector<std::pair<const TDossierDemo*, std::vector<TAvancementDemo>>> avancement;
    for (const TDossierDemo& d : C.Dossiers) {
        if (!d.AvecPaie) {
            avancement.emplace_back(&d, AvancementSansPaie(d, C.Periodes, o));
            continue;
        }
        if (C.Journal)
            C.Journal(QStringLiteral("Dossier %1").arg(d.Code));
        TPaieDossierDemo p = GenererPaieDossier(d, C.Periodes, o);
        // Making a base ends any transaction: the base first, then its rows
        // in a transaction of their own.
        TInstallationBases::InstallerBaseDossier(cnx, o.DossierStructures, d.Code, o.Prefixe);
        TTransactionDemo t(cnx);
        EcrirePaie(cnx, (o.Prefixe + TInstallationBases::NomBaseDossier(d.Code)).toLower(), d, p);
        t.Valider();
        avancement.emplace_back(&d, std::move(p.Avancement));
    }
    TTransactionDemo t(cnx);
    EcrireAvancement(cnx, superviseur, avancement);
    t.Valider();
}

QStringList TPartiePaieDemo::MettreAJourBases(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options)
{
    TInstallationBases::InstallerBasesCommunes(Cnx, Options.DossierStructures, Options.Prefixe);
    // Names come back lower case (lower_case_table_names); the prefix is
    // compared here rather than written into a pattern.
    const QString debut = (Options.Prefixe + TInstallationBases::NomBaseDossier(QString())).toLower();
    QStringList bases;
    for (const QStringList& l :
         Cnx.Lignes(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA ORDER BY SCHEMA_NAME")))
        if (l.value(0).startsWith(debut) && l.value(0).size() > debut.size())
            bases << l.value(0);
    for (const QString& b : bases)
        TInstallationBases::InstallerBaseDossier(Cnx, Options.DossierStructures, b.mid(debut.size()), Options.Prefixe);
    return bases;
}
