/*
 * Turns the code of a payslip template's field into the text, colour and visibility it prints
 * with. Evaluer first puts the template's look back, then offers the field to the handlers in
 * turn; each one returns whether it knows the code, the first to say yes ends the search, and a
 * code nobody knows throws. Rubric figures come from the line records through Ligne and Montant,
 * the rest from the source object's rows. The line records, page count and lines per page are
 * shared by the handlers, so they must be set before the first field is evaluated.
 */
#include "payroll/payslips/edition/ChampsBulletin.h"

#include "foundation/runtime/QELException.h"
#include "foundation/text/MontantEnLettres.h"
#include "reports/engine/CChampDynamique.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString Source = QStringLiteral("TGestionEditionBulletin.EvaluerChampDynamique()");

// False for an empty or blank text, "0", and "false" or "faux" in either case; any other text,
// such as "1" or "N", counts as true.
bool EstVrai(const QString& Valeur)
{
    const QString v = Valeur.trimmed();
    return !v.isEmpty() && v != u"0" && v.compare(u"false", Qt::CaseInsensitive) != 0
        && v.compare(u"faux", Qt::CaseInsensitive) != 0;
}

// "202403" gives "03/2024". The text is cut by position with no check of its length or digits.
QString Periode(const QString& AAAAMM)
{
    return QStringLiteral("%1/%2").arg(AAAAMM.mid(4, 2), AAAAMM.left(4));
}

// Being marked as never returning, it lets a caller use the line's pointer right after its null
// test.
[[noreturn]] void RubriqueAbsente(int Rubrique)
{
    throw EQELException(Source, TEvaluationBulletin::MessageRubrique.arg(Rubrique));
}

} // namespace

QString DateBaseEnDateAffichee(const QString& Date)
{
    // Only the shape is checked, eight digits and nothing else: "20240331" gives "31/03/2024", and
    // a month of 13 would pass. The expression is static so that it is compiled once, not for each
    // field.
    static const QRegularExpression chiffres(QStringLiteral("^\\d{8}$"));
    if (!chiffres.match(Date).hasMatch())
        return QString();
    return Date.mid(6, 2) + u'/' + Date.mid(4, 2) + u'/' + Date.left(4);
}

QString DateBulletinDansPeriode(const QString& Date, const QString& FinPeriode)
{
    // The first six characters are year and month. With a period ending "20240331", "20240328"
    // stays as it is, while "20240405" or an empty date gives "20240331".
    return Date.left(6) == FinPeriode.left(6) ? Date : FinPeriode;
}

// Only a reference is kept, so the source must outlive this object.
TEvaluationBulletin::TEvaluationBulletin(const ISourceChampsBulletin& Source) : FSource(Source)
{ }

// The record of a rubric's line, or null when the payslip has none. The pointer looks into
// FLignes, so it must not be kept once the records change.
const QStringList* TEvaluationBulletin::Ligne(int Rubrique) const
{
    const int i = IndexRubrique(FLignes, Rubrique);
    return i < 0 ? nullptr : &FLignes.LElements(i);
}

// A missing line reads as zero here. Callers that must tell "no line" from "zero amount" test
// Ligne first.
Currency TEvaluationBulletin::Montant(int Rubrique, int K) const
{
    const QStringList* l = Ligne(Rubrique);
    return l ? MontantTexte(l->value(ColonneMontant(K))) : Currency{};
}

void TEvaluationBulletin::Restaurer(TCChampDynamique& Champ)
{
    // Fields are known by their address. At the first meeting the template's look is saved and
    // nothing is changed; later calls put it back, since the handlers overwrite colour,
    // transparency or wrapping and the same field is evaluated again on other pages. The code is
    // compared as well, because an address may come to hold another field, whose look must then be
    // saved afresh.
    const auto it = FOrigines.find(&Champ);
    if (it == FOrigines.end() || it->second.Code != Champ.Code()) {
        FOrigines[&Champ] = TOrigine{Champ.Code(),     Champ.TypeChamp(),   Champ.Font(),          Champ.FontColor(),
                                     Champ.AutoSize(), Champ.Transparent(), Champ.RetourALaLigne()};
        return;
    }
    const TOrigine& o = it->second;
    Champ.SetFont(o.Police);
    Champ.SetFontColor(o.Couleur);
    Champ.SetAutoSize(o.AutoSize);
    Champ.SetTransparent(o.Transparent);
    Champ.SetRetourALaLigne(o.RetourALaLigne);
    Champ.SetTypeChamp(o.Type);
}

