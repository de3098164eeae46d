/*
 * Turns the latest DSN tracking rows of a period into the lines of a grid. Charger refreshes the
 * tables, copies the rows that pass the filter, reads the contracts and employees they name into a
 * cache that lasts for that one load, then builds the lines in order, the label depending on the
 * row's nature. The establishment and event tables are searched by key, so a load moves their
 * current record. The images, hints and facade states are plain mappings from a state number and
 * touch no base.
 */
#include "console/gestion/GrilleDSN.h"

#include "console/gestion/BasesGestion.h"
#include "console/gestion/GestionDSD.h"
#include "dsn/bridge/facade/GestionDsnCom.h"
#include "console/gestion/GrilleSalaries.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "data/tables/QELTable.h"
#include "foundation/runtime/Exception.h"

#include <QHash>
#include <QSet>
#include <QStringList>

using namespace qelgestion;

namespace {

QString Champ(TQELTable& T, const char* Nom)
{
    return T.FieldByName(QLatin1String(Nom))->AsString();
}

int Entier(TQELTable& T, const char* Nom)
{
    return T.FieldByName(QLatin1String(Nom))->AsInteger();
}

bool Trouver(TQELTable* T, int Id)
{
    // A null table finds nothing. On success the table stays on the found record, which the
    // callers then read with Champ, so no other search on the same table may come between the two.
    return T && T->FindKey({Id});
}

// A contract as its rows' labels show it, with its employee's names.
struct TContratGrille
{
    QString Emploi;
    QString Entree;
    QString Sortie;
    int SalId = 0;
};

struct TSalarieGrille
{
    QString Nom;
    QString Prenom;
};

// What one load looks up again and again: the labels of the DSN codes, the
// head establishments' payments, and the contracts and employees the rows
// name, read once.
struct TCacheChargement
{
    // Keyed by CTT_ID, as Salaries is by SAL_ID and Paiements by ETAB_ID. The three label caches
    // are kept apart so that equal codes of different kinds do not share a label.
    QHash<int, TContratGrille> Contrats;
    QHash<int, TSalarieGrille> Salaries;
    QHash<QString, QString> Natures;
    QHash<QString, QString> Types;
    QHash<QString, QString> Champs;
    QHash<int, bool> Paiements;
    // A file whose DSN base is not made yet has no OPS payments to sum.
    bool BaseDsn = false;

