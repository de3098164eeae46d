// The evaluator's life, the cache, the modes and the direct evaluation.
#include "console/paie/regroupements/QelCalculRegroupementPaie.h"

#include "console/paie/regroupements/LignesPaie.h"
#include "data/datasets/DataSource.h"

#include "data/bdd/QELBdd.h"
#include "data/tables/QELTable.h"
#include "foundation/dates/UtilsDate.h"
#include "foundation/formula/Evaluateur.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/QELType.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

// "yyyymmdd", asked for each month of each grouping: made directly rather
// than through the general date formatter.
QString CleJour(TDateTime D)
{
    // 5 March 2024 gives "20240305". The zero padding matters: Extrait compares these texts with
    // the payslip dates as strings.
    int annee = 0, mois = 0, jour = 0;
    DecodeDate(D, annee, mois, jour);
    return QString::asprintf("%04d%02d%02d", annee, mois, jour);
}

// The cache's grouping codes are as wide as the base's.
constexpr int TailleCode = 100;

} // namespace

// The rows of a line table as read, dropped as soon as the table reports a
// change (rows posted or deleted, filter, index): the caller may change its
// lines between two calls.
struct TQelCalculRegroupementPaie::TLignesSurveillees : TDataLink
{
    // Attaching the link before any row is read means that a change made after the reading reaches
    // DataEvent.
    explicit TLignesSurveillees(TQELMemTable& Table)
    {
        Source.SetDataSet(&Table);
        SetDataSource(&Source);
    }
    // Source is a member and is destroyed before the TDataLink base, so the link is detached while
    // Source still exists.
    ~TLignesSurveillees() override { SetDataSource(nullptr); }
    void DataEvent(TDataEvent Evenement, TField*) override
    {
        // Reading the rows walks the table, so scrolling and state events must not drop them. Any
        // other event does, and the next call to Lignes reads the table again.
        if (Evenement != deDataSetScroll && Evenement != deUpdateState && Evenement != deCheckBrowseMode)
            Lignes.reset();
    }
    TDataSource Source;
    std::unique_ptr<TLignesPaie> Lignes;
};

// Defined here, after TLignesSurveillees is complete, because the map owns such objects through
// unique_ptr and must be able to destroy them.
TQelCalculRegroupementPaie::TPartage::TPartage() = default;
TQelCalculRegroupementPaie::TPartage::~TPartage() = default;

// Each evaluator starts with its own shared part; Cloner then replaces the clone's with that of
// its source.
TQelCalculRegroupementPaie::TQelCalculRegroupementPaie() : FPartage(std::make_shared<TPartage>())
{
    CreerCache();
}

TQelCalculRegroupementPaie::TQelCalculRegroupementPaie(TQELMemTable* KTLigneBulletin, TQELMemTable* KTableContrat,
                                                       TQELMemTable* KTableEtablissement, TQELMemTable* KTableSalarie,
                                                       TQELMemTable* KTableHeuresTheorique,
                                                       TQelModuleInfosVariables* ModuleInfosVariables,
                                                       TQELDataBase* DataBaseCPaieRYX)
    : TQelCalculRegroupementPaie()
{
    FKTLigneBulletin = KTLigneBulletin;
    FKTableContrat = KTableContrat;
    FKTableEtablissement = KTableEtablissement;
    FKTableSalarie = KTableSalarie;
    FKTableHeuresTheorique = KTableHeuresTheorique;
    FModuleInfosVariables = ModuleInfosVariables;
    FDataBaseCPaieRYX = DataBaseCPaieRYX;
}

// Kept out of the header, where TQELTable is only declared: destroying its unique_ptr needs the
// full type.
TQelCalculRegroupementPaie::~TQelCalculRegroupementPaie() = default;

