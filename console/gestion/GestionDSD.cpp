/*
 * Keeps the follow-up rows of DSN declarations in donnees_zovivivazud_dsn and moves each through
 * its states: calculation requested, calculated, controlled, validated. Creating a monthly or
 * end-of-contract DSN finds or adds a row, then requests its calculation, which sets the row's
 * state and raises a flag in the supervisor's AVANCEMENT_DOSSIER. A DSN that already exists is not
 * overwritten: a new row points to it through DSN_LIEE_ID, and those links form the chain the
 * lookups follow. Updates and deletes go through Ecrire, which supplies the transaction and the
 * restoration check; inserts stay outside a transaction block because they need the new id.
 * Methods that compute a value from the stored row read it again under its lock first.
 */
#include "console/gestion/GestionDSD.h"

#include "console/gestion/BasesGestion.h"
#include "console/gestion/GestionPeriode.h"
#include "console/serveur/RepriseConflits.h"
#include "console/serveur/VerrouRestauration.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

using namespace qelgestion;

namespace {

const QString Table = QStringLiteral("donnees_zovivivazud_dsn");
// Both the text written for a controller result and the prefix by which an earlier one is
// recognised. With another wording, results already stored would pass for typed comments and be
// kept below the new ones.
const QString LigneCtrl = QStringLiteral("Le contrôleur DSN a remonté ");
// Also serves as the marker that a comment already holds the summary, so it is added once. The
// search ignores case.
const QString EnteteSynthese = QStringLiteral("Synthèse des versements OPS :");
const QString FinLigne = QStringLiteral("\r\n");

// Gives the origin passed to EQELException: "Valider" becomes "TGestionDSD.Valider()".
QString Source(const char* Operation)
{
    return QStringLiteral("TGestionDSD.") + QLatin1String(Operation) + QStringLiteral("()");
}

// Never returns, so callers can use the row right after their emptiness test without another
// branch.
[[noreturn]] void Introuvable(const char* Operation)
{
    throw EQELException(Source(Operation), QStringLiteral("L'enregistrement est introuvable"));
}

// True is stored as -1 and false as 0. Readers test "<> 0", as EstVisualisee does, rather than "=
// 1".
int Booleen(bool Valeur)
{
    return Valeur ? -1 : 0;
}

// The columns of the latest-row lookup of an object's kind.
TParametresSQL ParamsGenre(const TEntDSD& E)
{
    // These names must match the placeholders of the query in ChargerDerniere. The type, deposit
    // point and state are not part of the key, so a row is found whatever they are.
    return {{QStringLiteral("PERIODE"), E.PeriodeDsn},
            {QStringLiteral("ETAB"), E.IdEtab},
            {QStringLiteral("CTT"), E.IdCtt},
            {QStringLiteral("EVT"), E.IdEvt},
            {QStringLiteral("NATURE"), E.CodeNatureDsn()},
            {QStringLiteral("CHAMP"), E.CodeChampDsn()}};
}

// What an insert and an update of a row both write.
TParametresSQL ParamsLigne(const TEntDSD& E, bool Bloquer)
{
    // The names are shared by the statements of Inserer and MettreAJour, so a column added here
    // needs its placeholder in both. Each caller appends what is its own: EVTDECL and SIRET for
    // the insert, ID for the update.
    return {{QStringLiteral("ETAB"), E.IdEtab},
            {QStringLiteral("CTT"), E.IdCtt},
            {QStringLiteral("EVT"), E.IdEvt},
            {QStringLiteral("DSN"), E.IdDsn},
            {QStringLiteral("ETAT"), static_cast<int>(E.Etat)},
            {QStringLiteral("PERIODE"), E.PeriodeDsn},
            {QStringLiteral("NATURE"), E.CodeNatureDsn()},
            {QStringLiteral("CHAMP"), E.CodeChampDsn()},
            {QStringLiteral("TYPE"), E.CodeTypeDsn()},
            {QStringLiteral("LIEE"), E.IdDsnLiee},
            {QStringLiteral("COMMENTAIRE"), E.Commentaire},
            {QStringLiteral("DEPOT"), E.CodePointDepot()},
            {QStringLiteral("VUE"), Booleen(E.Visualisee)},
            {QStringLiteral("BLOQUER"), Booleen(Bloquer)}};
}

// The type a row takes when it replaces an existing DSN. The "SansIndiv" variant is preserved, and
// a type that already replaces or cancels stays as it is, so a second replacement is typed like
// the first.
TEntDSD::TDsdType TypeRemplacant(TEntDSD::TDsdType Type)
{
    switch (Type) {
    case TEntDSD::dsdtNormale: return TEntDSD::dsdtAnnuleEtRemplace;
    case TEntDSD::dsdtNormaleSansIndiv: return TEntDSD::dsdtAnnuleEtRemplaceSansIndiv;
    default: return Type;
    }
}

} // namespace

