#pragma once

// The iAsia answer and push lines turned into adapter records. Every reader checks the field
// count first; fields are those of iAsiaLineSplitter::splitFields. Pure; any thread.

#include "iAsiaOrder.h"

#include <QV/Base/Adapter/TradeRecords.h>

#include <cstring>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {
namespace iAsiaReaders {

using Fields = std::vector<std::string>;

// The rate state that funds and position answers share.
struct Rates {
    double rate = 0;        // exchange rate of the last currency entry with a positive rate
    double inverseRate = 0; // 1 / rate
    double stockValue = 0;  // market value summed over the last position answer
};

// "Stock" row (20 fields); adds the row's value to rates.stockValue. False: too short (row zero).
bool positionFrom_iAsia(const Fields& f, PositionQryRsp& out, Rates& rates);
// "Load Order" query row (28 fields). False: too short (row zero).
bool orderFrom_iAsia(const Fields& f, OrderQryRsp& out);
// "Load Details" row (16 fields). False: too short or not a fill row (no row).
bool tradeFrom_iAsia(const Fields& f, TradeQryRsp& out);
// "NewCurr" (7 fields): one record per usable currency entry; updates the rates.
bool newCurrFrom_iAsia(const Fields& f, std::vector<AccountQryRsp>& out, Rates& rates);
// "Money" (22 fields). False: too short (record zero).
bool moneyFrom_iAsia(const Fields& f, AccountQryRsp& out, const Rates& rates);

// Order report of a "Load Order" push for a book entry whose status was `oldStatus`;
// false when the push makes no report.
bool orderRtnFrom_iAsia(const Fields& f, const iAsiaOrder& entry, const std::string& oldStatus, OrderRtn& out);
// Fill report of a "Partially Filled" or "Filled" push; false otherwise.
bool tradeRtnFrom_iAsia(const Fields& f, const iAsiaOrder& entry, TradeRtn& out);
// The request channel's "New" / "Reject New" answer (19 fields). False: too short (zero).
bool orderRtnFrom_iAsiaAPI(const Fields& f, OrderRtn& out);

template <class R>
void zero(R& r)
{
    std::memset(static_cast<void*>(&r), 0, sizeof r);
}

} // namespace iAsiaReaders
} // namespace Adapter
} // namespace Base
} // namespace QV
