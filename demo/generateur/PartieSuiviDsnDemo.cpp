/*
 * Fills the DSN tracking grid of the first client file when it has payroll. Tracking rows and
 * their events are written first, and this yields the id of the DSN waiting for its deposit; that
 * id then names the files and the receipt put in the document store. The progress counters are
 * counted again after the rows exist and inside the same transaction, while the declarations are
 * built once it is committed. New ids continue from the highest ones found in the tables, so
 * nothing else should insert there meanwhile.
 */
#include "demo/generateur/PartieSuiviDsnDemo.h"

#include "clientbridge/records/EnregistrementsOrsaClient.h"
#include "clientbridge/standin/annuaire/NoeudsGed.h"
#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/DeclarationsDsnDemo.h"
#include "demo/generateur/InsertionsDemo.h"
#include "demo/generateur/PartieAnnuaireDemo.h"
#include "demo/generateur/PartieDsnDemo.h"
#include "foundation/runtime/QELException.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Pads the day to two digits: period 202503 and day 9 give 20250309.
QString Jour(const QString& Periode, int J)
{
    return Periode + u"%1"_s.arg(J, 2, 10, QChar(u'0'));
}

// COALESCE turns the NULL of an empty table into 0, so that numbering starts at 1. The names go
// into the SQL as they are and must come from the code, not from data.
int Max(TQELConnexionMySQL& Cnx, const QString& Base, const QString& Table, const QString& Colonne)
{
    return Cnx.Lignes(u"SELECT COALESCE(MAX(%1), 0) FROM `%2`.%3"_s.arg(Colonne, Base, Table))
        .value(0)
        .value(0)
        .toInt();
}

// A contract and its establishment, kept together because each tracking row carries both ids.
struct TContratPresent
{
    int Id;
    int Etab;
};

// One tracking row to write; its DSN id given when the state has one.
struct TRangDemo
{
    const char* Nature;
    // From 30 upwards the row has a DSN id; below that it has none.
    int Etat;
    // Counts only for a row that has a DSN id; Ecrire writes it as -1.
    bool Vue;
    // A work stoppage or return names an event of its own.
    bool Evenement() const { return qstrcmp(Nature, "04") == 0 || qstrcmp(Nature, "05") == 0; }
};

// Collects tracking rows and their events, numbering them itself. The highest ids are read once,
// at construction, and counted up in memory, so two of these must not be in use on the same base
// at once. Envoyer has to be called after the last row.
class TEcritureSuivi
{
public:
    // The order of both column lists is the order of the values given in Ecrire, so a column added
    // here needs its value at the same place there. DSN ids have their own count, although they
    // sit in the same table as the row ids.
    TEcritureSuivi(TQELConnexionMySQL& Cnx, const QString& Paie)
        : FLignes(Cnx, Paie, u"DONNEES_ZOVIVIVAZUD_DSN"_s,
                  {u"DSD_ID"_s, u"ETAB_ID"_s, u"CTT_ID"_s, u"EVTS_ID"_s, u"DSN_ID"_s, u"DSD_I_ETAT"_s, u"DSD_PERIODE"_s,
                   u"DSD_NATURE"_s, u"DSD_CHAMP"_s, u"DSD_TYPE"_s, u"DSN_LIEE_ID"_s, u"DSD_MEMO_COMMENTAIRE"_s,
                   u"DSD_DEPOT"_s, u"DSD_B_VISUALISEE"_s, u"DSD_B_BLOQUER_CALCUL"_s, u"DSD_EVT_DECLENCHEUR"_s,
                   u"DSD_DERNIER_SIRET_CONNU"_s}),
          FEvenements(
              Cnx, Paie, u"EVENEMENTS"_s,
              {u"EVTS_ID"_s, u"CTT_ID"_s, u"ET_CODE"_s, u"EVTS_DATE_DERNIER_JOUR_TRAVAIL"_s, u"EVTS_DATE_FIN"_s,
               u"EVTS_I_ETAT"_s}),
          FDsd(Max(Cnx, Paie, u"DONNEES_ZOVIVIVAZUD_DSN"_s, u"DSD_ID"_s)),
          FDsn(Max(Cnx, Paie, u"DONNEES_ZOVIVIVAZUD_DSN"_s, u"DSN_ID"_s)),
          FEvt(Max(Cnx, Paie, u"EVENEMENTS"_s, u"EVTS_ID"_s))
    { }

