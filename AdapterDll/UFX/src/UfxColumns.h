#pragma once

// How an answer record's members are read from columns of the same name.

#include <QV/sdk/t2sdk/t2sdk_interface.h>

#include "UfxRecords.h"

#include <boost/make_shared.hpp>

#include <cstddef>
#include <cstring>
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

template <class Out>
std::vector<boost::shared_ptr<Out>> UnpackRows(IF2UnPacker* u)
{
    std::vector<boost::shared_ptr<Out>> rows;
    if (!u || u->GetDatasetCount() < 2) return rows;
    u->SetCurrentDatasetByIndex(1);
    const auto& columns = ColumnsOf<Out>::get();
    for (u->First(); !u->IsEOF(); u->Next()) {
        auto r = boost::make_shared<Out>();
        std::memset(r.get(), 0, sizeof(Out));
        readColumns(u, columns, r.get());
        rows.push_back(r);
    }
    return rows;
}


} // namespace Adapter
} // namespace Base
} // namespace QV
