#pragma once

#include <QV/Base/Adapter/TradeRecords.h>

#include <string>

namespace QV {
namespace AdapterDll {
namespace VESim {

namespace A = QV::Base::Adapter;

// The rows the simulated exchange keeps: a record with the account it belongs to.
struct AccountRow {
    std::string userID;
    std::string accountID;
    A::AccountInfo info{};
};

struct PositionRow {
    std::string userID;
    std::string accountID;
    A::PositionStatics pos{};
};

struct DetailRow {
    std::string userID;
    std::string accountID;
    A::PositionDetail detail{};
};

struct OrderRow {
    int32_t interExchangeID = 0;
    std::string interOrderSysRef;
    std::string userID;
    std::string accountID;
    A::OrderRtn rtn{};
};

struct TradeRow {
    std::string interTradeID;
    std::string userID;
    std::string accountID;
    A::TradeRtn rtn{};
};

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
