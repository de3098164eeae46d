/*
 * Evaluates the formulas of calculated fields and keeps their last result. Calculer runs the
 * evaluator, which calls back ResoudreOperande for each operand it cannot convert; bracketed names
 * go on to ValeurOperande, which may first compute another calculation. The result stays cached
 * until InvaliderResultat, so an accumulating field must be invalidated between two records to
 * count the second. TCCalculDyna adds a step before this: Fusion loads the formula from the data,
 * and MAJDonnees writes the value back.
 */
#include "reports/engine/CCalcul.h"

#include "data/datasets/DataSet.h"
#include "foundation/formula/Evaluateur.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"
#include "reports/engine/CBande.h"
#include "reports/engine/ListeComposants.h"
#include "reports/printers/ErreurMoteurImpression.h"

#include <QPainter>

#include <cmath>

namespace {

void SignalerOperande(const QString& Operande, const QString& Code)
{
    QELLog::SignalerSansEchec(Format(QStringLiteral("Opérande \"%s\" non trouvée dans %s"), {Operande, Code}));
}

} // namespace

// ---- Calculations ----------------------------------------------------------------

TCCalcul::TCCalcul() : FCalculateur(std::make_unique<TEvaluateur>())
{
    FCalculateur->SetFormule(QString());
    // The callback captures this, so the evaluator must not outlive the field; owning it ensures
    // that.
    FCalculateur->SurErreurConversion = [this](const QString& Operande) { return ResoudreOperande(Operande); };
}

TCCalcul::~TCCalcul() = default;

QString TCCalcul::Regle() const
{
    return FCalculateur->Formule();
}

void TCCalcul::SetRegle(const QString& R)
{
    // Bracketed names are put in upper case with the rest: [brut] is looked up as BRUT. The cached
    // result is left alone, so a new formula takes effect only after InvaliderResultat or
    // Calculer(true).
    FCalculateur->SetFormule(R.toUpper());
}

void TCCalcul::SetBandeMere(TCBande* B)
{
    TCChampDynamique::SetBandeMere(B);
    // A list already set, by the host or by an earlier band, is kept.
    if (B && !FListeComposants)
        FListeComposants = &B->ComposantsEnfants();
}

TEnregVEQ TCCalcul::Copier() const
{
    TEnregChampDyna e(TCChampDynamique::Copier());
    e.SetTypeCalcul(FTypeCalcul);
    e.SetFormule(Regle());
    return e;
}

void TCCalcul::Coller(const TEnregVEQ& Enreg)
{
    TCChampDynamique::Coller(Enreg);
    const TEnregChampDyna e(Enreg);
    FTypeCalcul = e.TypeCalcul();
    SetRegle(e.Formule());
}

double TCCalcul::ResoudreOperande(const QString& Operande)
{
    if (Operande.startsWith(u'['))
        return ValeurOperande(Operande.mid(1, Operande.size() - 2));
    if (SurRefNonTrouvee)
        return SurRefNonTrouvee(Operande);
    SignalerOperande(Operande, Code());
    throw EMoteurImpression(ceRubriqueNonTrouvee, Operande);
}

double TCCalcul::ValeurOperande(const QString& Nom)
{
    TCChampDynamique* champ = FListeComposants ? FListeComposants->Champ(Nom) : nullptr;
    if (!champ) {
        SignalerOperande(Nom, Code());
        if (FOperandeObligatoire)
            throw EMoteurImpression(ceRubriqueNonTrouvee, Nom);
        return 0;
    }
    // A plain calculation is computed (or its result restored) first; an
    // accumulating one gives its running value: evaluating it again would
    // count the last record twice.
    if (auto* calcul = dynamic_cast<TCCalcul*>(champ); calcul && calcul->TypeCalcul() == tcAucun)
        calcul->Calculer(false);
    // An empty field counts as 0 without being converted. A field showing "#DPZ" makes EnDecimal
    // throw EZeroDivide, so a division by zero is not taken for a number.
    return champ->EnChaine().isEmpty() ? 0 : champ->EnDecimal();
}