// Runs Ecriture inside a transaction, after the restoration check. The callback goes through
// ReprendreSurConflit, so it must bear being run again: it should read what it needs inside itself
// and assign captured results afresh rather than accumulate them.
void TGestionDSD::Ecrire(const QString& CodeDossier, const std::function<void()>& Ecriture)
{
    TQELDataBase* base = BaseDossier(CodeDossier).Base();
    // A block opened by the caller is joined, not nested. Its owner decides the commit, and
    // repeating this write alone could not replay the rest of that block, so there is no retry on
    // this path.
    if (base->BlocTransactionnelActif()) {
        TVerrouRestauration::Verifier(base);
        Ecriture();
        return;
    }
    // The retry wraps the whole transaction, so a new attempt opens a fresh block and repeats the
    // check and the reads as well as the write.
    qelserveur::ReprendreSurConflit(QStringLiteral("La mise à jour du suivi des DSN"), CodeDossier, [&] {
        base->BlocTransactionnel([&] {
            TVerrouRestauration::Verifier(base);
            Ecriture();
        });
    });
}

// Null when no row has this DSD_ID. The result is a detached object owned by the caller; changing
// it writes nothing.
std::unique_ptr<TEntDSD> TGestionDSD::GetEnt(const QString& CodeDossier, int Id)
{
    auto q = BaseDossier(CodeDossier)
                 .CreerQuery(QStringLiteral("select * from donnees_zovivivazud_dsn where DSD_ID = :ID"),
                             {{QStringLiteral("ID"), Id}});
    if (q->IsEmpty())
        return nullptr;
    return std::make_unique<TEntDSD>(q.get());
}

// Looks up by DSN_ID, not by the row's own DSD_ID. A non-null result holds at least one row.
// DSN_ID is 0 on rows whose DSN does not exist yet, so the call is meaningful for a non-zero IdDsn
// only.
std::unique_ptr<TQELQuery> TGestionDSD::GetEnregDepuisDSN(const QString& CodeDossier, int IdDsn)
{
    auto q = BaseDossier(CodeDossier)
                 .CreerQuery(QStringLiteral("select * from donnees_zovivivazud_dsn where DSN_ID = :DSN"),
                             {{QStringLiteral("DSN"), IdDsn}});
    if (q->IsEmpty())
        return nullptr;
    return q;
}

// Builds the filter from the arguments that are set: -1 for an id, or the "NonDefini" value for an
// enumeration, leaves that criterion out. An id of 0 is a real filter, not a wildcard. Rows whose
// DSN has been replaced by another are returned too, unlike in ChargerDerniere. The query may be
// empty but is returned all the same.
std::unique_ptr<TQELQuery> TGestionDSD::GetEnregsDernieresDSNs(const QString& CodeDossier, const QString& Periode,
                                                               int IdEtab, int IdCtt, int IdEvt, TDsdNature Nature,
                                                               TEntDSD::TDsdChamp Champ, TEntDSD::TDsdType TypeDsn)
{
    QString sql = QStringLiteral("select * from donnees_zovivivazud_dsn where DSD_PERIODE = :PERIODE");
    TParametresSQL p{{QStringLiteral("PERIODE"), Periode}};
    if (IdEtab != -1) {
        sql += QStringLiteral(" and ETAB_ID = :ETAB");
        p.append({QStringLiteral("ETAB"), IdEtab});
    }
    if (IdCtt != -1) {
        // Rows that concern no particular contract carry CTT_ID 0 and are wanted along with the
        // contract's own: for IdCtt 7, rows with 0 and 7 both match.
        sql += QStringLiteral(" and (CTT_ID = 0 or CTT_ID = :CTT)");
        p.append({QStringLiteral("CTT"), IdCtt});
    }
    if (IdEvt != -1) {
        sql += QStringLiteral(" and EVTS_ID = :EVT");
        p.append({QStringLiteral("EVT"), IdEvt});
    }
    if (Nature != dsdnNonDefini) {
        sql += QStringLiteral(" and DSD_NATURE = :NATURE");
        p.append({QStringLiteral("NATURE"), TEntDSD::CodeNature(Nature)});
    }
    if (Champ != TEntDSD::dsdcNonDefini) {
        sql += QStringLiteral(" and DSD_CHAMP = :CHAMP");
        p.append({QStringLiteral("CHAMP"), TEntDSD::CodeChamp(Champ)});
    }
    if (TypeDsn != TEntDSD::dsdtNonDefini) {
        sql += QStringLiteral(" and DSD_TYPE = :TYPE");
        p.append({QStringLiteral("TYPE"), TEntDSD::CodeType(TypeDsn)});
    }
    // The controls look at the first row: the oldest.
    sql += QStringLiteral(" order by DSD_ID");
    return BaseDossier(CodeDossier).CreerQuery(sql, p);
}

// Finds the row for Entite's period, establishment, contract, event, nature and field whose DSN no
// other row replaces, and loads it over Entite. When there is none, it returns false and Entite
// keeps the values it came with, which AjouterOuMettreAJourEnreg relies on for new rows.
bool TGestionDSD::ChargerDerniere(const QString& CodeDossier, TEntDSD& Entite)
{
    // The separate "DSN_ID = 0" test is needed because rows that replace nothing hold 0 in
    // DSN_LIEE_ID. Without it, a row still waiting for its DSN would be found in the subquery and
    // excluded.
    auto q = BaseDossier(CodeDossier)
                 .CreerQuery(QStringLiteral("select * from donnees_zovivivazud_dsn where DSD_PERIODE = :PERIODE and "
                                            "ETAB_ID = :ETAB and CTT_ID = :CTT and EVTS_ID = :EVT and DSD_NATURE = "
                                            ":NATURE and DSD_CHAMP = :CHAMP and (DSN_ID = 0 or DSN_ID not in (select "
                                            "DSN_LIEE_ID from donnees_zovivivazud_dsn)) order by DSD_ID"),
                             ParamsGenre(Entite));
    if (q->IsEmpty())
        return false;
    Entite.ChargerPropsDepuisEnreg(q.get());
    return true;
}

