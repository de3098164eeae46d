/*
 * Returns the source and build roots, fixed at compile time by macros; the web service's path
 * extends the build root.
 */
#include "testsupport/RepertoireSource.h"

namespace qeltest {

QString RepertoireSource()
{
    return QStringLiteral(QEL_SOURCE_DIR);
}

QString RepertoireConstruction()
{
    return QStringLiteral(QEL_BINARY_DIR);
}

QString ExecutableServiceSQLWeb()
{
    return RepertoireConstruction() + QStringLiteral("/standins/webservice/ServiceSQLWeb");
}

} // namespace qeltest
