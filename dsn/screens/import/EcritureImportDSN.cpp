/*
 * Writes the ticked establishments of an import, and the work places, employees, contracts and
 * base salaries that go with them, inside one transaction block. Each row method searches the base
 * for a row with the same identifying values, and EnregistrerLigne then updates that row or
 * inserts a new one. The resulting id is kept in an FCorresp map under the row's import number.
 * Contracts and salaries take their foreign keys from these maps, so parents have to be written
 * before their children; a link that cannot be resolved is written as 0.
 */
#include "dsn/screens/import/EcritureImportDSN.h"

#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/journal/QELDALJournal.h"
#include "data/tables/QELQuery.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The parameter of a value, typed after it: texts, whole numbers, amounts.
void Lier(TParam& P, const QVariant& Valeur)
{
    // The variant's own type decides the binding, so a value must be given to TValeurs with the
    // type its column needs. Whatever is neither int, 64-bit integer nor double, a bool included,
    // is bound as text.
    switch (Valeur.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        P.DataType = ftLargeint;
        P.Value = Valeur.toLongLong();
        break;
    case QMetaType::Double:
        P.DataType = ftFloat;
        P.Value = Valeur.toDouble();
        break;
    default: P.SetAsString(Valeur.toString());
    }
}

// A code of the file as the integer column that holds it ("002" gives 2).
qint64 Entier(const QString& Texte)
{
    // An absent code counts as 0; without this test the conversion below would fail on it.
    if (Texte.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = Texte.toLongLong(&ok);
    // Text such as "2A" stops the import instead of being stored as 0.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(Texte));
    return v;
}

} // namespace

TEcritureImportDSN::TEcritureImportDSN(TQELDataBase& Base, const TImportFichierDSN::TTables& Tables,
                                       const TSiegeImportDSN& Siege)
    : FBase(Base), T(Tables), FSiege(Siege)
{ }

