/*
 * Turns a payroll file held in memory into stored rows: first the master rows the declarations
 * refer to, then one DSN per requested declaration with its blocks. TConstruction does the work
 * and keeps the maps from the file's ids to the stored ids, which its later steps read, so master
 * rows must be made before the first declaration. A declaration of nature 01 takes the monthly
 * path, where payslips become payments and their contributions add up into the slip; other natures
 * take the event path. Master rows already stored are found by a business key and reused, while
 * declarations are added on each run. A separate entry point fills the reference tables with the
 * rows whose keys they lack.
 */
#include "dsn/bridge/standin/donnees/ConstructeurDossierDsn.h"

#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/tables/BaseDsn.h"
#include "foundation/checks/CleLuhn.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

using TValeurs = std::vector<std::pair<const char16_t*, QVariant>>;

// Looks up the table description for a class name. A name without a table raises std::logic_error,
// so a misspelt block name in this file stops the run before anything of that row is stored.
const TTableDsn& Table(QStringView Classe)
{
    const TTableDsn* t = TablesBaseDsn::Table(Classe);
    if (!t)
        throw std::logic_error("bloc sans table : " + Classe.toString().toStdString());
    return *t;
}

// Gives a property's position by subtracting the start of the Proprietes array from the pointer
// found, so Trouver has to answer an element of that same array. An unknown property raises
// std::logic_error naming both the table and the property.
std::size_t Indice(const TTableDsn& T, QStringView Propriete)
{
    const TProprieteProxyDsn* p = T.Classe->Trouver(Propriete);
    if (!p)
        throw std::logic_error("propriété inconnue : " + T.Nom.toStdString() + "." + Propriete.toString().toStdString());
    return static_cast<std::size_t>(p - T.Classe->Proprietes.data());
}

// Rounds to two decimals, halves away from zero: 10.126 becomes 1012.6, then 1013, then 10.13.
// Amounts go through here before being stored or summed, so that totals agree with the rounded
// lines they are made of.
double Centimes(double Montant)
{
    return std::round(Montant * 100) / 100;
}

// Writes an amount the way an entered one is stored, as text with two decimals and a decimal
// comma: 1234.5 gives "1234,50". QString::number adds no thousands separator, so the point it
// writes is the only one to replace.
QString Texte(double Montant)
{
    return QString::number(Montant, 'f', 2).replace(u'.', u',');
}

// Appends a two-digit day to a yyyyMM period: "202403" and 5 give "20240305". The day is not
// checked against the month's length, so callers pass days that exist in each month or use
// FinDeMois.
QString Jour(const QString& Periode, int J)
{
    return Periode + QStringLiteral("%1").arg(J, 2, 10, QChar(u'0'));
}

// Gets the last day by going to the first of the next month and back one day, which takes care of
// month lengths and leap years: "202402" gives 20240301, then "20240229".
QString FinDeMois(const QString& Periode)
{
    const QDate d(Periode.left(4).toInt(), Periode.mid(4, 2).toInt(), 1);
    return d.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd"));
}

// Lets QDate carry the year over: "202412" gives "202501".
QString MoisSuivant(const QString& Periode)
{
    const QDate d(Periode.left(4).toInt(), Periode.mid(4, 2).toInt(), 1);
    return d.addMonths(1).toString(QStringLiteral("yyyyMM"));
}

// Compares dates as text, which orders them correctly because they share the yyyyMMdd form. An
// empty start means not present and an empty end means still running. For "202403", a contract
// ended on 20240301 is present and one ended on 20240229 is not.
bool Present(const TContratPaieDsn& C, const QString& Periode)
{
    return !C.DateDeb.isEmpty() && C.DateDeb <= FinDeMois(Periode)
        && (C.DateFin.isEmpty() || C.DateFin >= Jour(Periode, 1));
}

// Falls back to a made-up id from the organism's zero-based rank when it has none: rank 0 gives
// "OPS1". The master row and the declared organism both call this with the same rank, which keeps
// their ids equal.
QString OpsId(const TOrganismePaieDsn& O, std::size_t Rang)
{
    return O.OpsId.isEmpty() ? QStringLiteral("OPS%1").arg(Rang + 1) : O.OpsId;
}

// The aggregated contributions of a slip, by code.
struct TAgregat
{
    // Assiette and Montant are running sums over the month's payslips, whereas Taux is overwritten
    // by each contribution and ends as the last one's rate.
    double Assiette = 0, Montant = 0, Taux = 0;
};

// Carries one run over one payroll file. The methods share the id maps and the result being
// counted, so an instance serves a single call of Construire.
class TConstruction
{
public:
    // Both arguments are kept by reference and must outlive the object. Pointers into the file's
    // lists are also held while a declaration is built, so the file must not change during the
    // run.
    TConstruction(TAccesDonneesDsn& Acces, const TDossierPaieDsn& Dossier) : FAcces(Acces), FD(Dossier) { }

    // Fixes the suspension month, makes the master rows, then stores the declarations in the order
    // received. That order matters when declarations carry ids, because Entete can only move
    // forward to an id the engine has not yet given.
    TDossierDsnConstruit Construire(const std::vector<TDeclarationPaieDsn>& Declarations)
    {
        // The suspension falls in the first month declared of the norm's
        // current phase.
        for (const TDeclarationPaieDsn& d : Declarations)
            if (d.Nature == u"01" && d.Phase >= 3 && (FMoisSuspension.isEmpty() || d.Periode < FMoisSuspension))
                FMoisSuspension = d.Periode;
        // Has to follow the loop above, since the suspension's master row takes its dates from
        // FMoisSuspension, and has to precede the declarations, which read the maps filled here.
        Maitres();
        for (const TDeclarationPaieDsn& d : Declarations) {
            // The header row comes first because the blocks below it store its id as their DsnId.
            const qint64 dsn = Entete(d);
            FResultat.DsnIds.append(dsn);
            if (d.Nature == u"01")
                Mensuelle(d, dsn);
            else
                Evenement(d, dsn);
        }
        return FResultat;
    }

private:
    // Stores one row from property names and values and answers its id. Values are set in list
    // order, so when a name appears twice the later value stays; DeclarerContrat and Evenement use
    // this to blank fields that a shared list has already filled.
    qint64 Sauver(QStringView Classe, const TValeurs& Valeurs)
    {
        const TTableDsn& t = Table(Classe);
        TEntiteNet e(*t.Classe);
        for (const auto& [nom, valeur] : Valeurs)
            e.Definir(Indice(t, QStringView(nom)), valeur);
        // The id is read from the entity the data access answers, not from the one built here.
        const TAccesDonneesDsn::TEntite stocke = FAcces.Sauver(t, e);
        // Counted only once the save has returned, so a row whose save raised is not in the
        // result.
        ++FResultat.Lignes[t.Nom];
        // A class without id of its own (a contract's change history)
        // answers 0.
        return t.Classe->Trouver(u"Id") ? stocke->Valeur(Indice(t, u"Id")).value<qint64>() : 0;
    }

    // The first stored row holding those values; 0 when none.
    qint64 Trouver(QStringView Classe, const TValeurs& Cles)
    {
        const TTableDsn& t = Table(Classe);
        TAccesDonneesDsn::TCles cles;
        // Search keys are given as property names like everywhere else in this class, and the data
        // access wants column names, hence the translation.
        for (const auto& [nom, valeur] : Cles)
            cles.push_back({TAccesDonneesDsn::Colonne(t, QString::fromUtf16(nom)), valeur});
        const TAccesDonneesDsn::TEntite e = FAcces.RecupPar(t, cles);
        // Reads the Id property, so this method is only for classes that have one; for another
        // class Indice would raise as soon as a row is found.
        return e ? e->Valeur(Indice(t, u"Id")).value<qint64>() : 0;
    }

    // Makes a master row only when its key is not stored yet. A row found is returned as it is:
    // Valeurs serves for creation only, so changed values in the file do not reach a row from an
    // earlier run.
    qint64 TrouverOuSauver(QStringView Classe, const TValeurs& Cles, const TValeurs& Valeurs)
    {
        if (const qint64 id = Trouver(Classe, Cles))
            return id;
        // The keys are part of the new row too, which is what lets the next run find it. They go
        // first, so a property repeated in Valeurs would take its value from there.
        TValeurs tout = Cles;
        tout.insert(tout.end(), Valeurs.begin(), Valeurs.end());
        return Sauver(Classe, tout);
    }

