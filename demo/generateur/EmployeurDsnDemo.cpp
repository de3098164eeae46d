/*
 * Adds employer-side rows to one declaration of the DSN base, saving each as an entity through the
 * data access object. Completer loads the declaration, derives the bounds of its month and passes
 * its id to the helpers; the period helper takes no id and covers the whole base. A row that hangs
 * on a parent found by query is skipped when that parent is missing. No transaction is opened
 * here, so the caller's decides whether the rows stay. Only the period rows are checked against
 * existing ones, so Completer expects a declaration it has not filled yet.
 */
#include "demo/generateur/EmployeurDsnDemo.h"

#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/objets/EntiteNet.h"

#include <QSet>

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using TValeursEntite = std::initializer_list<std::pair<QStringView, QVariant>>;

// Classe must be a class name TablesBaseDsn knows, because the lookup result is dereferenced
// without a test.
const TTableDsn& Table(QStringView Classe)
{
    return *TablesBaseDsn::Table(Classe);
}

// The id is read from the entity that Acces.Sauver returns, not from the local one, so that the
// caller can use it as a foreign key in the next row.
qint64 Sauver(TAccesDonneesDsn& Acces, QStringView Classe, TValeursEntite Valeurs)
{
    const TTableDsn& t = Table(Classe);
    TEntiteNet e(*t.Classe);
    for (const auto& [nom, valeur] : Valeurs)
        e.Definir(nom, valeur);
    return Acces.Sauver(t, e)->Valeur(u"Id").value<qint64>();
}

// A null entity gives 0, which this code reads as "none" wherever an id is tested.
qint64 Id(const TAccesDonneesDsn::TEntite& E)
{
    return E ? E->Valeur(u"Id").value<qint64>() : 0;
}

// The first contract link of the declared body of that label.
qint64 LienOrganisme(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Libelle)
{
    // A body with the right label but no contract link does not end the search; the next body of
    // that label is tried, and 0 means that none had a link.
    for (const auto& c : Acces.LireParDsn(Table(u"DeclarationCaisse"), Dsn)) {
        if (c->Valeur(u"Libelle").toString() != Libelle)
            continue;
        const TTableDsn& liens = Table(u"DeclarationContratCaisse");
        const auto l = Acces.LirePar(liens, {{TAccesDonneesDsn::Colonne(liens, u"DeclarationCaisseId"_s), Id(c)}});
        if (!l.empty())
            return Id(l.front());
    }
    return 0;
}

// Runs plain SQL on the client file's own base, for the queries that entity reads do not express:
// counts, NOT EXISTS and ordering.
QList<QStringList> Lignes(TAccesDonneesDsn& Acces, const QString& Requete)
{
    return Acces.Lignes(TBaseDsnStockage::Dossier, Requete);
}

// Debut and Fin are the first and last day of the declared month as yyyyMMdd text, and both go
// into the contribution rows as their period.
void Cotisations(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Debut, const QString& Fin)
{
    const qint64 urssaf = LienOrganisme(Acces, Dsn, u"URSSAF Centre-Val de Loire"_s);
    const qint64 prevoyance = LienOrganisme(Acces, Dsn, u"Prévoyance des salariés"_s);
    if (urssaf) {
        // An amount entered over the produced one, then a produced row the
        // user left out.
        const TTableDsn& t = Table(u"CotisationEtablissement");
        // The loop stops after its first row, so one contribution is changed and the others keep
        // their produced amount. With no contribution under the link, nothing is changed.
        for (const auto& c :
             Acces.LirePar(t, {{TAccesDonneesDsn::Colonne(t, u"DeclarationContratCaisseId"_s), urssaf}})) {
            // Entered amounts are text with a decimal comma, while produced ones are numbers.
            // MontantCalc is left alone, so both values stand side by side in the row.
            c->Definir(u"MontantSaisi", u"52,30"_s);
            Acces.Sauver(t, *c);
            break;
        }
        Sauver(Acces, u"CotisationEtablissement",
               {{u"DeclarationContratCaisseId", urssaf},
                {u"Code", u"003"_s},
                {u"DateDebRatt", Debut},
                {u"DateFinRatt", Fin},
                {u"MontantCalc", 12.0},
                {u"Exclure", true}});
    }
    // The produced amount is 0 here, so the entered 85,00 is the only figure this row brings.
    if (prevoyance)
        Sauver(Acces, u"CotisationEtablissement",
               {{u"DeclarationContratCaisseId", prevoyance},
                {u"Code", u"002"_s},
                {u"DateDebRatt", Debut},
                {u"DateFinRatt", Fin},
                {u"MontantCalc", 0.0},
                {u"MontantSaisi", u"85,00"_s}});
    // Tax liabilities hang on the declaration itself, not on a body's contract link, so they are
    // written even when neither body was found.
    Sauver(Acces, u"AssujettissementFiscal",
           {{u"DsnId", Dsn},
            {u"Code", u"02"_s},
            {u"Millesime", 2024},
            {u"MontantCalc", 310.0},
            {u"MontantSaisi", u"295,00"_s}});
    Sauver(Acces, u"AssujettissementFiscal",
           {{u"DsnId", Dsn}, {u"Code", u"03"_s}, {u"Millesime", 2024}, {u"MontantCalc", 120.0}, {u"Exclure", true}});
}

