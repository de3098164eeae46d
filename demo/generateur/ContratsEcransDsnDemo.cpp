/*
 * Rewrites the included contracts of one declaration with made-up values, hangs sub-rows on the
 * first of them, and holds lists of codes with their labels. Completer gives the contracts their
 * common values, then gives the first three their own, and last passes the first one's id to
 * CompleterSousBlocs, which reads that contract again by its id. Rows are found and written
 * through the caller's TAccesDonneesDsn, with tables looked up by class name in TablesBaseDsn.
 * Listes stands apart: it reads no data and only hands out a fixed table.
 */
#include "demo/generateur/ContratsEcransDsnDemo.h"

#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/objets/EntiteNet.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using TValeursEntite = std::initializer_list<std::pair<QStringView, QVariant>>;

// Sets the given fields on a contract already read, then saves it. Fields not named keep what the
// object holds, so several calls on one contract add up and the last value given to a field wins.
// Valeurs is a view on a temporary list that ends with the calling statement: use it during the
// call and never store it.
void Definir(TAccesDonneesDsn& Acces, TEntiteNet& Contrat, TValeursEntite Valeurs)
{
    for (const auto& [nom, valeur] : Valeurs)
        Contrat.Definir(nom, valeur);
    Acces.Sauver(*TablesBaseDsn::Table(u"DeclarationContrat"), Contrat);
}

// The entity's id, or 0 for a null entity. The callers rely on 0 meaning "none", as in the tests
// on the link and on the affiliation further down.
qint64 Id(const TAccesDonneesDsn::TEntite& E)
{
    return E ? E->Valeur(u"Id").value<qint64>() : 0;
}

} // namespace

