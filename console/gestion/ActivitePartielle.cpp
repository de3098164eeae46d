/*
 * Turns one establishment's contracts and payslip lines for a month into partial-activity lines.
 * Calculer selects the contracts active in the month, loads the payslip lines of the whole
 * establishment once, then narrows that table to each contract in turn to evaluate rubric
 * expressions on it. The small static functions convert codes, identity and durations without
 * touching a database. Missing numbers are carried as -1 through to the result.
 */
#include "console/gestion/ActivitePartielle.h"

#include "console/paie/bulletins/FichierBulletin.h"
#include "console/paie/regroupements/QelCalculRegroupementPaie.h"
#include "console/paie/variables/QelModuleInfosVariables.h"
#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/dates/UtilsDate.h"
#include "foundation/log/QelAttente.h"
#include "foundation/procedural/UtilsDivers.h"
#include "foundation/runtime/Exception.h"

#include <QDir>

namespace {

// Value × Mul ÷ Div rounded half away from zero to the fixed-point unit.
Currency ProduitArrondi(Currency Valeur, qint64 Mul, qint64 Div)
{
    // Works on raw values with four decimals, and Div must be positive. The remainder takes the
    // sign of n, hence the test on its absolute value. For 151.67 × 12 ÷ 52: 1516700 × 12 =
    // 18200400, quotient 350007, remainder 36; twice 36 reaches 52, so the result is 350008, or
    // 35.0008.
    const qint64 n = Valeur.Valeur * Mul;
    const qint64 q = n / Div;
    const qint64 r = n % Div;
    return Currency::FromRaw(q + (2 * (r < 0 ? -r : r) >= Div ? (n < 0 ? -1 : 1) : 0));
}

// Marks a duration that is not known; 0 cannot serve, as it already means "not filled in" in the
// source amounts.
constexpr Currency Absente = Currency::FromInt(-1);

QString Texte(TQELQuery& Q, const char* Champ)
{
    return Q.FieldByName(QString::fromLatin1(Champ))->AsString();
}

} // namespace

QString TCalculActivitePartielle::Csp(const QString& DispositifPublic)
{
    // The comparison is on the exact text: "5" is not "05" and gives an empty category.
    const QString d = DispositifPublic;
    if (d == QLatin1String("61"))
        return QStringLiteral("05");
    if (d == QLatin1String("31") || d == QLatin1String("32") || d == QLatin1String("64") || d == QLatin1String("65"))
        return QStringLiteral("04");
    if (d == QLatin1String("03") || d == QLatin1String("04"))
        return QStringLiteral("03");
    if (d == QLatin1String("05") || d == QLatin1String("06"))
        return QStringLiteral("02");
    if (d == QLatin1String("07"))
        return QStringLiteral("01");
    return QString();
}

QString TCalculActivitePartielle::Amenagement(int Code, bool& Ligne, char& Duree)
{
    // Any code but 0 asks for a line, even one the switch does not know, such as 3: the line then
    // has an empty arrangement and no duration. Codes 5 and 6 have a name but also leave Duree
    // blank, so their duration stays at -1.
    Ligne = Code != 0;
    Duree = ' ';
    switch (Code) {
    case 1: Duree = 'H'; return QStringLiteral("FHEBD");
    case 2: Duree = 'H'; return QStringLiteral("HORSAM");
    case 4: Duree = 'M'; return QStringLiteral("FMENS");
    case 5: return QStringLiteral("FHJOURS");
    case 6: return QStringLiteral("FHANNUEL");
    default: return QString();
    }
}

QString TCalculActivitePartielle::Nir(const QString& SalNir, const QString& SalTitre, const QString& EtabSiren,
                                      const QString& SalMatricule)
{
    // The two refused values are the dummy numbers, one starting with 1 and one with 2, that stand
    // for a missing NIR.
    if (!SalNir.isEmpty() && SalNir != QLatin1String("1999999999999") && SalNir != QLatin1String("2999999999999"))
        return SalNir;
    // Every title other than "M.", an empty one included, gives the prefix "2".
    return (SalTitre == QLatin1String("M.") ? QStringLiteral("1") : QStringLiteral("2")) + EtabSiren + SalMatricule;
}

Currency TCalculActivitePartielle::DureeHebdomadaire(Currency Mensuelle, Currency Hebdomadaire)
{
    // The weekly amount wins when both are filled in; the monthly one is converted over 12 months
    // and 52 weeks only when it is 0.
    if (Hebdomadaire.Valeur != 0)
        return Hebdomadaire;
    if (Mensuelle.Valeur != 0)
        return ProduitArrondi(Mensuelle, 12, 52);
    return Absente;
}