// A headcount row for each month an establishment declares, the company's
// year 2023.
void Periodes(TAccesDonneesDsn& Acces)
{
    // Keys of the months already covered, as "establishment|YYYYMM": establishment 12 in March
    // 2024 gives "12|202403".
    QSet<QString> faites;
    for (const QStringList& l : Lignes(Acces, u"SELECT ETA_ID, LEFT(EP_DATE_MOIS, 6) FROM ETABLISSEMENT_PERIODE"_s))
        faites.insert(l.join(u'|'));
    // The order matters when two declarations share an establishment and a month: the one with the
    // lowest DSN_ID comes first and its count of employees becomes the headcount.
    for (const QStringList& l : Lignes(Acces,
                                       u"SELECT d.ETA_ID, LEFT(d.DSN_DATE_MOIS, 6), (SELECT COUNT(*) FROM "
                                       "DECLARATION_SALARIE s WHERE s.DSN_ID = d.DSN_ID) FROM DSN d WHERE "
                                       "d.DSN_NATURE = '01' ORDER BY d.DSN_DATE_MOIS, d.DSN_ID"_s)) {
        const QString cle = l[0] + u'|' + l[1];
        if (faites.contains(cle))
            continue;
        // Recorded at once, so that a later declaration with the same key is skipped in this same
        // pass.
        faites.insert(cle);
        Sauver(Acces, u"EtablissementPeriode",
               {{u"EtablissementId", l[0].toLongLong()},
                {u"DateMois", QString(l[1] + u"01"_s)},
                {u"Effectif", l[2].toInt()}});
    }
    // NOT EXISTS leaves out the companies that already have their 2023 row, so running this again
    // adds no duplicate.
    const QList<QStringList> entreprises =
        Lignes(Acces,
               u"SELECT e.ENT_ID FROM ENTREPRISE e WHERE NOT EXISTS (SELECT 1 FROM ENTREPRISE_MILLESIME m WHERE "
               "m.ENT_ID = e.ENT_ID AND m.EM_I_MILLESIME = 2023)"_s);
    for (const QStringList& e : entreprises)
        Sauver(Acces, u"EntrepriseMillesime",
               {{u"EntrepriseId", e[0].toLongLong()}, {u"Millesime", 2023}, {u"Effectif", 11}});
}

void LieuxTravail(TAccesDonneesDsn& Acces, qint64 Dsn)
{
    // A declared contract of another declaration, the latest first.
    const TTableDsn& contrats = Table(u"DeclarationContrat");
    // "Latest" goes by the highest DSN_ID, not by the declared month; within that declaration the
    // lowest contract id is taken.
    const QList<QStringList> autres = Lignes(
        Acces,
        u"SELECT DECO_ID FROM DECLARATION_CONTRAT WHERE DSN_ID <> %1 ORDER BY DSN_ID DESC, DECO_ID LIMIT 1"_s.arg(Dsn));
    // Covers both an empty query and a contract that cannot be loaded. The first work place is
    // created only inside this branch, so it is not left without a contract naming it.
    if (const auto contrat = autres.isEmpty() ? nullptr : Acces.Recup(contrats, autres[0][0].toLongLong())) {
        const qint64 lieu = Sauver(Acces, u"LieuTravail",
                                   {{u"Code", u"CHANTIER-VIERZON"_s},
                                    {u"Nature", u"02"_s},
                                    {u"LibVoie", TEmployeurDsnDemo::VoieLieuAncien()},
                                    {u"CodePostal", u"18100"_s},
                                    {u"Localite", u"Vierzon"_s},
                                    {u"Pays", u"FR"_s}});
        contrat->Definir(u"LieuTravailId", lieu);
        Acces.Sauver(contrats, *contrat);
    }
    // The returned id is dropped on purpose: this work place must stay one that no contract names.
    Sauver(Acces, u"LieuTravail",
           {{u"Code", u"ENTREPOT-ST-FLORENT"_s},
            {u"Nature", u"02"_s},
            {u"LibVoie", TEmployeurDsnDemo::VoieLieuInutilise()},
            {u"CodePostal", u"18400"_s},
            {u"Localite", u"Saint-Florent-sur-Cher"_s},
            {u"Pays", u"FR"_s}});
}

} // namespace

QString TEmployeurDsnDemo::VoieAdresseFuture()
{
    return u"8 boulevard de l'Avenir"_s;
}

QString TEmployeurDsnDemo::VoieLieuAncien()
{
    return u"Chantier des Forges"_s;
}

QString TEmployeurDsnDemo::VoieLieuInutilise()
{
    return u"Entrepôt des Rivières"_s;
}

// Dsn must be the id of a declaration in the base Acces is connected to; an unknown id returns
// before anything is written.
void TEmployeurDsnDemo::Completer(TAccesDonneesDsn& Acces, qint64 Dsn)
{
    const auto dsn = Acces.Recup(Table(u"Dsn"), Dsn);
    if (!dsn)
        return;
    // For a DateMois starting with "202403", mois is "202403", premier is 1 March 2024 and the
    // period ends on 20240331. Adding a month and then taking off a day gives the right end for
    // any month length. The later address starts three months after premier, on 20240601.
    const QString mois = dsn->Valeur(u"DateMois").toString().left(6);
    const QDate premier = QDate::fromString(mois + u"01"_s, u"yyyyMMdd"_s);
    Cotisations(Acces, Dsn, mois + u"01"_s, premier.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s));
    // The establishment moves after the declared month: the window keeps
    // the address of the month.
    Sauver(Acces, u"EtablissementAdresse",
           {{u"EtablissementId", dsn->Valeur(u"EtablissementId")},
            {u"DateDeb", premier.addMonths(3).toString(u"yyyyMMdd"_s)},
            {u"LibVoie", VoieAdresseFuture()},
            {u"CodePostal", u"18000"_s},
            {u"Localite", u"Bourges"_s},
            {u"Pays", u"FR"_s}});
    Periodes(Acces);
    LieuxTravail(Acces, Dsn);
}