    // An unknown id raises rather than answering nothing, because a declaration cannot be headed
    // without its establishment's NIC.
    const TEtablissementPaieDsn& Etablissement(qint64 Id) const
    {
        for (const TEtablissementPaieDsn& e : FD.Etablissements)
            if (e.Id == Id)
                return e;
        throw std::logic_error("établissement inconnu : " + std::to_string(Id));
    }
    // Answers null for an unknown id, unlike the two lookups around it, because a missing contract
    // is an expected case: Maitres skips the event and Evenement stores a declaration without an
    // employee. The pointer leads into the file's own list.
    const TContratPaieDsn* Contrat(qint64 Id) const
    {
        for (const TContratPaieDsn& c : FD.Contrats)
            if (c.Id == Id)
                return &c;
        return nullptr;
    }
    // Raises on an unknown id: it is called for a contract already found, whose employee has to be
    // in the file.
    const TSalariePaieDsn& Salarie(qint64 Id) const
    {
        for (const TSalariePaieDsn& s : FD.Salaries)
            if (s.Id == Id)
                return s;
        throw std::logic_error("salarié inconnu : " + std::to_string(Id));
    }
    // Takes the first establishment flagged as head office, or the first of the list when none is
    // flagged. The list must not be empty, which Maitres checks before its first call.
    const TEtablissementPaieDsn& Siege() const
    {
        for (const TEtablissementPaieDsn& e : FD.Etablissements)
            if (e.Siege)
                return e;
        return FD.Etablissements.front();
    }

    // ---- The file's master rows, made once.
    void Maitres()
    {
        // Checked before anything is stored, since the head office lookup reads the first element
        // and the later rows need an establishment id.
        if (FD.Etablissements.empty())
            throw std::logic_error("dossier sans établissement");
        // Makes the rows in the order of their references: establishments, company, work places,
        // banks, organisms, employees, contracts, then stoppages. Each step reads ids left by
        // earlier ones, so moving a block up would store 0 in its links.
        for (const TEtablissementPaieDsn& e : FD.Etablissements) {
            const qint64 id = Trouver(u"Etablissement", {{u"Nic", e.Nic}});
            // An establishment already stored only has its id noted. Its address, yearly and
            // monthly rows were made along with it, and going on would add them a second time.
            if (id) {
                FEtab[e.Id] = id;
                continue;
            }
            // The stored id is put in the map before the three rows below, which read it back as
            // their parent. The code is made from the file's id on two digits: id 3 gives "E03".
            FEtab[e.Id] = Sauver(u"Etablissement", {{u"Nic", e.Nic},
                                                    {u"Code", QStringLiteral("E%1").arg(e.Id, 2, 10, QChar(u'0'))},
                                                    {u"Rs", e.Nom},
                                                    {u"Ape", QStringLiteral("1071C")},
                                                    {u"NatureJur", QStringLiteral("5499")},
                                                    {u"CodeConv", QStringLiteral("0843")},
                                                    {u"OpcoCode", QStringLiteral("03")}});
            Sauver(u"EtablissementAdresse", {{u"EtablissementId", FEtab[e.Id]},
                                             {u"LibVoie", e.Adresse},
                                             {u"CodePostal", e.CodePostal},
                                             {u"Localite", e.Ville},
                                             {u"Pays", QStringLiteral("FR")},
                                             {u"DateDeb", QStringLiteral("20200101")}});
            Sauver(u"EtablissementMillesime",
                   {{u"EtablissementId", FEtab[e.Id]}, {u"Annee", 2024}, {u"DecalFiscal", 0}});
            // The headcount here is the number of running contracts of this establishment, while
            // the company's yearly row further down counts the file's employees whatever their
            // contracts.
            Sauver(u"EtablissementPeriode", {{u"EtablissementId", FEtab[e.Id]},
                                             {u"DateMois", QStringLiteral("20240101")},
                                             {u"Effectif", Effectif(e.Id)}});
        }
        // Read once all establishments are mapped, because the head office can stand anywhere in
        // the list. The company and the organisms' contracts are attached to it.
        const qint64 siege = FEtab[Siege().Id];
        // The SIREN is the company's key. When it is stored already, its yearly row is left alone
        // too, as that row is made only with the company.
        if (!Trouver(u"Entreprise", {{u"Siren", FD.Siren}})) {
            const qint64 ent = Sauver(u"Entreprise", {{u"Siren", FD.Siren},
                                                      {u"EtablissementId", siege},
                                                      {u"CodeConv", QStringLiteral("0843")},
                                                      {u"Implantation", QStringLiteral("01")}});
            Sauver(u"EntrepriseMillesime", {{u"EntrepriseId", ent},
                                            {u"Millesime", 2024},
                                            {u"Effectif", static_cast<qint32>(FD.Salaries.size())},
                                            {u"DateDebCvae", QStringLiteral("20240101")},
                                            {u"DateFinCvae", QStringLiteral("20241231")}});
        }
        // Two work places are made so that contracts can be spread over them and one contract can
        // be shown moving from one to the other.
        for (int i = 0; i < 2; ++i) {
            // A work place is known by its SIRET: the company's SIREN and a
            // NIC of its own, with its key.
            const QString code = TCleLuhn::AvecCle(FD.Siren + QStringLiteral("%1").arg(80 + i, 4, 10, QChar(u'0')));
            // The code is the search key, so it must come out the same on each run: it depends
            // only on the SIREN and on the numbers 0080 and 0081.
            FLieux[i] = TrouverOuSauver(u"LieuTravail", {{u"Code", code}},
                                        {{u"Nature", i == 0 ? QStringLiteral("01") : QStringLiteral("02")},
                                         {u"LibVoie", i == 0 ? QStringLiteral("12 rue des Fours")
                                                             : QStringLiteral("ZA des Grands Champs")},
                                         {u"CodePostal", Siege().CodePostal},
                                         {u"Localite", Siege().Ville},
                                         {u"Pays", QStringLiteral("FR")},
                                         {u"Ape", QStringLiteral("1071C")}});
        }
        // Banks are found by IBAN. The first one serves the organisms' payment settings, the work
        // stoppages and the OPS payments, so it has to be there before the organisms are handled.
        for (int i = 0; i < 2; ++i) {
            const QString iban = i == 0 ? QStringLiteral("FR7630004000031234567890143")
                                        : QStringLiteral("FR7610107001011234567890129");
            FBanques[i] = TrouverOuSauver(u"Banque", {{u"Iban", iban}},
                                          {{u"Bic", i == 0 ? QStringLiteral("BNPAFRPPXXX") : QStringLiteral("BREDFRPPXXX")},
                                           {u"Lib", i == 0 ? QStringLiteral("Compte courant") : QStringLiteral("Compte social")},
                                           {u"Active", true}});
        }
        // FCaisses and FContratsCaisse are read later with the organism's index in the file. Each
        // turn must therefore add exactly one entry to both, on the path where the organism is
        // found as well as on the one where it is made.
        for (std::size_t k = 0; k < FD.Organismes.size(); ++k) {
            const TOrganismePaieDsn& o = FD.Organismes[k];
            // The type is stored as two-digit text, so 9 becomes "09".
            const QString type = QStringLiteral("%1").arg(o.Type, 2, 10, QChar(u'0'));
            const qint64 caisse = Trouver(u"Caisse", {{u"Libelle", o.Libelle}});
            if (caisse) {
                FCaisses.push_back(caisse);
                // Takes the first contract stored for that organism, or 0 when it has none; the 0
                // still has to be pushed to keep both lists in step.
                FContratsCaisse.push_back(Trouver(u"ContratCaisse", {{u"CaisseId", caisse}}));
                continue;
            }
            FCaisses.push_back(
                Sauver(u"Caisse", {{u"Libelle", o.Libelle}, {u"TypeCaisse", type}, {u"OpsId", OpsId(o, k)}}));
            // The contract row is made for an organism without a reference too. It is the monthly
            // declaration that leaves out the link for such an organism.
            FContratsCaisse.push_back(Sauver(u"ContratCaisse", {{u"CaisseId", FCaisses.back()},
                                                                {u"EtablissementId", siege},
                                                                {u"Libelle", o.Libelle},
                                                                {u"Reference", o.Reference},
                                                                {u"PeriodicitePaiment", QStringLiteral("M")},
                                                                {u"TypePop", QStringLiteral("01")}}));
            Sauver(u"ParametrageOps", {{u"CaisseId", FCaisses.back()},
                                       {u"EtablissementId", siege},
                                       {u"EtablissementPayeurId", siege},
                                       {u"BanqueId", FBanques[0]},
                                       {u"JourPaiement", 15},
                                       {u"ModePaiment", QStringLiteral("05")}});
        }
        // Employees are known by their code, and have to be mapped before the contracts, which
        // store the employee's stored id.
        for (const TSalariePaieDsn& s : FD.Salaries)
            FSal[s.Id] = TrouverOuSauver(u"Salarie", {{u"Code", s.Code}}, IdentiteSalarie(s));
        // Counts running contracts only: the && below stops at a contract with an end date before
        // reaching the increment. With contracts ended, running, ended, running, the fourth one
        // gets the suspension.
        int rang = 0;
        for (const TContratPaieDsn& c : FD.Contrats) {
            TValeurs v = DonneesContrat(c);
            v.push_back({u"SalarieId", FSal.value(c.SalarieId)});
            // A contract is known by its id in the file, written as text in Numero. The same text
            // is used when it is declared, which ties both rows together.
            FCtt[c.Id] = TrouverOuSauver(u"Contrat", {{u"Numero", QString::number(c.Id)}}, v);
            // One suspension in the file, on the second running contract.
            if (c.DateFin.isEmpty() && rang++ == 1 && !FMoisSuspension.isEmpty()) {
                // Remembered so that Mensuelle declares the suspension on this contract only. With
                // fewer than two running contracts, or no monthly declaration of phase 3 or more,
                // it stays 0 and no suspension is made.
                FContratSuspendu = c.Id;
                // Searched by contract alone, so a suspension stored by an earlier run keeps its
                // own dates. A new one runs from the 12th to the 16th, five days counting both
                // ends, which is the number of days stored.
                FSuspension = TrouverOuSauver(u"SuspensionTravail", {{u"ContratId", FCtt[c.Id]}},
                                              {{u"Motif", QStringLiteral("501")},
                                               {u"DateDeb", Jour(FMoisSuspension, 12)},
                                               {u"DateFin", Jour(FMoisSuspension, 16)},
                                               {u"NbJourSusFrac", 5.0}});
            }
        }
        for (const TEvenementPaieDsn& e : FD.Evenements) {
            // An event whose contract is not in the file has no employee to attach a stoppage to
            // and is skipped; FArrets then has no entry for it.
            const TContratPaieDsn* c = Contrat(e.ContratId);
            if (!c)
                continue;
            // A stoppage is recognised by its employee and DernierJour together, so two events
            // sharing both would share one stored row.
            FArrets[e.Id] = TrouverOuSauver(u"ArretTravail", {{u"SalarieId", FSal.value(c->SalarieId)},
                                                               {u"DateDjtp", e.DernierJour}},
                                            DonneesArret(e));
        }
    }

