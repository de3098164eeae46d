#pragma once
// The payroll formula evaluator: numbers, variables, arithmetic, comparisons,
// logical operators, rounding functions, conditional values
// (@SI ... @ALORS ... @SINON ... @FSI), labels with forward jumps (@VAS),
// assignments (X := ...) and the stop statement @@STOP.
//
// It works by rewriting text: each statement is translated into one-character
// operator codes, parenthesised to express precedence, then the innermost
// group is evaluated and replaced by its value written with six decimals,
// until one flat expression is left. The six-decimal rounding of every
// intermediate value is part of the results callers rely on.
//
// Names the language does not know are handed to the caller through the
// conversion events; values assigned by statements land in Variables().

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TEvaluateur : public QObject
{
public:
    // Every jump consumes text (labels are searched forward only), so a run
    // always ends; the cap keeps a pathological formula from running long.
    static constexpr int NbMaxSauts = 10000;
    // Formulas evaluated from inside a conversion event (a grouping that
    // refers to another grouping) nest; a formula that refers to itself would
    // otherwise recurse without end.
    static constexpr int ProfondeurMax = 64;

    explicit TEvaluateur(QObject* AOwner = nullptr);
    ~TEvaluateur() override;

    TEvaluateur(const TEvaluateur&) = delete;
    TEvaluateur& operator=(const TEvaluateur&) = delete;

    // Runs Formule() statement by statement and returns the value of the last
    // statement that produced one (0 when none did). VariableAffect is the
    // name handed to SurErreurConversionEvalAffectation for statements that
    // assign nothing.
    double Calculer(const QString& VariableAffect = QString());

    const QString& Formule() const { return FFormule; }
    void SetFormule(const QString& Valeur) { FFormule = Valeur; }
    bool IgnorerDivParZero() const { return FIgnorerDivParZero; }
    void SetIgnorerDivParZero(bool Valeur) { FIgnorerDivParZero = Valeur; }
    bool Debug() const { return FDebug; }
    void SetDebug(bool Valeur) { FDebug = Valeur; }
    bool TraitementStopper() const { return FTraitementStopper; }

    // Lines "NAME=value", values in the program's number format (decimal
    // comma). Callers fill it before Calculer and read the assigned values
    // after it; names are matched without regard to case.
    QStringList& Variables() { return FVariables; }
    const QStringList& Variables() const { return FVariables; }
    // Trace lines of the last run (debug mode, and the labels jumped to).
    const QStringList& ListeMessages() const { return FListeMessages; }

    const QString& LigneEnCours() const { return FLigneEnCours; }
    const QString& FormuleTraduite() const { return FFormuleTraduite; }

    // Value of an operand that is neither a number nor a variable. Each
    // assigned event is asked in this order; the last one gives the value.
    std::function<double(const QString& Valeur)> SurErreurConversion;
    std::function<double(TEvaluateur* Sender, const QString& Valeur)> SurErreurConversionEval;
    // Variable: the name the statement assigns, or VariableAffect.
    std::function<double(TEvaluateur* Sender, const QString& Valeur, const QString& Variable)>
        SurErreurConversionEvalAffectation;
    // Called before a value is stored into a variable; may change it.
    std::function<bool(const QString& Variable, double& Valeur)> SurAffectationVariable;

    // The steps of one expression, public for tools that time or inspect them.
    // Operator keywords to codes, @SI levels to parentheses, blanks removed.
    QString TraduireFormule(const QString& Expression);
    // Parentheses that express the precedence of the translated text.
    QString Parentheser(const QString& Texte) const;
    // Evaluates the innermost groups until one value is left, as text.
    QString ResoudreParentheses(const QString& Texte);

private:
    // Parsing depends on the text alone: an evaluator (and the condition
    // evaluators it starts) parses each expression once and keeps the result
    // for the next runs.
    struct TCacheAnalyse;
    TCacheAnalyse& Cache();

    double EvaluerExpression(const QString& Expression, const QString& Variable);
    QString TraduireOperateurs(const QString& Texte) const;
    void TraduireStructureSi(QString& Texte) const;
    QString EvaluerGroupe(const QString& Texte);
    QString RetirerEltStx(QString& Texte) const;
    double LireOperande(const QString& Operande, const QString& Element);
    double Appliquer(QChar Operateur, double A, double B) const;
    double EvaluerCondition(const QString& Expression, QString& RetourAllerA, const QString& Variable);
    void ArreterTraitement();
    qsizetype IndexVariable(const QString& Nom) const;
    void AffecterVariable(const QString& Nom, double Valeur);

    QString FLigneEnCours;
    QString FFormule = QStringLiteral("0");
    QString FFormuleTraduite;
    QString FAllerA;
    QString FRetourAllerA;
    // Name handed to SurErreurConversionEvalAffectation while an expression runs.
    QString FVariableEnCours;
    bool FTraitementStopper = false;
    bool FIgnorerDivParZero = false;
    bool FDebug = false;
    bool FAppelDepuisCondition = false;
    QStringList FVariables;
    QStringList FListeMessages;
    std::shared_ptr<TCacheAnalyse> FCache;
};
