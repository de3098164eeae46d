/*
 * Adds to the first client file's open monthly declaration the records its screens are to show:
 * control results aimed at existing records, stoppages, payments, an older contact and what the
 * other Completer functions supply. Generer finds the declaration by SQL, connects to the common
 * and file bases, builds the references, then makes the additions inside one TransactionDossier
 * call. The result on segment S10.G00 doubles as the mark of a completed declaration: Generer
 * skips one that has it, and DeclarationFenetre looks for it so that MettreAJour and
 * MettreAJourTitres can extend a demo already in place. An id of 0 stands for none.
 */
#include "demo/generateur/PartieEcransDsnDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/CompteDsnDemo.h"
#include "demo/generateur/ContratsEcransDsnDemo.h"
#include "demo/generateur/EmployeurDsnDemo.h"
#include "demo/generateur/HonorairesEcransDsnDemo.h"
#include "demo/generateur/ListesEcransDsnDemo.h"
#include "demo/generateur/ModifsContratDsnDemo.h"
#include "demo/generateur/OrganismesEcransDsnDemo.h"
#include "demo/generateur/SalarieEcransDsnDemo.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/objets/EntiteNet.h"

#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using TValeursEntite = std::initializer_list<std::pair<QStringView, QVariant>>;

// Creates a new record from name and value pairs and returns the id it has once saved, which
// callers use to attach child records. The class must be known to TablesBaseDsn, as the table is
// used without a test. To change an existing record, call Acces.Sauver with the entity itself.
qint64 Sauver(TAccesDonneesDsn& Acces, QStringView Classe, TValeursEntite Valeurs)
{
    const TTableDsn& t = *TablesBaseDsn::Table(Classe);
    TEntiteNet e(*t.Classe);
    for (const auto& [nom, valeur] : Valeurs)
        e.Definir(nom, valeur);
    return Acces.Sauver(t, e)->Valeur(u"Id").value<qint64>();
}

// The declaration's records of a class, by id.
std::vector<TAccesDonneesDsn::TEntite> Lire(TAccesDonneesDsn& Acces, QStringView Classe, qint64 Dsn)
{
    return Acces.LireParDsn(*TablesBaseDsn::Table(Classe), Dsn);
}

// A null entity gives 0, the same value as no record.
qint64 Id(const TAccesDonneesDsn::TEntite& E)
{
    return E ? E->Valeur(u"Id").value<qint64>() : 0;
}

// The first record in the order LireParDsn returns them, or 0 when the declaration has none of
// that class.
qint64 PremierId(TAccesDonneesDsn& Acces, QStringView Classe, qint64 Dsn)
{
    const auto l = Lire(Acces, Classe, Dsn);
    return l.empty() ? 0 : Id(l.front());
}

// A declared contract whose id is no base's of the declaration, so that a
// result of block 78 naming it reaches the contract.
qint64 ContratHorsBases(TAccesDonneesDsn& Acces, qint64 Dsn)
{
    // Bases and contracts are numbered separately, so the same id can exist in both. With bases 1,
    // 2, 3 and contracts 2, 3, 4 the answer is 4, the one id that cannot be taken for a base.
    QSet<qint64> bases;
    for (const auto& b : Lire(Acces, u"BaseAssujettie", Dsn))
        bases.insert(Id(b));
    for (const auto& c : Lire(Acces, u"DeclarationContrat", Dsn))
        if (!bases.contains(Id(c)))
            return Id(c);
    // Every contract shares its id with a base, or there is none; Completer then leaves the result
    // out.
    return 0;
}

// A control result to be shown and the kind of record it should lead to. Completer turns the class
// into the id of an actual record.
struct TResultatEcran
{
    const char* Segment;
    const char16_t* Classe; // the class of the record named; null for none
    qint32 Type;            // 0 error, 1 warning, 2 information
    const char* Message;
};

