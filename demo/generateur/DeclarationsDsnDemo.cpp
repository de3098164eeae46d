/*
 * Turns the rows of a demo payroll base into declarations in the client file's DSN base, and
 * brings DSN bases made earlier up to date. Construire lists the tracking rows that still lack a
 * header, reads the payroll data, works out the reference lists from the entity descriptors, then
 * hands all three to the builder. The reads here use the caller's connection, while the builder
 * connects through an account of its own. MettreAJour stands apart: it runs SQL directly and
 * shares with the rest the organism list and the rule that recognises reference rubrics.
 */
#include "demo/generateur/DeclarationsDsnDemo.h"

#include "console/base/InstallationBases.h"
#include "demo/generateur/CompteDsnDemo.h"
#include "demo/generateur/ListesEcransDsnDemo.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "dsn/bridge/facade/InternalGestionDsnCom.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/model/familles/Familles.h"
#include "foundation/checks/CleLuhn.h"
#include "foundation/runtime/QELException.h"

#include <QSet>

#include <algorithm>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Pads the day to two digits: Jour("202403", 1) gives "20240301", the YYYYMMDD form of the payroll
// dates.
QString Jour(const QString& Periode, int J)
{
    return Periode + u"%1"_s.arg(J, 2, 10, QChar(u'0'));
}