std::unique_ptr<TEntDSD> TGestionDSD::GetEntDerniereDSN(const QString& CodeDossier, int IdEtab, int IdCtt, int IdEvt,
                                                        const QString& Periode, TDsdNature Nature,
                                                        TEntDSD::TDsdChamp Champ)
{
    // This object first serves as the search key. Its undefined type, deposit point and event take
    // no part in the lookup.
    auto e = std::make_unique<TEntDSD>(IdEtab, IdCtt, IdEvt, Periode, Nature, Champ, TEntDSD::dsdtNonDefini,
                                       TEntDSD::dsdpdNonDefini, TEntDSD::dsdevNonDefini, QString(), 0);
    if (!ChargerDerniere(CodeDossier, *e))
        return nullptr;
    return e;
}

namespace {

// From IdDsn along the links; the DSD_ID of the newest row, 0 when no row
// replaces IdDsn. A link met twice ends the walk.
int DerniereLiee(const QString& CodeDossier, int IdDsn, std::unique_ptr<TQELQuery>& Liens)
{
    // The query is handed back through Liens so that the caller can load the row found from the
    // same result, without a second read.
    Liens = BaseDossier(CodeDossier)
                .CreerQuery(QStringLiteral("select * from donnees_zovivivazud_dsn where DSN_LIEE_ID <> 0 order by "
                                           "DSD_ID"));
    QHash<int, std::pair<int, int>> suivant; // DSN_LIEE_ID -> (DSD_ID, DSN_ID)
    // Indexes each replacement by the DSN it replaces. Rows come in DSD_ID order and the first one
    // wins, so a DSN replaced by two rows is followed through the older.
    for (Liens->First(); !Liens->Eof(); Liens->Next()) {
        const int liee = Liens->FieldByName(QStringLiteral("DSN_LIEE_ID"))->AsInteger();
        if (!suivant.contains(liee))
            suivant.insert(liee,
                           {Liens->FieldByName(QStringLiteral("DSD_ID"))->AsInteger(),
                            Liens->FieldByName(QStringLiteral("DSN_ID"))->AsInteger()});
    }
    int dernier = 0;
    QSet<int> vus;
    int courant = IdDsn;
    // With 10 -> (DSD_ID 5, DSN_ID 20) and 20 -> (DSD_ID 8, DSN_ID 0), starting from 10 gives 5,
    // then 8, and stops at 0, since the query leaves out links to 0. The result is 8. The set of
    // visited DSNs keeps a circular chain from looping forever.
    while (suivant.contains(courant) && !vus.contains(courant)) {
        vus.insert(courant);
        dernier = suivant[courant].first;
        courant = suivant[courant].second;
    }
    return dernier;
}

} // namespace

// Answers whether a row replaces IdDsn; despite the name, the id itself is not returned.
bool TGestionDSD::GetDerniereIdDsnLiee(const QString& CodeDossier, int IdDsn)
{
    std::unique_ptr<TQELQuery> liens;
    return DerniereLiee(CodeDossier, IdDsn, liens) != 0;
}

// Replaces Entite's content with the last row of the chain that starts at its IdDsn. False, with
// Entite unchanged, when nothing replaces that DSN.
bool TGestionDSD::GetEntDerniereDSNLiee(const QString& CodeDossier, TEntDSD& Entite)
{
    std::unique_ptr<TQELQuery> liens;
    const int dernier = DerniereLiee(CodeDossier, Entite.IdDsn, liens);
    if (dernier == 0)
        return false;
    // DerniereLiee has read the query to its end, so it is rewound and walked again to stand on
    // the chosen row before loading.
    for (liens->First(); !liens->Eof(); liens->Next())
        if (liens->FieldByName(QStringLiteral("DSD_ID"))->AsInteger() == dernier) {
            Entite.ChargerPropsDepuisEnreg(liens.get());
            break;
        }
    return true;
}

// Returns the DSD_ID of the new row. E.Id is ignored and not updated, since E is constant. It must
// be called outside a transaction block, so the methods that create rows cannot be wrapped in one.
int TGestionDSD::Inserer(const QString& CodeDossier, const TEntDSD& E, bool Bloquer)
{
    // The new row's id comes back only outside a transaction block: the
    // lock is checked just before.
    TVerrouRestauration::VerifierSansTransaction(BaseDossier(CodeDossier).Base());
    return BaseDossier(CodeDossier)
        .ExecuterSQLInsertParametre(
            QStringLiteral("insert into donnees_zovivivazud_dsn (ETAB_ID, CTT_ID, EVTS_ID, DSN_ID, DSD_I_ETAT, "
                           "DSD_PERIODE, DSD_NATURE, DSD_CHAMP, DSD_TYPE, DSN_LIEE_ID, DSD_MEMO_COMMENTAIRE, "
                           "DSD_DEPOT, DSD_B_VISUALISEE, DSD_B_BLOQUER_CALCUL, DSD_EVT_DECLENCHEUR, "
                           "DSD_DERNIER_SIRET_CONNU) values (:ETAB, :CTT, :EVT, :DSN, :ETAT, :PERIODE, :NATURE, "
                           ":CHAMP, :TYPE, :LIEE, :COMMENTAIRE, :DEPOT, :VUE, :BLOQUER, :EVTDECL, :SIRET)"),
            ParamsLigne(E, Bloquer)
                << TParametresSQL{{QStringLiteral("EVTDECL"), E.CodeEvtDecl()},
                                  {QStringLiteral("SIRET"), E.DernierSiretConnu}});
}