    // The row's DSN id (0 below state 30).
    int Ecrire(const QString& Periode, const TContratPresent& C, const TRangDemo& R, const QString& Type = u"01"_s,
               int DsnLiee = 0)
    {
        // Stays 0 for natures without an event.
        int evt = 0;
        if (R.Evenement()) {
            evt = ++FEvt;
            // Stopped on the 9th, back on the 23rd; declared once its DSN
            // exists.
            FEvenements.Ajouter({evt, C.Id, TDeclarationsDsnDemo::CodeEvenementArret(), Jour(Periode, 9),
                                 Jour(Periode, 23), R.Etat >= 30 ? 3 : 2});
        }
        // The count moves only for rows that get a DSN, so the ids have no gaps: states 20, 30 and
        // 40 after a highest id of 12 give 0, 13 and 14.
        const int dsn = R.Etat >= 30 ? ++FDsn : 0;
        QString commentaire;
        // The controller's remarks belong to states 40 and 50; other rows keep an empty comment.
        if (R.Etat == 40)
            commentaire = u"Le contrôleur DSN a remonté 2 erreur(s)"_s;
        else if (R.Etat == 50)
            commentaire = u"Le contrôleur DSN a remonté 1 avertissement(s) non bloquant(s)"_s;
        // Type is 01 unless the caller says otherwise, and DsnLiee is the DSN that this row
        // replaces, 0 for none.
        FLignes.Ajouter({++FDsd, C.Etab, C.Id, evt, dsn, R.Etat, Periode, QString::fromLatin1(R.Nature), u"01"_s, Type,
                         DsnLiee, commentaire, u"01"_s, R.Vue && dsn != 0 ? -1 : 0, 0, u"00"_s, QString()});
        return dsn;
    }
    void Envoyer()
    {
        // The events go before the tracking rows that refer to their ids.
        FEvenements.Envoyer();
        FLignes.Envoyer();
    }

private:
    TInsertionsDemo FLignes;
    TInsertionsDemo FEvenements;
    // Last id given in each numbering; being raised before use, the first new one is the table's
    // maximum plus one.
    int FDsd;
    int FDsn;
    int FEvt;
};

// Contracts that touch the month, compared by year and month alone: for 202503, one that ended on
// 20250302 and one that starts on 20250331 both count. An empty or NULL exit date means the
// contract is still running.
std::vector<TContratPresent> ContratsPresents(TQELConnexionMySQL& Cnx, const QString& Paie, const QString& Periode)
{
    std::vector<TContratPresent> r;
    for (const QStringList& l :
         Cnx.Lignes(u"SELECT CTT_ID, ETAB_ID FROM `%1`.CONTRAT WHERE LEFT(CTT_DATE_ENTREE, 6) <= %2 AND "
                    "(CTT_DATE_SORTIE = '' OR CTT_DATE_SORTIE IS NULL OR LEFT(CTT_DATE_SORTIE, 6) >= %2) "
                    "ORDER BY CTT_ID"_s.arg(Paie, Cnx.Litteral(Periode))))
        r.push_back({l.value(0).toInt(), l.value(1).toInt()});
    return r;
}

