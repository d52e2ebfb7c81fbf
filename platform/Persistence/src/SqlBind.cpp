#include "SqlBind.h"

#include <sqlite3.h>

namespace QV {
namespace Base {
namespace Persistence {

int bindValues(sqlite3_stmt* stmt, const SqlValues& values, bool copyTexts)
{
    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(values.size())) return SQLITE_RANGE;
    int index = 1;
    for (const SqlValue& v : values) {
        int rc = SQLITE_OK;
        switch (v.kind()) {
        case SqlValue::Kind::Null: rc = sqlite3_bind_null(stmt, index); break;
        case SqlValue::Kind::Integer: rc = sqlite3_bind_int64(stmt, index, v.integer()); break;
        case SqlValue::Kind::Real: rc = sqlite3_bind_double(stmt, index, v.real()); break;
        case SqlValue::Kind::Text:
            rc = sqlite3_bind_text64(stmt, index, v.text().data(), v.text().size(),
                                     copyTexts ? SQLITE_TRANSIENT : SQLITE_STATIC, SQLITE_UTF8);
            break;
        }
        if (rc != SQLITE_OK) return rc;
        ++index;
    }
    return SQLITE_OK;
}

} // namespace Persistence
} // namespace Base
} // namespace QV