void TGestionDSD::MettreAJour(const QString& CodeDossier, const TEntDSD& E, bool Bloquer)
{
    // The triggering event and the last known SIRET stay as first written.
    Ecrire(CodeDossier, [&] {
        // Every listed column is overwritten from E, the state and comment included. E should
        // therefore have just been loaded, or a change made meanwhile by someone else would be
        // replaced by its older values.
        BaseDossier(CodeDossier)
            .ExecuterSQLParametre(
                QStringLiteral("update donnees_zovivivazud_dsn set ETAB_ID = :ETAB, CTT_ID = :CTT, EVTS_ID = :EVT, "
                               "DSN_ID = :DSN, DSD_I_ETAT = :ETAT, DSD_PERIODE = :PERIODE, DSD_NATURE = :NATURE, "
                               "DSD_CHAMP = :CHAMP, DSD_TYPE = :TYPE, DSN_LIEE_ID = :LIEE, DSD_MEMO_COMMENTAIRE = "
                               ":COMMENTAIRE, DSD_B_VISUALISEE = :VUE, DSD_B_BLOQUER_CALCUL = :BLOQUER, DSD_DEPOT = "
                               ":DEPOT where DSD_ID = :ID"),
                ParamsLigne(E, Bloquer) << TParametresSQL{{QStringLiteral("ID"), E.Id}});
    });
}

// Makes sure a row waiting for calculation exists for the key, and returns it. There are three
// cases: no row, so one is inserted from the arguments; a row without a DSN, updated in place; a
// row with a DSN, left alone while a new one replacing it is inserted. It never returns null: a
// failed insert throws.
std::unique_ptr<TEntDSD> TGestionDSD::AjouterOuMettreAJourEnreg(const QString& CodeDossier, const QString& Periode,
                                                                int IdEtab, int IdCtt, int IdEvt, TDsdNature Nature,
                                                                TEntDSD::TDsdChamp Champ, TEntDSD::TDsdType TypeDsn,
                                                                TEntDSD::TDsdPointDepot PointDepot, bool Bloquer,
                                                                TEntDSD::TDsdEvtDecl EvtDecl,
                                                                const QString& DernierSiret)
{
    auto e = std::make_unique<TEntDSD>(IdEtab, IdCtt, IdEvt, Periode, Nature, Champ, TypeDsn, PointDepot, EvtDecl,
                                       DernierSiret, 0);
    // An existing row keeps its own type, deposit point, event and SIRET.
    ChargerDerniere(CodeDossier, *e);
    e->Etat = dsdeCalculDemande;
    // Row 12 with DSN 340 and type dsdtNormale gives a new row of type dsdtAnnuleEtRemplace,
    // linked to 340 and with no DSN of its own. If asked again before that DSN exists, the lookup
    // skips row 12, now replaced, finds the new row and updates it instead of adding a third.
    if (e->IdDsn > 0) {
        // The DSN exists: a new row replaces it, the old one stays.
        e->Id = 0;
        // The type must be derived from the loaded row's type, and the link taken from IdDsn,
        // before IdDsn is reset on the next lines.
        e->TypeDsn = TypeRemplacant(e->TypeDsn);
        e->IdDsnLiee = e->IdDsn;
        e->IdDsn = 0;
        e->Commentaire.clear();
        e->Visualisee = false;
    }
    // A non-zero Id at this point means a loaded row that has no DSN yet, since the branch above
    // clears Id for the others.
    if (e->Id != 0) {
        MettreAJour(CodeDossier, *e, Bloquer);
        return e;
    }
    // The new row is the one the engine made for this insert.
    const int id = Inserer(CodeDossier, *e, Bloquer);
    std::unique_ptr<TEntDSD> nouvelle = id > 0 ? GetEnt(CodeDossier, id) : nullptr;
    if (!nouvelle)
        throw EQELException(Source("AjouterOuMettreAJourEnreg"), QStringLiteral("Echec d'ajout de l'enregistrement "));
    return nouvelle;
}