    static QString Libelle(QHash<QString, QString>& Cache, const QString& Code, QString (*Lire)(const QString&, int))
    {
        // Lire runs once per code and its result is kept even when empty, so an unknown code is
        // not looked up again for the next row. One cache must be used with one Lire, since the
        // key holds the code alone.
        auto trouve = Cache.constFind(Code);
        if (trouve == Cache.constEnd())
            trouve = Cache.insert(Code, Lire(Code, 3));
        return *trouve;
    }
};

QString IdsSql(const QSet<int>& Ids)
{
    // The ids are integers, so they go into the statement without quoting: 7 and 12 give "7,12",
    // in the set's own order. The callers leave before this on an empty set, because "IN ()" is
    // not valid SQL.
    QStringList textes;
    textes.reserve(Ids.size());
    for (int id : Ids)
        textes << QString::number(id);
    return textes.join(u',');
}

// The rows' contracts, then their employees, in one statement each: a key
// search per row on the view's partially loaded tables would fetch each
// record from the server again after every refresh. A contract or employee
// the file lacks stays out of the cache; without the view's table of
// contracts (or employees) none is found, as before.
void LireContrats(const QString& CodeDossier, const std::vector<TEntDSD>& Entites, const TTablesGrilleDSN& T,
                  TCacheChargement& Cache)
{
    if (!T.Contrats)
        return;
    // Several DSN rows may name the same contract; the set asks for it once.
    QSet<int> ids;
    for (const TEntDSD& e : Entites)
        switch (e.NatureDsn) {
        // These are the natures whose label reads a contract in Ligne. A nature labelled there
        // through LibelleContrat or LibelleEvenement but absent from this list would have no
        // contract in the cache, and its row would raise.
        case dsdnFinContrat:
        case dsdnFinContratUnique:
        case dsdnAmorcage:
        case dsdnArretTravail:
        case dsdnRepriseTravail: ids.insert(e.IdCtt); break;
        default: break;
        }
    if (ids.isEmpty())
        return;
    auto q = BaseDossier(CodeDossier)
                 .CreerQuery(QStringLiteral("SELECT CTT_ID, SAL_ID, CTT_LIBELLE_EMPLOI, CTT_DATE_ENTREE, "
                                            "CTT_DATE_SORTIE FROM CONTRAT WHERE CTT_ID IN (%1)")
                                 .arg(IdsSql(ids)));
    // The fields are looked up by name once, before the loop; each then gives the value of the
    // query's current row.
    TField* id = q->FieldByName(QStringLiteral("CTT_ID"));
    TField* salarie = q->FieldByName(QStringLiteral("SAL_ID"));
    TField* emploi = q->FieldByName(QStringLiteral("CTT_LIBELLE_EMPLOI"));
    TField* entree = q->FieldByName(QStringLiteral("CTT_DATE_ENTREE"));
    TField* sortie = q->FieldByName(QStringLiteral("CTT_DATE_SORTIE"));
    QSet<int> salaries;
    for (q->First(); !q->Eof(); q->Next()) {
        const TContratGrille c{emploi->AsString(), entree->AsString(), sortie->AsString(), salarie->AsInteger()};
        Cache.Contrats.insert(id->AsInteger(), c);
        salaries.insert(c.SalId);
    }
    if (salaries.isEmpty() || !T.Salaries)
        return;
    auto s = BaseDossier(CodeDossier)
                 .CreerQuery(QStringLiteral("SELECT SAL_ID, SAL_NOM_USAGE, SAL_NOM_NAISSANCE, SAL_PRENOM FROM "
                                            "SALARIE WHERE SAL_ID IN (%1)")
                                 .arg(IdsSql(salaries)));
    TField* sid = s->FieldByName(QStringLiteral("SAL_ID"));
    TField* usage = s->FieldByName(QStringLiteral("SAL_NOM_USAGE"));
    TField* naissance = s->FieldByName(QStringLiteral("SAL_NOM_NAISSANCE"));
    TField* prenom = s->FieldByName(QStringLiteral("SAL_PRENOM"));
    for (s->First(); !s->Eof(); s->Next()) {
        // The usage name, else the birth name.
        QString nom = usage->AsString();
        if (nom.trimmed().isEmpty())
            nom = naissance->AsString();
        Cache.Salaries.insert(sid->AsInteger(), {nom, prenom->AsString()});
    }
}

QString LibelleMensuelle(TEntDSD& E, const TTablesGrilleDSN& T, TCacheChargement& Cache)
{
    // The search comes first because it places the table on the record whose label and code are
    // read below. A label "Siège" with code "E1" gives "Siège (E1) " followed by the label of the
    // row's field code.
    if (!Trouver(T.Etablissements, E.IdEtab))
        throw Exception(QStringLiteral("L'établissement #%1 référencé par la DSN est introuvable").arg(E.IdEtab));
    return Champ(*T.Etablissements, "ETAB_LIBELLE") + QStringLiteral(" (") + Champ(*T.Etablissements, "ETAB_MATRICULE")
        + QStringLiteral(") ")
        + TCacheChargement::Libelle(Cache.Champs, E.CodeChampDsn(), &TEntDSD::ObtenirLibelleChampDepuisCode);
}

const TContratGrille* Contrat(const TCacheChargement& Cache, int Id)
{
    // The pointer leads into the cache and holds only while no contract is inserted. LireContrats
    // fills the cache before the first line is built, and the lines only read it.
    auto trouve = Cache.Contrats.constFind(Id);
    return trouve == Cache.Contrats.constEnd() ? nullptr : &*trouve;
}

const TSalarieGrille* Salarie(const TCacheChargement& Cache, int Id)
{
    auto trouve = Cache.Salaries.constFind(Id);
    return trouve == Cache.Salaries.constEnd() ? nullptr : &*trouve;
}

QString LibelleContrat(TEntDSD& E, const TTablesGrilleDSN& T, const TCacheChargement& Cache)
{
    const TContratGrille* c = Contrat(Cache, E.IdCtt);
    if (!c)
        throw Exception(
            QStringLiteral("Le contrat #%1 référencé par la DSN #%2 est introuvable").arg(E.IdCtt).arg(E.IdDsn));
    // Built before the next two checks because their messages quote it. A contract without an exit
    // date shows nothing after the dash, as DateAffichee gives an empty text for a blank date.
    const QString contrat =
        QStringLiteral("%1 (%2 - %3)")
            .arg(c->Emploi, TGrilleSalaries::DateAffichee(c->Entree), TGrilleSalaries::DateAffichee(c->Sortie));
    // The establishment is searched only to prove that it exists; none of its fields enter this
    // label.
    if (!Trouver(T.Etablissements, E.IdEtab))
        throw Exception(QStringLiteral("L'établissement #%1 référencé par le contrat \"%2\" est introuvable")
                            .arg(E.IdEtab)
                            .arg(contrat));
    const TSalarieGrille* s = Salarie(Cache, c->SalId);
    if (!s)
        throw Exception(QStringLiteral("Le salarié #%1 référencé pour le contrat \"%2\" est introuvable")
                            .arg(c->SalId)
                            .arg(contrat));
    return QStringLiteral("%1 / %2 %3").arg(contrat, s->Nom, s->Prenom);
}

QString LibelleEvenement(TEntDSD& E, const TTablesGrilleDSN& T, const TCacheChargement& Cache)
{
    // A missing event does not raise: this text takes the place of the dates in the label. A
    // missing contract, establishment or employee does raise below.
    QString date = QStringLiteral("événement introuvable");
    if (Trouver(T.Evenements, E.IdEvt)) {
        const QString dernier = TGrilleSalaries::DateAffichee(Champ(*T.Evenements, "EVTS_DATE_DERNIER_JOUR_TRAVAIL"));
        date = QStringLiteral("%1 - %2").arg(dernier.isEmpty() ? QStringLiteral("date non renseignée") : dernier,
                                             TGrilleSalaries::DateAffichee(Champ(*T.Evenements, "EVTS_DATE_FIN")));
    }
    const TContratGrille* c = Contrat(Cache, E.IdCtt);
    if (!c)
        throw Exception(QStringLiteral("Le contrat #%1 référencé par l'événement du \"%2\" est introuvable")
                            .arg(E.IdCtt)
                            .arg(date));
    if (!Trouver(T.Etablissements, E.IdEtab))
        throw Exception(QStringLiteral("L'établissement #%1 référencé par le contrat \"%2 (%3 - %4)\" est introuvable")
                            .arg(E.IdEtab)
                            .arg(c->Emploi, c->Entree, c->Sortie));
    const TSalarieGrille* s = Salarie(Cache, c->SalId);
    if (!s)
        throw Exception(QStringLiteral("Le salarié #%1 référencé pour le contrat \"%2 (%3 - %4)\" est introuvable")
                            .arg(c->SalId)
                            .arg(c->Emploi, c->Entree, c->Sortie));
    // The three texts go in through one arg call, so a percent sign followed by a digit inside a
    // name is not taken for a placeholder, as it could be with chained calls.
    return QStringLiteral("%1 %2 (%3)").arg(s->Nom, s->Prenom, date);
}

// The head establishment reports payments. Read on the row's own
// establishment, whatever its nature.
bool PaiementsSiege(const QString& CodeDossier, const TEntDSD& E, const TTablesGrilleDSN& T, TCacheChargement& Cache)
{
    // The answer is kept per establishment, negative ones included, so ten rows on one
    // establishment cost at most one count.
    auto trouve = Cache.Paiements.constFind(E.IdEtab);
    if (trouve != Cache.Paiements.constEnd())
        return *trouve;
    bool paiements = false;
    // An establishment that is not found counts as having no payments, without an exception,
    // because rows whose nature builds no label also come here. The count is run for a head
    // establishment only.
    if (Trouver(T.Etablissements, E.IdEtab)
        && T.Etablissements->FieldByName(QStringLiteral("ETAB_B_ENTREPRISE"))->AsBoolean()) {
        auto q = BaseDossier(CodeDossier)
                     .CreerQuery(QStringLiteral("SELECT COUNT(IP_I_REMONTEE_DSN) AS NB_REMONTEE FROM INFO_PAIEMENT "
                                                "WHERE IP_I_REMONTEE_DSN = 1 AND ETAB_ID = :ETAB"),
                                 {{QStringLiteral("ETAB"), E.IdEtab}});
        paiements = q->FieldByName(QStringLiteral("NB_REMONTEE"))->AsInteger() > 0;
    }
    Cache.Paiements.insert(E.IdEtab, paiements);
    return paiements;
}

bool BaseDsnExiste(const QString& CodeDossier)
{
    // Asked of information_schema through the payroll base's connection, so the answer does not
    // require opening the DSN base itself.
    return !BaseDossier(CodeDossier)
                .CreerQuery(
                    QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :S"),
                    {{QStringLiteral("S"), ObtenirServeurQELPaie().GetSchemaDsn(CodeDossier)}})
                ->IsEmpty();
}

TLigneGrilleDSN Ligne(const QString& CodeDossier, const QString& Periode, int AdrId, TEntDSD& E,
                      const TTablesGrilleDSN& T, TCacheChargement& Cache)
{
    TLigneGrilleDSN l;
    QString informations;
    switch (E.NatureDsn) {
    case dsdnMensuelle: l.LibEtabSalCtt = LibelleMensuelle(E, T, Cache); break;
    case dsdnFinContrat:
    case dsdnFinContratUnique:
    case dsdnAmorcage: l.LibEtabSalCtt = LibelleContrat(E, T, Cache); break;
    case dsdnArretTravail:
    case dsdnRepriseTravail:
        l.LibEtabSalCtt = LibelleEvenement(E, T, Cache);
        // The comparison is skipped while the state is undefined or a calculation is requested.
        // The facade gets the events table just after LibelleEvenement searched it for this row's
        // event; keep the label call first.
        if (E.Etat != dsdeNonDefini && E.Etat != dsdeCalculDemande
            && !TGestionDsnCom::GetInstance().VerifierSiDsnAtCorrect(
                T.Evenements, AdrId, E.IdDsn, ObtenirServeurQELPaie().GetSchemaDsn(CodeDossier), CodeDossier, Periode))
            informations = QStringLiteral("\r\nDes éléments diffèrent entre la déclaration évènementielle arrêt de "
                                          "travail de la DSN et l'évènement dossier. Veuillez recalculer la DSN ou "
                                          "effectuer une A/R.");
        break;
    default: break;
    }
    // The test relies on the numeric order of the states. E is handed over before its fields are
    // copied below, so whatever the call changes in it reaches the line; moving it after those
    // reads would lose that.
    if (E.Etat >= dsdeCalculee && Cache.BaseDsn)
        TGestionDSD::AjouterSyntheseVersementsOPS(CodeDossier, E);
    l.Id = E.Id;
    l.Etat = E.Etat;
    l.DsnId = E.IdDsn;
    l.EtabId = E.IdEtab;
    l.CttId = E.IdCtt;
    l.EvtsId = E.IdEvt;
    l.Nature = E.NatureDsn;
    l.LibNature = TCacheChargement::Libelle(Cache.Natures, E.CodeNatureDsn(), &TEntDSD::ObtenirLibelleNatureDepuisCode)
        + QStringLiteral(" | ")
        + TCacheChargement::Libelle(Cache.Types, E.CodeTypeDsn(), &TEntDSD::ObtenirLibelleTypeDepuisCode);
    l.Informations = E.Commentaire + informations;
    l.Champ = E.CodeChampDsn();
    l.Type = E.CodeTypeDsn();
    l.Visualisee = E.IdDsn != 0 && E.Visualisee;
    l.PaiementsSiege = PaiementsSiege(CodeDossier, E, T, Cache);
    return l;
}

} // namespace

