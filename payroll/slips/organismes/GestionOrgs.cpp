/*
 * Merges the bodies of the common database and of the dossier into one memory table, and resolves
 * memberships against it. The table is loaded on first use and kept. Its current row is shared
 * state: SelectionnerOrg moves it, and the filter and copy methods read the row it leaves.
 * GetKbmOrgs, ObtenirOrgs and SelectionnerOrg lend this table, while the other queries and tables
 * returned belong to the caller. The establishment and contract methods chain a membership query
 * into a filter by type or a copy of the distinct bodies.
 */
#include "payroll/slips/organismes/GestionOrgs.h"

#include "data/bdd/UtilsDiversBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELException.h"

namespace {

const QString PrimaryKey = QStringLiteral("PrimaryKey");
const QString OrgId = QStringLiteral("ORG_ID");

QString Source(const char* Methode)
{
    return QStringLiteral("TGestionOrgs.%1()").arg(QLatin1String(Methode));
}

// A memory table with the fields of Modele, no row, the primary key on
// ORG_ID current and open.
std::unique_ptr<TQELMemTable> TableOrgsVide(TDataSet& Modele)
{
    auto t = std::make_unique<TQELMemTable>();
    t->LoadFromDataSet(&Modele, mtcpoStructure);
    t->EmptyTable();
    // FindKey searches the current index, so the callers' lookups by body number depend on this
    // key being created and selected.
    t->AddIndex(PrimaryKey, OrgId, ixPrimary | ixUnique);
    t->SetIndexName(PrimaryKey);
    if (!t->Active())
        t->Open();
    return t;
}

// Goes through trimmed text, so an empty or non-numeric type gives 0 instead of an error.
int TypeOrg(TDataSet& Orgs)
{
    return Orgs.FieldByName(QStringLiteral("ORG_TYPE"))->AsString().trimmed().toInt();
}

} // namespace

TGestionOrgs::TGestionOrgs(TQELDataBase* BaseCPaieRYX, TQELDataBase* BaseDossier)
    : FBaseCPaieRYX(BaseCPaieRYX), FBaseDossier(BaseDossier)
{
    if (!FBaseDossier)
        throw EQELException(Source("Create"), QStringLiteral("La base dossier est obligatoire"));
}

TGestionOrgs::~TGestionOrgs() = default;

// Driven by the target's fields and matched by name: a source field unknown to the target is
// dropped, and a target field absent from the source is left alone. The target must already be in
// a row being added or edited.
void TGestionOrgs::CopierChamps(TDataSet& Source, TDataSet& Cible)
{
    for (int i = 0; i < Cible.FieldCount(); ++i) {
        TField* cible = Cible.Fields(i);
        if (TField* source = Source.FindField(cible->FieldName()))
            cible->SetValue(source->Value());
    }
}

// Fills a local table and stores it only at the end, so a failure leaves FKbmOrgs as it was and no
// half-loaded table is ever lent.
void TGestionOrgs::ChargerOrgs()
{
    const QString requete = QStringLiteral("select * from organisme");
    // The common database gives the structure as well as the first rows, so a column that exists
    // only in the dossier's table is not kept.
    std::unique_ptr<TQELQuery> commune = OuvrirRequete(FBaseCPaieRYX, requete);
    auto orgs = TableOrgsVide(*commune);
    for (commune->First(); !commune->Eof(); commune->Next()) {
        orgs->Append();
        CopierChamps(*commune, *orgs);
        orgs->Post();
    }
    commune.reset();

    std::unique_ptr<TQELQuery> dossier = OuvrirRequete(FBaseDossier, requete);
    TField* id = dossier->FieldByName(OrgId);
    for (dossier->First(); !dossier->Eof(); dossier->Next()) {
        // Checked before Append, because memberships refer to a body by number alone. If both
        // databases hold a body 12, loading stops here.
        if (orgs->FindKey({id->AsInteger()}))
            throw EQELException(Source("ChargerOrgs"),
                                QStringLiteral("L'organisme #%1 du dossier porte le numéro d'un organisme de la base "
                                               "commune : les deux ne peuvent être distingués")
                                    .arg(id->AsInteger()));
        orgs->Append();
        CopierChamps(*dossier, *orgs);
        orgs->Post();
    }
    FKbmOrgs = std::move(orgs);
}

// Later changes in the databases are not seen until ChargerOrgs runs again, and that run destroys
// the table lent earlier.
TQELMemTable* TGestionOrgs::GetKbmOrgs()
{
    if (!FKbmOrgs)
        ChargerOrgs();
    return FKbmOrgs.get();
}

TQELMemTable* TGestionOrgs::ObtenirOrgs()
{
    TQELMemTable* orgs = GetKbmOrgs();
    return orgs->IsEmpty() ? nullptr : orgs;
}

// Returns the shared table itself, standing on the body found, so the next selection moves it
// under whoever still holds it. The index is selected again because a borrower may have changed
// it.
TQELMemTable* TGestionOrgs::SelectionnerOrg(int IdOrg)
{
    TQELMemTable* orgs = GetKbmOrgs();
    orgs->SetIndexName(PrimaryKey);
    return orgs->FindKey({IdOrg}) ? orgs : nullptr;
}