// Creates or renews an establishment's monthly rows: one complete DSN when a single regime
// applies, two partial ones when both do. True means the calculations were requested. False means
// either that no regime could be determined, and nothing was written, or that DsdBloquer stopped
// the process after the rows were written.
bool TGestionDSD::CreerDSNMensuelle(const QString& CodeDossier, int IdEtablissement, const QString& Periode,
                                    int IdAdresse, bool DsdBloquer, bool DsnNeant)
{
    TQELPaieDossier& base = BaseDossier(CodeDossier);
    bool agricole = false, general = false;
    auto regimes =
        base.CreerQuery(QStringLiteral("SELECT DISTINCT CTT_RISQUE_REGIME_MAL FROM contrat where ETAB_ID = :ETAB"),
                        {{QStringLiteral("ETAB"), IdEtablissement}});
    // One contract is enough to set a flag. The values "300" and "200" together set both and lead
    // to two partial DSNs; any value other than "300", an empty one included, counts as general.
    for (regimes->First(); !regimes->Eof(); regimes->Next()) {
        if (regimes->FieldByName(QStringLiteral("CTT_RISQUE_REGIME_MAL"))->AsString() == u"300")
            agricole = true;
        else
            general = true;
    }
    // Used only when the establishment has no contract at all. Contracts, when present, decide
    // alone, whatever the memberships say.
    if (regimes->IsEmpty()) {
        // Without contracts, the bodies of its memberships tell.
        auto organismes = base.CreerQuery(QStringLiteral("SELECT ORG_ID FROM ADHESION A LEFT JOIN ADHESION_ETAB AE ON "
                                                         "A.ADH_ID = AE.ADH_ID WHERE AE.ETAB_ID = :ETAB"),
                                          {{QStringLiteral("ETAB"), IdEtablissement}});
        for (organismes->First(); !organismes->Eof(); organismes->Next()) {
            const TParametresSQL org{
                {QStringLiteral("ORG"), organismes->FieldByName(QStringLiteral("ORG_ID"))->AsInteger()}};
            const QString sql = QStringLiteral("SELECT ORG_TYPE FROM ORGANISME WHERE ORG_ID = :ORG");
            auto type = base.CreerQuery(sql, org);
            // A body unknown to the client's base is looked for in the CPaie base, when that one
            // is available.
            if (type->IsEmpty() && ObtenirServeurQELPaie().BaseCPaieQEL())
                type = ObtenirServeurQELPaie().BaseCPaieQEL()->CreerQuery(sql, org);
            // A body found in neither base is skipped rather than treated as an error; it simply
            // tells nothing about the regime.
            if (type->RecordCount() != 1)
                continue;
            const QString t = type->FieldByName(QStringLiteral("ORG_TYPE"))->AsString();
            // Accumulates over the bodies: types "12" and "14" each set their own flag, and other
            // types leave both unchanged.
            agricole = agricole || t == u"12";
            general = general || t == u"14";
        }
    }
    if (!agricole && !general)
        return false;

    // Applies to new rows only. A row already present for the key keeps its type, or takes the
    // replacing form of it, even if DsnNeant differs this time.
    const TEntDSD::TDsdType typeDsn = DsnNeant ? TEntDSD::dsdtNormaleSansIndiv : TEntDSD::dsdtNormale;
    const auto creer = [&](TEntDSD::TDsdChamp Champ, TEntDSD::TDsdPointDepot Depot) {
        return AjouterOuMettreAJourEnreg(CodeDossier, Periode, IdEtablissement, 0, 0, dsdnMensuelle, Champ, typeDsn,
                                         Depot, DsdBloquer, TEntDSD::dsdevNonDefini, QString());
    };
    std::vector<std::unique_ptr<TEntDSD>> lignes;
    if (agricole && general) {
        lignes.push_back(creer(TEntDSD::dsdcPartielleGene, TEntDSD::dsdpdURSSAF));
        lignes.push_back(creer(TEntDSD::dsdcPartielleAgri, TEntDSD::dsdpdMSA));
    } else {
        // Exactly one flag is set here, as the case of none returned earlier, so agricole alone
        // chooses the deposit point.
        lignes.push_back(creer(TEntDSD::dsdcTotale, agricole ? TEntDSD::dsdpdMSA : TEntDSD::dsdpdURSSAF));
    }
    // The rows are kept, with their blocking flag set, but no calculation is requested and the
    // supervisor is not told. The caller gets false although the rows exist.
    if (DsdBloquer) {
        QelMessageDlg::Afficher(
            QStringLiteral("L'ensemble des établissements doivent être calculés pour calculer l'établissement siège"),
            mtWarning, mbOK);
        return false;
    }
    for (const auto& l : lignes)
        if (!l)
            throw Exception(lignes.size() > 1
                                ? QStringLiteral("Echec de création de l'enregistrement des DSN mensuelles")
                                : QStringLiteral("Echec de création de l'enregistrement de la DSN mensuelle"));
    // The requests start once all the rows exist, so a failure while creating the second partial
    // row leaves no calculation requested for the first.
    for (const auto& l : lignes)
        DemanderCalcul(CodeDossier, IdAdresse, l->Id);
    return true;
}

// The event id is 0 and the row is not blocked. TypeDsn and the URSSAF deposit point count only if
// the row is new; an existing one keeps its own.
void TGestionDSD::CreerDSNFinContrat(const QString& CodeDossier, int IdEtablissement, int IdContrat,
                                     const QString& Periode, int IdAdresse, TEntDSD::TDsdType TypeDsn)
{
    auto e = AjouterOuMettreAJourEnreg(CodeDossier, Periode, IdEtablissement, IdContrat, 0, dsdnFinContratUnique,
                                       TEntDSD::dsdcTotale, TypeDsn, TEntDSD::dsdpdURSSAF, false,
                                       TEntDSD::dsdevNonDefini, QString());
    if (!e)
        throw Exception(QStringLiteral("Echec de création de l'enregistrement de la DSN fin de contrat"));
    DemanderCalcul(CodeDossier, IdAdresse, e->Id);
}