bool TFiltreGrilleDSN::Retient(int EtabId, TDsdNature Nature) const
{
    // The establishment decides first: with 3 chosen, a row of establishment 5 is dropped even if
    // the box of its nature is ticked. Both end-of-contract natures share one box, as do work
    // stoppage and return to work.
    if (Etablissement != -1 && EtabId != Etablissement)
        return false;
    switch (Nature) {
    case dsdnMensuelle: return Mensuelle;
    case dsdnFinContrat:
    case dsdnFinContratUnique: return FinContratUnique;
    case dsdnArretTravail:
    case dsdnRepriseTravail: return ArretReprise;
    case dsdnAmorcage: return Amorcage;
    default: return true;
    }
}

QString TGrilleDSN::NomImage(int Image)
{
    switch (Image) {
    case ImgDsn: return QStringLiteral("Paie\\DSN");
    case ImgDsnCreee: return QStringLiteral("Paie\\DSN_creee");
    case ImgDsnVisualisee: return QStringLiteral("Paie\\DSN_visualisee");
    case ImgInfobulle: return QStringLiteral("Infobulle");
    // Numbers without a name here, such as ImgErreur or ImgValide, are resolved by the employees'
    // grid, so both grids must give them the same meaning.
    default: return TGrilleSalaries::NomImage(Image);
    }
}

