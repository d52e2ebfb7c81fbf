#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The text of a record's char[N] field: up to its NUL, or the whole array when the text
// fills it (the records' texts may, m_source for one).
template <std::size_t N>
std::string textOf(const char (&field)[N])
{
    const void* end = std::memchr(field, '\0', N);
    return std::string(field, end ? static_cast<const char*>(end) - field : N);
}
inline const std::string& textOf(const std::string& field) { return field; }

// Writes a text into a char[N] field with its closing NUL, cut to N - 1 characters.
template <std::size_t N>
void setText(char (&field)[N], const std::string& value)
{
    std::memset(field, 0, N);
    std::memcpy(field, value.data(), std::min(value.size(), N - 1));
}
inline void setText(std::string& field, const std::string& value) { field = value; }

} // namespace Adapter
} // namespace Base
} // namespace QV