    // Counts contracts without an end date, each comparison adding 0 or 1. An employee with two
    // running contracts in the establishment counts twice.
    qint32 Effectif(qint64 Etab) const
    {
        qint32 n = 0;
        for (const TContratPaieDsn& c : FD.Contrats)
            n += c.EtablissementId == Etab && c.DateFin.isEmpty();
        return n;
    }

    // The values shared by the employee's master row and by each declared employee, so that both
    // show the same identity. Callers that declare the employee add the links and the code
    // themselves.
    TValeurs IdentiteSalarie(const TSalariePaieDsn& S) const
    {
        // The title follows the first digit of the NIR: 2 gives "02", and anything else, an empty
        // NIR included, gives "01".
        const bool femme = S.Nir.startsWith(u'2');
        return {{u"NomFam", S.NomFam},
                {u"Prenom", S.Prenom},
                {u"Civilite", femme ? QStringLiteral("02") : QStringLiteral("01")},
                {u"Nir", S.Nir},
                {u"NaissanceDate", S.NaissanceDate},
                {u"NaissanceLieu", QStringLiteral("Bourges")},
                {u"NaissanceDep", QStringLiteral("18")},
                {u"NaissancePays", QStringLiteral("FR")},
                {u"LibVoie", S.Adresse},
                {u"CodePostal", S.CodePostal},
                {u"Localite", S.Ville},
                {u"Pays", QStringLiteral("FR")},
                {u"NivDiplome", QStringLiteral("04")},
                {u"NiveauFormation", QStringLiteral("04")}};
    }

    // The values shared by the contract's master row and its declared copies. It reads FEtab and
    // FLieux, so it may only be called once establishments and work places are made. The work
    // place depends on the id's parity: contract 7 gets the second place, contract 8 the first.
    TValeurs DonneesContrat(const TContratPaieDsn& C) const
    {
        return {{u"EtablissementId", FEtab.value(C.EtablissementId)},
                {u"LieuTravailId", FLieux[C.Id % 2]},
                {u"DateDeb", C.DateDeb},
                {u"DateFin", C.DateFin},
                {u"Nature", C.Nature},
                {u"Intitule", C.DispositifPublic.isEmpty() ? QStringLiteral("99") : C.DispositifPublic},
                {u"MotifRupture", C.MotifFin},
                {u"Emploi", C.Emploi},
                {u"Pcs", QStringLiteral("636d")},
                {u"StatutConv", QStringLiteral("07")},
                {u"StatutAgirc", QStringLiteral("04")},
                {u"UniteTpsTvl", QStringLiteral("10")},
                {u"TpsTvl", 151.67},
                {u"TpsTvlRef", 151.67},
                {u"Modalite", QStringLiteral("10")},
                {u"ConvColl", QStringLiteral("0843")},
                {u"RegMaladie", QStringLiteral("200")},
                {u"RegVieillesse", QStringLiteral("200")},
                {u"AtRisque", QStringLiteral("158DA")},
                {u"AtTaux", 1.84}};
    }

    // The values shared by the stoppage's master row and its declared copies. An event without Fin
    // gives an open stoppage: its end dates stay empty and so does the reason for its end, which
    // would otherwise be "01".
    TValeurs DonneesArret(const TEvenementPaieDsn& E) const
    {
        return {{u"MotifDeb", QStringLiteral("01")},
                {u"DateDjtp", E.DernierJour},
                {u"DateFinPrev", E.Fin},
                {u"DateFin", E.Fin},
                {u"MotifFin", E.Fin.isEmpty() ? QString() : QStringLiteral("01")},
                {u"Subrogation", true},
                {u"DateDebSub", E.DernierJour},
                {u"DateFinSub", E.Fin},
                {u"BanqueId", FBanques[0]}};
    }

    // ---- One declaration.
    qint64 Entete(const TDeclarationPaieDsn& D)
    {
        // Resolved first because the NIC goes into two of the values below, and because an unknown
        // establishment must raise before a DSN row exists.
        const TEtablissementPaieDsn& e = Etablissement(D.EtablissementId);
        // From state 20 on, the declaration gets a generation date, the 3rd of the following
        // month: period "202412" gives "20250103". Below that state the date stays empty.
        const bool generee = D.Etat >= 20;
        const TValeurs v = {{u"Nature", D.Nature},
                            {u"TypeDsn", D.Type},
                            {u"Champ", D.Champ},
                            {u"Depot", D.Depot},
                            {u"DateMois", Jour(D.Periode, 1)},
                            {u"EtablissementId", FEtab.value(e.Id)},
                            {u"Etat", D.Etat},
                            {u"Phase", D.Phase},
                            {u"DsnLieeId", D.LieeId},
                            {u"Fraction", 11},
                            {u"NumOrdre", QString::number(D.Id)},
                            {u"IdMetier", QStringLiteral("%1%2%3").arg(FD.Siren, e.Nic, D.Periode)},
                            {u"EvtDeclencheur", QStringLiteral("00")},
                            {u"DernierSiretConnu", QString(FD.Siren + e.Nic)},
                            {u"DateConst", Jour(D.Periode, 25)},
                            {u"DateheureConst", QString(Jour(D.Periode, 25) + QStringLiteral("101500"))},
                            {u"DateGen", generee ? Jour(MoisSuivant(D.Periode), 3) : QString()},
                            {u"Erreurs", D.Controles || D.Erreurs > 0}};
        const TTableDsn& t = Table(u"Dsn");
        // Saves until the engine gives the id the declaration asks for. With 5 wanted and 3 as the
        // next id, rows 3 and 4 are saved and deleted, then 5 is kept. This relies on deleted ids
        // not being given again. An Id of 0 asks for none and accepts the first.
        for (;;) {
            const qint64 id = Sauver(u"Dsn", v);
            if (D.Id == 0 || id == D.Id)
                return id;
            // A hole in the ids the tracking rows name: the engine's next
            // id passes it.
            FAcces.Supprimer(t, id);
            // Takes back the count Sauver has just added, so the result counts only the DSN rows
            // that remain.
            --FResultat.Lignes[t.Nom];
            // Once the engine is past the wanted id it cannot come back to it, so looping on would
            // never end. The row just saved has been deleted already when this raises.
            if (id > D.Id)
                throw std::logic_error("l'identifiant de DSN " + std::to_string(D.Id) + " est déjà pris");
        }
    }