// The rows; answers the DSN id waiting for its deposit in the open period.
int EcrireLignes(TQELConnexionMySQL& Cnx, const QString& Paie, const std::vector<QString>& Periodes)
{
    const QString& ouverte = Periodes.back();
    const std::vector<TContratPresent> presents = ContratsPresents(Cnx, Paie, ouverte);
    // The rows below take a contract by a modulo on the size of this list, which must not be 0.
    if (presents.empty())
        throw EQELException(u"TPartieSuiviDsnDemo.Generer()"_s,
                            u"Aucun contrat présent sur la période %1 du premier dossier."_s.arg(ouverte));
    TEcritureSuivi e(Cnx, Paie);
    size_t suivant = 0;
    // Hands out the contracts in turn and starts again at the end: with 4 contracts, the fifth row
    // goes to the first one. The open period and the closed months share the same turn.
    const auto contrat = [&] { return presents[suivant++ % presents.size()]; };

    // The open period: every state, over the natures the grid filters.
    static const TRangDemo ouverts[] = {
        {"05", 10, false}, {"07", 20, false}, {"02", 30, false}, {"04", 40, false}, {"05", 50, true},
        {"07", 60, false}, {"07", 70, true},  {"05", 80, true},  {"02", 90, true},  {"07", 100, true},
        {"04", 110, true}, {"02", 120, true}, {"08", 30, false}, {"08", 40, true},  {"08", 50, true},
    };
    // The table has a single row in state 90. It is the seventh with a DSN, so in a table with no
    // earlier DSN its id is 7.
    int enAttente = 0;
    for (const TRangDemo& r : ouverts) {
        const int dsn = e.Ecrire(ouverte, contrat(), r);
        if (r.Etat == 90)
            enAttente = dsn;
    }

    // The closed months: the bootstrap at the start, accepted work
    // stoppages, returns and ends of contract along the way; in the month
    // before the open one, a refused end of contract and the DSN that
    // cancels and replaces it, waiting for its status.
    for (size_t i = 0; i + 1 < Periodes.size(); ++i) {
        // The loop stops before the last period, the open one; with a single period it writes
        // nothing. The index picks the nature in turn, so the first month gets 04 and the fifth 04
        // again.
        const QString& p = Periodes[i];
        if (i == 0)
            e.Ecrire(p, contrat(), {"08", 120, true});
        static const char* natures[] = {"04", "05", "02", "07"};
        e.Ecrire(p, contrat(), {natures[i % 4], 120, true});
        if (i + 2 == Periodes.size()) {
            // Taken once for both rows, since the replacing DSN must concern the same contract as
            // the refused one.
            const TContratPresent c = contrat();
            const int refusee = e.Ecrire(p, c, {"02", 110, true});
            // Type 03 with the refused DSN's id links the two. This row is in state 90 as well,
            // but its id is not the one returned, as it belongs to a closed month.
            e.Ecrire(p, c, {"02", 90, true}, u"03"_s, refusee);
        }
    }
    e.Envoyer();
    return enAttente;
}

// The head establishment reports its payments in the DSN.
void EcrirePaiements(TQELConnexionMySQL& Cnx, const QString& Paie)
{
    // MIN gives one row even when no establishment matches, holding NULL; hence the test on the
    // text rather than on the number of rows.
    const QString siege =
        Cnx.Lignes(u"SELECT MIN(ETAB_ID) FROM `%1`.ETABLISSEMENT WHERE ETAB_B_ENTREPRISE <> 0"_s.arg(Paie))
            .value(0)
            .value(0);
    if (siege.isEmpty())
        return;
    // Deleting first leaves one row for the establishment, whatever was there before.
    Cnx.Executer(u"DELETE FROM `%1`.INFO_PAIEMENT WHERE ETAB_ID = %2"_s.arg(Paie, siege));
    Cnx.Executer(u"INSERT INTO `%1`.INFO_PAIEMENT (ETAB_ID, IP_I_REMONTEE_DSN) VALUES (%2, 1)"_s.arg(Paie, siege));
}