void TEvaluationBulletin::Evaluer(TCChampDynamique& Champ, bool Clarifie)
{
    // This must come before any handler, or the look left by the previous evaluation would be
    // saved or carried over as the template's own.
    Restaurer(Champ);
    bool traite = RemplirChampsDynamiques(Champ);
    if (Clarifie) {
        // The order matters because the footer handler also acts on fields it does not know: it
        // leaves them blank and white. In the clarified payslip the line handler therefore
        // receives its fields in that state; in the detailed one the line fields are answered
        // before the footer handler is reached.
        traite = traite || RemplirChampsPiedDePage(Champ) || RemplirLignesBulletinClarifie(Champ);
    } else {
        traite = traite || RemplirLignesBulletin(Champ) || RemplirChampsPiedDePage(Champ);
    }
    if (!traite)
        throw EQELException(Source, MessageNonGere.arg(Champ.Code()));
}

// ---- Header ----------------------------------------------------------------------------------------

QString TEvaluationBulletin::ColonneRubrique(const QString& Code) const
{
    // Takes "RUBRIQUE[9950]_7" apart: the text between the brackets is the rubric, one separator
    // after the closing bracket is skipped, and the single digit that follows is the column. Here
    // that reads rubric 9950, digit 7, so item 8 of the record. Only one digit is read, and
    // without a digit the column is 0, so item 1. A missing line gives an empty text.
    const qsizetype ouvre = Code.indexOf(u'[');
    const qsizetype ferme = Code.indexOf(u']');
    const QString rubrique = Code.mid(ouvre + 1, ferme - ouvre - 1);
    const int d = Code.mid(ferme + 2, 1).toInt();
    const QStringList* l = Ligne(rubrique.toInt());
    return l ? l->value(d + 1) : QString();
}