    // Builds a monthly declaration from the top down: its own blocks, the organisms, the employees
    // with their contracts and payments, then the slip and the OPS payments. The slip has to wait
    // for the payments because it adds up their contributions, and the OPS payment of a type 14
    // organism has to wait for the slip's total.
    void Mensuelle(const TDeclarationPaieDsn& D, qint64 Dsn)
    {
        const TEtablissementPaieDsn& etab = Etablissement(D.EtablissementId);
        const QString debut = Jour(D.Periode, 1), fin = FinDeMois(D.Periode);
        Sauver(u"ContactDsn", {{u"DsnId", Dsn},
                               {u"Nom", QStringLiteral("Service paie")},
                               {u"Tel", QStringLiteral("0248000000")},
                               {u"Mail", QStringLiteral("paie@exemple.fr")},
                               {u"TypeContact", QStringLiteral("01")}});
        // These blocks go only into declarations of phase 3 or more; an earlier phase keeps the
        // contact alone among the blocks of this part.
        if (D.Phase >= 3) {
            Sauver(u"DeclarationDestinataire", {{u"DsnId", Dsn}, {u"Code", QStringLiteral("01")}});
            Sauver(u"AssujettissementFiscal", {{u"DsnId", Dsn},
                                               {u"Code", QStringLiteral("01")},
                                               {u"Millesime", 2024},
                                               {u"MontantCalc", 0.0},
                                               {u"MotifNonAssuj", QStringLiteral("01")}});
            Sauver(u"AffectationFiscale", {{u"DsnId", Dsn},
                                           {u"Effectif", Effectif(etab.Id)},
                                           {u"Millesime", 2024},
                                           {u"NicFiscal", etab.Nic},
                                           {u"InseeCommune", QStringLiteral("18033")},
                                           {u"TypePersonnel", QStringLiteral("01")},
                                           {u"Prod", true}});
            // The id is kept because the fees below are attached to the beneficiary, not to the
            // DSN.
            const qint64 beneficiaire = Sauver(u"BeneficiaireHonoraire", {{u"DsnId", Dsn},
                                                                          {u"Nom", QStringLiteral("Lefèvre")},
                                                                          {u"Prenom", QStringLiteral("Claire")},
                                                                          {u"Qualite", QStringLiteral("01")},
                                                                          {u"Siren", QStringLiteral("552100554")},
                                                                          {u"Nic", QStringLiteral("00013")},
                                                                          {u"LibVoie", QStringLiteral("3 place Gordaine")},
                                                                          {u"CodePostal", QStringLiteral("18000")},
                                                                          {u"Localite", QStringLiteral("Bourges")},
                                                                          {u"Pays", QStringLiteral("FR")},
                                                                          {u"Millesime", 2024}});
            // One fee of each kind the fees frame shows (remunerations 43,
            // benefits in kind 33, allowances 35), two remunerations.
            struct THonoraireDemo
            {
                const char* Type;
                const char* Code;
                double Montant;
            };
            // Stores four fees under the same beneficiary: 850 and 300 of type 43, 120 of type 33
            // and 90 of type 35.
            for (const THonoraireDemo& h : {THonoraireDemo{"43", "01", 850.0}, THonoraireDemo{"43", "06", 300.0},
                                            THonoraireDemo{"33", "02", 120.0}, THonoraireDemo{"35", "01", 90.0}})
                Sauver(u"Honoraire",
                       {{u"BeneficiaireHonoraireId", beneficiaire},
                        {u"Code", QString::fromLatin1(h.Code)},
                        {u"TypeHonoraire", QString::fromLatin1(h.Type)},
                        {u"Montant", h.Montant}});
            Sauver(u"CoordsBancairesSpec", {{u"DsnId", Dsn},
                                            {u"Iban", QStringLiteral("FR7610107001011234567890129")},
                                            {u"Bic", QStringLiteral("BREDFRPPXXX")},
                                            {u"TypeUsage", QStringLiteral("01")}});
            Sauver(u"CpltOeth", {{u"DsnId", Dsn},
                                 {u"AccordOeth", QStringLiteral("01")},
                                 {u"NbBoeth", 1.0},
                                 {u"TypeBoeth", QStringLiteral("01")},
                                 {u"MilRattache", 2024}});
        }

        // The organisms and their contract links.
        std::vector<qint64> declarees, liens;
        // Ids of the first contract link of a type 14 organism and of a type 1 organism. They stay
        // 0 when the file has none with a reference, and the blocks depending on them are then
        // left out or stored with a 0 link.
        qint64 urssaf = 0, retraite = 0;
        std::vector<qint64> complementaires;
        for (std::size_t k = 0; k < FD.Organismes.size(); ++k) {
            const TOrganismePaieDsn& o = FD.Organismes[k];
            // One entry per organism, in the file's order, so that an OPS payment can find its
            // organism by index. The list of links has no such match, since organisms without a
            // reference are skipped: use its last element, not the index k.
            declarees.push_back(Sauver(u"DeclarationCaisse",
                                       {{u"CaisseId", FCaisses[k]},
                                        {u"DsnId", Dsn},
                                        {u"Libelle", o.Libelle},
                                        {u"TypeCaisse", QStringLiteral("%1").arg(o.Type, 2, 10, QChar(u'0'))},
                                        {u"OpsId", OpsId(o, k)}}));
            // A body the file has no contract with (the tax office) has no
            // contract link: a link's block starts with its reference.
            if (o.Reference.isEmpty())
                continue;
            // IdTech numbers the type 9 links from 1 in the file's order. It is worked out before
            // this link joins the list, so the first sees a size of 0 and gets "1". Other types
            // leave it empty.
            liens.push_back(Sauver(u"DeclarationContratCaisse",
                                   {{u"ContratCaisseId", FContratsCaisse[k]},
                                    {u"DeclarationCaisseId", declarees.back()},
                                    {u"Reference", o.Reference},
                                    {u"IdTech", o.Type == 9 ? QString::number(complementaires.size() + 1) : QString()},
                                    {u"PersonnelCouvert", QStringLiteral("01")},
                                    {u"PeriodicitePaiement", QStringLiteral("M")},
                                    {u"TypePop", QStringLiteral("01")}}));
            if (o.Type == 14 && urssaf == 0)
                urssaf = liens.back();
            if (o.Type == 1 && retraite == 0)
                retraite = liens.back();
            if (o.Type == 9)
                complementaires.push_back(liens.back());
        }
        if (!complementaires.empty())
            Sauver(u"ChangementAdhesion", {{u"DeclarationContratCaisseId", complementaires.front()},
                                           {u"Date", debut},
                                           {u"Organisme", QStringLiteral("P0942")},
                                           {u"Delegataire", QString()}});

        // The employees of the establishment present in the month, each
        // declared once with every contract.
        std::map<QString, TAgregat> bordereau;
        // The blocks kept for one employee, contract or payment go to the
        // first of the declaration.
        bool premier = true, premierVersement = true;
        // These stay 0 when the month has no employee, no contract or no payslip. The control
        // results at the end use them as targets and cope with a 0.
        qint64 premiereRemuneration = 0, premierContratDeclare = 0, premierSalarieDeclare = 0;
        // Gathered before anything is stored, because the contract to exclude is the last of the
        // last employee and is known only once the list is complete. The pointers lead into the
        // file's lists.
        std::vector<std::pair<const TSalariePaieDsn*, std::vector<const TContratPaieDsn*>>> presents;
        for (const TSalariePaieDsn& s : FD.Salaries) {
            std::vector<const TContratPaieDsn*> contrats;
            for (const TContratPaieDsn& c : FD.Contrats)
                if (c.SalarieId == s.Id && c.EtablissementId == etab.Id && Present(c, D.Periode))
                    contrats.push_back(&c);
            // An employee without a contract in this establishment and month is not declared. Each
            // entry therefore has at least one contract, on which the choice of the excluded
            // contract and the resetting of premier both rely.
            if (!contrats.empty())
                presents.emplace_back(&s, std::move(contrats));
        }
        // Where entries are made, the last contract declared is left out of
        // the file.
        const TContratPaieDsn* exclu =
            D.Saisies && presents.size() > 1 ? presents.back().second.back() : nullptr;
        for (const auto& [sal, contrats] : presents) {
            const TSalariePaieDsn& s = *sal;
            // Starts from the master row's identity, then adds the links to the DSN and to the
            // employee.
            TValeurs v = IdentiteSalarie(s);
            v.push_back({u"DsnId", Dsn});
            v.push_back({u"SalarieId", FSal.value(s.Id)});
            v.push_back({u"Code", s.Code});
            const qint64 ds = Sauver(u"DeclarationSalarie", v);
            // Still true only for the first employee, because premier is cleared at the end of
            // that employee's first contract and each employee listed has one.
            if (premier) {
                premierSalarieDeclare = ds;
                Sauver(u"DeclarationModifSalarie", {{u"DsnId", Dsn},
                                                    {u"SalarieId", FSal.value(s.Id)},
                                                    {u"DateModif", Jour(D.Periode, 10)},
                                                    {u"NomFam", QString(s.NomFam + QStringLiteral("-Martin"))},
                                                    {u"Prenom", s.Prenom},
                                                    {u"Nir", s.Nir},
                                                    {u"NaissanceDate", s.NaissanceDate}});
                Sauver(u"Titre",
                       {{u"DeclarationSalarieId", ds},
                        // Free shares: a type the screens know.
                        {u"TypeTitre", QStringLiteral("87")},
                        {u"CodeCtx", QStringLiteral("01")},
                        {u"Nombre", 20},
                        {u"MontantUnitaire", 12.5},
                        {u"PrixSouscription", 10.0},
                        {u"DateAttribution", Jour(D.Periode, 2)},
                        {u"DateAcquisition", Jour(D.Periode, 2)},
                        {u"DureeExercice", 4}});
            }
            for (const TContratPaieDsn* c : contrats) {
                // When no contract is excluded, exclu is null and differs from every contract, so
                // all are included. An excluded contract is still stored with its sub-blocks and
                // payments; only its Inclure flag is false.
                const qint64 dct = DeclarerContrat(*c, Dsn, D.Periode, premier, c != exclu);
                if (premier)
                    premierContratDeclare = dct;
                // Contracts take the work place at Id % 2, so (Id + 1) % 2 is the other one:
                // contract 7 is at the second place and its former one is the first. The value is
                // written as date=id, for example "20240301=12" if that place's stored id is 12.
                if (premier && D.Saisies)
                    // The work place the contract had until this month.
                    Sauver(u"ListeDeclarationModifContrat",
                           {{u"DeclarationContratId", dct},
                            {u"Rubrique", QStringLiteral("S21.G00.41.013")},
                            {u"DateProfondeurRecalcul", debut},
                            {u"DateValeurs", QString(debut + u'=' + QString::number(FLieux[(c->Id + 1) % 2]))}});
                DeclarerArrets(*c, Dsn, debut, fin);
                // One affiliation per type 9 link, made before the payments because Payer attaches
                // a base to the first of them. The start is the later of the contract's start and
                // the first of the month: in March 2024, a contract begun in 2020 gives 20240301
                // and one begun on the 12th gives 20240312.
                std::vector<qint64> affiliations;
                for (const qint64 lien : complementaires)
                    affiliations.push_back(Sauver(u"AffiliationPrev", {{u"DeclarationContratId", dct},
                                                                       {u"DeclarationContratCaisseId", lien},
                                                                       {u"DateDeb", std::max(c->DateDeb, debut)},
                                                                       {u"Option", QStringLiteral("OPT1")},
                                                                       {u"Population", QStringLiteral("01")},
                                                                       {u"IdTech", QString::number(affiliations.size() + 1)},
                                                                       {u"NbEnfant", 0}}));
                // The first contract's AGIRC-ARRCO affiliation carries the
                // declaration's wrongful affiliation: the screens show those
                // under a supplementary-pension affiliation only.
                if (premier && retraite) {
                    // Kept out of the affiliations list on purpose of order: Payer takes that
                    // list's first entry for the provident base, and this one belongs to the type
                    // 1 link instead.
                    const qint64 pension = Sauver(u"AffiliationPrev",
                                                  {{u"DeclarationContratId", dct},
                                                   {u"DeclarationContratCaisseId", retraite},
                                                   {u"DateDeb", std::max(c->DateDeb, debut)},
                                                   {u"Option", QStringLiteral("RETA")}});
                    Sauver(u"AffilRetraiteATort",
                           {{u"AffiliationPrevId", pension},
                            {u"Option", QStringLiteral("IRCANTEC")},
                            {u"RefAdheEmployeur", QStringLiteral("ADH-001")}});
                }
                // Contracts listed here have not ended before the 1st, so this test keeps those
                // ending within the month. The dates are text and compare in date order.
                if (!c->DateFin.isEmpty() && c->DateFin <= fin)
                    Sauver(u"Preavis", {{u"DsnId", Dsn},
                                        {u"ContratId", FCtt.value(c->Id)},
                                        {u"TypePreavis", QStringLiteral("02")},
                                        {u"DateDeb", Jour(D.Periode, 1)},
                                        {u"DateFin", c->DateFin}});
                // Both conditions are needed, since the same contract is declared in other months
                // too. The days repeat those of the suspension's master row.
                if (c->Id == FContratSuspendu && D.Periode == FMoisSuspension)
                    Sauver(u"DeclarationSuspensionTravail", {{u"DsnId", Dsn},
                                                             {u"ContratId", FCtt.value(c->Id)},
                                                             {u"SuspensionTravailId", FSuspension},
                                                             {u"Motif", QStringLiteral("501")},
                                                             {u"DateDeb", Jour(D.Periode, 12)},
                                                             {u"DateFin", Jour(D.Periode, 16)},
                                                             {u"NbJourSusFrac", 5.0}});
                // A contract can have several payslips in the month, each giving a payment, or
                // none, in which case it is declared without one.
                for (const TBulletinPaieDsn& b : FD.Bulletins) {
                    if (b.ContratId != c->Id || b.Periode != D.Periode)
                        continue;
                    // Besides storing the payment, this adds its contributions to bordereau, which
                    // is shared by all the payments of the declaration.
                    const qint64 rem = Payer(b, Dsn, urssaf, affiliations, premierVersement, D.Saisies, bordereau);
                    if (!premiereRemuneration)
                        premiereRemuneration = rem;
                    // Cleared by the first payment made, not by the first contract. If that
                    // contract has no payslip, the blocks kept for one payment go to the next
                    // contract that has one.
                    premierVersement = false;
                }
                // Cleared at the very end of the contract's turn, as several steps above still
                // need to know that it is the first.
                premier = false;
            }
        }

        // The URSSAF slip: its aggregated contributions add up the
        // employees' individual ones.
        double totalUrssaf = 0;
        // Stays 0 without a type 14 link or without any contribution; the control result aimed at
        // the slip is then not stored.
        qint64 slip = 0;
        if (urssaf && !bordereau.empty()) {
            slip = Sauver(u"BordereauCotisation",
                          {{u"DeclarationContratCaisseId", urssaf}, {u"DateDebRatt", debut}, {u"DateFinRatt", fin}});
            // Lines are numbered from 1 in the order of their codes, because the map is sorted by
            // code.
            int ordre = 0;
            for (const auto& [code, a] : bordereau) {
                Sauver(u"CotisationAgregee", {{u"BordereauCotisationId", slip},
                                              {u"Code", code},
                                              {u"AssQual", QStringLiteral("920")},
                                              {u"AssMontantCalc", Centimes(a.Assiette)},
                                              {u"CotMontantCalc", Centimes(a.Montant)},
                                              {u"CotTaux", a.Taux},
                                              {u"Ordre", ++ordre},
                                              {u"Insee", QStringLiteral("18033")}});
                // Adds the rounded amount of each line, not the raw one, so that the payment asked
                // below equals the sum of the lines shown on the slip.
                totalUrssaf += Centimes(a.Montant);
            }
            Sauver(u"CotisationEtablissement", {{u"DeclarationContratCaisseId", urssaf},
                                                {u"Code", QStringLiteral("001")},
                                                {u"DateDebRatt", debut},
                                                {u"DateFinRatt", fin},
                                                {u"MontantCalc", 45.0}});
        }

        // The OPS payments asked.
        qint64 premierVersementOps = 0;
        for (const TVersementOpsPaieDsn& o : D.Ops) {
            // Organisme is an index into the file's organisms. An index out of range raises
            // std::out_of_range through at(), here and again on declarees.
            const TOrganismePaieDsn& org = FD.Organismes.at(static_cast<std::size_t>(o.Organisme));
            // A type 14 organism is paid what the slip adds up to, so the amount given with the
            // request is not used for it; without a slip that is 0. The others keep the requested
            // amount, rounded.
            const double calcule = Centimes(org.Type == 14 ? totalUrssaf : o.Calcule);
            const qint64 vo = Sauver(u"VersementOps", {{u"DeclarationCaisseId", declarees.at(static_cast<std::size_t>(o.Organisme))},
                                                       {u"DateDeb", debut},
                                                       {u"DateFin", Jour(D.Periode, 28)},
                                                       {u"DatePaiment", Jour(D.Periode, 15)},
                                                       {u"MontantCalc", calcule},
                                                       {u"MontantSaisi", o.Saisi},
                                                       {u"ModePaiment", QStringLiteral("05")},
                                                       {u"BanqueId", FBanques[0]},
                                                       {u"SiretPayeur", QString(FD.Siren + Siege().Nic)},
                                                       {u"Entite", QStringLiteral("01")}});
            if (!premierVersementOps)
                premierVersementOps = vo;
            // Only type 9 organisms have their payment split, and not when there is neither a
            // produced nor an entered amount to share.
            if (org.Type != 9 || (calcule == 0 && o.Saisi.isEmpty()))
                continue;
            // Two components: the payment is their sum, produced and entered.
            const double part = Centimes(calcule * 0.6);
            const double saisi = o.Saisi.isEmpty() ? 0 : QString(o.Saisi).replace(u',', u'.').toDouble();
            const double partSaisie = Centimes(saisi * 0.6);
            // The first component takes 60 percent rounded, the second what remains, so rounding
            // never loses a cent: 100.01 gives 60.01 and 40.00. Computing 40 percent separately
            // would not guarantee that sum. Without an entered amount, both components leave
            // theirs empty.
            for (int i = 0; i < 2; ++i)
                Sauver(u"ComposantVersement",
                       {{u"VersementOpsId", vo},
                        {u"TypePop", QStringLiteral("01")},
                        {u"CodeAff", QStringLiteral("A%1").arg(i + 1)},
                        {u"PerAffectation", D.Periode},
                        {u"MontantCalc", i == 0 ? part : Centimes(calcule - part)},
                        {u"MontantSaisi", o.Saisi.isEmpty() ? QString() : Texte(i == 0 ? partSaisie : saisi - partSaisie)}});
        }

        // Comes last because the results point at rows made above, and need their ids.
        if (D.Controles)
            Controles(Dsn, etab, premierContratDeclare, premierSalarieDeclare, premiereRemuneration, slip,
                      premierVersementOps);
        ResultatsAnnonces(D, Dsn, FEtab.value(etab.Id), premierContratDeclare, premierSalarieDeclare);
    }

