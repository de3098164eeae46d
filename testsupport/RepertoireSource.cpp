#include "testsupport/RepertoireSource.h"

namespace qeltest {

QString RepertoireSource()
{
    return QStringLiteral(QEL_SOURCE_DIR);
}

} // namespace qeltest
