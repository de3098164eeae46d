#pragma once
// Grows at every drop of lists by any session cache of the process (a level,
// the control results, the OPS payments, the contract changes): a list read
// after it may be another object than the one read before, so what was
// derived from the lists' items must be derived again. Any cache's drop
// counts, which errs on the safe side.

#include <QtGlobal>

quint64 GenerationCaches();
