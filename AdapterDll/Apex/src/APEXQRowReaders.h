#pragma once

// Apex answer rows and pushed messages turned into the framework's records. Pure functions of
// the row and the customer number (the investor ID); any thread.

#include "APEXQCodes.h"
#include "APEXQRow.h"

#include <QV/Base/Adapter/TradeRecords.h>

#include <cstring>
#include <memory>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

namespace APEXQRowReaders {

template <class R>
R zeroed()
{
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

// "title:value." for each title in order (the debug dump of a row).
std::string dumpRow(const APEXQCodes::Titles& titles, const APEXQRow& row);

// The order part shared by order and trade rows and by the pushes.
void readOrderPart(const APEXQRow& row, const std::string& investor, OrderInsert& order);
AccountQryRsp readFunds(const APEXQRow& row);
// Each query row: the record, and `next` the paging position the next page starts at (the
// row's field 763 plus 1).
PositionQryRsp readPosition(const APEXQRow& row, const std::string& investor, std::string& next);
OrderQryRsp readOrder(const APEXQRow& row, const std::string& investor, std::string& next);
TradeQryRsp readTrade(const APEXQRow& row, const std::string& investor, std::string& next);

// A pushed order report (100065): the report for declaration results 2 and 3, null for the
// others. `repo` tells whether the reverse-repo factor was applied.
std::shared_ptr<OrderRtn> readOrderReport(const APEXQRow& msg, const std::string& investor, bool* repo = nullptr);
// A pushed fill (100064): the trade report and the order's report after it (status 6 when
// completely filled, else 4, with the total filled so far).
struct Fill {
    std::shared_ptr<TradeRtn> trade;
    std::shared_ptr<OrderRtn> order;
};
Fill readFillReport(const APEXQRow& msg, const std::string& investor, bool* repo = nullptr);
// A pushed cancel report (100066); `unexpected` when nothing was filled and the cancelled
// quantity is not the order's.
std::shared_ptr<OrderRtn> readCancelReport(const APEXQRow& msg, const std::string& investor, bool* unexpected = nullptr,
                                           bool* repo = nullptr);

} // namespace APEXQRowReaders

} // namespace Adapter
} // namespace Base
} // namespace QV