int TGrilleDSN::ImageCalcul(int Etat, bool Visualisee)
{
    // Whether the DSN was seen changes the image of dsdeCalculee alone. From validation on, this
    // image no longer follows the sending: dsdeRefusee gives ImgValide here and ImgErreur in
    // ImageStatut.
    switch (Etat) {
    case dsdeCalculDemande: return ImgEnAttente;
    case dsdeErreurCalcul: return ImgErreur;
    case dsdeCalculee: return Visualisee ? ImgDsnVisualisee : ImgDsnCreee;
    case dsdeControleeErreurs:
    case dsdeControleeAverts:
    case dsdeGeneree80: return ImgErreur;
    case dsdeValidee:
    case dsdeGenerationEnCours:
    case dsdeGeneree:
    case dsdeRefusee:
    case dsdeAcceptee: return ImgValide;
    default: return -1;
    }
}

QString TGrilleDSN::BulleCalcul(int Etat, bool Visualisee)
{
    // The cases that break receive the "not seen" suffix at the end, those that return do not. An
    // unopened dsdeCalculee gives "Calculée (non visualisée)", while dsdeErreurCalcul gives the
    // same text either way.
    QString bulle;
    switch (Etat) {
    case dsdeCalculDemande: return QStringLiteral("En attente de calcul");
    case dsdeErreurCalcul: return QStringLiteral("Erreur de calcul");
    case dsdeCalculee: bulle = QStringLiteral("Calculée"); break;
    case dsdeControleeErreurs: bulle = QStringLiteral("Calculée et contrôlée avec erreur(s)"); break;
    case dsdeControleeAverts: bulle = QStringLiteral("Calculée et contrôlée avec avertissment(s)"); break;
    case dsdeGenerationEnCours: return QStringLiteral("En cours de génération");
    case dsdeValidee:
    case dsdeGeneree80:
    case dsdeGeneree:
    case dsdeRefusee:
    case dsdeAcceptee: return QStringLiteral("Validée");
    default: return {};
    }
    return Visualisee ? bulle : bulle + QStringLiteral(" (non visualisée)");
}

