#include "UfxPushRules.h"

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

bool pushMatchesEntrust(const UfxEntrust& entrust, const UfxSubscriber& sub)
{
    if (entrust.entrust_no != 0) return sub.entrust_no == entrust.entrust_no;
    return sub.entrust_amount > 0 && sub.entrust_amount == entrust.entrust_amount &&
           std::strcmp(sub.market_no, entrust.market_no) == 0 && std::strcmp(sub.stock_code, entrust.stock_code) == 0;
}

UfxPushReports pushReports(char msgtype, bool finalState)
{
    UfxPushReports r;
    switch (msgtype) {
    case 'b':
    case 'c':
    case 'e':
    case 'f': r.orderRtn = true; break;
    case 'g':
        r.orderRtn = finalState;
        r.tradeRtn = true;
        break;
    default: break;
    }
    return r;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
