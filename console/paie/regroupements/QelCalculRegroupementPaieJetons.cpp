// The tokens: fields of the contract's rows, variables, period bounds,
// amount tokens and line functions.
#include "console/paie/regroupements/QelCalculRegroupementPaie.h"

#include "console/paie/regroupements/LignesPaie.h"
#include "foundation/dates/UtilsDate.h"

namespace {

// Rewrites the tokens of a payroll formula as numbers and dates inside its text, and computes
// expressions over a table of payroll lines. The two substitution methods return a changed copy of
// the formula and set FSubstitution when they meet a field or variable token. Field tokens go
// through ValeurChamp, which places the contract table on FContratEnCoursCalcul, then follows that
// row's SAL_ID or ETAB_ID to the employee or establishment. Variable tokens are summed month by
// month through FModuleInfosVariables. These lookups move the cursors of the tables they read, and
// a field token whose row or field is not found raises an exception.
QString DateTexte(TDateTime D)
{
    return FormatDateTime(QStringLiteral("yyyymmdd"), D);
}

// An amount as the formula evaluator reads it back (decimal comma, no
// thousands separator), whatever the host's locale.
QString TexteMontant(Currency Valeur)
{
    return CurrToStr(Valeur);
}

// Callers pass the formula as they received it, not their half-substituted copy, so the message
// shows the text that was written. As it does not return, the code after a failed check can use
// its indexes without testing them again.
[[noreturn]] void FormuleMalEcrite(const QString& Jeton, const QString& Formule)
{
    throw EConvertError(Format(QStringLiteral("Jeton \"%s\" mal écrit dans la formule \"%s\""), {Jeton, Formule}));
}

} // namespace

// ---- Rows of the contract ----------------------------------------------------------------

void TQelCalculRegroupementPaie::PositionnerContrat()
{
    TQELMemTable* c = FKTableContrat;
    if (!c || !c->Active())
        throw Exception(QStringLiteral("Le code contrat n'existe pas"));
    const TField* id = c->FieldByName(QStringLiteral("CTT_ID"));
    // A cursor already on the right row is left alone, which spares a Locate for each further
    // field token of the same contract.
    if (!c->IsEmpty() && !c->Eof() && id->AsInteger() == FContratEnCoursCalcul)
        return;
    if (!c->Locate(QStringLiteral("CTT_ID"), FContratEnCoursCalcul))
        throw Exception(QStringLiteral("Le code contrat n'existe pas"));
}

// Reads "TABLE:FIELD" from the row tied to the contract being computed. Table names are compared
// with their case. A reference without a colon leaves the field name empty and ends in the
// "introuvable" exception, provided the table is known.
QVariant TQelCalculRegroupementPaie::ValeurChamp(const QString& ReferenceBrute, TField** Champ)
{
    QString reference = ReferenceBrute;
    reference.remove(u' ');
    const qsizetype deuxPoints = reference.indexOf(u':');
    const QString table = deuxPoints < 0 ? reference : reference.left(deuxPoints);
    const QString champ = deuxPoints < 0 ? QString() : reference.mid(deuxPoints + 1);

    PositionnerContrat();
    TQELMemTable* source = nullptr;
    if (table == u"CONTRAT") {
        source = FKTableContrat;
    } else if (table == u"SALARIE") {
        // This must come after PositionnerContrat: the employee is the one named by the contract
        // row under the cursor.
        const QString salId = FKTableContrat->FieldByName(QStringLiteral("SAL_ID"))->AsString();
        TQELMemTable* s = FKTableSalarie;
        if (!s || !s->Active())
            throw Exception(QStringLiteral("Le code salarié n'existe pas "));
        // IsEmpty and Eof are tested first so that SAL_ID is compared only when the cursor stands
        // on a row; otherwise Locate looks for it.
        if (s->IsEmpty() || s->Eof() || s->FieldByName(QStringLiteral("SAL_ID"))->AsString() != salId)
            if (!s->Locate(QStringLiteral("SAL_ID"), salId))
                throw Exception(QStringLiteral("Le code salarié n'existe pas "));
        source = s;
    } else if (table == u"ETABLISSEMENT") {
        const int etabId = FKTableContrat->FieldByName(QStringLiteral("ETAB_ID"))->AsInteger();
        TQELMemTable* e = FKTableEtablissement;
        if (!e || !e->Active())
            throw Exception(QStringLiteral("Le code établissement n'existe pas"));
        if (e->IsEmpty() || e->Eof() || e->FieldByName(QStringLiteral("ETAB_ID"))->AsInteger() != etabId)
            if (!e->Locate(QStringLiteral("ETAB_ID"), etabId))
                throw Exception(QStringLiteral("Le code établissement n'existe pas"));
        source = e;
    } else {
        throw Exception(Format(QStringLiteral("Impossible d'utiliser la table %s"), {table}));
    }
    TField* f = champ.isEmpty() ? nullptr : source->FindField(champ);
    if (!f)
        throw Exception(Format(QStringLiteral("Le champ %s est introuvable dans la table %s"), {champ, table}));
    // The caller may ask for the field as well, to learn its type. It still belongs to the table
    // and reads whatever row the cursor is on.
    if (Champ)
        *Champ = f;
    return f->Value();
}