// Two entries have no class. The S10 one concerns the declaration as a whole and is saved without
// a target; the one on block 78 gets its target from ContratHorsBases. The S10 entry must stay,
// since the other functions recognise a completed declaration by it.
const TResultatEcran Resultats[] = {
    {"S10.G00.01.001", nullptr, 1, "Le SIREN de l'émetteur n'est pas certifié."},
    {"S20.G00.07.001", u"ContactDsn", 1, "Le nom du contact est incomplet."},
    {"S21.G00.31.001", u"DeclarationModifSalarie", 0, "La modification d'identité précède l'embauche."},
    {"S21.G00.60.001", u"DeclarationArretTravail", 0,
     "Le motif de l'arrêt ne correspond pas au dernier jour travaillé."},
    {"S21.G00.71.003", u"DeclarationContratCaisse", 1, "La référence du contrat n'est pas connue de l'organisme."},
    {"S21.G00.78.001", nullptr, 0, "Le contrat ne déclare aucune base assujettie."},
    {"S21.G00.82.001", u"CotisationEtablissement", 2, "La cotisation d'établissement est déclarée sans assiette."},
    {"S89.G00.87.001", u"Titre", 2, "Le titre attribué n'a pas de date d'acquisition."},
};

// An employee's two stoppages of the month (an illness with
// subrogation to an active bank, a work accident), part-time lines of the
// first (produced and entered otherwise, the user's, produced and excluded)
// and a bank no longer in use beside the active ones.
void CompleterArrets(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Mois)
{
    // Without employees there is nobody to attach a stoppage to, and the function adds nothing,
    // not even the bank.
    const std::vector<TAccesDonneesDsn::TEntite> salaries = Lire(Acces, u"DeclarationSalarie", Dsn);
    if (salaries.empty())
        return;
    // An employee the month declares no stoppage of, so that he has these
    // two alone.
    QSet<qint64> arretes;
    for (const auto& a : Lire(Acces, u"DeclarationArretTravail", Dsn))
        arretes.insert(a->Valeur(u"SalarieId").value<qint64>());
    // The first employee is the fallback when all of them already have a stoppage.
    QVariant salarie = salaries.front()->Valeur(u"SalarieId");
    for (const auto& s : salaries)
        if (!arretes.contains(s->Valeur(u"SalarieId").value<qint64>())) {
            salarie = s->Valeur(u"SalarieId");
            break;
        }
    const TTableDsn& tableBanques = *TablesBaseDsn::Table(u"Banque");
    Acces.Ouvrir(u"banques-ecrans"_s, tableBanques, {});
    qint64 banque = 0;
    // Stops at the first active bank. If none is active, banque stays 0 and the stoppage below is
    // saved with that value.
    for (int i = 0; i < Acces.Compter(u"banques-ecrans"_s) && !banque; ++i)
        if (const auto b = Acces.Element(u"banques-ecrans"_s, i); b->Valeur(u"Active").toBool())
            banque = Id(b);
    // Saved as inactive, so the search above would pass over it in any case.
    Sauver(Acces, u"Banque",
           {{u"Lib", u"Ancien compte"_s},
            {u"Iban", u"FR7630002005501234567890158"_s},
            {u"Bic", u"CRLYFRPPXXX"_s},
            {u"Active", false}});
    // Mois is a year and month, so 202403 and 4 give 20240304. The days used below go no further
    // than 28 and exist in each month.
    const auto jour = [&Mois](int J) -> QString { return Mois + QStringLiteral("%1").arg(J, 2, 10, QChar(u'0')); };
    // The id is kept because the three part-time lines need it. Subrogation starts on the 5th, the
    // day after DateDjtp, and ends on the 19th, before the stoppage itself ends on the 20th; the
    // expected end was the 24th.
    const qint64 maladie = Sauver(Acces, u"DeclarationArretTravail",
                                  {{u"DsnId", Dsn},
                                   {u"SalarieId", salarie},
                                   {u"MotifDeb", u"01"_s},
                                   {u"DateDjtp", jour(4)},
                                   {u"DateFinPrev", jour(24)},
                                   {u"DateFin", jour(20)},
                                   {u"MotifFin", u"01"_s},
                                   {u"Subrogation", true},
                                   {u"DateDebSub", jour(5)},
                                   {u"DateFinSub", jour(19)},
                                   {u"BanqueId", banque},
                                   {u"SiretCent", u"73282932000074"_s}});
    // The accident and DateDjtp fall on the same day, the 25th. There is an expected end but no
    // actual one, so this stoppage is still running.
    Sauver(Acces, u"DeclarationArretTravail",
           {{u"DsnId", Dsn},
            {u"SalarieId", salarie},
            {u"MotifDeb", u"04"_s},
            {u"DateAccident", jour(25)},
            {u"DateDjtp", jour(25)},
            {u"DateFinPrev", jour(28)}});
    // The three lines follow each other without overlap: 21 to 24, 25 to 26 and 27 to 28. This one
    // has a calculated amount of 312.5 and a typed one of 300.
    Sauver(Acces, u"TempsPartielThera",
           {{u"DeclarationArretTravailId", maladie},
            {u"DateDeb", jour(21)},
            {u"DateFin", jour(24)},
            {u"MontantCalc", 312.5},
            {u"MontantSaisi", u"300"_s}});
    // No calculated amount, which is what makes this line the user's own.
    Sauver(Acces, u"TempsPartielThera",
           {{u"DeclarationArretTravailId", maladie},
            {u"DateDeb", jour(25)},
            {u"DateFin", jour(26)},
            {u"MontantSaisi", u"150"_s}});
    // A calculated amount with the exclusion flag set: the line stays in the base but is marked as
    // left out.
    Sauver(Acces, u"TempsPartielThera",
           {{u"DeclarationArretTravailId", maladie},
            {u"DateDeb", jour(27)},
            {u"DateFin", jour(28)},
            {u"MontantCalc", 200.0},
            {u"Exclure", true}});
}

