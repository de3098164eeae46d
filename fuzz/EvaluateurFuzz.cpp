// The formula evaluator on arbitrary texts: any input ends with a value or
// with one of the program's exceptions, never with a crash, a hang or a
// memory error. The first byte chooses the options; the rest is the formula.
#include "foundation/formula/Evaluateur.h"
#include "foundation/runtime/Exception.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const uint8_t options = Data[0];
    const QString formule = QString::fromUtf8(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));

    TEvaluateur ev;
    ev.SetFormule(formule);
    ev.SetIgnorerDivParZero(options & 1);
    ev.SetDebug(options & 2);
    ev.Variables() =
        QStringList{QStringLiteral("A=1"), QStringLiteral("B=-2,5"), QStringLiteral("[C;D]=3"), QStringLiteral("E=")};
    if (options & 4)
        ev.SurErreurConversion = [](const QString& Nom) { return double(Nom.size()); };
    if (options & 8)
        ev.SurErreurConversionEvalAffectation = [](TEvaluateur*, const QString& Nom, const QString&) -> double {
            if (Nom.size() % 3 == 0)
                throw EConvertError(QStringLiteral("inconnu"));
            return 1;
        };
    if (options & 16)
        ev.SurAffectationVariable = [](const QString&, double& Valeur) {
            Valeur *= 2;
            return true;
        };
    try {
        ev.Calculer(QStringLiteral("CIBLE"));
        // A second run on the same evaluator goes through what it kept.
        ev.Calculer();
    } catch (const Exception&) {
        // Refused formulas end here, with a message.
    }
    return 0;
}
