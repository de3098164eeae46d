/*
 * Fills the parent form's result table with the charges of a period, in a detailed, a global or a
 * slip edition. Charger goes through the selected establishments: it has the URSSAF lines computed
 * month by month, groups or totals them and writes them, then does the same for the other bodies'
 * payslip lines except in the slip edition. Totals travel in TCumulCharges to SauverMontants,
 * which applies the sign and column rules of the body's type. Reference tables are loaded at first
 * use and shared, and the current row of the establishment table supplies the heading of the rows
 * written. The sort index comes last, once the rows are in.
 */
#include "payroll/slips/charges/EditionTabCharges.h"

#include "console/paie/bulletins/FichierBulletin.h"
#include "console/paie/variables/QelModuleInfosVariables.h"
#include "data/bdd/UtilsDiversBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/QELException.h"
#include "foundation/text/QELValSQL.h"
#include "payroll/slips/calcul/CalculBordereau.h"

#include <QDir>

#include <tuple>

namespace {

using TDefChamp = TFormQRBaseEdition::TDefChamp;
using TTypeOrg = TGestionOrgs::TTypeOrg;

const QString PrimaryKey = QStringLiteral("PrimaryKey");
// The three sections serve positive, negative and zero values: a zero rate shows as a blank, and a
// negative one without its sign.
const QString FormatTaux = QStringLiteral("#,##0.000;#,##0.000; ");

QString Source(const char* Methode)
{
    return QStringLiteral("TEditionTabCharges.%1()").arg(QLatin1String(Methode));
}

TField* Champ(TDataSet& D, const char* Nom)
{
    return D.FieldByName(QLatin1String(Nom));
}
QString Texte(TDataSet& D, const char* Nom)
{
    return Champ(D, Nom)->AsString();
}
int Entier(TDataSet& D, const char* Nom)
{
    return Champ(D, Nom)->AsInteger();
}
Currency Montant(TDataSet& D, const char* Nom)
{
    return Champ(D, Nom)->AsCurrency();
}
void Ecrire(TDataSet& D, const char* Nom, const QVariant& V)
{
    Champ(D, Nom)->SetValue(V);
}
void EcrireMontant(TDataSet& D, const char* Nom, Currency V)
{
    Champ(D, Nom)->SetAsCurrency(V);
}

// An open, empty table with the fields of Modele and no index.
std::unique_ptr<TQELMemTable> TableVideComme(TQELMemTable& Modele)
{
    auto t = std::make_unique<TQELMemTable>();
    t->LoadFromDataSet(&Modele, mtcpoStructure);
    t->EmptyTable();
    return t;
}

// ORG_TYPE is a text column; blank or non-numeric text gives 0.
int TypeOrgCourant(TDataSet& Orgs)
{
    return Texte(Orgs, "ORG_TYPE").trimmed().toInt();
}

// The first entry has an empty code, which ObtenirLibQualif cannot match because it compares with
// the text of a number.
const TEditionTabCharges::TRecQualifAss QualifsAss[] = {
    {QString(), QString()},
    {QStringLiteral("920"), QStringLiteral("Autre ass.")},
    {QStringLiteral("921"), QStringLiteral("Ass. plaf.")},
};

} // namespace

// ---- TDonneesURSSAF --------------------------------------------------------------

void TEditionTabCharges::TDonneesURSSAF::ChargerDepuisEnreg(TDataSet& D)
{
    // The column names are those of the slip-line table built by TCalculBordereau, and the
    // grouping outputs copy that structure, so the same reader serves before and after grouping.
    IdEtab = Entier(D, "ETAB_ID");
    IdCtt = Entier(D, "CTT_ID");
    Rubrique = Entier(D, "RUB_ID");
    CodeCTP = Texte(D, "CTP");
    CodeQualif = Texte(D, "QUALIF");
    LaDate = Texte(D, "DATE");
    CodeInsee = Texte(D, "INSEE");
    Base = Montant(D, "BASE");
    TauxSal = Montant(D, "TAUX_SAL");
    TauxPat = Montant(D, "TAUX_PAT");
    TauxADecl = Montant(D, "TAUX_DECL");
    MontantSal = Montant(D, "MONTANT_SAL");
    MontantPat = Montant(D, "MONTANT_PAT");
}

void TEditionTabCharges::TDonneesURSSAF::SauverVersEnreg(TDataSet& D) const
{
    // The caller must have the table in insert mode and post afterwards, as AjouterGroupe does.
    Ecrire(D, "ETAB_ID", IdEtab);
    Ecrire(D, "CTT_ID", IdCtt);
    Ecrire(D, "RUB_ID", Rubrique);
    Ecrire(D, "CTP", CodeCTP);
    Ecrire(D, "QUALIF", CodeQualif);
    Ecrire(D, "DATE", LaDate);
    Ecrire(D, "INSEE", CodeInsee);
    EcrireMontant(D, "BASE", Base);
    EcrireMontant(D, "TAUX_SAL", TauxSal);
    EcrireMontant(D, "TAUX_PAT", TauxPat);
    EcrireMontant(D, "TAUX_DECL", TauxADecl);
    EcrireMontant(D, "MONTANT_SAL", MontantSal);
    EcrireMontant(D, "MONTANT_PAT", MontantPat);
}

// Compares the fields of the sort key used by GrouperDonneesURSSAFParContratEtBase. The rates are
// left out on purpose of the test: rows that differ in their rates alone belong together and have
// them added up.
bool TEditionTabCharges::TDonneesURSSAF::PossedeRuptureSurContrat(TDataSet& D) const
{
    return Texte(D, "CTP") != CodeCTP || Texte(D, "QUALIF") != CodeQualif || Entier(D, "CTT_ID") != IdCtt
        || Texte(D, "DATE") != LaDate || Montant(D, "BASE") != Base || Texte(D, "INSEE") != CodeInsee;
}

// Here the rates count and the contract and base do not: contracts charged at the same rates fall
// into one group.
bool TEditionTabCharges::TDonneesURSSAF::PossedeRuptureSurEtab(TDataSet& D) const
{
    return Texte(D, "CTP") != CodeCTP || Texte(D, "QUALIF") != CodeQualif || Texte(D, "DATE") != LaDate
        || Montant(D, "TAUX_SAL") != TauxSal || Montant(D, "TAUX_PAT") != TauxPat
        || Montant(D, "TAUX_DECL") != TauxADecl || Texte(D, "INSEE") != CodeInsee;
}

// The rubrics merged here bear on one and the same base, so the base is kept and rates and amounts
// are added. Base 2000 at 1 (20) and again at 2 (40) gives base 2000, rate 3, amount 60. Rubrique
// becomes 0 since the group no longer stands for a single one.
void TEditionTabCharges::TDonneesURSSAF::CumulerDonneesGroupementContrat(TDataSet& D)
{
    Rubrique = 0;
    TauxSal = TauxSal + Montant(D, "TAUX_SAL");
    TauxPat = TauxPat + Montant(D, "TAUX_PAT");
    TauxADecl = TauxADecl + Montant(D, "TAUX_DECL");
    MontantSal = MontantSal + Montant(D, "MONTANT_SAL");
    MontantPat = MontantPat + Montant(D, "MONTANT_PAT");
}