// Around the first payment: a second service line on its contract (adding
// a remuneration then asks which), a payment entered by hand, and a
// produced remuneration whose amount was entered otherwise.
void CompleterVersement(TAccesDonneesDsn& Acces, qint64 Dsn, const TEntiteNet& Versement)
{
    // The payment and the declared contract are matched on ContratId, while service lines hang on
    // the declared contract's own id; hence the two steps below.
    const QVariant contrat = Versement.Valeur(u"ContratId");
    const TTableDsn& lignes = *TablesBaseDsn::Table(u"LigneService");
    for (const auto& dc : Lire(Acces, u"DeclarationContrat", Dsn)) {
        if (dc->Valeur(u"ContratId") != contrat)
            continue;
        // LireParDsn returns the service lines of the whole declaration, so those of other
        // contracts have to be filtered out.
        for (const auto& l : Acces.LireParDsn(lignes, Dsn))
            if (l->Valeur(u"DeclarationContratId").value<qint64>() == Id(dc)) {
                // Dates, job and workplace are copied from the existing line so that the second
                // one is plausible beside it. The time worked, 75.83, is about half of the 151.67
                // reference.
                Sauver(Acces, u"LigneService",
                       {{u"DeclarationContratId", Id(dc)},
                        {u"Numero", u"2"_s},
                        {u"DateDebut", l->Valeur(u"DateDebut")},
                        {u"DateFin", l->Valeur(u"DateFin")},
                        {u"LibEmploi", l->Valeur(u"LibEmploi")},
                        {u"LieuTravailId", l->Valeur(u"LieuTravailId")},
                        {u"CatService", u"01"_s},
                        {u"Modalite", u"10"_s},
                        {u"QuotTrav", u"10"_s},
                        {u"TpsTvl", 75.83},
                        {u"TpsTvlRef", 151.67}});
                // One copy is enough: without this break, a contract with several lines would get
                // one more for each of them.
                break;
            }
        break;
    }
    // Typed amounts without calculated ones are what mark this payment as entered by hand. It has
    // number 1, the one Completer adds has number 2.
    Sauver(Acces, u"Versement",
           {{u"DsnId", Dsn},
            {u"ContratId", contrat},
            {u"Date", Versement.Valeur(u"Date")},
            {u"Numero", 1},
            {u"NetVerseSaisi", u"420"_s},
            {u"NetFiscalSaisi", u"435,5"_s},
            {u"TypeTauxPas", u"01"_s}});
    const qint64 premier = Versement.Valeur(u"Id").value<qint64>();
    for (const auto& r : Lire(Acces, u"Remuneration", Dsn))
        if (r->Valeur(u"VersementId").value<qint64>() == premier && r->Valeur(u"TypeRem").toString() == u"001") {
            // The typed amount is the calculated one plus 80, as text with two decimals and a
            // comma: 1520.5 gives 1600,50. The difference makes it visible which of the two a
            // screen shows.
            r->Definir(u"MontantSaisi",
                       QString::number(r->Valeur(u"MontantCalc").toDouble() + 80, 'f', 2).replace(u'.', u','));
            // The entity read above is saved again, so the existing remuneration changes and no
            // new one is created.
            Acces.Sauver(*TablesBaseDsn::Table(u"Remuneration"), *r);
            break;
        }
}