bool TEvaluationBulletin::RemplirChampsDynamiques(TCChampDynamique& Champ) const
{
    using TRegle = QString (*)(const TEvaluationBulletin&);
    // Codes given this rule are known but print nothing. Taking them out of the table would make
    // Evaluer throw for templates that still hold them.
    const auto vide = [](const TEvaluationBulletin&) -> QString { return QString(); };
    // Built once and shared by every evaluation, so the rules capture nothing and receive the
    // current object as their argument.
    static const std::map<QString, TRegle> regles = {
        {QStringLiteral("RS_EMPLOYEUR"),
         [](const TEvaluationBulletin& e) -> QString {
             return e.Valeur("ETAB_LIBELLE") + QStringLiteral(" (") + e.Valeur("ETAB_MATRICULE") + u')';
         }},
        {QStringLiteral("ADR1_EMPLOYEUR"),
         [](const TEvaluationBulletin& e) -> QString {
             // When the flag is set, the three address fields all come from the client file's
             // address instead of the establishment's own columns. The three rules must test the
             // same flag, or the printed address would mix both.
             return EstVrai(e.Valeur("ETAB_B_ENTREPRISE")) ? e.FSource.AdresseDossier().value(0)
                                                           : e.Valeur("ETAB_NUM_LIB_VOIE");
         }},
        {QStringLiteral("ADR2_EMPLOYEUR"),
         [](const TEvaluationBulletin& e) -> QString {
             if (EstVrai(e.Valeur("ETAB_B_ENTREPRISE"))) {
                 // Items past the end of a short list read as empty, so an incomplete address
                 // leaves only the joining space.
                 const QStringList a = e.FSource.AdresseDossier();
                 return a.value(1) + u' ' + a.value(2);
             }
             return e.Valeur("ETAB_SERVICE_DISTRI") + e.Valeur("ETAB_CPLT_ADRESSE");
         }},
        {QStringLiteral("ADR3_EMPLOYEUR"),
         [](const TEvaluationBulletin& e) -> QString {
             if (EstVrai(e.Valeur("ETAB_B_ENTREPRISE"))) {
                 const QStringList a = e.FSource.AdresseDossier();
                 return a.value(3) + u' ' + a.value(4);
             }
             return e.Valeur("ETAB_CODE_POSTAL") + u' ' + e.Valeur("ETAB_VILLE");
         }},
        {QStringLiteral("SIRET_EMPLOYEUR"),
         [](const TEvaluationBulletin& e) -> QString { return e.Valeur("ETAB_SIREN") + e.Valeur("ETAB_NIC"); }},
        {QStringLiteral("NUMERO_OBJET"), [](const TEvaluationBulletin& e) -> QString { return e.Valeur("ETAB_APE"); }},
        {QStringLiteral("CODES_SALARIE"),
         [](const TEvaluationBulletin& e) -> QString {
             return e.Valeur("ETAB_MATRICULE") + QStringLiteral(" / ") + e.Valeur("SAL_MATRICULE");
         }},
        {QStringLiteral("EMPLOI_SALARIE"),
         [](const TEvaluationBulletin& e) -> QString { return e.Valeur("CTT_LIBELLE_EMPLOI"); }},
        {QStringLiteral("SECU_SALARIE"), [](const TEvaluationBulletin& e) -> QString { return e.Valeur("SAL_NIR"); }},
        {QStringLiteral("ETAM_SALARIE"),
         [](const TEvaluationBulletin& e) -> QString {
             // The qualification's label comes first; the job category's label is used only when
             // that one is empty.
             const QString q = e.FSource.Qualification(e.Valeur("PC_CODE"), e.Valeur("CTT_QUALIFICATION"));
             return q.isEmpty() ? e.FSource.CategorieEmploi(e.Valeur("CTT_CATEGORIE_QUALIF")) : q;
         }},
        {QStringLiteral("NOM_SALARIE"),
         [](const TEvaluationBulletin& e) -> QString { return e.Valeur("BUL_NOM_PRENOM_SAL"); }},
        {QStringLiteral("ADR1_SALARIE"),
         [](const TEvaluationBulletin& e) -> QString { return e.Valeur("BUL_ADR1_SAL"); }},
        {QStringLiteral("ADR2_SALARIE"),
         [](const TEvaluationBulletin& e) -> QString { return e.Valeur("BUL_ADR2_SAL"); }},
        {QStringLiteral("ADR3_SALARIE"),
         [](const TEvaluationBulletin& e) -> QString { return e.Valeur("BUL_ADR3_SAL"); }},
        {QStringLiteral("PERIODE_PAIE"),
         [](const TEvaluationBulletin& e) -> QString {
             // Prints "01/03/2024 au 31/03/2024", with ", rattaché à 02/2024" added when the
             // payslip regularises another period.
             QString t = DateBaseEnDateAffichee(e.Valeur("BUL_DATE_DEB")) + QStringLiteral(" au ")
                 + DateBaseEnDateAffichee(e.Valeur("BUL_DATE_FIN"));
             const QString regul = e.Valeur("BUL_PERIODE_REGUL");
             if (!regul.isEmpty())
                 t += QStringLiteral(", rattaché à ") + Periode(regul);
             return t;
         }},
        {QStringLiteral("DATE_PAIE"),
         [](const TEvaluationBulletin& e) -> QString {
             // A payment date outside the month of the period is replaced by the period's last
             // day.
             return DateBaseEnDateAffichee(DateBulletinDansPeriode(e.Valeur("BUL_DATE_REGL"), e.FSource.FinPeriode()));
         }},
        {QStringLiteral("MODE_REGL"),
         [](const TEvaluationBulletin& e) -> QString {
             const QString r = e.Valeur("SAL_REGLEMENT");
             return r == u"01" ? QStringLiteral("Virement")
                 : r == u"02"  ? QStringLiteral("Chèque")
                 : r == u"03"  ? QStringLiteral("Espèce")
                               : QString();
         }},
        {QStringLiteral("DATE_ENTREE"),
         [](const TEvaluationBulletin& e) -> QString { return DateBaseEnDateAffichee(e.FSource.DateEntreeChaine()); }},
        {QStringLiteral("DATE_SORTIE"),
         [](const TEvaluationBulletin& e) -> QString {
             const QString d = e.FSource.DateSortieChaine();
             // Year-first dates sort as text, so a plain comparison works. For a period ending
             // "20240331", an exit on "20240415" is still to come and prints blank.
             return d.isEmpty() || d > e.FSource.FinPeriode() ? QString() : DateBaseEnDateAffichee(d);
         }},
        {QStringLiteral("SUITE"),
         [](const TEvaluationBulletin& e) -> QString {
             return e.FNombrePages >= 2 ? QStringLiteral("SUITE") : QString();
         }},
        {QStringLiteral("SAL_TITRE"), vide},
        {QStringLiteral("DATE_ANCIEN"),
         [](const TEvaluationBulletin& e) -> QString {
             // Three choices in order: the seniority date, then the entry date of the whole
             // contract chain if CTT_I_ACT_PREC is not zero, else the entry date of this contract
             // alone.
             QString d = e.Valeur("ANC_DATE");
             if (d.isEmpty())
                 d = e.Valeur("CTT_I_ACT_PREC").toInt() != 0 ? e.FSource.DateEntreeChaine()
                                                             : e.Valeur("CTT_DATE_ENTREE");
             return DateBaseEnDateAffichee(d);
         }},
        {QStringLiteral("VILLE_EMPLOYEUR"), vide},
        {QStringLiteral("NOM_JF_SALARIE"),
         [](const TEvaluationBulletin& e) -> QString {
             const QString n = e.Valeur("SAL_NOM_USAGE");
             return n.isEmpty() ? e.Valeur("SAL_NOM_NAISSANCE") : n;
         }},
        {QStringLiteral("CODE_BANQUE"), vide},
        {QStringLiteral("CODE_GUICHET"), vide},
        {QStringLiteral("CODE_COMPTE"), vide},
        {QStringLiteral("IBAN"), [](const TEvaluationBulletin& e) -> QString { return e.Valeur("SAL_IBAN"); }},
        {QStringLiteral("SWIFT"), [](const TEvaluationBulletin& e) -> QString { return e.Valeur("SAL_BIC"); }},
        {QStringLiteral("CLE_RIB"), vide},
        {QStringLiteral("DOMICILIATION"), vide},
        {QStringLiteral("TITULAIRE"), vide},
        {QStringLiteral("SAL_DATE_ENT"), vide},
        {QStringLiteral("COEFF_CP"), [](const TEvaluationBulletin& e) -> QString { return e.Valeur("CTT_R_COEF"); }},
        {QStringLiteral("NIVEAU_CP"), vide},
        {QStringLiteral("POSITION_CP"), vide},
        {QStringLiteral("ECHELON_CP"),
         [](const TEvaluationBulletin& e) -> QString { return e.Valeur("CTT_ECHELON_QUALIF"); }},
        {QStringLiteral("CATEGORIE_CP"), vide},
        {QStringLiteral("CHOIX_DATE_ENTREE"),
         [](const TEvaluationBulletin& e) -> QString {
             // A transfer date takes precedence over the chain's entry date.
             const QString d = e.Valeur("CTT_DATE_TRANSFERT");
             return DateBaseEnDateAffichee(d.isEmpty() ? e.FSource.DateEntreeChaine() : d);
         }},
        {QStringLiteral("CONVENTION"),
         [](const TEvaluationBulletin& e) -> QString { return e.FSource.Convention(e.Valeur("CTT_CONV_COL")); }},
        {QStringLiteral("SAL_PAYS"), [](const TEvaluationBulletin& e) -> QString { return e.Valeur("BUL_SAL_PAYS"); }},
        {QStringLiteral("PAYS_EMPLOYEUR"), vide},
        {QStringLiteral("SAL_EMAIL"), [](const TEvaluationBulletin& e) -> QString { return e.Valeur("SAL_EMAIL"); }},
        {QStringLiteral("DUREE_ANCIEN"), vide},
    };
    const QString code = Champ.Code();
    if (const auto it = regles.find(code); it != regles.end()) {
        // Wrapping is forced whatever the template says; Restaurer puts the template's choice back
        // at the next evaluation.
        if (code == u"CONVENTION")
            Champ.SetRetourALaLigne(true);
        Champ.SetEnChaine(it->second(*this));
        return true;
    }
    // These codes carry their own rubric and column, so they cannot be listed in the table. The
    // code must start with the word: "CONGES_RUBRIQUE[...]" is left to the paid-leave block.
    if (code.startsWith(QStringLiteral("RUBRIQUE")) && code.contains(u'[') && code.contains(u']')) {
        Champ.SetEnChaine(ColonneRubrique(code));
        return true;
    }
    return false;
}

