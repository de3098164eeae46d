/*
 * Reads from the payroll bases what the salary journal prints and keeps it in maps keyed by
 * establishment and contract. Charger fills the caller's table with the payslips of whole months,
 * groups their contracts by establishment, then runs one identity statement and one payslip-line
 * statement for each establishment found. The establishment names and the printable rubrics have
 * to be in place before that loop, which completes the first and filters with the second. The
 * lookup methods then answer from the maps without touching a base, and give an empty record for
 * an unknown id.
 */
#include "payroll/editions/journal/DonneesJournalSalaire.h"

#include "console/paie/bulletins/FichierBulletin.h"
#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "data/tables/QELQuery.h"
#include "foundation/checks/NumeroSecu.h"
#include "foundation/dates/QELDateHeure.h"
#include "reports/editions/ParamsEditionGen.h"

namespace {

// "yyyymmdd…" as "dd/mm/yyyy"; empty or malformed as empty.
QString DateLisible(const QString& Base)
{
    // Text after the eighth character is dropped before the conversion, so "20240315" followed by
    // a time still gives "15/03/2024"; fewer than eight characters give an empty string, and the
    // digits themselves are not checked here.
    const QString jour = Base.trimmed().left(8);
    return jour.size() == 8 ? QELDateHeure::ConvertirChaineBaseEnChaineDate(jour) : QString();
}

std::unique_ptr<TQELQuery> Ouvrir(TQELDataBase* Base, const QString& Requete, int EtabId)
{
    // The statement is created without being opened: ETAB_ID has to be bound first, then Open runs
    // it.
    std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(Base, Requete, false);
    q->ParamByName(QStringLiteral("ETAB_ID")).SetAsInteger(EtabId);
    q->Open();
    return q;
}

// Every contract of the establishment with its employee.
const QString RequeteContrats = QStringLiteral(
    "SELECT CONTRAT.CTT_ID, SALARIE.SAL_ID, SAL_MATRICULE, SAL_NOM_USAGE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_NIR, "
    "SAL_TITRE, CTT_DATE_ENTREE, CTT_DATE_SORTIE FROM SALARIE INNER JOIN CONTRAT ON SALARIE.SAL_ID = CONTRAT.SAL_ID "
    "WHERE CONTRAT.ETAB_ID = :ETAB_ID ORDER BY SALARIE.SAL_ID, CONTRAT.CTT_ID");

// Returned by reference from the lookups below when an id is unknown, which is why they live as
// long as the program rather than inside a function call.
const TEtablissementJournal EtablissementVide;
const TIdentiteContrat IdentiteVide;
const TCellulesJournal CellulesVides;

} // namespace

TDonneesJournalSalaire::TDonneesJournalSalaire(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie)
    : FBaseDossier(BaseDossier), FBaseCPaie(BaseCPaie)
{ }

TDonneesJournalSalaire::~TDonneesJournalSalaire() = default;

QString TDonneesJournalSalaire::LibellePeriode(TDateTime Deb, TDateTime Fin)
{
    // Compares year and month alone, so the days play no part: 1 to 31 March 2024 gives the
    // single-month form, while March 2023 to March 2024 gives the two-month form because the years
    // differ.
    int ad = 0, md = 0, jd = 0, af = 0, mf = 0, jf = 0;
    DecodeDate(Deb, ad, md, jd);
    DecodeDate(Fin, af, mf, jf);
    const QString debut = FormatDateTime(QStringLiteral("mmmm yyyy"), Deb);
    if (ad == af && md == mf)
        return QStringLiteral(" Mois : ") + debut;
    return QStringLiteral(" De ") + debut + QStringLiteral(" à ") + FormatDateTime(QStringLiteral("mmmm yyyy"), Fin);
}