// Columns are taken by position, so a column added to or moved in a SELECT must be followed in the
// indexes below it. The organisms do not come from the payroll base but from the fixed list of
// Organismes().
TDossierPaieDsn LirePaie(TQELConnexionMySQL& Cnx, const QString& Paie, const TDossierDemo& D)
{
    TDossierPaieDsn r;
    r.Siren = D.Siren;
    r.RaisonSociale = D.RaisonSociale;
    r.Organismes = TDeclarationsDsnDemo::Organismes();
    for (const QStringList& l :
         Cnx.Lignes(u"SELECT ETAB_ID, ETAB_NIC, ETAB_NOM, ETAB_NUM_LIB_VOIE, ETAB_CODE_POSTAL, ETAB_VILLE, "
                    "ETAB_B_ENTREPRISE FROM `%1`.ETABLISSEMENT ORDER BY ETAB_ID"_s.arg(Paie)))
        r.Etablissements.push_back({l[0].toLongLong(), l[1], l[2], l[3], l[4], l[5], l[6].toInt() != 0});
    for (const QStringList& l :
         Cnx.Lignes(u"SELECT SAL_ID, SAL_MATRICULE, SAL_NOM, SAL_PRENOM, SAL_CIVILITE, SAL_NIR, SAL_DATE_NAISSANCE, "
                    "SAL_NUM_LIB_VOIE, SAL_CODE_POSTAL, SAL_VILLE FROM `%1`.SALARIE ORDER BY SAL_ID"_s.arg(Paie)))
        r.Salaries.push_back({l[0].toLongLong(), l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9]});
    for (const QStringList& l :
         Cnx.Lignes(u"SELECT CTT_ID, SAL_ID, ETAB_ID, CTT_I_ACT_PREC, CTT_DATE_ENTREE, CTT_DATE_SORTIE, "
                    "CTT_NATURE_CONTRAT, CTT_DISPOSITIF_PUBLIC, CTT_MOTIF_FIN, CTT_LIBELLE_EMPLOI FROM "
                    "`%1`.CONTRAT ORDER BY CTT_ID"_s.arg(Paie))) {
        TContratPaieDsn c;
        c.Id = l[0].toLongLong();
        c.SalarieId = l[1].toLongLong();
        c.EtablissementId = l[2].toLongLong();
        // An empty or non-numeric text converts to 0, which then stands for a contract without a
        // predecessor.
        c.PrecedentId = l[3].toLongLong();
        c.DateDeb = l[4];
        c.DateFin = l[5];
        // An empty nature is declared as "01", the open-ended contract in ListesCodes.
        c.Nature = l[6].isEmpty() ? u"01"_s : l[6];
        c.DispositifPublic = l[7];
        c.MotifFin = l[8];
        c.Emploi = l[9];
        r.Contrats.push_back(c);
    }
    // The payslips: hours and base salary, gross, and the contributions
    // whose employee shares make the net.
    struct TCodes
    {
        int Rubrique;
        const char* Base;
        const char* Individuel;
        const char* Agrege;
    };
    // A line of payroll rubric 2200 becomes a contribution with base code "02", individual code
    // "076" and aggregate code "100". The labels of the first two are in ListesCodes, under
    // TBaseAssujettie and TCotisationProportionnelle; the aggregate codes are those of
    // CodesTypePers in References. A rubric added here needs its codes there too.
    static const TCodes codes[] = {{2200, "02", "076", "100"}, {2100, "03", "075", "100"}, {5080, "04", "072", "260"}};
    // Gathers the lines of each payslip under its BUL_ID and later yields the payslips in
    // ascending id. The query is an inner join, so a payslip without lines does not appear.
    std::map<qint64, TBulletinPaieDsn> bulletins;
    for (const QStringList& l :
         Cnx.Lignes(u"SELECT b.BUL_ID, b.CTT_ID, b.BUL_PERIODE, b.BUL_DATE_DEB, b.BUL_DATE_FIN, l.RUB_ID, "
                    "l.LB_R_MT_1, l.LB_R_MT_2, l.LB_R_MT_3, l.LB_R_MT_5, l.LB_R_MT_6 FROM `%1`.BULLETIN b JOIN "
                    "`%1`.LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID ORDER BY b.BUL_ID, l.LB_ID"_s.arg(Paie))) {
        // The first line of a payslip creates its entry; the following ones write the same header
        // values again and add their own amounts.
        TBulletinPaieDsn& b = bulletins[l[0].toLongLong()];
        b.ContratId = l[1].toLongLong();
        b.Periode = l[2];
        b.DateDeb = l[3];
        b.DateFin = l[4];
        const int rubrique = l[5].toInt();
        // LB_R_MT_4 is not selected, so index 3 holds LB_R_MT_5 and index 4 holds LB_R_MT_6.
        const double mt[5] = {l[6].toDouble(), l[7].toDouble(), l[8].toDouble(), l[9].toDouble(), l[10].toDouble()};
        // Rubric 100 gives the hours from LB_R_MT_1 and the base salary from LB_R_MT_3, and rubric
        // 2000 gives the gross from LB_R_MT_3. A rubric that is neither of these nor in the codes
        // table adds nothing to the payslip.
        if (rubrique == 100) {
            b.Heures = mt[0];
            b.SalaireBase = mt[2];
        } else if (rubrique == 2000) {
            b.Brut = mt[2];
        }
        for (const TCodes& c : codes)
            if (c.Rubrique == rubrique)
                b.Cotisations.push_back({QString::fromLatin1(c.Base), QString::fromLatin1(c.Individuel),
                                         QString::fromLatin1(c.Agrege), mt[0], mt[1], mt[2], mt[3], mt[4]});
    }
    // The net waits until all lines are read, so it does not depend on whether the gross line
    // comes before the contributions. A gross of 2000 with employee shares of 140, 10 and 130
    // gives 1720.
    for (auto& [id, b] : bulletins) {
        b.Net = b.Brut;
        for (const TCotisationPaieDsn& c : b.Cotisations)
            b.Net -= c.MontantSal;
        r.Bulletins.push_back(std::move(b));
    }
    for (const QStringList& l :
         Cnx.Lignes(u"SELECT EVTS_ID, CTT_ID, EVTS_DATE_DERNIER_JOUR_TRAVAIL, EVTS_DATE_FIN FROM `%1`.EVENEMENTS "
                    "ORDER BY EVTS_ID"_s.arg(Paie))) {
        TEvenementPaieDsn e{l[0].toLongLong(), l[1].toLongLong(), l[2], l[3]};
        // A stoppage known by its end only stopped at the start of that month.
        if (e.DernierJour.isEmpty() && !e.Fin.isEmpty())
            e.DernierJour = Jour(e.Fin.left(6), 1);
        r.Evenements.push_back(e);
    }
    return r;
}