// ---- Footer ----------------------------------------------------------------------------------------

bool TEvaluationBulletin::RemplirPiedBulletin(TCChampDynamique& Champ) const
{
    const QString code = Champ.Code();
    if (code == u"NET_PAYER_ALPHA") {
        const Currency net = Montant(9950, 7);
        const Currency absolu = net < Currency{} ? -net : net;
        const QString mots = MontantEnLettres(QStringLiteral("Euros"), QStringLiteral("Cents"), absolu);
        Champ.SetEnChaine(net < Currency{} ? QStringLiteral("moins ") + mots : mots);
        return true;
    }
    bool traite = false;
    for (const auto& [Marque, Rubrique] : {std::pair{"PIEDMOIS_C", 9950}, std::pair{"PIEDCUMUL_C", 9951}}) {
        if (!code.contains(QLatin1String(Marque)))
            continue;
        const int n = QString(code).remove(QLatin1String(Marque)).toInt();
        const QStringList* l = Ligne(Rubrique);
        if (!l)
            RubriqueAbsente(Rubrique);
        Champ.SetEnChaine(l->value(n + 1));
        traite = true;
    }
    static const std::map<QString, int> evolution = {
        {QStringLiteral("EVOL_REMUN"), 7}, {QStringLiteral("TOT_VERS_EMP"), 8}, {QStringLiteral("ALLEG_COT"), 9}};
    if (const auto it = evolution.find(code); it != evolution.end()) {
        if (!Ligne(7030))
            RubriqueAbsente(7030);
        Champ.SetEnChaine(TexteMontant(Montant(7030, it->second)));
        traite = true;
    }
    static const QStringList impot = {QStringLiteral("NET_AVANT_PAS"), QStringLiteral("PAS_BASE"),
                                      QStringLiteral("PAS_TAUX"),      QStringLiteral("PAS_MONTANT"),
                                      QStringLiteral("PAS_PERSO"),     QStringLiteral("CUMUL_ANNUEL")};
    // The test is on a part of the code, so longer codes match too. "PAS_MONTANT_1" and
    // "CUMUL_ANNUEL_1" also enter this block, which is why they are ruled out by name below.
    const bool codeImpot =
        std::any_of(impot.begin(), impot.end(), [&code](const QString& m) { return code.contains(m); });
    if (codeImpot) {
        traite = true;
        // Blanked first, and already counted as handled: a figure whose line is missing then
        // prints nothing and raises no error.
        ViderChamp(Champ);
        const QStringList* net = Ligne(9950);
        const QStringList* pas = Ligne(5105);
        // The withheld amount is subtracted from the net to get back to the figure before tax. The
        // line holds it as a negative: with a net of 1900 and an amount of -100, 2000 is printed.
        if (code.contains(u"NET_AVANT_PAS") && net)
            Champ.SetEnChaine(TexteMontant(Montant(9950, 7) - (pas ? Montant(5105, 3) : Currency{})));
        // Base, rate, amount and yearly sum need both the net line and the tax line.
        if (net && pas) {
            if (code.contains(u"PAS_BASE"))
                Champ.SetEnChaine(TexteMontant(Montant(5105, 1)));
            if (code.contains(u"PAS_TAUX"))
                Champ.SetEnChaine(TexteMontant(Montant(5105, 2)));
            // The sign is turned so that a withholding of -100 prints as 100. The code ending in
            // "_1" belongs to the exempted figures further down.
            if (code.contains(u"PAS_MONTANT") && !code.contains(u"PAS_MONTANT_1"))
                Champ.SetEnChaine(TexteMontant(-Montant(5105, 3)));
            // Without the taxable net's line there is no yearly sum to show.
            if (code.contains(u"CUMUL_ANNUEL") && !code.contains(u"CUMUL_ANNUEL_1") && Ligne(5100))
                Champ.SetEnChaine(TexteMontant(-Montant(5100, 10)));
        }
        // Outside the test on both lines, so this wording prints even without a tax line, then as
        // "non personnalisé".
        if (code.contains(u"PAS_PERSO"))
            Champ.SetEnChaine(pas && Montant(5105, 9) == Currency::FromInt(1)
                                  ? QStringLiteral("Taux personnalisé")
                                  : QStringLiteral("Taux non personnalisé"));
    }
    const bool exonere = code.contains(u"PAS_MONTANT_1") || code.contains(u"CUMUL_ANNUEL_1");
    if (exonere && Ligne(5194)) {
        traite = true;
        const QString debut = Valeur("BUL_DATE_DEB");
        // "20240301" gives year 2024 and month 3, which choose both the rate and the payslips to
        // add up.
        const int annee = debut.left(4).toInt();
        const int mois = debut.mid(4, 2).toInt();
        const Currency taux = FSource.TauxExonere(annee, mois);
        Currency valeur;
        if (code.contains(u"PAS_MONTANT_1")) {
            valeur = Montant(5194, 3);
            if (Ligne(5231) && Montant(5231, 3) != Currency{})
                valeur = valeur - (Montant(5231, 1) * taux / Currency::FromInt(100));
        } else {
            valeur = FSource.CumulExonere(annee, mois, taux);
        }
        // The cap holds for the month's figure as for the yearly one: 8000 prints as 7500, 6000
        // stays as it is.
        Champ.SetEnChaine(TexteMontant(std::min(valeur, Currency::FromInt(PlafondExonere))));
    }
    if (code.contains(u"NET_SOCIAL")) {
        traite = true;
        Champ.SetEnChaine(TexteMontant(Montant(9952, 6)));
    }
    return traite;
}

