/*
 * Holds the demo's table of DSN value lists and turns it into the rubric and value rows stored in
 * the common base. Listes joins the lists written here with those of the contract and organism
 * classes, once, and hands out the same table on later calls. References walks that joined table
 * and looks up a data type for each rubric in DSN_CONTROLE, falling back on a name built from the
 * rubric itself. The data type ties the two kinds of row together: a value row carries it instead
 * of the rubric, so both must be built in the same pass.
 */
#include "demo/generateur/ListesEcransDsnDemo.h"

#include "demo/generateur/ContratsEcransDsnDemo.h"
#include "demo/generateur/OrganismesEcransDsnDemo.h"

#include "data/engines/mysql/QELConnexionMySQL.h"

#include <QHash>

using namespace Qt::StringLiterals;

// The table is built on the first call from function-local statics, which C++ initialises once
// even when threads race, in the order they are written. The shared lists therefore have to stand
// above ecrans, and ecrans above the joined table. The returned reference stays valid until the
// program ends, so callers may keep pointers to entries and to their text literals.
const std::vector<TListeEcranDsnDemo>& TListesEcransDsnDemo::Listes()
{
    // Lists that two rubrics share.
    using TValeurs = std::vector<std::pair<const char*, const char*>>;
    // Copied into the entries of S21.G00.06.015 and S21.G00.11.022 when ecrans is built. A code
    // added here reaches both combos, whereas a code wanted for one of them needs a list of its
    // own.
    static const TValeurs conventions = {{"0843", "Boulangerie-pâtisserie (entreprises artisanales)"},
                                         {"1486", "Bureaux d'études techniques"},
                                         {"1517", "Commerces de détail non alimentaires"},
                                         {"9999", "Sans convention collective"}};
    // Serves both the employer's rubric S21.G00.11.002 and the work place's S21.G00.85.002, so
    // that a code chosen for one can also be shown for the other.
    static const TValeurs ape = {{"1071C", "Boulangerie et boulangerie-pâtisserie"},
                                 {"4711D", "Supermarchés"},
                                 {"6920Z", "Activités comptables"},
                                 {"5610A", "Restauration traditionnelle"}};
    // Five rubrics take this list: S21.G00.11.015, S21.G00.85.006, S21.G00.30.011, S21.G00.30.015
    // and S89.G00.32.013. Overseas departments have entries of their own beside France, such as GP
    // and RE.
    static const TValeurs pays = {{"FR", "France"},     {"BE", "Belgique"},   {"CH", "Suisse"}, {"DE", "Allemagne"},
                                  {"ES", "Espagne"},    {"GP", "Guadeloupe"}, {"IT", "Italie"}, {"LU", "Luxembourg"},
                                  {"MQ", "Martinique"}, {"RE", "La Réunion"}};
    // An entry is the rubric, its label, then pairs of code and label. Codes are texts and keep
    // their leading zeros and their own width: "01" in most lists, "001" for S21.G00.82.002, and
    // "5499" beside "01" for S21.G00.11.017. A number would lose that difference. Rubrics and
    // codes must stay plain ASCII because References reads them as Latin-1, while labels may hold
    // accents because it reads them as UTF-8.
    static const std::vector<TListeEcranDsnDemo> ecrans = {
        {"S20.G00.07.004",
         "Type de contact",
         {{"01", "Contact DSN"}, {"02", "Contact pour le prélèvement à la source"}}},
        {"S21.G00.60.001",
         "Motif de l'arrêt",
         {{"01", "Maladie"},
          {"04", "Accident de travail"},
          {"05", "Accident de trajet"},
          {"06", "Maladie professionnelle"}}},
        {"S21.G00.60.011",
         "Motif de la reprise",
         {{"01", "Reprise normale"},
          {"02", "Reprise à temps partiel thérapeutique"},
          {"03", "Reprise à temps partiel pour raison médicale"}}},
        {"S21.G00.06.012",
         "Implantation de l'entreprise",
         {{"01", "Implantation en France"},
          {"02", "Implantation à l'étranger avec établissement en France"},
          {"03", "Implantation à l'étranger sans établissement en France"}}},
        {"S21.G00.06.015", "Code de convention collective principal", conventions},
        {"S20.G00.08.001",
         "Destinataire de la déclaration néant",
         {{"01", "Organismes complémentaires"},
          {"02", "Caisses de congés payés"},
          {"03", "Mutualité sociale agricole"},
          {"04", "Administration fiscale"}}},
        {"S21.G00.11.002", "Code APE", ape},
        {"S21.G00.11.009",
         "Rémunération soumise à contributions d'assurance chômage pour les expatriés",
         {{"01", "Oui"}, {"02", "Non"}}},
        {"S21.G00.11.015", "Code pays", pays},
        {"S21.G00.11.017",
         "Nature juridique de l'employeur",
         {{"01", "Employeur privé"}, {"07", "Association"}, {"5499", "Société à responsabilité limitée"}}},
        {"S21.G00.11.022", "Code de convention collective", conventions},
        {"S21.G00.11.023",
         "Code OPCO",
         {{"01", "AFDAS"},
          {"02", "ATLAS"},
          {"03", "OPCO EP"},
          {"04", "OPCO 2i"},
          {"05", "Constructys"},
          {"06", "OCAPIAT"},
          {"07", "OPCO Mobilités"},
          {"08", "Uniformation"},
          {"09", "AKTO"},
          {"10", "OPCO Commerce"},
          {"11", "OPCO Santé"}}},
        {"S21.G00.11.024", "Demande de sortie de la DSN", {{"01", "Sortie de la DSN demandée"}}},
        {"S21.G00.12.001",
         "Type d'usage des coordonnées bancaires",
         {{"01", "Prélèvement"}, {"02", "Remboursement"}, {"03", "Prélèvement et remboursement"}}},
        {"S21.G00.13.001", "Accord OETH", {{"01", "Accord agréé"}, {"02", "Sans accord"}}},
        {"S21.G00.13.002",
         "Type de bénéficiaire de l'obligation d'emploi",
         {{"01", "Travailleur handicapé reconnu"},
          {"02", "Victime d'accident du travail"},
          {"03", "Pensionné d'invalidité"}}},
        {"S21.G00.44.001",
         "Assujettissement fiscal",
         {{"01", "Taxe d'apprentissage"},
          {"02", "Contribution à la formation professionnelle"},
          {"03", "Taxe sur les salaires"}}},
        {"S21.G00.44.004",
         "Motif de non-assujettissement",
         {{"01", "Seuil d'effectif non atteint"}, {"02", "Exonération"}}},
        {"S21.G00.82.002",
         "Code de cotisation établissement",
         {{"001", "Versement mobilité"},
          {"002", "Contribution patronale de prévoyance"},
          {"003", "Contribution au dialogue social"}}},
        {"S21.G00.85.002", "Code APE du lieu de travail", ape},
        {"S21.G00.85.006", "Code pays du lieu de travail", pays},
        {"S21.G00.85.010",
         "Nature juridique du lieu de travail",
         {{"01", "Établissement de l'employeur (SIRET)"}, {"02", "Lieu de travail sans SIRET"}}},
        // The coded rubric among the contract changes.
        {"S21.G00.41.003",
         "Ancien statut du salarié (conventionnel)",
         {{"01", "Cadre dirigeant"},
          {"02", "Autres cadres au sens de la convention collective"},
          {"03", "Profession intermédiaire"},
          {"04", "Employé administratif d'entreprise, de commerce, agent de service"},
          {"05", "Ouvriers qualifiés et non qualifiés y compris ouvriers agricoles"},
          {"06", "Agent de la fonction publique d'État"},
          {"07", "Agent d'une collectivité territoriale ou d'un établissement public"}}},
        // The payment frame's pickers and grids.
        {"S21.G00.50.007",
         "Type du taux de prélèvement à la source",
         {{"01", "Taux transmis par la DGFiP"}, {"13", "Barème de taux neutre"}, {"99", "Salarié non soumis au PAS"}}},
        {"S21.G00.50.020",
         "Mois de la DSN mensuelle de rattachement",
         {{"01", "Mois principal déclaré"}, {"02", "Mois suivant le mois principal"}}},
        {"S21.G00.54.001",
         "Type d'autre élément de revenu brut",
         {{"01", "Rémunération brute des heures"},
          {"02", "Indemnité compensatrice de congés payés"},
          {"03", "Indemnité de fin de contrat"},
          {"10", "Indemnité compensatrice de préavis"}}},
        {"S21.G00.56.002",
         "Type d'erreur de prélèvement à la source",
         {{"01", "Erreur sur la rémunération nette fiscale"},
          {"02", "Erreur sur le taux"},
          {"03", "Erreur sur le montant soumis au PAS"}}},
        {"S21.G00.58.003",
         "Type d'élément de revenu net",
         {{"01", "Indemnités journalières de sécurité sociale"}, {"02", "Avantage en nature"}}},
        {"S21.G00.79.001",
         "Type de composant de base assujettie",
         {{"01", "Montant du salaire de base"},
          {"03", "Montant des heures supplémentaires"},
          {"10", "Salaire brut chômage"}}},
        {"S21.G00.84.001",
         "Code de base assujettie déclarée à tort (retraite complémentaire)",
         {{"02", "Assiette brute plafonnée"}, {"03", "Assiette brute déplafonnée"}}},
        {"S21.G00.95.001",
         "Code de base assujettie déclarée à tort (maladie, vieillesse)",
         {{"02", "Assiette brute plafonnée"}, {"03", "Assiette brute déplafonnée"}}},
        // The employee and his securities.
        {"S21.G00.30.005", "Sexe", {{"01", "Masculin"}, {"02", "Féminin"}}},
        {"S21.G00.30.011", "Code pays", pays},
        {"S21.G00.30.013",
         "Codification UE",
         {{"01", "Salarié résident en France"}, {"02", "Salarié non résident"}, {"99", "Sans objet"}}},
        {"S21.G00.30.015", "Code pays de naissance", pays},
        {"S21.G00.30.022",
         "Statut à l'étranger au sens fiscal",
         {{"01", "Salarié résident fiscal en France"},
          {"02", "Salarié non résident fiscal, imposé en France"},
          {"03", "Salarié non résident fiscal, non imposé en France"}}},
        {"S21.G00.30.023", "Cumul emploi retraite", {{"01", "Oui"}, {"02", "Non"}}},
        {"S21.G00.30.024",
         "Niveau de formation le plus élevé",
         {{"01", "Aucun diplôme"},
          {"02", "CAP, BEP"},
          {"03", "Baccalauréat"},
          {"04", "Bac + 2"},
          {"05", "Bac + 3 et plus"}}},
        {"S21.G00.30.025",
         "Niveau de diplôme préparé",
         {{"00", "Sans objet"}, {"03", "CAP, BEP"}, {"04", "Baccalauréat"}, {"05", "Bac + 2"}, {"06", "Licence"}}},
        {"S89.G00.32.013", "Code pays du bénéficiaire", pays},
        {"S89.G00.32.015",
         "Taux réduit ou dispense de retenue à la source",
         {{"01", "Taux réduit"}, {"02", "Dispense de retenue à la source"}}},
        {"S89.G00.43.001",
         "Type de rémunération",
         {{"01", "Honoraires"},
          {"02", "Commissions"},
          {"03", "Courtages"},
          {"04", "Ristournes"},
          {"05", "Jetons de présence"},
          {"06", "Droits d'auteur"},
          {"07", "Droits d'inventeur"}}},
        {"S89.G00.33.001",
         "Type d'avantage en nature",
         {{"01", "Nourriture"}, {"02", "Logement"}, {"03", "Voiture"}, {"04", "Autres avantages"}}},
        {"S89.G00.35.001",
         "Modalité de prise en charge des indemnités",
         {{"01", "Allocations forfaitaires"},
          {"02", "Remboursements de frais réels"},
          {"03", "Prise en charge directe par l'employeur"}}},
        {"S89.G00.87.001",
         "Code contexte des actions gratuites",
         {{"01", "Attribution"}, {"02", "Acquisition définitive"}, {"03", "Cession"}}},
        {"S89.G00.88.001",
         "Code contexte des stock options",
         {{"01", "Attribution"}, {"02", "Levée d'option"}, {"03", "Cession"}}},
    };
    // The block frames' own lists follow.
    static const std::vector<TListeEcranDsnDemo> l = [] {
        // Starts from a copy, since ecrans is const and the other lists have to be appended. The
        // order of the result is this table, then the contract lists, then the organism lists, and
        // References keeps that order in its rows.
        std::vector<TListeEcranDsnDemo> toutes = ecrans;
        // Entries are appended as they are, without comparing rubrics. A rubric must therefore be
        // listed in a single one of the three sources, or References would write two rubric rows
        // and two sets of values for it.
        for (const TListeEcranDsnDemo& c : TContratsEcransDsnDemo::Listes())
            toutes.push_back(c);
        // Brings in the lists for S21.G00.23.001, S21.G00.23.002 and S21.G00.15.004. A new rubric
        // of those frames belongs in that class and needs no change here.
        for (const TListeEcranDsnDemo& c : TOrganismesEcransDsnDemo::Listes())
            toutes.push_back(c);
        return toutes;
    }();
    return l;
}