// Mois is a year and month without separator, such as "202403": its first four characters serve as
// the year, and two-digit days are appended to it. With fewer than three included contracts
// nothing is written at all, since the contracts at positions 0, 1 and 2 each get a set of values
// of their own.
void TContratsEcransDsnDemo::Completer(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Mois)
{
    std::vector<TAccesDonneesDsn::TEntite> contrats;
    // Only contracts marked Inclure take part; the others are neither changed nor counted towards
    // the three needed.
    for (const auto& c : Acces.LireParDsn(*TablesBaseDsn::Table(u"DeclarationContrat"), Dsn))
        if (c->Valeur(u"Inclure").toBool())
            contrats.push_back(c);
    // Ordering by id fixes which contract plays which part, whatever order the rows were read in:
    // the lowest id gets the public service values and the sub-rows, the next the show, the third
    // the ending.
    std::sort(contrats.begin(), contrats.end(), [](const auto& A, const auto& B) { return Id(A) < Id(B); });
    if (contrats.size() < 3)
        return;
    // The places this declaration's contracts use already: the demo's other
    // places keep the uses they were made for.
    QList<qint64> lieux;
    // Gathers each non-zero place once, in the order of the sorted contracts. This must come
    // before the loop that overwrites LieuTravailId, or the places read would be the ones just
    // assigned.
    for (const auto& c : contrats)
        if (const qint64 l = c->Valeur(u"LieuTravailId").value<qint64>(); l && !lieux.contains(l))
            lieux << l;
    // Goes round the places and starts again at the end: with places 11 and 12, index 0 gives 11,
    // 1 gives 12 and 2 gives 11 again. With no place known it gives 0, which also avoids a modulo
    // by zero.
    const auto lieu = [&lieux](int I) { return lieux.isEmpty() ? qint64(0) : lieux[I % lieux.size()]; };
    // A day of the month as text: with Mois "202403", day 1 gives "20240301" and day 15 gives
    // "20240315". The stated return type makes a real QString of the sum, which matters if +
    // yields a QStringBuilder expression, as that would refer to temporaries already gone.
    const auto jour = [&Mois](int J) -> QString { return Mois + u"%1"_s.arg(J, 2, 10, QChar(u'0')); };
    const QString annee = Mois.left(4);

    // Common values for every included contract, written first because the blocks below replace
    // some of them: TypeGestionAc and StatutEmploi go from "99" to "02" on the first contract, and
    // StatutOrgSpec from "99" to "01" on the second. AlsMos alternates, "01" at even positions and
    // "99" at odd ones. The place of use is the one after the place of work, so the two differ as
    // soon as there are two places; with places 11 and 12, contract 0 gets 11 and 12, contract 1
    // gets 12 and 11.
    for (size_t i = 0; i < contrats.size(); ++i)
        Definir(Acces, *contrats[i],
                {{u"RegVieillesse", u"200"_s},
                 {u"RegMaladie", u"200"_s},
                 {u"AtRegime", u"200"_s},
                 {u"AtRisque", u"741GA"_s},
                 {u"AtTaux", 1.12},
                 {u"AlsMos", i % 2 ? u"99"_s : u"01"_s},
                 {u"PartielCotisPlein", u"02"_s},
                 {u"StatutAgirc", u"04"_s},
                 {u"UniteTpsTvl", u"10"_s},
                 {u"Modalite", u"10"_s},
                 {u"StatutEtr", u"99"_s},
                 {u"EmploiMulti", u"01"_s},
                 {u"EmployeurMulti", u"01"_s},
                 {u"TypeGestionAc", u"99"_s},
                 {u"StatutEmploi", u"99"_s},
                 {u"StatutOrgSpec", u"99"_s},
                 {u"LieuTravailId", lieu(static_cast<int>(i))},
                 {u"EtablissementUtilId", lieu(static_cast<int>(i) + 1)}});

    // Public service, IEG and unemployment insurance.
    Definir(Acces, *contrats[0],
            {{u"FpComplPcs", u"4221"_s},
             {u"FpNature", u"01"_s},
             {u"FpCategService", u"S"_s},
             {u"FpTpsTvlRef", 151.67},
             {u"FpIndiceBrut", u"0431"_s},
             {u"FpIndiceMajore", 381},
             {u"FpIndiceBrutOri", u"0412"_s},
             {u"FpNbi", 15.0},
             {u"FpAncEmployeur", u"02"_s},
             {u"FpTypeDetachement", u"01"_s},
             {u"FpIndiceCti", 49},
             {u"IegNiveauRemuneration", u"NR7"_s},
             {u"IIegCoeffHierarchique", u"1.25"_s},
             {u"IegTxServiceActif", 80.0},
             {u"IegEchelon", 6},
             {u"CatClassementFinale", 3},
             {u"CollegeCnieg", u"02"_s},
             {u"DateConvGestion", QString(annee + u"0101"_s)},
             {u"DateAdhAc", QString(annee + u"0115"_s)},
             {u"NumIntEmpl", u"EP-0042"_s},
             {u"NumConvGestion", u"CG-2019-17"_s},
             {u"TypeGestionAc", u"02"_s},
             {u"AffAc", u"AC75"_s},
             {u"StatutEmploi", u"02"_s}});

    // A live show.
    Definir(Acces, *contrats[1],
            {{u"NumeroLabel", u"PSV-2023-118"_s},
             {u"NumeroLicenceEntSpec", u"PLATESV-R-2021-004512"_s},
             {u"StatutOrgSpec", u"01"_s},
             {u"NumeroObjetSpec", u"OBJ-0317"_s},
             {u"Pourboire", u"02"_s}});

    // Ended in the month.
    Definir(Acces, *contrats[2],
            {{u"DateFin", jour(15)},
             {u"MotifRupture", u"059"_s},
             {u"StatutPart", u"01"_s},
             {u"DateNotifRupture", jour(1)},
             {u"DateDjtp", jour(15)},
             {u"IndemnPreavis", 1250.0},
             {u"SoldeCongesAcqNonPrisStr", 4.5},
             {u"NbMoisCsp", 0.0},
             {u"Transaction", false}});

    // Comes after the saves above, because the callee reads the contract again by id and copies
    // its LieuTravailId into the service line.
    CompleterSousBlocs(Acces, Dsn, Mois, Id(contrats[0]));
}