std::unique_ptr<TQELQuery> TGestionOrgs::ObtenirAdhsDepuisEtab(int IdEtab)
{
    return OuvrirRequete(FBaseDossier,
                         QStringLiteral("select adhesion.* from adhesion inner join adhesion_etab on "
                                        "adhesion_etab.ADH_ID = adhesion.ADH_ID where adhesion_etab.ETAB_ID = %1")
                             .arg(IdEtab));
}

// A membership must be linked both to the establishment and to the contract.
// FiltrerAdhsSelonTypeOrg opens the query if it is not active yet.
std::unique_ptr<TQELQuery> TGestionOrgs::ObtenirAdhsCtt(int IdEtab, int IdCtt)
{
    return CreerRequete(FBaseDossier,
                        QStringLiteral("select adhesion.* from adhesion inner join affiliation on affiliation.ADH_ID "
                                       "= adhesion.ADH_ID inner join adhesion_etab on adhesion_etab.ADH_ID = "
                                       "affiliation.ADH_ID where adhesion_etab.ETAB_ID = %1 and affiliation.CTT_ID = %2")
                            .arg(IdEtab)
                            .arg(IdCtt));
}

std::unique_ptr<TQELMemTable> TGestionOrgs::FiltrerAdhsSelonTypeOrg(TDataSet* Adhs, TTypeOrg Type)
{
    TQELMemTable* orgs = GetKbmOrgs();
    if (!Adhs->Active())
        Adhs->Open();
    auto r = std::make_unique<TQELMemTable>();
    r->LoadFromDataSet(Adhs, mtcpoStructure);
    // Brings the memberships of one body together, so the loop searches once per body: ORG_ID 3,
    // 3, 7 needs two searches.
    r->SortOn(QStringLiteral("ORG_ID;ADH_ID"));
    TField* org = r->FieldByName(OrgId);
    TField* adh = r->FieldByName(QStringLiteral("ADH_ID"));
    // A membership of ORG_ID 0 or empty is searched like any other: left to
    // the current row it would take whatever body the last search found.
    bool premier = true;
    int precedent = 0;
    r->First();
    while (!r->Eof()) {
        const int idOrg = org->AsInteger();
        if (premier || idOrg != precedent) {
            if (!SelectionnerOrg(idOrg))
                throw EQELException(Source("FiltrerAdhsSelonTypeOrg"),
                                    QStringLiteral("L'organisme #%1 référencé par l'adhésion #%2 est introuvable")
                                        .arg(idOrg)
                                        .arg(adh->AsInteger()));
        }
        premier = false;
        precedent = idOrg;
        // orgs is the table that SelectionnerOrg has just positioned, so this reads the type of
        // the membership's body. Delete moves on to the following row by itself; a Next after it
        // would skip one.
        if (TypeOrg(*orgs) == Type)
            r->Next();
        else
            r->Delete();
    }
    // The result is handed over on its last row, so a caller that walks it must call First.
    r->Last();
    return r;
}

std::unique_ptr<TQELMemTable> TGestionOrgs::ObtenirAdhsEtabSelonTypeOrg(int IdEtab, TTypeOrg Type)
{
    std::unique_ptr<TQELQuery> adhs = ObtenirAdhsDepuisEtab(IdEtab);
    return FiltrerAdhsSelonTypeOrg(adhs.get(), Type);
}

std::unique_ptr<TQELMemTable> TGestionOrgs::ObtenirAdhsCttSelonTypeOrg(int IdEtab, int IdCtt, TTypeOrg Type)
{
    std::unique_ptr<TQELQuery> adhs = ObtenirAdhsCtt(IdEtab, IdCtt);
    return FiltrerAdhsSelonTypeOrg(adhs.get(), Type);
}

std::unique_ptr<TQELMemTable> TGestionOrgs::ObtenirOrgsDepuisAdhs(TDataSet* Adhs)
{
    auto r = TableOrgsVide(*GetKbmOrgs());
    if (!Adhs->Active())
        Adhs->Open();
    TField* org = Adhs->FieldByName(OrgId);
    for (Adhs->First(); !Adhs->Eof(); Adhs->Next()) {
        const int idOrg = org->AsInteger();
        // Several memberships can name the same body. It is copied once, which the unique key
        // requires.
        if (r->FindKey({idOrg}))
            continue;
        r->Append();
        TQELMemTable* source = SelectionnerOrg(idOrg);
        if (!source || source->FieldCount() != r->FieldCount()) {
            // Drops the row begun by Append before the error leaves the method.
            r->Cancel();
            throw EQELException(Source("ObtenirOrgsDepuisAdhs"),
                                QStringLiteral("Echec de copie de l'organisme #%1").arg(idOrg));
        }
        CopierChamps(*source, *r);
        r->Post();
    }
    r->First();
    return r;
}

std::unique_ptr<TQELMemTable> TGestionOrgs::ObtenirOrgsDepuisEtab(int IdEtab)
{
    std::unique_ptr<TQELQuery> adhs = ObtenirAdhsDepuisEtab(IdEtab);
    return ObtenirOrgsDepuisAdhs(adhs.get());
}

// Deletes from a private copy, so the shared table keeps its bodies of other types.
std::unique_ptr<TQELMemTable> TGestionOrgs::ObtenirOrgsEtabSelonType(int IdEtab, TTypeOrg Type)
{
    auto r = ObtenirOrgsDepuisEtab(IdEtab);
    r->First();
    while (!r->Eof()) {
        if (TypeOrg(*r) == Type)
            r->Next();
        else
            r->Delete();
    }
    r->First();
    return r;
}