Currency TCalculActivitePartielle::DureeMensuelle(Currency Mensuelle, Currency Hebdomadaire)
{
    // Mirror of the weekly case: the monthly amount wins, and otherwise 35 hours a week give 35 ×
    // 52 ÷ 12 = 151.6667.
    if (Mensuelle.Valeur != 0)
        return Mensuelle;
    if (Hebdomadaire.Valeur != 0)
        return ProduitArrondi(Hebdomadaire, 52, 12);
    return Absente;
}

QString TCalculActivitePartielle::NomFichier(const QString& Bureau, const QString& CodeDossier, const QString& CodeEtab,
                                             int Mois)
{
    QString dossier = Bureau;
    // Either kind of slash already at the end is kept, so none is doubled. An empty folder gets no
    // slash, which would point to the root. "C:/Bureau", "D1", "E2" and month 3 give
    // "C:/Bureau/D1_E2_03.xml".
    if (!dossier.isEmpty() && !dossier.endsWith(u'/') && !dossier.endsWith(u'\\'))
        dossier += u'/';
    return dossier + CodeDossier + u'_' + CodeEtab + u'_' + QStringLiteral("%1").arg(Mois, 2, 10, QLatin1Char('0'))
        + QStringLiteral(".xml");
}

QList<TEtablissementActivite> TCalculActivitePartielle::Etablissements(TQELDataBase* BaseDossier)
{
    // No parameter to fill here, so the query is read straight away with no Open call, unlike the
    // parameterised ones in Calculer.
    std::unique_ptr<TQELQuery> q =
        QELBdd::CreerRequete(BaseDossier, QStringLiteral("SELECT ETAB_MATRICULE, ETAB_NOM FROM ETABLISSEMENT;"), true);
    QList<TEtablissementActivite> etablissements;
    for (q->First(); !q->Eof(); q->Next())
        etablissements.append({q->FieldByName(QStringLiteral("ETAB_MATRICULE"))->AsString(),
                               q->FieldByName(QStringLiteral("ETAB_NOM"))->AsString()});
    return etablissements;
}