// Inserts a cancelling row with the same key, deposit point, event and SIRET as A. It calls
// Inserer directly, without looking for an existing row, so each call adds one. The calculation is
// requested only when A comes from a stored row, that is when its Id is not 0.
void TGestionDSD::CreerDSNAmorcageAnnule(const QString& CodeDossier, int IdAdresse, const TEntDSD& A)
{
    const TEntDSD annule(A.IdEtab, A.IdCtt, A.IdEvt, A.PeriodeDsn, A.NatureDsn, A.ChampDsn, TEntDSD::dsdtAnnule,
                         A.PointDepot, A.EvtDecl, A.DernierSiretConnu, A.IdDsn);
    const int id = Inserer(CodeDossier, annule, false);
    if (A.Id != 0)
        DemanderCalcul(CodeDossier, IdAdresse, id);
}

// True when an end-of-contract DSN may be created without the user asking. An end reason is
// required, and any exclusion reason rules it out.
bool TGestionDSD::VerifierFCTUEnAuto(const QString& CttModaliteFin, const QString& CttNatureContrat,
                                     const QString& CttMotifFin, const QString& CttMotifExclusionDsn)
{
    static const QStringList NaturesExclues = {
        QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("29"), QStringLiteral("32"), QStringLiteral("50"),
        QStringLiteral("70"), QStringLiteral("80"), QStringLiteral("81"), QStringLiteral("89"), QStringLiteral("90"),
        QStringLiteral("91"), QStringLiteral("92"), QStringLiteral("93")};
    // Nature "03" is refused only together with end reason "032"; with another reason it passes.
    // For example, modality "02", nature "01", reason "011" and no exclusion give true, while the
    // same contract with modality "01" or an empty reason gives false.
    return CttModaliteFin != u"01" && !(CttNatureContrat == u"03" && CttMotifFin == u"032") && !CttMotifFin.isEmpty()
        && !NaturesExclues.contains(CttNatureContrat) && CttMotifExclusionDsn.isEmpty();
}

// "for update" holds the row until the transaction ends, so this is to be called inside an Ecrire
// callback. Outside one, the lock would not cover the write that follows. The query may be empty,
// and callers must test it.
std::unique_ptr<TQELQuery> TGestionDSD::LireVerrouillee(const QString& CodeDossier, int Id)
{
    return BaseDossier(CodeDossier)
        .CreerQuery(QStringLiteral("select * from donnees_zovivivazud_dsn where DSD_ID = :ID for update"),
                    {{QStringLiteral("ID"), Id}});
}

// Common part of DemanderCalcul and Valider: sets the state in the client's base, then raises the
// flag named Drapeau in the supervisor's base for the row's period. A missing row is ignored
// without error. Drapeau is joined into the SQL as a column name, so it must remain a literal of
// this code.
void TGestionDSD::Demander(const QString& CodeDossier, int AdrId, int Id, TDsdEtat Etat, const char* Drapeau)
{
    // The state alone is written, from the row read under its lock: a
    // controller result written at the same time waits, then keeps it.
    QString periode;
    bool trouvee = false;
    Ecrire(CodeDossier, [&] {
        auto q = LireVerrouillee(CodeDossier, Id);
        // Assigned on every run of the callback, so a repeated attempt does not keep the answer of
        // the previous one.
        trouvee = !q->IsEmpty();
        if (!trouvee)
            return;
        periode = q->FieldByName(QStringLiteral("DSD_PERIODE"))->AsString();
        const int etat = q->FieldByName(QStringLiteral("DSD_I_ETAT"))->AsInteger();
        // A validation is for a calculated DSN: another collaborator may
        // have validated it, or asked for its calculation, meanwhile.
        if (Etat == dsdeValidee && etat != dsdeCalculee && etat != dsdeControleeErreurs && etat != dsdeControleeAverts)
            throw EQELException(Source("Valider"), MessageDsnModifiee);
        BaseDossier(CodeDossier)
            .ExecuterSQLParametre(
                QStringLiteral("update donnees_zovivivazud_dsn set DSD_I_ETAT = :ETAT where DSD_ID = :ID"),
                {{QStringLiteral("ETAT"), static_cast<int>(Etat)}, {QStringLiteral("ID"), Id}});
    });
    if (!trouvee)
        return;
    // Done after the client's transaction, in another base, so the flag is not raised if the state
    // change throws. The two writes are not atomic: if this one fails, the new state stays in the
    // client's base.
    Superviseur().ExecuterSQLParametre(QStringLiteral("update AVANCEMENT_DOSSIER set ") + QLatin1String(Drapeau)
                                           + QStringLiteral(" = true where ADR_ID = :ADR and AD_PERIODE = :PERIODE"),
                                       {{QStringLiteral("ADR"), AdrId}, {QStringLiteral("PERIODE"), periode}});
}

// Accepted from any current state, a validated one included; only validation checks the state it
// starts from.
void TGestionDSD::DemanderCalcul(const QString& CodeDossier, int AdrId, int Id)
{
    Demander(CodeDossier, AdrId, Id, dsdeCalculDemande, "AD_DSN_A_CALCULER");
}

void TGestionDSD::Valider(const QString& CodeDossier, int AdrId, int Id)
{
    Demander(CodeDossier, AdrId, Id, dsdeValidee, "AD_DSN_A_GENERER");
}

