/*
 * Collects the settings of one edition run and turns the user's selection into SQL conditions and
 * labels. The checking constructor validates the folders, widens the period to whole months and
 * loads three lists of "identifier=label" lines; check lists then display them and write the ticks
 * back into IdsSel. Reports later ask for a filter built from those ticks, or for labels found by
 * scanning the loaded lines. DSN labels come from a query instead, opened on the first request and
 * kept in the object.
 */
#include "reports/editions/ParamsEditionGen.h"

#include "data/bdd/QELBdd.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELValSQL.h"

#include <QFileInfo>
#include <QListWidget>

#include <algorithm>

namespace {

// The first (Dernier false) or last day of the date's month.
TDateTime JourDuMois(TDateTime Date, bool Dernier)
{
    // 15 February 2024 gives 1 February, or 29 February with Dernier, since the length of the
    // month depends on the year.
    int annee = 0, mois = 0, jour = 0;
    DecodeDate(Date, annee, mois, jour);
    return EncodeDate(annee, mois, Dernier ? QELDateHeure::NbJoursMois(mois, annee) : 1);
}

QString IdentifiantDe(const QString& Ligne)
{
    // Cuts at the first '=', so a label may hold others but an identifier may not: "7=A=B" gives
    // "7". A line without '=' is all identifier.
    const qsizetype egal = Ligne.indexOf(u'=');
    return egal < 0 ? Ligne : Ligne.left(egal);
}

QString LibelleDe(const QString& Ligne)
{
    // The counterpart of IdentifiantDe: "7=A=B" gives "A=B", and a line without '=' has an empty
    // label.
    const qsizetype egal = Ligne.indexOf(u'=');
    return egal < 0 ? QString() : Ligne.mid(egal + 1);
}

// Identifiers written back as the integers they are: a selection that is
// not a list of whole numbers never reaches a statement.
QString EntiersJoints(const QStringList& Ids)
{
    // " 3 " and "12" give "3,12". An empty list gives an empty string, so callers test for a
    // selection before writing "in (...)".
    QStringList entiers;
    entiers.reserve(Ids.size());
    for (const QString& id : Ids)
        entiers << QString::number(StrToInt(id.trimmed()));
    return entiers.join(u',');
}

// Libelle ends with an opening bracket that the message closes after the path. A path that names a
// plain file is refused like a missing one.
void VerifierRepertoire(const QString& NomClasse, const QString& Repertoire, const char* Libelle)
{
    if (!QFileInfo(Repertoire).isDir())
        throw EQELException(NomClasse + QStringLiteral(".Create()"),
                            QString::fromUtf8(Libelle) + Repertoire
                                + QStringLiteral(") est inexistant ou introuvable"));
}

} // namespace

// ---- Filter lists -------------------------------------------------------------------

QString TParamsEditionGen::TElems::Libelle(const QString& Id) const
{
    // The '=' belongs to the prefix, so that "1" does not match the line "12=...". Case is ignored
    // here, whereas the searches in IdsSel respect it.
    const QString prefixe = Id + u'=';
    for (const QString& ligne : Elems)
        if (ligne.startsWith(prefixe, Qt::CaseInsensitive))
            return ligne.mid(prefixe.size());
    return QString();
}

QString TParamsEditionGen::TElems::Identifiant(int Index) const
{
    // Index must be a valid row, as at() has no fallback for one outside the list.
    return IdentifiantDe(Elems.at(Index));
}

QString TParamsEditionGen::TElems::LibelleLigne(int Index) const
{
    return LibelleDe(Elems.at(Index));
}