int TGrilleDSN::ImageStatut(int Etat)
{
    // The sending image starts at validation; a state that is only calculated or controlled gives
    // -1, hence no image.
    switch (Etat) {
    case dsdeValidee:
    case dsdeGenerationEnCours: return ImgSablier;
    case dsdeGeneree: return ImgEnAttente;
    case dsdeRefusee: return ImgErreur;
    case dsdeAcceptee: return ImgValide;
    default: return -1;
    }
}

QString TGrilleDSN::BulleStatut(int Etat)
{
    // The same states are handled as in ImageStatut, so that an image comes with its hint. A state
    // added to one belongs in the other too.
    switch (Etat) {
    case dsdeValidee:
    case dsdeGenerationEnCours: return QStringLiteral("Validée, en cours de génération");
    case dsdeGeneree: return QStringLiteral("Générée, en attente de statut (acceptée ou refusée)");
    case dsdeRefusee: return QStringLiteral("DSN refusée");
    case dsdeAcceptee: return QStringLiteral("DSN acceptée");
    default: return {};
    }
}

int TGrilleDSN::EtatFacade(int Etat)
{
    // A state without a case of its own is passed as 10: dsdeCalculee gives 10, dsdeAcceptee 40.
    switch (Etat) {
    case dsdeValidee: return 15;
    case dsdeGeneree: return 20;
    case dsdeRefusee: return 30;
    case dsdeAcceptee: return 40;
    default: return 10;
    }
}

