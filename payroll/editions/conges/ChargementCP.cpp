/*
 * Loads the paid-leave report table by copying query results into memory tables and merging each
 * contract's payslip lines into one row. Charger drives the work: it sets the table structure and
 * the reference periods, then goes through establishments and their contracts, and ends by
 * filtering, checking and sorting the result. Derived classes supply the columns, the rubrics to
 * read and the merging of a line. The line and contract tables are replaced at each establishment,
 * so pointers to their fields must not be kept from one to the next.
 */
#include "payroll/editions/conges/ChargementCP.h"

#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// The copy holds its own rows, so callers can let the query go when they return. Cle must be
// unique in the result, because the index is, and making that index current puts the rows in key
// order.
std::unique_ptr<TQELMemTable> CopierAvecCle(TQELQuery& Requete, const QString& Cle)
{
    auto table = std::make_unique<TQELMemTable>();
    table->LoadFromDataSet(&Requete, mtcpoStructure);
    table->AddIndex(u"PRIMARY"_s, Cle, ixPrimary | ixUnique);
    table->SetIndexName(u"PRIMARY"_s);
    table->First();
    return table;
}

} // namespace

TEditionCPBase::TEditionCPBase(TFormQRBaseCP* Parent) : FParent(Parent)
{ }

TEditionCPBase::~TEditionCPBase() = default;

TParamsEditionCp& TEditionCPBase::Params() const
{
    TParamsEditionCp* p = FParent->Params();
    if (!p)
        throw EQELException(u"TEditionCPBase.Params()"_s, u"Les paramètres de l'édition ne sont pas chargés"_s);
    return *p;
}

TQELMemTable& TEditionCPBase::Table() const
{
    return *FParent->GetKbmMemTable();
}

// The names must match those EcrireIdentite writes and Tri sorts on. The type counts too:
// EcrireIdentite copies ftInteger columns as integers and the others as text.
std::vector<TFormQRBaseEdition::TDefChamp> TEditionCPBase::ColonnesIdentite()
{
    return {
        {u"EtabId"_s, ftInteger, 0, false, QString(), {}, true},
        {u"EtabMatricule"_s, ftString, 10, false, u"Matricule étab."_s, {}, false},
        {u"EtabLibelle"_s, ftString, 100, false, u"Etablissement"_s, {}, false},
        {u"SalId"_s, ftInteger, 0, false, QString(), {}, true},
        {u"SalMatricule"_s, ftString, 100, false, u"Matricule"_s, {}, false},
        {u"SalNom"_s, ftString, 100, false, u"Nom"_s, {}, false},
        {u"SalPrenom"_s, ftString, 100, false, u"Prenom"_s, {}, false},
        {u"CttId"_s, ftInteger, 0, false, QString(), {}, true},
        {u"CttService"_s, ftInteger, 0, false, QString(), {}, true},
        {u"CttCategorie"_s, ftString, 1, false, u"Catégorie"_s, {}, false},
    };
}

std::vector<TFormQRBaseEdition::TDefChamp> TEditionCPBase::ColonnesPeriodes()
{
    return {
        {u"PeriodeEnCours"_s, ftString, 100, false, u"Periode en cours"_s, {}, false},
        {u"PeriodeN"_s, ftString, 100, false, u"Periode N"_s, {}, false},
        {u"PeriodeNM1"_s, ftString, 100, false, u"Periode N-1"_s, {}, false},
    };
}

TFormQRBaseEdition::TDefChamp TEditionCPBase::ColonneMontant(const char* Nom, const char* Libelle)
{
    return {QString::fromUtf8(Nom), ftCurrency, 0, false, QString::fromUtf8(Libelle), {}, false};
}

// The month is padded to two digits, so year 2024 and month 3 give "202403". ChargerLignes uses
// this as a prefix, and an unpadded month would not match.
QString TEditionCPBase::CleMois(const TPeriodeRefCP& Periodes)
{
    return QString::asprintf("%d%.2d", Periodes.MillesimeFinEnCours, Periodes.PeriodeFinEnCours);
}

// Only the leading key is ever descending: by service, descending, gives
// "CttService:D;EtabMatricule;SalMatricule;CttId". Without a criterion the order asked for is
// ignored.
QString TEditionCPBase::Tri(TParamsEditionGen::TCritereTri Critere, TParamsEditionGen::TOrdreTri Ordre)
{
    const bool decroissant = Ordre == TParamsEditionGen::otDecroissant;
    QString tri;
    switch (Critere) {
    case TParamsEditionGen::ctCategorie:
        tri = decroissant ? u"CttCategorie:D;EtabMatricule"_s : u"CttCategorie;EtabMatricule"_s;
        break;
    case TParamsEditionGen::ctService:
        tri = decroissant ? u"CttService:D;EtabMatricule"_s : u"CttService;EtabMatricule"_s;
        break;
    case TParamsEditionGen::ctEtab: tri = decroissant ? u"EtabMatricule:D"_s : u"EtabMatricule"_s; break;
    case TParamsEditionGen::ctAucun: tri = u"EtabMatricule"_s; break;
    }
    return tri + u";SalMatricule;CttId"_s;
}