QString TQelCalculRegroupementPaie::SubstituerChamps(const QString& FormuleInitiale)
{
    QString formule = FormuleInitiale;
    // Text comparisons: "@CHAMPTEXTE[T:F] op \"text\"" becomes (1) or (0).
    const QString texte = QStringLiteral("@CHAMPTEXTE[");
    if (formule.contains(u"@CHAMPTEXTE"))
        FSubstitution = true;
    // The search restarts from the beginning each time; it ends because each pass replaces one
    // token by (1) or (0). This loop must run before the numeric one: "@CHAMPTEXTE" also begins
    // with "@CHAMP", and would be refused there for want of a bracket right after it.
    for (qsizetype debut = formule.indexOf(texte); debut >= 0; debut = formule.indexOf(texte)) {
        const qsizetype crochet = formule.indexOf(u']', debut);
        // Each search starts from the previous mark and hands on -1 when that mark is absent, so
        // the single test on guillemet2 covers a missing bracket or quote.
        const qsizetype guillemet1 = crochet < 0 ? -1 : formule.indexOf(u'"', crochet);
        const qsizetype guillemet2 = guillemet1 < 0 ? -1 : formule.indexOf(u'"', guillemet1 + 1);
        if (guillemet2 < 0)
            FormuleMalEcrite(QStringLiteral("@CHAMPTEXTE"), FormuleInitiale);
        // With @CHAMPTEXTE[SALARIE:F] = "x" at index 0, the prefix takes 12 characters, the
        // bracket is at 21 and the quotes at 25 and 27. The reference is then the 9 characters
        // from 12, the operator " = " once trimmed, and the expected text "x".
        const QString reference = formule.mid(debut + texte.size(), crochet - debut - texte.size());
        const QString operateur = Trim(formule.mid(crochet + 1, guillemet1 - crochet - 1));
        const QString attendu = formule.mid(guillemet1 + 1, guillemet2 - guillemet1 - 1);
        if (operateur != u"=" && operateur != u"<>")
            throw Exception(
                Format(QStringLiteral("Comparaison invalide %s %s \"%s\""), {reference, operateur, attendu}));
        // The case of letters does not count, but spaces inside the quotes do.
        const bool egal = QString::compare(ValeurChamp(reference).toString(), attendu, Qt::CaseInsensitive) == 0;
        const bool vrai = operateur == u"=" ? egal : !egal;
        formule.replace(debut, guillemet2 - debut + 1, vrai ? QStringLiteral("(1)") : QStringLiteral("(0)"));
    }

    // Numeric fields: "@CHAMP[T:F]" becomes the field's number.
    if (formule.contains(u"@CHAMP"))
        FSubstitution = true;
    for (qsizetype debut = formule.indexOf(u"@CHAMP"); debut >= 0; debut = formule.indexOf(u"@CHAMP")) {
        const qsizetype crochet = formule.indexOf(u']', debut);
        // The 6 is the length of "@CHAMP": the next character has to be the opening bracket.
        if (debut + 6 >= formule.size() || formule.at(debut + 6) != u'[' || crochet < 0)
            FormuleMalEcrite(QStringLiteral("@CHAMP"), FormuleInitiale);
        const QString jeton = formule.mid(debut, crochet - debut + 1);
        TField* champ = nullptr;
        // Drops the 7 characters of "@CHAMP[" and the closing bracket: the 17 characters of
        // "@CHAMP[CONTRAT:F]" leave the 9 of "CONTRAT:F".
        const QVariant v = ValeurChamp(jeton.mid(7, jeton.size() - 8), &champ);
        double nombre = 0;
        if (champ->DataType() == ftBoolean) {
            nombre = champ->AsBoolean() ? 1 : 0;
        } else if (v.typeId() == QMetaType::QString) {
            // A number held as text is tried without its spaces, then with a comma for the point:
            // "1 234.5" is tried as "1234.5", then as "1234,5". Text that neither attempt can read
            // counts as 0, as a null value does.
            QString t = v.toString();
            t.remove(u' ');
            if (!TryStrToFloat(t, nombre) && !TryStrToFloat(QString(t).replace(u'.', u','), nombre))
                nombre = 0;
        } else if (!v.isNull()) {
            nombre = v.toDouble();
        }
        // Replaces each copy of this token at once, so a field repeated in the formula is read a
        // single time.
        formule.replace(jeton, TexteMontant(Currency::FromDouble(nombre)));
    }
    return formule;
}

