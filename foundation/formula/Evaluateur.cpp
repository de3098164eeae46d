/*
 * Evaluates formulas: statements ended by semicolons, with assignments, conditions and jumps to
 * labels, computed in double. Calculer walks the text; EvaluerExpression turns keywords into
 * one-character codes, makes precedence explicit with parentheses, then replaces the innermost
 * group by its value as text until one number is left. A condition is rewritten as jumps between
 * labels and run by a child evaluator, which hands back its value, its messages and a label to go
 * on from. FAllerA carries a jump from the expression level up to the statement loop, and
 * FLigneEnCours the statement quoted in errors.
 */
#include "foundation/formula/Evaluateur.h"

#include "foundation/runtime/Exception.h"
#include "foundation/text/QELChaine.h"
#include "foundation/text/QELFormater.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/SysUtils.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace {

// One-character codes of the operator keywords.
constexpr char16_t CodeXou = 1;
constexpr char16_t CodeNon = 2;
constexpr char16_t CodeSupEgal = 3;
constexpr char16_t CodeInfEgal = 4;
constexpr char16_t CodeDifferent = 5;
constexpr char16_t CodeLn = 6;
constexpr char16_t CodeMin = 7;
constexpr char16_t CodeMax = 8;
// The codes go from 8 to 14 because 9, 10 and 13 are tab, LF and CR, which a formula's own text
// can hold; a code there would turn them into operators.
constexpr char16_t CodeAbs = 14;
constexpr char16_t CodeArr = 15;
constexpr char16_t CodeTronq = 16;
constexpr char16_t CodeArm = 17;
constexpr char16_t CodeArt = 18;
constexpr char16_t CodeAre = 24;
constexpr char16_t CodeDiv = 25;
constexpr char16_t CodeMod = 26;
// A minus inside a bracketed name, while precedence is worked out.
constexpr char16_t CodeMoinsCrochet = 19;
// Parentheses inside quoted texts, so that they are no groups.
constexpr char16_t CodeParOuvranteGuillemets = 20;
constexpr char16_t CodeParFermanteGuillemets = 21;

// One keyword and its code. Long must be in upper case, since TraduireOperateurs upper-cases the
// text before it looks for it.
struct TEnregConvert
{
    const char16_t* Long;
    char16_t Court;
};

// In replacement order.
constexpr TEnregConvert TableOperateurs[] = {
    {u"@ET", u'&'},       {u"@XOU", CodeXou},     {u"@NON", CodeNon},     {u"@OU", u'|'},     {u">=", CodeSupEgal},
    {u"<=", CodeInfEgal}, {u"<>", CodeDifferent}, {u"@LN", CodeLn},       {u"@MIN", CodeMin}, {u"@MAX", CodeMax},
    {u"@ABS", CodeAbs},   {u"@ARR", CodeArr},     {u"@TRONQ", CodeTronq}, {u"@ARM", CodeArm}, {u"@ART", CodeArt},
    {u"@ARE", CodeAre},   {u"@DIV", CodeDiv},     {u"@MOD", CodeMod},
};

// Decides where an operand ends, both in Parentheser and in RetirerEltStx. A new operator needs
// its code here and a case in Appliquer, plus a line in TableOperateurs if it is written as a
// keyword. The codes that stand for a bracketed minus or quoted parentheses are left out on
// purpose, so that they pass as characters of a name.
bool EstOperateur(QChar C)
{
    switch (C.unicode()) {
    case CodeXou:
    case CodeNon:
    case CodeSupEgal:
    case CodeInfEgal:
    case CodeDifferent:
    case CodeLn:
    case CodeMin:
    case CodeMax:
    case CodeAbs:
    case CodeArr:
    case CodeTronq:
    case CodeArm:
    case CodeArt:
    case CodeAre:
    case CodeDiv:
    case CodeMod:
    case u'&':
    case u'*':
    case u'+':
    case u'-':
    case u'/':
    case u'<':
    case u'=':
    case u'>':
    case u'|': return true;
    default: return false;
    }
}

// Comparisons and logical operators count as high priority too: 1+2=3 is grouped as 1+(2=3) and
// gives 1. To compare a sum, a formula has to put it in parentheses.
bool EstHautePriorite(QChar C)
{
    return C != u'+' && C != u'-' && EstOperateur(C);
}

// These use only the operand on their right. The other keyword operators stand between two
// operands.
bool EstFonctionUnaire(QChar C)
{
    switch (C.unicode()) {
    case CodeNon:
    case CodeLn:
    case CodeAbs:
    case CodeArr:
    case CodeTronq:
    case CodeArm:
    case CodeArt:
    case CodeAre: return true;
    default: return false;
    }
}