// A row in any state other than validated is left alone without error, whereas a missing row
// throws. The state returns to dsdeCalculee even if the DSN was validated from a controlled state;
// the controller's lines remain in the comment.
void TGestionDSD::AnnulerValidation(const QString& CodeDossier, int Id)
{
    Ecrire(CodeDossier, [&] {
        auto q = LireVerrouillee(CodeDossier, Id);
        if (q->IsEmpty())
            Introuvable("AnnulerValidation");
        if (q->FieldByName(QStringLiteral("DSD_I_ETAT"))->AsInteger() != dsdeValidee)
            return;
        BaseDossier(CodeDossier)
            .ExecuterSQLParametre(
                QStringLiteral("update donnees_zovivivazud_dsn set DSD_I_ETAT = :ETAT, "
                               "DSD_B_BLOQUER_CALCUL = 0 where DSD_ID = :ID"),
                {{QStringLiteral("ETAT"), static_cast<int>(dsdeCalculee)}, {QStringLiteral("ID"), Id}});
    });
}

// Writes the state as given, with no check of the current one and no flag for the supervisor. Use
// DemanderCalcul or Valider when those are needed.
void TGestionDSD::SetEtatDSN(const QString& CodeDossier, int Id, int Etat)
{
    Ecrire(CodeDossier, [&] {
        BaseDossier(CodeDossier)
            .ExecuterSQLParametre(
                QStringLiteral("update donnees_zovivivazud_dsn set DSD_I_ETAT = :ETAT where DSD_ID = :ID"),
                {{QStringLiteral("ETAT"), Etat}, {QStringLiteral("ID"), Id}});
    });
}

// False as well when the row is missing or has no DSN yet, whatever its flag holds.
bool TGestionDSD::EstVisualisee(const QString& CodeDossier, int Id)
{
    return !BaseDossier(CodeDossier)
                .CreerQuery(QStringLiteral("select DSN_ID, DSD_B_VISUALISEE from donnees_zovivivazud_dsn where DSD_ID "
                                           "= :ID and DSN_ID <> 0 and DSD_B_VISUALISEE <> 0"),
                            {{QStringLiteral("ID"), Id}})
                ->IsEmpty();
}

// Writes -1, the same form as Booleen. The mark belongs to this row: a row that later replaces its
// DSN starts unviewed.
void TGestionDSD::MarquerVisualisee(const QString& CodeDossier, int Id)
{
    Ecrire(CodeDossier, [&] {
        BaseDossier(CodeDossier)
            .ExecuterSQLParametre(
                QStringLiteral("update donnees_zovivivazud_dsn set DSD_B_VISUALISEE = -1 where DSD_ID = :ID"),
                {{QStringLiteral("ID"), Id}});
    });
}

// Stores the controller's counts on the row and clears its calculation block. Throws when the row
// no longer exists.
void TGestionDSD::MettreAJourResultatCtrl(const QString& CodeDossier, int Id, qint64 NbErreurs, qint64 NbAverts)
{
    // The comment and the state only, computed from the row read under its
    // lock: a validation written at the same time is kept.
    Ecrire(CodeDossier, [&] {
        auto q = LireVerrouillee(CodeDossier, Id);
        if (q->IsEmpty())
            Introuvable("MettreAJourResultatCtrl");
        TEntDSD e(q.get());
        q.reset();
        AppliquerResultatCtrl(e, NbErreurs, NbAverts);
        BaseDossier(CodeDossier)
            .ExecuterSQLParametre(QStringLiteral("update donnees_zovivivazud_dsn set DSD_MEMO_COMMENTAIRE = "
                                                 ":COMMENTAIRE, DSD_I_ETAT = :ETAT, DSD_B_BLOQUER_CALCUL = 0 where "
                                                 "DSD_ID = :ID"),
                                  {{QStringLiteral("COMMENTAIRE"), e.Commentaire},
                                   {QStringLiteral("ETAT"), static_cast<int>(e.Etat)},
                                   {QStringLiteral("ID"), Id}});
    });
}

// Works on the object alone and writes nothing to the base. With 2 errors, 1 warning and the
// comment "Vu", the result is the error line, the warning line and "Vu", joined by CR LF. With 0
// and 0, no result line is added and an earlier result disappears, along with a payments summary
// that followed it.
void TGestionDSD::AppliquerResultatCtrl(TEntDSD& Entite, qint64 NbErreurs, qint64 NbAverts)
{
    TEntDSD* e = &Entite;
    // A comment that opens with an earlier result is replaced whole; any
    // other is kept as typed, its own line ends included.
    const QString reste = e->Commentaire.startsWith(LigneCtrl) ? QString() : e->Commentaire;
    QStringList lignes;
    if (NbErreurs != 0)
        lignes << LigneCtrl + QString::number(NbErreurs) + QStringLiteral(" erreur(s)");
    if (NbAverts != 0)
        lignes << LigneCtrl + QString::number(NbAverts) + QStringLiteral(" avertissement(s) non bloquant(s)");
    if (!reste.isEmpty())
        lignes << reste;
    e->Commentaire = lignes.join(FinLigne);
    // Only a calculated or controlled DSN changes state; a validated one, or one waiting for
    // calculation, keeps its own. Errors take precedence over warnings, and without either a
    // controlled DSN goes back to dsdeCalculee.
    if (e->Etat == dsdeCalculee || e->Etat == dsdeControleeErreurs || e->Etat == dsdeControleeAverts)
        e->Etat = NbErreurs != 0 ? dsdeControleeErreurs : NbAverts != 0 ? dsdeControleeAverts : dsdeCalculee;
}