TResultatActivitePartielle TCalculActivitePartielle::Calculer(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie,
                                                              const QString& CodeDossier, const QString& CodeEtab,
                                                              int Mois, int Annee, const QString& Bureau,
                                                              IProgressionAttente* Progression)
{
    // Checked before anything else, because the file name and the period's dates are all built
    // from the month.
    if (Mois < 1 || Mois > 12)
        throw Exception(QStringLiteral("Veuillez choisir un mois."));
    TResultatActivitePartielle r;
    r.NomFichier = NomFichier(Bureau, CodeDossier, CodeEtab, Mois);

    std::unique_ptr<TQELQuery> etab = QELBdd::CreerRequete(
        BaseDossier, QStringLiteral("SELECT ETAB_ID FROM ETABLISSEMENT WHERE ETAB_MATRICULE=:CODE"), false);
    etab->ParamByName(QStringLiteral("CODE")).SetAsString(CodeEtab);
    etab->Open();
    // An unknown establishment code gives id 0 and raises no error; the queries below then run
    // with that id.
    const int etabId = etab->Eof() ? 0 : etab->Fields(0)->AsInteger();

    const TPeriode periode = UtilsDate::DatePeriode(Mois, Annee);
    const QString premier = UtilsDate::DateSql(Annee, Mois, 1, tsdDate);
    const QString dernier = UtilsDate::DateSql(Annee, Mois, NbJoursDuMois(Mois, Annee), tsdDate);

    // Keeps the contracts that overlap the month by at least a day. For March, an entry on the
    // 31st or an exit on the 1st still counts, while an exit on the last day of February does not.
    // An exit date of 0 or null means the contract is still open.
    std::unique_ptr<TQELQuery> contrats = QELBdd::CreerRequete(
        BaseDossier,
        QStringLiteral(
            "SELECT SALARIE.SAL_NIR, SALARIE.SAL_TITRE, ETABLISSEMENT.ETAB_SIREN, SALARIE.SAL_ID, "
            "SALARIE.SAL_NOM_NAISSANCE, SALARIE.SAL_PRENOM, SALARIE.SAL_MATRICULE, CONTRAT.CTT_DISPOSITIF_PUBLIC, "
            "CONTRAT.PC_CODE, CONTRAT.CTT_STATUT_CATEGORIEL, CONTRAT.CTT_ID, CONTRAT.CTT_R_COEFF FROM (CONTRAT INNER "
            "JOIN SALARIE ON CONTRAT.SAL_ID = SALARIE.SAL_ID) INNER JOIN ETABLISSEMENT ON CONTRAT.ETAB_ID = "
            "ETABLISSEMENT.ETAB_ID WHERE (CONTRAT.ETAB_ID = %1) AND (CTT_DATE_ENTREE <= :DERNIER) AND "
            "((CTT_DATE_SORTIE >= :PREMIER) OR (CTT_DATE_SORTIE = 0) OR (CTT_DATE_SORTIE IS NULL))")
            .arg(etabId),
        false);
    contrats->ParamByName(QStringLiteral("DERNIER")).SetAsString(dernier);
    contrats->ParamByName(QStringLiteral("PREMIER")).SetAsString(premier);
    contrats->Open();

    TFichierBulletin fichier(BaseDossier, BaseCPaie);
    TQelModuleInfosVariables module(BaseCPaie);
    // The month's lines of the whole establishment in one statement; each
    // contract's lines are then a range of the table's key, which starts
    // with the contract (a statement per contract made the export as slow as
    // its contracts).
    std::unique_ptr<TQELMemTable> lignes =
        fichier.CreerKbmEtablissement(etabId, Annee, Mois, Annee, Mois, false, rlAucun);
    if (Progression) {
        Progression->SetValeurMax(contrats->RecordCount());
        Progression->SetPosition(0);
    }
    for (contrats->First(); !contrats->Eof(); contrats->Next()) {
        const int ctt = contrats->FieldByName(QStringLiteral("CTT_ID"))->AsInteger();
        // The range must be set before any call to valeur, which evaluates its expression on this
        // same table.
        lignes->SetRange({ctt}, {ctt});
        lignes->First();
        // Set for any contract with a payslip line, even if it yields no activity line, so the
        // caller can tell a month without payslips from one without partial activity.
        if (!lignes->Eof())
            r.AuMoins1Bulletin = true;
        const auto valeur = [&](const QString& Expression) {
            return TQelCalculRegroupementPaie::CalculExpression(lignes.get(), Expression, ctt, periode, &module);
        };
        // The raw value holds four decimals, so 20000 becomes code 2; a fraction is cut off.
        int code = static_cast<int>(valeur(QStringLiteral("F7[5030]")).Valeur / 10000);
        bool de5031 = false;
        // Rubric 5031 is consulted only when 5030 gives no code, and de5031 remembers which one
        // answered for the choice of the rate below.
        if (code == 0) {
            code = static_cast<int>(valeur(QStringLiteral("F7[5031]")).Valeur / 10000);
            de5031 = true;
        }
        bool ligne = false;
        char duree = ' ';
        TLigneActivitePartielle l;
        l.DisFormeAmenagement = Amenagement(code, ligne, duree);
        if (ligne) {
            // Read only once a line is certain, which spares the variable lookup for the other
            // contracts.
            const TInfosVariable v33 =
                module.InfosVariableActiviteHorsRegul(33, Annee, Mois, ctt, false, etabId, Texte(*contrats, "PC_CODE"));
            Currency d = Absente;
            if (duree == 'H')
                d = DureeHebdomadaire(v33.Montants[1], v33.Montants[2]);
            else if (duree == 'M')
                d = DureeMensuelle(v33.Montants[1], v33.Montants[2]);
            const Currency taux = valeur(de5031 ? QStringLiteral("F2[5030]") : QStringLiteral("F2[5031]"));
            l.SalCodeNir = Nir(Texte(*contrats, "SAL_NIR"), Texte(*contrats, "SAL_TITRE"),
                               Texte(*contrats, "ETAB_SIREN"), Texte(*contrats, "SAL_MATRICULE"));
            l.SalNom = Texte(*contrats, "SAL_NOM_NAISSANCE");
            l.SalPrenom = Texte(*contrats, "SAL_PRENOM");
            l.SalCsp = Csp(Texte(*contrats, "CTT_DISPOSITIF_PUBLIC"));
            // A rate of 0 is treated as missing and takes the same -1 marker as the durations.
            l.DisTxHoraire = taux.Valeur == 0 ? -1 : taux.ToDouble();
            l.DisNbheuresAvantMes = -1;
            l.DisDureeContract = d.ToDouble();
            l.Quotite = -1;
            r.Lignes.append(l);
        }
        // Advances for contracts without a line too, as the maximum is the number of contracts
        // read.
        if (Progression)
            Progression->Avancer();
    }
    return r;
}
