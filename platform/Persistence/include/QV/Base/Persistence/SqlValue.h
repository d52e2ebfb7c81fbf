#pragma once

#include <QV/Base/Persistence/Export.h>

#include <cstdint>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Persistence {

// One value bound to a "?" parameter of a statement: NULL, a 64-bit integer, a double
// or a UTF-8 text. Implicit on purpose, so a call reads
//   db->execute("insert into t values(?,?,?)", {42, 1.25, name});
class QV_PERSISTENCE_API SqlValue {
public:
    enum class Kind { Null, Integer, Real, Text };

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int v) : m_kind(Kind::Integer), m_int(v) {}
    SqlValue(unsigned v) : m_kind(Kind::Integer), m_int(v) {}
    SqlValue(long v) : m_kind(Kind::Integer), m_int(v) {}
    SqlValue(long long v) : m_kind(Kind::Integer), m_int(v) {}
    SqlValue(bool v) : m_kind(Kind::Integer), m_int(v ? 1 : 0) {}
    SqlValue(double v) : m_kind(Kind::Real), m_real(v) {}
    SqlValue(std::string v) : m_kind(Kind::Text), m_text(std::move(v)) {}
    SqlValue(const char* v) : m_kind(v ? Kind::Text : Kind::Null), m_text(v ? v : "") {}

    Kind kind() const { return m_kind; }
    long long integer() const { return m_int; }
    double real() const { return m_real; }
    const std::string& text() const { return m_text; }

private:
    Kind m_kind = Kind::Null;
    long long m_int = 0;
    double m_real = 0.0;
    std::string m_text;
};

using SqlValues = std::vector<SqlValue>;

} // namespace Persistence
} // namespace Base
} // namespace QV