// From Depart in direction Pas (1 rightwards, -1 leftwards), over balanced
// parentheses, to the parenthesis that closes the enclosing group or, at
// depth 0, to a character that Arret accepts; the text's end (size or -1)
// when neither comes.
template <typename F>
qsizetype Balayer(const QString& Texte, qsizetype Depart, int Pas, F Arret)
{
    // Going leftwards, ")" is the parenthesis that enters a group and "(" the one that leaves it.
    const QChar entrante = Pas > 0 ? u'(' : u')';
    const QChar sortante = Pas > 0 ? u')' : u'(';
    int profondeur = 0;
    qsizetype j = Depart;
    // A start outside the text is returned as it is. An operator at position 0 thus scans from -1,
    // and the caller's "+ 1" puts the parenthesis at the very beginning.
    for (; j >= 0 && j < Texte.size(); j += Pas) {
        const QChar d = Texte.at(j);
        if (d == entrante) {
            ++profondeur;
        } else if (d == sortante) {
            if (profondeur == 0)
                break;
            --profondeur;
        } else if (profondeur == 0 && Arret(d)) {
            break;
        }
    }
    return j;
}

// Replaces De by Vers inside square brackets ("[" opens, "]" closes, no
// nesting), where the characters of a bracketed name are no syntax.
void RemplacerDansCrochets(QString& Texte, QChar De, QChar Vers)
{
    bool crochet = false;
    for (QChar& c : Texte) {
        if (c == u'[')
            crochet = true;
        else if (c == u']')
            crochet = false;
        else if (c == De && crochet)
            c = Vers;
    }
}

bool EstPlusOuMoins(QChar C)
{
    return C == u'+' || C == u'-';
}

const QString FinLigne = QStringLiteral("\r\n");

// Formulas typed on this platform end their lines with LF alone; the
// language separates comments and labels with CR LF.
QString NormaliserFinsDeLigne(const QString& Texte)
{
    if (!Texte.contains(u'\n'))
        return Texte;
    QString resultat;
    resultat.reserve(Texte.size() + 16);
    for (qsizetype i = 0; i < Texte.size(); ++i) {
        // A LF that already follows a CR is left alone, so text with CR LF passes through
        // unchanged.
        if (Texte.at(i) == u'\n' && (i == 0 || Texte.at(i - 1) != u'\r'))
            resultat += u'\r';
        resultat += Texte.at(i);
    }
    return resultat;
}

// A label is matched whole: "@@FIN" is not found in "@@FIN2".
bool TermineEtiquette(QChar C)
{
    return C.unicode() <= u' ' || C == u';';
}

qsizetype ChercherEtiquette(const QString& Reste, const QString& Etiquette)
{
    // The line end is part of the target, so a label counts only at the start of a line. Calculer
    // passes the text after the current statement, which means that jumps only go forward; when a
    // label occurs twice, the nearer one is taken.
    const QString cible = FinLigne + Etiquette;
    qsizetype depart = 0;
    for (;;) {
        const qsizetype p = Reste.indexOf(cible, depart);
        if (p < 0)
            return -1;
        const qsizetype apres = p + cible.size();
        if (apres >= Reste.size() || TermineEtiquette(Reste.at(apres)))
            return p;
        depart = p + 1;
    }
}

// Removes the blanks that are not inside square brackets.
QString RetirerBlancs(const QString& Texte)
{
    QString resultat;
    resultat.reserve(Texte.size());
    bool crochet = false;
    // Brackets inside quoted texts have become "#22" and "#23" in TraduireOperateurs by now, so
    // those met here do delimit names.
    for (const QChar c : Texte) {
        if (c == u'[')
            crochet = true;
        else if (c == u']')
            crochet = false;
        if (c == u' ' && !crochet)
            continue;
        resultat += c;
    }
    return resultat;
}

QString Niveau(const char16_t* MotCle, int N)
{
    // N must be a single digit, 0 to 9: "@SI" and 3 give "@SI3".
    return QString::fromUtf16(MotCle) + QChar(u'0' + N);
}

// Each unnumbered keyword followed by a blank, a line break or "(" gets
// level 0.
void NumeroterNiveauZero(QString& Texte, const char16_t* MotCle)
{
    const QString mot = QString::fromUtf16(MotCle);
    // The character that follows is checked so that the "@SI" in "@SINON", or in a numbered
    // "@SI1", is not taken for a bare keyword.
    for (const char16_t* suite : {u" ", u"\r\n", u"("}) {
        const QString s = QString::fromUtf16(suite);
        Texte.replace(mot + s, mot + u'0' + s);
    }
}

// Counted per thread and across evaluators: the child of a condition adds a level, and so does a
// formula that an event runs in another evaluator.
thread_local int ProfondeurCalcul = 0;

// The destructor takes the level off again when Calculer leaves by an exception too. A copy would
// take it off twice.
class CompteurProfondeur
{
public:
    CompteurProfondeur() { ++ProfondeurCalcul; }
    ~CompteurProfondeur() { --ProfondeurCalcul; }
    CompteurProfondeur(const CompteurProfondeur&) = delete;
    CompteurProfondeur& operator=(const CompteurProfondeur&) = delete;
};

// Magnitudes from 2^63 on do not fit in a 64-bit integer.
constexpr double LimiteEntier64 = 9223372036854775808.0;

} // namespace

// Results of analysing a text, kept under that exact text. They do not depend on the values of
// variables, so they stay valid when those change and can be shared with child evaluators.
struct TEvaluateur::TCacheAnalyse
{
    // A long-lived evaluator may see many formulas: the cache starts afresh
    // past this size.
    static constexpr qsizetype TailleMax = 2000;