void TCCalcul::Calculer(bool Forcer)
{
    if (Forcer)
        InvaliderResultat();
    if (FResultatCalcul != NonCalcule) {
        // The value comes back from the cache without being accumulated again. It has four
        // decimals: 2.34567 is cached as 23457 and restored as 2.3457.
        SetEnDecimal(static_cast<double>(FResultatCalcul) / 10000.0);
    } else if (!Regle().isEmpty()) {
        try {
            const double r = FCalculateur->Calculer();
            switch (FTypeCalcul) {
            // With a running value of 10 and a result of 2.5, the field becomes 12.5 and the cache
            // 125000. If the running value is "#DPZ", EnDecimal throws and the field stays in
            // error.
            case tcSomme: SetEnDecimal(EnDecimal() + r); break;
            case tcDifference: SetEnDecimal(EnDecimal() - r); break;
            default: SetEnDecimal(r); break;
            }
            const double dixMilliemes = std::round(EnDecimal() * 10000.0);
            // Beyond the cache's range (Currency's) the result is not kept.
            if (!std::isfinite(dixMilliemes) || std::fabs(dixMilliemes) >= 9.2e18)
                throw EOverflow(QStringLiteral("Résultat hors limites"));
            FResultatCalcul = static_cast<qint64>(dixMilliemes);
        } catch (const EZeroDivide&) {
            SetEnChaine(QStringLiteral("#DPZ"));
        } catch (const std::exception&) {
            SetEnChaine(QStringLiteral("#CALCUL"));
        }
    }
    if (SurCalculer)
        SurCalculer(*this);
}

// ---- Dynamic calculations ----------------------------------------------------------

TCCalculDyna::TCCalculDyna()
{
    SetOperandeObligatoire(false);
}

TEnregVEQ TCCalculDyna::Copier() const
{
    TEnregChampDyna e(TCCalcul::Copier());
    e.SetChampFusion(FChampDeFusion);
    return e;
}

void TCCalculDyna::Coller(const TEnregVEQ& Enreg)
{
    TCCalcul::Coller(Enreg);
    FChampDeFusion = TEnregChampDyna(Enreg).ChampFusion();
}

void TCCalculDyna::Paint(QPainter& P) const
{
    TCCalcul::Paint(P);
    if (!ModeConception())
        return;
    P.save();
    P.setPen(QPen(Qt::red, 1));
    P.setBrush(Qt::NoBrush);
    // Leaves one pixel free on every side, as drawRect reaches one pixel beyond the width and
    // height given.
    P.drawRect(QRect(1, 1, Width() - 3, Height() - 3));
    P.restore();
}

QString TCCalculDyna::ChampDeReponse() const
{
    return ExtrairePartieCode(Code(), 0).left(64);
}

QString TCCalculDyna::CleDeFusion() const
{
    return ExtrairePartieCode(Code(), 1).left(64);
}

void TCCalculDyna::Fusion()
{
    // Done before anything can fail, so that Evaluer never restores the result of the previous
    // record.
    InvaliderResultat();
    try {
        PositionnerDonnees(FDonnees, CleDeFusion());
        QString regle = FDonnees->FieldByName(FChampDeFusion)->AsString();
        // A memo read from the base may end with its terminating zero.
        if (regle.endsWith(QChar(u'\0')))
            regle.chop(1);
        // Upper case before the comparison, so the marker is recognised however it was typed.
        regle = regle.toUpper();
        if (regle == QStringLiteral("#CHAMP_DESTINATION"))
            regle = FDonnees->FieldByName(ChampDeReponse())->AsString();
        SetRegle(regle);
    } catch (const std::exception&) {
        // With an empty formula, Calculer leaves the field as it is, and "#CHAMP" stays visible.
        SetRegle(QString());
        SetCaption(QStringLiteral("#CHAMP"));
    }
}

void TCCalculDyna::MAJDonnees()
{
    MAJChampDonnees(FDonnees, CleDeFusion(), ChampDeReponse(), EnChaine(), Code());
}

void TCCalculDyna::Evaluer()
{
    Fusion();
    Calculer(false);
}