// The declarations the tracking rows name that the DSN base lacks.
std::vector<TDeclarationPaieDsn> Declarations(TQELConnexionMySQL& Cnx, const QString& Paie, const QString& Dsn,
                                              const std::vector<QString>& Periodes,
                                              const std::map<qint64, std::vector<TVersementOpsPaieDsn>>& Ops)
{
    // Starts with the ids the DSN base holds and grows with each id accepted below. When several
    // tracking rows name the same missing id, the one with the lowest DSD_ID makes the declaration
    // and the others are skipped.
    QSet<qint64> faites;
    for (const QStringList& l : Cnx.Lignes(u"SELECT DSN_ID FROM `%1`.DSN"_s.arg(Dsn)))
        faites.insert(l[0].toLongLong());
    std::vector<TDeclarationPaieDsn> r;
    for (const QStringList& l :
         Cnx.Lignes(u"SELECT DSN_ID, ETAB_ID, CTT_ID, EVTS_ID, DSD_I_ETAT, DSD_PERIODE, DSD_NATURE, DSD_TYPE, "
                    "DSN_LIEE_ID, DSD_CHAMP, DSD_DEPOT FROM `%1`.DONNEES_ZOVIVIVAZUD_DSN WHERE DSN_ID > 0 ORDER BY "
                    "DSN_ID, DSD_ID"_s.arg(Paie))) {
        const qint64 id = l[0].toLongLong();
        if (faites.contains(id))
            continue;
        faites.insert(id);
        TDeclarationPaieDsn d;
        d.Id = id;
        d.EtablissementId = l[1].toLongLong();
        d.ContratId = l[2].toLongLong();
        d.EvenementId = l[3].toLongLong();
        d.Etat = TDeclarationsDsnDemo::EtatDsn(l[4].toInt());
        d.Periode = l[5];
        d.Nature = l[6];
        d.Type = l[7].isEmpty() ? u"01"_s : l[7];
        d.LieeId = l[8].toLongLong();
        d.Champ = l[9].isEmpty() ? u"01"_s : l[9];
        d.Depot = l[10].isEmpty() ? u"01"_s : l[10];
        // Periods are YYYYMM texts of equal length, so text order is date order: with a first
        // period of "202401", "202312" is phase 2 and "202401" is phase 3. Periodes must hold at
        // least one period, since its front and back are read here.
        d.Phase = d.Periode < Periodes.front() ? 2 : 3;
        // Both flags take the same value. Tracking states 40 and 50 also map to state 10, so a
        // monthly row of the last period that reports errors or a warning gets them as well.
        d.Controles = d.Saisies = d.Nature == u"01" && d.Periode == Periodes.back() && d.Etat == 10;
        // The controller's results the row's comment reports, so that the
        // console counts them again when the declaration closes.
        const int suivi = l[4].toInt();
        d.Erreurs = suivi == 40 ? 2 : 0;
        d.Avertissements = suivi == 50 ? 1 : 0;
        // A declaration without an entry in Ops keeps an empty payment list.
        const auto ops = Ops.find(id);
        if (ops != Ops.end())
            d.Ops = ops->second;
        r.push_back(std::move(d));
    }
    return r;
}

// Value lists of the codes declared, by entity class and property: the
// rubric is the one the entity tables bind.
struct TListeCodes
{
    // Class and property are joined as "Classe.Propriete" in References and must match the names
    // in the entity descriptors exactly; a pair bound to no rubric there raises an exception.
    const char* Classe;
    const char* Propriete;
    std::vector<std::pair<const char*, const char*>> Codes;
};

const std::vector<TListeCodes>& ListesCodes()
{
    static const std::vector<TListeCodes> l = {
        {"TDeclarationSalarie", "Civilite", {{"01", "Masculin"}, {"02", "Féminin"}}},
        {"TDeclarationContrat", "Nature", {{"01", "CDI de droit privé"}, {"02", "CDD de droit privé"}}},
        {"TDeclarationContrat", "Intitule", {{"64", "Contrat d'apprentissage"}, {"99", "Non concerné"}}},
        {"TDeclarationContrat", "MotifRupture", {{"059", "Démission"}}},
        {"TDeclarationContrat", "StatutConv", {{"07", "Non cadre"}}},
        {"TDeclarationContrat", "UniteTpsTvl", {{"10", "Heure"}}},
        {"TDeclarationContrat", "Modalite", {{"10", "Temps plein"}}},
        {"TRemuneration", "TypeRem", {{"001", "Rémunération brute"}, {"002", "Salaire de base"}}},
        {"TActivite", "TypeAct", {{"01", "Travail rémunéré"}}},
        {"TActivite", "Unite", {{"10", "Heure"}}},
        {"TPrime", "TypePrime", {{"026", "Prime exceptionnelle"}}},
        {"TBaseAssujettie", "Code",
         {{"02", "Assiette brute plafonnée"},
          {"03", "Assiette brute déplafonnée"},
          {"04", "Assiette CSG"},
          {"31", "Prévoyance et santé"}}},
        {"TCotisationProportionnelle", "Code",
         {{"072", "CSG déductible"}, {"075", "Vieillesse déplafonnée"}, {"076", "Vieillesse plafonnée"}}},
        {"TDeclarationArretTravail", "MotifDeb", {{"01", "Maladie"}}},
        {"TVersementOps", "ModePaiment", {{"05", "Prélèvement SEPA"}}},
        {"TPreavis", "TypePreavis", {{"02", "Préavis effectué et payé"}}},
    };
    return l;
}