// ---- Paid leave --------------------------------------------------------------------------------------

bool TEvaluationBulletin::RemplirBlocConges(TCChampDynamique& Champ) const
{
    const QString code = Champ.Code();
    if (!code.contains(u"CONGES_"))
        return false;
    // The rest of the code chooses the case: "VISIBLE" for the mask, a name in "LIB_" for a
    // caption, "RUBRIQUE[...]" for a column, a number for a counter.
    const QString reste = QString(code).remove(QStringLiteral("CONGES_"));
    // The block's mask shows no text of its own (its code's caption would
    // print otherwise).
    Champ.SetEnChaine(QString());
    // One counter other than zero is enough to show the whole block. Missing lines read as zero,
    // so a payslip without any leave line counts as having no data.
    const bool donnees = Montant(9000, 2) != Currency{} || Montant(9001, 2) != Currency{}
        || Montant(9002, 3) != Currency{} || Montant(9953, 1) != Currency{} || Montant(9953, 2) != Currency{}
        || Montant(9953, 3) != Currency{} || Montant(9963, 1) != Currency{} || Montant(9963, 2) != Currency{}
        || Montant(9963, 3) != Currency{} || Montant(9973, 1) != Currency{} || Montant(9973, 2) != Currency{};
    // With nothing to show, the mask turns opaque, captions are emptied and figures are set to
    // zero. Every code of the block is accepted here, whereas with data an unknown one is refused
    // below.
    if (!donnees) {
        if (reste == u"VISIBLE")
            Champ.SetTransparent(false);
        else if (reste.startsWith(u"LIB"))
            Champ.SetEnChaine(QString());
        else
            Champ.SetEnDecimal(0);
        return true;
    }
    static const std::map<QString, QString> libelles = {
        {QStringLiteral("LIB_CONGES"), QStringLiteral("CONGES")},
        {QStringLiteral("LIB_ACQUIS"), QStringLiteral("Acquis")},
        {QStringLiteral("LIB_PRIS"), QStringLiteral("Pris")},
        {QStringLiteral("LIB_SOLDE"), QStringLiteral("Solde")},
        {QStringLiteral("LIB_PER_EN_COURS"), QStringLiteral("Période en cours")}};
    if (reste == u"VISIBLE") {
        // A see-through mask lets the block beneath it appear.
        Champ.SetTransparent(true);
    } else if (code.startsWith(u"CONGES_RUBRIQUE")) {
        // The prefix must be gone before this call, but the test above is on the full code.
        Champ.SetEnChaine(ColonneRubrique(reste));
    } else if (const auto it = libelles.find(reste); it != libelles.end()) {
        Champ.SetEnChaine(it->second);
    } else {
        bool ok = false;
        const int k = reste.toInt(&ok);
        if (!ok)
            return false;
        // "CONGES_1" to "CONGES_3" stand for rubrics 9000 to 9002, so "CONGES_4" gives 9003 and
        // throws. The first two print amount 2, the third amount 3. A rest that is no number
        // returns false, leaving the code to the next handler.
        const int rubrique = 8999 + k;
        if (rubrique < 9000 || rubrique > 9002)
            throw EQELException(Source, MessageConges.arg(rubrique));
        Champ.SetEnChaine(TexteMontant(Montant(rubrique, rubrique == 9002 ? 3 : 2)));
    }
    return true;
}