// Reads the known data types in one query and keeps them in a hash, rather than asking the base
// again for each rubric. It returns rows and writes nothing itself: storing them is left to the
// caller. The base Commune must already have its DSN_CONTROLE table, because the query names it
// directly. Commune goes into the text between backquotes, as a table or base name cannot be a
// bound parameter.
TReferencesDsn TListesEcransDsnDemo::References(TQELConnexionMySQL& Cnx, const QString& Commune)
{
    // A rubric can have several rows in DSN_CONTROLE, one phase after another. They arrive by
    // rising DC_I_PHASE and insert replaces an existing key, so the last phase with a data type
    // wins. Rows with an empty data type are skipped, so that they neither erase an earlier
    // phase's type nor prevent the default one.
    QHash<QString, QString> datatypes; // by rubric
    for (const QStringList& l :
         Cnx.Lignes(u"SELECT DC_SEGMENT, DC_DATATYPE FROM `%1`.DSN_CONTROLE ORDER BY DC_I_PHASE"_s.arg(Commune)))
        if (!l.value(1).isEmpty())
            datatypes.insert(l[0], l[1]);
    TReferencesDsn r;
    for (const TListeEcranDsnDemo& l : Listes()) {
        const QString rubrique = QString::fromLatin1(l.Rubrique);
        // The default is built for the lookup even when the hash has a type: S21.G00.60.001, if
        // absent, gives DSN_S21_G00_60_001. QString(rubrique) makes a copy first, because replace
        // changes the string it is called on and the rubric must keep its dots for the row below.
        const QString datatype = datatypes.value(rubrique, u"DSN_"_s + QString(rubrique).replace(u'.', u'_'));
        // A rubric with a value list is coded.
        r.Rubriques.push_back({rubrique, datatype, QString::fromUtf8(l.Libelle), u"E"_s, 0, 80});
        // Values are filed under the data type found above, so rubrics that the common base gives
        // the same type draw on one set. With the default type a rubric has a set to itself: Sexe
        // gives two rows, 01 and 02, under DSN_S21_G00_30_005.
        for (const auto& [valeur, libelle] : l.Valeurs)
            r.Valeurs.push_back({datatype, QString::fromLatin1(valeur), QString::fromUtf8(libelle)});
    }
    return r;
}