// The mirror case: the rates are equal across the group, so bases and amounts are added and the
// rates stay. Bases 2000 and 1500 at 3 give 3500 and 105.
void TEditionTabCharges::TDonneesURSSAF::CumulerDonneesGroupementEtab(TDataSet& D)
{
    Base = Base + Montant(D, "BASE");
    MontantSal = MontantSal + Montant(D, "MONTANT_SAL");
    MontantPat = MontantPat + Montant(D, "MONTANT_PAT");
}

// ---- TCumulCharges ---------------------------------------------------------------

void TEditionTabCharges::TCumulCharges::Initialiser()
{
    *this = TCumulCharges();
}

// Also resets the memory of the common rates, which would otherwise carry over into the next
// group. NbSal survives, so callers that count per group set it themselves afterwards.
void TEditionTabCharges::TCumulCharges::RAZMontants()
{
    const int nb = NbSal;
    Initialiser();
    NbSal = nb;
}

// A rate alone is enough: a group with zero base and amounts but a common non-zero rate still
// counts as having values.
bool TEditionTabCharges::TCumulCharges::PossedeValeurs() const
{
    const Currency zero;
    return Base != zero || MontantSal != zero || MontantPat != zero || TauxSal() != zero || TauxPat() != zero;
}

// The first value becomes the reference, zero included. One different value clears Commun, and no
// later value sets it again before a reset.
void TEditionTabCharges::TCumulCharges::TTauxCommun::Ajouter(Currency V)
{
    if (!Vu) {
        Valeur = V;
        Vu = true;
    } else if (V != Valeur)
        Commun = false;
}

// Rates that agree are returned as they are; otherwise an effective rate is derived. 1000 at 2 and
// 1000 at 4 give 60 on a base of 2000, hence 3. A zero base returns 0 instead of dividing by it.
Currency TEditionTabCharges::TCumulCharges::Taux(const TTauxCommun& T, Currency Montant) const
{
    if (T.Commun)
        return T.Valeur;
    if (Base == Currency())
        return Currency();
    return Montant * Currency::FromInt(100) / Base;
}

// Leaves NbSal alone: the callers count, because they know the order of the rows.
void TEditionTabCharges::TCumulCharges::CumulerDepuisEnreg(TDataSet& D)
{
    Base = Base + Montant(D, "BASE");
    MontantSal = MontantSal + Montant(D, "MONTANT_SAL");
    MontantPat = MontantPat + Montant(D, "MONTANT_PAT");
    FTauxSal.Ajouter(Montant(D, "TAUX_SAL"));
    FTauxPat.Ajouter(Montant(D, "TAUX_PAT"));
}

// Same totals from raw payslip columns: 1 is the base, 2 and 3 the salary rate and amount, 5 and 6
// the employer's rate and amount.
void TEditionTabCharges::TCumulCharges::CumulerDepuisLigne(TDataSet& D)
{
    Base = Base + Montant(D, "LB_R_MT_1");
    MontantSal = MontantSal + Montant(D, "LB_R_MT_3");
    MontantPat = MontantPat + Montant(D, "LB_R_MT_6");
    FTauxSal.Ajouter(Montant(D, "LB_R_MT_2"));
    FTauxPat.Ajouter(Montant(D, "LB_R_MT_5"));
}

// ---- Columns and small tables ------------------------------------------------------

const std::vector<TDefChamp>& TEditionTabCharges::DefChampsDetaille()
{
    // The order matters: DefChampsGlobal takes the first nine entries, EtabId to OrdreAff, by
    // position. A column inserted among them changes the global edition too.
    static const std::vector<TDefChamp> d = {
        {QStringLiteral("EtabId"), ftInteger, 0, false, QString(), QString(), true},
        {QStringLiteral("EtabMatricule"), ftString, 10, false, QStringLiteral("Matricule étab."), QString(), false},
        {QStringLiteral("EtabLibelle"), ftString, 100, false, QStringLiteral("Etablissement"), QString(), false},
        {QStringLiteral("EtabSIRET"), ftString, 14, false, QStringLiteral("SIRET"), QString(), false},
        {QStringLiteral("OrgType"), ftInteger, 0, false, QStringLiteral("Type org."), QString(), false},
        {QStringLiteral("OrgCode"), ftString, 64, false, QStringLiteral("Code org."), QString(), false},
        {QStringLiteral("OrgLibelle"), ftString, 50, false, QStringLiteral("Organisme"), QString(), false},
        {QStringLiteral("GrpSTotal"), ftInteger, 0, false, QString(), QString(), true},
        {QStringLiteral("OrdreAff"), ftInteger, 0, false, QString(), QString(), true},
        {QStringLiteral("Libelle"), ftString, 100, false, QStringLiteral("Libellé"), QString(), false},
        {QStringLiteral("CTP"), ftString, 3, false, QStringLiteral("CTP"), QString(), false},
        {QStringLiteral("Qualif"), ftString, 3, false, QStringLiteral("Qualif"), QString(), false},
        {QStringLiteral("CTPRefCtt"), ftString, 30, false, QStringLiteral("CTP / Ref. contrat"), QString(), false},
        {QStringLiteral("Base"), ftFloat, 0, false, QStringLiteral("Base"), QString(), false},
        {QStringLiteral("TauxGlob"), ftFloat, 0, false, QStringLiteral("Taux global"), FormatTaux, false},
        {QStringLiteral("MontantGlob"), ftFloat, 0, false, QStringLiteral("Montant global"), QString(), false},
        {QStringLiteral("TauxSal"), ftFloat, 0, false, QStringLiteral("Taux salarial"), FormatTaux, false},
        {QStringLiteral("MontantSal"), ftFloat, 0, false, QStringLiteral("Montant salarial"), QString(), false},
        {QStringLiteral("TauxPat"), ftFloat, 0, false, QStringLiteral("Taux patronal"), FormatTaux, false},
        {QStringLiteral("MontantPat"), ftFloat, 0, false, QStringLiteral("Montant patronal"), QString(), false},
        {QStringLiteral("NbSal"), ftInteger, 0, false, QStringLiteral("Nb. salariés"), QString(), false},
    };
    return d;
}

const std::vector<TDefChamp>& TEditionTabCharges::DefChampsGlobal()
{
    static const std::vector<TDefChamp> g = [] {
        std::vector<TDefChamp> r(DefChampsDetaille().begin(), DefChampsDetaille().begin() + 9);
        r.push_back({QStringLiteral("MontantGlob"), ftFloat, 0, false, QStringLiteral("Montant global"), QString(),
                     false});
        return r;
    }();
    return g;
}

// Second sort key after the establishment: URSSAF and AGIRC-ARRCO rows (0) come before those of
// the other bodies (1).
int TEditionTabCharges::ObtenirGrpSTotal(int TypeOrg)
{
    return TypeOrg == TGestionOrgs::toAGIRC_ARRCO || TypeOrg == TGestionOrgs::toURSSAF ? 0 : 1;
}