// The common base's phase 3 lists already there (the header's, which the
// payroll part writes) are given again, for phase 2.
TReferencesDsn References(TQELConnexionMySQL& Cnx, const QString& Commune)
{
    TReferencesDsn r;
    // Filled from the common base first, then completed with the data types chosen for the lists
    // of ListesCodes, so that values and rubric definitions end up under the same name.
    QHash<QString, QString> datatypes; // by rubric
    for (const QStringList& l : Cnx.Lignes(
             u"SELECT DC_SEGMENT, DC_DATATYPE FROM `%1`.DSN_CONTROLE WHERE DC_I_PHASE = 3 ORDER BY DC_SEGMENT"_s.arg(
                 Commune)))
        datatypes.insert(l[0], l[1]);
    for (const QStringList& l :
         Cnx.Lignes(u"SELECT LD_DATATYPE, LD_VALEUR, LD_LIB FROM `%1`.LISTE_DSN WHERE LD_I_PHASE = 3 ORDER BY "
                    "LD_DATATYPE, LD_VALEUR"_s.arg(Commune)))
        r.Valeurs.push_back({l[0], l[1], l[2]});
    // Holds what the base listed before this run, to keep those values from being added a second
    // time.
    QSet<QString> connues; // datatype|value
    for (const TValeurReferenceDsn& v : r.Valeurs)
        connues.insert(v.Datatype + u'|' + v.Valeur);
    QSet<QString> rubriques;
    // Adds one rubric definition. The first call for a segment wins and later ones do nothing,
    // which lets the calls at the end name a rubric that an entity may already bind. It looks for
    // values in r.Valeurs at the moment of the call, so it must run after the lists have been
    // added.
    const auto rubrique = [&](const QString& Segment, const QString& Lib, const QString& Nature) {
        if (Segment.isEmpty() || rubriques.contains(Segment))
            return;
        rubriques.insert(Segment);
        // A segment without a known data type gets a name made from its own: "S21.G00.40.007"
        // gives "DSN_S21_G00_40_007".
        QString datatype = datatypes.value(Segment);
        if (datatype.isEmpty())
            datatype = Segment == u"S21.G00.23.001" ? u"DSN_CodeCotis"_s
                                                    : QString(u"DSN_"_s + QString(Segment).replace(u'.', u'_'));
        // A rubric whose data type lists values is coded.
        const bool codee = std::any_of(r.Valeurs.cbegin(), r.Valeurs.cend(),
                                       [&datatype](const TValeurReferenceDsn& V) { return V.Datatype == datatype; });
        // The last number follows the nature the caller passed, not the one written: "D" gives 8
        // and anything else 80, even where a value list turns the nature into "E".
        r.Rubriques.push_back({Segment, datatype, Lib, codee ? u"E"_s : Nature, 0, Nature == u"D" ? 8 : 80});
    };
    // The lists first: their rubrics take their data types.
    QHash<QString, QString> rubriqueDe; // "class.property" -> rubric
    for (const TDescripteurClasse* c : DescripteursEntites())
        for (const TDescripteurPropriete& p : c->Proprietes)
            if (*p.Rubrique)
                rubriqueDe.insert(QString::fromLatin1(c->Nom) + u'.' + QString::fromLatin1(p.Nom),
                                  QString::fromLatin1(p.Rubrique));
    for (const TListeCodes& l : ListesCodes()) {
        const QString segment = rubriqueDe.value(QString::fromLatin1(l.Classe) + u'.' + QString::fromLatin1(l.Propriete));
        // Stops the whole construction rather than leave a code without its list when a descriptor
        // is renamed or loses its rubric.
        if (segment.isEmpty())
            throw EQELException(u"TDeclarationsDsnDemo.Construire()"_s,
                                u"%1.%2 n'est liée à aucune rubrique DSN."_s.arg(QLatin1String(l.Classe),
                                                                                 QLatin1String(l.Propriete)));
        QString datatype = datatypes.value(segment);
        if (datatype.isEmpty())
            datatype = QString(u"DSN_"_s + QString(segment).replace(u'.', u'_'));
        // Without this, the call to rubrique for the same segment could choose another name than
        // the one the values are filed under.
        datatypes.insert(segment, datatype);
        // The codes are plain ASCII, but the labels carry accents and must be read as UTF-8.
        for (const auto& [code, lib] : l.Codes)
            // A code the common base lists already keeps its label there.
            if (!connues.contains(datatype + u'|' + QLatin1String(code)))
                r.Valeurs.push_back({datatype, QString::fromLatin1(code), QString::fromUtf8(lib)});
    }
    // The screens' lists come later: their rubrics are coded already.
    QSet<QString> codees;
    // The values of these lists are not in r.Valeurs, so rubrique could not recognise their
    // rubrics as coded; the set lets the loop below pass "E" itself.
    for (const TListeEcranDsnDemo& l : TListesEcransDsnDemo::Listes())
        codees.insert(QString::fromLatin1(l.Rubrique));
    for (const TDescripteurClasse* c : DescripteursEntites())
        for (const TDescripteurPropriete& p : c->Proprietes) {
            if (!*p.Rubrique)
                continue;
            QString nature = u"A"_s;
            // The order of these tests matters. A coded rubric is settled first whatever its type,
            // and a reference must be caught before the numeric test, which would take its Int64
            // for a number.
            if (codees.contains(QString::fromLatin1(p.Rubrique)))
                nature = u"E"_s;
            // A rubric bound to a reference is written as the identifier of
            // the row it names (a body's OPS identifier, a work place's
            // SIRET): a text, not the row's number.
            else if (p.Genre == TGenre::Int64 && QLatin1StringView(p.Nom).endsWith(QLatin1StringView("Id")))
                nature = u"A"_s;
            else if (p.Genre == TGenre::DateDsn || p.Genre == TGenre::DateTime)
                nature = u"D"_s;
            else if (p.Genre == TGenre::Entier || p.Genre == TGenre::Int64 || p.Genre == TGenre::Double
                     || p.Genre == TGenre::DoubleNullable)
                nature = u"N"_s;
            rubrique(QString::fromLatin1(p.Rubrique), QString::fromLatin1(p.Nom), nature);
        }
    // The rubrics of the control results.
    for (const char* s : {"S21.G00.22.001", "S21.G00.20.005", "S21.G00.11.001", "S21.G00.51.011", "S21.G00.30.001",
                          "S21.G00.40.007"})
        rubrique(QString::fromLatin1(s), QString::fromLatin1(s), u"A"_s);
    // The contract changes the frame offers: the work place, a text without
    // recalculation depth, the working time and the end of the trial period
    // (the coded one is among the screens' lists).
    rubrique(u"S21.G00.41.013"_s, u"Lieu de travail"_s, u"A"_s);
    rubrique(u"S21.G00.41.012"_s, u"Ancien complément PCS-ESE"_s, u"A"_s);
    rubrique(u"S21.G00.41.016"_s, u"Quotité de travail du contrat"_s, u"N"_s);
    rubrique(u"S21.G00.41.021"_s, u"Date de fin de période d'essai"_s, u"D"_s);
    // "100" and "260" are the aggregate codes that LirePaie gives the contributions.
    r.CodesTypePers = {{u"100"_s, u"000"_s, u"RG cas général"_s}, {u"260"_s, u"000"_s, u"CSG/CRDS régime général"_s}};
    return r;
}

} // namespace

