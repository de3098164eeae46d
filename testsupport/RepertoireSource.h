#pragma once

#include <QString>

namespace qeltest {

// The source tree's root, for fixtures kept beside the tests. Only the file
// behind this function knows the path, so the other objects stay the same in
// every clone and ccache can share them.
QString RepertoireSource();

// The build tree's root, where the programs the tests start are built
// (the stand-in SQL web service: standins/webservice/ServiceSQLWeb).
QString RepertoireConstruction();
QString ExecutableServiceSQLWeb();

} // namespace qeltest
