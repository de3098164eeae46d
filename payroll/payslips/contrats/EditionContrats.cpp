/*
 * Gathers the values a work contract prints and stores them, code by code, in the document's merge
 * table. The constructor runs the whole filling: RemplirContrat reads the contract's joined row,
 * adds the identity, label and pay codes, then passes the establishment's id to RemplirHoraires
 * and RemplirAdhesions. Small helpers open the bound queries and read their fields as text,
 * amounts or dates. The merge table keeps the first value given for a code, so where several rows
 * can supply the same one, their order decides what prints.
 */
#include "payroll/payslips/contrats/EditionContrats.h"

#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/dates/QELDateHeure.h"
#include "foundation/text/MontantEnLettres.h"

#include <QHash>
#include <QVariant>

#include <utility>

namespace {

using TParametres = std::initializer_list<std::pair<const char*, QVariant>>;

// The statement with its values bound (integers as integers, the rest as text), opened.
std::unique_ptr<TQELQuery> Ouvrir(TQELDataBase* Base, const QString& Sql, TParametres Parametres)
{
    auto q = QELBdd::CreerRequete(Base, Sql, false);
    for (const auto& [nom, valeur] : Parametres) {
        TParam& p = q->ParamByName(QLatin1String(nom));
        // Only a QVariant holding an int is bound as an integer; other types, wider integers
        // included, go through toString. Ids must therefore be passed as int and codes as QString.
        if (valeur.typeId() == QMetaType::Int)
            p.SetAsInteger(valeur.toInt());
        else
            p.SetAsString(valeur.toString());
    }
    q->Open();
    return q;
}

QString Texte(TQELQuery& Q, const char* Champ)
{
    return Q.FieldByName(QLatin1String(Champ))->AsString();
}

Currency Montant(TQELQuery& Q, const char* Champ)
{
    return Currency::FromDouble(Q.FieldByName(QLatin1String(Champ))->AsFloat());
}

// Takes the date as the base stores it, in eight characters; a value of another length raises, so
// a date that may be empty has to be tested by the caller first.
QString Date(const QString& Valeur)
{
    return QELDateHeure::ConvertirChaineBaseEnChaineDate(Valeur);
}

// "0830" → "08:30"; the morning or afternoon text "08:30-12:00".
QString Plage(const QString& Debut, const QString& Fin)
{
    // Cuts by position, the first two characters then the next two, so the hour needs its leading
    // zero: "0830" gives "08:30", but "830" would give "83:0".
    const auto heure = [](const QString& H) -> QString { return H.mid(0, 2) + u':' + H.mid(2, 2); };
    return heure(Debut) + u'-' + heure(Fin);
}

struct TOrganisme
{
    // As a number: the bases write "9" as well as "09".
    int Type = 0;
    // Organismes fills this struct by position in a braced list. The text fields share one type,
    // so reordering them here without changing that list would mix up the values silently.
    QString Libelle;
    QString Adresse1;
    QString Adresse2;
    QString CodePostal;
    QString Ville;
};

// The common base's social bodies, then the client file's (an id of both
// keeps the common one).
QHash<int, TOrganisme> Organismes(TQELDataBase* BaseCPaie, TQELDataBase* BaseDossier)
{
    QHash<int, TOrganisme> r;
    // The order of the bases sets the priority: the common base is read first, and an id already
    // present is not replaced by the client file's.
    for (TQELDataBase* base : {BaseCPaie, BaseDossier}) {
        const auto q = Ouvrir(base,
                              QStringLiteral("SELECT ORG_ID, ORG_TYPE, ORG_LIBELLE, ORG_ADRESSE_1, ORG_ADRESSE_2, "
                                             "ORG_CODE_POSTAL, ORG_VILLE FROM ORGANISME ORDER BY ORG_ID"),
                              {});
        for (q->First(); !q->Eof(); q->Next()) {
            const int id = q->FieldByName(QStringLiteral("ORG_ID"))->AsInteger();
            // The type is trimmed and converted so that "9", "09" and " 9" all give 9. Text that
            // is not a number gives 0, a type RemplirAdhesions does not print.
            if (!r.contains(id))
                r.insert(id,
                         {Texte(*q, "ORG_TYPE").trimmed().toInt(), Texte(*q, "ORG_LIBELLE"), Texte(*q, "ORG_ADRESSE_1"),
                          Texte(*q, "ORG_ADRESSE_2"), Texte(*q, "ORG_CODE_POSTAL"), Texte(*q, "ORG_VILLE")});
        }
    }
    return r;
}

// Indexed by HTHEO_I_JOUR minus 1, Monday being 1. The names become part of the merge codes, so
// respelling one would leave the models' matching fields unanswered.
const char* const Jours[] = {"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI", "SAMEDI", "DIMANCHE"};

} // namespace