void TGrilleDSN::Charger(const QString& CodeDossier, const QString& Periode, int AdrId, const TFiltreGrilleDSN& Filtre,
                         const TTablesGrilleDSN& Tables, std::vector<TLigneGrilleDSN>& Lignes)
{
    // A null table is skipped here; a label that needs it then raises as if the record were
    // missing.
    for (TQELTable* t : {Tables.Etablissements, Tables.Evenements})
        if (t)
            t->RafraichirDepuisBase();
    // The rows read first: the lookups below move the tables, not this one.
    std::vector<TEntDSD> entites;
    {
        auto q = TGestionDSD::GetEnregsDernieresDSNs(CodeDossier, Periode, -1, -1, -1, dsdnNonDefini,
                                                     TEntDSD::dsdcNonDefini, TEntDSD::dsdtNonDefini);
        // Establishment and nature are read straight from the query and tested before the entity
        // is built, so a rejected row costs no TEntDSD. The enclosing block ends the query before
        // the lookups begin.
        for (q->First(); !q->Eof(); q->Next()) {
            const int etab = q->FieldByName(QStringLiteral("ETAB_ID"))->AsInteger();
            const TDsdNature nature =
                TEntDSD::GetNatureDepuisCode(q->FieldByName(QStringLiteral("DSD_NATURE"))->AsString());
            if (Filtre.Retient(etab, nature))
                entites.emplace_back(q.get());
        }
    }
    TCacheChargement cache;
    // With no row kept, the schema is not queried at all.
    cache.BaseDsn = !entites.empty() && BaseDsnExiste(CodeDossier);
    // Must run before the loop: the label functions look for contracts and employees in the cache
    // alone and raise for one that is not there.
    LireContrats(CodeDossier, entites, Tables, cache);
    for (TEntDSD& e : entites)
        Lignes.push_back(Ligne(CodeDossier, Periode, AdrId, e, Tables, cache));
}

QList<QPair<QString, int>> TGrilleDSN::ElementsFiltreEtablissements(TQELTable& Etablissements)
{
    // The value -1 is the one that TFiltreGrilleDSN::Etablissement takes for all establishments,
    // so the chosen item's number can go into the filter unchanged.
    QList<QPair<QString, int>> elements{{QStringLiteral("Tous"), -1}};
    Etablissements.RafraichirDepuisBase();
    // The walk leaves the table at its end, not on the record it was on before.
    for (Etablissements.First(); !Etablissements.Eof(); Etablissements.Next())
        elements.append({Champ(Etablissements, "ETAB_LIBELLE") + QStringLiteral(" (")
                             + Champ(Etablissements, "ETAB_MATRICULE") + u')',
                         Entier(Etablissements, "ETAB_ID")});
    return elements;
}

bool TGrilleDSN::EstEtablissementSiege(const QString& CodeDossier, int EtabId)
{
    auto q = BaseDossier(CodeDossier)
                 .CreerQuery(QStringLiteral("SELECT ETAB_B_ENTREPRISE FROM ETABLISSEMENT WHERE ETAB_ID = :ETAB"),
                             {{QStringLiteral("ETAB"), EtabId}});
    // An id that the file does not have gives false, since the emptiness test keeps the field from
    // being read.
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("ETAB_B_ENTREPRISE"))->AsBoolean();
}

QList<int> TGrilleDSN::DsnAmorcageAValider(const QString& CodeDossier, const QString& Periode)
{
    // The states are compared as exact numbers, so a value between them, such as 35, would not be
    // taken. The ids returned are those of the tracking rows (DSD_ID), not of the DSN they point
    // to.
    auto q = BaseDossier(CodeDossier)
                 .CreerQuery(QStringLiteral("SELECT * FROM donnees_zovivivazud_dsn WHERE DSD_NATURE=\"08\" and "
                                            "DSD_PERIODE=:P and (DSD_I_ETAT = 30 or DSD_I_ETAT = 40 or DSD_I_ETAT = "
                                            "50)"),
                             {{QStringLiteral("P"), Periode}});
    QList<int> ids;
    for (q->First(); !q->Eof(); q->Next())
        ids.append(q->FieldByName(QStringLiteral("DSD_ID"))->AsInteger());
    return ids;
}