// ---- Other fields ------------------------------------------------------------------------------------

bool TEvaluationBulletin::RemplirChampsDivers(TCChampDynamique& Champ) const
{
    const QString code = Champ.Code();
    if (code == u"LIB_PIED_BUL") {
        Champ.SetEnChaine(Valeur("PB_MEMO_COMMENTAIRE"));
        return true;
    }
    if (code == u"MON_CONTR") {
        Champ.SetEnChaine(QStringLiteral("EUROS"));
        return true;
    }
    // Each code gives its rubric and the number of the amount to print.
    static const std::map<QString, std::pair<int, int>> montants = {{QStringLiteral("BRUT_FRS"), {2000, 3}},
                                                                    {QStringLiteral("NET_IMP_FRS"), {9950, 5}},
                                                                    {QStringLiteral("NET_PAYER_FRS"), {9950, 7}}};
    if (const auto it = montants.find(code); it != montants.end()) {
        const auto [Rubrique, K] = it->second;
        // A missing line leaves the field blank, where Montant alone would give a zero.
        if (Ligne(Rubrique))
            Champ.SetEnChaine(TexteMontant(Montant(Rubrique, K)));
        else
            ViderChamp(Champ);
        return true;
    }
    if (code == u"BONI_REPOS" || code == u"LIB_BONI_REPOS") {
        // Currency holds ten-thousandths, so the division gives whole minutes: 95 prints as "01 H
        // 35 mn". Caption and figure share this value, so at zero both disappear together.
        const qint64 minutes = Ligne(9040) ? Montant(9040, 3).Valeur / 10000 : 0;
        QString t;
        if (minutes != 0)
            t = code == u"LIB_BONI_REPOS" ? QStringLiteral("Boni repos 35h")
                                          : QStringLiteral("%1 H %2 mn")
                                                .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                                .arg(minutes % 60, 2, 10, QLatin1Char('0'));
        Champ.SetEnChaine(t);
        return true;
    }
    return false;
}

