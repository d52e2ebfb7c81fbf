#pragma once

#include <QV/Base/Persistence/SqlValue.h>

struct sqlite3_stmt;

namespace QV {
namespace Base {
namespace Persistence {

// Binds values to a statement's parameters in order; SQLITE_RANGE when the counts differ.
// copyTexts: whether SQLite copies texts (needed when the values die before the last step).
int bindValues(sqlite3_stmt* stmt, const SqlValues& values, bool copyTexts);

} // namespace Persistence
} // namespace Base
} // namespace QV
