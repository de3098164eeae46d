/*
 * Adds control results and fee beneficiaries to the demo's declarations, for a new demo or for one
 * that already exists. Completer writes them through the data access object inside the caller's
 * transaction. MettreAJour first converts old fee rows by SQL in every matching DSN base, then
 * opens its own access to the window declaration's base and calls Completer there. The result on
 * SegmentTemoin's segment is the marker that tells it the rows are already present.
 */
#include "demo/generateur/HonorairesEcransDsnDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/CompteDsnDemo.h"
#include "demo/generateur/DossiersDemo.h"
#include "demo/generateur/PartieEcransDsnDemo.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/objets/EntiteNet.h"

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using TValeursEntite = std::initializer_list<std::pair<QStringView, QVariant>>;

// Classe must be known to TablesBaseDsn, as its table is dereferenced untested. The returned id
// comes from the saved entity.
qint64 Sauver(TAccesDonneesDsn& Acces, QStringView Classe, TValeursEntite Valeurs)
{
    const TTableDsn& t = *TablesBaseDsn::Table(Classe);
    TEntiteNet e(*t.Classe);
    for (const auto& [nom, valeur] : Valeurs)
        e.Definir(nom, valeur);
    return Acces.Sauver(t, e)->Valeur(u"Id").value<qint64>();
}

qint64 Id(const TAccesDonneesDsn::TEntite& E)
{
    return E ? E->Valeur(u"Id").value<qint64>() : 0;
}

// The declaration's first record of a class that passes the test.
template <class F>
qint64 PremierId(TAccesDonneesDsn& Acces, QStringView Classe, qint64 Dsn, F Garder)
{
    // "First" follows the order in which LireParDsn returns the records; 0 means that none passed.
    for (const auto& e : Acces.LireParDsn(*TablesBaseDsn::Table(Classe), Dsn))
        if (Garder(*e))
            return Id(e);
    return 0;
}

// One control result to write: the block it names, the entity class its target is searched in, and
// its text. TypeHonoraire narrows that search and stays null where any record of the class will
// do.
struct TResultatNavigable
{
    const char* Segment;
    const char16_t* Classe;
    qint32 Type; // 0 error, 1 warning, 2 information
    const char* Message;
    // For a fee: its type.
    const char16_t* TypeHonoraire = nullptr;
};

// The first entry's segment must stay equal to SegmentTemoin(), since MettreAJour looks for that
// segment to know whether the results were added.
const TResultatNavigable Resultats[] = {
    {"S89.G00.32.001", u"BeneficiaireHonoraire", 1, "Le nom du bénéficiaire des honoraires est à vérifier."},
    {"S89.G00.43.001", u"Honoraire", 2, "Le type de rémunération versée au bénéficiaire est à vérifier.", u"43"},
    {"S89.G00.33.001", u"Honoraire", 2, "L'avantage en nature du bénéficiaire est à vérifier.", u"33"},
    {"S89.G00.35.001", u"Honoraire", 1, "La prise en charge des indemnités n'est pas justifiée.", u"35"},
    {"S21.G00.15.001", u"DeclarationContratCaisse", 1, "La référence de l'adhésion n'est pas connue de l'organisme."},
    {"S21.G00.34.001", u"Penibilite", 2, "Le facteur de pénibilité n'est plus à déclarer."},
    {"S21.G93.40.001", u"LigneService", 1, "La ligne de service commence avant le contrat."},
    {"S21.G00.50.001", u"Versement", 0, "La date de versement est hors du mois déclaré."},
    {"S21.G00.52.001", u"Prime", 1, "Le type de prime n'est plus admis."},
    {"S21.G00.53.003", u"Activite", 1, "L'unité de mesure de l'activité ne correspond pas au contrat."},
    {"S21.G00.54.002", u"RevenuBrut", 2, "Le montant de l'autre élément de revenu brut est à vérifier."},
    {"S21.G00.55.001", u"ComposantVersement", 1, "Le composant ne correspond pas au versement à l'organisme."},
    {"S21.G00.56.001", u"RegularisationPas", 1, "Le mois de l'erreur de prélèvement à la source est à vérifier."},
    {"S21.G00.63.001", u"Preavis", 1, "Le type de préavis ne correspond pas au motif de rupture."},
    {"S21.G00.65.002", u"DeclarationSuspensionTravail", 0, "La suspension commence avant le contrat."},
    {"S21.G00.79.004", u"CpltBaseAssujettie", 2, "Le montant du complément de base est à vérifier."},
    {"S21.G00.81.004", u"CotisationProportionnelle", 0, "Le montant de la cotisation ne correspond pas au taux."},
    {"S21.G00.86.001", u"Anciennete", 2, "Le type d'ancienneté est à vérifier."},
    // A block that no frame shows: marked seen, going nowhere.
    {"S21.G00.13.001", u"CpltOeth", 2, "L'accord relatif à l'emploi des travailleurs handicapés est à vérifier."},
};

