#pragma once
// The small local HTTP peer of the data layer's tests (ServeurHttpTest.py),
// started for one test and stopped with it.
#include "testsupport/OutilsProcessus.h"
#include "testsupport/RepertoireSource.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace qeltest {

// The distribution's interpreter (scripts/install-deps) when there is one:
// wrappers found first on PATH can take seconds to start.
inline QString Python()
{
    const QString systeme = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return systeme.isEmpty() ? QStringLiteral("python3") : systeme;
}

class ServeurHttp
{
public:
    ServeurHttp()
        : FProcessus(Python(), {RepertoireSource() + QStringLiteral("/data/tests/ServeurHttpTest.py")},
                     QRegularExpression(QStringLiteral("^(\\d+)$")))
    { }
    int Port() const { return FProcessus.Capture().toInt(); }

private:
    ProcessusServeur FProcessus;
};

} // namespace qeltest
