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
// The current dataset's column of each described column (-1 where it has none): found once per dataset,
// since finding a column by name on every row costs a search over the columns per member.
std::vector<int> columnIndexes(IF2UnPacker* unpacker, const std::vector<ColumnSpec>& columns);
void readColumns(IF2UnPacker* unpacker, const std::vector<ColumnSpec>& columns, const std::vector<int>& indexes,
                 void* record);

// How many rows dataset 1 has (0 for no unpacker or fewer than two datasets), the first read
// into `first` (zeroed first): UnpackRows' first row, without a record per row.
template <class Out>
int UnpackFirstRow(IF2UnPacker* u, Out& first)
{
    std::memset(&first, 0, sizeof(Out));
    if (!u || u->GetDatasetCount() < 2) return 0;
    u->SetCurrentDatasetByIndex(1);
    const auto& columns = ColumnsOf<Out>::get();
    int rows = 0;
    for (u->First(); !u->IsEOF(); u->Next())
        if (rows++ == 0) readColumns(u, columns, columnIndexes(u, columns), &first);
    return rows;
}

template <class Out>
std::vector<boost::shared_ptr<Out>> UnpackRows(IF2UnPacker* u)
{
    std::vector<boost::shared_ptr<Out>> rows;
    if (!u || u->GetDatasetCount() < 2) return rows;
    u->SetCurrentDatasetByIndex(1);
    const auto& columns = ColumnsOf<Out>::get();
    const std::vector<int> indexes = columnIndexes(u, columns);
    rows.reserve(static_cast<std::size_t>(u->GetRowCount() > 0 ? u->GetRowCount() : 0));
    for (u->First(); !u->IsEOF(); u->Next()) {
        auto r = boost::make_shared<Out>();
        std::memset(r.get(), 0, sizeof(Out));
        readColumns(u, columns, indexes, r.get());
        rows.push_back(std::move(r));
    }
    return rows;
}


} // namespace Adapter
} // namespace Base
} // namespace QV