QString TDonneesJournalSalaire::RequeteBulletins(const QString& Filtre)
{
    QString requete = QStringLiteral(
        "SELECT CONTRAT.ETAB_ID, ETAB_MATRICULE, BUL_ID, BULLETIN.CTT_ID, BUL_DATE_DEB FROM (CONTRAT INNER JOIN "
        "BULLETIN ON BULLETIN.CTT_ID = CONTRAT.CTT_ID) INNER JOIN ETABLISSEMENT ON CONTRAT.ETAB_ID = "
        "ETABLISSEMENT.ETAB_ID WHERE BUL_DATE_DEB >= :DEB AND BUL_DATE_FIN <= :FIN");
    // The selection names CONTRAT's columns alone: it applies to the
    // contracts, where no other table's column of the same name can mix in.
    if (!Filtre.trimmed().isEmpty())
        requete +=
            QStringLiteral(" AND CONTRAT.CTT_ID IN (SELECT CTT_ID FROM CONTRAT WHERE ") + Filtre.trimmed() + u')';
    // The order keeps the payslips of one contract on adjacent rows within their establishment,
    // which the report's groups on ETAB_ID and CTT_ID rely on; BUL_ID settles the order of two
    // payslips starting on the same day.
    return requete + QStringLiteral(" ORDER BY CONTRAT.ETAB_ID, CONTRAT.SAL_ID, BULLETIN.CTT_ID, BUL_DATE_DEB, BUL_ID");
}

bool TDonneesJournalSalaire::Charger(const TParamsEdition& Params, TQELMemTable& Table)
{
    // A second load starts from nothing, so a period without payslips leaves no record of the
    // previous one behind.
    FEtablissements.clear();
    FIdentites.clear();
    FCellules.clear();
    int ad = 0, md = 0, jd = 0, af = 0, mf = 0, jf = 0;
    DecodeDate(Params.PeriodeDeb(), ad, md, jd);
    DecodeDate(Params.PeriodeFin(), af, mf, jf);
    // From the first day of the first month to the last day of the last.
    const QString deb = QString::asprintf("%04d%02d01", ad, md);
    // The days of the parameters are ignored. With a period ending on any day of February 2024,
    // fin is "20240229", and the fixed-width digits make text comparison follow date order.
    const QString fin = QString::asprintf("%04d%02d%02d", af, mf, DaysInAMonth(af, mf));
    {
        std::unique_ptr<TQELQuery> q =
            QELBdd::CreerRequete(FBaseDossier, RequeteBulletins(Params.ObtenirClauseWhereFiltre(false)), false);
        q->ParamByName(QStringLiteral("DEB")).SetAsString(deb);
        q->ParamByName(QStringLiteral("FIN")).SetAsString(fin);
        q->Open();
        Table.LoadFromDataSet(q.get(), mtcpoStructure);
    }
    if (Table.IsEmpty())
        return false;

    // The contracts of each establishment present in the period.
    std::map<int, std::set<int>> contrats;
    // Taken after the load, since the table's structure comes from the statement just read.
    TField* etab = Table.FieldByName(QStringLiteral("ETAB_ID"));
    TField* ctt = Table.FieldByName(QStringLiteral("CTT_ID"));
    for (Table.First(); !Table.Eof(); Table.Next())
        contrats[etab->AsInteger()].insert(ctt->AsInteger());
    Table.First();

    // ChargerEtablissements replaces whole records with zero head counts, so running it after the
    // loop would erase the counts; ChargerImprimables has to come first too, because an empty
    // FImprimables would reject every line.
    ChargerEtablissements();
    ChargerImprimables();
    for (const auto& [etabId, cttIds] : contrats)
        ChargerEtablissement(etabId, cttIds, deb, fin);
    return true;
}

void TDonneesJournalSalaire::ChargerImprimables()
{
    FImprimables.clear();
    const std::unique_ptr<TQELQuery> q =
        QELBdd::CreerRequete(FBaseCPaie, QStringLiteral("SELECT RUB_ID FROM RUBRIQUE WHERE RUB_B_IMPRIMER <> 0"), true);
    TField* rubrique = q->FieldByName(QStringLiteral("RUB_ID"));
    for (q->First(); !q->Eof(); q->Next())
        FImprimables.insert(rubrique->AsInteger());
}

void TDonneesJournalSalaire::ChargerEtablissements()
{
    const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(
        FBaseDossier, QStringLiteral("SELECT ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE FROM ETABLISSEMENT"), true);
    TField* id = q->FieldByName(QStringLiteral("ETAB_ID"));
    TField* matricule = q->FieldByName(QStringLiteral("ETAB_MATRICULE"));
    TField* libelle = q->FieldByName(QStringLiteral("ETAB_LIBELLE"));
    for (q->First(); !q->Eof(); q->Next())
        FEtablissements[id->AsInteger()] = {matricule->AsString(), libelle->AsString(), {}};
}

