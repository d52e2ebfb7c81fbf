#include <ordersystem/Comm/QuoteRecordTexts.h>

#include <ordersystem/Comm/TradeEnumTexts.h>

#include <QV/Base/Common/Log.h>

#include <cstring>

namespace kelmos {
namespace {

using QV::Base::Common::Log;

// A text field holds at most N characters; one filled to its last byte has no terminator.
template <size_t N>
std::string t(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// "Name(n)" from a table indexed by the number; UNKNOWN(n) outside it.
template <size_t N>
std::string named(const char* const (&names)[N], int32_t value)
{
    const bool known = value >= 0 && value < static_cast<int32_t>(N);
    return Log::format("%s(%d)", known ? names[value] : "UNKNOWN", value);
}

} // namespace

std::string phaseText(int32_t phase)
{
    static const char* const kNames[] = {"NA", "REGULAR_MARKET", "PRE_MARKET", "AFTER_MARKET", "HK_DARK_POOL", "EOD", "BOD"};
    return named(kNames, phase);
}

std::string accessWayText(int32_t way)
{
    static const char* const kNames[] = {"NA", "APP", "PC", "API", "RESTAPI", "FIX"};
    return named(kNames, way);
}

std::string toText(const QV::RspInfoField& r)
{
    return Log::format("[ErrorID|%d] [ErrorMsg|%s]", r.ErrorID, t(r.ErrorMsg).c_str());
}

std::string toText(const QV::ReqUserLoginField& r)
{
    return Log::format("[User|%s] [ApiVer|%s] [ClientIP|%s] [Protocol|%s] [UserProductInfo|%s] [AccWay|%s]",
        t(r.User).c_str(), t(r.ApiVer).c_str(), t(r.ClientIP).c_str(), t(r.Protocol).c_str(),
        t(r.UserProductInfo).c_str(), accessWayText(r.AccWay).c_str());
}

std::string toText(const QV::RspUserLoginField& r)
{
    return Log::format("[User|%s] [FrontID|%d] [IP|%s]", t(r.User).c_str(), r.FrontID, t(r.IP).c_str());
}

std::string toText(const QuoteData& r)
{
    const QuotePriceLevel& l1 = r.Levels[0];
    return Log::format("[Exch|%s] [Code|%s] [LastPrice|%f] [NominalPrice|%f] [Close|%f] [Open|%f] [High|%f] [Low|%f] "
                       "[SettlePx|%f] [PreClosePx|%f] [PreSettlePx|%f] [Vol|%lld] [BidPx1|%f] [BidVol1|%d] "
                       "[AskPx1|%f] [AskVol1|%d] [TrdDay|%d] [UpdateDate|%d] [UpdateTime|%d] [Phase|%s]",
        QV::exchangeText(r.Exch).c_str(), t(r.Code).c_str(), r.LastPrice, r.NominalPrice, r.Close, r.Open, r.High,
        r.Low, r.SettlePx, r.PreClosePx, r.PreSettlePx, static_cast<long long>(r.Vol), l1.BidPx, l1.BidVol, l1.AskPx,
        l1.AskVol, r.TrdDay, r.UpdateDate, r.UpdateTime, phaseText(r.Phase).c_str());
}

std::string toText(const TradeData& r)
{
    return Log::format("[Exch|%s] [Code|%s] [Price|%f] [Vol|%lld] [DestID|%s] [TrdType|%d] [TrdDay|%d] "
                       "[UpdateDate|%d] [UpdateTime|%d]",
        QV::exchangeText(r.Exch).c_str(), t(r.Code).c_str(), r.Price, static_cast<long long>(r.Vol),
        QV::destIdText(r.DestID).c_str(), r.TrdType, r.TrdDay, r.UpdateDate, r.UpdateTime);
}

std::string toText(const ReqSubscribeQuote& r)
{
    return Log::format("[User|%s] [Exch|%s] [Code|%s] [IncludeTrade|%d]", t(r.User).c_str(),
        QV::exchangeText(r.Exch).c_str(), t(r.Code).c_str(), r.IncludeTrade);
}

std::string toText(const ReqUnsubscribeQuote& r)
{
    return Log::format("[User|%s] [Exch|%s] [Code|%s]", t(r.User).c_str(), QV::exchangeText(r.Exch).c_str(),
        t(r.Code).c_str());
}

std::string toText(const RespSubscribeQuote& r) { return "[User|" + t(r.User) + "]"; }
std::string toText(const RespUnsubscribeQuote& r) { return "[User|" + t(r.User) + "]"; }

} // namespace kelmos