// Third sort key, ordering the bodies inside the group given by ObtenirGrpSTotal; types not listed
// go last.
int TEditionTabCharges::ObtenirOrdreAff(int TypeOrg)
{
    switch (TypeOrg) {
    case TGestionOrgs::toURSSAF: return 0;
    case TGestionOrgs::toAGIRC_ARRCO: return 1;
    case TGestionOrgs::toOrgComp: return 2;
    case TGestionOrgs::toDGFIP: return 3;
    default: return 4;
    }
}

// 921 gives "Ass. plaf."; a number absent from the table, such as 100, gives an empty label.
QString TEditionTabCharges::ObtenirLibQualif(int Qualif)
{
    const QString code = QString::number(Qualif);
    for (int i = int(std::size(QualifsAss)) - 1; i >= 0; --i)
        if (QualifsAss[i].Code == code)
            return QualifsAss[i].Libelle;
    return QString();
}

// ObtenirDonneesOrgs relies on this list for lines without an affiliation, where the rubric alone
// tells the body.
bool TEditionTabCharges::EstRubriqueDGFIP(int Rubrique)
{
    switch (Rubrique) {
    case 5105:
    case 5108:
    case 5109:
    case 5111:
    case 5112:
    case 5113:
    case 5114: return true;
    default: return false;
    }
}

// The bounds are inclusive: 3499 is in, 3500 is not.
bool TEditionTabCharges::EstRubriqueAgircArrco(int Rubrique)
{
    return Rubrique == 2563 || Rubrique == 2573 || (Rubrique >= 3000 && Rubrique <= 3499)
        || (Rubrique >= 4000 && Rubrique <= 4499);
}

// ---- Life ------------------------------------------------------------------------

TEditionTabCharges::TEditionTabCharges(TFormQRBase* Parent, TTypeEdition TypeEdition)
    : FTypeEdition(TypeEdition), FParent(Parent)
{
    // Checked before Params() is called below, which dereferences the parent. Params() throws in
    // turn when the form has no parameters, so they must be set before this object is created.
    if (!FParent)
        throw EQELException(Source("Create"), QStringLiteral("La classe parente doit être assignée"));
    FGestOrgs = std::make_unique<TGestionOrgs>(Params().BaseCPaie(), Params().BaseDossier());
    FModuleInfosVariables = std::make_unique<TQelModuleInfosVariables>(Params().BaseCPaie());
}

TEditionTabCharges::~TEditionTabCharges() = default;

// Read from the parent at each call and not kept, so the current parameters of the form are the
// ones used.
TParamsEdition& TEditionTabCharges::Params() const
{
    TParamsEdition* p = FParent->Params();
    if (!p)
        throw EQELException(Source("Params"), QStringLiteral("Les paramètres de l'édition ne sont pas assignés"));
    return *p;
}

TQELMemTable& TEditionTabCharges::Resultat() const
{
    return *FParent->GetKbmMemTable();
}

// ---- Reference tables ------------------------------------------------------------

namespace {

// The key is made the active index, so FindKey on the returned table takes a value of that column.
std::unique_ptr<TQELMemTable> Reference(TQELDataBase* Base, const QString& Requete, const QString& Cle)
{
    auto t = ChargerMemTableRequete(Base, Requete, 0);
    t->AddIndex(PrimaryKey, Cle, ixPrimary | ixUnique);
    t->SetIndexName(PrimaryKey);
    return t;
}

// Converting to integers and back means that text which is not a number raises an error instead of
// reaching the query: "12" and "7" give "12,7".
QString EntiersJoints(const QStringList& Ids)
{
    QStringList r;
    for (const QString& id : Ids)
        r << QString::number(StrToInt(id));
    return r.join(u',');
}

} // namespace

// The selection is applied at the first load and the table is then kept. Its cursor is shared:
// Charger loops on it, while OrgURSSAF and SauverEnteteLigne read its current row. The ETAB_ID key
// is also what the slip engine searches on.
TQELMemTable* TEditionTabCharges::GetKbmEtab()
{
    if (!FKbmEtab) {
        QString sql = QStringLiteral("select * from etablissement");
        if (Params().Etabs().PossedeFiltre())
            sql += QStringLiteral(" where ETAB_ID in (") + EntiersJoints(Params().Etabs().IdsSel) + u')';
        FKbmEtab = Reference(Params().BaseDossier(), sql, QStringLiteral("ETAB_ID"));
    }
    return FKbmEtab.get();
}

TQELMemTable* TEditionTabCharges::GetKbmSal()
{
    if (!FKbmSal)
        FKbmSal = Reference(Params().BaseDossier(), QStringLiteral("select * from salarie"), QStringLiteral("SAL_ID"));
    return FKbmSal.get();
}

// Returns the conditions without "where", joined by "and", or an empty text when nothing is
// selected. Services 3 and 8 give "SER_ID in (3,8)".
QString TEditionTabCharges::FiltreContrats() const
{
    // Category codes reach SQL as literals of the data layer, service ids
    // as integers: whatever the selection holds, it cannot change the query.
    QStringList conditions;
    if (Params().Categories().PossedeFiltre()) {
        QStringList codes;
        for (const QString& code : Params().Categories().IdsSel)
            codes << QELValSQL::ValeurChamp(ftString, code);
        conditions << QStringLiteral("CTT_CATEGORIE_QUALIF in (") + codes.join(u',') + u')';
    }
    const QString services = Params().IdsSelServicesEquipesComplet();
    if (!services.isEmpty())
        conditions << QStringLiteral("SER_ID in (") + EntiersJoints(services.split(u',')) + u')';
    return conditions.join(QStringLiteral(" and "));
}

// The slip engine goes through the contracts of this table, so the category and service filters
// act on the URSSAF figures here. Contracts of other establishments may be present; without lines
// in the month they yield nothing.
TQELMemTable* TEditionTabCharges::GetKbmCtt()
{
    if (!FKbmCtt) {
        QString sql = QStringLiteral("select * from contrat");
        const QString filtre = FiltreContrats();
        if (!filtre.isEmpty())
            sql += QStringLiteral(" where ") + filtre;
        FKbmCtt = Reference(Params().BaseDossier(), sql, QStringLiteral("CTT_ID"));
    }
    return FKbmCtt.get();
}

TQELMemTable* TEditionTabCharges::GetKbmCTP()
{
    if (!FKbmCTP) {
        FKbmCTP = ChargerMemTableRequete(Params().BaseCPaie(), QStringLiteral("select * from code_type_pers"), 0);
        FKbmCTP->AddIndex(QStringLiteral("CodeCTP"), QStringLiteral("CTP_CODE"), 0);
        FKbmCTP->AddIndex(PrimaryKey, QStringLiteral("CTP_ID"), ixPrimary | ixUnique);
        // The code index is left active, so lookups pass a CTP code and not a CTP_ID. It is not
        // declared unique.
        FKbmCTP->SetIndexName(QStringLiteral("CodeCTP"));
    }
    return FKbmCTP.get();
}

TQELMemTable* TEditionTabCharges::GetKbmAdh()
{
    if (!FKbmAdh)
        FKbmAdh = Reference(Params().BaseDossier(), QStringLiteral("select * from adhesion"), QStringLiteral("ADH_ID"));
    return FKbmAdh.get();
}

TQELMemTable* TEditionTabCharges::GetKbmAdhesionLigne()
{
    if (!FKbmAdhesionLigne)
        FKbmAdhesionLigne = Reference(Params().BaseDossier(), QStringLiteral("select * from adhesion_ligne"),
                                      QStringLiteral("AL_ID"));
    return FKbmAdhesionLigne.get();
}