void TParamsEditionGen::TElems::ChargerCheckListBox(QListWidget& CheckListBox) const
{
    CheckListBox.clear();
    for (const QString& ligne : Elems) {
        // Giving the list as parent appends the item, so row i shows line i of Elems, which
        // SauverCheckListBox relies on.
        auto* item = new QListWidgetItem(LibelleDe(ligne), &CheckListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(IdsSel.contains(IdentifiantDe(ligne)) ? Qt::Checked : Qt::Unchecked);
    }
}

void TParamsEditionGen::TElems::SauverCheckListBox(const QListWidget& CheckListBox)
{
    const QString source = QStringLiteral("TElems.SauverCheckListBox()");
    if (CheckListBox.count() != Elems.size())
        throw EQELException(
            source, QStringLiteral("La CheckBoxList ne comporte pas le même nombre d'éléments que la liste concernée"));
    // Rows are matched by position and the label confirms the match. When row i differs, the ticks
    // of the rows before it have already been taken over.
    for (int i = 0; i < CheckListBox.count(); ++i) {
        const QListWidgetItem* item = CheckListBox.item(i);
        if (item->text() != LibelleLigne(i))
            throw EQELException(
                source, QStringLiteral("La CheckBoxList ne comporte pas le même nom d'élément que la liste concernée"));
        const QString id = Identifiant(i);
        // A partially checked item counts as unticked here.
        const bool coche = item->checkState() == Qt::Checked;
        // Identifiers already selected keep their place and new ones are appended: IdsSel {3} with
        // 1 and 3 ticked becomes {3, 1}.
        if (coche && !IdsSel.contains(id))
            IdsSel << id;
        else if (!coche)
            IdsSel.removeAll(id);
    }
}

// ---- Creation -------------------------------------------------------------------------

TParamsEditionGen::TParamsEditionGen(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie, TQELDataBase* BaseZovivivazud,
                                     const QString& RepTemp, const QString& RepCommun, const QString& RepBaseRef,
                                     const QString& CodeCabinet, const QString& RaisonSocCabinet,
                                     const QString& CodeDossier, const QString& RaisonSocDossier,
                                     const TPeriode& Periode, int IdEtabCourant)
    : TParamsEditionGen(QStringLiteral("TParamsEditionGen"), BaseDossier, BaseCPaie, BaseZovivivazud, RepTemp,
                        RepCommun, RepBaseRef, CodeCabinet, RaisonSocCabinet, CodeDossier, RaisonSocDossier, Periode,
                        IdEtabCourant)
{ }

// The class name comes as an argument because a virtual ClassName() called during this
// construction could not reach a descendant's override. The folders are checked before the lists
// are loaded, so a wrong path raises before any query is made.
TParamsEditionGen::TParamsEditionGen(const QString& NomClasse, TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie,
                                     TQELDataBase* BaseZovivivazud, const QString& RepTemp, const QString& RepCommun,
                                     const QString& RepBaseRef, const QString& CodeCabinet,
                                     const QString& RaisonSocCabinet, const QString& CodeDossier,
                                     const QString& RaisonSocDossier, const TPeriode& Periode, int IdEtabCourant)
    : FNomClasse(NomClasse), FBaseDossier(BaseDossier), FBaseCPaie(BaseCPaie), FBaseZovivivazud(BaseZovivivazud)
{
    VerifierRepertoire(NomClasse, RepTemp, "Le chemin temporaire donné (");
    VerifierRepertoire(NomClasse, RepCommun, "Le chemin des communs donné (");
    VerifierRepertoire(NomClasse, RepBaseRef, "Le chemin des bases de références donné (");
    FInfos = TInfosEdition::Create(RepTemp, RepCommun, RepBaseRef, CodeCabinet, RaisonSocCabinet, CodeDossier,
                                   RaisonSocDossier);
    // 10 March to 5 April becomes 1 March to 30 April. The rounding belongs to construction:
    // SetPeriodeDeb and SetPeriodeFin store their dates unchanged.
    FPeriode = TPeriode{JourDuMois(Periode.Deb, false), JourDuMois(Periode.Fin, true)};
    ChargerListeEtabs(IdEtabCourant);
    ChargerListeCategories();
    ChargerListeServicesEquipes();
}

// The lists stay empty and FNomClasse keeps its default, so ClassName() answers
// "TParamsEditionGen" for an object built this way.
TParamsEditionGen::TParamsEditionGen(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie, TQELDataBase* BaseZovivivazud,
                                     const TInfosEdition& Infos, const TPeriode& Periode)
    : FBaseDossier(BaseDossier), FBaseCPaie(BaseCPaie), FBaseZovivivazud(BaseZovivivazud),
      FInfos(Infos), FPeriode{JourDuMois(Periode.Deb, false), JourDuMois(Periode.Fin, true)}
{ }

// Defined here, where TQELQuery is a complete type: its unique_ptr cannot be destroyed with the
// header's forward declaration alone.
TParamsEditionGen::~TParamsEditionGen() = default;
TParamsEditionGen::TParamsEditionGen(TParamsEditionGen&&) noexcept = default;

const QStringList& TParamsEditionGen::LibellesFormats()
{
    static const QStringList libelles{QStringLiteral("Aperçu avant impression"),
                                      QStringLiteral("Export Excel (format CSV)")};
    return libelles;
}

// The values ctAucun (0) to ctService (3) index this list, so a criterion added to TCritereTri
// needs its label at the same position.
const QStringList& TParamsEditionGen::LibellesCriteresTri()
{
    static const QStringList libelles{QStringLiteral("(Aucun)"), QStringLiteral("Établissement"),
                                      QStringLiteral("Catégorie"), QStringLiteral("Service")};
    return libelles;
}

const QStringList& TParamsEditionGen::LibellesOrdresTri()
{
    static const QStringList libelles{QStringLiteral("Croissant"), QStringLiteral("Décroissant")};
    return libelles;
}

// The column names serve twice, in the statement and to fetch the fields. They and the table name
// are inserted as they stand, so they must remain constants of the code.
void TParamsEditionGen::ChargerListe(TQELDataBase* Base, const QString& ChampId, const QString& ChampLib,
                                     const QString& Table, TElems& Elems, const QString& IdPreselectionne)
{
    Elems.Elems.clear();
    const auto requete =
        QELBdd::CreerRequete(Base, QStringLiteral("select %1, %2 from %3").arg(ChampId, ChampLib, Table), true);
    TField* id = requete->FieldByName(ChampId);
    TField* lib = requete->FieldByName(ChampLib);
    for (requete->First(); !requete->Eof(); requete->Next())
        Elems.Elems << id->AsString() + u'=' + lib->AsString();
    // Elems was emptied above but IdsSel was not: the identifier is appended to it, without being
    // looked up among the lines just loaded.
    if (!IdPreselectionne.isEmpty())
        Elems.IdsSel << IdPreselectionne;
}

void TParamsEditionGen::ChargerListeEtabs(int IdEtabCourant)
{
    // An IdEtabCourant of 0 becomes an empty string, which ChargerListe takes as no preselection.
    ChargerListe(FBaseDossier, QStringLiteral("ETAB_ID"), QStringLiteral("ETAB_MATRICULE"),
                 QStringLiteral("etablissement"), FEtabs,
                 IdEtabCourant != 0 ? QString::number(IdEtabCourant) : QString());
    // A client file without establishment stops the construction, while empty lists of categories
    // or services are accepted.
    if (FEtabs.Elems.isEmpty())
        throw EQELException(FNomClasse + QStringLiteral("ChargerListeEtabs()"),
                            QStringLiteral("Aucun établissement n'est présent dans le dossier"));
}

void TParamsEditionGen::ChargerListeCategories()
{
    ChargerListe(FBaseCPaie, QStringLiteral("CE_CODE"), QStringLiteral("CE_LIBELLE"), QStringLiteral("categ_emploi"),
                 FCategories, QString());
}

void TParamsEditionGen::ChargerListeServicesEquipes()
{
    // Ordered by the engine's collation; the services without team, which
    // stand for the whole service, then come first.
    struct TLigne
    {
        QString Id;
        QString Libelle;
        bool AvecEquipe;
    };
    // The rows are gathered first so that they can be reordered before the lines are written.
    std::vector<TLigne> lignes;
    const auto requete = QELBdd::CreerRequete(
        FBaseDossier,
        QStringLiteral("select SER_ID, SER_CODE_SERV, SER_CODE_EQUIPE from service order by SER_CODE_SERV, "
                       "SER_CODE_EQUIPE"),
        true);
    TField* id = requete->FieldByName(QStringLiteral("SER_ID"));
    TField* service = requete->FieldByName(QStringLiteral("SER_CODE_SERV"));
    TField* equipe = requete->FieldByName(QStringLiteral("SER_CODE_EQUIPE"));
    for (requete->First(); !requete->Eof(); requete->Next()) {
        const QString codeEquipe = equipe->AsString();
        // Service "A" without team is labelled "A", and with team "1" it is labelled "A - 1".
        lignes.push_back(
            {id->AsString(),
             codeEquipe.isEmpty() ? service->AsString() : service->AsString() + QStringLiteral(" - ") + codeEquipe,
             !codeEquipe.isEmpty()});
    }
    // Both groups keep the order of the query: A, A - 1, B, B - 2 becomes A, B, A - 1, B - 2. A
    // plain std::partition would not guarantee that order.
    std::stable_partition(lignes.begin(), lignes.end(), [](const TLigne& L) { return !L.AvecEquipe; });
    FServicesEquipes.Elems.clear();
    for (const TLigne& l : lignes)
        FServicesEquipes.Elems << l.Id + u'=' + l.Libelle;
}

// ---- What the reports ask ---------------------------------------------------------------

QString TParamsEditionGen::IdsEtabsSel() const
{
    return EntiersJoints(FEtabs.IdsSel);
}

QString TParamsEditionGen::IdsSelServicesEquipesComplet() const
{
    if (!FServicesEquipes.PossedeFiltre())
        return QString();
    // The inner select finds the service codes of the selection, the outer one every row that
    // carries them. With 4 = "A", 5 = "A - 1" and 6 = "B", selecting 5 gives "4,5".
    const auto requete = QELBdd::CreerRequete(
        FBaseDossier,
        QStringLiteral("select SER_ID from service where SER_CODE_SERV in (select SER_CODE_SERV from service where "
                       "SER_ID in (%1)) order by SER_ID")
            .arg(EntiersJoints(FServicesEquipes.IdsSel)),
        true);
    QStringList ids;
    TField* id = requete->FieldByName(QStringLiteral("SER_ID"));
    for (requete->First(); !requete->Eof(); requete->Next())
        ids << id->AsString();
    return ids.join(u',');
}

// The parts are joined with "and", so a row must meet each one present. The column names carry no
// table alias: the statement that receives the filter must be able to resolve them without
// ambiguity.
QString TParamsEditionGen::ObtenirClauseWhereFiltre(bool EstCpltClauseWhere) const
{
    QString filtre;
    const auto ajouter = [&filtre](const QString& Partie) {
        if (!filtre.isEmpty())
            filtre += QStringLiteral(" and ");
        filtre += Partie;
    };
    if (FEtabs.PossedeFiltre())
        ajouter(QStringLiteral("ETAB_ID in (") + IdsEtabsSel() + u')');
    if (FCategories.PossedeFiltre()) {
        QStringList codes;
        // Category codes are text, so they are written as string literals instead of going through
        // EntiersJoints.
        for (const QString& code : FCategories.IdsSel)
            codes << QELValSQL::ValeurChamp(ftString, code);
        ajouter(QStringLiteral("CTT_CATEGORIE_QUALIF in (") + codes.join(u',') + u')');
    }
    const QString services = IdsSelServicesEquipesComplet();
    if (!services.isEmpty())
        ajouter(QStringLiteral("SER_ID in (") + services + u')');
    if (filtre.isEmpty())
        return filtre;
    // The leading "and" needs a condition before it in the caller's statement; the brackets keep
    // the filter one unit beside whatever stands around it.
    if (EstCpltClauseWhere)
        return QStringLiteral(" and (") + filtre + QStringLiteral(") ");
    return filtre + u' ';
}

QString TParamsEditionGen::ObtenirLibCategDepuisCode(const QString& CodeCateg) const
{
    return FCategories.Libelle(CodeCateg);
}

QString TParamsEditionGen::ObtenirLibServiceDepuisCode(int IdService) const
{
    // The lines hold their identifiers as text, hence the conversion. The label returned includes
    // the team when the row has one.
    return FServicesEquipes.Libelle(QString::number(IdService));
}

QString TParamsEditionGen::ObtenirLibCodeSegDsn(const QString& SegDsn, const QString& Code)
{
    if (Code.isEmpty())
        return QString();
    // Later calls search the rows already fetched instead of running the statement again, which is
    // why this method is not const.
    if (!FReqValCodeSegDsn) {
        FReqValCodeSegDsn = QELBdd::CreerRequete(
            FBaseCPaie,
            QStringLiteral("select DC_SEGMENT, LD_VALEUR, LD_LIB, LD_I_PHASE from liste_dsn as ld inner join "
                           "dsn_controle as dc on dc.dc_datatype = ld.ld_datatype and dc.DC_I_PHASE = ld.LD_I_PHASE "
                           "order by DC_SEGMENT asc, LD_VALEUR asc, LD_I_PHASE desc"),
            true);
        // The phase in the index, highest first: the first row of a segment
        // and value is the latest phase's, whatever the engine returned.
        FReqValCodeSegDsn->AddIndex(QStringLiteral("LIB_CODE_SEG"), QStringLiteral("DC_SEGMENT;LD_VALEUR;LD_I_PHASE"),
                                    ixCaseInsensitive | ixDescending, QStringLiteral("LD_I_PHASE"));
        FReqValCodeSegDsn->SetIndexName(QStringLiteral("LIB_CODE_SEG"));
    }
    // Two of the three index fields are given, the phase being left open, so the search lands on
    // the first row of the group: with phases 2 and 3 present, the label is that of phase 3. The
    // index must be active before this call.
    if (!FReqValCodeSegDsn->FindKey({SegDsn, Code}))
        throw EQELException(FReqValCodeSegDsn->ClassName() + QStringLiteral(".ObtenirLibCodeSegDsn()"),
                            QStringLiteral("Le code %1 du segment %2 est introuvable").arg(Code, SegDsn));
    return FReqValCodeSegDsn->FieldByName(QStringLiteral("LD_LIB"))->AsString();
}