void TQelCalculRegroupementPaie::CreerCache()
{
    FKTRegroupementCalcule = std::make_unique<TQELMemTable>();
    TFieldDefs& d = FKTRegroupementCalcule->FieldDefs();
    d.Add(QStringLiteral("REG_CODE"), ftString, TailleCode);
    // Sixteen characters hold the two eight-digit days that Calculer joins into its key.
    d.Add(QStringLiteral("PERIODE"), ftString, 16);
    d.Add(QStringLiteral("VALEUR"), ftCurrency);
    d.Add(QStringLiteral("CONTRAT_ID"), ftInteger);
    // Calculer passes its FindKey values in this field order: code, period, contract. The index is
    // unique, so a row is appended only after a search that found nothing.
    FKTRegroupementCalcule->AddIndex(QStringLiteral("PRIMARY"), QStringLiteral("REG_CODE;PERIODE;CONTRAT_ID"),
                                     ixPrimary | ixUnique);
    FKTRegroupementCalcule->CreateTable();
    FKTRegroupementCalcule->SetIndexName(QStringLiteral("PRIMARY"));
}

bool TQelCalculRegroupementPaie::TrouverVariable(QStringList& /*Variables*/, const QString& /*Operande*/,
                                                 double& Valeur)
{
    // Returning false sends Operande on to the amounts and the groupings; a derived class that
    // returns true settles the operand with Valeur.
    Valeur = 0;
    return false;
}

std::unique_ptr<TQelCalculRegroupementPaie> TQelCalculRegroupementPaie::CreerVide() const
{
    return std::make_unique<TQelCalculRegroupementPaie>();
}

std::unique_ptr<TQelCalculRegroupementPaie> TQelCalculRegroupementPaie::Cloner() const
{
    // CreerVide is virtual, so the clone has the derived class and keeps its TrouverVariable.
    // State that a derived class adds is not copied here.
    std::unique_ptr<TQelCalculRegroupementPaie> c = CreerVide();
    c->FKTLigneBulletin = FKTLigneBulletin;
    // A clone made while a month is being evaluated must read the same extract as its source, not
    // the whole table.
    c->FLignesImposees = FLignesImposees;
    c->FKTableContrat = FKTableContrat;
    c->FKTableEtablissement = FKTableEtablissement;
    c->FKTableSalarie = FKTableSalarie;
    c->FKTableHeuresTheorique = FKTableHeuresTheorique;
    c->FModuleInfosVariables = FModuleInfosVariables;
    c->FDataBaseCPaieRYX = FDataBaseCPaieRYX;
    c->FPeriodeEnCoursCalcul = FPeriodeEnCoursCalcul;
    c->FContratEnCoursCalcul = FContratEnCoursCalcul;
    // Sharing this part lets a cycle be seen even when it passes through several evaluators, and
    // lets them all use one reading of the line table.
    c->FPartage = FPartage;
    return c;
}

// ---- Properties --------------------------------------------------------------------------

#define QEL_PROPRIETE_TABLE(Nom)                                                                                       \
    void TQelCalculRegroupementPaie::Set##Nom(TQELMemTable* Table)                                                     \
    {                                                                                                                  \
        F##Nom = Table;                                                                                                \
        if (FCalculRegroupementErreur)                                                                                 \
            FCalculRegroupementErreur->Set##Nom(Table);                                                                \
        if (FCalculRegroupementExpression)                                                                             \
            FCalculRegroupementExpression->Set##Nom(Table);                                                            \
    }
// The sub-evaluators are created on first need, hence the null tests in the macro. Each setter
// calls the same one on them, so the change reaches their own sub-evaluators too. Values already
// cached are not cleared.
QEL_PROPRIETE_TABLE(KTLigneBulletin)
QEL_PROPRIETE_TABLE(KTableContrat)
QEL_PROPRIETE_TABLE(KTableEtablissement)
QEL_PROPRIETE_TABLE(KTableSalarie)
QEL_PROPRIETE_TABLE(KTableHeuresTheorique)
#undef QEL_PROPRIETE_TABLE

// ---- Groupings -----------------------------------------------------------------------------

bool TQelCalculRegroupementPaie::TrouverRegroupement(const QString& Code, QString& Formule)
{
    // Without a common base no code can be found: Calculer takes its text as a formula, and an
    // R[code] operand is refused by FormuleRegroupement.
    if (!FDataBaseCPaieRYX)
        return false;
    if (!FTableREGRYX)
        FTableREGRYX = QELBdd::CreerTable(FDataBaseCPaieRYX, QStringLiteral("REGROUPEMENT"), QStringLiteral("Primary"),
                                          true, mcPartiel, false);
    // The base's cached index of the table may be older than the evaluator:
    // the first code missing reads it again (once, so that free formulas,
    // which are no codes, do not each cost a reading).
    if (Code.size() > TailleCode || !FTableREGRYX->FindKey({Code}, !FRegroupementsRelus)) {
        FRegroupementsRelus = true;
        return false;
    }
    Formule = QELMemo::Formater(FTableREGRYX->FieldByName(QStringLiteral("REG_MEMO_FORMULE"))->AsString());
    return true;
}