// First link from a payslip line to its membership: AFF_ID is searched as CAL_ID here, the AL_ID
// found is searched in adhesion_ligne, and that row gives the ADH_ID.
TQELMemTable* TEditionTabCharges::GetKbmCttAdhesionLigne()
{
    if (!FKbmCttAdhesionLigne)
        FKbmCttAdhesionLigne = Reference(Params().BaseDossier(),
                                         QStringLiteral("select * from contrat_adhesion_ligne"),
                                         QStringLiteral("CAL_ID"));
    return FKbmCttAdhesionLigne.get();
}

// ---- Loading ---------------------------------------------------------------------

void TEditionTabCharges::SauverDiagnostic(TQELMemTable* Table, const QString& Fichier)
{
    // Does nothing unless logging is active and a temporary folder is known.
    if (!Table || !QELLog::EstActive() || RepertoireTemporaire().isEmpty())
        return;
    try {
        // A copy that cannot be written is logged and swallowed, so a diagnostic does not stop the
        // edition.
        SauverMemTableCSV(Table, RepertoireTemporaire() + Fichier);
    } catch (const std::exception& E) {
        QELLog::Ecrire(Source("SauverDiagnostic"),
                       QStringLiteral("Copie de diagnostic %1 non écrite : %2").arg(Fichier, MessageDe(E)));
    }
}

void TEditionTabCharges::Charger()
{
    // The columns must exist before a row is written, and an unknown edition is refused before any
    // data is loaded. That is why the later switch can treat its default case as the slip edition.
    switch (FTypeEdition) {
    case teDetaillee:
    case teBordereau: FParent->ChargerStructure(DefChampsDetaille()); break;
    case teGlobale: FParent->ChargerStructure(DefChampsGlobal()); break;
    default:
        throw EQELException(QStringLiteral("TFormTabCharges.Charger()"),
                            QStringLiteral("L'édition demandeuse des données pour le tableau des charges est inconnue"));
    }

    TQELMemTable* etabs = GetKbmEtab();
    for (etabs->First(); !etabs->Eof(); etabs->Next()) {
        const int idEtab = Entier(*etabs, "ETAB_ID");
        std::unique_ptr<TQELMemTable> urssaf = ObtenirDonneesURSSAF(idEtab, Params().Periode());
        // An establishment without slip lines contributes no row at all, the other bodies
        // included.
        if (!urssaf || urssaf->IsEmpty())
            continue;
        SauverDiagnostic(urssaf.get(), QStringLiteral("KbmDonnees.csv"));
        switch (FTypeEdition) {
        // Passed as the owning pointer because the detailed path replaces the table with its
        // grouped version, twice.
        case teDetaillee: AgregerEtSauverDonneesURSSAFDet(urssaf); break;
        case teGlobale: AgregerEtSauverDonneesURSSAFGlob(*urssaf); break;
        default: AgregerEtSauverDonneesURSSAFBord(*urssaf); break;
        }
        SauverDiagnostic(&Resultat(), QStringLiteral("KbmMemTable.csv"));
        // Frees the slip lines before the payslip lines of the other bodies are loaded.
        urssaf.reset();
        if (FTypeEdition != teBordereau) {
            std::unique_ptr<TQELMemTable> orgs = ObtenirDonneesOrgs(idEtab, Params().Periode());
            if (FTypeEdition == teDetaillee)
                AgregerEtSauverDonneesOrgsDet(*orgs);
            else
                AgregerEtSauverDonneesOrgsGlob(*orgs);
        }
    }

    TQELMemTable& r = Resultat();
    if (r.IsEmpty())
        throw ERienAImprimerException();
    // The descending order applies when the sort criterion is the establishment; in the other
    // cases the rows are ascending by EtabMatricule.
    const bool decroissant =
        Params().CritereTri() == TParamsEditionGen::ctEtab && Params().OrdreTri() == TParamsEditionGen::otDecroissant;
    QString champs = QStringLiteral("EtabMatricule;GrpSTotal;OrdreAff;OrgType");
    // The global structure has no CTP or Qualif column, so they can be indexed in the other two
    // editions alone.
    if (FTypeEdition != teGlobale)
        champs += QStringLiteral(";CTP;Qualif");
    // Just EtabMatricule is named as a descending field: the establishments are reversed, while
    // bodies and codes keep their ascending order inside them.
    r.AddIndex(QStringLiteral("Tri"), champs, decroissant ? TIndexOptions(ixDescending) : TIndexOptions(0),
               decroissant ? QStringLiteral("EtabMatricule") : QString());
    r.SetIndexName(QStringLiteral("Tri"));
    r.First();
}

std::unique_ptr<TQELMemTable> TEditionTabCharges::CalculerBordereauMois(int Annee, int Mois, TQELMemTable* Bull)
{
    // The engine lives for one month; the table it returns is separate from its own and passes to
    // the caller.
    TCalculBordereau calcul;
    return calcul.Calculer(FModuleInfosVariables.get(), Params().BaseCPaie(), GetKbmEtab(), GetKbmSal(), GetKbmCtt(),
                           Bull, Annee, Mois);
}

std::unique_ptr<TQELMemTable> TEditionTabCharges::ObtenirDonneesURSSAF(int IdEtab, const TPeriode& Periode)
{
    TFichierBulletin fichier(Params().BaseDossier(), Params().BaseCPaie());
    int annee, mois, jour;
    DecodeDate(Periode.Deb, annee, mois, jour);
    // Starts on the first of the month even if the period begins later in it. From 15 November
    // 2023 to 31 January 2024 the loop handles November, December and January, as whole months.
    TDateTime curseur = EncodeDate(annee, mois, 1);
    std::unique_ptr<TQELMemTable> r;
    while (curseur <= Periode.Fin) {
        DecodeDate(curseur, annee, mois, jour);
        std::unique_ptr<TQELMemTable> bull = fichier.CreerKbmEtablissement(IdEtab, annee, mois, annee, mois, true, rlAucun);
        std::unique_ptr<TQELMemTable> lignes = CalculerBordereauMois(annee, mois, bull.get());
        if (!r) {
            // The accumulating table takes its columns from the first month computed. If the
            // period ends before the month in which it starts opens, the loop does not run and the
            // result is null, which Charger tests for.
            r = TableVideComme(*lignes);
        }
        r->LoadFromDataSet(lignes.get(), mtcpoAppend);
        // December moves on to 1 January of the next year.
        curseur = EncodeDate(mois == 12 ? annee + 1 : annee, mois == 12 ? 1 : mois + 1, 1);
    }
    return r;
}

// Works for the establishment the shared table stands on. No URSSAF body is accepted here and
// gives an empty table, for which SauverDonneesURSSAF writes nothing; more than one stops the
// load, as the rows could not be attributed.
std::unique_ptr<TQELMemTable> TEditionTabCharges::OrgURSSAF(const char* Methode)
{
    const int idEtab = Entier(*GetKbmEtab(), "ETAB_ID");
    std::unique_ptr<TQELMemTable> orgs = FGestOrgs->ObtenirOrgsEtabSelonType(idEtab, TGestionOrgs::toURSSAF);
    if (orgs->GetRecordCount() > 1)
        throw EQELException(Source(Methode),
                            QStringLiteral("Il y a plus d'une caisse URSSAF rattachée à l'établissement #%1").arg(idEtab));
    return orgs;
}