bool TEvaluationBulletin::RemplirChampsPiedDePage(TCChampDynamique& Champ) const
{
    // The value is worked out on every page, before the last-page rule may blank it. A missing
    // rubric therefore throws from the first page on.
    const bool traite = RemplirPiedBulletin(Champ) || RemplirBlocConges(Champ) || RemplirChampsDivers(Champ);
    // A page count of 0 is read as 1, so that a single page still shows its footer.
    const bool dernierePage = Champ.NumeroDePageLocal() >= std::max(FNombrePages, 1);
    if (!traite || !dernierePage) {
        // The mask acts through its transparency, not its text, so it is neither whitened nor
        // cleared on the earlier pages and keeps hiding or showing the block.
        if (Champ.Code() == u"CONGES_VISIBLE") {
            Champ.SetFontColor(Qt::black);
        } else {
            Champ.SetFontColor(Qt::white);
            ViderChamp(Champ);
        }
    } else {
        Champ.SetFontColor(Qt::black);
    }
    return traite;
}

bool TEvaluationBulletin::RemplirLignesBulletin(TCChampDynamique& Champ) const
{
    // No value means that the code is not a line field, and the next handler is tried.
    const std::optional<TChampLigne> l = AnalyserChampLigne(Champ.Code());
    if (!l)
        return false;
    // The page is raised to at least 1, so a field not yet placed on a page is treated as being on
    // the first.
    RemplirChampLigneDetail(Champ, *l, std::max(Champ.NumeroDePageLocal(), 1), FLignesParPage, FDetail, FLignes, Gras);
    return true;
}

bool TEvaluationBulletin::RemplirLignesBulletinClarifie(TCChampDynamique& Champ) const
{
    // The clarified payslip reads the code itself; its answer tells Evaluer whether the field was
    // handled.
    return FClarifie.RemplirChamp(Champ, std::max(Champ.NumeroDePageLocal(), 1), FLignesParPage, FLignesClarifie);
}
