#pragma once

#include <QV/Base/Adapter/TradeRecords.h>

#include <set>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// One order of the adapter's book, followed through the broker's pushes.
struct iAsiaOrder {
    OrderInsert order{};
    int requestId = 0;         // the host's request id, carried by refusals of the order
    std::string code;          // instrument code text as sent
    std::string side;          // "Buy" or "Sell", as sent
    std::string orderKind;     // "E"
    std::string sysID;         // the broker's order number, from the first push that has one
    std::string statusText;    // "Submitting", then the pushed texts
    int tradedTotal = 0;       // sum of the fills counted so far
    std::set<std::string> tradeIDs; // fills already counted: a repeated push counts once
};

} // namespace Adapter
} // namespace Base
} // namespace QV