// The two files of the DSN waiting for its deposit, and the portal's
// receipt, filed as the document-store part files its own.
void ClasserFichiers(TQELConnexionMySQL& Cnx, const QString& Annuaire, const QString& DossierGed, const TDossierDemo& D,
                     const QString& Periode, int Dsn)
{
    // Finds a folder of the client file's filing plan by its special code; 0 when there is none.
    const auto noeud = [&](const QString& Special) {
        return Cnx
            .Lignes(u"SELECT n.KEMOGED_ID FROM `%1`.GED_NOEUD n JOIN `%1`.DOSSIER d ON d.SOC_CODE = n.SOC_CODE "
                    "WHERE d.code = %2 AND n.SPECIAL = %3"_s.arg(Annuaire, Cnx.Litteral(D.Code), Cnx.Litteral(Special)))
            .value(0)
            .value(0)
            .toLongLong();
    };
    const qint64 attente = noeud(NoeudsGed::DsnADeposer);
    const qint64 retours = noeud(NoeudsGed::RetoursCrm);
    if (attente == 0 || retours == 0)
        throw EQELException(u"TPartieSuiviDsnDemo.Generer()"_s,
                            u"Le plan de classement du dossier %1 n'a pas ses nœuds DSN."_s.arg(D.Code));
    // Ids 9 and 10 made free: the documents holding them take the next ids.
    int libre = Max(Cnx, Annuaire, u"GED_DOCUMENT"_s, u"DAA_ID"_s);
    // With ids 1 to 12 in use, document 9 becomes 13 and 10 becomes 14. If 9 was the highest, it
    // moves to 10, is found there on the second turn and moves on to 11.
    for (const int id : {TPartieSuiviDsnDemo::DocumentAncien, TPartieSuiviDsnDemo::DocumentRecent})
        if (!Cnx.Lignes(u"SELECT 1 FROM `%1`.GED_DOCUMENT WHERE DAA_ID = %2"_s.arg(Annuaire).arg(id)).isEmpty()) {
            ++libre;
            // The criteria point to their document by id, so both tables change together.
            for (const char* table : {"GED_CRITERE", "GED_DOCUMENT"})
                Cnx.Executer(u"UPDATE `%1`.%2 SET DAA_ID = %3 WHERE DAA_ID = %4"_s.arg(Annuaire)
                                 .arg(QLatin1String(table))
                                 .arg(libre)
                                 .arg(id));
        }
    // Above both the moved documents and the two fixed ids: 15 in the first case above, 11 in an
    // empty store.
    const int recu = std::max(libre, TPartieSuiviDsnDemo::DocumentRecent) + 1;

    TInsertionsDemo documents(Cnx, Annuaire, u"GED_DOCUMENT"_s,
                              {u"DAA_ID"_s, u"ADR_CODE"_s, u"KEMOGED_ID"_s, u"DOC_NOM"_s, u"ORIGINE"_s, u"EXO_CODE"_s,
                               u"COL_CODE"_s, u"DATE_CREATION"_s, u"DIFFUSABLE"_s, u"FICHIER"_s});
    TInsertionsDemo criteres(Cnx, Annuaire, u"GED_CRITERE"_s, {u"DAA_ID"_s, u"CODE"_s, u"VALEUR"_s});
    QDir magasin(DossierGed);
    // mkpath also succeeds when the folder is already there.
    if (!magasin.mkpath(D.Code))
        throw EQELException(u"TPartieSuiviDsnDemo.Generer()"_s,
                            u"Dossier de la GED impossible à créer : %1"_s.arg(magasin.filePath(D.Code)));
    const QString mois = Periode.mid(4, 2) + u'/' + Periode.left(4);
    // Files one document: its row, its criteria and its content on disk. The path kept in the row
    // is relative to the store, such as CODE/suivi-dsn-9.dsn, and truncating lets a new run write
    // over the same name.
    const auto classer = [&](int Id, qint64 Noeud, const QString& Nom, const QString& JourCreation,
                             const QString& Suffixe, const QByteArray& Contenu,
                             const QList<std::pair<QString, QString>>& Criteres) {
        const QString relatif = u"%1/suivi-dsn-%2.%3"_s.arg(D.Code).arg(Id).arg(Suffixe);
        documents.Ajouter({Id, D.Code, Noeud, Nom, u"PAIE"_s, Periode.left(4), u"C1"_s,
                           QString(Periode + JourCreation + u"0900"_s), 0, relatif});
        for (const auto& [code, valeur] : Criteres)
            criteres.Ajouter({Id, code, valeur});
        QFile f(magasin.filePath(relatif));
        // A short write counts as a failure, like a file that cannot be opened.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Contenu) != Contenu.size())
            throw EQELException(u"TPartieSuiviDsnDemo.Generer()"_s,
                                u"Écriture impossible : %1"_s.arg(magasin.filePath(relatif)));
    };
    // The second generation differs from the first by its sending number.
    const auto fichier = [&](int Envoi) {
        // For period 202503 the month is written 01032025. The text is plain ASCII apart from the
        // values filled in, which must fit Latin-1.
        return u"S10.G00.00.001,'QEL Paie'\nS20.G00.05.001,'02'\nS20.G00.05.004,'%1'\nS20.G00.05.005,'01%2'\n"
               "S21.G00.06.001,'%3'\nS90.G00.90.001,'%4'\n"_s.arg(Envoi)
                   .arg(Periode.mid(4, 2) + Periode.left(4), D.Siren)
                   .arg(Dsn)
                   .toLatin1();
    };
    const QList<std::pair<QString, QString>> dsn = {
        {NomsGed::CritereTypeDocument, u"DSN"_s}, {u"PERIODE"_s, mois}, {NomsGed::CritereDsnId, QString::number(Dsn)}};
    // Filed on the 5th and the next on the 6th, so the order by date agrees with the order by id.
    classer(TPartieSuiviDsnDemo::DocumentAncien, attente, u"DSN %1 %2 (1er envoi)"_s.arg(Dsn).arg(Periode), u"05"_s,
            u"dsn"_s, fichier(1), dsn);
    classer(TPartieSuiviDsnDemo::DocumentRecent, attente, u"DSN %1 %2"_s.arg(Dsn).arg(Periode), u"06"_s, u"dsn"_s,
            fichier(2), dsn);
    const QString date = Periode + u"06103000"_s;
    // The receipt goes to the returns folder and is tied to the DSN by its id criterion; it has no
    // type or period criterion.
    classer(recu, retours, u"Retour 10 DSN %1"_s.arg(Dsn), u"06"_s, u"xml"_s,
            u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<retour dsn=\"%1\" nature=\"10\" statut=\"OK\"/>\n"_s.arg(Dsn)
                .toUtf8(),
            {{NomsGed::CritereDsnId, QString::number(Dsn)},
             {NomsGed::CritereNature, u"10"_s},
             {NomsGed::CritereStatut, u"OK"_s},
             {NomsGed::CritereDatePublication, date},
             {NomsGed::CritereDateProduction, date}});
}

} // namespace