    // The contract's work stoppages that meet the month, in a monthly
    // declaration.
    void DeclarerArrets(const TContratPaieDsn& C, qint64 Dsn, const QString& Debut, const QString& Fin)
    {
        // Keeps the events whose period meets the month: not starting after its last day and not
        // ended before its first. An event without an end still meets each later month, so one
        // with DernierJour 20240220 and no Fin is declared in February, March and after.
        for (const TEvenementPaieDsn& e : FD.Evenements) {
            if (e.ContratId != C.Id || e.DernierJour > Fin || (!e.Fin.isEmpty() && e.Fin < Debut))
                continue;
            TValeurs a = DonneesArret(e);
            a.push_back({u"DsnId", Dsn});
            a.push_back({u"SalarieId", FSal.value(C.SalarieId)});
            a.push_back({u"ArretTravailId", FArrets.value(e.Id)});
            Sauver(u"DeclarationArretTravail", a);
        }
    }

    // Stores a contract as it stands at the end of the given month, for both kinds of declaration.
    // Periode decides whether the contract appears as ended, and Premier adds the blocks kept for
    // one contract.
    qint64 DeclarerContrat(const TContratPaieDsn& C, qint64 Dsn, const QString& Periode, bool Premier,
                           bool Inclure = true)
    {
        const QString fin = FinDeMois(Periode);
        // An end date after the month is not yet known to the declaration: with an end on
        // 20240415, the contract is still running in "202403" and ended in "202404".
        const bool finit = !C.DateFin.isEmpty() && C.DateFin <= fin;
        TValeurs v = DonneesContrat(C);
        v.push_back({u"DsnId", Dsn});
        v.push_back({u"ContratId", FCtt.value(C.Id)});
        v.push_back({u"SalarieId", FSal.value(C.SalarieId)});
        v.push_back({u"Numero", QString::number(C.Id)});
        v.push_back({u"Inclure", Inclure});
        if (!finit) {
            // Overrides the end and its reason, which DonneesContrat has already put in the list.
            // These must be added after it, since the last value is the one kept.
            v.push_back({u"DateFin", QString()});
            v.push_back({u"MotifRupture", QString()});
        } else {
            v.push_back({u"DateNotifRupture", Jour(Periode, 1)});
            v.push_back({u"DateDjtp", C.DateFin});
        }
        // Later values of a repeated property win: the entity keeps the last.
        const qint64 dct = Sauver(u"DeclarationContrat", v);
        // Whole calendar months from the start to the declared month, without regard to days: a
        // start in 2020-11 declared for 2024-03 gives 4 * 12 + 3 - 11 = 40. A start after the
        // declared month would be negative and is stored as 0.
        const int mois = (Periode.left(4).toInt() - C.DateDeb.left(4).toInt()) * 12 + Periode.mid(4, 2).toInt()
            - C.DateDeb.mid(4, 2).toInt();
        Sauver(u"Anciennete", {{u"DeclarationContratId", dct},
                               {u"TypeAnc", QStringLiteral("01")},
                               {u"Unite", QStringLiteral("03")},
                               {u"Valeur", std::max(0, mois)}});
        // Made only for a contract that follows another, PrecedentId being 0 otherwise. The
        // earlier number is written in the same form as Numero, and the SIRET is that of the
        // present contract's establishment.
        if (C.PrecedentId)
            Sauver(u"DonneesPreceDecl", {{u"DeclarationContratId", dct},
                                         {u"NumContratDeclPrece", QString::number(C.PrecedentId)},
                                         {u"SiretDeclContratPrece", QString(FD.Siren + Etablissement(C.EtablissementId).Nic)}});
        if (Premier) {
            Sauver(u"Penibilite", {{u"DeclarationContratId", dct}, {u"Facteur", QStringLiteral("01")}, {u"AnneeRatt", 2024}});
            // The service line starts on the later of the contract's start and the first of the
            // month, and runs to the month's end.
            Sauver(u"LigneService", {{u"DeclarationContratId", dct},
                                     {u"Numero", QStringLiteral("1")},
                                     {u"DateDebut", std::max(C.DateDeb, Jour(Periode, 1))},
                                     {u"DateFin", fin},
                                     {u"LibEmploi", C.Emploi},
                                     {u"LieuTravailId", FLieux[0]},
                                     {u"CatService", QStringLiteral("01")},
                                     {u"Modalite", QStringLiteral("10")},
                                     {u"QuotTrav", QStringLiteral("10")},
                                     {u"TpsTvl", 151.67},
                                     {u"TpsTvlRef", 151.67}});
        }
        return dct;
    }