// The three bases are borrowed pointers that are not freed here: they must stay open while the
// document is being filled from them. The initialisers follow the order of the members, not that
// of the parameters.
TParamEditionContrat::TParamEditionContrat(int IdCtt, TClasseGed ClasseGed, const QString& BaseOrsa,
                                           const QString& AdresseOrsa, const QString& CodeCollab,
                                           const QString& FichierCMTOrigine, const QString& FichierCMT,
                                           const QString& FichierVEQ, const QString& CodeDossier,
                                           TQELDataBase* BaseZovivivazud, TQELDataBase* BaseCPaie,
                                           TQELDataBase* BddDossier)
    : FIdCtt(IdCtt), FBaseDossier(BddDossier), FBaseCPaie(BaseCPaie), FBaseZovivivazud(BaseZovivivazud),
      FCodeDossier(CodeDossier), FFichierVEQ(FichierVEQ), FFichierCMT(FichierCMT),
      FFichierCMTOrigine(FichierCMTOrigine), FCodeCollab(CodeCollab), FAdresseOrsa(AdresseOrsa), FBaseOrsa(BaseOrsa),
      FClasseGed(std::move(ClasseGed))
{ }

// Filling can start here because the base constructor has already stored the parameters and made
// the merge table. If a query or a date raises, the base part is unwound and frees the parameters
// it owns.
TEditionContrat::TEditionContrat(TParamEditionContrat* P, bool DoitLibereP) : TEditionVEQ(Nom, P, DoitLibereP)
{
    RemplirDonnees();
}

QString TEditionContrat::RequeteSelectionElementContrat()
{
    // The salary's date test sits in the join, not in the WHERE: a contract without a base salary
    // since its entry date still returns its row, with empty salary columns. With several salaries
    // the contract comes back once per salary, newest first, and RemplirContrat reads just the
    // first row.
    return QStringLiteral(
        "SELECT C.ETAB_ID, ETAB_LIBELLE, ETAB_NUM_LIB_VOIE, ETAB_CODE_POSTAL, ETAB_VILLE, ETAB_CIV, ETAB_SIREN, "
        "ETAB_NIC, SAL_TITRE, SAL_PRENOM, SAL_NOM_NAISSANCE, SAL_NUM_LIB_VOIE, SAL_CODE_POSTAL, SAL_VILLE, "
        "SAL_DATE_NAISSANCE, SAL_LIEU_NAISSANCE, SAL_NIR, CTT_I_PERIODE_ESSAI, CTT_DATE_ENTREE, CTT_DATE_SORTIE, "
        "CTT_LIBELLE_EMPLOI, CTT_QUALIFICATION, CTT_CATEGORIE_QUALIF, CTT_COEFF_QUALIF, CTT_R_NB_HEURES, "
        "CTT_MOTIF_RECOURS, CTT_R_BRUT_12_MOIS, CTT_CONV_COL, PC_CODE, SDB_R_MT_SAL, SDB_R_TX_SAL "
        "FROM CONTRAT as C INNER JOIN SALARIE as S on C.SAL_ID = S.SAL_ID "
        "INNER JOIN ETABLISSEMENT as E on C.ETAB_ID = E.ETAB_ID "
        "LEFT OUTER JOIN SALAIRE_DE_BASE as SDB on (C.CTT_ID = SDB.CTT_ID AND C.CTT_DATE_ENTREE <= "
        "SDB.SDB_DATE_PERIODE) "
        "WHERE (C.CTT_ID = :CTT) order by SDB.SDB_DATE_PERIODE DESC");
}

void TEditionContrat::RemplirDonnees()
{
    RemplirContrat();
}