void TPartieSuiviDsnDemo::Generer(TContexteDemo& C)
{
    TQELConnexionMySQL& cnx = C.Connexion;
    const TOptionsDemo& o = C.Options;
    const QString superviseur = (o.Prefixe + TInstallationBases::NomBaseZovivivazud()).toLower();
    for (const TDossierDemo& d : C.Dossiers) {
        // Only the file of index 0 is completed, and only if it has payroll.
        if (d.Index != 0 || !d.AvecPaie)
            continue;
        if (C.Journal)
            C.Journal(u"Suivi des DSN du dossier %1"_s.arg(d.Code));
        const QString paie = (o.Prefixe + TInstallationBases::NomBaseDossier(d.Code)).toLower();
        TTransactionDemo t(cnx);
        const int enAttente = EcrireLignes(cnx, paie, C.Periodes);
        EcrirePaiements(cnx, paie);
        // Without a store folder, neither the files nor their rows are written.
        if (!o.DossierGed.isEmpty())
            ClasserFichiers(cnx, TPartieAnnuaireDemo::NomBase(o), o.DossierGed, d, C.Periodes.back(), enAttente);
        // Must follow the writing of the rows, which it has to take into account.
        TPartieDsnDemo::Recompter(cnx, superviseur, paie, d.AdrId);
        t.Valider();
        TDeclarationsDsnDemo::Construire(C, d);
    }
}
