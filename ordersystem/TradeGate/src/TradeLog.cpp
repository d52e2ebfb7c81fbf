#include "TradeLog.h"

#include <ordersystem/Comm/TradeEnumTexts.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace QV {
namespace {

using Base::Common::Log;

// A text field holds at most N characters; a field filled to its last byte has no terminator.
// Each field is converted on its own: a character cut at the end of one field must not take
// the bracket that follows it in the line.
template <size_t N>
std::string t(const char (&field)[N])
{
    std::string text(field, strnlen(field, N));
    for (unsigned char c : text) {
        if (c >= 0x80) return gbkToUtf8(text);
    }
    return text;
}

class Converter {
public:
    Converter() : m_cd(iconv_open("UTF-8", "GBK")) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::string convert(const std::string& in)
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) return in;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::vector<char> out(in.size() * 2 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        while (srcLeft > 0) {
            if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
            if (errno == EILSEQ) { // not a GBK character: drop one byte and go on
                ++src;
                --srcLeft;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            } else {
                break; // EINVAL: an incomplete sequence at the end is dropped too
            }
        }
        return std::string(out.data(), dst - out.data());
    }

private:
    iconv_t m_cd;
};

} // namespace

std::string gbkToUtf8(const std::string& gbk)
{
    thread_local Converter conv;
    return conv.convert(gbk);
}

void writeTradeInfo(const char* file, const char* function, int line, const std::string& text)
{
    // The record texts in it are UTF-8 already; the frames are ASCII.
    Log::info(std::string(), file, function, line, text);
}

namespace {
std::atomic<int> g_pushLinesPerMinute{kPushLinesPerMinute};
}

void setPushLinesPerMinute(int lines) { g_pushLinesPerMinute = lines; }

int pushLinesPerMinute() { return g_pushLinesPerMinute; }

bool PushLogBudget::take(long long& leftOut)
{
    return takeAt(std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now().time_since_epoch())
                      .count(),
                  leftOut);
}

bool PushLogBudget::takeAt(long long minute, long long& leftOut)
{
    return m_budget.takeAt(minute, g_pushLinesPerMinute.load(std::memory_order_relaxed), leftOut);
}

std::string recordText(const RspInfoField& r)
{
    return Log::format("[ErrorID|%d] [ErrorMsg|%s]", r.ErrorID, t(r.ErrorMsg).c_str());
}

std::string recordText(const ReqModifyPassword& r)
{
    return Log::format("[User|%s] [BrokerID|%s]", t(r.User).c_str(), t(r.BrokerID).c_str());
}

std::string recordText(const RespModifyPassword& r)
{
    return Log::format("[User|%s] [BrokerID|%s]", t(r.User).c_str(), t(r.BrokerID).c_str());
}

std::string recordText(const PositionField& r)
{
    return Log::format("[BrokerID|%s] [Acct|%s] [Exch|%s] [Code|%s] [Currency|%s] [VolMulti|%d] [LoanRate|%f] "
                       "[TrdDay|%d] [PreVol|%f] [Vol|%f] [2ndVol|%f] [3rdVol|%f] [FrozenVol|%f] [CanCloseVol|%f] "
                       "[OpenPrice|%f] [LastPrice|%f] [OpenPriceNet|%f]",
        t(r.BrokerID).c_str(), t(r.Acct).c_str(), exchangeText(r.Exch).c_str(), t(r.Code).c_str(),
        currencyText(r.Currency).c_str(), r.VolMulti, r.LoanRate, r.TrdDay, r.PreVol, r.Vol, r.SecondVol,
        r.ThirdVol, r.FrozenVol, r.CanCloseVol, r.OpenPrice, r.LastPrice, r.OpenPriceNet);
}