namespace {

// The empty output of a grouping, with the input's columns.
std::unique_ptr<TQELMemTable> SortieGroupement(const std::unique_ptr<TQELMemTable>& Table, const char* Methode)
{
    if (!Table)
        throw EQELException(Source(Methode), QStringLiteral("La table des données doit être assignée"));
    return TableVideComme(*Table);
}

void AjouterGroupe(TQELMemTable& Sortie, const TEditionTabCharges::TDonneesURSSAF& Groupe)
{
    Sortie.Append();
    Groupe.SauverVersEnreg(Sortie);
    Sortie.Post();
}

} // namespace

// Merges the rubrics a contract has on one base in one month. The caller's table is replaced by
// the grouped one, and the input is freed.
void TEditionTabCharges::GrouperDonneesURSSAFParContratEtBase(std::unique_ptr<TQELMemTable>& Table)
{
    auto sortie = SortieGroupement(Table, "GrouperDonneesURSSAFParContratEtBase");
    // Equal rows must be neighbours, since the loop compares a row with the open group alone; the
    // key therefore holds the same fields as PossedeRuptureSurContrat.
    Table->SortOn(QStringLiteral("CTP;QUALIF;CTT_ID;DATE;BASE;INSEE"));
    TDonneesURSSAF groupe;
    for (Table->First(); !Table->Eof(); Table->Next()) {
        // A zero contract number means that no group is open yet, which assumes real contract
        // numbers are not 0.
        if (groupe.IdCtt == 0)
            groupe.ChargerDepuisEnreg(*Table);
        else if (groupe.PossedeRuptureSurContrat(*Table)) {
            AjouterGroupe(*sortie, groupe);
            groupe.ChargerDepuisEnreg(*Table);
        } else
            groupe.CumulerDonneesGroupementContrat(*Table);
    }
    // The loop writes a group when the next one begins, so the last one is written here. An empty
    // input leaves IdCtt at 0 and writes nothing.
    if (groupe.IdCtt != 0)
        AjouterGroupe(*sortie, groupe);
    Table = std::move(sortie);
}

// Merges the contracts that share code, qualifier, month, rates and INSEE. As the month separates
// groups, a code present in two months keeps a row for each.
void TEditionTabCharges::GrouperDonneesURSSAFParDateEtTaux(std::unique_ptr<TQELMemTable>& Table)
{
    auto sortie = SortieGroupement(Table, "GrouperDonneesURSSAFParDateEtTaux");
    // The contract last in the key puts a contract's rows side by side:
    // the count is that of distinct contracts.
    Table->SortOn(QStringLiteral("CTP;QUALIF;DATE;TAUX_SAL;TAUX_PAT;TAUX_DECL;INSEE;CTT_ID"));
    TDonneesURSSAF groupe;
    int nb = 1, precedent = 0;
    const auto ecrire = [&] {
        // From here on the CTT_ID column holds a number of contracts and no longer an identifier;
        // AgregerEtSauverDonneesURSSAFDet reads it as such.
        groupe.IdCtt = nb;
        AjouterGroupe(*sortie, groupe);
    };
    bool ouvert = false;
    for (Table->First(); !Table->Eof(); Table->Next()) {
        const int ctt = Entier(*Table, "CTT_ID");
        if (!ouvert) {
            groupe.ChargerDepuisEnreg(*Table);
            ouvert = true;
        } else if (groupe.PossedeRuptureSurEtab(*Table)) {
            ecrire();
            groupe.ChargerDepuisEnreg(*Table);
            nb = 1;
        } else {
            // Contracts 5, 5 and 8 in one group count as 2: the first row starts at 1, the second
            // repeats the contract and the third adds one.
            if (ctt != precedent)
                ++nb;
            groupe.CumulerDonneesGroupementEtab(*Table);
        }
        precedent = ctt;
    }
    if (ouvert)
        ecrire();
    Table = std::move(sortie);
}

void TEditionTabCharges::AgregerEtSauverDonneesURSSAFDet(std::unique_ptr<TQELMemTable>& Donnees)
{
    std::unique_ptr<TQELMemTable> orgs = OrgURSSAF("AgregerEtSauverDonneesURSSAFDet");
    // This grouping has to come first: it adds up the rates of a contract's rubrics on the same
    // base, and the next one compares those total rates between contracts.
    GrouperDonneesURSSAFParContratEtBase(Donnees);
    SauverDiagnostic(Donnees.get(), QStringLiteral("KbmDonnees_ApresGrpmnt1.csv"));
    GrouperDonneesURSSAFParDateEtTaux(Donnees);
    SauverDiagnostic(Donnees.get(), QStringLiteral("KbmDonnees_ApresGrpmnt2.csv"));
    TQELMemTable* ctp = GetKbmCTP();
    TCumulCharges cumul;
    for (Donnees->First(); !Donnees->Eof(); Donnees->Next()) {
        // A grouped record makes one output row, so the totals start afresh and the common rate is
        // simply the record's own.
        cumul.Initialiser();
        cumul.CumulerDepuisEnreg(*Donnees);
        cumul.NbSal = Entier(*Donnees, "CTT_ID");
        const QString code = Texte(*Donnees, "CTP");
        // A code missing from the reference table stops the detailed edition, whereas the slip
        // edition shows the code in place of the label.
        if (!ctp->FindKey({code}))
            throw EQELException(Source("AgregerEtSauverDonneesURSSAFDet"),
                                QStringLiteral("Echec de sélection du code CTP #%1").arg(code));
        SauverDonneesURSSAF(*orgs, cumul, Texte(*ctp, "CTP_LIBELLE"), Texte(*Donnees, "QUALIF"), code);
    }
}

// One row for the establishment, over its codes and months. Label, code and qualifier are passed
// empty because the global edition has no columns for them.
void TEditionTabCharges::AgregerEtSauverDonneesURSSAFGlob(TQELMemTable& Donnees)
{
    std::unique_ptr<TQELMemTable> orgs = OrgURSSAF("AgregerEtSauverDonneesURSSAFGlob");
    TCumulCharges cumul;
    for (Donnees.First(); !Donnees.Eof(); Donnees.Next())
        cumul.CumulerDepuisEnreg(Donnees);
    if (cumul.PossedeValeurs())
        SauverDonneesURSSAF(*orgs, cumul, QString(), QString(), QString());
}