QString TQelCalculRegroupementPaie::FormuleRegroupement(const QString& Code)
{
    QString formule;
    // Used for R[code], where a missing code is an error; Calculer calls TrouverRegroupement
    // instead because its text may be a formula.
    if (!TrouverRegroupement(Code, formule))
        throw Exception(Format(QStringLiteral("Le regroupement de paie \"%s\" n'existe pas !"), {Code}));
    return formule;
}

void TQelCalculRegroupementPaie::EntrerRegroupement(const QString& Code)
{
    QStringList& chaine = FPartage->Chaine;
    // Codes are compared without regard to case, so "abc" inside "ABC" is a cycle too.
    const auto deja = std::find_if(chaine.cbegin(), chaine.cend(), [&](const QString& c) { return SameText(c, Code); });
    if (deja != chaine.cend()) {
        // With A, B and C in the chain, entering B keeps the part from B on and adds the code: "B
        // > C > B".
        const QStringList cycle = chaine.mid(deja - chaine.cbegin()) << Code;
        throw Exception(Format(QStringLiteral("Le regroupement de paie \"%s\" fait référence à lui-même : %s"),
                               {Code, cycle.join(QStringLiteral(" > "))}));
    }
    // Reached only when the code is new. The caller must remove it when its evaluation ends,
    // whether normally or by an exception.
    chaine.append(Code);
}

Currency TQelCalculRegroupementPaie::Calculer(const QString& FormuleOuRegroupement, const TPeriode& PeriodeCalcul,
                                              int ContratId)
{
    // January to March 2024 gives "2024010120240331". The days count in this key, so two periods
    // covering the same months with other days are cached apart.
    const QString cle = CleJour(PeriodeCalcul.Deb) + CleJour(PeriodeCalcul.Fin);
    TQELMemTable& cache = *FKTRegroupementCalcule;
    // A text longer than the code field cannot be a stored code, so it is not searched for.
    if (FormuleOuRegroupement.size() <= TailleCode && cache.FindKey({FormuleOuRegroupement, cle, ContratId}))
        return cache.FieldByName(QStringLiteral("VALEUR"))->AsCurrency();

    QString formule;
    // No such grouping: the text is the formula.
    const bool estRegroupement = TrouverRegroupement(FormuleOuRegroupement, formule);
    if (!estRegroupement)
        formule = FormuleOuRegroupement;
    if (estRegroupement)
        EntrerRegroupement(FormuleOuRegroupement);
    // Set up only after EntrerRegroupement has succeeded: if that call raises, nothing was added
    // and nothing must be removed. Without the removal, a formula that fails would leave its code
    // behind and the next call would report a cycle.
    const auto sortie = qScopeGuard([&] {
        if (estRegroupement)
            FPartage->Chaine.removeLast();
    });
    const Currency valeur = EvaluerFormule(formule, PeriodeCalcul, ContratId);
    if (estRegroupement) {
        // The row is added once the value is known, so an evaluation that raises leaves no trace
        // in the cache.
        cache.Append();
        cache.FieldByName(QStringLiteral("REG_CODE"))->SetAsString(FormuleOuRegroupement);
        cache.FieldByName(QStringLiteral("PERIODE"))->SetAsString(cle);
        cache.FieldByName(QStringLiteral("CONTRAT_ID"))->SetAsInteger(ContratId);
        cache.FieldByName(QStringLiteral("VALEUR"))->SetAsCurrency(valeur);
        cache.Post();
    }
    return valeur;
}

// ---- Formula evaluation ----------------------------------------------------------------