std::string recordText(const OrderField& r)
{
    // TrdVol is a double shown in general notation.
    return Log::format("[User|%s] [Acct|%s] [Exch|%s] [Code|%s] [UserClOrdID|%s] [OrdID|%s] [OrdRefID|%s] "
                       "[ExchOrdID|%s] [Status|%s] [ExecType|%s] [OrdType|%s] [OpenClose|%s] [Side|%s] [Vol|%f] "
                       "[Price|%f] [TrdVol|%g] [ErrorID|%d] [OrdStatusInfo|%s] [Bcan|%s] [DestID|%s] "
                       "[TradingDay|%d] [ExchTrdDay|%d] [Extra|%d] [InputWay|%s] [TIF|%s]",
        t(r.User).c_str(), t(r.Acct).c_str(), exchangeText(r.Exch).c_str(), t(r.Code).c_str(),
        t(r.UserClOrdID).c_str(), t(r.OrdID).c_str(), t(r.OrdRefID).c_str(), t(r.ExchOrdID).c_str(),
        orderStatusText(r.Status).c_str(), execTypeText(r.ExecType).c_str(), orderTypeText(r.OrdType).c_str(),
        offsetFlagText(r.OpenClose).c_str(), directionText(r.Side).c_str(), r.Vol, r.Price, r.TrdVol, r.ErrorID,
        t(r.OrdStatusInfo).c_str(), t(r.Bcan).c_str(), destIdText(r.DestID).c_str(), r.TradingDay, r.ExchTrdDay,
        r.Extra, inputWayText(r.InputWay).c_str(), timeInForceText(r.TIF).c_str());
}

std::string recordText(const TradeField& r)
{
    // TrdID is a text even where its label reads like a number.
    return Log::format("[User|%s] [Acct|%s] [Exch|%s] [Code|%s] [OrdID|%s] [UserOrdID|%s] [TrdID|%s] [Side|%s] "
                       "[Vol|%f] [Price|%f] [ExchTrdID|%s] [ContraBrokerID|%s] [TradingDay|%d] [ExchTrdDay|%d]",
        t(r.User).c_str(), t(r.Acct).c_str(), exchangeText(r.Exch).c_str(), t(r.Code).c_str(), t(r.OrdID).c_str(),
        t(r.UserOrdID).c_str(), t(r.TrdID).c_str(), directionText(r.Side).c_str(), r.Vol, r.Price,
        t(r.ExchTrdID).c_str(), t(r.ContraBrokerID).c_str(), r.TradingDay, r.ExchTrdDay);
}

std::string recordText(const QryIPOInstrumentQtyField& r)
{
    return Log::format("[Exch|%s] [Code|%s]", exchangeText(r.Exch).c_str(), t(r.Code).c_str());
}

std::string recordText(const ReqCondOrderInsert& r)
{
    return Log::format("[User|%s] [Acct|%s] [RefID|%s] [OrdID|%s] [Time|%d:%d - %d:%d] [Condition|%s %s %f] "
                       "[Trailing|%d] [OffsetType|%d] [OffsetVal|%f] [CondOrdType|%s] [Remark|%s] [Exch|%s] "
                       "[Code|%s] [Dir|%s] [Vol|%d] [Price|%f] [OrdType|%s] [Extend|%d]",
        t(r.User).c_str(), t(r.Acct).c_str(), t(r.RefID).c_str(), t(r.OrdID).c_str(), r.BeginDate, r.BeginTime,
        r.EndDate, r.EndTime, condPriceText(r.PriceType).c_str(), compareOperatorText(r.CompareOp).c_str(),
        r.TargetPrice, r.Trailing, r.OffsetType, r.OffsetVal, condOrderTypeText(r.CondOrdType).c_str(),
        t(r.Remark).c_str(), exchangeText(r.Exch).c_str(), t(r.Code).c_str(), directionText(r.Dir).c_str(), r.Vol,
        r.Price, orderTypeText(r.OrdType).c_str(), r.Extend);
}

std::string recordText(const RespCondOrderInsert& r)
{
    return Log::format("[User|%s] [Acct|%s] [RefID|%s] [OrdID|%s]", t(r.User).c_str(), t(r.Acct).c_str(),
        t(r.RefID).c_str(), t(r.OrdID).c_str());
}

std::string recordText(const ReqQueryCondOrderDetail& r)
{
    return Log::format("[User|%s] [Acct|%s] [RefID|%s] [OrdID|%s] [Exch|%s] [Code|%s] [QryNum|%d]",
        t(r.User).c_str(), t(r.Acct).c_str(), t(r.RefID).c_str(), t(r.OrdID).c_str(), exchangeText(r.Exch).c_str(),
        t(r.Code).c_str(), r.QryNum);
}