const std::vector<TOrganismePaieDsn>& TDeclarationsDsnDemo::Organismes()
{
    // The position of an organism counts: MettreAJour works out the old identifier from it, so
    // inserting or moving an entry would make it look for the wrong one. The first entry's
    // thirteen digits receive a Luhn key to form a fourteen-digit SIRET.
    static const std::vector<TOrganismePaieDsn> o = {
        // The identifiers are of the norm's forms: the URSSAF's SIRET, the
        // AGIRC-ARRCO's name, a provident institution's code, a mutual's
        // code, the tax office's name.
        {u"URSSAF Centre-Val de Loire"_s, 14, u"URS-0001"_s, TCleLuhn::AvecCle(u"7940609470002"_s)},
        {u"AGIRC-ARRCO"_s, 1, u"G0000001"_s, u"AGIRC-ARRCO"_s},
        {u"Prévoyance des salariés"_s, 9, u"PREV-2024-01"_s, u"P0951"_s},
        {u"Mutuelle santé"_s, 9, u"MUT-2024-01"_s, u"M0120"_s},
        {u"DGFiP"_s, 10, QString(), u"DGFIP"_s},
    };
    return o;
}

int TDeclarationsDsnDemo::MettreAJour(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options)
{
    int ecrits = 0;
    // Names come back lower case; the prefix is compared here rather than
    // written into a pattern.
    const QString debut = (Options.Prefixe + TInstallationBases::NomBaseDsn(QString())).toLower();
    const std::vector<TOrganismePaieDsn>& organismes = Organismes();
    for (const QStringList& l : Cnx.Lignes(u"SELECT TABLE_SCHEMA FROM information_schema.TABLES WHERE "
                                           "UPPER(TABLE_NAME) = 'DECLARATION_CAISSE' ORDER BY TABLE_SCHEMA"_s)) {
        const QString base = l.value(0);
        // A schema named by the bare prefix, with no file code after it, is skipped too.
        if (!base.startsWith(debut) || base.size() <= debut.size())
            continue;
        for (std::size_t k = 0; k < organismes.size(); ++k) {
            const TOrganismePaieDsn& o = organismes[k];
            // The first organism was "OPS1", the second "OPS2". The updates ask for both this
            // identifier and the label, so rows changed since stay as they are, and a second run
            // finds nothing left to replace.
            const QString ancien = u"OPS%1"_s.arg(k + 1);
            ecrits += int(Cnx.ExecuterParametree(
                u"UPDATE `%1`.CAISSE SET CAI_OPS_ID = ? WHERE CAI_OPS_ID = ? AND CAI_LIBELLE = ?"_s.arg(base),
                {o.OpsId, ancien, o.Libelle}));
            ecrits += int(Cnx.ExecuterParametree(
                u"UPDATE `%1`.DECLARATION_CAISSE SET DC_OPS_ID = ? WHERE DC_OPS_ID = ? AND DC_LIBELLE = ?"_s.arg(base),
                {o.OpsId, ancien, o.Libelle}));
        }
        // The tax office's links that nothing names.
        QString sansUsage;
        // Adds one condition for each table that may point to a link, so a link still used by any
        // of them is kept. The base name is filled in here already, which is why this text is
        // joined after the arg() call of the statement below.
        for (const char* t : {"AFFILIATION_PREV", "BORDEREAU_COTISATION", "CHANGEMENT_ADHESION",
                              "COTISATION_ETABLISSEMENT", "COTISATION_PROPORTIONNELLE"})
            sansUsage += u" AND NOT EXISTS (SELECT 1 FROM `%1`.%2 x WHERE x.DCC_ID = l.DCC_ID)"_s.arg(
                base, QLatin1StringView(t));
        // MySQL refuses a DELETE whose subquery reads the target table directly; the derived table
        // x holds the ids first. Type '10' is the one Organismes gives the tax office, and a link
        // with a reference is left in place.
        ecrits +=
            int(Cnx.Executer(u"DELETE FROM `%1`.DECLARATION_CONTRAT_CAISSE WHERE DCC_ID IN (SELECT * FROM "
                             "(SELECT l.DCC_ID FROM `%1`.DECLARATION_CONTRAT_CAISSE l JOIN `%1`.DECLARATION_CAISSE "
                             "d ON d.DC_ID = l.DC_ID WHERE d.DC_TYPE_CAISSE = '10' AND TRIM(COALESCE("
                             "l.DCC_REFERENCE, '')) = ''"_s.arg(base)
                             + sansUsage + u") x)"_s));
    }
    const QString commune = (Options.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
    QStringList references;
    // The same test as in References: an Int64 property whose name ends in "Id". The two must
    // change together, or new and updated bases would type these rubrics differently.
    for (const TDescripteurClasse* c : DescripteursEntites())
        for (const TDescripteurPropriete& p : c->Proprietes)
            if (*p.Rubrique && p.Genre == TGenre::Int64 && QLatin1StringView(p.Nom).endsWith(QLatin1StringView("Id")))
                references.append(Cnx.Litteral(QString::fromLatin1(p.Rubrique)));
    references.removeDuplicates();
    // An empty IN list would be a syntax error, and the table is looked up first because the
    // common base may not exist. Only rows of nature 'N' are touched, so coded rubrics keep
    // theirs.
    if (!references.isEmpty()
        && !Cnx.Lignes(u"SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 AND UPPER(TABLE_NAME) = "
                       "'DSN_CONTROLE'"_s.arg(Cnx.Litteral(commune)))
                .isEmpty())
        ecrits += int(Cnx.Executer(u"UPDATE `%1`.DSN_CONTROLE SET DC_NATURE = 'A' WHERE DC_NATURE = 'N' AND "
                                   "DC_SEGMENT IN (%2)"_s.arg(commune, references.join(u", "))));
    return ecrits;
}

// Tracking states 40 and 50 fall to the default, so declarations with errors or a warning count as
// open. Declarations relies on that value 10 when it decides on control results and entered
// values.
int TDeclarationsDsnDemo::EtatDsn(int EtatSuivi)
{
    switch (EtatSuivi) {
    case 60: return 15;
    case 90: return 20;
    case 110: return 30;
    case 120: return 40;
    default: return 10;
    }
}

// Derived from stoppage motive 1, the "01" that ListesCodes labels as sickness, so that the event
// code follows the console's own conversion instead of being written out.
QString TDeclarationsDsnDemo::CodeEvenementArret()
{
    return QString::number(TInternalGestionDsnCom::CodeEvtDepuisMotifArret(1));
}

TDossierDsnConstruit TDeclarationsDsnDemo::Construire(TContexteDemo& C, const TDossierDemo& D,
                                                      const std::map<qint64, std::vector<TVersementOpsPaieDsn>>& Ops)
{
    TQELConnexionMySQL& cnx = C.Connexion;
    const TOptionsDemo& o = C.Options;
    const QString paie = (o.Prefixe + TInstallationBases::NomBaseDossier(D.Code)).toLower();
    const QString dsn = (o.Prefixe + TInstallationBases::NomBaseDsn(D.Code)).toLower();
    const QString commune = (o.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
    // Looked up before anything is created: when no tracking row lacks its header, the method
    // returns an empty result without making an account or writing reference lists.
    const std::vector<TDeclarationPaieDsn> declarations = Declarations(cnx, paie, dsn, C.Periodes, Ops);
    if (declarations.empty())
        return {};
    const TDossierPaieDsn donnees = LirePaie(cnx, paie, D);

    // Declared before acces so that it outlives it: locals are destroyed in reverse order, also
    // when an exception leaves the method. Its access is asked for the two bases written below.
    const TCompteDsnDemo compte(cnx, {dsn, commune});
    TAccesDonneesDsn acces;
    const QString adresse = compte.Adresse();
    acces.ConnecterCommun(adresse, commune, compte.Nom(), compte.MotDePasse());
    acces.ConnecterDossier(adresse, dsn, compte.Nom(), compte.MotDePasse(), QString(),
                           TInstallationBases::FichierStructure(o.DossierStructures, tbDsn));
    // The reference lists go in before the declarations. An unbound code list raises its exception
    // here, before any declaration of the file is built.
    TConstructeurDossierDsn::ConstruireReferences(acces, References(cnx, commune));
    TDossierDsnConstruit r = TConstructeurDossierDsn::Construire(acces, donnees, declarations);
    // The builder's connections are closed while their account still exists.
    acces.Deconnecter();
    return r;
}