void TEditionContrat::RemplirContrat()
{
    TParamEditionContrat& p = Param();
    const auto q = Ouvrir(p.FBaseDossier, RequeteSelectionElementContrat(), {{"CTT", p.FIdCtt}});
    const auto t = [&q](const char* Champ) { return Texte(*q, Champ); };
    // Kept for the two last steps: the establishment supplies the default hours and some of the
    // memberships.
    const int etab = q->FieldByName(QStringLiteral("ETAB_ID"))->AsInteger();

    AjouterCodeTexte(QStringLiteral("ETAB_RAISON_SOCIAL"), t("ETAB_LIBELLE"));
    AjouterCodeTexte(QStringLiteral("ETAB_ADRESSE"), t("ETAB_NUM_LIB_VOIE"));
    AjouterCodeTexte(QStringLiteral("ETAB_CP"), t("ETAB_CODE_POSTAL"));
    // Town and commune take the same column, so a model may use either code.
    AjouterCodeTexte(QStringLiteral("ETAB_COMMUNE"), t("ETAB_VILLE"));
    AjouterCodeTexte(QStringLiteral("ETAB_VILLE"), t("ETAB_VILLE"));
    AjouterCodeTexte(QStringLiteral("ETAB_CIV"), t("ETAB_CIV"));
    // A SIRET is the nine-digit SIREN followed by the five-digit NIC: "123456789" and "00012" give
    // "12345678900012".
    AjouterCodeTexte(QStringLiteral("ETAB_SIRET"), t("ETAB_SIREN") + t("ETAB_NIC"));
    // Only the exact code "01" gives "Mr"; any other value, an empty one included, gives "Mme".
    const QString civilite = t("SAL_TITRE") == QStringLiteral("01") ? QStringLiteral("Mr") : QStringLiteral("Mme");
    AjouterCodeTexte(QStringLiteral("SAL_CIVILITE"), civilite);
    AjouterCodeTexte(QStringLiteral("SAL_PRENOM"), t("SAL_PRENOM"));
    AjouterCodeTexte(QStringLiteral("SAL_NOM"), t("SAL_NOM_NAISSANCE"));
    AjouterCodeTexte(QStringLiteral("SAL_CIVNOMPRENOM"),
                     civilite + u' ' + t("SAL_PRENOM") + u' ' + t("SAL_NOM_NAISSANCE"));
    AjouterCodeTexte(QStringLiteral("SAL_ADRESSE"), t("SAL_NUM_LIB_VOIE"));
    AjouterCodeTexte(QStringLiteral("SAL_CP"), t("SAL_CODE_POSTAL"));
    AjouterCodeTexte(QStringLiteral("SAL_COMMUNE"), t("SAL_VILLE"));
    AjouterCodeTexte(QStringLiteral("SAL_DATE_NAISSANCE"), Date(t("SAL_DATE_NAISSANCE")));
    AjouterCodeTexte(QStringLiteral("SAL_COMMUNE_NAISSANCE"), t("SAL_LIEU_NAISSANCE"));
    AjouterCodeTexte(QStringLiteral("SAL_NUM_ID_NATIONAL"), t("SAL_NIR"));
    // Added as text, not as an amount, so the number prints as a plain integer whatever the
    // field's format.
    AjouterCodeTexte(QStringLiteral("SAL_TEMPS_PERIODE_ESSAI"),
                     QString::number(q->FieldByName(QStringLiteral("CTT_I_PERIODE_ESSAI"))->AsInteger()));
    AjouterCodeTexte(QStringLiteral("SAL_DATE_EMBAUCHE"), Date(t("CTT_DATE_ENTREE")));
    const QString sortie = t("CTT_DATE_SORTIE");
    // A contract without an end date still gets its code, with an empty text: the field then
    // prints blank, whereas a missing code would print as the model writes it. The test also keeps
    // the empty value away from the date conversion, which would raise.
    AjouterCodeTexte(QStringLiteral("SAL_DATE_SORTIE"), sortie.isEmpty() ? QString() : Date(sortie));
    AjouterCodeTexte(QStringLiteral("SAL_NOMSAL"), t("SAL_PRENOM") + u' ' + t("SAL_NOM_NAISSANCE"));
    AjouterCodeTexte(QStringLiteral("DATE_DEB_CONT"), Date(t("CTT_DATE_ENTREE")));
    // The common base's labels of the contract's codes, in one statement.
    const auto libelles = Ouvrir(
        p.FBaseCPaie,
        QStringLiteral("SELECT (SELECT CE_LIBELLE FROM CATEG_EMPLOI WHERE CE_CODE = :CAT) AS CAT, "
                       "(SELECT QUAL_LIB FROM QUALIFICATION WHERE PC_CODE = :PC AND QUAL_CODE = :QUAL) AS QUALIF, "
                       "(SELECT CC_MEMO_INTITULE FROM CONV_COL WHERE CC_CODE = :CONV) AS CONVENTION, "
                       "(SELECT LD_LIB FROM LISTE_DSN WHERE LD_DATATYPE = (SELECT DC_DATATYPE FROM DSN_CONTROLE "
                       "WHERE DC_SEGMENT = \"S21.G00.40.021\" and dc_i_phase = 3) and LD_I_PHASE = 3 AND "
                       "LD_VALEUR = :MOTIF) AS MOTIF"),
        {{"CAT", t("CTT_CATEGORIE_QUALIF")},
         {"PC", t("PC_CODE")},
         {"QUAL", t("CTT_QUALIFICATION")},
         {"CONV", t("CTT_CONV_COL")},
         {"MOTIF", t("CTT_MOTIF_RECOURS")}});
    AjouterCodeTexte(QStringLiteral("CONTRAT_CAT"), Texte(*libelles, "CAT").toLower());
    AjouterCodeTexte(QStringLiteral("CONTRAT_QUALIF"), Texte(*libelles, "QUALIF"));
    AjouterCodeTexte(QStringLiteral("CONTRAT_LIB_EMPLOI"), t("CTT_LIBELLE_EMPLOI"));
    AjouterCodeTexte(QStringLiteral("CONTRAT_COEF"), t("CTT_COEFF_QUALIF"));
    // No base salary: the empty row's values are 0.
    const Currency heures = Montant(*q, "CTT_R_NB_HEURES");
    // A stored monthly amount wins; when it is 0 the pay is the hourly rate times the contract's
    // hours. A rate of 12 over 151.67 hours gives 1820.04. With no salary row both are 0, and so
    // is the pay.
    Currency mensuel = Montant(*q, "SDB_R_MT_SAL");
    if (mensuel == Currency())
        mensuel = Montant(*q, "SDB_R_TX_SAL") * heures;
    AjouterCodeMontant(QStringLiteral("CONTRAT_REM_MEN"), mensuel);
    AjouterCodeMontant(QStringLiteral("CONTRAT_HORAIRE_MENSUEL"), heures);
    AjouterCodeTexte(QStringLiteral("CONTRAT_CATEG_QUALIF"), t("CTT_CATEGORIE_QUALIF"));
    // Spelled from the same variable as CONTRAT_REM_MEN, after the fallback above, so the words
    // and the figures agree.
    AjouterCodeTexte(QStringLiteral("SALAIRE_MENSUEL_LETTRES"),
                     MontantEnLettres(QStringLiteral("Euros"), QStringLiteral("Cents"), mensuel));
    AjouterCodeTexte(QStringLiteral("CONTRAT_CONVENTION"), Texte(*libelles, "CONVENTION").toLower());
    AjouterCodeTexte(QStringLiteral("CONTRAT_MOTIF_RECOURS"), Texte(*libelles, "MOTIF").toLower());
    RemplirHoraires(etab);
    RemplirAdhesions(etab);
}

