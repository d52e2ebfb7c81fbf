// The record texts and conversions over arbitrary record bytes: texts that fill their width,
// any character, any number.
#include "TapCodes.h"
#include "TapRawText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace QV::Base::Adapter;
using namespace ITapTrade;

namespace {
template <typename R>
bool take(const uint8_t*& data, size_t& size, R& record)
{
    std::memset(&record, 0, sizeof record);
    const size_t n = size < sizeof record ? size : sizeof record;
    std::memcpy(&record, data, n);
    data += n;
    size -= n;
    return n == sizeof record;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t kind = *data++;
    --size;
    size_t sink = 0;
    switch (kind % 10) {
    case 0: {
        TapAPIOrderInfo r;
        take(data, size, r);
        sink += raw_text(r).size();
        OrderRtn rtn{};
        orderInfoToOrderRtn(r, rtn);
        TapAPIOrderActionRsp action{static_cast<char>(kind), (kind & 0x10) ? &r : nullptr};
        sink += raw_text(action).size();
        TapAPIOrderInfoNotice notice{kind, kind, (kind & 0x20) ? &r : nullptr};
        sink += raw_text(notice).size();
        break;
    }
    case 1: {
        TapAPIFillInfo r;
        take(data, size, r);
        sink += raw_text(r).size();
        TradeRtn rtn{};
        fillInfoToTradeRtn(r, std::string(reinterpret_cast<const char*>(data), size), rtn);
        break;
    }
    case 2: {
        TapAPIPositionInfo r;
        take(data, size, r);
        sink += raw_text(r).size();
        PositionStatics s{};
        positionInfoToStatics(r, s);
        break;
    }
    case 3: {
        TapAPITradeLoginRspInfo r;
        take(data, size, r);
        sink += raw_text(r).size();
        int date = 0;
        parseTradeDate(r.TradeDate, date);
        break;
    }
    case 4: {
        TapAPIFundData r;
        take(data, size, r);
        sink += raw_text(r).size();
        AccountInfo a{};
        fundDataToAccountInfo(r, a);
        break;
    }
    case 5: {
        TapAPICommodityInfo r;
        take(data, size, r);
        sink += raw_text(r).size();
        break;
    }
    case 6: {
        TapAPITradeContractInfo r;
        take(data, size, r);
        sink += raw_text(r).size();
        break;
    }
    case 7: {
        TapAPICurrencyInfo r;
        take(data, size, r);
        sink += raw_text(r).size();
        break;
    }
    case 8: {
        OrderInsert o;
        take(data, size, o);
        TapAPINewOrder r;
        fillTapNewOrder(o, r);
        break;
    }
    default: {
        std::string commodity, contract;
        splitContractCode(std::string(reinterpret_cast<const char*>(data), size), commodity, contract);
        break;
    }
    }
    return sink == static_cast<size_t>(-1);
}
