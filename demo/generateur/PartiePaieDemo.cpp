#include "demo/generateur/PartiePaieDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/InsertionsDemo.h"
#include "demo/generateur/PaieDossierDemo.h"
#include "foundation/runtime/QELException.h"

namespace {

QVariant Mt(qint64 DixMilliemes)
{
    return QVariant::fromValue(TMontant{DixMilliemes});
}

void EcrireCommune(TQELConnexionMySQL& Cnx, const QString& Base, const std::vector<QString>& Periodes)
{
    {
        TInsertionsDemo Rub(Cnx, Base, QStringLiteral("RUBRIQUE"),
                            {"RUB_ID", "RUB_LIB", "RUB_LIB_LONG", "RUB_B_IMPRIMER"});
        for (const TRubriqueDemo& R : RubriquesDemo())
            Rub.Ajouter({R.Id, QString::fromUtf8(R.Libelle), QString::fromUtf8(R.Libelle), -1});
    }
    {
        // The social-security ceiling (variable 1), month by month over the
        // years of the demo.
        TInsertionsDemo Var(Cnx, Base, QStringLiteral("VARIABLE"),
                            {"VAR_I_CODE", "VAR_I_ANNEE", "VAR_I_MOIS", "VAR_NAT", "VAR_LIB", "VAR_R_BASE_SAL"});
        for (int Annee = Periodes.front().left(4).toInt(); Annee <= Periodes.back().left(4).toInt(); ++Annee)
            for (int Mois = 1; Mois <= 12; ++Mois)
                Var.Ajouter({1, Annee, Mois, QStringLiteral("P"), QStringLiteral("Plafond de la sécurité sociale"),
                             Mt(qint64(PlafondDemo(Annee)) * 10000)});
    }
    // The labels of the DSN natures, types and scopes.
    const struct
    {
        const char* Segment;
        const char* Type;
        std::vector<std::pair<const char*, const char*>> Valeurs;
    } Listes[] = {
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
    TInsertionsDemo Ctrl(Cnx, Base, QStringLiteral("DSN_CONTROLE"), {"DC_SEGMENT", "DC_I_PHASE", "DC_DATATYPE"});
    TInsertionsDemo Liste(Cnx, Base, QStringLiteral("LISTE_DSN"), {"LD_DATATYPE", "LD_I_PHASE", "LD_VALEUR", "LD_LIB"});
    for (const auto& L : Listes) {
        Ctrl.Ajouter({QString::fromUtf8(L.Segment), 3, QString::fromUtf8(L.Type)});
        for (const auto& [Code, Lib] : L.Valeurs)
            Liste.Ajouter({QString::fromUtf8(L.Type), 3, QString::fromUtf8(Code), QString::fromUtf8(Lib)});
    }
}

void EcrirePlanClassement(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // The document store's folders, by their node ids.
    TInsertionsDemo Plan(Cnx, Base, QStringLiteral("PLAN_CLASSEMENT"),
                         {"PLANC_CODE", "PLANC_LIBELLE", "PLANC_MASQUE", "KEMOGED_ID", "KEMOGED_CH"});
    Plan.Ajouter({QStringLiteral("BUL"), QStringLiteral("Bulletins de paie"),
                  QStringLiteral("Bulletin_[PERIODE]_[MATRICULE]"), 101, QStringLiteral("Paie\\Bulletins")});
    Plan.Ajouter({QStringLiteral("CTT"), QStringLiteral("Contrats de travail"), QStringLiteral("Contrat_[MATRICULE]"),
                  102, QStringLiteral("Paie\\Contrats")});
    Plan.Ajouter({QStringLiteral("DSN"), QStringLiteral("Déclarations sociales"), QStringLiteral("DSN_[PERIODE]"), 103,
                  QStringLiteral("Paie\\DSN")});
    Plan.Ajouter({QStringLiteral("EDI"), QStringLiteral("Éditions de paie"), QStringLiteral("[ETAT]_[PERIODE]"), 104,
                  QStringLiteral("Paie\\Editions")});
}

void EcrirePaie(TQELConnexionMySQL& Cnx, const QString& Base, const TDossierDemo& D, const TPaieDossierDemo& P)
{
    {
        TInsertionsDemo Etab(Cnx, Base, QStringLiteral("ETABLISSEMENT"),
                             {"ETAB_ID", "ADR_ID", "ETAB_MATRICULE", "ETAB_LIBELLE", "ETAB_NOM", "ETAB_RAISON_SOCIAL",
                              "ETAB_SIREN", "ETAB_NIC", "ETAB_SIRET", "ETAB_B_ENTREPRISE", "ETAB_NUM_LIB_VOIE",
                              "ETAB_CODE_POSTAL", "ETAB_VILLE", "ETAB_PAYS"});
        for (const TEtablissementDemo& E : D.Etablissements)
            Etab.Ajouter({E.Id, D.AdrId, QStringLiteral("E%1").arg(E.Id, 2, 10, QChar(u'0')), E.Nom, E.Nom,
                          D.RaisonSociale, D.Siren, E.Nic, QString(D.Siren + E.Nic), E.Siege ? -1 : 0, E.Adresse,
                          E.CodePostal, E.Ville, QStringLiteral("FR")});
    }
    {
        TInsertionsDemo Sal(Cnx, Base, QStringLiteral("SALARIE"),
                            {"SAL_ID", "SAL_MATRICULE", "SAL_NOM", "SAL_NOM_NAISSANCE", "SAL_PRENOM", "SAL_CIVILITE",
                             "SAL_NIR", "SAL_DATE_NAISSANCE", "SAL_IBAN", "SAL_BIC", "SAL_NUM_LIB_VOIE",
                             "SAL_CODE_POSTAL", "SAL_VILLE"});
        for (const TSalarieDemo& S : P.Salaries)
            Sal.Ajouter({S.Id, S.Matricule, S.Nom, S.Nom, S.Prenom, S.Civilite, S.Nir, S.DateNaissance, S.Iban, S.Bic,
                         S.Adresse, S.CodePostal, S.Ville});
    }
    {
        TInsertionsDemo Ctt(Cnx, Base, QStringLiteral("CONTRAT"),
                            {"CTT_ID", "SAL_ID", "ETAB_ID", "CTT_DATE_ENTREE", "CTT_DATE_SORTIE", "CTT_MOTIF_FIN",
                             "CTT_I_ACT_PREC", "CTT_I_ETAT", "CTT_B_RAPPELE", "CTT_DISPOSITIF_PUBLIC",
                             "CTT_NATURE_CONTRAT", "CTT_LIBELLE_EMPLOI", "CTT_RISQUE_REGIME_MAL", "CTT_R_NB_HEURES"});
        for (const TContratDemo& C : P.Contrats)
            // A recalled contract is marked 1: the period closing clears "= 1".
            Ctt.Ajouter({C.Id, C.SalId, C.EtabId, C.Entree, C.Sortie, C.MotifFin, C.ActPrec, C.Etat, C.Rappele ? 1 : 0,
                         C.DispositifPublic, C.Nature, C.Emploi, QStringLiteral("200"), Mt(1516700)});
    }
    {
        TInsertionsDemo Bul(
            Cnx, Base, QStringLiteral("BULLETIN"),
            {"BUL_ID", "CTT_ID", "BUL_DATE", "BUL_DATE_DEB", "BUL_DATE_FIN", "BUL_PERIODE", "BUL_ETAT"});
        TInsertionsDemo Lig(Cnx, Base, QStringLiteral("LIGNE_BULLETIN"),
                            {"LB_ID", "BUL_ID", "RUB_ID", "LB_LIBELLE", "LB_R_MT_1", "LB_R_MT_2", "LB_R_MT_3",
                             "LB_R_MT_4", "LB_R_MT_5", "LB_R_MT_6"});
        for (const TBulletinDemo& B : P.Bulletins) {
            Bul.Ajouter({B.Id, B.CttId, B.DateFin, B.DateDeb, B.DateFin, B.Periode, QString::number(B.Etat)});
            for (const TLigneDemo& L : B.Lignes)
                Lig.Ajouter({L.Id, B.Id, L.RubId, L.Libelle, Mt(L.Mt[0]), Mt(L.Mt[1]), Mt(L.Mt[2]), Mt(L.Mt[3]),
                             Mt(L.Mt[4]), Mt(L.Mt[5])});
        }
    }
    {
        TInsertionsDemo Dsb(Cnx, Base, QStringLiteral("DONNEES_ZOVIVIVAZUD_BULLETIN"),
                            {"DSB_ID", "DSB_PERIODE", "CTT_ID", "BUL_ID", "DSB_I_BUL_ETAT", "DSB_PERIODE_REGUL",
                             "DSB_DATE_BUL_VALIDATION", "DSB_DATE_BUL_VIREMENT", "DSB_DATE_BUL_DIFFUSION"});
        for (const TSuiviDemo& S : P.Suivis)
            Dsb.Ajouter({S.Id, S.Periode, S.CttId, S.BulId, S.Etat, QString(), S.DateValidation, S.DateVirement,
                         S.DateDiffusion});
        TInsertionsDemo Bao(Cnx, Base, QStringLiteral("BULLETINS_ANNULES_OU_OUBLIES"),
                            {"CTT_ID", "BAO_PERIODE_BULLETIN_ANNULATION"});
        for (const auto& [Ctt, Periode] : P.BulletinsAnnules)
            Bao.Ajouter({Ctt, Periode});
    }
    {
        TInsertionsDemo Evt(Cnx, Base, QStringLiteral("EVENEMENTS"),
                            {"EVTS_ID", "CTT_ID", "EVTS_DATE_FIN", "EVTS_I_ETAT"});
        for (const TEvenementDemo& E : P.Evenements)
            Evt.Ajouter({E.Id, E.CttId, E.DateFin, 1});
        TInsertionsDemo Dsd(Cnx, Base, QStringLiteral("DONNEES_ZOVIVIVAZUD_DSN"),
                            {"DSD_ID", "ETAB_ID", "CTT_ID", "EVTS_ID", "DSN_ID", "DSD_I_ETAT", "DSD_PERIODE",
                             "DSD_NATURE", "DSD_CHAMP", "DSD_TYPE", "DSN_LIEE_ID", "DSD_MEMO_COMMENTAIRE", "DSD_DEPOT",
                             "DSD_B_VISUALISEE", "DSD_B_BLOQUER_CALCUL", "DSD_EVT_DECLENCHEUR",
                             "DSD_DERNIER_SIRET_CONNU"});
        for (const TDsnDemo& X : P.Dsn)
            Dsd.Ajouter({X.Id, X.EtabId, X.CttId, X.EvtsId, X.DsnId, X.Etat, X.Periode, X.Nature, X.Champ, X.Type,
                         X.DsnLieeId, X.Commentaire, X.Depot, X.Visualisee ? -1 : 0, 0, QStringLiteral("00"),
                         QString()});
    }
    {
        TInsertionsDemo Ann(
            Cnx, Base, QStringLiteral("EFFECTIF_ANNUEL"),
            {"ETAB_ID", "EFFANN_DATE_ANNEE", "EFFANN_R_VAL_GLOBAL_SAISIE", "EFFANN_R_VAL_GLOBAL_CALCUL"});
        for (const TEffectifDemo& E : P.EffectifsAnnuels)
            Ann.Ajouter({E.EtabId, E.Cle, Mt(-10000), Mt(qint64(E.Valeur) * 10000)});
        TInsertionsDemo Men(Cnx, Base, QStringLiteral("EFFECTIF_MENSUEL"),
                            {"ETAB_ID", "EFFMEN_DATE_PERIODE", "EFFMEN_VAL_SAISIE"});
        for (const TEffectifDemo& E : P.EffectifsMensuels)
            Men.Ajouter({E.EtabId, E.Cle, E.Valeur});
    }
    {
        TInsertionsDemo Ref(Cnx, Base, QStringLiteral("VALEUR_REFERENCE"),
                            {"REF_ID", "VR_PERIODE", "CTT_ID", "SAL_ID", "VR_VALEUR", "VR_REF_LIBELLE", "PC_CODE",
                             "VR_DATE_DEB", "VR_DATE_FIN", "VR_B_MAINTIEN"});
        for (const TValeurRefDemo& V : P.ValeursRef)
            // Maintained values are marked 1, as the period closing writes them.
            Ref.Ajouter({V.RefId, V.Periode, V.CttId, V.SalId, V.Valeur, V.Libelle, QString(), V.DateDeb, V.DateFin,
                         V.Maintien ? 1 : 0});
        TInsertionsDemo Par(Cnx, Base, QStringLiteral("PARAM_DOSSIER"), {"PD_CLE", "PD_VALEUR"});
        Par.Ajouter({QStringLiteral("BLOQUE_ACCES_RESTAU"), QStringLiteral("0")});
        Par.Ajouter({QStringLiteral("MASSE_SALARIALE"), QStringLiteral("0.00")});
    }
}

void EcrireAvancement(TQELConnexionMySQL& Cnx, const QString& Base,
                      const std::vector<std::pair<const TDossierDemo*, std::vector<TAvancementDemo>>>& Dossiers)
{
    TInsertionsDemo Av(Cnx, Base, QStringLiteral("AVANCEMENT_DOSSIER"),
                       {"AD_ID", "ADR_ID", "AD_PERIODE", "AD_B_EN_COURS", "AD_I_NB_SAL", "AD_NB_BUL_TOTAL",
                        "AD_NB_BUL_CALCULER", "AD_NB_BUL_VALIDER", "AD_NB_BUL_VIRER", "AD_NB_BUL_A_VIRER",
                        "AD_NB_DSN_ACCEPTER", "AD_NB_DSN_TOTAL"});
    int Id = 0;
    for (const auto& [D, Lignes] : Dossiers)
        for (const TAvancementDemo& A : Lignes)
            // The open period is marked 1, the value the console writes and reads.
            Av.Ajouter({++Id, D->AdrId, A.Periode, A.EnCours ? 1 : 0, A.NbSal, A.NbBulTotal, A.NbBulCalc, A.NbBulValid,
                        A.NbBulVir, A.NbBulTotal, A.NbDsnAccepter, A.NbDsnTotal});
}

} // namespace

void TPartiePaieDemo::Generer(TContexteDemo& C)
{
    TQELConnexionMySQL& Cnx = C.Connexion;
    const TOptionsDemo& O = C.Options;
    TInstallationBases::InstallerBasesCommunes(Cnx, O.DossierStructures, O.Prefixe);
    const QString Superviseur = (O.Prefixe + TInstallationBases::NomBaseZovivivazud()).toLower();
    const QString Commune = (O.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
    if (Cnx.Lignes(QStringLiteral("SELECT 1 FROM `%1`.AVANCEMENT_DOSSIER LIMIT 1").arg(Superviseur)).size() > 0)
        throw EQELException(QStringLiteral("TPartiePaieDemo.Generer()"),
                            QStringLiteral("La base \"%1\" contient déjà des données : la démonstration demande des "
                                           "bases neuves.")
                                .arg(Superviseur));
    {
        TTransactionDemo T(Cnx);
        EcrireCommune(Cnx, Commune, C.Periodes);
        EcrirePlanClassement(Cnx, Superviseur);
        T.Valider();
    }

    std::vector<std::pair<const TDossierDemo*, std::vector<TAvancementDemo>>> Avancement;
    for (const TDossierDemo& D : C.Dossiers) {
        if (!D.AvecPaie) {
            Avancement.emplace_back(&D, AvancementSansPaie(D, C.Periodes, O));
            continue;
        }
        if (C.Journal)
            C.Journal(QStringLiteral("Dossier %1").arg(D.Code));
        TPaieDossierDemo P = GenererPaieDossier(D, C.Periodes, O);
        // Making a base ends any transaction: the base first, then its rows
        // in a transaction of their own.
        TInstallationBases::InstallerBaseDossier(Cnx, O.DossierStructures, D.Code, O.Prefixe);
        TTransactionDemo T(Cnx);
        EcrirePaie(Cnx, (O.Prefixe + TInstallationBases::NomBaseDossier(D.Code)).toLower(), D, P);
        T.Valider();
        Avancement.emplace_back(&D, std::move(P.Avancement));
    }
    TTransactionDemo T(Cnx);
    EcrireAvancement(Cnx, Superviseur, Avancement);
    T.Valider();
}