    // One payment of a payslip; answers its first remuneration.
    qint64 Payer(const TBulletinPaieDsn& B, qint64 Dsn, qint64 Urssaf, const std::vector<qint64>& Affiliations,
                 bool Premier, bool Saisies, std::map<QString, TAgregat>& Bordereau)
    {
        // The payment row comes first because the remunerations, incomes and bases hang from its
        // id. Net and taxable amounts all take the payslip's net, and the withheld tax is 0 with a
        // rate of 0.
        const qint64 vers = Sauver(u"Versement", {{u"DsnId", Dsn},
                                                  {u"ContratId", FCtt.value(B.ContratId)},
                                                  {u"Date", B.DateFin},
                                                  {u"Numero", 0},
                                                  {u"NetVerseCalc", Centimes(B.Net)},
                                                  {u"NetFiscalCalc", Centimes(B.Net)},
                                                  {u"NetFiscalPotentiel", Centimes(B.Net)},
                                                  {u"MttSoumisPasCalc", Centimes(B.Net)},
                                                  {u"TauxPas", 0.0},
                                                  {u"TypeTauxPas", QStringLiteral("01")},
                                                  {u"MttPas", 0.0}});
        // Its id is kept for two reasons: the activity below hangs from this remuneration, and it
        // is the one answered to the caller, which uses it as the target of a control result.
        const qint64 base = Sauver(u"Remuneration", {{u"VersementId", vers},
                                                     {u"TypeRem", QStringLiteral("002")},
                                                     {u"DateDeb", B.DateDeb},
                                                     {u"DateFin", B.DateFin},
                                                     {u"MontantCalc", Centimes(B.SalaireBase)}});
        // The hours come from the payslip. An entered measure is added only on the first payment
        // of a declaration with entries, so that elsewhere the field stays empty and the
        // calculated value stands alone.
        Sauver(u"Activite", {{u"RemunerationId", base},
                             {u"TypeAct", QStringLiteral("01")},
                             {u"Unite", QStringLiteral("10")},
                             {u"MesureCalc", B.Heures},
                             {u"MesureSaisi", Saisies && Premier ? QStringLiteral("140,00") : QString()}});
        Sauver(u"Remuneration", {{u"VersementId", vers},
                                 {u"TypeRem", QStringLiteral("001")},
                                 {u"DateDeb", B.DateDeb},
                                 {u"DateFin", B.DateFin},
                                 {u"MontantCalc", Centimes(B.Brut)}});
        // The entered amount is set 25 above the calculated one so that the two can be told apart:
        // a gross of 2000 gives "2025,00".
        Sauver(u"RevenuBrut", {{u"VersementId", vers},
                               {u"TypeRevenu", QStringLiteral("01")},
                               {u"DateDebRatt", B.DateDeb},
                               {u"DateFinRatt", B.DateFin},
                               {u"MontantCalc", Centimes(B.Brut)},
                               {u"MontantSaisi", Saisies && Premier ? Texte(B.Brut + 25) : QString()}});
        if (Premier) {
            // The month's one excluded line, and the blocks kept for one
            // payment.
            Sauver(u"Prime", {{u"VersementId", vers},
                              {u"TypePrime", QStringLiteral("026")},
                              {u"MontantCalc", 150.0},
                              {u"DateDebRatt", B.DateDeb},
                              {u"DateFinRatt", B.DateFin},
                              {u"Exclure", Saisies}});
            Sauver(u"EltRevenuNet", {{u"VersementId", vers},
                                     {u"TypeEltRevenuNet", QStringLiteral("01")},
                                     {u"MttCalc", 0.0},
                                     {u"DateDeb", B.DateDeb},
                                     {u"DateFin", B.DateFin}});
            Sauver(u"RegularisationPas", {{u"VersementId", vers},
                                          {u"DateMois", B.Periode},
                                          {u"TypeRegPas", QStringLiteral("01")},
                                          {u"Mtt", 0.0},
                                          {u"MttSoumisPas", 0.0}});
            // Kept as the parent of the base that follows, which refers to this period and not to
            // the payment.
            const qint64 periode = Sauver(u"PerAffilRetraiteATort",
                                          {{u"VersementId", vers}, {u"DateDeb", B.DateDeb}, {u"DateFin", B.DateFin}});
            Sauver(u"BaseAssujRetraiteATort", {{u"PerAffilRetraiteATortId", periode},
                                               {u"Code", QStringLiteral("02")},
                                               {u"DateDebRatt", B.DateDeb},
                                               {u"DateFinRatt", B.DateFin},
                                               {u"Montant", 0.0}});
            Sauver(u"BaseAssujRegVieillATort", {{u"VersementId", vers},
                                                {u"Code", QStringLiteral("02")},
                                                {u"DateDebRatt", B.DateDeb},
                                                {u"DateFinRatt", B.DateFin},
                                                {u"Montant", 0.0}});
        }
        // One base per code, each with the individual contributions on it.
        std::map<QString, std::vector<const TCotisationPaieDsn*>> parBase;
        // Groups the contributions by base code, keeping pointers into the payslip, which outlives
        // this call. The map makes the bases come out in code order, whatever the payslip's order.
        for (const TCotisationPaieDsn& c : B.Cotisations)
            parBase[c.CodeBase].push_back(&c);
        bool premiereBase = true;
        for (const auto& [code, cotisations] : parBase) {
            // The base's amount is read from its first contribution, so contributions sharing a
            // base code are expected to carry the same Base. They are not added up, which would
            // count one base several times.
            const double assiette = Centimes(cotisations.front()->Base);
            const qint64 ba = Sauver(u"BaseAssujettie", {{u"VersementId", vers},
                                                         {u"Code", code},
                                                         {u"DateDebRatt", B.DateDeb},
                                                         {u"DateFinRatt", B.DateFin},
                                                         {u"MontantCalc", assiette}});
            // The complement goes to one base in the whole declaration: the lowest code of the
            // first payment.
            if (Premier && premiereBase)
                Sauver(u"CpltBaseAssujettie", {{u"BaseAssujettieId", ba},
                                               {u"TypeCba", QStringLiteral("03")},
                                               {u"MontantCalc", assiette}});
            premiereBase = false;
            for (const TCotisationPaieDsn* c : cotisations) {
                // Each share is rounded before adding, as on a payslip where both are shown:
                // 10.004 and 20.004 give 10.00 + 20.00 = 30.00, while rounding their sum would
                // give 30.01.
                const double montant = Centimes(c->MontantSal) + Centimes(c->MontantPat);
                Sauver(u"CotisationProportionnelle", {{u"BaseAssujettieId", ba},
                                                      {u"Code", c->CodeIndividuel},
                                                      {u"AssMontantCalc", Centimes(c->Base)},
                                                      {u"CotMontantCalc", montant},
                                                      {u"TxCotCalc", c->TauxSal + c->TauxPat},
                                                      {u"DeclarationContratCaisseId", Urssaf}});
                // Several individual contributions can feed one aggregated code, across bases and
                // payslips. A code met for the first time starts from zero, since operator[]
                // creates the entry.
                TAgregat& a = Bordereau[c->CodeAgrege];
                a.Assiette += Centimes(c->Base);
                a.Montant += montant;
                a.Taux = c->TauxSal + c->TauxPat;
            }
        }
        // The provident base, bound to the first complementary affiliation.
        if (!Affiliations.empty())
            Sauver(u"BaseAssujettie", {{u"VersementId", vers},
                                       {u"Code", QStringLiteral("31")},
                                       {u"AffiliationPrevId", Affiliations.front()},
                                       {u"DateDebRatt", B.DateDeb},
                                       {u"DateFinRatt", B.DateFin},
                                       {u"MontantCalc", Centimes(B.Brut)}});
        return base;
    }