void TEditionTabCharges::AgregerEtSauverDonneesURSSAFBord(TQELMemTable& Donnees)
{
    std::unique_ptr<TQELMemTable> orgs = OrgURSSAF("AgregerEtSauverDonneesURSSAFBord");
    TQELMemTable* ctp = GetKbmCTP();
    // The months are not in the key or in the break test, so a rubric's lines over the whole
    // period are added into one row.
    Donnees.SortOn(QStringLiteral("CTP;QUALIF;RUB_ID;CTT_ID"));
    TCumulCharges cumul;
    QString codePrec, qualifPrec;
    int rubPrec = 0, cttPrec = 0;
    const auto ecrire = [&] {
        // The values of the previous record are used because the break is noticed on the first
        // record of the next group.
        const QString libelle = ctp->FindKey({codePrec}) ? Texte(*ctp, "CTP_LIBELLE") : codePrec;
        SauverDonneesURSSAF(*orgs, cumul, libelle, qualifPrec, codePrec);
    };
    for (Donnees.First(); !Donnees.Eof(); Donnees.Next()) {
        const QString code = Texte(Donnees, "CTP");
        const QString qualif = Texte(Donnees, "QUALIF");
        const int rub = Entier(Donnees, "RUB_ID");
        const int ctt = Entier(Donnees, "CTT_ID");
        if (!codePrec.isEmpty() && (code != codePrec || qualif != qualifPrec || rub != rubPrec)) {
            ecrire();
            cumul.RAZMontants();
            // The test further down adds a contract when rubric or contract changes. If the code
            // or qualifier changed alone, it adds nothing, so the new group must start at 1:
            // rubric 4000, contract 7 under code 100 and then under 200 counts once in both rows.
            // Otherwise it starts at 0 and that test brings it to 1.
            cumul.NbSal = rub == rubPrec && ctt == cttPrec ? 1 : 0;
        }
        cumul.CumulerDepuisEnreg(Donnees);
        if (rub != rubPrec || ctt != cttPrec)
            ++cumul.NbSal;
        codePrec = code;
        qualifPrec = qualif;
        rubPrec = rub;
        cttPrec = ctt;
    }
    // Also keeps an empty input from writing a row, as the totals are then still zero.
    if (cumul.PossedeValeurs())
        ecrire();
}

// Fills the nine columns shared by the three editions. It has to run between Append and Post of
// the result, with the establishment table on the right row and Orgs on the body.
void TEditionTabCharges::SauverEnteteLigne(TQELMemTable& Orgs, int TypeOrg)
{
    TQELMemTable& etab = *GetKbmEtab();
    TQELMemTable& r = Resultat();
    Ecrire(r, "EtabId", Entier(etab, "ETAB_ID"));
    Ecrire(r, "EtabMatricule", Texte(etab, "ETAB_MATRICULE"));
    Ecrire(r, "EtabLibelle", Texte(etab, "ETAB_LIBELLE"));
    // The 9-digit SIREN followed by the 5-digit NIC makes the 14 characters of the SIRET.
    Ecrire(r, "EtabSIRET", QString(Texte(etab, "ETAB_SIREN") + Texte(etab, "ETAB_NIC")));
    Ecrire(r, "OrgType", TypeOrg);
    Ecrire(r, "OrgCode", Texte(Orgs, "ORG_CODE"));
    Ecrire(r, "OrgLibelle", Texte(Orgs, "ORG_LIBELLE"));
    Ecrire(r, "GrpSTotal", ObtenirGrpSTotal(TypeOrg));
    Ecrire(r, "OrdreAff", ObtenirOrdreAff(TypeOrg));
}

void TEditionTabCharges::SauverDonneesURSSAF(TQELMemTable& Orgs, const TCumulCharges& Cumul, const QString& Libelle,
                                             const QString& Qualif, const QString& CodeCTP)
{
    // Without a URSSAF body, or with a blank type, the figures are not written.
    if (Orgs.IsEmpty() || Texte(Orgs, "ORG_TYPE").trimmed().isEmpty())
        return;
    const int type = TypeOrgCourant(Orgs);
    TQELMemTable& r = Resultat();
    r.Append();
    SauverEnteteLigne(Orgs, type);
    if (FTypeEdition != teGlobale) {
        Ecrire(r, "Libelle", Libelle);
        Ecrire(r, "CTP", CodeCTP);
        Ecrire(r, "Qualif", Qualif);
        const QString libQualif = ObtenirLibQualif(Qualif.toInt());
        // With code 100 and qualifier 921 the detailed edition shows "100 - Ass. plaf." and the
        // slip edition "100 Ass. plaf.". A qualifier without a label leaves the part after the
        // code empty.
        Ecrire(r, "CTPRefCtt",
               FTypeEdition == teDetaillee ? QString(CodeCTP + QStringLiteral(" - ") + libQualif)
                                           : QString(CodeCTP + u' ' + libQualif));
        Ecrire(r, "NbSal", Cumul.NbSal);
    }
    SauverMontants(Cumul, type);
    r.Post();
}

void TEditionTabCharges::SauverMontants(const TCumulCharges& Cumul, int TypeOrg)
{
    TQELMemTable& r = Resultat();
    Currency base = Cumul.Base, tauxSal = Cumul.TauxSal(), tauxPat = Cumul.TauxPat();
    Currency montantSal = Cumul.MontantSal, montantPat = Cumul.MontantPat;
    // Both amounts change sign for this type, so their sum in MontantGlob does as well; base and
    // rates do not.
    if (TypeOrg == TGestionOrgs::toDGFIP) {
        montantSal = -montantSal;
        montantPat = -montantPat;
    }
    if (TypeOrg == TGestionOrgs::toIndetermine)
        base = tauxSal = tauxPat = montantSal = montantPat = Currency();
    // Leaves here because the other amount columns do not exist in the global structure.
    if (FTypeEdition == teGlobale) {
        EcrireMontant(r, "MontantGlob", montantSal + montantPat);
        return;
    }
    EcrireMontant(r, "Base", base);
    EcrireMontant(r, "MontantGlob", montantSal + montantPat);
    EcrireMontant(r, "MontantSal", montantSal);
    EcrireMontant(r, "TauxPat", tauxPat);
    EcrireMontant(r, "MontantPat", montantPat);
    // For DGFIP the global and salary rates are left unset, not written as 0.
    if (TypeOrg != TGestionOrgs::toDGFIP) {
        EcrireMontant(r, "TauxGlob", tauxSal + tauxPat);
        EcrireMontant(r, "TauxSal", tauxSal);
    }
}

// ---- Other bodies ----------------------------------------------------------------