// Dsn is the open declaration and Ancienne an earlier monthly one, or 0. Control results are saved
// first, so their targets are records that were there before the additions.
void Completer(TAccesDonneesDsn& Acces, qint64 Dsn, qint64 Ancienne)
{
    for (const TResultatEcran& r : Resultats) {
        const QString segment = QString::fromLatin1(r.Segment);
        qint64 cible = 0;
        if (r.Classe)
            cible = PremierId(Acces, QStringView(r.Classe), Dsn);
        else if (segment.startsWith(u"S21.G00.78"))
            cible = ContratHorsBases(Acces, Dsn);
        // A block this declaration lacks gets no result: every one shown
        // leads somewhere.
        if (!cible && !segment.startsWith(u"S10.G00"))
            continue;
        // CibleId is 0 for the S10 result alone; the test above has already dropped the others
        // that found no target.
        Sauver(Acces, u"ResultatCtrl",
               {{u"DsnId", Dsn},
                {u"Segment", segment},
                {u"SegmentCdc", segment},
                {u"CibleId", cible},
                {u"TypeMsg", r.Type},
                {u"Msg", QString::fromUtf8(r.Message)}});
    }

    // The employee first by code goes last by name.
    std::vector<TAccesDonneesDsn::TEntite> salaries = Lire(Acces, u"DeclarationSalarie", Dsn);
    // With a single employee, the order by code and the order by name cannot differ.
    if (salaries.size() > 1) {
        const auto premier = std::min_element(salaries.begin(), salaries.end(), [](const auto& A, const auto& B) {
            return A->Valeur(u"Code").toString() < B->Valeur(u"Code").toString();
        });
        (*premier)->Definir(u"NomUsage", TPartieEcransDsnDemo::NomUsage());
        // The iterator points to an entity pointer, hence the two dereferences. Only the name in
        // use changes; the code that decided the choice stays.
        Acces.Sauver(*TablesBaseDsn::Table(u"DeclarationSalarie"), **premier);
    }

    // A second payment of the first one's contract.
    const std::vector<TAccesDonneesDsn::TEntite> versements = Lire(Acces, u"Versement", Dsn);
    if (!versements.empty()) {
        // The reference points into an entity held by versements, which therefore has to live
        // until CompleterVersement returns.
        const TEntiteNet& v = *versements.front();
        // Same contract and date as the first payment, with calculated amounts and no typed ones.
        Sauver(Acces, u"Versement",
               {{u"DsnId", Dsn},
                {u"ContratId", v.Valeur(u"ContratId")},
                {u"Date", v.Valeur(u"Date")},
                {u"Numero", 2},
                {u"NetVerseCalc", 150.0},
                {u"NetFiscalCalc", 150.0}});
        CompleterVersement(Acces, Dsn, v);
    }

    // The contact goes on the older declaration, not the open one, and is left out when there is
    // no older one.
    if (Ancienne)
        Sauver(Acces, u"ContactDsn",
               {{u"DsnId", Ancienne},
                {u"Nom", TPartieEcransDsnDemo::NomContactAncien()},
                {u"Tel", u"0248112233"_s},
                {u"Mail", u"c.roussel@cabinet-exemple.fr"_s},
                {u"TypeContact", u"02"_s}});
}

} // namespace

