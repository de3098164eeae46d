/*
 * Fills two in-memory tables from a single contract query and writes them as CSV rows, contracts
 * first and trainees after. ChargerParam does the loading: it creates the columns, runs the query
 * over the period's months, and appends one row per contract, plus a trainee row for some of them.
 * ObtenirLignesCSV only reads those tables, so it must be called after ChargerParam. The small
 * functions at the top supply the column definitions and the text forms of sex and month.
 */
#include "payroll/editions/registre/RegistreUniquePersonnel.h"

#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "data/tables/QELQuery.h"
#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/QELException.h"
#include "payroll/editions/communs/GenreSalarie.h"
#include "reports/editions/FormQRBase.h"

using namespace Qt::StringLiterals;

namespace {

using TDef = TFormQRBaseEdition::TDefChamp;

// Nom is decoded as Latin-1, so column names stay in that set, while Libelle is already a QString
// and can carry accents.
TDef Texte(const char* Nom, int Taille, const QString& Libelle)
{
    TDef d;
    d.Nom = QString::fromLatin1(Nom);
    d.Taille = Taille;
    d.Libelle = Libelle;
    return d;
}

// Built on the first call and shared afterwards. ChargerParam fills these columns by name, so a
// column renamed here must be renamed in its calls as well.
const std::vector<TDef>& ColonnesContrats()
{
    static const std::vector<TDef> colonnes{
        Texte("EtabNIC", 5, u"NIC étab."_s),
        Texte("SalMatricule", 10, u"Matricule sal."_s),
        Texte("SalPrenom", 80, u"Prénom sal."_s),
        Texte("SalNom", 80, u"Nom sal."_s),
        Texte("SalDateNaiss", 10, u"Date naissance sal."_s),
        Texte("SalSexe", 5, u"Sexe sal."_s),
        Texte("SalNatio", 30, u"Nationalité sal."_s),
        Texte("CttLibEmploi", 30, u"Libellé emploi"_s),
        Texte("CttQualif", 255, u"Qualification"_s),
        Texte("CttDateEntree", 10, u"Date entrée contrat"_s),
        Texte("CttDateSortie", 10, u"Date sortie contrat"_s),
        Texte("CttNature", 80, u"Type contrat"_s),
        Texte("CttModaliteTT", 80, u"Modalite tps trav."_s),
        Texte("CttGrpmtEmp", 80, u"Grpmt empl."_s),
        Texte("TravEtrTypeAutoris", 80, u"Type autoris. trav. étr."_s),
        Texte("TravEtrNumOrdreAutoris", 10, u"Numéro d'ordre autoris. trav. étr."_s),
    };
    return colonnes;
}

// The stage dates have no source of their own: ChargerParam fills them from the contract's entry
// and exit dates. Names shared with the contract columns, such as SalNom, do not clash because
// each list structures its own table.
const std::vector<TDef>& ColonnesStagiaires()
{
    static const std::vector<TDef> colonnes{
        Texte("SalPrenom", 80, u"Prénom sal."_s),
        Texte("SalNom", 80, u"Nom sal."_s),
        Texte("CttDateDebStage", 10, u"Date début stage"_s),
        Texte("CttDateFinStage", 10, u"Date fin stage"_s),
        Texte("TutPrenom", 80, u"Prénom tuteur"_s),
        Texte("TutNom", 80, u"Nom tuteur"_s),
        Texte("LieuPres", 80, u"Lieu de présence"_s),
    };
    return colonnes;
}

// When neither the NIR nor the title settles the sex, the result is an empty string and the cell
// stays blank.
QString Sexe(const QString& Nir, const QString& Titre)
{
    switch (GenreSalarie(Nir, Titre)) {
    case TGenreSalarie::Homme: return u"M"_s;
    case TGenreSalarie::Femme: return u"F"_s;
    case TGenreSalarie::Inconnu: break;
    }
    return {};
}

// Year then month, zero-padded to six digits: March 2024 gives "202403". The fixed width makes
// text order the same as date order, which both the SQL bounds and the exit date test in
// ChargerParam rely on.
QString MoisBase(TDateTime Date)
{
    int a = 0, m = 0, j = 0;
    DecodeDate(Date, a, m, j);
    return u"%1%2"_s.arg(a, 4, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0'));
}

} // namespace

// The tables exist from here on but have no columns until ChargerParam gives them their structure.
TGenererEditionRegistreUniquePers::TGenererEditionRegistreUniquePers()
    : FTableCG(std::make_unique<TQELMemTable>()), FTableStag(std::make_unique<TQELMemTable>())
{ }

// Defined here because the header only forward-declares TQELMemTable, and unique_ptr needs the
// complete type to delete it.
TGenererEditionRegistreUniquePers::~TGenererEditionRegistreUniquePers() = default;

// Only the contracts are exposed through this pointer. The edition keeps ownership, so the pointer
// is valid no longer than the edition itself.
TDataSet* TGenererEditionRegistreUniquePers::GetSourceDonnees()
{
    return FTableCG.get();
}

// FParams may still be null here, in which case the name is built from an empty path.
QString TGenererEditionRegistreUniquePers::GetNomFicExport() const
{
    return ConstruireNomFicExport(FParams ? FParams->CheminExport() : QString(), GetNom(), QString());
}

void TGenererEditionRegistreUniquePers::AjouterEditionDansPrevisu(TCustomPrevisualisation&)
{
    throw EQELException(u"TGenererEditionRegistreUniquePers.AjouterEditionDansPrevisu()"_s, MessageSansApercu);
}

QString TGenererEditionRegistreUniquePers::ObtenirLibTypeTitreSejour(const QString& Code, const QString& Matricule)
{
    if (Code.isEmpty())
        return {};
    if (Code == u"01"_s)
        return u"Visa"_s;
    if (Code == u"02"_s)
        return u"Carte de séjour"_s;
    // Passing both values in one arg() call replaces the two markers in a single pass, so a "%2"
    // inside the code itself would be left as text.
    throw EQELException(u"TGenererEditionRegistreUniquePers.ObtenirLibTypeTitreSejour()"_s,
                        u"Type de titre de séjour inconnu : %1 (salarié %2)"_s.arg(Code, Matricule));
}

// Rows are added after whatever Lignes already holds. The separator row is added without any test,
// so it is there even when no trainee was found.
void TGenererEditionRegistreUniquePers::ObtenirLignesCSV(QList<QStringList>& Lignes)
{
    EcrireDataSetEnCSV(*FTableCG, Lignes);
    Lignes << QStringList();
    EcrireDataSetEnCSV(*FTableStag, Lignes);
}

void TGenererEditionRegistreUniquePers::ChargerParam(TParamsEdition* Params, const TBanqueEditions& Banques,
                                                     TQELMemTable* KbmMemTable)
{
    TGenererEdition::ChargerParam(Params, Banques, KbmMemTable);
    // Both structures must be in place before the loop, which looks the fields up by name.
    TFormQRBaseEdition::ChargerStructure(*FTableCG, ColonnesContrats());
    TFormQRBaseEdition::ChargerStructure(*FTableStag, ColonnesStagiaires());
    // Kept in a variable because it serves twice: as the query's upper bound and, in the loop, to
    // decide whether an exit date is shown.
    const QString fin = MoisBase(Params->PeriodeFin());
    // Every establishment, whatever the selection: the register is the
    // client file's.
    const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(
        Params->BaseDossier(),
        u"SELECT E.ETAB_NIC, S.SAL_MATRICULE, IF(S.SAL_NOM_USAGE <> '', S.SAL_NOM_USAGE, S.SAL_NOM_NAISSANCE) AS "
        "SAL_NOM, S.SAL_PRENOM, S.SAL_DATE_NAISSANCE, S.SAL_NIR, S.SAL_TITRE, S.SAL_PAYS_NATIO, C.CTT_LIBELLE_EMPLOI, "
        "C.CTT_STATUT_CONV, C.CTT_DATE_ENTREE, C.CTT_DATE_SORTIE, C.CTT_NATURE_CONTRAT, C.CTT_DISPOSITIF_PUBLIC, "
        "C.CTT_MODALITE_EXERCICE, C.CTT_PRENOM_TUTEUR, C.CTT_NOM_TUTEUR, S.SAL_TYPE_TITRE_SEJOUR, "
        "S.SAL_NUM_TITRE_SEJOUR FROM CONTRAT C INNER JOIN SALARIE S ON S.SAL_ID = C.SAL_ID INNER JOIN ETABLISSEMENT "
        "E ON E.ETAB_ID = C.ETAB_ID WHERE LEFT(C.CTT_DATE_ENTREE, 6) <= :FIN AND (C.CTT_DATE_SORTIE = '' OR "
        "C.CTT_DATE_SORTIE IS NULL OR LEFT(C.CTT_DATE_SORTIE, 6) >= :DEB) ORDER BY E.ETAB_NIC, C.CTT_DATE_ENTREE, "
        "C.SAL_ID"_s,
        false);
    // The bounds are whole months, so days inside them do not count. For a period from March to
    // May 2024, a contract that ended on 20240302 is kept ("202403" >= "202403") and one that
    // ended on 20240229 is not.
    q->ParamByName(u"FIN"_s).SetAsString(fin);
    q->ParamByName(u"DEB"_s).SetAsString(MoisBase(Params->PeriodeDeb()));
    q->Open();
    // Reads the query's current record, so every use has to come before the loop moves on with
    // Next().
    const auto lire = [&q](const char* Nom) { return q->FieldByName(QLatin1String(Nom))->AsString(); };
    // An open contract has no exit date, so an empty value is returned as empty without going
    // through the conversion.
    const auto date = [](const QString& Base) {
        return Base.isEmpty() ? QString() : QELDateHeure::ConvertirChaineBaseEnChaineDate(Base);
    };
    for (q->First(); !q->Eof(); q->Next()) {
        const QString matricule = lire("SAL_MATRICULE");
        // With fin at "202405", an exit on "20240612" compares as "202406" and is blanked, while
        // "20240531" is shown. An empty exit passes the comparison too, and date() then returns it
        // empty.
        const QString sortieBase = lire("CTT_DATE_SORTIE");
        // An exit after the period's end is not known yet for the register.
        const QString sortie = sortieBase.left(6) <= fin ? date(sortieBase) : QString();
        const QString entree = QELDateHeure::ConvertirChaineBaseEnChaineDate(lire("CTT_DATE_ENTREE"));
        const QString nature = lire("CTT_NATURE_CONTRAT");
        FTableCG->Append();
        // Writes to the record being added, so it is valid only between the Append() above and the
        // Post() below.
        const auto ecrire = [this](const char* Champ, const QString& Valeur) {
            FTableCG->FieldByName(QLatin1String(Champ))->SetAsString(Valeur);
        };
        ecrire("EtabNIC", lire("ETAB_NIC"));
        ecrire("SalMatricule", matricule);
        ecrire("SalPrenom", lire("SAL_PRENOM"));
        ecrire("SalNom", lire("SAL_NOM"));
        ecrire("SalDateNaiss", QELDateHeure::ConvertirChaineBaseEnChaineDate(lire("SAL_DATE_NAISSANCE")));
        ecrire("SalSexe", Sexe(lire("SAL_NIR"), lire("SAL_TITRE")));
        // The first argument selects the DSN value list in which the code is looked up, so each
        // coded column passes its own.
        ecrire("SalNatio", Params->ObtenirLibCodeSegDsn(u"S21.G00.30.013"_s, lire("SAL_PAYS_NATIO")));
        ecrire("CttLibEmploi", lire("CTT_LIBELLE_EMPLOI"));
        ecrire("CttQualif", Params->ObtenirLibCodeSegDsn(u"S21.G00.40.002"_s, lire("CTT_STATUT_CONV")));
        ecrire("CttDateEntree", entree);
        ecrire("CttDateSortie", sortie);
        ecrire("CttNature", Params->ObtenirLibCodeSegDsn(u"S21.G00.40.007"_s, nature));
        ecrire("CttModaliteTT", Params->ObtenirLibCodeSegDsn(u"S21.G00.40.014"_s, lire("CTT_MODALITE_EXERCICE")));
        ecrire("CttGrpmtEmp", QString());
        ecrire("TravEtrTypeAutoris", ObtenirLibTypeTitreSejour(lire("SAL_TYPE_TITRE_SEJOUR"), matricule));
        ecrire("TravEtrNumOrdreAutoris", lire("SAL_NUM_TITRE_SEJOUR"));
        FTableCG->Post();
        // Either condition is enough, and a contract meeting both still gives a single trainee
        // row. The contract row is already posted by now, so a trainee appears in both tables.
        if (nature == u"29"_s || lire("CTT_DISPOSITIF_PUBLIC") == u"92"_s) {
            FTableStag->Append();
            const auto stage = [this](const char* Champ, const QString& Valeur) {
                FTableStag->FieldByName(QLatin1String(Champ))->SetAsString(Valeur);
            };
            stage("SalPrenom", lire("SAL_PRENOM"));
            stage("SalNom", lire("SAL_NOM"));
            stage("CttDateDebStage", entree);
            // This is the filtered exit date, so a stage ending after the period shows no end date
            // here either.
            stage("CttDateFinStage", sortie);
            stage("TutPrenom", lire("CTT_PRENOM_TUTEUR"));
            stage("TutNom", lire("CTT_NOM_TUTEUR"));
            stage("LieuPres", QString());
            FTableStag->Post();
        }
    }
}