void TGestionDSD::AjouterSyntheseVersementsOPS(const QString& CodeDossier, int Id)
{
    auto e = GetEnt(CodeDossier, Id);
    if (!e)
        Introuvable("AjouterSyntheseVersementsOPS");
    AjouterSyntheseVersementsOPS(CodeDossier, *e);
}

// Adds one line per declaration body with the payments of the DSN's period, and brings Entite's
// comment in line with the stored one. When no payment matches, neither the row nor Entite
// changes.
void TGestionDSD::AjouterSyntheseVersementsOPS(const QString& CodeDossier, TEntDSD& Entite)
{
    TEntDSD* e = &Entite;
    if (e->Commentaire.contains(EnteteSynthese, Qt::CaseInsensitive))
        return;
    // The payments of the DSN's own period, whichever period is open.
    const QString p = e->PeriodeDsn;
    // A payment counts if its own period overlaps the month or if it was paid within it. For
    // period "202403" the bounds are "20240301" and "20240331".
    auto q =
        ObtenirServeurQELPaie()
            .GetDossierDsn(CodeDossier)
            ->CreerQuery(
                QStringLiteral(
                    "SELECT DECLARATION_CAISSE.DC_LIBELLE, SUM(VERSEMENT_OPS.VO_R_MONTANT_SAISI) AS MONTANT_SAISI, "
                    "SUM(VERSEMENT_OPS.VO_R_MONTANT_CALC) AS MONTANT_CALC FROM VERSEMENT_OPS LEFT JOIN "
                    "DECLARATION_CAISSE ON VERSEMENT_OPS.DC_ID = DECLARATION_CAISSE.DC_ID WHERE ((VO_DATE_DEB <= "
                    ":FIN) AND (VO_DATE_FIN >= :DEBUT)) OR ((VO_DATE_PAIMENT <= :FIN) AND (VO_DATE_PAIMENT >= "
                    ":DEBUT)) GROUP BY VERSEMENT_OPS.DC_ID ORDER BY VERSEMENT_OPS.DC_ID"),
                {{QStringLiteral("DEBUT"), QString(p + QStringLiteral("01"))},
                 {QStringLiteral("FIN"), QString(p + QStringLiteral("31"))}});
    if (q->IsEmpty())
        return;
    QString texte = EnteteSynthese;
    for (q->First(); !q->Eof(); q->Next()) {
        const double saisi = q->FieldByName(QStringLiteral("MONTANT_SAISI"))->AsFloat();
        const double calcule = q->FieldByName(QStringLiteral("MONTANT_CALC"))->AsFloat();
        // Bodies with nothing entered and nothing calculated get no line. Otherwise the entered
        // total wins when it is not 0: entered 140 and calculated 150 shows 140, entered 0 and
        // calculated 150 shows 150.
        if (saisi == 0 && calcule == 0)
            continue;
        const QString libelle = q->FieldByName(QStringLiteral("DC_LIBELLE"))->AsString();
        texte += FinLigne
            + Format(QStringLiteral("%s : %m"), TVarRecs{TVarRec(libelle), TVarRec(saisi != 0 ? saisi : calcule)});
    }
    // Appended to the comment as it stands under the row's lock, the
    // comment alone written: a controller result or a validation written
    // meanwhile is kept.
    Ecrire(CodeDossier, [&] {
        auto l = LireVerrouillee(CodeDossier, e->Id);
        if (l->IsEmpty())
            Introuvable("AjouterSyntheseVersementsOPS");
        QString commentaire = l->FieldByName(QStringLiteral("DSD_MEMO_COMMENTAIRE"))->AsString();
        l.reset();
        // The earlier test looked at the caller's copy, which may be out of date. If the summary
        // was stored meanwhile, it is taken over as it is rather than added twice.
        if (commentaire.contains(EnteteSynthese, Qt::CaseInsensitive)) {
            e->Commentaire = commentaire;
            return;
        }
        // The line end is added only after existing text, so a blank comment does not push the
        // summary down a line.
        commentaire += (Trim(commentaire).isEmpty() ? QString() : FinLigne) + texte;
        BaseDossier(CodeDossier)
            .ExecuterSQLParametre(QStringLiteral("update donnees_zovivivazud_dsn set DSD_MEMO_COMMENTAIRE = "
                                                 ":COMMENTAIRE, DSD_B_BLOQUER_CALCUL = 0 where DSD_ID = :ID"),
                                  {{QStringLiteral("COMMENTAIRE"), commentaire}, {QStringLiteral("ID"), e->Id}});
        e->Commentaire = commentaire;
    });
}

// Deletes the row whatever its state, and does not report an id that matches nothing. Rows linked
// to its DSN are not touched.
void TGestionDSD::SupprimerEnregDossier(const QString& CodeDossier, int Id)
{
    Ecrire(CodeDossier, [&] {
        BaseDossier(CodeDossier)
            .ExecuterSQLParametre(QStringLiteral("delete from donnees_zovivivazud_dsn where DSD_ID = :ID"),
                                  {{QStringLiteral("ID"), Id}});
    });
}