namespace {

// Tokens that the evaluator replaces before the formula evaluator runs.
bool ContientJetonSubstitue(const QString& Formule)
{
    // "@CHAMP" alone too: a field token written without its bracket must
    // reach the substitution, which refuses it.
    if (Formule.contains(u'@')) {
        // "@CHAMP" also finds "@CHAMPTEXTE", which begins with it. Line functions such as "@SOMME"
        // are not listed, as Operande computes them during the evaluation.
        static const QStringList fixes = {QStringLiteral("@CHAMP"), QStringLiteral("@DATE_DEBUT_PERIODE_CALCUL"),
                                          QStringLiteral("@DATE_FIN_PERIODE_CALCUL")};
        for (const QString& j : fixes)
            if (Formule.contains(j))
                return true;
    }
    return TQelCalculRegroupementPaie::JetonVariablePresent(Formule);
}

} // namespace

QStringList TQelCalculRegroupementPaie::ListeContrats()
{
    QStringList contrats;
    // A given contract is returned even when it has no line, so that a formula made of fields or
    // variables can still be evaluated for it.
    if (FContratEnCoursCalcul != -1) {
        contrats << IntToStr(FContratEnCoursCalcul);
        return contrats;
    }
    // Sorted as texts: "10" comes before "9".
    const TLignesPaie* lignes = LignesCourantes();
    return lignes ? lignes->Contrats() : contrats;
}

Currency TQelCalculRegroupementPaie::EvaluerFormule(const QString& FormuleInitiale, const TPeriode& Periode,
                                                    int ContratId)
{
    // Operande, ListeContrats and EvaluerMois read the period and the contract from these members,
    // so they are set before anything else. Because they are overwritten here, a nested formula
    // runs in a sub-evaluator and not in this object.
    FPeriodeEnCoursCalcul = Periode;
    FContratEnCoursCalcul = ContratId;
    // Cleared for each formula; EvaluerMois consults it before giving up on a month without lines.
    FSubstitution = false;
    Currency total;
    QString formule = FormuleInitiale;
    const bool prefixe = formule.startsWith(u"@PERIODE") || formule.startsWith(u"@DERNIEREPERIODE");
    // With no mode prefix and no token to replace, the text goes straight to the formula
    // evaluator, without a walk over the contracts.
    if (!prefixe && !ContientJetonSubstitue(formule))
        return EvaluerDirect(formule);

    const QStringList contrats = ListeContrats();
    // No contract was asked for and the lines hold none, or no line table is open: the value is 0.
    if (contrats.isEmpty())
        return total;

    TMode mode = TMode::Global;
    if (formule.left(16) == u"@DERNIEREPERIODE") {
        // The prefix is taken off so that the sub-evaluator, which receives this text for one
        // month, does not enter the per-month mode again.
        formule.remove(0, 16);
        mode = TMode::DernierePeriode;
    } else if (formule.left(8) == u"@PERIODE") {
        formule.remove(0, 8);
        mode = TMode::ParMois;
    }

    int anneeDeb = 0, moisDeb = 0, anneeFin = 0, moisFin = 0, jour = 0;
    DecodeDate(Periode.Deb, anneeDeb, moisDeb, jour);
    DecodeDate(Periode.Fin, anneeFin, moisFin, jour);
    // From November 2023 to February 2024, 2023 runs over months 11 to 12 and 2024 over 1 to 2; a
    // full year in between would run from 1 to 12.
    const auto premierMois = [&](int Annee) { return Annee == anneeDeb ? moisDeb : 1; };
    const auto dernierMois = [&](int Annee) { return Annee == anneeFin ? moisFin : 12; };

    for (const QString& contrat : contrats) {
        // Set before the substitutions, since the field tokens are replaced for the current
        // contract.
        FContratEnCoursCalcul = contrat.toInt();
        const auto unMois = [&](int Annee, int Mois) {
            // The work starts again from the untouched formula each month, because the variables
            // and dates put into the text differ from one month to the next.
            const QString f = SubstituerChamps(formule);
            // The period is narrowed to the month because EvaluerMois hands it to the
            // sub-evaluator, where a date part such as "03" takes its year from it.
            FPeriodeEnCoursCalcul = UtilsDate::DatePeriode(Mois, Annee);
            total = total
                + EvaluerMois(SubstituerVariables(f, Annee, Mois, Annee, Mois), Annee, Mois, FContratEnCoursCalcul);
        };
        switch (mode) {
        case TMode::ParMois:
            // Every month of the period is evaluated apart and added to the total, across all the
            // contracts of the list.
            for (int annee = anneeDeb; annee <= anneeFin; ++annee)
                for (int mois = premierMois(annee); mois <= dernierMois(annee); ++mois)
                    unMois(annee, mois);
            break;
        case TMode::DernierePeriode: {
            bool trouve = false;
            for (int annee = anneeFin; annee >= anneeDeb && !trouve; --annee)
                for (int mois = dernierMois(annee); mois >= premierMois(annee) && !trouve; --mois) {
                    unMois(annee, mois);
                    trouve = total.Valeur != 0;
                }
            break;
        }
        case TMode::Global: total = EvaluerGlobal(formule, anneeDeb, moisDeb, anneeFin, moisFin); break;
        }
    }
    return total;
}