namespace {

// Builds a new entity of the table's class, sets the given fields, saves it and returns the id of
// what Sauver hands back, or 0 if that is null. Classe must be a name TablesBaseDsn::Table knows,
// since its result is dereferenced directly. It looks for no existing row first: a caller that
// wants to reuse one has to search for it, as is done for the affiliation below.
qint64 SauverEntite(TAccesDonneesDsn& Acces, QStringView Classe, TValeursEntite Valeurs)
{
    const TTableDsn& t = *TablesBaseDsn::Table(Classe);
    TEntiteNet e(*t.Classe);
    for (const auto& [nom, valeur] : Valeurs)
        e.Definir(nom, valeur);
    return Id(Acces.Sauver(t, e));
}

// The first link of the declaration towards an organism of that type.
qint64 LienVers(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Type)
{
    // Goes from the organisms of that type to the links that point at them. An organism without a
    // link does not end the search: the next one of the same type is tried, and 0 comes back only
    // when none has a link.
    for (const auto& c : Acces.LireParDsn(*TablesBaseDsn::Table(u"DeclarationCaisse"), Dsn))
        if (c->Valeur(u"TypeCaisse").toString() == Type)
            for (const auto& l : Acces.LireParDsn(*TablesBaseDsn::Table(u"DeclarationContratCaisse"), Dsn))
                if (l->Valeur(u"DeclarationCaisseId").value<qint64>() == Id(c))
                    return Id(l);
    return 0;
}

} // namespace

// DeclarationContrat is the id of the contract's row in this declaration, not its ContratId; both
// are needed below, as the sub-rows do not all refer to the contract in the same way. If no such
// row is found, nothing is written.
void TContratsEcransDsnDemo::CompleterSousBlocs(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Mois,
                                                qint64 DeclarationContrat)
{
    const TTableDsn& tableContrats = *TablesBaseDsn::Table(u"DeclarationContrat");
    const auto contrat = Acces.Recup(tableContrats, DeclarationContrat);
    if (!contrat)
        return;
    const auto jour = [&Mois](int J) -> QString { return Mois + u"%1"_s.arg(J, 2, 10, QChar(u'0')); };

    // The AGIRC-ARRCO affiliation carries the declaration's wrongful
    // affiliations: a provident one shows none. The builder makes both;
    // a demo made before it hung them on a provident affiliation.
    const TTableDsn& aTort = *TablesBaseDsn::Table(u"AffilRetraiteATort");
    // Read before anything is created, so the list holds only the rows that were there already;
    // whether it is empty later decides between moving rows and making one.
    const std::vector<TAccesDonneesDsn::TEntite> torts = Acces.LireParDsn(aTort, Dsn);
    // Without a link to an organism of type "01" there is nothing to hang the affiliation on, so
    // this whole step is skipped and existing rows stay as they are. The sub-rows further down are
    // still written.
    if (const qint64 lien = LienVers(Acces, Dsn, u"01"_s)) {
        qint64 reta = 0;
        // An affiliation fits only if contract, link and option all match. The loop does not stop
        // at the first match, so with several the last one read is kept.
        for (const auto& a : Acces.LireParDsn(*TablesBaseDsn::Table(u"AffiliationPrev"), Dsn))
            if (a->Valeur(u"DeclarationContratId").value<qint64>() == DeclarationContrat
                && a->Valeur(u"DeclarationContratCaisseId").value<qint64>() == lien
                && a->Valeur(u"Option").toString() == CodeRetraite())
                reta = Id(a);
        // Made only when none was found, so a declaration that already has this affiliation does
        // not get a second one. It starts on the first of the month.
        if (!reta)
            reta = SauverEntite(Acces, u"AffiliationPrev",
                                {{u"DeclarationContratId", DeclarationContrat},
                                 {u"DeclarationContratCaisseId", lien},
                                 {u"Option", CodeRetraite()},
                                 {u"DateDeb", jour(1)}});
        // All the declaration's rows, whichever affiliation they hung on, move to this one and
        // take the same option and reference.
        for (const auto& t : torts) {
            t->Definir(u"AffiliationPrevId", reta);
            t->Definir(u"Option", CodeATort());
            t->Definir(u"RefAdheEmployeur", ReferenceATort());
            Acces.Sauver(aTort, *t);
        }
        // One row is made only if the declaration had none; with existing rows the loop above has
        // done the work, and running this step again adds nothing.
        if (torts.empty())
            SauverEntite(
                Acces, u"AffilRetraiteATort",
                {{u"AffiliationPrevId", reta}, {u"Option", CodeATort()}, {u"RefAdheEmployeur", ReferenceATort()}});
    }

    // Suspensions and notices refer to the contract by DsnId and ContratId together, while
    // seniority, exposure and service lines below use DeclarationContratId. Mixing the two keys
    // would tie a row to another contract or to none.
    const QVariant contratId = contrat->Valeur(u"ContratId");
    // One and a half days over two dates, the 18th and the 19th, so that the count shows a
    // fraction rather than following from the dates.
    SauverEntite(Acces, u"DeclarationSuspensionTravail",
                 {{u"DsnId", Dsn},
                  {u"ContratId", contratId},
                  {u"Motif", u"507"_s},
                  {u"DateDeb", jour(18)},
                  {u"DateFin", jour(19)},
                  {u"NbJourSusFrac", 1.5}});
    // Day 28 exists in every month, so the end date is valid whatever Mois is.
    SauverEntite(Acces, u"Preavis",
                 {{u"DsnId", Dsn},
                  {u"ContratId", contratId},
                  {u"TypePreavis", u"01"_s},
                  {u"DateDeb", jour(1)},
                  {u"DateFin", jour(28)}});
    // A second notice, of the type listed below as having no applicable clause, hence without
    // dates.
    SauverEntite(Acces, u"Preavis", {{u"DsnId", Dsn}, {u"ContratId", contratId}, {u"TypePreavis", u"90"_s}});
    // By the lists below, type "02" is seniority in the branch and unit "03" is months: 27 months.
    SauverEntite(
        Acces, u"Anciennete",
        {{u"DeclarationContratId", DeclarationContrat}, {u"TypeAnc", u"02"_s}, {u"Unite", u"03"_s}, {u"Valeur", 27}});
    SauverEntite(Acces, u"Penibilite",
                 {{u"DeclarationContratId", DeclarationContrat}, {u"Facteur", u"08"_s}, {u"AnneeRatt", 2024}});
    // The place is taken from the contract as read again above, so the line names the same place
    // as its contract. TpsTvl equals TpsTvlRef, which agrees with the full-time code "10" in
    // Modalite.
    SauverEntite(Acces, u"LigneService",
                 {{u"DeclarationContratId", DeclarationContrat},
                  {u"Numero", u"3"_s},
                  {u"DateDebut", jour(1)},
                  {u"DateFin", jour(28)},
                  {u"LibEmploi", u"Agent d'accueil"_s},
                  {u"LieuTravailId", contrat->Valeur(u"LieuTravailId")},
                  {u"GenreNavigation", u"01"_s},
                  {u"CatService", u"S"_s},
                  {u"Modalite", u"10"_s},
                  {u"QuotTrav", u"10"_s},
                  {u"TpsTvl", 151.67},
                  {u"TpsTvlRef", 151.67}});
}