void TEditionCPBase::Charger()
{
    TParamsEditionCp& p = Params();
    FParent->ChargerStructure(DefTable());
    // The periods must be known before the lines are read: ChargerLignes takes its month from
    // them, and EcrireIdentite writes the three texts into the rows.
    FPeriodesRef = TUtilsEditionsCP::RecupererPeriodeRefCP(p.PeriodeDeb(), p.PeriodeFin());
    TUtilsEditionsCP::ConstruireTexteDetailEdition(FPeriodesRef, FTextePeriodeEnCours, FTextePeriodeN,
                                                   FTextePeriodeNM1);
    DebutChargement();
    // Set once DebutChargement has returned, so FinChargement runs after Finir, even when Finir or
    // a query raises.
    const auto fin = qScopeGuard([this] { FinChargement(); });
    ChargerEtablissements();
    TField* etabId = FKbmEtab->FieldByName(u"ETAB_ID"_s);
    for (FKbmEtab->First(); !FKbmEtab->Eof(); FKbmEtab->Next()) {
        const int etab = etabId->AsInteger();
        ChargerLignes(etab);
        ChargerContrats(etab);
        if (FKbmCtt->IsEmpty())
            continue;
        // Looked up again for each establishment, because ChargerContrats has just replaced the
        // table that owns the field.
        TField* cttId = FKbmCtt->FieldByName(u"CTT_ID"_s);
        for (FKbmCtt->First(); !FKbmCtt->Eof(); FKbmCtt->Next())
            FusionnerContrat(cttId->AsInteger());
    }
    Finir();
}

void TEditionCPBase::ChargerEtablissements()
{
    // Whole numbers only: the selection is the user's.
    QStringList ids;
    for (const QString& id : Params().Etabs().IdsSel)
        ids << QString::number(StrToInt(id));
    // IN () is not valid SQL everywhere, while IN (NULL) matches no row, so an empty selection
    // reads no establishment.
    if (ids.isEmpty())
        ids << u"NULL"_s;
    const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(
        Params().BaseDossier(),
        u"SELECT * FROM ETABLISSEMENT WHERE ETAB_ID IN ("_s + ids.join(u',') + u") ORDER BY ETAB_ID ASC"_s, true);
    FKbmEtab = CopierAvecCle(*q, u"ETAB_ID"_s);
}

// Reads the lines of the whole establishment without the category and service filter, which
// ChargerContrats applies. Lines of a contract left out there are loaded but never merged.
void TEditionCPBase::ChargerLignes(int EtabId)
{
    // The establishment, the month and the rubrics select the lines; no
    // grouping, which could merge two lines of equal amounts.
    QString requete = u"SELECT LB_ID, "_s + ColonnesLignes()
        + u", SALARIE.SAL_ID, SALARIE.SAL_MATRICULE, SALARIE.SAL_NOM_NAISSANCE, SALARIE.SAL_PRENOM, "
          "ETABLISSEMENT.ETAB_ID, ETABLISSEMENT.ETAB_MATRICULE, ETABLISSEMENT.ETAB_LIBELLE, CONTRAT.CTT_ID, "
          "CONTRAT.CTT_CATEGORIE_QUALIF, CONTRAT.SER_ID, RUB_ID, BUL_DATE_DEB, BUL_DATE_FIN FROM ((ETABLISSEMENT "
          "INNER JOIN (SALARIE INNER JOIN CONTRAT ON SALARIE.SAL_ID = CONTRAT.SAL_ID) ON ETABLISSEMENT.ETAB_ID = "
          "CONTRAT.ETAB_ID) INNER JOIN BULLETIN ON CONTRAT.CTT_ID = BULLETIN.CTT_ID) INNER JOIN LIGNE_BULLETIN ON "
          "BULLETIN.BUL_ID = LIGNE_BULLETIN.BUL_ID WHERE CONTRAT.ETAB_ID = :ETAB_ID AND BUL_DATE_DEB LIKE :MOIS"_s;
    const QString rubriques = RubriquesLues();
    if (!rubriques.isEmpty())
        requete += u" AND RUB_ID IN ("_s + rubriques + u')';
    requete += u" ORDER BY LB_ID"_s;
    const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(Params().BaseDossier(), requete, false);
    q->ParamByName(u"ETAB_ID"_s).SetAsInteger(EtabId);
    // A prefix match on the start date: "202403%" keeps the payslips whose date text begins with
    // that month, whatever the day.
    q->ParamByName(u"MOIS"_s).SetAsString(CleMois(FPeriodesRef) + u'%');
    q->Open();
    FkbmLigneBulletin = CopierAvecCle(*q, u"LB_ID"_s);
}