void TEditionContrat::RemplirHoraires(int IdEtab)
{
    TParamEditionContrat& p = Param();
    // Both statements below share these columns, so the loop reads either result the same way.
    const QString colonnes =
        QStringLiteral("SELECT HTHEO_HEURE_AM_DEB, HTHEO_HEURE_AM_FIN, HTHEO_HEURE_PM_DEB, "
                       "HTHEO_HEURE_PM_FIN, HTHEO_I_JOUR, HTHEO_R_HEURES FROM HEURES_THEORIQUE as H ");
    auto q = Ouvrir(p.FBaseDossier,
                    colonnes
                        + QStringLiteral("INNER JOIN CONTRAT as C on H.CTT_ID = C.CTT_ID WHERE (H.CTT_ID = :CTT) "
                                         "ORDER BY HTHEO_I_JOUR"),
                    {{"CTT", p.FIdCtt}});
    // The establishment's hours, stored under contract 0, replace the contract's as a whole: a
    // contract with even one row of its own takes nothing from them.
    if (q->IsEmpty())
        q = Ouvrir(p.FBaseDossier,
                   colonnes + QStringLiteral("WHERE (H.CTT_ID = 0) AND (H.ETAB_ID = :ETAB) ORDER BY HTHEO_I_JOUR"),
                   {{"ETAB", IdEtab}});
    // Half hours count: the week is summed exactly, not in whole hours.
    Currency semaine;
    for (q->First(); !q->Eof(); q->Next()) {
        const int jour = q->FieldByName(QStringLiteral("HTHEO_I_JOUR"))->AsInteger();
        // Guards the index into Jours. Day 3 reads Jours[2] and gives HEURE_MERCREDI_MAT and
        // HEURE_MERCREDI_APREM.
        if (jour >= 1 && jour <= 7) {
            const QString prefixe = QStringLiteral("HEURE_") + QLatin1String(Jours[jour - 1]);
            AjouterCodeTexte(prefixe + QStringLiteral("_MAT"),
                             Plage(Texte(*q, "HTHEO_HEURE_AM_DEB"), Texte(*q, "HTHEO_HEURE_AM_FIN")));
            AjouterCodeTexte(prefixe + QStringLiteral("_APREM"),
                             Plage(Texte(*q, "HTHEO_HEURE_PM_DEB"), Texte(*q, "HTHEO_HEURE_PM_FIN")));
        }
        // Outside the day test, so each row read counts towards the week. Four days of 7.5 and one
        // of 5 make 35; without rows the total stays 0 and is still added.
        semaine = semaine + Montant(*q, "HTHEO_R_HEURES");
    }
    AjouterCodeMontant(QStringLiteral("CONTRAT_HORAIRE_HEBDO"), semaine);
}