QString TEcritureImportDSN::TexteDate(TDateTime Date)
{
    // Day 0 stands for no date and gives an empty text; a time of day alone is dropped by the cast
    // and counts as no date too.
    if (static_cast<qint64>(Date) == 0)
        return QString();
    int a = 0, m = 0, j = 0;
    DecodeDate(Date, a, m, j);
    // Fixed widths with leading zeros: 5 March 2024 gives "20240305". The same text is stored and
    // used in the searches, so changing the format would stop stored contracts and salaries from
    // being found again.
    return QStringLiteral("%1%2%3").arg(a, 4, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0')).arg(j, 2, 10, QChar(u'0'));
}

void TEcritureImportDSN::Ecrire(const std::function<void(int)>& Progression)
{
    // Enregistrer keeps the first id given for a number, so entries left by an earlier call would
    // win over the new ones.
    FCorrespEtab.clear();
    FCorrespSal.clear();
    FCorrespAct.clear();
    FCorrespLt.clear();
    FCorrespRem.clear();
    FBase.BlocTransactionnel([&] {
        const TTableImportDSN& etabs = T.ETABLISSEMENT;
        // Holds import numbers (ETA_ID_IMP), not row indexes; the other tables refer to their
        // establishment by that number.
        QSet<int> coches;
        // Every ticked establishment is written before anything else, so that FCorrespEtab is
        // complete when the contracts look up theirs.
        for (int e = 0; e < etabs.NbLignes(); ++e)
            if (etabs.Valeur(e, u"ETA_IMPORTER").toBool()) {
                coches.insert(etabs.Entier(e, u"ETA_ID_IMP"));
                EcrireEtablissement(e);
            }
        // The work places hang under the declaration, not under the
        // establishment they were read after: those the chosen
        // establishments' contracts name are written too, before them.
        QSet<QString> nommes;
        for (int a = 0; a < T.ACTIVITE.NbLignes(); ++a)
            if (coches.contains(T.ACTIVITE.Entier(a, u"ETA_ID_IMP")))
                nommes.insert(T.ACTIVITE.Texte(a, u"LT_SIRET"));
        // Either condition is enough: a work place read with a ticked establishment is written
        // even when no contract names it. One pass over the table writes each row once at most,
        // however many contracts name it.
        for (int l = 0; l < T.LIEU_TRAVAIL.NbLignes(); ++l)
            if (coches.contains(T.LIEU_TRAVAIL.Entier(l, u"ETA_ID_IMP"))
                || nommes.contains(T.LIEU_TRAVAIL.Texte(l, u"LT_SIRET")))
                EcrireLieuTravail(l);
        for (int e = 0; e < etabs.NbLignes(); ++e) {
            const int numero = etabs.Entier(e, u"ETA_ID_IMP");
            if (coches.contains(numero)) {
                // Applies one row method to the lines of a table that belong to the current
                // establishment; the method pointer lets the three tables share the filter.
                const auto memeEtab = [&](const TTableImportDSN& Table, void (TEcritureImportDSN::*Ecrire)(int)) {
                    for (int l = 0; l < Table.NbLignes(); ++l)
                        if (Table.Entier(l, u"ETA_ID_IMP") == numero)
                            (this->*Ecrire)(l);
                };
                // The order matters: a contract reads the employee's id from FCorrespSal, and a
                // base salary reads the contract's id from FCorrespAct.
                memeEtab(T.SALARIE, &TEcritureImportDSN::EcrireSalarie);
                memeEtab(T.ACTIVITE, &TEcritureImportDSN::EcrireContrat);
                memeEtab(T.REMUNERATION, &TEcritureImportDSN::EcrireSalaireDeBase);
            }
            // Called for establishments left out as well, so the count reaches the table's size:
            // with three rows and only the second ticked, it reports 1, 2, 3.
            if (Progression)
                Progression(e + 1);
        }
    });
}

// ---- Rows ---------------------------------------------------------------------------------

void TEcritureImportDSN::EcrireEtablissement(int L)
{
    const TTableImportDSN& t = T.ETABLISSEMENT;
    const QString nic = t.Texte(L, u"ETA_NIC");
    // Without the test for an empty head office NIC, an establishment that has no NIC would equal
    // it and be marked as the head office.
    const bool siege = !FSiege.Nic.isEmpty() && nic == FSiege.Nic;
    // The NIC alone identifies the establishment; -1 means none was found and leads to an insert.
    const qint64 id = Chercher(u"SELECT ETAB_ID FROM ETABLISSEMENT WHERE ETAB_NIC = :P0"_s, {{u"P0"_s, nic}});
    // An update rewrites every column listed here, so an existing row that is not the head office
    // gets 0 for both ETAB_B_ENTREPRISE and ADR_ID, and a value absent from the import replaces
    // the stored one.
    const TValeurs v = {
        {u"ETAB_B_ENTREPRISE"_s, siege ? -1 : 0},
        {u"ADR_ID"_s, siege ? FSiege.AdrId : 0},
        {u"ETAB_NOM"_s, t.Texte(L, u"ETA_CODE")},
        {u"ETAB_NIC"_s, nic},
        {u"ETAB_LIBELLE"_s, t.Texte(L, u"ETA_RS")},
        {u"ETAB_MATRICULE"_s, t.Texte(L, u"ETA_CODE")},
        {u"ETAB_APE"_s, t.Texte(L, u"ETA_APE")},
        {u"ETAB_NUM_LIB_VOIE"_s, t.Texte(L, u"ETA_NAT_VOIE")},
        {u"ETAB_CODE_POSTAL"_s, t.Texte(L, u"ETA_POSTAL")},
        {u"ETAB_VILLE"_s, t.Texte(L, u"ETA_LOCALITE")},
        {u"ETAB_CPLT_ADRESSE"_s, t.Texte(L, u"ETA_CPLT")},
        {u"ETAB_SERVICE_DISTRI"_s, t.Texte(L, u"ETA_CPLT_DISTRI")},
        {u"ETAB_R_EFFECTIF_MOYEN"_s, t.Valeur(L, u"ETA_EFFECTIF").toDouble()},
        {u"ETAB_REMUN_EXPATRIES"_s, t.Texte(L, u"ETA_TYPE_REM_ASS")},
        {u"ETAB_PAYS"_s, t.Texte(L, u"ETA_PAYS")},
        {u"ETAB_CODE_DISTRI_ETRANGER"_s, t.Texte(L, u"ETA_DISTRI_ETRANGER")},
        {u"ETAB_NAT_JURIDIQUE_EMPLOY"_s, t.Texte(L, u"ETA_NAT_JURIDIQUE")},
    };
    Enregistrer(FCorrespEtab, t.Entier(L, u"ETA_ID_IMP"), EnregistrerLigne(u"ETABLISSEMENT"_s, u"ETAB_ID"_s, v, id));
}

void TEcritureImportDSN::EcrireLieuTravail(int L)
{
    const TTableImportDSN& t = T.LIEU_TRAVAIL;
    const QString siret = t.Texte(L, u"LT_SIRET");
    // The SIRET is the whole key. When two import rows carry the same one, the second finds the
    // row the first has just stored and updates it, and both import numbers then lead to one id.
    const qint64 id = Chercher(u"SELECT LT_ID FROM LIEU_TRAVAIL WHERE LT_SIRET = :P0"_s, {{u"P0"_s, siret}});
    const TValeurs v = {
        // The files give a work place no label: its SIRET names it.
        {u"LT_LIBELLE"_s, siret},
        {u"LT_SIRET"_s, siret},
        {u"LT_APET"_s, t.Texte(L, u"LT_APE")},
        {u"LT_NUM_LIB"_s, t.Texte(L, u"LT_NAT_VOIE")},
        {u"LT_CODE_POSTAL"_s, t.Texte(L, u"LT_POSTAL")},
        {u"LT_VILLE"_s, t.Texte(L, u"LT_LOCALITE")},
        {u"LT_PAYS"_s, t.Texte(L, u"LT_PAYS")},
        {u"LT_CODE_DISTRI_ETRANGER"_s, t.Texte(L, u"LT_DISTRI_ETRANGER")},
        {u"LT_CPLT_ADRESSE"_s, t.Texte(L, u"LT_CPLT")},
        {u"LT_SERVICE_DISTRI"_s, t.Texte(L, u"LT_CPLT_DISTRI")},
        {u"LT_NATURE_JURIDIQUE"_s, t.Texte(L, u"LT_NAT_JUR")},
        {u"LT_CODE_INSEE"_s, t.Texte(L, u"LT_INSEE")},
    };
    Enregistrer(FCorrespLt, t.Entier(L, u"LT_ID_IMP"), EnregistrerLigne(u"LIEU_TRAVAIL"_s, u"LT_ID"_s, v, id));
}

void TEcritureImportDSN::EcrireSalarie(int L)
{
    const TTableImportDSN& t = T.SALARIE;
    // The key is built from NIR and NTT together. EcrireContrat calls the same function to find
    // the employee again, so the two places must keep using it alike.
    const QString nir = TImportFichierDSN::CleSalarie(t.Texte(L, u"SAL_NIR"), t.Texte(L, u"SAL_NTT"));
    // The birth name and first name must match as well as the key: if either is spelled
    // differently from the stored row, a new employee is inserted and the old row stays as it was.
    const qint64 id = Chercher(u"SELECT SAL_ID FROM SALARIE WHERE SAL_NIR = :P0 AND SAL_NOM_NAISSANCE = :P1 "
                               "AND SAL_PRENOM = :P2"_s,
                               {{u"P0"_s, nir}, {u"P1"_s, t.Texte(L, u"SAL_NOM")}, {u"P2"_s, t.Texte(L, u"SAL_PRE")}});
    const TValeurs v = {
        {u"SAL_NIR"_s, nir},
        {u"SAL_NOM_NAISSANCE"_s, t.Texte(L, u"SAL_NOM")},
        {u"SAL_NOM_USAGE"_s, t.Texte(L, u"SAL_NOM_MAR")},
        {u"SAL_PRENOM"_s, t.Texte(L, u"SAL_PRE")},
        {u"SAL_TITRE"_s, t.Texte(L, u"SAL_TITRE")},
        {u"SAL_DATE_NAISSANCE"_s, TexteDate(t.Date(L, u"SAL_DATE_NAISS"))},
        {u"SAL_LIEU_NAISSANCE"_s, t.Texte(L, u"SAL_LIEU_NAISS")},
        {u"SAL_NUM_LIB_VOIE"_s, t.Texte(L, u"SAL_NAT_VOIE")},
        {u"SAL_CODE_POSTAL"_s, t.Texte(L, u"SAL_POSTAL")},
        {u"SAL_VILLE"_s, t.Texte(L, u"SAL_LOCALITE")},
        {u"SAL_PAYS"_s, t.Texte(L, u"SAL_PAYS")},
        {u"SAL_CODE_DISTRI_ETRANGER"_s, t.Texte(L, u"SAL_DISTRI_ETRANGER")},
        {u"SAL_DEPART_NAISSANCE"_s, t.Texte(L, u"SAL_DEPT_NAISS")},
        {u"SAL_PAYS_NAISSANCE"_s, t.Texte(L, u"SAL_PAYS_NAISS")},
        {u"SAL_CPLT_ADRESSE"_s, t.Texte(L, u"SAL_CPLT")},
        {u"SAL_SERVICE_DISTRI"_s, t.Texte(L, u"SAL_CPLT_DISTRI")},
        {u"SAL_EMAIL"_s, t.Texte(L, u"SAL_EMAIL")},
        {u"SAL_MATRICULE"_s, t.Texte(L, u"SAL_MATRICULE")},
        {u"SAL_STATUT_FISCAL_ETRANGER"_s, t.Texte(L, u"SAL_STATUT_ETRANG_FISC")},
        {u"SAL_CUMUL_EMPLOI_RETRAITE"_s, t.Texte(L, u"SAL_CUMUL_EMPLOI_RETRAITE")},
    };
    Enregistrer(FCorrespSal, t.Entier(L, u"SAL_ID_IMP"), EnregistrerLigne(u"SALARIE"_s, u"SAL_ID"_s, v, id));
}

void TEcritureImportDSN::EcrireContrat(int L)
{
    const TTableImportDSN& t = T.ACTIVITE;
    const qint64 etabId = FCorrespEtab.value(t.Entier(L, u"ETA_ID_IMP"), 0);
    qint64 salId = 0;
    // This column is compared with the result of CleSalarie, not with the employee's raw SAL_NIR,
    // because the NTT takes part in that key.
    const QString cle = t.Texte(L, u"SAL_NIR");
    for (int s = 0; s < T.SALARIE.NbLignes(); ++s)
        if (TImportFichierDSN::CleSalarie(T.SALARIE.Texte(s, u"SAL_NIR"), T.SALARIE.Texte(s, u"SAL_NTT")) == cle) {
            salId = FCorrespSal.value(T.SALARIE.Entier(s, u"SAL_ID_IMP"), 0);
            break;
        }
    // The work places are all written by now, so a SIRET that yields 0 here has no row in the
    // table or one that was not written.
    const qint64 ltId = Correspondance(T.LIEU_TRAVAIL, u"LT_SIRET", t.Texte(L, u"LT_SIRET"), FCorrespLt);
    const QString entree = TexteDate(t.Date(L, u"ACT_DATE_ENT"));
    // The search uses database ids, so employee and establishment have to be resolved first. The
    // contract number is not part of the key: the same entry date with another number updates the
    // contract, while another entry date adds one.
    const qint64 id = Chercher(u"SELECT CTT_ID FROM CONTRAT WHERE SAL_ID = :P0 AND ETAB_ID = :P1 "
                               "AND CTT_DATE_ENTREE = :P2"_s,
                               {{u"P0"_s, salId}, {u"P1"_s, etabId}, {u"P2"_s, entree}});
    const TValeurs v = {
        {u"ETAB_ID"_s, etabId},
        {u"SAL_ID"_s, salId},
        {u"LT_ID"_s, ltId},
        {u"CTT_DATE_ENTREE"_s, entree},
        {u"CTT_STATUT_CATEGORIEL"_s, t.Texte(L, u"ACT_STATUT_CATEG")},
        {u"CTT_CODE_PCS"_s, t.Texte(L, u"ACT_CODE_PCS")},
        {u"CTT_COMPLT_PCS"_s, t.Texte(L, u"ACT_COMP_PCS")},
        {u"CTT_LIBELLE_EMPLOI"_s, t.Texte(L, u"ACT_EMPLOI")},
        {u"CTT_NATURE_CONTRAT"_s, t.Texte(L, u"ACT_NATURE")},
        {u"CTT_NUM_CONTRAT"_s, t.Texte(L, u"ACT_NUMERO")},
        {u"CTT_DATE_FIN_PREV"_s, TexteDate(t.Date(L, u"ACT_FIN_INIT_CDD"))},
        {u"CTT_UNITE_MESURE"_s, t.Texte(L, u"ACT_UNIT_MESURE_QUOTITE")},
        {u"CTT_R_NB_HEURES"_s, TImportFichierDSN::LireMontant(t.Texte(L, u"ACT_QUOTITE_TRAVAIL"))},
        {u"CTT_MODALITE_EXERCICE"_s, t.Texte(L, u"ACT_MOD_EX_TVL")},
        {u"CTT_CONV_COL"_s, t.Texte(L, u"ACT_CC_CODE")},
        {u"CTT_RISQUE_REGIME_MAL"_s, t.Texte(L, u"ACT_REG_RISQ_MALADIE")},
        {u"CTT_RISQUE_REGIME_VIEILL"_s, t.Texte(L, u"ACT_REG_RISQ_VIEIL")},
        {u"CTT_MOTIF_RECOURS"_s, t.Texte(L, u"ACT_CDD_MOTIF")},
        {u"CTT_R_TX_DED_FORF_FP"_s, t.Valeur(L, u"ACT_ABATT").toDouble()},
        {u"CTT_STATUT_ETRANGER"_s, t.Texte(L, u"ACT_TRAVAILLEUR_ETRANGER")},
        {u"CTT_MOTIF_EXCLUSION_DSN"_s, t.Texte(L, u"ACT_MOTIF_EXCL_DSN")},
        {u"CTT_RISQUE_DELEG_MAL"_s, t.Texte(L, u"ACT_REG_MALADIE_DELEG")},
        {u"CTT_EMPLOIS_MULTIPLES"_s, t.Texte(L, u"ACT_EMPLOI_MULTI")},
        {u"CTT_EMPLOYEURS_MULTIPLES"_s, t.Texte(L, u"ACT_EMPLOY_MULTI")},
        {u"CTT_RISQUE_REGIME_AT"_s, t.Texte(L, u"ACT_REG_RISQ_ACC")},
        {u"CTT_TPS_PARTIEL_TX_PLEIN"_s, t.Texte(L, u"ACT_PARTIEL_COTIS_PLEIN")},
        {u"CTT_DISPOSITIF_PUBLIC"_s, t.Texte(L, u"ACT_COMP_DPP")},
    };
    Enregistrer(FCorrespAct, t.Entier(L, u"ACT_ID_IMP"), EnregistrerLigne(u"CONTRAT"_s, u"CTT_ID"_s, v, id));
}

void TEcritureImportDSN::EcrireSalaireDeBase(int L)
{
    const TTableImportDSN& t = T.REMUNERATION;
    // The contract of that number of the same employee.
    qint64 cttId = 0;
    // Number and employee must both agree: when two employees each have a contract "00001",
    // SAL_NIR decides between them. Both tables hold the column in the same form, so it is
    // compared directly, without CleSalarie.
    const QString numero = t.Texte(L, u"ACT_NUMERO");
    const QString salarie = t.Texte(L, u"SAL_NIR");
    for (int a = 0; a < T.ACTIVITE.NbLignes(); ++a)
        if (T.ACTIVITE.Texte(a, u"ACT_NUMERO") == numero && T.ACTIVITE.Texte(a, u"SAL_NIR") == salarie) {
            cttId = FCorrespAct.value(T.ACTIVITE.Entier(a, u"ACT_ID_IMP"), 0);
            break;
        }
    const QString debut = TexteDate(t.Date(L, u"REM_DATE_DEB"));
    const QString fin = TexteDate(t.Date(L, u"REM_DATE_FIN"));
    // Converted once for both the search and the stored value, so "002" and "2" lead to the same
    // row. A text that is not a number raises here, before this row is touched.
    const qint64 type = Entier(t.Texte(L, u"REM_TYPE"));
    // The amount is left out of the key, so importing the same contract, period and type again
    // corrects the amount instead of adding a second row.
    const qint64 id = Chercher(u"SELECT SDB_ID FROM SALAIRE_DE_BASE WHERE CTT_ID = :P0 AND SDB_DATE_DEB = :P1 "
                               "AND SDB_DATE_FIN = :P2 AND SDB_I_TYPE = :P3"_s,
                               {{u"P0"_s, cttId}, {u"P1"_s, debut}, {u"P2"_s, fin}, {u"P3"_s, type}});
    const TValeurs v = {
        {u"CTT_ID"_s, cttId},
        {u"SDB_DATE_DEB"_s, debut},
        {u"SDB_DATE_FIN"_s, fin},
        {u"SDB_I_TYPE"_s, type},
        {u"SDB_R_MT_SAL"_s, TImportFichierDSN::LireMontant(t.Texte(L, u"REM_MONTANT"))},
    };
    Enregistrer(FCorrespRem, t.Entier(L, u"REM_ID_IMP"), EnregistrerLigne(u"SALAIRE_DE_BASE"_s, u"SDB_ID"_s, v, id));
}

// ---- Statements ---------------------------------------------------------------------------

qint64 TEcritureImportDSN::Chercher(const QString& Requete, const TValeurs& Parametres)
{
    // Values travel as parameters and never enter the SQL text, so an apostrophe in a name cannot
    // end a literal. Parameter names are given without the colon that the statement shows.
    auto q = QELBdd::CreerRequete(&FBase, Requete, false);
    for (const auto& [nom, valeur] : Parametres)
        Lier(q->ParamByName(nom), valeur);
    q->Open();
    // The id is expected in the first column of the query. If several rows match, the first one
    // returned is taken, and no order is asked for. EnregistrerLigne reads the -1 as a request to
    // insert.
    return q->IsEmpty() ? -1 : q->Fields(0)->AsLargeInt();
}

qint64 TEcritureImportDSN::EnregistrerLigne(const QString& Table, const QString& ChampId, const TValeurs& Valeurs,
                                            qint64 Id)
{
    try {
        // Three parallel lists, one entry per value: columns A and B give "A, B" and ":P0, :P1"
        // for an insert, or "A = :P0, B = :P1" for an update. Valeurs must not be empty, or the
        // statement would be malformed.
        QStringList colonnes, marques, affectations;
        for (qsizetype i = 0; i < Valeurs.size(); ++i) {
            const QString marque = u":P"_s + QString::number(i);
            colonnes << Valeurs[i].first;
            marques << marque;
            affectations << Valeurs[i].first + u" = "_s + marque;
        }
        // Table and column names go straight into the text, as SQL has no parameters for them;
        // they must stay constants of the program and never come from the imported file.
        const QString requete = Id < 0
            ? u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(Table, colonnes.join(u", "_s), marques.join(u", "_s))
            : u"UPDATE %1 SET %2 WHERE %3 = :ID"_s.arg(Table, affectations.join(u", "_s), ChampId);
        auto q = QELBdd::CreerRequete(&FBase, requete, false);
        // sliced(1) drops the colon of the marker, ":P0" becoming the parameter name "P0".
        for (qsizetype i = 0; i < Valeurs.size(); ++i)
            Lier(q->ParamByName(marques[i].sliced(1)), Valeurs[i].second);
        qint64 id = Id;
        // An insert learns its id from the execution itself; an update keeps the one it was given
        // and binds it to :ID, which exists only in that statement.
        if (Id < 0) {
            id = q->ExecSQLInsert(true);
        } else {
            Lier(q->ParamByName(u"ID"_s), Id);
            q->ExecSQL();
        }
        QELDALJournal::Ecrire(u"TFormImportDSN.EnregistrerLigne"_s,
                              u"%1 %2 Id %3"_s.arg(Id < 0 ? u"ajout"_s : u"mise à jour"_s, Table).arg(id));
        return id;
    } catch (const std::exception& e) {
        // Any standard exception is raised again with the table and the Id received, which is -1
        // for a failed insert. The original message is put in last, so a "%1" inside it is not
        // taken for a placeholder. The new exception leaves Ecrire's transaction block, and no
        // further row is written.
        throw Exception(u"Erreur d'enregistrement sur la table %1, Id %2\r\n%3"_s.arg(Table).arg(Id).arg(MessageDe(e)));
    }
}

void TEcritureImportDSN::Enregistrer(QHash<int, qint64>& Tableau, int Numero, qint64 Id)
{
    // The first id recorded for a number stays; a later row with the same number is stored in the
    // base but does not change the links.
    if (!Tableau.contains(Numero))
        Tableau.insert(Numero, Id);
}

qint64 TEcritureImportDSN::Correspondance(const TTableImportDSN& Table, QStringView Colonne, const QString& Valeur,
                                          const QHash<int, qint64>& Tableau)
{
    for (int l = 0; l < Table.NbLignes(); ++l)
        if (Table.Texte(l, Colonne) == Valeur)
            return Tableau.value(Table.Entier(l, Table.Definitions().front().Nom), 0);
    return 0;
}