// The filter text is appended straight after a complete condition, so it must be empty or bring
// its own AND.
void TEditionCPBase::ChargerContrats(int EtabId)
{
    // The categories are quoted and the services are whole numbers (the
    // parameters' own filter); the establishment is bound.
    const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(
        Params().BaseDossier(),
        u"SELECT * FROM CONTRAT WHERE ETAB_ID = :ETAB_ID"_s + Params().ObtenirClauseWhereFiltre(true), false);
    q->ParamByName(u"ETAB_ID"_s).SetAsInteger(EtabId);
    q->Open();
    FKbmCtt = CopierAvecCle(*q, u"CTT_ID"_s);
}

void TEditionCPBase::FusionnerContrat(int CttId)
{
    TQELMemTable& lignes = *FkbmLigneBulletin;
    TQELMemTable& table = Table();
    lignes.SetFilterText(u"CTT_ID = "_s + QString::number(CttId));
    lignes.SetFiltered(true);
    const auto sansFiltre = qScopeGuard([&lignes] { lignes.SetFiltered(false); });
    if (lignes.IsEmpty())
        return;
    DebutContrat();
    TField* rubrique = lignes.FieldByName(u"RUB_ID"_s);
    bool ligneAjoutee = false;
    for (const bool couts : {true, false})
        for (lignes.First(); !lignes.Eof(); lignes.Next()) {
            const int rub = rubrique->AsInteger();
            if (EstRubriqueCout(rub) != couts)
                continue;
            // Edit reopens the row left current by the previous Post, so FusionnerLigne must not
            // move the report table's cursor, or the next line would go into another contract's
            // row.
            if (ligneAjoutee) {
                table.Edit();
            } else {
                table.Append();
                ligneAjoutee = true;
            }
            EcrireIdentite(lignes, table);
            FusionnerLigne(rub, lignes, table);
            table.Post();
        }
    FinContrat(CttId);
}

// Runs for each merged line, but the lines of one contract carry the same identity, so later calls
// write the same values again.
void TEditionCPBase::EcrireIdentite(TQELMemTable& Ligne, TQELMemTable& Table) const
{
    const auto copier = [&](const char* Vers, const char* De) {
        TField* source = Ligne.FieldByName(QLatin1String(De));
        TField* cible = Table.FieldByName(QLatin1String(Vers));
        if (cible->DataType() == ftInteger)
            cible->SetAsInteger(source->AsInteger());
        else
            cible->SetAsString(source->AsString());
    };
    copier("EtabId", "ETAB_ID");
    copier("EtabMatricule", "ETAB_MATRICULE");
    copier("EtabLibelle", "ETAB_LIBELLE");
    copier("SalId", "SAL_ID");
    copier("SalMatricule", "SAL_MATRICULE");
    copier("SalNom", "SAL_NOM_NAISSANCE");
    copier("SalPrenom", "SAL_PRENOM");
    copier("CttId", "CTT_ID");
    copier("CttService", "SER_ID");
    copier("CttCategorie", "CTT_CATEGORIE_QUALIF");
    Table.FieldByName(u"PeriodeEnCours"_s)->SetAsString(FTextePeriodeEnCours);
    Table.FieldByName(u"PeriodeN"_s)->SetAsString(FTextePeriodeN);
    Table.FieldByName(u"PeriodeNM1"_s)->SetAsString(FTextePeriodeNM1);
}

void TEditionCPBase::Finir()
{
    TQELMemTable& table = Table();
    const TParamsEditionCp& p = Params();
    // This mode needs CpNM1Acquis and CpNM1Pris among the columns given by DefTable. Unlike the
    // filter on the lines, this one is left on, and it is set before the emptiness test so that
    // contracts without N-1 days do not count.
    if (p.PeriodeCp() == TParamsEditionCp::teCmNM1) {
        table.SetFilterText(u"(CpNM1Acquis <> 0) OR (CpNM1Pris <> 0)"_s);
        table.SetFiltered(true);
    }
    if (table.IsEmpty())
        throw ERienAImprimerException();
    table.SortOn(Tri(p.CritereTri(), p.OrdreTri()));
    table.First();
}