// ---- Variables and period bounds ----------------------------------------------------------

bool TQelCalculRegroupementPaie::JetonVariablePresent(const QString& Formule)
{
    // "V1[" to "V10[", "S1[" to "S10[", "G1[" to "G6[": one pass over the
    // brackets, the digits before each read back to their letter.
    const auto chiffre = [&](qsizetype I) { return Formule[I] >= u'0' && Formule[I] <= u'9'; };
    // The limits tested here repeat those of the genres table in SubstituerVariables. A letter or
    // a higher rank added there alone would be skipped, because this method would report no token.
    for (qsizetype crochet = Formule.indexOf(u'['); crochet >= 0; crochet = Formule.indexOf(u'[', crochet + 1)) {
        qsizetype debut = crochet;
        while (debut > 0 && chiffre(debut - 1) && crochet - debut < 3)
            --debut;
        // Refuses a bracket without digits, digits with no letter before them, a leading zero and
        // a number longer than three digits. For "V10[" the bracket is at 3 and debut stops at 1,
        // giving 10 and the letter V; "G7[" is over its limit, so the scan goes on.
        if (debut == crochet || debut == 0 || Formule[debut] == u'0' || chiffre(debut - 1))
            continue;
        const int n = QStringView(Formule).mid(debut, crochet - debut).toInt();
        const QChar lettre = Formule[debut - 1];
        if (((lettre == u'V' || lettre == u'S') && n <= 10) || (lettre == u'G' && n <= 6))
            return true;
    }
    return false;
}