    // One control message with the row it is about. Cible is a stored id and 0 means that the row
    // was not made, in which case Resultat stores nothing.
    struct TResultat
    {
        const char* Segment;
        qint64 Cible;
        qint32 Type; // 0 error, 1 warning, 2 information
        // Holds UTF-8 because of the accents and is decoded as such, while Segment is plain ASCII.
        const char* Message;
    };

    void Resultat(qint64 Dsn, const TResultat& R)
    {
        // Lets callers list their results without checking which rows exist: a result without a
        // target is dropped.
        if (!R.Cible)
            return;
        Sauver(u"ResultatCtrl", {{u"DsnId", Dsn},
                                 {u"Segment", QString::fromLatin1(R.Segment)},
                                 {u"SegmentCdc", QString::fromLatin1(R.Segment)},
                                 {u"CibleId", R.Cible},
                                 {u"TypeMsg", R.Type},
                                 {u"Msg", QString::fromUtf8(R.Message)}});
    }

    // The errors and warnings the tracking row announces, on the declared
    // contract and employee (the establishment without them).
    void ResultatsAnnonces(const TDeclarationPaieDsn& D, qint64 Dsn, qint64 Etab, qint64 Contrat, qint64 Salarie)
    {
        // Models shared by all calls, with a target of 0. Each is copied before its target is set,
        // so one declaration's ids never reach another.
        static const TResultat erreurs[] = {
            {"S21.G00.40.007", 0, 0, "La nature du contrat ne correspond pas au dispositif de politique publique."},
            {"S21.G00.30.001", 0, 0, "Le NIR du salarié est inconnu du répertoire national."},
        };
        // Alternates between contract and employee: 3 errors go to the contract, the employee,
        // then the contract again. The number stored thus matches the number announced, even above
        // two.
        for (int i = 0; i < D.Erreurs; ++i) {
            TResultat r = erreurs[i % 2];
            r.Cible = i % 2 == 0 ? Contrat : Salarie;
            // Without a contract or employee the error moves to the establishment. Segment and
            // target change together, because the segment tells what kind of row the id belongs
            // to.
            if (!r.Cible) {
                r.Segment = "S21.G00.11.001";
                r.Cible = Etab;
            }
            Resultat(Dsn, r);
        }
        for (int i = 0; i < D.Avertissements; ++i)
            Resultat(Dsn, Salarie ? TResultat{"S21.G00.30.001", Salarie, 1, "Le NIR du salarié n'est pas certifié."}
                                  : TResultat{"S21.G00.11.001", Etab, 1, "L'effectif déclaré n'est pas renseigné."});
    }

    // Stores one result per kind of target so that each severity appears twice. Those whose target
    // is 0 are dropped: a month without a slip, for instance, stores at most five.
    void Controles(qint64 Dsn, const TEtablissementPaieDsn& Etab, qint64 Contrat, qint64 Salarie, qint64 Remuneration,
                   qint64 Bordereau, qint64 VersementOps)
    {
        const TResultat resultats[] = {
            {"S21.G00.40.007", Contrat, 0, "La nature du contrat ne correspond pas au dispositif de politique publique."},
            {"S21.G00.22.001", Bordereau, 0, "Le bordereau ne couvre pas toute la période de rattachement."},
            {"S21.G00.30.001", Salarie, 1, "Le NIR du salarié n'est pas certifié."},
            {"S21.G00.20.005", VersementOps, 1, "Le montant du versement diffère du montant calculé."},
            {"S21.G00.51.011", Remuneration, 2, "Rémunération déclarée sans heures supplémentaires."},
            {"S21.G00.11.001", FEtab.value(Etab.Id), 2, "L'établissement déclare ses effectifs en fin de période."},
        };
        for (const TResultat& r : resultats)
            Resultat(Dsn, r);
    }

