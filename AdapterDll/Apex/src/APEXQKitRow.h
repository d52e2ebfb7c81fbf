#pragma once

#include "APEXQRow.h"

namespace QV {
namespace Base {
namespace Adapter {

// A row of an answer held by a kit request handle, or a pushed message (row -1). The thread
// that holds the handle.
class APEXQKitRow : public APEXQRow {
public:
    APEXQKitRow(long handle, long row) : m_handle(handle), m_row(row) {}
    std::string text(long tag) const override;
    long number(long tag) const override;
    double real(long tag) const override;

private:
    long m_handle;
    long m_row;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