std::unique_ptr<TQELMemTable> TEditionTabCharges::ObtenirDonneesOrgs(int IdEtab, const TPeriode& Periode)
{
    bool agircArrco;
    int adhDgfip = 0;
    {
        // AGIRC-ARRCO is merely tested at establishment level, since the membership itself is
        // looked up contract by contract below. For DGFIP the first membership found serves for
        // the whole establishment, and 0 means there is none.
        auto a = FGestOrgs->ObtenirAdhsEtabSelonTypeOrg(IdEtab, TGestionOrgs::toAGIRC_ARRCO);
        agircArrco = !a->IsEmpty();
        auto d = FGestOrgs->ObtenirAdhsEtabSelonTypeOrg(IdEtab, TGestionOrgs::toDGFIP);
        if (!d->IsEmpty())
            adhDgfip = Entier(*d, "ADH_ID");
    }
    TFichierBulletin fichier(Params().BaseDossier(), Params().BaseCPaie());
    auto travail = std::make_unique<TQELMemTable>();
    std::vector<TDefChamp> defs;
    // The names are those of the payslip lines, which lets the loop below copy them column by
    // column under the same name; ADH_ID is the one column worked out here.
    for (const auto& [Nom, Type, Taille] : std::initializer_list<std::tuple<const char*, TFieldType, int>>{
             {"ADH_ID", ftInteger, 0},
             {"RUB_ID", ftInteger, 0},
             {"CTT_ID", ftInteger, 0},
             {"LB_LIBELLE", ftString, 100},
             {"BUL_DATE_DEB", ftString, 8},
             {"LB_R_MT_1", ftFloat, 0},
             {"LB_R_MT_2", ftFloat, 0},
             {"LB_R_MT_3", ftFloat, 0},
             {"LB_R_MT_5", ftFloat, 0},
             {"LB_R_MT_6", ftFloat, 0},
         }) {
        TDefChamp d;
        d.Nom = QLatin1String(Nom);
        d.TypeChamp = Type;
        d.Taille = Taille;
        defs.push_back(d);
    }
    TFormQRBaseEdition::ChargerStructure(*travail, defs);
    int anneeDeb, moisDeb, anneeFin, moisFin, jour;
    DecodeDate(Periode.Deb, anneeDeb, moisDeb, jour);
    DecodeDate(Periode.Fin, anneeFin, moisFin, jour);
    // Fetches the whole period at once, from the first to the last month, and leaves out lines
    // whose salary and employer amounts are both 0.
    std::unique_ptr<TQELMemTable> lignes = fichier.CreerKbmEtablissementAvecClauseWhere(
        IdEtab, anneeDeb, moisDeb, anneeFin, moisFin, true, QStringLiteral("(LB_R_MT_3 <> 0) OR (LB_R_MT_6 <> 0)"),
        rlAucun);
    TQELMemTable* cal = GetKbmCttAdhesionLigne();
    TQELMemTable* al = GetKbmAdhesionLigne();
    int adhAgircArrco = 0, cttPrec = 0;
    for (lignes->First(); !lignes->Eof(); lignes->Next()) {
        const int ctt = Entier(*lignes, "CTT_ID");
        const int rub = Entier(*lignes, "RUB_ID");
        const int aff = Entier(*lignes, "AFF_ID");
        // AFF_ID 0 marks a line with no affiliation, whose body is deduced from the rubric.
        const bool dgfip = aff == 0 && EstRubriqueDGFIP(rub);
        const bool agirc = aff == 0 && !dgfip && EstRubriqueAgircArrco(rub);
        // The lookup is skipped while the contract stays the same. When the establishment has no
        // AGIRC-ARRCO membership it does not run at all, the number stays 0 and such lines are
        // dropped below.
        if (agircArrco && ctt != cttPrec) {
            auto a = FGestOrgs->ObtenirAdhsCttSelonTypeOrg(IdEtab, ctt, TGestionOrgs::toAGIRC_ARRCO);
            adhAgircArrco = a->IsEmpty() ? 0 : Entier(*a, "ADH_ID");
        }
        cttPrec = ctt;
        // Rubric 3100 without an affiliation is kept if the contract has an AGIRC-ARRCO
        // membership; the same rubric with an affiliation is left out. Other rubrics are kept when
        // they have an affiliation, or when they are on the DGFIP list and that membership exists.
        const bool garder = (aff != 0 && !EstRubriqueAgircArrco(rub)) || (dgfip && adhDgfip != 0)
            || (agirc && adhAgircArrco != 0);
        if (!garder)
            continue;
        int adh;
        if (aff != 0) {
            // The two failures differ: an affiliation unknown in contrat_adhesion_ligne becomes
            // membership -1, later shown under the "ERREUR" body, while one that points to a
            // missing adhesion_ligne row stops the load.
            if (cal->FindKey({aff})) {
                const int idAl = Entier(*cal, "AL_ID");
                if (!al->FindKey({idAl}))
                    throw EQELException(Source("ObtenirDonneesOrgs"),
                                        QStringLiteral("L'affiliation #%1 référencée pour la rubrique %2 du contrat %3 "
                                                       "sur le bulletin de %4 est introuvable")
                                            .arg(aff)
                                            .arg(rub)
                                            .arg(ctt)
                                            .arg(Texte(*lignes, "BUL_DATE_DEB")));
                adh = Entier(*al, "ADH_ID");
            } else
                adh = -1;
        } else
            adh = dgfip ? adhDgfip : adhAgircArrco;
        travail->Append();
        Ecrire(*travail, "ADH_ID", adh);
        for (const char* c : {"RUB_ID", "CTT_ID", "LB_LIBELLE", "BUL_DATE_DEB"})
            Ecrire(*travail, c, Champ(*lignes, c)->Value());
        for (const char* c : {"LB_R_MT_1", "LB_R_MT_2", "LB_R_MT_3", "LB_R_MT_5", "LB_R_MT_6"})
            EcrireMontant(*travail, c, Montant(*lignes, c));
        travail->Post();
    }
    travail->First();
    return travail;
}

// Creates the substitute body at the first need and selects it on later calls; FIdOrgErreur at 0
// means it does not exist yet.
TQELMemTable* TEditionTabCharges::OrgErreur()
{
    if (FIdOrgErreur == 0) {
        TQELMemTable& orgs = FGestOrgs->TableOrgs();
        int max = 0;
        for (orgs.First(); !orgs.Eof(); orgs.Next())
            max = std::max(max, Entier(orgs, "ORG_ID"));
        // One above the highest number present avoids a clash with a real body: 3 and 8 in the
        // table give 9.
        FIdOrgErreur = max + 1;
        orgs.Append();
        Ecrire(orgs, "ORG_ID", FIdOrgErreur);
        Ecrire(orgs, "ORG_TYPE", QStringLiteral("0"));
        Ecrire(orgs, "ORG_CODE", QStringLiteral("ERREUR"));
        Ecrire(orgs, "ORG_LIBELLE", QStringLiteral("Adhésion non trouvé"));
        Ecrire(orgs, "ORG_SIRET", QString());
        orgs.Post();
    }
    return FGestOrgs->SelectionnerOrg(FIdOrgErreur);
}

namespace {

// The body of a membership found in adhesion; a body neither base holds
// stops the load with the same message as the membership filters.
TQELMemTable* OrgDeAdhesion(TGestionOrgs& Gestion, TQELMemTable& Adhs, const char* Methode)
{
    const int idOrg = Entier(Adhs, "ORG_ID");
    TQELMemTable* org = Gestion.SelectionnerOrg(idOrg);
    if (!org)
        throw EQELException(Source(Methode), QStringLiteral("L'organisme #%1 référencé par l'adhésion #%2 est introuvable")
                                                 .arg(idOrg)
                                                 .arg(Entier(Adhs, "ADH_ID")));
    return org;
}

} // namespace