Currency TQelCalculRegroupementPaie::EvaluerGlobal(const QString& Formule, int AnneeDeb, int MoisDeb, int AnneeFin,
                                                   int MoisFin)
{
    try {
        // Fields are replaced first, and the variables are then looked for in the resulting text.
        const QString f = SubstituerChamps(Formule);
        return EvaluerDirect(SubstituerVariables(f, AnneeDeb, MoisDeb, AnneeFin, MoisFin));
    } catch (const EConvertError& e) {
        // The message quotes the formula as written, with its tokens, since the substituted text
        // alone would not show which token gave the bad value.
        QELLog::Signaler(Format(QStringLiteral("%s (formule non traduite : %s)"), {e.Message(), Formule}));
        QString message = e.Message();
        // Line breaks are flattened so that the message raised stays on one line; its type remains
        // EConvertError for the callers.
        message.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
        throw EConvertError(Format(QStringLiteral("%s (formule non traduite : %s)"), {message, Formule}));
    }
}

Currency TQelCalculRegroupementPaie::EvaluerMois(const QString& Formule, int Annee, int Mois, int ContratId)
{
    // One sub-evaluator serves all the months, so its own sub-evaluators are kept from one month
    // to the next.
    if (!FCalculRegroupementExpression)
        FCalculRegroupementExpression = Cloner();
    if (!FKTLigneBulletin)
        return Currency{};

    const TLignesPaie* lignes = LignesCourantes();
    if (!lignes)
        return Currency{};
    // The month's rows of the contract, taken from the lines already read
    // (the table's kept filter applies): the table itself is left alone, so
    // that its rows need not be filtered, copied and read again each month.
    const TPeriode mois = UtilsDate::DatePeriode(Mois, Annee);
    // The shared pointer keeps the extract alive even if an event on the table drops the lines it
    // came from during the evaluation.
    FCalculRegroupementExpression->ImposerLignes(lignes->Extrait(CleJour(mois.Deb), CleJour(mois.Fin), ContratId));
    // The extract is withdrawn even when the evaluation raises; otherwise the sub-evaluator would
    // go on reading this month's rows.
    const auto oublier = qScopeGuard([&] { FCalculRegroupementExpression->ImposerLignes(nullptr); });
    // A month without lines is worth 0 and is not evaluated, unless FSubstitution is set: values
    // put into the text can give a result without any line.
    if (FCalculRegroupementExpression->FLignesImposees->Nombre() == 0 && !FSubstitution)
        return Currency{};
    return FCalculRegroupementExpression->EvaluerFormule(Formule, FPeriodeEnCoursCalcul, ContratId);
}

Currency TQelCalculRegroupementPaie::EvaluerDirect(const QString& Formule)
{
    // A blank formula is worth 0 and does not reach the evaluator.
    if (Trim(Formule).isEmpty())
        return Currency{};
    TEvaluateur evaluateur;
    evaluateur.SetFormule(Formule);
    // Local to this call, so computed amounts are not carried over to another formula, month or
    // contract.
    QHash<QString, double> calcules;
    // The handler works on Sender rather than on evaluateur, because the request may come from the
    // evaluator of a condition, which has its own variables.
    evaluateur.SurErreurConversionEval = [&](TEvaluateur* Sender, const QString& Valeur) {
        return Operande(*Sender, calcules, Valeur);
    };
    return Currency::FromDouble(evaluateur.Calculer());
}

