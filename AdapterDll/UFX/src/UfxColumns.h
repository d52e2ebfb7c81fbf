#pragma once

// How an answer record's members are read from columns of the same name.

#include <QV/sdk/t2sdk/t2sdk_interface.h>

#include <cstddef>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

enum class ColumnKind { Text, Int, Double, Char };

struct ColumnSpec {
    const char* name;
    ColumnKind kind;
    std::size_t offset;
    std::size_t size; // texts: the member's size with its terminator
};

template <class Out>
struct ColumnsOf {
    static const std::vector<ColumnSpec>& get();
};

// Reads every column the row has into the zero-filled record; missing columns stay zero.
void readColumns(IF2UnPacker* unpacker, const std::vector<ColumnSpec>& columns, void* record);

} // namespace Adapter
} // namespace Base
} // namespace QV