    struct TAnalyse
    {
        QString Traduite;
        // Empty stands for an expression whose value is 0 without any calculation.
        QString Parenthesee;
    };
    QHash<QString, TAnalyse> Expressions;
    // A condition's expression and the formula of its condition evaluator.
    QHash<QString, QString> Conditions;

    template <typename H, typename V>
    static void Ranger(H& Table, const QString& Cle, const V& Valeur)
    {
        // clear makes iterators and references into the table invalid, which is why callers look
        // the key up again after this call.
        if (Table.size() >= TailleMax)
            Table.clear();
        Table.insert(Cle, Valeur);
    }
};

TEvaluateur::TEvaluateur(QObject* AOwner) : QObject(AOwner)
{ }

TEvaluateur::~TEvaluateur() = default;

void TEvaluateur::ArreterTraitement()
{
    FTraitementStopper = true;
    // In a child, stopping has to reach the parent as well: EvaluerCondition hands this label
    // back, and the parent's Calculer stops on it.
    if (FAppelDepuisCondition)
        FRetourAllerA = QStringLiteral("@@STOP");
}

// The result is the value of the last expression or condition evaluated, 0 when there was none; a
// jump leaves it as it was. VariableAffect is the name given to events for statements that assign
// nothing themselves.
double TEvaluateur::Calculer(const QString& VariableAffect)
{
    FTraitementStopper = false;
    FRetourAllerA.clear();
    FAllerA.clear();
    FListeMessages.clear();
    // Counted before the test, so that the destructor balances the count when the test throws.
    const CompteurProfondeur profondeur;
    if (ProfondeurCalcul > ProfondeurMax)
        throw EInvalidOp(QStringLiteral("%1\r\nImbrication de formules trop profonde (plus de %2 niveaux) : "
                                        "la formule fait appel à elle-même !")
                             .arg(Trim(FFormule).left(200))
                             .arg(ProfondeurMax));

    QString reste = TrimLeft(NormaliserFinsDeLigne(FFormule));
    double valeur = 0;

    // Semicolons inside bracketed names do not end a statement.
    RemplacerDansCrochets(reste, u';', u'£');

    int nbSauts = 0;
    while (!reste.isEmpty()) {
        QString instruction;
        // reste has no leading blank here: each turn trims it.
        if ((reste.startsWith(u"//") || reste.startsWith(u"@@") || reste.startsWith(u'{'))
            && !reste.startsWith(u"@@STOP")) {
            // A comment or a label line. A closed brace comment removes only
            // itself (and the character after it), even on the last line.
            const qsizetype finLigne = reste.indexOf(FinLigne);
            const qsizetype finAccolade = reste.startsWith(u'{') ? reste.indexOf(u'}') : -1;
            if (finAccolade >= 0) {
                reste.remove(0, finAccolade + 2);
            } else if (finLigne < 0) {
                reste.clear();
            } else if (reste.startsWith(u'{')) {
                reste.remove(0, 1);
            } else {
                reste.remove(0, finLigne + FinLigne.size());
            }
        } else {
            // This call has to take the statement out of reste, or the loop would not advance.
            instruction = Trim(QELChaine::ExtraireEltSyntaxical(reste, QStringLiteral(";"), false));
        }
        FLigneEnCours = instruction;
        reste = TrimLeft(reste);
        if (instruction.isEmpty())
            continue;

        if (instruction.startsWith(u"@@STOP")) {
            ArreterTraitement();
            break;
        }
        // Undoes the replacement made before the loop, now that the statement has been cut out.
        instruction.replace(u'£', u';');

        QString variable;
        QString expression = instruction;
        const qsizetype affectation = instruction.indexOf(u":=");
        if (affectation >= 0) {
            variable = UpperCase(Trim(instruction.left(affectation)));
            expression = Trim(instruction.mid(affectation + 2));
        }
        const bool trace = FDebug && !FAppelDepuisCondition;
        if (trace)
            FListeMessages.append(u"\r\n* " + FLigneEnCours);

        const bool condition = expression.startsWith(u"@SI");
        const QString variableEvenement = variable.isEmpty() ? VariableAffect : variable;
        // In a child, "@SI" is the test line written by RecrireCondition and is evaluated as a
        // plain expression. Handing it to EvaluerCondition again would create children without
        // end.
        if (condition && !FAppelDepuisCondition) {
            valeur = EvaluerCondition(expression, FAllerA, variableEvenement);
        } else if (expression.startsWith(u"@VAS")) {
            const qsizetype blanc = expression.indexOf(u' ');
            FAllerA = expression.mid(blanc + 1);
        } else {
            valeur = EvaluerExpression(expression, variableEvenement);
        }

        if (trace) {
            // The trace follows the statement: "X := @SI ..." shows what X gets.
            if (!instruction.startsWith(u"@SI"))
                FListeMessages.append(u"Résultat : " + variable + u" := " + FloatToStr(valeur));
            else if (!FAllerA.isEmpty())
                FListeMessages.append(u"Résultat : Déplacement vers l'étiquette \"" + FAllerA + u'"');
            else if (valeur != 0)
                FListeMessages.append(QStringLiteral("Résultat : La condition est vérifiée"));
            else
                FListeMessages.append(QStringLiteral("Résultat : La condition n'est pas vérifiée"));
        }

        // FAllerA may have been set by "@VAS", by EvaluerGroupe deep inside an expression, or by a
        // child evaluator; the three end up here.
        if (!FAllerA.isEmpty()) {
            if (FAllerA == u"@@STOP") {
                ArreterTraitement();
                break;
            }
            if (!variable.isEmpty())
                throw EInvalidOp(FLigneEnCours + u"\r\nImpossible d'assigner une variable (\"" + variable
                                 + u"\") lorsqu'il y a une utilisation d'étiquette !");
            if (++nbSauts > NbMaxSauts)
                throw EInvalidOp(FLigneEnCours
                                 + QStringLiteral("\r\nTrop de sauts d'étiquette (plus de %1) : la formule est "
                                                  "interrompue !")
                                       .arg(NbMaxSauts));
            const qsizetype position = ChercherEtiquette(reste, FAllerA);
            if (position >= 0) {
                // Everything up to the end of the label goes, so the skipped statements are never
                // evaluated.
                reste.remove(0, position + FinLigne.size() + FAllerA.size());
                if (!FAppelDepuisCondition)
                    FListeMessages.append(u"Reprise sur l'étiquette \"" + FAllerA + u'"');
                FAllerA.clear();
            } else if (FAppelDepuisCondition) {
                // The label is not one of those of the rewritten condition, so it belongs to the
                // formula around it. The parent receives it as its own FAllerA and searches its
                // remaining text.
                FRetourAllerA = FAllerA;
                break;
            } else {
                throw EInvalidOp(FLigneEnCours + u"\r\nEtiquette \"" + FAllerA + u"\" non trouvée !");
            }
        } else if (!variable.isEmpty()) {
            // The event runs before the value is stored, so an exception in it leaves the variable
            // as it was.
            if (SurAffectationVariable)
                SurAffectationVariable(variable, valeur);
            AffecterVariable(variable, valeur);
        }
    }
    return valeur;
}