// The initial Z is what sends the employee with the lowest code to the end of a list sorted by
// name.
QString TPartieEcransDsnDemo::NomUsage()
{
    return u"Zwingelstein"_s;
}

QString TPartieEcransDsnDemo::NomContactAncien()
{
    return u"Claire Roussel"_s;
}

void TPartieEcransDsnDemo::Generer(TContexteDemo& C)
{
    const TOptionsDemo& o = C.Options;
    // A negative limit means PartieDsnDemo has made no DSN base even for the first file, so there
    // would be nothing to query. The test on the periods protects the call to back() below.
    if (C.Dossiers.empty() || !C.Dossiers.front().AvecPaie || o.NbDossiersDsn < 0 || C.Periodes.empty())
        return;
    const TDossierDemo& d = C.Dossiers.front();
    TQELConnexionMySQL& cnx = C.Connexion;
    const QString dsn = (o.Prefixe + TInstallationBases::NomBaseDsn(d.Code)).toLower();
    const QString commune = (o.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
    // Already quoted as an SQL literal, so the queries write {M} without quotes of their own.
    const QString ouverte = cnx.Litteral(C.Periodes.back());
    // Runs a query after filling in the base and the open month, and returns its first value as a
    // number. No row, or a value that is not a number, gives 0. The query is copied first because
    // replace changes the string it is called on.
    const auto id = [&](const QString& Requete) {
        const QList<QStringList> l = cnx.Lignes(QString(Requete).replace(u"{D}"_s, dsn).replace(u"{M}"_s, ouverte));
        return l.isEmpty() ? 0 : l.front().value(0).toLongLong();
    };
    // The oldest monthly declaration of the open month that is still at state 10.
    const qint64 declaration = id(u"SELECT MIN(DSN_ID) FROM `{D}`.DSN WHERE DSN_NATURE = '01' AND DSN_I_ETAT = 10 "
                                  "AND LEFT(DSN_DATE_MOIS, 6) = {M}"_s);
    // A result on an S10 segment shows that the additions were already made; doing them again
    // would double the payments, stoppages and contacts.
    if (!declaration
        || id(u"SELECT COUNT(*) FROM `{D}`.RESULTAT_CTRL WHERE RC_SEGMENT LIKE 'S10.G00.%' AND DSN_ID = "_s
              + QString::number(declaration)))
        return;
    // The latest monthly declaration before the open month. Comparing the first six characters
    // works because they are year then month.
    const qint64 ancienne =
        id(u"SELECT MAX(DSN_ID) FROM `{D}`.DSN WHERE DSN_NATURE = '01' AND LEFT(DSN_DATE_MOIS, 6) < {M}"_s);
    if (C.Journal)
        C.Journal(u"Résultats de contrôle et contacts de la DSN ouverte du dossier %1"_s.arg(d.Code));

    // Declared before acces, so it is destroyed after it and its account details outlast the
    // connections that use them.
    const TCompteDsnDemo compte(cnx, {dsn, commune});
    TAccesDonneesDsn acces;
    acces.ConnecterCommun(compte.Adresse(), commune, compte.Nom(), compte.MotDePasse());
    acces.ConnecterDossier(compte.Adresse(), dsn, compte.Nom(), compte.MotDePasse(), QString(), QString());
    // Needs the connections just opened and runs before the transaction on the file's base.
    TConstructeurDossierDsn::ConstruireReferences(acces, TListesEcransDsnDemo::References(cnx, commune));
    acces.TransactionDossier([&] {
        // Runs before CompleterArrets, so the result about a stoppage points to one the
        // declaration already had and not to those added next.
        Completer(acces, declaration, ancienne);
        CompleterArrets(acces, declaration, C.Periodes.back());
        TEmployeurDsnDemo::Completer(acces, declaration);
        TModifsContratDsnDemo::Completer(acces, declaration, C.Periodes.back());
        TSalarieEcransDsnDemo::Completer(acces, declaration, C.Periodes.back());
        TContratsEcransDsnDemo::Completer(acces, declaration, C.Periodes.back());
        TOrganismesEcransDsnDemo::Completer(acces, declaration);
        THonorairesEcransDsnDemo::Completer(acces, declaration, ancienne);
    });
    acces.Deconnecter();
}

// Finds the completed declaration of DOS001 by its S10 result, not by its month, so no period list
// is needed. The base is looked for first, because a query on an absent one would fail; the names
// are filled in either way. Callers must test Declaration before using the rest.
TPartieEcransDsnDemo::TDeclarationFenetre TPartieEcransDsnDemo::DeclarationFenetre(TQELConnexionMySQL& Cnx,
                                                                                   const TOptionsDemo& Options)
{
    TDeclarationFenetre f;
    f.Dsn = (Options.Prefixe + TInstallationBases::NomBaseDsn(u"DOS001"_s)).toLower();
    f.Commune = (Options.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
    if (Cnx.Lignes(u"SHOW DATABASES LIKE %1"_s.arg(Cnx.Litteral(f.Dsn))).isEmpty())
        return f;
    f.Declaration =
        f.Valeur(Cnx, u"SELECT MIN(DSN_ID) FROM `{D}`.RESULTAT_CTRL WHERE RC_SEGMENT LIKE 'S10.G00.%'"_s).toLongLong();
    return f;
}

// An absent row gives a null string, which the callers' number conversions turn into 0.
QString TPartieEcransDsnDemo::TDeclarationFenetre::Valeur(TQELConnexionMySQL& Cnx, const QString& Requete) const
{
    const QList<QStringList> l = Cnx.Lignes(QString(Requete).replace(u"{D}"_s, Dsn));
    return l.isEmpty() ? QString() : l.front().value(0);
}

// Works in two stages: it first corrects the type of titles in the DSN bases of this prefix, then
// adds the titles missing from the DOS001 declaration. The value returned is the number of titles
// corrected plus the number added.
int TPartieEcransDsnDemo::MettreAJourTitres(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options)
{
    // Names come back lower case; the prefix is compared here rather than
    // written into a pattern.
    const QString debut = (Options.Prefixe + TInstallationBases::NomBaseDsn(QString())).toLower();
    int ecrits = 0;
    // UPPER makes the search independent of how the server stores table names. A schema must be
    // longer than the common beginning, so that a file code follows it. NULL is tested apart
    // because NOT IN gives no true answer for it. Rows already at 87, 88 or 89 are left alone, so
    // a second run finds nothing to correct.
    for (const QStringList& l : Cnx.Lignes(u"SELECT TABLE_SCHEMA FROM information_schema.TABLES WHERE "
                                           "UPPER(TABLE_NAME) = 'TITRE' ORDER BY TABLE_SCHEMA"_s))
        if (l.value(0).startsWith(debut) && l.value(0).size() > debut.size())
            ecrits += static_cast<int>(Cnx.Executer(u"UPDATE `%1`.TITRE SET TIT_TYPE_TITRE = '87' WHERE "
                                                    "TIT_TYPE_TITRE IS NULL OR TIT_TYPE_TITRE NOT IN ('87', '88', "
                                                    "'89')"_s.arg(l.value(0))));

    const TDeclarationFenetre fenetre = DeclarationFenetre(Cnx, Options);
    if (!fenetre.Declaration)
        return ecrits;
    const QString& dsn = fenetre.Dsn;
    const QString& commune = fenetre.Commune;
    const qint64 declaration = fenetre.Declaration;
    const auto valeur = [&](const QString& Requete) { return fenetre.Valeur(Cnx, Requete); };
    const QString n = QString::number(declaration);
    // A title knows its employee and not its declaration, hence the join through
    // DECLARATION_SALARIE.
    const QString titres = u"SELECT COUNT(*) FROM `{D}`.TITRE t JOIN `{D}`.DECLARATION_SALARIE s ON s.DS_ID = t.DS_ID "
                           "WHERE s.DSN_ID = "_s
        + n;
    // Taken before the additions, because the return value is the difference: 5 titles before, 7
    // after and 3 corrected give 5.
    const int avant = valeur(titres).toInt();
    // No list of periods is available here, so the month comes from the declaration itself.
    const QString mois = valeur(u"SELECT LEFT(DSN_DATE_MOIS, 6) FROM `{D}`.DSN WHERE DSN_ID = "_s + n);
    const TCompteDsnDemo compte(Cnx, {dsn, commune});
    TAccesDonneesDsn acces;
    acces.ConnecterCommun(compte.Adresse(), commune, compte.Nom(), compte.MotDePasse());
    acces.ConnecterDossier(compte.Adresse(), dsn, compte.Nom(), compte.MotDePasse(), QString(), QString());
    acces.TransactionDossier([&] { TSalarieEcransDsnDemo::Completer(acces, declaration, mois); });
    acces.Deconnecter();
    // Counted through Cnx, a different connection from the one that wrote, so it has to wait until
    // the transaction is over.
    return ecrits + valeur(titres).toInt() - avant;
}

// Brings a completed declaration up to date with two groups of records. Each group is recognised
// by one known row and written if that row is absent. Returns 1 when it went on to write and 0
// when there was nothing to do, not a number of rows.
int TPartieEcransDsnDemo::MettreAJour(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options)
{
    const TDeclarationFenetre fenetre = DeclarationFenetre(Cnx, Options);
    if (!fenetre.Declaration)
        return 0;
    const QString& dsn = fenetre.Dsn;
    const QString& commune = fenetre.Commune;
    const qint64 declaration = fenetre.Declaration;
    const auto valeur = [&](const QString& Requete) { return fenetre.Valeur(Cnx, Requete); };
    const QString n = QString::number(declaration);
    // True when the sub-blocks are still missing: no affiliation of this declaration has the
    // retirement code as its option.
    const bool sousBlocs =
        valeur(u"SELECT COUNT(*) FROM `{D}`.AFFILIATION_PREV a JOIN `{D}`.DECLARATION_CONTRAT d ON d.DECO_ID = "
               u"a.DECO_ID WHERE d.DSN_ID = "_s
               + n + u" AND a.AP_OPTION = "_s + Cnx.Litteral(TContratsEcransDsnDemo::CodeRetraite()))
            .toInt()
        == 0;
    // The bodies' rows went in with the client file's contract the
    // declaration does not hold.
    const bool organismes = valeur(u"SELECT COUNT(*) FROM `{D}`.CONTRAT_CAISSE WHERE CC_REFERENCE = "_s
                                   + Cnx.Litteral(TOrganismesEcransDsnDemo::ReferenceComplementaire()))
                                .toInt()
        == 0;
    const QString mois = valeur(u"SELECT LEFT(DSN_DATE_MOIS, 6) FROM `{D}`.DSN WHERE DSN_ID = "_s + n);
    // The sub-blocks need a contract included in the declaration; 0 means there is none to attach
    // them to.
    const qint64 contrat =
        valeur(u"SELECT MIN(DECO_ID) FROM `{D}`.DECLARATION_CONTRAT WHERE DECO_B_INCLURE <> 0 AND DSN_ID = "_s + n)
            .toLongLong();
    // Sub-blocks without a contract to receive them are no reason to go on, but missing bodies
    // are, even when the sub-blocks are already there.
    if ((!sousBlocs || !contrat) && !organismes)
        return 0;
    const TCompteDsnDemo compte(Cnx, {dsn, commune});
    TAccesDonneesDsn acces;
    acces.ConnecterCommun(compte.Adresse(), commune, compte.Nom(), compte.MotDePasse());
    acces.ConnecterDossier(compte.Adresse(), dsn, compte.Nom(), compte.MotDePasse(), QString(), QString());
    TConstructeurDossierDsn::ConstruireReferences(acces, TListesEcransDsnDemo::References(Cnx, commune));
    // The two tests are repeated because getting this far proves only that one group is missing;
    // writing the other again would duplicate it.
    acces.TransactionDossier([&] {
        if (sousBlocs && contrat)
            TContratsEcransDsnDemo::CompleterSousBlocs(acces, declaration, mois, contrat);
        if (organismes)
            TOrganismesEcransDsnDemo::Completer(acces, declaration);
    });
    acces.Deconnecter();
    return 1;
}
