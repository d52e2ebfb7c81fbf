#pragma once

#include "Numbers.h"

#include <ordersystem/Comm/Protocol.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Testing {

class OmsSession;

// The fake's orders, trades, condition orders and lending orders, under the server's mutex.
struct OrderBook {
    struct Order {
        OrderField rec;
        std::weak_ptr<OmsSession> owner;
    };
    std::map<std::string, Order> orders;
    std::vector<TradeField> trades;
    std::map<std::string, ConditionOrderDetail> condOrders;
    std::map<std::string, StockLoanOrder> loanOrders;
    // Numbers of the user's orders, fills, condition and borrow orders (one run for all).
    NumberRun nextId;
};

} // namespace Testing
} // namespace QV