qsizetype TEvaluateur::IndexVariable(const QString& Nom) const
{
    for (qsizetype i = 0; i < FVariables.size(); ++i) {
        const QString& ligne = FVariables.at(i);
        const qsizetype egal = ligne.indexOf(u'=');
        // Entries have the form "NAME=value". The name ends at the first "=", entries without one
        // are passed over, and the first match wins.
        if (egal >= 0 && QStringView(ligne).left(egal).compare(Nom, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TEvaluateur::AffecterVariable(const QString& Nom, double Valeur)
{
    const QString ligne = Nom + u'=' + FloatToStrF(Valeur, TFloatFormat::ffFixed, 15, 15);
    const qsizetype index = IndexVariable(Nom);
    if (index >= 0)
        FVariables[index] = ligne;
    else
        FVariables.append(ligne);
}

TEvaluateur::TCacheAnalyse& TEvaluateur::Cache()
{
    // Made on first need. EvaluerCondition calls this before it gives FCache to the child, so both
    // work on the same cache.
    if (!FCache)
        FCache = std::make_shared<TCacheAnalyse>();
    return *FCache;
}

// "2+3*4" becomes "2+(3*4)", then "2+12.000000", and comes out as 14. A text seen before skips
// translation and grouping and goes straight to the calculation.
double TEvaluateur::EvaluerExpression(const QString& Expression, const QString& Variable)
{
    TCacheAnalyse& cache = Cache();
    auto analyse = cache.Expressions.constFind(Expression);
    if (analyse == cache.Expressions.cend()) {
        TCacheAnalyse::TAnalyse nouvelle;
        nouvelle.Traduite = TraduireFormule(Expression);
        if (!nouvelle.Traduite.isEmpty() && nouvelle.Traduite != u"0")
            nouvelle.Parenthesee = Parentheser(nouvelle.Traduite);
        TCacheAnalyse::Ranger(cache.Expressions, Expression, nouvelle);
        // Ranger may have emptied the table, so the earlier iterator cannot be used.
        analyse = cache.Expressions.constFind(Expression);
    }
    FFormuleTraduite = analyse->Traduite;
    // A copy: an event may run a formula that changes the cache.
    const QString parenthesee = analyse->Parenthesee;
    if (parenthesee.isEmpty())
        return 0;
    // LireOperande passes this to the event that also wants the variable being assigned, so it
    // must be set before the calculation starts.
    FVariableEnCours = Variable;
    return StrToFloat(ResoudreParentheses(parenthesee));
}

QString TEvaluateur::TraduireOperateurs(const QString& Texte) const
{
    // Splitting at the quotes puts outside text at even positions and quoted text at odd ones. A
    // quote left open makes the last piece a quoted one, and it gets its closing quote below.
    const QStringList morceaux = Texte.split(u'"');
    QString resultat;
    resultat.reserve(Texte.size() + 2);
    for (qsizetype i = 0; i < morceaux.size(); ++i) {
        QString morceau = morceaux.at(i);
        if (i % 2 == 0) {
            morceau = UpperCase(morceau);
            // The keywords of the table all begin with one of these three characters, so a piece
            // without them needs no replacement.
            if (morceau.contains(u'@') || morceau.contains(u'<') || morceau.contains(u'>'))
                for (const auto& op : TableOperateurs)
                    morceau.replace(QString::fromUtf16(op.Long), QString(QChar(op.Court)));
            resultat += morceau;
        } else {
            // A quoted text: its parentheses and brackets are no syntax.
            morceau.replace(u'(', QChar(CodeParOuvranteGuillemets));
            morceau.replace(u')', QChar(CodeParFermanteGuillemets));
            // LireOperande turns these marks back into brackets before it gives the name to an
            // event.
            morceau.replace(QStringLiteral("["), QStringLiteral("#22"));
            morceau.replace(QStringLiteral("]"), QStringLiteral("#23"));
            resultat += u'"' + morceau + u'"';
        }
    }
    return resultat;
}

void TEvaluateur::TraduireStructureSi(QString& Texte) const
{
    // A condition becomes a product: "@SI1 A=1 @ALORS1 5 @FSI1" turns into "( A=1 )*( 5 )", which
    // is 5 when the test gives 1 and 0 when it gives 0. With a label in place of 5, EvaluerGroupe
    // sees "*@@..." and makes it a jump.
    for (int n = 9; n >= 0; --n) {
        const QString si = Niveau(u"@SI", n);
        const QString alors = Niveau(u"@ALORS", n);
        const QString fsi = Niveau(u"@FSI", n);
        // Level 0 has to come last. By then the "@FSI1" to "@FSI9" of the higher levels have been
        // replaced; done earlier, this would turn "@FSI1" into "@FSI01".
        if (n == 0 && !Texte.contains(fsi))
            Texte.replace(QStringLiteral("@FSI"), fsi);
        if (!Texte.contains(si))
            continue;
        if (Texte.count(si) == 0 || Texte.count(alors) == 0 || Texte.count(fsi) == 0)
            throw EInvalidOp(FLigneEnCours + u"\r\nStructure " + si + u' ' + alors + u' ' + fsi + u" incorrecte !");
        Texte.replace(fsi, QStringLiteral(")"));
        Texte.replace(si, QStringLiteral("("));
        Texte.replace(alors, QStringLiteral(")*("));
    }
}

QString TEvaluateur::TraduireFormule(const QString& Expression)
{
    // Comes first because it upper-cases the text outside quotes, and the structure keywords below
    // are searched in upper case. Line ends then become blanks, which RetirerBlancs removes
    // outside brackets.
    QString texte = TraduireOperateurs(Trim(Expression));
    if (texte.startsWith(u'='))
        texte.remove(0, 1);
    texte.replace(FinLigne, QStringLiteral(" "));
    texte.remove(QChar(0));
    if (texte.contains(u"@SI") || texte.contains(u"@ALORS") || texte.contains(u"@FSI"))
        TraduireStructureSi(texte);
    return RetirerBlancs(texte);
}

QString TEvaluateur::Parentheser(const QString& Texte) const
{
    QString t = Texte;
    RemplacerDansCrochets(t, u'-', QChar(CodeMoinsCrochet));

    // Unary minus after an operator: 2*-3 becomes 2*(-3).
    bool guillemets = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'"') {
            guillemets = !guillemets;
            continue;
        }
        // A minus at the start, or just after "(", needs no group: EvaluerGroupe begins at 0, so
        // "-3" is read as 0-3.
        if (guillemets || c != u'-' || i == 0 || !EstOperateur(t.at(i - 1)))
            continue;
        t.insert(i, u'(');
        // For 2*-3 the minus is now at i + 1, so the scan for the end of its operand starts at i +
        // 2 and the next operator stops it.
        t.insert(Balayer(t, i + 2, 1, EstOperateur), u')');
        ++i; // on the minus; the scan goes on after it
    }

    // Every operator but + and - binds tighter, left to right; a unary
    // function takes the parenthesised group that follows it.
    guillemets = false;
    qsizetype i = 0;
    // In 1+2*3 the "*" is at 3: the leftward scan stops on "+", "(" goes in at 2, the rightward
    // scan reaches the end, and the result is 1+(2*3). For 2*3*4 both operators enclose the same
    // run, giving ((2*3*4)); EvaluerGroupe then works through it from left to right.
    while (i < t.size()) {
        const QChar c = t.at(i);
        if (c == u'"')
            guillemets = !guillemets;
        if (guillemets || !EstHautePriorite(c)) {
            ++i;
            continue;
        }
        const bool unaire = EstFonctionUnaire(c);
        if (unaire)
            t.insert(i, u'(');
        else
            t.insert(Balayer(t, i - 1, -1, EstPlusOuMoins) + 1, u'(');
        // The operator is now at i + 1; its right operand starts at i + 2. A
        // unary function takes the parenthesised groups that follow it.
        const qsizetype j =
            unaire ? Balayer(t, i + 2, 1, [](QChar) { return true; }) : Balayer(t, i + 2, 1, EstPlusOuMoins);
        // A unary function whose operand is not in parentheses ends up alone in its group: "@ABS
        // 3" becomes the code in parentheses followed by 3, and RetirerEltStx raises the syntax
        // error.
        t.insert(j, u')');
        // Moves just past the operator, so that it is not enclosed a second time.
        i += 2;
    }

    t.replace(QChar(CodeMoinsCrochet), u'-');
    return t;
}

QString TEvaluateur::ResoudreParentheses(const QString& Texte)
{
    QString t = Texte;
    for (;;) {
        // The first ")" and the last "(" before it enclose a group with no parentheses inside,
        // which EvaluerGroupe can reduce in one pass. Its value takes the place of the group, and
        // the search starts again.
        const qsizetype fermante = t.indexOf(u')');
        if (fermante < 0)
            break;
        const qsizetype ouvrante = t.lastIndexOf(u'(', fermante);
        if (ouvrante < 0)
            throw ERangeError(FLigneEnCours + u"\r\nParenthèse fermante sans parenthèse ouvrante !");
        const QString contenu = t.mid(ouvrante + 1, fermante - ouvrante - 1);
        // A label is left as it stands for the jump that follows it.
        t.replace(ouvrante, fermante - ouvrante + 1, contenu.startsWith(u"@@") ? contenu : EvaluerGroupe(contenu));
    }
    return EvaluerGroupe(t);
}

// Cuts the first operator and its operand off Texte, which must not be empty. "12*-3.5+A" yields
// "12", then "*-3.5", then "+A".
QString TEvaluateur::RetirerEltStx(QString& Texte) const
{
    qsizetype i = 0;
    if (EstOperateur(Texte.at(0))) {
        if (Texte.size() == 1) {
            try {
                QELLog::Signaler(u"TEvaluateur.RetirerEltStx : Erreur de syntaxe \"" + Texte + u"\" = "
                                 + FFormuleTraduite + u" (\"" + FLigneEnCours + u"\")");
            } catch (const Exception&) {
                // The syntax error below is what the caller must see.
            }
            throw EInvalidArgument(FLigneEnCours + u" \r\nErreur de syntaxe \"" + Texte + u"\" !");
        }
        // A group that came out negative leaves its minus right after the operator, as in
        // "2*-3.000000". That minus belongs to the operand and must not end the element.
        i = Texte.at(1) == u'-' ? 2 : 1;
    }
    bool crochet = false;
    for (; i < Texte.size(); ++i) {
        const QChar c = Texte.at(i);
        if (c == u'[')
            crochet = true;
        else if (c == u']')
            crochet = false;
        else if (!crochet && EstOperateur(c))
            break;
    }
    const QString element = Texte.left(i);
    Texte.remove(0, i);
    return element;
}

// Tries Operande as a number, then as a variable with a value, then asks the events. Element,
// which still has its operator, serves only in the error message.
double TEvaluateur::LireOperande(const QString& Operande, const QString& Element)
{
    double valeur = 0;
    if (TryStrToFloat(Operande, valeur))
        return valeur;

    const qsizetype index = IndexVariable(Operande);
    if (index >= 0) {
        const QString& ligne = FVariables.at(index);
        const QString texte = ligne.mid(ligne.indexOf(u'=') + 1);
        // A variable present with an empty value is treated as unknown, and the events are asked.
        if (!texte.isEmpty()) {
            valeur = StrToFloat(texte);
            if (FDebug)
                FListeMessages.append(Operande + u" = " + FloatToStr(valeur));
            return valeur;
        }
    }

    if (!SurErreurConversion && !SurErreurConversionEval && !SurErreurConversionEvalAffectation)
        throw EConvertError(FLigneEnCours + u"\r\nEvaluation de \"" + Element + u"\" impossible");

    QString nom = Operande;
    nom.replace(QChar(CodeParOuvranteGuillemets), u'(');
    nom.replace(QChar(CodeParFermanteGuillemets), u')');
    nom.replace(QStringLiteral("#22"), QStringLiteral("["));
    nom.replace(QStringLiteral("#23"), QStringLiteral("]"));
    // The events that are set run in turn, and the value of the last one counts. An Exception from
    // one of them gets the statement and the name added to its message, and "throw;" keeps its
    // type.
    try {
        if (SurErreurConversion)
            valeur = SurErreurConversion(nom);
        if (SurErreurConversionEval)
            valeur = SurErreurConversionEval(this, nom);
        if (SurErreurConversionEvalAffectation)
            valeur = SurErreurConversionEvalAffectation(this, nom, FVariableEnCours);
    } catch (Exception& e) {
        e.SetMessage(e.Message() + u"\r\n" + FLigneEnCours + u"\r\nEvaluation de \"" + nom + u"\" impossible");
        throw;
    }
    if (FDebug)
        FListeMessages.append(nom + u" = " + FloatToStr(valeur));
    return valeur;
}

// A is the value accumulated so far and B the operand just read; the unary functions ignore A.
// Comparisons and logical operators give 1 or 0.
double TEvaluateur::Appliquer(QChar Operateur, double A, double B) const
{
    const auto entier32 = [this](double V, const char16_t* Operation) {
        if (V < std::numeric_limits<qint32>::min() || V > std::numeric_limits<qint32>::max())
            throw ERangeError(FLigneEnCours + u"\r\n" + QString::fromUtf16(Operation)
                              + u" impossible : valeur hors des limites d'un entier 32 bits !");
        // Returned as 64 bits so that -2147483648 divided by -1 gives 2147483648 instead of
        // overflowing.
        return static_cast<qint64>(V);
    };
    const auto entier64 = [this](double V) {
        // Written as a negated "<" so that NaN is refused as well. Converting a double that does
        // not fit is undefined behaviour in C++, so the test must come before the cast.
        if (!(std::fabs(V) < LimiteEntier64))
            throw EInvalidOp(FLigneEnCours + u"\r\nOpération impossible : valeur hors limites (" + FloatToStr(V)
                             + u") !");
        return static_cast<qint64>(V);
    };
    // Only a result of exactly 1 is true, which suits operands of 0 and 1: 1 | 2 is 3 and
    // therefore counts as false.
    const auto logique = [](qint64 V) { return V == 1 ? 1.0 : 0.0; };

    switch (Operateur.unicode()) {
    case u'+': return A + B;
    case u'-': return A - B;
    case u'*': return A * B;
    case u'/':
        if (B == 0) {
            // The 0 replaces all that the group has accumulated so far, and the calculation goes
            // on from there.
            if (FIgnorerDivParZero)
                return 0;
            throw EZeroDivide(FLigneEnCours + u"\r\nDivision par zéro !");
        }
        return A / B;
    case CodeDiv:
    case CodeMod: {
        const bool division = Operateur == QChar(CodeDiv);
        if (B == 0) {
            if (FIgnorerDivParZero)
                return 0;
            throw EZeroDivide(FLigneEnCours
                              + (division ? QStringLiteral("\r\nDivision entière par zéro !")
                                          : QStringLiteral("\r\nModulo par zéro !")));
        }
        // NaN differs from itself, so it is refused here, before the range test that would let it
        // through.
        if (A != std::trunc(A) || B != std::trunc(B))
            throw EMathError(FLigneEnCours
                             + (division ? QStringLiteral("\r\nDision entière impossible avec des décimals !")
                                         : QStringLiteral("\r\nModulo impossible avec des décimals !")));
        const qint64 a = entier32(A, division ? u"Division entière" : u"Modulo");
        const qint64 b = entier32(B, division ? u"Division entière" : u"Modulo");
        // C++ rounds the quotient towards zero and gives the remainder the sign of the dividend:
        // -7 and 2 give -3 and -1.
        return static_cast<double>(division ? a / b : a % b);
    }
    case u'=': return A == B ? 1 : 0;
    case CodeDifferent: return A != B ? 1 : 0;
    case u'<': return A < B ? 1 : 0;
    case u'>': return A > B ? 1 : 0;
    case CodeSupEgal: return A >= B ? 1 : 0;
    case CodeInfEgal: return A <= B ? 1 : 0;
    case u'&': return logique(entier64(A) & entier64(B));
    case u'|': return logique(entier64(A) | entier64(B));
    case CodeXou: return logique(entier64(A) ^ entier64(B));
    case CodeMin: return std::max(A, B);
    case CodeMax: return std::min(A, B);
    // Only 1 counts as true, so 0 and 5 both give 1.
    case CodeNon: return B == 1 ? 0 : 1;
    // 0 gives minus infinity and a negative number NaN; the tests at the end of EvaluerGroupe turn
    // them into exceptions.
    case CodeLn: return std::log(B);
    case CodeAbs: return std::fabs(B);
    case CodeArr: return static_cast<double>(QELFormater::Arrondi(B));
    case CodeTronq: return std::trunc(B);
    case CodeArm: return QELFormater::ArrondiMonnetaire(B).ToDouble();
    case CodeArt: return QELFormater::ArrondiDecimal(B, 4);
    case CodeAre: return static_cast<double>(QELFormater::ArrondiSuperieur(B));
    default: throw EInvalidArgument(FLigneEnCours + u"\r\nOpérateur inconnu !");
    }
}

// Works strictly from left to right, with no precedence of its own: Parentheser must have grouped
// the tighter operators already. An empty text gives 0.
QString TEvaluateur::EvaluerGroupe(const QString& Texte)
{
    double accumulateur = 0;
    QString reste = Texte;
    while (!reste.isEmpty()) {
        QString element = RetirerEltStx(reste);
        if (element.size() >= 3 && element.at(1) == u'@' && element.at(2) == u'@') {
            // "*@@LABEL": a jump when the value before it is exactly 1.
            if (element.at(0) != u'*')
                throw EConvertError(FLigneEnCours + u"\r\nErreur de syntaxe (" + element + u") !");
            // The accumulated value is left alone, so the statement still returns 1 or 0 and the
            // trace can tell whether the condition held.
            if (accumulateur == 1)
                FAllerA = element.mid(1, 255);
            continue;
        }
        // In 5-(-3) the inner group leaves "--3.000000"; it becomes "+3.000000" and the result is
        // 8.
        element.replace(QStringLiteral("--"), QStringLiteral("+"));
        if (!EstOperateur(element.at(0)))
            element.prepend(u'+');
        const QChar operateur = element.at(0);
        QString operande = element.mid(1);
        const bool negatif = operande.startsWith(u'-');
        if (negatif)
            operande.remove(0, 1);
        double valeur = LireOperande(operande, element);
        if (negatif)
            valeur = -valeur;
        accumulateur = Appliquer(operateur, accumulateur, valeur);
    }
    // Tested before the value becomes text, because the group around it has to read that text back
    // as a number.
    if (std::isinf(accumulateur))
        throw EOverflow(FLigneEnCours + u"\r\nOpération entrainant un calcul d'infini !");
    if (std::isnan(accumulateur))
        throw EInvalidOp(FLigneEnCours + u"\r\nOpération au résultat indéterminé !");
    // A group hands on 6 decimals only: in (1/3)*3 the inner group gives 0.333333 and the result
    // is 0.999999, while 1/3*3 is worked out in one group and gives 1.
    return FloatToStrF(accumulateur, TFloatFormat::ffFixed, 15, 6);
}

// The statements a condition stands for: a test that jumps to its branch,
// the branches and their labels, one statement a line.
static QString RecrireCondition(const QString& Expression)
{
    // "@SI A=1 @ALORS 10 @SINON 20 @FSI" becomes a test that jumps to "@@_A0", then "@VAS @@_S0",
    // the label "@@_A0" with 10 and "@VAS @@_F0", the label "@@_S0" with 20, and last "@@_F0". The
    // branch not taken is jumped over and never evaluated.
    QString texte = Expression;
    // A bare label in a branch is a jump.
    if (texte.contains(u"@@") && !texte.contains(u"@VAS"))
        texte.replace(QStringLiteral("@@"), QStringLiteral("@VAS @@"));

    NumeroterNiveauZero(texte, u"@SI");
    NumeroterNiveauZero(texte, u"@ALORS");
    NumeroterNiveauZero(texte, u"@SINON");
    // "@FSI" may be the last word of the text, with none of the endings that NumeroterNiveauZero
    // looks for, so it is numbered whenever no digit follows.
    for (qsizetype p = texte.indexOf(u"@FSI"); p >= 0; p = texte.indexOf(u"@FSI", p + 4)) {
        const qsizetype apres = p + 4;
        if (apres >= texte.size() || !texte.at(apres).isDigit())
            texte.insert(apres, u'0');
    }

    for (int i = 0; i <= 9; ++i) {
        const QString n = QString(QChar(u'0' + i));
        // The "@FSI" of this level must go before "@ALORS" is handled, because that step writes a
        // new "@FSI" which has to stay as the end of the test line.
        texte.replace(u"@FSI" + n, u";\r\n@@_F" + n);
        const QString sinon = u"@SINON" + n;
        // Asked before the replacement removes the keyword. Without "@SINON" a failed test jumps
        // straight to "@@_F", and the condition gives 0.
        const bool avecSinon = texte.contains(sinon);
        texte.replace(sinon, u";\r\n@VAS @@_F" + n + u";\r\n@@_S" + n + u"\r\n");
        texte.replace(u"@ALORS" + n,
                      u"@ALORS" + n + u" @@_A" + n + u" @FSI" + n + u";\r\n@VAS @@_" + (avecSinon ? u'S' : u'F') + n
                          + u";\r\n@@_A" + n + u"\r\n");
    }
    return texte;
}

// Runs the condition in a child that has the same events, options and variable values, so names
// mean the same there as in the parent. RetourAllerA comes back empty when the condition ended on
// its own, otherwise with a label or "@@STOP" for the parent to follow.
double TEvaluateur::EvaluerCondition(const QString& Expression, QString& RetourAllerA, const QString& Variable)
{
    TCacheAnalyse& cache = Cache();
    auto formule = cache.Conditions.constFind(Expression);
    if (formule == cache.Conditions.cend()) {
        TCacheAnalyse::Ranger(cache.Conditions, Expression, RecrireCondition(Expression));
        formule = cache.Conditions.constFind(Expression);
    }

    TEvaluateur enfant;
    enfant.SurErreurConversion = SurErreurConversion;
    enfant.SurErreurConversionEval = SurErreurConversionEval;
    enfant.SurErreurConversionEvalAffectation = SurErreurConversionEvalAffectation;
    enfant.SurAffectationVariable = SurAffectationVariable;
    enfant.FVariables = FVariables;
    enfant.FDebug = FDebug;
    enfant.FIgnorerDivParZero = FIgnorerDivParZero;
    // The text is copied before the child runs; the iterator is not used once events may have
    // changed the shared cache.
    enfant.FFormule = *formule;
    // Must be set before Calculer: it makes the child evaluate "@SI" as an expression and hand
    // unknown labels back instead of raising an error.
    enfant.FAppelDepuisCondition = true;
    enfant.FCache = FCache;
    const double resultat = enfant.Calculer(Variable);
    if (FDebug && !enfant.FListeMessages.isEmpty())
        FListeMessages.append(enfant.FListeMessages.join(FinLigne));
    RetourAllerA = enfant.FRetourAllerA;
    return resultat;
}
