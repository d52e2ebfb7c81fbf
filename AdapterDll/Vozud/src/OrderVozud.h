#pragma once

#include <QV/Base/Adapter/TradeRecords.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// One entry of the adapter's order table: the order as placed (or as the server listed it
// among the outstanding orders) and what the server last said of it.
struct OrderVozud {
    OrderInsert m_orderInsert;
    std::string m_clientAccCode;
    std::string m_exchangeCode;
    std::string m_orderNo;
    std::string m_orderStatus; // the server's own status code ("Q", "PEX", ...)
    int32_t m_execQty = 0;
    char m_flags[9];

    OrderVozud()
    {
        std::memset(&m_orderInsert, 0, sizeof m_orderInsert);
        std::memset(m_flags, 0, sizeof m_flags);
    }
};

} // namespace Adapter
} // namespace Base
} // namespace QV