QString TQelCalculRegroupementPaie::SubstituerVariables(const QString& FormuleInitiale, int AnneeDeb, int MoisDeb,
                                                        int AnneeFin, int MoisFin)
{
    QString formule = FormuleInitiale;
    struct TGenre
    {
        QChar Lettre;
        int Max;
    };
    const TGenre genres[] = {{u'V', 10}, {u'G', 6}, {u'S', 10}};
    // Most formulas hold none: their twenty-six searches are skipped.
    const bool aucunJeton = !JetonVariablePresent(formule);
    for (const TGenre& g : genres) {
        if (aucunJeton)
            break;
        while (true) {
            // The first token found in the order 1, 2 ... Max.
            qsizetype debut = -1;
            int rang = 0;
            QString prefixe;
            // The bracket is part of the prefix, so "V1[" cannot match inside "V10[". The loop
            // stops on the first hit, leaving prefixe and rang describing it; n has already moved
            // on by then.
            for (int n = 1; n <= g.Max && debut < 0; ++n) {
                prefixe = g.Lettre + QString::number(n) + u'[';
                debut = formule.indexOf(prefixe);
                rang = n;
            }
            if (debut < 0)
                break;
            const qsizetype fin = formule.indexOf(u']', debut);
            if (fin < 0)
                FormuleMalEcrite(prefixe, FormuleInitiale);
            const QString jeton = formule.mid(debut, fin - debut + 1);
            // In "V3[120]" the rank is 3 and the code 120. StrToInt raises an exception when the
            // brackets hold anything but an integer.
            const int code = StrToInt(Trim(jeton.mid(prefixe.size(), jeton.size() - prefixe.size() - 1)));
            if (!FModuleInfosVariables)
                throw Exception(QStringLiteral("Le module de variables n'est pas initialisé"));

            QString paramConv;
            int etabCode = 0;
            // A G token needs no contract. For V and S, a closed table or a contract not found is
            // no error here: the lookup then gets an empty paramConv and, for S, an etabCode of 0.
            if (g.Lettre != u'G' && FKTableContrat && FKTableContrat->Active()) {
                // The variables of the contract being computed, of its agreement
                // and of its establishment.
                if (FKTableContrat->Locate(QStringLiteral("CTT_ID"), FContratEnCoursCalcul)) {
                    paramConv = FKTableContrat->FieldByName(QStringLiteral("PC_CODE"))->AsString();
                    etabCode = FKTableContrat->FieldByName(QStringLiteral("ETAB_ID"))->AsInteger();
                }
            }
            Currency somme;
            for (int annee = AnneeDeb; annee <= AnneeFin; ++annee) {
                // Only the first and last years are cut short: November 2023 to February 2024
                // reads months 11 and 12, then 1 and 2. Reversed bounds read no month and leave
                // the sum as it started.
                const int premier = annee == AnneeDeb ? MoisDeb : 1;
                const int dernier = annee == AnneeFin ? MoisFin : 12;
                for (int mois = premier; mois <= dernier; ++mois) {
                    TInfosVariable info;
                    if (g.Lettre == u'G')
                        info = FModuleInfosVariables->InfosVariableGenerale(code, annee, mois, false);
                    else if (g.Lettre == u'V')
                        info = FModuleInfosVariables->InfosVariableActiviteHorsRegul(
                            code, annee, mois, FContratEnCoursCalcul, false, 0, paramConv);
                    else
                        info = FModuleInfosVariables->InfosVariableActiviteHorsRegul(
                            code, annee, mois, FContratEnCoursCalcul, true, etabCode, paramConv);
                    // The rank in the token is the index into Montants, used as it stands from 1:
                    // "V3[120]" adds Montants[3] of variable 120 for each month.
                    somme = somme + info.Montants[rang];
                }
            }
            formule.replace(jeton, TexteMontant(somme));
            FSubstitution = true;
        }
    }
    // The dates are formatted only for a formula that holds them.
    if (formule.contains(u'@')) {
        // DatePeriode takes the month before the year, the reverse of this method's own
        // parameters.
        formule.replace(QStringLiteral("@DATE_DEBUT_PERIODE_CALCUL"),
                        DateTexte(UtilsDate::DatePeriode(MoisDeb, AnneeDeb).Deb));
        formule.replace(QStringLiteral("@DATE_FIN_PERIODE_CALCUL"),
                        DateTexte(UtilsDate::DatePeriode(MoisFin, AnneeFin).Fin));
    }
    return formule;
}

// ---- Line expressions ------------------------------------------------------------------------

Currency TQelCalculRegroupementPaie::CalculExpression(TQELMemTable* kbmMemTableBUL_N, const QString& Expression,
                                                      int ContratId, const TPeriode& Periode,
                                                      TQelModuleInfosVariables* QelModuleInfosVariables)
{
    // An absent or closed table gives a zero amount instead of an exception.
    if (!kbmMemTableBUL_N || !kbmMemTableBUL_N->Active())
        return Currency{};
    const TLignesPaie lignes(*kbmMemTableBUL_N);
    // Only the very first character decides. A line function gets the variables module but not the
    // period; a plain expression gets the period but not the module.
    if (Expression.startsWith(u'@'))
        return lignes.FonctionLignes(Expression, ContratId, QelModuleInfosVariables);
    return lignes.SommeMontants(Expression, ContratId, Periode);
}