double TQelCalculRegroupementPaie::Operande(TEvaluateur& Evaluateur, QHash<QString, double>& Calcules,
                                            const QString& Operande)
{
    double valeur = 0;
    // The derived class answers first, so it can take over any operand, even one shaped like an
    // amount or a grouping.
    if (TrouverVariable(Evaluateur.Variables(), Operande, valeur))
        return valeur;
    if (!Operande.startsWith(u"R[")) {
        // An amount is computed once per evaluation: the condition
        // evaluators of @SI blocks share the table of computed operands.
        const auto deja = Calcules.constFind(Operande);
        if (deja != Calcules.cend())
            return *deja;
        // An operand starting with "@" is a line function; the rest are parsed as amount tokens,
        // so an unknown name without brackets raises EConvertError. The -1 takes every row of the
        // current lines, which under an imposed extract are those of one contract and one month.
        // Without lines the operand is 0.
        if (const TLignesPaie* lignes = LignesCourantes())
            valeur = (Operande.startsWith(u'@') ? lignes->FonctionLignes(Operande, -1, FModuleInfosVariables)
                                                : lignes->SommeMontants(Operande, -1, FPeriodeEnCoursCalcul))
                         .ToDouble();
        Calcules.insert(Operande, valeur);
        // A name holding "=" cannot be a variable line.
        if (!Operande.contains(u'='))
            Evaluateur.Variables().append(Operande + u'=' + FloatToStr(valeur));
        return valeur;
    }
    // "R[ABC]" becomes "ABC]" and then "ABC"; the closing bracket is removed only if it is there.
    QString code = Operande.mid(2);
    if (code.endsWith(u']'))
        code.chop(1);
    if (!FCalculRegroupementErreur)
        FCalculRegroupementErreur = Cloner();
    // A missing code raises here, before the chain is touched.
    const QString formule = FormuleRegroupement(code);
    EntrerRegroupement(code);
    const auto sortie = qScopeGuard([&] { FPartage->Chaine.removeLast(); });
    // The nested grouping gets the current period and contract: within a per-month mode, that is
    // the month being evaluated. This path does not go through Calculer, so the value is not
    // cached and a second R[code] is evaluated again.
    return FCalculRegroupementErreur->EvaluerFormule(formule, FPeriodeEnCoursCalcul, FContratEnCoursCalcul).ToDouble();
}

const TLignesPaie& TQelCalculRegroupementPaie::Lignes(TQELMemTable& Table)
{
    // A table seen for the first time gets an empty entry, which is filled just below.
    std::unique_ptr<TLignesSurveillees>& s = FPartage->Lignes[&Table];
    // Another table at the address of one freed since: watched anew.
    if (!s || s->Source.DataSet() != &Table)
        s = std::make_unique<TLignesSurveillees>(Table);
    // Read on first use or after a change has dropped the rows. The reference returned lasts only
    // until the next such change, so it must not be kept.
    if (!s->Lignes)
        s->Lignes = std::make_unique<TLignesPaie>(Table);
    return *s->Lignes;
}

const TLignesPaie* TQelCalculRegroupementPaie::LignesCourantes()
{
    // An imposed extract comes before the table, even if the table is closed or has been replaced
    // meanwhile.
    if (FLignesImposees)
        return FLignesImposees.get();
    // Callers must expect nullptr: Operande and EvaluerMois then give 0, and ListeContrats an
    // empty list.
    if (!FKTLigneBulletin || !FKTLigneBulletin->Active())
        return nullptr;
    return &Lignes(*FKTLigneBulletin);
}

void TQelCalculRegroupementPaie::ImposerLignes(std::shared_ptr<const TLignesPaie> Lignes)
{
    // The sub-evaluators get their copies first, because the member takes the pointer by move at
    // the end and leaves the parameter empty. Each passes it on to its own sub-evaluators; nullptr
    // sends them all back to the line table.
    if (FCalculRegroupementErreur)
        FCalculRegroupementErreur->ImposerLignes(Lignes);
    if (FCalculRegroupementExpression)
        FCalculRegroupementExpression->ImposerLignes(Lignes);
    FLignesImposees = std::move(Lignes);
}