void TDonneesJournalSalaire::ChargerEtablissement(int EtabId, const std::set<int>& Contrats, const QString& Deb,
                                                  const QString& Fin)
{
    // Identities, and the sex of every employee ever under contract here.
    TComptesGenres genres;
    std::set<int> salaries;
    const std::unique_ptr<TQELQuery> q = Ouvrir(FBaseDossier, RequeteContrats, EtabId);
    const auto champ = [&q](const char* Nom) { return q->FieldByName(QLatin1String(Nom)); };
    TField* cttId = champ("CTT_ID");
    TField* salId = champ("SAL_ID");
    TField* matricule = champ("SAL_MATRICULE");
    TField* nomUsage = champ("SAL_NOM_USAGE");
    TField* nomNaissance = champ("SAL_NOM_NAISSANCE");
    TField* prenom = champ("SAL_PRENOM");
    TField* nir = champ("SAL_NIR");
    TField* titre = champ("SAL_TITRE");
    TField* entree = champ("CTT_DATE_ENTREE");
    TField* sortie = champ("CTT_DATE_SORTIE");
    for (q->First(); !q->Eof(); q->Next()) {
        const int sal = salId->AsInteger();
        // The set lets an employee with two contracts here count once. The count comes before the
        // contract test, so employees without a payslip in the period are included.
        if (salaries.insert(sal).second)
            genres.Compter(GenreSalarie(nir->AsString(), titre->AsString()));
        const int ctt = cttId->AsInteger();
        if (!Contrats.count(ctt))
            continue;
        // The name in use wins; the birth name stands in when it is empty.
        const QString usage = nomUsage->AsString();
        TIdentiteContrat& i = FIdentites[ctt];
        i.SalId = sal;
        i.Matricule = matricule->AsString();
        i.NomPrenom = (usage.isEmpty() ? nomNaissance->AsString() : usage) + u' ' + prenom->AsString();
        i.NumeroSecu = nir->AsString().trimmed().isEmpty()
            ? QString()
            : TNumeroSecu::FormaterNumeroSecu(nir->AsString().trimmed(), -1).trimmed();
        i.DateEntree = DateLisible(entree->AsString());
        i.DateSortie = DateLisible(sortie->AsString());
    }
    // Written through operator[], which adds a record with empty names if the establishment was
    // not in the list.
    FEtablissements[EtabId].Genres = genres;

    // The lines of the period, summed per contract and rubric as the
    // payslip-line loader sums them, printable rubrics only; read straight
    // from the statement into the contracts' line lists.
    const std::unique_ptr<TQELQuery> lignes = QELBdd::CreerRequete(
        FBaseDossier,
        TFichierBulletin::Requete(
            rlContrat, QStringLiteral("(C.ETAB_ID = :ETAB_ID) AND (BUL_DATE_DEB >= :DEB) AND (BUL_DATE_FIN <= :FIN)")),
        false);
    lignes->ParamByName(QStringLiteral("ETAB_ID")).SetAsInteger(EtabId);
    lignes->ParamByName(QStringLiteral("DEB")).SetAsString(Deb);
    lignes->ParamByName(QStringLiteral("FIN")).SetAsString(Fin);
    lignes->Open();
    // The statement covers the whole establishment, whereas Contrats holds the contracts left by
    // the selection, so the others are dropped here.
    for (auto& [ctt, l] :
         TLignesRubriques::ParContrat(*lignes, [this](int Rubrique) { return FImprimables.count(Rubrique) > 0; }))
        if (Contrats.count(ctt))
            FCellules[ctt] = TCellulesJournal::Calculer(l);
}

const TEtablissementJournal& TDonneesJournalSalaire::Etablissement(int EtabId) const
{
    const auto e = FEtablissements.find(EtabId);
    return e == FEtablissements.end() ? EtablissementVide : e->second;
}

const TIdentiteContrat& TDonneesJournalSalaire::Identite(int CttId) const
{
    const auto i = FIdentites.find(CttId);
    return i == FIdentites.end() ? IdentiteVide : i->second;
}

const TCellulesJournal& TDonneesJournalSalaire::Cellules(int CttId) const
{
    const auto c = FCellules.find(CttId);
    return c == FCellules.end() ? CellulesVides : c->second;
}