// Cible is the id of the record the result points to, 0 for none. The same segment fills both
// segment columns.
void SauverResultat(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Segment, qint64 Cible, qint32 Type,
                    const QString& Message)
{
    Sauver(Acces, u"ResultatCtrl",
           {{u"DsnId", Dsn},
            {u"Segment", Segment},
            {u"SegmentCdc", Segment},
            {u"CibleId", Cible},
            {u"TypeMsg", Type},
            {u"Msg", Message}});
}

void AjouterResultats(TAccesDonneesDsn& Acces, qint64 Dsn)
{
    for (const TResultatNavigable& r : Resultats) {
        // A null TypeHonoraire lets the first record of the class through. For the three fee
        // entries the type must match too: the entry with "35" passes over a fee of type "43", so
        // each lands on a different fee.
        const qint64 cible = PremierId(Acces, QStringView(r.Classe), Dsn, [&r](const TEntiteNet& E) {
            return !r.TypeHonoraire || E.Valeur(u"TypeHonoraire").toString() == QStringView(r.TypeHonoraire);
        });
        // A block this declaration lacks gets no result: every one shown
        // leads somewhere.
        if (cible)
            SauverResultat(Acces, Dsn, QString::fromLatin1(r.Segment), cible, r.Type, QString::fromUtf8(r.Message));
    }
    // The nature of the contract left out of the declaration: its node
    // shows it excluded.
    if (const qint64 exclu =
            PremierId(Acces, u"DeclarationContrat", Dsn, [](const TEntiteNet& E) { return !E.Valeur(u"Inclure").toBool(); }))
        SauverResultat(Acces, Dsn, u"S21.G00.40.007"_s, exclu, 1,
                       u"La nature du contrat exclu ne correspond pas à son motif de fin."_s);
    // Without target a double click does nothing, not even the seen mark.
    SauverResultat(Acces, Dsn, u"S21.G00.30.001"_s, 0, 2, u"Un salarié déclaré n'a pas de NIR certifié."_s);
}

// Ancienne must be a real declaration id: both rows are attached to it without a check here, so
// the caller tests for 0.
void AjouterBeneficiaires(TAccesDonneesDsn& Acces, qint64 Ancienne)
{
    Sauver(Acces, u"BeneficiaireHonoraire",
           {{u"DsnId", Ancienne},
            {u"Nom", THonorairesEcransDsnDemo::NomBeneficiaireAncien()},
            {u"Prenom", u"Hugo"_s},
            {u"Qualite", u"01"_s},
            {u"Siren", u"418306712"_s},
            {u"Nic", u"00021"_s},
            {u"LibVoie", u"12 rue Moyenne"_s},
            {u"CodePostal", u"18000"_s},
            {u"Localite", u"Bourges"_s},
            {u"Pays", u"FR"_s},
            {u"Millesime", 2024}});
    // The open declaration's beneficiary, written otherwise: the same key.
    Sauver(Acces, u"BeneficiaireHonoraire",
           {{u"DsnId", Ancienne},
            {u"Nom", THonorairesEcransDsnDemo::NomBeneficiaireCasse()},
            {u"Prenom", u"claire "_s},
            {u"Qualite", u"01"_s},
            {u"Siren", u" 552100554"_s},
            {u"Nic", u"00013"_s},
            {u"Pays", u"FR"_s},
            {u"Millesime", 2024}});
}

} // namespace