std::string recordText(const ConditionOrderDetail& r)
{
    return Log::format("[User|%s] [Acct|%s] [RefID|%s] [OrdID|%s] [Status|%s] [CancelInfo|%s] [RealOrdID|%s] "
                       "[Time|%d:%d - %d:%d] [Condition|%s %s %f] [Trailing|%d] [OffsetType|%d] [OffsetVal|%f] "
                       "[CondOrdType|%s] [Remark|%s] [Exch|%s] [Code|%s] [Dir|%s] [Vol|%d] [Price|%f] "
                       "[OrdType|%s] [Extend|%d]",
        t(r.User).c_str(), t(r.Acct).c_str(), t(r.RefID).c_str(), t(r.OrdID).c_str(),
        condOrderStatusText(r.Status).c_str(), t(r.CancelInfo).c_str(), t(r.RealOrdID).c_str(), r.BeginDate,
        r.BeginTime, r.EndDate, r.EndTime, condPriceText(r.PriceType).c_str(),
        compareOperatorText(r.CompareOp).c_str(), r.TargetPrice, r.Trailing, r.OffsetType, r.OffsetVal,
        condOrderTypeText(r.CondOrdType).c_str(), t(r.Remark).c_str(), exchangeText(r.Exch).c_str(),
        t(r.Code).c_str(), directionText(r.Dir).c_str(), r.Vol, r.Price, orderTypeText(r.OrdType).c_str(), r.Extend);
}

std::string recordText(const ReqStockLoanOrderInsert& r)
{
    return Log::format("[User|%s] [Acct|%s] [Exch|%s] [Code|%s] [ClOrdID|%s] [Vol|%d] [TIF|%s] [SubAcct|%s] "
                       "[RouteID|%d]",
        t(r.User).c_str(), t(r.Acct).c_str(), exchangeText(r.Exch).c_str(), t(r.Code).c_str(), t(r.ClOrdID).c_str(),
        r.Vol, timeInForceText(r.TIF).c_str(), t(r.SubAcct).c_str(), r.RouteID);
}

std::string recordText(const RespStockLoanOrderInsert& r)
{
    return Log::format("[OrdID|%s]", t(r.OrdID).c_str());
}

std::string recordText(const RespStockLoanOrderCancel& r)
{
    return Log::format("[OrdID|%s]", t(r.OrdID).c_str());
}

std::string recordText(const ReqStockLoanOrderCancel& r)
{
    return Log::format("[User|%s] [Acct|%s] [Exch|%s] [Code|%s] [ClOrdID|%s] [OrdID|%s] [SubAcct|%s]",
        t(r.User).c_str(), t(r.Acct).c_str(), exchangeText(r.Exch).c_str(), t(r.Code).c_str(), t(r.ClOrdID).c_str(),
        t(r.OrdID).c_str(), t(r.SubAcct).c_str());
}

std::string recordText(const ReqQueryStockLoanOrder& r)
{
    // The record has no client order id of its own; UserOrdID fills both places.
    return Log::format("[User|%s] [Acct|%s] [Exch|%s] [Code|%s] [ClOrdID|%s] [OrdID|%s] [UserOrdID|%s] [QryNum|%d]",
        t(r.User).c_str(), t(r.Acct).c_str(), exchangeText(r.Exch).c_str(), t(r.Code).c_str(),
        t(r.UserOrdID).c_str(), t(r.OrdID).c_str(), t(r.UserOrdID).c_str(), r.QryNum);
}

std::string recordText(const ReqQueryStockLoanTrade& r)
{
    return Log::format("[User|%s] [Acct|%s] [Exch|%s] [Code|%s] [OrdID|%s] [TrdID|%s] [QryNum|%d]", t(r.User).c_str(),
        t(r.Acct).c_str(), exchangeText(r.Exch).c_str(), t(r.Code).c_str(), t(r.OrdID).c_str(), t(r.TrdID).c_str(),
        r.QryNum);
}

std::string recordText(const ReqQueryStockLoanPosition& r)
{
    return Log::format("[User|%s] [Acct|%s] [Exch|%s] [Code|%s]", t(r.User).c_str(), t(r.Acct).c_str(),
        exchangeText(r.Exch).c_str(), t(r.Code).c_str());
}