// Each entry holds a rubric's identifier, its label, and its codes with their labels. Codes are
// texts, not numbers: leading zeros count, as in "059", and some hold letters, as in "388a" or
// "741GA".
const std::vector<TListeEcranDsnDemo>& TContratsEcransDsnDemo::Listes()
{
    // Built once, on the first call, and kept until the program ends, so the reference returned
    // stays valid for callers. The contract's sub-blocks come first, then the S21.G00.40 rubrics
    // of the contract itself, then the S21.G00.62 ones for its end. Codes written above have their
    // entry here, such as suspension motive "507", notice type "90" or ending motive "059"; when a
    // code changes above, check that its list still has it.
    static const std::vector<TListeEcranDsnDemo> l = {
        // The contract frame's sub-blocks.
        {"S21.G00.34.001",
         "Facteur d'exposition",
         {{"01", "Manutentions manuelles de charges"},
          {"02", "Postures pénibles"},
          {"03", "Vibrations mécaniques"},
          {"04", "Agents chimiques dangereux"},
          {"05", "Activités exercées en milieu hyperbare"},
          {"06", "Températures extrêmes"},
          {"07", "Bruit"},
          {"08", "Travail de nuit"},
          {"09", "Travail en équipes successives alternantes"},
          {"10", "Travail répétitif"}}},
        {"S21.G00.63.001",
         "Type de préavis",
         {{"01", "Préavis effectué et payé"},
          {"02", "Préavis non effectué et payé"},
          {"03", "Préavis non effectué et non payé"},
          {"60", "Préavis non effectué (congé de reclassement)"},
          {"90", "Pas de clause de préavis applicable"}}},
        {"S21.G00.65.001",
         "Motif de suspension",
         {{"501", "Congé divers non rémunéré"},
          {"507", "Chômage intempéries"},
          {"601", "Mobilité volontaire sécurisée"}}},
        {"S21.G00.65.004",
         "Position de détachement",
         {{"01", "Détachement"}, {"02", "Disponibilité"}, {"03", "Hors cadres"}}},
        {"S21.G00.71.002",
         "Code régime de retraite complémentaire",
         {{"90000", "Pas de retraite complémentaire"},
          {"RETA", "Retraite complémentaire AGIRC-ARRCO"},
          {"RETC", "Retraite complémentaire AGIRC-ARRCO (cadres)"},
          {"RUAA", "Régime unifié AGIRC-ARRCO"},
          {"CNBF", "Caisse nationale des barreaux français"},
          {"CRPCEN", "Caisse de retraite des clercs et employés de notaires"},
          {"CRPNPAC", "Caisse de retraite du personnel navigant"},
          {"IRCANTEC", "IRCANTEC"}}},
        {"S21.G00.86.001",
         "Type d'ancienneté",
         {{"01", "Ancienneté dans l'entreprise"},
          {"02", "Ancienneté dans la branche"},
          {"03", "Ancienneté dans le métier"}}},
        {"S21.G00.86.002", "Unité de mesure de l'ancienneté", {{"01", "Jours"}, {"02", "Semaines"}, {"03", "Mois"}}},
        {"S21.G00.40.003",
         "Code statut catégoriel retraite complémentaire obligatoire",
         {{"01", "Cadre (articles 4 et 4 bis)"},
          {"02", "Extension cadre (article 36)"},
          {"04", "Non cadre"},
          {"98", "Retraite complémentaire ne définissant pas de statut cadre ou non cadre"},
          {"99", "Pas de retraite complémentaire"}}},
        {"S21.G00.40.004",
         "Profession et catégorie socioprofessionnelle",
         {{"388a", "Ingénieurs et cadres d'étude, recherche et développement en informatique"},
          {"543d", "Employés administratifs divers d'entreprises"},
          {"636d", "Boulangers, pâtissiers (sauf activité industrielle)"}}},
        {"S21.G00.40.005", "Complément PCS-ESE", {{"4221", "Professeur des écoles"}, {"5221", "Agent de service"}}},
        {"S21.G00.40.011",
         "Unité de mesure de la quotité de travail",
         {{"10", "Heure"}, {"12", "Journée"}, {"20", "Forfait jour"}, {"99", "Salarié non concerné"}}},
        {"S21.G00.40.014",
         "Modalité d'exercice du temps de travail",
         {{"10", "Temps plein"},
          {"20", "Temps partiel"},
          {"21", "Temps partiel thérapeutique"},
          {"99", "Non concerné"}}},
        {"S21.G00.40.016",
         "Complément de base au régime obligatoire",
         {{"01", "Régime local Alsace-Moselle"}, {"99", "Non concerné"}}},
        {"S21.G00.40.018", "Code régime de base risque maladie", {{"200", "Régime général (CNAM)"}}},
        {"S21.G00.40.020", "Code régime de base risque vieillesse", {{"200", "Régime général (CNAV)"}}},
        {"S21.G00.40.021",
         "Motif de recours",
         {{"01", "Remplacement d'un salarié absent"}, {"02", "Accroissement temporaire d'activité"}}},
        {"S21.G00.40.022", "Code caisse professionnelle de congés payés", {{"01", "Caisse du bâtiment"}}},
        {"S21.G00.40.024",
         "Travailleur à l'étranger",
         {{"01", "Salarié détaché"},
          {"02", "Salarié expatrié"},
          {"03", "Travailleur frontalier"},
          {"99", "Salarié non concerné"}}},
        {"S21.G00.40.025", "Motif d'exclusion DSN", {{"01", "Salarié relevant d'un autre déclarant"}}},
        {"S21.G00.40.026",
         "Statut d'emploi du salarié",
         {{"01", "Fonctionnaire titulaire"}, {"02", "Agent non titulaire de droit public"}, {"99", "Non concerné"}}},
        {"S21.G00.40.029",
         "Type de gestion de l'assurance chômage",
         {{"01", "Auto-assurance"},
          {"02", "Convention de gestion"},
          {"03", "Adhésion révocable"},
          {"99", "Non concerné"}}},
        {"S21.G00.40.035", "Code délégataire du risque maladie", {{"991", "Mutuelle délégataire"}}},
        {"S21.G00.40.036",
         "Code emplois multiples",
         {{"01", "Emploi unique"}, {"02", "Emplois multiples"}, {"03", "Information non connue"}}},
        {"S21.G00.40.037",
         "Code employeurs multiples",
         {{"01", "Employeur unique"}, {"02", "Employeurs multiples"}, {"03", "Information non connue"}}},
        {"S21.G00.40.039", "Code régime de base risque accident du travail", {{"200", "Régime général (CNAM)"}}},
        {"S21.G00.40.040", "Code risque accident du travail", {{"741GA", "Activités comptables"}}},
        {"S21.G00.40.042",
         "Code statut catégoriel APECITA",
         {{"01", "Cadre"}, {"02", "Technicien, agent de maîtrise"}}},
        {"S21.G00.40.044",
         "Salarié à temps partiel cotisant à temps plein",
         {{"01", "Cotise à temps plein"}, {"02", "Ne cotise pas à temps plein"}}},
        {"S21.G00.40.045", "Rémunération au pourboire", {{"01", "Oui"}, {"02", "Non"}}},
        {"S21.G00.40.051",
         "Statut organisateur spectacle",
         {{"01", "Organisateur principal"}, {"02", "Organisateur occasionnel"}, {"99", "Non concerné"}}},
        {"S21.G00.40.052", "Code complément PCS-ESE (emploi NNE)", {{"4221", "Professeur des écoles"}}},
        {"S21.G00.40.053", "Nature du poste", {{"01", "Temps complet"}, {"02", "Temps non complet"}}},
        {"S21.G00.40.056", "Code catégorie de service", {{"A", "Catégorie active"}, {"S", "Catégorie sédentaire"}}},
        {"S21.G00.40.062",
         "Ancien employeur public",
         {{"01", "Fonction publique d'État"},
          {"02", "Fonction publique territoriale"},
          {"03", "Fonction publique hospitalière"}}},
        {"S21.G00.40.066", "Type de détachement", {{"01", "Détachement sur un emploi fonctionnel"}}},
        {"S21.G00.40.067", "Genre de navigation", {{"01", "Long cours"}, {"02", "Cabotage"}}},
        {"S21.G00.40.072", "Statut BOETH", {{"01", "Travailleur reconnu handicapé"}}},
        {"S21.G00.40.073",
         "Complément de dispositif de politique publique",
         {{"01", "Contrat de professionnalisation"}, {"02", "Parcours emploi compétences"}}},
        {"S21.G00.40.074", "Cas de mise à disposition externe", {{"01", "Mise à disposition d'un individu"}}},
        {"S21.G00.40.077", "Collège CNIEG", {{"01", "Exécution"}, {"02", "Maîtrise"}, {"03", "Cadre"}}},
        {"S21.G00.40.078",
         "Forme d'aménagement du temps de travail dans une activité partielle",
         {{"01", "Réduction de l'horaire"}, {"02", "Fermeture totale"}}},
        {"S21.G00.40.081", "FINESS géographique", {{"750000001", "Établissement de santé de Paris"}}},
        {"S21.G00.62.002",
         "Motif de la rupture",
         {{"011", "Licenciement pour motif personnel"},
          {"031", "Fin de contrat à durée déterminée"},
          {"059", "Démission"}}},
        {"S21.G00.62.014", "Statut particulier du salarié", {{"01", "Salarié protégé"}}},
        {"S21.G00.62.016", "Maintien de l'affiliation au contrat collectif", {{"01", "Maintien de l'affiliation"}}},
        {"S21.G00.62.017",
         "Modalité de déclaration de la fin du contrat d'usage",
         {{"01", "Fin déclarée à chaque contrat"}}},
        {"S21.G00.62.021", "Refus de la proposition d'un CDI", {{"01", "Refus d'un CDI"}}},
    };
    return l;
}