// Changing this value would make MettreAJour miss the results of existing demos and add them a
// second time.
QString THonorairesEcransDsnDemo::SegmentTemoin()
{
    return u"S89.G00.32.001"_s;
}

QString THonorairesEcransDsnDemo::NomBeneficiaireAncien()
{
    return u"Garnier"_s;
}

// The blanks and capitals are the purpose of this value, as they are for the first name and SIREN
// saved with it. Trimming it would turn the row into an ordinary duplicate.
QString THonorairesEcransDsnDemo::NomBeneficiaireCasse()
{
    return u"  LEFÈVRE "_s;
}

void THonorairesEcransDsnDemo::Completer(TAccesDonneesDsn& Acces, qint64 Dsn, qint64 Ancienne)
{
    AjouterResultats(Acces, Dsn);
    if (Ancienne)
        AjouterBeneficiaires(Acces, Ancienne);
}

// The result adds up the fee rows changed or inserted in all the bases and the rows Completer
// adds. Both stages test for what is already there, so a second run finds nothing left to do.
int THonorairesEcransDsnDemo::MettreAJour(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options)
{
    // Names come back lower case; the prefix is compared here rather than
    // written into a pattern.
    const QString debut = (Options.Prefixe + TInstallationBases::NomBaseDsn(QString())).toLower();
    int ecrits = 0;
    // Listing the bases that hold the fee table spares a failing query on one without it. UPPER
    // makes the test independent of the server's table name case. An underscore in the prefix
    // would be a wildcard in a LIKE pattern, hence the plain comparison below.
    for (const QStringList& l : Cnx.Lignes(u"SELECT TABLE_SCHEMA FROM information_schema.TABLES WHERE "
                                           "UPPER(TABLE_NAME) = 'HONORAIRE' ORDER BY TABLE_SCHEMA"_s)) {
        const QString base = l.value(0);
        // A name equal to the common beginning has no client file code after it, so it is skipped
        // too.
        if (!base.startsWith(debut) || base.size() <= debut.size())
            continue;
        // Puts the base name in place of each {D} and adds the affected rows to the total.
        const auto executer = [&](const QString& Requete) {
            ecrits += static_cast<int>(Cnx.Executer(QString(Requete).replace(u"{D}"_s, base)));
        };
        // The two conversions come before the inserts, which look for remunerations already of
        // type '43'. Once converted, no '01' or '03' is left to match on a later run.
        executer(u"UPDATE `{D}`.HONORAIRE SET HON_TYPE_HONORAIRE = '43' WHERE HON_TYPE_HONORAIRE = '01'"_s);
        executer(u"UPDATE `{D}`.HONORAIRE SET HON_TYPE_HONORAIRE = '33' WHERE HON_TYPE_HONORAIRE = '03'"_s);
        // The builder's beneficiaries (their first remuneration of 850)
        // get the allowance and the second remuneration a new demo has.
        const QString sans = u" FROM `{D}`.HONORAIRE h WHERE h.HON_TYPE_HONORAIRE = '43' AND h.HON_CODE = '01' AND "
                             "h.HON_R_MONTANT = 850 AND NOT EXISTS (SELECT 1 FROM `{D}`.HONORAIRE x WHERE x.BH_ID = "
                             "h.BH_ID AND x.HON_TYPE_HONORAIRE = '%1' AND x.HON_CODE = '%2')"_s;
        // A beneficiary with a fee '43', code '01', of 850 gets a second '43' fee, code '06', of
        // 300, unless it has one. The new row has another code, so it cannot itself count as a
        // first remuneration.
        executer(u"INSERT INTO `{D}`.HONORAIRE (BH_ID, HON_CODE, HON_TYPE_HONORAIRE, HON_R_MONTANT) SELECT h.BH_ID, "
                 "'06', '43', 300"_s
                 + sans.arg(u"43"_s, u"06"_s));
        // The same beneficiary gets a '35' fee of 90 under the same condition, tested separately,
        // so one that has only one of the two rows gets just the other.
        executer(u"INSERT INTO `{D}`.HONORAIRE (BH_ID, HON_CODE, HON_TYPE_HONORAIRE, HON_R_MONTANT) SELECT h.BH_ID, "
                 "'01', '35', 90"_s
                 + sans.arg(u"35"_s, u"01"_s));
    }

    // Without a window declaration the fee conversion still counts, and its total is returned
    // alone.
    const TPartieEcransDsnDemo::TDeclarationFenetre fenetre = TPartieEcransDsnDemo::DeclarationFenetre(Cnx, Options);
    if (!fenetre.Declaration)
        return ecrits;
    const QString& dsn = fenetre.Dsn;
    const QString& commune = fenetre.Commune;
    const qint64 declaration = fenetre.Declaration;
    const auto valeur = [&](const QString& Requete) { return fenetre.Valeur(Cnx, Requete); };
    const QString n = QString::number(declaration);
    // The marker result shows that Completer has already run on this declaration; calling it again
    // would duplicate its results and beneficiaries.
    if (valeur(u"SELECT COUNT(*) FROM `{D}`.RESULTAT_CTRL WHERE DSN_ID = "_s + n
               + u" AND RC_SEGMENT = "_s + Cnx.Litteral(SegmentTemoin()))
            .toInt()
        > 0)
        return ecrits;
    // Months compare as YYYYMM text, which sorts like dates: "202402" comes before "202403". Among
    // the earlier monthly declarations the highest id is taken. With none, MAX gives NULL, which
    // reads as 0, and Completer then adds no beneficiary.
    const qint64 ancienne = valeur(u"SELECT MAX(DSN_ID) FROM `{D}`.DSN WHERE DSN_NATURE = '01' AND "
                                   "LEFT(DSN_DATE_MOIS, 6) < (SELECT LEFT(DSN_DATE_MOIS, 6) FROM `{D}`.DSN WHERE "
                                   "DSN_ID = "_s
                                   + n + u')')
                                .toLongLong();
    const QString avant = u"SELECT (SELECT COUNT(*) FROM `{D}`.RESULTAT_CTRL) + (SELECT COUNT(*) FROM "
                          "`{D}`.BENEFICIAIRE_HONORAIRE)"_s;
    // Completer returns no count, so the two tables it fills are counted before and after. The
    // difference is at most 23: 19 results from the table, the excluded contract, the one without
    // target and two beneficiaries.
    const int lignes = valeur(avant).toInt();
    // One account for both bases, the client file's and the common one, gives the address, name
    // and password for the two connections below. Being declared before acces, it is destroyed
    // after it.
    const TCompteDsnDemo compte(Cnx, {dsn, commune});
    TAccesDonneesDsn acces;
    acces.ConnecterCommun(compte.Adresse(), commune, compte.Nom(), compte.MotDePasse());
    acces.ConnecterDossier(compte.Adresse(), dsn, compte.Nom(), compte.MotDePasse(), QString(), QString());
    // The rows go through the connection of acces while the counts go through Cnx, so the second
    // count must wait until this transaction has ended.
    acces.TransactionDossier([&] { Completer(acces, declaration, ancienne); });
    acces.Deconnecter();
    return ecrits + valeur(avant).toInt() - lignes;
}