    // Builds a declaration about a single contract: its contact, employee and contract, then what
    // the nature calls for. Natures 04 and 05 add the stoppage, 02 and 07 the notice and the last
    // pay; another nature stops at the contract.
    void Evenement(const TDeclarationPaieDsn& D, qint64 Dsn)
    {
        Sauver(u"ContactDsn", {{u"DsnId", Dsn},
                               {u"Nom", QStringLiteral("Service paie")},
                               {u"Tel", QStringLiteral("0248000000")},
                               {u"Mail", QStringLiteral("paie@exemple.fr")},
                               {u"TypeContact", QStringLiteral("01")}});
        const TContratPaieDsn* c = Contrat(D.ContratId);
        const qint64 etab = FEtab.value(D.EtablissementId);
        // Without a known contract there is no employee to declare, so the announced results are
        // put on the establishment, by passing 0 for the other two targets.
        if (!c) {
            ResultatsAnnonces(D, Dsn, etab, 0, 0);
            return;
        }
        const TSalariePaieDsn& s = Salarie(c->SalarieId);
        TValeurs v = IdentiteSalarie(s);
        v.push_back({u"DsnId", Dsn});
        v.push_back({u"SalarieId", FSal.value(s.Id)});
        v.push_back({u"Code", s.Code});
        const qint64 ds = Sauver(u"DeclarationSalarie", v);
        const bool fin = D.Nature == u"02" || D.Nature == u"07";
        // For the natures about an end, the contract is declared in the month it ends, which may
        // differ from the declaration's. With period "202402" and an end on 20240331, passing
        // "202402" would make it look still running and blank its end date.
        const qint64 dct =
            DeclarerContrat(*c, Dsn, fin && !c->DateFin.isEmpty() ? c->DateFin.left(6) : D.Periode, false);
        ResultatsAnnonces(D, Dsn, etab, dct, ds);
        if (D.Nature == u"04" || D.Nature == u"05") {
            for (const TEvenementPaieDsn& e : FD.Evenements) {
                // Only the event named by the declaration is used. If none has that id, the
                // declaration keeps its employee and contract and has no stoppage.
                if (e.Id != D.EvenementId)
                    continue;
                TValeurs a = DonneesArret(e);
                // Nature 04 reports the stoppage while it is open, so its end and reason are
                // blanked after the shared values; the planned end stays. Nature 05 keeps them
                // all.
                if (D.Nature == u"04") {
                    a.push_back({u"DateFin", QString()});
                    a.push_back({u"MotifFin", QString()});
                }
                a.push_back({u"DsnId", Dsn});
                a.push_back({u"SalarieId", FSal.value(s.Id)});
                a.push_back({u"ArretTravailId", FArrets.value(e.Id)});
                // The id is the parent of the two part-time periods, which run from the 24th to
                // the 25th and from the 26th to the 27th of the declared month.
                const qint64 at = Sauver(u"DeclarationArretTravail", a);
                // Part-time work for therapeutic reasons after the stoppage.
                for (int i = 0; i < 2; ++i)
                    Sauver(u"TempsPartielThera", {{u"DeclarationArretTravailId", at},
                                                  {u"DateDeb", Jour(D.Periode, 24 + 2 * i)},
                                                  {u"DateFin", Jour(D.Periode, 25 + 2 * i)},
                                                  {u"MontantCalc", 62.5}});
            }
        } else if (fin && !c->DateFin.isEmpty()) {
            // The notice is dated from the first day of the month the contract ends in to the end
            // itself, as in the monthly declaration of that month.
            Sauver(u"Preavis", {{u"DsnId", Dsn},
                                {u"ContratId", FCtt.value(c->Id)},
                                {u"TypePreavis", QStringLiteral("02")},
                                {u"DateDeb", Jour(c->DateFin.left(6), 1)},
                                {u"DateFin", c->DateFin}});
            // Payer needs somewhere to add up contributions, but an event has no slip, so this map
            // is dropped afterwards. The payment is also made with no contract link, no
            // affiliation and none of the blocks kept for one payment.
            std::map<QString, TAgregat> aucun;
            for (const TBulletinPaieDsn& b : FD.Bulletins)
                if (b.ContratId == c->Id && b.Periode == c->DateFin.left(6))
                    Payer(b, Dsn, 0, {}, false, false, aucun);
        }
    }

    TAccesDonneesDsn& FAcces;
    const TDossierPaieDsn& FD;
    // From the payroll file's ids to the stored ids. Reading with value() answers 0 for an id that
    // is not there and, unlike operator[], adds no entry.
    QHash<qint64, qint64> FEtab, FSal, FCtt, FArrets;
    qint64 FLieux[2] = {0, 0};
    qint64 FBanques[2] = {0, 0};
    // Stored ids in the order of the file's organisms, both of the same length.
    std::vector<qint64> FCaisses, FContratsCaisse;
    // A yyyyMM period, empty when no monthly declaration can hold the suspension.
    QString FMoisSuspension;
    qint64 FContratSuspendu = 0, FSuspension = 0;
    TDossierDsnConstruit FResultat;
};

// Reads a property as text so that numbers, such as the phase, can be part of a text key.
QString Valeur(const TTableDsn& T, const TAccesDonneesDsn::TEntite& E, QStringView Propriete)
{
    return E->Valeur(Indice(T, Propriete)).toString();
}

} // namespace

// Uses a fresh TConstruction for each call, so no id or count is carried over from an earlier one.
// A failure is passed on, and this code does not undo the rows already stored.
TDossierDsnConstruit TConstructeurDossierDsn::Construire(TAccesDonneesDsn& Acces, const TDossierPaieDsn& Dossier,
                                                         const std::vector<TDeclarationPaieDsn>& Declarations)
{
    return TConstruction(Acces, Dossier).Construire(Declarations);
}

// Adds the reference rows whose keys are not stored yet and answers how many it stored, so a
// second run with the same references answers 0. Rows already there are not updated. The key sets
// are not extended along the way, so References is expected to hold each key once.
int TConstructeurDossierDsn::ConstruireReferences(TAccesDonneesDsn& Acces, const TReferencesDsn& References)
{
    // The keys stored already, read once.
    const auto cles = [&](QStringView Classe, std::initializer_list<QStringView> Proprietes) {
        const TTableDsn& t = Table(Classe);
        const QString ensemble = QStringLiteral("references-") + Classe.toString();
        // Opened under a name of its own per class, so that the three reads do not share a set,
        // and without any search key.
        Acces.Ouvrir(ensemble, t, {});
        QSet<QString> r;
        for (int i = 0; i < Acces.Compter(ensemble); ++i) {
            const TAccesDonneesDsn::TEntite e = Acces.Element(ensemble, i);
            QStringList cle;
            for (const QStringView p : Proprietes)
                cle << Valeur(t, e, p);
            // Joins the properties in the order asked for, as in "S21.G00.30.001|3". The lookups
            // below build their text in the same order and with the same separator; a change on
            // one side only would make every row look new.
            r.insert(cle.join(u'|'));
        }
        return r;
    };
    const QSet<QString> rubriques = cles(u"DsnControle", {u"Segment", u"Phase"});
    const QSet<QString> valeurs = cles(u"ListeDsn", {u"Datatype", u"Phase", u"Valeur"});
    const QSet<QString> codes = cles(u"CodeTypePers", {u"Code"});
    int n = 0;
    // Sets values by property name as TConstruction does, but keeps a single count for all tables
    // and needs no id back.
    const auto sauver = [&](QStringView Classe, const TValeurs& V) {
        const TTableDsn& t = Table(Classe);
        TEntiteNet e(*t.Classe);
        for (const auto& [nom, valeur] : V)
            e.Definir(Indice(t, QStringView(nom)), valeur);
        Acces.Sauver(t, e);
        ++n;
    };
    // Rubrics and value lists are stored once per phase, so one reference gives up to two rows.
    // The phase is part of their keys: a row present for phase 2 does not prevent the one for
    // phase 3.
    for (const qint32 phase : {2, 3}) {
        const QString p = QString::number(phase);
        for (const TRubriqueReferenceDsn& r : References.Rubriques)
            if (!rubriques.contains(r.Segment + u'|' + p))
                sauver(u"DsnControle", {{u"Segment", r.Segment},
                                        {u"Datatype", r.Datatype},
                                        {u"Phase", phase},
                                        {u"Lib", r.Libelle},
                                        {u"Nature", r.Nature},
                                        {u"LgMin", r.LgMin},
                                        {u"LgMax", r.LgMax},
                                        {u"Usage", QStringLiteral("F")},
                                        {u"PageCdc", 0}});
        for (const TValeurReferenceDsn& v : References.Valeurs)
            if (!valeurs.contains(v.Datatype + u'|' + p + u'|' + v.Valeur))
                sauver(u"ListeDsn",
                       {{u"Datatype", v.Datatype}, {u"Phase", phase}, {u"Valeur", v.Valeur}, {u"Lib", v.Libelle}});
    }
    // These codes have no phase, so they are handled once, outside the loop.
    for (const TCodeTypePersReferenceDsn& c : References.CodesTypePers)
        if (!codes.contains(c.Code))
            sauver(u"CodeTypePers", {{u"Code", c.Code}, {u"Format", c.Format}, {u"Libelle", c.Libelle}});
    return n;
}
