#pragma once

// Which pushes belong to a pending order and which reports they raise. Pure functions; any
// thread (the caller holds the order's record lock).

#include "UfxRecords.h"

namespace QV {
namespace Base {
namespace Adapter {

// A push belongs to the order when the entrust numbers agree, or, before the order has its
// number, when the amount, market and code agree.
bool pushMatchesEntrust(const UfxEntrust& entrust, const UfxSubscriber& sub);

struct UfxPushReports {
    bool orderRtn = false;
    bool tradeRtn = false;
};
// 'b', 'c', 'e', 'f' raise an order report; 'g' a fill, and the order report too when the
// order's state is final; 'a', 'd' and anything else raise nothing.
UfxPushReports pushReports(char msgtype, bool finalState);

} // namespace Adapter
} // namespace Base
} // namespace QV
