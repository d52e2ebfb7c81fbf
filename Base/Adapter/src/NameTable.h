#pragma once

#include <cstddef>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

// One enumeration's text names, in table order. The first entry whose name matches wins,
// so an alias placed after its value's main name ("MAX" after "US") only works by name.
template <typename E>
struct NameEntry {
    E value;
    const char* name;
};

template <typename E, std::size_t N>
const char* nameOf(const NameEntry<E> (&table)[N], E value)
{
    for (const auto& entry : table) {
        if (entry.value == value) return entry.name;
    }
    return "";
}

template <typename E, std::size_t N>
E valueOf(const NameEntry<E> (&table)[N], const char* name)
{
    if (name == nullptr) return E{};
    for (const auto& entry : table) {
        if (std::strcmp(entry.name, name) == 0) return entry.value;
    }
    return E{};
}

} // namespace Adapter
} // namespace Base
} // namespace QV