void TEditionContrat::RemplirAdhesions(int IdEtab)
{
    TParamEditionContrat& p = Param();
    // Loaded once before the loop, as the bodies come from two bases and cannot be joined in the
    // statement run on the client file.
    const QHash<int, TOrganisme> organismes = Organismes(p.FBaseCPaie, p.FBaseDossier);
    // Ordered by body: of two memberships giving one code, the first body's is kept.
    const auto q = Ouvrir(
        p.FBaseDossier,
        QStringLiteral(
            "SELECT ADH.ADH_ID, ADH_LIBELLE, ADH_REFERENCE_CONTRAT, ADH_I_TYPE_OPS, ADH.ORG_ID, (SELECT COUNT(*) FROM "
            "AFFILIATION AS A WHERE A.CTT_ID = :CTT AND A.ADH_ID = ADH.ADH_ID) AS NB_ENREG FROM ADHESION AS ADH "
            "LEFT JOIN AFFILIATION AS AFFIL ON AFFIL.ADH_ID = ADH.ADH_ID "
            "LEFT JOIN ADHESION_LIGNE AS AL ON AL.ADH_ID = ADH.ADH_ID "
            "LEFT JOIN CONTRAT_ADHESION_LIGNE AS CAL ON CAL.AL_ID = AL.AL_ID "
            "WHERE AFFIL.CTT_ID = :CTT OR (AFFIL.CTT_ID IS NULL AND ((ADH.ADH_ID IN (SELECT ADH_ID FROM ADHESION_ETAB "
            "WHERE ETAB_ID = :ETAB) AND (ADH_I_TYPE_OPS = 0)) OR ADH.ADH_ID IN (SELECT ADH_ID FROM ADHESION_LIGNE AL "
            "INNER JOIN CONTRAT_ADHESION_LIGNE CAL ON CAL.AL_ID = AL.AL_ID))) "
            "GROUP BY ADH.ORG_ID, ADH_I_TYPE_OPS ORDER BY ADH.ORG_ID, ADH_I_TYPE_OPS"),
        {{"CTT", p.FIdCtt}, {"ETAB", IdEtab}});
    for (q->First(); !q->Eof(); q->Next()) {
        const auto o = organismes.constFind(q->FieldByName(QStringLiteral("ORG_ID"))->AsInteger());
        // A membership whose body is in neither base has no name or address to print, so it is
        // passed over.
        if (o == organismes.cend())
            continue;
        const int typeOps = q->FieldByName(QStringLiteral("ADH_I_TYPE_OPS"))->AsInteger();
        // Type 9 prints only with ADH_I_TYPE_OPS 1; its other rows match none of the branches
        // below and are ignored.
        if (o->Type == 9 && typeOps == 1) {
            AjouterCodeTexte(QStringLiteral("ORGA_PREV_NOM"), o->Libelle);
        } else if (o->Type == 1) {
            // The contract's own affiliations to that membership, counted with it.
            const int nb = q->FieldByName(QStringLiteral("NB_ENREG"))->AsInteger();
            // The statement also returns memberships to which no contract is affiliated, with a
            // count of 0. Without this test such a body could take the code, and a later one that
            // does cover the contract would be refused.
            if (nb > 0)
                AjouterCodeTexte(QStringLiteral("CONTRAT_ORGA_AGIRC_ARRCO"), o->Libelle);
        } else if (o->Type == 14) {
            // These codes are added together and nowhere else, so the number, the name and the
            // address all come from the first body of type 14.
            AjouterCodeTexte(QStringLiteral("CONTRAT_NUM_AFFIL"), Texte(*q, "ADH_REFERENCE_CONTRAT"));
            AjouterCodeTexte(QStringLiteral("CONTRAT_CAISSE_URSSAF"), o->Libelle);
            AjouterCodeTexte(
                QStringLiteral("ORGA_ADRESSE_URSSAF_MSA"),
                QStringList{o->Libelle, o->Adresse1, o->Adresse2, o->CodePostal, o->Ville}.join(QStringLiteral(", ")));
        }
    }
}