void TEditionTabCharges::AgregerEtSauverDonneesOrgsDet(TQELMemTable& Donnees)
{
    TQELMemTable* adhs = GetKbmAdh();
    TCumulCharges cumul;
    // Puts a membership's lines together by rubric and, inside it, by contract, which both the
    // break test and the contract count depend on.
    Donnees.SortOn(QStringLiteral("ADH_ID;RUB_ID;CTT_ID"));
    int adhPrec = 0, rubPrec = 0, cttPrec = 0;
    QString libelle, reference;
    TQELMemTable* org = nullptr;
    bool ouvert = false;
    // Captures by reference, so it writes the body, label and reference of the moment. It is
    // called while a group is open, and by then org has been set.
    const auto ecrire = [&] { SauverDonneesOrgs(*org, cumul, libelle, reference); };
    for (Donnees.First(); !Donnees.Eof(); Donnees.Next()) {
        const int adh = Entier(Donnees, "ADH_ID");
        const int rub = Entier(Donnees, "RUB_ID");
        const int ctt = Entier(Donnees, "CTT_ID");
        if (adh == 0) {
            // Not aggregated; the group being built ends here and is written
            // rather than running on into the next membership's.
            if (ouvert)
                ecrire();
            cumul.Initialiser();
            ouvert = false;
        } else {
            // The finished group is written before the lookup below replaces org and reference,
            // and before libelle is updated at the end of the loop; in another order it would
            // appear under the next group's body.
            if (ouvert && (adh != adhPrec || rub != rubPrec)) {
                ecrire();
                cumul.RAZMontants();
                cumul.NbSal = 0;
                ouvert = false;
            }
            if (adh != adhPrec) {
                // The key is searched first, and -1 gets the substitute body when it is not found.
                // Another number missing from adhesion is an inconsistency and stops the load.
                if (adhs->FindKey({adh})) {
                    org = OrgDeAdhesion(*FGestOrgs, *adhs, "AgregerEtSauverDonneesOrgsDet");
                    reference = Texte(*adhs, "ADH_REFERENCE_CONTRAT");
                } else if (adh == -1) {
                    org = OrgErreur();
                    reference.clear();
                } else
                    throw EQELException(Source("AgregerEtSauverDonneesOrgsDet"),
                                        QStringLiteral("L'adhésion #%1 référencée pour la rubrique %2 du contrat %3 sur "
                                                       "le bulletin de %4 est introuvable")
                                            .arg(adh)
                                            .arg(rub)
                                            .arg(ctt)
                                            .arg(Texte(Donnees, "BUL_DATE_DEB")));
            }
            cumul.CumulerDepuisLigne(Donnees);
            // Counts distinct contracts, as their lines are adjacent: 5, 5 and 8 give 2, and a
            // contract paid over several months counts once. The test on ouvert makes a new group
            // count its first line even when the contract has not changed.
            if (!ouvert || ctt != cttPrec)
                ++cumul.NbSal;
            ouvert = true;
        }
        adhPrec = adh;
        rubPrec = rub;
        cttPrec = ctt;
        // Kept for the group's row: it is the label of the last line read, so when labels vary
        // within a group the last one is shown.
        libelle = Texte(Donnees, "LB_LIBELLE");
    }
    // The last group is written if it has values; those closed inside the loop are written without
    // that test.
    if (ouvert && cumul.PossedeValeurs())
        ecrire();
}

void TEditionTabCharges::AgregerEtSauverDonneesOrgsGlob(TQELMemTable& Donnees)
{
    TQELMemTable* adhs = GetKbmAdh();
    TCumulCharges cumul;
    // Sorting by membership allows one lookup per membership, and the totals then run on as long
    // as the body stays the same.
    Donnees.SortOn(QStringLiteral("ADH_ID"));
    int adhPrec = 0, orgPrec = 0;
    bool ouvert = false;
    // The group is written under the body it was built for, whatever the
    // lookups of the next membership did to the body table's position.
    const auto ecrire = [&] { SauverDonneesOrgs(*FGestOrgs->SelectionnerOrg(orgPrec), cumul, QString(), QString()); };
    for (Donnees.First(); !Donnees.Eof(); Donnees.Next()) {
        const int adh = Entier(Donnees, "ADH_ID");
        if (adh == 0) {
            // Not aggregated; the group being built ends and is written.
            if (ouvert)
                ecrire();
            cumul.Initialiser();
            ouvert = false;
            adhPrec = 0;
            continue;
        }
        // Starts from the previous body, which remains right while the membership does not change.
        int orgCourant = orgPrec;
        if (adh != adhPrec) {
            // A membership missing from adhesion (-1 included) gets the
            // "ERREUR" body as a group of its own, as in the detailed table.
            if (adhs->FindKey({adh})) {
                OrgDeAdhesion(*FGestOrgs, *adhs, "AgregerEtSauverDonneesOrgsGlob");
                orgCourant = Entier(*adhs, "ORG_ID");
            } else {
                // Called before FIdOrgErreur is read, because the first call is what gives it its
                // value.
                OrgErreur();
                orgCourant = FIdOrgErreur;
            }
            // Memberships 1 and 2 of body 7 followed by 3 of body 9 give two rows: the change from
            // 1 to 2 leaves the group open, the change to 3 writes it and clears the totals.
            if (ouvert && orgCourant != orgPrec) {
                ecrire();
                cumul.RAZMontants();
            }
        }
        cumul.CumulerDepuisLigne(Donnees);
        ouvert = true;
        adhPrec = adh;
        orgPrec = orgCourant;
    }
    if (ouvert && cumul.PossedeValeurs())
        ecrire();
}

// CTP and Qualif are not written for these bodies; in the detailed edition the membership's
// contract reference takes the place of the code in CTPRefCtt.
void TEditionTabCharges::SauverDonneesOrgs(TQELMemTable& Orgs, const TCumulCharges& Cumul, const QString& Libelle,
                                           const QString& Reference)
{
    const int type = TypeOrgCourant(Orgs);
    TQELMemTable& r = Resultat();
    r.Append();
    SauverEnteteLigne(Orgs, type);
    if (FTypeEdition == teDetaillee) {
        Ecrire(r, "Libelle", Libelle);
        Ecrire(r, "CTPRefCtt", Reference);
        Ecrire(r, "NbSal", Cumul.NbSal);
    }
    SauverMontants(Cumul, type);
    r.Post();
}

QString TEditionTabCharges::ObtenirLibFiltreEtTri() const
{
    QString filtre = Params().Etabs().PossedeFiltre() ? QStringLiteral("Filtre sur établissements") : QString();
    // The opening words are added by whichever filter comes first, and the later ones follow a
    // slash: establishments and categories without a sort give "Filtre sur établissements /
    // catégories - Aucun tri".
    const auto ajouter = [&filtre](const QString& Quoi) {
        filtre += (filtre.isEmpty() ? QStringLiteral("Filtre sur ") : QStringLiteral(" / ")) + Quoi;
    };
    if (Params().Categories().PossedeFiltre())
        ajouter(QStringLiteral("catégories"));
    if (Params().ServicesEquipes().PossedeFiltre())
        ajouter(QStringLiteral("services/équipes"));
    if (filtre.isEmpty())
        filtre = QStringLiteral("Aucun filtre");
    QString tri;
    switch (Params().CritereTri()) {
    case TParamsEditionGen::ctAucun: tri = QStringLiteral("Aucun tri"); break;
    case TParamsEditionGen::ctEtab:
        tri = Params().OrdreTri() == TParamsEditionGen::otDecroissant ? QStringLiteral("Tri décroissant par établissement")
                                                                        : QStringLiteral("Trié par établissement");
        break;
    default: break;
    }
    return filtre + QStringLiteral(" - ") + tri;
}