std::string recordText(const StockLoanOrderInsertError& r)
{
    return Log::format("[User|%s] [Acct|%s] [Exch|%s] [Code|%s] [ClOrdID|%s] [Vol|%d] [TIF|%s] [SubAcct|%s] "
                       "[RouteID|%d] [ErrID|%d] [ErrMsg|%s]",
        t(r.User).c_str(), t(r.Acct).c_str(), exchangeText(r.Exch).c_str(), t(r.Code).c_str(), t(r.ClOrdID).c_str(),
        r.Vol, timeInForceText(r.TIF).c_str(), t(r.SubAcct).c_str(), r.RouteID, r.ErrID, t(r.ErrMsg).c_str());
}

std::string recordText(const StockLoanOrderCancelError& r)
{
    return Log::format("[User|%s] [Acct|%s] [Exch|%s] [Code|%s] [ClOrdID|%s] [OrdID|%s] [SubAcct|%s] [ErrID|%d] "
                       "[ErrMsg|%s]",
        t(r.User).c_str(), t(r.Acct).c_str(), exchangeText(r.Exch).c_str(), t(r.Code).c_str(), t(r.ClOrdID).c_str(),
        t(r.OrdID).c_str(), t(r.SubAcct).c_str(), r.ErrID, t(r.ErrMsg).c_str());
}

std::string recordText(const StockLoanOrder& r)
{
    return Log::format("[User|%s] [Acct|%s] [Exch|%s] [Code|%s] [ClOrdID|%s] [OrdID|%s] [SysOrdID|%s] "
                       "[SysClOrdID|%s] [SysNewClOrdID|%s] [Vol|%d] [TrdVol|%d] [TIF|%s] [ExecType|%s] [Status|%s] "
                       "[CurrencyID|%s] [FeePerShare|%f] [frozenFee|%f] [TradingDay|%d] [InsertDate|%d] "
                       "[InsertTime|%d] [SubAcct|%s] [RouteID|%d] [StatusInfo|%s]",
        t(r.User).c_str(), t(r.Acct).c_str(), exchangeText(r.Exch).c_str(), t(r.Code).c_str(), t(r.ClOrdID).c_str(),
        t(r.OrdID).c_str(), t(r.SysOrdID).c_str(), t(r.SysClOrdID).c_str(), t(r.SysNewClOrdID).c_str(), r.Vol,
        r.TrdVol, timeInForceText(r.TIF).c_str(), execTypeText(r.ExecType).c_str(), orderStatusText(r.Status).c_str(),
        currencyText(r.CurrencyID).c_str(), r.FeePerShare, r.FrozenFee, r.TradingDay, r.InsertDate, r.InsertTime,
        t(r.SubAcct).c_str(), r.RouteID, t(r.StatusInfo).c_str());
}

std::string recordText(const StockLoanTrade& r)
{
    return Log::format("[Acct|%s] [Exch|%s] [Code|%s] [TrdID|%s] [OrdID|%s] [SysTrdID|%s] [SysOrdID|%s] [Vol|%d] "
                       "[CurrencyID|%s] [FeePerShare|%f] [InterestRate|%f] [TradingDay|%d] [TradeDate|%d] "
                       "[TradeTime|%d] [RouteID|%d]",
        t(r.Acct).c_str(), exchangeText(r.Exch).c_str(), t(r.Code).c_str(), t(r.TrdID).c_str(), t(r.OrdID).c_str(),
        t(r.SysTrdID).c_str(), t(r.SysOrdID).c_str(), r.Vol, currencyText(r.CurrencyID).c_str(), r.FeePerShare,
        r.InterestRate, r.TradingDay, r.TradeDate, r.TradeTime, r.RouteID);
}

std::string recordText(const StockLoanPosition& r)
{
    return Log::format("[Acct|%s] [Exch|%s] [Code|%s] [PreSettlVol|%d] [Vol|%d] [UsedVol|%d] [FrozenVol|%d] "
                       "[AvailVol|%d] [CurrencyID|%s] [Fee|%f]",
        t(r.Acct).c_str(), exchangeText(r.Exch).c_str(), t(r.Code).c_str(), r.PreSettlVol, r.Vol, r.UsedVol,
        r.FrozenVol, r.AvailVol, currencyText(r.CurrencyID).c_str(), r.Fee);
}

} // namespace QV
